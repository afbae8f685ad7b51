/*
 * Turns a playlist's scenes into one video file through a chain of ffmpeg runs in an export folder
 * of its own. startExportProcess drives it: each scene is cut to an MPEG-1 part, the parts and
 * their repeats are joined byte by byte, a title is put on the beginning if wanted, and the result
 * is converted and delivered. mergedVideoPath and tempExportFile pass the files from step to step,
 * while clipMediaMs holds the playing times that bound later runs. A cancel only raises a flag,
 * which the steps and the running child look at.
 */
#include "kespCExportService.h"

#include "kespCEarlierExportSteps.h"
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
#include <QFile>
#include <QFileInfo>

namespace {
// The result waits under a fixed stem: a target named like one of the work
// files ("mergedOutput.mpg", "out0.mpg") must not become one of them. Only
// the suffix counts, it picks the container.
const QString ENCODED_STEM = QStringLiteral("encodedExport");

// Cuts at the first dot: "out0.mpg" gives "out0", from which the slow copy's name "out0sm.mpg" is
// built.
QString baseName(const QString &path) { return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0); }

// The codec options of a step: video and audio codec, and the quality of
// both (audioQuality names the audio's option).
QStringList codecs(const QString &video, const QString &audio, const QString &quality = QStringLiteral("0"),
                   const QString &audioQuality = QStringLiteral("-q:a"))
{
    // One quality value serves both streams. Without arguments it is "0" for the work files, so
    // that repeated encoding costs as little as possible; convertCutSzenes passes the user's
    // quality for formats 0 to 3.
    return {QStringLiteral("-c:v"), video, QStringLiteral("-c:a"), audio, QStringLiteral("-q:v"), quality, audioQuality,
            quality};
}

// Writes what is buffered and closes the file; false when any of it failed
// (a full disk).
bool finishFile(QFile &file)
{
    // close() returns nothing, so flush() is asked first and error() afterwards; together they
    // cover both moments at which buffered bytes can fail to reach the disk.
    if (!file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}
}

kespCExportService::kespCExportService(QString exportVideoFile, kespIPlaylist &playlist)
    : QObject(nullptr)
{
    // Format 3 takes the MPEG-1 branch of convertCutSzenes, and the null title makes
    // startExportProcess skip the title step.
    exportVideoFormat = kespIConstants::EXPORTVIDEOFORMAT(3);
    exportQuality = 1;
    playlistTitle = nullptr;
    init(exportVideoFile, playlist);
}

kespCExportService::kespCExportService(QString exportVideoFile, kespIPlaylist &playlist,
                                       kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat, int exportQuality,
                                       kespCPlaylistTitle *playlistTitle)
    : QObject(nullptr)
{
    this->exportVideoFormat = exportVideoFormat;
    this->exportQuality = exportQuality;
    this->playlistTitle = playlistTitle;
    init(exportVideoFile, playlist);
}

void kespCExportService::init(QString exportVideoFile, kespIPlaylist &playlist)
{
    this->exportVideoFile = exportVideoFile.isEmpty()
                                ? QString()
                                : QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(exportVideoFile).absoluteFilePath()));
    // Only the address is kept, as with the title, and the destructor deletes neither. The
    // playlist must therefore outlive the export.
    this->playlist = &playlist;
    if (kespCPlaylistExportParams *params = playlist.getPlaylistExportParams()) {
        repeatNumber = params->getRepeatNumber();
        slowMotionNumber = params->getSlowMotionNumber();
        slowMotionParam = params->getSlowMotionParam();
        slowMotionFirst = params->showSlowMotionFirst();
    }
    seekList = playlist.getSeekList();
    workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    ffmpegProgram = kespCToolResolver::ffmpeg();
    exportCanceled = false;
}

kespCExportService::~kespCExportService()
{
    removeExportFolder();
    // startExportProcess makes this object the log's parent. Deleting the log here takes it off
    // the list of children, so the QObject destructor does not delete it a second time.
    delete logService;
}

void kespCExportService::cancelExport()
{
    // Nothing is stopped or removed here: a running ffmpeg sees the flag through the pointer given
    // by runFfmpeg, and the steps test it between runs. startExportProcess does not reset the
    // flag, so a cancel raised before the start counts too.
    exportCanceled = true;
}

