/*
 * Log service that prints each message to standard output as one line behind its level's prefix.
 */
#ifndef KESPCLOGSERVICE_H
#define KESPCLOGSERVICE_H

#include <QObject>

#include "kespILogService.h"

class kespCLogService : public QObject, public kespILogService
{
    Q_OBJECT
public:
    kespCLogService();
    ~kespCLogService() override = default;

    void createMessage(LogLevel level, QString message) override;
};

#endif // KESPCLOGSERVICE_H
