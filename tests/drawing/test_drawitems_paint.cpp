// Painting of the drawing items into pictures: each family over tools,
// colours, line styles and pen sizes, chains with their links, painting
// and rendering at a time t into canvases of another size.

#include "drawitemsFactory.h"
#include "drawitemsTestHelpers.h"
#include "kespCAnimationKeyFrames.h"
#include "kespCAnimationObjectGroup.h"
#include "kespCAnimationPixmapItem.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QtMath>

#include <memory>

using O = kespIAnimationObject;

Q_DECLARE_METATYPE(ObjType)
Q_DECLARE_METATYPE(Qt::PenStyle)

namespace {
const QColor GREY(128, 128, 128);
// The rim gradient runs with the clock between the item colour and white
// (or black): a saturated floor is one that no blend of them can match.
const QColor FLOOR(30, 30, 160);

QList<QColor> colours()
{
    return {Qt::red, Qt::yellow, Qt::blue, Qt::white, Qt::black, Qt::green};
}

QString styleName(Qt::PenStyle style)
{
    return style == Qt::DashLine ? QStringLiteral("dash") : QStringLiteral("solid");
}

double headSize(int penSize)
{
    return penSize == 3 ? 15.0 : (penSize == 12 ? 30.0 : 20.0);
}

QPointF unit(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return v / length;
}

// The bounding box of every pixel that differs from the background.
QRect paintedBox(const QImage& image, const QColor& background)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (drawitemsColorDistance(image.pixel(x, y), background.rgb()) > 24) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Columns between x0 and x1 in which no pixel comes near the colour: the
// gaps of a dashed stroke running from left to right.
int emptyColumns(const QImage& image, int x0, int x1, const QColor& colour)
{
    int empty = 0;
    for (int x = x0; x <= x1; ++x)
        if (drawitemsCountNear(image, QRect(x, 0, 1, image.height()), colour, 60) == 0)
            ++empty;
    return empty;
}

void addLookRows(const QList<ObjType>& types, bool withStyle)
{
    int i = 0;
    for (ObjType type : types)
        for (Qt::PenStyle style : {Qt::SolidLine, Qt::DashLine}) {
            if (!withStyle && style == Qt::DashLine)
                continue;
            for (int pen : {3, 6, 12}) {
                const QColor colour = colours().at(i++ % colours().size());
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3 %4")
                                             .arg(kespCAnimationKeyFrames::typeString(type), styleName(style))
                                             .arg(pen)
                                             .arg(colour.name())))
                    << type << colour << style << pen;
            }
        }
}
// A chain of shapes joined by links, built step by step as the drawing view
// builds it: each shape is pressed and dragged out, the pending link from the
// shape before joins it, and a new link starts at it.
kespCAnimationObjectGroup* buildChain(QGraphicsScene& scene, ObjType shapeType, const QList<QPointF>& presses,
                                      const QColor& colour, int penSize,
                                      QList<kespCAnimationHighlightEllipse*>* shapes = nullptr,
                                      QList<kespCAnimationLineItem*>* links = nullptr)
{
    auto* group = new kespCAnimationObjectGroup;
    const ObjType linkType = shapeType == O::OBJ_CHAINELLIPSE ? O::OBJ_CHAINLINE : O::OBJ_CHAINLINE_SMALL;
    kespCAnimationLineItem* pending = nullptr;
    for (const QPointF& press : presses) {
        auto* shape = drawitemsMakeEllipse(shapeType, press, press + QPointF(60, 20), colour, penSize);
        scene.addItem(shape);
        group->addAnimationObjectToGroup(shape);
        if (shapes)
            *shapes << shape;
        if (pending) {
            QObject::connect(shape, &kespCAnimationHighlightEllipse::sig_centerMoved, pending,
                             &kespCAnimationLineItem::setEndPoint);
            pending->setEndRect(shape->getTransformedBoundingRect());
            pending->setEndPoint(shape->getCenter());
            scene.addItem(pending);
            group->addAnimationObjectToGroup(pending);
            if (links)
                *links << pending;
        }
        // Identifiers order the members by creation time.
        QThread::msleep(2);
        pending = new kespCAnimationLineItem(linkType);
        QColor linkColour = colour;
        linkColour.setAlpha(100);
        pending->setColor(linkColour);
        pending->setLineStyle(Qt::SolidLine);
        pending->setPenSize(penSize);
        pending->setStartRect(shape->getTransformedBoundingRect());
        pending->setStartPoint(shape->getCenter());
        QObject::connect(shape, &kespCAnimationHighlightEllipse::sig_centerMoved, pending,
                         &kespCAnimationLineItem::setStartPoint);
        QThread::msleep(2);
    }
    delete pending; // the chain was closed: the last link never joined a shape
    return group;
}
} // namespace

class TestDrawItemsPaint : public QObject
{
    Q_OBJECT

private slots:
    void lineFamily_data();
    void lineFamily();
    void shortWaveHasNoStroke();
    void waveSegments_data();
    void waveSegments();
    void arrowHeadGeometry_data();
    void arrowHeadGeometry();
    void ellipseFamily_data();
    void ellipseFamily();
    void ringPenWidth_data();
    void ringPenWidth();
    void playerMoveOutlineIsDashed();
    void shapeFamily_data();
    void shapeFamily();
    void nameLabel_data();
    void nameLabel();
    void chain_data();
    void chain();
    void renderIntoCanvas_data();
    void renderIntoCanvas();
    void paintAtTimeOutsideKeyFrames_data();
    void paintAtTimeOutsideKeyFrames();
    void gallery();
};

// --- lines and arrows -------------------------------------------------------

void TestDrawItemsPaint::lineFamily_data()
{
    QTest::addColumn<ObjType>("type");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<Qt::PenStyle>("style");
    QTest::addColumn<int>("penSize");
    addLookRows({O::OBJ_LINE, O::OBJ_CURVE, O::OBJ_SNAKELINE, O::OBJ_ARROW, O::OBJ_CURVEARROW, O::OBJ_SNAKEARROW},
                true);
}

