#ifndef KESPCANIMATIONRECORDER_H
#define KESPCANIMATIONRECORDER_H

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include "kespIVideoPlayer.h"

class kespCDrawingAnimation;
class kespCQtAVGraphicsPaint;
class kespCVideoPlayerStateModel;
class kespITagElement;

// Records the items of a drawing view as key frames over one marked scene:
// the scene (tag element) the playback state model reports as selected. The
// video steps through a recordable window (the scene, or the gap between its
// drawings around the current time) in steps of 500 ms; before each step the
// items' positions are stored at the current time into the items and into a
// drawing animation, after it they move to their positions of the new time.
//
// Made by the video container for one recording (or one still-drawing save)
// and deleted after it; GUI thread only. The recorder owns neither the state
// model nor the view; either may go away first. The document it creates is
// handed out by getDrawingAnimation(); destroying the recorder does not
// delete it, clearAnimation() does.
class kespCAnimationRecorder : public QObject
{
    Q_OBJECT
public:
    // Starts the recording when the state model reports a selected scene
    // with a video (the state model's recording flag goes on); otherwise the
    // recorder stays idle and ready for nothing. The bool is not used.
    kespCAnimationRecorder(kespCVideoPlayerStateModel* stateModel, kespIVideoPlayer::VIDEOPLAYERTYPE playerType,
                           kespCQtAVGraphicsPaint* graphicsPaint, bool animationMode);
    // Switches the recording flag off again if this recorder switched it on.
    ~kespCAnimationRecorder() override;

    void init();
    // The free gap around the current time between the scene's drawings;
    // moves the current time out of a drawing it lies in.
    void determineAnimationBorders();
    // Stores key frames at the current time: always when forced, otherwise
    // only when an item moved.
    void storeCurrentDrawing(bool force);
    // The times of the next and the previous step (a stored time within
    // 50 ms is taken instead); both update the current time.
    qint64 getNextAnimationTime();
    qint64 getPreviousAnimationTime();
    void setTagStartTime(qint64 ms);
    void setTagEndTime(qint64 ms);
    // Moves the state model there and takes the time the player reports.
    void setCurrentTime(qint64 ms);
    // Attaches a new view; with a selected scene that has a video, a new
    // document replaces the current one, which is deleted.
    void setGraphicsPainter(kespCQtAVGraphicsPaint* graphicsPaint);
    kespCDrawingAnimation* getDrawingAnimation();
    bool isAnimationModeReady();
    bool isDrawingModeReady();
    void clearAnimation();
    qint64 getCurrentTime();
    void generateDebugOutput();

    // The recordable window.
    qint64 getWindowStart() const { return m_tagStartTime; }
    qint64 getWindowEnd() const { return m_tagEndTime; }

    // The step between two key frames.
    static const int STEP_MS = 500;

signals:
    void sig_jumpToFrame(qint64 ms);

public slots:
    void on_animationStepSize(int size);
    void on_jumpForward();
    void on_jumpEnd();
    void on_jumpBackward();
    void on_saveAnimation();
    void on_closeAnimationRecording();
    void on_saveDrawing();

private:
    kespITagElement* selectedTag() const;
    // The time the player stands at, where it can say so exactly, else the
    // recorder's own.
    qint64 playerTime() const;
    // One step forward or back inside the window (see getNextAnimationTime).
    qint64 stepTime(bool forward);
    // Moves the player to ms, then the frame and the items to the time it
    // reports.
    void jumpTo(qint64 ms);
    kespCDrawingAnimation* newDocument(kespITagElement* tag) const;

    kespIVideoPlayer::VIDEOPLAYERTYPE m_playerType;
    bool m_animationModeReady;
    bool m_drawingModeReady;
    QMap<qint64, qint64> m_keyFrameTimes;
    QPointer<kespCVideoPlayerStateModel> m_stateModel;
    QPointer<kespCQtAVGraphicsPaint> m_graphicsPaint;
    kespCDrawingAnimation* m_drawingAnimation;
    int m_step;
    qint64 m_tagStartTime;
    qint64 m_tagEndTime;
    qint64 m_currentTime;
    bool m_recording;
};

#endif // KESPCANIMATIONRECORDER_H
