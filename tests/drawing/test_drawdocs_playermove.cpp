/*
 * Checks an item that cuts a player out of a video frame, blurs the old place and shows the
 * cut-out elsewhere, at positions given by key frames. initTestCase stores an artificial frame
 * under the name the item looks for, so the item gets its pictures without a video; the last tests
 * exercise the grabbing itself. Results are judged by contrast: spread is high over the sharp
 * checks and low over a blur, and differenceToPlayer compares the cut-out with the frame. Further
 * tests cover dragging, scaling into a canvas, freeze positions, copying, and reading intact or
 * damaged XML.
 */
#include "kespCAnimationPixmapItem.h"
#include "kespCToolResolver.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
const QSize SCENE(320, 240);
// Both sides are multiples of 10, so whole 10-px checks fill it exactly, four across and six down.
const QRect PLAYER(100, 80, 40, 60);
// Also part of the still's file name in initTestCase, "_frame_750"; the two must agree or the item
// will not find the picture.
const qint64 STILL_MS = 750;

// A grey frame with a black-and-white checked "player" in it: sharp edges
// that a blur visibly removes.
QImage makeFrame()
{
    QImage frame(SCENE, QImage::Format_RGB32);
    frame.fill(QColor(128, 128, 128));
    QPainter p(&frame);
    // Squares with an even i + j are black, so the top left one is black.
    // renderObjectScalesIntoCanvas repeats this rule for its expected values.
    for (int i = 0; i < PLAYER.width() / 10; ++i)
        for (int j = 0; j < PLAYER.height() / 10; ++j)
            p.fillRect(PLAYER.x() + 10 * i, PLAYER.y() + 10 * j, 10, 10, (i + j) % 2 ? Qt::white : Qt::black);
    return frame;
}

// Spread of the grey values in an area: high over the checks, low when blurred.
double spread(const QImage& image, const QRect& area)
{
    // Standard deviation from the sum and the sum of squares. Half black and half white gives
    // about 127; an even area gives 0. The area must not be empty, since n divides, and must lie
    // inside the image.
    double sum = 0, sumSq = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double v = qGray(image.pixel(x, y));
            sum += v;
            sumSq += v * v;
            ++n;
        }
    const double mean = sum / n;
    // Rounding can push the variance of an even area slightly below zero, and the root would then
    // be NaN.
    return std::sqrt(qMax(0.0, sumSq / n - mean * mean));
}

// Mean difference between an area of image and the same-sized area of the
// frame's player (both at scale 1).
double differenceToPlayer(const QImage& image, const QPoint& at, const QImage& frame, const QRect& inner)
{
    // inner is counted from the player's top left corner. The same offset is applied to at in the
    // image and to PLAYER in the frame, so equal pictures give 0.
    double sum = 0;
    int n = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            sum += qAbs(qGray(image.pixel(at.x() + x, at.y() + y)) - qGray(frame.pixel(PLAYER.x() + x, PLAYER.y() + y)));
            ++n;
        }
    return sum / n;
}

// Inside the dashed ellipse, away from its outline.
const QRect INNER(10, 15, 20, 30);
} // namespace

class TestPlayerMove : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void setRectPlacesCutOut_data();
    void setRectPlacesCutOut();
    void liveItemBlursOldPlaceAndShowsPlayerSharp();
    void dragMovesCutOutAndReportsMovement();
    void paintObjectAtKeyFramedPosition_data();
    void paintObjectAtKeyFramedPosition();
    void renderObjectScalesIntoCanvas();
    void renderObjectOutsideWindowDrawsNothing();
    void freezeBlend_data();
    void freezeBlend();
    void blurWeight();
    void copyKeepsIdentityAndPictures();
    void xmlRoundTrip();
    void brokenXmlIsRejected_data();
    void brokenXmlIsRejected();
    void farNumbersPaintSoundly();
    void failedGrabIsNotRetriedOnEveryPaint();
    void grabsFrameFromRealVideo();

