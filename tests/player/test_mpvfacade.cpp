// The facade's own rules, fed with property values as the controller would
// deliver them: the cache, the handlers' defaults, the seek range check, the
// pending start, loading and the de-duplicated writes.
#include "kespCmpvCore.h"
#include "kespTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Counts the refused seeks by their log line, since these tests take no result from setTime(). A
// Qt message handler is a plain function without a context argument, so the count and the previous
// handler live at file level.
int g_refusedSeeks = 0;
// Null until initTestCase() has stored the handler it replaced. A message that arrives before then
// is counted but not passed on.
QtMessageHandler g_previous = nullptr;

// The match is on the wording of the facade's warning. If that text changes, the count stays 0:
// the cases that expect a refusal fail, while those that expect none still pass. The message goes
// on to the replaced handler, so the test log stays whole.
void countRefusals(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (msg.contains(QLatin1String("tried to seek outside the video")))
        ++g_refusedSeeks;
    if (g_previous)
        g_previous(type, ctx, msg);
}

} // namespace

// Drives the facade without a playing clip. Its private slots are called by name and directly, so
// their effect is there when the call returns and the spies can be read without running the event
// loop. A fresh facade is made for each test and each data row; the folder and the message handler
// are shared by the whole run.
class TestMpvFacade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void positionAndDuration_data();
    void positionAndDuration();
    void defaultsWithoutValue_data();
    void defaultsWithoutValue();
    void metadataKeysLowered();
    void fileSize_data();
    void fileSize();
    void pausedForCacheIgnored();
    void seekRangeCheck_data();
    void seekRangeCheck();
    void seekWhileTakenUpAgain_data();
    void seekWhileTakenUpAgain();
    void pendingStartSoughtOnce();
    void staleReportsLeftOut_data();
    void staleReportsLeftOut();
    void loadVideoRules();
    void failedLoads_data();
    void failedLoads();
    void endsOfFiles_data();
    void endsOfFiles();
    void refusesMissingFiles();
    void urlOpen_data();
    void urlOpen();
    void urlOpenLocalFile();
    void eventsBecomeSignals_data();
    void eventsBecomeSignals();
    void hooksOfThisFacadeOnly();
    void subtitleFiles();
    void screenshotCommand_data();
    void screenshotCommand();
    void volumeWrittenOnce();
    void loopPoints();
    void cachedOption();
    void blockingWrappers();

private:
    QHash<QString, QString> twoFiles();
    void feed(const QString& name, const QVariant& value);
    // Owned by the test: made in init(), deleted in cleanup(), null in between.
    kespCmpvObject* m_cmpv = nullptr;
    // One folder for all tests of the run, so "a.mp4" and "b.mp4" may be left from an earlier
    // test. Opening them with WriteOnly empties them again. Real files are needed because
    // loadVideo() refuses a path that does not exist.
    QTemporaryDir m_dir;
};

// Runs once, before the first test. Installed a second time, the handler would be stored as its
// own predecessor and call itself without end.
void TestMpvFacade::initTestCase()
{
    g_previous = qInstallMessageHandler(countRefusals);
}

void TestMpvFacade::init()
{
    m_cmpv = new kespCmpvObject(nullptr, QStringLiteral("kespMPVplayer"));
    QVERIFY(m_cmpv->isMpvReady());
    // Written with the blocking call, so the null sound output is set before the test body starts
    // and no test needs a sound device.
    m_cmpv->blockingSetMpvPropertyVariant(QStringLiteral("ao"), QStringLiteral("null"));
    // Only the values a test feeds reach the handlers.
    disconnect(m_cmpv->controller(), &kespCmpvController::mpvPropertyChanged, m_cmpv, nullptr);
    // Qt Test calls init() for each data row too, so a row counts from 0 and can compare with
    // exactly 0 or 1.
    g_refusedSeeks = 0;
}

// Qt Test runs this after a test that stopped early at a failed check as well, which is why the
// facade is deleted here and not at the end of the tests.
void TestMpvFacade::cleanup()
{
    delete m_cmpv;
    m_cmpv = nullptr;
}

// Hands one value to the facade's slot as the controller's signal would. The slot is found by its
// name at run time, so a renamed slot or changed argument types still compile and show up here as
// a failed check. That check leaves feed() alone: the calling test runs on, but is marked as
// failed.
void TestMpvFacade::feed(const QString& name, const QVariant& value)
{
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_mpvPropertyChanged", Qt::DirectConnection,
                                      Q_ARG(QString, name), Q_ARG(QVariant, value)));
}

void TestMpvFacade::positionAndDuration_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("ms");
    // 1234.5 ms is cut to 1234, not rounded.
    QTest::newRow("truncated") << 1.2345 << qint64(1234);
    // -0.5 ms is cut towards zero and gives 0; rounding down would give -1.
    QTest::newRow("tiny negative") << -0.0005 << qint64(0);
    QTest::newRow("whole") << 3.0 << qint64(3000);
    // 7200999.9 ms stays 7200999 and does not become the next full second.
    QTest::newRow("long video") << 7200.9999 << qint64(7200999);
}

