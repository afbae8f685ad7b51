// The playback state model against a fake player that records what the
// model asks of it: state transitions, seeks, bounds, wheel scrubbing with
// its mute window, the recording lock and the beamer's synchronisation.
#include "kespCVideo.h"
#include "kespCVideoPlayerStateModel.h"
#include "nullVideoPlayer.h"
#include "kespTestSupport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSignalSpy>

#include <memory>

namespace {

// A player without libmpv: it answers with the values the test sets and
// writes down each request; seekTo() notes the model's time it seeks to.
class FakePlayer : public NullVideoPlayer
{
    Q_OBJECT
public:
    // The model may be null at first, because Rig builds the player before it can pass the model
    // on. It must be set before connectPlayerToStateModel() runs, which connects to it unchecked.
    explicit FakePlayer(kespCVideoPlayerStateModel* model = nullptr) : m_model(model) {}

    void setModel(kespCVideoPlayerStateModel* model) { m_model = model; }

    // Requests in the order they came, with arguments written into the text. Tests compare the
    // whole list, so an extra or misplaced request fails them too.
    QStringList calls;
    QList<qint64> seeks;
    double rate = 1.0;
    qint64 total = 0;
    // The answer to a direct question, independent of positionChanged. Tests set the two apart to
    // see which one the model uses.
    qint64 position = 0;
    bool muted = false;
    int totalAsked = 0;

    // Counts whole entries only: "seekTo" doesn't include "seekTo(t)".
    int count(const QString& name) const { return calls.count(name); }
    // Forgets the requests but keeps rate, total, position and muted, so a test can prepare the
    // player and then record from an empty list.
    void reset()
    {
        calls.clear();
        seeks.clear();
    }

signals:
    void positionChanged(int time);

public:
    void makeSnapShot(QString) override { calls << QStringLiteral("makeSnapShot"); }
    void on_newDurationEstimate(qint64) override { calls << QStringLiteral("on_newDurationEstimate"); }
    void updateVideoPlayer() override { calls << QStringLiteral("updateVideoPlayer"); }
    void sound() override { calls << QStringLiteral("sound"); }
    void loadVideo(qint64 start) override { calls << QStringLiteral("loadVideo(%1)").arg(start); }
    void seekTo() override
    {
        calls << QStringLiteral("seekTo");
        // The time is read during the call, so an entry equal to the target shows that the model
        // stored the new time before it asked for the seek. Without a model the entry is -1.
        seeks << (m_model ? m_model->getCurrentPlayBackTime() : -1);
    }
    // Logged under its own name and left out of seeks, which holds only requests that take their
    // target from the model.
    void seekTo(qint64) override { calls << QStringLiteral("seekTo(t)"); }
    void stepFrameForward() override { calls << QStringLiteral("stepFrameForward"); }
    void stepFrameBackward() override { calls << QStringLiteral("stepFrameBackward"); }
    qint64 getCurrentPlayBackTime() override { return position; }
    qint64 getTotalPlaybackTime() override
    {
        ++totalAsked;
        return total;
    }
    void connectPlayerToStateModel() override
    {
        calls << QStringLiteral("connectPlayerToStateModel");
        // tickChanged is overloaded, hence the explicit int version. Both objects live in one
        // thread, so the model has handled a report by the time the emit returns.
        QObject::connect(this, &FakePlayer::positionChanged, m_model,
                         qOverload<int>(&kespCVideoPlayerStateModel::tickChanged));
    }
    void setMuted(bool yes) override
    {
        muted = yes;
        // A bool is formatted as a number, so muting appears as "setMuted(1)".
        calls << QStringLiteral("setMuted(%1)").arg(yes);
    }
    bool isMuted() override { return muted; }
    void setPlaybackrate(double r) override
    {
        rate = r;
        calls << QStringLiteral("setPlaybackrate(%1)").arg(r);
    }
    double getPlaybackrate() override { return rate; }

private:
    // Not owned. In Rig the model is declared before the player and so outlives it.
    kespCVideoPlayerStateModel* m_model;
};

// A model with its fake player attached and a video of the given length
// opened, as the main view and the transport bar leave it.
struct Rig
{
    std::unique_ptr<kespCVideoPlayerStateModel> model{
        new kespCVideoPlayerStateModel(kespCVideoPlayerStateModel::MAINPLAYER)};
    FakePlayer player;
    kespCVideo video{QStringLiteral("/videos/game.mp4")};

