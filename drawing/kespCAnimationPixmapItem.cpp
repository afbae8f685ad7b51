/*
 * Cuts a rectangle out of a video still, lets the user drag the cut-out elsewhere and covers the
 * place it came from with a blurred copy. The pictures are made by processPlayerImages, called at
 * once from setRect or on demand through ensurePictures when an object read from XML is first
 * drawn. The live item paints itself in item coordinates and follows the drag in
 * m_currentPosition, while paintObject and renderObject draw the same pictures at positions taken
 * from the key frames. The XML holds the rectangle, scene size and video time, not the pictures.
 */
#include "kespCAnimationPixmapItem.h"

#include <QCursor>
#include <QDebug>
#include <QDomDocument>
#include <QFileInfo>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "kespCScreenShotService.h"
#include "kespIPathConfig.h"

namespace {
const int DEFAULT_PEN_SIZE = 3;
// blurred treats a radius above 17 as its strongest setting, so 100 gives the same picture as 18.
const int PLAYER_BLUR_RADIUS = 100;
const double CUTOUT_OFFSET = 50.0;
// Limits the sides of the scene and of the cut-out; 8192 itself still passes. A square of that
// side takes 256 MiB at four bytes a pixel.
const int MAX_SCENE_SIDE = 8192;
} // namespace

// Leaves the rectangle empty and makes no pictures: setRect has to follow. The scene size of -1
// means that the still is not scaled.
kespCAnimationPixmapItem::kespCAnimationPixmapItem(kespIAnimationObject::OBJECTTYPE type, QString videoPath,
                                                   qint64 videoTime)
    : QObject(nullptr)
    , QGraphicsPixmapItem(nullptr)
    , m_id(kespCAnimationKeyFrames::makeId(type))
    , m_type(type)
    , m_videoPath(videoPath)
    , m_videoTime(videoTime)
    , m_sceneSize(-1, -1)
    , m_movementDetected(true)
    , m_penSize(DEFAULT_PEN_SIZE)
    , m_lineStyle(Qt::SolidLine)
    , m_xmlInitResult(false)
    , m_picturesFailed(false)
{
    setCursor(Qt::OpenHandCursor);
}

// The copy takes over finished pictures, which QImage shares instead of duplicating, but starts
// without key frames and marked as not moved.
kespCAnimationPixmapItem::kespCAnimationPixmapItem(QString id, kespIAnimationObject::OBJECTTYPE type,
                                                   QRectF playerRect, QPointF currentPosition, QSize sceneSize,
                                                   QString videoPath, qint64 videoTime, QImage blurredImage,
                                                   QImage playerImage)
    : QObject(nullptr)
    , QGraphicsPixmapItem(nullptr)
    , m_id(id)
    , m_type(type)
    , m_videoPath(videoPath)
    , m_videoTime(videoTime)
    , m_sceneSize(sceneSize)
    , m_blurredImage(blurredImage)
    , m_playerImage(playerImage)
    , m_playerRect(playerRect)
    , m_movementDetected(false)
    , m_currentPosition(currentPosition)
    , m_penSize(DEFAULT_PEN_SIZE)
    , m_lineStyle(Qt::SolidLine)
    , m_xmlInitResult(false)
    , m_picturesFailed(false)
{
}

// No picture is made here, so loading stays cheap and the video is not touched until the first
// drawing call.
kespCAnimationPixmapItem::kespCAnimationPixmapItem(QDomElement element, QString videoPath)
    : QObject(nullptr)
    , QGraphicsPixmapItem(nullptr)
    , m_type(OBJ_UNDEFINED)
    , m_videoPath(videoPath)
    , m_videoTime(0)
    , m_sceneSize(-1, -1)
    , m_movementDetected(false)
    , m_penSize(DEFAULT_PEN_SIZE)
    , m_lineStyle(Qt::SolidLine)
    , m_xmlInitResult(false)
    , m_picturesFailed(false)
{
    m_xmlInitResult = initObjectFromXml(element);
}

