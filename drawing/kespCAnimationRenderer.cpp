/*
 * Renders a drawing animation over its scene of a video and writes the result as an MP4 or a
 * transport stream. executeRenderingProcess drives the steps in a fixed order: probe the frame
 * rate and size, paint one transparent PNG for each frame, cut the scene out of the video, turn
 * the pictures into an overlay video, merge the two and deliver the result. The steps pass their
 * results on through member paths and values, so a step works only after the ones before it.
 * Intermediate files lie in a folder made for the run, which is removed when the run or the
 * renderer ends. A step reports failure by a log line and false.
 */
#include "kespCAnimationRenderer.h"

#include "kespCProbeOutput.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>

#include <climits>
#include <exception>

#include "kespCAnimationKeyFrames.h"
#include "kespCDrawingAnimation.h"
#include "kespCLogService.h"
#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCScreenShotService.h"
#include "kespCToolResolver.h"
#include "kespIAnimationObject.h"
#include "kespIPathConfig.h"

namespace {
const char* FRAMES_FOLDER = "AnimationFrames";
// One full picture is painted and saved for every frame, on the calling
// thread: a rate beyond any camera's is no video to draw over.
const qint64 MAX_FRAME_RATE = 240;

QString nativeJoin(const QString& folder, const QString& name)
{
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

// Why a child run did not count as a success, for the log.
QString childFailure(const QString& program, const kespCProcessResult& result, int boundMs)
{
    // The order of the checks matters: a process that was killed for its time can also count as
    // crashed, and its exit code then says nothing, so the later fields are read only once the
    // earlier causes are ruled out. When none of them applies, runFfmpegStep got here because the
    // output file was not accepted.
    if (!result.started)
        return program + QStringLiteral(" ließ sich nicht starten");
    if (result.timedOut)
        return program + QStringLiteral(" nach %1 ms abgebrochen").arg(boundMs);
    if (result.exitStatus != QProcess::NormalExit)
        return program + QStringLiteral(" abgestürzt");
    if (result.exitCode != 0)
        return program + QStringLiteral(" endete mit Code %1").arg(result.exitCode);
    return program + QStringLiteral(" schrieb keine Datei");
}
} // namespace

// The stamp is taken once, so all intermediate files of this renderer share one name prefix. A
// frame rate of 0 means that no probe has succeeded yet, and renderAnimation refuses to work with
// it. The animation is not deleted here; it must stay alive as long as a run uses it.
kespCAnimationRenderer::kespCAnimationRenderer(kespCDrawingAnimation* animation, QString targetPath,
                                               QString logFolder)
    : OpenGlOffscreenSurface(nullptr, QSize(1, 1))
    , m_animation(animation)
    , m_stamp(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddThhmmsszzz")))
    , m_targetPath(targetPath)
    , m_logFolder(logFolder)
    , m_tempFolder(kespCStdTempFolderConfig::getInstance()->getPath())
    , m_frameRate(0)
    , m_renderTime(0)
    , m_gplEncoder(false)
    , m_encoderKnown(false)
{
    // The surface takes the video's frame size once it is probed (see
    // renderAnimation); until then it keeps its first size.
    init();
}

kespCAnimationRenderer::~kespCAnimationRenderer()
{
    cleanAnimationFiles();
}

void kespCAnimationRenderer::init()
{
    checkForGplFFMPEG();
    prepareAnimationFramePath();
}

// The limits are read anew at each child run, so a change counts from the next ffprobe or ffmpeg
// call on.
void kespCAnimationRenderer::setChildTimeouts(const ChildTimeouts& timeouts)
{
    m_timeouts = timeouts;
}

QString kespCAnimationRenderer::getTargetPath() const
{
    return m_targetPath;
}

QString kespCAnimationRenderer::getWorkFolder() const
{
    return m_workFolder;
}

QString kespCAnimationRenderer::getFramesFolder() const
{
    return m_framesFolder;
}

double kespCAnimationRenderer::getFrameRate() const
{
    return m_frameRate;
}

QString kespCAnimationRenderer::getFrameRateText() const
{
    return m_frameRateText;
}

QString kespCAnimationRenderer::getVideoSizeText() const
{
    return m_videoSizeText;
}

// Only writes the log line; it neither throws nor stops anything. The caller still has to return
// its own failure value.
void kespCAnimationRenderer::fail(const QString& reason)
{
    kespCLogService log;
    log.createMessage(kespILogService::WARNING, QStringLiteral("Animationsvideo: ") + reason);
}

// Checks that cost little come first, so a wrong target or a missing encoder ends the run before
// anything is probed or painted. The renderer can be run again: the work folder is gone after a
// run, and the next call makes a new one.
bool kespCAnimationRenderer::executeRenderingProcess()
{
    if (!m_animation) {
        fail(QStringLiteral("keine Animation angegeben"));
        return false;
    }
    // Nothing is made for a target the export cannot write.
    const QString suffix = QFileInfo(m_targetPath).suffix().toLower();
    // The suffix was put in lower case, so "Clip.MP4" passes as well as "clip.mp4".
    // createExportVideo chooses between the same two suffixes; a new format has to be added in
    // both places.
    if (suffix != QLatin1String("mp4") && suffix != QLatin1String("ts")) {
        fail(QStringLiteral("Zielformat nicht unterstützt: ") + m_targetPath);
        cleanAnimationFiles();
        return false;
    }
    if (!isValid()) {
        fail(QStringLiteral("OpenGL ist nicht verfügbar"));
        cleanAnimationFiles();
        return false;
    }
    if (!chooseH264Encoder()) {
        cleanAnimationFiles();
        return false;
    }
    if (m_workFolder.isEmpty() || !QFileInfo(m_workFolder).isDir())
        prepareAnimationFramePath();
    // prepareAnimationFramePath leaves the folder name empty when it fails and has already logged
    // the reason, so nothing is added here.
    if (m_workFolder.isEmpty())
        return false;

    bool ok = false;
    // No exception may leave the renderer, whatever a step runs into.
    try {
        // The && chain stops at the first step that fails. The order is needed: painting uses the
        // probed rate and size, the overlay uses the painted pictures, the merge needs both the
        // cut scene and the overlay, and the export needs the merged file.
        ok = getVideoFPS() && getVideoSize() && renderAnimation() && cutRawVideoScene() && createOverlayVideo()
             && mergeRawOverlay() && createExportVideo();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
        ok = false;
    } catch (...) {
        fail(QStringLiteral("unbekannter Fehler"));
        ok = false;
    }
    cleanAnimationFiles();
    return ok;
}

// Only looks up the program paths and forgets an earlier encoder answer. Which encoder the program
// offers is asked later, in chooseH264Encoder, so making a renderer does not wait for that answer.
void kespCAnimationRenderer::checkForGplFFMPEG()
{
    m_ffprobePath = kespCToolResolver::ffprobe();
    // The program whose encoders are asked is the one that runs: the GPL
    // build where there is one.
    m_ffmpegPath = kespCToolResolver::encodingFfmpeg();
    m_encoderKnown = false;
    m_gplEncoder = false;
}

// Only a successful answer is remembered. After a failure the next run asks again, so a program
// that did not respond once does not block the renderer for good. A missing encoder and a program
// that gives no answer are logged as different causes.
bool kespCAnimationRenderer::chooseH264Encoder()
{
    if (m_encoderKnown)
        return true;
    if (m_ffmpegPath.isEmpty()) {
        fail(QStringLiteral("ffmpeg nicht gefunden"));
        return false;
    }
    // The larger of the two limits holds: with a base of 20000 ms and a probe limit of 5000 ms,
    // the question may take 50000 ms.
    const kespCToolResolver::H264Encoder encoder =
        kespCToolResolver::h264Encoder(m_ffmpegPath, qMax(m_timeouts.baseMs, 10 * m_timeouts.probeMs));
    if (encoder == kespCToolResolver::NoH264Encoder) {
        fail(QStringLiteral("Dem ffmpeg-Programm %1 fehlt ein H.264-Encoder (weder libx264 noch libopenh264)")
                 .arg(m_ffmpegPath));
        return false;
    }
    if (encoder == kespCToolResolver::H264EncoderUnknown) {
        fail(QStringLiteral("ffmpeg (%1) läuft nicht oder nennt seine Encoder nicht").arg(m_ffmpegPath));
        return false;
    }
    m_gplEncoder = encoder == kespCToolResolver::Libx264;
    m_encoderKnown = true;
    return true;
}

// The arguments go directly before the output file in the command, since ffmpeg applies options to
// the file that follows them. libx264 is steered by constant quality (-crf); libopenh264 has no
// such option and gets a bit rate instead.
QStringList kespCAnimationRenderer::encoderArguments() const
{
    if (m_gplEncoder) {
        return {QStringLiteral("-probesize"), QStringLiteral("100M"), QStringLiteral("-analyzeduration"),
                QStringLiteral("250M"),       QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-crf"),       QStringLiteral("18")};
    }
    return {QStringLiteral("-c:v"), QStringLiteral("libopenh264"), QStringLiteral("-b:v"), QStringLiteral("5400k")};
}

// Keeps a work folder that still exists and otherwise makes a new one with a unique name, so that
// several exports can share the temp folder. The file paths are rebuilt on each call because they
// contain the folder's name. On failure the work folder stays empty, which callers test for.
void kespCAnimationRenderer::prepareAnimationFramePath()
{
    if (m_workFolder.isEmpty() || !QFileInfo(m_workFolder).isDir()) {
        m_workFolder.clear();
        if (!kespCStdTempFolderConfig::ensureFolder(m_tempFolder)) {
            fail(QStringLiteral("Arbeitsordner nicht nutzbar: ") + m_tempFolder);
            return;
        }
        QTemporaryDir folder(m_tempFolder + QStringLiteral("/animation-XXXXXX"));
        if (!folder.isValid()) {
            fail(QStringLiteral("kein eigener Ordner in ") + m_tempFolder);
            return;
        }
        // The QTemporaryDir is a local object and would delete the folder on leaving this block.
        // From here on cleanAnimationFiles is responsible for removing it.
        folder.setAutoRemove(false);
        m_workFolder = folder.path();
    }
    m_framesFolder = nativeJoin(m_workFolder, QString::fromLatin1(FRAMES_FOLDER));
    m_rawVideoPath = nativeJoin(m_workFolder, m_stamp + QStringLiteral("-animationRaw.mp4"));
    m_rawSilentVideoPath = nativeJoin(m_workFolder, m_stamp + QStringLiteral("-animationRaw_NA.mp4"));
    m_mergedVideoPath = nativeJoin(m_workFolder, m_stamp + QStringLiteral("-animationMerge.mp4"));
    m_overlayVideoPath = nativeJoin(m_workFolder, m_stamp + QStringLiteral("-animationOverlay.mov"));
    m_transportStreamPath = nativeJoin(m_workFolder, m_stamp + QStringLiteral("-animationExport.ts"));

    QDir frames(m_framesFolder);
    if (!frames.exists())
        QDir().mkpath(m_framesFolder);
    // ffmpeg reads the pictures as one numbered sequence, so leftovers would be appended to a
    // shorter one: after 101 pictures, a new set of 51 would be followed by 50 old ones.
    for (const QString& name : frames.entryList(QDir::Files | QDir::Hidden | QDir::System))
        frames.remove(name);
}

// The test for an empty name is essential: a QDir with an empty path stands for the current
// directory, and removing that recursively would delete unrelated files. Clearing the name
// afterwards makes a second call do nothing, which happens when createExportVideo,
// executeRenderingProcess and the destructor each clean up.
void kespCAnimationRenderer::cleanAnimationFiles()
{
    // Only this run's own folder: frame grabs and other exports in the work
    // folder are never touched.
    if (!m_workFolder.isEmpty())
        QDir(m_workFolder).removeRecursively();
    m_workFolder.clear();
}

// Returns the local path of the animation's video, or an empty string when there is no such file.
// The failure is logged here, so callers only need to give up.
QString kespCAnimationRenderer::sourceVideo()
{
    const QString path = kespCSafePaths::toLocalPath(m_animation ? m_animation->getVideoPath() : QString());
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        fail(QStringLiteral("Video nicht gefunden: ") + (m_animation ? m_animation->getVideoPath() : QString()));
        return QString();
    }
    return path;
}

// An ok result means that ffprobe ran properly, not that it found a value: the output may be
// empty, for instance when the requested stream does not exist. Callers have to check the text
// themselves.
kespCAnimationRenderer::ProbeResult kespCAnimationRenderer::runProbe(const QStringList& arguments)
{
    ProbeResult probe;
    if (m_ffprobePath.isEmpty()) {
        fail(QStringLiteral("ffprobe nicht gefunden"));
        return probe;
    }
    const kespCProcessResult result = kespRunProcess(m_ffprobePath, arguments, m_timeouts.probeMs);
    if (!result.ok()) {
        fail(childFailure(QStringLiteral("ffprobe"), result, m_timeouts.probeMs));
        return probe;
    }
    probe.ok = true;
    // A transport stream answers every value twice: the first counts.
    probe.output = kespCProbeOutput::firstAnswer(result.standardOutput);
    return probe;
}

// Accepts a whole number or a fraction: "25" gives 25 and 1, "30000/1001" gives 30000 and 1001.
// "0/0" fits the pattern but is refused, which keeps a later division by zero out. Nine digits at
// most always fit into a qint64. The results are written only on success, and either pointer may
// be null.
bool kespCAnimationRenderer::parseFrameRate(const QString& text, qint64* numerator, qint64* denominator)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9})(?:/([0-9]{1,9}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const qint64 num = match.captured(1).toLongLong();
    const qint64 den = match.captured(2).isEmpty() ? 1 : match.captured(2).toLongLong();
    if (num == 0 || den == 0)
        return false;
    if (numerator)
        *numerator = num;
    if (denominator)
        *denominator = den;
    return true;
}

// Clears the old rate first, so a failed probe cannot leave the value of an earlier run behind.
// The rate is kept twice: as a double for the times of the pictures, and as text for ffmpeg, where
// a fraction such as 30000/1001 stays exact instead of being rounded.
bool kespCAnimationRenderer::getVideoFPS()
{
    m_frameRate = 0;
    m_frameRateText.clear();
    const QString video = sourceVideo();
    if (video.isEmpty())
        return false;
    const ProbeResult probe = runProbe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=r_frame_rate"), QStringLiteral("-of"),
                                        QStringLiteral("default=noprint_wrappers=1:nokey=1"),
                                        kespCSafePaths::ffmpegInput(video)});
    if (!probe.ok)
        return false;
    qint64 num = 0;
    qint64 den = 0;
    if (!parseFrameRate(probe.output, &num, &den)) {
        fail(QStringLiteral("unbrauchbare Bildrate: ") + probe.output.left(40));
        return false;
    }
    // Multiplying instead of dividing keeps the comparison in whole numbers. For 30000/1001 it
    // compares 30000 with 240240 and passes; 500/1 is compared with 240 and refused.
    if (num > MAX_FRAME_RATE * den) {
        fail(QStringLiteral("Bildrate %1 ist zu hoch: mehr als %2 Bilder je Sekunde werden nicht gerendert")
                 .arg(probe.output.left(40))
                 .arg(MAX_FRAME_RATE));
        return false;
    }
    // The text ffmpeg gets is rebuilt from the numbers, never the output.
    m_frameRate = double(num) / double(den);
    m_frameRateText = QString::number(num);
    if (probe.output.contains(QLatin1Char('/')))
        m_frameRateText += QLatin1Char('/') + QString::number(den);
    return true;
}

