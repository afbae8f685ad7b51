#include "kespPicturePainters.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QtMath>

// The look: action icons are flat discs with a white symbol; the colour of
// the disc carries the state (dark blue normal, orange selected or "on",
// grey for the grey variants). The orange disc takes a dark-blue symbol,
// since white on orange is too faint. Pressed variants sit a little deeper:
// a darker disc, a ring of shade and a slightly smaller symbol.
// Symbols are drawn in a 100 x 100 unit box around the centre (50, 50) with
// strokes of 7 to 9 units, so that they still read at 19 pixels.

using namespace kespPalette;

QImage kespCanvas(int px)
{
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void kespBeginUnits(QPainter& p, const QImage& image, qreal units)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.scale(image.width() / units, image.height() / units);
}

QFont kespPictureFont(qreal pixelSize, bool bold)
{
    static QString boldFamily;
    static QString regularFamily;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const char* boldFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
        const char* regularFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
        for (const char* f : boldFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f));
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                boldFamily = QFontDatabase::applicationFontFamilies(id).first();
        }
        for (const char* f : regularFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f));
            if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
                regularFamily = QFontDatabase::applicationFontFamilies(id).first();
        }
    }
    QFont font(bold ? (boldFamily.isEmpty() ? QStringLiteral("Sans") : boldFamily)
                    : (regularFamily.isEmpty() ? QStringLiteral("Sans") : regularFamily));
    font.setBold(bold);
    font.setPointSizeF(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

namespace {

struct Ink
{
    QColor fg;
};
using Glyph = std::function<void(QPainter&, const Ink&)>;

// ---------------------------------------------------------------- helpers

void stroke(QPainter& p, const Ink& ink, qreal w)
{
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(ink.fg, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void fill(QPainter& p, const Ink& ink)
{
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.fg);
}

void fillStroke(QPainter& p, const Ink& ink, qreal w)
{
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(ink.fg, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink.fg);
}

// Cuts holes into the symbol layer (the disc below shows through).
void punchFill(QPainter& p)
{
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
}

void punchStroke(QPainter& p, qreal w, Qt::PenCapStyle cap = Qt::RoundCap)
{
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, w, Qt::SolidLine, cap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

QPointF unit(QPointF v)
{
    const qreal len = std::hypot(v.x(), v.y());
    return len > 0 ? v / len : QPointF(1, 0);
}

void arrowHead(QPainter& p, const Ink& ink, QPointF tip, QPointF dir, qreal len, qreal half)
{
    const QPointF d = unit(dir);
    const QPointF n(-d.y(), d.x());
    const QPointF base = tip - d * len;
    fillStroke(p, ink, 2.5);
    p.drawPolygon(QPolygonF({tip, base + n * half, base - n * half}));
}

// A straight arrow whose head ends exactly at `to`.
void arrowLine(QPainter& p, const Ink& ink, QPointF from, QPointF to, qreal w, qreal head = 17,
               Qt::PenStyle style = Qt::SolidLine)
{
    const QPointF d = unit(to - from);
    stroke(p, ink, w);
    QPen pen = p.pen();
    pen.setStyle(style);
    if (style != Qt::SolidLine)
        pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(from, to - d * head * 0.7);
    arrowHead(p, ink, to, d, head, head * 0.62);
}

// A path drawn as an arrow: the line stops under the head, the head follows
// the path's direction at its end.
void pathArrow(QPainter& p, const Ink& ink, const QPainterPath& path, qreal w, qreal head = 17,
               Qt::PenStyle style = Qt::SolidLine)
{
    const qreal length = path.length();
    const qreal stop = path.percentAtLength(std::max<qreal>(0, length - head * 0.7));
    QPolygonF line;
    const int steps = 96;
    for (int i = 0; i <= steps; ++i)
        line << path.pointAtPercent(stop * i / steps);
    stroke(p, ink, w);
    QPen pen = p.pen();
    pen.setStyle(style);
    if (style != Qt::SolidLine)
        pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawPolyline(line);
    const QPointF tip = path.pointAtPercent(1.0);
    const QPointF back = path.pointAtPercent(path.percentAtLength(std::max<qreal>(0, length - head)));
    arrowHead(p, ink, tip, tip - back, head, head * 0.62);
}

QPainterPath arcPath(QPointF c, qreal r, qreal startDeg, qreal spanDeg)
{
    QPainterPath path;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    path.arcMoveTo(box, startDeg);
    path.arcTo(box, startDeg, spanDeg);
    return path;
}

void centredText(QPainter& p, const Ink& ink, const QString& text, QPointF centre, qreal size,
                 bool bold = true)
{
    QPainterPath path;
    path.addText(0, 0, kespPictureFont(size, bold), text);
    const QRectF br = path.boundingRect();
    path.translate(centre - br.center());
    fill(p, ink);
    p.drawPath(path);
}

QPolygonF star(QPointF c, qreal outer, qreal inner, int points = 5)
{
    QPolygonF poly;
    for (int i = 0; i < points * 2; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        const qreal a = -M_PI / 2 + i * M_PI / points;
        poly << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return poly;
}

void person(QPainter& p, const Ink& ink, QPointF headCentre, qreal s)
{
    fill(p, ink);
    p.drawEllipse(headCentre, s * 0.2, s * 0.2);
    const QRectF body(headCentre.x() - s * 0.36, headCentre.y() + s * 0.26, s * 0.72, s * 0.9);
    p.drawPie(body, 0, 180 * 16);
}

void pencil(QPainter& p, const Ink& ink, QPointF centre, qreal len, qreal width, qreal angleDeg = -45)
{
    p.save();
    p.translate(centre);
    p.rotate(angleDeg);
    fill(p, ink);
    const qreal half = width / 2;
    const qreal body = len * 0.62;
    const qreal tip = len * 0.26;
    // body, with a cut for the ferrule
    p.drawRoundedRect(QRectF(-len / 2 + tip, -half, body + len * 0.12, width), 2, 2);
    p.drawPolygon(QPolygonF({QPointF(-len / 2 + tip + 0.5, -half), QPointF(-len / 2 + tip + 0.5, half),
                             QPointF(-len / 2, 0)}));
    punchStroke(p, 3, Qt::FlatCap);
    const qreal cut = -len / 2 + tip + body;
    p.drawLine(QPointF(cut, -half - 1), QPointF(cut, half + 1));
    p.restore();
}

void documentShape(QPainter& p, const Ink& ink, QRectF r, qreal fold = 12)
{
    fill(p, ink);
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
    punchFill(p);
    p.drawPolygon(QPolygonF({QPointF(r.right() - fold + 2.5, r.top()), QPointF(r.right(), r.top()),
                             QPointF(r.right(), r.top() + fold - 2.5)}));
}

void plusMark(QPainter& p, const Ink& ink, QPointF c, qreal half, qreal w)
{
    stroke(p, ink, w);
    p.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

// A small plus on a punched ring, for "add something" icons.
void badgePlus(QPainter& p, const Ink& ink, QPointF c)
{
    punchFill(p);
    p.drawEllipse(c, 15, 15);
    fill(p, ink);
    p.drawEllipse(c, 11.5, 11.5);
    punchStroke(p, 4.5, Qt::FlatCap);
    p.drawLine(QPointF(c.x() - 6.5, c.y()), QPointF(c.x() + 6.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 6.5), QPointF(c.x(), c.y() + 6.5));
}

void cylinder(QPainter& p, const Ink& ink, QRectF r)
{
    const qreal ry = r.width() * 0.2;
    fill(p, ink);
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), 2 * ry));
    p.drawRect(QRectF(r.left(), r.top() + ry, r.width(), r.height() - 2 * ry));
    p.drawEllipse(QRectF(r.left(), r.bottom() - 2 * ry, r.width(), 2 * ry));
    punchStroke(p, 3);
    for (qreal y : {r.top() + ry, r.top() + ry + (r.height() - 2 * ry) / 2.0}) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(r.left(), y, r.width(), 2 * ry), 180);
        arc.arcTo(QRectF(r.left(), y, r.width(), 2 * ry), 180, 180);
        p.drawPath(arc);
    }
}

void trashCan(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(26, 29, 48, 7), 2, 2);
    p.drawRoundedRect(QRectF(42, 23, 16, 8), 2, 2);
    p.drawPolygon(QPolygonF({QPointF(31, 39), QPointF(69, 39), QPointF(65, 77), QPointF(35, 77)}));
    punchStroke(p, 3.5);
    for (qreal x : {42.0, 50.0, 58.0})
        p.drawLine(QPointF(x, 46), QPointF(x, 70));
}

