// What the export service asks of ffmpeg, run by a recording stand-in in
// front of the real ffmpeg: the argument lists of the scene cut, the slowed
// copy, the title clip, the join and the final encode for a few parameter
// sets, with an ffmpeg that offers libx264 and with one that offers only
// libopenh264 (as a build without the GPL parts does); and an ffmpeg that
// offers neither, which fails the export before any work.
#include "exportTestHelpers.h"

#include "kespCExportProgressWidget.h"
#include "kespCToolResolver.h"

#include <QLabel>
#include <QRegularExpression>

namespace {
// Each run's arguments on one line, separated by the unit separator.
const char SEPARATOR = '\037';

// The encoder listing of a build that has libopenh264 and no libx264.
const QString OPENH264_LISTING = QStringLiteral(
    "echo ' V..... mpeg2video           MPEG-2 video'\n"
    "echo ' V..... libopenh264          OpenH264 H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10 (codec h264)'\n"
    "echo ' A..... aac                  AAC (Advanced Audio Coding)'\n");
const QString NEITHER_LISTING = QStringLiteral(
    "echo ' V..... mpeg2video           MPEG-2 video'\n"
    "echo ' V..... mpeg4                MPEG-4 part 2'\n"
    "echo ' A..... aac                  AAC (Advanced Audio Coding)'\n");

// A stand-in that notes its arguments and runs the real ffmpeg. For
// "libopenh264" it lists only that encoder, refuses libx264 as such a build
// does, and has the real ffmpeg encode with libx264 where it is asked for
// libopenh264; for "neither" it offers no H.264 encoder at all.
QString recordingFfmpeg(const QString &name, const QString &branch, const QString &log)
{
    QString body = QStringLiteral("printf '%s\\037' \"$@\" >> '%1'\nprintf '\\n' >> '%1'\n").arg(log);
    if (branch == QLatin1String("libopenh264") || branch == QLatin1String("neither")) {
        body += QStringLiteral("case \"$*\" in *-encoders*)\n") + (branch == QLatin1String("neither") ? NEITHER_LISTING : OPENH264_LISTING)
                + QStringLiteral("exit 0;; esac\n"
                                 "for a do\n  shift\n  case \"$a\" in\n"
                                 "    libx264) echo \"Unknown encoder 'libx264'\" >&2; exit 1;;\n"
                                 "    libopenh264) a=libx264;;\n  esac\n  set -- \"$@\" \"$a\"\ndone\n");
    }
    body += QStringLiteral("exec @REAL@ \"$@\"");
    return kespStandInProgram(name, body, kespTestFfmpeg());
}

// The recorded runs, with the run's own folder, the clip, the font and the
// time stamps written as <work>, <clip>, <font> and <stamp>.
QList<QStringList> recordedRuns(const QString &log, const QString &clip)
{
    QFile file(log);
    QList<QStringList> runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    const QString font = kespCToolResolver::regularFontFile();
    const QRegularExpression work(QStringLiteral("/[^|:']*/export-[^/]+"));
    const QRegularExpression stamp(QStringLiteral("\\d{8}T\\d{9}"));
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList args;
        for (const QByteArray &arg : line.split(SEPARATOR)) {
            QString text = QString::fromUtf8(arg);
            text.replace(clip, QStringLiteral("<clip>"));
            text.replace(font, QStringLiteral("<font>"));
            text.replace(work, QStringLiteral("<work>"));
            text.replace(stamp, QStringLiteral("<stamp>"));
            args << text;
        }
        if (args.last().isEmpty())
            args.removeLast();
        runs << args;
    }
    return runs;
}

// The run that wrote a file of that name (the argument before the logging
// level), or an empty list.
QStringList runWriting(const QList<QStringList> &runs, const QString &name)
{
    for (const QStringList &run : runs) {
        const int level = run.lastIndexOf(QStringLiteral("-loglevel"));
        if (level > 0 && run.at(level - 1).endsWith(QLatin1Char('/') + name))
            return run;
    }
    return {};
}

