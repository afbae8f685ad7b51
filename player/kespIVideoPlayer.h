#ifndef KESPIVIDEOPLAYER_H
#define KESPIVIDEOPLAYER_H

#include <QString>
#include <QtGlobal>

class kespCDrawingAnimation;
class kespCQtAVGraphicsPaint;
class kespIDrawingObject;
class kespITagElement;

// The player as the playback state model and the main view see it: they
// drive playback through these operations and never talk to libmpv.
// The first five operations are Qt signals of the implementing widget (its
// meta-object code provides their bodies); the interface has no meta-object.
class kespIVideoPlayer
{
public:
    // Stored in the main configuration as "ffmpeg_new", "vlc_new", "mpv".
    enum VIDEOPLAYERTYPE : int { FFMPEG_NEW = 0, VLC_NEW = 1, MPV = 2 };

    // Signals.
    virtual void newDrawingAnimation_signal(kespCDrawingAnimation* animation) = 0;
    virtual void newDrawingObject_signal(kespIDrawingObject* object) = 0;
    virtual void disablePaint_signal() = 0;
    virtual void deleteDrawing_sig(kespIDrawingObject* object) = 0;
    virtual void sig_deleteAnimation(kespCDrawingAnimation* animation) = 0;

    // Slots.
    // Saves a picture of what the player shows into the folder (empty: the
    // user's Pictures folder + "/kespScreenShots").
    virtual void makeSnapShot(QString snapShotPath) = 0;
    virtual void on_activeDrawingObject(kespIDrawingObject* object) = 0;
    virtual void on_activeAnimationObject(kespCDrawingAnimation* animation) = 0;
    virtual void clearDrawingOverlay() = 0;
    virtual void on_newDurationEstimate(qint64 duration) = 0;
    virtual void on_newTagElement(kespITagElement* tagElement) = 0;

    virtual ~kespIVideoPlayer() = default;

    virtual VIDEOPLAYERTYPE getVideoPlayerType() = 0;
    // Applies the state model's play, pause and stop flags.
    virtual void updateVideoPlayer() = 0;
    // Applies the state model's sound switch.
    virtual void sound() = 0;
    // Opens the state model's current video at a start time in ms (-1: from the start).
    virtual void loadVideo(qint64 startTime) = 0;
    // Seeks to the state model's current playback time.
    virtual void seekTo() = 0;
    virtual void seekTo(qint64 time) = 0;
    virtual void stepFrameForward() = 0;
    virtual void stepFrameBackward() = 0;
    // The player's own position and length in ms, read now.
    virtual qint64 getCurrentPlayBackTime() = 0;
    virtual qint64 getTotalPlaybackTime() = 0;
    // Feeds the positions the player reaches into the state model.
    virtual void connectPlayerToStateModel() = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() = 0;
    virtual void stop() = 0;
    virtual void setPlaybackrate(double rate) = 0;
    virtual double getPlaybackrate() = 0;
    // Starts drawing on a still of the current frame; returns the still's time in ms.
    virtual qint64 enablePainting(qint64 time) = 0;
    virtual void disablePainting() = 0;
    virtual void setTacticsMode(bool on) = 0;
    virtual void setBeamerGraphicsPaint(kespCQtAVGraphicsPaint* paint) = 0;
    virtual void removeBeamerPaintWidget() = 0;
    virtual void removeBeamerVideoWidget() = 0;
    virtual bool isSeekable() = 0;
    virtual void clearPlayer() = 0;
    virtual void setLiveRecordingMode(bool on) = 0;
};

#endif // KESPIVIDEOPLAYER_H
