#include "kespCScreenShotService.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include "kespCLogService.h"
#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespIVideo.h"

namespace {
const qint64 DAY_MS = 24LL * 3600 * 1000;
}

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
    const QStringList arguments{QStringLiteral("-y"),     QStringLiteral("-ss"),
                                time,                     QStringLiteral("-i"),
                                kespCSafePaths::ffmpegInput(video.absoluteFilePath()),
                                QStringLiteral("-q:v"),   QStringLiteral("0"),
                                QStringLiteral("-f"),     QStringLiteral("image2"),
                                QStringLiteral("-c:v"),   QStringLiteral("mjpeg"),
                                QStringLiteral("-vframes"), QStringLiteral("1"),
                                // One plain file: without it the image2 muxer
                                // reads "%d" in a video's name as a number pattern.
                                QStringLiteral("-update"), QStringLiteral("1"),
                                m_outputFile};
    const kespCProcessResult result = kespRunProcess(m_program, arguments, m_timeoutMs);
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
