/*
 * Turns one playlist, or a list of playlists, into finished video files by running ffmpeg step by
 * step. Scenes are cut into MP4 clips, the clips are named in a text list, ffmpeg's concat demuxer
 * joins them, a title card may be worked in, and the result is moved or converted and then
 * delivered to the target. The steps hand over through fields: the open list, the path of the
 * joined video, the path of the waiting result and a map of playing times, so their order is
 * fixed. The encoder must be settled and the run's own folder made before the first cut. A project
 * repeats the playlist steps for its entries, then either joins the results or delivers them one
 * by one.
 */
#include "kespCMarnExportService.h"

#include "kespCEarlierExportSteps.h"
#include "kespCExportNames.h"
#include "kespCLogService.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespIPathConfig.h"
#include "kespIPlaylist.h"
#include "kespIVideo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// The lists hold bare file names, and ffmpeg looks these up relative to the folder of the list. A
// list therefore has to lie in the same folder as its clips: the scene and title lists in the
// run's folder, the project list in the elements folder.
const QString SCENE_LIST = QStringLiteral("mergePlaylistSzenes.txt");
const QString TITLE_LIST = QStringLiteral("mergePlaylistTitle.txt");
const QString PROJECT_LIST = QStringLiteral("mergeExportVideoSzenes.txt");
const QString ELEMENTS_FOLDER = QStringLiteral("cutExportScenes");
// The result waits under a fixed stem: a target named like one of the work
// files ("mergedOutput.mp4", "finalExportElement_0.mp4") must not become
// one of them. Only the suffix counts, it picks the container.
const QString ENCODED_STEM = QStringLiteral("encodedExport");

// The file name up to its first dot.
QString baseName(const QString &path) { return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0); }

// An empty path stays empty, so that the later checks for a missing target still see it. Any other
// path is made absolute at construction and no longer depends on the current directory when the
// run starts.
QString absoluteTarget(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// Only qualities 0 and 4 name a video bit rate. For the others the list is empty, no -b:v is
// passed and the encoder keeps its own default.
QStringList ratePair(int quality)
{
    if (quality == 0)
        return {QStringLiteral("-b:v"), QStringLiteral("3000k")};
    if (quality == 4)
        return {QStringLiteral("-b:v"), QStringLiteral("2200k")};
    return {};
}

// aac stands in for libvo_aacenc, which no ffmpeg of today has.
QStringList otherBuildSet(int quality)
{
    return QStringList{QStringLiteral("-c:v"), QStringLiteral("libopenh264"), QStringLiteral("-c:a"), QStringLiteral("aac")}
           + ratePair(quality);
}
}

// The playlist's format, quality, repetitions, title and scenes are read here, not at the start of
// the run. The playlist is kept by pointer and must outlive the run.
kespCMarnExportService::kespCMarnExportService(kespIPlaylist &playlist, QString exportVideoFile)
    : QObject(nullptr)
{
    auto *log = new kespCLogService();
    log->setParent(this);
    logService = log;
    checkForGplFFMPEG();
    this->playlist = &playlist;
    this->exportVideoFile = absoluteTarget(exportVideoFile);
    readPlaylist(&playlist, true);
    workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    singlePlaylistMode = true;
    exportCanceled = false;
}

// The list is kept by pointer, so it and its playlists must outlive the run; their settings are
// read only when their turn comes. With exportInOneVideo the path names the target file, without
// it the folder that receives one file per playlist.
kespCMarnExportService::kespCMarnExportService(QList<kespIPlaylist *> *playlists, QString exportVideoFile,
                                               bool exportInOneVideo, int quality)
    : QObject(nullptr)
{
    auto *log = new kespCLogService();
    log->setParent(this);
    logService = log;
    workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    exportQuality = quality;
    checkForGplFFMPEG();
    this->playlists = playlists;
    this->exportVideoFile = absoluteTarget(exportVideoFile);
    singlePlaylistMode = false;
    this->exportInOneVideo = exportInOneVideo;
    exportCanceled = false;
}

kespCMarnExportService::~kespCMarnExportService()
{
    // The list files are closed and the folder is gone before the streams are deleted. The streams
    // refer to the two member files, which live until this body has ended. Deleting the log here
    // also takes it off this object's children, so it is not deleted twice.
    removeExportFolder();
    delete sceneListStream;
    delete projectListStream;
    delete logService;
}