void floppy(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    QPainterPath body;
    body.moveTo(26, 26);
    body.lineTo(64, 26);
    body.lineTo(74, 36);
    body.lineTo(74, 74);
    body.lineTo(26, 74);
    body.closeSubpath();
    p.drawPath(body);
    punchFill(p);
    p.drawRect(QRectF(35, 26, 24, 15));
    p.drawRoundedRect(QRectF(33, 51, 34, 23), 2, 2);
    fill(p, ink);
    p.drawRect(QRectF(50, 29, 6, 9));
}

void tagShape(QPainter& p, const Ink& ink, QRectF r)
{
    fill(p, ink);
    const qreal point = r.height() / 2;
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 3);
    path.quadTo(r.left(), r.top(), r.left() + 3, r.top());
    path.lineTo(r.right() - point, r.top());
    path.lineTo(r.right(), r.center().y());
    path.lineTo(r.right() - point, r.bottom());
    path.lineTo(r.left() + 3, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 3);
    path.closeSubpath();
    p.drawPath(path);
    punchFill(p);
    p.drawEllipse(QPointF(r.left() + r.height() * 0.33, r.center().y()), r.height() * 0.13, r.height() * 0.13);
}

void folder(QPainter& p, const Ink& ink, bool open)
{
    fill(p, ink);
    QPainterPath back;
    back.moveTo(24, 30);
    back.lineTo(42, 30);
    back.lineTo(47, 36);
    back.lineTo(74, 36);
    back.lineTo(74, 72);
    back.lineTo(24, 72);
    back.closeSubpath();
    p.drawPath(back);
    if (open) {
        punchFill(p);
        p.drawPolygon(QPolygonF({QPointF(31, 46), QPointF(82, 46), QPointF(74, 75), QPointF(20, 75)}));
        fill(p, ink);
        p.drawPolygon(QPolygonF({QPointF(34, 49.5), QPointF(78, 49.5), QPointF(71.5, 72), QPointF(25, 72)}));
    }
}

void monitor(QPainter& p, const Ink& ink, QRectF screen)
{
    stroke(p, ink, 6);
    p.drawRoundedRect(screen, 3, 3);
    fill(p, ink);
    p.drawRect(QRectF(screen.center().x() - 4, screen.bottom() + 2, 8, 7));
    p.drawRoundedRect(QRectF(screen.center().x() - 13, screen.bottom() + 8, 26, 5), 2, 2);
}

void loopArrows(QPainter& p, const Ink& ink)
{
    QPainterPath top;
    top.moveTo(26, 56);
    top.lineTo(26, 46);
    top.quadTo(26, 34, 38, 34);
    top.lineTo(72, 34);
    pathArrow(p, ink, top, 7, 15);
    QPainterPath bottom;
    bottom.moveTo(74, 44);
    bottom.lineTo(74, 54);
    bottom.quadTo(74, 66, 62, 66);
    bottom.lineTo(28, 66);
    pathArrow(p, ink, bottom, 7, 15);
}

void speaker(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawPolygon(QPolygonF({QPointF(22, 40), QPointF(34, 40), QPointF(50, 26), QPointF(50, 74),
                             QPointF(34, 60), QPointF(22, 60)}));
}

void gear(QPainter& p, const Ink& ink, QPointF c, qreal r)
{
    fill(p, ink);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawRect(QRectF(-r * 0.22, -r * 1.25, r * 0.44, r * 0.6));
        p.restore();
    }
    p.drawEllipse(c, r, r);
    punchFill(p);
    p.drawEllipse(c, r * 0.42, r * 0.42);
}

void camera(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(22, 36, 56, 38), 6, 6);
    p.drawRoundedRect(QRectF(38, 28, 24, 12), 3, 3);
    punchFill(p);
    p.drawEllipse(QPointF(50, 55), 13, 13);
    fill(p, ink);
    p.drawEllipse(QPointF(50, 55), 7.5, 7.5);
    punchFill(p);
    p.drawEllipse(QPointF(69, 44), 2.6, 2.6);
}

void videoCamera(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(20, 36, 42, 30), 5, 5);
    p.drawPolygon(QPolygonF({QPointF(60, 51), QPointF(80, 38), QPointF(80, 64)}));
}

void liveDot(QPainter& p, QPointF c, qreal r)
{
    punchFill(p);
    p.drawEllipse(c, r + 3.5, r + 3.5);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(c, r, r);
}

void keyCap(QPainter& p, const QString& label)
{
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(darkGrey, 4));
    p.setBrush(lightLightGrey);
    p.drawRoundedRect(QRectF(12, 12, 76, 76), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(lightGrey);
    p.drawRoundedRect(QRectF(14, 74, 72, 12), 8, 8);
    p.setBrush(lightLightGrey);
    p.drawRoundedRect(QRectF(16, 16, 68, 62), 9, 9);
    centredText(p, Ink{darkBlue}, label, QPointF(50, 46), 42);
}

// ------------------------------------------------------------ the symbols

