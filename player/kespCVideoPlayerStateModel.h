#ifndef KESPCVIDEOPLAYERSTATEMODEL_H
#define KESPCVIDEOPLAYERSTATEMODEL_H

#include <QList>
#include <QMutex>
#include <QObject>
#include <QtGlobal>

class QTimer;
class QTimerEvent;
class kespIPlaylist;
class kespITagElement;
class kespIVideo;
class kespIVideoPlayer;

// The one place that knows the state of playback. Views change the model;
// the model forwards each change to the player through kespIVideoPlayer and
// broadcasts time and state; the player feeds the position it reaches back.
// A second (beamer) player, when attached, is kept in step with the first.
// All callers run on the GUI thread.
class kespCVideoPlayerStateModel : public QObject
{
    Q_OBJECT
public:
    // Derived from the play/pause and stop flags, never stored.
    enum VideoPlayerState { PLAYING = 1, PAUSED = 2, STOPPED = 3 };
    Q_ENUM(VideoPlayerState)
    enum VideoPlayerType { MAINPLAYER = 1 };
    Q_ENUM(VideoPlayerType)

    explicit kespCVideoPlayerStateModel(VideoPlayerType type);
    ~kespCVideoPlayerStateModel() override;

    VideoPlayerState getState() const;
    void setPPState(bool playing);
    void setStopState(bool stopped);
    VideoPlayerType getVideoPlayerType();

    // The player that shows the video; it is connected to the model at once.
    void addVideoPlayer(kespIVideoPlayer& player);

    void setSoundEnabled(bool enabled);
    bool isSoundEnabled();

    // Opens the video in the attached players, paused at the start.
    void setCurrentVideo(kespIVideo* video);
    kespIVideo* getCurrentVideo();
    // The player could not open the current video: no video, stopped at 0,
    // told to the views; the players are not called.
    void clearCurrentVideo();

    qint64 getCurrentPlayBackTime();
    // The main player's own position, read now (not the last reported one).
    qint64 getAccuratePlaybackTime();
    // One step of the step keys: a frame while paused, the seek step otherwise.
    void seek(bool forward);
    qint64 getTotalTime();
    bool isLiveRecording();
    // Moves the position while an animation is recorded (ignored otherwise).
    void setCurrentAnimationPlaybackTime(qint64 t);

    // Waits ms milliseconds (100 for 0) with the event loop running.
    static void wait(int ms);

    void setCurrentPlaylist(kespIPlaylist* playlist);
    kespIPlaylist* getCurrentPlaylist() const;

    int getSeekStep() const;
    void setSeekStep(qint64 step);

    void addBeamerVideoPlayer(kespIVideoPlayer& player);
    void removeBeamerVideoPlayer();
    void setBeamerModeActiveFlag(bool active);
    bool isBeamerModeActive();
    void setPaintModeActiveFlag(bool active);
    bool isPaintModeActive();

    kespITagElement* getCurrentSelectedTagElement();
    // Keeps a reference to the caller's list; the caller keeps it alive.
    void setProjectSzeneTimeList(QList<qint64>& list);
    QList<qint64>& getProjectSzeneTimeList();

    // To the players (main, then beamer); the model stores no rate.
    void setPlaybackrate(double rate);
    double getPlaybackrate();

    bool isVideoSet();
    // While an animation is recorded, the transport changes nothing.
    void setAnimationRecording(bool recording);

signals:
    void updateTime(qint64 t);
    void videoWidgetModifiedSignal();
    void stop_signal();
    void sig_updateTotalTime(qint64 t);
    void sig_statusChanged(kespCVideoPlayerStateModel::VideoPlayerState state);

public slots:
    void sound();
    void setCurrentPlayBackTime(qint64 t);
    void tickChanged(qint64 t);
    void tickChanged(int t);
    void setTotalTime(qint64 t);
    void videoWidgetModified();
    // Wheel scrubbing: the wheel's vertical angle delta (120 per notch).
    void scaleCurrentPlaybackTime(double scaleFactor);
    void updateVideoDuration(qint64 duration);
    void setLiveRecording(bool flag);
    void on_newLiveVideoDuration(qint64 time);
    void on_selectedTagElement(kespITagElement* tagEl);
    void on_noActiveTagElement();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void emitDefinedTimeSignal();
    void on_muteTimerFire();

private:
    void lockTotalTime();
    // The total time; when not positive, refreshed from the main player first.
    qint64 refreshedTotalTime();
    void storeTotalTime(qint64 t);
    void startBeamerGrace(int ms);
    // The shared part of the two ways of moving the position: bounds, the
    // live-recording margin before the end, beamer and main player seeks.
    // False when the position was refused.
    bool movePosition(qint64 t, qint64 liveMargin);
    void statusToPlayers();

    VideoPlayerType m_type;
    kespIVideoPlayer* m_player = nullptr;
    kespIVideoPlayer* m_beamerPlayer = nullptr;
    kespIVideo* m_currentVideo = nullptr;
    kespIPlaylist* m_currentPlaylist = nullptr;
    QTimer* m_muteTimer = nullptr;
    QTimer* m_liveEndTimer = nullptr;
    bool m_playing = true;
    bool m_stopped = true;
    bool m_soundEnabled = true;
    bool m_videoSet = false;
    bool m_beamerModeActive = false;
    bool m_paintModeActive = false;
    qint64 m_currentPlaybackTime = 0;
    qint64 m_totalTime = 0;
    qint64 m_seekStep = 4000;
    kespITagElement* m_selectedTagElement = nullptr;
    int m_beamerGraceTimer = -1;
    bool m_liveRecording = false;
    bool m_animationRecording = false;
    QList<qint64>* m_projectSzeneTimeList = nullptr;
    QMutex m_totalTimeMutex;
};

#endif // KESPCVIDEOPLAYERSTATEMODEL_H
