/*
 * Builds a menu whose entries are pictures instead of text. The width is settled in the
 * constructor, because each entry takes its size from it later. Adding an entry stores the id
 * twice: in the action, where a selection handler reads it, and as the key of the icon map.
 */
#include "kespCGenericMenu.h"

#include "kespCIconFactory.h"
#include "kespCScreenService.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QLabel>
#include <QPixmap>
#include <QWidgetAction>

kespCGenericMenu::kespCGenericMenu(int width, QWidget* parent)
    : QMenu(parent)
    , m_menuWidth(width)
{
    init();
    setLookAndFeel();
}

kespCGenericMenu::~kespCGenericMenu() = default;

int kespCGenericMenu::resolveMenuWidth(int width)
{
    if (width != -1)
        return width;
    kespCScreenService screen;
    return int(screen.calculateSize(0.18, QStringLiteral("height")) * 0.2);
}

QSize kespCGenericMenu::entrySize(int menuWidth)
{
    // Both factors are cut to whole pixels: a menu width of 50 gives entries of 47 x 45.
    return QSize(int(0.95 * menuWidth), int(0.9 * menuWidth));
}

QString kespCGenericMenu::menuStyleSheet()
{
    return QStringLiteral("QMenu{color: black;border-radius:5px;border-left: 1px solid white;border-right: 1px solid "
                          "white;border-bottom: 1px solid white;background-color:")
           + kespLIGHTGREY + QStringLiteral(";}");
}

void kespCGenericMenu::init()
{
    m_menuWidth = resolveMenuWidth(m_menuWidth);
    setFixedWidth(m_menuWidth);
}

void kespCGenericMenu::setLookAndFeel()
{
    setStyleSheet(menuStyleSheet());
}

void kespCGenericMenu::addMenuItem(int id, QString pictureFile)
{
    kespEnsureResources();
    auto* label = new QLabel(this);
    label->setFixedSize(entrySize(m_menuWidth));
    label->setStyleSheet(QStringLiteral("QLabel {border: 0px solid transparent;background-color: transparent;}"));
    const QPixmap picture(pictureFile);
    // Without a readable picture the entry is still added, blank but selectable, and its icon is
    // empty.
    if (!picture.isNull())
        label->setPixmap(picture.scaledToWidth(label->width(), Qt::SmoothTransformation));

    auto* action = new QWidgetAction(this);
    action->setData(id);
    // The action takes ownership of the label from here on.
    action->setDefaultWidget(label);
    addAction(action);
    // Keeps the unscaled picture. A repeated id replaces the icon, while the earlier entry stays
    // in the menu.
    m_icons.insert(id, QIcon(picture));
}

void kespCGenericMenu::addMenuItem(int id, kespIIconFactory::IconType iconType)
{
    kespCIconFactory factory;
    addMenuItem(id, factory.getButtonIconFile(iconType));
}

QIcon kespCGenericMenu::getIcon(int id)
{
    return m_icons.value(id, QIcon());
}
