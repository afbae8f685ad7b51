/*
 * Works a page made of tool bar and drawing view with menu choices and mouse drags, and checks the
 * picture that results. Choices in the bar set the tool, colour, line style and pen for the next
 * stroke on the viewport; the view in turn reports its stack size, which switches the bar's undo
 * and move buttons. Strokes are judged from screenshots by counting pixels close to the expected
 * colour, so the limits are ranges that leave room for blended edges.
 */
#include "drawviewTestHelpers.h"
#include "drawviewWiring.h"

#include "kespCColorMenu.h"
#include "kespCGenericMenu.h"
#include "kespCGenericMultiButton.h"
#include "kespCScreenService.h"
#include "kespTestSupport.h"

#include <QAction>
#include <QSignalSpy>

namespace {
// Each channel of this grey is at least 127 away from that of any stroke colour used below, which
// keeps stroke and background apart.
const QColor FRAME(128, 128, 128);

// The default tolerance accepts stroke pixels blended with the background. Checks for an untouched
// background pass 8 instead. The alpha of the pixel is ignored.
bool near(QRgb pixel, const QColor& colour, int tolerance = 60)
{
    return kespColorDistance(QColor(pixel), colour) <= tolerance;
}

// Rows of the column x that carry the colour.
int thicknessAt(const QImage& image, int x, const QColor& colour)
{
    // Counts over the whole height and not one connected run, so nothing else on the page may
    // carry the colour.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += near(image.pixel(x, y), colour);
    return n;
}

// Breaks in the colour along the row y between x0 and x1.
int gapsAlong(const QImage& image, int y, int x0, int x1, const QColor& colour)
{
    // Counts the changes from colour to no colour: on, off, on, off gives 2. A row that never
    // meets the colour gives 0 as well, so check the thickness before trusting a 0.
    int gaps = 0;
    bool inside = near(image.pixel(x0, y), colour);
    for (int x = x0 + 1; x <= x1; ++x) {
        const bool now = near(image.pixel(x, y), colour);
        if (inside && !now)
            ++gaps;
        inside = now;
    }
    return gaps;
}

// The thickest column among a few along the row (a dashed line may have a
// gap at any one of them).
int thickness(const QImage& image, int x0, int x1, const QColor& colour)
{
    // Stays 0 when no sampled column has the colour, which the test uses to show that the page was
    // free of it before the stroke.
    int best = 0;
    for (int x = x0; x <= x1; x += 7)
        best = qMax(best, thicknessAt(image, x, colour));
    return best;
}
} // namespace

// Each test makes its own DrawPage, so neither choices in the bar nor drawn items carry over.
class TestDrawViewWiring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void barChoicesShapeTheNextStroke_data();
    void barChoicesShapeTheNextStroke();
    void undoAndClearThroughTheBar();
    void playerMoveSelectsMovingItems();
};

void TestDrawViewWiring::initTestCase()
{
    drawviewQuietItems();
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
}

void TestDrawViewWiring::cleanupTestCase()
{
    kespCScreenService::clearScreenLayoutForTesting();
}

void TestDrawViewWiring::barChoicesShapeTheNextStroke_data()
{
    QTest::addColumn<int>("group");     // tool group; 0 freehand
    QTest::addColumn<int>("entry");     // entry of the group's menu
    QTest::addColumn<int>("colour");    // entry of the colour menu
    QTest::addColumn<int>("style");     // entry of the line-style menu
    QTest::addColumn<int>("pen");       // entry of the pen-size menu
    QTest::addColumn<QColor>("expected");
    // The ranges are 2 to 5, 5 to 8 and 10 to 15 pixels for pen entries 0, 1 and 2, so the thick
    // pen cannot pass for one of the others.
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<bool>("dashed");
    // Read by menu position: group 20 entry 0 is the line, colour 4 is blue, style 1 is dashed and
    // pen 2 is size 3.
    QTest::newRow("blue dashed thick line") << 20 << 0 << 4 << 1 << 2 << QColor(Qt::blue) << 10 << 15 << true;
    QTest::newRow("red solid thin line") << 20 << 0 << 2 << 0 << 0 << QColor(Qt::red) << 2 << 5 << false;
    QTest::newRow("yellow solid medium freehand") << 0 << 0 << 5 << 0 << 1 << QColor(Qt::yellow) << 5 << 8 << false;
    QTest::newRow("green dashed thick freehand") << 0 << 0 << 3 << 1 << 2 << QColor(Qt::green) << 10 << 15 << true;
    QTest::newRow("black solid thick line") << 20 << 0 << 0 << 0 << 2 << QColor(Qt::black) << 10 << 15 << false;
}

