/*
 * Draws a ring, circle or spot marker in a QGraphicsScene and plays the same marker back from
 * recorded positions. setRect() and setEllipse() lay out the shape; computeEllipseParameters()
 * turns a height-to-width ratio into a tilt and arc angles, which serve both paint() for the live
 * item and renderObjectForPosition() for playback. Dragging and moveToAnimationPosition() shift
 * pos(), m_currentPosition and m_center by one common offset, so these must stay in step.
 * m_movementDetected rises with changes and falls when a position is recorded. createXmlNode() and
 * initObjectFromXml() store and restore shape and positions.
 */
#include "kespCAnimationHighlightEllipse.h"

#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {
// An exact comparison: for m_center, (0, 0) means that no center has been set, so a center placed
// exactly at the origin counts as unset.
bool isNull(const QPointF& p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}

// Alpha values of the looks, on a scale of 0 to 255.
const int CIRCLE_FILL_ALPHA = 100;
const int CIRCLE_OUTLINE_ALPHA = 200;
const int RIM_ALPHA = 200;
const int SPOT_FILL_ALPHA = 30;
const int SPOT_RENDER_FILL_ALPHA = 20;
} // namespace

kespCAnimationHighlightEllipse::kespCAnimationHighlightEllipse(kespIAnimationObject::OBJECTTYPE type, bool)
    : QObject(nullptr)
    , QGraphicsEllipseItem(nullptr)
    , m_type(type)
{
    m_id = kespCAnimationKeyFrames::makeId(getStringForType());
    m_color = QColor();
    setCursor(Qt::OpenHandCursor);
    m_movementDetected = true;
}

// Serves playback: it fills the members that renderObjectForPosition() reads but gives the
// QGraphicsEllipseItem base no rectangle. The ratio is set first because
// computeEllipseParameters() reads it.
kespCAnimationHighlightEllipse::kespCAnimationHighlightEllipse(QString id, kespIAnimationObject::OBJECTTYPE type,
                                                               QRectF rect, QRectF boundingRect, QColor color,
                                                               int penSize)
    : QObject(nullptr)
    , QGraphicsEllipseItem(nullptr)
    , m_id(id)
    , m_type(type)
    , m_ellipseRect(rect)
    , m_boundingRect(boundingRect)
    , m_color(color)
    , m_penSize(penSize)
{
    m_ratio = safeRatio(rect.width(), rect.height());
    computeEllipseParameters();
    m_movementDetected = true;
}

kespCAnimationHighlightEllipse::kespCAnimationHighlightEllipse(QDomElement element)
    : QObject(nullptr)
    , QGraphicsEllipseItem(nullptr)
    , m_type(OBJ_UNDEFINED)
{
    m_color = QColor();
    // A constructor cannot return a failure, so callers have to ask getXmlInitResult() before they
    // use the object.
    m_xmlInitResult = initObjectFromXml(element);
}

kespCAnimationHighlightEllipse::~kespCAnimationHighlightEllipse()
{
    qDebug() << "calling destructor for ellipseItem";
}

double kespCAnimationHighlightEllipse::safeRatio(double w, double h)
{
    // A ring has no shape before the mouse has moved: keep a circle's ratio
    // then instead of dividing by a zero width.
    if (!(w > 0.0) || std::isnan(h))
        return 1.0;
    // A height measured upwards is negative and keeps its sign: w = 100, h = -50 gives -0.5, which
    // setRect() then raises to 0.1.
    return std::clamp(h / w, -MAX_RATIO, MAX_RATIO);
}

// --- geometry ---------------------------------------------------------------

void kespCAnimationHighlightEllipse::setCenter(QPointF center)
{
    // Has to come before setRect() or setEllipse() to affect the layout; the item itself does not
    // move here. With a center set, setRect() ignores x and y.
    m_center = center;
    emit sig_centerMoved(center);
}

