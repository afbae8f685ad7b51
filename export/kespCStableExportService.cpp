#include "kespCStableExportService.h"

#include "kespCExportSzeneInfoParams.h"
#include "kespCLogService.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespIPathConfig.h"
#include "kespIPlaylist.h"
#include "kespITagElement.h"
#include "kespIVideo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <climits>

namespace {
const QString RAW_STEM = QStringLiteral("rawOut");
const QString SCENE_INFO_MARK = QStringLiteral("-sI-");
const QString NO_AUDIO_MARK = QStringLiteral("_NA");
// The encoded video waits under a fixed stem: a target named like one of
// the work files must not become one of them. Only the suffix counts, it
// picks the container.
const QString ENCODED_STEM = QStringLiteral("encodedExport");

// The file name up to its first dot.
QString baseName(const QString &path) { return QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0); }

QString lastLine(const QByteArray &text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).trimmed();
}

// Below this a file system counts as full: what a failed run had written
// is still there when this is asked.
const qint64 FULL_DISK_BYTES = 1 << 20;

bool fileSystemFull(const QString &path)
{
    QStorageInfo storage(path);
    return storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < FULL_DISK_BYTES;
}

// The concat protocol takes its parts in one argument; Linux refuses one
// of 128 KiB or more.
const int JOIN_ARGUMENT_CHARS = 64 * 1024;

// The video filter of a cut with the timestamps made to start at 0 first:
// every piece then begins with its first frame, sound and picture alike.
QStringList withZeroStart(const QStringList &overlay)
{
    const QString zeroStart = QStringLiteral("setpts=PTS-STARTPTS");
    QStringList args = overlay;
    const int vf = args.indexOf(QStringLiteral("-vf"));
    if (vf < 0 || vf + 1 >= args.size())
        return args << QStringLiteral("-vf") << zeroStart;
    QString &chain = args[vf + 1];
    if (chain.startsWith(QLatin1String("[in]")))
        chain.insert(4, zeroStart + QLatin1Char(','));
    else
        chain.prepend(zeroStart + QLatin1Char(','));
    return args;
}

QString rateText(const QPair<qint64, qint64> &rate)
{
    return QString::number(rate.first) + QLatin1Char('/') + QString::number(rate.second);
}
}

kespCStableExportService::kespCStableExportService(kespIPlaylist *playlist, QString exportVideoFile,
                                                   qint64 drawingTime, qint64 splitterTime,
                                                   QString splitterImagePath, QString titleImageOverride,
                                                   bool notesOnSplitter)
    : QObject(nullptr)
{
    initCommon(exportVideoFile, drawingTime, splitterTime, splitterImagePath, titleImageOverride, notesOnSplitter);
    this->playlist = playlist;
    if (playlist) {
        if (kespCPlaylistExportParams *params = playlist->getPlaylistExportParams()) {
            exportVideoFormat = params->getExportVideoFormat();
            exportQuality = params->getExportQuality();
            repeatNumber = params->getRepeatNumber();
            slowMotionNumber = params->getSlowMotionNumber();
            slowMotionParam = params->getSlowMotionParam();
            slowMotionFirst = params->showSlowMotionFirst();
        }
        playlistTitle = playlist->getPlaylistTitle();
        seekList = playlist->getSeekList();
        tagList = playlist->getTagList();
    }
    singlePlaylistMode = true;
}

void kespCStableExportService::initCommon(const QString &exportVideoFile, qint64 drawingTime, qint64 splitterTime,
                                          const QString &splitterImagePath, const QString &titleImageOverride,
                                          bool notesOnSplitter)
{
    auto *log = new kespCLogService();
    log->setParent(this);
    logService = log;
    checkForGplFFMPEG();
    this->drawingTime = drawingTime;
    this->splitterTime = splitterTime;
    this->splitterImagePath = splitterImagePath;
    this->titleImageOverride = titleImageOverride;
    this->notesOnSplitter = notesOnSplitter;
    this->exportVideoFile = exportVideoFile.isEmpty()
                                ? QString()
                                : QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(exportVideoFile).absoluteFilePath()));
    workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    exportCanceled = false;
    sceneCounter = -1;
    progressCounter = 0;
    checkForLogging();
}

kespCStableExportService::~kespCStableExportService()
{
    removeExportFolder();
    delete mergeList;
    delete projectClipList;
    delete sceneInfoParams;
    delete logService;
}

// ---------------------------------------------------------------- the run

bool kespCStableExportService::startExportProcess()
{
    bool result = false;
    failure = NoKnownCause;
    if (createExportFolder())
        result = singlePlaylistMode ? exportSinglePlaylist() : exportExportVideoProject();
    removeExportFolder();
    if (!result && exportCanceled)
        failure = CancelledByUser;
    emit finishedSignal();
    if (result)
        emit successSignal();
    else
        emit failSignal();
    return result;
}

void kespCStableExportService::cancelExport()
{
    exportCanceled = true;
}

void kespCStableExportService::noteFailure(FailureCause cause)
{
    int none = NoKnownCause;
    failure.compare_exchange_strong(none, cause);
}