void TestMpvFacade::positionAndDuration()
{
    QFETCH(double, seconds);
    QFETCH(qint64, ms);
    QSignalSpy pos(m_cmpv, &kespCmpvObject::positionChanged);
    QSignalSpy dur(m_cmpv, &kespCmpvObject::durationChanged);
    feed("time-pos", seconds);
    feed("duration", seconds);
    QCOMPARE(m_cmpv->getCurrentPlayBackTime(), ms);
    QCOMPARE(m_cmpv->getTotalPlaybackTime(), ms);
    // The position goes into the getter as well as the signal, so both are compared with the same
    // milliseconds.
    QCOMPARE(pos.takeFirst().at(0).toInt(), int(ms));
    QCOMPARE(dur.takeFirst().at(0).toInt(), int(ms));
}

void TestMpvFacade::defaultsWithoutValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wrongType"); // a value of the wrong type instead of none
    QTest::newRow("no value") << "" << false;
    QTest::newRow("wrong type") << "" << true;
}

void TestMpvFacade::defaultsWithoutValue()
{
    QFETCH(bool, wrongType);
    // Two ways of having no usable value: the error code the controller delivers for an empty
    // property, or a map, which converts to neither a number nor a text nor a list. The handlers
    // must fall back to the same defaults in both cases.
    const QVariant none = wrongType ? QVariant(QVariantMap{{"x", 1}})
                                    : kespCmpvErrorCode::variant(MPV_ERROR_PROPERTY_UNAVAILABLE);
    // Values that differ from the defaults go in first. Otherwise the checks below could pass on
    // the facade's initial state without the handlers having reset anything.
    feed("speed", 2.0);
    feed("mute", true);
    feed("seekable", true);
    QCOMPARE(m_cmpv->getPlaybackrate(), 2.0);
    QVERIFY(m_cmpv->isMuted());
    QVERIFY(m_cmpv->isSeekable());

    // The spies are made after the first values, so the first entry of the seekable spy is the
    // fall back to false and not the true fed above.
    QSignalSpy pos(m_cmpv, &kespCmpvObject::positionChanged);
    QSignalSpy dur(m_cmpv, &kespCmpvObject::durationChanged);
    QSignalSpy seekable(m_cmpv, &kespCmpvObject::seekableChanged);
    QSignalSpy paused(m_cmpv, &kespCmpvObject::pausedChanged);
    QSignalSpy title(m_cmpv, &kespCmpvObject::mediaTitleChanged);
    QSignalSpy fps(m_cmpv, &kespCmpvObject::fpsChanged);
    QSignalSpy drops(m_cmpv, &kespCmpvObject::displayFramedropsChanged);
    QSignalSpy tracks(m_cmpv, &kespCmpvObject::tracksChanged);
    QSignalSpy meta(m_cmpv, &kespCmpvObject::metaDataChanged);
    QSignalSpy devices(m_cmpv, &kespCmpvObject::audioDeviceList);
    for (const char* name : {"time-pos", "duration", "seekable", "pause", "speed", "mute", "media-title",
                             "estimated-vf-fps", "frame-drop-count", "track-list", "audio-device-list"})
        feed(name, none);
    // For metadata a map is the right type, so the wrong type has to be a number here.
    feed("metadata", wrongType ? QVariant(1.5) : none);

    // The default is -1 second, which the conversion to milliseconds turns into -1000. It differs
    // from the total of 0 that a fresh load leaves behind, and the seek check treats the two
    // differently.
    QCOMPARE(m_cmpv->getCurrentPlayBackTime(), qint64(-1000));
    QCOMPARE(pos.takeFirst().at(0).toInt(), -1000);
    QCOMPARE(m_cmpv->getTotalPlaybackTime(), qint64(-1000));
    QCOMPARE(dur.takeFirst().at(0).toInt(), -1000);
    QVERIFY(!m_cmpv->isSeekable());
    QCOMPARE(seekable.takeFirst().at(0).toBool(), false);
    // Without a value the player counts as paused, not as playing.
    QCOMPARE(paused.takeFirst().at(0).toBool(), true);
    QCOMPARE(m_cmpv->getPlaybackrate(), 1.0);
    QVERIFY(!m_cmpv->isMuted());
    QCOMPARE(title.takeFirst().at(0).toString(), QString());
    QCOMPARE(fps.takeFirst().at(0).toDouble(), 0.0);
    QCOMPARE(drops.takeFirst().at(0).value<int64_t>(), int64_t(0));
    QVERIFY(tracks.takeFirst().at(0).toList().isEmpty());
    QVERIFY(meta.takeFirst().at(0).toMap().isEmpty());
    QVERIFY(devices.takeFirst().at(0).value<QList<AudioDevice>>().isEmpty());
}

void TestMpvFacade::metadataKeysLowered()
{
    QSignalSpy meta(m_cmpv, &kespCmpvObject::metaDataChanged);
    feed("metadata", QVariantMap{{"Title", "Spiel"}, {"ARTIST", "Verein"}});
    const QVariantMap got = meta.takeFirst().at(0).toMap();
    // The whole map is compared: the keys are lowered, the values keep their case, and no entry
    // stays behind under its old spelling.
    QCOMPARE(got, (QVariantMap{{"title", "Spiel"}, {"artist", "Verein"}}));
}

