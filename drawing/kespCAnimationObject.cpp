/*
 * Draws a rectangle, polygon, name label or text as a scene item that can be dragged, played back
 * from key frames and stored as XML. Each shape has an anchor, taken from its first polygon point
 * and tracked in m_origin, and the key frames record where that anchor is at a given time.
 * Dragging and moveToAnimationPosition() shift the item with setPos() and leave its polygon alone,
 * while the render methods move the geometry itself. Text and label boxes are not chosen by the
 * user but measured from text, font and pen size, so those must be set before the layout runs.
 */
#include "kespCAnimationObject.h"

#include <QCursor>
#include <QDebug>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {
const QString FONT_FAMILY = QStringLiteral("Arial");

// Compares exactly, with no tolerance, so even a drag of a fraction of a pixel counts as a
// movement.
bool isNull(const QPointF& p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}

// The order is a contract: point 0 is the anchor, point 1 gives the width and point 3 the height
// when a rectangle is rebuilt from its polygon. The first point is not repeated at the end, so a
// box has exactly 4 points.
QPolygonF corners(const QRectF& box)
{
    QPolygonF polygon;
    polygon << box.topLeft() << box.topRight() << box.bottomRight() << box.bottomLeft();
    return polygon;
}

// The area a text may take: the desktop, as the text is laid out to wrap
// at its width.
QRectF desktopGeometry()
{
    // There may be no screen at all, in which case the fixed size below keeps the text layout
    // working.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->virtualGeometry();
    return QRectF(0, 0, 1920, 1080);
}
} // namespace

// Only texts and labels get their geometry here, from the point. A rectangle or polygon stays
// without a shape until setRect() or appendPolygonPoint() is called.
kespCAnimationObject::kespCAnimationObject(kespIAnimationObject::OBJECTTYPE type, QPointF point, QString text,
                                           int penSize)
    : QGraphicsPolygonItem(nullptr)
    , m_type(type)
    , m_text(text)
    , m_penSize(penSize)
{
    m_color = QColor();
    m_alignment = Qt::AlignCenter;
    m_scale = 1.0;
    // Needs m_type, which the initializer list has already set, as the type's name goes into the
    // id.
    m_id = kespCAnimationKeyFrames::makeId(getStringForType());
    if (m_type == OBJ_TEXTITEM)
        computeTextItem(point);
    else if (m_type == OBJ_NAMEITEM)
        computeNamingItem(point);
    setCursor(Qt::OpenHandCursor);
    // A new shape counts as moved, so that its first position gets recorded;
    // addAnimationPosition() clears the flag.
    m_movementDetected = true;
}

kespCAnimationObject::kespCAnimationObject(QString id, kespIAnimationObject::OBJECTTYPE type, QPolygonF polygon,
                                           QString text, QColor color, int penSize, Qt::PenStyle lineStyle,
                                           QFlags<Qt::AlignmentFlag> alignment)
    : QGraphicsPolygonItem(nullptr)
    , m_id(id)
    , m_type(type)
    , m_objectPolygon(polygon)
    , m_text(text)
    , m_color(color)
    , m_penSize(penSize)
    , m_lineStyle(lineStyle)
    , m_alignment(alignment)
{
    // Must come before the layout calls below, which fall back on m_origin when the polygon does
    // not have 4 points.
    if (!polygon.isEmpty())
        m_origin = polygon.first();
    m_scale = 1.0;
    m_movementDetected = true;
    if (m_type == OBJ_TEXTITEM) {
        computeTextItem();
    } else if (m_type == OBJ_NAMEITEM) {
        computeNamingItem();
    } else if (m_type == OBJ_RECT && polygon.size() == 4) {
        // Rebuilds the box from its corners: (10,20), (110,20), (110,70), (10,70) gives x 10, y
        // 20, width 100 and height 50.
        setRect(polygon[0].x(), polygon[0].y(), polygon[1].x() - polygon[0].x(), polygon[3].y() - polygon[0].y());
    } else {
        setPolygon(m_objectPolygon);
    }
}

// A constructor cannot return a failure, so the outcome is kept for getXmlInitResult(). Callers
// have to ask for it before using the object, which may be only partly filled.
kespCAnimationObject::kespCAnimationObject(QDomElement element)
    : QGraphicsPolygonItem(nullptr)
    , m_type(OBJ_UNDEFINED)
{
    m_color = QColor();
    m_scale = 1.0;
    m_xmlInitResult = initObjectFromXml(element);
}