QString kespCStableExportService::failureCauseText(FailureCause cause)
{
    switch (cause) {
    case CancelledByUser: return tr("Der Export wurde abgebrochen.");
    case NoSpaceOnTarget: return tr("Am Speicherort ist kein Platz mehr frei.");
    case NoSpaceInWorkFolder: return tr("Im Arbeitsordner ist kein Platz mehr frei.");
    case VideoMissing: return tr("Das Video ist nicht mehr vorhanden.");
    case TargetNotWritable: return tr("In den Zielordner kann nicht geschrieben werden.");
    case NoH264Encoder: return tr("Dem ffmpeg-Programm fehlt ein H.264-Encoder.");
    case NoKnownCause: break;
    }
    return QString();
}

bool kespCStableExportService::targetFolderUsable(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir() && info.isWritable())
        return true;
    logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: the target folder cannot be written: ") + folder);
    noteFailure(TargetNotWritable);
    return false;
}

void kespCStableExportService::incrementProgressBarSlot()
{
    countProgressStep();
}

void kespCStableExportService::countProgressStep()
{
    ++progressCounter;
    emit incrementExportProgress();
    QCoreApplication::processEvents();
}

bool kespCStableExportService::isCanceled()
{
    if (!exportCanceled)
        return false;
    logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: exportCanceled!"));
    cleanTempExportPath();
    return true;
}

bool kespCStableExportService::exportSinglePlaylist()
{
    if (QFileInfo(exportVideoFile).fileName().isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no target file given."));
        return false;
    }
    // Nothing is made for a folder the video cannot go to.
    if (!targetFolderUsable(QFileInfo(exportVideoFile).absolutePath()))
        return false;
    cleanTempExportPath();
    delete mergeList;
    mergeList = new QStringList();
    appendTitleClip(mergeList);
    return processPlaylistSzenes() && joinEncodeDeliver(mergeList, true);
}

bool kespCStableExportService::createExportFolder()
{
    if (!tempPath.isEmpty() && QFileInfo(tempPath).isDir())
        return true;
    tempPath = createOwnExportFolder(workFolder, logService);
    if (tempPath.isEmpty())
        return false;
    const QString suffix = QFileInfo(exportVideoFile).suffix();
    tempExportFile = workFile(suffix.isEmpty() ? ENCODED_STEM : ENCODED_STEM + QLatin1Char('.') + suffix);
    return true;
}

QString kespCStableExportService::createOwnExportFolder(const QString &workFolder, kespILogService *log)
{
    if (!kespCStdTempFolderConfig::ensureFolder(workFolder)) {
        log->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: the work folder cannot be used: ") + workFolder);
        return QString();
    }
    QTemporaryDir folder(workFolder + QStringLiteral("/export-XXXXXX"));
    if (!folder.isValid()) {
        log->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no export folder can be made in ") + workFolder);
        return QString();
    }
    folder.setAutoRemove(false);
    return QDir::toNativeSeparators(folder.path());
}

void kespCStableExportService::cleanTempExportPath()
{
    if (tempPath.isEmpty())
        return;
    const QDir folder(tempPath);
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        QFile::remove(workFile(name));
}

void kespCStableExportService::removeExportFolder()
{
    if (tempPath.isEmpty())
        return;
    QDir(tempPath).removeRecursively();
    tempPath.clear();
}

QString kespCStableExportService::workFile(const QString &name) const
{
    return QDir::toNativeSeparators(tempPath + QLatin1Char('/') + name);
}

QString kespCStableExportService::timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
}

QString kespCStableExportService::stampedWorkFile(const QString &tail) const
{
    // Two files of the same millisecond must not become one.
    return QDir::toNativeSeparators(kespCSafePaths::freeFileName(workFile(timeStamp() + tail)));
}

