#ifndef KESPCGENERICMENUBUTTON_H
#define KESPCGENERICMENUBUTTON_H

#include <QPushButton>

// The framed button that opens a picture menu (pen size, line style); its
// grey arrow shows which way the menu opens.
class kespCGenericMenuButton : public QPushButton
{
    Q_OBJECT
public:
    enum MENUINDPOS : int {
        MENUIND_LEFTTOP = 0,
        MENUIND_RIGHTBOTTOM = 1
    };

    explicit kespCGenericMenuButton(QWidget* parent);
    ~kespCGenericMenuButton() override;

    // Any value other than 0 and 1 leaves the look as it is.
    void setMenuPosition(kespCGenericMenuButton::MENUINDPOS position);

    // The colour button of the tool bar shares this look.
    static QString styleSheetFor(int position);

private:
    void setLookAndFeel(kespCGenericMenuButton::MENUINDPOS position);
};

#endif // KESPCGENERICMENUBUTTON_H
