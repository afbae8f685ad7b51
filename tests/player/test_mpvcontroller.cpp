// The libmpv controller on the test's own thread: event conversion, the
// throttle of the high-rate properties, commands and video sizes.
#include "kespCmpvCore.h"
#include "kespTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

kespCmpvController::OptionList quietOptions()
{
    return {{QStringLiteral("vo"), QStringLiteral("null")},
            {QStringLiteral("ao"), QStringLiteral("null")},
            {QStringLiteral("terminal"), QStringLiteral("no")}};
}

// A property-change event as libmpv hands it out.
struct FakeProperty
{
    mpv_event event{};
    mpv_event_property property{};
    double d = 0;
    int64_t i = 0;

    FakeProperty(const char* name, double value, uint64_t userData = 0)
    {
        d = value;
        property = mpv_event_property{name, MPV_FORMAT_DOUBLE, &d};
        event.event_id = MPV_EVENT_PROPERTY_CHANGE;
        event.reply_userdata = userData;
        event.data = &property;
    }
    static FakeProperty empty(const char* name, int error)
    {
        FakeProperty p(name, 0);
        p.property = mpv_event_property{name, MPV_FORMAT_NONE, nullptr};
        p.event.error = error;
        return p;
    }
};

const QSet<QString> kThrottled{"time-pos", "avsync", "estimated-vf-fps", "frame-drop-count",
                               "decoder-frame-drop-count", "audio-bitrate", "video-bitrate"};

} // namespace

class TestMpvController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void throttledValuesWaitForTheFlush();
    void flushOrderAndSilence();
    void unthrottledGoOutAtOnce();
    void emptyValueIsErrorCode();
    void throttleHoldsIntervalInRealTime_data();
    void throttleHoldsIntervalInRealTime();
    void commandNames_data();
    void commandNames();
    void propertyReadWrite();
    void observeReportsFailure();
    void asyncReplyReachesCallback();
    void otherEventsPassOn();
    void failedLoadsByEntry();
    void withoutHandleNothingCrashes();

private:
    kespCmpvController* m_ctrl = nullptr;
};

void TestMpvController::init()
{
    m_ctrl = new kespCmpvController();
    QVERIFY(m_ctrl->create(quietOptions()));
    QVERIFY(m_ctrl->mpvHandle());
    QVERIFY(!m_ctrl->protocolList().isEmpty());
    // No real property changes: the fake events alone reach the throttle.
    m_ctrl->observeProperties({}, kThrottled);
}

void TestMpvController::cleanup()
{
    delete m_ctrl;
    m_ctrl = nullptr;
}

void TestMpvController::throttledValuesWaitForTheFlush()
{
    QSignalSpy spy(m_ctrl, &kespCmpvController::mpvPropertyChanged);
    for (int n = 1; n <= 5; ++n) {
        FakeProperty p("time-pos", n * 0.04, uint64_t(n));
        m_ctrl->handleMpvEvent(&p.event);
    }
    QCOMPARE(spy.count(), 0);
    m_ctrl->flushProperties();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("time-pos"));
    QCOMPARE(spy.at(0).at(1).toDouble(), 0.2);
    QCOMPARE(spy.at(0).at(2).value<uint64_t>(), uint64_t(5));
}

void TestMpvController::flushOrderAndSilence()
{
    QSignalSpy spy(m_ctrl, &kespCmpvController::mpvPropertyChanged);
    for (const char* name : {"video-bitrate", "time-pos", "frame-drop-count", "avsync", "audio-bitrate",
                             "estimated-vf-fps", "decoder-frame-drop-count"}) {
        FakeProperty p(name, 1.0);
        m_ctrl->handleMpvEvent(&p.event);
    }
    m_ctrl->flushProperties();
    QStringList order;
    for (const auto& args : spy)
        order << args.at(0).toString();
    QCOMPARE(order, (QStringList{"audio-bitrate", "avsync", "decoder-frame-drop-count", "estimated-vf-fps",
                                 "frame-drop-count", "time-pos", "video-bitrate"}));
    // Nothing changed since: the next flush says nothing.
    spy.clear();
    m_ctrl->flushProperties();
    QCOMPARE(spy.count(), 0);
}

void TestMpvController::unthrottledGoOutAtOnce()
{
    QSignalSpy spy(m_ctrl, &kespCmpvController::mpvPropertyChanged);
    FakeProperty p("duration", 4.0, 9);
    m_ctrl->handleMpvEvent(&p.event);
    m_ctrl->handleMpvEvent(&p.event);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(1).toDouble(), 4.0);
}