void TestDrawViewWiring::barChoicesShapeTheNextStroke()
{
    QFETCH(int, group);
    QFETCH(int, entry);
    QFETCH(int, colour);
    QFETCH(int, style);
    QFETCH(int, pen);
    QFETCH(QColor, expected);
    QFETCH(int, minWidth);
    QFETCH(int, maxWidth);
    QFETCH(bool, dashed);
    DrawPage page(QSize(640, 360), FRAME);
    QVERIFY(page.ok);
    // Something else first, so that each choice is a change.
    page.bar->getMultiButton(30)->getMenu()->actions().at(0)->trigger();

    // Freehand is a plain button without a menu, so it is clicked instead.
    if (group)
        page.bar->getMultiButton(group)->getMenu()->actions().at(entry)->trigger();
    else
        page.bar->getFreehandButton()->click();
    // Red and solid are what a new bar already has, so choosing them sends no signal. The row with
    // the red line therefore needs the view to start from the same values.
    page.bar->getColorMenu()->actions().at(colour)->trigger();
    page.bar->getLineStyleMenu()->actions().at(style)->trigger();
    page.bar->getPenSizeMenu()->actions().at(pen)->trigger();

    const QImage before = page.shot();
    QCOMPARE(thickness(before, 100, 540, expected), 0);
    QWidget* vp = page.view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(60, 180));
    // Moves in steps of 80 pixels from 100 to 580, so a freehand stroke gets points along the way
    // and not just its two ends.
    for (int x = 100; x <= 580; x += 80)
        QTest::mouseMove(vp, QPoint(x, 180));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(580, 180));

    const QImage after = page.shot();
    QCOMPARE(after.size(), QSize(640, 360));
    // The columns from 100 to 540 lie within the stroke from 60 to 580, clear of its ends.
    const int width = thickness(after, 100, 540, expected);
    QVERIFY2(width >= minWidth && width <= maxWidth, qPrintable(QString::number(width)));
    const int gaps = gapsAlong(after, 180, 80, 560, expected);
    if (dashed)
        QVERIFY2(gaps >= 5, qPrintable(QString::number(gaps)));
    else
        QCOMPARE(gaps, 0);
    // Away from the stroke the frame shows unchanged.
    QVERIFY(near(after.pixel(320, 60), FRAME, 8));
    // A line counts as one item on the stack; a freehand stroke is not counted.
    QCOMPARE(page.view->getStackSize(), group ? 1 : 0);
}

void TestDrawViewWiring::undoAndClearThroughTheBar()
{
    DrawPage page;
    QVERIFY(page.ok);
    page.bar->getMultiButton(30)->getMenu()->actions().at(1)->trigger();
    QVERIFY(!page.bar->getUndoButton()->isEnabled());
    QWidget* vp = page.view->viewport();
    // Draws two rectangles that do not touch, from (50, 50) to (170, 170) and from (250, 50) to
    // (370, 170), so each can be checked at a corner of its own.
    for (int i = 0; i < 2; ++i) {
        const QPoint from(50 + 200 * i, 50);
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(vp, from + QPoint(60, 60));
        QTest::mouseMove(vp, from + QPoint(120, 120));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, from + QPoint(120, 120));
    }
    QCOMPARE(page.view->getStackSize(), 2);
    QVERIFY(page.bar->getUndoButton()->isEnabled());
    QVERIFY(page.bar->getMouseGrabButton()->isEnabled());
    const QImage two = page.shot();
    page.bar->getUndoButton()->click();
    QCOMPARE(page.view->getStackSize(), 1);
    const QImage one = page.shot();
    QVERIFY(two != one);
    // Undo removes the newest item: the second rectangle's corner at (370, 50) shows the frame
    // again, while the first one's at (50, 50) is still drawn.
    QVERIFY(near(one.pixel(370, 50), FRAME, 8));
    QVERIFY(!near(one.pixel(50, 50), FRAME, 8));
    page.bar->getClearOrCloseButton()->click();
    QCOMPARE(page.view->getStackSize(), 0);
    // The emptied stack is reported back to the bar, which switches undo off.
    QVERIFY(!page.bar->getUndoButton()->isEnabled());
    QVERIFY(near(page.shot().pixel(50, 50), FRAME, 8));
}

void TestDrawViewWiring::playerMoveSelectsMovingItems()
{
    DrawPage page;
    QVERIFY(page.ok);
    // Without a video the player move draws nothing and the tool stays.
    page.bar->getMultiButton(70)->getMenu()->actions().at(0)->trigger();
    QCOMPARE(page.view->getGraphicsMode(), kespCQtAVGraphicsPaint::GRAPHICS_MOVEPLAYER);
    QWidget* vp = page.view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(150, 180));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(150, 180));
    // The drag neither adds an item nor changes the tool, so the bar still stands on group 70.
    QCOMPARE(page.bar->getCurrentId(), 70);
    QCOMPARE(page.view->getStackSize(), 0);
    // The view asks the bar for the move tool after a player move.
    emit page.view->triggerMouseGrabbing();
    // Tool 10 is the move tool. The request goes from the view to the bar and returns to the view
    // as a new mode, so both sides end up agreeing.
    QCOMPARE(page.bar->getCurrentId(), 10);
    QCOMPARE(page.view->getGraphicsMode(), kespCQtAVGraphicsPaint::GRAPHICS_MOVEITEMS);
}

KESP_TEST_MAIN(TestDrawViewWiring)
#include "test_drawview_wiring.moc"
