// Geometry and behaviour of the drawing items: chain links, strokes, ring
// geometry and rim, spot switch, shape layouts, groups, and dragging with the
// move tool inside the scene.

#include "drawitemsFactory.h"
#include "drawitemsTestHelpers.h"
#include "kespCAnimationKeyFrames.h"
#include "kespCAnimationObjectGroup.h"
#include "kespTestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <memory>

using O = kespIAnimationObject;

// QTest stores the values of a data column by their meta-type, so the enum has to be declared here
// before addColumn<ObjType>() and QFETCH can use it.
Q_DECLARE_METATYPE(ObjType)

namespace {
// A drag in the move tool, delivered to the scene as the view would.
void drag(QGraphicsScene& scene, const QPointF& from, const QPointF& to)
{
    // Fills in every position a handler may read. The button-down position stays at the start of
    // the drag for all four events, because the default move handling of QGraphicsItem measures
    // its offset from there. No view takes part, so the screen positions are just the scene
    // positions rounded to whole pixels. sendEvent() delivers at once, which lets the event live
    // on the stack.
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons, const QPointF& last) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setLastScenePos(last);
        event.setButtonDownScenePos(Qt::LeftButton, from);
        event.setButtonDownScreenPos(Qt::LeftButton, from.toPoint());
        event.setScreenPos(at.toPoint());
        event.setLastScreenPos(last.toPoint());
        // Qt reports no causing button for a move; the held button shows only in buttons().
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        QCoreApplication::sendEvent(&scene, &event);
    };
    // The order matters: the press makes the item under the point the mouse grabber, and the later
    // events go to that grabber. The starting point must therefore lie on the item. Two moves are
    // sent, each with the previous point as its last position, and the release adds no further
    // distance.
    send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton, from);
    const QPointF middle = (from + to) / 2.0;
    send(QEvent::GraphicsSceneMouseMove, middle, Qt::LeftButton, from);
    send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton, middle);
    send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton, to);
}

// To be called before drag(): by default QGraphicsItem ignores a press when the item is neither
// movable nor selectable, and then the moves would never reach it.
void makeMovable(QGraphicsItem* item)
{
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    item->setFlag(QGraphicsItem::ItemIsSelectable, true);
}
} // namespace

// QTest runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the test of the same name. Objects added to a scene are created with new and belong to
// it; free-standing ones live on the stack or in a unique_ptr.
class TestDrawItemsShapes : public QObject
{
    Q_OBJECT

private slots:
    void chainShortening_data();
    void chainShortening();
    void linkPenAndColourRules();
    void strokeLength();
    void startPointPullsUnsetEnd();
    void ringGeometry_data();
    void ringGeometry();
    void ringOfWidthZero();
    void arcAngles_data();
    void arcAngles();
    void spotSwitch();
    void rimGradient_data();
    void rimGradient();
    void discGeometry();
    void shapeLayouts();
    void group();
    void dragRectangleStaysInside();
    void dragPolygonAnywhere();
    void dragTextSnaps_data();
    void dragTextSnaps();
    void dragEllipseKeepsCentreInside();
    void dragLineRecordsPosition();
};

void TestDrawItemsShapes::chainShortening_data()
{
    QTest::addColumn<ObjType>("type");
    QTest::addColumn<QPointF>("drawnStart");
    QTest::addColumn<QPointF>("drawnEnd");
    // The expected points fit a cut of 1.5 times half the rectangle's width at each end: 20 * 1.5
    // = 30 at the start, and 200 - 30 * 1.5 = 155 at the end.
    QTest::newRow("ellipse chain") << O::OBJ_CHAINLINE << QPointF(30, 0) << QPointF(155, 0);
    // Here the factor is 1.3: 20 * 1.3 = 26, and 200 - 30 * 1.3 = 161.
    QTest::newRow("circle chain") << O::OBJ_CHAINLINE_SMALL << QPointF(26, 0) << QPointF(161, 0);
}

void TestDrawItemsShapes::chainShortening()
{
    QFETCH(ObjType, type);
    QFETCH(QPointF, drawnStart);
    QFETCH(QPointF, drawnEnd);
    // The start shape is 40 wide around (0, 0) and the end shape 60 wide around (200, 0).
    // Different sizes make sure that each end is shortened by its own rectangle and not by a
    // shared value.
    kespCAnimationLineItem link(type);
    link.setStartRect(QRectF(-20, -20, 40, 40));
    link.setStartPoint(QPointF(0, 0));
    link.setEndRect(QRectF(170, -30, 60, 60));
    link.setEndPoint(QPointF(200, 0));
    QCOMPARE(link.getDrawnStart(), drawnStart);
    QCOMPARE(link.getDrawnEnd(), drawnEnd);
    // Shortening affects the drawn ends only. The stored points stay at the centres, so the link
    // can be worked out afresh when a shape moves.
    QCOMPARE(link.getStartPoint(), QPointF(0, 0));
    QCOMPARE(link.getEndPoint(), QPointF(200, 0));

    // Both shapes at one place: no direction, nothing is shortened.
    link.setEndPoint(QPointF(0, 0));
    QCOMPARE(link.getDrawnStart(), QPointF(0, 0));
    QCOMPARE(link.getDrawnEnd(), QPointF(0, 0));

    // Only with both rectangles present.
    kespCAnimationLineItem half(type);
    half.setStartRect(QRectF(-20, -20, 40, 40));
    half.setStartPoint(QPointF(0, 0));
    half.setEndPoint(QPointF(200, 0));
    QCOMPARE(half.getDrawnStart(), QPointF(0, 0));
    QCOMPARE(half.getDrawnEnd(), QPointF(200, 0));
}