void TestMpvFacade::fileSize_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("size");
    QTest::newRow("text number") << QVariant(QStringLiteral("512")) << qint64(512);
    // A text that is no number still gives a signal, with size 0.
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << qint64(0);
    // 2^33 is 8589934592 bytes. It needs more than 32 bits: cut down to an int it would become 0.
    QTest::newRow("integer") << QVariant(qlonglong(1) << 33) << (qint64(1) << 33);
}

void TestMpvFacade::fileSize()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, size);
    QSignalSpy spy(m_cmpv, &kespCmpvObject::fileSizeChanged);
    feed("file-size", value);
    // On 64-bit Linux qint64 is long long and int64_t is long, two different types for the
    // meta-type system. The value is therefore read as the type the signal carries, and the
    // expected size is cast to it.
    QCOMPARE(spy.takeFirst().at(0).value<int64_t>(), int64_t(size));
}

void TestMpvFacade::pausedForCacheIgnored()
{
    QSignalSpy paused(m_cmpv, &kespCmpvObject::pausedChanged);
    QSignalSpy seekable(m_cmpv, &kespCmpvObject::seekableChanged);
    feed("paused-for-cache", true);
    // A name without a handler is passed over in silence.
    feed("no-such-name", 1);
    QCOMPARE(paused.count() + seekable.count(), 0);
    // Pins the size of the dispatch table, so a property added to it or taken out needs this
    // number changed too.
    QCOMPARE(kespCmpvObject::propertyDispatch.size(), 23);
}

void TestMpvFacade::seekRangeCheck_data()
{
    QTest::addColumn<double>("durationSeconds"); // < -100: leave the total time at 0
    QTest::addColumn<bool>("live");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<bool>("refused");
    // No duration is fed, so the total stays 0, which means not known yet: a target of 999999
    // passes.
    QTest::newRow("unknown total passes") << -1000.0 << false << qint64(999999) << false;
    // The total is 900 ms. The end itself is already outside, so 900 is refused and 899 in the
    // next row passes.
    QTest::newRow("at the end") << 0.9 << false << qint64(900) << true;
    QTest::newRow("just before the end") << 0.9 << false << qint64(899) << false;
    QTest::newRow("beyond") << 0.9 << false << qint64(5000) << true;
    // The check has an upper bound only: -10 lies below 900 and passes.
    QTest::newRow("negative target, known total") << 0.9 << false << qint64(-10) << false;
    // A duration reported as missing makes the total -1000, not 0. That is no unknown length, and
    // a target of 10 is refused.
    QTest::newRow("no duration") << -1.0 << false << qint64(10) << true;
    // Live recording mode lifts the check, here for a missing duration and in the next row for a
    // target beyond the end.
    QTest::newRow("no duration, live") << -1.0 << true << qint64(10) << false;
    QTest::newRow("beyond, live") << 0.9 << true << qint64(5000) << false;
}

void TestMpvFacade::seekRangeCheck()
{
    QFETCH(double, durationSeconds);
    QFETCH(bool, live);
    QFETCH(qint64, target);
    QFETCH(bool, refused);
    // Three cases: below -100 nothing is fed and the total stays 0, another negative number feeds
    // the error code, the rest is fed as the length in seconds.
    if (durationSeconds > -100) {
        if (durationSeconds < 0)
            feed("duration", kespCmpvErrorCode::variant(MPV_ERROR_PROPERTY_UNAVAILABLE));
        else
            feed("duration", durationSeconds);
    }
    // Has to come before setTime(), which decides at the call whether the target is refused.
    m_cmpv->setLiveRecordingMode(live);
    m_cmpv->setTime(target);
    QCOMPARE(g_refusedSeeks, refused ? 1 : 0);
}

void TestMpvFacade::seekWhileTakenUpAgain_data()
{
    // The open file (4 s) is taken up again for a new video output; libmpv
    // may have reported its length as gone meanwhile.
    QTest::addColumn<bool>("lengthGone");
    QTest::addColumn<bool>("opened"); // libmpv has opened it again, its length not yet told
    QTest::addColumn<qint64>("target");
    QTest::addColumn<bool>("refused");
    QTest::newRow("length gone, a place in it") << true << false << qint64(3000) << false;
    QTest::newRow("opened again, length not yet told") << true << true << qint64(3000) << false;
    QTest::newRow("length still known, a place in it") << false << false << qint64(3000) << false;
    // The old length of 4000 ms still holds during the reload, so 5000 is refused as it would be
    // while playing.
    QTest::newRow("length still known, beyond") << false << false << qint64(5000) << true;
}

