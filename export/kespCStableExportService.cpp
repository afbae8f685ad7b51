#include "kespCStableExportService.h"

#include "kespCProbeOutput.h"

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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QVector>

#include <climits>
#include <cmath>
#include <numeric>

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

// The video filter of a piece: prefix and suffix around the overlay's chain
// (an "[in]...[out]" chain of the scene information, or none).
QStringList pieceVideoFilter(const QStringList &overlay, const QString &prefix, const QString &suffix)
{
    QStringList args = overlay;
    const int vf = args.indexOf(QStringLiteral("-vf"));
    if (vf < 0 || vf + 1 >= args.size())
        return args << QStringLiteral("-vf") << prefix + QLatin1Char(',') + suffix;
    QString &chain = args[vf + 1];
    const bool labelled = chain.startsWith(QLatin1String("[in]")) && chain.endsWith(QLatin1String("[out]"));
    QString inner = labelled ? chain.mid(4, chain.size() - 9) : chain;
    inner = prefix + QLatin1Char(',') + inner + QLatin1Char(',') + suffix;
    chain = labelled ? QStringLiteral("[in]") + inner + QStringLiteral("[out]") : inner;
    return args;
}

// Seconds as ffmpeg reads them, to the microsecond.
QString secondsText(double seconds)
{
    return QString::number(qMax(0.0, seconds), 'f', 6);
}

// Where a container seeks to a packet near the time rather than to the key
// frame before it (transport and program streams), the decoder starts this
// much earlier, enough to meet a key frame first.
const double SEEK_LEAD_SECONDS = 10.0;

// The coarsest inter quantiser matrix: a copy of the frame before is coded
// with no correction at all.
const QString COPY_INTER_MATRIX = QStringList(QVector<QString>(64, QStringLiteral("255")).toList()).join(QLatin1Char(','));

// Every sound of an export is made at this rate: a frame count and a sample
// count then name the same length exactly.
const qint64 SAMPLE_RATE = 48000;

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
    exportRate = {0, 0};
    clipFrames.clear();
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
    // The sound of an intermediate is PCM (SMPTE 302M, which a transport
    // stream carries): AAC there holds the encoder's priming samples
    // unmarked, and every piece of the join would add them to the sound.
    // 16 bits a sample, as the sources have it. Each of its frames stands
    // in a packet of its own: the muxer would otherwise pack small frames
    // together (at the end of a piece and the start of the next), which a
    // PCM decoder cannot take apart again.
    if (withAudio)
        args << QStringLiteral("-c:a") << QStringLiteral("s302m") << QStringLiteral("-strict") << QStringLiteral("-2")
             << QStringLiteral("-sample_fmt") << QStringLiteral("s16") << QStringLiteral("-ar")
             << QString::number(SAMPLE_RATE) << QStringLiteral("-ac") << QStringLiteral("2")
             << QStringLiteral("-pes_payload_size") << QStringLiteral("0");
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
    return probeSource(videoPath).hasAudio;
}

kespCStableExportService::SourceFacts kespCStableExportService::probeSource(const QString &videoPath)
{
    const auto known = sourceFacts.constFind(videoPath);
    if (known != sourceFacts.constEnd())
        return known.value();
    SourceFacts facts;
    const QString probe = kespCToolResolver::ffprobe();
    if (probe.isEmpty()) {
        logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: no ffprobe found."));
        return facts;
    }
    kespCProcessChannels channels;
    channels.cancel = &exportCanceled;
    const kespCProcessResult result =
        kespRunProcess(probe,
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                        QStringLiteral("stream=codec_type,channels,r_frame_rate,avg_frame_rate,start_time,duration"
                                       ":format=format_name,start_time,duration"),
                        QStringLiteral("-of"), QStringLiteral("json"), kespCSafePaths::ffmpegInput(videoPath)},
                       childTimeouts.probeMs, channels);
    // An answer that did not come cannot say "silent": the cut then keeps
    // whatever sound there is, and the next scene asks again.
    if (result.ok())
        facts = sourceFactsOf(result.standardOutput);
    if (!facts.known) {
        if (!result.cancelled)
            logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: no frame rate read of ") + videoPath
                                                                    + QStringLiteral("; it is cut at the rate of the export."));
        return facts;
    }
    sourceFacts.insert(videoPath, facts);
    return facts;
}