// Loads the fields that the cutting steps work from. With withQuality false, exportQuality keeps
// the value from the constructor. Title and scene list are borrowed from the playlist and not
// deleted here.
void kespCMarnExportService::readPlaylist(kespIPlaylist *entry, bool withQuality)
{
    playlist = entry;
    if (kespCPlaylistExportParams *params = entry->getPlaylistExportParams()) {
        exportVideoFormat = params->getExportVideoFormat();
        if (withQuality)
            exportQuality = params->getExportQuality();
        repeatNumber = params->getRepeatNumber();
        slowMotionNumber = params->getSlowMotionNumber();
        slowMotionParam = params->getSlowMotionParam();
        slowMotionFirst = params->showSlowMotionFirst();
    }
    playlistTitle = entry->getPlaylistTitle();
    seekList = entry->getSeekList();
}

// ---------------------------------------------------------------- the run

void kespCMarnExportService::cancelExport()
{
    // Only raises the flag; the run itself ends at the next isCanceled() or inside a call that was
    // given the flag's address. The start of a run does not lower it, so a cancel that arrives
    // before the start still counts.
    exportCanceled = true;
}

void kespCMarnExportService::ffmpegErrorSlot(QProcess::ProcessError error)
{
    Q_UNUSED(error);
}

// Runs the whole export on the calling thread and returns when it is over. A failure of the
// encoder question or of the folder leaves ok false and skips the export. One of successSignal and
// failSignal is emitted, then finishedSignal in either case, and the return value agrees with
// them.
bool kespCMarnExportService::startExportProcess()
{
    // Drops what an earlier run of this object left and empties tempPath. The test below relies on
    // that: if no encoder is found, tempPath stays empty and nothing is exported.
    removeExportFolder();
    bool ok = false;
    // Nothing is cut for a program that cannot encode.
    if (chooseH264Encoder())
        tempPath = kespCStableExportService::createOwnExportFolder(workFolder, logService);
    if (!tempPath.isEmpty()) {
        cleanTempDir();
        ok = singlePlaylistMode ? exportSinglePlaylist() : exportExportVideoProject();
    }
    // Gone before anyone hears of the end.
    removeExportFolder();
    if (ok)
        emit successSignal();
    else
        emit failSignal();
    emit finishedSignal();
    return ok;
}

// Used for the single playlist and for each file of a project that is exported to separate files.
// exportVideoFile must name a file by now, since its suffix decides the name of the waiting
// result.
bool kespCMarnExportService::exportSinglePlaylist()
{
    if (QFileInfo(exportVideoFile).fileName().isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no target file given."));
        return false;
    }
    tempExportFile = encodedFileIn(tempPath);
    return cutSinglePlaylist() && copyFinalExportVideo();
}

// Takes the current playlist from scenes to a finished file at tempExportFile, which the caller
// must have set beforehand. The playlist fields must be loaded as well. Nothing is delivered here,
// so a project can use the same steps for its elements.
bool kespCMarnExportService::cutSinglePlaylist()
{
    sceneListPath = QDir::fromNativeSeparators(tempPath + QLatin1Char('/') + SCENE_LIST);
    if (!openList(sceneListFile, sceneListPath))
        return false;
    delete sceneListStream;
    sceneListStream = new QTextStream(&sceneListFile);
    sceneListStream->setCodec("UTF-8");
    sceneListMediaMs = 0;
    const bool cut = cutPlaylistSzenes();
    // ffmpeg reads the list from disk, so buffered lines have to be written and the file closed
    // before the join. This happens after a failed cut too, which leaves the file closed for the
    // next use.
    sceneListStream->flush();
    sceneListFile.close();
    if (!cut)
        return false;
    if (!mergePlaylistSzenes())
        return false;
    if (playlistTitle && playlistTitle->getDuration() > 0 && !includePlaylistTitle())
        return false;
    return finishMergedVideo();
}

bool kespCMarnExportService::finishMergedVideo()
{
    // MP4 and MOV take the joined MP4 as it is.
    if (exportVideoFormat == 0 || exportVideoFormat == 2)
        return moveMergedVideo();
    return convertExportVideo();
}

