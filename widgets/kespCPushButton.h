#ifndef KESPCPUSHBUTTON_H
#define KESPCPUSHBUTTON_H

#include <QIcon>
#include <QPushButton>

#include "kespIIconFactory.h"

// A flat picture button of the icon set. Its icon side follows the primary
// screen's height and a size class; while the mouse is held it shows the
// pressed variant of its icon.
class kespCPushButton : public QPushButton
{
    Q_OBJECT
public:
    // Side = trunc(trunc(screen height * 0.18) * factor of the class).
    enum ButtonSize : int {
        SIZE_010 = 0,
        SIZE_015 = 1,
        SIZE_020 = 2,
        SIZE_025 = 3,
        SIZE_030 = 4,
        SIZE_035 = 5,
        SIZE_040 = 6,
        SIZE_BASE = 7
    };

    enum MENUINDICATORPOS : int {
        MENUINDICATOR_TOPLEFT = 0,
        MENUINDICATOR_BOTTOMRIGHT = 1
    };

    kespCPushButton(kespIIconFactory::IconType iconType, ButtonSize buttonSize, QWidget* parent = nullptr);
    kespCPushButton(ButtonSize buttonSize, QWidget* parent = nullptr);
    explicit kespCPushButton(QWidget* parent = nullptr);
    ~kespCPushButton() override;

    void setNewIcon(kespIIconFactory::IconType iconType);
    void showMenuIndicator(MENUINDICATORPOS position);

    int getButtonWidth() const;
    int getButtonHeight() const;
    void setButtonSize(int width, int height);

    // Test access to what the button shows now and in each state.
    bool showsPressedIcon() const { return m_showingPressed; }
    QIcon normalIcon() const { return m_normalIcon; }
    QIcon pressedIcon() const { return m_pressedIcon; }
    kespIIconFactory::IconType iconType() const { return m_iconType; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void init();
    void determineButtonSize();
    void setLookAndFeel();

    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    bool m_fixedSize = false;
    bool m_showMenuIndicator = false;
    MENUINDICATORPOS m_menuIndicatorPos = MENUINDICATOR_BOTTOMRIGHT;
    ButtonSize m_buttonSize = SIZE_010;
    kespIIconFactory::IconType m_iconType = static_cast<kespIIconFactory::IconType>(-1);
    QIcon m_normalIcon;
    QIcon m_pressedIcon;
    bool m_showingPressed = false;
};

#endif // KESPCPUSHBUTTON_H
