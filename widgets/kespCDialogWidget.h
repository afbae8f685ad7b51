#ifndef KESPCDIALOGWIDGET_H
#define KESPCDIALOGWIDGET_H

#include <QDialog>

// Base of the application's own dialogs: modal, frameless, translucent
// behind its rounded content, one style sheet for everything inside, closed
// as cancelled by Escape, Backspace and Delete, and centred on the parent,
// the main window or the primary screen.
class kespCDialogWidget : public QDialog
{
public:
    explicit kespCDialogWidget(QWidget* parent = nullptr);
    ~kespCDialogWidget() override;

    void setLookAndFeel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

#endif // KESPCDIALOGWIDGET_H