// The type decides what becomes of pen size and colour. OBJ_CHAINLINE doubles the pen (6 becomes
// 12) and replaces the alpha with 100; OBJ_CHAINLINE_SMALL keeps the pen and sets the alpha to
// 150; an arrow takes both as given, including the odd alpha of 77.
void TestDrawItemsShapes::linkPenAndColourRules()
{
    kespCAnimationLineItem band(O::OBJ_CHAINLINE);
    band.setPenSize(6);
    QCOMPARE(band.getPenSize(), 12);
    band.setColor(QColor(255, 0, 0, 255));
    QCOMPARE(band.getColor().alpha(), 100);

    kespCAnimationLineItem thin(O::OBJ_CHAINLINE_SMALL);
    thin.setPenSize(6);
    QCOMPARE(thin.getPenSize(), 6);
    thin.setColor(QColor(0, 0, 255, 255));
    QCOMPARE(thin.getColor().alpha(), 150);
    // getAnimationObject() hands over a new object that the caller must delete, hence the
    // unique_ptr. The copy of a thin link has an alpha of 200 although the original reports 150,
    // so colours of copy and original must not be compared directly.
    std::unique_ptr<O> copy(thin.getAnimationObject());
    QCOMPARE(dynamic_cast<kespCAnimationLineItem*>(copy.get())->getColor().alpha(), 200);
    QCOMPARE(dynamic_cast<kespCAnimationLineItem*>(copy.get())->getPenSize(), 6);

    kespCAnimationLineItem arrow(O::OBJ_ARROW);
    arrow.setPenSize(6);
    arrow.setColor(QColor(0, 255, 0, 77));
    QCOMPARE(arrow.getPenSize(), 6);
    QCOMPARE(arrow.getColor().alpha(), 77);
}

void TestDrawItemsShapes::strokeLength()
{
    // 30 across and 40 down give a straight length of exactly 50.
    std::unique_ptr<kespCAnimationLineItem> line(drawitemsMakeLine(O::OBJ_LINE, QPointF(0, 0), QPointF(30, 40)));
    QCOMPARE(line->getLength(), 50.0);
    // A middle point bends only curves.
    line->setMidPoint(QPointF(15, -60));
    QCOMPARE(line->getLength(), 50.0);

    std::unique_ptr<kespCAnimationLineItem> curve(drawitemsMakeLine(O::OBJ_CURVE, QPointF(0, 0), QPointF(30, 40)));
    curve->setMidPoint(QPointF(15, -60));
    // The bound is loose on purpose of the geometry: the chord measures 50, while the two legs by
    // way of the middle point measure about 62 and 101. Any real bend passes 80, and the test does
    // not depend on the exact curve formula.
    QVERIFY(curve->getLength() > 80.0);
    // (0, 0) is no middle point.
    curve->setMidPoint(QPointF(0, 0));
    QCOMPARE(curve->getMidPoint(), QPointF(15, -60));

    // A press without a move has no length; the view drops such strokes.
    std::unique_ptr<kespCAnimationLineItem> dot(drawitemsMakeLine(O::OBJ_ARROW, QPointF(40, 40), QPointF(40, 40)));
    QCOMPARE(dot->getLength(), 0.0);
}

// The first start point also sets an end that has not been given yet, so a new stroke begins with
// length zero. Once setEndPoint() has been called, moving the start leaves the end alone.
void TestDrawItemsShapes::startPointPullsUnsetEnd()
{
    kespCAnimationLineItem line(O::OBJ_LINE);
    // A line without any recorded position counts as moved.
    QVERIFY(line.isMovementDetected());
    line.setStartPoint(QPointF(12, 34));
    QCOMPARE(line.getEndPoint(), QPointF(12, 34));
    QCOMPARE(line.getCurrentPosition(), QPointF(12, 34));
    line.setEndPoint(QPointF(50, 60));
    line.setStartPoint(QPointF(1, 1));
    QCOMPARE(line.getEndPoint(), QPointF(50, 60));
    QCOMPARE(line.getCurrentPositionEnd(), QPointF(50, 60));
}