void gPlay(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 6);
    p.drawPolygon(QPolygonF({QPointF(39, 29), QPointF(39, 71), QPointF(73, 50)}));
}
void gPause(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(32, 28, 13, 44), 3, 3);
    p.drawRoundedRect(QRectF(55, 28, 13, 44), 3, 3);
}
void gStop(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(31, 31, 38, 38), 5, 5);
}
void gFwd(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(25, 33), QPointF(25, 67), QPointF(50, 50)}));
    p.drawPolygon(QPolygonF({QPointF(50, 33), QPointF(50, 67), QPointF(75, 50)}));
}
void gRwd(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(75, 33), QPointF(75, 67), QPointF(50, 50)}));
    p.drawPolygon(QPolygonF({QPointF(50, 33), QPointF(50, 67), QPointF(25, 50)}));
}
void gJumpEnd(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(30, 32), QPointF(30, 68), QPointF(58, 50)}));
    p.drawRoundedRect(QRectF(62, 31, 9, 38), 2, 2);
}
void gJumpStart(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(70, 32), QPointF(70, 68), QPointF(42, 50)}));
    p.drawRoundedRect(QRectF(29, 31, 9, 38), 2, 2);
}
void gSound(QPainter& p, const Ink& ink)
{
    speaker(p, ink);
    stroke(p, ink, 6);
    p.drawPath(arcPath(QPointF(52, 50), 11, -45, 90));
    p.drawPath(arcPath(QPointF(52, 50), 22, -48, 96));
}
void gMute(QPainter& p, const Ink& ink)
{
    speaker(p, ink);
    stroke(p, ink, 6.5);
    p.drawLine(QPointF(60, 41), QPointF(77, 59));
    p.drawLine(QPointF(77, 41), QPointF(60, 59));
}
void gUp(QPainter& p, const Ink& ink) { arrowLine(p, ink, QPointF(50, 75), QPointF(50, 24), 9, 24); }
void gDown(QPainter& p, const Ink& ink) { arrowLine(p, ink, QPointF(50, 25), QPointF(50, 76), 9, 24); }
void gLeft(QPainter& p, const Ink& ink) { arrowLine(p, ink, QPointF(75, 50), QPointF(24, 50), 9, 24); }
void gRight(QPainter& p, const Ink& ink) { arrowLine(p, ink, QPointF(25, 50), QPointF(76, 50), 9, 24); }
void gUpTop(QPainter& p, const Ink& ink)
{
    arrowLine(p, ink, QPointF(50, 76), QPointF(50, 36), 8.5, 22);
    stroke(p, ink, 8);
    p.drawLine(QPointF(30, 26), QPointF(70, 26));
}
void gDownEnd(QPainter& p, const Ink& ink)
{
    arrowLine(p, ink, QPointF(50, 24), QPointF(50, 64), 8.5, 22);
    stroke(p, ink, 8);
    p.drawLine(QPointF(30, 74), QPointF(70, 74));
}
void bracket(QPainter& p, const Ink& ink, qreal x, bool left)
{
    stroke(p, ink, 7.5);
    const qreal dx = left ? 10 : -10;
    p.drawPolyline(QPolygonF({QPointF(x + dx, 27), QPointF(x, 27), QPointF(x, 73), QPointF(x + dx, 73)}));
}
void gTagLeft(QPainter& p, const Ink& ink)
{
    bracket(p, ink, 29, true);
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(47, 35), QPointF(47, 65), QPointF(71, 50)}));
}
void gTagRight(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(29, 35), QPointF(29, 65), QPointF(53, 50)}));
    bracket(p, ink, 71, false);
}
void gTagClear(QPainter& p, const Ink& ink)
{
    bracket(p, ink, 26, true);
    bracket(p, ink, 74, false);
    stroke(p, ink, 7);
    p.drawLine(QPointF(41, 41), QPointF(59, 59));
    p.drawLine(QPointF(59, 41), QPointF(41, 59));
}
void gUpdate(QPainter& p, const Ink& ink)
{
    pathArrow(p, ink, arcPath(QPointF(50, 50), 22, 160, -150), 7.5, 16);
    pathArrow(p, ink, arcPath(QPointF(50, 50), 22, -20, -150), 7.5, 16);
}
void gCancel(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 9.5);
    p.drawLine(QPointF(32, 32), QPointF(68, 68));
    p.drawLine(QPointF(68, 32), QPointF(32, 68));
}
void gHotTrue(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(star(QPointF(50, 52), 28, 12));
}
void gHotFalse(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 5.5);
    p.drawPolygon(star(QPointF(50, 52), 26, 11.5));
}
void gFilter(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(25, 28), QPointF(75, 28), QPointF(56, 50), QPointF(56, 72),
                             QPointF(44, 65), QPointF(44, 50)}));
}
void gTag(QPainter& p, const Ink& ink) { tagShape(p, ink, QRectF(22, 32, 58, 36)); }
void gDelete(QPainter& p, const Ink& ink) { trashCan(p, ink); }
void gExport(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 7.5);
    p.drawPolyline(QPolygonF({QPointF(27, 52), QPointF(27, 73), QPointF(73, 73), QPointF(73, 52)}));
    arrowLine(p, ink, QPointF(50, 62), QPointF(50, 22), 8, 20);
}
void gAdd(QPainter& p, const Ink& ink) { plusMark(p, ink, QPointF(50, 50), 22, 10); }
void gRemove(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 10);
    p.drawLine(QPointF(28, 50), QPointF(72, 50));
}
void gEdit(QPainter& p, const Ink& ink)
{
    pencil(p, ink, QPointF(51, 49), 56, 14);
    stroke(p, ink, 5);
    p.drawLine(QPointF(27, 76), QPointF(48, 76));
}
void gSave(QPainter& p, const Ink& ink) { floppy(p, ink); }
void gUndo(QPainter& p, const Ink& ink)
{
    QPainterPath path;
    path.moveTo(70, 72);
    path.cubicTo(80, 48, 64, 32, 44, 36);
    path.lineTo(26, 40);
    pathArrow(p, ink, path, 8, 20);
}
void gRedo(QPainter& p, const Ink& ink)
{
    QPainterPath path;
    path.moveTo(30, 72);
    path.cubicTo(20, 48, 36, 32, 56, 36);
    path.lineTo(74, 40);
    pathArrow(p, ink, path, 8, 20);
}
void gScreenshot(QPainter& p, const Ink& ink) { camera(p, ink); }
void gBeamerOn(QPainter& p, const Ink& ink)
{
    monitor(p, ink, QRectF(22, 28, 46, 32));
    punchFill(p);
    p.drawEllipse(QPointF(66, 34), 14, 14);
    arrowLine(p, ink, QPointF(52, 48), QPointF(78, 22), 6.5, 16);
}
void gBeamerOff(QPainter& p, const Ink& ink)
{
    monitor(p, ink, QRectF(22, 28, 46, 32));
    punchFill(p);
    p.drawEllipse(QPointF(66, 34), 14, 14);
    arrowLine(p, ink, QPointF(78, 22), QPointF(53, 47), 6.5, 16);
}
void gPaint(QPainter& p, const Ink& ink)
{
    pencil(p, ink, QPointF(56, 42), 50, 13);
    stroke(p, ink, 5.5);
    QPainterPath squiggle;
    squiggle.moveTo(24, 74);
    squiggle.cubicTo(32, 62, 38, 80, 46, 70);
    squiggle.cubicTo(50, 65, 56, 72, 62, 70);
    p.drawPath(squiggle);
}
void gExcelExport(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(22, 28, 38, 44), 3, 3);
    punchStroke(p, 3, Qt::FlatCap);
    p.drawLine(QPointF(22, 42), QPointF(60, 42));
    p.drawLine(QPointF(22, 56), QPointF(60, 56));
    p.drawLine(QPointF(38, 28), QPointF(38, 72));
    punchFill(p);
    p.drawRect(QRectF(58, 40, 26, 20));
    arrowLine(p, ink, QPointF(54, 50), QPointF(80, 50), 6.5, 15);
}
void gUncheck(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 6.5);
    p.drawRoundedRect(QRectF(28, 28, 44, 44), 7, 7);
    stroke(p, ink, 7);
    p.drawLine(QPointF(40, 50), QPointF(60, 50));
}
void gTreeView(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 4.5);
    p.drawPolyline(QPolygonF({QPointF(31, 34), QPointF(31, 66), QPointF(44, 66)}));
    p.drawLine(QPointF(31, 50), QPointF(44, 50));
    fill(p, ink);
    p.drawRoundedRect(QRectF(23, 24, 16, 13), 2.5, 2.5);
    p.drawRoundedRect(QRectF(44, 44, 33, 12), 2.5, 2.5);
    p.drawRoundedRect(QRectF(44, 60, 33, 12), 2.5, 2.5);
    p.drawRoundedRect(QRectF(44, 25, 33, 10), 2.5, 2.5);
}
void gGridView(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    for (qreal x : {27.0, 53.0})
        for (qreal y : {27.0, 53.0})
            p.drawRoundedRect(QRectF(x, y, 20, 20), 3, 3);
}
void gAddPlayer(QPainter& p, const Ink& ink)
{
    person(p, ink, QPointF(43, 37), 40);
    badgePlus(p, ink, QPointF(67, 62));
}
void gAddCategory(QPainter& p, const Ink& ink)
{
    tagShape(p, ink, QRectF(20, 26, 50, 32));
    badgePlus(p, ink, QPointF(66, 64));
}
void gShortCut(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 5);
    p.drawRoundedRect(QRectF(19, 32, 62, 36), 5, 5);
    fill(p, ink);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i)
            p.drawRoundedRect(QRectF(26 + i * 10.2, 38.5 + row * 9, 7, 6), 1.2, 1.2);
    p.drawRoundedRect(QRectF(34, 57, 32, 5.5), 1.2, 1.2);
}
void gSyncTime(QPainter& p, const Ink& ink)
{
    pathArrow(p, ink, arcPath(QPointF(50, 50), 26, 120, -300), 6, 14);
    stroke(p, ink, 5.5);
    p.drawLine(QPointF(50, 50), QPointF(50, 35));
    p.drawLine(QPointF(50, 50), QPointF(61, 50));
}
void gExclamation(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawPolygon(QPolygonF({QPointF(44, 24), QPointF(56, 24), QPointF(53.5, 60), QPointF(46.5, 60)}));
    p.drawEllipse(QPointF(50, 71), 6, 6);
}
void gQuotation(QPainter& p, const Ink& ink)
{
    centredText(p, ink, QStringLiteral("?"), QPointF(50, 50), 58);
}
void gProgress(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 5.5);
    p.drawLine(QPointF(31, 25), QPointF(69, 25));
    p.drawLine(QPointF(31, 75), QPointF(69, 75));
    QPainterPath glass;
    glass.moveTo(35, 26);
    glass.lineTo(65, 26);
    glass.cubicTo(65, 40, 54, 44, 54, 50);
    glass.cubicTo(54, 56, 65, 60, 65, 74);
    glass.lineTo(35, 74);
    glass.cubicTo(35, 60, 46, 56, 46, 50);
    glass.cubicTo(46, 44, 35, 40, 35, 26);
    stroke(p, ink, 5);
    p.drawPath(glass);
    fill(p, ink);
    p.drawPolygon(QPolygonF({QPointF(38, 72), QPointF(62, 72), QPointF(50, 60)}));
    p.drawPolygon(QPolygonF({QPointF(42, 36), QPointF(58, 36), QPointF(50, 45)}));
}
void gRepeat(QPainter& p, const Ink& ink) { loopArrows(p, ink); }
void gAddSeparator(QPainter& p, const Ink& ink)
{
    // two list entries with a separator put between them
    fill(p, ink);
    p.drawRoundedRect(QRectF(22, 25, 40, 12), 3, 3);
    p.drawRoundedRect(QRectF(22, 63, 40, 12), 3, 3);
    QPen dash(ink.fg, 5, Qt::SolidLine, Qt::FlatCap);
    dash.setDashPattern({1.2, 0.8});
    p.setPen(dash);
    p.drawLine(QPointF(22, 50), QPointF(62, 50));
    badgePlus(p, ink, QPointF(70, 50));
}
void gOpenProject(QPainter& p, const Ink& ink) { folder(p, ink, true); }
void gNewProject(QPainter& p, const Ink& ink)
{
    documentShape(p, ink, QRectF(28, 22, 38, 52), 13);
    badgePlus(p, ink, QPointF(66, 66));
}
void gAnalyseSeveral(QPainter& p, const Ink& ink)
{
    documentShape(p, ink, QRectF(36, 20, 36, 46), 11);
    punchFill(p);
    p.drawRect(QRectF(23, 30, 42, 54));
    documentShape(p, ink, QRectF(26, 33, 36, 46), 11);
}
void gSemiLive(QPainter& p, const Ink& ink)
{
    documentShape(p, ink, QRectF(26, 24, 40, 52), 13);
    punchStroke(p, 4, Qt::FlatCap);
    for (qreal y : {44.0, 54.0, 64.0})
        p.drawLine(QPointF(33, y), QPointF(57, y));
    liveDot(p, QPointF(68, 64), 9);
}
void gTacticsBoard(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 5);
    p.drawRoundedRect(QRectF(20, 28, 60, 44), 4, 4);
    stroke(p, ink, 4.5);
    p.drawEllipse(QPointF(35, 58), 6.5, 6.5);
    p.drawLine(QPointF(59, 36), QPointF(69, 46));
    p.drawLine(QPointF(69, 36), QPointF(59, 46));
    QPainterPath move;
    move.moveTo(38, 48);
    move.quadTo(44, 36, 55, 41);
    pathArrow(p, ink, move, 3.5, 9, Qt::SolidLine);
}
void gImportDb(QPainter& p, const Ink& ink)
{
    cylinder(p, ink, QRectF(22, 26, 36, 50));
    punchFill(p);
    p.drawRect(QRectF(56, 22, 30, 40));
    arrowLine(p, ink, QPointF(80, 30), QPointF(62, 48), 6.5, 15);
}
void gExportDb(QPainter& p, const Ink& ink)
{
    cylinder(p, ink, QRectF(22, 26, 36, 50));
    punchFill(p);
    p.drawRect(QRectF(56, 22, 30, 40));
    arrowLine(p, ink, QPointF(62, 48), QPointF(80, 30), 6.5, 15);
}
void gMinimize(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 10);
    p.drawLine(QPointF(32, 64), QPointF(68, 64));
}
void gCourtFull(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 5);
    p.drawRect(QRectF(19, 31, 62, 38));
    p.drawLine(QPointF(50, 31), QPointF(50, 69));
    p.drawEllipse(QPointF(50, 50), 7, 7);
    p.drawPath(arcPath(QPointF(19, 50), 11, 90, -180));
    p.drawPath(arcPath(QPointF(81, 50), 11, 90, 180));
}
void gCourtHalf(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 5);
    p.drawRect(QRectF(24, 31, 52, 38));
    p.drawPath(arcPath(QPointF(50, 31), 15, 180, 180));
    p.drawPath(arcPath(QPointF(50, 69), 9, 0, 180));
}
void gColorPick(QPainter& p, const Ink& ink)
{
    p.save();
    p.translate(50, 50);
    p.rotate(45);
    fill(p, ink);
    p.drawRoundedRect(QRectF(-7, -34, 14, 15), 5, 5);   // bulb
    p.drawRect(QRectF(-11, -21, 22, 5));                // collar
    p.drawRect(QRectF(-4.5, -16, 9, 30));               // tube
    p.drawPolygon(QPolygonF({QPointF(-4.5, 14), QPointF(4.5, 14), QPointF(0, 24)}));
    p.restore();
    fill(p, ink);
    QPainterPath drop;
    drop.moveTo(30, 58);
    drop.cubicTo(36, 68, 38, 72, 30, 76);
    drop.cubicTo(22, 72, 24, 68, 30, 58);
    p.drawPath(drop);
}
void gLiveRecording(QPainter& p, const Ink& ink)
{
    videoCamera(p, ink);
    liveDot(p, QPointF(30, 34), 8);
}
void gLiveTagging(QPainter& p, const Ink& ink)
{
    tagShape(p, ink, QRectF(20, 34, 56, 34));
    liveDot(p, QPointF(70, 33), 8);
}
void gRecord(QPainter& p, const Ink&)
{
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(QPointF(50, 50), 20, 20);
}
void gRecordPause(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(30, 30, 11, 40), 2.5, 2.5);
    p.drawRoundedRect(QRectF(48, 30, 11, 40), 2.5, 2.5);
    liveDot(p, QPointF(68, 66), 8);
}
void gExportAutomation(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 7);
    p.drawPolyline(QPolygonF({QPointF(24, 50), QPointF(24, 72), QPointF(50, 72)}));
    arrowLine(p, ink, QPointF(44, 58), QPointF(44, 22), 7.5, 18);
    punchFill(p);
    p.drawEllipse(QPointF(66, 63), 19, 19);
    gear(p, ink, QPointF(66, 63), 10);
}
void gAnimation(QPainter& p, const Ink& ink)
{
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(40, 24), QPointF(40, 52), QPointF(63, 38)}));
    stroke(p, ink, 4.5);
    p.drawLine(QPointF(22, 68), QPointF(78, 68));
    fill(p, ink);
    for (qreal x : {30.0, 50.0, 70.0}) {
        p.drawPolygon(QPolygonF({QPointF(x, 59), QPointF(x + 8, 68), QPointF(x, 77), QPointF(x - 8, 68)}));
    }
}
void filmFrame(QPainter& p, const Ink& ink, QRectF r)
{
    fill(p, ink);
    p.drawRoundedRect(r, 3, 3);
    punchFill(p);
    p.drawRect(r.adjusted(6, 8, -6, -8));
    for (qreal y = r.top() + 2.5; y < r.bottom() - 2; y += 8.5) {
        p.drawRect(QRectF(r.left() + 1.5, y, 3, 3.5));
        p.drawRect(QRectF(r.right() - 4.5, y, 3, 3.5));
    }
}
void gNextFrame(QPainter& p, const Ink& ink)
{
    filmFrame(p, ink, QRectF(20, 28, 32, 44));
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(60, 36), QPointF(60, 64), QPointF(80, 50)}));
}
void gPreviousFrame(QPainter& p, const Ink& ink)
{
    filmFrame(p, ink, QRectF(48, 28, 32, 44));
    fillStroke(p, ink, 4);
    p.drawPolygon(QPolygonF({QPointF(40, 36), QPointF(40, 64), QPointF(20, 50)}));
}

