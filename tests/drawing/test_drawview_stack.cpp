/*
 * Drives kespCQtAVGraphicsPaint with simulated mouse input and checks its undo stack, its settings
 * and the mirror that repeats its drawings on a second view. A test builds a DrawSurface, brings
 * the view into a state, often through prepare(), then acts and compares stack, scene and signals.
 * Behind many of the tests stands one rule: input still open, such as a text being typed or a
 * chain being extended, is settled before the requested action goes on. Most mirror tests swap the
 * surface's view for one built as a mirror, link it with setBeamerPaintWidget() and look at what
 * arrives there.
 */
#include "drawviewTestHelpers.h"

#include "kespCAnimationLineItem.h"
#include "kespCAnimationObject.h"
#include "kespCAnimationObjectGroup.h"
#include "kespCVideo.h"
#include "kespTestSupport.h"

#include <QGraphicsPathItem>
#include <QGraphicsTextItem>
#include <QPointer>
#include <QSignalSpy>

namespace {
// What is on the view before the undo or clear under test.
enum Pending { Nothing, OpenText, OpenChain, OpenChainOnly, StrokeOnly, TwoLines };

QList<int> sizesOf(const QSignalSpy& spy)
{
    QList<int> sizes;
    for (const QList<QVariant>& call : spy)
        sizes << call.at(0).toInt();
    return sizes;
}
} // namespace

class TestDrawViewStack : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void undo_data();
    void undo();
    void clear_data();
    void clear();
    void settingsFinishPendingInput_data();
    void settingsFinishPendingInput();
    void penSizeSteps_data();
    void penSizeSteps();
    void spotModes_data();
    void spotModes();
    void drawingObjectsCloseTheChain();
    void fitsIntoParent_data();
    void fitsIntoParent();
    void wheelDoesNotScroll();
    void mirrorRepeatsDrawing();
    void mirrorMapsWithIntegerHalves_data();
    void mirrorMapsWithIntegerHalves();
    void mirrorIgnoresItsOwnMouse();
    void mirrorKeepsItsDrawingOnAPlayerMove();
    void mirrorRingsAreRefused();
    void deletedMirrorIsForgotten();
    void destroyingWithOpenInputIsClean();

private:
    // Call it after s.ok has been checked. For the open states the last input is left unfinished
    // on purpose.
    void prepare(DrawSurface& s, int pending);
};

void TestDrawViewStack::initTestCase()
{
    drawviewQuietItems();
}

void TestDrawViewStack::prepare(DrawSurface& s, int pending)
{
    // Two finished drawings underneath, except where the row says otherwise.
    if (pending != OpenChainOnly && pending != StrokeOnly && pending != Nothing) {
        // The line goes to the bottom of the stack and the rectangle above it;
        // drawingObjectsCloseTheChain() relies on that order.
        s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
        s.drag(QPoint(10, 10), QPoint(100, 10));
        s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_RECTANGLE);
        s.drag(QPoint(10, 50), QPoint(100, 100));
    }
    switch (pending) {
    case OpenText:
        s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_TEXT);
        s.click(QPoint(300, 200));
        // Filled but not committed: the editor stays open, so the stack still holds 2.
        s.view->getTextEditor()->setPlainText(QStringLiteral("Block"));
        break;
    case OpenChain:
    case OpenChainOnly:
        s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CHAINCIRCLE);
        // Three drags in one mode extend one chain. Once closed it is a single stack entry, a
        // group of 5 objects.
        s.drag(QPoint(300, 100), QPoint(340, 120));
        s.drag(QPoint(400, 100), QPoint(440, 120));
        s.drag(QPoint(500, 200), QPoint(540, 220));
        break;
    case StrokeOnly:
        // A freehand stroke lies in the scene but not on the stack, so undo cannot reach it, while
        // clearImage() has to.
        s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_FREEHAND);
        s.drag(QPoint(10, 300), QPoint(200, 250));
        break;
    default:
        break;
    }
}

