#ifndef KESPCSEPARATIONVIDEOWINDOW_H
#define KESPCSEPARATIONVIDEOWINDOW_H

#include <QDialog>

class QCloseEvent;
class QShowEvent;

// The window that takes the player's picture onto a projector or a second
// monitor: a tool window with only maximize and close buttons that places
// itself on the screen without the main window (the primary with one screen).
class kespCseparationVideoWindow : public QDialog
{
    Q_OBJECT
public:
    explicit kespCseparationVideoWindow(QWidget* parent);

    // The widget fills the window, without margins.
    void setCentralWidget(QWidget* widget);
    void setLookAndFeel();

signals:
    void sig_close();

protected:
    // Announces the close and hides; the dialog is not rejected.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

#endif // KESPCSEPARATIONVIDEOWINDOW_H