QString shown(const QStringList &args)
{
    return QLatin1Char('"') + args.join(QStringLiteral("\" \"")) + QLatin1Char('"');
}

const QStringList MPEG2_VIDEO{"-probesize", "100M", "-analyzeduration", "250M", "-c:v", "mpeg2video", "-q:v", "1", "-f", "mpegts"};
const QStringList MPEG2_AUDIO{"-c:a",       "s302m", "-strict", "-2", "-sample_fmt", "s16", "-ar", "48000",
                              "-ac",        "2",     "-pes_payload_size", "0"};
const QStringList PROBE_SIZES{"-probesize", "100M", "-analyzeduration", "250M"};
const QStringList FINAL_AUDIO{"-c:a", "aac", "-strict", "-2", "-q:a", "1"};
const QStringList QUIET{"-loglevel", "error"};
}

class TestExportServiceArgs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void argumentLists_data();
    void argumentLists();
    void noH264Encoder();

private:
    QString m_clip;
};

void TestExportServiceArgs::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    m_clip = kespMakeExportClip();
    QVERIFY(!m_clip.isEmpty());
}

void TestExportServiceArgs::cleanup()
{
    kespRestoreTools();
}

void TestExportServiceArgs::argumentLists_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowParam");
    QTest::addColumn<bool>("slowFirst");
    QTest::addColumn<qint64>("titleMs");
    QTest::addColumn<int>("factor");
    QTest::addColumn<QStringList>("joined");        // the join's parts, in order
    QTest::addColumn<QStringList>("videoEncoder"); // the final encode's video options

    const QString title = QStringLiteral("<work>/<stamp>-titleVideo.ts");
    const QString raw = QStringLiteral("<work>/rawOut0.ts");
    const QString slow = QStringLiteral("<work>/rawOut0_sm.ts");
    QTest::newRow("libx264, high, title, eighth speed first")
        << "libx264" << 0 << 1 << 2 << true << qint64(1000)
        << 8
        << QStringList{title, raw, slow, raw}
        << QStringList{"-probesize", "100M", "-analyzeduration", "250M", "-c:v", "libx264", "-crf", "18"};
    QTest::newRow("libx264, medium, half speed after two repetitions")
        << "libx264" << 4 << 2 << 0 << false << qint64(0)
        << 2
        << QStringList{raw, raw, raw, slow}
        << QStringList{"-probesize", "100M", "-analyzeduration", "250M", "-c:v", "libx264", "-crf", "22"};
    QTest::newRow("libopenh264, high, quarter speed first")
        << "libopenh264" << 0 << 1 << 1 << true << qint64(0)
        << 4
        << QStringList{raw, slow, raw} << QStringList{"-c:v", "libopenh264", "-b:v", "5400k"};
    QTest::newRow("libopenh264, low, speed index 7 is half speed")
        << "libopenh264" << 8 << 0 << 7 << false << qint64(0)
        << 2
        << QStringList{raw, slow} << QStringList{"-c:v", "libopenh264", "-b:v", "3200k"};
}