void TestDrawItemsPaint::lineFamily()
{
    QFETCH(ObjType, type);
    QFETCH(QColor, colour);
    QFETCH(Qt::PenStyle, style);
    QFETCH(int, penSize);

    const QPointF start(30, 100), end(270, 100), mid(150, 30);
    const bool curve = type == O::OBJ_CURVE || type == O::OBJ_CURVEARROW;
    const bool wave = type == O::OBJ_SNAKELINE || type == O::OBJ_SNAKEARROW;
    const bool arrow = type == O::OBJ_ARROW || type == O::OBJ_CURVEARROW || type == O::OBJ_SNAKEARROW;

    QGraphicsScene scene(0, 0, 300, 200);
    auto* line = drawitemsMakeLine(type, start, end, colour, penSize, style);
    if (curve)
        line->setMidPoint(mid);
    scene.addItem(line);
    const QImage image = drawitemsRenderScene(scene, GREY);

    // The stroke lies where it was drawn and nowhere else.
    QRect expected = curve ? QRect(25, 40, 250, 70) : QRect(25, 85, 250, 30);
    expected.adjust(-penSize, -penSize - 15, penSize, penSize + 15);
    QVERIFY(drawitemsCountNear(image, expected, colour) > 100);
    QCOMPARE(paintedBox(image, GREY).united(expected), expected);

    if (curve) {
        // Cubic through the middle point at both controls: at its half way
        // it passes 1/8 start + 3/4 middle + 1/8 end.
        const QPointF half = 0.125 * start + 0.75 * mid + 0.125 * end;
        QVERIFY(drawitemsCountNear(image, drawitemsAround(half, penSize / 2 + 2), colour) > 0 ||
                style == Qt::DashLine);
        QCOMPARE(drawitemsCountNear(image, drawitemsAround(QPointF(150, 100), 2), colour), 0);
    }
    if (wave) {
        // The wave swings 5 px to either side of the straight way.
        const QRect band(60, 0, 180, 200);
        const QRect core(60, 100 - penSize / 2 - 3, 180, penSize + 6);
        QVERIFY(drawitemsCountNear(image, band, colour) > drawitemsCountNear(image, core, colour));
    } else if (!curve) {
        const QRect outside(60, 100 + penSize / 2 + 3, 80, 10);
        QCOMPARE(drawitemsCountNear(image, outside, colour), 0);
    }

    // The head sits at the end point, pointing along the last direction,
    // and there is none at the start.
    const double h = headSize(penSize);
    const int offset = penSize == 3 ? 4 : (penSize == 6 ? 6 : 10);
    const QPointF uEnd = unit(end - (curve ? mid : start));
    const QPointF nEnd(-uEnd.y(), uEnd.x());
    const QPointF besideHead = end - 0.433 * h * uEnd + offset * nEnd;
    const int atHead = drawitemsCountNear(image, drawitemsAround(besideHead, 1), colour);
    if (arrow)
        QVERIFY2(atHead >= 5, qPrintable(QString::number(atHead)));
    else
        QCOMPARE(atHead, 0);
    const QPointF uStart = unit((curve ? mid : end) - start);
    const QPointF nStart(-uStart.y(), uStart.x());
    const QPointF besideStart = start + 0.433 * h * uStart + (offset + (wave ? 7 : 0)) * nStart;
    QCOMPARE(drawitemsCountNear(image, drawitemsAround(besideStart, 1), colour), 0);

    // A dashed stroke has gaps; a solid one has none. Round caps close the
    // gaps of a wave at the wider pens.
    const int gaps = emptyColumns(image, 50, curve ? 120 : 230, colour);
    if (style == Qt::SolidLine)
        QCOMPARE(gaps, 0);
    else if (!wave || penSize == 3)
        QVERIFY2(gaps > 0, qPrintable(QString::number(gaps)));
}

void TestDrawItemsPaint::shortWaveHasNoStroke()
{
    QGraphicsScene scene(0, 0, 100, 100);
    auto* shortWave = drawitemsMakeLine(O::OBJ_SNAKELINE, QPointF(10, 50), QPointF(27.9, 50), Qt::red, 6);
    scene.addItem(shortWave);
    QCOMPARE(paintedBox(drawitemsRenderScene(scene, GREY), GREY), QRect());

    // From 18 px on one straight piece is drawn from the end point.
    shortWave->setEndPoint(QPointF(28, 50));
    const QImage image = drawitemsRenderScene(scene, GREY);
    QVERIFY(drawitemsCountNear(image, drawitemsAround(QPointF(20, 50), 2), Qt::red) > 0);

    // A short wavy arrow still gets its head.
    auto* shortArrow = drawitemsMakeLine(O::OBJ_SNAKEARROW, QPointF(10, 80), QPointF(25, 80), Qt::blue, 6);
    scene.addItem(shortArrow);
    QVERIFY(drawitemsCountNear(drawitemsRenderScene(scene, GREY), QRect(5, 70, 25, 20), Qt::blue) > 20);
}

void TestDrawItemsPaint::waveSegments_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<Qt::PenStyle>("style");
    QTest::newRow("to the right, solid") << QPointF(10, 50) << QPointF(110, 50) << Qt::SolidLine;
    QTest::newRow("to the right, dashed") << QPointF(10, 50) << QPointF(110, 50) << Qt::DashLine;
    QTest::newRow("upwards, dashed") << QPointF(60, 300) << QPointF(60, 120.5) << Qt::DashLine;
    QTest::newRow("down left, solid") << QPointF(300, 20) << QPointF(40, 230) << Qt::SolidLine;
}