void TestDrawItemsShapes::ringGeometry_data()
{
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("height");
    // The ratio is the drag's height over its width, and the ring's height is the width times that
    // ratio: 10 / 100 = 0.1, and 100 * 0.1 = 10.
    QTest::newRow("flat drag") << QPointF(200, 110) << 0.1 << 10.0;
    // 5 / 100 would give 0.05; the floor lifts it to 0.1, so the height is 10 and not 5.
    QTest::newRow("flatter than the floor") << QPointF(200, 105) << 0.1 << 10.0;
    QTest::newRow("half") << QPointF(200, 150) << 0.5 << 50.0;
    QTest::newRow("round") << QPointF(200, 200) << 1.0 << 100.0;
}

// A drag of the highlight tool from (100, 100): the width spans the drag,
// centred on the press point; the ratio has a floor of 0.1.
void TestDrawItemsShapes::ringGeometry()
{
    QFETCH(QPointF, release);
    QFETCH(double, ratio);
    QFETCH(double, height);
    std::unique_ptr<kespCAnimationHighlightEllipse> ring(
        drawitemsMakeEllipse(O::OBJ_HIGHLIGHTELLIPSE, QPointF(100, 100), release));
    QCOMPARE(ring->getRatio(), ratio);
    QCOMPARE(ring->getEllipseRect().height(), height);
    QCOMPARE(ring->getEllipseRect().width(), 100.0);
    // Centred on the press point: 100 - 100 / 2 = 50.
    QCOMPARE(ring->getEllipseRect().left(), 50.0);
    // The item's own rectangle is a square with the ring's width as its side. The flat look comes
    // from the tilt, so getEllipseRect() and rect() differ unless the ratio is 1.
    QCOMPARE(ring->rect().size(), QSizeF(100, 100));
    QCOMPARE(ring->getCurrentPosition(), ring->getEllipseRect().topLeft());
    QCOMPARE(ring->getStoredBoundingRect(), ring->boundingRect());
    // A ratio of 1 gives a tilt of 0, 0.5 gives -45 and 0.1 gives -81 degrees.
    QCOMPARE(ring->getTilt(), ratio * 90 - 90);
    QVERIFY(ring->getEllipseSphereSize() > 0);
    // The tilt flattens the square on screen.
    const QRectF onScreen = ring->getTransformedBoundingRect();
    // A round ring has no tilt, so its height on screen need not shrink; the second condition lets
    // that row pass.
    QVERIFY(onScreen.height() < ring->boundingRect().height() || ratio == 1.0);
}

void TestDrawItemsShapes::ringOfWidthZero()
{
    // The view sizes a ring with width 0 on the press.
    kespCAnimationHighlightEllipse ring(O::OBJ_HIGHLIGHTELLIPSE, false);
    ring.setColor(Qt::red);
    ring.setPenSize(6);
    ring.setCenter(QPointF(100, 100));
    // Height over width would be 0 / 0 here, which is not a number. Ratio, tilt and rectangle must
    // stay finite all the same, since they feed the painting below.
    ring.setRect(100, 100, 0, 0);
    QVERIFY(std::isfinite(ring.getRatio()));
    QVERIFY(std::isfinite(ring.getTilt()));
    QCOMPARE(ring.getEllipseSphereSize(), 0.0);
    QVERIFY(std::isfinite(ring.getEllipseRect().top()));
    // The other bad division: 30 / 0 would be infinite instead of not a number.
    ring.setRect(100, 100, 0, 30);
    QVERIFY(std::isfinite(ring.getRatio()));
    QCOMPARE(ring.getEllipseSphereSize(), 0.0);
    QImage image = drawitemsCanvas(QSize(200, 200), Qt::black);
    {
        QPainter painter(&image);
        ring.paint(&painter, nullptr, nullptr);
    }
    // The next real size replaces every derived value.
    ring.setRect(100, 100, 80, 40);
    // 40 / 80 = 0.5, and nothing from the zero width may linger. In the rectangle below, the left
    // edge is 100 - 80 / 2 = 60 and the terms of the top edge add up to 60.8.
    QCOMPARE(ring.getRatio(), 0.5);
    QCOMPARE(ring.getEllipseRect(), QRectF(60, 100 - 40 - 0.8 + 1.6, 80, 40));

    // A copy or an element with a zero width does not divide by it either.
    kespCAnimationHighlightEllipse copy(QStringLiteral("x"), O::OBJ_CHAINCIRCLE, QRectF(0, 0, 0, 10), QRectF(), Qt::red,
                                        6);
    QVERIFY(std::isfinite(copy.getRatio()));
}

// Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The expected
// values fit a start of 165 degrees, or 185 for the chain ellipse, less 40 * (1 - ratio). The span
// leaves a gap centred on the top at 90 degrees: for a start of 165 it is 360 - 2 * 75 = 210.
void TestDrawItemsShapes::arcAngles_data()
{
    QTest::addColumn<ObjType>("type");
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("span");
    QTest::newRow("round highlight") << O::OBJ_HIGHLIGHTELLIPSE << QPointF(200, 200) << 165 * 16 << 210 * 16;
    QTest::newRow("round chain ellipse") << O::OBJ_CHAINELLIPSE << QPointF(200, 200) << 185 * 16 << 170 * 16;
    // The ratio of 0.5 takes off 20 degrees: start 165 - 20 = 145, span 360 - 2 * 55 = 250.
    QTest::newRow("half highlight") << O::OBJ_HIGHLIGHTELLIPSE << QPointF(200, 150) << 145 * 16 << 250 * 16;
    // The ratio of 0.1 takes off 36 degrees: start 129, span 360 - 2 * 39 = 282. The flatter the
    // ring, the smaller the gap at the top.
    QTest::newRow("flat chain circle") << O::OBJ_CHAINCIRCLE << QPointF(200, 110) << int((165 - 36) * 16)
                                       << int((360 - 2 * (75 - 36)) * 16);
}

void TestDrawItemsShapes::arcAngles()
{
    QFETCH(ObjType, type);
    QFETCH(QPointF, release);
    QFETCH(int, start);
    QFETCH(int, span);
    std::unique_ptr<kespCAnimationHighlightEllipse> ring(drawitemsMakeEllipse(type, QPointF(100, 100), release));
    QCOMPARE(ring->getEllipseStartAngle(), start);
    QCOMPARE(ring->getEllipseSpanAngle(), span);
    // The second pair of getters must agree with the first, or the ring would report one arc and
    // hold another.
    QCOMPARE(ring->startAngle(), start);
    QCOMPARE(ring->spanAngle(), span);
}

void TestDrawItemsShapes::spotSwitch()
{
    std::unique_ptr<kespCAnimationHighlightEllipse> ring(
        drawitemsMakeEllipse(O::OBJ_HIGHLIGHTELLIPSE, QPointF(100, 100), QPointF(150, 120)));
    const QString id = ring->getId();
    // Recording the present position clears the movement flag, so the checks below can tell
    // whether setSpot() raised it again.
    ring->addAnimationPosition(0, ring->getCurrentPosition(), QPointF());
    // Switching off a spot that is not on changes nothing: type, identifier and movement state all
    // stay.
    ring->setSpot(false);
    QCOMPARE(ring->getType(), O::OBJ_HIGHLIGHTELLIPSE);
    QCOMPARE(ring->getId(), id);
    QVERIFY(!ring->isMovementDetected());

    // The identifier starts with a stamp that must grow with each new one; the short wait keeps
    // the new stamp from equalling the old.
    QThread::msleep(2);
    ring->setSpot(true);
    QCOMPARE(ring->getType(), O::OBJ_HIGHLIGHTSPOT);
    QVERIFY(ring->getId().endsWith(QStringLiteral("-OBJ_HIGHLIGHTSPOT")));
    // A new stamp: the type names alone would sort the same way.
    const auto stamp = [](const QString& identifier) { return identifier.section(QLatin1Char('-'), 0, 0); };
    QVERIFY2(stamp(ring->getId()) > stamp(id), qPrintable(ring->getId() + " " + id));
    QVERIFY(ring->isMovementDetected());

    std::unique_ptr<kespCAnimationHighlightEllipse> circle(
        drawitemsMakeEllipse(O::OBJ_CIRCLE, QPointF(100, 100), QPointF(150, 120)));
    const QString circleId = circle->getId();
    QThread::msleep(2);
    // A circle has no spot variant to change into. It keeps its type but still receives a fresh
    // identifier.
    circle->setSpot(true);
    QCOMPARE(circle->getType(), O::OBJ_CIRCLE);
    QVERIFY(stamp(circle->getId()) > stamp(circleId));
    QVERIFY(circle->getId().endsWith(QStringLiteral("-OBJ_CIRCLE")));
}

void TestDrawItemsShapes::rimGradient_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("farEnd");
    // The far end of the rim contrasts with the ring: black for a white ring, white for the red
    // and the black one. Both ends have an alpha of 200, whatever the ring's own alpha.
    QTest::newRow("white ring, black rim") << QColor(Qt::white) << QColor(0, 0, 0, 200);
    QTest::newRow("red ring, white rim") << QColor(Qt::red) << QColor(255, 255, 255, 200);
    QTest::newRow("black ring, white rim") << QColor(Qt::black) << QColor(255, 255, 255, 200);
}

