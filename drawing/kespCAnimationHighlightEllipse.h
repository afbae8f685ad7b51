#ifndef KESPCANIMATIONHIGHLIGHTELLIPSE_H
#define KESPCANIMATIONHIGHLIGHTELLIPSE_H

#include "kespCAnimationKeyFrames.h"
#include "kespIAnimationObject.h"

#include <QGraphicsEllipseItem>
#include <QLinearGradient>
#include <QObject>
#include <QTransform>

// Circles, spots, highlight rings and the shapes of chains, and the dashed
// outline shown while a player move is dragged out. Highlight and chain
// rings lie on the floor: a circle tilted about its horizontal axis, drawn
// as an open arc whose rim gradient runs around once a second.
class kespCAnimationHighlightEllipse : public QObject, public QGraphicsEllipseItem, public kespIAnimationObject
{
    Q_OBJECT

public:
    // The drawing view's constructor; the flag has no effect.
    kespCAnimationHighlightEllipse(kespIAnimationObject::OBJECTTYPE type, bool unused);
    // Copy of a shape (getAnimationObject): drawn only through paintObject
    // and renderObject.
    kespCAnimationHighlightEllipse(QString id, kespIAnimationObject::OBJECTTYPE type, QRectF rect,
                                   QRectF boundingRect, QColor color, int penSize);
    // Reader of a "kespAnimationObject" element; see getXmlInitResult.
    explicit kespCAnimationHighlightEllipse(QDomElement element);
    ~kespCAnimationHighlightEllipse() override;

    // kespIAnimationObject
    void setColor(QColor color) override;
    void setPenSize(int penSize) override;
    void setLineStyle(Qt::PenStyle lineStyle) override;
    void setVideoPath(QString videoPath) override;
    void paintObject(QPainter* painter, qint64 t, PAINTMODE mode, int frameIndex, int frameCount) override;
    void renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize) override;
    QDomElement createXmlNode() override;
    bool getXmlInitResult() override;
    void generateDebugOutput(QTextStream* stream, qint64 offset) override;
    void addAnimationObjectToGroup(kespIAnimationObject* object) override;
    QList<kespIAnimationObject*> getAnimationObjectList() override;
    void setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled) override;

    // QGraphicsItem
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QString getId() override;
    OBJECTTYPE getType() override;
    QPointF getAnimationPosition(qint64 t) override;
    void addAnimationPosition(qint64 t, QPointF position, QPointF endPosition) override;
    kespIAnimationObject* getAnimationObject() override;
    QPointF getCurrentPosition() override;
    QPointF getCurrentPositionEnd() override;
    void moveToAnimationPosition(qint64 t) override;
    bool isMovementDetected() override;

    void setCenter(QPointF center);
    // Geometry of highlight and chain rings: the width spans the drag.
    void setRect(double x, double y, double w, double h);
    // Geometry of circle, spot and the player-move outline.
    void setEllipse(double x, double y, double w, double h);
    void applyEllipseTransformation();
    void computeEllipseParameters();
    void setSpot(bool spot);
    QRectF getTransformedBoundingRect();
    double getEllipseSphereSize();
    // Moves the rim gradient around bounds by time (ms; below 0: now).
    void computeGradient(const QRectF& bounds, qint64 time);

    bool hasAnimationPosition(qint64 t);
    void renderObjectForPosition(QPainter* painter, QPointF position, qint64 t, double scale);
    QString getStringForType();
    OBJECTTYPE getTypeForString(QString typeString);

    QPointF getCenter() const { return m_center; }
    QRectF getEllipseRect() const { return m_ellipseRect; }
    QRectF getStoredBoundingRect() const { return m_boundingRect; }
    double getRatio() const { return m_ratio; }
    double getTilt() const { return m_tilt; }
    int getEllipseStartAngle() const { return m_startAngle; }
    int getEllipseSpanAngle() const { return m_spanAngle; }
    QColor getColor() const { return m_color; }
    int getPenSize() const { return m_penSize; }
    Qt::PenStyle getLineStyle() const { return m_lineStyle; }
    QLinearGradient getRimGradient() const { return m_rimGradient; }
    const kespCAnimationKeyFrames& keyFrames() const { return m_frames; }

signals:
    void sig_centerMoved(QPointF center);

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool initObjectFromXml(const QDomElement& element);
    bool loadShapeFromXml(const QDomElement& element);
    bool loadPositionsFromXml(const QDomElement& element);
    // height / width held to +-MAX_RATIO, or 1 for a rectangle without
    // width (or a height that is no number).
    static double safeRatio(double w, double h);
    // No ring drawn by hand comes near it; beyond it the tilt's arc angles
    // would no longer fit an int (a damaged file's sliver of a width).
    static constexpr double MAX_RATIO = 1e6;
    void makeRimGradient(const QRectF& bounds, const QColor& nearColor, qint64 time);
    void paintLightCone(QPainter* painter, const QRectF& bounds, const QRectF& rect, const QPointF& gradientStart,
                        const QPointF& gradientEnd);
    // The scene rectangle's size as the clamps use it; invalid outside a scene.
    QSizeF sceneSize() const;

    QString m_id;
    OBJECTTYPE m_type;
    kespCAnimationKeyFrames m_frames;
    bool m_movementDetected = true;
    QPointF m_center;
    QRectF m_ellipseRect;
    QRectF m_boundingRect;
    double m_ratio = 1.0;
    double m_tilt = 0.0;
    int m_startAngle = 0;
    int m_spanAngle = 0;
    QPointF m_currentPosition;
    QPointF m_pressPosition;
    QTransform m_tiltTransform;
    QLinearGradient m_rimGradient;
    QColor m_color;
    int m_penSize = 6;
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    bool m_xmlInitResult = false;
};

#endif // KESPCANIMATIONHIGHLIGHTELLIPSE_H