// The wave segment by segment: from the end point 17 px straight back, then
// one 1-px step at a time with an amplitude of 5 px and a wavelength of 10 pi
// towards the start; a dashed pen draws five steps and leaves out five.
void TestDrawItemsPaint::waveSegments()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(Qt::PenStyle, style);
    kespCAnimationLineItem wave(O::OBJ_SNAKELINE);
    drawitemsLineRecorder device;
    {
        QPainter painter(&device);
        painter.setPen(QPen(Qt::red, 3, style));
        wave.drawSnakeLine(&painter, from, to);
    }
    const double length = QLineF(from, to).length();
    const QPointF u = unit(to - from);
    const QPointF v(u.y(), -u.x());
    QList<QLineF> expected;
    QPointF previous = to;
    for (int d = 17, k = 0; d < int(length); ++d, ++k) {
        const QPointF next = to - d * u + 5.0 * std::sin(d / 5.0) * v;
        if (style == Qt::SolidLine || k % 10 < 5)
            expected << QLineF(previous, next);
        previous = next;
    }
    QVERIFY(expected.size() > 40);
    QCOMPARE(device.lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QLineF& got = device.lines[i];
        QVERIFY2(QLineF(got.p1(), expected[i].p1()).length() < 1e-6 && QLineF(got.p2(), expected[i].p2()).length() < 1e-6,
                 qPrintable(QStringLiteral("segment %1").arg(i)));
    }
}

void TestDrawItemsPaint::arrowHeadGeometry_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("penSize");
    QTest::addColumn<Qt::PenStyle>("style");
    for (int pen : {3, 6, 12}) {
        const QString size = QString::number(pen);
        QTest::newRow(qPrintable("right " + size)) << QPointF(40, 150) << QPointF(240, 150) << pen << Qt::SolidLine;
        QTest::newRow(qPrintable("left " + size)) << QPointF(240, 150) << QPointF(40, 150) << pen << Qt::SolidLine;
        QTest::newRow(qPrintable("up " + size)) << QPointF(150, 260) << QPointF(150, 60) << pen << Qt::SolidLine;
        QTest::newRow(qPrintable("down right " + size)) << QPointF(40, 40) << QPointF(220, 220) << pen << Qt::DashLine;
    }
}

// The head is an equilateral triangle of side 15, 20 or 30 (pen sizes 3, 6,
// 12) with its tip on the end point and its back corners 30 degrees to either
// side of the line; a dashed arrow gets a solid head.
void TestDrawItemsPaint::arrowHeadGeometry()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(int, penSize);
    QFETCH(Qt::PenStyle, style);
    QGraphicsScene scene(0, 0, 300, 300);
    scene.addItem(drawitemsMakeLine(O::OBJ_ARROW, from, to, Qt::red, penSize, style));
    const QImage image = drawitemsRenderScene(scene, GREY);

    const double h = headSize(penSize);
    const QPointF u = unit(to - from);
    const QPointF n(-u.y(), u.x());
    const double reach = penSize / 2.0 + 3.0;
    auto painted = [&](const QPointF& p) { return drawitemsCountNear(image, drawitemsAround(p, 0), Qt::red) > 0; };
    for (int side : {-1, 1}) {
        // Just in front of the back edge the head is as wide as the sides at
        // 30 degrees make it, plus half the pen.
        const double a = 0.866 * h - 1.0;
        double extent = 0;
        for (double d = 0; d < h + penSize + 6; d += 0.25)
            if (painted(to - a * u + side * d * n))
                extent = d;
        const double expected = a * 0.57735 + penSize / 2.0;
        QVERIFY2(qAbs(extent - expected) <= 2.0,
                 qPrintable(QStringLiteral("side %1: %2 instead of %3").arg(side).arg(extent).arg(expected)));
        // Behind the head only the line is left.
        QVERIFY2(!painted(to - (0.866 * h + reach) * u + side * reach * n),
                 qPrintable(QStringLiteral("behind %1").arg(side)));
    }
    // Nothing past the tip but the pen's round end.
    QVERIFY(!painted(to + reach * u));
    QVERIFY(painted(to - 2.0 * u));
}

// --- ellipses, spots, highlights --------------------------------------------

void TestDrawItemsPaint::ellipseFamily_data()
{
    QTest::addColumn<ObjType>("type");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<Qt::PenStyle>("style");
    QTest::addColumn<int>("penSize");
    addLookRows({O::OBJ_CIRCLE}, true);
    addLookRows({O::OBJ_HIGHLIGHTELLIPSE, O::OBJ_HIGHLIGHTSPOT, O::OBJ_SPOT, O::OBJ_CHAINELLIPSE, O::OBJ_CHAINCIRCLE},
                false);
}

