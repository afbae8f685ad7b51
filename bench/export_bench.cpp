// Export timing on this machine: one 10 s scene of a 1920x1080 25 fps clip
// with sound, with a 3 s title, two repetitions and one slow-motion copy at
// half speed, exported by the export service, against the same output made
// by one single ffmpeg run (one filter graph, the same encoder settings).
// Prints both times and their ratio; nothing is judged.
//
//   build/bench/export_bench [runs]

#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCStableExportService.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCToolResolver.h"
#include "kespCVideo.h"
#include "kespIPathConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
const qint64 SCENE_START = 2000;
const qint64 SCENE_END = 12000;
const qint64 TITLE_MS = 3000;
const QString TITLE = QStringLiteral("Angriff über links");

double probeDuration(const QString& file)
{
    const kespCProcessResult r = kespRunProcess(kespCToolResolver::ffprobe(),
                                                {"-v", "error", "-show_entries", "format=duration", "-of",
                                                 "default=noprint_wrappers=1:nokey=1", "file:" + file},
                                                60000);
    return r.ok() ? QString::fromUtf8(r.standardOutput).trimmed().toDouble() : -1;
}

bool runService(const QString& clip, const QString& target)
{
    kespCVideo video(clip);
    QList<kespITagElement*> tags{
        new kespCTagElement(&video, new kespCTagId(1), SCENE_START, SCENE_END, nullptr, QString(), false)};
    kespCPlaylist playlist(1, QStringLiteral("Szene"), &video, new QList<kespITagElement*>(tags));
    playlist.setPlaylistExportParams(
        new kespCPlaylistExportParams(kespIConstants::EXPORTVIDEOFORMAT(0), 0, 2, 1, 0, false));
    playlist.setPlaylistTitle(new kespCPlaylistTitle(TITLE, QString(), TITLE_MS, QStringLiteral("white"),
                                                     QStringLiteral("center"), QStringLiteral("center"), QString()));
    bool ok = false;
    {
        kespCStableExportService service(&playlist, target, -1, -1, QString(), QString(), false);
        ok = service.startExportProcess();
    }
    qDeleteAll(tags);
    return ok;
}

// The same pieces in one graph: the title card (drawn at the frame size,
// 30 fps like the service's), the scene three times, the scene at half
// speed with silence, all joined and encoded once with the service's final
// settings (libx264 CRF 18, AAC -q:a 1); the service's result runs at the
// title's 30 fps, so this one does too.
bool runSingle(const QString& clip, const QString& textFile, const QString& target)
{
    const QString scene = kespCSafePaths::ffmpegInput(clip);
    const QString start = kespCStableExportService::toTimeArgument(SCENE_START);
    const QString length = kespCStableExportService::toTimeArgument(SCENE_END - SCENE_START);
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "color=c=black:s=1920x1080:r=30:d=3"};
    for (int copy = 0; copy < 4; ++copy)
        args << "-ss" << start << "-t" << length << "-i" << scene;
    args << "-f" << "lavfi" << "-t" << "3" << "-i" << "anullsrc=r=44100:cl=stereo";
    args << "-f" << "lavfi" << "-t" << "20" << "-i" << "anullsrc=r=44100:cl=stereo";
    const QString audio = QStringLiteral("aresample=44100,aformat=sample_fmts=fltp:channel_layouts=stereo");
    QString graph = QStringLiteral("[0:v]drawtext=fontfile=") + kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile())
                    + QStringLiteral(":textfile=") + kespCSafePaths::escapeFilterPath(textFile)
                    + QStringLiteral(":expansion=none:fontsize=129:fontcolor=white:shadowcolor=black:shadowx=1:shadowy=1"
                                     ":x=(main_w-text_w)/2:y=((main_h-text_h)/2-text_h),setsar=1,format=yuv420p[t];");
    for (int copy = 1; copy <= 3; ++copy)
        graph += QStringLiteral("[%1:v]setsar=1,format=yuv420p[v%1];[%1:a]%2[a%1];").arg(copy).arg(audio);
    graph += QStringLiteral("[4:v]setpts=2*PTS,setsar=1,format=yuv420p[v4];[5:a]%1[a0];[6:a]%1[a4];").arg(audio);
    graph += QStringLiteral("[t][a0][v1][a1][v2][a2][v3][a3][v4][a4]concat=n=5:v=1:a=1[cv][ca];[cv]fps=30[v]");
    args << "-filter_complex" << graph << "-map" << "[v]" << "-map" << "[ca]" << "-c:v" << "libx264" << "-crf" << "18"
         << "-c:a" << "aac" << "-q:a" << "1" << "file:" + target;
    const kespCProcessResult r = kespRunProcess(kespCToolResolver::ffmpeg(), args, -1);
    if (!kespProcessMadeFile(r, target))
        std::fprintf(stderr, "single run failed: %s\n", r.standardError.right(2000).constData());
    return kespProcessMadeFile(r, target);
}
}

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The export's work folder goes below the bench's own folder.
    qputenv("TMPDIR", folder.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1;
    kespCStdTempFolderConfig::ensureFolder(kespCStdTempFolderConfig::getInstance()->getPath());

    const QString clip = folder.path() + QStringLiteral("/source.mp4");
    const kespCProcessResult made = kespRunProcess(
        kespCToolResolver::ffmpeg(),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=14",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=14", "-c:v", "libx264", "-preset",
         "veryfast", "-g", "50", "-c:a", "aac", "-shortest", "file:" + clip},
        600000);
    if (!kespProcessMadeFile(made, clip)) {
        std::fprintf(stderr, "no source clip: %s\n", made.standardError.constData());
        return 1;
    }
    const QString textFile = folder.path() + QStringLiteral("/title.txt");
    QFile text(textFile);
    if (!text.open(QIODevice::WriteOnly))
        return 1;
    text.write(TITLE.toUtf8());
    text.close();

    std::printf("export of a 10 s 1920x1080 scene, 3 s title, 2 repetitions, 1 slow-motion copy (1/2x)\n");
    QList<double> serviceTimes;
    QList<double> singleTimes;
    double serviceLength = 0;
    double singleLength = 0;
    for (int run = 0; run < runs; ++run) {
        const QString serviceOut = folder.path() + QStringLiteral("/service-%1.mp4").arg(run);
        const QString singleOut = folder.path() + QStringLiteral("/single-%1.mp4").arg(run);
        QElapsedTimer clock;
        clock.start();
        if (!runService(clip, serviceOut)) {
            std::fprintf(stderr, "service export failed\n");
            return 1;
        }
        serviceTimes << clock.elapsed() / 1000.0;
        clock.restart();
        if (!runSingle(clip, textFile, singleOut))
            return 1;
        singleTimes << clock.elapsed() / 1000.0;
        serviceLength = probeDuration(serviceOut);
        singleLength = probeDuration(singleOut);
        std::printf("run %d: service %.2f s, single ffmpeg run %.2f s\n", run + 1, serviceTimes.last(), singleTimes.last());
        QFile::remove(serviceOut);
        QFile::remove(singleOut);
    }
    std::sort(serviceTimes.begin(), serviceTimes.end());
    std::sort(singleTimes.begin(), singleTimes.end());
    const double service = serviceTimes.at(serviceTimes.size() / 2);
    const double single = singleTimes.at(singleTimes.size() / 2);
    std::printf("output length: service %.2f s, single run %.2f s\n", serviceLength, singleLength);
    std::printf("median of %d: service %.2f s, single ffmpeg run %.2f s, ratio %.2f\n", runs, service, single,
                service / single);
    return 0;
}
