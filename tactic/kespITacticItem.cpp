/*
 * Pulls a board item back inside the scene's margin, one axis after the other, so that an
 * overshoot at a corner is corrected in both directions.
 */
#include "kespITacticItem.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

void kespKeepTacticItemInScene(QGraphicsItem* item)
{
    if (!item || !item->scene())
        return;
    const QRectF scene = item->scene()->sceneRect();
    const QRectF bounds = item->boundingRect();
    if (item->x() < 2)
        item->setPos(2, item->y());
    else if (item->x() + bounds.left() + bounds.width() > scene.width() - 2)
        item->setPos(scene.width() - bounds.width() - 2, item->y());
    // x() is read again below, so the x corrected above is kept.
    if (item->y() < 2)
        item->setPos(item->x(), 2);
    else if (item->y() + bounds.top() + bounds.height() > scene.height() - 2)
        item->setPos(item->x(), scene.height() - bounds.height() - 2);
}