// Drawing tools: the symbol shows the item the tool draws.
void gDrawLine(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 7.5);
    p.drawLine(QPointF(27, 73), QPointF(73, 27));
}
void gDrawArrow(QPainter& p, const Ink& ink) { arrowLine(p, ink, QPointF(26, 74), QPointF(75, 25), 7, 22); }
void gDrawCurvedArrow(QPainter& p, const Ink& ink)
{
    QPainterPath path;
    path.moveTo(25, 73);
    path.cubicTo(24, 40, 44, 27, 76, 29);
    pathArrow(p, ink, path, 7, 21);
}
void gDrawSnakeArrow(QPainter& p, const Ink& ink)
{
    QPainterPath path;
    path.moveTo(20, 50);
    for (int i = 1; i <= 60; ++i) {
        const qreal x = 20 + i * (60.0 / 60);
        path.lineTo(x, 50 - 10 * std::sin((x - 20) / 48.0 * 2 * M_PI) * std::min(1.0, (80 - x) / 14.0));
    }
    path.lineTo(81, 50);
    pathArrow(p, ink, path, 6.5, 19);
}
void gDrawRectangle(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 7);
    p.drawRoundedRect(QRectF(25, 31, 50, 38), 2, 2);
}
void gDrawEllipse(QPainter& p, const Ink& ink)
{
    QColor soft = ink.fg;
    soft.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(QPointF(50, 50), 27, 19);
    stroke(p, ink, 6.5);
    p.drawEllipse(QPointF(50, 50), 27, 19);
}
void gDrawFreehand(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 7);
    QPainterPath path;
    path.moveTo(22, 62);
    path.cubicTo(28, 30, 40, 30, 42, 52);
    path.cubicTo(44, 74, 58, 74, 60, 50);
    path.cubicTo(62, 32, 72, 30, 78, 40);
    p.drawPath(path);
}
void gDrawPolygon(QPainter& p, const Ink& ink)
{
    const QPolygonF poly({QPointF(29, 71), QPointF(24, 39), QPointF(50, 25), QPointF(76, 42), QPointF(65, 72)});
    stroke(p, ink, 6);
    p.drawPolygon(poly);
    fill(p, ink);
    for (const QPointF& pt : poly)
        p.drawEllipse(pt, 6, 6);
}
void gDrawText(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRect(QRectF(26, 25, 48, 11));
    p.drawRect(QRectF(44, 25, 12, 50));
    p.drawRect(QRectF(37, 68, 26, 7));
}
// The ring items lie on the floor: a flat ellipse open at the top (the
// highlight), only its lower half (chain ellipse), or under a light cone.
void floorRing(QPainter& p, const Ink& ink, QPointF c, qreal rx, qreal ry, qreal w, bool lowerHalfOnly = false)
{
    stroke(p, ink, w);
    const QRectF box(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    if (lowerHalfOnly)
        p.drawArc(box, 185 * 16, 170 * 16);
    else
        p.drawArc(box, 165 * 16, 210 * 16);
}
void lightCone(QPainter& p, const Ink& ink, qreal top, QPointF c, qreal rx)
{
    QColor soft = ink.fg;
    soft.setAlphaF(0.38);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    QPainterPath cone;
    cone.moveTo(c.x() - 7, top);
    cone.lineTo(c.x() + 7, top);
    cone.lineTo(c.x() + rx, c.y());
    cone.arcTo(QRectF(c.x() - rx, c.y() - rx * 0.36, 2 * rx, rx * 0.72), 0, -180);
    cone.closeSubpath();
    p.drawPath(cone);
}
void gDrawHighlightEllipse(QPainter& p, const Ink& ink)
{
    person(p, ink, QPointF(50, 31), 40);
    punchFill(p);
    p.drawRect(QRectF(20, 62, 60, 30));
    floorRing(p, ink, QPointF(50, 64), 29, 11, 6.5);
}
void gDrawSpot(QPainter& p, const Ink& ink)
{
    lightCone(p, ink, 12, QPointF(50, 66), 27);
    QColor soft = ink.fg;
    soft.setAlphaF(0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(QPointF(50, 66), 27, 10);
    stroke(p, ink, 3.5);
    p.drawArc(QRectF(23, 56, 54, 20), 180 * 16, 180 * 16);
    fill(p, ink);
    p.drawRoundedRect(QRectF(40, 8, 20, 8), 3, 3);
}
void gDrawSpotEllipse(QPainter& p, const Ink& ink)
{
    lightCone(p, ink, 12, QPointF(50, 68), 27);
    fill(p, ink);
    p.drawRoundedRect(QRectF(40, 8, 20, 8), 3, 3);
    person(p, ink, QPointF(50, 41), 27);
    punchFill(p);
    p.drawRect(QRectF(30, 66, 40, 20));
    floorRing(p, ink, QPointF(50, 68), 28, 10, 6);
}
// Chains: links joined by lines; ellipse links are flat, circle links round.
void chain(QPainter& p, const Ink& ink, qreal rx, qreal ry)
{
    const QPointF links[] = {QPointF(24, 64), QPointF(50, 38), QPointF(76, 64)};
    stroke(p, ink, 4.5);
    p.drawLine(links[0], links[1]);
    p.drawLine(links[1], links[2]);
    punchFill(p);
    for (const QPointF& c : links)
        p.drawEllipse(c, rx, ry);
    stroke(p, ink, 5.5);
    for (const QPointF& c : links)
        p.drawEllipse(c, rx, ry);
}
void gDrawChainEllipse(QPainter& p, const Ink& ink) { chain(p, ink, 14, 6.5); }
void gDrawChainCircle(QPainter& p, const Ink& ink) { chain(p, ink, 10, 10); }
void gDrawNamingItem(QPainter& p, const Ink& ink)
{
    fill(p, ink);
    p.drawRoundedRect(QRectF(20, 26, 60, 26), 6, 6);
    p.drawPolygon(QPolygonF({QPointF(43, 51), QPointF(57, 51), QPointF(50, 60)}));
    p.drawEllipse(QPointF(50, 70), 7, 7);
    punchStroke(p, 5);
    p.drawLine(QPointF(30, 39), QPointF(70, 39));
}
void gDrawMovePlayer(QPainter& p, const Ink& ink)
{
    person(p, ink, QPointF(30, 38), 34);
    arrowLine(p, ink, QPointF(48, 54), QPointF(80, 54), 5.5, 15, Qt::DashLine);
}
void gDrawMovePlayerArrow(QPainter& p, const Ink& ink)
{
    person(p, ink, QPointF(30, 40), 32);
    QPainterPath path;
    path.moveTo(46, 62);
    path.quadTo(58, 28, 79, 30);
    pathArrow(p, ink, path, 5.5, 15);
}
void gDrawMouseGrab(QPainter& p, const Ink& ink)
{
    stroke(p, ink, 6);
    p.drawLine(QPointF(50, 34), QPointF(50, 66));
    p.drawLine(QPointF(34, 50), QPointF(66, 50));
    for (const QPointF& d : {QPointF(0, -1), QPointF(0, 1), QPointF(-1, 0), QPointF(1, 0)})
        arrowHead(p, ink, QPointF(50, 50) + d * 27, d, 13, 10);
}

// --------------------------------------------------------------- variants

enum class Disc { Blue, Orange, Grey };

QColor discColour(Disc d, bool pressed)
{
    switch (d) {
    case Disc::Orange: return pressed ? QColor(214, 146, 28) : orange;
    case Disc::Grey: return pressed ? QColor(104, 104, 104) : grey;
    case Disc::Blue: break;
    }
    return pressed ? QColor(42, 64, 104) : darkBlue;
}

QColor symbolColour(Disc d) { return d == Disc::Orange ? darkBlue : QColor(Qt::white); }

QImage glyphLayer(const Glyph& g, const QColor& fg, int px, qreal scale = 1.0, QPointF shift = QPointF())
{
    QImage image = kespCanvas(px);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.translate(50 + shift.x(), 50 + shift.y());
    p.scale(scale, scale);
    p.translate(-50, -50);
    g(p, Ink{fg});
    return image;
}

QImage discIcon(const Glyph& g, Disc d, bool pressed)
{
    QImage image = kespCanvas(128);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.setPen(Qt::NoPen);
    p.setBrush(discColour(d, pressed));
    p.drawEllipse(QPointF(50, 50), 47, 47);
    if (pressed) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 70), 3.5));
        p.drawEllipse(QPointF(50, 50.8), 44.5, 44.5);
    }
    const QImage layer = glyphLayer(g, symbolColour(d), 128, pressed ? 0.9 : 1.0,
                                    pressed ? QPointF(0, 1.5) : QPointF());
    p.resetTransform();
    p.drawImage(0, 0, layer);
    return image;
}