void TestMpvFacade::seekWhileTakenUpAgain()
{
    QFETCH(bool, lengthGone);
    QFETCH(bool, opened);
    QFETCH(qint64, target);
    QFETCH(bool, refused);
    const QString file = m_dir.path() + "/a.mp4";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    m_cmpv->loadVideo(file);
    // Fed after loadVideo(), which sets the total back to 0.
    feed("duration", 4.0);
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_fileLoaded", Qt::DirectConnection, Q_ARG(QString, file)));
    feed("seekable", true);

    // Loads the open file again with 1000 ms as the place to return to. A seek accepted before the
    // file can seek again replaces that place; a refused one leaves it.
    m_cmpv->reinitPlayback(1000);
    feed("seekable", kespCmpvErrorCode::variant(MPV_ERROR_PROPERTY_UNAVAILABLE));
    if (lengthGone)
        feed("duration", kespCmpvErrorCode::variant(MPV_ERROR_PROPERTY_UNAVAILABLE));
    if (opened)
        QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_fileLoaded", Qt::DirectConnection, Q_ARG(QString, file)));
    m_cmpv->setTime(target);
    QCOMPARE(g_refusedSeeks, refused ? 1 : 0);
    // The place chosen is where the file goes once it can seek, not the
    // start of the reload.
    feed("duration", 4.0);
    // The pending place is sought when the file becomes seekable, and that seek goes through the
    // range check too. With the length told first, 3000 lies below 4000 and 1000 does as well, so
    // the count of refusals must not grow here.
    feed("seekable", true);
    QCOMPARE(g_refusedSeeks, refused ? 1 : 0);
    QCOMPARE(m_cmpv->getCurrentPlayBackTime(), refused ? qint64(1000) : target);
}

void TestMpvFacade::pendingStartSoughtOnce()
{
    const QString file = m_dir.path() + "/a.mp4";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();

    m_cmpv->loadVideo(file, 3000);
    // Loading clears the total. Left at 0 it would let the pending seek pass unseen, so a length
    // of 1000 ms is fed next: 3000 lies beyond it and the seek leaves its trace in the count.
    QCOMPARE(m_cmpv->getTotalPlaybackTime(), qint64(0));
    // A total time below the pending start makes the one seek visible as a refusal.
    feed("duration", 1.0);
    feed("seekable", true);
    QCOMPARE(g_refusedSeeks, 1);
    // The pending start is used up by the first try, even a refused one, so a repeated report does
    // not seek again.
    feed("seekable", true);
    QCOMPARE(g_refusedSeeks, 1);

    // No pending start: only the signal.
    QSignalSpy seekable(m_cmpv, &kespCmpvObject::seekableChanged);
    feed("seekable", true);
    QCOMPARE(seekable.count(), 1);
    QCOMPARE(g_refusedSeeks, 1);
}

void TestMpvFacade::staleReportsLeftOut_data()
{
    // Steps: "pos <s>" a report of libmpv, "none" a report of no position,
    // "seek <ms>", "load <name>[ <start ms>]" (a "loadfile"), "reinit <ms>"
    // (the open file again, for a new video output), "loaded <name>"
    // (libmpv has opened it), "seekable", "restart" (playback restarts after
    // a seek). Then the positions handed on and the position at the end.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("handedOn");
    QTest::addColumn<qint64>("last");
    // The two reports after the seek still tell the old place and are left out. The restart hands
    // on the target itself, 2000, and from then on reports count again: 2.04 gives 2040.
    QTest::newRow("seek while playing")
        << QStringList{"pos 5.0", "seek 2000", "pos 5.08", "pos 5.16", "restart", "pos 2.04"}
        << QList<int>{5000, 2000, 2040} << qint64(2040);
    // The report of 2.0 comes before the restart, yet 2000 is handed on once, not twice.
    QTest::newRow("seek while paused, landed before the restart")
        << QStringList{"pos 5.0", "seek 2000", "pos 2.0", "restart"} << QList<int>{5000, 2000} << qint64(2000);
    // 2000 is missing from the result: a seek hands on nothing by itself, and by the time of the
    // restart the second target has replaced the first.
    QTest::newRow("two seeks, one restart")
        << QStringList{"pos 5.0", "seek 2000", "pos 5.08", "seek 7000", "pos 2.0", "restart", "pos 7.04"}
        << QList<int>{5000, 7000, 7040} << qint64(7040);
    // 25 reports from 5.08 to 7.0. The first 24 are held back and the 25th, 5.0 + 25 * 0.08 = 7.0,
    // is handed on as 7000. Without that limit a seek that never restarts would freeze the
    // position for good.
    QStringList refused{"pos 5.0", "seek 2000"};
    for (int i = 1; i <= 25; ++i)
        refused << QStringLiteral("pos %1").arg(5.0 + i * 0.08);
    QTest::newRow("seek never restarted: after 24 reports they count again")
        << refused << QList<int>{5000, 7000} << qint64(7000);
    // The stop's rewind to 0, then at once a place: libmpv restarts from
    // the rewind first, and its report of 0 is no news of the place.
    QTest::newRow("two seeks, two restarts")
        << QStringList{"pos 9.0", "seek 0", "seek 3000", "restart", "pos 0.0", "restart", "pos 3.0", "pos 3.04"}
        << QList<int>{9000, 3000, 3000, 3040} << qint64(3040);
    // The missing position is left out even after "loaded b". Handed on, it would show as -1000
    // between the two files.
    QTest::newRow("another file")
        << QStringList{"pos 3.0", "load b", "pos 3.08", "none", "loaded b", "none", "pos 0.04"}
        << QList<int>{3000, 40} << qint64(40);
    // "loaded a" does not end the wait, because b is the open file by then. The report of 0.5
    // belongs to a and is dropped.
    QTest::newRow("a file replaced while it opens")
        << QStringList{"pos 3.0", "load a", "load b", "loaded a", "pos 0.5", "loaded b", "pos 0.04"}
        << QList<int>{3000, 40} << qint64(40);
    // The video output goes and comes (a new render widget): the file is
    // loaded again, and what libmpv says of the old output does not count.
    QTest::newRow("the open file reinitialised")
        << QStringList{"load a", "loaded a", "pos 3.0", "reinit 3000", "pos 3.08", "none", "loaded a", "none",
                       "pos 3.0", "pos 3.04"}
        << QList<int>{3000, 3000, 3040} << qint64(3040);
    // Opening b is not enough here: the report of 0.0 is dropped because the start position is
    // still to be sought. "seekable" starts that seek, 0.04 is dropped while it runs, and the
    // restart hands on 3000.
    QTest::newRow("another file at a start position")
        << QStringList{"pos 1.0", "load b 3000", "pos 1.08", "loaded b", "pos 0.0", "seekable", "pos 0.04",
                       "restart", "pos 3.04"}
        << QList<int>{1000, 3000, 3040} << qint64(3040);
}

