// The export service's join with the real ffmpeg: a list far longer than
// one ffmpeg argument can name, a few clips in a folder of a long path, and
// the same stream whether a list is joined with every clip named in one
// run or with fewer files to a run; every packet of sound comes through.
#include "exportProbe.h"
#include "exportTestHelpers.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace {
// 0.32 s: 8 frames at 25 a second and 15360 samples at 48 kHz, in 32
// packets of sound small enough for a muxer to pack two into one.
const double CLIP_SECONDS = 0.32;

struct Packet
{
    int stream = -1;
    qint64 pts = 0;
    int size = 0;
};

// stream, pts (in 1/90000 s) and size of every packet, in file order.
QList<Packet> packets(const QString &file)
{
    const kespCProcessResult r =
        kespRunProcess(kespTestFfprobe(),
                       {"-v", "error", "-show_entries", "packet=stream_index,pts,size", "-of", "csv=p=0", "file:" + file},
                       120000);
    QList<Packet> list;
    for (const QByteArray &line : r.standardOutput.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 3)
            continue;
        list.append({fields.at(0).toInt(), fields.at(1).toLongLong(), fields.at(2).toInt()});
    }
    return list;
}

// The packets of sound of a file that decode: a join that packs the small
// last packet of a clip together with the first of the next loses both.
int soundFrames(const QString &file)
{
    const kespCProcessResult r =
        kespRunProcess(kespTestFfprobe(),
                       {"-v", "quiet", "-select_streams", "a:0", "-count_frames", "-show_entries", "stream=nb_read_frames",
                        "-of", "default=noprint_wrappers=1:nokey=1", "file:" + file},
                       300000);
    return r.ok() ? QString::fromUtf8(r.standardOutput).trimmed().section(QLatin1Char('\n'), 0, 0).toInt() : -1;
}

int videoPackets(const QString &file)
{
    const kespCProcessResult r =
        kespRunProcess(kespTestFfprobe(),
                       {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                        "stream=nb_read_packets", "-of", "default=noprint_wrappers=1:nokey=1", "file:" + file},
                       120000);
    // A transport stream names the stream under its program as well.
    return r.ok() ? QString::fromUtf8(r.standardOutput).trimmed().section(QLatin1Char('\n'), 0, 0).toInt() : -1;
}
}

class TestExportJoinFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void threeThousandClips();
    void boundedRunsGiveTheSameStream();
    void longWorkFolder();

private:
    // count copies of the clip in the service's folder, named long enough
    // for the list to pass any one argument's limit; their paths.
    QStringList copies(const QString &folder, const QString &clip, int count);
    QString m_clip;
    QString m_numbered;
};

void TestExportJoinFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
    // Clips as the scene cuts make them: MPEG-2 and PCM in a transport stream.
    m_clip = kespTestRoot() + QStringLiteral("/tiny.ts");
    const kespCProcessResult made = kespRunProcess(
        kespTestFfmpeg(),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-f", "lavfi",
         "-i", "sine=sample_rate=48000,asetnsamples=n=480", "-t", QString::number(CLIP_SECONDS), "-c:v", "mpeg2video", "-q:v", "1", "-c:a",
         "s302m", "-strict", "-2", "-ac", "2", "-pes_payload_size", "0", "-f", "mpegts", "file:" + m_clip},
        60000);
    QVERIFY2(kespProcessMadeFile(made, m_clip), made.standardError.constData());
    const QString numbered = kespMakeFrameNumberClip(QStringLiteral("numbered.mp4"), 4.0);
    QVERIFY(!numbered.isEmpty());
    m_numbered = numbered;
}

QStringList TestExportJoinFf::copies(const QString &folder, const QString &clip, int count)
{
    QStringList list;
    for (int k = 0; k < count; ++k) {
        const QString path = folder + QStringLiteral("/scene-copy-%1-of-a-long-list.ts").arg(k, 5, 10, QLatin1Char('0'));
        if (!QFile::copy(clip, path))
            return {};
        list << path;
    }
    return list;
}

void TestExportJoinFf::threeThousandClips()
{
    const int count = 3000;
    kespExportFixture scene(m_numbered);
    kespCStableExportService service(scene.playlist, kespTestRoot() + QStringLiteral("/join.mp4"), -1, -1, QString(),
                                     QString(), false);
    kespStableExportServiceProbe probe(service);
    QVERIFY(probe.start(scene.playlist));
    const QStringList list = copies(probe.workFolder(), m_clip, count);
    QCOMPARE(list.size(), count);
    // Far past what Linux takes in one argument (128 KiB).
    QVERIFY(list.join(QStringLiteral("|file:")).size() > 128 * 1024);
    int steps = 0;
    QObject::connect(&service, &kespCStableExportService::incrementExportProgress, [&steps]() { ++steps; });
    probe.setMergeList(list);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(probe.merge());
    qInfo("%d clips joined in %lld ms", count, clock.elapsed());

    // One stream with every frame of every clip, and the clips gone.
    const QStringList joined = probe.mergeList();
    QCOMPARE(joined.size(), 1);
    QCOMPARE(videoPackets(joined.first()), 8 * count);
    QCOMPARE(soundFrames(joined.first()), count * soundFrames(m_clip));
    QCOMPARE(steps, count - 1);
    QCOMPARE(kespFolderEntries(probe.workFolder()).size(), 1);
}

