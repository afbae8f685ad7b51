/*
 * Building blocks for an export that drives ffmpeg as a child process: splitting a scene's start
 * into two seeks, running one ffmpeg step, joining files by their bytes and handing over the
 * finished video. The functions hold no state between calls. The runFfmpeg that takes timeouts
 * works out a time bound from the media length, leaves the run to the other one and records the
 * playing time on success. deliver expects a finished encoding and checks it before copying.
 */
#include "kespCEarlierExportSteps.h"

#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCStableExportService.h"
#include "kespILogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

kespCEarlierExportSteps::SeekSplit kespCEarlierExportSteps::splitSeek(qint64 startMs)
{
    // 95250 ms gives the input seek "65" and an output seek of 30250 ms, together 95.25 s. The
    // milliseconds stay in the output seek, which therefore lies between 30000 and 30999 ms on
    // this branch.
    if (startMs > 29999)
        return {QString::number(startMs / 1000 - 30), kespCStableExportService::toTimeArgument(30000 + startMs % 1000)};
    return {QStringLiteral("0"), kespCStableExportService::toTimeArgument(startMs)};
}

QString kespCEarlierExportSteps::fileArgument(const QString &path)
{
    return kespCSafePaths::ffmpegInput(QDir::fromNativeSeparators(path));
}

bool kespCEarlierExportSteps::runFfmpeg(const QString &program, const QStringList &arguments,
                                        const QString &outputFile, int boundMs, kespILogService *log, int *status,
                                        const std::atomic<bool> *cancel)
{
    kespCProcessChannels channels;
    channels.cancel = cancel;
    // Once cancelled, nothing more is started; the failure is the cancel's.
    kespCProcessResult result;
    result.cancelled = cancel && cancel->load();
    if (!result.cancelled)
        result = kespRunProcess(program, arguments, boundMs, channels);
    if (status) {
        if (!result.started)
            *status = -2;
        else if (result.timedOut || result.exitStatus != QProcess::NormalExit)
            *status = -1;
        else
            *status = result.exitCode;
    }
    const QString reason = kespCStableExportService::childRunFailure(result, outputFile, program, boundMs);
    if (reason.isEmpty())
        return true;
    log->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: ffmpeg failed for ")
                                                   + QFileInfo(outputFile).fileName() + QStringLiteral(": ") + reason);
    // A half-written file must not pass for a result later.
    QFile::remove(outputFile);
    // ffmpeg can exit with 0 and still leave no usable output. Callers that look only at status
    // must see a failure then, so 0 is replaced by 1.
    if (status && *status == 0)
        *status = 1;
    return false;
}

bool kespCEarlierExportSteps::runFfmpeg(const QString &program, const QStringList &arguments,
                                        const QString &outputFile,
                                        const kespCStableExportService::ChildTimeouts &timeouts, qint64 mediaMs,
                                        QHash<QString, qint64> &clipMediaMs, kespILogService *log, int *status,
                                        const std::atomic<bool> *cancel)
{
    const int bound = kespCStableExportService::childRunBound(timeouts, mediaMs);
    if (!runFfmpeg(program, arguments, outputFile, bound, log, status, cancel))
        return false;
    // The key is the path exactly as passed in, so a later lookup must use the same spelling,
    // separators included.
    clipMediaMs.insert(outputFile, mediaMs);
    return true;
}

bool kespCEarlierExportSteps::deliver(const QString &encodedFile, QString *target, int probeBoundMs, kespILogService *log,
                                      const std::atomic<bool> *cancel)
{
    if (!kespCStableExportService::isReadableVideo(encodedFile, probeBoundMs, log, cancel))
        return false;
    const QString delivered = kespCStableExportService::deliverVideoFile(encodedFile, *target, log);
    if (delivered.isEmpty())
        return false;
    *target = delivered;
    QFile::remove(encodedFile);
    return true;
}

bool kespCEarlierExportSteps::appendFileInBlocks(QIODevice &out, const QString &path, qint64 blockSize)
{
    QFile in(path);
    if (blockSize <= 0 || !in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // The block is capped at 64 MiB, which also keeps the size within int.
    QVector<char> block(int(qMin<qint64>(blockSize, 64 << 20)));
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0)
            return false;
        // A read of 0 bytes counts as success only at the end of the file.
        if (got == 0)
            return in.atEnd();
        // write() may take fewer bytes than offered, so the rest is offered again from where it
        // stopped.
        for (qint64 done = 0; done < got;) {
            const qint64 put = out.write(block.constData() + done, got - done);
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

void kespCEarlierExportSteps::removeFilesIn(const QString &folder)
{
    // QDir of an empty path means the working directory, whose files would be deleted without this
    // check.
    if (folder.isEmpty())
        return;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        QFile::remove(QDir(folder).filePath(name));
}
