// The libmpv player under X with generated clips: the mute and rate rules
// read back from libmpv, separation and reunion of the picture, the freeze
// frame of a still drawing, and a beamer player beside the main one.
#include "kespCAnimationPixmapItem.h"
#include "kespCDrawingAnimation.h"
#include "kespCDrawingVideoOverlay.h"
#include "kespCPushButton.h"
#include "kespCScreenService.h"
#include "kespCTacticControlBar.h"
#include "kespCVideo.h"
#include "kespCVideoPlayerStateModel.h"
#include "kespCmpvBeamerPlayer.h"
#include "kespCmpvCore.h"
#include "kespCmpvPlayer.h"
#include "kespCmpvVideoWidget.h"
#include "kespTestSupport.h"
#include "playerTestRig.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStackedWidget>

#include <memory>

using Rig = PlayerRig;
const int kWait = kPlayerWait;

class TestCmpvPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction();
    void muteRules_data();
    void muteRules();
    void soundSwitch();
    void rates_data();
    void rates();
    void loadEndsModes();
    void failureNamesItsFile_data();
    void failureNamesItsFile();
    void separationTwice();
    void closingSeparatedWindow();
    void freezeFrame();
    void beamerBesideMain();

private:
    QString m_clip;
};

void TestCmpvPlayer::initTestCase()
{
    kespClipSpec spec;
    spec.name = QStringLiteral("play.mp4");
    spec.seconds = 10.0;
    m_clip = kespMakeClip(kespTestRoot() + QStringLiteral("/clips"), spec);
    QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
}

void TestCmpvPlayer::construction()
{
    Rig rig;
    QVERIFY(rig.mpv()->isMpvReady());
    QCOMPARE(rig.player->getVideoPlayerType(), kespIVideoPlayer::MPV);
    QVERIFY(!rig.player->isPlayerSeparated());
    QVERIFY(rig.player->getGraphicsPaint() == nullptr);
    // The container sits in the player between two stretches; the render
    // widget is its page 0.
    auto* layout = qobject_cast<QHBoxLayout*>(rig.player->layout());
    QVERIFY(layout);
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(1)->widget(), static_cast<QWidget*>(rig.player->videoWidget()));
    QCOMPARE(rig.player->videoWidget()->stack()->widget(0), static_cast<QWidget*>(rig.gl()));
    QCOMPARE(rig.gl()->parentWidget(), static_cast<QWidget*>(rig.player->videoWidget()->stack()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.gl()->hasRenderContext(), kWait);
    QVERIFY(rig.gl()->drawsLogo());
}

void TestCmpvPlayer::muteRules_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<bool>("muted");

    QTest::newRow("playing 1.0") << "playing" << 1.0 << true << false;
    QTest::newRow("playing 0.75") << "playing" << 0.75 << true << true;
    QTest::newRow("playing 2.0") << "playing" << 2.0 << true << true;
    QTest::newRow("playing 1.0, sound off") << "playing" << 1.0 << false << true;
    QTest::newRow("paused 1.0") << "paused" << 1.0 << true << true;
    QTest::newRow("stopped 1.0") << "stopped" << 1.0 << true << true;
}

void TestCmpvPlayer::muteRules()
{
    QFETCH(QString, state);
    QFETCH(double, rate);
    QFETCH(bool, soundOn);
    QFETCH(bool, muted);

    auto rig = std::make_unique<Rig>();
    QVERIFY(rig->open(m_clip));
    rig->model.setPlaybackrate(rate);
    // The player judges by the speed libmpv reports.
    QTRY_COMPARE_WITH_TIMEOUT(rig->player->getPlaybackrate(), rate, kWait);
    rig->model.setSoundEnabled(soundOn);
    if (state == QLatin1String("playing"))
        rig->model.setPPState(true);
    else if (state == QLatin1String("paused"))
        rig->model.setPPState(false);
    else if (state == QLatin1String("stopped"))
        rig->model.setStopState(true);
    QCOMPARE(rig->mute(), muted);
    QTRY_COMPARE_WITH_TIMEOUT(rig->player->isMuted(), muted, kWait);
    QCOMPARE(rig->paused(), state != QLatin1String("playing"));
}