// Not a plain query: when the flag is up, it also deletes the work files in the run's folder. A
// caller that gets true must stop at once, because its clips are gone.
bool kespCMarnExportService::isCanceled()
{
    if (!exportCanceled)
        return false;
    logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: exportCanceled!"));
    cleanTempExportPath();
    return true;
}

void kespCMarnExportService::checkForGplFFMPEG()
{
    ffmpegProgram = kespCToolResolver::encodingFfmpeg();
}

bool kespCMarnExportService::chooseH264Encoder()
{
    // Asked of the program on the worker thread, when the run starts: the
    // question runs ffmpeg, which must not hold up the window that builds
    // the service.
    if (gplChecked)
        return true;
    // The wait is bounded by the larger of two limits: with baseMs 30000 and probeMs 5000 it would
    // be 50000 ms. Only a clear answer is remembered through gplChecked; after a failure the next
    // call asks again.
    const kespCToolResolver::H264Encoder encoder = kespCToolResolver::h264Encoder(
        ffmpegProgram, qMax(childTimeouts.baseMs, 10 * childTimeouts.probeMs), &exportCanceled);
    if (encoder == kespCToolResolver::NoH264Encoder) {
        logService->createMessage(kespILogService::FATAL,
                                  QStringLiteral("VideoExport: Das ffmpeg-Programm ") + ffmpegProgram
                                      + QStringLiteral(" hat keinen H.264-Encoder (weder libx264 noch libopenh264)."));
        return false;
    }
    if (encoder == kespCToolResolver::H264EncoderUnknown) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: Das ffmpeg-Programm ") + ffmpegProgram
                                                              + QStringLiteral(" läuft nicht oder nennt seine Encoder nicht."));
        return false;
    }
    gplFfmpeg = encoder == kespCToolResolver::Libx264;
    gplChecked = true;
    return true;
}

// True for libx264 only. During a run the answer is already stored, because startExportProcess()
// asks before the first cut, so calling this in every step starts no further ffmpeg.
bool kespCMarnExportService::gplBuild()
{
    return chooseH264Encoder() && gplFfmpeg;
}

// The cut is where the chosen quality takes effect with libx264: -crf is quality * 5 + 1, so 0
// gives 1, 1 gives 6 and 4 gives 21, and a lower number means a better picture. "-strict -2"
// admits the aac encoder in ffmpeg builds that still class it as experimental.
QStringList kespCMarnExportService::cutSet(bool gpl, int quality)
{
    if (!gpl)
        return otherBuildSet(quality);
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-strict"), QStringLiteral("-2"), QStringLiteral("-crf"), QString::number(quality * 5 + 1),
            QStringLiteral("-q:a"), QString::number(quality)};
}

// For steps that read clips already encoded once. With libx264 the quality is ignored and -crf is
// fixed at 1, so that repeated encoding costs little more of the picture. The other encoder gets
// the same set as for cutting.
QStringList kespCMarnExportService::reEncodeSet(bool gpl, int quality)
{
    if (!gpl)
        return otherBuildSet(quality);
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-strict"), QStringLiteral("-2"), QStringLiteral("-crf"), QStringLiteral("1"),
            QStringLiteral("-q:a"), QStringLiteral("0")};
}

// The extra flag puts the codec headers into the container's global header instead of repeating
// them in the stream. It is added for the libopenh264 set alone.
QStringList kespCMarnExportService::joinSet(bool gpl, int quality)
{
    QStringList set = reEncodeSet(gpl, quality);
    if (!gpl)
        set << QStringLiteral("-flags") << QStringLiteral("+global_header");
    return set;
}

// Every encoding step passes through here, so the waits, the log and cancelling are handled alike.
// mediaMs is the playing time ffmpeg has to work through, which can be longer than the output.
bool kespCMarnExportService::runFfmpeg(const QStringList &arguments, const QString &outputFile, qint64 mediaMs,
                                       int *status)
{
    return kespCEarlierExportSteps::runFfmpeg(ffmpegProgram, arguments, outputFile, childTimeouts, mediaMs, clipMediaMs,
                                              logService, status, &exportCanceled);
}

