#ifndef KESPCMPVPLAYER_H
#define KESPCMPVPLAYER_H

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "kespIVideoPlayer.h"
#include "kespCseparationVideoWindow.h"

class QHBoxLayout;
class QTimer;
class kespCTacticControlBar;
class kespCTacticWidget;
class kespCVideoPlayerStateModel;
class kespCmpvObject;
class kespCmpvVideoWidget;
class kespCmpvWidgetInterface;

// The libmpv player: turns the state model's flags, rate and sound into
// facade calls, saves snapshots, forwards the drawing and tactics modes to
// its container and moves the container into a separate window and back.
class kespCmpvPlayer : public QWidget, public kespIVideoPlayer
{
    Q_OBJECT
public:
    // A secondary player (the beamer's) is never unmuted.
    kespCmpvPlayer(kespCVideoPlayerStateModel& model, QWidget* parent, bool secondaryPlayer, bool liveRecording);
    ~kespCmpvPlayer() override;

    void init();
    void setLookAndFeel();

    kespCTacticWidget* getTacticWidget();
    kespCTacticControlBar* getTacticControlBar();
    // The player hands out no drawing view.
    kespCQtAVGraphicsPaint* getGraphicsPaint() { return nullptr; }
    bool isPlayerSeparated() { return m_separated; }
    // Stores the flags (video time, playlist time) and gives them to the render widget.
    void showTimeOverlay(bool videoTime, bool playlistTime);

    // The libmpv facade and the container, for the owner's set-up and for tests.
    kespCmpvObject* mpvObject() const { return m_mpv; }
    kespCmpvVideoWidget* videoWidget() const { return m_container; }
    // The separated window while separated, else none.
    kespCseparationVideoWindow* separationWindow() const { return m_separationWindow; }

    // kespIVideoPlayer
    VIDEOPLAYERTYPE getVideoPlayerType() override { return MPV; }
    void updateVideoPlayer() override;
    void sound() override;
    void loadVideo(qint64 startTime) override;
    void seekTo() override;
    void seekTo(qint64 time) override;
    void stepFrameForward() override;
    void stepFrameBackward() override;
    qint64 getCurrentPlayBackTime() override;
    qint64 getTotalPlaybackTime() override;
    void connectPlayerToStateModel() override;
    void setMuted(bool muted) override;
    bool isMuted() override;
    void stop() override;
    void setPlaybackrate(double rate) override;
    double getPlaybackrate() override;
    qint64 enablePainting(qint64 time) override;
    void disablePainting() override;
    void setTacticsMode(bool on) override;
    void setBeamerGraphicsPaint(kespCQtAVGraphicsPaint*) override {}
    void removeBeamerPaintWidget() override {}
    void removeBeamerVideoWidget() override {}
    bool isSeekable() override;
    void clearPlayer() override;
    void setLiveRecordingMode(bool on) override;

signals:
    void newDrawingAnimation_signal(kespCDrawingAnimation* animation) override;
    void newDrawingObject_signal(kespIDrawingObject* object) override;
    void disablePaint_signal() override;
    void deleteDrawing_sig(kespIDrawingObject* object) override;
    void sig_deleteAnimation(kespCDrawingAnimation* animation) override;
    // The user closed the separated window; the picture is back in the
    // player by then (isPlayerSeparated() is false).
    void sig_separationWindowClose();
    // A snapshot was written (ok, its file) or could not be (the user has
    // been told; the path is empty).
    void sig_snapShotSaved(bool ok, QString path);
    // libmpv has played the current video to where its data ends (before
    // the end stop could stop it); playback is over, as at the end stop.
    void sig_playbackEnded();

public slots:
    void makeSnapShot(QString snapShotPath) override;
    void on_activeDrawingObject(kespIDrawingObject*) override {}
    void on_activeAnimationObject(kespCDrawingAnimation* animation) override;
    void clearDrawingOverlay() override;
    void on_newDurationEstimate(qint64) override {}
    void on_newTagElement(kespITagElement* tagElement) override;

    void togglePlayerSeparation();
    // Closes the separate window as its close button does: the picture
    // comes back and sig_separationWindowClose follows. Nothing without one.
    void closeSeparationWindow();
    void on_updatePlaylistTimeOverlay(QString timeString);
    void on_updateCategoryOverlay(QStringList categories);

private slots:
    void deleteSlot() {}
    void on_saveDrawingAnimation(kespCDrawingAnimation* animation);
    void on_saveDrawing() {}
    void on_closeDrawing();
    void on_deleteDrawing(kespIDrawingObject* object);
    void on_deleteAnimation(kespCDrawingAnimation* animation);
    void on_freezeFrameTimerFire();
    void on_separationWindowClosed();
    void on_playbackFailed(QString file);
    void on_playbackEnded(QString file);

private:
    void applyMute(bool muted);
    // Hands the container a new render widget and takes the file up again
    // at the position once the widget can render.
    void renewRenderWidget(qint64 position);

    kespCmpvObject* m_mpv = nullptr;
    kespCmpvVideoWidget* m_container = nullptr;
    kespCmpvWidgetInterface* m_mpvWidget = nullptr;
    kespCVideoPlayerStateModel* m_model = nullptr;
    QPointer<kespCseparationVideoWindow> m_separationWindow;
    bool m_separated = false;
    QHBoxLayout* m_layout = nullptr;
    QTimer* m_freezeTimer = nullptr;
    bool m_secondaryPlayer = false;
    bool m_painting = false;
    bool m_tactics = false;
    bool m_videoTimeOverlay = false;
    bool m_playlistTimeOverlay = false;
};

#endif // KESPCMPVPLAYER_H
