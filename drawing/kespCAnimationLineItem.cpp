/*
 * Draws straight, curved and wavy strokes, arrows and the links between chained shapes, and moves
 * them along key frames. Two pairs of end points are kept: the given ones, which are stored and
 * copied, and the drawn ones, which stop short of the joined shapes on a chain link. Setting
 * either end point rebuilds a straight path, so the rectangles have to be set before the end
 * points and the mid point after them. moveToAnimationPosition moves the item within its scene,
 * while renderObject paints it scaled onto a canvas; both take their position from the key-frame
 * tables.
 */
#include "kespCAnimationLineItem.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {
const double TWO_PI = 6.28318530718;
const double PI = 3.14159265359;
const double PI_THIRD = 1.0471975511966667;
// Far longer than the diagonal of any scene or export canvas.
const int MAX_WAVE_LENGTH = 65536;

// Chain links carry the colour of the joined shapes, see-through.
const int CHAINLINE_ALPHA = 100;
// The small link has two alphas: setColor and the XML reader use this one, while the copying
// constructor uses the higher one below.
const int CHAINLINE_SMALL_ALPHA = 150;
const int CHAINLINE_SMALL_COPY_ALPHA = 200;

// (0, 0) stands for "not set" throughout this class: for the mid point, for an end point not
// placed yet and for an end position that is not to be recorded. A mid point placed exactly there
// therefore counts as absent.
bool isNull(const QPointF& p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}
} // namespace

kespCAnimationLineItem::kespCAnimationLineItem(kespIAnimationObject::OBJECTTYPE type)
    : QObject(nullptr)
    , QGraphicsPathItem(nullptr)
    , m_type(type)
{
    m_color = QColor();
    m_id = kespCAnimationKeyFrames::makeId(getStringForType());
    setCursor(Qt::OpenHandCursor);
    m_movementDetected = true;
}

// The rectangles are initialised before the body runs because setStartPoint and setEndPoint
// already shorten a chain link with them. The pen width is stored directly, since setPenSize would
// double the width of a chain link a second time. The mid point comes last, as setEndPoint leaves
// a straight path. Both key-frame tables start out empty.
kespCAnimationLineItem::kespCAnimationLineItem(QString id, kespIAnimationObject::OBJECTTYPE type, QPointF start,
                                               QPointF mid, QPointF end, QColor color, int penSize,
                                               Qt::PenStyle lineStyle, QRectF startRect, QRectF endRect)
    : QObject(nullptr)
    , QGraphicsPathItem(nullptr)
    , m_id(id)
    , m_type(type)
    , m_startRect(startRect)
    , m_endRect(endRect)
    , m_color(color)
    , m_penSize(penSize)
    , m_lineStyle(lineStyle)
{
    setStartPoint(start);
    setEndPoint(end);
    if (!isNull(mid)) {
        m_midPoint = mid;
        makeCurvePath();
    }
    if (m_type == OBJ_CHAINLINE_SMALL)
        m_color.setAlpha(CHAINLINE_SMALL_COPY_ALPHA);
    else if (m_type == OBJ_CHAINLINE)
        m_color.setAlpha(CHAINLINE_ALPHA);
    m_movementDetected = true;
}

kespCAnimationLineItem::kespCAnimationLineItem(QDomElement element)
    : QObject(nullptr)
    , QGraphicsPathItem(nullptr)
    , m_type(OBJ_UNDEFINED)
{
    m_color = QColor();
    // A constructor cannot return a failure, so the outcome is kept for getXmlInitResult. After
    // false the item may be filled in part.
    m_xmlInitResult = initObjectFromXml(element);
}

kespCAnimationLineItem::~kespCAnimationLineItem()
{
    qDebug() << "calling destructor for lineItem";
}

// --- geometry ---------------------------------------------------------------

bool kespCAnimationLineItem::isChainLink() const
{
    return m_type == OBJ_CHAINLINE || m_type == OBJ_CHAINLINE_SMALL;
}

bool kespCAnimationLineItem::hasRect(const QRectF& rect) const
{
    return rect.width() != 0.0 || rect.height() != 0.0;
}

