#include "kespCScreenShotService.h"

#include "kespCProbeOutput.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include "kespCLogService.h"
#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespIVideo.h"

namespace {
const qint64 DAY_MS = 24LL * 3600 * 1000;
// How far before the time a container without an index is asked to seek:
// more than the key-frame distance of any camera or broadcast.
const qint64 SEEK_LEAD_MS = 10000;
// ffprobe's "25/1", "30000/1001" as a number (0 when it is none).
double frameRateOf(const QString& text)
{
    const QPair<qint64, qint64> rate = kespCProbeOutput::frameRate(text);
    return rate.second > 0 ? double(rate.first) / double(rate.second) : 0.0;
}

// ffprobe's names of the colour matrices and the scale filter's for them.
QString scaleMatrix(const QString& colorSpace)
{
    static const QHash<QString, QString> matrices{
        {QStringLiteral("bt709"), QStringLiteral("bt709")},
        {QStringLiteral("smpte170m"), QStringLiteral("bt601")},
        {QStringLiteral("bt470bg"), QStringLiteral("bt601")},
        {QStringLiteral("fcc"), QStringLiteral("fcc")},
        {QStringLiteral("smpte240m"), QStringLiteral("smpte240m")},
        {QStringLiteral("bt2020nc"), QStringLiteral("bt2020")},
        {QStringLiteral("bt2020c"), QStringLiteral("bt2020")},
    };
    return matrices.value(colorSpace);
}
// The user waits for the still with the window up: a close of the window
// ends the program meanwhile instead of waiting for the grab.
kespCProcessChannels waitingChannels()
{
    kespCProcessChannels channels;
    channels.serveWindowSystem = true;
    return channels;
}
} // namespace

kespCScreenShotService::kespCScreenShotService(QString folder, kespIVideo* video, qint64 time)
    : QObject(nullptr)
    , m_folder(folder)
    , m_time(time)
    , m_timeoutMs(DEFAULT_TIMEOUT_MS)
{
    if (video) {
        m_videoPath = video->getVideoFilePath();
        setAutomaticOutputName();
    }
}

kespCScreenShotService::kespCScreenShotService(QString folder, QString videoPath, qint64 time)
    : QObject(nullptr)
    , m_folder(folder)
    , m_time(time)
    , m_videoPath(videoPath)
    , m_timeoutMs(DEFAULT_TIMEOUT_MS)
{
    setAutomaticOutputName();
}

kespCScreenShotService::~kespCScreenShotService() = default;

void kespCScreenShotService::setAutomaticOutputName()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddThhmmss"));
    m_outputFile = QDir::toNativeSeparators(m_folder + QLatin1Char('/') + stamp + QLatin1Char('_')
                                            + QFileInfo(m_videoPath).completeBaseName() + QStringLiteral(".jpg"));
}

bool kespCScreenShotService::captureScreenShotToFile(QString file)
{
    m_outputFile = file;
    return captureScreenShot();
}

QString kespCScreenShotService::getOutputFile() const
{
    return m_outputFile;
}

void kespCScreenShotService::setTimeoutMs(int timeoutMs)
{
    m_timeoutMs = timeoutMs;
}

