#ifndef KESPCANIMATIONLINEITEM_H
#define KESPCANIMATIONLINEITEM_H

#include "kespCAnimationKeyFrames.h"
#include "kespIAnimationObject.h"

#include <QGraphicsPathItem>
#include <QObject>
#include <QRectF>

// Lines, curves, wavy lines, arrows and the links of a chain. Keeps two
// key-frame tables, one for the start and one for the end, so that a chain
// link can follow two moving shapes.
class kespCAnimationLineItem : public QObject, public QGraphicsPathItem, public kespIAnimationObject
{
    Q_OBJECT

public:
    // The drawing view's constructor; colour, pen size and line style follow.
    explicit kespCAnimationLineItem(kespIAnimationObject::OBJECTTYPE type);
    // Copy of a shape (getAnimationObject); no key frames, no cursor.
    kespCAnimationLineItem(QString id, kespIAnimationObject::OBJECTTYPE type, QPointF start, QPointF mid, QPointF end,
                           QColor color, int penSize, Qt::PenStyle lineStyle, QRectF startRect, QRectF endRect);
    // Reader of a "kespAnimationObject" element; see getXmlInitResult.
    explicit kespCAnimationLineItem(QDomElement element);
    ~kespCAnimationLineItem() override;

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
    bool getXmlInitResult() override;
    void addAnimationObjectToGroup(kespIAnimationObject* object) override;
    QList<kespIAnimationObject*> getAnimationObjectList() override;
    void setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled) override;

    // QGraphicsItem
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Length of the painted path; the view drops strokes of length 0.
    double getLength();
    void setLine(qreal x1, qreal y1, qreal x2, qreal y2);
    // Shortens both ends to the outlines of the joined shapes (chain links).
    void computeChainLine();
    QPointF getAnimationPositionEnd(qint64 t);
    bool hasAnimationPosition(qint64 t);
    // Takes the geometry of t, mapped from the scene into the canvas.
    void renderForAnimationPosition(qint64 t, QSize originSize, QSize canvasSize);
    void drawSnakeLine(QPainter* painter, QPointF p1, QPointF p2);
    void drawArrowHead(QPainter* painter, QPointF p1, QPointF p2);
    QString getStringForType();
    OBJECTTYPE getTypeForString(QString typeString);

    QPointF getStartPoint() const { return m_startPoint; }
    QPointF getEndPoint() const { return m_endPoint; }
    QPointF getMidPoint() const { return m_midPoint; }
    QPointF getDrawnStart() const { return m_drawnStart; }
    QPointF getDrawnEnd() const { return m_drawnEnd; }
    QColor getColor() const { return m_color; }
    int getPenSize() const { return m_penSize; }
    const kespCAnimationKeyFrames& startKeyFrames() const { return m_startFrames; }
    const kespCAnimationKeyFrames& endKeyFrames() const { return m_endFrames; }

public slots:
    void setStartPoint(QPointF point);
    void setEndPoint(QPointF point);
    void setMidPoint(QPointF point);
    void setStartRect(QRectF rect);
    void setEndRect(QRectF rect);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool isChainLink() const;
    bool hasRect(const QRectF& rect) const;
    QPen strokePen() const;
    void makeStraightPath();
    void makeCurvePath();
    // The stroke of this type from a through the middle point mid to b.
    void paintStroke(QPainter* painter, const QPointF& a, const QPointF& mid, const QPointF& b);
    bool initObjectFromXml(const QDomElement& element);

    QString m_id;
    OBJECTTYPE m_type;
    kespCAnimationKeyFrames m_startFrames;
    kespCAnimationKeyFrames m_endFrames;
    QPointF m_startPoint;
    QPointF m_endPoint;
    QPointF m_drawnStart;
    QPointF m_drawnEnd;
    QPointF m_midPoint;
    QRectF m_startRect;
    QRectF m_endRect;
    bool m_movementDetected = true;
    QPointF m_currentPosition;
    QPointF m_pressPosition;
    QColor m_color;
    int m_penSize = 6;
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    bool m_xmlInitResult = false;
};

#endif // KESPCANIMATIONLINEITEM_H