void TestMpvFacade::staleReportsLeftOut()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, handedOn);
    QFETCH(qint64, last);
    // libmpv's own news of the files made here must not come in between.
    disconnect(m_cmpv->controller(), nullptr, m_cmpv, nullptr);
    QHash<QString, QString> files;
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
        files.insert(name, m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".mp4"));
        QFile f(files.value(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // 12000 ms lies above all the seek targets in the rows, so none is refused. A load step sets
    // the total back to 0, with which a start position of 3000 passes too.
    feed("duration", 12.0);
    // The steps run one after the other without the event loop, so the order of this list is the
    // order of the steps that caused it.
    QSignalSpy positions(m_cmpv, &kespCmpvObject::positionChanged);
    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString what = words.first();
        if (what == QLatin1String("pos"))
            feed("time-pos", words.at(1).toDouble());
        else if (what == QLatin1String("none"))
            feed("time-pos", kespCmpvErrorCode::variant(MPV_ERROR_PROPERTY_UNAVAILABLE));
        else if (what == QLatin1String("seek"))
            m_cmpv->setTime(words.at(1).toLongLong());
        else if (what == QLatin1String("load"))
            m_cmpv->loadVideo(files.value(words.at(1)), words.size() > 2 ? words.at(2).toLongLong() : -1);
        else if (what == QLatin1String("loaded"))
            QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_fileLoaded", Qt::DirectConnection,
                                              Q_ARG(QString, files.value(words.at(1)))));
        else if (what == QLatin1String("seekable"))
            feed("seekable", true);
        else if (what == QLatin1String("reinit"))
            m_cmpv->reinitPlayback(words.at(1).toLongLong());
        else if (what == QLatin1String("restart"))
            QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_unhandledMpvEvent", Qt::DirectConnection,
                                              Q_ARG(int, int(MPV_EVENT_PLAYBACK_RESTART))));
        else
            QFAIL(qPrintable(step));
    }
    QList<int> got;
    for (const QList<QVariant>& args : positions)
        got << args.at(0).toInt();
    QCOMPARE(got, handedOn);
    QCOMPARE(m_cmpv->getCurrentPlayBackTime(), last);
}

void TestMpvFacade::loadVideoRules()
{
    QSignalSpy started(m_cmpv, &kespCmpvObject::playbackStarted);
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    m_cmpv->loadVideo(QString(), 500); // nothing loaded: nothing happens
    QCOMPARE(started.count() + commands.count(), 0);

    const QString file = m_dir.path() + "/b.mp4";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // A length from before the load, so that the check for 0 further down shows a real reset.
    feed("duration", 9.0);
    m_cmpv->loadVideo(file, 0);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(0).value<QVariant>().toStringList(), (QStringList{"loadfile", file}));
    QCOMPARE(m_cmpv->getCurrentVideo(), file);
    QCOMPARE(m_cmpv->getTotalPlaybackTime(), qint64(0));
    feed("seekable", true);
    QCOMPARE(g_refusedSeeks, 0); // start position 0 sets no pending start

    // The same file again is loaded again: opened, a video starts afresh.
    commands.clear();
    // -1 stands for no start position.
    m_cmpv->loadVideo(file, -1);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(0).value<QVariant>().toStringList(), (QStringList{"loadfile", file}));
    QCOMPARE(started.count(), 0);
    // No path: the open file goes on.
    m_cmpv->loadVideo(QString(), -1);
    // The same call with an empty path did nothing at the top of this test. With a file open it
    // signals the start and sends no second "loadfile".
    QCOMPARE(started.count(), 1);
    QCOMPARE(commands.count(), 1);
}

// Files "a" and "b" (empty) in the test's folder, by name; none when they
// cannot be made.
QHash<QString, QString> TestMpvFacade::twoFiles()
{
    QHash<QString, QString> files;
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
        files.insert(name, m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".mp4"));
        QFile f(files.value(name));
        // A failed QVERIFY returns without a value, which a function with a result cannot do. The
        // empty hash tells the caller instead, and the callers check for it.
        if (!f.open(QIODevice::WriteOnly))
            return {};
    }
    return files;
}

