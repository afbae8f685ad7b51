#ifndef KESPCLINESTYLEMENU_H
#define KESPCLINESTYLEMENU_H

#include <QLabel>
#include <QMenu>
#include <QPixmap>

// Solid (data 0) and dashed (data 1) line as two picture entries.
class kespCLineStyleMenu : public QMenu
{
public:
    // width -1: derived from the primary screen's height.
    kespCLineStyleMenu(int width, QWidget* parent);
    ~kespCLineStyleMenu() override;

    QLabel* createLineStyleButton(Qt::PenStyle style);
    QPixmap createStyleIcon(Qt::PenStyle style);

    int getMenuWidth() const { return m_menuWidth; }

private:
    void init();
    void setLookAndFeel();

    int m_menuWidth;
};

#endif // KESPCLINESTYLEMENU_H
