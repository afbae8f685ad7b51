#include "kespCProcess.h"
#include "kespCScreenShotService.h"
#include "kespCVideo.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>

#include <mpv/client.h>

#include <clocale>
#include <utility>

namespace {
QColor averageColor(const QImage& image)
{
    const QImage small = image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small.pixelColor(0, 0);
}

// Three bars side by side, each a third of the picture wide.
const QColor BARS[] = {QColor(0xFD, 0x00, 0x00), QColor(0x00, 0xFE, 0x00), QColor(0x3A, 0x78, 0xC8)};

QColor barColour(const QImage& picture, int bar)
{
    return picture.pixelColor(picture.width() * (2 * bar + 1) / 6, picture.height() / 2);
}

// A short clip of the three bars, coded to YUV of the pixel format with the
// given matrix and range, and tagged (or not) as the row says.
QString makeBarsClip(const QString& name, const QSize& size, const QString& matrix, const QString& range,
                     const QStringList& tags, const QString& pixelFormat = QStringLiteral("yuv420p"))
{
    const QString out = kespTestRoot() + "/" + name;
    QFile::remove(out);
    const QString bar = QStringLiteral("color=c=0x%1:size=%2x%3:rate=25:duration=0.4[%4];");
    QString graph;
    for (int i = 0; i < 3; ++i)
        graph += bar.arg(BARS[i].name().mid(1)).arg(size.width() / 3).arg(size.height()).arg(i);
    graph += QStringLiteral("[0][1][2]hstack=inputs=3,scale=%1:%2:out_color_matrix=%3:out_range=%4:"
                            "flags=accurate_rnd+full_chroma_int,setsar=1,format=%5[v]")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(matrix, range, pixelFormat);
    QStringList args{"-v",     "error", "-y",      "-filter_complex", graph, "-map", "[v]",
                     "-c:v",   "libx264", "-preset", "ultrafast", "-g", "25"};
    args << tags << out;
    const kespCProcessResult r = kespRunProcess(kespTestFfmpeg(), args, 120000);
    if (!r.ok() || !QFileInfo(out).size()) {
        qWarning() << r.standardError;
        return QString();
    }
    return out;
}

// The frame as libmpv converts it to RGB, from its own screenshot, after an
// exact seek to the time, and the time libmpv then reports (the time a
// paused player is at). Its software path would, with zimg, also adapt
// BT.601 primaries to BT.709, which its renderer does not do for BT.601
// video; without zimg it converts by matrix and range alone, as the renderer
// shows the frame.
QImage mpvFrame(const QString& video, double seconds, const QString& target, double* shownAt = nullptr)
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    if (!mpv)
        return QImage();
    const char* options[][2] = {{"vo", "null"},          {"ao", "null"},  {"pause", "yes"},
                                {"sws-allow-zimg", "no"}, {"hwdec", "no"}, {"screenshot-format", "png"},
                                // Exact in every container: one without an index
                                // is entered well before the time, as playing
                                // up to the frame would.
                                {"hr-seek", "yes"}, {"hr-seek-demuxer-offset", "10"}};
    bool ok = true;
    for (const auto& option : options)
        ok = ok && mpv_set_option_string(mpv, option[0], option[1]) >= 0;
    const QByteArray start = QByteArray::number(seconds, 'f', 3);
    ok = ok && mpv_set_option_string(mpv, "start", start.constData()) >= 0 && mpv_initialize(mpv) >= 0;
    const QByteArray file = video.toUtf8();
    const char* load[] = {"loadfile", file.constData(), nullptr};
    ok = ok && mpv_command(mpv, load) >= 0;
    // The frame at the start time is there once playback has restarted.
    bool restarted = false;
    while (ok && !restarted) {
        const mpv_event* event = mpv_wait_event(mpv, 60);
        restarted = event->event_id == MPV_EVENT_PLAYBACK_RESTART;
        ok = event->event_id != MPV_EVENT_NONE && event->event_id != MPV_EVENT_END_FILE
             && event->event_id != MPV_EVENT_SHUTDOWN;
    }
    const QByteArray path = target.toUtf8();
    const char* shot[] = {"screenshot-to-file", path.constData(), "video", nullptr};
    ok = ok && mpv_command(mpv, shot) >= 0;
    if (shownAt)
        ok = ok && mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, shownAt) >= 0;
    mpv_terminate_destroy(mpv);
    return ok ? QImage(target) : QImage();
}

