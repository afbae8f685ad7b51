/*
 * Drives the drawing view with simulated mouse and key gestures and checks three results that can
 * differ: the items on the undo stack, the items in the scene, and the sizes reported by
 * stackSizeChange. A test builds its own DrawSurface, picks a mode, makes the gesture and then
 * compares; functions ending in _data supply the rows for the test of the same name. The still
 * written in initTestCase and the video path are the state the tests share, and the player move
 * depends on both. Spies are created after the setup steps, so that they count just the reports of
 * the gesture under test.
 */
#include "drawviewTestHelpers.h"

#include "kespCAnimationHighlightEllipse.h"
#include "kespCAnimationLineItem.h"
#include "kespCAnimationObject.h"
#include "kespCAnimationObjectGroup.h"
#include "kespCAnimationPixmapItem.h"
#include "kespCVideo.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QFontInfo>
#include <QGraphicsPathItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace {
// Has to agree with the 750 in the name of the still that initTestCase saves. The player move
// finds its picture by video name and time, so changing one without the other leaves it with
// nothing to cut from.
const qint64 STILL_MS = 750;

// Travels through the data tables as int, which needs no metatype declaration. Drag and PlayerMove
// make the same mouse movement.
enum Gesture { Drag, Curve, Polygon, Chain, Text, PlayerMove };

// Counts by the type an item reports. The cast goes sideways from QGraphicsItem to the interface,
// so scene items that do not implement it give null and are skipped.
int countOf(QGraphicsScene* scene, int type)
{
    int n = 0;
    for (QGraphicsItem* item : scene->items())
        if (auto* face = dynamic_cast<kespIAnimationObject*>(item))
            n += int(face->getType()) == type;
    return n;
}

// Counts by C++ class instead of reported type, which also reaches plain Qt items such as the text
// editor. Objects of classes derived from T count too.
template <typename T>
int countItems(QGraphicsScene* scene)
{
    int n = 0;
    for (QGraphicsItem* item : scene->items())
        n += dynamic_cast<T*>(item) != nullptr;
    return n;
}
} // namespace

class TestDrawViewModes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void everyModeMakesItsItem_data();
    void everyModeMakesItsItem();
    void freehandStaysOffTheStack();
    void clickWithoutDragDrawsNothing_data();
    void clickWithoutDragDrawsNothing();
    void degenerateShapesAreDiscarded_data();
    void degenerateShapesAreDiscarded();
    void polygonNeedsThreePoints_data();
    void polygonNeedsThreePoints();
    void curveTakesEndThenBend();
    void chainOfThreeCirclesIsOneEntry();
    void chainElementOfNoSizeIsDropped();
    void clickBetweenChainElementsBreaksTheLink();
    void chainClosedByDoubleClickStartsAfresh();
    void textEntryFontFollowsPen_data();
    void textEntryFontFollowsPen();
    void textEntryCommitsOrMoves();
    void typedTextIsCommitted();
    void playerMoveSwitchesToMovingItems();
    void playerMoveWithoutVideoDrawsNothing();
    void moveModeDragsItems();

private:
    // A QVERIFY that fails inside this helper returns from the helper alone. The calling test
    // carries on, so its own checks have to cope with a gesture that stopped halfway.
    void drawGesture(DrawSurface& s, int gesture);
    // Set once in initTestCase. Its last part, game.mp4, comes back at the start of the still's
    // file name.
    QString m_videoPath;
};

void TestDrawViewModes::initTestCase()
{
    drawviewQuietItems();
    // The still the video container grabbed when drawing started; the
    // player move cuts its pictures from it.
    const QString work = kespCStdTempFolderConfig::getInstance()->getPath();
    // QImage::save does not create folders, so the folder has to exist before the still is
    // written.
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(work));
    m_videoPath = kespTestRoot() + "/game.mp4";
    // The player move test expects this same 640 x 360 as the scene size of its item.
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(QColor(30, 120, 40));
    QPainter p(&frame);
    // The white patch stands for a player. playerMoveSwitchesToMovingItems drags exactly around
    // it: x 300 to 340, y 150 to 230.
    p.fillRect(QRect(300, 150, 40, 80), Qt::white);
    p.end();
    QVERIFY(frame.save(work + "/game.mp4_frame_750.jpg", "JPEG", 95));
}