bool kespCAnimationRenderer::getVideoSize()
{
    m_videoSize = QSize();
    m_videoSizeText.clear();
    const QString video = sourceVideo();
    if (video.isEmpty())
        return false;
    int sides[2] = {0, 0};
    const QString entries[2] = {QStringLiteral("stream=width"), QStringLiteral("stream=height")};
    // Width and height are asked for in separate runs, so each answer is a single number and does
    // not depend on the order in which ffprobe prints its fields.
    for (int i = 0; i < 2; ++i) {
        const ProbeResult probe = runProbe({QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                            QStringLiteral("-show_entries"), entries[i], QStringLiteral("-of"),
                                            QStringLiteral("default=noprint_wrappers=1:nokey=1"),
                                            kespCSafePaths::ffmpegInput(video)});
        if (!probe.ok)
            return false;
        bool number = false;
        sides[i] = probe.output.toInt(&number);
        // No frame of a video is larger; a bigger number is no frame size.
        if (!number || sides[i] <= 0 || sides[i] > 16384) {
            fail(QStringLiteral("unbrauchbare Bildgröße: ") + probe.output.left(40));
            return false;
        }
    }
    m_videoSize = QSize(sides[0], sides[1]);
    m_videoSizeText = QString::number(sides[0]) + QLatin1Char('x') + QString::number(sides[1]);
    return true;
}