void TestMpvFacade::failedLoads_data()
{
    // libmpv names the file that failed; the user may have opened another
    // since.
    QTest::addColumn<QString>("failed");
    QTest::addColumn<bool>("reported");
    QTest::newRow("the file that is open") << "b" << true;
    QTest::newRow("a file opened before it") << "a" << false;
    // The lookup of an empty name gives an empty path, which does not match the open file and is
    // not reported.
    QTest::newRow("no file named") << "" << false;
}

void TestMpvFacade::failedLoads()
{
    QFETCH(QString, failed);
    QFETCH(bool, reported);
    // libmpv really gets these empty files to load. Its own reports about them must not mix with
    // the one made below.
    disconnect(m_cmpv->controller(), nullptr, m_cmpv, nullptr);
    const QHash<QString, QString> files = twoFiles();
    QVERIFY(!files.isEmpty());
    QSignalSpy failures(m_cmpv, &kespCmpvObject::playbackFailed);
    m_cmpv->loadVideo(files.value("a"));
    // From here on b is the open file and a report about a is out of date.
    m_cmpv->loadVideo(files.value("b"));
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_loadFailed", Qt::DirectConnection,
                                      Q_ARG(QString, files.value(failed)), Q_ARG(int, MPV_ERROR_UNKNOWN_FORMAT)));
    QCOMPARE(failures.count(), reported ? 1 : 0);
    // Made after the two loads, so a count of 1 can only come from reinitPlayback().
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    m_cmpv->reinitPlayback(0);
    if (reported) {
        QCOMPARE(failures.first().at(0).toString(), files.value("b"));
        // The failed file is no longer the one that is open: a new video
        // output does not take it up again.
        QVERIFY(m_cmpv->getCurrentVideo().isEmpty());
        QCOMPARE(commands.count(), 0);
    } else {
        // The late failure of a leaves b open, and the new video output loads it again.
        QCOMPARE(m_cmpv->getCurrentVideo(), files.value("b"));
        QCOMPARE(commands.count(), 1);
    }
}

void TestMpvFacade::endsOfFiles_data()
{
    // libmpv has played a file to where its data ends and let go of it.
    QTest::addColumn<QString>("ended");
    QTest::addColumn<bool>("theOpenOne");
    QTest::newRow("the file that is open") << "b" << true;
    QTest::newRow("a file opened before it") << "a" << false;
}

void TestMpvFacade::endsOfFiles()
{
    QFETCH(QString, ended);
    QFETCH(bool, theOpenOne);
    disconnect(m_cmpv->controller(), nullptr, m_cmpv, nullptr);
    const QHash<QString, QString> files = twoFiles();
    QVERIFY(!files.isEmpty());
    m_cmpv->loadVideo(files.value("a"));
    m_cmpv->loadVideo(files.value("b"));
    // These spies too start after the loads, so what they hold was caused by the end of the file.
    QSignalSpy ends(m_cmpv, &kespCmpvObject::playbackEnded);
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    QSignalSpy writes(m_cmpv, &kespCmpvObject::ctrlSetPropertyVariant);
    QSignalSpy started(m_cmpv, &kespCmpvObject::playbackStarted);
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_fileEnded", Qt::DirectConnection,
                                      Q_ARG(QString, files.value(ended))));
    QCOMPARE(ends.count(), theOpenOne ? 1 : 0);
    if (!theOpenOne) {
        // The end of a replaced file must not touch the one now open: no load and no pause.
        QCOMPARE(commands.count() + writes.count(), 0);
        return;
    }
    // Taken up again at its start, paused, behind the logo: it plays when
    // asked, and nothing shows before.
    QCOMPARE(ends.first().at(0).toString(), files.value("b"));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(0).value<QVariant>().toStringList(), (QStringList{"loadfile", files.value("b")}));
    // Other writes may follow, but the pause has to be the first of them.
    QVERIFY(writes.count() >= 1);
    QCOMPARE(writes.first().at(0).toString(), QStringLiteral("pause"));
    QCOMPARE(writes.first().at(1).value<QVariant>().toBool(), true);
    // This event normally becomes playbackStarted, as eventsBecomeSignals() checks. After an end
    // it is held back, and play() gives the signal instead.
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_unhandledMpvEvent", Qt::DirectConnection,
                                      Q_ARG(int, int(MPV_EVENT_FILE_LOADED))));
    QCOMPARE(started.count(), 0);
    m_cmpv->play();
    QCOMPARE(started.count(), 1);
}

void TestMpvFacade::refusesMissingFiles()
{
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    // Four kinds of path that name no existing file: a missing one, a libmpv source in URL form, a
    // text shaped like an option, and a folder, which exists but is no file.
    for (const QString& bad : {m_dir.path() + "/missing.mp4", QStringLiteral("av://lavfi:testsrc"),
                               QStringLiteral("--vo=x11"), m_dir.path()})
        m_cmpv->loadVideo(bad, -1);
    QCOMPARE(commands.count(), 0);
    QVERIFY(m_cmpv->getCurrentVideo().isEmpty());
}

