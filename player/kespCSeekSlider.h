#ifndef KESPCSEEKSLIDER_H
#define KESPCSEEKSLIDER_H

#include <QSlider>

class kespCVideoPlayerStateModel;

// The thin slider under the video: its range is the video's length in ms,
// its handle follows playback, and a drag or a click on the groove seeks.
// No seek lands in the last 550 ms, and a click jumps only when it is more
// than 1.5 % of the length away from the handle.
class kespCSeekSlider : public QSlider
{
    Q_OBJECT
public:
    kespCSeekSlider(kespCVideoPlayerStateModel& model, QWidget* parent);
    ~kespCSeekSlider() override;

    // The total time read at the last position update.
    qint64 storedTotalTime() const { return m_totalTime; }

protected:
    void mousePressEvent(QMouseEvent* e) override;

private slots:
    void sliderTick(qint64 videoTime);
    void seekVideo(int videoTime);

private:
    void init();

    kespCVideoPlayerStateModel& m_model;
    qint64 m_totalTime = 0;
    // Set while playback moves the handle, so that this is no seek.
    bool m_following = false;
};

#endif // KESPCSEEKSLIDER_H
