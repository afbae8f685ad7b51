#ifndef KESPCGENERICMENU_H
#define KESPCGENERICMENU_H

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QSize>

#include "kespIIconFactory.h"

// A menu of pictures (pen sizes, line styles, the tools of a multi-button).
// Each entry carries its int id as the action's data.
class kespCGenericMenu : public QMenu
{
public:
    // width -1: derived from the primary screen's height.
    kespCGenericMenu(int width, QWidget* parent);
    ~kespCGenericMenu() override;

    void addMenuItem(int id, QString pictureFile);
    void addMenuItem(int id, kespIIconFactory::IconType iconType);
    // The entry's picture as an icon; an empty icon for an unknown id.
    QIcon getIcon(int id);

    int getMenuWidth() const { return m_menuWidth; }

    // The width rule the picture menus share: -1 becomes
    // int(int(0.18 x screen height) x 0.2), anything else stays.
    static int resolveMenuWidth(int width);
    // The size of one entry widget in a menu of that width.
    static QSize entrySize(int menuWidth);
    static QString menuStyleSheet();

private:
    void init();
    void setLookAndFeel();

    int m_menuWidth;
    QHash<int, QIcon> m_icons;
};

#endif // KESPCGENERICMENU_H