void kespCAnimationHighlightEllipse::computeEllipseParameters()
{
    // The ratio becomes a tilt: 1 gives 0 degrees, 0.5 gives -45. The arc leaves a gap around the
    // top that narrows as the tilt grows. At ratio 0.5 and a = 75, k is 20, so the arc starts at
    // 145 degrees and spans 250, leaving 110 degrees open between 35 and 145. OBJ_CHAINELLIPSE has
    // a wider gap. Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
    // o'clock.
    m_tilt = m_ratio * 90.0 - 90.0;
    const double k = std::fabs(m_tilt) / 90.0 * 40.0;
    const double a = m_type == OBJ_CHAINELLIPSE ? 95.0 : 75.0;
    m_startAngle = int((a + 90.0 - k) * 16.0);
    m_spanAngle = int((360.0 - 2.0 * (a - k)) * 16.0);
}

void kespCAnimationHighlightEllipse::setRect(double x, double y, double w, double h)
{
    const double ratioRaw = safeRatio(w, h);
    m_ratio = std::max(0.1, ratioRaw);
    qDebug() << "ratio:" << m_ratio;
    // The stored height follows the floor of 0.1, because copies and XML loading derive the ratio
    // from m_ellipseRect again. For w = 100 and h = 4 it becomes 10, which gives 0.1 once more.
    const double effectiveHeight = ratioRaw < 0.1 ? 0.1 * w : h;

    double left = x;
    double top = y;
    if (!isNull(m_center)) {
        left = m_center.x() - w / 2.0;
        // The last two terms cancel for a circle and push a flat ring down: with w = 100 and ratio
        // 0.5 the top lies 49 above the center instead of 50.
        top = m_center.y() - w / 2.0 - 0.01 * w + 0.01 * w / m_ratio;
    }
    m_ellipseRect = QRectF(left, top, w, effectiveHeight);
    qDebug() << "ratio:" << m_ratio;
    qDebug() << "h:" << effectiveHeight;

    // The base item gets a square, w by w, since the tilt alone flattens it; the height has
    // already gone into m_ratio.
    QGraphicsEllipseItem::setRect(left, top, w, w);
    m_currentPosition = QPointF(left, top);
    // Follows setRect() because the tilt turns about rect().center(), and precedes boundingRect()
    // because that box depends on the span angle set here.
    applyEllipseTransformation();
    m_boundingRect = boundingRect();
    m_movementDetected = true;
}

void kespCAnimationHighlightEllipse::applyEllipseTransformation()
{
    computeEllipseParameters();
    setStartAngle(m_startAngle);
    setSpanAngle(m_spanAngle);

    const QPointF c = rect().center();
    // QTransform applies these steps to a point in reverse order: the center moves to the origin,
    // the tilt turns about it, and the center moves back.
    QTransform transform;
    transform.translate(c.x(), c.y());
    transform.rotate(m_tilt, Qt::XAxis);
    transform.translate(-c.x(), -c.y());
    // Passing false replaces the former transform; combining would add up the tilt with repeated
    // calls.
    setTransform(transform, false);
    m_tiltTransform = transform;
    update();
}

// Lays out the shape with its real height and leaves the tilt alone. OBJ_SPOT and OBJ_CHAINCIRCLE
// are placed around a center that is already set: center (200, 100) and size 40 by 20 give the
// top-left (180, 90). Other types start at x, y and get their center from that.
void kespCAnimationHighlightEllipse::setEllipse(double x, double y, double w, double h)
{
    QPointF topLeft(x, y);
    if ((m_type == OBJ_SPOT || m_type == OBJ_CHAINCIRCLE) && !isNull(m_center))
        topLeft = m_center - QPointF(w / 2.0, h / 2.0);
    m_ellipseRect = QRectF(topLeft, QSizeF(w, h));
    m_center = topLeft + QPointF(w / 2.0, h / 2.0);
    QGraphicsEllipseItem::setRect(m_ellipseRect);
    qDebug() << "Ellipse:" << m_ellipseRect;
    m_currentPosition = topLeft;
    m_boundingRect = boundingRect();
    m_movementDetected = true;
}

