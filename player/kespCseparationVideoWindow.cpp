#include "kespCseparationVideoWindow.h"

#include "kespCScreenService.h"

#include <QCloseEvent>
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
    event->accept();
}

void kespCseparationVideoWindow::showEvent(QShowEvent* event)
{
    kespCScreenService screens;
    if (screens.getNumberOfScreens() >= 2)
        move(screens.getSecondaryScreen().topLeft());
    else
        move(screens.getPrimaryScreen().topLeft());
    QDialog::showEvent(event);
}
