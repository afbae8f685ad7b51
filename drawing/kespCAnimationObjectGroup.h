/*
 * Lets code written for one kespIAnimationObject handle several at once, kept in a map from id to
 * pointer. Objects enter through addAnimationObjectToGroup, and no call takes one out again
 * without deleting it.
 */
#ifndef KESPCANIMATIONOBJECTGROUP_H
#define KESPCANIMATIONOBJECTGROUP_H

#include "kespIAnimationObject.h"

#include <QMap>

// Holds and owns the shapes and links of one chain, so that the chain is one
// undo entry. Not a graphics item: its members are the scene's items.
class kespCAnimationObjectGroup : public kespIAnimationObject
{
public:
    kespCAnimationObjectGroup();
    // Members are deleted through interface pointers, which needs a virtual destructor there;
    // override compiles here only because the interface has one.
    ~kespCAnimationObjectGroup() override;

    // A copy would hold the same raw pointers, and both groups would delete them.
    kespCAnimationObjectGroup(const kespCAnimationObjectGroup&) = delete;
    kespCAnimationObjectGroup& operator=(const kespCAnimationObjectGroup&) = delete;

    void setColor(QColor color) override;
    void setPenSize(int penSize) override;
    void setLineStyle(Qt::PenStyle lineStyle) override;
    void setVideoPath(QString videoPath) override;
    void paintObject(QPainter* painter, qint64 t, PAINTMODE mode, int frameIndex, int frameCount) override;
    void renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize) override;
    QString getId() override;
    OBJECTTYPE getType() override;
    QPointF getAnimationPosition(qint64 t) override;
    void addAnimationPosition(qint64 t, QPointF position, QPointF endPosition) override;
    kespIAnimationObject* getAnimationObject() override;
    QPointF getCurrentPosition() override;
    QPointF getCurrentPositionEnd() override;
    void moveToAnimationPosition(qint64 t) override;
    bool isMovementDetected() override;
    void generateDebugOutput(QTextStream* stream, qint64 offset) override;
    QDomElement createXmlNode() override;
    bool getXmlInitResult() override;
    void addAnimationObjectToGroup(kespIAnimationObject* object) override;
    // The list is a snapshot, but its pointers still belong to the group and must not be deleted
    // by the caller.
    QList<kespIAnimationObject*> getAnimationObjectList() override;
    void setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled) override;

private:
    QString m_id;
    QMap<QString, kespIAnimationObject*> m_members;
};

#endif // KESPCANIMATIONOBJECTGROUP_H