    // The order matters: the player needs its model before addVideoPlayer() makes it connect, and
    // its length before the video is opened, when the model announces the total. The final reset
    // drops the requests of this setup, so tests start with empty lists. With open false, the
    // caller opens the video after attaching its spies.
    explicit Rig(qint64 total = 60000, bool open = true)
    {
        player.setModel(model.get());
        player.total = total;
        model->addVideoPlayer(player);
        if (open)
            model->setCurrentVideo(&video);
        player.reset();
    }
    // The position as the player reports it.
    void at(qint64 t) { emit player.positionChanged(int(t)); }
};

} // namespace

// Each test function, and each data row, builds its own model and players, so no position, sound
// state or running timer carries over. Times are in milliseconds.
class TestStateModel : public QObject
{
    Q_OBJECT
private slots:
    void newModel();
    void openVideo();
    void transitions_data();
    void transitions();
    void seek_data();
    void seek();
    void bounds_data();
    void bounds();
    void reportedPositions();
    void placeChosenWhileStopped_data();
    void placeChosenWhileStopped();
    void wheelScrub_data();
    void wheelScrub();
    void scrubMuteWindow();
    void soundKeyDuringScrub();
    void recordingLock_data();
    void recordingLock();
    void rateAndSound();
    void beamerKeptInStep();
};

void TestStateModel::newModel()
{
    kespCVideoPlayerStateModel model(kespCVideoPlayerStateModel::MAINPLAYER);
    QCOMPARE(model.getState(), kespCVideoPlayerStateModel::STOPPED);
    // The data rows below write states as plain numbers: 1 playing, 2 paused, 3 stopped.
    QCOMPARE(int(model.getState()), 3);
    QVERIFY(model.isSoundEnabled());
    QVERIFY(!model.isVideoSet());
    QCOMPARE(model.getSeekStep(), 4000);
    // No player is attached yet, so there is no rate to report.
    QCOMPARE(model.getPlaybackrate(), 0.0);
    QCOMPARE(model.getVideoPlayerType(), kespCVideoPlayerStateModel::MAINPLAYER);
    QVERIFY(model.getProjectSzeneTimeList().isEmpty());

    FakePlayer player(&model);
    model.addVideoPlayer(player);
    // Attaching a player only connects it. With no video set, nothing is loaded.
    QCOMPARE(player.calls, QStringList{QStringLiteral("connectPlayerToStateModel")});
}

void TestStateModel::openVideo()
{
    // The video stays closed here so that the spies are in place before it opens.
    Rig rig(0, false);
    QSignalSpy totals(rig.model.get(), &kespCVideoPlayerStateModel::sig_updateTotalTime);
    QSignalSpy status(rig.model.get(), &kespCVideoPlayerStateModel::sig_statusChanged);
    rig.model->setCurrentVideo(&rig.video);
    QCOMPARE(rig.player.calls, QStringList{QStringLiteral("loadVideo(-1)")});
    QCOMPARE(rig.model->getState(), kespCVideoPlayerStateModel::PAUSED);
    QVERIFY(rig.model->isVideoSet());
    QCOMPARE(rig.model->getCurrentVideo(), static_cast<kespIVideo*>(&rig.video));
    QCOMPARE(totals.count(), 1);
    QCOMPARE(totals.first().first().toLongLong(), 0LL); // the player does not know the length yet
    // Opening takes the model from stopped to paused without a status signal, so a listener can't
    // rely on that signal to learn of a new video.
    QCOMPARE(status.count(), 0);

    // Once the player knows the length, the next reader gets it.
    rig.player.total = 42000;
    // The getter itself fetches the length that was still 0 at opening; no report from the player
    // is needed in between.
    QCOMPARE(rig.model->getTotalTime(), qint64(42000));
}