// Has three results: 1 for sound, 0 for none and -1 when the question could not be answered. A
// video without an audio stream gives a successful probe with empty output, which toInt() turns
// into 0. Callers that treat -1 like 0 would take an unreadable file for a silent one.
int kespCAnimationRenderer::probeAudioStream(const QString& videoPath)
{
    const QString path = kespCSafePaths::toLocalPath(videoPath);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return -1;
    const ProbeResult probe = runProbe({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                        QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=channels"), QStringLiteral("-of"),
                                        QStringLiteral("default=noprint_wrappers=1:nokey=1"),
                                        kespCSafePaths::ffmpegInput(path)});
    if (!probe.ok)
        return -1;
    return probe.output.toInt() > 0 ? 1 : 0;
}

bool kespCAnimationRenderer::checkVideoForAudioStream(QString videoPath)
{
    return probeAudioStream(videoPath) == 1;
}

void kespCAnimationRenderer::initializeGL()
{
}

void kespCAnimationRenderer::resizeGL(int, int)
{
}

// Paints the animation's state at m_renderTime, which renderAnimation sets before each render().
// The background stays transparent, because the picture is later laid over the video.
void kespCAnimationRenderer::paintGL()
{
    QPainter painter(getPaintDevice());
    const QSize canvas = bufferSize();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Source mode replaces the pixels, alpha included. With the usual SourceOver a transparent
    // fill would change nothing, and the previous frame's drawing would shine through. The mode is
    // set back before the items are painted so that they blend normally.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), canvas), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_animation) {
        // The items were drawn over the frame as the drawing view showed it:
        // scaled uniformly and centred in the scene. The same mapping brings
        // them onto the video's own frame.
        const QSize scene = m_animation->getSceneSize();
        if (kespCAnimationKeyFrames::canMap(scene, canvas)) {
            double scale = 1.0;
            const QPointF origin = kespCAnimationKeyFrames::transformOriginToCanvas(QPointF(0, 0), scene, canvas, &scale);
            // The scale is applied to a point first and the shift after it: with an origin of (10,
            // 20) and a scale of 2, the item point (5, 5) lands at (20, 30). When the sizes cannot
            // be mapped, the items are painted unscaled.
            painter.setTransform(QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale));
        }
        for (kespIAnimationObject* object : m_animation->getObjectList()) {
            // Saving and restoring keeps one object's pen, brush or transform from leaking into
            // the next one, and brings back the scene mapping set above.
            painter.save();
            object->paintObject(&painter, m_renderTime, kespIAnimationObject::PAINT_ANIMATION, -1, -1);
            painter.restore();
        }
    }
    painter.end();
}