void TestDrawViewStack::undo_data()
{
    // returns holds one value for each undo call, so its length also sets the number of calls.
    // expectedSignals is shorter where a call finds nothing to take. itemsLeft counts scene items,
    // strokes included.
    QTest::addColumn<int>("pending");
    QTest::addColumn<QList<int>>("returns");
    QTest::addColumn<QList<int>>("expectedSignals");
    QTest::addColumn<int>("itemsLeft");
    // Undo on an empty stack returns 0 and says nothing.
    QTest::newRow("empty stack") << int(Nothing) << QList<int>{0, 0} << QList<int>{} << 0;
    // At the third call the stack is empty, so it returns 0 again but sends no signal.
    QTest::newRow("two drawings") << int(TwoLines) << QList<int>{1, 0, 0} << QList<int>{1, 0} << 0;
    // The open text goes first (the stack stays), then the newest drawing.
    QTest::newRow("open text") << int(OpenText) << QList<int>{2, 1} << QList<int>{2, 1} << 1;
    // An open chain goes onto the stack first, so one undo takes all of it.
    QTest::newRow("open chain") << int(OpenChain) << QList<int>{2} << QList<int>{2} << 2;
    // A stroke is never undone.
    QTest::newRow("stroke") << int(StrokeOnly) << QList<int>{0} << QList<int>{} << 1;
}

void TestDrawViewStack::undo()
{
    QFETCH(int, pending);
    QFETCH(QList<int>, returns);
    QFETCH(QList<int>, expectedSignals);
    QFETCH(int, itemsLeft);
    DrawSurface s;
    QVERIFY(s.ok);
    prepare(s, pending);
    // Created after prepare(), so the sizes reported while drawing do not count.
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    QList<int> got;
    for (int i = 0; i < returns.size(); ++i)
        got << s.view->undoDrawing(false);
    QCOMPARE(got, returns);
    QCOMPARE(sizesOf(sizes), expectedSignals);
    QCOMPARE(s.scene()->items().size(), itemsLeft);
    QVERIFY(!s.view->isItemInProgress());
    QVERIFY(!s.view->getTextEditor());
}

void TestDrawViewStack::clear_data()
{
    QTest::addColumn<int>("pending");
    // Unlike undo, a clear reports 0 even when there was nothing on the view.
    QTest::newRow("nothing") << int(Nothing);
    QTest::newRow("two drawings") << int(TwoLines);
    QTest::newRow("open text") << int(OpenText);
    QTest::newRow("open chain") << int(OpenChain);
    QTest::newRow("open chain only") << int(OpenChainOnly);
    QTest::newRow("stroke") << int(StrokeOnly);
}

void TestDrawViewStack::clear()
{
    QFETCH(int, pending);
    DrawSurface s;
    QVERIFY(s.ok);
    prepare(s, pending);
    QSignalSpy sizes(s.view, &kespCQtAVGraphicsPaint::stackSizeChange);
    s.view->clearImage();
    // An open text is committed first, which reports its own size.
    QCOMPARE(sizesOf(sizes).last(), 0);
    // With an open text one signal comes from the commit and one from the emptied stack. An open
    // chain brings no signal of its own.
    QCOMPARE(sizes.size(), pending == OpenText ? 2 : 1);
    QCOMPARE(s.view->getStackSize(), 0);
    QCOMPARE(s.scene()->items().size(), 0);
    QVERIFY(!s.view->getCurrentChain());
    QVERIFY(!s.view->isItemInProgress());
    // The view draws on after a clear.
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_ARROW);
    s.drag(QPoint(50, 50), QPoint(200, 200));
    QCOMPARE(s.view->getStackSize(), 1);
}

void TestDrawViewStack::settingsFinishPendingInput_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("stack");
    // 0 colour, 1 line style, 2 pen size, 3 tool
    for (int setting = 0; setting < 4; ++setting) {
        // Two drawings from prepare() and the input that the setting finishes make 3.
        QTest::addRow("%d, open text", setting) << setting << int(OpenText) << 3;
        QTest::addRow("%d, open chain", setting) << setting << int(OpenChain) << 3;
    }
}

void TestDrawViewStack::settingsFinishPendingInput()
{
    QFETCH(int, setting);
    QFETCH(int, pending);
    QFETCH(int, stack);
    DrawSurface s;
    QVERIFY(s.ok);
    // Set before prepare() so that the text is typed in yellow; case 0 then changes to blue, which
    // the text must not take on.
    s.view->setGraphicsColor(Qt::yellow);
    prepare(s, pending);
    switch (setting) {
    case 0: s.view->setGraphicsColor(Qt::blue); break;
    case 1: s.view->setGraphicsLineStyle(Qt::DashLine); break;
    case 2: s.view->setGraphicsPenSize(3); break;
    case 3: s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_FREEHAND); break;
    }
    QCOMPARE(s.view->getStackSize(), stack);
    QVERIFY(!s.view->isItemInProgress());
    QVERIFY(!s.view->getTextEditor());
    QVERIFY(!s.view->getCurrentChain());
    if (pending == OpenText) {
        auto* text = dynamic_cast<kespCAnimationObject*>(s.view->undoStack().last());
        QVERIFY(text);
        QCOMPARE(text->getText(), QStringLiteral("Block"));
        // Committed in the colour it was typed in.
        QCOMPARE(text->getColor(), QColor(Qt::yellow));
    } else {
        QCOMPARE(s.view->undoStack().last()->getAnimationObjectList().size(), 5);
    }
}

