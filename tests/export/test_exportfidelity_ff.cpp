// Exports read back as a viewer meets them, from the sources a coach has:
// MP4 at 25, 30 and 50 frames a second, an AVCHD camcorder file (MTS: a
// transport stream with AC-3 sound), MOV and AVI camera files and a phone
// clip of variable frame rate.
// Every frame of a source shows its number, and its sound is a soft tone
// with a loud click at every whole second. The result keeps the source's
// rate, holds each frame of a scene once (f times in a copy at 1/f), and
// its sound, read sample by sample, runs on without gaps and has each click
// within 20 ms of the frame it belongs to.
#include "exportProbe.h"
#include "exportTestHelpers.h"

#include "kespCProcess.h"

#include <QCryptographicHash>

#include <cmath>

namespace {
const int BARS = 10; // frame numbers up to 1023
const int SAMPLE_RATE = 48000;

struct Source
{
    QString path;
    int rate = 25;         // frames a second it plays at
    bool exactGrid = true; // frames at exactly n / rate (not a phone's clock)
};

// A clip whose frame n shows n as ten bars (bar b white when bit b is set),
// with a tone and a click at every whole second. kind: "mp4", "mts" (H.264
// and AC-3 in a BDAV transport stream) or "vfr" (a phone's clock of 1/240 s,
// frames a few milliseconds off their place).
QString makeSource(const QString &name, const QString &kind, int rate, double seconds)
{
    const QString out = kespTestRoot() + QLatin1Char('/') + name;
    QString picture = QStringLiteral("nullsrc=size=320x240:rate=%1:duration=%2,"
                                     "geq=lum='255*mod(floor(N/pow(2\\,floor(X/32)))\\,2)':cb=128:cr=128")
                          .arg(rate)
                          .arg(seconds);
    if (kind == QLatin1String("vfr"))
        picture += QStringLiteral(",settb=1/240,setpts='round((N/%1+0.006*sin(N*1.7))*240)'").arg(rate);
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), picture,
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc='0.1*sin(2*PI*440*t)+if(lt(mod(t\\,1)\\,0.01)\\,0.8*sin(2*PI*3000*t)\\,0)'"
                                    ":s=48000:d=%1")
                         .arg(seconds),
                     QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                     QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-g"), QString::number(rate),
                     QStringLiteral("-ac"), QStringLiteral("2")};
    if (kind == QLatin1String("mts"))
        args << QStringLiteral("-c:a") << QStringLiteral("ac3") << QStringLiteral("-f") << QStringLiteral("mpegts")
             << QStringLiteral("-mpegts_m2ts_mode") << QStringLiteral("1");
    else if (kind == QLatin1String("avi"))
        args << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
    else
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (kind == QLatin1String("vfr"))
        args << QStringLiteral("-fps_mode") << QStringLiteral("passthrough") << QStringLiteral("-video_track_timescale")
             << QStringLiteral("240");
    args << QStringLiteral("file:") + out;
    const kespCProcessResult made = kespRunProcess(kespTestFfmpeg(), args, 120000);
    return kespProcessMadeFile(made, out) ? out : QString();
}

// The sound as a viewer hears it: every sample in order, mixed to one
// channel at 48 kHz, as full-scale fractions.
QVector<float> samples(const QString &video)
{
    const kespCProcessResult read =
        kespRunProcess(kespTestFfmpeg(),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("file:") + video,
                        QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                        QString::number(SAMPLE_RATE), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("pipe:1")},
                       120000);
    QVector<float> out;
    if (!read.ok())
        return out;
    const auto *data = reinterpret_cast<const qint16 *>(read.standardOutput.constData());
    const int count = read.standardOutput.size() / 2;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << data[i] / 32768.0f;
    return out;
}

// Where the clicks start (in samples): loud after a tenth of a second of no
// click.
QList<int> clickStarts(const QVector<float> &sound)
{
    QList<int> clicks;
    int lastLoud = -SAMPLE_RATE;
    for (int i = 0; i < sound.size(); ++i) {
        if (std::fabs(sound.at(i)) < 0.45f)
            continue;
        if (i - lastLoud > SAMPLE_RATE / 10)
            clicks << i;
        lastLoud = i;
    }
    return clicks;
}