kespCAnimationObject::~kespCAnimationObject()
{
}

// --- geometry ---------------------------------------------------------------

void kespCAnimationObject::setRect(double x, double y, double w, double h)
{
    // Cuts toward zero, so 10.7 becomes 10 and -3.7 becomes -3. m_origin below keeps the
    // fractions.
    m_x = std::trunc(x);
    m_y = std::trunc(y);
    m_w = std::trunc(w);
    m_h = std::trunc(h);
    m_origin = QPointF(x, y);
    m_objectPolygon = corners(QRectF(m_x, m_y, m_w, m_h));
    setPolygon(m_objectPolygon);
}

// Unlike the overload with four numbers, this one keeps fractions. The text and label layouts use
// it.
void kespCAnimationObject::setRect(QRectF rect)
{
    m_x = rect.x();
    m_y = rect.y();
    m_w = rect.width();
    m_h = rect.height();
    m_origin = rect.topLeft();
    m_objectPolygon = corners(rect);
    setPolygon(m_objectPolygon);
}

// The first point becomes the anchor that key frames refer to. The base class holds its own copy
// of the polygon, so it is handed over again after each point to keep the bounding rectangle
// right.
void kespCAnimationObject::appendPolygonPoint(QPointF point)
{
    if (m_objectPolygon.isEmpty())
        m_origin = point;
    m_objectPolygon.append(point);
    setPolygon(m_objectPolygon);
}

int kespCAnimationObject::getPolygonPointNum()
{
    return m_objectPolygon.size();
}

// Gives the area of the bounding box, not of the polygon itself; fewer than 3 points enclose
// nothing and count as 0.
double kespCAnimationObject::getPolygonSphereSize()
{
    if (m_objectPolygon.size() < 3)
        return 0.0;
    const QRectF bounds = boundingRect();
    return bounds.width() * bounds.height();
}

QFont kespCAnimationObject::namingLayoutFont() const
{
    const int size = m_penSize == 3 ? 16 : (m_penSize == 12 ? 30 : 20);
    return QFont(FONT_FAMILY, size);
}

// Measures the label box for the current text and pen size. The extra letters in the height sample
// reach far up and down, so labels get about the same height whatever letters they contain.
QSizeF kespCAnimationObject::namingLayoutSize() const
{
    const QFontMetricsF metrics(namingLayoutFont());
    const double w = metrics.tightBoundingRect(m_text).width();
    const double h = metrics.tightBoundingRect(m_text + QStringLiteral("fghjwQÜÄ")).height();
    const int doubled = int(2.0 * std::ceil(w));
    // Short texts get twice their width, longer ones only 1.4 times. A width of 30 gives 60, as
    // the surplus of 30 is within 50; a width of 80 would gain 80 and gets 112 instead.
    const int width = doubled - w > 50 ? int(w * 1.4) : doubled;
    const int height = int(std::ceil(h) * 1.5);
    return QSizeF(width, height);
}

void kespCAnimationObject::computeNamingItem(QPointF point)
{
    const QSizeF size = namingLayoutSize();
    const int w = int(size.width());
    const int h = int(size.height());
    // The box stands 9 above the point so that the pointer's tip ends on it.
    setRect(QRectF(point.x() - w / 2, point.y() - h - 9, w, h));
}

// Lays out a copied or loaded label again. The size is always measured anew, so stored corners
// only supply the top left; without 4 of them the box is centred on m_origin.
void kespCAnimationObject::computeNamingItem()
{
    const QSizeF size = namingLayoutSize();
    const int w = int(size.width());
    const int h = int(size.height());
    if (m_objectPolygon.size() == 4)
        setRect(QRectF(m_objectPolygon.first(), QSizeF(w, h)));
    else
        setRect(QRectF(m_origin.x() - w / 2, m_origin.y() - h / 2, w, h));
}

// The flag placing matters only for pen sizes other than 3, 6 and 12: a text being placed then
// gets 36, one laid out again 68.
QFont kespCAnimationObject::textLayoutFont(bool placing) const
{
    int size = placing ? 36 : 68;
    if (m_penSize == 3)
        size = 36;
    else if (m_penSize == 6)
        size = 68;
    else if (m_penSize == 12)
        size = 96;
    return QFont(FONT_FAMILY, size);
}

