/*
 * Collects drawing objects by id and passes on the calls that make sense for a whole chain: moving
 * to a time, asking for movement and setting item flags. The remaining drawing, style and XML
 * calls do nothing or return a neutral value such as a null element, so callers reach that work
 * through getAnimationObjectList.
 */
#include "kespCAnimationObjectGroup.h"

#include "kespCAnimationKeyFrames.h"

kespCAnimationObjectGroup::kespCAnimationObjectGroup()
    : m_id(kespCAnimationKeyFrames::makeId(OBJ_OBJECT_GROUP))
{
}

kespCAnimationObjectGroup::~kespCAnimationObjectGroup()
{
    // A QGraphicsItem leaves its scene when it is deleted, so members need no removal first.
    // Nothing else may have deleted one before this point.
    for (kespIAnimationObject* member : qAsConst(m_members))
        delete member;
    m_members.clear();
}

void kespCAnimationObjectGroup::setColor(QColor)
{
}

void kespCAnimationObjectGroup::setPenSize(int)
{
}

void kespCAnimationObjectGroup::setLineStyle(Qt::PenStyle)
{
}

void kespCAnimationObjectGroup::setVideoPath(QString)
{
}

void kespCAnimationObjectGroup::paintObject(QPainter*, qint64, PAINTMODE, int, int)
{
}

void kespCAnimationObjectGroup::renderObject(QPainter*, qint64, QSize, QSize)
{
}

QString kespCAnimationObjectGroup::getId()
{
    return m_id;
}

kespIAnimationObject::OBJECTTYPE kespCAnimationObjectGroup::getType()
{
    return OBJ_OBJECT_GROUP;
}

QPointF kespCAnimationObjectGroup::getAnimationPosition(qint64)
{
    return QPointF(0, 0);
}

void kespCAnimationObjectGroup::addAnimationPosition(qint64, QPointF, QPointF)
{
}

// There is no copy of a group as a whole: callers must expect null and copy the members singly.
kespIAnimationObject* kespCAnimationObjectGroup::getAnimationObject()
{
    return nullptr;
}

QPointF kespCAnimationObjectGroup::getCurrentPosition()
{
    return QPointF(0, 0);
}

QPointF kespCAnimationObjectGroup::getCurrentPositionEnd()
{
    return QPointF(0, 0);
}

void kespCAnimationObjectGroup::moveToAnimationPosition(qint64 t)
{
    for (kespIAnimationObject* member : qAsConst(m_members))
        member->moveToAnimationPosition(t);
}

bool kespCAnimationObjectGroup::isMovementDetected()
{
    // One moved member is enough and ends the search; an empty group answers false.
    for (kespIAnimationObject* member : qAsConst(m_members)) {
        if (member->isMovementDetected())
            return true;
    }
    return false;
}

void kespCAnimationObjectGroup::generateDebugOutput(QTextStream*, qint64)
{
}

QDomElement kespCAnimationObjectGroup::createXmlNode()
{
    return QDomElement();
}

bool kespCAnimationObjectGroup::getXmlInitResult()
{
    return false;
}

void kespCAnimationObjectGroup::addAnimationObjectToGroup(kespIAnimationObject* object)
{
    if (!object)
        return;
    const QString id = object->getId();
    // Looked up before the insert, which overwrites the entry. Adding B under the id of A deletes
    // A; adding A a second time keeps it.
    kespIAnimationObject* previous = m_members.value(id, nullptr);
    m_members.insert(id, object);
    // The group owns its members: an item it no longer lists would be lost.
    if (previous && previous != object)
        delete previous;
}

QList<kespIAnimationObject*> kespCAnimationObjectGroup::getAnimationObjectList()
{
    // Sorted by id, not by the order of adding.
    return m_members.values();
}

void kespCAnimationObjectGroup::setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled)
{
    for (kespIAnimationObject* member : qAsConst(m_members)) {
        const OBJECTTYPE type = member->getType();
        // For links the requested flag is dropped, whichever it is.
        if (type == OBJ_CHAINLINE || type == OBJ_CHAINLINE_SMALL) {
            // Links follow their shapes; they are never dragged themselves.
            member->setFlag(QGraphicsItem::ItemIsMovable, false);
            member->setFlag(QGraphicsItem::ItemIsSelectable, false);
        } else {
            member->setFlag(flag, enabled);
        }
    }
}