void TestExportJoinFf::boundedRunsGiveTheSameStream()
{
    // Scene cuts of the numbered clip, joined once in one run of 11 and once
    // with at most 4 files to a run.
    QList<QPair<qint64, qint64>> ranges;
    for (int k = 0; k < 11; ++k)
        ranges << qMakePair(qint64(100 + 240 * k), qint64(420 + 240 * k));
    kespExportFixture scenes(m_numbered, ranges);
    QList<QList<Packet>> results;
    QList<QList<int>> frames;
    for (int bound : {200, 4}) {
        kespCStableExportService service(scenes.playlist, kespTestRoot() + QStringLiteral("/groups.mp4"), -1, -1,
                                         QString(), QString(), false);
        service.setJoinBound(bound);
        kespStableExportServiceProbe probe(service);
        QVERIFY(probe.start(scenes.playlist));
        for (int i = 0; i < ranges.size(); ++i)
            QVERIFY(probe.scene(i));
        QCOMPARE(probe.mergeList().size(), ranges.size());
        QVERIFY(probe.merge());
        results << packets(probe.mergeList().first());
        frames << kespFrameNumbers(probe.mergeList().first());
        // What the join made on the way is gone with the clips.
        QCOMPARE(kespFolderEntries(probe.workFolder()).size(), 1);
    }
    QCOMPARE(frames.at(1), frames.at(0));
    // Packet by packet, stream by stream (how the two streams interleave
    // in the file may differ).
    for (int stream : {0, 1}) {
        QList<Packet> one;
        QList<Packet> grouped;
        for (const Packet &p : results.at(0))
            if (p.stream == stream)
                one << p;
        for (const Packet &p : results.at(1))
            if (p.stream == stream)
                grouped << p;
        QCOMPARE(grouped.size(), one.size());
        QVERIFY(one.size() >= 11 * 8);
        for (int k = 0; k < one.size(); ++k) {
            QVERIFY2(one.at(k).size == grouped.at(k).size && one.at(k).pts == grouped.at(k).pts,
                     qPrintable(QStringLiteral("stream %1, packet %2: %3/%4 and %5/%6")
                                    .arg(stream).arg(k).arg(one.at(k).pts).arg(one.at(k).size)
                                    .arg(grouped.at(k).pts).arg(grouped.at(k).size)));
        }
    }
}

void TestExportJoinFf::longWorkFolder()
{
    // A temporary folder of a path near the system's limit: 40 clips there
    // name more than one argument takes, though they are few.
    QString deep = kespTestRoot();
    while (deep.size() < 3400)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('t'));
    QVERIFY(QDir().mkpath(deep));
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(deep));
    kespCStdTempFolderConfig::destroy();
    const auto restore = qScopeGuard([&oldTemp]() {
        qputenv("TMPDIR", oldTemp);
        kespCStdTempFolderConfig::destroy();
    });
    QVERIFY(kespWorkFolder().startsWith(deep));
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));

    const int count = 40;
    kespExportFixture scene(m_numbered);
    kespCStableExportService service(scene.playlist, kespTestRoot() + QStringLiteral("/deep.mp4"), -1, -1, QString(),
                                     QString(), false);
    kespStableExportServiceProbe probe(service);
    QVERIFY(probe.start(scene.playlist));
    QVERIFY(probe.workFolder().startsWith(deep));
    const QStringList list = copies(probe.workFolder(), m_clip, count);
    QCOMPARE(list.size(), count);
    QVERIFY(list.join(QStringLiteral("|file:")).size() > 128 * 1024);
    probe.setMergeList(list);
    QVERIFY(probe.merge());
    const QStringList joined = probe.mergeList();
    QCOMPARE(joined.size(), 1);
    QCOMPARE(videoPackets(joined.first()), 8 * count);
    QCOMPARE(soundFrames(joined.first()), count * soundFrames(m_clip));
    QCOMPARE(kespFolderEntries(probe.workFolder()).size(), 1);
}

KESP_TEST_MAIN(TestExportJoinFf)
#include "test_exportjoin_ff.moc"