void kespCAnimationHighlightEllipse::setSpot(bool spot)
{
    if (!spot)
        return;
    if (m_type == OBJ_HIGHLIGHTELLIPSE)
        m_type = OBJ_HIGHLIGHTSPOT;
    // The new id follows the new type name and is made even when the type stays, so ids read
    // before this call no longer match.
    m_id = kespCAnimationKeyFrames::makeId(getStringForType());
    m_movementDetected = true;
    update();
}

QRectF kespCAnimationHighlightEllipse::getTransformedBoundingRect()
{
    return m_tiltTransform.mapRect(boundingRect());
}

double kespCAnimationHighlightEllipse::getEllipseSphereSize()
{
    const double size = m_ellipseRect.width() * m_ellipseRect.height();
    qDebug() << "sphereSize:" << size;
    return size;
}

// --- look -------------------------------------------------------------------

void kespCAnimationHighlightEllipse::setColor(QColor color)
{
    m_color = color;
}

void kespCAnimationHighlightEllipse::setPenSize(int penSize)
{
    m_penSize = penSize;
}

void kespCAnimationHighlightEllipse::setLineStyle(Qt::PenStyle lineStyle)
{
    m_lineStyle = lineStyle;
}

void kespCAnimationHighlightEllipse::setVideoPath(QString)
{
}

// --- painting ---------------------------------------------------------------

void kespCAnimationHighlightEllipse::computeGradient(const QRectF& bounds, qint64 time)
{
    // The live item passes -1 and follows the clock; playback passes its own time, so one time
    // gives one picture.
    if (time < 0)
        time = QDateTime::currentMSecsSinceEpoch();
    // Twenty-five steps of 40 ms make one turn per second: 0 gives 0, 500 gives 13, 999 gives 25,
    // which is a full perimeter and thus the start again.
    const int f = int(std::ceil(double(time % 1000) / 40.0));
    const int perimeter = int(2.0 * (bounds.width() + bounds.height()));
    // The second point lies half a perimeter ahead, opposite the first. For bounds of 100 by 50 at
    // step 13, d1 is 206 and d2 is 356, which wraps to 56: 44 from the left on the bottom edge and
    // 56 from the left on the top edge.
    int d1 = int(double(perimeter) * f / 25.0 + bounds.width() / 2.0);
    int d2 = int(d1 + bounds.width() + bounds.height());

    const double x = bounds.x();
    const double y = bounds.y();
    const double w = bounds.width();
    const double h = bounds.height();
    // Clockwise along the edge from the top-left corner.
    auto walk = [&](int d) {
        if (perimeter > 0)
            d %= perimeter;
        if (d <= w)
            return QPointF(x + d, y);
        if (d <= w + h)
            return QPointF(x + w, y + d - w);
        if (d <= 2 * w + h)
            return QPointF(x + w - (d - w - h), y + h);
        if (d <= 2 * w + 2 * h)
            return QPointF(x, y + h - (d - 2 * w - h));
        return QPointF(0, 0);
    };
    m_rimGradient.setStart(walk(d1));
    m_rimGradient.setFinalStop(walk(d2));
}

void kespCAnimationHighlightEllipse::makeRimGradient(const QRectF& bounds, const QColor& nearColor, qint64 time)
{
    const QColor white(255, 255, 255, RIM_ALPHA);
    const QColor black(0, 0, 0, RIM_ALPHA);
    // A white ring gets a black far end, so that its rim still shows.
    const QColor farColor = nearColor == QColor(255, 255, 255, nearColor.alpha()) ? black : white;
    m_rimGradient = QLinearGradient(bounds.topLeft(), bounds.bottomLeft());
    m_rimGradient.setColorAt(0.0, nearColor);
    m_rimGradient.setColorAt(0.4, nearColor);
    m_rimGradient.setColorAt(0.96, farColor);
    m_rimGradient.setColorAt(1.0, farColor);
    computeGradient(bounds, time);
}

