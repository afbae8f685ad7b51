/*
 * Shows player messages without blocking, and passes on a user-named path only when the file type
 * check accepts it; a refusal is logged before the notice appears.
 */
#include "kespPlayerNotice.h"

#include "kespCLogService.h"
#include "kespCMessageBox.h"
#include "kespCVideoFileTypes.h"

#include <QWidget>

void kespShowPlayerNotice(QWidget* parent, const QString& text)
{
    auto* box = new kespCMessageBox(kespIConstants::MESSAGE_NOTICE, text, parent ? parent->window() : nullptr);
    // No pointer to the box is kept and open() returns at once, so closing it has to delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("kespPlayerNotice"));
    box->open();
}

QString kespOpenableVideoFile(QWidget* window, const QString& text)
{
    QString local;
    const kespCVideoFileTypes::Verdict verdict = kespCVideoFileTypes::judge(text, &local);
    if (verdict == kespCVideoFileTypes::Openable)
        return local;
    kespCLogService log;
    log.createMessage(kespILogService::WARNING, kespCVideoFileTypes::refusalLog(verdict) + text);
    kespShowPlayerNotice(window, kespCVideoFileTypes::refusalText(text, verdict));
    return QString();
}