void TestDrawItemsPaint::ellipseFamily()
{
    QFETCH(ObjType, type);
    QFETCH(QColor, colour);
    QFETCH(Qt::PenStyle, style);
    QFETCH(int, penSize);

    QGraphicsScene scene(0, 0, 400, 300);
    auto* item = drawitemsMakeEllipse(type, QPointF(200, 200), QPointF(320, 240), colour, penSize, style);
    scene.addItem(item);
    QCOMPARE(item->getType(), type);
    const QImage image = drawitemsRenderScene(scene, FLOOR);
    // Already in scene coordinates: the tilt is the item's own transform.
    const QRectF box = item->getTransformedBoundingRect();

    // Nothing far away from the shape (the cones fall from above).
    QCOMPARE(drawitemsCountDiffering(image, QRect(0, 260, 400, 40), FLOOR), 0);
    QCOMPARE(drawitemsCountDiffering(image, QRect(0, 0, 60, 300), FLOOR), 0);

    switch (type) {
    case O::OBJ_CIRCLE: {
        // Filled see-through with a firmer outline in the same colour.
        const QRgb centre = image.pixel(item->getCenter().toPoint());
        QVERIFY(drawitemsColorDistance(centre, FLOOR.rgb()) > 10);
        QVERIFY(drawitemsColorDistance(centre, colour.rgb()) < drawitemsColorDistance(FLOOR.rgb(), colour.rgb()));
        if (penSize > 3) {
            // Walk around the outline: a dashed one has gaps.
            const QRectF r = item->getEllipseRect();
            int gaps = 0;
            for (int a = 0; a < 360; ++a) {
                const QPointF p(r.center().x() + (r.width() / 2.0) * qCos(qDegreesToRadians(double(a))),
                                r.center().y() + (r.height() / 2.0) * qSin(qDegreesToRadians(double(a))));
                if (drawitemsColorDistance(image.pixel(p.toPoint()), centre) < 10)
                    ++gaps;
            }
            if (style == Qt::SolidLine)
                QCOMPARE(gaps, 0);
            else
                QVERIFY2(gaps > 10, qPrintable(QString::number(gaps)));
        }
        break;
    }
    case O::OBJ_HIGHLIGHTELLIPSE:
    case O::OBJ_HIGHLIGHTSPOT:
    case O::OBJ_CHAINELLIPSE:
    case O::OBJ_CHAINCIRCLE: {
        // The ring lies on the floor: the tilted square's projection holds
        // the ring's centre line; its front (the bottom) is drawn, the far
        // side at the top is open.
        const QRectF full = item->sceneTransform().mapRect(item->rect());
        const QRect frontArea = drawitemsAround(QPointF(full.center().x(), full.bottom()), 2);
        QVERIFY(drawitemsCountDiffering(image, frontArea, FLOOR) > 0);
        if (type != O::OBJ_HIGHLIGHTSPOT) {
            const QPointF back(full.center().x(), full.top());
            QCOMPARE(drawitemsCountDiffering(image, drawitemsAround(back, 2), FLOOR), 0);
        }
        if (type == O::OBJ_CHAINCIRCLE) {
            QVERIFY(drawitemsCountNear(image, frontArea, colour) > 0);
        } else {
            // The rim lightens the floor somewhere along the ring.
            int lighter = 0;
            const QRect ring = box.toAlignedRect();
            for (int y = ring.top(); y <= ring.bottom(); ++y)
                for (int x = ring.left(); x <= ring.right(); ++x)
                    if (drawitemsBrightness(image.pixel(x, y)) > drawitemsBrightness(FLOOR.rgb()) + 150)
                        ++lighter;
            QVERIFY2(lighter > 50, qPrintable(QString::number(lighter)));
        }
        break;
    }
    case O::OBJ_SPOT: {
        // A faint disc, centred on the press point.
        QCOMPARE(item->getCenter(), QPointF(200, 200));
        QVERIFY(drawitemsColorDistance(image.pixel(200, 200), FLOOR.rgb()) > 3);
        break;
    }
    default:
        QFAIL("unexpected type");
    }

    // The spot kinds light the ellipse from the top edge of the view.
    if (type == O::OBJ_SPOT || type == O::OBJ_HIGHLIGHTSPOT) {
        const QRgb top = image.pixel(int(box.center().x()), 1);
        QVERIFY2(drawitemsColorDistance(top, colour.rgb()) < 40, qPrintable(QColor(top).name()));
        QCOMPARE(drawitemsCountDiffering(image, QRect(0, 0, 100, 5), FLOOR), 0);
    }
}

void TestDrawItemsPaint::ringPenWidth_data()
{
    QTest::addColumn<ObjType>("type");
    QTest::addColumn<int>("penSize");
    QTest::addColumn<int>("divisor"); // of the bounding width; 0: a pen of its own
    QTest::addColumn<int>("width");   // the fixed width where divisor is 0
    for (ObjType type : {O::OBJ_HIGHLIGHTELLIPSE, O::OBJ_HIGHLIGHTSPOT, O::OBJ_CHAINELLIPSE}) {
        const QString name = kespCAnimationKeyFrames::typeString(type);
        QTest::newRow(qPrintable(name + " 3")) << type << 3 << 6 << 0;
        QTest::newRow(qPrintable(name + " 6")) << type << 6 << 5 << 0;
        QTest::newRow(qPrintable(name + " 12")) << type << 12 << 4 << 0;
    }
    QTest::newRow("chain circle 6") << O::OBJ_CHAINCIRCLE << 6 << 0 << 9;
    QTest::newRow("chain circle 3") << O::OBJ_CHAINCIRCLE << 3 << 0 << 4;
    QTest::newRow("circle 12") << O::OBJ_CIRCLE << 12 << 0 << 6;
    QTest::newRow("circle 3") << O::OBJ_CIRCLE << 3 << 0 << 1;
}

// The ring pen follows the ring's bounding width (a sixth, a fifth or a
// quarter by pen size) when painted live; rendered, a fifth of the scaled
// width whatever the pen size. Circles and chain circles keep their widths.
void TestDrawItemsPaint::ringPenWidth()
{
    QFETCH(ObjType, type);
    QFETCH(int, penSize);
    QFETCH(int, divisor);
    QFETCH(int, width);
    std::unique_ptr<kespCAnimationHighlightEllipse> ring(
        drawitemsMakeEllipse(type, QPointF(200, 150), QPointF(300, 180), Qt::red, penSize));
    const int bounding = int(ring->boundingRect().width());
    drawitemsLineRecorder live;
    {
        QPainter painter(&live);
        ring->paint(&painter, nullptr, nullptr);
    }
    QVERIFY(!live.shapePens.isEmpty());
    QCOMPARE(live.shapePens.first().width(), divisor ? bounding / divisor : width);

    std::unique_ptr<O> copy(ring->getAnimationObject());
    copy->addAnimationPosition(0, ring->getCurrentPosition(), QPointF());
    drawitemsLineRecorder rendered;
    {
        QPainter painter(&rendered);
        copy->renderObject(&painter, 0, QSize(400, 300), QSize(800, 600));
    }
    QVERIFY(!rendered.shapePens.isEmpty());
    QCOMPARE(rendered.shapePens.first().width(), divisor ? int(2.0 * ring->boundingRect().width()) / 5 : width);
}

void TestDrawItemsPaint::playerMoveOutlineIsDashed()
{
    QGraphicsScene scene(0, 0, 200, 200);
    auto* outline = new kespCAnimationHighlightEllipse(O::OBJ_PLAYERMOVE, false);
    outline->setColor(Qt::black);
    outline->setPenSize(2);
    outline->setEllipse(50, 50, 100, 100);
    scene.addItem(outline);
    const QImage image = drawitemsRenderScene(scene, Qt::white);
    int drawn = 0, gaps = 0;
    for (int a = 0; a < 360; ++a) {
        const QPoint p(qRound(100 + 50 * qCos(qDegreesToRadians(double(a)))),
                       qRound(100 + 50 * qSin(qDegreesToRadians(double(a)))));
        (drawitemsColorDistance(image.pixel(p), QColor(Qt::black).rgb()) < 100 ? drawn : gaps)++;
    }
    QVERIFY2(drawn > 120, qPrintable(QString::number(drawn)));
    QVERIFY2(gaps > 20, qPrintable(QString::number(gaps)));
    QCOMPARE(drawitemsCountDiffering(image, QRect(95, 95, 10, 10), Qt::white), 0);
}

