#ifndef KESPCEARLIEREXPORTSTEPS_H
#define KESPCEARLIEREXPORTSTEPS_H

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include "kespCStableExportService.h"

class kespILogService;

// What the two earlier export services do alike.
class kespCEarlierExportSteps
{
public:
    // The two seeks of a scene cut: the input seek (whole seconds, before
    // "-i") jumps to 30 s before the start, the output seek ("hh:mm:ss.zzz",
    // after "-i") decodes the rest exactly; a start within the first 30 s
    // is reached by the output seek alone.
    struct SeekSplit
    {
        QString inputSeek;
        QString outputSeek;
    };
    static SeekSplit splitSeek(qint64 startMs);

    // A file argument for ffmpeg: "file:" + absolute path.
    static QString fileArgument(const QString &path);

    // Runs ffmpeg with the arguments (the last names outputFile) and waits at
    // most boundMs. It succeeds only with exit code 0 and a non-empty
    // outputFile; a failure is logged and its output removed. status gets
    // the run's status as a blocking run reports it: the exit code, -1 for a
    // crash or a run stopped at its bound, -2 when it did not start.
    // A raised cancel flag stops the run (and starts none).
    static bool runFfmpeg(const QString &program, const QStringList &arguments, const QString &outputFile,
                          int boundMs, kespILogService *log, int *status = nullptr,
                          const std::atomic<bool> *cancel = nullptr);
    // runFfmpeg for a run that handles mediaMs of media, bounded as the
    // export service in use bounds it; a success records mediaMs as the
    // output's playing time in clipMediaMs.
    static bool runFfmpeg(const QString &program, const QStringList &arguments, const QString &outputFile,
                          const kespCStableExportService::ChildTimeouts &timeouts, qint64 mediaMs,
                          QHash<QString, qint64> &clipMediaMs, kespILogService *log, int *status = nullptr,
                          const std::atomic<bool> *cancel = nullptr);

    // Reads the encoded video back and copies it to *target (beside it when
    // that exists); *target then names the file delivered and the encoded
    // one is removed. False on failure (logged): both stay as they were.
    static bool deliver(const QString &encodedFile, QString *target, int probeBoundMs, kespILogService *log,
                        const std::atomic<bool> *cancel = nullptr);

    // Appends the bytes of the file at path to out, blockSize bytes at a
    // time, so files of any size join without being held in memory. False
    // when the file cannot be read or a write falls short (a full disk).
    static bool appendFileInBlocks(QIODevice &out, const QString &path, qint64 blockSize = 1 << 20);

    // Removes the files directly in folder (sub-folders stay).
    static void removeFilesIn(const QString &folder);

private:
    kespCEarlierExportSteps() = delete;
};

#endif // KESPCEARLIEREXPORTSTEPS_H
