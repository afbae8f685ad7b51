#ifndef KESPIANIMATIONOBJECT_H
#define KESPIANIMATIONOBJECT_H

#include <QColor>
#include <QDomElement>
#include <QGraphicsItem>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTextStream>
#include <QtGlobal>

class QPainter;

// A drawing item over the paused video that can be animated: it keeps key
// frames (video time in ms to its reference position in scene coordinates)
// and moves, paints or renders itself at any time t by interpolating them.
//
// Every graphics-item based implementation is at the same time a graphics
// item of the drawing scene; the group is not. Deleting through this
// interface destroys the whole item.
class kespIAnimationObject
{
public:
    // The type value; each has a type string (see kespCAnimationKeyFrames)
    // that the XML form and the identifier carry.
    enum OBJECTTYPE {
        OBJ_LINE = 0,
        OBJ_CURVE = 1,
        OBJ_SNAKELINE = 2,
        OBJ_CHAINLINE = 3,
        OBJ_CHAINLINE_SMALL = 4,
        OBJ_ARROW = 5,
        OBJ_CURVEARROW = 6,
        OBJ_SNAKEARROW = 7,
        OBJ_RECT = 20,
        OBJ_POLYGON = 21,
        OBJ_NAMEITEM = 22,
        OBJ_TEXTITEM = 23,
        OBJ_CIRCLE = 30,
        OBJ_HIGHLIGHTELLIPSE = 31,
        OBJ_HIGHLIGHTSPOT = 32,
        OBJ_SPOT = 33,
        OBJ_CHAINELLIPSE = 34,
        OBJ_CHAINCIRCLE = 35,
        OBJ_PLAYERMOVE = 40,
        OBJ_OBJECT_GROUP = 98,
        OBJ_UNDEFINED = 99
    };

    // How paintObject paints. Every caller passes PAINT_ANIMATION (2): the
    // item at its key-framed position of t. Only the player move acts on the
    // other values (PAINT_FREEZE blends by frame index and count).
    enum PAINTMODE {
        PAINT_NONE = 0,
        PAINT_FREEZE = 1,
        PAINT_ANIMATION = 2
    };

    virtual ~kespIAnimationObject() {}

    virtual void setColor(QColor color) = 0;
    virtual void setPenSize(int penSize) = 0;
    virtual void setLineStyle(Qt::PenStyle lineStyle) = 0;
    virtual void setVideoPath(QString videoPath) = 0;

    // Paints in scene coordinates at the key-framed position of t. Callers
    // pass PAINT_ANIMATION and -1, -1.
    virtual void paintObject(QPainter* painter, qint64 t, PAINTMODE mode, int frameIndex, int frameCount) = 0;
    // Paints at the key-framed position of t into a canvas of another size;
    // originSize is the drawing scene's size. Nothing when t has no position.
    virtual void renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize) = 0;

    virtual QString getId() = 0;
    virtual OBJECTTYPE getType() = 0;

    virtual QPointF getAnimationPosition(qint64 t) = 0;
    // Stores a key frame at t (replacing one at t) and clears the movement
    // flag; only the line item uses the end position.
    virtual void addAnimationPosition(qint64 t, QPointF position, QPointF endPosition) = 0;
    // A new item of the same class, identifier and look, without key frames;
    // the caller owns it. The group returns null.
    virtual kespIAnimationObject* getAnimationObject() = 0;
    virtual QPointF getCurrentPosition() = 0;
    // The line item's end point; (0, 0) for every other item.
    virtual QPointF getCurrentPositionEnd() = 0;
    virtual void moveToAnimationPosition(qint64 t) = 0;
    virtual bool isMovementDetected() = 0;
    virtual void generateDebugOutput(QTextStream* stream, qint64 offset) = 0;

    // The item's "kespAnimationObject" element, built in a document of its own.
    virtual QDomElement createXmlNode() = 0;
    // Whether the XML constructor read a complete item; false otherwise.
    virtual bool getXmlInitResult() = 0;

    virtual void addAnimationObjectToGroup(kespIAnimationObject* object) = 0;
    virtual QList<kespIAnimationObject*> getAnimationObjectList() = 0;
    virtual void setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled) = 0;
};

#endif // KESPIANIMATIONOBJECT_H
