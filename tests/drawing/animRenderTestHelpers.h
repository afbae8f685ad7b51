#ifndef ANIMRENDERTESTHELPERS_H
#define ANIMRENDERTESTHELPERS_H

// Shared by the renderer tests: a recorded arrow over a clip and a look for
// red pixels in a picture.

#include "kespCAnimationLineItem.h"
#include "kespCDrawingAnimation.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QImage>

#include <memory>

// A red arrow of 100 px, recorded at `from` with its start at (fromX, y) and
// at `to` with its start at (toX, y), in a scene of the given size.
inline std::unique_ptr<kespCDrawingAnimation> animRenderArrowAnimation(const QString& video, qint64 from, qint64 to,
                                                                       const QSize& scene = QSize(320, 240),
                                                                       qreal fromX = 40, qreal toX = 180,
                                                                       qreal y = 120)
{
    std::unique_ptr<kespCDrawingAnimation> animation(new kespCDrawingAnimation(scene, QSize(320, 240), video));
    kespCAnimationLineItem arrow(kespIAnimationObject::OBJ_ARROW);
    arrow.setColor(Qt::red);
    arrow.setPenSize(6);
    arrow.setLineStyle(Qt::SolidLine);
    arrow.setStartPoint(QPointF(fromX, y));
    arrow.setEndPoint(QPointF(fromX + 100, y));
    animation->addObjectPosition(from, &arrow);
    // Moved the way a jump of the recorder moves it.
    arrow.addAnimationPosition(to, QPointF(toX, y), QPointF());
    arrow.moveToAnimationPosition(to);
    animation->addObjectPosition(to, &arrow);
    return animation;
}

// Pixels in the rectangle that are clearly red (after lossy coding too).
inline int animRenderRedPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.red() > 150 && c.green() < 100 && c.blue() < 100)
                ++count;
        }
    return count;
}

#endif // ANIMRENDERTESTHELPERS_H