// A clip of 320x240 at the rate whose every frame shows its own number as ten
// bars across the picture (bar b, from the left, white when bit b of the
// number is set), with a key frame every 25 frames and sound, as a camera
// records; the name's suffix picks the container, ".mts" a camcorder's
// transport stream with AC-3 sound. B-frames but in AVI, which cannot give
// them their times (cameras that write AVI use none).
QString makeNumberedClip(const QString& name, double seconds, const QString& rate)
{
    const QString out = kespTestRoot() + "/" + name;
    QFile::remove(out);
    const bool mts = name.endsWith(".mts");
    const bool avi = name.endsWith(".avi");
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("nullsrc=size=320x240:rate=%1:duration=%2,"
                                    "geq=lum='255*mod(floor(N/pow(2\\,floor(X/32)))\\,2)':cb=128:cr=128")
                         .arg(rate)
                         .arg(seconds),
                     "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                     "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast", "-bf", avi ? "0" : "2", "-g", "25",
                     "-keyint_min", "25", "-sc_threshold", "0", "-c:a", mts || avi ? "ac3" : "aac"};
    if (mts)
        args << "-f" << "mpegts" << "-mpegts_m2ts_mode" << "1";
    args << "file:" + out;
    const kespCProcessResult r = kespRunProcess(kespTestFfmpeg(), args, 120000);
    if (!r.ok() || !QFileInfo(out).size()) {
        qWarning() << r.standardError;
        return QString();
    }
    return out;
}

// The number a frame of makeNumberedClip shows, read in the middles of its bars.
int frameNumber(const QImage& picture)
{
    int number = 0;
    for (int bit = 0; bit < 10; ++bit) {
        if (qGray(picture.pixel(picture.width() * (2 * bit + 1) / 20, picture.height() / 2)) > 128)
            number |= 1 << bit;
    }
    return number;
}
} // namespace

class TestFrameGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void timeText_data();
    void timeText();
    void argumentList_data();
    void argumentList();
    void grabsFrameOfClipAtTime_data();
    void grabsFrameOfClipAtTime();
    void stillKeepsTheVideosColours_data();
    void stillKeepsTheVideosColours();
    void stillIsTheFrameShownAtThePausedTime_data();
    void stillIsTheFrameShownAtThePausedTime();
    void secondGrabOverwritesFile();
    void oddFileNamesStayFileNames();
    void automaticOutputName();
    void nullVideoStartsNothing();
    void failuresAreReported_data();
    void failuresAreReported();
    void videoIsNeverItsOwnTarget();
    void hangingFfmpegIsKilledAtBound();
    void hangingFfprobeLeavesTheGrabItsTime();

private:
    QString m_workFolder;
    QString m_clip;
};

void TestFrameGrab::initTestCase()
{
    m_workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(m_workFolder));
    m_clip = kespMakeColorClip(kespTestRoot(), "game.mp4", {{Qt::red, 2.0}, {Qt::blue, 2.0}});
    QVERIFY(!m_clip.isEmpty());
}

void TestFrameGrab::cleanup()
{
    kespRestoreTools();
}

void TestFrameGrab::timeText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "00:00:00.000";
    QTest::newRow("61.001 s") << qint64(61001) << "00:01:01.001";
    QTest::newRow("1 h 2 min 3.004 s") << qint64(3723004) << "01:02:03.004";
    QTest::newRow("last ms of a day") << qint64(86399999) << "23:59:59.999";
    QTest::newRow("a full day as seconds") << qint64(86400000) << "86400.000";
    QTest::newRow("25 h as seconds") << qint64(90061500) << "90061.500";
    QTest::newRow("negative") << qint64(-1) << QString();
}

