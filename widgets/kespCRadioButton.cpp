/*
 * Styles a QRadioButton so that its indicator shows one picture when checked and another when
 * unchecked.
 */
#include "kespCRadioButton.h"

#include "kespCIconFactory.h"
#include "kespResourceInit.h"

kespCRadioButton::kespCRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent)
{
    // The style sheet names resource pictures by path, so they are registered before it is set;
    // getIconFile supplies the paths for both states.
    kespEnsureResources();
    setLookAndFeel();
}

kespCRadioButton::~kespCRadioButton() = default;

void kespCRadioButton::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QRadioButton::indicator {width: 15px;height: 15px;margin: 2px;}"
                                 "QRadioButton::indicator::checked {outline: none;image: url(")
                  + kespCIconFactory::getIconFile(kespIIconFactory::RADIOCHECKED, QString())
                  + QStringLiteral(");}QRadioButton::indicator::unchecked {outline: none;image: url(")
                  + kespCIconFactory::getIconFile(kespIIconFactory::RADIOUNCHECKED, QString()) + QStringLiteral(");}"));
}