void TestDrawViewStack::penSizeSteps_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("pixels");
    QTest::newRow("1") << 1 << 3;
    QTest::newRow("2") << 2 << 6;
    QTest::newRow("3") << 3 << 12;
    // Steps outside 1 to 3 fall back to the 6 pixels of step 2.
    QTest::newRow("0") << 0 << 6;
    QTest::newRow("4") << 4 << 6;
}

void TestDrawViewStack::penSizeSteps()
{
    QFETCH(int, step);
    QFETCH(int, pixels);
    DrawSurface s;
    QVERIFY(s.ok);
    // Start from step 3, 12 pixels: for steps 0 and 4 this tells the fallback to 6 from simply
    // keeping the old size.
    s.view->setGraphicsPenSize(3);
    s.view->setGraphicsPenSize(step);
    QCOMPARE(s.view->getGraphicsPenSize(), pixels);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    s.drag(QPoint(10, 10), QPoint(100, 100));
    auto* line = dynamic_cast<kespCAnimationLineItem*>(s.view->undoStack().last());
    QVERIFY(line);
    QCOMPARE(line->getPenSize(), pixels);
}

void TestDrawViewStack::spotModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("spot");
    // Mode 52 is stored as 51 with the spot flag on. A plain 51 has the same stored mode, so only
    // isSpotMode() tells the two apart.
    QTest::newRow("52 spot ellipse") << 52 << 51 << true;
    QTest::newRow("53 spot") << 53 << 53 << true;
    QTest::newRow("51 highlight") << 51 << 51 << false;
    QTest::newRow("50 circle") << 50 << 50 << false;
}

void TestDrawViewStack::spotModes()
{
    QFETCH(int, mode);
    QFETCH(int, stored);
    QFETCH(bool, spot);
    DrawSurface s;
    QVERIFY(s.ok);
    // Begin with the flag on, so rows 50 and 51 show that a mode without spot switches it off
    // again.
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_SPOTELLIPSE);
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE(mode));
    QCOMPARE(int(s.view->getGraphicsMode()), stored);
    QCOMPARE(s.view->isSpotMode(), spot);
}

void TestDrawViewStack::drawingObjectsCloseTheChain()
{
    DrawSurface s;
    QVERIFY(s.ok);
    prepare(s, OpenChain);
    QCOMPARE(s.view->getStackSize(), 2);
    // Asking for the objects closes the chain and puts it on the stack, hence 2 before and 3
    // after.
    const QList<kespIAnimationObject*> objects = s.view->getDrawingObjects();
    QCOMPARE(objects.size(), 3);
    QCOMPARE(objects.first()->getType(), kespIAnimationObject::OBJ_LINE);
    QCOMPARE(objects.last()->getType(), kespIAnimationObject::OBJ_OBJECT_GROUP);
    // Still owned by the view.
    QCOMPARE(s.view->getStackSize(), 3);
}

void TestDrawViewStack::fitsIntoParent_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("parent");
    QTest::addColumn<QRect>("geometry");
    // 1000 * 1080 / 1920 = 562.5, cut to 562. The gap above is (1000 - 562.5) / 2 = 218.75, cut to
    // 218; reckoned from the cut height it would be 219.
    QTest::newRow("wide frame, square parent") << QSize(1920, 1080) << QSize(1000, 1000) << QRect(0, 218, 1000, 562);
    // Here the height decides: 720 * 720 / 576 = 900 wide, with (1280 - 900) / 2 = 190 to the
    // left.
    QTest::newRow("narrow frame") << QSize(720, 576) << QSize(1280, 720) << QRect(190, 0, 900, 720);
    QTest::newRow("same ratio") << QSize(640, 480) << QSize(800, 600) << QRect(0, 0, 800, 600);
}

