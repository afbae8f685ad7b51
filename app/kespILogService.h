#ifndef KESPILOGSERVICE_H
#define KESPILOGSERVICE_H

#include <QString>

// Console log: one line per message on standard output, prefixed with its
// severity. Every component creates and owns its own logger.
class kespILogService
{
public:
    enum LogLevel {
        INFO = 1,
        WARNING = 2,
        FATAL = 3
    };

    virtual ~kespILogService() = default;
    virtual void createMessage(LogLevel level, QString message) = 0;
};

#endif // KESPILOGSERVICE_H