kespCAnimationPixmapItem::~kespCAnimationPixmapItem() = default;

void kespCAnimationPixmapItem::setRect(double x, double y, double width, double height, QSize sceneSize)
{
    // Must come before the members change: boundingRect is computed from them, and the scene has
    // to note the old area first.
    prepareGeometryChange();
    m_playerRect = QRectF(x, y, width, height);
    // The cut-out starts beside its source so that the blurred place shows: a rectangle at (200,
    // 300) puts it at (150, 350).
    m_currentPosition = QPointF(x - CUTOUT_OFFSET, y + CUTOUT_OFFSET);
    m_sceneSize = sceneSize;
    // Needs the new rectangle and scene size, so it runs after both are set. It also makes a fresh
    // attempt when an earlier one had failed.
    m_picturesFailed = !processPlayerImages();
    setPos(m_currentPosition);
}

bool kespCAnimationPixmapItem::processPlayerImages()
{
    // A missing or unreadable videoTime in the XML is read as 0 and ends here.
    if (m_videoPath.isEmpty() || m_videoTime < 1)
        return false;

    // The video container writes the still under this name when drawing
    // starts, so the grab below normally finds nothing to do.
    const QString workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    // For a video match.mp4 and the time 4000 the name is match.mp4_frame_4000.jpg.
    const QString frameFile = workFolder + QLatin1Char('/') + QFileInfo(m_videoPath).fileName()
                              + QStringLiteral("_frame_") + QString::number(m_videoTime) + QStringLiteral(".jpg");
    if (!QFileInfo::exists(frameFile)) {
        kespCStdTempFolderConfig::ensureFolder(workFolder);
        kespCScreenShotService grab(frameFile, m_videoPath, m_videoTime);
        grab.captureScreenShotToFile(frameFile);
    }

    // The grab's outcome is judged here: a file that is absent or cannot be read gives a null
    // pixmap.
    QPixmap frame(frameFile);
    if (frame.isNull())
        return false;
    // The scene size may come from a stored file: a screen-sized scene is
    // fine, one that would need gigabytes to scale into is refused.
    if (m_sceneSize.width() > MAX_SCENE_SIDE || m_sceneSize.height() > MAX_SCENE_SIDE)
        return false;
    // Must come before the cut, since the rectangle is in scene pixels. The aspect ratio is kept,
    // so a 1920x1080 still in a 1280x800 scene becomes 1280x720.
    if (m_sceneSize.width() > 0 && m_sceneSize.height() > 0)
        frame = frame.scaled(m_sceneSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // QPixmap::copy hands back the whole frame for a rectangle that misses
    // it; a rectangle beside the picture (or a damaged file's) has no player.
    if (!QRectF(frame.rect()).intersects(m_playerRect) || m_playerRect.width() > MAX_SCENE_SIDE
        || m_playerRect.height() > MAX_SCENE_SIDE)
        return false;
    const QPixmap player = frame.copy(m_playerRect.toRect());
    if (player.isNull())
        return false;
    const QImage playerImage = player.toImage();
    // Only the cut-out is blurred, in its own coordinates starting at 0, so colours from outside
    // the rectangle do not bleed in.
    m_blurredImage = blurred(playerImage, QRect(0, 0, playerImage.width(), playerImage.height()), PLAYER_BLUR_RADIUS,
                             false);
    m_playerImage = playerImage;
    setPixmap(player);
    return true;
}

// Pictures that exist are kept as they are. After a failure, later calls return at once, so that
// repeated drawing does not start a grab each time; setRect or a different video path opens the
// way for another attempt.
bool kespCAnimationPixmapItem::ensurePictures()
{
    if (!m_blurredImage.isNull() && !m_playerImage.isNull())
        return true;
    if (m_picturesFailed)
        return false;
    m_picturesFailed = !processPlayerImages();
    return !m_picturesFailed;
}

// Smooths with a running average instead of a kernel, so the cost per pixel does not grow with the
// radius. The share a, in sixteenths, says how far the average moves towards each new pixel: 16
// (radius below 1) changes nothing, 14 is a light blur and 1 the strongest.
QImage kespCAnimationPixmapItem::blurred(const QImage& image, const QRect& area, int radius, bool alphaOnly)
{
    static const int weights[17] = {14, 10, 8, 6, 5, 5, 4, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
    int a = 16;
    if (radius > 17)
        a = 1;
    else if (radius >= 1)
        a = weights[radius - 1];

    // Premultiplied colours can be averaged channel by channel without transparent pixels tinting
    // their neighbours.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Keeps the pointer arithmetic below inside the image; a null image or an area beside it
    // returns unblurred.
    const QRect run = area.intersected(result.rect());
    if (run.isEmpty())
        return result;

    // QRect's bottom and right are inclusive, so a width of 40 from 0 ends at column 39 and the
    // loops use <=.
    const int r1 = run.top();
    const int r2 = run.bottom();
    const int c1 = run.left();
    const int c2 = run.right();
    const int bpl = result.bytesPerLine();
    // Byte 3 of a pixel is alpha on little-endian machines, with blue, green and red in bytes 0 to
    // 2.
    const int i1 = alphaOnly ? 3 : 0;
    const int i2 = 3;
    int acc[4];
    // The conversion may share its data with the caller's image when the format already matched;
    // bits() detaches, so the caller's pixels stay unchanged.
    uchar* bits = result.bits();

    auto step = [&](uchar* p) {
        for (int i = i1; i <= i2; ++i) {
            // acc holds the average times 16 to keep fractions. With a = 1, going from black to
            // white 255 gives acc = 4080 / 16 = 255 and a pixel of 15, so the edge rises slowly.
            acc[i] += ((p[i] * 16 - acc[i]) * a) / 16;
            p[i] = static_cast<uchar>(acc[i] / 16);
        }
    };
    // Begins each run with the value of its edge pixel; starting from zero would darken the
    // borders.
    auto start = [&](const uchar* p) {
        for (int i = i1; i <= i2; ++i)
            acc[i] = p[i] * 16;
    };

    for (int col = c1; col <= c2; ++col) { // down every column
        uchar* p = bits + r1 * bpl + col * 4;
        start(p);
        for (int row = r1 + 1; row <= r2; ++row) {
            p += bpl;
            step(p);
        }
    }
    for (int row = r1; row <= r2; ++row) { // along every row, left to right
        uchar* p = bits + row * bpl + c1 * 4;
        start(p);
        for (int col = c1 + 1; col <= c2; ++col) {
            p += 4;
            step(p);
        }
    }
    // A run smears only in its own direction. This one and the next go back over the already
    // smoothed pixels, so that the blur spreads to both sides.
    for (int col = c1; col <= c2; ++col) { // up every column
        uchar* p = bits + r2 * bpl + col * 4;
        start(p);
        for (int row = r2 - 1; row >= r1; --row) {
            p -= bpl;
            step(p);
        }
    }
    for (int row = r1; row <= r2; ++row) { // along every row, right to left
        uchar* p = bits + row * bpl + c2 * 4;
        start(p);
        for (int col = c2 - 1; col >= c1; --col) {
            p -= 4;
            step(p);
        }
    }
    return result;
}

// Spreads the move over the frames of a freeze. Up to 71 frames it is linear, and the last frame
// stops just short: 49/50 of the way for 50 frames. Longer freezes rest at the origin for 12
// frames and at the target for 48. With 100 frames, frame 12 is at 0, frame 51 at 39/40 and frame
// 52 at the target.
QPointF kespCAnimationPixmapItem::getFreezeAnimationPosition(qint64 t, int frameIndex, int frameCount)
{
    const QPointF origin = m_playerRect.topLeft();
    const QPointF target = getAnimationPosition(t);
    // Prevents a division by zero when the caller passes no frame count.
    const int n = qMax(1, frameCount);
    const double k = frameIndex;
    if (n <= 71)
        return origin + (k / n) * (target - origin);
    if (frameIndex < 12)
        return origin;
    // This branch is reached from 72 frames on, so the divisor is at least 12.
    if (frameIndex < n - 48)
        return origin + ((k - 12.0) / (n - 60.0)) * (target - origin);
    return target;
}

bool kespCAnimationPixmapItem::hasAnimationPosition(qint64 t)
{
    return m_keyFrames.hasPosition(t);
}

QString kespCAnimationPixmapItem::getStringForType()
{
    return m_type == OBJ_PLAYERMOVE ? QStringLiteral("OBJ_PLAYERMOVE") : QStringLiteral("OBJ_UNDEFINED");
}

// Unknown text becomes OBJ_UNDEFINED, which makes initObjectFromXml reject the element.
kespIAnimationObject::OBJECTTYPE kespCAnimationPixmapItem::getTypeForString(QString typeString)
{
    return typeString == QLatin1String("OBJ_PLAYERMOVE") ? OBJ_PLAYERMOVE : OBJ_UNDEFINED;
}

void kespCAnimationPixmapItem::setColor(QColor color)
{
    m_color = color;
}

void kespCAnimationPixmapItem::setPenSize(int penSize)
{
    m_penSize = penSize;
}

void kespCAnimationPixmapItem::setLineStyle(Qt::PenStyle lineStyle)
{
    m_lineStyle = lineStyle;
}

void kespCAnimationPixmapItem::setVideoPath(QString videoPath)
{
    // Pictures already made stay; a new path earns a fresh attempt when the
    // old one could not give a frame.
    if (videoPath != m_videoPath)
        m_picturesFailed = false;
    m_videoPath = videoPath;
}

void kespCAnimationPixmapItem::paintObject(QPainter* painter, qint64 t, PAINTMODE mode, int frameIndex,
                                           int frameCount)
{
    if (!painter)
        return;
    painter->save();
    QPointF position;
    if (mode == PAINT_ANIMATION)
        position = getAnimationPosition(t);
    else if (mode == PAINT_FREEZE && frameIndex >= 0 && frameCount >= 1)
        position = getFreezeAnimationPosition(t, frameIndex, frameCount);
    // Each early exit has to undo the save above, or the painter's state stack would grow with
    // every failed call.
    if (!ensurePictures()) {
        painter->restore();
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    // Replaces whatever clip the caller had set; the final restore brings that one back.
    painter->setClipRect(m_playerRect.toRect(), Qt::ReplaceClip);
    painter->drawImage(m_playerRect.topLeft(), m_blurredImage);
    painter->setClipRect(QRectF(position, m_playerRect.size()).toRect(), Qt::ReplaceClip);
    // Drawn after the blurred copy because the two overlap while the move is short, and the
    // cut-out has to stay on top.
    painter->drawImage(position, m_playerImage);
    painter->setClipping(false);
    painter->restore();
}

void kespCAnimationPixmapItem::renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize)
{
    // Stricter than paintObject: without a key frame for t nothing is drawn, not even the blurred
    // place.
    if (!painter || !hasAnimationPosition(t))
        return;
    painter->save();
    const QPointF position = kespCAnimationKeyFrames::transformOriginToCanvas(getAnimationPosition(t), originSize,
                                                                              canvasSize);
    const double s = kespCAnimationKeyFrames::canvasScale(originSize, canvasSize);
    if (!ensurePictures()) {
        painter->restore();
        return;
    }
    // Scaling works on local copies, so the members keep their full size and repeated calls do not
    // lose quality.
    QImage blurredImage = m_blurredImage;
    QImage playerImage = m_playerImage;
    if (s != 1.0) {
        // The cast drops fractions: 101 pixels at a scale of 0.5 become 50.
        blurredImage = blurredImage.scaled(int(blurredImage.width() * s), int(blurredImage.height() * s),
                                           Qt::KeepAspectRatio, Qt::SmoothTransformation);
        playerImage = playerImage.scaled(int(playerImage.width() * s), int(playerImage.height() * s),
                                         Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QSizeF drawnSize = m_playerRect.size() * s;
    // Goes through the same transform as the target position, so both pictures keep their relation
    // on the canvas.
    const QPointF origin = kespCAnimationKeyFrames::transformOriginToCanvas(m_playerRect.topLeft(), originSize,
                                                                            canvasSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    painter->setClipRect(QRectF(origin, drawnSize).toRect(), Qt::ReplaceClip);
    painter->drawImage(origin, blurredImage);
    painter->setClipRect(QRectF(position, drawnSize).toRect(), Qt::ReplaceClip);
    painter->drawImage(position, playerImage);
    painter->setClipping(false);
    painter->restore();
}

QString kespCAnimationPixmapItem::getId()
{
    return m_id;
}

kespIAnimationObject::OBJECTTYPE kespCAnimationPixmapItem::getType()
{
    return m_type;
}

QPointF kespCAnimationPixmapItem::getAnimationPosition(qint64 t)
{
    return m_keyFrames.position(t);
}

void kespCAnimationPixmapItem::addAnimationPosition(qint64 t, QPointF position, QPointF endPosition)
{
    Q_UNUSED(endPosition)
    m_keyFrames.insert(t, position);
    // The present position is now stored, so only a further drag counts as new movement. The XML
    // reader comes through here too.
    m_movementDetected = false;
}

kespIAnimationObject* kespCAnimationPixmapItem::getAnimationObject()
{
    // Nothing here keeps the new object, so the caller has to delete it. It carries the same id as
    // this one, and if the pictures are still missing it makes its own attempt when drawn.
    return new kespCAnimationPixmapItem(m_id, OBJ_PLAYERMOVE, m_playerRect, m_currentPosition, m_sceneSize,
                                        m_videoPath, m_videoTime, m_blurredImage, m_playerImage);
}

QPointF kespCAnimationPixmapItem::getCurrentPosition()
{
    return m_currentPosition;
}

QPointF kespCAnimationPixmapItem::getCurrentPositionEnd()
{
    return QPointF(0, 0);
}

void kespCAnimationPixmapItem::moveToAnimationPosition(qint64 t)
{
    // The live cut-out stays where the user dragged it.
    Q_UNUSED(t)
}

bool kespCAnimationPixmapItem::isMovementDetected()
{
    // Answered like every other item, so that a recording in which only the
    // cut-out moves stores its key frames.
    return m_movementDetected;
}

void kespCAnimationPixmapItem::generateDebugOutput(QTextStream* stream, qint64 offset)
{
    if (stream)
        m_keyFrames.writeDebug(*stream, getStringForType(), m_id, offset);
}

// The video path is not written; whoever reads the element back passes it to the constructor.
QDomElement kespCAnimationPixmapItem::createXmlNode()
{
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("kespAnimationObject"));
    kespCAnimationKeyFrames::writeCommonAttributes(element, QStringLiteral("OBJ_PLAYERMOVE"), m_id, m_color,
                                                   m_penSize, m_lineStyle);
    QDomElement shape = doc.createElement(QStringLiteral("animationObjectShape"));
    shape.setAttribute(QStringLiteral("rect.topLeft.x"), kespCAnimationKeyFrames::numberText(m_playerRect.x()));
    shape.setAttribute(QStringLiteral("rect.topLeft.y"), kespCAnimationKeyFrames::numberText(m_playerRect.y()));
    shape.setAttribute(QStringLiteral("rect.width"), kespCAnimationKeyFrames::numberText(m_playerRect.width()));
    shape.setAttribute(QStringLiteral("rect.height"), kespCAnimationKeyFrames::numberText(m_playerRect.height()));
    shape.setAttribute(QStringLiteral("sceneSize.width"), QString::number(m_sceneSize.width()));
    shape.setAttribute(QStringLiteral("sceneSize.height"), QString::number(m_sceneSize.height()));
    shape.setAttribute(QStringLiteral("videoTime"), QString::number(m_videoTime));
    element.appendChild(shape);
    element.appendChild(m_keyFrames.createPositionList(doc, QStringLiteral("animationObjectPositionList")));
    doc.appendChild(element);
    // QDom nodes are reference counted, so the element remains usable after doc goes out of scope.
    return element;
}

bool kespCAnimationPixmapItem::getXmlInitResult()
{
    return m_xmlInitResult;
}

void kespCAnimationPixmapItem::addAnimationObjectToGroup(kespIAnimationObject* object)
{
    Q_UNUSED(object)
}

QList<kespIAnimationObject*> kespCAnimationPixmapItem::getAnimationObjectList()
{
    return QList<kespIAnimationObject*>();
}

void kespCAnimationPixmapItem::setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled)
{
    QGraphicsPixmapItem::setFlag(flag, enabled);
}

QRectF kespCAnimationPixmapItem::boundingRect() const
{
    // The blurred copy lies outside the cut-out, over the player's place in
    // the frame; it belongs to what this item paints.
    const QRectF cutout(QPointF(0, 0), m_playerRect.size());
    // In item coordinates: with the source at (200, 300) and the cut-out at (150, 350) the place
    // lies at (50, -50). It shifts with every drag, which is why the mouse handlers announce a
    // geometry change. The margin of 1 on the cut-out leaves room for the dashed outline.
    const QRectF place(m_playerRect.topLeft() - m_currentPosition, m_playerRect.size());
    return QGraphicsPixmapItem::boundingRect().united(cutout.adjusted(-1, -1, 1, 1)).united(place);
}

void kespCAnimationPixmapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    const QPointF place = m_playerRect.topLeft() - m_currentPosition;
    const QRectF cutout(QPointF(0, 0), m_playerRect.size());
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
    painter->setClipRect(QRectF(place, m_playerRect.size()).toRect(), Qt::ReplaceClip);
    // A null image draws nothing, so an item whose pictures failed still shows its outline. Unlike
    // paintObject, this method does not try to make them.
    painter->drawImage(place, m_blurredImage);
    painter->setClipRect(cutout.toRect(), Qt::ReplaceClip);
    painter->drawImage(QPointF(0, 0), m_playerImage);
    painter->setPen(QPen(Qt::black, 1, Qt::DashLine));
    // The clip has to go before the ellipse is drawn, since half of the pen's width falls outside
    // the cut-out.
    painter->setClipping(false);
    painter->drawEllipse(cutout);
    painter->restore();
}

void kespCAnimationPixmapItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    setCursor(Qt::ClosedHandCursor);
    // Scene coordinates, because item coordinates would shift along with the item during the drag.
    m_lastPointerPosition = event->scenePos();
    QGraphicsPixmapItem::mousePressEvent(event);
}

void kespCAnimationPixmapItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mouseMoveEvent(event);
    const QPointF delta = event->scenePos() - m_lastPointerPosition;
    if (!delta.isNull()) {
        prepareGeometryChange();
        // The base class moves the item itself; this keeps the stored position in step. A pointer
        // going from (100, 100) to (104, 97) adds (4, -3).
        m_currentPosition += delta;
        // A drag delivers its distance here, not at the release.
        m_movementDetected = true;
    }
    // Updated on each move, so that a step is added once and the release finds only what is left.
    m_lastPointerPosition = event->scenePos();
}

void kespCAnimationPixmapItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    qDebug() << QStringLiteral("preMovement: (%1, %2)").arg(m_currentPosition.x()).arg(m_currentPosition.y());
    // Normally zero, since the last move event has already consumed the distance.
    const QPointF delta = event->scenePos() - m_lastPointerPosition;
    qDebug() << QStringLiteral("delta: (%1, %2)").arg(delta.x()).arg(delta.y());
    if (!delta.isNull()) {
        prepareGeometryChange();
        m_currentPosition += delta;
        m_movementDetected = true;
    }
    qDebug() << QStringLiteral("postMovement: (%1, %2)").arg(m_currentPosition.x()).arg(m_currentPosition.y());
    setCursor(Qt::OpenHandCursor);
    QGraphicsPixmapItem::mouseReleaseEvent(event);
}

bool kespCAnimationPixmapItem::initObjectFromXml(QDomElement element)
{
    if (element.isNull() || element.tagName() != QLatin1String("kespAnimationObject"))
        return false;
    m_type = getTypeForString(element.attribute(QStringLiteral("type")));
    if (m_type != OBJ_PLAYERMOVE)
        return false;
    m_id = element.attribute(QStringLiteral("id"));
    if (m_id.isEmpty())
        return false;
    m_color = QColor(element.attribute(QStringLiteral("color")));
    m_penSize = element.attribute(QStringLiteral("penSize")).toInt();
    m_lineStyle = kespCAnimationKeyFrames::readLineStyle(element);
    // Children with other tags are skipped, while a known one that fails to load rejects the whole
    // element.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("animationObjectShape")) {
            if (!loadShapeFromXml(child))
                return false;
        } else if (child.tagName() == QLatin1String("animationObjectPositionList")) {
            if (!loadPositionsFromXml(child))
                return false;
        }
    }
    // An element without a shape leaves the rectangle empty and is refused here.
    return m_playerRect.width() > 0 && m_playerRect.height() > 0;
}

