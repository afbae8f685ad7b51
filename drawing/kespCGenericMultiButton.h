#ifndef KESPCGENERICMULTIBUTTON_H
#define KESPCGENERICMULTIBUTTON_H

#include <QHash>
#include <QString>

#include "kespCPushButton.h"
#include "kespCQtAVGraphicsPaint.h"
#include "kespIIconFactory.h"

class QAction;
class kespCGenericMenu;

// One tool button that stands for several drawing tools (line, arrow,
// curved arrow, ...). A right click opens the menu of its tools; choosing
// one makes it the button's tool and clicks the button. The owner listens
// to clicked() and asks getCurrentMode().
class kespCGenericMultiButton : public kespCPushButton
{
    Q_OBJECT
public:
    kespCGenericMultiButton(kespCPushButton::ButtonSize buttonSize, kespCPushButton::MENUINDICATORPOS indicator,
                            QWidget* parent);
    ~kespCGenericMultiButton() override;

    // Adds (or replaces) an entry; the button then stands for entry 0.
    void addButton(int id, kespCQtAVGraphicsPaint::GRAPHICSMODE mode, kespIIconFactory::IconType normalIcon,
                   kespIIconFactory::IconType checkedIcon, QString pictureFile);
    // The tool of the current entry; 0 when it has none.
    kespCQtAVGraphicsPaint::GRAPHICSMODE getCurrentMode();
    int getCurrentId() const { return m_currentId; }
    kespCGenericMenu* getMenu() const { return m_menu; }
    void setLookAndFeel();

signals:
    void buttonClicked_sig(int id);

public slots:
    // Shows the checked or the normal icon of the current entry.
    void setChecked(bool on);
    void toggle();

private slots:
    void on_btnPressed();
    void on_menuSelection(QAction* action);
    void on_customContextMenu(QPoint pos);

private:
    void init();

    kespCGenericMenu* m_menu = nullptr;
    QHash<int, kespIIconFactory::IconType> m_normalIcons;
    QHash<int, kespIIconFactory::IconType> m_checkedIcons;
    QHash<int, QString> m_pictures;
    QHash<int, kespCQtAVGraphicsPaint::GRAPHICSMODE> m_modes;
    int m_currentId = 0;
    kespCPushButton::MENUINDICATORPOS m_indicator;
};

#endif // KESPCGENERICMULTIBUTTON_H