QString kespCStableExportService::toTimeArgument(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// ------------------------------------------------- invocation conventions

void kespCStableExportService::checkForGplFFMPEG()
{
    ffmpegProgram = kespCToolResolver::encodingFfmpeg();
}

bool kespCStableExportService::chooseH264Encoder()
{
    // Asked on the worker thread when the first run needs ffmpeg: the
    // question runs ffmpeg, which must not hold up the window that builds
    // the service, and an export with nothing to make asks nothing.
    if (gplChecked)
        return h264Encoder > kespCToolResolver::NoH264Encoder;
    h264Encoder = kespCToolResolver::h264Encoder(ffmpegProgram, qMax(childTimeouts.baseMs, 10 * childTimeouts.probeMs),
                                                 &exportCanceled);
    if (h264Encoder == kespCToolResolver::H264EncoderUnknown && exportCanceled)
        return false;
    gplChecked = true;
    gplFfmpeg = h264Encoder == kespCToolResolver::Libx264;
    if (h264Encoder == kespCToolResolver::NoH264Encoder) {
        logService->createMessage(kespILogService::FATAL,
                                  QStringLiteral("VideoExport: Das ffmpeg-Programm ") + ffmpegProgram
                                      + QStringLiteral(" hat keinen H.264-Encoder (weder libx264 noch libopenh264)."));
        noteFailure(NoH264Encoder);
    } else if (h264Encoder == kespCToolResolver::H264EncoderUnknown) {
        logService->createMessage(kespILogService::FATAL,
                                  QStringLiteral("VideoExport: Das ffmpeg-Programm ") + ffmpegProgram
                                      + QStringLiteral(" läuft nicht oder nennt seine Encoder nicht."));
    }
    return h264Encoder > kespCToolResolver::NoH264Encoder;
}

bool kespCStableExportService::gplBuild()
{
    chooseH264Encoder();
    return gplFfmpeg;
}

void kespCStableExportService::checkForLogging()
{
    logFolder.clear();
    if (exportVideoFile.isEmpty())
        return;
    const QString folder = QFileInfo(exportVideoFile).absolutePath() + QStringLiteral("/ffmpeg_log");
    if (QFileInfo(folder).isDir())
        logFolder = QDir::toNativeSeparators(folder);
}

QStringList kespCStableExportService::getFFMPEGloggingAttributes()
{
    // Without a log folder only errors are printed: they end up in the
    // console log line of a failed step.
    return {QStringLiteral("-loglevel"), logFolder.isEmpty() ? QStringLiteral("error") : QStringLiteral("debug")};
}

QString kespCStableExportService::getFFMPEGlogPath(QString tag)
{
    if (logFolder.isEmpty() || tag == QLatin1String("stdOut"))
        return QProcess::nullDevice();
    return QDir::toNativeSeparators(logFolder + QLatin1Char('/')
                                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmss.zzz"))
                                    + QStringLiteral("-ffmpeg") + tag + QStringLiteral(".log"));
}

QStringList kespCStableExportService::getMpeg2codecAttributes(bool withAudio, bool withVideo)
{
    QStringList args{QStringLiteral("-probesize"), QStringLiteral("100M"), QStringLiteral("-analyzeduration"),
                     QStringLiteral("250M")};
    if (withVideo)
        args << QStringLiteral("-c:v") << QStringLiteral("mpeg2video") << QStringLiteral("-q:v") << QStringLiteral("1")
             << QStringLiteral("-f") << QStringLiteral("mpegts");
    if (withAudio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-strict") << QStringLiteral("-2")
             << QStringLiteral("-q:a") << QStringLiteral("1");
    return args;
}

bool kespCStableExportService::targetWantsMpegAudio() const
{
    // The MPEG program stream takes no AAC: such a file would stay empty.
    const QString suffix = QFileInfo(tempExportFile).suffix().toLower();
    return suffix == QLatin1String("mpg") || suffix == QLatin1String("mpeg");
}

QStringList kespCStableExportService::getH264codecAttributes(bool withAudio, bool toTransportStream)
{
    QStringList args;
    if (gplBuild()) {
        args << QStringLiteral("-probesize") << QStringLiteral("100M") << QStringLiteral("-analyzeduration")
             << QStringLiteral("250M") << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-crf")
             << QString::number(exportQuality + 18);
    } else {
        args << QStringLiteral("-c:v") << QStringLiteral("libopenh264") << QStringLiteral("-b:v")
             << (exportQuality == 0 ? QStringLiteral("5400k") : QStringLiteral("3200k"));
    }
    if (withAudio) {
        if (targetWantsMpegAudio())
            args << QStringLiteral("-c:a") << QStringLiteral("mp2") << QStringLiteral("-b:a") << QStringLiteral("192k");
        else
            args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-strict") << QStringLiteral("-2")
                 << QStringLiteral("-q:a") << QStringLiteral("1");
    }
    if (toTransportStream)
        args << QStringLiteral("-bsf:v") << QStringLiteral("h264_mp4toannexb") << QStringLiteral("-f")
             << QStringLiteral("mpegts");
    return args;
}

bool kespCStableExportService::checkVideoForAudioStream(QString videoPath)
{
    const auto cached = audioStreamCache.constFind(videoPath);
    if (cached != audioStreamCache.constEnd())
        return cached.value();
    const QString probe = kespCToolResolver::ffprobe();
    if (probe.isEmpty()) {
        logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: no ffprobe found."));
        return true;
    }
    const kespCProcessResult result =
        probeFirstStream(probe, QStringLiteral("a:0"), QStringLiteral("stream=channels"), videoPath);
    // An answer that did not come cannot say "silent": the cut then keeps
    // whatever sound there is, and the next scene asks again.
    if (!result.ok())
        return true;
    QByteArray text = result.standardOutput;
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    const bool hasAudio = QString::fromUtf8(text).simplified().toInt() > 0;
    audioStreamCache.insert(videoPath, hasAudio);
    return hasAudio;
}

QPair<qint64, qint64> kespCStableExportService::videoFrameRate(const QString &videoPath)
{
    const auto known = frameRates.constFind(videoPath);
    if (known != frameRates.constEnd())
        return known.value();
    const QString probe = kespCToolResolver::ffprobe();
    if (probe.isEmpty())
        return {0, 0};
    const kespCProcessResult result =
        probeFirstStream(probe, QStringLiteral("v:0"), QStringLiteral("stream=r_frame_rate"), videoPath);
    if (!result.ok()) {
        if (!result.cancelled)
            logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: no frame rate read of ") + videoPath
                                                                    + QStringLiteral("; it is cut at the marked lengths."));
        return {0, 0};
    }
    const QStringList parts = QString::fromUtf8(result.standardOutput).simplified().split(QLatin1Char('/'));
    QPair<qint64, qint64> rate(0, 0);
    if (!parts.isEmpty() && parts.size() <= 2) {
        rate.first = parts.at(0).toLongLong();
        rate.second = parts.size() == 2 ? parts.at(1).toLongLong() : 1;
    }
    // No picture has more frames a second than this: a larger figure is a
    // time base, not a frame rate.
    if (rate.first <= 0 || rate.second <= 0 || rate.first > 1000 * rate.second)
        rate = {0, 0};
    frameRates.insert(videoPath, rate);
    return rate;
}

kespCProcessResult kespCStableExportService::probeFirstStream(const QString &probe, const QString &stream,
                                                              const QString &entry, const QString &videoPath)
{
    kespCProcessChannels channels;
    channels.cancel = &exportCanceled;
    return kespRunProcess(probe,
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), stream,
                           QStringLiteral("-show_entries"), entry, QStringLiteral("-of"),
                           QStringLiteral("default=noprint_wrappers=1:nokey=1"), kespCSafePaths::ffmpegInput(videoPath)},
                          childTimeouts.probeMs, channels);
}

