/*
 * Gives a list with check marks its look through a single style sheet, put together once in the
 * constructor. The sheet covers the frame, the items, their indicators and both scroll bars, with
 * colours taken from shared constants and pictures from the icon factory. Behaviour stays that of
 * QListWidget.
 */
#include "kespCCheckListWidget.h"

#include "kespCIconFactory.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

kespCCheckListWidget::kespCCheckListWidget(QWidget* parent)
    : QListWidget(parent)
{
    // Comes first because the style sheet set next names icon files.
    kespEnsureResources();
    setLookAndFeel();
}

kespCCheckListWidget::~kespCCheckListWidget() = default;

// Appends the sheet piece by piece. A piece usually ends just before a colour or picture path, so
// the next one opens with the semicolon or bracket that closes it; pieces cannot be moved or
// dropped singly without breaking the syntax.
void kespCCheckListWidget::setLookAndFeel()
{
    auto icon = [](kespIIconFactory::IconType type) { return kespCIconFactory::getIconFile(type, QString()); };
    QString s;
    // A QWidget selector also matches subclasses, so this frame and white background reach the
    // scroll bars too, unless a more specific rule below overrides them.
    s += QStringLiteral("QWidget{border: 1px solid ") + kespDARKBLUE;
    // Selected and unselected items get the same text colour, and selected ones a white
    // background, so a selection does not stand out and the check mark carries the state.
    s += QStringLiteral(";border-radius: 5px;background-color: white ;}QListView::item:!selected {color:") + kespDARKBLUE;
    s += QStringLiteral(";}QListView::item:selected {color:") + kespDARKBLUE;
    s += QStringLiteral(";background-color: white;border-radius: 5px;}QListView::item:hover {background-color: white;border-radius: 5px;}"
                        "QListView::indicator:checked {background-color: white;border: 1px solid ")
         + kespDARKBLUE;
    s += QStringLiteral(";border-radius: 2px;width: 10px;height: 10px;image: url(") + icon(kespIIconFactory::CHECKED);
    s += QStringLiteral(");}QListView::indicator:unchecked {background-color: white;border: 1px solid ") + kespDARKBLUE;
    s += QStringLiteral(";border-radius: 2px;width: 10px;height: 10px;image: url(") + icon(kespIIconFactory::UNCHECKED);
    // The 12 px margins at top and bottom make room for the two 12 px arrow buttons, which are
    // placed in the margin by their subcontrol-origin. A bar 200 px high leaves 176 px for the
    // handle's track. Changing one size means changing the other.
    s += QStringLiteral(");}QScrollBar:vertical {border: 1px solid ") + kespDARKBLUE;
    s += QStringLiteral(";background: white;width: 12px;margin: 12px 0 12px 0;}QScrollBar::handle:vertical {background-color:") + kespBLUE;
    s += QStringLiteral(";min-height: 20px;border-radius:4px;}"
                        "QScrollBar::add-line:vertical {background: white;height: 12px;subcontrol-position: bottom;subcontrol-origin: margin;}"
                        "QScrollBar::sub-line:vertical {background: white;height: 12px;subcontrol-position: top;subcontrol-origin: margin;}"
                        "QScrollBar::up-arrow:vertical{border: 1px solid ")
         + kespDARKBLUE;
    s += QStringLiteral(";background-color: white;width: 12px;height: 12px;border-top-right-radius: 5px;image: url(")
         + icon(kespIIconFactory::DROPUP_BLUE);
    s += QStringLiteral(");}QScrollBar::down-arrow:vertical {border: 1px solid ") + kespDARKBLUE;
    s += QStringLiteral(";background-color: white;width: 12px;height: 12px;border-bottom-right-radius: 5px;image: url(")
         + icon(kespIIconFactory::DROPDOWN_BLUE);
    // The same layout turned sideways: the margins now lie left and right, and the arrow borders
    // are 2 px instead of 1.
    s += QStringLiteral(");}QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}"
                        "QScrollBar:horizontal {border: 1px solid ")
         + kespDARKBLUE;
    s += QStringLiteral(";background: white;height: 12px;margin: 0px 12px 0px 12px;}QScrollBar::handle:horizontal {background-color:")
         + kespBLUE;
    s += QStringLiteral(";min-width: 20px;border-radius:4px;}"
                        "QScrollBar::add-line:horizontal {background: white;width: 12px;subcontrol-position: right;subcontrol-origin: margin;}"
                        "QScrollBar::sub-line:horizontal {background: white;width: 12px;subcontrol-position: left;subcontrol-origin: margin;}"
                        "QScrollBar::left-arrow:horizontal{border: 2px solid ")
         + kespDARKBLUE;
    s += QStringLiteral(";border-bottom-left-radius: 5px;background-color: white;width: 12px;height: 12px;"
                        "border-bottom-left-radius: 5px;image: url(")
         + icon(kespIIconFactory::DROPLEFT_BLUE);
    s += QStringLiteral(");}QScrollBar::right-arrow:horizontal {border: 2px solid ") + kespDARKBLUE;
    s += QStringLiteral(";border-bottom-right-radius: 5px;background-color: white;width: 12px;height: 12px;"
                        "border-bottom-right-radius: 5px;image: url(")
         + icon(kespIIconFactory::DROPRIGHT_BLUE);
    s += QStringLiteral(");}QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {background: none;}");
    // Set in one go, since each call replaces the widget's whole previous sheet.
    setStyleSheet(s);
}