void TestFrameGrab::timeText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, expected);
    QCOMPARE(kespCScreenShotService::timeText(ms), expected);
}

void TestFrameGrab::argumentList_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("time"); // a quarter frame of the 25 fps clip early
    QTest::newRow("time of day") << qint64(3723004) << "01:02:02.994";
    QTest::newRow("a day and more as seconds") << qint64(90061500) << "90061.490";
}

// What ffmpeg is asked, word for word: an ffmpeg that writes down its
// arguments and makes the picture it was asked for.
void TestFrameGrab::argumentList()
{
    QFETCH(qint64, ms);
    QFETCH(QString, time);
    const QString record = kespTestRoot() + "/arguments";
    QFile::remove(record);
    kespUseTool("KESP_FFMPEG", kespStandInProgram("recording-ffmpeg", "for a; do printf '%s\\n' \"$a\" >> '" + record
                                                                          + "'; last=\"$a\"; done; echo picture > \"$last\""));
    // Passed on unchanged: no separator conversion, no prefix.
    const QString file = m_workFolder + "/args_frame.jpg";
    kespCScreenShotService grab(m_workFolder, m_clip, ms);
    QVERIFY(grab.captureScreenShotToFile(file));
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The clip is untagged and small: BT.601, limited range, as the player reads it.
    const QStringList expected{"-y", "-ss", time, "-i", "file:" + QFileInfo(m_clip).absoluteFilePath(),
                               "-vf", "scale=in_color_matrix=bt601:in_range=tv:out_color_matrix=bt601:out_range=pc:"
                                      "flags=accurate_rnd+full_chroma_int",
                               "-q:v", "0", "-f", "image2", "-c:v", "mjpeg", "-vframes", "1",
                               "-update", "1", file};
    QCOMPARE(arguments, expected);
    QFile::remove(file);
}

void TestFrameGrab::grabsFrameOfClipAtTime_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("first segment") << qint64(500) << QColor(Qt::red);
    QTest::newRow("second segment") << qint64(2750) << QColor(Qt::blue);
}

void TestFrameGrab::grabsFrameOfClipAtTime()
{
    QFETCH(qint64, ms);
    QFETCH(QColor, expected);
    kespCVideo video(m_clip);
    // The name the video container uses for the still under a drawing.
    const QString file = m_workFolder + "/" + video.getVideoFileName() + "_frame_" + QString::number(ms) + ".jpg";
    QFile::remove(file);
    kespCScreenShotService grab(file, &video, ms);
    QSignalSpy finished(&grab, &kespCScreenShotService::finishedSignal);
    QVERIFY(grab.captureScreenShotToFile(file));
    QCOMPARE(finished.count(), 1);
    QVERIFY(QFileInfo(file).size() > 0);
    const QImage picture(file);
    QCOMPARE(picture.size(), QSize(320, 240));
    const QColor seen = averageColor(picture);
    QVERIFY2(kespColorDistance(seen, expected) < 40, qPrintable(seen.name()));
    QVERIFY(kespColorDistance(seen, kespFrameColor(m_clip, ms / 1000.0)) < 20);
}