void TestExportServiceArgs::argumentLists()
{
    QFETCH(QString, encoder);
    QFETCH(int, quality);
    QFETCH(int, repeat);
    QFETCH(int, slowParam);
    QFETCH(bool, slowFirst);
    QFETCH(qint64, titleMs);
    QFETCH(int, factor);
    QFETCH(QStringList, joined);
    QFETCH(QStringList, videoEncoder);

    const QString tag = QString::number(qHash(QString(QTest::currentDataTag())));
    const QString log = kespTestRoot() + QStringLiteral("/runs-") + tag + QStringLiteral(".txt");
    QFile::remove(log);
    const QString program = recordingFfmpeg(QStringLiteral("ffmpeg-") + tag, encoder, log);
    QVERIFY(!program.isEmpty());
    kespUseTool("KESP_FFMPEG", program);

    kespExportFixture scene(m_clip, {{500, 1300}});
    scene.setParams(repeat, 1, slowParam, slowFirst, kespIConstants::EXPORTVIDEOFORMAT(0), quality);
    if (titleMs > 0)
        scene.setTitle(QStringLiteral("Angriff"), titleMs);
    const QString target = kespFreshFolder(QStringLiteral("args-") + tag) + QStringLiteral("/szene.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    QCOMPARE(kespStreamCodec(target, QStringLiteral("video")), QStringLiteral("h264"));

    const QList<QStringList> runs = recordedRuns(log, m_clip);
    // The encoders are asked once, before the first run that needs them.
    QCOMPARE(runs.first(), QStringList({"-hide_banner", "-encoders"}));
    QCOMPARE(runs.count(QStringList({"-hide_banner", "-encoders"})), 1);

    // The cut takes the 20 frames of the 0.8 s scene from the one shown at
    // 0.5 s (frame 12, from 0.48 s on), sought a quarter frame early, and
    // exactly as much sound (48 kHz) from that frame on.
    QStringList cut{"-y", "-ss", "0.470000", "-i", "file:<clip>", "-vf",
                    "setpts=PTS-STARTPTS,fps=25/1,tpad=stop_mode=clone:stop=-1,trim=end_frame=20", "-af",
                    "aresample=48000:async=1:first_pts=0,atrim=start=0.010000,asetpts=PTS-STARTPTS,apad,"
                    "atrim=end_sample=38400"};
    cut << MPEG2_VIDEO << MPEG2_AUDIO << "file:<work>/rawOut0.ts" << QUIET;
    QCOMPARE(shown(runWriting(runs, "rawOut0.ts")), shown(cut));

    // Each frame factor times, each new one the start of a group of its own.
    const QString slowFrames = QString::number(20 * factor);
    QStringList slowPicture{"-y", "-i", "file:<work>/rawOut0.ts", "-vf",
                            QStringLiteral("settb=1/25,setpts=N*%1,fps=25/1,tpad=stop_mode=clone:stop=-1,trim=end_frame=%2")
                                .arg(factor)
                                .arg(slowFrames)};
    slowPicture << MPEG2_VIDEO << "-g" << QString::number(factor) << "-bf" << "0" << "-force_key_frames"
                << QStringLiteral("expr:eq(mod(n,%1),0)").arg(factor) << "-sc_threshold" << "1000000000"
                << "-motion_est" << "zero" << "-inter_matrix" << QStringList(QVector<QString>(64, "255").toList()).join(',')
                << "-an" << "file:<work>/rawOut0_smNA.ts" << QUIET;
    QCOMPARE(shown(runWriting(runs, "rawOut0_smNA.ts")), shown(slowPicture));
    QStringList slowSound{"-y", "-f", "lavfi", "-i", "aevalsrc=0:c=stereo:s=48000", "-i", "file:<work>/rawOut0_smNA.ts",
                          "-map", "1:v:0", "-map", "0:a:0", "-c:v", "copy", "-af",
                          "atrim=end_sample=" + QString::number(38400 * factor)};
    slowSound << PROBE_SIZES << MPEG2_AUDIO << "file:<work>/rawOut0_sm.ts" << QUIET;
    QCOMPARE(shown(runWriting(runs, "rawOut0_sm.ts")), shown(slowSound));

    if (titleMs > 0) {
        QStringList picture{"-y", "-f", "lavfi", "-i", "color=c=black:s=1280x720:d=10", "-stream_loop", "-1", "-i",
                            "file:<clip>", "-pix_fmt", "yuv420p", "-filter_complex"};
        picture << "[0:v][1:v]scale2ref=w='2*trunc(if(gte(dar\\,16/9)\\,720*dar\\,1280)/2)'"
                   ":h='2*trunc(if(gte(dar\\,16/9)\\,720\\,1280/dar)/2)'[card][cardRef];[card]setsar=1,"
                   "drawtext=fontfile=<font>:textfile=<work>/mainTitle.txt:expansion=none:fontsize=86:fontcolor=white"
                   ":shadowcolor=black:shadowx=1:shadowy=1:x=(main_w-text_w)/2:y=((main_h-text_h)/2-text_h)"
                   "[splitterText];[splitterText][cardRef]scale2ref=iw:ih:-1[splitter][base];"
                   "[base][splitter]overlay=shortest=0:0[temp];[temp]fps=25/1,trim=end_frame=25[v]"
                << "-map" << "[v]" << MPEG2_VIDEO << "file:<work>/titleVideo_NA.ts" << QUIET;
        QCOMPARE(shown(runWriting(runs, "titleVideo_NA.ts")), shown(picture));
        QStringList sound{"-y", "-f", "lavfi", "-i", "aevalsrc=0:c=stereo:s=48000", "-i", "file:<work>/titleVideo_NA.ts",
                          "-map", "1:v:0", "-map", "0:a:0", "-c:v", "copy", "-af", "atrim=end_sample=48000"};
        sound << PROBE_SIZES << MPEG2_AUDIO << "file:<work>/<stamp>-titleVideo.ts" << QUIET;
        QCOMPARE(shown(runWriting(runs, "<stamp>-titleVideo.ts")), shown(sound));
    }

    // The final encode joins the pieces as it reads them, by the concat
    // protocol; frames and samples are counted into place at the source's
    // rate. No joined copy is written before.
    QStringList parts;
    for (const QString &part : joined)
        parts << "file:" + part;
    QStringList encode{"-y", "-probesize", "100M", "-analyzeduration", "250M", "-i", "concat:" + parts.join('|'),
                       "-vf", "setpts=N*1/25/TB", "-af", "asetpts=N/SR/TB", "-r", "25/1"};
    encode << videoEncoder << FINAL_AUDIO << "-bsf:a" << "aac_adtstoasc" << "-strict" << "-2"
           << "file:<work>/encodedExport.mp4" << QUIET;
    QCOMPARE(shown(runWriting(runs, "encodedExport.mp4")), shown(encode));
    QCOMPARE(runs.size(), 1 + (titleMs > 0 ? 2 : 0) + 1 + 2 + 1);
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportServiceArgs::noH264Encoder()
{
    const QString log = kespTestRoot() + QStringLiteral("/runs-neither.txt");
    QFile::remove(log);
    const QString program = recordingFfmpeg(QStringLiteral("ffmpeg-neither"), QStringLiteral("neither"), log);
    QVERIFY(!program.isEmpty());
    kespUseTool("KESP_FFMPEG", program);
    kespExportFixture scene(m_clip, {{500, 1300}});
    scene.setParams(1, 1, 2, true);
    scene.setTitle(QStringLiteral("Angriff"), 1000);
    const QString folder = kespFreshFolder(QStringLiteral("neither"));
    const QString target = folder + QStringLiteral("/szene.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    const QByteArray printed = kespCaptureStdout([&]() { QVERIFY(!kespRunExport(service).result); });

    // Nothing is cut or encoded once the encoders are known to be missing.
    QCOMPARE(recordedRuns(log, m_clip), QList<QStringList>({{"-hide_banner", "-encoders"}}));
    QVERIFY2(printed.contains("hat keinen H.264-Encoder"), printed.constData());
    QCOMPARE(service.failureCause(), kespCStableExportService::NoH264Encoder);
    QVERIFY(QDir(folder).isEmpty());
    QVERIFY(kespExportFoldersLeft().isEmpty());

    // The user reads why below the usual two lines.
    kespCExportProgressWidget dialog(target, scene.playlist, 1000, kespIConstants::EXPORTVIDEOFORMAT(0));
    dialog.showFailMessage(kespCStableExportService::failureCauseText(service.failureCause()));
    QStringList texts;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("Export abgebrochen oder\nFehler beim Erstellen des Exportvideos.\n"
                                           "Dem ffmpeg-Programm fehlt ein H.264-Encoder.")),
             qPrintable(texts.join(" | ")));
}

KESP_TEST_MAIN(TestExportServiceArgs)
#include "test_exportservice_args.moc"
