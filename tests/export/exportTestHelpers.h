#ifndef EXPORTTESTHELPERS_H
#define EXPORTTESTHELPERS_H

#include "kespCPlaylist.h"
#include "kespCProbeOutput.h"
#include "kespCProcess.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCStableExportService.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// Playlists of scenes of one clip, as the main view builds them for a
// marked range; the fixture owns everything.
struct kespExportFixture
{
    kespCVideo video;
    QList<kespITagElement *> tags;
    kespCPlaylist *playlist = nullptr;

    explicit kespExportFixture(const QString &clip, const QList<QPair<qint64, qint64>> &ranges = {{500, 1500}})
        : video(clip)
    {
        int id = 1;
        for (const auto &range : ranges)
            tags << new kespCTagElement(&video, new kespCTagId(id++), range.first, range.second, nullptr, QString(), false);
        playlist = new kespCPlaylist(1, QStringLiteral("Szene"), &video, new QList<kespITagElement *>(tags));
    }
    ~kespExportFixture()
    {
        delete playlist;
        qDeleteAll(tags);
    }
    void setParams(int repeat, int slowCopies, int slowParam, bool slowFirst,
                   kespIConstants::EXPORTVIDEOFORMAT format = kespIConstants::EXPORTVIDEOFORMAT(0), int quality = 8)
    {
        playlist->setPlaylistExportParams(
            new kespCPlaylistExportParams(format, quality, repeat, slowCopies, slowParam, slowFirst));
    }
    void setTitle(const QString &mainTitle, qint64 duration, const QString &image = QString())
    {
        playlist->setPlaylistTitle(new kespCPlaylistTitle(mainTitle, QString(), duration, QStringLiteral("white"),
                                                          QStringLiteral("center"), QStringLiteral("center"), image));
    }
};

// What the service reported, in order: "step", "auto", "delivered",
// "finished", "success", "fail".
struct kespExportRun
{
    bool result = false;
    QStringList events;
    QString delivered;
};

inline kespExportRun kespRunExport(kespCStableExportService &service)
{
    kespExportRun run;
    QObject::connect(&service, &kespCStableExportService::incrementExportProgress, [&run]() { run.events << "step"; });
    QObject::connect(&service, &kespCStableExportService::finishedSignal, [&run]() { run.events << "finished"; });
    QObject::connect(&service, &kespCStableExportService::successSignal, [&run]() { run.events << "success"; });
    QObject::connect(&service, &kespCStableExportService::failSignal, [&run]() { run.events << "fail"; });
    QObject::connect(&service, &kespCStableExportService::startAutoIncrementation, [&run]() { run.events << "auto"; });
    QObject::connect(&service, &kespCStableExportService::deliveredSignal, [&run](const QString &file) {
        run.events << "delivered";
        run.delivered = file;
    });
    run.result = service.startExportProcess();
    QObject::disconnect(&service, nullptr, nullptr, nullptr);
    return run;
}

// The two clips the export tests cut from most, 2 s at 320x240 in the test
// root: "sound.mp4" with a tone and "silent.mp4" without sound (an empty
// path where ffmpeg failed).
struct kespSoundAndSilentClips
{
    QString sound;
    QString silent;
};

inline kespSoundAndSilentClips kespMakeSoundAndSilentClips()
{
    kespClipSpec sound;
    sound.name = QStringLiteral("sound.mp4");
    sound.seconds = 2.0;
    kespClipSpec silent = sound;
    silent.name = QStringLiteral("silent.mp4");
    silent.audio = false;
    return {kespMakeClip(kespTestRoot(), sound), kespMakeClip(kespTestRoot(), silent)};
}

// The clip most export tests cut from: "clip.mp4", 2 s at 320x240 with a
// tone, in the test root (an empty path where ffmpeg failed). The work
// folder is made as well.
inline QString kespMakeExportClip()
{
    kespClipSpec spec;
    spec.name = QStringLiteral("clip.mp4");
    spec.seconds = 2.0;
    const QString clip = kespMakeClip(kespTestRoot(), spec);
    if (!kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()))
        return QString();
    return clip;
}

// The export folders that runs left in the work folder.
inline QStringList kespExportFoldersLeft()
{
    return kespWorkFolderEntries().filter(QRegularExpression(QStringLiteral("^export-")));
}

// Bounds that end a hung child quickly. On a loaded machine a real step
// may outlast them too: where that would change the outcome of a test, take
// kespScaledTimeouts() instead.
inline kespCStableExportService::ChildTimeouts kespShortTimeouts(int baseMs = 800)
{
    kespCStableExportService::ChildTimeouts timeouts;
    timeouts.baseMs = baseMs;
    timeouts.msPerMediaMs = 1;
    timeouts.probeMs = 300;
    return timeouts;
}

