#ifndef KESPCANIMATIONPIXMAPITEM_H
#define KESPCANIMATIONPIXMAPITEM_H

#include <QGraphicsPixmapItem>
#include <QImage>
#include <QObject>
#include <QRectF>

#include "kespCAnimationKeyFrames.h"
#include "kespIAnimationObject.h"

// The player move: a rectangle around a player is cut out of the video
// frame; a heavily blurred copy covers the player's place in the frame (so
// he seems to vanish there) and the sharp cut-out, framed by a dashed
// ellipse, is shown where the user drags it. Key frames hold the top-left
// corner of the sharp cut-out.
class kespCAnimationPixmapItem : public QObject, public QGraphicsPixmapItem, public kespIAnimationObject
{
    Q_OBJECT
public:
    // The drawing view's constructor.
    kespCAnimationPixmapItem(kespIAnimationObject::OBJECTTYPE type, QString videoPath, qint64 videoTime);
    // The copy for animation documents: no graphics state, no key frames.
    kespCAnimationPixmapItem(QString id, kespIAnimationObject::OBJECTTYPE type, QRectF playerRect,
                             QPointF currentPosition, QSize sceneSize, QString videoPath, qint64 videoTime,
                             QImage blurredImage, QImage playerImage);
    // The document reader's constructor; getXmlInitResult() tells the outcome.
    kespCAnimationPixmapItem(QDomElement element, QString videoPath);
    ~kespCAnimationPixmapItem() override;

    // The player rectangle in scene coordinates and the scene size; places
    // the cut-out 50 px left of and 50 px below the player and makes the
    // pictures from the video frame.
    void setRect(double x, double y, double width, double height, QSize sceneSize);
    // Makes the blurred and the sharp picture from the frame of the video at
    // the video time (grabbing it when the work folder lacks it).
    bool processPlayerImages();
    // Recursive exponential blur in four passes over area.
    static QImage blurred(const QImage& image, const QRect& area, int radius, bool alphaOnly);
    // The cut-out's position at frame k of N frames: rests at the player's
    // place, moves to the key-framed position of t, rests there.
    QPointF getFreezeAnimationPosition(qint64 t, int frameIndex, int frameCount);

    bool hasAnimationPosition(qint64 t);
    QString getStringForType();
    static kespIAnimationObject::OBJECTTYPE getTypeForString(QString typeString);

    QRectF getPlayerRect() const { return m_playerRect; }
    QSize getSceneSize() const { return m_sceneSize; }
    QString getVideoPath() const { return m_videoPath; }
    qint64 getVideoTime() const { return m_videoTime; }
    QImage getBlurredImage() const { return m_blurredImage; }
    QImage getPlayerImage() const { return m_playerImage; }
    QColor getColor() const { return m_color; }
    int getPenSize() const { return m_penSize; }
    Qt::PenStyle getLineStyle() const { return m_lineStyle; }
    int keyFrameCount() const { return m_keyFrames.count(); }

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
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool initObjectFromXml(QDomElement element);
    bool loadShapeFromXml(QDomElement element);
    bool loadPositionsFromXml(QDomElement element);
    // Makes the pictures unless an earlier attempt for the same video already
    // failed: a missing frame would otherwise run ffmpeg on every paint.
    bool ensurePictures();

    QString m_id;
    kespIAnimationObject::OBJECTTYPE m_type;
    QString m_videoPath;
    qint64 m_videoTime;
    QSize m_sceneSize;
    QImage m_blurredImage;
    QImage m_playerImage;
    QRectF m_playerRect;
    kespCAnimationKeyFrames m_keyFrames;
    bool m_movementDetected;
    QPointF m_currentPosition;
    QPointF m_lastPointerPosition;
    QColor m_color;
    int m_penSize;
    Qt::PenStyle m_lineStyle;
    bool m_xmlInitResult;
    bool m_picturesFailed;
};

#endif // KESPCANIMATIONPIXMAPITEM_H