void TestCmpvPlayer::soundSwitch()
{
    Rig rig;
    QVERIFY(rig.open(m_clip));
    rig.model.setPlaybackrate(2.0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.player->getPlaybackrate(), 2.0, kWait);
    rig.model.setPPState(true);
    QVERIFY(rig.mute());
    // The switch does not look at the rate: audible at 2.0 until the next state change.
    rig.model.setSoundEnabled(true);
    QVERIFY(!rig.mute());
    rig.model.setPPState(true);
    QVERIFY(rig.mute());

    // With the sound off, returning to 1.0 leaves the mute as it was.
    rig.model.setSoundEnabled(false);
    QVERIFY(rig.mute());
    rig.player->setMuted(false);
    rig.model.setPlaybackrate(1.0);
    QVERIFY(!rig.mute());

    // A secondary player is never unmuted by the switch.
    Rig beamer(true);
    beamer.model.setSoundEnabled(false);
    QVERIFY(beamer.mute());
    beamer.model.setSoundEnabled(true);
    QVERIFY(beamer.mute());
}

void TestCmpvPlayer::rates_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("reported");

    QTest::newRow("7.0") << 7.0 << 6.0 << 8.0;
    QTest::newRow("4.5") << 4.5 << 4.5 << 8.0;
    QTest::newRow("4.0") << 4.0 << 4.0 << 4.0;
    QTest::newRow("0.5") << 0.5 << 0.5 << 0.5;
}

void TestCmpvPlayer::rates()
{
    QFETCH(double, requested);
    QFETCH(double, speed);
    QFETCH(double, reported);

    auto rig = std::make_unique<Rig>();
    rig->player->setPlaybackrate(requested);
    QCOMPARE(rig->mpv()->getMpvPropertyVariant(QStringLiteral("speed")).toDouble(), speed);
    QTRY_COMPARE_WITH_TIMEOUT(rig->player->getPlaybackrate(), reported, kWait);
    QVERIFY(rig->mute()); // any rate but 1.0 is silent
}

void TestCmpvPlayer::loadEndsModes()
{
    Rig rig;
    QVERIFY(rig.open(m_clip));
    // The main view leaves drawing mode when the player asks it to.
    connect(rig.player, &kespCmpvPlayer::disablePaint_signal, rig.player, &kespCmpvPlayer::disablePainting);
    kespCmpvVideoWidget* container = rig.player->videoWidget();
    rig.player->setTacticsMode(true);
    rig.player->enablePainting(-1);
    QCOMPARE(container->stack()->currentIndex(), 2);
    QVERIFY(container->isPainting());
    QSignalSpy loading(rig.mpv(), &kespCmpvObject::playbackLoading);
    QSignalSpy leftDrawing(rig.player, &kespCmpvPlayer::disablePaint_signal);
    const QString copy = kespTestRoot() + QStringLiteral("/clips/second.mp4");
    QVERIFY(QFile::copy(m_clip, copy));
    kespCVideo second(copy);
    rig.model.setCurrentVideo(&second);
    // Both modes ended before the file was opened.
    QCOMPARE(leftDrawing.count(), 1);
    QVERIFY(!container->isPainting());
    QVERIFY(!container->getGraphicsPaint());
    QCOMPARE(container->stack()->currentIndex(), 0);
    QVERIFY(!container->getTacticControlBar()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(loading.count() > 0, kWait);
    QCOMPARE(rig.mpv()->getCurrentVideo(), copy);

    // Without a current video (or with an empty path) nothing is opened.
    loading.clear();
    kespCVideo none{QString()};
    rig.model.setCurrentVideo(&none);
    rig.model.setCurrentVideo(nullptr);
    QTest::qWait(200);
    QCOMPARE(loading.count(), 0);
    QCOMPARE(rig.mpv()->getCurrentVideo(), copy);
}

void TestCmpvPlayer::failureNamesItsFile_data()
{
    // The facade says which file libmpv could not play: the one open, or
    // (when the model has gone on to another meanwhile) an earlier one.
    QTest::addColumn<bool>("theOpenOne");
    QTest::newRow("the file that is open") << true;
    QTest::newRow("a file opened before") << false;
}

void TestCmpvPlayer::failureNamesItsFile()
{
    QFETCH(bool, theOpenOne);
    Rig rig;
    QVERIFY(rig.open(m_clip));
    const QString earlier = kespTestRoot() + QStringLiteral("/clips/vorher.mp4");
    emit rig.mpv()->playbackFailed(theOpenOne ? m_clip : earlier);
    // Only the open one's failure leaves the model without a video.
    QCOMPARE(rig.model.isVideoSet(), !theOpenOne);
    QCOMPARE(rig.model.getCurrentVideo() != nullptr, !theOpenOne);
    QCOMPARE(rig.model.getState(), theOpenOne ? kespCVideoPlayerStateModel::STOPPED
                                              : kespCVideoPlayerStateModel::PAUSED);
    // The user is told which file it was.
    QString said;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("kespPlayerNotice") && w->isVisible()) {
            for (QLabel* label : w->findChildren<QLabel*>())
                said += label->text();
            w->close();
        }
    }
    QVERIFY2(said.contains(QStringLiteral("\u201E") + QFileInfo(theOpenOne ? m_clip : earlier).fileName()
                           + QStringLiteral("\u201C kann nicht abgespielt werden")),
             qPrintable(said));
}