void kespCAnimationLineItem::makeStraightPath()
{
    // The base class derives its bounding rectangle from this path. paint() does not use it but
    // strokes from the stored points, so both have to be kept in step.
    QPainterPath path(m_drawnStart);
    path.lineTo(m_drawnEnd);
    setPath(path);
}

void kespCAnimationLineItem::makeCurvePath()
{
    QPainterPath path(m_drawnStart);
    // The mid point serves as both control points, so the curve is pulled towards it without
    // reaching it. From (0, 0) to (80, 0) with the mid point (40, 80), the curve passes through
    // (40, 60) halfway.
    path.cubicTo(m_midPoint, m_midPoint, m_drawnEnd);
    setPath(path);
}

void kespCAnimationLineItem::setStartPoint(QPointF point)
{
    m_startPoint = point;
    m_drawnStart = point;
    m_currentPosition = point;
    m_movementDetected = true;
    // Until an end point is placed, the stroke collapses onto its start; otherwise a line to the
    // scene's corner would show.
    if (isNull(m_drawnEnd)) {
        m_endPoint = point;
        m_drawnEnd = point;
    }
    computeChainLine();
    makeStraightPath();
}

void kespCAnimationLineItem::setEndPoint(QPointF point)
{
    m_endPoint = point;
    m_drawnEnd = point;
    m_movementDetected = true;
    computeChainLine();
    makeStraightPath();
}

void kespCAnimationLineItem::setMidPoint(QPointF point)
{
    // An unset point is ignored instead of clearing the curve: an earlier mid point and its path
    // stay.
    if (isNull(point))
        return;
    m_midPoint = point;
    makeCurvePath();
}

void kespCAnimationLineItem::setStartRect(QRectF rect)
{
    // Nothing is recomputed here. The rectangle takes effect at the next change of an end point or
    // the next move to a key frame.
    m_startRect = rect;
}

void kespCAnimationLineItem::setEndRect(QRectF rect)
{
    m_endRect = rect;
}

void kespCAnimationLineItem::setLine(qreal x1, qreal y1, qreal x2, qreal y2)
{
    // Changes the drawn ends and leaves the given ones alone, so a copy or the XML form does not
    // see this line.
    m_drawnStart = QPointF(x1, y1);
    m_drawnEnd = QPointF(x2, y2);
    makeStraightPath();
}

void kespCAnimationLineItem::computeChainLine()
{
    // A link is shortened once both joined shapes are known. Strokes without these rectangles
    // leave here with their drawn ends equal to the given ones.
    if (!hasRect(m_startRect) || !hasRect(m_endRect))
        return;
    const QLineF line(m_startPoint, m_endPoint);
    const double length = line.length();
    // Coinciding end points have no direction, and the division below would be by zero.
    if (length <= 0.0) {
        m_drawnStart = m_startPoint;
        m_drawnEnd = m_endPoint;
        return;
    }
    const double k = m_type == OBJ_CHAINLINE_SMALL ? 0.65 : 0.75;
    const QPointF u = (m_endPoint - m_startPoint) / length;
    // Each end moves inwards by a share of its shape's width. For a link from (0, 0) to (100, 0)
    // between shapes 20 wide, the factor 0.75 draws from (15, 0) to (85, 0), and 0.65 from (13, 0)
    // to (87, 0).
    m_drawnStart = m_startPoint + (m_startRect.width() * k) * u;
    m_drawnEnd = m_endPoint - (m_endRect.width() * k) * u;
}

double kespCAnimationLineItem::getLength()
{
    // Measures between the drawn ends, so the gaps at a chain link do not count. A wave is
    // measured as the straight distance between its ends.
    QPainterPath path(m_drawnStart);
    if ((m_type == OBJ_CURVE || m_type == OBJ_CURVEARROW) && !isNull(m_midPoint))
        path.cubicTo(m_midPoint, m_midPoint, m_drawnEnd);
    else
        path.lineTo(m_drawnEnd);
    return path.length();
}

// --- look -------------------------------------------------------------------

void kespCAnimationLineItem::setColor(QColor color)
{
    if (m_type == OBJ_CHAINLINE_SMALL)
        color.setAlpha(CHAINLINE_SMALL_ALPHA);
    else if (m_type == OBJ_CHAINLINE)
        color.setAlpha(CHAINLINE_ALPHA);
    m_color = color;
}