kespCStableExportService::SourceFacts kespCStableExportService::sourceFactsOf(const QByteArray &probeJson)
{
    SourceFacts facts;
    const QJsonObject answer = QJsonDocument::fromJson(probeJson).object();
    // The top-level list: a transport stream names its streams a second
    // time under its program.
    const QJsonArray streams = answer.value(QStringLiteral("streams")).toArray();
    const QJsonObject format = answer.value(QStringLiteral("format")).toObject();
    const auto number = [](const QJsonObject &object, const QString &key, double fallback) {
        bool ok = false;
        const double value = object.value(key).toString().toDouble(&ok);
        return ok && std::isfinite(value) ? value : fallback;
    };
    QJsonObject video;
    bool audio = false;
    for (const QJsonValue &entry : streams) {
        const QJsonObject stream = entry.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video") && video.isEmpty())
            video = stream;
        else if (type == QLatin1String("audio") && stream.value(QStringLiteral("channels")).toInt() > 0)
            audio = true;
    }
    if (video.isEmpty())
        return facts;
    facts.rate = playingRate(video.value(QStringLiteral("r_frame_rate")).toString(),
                             video.value(QStringLiteral("avg_frame_rate")).toString());
    if (facts.rate.first <= 0)
        return facts;
    facts.known = true;
    facts.hasAudio = audio;
    const double formatStart = number(format, QStringLiteral("start_time"), 0);
    facts.pictureStart = qMax(0.0, number(video, QStringLiteral("start_time"), formatStart) - formatStart);
    const double length = number(video, QStringLiteral("duration"), number(format, QStringLiteral("duration"), -1));
    facts.pictureEnd = length > 0 ? facts.pictureStart + length : -1;
    facts.seeksOnKeyFrames = kespCProbeOutput::seeksOnKeyFrames(format.value(QStringLiteral("format_name")).toString());
    return facts;
}

QPair<qint64, qint64> kespCStableExportService::playingRate(const QString &rFrameRate, const QString &avgFrameRate)
{
    const QPair<qint64, qint64> declared = kespCProbeOutput::frameRate(rFrameRate);
    const QPair<qint64, qint64> average = kespCProbeOutput::frameRate(avgFrameRate);
    if (average.first <= 0)
        return declared;
    const double avg = double(average.first) / double(average.second);
    // A constant rate: the declared one is exact (30000/1001, not 2997/100).
    if (declared.first > 0 && qAbs(double(declared.first) / double(declared.second) - avg) <= avg / 1000)
        return declared;
    // A variable rate (phones declare the finest step of their clock) or the
    // field rate of an interlaced picture: the average is what plays, taken
    // as the usual rate it is close to.
    static const QPair<qint64, qint64> usual[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1},
                                                  {50, 1},       {60000, 1001}, {60, 1}};
    QPair<qint64, qint64> best(0, 0);
    double bestOff = 1;
    for (const auto &rate : usual) {
        const double off = qAbs(double(rate.first) / double(rate.second) - avg) / avg;
        if (off < bestOff) {
            bestOff = off;
            best = rate;
        }
    }
    if (bestOff <= 0.01)
        return best;
    const qint64 thousandths = qMax<qint64>(1, qRound64(avg * 1000));
    const qint64 divisor = std::gcd(thousandths, qint64(1000));
    return {thousandths / divisor, 1000 / divisor};
}

qint64 kespCStableExportService::framesFor(qint64 ms, const QPair<qint64, qint64> &rate)
{
    if (rate.first <= 0 || rate.second <= 0)
        return 1;
    // The whole number of frames nearest the length, at least the one shown
    // at its start.
    return qMax<qint64>(1, (2 * qMax<qint64>(0, ms) * rate.first + 1000 * rate.second) / (2000 * rate.second));
}

qint64 kespCStableExportService::samplesFor(qint64 frames, const QPair<qint64, qint64> &rate)
{
    if (rate.first <= 0 || rate.second <= 0)
        return 0;
    return (2 * frames * SAMPLE_RATE * rate.second + rate.first) / (2 * rate.first);
}

