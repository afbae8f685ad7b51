/*
 * Gives test doubles a concrete base for the player interface, so a derived fake writes only the
 * functions it cares about. No state is kept, so requests and answers are not linked: a rate or
 * mute that was set is not reported back unless the derived class stores it.
 */
#ifndef NULLVIDEOPLAYER_H
#define NULLVIDEOPLAYER_H

// A player that does nothing: every request is accepted and ignored, every
// question has a neutral answer (time 0, rate 1, seekable). The fakes of the
// tests derive from it and override what they record or answer.
#include "kespIVideoPlayer.h"

#include <QObject>
#include <QString>

// QObject has to stay the first base, as moc requires.
class NullVideoPlayer : public QObject, public kespIVideoPlayer
{
    Q_OBJECT
signals:
    // The interface declares these signals as virtual functions; moc generates the bodies, so none
    // are written here.
    void newDrawingAnimation_signal(kespCDrawingAnimation* animation) override;
    void newDrawingObject_signal(kespIDrawingObject* object) override;
    void disablePaint_signal() override;
    void deleteDrawing_sig(kespIDrawingObject* object) override;
    void sig_deleteAnimation(kespCDrawingAnimation* animation) override;

public:
    void makeSnapShot(QString) override {}
    void on_activeDrawingObject(kespIDrawingObject*) override {}
    void on_activeAnimationObject(kespCDrawingAnimation*) override {}
    void clearDrawingOverlay() override {}
    void on_newDurationEstimate(qint64) override {}
    void on_newTagElement(kespITagElement*) override {}
    VIDEOPLAYERTYPE getVideoPlayerType() override { return MPV; }
    void updateVideoPlayer() override {}
    void sound() override {}
    void loadVideo(qint64) override {}
    void seekTo() override {}
    // Overriding just one seekTo overload in a derived class hides the other from calls made
    // through that class.
    void seekTo(qint64) override {}
    void stepFrameForward() override {}
    void stepFrameBackward() override {}
    qint64 getCurrentPlayBackTime() override { return 0; }
    qint64 getTotalPlaybackTime() override { return 0; }
    // With no connection made here, positions reach the state model only if a derived class
    // connects its own signal, as FakeVideoPlayer does.
    void connectPlayerToStateModel() override {}
    void setMuted(bool) override {}
    bool isMuted() override { return false; }
    void stop() override {}
    void setPlaybackrate(double) override {}
    // Stays 1.0 even after setPlaybackrate(2.0).
    double getPlaybackrate() override { return 1.0; }
    qint64 enablePainting(qint64) override { return 0; }
    void disablePainting() override {}
    void setTacticsMode(bool) override {}
    void setBeamerGraphicsPaint(kespCQtAVGraphicsPaint*) override {}
    void removeBeamerPaintWidget() override {}
    void removeBeamerVideoWidget() override {}
    bool isSeekable() override { return true; }
    void clearPlayer() override {}
    void setLiveRecordingMode(bool) override {}
};

#endif // NULLVIDEOPLAYER_H
