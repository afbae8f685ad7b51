/*
 * Dresses the combo box with two style sheets: setLookAndFeel() covers the closed box and its
 * arrow, and the constructor gives a separate popup list the same palette. Both sheets name arrow
 * pictures by resource path, so the constructor calls kespEnsureResources() before applying
 * either. Items and selection are left to QComboBox.
 */
#include "kespCComboBox.h"

#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QListView>

kespCComboBox::kespCComboBox(QWidget* parent)
    : QComboBox(parent)
{
    kespEnsureResources();
    setLookAndFeel();

    QListView* list = new QListView(this);
    list->setMinimumHeight(50);
    // A widget's own sheet takes precedence over one inherited from its parent, so the white
    // background set here wins over the QListView rule in setLookAndFeel().
    list->setStyleSheet(
        QStringLiteral("QListView {background-color: white;border-radius: 5px;color:") + kespDARKBLUE
        + QStringLiteral(";}QListView::item:selected {background:") + kespBLUE
        + QStringLiteral(";color: white;border-radius:5px; }QScrollBar:vertical {border: 1px solid ") + kespLIGHTBLUE
        + QStringLiteral(";background: white;width: 10px;margin: 10px 0 10px 0;}QScrollBar::handle:vertical {background-color:")
        + kespBLUE
        + QStringLiteral(";min-height: 20px;border-radius:4px;}"
                         "QScrollBar::add-line:vertical {background: white;height: 10px;subcontrol-position: bottom;subcontrol-origin: margin;}"
                         "QScrollBar::sub-line:vertical {background: white;height: 10px;subcontrol-position: top;subcontrol-origin: margin;}"
                         "QScrollBar::up-arrow:vertical{border: 1px solid ")
        + kespLIGHTBLUE
        + QStringLiteral(";background-color: white;width: 10px;height: 10px;image: url(://Resources/kespIcons/kespDropUpBlue.png);}"
                         "QScrollBar::down-arrow:vertical {border: 1px solid ")
        + kespLIGHTBLUE
        + QStringLiteral(";background-color: white;width: 10px;height: 10px;image: url(://Resources/kespIcons/kespDropDownBlue.png);}"
                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}"));
    // setView() makes the combo box the owner of the list, which is deleted along with it, so the
    // destructor has nothing to free.
    setView(list);
}

kespCComboBox::~kespCComboBox() = default;

// Replaces the whole sheet of the box, so rules set on it from outside are lost when this runs
// again. The popup list keeps its own sheet.
void kespCComboBox::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QComboBox {subcontrol-origin: padding;color:") + kespDARKBLUE
                  + QStringLiteral(";background-color: white;border: 1px solid") + kespDARKBLUE
                  + QStringLiteral(";border-radius: 5px;padding: 2px;}QComboBox::drop-down {subcontrol-origin: padding;"
                                   "subcontrol-position: top right;width: 15px;border-left-width: 1px;border-color:")
                  + kespLIGHTBLUE
                  + QStringLiteral(";border-left-style: solid;border-top-right-radius: 5px;border-bottom-right-radius: 5px;}"
                                   "QListView {background-color: none;border-radius: 5px;}"
                                   "QComboBox::down-arrow {image: url(://Resources/kespIcons/kespDropDownBlue.png);width: 15px;}"
                                   "QComboBox::down-arrow:on {top: 1px;}"));
}