void TestDrawViewModes::drawGesture(DrawSurface& s, int gesture)
{
    switch (gesture) {
    case Drag:
    // 120 wide and 80 high: with extent in both directions, no shape drawn this way counts as
    // degenerate.
    case PlayerMove: s.drag(QPoint(100, 100), QPoint(220, 180)); break;
    case Curve:
        // The first drag lays down the two ends, the second pulls the bend to its release point at
        // (200, 200). Without the second one the curve would stay in progress.
        s.drag(QPoint(100, 100), QPoint(300, 100));
        s.drag(QPoint(200, 100), QPoint(200, 200));
        break;
    case Polygon:
        // Three clicks set three corners and the double-click adds the fourth before it closes the
        // polygon.
        s.click(QPoint(100, 100));
        s.click(QPoint(200, 100));
        s.click(QPoint(200, 200));
        s.doubleClick(QPoint(100, 200));
        break;
    case Chain:
        // Two elements, which the view joins with a link. An open chain is not on the stack yet,
        // so it has to be closed before the stack is compared.
        s.drag(QPoint(100, 100), QPoint(140, 120));
        s.drag(QPoint(250, 100), QPoint(290, 120));
        s.view->closeChainItemProcess();
        break;
    case Text:
        s.click(QPoint(100, 150));
        // The first click opens the editor; it is checked here because the next line dereferences
        // it.
        QVERIFY(s.view->getTextEditor());
        s.view->getTextEditor()->setPlainText(QStringLiteral("Abwehr"));
        // A second press with the tool commits the text.
        s.click(QPoint(400, 300));
        break;
    }
}

// The mode column holds the number that is cast to GRAPHICSMODE, and type is what the finished
// item must report. Several modes share a type: 54 and 55 both end as an object group, 95 and 96
// both as a player move.
void TestDrawViewModes::everyModeMakesItsItem_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("gesture");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lastSignal");
    QTest::newRow("10 line") << 10 << int(Drag) << int(kespIAnimationObject::OBJ_LINE) << 1;
    QTest::newRow("11 snake line") << 11 << int(Drag) << int(kespIAnimationObject::OBJ_SNAKELINE) << 1;
    QTest::newRow("20 arrow") << 20 << int(Drag) << int(kespIAnimationObject::OBJ_ARROW) << 1;
    QTest::newRow("21 snake arrow") << 21 << int(Drag) << int(kespIAnimationObject::OBJ_SNAKEARROW) << 1;
    QTest::newRow("30 rectangle") << 30 << int(Drag) << int(kespIAnimationObject::OBJ_RECT) << 1;
    QTest::newRow("50 circle") << 50 << int(Drag) << int(kespIAnimationObject::OBJ_CIRCLE) << 1;
    QTest::newRow("51 highlight") << 51 << int(Drag) << int(kespIAnimationObject::OBJ_HIGHLIGHTELLIPSE) << 1;
    QTest::newRow("52 spot ellipse") << 52 << int(Drag) << int(kespIAnimationObject::OBJ_HIGHLIGHTSPOT) << 1;
    QTest::newRow("53 spot") << 53 << int(Drag) << int(kespIAnimationObject::OBJ_SPOT) << 1;
    QTest::newRow("54 chain of ellipses") << 54 << int(Chain) << int(kespIAnimationObject::OBJ_OBJECT_GROUP) << 1;
    QTest::newRow("55 chain of circles") << 55 << int(Chain) << int(kespIAnimationObject::OBJ_OBJECT_GROUP) << 1;
    QTest::newRow("60 curve") << 60 << int(Curve) << int(kespIAnimationObject::OBJ_CURVE) << 1;
    QTest::newRow("61 curved arrow") << 61 << int(Curve) << int(kespIAnimationObject::OBJ_CURVEARROW) << 1;
    QTest::newRow("80 polygon") << 80 << int(Polygon) << int(kespIAnimationObject::OBJ_POLYGON) << 1;
    QTest::newRow("90 text") << 90 << int(Text) << int(kespIAnimationObject::OBJ_TEXTITEM) << 1;
    QTest::newRow("91 name label") << 91 << int(Text) << int(kespIAnimationObject::OBJ_NAMEITEM) << 1;
    QTest::newRow("95 player move") << 95 << int(PlayerMove) << int(kespIAnimationObject::OBJ_PLAYERMOVE) << 1;
    QTest::newRow("96 player move") << 96 << int(PlayerMove) << int(kespIAnimationObject::OBJ_PLAYERMOVE) << 1;
}

