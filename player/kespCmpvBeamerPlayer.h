#ifndef KESPCMPVBEAMERPLAYER_H
#define KESPCMPVBEAMERPLAYER_H

#include <QDialog>

#include "kespIBeamerVideoPlayer.h"

class kespCVideoPlayerStateModel;
class kespCmpvPlayer;

// The beamer player: a dialog holding a second libmpv player of the same
// video (never unmuted by the sound switch), kept in step by the state
// model once attached with addBeamerVideoPlayer(*getVideoPlayer()). The
// user cannot close it; its owner deletes it.
class kespCmpvBeamerPlayer : public QDialog, public kespIBeamerVideoPlayer
{
    Q_OBJECT
public:
    // parent: the main window, which keepMainWindowActive() activates.
    kespCmpvBeamerPlayer(kespCVideoPlayerStateModel* model, QWidget* parent);
    ~kespCmpvBeamerPlayer() override;

    void setLookAndFeel();

    kespIVideoPlayer* getVideoPlayer() override;
    kespCQtAVGraphicsPaint* getPaintWidget() override { return m_paintWidget; }
    void enablePainting(qint64 time) override;
    void disablePainting() override;
    QWidget* getVideoWidget() { return nullptr; }
    kespCmpvPlayer* player() const { return m_player; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void beamerCloseSignal() override;

protected:
    void moveEvent(QMoveEvent*) override {}
    void resizeEvent(QResizeEvent*) override {}
    void hideEvent(QHideEvent*) override {}
    void showEvent(QShowEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    // Announces the request and ignores it.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void keepMainWindowActive();
    void toggleFullscreen() {}

private:
    QWidget* m_mainWindow = nullptr;
    kespCVideoPlayerStateModel* m_model = nullptr;
    kespCmpvPlayer* m_player = nullptr;
    kespCQtAVGraphicsPaint* m_paintWidget = nullptr;
};

#endif // KESPCMPVBEAMERPLAYER_H