// Fills a trapezoid from y = 0 down to the middle of bounds: with a width of 100 the top edge
// keeps 40 and the lower edge the full 100. The color starts opaque and fades to nothing at
// gradientEnd. The painter's y = 0 has to be the top of the view for the cone to fall from there.
void kespCAnimationHighlightEllipse::paintLightCone(QPainter* painter, const QRectF& bounds, const QRectF& rect,
                                                    const QPointF& gradientStart, const QPointF& gradientEnd)
{
    Q_UNUSED(rect);
    const double o = 0.3 * bounds.width();
    QLinearGradient cone(gradientStart, gradientEnd);
    QColor strong = m_color;
    strong.setAlpha(255);
    QColor weak = m_color;
    weak.setAlpha(100);
    cone.setColorAt(0.0, strong);
    cone.setColorAt(0.4, weak);
    cone.setColorAt(1.0, QColor(255, 255, 255, 0));

    QPolygonF polygon;
    polygon << QPointF(bounds.left() + o, 0) << QPointF(bounds.right() - o, 0)
            << QPointF(bounds.right(), bounds.top() + bounds.height() / 2.0)
            << QPointF(bounds.left(), bounds.top() + bounds.height() / 2.0);
    painter->setBrush(cone);
    painter->setPen(QPen(QBrush(), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
}

void kespCAnimationHighlightEllipse::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = rect();
    const QRectF b = boundingRect();

    switch (m_type) {
    case OBJ_CIRCLE: {
        QColor fill = m_color;
        fill.setAlpha(CIRCLE_FILL_ALPHA);
        QColor outline = m_color;
        outline.setAlpha(CIRCLE_OUTLINE_ALPHA);
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        painter->setPen(QPen(QBrush(outline), int(m_penSize * 0.5), m_lineStyle, Qt::RoundCap, Qt::RoundJoin));
        painter->drawEllipse(r);
        break;
    }
    case OBJ_HIGHLIGHTELLIPSE:
    case OBJ_HIGHLIGHTSPOT:
    case OBJ_CHAINELLIPSE: {
        // The ring's thickness is a share of the box width, picked by pen size: a box 120 wide
        // gives 20 for size 3, 30 for size 12 and 24 otherwise.
        const int divisor = m_penSize == 3 ? 6 : (m_penSize == 12 ? 4 : 5);
        QColor near = m_color;
        near.setAlpha(RIM_ALPHA);
        makeRimGradient(b, near, -1);
        QPen pen;
        pen.setCapStyle(Qt::SquareCap);
        pen.setWidth(int(b.width()) / divisor);
        pen.setBrush(m_rimGradient);
        painter->setPen(pen);
        painter->drawArc(r, m_startAngle, m_spanAngle);
        break;
    }
    case OBJ_SPOT: {
        QColor fill = m_color;
        fill.setAlpha(SPOT_FILL_ALPHA);
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(r);
        QPen rim;
        rim.setCapStyle(Qt::RoundCap);
        rim.setWidth(1);
        rim.setColor(m_color);
        painter->setPen(rim);
        // A tall spot (seen from the side) shows more of its front rim.
        int q = 0;
        // A ratio of 1 gives q = 0 and an arc of 170 degrees from 185; a ratio of 2 gives 90 / 2 /
        // 45 = 1 and 250 degrees from 145. A zero width leaves q at 0 instead of dividing by it.
        if (r.width() > 0.0)
            q = (std::abs(int(r.height() / r.width() * 90.0 - 90.0)) / 2) / 45;
        painter->drawArc(r, (185 - 40 * q) * 16, (170 + 80 * q) * 16);
        break;
    }
    case OBJ_CHAINCIRCLE: {
        painter->setBrush(Qt::NoBrush);
        QPen pen;
        pen.setCapStyle(Qt::RoundCap);
        pen.setWidth(int(m_penSize * 1.5));
        pen.setColor(m_color);
        painter->setPen(pen);
        painter->drawArc(r, m_startAngle, m_spanAngle);
        break;
    }
    case OBJ_PLAYERMOVE: {
        QColor outline = m_color;
        outline.setAlpha(255);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(outline), m_penSize, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawEllipse(r);
        break;
    }
    default:
        return;
    }

    if (m_type == OBJ_HIGHLIGHTSPOT || m_type == OBJ_SPOT) {
        // The cone falls from the top edge of the view, so it is drawn in
        // device coordinates, past the item's tilt.
        const QRectF bd = painter->transform().mapRect(b);
        const QRectF rd = painter->transform().mapRect(r);
        const double o = 0.3 * bd.width();
        // Both rectangles are mapped before the reset, because the item's transform is lost after
        // it.
        painter->resetTransform();
        paintLightCone(painter, bd, rd, QPointF(rd.right() - o, 0), QPointF(rd.right() - o, rd.top() + rd.height() / 2.0));
    }
}

// --- key frames -------------------------------------------------------------

bool kespCAnimationHighlightEllipse::hasAnimationPosition(qint64 t)
{
    return m_frames.hasPosition(t);
}

QPointF kespCAnimationHighlightEllipse::getAnimationPosition(qint64 t)
{
    return m_frames.position(t);
}

void kespCAnimationHighlightEllipse::addAnimationPosition(qint64 t, QPointF position, QPointF)
{
    m_frames.insert(t, position);
    m_movementDetected = false;
}

QSizeF kespCAnimationHighlightEllipse::sceneSize() const
{
    if (!scene())
        return QSizeF();
    return scene()->sceneRect().size();
}

void kespCAnimationHighlightEllipse::moveToAnimationPosition(qint64 t)
{
    if (!hasAnimationPosition(t))
        return;
    // Frames hold top-left positions in the terms of m_currentPosition, while pos() is an offset,
    // so the move is worked out as a difference.
    QPointF d = getAnimationPosition(t) - m_currentPosition;
    qDebug() << "delta: (" << d.x() << ", " << d.y() << ")";

    // Keep the tilted ellipse's bounding box inside the scene; an item
    // outside any scene has no edges to keep to.
    const QSizeF size = sceneSize();
    if (size.isValid()) {
        const QPointF c = m_center + d;
        const int w = int(size.width());
        const int h = int(size.height());
        const QRectF m = m_tiltTransform.mapRect(boundingRect());
        // The move is corrected by the overhang: a center at x = 15 with a box 50 wide sticks out
        // by 10, so d grows by 10. The scene is taken to run from 0 to its size.
        if (c.x() - m.width() / 2.0 < 0)
            d.rx() -= c.x() - m.width() / 2.0;
        else if (c.x() + m.width() / 2.0 > w)
            d.rx() += w - (c.x() + m.width() / 2.0);
        if (c.y() - m.height() / 2.0 < 0)
            d.ry() -= c.y() - m.height() / 2.0;
        else if (c.y() + m.height() / 2.0 > h)
            d.ry() += h - (c.y() + m.height() / 2.0);
    }
    // All three take the corrected offset; after a correction m_currentPosition therefore differs
    // from the recorded position.
    setPos(pos() + d);
    m_currentPosition += d;
    m_center += d;
}

void kespCAnimationHighlightEllipse::paintObject(QPainter* painter, qint64 t, PAINTMODE, int, int)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    renderObjectForPosition(painter, getAnimationPosition(t), t, 1.0);
}