// Whatever the number of mouse actions behind it, a finished drawing is one stack entry. A polygon
// of four corners or a chain of two ellipses and a link still gives a size of 1.
void TestDrawViewModes::everyModeMakesItsItem()
{
    QFETCH(int, mode);
    QFETCH(int, gesture);
    QFETCH(int, type);
    QFETCH(int, lastSignal);
    DrawSurface s;
    QVERIFY(s.ok);
    kespCVideo video(m_videoPath);
    // Set for all rows to keep the test uniform. The player move is the one that draws nothing
    // without it, as playerMoveWithoutVideoDrawsNothing shows.
    s.view->setCurrentVideoInfos(&video, STILL_MS);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE(mode));
    // Created after the mode is set, so that anything the mode change reports is not taken for a
    // report of the gesture.
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);

    drawGesture(s, gesture);

    QCOMPARE(s.view->getStackSize(), 1);
    QCOMPARE(s.topType(), type);
    QVERIFY(!sizes.isEmpty());
    // A gesture may report more than once, as a chain does with each element, so the last value is
    // the one that counts.
    QCOMPARE(sizes.last().at(0).toInt(), lastSignal);
    // The chain rows are exempt from this check: for them isItemInProgress may give either answer
    // here.
    QVERIFY(!s.view->isItemInProgress() || gesture == Chain);
    // Every graphics item of the stack is in the view's scene.
    if (auto* item = dynamic_cast<QGraphicsItem*>(s.top()))
        QCOMPARE(item->scene(), s.scene());
    // The two highlight modes and the chain of ellipses keep the repaint timer running. The chain
    // of circles, 55, does not, although it ends as the same type of group.
    if (mode == 51 || mode == 52 || mode == 54)
        QVERIFY(s.view->isRepaintTimerActive());
    else
        QVERIFY(!s.view->isRepaintTimerActive());
}

// Sets no mode, so it also pins down freehand as the mode a new view starts in. The stroke is a
// path item in the scene that the undo stack does not know about, which is why neither a stack
// size nor a report follows from it.
void TestDrawViewModes::freehandStaysOffTheStack()
{
    DrawSurface s;
    QVERIFY(s.ok);
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    s.drag(QPoint(50, 50), QPoint(250, 120));
    QCOMPARE(s.view->getStackSize(), 0);
    QCOMPARE(countItems<QGraphicsPathItem>(s.scene()), 1);
    QVERIFY(sizes.isEmpty());
    // Undo has nothing to take; only clear removes the stroke.
    QCOMPARE(s.view->undoDrawing(false), 0);
    QCOMPARE(countItems<QGraphicsPathItem>(s.scene()), 1);
    // Clearing works on the scene and not just on the stack, so it reaches the stroke that undo
    // could not.
    s.view->clearImage();
    QCOMPARE(s.scene()->items().size(), 0);
}

// Modes in which a click means something do not belong in this list: with 80 it sets a corner,
// with 90 and 91 it opens the text editor, and with 54 and 55 it breaks the link to the next
// element.
void TestDrawViewModes::clickWithoutDragDrawsNothing_data()
{
    QTest::addColumn<int>("mode");
    for (int mode : {0, 10, 20, 30, 50, 51, 53, 60, 95})
        QTest::newRow(qPrintable(QString::number(mode))) << mode;
}

// A press and release without movement must leave no trace. The danger is a discard that works
// like an undo: with no item of its own on the stack, it would take the earlier line instead.
void TestDrawViewModes::clickWithoutDragDrawsNothing()
{
    QFETCH(int, mode);
    DrawSurface s;
    QVERIFY(s.ok);
    kespCVideo video(m_videoPath);
    s.view->setCurrentVideoInfos(&video, STILL_MS);
    // An earlier drawing must survive the click.
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    s.drag(QPoint(10, 10), QPoint(60, 10));
    QCOMPARE(s.view->getStackSize(), 1);
    kespIAnimationObject* earlier = s.top();
    // Counted before the mode changes, so an item left behind by the change itself would show as
    // well.
    const int itemsBefore = s.scene()->items().size();

    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE(mode));
    // Starts after the first line is drawn, so that the report for that line is not counted.
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    s.click(QPoint(200, 200));

    QCOMPARE(s.view->getStackSize(), 1);
    // Compares the pointer and not just the size, since removing the old item and adding a new one
    // would also leave a size of 1.
    QCOMPARE(s.top(), earlier);
    QCOMPARE(s.scene()->items().size(), itemsBefore);
    QVERIFY(sizes.isEmpty());
    QVERIFY(!s.view->isItemInProgress());
}

