#include "kespPicturePainters.h"

#include <QPainterPath>
#include <QtMath>

// Court pictures of the tactic board. The board is a 1280 x 720 scene whose
// default line-ups stand at fixed points, so each court is laid out in
// scene pixels at one uniform scale (real proportions, no stretching):
// full courts show the whole field; half courts show the attacking half from
// the goal at the top, cut by the bottom edge where the 16:9 frame ends.
// The pictures are drawn at 1.5 times the scene size for sharp scaling.

using namespace kespPalette;

namespace {

const int kSceneW = 1280;
const int kSceneH = 720;
const qreal kOversample = 1.5;

// Maps metres of a field onto scene pixels.
struct Field
{
    QPointF origin;   // scene point of the field's (0, 0) corner
    qreal ppm;        // scene pixels per metre
    bool rotated;     // true: x of the field runs down the picture (half courts)

    QPointF at(qreal x, qreal y) const
    {
        return rotated ? origin + QPointF(y * ppm, x * ppm) : origin + QPointF(x * ppm, y * ppm);
    }
    qreal len(qreal metres) const { return metres * ppm; }
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return QRectF(at(x, y), at(x + w, y + h)).normalized(); }
};

QImage courtCanvas()
{
    QImage image(int(kSceneW * kOversample), int(kSceneH * kOversample), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void beginScene(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(kOversample, kOversample);
}

QPen linePen(const QColor& c, qreal w, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(c, w, style, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

// An arc round (cx, cy) in field metres. Angles are in degrees in field
// space (0 along the length, 90 across), so the same call serves a field
// drawn lengthwise and one turned for a half court.
QPainterPath fieldArc(const Field& f, qreal cx, qreal cy, qreal r, qreal startDeg, qreal spanDeg)
{
    QPainterPath path;
    const int steps = std::max(8, int(std::abs(spanDeg) / 2));
    for (int i = 0; i <= steps; ++i) {
        const qreal a = qDegreesToRadians(startDeg + spanDeg * i / steps);
        const QPointF pt = f.at(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    return path;
}

// ---------------------------------------------------------------- handball

// Field coordinates: x along the length from the left goal line (0..40),
// y across from the upper side line (0..20). Goal posts at y = 8.5 and 11.5.
QPainterPath handballZone(const Field& f, qreal radius, bool leftGoal)
{
    // Quarter circles round the posts joined by a straight piece parallel to
    // the goal line.
    const qreal gx = leftGoal ? 0 : 40;
    QPainterPath path = fieldArc(f, gx, 8.5, radius, leftGoal ? -90 : 270, leftGoal ? 90 : -90);
    path.connectPath(fieldArc(f, gx, 11.5, radius, leftGoal ? 0 : 180, leftGoal ? 90 : -90));
    return path;
}

void drawHandball(QPainter& p, const Field& f, bool full)
{
    const QColor surround = darkGrey;
    const QColor floor = lightBlue;
    const QColor zone = blue;
    const QColor line = Qt::white;
    const qreal w = 3.2;

    p.fillRect(QRectF(0, 0, kSceneW, kSceneH), surround);
    const QRectF court = f.rect(0, 0, 40, 20);
    p.fillRect(court, floor);

    p.save();
    p.setClipRect(court);
    for (bool left : {true, false}) {
        if (!full && !left)
            continue;
        // the goal area is closed along the goal line
        QPainterPath goalArea = handballZone(f, 6, left);
        goalArea.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(zone);
        p.drawPath(goalArea);
        p.setBrush(Qt::NoBrush);
        p.setPen(linePen(line, w));
        p.drawPath(handballZone(f, 6, left));
        QPen dashed = linePen(line, w);
        dashed.setDashPattern({0.15 * f.ppm / w, 0.15 * f.ppm / w});
        p.setPen(dashed);
        p.drawPath(handballZone(f, 9, left));
        p.setPen(linePen(line, w));
        const qreal gx = left ? 0 : 40;
        const qreal s = left ? 1 : -1;
        p.drawLine(f.at(gx + s * 7, 9.5), f.at(gx + s * 7, 10.5));          // 7 m line
        p.drawLine(f.at(gx + s * 4, 9.925), f.at(gx + s * 4, 10.075));      // 4 m line
    }
    p.restore();

    p.setPen(linePen(line, w));
    p.setBrush(Qt::NoBrush);
    p.drawRect(court);
    if (full) {
        p.drawLine(f.at(20, 0), f.at(20, 20));
        for (qreal x : {15.5, 24.5})
            for (qreal y : {0.0, 20.0})
                p.drawLine(f.at(x, y), f.at(x, y + (y == 0 ? -0.3 : 0.3)));   // substitution lines
    }

    // goals: 3 m wide, 1 m deep, posts in the red and white of the rules
    for (bool left : {true, false}) {
        if (!full && !left)
            continue;
        const qreal gx = left ? 0 : 40;
        const qreal s = left ? -1 : 1;
        const QRectF goal = f.rect(std::min(gx, gx + s), 8.5, 1, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRect(goal);
        p.setPen(linePen(QColor(220, 40, 40), w * 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(f.at(gx, 8.5), f.at(gx + s, 8.5));
        p.drawLine(f.at(gx + s, 8.5), f.at(gx + s, 11.5));
        p.drawLine(f.at(gx + s, 11.5), f.at(gx, 11.5));
        p.setPen(linePen(Qt::white, w * 1.6, Qt::DashLine));
        p.drawLine(f.at(gx, 8.5), f.at(gx, 11.5));
    }
}

// ------------------------------------------------------------------ soccer

// Field coordinates: x along the length (0..105), y across (0..68).
void drawSoccer(QPainter& p, const Field& f, bool full)
{
    const QColor surround(58, 112, 62);
    const QColor grassA(78, 142, 80);
    const QColor grassB(88, 154, 88);
    const QColor line = Qt::white;
    const qreal w = 2.6;

    p.fillRect(QRectF(0, 0, kSceneW, kSceneH), surround);
    const QRectF pitch = f.rect(0, 0, 105, 68);
    for (int i = 0; i < 20; ++i)
        p.fillRect(f.rect(i * 5.25, 0, 5.25, 68), i % 2 ? grassA : grassB);
    p.setPen(linePen(line, w));
    p.setBrush(Qt::NoBrush);
    p.drawRect(pitch);
    p.drawLine(f.at(52.5, 0), f.at(52.5, 68));
    p.drawPath(fieldArc(f, 52.5, 34, 9.15, 0, 360));
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    p.drawEllipse(f.at(52.5, 34), f.len(0.25) + 1.5, f.len(0.25) + 1.5);

    for (bool left : {true, false}) {
        if (!full && !left)
            continue;
        const qreal gx = left ? 0 : 105;
        const qreal s = left ? 1 : -1;
        p.setPen(linePen(line, w));
        p.setBrush(Qt::NoBrush);
        p.drawRect(f.rect(std::min(gx, gx + s * 16.5), 34 - 20.16, 16.5, 40.32));   // penalty area
        p.drawRect(f.rect(std::min(gx, gx + s * 5.5), 34 - 9.16, 5.5, 18.32));      // goal area
        // penalty arc: the part of the 9.15 m circle round the mark outside the area
        const qreal half = qRadiansToDegrees(std::acos(5.5 / 9.15));
        p.drawPath(fieldArc(f, gx + s * 11, 34, 9.15, left ? -half : 180 - half, 2 * half));
        p.setPen(Qt::NoPen);
        p.setBrush(line);
        p.drawEllipse(f.at(gx + s * 11, 34), f.len(0.2) + 1.5, f.len(0.2) + 1.5);
        // goal, 7.32 m wide and 2 m deep behind the line
        const QRectF goal = f.rect(std::min(gx, gx - s * 2), 34 - 3.66, 2, 7.32);
        p.setBrush(QColor(255, 255, 255, 70));
        p.setPen(linePen(line, w));
        p.drawRect(goal);
    }
    // corner arcs
    p.setPen(linePen(line, w));
    p.setBrush(Qt::NoBrush);
    p.drawPath(fieldArc(f, 0, 0, 1, 0, 90));
    p.drawPath(fieldArc(f, 0, 68, 1, -90, 90));
    if (full) {
        p.drawPath(fieldArc(f, 105, 0, 1, 90, 90));
        p.drawPath(fieldArc(f, 105, 68, 1, 180, 90));
    }
}

// -------------------------------------------------------------- basketball

// Field coordinates: x along the length (0..28), y across (0..15). Basket
// centres 1.575 m in from the end lines.
void drawBasketball(QPainter& p, const Field& f, bool full)
{
    const QColor surround = darkGrey;
    const QColor wood(201, 154, 98);
    const QColor paint = lightBlue;
    const QColor line = Qt::white;
    const qreal w = 3.2;

    p.fillRect(QRectF(0, 0, kSceneW, kSceneH), surround);
    const QRectF court = f.rect(0, 0, 28, 15);
    p.fillRect(court, wood);

    p.save();
    p.setClipRect(court.adjusted(-2, -2, 2, 2));
    // centre circle (1.8 m radius) painted like the keys
    p.setPen(Qt::NoPen);
    p.setBrush(paint);
    p.drawPath(fieldArc(f, 14, 7.5, 1.8, 0, 360));

    for (bool left : {true, false}) {
        if (!full && !left)
            continue;
        const qreal ex = left ? 0 : 28;
        const qreal s = left ? 1 : -1;
        const qreal bx = ex + s * 1.575;
        // restricted area: 5.8 m long, 4.9 m wide
        const QRectF key = f.rect(std::min(ex, ex + s * 5.8), 7.5 - 2.45, 5.8, 4.9);
        p.setPen(Qt::NoPen);
        p.setBrush(paint);
        p.drawRect(key);
        p.setPen(linePen(line, w));
        p.setBrush(Qt::NoBrush);
        p.drawRect(key);
        // free-throw circle: solid outside the key, dashed inside
        p.drawPath(fieldArc(f, ex + s * 5.8, 7.5, 1.8, left ? -90 : 90, 180));
        QPen dashed = linePen(line, w);
        dashed.setDashPattern({0.35 * f.ppm / w, 0.3 * f.ppm / w});
        p.setPen(dashed);
        p.drawPath(fieldArc(f, ex + s * 5.8, 7.5, 1.8, left ? 90 : -90, 180));
        p.setPen(linePen(line, w));
        // three-point line: straight 0.9 m inside the side lines, then the
        // 6.75 m arc round the basket
        const qreal dy = 7.5 - 0.9;
        const qreal meet = std::sqrt(6.75 * 6.75 - dy * dy);
        const qreal aDeg = qRadiansToDegrees(std::atan2(dy, meet));
        p.drawLine(f.at(ex, 0.9), f.at(bx + s * meet, 0.9));
        p.drawLine(f.at(ex, 14.1), f.at(bx + s * meet, 14.1));
        p.drawPath(fieldArc(f, bx, 7.5, 6.75, left ? -aDeg : 180 + aDeg, left ? 2 * aDeg : -2 * aDeg));
        // no-charge semicircle, backboard and ring
        p.drawPath(fieldArc(f, bx, 7.5, 1.25, left ? -90 : 90, 180));
        p.drawLine(f.at(ex + s * 1.2, 6.6), f.at(ex + s * 1.2, 8.4));
        p.setPen(linePen(orange, w));
        p.drawPath(fieldArc(f, bx, 7.5, 0.225, 0, 360));
        // free-throw lane marks
        p.setPen(linePen(line, w));
        for (qreal along : {1.75, 2.6, 3.45, 4.3})
            for (qreal side : {-1.0, 1.0}) {
                const qreal y0 = 7.5 + side * 2.45;
                p.drawLine(f.at(ex + s * along, y0), f.at(ex + s * along, y0 + side * 0.1));
            }
    }
    p.restore();

    p.setPen(linePen(line, w));
    p.setBrush(Qt::NoBrush);
    p.drawRect(court);
    if (full) {
        p.drawLine(f.at(14, 0), f.at(14, 15));
        p.drawPath(fieldArc(f, 14, 7.5, 1.8, 0, 360));
    } else {
        p.drawPath(fieldArc(f, 14, 7.5, 1.8, 90, 180));
    }
}

// ------------------------------------------------------------- water polo

// Field coordinates: x along the length from the left goal line (0..30),
// y across (0..20); the water reaches 0.3 m behind each goal line. Lines at
// 2 m (red), 5 m (yellow) and 6 m (green) from each goal line and at half
// distance (white), repeated by the colours of the lane ropes at the sides.
void drawWaterpolo(QPainter& p, const Field& f, bool full)
{
    const QColor deck = lightGrey;
    const QColor water = lightBlue;
    const QColor red(214, 52, 52);
    const QColor yellow(246, 206, 46);
    const QColor green(62, 160, 84);
    const QColor white = Qt::white;
    const qreal w = 3.0;
    const qreal end = full ? 30.3 : 15.0;

    p.fillRect(QRectF(0, 0, kSceneW, kSceneH), deck);
    const QRectF pool = f.rect(-0.3, 0, end + 0.3, 20);
    p.fillRect(pool, water);
    p.setPen(linePen(QColor(160, 160, 160), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(pool);

    struct Mark { qreal at; QColor colour; };
    const Mark marks[] = {{2, red}, {5, yellow}, {6, green}};
    for (bool left : {true, false}) {
        if (!full && !left)
            continue;
        const qreal gx = left ? 0 : 30;
        const qreal s = left ? 1 : -1;
        p.setPen(linePen(white, w));
        p.drawLine(f.at(gx, 0), f.at(gx, 20));
        for (const Mark& m : marks) {
            QPen pen = linePen(m.colour, w);
            pen.setDashPattern({0.6 * f.ppm / w, 0.4 * f.ppm / w});
            p.setPen(pen);
            p.drawLine(f.at(gx + s * m.at, 0), f.at(gx + s * m.at, 20));
        }
        // goal: 3 m between the posts, its net 0.3 m behind the line
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawRect(f.rect(std::min(gx, gx - s * 0.3), 8.5, 0.3, 3));
        p.setPen(linePen(white, w * 1.8));
        p.setBrush(Qt::NoBrush);
        QPolygonF frame({f.at(gx, 8.5), f.at(gx - s * 0.3, 8.5), f.at(gx - s * 0.3, 11.5), f.at(gx, 11.5)});
        p.drawPolyline(frame);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawEllipse(f.at(gx, 8.5), 4, 4);
        p.drawEllipse(f.at(gx, 11.5), 4, 4);
    }
    if (full) {
        p.setPen(linePen(white, w));
        p.drawLine(f.at(15, 0), f.at(15, 20));
    }
    // lane ropes: red to 2 m, yellow to 5 m, green to 6 m, white beyond
    for (qreal y : {0.0, 20.0}) {
        const qreal step = 0.5;
        for (qreal x = -0.3; x < end - 0.01; x += step) {
            const qreal mid = x + step / 2;
            const qreal d = std::min(mid, 30 - mid);
            const QColor c = d < 2 ? red : d < 5 ? yellow : d < 6 ? green : white;
            p.setPen(QPen(QColor(90, 90, 90, 120), 1));
            p.setBrush(c);
            const qreal r = std::max<qreal>(4.0, f.len(0.12));
            p.drawEllipse(f.at(mid, y), r, r);
        }
    }
}

// ------------------------------------------------------------------ courts

QImage court(void (*draw)(QPainter&, const Field&, bool), const Field& f, bool full)
{
    QImage image = courtCanvas();
    QPainter p(&image);
    beginScene(p);
    draw(p, f, full);
    return image;
}

// ------------------------------------------------------------------- balls

QImage soccerBall()
{
    QImage image = kespCanvas(512);
    QPainter p(&image);
    kespBeginUnits(p, image);
    const QPointF c(50, 50);
    const qreal R = 47;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, R, R);
    QPainterPath clip;
    clip.addEllipse(c, R, R);
    p.setClipPath(clip);

    auto pentagon = [](QPointF centre, qreal r, qreal rotDeg) {
        QPolygonF poly;
        for (int i = 0; i < 5; ++i) {
            const qreal a = qDegreesToRadians(rotDeg + i * 72.0);
            poly << centre + QPointF(r * std::cos(a), r * std::sin(a));
        }
        return poly;
    };
    const QColor black(30, 30, 34);
    const QPolygonF middle = pentagon(c, 13, -90);
    QVector<QPolygonF> outer;
    for (int i = 0; i < 5; ++i) {
        const qreal a = -90 + 36 + i * 72.0;
        const QPointF centre = c + QPointF(39 * std::cos(qDegreesToRadians(a)), 39 * std::sin(qDegreesToRadians(a)));
        outer << pentagon(centre, 12.5, a + 180);
    }
    p.setPen(QPen(black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // seams: from each corner of the middle piece outwards, and on to the
    // two outer pieces beside it
    for (int i = 0; i < 5; ++i) {
        const QPointF v = middle[i];
        const QPointF mid = c + (v - c) * 2.05;
        p.drawLine(v, mid);
        const QPolygonF& left = outer[(i + 4) % 5];
        const QPolygonF& right = outer[i];
        auto nearest = [&](const QPolygonF& poly) {
            QPointF best = poly[0];
            for (const QPointF& q : poly)
                if (QLineF(q, mid).length() < QLineF(best, mid).length())
                    best = q;
            return best;
        };
        p.drawLine(mid, nearest(left));
        p.drawLine(mid, nearest(right));
        // outer seams towards the rim
        const QPointF rim = c + (v - c) * 4.2;
        p.drawLine(mid, rim);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(black);
    p.drawPolygon(middle);
    for (const QPolygonF& poly : outer)
        p.drawPolygon(poly);
    p.setClipping(false);
    p.setPen(QPen(black, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, R, R);
    return image;
}

QImage handballBall()
{
    QImage image = kespCanvas(512);
    QPainter p(&image);
    kespBeginUnits(p, image);
    const QPointF c(50, 50);
    const qreal R = 47;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, R, R);
    QPainterPath clip;
    clip.addEllipse(c, R, R);
    p.setClipPath(clip);
    // two sweeping panels
    QPainterPath band;
    band.moveTo(-5, 30);
    band.cubicTo(30, 10, 60, 60, 105, 40);
    band.lineTo(105, 62);
    band.cubicTo(60, 82, 30, 32, -5, 52);
    band.closeSubpath();
    p.setBrush(orange);
    p.drawPath(band);
    QPainterPath band2;
    band2.moveTo(-5, 62);
    band2.cubicTo(30, 42, 60, 92, 105, 72);
    band2.lineTo(105, 84);
    band2.cubicTo(60, 104, 30, 54, -5, 74);
    band2.closeSubpath();
    p.setBrush(darkBlue);
    p.drawPath(band2);
    // panel seams
    p.setPen(QPen(darkGrey, 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath seam;
    seam.moveTo(50, 3);
    seam.cubicTo(30, 30, 70, 70, 50, 97);
    p.drawPath(seam);
    QPainterPath seam2;
    seam2.moveTo(12, 22);
    seam2.cubicTo(40, 40, 30, 70, 20, 84);
    p.drawPath(seam2);
    QPainterPath seam3;
    seam3.moveTo(88, 18);
    seam3.cubicTo(66, 34, 74, 66, 84, 82);
    p.drawPath(seam3);
    p.setClipping(false);
    p.setPen(QPen(darkGrey, 2.5));
    p.drawEllipse(c, R, R);
    return image;
}

QImage basketBall()
{
    QImage image = kespCanvas(512);
    QPainter p(&image);
    kespBeginUnits(p, image);
    const QPointF c(50, 50);
    const qreal R = 47;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(228, 118, 38));
    p.drawEllipse(c, R, R);
    QPainterPath clip;
    clip.addEllipse(c, R, R);
    p.setClipPath(clip);
    const QColor seamColour(40, 26, 20);
    p.setPen(QPen(seamColour, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(50, 0), QPointF(50, 100));
    QPainterPath across;
    across.moveTo(0, 50);
    across.quadTo(50, 58, 100, 50);
    p.drawPath(across);
    QPainterPath left;
    left.moveTo(14, 12);
    left.cubicTo(34, 32, 34, 68, 14, 88);
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(86, 12);
    right.cubicTo(66, 32, 66, 68, 86, 88);
    p.drawPath(right);
    p.setClipping(false);
    p.setPen(QPen(seamColour, 2.6));
    p.drawEllipse(c, R, R);
    return image;
}

} // namespace

void kespAddCourtPictures(std::vector<kespPicture>& pictures)
{
    const QString dir = QStringLiteral("Resources/kespCourts/");

    // handball: 40 x 20 m; full at 30 px/m, half at 57 px/m from the goal line
    const Field handballFull{QPointF(40, 60), 30, false};
    const Field handballHalf{QPointF(640 - 10 * 57, 18) + QPointF(0, 0), 57, true};
    // soccer: 105 x 68 m; full at 10 px/m, half at 13.33 px/m (the half fits)
    const Field soccerFull{QPointF(640 - 525, 360 - 340), 10, false};
    const Field soccerHalf{QPointF(640 - 34 * (700.0 / 52.5), 15), 700.0 / 52.5, true};
    // basketball: 28 x 15 m; full at 42.86 px/m, half at 75 px/m
    const Field basketballFull{QPointF(40, 360 - 7.5 * (1200.0 / 28)), 1200.0 / 28, false};
    const Field basketballHalf{QPointF(640 - 7.5 * 75, 20), 75, true};
    // water polo: 30 x 20 m; full at 32 px/m, half at 60 px/m
    const Field waterpoloFull{QPointF(640 - 15 * 32, 360 - 10 * 32), 32, false};
    const Field waterpoloHalf{QPointF(640 - 10 * 60, 40), 60, true};

    pictures.push_back({dir + QStringLiteral("kespHandball_Full.png"), [=] { return court(drawHandball, handballFull, true); }});
    pictures.push_back({dir + QStringLiteral("kespHandball_Half.png"), [=] { return court(drawHandball, handballHalf, false); }});
    pictures.push_back({dir + QStringLiteral("kespSoccer_Full.png"), [=] { return court(drawSoccer, soccerFull, true); }});
    pictures.push_back({dir + QStringLiteral("kespSoccer_Half.png"), [=] { return court(drawSoccer, soccerHalf, false); }});
    pictures.push_back({dir + QStringLiteral("kespBasketball_Full.png"), [=] { return court(drawBasketball, basketballFull, true); }});
    pictures.push_back({dir + QStringLiteral("kespBasketball_Half.png"), [=] { return court(drawBasketball, basketballHalf, false); }});
    pictures.push_back({dir + QStringLiteral("kespWaterpolo_Full.png"), [=] { return court(drawWaterpolo, waterpoloFull, true); }});
    pictures.push_back({dir + QStringLiteral("kespWaterpolo_Half.png"), [=] { return court(drawWaterpolo, waterpoloHalf, false); }});
    pictures.push_back({dir + QStringLiteral("kespBall_Soccer.png"), soccerBall});
    pictures.push_back({dir + QStringLiteral("kespBall_Handball.png"), handballBall});
    pictures.push_back({dir + QStringLiteral("kespBall_Basketball.png"), basketBall});
}