void TestDrawViewStack::fitsIntoParent()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, parent);
    QFETCH(QRect, geometry);
    DrawSurface s(frame, parent);
    QVERIFY(s.ok);
    QCOMPARE(s.view->geometry(), geometry);
    // The scene starts at 0, 0 and is as large as the view, not as the frame; the frame size is
    // kept apart, unscaled.
    QCOMPARE(s.scene()->sceneRect(), QRectF(QPointF(0, 0), geometry.size()));
    QCOMPARE(s.view->getVideoSize(), frame);
    // View and scene coordinates coincide.
    QCOMPARE(s.view->mapToScene(QPoint(17, 23)), QPointF(17, 23));
}

void TestDrawViewStack::wheelDoesNotScroll()
{
    DrawSurface s;
    QVERIFY(s.ok);
    // An angle of -480 is four wheel notches of 120 each, downwards.
    QWheelEvent wheel(QPointF(100, 100), QPointF(s.vp()->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, -480),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.vp(), &wheel);
    QCOMPARE(s.view->mapToScene(QPoint(0, 0)), QPointF(0, 0));
}

void TestDrawViewStack::mirrorRepeatsDrawing()
{
    DrawSurface main(QSize(640, 360), QSize(640, 360));
    // Same frame, but a page twice as wide and high, so the mirror has to scale by 2.
    DrawSurface beamer(QSize(640, 360), QSize(1280, 720));
    QVERIFY(main.ok && beamer.ok);
    // The surface comes with an ordinary view; the last argument true makes its successor a
    // mirror. The new view takes the place of the deleted one in beamer.view.
    delete beamer.view;
    beamer.view = new kespCQtAVGraphicsPaint(QSize(640, 360), beamer.page.get(), true);
    beamer.view->show();
    QCOMPARE(beamer.view->size(), QSize(1280, 720));

    // Colour and tool are chosen before the link, so the checks below show that linking hands over
    // the current settings.
    main.view->setGraphicsColor(Qt::blue);
    main.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_ARROW);
    main.view->setBeamerPaintWidget(beamer.view);
    QCOMPARE(beamer.view->getMainPaintSize(), QSize(640, 360));
    QCOMPARE(beamer.view->getScaleFactor(), 2.0);
    QCOMPARE(beamer.view->getGraphicsMode(), kespCQtAVGraphicsPaint::GRAPHICS_ARROW);
    QCOMPARE(beamer.view->getGraphicsColor(), QColor(Qt::blue));
    // Scaled about the centre of the view: (100 - 320) * 2 + 640 = 200 and (50 - 180) * 2 + 360 =
    // 100.
    QCOMPARE(beamer.view->pointBeamerTranformation(QPoint(100, 50)), QPoint(200, 100));

    main.drag(QPoint(100, 50), QPoint(300, 150));
    QCOMPARE(beamer.view->getStackSize(), 1);
    auto* arrow = dynamic_cast<kespCAnimationLineItem*>(beamer.top());
    QVERIFY(arrow);
    QCOMPARE(arrow->getStartPoint(), QPointF(200, 100));
    QCOMPARE(arrow->getEndPoint(), QPointF(600, 300));

    // Settings, a discarded click, text, undo and clear follow.
    main.view->setGraphicsPenSize(3);
    // 12 is the width of step 3, the same as on the main view; the factor 2 is not worked into it.
    QCOMPARE(beamer.view->getGraphicsPenSize(), 12);
    // A click without a drag leaves no arrow, and none may stay behind on the mirror.
    main.click(QPoint(400, 300));
    QCOMPARE(beamer.view->getStackSize(), 1);
    main.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_TEXT);
    main.click(QPoint(100, 300));
    main.view->getTextEditor()->setPlainText(QStringLiteral("Kreis"));
    // Changing the tool commits the text; both stacks then hold the arrow and the text.
    main.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    QCOMPARE(main.view->getStackSize(), 2);
    QCOMPARE(beamer.view->getStackSize(), 2);
    QCOMPARE(dynamic_cast<kespCAnimationObject*>(beamer.top())->getText(), QStringLiteral("Kreis"));
    main.view->undoDrawing(false);
    QCOMPARE(beamer.view->getStackSize(), 1);
    main.view->clearImage();
    QCOMPARE(beamer.view->getStackSize(), 0);

    main.view->removeBeamerPaintWidget();
    main.drag(QPoint(100, 50), QPoint(300, 150));
    QCOMPARE(beamer.view->getStackSize(), 0);
}