qint64 kespCStableExportService::wholeFramesMs(qint64 ms, qint64 numerator, qint64 denominator)
{
    if (ms <= 0 || numerator <= 0 || denominator <= 0 || numerator > 1000 * denominator)
        return ms;
    // Frames at k * den / num seconds from 0; those before the bound are
    // taken. The bound lies less than a millisecond before the end of the
    // last one, so no further frame and no longer sound gets in.
    const double frames = double(ms) * double(numerator) / (1000.0 * double(denominator));
    const qint64 count = qMax<qint64>(1, qRound64(frames));
    return qMax<qint64>(1, (count * 1000 * denominator) / numerator);
}

int kespCStableExportService::runBound(qint64 mediaMs) const
{
    return childRunBound(childTimeouts, mediaMs);
}

int kespCStableExportService::childRunBound(const ChildTimeouts &timeouts, qint64 mediaMs)
{
    const qint64 bound = qint64(timeouts.baseMs) + qint64(timeouts.msPerMediaMs) * qMax<qint64>(0, mediaMs);
    return int(qBound<qint64>(1, bound, INT_MAX));
}

QString kespCStableExportService::outputArgument(const QString &path)
{
    return kespCSafePaths::ffmpegInput(QDir::fromNativeSeparators(path));
}

bool kespCStableExportService::runFfmpeg(const QStringList &arguments, const QString &outputFile, const QString &tag,
                                         qint64 mediaMs)
{
    // Once cancelled, nothing more is started.
    if (exportCanceled || !chooseH264Encoder())
        return false;
    QStringList args = arguments;
    args << outputArgument(outputFile) << getFFMPEGloggingAttributes();
    kespCProcessChannels channels;
    channels.standardOutputFile = getFFMPEGlogPath(QStringLiteral("stdOut"));
    if (!logFolder.isEmpty())
        channels.standardErrorFile = getFFMPEGlogPath(tag);
    channels.cancel = &exportCanceled;
    const int bound = runBound(mediaMs);
    const kespCProcessResult result = kespRunProcess(ffmpegProgram, args, bound, channels);
    const QString reason = childRunFailure(result, outputFile, ffmpegProgram, bound);
    if (reason.isEmpty())
        return true;
    logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: ffmpeg (") + tag + QStringLiteral(") failed: ")
                                                          + reason);
    // Asked before the half-written file goes: it may be what filled the disk.
    if (!result.cancelled
        && (result.standardError.contains("No space left on device") || fileSystemFull(QFileInfo(outputFile).absolutePath())))
        noteFailure(NoSpaceInWorkFolder);
    // A half-written file must not pass for a result later.
    QFile::remove(outputFile);
    return false;
}

QString kespCStableExportService::childRunFailure(const kespCProcessResult &result, const QString &outputFile,
                                                  const QString &program, int boundMs)
{
    if (kespProcessMadeFile(result, outputFile))
        return QString();
    QString reason;
    if (result.cancelled)
        reason = QStringLiteral("cancelled, stopped");
    else if (!result.started)
        reason = QStringLiteral("ffmpeg could not be started (") + program + QLatin1Char(')');
    else if (result.timedOut)
        reason = QStringLiteral("no end after %1 s, stopped").arg(boundMs / 1000);
    else if (result.exitStatus != QProcess::NormalExit)
        reason = QStringLiteral("ffmpeg crashed");
    else if (result.exitCode != 0)
        reason = QStringLiteral("exit code %1").arg(result.exitCode);
    else
        reason = QStringLiteral("no output written");
    const QString detail = lastLine(result.standardError);
    return detail.isEmpty() ? reason : reason + QStringLiteral(": ") + detail;
}

bool kespCStableExportService::verifyExportVideo(const QString &file)
{
    return isReadableVideo(file, 10 * childTimeouts.probeMs, logService, &exportCanceled);
}

bool kespCStableExportService::isReadableVideo(const QString &file, int boundMs, kespILogService *log,
                                               const std::atomic<bool> *cancel)
{
    const QString probe = kespCToolResolver::ffprobe();
    kespCProcessChannels channels;
    channels.cancel = cancel;
    const kespCProcessResult result =
        kespRunProcess(probe,
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                        QStringLiteral("format=duration:stream=codec_type"), QStringLiteral("-of"),
                        QStringLiteral("default=noprint_wrappers=1"), kespCSafePaths::ffmpegInput(file)},
                       boundMs, channels);
    bool hasVideo = false;
    double duration = 0;
    if (result.ok()) {
        const QList<QByteArray> lines = result.standardOutput.split('\n');
        for (const QByteArray &line : lines) {
            const QByteArray entry = line.trimmed();
            if (entry == "codec_type=video")
                hasVideo = true;
            else if (entry.startsWith("duration="))
                duration = qMax(duration, entry.mid(9).toDouble());
        }
    }
    if (hasVideo && duration > 0)
        return true;
    log->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: the encoded video cannot be read back: ") + file);
    return false;
}