void TestMpvController::emptyValueIsErrorCode()
{
    QSignalSpy spy(m_ctrl, &kespCmpvController::mpvPropertyChanged);
    FakeProperty p = FakeProperty::empty("time-pos", MPV_ERROR_PROPERTY_UNAVAILABLE);
    m_ctrl->handleMpvEvent(&p.event);
    QCOMPARE(spy.count(), 0); // throttled like any value of that name
    m_ctrl->flushProperties();
    QCOMPARE(spy.count(), 1);
    const QVariant v = spy.at(0).at(1).value<QVariant>();
    QVERIFY(kespCmpvErrorCode::isError(v));
    QCOMPARE(kespCmpvErrorCode::errorOf(v), int(MPV_ERROR_PROPERTY_UNAVAILABLE));
}

void TestMpvController::throttleHoldsIntervalInRealTime_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("normal") << 83;
    QTest::newRow("animated drawing") << 33;
}

void TestMpvController::throttleHoldsIntervalInRealTime()
{
    QFETCH(int, interval);
    m_ctrl->setThrottleTime(interval);
    QHash<QString, QList<qint64>> times;
    QElapsedTimer clock;
    clock.start();
    connect(m_ctrl, &kespCmpvController::mpvPropertyChanged, this,
            [&](QString name, QVariant, uint64_t) { times[name].append(clock.elapsed()); });
    // Far more changes than intervals: every name changes about every 5 ms.
    int fed = 0;
    // Bounded by count as well as time, so that a slow machine still feeds
    // far more changes than there are intervals.
    while (clock.elapsed() < 12 * interval || fed < 60) {
        for (const QString& name : kThrottled) {
            const QByteArray n = name.toUtf8();
            FakeProperty p(n.constData(), fed);
            m_ctrl->handleMpvEvent(&p.event);
        }
        ++fed;
        QTest::qWait(5);
    }
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(times.size(), kThrottled.size());
    // The timer keeps to its schedule: a late flush is followed by an early
    // one, never by an extra one, so n flushes span at least n - 2 intervals.
    for (auto it = times.constBegin(); it != times.constEnd(); ++it) {
        const QList<qint64>& t = it.value();
        QVERIFY2(t.size() <= elapsed / interval + 1, qPrintable(it.key()));
        QVERIFY2((t.size() - 1) * interval <= t.last() - t.first() + interval,
                 qPrintable(QStringLiteral("%1: %2 deliveries in %3 ms").arg(it.key()).arg(t.size()).arg(t.last() - t.first())));
    }
    QVERIFY(fed > 2 * 12); // the throttle really had more to hold back than it let through
}

void TestMpvController::commandNames_data()
{
    QTest::addColumn<QVariant>("params");
    QTest::addColumn<bool>("known");
    // The underscore names the player sends are still commands of this
    // libmpv. Without a file the step commands fail as commands (not as
    // unknown names); their effect is checked while a clip plays.
    QTest::newRow("frame_step") << QVariant(QStringLiteral("frame_step")) << true;
    QTest::newRow("frame_back_step") << QVariant(QStringLiteral("frame_back_step")) << true;
    QTest::newRow("show_text list") << QVariant(QVariantList{"show_text", "Hallo", "1000"}) << true;
    QTest::newRow("single-element string list") << QVariant(QStringList{"frame_step"}) << true;
    QTest::newRow("dashed") << QVariant(QStringLiteral("frame-step")) << true;
    QTest::newRow("unknown text") << QVariant(QStringLiteral("frame_stepx")) << false;
    QTest::newRow("unknown list") << QVariant(QVariantList{"no_such_command", 1}) << false;
}

void TestMpvController::commandNames()
{
    QFETCH(QVariant, params);
    QFETCH(bool, known);
    const int error = kespCmpvErrorCode::errorOf(m_ctrl->command(params));
    QCOMPARE(error != MPV_ERROR_INVALID_PARAMETER, known);
}

void TestMpvController::propertyReadWrite()
{
    QCOMPARE(m_ctrl->setPropertyVariant(QStringLiteral("speed"), 1.5), 0);
    QCOMPARE(m_ctrl->getPropertyVariant(QStringLiteral("speed")).toDouble(), 1.5);
    QCOMPARE(m_ctrl->setPropertyString(QStringLiteral("mute"), QStringLiteral("yes")), 0);
    QCOMPARE(m_ctrl->getPropertyString(QStringLiteral("mute")), QStringLiteral("yes"));
    QVERIFY(m_ctrl->setPropertyVariant(QStringLiteral("no-such-property"), 1) < 0);
    const QVariant missing = m_ctrl->getPropertyVariant(QStringLiteral("time-pos"));
    QVERIFY(kespCmpvErrorCode::isError(missing));
    QVERIFY(m_ctrl->getPropertyString(QStringLiteral("no-such-property")).isNull());
    QCOMPARE(m_ctrl->setOptionVariant(QStringLiteral("sub-files"), QStringLiteral("/tmp/a.srt")), 0);
    QVERIFY(m_ctrl->apiVersion() >= MPV_MAKE_VERSION(2, 0));
    QVERIFY(!m_ctrl->clientName().isEmpty());
}