void TestStateModel::transitions_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("statusSignals");
    QTest::addColumn<int>("playerUpdates");
    QTest::addColumn<qint64>("position");

    auto row = [](const char* name, const QString& actions, int state, int statusCount, int updates, qint64 pos) {
        // Splitting an empty string would give one empty action, which transitions() rejects as
        // unknown. The row without actions therefore needs a truly empty list.
        QTest::newRow(name) << (actions.isEmpty() ? QStringList() : actions.split(QLatin1Char(' '))) << state
                            << statusCount << updates << pos;
    };
    // "tick" is the player reporting 5000 ms.
    row("opened", "", 2, 0, 0, 0);
    row("play", "tick play", 1, 1, 1, 5000);
    row("play, pause", "tick play pause", 2, 2, 2, 5000);
    // The stop discards the 5000 just reported and rewinds to 0.
    row("play, stop", "play tick stop", 3, 2, 2, 0);
    // Lifting a stop returns to the state before it, here paused, but not to the old position,
    // which stays 0.
    row("paused, stop, unstop", "tick stop unstop", 2, 2, 2, 0);
    row("playing, stop, unstop", "play stop unstop", 1, 3, 3, 0);
    // While stopped, play doesn't change the state, yet it still sends a signal and updates the
    // player: two of each for two actions. The wish is kept for the unstop in the next row.
    row("stopped, play remembered", "stop play", 3, 2, 2, 0);
    row("stopped, play, unstop", "stop play unstop", 1, 3, 3, 0);
    // The last wish made during the stop wins: it was playing before, but the pause decides what
    // the unstop returns to.
    row("stopped, pause, unstop", "play stop pause unstop", 2, 4, 4, 0);
    row("recording: play refused", "rec play", 2, 0, 0, 0);
    row("recording: stop refused", "play tick rec stop", 1, 1, 1, 5000);
    // Only the second play counts. The refused one sends nothing, and neither does switching the
    // recording on or off.
    row("after recording", "rec play unrec play", 1, 1, 1, 0);
}

void TestStateModel::transitions()
{
    QFETCH(QStringList, actions);
    QFETCH(int, state);
    QFETCH(int, statusSignals);
    QFETCH(int, playerUpdates);
    QFETCH(qint64, position);

    // Rig opens the video, so each row starts paused at 0 with a length of 60000.
    Rig rig;
    QSignalSpy status(rig.model.get(), &kespCVideoPlayerStateModel::sig_statusChanged);
    QSignalSpy stops(rig.model.get(), &kespCVideoPlayerStateModel::stop_signal);
    for (const QString& a : actions) {
        if (a == QLatin1String("play"))
            rig.model->setPPState(true);
        else if (a == QLatin1String("pause"))
            rig.model->setPPState(false);
        else if (a == QLatin1String("stop"))
            rig.model->setStopState(true);
        else if (a == QLatin1String("unstop"))
            rig.model->setStopState(false);
        else if (a == QLatin1String("tick"))
            rig.at(5000);
        else if (a == QLatin1String("rec"))
            rig.model->setAnimationRecording(true);
        else if (a == QLatin1String("unrec"))
            rig.model->setAnimationRecording(false);
        else
            QFAIL(qPrintable(a));
    }
    QCOMPARE(int(rig.model->getState()), state);
    QCOMPARE(status.count(), statusSignals);
    // The last signal has to carry the final state, so that a listener that follows only the
    // signals ends up agreeing with the model.
    if (!status.isEmpty())
        QCOMPARE(int(status.last().first().value<kespCVideoPlayerStateModel::VideoPlayerState>()), state);
    QCOMPARE(rig.player.count(QStringLiteral("updateVideoPlayer")), playerUpdates);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), position);
    // stop_signal belongs to an accepted stop alone: lifting the stop doesn't send it, and a stop
    // during recording is refused. No row has more than one accepted stop, so 1 or 0 is enough.
    const bool stopped = actions.contains(QStringLiteral("stop")) && !actions.contains(QStringLiteral("rec"));
    QCOMPARE(stops.count(), stopped ? 1 : 0);
}