void TestDrawItemsShapes::rimGradient()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, farEnd);
    std::unique_ptr<kespCAnimationHighlightEllipse> ring(
        drawitemsMakeEllipse(O::OBJ_HIGHLIGHTELLIPSE, QPointF(100, 100), QPointF(150, 120), colour));
    QImage image = drawitemsCanvas(QSize(200, 200), Qt::black);
    {
        QPainter painter(&image);
        ring->paint(&painter, nullptr, nullptr);
    }
    // The stops are read after a paint. The ring's colour is expected at the first stop and the
    // contrast colour at the last, with the two inner stops at 0.4 and 0.96.
    const QGradientStops stops = ring->getRimGradient().stops();
    QCOMPARE(stops.size(), 4);
    QColor near = colour;
    near.setAlpha(200);
    QCOMPARE(stops[0].second, near);
    QCOMPARE(stops[1].first, 0.4);
    QCOMPARE(stops[2].first, 0.96);
    QCOMPARE(stops[3].second, farEnd);

    // At a whole second the coloured end starts at the top centre, the far
    // end half way round at the bottom centre; a quarter second later both
    // have moved on by a quarter of the perimeter (in 40 ms steps).
    const QRectF box(10, 20, 100, 60);
    // Only the part of the time within the second counts, so 5000 means step 0. The box runs from
    // (10, 20) to (110, 80) with a perimeter of 2 * (100 + 60) = 320. Distances run clockwise from
    // the top left corner, and the start lies 50 along the top edge.
    ring->computeGradient(box, 5000);
    QCOMPARE(ring->getRimGradient().start(), QPointF(60, 20));
    QCOMPARE(ring->getRimGradient().finalStop(), QPointF(60, 80));
    // 320 * 6 / 25 is 76.8 and is cut to 76 before the 50 is added. Of the 126, 100 cover the top
    // edge and 26 go down the right one, which gives (110, 20 + 26).
    ring->computeGradient(box, 5240);
    // f = 6 of 25 steps: 320 * 6 / 25 + 50 = 126 along the edge.
    QCOMPARE(ring->getRimGradient().start(), QPointF(110, 46));
    // 999 / 40 is 24.975 and has to count as step 25, not 24. That is a full lap: 320 + 50 = 370,
    // which wraps round to 50, the top centre again.
    ring->computeGradient(box, 5999);
    QCOMPARE(ring->getRimGradient().start(), QPointF(60, 20));
}

void TestDrawItemsShapes::discGeometry()
{
    // A spot is centred on the press point and spans the drag each way; a
    // circle starts at the press point.
    std::unique_ptr<kespCAnimationHighlightEllipse> spot(
        drawitemsMakeEllipse(O::OBJ_SPOT, QPointF(100, 100), QPointF(140, 120)));
    // The drag is 40 by 20, so the spot reaches 20 and 10 to either side of (100, 100).
    QCOMPARE(spot->getEllipseRect(), QRectF(80, 90, 40, 20));
    QCOMPARE(spot->getCenter(), QPointF(100, 100));
    QCOMPARE(spot->getCurrentPosition(), QPointF(80, 90));
    std::unique_ptr<kespCAnimationHighlightEllipse> circle(
        drawitemsMakeEllipse(O::OBJ_CIRCLE, QPointF(100, 100), QPointF(140, 120)));
    QCOMPARE(circle->getEllipseRect(), QRectF(100, 100, 40, 20));
    QCOMPARE(circle->getCenter(), QPointF(120, 110));
    // A circle is not tilted, so its outline on screen is the plain bounding rectangle. It has no
    // second position either, and reports (0, 0) for it.
    QCOMPARE(circle->getTransformedBoundingRect(), circle->boundingRect());
    QCOMPARE(circle->getCurrentPositionEnd(), QPointF(0, 0));
    // The copy keeps the line style.
    circle->setLineStyle(Qt::DashLine);
    std::unique_ptr<O> copy(circle->getAnimationObject());
    QCOMPARE(dynamic_cast<kespCAnimationHighlightEllipse*>(copy.get())->getLineStyle(), Qt::DashLine);
    QCOMPARE(dynamic_cast<kespCAnimationHighlightEllipse*>(copy.get())->getEllipseRect(), circle->getEllipseRect());
}

