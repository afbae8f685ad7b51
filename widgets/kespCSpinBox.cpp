/*
 * Gives a QSpinBox a style sheet built from shared colours and arrow pictures, centres its text
 * and blocks typing in its editor.
 */
#include "kespCSpinBox.h"

#include "kespCIconFactory.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QLineEdit>

kespCSpinBox::kespCSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    kespEnsureResources();
    setLookAndFeel();
    setAlignment(Qt::AlignCenter);
    // The lock is on the inner editor, not on the spin box: QSpinBox's own setReadOnly would
    // disable stepping as well.
    if (QLineEdit* edit = findChild<QLineEdit*>())
        edit->setReadOnly(true);
}

kespCSpinBox::~kespCSpinBox() = default;

void kespCSpinBox::setLookAndFeel()
{
    const QString up = kespCIconFactory::getIconFile(kespIIconFactory::DROPUP_BLUE, QString());
    const QString down = kespCIconFactory::getIconFile(kespIIconFactory::DROPDOWN_BLUE, QString());
    // Enabled boxes use kespDARKBLUE and disabled ones kespLIGHTGREY for border and text. The
    // selection colours repeat the normal text and background colours, so the text Qt selects
    // after a step does not appear highlighted. The pressed rules reuse the same arrow pictures.
    setStyleSheet(
        QStringLiteral(" QSpinBox { border: 1px solid") + kespDARKBLUE
        + QStringLiteral(";border-radius: 5px;background-color: white;padding: 2px;padding-right: 10px;selection-color:") + kespDARKBLUE
        + QStringLiteral(";selection-background-color: white;color:") + kespDARKBLUE
        + QStringLiteral("; }QSpinBox::disabled { border: 1px solid") + kespLIGHTGREY
        + QStringLiteral(";border-radius: 5px;background-color: white;padding: 2px;padding-right: 10px;selection-color:") + kespLIGHTGREY
        + QStringLiteral(";selection-background-color: white;color:") + kespLIGHTGREY
        + QStringLiteral("; }QLineEdit { border: 0px solid red;background-color: white;padding: 2px;padding-right: 10px;color:")
        + kespLIGHTGREY
        + QStringLiteral("; } QSpinBox::up-button { image: url(") + up
        + QStringLiteral(");width: 10px;background-color: white;border-radius: 5px;} QSpinBox::up-arrow:on { top: 1px;} "
                         "QSpinBox::down-button { image: url(")
        + down
        + QStringLiteral(");width: 10px;background-color: white;border-radius: 5px;}QSpinBox::up-button:pressed {image: url(") + up
        + QStringLiteral(");width: 10px;}QSpinBox::down-button:pressed {image: url(") + down + QStringLiteral(");width: 10px;}"));
}