private:
    kespCAnimationPixmapItem* makeItem();
    QString m_workFolder;
    QString m_videoPath;
    QImage m_frame;
};

void TestPlayerMove::initTestCase()
{
    // The item looks for its still in this folder, so the folder must exist before the save below.
    m_workFolder = kespCStdTempFolderConfig::getInstance()->getPath();
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(m_workFolder));
    // The still the video container would have grabbed when drawing started.
    m_videoPath = kespTestRoot() + "/game.mp4";
    // m_frame stays free of JPEG losses, while the item reads the saved file. That is why
    // comparisons between the two allow a tolerance.
    m_frame = makeFrame();
    QVERIFY(m_frame.save(m_workFolder + "/game.mp4_frame_750.jpg", "JPEG", 100));
}

// Runs after every test and every data row, also when a check has failed halfway. It keeps the
// fake tool of failedGrabIsNotRetriedOnEveryPaint from reaching the next test; the cached path
// must be dropped along with the variable.
void TestPlayerMove::cleanup()
{
    qunsetenv("KESP_FFMPEG");
    kespCToolResolver::resetCache();
}

// The caller owns the result: it either adds it to a scene, which then deletes it, or holds it in
// a QScopedPointer.
kespCAnimationPixmapItem* TestPlayerMove::makeItem()
{
    auto* item = new kespCAnimationPixmapItem(kespIAnimationObject::OBJ_PLAYERMOVE, m_videoPath, STILL_MS);
    item->setRect(PLAYER.x(), PLAYER.y(), PLAYER.width(), PLAYER.height(), SCENE);
    return item;
}

void TestPlayerMove::setRectPlacesCutOut_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("cutOut");
    // The cut-out starts 50 px left of and 50 px below the player: 240 - 50 = 190 and 120 + 50 =
    // 170. For PLAYER that makes (50, 130), a number later tests build on.
    QTest::newRow("drawn from (300, 200) to (240, 120)") << QRectF(240, 120, 60, 80) << QPointF(190, 170);
    QTest::newRow("player") << QRectF(PLAYER) << QPointF(50, 130);
}

void TestPlayerMove::setRectPlacesCutOut()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, cutOut);
    kespCAnimationPixmapItem item(kespIAnimationObject::OBJ_PLAYERMOVE, m_videoPath, STILL_MS);
    QVERIFY(item.getId().endsWith("-OBJ_PLAYERMOVE"));
    // Without key frames an item counts as moved.
    QVERIFY(item.isMovementDetected());
    item.setRect(rect.x(), rect.y(), rect.width(), rect.height(), SCENE);
    QCOMPARE(item.getCurrentPosition(), cutOut);
    QCOMPARE(item.pos(), cutOut);
    QCOMPARE(item.getPlayerRect(), rect);
    QCOMPARE(item.getPlayerImage().size(), rect.size().toSize());
    QCOMPARE(item.getBlurredImage().size(), rect.size().toSize());
    QCOMPARE(item.getCurrentPositionEnd(), QPointF(0, 0));
}