// The pressed look of a picture without a disc: a little darker.
QImage darkened(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(qRed(c) * 78 / 100, qGreen(c) * 78 / 100, qBlue(c) * 78 / 100, qAlpha(c));
        }
    }
    return image;
}

QImage dropArrow(int direction, const QColor& colour)
{
    // direction: 0 down, 1 up, 2 left, 3 right
    QImage image = kespCanvas(64);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.translate(50, 50);
    p.rotate(direction == 0 ? 0 : direction == 1 ? 180 : direction == 2 ? 90 : -90);
    p.setPen(QPen(colour, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(-32, -16), QPointF(32, -16), QPointF(0, 22)}));
    return image;
}

QImage checkIndicator(bool checked)
{
    QImage image = kespCanvas(64);
    QPainter p(&image);
    kespBeginUnits(p, image);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(darkBlue);
        p.drawRoundedRect(QRectF(4, 4, 92, 92), 18, 18);
        p.setPen(QPen(Qt::white, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(25, 52), QPointF(42, 69), QPointF(76, 32)}));
    } else {
        p.setPen(QPen(lightBlue, 7));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(5.5, 5.5, 89, 89), 16, 16);
    }
    return image;
}

QImage radioIndicator(bool checked)
{
    QImage image = kespCanvas(64);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.setPen(QPen(checked ? darkBlue : lightBlue, 8));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 50), 44, 44);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(darkBlue);
        p.drawEllipse(QPointF(50, 50), 24, 24);
    }
    return image;
}

