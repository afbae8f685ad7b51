#include "kespCLogService.h"

#include <cstdio>

kespCLogService::kespCLogService()
    : QObject(nullptr)
{
}

void kespCLogService::createMessage(LogLevel level, QString message)
{
    const char* prefix = "INFO: ";
    if (level == WARNING)
        prefix = "WARNING: ";
    else if (level == FATAL)
        prefix = "FATAL: ";

    // One write per line keeps lines of two threads from mixing mid-line.
    QByteArray line(prefix);
    line += message.toUtf8();
    line += '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
