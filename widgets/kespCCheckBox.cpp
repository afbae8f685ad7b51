/*
 * Builds one style sheet from colour constants and icon paths when the check box is constructed,
 * replacing the native indicator with pictures for the checked and unchecked states.
 */
#include "kespCCheckBox.h"

#include "kespCIconFactory.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

kespCCheckBox::kespCCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    // Runs before the style sheet is set, as its url() entries refer to icon files.
    kespEnsureResources();
    setLookAndFeel();
}

kespCCheckBox::~kespCCheckBox() = default;

void kespCCheckBox::setLookAndFeel()
{
    // Without a picture the indicator measures 16 px plus a 1 px border on each side, which makes
    // the 18 px of the box.
    setStyleSheet(QStringLiteral("QCheckBox {spacing: -10px;width: 18px;height: 18px;}"
                                 "QCheckBox::indicator {background-color: white;border: 1px solid ")
                  + kespDARKBLUE
                  + QStringLiteral(";border-radius: 5px;width: 16px;height: 16px;}QCheckBox::indicator:hover {border: 1px solid ")
                  + kespDARKBLUE
                  + QStringLiteral(";border-radius: 5px;width: 16px;height: 16px;}"
                                   "QCheckBox::indicator:checked {width: 18px;height: 18px;image: url(")
                  + kespCIconFactory::getIconFile(kespIIconFactory::CHECKED, QString())
                  + QStringLiteral(");}QCheckBox::indicator:unchecked {width: 18px;height: 18px;image: url(")
                  + kespCIconFactory::getIconFile(kespIIconFactory::UNCHECKED, QString()) + QStringLiteral(");}"));
}
