// The earlier export services with the real ffmpeg and ffprobe on small
// generated clips: the H.264 pipeline for a scene and a project, the MPEG-1
// pipeline with its byte-joined parts.
#include "earlierTestHelpers.h"

#include <QThread>

namespace {
// Bright text pixels in a frame of a dark blue clip: the title is drawn.
int whitePixels(const QString &video, double seconds)
{
    // -1 for an unreadable frame fails both kinds of check, "more than 100" and "exactly 0"; a 0
    // would pass for a frame without a title.
    const QImage frame = kespFrameImage(video, seconds);
    if (frame.isNull())
        return -1;
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            // The three channels must all be bright. The clip's blue of (20, 30, 110) stays well
            // below 180 in each, even after lossy coding, while white text lies far above.
            if (c.red() > 180 && c.green() > 180 && c.blue() > 180)
                ++count;
        }
    return count;
}

// The whole file decodes without an error.
bool decodesCleanly(const QString &video)
{
    // The null output makes ffmpeg decode the whole file without writing one, and "-v error" keeps
    // its messages down to real errors.
    const kespCProcessResult r = kespRunProcess(
        kespTestFfmpeg(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("file:") + video,
                           QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        60000);
    if (!r.ok() || !r.standardError.trimmed().isEmpty())
        qWarning() << r.standardError;
    return r.ok();
}
}

class TestEarlierExportFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void marnScene_data();
    void marnScene();
    void marnProjectInOneFile();
    void mpeg1ThreeScenesWithTitle();
    void mpeg1Formats_data();
    void mpeg1Formats();

private:
    QString m_clip;
};

void TestEarlierExportFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    // One even dark colour for the whole 4 s: a bright pixel in an export can then only come from
    // a title.
    m_clip = kespMakeColorClip(kespTestRoot(), QStringLiteral("blue.mp4"), {{QColor(20, 30, 110), 4.0}},
                               QSize(320, 240), 25, true);
    QVERIFY(!m_clip.isEmpty());
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
}

void TestEarlierExportFf::marnScene_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowCopies");
    QTest::addColumn<int>("slowParam");
    QTest::addColumn<bool>("slowFirst");
    QTest::addColumn<qint64>("titleMs");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("title, repetition, half speed first") << 1 << 1 << 0 << true << qint64(1500) << 0 << "mp4";
    // Under a second there is no whole second to draw on: no title.
    QTest::newRow("title of 999 ms") << 1 << 0 << 0 << true << qint64(999) << 0 << "mp4";
    // Even a title too short to be drawn counts as a step, so the expected events depend on
    // titleMs > 0 and not on a full second.
    QTest::newRow("title of 1 ms") << 0 << 0 << 0 << true << qint64(1) << 0 << "mp4";
    QTest::newRow("eighth speed first") << 1 << 1 << 2 << true << qint64(0) << 0 << "mp4";
    // Two repetitions and a copy at a quarter of the speed make 1 + 2 + 4 = 7 s from one second of
    // video.
    QTest::newRow("quarter speed after two repetitions, MOV") << 2 << 1 << 1 << false << qint64(0) << 2 << "mov";
    QTest::newRow("AVI is converted") << 1 << 0 << 0 << true << qint64(0) << 1 << "avi";
}