void TestFrameGrab::stillKeepsTheVideosColours_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("matrix"); // how the clip's pixels are coded
    QTest::addColumn<QString>("range");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QString>("ffprobe"); // "real", "none" (no ffprobe to ask) or "no range" (it names none)
    const QStringList bt709{"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"};
    const QStringList bt601{"-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m"};
    const QStringList bt2020{"-colorspace", "bt2020nc", "-color_primaries", "bt2020", "-color_trc", "bt2020-10"};
    const QStringList limited{"-color_range", "tv"};
    const QStringList full{"-color_range", "pc"};
    const QSize hd(1280, 720);
    const QSize sd(720, 576);
    const QString yuv = "yuv420p";
    QTest::newRow("BT.709 HD, limited") << hd << "bt709" << "tv" << bt709 + limited << yuv << "real";
    QTest::newRow("BT.709 HD, full") << hd << "bt709" << "pc" << bt709 + full << yuv << "real";
    QTest::newRow("BT.601 SD, limited") << sd << "bt601" << "tv" << bt601 + limited << yuv << "real";
    QTest::newRow("BT.601 SD, full") << QSize(640, 360) << "bt601" << "pc" << bt601 + full << yuv << "real";
    // The tag decides, not the size.
    QTest::newRow("BT.601 tagged on HD") << hd << "bt601" << "tv" << bt601 << yuv << "real";
    QTest::newRow("BT.709 tagged on SD") << QSize(640, 360) << "bt709" << "tv" << bt709 << yuv << "real";
    // Untagged: the player's guess by size.
    QTest::newRow("untagged HD is BT.709") << hd << "bt709" << "tv" << QStringList() << yuv << "real";
    QTest::newRow("untagged 1024x768 is BT.709") << QSize(1024, 768) << "bt709" << "tv" << QStringList() << yuv << "real";
    QTest::newRow("untagged SD is BT.601") << sd << "bt601" << "tv" << QStringList() << yuv << "real";
    // Without ffprobe ffmpeg still reads the stream's own tags.
    QTest::newRow("BT.709 HD, no ffprobe") << hd << "bt709" << "tv" << bt709 << yuv << "none";
    // Full range in a full-range pixel format, as many phones record.
    QTest::newRow("yuvj420p, BT.709 HD") << hd << "bt709" << "pc" << bt709 << "yuvj420p" << "real";
    QTest::newRow("yuvj420p, untagged SD") << QSize(640, 360) << "bt601" << "pc" << QStringList() << "yuvj420p" << "real";
    QTest::newRow("yuvj420p, no range named") << hd << "bt709" << "pc" << bt709 << "yuvj420p" << "no range";
    QTest::newRow("yuvj420p, no ffprobe") << hd << "bt709" << "pc" << bt709 << "yuvj420p" << "none";
    // Wide-gamut video: 10 bits, its own matrix, whatever the size.
    QTest::newRow("BT.2020 HD, 10 bits, limited") << hd << "bt2020" << "tv" << bt2020 + limited << "yuv420p10le" << "real";
    QTest::newRow("BT.2020 SD, limited") << QSize(640, 360) << "bt2020" << "tv" << bt2020 + limited << yuv << "real";
}

// The still under a drawing shows the colours of the paused video: the
// known colours of the bars, and what libmpv makes of the same frame.
void TestFrameGrab::stillKeepsTheVideosColours()
{
    QFETCH(QSize, size);
    QFETCH(QString, matrix);
    QFETCH(QString, range);
    QFETCH(QStringList, tags);
    QFETCH(QString, pixelFormat);
    QFETCH(QString, ffprobe);
    const QString clip = makeBarsClip(QString(QTest::currentDataTag()).replace(' ', '_').remove(',') + ".mp4", size,
                                      matrix, range, tags, pixelFormat);
    QVERIFY(!clip.isEmpty());
    if (ffprobe == "none")
        kespUseTool("KESP_FFPROBE", kespMissingProgram());
    else if (ffprobe == "no range")
        kespUseTool("KESP_FFPROBE", kespStandInProgram("rangeless-ffprobe", "@REAL@ \"$@\" | sed '/^color_range=/d'",
                                                       kespTestFfprobe()));
    kespCVideo video(clip);
    const QString file = m_workFolder + "/" + video.getVideoFileName() + "_frame_200.jpg";
    kespCScreenShotService grab(file, &video, 200);
    QVERIFY(grab.captureScreenShotToFile(file));
    const QImage still(file);
    QCOMPARE(still.size(), size);
    const QImage shown = mpvFrame(clip, 0.2, kespTestRoot() + "/mpv_" + QFileInfo(clip).completeBaseName() + ".png");
    QCOMPARE(shown.size(), size);
    for (int bar = 0; bar < 3; ++bar) {
        const QColor seen = barColour(still, bar);
        const QColor player = barColour(shown, bar);
        const QString where = QStringLiteral("bar %1: still %2, libmpv %3, made as %4")
                                  .arg(bar)
                                  .arg(seen.name(), player.name(), BARS[bar].name());
        // Coding to 8-bit YUV and to JPEG costs a level each.
        QVERIFY2(kespColorDistance(seen, BARS[bar]) <= 4, qPrintable(where));
        QVERIFY2(kespColorDistance(seen, player) <= 3, qPrintable(where));
    }
}

