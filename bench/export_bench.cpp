// Export timing on this machine; prints times and ratios, judges nothing.
//
// "single": one 10 s scene of a 1920x1080 25 fps clip with sound, with a 3 s
// title, two repetitions and one slow-motion copy at half speed, exported
// by the export service, against the same output made by one single ffmpeg
// run (one filter graph, the same encoder settings).
//
// "project": a project of 20 scenes of 3 s of a 1280x720 25 fps clip in one
// file (mode 0), against the one-scene export of a 60 s scene of the same
// clip by the same service: the cost of cutting and joining many scenes
// over one.
//
//   build/bench/export_bench [runs] [single|project|all]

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

const int PROJECT_SCENES = 20;
const qint64 PROJECT_SCENE_MS = 3000;

bool makeSource(const QString& clip, const QString& size, int seconds)
{
    const kespCProcessResult made = kespRunProcess(
        kespCToolResolver::ffmpeg(),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds), "-f", "lavfi", "-i",
         QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds), "-c:v", "libx264", "-preset",
         "veryfast", "-g", "50", "-c:a", "aac", "-shortest", "file:" + clip},
        600000);
    if (!kespProcessMadeFile(made, clip))
        std::fprintf(stderr, "no source clip: %s\n", made.standardError.constData());
    return kespProcessMadeFile(made, clip);
}

// The project: one playlist of 20 scenes of 3 s, one after the other.
bool runProject(const QString& clip, const QString& target)
{
    kespCVideo video(clip);
    QList<kespITagElement*> tags;
    for (int i = 0; i < PROJECT_SCENES; ++i)
        tags << new kespCTagElement(&video, new kespCTagId(i + 1), 1000 + i * PROJECT_SCENE_MS,
                                    1000 + (i + 1) * PROJECT_SCENE_MS, nullptr, QString(), false);
    kespCPlaylist playlist(1, QStringLiteral("Kapitel"), &video, new QList<kespITagElement*>(tags));
    QList<kespIPlaylist*> playlists{&playlist};
    kespCPlaylistExportParams params(kespIConstants::EXPORT_MP4, 0, 0, 0, 0, true);
    bool ok = false;
    {
        kespCStableExportService service(&playlists, target, &params, 0, -1, -1, QString(), QString(), false, nullptr,
                                         nullptr);
        ok = service.startExportProcess();
    }
    qDeleteAll(tags);
    return ok;
}

// The same 60 s as one scene.
bool runOneLongScene(const QString& clip, const QString& target)
{
    kespCVideo video(clip);
    QList<kespITagElement*> tags{new kespCTagElement(&video, new kespCTagId(1), 1000,
                                                     1000 + PROJECT_SCENES * PROJECT_SCENE_MS, nullptr, QString(), false)};
    kespCPlaylist playlist(1, QStringLiteral("Szene"), &video, new QList<kespITagElement*>(tags));
    playlist.setPlaylistExportParams(new kespCPlaylistExportParams(kespIConstants::EXPORT_MP4, 0, 0, 0, 0, true));
    bool ok = false;
    {
        kespCStableExportService service(&playlist, target, -1, -1, QString(), QString(), false);
        ok = service.startExportProcess();
    }
    qDeleteAll(tags);
    return ok;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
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

int benchSingle(const QString& folder, int runs)
{
    const QString clip = folder + QStringLiteral("/source.mp4");
    if (!makeSource(clip, QStringLiteral("1920x1080"), 14))
        return 1;
    const QString textFile = folder + QStringLiteral("/title.txt");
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
        const QString serviceOut = folder + QStringLiteral("/service-%1.mp4").arg(run);
        const QString singleOut = folder + QStringLiteral("/single-%1.mp4").arg(run);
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
    const double service = median(serviceTimes);
    const double single = median(singleTimes);
    std::printf("output length: service %.2f s, single run %.2f s\n", serviceLength, singleLength);
    std::printf("median of %d: service %.2f s, single ffmpeg run %.2f s, ratio %.2f\n", runs, service, single,
                service / single);
    return 0;
}

int benchProject(const QString& folder, int runs)
{
    const QString clip = folder + QStringLiteral("/project-source.mp4");
    if (!makeSource(clip, QStringLiteral("1280x720"), 2 + int(PROJECT_SCENES * PROJECT_SCENE_MS / 1000)))
        return 1;
    std::printf("project of %d scenes of %.0f s (1280x720) in one file, against one scene of %.0f s\n", PROJECT_SCENES,
                PROJECT_SCENE_MS / 1000.0, PROJECT_SCENES * PROJECT_SCENE_MS / 1000.0);
    QList<double> projectTimes;
    QList<double> oneSceneTimes;
    double projectLength = 0;
    double oneSceneLength = 0;
    for (int run = 0; run < runs; ++run) {
        const QString projectOut = folder + QStringLiteral("/project-%1.mp4").arg(run);
        const QString oneSceneOut = folder + QStringLiteral("/onescene-%1.mp4").arg(run);
        QElapsedTimer clock;
        clock.start();
        if (!runProject(clip, projectOut)) {
            std::fprintf(stderr, "project export failed\n");
            return 1;
        }
        projectTimes << clock.elapsed() / 1000.0;
        clock.restart();
        if (!runOneLongScene(clip, oneSceneOut)) {
            std::fprintf(stderr, "one-scene export failed\n");
            return 1;
        }
        oneSceneTimes << clock.elapsed() / 1000.0;
        projectLength = probeDuration(projectOut);
        oneSceneLength = probeDuration(oneSceneOut);
        std::printf("run %d: project %.2f s, one scene %.2f s\n", run + 1, projectTimes.last(), oneSceneTimes.last());
        QFile::remove(projectOut);
        QFile::remove(oneSceneOut);
    }
    const double project = median(projectTimes);
    const double oneScene = median(oneSceneTimes);
    std::printf("output length: project %.2f s, one scene %.2f s\n", projectLength, oneSceneLength);
    std::printf("median of %d: project %.2f s, one scene %.2f s, ratio %.2f, %.3f s more per scene\n", runs, project,
                oneScene, project / oneScene, (project - oneScene) / PROJECT_SCENES);
    return 0;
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
    const QString which = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
    kespCStdTempFolderConfig::ensureFolder(kespCStdTempFolderConfig::getInstance()->getPath());
    int result = 0;
    if (which == QLatin1String("single") || which == QLatin1String("all"))
        result = benchSingle(folder.path(), runs);
    if (result == 0 && (which == QLatin1String("project") || which == QLatin1String("all")))
        result = benchProject(folder.path(), runs);
    return result;
}
