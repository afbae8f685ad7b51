/*
 * Declares an item that is both a QGraphicsPolygonItem, so a scene can show it and send it mouse
 * events, and a kespIAnimationObject, so drawing code can use it through the common interface. Its
 * state falls into three parts: the shape as a box and a polygon, the look as colour, pen, text
 * and alignment, and the positions over time in m_frames. QGraphicsItem forbids copying, so a copy
 * has to be built field by field through the constructor that takes an id.
 */
#ifndef KESPCANIMATIONOBJECT_H
#define KESPCANIMATIONOBJECT_H

#include "kespCAnimationKeyFrames.h"
#include "kespIAnimationObject.h"

#include <QGraphicsPolygonItem>
#include <QPolygonF>

// Rectangles, polygons, name labels and free text: one class, the type
// decides layout, painting, dragging and the XML shape.
class kespCAnimationObject : public QGraphicsPolygonItem, public kespIAnimationObject
{
public:
    // The drawing view's constructor: text and name labels are laid out
    // around point.
    kespCAnimationObject(kespIAnimationObject::OBJECTTYPE type, QPointF point, QString text, int penSize);
    // Copy of a shape (getAnimationObject); no key frames, no cursor.
    kespCAnimationObject(QString id, kespIAnimationObject::OBJECTTYPE type, QPolygonF polygon, QString text,
                         QColor color, int penSize, Qt::PenStyle lineStyle, QFlags<Qt::AlignmentFlag> alignment);
    // Reader of a "kespAnimationObject" element; see getXmlInitResult.
    explicit kespCAnimationObject(QDomElement element);
    ~kespCAnimationObject() override;

    // QGraphicsItem
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // kespIAnimationObject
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
    // A constructor cannot return a failure, so code that builds an object from an element has to
    // ask here before it uses the object.
    bool getXmlInitResult() override;
    void addAnimationObjectToGroup(kespIAnimationObject* object) override;
    QList<kespIAnimationObject*> getAnimationObjectList() override;
    // QGraphicsItem::setFlag is not virtual: this overrides the interface's method and hides the
    // Qt one, along with its default for enabled. A body that wants the Qt behaviour must write
    // the class name in front, or it calls itself.
    void setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled) override;

    // The box, truncated to whole pixels (dragging out a rectangle).
    void setRect(double x, double y, double w, double h);
    void setRect(QRectF rect);
    void appendPolygonPoint(QPointF point);
    int getPolygonPointNum();
    double getPolygonSphereSize();
    void computeTextItem(QPointF point);
    void computeTextItem();
    void computeNamingItem(QPointF point);
    void computeNamingItem();
    bool hasAnimationPosition(qint64 t);
    void renderForAnimationPosition(qint64 t, QSize originSize, QSize canvasSize);
    QPointF transformOriginToCanvas(QPointF point, QSize originSize, QSize canvasSize);
    QString getStringForType();
    OBJECTTYPE getTypeForString(QString typeString);
    bool initObjectFromXml(QDomElement element);
    bool loadShapeFromXml(QDomElement element);
    bool loadPositionsFromXml(QDomElement element);

    // Put together from the four doubles without normalising, so a negative width or height
    // reaches the caller as it is.
    QRectF getBox() const { return QRectF(m_x, m_y, m_w, m_h); }
    // Returns m_objectPolygon, which is separate from the polygon() that QGraphicsPolygonItem
    // keeps; setting one does not change the other by itself.
    QPolygonF getObjectPolygon() const { return m_objectPolygon; }
    QString getText() const { return m_text; }
    QColor getColor() const { return m_color; }
    int getPenSize() const { return m_penSize; }
    Qt::PenStyle getLineStyle() const { return m_lineStyle; }
    Qt::Alignment getAlignment() const { return m_alignment; }
    double getScale() const { return m_scale; }
    // A reference into this object: it must not be kept beyond the object's life.
    const kespCAnimationKeyFrames& keyFrames() const { return m_frames; }

protected:
    // Qt sends the moves and the release to the item that accepted the press, so whatever the
    // press stores is in place when the other two run.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // The font of the label layout and of the label text.
    QFont namingLayoutFont() const;
    QFont textLayoutFont(bool placing) const;
    QRectF textLayoutSize(bool placing) const;
    QSizeF namingLayoutSize() const;
    void paintNamingItem(QPainter* painter);
    QPen shapePen() const;
    QBrush shapeBrush() const;
    // The top-left a drag may end at; text items also choose their alignment.
    QPointF correctedTopLeft(const QPointF& topLeft, bool chooseAlignment);

    QString m_id;
    // Has no initial value here, unlike the numbers below, so a constructor must set it before
    // anything branches on the type.
    OBJECTTYPE m_type;
    kespCAnimationKeyFrames m_frames;
    // Starts as true: a constructor that leaves it alone yields an object already marked as moved.
    bool m_movementDetected = true;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_w = 0.0;
    double m_h = 0.0;
    QPolygonF m_objectPolygon;
    QString m_text;
    QPointF m_origin;
    QPointF m_pressPosition;
    QColor m_color;
    int m_penSize = 6;
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    // AlignCenter is AlignHCenter and AlignVCenter together, so to change one direction its bit
    // has to be cleared; adding AlignLeft alone would leave AlignHCenter set.
    Qt::Alignment m_alignment = Qt::AlignCenter;
    double m_scale = 1.0;
    bool m_xmlInitResult = false;
};

#endif // KESPCANIMATIONOBJECT_H