// --- rectangles, polygons, texts --------------------------------------------

void TestDrawItemsPaint::shapeFamily_data()
{
    QTest::addColumn<ObjType>("type");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<Qt::PenStyle>("style");
    QTest::addColumn<int>("penSize");
    addLookRows({O::OBJ_RECT, O::OBJ_POLYGON}, true);
    addLookRows({O::OBJ_TEXTITEM}, false);
}

void TestDrawItemsPaint::shapeFamily()
{
    QFETCH(ObjType, type);
    QFETCH(QColor, colour);
    QFETCH(Qt::PenStyle, style);
    QFETCH(int, penSize);

    QGraphicsScene scene(0, 0, 400, 300);
    kespCAnimationObject* item = nullptr;
    QRect inside, edgeOutside;
    if (type == O::OBJ_RECT) {
        item = new kespCAnimationObject(type, QPointF(), QString(), penSize);
        item->setRect(100, 80, 200, 120);
        inside = QRect(180, 120, 40, 40);
        edgeOutside = QRect(120, 80 - 1, 160, 1);
    } else if (type == O::OBJ_POLYGON) {
        item = new kespCAnimationObject(type, QPointF(), QString(), penSize);
        item->appendPolygonPoint(QPointF(60, 200));
        item->appendPolygonPoint(QPointF(340, 200));
        item->appendPolygonPoint(QPointF(200, 60));
        inside = QRect(190, 150, 20, 20);
        edgeOutside = QRect(80, 200 + 1, 240, 1);
    } else {
        item = new kespCAnimationObject(type, QPointF(200, 220), QStringLiteral("Tor"), penSize);
    }
    item->setColor(colour);
    item->setLineStyle(style);
    scene.addItem(item);
    const QImage image = drawitemsRenderScene(scene, GREY);

    if (type == O::OBJ_TEXTITEM) {
        // Centred above the click point, its bottom edge on it.
        const QRectF box = item->getBox();
        QCOMPARE(box.bottom(), 220.0);
        QCOMPARE(box.center().x(), 200.0);
        QVERIFY(drawitemsCountNear(image, box.toAlignedRect(), colour) > 50);
        QCOMPARE(paintedBox(image, GREY).united(box.toAlignedRect().adjusted(-2, -2, 2, 2)),
                 box.toAlignedRect().adjusted(-2, -2, 2, 2));
        return;
    }

    // Filled see-through: the inside is tinted towards the colour.
    const QRgb fill = image.pixel(inside.center());
    QVERIFY(drawitemsColorDistance(fill, GREY.rgb()) > 20);
    QVERIFY(drawitemsColorDistance(fill, colour.rgb()) < drawitemsColorDistance(GREY.rgb(), colour.rgb()));
    QCOMPARE(drawitemsCountDiffering(image, inside, QColor(fill), 4), 0);
    QCOMPARE(drawitemsCountDiffering(image, QRect(0, 0, 40, 40), GREY), 0);
    QCOMPARE(drawitemsCountDiffering(image, QRect(0, 240, 400, 60), GREY), 0);

    // The outline's outer half: continuous when solid, with gaps when dashed.
    if (penSize > 3) {
        const int gaps = drawitemsCountNear(image, edgeOutside, GREY, 10);
        if (style == Qt::SolidLine)
            QCOMPARE(gaps, 0);
        else
            QVERIFY2(gaps > 10, qPrintable(QString::number(gaps)));
    }
}

void TestDrawItemsPaint::nameLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("penSize");
    QTest::addColumn<bool>("wide");
    QTest::newRow("two letters narrow") << QStringLiteral("Li") << QColor(Qt::red) << 6 << false;
    QTest::newRow("name wide") << QStringLiteral("Schneider") << QColor(Qt::blue) << 6 << true;
    QTest::newRow("name wide small") << QStringLiteral("Schneider") << QColor(Qt::green) << 3 << true;
    QTest::newRow("name wide big") << QStringLiteral("Schneider") << QColor(Qt::black) << 12 << true;
    QTest::newRow("white label") << QStringLiteral("Becker") << QColor(Qt::white) << 6 << true;
}

void TestDrawItemsPaint::nameLabel()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(int, penSize);
    QFETCH(bool, wide);

    QGraphicsScene scene(0, 0, 500, 300);
    const QPointF p(250, 200);
    auto* label = new kespCAnimationObject(O::OBJ_NAMEITEM, p, text, penSize);
    label->setColor(colour);
    label->setLineStyle(Qt::SolidLine);
    scene.addItem(label);
    const QImage image = drawitemsRenderScene(scene, GREY);
    const QRectF box = label->getBox();
    const QColor textColour = colour == QColor(Qt::white) ? Qt::black : Qt::white;

    // The box stands 9 above the point; the pointer's tip ends on it.
    QCOMPARE(box.bottom(), p.y() - 9);
    QVERIFY(qAbs(box.center().x() - p.x()) <= 0.5);
    QVERIFY(drawitemsCountNear(image, drawitemsAround(QPointF(p.x(), p.y() - 3), 1), textColour) > 0);
    QCOMPARE(drawitemsCountDiffering(image, drawitemsAround(QPointF(p.x(), p.y() + 3), 1), GREY), 0);

    // An opaque box in the item colour with the text in the text colour.
    const int inset = int(box.width() * 0.15);
    const QRect inner = box.toAlignedRect().adjusted(inset, 2, -inset, -2);
    QVERIFY(drawitemsCountNear(image, inner, colour, 10) > inner.width() * inner.height() / 3);
    QVERIFY(drawitemsCountNear(image, inner, textColour, 60) > 20);

    // A wide label leaves a margin of 10 with a stripe in it.
    const QPoint marginPoint(int(box.left()) + 8, int(box.center().y()));
    const QPoint stripePoint(int(box.left()) + 2, int(box.center().y()));
    if (wide) {
        QCOMPARE(drawitemsColorDistance(image.pixel(marginPoint), GREY.rgb()), 0);
        QVERIFY(drawitemsColorDistance(image.pixel(stripePoint), textColour.rgb()) < 10);
    } else {
        QVERIFY(drawitemsColorDistance(image.pixel(marginPoint), colour.rgb()) < 10);
        QVERIFY(drawitemsColorDistance(image.pixel(stripePoint), colour.rgb()) < 10);
    }
}