// -------------------------------------------------------- scene processing

bool kespCStableExportService::processPlaylistSzenes()
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: cutting playlistSzenes."));
    if (!seekList || seekList->isEmpty())
        return true;
    for (int i = 0; i < seekList->size(); ++i) {
        if (isCanceled() || !processSzeneWithCard(i, i > 0))
            return false;
    }
    return true;
}

bool kespCStableExportService::processSzeneWithCard(int i, bool plainCard)
{
    if (splitterTime > 0) {
        kespIVideo *video = seekList->at(i) ? seekList->at(i)->second : nullptr;
        const QString videoPath = video ? video->getVideoFilePath() : QString();
        kespITagElement *tag = tagAt(i);
        QString splitter;
        if (notesOnSplitter && tag && !tag->getNotes().isEmpty())
            splitter = createSplitterVideo(videoPath, tag->getNotes());
        else if (plainCard)
            splitter = createSplitterVideo(videoPath, QString());
        if (!splitter.isEmpty())
            mergeList->append(splitter);
    }
    if (processVideoSzene(i))
        return true;
    logService->createMessage(kespILogService::FATAL,
                              QStringLiteral("VideoExport: cutting failed at scene ") + QString::number(i));
    return false;
}

kespITagElement *kespCStableExportService::tagAt(int i) const
{
    return (tagList && i >= 0 && i < tagList->size()) ? tagList->at(i) : nullptr;
}

bool kespCStableExportService::processVideoSzene(int i)
{
    ++sceneCounter;
    countProgressStep();
    kespITagElement *tag = tagAt(i);
    bool drawn = false;
    if (tag && drawingTime > 0 && tag->hasDrawingObjects())
        drawn = createDrawingSzene(i);
    QString clip;
    if (!drawn) {
        clip = cutRawVideoScene(i, withSceneInfo);
        if (clip.isEmpty())
            return false;
        mergeList->append(clip);
    }
    if (slowMotionNumber <= 0 && repeatNumber <= 0)
        return true;
    // Repetitions and slow motion show the plain scene, without overlay or
    // drawings.
    if (drawn || withSceneInfo) {
        clip = cutRawVideoScene(i, false);
        if (clip.isEmpty())
            return false;
    }
    if (slowMotionNumber > 0 && slowMotionFirst) {
        if (!createSlowMotionSzene(clip))
            return false;
        for (int r = 0; r < repeatNumber; ++r)
            mergeList->append(clip);
        return true;
    }
    for (int r = 0; r < repeatNumber; ++r)
        mergeList->append(clip);
    if (slowMotionNumber > 0)
        return createSlowMotionSzene(clip);
    return true;
}

QString kespCStableExportService::cutRawVideoScene(int i, bool withSceneInfo)
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: cutSzene ") + QString::number(i));
    if (!seekList || i < 0 || i >= seekList->size())
        return QString();
    const auto *entry = seekList->at(i);
    if (!entry || !entry->first || !entry->second)
        return QString();
    const QString source = entry->second->getVideoFilePath();
    const qint64 start = entry->first->first;
    const qint64 length = entry->first->second - start;
    if (length <= 0)
        return QString();

    QStringList overlay;
    kespITagElement *tag = tagAt(i);
    if (withSceneInfo && tag && sceneInfoParams)
        overlay = sceneInfoParams->getFFMPEGattributes(sceneCounter, tag, playlistTitle, tempPath, -1, false);
    const QString stem = RAW_STEM + (withSceneInfo ? SCENE_INFO_MARK : QString());
    return cutVideoPiece(source, start, length, overlay, workFile(stem + QString::number(i) + QStringLiteral(".ts")),
                         workFile(stem + NO_AUDIO_MARK + QString::number(i) + QStringLiteral(".ts")),
                         QStringLiteral("_errOut_cutRaw"));
}

QString kespCStableExportService::cutVideoPiece(const QString &source, qint64 start, qint64 length,
                                                const QStringList &overlay, const QString &output,
                                                const QString &silentStage, const QString &tag)
{
    if (!QFileInfo(source).isFile()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: the video is gone: ") + source);
        noteFailure(VideoMissing);
        return QString();
    }
    // The piece takes whole frames, and its sound lasts exactly as long:
    // the join lines every piece up by where its sound ends.
    const QPair<qint64, qint64> rate = videoFrameRate(source);
    const qint64 pieceMs = wholeFramesMs(length, rate.first, rate.second);
    const bool hasAudio = checkVideoForAudioStream(source);
    QStringList args{QStringLiteral("-y"), QStringLiteral("-ss"), toTimeArgument(start), QStringLiteral("-i"),
                     kespCSafePaths::ffmpegInput(source), QStringLiteral("-t"), toTimeArgument(pieceMs)};
    args << withZeroStart(overlay);
    // A sound that ends early is filled with silence up to the bound.
    if (hasAudio)
        args << QStringLiteral("-af") << QStringLiteral("apad");
    args << getMpeg2codecAttributes(true, true);
    const QString first = hasAudio ? output : silentStage;
    if (!runFfmpeg(args, first, tag, pieceMs)) {
        if (!QFileInfo(source).isFile())
            noteFailure(VideoMissing);
        return QString();
    }
    QString clip = first;
    if (!hasAudio) {
        clip = addSilentTrack(first, output, {QStringLiteral("-c:v"), QStringLiteral("copy")},
                              QStringLiteral("_errOut_rawAddAudio"), pieceMs);
        QFile::remove(first);
        if (clip.isEmpty())
            return QString();
    }
    clipMediaMs.insert(clip, pieceMs);
    frameRates.insert(clip, rate);
    sceneMs.insert(clip, length);
    return clip;
}