bool kespCAnimationPixmapItem::loadShapeFromXml(QDomElement element)
{
    if (element.tagName() != QLatin1String("animationObjectShape"))
        return false;
    m_playerRect = QRectF(kespCAnimationKeyFrames::readNumber(element, QStringLiteral("rect.topLeft.x")),
                          kespCAnimationKeyFrames::readNumber(element, QStringLiteral("rect.topLeft.y")),
                          kespCAnimationKeyFrames::readNumber(element, QStringLiteral("rect.width")),
                          kespCAnimationKeyFrames::readNumber(element, QStringLiteral("rect.height")));
    // Missing sizes are read as 0, which processPlayerImages takes as no scaling.
    m_sceneSize = QSize(element.attribute(QStringLiteral("sceneSize.width")).toInt(),
                        element.attribute(QStringLiteral("sceneSize.height")).toInt());
    // Written as a 64-bit value; read back the same way.
    m_videoTime = element.attribute(QStringLiteral("videoTime")).toLongLong();
    // Lasts only if no position follows: createXmlNode writes the shape first, and each position
    // read after it clears the flag again.
    m_movementDetected = true;
    return true;
}

bool kespCAnimationPixmapItem::loadPositionsFromXml(QDomElement element)
{
    if (element.tagName() != QLatin1String("animationObjectPositionList"))
        return false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Comments and stray text between the entries are ignored; a foreign element ends the load
        // as failed, with the entries before it already stored.
        if (!node.isElement())
            continue;
        const QDomElement position = node.toElement();
        if (position.tagName() != QLatin1String("objectPosition"))
            return false;
        addAnimationPosition(kespCAnimationKeyFrames::readTime(position),
                             QPointF(kespCAnimationKeyFrames::readNumber(position, QStringLiteral("pos.x")),
                                     kespCAnimationKeyFrames::readNumber(position, QStringLiteral("pos.y"))),
                             QPointF());
    }
    return true;
}