// --- chains -----------------------------------------------------------------

void TestDrawItemsPaint::chain_data()
{
    QTest::addColumn<ObjType>("shapeType");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("penSize");
    QTest::newRow("ellipses red 6") << O::OBJ_CHAINELLIPSE << QColor(Qt::red) << 6;
    QTest::newRow("ellipses yellow 3") << O::OBJ_CHAINELLIPSE << QColor(Qt::yellow) << 3;
    QTest::newRow("circles blue 6") << O::OBJ_CHAINCIRCLE << QColor(Qt::blue) << 6;
    QTest::newRow("circles white 12") << O::OBJ_CHAINCIRCLE << QColor(Qt::white) << 12;
}

// A chain of three shapes joined by two links, built step by step as the
// drawing view builds it.
void TestDrawItemsPaint::chain()
{
    QFETCH(ObjType, shapeType);
    QFETCH(QColor, colour);
    QFETCH(int, penSize);

    QGraphicsScene scene(0, 0, 600, 300);
    const ObjType linkType = shapeType == O::OBJ_CHAINELLIPSE ? O::OBJ_CHAINLINE : O::OBJ_CHAINLINE_SMALL;
    QList<kespCAnimationHighlightEllipse*> shapes;
    QList<kespCAnimationLineItem*> links;
    auto* group = buildChain(scene, shapeType, {QPointF(100, 150), QPointF(300, 200), QPointF(500, 120)}, colour,
                             penSize, &shapes, &links);

    // Shape, link, shape, link, shape.
    const QList<O*> members = group->getAnimationObjectList();
    QCOMPARE(members.size(), 5);
    for (int i = 0; i < members.size(); ++i)
        QCOMPARE(members[i]->getType(), i % 2 == 0 ? shapeType : linkType);

    const QImage withLinks = drawitemsRenderScene(scene, GREY);
    for (auto* link : links) {
        // The link reaches from one outline to the next and is drawn there,
        // in a see-through version of the colour.
        const QPointF middle = (link->getDrawnStart() + link->getDrawnEnd()) / 2.0;
        QVERIFY(drawitemsCountDiffering(withLinks, drawitemsAround(middle, 1), GREY, 10) == 9);
        QVERIFY(QLineF(link->getStartPoint(), link->getDrawnStart()).length() > 10);
    }
    for (auto* link : links)
        link->setVisible(false);
    const QImage withoutLinks = drawitemsRenderScene(scene, GREY);
    for (auto* link : links) {
        const QPointF middle = (link->getDrawnStart() + link->getDrawnEnd()) / 2.0;
        QCOMPARE(drawitemsCountDiffering(withoutLinks, drawitemsAround(middle, 1), GREY), 0);
        link->setVisible(true);
    }

    // Dragging a shape moves the ends of its links with it.
    const QPointF before = links[0]->getEndPoint();
    shapes[1]->setCenter(shapes[1]->getCenter() + QPointF(0, 40));
    QCOMPARE(links[0]->getEndPoint(), before + QPointF(0, 40));
    QCOMPARE(links[1]->getStartPoint(), before + QPointF(0, 40));

    // One undo entry: deleting the group removes all five items.
    delete group;
    QCOMPARE(scene.items().size(), 0);
}

// --- at a time t ------------------------------------------------------------

void TestDrawItemsPaint::renderIntoCanvas_data()
{
    QTest::addColumn<ObjType>("type");
    for (ObjType type : drawitemsAllTypes())
        QTest::newRow(qPrintable(kespCAnimationKeyFrames::typeString(type))) << type;
}