void TestDrawItemsShapes::shapeLayouts()
{
    // Rectangles are whole pixels; the reference point is where the drag began.
    kespCAnimationObject rect(O::OBJ_RECT, QPointF(), QString(), 6);
    // The fractions are cut off, not rounded: 10.7 becomes 10 and 50.9 becomes 50. The reference
    // point keeps its fraction, so box corner and current position may differ by less than a
    // pixel.
    rect.setRect(10.7, 20.2, 50.9, 30.5);
    QCOMPARE(rect.getBox(), QRectF(10, 20, 50, 30));
    QCOMPARE(rect.getCurrentPosition(), QPointF(10.7, 20.2));
    QCOMPARE(rect.getPolygonPointNum(), 4);
    QCOMPARE(rect.getPolygonSphereSize(), rect.boundingRect().width() * rect.boundingRect().height());
    // The QRectF overload must cut in the same way, and the copy must carry the cut box.
    rect.setRect(QRectF(10.5, 20.25, 50.5, 30.75));
    std::unique_ptr<O> copy(rect.getAnimationObject());
    QCOMPARE(dynamic_cast<kespCAnimationObject*>(copy.get())->getBox(), QRectF(10, 20, 50, 30));

    kespCAnimationObject polygon(O::OBJ_POLYGON, QPointF(), QString(), 6);
    polygon.appendPolygonPoint(QPointF(5, 6));
    polygon.appendPolygonPoint(QPointF(50, 6));
    // Two points enclose nothing, so the size stays 0 until the third point arrives. The first
    // point serves as the reference point.
    QCOMPARE(polygon.getPolygonSphereSize(), 0.0);
    QCOMPARE(polygon.getCurrentPosition(), QPointF(5, 6));
    polygon.appendPolygonPoint(QPointF(50, 40));
    // The points span 45 by 34; the size must exceed that bare area. The box stays empty, because
    // a polygon lives in its points alone.
    QVERIFY(polygon.getPolygonSphereSize() > 45 * 34);
    QCOMPARE(polygon.getBox().width(), 0.0);

    // Name labels and texts grow with the pen size.
    kespCAnimationObject small(O::OBJ_NAMEITEM, QPointF(100, 100), QStringLiteral("Schneider"), 3);
    kespCAnimationObject big(O::OBJ_NAMEITEM, QPointF(100, 100), QStringLiteral("Schneider"), 12);
    QVERIFY(big.getBox().width() > small.getBox().width());
    // The label sits above its anchor: its lower edge ends 9 above the y of 100.
    QCOMPARE(big.getBox().bottom(), 91.0);
    kespCAnimationObject text(O::OBJ_TEXTITEM, QPointF(300, 300), QStringLiteral("Tor"), 12);
    kespCAnimationObject smallText(O::OBJ_TEXTITEM, QPointF(300, 300), QStringLiteral("Tor"), 3);
    // Four times the pen size must more than double the height. Only relations are checked,
    // because exact sizes depend on the installed font.
    QVERIFY(text.getBox().height() > 2 * smallText.getBox().height());
    QCOMPARE(text.getAlignment(), Qt::AlignCenter);
    // A copy of a text keeps its place and size.
    std::unique_ptr<O> textCopy(text.getAnimationObject());
    QCOMPARE(dynamic_cast<kespCAnimationObject*>(textCopy.get())->getBox(), text.getBox());
    QVERIFY(textCopy->isMovementDetected());
    // The recorded point (1, 1) is not where the copy stands, so the copy still counts as moved.
    textCopy->addAnimationPosition(0, QPointF(1, 1), QPointF());
    QVERIFY(textCopy->isMovementDetected());
}

