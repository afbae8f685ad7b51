#ifndef KESPIBEAMERVIDEOPLAYER_H
#define KESPIBEAMERVIDEOPLAYER_H

#include <QtGlobal>

class kespCQtAVGraphicsPaint;
class kespIVideoPlayer;

// A second, independent player of the same video for a projector. The first
// operation is a Qt signal of the implementing dialog (its meta-object code
// provides the body); the interface has no meta-object.
class kespIBeamerVideoPlayer
{
public:
    virtual void beamerCloseSignal() = 0;
    virtual ~kespIBeamerVideoPlayer() = default;
    // The inner player, for the state model's addBeamerVideoPlayer.
    virtual kespIVideoPlayer* getVideoPlayer() = 0;
    virtual kespCQtAVGraphicsPaint* getPaintWidget() = 0;
    virtual void enablePainting(qint64 time) = 0;
    virtual void disablePainting() = 0;
};

#endif // KESPIBEAMERVIDEOPLAYER_H
