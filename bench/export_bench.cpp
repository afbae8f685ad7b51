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
#include <functional>
#include <memory>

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

// A playlist of `count` scenes of `sceneMs` each, one after the other from
// `start` on; it owns the scenes and the list.
struct ScenePlaylist
{
    ScenePlaylist(const QString& clip, const QString& name, int count, qint64 start, qint64 sceneMs)
        : video(clip)
    {
        for (int i = 0; i < count; ++i)
            tags << new kespCTagElement(&video, new kespCTagId(i + 1), start + i * sceneMs, start + (i + 1) * sceneMs,
                                        nullptr, QString(), false);
        playlist.reset(new kespCPlaylist(1, name, &video, new QList<kespITagElement*>(tags)));
    }
    ~ScenePlaylist()
    {
        // The scenes go first, as the main view frees them.
        qDeleteAll(tags);
        playlist.reset();
    }
    kespCVideo video;
    QList<kespITagElement*> tags;
    std::unique_ptr<kespCPlaylist> playlist;
};

bool exportPlaylist(kespCPlaylist& playlist, const QString& target)
{
    kespCStableExportService service(&playlist, target, -1, -1, QString(), QString(), false);
    return service.startExportProcess();
}

// The project: one playlist of 20 scenes of 3 s, one after the other.
bool runProject(const QString& clip, const QString& target)
{
    ScenePlaylist scenes(clip, QStringLiteral("Kapitel"), PROJECT_SCENES, 1000, PROJECT_SCENE_MS);
    QList<kespIPlaylist*> playlists{scenes.playlist.get()};
    kespCPlaylistExportParams params(kespIConstants::EXPORT_MP4, 0, 0, 0, 0, true);
    kespCStableExportService service(&playlists, target, &params, 0, -1, -1, QString(), QString(), false, nullptr,
                                     nullptr);
    return service.startExportProcess();
}

// The same 60 s as one scene.
bool runOneLongScene(const QString& clip, const QString& target)
{
    ScenePlaylist scene(clip, QStringLiteral("Szene"), 1, 1000, PROJECT_SCENES * PROJECT_SCENE_MS);
    scene.playlist->setPlaylistExportParams(new kespCPlaylistExportParams(kespIConstants::EXPORT_MP4, 0, 0, 0, 0, true));
    return exportPlaylist(*scene.playlist, target);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

bool runService(const QString& clip, const QString& target)
{
    ScenePlaylist scene(clip, QStringLiteral("Szene"), 1, SCENE_START, SCENE_END - SCENE_START);
    scene.playlist->setPlaylistExportParams(
        new kespCPlaylistExportParams(kespIConstants::EXPORTVIDEOFORMAT(0), 0, 2, 1, 0, false));
    scene.playlist->setPlaylistTitle(new kespCPlaylistTitle(TITLE, QString(), TITLE_MS, QStringLiteral("white"),
                                                            QStringLiteral("center"), QStringLiteral("center"),
                                                            QString()));
    return exportPlaylist(*scene.playlist, target);
}
// The same pieces in one graph: the title card (drawn at the frame size,
// at the clip's 25 fps like the service's), the scene three times, the
// scene at half speed (each frame twice) with silence, all joined and
// encoded once with the service's final settings (libx264 CRF 18, AAC
// -q:a 1) at the clip's rate, as the service's result runs.
bool runSingle(const QString& clip, const QString& textFile, const QString& target)
{
    const QString scene = kespCSafePaths::ffmpegInput(clip);
    const QString start = kespCStableExportService::toTimeArgument(SCENE_START);
    const QString length = kespCStableExportService::toTimeArgument(SCENE_END - SCENE_START);
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "color=c=black:s=1920x1080:r=25:d=3"};
    for (int copy = 0; copy < 4; ++copy)
        args << "-ss" << start << "-t" << length << "-i" << scene;
    args << "-f" << "lavfi" << "-t" << "3" << "-i" << "anullsrc=r=48000:cl=stereo";
    args << "-f" << "lavfi" << "-t" << "20" << "-i" << "anullsrc=r=48000:cl=stereo";
    const QString audio = QStringLiteral("aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo");
    QString graph = QStringLiteral("[0:v]drawtext=fontfile=") + kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile())
                    + QStringLiteral(":textfile=") + kespCSafePaths::escapeFilterPath(textFile)
                    + QStringLiteral(":expansion=none:fontsize=129:fontcolor=white:shadowcolor=black:shadowx=1:shadowy=1"
                                     ":x=(main_w-text_w)/2:y=((main_h-text_h)/2-text_h),setsar=1,format=yuv420p[t];");
    for (int copy = 1; copy <= 3; ++copy)
        graph += QStringLiteral("[%1:v]setsar=1,format=yuv420p[v%1];[%1:a]%2[a%1];").arg(copy).arg(audio);
    graph += QStringLiteral("[4:v]setpts=2*PTS,fps=25,setsar=1,format=yuv420p[v4];[5:a]%1[a0];[6:a]%1[a4];").arg(audio);
    graph += QStringLiteral("[t][a0][v1][a1][v2][a2][v3][a3][v4][a4]concat=n=5:v=1:a=1[cv][ca];[cv]fps=25[v]");
    args << "-filter_complex" << graph << "-map" << "[v]" << "-map" << "[ca]" << "-c:v" << "libx264" << "-crf" << "18"
         << "-c:a" << "aac" << "-q:a" << "1" << "file:" + target;
    const kespCProcessResult r = kespRunProcess(kespCToolResolver::ffmpeg(), args, -1);
    if (!kespProcessMadeFile(r, target))
        std::fprintf(stderr, "single run failed: %s\n", r.standardError.right(2000).constData());
    return kespProcessMadeFile(r, target);
}