QString kespCStableExportService::addSilentTrack(const QString &silentInput, const QString &output,
                                                 const QStringList &videoOptions, const QString &tag, qint64 mediaMs)
{
    // The streams are named: whatever the input holds, the picture comes
    // from it and the sound from the silent source. The silence is cut at
    // the picture's length (mediaMs, which the picture was made to): cut at
    // whichever stream ends first it would end early, and the next piece
    // of the join would start over the end of this picture.
    QStringList args{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=0"), QStringLiteral("-i"), kespCSafePaths::ffmpegInput(silentInput),
                     QStringLiteral("-map"), QStringLiteral("1:v:0"), QStringLiteral("-map"), QStringLiteral("0:a:0")};
    args << videoOptions;
    args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-strict") << QStringLiteral("-2");
    if (mediaMs > 0)
        args << QStringLiteral("-t") << toTimeArgument(mediaMs);
    else
        args << QStringLiteral("-shortest");
    args << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-ab") << QStringLiteral("48k")
         << QStringLiteral("-ar") << QStringLiteral("44100");
    if (!runFfmpeg(args, output, tag, mediaMs))
        return QString();
    clipMediaMs.insert(output, mediaMs);
    return output;
}

bool kespCStableExportService::createSlowMotionSzene(QString clip)
{
    if (clip.isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: input szene for slow motion is empty"));
        return false;
    }
    countProgressStep();
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: create slowMotion of szene"));
    const int factor = kespCPlaylistExportParams::slowMotionFactor(slowMotionParam);
    // Every frame is shown factor times, the last one too: the picture is
    // made at the clip's own frame rate (slowed frames would otherwise stand
    // factor frame times apart and the last would last one), held past its
    // last frame and cut at factor times the scene's length in whole
    // frames; the clip's last frame is cut short where the marked scene
    // ends inside it.
    QPair<qint64, qint64> rate = frameRates.value(clip);
    if (rate.first <= 0)
        rate = videoFrameRate(clip);
    const qint64 mediaMs = wholeFramesMs(factor * sceneMs.value(clip, clipMediaMs.value(clip)), rate.first, rate.second);
    QString slow = QStringLiteral("setpts=%1*(PTS-STARTPTS)").arg(factor);
    if (rate.first > 0 && mediaMs > 0)
        slow += QStringLiteral(",tpad=stop_mode=clone:stop_duration=%1,fps=%2").arg(factor).arg(rateText(rate));
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), kespCSafePaths::ffmpegInput(clip), QStringLiteral("-vf"),
                     slow};
    if (mediaMs > 0)
        args << QStringLiteral("-t") << toTimeArgument(mediaMs);
    args << getMpeg2codecAttributes(true, true);
    // Every picture on its own: the copies of a frame then decode alike, and
    // the final encode finds them to be the same picture, as cheap as the
    // repeated frames of any other piece.
    if (rate.first > 0 && mediaMs > 0)
        args << QStringLiteral("-g") << QStringLiteral("1");
    args << QStringLiteral("-an");
    const QString first = workFile(baseName(clip) + QStringLiteral("_smNA.ts"));
    if (!runFfmpeg(args, first, QStringLiteral("_errOut_slowMotion"), mediaMs))
        return false;
    const QString second = addSilentTrack(first, workFile(baseName(clip) + QStringLiteral("_sm.ts")),
                                          {QStringLiteral("-c:v"), QStringLiteral("copy")},
                                          QStringLiteral("_errOut_slowMotionAudio"), mediaMs);
    if (second.isEmpty())
        return false;
    QFile::remove(first);
    for (int s = 0; s < slowMotionNumber; ++s)
        mergeList->append(second);
    return true;
}

// ------------------------------------------------------------ title card

QString kespCStableExportService::createTitleVideo(QString videoPath)
{
    if (!playlistTitle)
        return QString();
    countProgressStep();
    if (playlistTitle->getMainTitle().isEmpty() && playlistTitle->getSubTitle().isEmpty())
        return QString();
    QString image;
    if (!titleImageOverride.isEmpty() && QFileInfo(titleImageOverride).isFile())
        image = titleImageOverride;
    else if (!playlistTitle->getTitleImagePath().isEmpty() && QFileInfo(playlistTitle->getTitleImagePath()).isFile())
        image = playlistTitle->getTitleImagePath();
    const qint64 duration = playlistTitle->getDuration();
    if (duration <= 0)
        return QString();
    // The title's colour stands out against the plain card.
    const QString colour = playlistTitle->getColor() == QLatin1String("white") ? QStringLiteral("black")
                                                                                 : QStringLiteral("white");
    return createCardVideo(QStringLiteral("title"), videoPath, image, colour,
                           playlistTitle->getTextFilterArguments(tempPath), duration);
}