void TestStateModel::seek_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("playerCall");

    QTest::newRow("playing 1.0") << "playing" << 1.0 << qint64(10000) << true << qint64(14000) << "seekTo";
    // Below normal speed the step shrinks with the rate: 4000 * 0.5 = 2000, and 3000 at 0.75.
    // Above it the step stays at 4000, as the 4.0 row shows.
    QTest::newRow("playing 0.5") << "playing" << 0.5 << qint64(10000) << true << qint64(12000) << "seekTo";
    QTest::newRow("playing 4.0") << "playing" << 4.0 << qint64(10000) << true << qint64(14000) << "seekTo";
    QTest::newRow("playing 0.75") << "playing" << 0.75 << qint64(10000) << true << qint64(13000) << "seekTo";
    QTest::newRow("back 1.0") << "playing" << 1.0 << qint64(10000) << false << qint64(6000) << "seekTo";
    QTest::newRow("back 0.5") << "playing" << 0.5 << qint64(10000) << false << qint64(8000) << "seekTo";
    // 1000 - 4000 is below 0. Such a step is refused outright, not shortened to reach the start;
    // the same holds at the end, where 58000 + 4000 exceeds 60000.
    QTest::newRow("back before 0") << "playing" << 1.0 << qint64(1000) << false << qint64(1000) << "";
    QTest::newRow("beyond the end") << "playing" << 1.0 << qint64(58000) << true << qint64(58000) << "";
    // 55999 + 4000 = 59999, the last position below the length and so the last one accepted.
    QTest::newRow("to the last ms") << "playing" << 1.0 << qint64(55999) << true << qint64(59999) << "seekTo";
    // Paused, the key steps a single frame. The player does that by itself, so the model's time
    // stays put until a position is reported.
    QTest::newRow("paused forward") << "paused" << 1.0 << qint64(10000) << true << qint64(10000)
                                    << "stepFrameForward";
    QTest::newRow("paused backward") << "paused" << 0.5 << qint64(10000) << false << qint64(10000)
                                     << "stepFrameBackward";
    // A stop sets the position to 0; the step is 0, so the seek goes there.
    QTest::newRow("stopped") << "stopped" << 1.0 << qint64(10000) << true << qint64(0) << "seekTo";
}

void TestStateModel::seek()
{
    QFETCH(QString, state);
    QFETCH(double, rate);
    QFETCH(qint64, from);
    QFETCH(bool, forward);
    QFETCH(qint64, position);
    QFETCH(QString, playerCall);

    Rig rig;
    // The rate is written into the player behind the model's back, so the expected steps come out
    // only if the model asks the player for it.
    rig.player.rate = rate;
    rig.at(from);
    if (state == QLatin1String("playing"))
        rig.model->setPPState(true);
    else if (state == QLatin1String("stopped"))
        rig.model->setStopState(true);
    // Reaching the start state has already caused requests and time signals. The log is cleared
    // and the spy created only now, so that they hold the effects of seek() alone.
    rig.player.reset();
    QSignalSpy times(rig.model.get(), &kespCVideoPlayerStateModel::updateTime);

    rig.model->seek(forward);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), position);
    // The full list is compared: a refused seek must not reach the player in any form.
    QCOMPARE(rig.player.calls, playerCall.isEmpty() ? QStringList() : QStringList{playerCall});
    if (playerCall == QLatin1String("seekTo")) {
        QCOMPARE(rig.player.seeks, QList<qint64>{position});
        QCOMPARE(times.count(), 1);
        QCOMPARE(times.first().first().toLongLong(), position);
    } else {
        QCOMPARE(times.count(), 0);
    }
}