// The point in column to is where the drag ends, always starting from (100, 100). For the flat
// rows that is (250, 100): 150 wide but 0 high, which is nothing for a shape with an area.
void TestDrawViewModes::degenerateShapesAreDiscarded_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("to");
    // Away and back to the start point: length 0.
    QTest::newRow("line back to its start") << 10 << QPoint(100, 100);
    QTest::newRow("arrow back to its start") << 20 << QPoint(100, 100);
    QTest::newRow("flat rectangle") << 30 << QPoint(250, 100);
    QTest::newRow("flat circle") << 50 << QPoint(250, 100);
    QTest::newRow("flat spot") << 53 << QPoint(250, 100);
}

// Unlike a bare click, the mouse moves here, so an item has already been made and must be taken
// away again on release.
void TestDrawViewModes::degenerateShapesAreDiscarded()
{
    QFETCH(int, mode);
    QFETCH(QPoint, to);
    DrawSurface s;
    QVERIFY(s.ok);
    // The arrow below is what must remain. For the arrow row the type on top cannot tell the two
    // apart, and it is the stack size of 1 that proves the discard.
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_ARROW);
    s.drag(QPoint(10, 300), QPoint(200, 300));
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE(mode));
    const int itemsBefore = s.scene()->items().size();
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);

    s.press(QPoint(100, 100));
    // First a real shape of 80 x 60, then the collapse. Going straight to the end point would not
    // show that a grown item can shrink to nothing.
    s.move(QPoint(180, 160));
    s.move(to);
    s.release(to);

    QCOMPARE(s.view->getStackSize(), 1);
    QCOMPARE(s.topType(), int(kespIAnimationObject::OBJ_ARROW));
    QCOMPARE(s.scene()->items().size(), itemsBefore);
    // The discard is an undo: the size is reported, unchanged.
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.last().at(0).toInt(), 1);
}

void TestDrawViewModes::polygonNeedsThreePoints_data()
{
    QTest::addColumn<int>("clicksBefore");
    QTest::addColumn<int>("stack");
    // The double-click's first click is a point of its own.
    QTest::newRow("two points") << 1 << 0;
    // Two clicks and the one from the double-click make 3 corners, the smallest polygon that is
    // kept. One click and a double-click make 2, and the drawing is dropped.
    QTest::newRow("three points") << 2 << 1;
}

void TestDrawViewModes::polygonNeedsThreePoints()
{
    QFETCH(int, clicksBefore);
    QFETCH(int, stack);
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_POLYGON);
    const QPoint points[] = {QPoint(100, 100), QPoint(250, 100), QPoint(250, 250)};
    for (int i = 0; i < clicksBefore; ++i)
        s.click(points[i]);
    // Uses the next free corner: index 1 after one click, index 2 after two. The array has three
    // points, so clicksBefore must not exceed 2.
    s.doubleClick(points[clicksBefore]);
    QCOMPARE(s.view->getStackSize(), stack);
    QVERIFY(!s.view->isItemInProgress());
    if (stack) {
        auto* polygon = dynamic_cast<kespCAnimationObject*>(s.top());
        QVERIFY(polygon);
        // Exactly 3 also shows that the second press of the double-click does not add the same
        // corner again.
        QCOMPARE(polygon->getPolygonPointNum(), 3);
    } else {
        // A dropped polygon has to leave the scene too; a stack size of 0 alone would not show an
        // item still drawn.
        QCOMPARE(countOf(s.scene(), kespIAnimationObject::OBJ_POLYGON), 0);
    }
}

// A curve needs two drags: the first fixes start and end, the second the bend. The item is on the
// stack after the first drag already, while isCurvePhase tells that the bend is still open.
void TestDrawViewModes::curveTakesEndThenBend()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CURVE);
    s.drag(QPoint(100, 100), QPoint(300, 100));
    auto* curve = dynamic_cast<kespCAnimationLineItem*>(s.top());
    QVERIFY(curve);
    QCOMPARE(curve->getEndPoint(), QPointF(300, 100));
    QVERIFY(s.view->isCurvePhase());
    QVERIFY(s.view->isItemInProgress());

    // The bend follows the release point (200, 220). Where the second drag starts, here (200,
    // 120), has no effect on the result.
    s.drag(QPoint(200, 120), QPoint(200, 220));
    // Still read through the pointer taken after the first drag: the second drag changes the same
    // item and does not replace it.
    QCOMPARE(curve->getMidPoint(), QPointF(200, 220));
    QVERIFY(!s.view->isCurvePhase());
    QVERIFY(!s.view->isItemInProgress());
    QCOMPARE(s.view->getStackSize(), 1);

    // A curve that ends where it started and bends nowhere is dropped.
    s.drag(QPoint(400, 300), QPoint(420, 300));
    // The bend lands on the start point, but the end is 20 pixels away at (420, 300), so the curve
    // has a length and is kept as the second entry.
    s.drag(QPoint(410, 300), QPoint(400, 300));
    QCOMPARE(s.view->getStackSize(), 2);
    // Now all three points coincide. The drag goes out to x = 450 and returns, so the end equals
    // the start at (400, 300), and the bend is then set on that point by a press and release. The
    // stack stays at 2.
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CURVEDARROW);
    s.press(QPoint(400, 300));
    s.move(QPoint(450, 300));
    s.move(QPoint(400, 300));
    s.release(QPoint(400, 300));
    s.press(QPoint(400, 300));
    s.release(QPoint(400, 300));
    QCOMPARE(s.view->getStackSize(), 2);
}