// Returns a box at (0,0) of which callers use only the size. The height gets 3 percent on top and
// both sides are rounded up, so 100 high becomes 103.
QRectF kespCAnimationObject::textLayoutSize(bool placing) const
{
    const QFontMetricsF metrics(textLayoutFont(placing));
    const int flags = int(m_alignment) | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextWordWrap;
    const QRectF br = metrics.boundingRect(desktopGeometry(), flags, m_text, 4);
    return QRectF(0, 0, std::ceil(br.width()), std::ceil(br.height() * 1.03));
}

// Centres the text above the point, with the lower edge of the box on it.
void kespCAnimationObject::computeTextItem(QPointF point)
{
    const QRectF size = textLayoutSize(true);
    setRect(QRectF(point.x() - size.width() / 2.0, point.y() - size.height(), size.width(), size.height()));
}

// Keeps the top left corner of an existing box and renews its size; without 4 corners the box is
// placed around m_origin as for a new text.
void kespCAnimationObject::computeTextItem()
{
    const QRectF size = textLayoutSize(false);
    if (m_objectPolygon.size() == 4)
        setRect(QRectF(m_objectPolygon.first(), size.size()));
    else
        setRect(QRectF(m_origin.x() - size.width() / 2.0, m_origin.y() - size.height(), size.width(), size.height()));
}

// --- look -------------------------------------------------------------------

void kespCAnimationObject::setColor(QColor color)
{
    m_color = color;
}

void kespCAnimationObject::setPenSize(int penSize)
{
    m_penSize = penSize;
}

void kespCAnimationObject::setLineStyle(Qt::PenStyle lineStyle)
{
    m_lineStyle = lineStyle;
}

void kespCAnimationObject::setVideoPath(QString)
{
}

// --- painting ---------------------------------------------------------------

QPen kespCAnimationObject::shapePen() const
{
    // The outline is less transparent than the fill, which has alpha 100, so the edge stands out
    // while what lies beneath still shows through. Any alpha in m_color is replaced.
    QColor outline = m_color;
    outline.setAlpha(200);
    // Half the pen size, cut to a whole number: 3 gives 1, 6 gives 3 and 12 gives 6.
    return QPen(QBrush(outline), int(m_penSize * 0.5), m_lineStyle, Qt::RoundCap, Qt::RoundJoin);
}

QBrush kespCAnimationObject::shapeBrush() const
{
    QColor fill = m_color;
    fill.setAlpha(100);
    return QBrush(fill, Qt::SolidPattern);
}

void kespCAnimationObject::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Only the size is scaled here, because renderObject() has already mapped m_x and m_y to the
    // canvas. The polygon case ignores m_scale, which is why renderObject() draws polygons itself.
    const double w = m_scale != 1.0 ? m_w * m_scale : m_w;
    const double h = m_scale != 1.0 ? m_h * m_scale : m_h;
    switch (m_type) {
    case OBJ_RECT:
        painter->setPen(shapePen());
        painter->setBrush(shapeBrush());
        painter->drawRect(QRectF(m_x, m_y, w, h));
        break;
    case OBJ_POLYGON:
        painter->setPen(shapePen());
        painter->setBrush(shapeBrush());
        painter->drawPolygon(m_objectPolygon, Qt::OddEvenFill);
        break;
    case OBJ_NAMEITEM:
        paintNamingItem(painter);
        break;
    case OBJ_TEXTITEM: {
        const int base = m_penSize == 3 ? 36 : (m_penSize == 12 ? 96 : 68);
        painter->setPen(QPen(m_color));
        // The font shrinks with the box: base 68 at scale 0.5 gives 34. The lower limit of 1 is
        // needed because Qt does not accept a font size of 0.
        painter->setFont(QFont(FONT_FAMILY, std::max(1, int(base * m_scale))));
        painter->drawText(QRectF(m_x, m_y, w, h), int(m_alignment | Qt::AlignVCenter), m_text.trimmed());
        break;
    }
    default:
        break;
    }
}