void TestFrameGrab::stillIsTheFrameShownAtThePausedTime_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("afterMs"); // how far after the frame's own time the player stands
    // Frames 0, 25, 50 ... are key frames; the clip lasts 14 s, so that
    // frames after 10 s are reached by a real seek. Phones record MOV at
    // 29.97 fps.
    for (const auto& [container, rate] : {std::pair("mp4", "25"), std::pair("mov", "30000/1001"), std::pair("avi", "25"),
                                          std::pair("mts", "25")}) {
        QTest::addRow("%s: early in the first GOP", container) << container << rate << 13 << 0;
        QTest::addRow("%s: in the middle of a GOP", container) << container << rate << 37 << 0;
        QTest::addRow("%s: a key frame", container) << container << rate << 50 << 0;
        QTest::addRow("%s: after 12 s, in the middle of a GOP", container) << container << rate << 312 << 0;
        // A time that is not the frame's own (a drawing's stored time, say):
        // the player shows the frame up to 5 ms after its time.
        QTest::addRow("%s: 4 ms after the frame's time", container) << container << rate << 37 << 4;
    }
}

// The player stands at a frame: the still under the drawing is that frame,
// in every container, however far the frame is from a key frame.
void TestFrameGrab::stillIsTheFrameShownAtThePausedTime()
{
    QFETCH(QString, container);
    QFETCH(QString, rate);
    QFETCH(int, frame);
    QFETCH(int, afterMs);
    const QString clip = kespTestRoot() + "/numbered." + container;
    if (!QFileInfo::exists(clip))
        QVERIFY(!makeNumberedClip("numbered." + container, 14.0, rate).isEmpty());
    // The frame's own time, as the player reports it standing there.
    const double fps = rate == "25" ? 25.0 : 30000.0 / 1001.0;
    double frameTime = -1;
    const QString shot = kespTestRoot() + "/mpv_numbered.png";
    QImage shown = mpvFrame(clip, frame / fps + 0.001, shot, &frameTime);
    QVERIFY(!shown.isNull());
    QCOMPARE(frameNumber(shown), frame);
    qint64 paused = qint64(frameTime * 1000.0); // cut down to the millisecond, as the player's time is
    if (afterMs > 0) {
        const double at = frameTime + afterMs / 1000.0;
        shown = mpvFrame(clip, at, shot);
        QCOMPARE(frameNumber(shown), frame);
        paused = qint64(at * 1000.0);
    }
    kespCVideo video(clip);
    const QString file = m_workFolder + "/" + video.getVideoFileName() + "_frame_" + QString::number(paused) + ".jpg";
    kespCScreenShotService grab(file, &video, paused);
    QVERIFY(grab.captureScreenShotToFile(file));
    const QImage still(file);
    QCOMPARE(still.size(), QSize(320, 240));
    QVERIFY2(frameNumber(still) == frame,
             qPrintable(QStringLiteral("at %1 ms, the still shows frame %2").arg(paused).arg(frameNumber(still))));
}

