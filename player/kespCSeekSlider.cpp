#include "kespCSeekSlider.h"

#include "kespCVideoPlayerStateModel.h"
#include "kespIConstants.h"
#include "kespResourceInit.h"

#include <QMouseEvent>

#include <cstdlib>

kespCSeekSlider::kespCSeekSlider(kespCVideoPlayerStateModel& model, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_model(model)
{
    kespEnsureResources();
    init();
}

kespCSeekSlider::~kespCSeekSlider() = default;

void kespCSeekSlider::init()
{
    setStyleSheet(
        QStringLiteral("QSlider::handle:horizontal {width: 16px;margin-top: -4px;margin-bottom: -4px;margin-left: 0px;"
                       "margin-right: 0px;border-radius: 4px;}QSlider::handle:horizontal:disabled {width: 16px;"
                       "margin-top: -4px;margin-bottom: -4px;border-radius: 4px;margin-left: 0px;margin-right: 0px;}"
                       "QSlider::handle:horizontal:hover {image: url(://Resources/kespIcons/pressed/kespSlider.png);"
                       "width: 16px;border-radius: 8px;margin-top: -4px;margin-bottom: -4px;margin-left: 8px;"
                       "margin-right: 0px;}QSlider::groove:horizontal {background:")
        + kespDARKBLUE
        + QStringLiteral(";position: absolute;left: 0px;right: 0px;height: 4px;border-radius: 2px;margin-left: -8px;}"
                         "QSlider::groove:horizontal:hover {background:")
        + kespDARKBLUE
        + QStringLiteral(";height: 8px;border-radius: 8px;margin-left: -8px;}QSlider::add-page:horizontal "
                         "{background: #fff;border: 0px solid #777;height: 4px;border-radius: 2px;left: 0px;"
                         "right: 0px;}QSlider::add-page:horizontal:hover {background: #fff;border: 0px solid #777;"
                         "height: 8px;border-radius: 4px;}QSlider::sub-page:horizontal {background:")
        + kespDARKBLUE
        + QStringLiteral(";border: 0px solid #777;height: 4px;border-radius: 4px;}QSlider::sub-page:horizontal:hover "
                         "{background:")
        + kespDARKBLUE + QStringLiteral(";border: 0px solid #777;height: 8px;border-radius: 4px;}"));
    // The window's keys seek; the slider takes no focus from the drawing view.
    setFocusPolicy(Qt::NoFocus);
    connect(&m_model, &kespCVideoPlayerStateModel::updateTime, this, &kespCSeekSlider::sliderTick);
    // A stop rewinds the model without a time update (the player's report of
    // 0 is then no change): the handle goes back with it.
    connect(&m_model, &kespCVideoPlayerStateModel::sig_statusChanged, this,
            [this] { sliderTick(m_model.getCurrentPlayBackTime()); });
    connect(this, &QSlider::valueChanged, this, &kespCSeekSlider::seekVideo);
}

void kespCSeekSlider::sliderTick(qint64 videoTime)
{
    m_following = true;
    // libmpv reports an unknown length and position (no file, or between
    // files) as -1000 ms: the range does not go below 0.
    m_totalTime = qMax<qint64>(m_model.getTotalTime(), 0);
    setMaximum(int(m_totalTime));
    // Where the model is now: a receiver of the same update before this one
    // may have stopped playback on it (the end stop rewinds to 0).
    Q_UNUSED(videoTime)
    setSliderPosition(int(qMax<qint64>(m_model.getCurrentPlayBackTime(), 0)));
    m_following = false;
}

void kespCSeekSlider::seekVideo(int videoTime)
{
    if (m_following)
        return;
    qint64 v = videoTime;
    if (m_totalTime < v + 200)
        v = m_totalTime - 200;
    // The transport bar stops playback at the same distance from the end.
    if (v + 550 < m_model.getTotalTime())
        m_model.setCurrentPlayBackTime(v);
}

void kespCSeekSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const int position = sliderPosition();
        const int x = qRound(e->localPos().x());
        const int target = int(double(x) / double(width()) * double(maximum() - minimum()) + double(minimum()));
        // Near the handle the click is QSlider's: a drag or a page step.
        if (std::abs(position - target) > int(double(m_totalTime) * 0.015))
            setValue(target);
        e->accept();
    }
    QSlider::mousePressEvent(e);
}