// While the chain is open its elements are in the scene but the stack is empty. Closing it turns
// circles and links into one group, so that one undo removes them together.
void TestDrawViewModes::chainOfThreeCirclesIsOneEntry()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CHAINCIRCLE);
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    s.drag(QPoint(100, 100), QPoint(140, 120));
    s.drag(QPoint(250, 100), QPoint(290, 120));
    s.drag(QPoint(400, 200), QPoint(440, 220));
    // Undo is offered while the chain is open.
    QCOMPARE(sizes.size(), 3);
    // The signal says 1 although getStackSize gives 0. Code that listens to it must read it as
    // whether there is something to undo, not as the stack size.
    QCOMPARE(sizes.last().at(0).toInt(), 1);
    QCOMPARE(s.view->getStackSize(), 0);
    // Closes the chain. The click point is far from the circles, and the member count below shows
    // that it adds no circle of its own.
    s.doubleClick(QPoint(500, 300));

    QCOMPARE(s.view->getStackSize(), 1);
    QCOMPARE(s.topType(), int(kespIAnimationObject::OBJ_OBJECT_GROUP));
    const QList<kespIAnimationObject*> members = s.top()->getAnimationObjectList();
    QCOMPARE(members.size(), 5);
    // 35 is a circle and 4 a link. A link is listed between the two circles it joins, so three
    // circles give 3 + 2 = 5 members.
    const int expected[] = {35, 4, 35, 4, 35};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(int(members[i]->getType()), expected[i]);
    for (kespIAnimationObject* member : members)
        QCOMPARE(dynamic_cast<QGraphicsItem*>(member)->scene(), s.scene());
    // The links join the centres of their circles.
    auto* link = dynamic_cast<kespCAnimationLineItem*>(members[1]);
    // The press point of a circle is its centre and the drag sets its size. The first circle was
    // dragged from (100, 100) to (140, 120), so its link starts at (100, 100) and not in the
    // middle of the drag.
    QCOMPARE(link->getStartPoint(), QPointF(100, 100));
    QCOMPARE(link->getEndPoint(), QPointF(250, 100));

    // Links must go with their circles; both types are counted afterwards, since a forgotten link
    // would stay visible with nothing on the stack to remove it.
    QCOMPARE(s.view->undoDrawing(false), 0);
    QCOMPARE(countOf(s.scene(), 35), 0);
    QCOMPARE(countOf(s.scene(), 4), 0);
}

// Dropping an element must not harm the chain it would have joined: the chain stays open with its
// first circle. This discard is silent, whereas the single shapes in degenerateShapesAreDiscarded
// report their unchanged size.
void TestDrawViewModes::chainElementOfNoSizeIsDropped()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CHAINCIRCLE);
    s.drag(QPoint(100, 100), QPoint(140, 120));
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    // Dragged away and back: a circle of no size.
    s.press(QPoint(250, 100));
    s.move(QPoint(290, 120));
    s.move(QPoint(250, 100));
    s.release(QPoint(250, 100));
    QVERIFY(sizes.isEmpty());
    QCOMPARE(countOf(s.scene(), 35), 1);
    QVERIFY(s.view->getCurrentChain());
    // One member means that neither the empty circle nor a link leading to it was kept.
    QCOMPARE(s.view->getCurrentChain()->getAnimationObjectList().size(), 1);
    QCOMPARE(s.view->getStackSize(), 0);
}