// The doubled width is what the item holds, copies and writes to XML: 6 becomes 12 here. Code that
// takes over a width from another item or from a file must assign the member directly, or it would
// be doubled again.
void kespCAnimationLineItem::setPenSize(int penSize)
{
    // Links of an ellipse chain are drawn with double width to read as a band.
    m_penSize = m_type == OBJ_CHAINLINE ? 2 * penSize : penSize;
}

void kespCAnimationLineItem::setLineStyle(Qt::PenStyle lineStyle)
{
    m_lineStyle = lineStyle;
}

void kespCAnimationLineItem::setVideoPath(QString)
{
}

// --- painting ---------------------------------------------------------------

QPen kespCAnimationLineItem::strokePen() const
{
    return QPen(QBrush(m_color, Qt::SolidPattern), m_penSize, m_lineStyle, Qt::RoundCap, Qt::RoundJoin);
}

// The points are parameters so that paint() can pass item coordinates and renderObject() canvas
// coordinates. The caller sets pen and brush beforehand. The arrow head comes last because it
// leaves the painter with a filled brush and a solid pen.
void kespCAnimationLineItem::paintStroke(QPainter* painter, const QPointF& a, const QPointF& mid, const QPointF& b)
{
    switch (m_type) {
    case OBJ_LINE:
    case OBJ_CHAINLINE:
    case OBJ_CHAINLINE_SMALL:
    case OBJ_ARROW: {
        QPainterPath path(a);
        path.lineTo(b);
        painter->drawPath(path);
        break;
    }
    case OBJ_CURVE:
    case OBJ_CURVEARROW: {
        QPainterPath path(a);
        if (isNull(mid))
            path.lineTo(b);
        else
            path.cubicTo(mid, mid, b);
        painter->drawPath(path);
        break;
    }
    case OBJ_SNAKELINE:
    case OBJ_SNAKEARROW:
        drawSnakeLine(painter, a, b);
        break;
    default:
        return;
    }

    // A curve arrives at its end in the direction from the mid point, which is its last control
    // point, so the head is aligned with that instead of with the start.
    if (m_type == OBJ_ARROW || m_type == OBJ_SNAKEARROW)
        drawArrowHead(painter, a, b);
    else if (m_type == OBJ_CURVEARROW)
        drawArrowHead(painter, isNull(mid) ? a : mid, b);
}

void kespCAnimationLineItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(strokePen());
    // drawPath also fills with the current brush; without this the open curve could appear as a
    // filled area.
    painter->setBrush(Qt::NoBrush);
    paintStroke(painter, m_drawnStart, m_midPoint, m_drawnEnd);
}

void kespCAnimationLineItem::drawSnakeLine(QPainter* painter, QPointF p1, QPointF p2)
{
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    // The loop below starts 17 pixels before the end and needs at least one step. Written as a
    // negation, the test also turns away a length that is not a number.
    if (!(length >= 18.0))
        return;
    // The wave is drawn one pixel step at a time from the end point back.
    // A stroke from a stored file may reach far beyond any picture; beyond
    // MAX_WAVE_LENGTH only its part next to the end point is drawn, so that
    // such a file cannot keep the painter busy for minutes.
    const int n = length < MAX_WAVE_LENGTH ? int(length) : MAX_WAVE_LENGTH;

    // acos covers half a turn, so the sign of dy selects the other half. This makes u the unit
    // vector from p1 to p2 and v its perpendicular: dx = 30, dy = 40 gives length 50, u = (0.6,
    // 0.8) and v = (0.8, -0.6).
    const double theta = dy > 0 ? std::acos(dx / length) : TWO_PI - std::acos(dx / length);
    const QPointF u(std::cos(theta), std::sin(theta));
    const QPointF v(u.y(), -u.x());

    // The wave runs backwards from the end, so the last 17 px before p2 stay
    // straight for an arrow head.
    const bool solid = painter->pen().style() == Qt::SolidLine;
    int dash = 0;
    QPointF previous = p2;
    for (int d = 17; d < n; ++d) {
        // The wave swings 5 pixels to either side and repeats about every 31.4 pixels (2 * pi *
        // 5).
        const QPointF next = p2 - d * u + 5.0 * std::sin(d / 5.0) * v;
        // Dashes are counted by hand, five steps drawn and five skipped, because the pen's own
        // pattern starts anew with each short drawLine. With a solid pen the counter stays at 0
        // and all steps are drawn.
        if (dash <= 4)
            painter->drawLine(previous, next);
        if (!solid)
            dash = (dash + 1) % 10;
        previous = next;
    }
}