void TestPlayerMove::liveItemBlursOldPlaceAndShowsPlayerSharp()
{
    QGraphicsScene scene(0, 0, SCENE.width(), SCENE.height());
    // The lower z value puts the frame beneath the item, whose blurred copy has to cover the
    // player in it.
    scene.addPixmap(QPixmap::fromImage(m_frame))->setZValue(-1);
    kespCAnimationPixmapItem* item = makeItem();
    scene.addItem(item);

    QImage shot(SCENE, QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    scene.render(&painter, QRectF(QPointF(0, 0), SCENE), scene.sceneRect());
    painter.end();

    // The 5 px margin keeps the soft border of the blurred copy out of the measurement.
    const double before = spread(m_frame, PLAYER.adjusted(5, 5, -5, -5));
    const double oldPlace = spread(shot, PLAYER.adjusted(5, 5, -5, -5));
    // Makes sure the frame has strong contrast to begin with; otherwise the low value after
    // blurring would prove nothing.
    QVERIFY2(before > 100, qPrintable(QString::number(before)));
    QVERIFY2(oldPlace < 25, qPrintable(QString::number(oldPlace)));
    // The cut-out covers x 50 to 89 and the player 100 to 139, so neither disturbs the other's
    // measurement.
    const QPoint cutOut = item->getCurrentPosition().toPoint();
    QVERIFY2(differenceToPlayer(shot, cutOut, m_frame, INNER) < 12,
             qPrintable(QString::number(differenceToPlayer(shot, cutOut, m_frame, INNER))));
    // The background far from both places is untouched.
    QCOMPARE(qGray(shot.pixel(300, 20)), qGray(m_frame.pixel(300, 20)));
}

void TestPlayerMove::dragMovesCutOutAndReportsMovement()
{
    QGraphicsScene scene(0, 0, SCENE.width(), SCENE.height());
    scene.addPixmap(QPixmap::fromImage(m_frame))->setZValue(-1);
    kespCAnimationPixmapItem* item = makeItem();
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    item->setFlag(QGraphicsItem::ItemIsSelectable, true);
    scene.addItem(item);
    // A key frame at the present place gives the item something to compare with, so movement is
    // reported only once the drag has changed the position.
    item->addAnimationPosition(0, item->getCurrentPosition(), QPointF());
    QVERIFY(!item->isMovementDetected());

    QGraphicsView view(&scene);
    view.setSceneRect(scene.sceneRect());
    // The extra 40 px leave room for the frame of the view, so the whole scene fits without
    // scrolling.
    view.resize(SCENE + QSize(40, 40));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The middle of the 40 x 60 cut-out, scene point (70, 160), so that the press surely hits the
    // item.
    const QPointF start = item->getCurrentPosition() + QPointF(20, 30);
    const QPoint from = view.mapFromScene(start);
    const QPoint to = view.mapFromScene(start + QPointF(30, -10));
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 3; ++step) {
        // Multiplying before dividing makes the third step land exactly on the target; the steps
        // before it may be rounded.
        const QPoint at = from + (to - from) * step / 3;
        // The left button is given as held down, as QGraphicsItem moves an item only while it is.
        // The button that caused the event is none, as usual for a move.
        QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);

    QCOMPARE(item->getCurrentPosition(), QPointF(50 + 30, 130 - 10));
    QCOMPARE(item->pos(), item->getCurrentPosition());
    QVERIFY(item->isMovementDetected());

    // The blurred copy stays over the player's place in the frame (its upper
    // part: the moved cut-out now covers the lower left).
    QImage shot(SCENE, QImage::Format_RGB32);
    // The image needs no fill, because the frame's pixmap covers all of the scene.
    QPainter painter(&shot);
    scene.render(&painter, QRectF(QPointF(0, 0), SCENE), scene.sceneRect());
    painter.end();
    // The moved cut-out begins at y = 120, and this area ends at 114, so only the blurred copy is
    // measured.
    QVERIFY(spread(shot, QRect(105, 85, 30, 30)) < 25);
    QVERIFY(differenceToPlayer(shot, item->getCurrentPosition().toPoint(), m_frame, INNER) < 12);
}

void TestPlayerMove::paintObjectAtKeyFramedPosition_data()
{
    QTest::addColumn<bool>("withKeyFrames");
    QTest::addColumn<QPoint>("cutOut");
    // Half way in time between y = 100 and y = 160 gives 130; x is the same in both key frames.
    QTest::newRow("between two key frames") << true << QPoint(200, 130);
    // The painted place comes from the key frames alone: without them it is the origin, not the
    // current position (50, 130).
    QTest::newRow("without key frames at the origin") << false << QPoint(0, 0);
}