void kespCStableExportService::appendTitleClip(QStringList *list)
{
    kespIVideo *video = firstVideo();
    if (!playlistTitle || playlistTitle->getDuration() <= 0 || !video)
        return;
    const QString title = createTitleVideo(video->getVideoFilePath());
    if (!title.isEmpty())
        list->append(title);
}

QString kespCStableExportService::createCardVideo(const QString &kind, const QString &videoPath, const QString &picture,
                                                  const QString &colour, const QString &textFilter, qint64 length)
{
    // With a picture, the picture is fitted over black; without, the card is
    // of one colour. The video lends the card its frame size only, and is
    // covered whole; looping it keeps a source shorter than the card from
    // ending it early.
    const bool withPicture = !picture.isEmpty();
    QStringList args{QStringLiteral("-y")};
    if (withPicture)
        args << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-i") << kespCSafePaths::ffmpegInput(picture)
             << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("color=c=black:s=1280x720:d=10");
    else
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("color=c=") + colour + QStringLiteral(":s=1280x720:d=10");
    args << QStringLiteral("-stream_loop") << QStringLiteral("-1") << QStringLiteral("-i")
         << kespCSafePaths::ffmpegInput(videoPath);

    const QString video = withPicture ? QStringLiteral("[2:v]") : QStringLiteral("[1:v]");
    QString graph;
    if (withPicture)
        graph = QStringLiteral("[1:v][2:v]scale2ref=iw:ih:-1[backgr][baseVid];[baseVid][backgr]overlay=shortest=0:0[backgrVid];");
    // The text is laid out for 1280x720. It is drawn on a card of the
    // video's own shape that holds that box (1280 wide for narrower
    // pictures, 720 high for wider ones), so that the scaling to the
    // video's frame keeps its proportions on any frame size and shape. The
    // video reaches the second scaling through the first.
    // A card without text needs no such shape.
    if (textFilter.isEmpty()) {
        graph += QStringLiteral("[0:v]") + video + QStringLiteral("scale2ref=iw:ih:-1[splitter][base];");
    } else {
        graph += QStringLiteral("[0:v]") + video
                 + QStringLiteral("scale2ref=w='2*trunc(if(gte(dar\\,16/9)\\,720*dar\\,1280)/2)'"
                                  ":h='2*trunc(if(gte(dar\\,16/9)\\,720\\,1280/dar)/2)'[card][cardRef];[card]setsar=1,")
                 + textFilter + QStringLiteral("[splitterText];[splitterText][cardRef]scale2ref=iw:ih:-1[splitter][base];");
    }
    if (withPicture)
        graph += QStringLiteral("[base][backgrVid]overlay[blankVid];[blankVid][splitter]overlay=shortest=0:0[temp];[temp]fps=30[v]");
    else
        graph += QStringLiteral("[base][splitter]overlay=shortest=0:0[temp];[temp]fps=30[v]");

    // Whole frames at the card's 30 a second, and sound for exactly as long.
    const qint64 cardMs = wholeFramesMs(length, 30, 1);
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-filter_complex") << graph
         << QStringLiteral("-map") << QStringLiteral("[v]") << QStringLiteral("-t") << toTimeArgument(cardMs);
    args << getMpeg2codecAttributes(false, true);
    const QString first = workFile(kind + QStringLiteral("Video_NA.ts"));
    if (!runFfmpeg(args, first, QStringLiteral("_errOut_") + kind + QStringLiteral("Video"), cardMs))
        return QString();
    // The picture is final already (30 a second, whole frames): it is
    // copied, not encoded a second time.
    const QString clip = addSilentTrack(first, stampedWorkFile(QLatin1Char('-') + kind + QStringLiteral("Video.ts")),
                                        {QStringLiteral("-c:v"), QStringLiteral("copy")},
                                        QStringLiteral("_errOut_") + kind + QStringLiteral("Audio"), cardMs);
    QFile::remove(first);
    if (!clip.isEmpty())
        frameRates.insert(clip, qMakePair(qint64(30), qint64(1)));
    return clip;
}

// ----------------------------------------- joining, final encode, delivery

bool kespCStableExportService::mergeVideoSzenes(QStringList *list)
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("Szenen werden zusammengefügt."));
    if (isCanceled())
        return false;
    if (!list)
        return false;
    if (list->size() < 2)
        return true;
    for (const QString &entry : qAsConst(*list)) {
        // The concat protocol separates its parts by "|"; such a path
        // would name other files.
        if (entry.contains(QLatin1Char('|'))) {
            logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: cannot join ") + entry);
            return false;
        }
    }
    qint64 joinedMs = 0;
    for (const QString &entry : qAsConst(*list))
        joinedMs += clipMediaMs.value(entry);

    // The result keeps the name the pairwise joins would give it (A after
    // an even number of pieces, else B).
    const QString result = stampedWorkFile(list->size() % 2 == 0 ? QStringLiteral("-mergedOutputA.ts")
                                                                 : QStringLiteral("-mergedOutputB.ts"));
    if (!joinClips(*list, result))
        return false;

    const QSet<QString> joined(list->cbegin(), list->cend());
    for (const QString &entry : joined)
        QFile::remove(entry);
    list->clear();
    splitterCache.clear();
    clipMediaMs.insert(result, joinedMs);
    list->append(result);
    return !isCanceled();
}