void kespCAnimationHighlightEllipse::renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize)
{
    if (!hasAnimationPosition(t))
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPointF p = getAnimationPosition(t);
    if (!kespCAnimationKeyFrames::canMap(originSize, canvasSize))
        return;
    double s = 1.0;
    // s receives the scale that belongs to the mapped position, and the shape is enlarged by the
    // same factor.
    const QPointF mapped = kespCAnimationKeyFrames::transformOriginToCanvas(p, originSize, canvasSize, &s);
    renderObjectForPosition(painter, mapped, t, s);
}

void kespCAnimationHighlightEllipse::renderObjectForPosition(QPainter* painter, QPointF p, qint64 t, double s)
{
    // Relies on the order of the enum: the types drawn here have to lie between these two.
    if (m_type < OBJ_CIRCLE || m_type > OBJ_CHAINCIRCLE)
        return;
    const QRectF r = m_ellipseRect;
    const QRectF br = m_boundingRect;
    const QRectF g(p - r.topLeft() + br.topLeft(), br.size() * s);
    const QRectF ellipse(p, QSizeF(r.width() * s, r.height() * s));
    // Tilted looks draw a square of the width and let the tilt flatten it, as setRect() does for
    // the live item; untilted ones use the real height.
    const QRectF square(p, QSizeF(r.width() * s, r.width() * s));

    auto tiltedArc = [&](const QRectF& shape) {
        const QPointF c = shape.center();
        QTransform transform;
        transform.translate(c.x(), c.y());
        transform.rotate(m_tilt, Qt::XAxis);
        transform.translate(-c.x(), -c.y());
        // Playback has no graphics item to apply the tilt, so the painter is turned instead. Both
        // calls replace the painter's transform, so a transform set by the caller is not in force
        // for the arc and is gone afterwards.
        painter->setTransform(transform, false);
        painter->drawArc(shape, m_startAngle, m_spanAngle);
        painter->setTransform(QTransform(), false);
    };

    QRectF shape;
    switch (m_type) {
    case OBJ_CIRCLE: {
        shape = ellipse;
        QColor fill = m_color;
        fill.setAlpha(CIRCLE_FILL_ALPHA);
        QColor outline = m_color;
        outline.setAlpha(CIRCLE_OUTLINE_ALPHA);
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        painter->setPen(QPen(QBrush(outline), int(m_penSize * 0.5), m_lineStyle, Qt::RoundCap, Qt::RoundJoin));
        painter->drawEllipse(shape);
        break;
    }
    case OBJ_HIGHLIGHTELLIPSE:
    case OBJ_HIGHLIGHTSPOT:
    case OBJ_CHAINELLIPSE: {
        shape = square;
        QColor near = m_color;
        near.setAlpha(255);
        makeRimGradient(g, near, t);
        QPen pen;
        pen.setCapStyle(Qt::SquareCap);
        pen.setWidth(int(g.width()) / 5);
        pen.setBrush(m_rimGradient);
        painter->setPen(pen);
        tiltedArc(shape);
        break;
    }
    case OBJ_SPOT: {
        shape = ellipse;
        QColor fill = m_color;
        fill.setAlpha(SPOT_RENDER_FILL_ALPHA);
        painter->setBrush(QBrush(fill, Qt::SolidPattern));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(shape);
        break;
    }
    case OBJ_CHAINCIRCLE: {
        shape = square;
        painter->setBrush(Qt::NoBrush);
        QColor colour = m_color;
        colour.setAlpha(255);
        QPen pen;
        pen.setCapStyle(Qt::RoundCap);
        pen.setWidth(int(m_penSize * 1.5));
        pen.setColor(colour);
        painter->setPen(pen);
        tiltedArc(shape);
        break;
    }
    default:
        return;
    }

    if (m_type == OBJ_HIGHLIGHTSPOT || m_type == OBJ_SPOT) {
        // g and shape are already in canvas coordinates, so the mapping that paint() needs falls
        // away, and y = 0 is the top of the canvas.
        const double o = 0.3 * g.width();
        paintLightCone(painter, g, shape, QPointF(shape.right() - o, 0),
                       QPointF(shape.right() - o, shape.top() + shape.height() / 2.0));
    }
}