qint64 kespCStableExportService::framesMs(qint64 frames, const QPair<qint64, qint64> &rate)
{
    if (rate.first <= 0 || rate.second <= 0)
        return 0;
    return frames * 1000 * rate.second / rate.first;
}

QPair<qint64, qint64> kespCStableExportService::pieceRate(const QString &videoPath)
{
    if (exportRate.first > 0)
        return exportRate;
    exportRate = probeSource(videoPath).rate;
    if (exportRate.first <= 0) {
        exportRate = {25, 1};
        logService->createMessage(kespILogService::WARNING,
                                  QStringLiteral("VideoExport: the export is made at 25 frames a second."));
    }
    return exportRate;
}

qint64 kespCStableExportService::clipMs(const QString &clip) const
{
    return framesMs(clipFrames.value(clip), exportRate);
}

QString kespCStableExportService::rateArgument() const
{
    return rateText(exportRate);
}

QString kespCStableExportService::countedPictureTimes() const
{
    // The pieces of a join each start their timestamps anew; counted, every
    // frame stands where the ones before it end, and so does every sample.
    return QStringLiteral("setpts=N*%1/%2/TB").arg(exportRate.second).arg(exportRate.first);
}

QString kespCStableExportService::countedSoundTimes()
{
    return QStringLiteral("asetpts=N/SR/TB");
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
    const QPair<qint64, qint64> rate = pieceRate(source);
    const SourceFacts facts = probeSource(source);
    const CutPlan plan = planCut(facts, start, length, rate);
    const qint64 frames = plan.frames;
    const qint64 pieceMs = framesMs(frames, rate);
    const bool hasAudio = !facts.known || facts.hasAudio;

    QStringList args{QStringLiteral("-y"), QStringLiteral("-ss"), secondsText(plan.seekSeconds), QStringLiteral("-i"),
                     kespCSafePaths::ffmpegInput(source)};
    // The picture starts with the frame shown at the marked start, runs at
    // the export's rate, and has exactly the frames of the scene: the last
    // one is held where the video ends before the scene does.
    QString prefix;
    if (plan.pictureSkipSeconds > 0)
        prefix = QStringLiteral("trim=start=") + secondsText(plan.pictureSkipSeconds) + QLatin1Char(',');
    prefix += QStringLiteral("setpts=PTS-STARTPTS,fps=") + rateText(rate);
    args << pieceVideoFilter(overlay, prefix,
                             QStringLiteral("tpad=stop_mode=clone:stop=-1,trim=end_frame=%1").arg(frames));
    // The sound starts with that frame too and lasts exactly as long; a
    // sound that starts late or ends early is filled with silence.
    if (hasAudio)
        args << QStringLiteral("-af")
             << QStringLiteral("aresample=%1:async=1:first_pts=0,atrim=start=%2,asetpts=PTS-STARTPTS,apad,atrim=end_sample=%3")
                    .arg(SAMPLE_RATE)
                    .arg(secondsText(plan.soundSkipSeconds))
                    .arg(samplesFor(frames, rate));
    args << getMpeg2codecAttributes(hasAudio, true);
    if (!hasAudio)
        args << QStringLiteral("-an");
    const QString first = hasAudio ? output : silentStage;
    if (!runFfmpeg(args, first, tag, pieceMs)) {
        if (!QFileInfo(source).isFile())
            noteFailure(VideoMissing);
        return QString();
    }
    clipFrames.insert(first, frames);
    QString clip = first;
    if (!hasAudio) {
        clip = addSilentTrack(first, output, {QStringLiteral("-c:v"), QStringLiteral("copy")},
                              QStringLiteral("_errOut_rawAddAudio"), frames);
        QFile::remove(first);
        clipFrames.remove(first);
        if (clip.isEmpty())
            return QString();
    }
    return clip;
}

