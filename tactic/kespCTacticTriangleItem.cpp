/*
 * Builds an upward-pointing triangle inside a square of the given side, paints the number over it
 * and splits the mouse between turning and dragging. The base item draws the shape and performs
 * the drag; kespKeepTacticItemInScene then corrects the position after each move.
 */
#include "kespCTacticTriangleItem.h"

#include "kespCTacticCircItem.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

kespCTacticTriangleItem::kespCTacticTriangleItem(int side, QColor fill, QColor outline, int number,
                                                 QGraphicsItem* parent)
    : QGraphicsPolygonItem(QPolygonF({QPointF(0, side), QPointF(side, side), QPointF(side / 2, 0)}), parent)
    , m_number(number)
    , m_side(side)
{
    // Turning about the square's centre, (20, 20) for side 40, keeps the token in place; the
    // default origin would be its top-left corner.
    setTransformOriginPoint(side * 0.5, side * 0.5);
    setBrush(QBrush(fill, Qt::SolidPattern));
    setPen(kespTacticTokenPen(side, outline));
    setFlag(QGraphicsItem::ItemIsMovable, true);
}

kespCTacticTriangleItem::~kespCTacticTriangleItem() = default;

void kespCTacticTriangleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsPolygonItem::paint(painter, option, widget);
    // Zero or a negative number leaves the triangle blank.
    if (m_number <= 0)
        return;
    // The number sits in the wider lower part of the triangle.
    const QRectF text = boundingRect().translated(0, m_side / 6);
    painter->setPen(pen());
    painter->setFont(kespTacticNumberFont(m_side));
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(m_number));
}

int kespCTacticTriangleItem::getNumber()
{
    return m_number;
}

void kespCTacticTriangleItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->buttons() & Qt::RightButton) {
        // fmod wraps the full turn: 315 + 45 gives 0. The return keeps this press from the base
        // item.
        setRotation(std::fmod(rotation() + 45, 360.0));
        return;
    }
    QGraphicsPolygonItem::mousePressEvent(event);
}

void kespCTacticTriangleItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPolygonItem::mouseMoveEvent(event);
    kespKeepTacticItemInScene(this);
}