void TestFrameGrab::secondGrabOverwritesFile()
{
    const QString file = m_workFolder + "/overwrite.jpg";
    kespCScreenShotService first(m_workFolder, m_clip, 300);
    QVERIFY(first.captureScreenShotToFile(file));
    QVERIFY(kespColorDistance(averageColor(QImage(file)), Qt::red) < 40);
    kespCScreenShotService second(m_workFolder, m_clip, 3000);
    QVERIFY(second.captureScreenShotToFile(file));
    QVERIFY(kespColorDistance(averageColor(QImage(file)), Qt::blue) < 40);
}

void TestFrameGrab::oddFileNamesStayFileNames()
{
    // Names that ffmpeg could read as a protocol, an option or a number pattern.
    const QString folder = kespTestRoot() + "/odd";
    QVERIFY(QDir().mkpath(folder));
    const QString clip = folder + "/-concat:50%d_game.mp4";
    QVERIFY(QFile::copy(m_clip, clip));
    kespCVideo video(clip);
    const QString file = m_workFolder + "/" + video.getVideoFileName() + "_frame_500.jpg";
    kespCScreenShotService grab(file, &video, 500);
    QVERIFY(grab.captureScreenShotToFile(file));
    QVERIFY(kespColorDistance(averageColor(QImage(file)), Qt::red) < 40);
}

void TestFrameGrab::automaticOutputName()
{
    kespCScreenShotService grab(m_workFolder, m_clip, 1000);
    const QString name = grab.getOutputFile();
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(QDir::toNativeSeparators(m_workFolder))
                                + "/\\d{8}T\\d{6}_game\\.jpg$")
                 .match(name)
                 .hasMatch(),
             qPrintable(name));
    QVERIFY(grab.captureScreenShot());
    QVERIFY(QFileInfo(name).size() > 0);
    QFile::remove(name);
}

void TestFrameGrab::nullVideoStartsNothing()
{
    // An ffmpeg that leaves a mark tells whether anything was started.
    const QString mark = kespTestRoot() + "/null-video-mark";
    kespUseTool("KESP_FFMPEG", kespStandInProgram("mark-ffmpeg", "touch '" + mark + "'"));
    kespCScreenShotService grab(m_workFolder, static_cast<kespIVideo*>(nullptr), 1000);
    QSignalSpy finished(&grab, &kespCScreenShotService::finishedSignal);
    QVERIFY(!grab.captureScreenShotToFile(m_workFolder + "/null.jpg"));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFileInfo::exists(mark));
    QVERIFY(!QFileInfo::exists(m_workFolder + "/null.jpg"));
}

void TestFrameGrab::failuresAreReported_data()
{
    QTest::addColumn<QString>("ffmpeg"); // "" keeps the real one; else a stand-in below
    QTest::addColumn<QString>("video");  // "clip" for the generated clip
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("earlierPicture"); // a picture of another time is already at the target
    QTest::newRow("missing ffmpeg") << "/nonexistent/bin/ffmpeg" << "clip" << qint64(500) << false;
    QTest::newRow("missing video") << "" << "/nonexistent/game.mp4" << qint64(500) << false;
    QTest::newRow("not a video") << "" << "notvideo" << qint64(500) << false;
    QTest::newRow("time beyond the end") << "" << "clip" << qint64(60000) << false;
    QTest::newRow("ffmpeg fails") << "failing" << "clip" << qint64(500) << false;
    QTest::newRow("ffmpeg writes part, then fails") << "partial" << "clip" << qint64(500) << false;
    QTest::newRow("earlier picture, ffmpeg writes nothing") << "silent" << "clip" << qint64(500) << true;
    QTest::newRow("earlier picture, ffmpeg fails") << "failing" << "clip" << qint64(500) << true;
    QTest::newRow("earlier picture, time beyond the end") << "" << "clip" << qint64(60000) << true;
    QTest::newRow("earlier picture, missing ffmpeg") << "/nonexistent/bin/ffmpeg" << "clip" << qint64(500) << true;
}