void TestDrawItemsShapes::group()
{
    QGraphicsScene scene(0, 0, 600, 300);
    auto* group = new kespCAnimationObjectGroup;
    QCOMPARE(group->getType(), O::OBJ_OBJECT_GROUP);
    QVERIFY(!group->isMovementDetected());
    // A null member is ignored and leaves the list empty.
    group->addAnimationObjectToGroup(nullptr);
    QVERIFY(group->getAnimationObjectList().isEmpty());

    QList<O*> made;
    // Builds circle, link, circle, link, circle, so index 2 is the middle circle. The waits give
    // each object its own stamp, on which the creation order checked below depends.
    for (int i = 0; i < 3; ++i) {
        auto* circle = drawitemsMakeEllipse(O::OBJ_CHAINCIRCLE, QPointF(100 + 200 * i, 150), QPointF(140 + 200 * i, 160));
        scene.addItem(circle);
        made << circle;
        QThread::msleep(2);
        if (i < 2) {
            auto* link = new kespCAnimationLineItem(O::OBJ_CHAINLINE_SMALL);
            link->setStartPoint(QPointF(100 + 200 * i, 150));
            link->setEndPoint(QPointF(300 + 200 * i, 150));
            scene.addItem(link);
            made << link;
            QThread::msleep(2);
        }
    }
    // Added out of order, listed in creation order.
    for (int i = made.size() - 1; i >= 0; --i)
        group->addAnimationObjectToGroup(made[i]);
    QCOMPARE(group->getAnimationObjectList(), made);

    // The group passes the movable flag on to its circles but not to the links, which only follow
    // the shapes they join. No member may be selected by itself.
    group->setFlag(QGraphicsItem::ItemIsMovable, true);
    for (O* member : made) {
        auto* item = dynamic_cast<QGraphicsItem*>(member);
        const bool link = member->getType() == O::OBJ_CHAINLINE_SMALL;
        QCOMPARE(bool(item->flags() & QGraphicsItem::ItemIsMovable), !link);
        QVERIFY(!(item->flags() & QGraphicsItem::ItemIsSelectable));
    }

    // With a position recorded for each member, the group as a whole counts as unmoved; it has no
    // state of its own for this.
    for (O* member : made)
        member->addAnimationPosition(0, member->getCurrentPosition(), member->getCurrentPositionEnd());
    QVERIFY(!group->isMovementDetected());
    made[2]->addAnimationPosition(1000, made[2]->getCurrentPosition() + QPointF(0, 30), QPointF());
    group->moveToAnimationPosition(1000);
    // pos() is the offset from where the circle was created, so moving it down by 30 gives (0, 30)
    // and not a scene coordinate.
    QCOMPARE(dynamic_cast<QGraphicsItem*>(made[2])->pos(), QPointF(0, 30));
    // One changed member is enough for the group to report movement.
    dynamic_cast<kespCAnimationHighlightEllipse*>(made[2])->setRect(300, 150, 50, 10);
    QVERIFY(group->isMovementDetected());

    // The group has no position, copy or XML of its own and ignores looks.
    QCOMPARE(group->getAnimationPosition(500), QPointF(0, 0));
    QCOMPARE(group->getCurrentPosition(), QPointF(0, 0));
    QCOMPARE(group->getCurrentPositionEnd(), QPointF(0, 0));

    // A member under an identifier the group holds already replaces it; the
    // group still owns (and frees) the one it dropped.
    auto* twin = new kespCAnimationLineItem(QStringLiteral("dup"), O::OBJ_LINE, QPointF(1, 1), QPointF(), QPointF(9, 9),
                                            Qt::red, 3, Qt::SolidLine, QRectF(), QRectF());
    // A QPointer becomes null when its object is destroyed, so the deletion can be checked without
    // touching the dead pointer.
    QPointer<kespCAnimationLineItem> first(twin);
    group->addAnimationObjectToGroup(twin);
    group->addAnimationObjectToGroup(new kespCAnimationLineItem(QStringLiteral("dup"), O::OBJ_LINE, QPointF(2, 2),
                                                                QPointF(), QPointF(9, 9), Qt::red, 3, Qt::SolidLine,
                                                                QRectF(), QRectF()));
    QVERIFY(first.isNull());
    // The five chain members plus one line: the twins count once.
    QCOMPARE(group->getAnimationObjectList().size(), 6);

    // Deleting the group destroys its members too, and each leaves the scene as it goes.
    delete group;
    QVERIFY(scene.items().isEmpty());
}

void TestDrawItemsShapes::dragRectangleStaysInside()
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* rect = new kespCAnimationObject(O::OBJ_RECT, QPointF(), QString(), 6);
    rect->setRect(50, 50, 100, 60);
    scene.addItem(rect);
    makeMovable(rect);
    rect->addAnimationPosition(0, rect->getCurrentPosition(), QPointF());
    QVERIFY(!rect->isMovementDetected());

    // Its left edge would end at 3: it stops 5 inside.
    drag(scene, QPointF(100, 80), QPointF(53, 80));
    QCOMPARE(rect->getCurrentPosition(), QPointF(5, 50));
    // Moving changes pos() while the box keeps its item coordinates. Mapped to the scene, it must
    // agree with the reported position.
    QCOMPARE(rect->mapToScene(rect->getBox().topLeft()), QPointF(5, 50));
    QVERIFY(rect->isMovementDetected());

    // Far beyond the bottom right corner.
    drag(scene, QPointF(50, 80), QPointF(900, 900));
    const int bw = int(rect->boundingRect().width());
    const int bh = int(rect->boundingRect().height());
    // At the far sides the limit uses the bounding rectangle in whole pixels, not the narrower
    // box.
    QCOMPARE(rect->getCurrentPosition(), QPointF(400 - 5 - bw, 300 - 5 - bh));
    QCOMPARE(rect->mapToScene(rect->getBox().topLeft()), rect->getCurrentPosition());
}

void TestDrawItemsShapes::dragPolygonAnywhere()
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* polygon = new kespCAnimationObject(O::OBJ_POLYGON, QPointF(), QString(), 6);
    for (const QPointF& p : {QPointF(50, 50), QPointF(150, 50), QPointF(100, 120)})
        polygon->appendPolygonPoint(p);
    scene.addItem(polygon);
    makeMovable(polygon);
    drag(scene, QPointF(100, 70), QPointF(60, 20));
    // Moved by (-40, -50), the first point lands on the scene's edge at y = 0. A rectangle would
    // have stopped 5 inside; a polygon has no such limit.
    QCOMPARE(polygon->getCurrentPosition(), QPointF(10, 0));
    QCOMPARE(polygon->pos(), QPointF(-40, -50));
}