QString kespCScreenShotService::timeText(qint64 timeMs)
{
    if (timeMs < 0)
        return QString();
    // A time of day stops at 23:59:59.999; ffmpeg takes plain seconds beyond.
    if (timeMs >= DAY_MS)
        return QString::asprintf("%.3f", static_cast<double>(timeMs) / 1000.0);
    const int hours = static_cast<int>((timeMs / 3600000) % 60);
    const int minutes = static_cast<int>((timeMs / 60000) % 60);
    const int seconds = static_cast<int>((timeMs / 1000) % 60);
    const int millis = static_cast<int>(timeMs % 1000);
    return QTime(hours, minutes, seconds, millis).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString kespCScreenShotService::colourFilter(const QString& colorSpace, const QString& colorRange,
                                             const QString& pixelFormat, const QSize& size)
{
    QString matrix = QStringLiteral("auto");
    QString range = QStringLiteral("auto");
    if (!colorSpace.isEmpty() || !colorRange.isEmpty() || !pixelFormat.isEmpty()) {
        matrix = scaleMatrix(colorSpace);
        if (matrix.isEmpty())
            matrix = size.width() >= 1280 || size.height() > 576 ? QStringLiteral("bt709") : QStringLiteral("bt601");
        if (colorRange == QLatin1String("pc") || colorRange == QLatin1String("tv"))
            range = colorRange;
        else
            range = pixelFormat.startsWith(QLatin1String("yuvj")) ? QStringLiteral("pc") : QStringLiteral("tv");
    }
    // Without it ffmpeg hands the stream's YUV to the JPEG unchanged but for
    // the range: a BT.709 frame then shows with BT.601 colours (red turns
    // orange). Exact rounding and full chroma keep flat colours to a level.
    return QStringLiteral("scale=in_color_matrix=%1:in_range=%2:out_color_matrix=bt601:out_range=pc:"
                          "flags=accurate_rnd+full_chroma_int")
        .arg(matrix, range);
}

QString kespCScreenShotService::probedColourFilter(const QString& input, SeekFacts* seek) const
{
    const QString probe = kespCToolResolver::ffprobe();
    const QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                QStringLiteral("stream=width,height,pix_fmt,color_space,color_range,avg_frame_rate,"
                                               "r_frame_rate:format=format_name,start_time"),
                                QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), input};
    // The bound holds for the whole grab; the probe may take a quarter.
    const kespCProcessResult result =
        kespRunProcess(probe, arguments, m_timeoutMs < 0 ? -1 : m_timeoutMs / 4, waitingChannels());
    const QHash<QString, QString> values =
        result.ok() ? kespCProbeOutput::firstValues(result.standardOutput) : QHash<QString, QString>();
    if (values.value(QStringLiteral("pix_fmt")).isEmpty()) {
        kespCLogService log;
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Standbild: Farbraum von %1 nicht ermittelt, ffmpeg liest ihn selbst")
                              .arg(m_videoPath));
        return colourFilter(QString(), QString(), QString(), QSize());
    }

    seek->seeksOnKeyFrames = kespCProbeOutput::seeksOnKeyFrames(values.value(QStringLiteral("format_name")));
    // A variable rate names its finest step as r_frame_rate, or a time base.
    seek->frameRate = frameRateOf(values.value(QStringLiteral("avg_frame_rate")));
    if (seek->frameRate <= 0)
        seek->frameRate = frameRateOf(values.value(QStringLiteral("r_frame_rate")));
    seek->startSeconds = values.value(QStringLiteral("start_time")).toDouble();
    const QSize size(values.value(QStringLiteral("width")).toInt(), values.value(QStringLiteral("height")).toInt());
    return colourFilter(values.value(QStringLiteral("color_space")), values.value(QStringLiteral("color_range")),
                        values.value(QStringLiteral("pix_fmt")), size);
}

QStringList kespCScreenShotService::seekArguments(const SeekFacts& seek, const QString& input,
                                                 const QString& colours) const
{
    // The player shows the frame whose time it stands at, or one up to a few
    // milliseconds later (paused, it stands at its frame's own time, cut
    // down to the millisecond): asking a quarter frame early takes that
    // frame, never the one before it.
    const qint64 earlyMs = seek.frameRate > 0 ? qRound64(250.0 / seek.frameRate) : 0;
    const qint64 wantedMs = qMax<qint64>(0, m_time - earlyMs);
    if (seek.seeksOnKeyFrames || wantedMs == 0)
        return {QStringLiteral("-ss"), timeText(wantedMs), QStringLiteral("-i"), input, QStringLiteral("-vf"), colours};
    // Where the seek does not land on a key frame before the time, the
    // decoder would start at the next one, up to a key-frame distance later:
    // it starts well ahead, and the frames before the time are dropped. The
    // file's own timestamps are kept for that: ffmpeg moves its zero to the
    // first picture when it reads such a file from the start without sound.
    const qint64 seekMs = qMax<qint64>(0, wantedMs - SEEK_LEAD_MS);
    const QString from = QString::asprintf("%.6f", seek.startSeconds + double(wantedMs) / 1000.0);
    return {QStringLiteral("-copyts"), QStringLiteral("-ss"), timeText(seekMs), QStringLiteral("-i"), input,
            QStringLiteral("-vf"), QStringLiteral("trim=start=") + from + QLatin1Char(',') + colours};
}

