/*
 * Maps times in milliseconds to positions for one drawing item, and holds the conversions the
 * items have in common. insert and readPositionList fill one time-sorted map; hasPosition tells
 * whether a time belongs to the item, and position interpolates between the neighbouring keys.
 * Writing and reading mirror each other: the text from createPositionList, writeCommonAttributes
 * and numberText is what the read functions take back, and these replace an unusable attribute
 * value instead of failing.
 */
#include "kespCAnimationKeyFrames.h"

#include "kespCFileTimes.h"

#include <QDateTime>
#include <QList>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <limits>

void kespCAnimationKeyFrames::insert(qint64 t, const QPointF& position)
{
    m_frames.insert(t, position);
}

bool kespCAnimationKeyFrames::hasPosition(qint64 t) const
{
    // An empty map has no first or last key to ask for, so this test comes first. Key frames at
    // 1000 and 2000 give a window from 950 to 2050; a single key frame at 1000 still covers 950 to
    // 1050.
    if (m_frames.isEmpty())
        return false;
    return t >= m_frames.firstKey() - WINDOW_TOLERANCE_MS && t <= m_frames.lastKey() + WINDOW_TOLERANCE_MS;
}

QPointF kespCAnimationKeyFrames::position(qint64 t) const
{
    if (m_frames.isEmpty())
        return QPointF(0, 0);
    const qint64 first = m_frames.firstKey();
    const qint64 last = m_frames.lastKey();
    // These two returns also make the lookup below valid: with t at or after the first key,
    // upperBound cannot return the beginning, so stepping back one entry is allowed.
    if (t < first)
        return m_frames.first();
    if (t > last)
        return m_frames.last();

    // The largest key <= t and the smallest key > t (last when none is).
    auto upperIt = m_frames.upperBound(t);
    auto lowerIt = std::prev(upperIt);
    const qint64 lower = lowerIt.key();
    const qint64 upper = upperIt == m_frames.constEnd() ? last : upperIt.key();

    // Stays 0 when t lies exactly on a key. Between 1000 at (0, 0) and 2000 at (100, 40), t = 1250
    // gives f = 250 / 1000 = 0.25 and the position (25, 10).
    double f = 0.0;
    if (t - lower > 0 && upper - lower > 0)
        f = double(t - lower) / double(upper - lower);
    const QPointF a = lowerIt.value();
    const QPointF b = m_frames.value(upper);
    return QPointF(a.x() + f * (b.x() - a.x()), a.y() + f * (b.y() - a.y()));
}

void kespCAnimationKeyFrames::writeDebug(QTextStream& stream, const QString& typeString, const QString& id,
                                         qint64 offset) const
{
    stream << "DEBUG OUTPUT FOR " << typeString << ": " << id << "\n";
    for (auto it = m_frames.constBegin(); it != m_frames.constEnd(); ++it) {
        stream << QString::number(it.key() - offset) << "; " << QString::number(it.value().x(), 'g', 6) << "; "
               << QString::number(it.value().y(), 'g', 6) << ";\n";
    }
}

QDomElement kespCAnimationKeyFrames::createPositionList(QDomDocument& document, const QString& tagName) const
{
    QDomElement list = document.createElement(tagName);
    for (auto it = m_frames.constBegin(); it != m_frames.constEnd(); ++it) {
        QDomElement position = document.createElement(QStringLiteral("objectPosition"));
        position.setAttribute(QStringLiteral("time"), QString::number(it.key()));
        position.setAttribute(QStringLiteral("pos.x"), numberText(it.value().x()));
        position.setAttribute(QStringLiteral("pos.y"), numberText(it.value().y()));
        list.appendChild(position);
    }
    return list;
}

// Entries are added to what the table already holds. Of two entries with the same time the later
// one wins, and entries with an unreadable time all land on key 0.
bool kespCAnimationKeyFrames::readPositionList(const QDomElement& list)
{
    for (QDomNode node = list.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement position = node.toElement();
        if (position.tagName() != QLatin1String("objectPosition"))
            return false;
        insert(readTime(position),
               QPointF(readNumber(position, QStringLiteral("pos.x")), readNumber(position, QStringLiteral("pos.y"))));
    }
    return true;
}