void TestCmpvPlayer::separationTwice()
{
    Rig rig;
    QVERIFY(rig.open(m_clip));
    rig.player->showTimeOverlay(true, false);
    rig.model.setPPState(true);
    QVERIFY(rig.playingPast(800));
    kespCmpvGlWidget* before = rig.gl();

    qint64 at = rig.now();
    rig.player->togglePlayerSeparation();
    QVERIFY(rig.player->isPlayerSeparated());
    kespCseparationVideoWindow* window = rig.player->separationWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(rig.player->videoWidget()->parentWidget(), static_cast<QWidget*>(window));
    QVERIFY(rig.gl() != before);
    QCOMPARE(rig.player->videoWidget()->stack()->widget(0), static_cast<QWidget*>(rig.gl()));
    // The same libmpv instance goes on in the window, from where it was
    // (judged by the position seen as it went on).
    qint64 seen = -1;
    QVERIFY(rig.playingPast(at, &seen));
    QVERIFY2(seen < at + 3000, qPrintable(QString::number(seen - at)));
    if (qEnvironmentVariableIsSet("KESP_SHOT_DIR"))
        window->grab().save(qEnvironmentVariable("KESP_SHOT_DIR") + QStringLiteral("/separated.png"));

    at = rig.now();
    QPointer<kespCseparationVideoWindow> gone(window);
    rig.player->togglePlayerSeparation();
    QVERIFY(!rig.player->isPlayerSeparated());
    QCOMPARE(rig.player->videoWidget()->parentWidget(), static_cast<QWidget*>(rig.player));
    QCOMPARE(rig.player->layout()->itemAt(1)->widget(), static_cast<QWidget*>(rig.player->videoWidget()));
    QVERIFY(rig.player->videoWidget()->isVisible());
    QVERIFY(rig.playingPast(at, &seen));
    QVERIFY2(seen < at + 3000, qPrintable(QString::number(seen - at)));
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), kWait); // deleted later
    // The overlay flags went over to the new render widget.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.gl()->timeText().isEmpty(), kWait);
}

void TestCmpvPlayer::closingSeparatedWindow()
{
    Rig rig;
    QVERIFY(rig.open(m_clip));
    rig.model.setPPState(true);
    QVERIFY(rig.playingPast(500));
    rig.player->togglePlayerSeparation();
    QVERIFY(rig.playingPast(rig.now()));

    QSignalSpy closed(rig.player, &kespCmpvPlayer::sig_separationWindowClose);
    const qint64 at = rig.now();
    QVERIFY(rig.player->separationWindow()->close());
    QCOMPARE(closed.count(), 1);
    // The picture is back in the main window and plays on from there.
    QVERIFY(!rig.player->isPlayerSeparated());
    QCOMPARE(rig.player->videoWidget()->parentWidget(), static_cast<QWidget*>(rig.player));
    qint64 seen = -1;
    QVERIFY(rig.playingPast(at, &seen));
    QVERIFY2(seen < at + 3000, qPrintable(QString::number(seen - at)));
    QCOMPARE(rig.model.getState(), kespCVideoPlayerStateModel::PLAYING);

    // The next toggle separates again.
    rig.player->togglePlayerSeparation();
    QVERIFY(rig.player->isPlayerSeparated());
    QVERIFY(rig.player->separationWindow()->isVisible());
}

namespace {
// A drawing document over the clip with key times at start and end: one
// time is a still drawing, two are an animation.
std::unique_ptr<kespCDrawingAnimation> drawingOver(const QString& clip, qint64 start, qint64 end)
{
    auto animation = std::make_unique<kespCDrawingAnimation>(QSize(640, 360), QSize(320, 180), clip);
    kespCAnimationPixmapItem item(QStringLiteral("standbild"), kespIAnimationObject::OBJ_PLAYERMOVE,
                                  QRectF(10, 10, 20, 30), QPointF(5, 5), QSize(640, 360), clip, start, QImage(),
                                  QImage());
    animation->addObjectPosition(start, &item);
    animation->addObjectPosition(end, &item);
    return animation;
}
} // namespace