// --- interface --------------------------------------------------------------

QString kespCAnimationHighlightEllipse::getId()
{
    return m_id;
}

kespIAnimationObject::OBJECTTYPE kespCAnimationHighlightEllipse::getType()
{
    return m_type;
}

kespIAnimationObject* kespCAnimationHighlightEllipse::getAnimationObject()
{
    // The caller owns the copy, which has no parent and no scene. It takes over shape and look but
    // not the recorded positions.
    auto* copy = new kespCAnimationHighlightEllipse(m_id, m_type, m_ellipseRect, boundingRect(), m_color, m_penSize);
    copy->setLineStyle(m_lineStyle);
    return copy;
}

QPointF kespCAnimationHighlightEllipse::getCurrentPosition()
{
    return m_currentPosition;
}

QPointF kespCAnimationHighlightEllipse::getCurrentPositionEnd()
{
    return QPointF(0, 0);
}

bool kespCAnimationHighlightEllipse::isMovementDetected()
{
    return m_movementDetected;
}

void kespCAnimationHighlightEllipse::generateDebugOutput(QTextStream* stream, qint64 offset)
{
    if (stream)
        m_frames.writeDebug(*stream, getStringForType(), m_id, offset);
}

bool kespCAnimationHighlightEllipse::getXmlInitResult()
{
    return m_xmlInitResult;
}