void kespCAnimationLineItem::drawArrowHead(QPainter* painter, QPointF p1, QPointF p2)
{
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    // Without a length there is no direction to point in, and acos would get a division by zero.
    if (length <= 0.0)
        return;

    // The side length of the head depends on the exact pen widths 3 and 12; other widths get 20.
    const double h = m_penSize == 3 ? 15.0 : (m_penSize == 12 ? 30.0 : 20.0);
    // The angle runs counter-clockwise as seen on screen, where y grows downwards, hence the
    // opposite test to drawSnakeLine. The corners form an equilateral triangle with its tip at p2:
    // for an arrow to the right and h = 20 they lie at about (-17.3, -10) and (-17.3, 10) from the
    // tip.
    const double theta = dy < 0 ? std::acos(dx / length) : TWO_PI - std::acos(dx / length);
    const QPointF c1 = p2 - h * QPointF(std::sin(theta + PI_THIRD), std::cos(theta + PI_THIRD));
    const QPointF c2 = p2 - h * QPointF(std::sin(theta + PI - PI_THIRD), std::cos(theta + PI - PI_THIRD));

    painter->setBrush(QBrush(m_color, Qt::SolidPattern));
    QPen pen = painter->pen();
    // The outline of the head stays solid even on a dashed arrow.
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    const QPointF corners[3] = {c1, p2, c2};
    painter->drawPolygon(corners, 3, Qt::OddEvenFill);
}

// --- key frames -------------------------------------------------------------

bool kespCAnimationLineItem::hasAnimationPosition(qint64 t)
{
    // The start table decides for both ends. The end table may have fewer entries, and its lookup
    // then interpolates or clamps on its own.
    return m_startFrames.hasPosition(t);
}

QPointF kespCAnimationLineItem::getAnimationPosition(qint64 t)
{
    return m_startFrames.position(t);
}

QPointF kespCAnimationLineItem::getAnimationPositionEnd(qint64 t)
{
    return m_endFrames.position(t);
}

void kespCAnimationLineItem::addAnimationPosition(qint64 t, QPointF position, QPointF endPosition)
{
    m_startFrames.insert(t, position);
    // An end position of (0, 0) means that the stroke has none and must not become a key frame.
    if (!isNull(endPosition))
        m_endFrames.insert(t, endPosition);
    // The current place is now recorded, so the item counts as unmoved until the next drag or
    // change of an end point.
    m_movementDetected = false;
}

void kespCAnimationLineItem::moveToAnimationPosition(qint64 t)
{
    if (!hasAnimationPosition(t))
        return;
    // The two ends of a link follow different shapes, so its line is laid anew from both tables.
    // The other strokes keep their form and are shifted as a whole.
    if (isChainLink()) {
        const QPointF start = getAnimationPosition(t);
        m_startPoint = start;
        m_drawnStart = start;
        m_currentPosition = start;
        m_endPoint = getAnimationPositionEnd(t);
        m_drawnEnd = m_endPoint;
        computeChainLine();
        makeStraightPath();
        return;
    }
    const QPointF p = getAnimationPosition(t);
    // The shift is relative to the last recorded position, which has to be updated along with
    // pos(): from (100, 100) to a key frame at (130, 90) the item moves by (30, -10). A stale
    // value would distort the next move.
    const QPointF delta = p - m_currentPosition;
    qDebug() << "delta: (" << delta.x() << ", " << delta.y() << ")";
    setPos(pos() + delta);
    m_currentPosition = p;
}