void TestDrawViewStack::mirrorMapsWithIntegerHalves_data()
{
    // The far corners are the last pixels of the main view, such as 100, 50 in 101 x 51. In the
    // last row the height gives y' = (3 - 50) * 99 / 201 + 24 = 0.85, cut to 0.
    QTest::addColumn<QSize>("main");
    QTest::addColumn<QSize>("mirror");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("expected");
    // x' = (x - mw / 2) * s + ow / 2 with whole halves, s the larger ratio,
    // the result cut toward zero. 101 x 51 into 203 x 103: s = 103 / 51;
    // x' = (10 - 50) * s + 101 = 20.22, y' = (7 - 25) * s + 51 = 14.65.
    QTest::newRow("odd sizes, larger") << QSize(101, 51) << QSize(203, 103) << QPoint(10, 7) << QPoint(20, 14);
    // x' = 50 * s + 101 = 201.98, y' = 25 * s + 51 = 101.49.
    QTest::newRow("odd sizes, far corner") << QSize(101, 51) << QSize(203, 103) << QPoint(100, 50)
                                           << QPoint(201, 101);
    // s = 170 / 55 by height, the larger, also for x:
    // x' = (98 - 49) * s + 150 = 301.45, y' = (54 - 27) * s + 85 = 168.45.
    QTest::newRow("odd main, wider mirror") << QSize(99, 55) << QSize(300, 170) << QPoint(98, 54)
                                            << QPoint(301, 168);
    // Smaller mirror, s = 99 / 201; left of the view (a drag past the
    // edge): x' = (-30 - 100) * s + 49 = -15.03, cut to -15, not -16.
    QTest::newRow("odd sizes, smaller, left of the view") << QSize(201, 101) << QSize(99, 49) << QPoint(-30, 3)
                                                          << QPoint(-15, 0);
}

// The mirror's mapping with sizes whose halves are not whole: one pixel
// off here puts every mirrored drawing beside the main one.
void TestDrawViewStack::mirrorMapsWithIntegerHalves()
{
    QFETCH(QSize, main);
    QFETCH(QSize, mirror);
    QFETCH(QPoint, point);
    QFETCH(QPoint, expected);
    // Frame and page have the same size, so the view fills the page without a border and has
    // exactly the size of the row.
    DrawSurface m(main, main);
    DrawSurface beamer(mirror, mirror);
    QVERIFY(m.ok && beamer.ok);
    delete beamer.view;
    beamer.view = new kespCQtAVGraphicsPaint(mirror, beamer.page.get(), true);
    beamer.view->show();
    QCOMPARE(m.view->size(), main);
    QCOMPARE(beamer.view->size(), mirror);
    m.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    m.view->setBeamerPaintWidget(beamer.view);
    QCOMPARE(beamer.view->getMainPaintSize(), main);
    QCOMPARE(beamer.view->pointBeamerTranformation(point), expected);
    // A point left of the view cannot be pressed on it, so that row ends with the direct check.
    if (!QRect(QPoint(0, 0), main).contains(point))
        return;
    // The same mapping places what the user draws.
    m.press(point);
    // Looked up between press and release: the mirror has its line from the press on, starting at
    // the mapped point.
    auto* line = dynamic_cast<kespCAnimationLineItem*>(beamer.top());
    QVERIFY(line);
    QCOMPARE(line->getStartPoint(), QPointF(expected));
    m.release(point);
}

void TestDrawViewStack::mirrorIgnoresItsOwnMouse()
{
    DrawSurface s;
    QVERIFY(s.ok);
    delete s.view;
    s.view = new kespCQtAVGraphicsPaint(QSize(640, 360), s.page.get(), true);
    s.view->show();
    // With a drawing tool chosen, an ordinary view would have a line on its stack after this drag.
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    s.drag(QPoint(10, 10), QPoint(200, 200));
    QCOMPARE(s.view->getStackSize(), 0);
    // A view that is no mirror ignores the remote operations.
    DrawSurface plain;
    QVERIFY(plain.ok);
    plain.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    plain.view->remoteMousePressEvent(QPoint(10, 10));
    plain.view->remoteTextEvent(QPoint(10, 10), QStringLiteral("x"));
    QCOMPARE(plain.view->getStackSize(), 0);
    // The stack alone might miss a press that had opened an item.
    QVERIFY(!plain.view->isItemInProgress());
}