// ---------------------------------------------------------------- the run

bool kespCExportService::startExportProcess()
{
    if (!logService) {
        auto *log = new kespCLogService();
        log->setParent(this);
        logService = log;
    }
    // A folder left from an earlier run on this object goes first, because tempPath is overwritten
    // next and the old folder could no longer be found.
    removeExportFolder();
    tempPath = kespCStableExportService::createOwnExportFolder(workFolder, logService);
    if (tempPath.isEmpty())
        return failureEnding();
    if (!cutPlaylist()) {
        logService->createMessage(kespILogService::FATAL,
                                  QStringLiteral("VideoExport: Schnitt der Szenen aus dem Video gescheitert!"));
        return failureEnding();
    }
    if (!joinCutSzenes()) {
        logService->createMessage(kespILogService::FATAL,
                                  QStringLiteral("VideoExport: Zusammenfuegen der Szenen zu einem Video gescheitert!"));
        return failureEnding();
    }
    if (playlistTitle && playlistTitle->getDuration() > 0) {
        logService->createMessage(kespILogService::INFO, QStringLiteral("Titel wird zu Video hinzugefügt!"));
        if (includePlaylistTitle() != 0)
            return failureEnding();
    } else {
        logService->createMessage(kespILogService::INFO, QStringLiteral("Kein Titel erforderlich!"));
    }
    // No separate cancel check is needed before the conversion, since runFfmpeg starts no program
    // once the flag is up. The || keeps delivery from running after a failed conversion.
    if (convertCutSzenes() != 0 || !deliverExportVideo())
        return failureEnding();
    // Gone before anyone hears of the end.
    removeExportFolder();
    emit successSignal();
    emit finishedSignal();
    return true;
}

bool kespCExportService::failureEnding()
{
    // The folder goes before the signals, so slots find no work files left. failSignal comes
    // before finishedSignal, and the false result lets startExportProcess end with a plain return
    // of this call.
    removeExportFolder();
    emit failSignal();
    emit finishedSignal();
    return false;
}

void kespCExportService::cleanExport()
{
    // Empties the folder but keeps it and tempPath; the folder itself goes in failureEnding once
    // the cancelled step has returned false.
    kespCEarlierExportSteps::removeFilesIn(tempPath);
}

void kespCExportService::removeExportFolder()
{
    // Clearing tempPath below makes further calls do nothing, so the endings and the destructor
    // can all call this. The check also matters because an empty path would mean the working
    // directory, which would be removed with everything in it.
    if (tempPath.isEmpty())
        return;
    QDir(tempPath).removeRecursively();
    tempPath.clear();
}

QString kespCExportService::workFile(const QString &name) const
{
    // Needs tempPath to be set. The result is both the file's path and its key in clipMediaMs, so
    // look times up with this string and not with the "file:" form made for ffmpeg.
    return QDir::toNativeSeparators(tempPath + QLatin1Char('/') + name);
}

bool kespCExportService::runFfmpeg(const QStringList &arguments, const QString &outputFile, qint64 mediaMs,
                                   int *status)
{
    return kespCEarlierExportSteps::runFfmpeg(ffmpegProgram, arguments, outputFile, childTimeouts, mediaMs, clipMediaMs,
                                              logService, status, &exportCanceled);
}

bool kespCExportService::stopOnCancel()
{
    if (!exportCanceled)
        return false;
    cleanExport();
    return true;
}

// ------------------------------------------------------------- the steps

bool kespCExportService::cutPlaylist()
{
    mergeList.clear();
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: cutPlaylist!"));
    if (!seekList)
        return true;
    // Scenes are cut in playlist order, and that order is also the order of mergeList. The first
    // scene that fails ends the whole export; none is skipped.
    for (int i = 0; i < seekList->size(); ++i) {
        emit updateExportProgress(i + 1);
        // Lets pending events run, among them a click that leads to cancelExport, which is why the
        // flag is tested directly afterwards.
        QCoreApplication::processEvents();
        if (exportCanceled) {
            logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: exportCanceled!"));
            cleanExport();
            return false;
        }
        const auto *entry = seekList->at(i);
        if (!entry || !entry->first || !entry->second)
            return false;
        if (cutTaggedSzene(i, entry->second->getVideoFilePath(), entry->first->first, entry->first->second) != 0)
            return false;
    }
    return true;
}

