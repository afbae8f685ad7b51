/*
 * Draws a movable disc with its number centred in the outline colour; a number of 0 or less leaves
 * it blank. Pen and font scale with the token's size through two free functions.
 */
#include "kespCTacticCircItem.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>

QPen kespTacticTokenPen(int size, const QColor& outline)
{
    // Integer division: 50 gives a width of 3, 35 gives 2, and below 15 the width is 0, which Qt
    // draws as a one-pixel line at any scale.
    return QPen(QBrush(outline), size / 15, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QFont kespTacticNumberFont(int size)
{
    QFont font;
    // The fraction is cut off: 35 gives 14. The minimum of 1 is needed because Qt does not accept
    // a pixel size of 0.
    font.setPixelSize(qMax(1, int(size / 2.5)));
    return font;
}

kespCTacticCircItem::kespCTacticCircItem(int diameter, QColor fill, QColor outline, int number, QGraphicsItem* parent)
    : QGraphicsEllipseItem(0, 0, diameter, diameter, parent)
    , m_number(number)
    , m_diameter(diameter)
{
    setBrush(QBrush(fill, Qt::SolidPattern));
    setPen(kespTacticTokenPen(diameter, outline));
    setFlag(QGraphicsItem::ItemIsMovable, true);
}

kespCTacticCircItem::~kespCTacticCircItem() = default;

void kespCTacticCircItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsEllipseItem::paint(painter, option, widget);
    if (m_number <= 0)
        return;
    painter->setPen(pen());
    painter->setFont(kespTacticNumberFont(m_diameter));
    painter->drawText(boundingRect(), Qt::AlignHCenter | Qt::AlignVCenter, QString::number(m_number));
}

int kespCTacticCircItem::getNumber()
{
    return m_number;
}

void kespCTacticCircItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsEllipseItem::mouseMoveEvent(event);
    kespKeepTacticItemInScene(this);
}