bool kespCScreenShotService::captureScreenShot()
{
    kespCLogService log;
    m_program = kespCToolResolver::ffmpeg();
    qDebug() << "capturing screenshot...";

    if (m_videoPath.isEmpty())
        return false;
    if (m_outputFile.isEmpty()) {
        log.createMessage(kespILogService::WARNING, QStringLiteral("Standbild: keine Zieldatei angegeben"));
        return false;
    }
    // "-y" makes the output ours to replace. An earlier picture there must
    // go first: an ffmpeg that ends with 0 without writing would otherwise
    // leave it to be shown as the frame of this time, and a grab that fails
    // for any reason leaves no picture to be taken for it.
    const QString existing = QFileInfo(m_outputFile).canonicalFilePath();
    if (!existing.isEmpty() && existing == QFileInfo(m_videoPath).canonicalFilePath()) {
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Standbild: Zieldatei ist das Video selbst: %1").arg(m_outputFile));
        return false;
    }
    if (!existing.isEmpty() && !QFile::remove(m_outputFile)) {
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Standbild: %1 lässt sich nicht ersetzen").arg(m_outputFile));
        return false;
    }
    const QString time = timeText(m_time);
    if (time.isEmpty()) {
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Standbild: ungültige Zeit %1 ms").arg(m_time));
        return false;
    }
    const QFileInfo video(m_videoPath);
    if (!video.isFile()) {
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Standbild: Video nicht gefunden: %1").arg(m_videoPath));
        return false;
    }
    if (m_program.isEmpty()) {
        log.createMessage(kespILogService::WARNING, QStringLiteral("Standbild: ffmpeg nicht gefunden"));
        return false;
    }

    // The video goes in as "file:" + absolute path so that no file name can
    // be taken for a protocol or an option.
    const QString input = kespCSafePaths::ffmpegInput(video.absoluteFilePath());
    QElapsedTimer clock;
    clock.start();
    SeekFacts seek;
    const QString colours = probedColourFilter(input, &seek);
    QStringList arguments{QStringLiteral("-y")};
    arguments << seekArguments(seek, input, colours)
              << QStringList{QStringLiteral("-q:v"),     QStringLiteral("0"),     QStringLiteral("-f"),
                             QStringLiteral("image2"),   QStringLiteral("-c:v"),  QStringLiteral("mjpeg"),
                             QStringLiteral("-vframes"), QStringLiteral("1"),
                             // One plain file: without it the image2 muxer
                             // reads "%d" in a video's name as a number pattern.
                             QStringLiteral("-update"),  QStringLiteral("1"),     m_outputFile};
    const int left = m_timeoutMs < 0 ? -1 : int(qMax<qint64>(1, m_timeoutMs - clock.elapsed()));
    const kespCProcessResult result = kespRunProcess(m_program, arguments, left, waitingChannels());
    if (kespProcessMadeFile(result, m_outputFile)) {
        emit finishedSignal();
        return true;
    }

    // Whatever is at the output now was written by this run: a killed or
    // failed run must not leave a half-written picture that a caller would
    // take for this frame.
    QFile::remove(m_outputFile);
    QString reason;
    if (!result.started)
        reason = QStringLiteral("ffmpeg ließ sich nicht starten");
    else if (result.timedOut)
        reason = QStringLiteral("ffmpeg nach %1 ms abgebrochen").arg(m_timeoutMs);
    else if (!result.ok()) {
        // ffmpeg names the cause in its last line; one log line is enough.
        const QStringList lines = QString::fromLocal8Bit(result.standardError).trimmed().split(QLatin1Char('\n'));
        reason = QStringLiteral("ffmpeg endete mit Code %1").arg(result.exitCode);
        if (!lines.last().trimmed().isEmpty())
            reason += QStringLiteral(": ") + lines.last().trimmed();
    } else
        reason = QStringLiteral("ffmpeg schrieb keine Datei");
    log.createMessage(kespILogService::WARNING,
                      QStringLiteral("Standbild bei %1 aus %2 fehlgeschlagen: %3").arg(time, m_videoPath, reason));
    return false;
}