void TestMpvFacade::urlOpen_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("sent"); // empty: nothing goes to libmpv
    // The %20 is decoded to a blank before the address goes into the command.
    QTest::newRow("network stream") << "https://example.org/spiel%20eins.mp4"
                                    << "https://example.org/spiel eins.mp4";
    QTest::newRow("rtsp camera") << "rtsp://10.0.0.5/live" << "rtsp://10.0.0.5/live";
    // Unlike the two network schemes above, this scheme and the next two are turned down and no
    // video becomes the open one.
    QTest::newRow("lavfi source") << "av://lavfi:testsrc" << "";
    QTest::newRow("file descriptor") << "fd://0" << "";
    QTest::newRow("edl of other files") << "edl://%2Fetc%2Fpasswd" << "";
    // A file URL is held to the same rule as a path: the file has to exist.
    QTest::newRow("missing local file") << "file:///nonexistent/spiel.mp4" << "";
}

void TestMpvFacade::urlOpen()
{
    QFETCH(QString, url);
    QFETCH(QString, sent);
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    m_cmpv->urlOpen(QUrl(url));
    if (sent.isEmpty()) {
        QCOMPARE(commands.count(), 0);
        QVERIFY(m_cmpv->getCurrentVideo().isEmpty());
        return;
    }
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(0).value<QVariant>().toStringList(), (QStringList{"loadfile", sent}));
}

void TestMpvFacade::urlOpenLocalFile()
{
    // The blank in the name shows that the command carries the plain path, neither a file URL nor
    // its encoded form.
    const QString file = m_dir.path() + "/c d.mp4";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    m_cmpv->urlOpen(QUrl::fromLocalFile(file));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(0).value<QVariant>().toStringList(), (QStringList{"loadfile", file}));
}

void TestMpvFacade::eventsBecomeSignals_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QByteArray>("signal");
    // Shutdown and the end of a file give the same signal. SIGNAL() makes the text form that the
    // QSignalSpy constructor for signal names expects.
    QTest::newRow("shutdown") << 1 << QByteArray(SIGNAL(playbackFinished()));
    QTest::newRow("start file") << 6 << QByteArray(SIGNAL(playbackLoading()));
    QTest::newRow("end file") << 7 << QByteArray(SIGNAL(playbackFinished()));
    QTest::newRow("file loaded") << 8 << QByteArray(SIGNAL(playbackStarted()));
    QTest::newRow("idle") << 11 << QByteArray(SIGNAL(playbackIdling()));
}

void TestMpvFacade::eventsBecomeSignals()
{
    QFETCH(int, event);
    QFETCH(QByteArray, signal);
    QSignalSpy spy(m_cmpv, signal.constData());
    QSignalSpy finished(m_cmpv, &kespCmpvObject::playbackFinished);
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_unhandledMpvEvent", Qt::DirectConnection, Q_ARG(int, 20)));
    QCOMPARE(spy.count() + finished.count(), 0); // a seek event means nothing here
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_unhandledMpvEvent", Qt::DirectConnection, Q_ARG(int, event)));
    QCOMPARE(spy.count(), 1);
}

void TestMpvFacade::hooksOfThisFacadeOnly()
{
    QSignalSpy continued(m_cmpv, &kespCmpvObject::ctrlContinueHook);
    QSignalSpy playlist(m_cmpv, &kespCmpvObject::playlistChanged);
    // The facade marks its hooks with its own address, so several facades can tell theirs apart.
    // mine + 8 below is therefore the mark of a different one.
    const uint64_t mine = uint64_t(reinterpret_cast<uintptr_t>(m_cmpv));
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_hookEvent", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("on_unload")), Q_ARG(uint64_t, mine + 8),
                                      Q_ARG(uint64_t, uint64_t(11))));
    QCOMPARE(continued.count(), 0); // another facade's hook
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_hookEvent", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("on_unload")), Q_ARG(uint64_t, mine),
                                      Q_ARG(uint64_t, uint64_t(12))));
    // libmpv waits at a hook until it is continued, so the facade's own hook must be answered, and
    // with the id it came with: 12, not 11.
    QCOMPARE(continued.count(), 1);
    QCOMPARE(continued.first().at(0).value<uint64_t>(), uint64_t(12));
    QCOMPARE(playlist.count(), 0); // an empty playlist is not announced
}

void TestMpvFacade::subtitleFiles()
{
    // In a libmpv path list ':' separates the entries outside Windows. Written as one text, this
    // name would end up as two files.
    const QString file = m_dir.path() + "/a:b.srt";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:00,000 --> 00:00:01,000\nHallo\n");
    f.close();
    m_cmpv->setSubFile(file);
    // One file, ':' and all.
    QCOMPARE(m_cmpv->getMpvPropertyVariant(QStringLiteral("sub-files")).toStringList(), QStringList{file});
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    // A subtitle file that does not exist is refused before a command is sent.
    m_cmpv->addSubFile(m_dir.path() + "/missing.srt");
    QCOMPARE(commands.count(), 0);
    m_cmpv->addSubFile(file);
    QCOMPARE(commands.count(), 1);
}

void TestMpvFacade::screenshotCommand_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("video") << 0 << false << "video"
                           << "shot.png";
    QTest::newRow("subtitles") << 1 << false << "subtitles"
                               << "shot.png";
    // 7 belongs to no known method and falls back to "video".
    QTest::newRow("unknown method") << 7 << false << "video"
                                    << "shot.png";
    // shot.png is already there, so the number goes in before the ending.
    QTest::newRow("never overwrites") << 1 << true << "subtitles"
                                      << "shot_1.png";
}