bool kespCStableExportService::joinClips(const QStringList &parts, const QString &output)
{
    // The concat protocol reads its parts one after the other as one byte
    // stream, keeps them all open and takes them in one argument. A list too
    // long for that is first joined byte by byte into fewer files, in
    // order: ffmpeg then reads the very same bytes and writes the very same
    // stream.
    int chars = 0;
    for (const QString &part : parts)
        chars += kespCSafePaths::ffmpegInput(part).size() + 1;
    QStringList inputs = parts;
    QStringList joinedBytes;
    int stepsLeft = parts.size() - 1;
    if (parts.size() > joinBound || chars > JOIN_ARGUMENT_CHARS) {
        const QString stem = stampedWorkFile(QStringLiteral("-mergedPart"));
        const int perFile = (parts.size() + joinBound - 1) / joinBound;
        inputs.clear();
        for (int at = 0; at < parts.size(); at += perFile) {
            const QString file = stem + QStringLiteral("-%1.ts").arg(inputs.size(), 3, 10, QLatin1Char('0'));
            joinedBytes << file;
            QFile out(file);
            bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (int k = at; ok && k < qMin(at + perFile, parts.size()); ++k) {
                if (k > 0) {
                    countProgressStep();
                    --stepsLeft;
                }
                ok = !exportCanceled && appendFile(out, parts.at(k));
            }
            ok = ok && out.flush();
            out.close();
            if (!ok) {
                if (!exportCanceled) {
                    logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: cannot join into ") + file);
                    if (fileSystemFull(tempPath))
                        noteFailure(NoSpaceInWorkFolder);
                }
                for (const QString &made : qAsConst(joinedBytes))
                    QFile::remove(made);
                return false;
            }
            inputs << file;
        }
    }
    qint64 mediaMs = 0;
    QString concat = QStringLiteral("concat:");
    for (int k = 0; k < parts.size(); ++k)
        mediaMs += clipMediaMs.value(parts.at(k));
    for (int k = 0; k < inputs.size(); ++k)
        concat += (k > 0 ? QStringLiteral("|") : QString()) + kespCSafePaths::ffmpegInput(inputs.at(k));
    // One step for every part joined on to the first.
    for (; stepsLeft > 0; --stepsLeft)
        countProgressStep();
    const QStringList args{QStringLiteral("-probesize"), QStringLiteral("100M"), QStringLiteral("-analyzeduration"),
                           QStringLiteral("250M"), QStringLiteral("-y"), QStringLiteral("-i"), concat,
                           QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("mpegts")};
    const bool ok = runFfmpeg(args, output, QStringLiteral("_errOut_mergeScenes"), mediaMs);
    for (const QString &made : qAsConst(joinedBytes))
        QFile::remove(made);
    return ok;
}

bool kespCStableExportService::appendFile(QFile &out, const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray block;
    for (;;) {
        block = in.read(1 << 20);
        if (block.isEmpty())
            return in.atEnd();
        if (out.write(block) != block.size())
            return false;
    }
}

bool kespCStableExportService::convertExportVideo()
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("Video wird konvertiert."));
    QString input;
    if (projectClipList && !projectClipList->isEmpty())
        input = projectClipList->first();
    else if (mergeList && !mergeList->isEmpty())
        input = mergeList->first();
    if (input.isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: nothing to encode."));
        return false;
    }
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), kespCSafePaths::ffmpegInput(input)};
    args << getH264codecAttributes(true, false);
    if (!targetWantsMpegAudio())
        args << QStringLiteral("-bsf:a") << QStringLiteral("aac_adtstoasc");
    args << QStringLiteral("-strict") << QStringLiteral("-2");
    if (!runFfmpeg(args, tempExportFile, QStringLiteral("_errOut_convertExportVideo"), clipMediaMs.value(input)))
        return false;
    return verifyExportVideo(tempExportFile);
}

bool kespCStableExportService::joinEncodeDeliver(QStringList *list, bool progressRunsOn)
{
    if (!mergeVideoSzenes(list))
        return false;
    if (progressRunsOn) {
        emit startAutoIncrementation();
        QCoreApplication::processEvents();
    }
    if (!convertExportVideo())
        return false;
    qDebug() << "PROGRESSCOUNTER:" << progressCounter;
    return copyFinalExportVideo();
}

bool kespCStableExportService::copyFinalExportVideo()
{
    const QString delivered = deliverVideoFile(tempExportFile, exportVideoFile, logService);
    if (delivered.isEmpty()) {
        const QString folder = QFileInfo(exportVideoFile).absolutePath();
        const QFileInfo target(folder);
        const QStorageInfo storage(folder);
        if (!target.isDir() || !target.isWritable())
            noteFailure(TargetNotWritable);
        else if (storage.isValid() && storage.bytesAvailable() < QFileInfo(tempExportFile).size() + FULL_DISK_BYTES)
            noteFailure(NoSpaceOnTarget);
        return false;
    }
    exportVideoFile = delivered;
    QFile::remove(tempExportFile);
    emit deliveredSignal(exportVideoFile);
    return true;
}

QString kespCStableExportService::deliverVideoFile(const QString &encodedFile, const QString &exportTarget,
                                                  kespILogService *log)
{
    const QString delivered = kespCSafePaths::deliverCopy(encodedFile, exportTarget);
    if (delivered.isEmpty())
        log->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: the video could not be copied to ") + exportTarget);
    return delivered;
}