// The root mean square of 5 ms of sound from sample at.
double loudness(const QVector<float> &sound, int at)
{
    const int window = SAMPLE_RATE / 200;
    double sum = 0;
    for (int i = at; i < at + window && i < sound.size(); ++i)
        sum += double(sound.at(i)) * sound.at(i);
    return std::sqrt(sum / window);
}

// One piece of an export: its frames from the first on, each shown `times`
// in a row (0 for a card, whose frames are not counted), with or without
// sound of the source.
struct Piece
{
    int firstFrame = 0; // in the export
    int frames = 0;     // in the export
    int sourceFirst = 0;
    int times = 1;
    bool sound = true;
};
}

class TestExportFidelityFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void trueToTheSource_data();
    void trueToTheSource();
    void slowedCopyRepeatsExactlyAtTheCostOfOne_data();
    void slowedCopyRepeatsExactlyAtTheCostOfOne();

private:
    QMap<QString, Source> m_sources;
};

void TestExportFidelityFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
    const struct
    {
        const char *name;
        const char *file;
        const char *kind;
        int rate;
    } made[] = {{"mp4 25", "game25.mp4", "mp4", 25}, {"mp4 30", "game30.mp4", "mp4", 30},
                {"mp4 50", "game50.mp4", "mp4", 50}, {"mts 25", "00001.MTS", "mts", 25},
                {"mov 25", "camera.mov", "mov", 25}, {"avi 30", "camera.avi", "avi", 30},
                {"phone 30", "phone.mp4", "vfr", 30}};
    for (const auto &source : made) {
        Source clip;
        clip.path = makeSource(QString::fromLatin1(source.file), QString::fromLatin1(source.kind), source.rate, 10.0);
        clip.rate = source.rate;
        clip.exactGrid = qstrcmp(source.kind, "vfr") != 0;
        QVERIFY2(!clip.path.isEmpty(), source.file);
        m_sources.insert(QString::fromLatin1(source.name), clip);
    }
}

void TestExportFidelityFf::trueToTheSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<qint64>("start"); // inside a frame, so that the frame shown there is plain
    QTest::addColumn<qint64>("end");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowCopies");
    QTest::addColumn<int>("slowParam");
    QTest::addColumn<bool>("slowFirst");
    QTest::addColumn<qint64>("titleMs");
    QTest::newRow("mp4 25, title, two repetitions, half speed")
        << "mp4 25" << qint64(2020) << qint64(3420) << 2 << 1 << 0 << false << qint64(1000);
    // The dialog's maxima: four repetitions and four copies at 1/8.
    QTest::newRow("mp4 25, title, four of each, eighth speed first")
        << "mp4 25" << qint64(1020) << qint64(2220) << 4 << 4 << 2 << true << qint64(1000);
    QTest::newRow("mp4 30, title, two of each, quarter speed")
        << "mp4 30" << qint64(2015) << qint64(3515) << 2 << 2 << 1 << false << qint64(1500);
    QTest::newRow("mp4 50, title, half speed first") << "mp4 50" << qint64(2010) << qint64(3210) << 1 << 1 << 0 << true
                                                     << qint64(1000);
    // Inside a group of pictures: a transport stream seeks to a packet near
    // the time, not to the key frame before it.
    QTest::newRow("mts, title, two of each, half speed")
        << "mts 25" << qint64(2420) << qint64(3820) << 2 << 2 << 0 << false << qint64(1000);
    QTest::newRow("mts, from its start") << "mts 25" << qint64(10) << qint64(1210) << 1 << 0 << 0 << false << qint64(0);
    QTest::newRow("mts, late scene, eighth speed") << "mts 25" << qint64(6820) << qint64(8020) << 1 << 1 << 2 << false
                                                   << qint64(0);
    QTest::newRow("mov, title, two repetitions") << "mov 25" << qint64(3020) << qint64(4220) << 2 << 0 << 0 << false
                                                 << qint64(1000);
    QTest::newRow("avi, half speed first") << "avi 30" << qint64(4015) << qint64(5215) << 1 << 1 << 0 << true
                                           << qint64(0);
    QTest::newRow("phone, title, quarter speed") << "phone 30" << qint64(2015) << qint64(3215) << 1 << 1 << 1 << false
                                                 << qint64(1000);
    // A scene inside the last frame of the video still shows that frame.
    QTest::newRow("mp4 25, inside the last frame") << "mp4 25" << qint64(9970) << qint64(10000) << 1 << 1 << 2 << false
                                                   << qint64(0);
    // Shorter than a frame: one frame, eight at 1/8.
    QTest::newRow("mp4 25, shorter than a frame") << "mp4 25" << qint64(5010) << qint64(5020) << 0 << 1 << 2 << false
                                                  << qint64(0);
}

