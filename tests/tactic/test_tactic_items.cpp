/*
 * Checks the movable pieces of the tactic board on their own: discs, triangles and the ball.
 * Shape, pen, number and picture are read straight from the items or from an off-screen rendering,
 * while dragging and turning go through mouse events on a real view. For the mouse tests an item
 * is added to the board's scene, which owns it from then on, and placed before the events are
 * sent; its position is then compared with the corner worked out from the grip.
 */
#include "kespCTacticBallItem.h"
#include "kespCTacticCircItem.h"
#include "kespCTacticTriangleItem.h"
#include "kespResourceInit.h"
#include "tacticTestHelpers.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScopedPointer>

namespace {

// A 1280 x 720 scene shown at scale 1, so that viewport and scene points
// differ only by the view's offset.
struct Board
{
    // Declared before the view, so that the view goes first on destruction, while the scene it
    // shows still exists.
    QGraphicsScene scene{0, 0, 1280, 720};
    QGraphicsView view;
    Board()
    {
        view.setScene(&scene);
        // Scroll bars or a frame would take room from the viewport, and the 1280 x 720 scene would
        // no longer fit it exactly.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(1280, 720);
        view.show();
    }
};

// How many pixels of the colour the item paints inside a centred box of the
// given side (its number lies there). Takes the item over.
int pixelsNearCentre(QGraphicsItem* item, const QColor& colour, int box)
{
    // The scene's rectangle is the item's bounding rectangle, so a pen that reaches into negative
    // coordinates still lands inside the image: a 50 disc with its 3 px pen gives 53 x 53.
    QGraphicsScene scene(item->boundingRect());
    scene.addItem(item);
    QImage image(item->boundingRect().size().toSize(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Cleared ones read as black below, since QColor drops
    // the alpha of a pixel value.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter);
    painter.end();
    int count = 0;
    // For a 53 px image the centre is 26, so a box of 16 covers pixels 18 to 33 in each direction.
    const QPoint c = image.rect().center();
    for (int y = c.y() - box / 2; y < c.y() + box / 2; ++y)
        for (int x = c.x() - box / 2; x < c.x() + box / 2; ++x)
            if (kespColorDistance(QColor(image.pixel(x, y)), colour) < 40)
                ++count;
    return count;
}

} // namespace

class TestTacticItems : public QObject
{
    Q_OBJECT
private slots:
    void tokenGeometry();
    void numbers();
    void ballPictures_data();
    void ballPictures();
    void dragStaysInside_data();
    void dragStaysInside();
    void rightPressTurnsTriangleOnly();
};

void TestTacticItems::tokenGeometry()
{
    kespCTacticCircItem disc(50, Qt::blue, Qt::white, 3);
    QCOMPARE(disc.rect(), QRectF(0, 0, 50, 50));
    QCOMPARE(disc.pen().width(), 3);
    QCOMPARE(disc.pen().capStyle(), Qt::SquareCap);
    QCOMPARE(disc.pen().joinStyle(), Qt::BevelJoin);
    QCOMPARE(kespCTacticCircItem(35, Qt::blue, Qt::white, 1).pen().width(), 2);
    QCOMPARE(kespCTacticCircItem(40, Qt::blue, Qt::white, 1).pen().width(), 2);

    kespCTacticTriangleItem triangle(35, Qt::red, Qt::white, 2);
    // The tip sits at 17, the whole-number half of 35, while the turning point keeps the exact
    // 17.5.
    QCOMPARE(triangle.polygon(), QPolygonF({QPointF(0, 35), QPointF(35, 35), QPointF(17, 0)}));
    QCOMPARE(triangle.transformOriginPoint(), QPointF(17.5, 17.5));
    QVERIFY(triangle.flags() & QGraphicsItem::ItemIsMovable);
}

// The box of 16 reaches about 11 px from a disc's centre, well short of the white outline near 25
// px, so white found there comes from the digits.
void TestTacticItems::numbers()
{
    // White digits on a blue disc; a disc numbered 0 or less shows none.
    QCOMPARE(pixelsNearCentre(new kespCTacticCircItem(50, QColor(61, 90, 139), Qt::white, 0), Qt::white, 16), 0);
    QCOMPARE(pixelsNearCentre(new kespCTacticCircItem(50, QColor(61, 90, 139), Qt::white, -2), Qt::white, 16), 0);
    QVERIFY(pixelsNearCentre(new kespCTacticCircItem(50, QColor(61, 90, 139), Qt::white, 7), Qt::white, 16) > 10);
    // Near the triangle's centre lie parts of its white outline as well.
    QVERIFY(pixelsNearCentre(new kespCTacticTriangleItem(50, Qt::red, Qt::white, 4), Qt::white, 20)
            > pixelsNearCentre(new kespCTacticTriangleItem(50, Qt::red, Qt::white, 0), Qt::white, 20) + 10);
}

void TestTacticItems::ballPictures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("picture");
    QTest::newRow("soccer") << 0 << "kespBall_Soccer.png";
    QTest::newRow("handball") << 1 << "kespBall_Handball.png";
    QTest::newRow("basketball") << 2 << "kespBall_Basketball.png";
    // Values outside the three ball types reach the constructor through a cast and fall back to
    // the handball.
    QTest::newRow("type 3 is handball") << 3 << "kespBall_Handball.png";
    QTest::newRow("negative is handball") << -1 << "kespBall_Handball.png";
}

void TestTacticItems::ballPictures()
{
    QFETCH(int, type);
    QFETCH(QString, picture);
    kespCTacticBallItem ball(kespCTacticBallItem::BALLTYPE(type), 30);
    kespEnsureResources();
    const QPixmap expected = QPixmap(QStringLiteral("://Resources/kespCourts/") + picture)
                                 .scaled(30, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Checked first: a missing file gives a null picture, and comparing with that would prove
    // nothing.
    QVERIFY(!expected.isNull());
    QCOMPARE(ball.pixmap().toImage(), expected.toImage());
    QCOMPARE(ball.transformationMode(), Qt::SmoothTransformation);
    QVERIFY(ball.flags() & QGraphicsItem::ItemIsMovable);
}

void TestTacticItems::dragStaysInside_data()
{
    // Each item starts at (600, 300) and is grabbed 25 px (the ball 12 px)
    // right of and below its corner; `to` is where the mouse is let go.
    QTest::addColumn<QString>("kind");
    // `to` is the mouse and `expected` the item's corner, so the grip's offset lies between them:
    // let go at 325, a disc gripped 25 px in stands at 300.
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QPointF>("expected");
    // A 50 disc's bounding square is 53 wide (half the 3 px pen each side).
    QTest::newRow("disc beyond the right") << "disc" << QPointF(1400, 325) << QPointF(1280 - 53 - 2, 300);
    QTest::newRow("disc above the top") << "disc" << QPointF(625, -80) << QPointF(600, 2);
    // Each axis is limited on its own: the corner would go to (-75, 875) and stops at (2, 665).
    QTest::newRow("disc beyond the left and bottom") << "disc" << QPointF(-50, 900) << QPointF(2, 720 - 53 - 2);
    QTest::newRow("disc inside") << "disc" << QPointF(325, 325) << QPointF(300, 300);
    // The triangle's bounding rectangle holds its pen's bevelled corners.
    const qreal triangle = kespCTacticTriangleItem(50, Qt::red, Qt::white, 1).boundingRect().width();
    QTest::newRow("triangle beyond the right") << "triangle" << QPointF(1400, 325)
                                               << QPointF(1280 - triangle - 2, 300);
    // The ball's picture is 25 square, without a pen.
    QTest::newRow("ball beyond the bottom right") << "ball" << QPointF(1500, 900)
                                                  << QPointF(1280 - 25 - 2, 720 - 25 - 2);
}

void TestTacticItems::dragStaysInside()
{
    QFETCH(QString, kind);
    QFETCH(QPointF, to);
    QFETCH(QPointF, expected);
    Board board;
    QGraphicsItem* item = nullptr;
    if (kind == "disc")
        item = new kespCTacticCircItem(50, Qt::blue, Qt::white, 1);
    else if (kind == "triangle")
        item = new kespCTacticTriangleItem(50, Qt::red, Qt::white, 1);
    else
        item = new kespCTacticBallItem(kespCTacticBallItem::HANDBALL, 25);
    board.scene.addItem(item);
    item->setPos(600, 300);
    const QPointF grip = kind == "ball" ? QPointF(612, 312) : QPointF(625, 325);
    tacticDrag(&board.view, grip, to);
    QCOMPARE(item->pos(), expected);
    // The corner alone does not tell: a disc's pen reaches 1.5 px beyond it, so a disc at 2 starts
    // at 0.5.
    QVERIFY(board.scene.sceneRect().contains(item->sceneBoundingRect()));
}

void TestTacticItems::rightPressTurnsTriangleOnly()
{
    Board board;
    auto* triangle = new kespCTacticTriangleItem(50, Qt::red, Qt::white, 1);
    auto* disc = new kespCTacticCircItem(50, Qt::blue, Qt::white, 2);
    auto* ball = new kespCTacticBallItem(kespCTacticBallItem::SOCCER, 25);
    board.scene.addItem(triangle);
    board.scene.addItem(disc);
    board.scene.addItem(ball);
    triangle->setPos(100, 100);
    disc->setPos(400, 100);
    ball->setPos(700, 100);
    // Kept for the end of the eight turns, where the angle itself would not do: 360 and 0 degrees
    // are the same orientation.
    const QRectF firstBounds = triangle->sceneBoundingRect();

    for (int i = 1; i <= 8; ++i) {
        // The point is 5 px from the turning point, and the triangle's sides are at least 11 px
        // from it, so the click hits in all eight orientations.
        tacticMouse(&board.view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPointF(125, 130));
        tacticMouse(&board.view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPointF(125, 130));
        if (i == 1) {
            QCOMPARE(triangle->rotation(), 45.0);
            // Turned in place: the centre stays.
            QCOMPARE(triangle->mapToScene(QPointF(25, 25)), QPointF(125, 125));
            QCOMPARE(triangle->pos(), QPointF(100, 100));
        }
    }
    // Eight turns: back to the first orientation.
    QVERIFY(qFuzzyCompare(triangle->sceneTransform().m11(), 1.0));
    QCOMPARE(triangle->sceneBoundingRect(), firstBounds);

    // Turned, it still moves with a left drag.
    tacticMouse(&board.view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPointF(125, 130));
    tacticMouse(&board.view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPointF(125, 130));
    // The corner moves by the mouse's (100, 200) in scene directions, from (100, 100) to (200,
    // 300), whatever the turn.
    tacticDrag(&board.view, QPointF(125, 125), QPointF(225, 325));
    QCOMPARE(triangle->pos(), QPointF(200, 300));
    // Nine turns make 405 degrees, so reading 45 shows that the angle starts over at 360.
    QCOMPARE(triangle->rotation(), 45.0);

    // Discs and the ball do not turn.
    tacticMouse(&board.view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPointF(425, 125));
    tacticMouse(&board.view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPointF(425, 125));
    tacticMouse(&board.view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPointF(712, 112));
    tacticMouse(&board.view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPointF(712, 112));
    QCOMPARE(disc->rotation(), 0.0);
    QCOMPARE(ball->rotation(), 0.0);
    QCOMPARE(disc->pos(), QPointF(400, 100));
}

KESP_TEST_MAIN(TestTacticItems)
#include "test_tactic_items.moc"