// The list must be flushed and closed before this call. The clips are encoded again, not copied as
// streams. No "-safe 0" is given, so the entries have to stay plain relative names.
bool kespCMarnExportService::joinListed(const QString &listPath, const QString &output, qint64 mediaMs)
{
    QStringList args{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-i"),
                     kespCEarlierExportSteps::fileArgument(listPath)};
    args << joinSet(gplBuild(), exportQuality) << kespCEarlierExportSteps::fileArgument(output);
    return runFfmpeg(args, output, mediaMs);
}

// The run occupies its thread, so a queued cancelExport() can only be delivered while events are
// processed here. In the cutting loop this therefore comes before isCanceled(); the other way
// round, a waiting cancel would be noticed one scene late.
void kespCMarnExportService::stepProgress()
{
    emit incrementExportProgress();
    QCoreApplication::processEvents();
}

// Closing first lets a member file serve one playlist after another, as the name of an open file
// must not be changed. Truncating drops the lines of the playlist before.
bool kespCMarnExportService::openList(QFile &file, const QString &path)
{
    file.close();
    file.setFileName(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return true;
    logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: the list cannot be written: ") + path);
    return false;
}

// The name is written without quotes, so it must not contain blanks or quote marks. A count of
// zero or less writes nothing.
void kespCMarnExportService::writeListLine(QTextStream *stream, const QString &clipName, int times)
{
    for (int k = 0; k < times; ++k)
        *stream << QStringLiteral("file ") << clipName << QStringLiteral("\n");
}

// Keeps the summed playing time in step with the lines written; the join is given this sum. A 4000
// ms clip listed once and then twice more adds 12000 ms. A negative count writes no line, hence
// the qMax, which stops it from lowering the sum.
void kespCMarnExportService::listClip(const QString &clipName, int times, qint64 clipMs)
{
    writeListLine(sceneListStream, clipName, times);
    sceneListMediaMs += qMax(0, times) * clipMs;
}

QString kespCMarnExportService::workFile(const QString &name) const
{
    return QDir::toNativeSeparators(tempPath + QLatin1Char('/') + name);
}

// For a target "final.mov" this gives "encodedExport.mov", for one without a suffix just
// "encodedExport".
QString kespCMarnExportService::encodedFileIn(const QString &folder) const
{
    const QString suffix = QFileInfo(exportVideoFile).suffix();
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + ENCODED_STEM
                                    + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

// Called between the playlists of a project, while finished elements wait in the folder below.
// Those must outlast this call, so it is meant for the files directly in the run's folder.
void kespCMarnExportService::cleanTempExportPath()
{
    kespCEarlierExportSteps::removeFilesIn(tempPath);
}

void kespCMarnExportService::cleanTempDir()
{
    // Without this test an empty tempPath would turn the path into a folder at the root of the
    // drive.
    if (!tempPath.isEmpty())
        QDir(tempPath + QLatin1Char('/') + ELEMENTS_FOLDER).removeRecursively();
}

void kespCMarnExportService::removeExportFolder()
{
    // Some platforms refuse to delete a file that is still open, so both lists are closed before
    // the folder goes.
    sceneListFile.close();
    projectListFile.close();
    // QDir takes an empty path as the current directory, so going on here would delete that.
    // Clearing tempPath below makes a second call harmless.
    if (tempPath.isEmpty())
        return;
    QDir(tempPath).removeRecursively();
    tempPath.clear();
}

// ------------------------------------------- scenes, repetitions, slow motion

bool kespCMarnExportService::cutPlaylistSzenes()
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: cutting playlistSzenes."));
    if (!seekList)
        return true;
    for (int i = 0; i < seekList->size(); ++i) {
        stepProgress();
        if (isCanceled())
            return false;
        const auto *entry = seekList->at(i);
        // One incomplete entry ends the whole export; no scene is skipped silently.
        if (!entry || !entry->first || !entry->second) {
            logService->createMessage(kespILogService::FATAL,
                                      QStringLiteral("VideoExport: scene %1 has no video.").arg(i));
            return false;
        }
        if (!cutVideoSzene(i, entry->second->getVideoFilePath(), entry->first->first, entry->first->second))
            return false;
    }
    return true;
}

bool kespCMarnExportService::cutVideoSzene(int index, QString videoPath, qint64 start, qint64 end)
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: cutSzene ") + QString::number(index));
    // Times are in milliseconds. A negative start, or an end at or before the start, is refused
    // before ffmpeg runs.
    const qint64 length = end - start;
    if (start < 0 || length <= 0) {
        logService->createMessage(kespILogService::FATAL,
                                  QStringLiteral("VideoExport: scene %1 has no length.").arg(index));
        return false;
    }
    // The start is split in two: -ss before -i jumps quickly to a point ahead of the scene, -ss
    // after -i decodes from there and drops frames up to the exact start.
    const kespCEarlierExportSteps::SeekSplit seek = kespCEarlierExportSteps::splitSeek(start);
    const QString name = QStringLiteral("tempOut") + QString::number(index) + QStringLiteral(".mp4");
    const QString output = workFile(name);
    QStringList args{QStringLiteral("-y"), QStringLiteral("-ss"), seek.inputSeek, QStringLiteral("-i"),
                     kespCSafePaths::ffmpegInput(videoPath), QStringLiteral("-ss"), seek.outputSeek,
                     QStringLiteral("-t"), kespCStableExportService::toTimeArgument(length)};
    args << cutSet(gplBuild(), exportQuality) << kespCEarlierExportSteps::fileArgument(output);
    // The time for the run includes this lead-in. A scene from 10000 to 15000 counts 10000 + 5000
    // = 15000 ms, one from 60000 to 65000 counts 30999 + 5000 = 35999 ms.
    int status = 0;
    // The output seek decodes up to 31 s before the scene.
    if (!runFfmpeg(args, output, qMin<qint64>(start, 30999) + length, &status)) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("FFMPEG failed") + QString::number(status));
        logService->createMessage(kespILogService::FATAL, QStringLiteral("FFMPEG command:") + ffmpegProgram);
        return false;
    }
    // Stores the length of the clip itself, without the lead-in counted above, because the
    // slow-motion step multiplies this value.
    clipMediaMs.insert(output, length);
    // The scene, then its repetitions, with the slow-motion copies before
    // or after them.
    listClip(name, 1, length);
    // With two repetitions and one slow-motion copy, scene 0 is listed as tempOut0, tempOut0sm,
    // tempOut0, tempOut0 when slow motion comes first, otherwise as tempOut0 three times and then
    // tempOut0sm. The order of the calls below is the order in the video.
    const bool slowMotion = slowMotionNumber >= 1;
    if (slowMotion && slowMotionFirst && !createSlowMotionSzene(output))
        return false;
    listClip(name, repeatNumber, length);
    return !slowMotion || slowMotionFirst || createSlowMotionSzene(output);
}

