/*
 * Hosts one widget edge to edge on black in a tool window and picks its screen anew at each show.
 * Esc travels from event() through QDialog's key handling to reject() and close(), so it ends in
 * closeEvent() like the close button, and sig_close goes out either way.
 */
#include "kespCseparationVideoWindow.h"

#include "kespCScreenService.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

kespCseparationVideoWindow::kespCseparationVideoWindow(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    setMinimumSize(640, 360);
}

void kespCseparationVideoWindow::setCentralWidget(QWidget* widget)
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget, 1);
    // Makes the window the widget's parent. A widget holds one layout at a time, so call this once
    // per window.
    setLayout(layout);
    setContentsMargins(0, 0, 0, 0);
    setLookAndFeel();
    setFocusPolicy(Qt::NoFocus);
}

void kespCseparationVideoWindow::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QWidget {background-color: black;border: 0px solid black;}"));
}

void kespCseparationVideoWindow::closeEvent(QCloseEvent* event)
{
    emit sig_close();
    // QDialog::closeEvent() is bypassed because it calls reject(), which here would call close()
    // again.
    event->accept();
}

bool kespCseparationVideoWindow::event(QEvent* event)
{
    // Accepted here, Esc comes as a key press, which QDialog turns into
    // reject(), instead of the main view's Esc shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

void kespCseparationVideoWindow::reject()
{
    close();
}

void kespCseparationVideoWindow::showEvent(QShowEvent* event)
{
    kespCScreenService screens;
    // With two screens the secondary one wins; only the position changes, the size stays.
    if (screens.getNumberOfScreens() >= 2)
        move(screens.getSecondaryScreen().topLeft());
    else
        move(screens.getPrimaryScreen().topLeft());
    QDialog::showEvent(event);
}