// Bounds that scale with the machine as it is: referenceMs is what a whole
// export of the test's own kind took just before, with the default bounds.
// One child may take twice that (at least 2 s), far more than any real step
// of such an export needs however loaded the machine, and still ends a hung
// child within seconds.
inline kespCStableExportService::ChildTimeouts kespScaledTimeouts(qint64 referenceMs)
{
    kespCStableExportService::ChildTimeouts timeouts;
    timeouts.baseMs = int(qBound<qint64>(2000, 2 * referenceMs, 60000));
    timeouts.msPerMediaMs = 1;
    timeouts.probeMs = timeouts.baseMs;
    return timeouts;
}

// A clip of 320x240 whose every frame shows its own number as eight bars
// across the picture (bar b, from the left, white when bit b of the number
// is set), with a tone when `audio`: what an export test reads back frame by
// frame to see which frames of the source are in the result, in which order
// and how often. Frame n stands at n / fps seconds. Empty when ffmpeg failed.
inline QString kespMakeFrameNumberClip(const QString &name, double seconds, bool audio = true, int fps = 25)
{
    const QString out = kespTestRoot() + QStringLiteral("/") + name;
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("nullsrc=size=320x240:rate=%1:duration=%2,"
                                    "geq=lum='255*mod(floor(N/pow(2\\,floor(X/40)))\\,2)':cb=128:cr=128")
                         .arg(fps)
                         .arg(seconds)};
    if (audio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds);
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:v") << QStringLiteral("libx264")
         << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-g") << QStringLiteral("25");
    if (audio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    args << QStringLiteral("file:") + out;
    const kespCProcessResult made = kespRunProcess(kespTestFfmpeg(), args, 120000);
    return kespProcessMadeFile(made, out) ? out : QString();
}

// The number each frame of a video shows (kespMakeFrameNumberClip, or any
// picture of `bars` bars of one width across), in the order the frames are
// decoded; empty when the video cannot be read.
inline QList<int> kespFrameNumbers(const QString &video, int bars = 8)
{
    // A frame scaled to ten pixels a bar and 8 rows: the middles of the bars.
    const int width = 10 * bars;
    const kespCProcessResult read =
        kespRunProcess(kespTestFfmpeg(),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("file:") + video,
                        QStringLiteral("-vf"), QStringLiteral("scale=%1:8").arg(width), QStringLiteral("-pix_fmt"),
                        QStringLiteral("gray"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("pipe:1")},
                       120000);
    QList<int> numbers;
    if (!read.ok())
        return numbers;
    const QByteArray &pixels = read.standardOutput;
    const int frameBytes = width * 8;
    for (int at = 0; at + frameBytes <= pixels.size(); at += frameBytes) {
        int number = 0;
        for (int bit = 0; bit < bars; ++bit) {
            if (uchar(pixels.at(at + 4 * width + bit * 10 + 5)) > 128)
                number |= 1 << bit;
        }
        numbers << number;
    }
    return numbers;
}

// The frames of a video's first picture stream as decoded; -1 when it
// cannot be read.
inline int kespVideoFrameCount(const QString &video)
{
    const kespCProcessResult read = kespRunProcess(
        kespTestFfprobe(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
         QStringLiteral("-count_frames"), QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
         QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"), QStringLiteral("file:") + video},
        120000);
    bool ok = false;
    const int frames = kespCProbeOutput::firstAnswer(read.standardOutput).toInt(&ok);
    return read.ok() && ok ? frames : -1;
}

// The samples of a video's sound as a player decodes them one after the
// other (at 48 kHz); -1 when it cannot be read.
inline qint64 kespSoundSamples(const QString &video)
{
    const kespCProcessResult read =
        kespRunProcess(kespTestFfmpeg(),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("file:") + video,
                        QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                        QStringLiteral("48000"), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("pipe:1")},
                       120000);
    return read.ok() ? read.standardOutput.size() / 2 : -1;
}

// The frame rate a video's first picture stream declares ("25/1").
inline QString kespVideoFrameRate(const QString &video)
{
    const kespCProcessResult read = kespRunProcess(
        kespTestFfprobe(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
         QStringLiteral("-show_entries"), QStringLiteral("stream=r_frame_rate"), QStringLiteral("-of"),
         QStringLiteral("default=noprint_wrappers=1:nokey=1"), QStringLiteral("file:") + video},
        30000);
    return kespCProbeOutput::firstAnswer(read.standardOutput);
}

// Frame numbers as runs of one number: (number, how many frames in a row).
inline QList<QPair<int, int>> kespRuns(const QList<int> &numbers)
{
    QList<QPair<int, int>> runs;
    for (int number : numbers) {
        if (!runs.isEmpty() && runs.last().first == number)
            ++runs.last().second;
        else
            runs.append(qMakePair(number, 1));
    }
    return runs;
}

inline QString kespRunsText(const QList<QPair<int, int>> &runs)
{
    QStringList parts;
    for (const auto &run : runs)
        parts << (run.second == 1 ? QString::number(run.first) : QStringLiteral("%1x%2").arg(run.first).arg(run.second));
    return parts.join(QLatin1Char(' '));
}

#endif // EXPORTTESTHELPERS_H