void TestStateModel::bounds_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("laterTotal"); // what the player knows by the time of the request
    QTest::addColumn<qint64>("t");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("-1") << qint64(10000) << qint64(10000) << qint64(-1) << false;
    QTest::newRow("total") << qint64(10000) << qint64(10000) << qint64(10000) << false;
    QTest::newRow("total-1") << qint64(10000) << qint64(10000) << qint64(9999) << true;
    QTest::newRow("0") << qint64(10000) << qint64(10000) << qint64(0) << true;
    // With no length known there is no valid range, so even a modest time is refused.
    QTest::newRow("total 0") << qint64(0) << qint64(0) << qint64(500) << false;
    // The length arrived after opening without the model being told. The request has to ask the
    // player again, and then 500 lies within 8000.
    QTest::newRow("total 0, then known") << qint64(0) << qint64(8000) << qint64(500) << true;
}

void TestStateModel::bounds()
{
    QFETCH(qint64, total);
    QFETCH(qint64, laterTotal);
    QFETCH(qint64, t);
    QFETCH(bool, accepted);

    Rig rig(total);
    // A starting point no row asks for, so a refusal shows as an unchanged 3000. Reported
    // positions aren't held to the length: this one is taken even where the total is 0.
    rig.at(3000);
    rig.player.total = laterTotal;
    QSignalSpy times(rig.model.get(), &kespCVideoPlayerStateModel::updateTime);
    rig.model->setCurrentPlayBackTime(t);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), accepted ? t : qint64(3000));
    QCOMPARE(rig.player.seeks, accepted ? QList<qint64>{t} : QList<qint64>());
    QCOMPARE(times.count(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(times.first().first().toLongLong(), t);
}

void TestStateModel::reportedPositions()
{
    Rig rig;
    QSignalSpy times(rig.model.get(), &kespCVideoPlayerStateModel::updateTime);
    rig.at(5000);
    rig.at(5000);
    // The repeated 5000 sends no second updateTime, which spares listeners needless work when the
    // player reports the same position again.
    QCOMPARE(times.count(), 1);
    QCOMPARE(times.first().first().toLongLong(), 5000LL);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(5000));
    // A report never seeks the player back.
    QVERIFY(rig.player.seeks.isEmpty());

    // The accurate time is the player's own, not the last report.
    rig.player.position = 5123;
    // at() left the last report at 5000 while the player itself stands at 5123, so the result
    // shows that the model asked the player.
    QCOMPARE(rig.model->getAccuratePlaybackTime(), qint64(5123));
}

void TestStateModel::placeChosenWhileStopped_data()
{
    // Stopped (by the stop button, or at the end), the user picks a place:
    // the video is there, paused, so that picture, time and position agree.
    // A step key has nothing to step from and leaves it stopped.
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("state");
    QTest::newRow("a place (slider, typed time)") << "place" << qint64(3000) << 2;
    // The stop rewound to 0, so one notch of 120 lands on 1200.
    QTest::newRow("the wheel") << "wheel" << qint64(1200) << 2;
    // 60000 equals the length and is out of range. A refused place must not lift the stop either.
    QTest::newRow("a place beyond the end") << "beyond" << qint64(0) << 3;
    QTest::newRow("a step key") << "step" << qint64(0) << 3;
}

void TestStateModel::placeChosenWhileStopped()
{
    QFETCH(QString, how);
    QFETCH(qint64, position);
    QFETCH(int, state);
    Rig rig;
    // Playing before the stop matters: choosing a place must give paused, not the earlier playing
    // state.
    rig.model->setPPState(true);
    rig.at(9000);
    rig.model->setStopState(true);
    rig.player.reset();
    QSignalSpy states(rig.model.get(), &kespCVideoPlayerStateModel::sig_statusChanged);
    if (how == QLatin1String("place"))
        rig.model->setCurrentPlayBackTime(3000);
    else if (how == QLatin1String("wheel"))
        rig.model->scaleCurrentPlaybackTime(120.0);
    else if (how == QLatin1String("beyond"))
        rig.model->setCurrentPlayBackTime(60000);
    else
        rig.model->seek(true);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), position);
    QCOMPARE(int(rig.model->getState()), state);
    if (state == kespCVideoPlayerStateModel::PAUSED) {
        // The player goes there and is told to pause there.
        QCOMPARE(rig.player.seeks, QList<qint64>{position});
        // Only the presence of the update is checked, as the log also holds the seek and, for the
        // wheel, the sound request.
        QVERIFY(rig.player.calls.contains(QStringLiteral("updateVideoPlayer")));
        QCOMPARE(states.count(), 1);
        QCOMPARE(states.first().first().value<kespCVideoPlayerStateModel::VideoPlayerState>(),
                 kespCVideoPlayerStateModel::PAUSED);
    } else {
        // The whole log can't be expected empty here: a step key while stopped still makes the
        // player seek to 0.
        QVERIFY(!rig.player.calls.contains(QStringLiteral("updateVideoPlayer")));
        QCOMPARE(states.count(), 0);
    }
}

