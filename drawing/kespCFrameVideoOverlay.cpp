/*
 * Shows a still video frame as a label fitted into its parent with its proportions kept.
 * letterbox() computes the rectangle, scaleAndPositionOverlay() applies and remembers it, and the
 * picture is then scaled to the resulting label size.
 */
#include "kespCFrameVideoOverlay.h"

kespCFrameVideoOverlay::kespCFrameVideoOverlay(QPixmap frame, QSize frameSize, QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
    , m_frameRect()
{
    if (parent)
        scaleAndPositionOverlay(frameSize);
    setPixmap(frame.scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setStyleSheet(QStringLiteral("QLabel{border-radius: 0px; background-color: transparent;}"));
    show();
    raise();
}

kespCFrameVideoOverlay::~kespCFrameVideoOverlay() = default;

QRect kespCFrameVideoOverlay::letterbox(QSize pictureSize, QSize parentSize)
{
    // Stays the result when the picture has no positive height, which also avoids dividing by it.
    QRect r(0, 0, -1, -1);
    const int w = pictureSize.width();
    const int h = pictureSize.height();
    if (h > 0) {
        const double sv = double(parentSize.height()) / h;
        const double sh = double(parentSize.width()) / w;
        // The smaller scale wins so that the picture fits both ways, and the spare space is
        // halved. An 800 x 400 picture in a 400 x 400 parent has scales 0.5 and 1, giving 400 x
        // 200 at y = 100.
        if (sh < sv) {
            r = QRect(0, int(0 + (parentSize.height() - h * sh) * 0.5), int(w * sh), int(h * sh));
        } else {
            r = QRect(int(0 + (parentSize.width() - w * sv) * 0.5), 0, int(w * sv), int(h * sv));
        }
    }
    return r;
}

void kespCFrameVideoOverlay::scaleAndPositionOverlay(QSize frameSize)
{
    const QWidget* parent = parentWidget();
    const QRect r = letterbox(frameSize, parent ? parent->size() : QSize());
    setFixedSize(r.width(), r.height());
    move(r.x(), r.y());
    // This QRect constructor takes an inclusive bottom right corner, hence the -1.
    m_frameRect = QRect(QPoint(r.x(), r.y()), QPoint(r.x() + r.width() - 1, r.y() + r.height() - 1));
}

QRect kespCFrameVideoOverlay::getFrameRect() const
{
    return m_frameRect;
}

void kespCFrameVideoOverlay::setPix(QPixmap frame)
{
    setPixmap(frame.scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