// The clip must be given by the same path under which its length was stored, otherwise the length
// reads as 0. One slow copy is encoded and then listed slowMotionNumber times, so further copies
// cost no further run here.
bool kespCMarnExportService::createSlowMotionSzene(QString clip)
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: create slowMotion of szene"));
    const QString name = baseName(clip) + QStringLiteral("sm.mp4");
    const QString output = workFile(name);
    // The factor stretches the timestamps and the expected length alike: a 4000 ms clip at factor
    // 2 counts as 8000 ms. The copy of tempOut3.mp4 is named tempOut3sm.mp4.
    const int factor = kespCPlaylistExportParams::slowMotionFactor(slowMotionParam);
    QStringList args{QStringLiteral("-y"),
                     QStringLiteral("-i"),
                     kespCEarlierExportSteps::fileArgument(clip),
                     QStringLiteral("-q:a"),
                     QStringLiteral("0"),
                     QStringLiteral("-vf"),
                     QStringLiteral("setpts=%1*PTS").arg(factor),
                     QStringLiteral("-af"),
                     QStringLiteral("asetpts=%1*PTS").arg(factor)};
    args << reEncodeSet(gplBuild(), exportQuality) << kespCEarlierExportSteps::fileArgument(output);
    const qint64 slowMs = clipMediaMs.value(clip) * factor;
    if (!runFfmpeg(args, output, slowMs))
        return false;
    listClip(name, slowMotionNumber, slowMs);
    return true;
}

// --------------------------------------- joining, title, conversion, delivery

bool kespCMarnExportService::mergePlaylistSzenes()
{
    stepProgress();
    // The title, the move and the conversion all find the joined video through this field.
    mergedVideoPath = workFile(QStringLiteral("mergedOutput.mp4"));
    return joinListed(sceneListPath, mergedVideoPath, sceneListMediaMs);
}