void TestDrawItemsShapes::dragTextSnaps_data()
{
    QTest::addColumn<double>("toLeft");
    QTest::addColumn<int>("expectedLeft");
    QTest::addColumn<int>("alignment");
    // (expectedLeft -1 stands for: centred in the scene)
    QTest::newRow("near the left edge") << 25.0 << 10 << int(Qt::AlignLeft);
    QTest::newRow("left but not snapping") << 60.0 << 60 << int(Qt::AlignLeft);
    QTest::newRow("near the middle") << -1.0 << -1 << int(Qt::AlignCenter);
    // The -2 stands for: flush with the right margin, 10 inside the scene. The target of 2000 lies
    // far outside the scene's width of 1200.
    QTest::newRow("near the right edge") << 2000.0 << -2 << int(Qt::AlignRight);
}

void TestDrawItemsShapes::dragTextSnaps()
{
    QFETCH(double, toLeft);
    QFETCH(int, expectedLeft);
    QFETCH(int, alignment);
    QGraphicsScene scene(0, 0, 1200, 700);
    auto* text = new kespCAnimationObject(O::OBJ_TEXTITEM, QPointF(300, 500), QStringLiteral("Tor"), 3);
    text->setColor(Qt::yellow);
    text->setLineStyle(Qt::SolidLine);
    scene.addItem(text);
    makeMovable(text);
    const QRectF box = text->getBox();
    const int bw = int(text->boundingRect().width());
    // For the middle row, the target lies 20 to the right of the exact centre. It is computed here
    // because the text's width depends on the font.
    const double target = toLeft >= 0 ? toLeft : 600 - box.width() / 2 + 20;
    const QPointF grab = box.center();
    drag(scene, grab, grab + QPointF(target - box.left(), 0));

    double left = expectedLeft;
    if (expectedLeft == -1)
        left = 1200 / 2 - bw / 2;
    else if (expectedLeft == -2)
        left = 1200 - 10 - bw;
    QCOMPARE(text->getCurrentPosition().x(), left);
    QCOMPARE(text->mapToScene(box.topLeft()).x(), left);
    QCOMPARE(int(text->getAlignment()), alignment);
}

void TestDrawItemsShapes::dragEllipseKeepsCentreInside()
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* circle = drawitemsMakeEllipse(O::OBJ_CIRCLE, QPointF(100, 100), QPointF(160, 140));
    scene.addItem(circle);
    makeMovable(circle);
    // The spy must be attached before the drag, as it records only what is emitted afterwards.
    QSignalSpy moved(circle, &kespCAnimationHighlightEllipse::sig_centerMoved);
    QCOMPARE(circle->getCenter(), QPointF(130, 120));

    drag(scene, QPointF(130, 120), QPointF(230, 150));
    QCOMPARE(circle->getCenter(), QPointF(230, 150));
    // The circle measures 60 by 40, so the centre (230, 150) puts its top left corner at (200,
    // 130).
    QCOMPARE(circle->getCurrentPosition(), QPointF(200, 130));
    QVERIFY(circle->isMovementDetected());
    QVERIFY(!moved.isEmpty());
    QCOMPARE(moved.last().first().toPointF(), QPointF(230, 150));

    // Past the right edge: the centre stops on it, the signal follows the mouse.
    moved.clear();
    drag(scene, QPointF(230, 150), QPointF(530, 150));
    // The limit applies to the centre, not to the outline: at x = 400 half of the circle hangs
    // over the edge.
    QCOMPARE(circle->getCenter(), QPointF(400, 150));
    QCOMPARE(circle->mapToScene(circle->getEllipseRect().center()), QPointF(400, 150));
    QCOMPARE(moved.last().first().toPointF(), QPointF(530, 150));
}

void TestDrawItemsShapes::dragLineRecordsPosition()
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* line = drawitemsMakeLine(O::OBJ_ARROW, QPointF(100, 100), QPointF(200, 100));
    scene.addItem(line);
    makeMovable(line);
    line->addAnimationPosition(0, line->getCurrentPosition(), line->getCurrentPositionEnd());
    drag(scene, QPointF(150, 100), QPointF(170, 130));
    // The start point moves by the drag of (20, 30), from (100, 100) to (120, 130), and pos()
    // holds the same offset.
    QCOMPARE(line->getCurrentPosition(), QPointF(120, 130));
    QCOMPARE(line->pos(), QPointF(20, 30));
    QVERIFY(line->isMovementDetected());

    // The recorded position keeps the stroke inside at the right edge.
    drag(scene, QPointF(170, 130), QPointF(470, 130));
    const int w = int(line->boundingRect().width());
    // Unlimited, the start would come to 120 + 300 = 420. It is held back by the whole-pixel width
    // of the bounding rectangle, so that the stroke ends at the scene's edge.
    QCOMPARE(line->getCurrentPosition().x(), double(400 - w));
}

KESP_TEST_MAIN(TestDrawItemsShapes)
#include "test_drawitems_shapes.moc"
