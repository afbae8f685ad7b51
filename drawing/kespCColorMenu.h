#ifndef KESPCCOLORMENU_H
#define KESPCCOLORMENU_H

#include <QColor>
#include <QIcon>
#include <QMenu>

// The six drawing colours as swatches. A choice arrives through
// triggered(QAction*); the action's data is the QColor.
class kespCColorMenu : public QMenu
{
public:
    // width -1: derived from the primary screen's height.
    kespCColorMenu(int width, QWidget* parent);
    ~kespCColorMenu() override;

    QWidget* createColorButton(QColor color);
    // A 100 x 100 square of the colour.
    QIcon createColorIcon(QColor color);

    int getMenuWidth() const { return m_menuWidth; }

private:
    void init();
    void setLookAndFeel();

    int m_menuWidth;
};

#endif // KESPCCOLORMENU_H