void kespCAnimationHighlightEllipse::addAnimationObjectToGroup(kespIAnimationObject*)
{
}

QList<kespIAnimationObject*> kespCAnimationHighlightEllipse::getAnimationObjectList()
{
    return {};
}

void kespCAnimationHighlightEllipse::setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled)
{
    QGraphicsItem::setFlag(flag, enabled);
}

QString kespCAnimationHighlightEllipse::getStringForType()
{
    if (m_type >= OBJ_CIRCLE && m_type <= OBJ_CHAINCIRCLE)
        return kespCAnimationKeyFrames::typeString(m_type);
    return QStringLiteral("OBJ_UNDEFINED");
}

kespIAnimationObject::OBJECTTYPE kespCAnimationHighlightEllipse::getTypeForString(QString typeString)
{
    const OBJECTTYPE type = kespCAnimationKeyFrames::typeForString(typeString);
    // A type name outside this range also yields OBJ_UNDEFINED, which makes initObjectFromXml()
    // fail.
    return type >= OBJ_CIRCLE && type <= OBJ_CHAINCIRCLE ? type : OBJ_UNDEFINED;
}

// --- dragging ---------------------------------------------------------------

void kespCAnimationHighlightEllipse::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    setCursor(Qt::ClosedHandCursor);
    // Moves and the release measure from this point; m_center and m_currentPosition keep their
    // values from before the drag until the button is released.
    m_pressPosition = event->scenePos();
    QGraphicsEllipseItem::mousePressEvent(event);
}

void kespCAnimationHighlightEllipse::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsEllipseItem::mouseMoveEvent(event);
    const QPointF d = event->scenePos() - m_pressPosition;
    const QPointF c = m_center + d;
    const QSizeF size = sceneSize();
    if (size.isValid()) {
        const int w = int(size.width());
        const int h = int(size.height());
        QPointF shift(0, 0);
        // Here the center is held inside the scene, not the whole box: in a scene 800 wide, a
        // center at 820 is shifted by -20, and half the ring may stick out.
        if (c.x() < 0)
            shift.rx() = -c.x();
        else if (c.x() > w)
            shift.rx() = w - c.x();
        if (c.y() < 0)
            shift.ry() = -c.y();
        else if (c.y() > h)
            shift.ry() = h - c.y();
        if (!isNull(shift))
            setPos(pos() + shift);
    }
    qDebug() << "scenePos:" << event->scenePos();
    qDebug() << "topLeftPos:" << m_currentPosition + d;
    qDebug() << "cdenterPos:" << c;
    emit sig_centerMoved(c);
}

void kespCAnimationHighlightEllipse::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    qDebug() << "preMovement: (" << m_currentPosition.x() << ", " << m_currentPosition.y() << ")";
    QPointF d = event->scenePos() - m_pressPosition;
    qDebug() << "delta: (" << d.x() << ", " << d.y() << ")";
    // Repeats the clamping of the move, so that the stored positions agree with where the item was
    // left.
    const QPointF c = m_center + d;
    const QSizeF size = sceneSize();
    if (size.isValid()) {
        const int w = int(size.width());
        const int h = int(size.height());
        if (c.x() < 0)
            d.rx() -= c.x();
        else if (c.x() > w)
            d.rx() += w - c.x();
        if (c.y() < 0)
            d.ry() -= c.y();
        else if (c.y() > h)
            d.ry() += h - c.y();
    }
    m_currentPosition += d;
    m_center += d;
    if (!isNull(d))
        m_movementDetected = true;
    qDebug() << "postMovement: (" << m_currentPosition.x() << ", " << m_currentPosition.y() << ")";
    setCursor(Qt::OpenHandCursor);
    QGraphicsEllipseItem::mouseReleaseEvent(event);
}

// --- XML --------------------------------------------------------------------