void TestFrameGrab::failuresAreReported()
{
    QFETCH(QString, ffmpeg);
    QFETCH(QString, video);
    QFETCH(qint64, ms);
    QFETCH(bool, earlierPicture);
    const QString file = m_workFolder + "/failure.jpg";
    QFile::remove(file);
    if (earlierPicture) {
        // Made by the real ffmpeg, before a stand-in takes its place.
        kespCScreenShotService earlier(m_workFolder, m_clip, 300);
        QVERIFY(earlier.captureScreenShotToFile(file));
        QVERIFY(QFileInfo(file).size() > 0);
    }
    if (ffmpeg == "failing")
        ffmpeg = kespStandInProgram("failing-ffmpeg", "echo broken >&2; exit 3");
    else if (ffmpeg == "partial")
        ffmpeg = kespStandInProgram("partial-ffmpeg", "for last; do :; done; echo partial > \"$last\"; exit 1");
    else if (ffmpeg == "silent")
        ffmpeg = kespStandInProgram("silent-ffmpeg", "exit 0");
    if (!ffmpeg.isEmpty())
        kespUseTool("KESP_FFMPEG", ffmpeg);
    if (video == "clip") {
        video = m_clip;
    } else if (video == "notvideo") {
        video = kespTestRoot() + "/notvideo.mp4";
        QFile f(video);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a video\n");
    }
    kespCScreenShotService grab(m_workFolder, video, ms);
    QSignalSpy finished(&grab, &kespCScreenShotService::finishedSignal);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!grab.captureScreenShotToFile(file));
    QVERIFY(clock.elapsed() < kespCScreenShotService::DEFAULT_TIMEOUT_MS);
    QCOMPARE(finished.count(), 0);
    // Neither a partial picture of this run nor the earlier one is left to
    // be taken for the frame.
    QVERIFY(!QFileInfo::exists(file));
}

void TestFrameGrab::videoIsNeverItsOwnTarget()
{
    // The earlier file at the target is removed before the run; the video
    // itself named as the target must survive that.
    const QString copy = kespTestRoot() + "/own-target.mp4";
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_clip, copy));
    const qint64 size = QFileInfo(copy).size();
    kespCScreenShotService grab(m_workFolder, copy, 500);
    QVERIFY(!grab.captureScreenShotToFile(kespTestRoot() + "/./own-target.mp4"));
    QCOMPARE(QFileInfo(copy).size(), size);
}

void TestFrameGrab::hangingFfmpegIsKilledAtBound()
{
    const QString file = m_workFolder + "/hanging.jpg";
    // Writes a partial picture first: a killed grab must not leave it behind.
    kespUseTool("KESP_FFMPEG",
                kespStandInProgram("hanging-ffmpeg", "for last; do :; done; echo partial > \"$last\"; exec sleep 30"));
    kespCScreenShotService grab(m_workFolder, m_clip, 500);
    grab.setTimeoutMs(1000);
    QSignalSpy finished(&grab, &kespCScreenShotService::finishedSignal);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!grab.captureScreenShotToFile(file));
    QVERIFY(clock.elapsed() >= 900);
    QVERIFY(clock.elapsed() < 8000);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFileInfo::exists(file));
}

// The bound holds for the grab as a whole: a probe that never answers is
// given up in time for ffmpeg to grab within it.
void TestFrameGrab::hangingFfprobeLeavesTheGrabItsTime()
{
    kespUseTool("KESP_FFPROBE", kespStandInProgram("hanging-ffprobe", "exec sleep 60"));
    const QString file = m_workFolder + "/unprobed.jpg";
    kespCScreenShotService grab(m_workFolder, m_clip, 500);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(grab.captureScreenShotToFile(file));
    QVERIFY(clock.elapsed() < kespCScreenShotService::DEFAULT_TIMEOUT_MS);
    QVERIFY(kespColorDistance(averageColor(QImage(file)), Qt::red) < 40);
}

KESP_TEST_MAIN(TestFrameGrab)
#include "test_drawdocs_framegrab.moc"
