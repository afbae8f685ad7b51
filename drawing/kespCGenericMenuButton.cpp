/*
 * Gives a push button its frame and menu arrow through a style sheet built from the arrow
 * position. The constructor picks the right bottom look, and setMenuPosition() switches it through
 * the same path.
 */
#include "kespCGenericMenuButton.h"

#include "kespCIconFactory.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

kespCGenericMenuButton::kespCGenericMenuButton(QWidget* parent)
    : QPushButton(parent)
{
    setLookAndFeel(MENUIND_RIGHTBOTTOM);
}

kespCGenericMenuButton::~kespCGenericMenuButton() = default;

void kespCGenericMenuButton::setMenuPosition(kespCGenericMenuButton::MENUINDPOS position)
{
    setLookAndFeel(position);
}

QString kespCGenericMenuButton::styleSheetFor(int position)
{
    QString picture;
    QString tail;
    if (position == MENUIND_RIGHTBOTTOM) {
        picture = kespCIconFactory::getIconFile(kespIIconFactory::DROPDOWN_GRAY, QString());
        // Starts with the bracket that closes the url( opened in the final expression, so picture
        // and tail must be joined directly.
        tail = QStringLiteral(");subcontrol-position: right bottom;subcontrol-origin: padding;width: 12 px;height: "
                              "12 px;}");
    } else if (position == MENUIND_LEFTTOP) {
        picture = kespCIconFactory::getIconFile(kespIIconFactory::DROPLEFT_GRAY, QString());
        tail = QStringLiteral(");subcontrol-position: left top;subcontrol-origin: padding;width: 12 px;height: 12 "
                              "px;}");
    } else {
        // An empty string means that there is no look for this position.
        return QString();
    }
    return QStringLiteral("QPushButton { border: 1px solid ") + kespDarkGrey + QStringLiteral(";background-color:")
           + kespLIGTHLIGHTGREY + QStringLiteral(";border-radius: 5px; }QPushButton::menu-indicator {image: url(")
           + picture + tail;
}

void kespCGenericMenuButton::setLookAndFeel(kespCGenericMenuButton::MENUINDPOS position)
{
    const QString sheet = styleSheetFor(position);
    // Setting an empty sheet would wipe the current look, so an unknown position is ignored
    // instead.
    if (sheet.isEmpty())
        return;
    kespEnsureResources();
    setStyleSheet(sheet);
}