// A default-constructed QSize is -1 by -1 and fails this test, so passing one switches the mapping
// off.
bool kespCAnimationKeyFrames::canMap(const QSize& originSize, const QSize& canvasSize)
{
    return originSize.width() > 0 && originSize.height() > 0 && canvasSize.width() > 0 && canvasSize.height() > 0;
}

double kespCAnimationKeyFrames::canvasScale(const QSize& originSize, const QSize& canvasSize)
{
    if (!canMap(originSize, canvasSize))
        return 1.0;
    // The smaller ratio keeps the whole picture inside the canvas: 1920 x 1080 onto 960 x 600
    // gives min(0.5, 0.556) = 0.5.
    return std::min(double(canvasSize.width()) / double(originSize.width()),
                    double(canvasSize.height()) / double(originSize.height()));
}

QPointF kespCAnimationKeyFrames::transformOriginToCanvas(const QPointF& point, const QSize& originSize,
                                                         const QSize& canvasSize, double* scale)
{
    const double s = canvasScale(originSize, canvasSize);
    if (scale)
        *scale = s;
    if (!canMap(originSize, canvasSize))
        return point;
    // Centre maps to centre. From 1920 x 1080 to 960 x 600 the corner (0, 0) becomes (-960 * 0.5 +
    // 480, -540 * 0.5 + 300) = (0, 30), which leaves a band of 30 pixels above the picture. The
    // halves are integer divisions.
    return QPointF((point.x() - originSize.width() / 2) * s + canvasSize.width() / 2,
                   (point.y() - originSize.height() / 2) * s + canvasSize.height() / 2);
}

QString kespCAnimationKeyFrames::makeId(kespIAnimationObject::OBJECTTYPE type)
{
    return makeId(typeString(type));
}