void TestStateModel::wheelScrub_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<double>("delta");
    QTest::addColumn<qint64>("position");

    // A notch moves by delta * 10 * rate: 120 gives 1200 at normal speed, 600 at 0.5 and 2400 at
    // 2.0. Unlike the step keys, the wheel also scales up above normal speed.
    QTest::newRow("one notch at 1.0") << 1.0 << qint64(10000) << 120.0 << qint64(11200);
    QTest::newRow("one notch at 0.5") << 0.5 << qint64(10000) << 120.0 << qint64(10600);
    QTest::newRow("one notch at 2.0") << 2.0 << qint64(10000) << 120.0 << qint64(12400);
    QTest::newRow("backward") << 1.0 << qint64(10000) << -120.0 << qint64(8800);
    QTest::newRow("fine delta") << 1.0 << qint64(10000) << 15.0 << qint64(10150);
    QTest::newRow("before 0") << 1.0 << qint64(600) << -120.0 << qint64(600);
    // 1200 - 1200 is exactly 0, and the wheel refuses it, although setCurrentPlayBackTime()
    // accepts 0.
    QTest::newRow("to 0") << 1.0 << qint64(1200) << -120.0 << qint64(1200);
    QTest::newRow("beyond the end") << 1.0 << qint64(59000) << 120.0 << qint64(59000);
}

void TestStateModel::wheelScrub()
{
    QFETCH(double, rate);
    QFETCH(qint64, from);
    QFETCH(double, delta);
    QFETCH(qint64, position);

    Rig rig;
    rig.player.rate = rate;
    rig.at(from);
    rig.model->scaleCurrentPlaybackTime(delta);
    // Refused rows expect the position they started from, so a difference marks an accepted step.
    const bool moved = position != from;
    QCOMPARE(rig.model->getCurrentPlayBackTime(), position);
    QCOMPARE(rig.player.seeks, moved ? QList<qint64>{position} : QList<qint64>());
    // A refused step leaves the sound alone.
    QCOMPARE(rig.model->isSoundEnabled(), !moved);
    // The step that moves also mutes, with one request to the player.
    QCOMPARE(rig.player.count(QStringLiteral("sound")), moved ? 1 : 0);
}

void TestStateModel::scrubMuteWindow()
{
    Rig rig;
    rig.at(10000);
    QElapsedTimer clock;
    // Started before the step that starts the mute timer, so the measured time can't come out
    // shorter than the timer's own.
    clock.start();
    rig.model->scaleCurrentPlaybackTime(120);
    QVERIFY(!rig.model->isSoundEnabled());
    QTest::qWait(400);
    // A step while the sound is off touches neither the sound nor the timer.
    rig.model->scaleCurrentPlaybackTime(120);
    // Two notches from 10000: the second still moves the position although it leaves the sound
    // alone.
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(12400));
    QCOMPARE(rig.player.count(QStringLiteral("sound")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.model->isSoundEnabled(), 5000);
    // Back a second after the first step of the burst, not after the last
    // (a coarse timer may fire up to 5 % early).
    QVERIFY2(clock.elapsed() >= 940 && clock.elapsed() < 1380, qPrintable(QString::number(clock.elapsed())));
    // One request for the sound going off, one for it coming back.
    QCOMPARE(rig.player.count(QStringLiteral("sound")), 2);

    // Sound off by the user: a scrub leaves it off, and nothing turns it on.
    rig.model->sound();
    QVERIFY(!rig.model->isSoundEnabled());
    rig.player.reset();
    rig.model->scaleCurrentPlaybackTime(120);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(13600));
    // Longer than the mute period, so a timer wrongly started by the scrub would have fired by
    // now.
    QTest::qWait(1200);
    QVERIFY(!rig.model->isSoundEnabled());
    QVERIFY(rig.player.calls.count(QStringLiteral("sound")) == 0);
}