kespCStableExportService::CutPlan kespCStableExportService::planCut(const SourceFacts &facts, qint64 start, qint64 length,
                                                                  const QPair<qint64, qint64> &exportRate)
{
    CutPlan plan;
    plan.frames = framesFor(length, exportRate);
    QPair<qint64, qint64> rate = facts.rate.first > 0 ? facts.rate : exportRate;
    const double fps = double(rate.first) / double(rate.second);
    // Times of the player are whole milliseconds cut down: the frame shown
    // is the one the middle of that millisecond falls into.
    double frame = std::floor(((double(qMax<qint64>(0, start)) + 0.5) / 1000.0 - facts.pictureStart) * fps);
    if (facts.pictureEnd > facts.pictureStart)
        frame = qMin(frame, std::ceil((facts.pictureEnd - facts.pictureStart) * fps) - 1);
    frame = qMax(0.0, frame);
    const double frameTime = facts.pictureStart + frame / fps;
    // Seeking a quarter frame early takes that frame whatever the rounding
    // of its timestamp. Where the container seeks to a packet near the time
    // instead of the key frame before it, the decoder starts far enough
    // ahead to reach a key frame first.
    const double early = 0.25 / fps;
    const double lead = facts.seeksOnKeyFrames ? 0.0 : SEEK_LEAD_SECONDS;
    plan.seekSeconds = qMax(0.0, frameTime - early - lead);
    plan.pictureSkipSeconds = qMax(0.0, frameTime - early - plan.seekSeconds);
    plan.soundSkipSeconds = qMax(0.0, frameTime - plan.seekSeconds);
    return plan;
}

QString kespCStableExportService::addSilentTrack(const QString &silentInput, const QString &output,
                                                 const QStringList &videoOptions, const QString &tag, qint64 frames)
{
    // The streams are named: whatever the input holds, the picture comes
    // from it and the sound from the silent source, which lasts exactly as
    // long as the picture's frames.
    QStringList args{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=0:c=stereo:s=%1").arg(SAMPLE_RATE), QStringLiteral("-i"),
                     kespCSafePaths::ffmpegInput(silentInput), QStringLiteral("-map"), QStringLiteral("1:v:0"),
                     QStringLiteral("-map"), QStringLiteral("0:a:0")};
    args << videoOptions;
    args << QStringLiteral("-af") << QStringLiteral("atrim=end_sample=%1").arg(samplesFor(frames, exportRate));
    args << getMpeg2codecAttributes(true, false);
    const qint64 mediaMs = framesMs(frames, exportRate);
    if (!runFfmpeg(args, output, tag, mediaMs))
        return QString();
    clipFrames.insert(output, frames);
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
    const qint64 frames = clipFrames.value(clip, 1) * factor;
    // Every frame of the clip stands factor times in a row, the last one
    // too: counted in frames of the export's rate, frame k goes to k *
    // factor and the gaps are filled with copies of it.
    const QString slow = QStringLiteral("settb=%1/%2,setpts=N*%3,fps=%4,tpad=stop_mode=clone:stop=-1,trim=end_frame=%5")
                             .arg(exportRate.second)
                             .arg(exportRate.first)
                             .arg(factor)
                             .arg(rateArgument())
                             .arg(frames);
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), kespCSafePaths::ffmpegInput(clip), QStringLiteral("-vf"),
                     slow};
    args << getMpeg2codecAttributes(false, true);
    // A copy of a frame is coded as nothing but "as before": each new frame
    // starts a group of its own, and the copies after it take no motion and
    // no correction (the coarsest inter matrix), so they decode to the very
    // same picture at almost no cost, however the picture looks.
    args << QStringLiteral("-g") << QString::number(factor) << QStringLiteral("-bf") << QStringLiteral("0")
         << QStringLiteral("-force_key_frames") << QStringLiteral("expr:eq(mod(n,%1),0)").arg(factor)
         << QStringLiteral("-sc_threshold") << QStringLiteral("1000000000") << QStringLiteral("-motion_est")
         << QStringLiteral("zero") << QStringLiteral("-inter_matrix") << COPY_INTER_MATRIX << QStringLiteral("-an");
    const QString first = workFile(baseName(clip) + QStringLiteral("_smNA.ts"));
    if (!runFfmpeg(args, first, QStringLiteral("_errOut_slowMotion"), framesMs(frames, exportRate)))
        return false;
    clipFrames.insert(first, frames);
    const QString second = addSilentTrack(first, workFile(baseName(clip) + QStringLiteral("_sm.ts")),
                                          {QStringLiteral("-c:v"), QStringLiteral("copy")},
                                          QStringLiteral("_errOut_slowMotionAudio"), frames);
    QFile::remove(first);
    clipFrames.remove(first);
    if (second.isEmpty())
        return false;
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
    // Whole frames at the export's rate, and sound for exactly as long.
    const QPair<qint64, qint64> rate = pieceRate(videoPath);
    const qint64 frames = framesFor(length, rate);
    const QString ending = QStringLiteral("[temp];[temp]fps=%1,trim=end_frame=%2[v]").arg(rateText(rate)).arg(frames);
    if (withPicture)
        graph += QStringLiteral("[base][backgrVid]overlay[blankVid];[blankVid][splitter]overlay=shortest=0:0") + ending;
    else
        graph += QStringLiteral("[base][splitter]overlay=shortest=0:0") + ending;

    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-filter_complex") << graph
         << QStringLiteral("-map") << QStringLiteral("[v]");
    args << getMpeg2codecAttributes(false, true);
    const QString first = workFile(kind + QStringLiteral("Video_NA.ts"));
    const qint64 cardMs = framesMs(frames, rate);
    if (!runFfmpeg(args, first, QStringLiteral("_errOut_") + kind + QStringLiteral("Video"), cardMs))
        return QString();
    // The picture is final already: it is copied, not encoded a second time.
    const QString clip = addSilentTrack(first, stampedWorkFile(QLatin1Char('-') + kind + QStringLiteral("Video.ts")),
                                        {QStringLiteral("-c:v"), QStringLiteral("copy")},
                                        QStringLiteral("_errOut_") + kind + QStringLiteral("Audio"), frames);
    QFile::remove(first);
    return clip;
}