int kespCExportService::cutTaggedSzene(int index, QString videoPath, qint64 start, qint64 end)
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: cutSzene ") + QString::number(index));
    const qint64 length = end - start;
    // Times are in milliseconds. An end at or before the start is refused here, before any program
    // is started with a zero or negative duration.
    if (start < 0 || length <= 0) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: scene %1 has no length.").arg(index));
        return 1;
    }
    const QString lengthText = kespCStableExportService::toTimeArgument(length);
    // A scene from 95250 to 100250 ms has a length of 5000, the input seek "65" and an output seek
    // of 30250 ms. The first run is then bounded for 30999 + 5000 = 35999 ms of media, as it also
    // decodes the lead-in.
    const kespCEarlierExportSteps::SeekSplit seek = kespCEarlierExportSteps::splitSeek(start);
    const QString intermediate = workFile(QStringLiteral("tempOut") + QString::number(index) + QStringLiteral(".mp4"));
    const QString part = workFile(QStringLiteral("out") + QString::number(index) + QStringLiteral(".mpg"));
    const QStringList first = QStringList{QStringLiteral("-y"),  QStringLiteral("-ss"), seek.inputSeek,
                                          QStringLiteral("-i"),  kespCSafePaths::ffmpegInput(videoPath),
                                          QStringLiteral("-ss"), seek.outputSeek,      QStringLiteral("-t"),
                                          lengthText}
                              + codecs(QStringLiteral("mpeg4"), QStringLiteral("mp2"))
                              + QStringList{kespCEarlierExportSteps::fileArgument(intermediate)};
    int status = 0;
    // The output seek decodes up to 31 s before the scene.
    const bool cut = runFfmpeg(first, intermediate, qMin<qint64>(start, 30999) + length, &status);
    // After a failed first run the second is skipped and status keeps the first one's non-zero
    // value. The second run records the scene length for part, which appendPart later adds up.
    if (cut) {
        const QStringList second = QStringList{QStringLiteral("-y"), QStringLiteral("-i"),
                                               kespCEarlierExportSteps::fileArgument(intermediate)}
                                   + codecs(QStringLiteral("mpeg1video"), QStringLiteral("mp2"))
                                   + QStringList{QStringLiteral("-ss"), QStringLiteral("0"), QStringLiteral("-t"), lengthText,
                                                 kespCEarlierExportSteps::fileArgument(part)};
        runFfmpeg(second, part, length, &status);
    }
    // The part is listed even when a run failed. That does no harm, as the non-zero status makes
    // cutPlaylist fail before the list is used, and the next run clears it.
    mergeList.append(part);
    // Removed after each scene, so at most one intermediate takes up disk space at a time.
    QFile::remove(intermediate);
    return status;
}

bool kespCExportService::appendPart(QIODevice &merged, const QString &part, int times, qint64 *mergedMs)
{
    // A count of zero or less appends nothing and still succeeds, so the callers need no test for
    // "no repeats". The time is added only after a complete copy.
    for (int k = 0; k < times; ++k) {
        if (!kespCEarlierExportSteps::appendFileInBlocks(merged, part)) {
            logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: cannot append ") + part);
            return false;
        }
        *mergedMs += clipMediaMs.value(part);
    }
    return true;
}