void kespCAnimationLineItem::renderForAnimationPosition(qint64 t, QSize originSize, QSize canvasSize)
{
    if (!hasAnimationPosition(t))
        return;
    if (isChainLink()) {
        const QPointF start =
            kespCAnimationKeyFrames::transformOriginToCanvas(getAnimationPosition(t), originSize, canvasSize);
        m_startPoint = start;
        m_drawnStart = start;
        m_currentPosition = start;
        m_endPoint =
            kespCAnimationKeyFrames::transformOriginToCanvas(getAnimationPositionEnd(t), originSize, canvasSize);
        m_drawnEnd = m_endPoint;
        computeChainLine();
        return;
    }
    const QPointF p =
        kespCAnimationKeyFrames::transformOriginToCanvas(getAnimationPosition(t), originSize, canvasSize);
    // Here the stored points themselves move, not pos(). The delta is taken from the drawn start,
    // so repeating the call for the same time changes nothing more.
    const QPointF delta = p - m_drawnStart;
    m_currentPosition = p;
    m_drawnStart = p;
    m_drawnEnd += delta;
    if (!isNull(m_midPoint))
        m_midPoint += delta;
}

void kespCAnimationLineItem::paintObject(QPainter* painter, qint64 t, PAINTMODE, int, int)
{
    // Two invalid sizes switch the canvas mapping off, so the key-frame positions are used as they
    // are.
    renderForAnimationPosition(t, QSize(), QSize());
    QStyleOptionGraphicsItem option;
    paint(painter, &option, nullptr);
}

void kespCAnimationLineItem::renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize)
{
    if (!hasAnimationPosition(t))
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setPen(strokePen());
    painter->setBrush(Qt::NoBrush);

    if (isChainLink()) {
        renderForAnimationPosition(t, originSize, canvasSize);
        QPainterPath path(m_drawnStart);
        path.lineTo(m_drawnEnd);
        painter->drawPath(path);
        return;
    }
    const QPointF p = getAnimationPosition(t);
    // The shift happens in scene coordinates and the mapping follows. These strokes keep their
    // stored points, so one item can be rendered for many times and canvas sizes. A stroke from
    // (10, 10) to (60, 10) with its key frame at (30, 20) has its end at (80, 20) before the
    // mapping.
    const QPointF delta = p - m_drawnStart;
    auto map = [&](const QPointF& point) {
        return kespCAnimationKeyFrames::transformOriginToCanvas(point, originSize, canvasSize);
    };
    // An unset mid point must stay (0, 0). Shifted or mapped, it would look like a real one and
    // bend the stroke.
    const QPointF mid = isNull(m_midPoint) ? QPointF(0, 0) : map(m_midPoint + delta);
    paintStroke(painter, map(p), mid, map(m_drawnEnd + delta));
}

// --- interface --------------------------------------------------------------

QString kespCAnimationLineItem::getId()
{
    return m_id;
}

kespIAnimationObject::OBJECTTYPE kespCAnimationLineItem::getType()
{
    return m_type;
}

kespIAnimationObject* kespCAnimationLineItem::getAnimationObject()
{
    // Passes the given end points and the rectangles, so the copy shortens a link once itself; the
    // drawn ends would be shortened twice. The copy has no parent, which leaves its deletion to
    // the receiver, and the key frames are not passed along.
    return new kespCAnimationLineItem(m_id, m_type, m_startPoint, m_midPoint, m_endPoint, m_color, m_penSize,
                                      m_lineStyle, m_startRect, m_endRect);
}

QPointF kespCAnimationLineItem::getCurrentPosition()
{
    return m_currentPosition;
}

QPointF kespCAnimationLineItem::getCurrentPositionEnd()
{
    return m_endPoint;
}

bool kespCAnimationLineItem::isMovementDetected()
{
    return m_movementDetected;
}

void kespCAnimationLineItem::generateDebugOutput(QTextStream* stream, qint64 offset)
{
    if (stream)
        m_startFrames.writeDebug(*stream, getStringForType(), m_id, offset);
}

bool kespCAnimationLineItem::getXmlInitResult()
{
    return m_xmlInitResult;
}

void kespCAnimationLineItem::addAnimationObjectToGroup(kespIAnimationObject*)
{
}