void TestEarlierExportFf::marnScene()
{
    QFETCH(int, repeat);
    QFETCH(int, slowCopies);
    QFETCH(int, slowParam);
    QFETCH(bool, slowFirst);
    QFETCH(qint64, titleMs);
    QFETCH(int, format);
    QFETCH(QString, suffix);

    kespExportFixture scene(m_clip, {{1000, 2000}});
    scene.setParams(repeat, slowCopies, slowParam, slowFirst, kespIConstants::EXPORTVIDEOFORMAT(format), 8);
    if (titleMs > 0)
        scene.setTitle(QStringLiteral("TITEL"), titleMs);
    const QString folder = kespFreshFolder(QStringLiteral("marn-") + QString::number(qHash(QString(QTest::currentDataTag()))));
    const QString target = folder + QStringLiteral("/szene.") + suffix;
    kespEarlierRun run;
    {
        // The service is destroyed at the end of this block, so the checks that follow see the
        // files and folders as they are after its clean-up.
        kespCMarnExportService service(*scene.playlist, target);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    QStringList expected;
    // One step for the single scene and one for the join; a title adds a third.
    expected << "step" << "step";
    if (titleMs > 0)
        expected << "step";
    expected << "delivered" << "success" << "finished";
    QCOMPARE(run.events, expected);
    QCOMPARE(run.delivered, QStringList{target});
    QCOMPARE(kespStreamCodec(target, QStringLiteral("video")), QStringLiteral("h264"));
    QCOMPARE(kespStreamCodec(target, QStringLiteral("audio")), QStringLiteral("aac"));
    // The title is drawn over the opening; it adds no time.
    const int factor = kespCPlaylistExportParams::slowMotionFactor(slowParam);
    // The cut from 1000 to 2000 ms lasts 1.0 s. The first row has one repetition and one copy at
    // half speed, so 1 + 1 + 2 * 1 = 4 s; the row at an eighth of the speed gives 1 + 1 + 8 = 10
    // s.
    const double seconds = 1.0 * (1 + repeat + factor * slowCopies);
    const int pieces = 1 + repeat + slowCopies;
    // Each piece may be off by about a frame, 0.04 s at 25 frames a second, so the tolerance grows
    // with their number: three pieces allow 0.25 s.
    QVERIFY2(qAbs(kespVideoDuration(target) - seconds) < 0.1 + 0.05 * pieces,
             qPrintable(QString::number(kespVideoDuration(target))));
    QVERIFY(decodesCleanly(target));
    if (titleMs >= 1000) {
        // 0.5 s lies inside the first whole second of the title. The second sample, 0.2 s before
        // the end, shows that the text goes away again.
        QVERIFY(whitePixels(target, 0.5) > 100);
        QCOMPARE(whitePixels(target, seconds - 0.2), 0);
    } else if (titleMs > 0) {
        // A title under one second must leave no text, though the export accepts it and succeeds.
        QCOMPARE(whitePixels(target, 0.5), 0);
    }
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportFf::marnProjectInOneFile()
{
    kespExportFixture first(m_clip, {{500, 1500}});
    kespExportFixture second(m_clip, {{2000, 2500}, {3000, 3500}});
    first.setParams(0, 0, 0, true, kespIConstants::EXPORTVIDEOFORMAT(0), 0);
    second.setParams(1, 0, 0, true, kespIConstants::EXPORTVIDEOFORMAT(0), 0);
    second.setTitle(QStringLiteral("ZWEI"), 1000);
    // The empty entry in the middle has to be passed over without a step of its own and without
    // ending the export.
    QList<kespIPlaylist *> playlists{first.playlist, nullptr, second.playlist};
    const QString target = kespFreshFolder(QStringLiteral("marn-project")) + QStringLiteral("/match.mp4");
    kespEarlierRun run;
    {
        kespCMarnExportService service(&playlists, target, true, 8);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    // One scene and its join, two scenes, their join and title, the project join.
    QCOMPARE(run.events, QStringList({"step", "step", "step", "step", "step", "step", "step", "delivered", "success",
                                      "finished"}));
    QCOMPARE(kespStreamCodec(target, QStringLiteral("video")), QStringLiteral("h264"));
    // The first playlist gives 1.0 s; the second has two scenes of 0.5 s, each shown twice, which
    // is 2.0 s.
    QVERIFY2(qAbs(kespProbeDuration(target) - 3.0) < 0.3, qPrintable(QString::number(kespProbeDuration(target))));
    QVERIFY(decodesCleanly(target));
    // The second playlist's title is drawn where its scenes begin.
    QCOMPARE(whitePixels(target, 0.5), 0);
    // The second playlist begins at 1.0 s and its title lasts 1000 ms, so 1.5 s is the middle of
    // the title.
    QVERIFY(whitePixels(target, 1.5) > 100);
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportFf::mpeg1ThreeScenesWithTitle()
{
    kespExportFixture scenes(m_clip, {{0, 1000}, {1000, 2000}, {2500, 3500}});
    scenes.setParams(1, 1, 0, false, kespIConstants::EXPORTVIDEOFORMAT(0), 0);
    kespCPlaylistTitle title(QStringLiteral("TITEL"), QStringLiteral("Untertitel"), 1500, QStringLiteral("white"),
                             QStringLiteral("center"), QStringLiteral("center"), QString());
    const QString target = kespFreshFolder(QStringLiteral("mpeg1")) + QStringLiteral("/spiel.mpg");

    // The live wiring: the service on a thread of its own, its signals
    // queued to this thread. The thread's quit is called from the service's
    // thread, as the main view does: queued, it could still wait behind the
    // "finished" this thread has already seen while the wait below blocks.
    auto *service = new kespCExportService(target, *scenes.playlist, kespIConstants::EXPORTVIDEOFORMAT(3), 1, &title);
    auto *thread = new QThread();
    kespEarlierRun run;
    // This thread is the context of the connections, so run is changed here only and needs no
    // lock.
    kespConnectEarlier(*service, run, this);
    // The service belongs to the new thread by the time started() is emitted, so the export runs
    // there and leaves this one free.
    connect(thread, &QThread::started, service, &kespCExportService::startExportProcess);
    connect(service, &kespCExportService::finishedSignal, thread, &QThread::quit, Qt::DirectConnection);
    // The service is deleted in its own thread, at the latest when that thread ends; nothing here
    // may delete it or use it after "finished".
    connect(service, &kespCExportService::finishedSignal, service, &QObject::deleteLater);
    service->moveToThread(thread);
    thread->start();
    // The macro keeps the event loop going while it waits. The signals are queued to this thread
    // and would not arrive during a plain blocking wait.
    QTRY_VERIFY_WITH_TIMEOUT(run.events.contains(QStringLiteral("finished")), 120000);
    // Deleting a QThread that is still running ends the program, so the wait comes first.
    QVERIFY(thread->wait(60000));
    delete thread;

    // Against the plain run in mpeg1Formats(), the repetitions, slow copies and title add p2 and
    // p5.
    QCOMPARE(run.events, QStringList({"p1", "p2", "p3", "p5", "delivered", "success", "finished"}));
    QCOMPARE(run.delivered, QStringList{target});
    QCOMPARE(kespStreamCodec(target, QStringLiteral("video")), QStringLiteral("mpeg1video"));
    QCOMPARE(kespStreamCodec(target, QStringLiteral("audio")), QStringLiteral("mp2"));
    // Each scene once, once more and once at half speed: 3 x 4 s.
    QVERIFY2(qAbs(kespProbeDuration(target) - 12.0) < 0.4, qPrintable(QString::number(kespProbeDuration(target))));
    QVERIFY(decodesCleanly(target));
    // 0.7 s lies within the title's 1.5 s. The samples at 6.0 and 11.5 s, in the middle and near
    // the end of the 12 s, show that it is not drawn again for later scenes.
    QVERIFY(whitePixels(target, 0.7) > 100);
    QCOMPARE(whitePixels(target, 6.0), 0);
    QCOMPARE(whitePixels(target, 11.5), 0);
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestEarlierExportFf::mpeg1Formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");
    // The sound of the MPEG-1 parts is copied; ffprobe names MPEG audio in
    // MP4 "mp3".
    QTest::newRow("MP4") << 0 << "mp4" << "mpeg4" << "mp3";
    QTest::newRow("MOV") << 2 << "mov" << "mpeg4" << "mp2";
    // This format has a number of its own but must give the same codecs as MP4.
    QTest::newRow("iPad") << 5 << "mp4" << "mpeg4" << "mp3";
}

void TestEarlierExportFf::mpeg1Formats()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    // No parameters and no title are set: the result is the bare cut of 1.0 s, and the rows differ
    // only in container and codecs.
    kespExportFixture scene(m_clip, {{500, 1500}});
    const QString target = kespFreshFolder(QStringLiteral("mpeg1-") + QString::number(format)) + QStringLiteral("/clip.") + suffix;
    kespEarlierRun run;
    {
        // The block ends the service before its file is probed.
        kespCExportService service(target, *scene.playlist, kespIConstants::EXPORTVIDEOFORMAT(format), 4, nullptr);
        run = kespRunEarlier(service);
    }
    QVERIFY(run.result);
    QCOMPARE(run.events, QStringList({"p1", "p3", "delivered", "success", "finished"}));
    QCOMPARE(kespStreamCodec(target, QStringLiteral("video")), videoCodec);
    QCOMPARE(kespStreamCodec(target, QStringLiteral("audio")), audioCodec);
    QVERIFY2(qAbs(kespProbeDuration(target) - 1.0) < 0.15, qPrintable(QString::number(kespProbeDuration(target))));
}

KESP_TEST_MAIN(TestEarlierExportFf)
#include "test_earlierexport_ff.moc"