// Paints from back to front: the label, the pointer below it, a stripe at the left edge and the
// text. The stripe reuses the pen and brush set for the pointer, so the order of the calls
// matters.
void kespCAnimationObject::paintNamingItem(QPainter* painter)
{
    const double w = m_w * m_scale;
    const double h = m_h * m_scale;
    // Small labels have no room for the stripe and its margin. Their pointer takes a larger share
    // of the width: at 50 wide it runs from 15 to 35, while a normal label 100 wide has it from 40
    // to 60.
    const bool narrow = m_text.length() < 3 || m_w < 70;
    const double margin = narrow ? 0.0 : 10.0;
    const double f = narrow ? 0.2 : 0.1;

    QColor label = m_color;
    label.setAlpha(255);
    painter->setBrush(QBrush(label, Qt::SolidPattern));
    painter->setPen(QPen(QBrush(label), 0, m_lineStyle, Qt::RoundCap, Qt::RoundJoin));
    painter->drawRect(QRectF(m_x + margin, m_y, w - 2 * margin, h));

    // White text on the label; a white label gets black text and an outlined
    // pointer so that it still reads.
    QColor textColor = Qt::white;
    int pointerPenWidth = 0;
    if (m_color == QColor(Qt::white)) {
        textColor = Qt::black;
        pointerPenWidth = 1;
    }
    const QPen pointerPen(QBrush(textColor), pointerPenWidth, m_lineStyle, Qt::RoundCap, Qt::RoundJoin);
    painter->setBrush(QBrush(textColor, Qt::SolidPattern));
    painter->setPen(pointerPen);
    // The tip lies 9 below the box, the same 9 that computeNamingItem() leaves above the clicked
    // point; change both together.
    const QPointF pointer[3] = {QPointF((0.5 - f) * w + m_x, m_y + h + 3), QPointF((0.5 + f) * w + m_x, m_y + h + 3),
                                QPointF(0.5 * w + m_x, m_y + h + 9)};
    painter->drawPolygon(pointer, 3);

    // The stripe is 6 wide and lies in the margin of 10, so at scale 1 a gap of 4 remains before
    // the label.
    if (!narrow)
        painter->drawRect(QRectF(int(m_x), int(m_y), int(6 * m_scale), int(h)));

    int fontSize = m_penSize == 3 ? 16 : (m_penSize == 12 ? 28 : 20);
    if (m_scale != 1.0)
        fontSize = std::max(1, int(fontSize * m_scale));
    painter->setPen(QPen(textColor));
    painter->setFont(QFont(FONT_FAMILY, fontSize));
    painter->drawText(QRectF(m_x, m_y, w, h), Qt::AlignCenter, m_text.trimmed());
}

// --- key frames -------------------------------------------------------------

bool kespCAnimationObject::hasAnimationPosition(qint64 t)
{
    return m_frames.hasPosition(t);
}

QPointF kespCAnimationObject::getAnimationPosition(qint64 t)
{
    return m_frames.position(t);
}

// The end position belongs to the interface and has no meaning for a shape with a single anchor.
// Clearing the flag tells isMovementDetected() that the current place is now stored.
void kespCAnimationObject::addAnimationPosition(qint64 t, QPointF position, QPointF)
{
    m_frames.insert(t, position);
    m_movementDetected = false;
}

// Passing the address of m_scale lets the helper store the scale of the mapping, which paint()
// then applies to sizes and fonts.
QPointF kespCAnimationObject::transformOriginToCanvas(QPointF point, QSize originSize, QSize canvasSize)
{
    return kespCAnimationKeyFrames::transformOriginToCanvas(point, originSize, canvasSize, &m_scale);
}

void kespCAnimationObject::renderForAnimationPosition(qint64 t, QSize originSize, QSize canvasSize)
{
    if (!hasAnimationPosition(t))
        return;
    const QPointF p = transformOriginToCanvas(getAnimationPosition(t), originSize, canvasSize);
    if (!m_objectPolygon.isEmpty()) {
        // Shifts by the distance from the present first point, so repeated calls do not add up:
        // from (10,10) to (40,25) all points move by (30,15).
        m_objectPolygon.translate(p - m_objectPolygon.first());
        setPolygon(m_objectPolygon);
    }
    m_origin = p;
    m_x = p.x();
    m_y = p.y();
}

void kespCAnimationObject::paintObject(QPainter* painter, qint64 t, PAINTMODE, int, int)
{
    // Without a key frame at t the shape stays where it is and is still painted; renderObject()
    // draws nothing in that case.
    renderForAnimationPosition(t, QSize(-1, -1), QSize(-1, -1));
    QStyleOptionGraphicsItem option;
    paint(painter, &option, nullptr);
}