bool kespCExportService::joinCutSzenes()
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("Szenen werden zusammengefügt."));
    if (stopOnCancel())
        return false;
    mergedVideoPath = workFile(QStringLiteral("mergedOutput.mpg"));
    QFile merged(mergedVideoPath);
    if (!merged.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 mergedMs = 0;
    // Each scene goes in once, then repeatNumber more times, plus its slow copies. With a 5000 ms
    // scene, two repeats and one slow copy at factor 2, the sum is 5000 + 2 * 5000 + 10000 = 25000
    // ms.
    for (const QString &part : qAsConst(mergeList)) {
        if (!appendPart(merged, part, 1, &mergedMs))
            return false;
        if (slowMotionNumber <= 0) {
            if (!appendPart(merged, part, repeatNumber, &mergedMs))
                return false;
            continue;
        }
        if (createSlowMotionSzene(part) != 0)
            return false;
        // Must be built like the name in createSlowMotionSzene, both as the path and as the key of
        // the recorded time.
        const QString copy = workFile(baseName(part) + QStringLiteral("sm.mpg"));
        // The && chains fix the order in the video: slowMotionFirst puts the slow copies between
        // the scene and its repeats, otherwise they follow the repeats.
        const bool ok = slowMotionFirst
                            ? appendPart(merged, copy, slowMotionNumber, &mergedMs)
                                  && appendPart(merged, part, repeatNumber, &mergedMs)
                            : appendPart(merged, part, repeatNumber, &mergedMs)
                                  && appendPart(merged, copy, slowMotionNumber, &mergedMs);
        if (!ok)
            return false;
    }
    // The file must be closed before ffmpeg reads it, and before stopOnCancel deletes it, since
    // Windows does not remove a file that is open.
    if (!finishFile(merged))
        return false;
    clipMediaMs.insert(mergedVideoPath, mergedMs);
    if (stopOnCancel())
        return false;
    // cutPlaylist reports 1 up to the number of scenes; three scenes therefore give 1, 2, 3 and
    // then 5 here.
    emit updateExportProgress((seekList ? seekList->size() : 0) + 2);
    QCoreApplication::processEvents();
    return true;
}

int kespCExportService::createSlowMotionSzene(QString part)
{
    const int factor = kespCPlaylistExportParams::slowMotionFactor(slowMotionParam);
    const QString copy = workFile(baseName(part) + QStringLiteral("sm.mpg"));
    const QStringList args{QStringLiteral("-i"),
                           kespCEarlierExportSteps::fileArgument(part),
                           QStringLiteral("-q:v"),
                           QStringLiteral("0"),
                           QStringLiteral("-q:a"),
                           QStringLiteral("0"),
                           QStringLiteral("-vf"),
                           QStringLiteral("setpts=%1*PTS").arg(factor),
                           QStringLiteral("-af"),
                           QStringLiteral("asetpts=%1*PTS").arg(factor),
                           kespCEarlierExportSteps::fileArgument(copy)};
    int status = 0;
    // setpts multiplies the time stamps, so the copy plays factor times as long: 5000 ms at factor
    // 2 is bounded and recorded as 10000 ms.
    runFfmpeg(args, copy, clipMediaMs.value(part) * factor, &status);
    return status;
}

int kespCExportService::includePlaylistTitle()
{
    // Whole seconds only: 4500 ms becomes 4. The caller lets through any duration above 0, so 1 to
    // 999 ms arrive here and become 0.
    const qint64 seconds = playlistTitle->getDuration() / 1000;
    const qint64 mergedMs = clipMediaMs.value(mergedVideoPath);
    logService->createMessage(kespILogService::INFO, QStringLiteral("Cutting Title Video"));
    // Under a second there is nothing to draw on; the run would leave
    // an empty title part.
    if (seconds <= 0) {
        logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: the title lasts under a second."));
        return stopOnCancel() ? 1 : 0;
    }
    const QString titlePart = workFile(QStringLiteral("finalTextOut.mpg"));
    QStringList args = playlistTitle->getFFMPEGcommand(mergedVideoPath, titlePart);
    // The title part is joined to the rest by its bytes, so it must be
    // MPEG-1 video with MPEG audio like every other part.
    for (int k = 0; k + 1 < args.size(); ++k) {
        // Only the value after the option name is replaced, and the loop stops one short of the
        // end so that this value exists. A command without these options stays as it is.
        if (args.at(k) == QLatin1String("-c:v"))
            args[k + 1] = QStringLiteral("mpeg1video");
        else if (args.at(k) == QLatin1String("-c:a"))
            args[k + 1] = QStringLiteral("mp2");
    }
    int status = 0;
    if (!runFfmpeg(args, titlePart, qMin(mergedMs, seconds * 1000), &status))
        return status;

    logService->createMessage(kespILogService::INFO, QStringLiteral("Cutting rest Video"));
    const QString rest = workFile(QStringLiteral("finalVideoOut.mpg"));
    // A title as long as the video leaves no rest, and an empty part.
    const bool withRest = seconds * 1000 < mergedMs;
    // With 25000 ms merged and a 4 s title, the title part covers 4000 ms and the rest starts at 4
    // s with 21000 ms. Both must use the same whole seconds, or frames would be lost or shown
    // twice at the joint.
    if (withRest) {
        const QStringList restArgs =
            QStringList{QStringLiteral("-y"), QStringLiteral("-analyzeduration"), QStringLiteral("9000000"),
                        QStringLiteral("-i"), kespCEarlierExportSteps::fileArgument(mergedVideoPath),
                        QStringLiteral("-ss"), QString::number(seconds)}
            + codecs(QStringLiteral("mpeg1video"), QStringLiteral("mp2"))
            + QStringList{kespCEarlierExportSteps::fileArgument(rest)};
        if (!runFfmpeg(restArgs, rest, mergedMs - seconds * 1000, &status))
            return status;
    }
    // Both runs read the merged file, so it may go only now. The titled video takes over its name,
    // and convertCutSzenes works the same with or without a title.
    QFile::remove(mergedVideoPath);
    QFile merged(mergedVideoPath);
    qint64 titledMs = 0;
    if (!merged.open(QIODevice::WriteOnly | QIODevice::Truncate) || !appendPart(merged, titlePart, 1, &titledMs)
        || (withRest && !appendPart(merged, rest, 1, &titledMs)) || !finishFile(merged))
        return 1;
    // Replaces the time of the untitled video, as the conversion takes its bound from this entry.
    clipMediaMs.insert(mergedVideoPath, titledMs);
    return stopOnCancel() ? 1 : 0;
}