// Writes the numbered pictures that createOverlayVideo reads back, so the file name here and the
// pattern there must match. The canvas is the probed video size; the scene size serves only when
// no valid one is known.
bool kespCAnimationRenderer::renderAnimation()
{
    if (!m_animation || m_frameRate <= 0 || m_framesFolder.isEmpty())
        return false;
    const QSize canvas = m_videoSize.isValid() ? m_videoSize : m_animation->getSceneSize();
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return false;

    const double start = double(m_animation->getAnimationStart());
    const double end = double(m_animation->getAnimationEnd());
    const qint64 frames = qint64((end - start) / 1000.0 * m_frameRate);
    // The surface reports its failures by exceptions; they end this step.
    try {
        if (bufferSize() != canvas)
            resize(canvas);
        // The loop includes the last index, so the end of the scene gets its picture too. From
        // 1000 ms to 3000 ms at 25 frames per second, frames is 50 and 51 pictures are made;
        // picture 50 shows 50 * 1000 / 25 + 1000 = 3000 ms. Each time is computed from the index
        // rather than by adding up a rounded step, so no error builds up. Equal start and end give
        // one picture.
        for (qint64 i = 0; i <= frames; ++i) {
            m_renderTime = qint64(double(i) * 1000.0 / m_frameRate + start);
            render();
            const QImage image = grabFramebuffer();
            const QString file =
                nativeJoin(m_framesFolder, QStringLiteral("img-%1.png").arg(i, 5, 10, QLatin1Char('0')));
            if (image.isNull() || !image.save(file, "PNG")) {
                fail(QStringLiteral("Bild nicht geschrieben: ") + file);
                return false;
            }
        }
    } catch (const std::exception& e) {
        fail(QStringLiteral("OpenGL-Fehler: ") + QString::fromUtf8(e.what()));
        return false;
    }
    qDebug() << "animationTime:" << m_renderTime;
    qDebug() << "animationEnd:" << end;
    return true;
}