void kespCAnimationObject::renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize)
{
    if (!hasAnimationPosition(t))
        return;
    const QPointF p = getAnimationPosition(t);
    const QPointF mapped = transformOriginToCanvas(p, originSize, canvasSize);
    m_origin = mapped;
    m_x = mapped.x();
    m_y = mapped.y();
    if (m_type == OBJ_POLYGON) {
        if (m_objectPolygon.isEmpty())
            return;
        // The polygon is moved to the unmapped position and stays in scene coordinates. Only the
        // copy below is mapped, so the scaling does not pile up from frame to frame.
        m_objectPolygon.translate(p - m_objectPolygon.first());
        QPolygonF canvasPolygon;
        for (const QPointF& point : qAsConst(m_objectPolygon))
            canvasPolygon << kespCAnimationKeyFrames::transformOriginToCanvas(point, originSize, canvasSize);
        painter->setPen(shapePen());
        painter->setBrush(shapeBrush());
        painter->drawPolygon(canvasPolygon, Qt::OddEvenFill);
        return;
    }
    QStyleOptionGraphicsItem option;
    paint(painter, &option, nullptr);
}

void kespCAnimationObject::moveToAnimationPosition(qint64 t)
{
    if (!hasAnimationPosition(t))
        return;
    // m_origin stands for the anchor's present place, so the item is moved by the difference: from
    // (100,50) to a key frame at (130,50) pos() grows by (30,0). Both must change together or the
    // next step starts from a wrong place.
    const QPointF d = getAnimationPosition(t) - m_origin;
    qDebug() << "delta: (" << d.x() << ", " << d.y() << ")";
    setPos(pos() + d);
    m_origin += d;
}

// --- interface --------------------------------------------------------------

QString kespCAnimationObject::getId()
{
    return m_id;
}

kespIAnimationObject::OBJECTTYPE kespCAnimationObject::getType()
{
    return m_type;
}

// The copy is created with new and not kept here, so it is the caller's to manage. It shares the
// id but starts without key frames.
kespIAnimationObject* kespCAnimationObject::getAnimationObject()
{
    return new kespCAnimationObject(m_id, m_type, m_objectPolygon, m_text, m_color, m_penSize, m_lineStyle,
                                    m_alignment);
}

QPointF kespCAnimationObject::getCurrentPosition()
{
    return m_origin;
}

QPointF kespCAnimationObject::getCurrentPositionEnd()
{
    return QPointF(0, 0);
}

bool kespCAnimationObject::isMovementDetected()
{
    // A text may be edited without moving; the recorder stores it every step.
    if (m_type == OBJ_TEXTITEM)
        return true;
    // True from creation until a position is stored, and again after a drag that changed the
    // place.
    return m_movementDetected;
}

void kespCAnimationObject::generateDebugOutput(QTextStream*, qint64 offset)
{
    QString listing;
    QTextStream out(&listing);
    m_frames.writeDebug(out, getStringForType(), m_id, offset);
    out.flush();
    const QStringList lines = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines)
        qDebug().noquote() << line;
}

bool kespCAnimationObject::getXmlInitResult()
{
    return m_xmlInitResult;
}

void kespCAnimationObject::addAnimationObjectToGroup(kespIAnimationObject*)
{
}

QList<kespIAnimationObject*> kespCAnimationObject::getAnimationObjectList()
{
    return {};
}

// The qualified name is needed: a plain setFlag() would call this override again without end.
void kespCAnimationObject::setFlag(QGraphicsItem::GraphicsItemFlag flag, bool enabled)
{
    QGraphicsItem::setFlag(flag, enabled);
}

// Relies on the enum order: the types this class handles must lie between OBJ_RECT and
// OBJ_TEXTITEM.
QString kespCAnimationObject::getStringForType()
{
    if (m_type >= OBJ_RECT && m_type <= OBJ_TEXTITEM)
        return kespCAnimationKeyFrames::typeString(m_type);
    return QStringLiteral("OBJ_UNDEFINED");
}

// Names of types outside this class's range become OBJ_UNDEFINED, which makes initObjectFromXml()
// reject the element.
kespIAnimationObject::OBJECTTYPE kespCAnimationObject::getTypeForString(QString typeString)
{
    const OBJECTTYPE type = kespCAnimationKeyFrames::typeForString(typeString);
    return type >= OBJ_RECT && type <= OBJ_TEXTITEM ? type : OBJ_UNDEFINED;
}

// --- dragging ---------------------------------------------------------------

