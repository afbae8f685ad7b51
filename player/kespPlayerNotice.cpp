#include "kespPlayerNotice.h"

#include "kespCMessageBox.h"

#include <QWidget>

void kespShowPlayerNotice(QWidget* parent, const QString& text)
{
    auto* box = new kespCMessageBox(kespIConstants::MESSAGE_NOTICE, text, parent ? parent->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("kespPlayerNotice"));
    box->open();
}