// One way of making an export into the file it is given; false on failure.
struct Contender
{
    const char* name;
    std::function<bool(const QString&)> run;
};

// Runs both contenders `runs` times each, one after the other, and prints
// each run, the output lengths of the last and the medians with their
// ratio (first over second); `extra`, when given, adds to the last line.
bool comparePair(const QString& folder, int runs, const Contender& first, const Contender& second,
                 const std::function<QString(double, double)>& extra = {})
{
    const Contender* both[] = {&first, &second};
    QList<double> times[2];
    double lengths[2] = {0, 0};
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < 2; ++k) {
            const QString out = folder + QStringLiteral("/%1-%2.mp4").arg(QString::fromLatin1(both[k]->name)).arg(run);
            QElapsedTimer clock;
            clock.start();
            if (!both[k]->run(out)) {
                std::fprintf(stderr, "%s failed\n", both[k]->name);
                return false;
            }
            times[k] << clock.elapsed() / 1000.0;
            lengths[k] = probeDuration(out);
            QFile::remove(out);
        }
        std::printf("run %d: %s %.2f s, %s %.2f s\n", run + 1, first.name, times[0].last(), second.name,
                    times[1].last());
    }
    const double a = median(times[0]);
    const double b = median(times[1]);
    std::printf("output length: %s %.2f s, %s %.2f s\n", first.name, lengths[0], second.name, lengths[1]);
    std::printf("median of %d: %s %.2f s, %s %.2f s, ratio %.2f%s\n", runs, first.name, a, second.name, b, a / b,
                extra ? qPrintable(extra(a, b)) : "");
    return true;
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
    const bool ok = comparePair(folder, runs, {"service", [&](const QString& out) { return runService(clip, out); }},
                                {"single-ffmpeg-run", [&](const QString& out) { return runSingle(clip, textFile, out); }});
    return ok ? 0 : 1;
}

int benchProject(const QString& folder, int runs)
{
    const QString clip = folder + QStringLiteral("/project-source.mp4");
    if (!makeSource(clip, QStringLiteral("1280x720"), 2 + int(PROJECT_SCENES * PROJECT_SCENE_MS / 1000)))
        return 1;
    std::printf("project of %d scenes of %.0f s (1280x720) in one file, against one scene of %.0f s\n", PROJECT_SCENES,
                PROJECT_SCENE_MS / 1000.0, PROJECT_SCENES * PROJECT_SCENE_MS / 1000.0);
    const bool ok = comparePair(
        folder, runs, {"project", [&](const QString& out) { return runProject(clip, out); }},
        {"one-scene", [&](const QString& out) { return runOneLongScene(clip, out); }}, [](double project, double oneScene) {
            return QStringLiteral(", %1 s more per scene").arg((project - oneScene) / PROJECT_SCENES, 0, 'f', 3);
        });
    return ok ? 0 : 1;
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
