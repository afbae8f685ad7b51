/*
 * Puts a second libmpv player into a black dialog and hands it out as the player the state model
 * attaches. Without a model no player is made, and the painting calls then do nothing. The dialog
 * does not close itself: a close request becomes a signal for the owner.
 */
#include "kespCmpvBeamerPlayer.h"

#include "kespCmpvPlayer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

kespCmpvBeamerPlayer::kespCmpvBeamerPlayer(kespCVideoPlayerStateModel* model, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_mainWindow(parent), m_model(model)
{
    if (m_model)
        m_player = new kespCmpvPlayer(*m_model, this, true, false);
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(1, 1, 1, 1);
    if (m_player)
        layout->addWidget(m_player, 1);
    setLayout(layout);
    setLookAndFeel();
    setFocusPolicy(Qt::NoFocus);
}

kespCmpvBeamerPlayer::~kespCmpvBeamerPlayer() = default;

void kespCmpvBeamerPlayer::setLookAndFeel()
{
    setStyleSheet(QStringLiteral("QWidget {background-color: black;border: 0px solid black;}"));
}

kespIVideoPlayer* kespCmpvBeamerPlayer::getVideoPlayer()
{
    return m_player;
}

void kespCmpvBeamerPlayer::enablePainting(qint64 time)
{
    if (!m_player)
        return;
    m_player->enablePainting(time);
    // Fetched after enablePainting() and cleared again in disablePainting(), so getPaintWidget()
    // gives null while painting is off.
    m_paintWidget = m_player->getGraphicsPaint();
}

void kespCmpvBeamerPlayer::disablePainting()
{
    if (m_player)
        m_player->disablePainting();
    m_paintWidget = nullptr;
}

bool kespCmpvBeamerPlayer::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched)
    Q_UNUSED(event)
    return false;
}

void kespCmpvBeamerPlayer::closeEvent(QCloseEvent* event)
{
    emit beamerCloseSignal();
    // Ignoring the event keeps the dialog open until its owner acts on the signal.
    event->ignore();
}

void kespCmpvBeamerPlayer::keepMainWindowActive()
{
    if (m_mainWindow)
        QApplication::setActiveWindow(m_mainWindow);
}
