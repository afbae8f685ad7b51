/*
 * Places an ellipse around a stored centre when there is one: centre (50, 40) with size 20 by 10
 * gives the corner (40, 35). setCenter moves nothing until the next setRect.
 */
#include "kespCGraphicsEllipseItem.h"

kespCGraphicsEllipseItem::kespCGraphicsEllipseItem()
    : QGraphicsEllipseItem(nullptr)
    , m_center(0, 0)
{
}

kespCGraphicsEllipseItem::~kespCGraphicsEllipseItem() = default;

void kespCGraphicsEllipseItem::setCenter(QPointF center)
{
    m_center = center;
}

void kespCGraphicsEllipseItem::setRect(double x, double y, double width, double height)
{
    // Minus zero compares equal to zero, so it counts as no centre.
    if (m_center.x() != 0.0 || m_center.y() != 0.0)
        QGraphicsEllipseItem::setRect(m_center.x() - width / 2, m_center.y() - height / 2, width, height);
    else
        QGraphicsEllipseItem::setRect(x, y, width, height);
}