QPointF kespCAnimationObject::correctedTopLeft(const QPointF& topLeft, bool chooseAlignment)
{
    // Without a scene there are no edges to measure against, and without a size nothing to fit in.
    if (!scene() || m_w <= 0 || m_h <= 0)
        return topLeft;
    // Only width and height of the scene are used, so the limits below hold for a scene that
    // starts at (0,0).
    const int sceneW = int(scene()->sceneRect().width());
    const int sceneH = int(scene()->sceneRect().height());
    const int bw = int(boundingRect().width());
    const int bh = int(boundingRect().height());
    QPointF tl = topLeft;

    // The tests run in order, so the near edge wins over the middle and the middle over the far
    // edge. In a scene 1920 wide, a text 400 wide at x 790 has its middle 30 off the centre and
    // snaps to 760.
    if (m_type == OBJ_TEXTITEM) {
        // Texts snap to the edges and the middle, where titles usually go.
        if (topLeft.x() < 30)
            tl.rx() = 10;
        else if (std::fabs(topLeft.x() + bw / 2 - sceneW / 2) < 50)
            tl.rx() = sceneW / 2 - bw / 2;
        else if (topLeft.x() + bw + 30 > sceneW)
            tl.rx() = sceneW - 10 - bw;

        if (topLeft.y() < 20)
            tl.ry() = 5;
        else if (std::fabs(topLeft.y() + bh / 2 - sceneH / 2) < 40)
            tl.ry() = sceneH / 2 - bh / 2;
        else if (topLeft.y() + bh + 20 > sceneH)
            tl.ry() = sceneH - 5 - bh;

        // Judged by the position before snapping and with a wider band of 80, so a text near a
        // side is aligned to it even where it does not snap.
        if (chooseAlignment) {
            if (topLeft.x() < 80)
                m_alignment = Qt::AlignLeft;
            else if (topLeft.x() + bw + 80 > sceneW)
                m_alignment = Qt::AlignRight;
            else
                m_alignment = Qt::AlignCenter;
        }
        return tl;
    }

    // Keeps the box 5 inside the scene: at 1280 wide, a box 200 wide at x 1100 is put back to
    // 1075. Polygons are not limited.
    if (m_type == OBJ_RECT || m_type == OBJ_NAMEITEM) {
        if (topLeft.x() < 5)
            tl.rx() = 5;
        else if (topLeft.x() + bw + 5 > sceneW)
            tl.rx() = sceneW - 5 - bw;
        if (topLeft.y() < 5)
            tl.ry() = 5;
        else if (topLeft.y() + bh + 5 > sceneH)
            tl.ry() = sceneH - 5 - bh;
    }
    return tl;
}

void kespCAnimationObject::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    setCursor(Qt::ClosedHandCursor);
    // m_origin stays at its old value during the whole drag; the current place is computed from it
    // and this point until the release.
    m_pressPosition = event->scenePos();
    QGraphicsPolygonItem::mousePressEvent(event);
}

void kespCAnimationObject::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // Has to run first, as it moves the item with the mouse; the correction is then added on top.
    // Qt works from the position at the press each time, so corrections do not add up.
    QGraphicsPolygonItem::mouseMoveEvent(event);
    const QPointF topLeft = m_origin + (event->scenePos() - m_pressPosition);
    qDebug() << "scenePos:" << event->scenePos();
    qDebug() << "topLeftPos:" << topLeft;
    const QPointF corrected = correctedTopLeft(topLeft, true);
    if (corrected != topLeft)
        setPos(pos() + (corrected - topLeft));
}

void kespCAnimationObject::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF raw = event->scenePos() - m_pressPosition;
    // Applies the same correction as the move handler, so that m_origin ends where the item is
    // shown.
    const QPointF d = correctedTopLeft(m_origin + raw, true) - m_origin;
    qDebug() << "preMovement: (" << m_origin << ")";
    qDebug() << "delta: (" << d << ")";
    m_origin += d;
    qDebug() << "postMovement: (" << m_origin << ")";
    // A plain click with no change of place leaves the flag alone, and no new position is reported
    // for it.
    if (!isNull(d))
        m_movementDetected = true;
    setCursor(Qt::OpenHandCursor);
    QGraphicsPolygonItem::mouseReleaseEvent(event);
    update();
}

// --- XML --------------------------------------------------------------------