QList<kespIAnimationObject*> kespCAnimationLineItem::getAnimationObjectList()
{
    return {};
}

void kespCAnimationLineItem::setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled)
{
    QGraphicsItem::setFlag(flag, enabled);
}

QString kespCAnimationLineItem::getStringForType()
{
    // The range test relies on the enumeration keeping the stroke types together between these two
    // values. A type outside is written as OBJ_UNDEFINED, which initObjectFromXml refuses.
    if (m_type >= OBJ_LINE && m_type <= OBJ_SNAKEARROW)
        return kespCAnimationKeyFrames::typeString(m_type);
    return QStringLiteral("OBJ_UNDEFINED");
}

kespIAnimationObject::OBJECTTYPE kespCAnimationLineItem::getTypeForString(QString typeString)
{
    const OBJECTTYPE type = kespCAnimationKeyFrames::typeForString(typeString);
    return type >= OBJ_LINE && type <= OBJ_SNAKEARROW ? type : OBJ_UNDEFINED;
}

// --- dragging ---------------------------------------------------------------

void kespCAnimationLineItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    setCursor(Qt::ClosedHandCursor);
    // The whole drag is measured from here in mouseReleaseEvent; the moves in between record
    // nothing.
    m_pressPosition = event->scenePos();
    QGraphicsPathItem::mousePressEvent(event);
}

void kespCAnimationLineItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPathItem::mouseMoveEvent(event);
}

void kespCAnimationLineItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    qDebug() << "preMovement: (" << m_currentPosition.x() << ", " << m_currentPosition.y() << ")";
    QPointF delta = event->scenePos() - m_pressPosition;
    qDebug() << "delta: (" << delta.x() << ", " << delta.y() << ")";

    // The recorded position follows the item, except that it may not leave
    // the scene at the right or bottom edge.
    if (scene()) {
        // With a scene 800 wide, an item 50 wide at x = 700 dragged by 80 would reach 780 + 50 =
        // 830. The delta is cut by 30 to 50, and 750 is recorded. Both axes are handled
        // separately, and a new coordinate below 2 is left as it is.
        const QPointF n = m_currentPosition + delta;
        const int w = int(boundingRect().width());
        const int h = int(boundingRect().height());
        const int sceneW = int(scene()->sceneRect().width());
        const int sceneH = int(scene()->sceneRect().height());
        if (n.x() >= 2 && n.x() + w > sceneW)
            delta.rx() += sceneW - (n.x() + w);
        if (n.y() >= 2 && n.y() + h > sceneH)
            delta.ry() += sceneH - (n.y() + h);
    }

    m_currentPosition += delta;
    // A plain click leaves the flag as it was.
    if (!isNull(delta))
        m_movementDetected = true;
    qDebug() << "postMovement: (" << m_currentPosition.x() << ", " << m_currentPosition.y() << ")";
    setCursor(Qt::OpenHandCursor);
    QGraphicsPathItem::mouseReleaseEvent(event);
}

// --- XML --------------------------------------------------------------------