void TestCmpvPlayer::freezeFrame()
{
    qRegisterMetaType<kespCDrawingAnimation*>();
    Rig rig;
    QVERIFY(rig.open(m_clip));
    rig.model.setPPState(true);
    QVERIFY(rig.playingPast(500));
    const auto still = drawingOver(m_clip, 3000, 3000);
    QVERIFY(!still->isAnimation());
    const auto heldAtTheDrawing = [&] { return rig.paused() && qAbs(rig.now() - 3000) < 100; };

    // A still drawing holds the picture at its time for three seconds;
    // then playback goes on from there.
    QElapsedTimer held;
    held.start();
    rig.player->on_activeAnimationObject(still.get());
    QTRY_VERIFY_WITH_TIMEOUT(heldAtTheDrawing(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.paused(), kWait);
    // The hold is a coarse timer, which Qt may fire up to 5 % early.
    QVERIFY2(held.elapsed() >= 2850, qPrintable(QString::number(held.elapsed())));
    QVERIFY(rig.playingPast(3100));

    // A seek while it holds only ends the hold: playback goes on from the
    // drawing; the next seek goes where it is sent.
    rig.player->on_activeAnimationObject(still.get());
    QTRY_VERIFY_WITH_TIMEOUT(heldAtTheDrawing(), kWait);
    rig.player->seekTo(6000);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.paused(), kWait);
    QVERIFY2(rig.now() < 5500, qPrintable(QString::number(rig.now())));
    rig.player->seekTo(6000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.now() >= 6000, kWait);

    // The drawing's delete button ends the hold too, and tells which one went.
    QSignalSpy deleted(rig.player, &kespCmpvPlayer::sig_deleteAnimation);
    rig.player->on_activeAnimationObject(still.get());
    QTRY_VERIFY_WITH_TIMEOUT(heldAtTheDrawing(), kWait);
    rig.gl()->deleteButton()->click();
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().first().value<kespCDrawingAnimation*>(), still.get());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.paused(), kWait);
    rig.player->seekTo(1000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.now() >= 1000 && rig.now() < 3000, kWait);

    // An animation plays along and holds nothing: seeks go through.
    const auto moving = drawingOver(m_clip, 3000, 4000);
    rig.player->on_activeAnimationObject(moving.get());
    QVERIFY(!rig.paused());
    rig.player->seekTo(6000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.now() >= 6000, kWait);
    rig.player->on_newTagElement(nullptr);

    // While drawing no drawing is shown and nothing holds.
    rig.player->seekTo(1000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.now() < 3000, kWait);
    rig.player->enablePainting(-1);
    rig.player->on_activeAnimationObject(still.get());
    QVERIFY(!rig.paused());
    rig.player->disablePainting();
}

void TestCmpvPlayer::beamerBesideMain()
{
    auto rig = std::make_unique<Rig>();
    auto* beamer = new kespCmpvBeamerPlayer(&rig->model, rig->main.get());
    kespHeadlessPlayer(beamer->player());
    beamer->resize(480, 270);
    beamer->show();
    rig->model.addBeamerVideoPlayer(*beamer->getVideoPlayer());
    QVERIFY(rig->open(m_clip));
    kespCmpvObject* second = beamer->player()->mpvObject();
    QTRY_VERIFY_WITH_TIMEOUT(second->isSeekable(), kWait);
    rig->model.setPPState(true);
    QVERIFY(rig->playingPast(500));
    QTRY_VERIFY_WITH_TIMEOUT(second->getAccuratePlayBackTime() > 500, kWait);
    // The beamer stays silent: opened, playing, at normal speed, sound on.
    QCOMPARE(rig->mute(), false);
    QCOMPARE(second->getMpvPropertyVariant(QStringLiteral("mute")).toBool(), true);
    rig->model.setPlaybackrate(1.0);
    rig->model.setSoundEnabled(true);
    QCOMPARE(second->getMpvPropertyVariant(QStringLiteral("mute")).toBool(), true);

    QSignalSpy closeRequests(beamer, &kespCmpvBeamerPlayer::beamerCloseSignal);
    QVERIFY(!beamer->close());
    QVERIFY(beamer->isVisible());
    QCOMPARE(closeRequests.count(), 1);
    beamer->enablePainting(rig->model.getCurrentPlayBackTime());
    QVERIFY(beamer->getPaintWidget() == nullptr);
    beamer->disablePainting();

    QElapsedTimer clock;
    clock.start();
    rig->model.removeBeamerVideoPlayer();
    delete beamer;
    rig.reset();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

KESP_TEST_MAIN(TestCmpvPlayer)
#include "test_cmpvplayer.moc"