// A click between two elements is how the user starts a chain element
// that is not linked to the previous one: the chain stays open, the click
// draws nothing and reports nothing, and the next element has no link.
void TestDrawViewModes::clickBetweenChainElementsBreaksTheLink()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CHAINCIRCLE);
    s.drag(QPoint(100, 100), QPoint(140, 120));
    const int itemsBefore = s.scene()->items().size();
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    s.click(QPoint(250, 250));
    QVERIFY(sizes.isEmpty());
    QVERIFY(s.view->isItemInProgress());
    QCOMPARE(s.scene()->items().size(), itemsBefore);
    QVERIFY(s.view->getCurrentChain());
    QCOMPARE(s.view->getCurrentChain()->getAnimationObjectList().size(), 1);

    // The first element after the click. It joins the same chain but gets no link back to (100,
    // 100).
    s.drag(QPoint(400, 100), QPoint(440, 120));
    // The break lasts for one element: this circle is linked to the one before it again.
    s.drag(QPoint(400, 300), QPoint(440, 320));
    s.doubleClick(QPoint(550, 330));
    QCOMPARE(s.view->getStackSize(), 1);
    const QList<kespIAnimationObject*> members = s.top()->getAnimationObjectList();
    QList<int> types;
    for (kespIAnimationObject* member : members)
        types << int(member->getType());
    // Circle, circle, link, circle: only the two after the click are joined.
    QCOMPARE(types, (QList<int>{35, 35, 4, 35}));
    auto* link = dynamic_cast<kespCAnimationLineItem*>(members.at(2));
    QCOMPARE(link->getStartPoint(), QPointF(400, 100));
    QCOMPARE(link->getEndPoint(), QPointF(400, 300));
    // The scene has to agree with the group's list. A second link here would mean that the click
    // had not broken the connection.
    QCOMPARE(countOf(s.scene(), 35), 3);
    QCOMPARE(countOf(s.scene(), 4), 1);
}

// Closing a chain must also forget its last element, or the first element of the next chain would
// be linked to it.
void TestDrawViewModes::chainClosedByDoubleClickStartsAfresh()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CHAINELLIPSE);
    s.drag(QPoint(100, 100), QPoint(160, 120));
    s.drag(QPoint(250, 100), QPoint(310, 120));
    s.doubleClick(QPoint(500, 300));
    s.drag(QPoint(100, 250), QPoint(160, 270));
    s.drag(QPoint(250, 250), QPoint(310, 270));
    // A change of colour closes the open chain just as a double-click does, which puts the second
    // one on the stack.
    s.view->setGraphicsColor(Qt::blue);
    QCOMPARE(s.view->getStackSize(), 2);
    // Each chain holds its own two ellipses and one link: the second does
    // not start from the last ellipse of the first.
    for (kespIAnimationObject* chain : s.view->undoStack())
        QCOMPARE(chain->getAnimationObjectList().size(), 3);
    // The newest chain is last in the undo stack, and index 1 of its list is the link between its
    // two ellipses. A link carried over from the first chain would start at (250, 100).
    auto* link = dynamic_cast<kespCAnimationLineItem*>(s.view->undoStack().at(1)->getAnimationObjectList().at(1));
    QVERIFY(link);
    QCOMPARE(link->getStartPoint(), QPointF(100, 250));
}

// Text and name labels have separate size tables, and neither is proportional to the pen step:
// text goes 36, 68, 96 and names go 32, 40, 60.
void TestDrawViewModes::textEntryFontFollowsPen_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("penStep");
    QTest::addColumn<int>("points");
    QTest::newRow("text, small pen") << 90 << 1 << 36;
    QTest::newRow("text, medium pen") << 90 << 2 << 68;
    QTest::newRow("text, big pen") << 90 << 3 << 96;
    QTest::newRow("name, small pen") << 91 << 1 << 32;
    QTest::newRow("name, medium pen") << 91 << 2 << 40;
    QTest::newRow("name, big pen") << 91 << 3 << 60;
}