// Runs one ffmpeg command and counts it as done only if the expected output file was made as well.
// On failure it logs the cause and removes that file, so callers only pass the result on.
bool kespCAnimationRenderer::runFfmpegStep(const QStringList& arguments, const QString& outputFile,
                                           const QString& logName)
{
    if (m_ffmpegPath.isEmpty()) {
        fail(QStringLiteral("ffmpeg nicht gefunden"));
        return false;
    }
    const qint64 mediaMs = m_animation ? qMax<qint64>(0, m_animation->getAnimationDuration()) : 0;
    // The time limit grows with the length of the scene: with a base of 1000 ms and a factor of 2,
    // a scene of 5000 ms may take 11000 ms. The sum is formed in 64 bits and bounded before the
    // conversion, so a long scene cannot overflow the int.
    const int bound = int(qBound<qint64>(1, qint64(m_timeouts.baseMs) + qint64(m_timeouts.msPerMediaMs) * mediaMs,
                                         INT_MAX));
    kespCProcessChannels channels;
    channels.standardOutputFile = getFFMPEGlogPath(QStringLiteral("stdOut"));
    // Without a log folder the error output stays here, for the log line.
    const QString logPath = getFFMPEGlogPath(logName);
    if (logPath != QProcess::nullDevice())
        channels.standardErrorFile = logPath;
    const kespCProcessResult result = kespRunProcess(m_ffmpegPath, arguments, bound, channels);
    if (kespProcessMadeFile(result, outputFile))
        return true;

    QString reason = childFailure(QStringLiteral("ffmpeg"), result, bound) + QStringLiteral(" (") + logName
                     + QLatin1Char(')');
    // Only the last line of the error output goes into the log. Trimming first matters, since
    // otherwise a final line break would make the last section empty.
    const QString detail = QString::fromLocal8Bit(result.standardError).trimmed().section(QLatin1Char('\n'), -1).trimmed();
    if (!detail.isEmpty())
        reason += QStringLiteral(": ") + detail;
    fail(reason);
    // A half-written file must not pass for a result.
    QFile::remove(outputFile);
    return false;
}