void TestDrawViewStack::mirrorKeepsItsDrawingOnAPlayerMove()
{
    // The main view has a video, its mirror none: the mirror draws no
    // outline for the cut-out, so the end of the player move must not take
    // the mirror's newest drawing instead.
    DrawSurface main;
    DrawSurface beamer;
    QVERIFY(main.ok && beamer.ok);
    delete beamer.view;
    beamer.view = new kespCQtAVGraphicsPaint(QSize(640, 360), beamer.page.get(), true);
    beamer.view->show();
    kespCVideo video(QStringLiteral("/videos/spiel.mp4"));
    main.view->setCurrentVideoInfos(&video, 1000);
    main.view->setBeamerPaintWidget(beamer.view);
    main.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    main.drag(QPoint(100, 50), QPoint(300, 150));
    // The mirror needs a drawing of its own here, or a wrong removal would go unnoticed.
    QCOMPARE(beamer.view->getStackSize(), 1);

    main.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_MOVEPLAYER);
    main.drag(QPoint(200, 100), QPoint(260, 180));
    // The main view holds the line and the move, the mirror just the line: the two stacks need not
    // be equally high.
    QCOMPARE(main.view->getStackSize(), 2);
    QCOMPARE(main.topType(), int(kespIAnimationObject::OBJ_PLAYERMOVE));
    QCOMPARE(beamer.view->getStackSize(), 1);
    QCOMPARE(beamer.topType(), int(kespIAnimationObject::OBJ_LINE));
}

void TestDrawViewStack::mirrorRingsAreRefused()
{
    DrawSurface a;
    DrawSurface b;
    QVERIFY(a.ok && b.ok);
    a.view->setBeamerPaintWidget(a.view);
    QVERIFY(!a.view->getBeamerPaintWidget());
    a.view->setBeamerPaintWidget(b.view);
    // b is already the mirror of a. Accepting the way back would pass a setting from a to b to a
    // without end, so this link is refused and the first one kept.
    b.view->setBeamerPaintWidget(a.view);
    QCOMPARE(a.view->getBeamerPaintWidget(), b.view);
    QVERIFY(!b.view->getBeamerPaintWidget());
    // Settings still reach the mirror once, and return.
    a.view->setGraphicsColor(Qt::green);
    QCOMPARE(b.view->getGraphicsColor(), QColor(Qt::green));
}

void TestDrawViewStack::deletedMirrorIsForgotten()
{
    DrawSurface s;
    QVERIFY(s.ok);
    // Without a parent, so that deleting it is up to the test alone.
    auto* mirror = new kespCQtAVGraphicsPaint(QSize(640, 360), nullptr, true);
    s.view->setBeamerPaintWidget(mirror);
    // Deleted while still linked: the main view has to drop its pointer by itself.
    delete mirror;
    QVERIFY(!s.view->getBeamerPaintWidget());
    s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_LINE);
    // Drawing, undo and clear are passed on to a linked mirror, so each would reach into freed
    // memory if the old pointer were still kept.
    s.drag(QPoint(10, 10), QPoint(200, 200));
    s.view->undoDrawing(false);
    s.view->clearImage();
    QCOMPARE(s.view->getStackSize(), 0);
}

void TestDrawViewStack::destroyingWithOpenInputIsClean()
{
    // A curve waiting for its bend, an open chain with its pending link and
    // an open text entry: the view's end deletes each once.
    for (int pending : {int(OpenChain), int(OpenText), -1}) {
        DrawSurface s;
        QVERIFY(s.ok);
        // -1 stands for the curve, which Pending has no value for: prepare() draws the two
        // finished drawings and the curve is started on top of them.
        prepare(s, pending == -1 ? int(TwoLines) : pending);
        if (pending == -1) {
            s.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CURVE);
            // The first drag fixes the two ends; the curve then waits for its bend and is left
            // waiting.
            s.drag(QPoint(100, 300), QPoint(300, 300));
            QVERIFY(s.view->isCurvePhase());
        }
        // A QPointer turns null when its object is destroyed, which shows that the scene goes
        // together with the view.
        QPointer<QGraphicsScene> scene = s.scene();
        delete s.view;
        // The surface outlives its view until the end of the loop body and must not keep the dead
        // pointer.
        s.view = nullptr;
        QVERIFY(scene.isNull());
    }
}

KESP_TEST_MAIN(TestDrawViewStack)
#include "test_drawview_stack.moc"