void TestDrawViewModes::textEntryFontFollowsPen()
{
    QFETCH(int, mode);
    QFETCH(int, penStep);
    QFETCH(int, points);
    DrawSurface s;
    QVERIFY(s.ok);
    // Pen and colour come before the press because the editor takes its font and colour from them
    // when it opens. A later change of colour would commit the text instead.
    s.view->setGraphicsPenSize(penStep);
    s.view->setGraphicsColor(Qt::yellow);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE(mode));
    // Only a press: the editor has to be there before the button is released.
    s.press(QPoint(200, 250));
    QGraphicsTextItem* editor = s.view->getTextEditor();
    QVERIFY(editor);
    QCOMPARE(editor->font().pointSize(), points);
    // QFont::family gives the requested name, not the font the system found, so this holds on
    // machines without Arial.
    QCOMPARE(editor->font().family(), QStringLiteral("Arial"));
    QCOMPARE(editor->defaultTextColor(), QColor(Qt::yellow));
    QCOMPARE(editor->textInteractionFlags(), Qt::TextEditorInteraction);
    // The typed line stands on the press point.
    QCOMPARE(editor->pos().x(), 200.0);
    // The text stands above the press point, so the editor's top must lie at least half the point
    // size higher: below y = 232 for 36 points and below 202 for 96.
    QVERIFY(editor->pos().y() < 250 - points / 2);
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    s.release(QPoint(200, 250));
    // The release makes the one report. It says 1 so that undo is offered for the open entry,
    // although nothing is on the stack yet.
    QCOMPARE(sizes.size(), 1);
    QCOMPARE(sizes.at(0).at(0).toInt(), 1);
}

void TestDrawViewModes::textEntryCommitsOrMoves()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_TEXT);
    // Pressing elsewhere while the entry is empty moves it there.
    s.click(QPoint(100, 150));
    QGraphicsTextItem* first = s.view->getTextEditor();
    QVERIFY(first);
    s.click(QPoint(300, 200));
    // Fetched again, because moving may close the old editor and open another. From here on, first
    // must not be used.
    QGraphicsTextItem* moved = s.view->getTextEditor();
    QVERIFY(moved);
    QCOMPARE(moved->pos().x(), 300.0);
    QCOMPARE(countItems<QGraphicsTextItem>(s.scene()), 1);
    QCOMPARE(s.view->getStackSize(), 0);

    // With text, the press commits at the first press point, opens nothing.
    moved->setPlainText(QStringLiteral("Konter"));
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    // Press and release together make one report, and the click does not also open a new entry at
    // (500, 300).
    s.click(QPoint(500, 300));
    QCOMPARE(s.view->getStackSize(), 1);
    QVERIFY(!s.view->getTextEditor());
    QVERIFY(!s.view->isItemInProgress());
    // The finished text is an item of another class, so a QGraphicsTextItem still in the scene
    // would be a leftover editor.
    QCOMPARE(countItems<QGraphicsTextItem>(s.scene()), 0);
    auto* text = dynamic_cast<kespCAnimationObject*>(s.top());
    QVERIFY(text);
    QCOMPARE(text->getText(), QStringLiteral("Konter"));
    QCOMPARE(text->getType(), kespIAnimationObject::OBJ_TEXTITEM);
    // Shows that the text stands at (300, 200), where the entry was opened, and not at the click
    // that committed it. The two forms allow for font metrics: the box holds a point 5 pixels
    // above, or the press point itself once it is widened by 2 pixels.
    QVERIFY(text->getBox().contains(QPointF(300, 195)) || text->getBox().adjusted(-2, -2, 2, 2).contains(QPointF(300, 200)));
    QCOMPARE(sizes.size(), 1);
    QCOMPARE(sizes.at(0).at(0).toInt(), 1);
}

void TestDrawViewModes::typedTextIsCommitted()
{
    DrawSurface s;
    QVERIFY(s.ok);
    // The scene passes key events on to its focus item, so window and view need the focus before
    // the keys are sent.
    s.page->activateWindow();
    s.view->setFocus();
    s.view->setGraphicsColor(Qt::green);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_NAMEITEM);
    s.click(QPoint(200, 200));
    QVERIFY(s.view->getTextEditor());
    QTest::keyClicks(s.view->viewport(), QStringLiteral("Nr 7"));
    QCOMPARE(s.view->getTextEditor()->toPlainText(), QStringLiteral("Nr 7"));
    // A change of colour commits the text in the colour it was typed in.
    s.view->setGraphicsColor(Qt::blue);
    // Taken from the stack without another click, which proves that the change of colour was
    // enough to commit. The text keeps green because it is committed before blue takes effect.
    auto* name = dynamic_cast<kespCAnimationObject*>(s.top());
    QVERIFY(name);
    QCOMPARE(name->getType(), kespIAnimationObject::OBJ_NAMEITEM);
    QCOMPARE(name->getText(), QStringLiteral("Nr 7"));
    QCOMPARE(name->getColor(), QColor(Qt::green));
    QVERIFY(!s.view->getTextEditor());
}

