#include "kespCProcess.h"

#include <QFileInfo>

kespCProcessResult kespRunProcess(const QString& program, const QStringList& arguments, int timeoutMs)
{
    return kespRunProcess(program, arguments, timeoutMs, kespCProcessChannels());
}

kespCProcessResult kespRunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                                  const kespCProcessChannels& channels)
{
    kespCProcessResult result;
    if (program.isEmpty())
        return result;
    QProcess process;
    if (!channels.standardOutputFile.isEmpty())
        process.setStandardOutputFile(channels.standardOutputFile, QIODevice::Truncate);
    if (!channels.standardErrorFile.isEmpty())
        process.setStandardErrorFile(channels.standardErrorFile, QIODevice::Truncate);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        process.kill();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = process.state() != QProcess::NotRunning;
        if (result.timedOut) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    if (channels.standardOutputFile.isEmpty())
        result.standardOutput = process.readAllStandardOutput();
    if (channels.standardErrorFile.isEmpty())
        result.standardError = process.readAllStandardError();
    return result;
}

bool kespProcessMadeFile(const kespCProcessResult& result, const QString& outputFile)
{
    const QFileInfo info(outputFile);
    return result.ok() && info.exists() && info.isFile() && info.size() > 0;
}
