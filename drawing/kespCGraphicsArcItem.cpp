/*
 * setRect drives the item: it stores the height/width ratio, places a square of side width and has
 * applyTransformation turn the ratio into a tilt and an opening. setCenter only stores its point,
 * so it must come before setRect to have an effect. paint builds its own pen from the bounding
 * size and m_color.
 */
#include "kespCGraphicsArcItem.h"

#include <QDebug>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {
const int COLOR_ALPHA = 200;

bool isCenterSet(const QPointF& center)
{
    // Minus zero compares equal to zero, so it counts as no centre.
    return center.x() != 0.0 || center.y() != 0.0;
}
} // namespace

kespCGraphicsArcItem::kespCGraphicsArcItem(double x, double y, double width, double height, QGraphicsItem* parent)
    : QGraphicsEllipseItem(x, y, width, height, parent)
    , m_center(0, 0)
    , m_ratio(width > 0 ? height / width : 1.0)
    , m_color(255, 255, 255, COLOR_ALPHA)
{
}

kespCGraphicsArcItem::~kespCGraphicsArcItem() = default;

void kespCGraphicsArcItem::setCenter(QPointF center)
{
    m_center = center;
}

void kespCGraphicsArcItem::setColor(QColor color)
{
    m_color = color;
    m_color.setAlpha(COLOR_ALPHA);
}

void kespCGraphicsArcItem::setRect(double x, double y, double width, double height)
{
    // Without a width there is no ratio to tilt by: keep the arc upright
    // instead of feeding an infinite angle into the transform.
    m_ratio = width > 0 ? height / width : 1.0;
    double left = x;
    double top = y;
    if (isCenterSet(m_center)) {
        left = m_center.x() - 0.5 * width;
        // The small shift grows as the ratio falls: centre y 100, width 40 and height 20 give 100
        // - 20 - 0.4 + 0.8 = 80.4. A zero height makes the last term infinite, which the next test
        // catches.
        top = m_center.y() - 0.5 * width - 0.01 * width + 0.01 * width / m_ratio;
        if (!std::isfinite(top))
            top = m_center.y() - 0.5 * width;
    }
    qDebug() << "ratio:" << m_ratio;
    QGraphicsEllipseItem::setRect(left, top, width, width);
    applyTransformation();
}

void kespCGraphicsArcItem::applyTransformation()
{
    const double distortion = m_ratio * 90.0 - 90.0;
    qDebug() << "distortionAng:" << distortion;
    const double e = std::fabs(distortion) / 90.0 * 40.0;
    qDebug() << "ellipseAng:" << e;
    // Qt counts these angles in sixteenths of a degree. At ratio 0.5 the tilt is -45 and e is 20:
    // the arc starts at 140 degrees and spans 260, which keeps the opening centred at the top.
    setStartAngle(static_cast<int>((160.0 - e) * 16.0));
    setSpanAngle(static_cast<int>((360.0 - (70.0 - e) * 2.0) * 16.0));

    const QPointF c = rect().center();
    QTransform transform;
    // The call made last acts on a point first: centre to the origin, tilt, then back.
    transform.translate(c.x(), c.y());
    transform.rotate(distortion, Qt::XAxis);
    transform.translate(-c.x(), -c.y());
    setTransform(transform, false);
    update();
}

void kespCGraphicsArcItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF bounds = boundingRect();
    QPen arcPen;
    arcPen.setCapStyle(Qt::SquareCap);
    arcPen.setWidth(static_cast<int>(bounds.width()) / 6);
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0.0, m_color);
    gradient.setColorAt(0.4, m_color);
    gradient.setColorAt(0.95, QColor(255, 255, 255, COLOR_ALPHA));
    gradient.setColorAt(1.0, QColor(255, 255, 255, COLOR_ALPHA));
    arcPen.setBrush(gradient);
    painter->setPen(arcPen);
    painter->drawArc(rect(), startAngle(), spanAngle());
}