// A copy painted at t into the scene's size and rendered at t into a canvas
// of twice the size: the same picture, scaled about the centre.
void TestDrawItemsPaint::renderIntoCanvas()
{
    QFETCH(ObjType, type);
    std::unique_ptr<O> live(drawitemsMakeItem(type, Qt::red, 6));
    live->addAnimationPosition(0, live->getCurrentPosition(), live->getCurrentPositionEnd());
    live->addAnimationPosition(1000, live->getCurrentPosition() + QPointF(40, 20),
                               live->getCurrentPositionEnd() + QPointF(40, 20));

    QImage small = drawitemsCanvas(QSize(400, 300), GREY);
    {
        std::unique_ptr<O> copy(live->getAnimationObject());
        copy->addAnimationPosition(0, live->getCurrentPosition(), live->getCurrentPositionEnd());
        copy->addAnimationPosition(1000, live->getCurrentPosition() + QPointF(40, 20),
                                   live->getCurrentPositionEnd() + QPointF(40, 20));
        QPainter painter(&small);
        copy->paintObject(&painter, 500, O::PAINT_ANIMATION, -1, -1);
    }
    QImage big = drawitemsCanvas(QSize(800, 600), GREY);
    {
        std::unique_ptr<O> copy(live->getAnimationObject());
        copy->addAnimationPosition(0, live->getCurrentPosition(), live->getCurrentPositionEnd());
        copy->addAnimationPosition(1000, live->getCurrentPosition() + QPointF(40, 20),
                                   live->getCurrentPositionEnd() + QPointF(40, 20));
        QPainter painter(&big);
        copy->renderObject(&painter, 500, QSize(400, 300), QSize(800, 600));
    }
    const QRect a = paintedBox(small, GREY);
    const QRect b = paintedBox(big, GREY);
    QVERIFY(!a.isEmpty());
    QVERIFY(!b.isEmpty());
    if (type == O::OBJ_CHAINLINE || type == O::OBJ_CHAINLINE_SMALL) {
        // A link takes the mapped ends of t; it is shortened by the shapes'
        // unscaled widths, so only its ends scale.
        auto* link = dynamic_cast<kespCAnimationLineItem*>(live.get());
        std::unique_ptr<O> copy(live->getAnimationObject());
        copy->addAnimationPosition(1000, link->getStartPoint(), link->getEndPoint());
        QImage canvas = drawitemsCanvas(QSize(800, 600), GREY);
        QPainter painter(&canvas);
        copy->renderObject(&painter, 1000, QSize(400, 300), QSize(800, 600));
        auto* rendered = dynamic_cast<kespCAnimationLineItem*>(copy.get());
        QCOMPARE(rendered->getStartPoint(), 2 * link->getStartPoint());
        QCOMPARE(rendered->getEndPoint(), 2 * link->getEndPoint());
        return;
    }
    // Pen widths and arrow heads keep their size, so allow for them.
    const int tolerance = 26;
    const bool cone = type == O::OBJ_SPOT || type == O::OBJ_HIGHLIGHTSPOT;
    QVERIFY2(qAbs(b.left() - 2 * a.left()) <= tolerance && qAbs(b.right() - 2 * a.right()) <= tolerance &&
                 qAbs(b.bottom() - 2 * a.bottom()) <= tolerance &&
                 (cone || qAbs(b.top() - 2 * a.top()) <= tolerance),
             qPrintable(QStringLiteral("scene %1,%2 %3x%4 canvas %5,%6 %7x%8")
                            .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                            .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));

    // Rendering also takes the key-framed position: half way at 500 ms.
    std::unique_ptr<O> copy(live->getAnimationObject());
    copy->addAnimationPosition(0, live->getCurrentPosition(), live->getCurrentPositionEnd());
    copy->addAnimationPosition(1000, live->getCurrentPosition() + QPointF(40, 20),
                               live->getCurrentPositionEnd() + QPointF(40, 20));
    QImage atStart = drawitemsCanvas(QSize(400, 300), GREY);
    {
        QPainter painter(&atStart);
        copy->renderObject(&painter, 0, QSize(400, 300), QSize(400, 300));
    }
    const QRect s = paintedBox(atStart, GREY);
    // (The faint spot disc hardly shows on grey; its cone's end is soft.)
    QVERIFY2(qAbs(a.right() - s.right() - 20) <= 2 && (cone || qAbs(a.bottom() - s.bottom() - 10) <= 2),
             qPrintable(QStringLiteral("at 0: %1,%2 at 500: %3,%4").arg(s.right()).arg(s.bottom()).arg(a.right()).arg(a.bottom())));
}

void TestDrawItemsPaint::paintAtTimeOutsideKeyFrames_data()
{
    QTest::addColumn<ObjType>("type");
    for (ObjType type : drawitemsAllTypes())
        QTest::newRow(qPrintable(kespCAnimationKeyFrames::typeString(type))) << type;
}

// One key frame at 1000 ms: rendering paints within 50 ms of it only; painting
// paints at every time (ellipses at the key frame's place, the others where
// they last were).
void TestDrawItemsPaint::paintAtTimeOutsideKeyFrames()
{
    QFETCH(ObjType, type);
    std::unique_ptr<O> live(drawitemsMakeItem(type, Qt::red, 6));
    std::unique_ptr<O> copy(live->getAnimationObject());
    copy->addAnimationPosition(1000, live->getCurrentPosition() + QPointF(30, 0),
                               live->getCurrentPositionEnd() + QPointF(30, 0));

    auto render = [&](qint64 t) {
        QImage image = drawitemsCanvas(QSize(400, 300), GREY);
        QPainter painter(&image);
        copy->renderObject(&painter, t, QSize(400, 300), QSize(400, 300));
        return paintedBox(image, GREY);
    };
    QVERIFY(!render(950).isEmpty());
    QVERIFY(!render(1050).isEmpty());
    QVERIFY(render(1051).isEmpty());
    QVERIFY(render(949).isEmpty());

    // A canvas size with a zero side: nothing for the ellipses, unmapped for
    // the others.
    QImage zero = drawitemsCanvas(QSize(400, 300), GREY);
    {
        QPainter painter(&zero);
        copy->renderObject(&painter, 1000, QSize(400, 300), QSize(0, 300));
    }
    QCOMPARE(paintedBox(zero, GREY).isEmpty(), drawitemsIsEllipse(type));

    auto paint = [&](qint64 t) {
        QImage image = drawitemsCanvas(QSize(400, 300), GREY);
        QPainter painter(&image);
        copy->paintObject(&painter, t, O::PAINT_ANIMATION, -1, -1);
        return paintedBox(image, GREY);
    };
    const QRect atKey = paint(1000);
    QVERIFY(!atKey.isEmpty());
    QCOMPARE(paint(100000), atKey);
    QCOMPARE(paint(0), atKey);
}

// --- a picture to look at ---------------------------------------------------