QDomElement kespCAnimationHighlightEllipse::createXmlNode()
{
    // QDom nodes are reference counted, so the returned element outlives this local document.
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("kespAnimationObject"));
    kespCAnimationKeyFrames::writeCommonAttributes(element, getStringForType(), m_id, m_color, m_penSize,
                                                   m_lineStyle);
    auto number = [](double value) { return kespCAnimationKeyFrames::numberText(value); };
    QDomElement shape = document.createElement(QStringLiteral("animationObjectShape"));
    // loadShapeFromXml() reads these same names, so both have to change together.
    shape.setAttribute(QStringLiteral("rect.topLeft.x"), number(m_ellipseRect.x()));
    shape.setAttribute(QStringLiteral("rect.topLeft.y"), number(m_ellipseRect.y()));
    shape.setAttribute(QStringLiteral("rect.width"), number(m_ellipseRect.width()));
    shape.setAttribute(QStringLiteral("rect.height"), number(m_ellipseRect.height()));
    // The box is stored too, because a loaded object gives its base item no rectangle from which
    // to compute it.
    shape.setAttribute(QStringLiteral("boundingRect.topLeft.x"), number(m_boundingRect.x()));
    shape.setAttribute(QStringLiteral("boundingRect.topLeft.y"), number(m_boundingRect.y()));
    shape.setAttribute(QStringLiteral("boundingRect.width"), number(m_boundingRect.width()));
    shape.setAttribute(QStringLiteral("boundingRect.height"), number(m_boundingRect.height()));
    element.appendChild(shape);
    element.appendChild(m_frames.createPositionList(document, QStringLiteral("animationObjectPositionList")));
    document.appendChild(element);
    return element;
}

bool kespCAnimationHighlightEllipse::initObjectFromXml(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("kespAnimationObject"))
        return false;
    m_type = getTypeForString(element.attribute(QStringLiteral("type")));
    if (m_type == OBJ_UNDEFINED)
        return false;
    m_id = element.attribute(QStringLiteral("id"));
    if (m_id.isEmpty())
        return false;
    m_color = QColor(element.attribute(QStringLiteral("color")));
    m_penSize = kespCAnimationKeyFrames::readPenSize(element);
    m_lineStyle = kespCAnimationKeyFrames::readLineStyle(element);

    // Children may come in either order and unknown ones are skipped, but one that fails to load
    // ends the whole load.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("animationObjectShape")) {
            if (!loadShapeFromXml(child))
                return false;
        } else if (child.tagName() == QLatin1String("animationObjectPositionList")) {
            if (!loadPositionsFromXml(child))
                return false;
        }
    }
    // Also catches a missing shape element, since the rectangle is then still empty; a missing
    // position list is accepted.
    return m_ellipseRect.width() > 0.0 && m_ellipseRect.height() > 0.0;
}

bool kespCAnimationHighlightEllipse::loadShapeFromXml(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("animationObjectShape"))
        return false;
    auto number = [&](const char* name) { return kespCAnimationKeyFrames::readNumber(element, QString::fromLatin1(name)); };
    m_boundingRect = QRectF(number("boundingRect.topLeft.x"), number("boundingRect.topLeft.y"),
                            number("boundingRect.width"), number("boundingRect.height"));
    m_ellipseRect =
        QRectF(number("rect.topLeft.x"), number("rect.topLeft.y"), number("rect.width"), number("rect.height"));
    // The ratio, tilt and angles are not in the file and are derived again from the rectangle, in
    // this order.
    m_ratio = safeRatio(m_ellipseRect.width(), m_ellipseRect.height());
    computeEllipseParameters();
    m_movementDetected = true;
    return true;
}

bool kespCAnimationHighlightEllipse::loadPositionsFromXml(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("animationObjectPositionList"))
        return false;
    if (!m_frames.readPositionList(element))
        return false;
    // Loaded positions count as recorded, so the flag set by loadShapeFromXml() is cleared;
    // createXmlNode() writes the shape first, so this comes last. An empty list keeps the flag.
    if (!m_frames.isEmpty())
        m_movementDetected = false;
    return true;
}
