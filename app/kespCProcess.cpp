#include "kespCProcess.h"

#include <QFileInfo>

kespCProcessResult kespRunProcess(const QString& program, const QStringList& arguments, int timeoutMs)
{
    kespCProcessResult result;
    if (program.isEmpty())
        return result;
    QProcess process;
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
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

bool kespProcessMadeFile(const kespCProcessResult& result, const QString& outputFile)
{
    const QFileInfo info(outputFile);
    return result.ok() && info.exists() && info.isFile() && info.size() > 0;
}
