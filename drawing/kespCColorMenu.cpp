/*
 * Builds a fixed-width menu whose entries are plain coloured widgets wrapped in widget actions.
 * The constructor fills the menu first and styles it afterwards.
 */
#include "kespCColorMenu.h"

#include "kespCGenericMenu.h"
#include "kespIConstants.h"

#include <QPixmap>
#include <QWidgetAction>

kespCColorMenu::kespCColorMenu(int width, QWidget* parent)
    : QMenu(parent)
    , m_menuWidth(width)
{
    init();
    setLookAndFeel();
}

kespCColorMenu::~kespCColorMenu() = default;

void kespCColorMenu::init()
{
    // The width may arrive as -1, so it is resolved before entrySize() and setFixedWidth() use it.
    m_menuWidth = kespCGenericMenu::resolveMenuWidth(m_menuWidth);
    const QColor colors[] = {Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (const QColor& color : colors) {
        auto* action = new QWidgetAction(this);
        action->setData(color);
        // The action takes ownership of its default widget, so the swatch is deleted with the
        // action.
        action->setDefaultWidget(createColorButton(color));
        addAction(action);
    }
    setFixedWidth(m_menuWidth);
}

QWidget* kespCColorMenu::createColorButton(QColor color)
{
    auto* swatch = new QWidget(this);
    swatch->setFixedSize(kespCGenericMenu::entrySize(m_menuWidth));
    // name() gives the colour as "#rrggbb", so Qt::red becomes "#ff0000"; an alpha value would be
    // dropped here.
    swatch->setStyleSheet(QStringLiteral("QWidget {border: 4px solid transparent;background-color:") + color.name()
                          + QStringLiteral(";}"));
    return swatch;
}

QIcon kespCColorMenu::createColorIcon(QColor color)
{
    QPixmap square(100, 100);
    square.fill(color);
    return QIcon(square);
}

void kespCColorMenu::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QMenu{color: black;border-radius:5px;border-left: 1px solid white;border-right: 1px "
                                 "solid white;border-bottom: 1px solid white;background-color:")
                  + kespLIGHTGREY + QStringLiteral(";}"));
}