void TestExportFidelityFf::trueToTheSource()
{
    QFETCH(QString, source);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(int, repeat);
    QFETCH(int, slowCopies);
    QFETCH(int, slowParam);
    QFETCH(bool, slowFirst);
    QFETCH(qint64, titleMs);
    const Source clip = m_sources.value(source);
    QVERIFY(!clip.path.isEmpty());

    kespExportFixture scene(clip.path, {{start, end}});
    scene.setParams(repeat, slowCopies, slowParam, slowFirst);
    if (titleMs > 0)
        scene.setTitle(QStringLiteral("Angriff"), titleMs);
    const QString target = kespFreshFolder(QStringLiteral("fidelity")) + QStringLiteral("/szene.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    QVERIFY(kespRunExport(service).result);

    // The pieces the export must hold, in order.
    const int rate = clip.rate;
    const int factor = kespCPlaylistExportParams::slowMotionFactor(slowParam);
    const int count = qMax(1, int(((end - start) * rate + 500) / 1000));
    const int sourceFirst = int(start * rate / 1000);
    QList<Piece> pieces;
    int at = 0;
    const auto add = [&](int frames, int times, bool sound) {
        Piece piece;
        piece.firstFrame = at;
        piece.frames = frames;
        piece.sourceFirst = sourceFirst;
        piece.times = times;
        piece.sound = sound;
        pieces << piece;
        at += frames;
    };
    if (titleMs > 0)
        add(int((titleMs * rate + 500) / 1000), 0, false);
    add(count, 1, true);
    QList<bool> order = QVector<bool>(repeat, false).toList();
    const QList<bool> slowed = QVector<bool>(slowCopies, true).toList();
    order = slowFirst ? slowed + order : order + slowed;
    for (bool slow : qAsConst(order))
        add(slow ? count * factor : count, slow ? factor : 1, !slow);

    // The picture: the source's rate, every frame in its place.
    QCOMPARE(kespVideoFrameRate(target), QStringLiteral("%1/1").arg(rate));
    const QList<int> numbers = kespFrameNumbers(target, BARS);
    QCOMPARE(numbers.size(), at);
    for (const Piece &piece : qAsConst(pieces)) {
        if (piece.times == 0)
            continue;
        QList<int> want;
        for (int k = 0; k < piece.frames; ++k)
            want << piece.sourceFirst + k / piece.times;
        QCOMPARE(kespRunsText(kespRuns(numbers.mid(piece.firstFrame, piece.frames))), kespRunsText(kespRuns(want)));
    }

    // The sound, sample by sample: as long as the picture (to an AAC frame),
    // each click within 20 ms of the frame of its second, none else, and no
    // gap where the source sounds; silence on cards and slowed copies.
    const QVector<float> sound = samples(target);
    const double seconds = double(at) / rate;
    QVERIFY2(std::fabs(sound.size() / double(SAMPLE_RATE) - seconds) < 0.025,
             qPrintable(QStringLiteral("sound %1 s, picture %2 s").arg(sound.size() / double(SAMPLE_RATE)).arg(seconds)));
    QList<double> expected;
    for (const Piece &piece : qAsConst(pieces)) {
        if (!piece.sound)
            continue;
        for (int k = 0; k < piece.frames; ++k) {
            if ((piece.sourceFirst + k) % rate == 0)
                expected << double(piece.firstFrame + k) / rate;
        }
    }
    QList<double> heard;
    for (int click : clickStarts(sound))
        heard << double(click) / SAMPLE_RATE;
    QStringList offsets;
    for (int i = 0; i < qMin(heard.size(), expected.size()); ++i)
        offsets << QString::number((heard.at(i) - expected.at(i)) * 1000, 'f', 1);
    const QString shown = QStringLiteral("clicks at %1 ms from their frames").arg(offsets.join(QStringLiteral(", ")));
    QVERIFY2(heard.size() == expected.size(),
             qPrintable(QStringLiteral("%1 clicks, %2 expected; ").arg(heard.size()).arg(expected.size()) + shown));
    for (int i = 0; i < heard.size(); ++i)
        QVERIFY2(std::fabs(heard.at(i) - expected.at(i)) <= 0.020, qPrintable(shown));
    const int window = SAMPLE_RATE / 200;
    for (const Piece &piece : qAsConst(pieces)) {
        const int from = int(qint64(piece.firstFrame) * SAMPLE_RATE / rate);
        const int to = int(qint64(piece.firstFrame + piece.frames) * SAMPLE_RATE / rate);
        for (int s = from + (piece.sound ? 0 : window * 2); s + window <= to - (piece.sound ? 0 : window * 2);
             s += window) {
            const double level = loudness(sound, s);
            if (piece.sound)
                QVERIFY2(level > 0.03, qPrintable(QStringLiteral("a gap at %1 ms").arg(s * 1000.0 / SAMPLE_RATE)));
            else
                QVERIFY2(level < 0.01, qPrintable(QStringLiteral("sound at %1 ms").arg(s * 1000.0 / SAMPLE_RATE)));
        }
    }
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportFidelityFf::slowedCopyRepeatsExactlyAtTheCostOfOne_data()
{
    QTest::addColumn<int>("slowParam");
    QTest::newRow("half speed") << 0;
    QTest::newRow("eighth speed") << 2;
}

void TestExportFidelityFf::slowedCopyRepeatsExactlyAtTheCostOfOne()
{
    QFETCH(int, slowParam);
    // A noisy picture, as a camera's: every frame costs its full size.
    const QString noisy = kespTestRoot() + QStringLiteral("/noisy.mp4");
    QVERIFY(kespProcessMadeFile(
        kespRunProcess(kespTestFfmpeg(),
                       {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2,noise=alls=40:allf=t",
                        "-f", "lavfi", "-i", "sine=duration=2", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
                        "ultrafast", "-g", "25", "-c:a", "aac", "file:" + noisy},
                       120000),
        noisy));
    kespExportFixture scene(noisy, {{500, 1500}});
    scene.setParams(0, 1, slowParam, false);
    const QString target = kespFreshFolder(QStringLiteral("slowed")) + QStringLiteral("/szene.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    kespStableExportServiceProbe probe(service);
    QVERIFY(probe.start(scene.playlist));
    QVERIFY(probe.scene(0));
    const QStringList clips = probe.mergeList();
    QCOMPARE(clips.size(), 2);
    const QString cut = clips.first();
    const QString slow = clips.last();
    const int factor = kespCPlaylistExportParams::slowMotionFactor(slowParam);

    // Each frame stands factor times, decoded to the very same picture.
    const kespCProcessResult hashes = kespRunProcess(
        kespTestFfmpeg(), {"-v", "error", "-i", "file:" + slow, "-map", "0:v", "-f", "framemd5", "pipe:1"}, 120000);
    QVERIFY(hashes.ok());
    QStringList pictures;
    for (const QByteArray &line : hashes.standardOutput.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            pictures << QString::fromLatin1(line.split(',').last().trimmed());
    }
    QCOMPARE(pictures.size(), 25 * factor);
    for (int k = 0; k < pictures.size(); ++k)
        QVERIFY2(pictures.at(k) == pictures.at(k - k % factor), qPrintable(QString::number(k)));
    QCOMPARE(QSet<QString>(pictures.cbegin(), pictures.cend()).size(), 25);

    // It takes about the room of the cut it was made of (its frames are all
    // key frames, which a noisy picture makes about twice as large), not
    // factor times that.
    const qint64 cutBytes = QFileInfo(cut).size();
    const qint64 slowBytes = QFileInfo(slow).size();
    QVERIFY2(slowBytes < cutBytes * 5 / 2, qPrintable(QStringLiteral("%1 bytes, the cut %2").arg(slowBytes).arg(cutBytes)));
}

KESP_TEST_MAIN(TestExportFidelityFf)
#include "test_exportfidelity_ff.moc"