QDomElement kespCAnimationObject::createXmlNode()
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("kespAnimationObject"));
    kespCAnimationKeyFrames::writeCommonAttributes(element, getStringForType(), m_id, m_color, m_penSize,
                                                   m_lineStyle);
    QString alignment = QStringLiteral("left");
    if (m_alignment == Qt::AlignRight)
        alignment = QStringLiteral("right");
    else if (m_alignment == Qt::AlignCenter)
        alignment = QStringLiteral("center");
    element.setAttribute(QStringLiteral("alignment"), alignment);
    element.setAttribute(QStringLiteral("text"), m_text);

    // Points are written in ascending index order, which loadShapeFromXml() depends on, with the
    // anchor as index 0. The shape goes before the position list.
    QDomElement shape = document.createElement(QStringLiteral("animationObjectShape"));
    for (int i = 0; i < m_objectPolygon.size(); ++i) {
        QDomElement point = document.createElement(QStringLiteral("polygonPoint"));
        point.setAttribute(QStringLiteral("index"), QString::number(i));
        point.setAttribute(QStringLiteral("point.x"), kespCAnimationKeyFrames::numberText(m_objectPolygon[i].x()));
        point.setAttribute(QStringLiteral("point.y"), kespCAnimationKeyFrames::numberText(m_objectPolygon[i].y()));
        shape.appendChild(point);
    }
    element.appendChild(shape);
    element.appendChild(m_frames.createPositionList(document, QStringLiteral("animationObjectPositionList")));
    document.appendChild(element);
    return element;
}

// Stops at the first thing that is missing or broken and returns false, leaving what was read so
// far in place. Type, id and at least one polygon point are required; unknown child elements are
// skipped.
bool kespCAnimationObject::initObjectFromXml(QDomElement element)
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
    const QString alignment = element.attribute(QStringLiteral("alignment"));
    if (alignment == QLatin1String("left"))
        m_alignment = Qt::AlignLeft;
    else if (alignment == QLatin1String("right"))
        m_alignment = Qt::AlignRight;
    else
        m_alignment = Qt::AlignCenter;
    m_text = element.attribute(QStringLiteral("text"));

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("animationObjectShape")) {
            if (!loadShapeFromXml(child))
                return false;
        } else if (child.tagName() == QLatin1String("animationObjectPositionList")) {
            if (!loadPositionsFromXml(child))
                return false;
        }
    }
    if (m_objectPolygon.isEmpty())
        return false;

    m_origin = m_objectPolygon.first();
    // Runs after all attributes are read, because the layout depends on text, pen size and
    // alignment. For texts and labels the loaded corners only fix the position.
    if (m_type == OBJ_TEXTITEM) {
        computeTextItem();
    } else if (m_type == OBJ_NAMEITEM) {
        computeNamingItem();
    } else if (m_type == OBJ_RECT && m_objectPolygon.size() == 4) {
        const QPolygonF p = m_objectPolygon;
        setRect(p[0].x(), p[0].y(), p[1].x() - p[0].x(), p[3].y() - p[0].y());
    } else {
        setPolygon(m_objectPolygon);
    }
    return true;
}

bool kespCAnimationObject::loadShapeFromXml(QDomElement element)
{
    if (element.tagName() != QLatin1String("animationObjectShape"))
        return false;
    m_objectPolygon.clear();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("polygonPoint"))
            continue;
        bool ok = false;
        const int index = child.attribute(QStringLiteral("index")).toInt(&ok);
        // A point may only go where the list already reaches; anything else
        // is a broken element, not a place to write to.
        if (!ok || index < 0 || index > m_objectPolygon.size()) {
            qDebug() << "polygon point index out of range:" << child.attribute(QStringLiteral("index"));
            return false;
        }
        // With 2 points read, index 2 appends and index 3 fails. A repeated index is no error: the
        // later point goes in front of the earlier one and pushes it back.
        m_objectPolygon.insert(index, QPointF(kespCAnimationKeyFrames::readNumber(child, QStringLiteral("point.x")),
                                              kespCAnimationKeyFrames::readNumber(child, QStringLiteral("point.y"))));
    }
    m_movementDetected = true;
    return true;
}

bool kespCAnimationObject::loadPositionsFromXml(QDomElement element)
{
    if (element.tagName() != QLatin1String("animationObjectPositionList"))
        return false;
    if (!m_frames.readPositionList(element))
        return false;
    // Loaded key frames already hold the position, so nothing new needs recording; an empty list
    // leaves the shape marked as moved. This has the last word over loadShapeFromXml() because the
    // list follows the shape in the written element.
    if (!m_frames.isEmpty())
        m_movementDetected = false;
    return true;
}