void TestMpvFacade::screenshotCommand()
{
    QFETCH(int, method);
    QFETCH(bool, existing);
    QFETCH(QString, word);
    QFETCH(QString, fileName);
    // A folder for each row, so that a "shot.png" can only exist where the row asks for it.
    QTemporaryDir dir;
    const QString wanted = dir.path() + "/shot.png";
    if (existing) {
        QFile f(wanted);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QSignalSpy commands(m_cmpv, &kespCmpvObject::ctrlCommand);
    m_cmpv->screenshot(wanted, static_cast<Helpers::ScreenshotRender>(method));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(0).value<QVariant>().toStringList(),
             (QStringList{"screenshot-to-file", dir.path() + "/" + fileName, word}));
    m_cmpv->screenshot(QStringLiteral("av://lavfi:x"), Helpers::VideoRender); // not a local path: refused
    QCOMPARE(commands.count(), 1);
}

void TestMpvFacade::volumeWrittenOnce()
{
    // No other test here sets the volume through the facade. A remembered 50 would make this first
    // write be skipped.
    m_cmpv->setVolume(50);
    QCOMPARE(m_cmpv->getMpvPropertyVariant(QStringLiteral("volume")).toDouble(), 50.0);
    // Goes past the memory of setVolume(), which still holds 50. The volume staying at 30
    // afterwards proves that the second call wrote nothing.
    m_cmpv->blockingSetMpvPropertyVariant(QStringLiteral("volume"), 30);
    m_cmpv->setVolume(50); // the same value again: not written
    QCOMPARE(m_cmpv->getMpvPropertyVariant(QStringLiteral("volume")).toDouble(), 30.0);
    // The memory is shared by every facade of the process.
    kespCmpvObject other;
    other.setVolume(50);
    // The new player keeps its own default of 100: 50 is already remembered from the first facade,
    // so it is not written here. 60 differs and is.
    QCOMPARE(other.getMpvPropertyVariant(QStringLiteral("volume")).toDouble(), 100.0);
    other.setVolume(60);
    QCOMPARE(other.getMpvPropertyVariant(QStringLiteral("volume")).toDouble(), 60.0);
}

void TestMpvFacade::loopPoints()
{
    // A negative point switches that end of the loop off, which libmpv writes as "no". The other
    // one is passed on in seconds.
    m_cmpv->setLoopPoints(-1, 10.5);
    QCOMPARE(m_cmpv->getMpvPropertyVariant(QStringLiteral("ab-loop-a")).toString(), QStringLiteral("no"));
    QCOMPARE(m_cmpv->getMpvPropertyVariant(QStringLiteral("ab-loop-b")).toDouble(), 10.5);
}

void TestMpvFacade::cachedOption()
{
    QSignalSpy writes(m_cmpv, &kespCmpvObject::ctrlSetOptionVariant);
    m_cmpv->setCachedMpvOption(QStringLiteral("hwdec"), QStringLiteral("no"));
    // The same value as the last one: no write goes out, and the count stays at 1 until "auto"
    // follows.
    m_cmpv->setCachedMpvOption(QStringLiteral("hwdec"), QStringLiteral("no"));
    QCOMPARE(writes.count(), 1);
    m_cmpv->setCachedMpvOption(QStringLiteral("hwdec"), QStringLiteral("auto"));
    QCOMPARE(writes.count(), 2);
    QCOMPARE(m_cmpv->getMpvPropertyVariant(QStringLiteral("hwdec")).toString(), QStringLiteral("auto"));
}

void TestMpvFacade::blockingWrappers()
{
    // Success is an invalid QVariant, failure an error code below 0, so a caller has to ask for
    // the error and not for a true value.
    QVERIFY(!m_cmpv->blockingSetMpvPropertyVariant(QStringLiteral("speed"), 1.25).isValid());
    QCOMPARE(m_cmpv->getMpvPropertyVariant(QStringLiteral("speed")).toDouble(), 1.25);
    const QVariant bad = m_cmpv->blockingSetMpvPropertyVariant(QStringLiteral("no-such-property"), 1);
    QVERIFY(kespCmpvErrorCode::errorOf(bad) < 0);
    QVERIFY(kespCmpvErrorCode::errorOf(m_cmpv->blockingMpvCommand(QStringLiteral("no_such_command"))) < 0);
    QVERIFY(!m_cmpv->mpvVersion().isEmpty());
    // Without a file the accurate position is 0, not the -1000 that a missing "time-pos" leaves in
    // the cached one.
    QCOMPARE(m_cmpv->getAccuratePlayBackTime(), qint64(0)); // nothing loaded
    QVERIFY(m_cmpv->supportedProtocols().contains(QStringLiteral("file")));
    QVERIFY(!m_cmpv->setChapter(3)); // no file, no chapters
    m_cmpv->setNotificationInterval(33);
    QCOMPARE(m_cmpv->notificationInterval, 33);
    // Goes back to 83 ms whatever was set before.
    m_cmpv->setDefaultNotificationInterval();
    QCOMPARE(m_cmpv->notificationInterval, 83);
}

KESP_TEST_MAIN(TestMpvFacade)
#include "test_mpvfacade.moc"