// Whichever branch is taken, the result is m_rawVideoPath with an audio stream in it.
// mergeRawOverlay relies on that, because it maps the audio of this file without making it
// optional. A video without sound is therefore cut into a second file first and then given a
// silent track.
bool kespCAnimationRenderer::cutRawVideoScene()
{
    if (!m_animation)
        return false;
    const QString video = sourceVideo();
    if (video.isEmpty())
        return false;
    const qint64 start = m_animation->getAnimationStart();
    const QString startText = kespCScreenShotService::timeText(start);
    const QString durationText = kespCScreenShotService::timeText(m_animation->getAnimationEnd() - start);
    if (startText.isEmpty() || durationText.isEmpty()) {
        fail(QStringLiteral("ungültige Zeitspanne"));
        return false;
    }
    const int sound = probeAudioStream(video);
    // An unanswered question ends the step: going on as if there were no sound could replace the
    // real audio with silence.
    if (sound < 0)
        return false;
    const QString output = sound ? m_rawVideoPath : m_rawSilentVideoPath;
    QStringList arguments{QStringLiteral("-y"),    QStringLiteral("-ss"),    startText,
                          QStringLiteral("-i"),    kespCSafePaths::ffmpegInput(video),
                          QStringLiteral("-t"),    durationText,            QStringLiteral("-c:a"),
                          QStringLiteral("aac"),   QStringLiteral("-strict"), QStringLiteral("-2"),
                          QStringLiteral("-q:a"),  QStringLiteral("1")};
    arguments << encoderArguments() << kespCSafePaths::ffmpegInput(output);
    const bool cut = runFfmpegStep(arguments, output, QStringLiteral("_errOut_AnimationRaw"));
    if (sound)
        return cut;
    if (!cut)
        return false;

    // The source aevalsrc=0 produces silence without end, so -shortest is what ends the file with
    // the picture. The video stream is copied, as it was already encoded by the cut.
    const QStringList addAudio = QStringList{QStringLiteral("-y"),
                                             QStringLiteral("-f"),
                                             QStringLiteral("lavfi"),
                                             QStringLiteral("-i"),
                                             QStringLiteral("aevalsrc=0"),
                                             QStringLiteral("-i"),
                                             kespCSafePaths::ffmpegInput(m_rawSilentVideoPath),
                                             QStringLiteral("-c:v"),
                                             QStringLiteral("copy"),
                                             QStringLiteral("-c:a"),
                                             QStringLiteral("aac"),
                                             QStringLiteral("-strict"),
                                             QStringLiteral("-2"),
                                             QStringLiteral("-shortest"),
                                             QStringLiteral("-ac"),
                                             QStringLiteral("2"),
                                             QStringLiteral("-ab"),
                                             QStringLiteral("48k"),
                                             QStringLiteral("-ar"),
                                             QStringLiteral("44100"),
                                             kespCSafePaths::ffmpegInput(m_rawVideoPath)}
                                 + getFFMPEGloggingAttributes();
    const bool added = runFfmpegStep(addAudio, m_rawVideoPath, QStringLiteral("_errOut_rawAddAudio"));
    QFile::remove(m_rawSilentVideoPath);
    return added;
}