QString kespCAnimationKeyFrames::makeId(const QString& typeString)
{
    // Groups and documents key their items by identifier, and a chain's
    // shape and its link (or quick input) are made within one millisecond:
    // every identifier takes a millisecond of its own, never before the last.
    static std::atomic<qint64> lastMs{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = lastMs.load();
    qint64 next = 0;
    // A failed exchange loads the currently stored value into previous, so next has to be computed
    // again inside the loop. Two calls at clock value 5000 get 5000 and 5001 if the last value was
    // lower; when the clock steps back, counting goes on from the last value.
    do {
        next = std::max(now, previous + 1);
    } while (!lastMs.compare_exchange_weak(previous, next));
    return QDateTime::fromMSecsSinceEpoch(next).toString(QStringLiteral("yyyyMMddThhmmsszzz")) + QLatin1Char('-')
           + typeString;
}

namespace {
struct TypeName
{
    kespIAnimationObject::OBJECTTYPE type;
    const char* name;
};

// One table serves both directions, so a new type needs a single row. The names end up in the type
// attribute of written elements; renaming one means that elements written earlier are no longer
// recognised.
const TypeName TYPE_NAMES[] = {
    {kespIAnimationObject::OBJ_LINE, "OBJ_LINE"},
    {kespIAnimationObject::OBJ_CURVE, "OBJ_CURVE"},
    {kespIAnimationObject::OBJ_SNAKELINE, "OBJ_SNAKELINE"},
    {kespIAnimationObject::OBJ_CHAINLINE, "OBJ_CHAINLINE"},
    {kespIAnimationObject::OBJ_CHAINLINE_SMALL, "OBJ_CHAINLINE_SMALL"},
    {kespIAnimationObject::OBJ_ARROW, "OBJ_ARROW"},
    {kespIAnimationObject::OBJ_CURVEARROW, "OBJ_CURVEARROW"},
    {kespIAnimationObject::OBJ_SNAKEARROW, "OBJ_SNAKEARROW"},
    {kespIAnimationObject::OBJ_RECT, "OBJ_RECT"},
    {kespIAnimationObject::OBJ_POLYGON, "OBJ_POLYGON"},
    {kespIAnimationObject::OBJ_NAMEITEM, "OBJ_NAMEITEM"},
    {kespIAnimationObject::OBJ_TEXTITEM, "OBJ_TEXTITEM"},
    {kespIAnimationObject::OBJ_CIRCLE, "OBJ_CIRCLE"},
    {kespIAnimationObject::OBJ_HIGHLIGHTELLIPSE, "OBJ_HIGHLIGHTELLIPSE"},
    {kespIAnimationObject::OBJ_HIGHLIGHTSPOT, "OBJ_HIGHLIGHTSPOT"},
    {kespIAnimationObject::OBJ_SPOT, "OBJ_SPOT"},
    {kespIAnimationObject::OBJ_CHAINELLIPSE, "OBJ_CHAINELLIPSE"},
    {kespIAnimationObject::OBJ_CHAINCIRCLE, "OBJ_CHAINCIRCLE"},
    {kespIAnimationObject::OBJ_PLAYERMOVE, "OBJ_PLAYERMOVE"},
    {kespIAnimationObject::OBJ_OBJECT_GROUP, "OBJ_OBJECT_GROUP"},
};
} // namespace

QString kespCAnimationKeyFrames::typeString(kespIAnimationObject::OBJECTTYPE type)
{
    for (const TypeName& entry : TYPE_NAMES) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("OBJ_UNDEFINED");
}

kespIAnimationObject::OBJECTTYPE kespCAnimationKeyFrames::typeForString(const QString& text)
{
    for (const TypeName& entry : TYPE_NAMES) {
        if (text == QLatin1String(entry.name))
            return entry.type;
    }
    return kespIAnimationObject::OBJ_UNDEFINED;
}

void kespCAnimationKeyFrames::writeCommonAttributes(QDomElement& element, const QString& typeString, const QString& id,
                                                    const QColor& color, int penSize, Qt::PenStyle lineStyle)
{
    element.setAttribute(QStringLiteral("type"), typeString);
    element.setAttribute(QStringLiteral("id"), id);
    // QColor::name() yields #rrggbb without alpha, so an item with a see-through colour has to set
    // its alpha again after reading.
    element.setAttribute(QStringLiteral("color"), color.name());
    element.setAttribute(QStringLiteral("penSize"), QString::number(penSize));
    // A style other than Qt::DashLine is stored as 0 and comes back as a solid line.
    element.setAttribute(QStringLiteral("lineStyle"), lineStyle == Qt::DashLine ? QStringLiteral("1") : QStringLiteral("0"));
}

Qt::PenStyle kespCAnimationKeyFrames::readLineStyle(const QDomElement& element)
{
    return element.attribute(QStringLiteral("lineStyle")).toInt() != 0 ? Qt::DashLine : Qt::SolidLine;
}

int kespCAnimationKeyFrames::readPenSize(const QDomElement& element)
{
    // Missing or unreadable text converts to 0, which lies within the range; 5000 becomes 1000 and
    // -3 becomes 0.
    const int penSize = element.attribute(QStringLiteral("penSize")).toInt();
    return std::clamp(penSize, 0, MAX_PEN_SIZE);
}

namespace {
double readFinite(const QDomElement& element, const QString& name)
{
    bool ok = false;
    const double value = element.attribute(name).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0.0;
    return value;
}
} // namespace

double kespCAnimationKeyFrames::readNumber(const QDomElement& element, const QString& name)
{
    // Qt's dash stroker never finishes a shape whose coordinates are so
    // large that one dash no longer changes them; no drawing reaches this
    // far, so a damaged file's value is held to the range.
    return std::clamp(readFinite(element, name), -MAX_COORDINATE, MAX_COORDINATE);
}

qint64 kespCAnimationKeyFrames::readTime(const QDomElement& element)
{
    // The time bypasses readNumber, whose coordinate limit of 1e8 would cut times beyond about
    // 27.8 hours. Dropping the fraction turns 1500.9 into 1500.
    const double value = std::trunc(readFinite(element, QStringLiteral("time")));
    // A time no video reaches reads as 0 like any other unreadable number,
    // instead of overflowing the cast or the differences between key frames.
    if (!(std::fabs(value) <= double(kespCFileTimes::MAX_MS)))
        return 0;
    return static_cast<qint64>(value);
}

QString kespCAnimationKeyFrames::numberText(double value)
{
    // The shortest text that reads back as the same double, so that a
    // written item reads back unchanged.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