void TestDrawItemsPaint::gallery()
{
    // Every item kind once, in a scene over a still of a pitch, as a user
    // would see them; saved when KESP_DRAWITEMS_GALLERY names a file.
    const QSize size(1200, 700);
    const QColor pitch(40, 90, 50);
    QImage still(size, QImage::Format_RGB32);
    still.fill(pitch);
    {
        // A player in a checked shirt, for the player move to cut out.
        QPainter p(&still);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 6; ++j)
                p.fillRect(1040 + 10 * i, 560 + 10 * j, 10, 10, (i + j) % 2 ? Qt::white : Qt::black);
    }
    const QString workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(workFolder));
    QVERIFY(still.save(workFolder + "/gallery.mp4_frame_1500.jpg", "JPEG", 95));

    QGraphicsScene scene(0, 0, size.width(), size.height());
    scene.addPixmap(QPixmap::fromImage(still))->setZValue(-1);
    auto place = [&](O* item) { scene.addItem(dynamic_cast<QGraphicsItem*>(item)); };
    place(drawitemsMakeLine(O::OBJ_LINE, QPointF(20, 40), QPointF(260, 40), Qt::red, 6));
    place(drawitemsMakeLine(O::OBJ_LINE, QPointF(20, 80), QPointF(260, 80), Qt::yellow, 6, Qt::DashLine));
    place(drawitemsMakeLine(O::OBJ_ARROW, QPointF(20, 130), QPointF(260, 130), Qt::blue, 12));
    place(drawitemsMakeLine(O::OBJ_ARROW, QPointF(20, 170), QPointF(260, 170), Qt::black, 3, Qt::DashLine));
    place(drawitemsMakeLine(O::OBJ_SNAKEARROW, QPointF(20, 210), QPointF(260, 210), Qt::white, 3));
    place(drawitemsMakeLine(O::OBJ_SNAKELINE, QPointF(20, 250), QPointF(260, 250), Qt::green, 3, Qt::DashLine));
    auto* curve = drawitemsMakeLine(O::OBJ_CURVEARROW, QPointF(20, 400), QPointF(260, 400), Qt::red, 6);
    curve->setMidPoint(QPointF(140, 290));
    place(curve);
    auto* snake = drawitemsMakeLine(O::OBJ_SNAKEARROW, QPointF(40, 650), QPointF(200, 470), Qt::yellow, 6);
    place(snake);
    place(drawitemsMakeEllipse(O::OBJ_CIRCLE, QPointF(320, 60), QPointF(420, 120), Qt::yellow, 6));
    place(drawitemsMakeEllipse(O::OBJ_CIRCLE, QPointF(460, 60), QPointF(540, 120), Qt::white, 12, Qt::DashLine));
    place(drawitemsMakeEllipse(O::OBJ_HIGHLIGHTELLIPSE, QPointF(370, 250), QPointF(470, 280), Qt::red, 6));
    place(drawitemsMakeEllipse(O::OBJ_HIGHLIGHTSPOT, QPointF(560, 250), QPointF(660, 280), Qt::blue, 6));
    place(drawitemsMakeEllipse(O::OBJ_SPOT, QPointF(740, 250), QPointF(790, 270), Qt::yellow, 6));
    // Destroyed before the scene: a group takes its members out of it.
    const std::unique_ptr<kespCAnimationObjectGroup> ellipseChain(buildChain(
        scene, O::OBJ_CHAINELLIPSE, {QPointF(330, 420), QPointF(470, 460), QPointF(620, 410)}, Qt::green, 6));
    const std::unique_ptr<kespCAnimationObjectGroup> circleChain(buildChain(
        scene, O::OBJ_CHAINCIRCLE, {QPointF(330, 600), QPointF(470, 640), QPointF(620, 590)}, Qt::white, 6));
    auto* rect = new kespCAnimationObject(O::OBJ_RECT, QPointF(), QString(), 6);
    rect->setColor(Qt::green);
    rect->setLineStyle(Qt::DashLine);
    rect->setRect(860, 40, 150, 90);
    place(rect);
    auto* polygon = new kespCAnimationObject(O::OBJ_POLYGON, QPointF(), QString(), 6);
    polygon->setColor(Qt::blue);
    polygon->setLineStyle(Qt::SolidLine);
    for (const QPointF& p : {QPointF(1040, 40), QPointF(1180, 60), QPointF(1150, 140), QPointF(1060, 120)})
        polygon->appendPolygonPoint(p);
    place(polygon);
    auto* name = new kespCAnimationObject(O::OBJ_NAMEITEM, QPointF(900, 260), QStringLiteral("Schneider"), 6);
    name->setColor(Qt::red);
    name->setLineStyle(Qt::SolidLine);
    place(name);
    auto* shortName = new kespCAnimationObject(O::OBJ_NAMEITEM, QPointF(1080, 260), QStringLiteral("7"), 6);
    shortName->setColor(Qt::white);
    shortName->setLineStyle(Qt::SolidLine);
    place(shortName);
    auto* text = new kespCAnimationObject(O::OBJ_TEXTITEM, QPointF(950, 420), QStringLiteral("Konter über links"), 3);
    text->setColor(Qt::yellow);
    text->setLineStyle(Qt::SolidLine);
    place(text);
    auto* move = new kespCAnimationPixmapItem(O::OBJ_PLAYERMOVE, kespTestRoot() + "/gallery.mp4", 1500);
    move->setRect(1040, 560, 40, 60, size);
    place(move);

    const QImage image = drawitemsRenderScene(scene, pitch);
    const QString target = qEnvironmentVariable("KESP_DRAWITEMS_GALLERY");
    if (!target.isEmpty())
        QVERIFY(image.save(target));
    // The player has left his place in the picture and stands sharp at the
    // new one, 50 left of and 50 below it.
    QVERIFY(!move->getPlayerImage().isNull());
    QVERIFY(drawitemsColorDistance(image.pixel(1055, 585), image.pixel(1065, 585)) < 40);
    QVERIFY(drawitemsColorDistance(image.pixel(995, 615), image.pixel(1005, 615)) > 200);

    // The same drawing as the renderer draws it over a video of 1.5 times the
    // size: key-framed copies of every item rendered into the bigger canvas.
    const QSize canvasSize(1800, 1050);
    QImage rendered(canvasSize, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&rendered);
        painter.drawImage(QRect(QPoint(0, 0), canvasSize), still);
        for (QGraphicsItem* graphics : scene.items(Qt::AscendingOrder)) {
            auto* item = dynamic_cast<O*>(graphics);
            if (!item)
                continue;
            std::unique_ptr<O> copy(item->getAnimationObject());
            copy->addAnimationPosition(1500, item->getCurrentPosition(), item->getCurrentPositionEnd());
            copy->renderObject(&painter, 1500, size, canvasSize);
        }
    }
    if (!target.isEmpty())
        QVERIFY(rendered.save(QString(target).replace(QStringLiteral(".png"), QStringLiteral("-rendered.png"))));
    // The player's cut-out, mapped: (990, 610) -> (1485, 915), 1.5 times the size.
    QVERIFY(drawitemsColorDistance(rendered.pixel(1492, 922), rendered.pixel(1507, 922)) > 200);
}

KESP_TEST_MAIN(TestDrawItemsPaint)
#include "test_drawitems_paint.moc"
