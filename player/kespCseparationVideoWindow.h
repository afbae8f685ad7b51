#ifndef KESPCSEPARATIONVIDEOWINDOW_H
#define KESPCSEPARATIONVIDEOWINDOW_H

#include <QDialog>

class QCloseEvent;
class QEvent;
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

public slots:
    // Esc: the same as the close button (a rejected dialog would only hide).
    void reject() override;

signals:
    void sig_close();

protected:
    // Esc is this window's own key, also where the main window's shortcuts
    // are in reach (they are while this tool window is active).
    bool event(QEvent* event) override;
    // Announces the close and hides; the dialog is not rejected.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

#endif // KESPCSEPARATIONVIDEOWINDOW_H