bool kespCMarnExportService::includePlaylistTitle()
{
    if (isCanceled())
        return false;
    stepProgress();
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: including video title"));
    // Whole seconds, rounded down: 3700 ms gives 3. The joined video is split at this point, the
    // opening is encoded with the title, the rest without it, and both are joined again under the
    // old name, so later steps need not know whether there was a title.
    const qint64 seconds = playlistTitle->getDuration() / 1000;
    // The title is drawn over whole seconds: under one there is nothing to
    // draw on (a run of "-t 0" writes no stream), and the joined video stays
    // as it is.
    if (seconds <= 0) {
        logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: the title lasts under a second."));
        return true;
    }
    const QString titleListPath = QDir::fromNativeSeparators(tempPath + QLatin1Char('/') + TITLE_LIST);
    QFile titleListFile;
    if (!openList(titleListFile, titleListPath))
        return false;
    QTextStream titleList(&titleListFile);
    titleList.setCodec("UTF-8");
    const qint64 mergedMs = clipMediaMs.value(mergedVideoPath);
    const bool gpl = gplBuild();

    logService->createMessage(kespILogService::INFO, QStringLiteral("Cutting Title Video"));
    const QString opening = workFile(QStringLiteral("finalTextOut.mp4"));
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), kespCEarlierExportSteps::fileArgument(mergedVideoPath)};
    args << playlistTitle->getFFMPEGarguments() << reEncodeSet(gpl, exportQuality)
         << kespCEarlierExportSteps::fileArgument(opening);
    for (const QString &argument : qAsConst(args))
        logService->createMessage(kespILogService::INFO, argument);
    // The opening is no longer than the title or the video, whichever is shorter: for a 20000 ms
    // video and 3 seconds of title, 3000 ms.
    if (!runFfmpeg(args, opening, qMin(mergedMs, seconds * 1000)))
        return false;
    writeListLine(&titleList, QStringLiteral("finalTextOut.mp4"), 1);
    logService->createMessage(kespILogService::INFO, QStringLiteral("Cutting rest Video"));
    const QString rest = workFile(QStringLiteral("finalVideoOut.mp4"));
    // Here -ss stands after -i, so ffmpeg decodes from the beginning and discards up to the cut.
    // That is why the run below is given the full length of the joined video and not just the
    // remainder.
    args = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), kespCEarlierExportSteps::fileArgument(mergedVideoPath),
                       QStringLiteral("-ss"), QString::number(seconds)};
    args << reEncodeSet(gpl, exportQuality) << kespCEarlierExportSteps::fileArgument(rest);
    if (!runFfmpeg(args, rest, mergedMs))
        return false;
    writeListLine(&titleList, QStringLiteral("finalVideoOut.mp4"), 1);
    titleList.flush();
    titleListFile.close();
    // Both parts were read from this file, so it can go only now. The join then writes a new one
    // to the same path.
    QFile::remove(mergedVideoPath);
    return joinListed(titleListPath, mergedVideoPath, mergedMs);
}

bool kespCMarnExportService::convertExportVideo()
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("Video wird konvertiert."));
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), kespCEarlierExportSteps::fileArgument(mergedVideoPath)};
    args << joinSet(gplBuild(), exportQuality) << kespCEarlierExportSteps::fileArgument(tempExportFile);
    return runFfmpeg(args, tempExportFile, clipMediaMs.value(mergedVideoPath));
}

bool kespCMarnExportService::moveMergedVideo()
{
    // QFile::rename() does not replace an existing file, so the place has to be free first.
    QFile::remove(tempExportFile);
    if (!QFile::rename(mergedVideoPath, tempExportFile)) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: the joined video is missing."));
        return false;
    }
    // The length moves along with the file, since the project adds up its elements by looking up
    // tempExportFile.
    clipMediaMs.insert(tempExportFile, clipMediaMs.value(mergedVideoPath));
    return true;
}

bool kespCMarnExportService::copyFinalExportVideo()
{
    // The target is passed by address because delivery may settle on another name. The signal
    // below must come afterwards to carry the name really used; a project of separate files emits
    // it once for each file delivered.
    if (!kespCEarlierExportSteps::deliver(tempExportFile, &exportVideoFile, 10 * childTimeouts.probeMs, logService,
                                          &exportCanceled))
        return false;
    emit deliveredSignal(exportVideoFile);
    return true;
}