void TestDrawViewModes::playerMoveSwitchesToMovingItems()
{
    DrawSurface s;
    QVERIFY(s.ok);
    kespCVideo video(m_videoPath);
    s.view->setCurrentVideoInfos(&video, STILL_MS);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_MOVEPLAYER);
    QSignalSpy grabbing(s.view, &kespCQtAVGraphicsPaint::triggerMouseGrabbing);
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    // Dragged from the bottom right corner to the top left, so the rectangle has to be normalised:
    // 340 - 300 = 40 wide and 230 - 150 = 80 high, with its corner at (300, 150).
    s.drag(QPoint(340, 230), QPoint(300, 150));

    QCOMPARE(s.view->getStackSize(), 1);
    auto* move = dynamic_cast<kespCAnimationPixmapItem*>(s.top());
    QVERIFY(move);
    QCOMPARE(move->getPlayerRect(), QRectF(300, 150, 40, 80));
    QCOMPARE(move->getSceneSize(), QSize(640, 360));
    QCOMPARE(move->getVideoPath(), m_videoPath);
    QCOMPARE(move->getVideoTime(), STILL_MS);
    // A picture that is not null shows that the still was found by video name and time.
    QVERIFY(!move->getPlayerImage().isNull());
    QVERIFY(move->flags() & QGraphicsItem::ItemIsMovable);
    QCOMPARE(countOf(s.scene(), kespIAnimationObject::OBJ_PLAYERMOVE), 1);
    QCOMPARE(countItems<kespCAnimationHighlightEllipse>(s.scene()), 0);
    // The view changes its own mode so that the player can be dragged at once. It announces this
    // with one triggerMouseGrabbing, and the item is already movable.
    QCOMPARE(s.view->getGraphicsMode(), kespCQtAVGraphicsPaint::GRAPHICS_MOVEITEMS);
    QCOMPARE(grabbing.size(), 1);
    QCOMPARE(sizes.last().at(0).toInt(), 1);
}

// With no video there is no still to cut from. The gesture must then end with nothing in the
// scene, no report, and the mode left as it was, so that the user is not moved on to dragging an
// item that does not exist.
void TestDrawViewModes::playerMoveWithoutVideoDrawsNothing()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_MOVEPLAYER);
    QSignalSpy grabbing(s.view, &kespCQtAVGraphicsPaint::triggerMouseGrabbing);
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    s.drag(QPoint(340, 230), QPoint(300, 150));
    QCOMPARE(s.view->getStackSize(), 0);
    QCOMPARE(s.scene()->items().size(), 0);
    QVERIFY(grabbing.isEmpty());
    QVERIFY(sizes.isEmpty());
    QCOMPARE(s.view->getGraphicsMode(), kespCQtAVGraphicsPaint::GRAPHICS_MOVEPLAYER);
}

void TestDrawViewModes::moveModeDragsItems()
{
    DrawSurface s;
    QVERIFY(s.ok);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_RECTANGLE);
    // The drag below grabs the rectangle by its outline, and the big pen makes that easier to hit.
    s.view->setGraphicsPenSize(3);
    s.drag(QPoint(100, 100), QPoint(200, 200));
    auto* rect = dynamic_cast<kespCAnimationObject*>(s.top());
    QVERIFY(rect);
    QVERIFY(!(rect->flags() & QGraphicsItem::ItemIsMovable));

    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_MOVEITEMS);
    // Entering the mode changes the flags of items that are already drawn, not just of those drawn
    // later.
    QVERIFY(rect->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(rect->flags() & QGraphicsItem::ItemIsSelectable);
    const QRectF before = rect->sceneBoundingRect();
    // Starts on the left edge, x = 100, and moves by 60 and 40. The same drag in a drawing mode
    // would add an item, so the stack size is checked as well.
    s.drag(QPoint(100, 150), QPoint(160, 190));
    QCOMPARE(s.view->getStackSize(), 1);
    // Comparing centres cancels the pen width, which is part of both bounding rectangles.
    const QPointF moved = rect->sceneBoundingRect().center() - before.center();
    QVERIFY2(qAbs(moved.x() - 60) <= 2 && qAbs(moved.y() - 40) <= 2,
             qPrintable(QStringLiteral("%1, %2").arg(moved.x()).arg(moved.y())));

    // Leaving the mode has to take the flag back, or the next drag over the rectangle would move
    // it instead of drawing.
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    QVERIFY(!(rect->flags() & QGraphicsItem::ItemIsMovable));
    QCOMPARE(s.view->cursor().shape(), Qt::ArrowCursor);
}

// The moc output is included after the class because Q_OBJECT is used in a source file, where the
// generated code needs the full definition.
KESP_TEST_MAIN(TestDrawViewModes)
#include "test_drawview_modes.moc"
