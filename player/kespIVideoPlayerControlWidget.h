#ifndef KESPIVIDEOPLAYERCONTROLWIDGET_H
#define KESPIVIDEOPLAYERCONTROLWIDGET_H

#include <QPair>
#include <QString>
#include <QWidget>

class kespCPushButton;
class kespITagElement;

// The transport bar as the main view drives it. The first seven operations
// are Qt signals of the implementing widget (its meta-object code provides
// their bodies); the interface itself has no meta-object, so connections
// name the implementing class's signals.
class kespIVideoPlayerControlWidget : public QWidget
{
public:
    using QWidget::QWidget;
    ~kespIVideoPlayerControlWidget() override = default;

    // Signals.
    virtual void oneSecondTick(qint64 time) = 0;
    virtual void beamerModeSignal() = 0;
    virtual void paintModeSignal() = 0;
    virtual void playlistFinishedSignal() = 0;
    virtual void snapShotSignal(QString path) = 0;
    virtual void stopButtonSignal() = 0;
    virtual void exportSzeneSignal(qint64 start, qint64 end) = 0;

    // Play/pause toggle.
    virtual void play() = 0;
    virtual void playPlaylist() = 0;
    virtual void stop() = 0;
    virtual void sound() = 0;
    virtual void seekForward() = 0;
    virtual void seekBackward() = 0;
    virtual void setBeamerMode() = 0;
    virtual void setPaintMode() = 0;
    virtual void makeSnapShot() = 0;
    virtual void setTagToPlay(kespITagElement& tagEl) = 0;
    virtual void jumpForward() = 0;
    virtual void jumpBackward() = 0;
    virtual void toggleLoopTag() = 0;
    virtual void toggleHotSzeneTagEl() = 0;
    virtual void setLoop(bool on, QPair<qint64, qint64>* range) = 0;
    virtual void updateBeamerIcon(bool on) = 0;
    virtual void updatePaintIcon(bool on) = 0;
    virtual void setHotSzeneButton(kespCPushButton& button) = 0;
    // The path of the state model's current video, "" without one.
    virtual QString getCurrentVideo() = 0;
    virtual void updateTime() = 0;
    virtual void increasePlaybackrate() = 0;
    virtual void decreasePlaybackrate() = 0;
    // Scene start, scene end, clear.
    virtual void setTagBorder() = 0;
    virtual void resetTagBorder() = 0;
    virtual void exportSzene() = 0;
    // Opens the video at the path and plays it.
    virtual void playInputVideoFile(QString path) = 0;
    virtual void pause() = 0;
    virtual void setTacticsMode() = 0;
    virtual void updateTacticsIcon(bool on) = 0;
};

#endif // KESPIVIDEOPLAYERCONTROLWIDGET_H