void TestMpvController::observeReportsFailure()
{
    kespCmpvController::PropertyList list;
    list.append({QStringLiteral("pause"), 0, MPV_FORMAT_FLAG});
    list.append({QStringLiteral("no-such-property"), 0, MPV_FORMAT_FLAG});
    list.append({QStringLiteral("speed"), 0, MPV_FORMAT_BYTE_ARRAY}); // a format libmpv refuses here
    list.append({QStringLiteral("mute"), 7, MPV_FORMAT_FLAG});
    QSignalSpy changes(m_ctrl, &kespCmpvController::mpvPropertyChanged);
    QVERIFY(m_ctrl->observeProperties(list) < 0);
    // The entries around the refused one are observed all the same.
    m_ctrl->setPropertyVariant(QStringLiteral("mute"), true);
    auto muteReported = [&] {
        for (const auto& args : changes)
            if (args.at(0).toString() == QLatin1String("mute") && args.at(1).toBool()
                && args.at(2).value<uint64_t>() == 7)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(muteReported(), 10000);
}

void TestMpvController::asyncReplyReachesCallback()
{
    QVariant got;
    int calls = 0;
    m_ctrl->setPropertyVariant(QStringLiteral("speed"), 2.0);
    auto* cb = new kespCmpvCallback([&](QVariant v) {
        ++calls;
        got = v;
    });
    m_ctrl->getPropertyVariantAsync(QStringLiteral("speed"), cb);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QCOMPARE(got.toDouble(), 2.0);

    QVariant cmd;
    m_ctrl->commandAsync(QVariantList{"set", "speed", "1.5"}, new kespCmpvCallback([&](QVariant v) { cmd = v; }));
    QTRY_VERIFY_WITH_TIMEOUT(cmd.isValid(), 10000);
    QVERIFY(kespCmpvErrorCode::isError(cmd)); // the reply carries libmpv's status, 0 here
    QCOMPARE(kespCmpvErrorCode::errorOf(cmd), 0);
    QCOMPARE(m_ctrl->getPropertyVariant(QStringLiteral("speed")).toDouble(), 1.5);
}

void TestMpvController::otherEventsPassOn()
{
    QSignalSpy spy(m_ctrl, &kespCmpvController::unhandledMpvEvent);
    for (mpv_event_id id : {MPV_EVENT_SHUTDOWN, MPV_EVENT_START_FILE, MPV_EVENT_END_FILE, MPV_EVENT_FILE_LOADED,
                            MPV_EVENT_IDLE, MPV_EVENT_SEEK, MPV_EVENT_PLAYBACK_RESTART}) {
        mpv_event e{};
        e.event_id = id;
        m_ctrl->handleMpvEvent(&e);
    }
    QList<int> ids;
    for (const auto& args : spy)
        ids << args.at(0).toInt();
    QCOMPARE(ids, (QList<int>{1, 6, 7, 8, 11, 20, 21}));

    // A reply without a callback is dropped.
    mpv_event reply{};
    reply.event_id = MPV_EVENT_COMMAND_REPLY;
    m_ctrl->handleMpvEvent(&reply);
    QCOMPARE(spy.count(), 7);
}

void TestMpvController::failedLoadsByEntry()
{
    // libmpv names only the playlist entry when a file ends; the controller
    // knows the file of each entry its "loadfile" made. A file that never
    // opened failed to load, and so did one that opened and could play
    // nothing; one that had opened and lost its video output later (as when
    // the separate window's render widget comes while the board hides the
    // picture) played. The events are made here; libmpv's
    // own for these loads wait in the queue, which this test never runs.
    QSignalSpy failed(m_ctrl, &kespCmpvController::loadFailed);
    QSignalSpy loaded(m_ctrl, &kespCmpvController::fileLoaded);
    QSignalSpy endedSpy(m_ctrl, &kespCmpvController::fileEnded);
    const auto load = [this](const QString& file) {
        return m_ctrl->command(QStringList{QStringLiteral("loadfile"), file})
            .toMap()
            .value(QStringLiteral("playlist_entry_id"))
            .toLongLong();
    };
    const auto started = [this](qint64 entry) {
        mpv_event_start_file start{entry};
        mpv_event e{};
        e.event_id = MPV_EVENT_START_FILE;
        e.data = &start;
        m_ctrl->handleMpvEvent(&e);
    };
    const auto opened = [this] {
        mpv_event e{};
        e.event_id = MPV_EVENT_FILE_LOADED;
        m_ctrl->handleMpvEvent(&e);
    };
    const auto ended = [this](qint64 entry, mpv_end_file_reason reason, int error) {
        mpv_event_end_file end{};
        end.reason = reason;
        end.error = error;
        end.playlist_entry_id = entry;
        mpv_event e{};
        e.event_id = MPV_EVENT_END_FILE;
        e.data = &end;
        m_ctrl->handleMpvEvent(&e);
    };
    const QString folder = kespTestRoot() + QStringLiteral("/");

    const qint64 text = load(folder + QStringLiteral("notiz.mp4"));
    QVERIFY(text > 0);
    started(text);
    ended(text, MPV_END_FILE_REASON_ERROR, MPV_ERROR_UNKNOWN_FORMAT);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toString(), folder + QStringLiteral("notiz.mp4"));
    QCOMPARE(failed.first().at(1).toInt(), int(MPV_ERROR_UNKNOWN_FORMAT));

    const qint64 played = load(folder + QStringLiteral("spiel.mp4"));
    started(played);
    opened();
    // The file that opened is named, so that the facade can tell it from
    // one it has replaced meanwhile.
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().at(0).toString(), folder + QStringLiteral("spiel.mp4"));
    ended(played, MPV_END_FILE_REASON_ERROR, MPV_ERROR_VO_INIT_FAILED);
    QCOMPARE(endedSpy.count(), 0); // taken up again with the next render widget
    const qint64 finished = load(folder + QStringLiteral("spiel.mp4"));
    started(finished);
    ended(finished, MPV_END_FILE_REASON_EOF, 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(endedSpy.count(), 0);
    // A file played to where its data ends is named too; one that never
    // opened did not play at all.
    const qint64 toTheEnd = load(folder + QStringLiteral("halb.mp4"));
    started(toTheEnd);
    opened();
    ended(toTheEnd, MPV_END_FILE_REASON_EOF, 0);
    QCOMPARE(endedSpy.count(), 1);
    QCOMPARE(endedSpy.first().at(0).toString(), folder + QStringLiteral("halb.mp4"));
    QCOMPARE(failed.count(), 1);
    // Without a sound device libmpv ends a file it played with the failure
    // of the sound output: played to its end all the same.
    const qint64 silent = load(folder + QStringLiteral("ohne ton.mp4"));
    started(silent);
    opened();
    ended(silent, MPV_END_FILE_REASON_ERROR, MPV_ERROR_AO_INIT_FAILED);
    QCOMPARE(endedSpy.count(), 2);
    QCOMPARE(endedSpy.last().at(0).toString(), folder + QStringLiteral("ohne ton.mp4"));
    QCOMPARE(failed.count(), 1);

    // A file that opened (its index was read) but had nothing to play, its
    // data cut off behind the index, is as broken as one that did not open.
    const qint64 cut = load(folder + QStringLiteral("abgebrochen.mp4"));
    started(cut);
    opened();
    ended(cut, MPV_END_FILE_REASON_ERROR, MPV_ERROR_NOTHING_TO_PLAY);
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.last().at(0).toString(), folder + QStringLiteral("abgebrochen.mp4"));
    QCOMPARE(failed.last().at(1).toInt(), int(MPV_ERROR_NOTHING_TO_PLAY));

    // A load replaced before it started ends without an event: the failure
    // of the next one names the next file.
    load(folder + QStringLiteral("ersetzt.mp4"));
    const qint64 last = load(folder + QStringLiteral("leer.mp4"));
    started(last);
    ended(last, MPV_END_FILE_REASON_ERROR, MPV_ERROR_LOADING_FAILED);
    QCOMPARE(failed.count(), 3);
    QCOMPARE(failed.last().at(0).toString(), folder + QStringLiteral("leer.mp4"));
}

void TestMpvController::withoutHandleNothingCrashes()
{
    kespCmpvController idle;
    QVERIFY(!idle.mpvHandle());
    QVERIFY(kespCmpvErrorCode::isError(idle.command(QStringLiteral("stop"))));
    QVERIFY(kespCmpvErrorCode::isError(idle.getPropertyVariant(QStringLiteral("pause"))));
    QVERIFY(idle.setPropertyVariant(QStringLiteral("pause"), true) < 0);
    QVERIFY(!idle.createRenderContext(nullptr));
    idle.stop();
    idle.parseMpvEvents();
}

KESP_TEST_MAIN(TestMpvController)
#include "test_mpvcontroller.moc"
