/*
 * Fixes window flags and style once in the constructor, then acts through two event handlers:
 * cancel keys end in reject(), and each show recentres the dialog. The sheet reaches the children
 * by type and by the object names titleGroupBox, contentGroupBox and titleLabel, so derived
 * dialogs must use those names to get the matching rules.
 */
#include "kespCDialogWidget.h"

#include "kespCScreenService.h"
#include "kespIConstants.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

kespCDialogWidget::kespCDialogWidget(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
{
    setModal(true);
    setLookAndFeel();
    // This replaces the flags QDialog chose, Qt::Dialog included. A dialog with a parent therefore
    // becomes a child widget inside it, and showEvent() relies on that; one without a parent is
    // still a window.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

kespCDialogWidget::~kespCDialogWidget() = default;

void kespCDialogWidget::setLookAndFeel()
{
    QString sheet;
    sheet += QStringLiteral("QWidget #titleGroupBox {border: 1px solid rgb(89,89,89);border-radius: 5px;font: bold 10px;}"
                            "QDialog {border-radius: 5px;border: 1px solid rgb(89,89,89);background-color: red;}"
                            "QWidget {background-color: transparent;font: 12px;color: ")
             + kespDARKBLUE;
    sheet += QStringLiteral(";border-radius: 5px;}QWidget #contentGroupBox {background-color: transparent;font: 12px;color: ")
             + kespDARKBLUE;
    sheet += QStringLiteral(";border: 1px solid black;border-radius: 5px;}QGroupBox #contentGroupBox {background-color: transparent;font: 12px;color: ")
             + kespDARKBLUE;
    sheet += QStringLiteral(";border: 1px solid black;border-radius: 5px;}QWidget #titleLabel {font: bold 12px;}"
                            "QLineEdit {background-color: white;padding: 2px;border: 1px solid")
             + kespDARKBLUE;
    sheet += QStringLiteral(";border-radius: 5px;font: 12px;color:") + kespDARKBLUE;
    sheet += QStringLiteral(";}QPushButton {background-color:") + kespBLUE;
    sheet += QStringLiteral(";font: 12px;color: white;border-radius:5px;padding: 5px;border: 1px solid") + kespDARKBLUE;
    sheet += QStringLiteral(";}QPushButton::!enabled {background-color: rgb(191,191,191);color: rgb(191,191,191);border: 0px solid red;}"
                            "QPushButton::hover {background-color:")
             + kespLIGHTBLUE;
    // A held button matches both hover and pressed. Of two equally specific rules the later one
    // wins, so this rule must stay after the hover rule.
    sheet += QStringLiteral(";}QPushButton::pressed {background-color:") + kespLIGHTBLUE;
    sheet += QStringLiteral(";border: 2px solid") + kespDARKBLUE;
    sheet += QStringLiteral(";}");
    setStyleSheet(sheet);
}

// A key pressed in a child arrives here only if the child ignores it, so Backspace in an editable
// line edit deletes text and leaves the dialog open.
void kespCDialogWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void kespCDialogWidget::showEvent(QShowEvent* event)
{
    Q_UNUSED(event);
    kespCScreenService screen;

    if (QWidget* parent = parentWidget()) {
        // Relative to the parent's corner: an 800x600 parent and a 300x200 dialog give (250, 200).
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
        return;
    }

    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* widget : topLevels) {
        if (qobject_cast<QMainWindow*>(widget)) {
            // Without a parent, move() takes screen coordinates, so the main window's corner has
            // to be added.
            const QPoint corner = widget->mapToGlobal(QPoint(0, 0));
            move(corner.x() + widget->width() / 2 - width() / 2, corner.y() + widget->height() / 2 - height() / 2);
            return;
        }
    }

    const QRect primary = screen.getPrimaryScreen();
    move(primary.width() / 2 - width() / 2, primary.height() / 2 - height() / 2);
}