QDomElement kespCAnimationLineItem::createXmlNode()
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("kespAnimationObject"));
    kespCAnimationKeyFrames::writeCommonAttributes(element, getStringForType(), m_id, m_color, m_penSize,
                                                   m_lineStyle);

    QDomElement shape = document.createElement(QStringLiteral("animationObjectShape"));
    auto number = [](double value) { return kespCAnimationKeyFrames::numberText(value); };
    // The given end points are written, not the shortened ones, because reading the element
    // shortens a link again. An unset mid point is stored as (0, 0) and comes back as unset.
    shape.setAttribute(QStringLiteral("origin.start.x"), number(m_startPoint.x()));
    shape.setAttribute(QStringLiteral("origin.start.y"), number(m_startPoint.y()));
    shape.setAttribute(QStringLiteral("origin.end.x"), number(m_endPoint.x()));
    shape.setAttribute(QStringLiteral("origin.end.y"), number(m_endPoint.y()));
    shape.setAttribute(QStringLiteral("origin.mid.x"), number(m_midPoint.x()));
    shape.setAttribute(QStringLiteral("origin.mid.y"), number(m_midPoint.y()));
    shape.setAttribute(QStringLiteral("rect.start.topLeft.x"), number(m_startRect.x()));
    shape.setAttribute(QStringLiteral("rect.start.topLeft.y"), number(m_startRect.y()));
    shape.setAttribute(QStringLiteral("rect.start.width"), number(m_startRect.width()));
    shape.setAttribute(QStringLiteral("rect.start.height"), number(m_startRect.height()));
    shape.setAttribute(QStringLiteral("rect.end.topLeft.x"), number(m_endRect.x()));
    shape.setAttribute(QStringLiteral("rect.end.topLeft.y"), number(m_endRect.y()));
    shape.setAttribute(QStringLiteral("rect.end.width"), number(m_endRect.width()));
    shape.setAttribute(QStringLiteral("rect.end.height"), number(m_endRect.height()));
    element.appendChild(shape);

    element.appendChild(m_startFrames.createPositionList(document, QStringLiteral("animationObjectPositionStartList")));
    // The end key frames are written as they are, at their own times, so that
    // reading the element back gives the same item.
    if (!m_endFrames.isEmpty()) {
        QDomElement endList = m_endFrames.createPositionList(document, QStringLiteral("animationObjectPositionEndList"));
        for (QDomElement e = endList.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            qDebug() << "pos:" << e.attribute(QStringLiteral("pos.x")) << e.attribute(QStringLiteral("pos.y"));
        element.appendChild(endList);
    }
    document.appendChild(element);
    return element;
}

bool kespCAnimationLineItem::initObjectFromXml(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("kespAnimationObject"))
        return false;
    // The type has to be known first: the alpha below and the shortening of a link depend on it.
    // Types that belong to other drawing items are refused here.
    m_type = getTypeForString(element.attribute(QStringLiteral("type")));
    if (m_type == OBJ_UNDEFINED)
        return false;
    m_id = element.attribute(QStringLiteral("id"));
    if (m_id.isEmpty())
        return false;

    m_color = QColor(element.attribute(QStringLiteral("color")));
    if (m_type == OBJ_CHAINLINE_SMALL)
        m_color.setAlpha(CHAINLINE_SMALL_ALPHA);
    else if (m_type == OBJ_CHAINLINE)
        m_color.setAlpha(CHAINLINE_ALPHA);
    // The stored width of a chain link is already doubled, so setPenSize is not used.
    m_penSize = kespCAnimationKeyFrames::readPenSize(element);
    m_lineStyle = kespCAnimationKeyFrames::readLineStyle(element);

    bool shapeRead = false;
    // The children may come in any order, and those with other names are skipped.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("animationObjectShape")) {
            auto number = [&](const char* name) {
                return kespCAnimationKeyFrames::readNumber(child, QString::fromLatin1(name));
            };
            // Both points wait in local variables until the rectangles are read, since
            // setStartPoint and setEndPoint compute the shortened link from them.
            const QPointF start(number("origin.start.x"), number("origin.start.y"));
            const QPointF end(number("origin.end.x"), number("origin.end.y"));
            m_midPoint = QPointF(number("origin.mid.x"), number("origin.mid.y"));
            m_startRect = QRectF(number("rect.start.topLeft.x"), number("rect.start.topLeft.y"),
                                 number("rect.start.width"), number("rect.start.height"));
            m_endRect = QRectF(number("rect.end.topLeft.x"), number("rect.end.topLeft.y"), number("rect.end.width"),
                               number("rect.end.height"));
            setStartPoint(start);
            setEndPoint(end);
            // The two calls above left a straight path, so the curve has to be rebuilt.
            if (!isNull(m_midPoint))
                makeCurvePath();
            m_movementDetected = true;
            shapeRead = true;
        } else if (tag == QLatin1String("animationObjectPositionStartList")) {
            if (!m_startFrames.readPositionList(child))
                return false;
        } else if (tag == QLatin1String("animationObjectPositionEndList")) {
            if (!m_endFrames.readPositionList(child))
                return false;
        }
    }
    // An element without a shape is no item; a stroke that starts or ends at
    // the scene's corner (0, 0) is one.
    return shapeRead;
}