void TestStateModel::soundKeyDuringScrub()
{
    Rig rig;
    rig.at(10000);
    rig.model->scaleCurrentPlaybackTime(120);
    QVERIFY(!rig.model->isSoundEnabled());
    // The key has to do two things: turn the sound on and cancel the pending timer, which would
    // otherwise switch the sound a third time.
    rig.model->sound(); // the user's key, in the silent second
    QVERIFY(rig.model->isSoundEnabled());
    QCOMPARE(rig.player.count(QStringLiteral("sound")), 2);
    QTest::qWait(1200);
    // The stopped timer does not fire: no third switch.
    QVERIFY(rig.model->isSoundEnabled());
    QCOMPARE(rig.player.count(QStringLiteral("sound")), 2);
}

void TestStateModel::recordingLock_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("timeSignals");

    // Every ordinary control is locked during recording. The position then belongs to
    // setCurrentAnimationPlaybackTime(), which in turn does nothing when no recording runs.
    const char* locked[] = {"play", "stop", "seek", "setTime", "scrub"};
    for (const char* a : locked) {
        QTest::newRow(qPrintable(QStringLiteral("%1 while recording").arg(QLatin1String(a))))
            << QString::fromLatin1(a) << true << qint64(10000) << 0;
    }
    QTest::newRow("animation time while recording") << "animationTime" << true << qint64(5000) << 1;
    // 60000 is the length of the rig's video, so the animation's setter refuses the end as the
    // ordinary one does.
    QTest::newRow("animation time at the end") << "animationEnd" << true << qint64(10000) << 0;
    QTest::newRow("animation time without recording") << "animationTime" << false << qint64(10000) << 0;
    QTest::newRow("setTime without recording") << "setTime" << false << qint64(5000) << 1;
}

void TestStateModel::recordingLock()
{
    QFETCH(QString, action);
    QFETCH(bool, recording);
    QFETCH(qint64, position);
    QFETCH(int, timeSignals);

    Rig rig;
    rig.at(10000);
    rig.model->setAnimationRecording(recording);
    // Cleared after the recording flag is set, so that only the action under test is in the log.
    rig.player.reset();
    QSignalSpy times(rig.model.get(), &kespCVideoPlayerStateModel::updateTime);
    QSignalSpy status(rig.model.get(), &kespCVideoPlayerStateModel::sig_statusChanged);
    const auto stateBefore = rig.model->getState();

    if (action == QLatin1String("play"))
        rig.model->setPPState(true);
    else if (action == QLatin1String("stop"))
        rig.model->setStopState(true);
    else if (action == QLatin1String("seek"))
        rig.model->seek(true);
    else if (action == QLatin1String("setTime"))
        rig.model->setCurrentPlayBackTime(5000);
    else if (action == QLatin1String("scrub"))
        rig.model->scaleCurrentPlaybackTime(120);
    else if (action == QLatin1String("animationTime"))
        rig.model->setCurrentAnimationPlaybackTime(5000);
    else if (action == QLatin1String("animationEnd"))
        rig.model->setCurrentAnimationPlaybackTime(60000);

    QCOMPARE(rig.model->getState(), stateBefore);
    QCOMPARE(status.count(), 0);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), position);
    QCOMPARE(times.count(), timeSignals);
    if (timeSignals > 0)
        QCOMPARE(times.first().first().toLongLong(), position);
    // An accepted time gives exactly one seek, to the new position; a refused one gives none.
    QCOMPARE(rig.player.seeks, timeSignals > 0 ? QList<qint64>{position} : QList<qint64>());
    QCOMPARE(rig.player.count(QStringLiteral("updateVideoPlayer")), 0);
}