// ----------------------------------------- joining, final encode, delivery

bool kespCStableExportService::joinablePieces(const QStringList &list)
{
    for (const QString &entry : list) {
        // The concat protocol separates its parts by "|"; such a path
        // would name other files.
        if (entry.contains(QLatin1Char('|'))) {
            logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: cannot join ") + entry);
            return false;
        }
    }
    return true;
}

bool kespCStableExportService::mergeVideoSzenes(QStringList *list)
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("Szenen werden zusammengefügt."));
    if (isCanceled())
        return false;
    if (!list)
        return false;
    if (list->size() < 2)
        return true;
    if (!joinablePieces(*list))
        return false;
    qint64 joinedFrames = 0;
    for (const QString &entry : qAsConst(*list))
        joinedFrames += clipFrames.value(entry);

    // The result keeps the name the pairwise joins would give it (A after
    // an even number of pieces, else B).
    const QString result = stampedWorkFile(list->size() % 2 == 0 ? QStringLiteral("-mergedOutputA.ts")
                                                                 : QStringLiteral("-mergedOutputB.ts"));
    QStringList grouped;
    const QString concat = concatInput(*list, &grouped);
    bool ok = !concat.isEmpty();
    if (ok) {
        const QStringList args{QStringLiteral("-probesize"), QStringLiteral("100M"), QStringLiteral("-analyzeduration"),
                               QStringLiteral("250M"), QStringLiteral("-y"), QStringLiteral("-i"), concat,
                               QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("mpegts"),
                               QStringLiteral("-pes_payload_size"), QStringLiteral("0")};
        ok = runFfmpeg(args, result, QStringLiteral("_errOut_mergeScenes"), framesMs(joinedFrames, exportRate));
    }
    for (const QString &made : qAsConst(grouped))
        QFile::remove(made);
    if (!ok)
        return false;
    removePieces(list);
    clipFrames.insert(result, joinedFrames);
    list->append(result);
    return !isCanceled();
}

void kespCStableExportService::removePieces(QStringList *list)
{
    const QSet<QString> joined(list->cbegin(), list->cend());
    for (const QString &entry : joined) {
        QFile::remove(entry);
        clipFrames.remove(entry);
    }
    list->clear();
    splitterCache.clear();
}

int kespCStableExportService::joinGroupSize(int parts, int bound, int groupNameChars)
{
    // As many groups as the bound allows and their names fit the argument;
    // each group then takes its share of the parts, so that no more groups
    // come of it than that.
    const int byLength = JOIN_ARGUMENT_CHARS / qMax(1, groupNameChars + 1);
    const int groups = qMax(1, qMin(qMax(1, bound), byLength));
    return qMax(1, (parts + groups - 1) / groups);
}

