/*
 * Shows a ball picture, scaled to a given size, as a movable scene item. The constructor stores
 * size and type before it builds the pixmap from them, and a drag runs the base class move before
 * kespKeepTacticItemInScene receives the item.
 */
#include "kespCTacticBallItem.h"

#include "kespITacticItem.h"
#include "kespResourceInit.h"

#include <QPixmap>

kespCTacticBallItem::kespCTacticBallItem(BALLTYPE type, int size, QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
    , m_size(size)
    , m_ballType(type)
{
    createPixmap();
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setTransformationMode(Qt::SmoothTransformation);
}

kespCTacticBallItem::~kespCTacticBallItem() = default;

QString kespCTacticBallItem::pictureFile(int type)
{
    switch (type) {
    case SOCCER:
        return QStringLiteral("://Resources/kespCourts/kespBall_Soccer.png");
    case BASKETBALL:
        return QStringLiteral("://Resources/kespCourts/kespBall_Basketball.png");
    case HANDBALL:
    default:
        return QStringLiteral("://Resources/kespCourts/kespBall_Handball.png");
    }
}

void kespCTacticBallItem::createPixmap()
{
    // Has to come before the load, because the picture's path lies in the Qt resources.
    kespEnsureResources();
    const QPixmap picture(pictureFile(m_ballType));
    if (picture.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // The size is a bounding square: a picture that is not square keeps its proportions and ends
    // up shorter on one side.
    setPixmap(picture.scaled(m_size, m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void kespCTacticBallItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mouseMoveEvent(event);
    kespKeepTacticItemInScene(this);
}