// Joins the pictures into a video that keeps their transparency: the PNG codec stores an alpha
// channel, without which the overlay would hide the scene. The -r before -i gives the pictures the
// video's own rate; ffmpeg would otherwise assume its default of 25 and the drawing would drift
// against the scene. The size is the video's as well, so both layers cover each other exactly.
bool kespCAnimationRenderer::createOverlayVideo()
{
    if (!m_animation || m_frameRateText.isEmpty() || m_videoSizeText.isEmpty())
        return false;
    const QStringList arguments{QStringLiteral("-y"),
                                QStringLiteral("-r"),
                                m_frameRateText,
                                QStringLiteral("-i"),
                                kespCSafePaths::ffmpegInput(nativeJoin(m_framesFolder, QStringLiteral("img-%05d.png"))),
                                QStringLiteral("-vcodec"),
                                QStringLiteral("png"),
                                QStringLiteral("-vf"),
                                QStringLiteral("fps=") + m_frameRateText + QStringLiteral(",format=yuva420p"),
                                QStringLiteral("-s"),
                                m_videoSizeText,
                                kespCSafePaths::ffmpegInput(m_overlayVideoPath)};
    return runFfmpegStep(arguments, m_overlayVideoPath, QStringLiteral("_errOut_AnimationOverlay"));
}