QString kespCStableExportService::concatInput(const QStringList &parts, QStringList *grouped)
{
    // The concat protocol reads its parts one after the other as one byte
    // stream, keeps them all open and takes them in one argument. A list too
    // long for that is first joined byte by byte into fewer files, in
    // order: ffmpeg then reads the very same bytes. One progress step is
    // counted for every part joined on to the first.
    int chars = 0;
    for (const QString &part : parts)
        chars += kespCSafePaths::ffmpegInput(part).size() + 1;
    QStringList inputs = parts;
    int stepsLeft = parts.size() - 1;
    if (parts.size() > joinBound || chars > JOIN_ARGUMENT_CHARS) {
        const QString stem = stampedWorkFile(QStringLiteral("-mergedPart"));
        const auto groupFile = [&stem](int group) {
            return stem + QStringLiteral("-%1.ts").arg(group, 3, 10, QLatin1Char('0'));
        };
        const int perFile =
            joinGroupSize(parts.size(), joinBound, kespCSafePaths::ffmpegInput(groupFile(parts.size())).size());
        inputs.clear();
        for (int at = 0; at < parts.size(); at += perFile) {
            const QString file = groupFile(inputs.size());
            *grouped << file;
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
                return QString();
            }
            inputs << file;
        }
    }
    QString concat = QStringLiteral("concat:");
    for (int k = 0; k < inputs.size(); ++k)
        concat += (k > 0 ? QStringLiteral("|") : QString()) + kespCSafePaths::ffmpegInput(inputs.at(k));
    for (; stepsLeft > 0; --stepsLeft)
        countProgressStep();
    return concat;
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

bool kespCStableExportService::convertExportVideo(const QString &input, qint64 frames)
{
    logService->createMessage(kespILogService::INFO, QStringLiteral("Video wird konvertiert."));
    QStringList args{QStringLiteral("-y"), QStringLiteral("-probesize"), QStringLiteral("100M"),
                     QStringLiteral("-analyzeduration"), QStringLiteral("250M"), QStringLiteral("-i"), input};
    // Frames and samples counted from the start, at the export's rate: every
    // frame once, and the sound in step at every join.
    args << QStringLiteral("-vf") << countedPictureTimes() << QStringLiteral("-af") << countedSoundTimes()
         << QStringLiteral("-r") << rateArgument();
    args << getH264codecAttributes(true, false);
    if (!targetWantsMpegAudio())
        args << QStringLiteral("-bsf:a") << QStringLiteral("aac_adtstoasc");
    args << QStringLiteral("-strict") << QStringLiteral("-2");
    if (!runFfmpeg(args, tempExportFile, QStringLiteral("_errOut_convertExportVideo"), framesMs(frames, exportRate)))
        return false;
    return verifyExportVideo(tempExportFile);
}

bool kespCStableExportService::joinEncodeDeliver(QStringList *list, bool progressRunsOn)
{
    // The pieces are joined as the final encode reads them, by the concat
    // protocol: a joined copy of every piece and every repetition would
    // take as much room again as all of them together.
    logService->createMessage(kespILogService::INFO, QStringLiteral("Szenen werden zusammengefügt."));
    if (isCanceled() || !list || !joinablePieces(*list))
        return false;
    qint64 frames = 0;
    for (const QString &entry : qAsConst(*list))
        frames += clipFrames.value(entry);
    QStringList grouped;
    QString input;
    if (list->size() >= 2)
        input = concatInput(*list, &grouped);
    else if (!list->isEmpty() && !list->first().isEmpty())
        input = kespCSafePaths::ffmpegInput(list->first());
    const auto removeGrouped = [&grouped]() {
        for (const QString &made : qAsConst(grouped))
            QFile::remove(made);
    };
    if (isCanceled()) {
        removeGrouped();
        return false;
    }
    if (progressRunsOn) {
        emit startAutoIncrementation();
        QCoreApplication::processEvents();
    }
    if (input.isEmpty()) {
        removeGrouped();
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: nothing to encode."));
        return false;
    }
    const bool encoded = convertExportVideo(input, frames);
    removeGrouped();
    if (!encoded)
        return false;
    removePieces(list);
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