// ------------------------------------------------------------ the project

bool kespCMarnExportService::exportExportVideoProject()
{
    if (!playlists) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no playlists given."));
        return false;
    }
    return exportInOneVideo ? exportProjectToOneFile() : exportProjectToSingleFiles();
}

// Builds one element per playlist in a subfolder, joins the elements and finishes the joined video
// like that of a single playlist. The subfolder keeps finished elements apart from the work files
// that are cleared between playlists.
bool kespCMarnExportService::exportProjectToOneFile()
{
    if (QFileInfo(exportVideoFile).fileName().isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no target file given."));
        return false;
    }
    const QString elements = QDir::toNativeSeparators(tempPath + QLatin1Char('/') + ELEMENTS_FOLDER);
    if (!QDir().mkpath(elements)) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: cannot make ") + elements);
        return false;
    }
    projectListPath = QDir::fromNativeSeparators(elements + QLatin1Char('/') + PROJECT_LIST);
    if (!openList(projectListFile, projectListPath))
        return false;
    delete projectListStream;
    projectListStream = new QTextStream(&projectListFile);
    projectListStream->setCodec("UTF-8");
    projectListMediaMs = 0;
    const QString suffix = QFileInfo(exportVideoFile).suffix();
    for (int n = 0; n < playlists->size(); ++n) {
        kespIPlaylist *entry = playlists->at(n);
        if (!entry)
            continue;
        // The quality given to the project holds for every playlist.
        readPlaylist(entry, false);
        // Numbered by position in the list, so a skipped null entry leaves a gap: with entry 1
        // missing, elements 0 and 2 are made.
        const QString element = QStringLiteral("finalExportElement_") + QString::number(n) + QLatin1Char('.') + suffix;
        tempExportFile = QDir::toNativeSeparators(elements + QLatin1Char('/') + element);
        if (!cutSinglePlaylist()) {
            cleanTempExportPath();
            return false;
        }
        // Listed only after the element is complete; its length goes into the sum that the join of
        // the project is given.
        writeListLine(projectListStream, element, 1);
        projectListMediaMs += clipMediaMs.value(tempExportFile);
        // The next playlist uses the same names again, from tempOut0.mp4 on, so the clips of this
        // one are cleared away first.
        cleanTempExportPath();
    }
    projectListStream->flush();
    projectListFile.close();
    if (!mergeExportVideo())
        return false;
    // Until here the field named the last element. It must point to the final result before the
    // next call writes there.
    tempExportFile = encodedFileIn(elements);
    if (!finishMergedVideo() || !copyFinalExportVideo())
        return false;
    // The delivered copy was made from a file in this folder, so the folder may go only after
    // delivery.
    cleanTempDir();
    return true;
}

bool kespCMarnExportService::mergeExportVideo()
{
    stepProgress();
    // Redirects the field from the last playlist's video to that of the project, so that
    // finishMergedVideo() works on the right file.
    mergedVideoPath = workFile(QStringLiteral("mergedOExportVideo.mp4"));
    return joinListed(projectListPath, mergedVideoPath, projectListMediaMs);
}

bool kespCMarnExportService::exportProjectToSingleFiles()
{
    // Kept apart because the loop sets exportVideoFile to a new file for each playlist.
    const QString folder = exportVideoFile;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: cannot make the folder ") + folder);
        return false;
    }
    for (int n = 0; n < playlists->size(); ++n) {
        kespIPlaylist *entry = playlists->at(n);
        if (!entry)
            continue;
        // Unlike the export to one file, a playlist's own quality replaces the one given to the
        // constructor.
        readPlaylist(entry, true);
        // The name is the user's: made fit for one path component, and an
        // existing file (an earlier playlist of the same name) is kept.
        const QString extension = exportVideoFormat == 2 ? QStringLiteral(".mov") : QStringLiteral(".mp4");
        exportVideoFile = QDir::toNativeSeparators(folder + QLatin1Char('/')
                                                   + kespCExportNames::pathName(entry->getName(), n + 1) + extension);
        // The first failure ends the project. Files delivered for earlier playlists stay where
        // they are.
        const bool ok = exportSinglePlaylist();
        cleanTempExportPath();
        if (!ok)
            return false;
    }
    return true;
}