// Input 0 is the cut scene and input 1 the drawing; the overlay filter puts its second input on
// top of the first. Since the streams are mapped by hand, the sound has to be named too, and it
// comes from the cut scene.
bool kespCAnimationRenderer::mergeRawOverlay()
{
    if (!m_animation)
        return false;
    QStringList arguments{QStringLiteral("-y"),
                          QStringLiteral("-i"),
                          kespCSafePaths::ffmpegInput(m_rawVideoPath),
                          QStringLiteral("-i"),
                          kespCSafePaths::ffmpegInput(m_overlayVideoPath),
                          QStringLiteral("-filter_complex"),
                          QStringLiteral("[0:v][1:v]overlay[out]"),
                          QStringLiteral("-shortest"),
                          QStringLiteral("-map"),
                          QStringLiteral("[out]"),
                          QStringLiteral("-map"),
                          QStringLiteral("0:a:0"),
                          QStringLiteral("-pix_fmt"),
                          QStringLiteral("yuva420p")};
    arguments << encoderArguments() << kespCSafePaths::ffmpegInput(m_mergedVideoPath);
    return runFfmpegStep(arguments, m_mergedVideoPath, QStringLiteral("_errOut_AnimationMerge"));
}

// The merged file already is an MP4 and is delivered unchanged, while a transport stream needs one
// more conversion. The cleanup has to come after the delivery, because the finished file lies in
// the folder that is removed.
bool kespCAnimationRenderer::createExportVideo()
{
    const QString suffix = QFileInfo(m_targetPath).suffix().toLower();
    bool ok = false;
    if (suffix == QLatin1String("mp4"))
        ok = deliver(m_mergedVideoPath);
    else if (suffix == QLatin1String("ts"))
        ok = createOutputVideoTs();
    else
        fail(QStringLiteral("Zielformat nicht unterstützt: ") + m_targetPath);
    cleanAnimationFiles();
    return ok;
}

bool kespCAnimationRenderer::createOutputVideoTs()
{
    // Converted inside this run's folder first; only a finished stream goes
    // to the target, by the same rule as an MP4.
    const QStringList arguments{QStringLiteral("-y"),
                                QStringLiteral("-i"),
                                kespCSafePaths::ffmpegInput(m_mergedVideoPath),
                                QStringLiteral("-probesize"),
                                QStringLiteral("100M"),
                                QStringLiteral("-analyzeduration"),
                                QStringLiteral("250M"),
                                QStringLiteral("-c:v"),
                                QStringLiteral("mpeg2video"),
                                QStringLiteral("-q:v"),
                                QStringLiteral("1"),
                                QStringLiteral("-f"),
                                QStringLiteral("mpegts"),
                                QStringLiteral("-c:a"),
                                QStringLiteral("aac"),
                                QStringLiteral("-strict"),
                                QStringLiteral("-2"),
                                QStringLiteral("-q:a"),
                                QStringLiteral("1"),
                                kespCSafePaths::ffmpegInput(m_transportStreamPath)};
    if (!runFfmpegStep(arguments, m_transportStreamPath, QStringLiteral("_errOut_AnimationVideoTs")))
        return false;
    return deliver(m_transportStreamPath);
}

// Takes over the path that deliverCopy returns, so after a success getTargetPath() names the
// delivered file even if it differs from the requested one. An empty path means that the copy
// failed; the target path then stays as it was.
bool kespCAnimationRenderer::deliver(const QString& finishedFile)
{
    const QString delivered = kespCSafePaths::deliverCopy(finishedFile, m_targetPath);
    if (delivered.isEmpty()) {
        fail(QStringLiteral("Video nicht nach %1 kopiert").arg(QFileInfo(m_targetPath).absoluteFilePath()));
        return false;
    }
    m_targetPath = delivered;
    return true;
}

// The name "stdOut" leads to the null device even when there is a log folder; only error output is
// written to a file. runFfmpegStep compares the result with the null device to find out whether a
// log file is in use.
QString kespCAnimationRenderer::getFFMPEGlogPath(QString name)
{
    if (m_logFolder.isEmpty() || name == QLatin1String("stdOut"))
        return QProcess::nullDevice();
    return QDir::toNativeSeparators(m_logFolder + QLatin1Char('/')
                                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmss.zzz"))
                                    + QStringLiteral("-ffmpeg") + name + QStringLiteral(".log"));
}

// The detailed output is asked for only when a log folder is set to take it.
QStringList kespCAnimationRenderer::getFFMPEGloggingAttributes()
{
    if (!m_logFolder.isEmpty())
        return {QStringLiteral("-loglevel"), QStringLiteral("debug")};
    return {QStringLiteral("-loglevel"), QStringLiteral("quiet")};
}
