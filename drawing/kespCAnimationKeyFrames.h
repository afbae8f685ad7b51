#ifndef KESPCANIMATIONKEYFRAMES_H
#define KESPCANIMATIONKEYFRAMES_H

#include "kespIAnimationObject.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTextStream>

// The rules every drawing item shares: the key-frame table with its window
// test and interpolation, the scene-to-canvas mapping, identifiers, type
// strings and the common parts of the XML form. The items keep one (the line
// item two) and delegate to it, so that the rules exist once.
class kespCAnimationKeyFrames
{
public:
    // Half-width of the window around the key-frame span in which an item
    // still counts as having a position.
    static constexpr qint64 WINDOW_TOLERANCE_MS = 50;

    // Stores (t, position), replacing a key frame at t.
    void insert(qint64 t, const QPointF& position);
    void clear() { m_frames.clear(); }
    bool isEmpty() const { return m_frames.isEmpty(); }
    int count() const { return m_frames.size(); }
    bool contains(qint64 t) const { return m_frames.contains(t); }
    QPointF value(qint64 t) const { return m_frames.value(t); }
    const QMap<qint64, QPointF>& frames() const { return m_frames; }

    // first - 50 <= t <= last + 50; false without key frames.
    bool hasPosition(qint64 t) const;
    // Linear interpolation; clamped to the first / last key frame outside
    // the span; (0, 0) without key frames.
    QPointF position(qint64 t) const;

    // "DEBUG OUTPUT FOR <type>: <id>" and one "t; x; y;" line per key frame.
    void writeDebug(QTextStream& stream, const QString& typeString, const QString& id, qint64 offset) const;

    // One child "objectPosition" (time, pos.x, pos.y) per key frame.
    QDomElement createPositionList(QDomDocument& document, const QString& tagName) const;

    // Reads the "objectPosition" children of a position list into this
    // table. A child element of another name fails (what was read stays);
    // other node kinds are skipped.
    bool readPositionList(const QDomElement& list);

    // Uniform scale by the smaller ratio, centred; the point unchanged when a
    // side of either size is not positive. *scale receives the factor (1 then).
    static QPointF transformOriginToCanvas(const QPointF& point, const QSize& originSize, const QSize& canvasSize,
                                           double* scale = nullptr);
    static double canvasScale(const QSize& originSize, const QSize& canvasSize);
    static bool canMap(const QSize& originSize, const QSize& canvasSize);

    // Local time "yyyyMMddThhmmsszzz", "-" and the type string.
    static QString makeId(kespIAnimationObject::OBJECTTYPE type);
    static QString makeId(const QString& typeString);

    // The type string of every type; "OBJ_UNDEFINED" outside the table.
    static QString typeString(kespIAnimationObject::OBJECTTYPE type);
    // The type of a type string (case-sensitive); OBJ_UNDEFINED otherwise.
    static kespIAnimationObject::OBJECTTYPE typeForString(const QString& text);

    // The common attributes type, id, color, penSize, lineStyle.
    static void writeCommonAttributes(QDomElement& element, const QString& typeString, const QString& id,
                                      const QColor& color, int penSize, Qt::PenStyle lineStyle);
    static Qt::PenStyle readLineStyle(const QDomElement& element);
    // The penSize attribute; a width no drawing uses (below 0, above
    // MAX_PEN_SIZE) is held to that range so that it cannot overflow the
    // widths derived from it.
    static int readPenSize(const QDomElement& element);
    static constexpr int MAX_PEN_SIZE = 1000;
    // A decimal attribute; missing or malformed (also NaN, infinity) reads
    // 0, and a coordinate beyond MAX_COORDINATE is held to it.
    static double readNumber(const QDomElement& element, const QString& name);
    static constexpr double MAX_COORDINATE = 1e8;
    // The time of an "objectPosition", truncated toward zero; 0 beyond
    // kespCFileTimes::MAX_MS.
    static qint64 readTime(const QDomElement& element);
    static QString numberText(double value);

private:
    // Ordered by time: the window test and the interpolation look up the
    // neighbours of t, and the XML form lists the frames in time order.
    QMap<qint64, QPointF> m_frames;
};

#endif // KESPCANIMATIONKEYFRAMES_H