int kespCExportService::convertCutSzenes()
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("Video wird konvertiert."));
    // Only the last suffix counts: "clip.final.mp4" is encoded as "encodedExport.mp4". Without a
    // suffix the bare stem is used.
    const QString suffix = QFileInfo(exportVideoFile).suffix();
    tempExportFile = workFile(suffix.isEmpty() ? ENCODED_STEM : ENCODED_STEM + QLatin1Char('.') + suffix);
    const QString merged = kespCEarlierExportSteps::fileArgument(mergedVideoPath);
    const QString out = kespCEarlierExportSteps::fileArgument(tempExportFile);
    const QString q = QString::number(exportQuality);
    const QStringList threads{QStringLiteral("-threads"), QStringLiteral("0")};
    QStringList args;
    // Formats 0 to 3 copy the audio, which works because every part already carries mp2, and use
    // exportQuality for the video. Format 2 differs from 0 and 1 only in how the audio quality
    // option is spelled.
    switch (exportVideoFormat) {
    case 0:
    case 1:
        args = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), merged}
               + codecs(QStringLiteral("mpeg4"), QStringLiteral("copy"), q) + threads + QStringList{out};
        break;
    case 2:
        args = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), merged}
               + codecs(QStringLiteral("mpeg4"), QStringLiteral("copy"), q, QStringLiteral("-qscale:a")) + threads
               + QStringList{out};
        break;
    case 3:
        // MPEG names the overwrite last.
        args = QStringList{QStringLiteral("-i"), merged} + codecs(QStringLiteral("mpeg1video"), QStringLiteral("copy"), q)
               + threads + QStringList{QStringLiteral("-y"), out};
        break;
    // Any other format encodes the audio again and uses the default quality "0", so exportQuality
    // has no effect here.
    default:
        args = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), merged}
               + codecs(QStringLiteral("mpeg4"), QStringLiteral("mp2")) + threads + QStringList{out};
        break;
    }
    int status = 0;
    runFfmpeg(args, tempExportFile, clipMediaMs.value(mergedVideoPath), &status);
    return status;
}

bool kespCExportService::deliverExportVideo()
{
    // exportVideoFile is passed by address because delivery may choose another name when the
    // target exists. On failure it keeps the requested name.
    if (!kespCEarlierExportSteps::deliver(tempExportFile, &exportVideoFile, 10 * childTimeouts.probeMs, logService,
                                          &exportCanceled))
        return false;
    // Sent before successSignal and finishedSignal, with the name really used, so a receiver knows
    // the file by the time the end is announced.
    emit deliveredSignal(exportVideoFile);
    return true;
}