void TestPlayerMove::paintObjectAtKeyFramedPosition()
{
    QFETCH(bool, withKeyFrames);
    QFETCH(QPoint, cutOut);
    // No scene takes this item over, so the pointer has to delete it.
    QScopedPointer<kespCAnimationPixmapItem> item(makeItem());
    if (withKeyFrames) {
        item->addAnimationPosition(1000, QPointF(200, 100), QPointF());
        item->addAnimationPosition(2000, QPointF(200, 160), QPointF());
    }
    QImage canvas(SCENE, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item->paintObject(&painter, 1500, kespIAnimationObject::PAINT_ANIMATION, -1, -1);
    painter.end();

    QVERIFY(differenceToPlayer(canvas, cutOut, m_frame, INNER) < 12);
    // A cut-out over the player's place would bring its sharp checks into the measured area. In
    // neither of the present rows do the two overlap.
    if (!QRect(cutOut, PLAYER.size()).intersects(PLAYER))
        QVERIFY(spread(canvas, PLAYER.adjusted(5, 5, -5, -5)) < 25);
    // Nothing outside the two places.
    QCOMPARE(qAlpha(canvas.pixel(300, 230)), 0);
}

void TestPlayerMove::renderObjectScalesIntoCanvas()
{
    QScopedPointer<kespCAnimationPixmapItem> item(makeItem());
    item->addAnimationPosition(1000, QPointF(200, 100), QPointF());
    // 480 / 320 and 360 / 240 are both 1.5, and scene and canvas are matched at their centres,
    // (160, 120) and (240, 180).
    const QSize canvasSize(480, 360); // scale 1.5
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item->renderObject(&painter, 1000, SCENE, canvasSize);
    painter.end();

    // (200, 100) maps to ((200 - 160) * 1.5 + 240, (100 - 120) * 1.5 + 180).
    const QPointF at(300, 150);
    int checked = 0;
    // Takes the inner squares only, since the outer ones are cut by the ellipse.
    for (int i = 1; i < 3; ++i)
        for (int j = 1; j < 5; ++j) {
            // The middle of a check, furthest from edges softened by scaling. For i = j = 1 it is
            // (300 + 22.5, 150 + 22.5), and i + j = 2 means black.
            const QPoint centre = (at + QPointF(5 + 10 * i, 5 + 10 * j) * 1.5).toPoint();
            const int expected = (i + j) % 2 ? 255 : 0;
            QVERIFY2(qAbs(qGray(canvas.pixel(centre)) - expected) < 60, qPrintable(QString("%1,%2").arg(i).arg(j)));
            ++checked;
        }
    QCOMPARE(checked, 8);
    // The blurred copy over the mapped player place (150, 120, 60 x 90).
    QVERIFY(spread(canvas, QRect(160, 130, 40, 70)) < 25);
    // An unpainted canvas would have no spread either, so this shows that the blurred copy is
    // really there.
    QVERIFY(qAlpha(canvas.pixel(175, 165)) > 0);
    // Drawn at 1.5 times the size: the cut-out reaches x = 300 + 60.
    QVERIFY(qAlpha(canvas.pixel(357, 200)) > 0);
    QCOMPARE(qAlpha(canvas.pixel(363, 200)), 0);
}

void TestPlayerMove::renderObjectOutsideWindowDrawsNothing()
{
    QScopedPointer<kespCAnimationPixmapItem> item(makeItem());
    item->addAnimationPosition(1000, QPointF(200, 100), QPointF());
    QImage canvas(SCENE, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // 51 ms after the only key frame. At the key frame's own time the same item is drawn, as
    // renderObjectScalesIntoCanvas shows.
    item->renderObject(&painter, 1051, SCENE, SCENE);
    painter.end();
    QImage empty(SCENE, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    // Comparing the whole canvas shows that the blurred copy is left out too, not just the
    // cut-out.
    QCOMPARE(canvas, empty);
}

// In the short clip the fraction is k / n: 25 / 50 = 0.5. In the long one the item rests up to
// frame 12, moves for 40 frames and stays at the target from 52 on, so frame 32 gives (32 - 12) /
// 40 = 0.5.
void TestPlayerMove::freezeBlend_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("fraction"); // of the way from origin to target
    QTest::newRow("short clip halfway") << 25 << 50 << 0.5;
    QTest::newRow("short clip start") << 0 << 50 << 0.0;
    QTest::newRow("long clip rests at origin") << 11 << 100 << 0.0;
    QTest::newRow("long clip starts moving") << 12 << 100 << 0.0;
    QTest::newRow("long clip halfway") << 32 << 100 << 0.5;
    QTest::newRow("long clip at target") << 52 << 100 << 1.0;
    QTest::newRow("long clip rests at target") << 99 << 100 << 1.0;
    // Without a special case, n = 0 would be a division by zero.
    QTest::newRow("frame count below one") << 0 << 0 << 0.0;
}

void TestPlayerMove::freezeBlend()
{
    QFETCH(int, k);
    QFETCH(int, n);
    QFETCH(double, fraction);
    QScopedPointer<kespCAnimationPixmapItem> item(makeItem());
    item->addAnimationPosition(1000, QPointF(200, 180), QPointF());
    // The movement starts from the player's place in the frame, (100, 80), not from the cut-out at
    // (50, 130). Half way to (200, 180) is therefore (150, 130).
    const QPointF origin = PLAYER.topLeft();
    const QPointF expected = origin + fraction * (QPointF(200, 180) - origin);
    const QPointF got = item->getFreezeAnimationPosition(1000, k, n);
    QVERIFY2(qAbs(got.x() - expected.x()) < 1e-9 && qAbs(got.y() - expected.y()) < 1e-9,
             qPrintable(QString("%1,%2").arg(got.x()).arg(got.y())));
}

void TestPlayerMove::blurWeight()
{
    const QImage player = m_frame.copy(PLAYER);
    // Weight 0 leaves the colours as they are, but the result still comes back as premultiplied
    // ARGB. The expected picture is converted because images of different formats do not compare
    // equal.
    const QImage same = kespCAnimationPixmapItem::blurred(player, player.rect(), 0, false);
    QCOMPARE(same, player.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const QImage soft = kespCAnimationPixmapItem::blurred(player, player.rect(), 100, false);
    QVERIFY(spread(soft, soft.rect().adjusted(5, 5, -5, -5)) < 25);
    // Alpha only leaves the colours alone.
    const QImage alpha = kespCAnimationPixmapItem::blurred(player, player.rect(), 100, true);
    QCOMPARE(alpha, player.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // An area outside the picture changes nothing.
    QCOMPARE(kespCAnimationPixmapItem::blurred(player, QRect(500, 500, 10, 10), 100, false),
             player.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestPlayerMove::copyKeepsIdentityAndPictures()
{
    QScopedPointer<kespCAnimationPixmapItem> item(makeItem());
    // Colour and key frame are set so that the checks below can show the copy starts without them,
    // while identifier, rectangle and pictures carry over.
    item->setColor(Qt::red);
    item->addAnimationPosition(1000, QPointF(10, 10), QPointF());
    QScopedPointer<kespIAnimationObject> copy(item->getAnimationObject());
    auto* pixmapCopy = dynamic_cast<kespCAnimationPixmapItem*>(copy.data());
    // Stops the test before the cast pointer is used if the copy has another type.
    QVERIFY(pixmapCopy);
    QCOMPARE(copy->getId(), item->getId());
    QCOMPARE(copy->getType(), kespIAnimationObject::OBJ_PLAYERMOVE);
    QCOMPARE(pixmapCopy->keyFrameCount(), 0);
    QVERIFY(!pixmapCopy->hasAnimationPosition(1000));
    // Unlike a newly built item without key frames, which reports movement, the copy reports none.
    QVERIFY(!copy->isMovementDetected());
    QVERIFY(!pixmapCopy->getColor().isValid());
    QCOMPARE(pixmapCopy->getPlayerRect(), item->getPlayerRect());
    QCOMPARE(pixmapCopy->getPlayerImage(), item->getPlayerImage());
    QCOMPARE(pixmapCopy->getBlurredImage(), item->getBlurredImage());
    QCOMPARE(copy->getCurrentPosition(), item->getCurrentPosition());
}

void TestPlayerMove::xmlRoundTrip()
{
    QScopedPointer<kespCAnimationPixmapItem> item(makeItem());
    item->setColor(QColor(0x12, 0xab, 0xef));
    item->setPenSize(6);
    item->setLineStyle(Qt::DashLine);
    // The fractions and the negative value would show up any rounding or lost sign in the stored
    // text.
    item->addAnimationPosition(1000, QPointF(10.5, 20.25), QPointF());
    item->addAnimationPosition(2500, QPointF(-30, 40), QPointF());

    // Through text, as a stored file would carry it.
    QDomDocument written;
    // The node belongs to another document, so it has to be imported before it can be appended;
    // true brings its children along.
    written.appendChild(written.importNode(item->createXmlNode(), true));
    QDomDocument read;
    QVERIFY(read.setContent(written.toString()));
    const QDomElement element = read.documentElement();
    QCOMPARE(element.tagName(), QString("kespAnimationObject"));
    QCOMPARE(element.attribute("color"), QString("#12abef"));

    // The path of the video is handed over separately and not taken from the element.
    kespCAnimationPixmapItem back(element, m_videoPath);
    QVERIFY(back.getXmlInitResult());
    QCOMPARE(back.getId(), item->getId());
    QCOMPARE(back.getType(), kespIAnimationObject::OBJ_PLAYERMOVE);
    QCOMPARE(back.getPlayerRect(), item->getPlayerRect());
    QCOMPARE(back.getSceneSize(), SCENE);
    QCOMPARE(back.getVideoTime(), STILL_MS);
    QCOMPARE(back.getColor(), item->getColor());
    QCOMPARE(back.getPenSize(), 6);
    QCOMPARE(back.getLineStyle(), Qt::DashLine);
    QCOMPARE(back.keyFrameCount(), 2);
    QCOMPARE(back.getAnimationPosition(1000), QPointF(10.5, 20.25));
    QCOMPARE(back.getAnimationPosition(2500), QPointF(-30, 40));
    // The current position is not restored, although the key frames are.
    QCOMPARE(back.getCurrentPosition(), QPointF(0, 0));
    // Its pictures come from the frame on first use.
    QImage canvas(SCENE, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    back.paintObject(&painter, 1000, kespIAnimationObject::PAINT_ANIMATION, -1, -1);
    painter.end();
    QCOMPARE(back.getPlayerImage().size(), PLAYER.size());
}

void TestPlayerMove::brokenXmlIsRejected_data()
{
    const QString shape = "<animationObjectShape rect.topLeft.x='1' rect.topLeft.y='2' rect.width='%1' "
                          "rect.height='%2' sceneSize.width='320' sceneSize.height='240' videoTime='750'/>";
    // The shape's two numbers are filled in before the parts are joined. The one %1 left over is
    // the place for a position list, which each row fills or leaves empty.
    const QString good = "<kespAnimationObject type='OBJ_PLAYERMOVE' id='20190704T153012345-OBJ_PLAYERMOVE' "
                         "color='#ff0000' penSize='3' lineStyle='0'>"
                         + shape.arg(40).arg(60) + "%1</kespAnimationObject>";
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("type");
    QTest::newRow("complete") << good.arg("") << true << 40;
    // 99 is the type number after an unknown element or type; 40 is OBJ_PLAYERMOVE. The type is
    // kept even when a later part makes the item invalid.
    QTest::newRow("other element") << "<kespDrawingObject type='OBJ_PLAYERMOVE' id='x'/>" << false << 99;
    // replace() changes the string it is called on, so each row works on its own copy of good.
    QTest::newRow("arrow type") << QString(good).replace("OBJ_PLAYERMOVE'", "OBJ_ARROW'").arg("") << false << 99;
    QTest::newRow("no identifier") << QString(good).replace("id='20190704T153012345-OBJ_PLAYERMOVE'", "").arg("")
                                   << false << 40;
    QTest::newRow("zero width") << QString(good).replace("rect.width='40'", "rect.width='0'").arg("") << false << 40;
    QTest::newRow("negative height") << QString(good).replace("rect.height='60'", "rect.height='-5'").arg("")
                                     << false << 40;
    QTest::newRow("no shape") << "<kespAnimationObject type='OBJ_PLAYERMOVE' id='a'/>" << false << 40;
    // One unknown child spoils the whole item, even after a valid entry.
    QTest::newRow("bad position entry")
        << good.arg("<animationObjectPositionList><objectPosition time='1' pos.x='1' pos.y='2'/>"
                    "<wrong/></animationObjectPositionList>")
        << false << 40;
    // Reading and making pictures are judged separately: the numbers are well formed, so the
    // result is true, and only processPlayerImages refuses them.
    QTest::newRow("huge scene reads, but makes no pictures")
        << QString(good).replace("sceneSize.width='320' sceneSize.height='240'",
                                 "sceneSize.width='300000' sceneSize.height='200000'")
               .arg("")
        << true << 40;
    QTest::newRow("rectangle beside the frame reads, but makes no pictures")
        << QString(good).replace("rect.topLeft.x='1'", "rect.topLeft.x='500'").arg("") << true << 40;
    QTest::newRow("rectangle far beyond any frame reads, but makes no pictures")
        << QString(good).replace("rect.width='40'", "rect.width='1e300'").arg("") << true << 40;
    QTest::newRow("malformed numbers read as 0")
        << good.arg("<animationObjectPositionList><objectPosition time='x' pos.x='y' pos.y='2'/>"
                    "</animationObjectPositionList>")
        << true << 40;
}

void TestPlayerMove::brokenXmlIsRejected()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(int, type);
    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    kespCAnimationPixmapItem item(doc.documentElement(), m_videoPath);
    QCOMPARE(item.getXmlInitResult(), ok);
    QCOMPARE(int(item.getType()), type);
    // The row's name decides which check applies, so a new or renamed row must keep these words if
    // its pictures are meant to fail.
    if (QString(QTest::currentDataTag()).contains("makes no pictures")) {
        QVERIFY(!item.processPlayerImages());
        QVERIFY(item.getPlayerImage().isNull());
    }
    else if (ok)
        QVERIFY(item.processPlayerImages());
}

// Key frames and a rectangle far beyond any picture (a damaged file): the
// item paints and renders into a canvas three times the size without fault.
void TestPlayerMove::farNumbersPaintSoundly()
{
    const QString xml = "<kespAnimationObject type='OBJ_PLAYERMOVE' id='far' color='#ff0000' penSize='3' lineStyle='0'>"
                        "<animationObjectShape rect.topLeft.x='100' rect.topLeft.y='80' rect.width='40'"
                        " rect.height='60' sceneSize.width='320' sceneSize.height='240' videoTime='750'/>"
                        "<animationObjectPositionList><objectPosition time='0' pos.x='1e300' pos.y='-1e300'/>"
                        "<objectPosition time='1000' pos.x='-4e9' pos.y='9e9'/></animationObjectPositionList>"
                        "</kespAnimationObject>";
    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    kespCAnimationPixmapItem item(doc.documentElement(), m_videoPath);
    QVERIFY(item.getXmlInitResult());
    // 960 x 720, matched with the scene at the centre. The player's middle (120, 110) lands on
    // (360, 330), the pixel tested at the end.
    QImage canvas(SCENE * 3, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // The two key frames and the time between them, so that interpolating between the huge values
    // is covered as well.
    for (qint64 t : {0, 500, 1000}) {
        item.paintObject(&painter, t, kespIAnimationObject::PAINT_ANIMATION, -1, -1);
        item.renderObject(&painter, t, SCENE, SCENE * 3);
    }
    painter.end();
    // The blurred copy still covers the player's place, mapped.
    QVERIFY(qAlpha(canvas.pixel((120 - 160) * 3 + 480, (110 - 120) * 3 + 360)) > 0);
}

void TestPlayerMove::failedGrabIsNotRetriedOnEveryPaint()
{
    const QString counter = kespTestRoot() + "/grab-count";
    const QString script = kespTestRoot() + "/counting-ffmpeg";
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Stands in for the grabbing tool: each run adds one x to the counter file and then
        // reports failure. The quotes keep a path with spaces in one piece.
        f.write("#!/bin/sh\necho x >> '" + counter.toUtf8() + "'\nexit 1\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The variable is set before the cache is cleared, so the next lookup finds the script and not
    // a path remembered earlier.
    qputenv("KESP_FFMPEG", script.toUtf8());
    kespCToolResolver::resetCache();
    // A counter file that does not exist yet means no run, not an error.
    auto runs = [&] {
        QFile f(counter);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('x') : 0;
    };
    const QString video = kespTestRoot() + "/unreadable.mp4";
    const QString other = kespTestRoot() + "/other.mp4";
    for (const QString& path : {video, other}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no video");
    }

    // No still was stored for this video and time, so the item has to call the tool.
    kespCAnimationPixmapItem item(kespIAnimationObject::OBJ_PLAYERMOVE, video, 1234);
    // setRect already tries to make the pictures, which accounts for the first run.
    item.setRect(10, 10, 40, 40, SCENE);
    QCOMPARE(runs(), 1);
    QVERIFY(item.getPlayerImage().isNull());
    item.addAnimationPosition(0, QPointF(0, 0), QPointF());
    QImage canvas(SCENE, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // Six draws with the pictures missing; each could start the tool again if the failure were not
    // remembered.
    for (int i = 0; i < 3; ++i) {
        item.paintObject(&painter, 0, kespIAnimationObject::PAINT_ANIMATION, -1, -1);
        item.renderObject(&painter, 0, SCENE, SCENE);
    }
    QCOMPARE(runs(), 1);
    // Another video deserves another try.
    item.setVideoPath(other);
    item.paintObject(&painter, 0, kespIAnimationObject::PAINT_ANIMATION, -1, -1);
    painter.end();
    QCOMPARE(runs(), 2);
}

void TestPlayerMove::grabsFrameFromRealVideo()
{
    // Two seconds of one colour, so the frame at 1000 ms lies well inside the clip and any pixel
    // of it will do.
    const QString clip = kespMakeColorClip(kespTestRoot(), "match.mp4", {{Qt::green, 2.0}});
    QVERIFY(!clip.isEmpty());
    const QString frameFile = m_workFolder + "/match.mp4_frame_1000.jpg";
    // Without this check, a file left from earlier could pass for a freshly grabbed frame.
    QVERIFY(!QFileInfo::exists(frameFile));
    kespCAnimationPixmapItem item(kespIAnimationObject::OBJ_PLAYERMOVE, clip, 1000);
    item.setRect(20, 20, 50, 70, SCENE);
    QVERIFY(QFileInfo::exists(frameFile));
    QCOMPARE(item.getPlayerImage().size(), QSize(50, 70));
    // Samples the middle of the 50 x 70 picture. Video and JPEG coding both shift colours a
    // little, hence a distance and not an exact match.
    QVERIFY(kespColorDistance(item.getPlayerImage().pixelColor(25, 35), Qt::green) < 40);
}

KESP_TEST_MAIN(TestPlayerMove)
#include "test_drawdocs_playermove.moc"