// The corner mark of buttons that open a menu: as large as the button's
// picture, transparent but for a wedge in its corner, outside the disc.
QImage menuIndicator(bool topLeft)
{
    QImage image = kespCanvas(128);
    QPainter p(&image);
    kespBeginUnits(p, image);
    if (!topLeft) {
        p.translate(100, 100);
        p.rotate(180);
    }
    p.setPen(QPen(darkGrey, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(darkGrey);
    p.drawPolygon(QPolygonF({QPointF(2, 2), QPointF(27, 2), QPointF(2, 27)}));
    return image;
}

// The handle of the play-rate slider shows the rate itself.
QImage speedHandle(const QString& whole, const QString& numerator, const QString& denominator)
{
    QImage image = kespCanvas(60);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(darkBlue);
    p.drawEllipse(QPointF(50, 50), 46, 46);
    const Ink white{Qt::white};
    if (!whole.isEmpty()) {
        const qreal size = whole.size() <= 2 ? 44 : 34;
        centredText(p, white, whole, QPointF(50, 51), size);
    } else {
        centredText(p, white, numerator, QPointF(35, 36), 30);
        centredText(p, white, denominator, QPointF(64, 65), 30);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(62, 24), QPointF(38, 76));
    }
    return image;
}

QImage sliderHandle()
{
    QImage image = kespCanvas(32);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.setPen(QPen(Qt::white, 8));
    p.setBrush(darkBlue);
    p.drawEllipse(QPointF(50, 50), 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(QPointF(50, 50), 16, 16);
    return image;
}

QImage lineArt(bool dashed)
{
    QImage image = kespCanvas(128);
    QPainter p(&image);
    kespBeginUnits(p, image);
    QPen pen(darkBlue, 10, Qt::SolidLine, Qt::FlatCap);
    if (dashed)
        pen.setDashPattern({1.6, 1.0});
    p.setPen(pen);
    p.drawLine(QPointF(10, 50), QPointF(90, 50));
    return image;
}

QImage penSize(qreal radius)
{
    QImage image = kespCanvas(128);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.setPen(Qt::NoPen);
    p.setBrush(darkBlue);
    p.drawEllipse(QPointF(50, 50), radius, radius);
    return image;
}

// The template of the colour button's swatch: pure white where the chosen
// colour goes, pure black where the frame turns grey. Drawn without
// smoothing, since the swatch keys on these exact colours.
QImage colourPickTemplate()
{
    QImage image = kespCanvas(128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(1.28, 1.28);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(8, 8, 84, 84), 16, 16);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(16, 16, 68, 68), 10, 10);
    return image;
}

QImage cursorPicture(bool mask)
{
    // A round brush tip of 32 x 32 pixels: white ring, red centre; the mask
    // covers both.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(mask ? Qt::black : Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (mask) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4, 4, 24, 24));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QRectF(9, 9, 14, 14));
    }
    p.end();
    return mask ? image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : image;
}

QImage productLogo()
{
    QImage image = kespCanvas(512);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.setPen(Qt::NoPen);
    p.setBrush(darkBlue);
    p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
    // a court seen from above: goal-area arc, centre line and a ball
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(16, 24, 68, 52));
    p.drawLine(QPointF(50, 24), QPointF(50, 76));
    p.drawPath(arcPath(QPointF(16, 50), 14, 90, -180));
    p.drawPath(arcPath(QPointF(84, 50), 14, 90, 180));
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(QPointF(50, 50), 9, 9);
    return image;
}

QImage makerLogo()
{
    QImage image = kespCanvas(512);
    QPainter p(&image);
    kespBeginUnits(p, image);
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(QPointF(50, 50), 47, 47);
    p.setPen(QPen(darkBlue, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(29, 33), QPointF(50, 70), QPointF(71, 33)}));
    return image;
}

QImage makerText()
{
    QImage image(720, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // mark
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawEllipse(QPointF(100, 100), 70, 70);
    p.setPen(QPen(darkBlue, 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(69, 76), QPointF(100, 131), QPointF(131, 76)}));
    // word
    QFont font = kespPictureFont(104, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QPainterPath word;
    word.addText(0, 0, font, QStringLiteral("velmora"));
    // fit the word into the room right of the mark, whatever the font's metrics
    const QRectF br = word.boundingRect();
    const qreal scale = std::min(490.0 / br.width(), 110.0 / br.height());
    QTransform fit;
    fit.translate(205, 100);
    fit.scale(scale, scale);
    fit.translate(-br.left(), -br.center().y());
    word = fit.map(word);
    p.setPen(Qt::NoPen);
    p.setBrush(lightLightGrey);
    p.drawPath(word);
    return image;
}

// ------------------------------------------------------------ the registry

class Registry
{
public:
    std::vector<kespPicture> pictures;

    void add(const QString& path, std::function<QImage()> draw)
    {
        for (const kespPicture& existing : pictures)
            if (existing.path == path)
                return;   // several icon numbers share one file
        pictures.push_back({path, std::move(draw)});
    }

    void icon(const QString& file, Glyph g, Disc d = Disc::Blue)
    {
        add(QStringLiteral("Resources/kespIcons/") + file, [g, d] { return discIcon(g, d, false); });
        add(QStringLiteral("Resources/kespIcons/pressed/") + file, [g, d] { return discIcon(g, d, true); });
    }

    void plain(const QString& file, std::function<QImage()> draw, bool withPressed = true)
    {
        add(QStringLiteral("Resources/kespIcons/") + file, draw);
        if (withPressed)
            add(QStringLiteral("Resources/kespIcons/pressed/") + file, [draw] { return darkened(draw()); });
    }

    void tool(const QString& base, Glyph g)
    {
        icon(base + QStringLiteral("_b.png"), g, Disc::Blue);
        icon(base + QStringLiteral("_o.png"), g, Disc::Orange);
    }

    // A drawing-menu entry: the tool's symbol alone, dark blue.
    void menuEntry(const QString& file, Glyph g)
    {
        add(QStringLiteral("Resources/kespIcons/") + file,
            [g] { return glyphLayer(g, darkBlue, 128); });
    }
};

} // namespace