void TestStateModel::rateAndSound()
{
    Rig rig;
    rig.model->setPlaybackrate(2.0);
    // A double is formatted without trailing zeros, so 2.0 appears as "2".
    QCOMPARE(rig.player.calls, QStringList{QStringLiteral("setPlaybackrate(2)")});
    QCOMPARE(rig.model->getPlaybackrate(), 2.0);

    rig.player.reset();
    rig.model->setSoundEnabled(false);
    QVERIFY(!rig.model->isSoundEnabled());
    rig.model->sound();
    QVERIFY(rig.model->isSoundEnabled());
    // Setting the sound off and toggling it back on both reach the player through its sound()
    // call.
    QCOMPARE(rig.player.count(QStringLiteral("sound")), 2);
}

void TestStateModel::beamerKeptInStep()
{
    Rig rig;
    rig.player.rate = 0.5;
    rig.model->setPPState(true);
    // The beamer reports no positions to the model: connectPlayerToStateModel is missing from the
    // calls expected below, so the main player alone drives the time.
    FakePlayer beamer(rig.model.get());
    QSignalSpy status(rig.model.get(), &kespCVideoPlayerStateModel::sig_statusChanged);
    rig.player.reset();

    rig.model->addBeamerVideoPlayer(beamer);
    // A playing video pauses; the beamer opens it at the main player's rate, silent.
    QCOMPARE(rig.model->getState(), kespCVideoPlayerStateModel::PAUSED);
    QCOMPARE(status.count(), 1);
    QCOMPARE(rig.player.count(QStringLiteral("updateVideoPlayer")), 1);
    // The order is part of the check: the file is loaded first, then rate and position are applied
    // to it, and muting comes last.
    QCOMPARE(beamer.calls, (QStringList{QStringLiteral("loadVideo(-1)"), QStringLiteral("setPlaybackrate(0.5)"),
                                        QStringLiteral("seekTo"), QStringLiteral("setMuted(1)")}));
    QVERIFY(rig.model->isBeamerModeActive());

    // A seek moves both.
    beamer.reset();
    rig.model->setCurrentPlayBackTime(20000);
    QCOMPARE(beamer.seeks, QList<qint64>{20000});
    QCOMPARE(rig.player.seeks, QList<qint64>{20000});

    // Drift of 151 ms or more resynchronises the beamer, once per grace period.
    QTest::qWait(700); // the seek's grace period of 500 ms ends
    beamer.reset();
    rig.player.position = 21000;
    // 21000 - 20849 = 151, the smallest drift that is corrected. Both players are set before the
    // report, because the report triggers the comparison.
    beamer.position = 20849;
    rig.at(21000);
    QCOMPARE(beamer.seeks, QList<qint64>{21000});
    rig.player.position = 21100;
    rig.at(21100);
    // The beamer still answers 20849, so the drift has grown to 251, but the correction has just
    // started a new grace period and no second seek follows.
    QCOMPARE(beamer.seeks.size(), 1);
    // Waits out that grace period, so that only the small drift can explain why no seek follows.
    QTest::qWait(1200);
    beamer.position = 21050; // 150 ms: close enough
    rig.player.position = 21200;
    rig.at(21200);
    QCOMPARE(beamer.seeks.size(), 1);

    rig.model->removeBeamerVideoPlayer();
    QVERIFY(!rig.model->isBeamerModeActive());
    rig.model->setPPState(true);
    // After its removal the beamer gets no more state updates, even though the model goes on to
    // play.
    QCOMPARE(beamer.count(QStringLiteral("updateVideoPlayer")), 0);
}

KESP_TEST_MAIN(TestStateModel)
#include "test_statemodel.moc"