std::vector<kespPicture> kespAllPictures()
{
    Registry r;

    // logos
    r.plain(QStringLiteral("tollendLogo.png"), productLogo);
    r.plain(QStringLiteral("velmoraLogo.png"), makerLogo);
    r.plain(QStringLiteral("velmoraText.png"), makerText);

    // transport
    r.icon(QStringLiteral("kespPlay.png"), gPlay);
    r.icon(QStringLiteral("kespPause.png"), gPause);
    r.icon(QStringLiteral("kespStop.png"), gStop);
    r.icon(QStringLiteral("kespFwd.png"), gFwd);
    r.icon(QStringLiteral("kespRwd.png"), gRwd);
    r.icon(QStringLiteral("kespJumpEnd.png"), gJumpEnd);
    r.icon(QStringLiteral("kespJumpStart.png"), gJumpStart);
    r.icon(QStringLiteral("kespSound.png"), gSound);
    r.icon(QStringLiteral("kespMute.png"), gMute);

    // list and tag actions
    r.icon(QStringLiteral("kespMoveUp.png"), gUp);
    r.icon(QStringLiteral("kespMoveDown.png"), gDown);
    r.icon(QStringLiteral("kespUpTop.png"), gUpTop);
    r.icon(QStringLiteral("kespDownEnd.png"), gDownEnd);
    r.icon(QStringLiteral("kespTagClear.png"), gTagClear);
    r.icon(QStringLiteral("kespTagLeft.png"), gTagLeft);
    r.icon(QStringLiteral("kespTagRight.png"), gTagRight);
    r.icon(QStringLiteral("kespUpdate.png"), gUpdate);
    r.icon(QStringLiteral("kespCancel.png"), gCancel);
    r.icon(QStringLiteral("kespHotSzeneTrue.png"), gHotTrue, Disc::Orange);
    r.icon(QStringLiteral("kespHotSzeneFalse.png"), gHotFalse);
    r.icon(QStringLiteral("kespFilter.png"), gFilter);
    r.icon(QStringLiteral("kespTag.png"), gTag);
    r.icon(QStringLiteral("kespDeleteGray.png"), gDelete, Disc::Grey);
    r.icon(QStringLiteral("kespDeleteOrange.png"), gDelete, Disc::Orange);
    r.icon(QStringLiteral("kespExport.png"), gExport);
    r.icon(QStringLiteral("kespAdd.png"), gAdd);
    r.icon(QStringLiteral("kespRemove.png"), gRemove);
    r.icon(QStringLiteral("kespDelete.png"), gDelete);
    r.icon(QStringLiteral("kespEdit.png"), gEdit);
    r.icon(QStringLiteral("kespSave.png"), gSave);
    r.icon(QStringLiteral("kespMoveLeft.png"), gLeft);
    r.icon(QStringLiteral("kespMoveRight.png"), gRight);
    r.icon(QStringLiteral("kespUndo.png"), gUndo);
    r.icon(QStringLiteral("kespScreenshot.png"), gScreenshot);
    r.icon(QStringLiteral("kespBeamerOn.png"), gBeamerOn);
    r.icon(QStringLiteral("kespBeamerOff.png"), gBeamerOff);
    r.icon(QStringLiteral("kespPaintOn.png"), gPaint, Disc::Orange);
    r.icon(QStringLiteral("kespPaintOff.png"), gPaint);
    r.icon(QStringLiteral("kespExcelExport.png"), gExcelExport);
    r.icon(QStringLiteral("kespUncheck.png"), gUncheck);
    r.icon(QStringLiteral("kespUndoGray.png"), gUndo, Disc::Grey);
    r.icon(QStringLiteral("kespRedoGray.png"), gRedo, Disc::Grey);
    r.icon(QStringLiteral("kespTreeView.png"), gTreeView);
    r.icon(QStringLiteral("kespGridView.png"), gGridView);
    r.icon(QStringLiteral("kespAddPlayer.png"), gAddPlayer);
    r.icon(QStringLiteral("kespAddCategory.png"), gAddCategory);
    r.icon(QStringLiteral("kespShortCut.png"), gShortCut);
    r.icon(QStringLiteral("kespSyncTime.png"), gSyncTime);

    // message and progress
    r.icon(QStringLiteral("kespExclamation.png"), gExclamation);
    r.icon(QStringLiteral("kespQuotation.png"), gQuotation);
    r.icon(QStringLiteral("kespProgress.png"), gProgress);

    // repeat and separator
    r.icon(QStringLiteral("kespRepeatOn.png"), gRepeat, Disc::Orange);
    r.icon(QStringLiteral("kespRepeatOff.png"), gRepeat);
    r.icon(QStringLiteral("kespAddSeparator.png"), gAddSeparator);

    // projects
    r.icon(QStringLiteral("kespOpenProject.png"), gOpenProject);
    r.icon(QStringLiteral("kespNewProject.png"), gNewProject);
    r.icon(QStringLiteral("kespAnalyseSeveralProjects.png"), gAnalyseSeveral);
    r.icon(QStringLiteral("kespSemiLiveProject.png"), gSemiLive);

    // cursor bitmaps
    r.plain(QStringLiteral("kespPaintCursorMask.bmp"), [] { return cursorPicture(true); });
    r.plain(QStringLiteral("kespPaintCursorWhiteRed.bmp"), [] { return cursorPicture(false); });

    // orange variants and recording
    r.icon(QStringLiteral("kespTagLeftOrange.png"), gTagLeft, Disc::Orange);
    r.icon(QStringLiteral("kespTagRightOrange.png"), gTagRight, Disc::Orange);
    r.icon(QStringLiteral("kespTagClearOrange.png"), gTagClear, Disc::Orange);
    r.icon(QStringLiteral("kespAddOrange.png"), gAdd, Disc::Orange);
    r.icon(QStringLiteral("kespExportOrange.png"), gExport, Disc::Orange);
    r.icon(QStringLiteral("kespFilterOrange.png"), gFilter, Disc::Orange);
    r.icon(QStringLiteral("kespSaveOrange.png"), gSave, Disc::Orange);
    r.icon(QStringLiteral("kespMoveLeftOrange.png"), gLeft, Disc::Orange);
    r.icon(QStringLiteral("kespMoveRightOrange.png"), gRight, Disc::Orange);
    r.icon(QStringLiteral("kespExportAutomation.png"), gExportAutomation);
    r.icon(QStringLiteral("kespRecord.png"), gRecord);
    r.icon(QStringLiteral("kespRecordPause.png"), gRecordPause);

    // drawing tools: "_b" normal (dark-blue disc), "_o" selected (orange disc)
    r.tool(QStringLiteral("kespDrawLine"), gDrawLine);
    r.tool(QStringLiteral("kespDrawArrow"), gDrawArrow);
    r.tool(QStringLiteral("kespDrawCurvedArrow"), gDrawCurvedArrow);
    r.tool(QStringLiteral("kespDrawRectangle"), gDrawRectangle);
    r.tool(QStringLiteral("kespDrawEllipse"), gDrawEllipse);
    r.tool(QStringLiteral("kespDrawFreehand"), gDrawFreehand);
    r.tool(QStringLiteral("kespDrawSnakeArrow"), gDrawSnakeArrow);
    r.tool(QStringLiteral("kespDrawPolygon"), gDrawPolygon);
    r.tool(QStringLiteral("kespDrawText"), gDrawText);
    r.tool(QStringLiteral("kespDrawHighlightEllipse"), gDrawHighlightEllipse);
    r.tool(QStringLiteral("kespDrawSpot"), gDrawSpot);
    r.tool(QStringLiteral("kespDrawSpotEllipse"), gDrawSpotEllipse);
    r.tool(QStringLiteral("kespDrawChainEllipse"), gDrawChainEllipse);
    r.tool(QStringLiteral("kespDrawChainCircle"), gDrawChainCircle);
    r.icon(QStringLiteral("kespAnimation.png"), gAnimation);
    r.icon(QStringLiteral("kespNextFrame.png"), gNextFrame);
    r.icon(QStringLiteral("kespPreviousFrame.png"), gPreviousFrame);
    r.tool(QStringLiteral("kespDrawNamingItem"), gDrawNamingItem);
    r.tool(QStringLiteral("kespDrawMovePlayer"), gDrawMovePlayer);
    r.tool(QStringLiteral("kespDrawMovePlayerArrow"), gDrawMovePlayerArrow);
    r.tool(QStringLiteral("kespDrawMouseGrab"), gDrawMouseGrab);

    // tactics and databases
    r.icon(QStringLiteral("kespTactics.png"), gTacticsBoard);
    r.icon(QStringLiteral("kespTacticsChecked.png"), gTacticsBoard, Disc::Orange);
    r.icon(QStringLiteral("kespImportDatabase.png"), gImportDb);
    r.icon(QStringLiteral("kespExportDatabase.png"), gExportDb);

    // arrows of menus, combo and spin boxes, scroll bars
    const struct { const char* name; int direction; } arrows[] = {
        {"DropDown", 0}, {"DropUp", 1}, {"DropLeft", 2}, {"DropRight", 3}};
    for (const auto& a : arrows) {
        const int dir = a.direction;
        const QString stem = QStringLiteral("kesp") + QLatin1String(a.name);
        r.plain(stem + QStringLiteral("Blue.png"), [dir] { return dropArrow(dir, darkBlue); });
        r.plain(stem + QStringLiteral("Orange.png"), [dir] { return dropArrow(dir, orange); });
        r.plain(stem + QStringLiteral("Gray.png"), [dir] { return dropArrow(dir, grey); });
    }

    // check and radio indicators
    r.plain(QStringLiteral("kespChecked.png"), [] { return checkIndicator(true); });
    r.plain(QStringLiteral("kespUnchecked.png"), [] { return checkIndicator(false); });
    r.plain(QStringLiteral("kespRadioChecked.png"), [] { return radioIndicator(true); });
    r.plain(QStringLiteral("kespRadioUnchecked.png"), [] { return radioIndicator(false); });

    // dialog and court
    r.icon(QStringLiteral("kespMinimize.png"), gMinimize);
    r.icon(QStringLiteral("kespEditGray.png"), gEdit, Disc::Grey);
    r.icon(QStringLiteral("kespCourt_Full.png"), gCourtFull);
    r.icon(QStringLiteral("kespCourt_Half.png"), gCourtHalf);

    // colour picker
    r.icon(QStringLiteral("kespColorPick.png"), gColorPick);
    // the template keys on pure white and black, so its pressed copy stays as it is
    r.plain(QStringLiteral("colorPick.png"), colourPickTemplate, false);
    r.add(QStringLiteral("Resources/kespIcons/pressed/colorPick.png"), colourPickTemplate);

    // live
    r.icon(QStringLiteral("kespLiveRecording.png"), gLiveRecording);
    r.icon(QStringLiteral("kespLiveTagging.png"), gLiveTagging);

    // keys
    r.plain(QStringLiteral("kespKey1.png"), [] {
        QImage i = kespCanvas(128); QPainter p(&i); kespBeginUnits(p, i); keyCap(p, QStringLiteral("1")); return i; });
    r.plain(QStringLiteral("kespKey2.png"), [] {
        QImage i = kespCanvas(128); QPainter p(&i); kespBeginUnits(p, i); keyCap(p, QStringLiteral("2")); return i; });
    r.plain(QStringLiteral("kespKeyQ.png"), [] {
        QImage i = kespCanvas(128); QPainter p(&i); kespBeginUnits(p, i); keyCap(p, QStringLiteral("Q")); return i; });

    // pictures named by path rather than by icon number
    r.plain(QStringLiteral("kespMenuIndicator_topLeft.png"), [] { return menuIndicator(true); }, false);
    r.plain(QStringLiteral("kespMenuIndicator_bottomRight.png"), [] { return menuIndicator(false); }, false);

    r.plain(QStringLiteral("kespSpeed0125x.png"), [] { return speedHandle({}, "1", "8"); }, false);
    r.plain(QStringLiteral("kespSpeed025x.png"), [] { return speedHandle({}, "1", "4"); }, false);
    r.plain(QStringLiteral("kespSpeed05x.png"), [] { return speedHandle({}, "1", "2"); }, false);
    r.plain(QStringLiteral("kespSpeed075x.png"), [] { return speedHandle({}, "3", "4"); }, false);
    r.plain(QStringLiteral("kespSpeed1x.png"), [] { return speedHandle("1x", {}, {}); }, false);
    r.plain(QStringLiteral("kespSpeed1_5x.png"), [] { return speedHandle("1.5", {}, {}); }, false);
    r.plain(QStringLiteral("kespSpeed2x.png"), [] { return speedHandle("2x", {}, {}); }, false);
    r.plain(QStringLiteral("kespSpeed4x.png"), [] { return speedHandle("4x", {}, {}); }, false);
    // the top step plays at seven times the normal rate; the handle says so
    r.plain(QStringLiteral("kespSpeed8x.png"), [] { return speedHandle("7x", {}, {}); }, false);
    r.add(QStringLiteral("Resources/kespIcons/pressed/kespSlider.png"), sliderHandle);

    r.plain(QStringLiteral("kespLineArt_solid.png"), [] { return lineArt(false); }, false);
    r.plain(QStringLiteral("kespLineArt_dashed.png"), [] { return lineArt(true); }, false);
    r.plain(QStringLiteral("penSize_small.png"), [] { return penSize(8); }, false);
    r.plain(QStringLiteral("penSize_medium.png"), [] { return penSize(15); }, false);
    r.plain(QStringLiteral("penSize_big.png"), [] { return penSize(24); }, false);

    r.menuEntry(QStringLiteral("kespDrawMenu_Line.png"), gDrawLine);
    r.menuEntry(QStringLiteral("kespDrawMenu_Arrow.png"), gDrawArrow);
    r.menuEntry(QStringLiteral("kespDrawMenu_CurvedArrow.png"), gDrawCurvedArrow);
    r.menuEntry(QStringLiteral("kespDrawMenu_SnakeArrow.png"), gDrawSnakeArrow);
    r.menuEntry(QStringLiteral("kespDrawMenu_Ellipse.png"), gDrawEllipse);
    r.menuEntry(QStringLiteral("kespDrawMenu_Rectangle.png"), gDrawRectangle);
    r.menuEntry(QStringLiteral("kespDrawMenu_Polygon.png"), gDrawPolygon);
    r.menuEntry(QStringLiteral("kespDrawMenu_Spot.png"), gDrawSpot);
    r.menuEntry(QStringLiteral("kespDrawMenu_SpotEllipse.png"), gDrawSpotEllipse);
    r.menuEntry(QStringLiteral("kespDrawMenu_HighlightEllipse.png"), gDrawHighlightEllipse);
    r.menuEntry(QStringLiteral("kespDrawMenu_Text.png"), gDrawText);
    r.menuEntry(QStringLiteral("kespDrawMenu_NameItem.png"), gDrawNamingItem);
    r.menuEntry(QStringLiteral("kespDrawMenu_ChainEllipse.png"), gDrawChainEllipse);
    r.menuEntry(QStringLiteral("kespDrawMenu_ChainCircle.png"), gDrawChainCircle);
    r.menuEntry(QStringLiteral("kespDrawMenu_MovePlayer.png"), gDrawMovePlayer);

    kespAddCourtPictures(r.pictures);
    return r.pictures;
}
