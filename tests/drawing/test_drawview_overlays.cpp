/*
 * Checks the labels that are laid over a video page: where they sit, how they scale their picture,
 * and what their delete button sends. Frame overlay, drawing view and drawing overlay must all fit
 * a frame into the parent in the same way, or a drawing would not lie on the picture it belongs
 * to. Parents and overlays are built at fixed sizes, mostly without being shown, and compared by
 * geometry, pixmap size and signals. The screen layout is replaced for the whole run because the
 * size of the delete button depends on it.
 */
#include "kespCAnimationLineItem.h"
#include "kespCDrawingAnimation.h"
#include "kespCDrawingObject.h"
#include "kespCDrawingVideoOverlay.h"
#include "kespCFrameVideoOverlay.h"
#include "kespCPushButton.h"
#include "kespCQtAVGraphicsPaint.h"
#include "kespCScreenService.h"
#include "kespTestSupport.h"

#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QSignalSpy>

namespace {
// Two colours make it visible whether a picture reaches both sides. The right half takes the odd
// pixel: a width of 5 is split into 2 and 3.
QPixmap halves(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size.width() / 2, size.height(), left);
    p.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    p.end();
    return QPixmap::fromImage(image);
}
} // namespace

class TestDrawViewOverlays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void letterbox_data();
    void letterbox();
    void frameWithoutParent();
    void newFrameKeepsGeometry();
    void drawingOverlayStretchesPicture();
    void deleteButtonSize_data();
    void deleteButtonSize();
    void deleteRequests();
    void animationOverlay();
    void nullAnimationGetsNoButton();
};

void TestDrawViewOverlays::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // One screen of 1920 x 1080, so that the button sizes do not depend on the machine running the
    // test.
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
}

void TestDrawViewOverlays::cleanupTestCase()
{
    // The layout was set through a static call, so it outlives the test object unless it is
    // cleared.
    kespCScreenService::clearScreenLayoutForTesting();
}

void TestDrawViewOverlays::letterbox_data()
{
    QTest::addColumn<QSize>("parent");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("frameRect");
    // The smaller scale wins: 1000 / 1920 is less than 600 / 1080, so the width fills and the
    // height is 562.5, cut to 562. The margin is (600 - 562.5) / 2 = 18.75, cut to 18; taking it
    // from the height already cut would give 19.
    QTest::newRow("wide frame") << QSize(1000, 600) << QSize(1920, 1080) << QRect(0, 18, 1000, 562)
                                << QRect(QPoint(0, 18), QPoint(999, 579));
    // Here the height decides: 720 / 576 = 1.25, so 720 becomes 900 wide and (1280 - 900) / 2 =
    // 190 is left at each side. The corners are inclusive, hence 190 + 900 - 1 = 1089.
    QTest::newRow("narrow frame") << QSize(1280, 720) << QSize(720, 576) << QRect(190, 0, 900, 720)
                                  << QRect(QPoint(190, 0), QPoint(1089, 719));
    QTest::newRow("equal scales") << QSize(800, 600) << QSize(640, 480) << QRect(0, 0, 800, 600)
                                  << QRect(QPoint(0, 0), QPoint(799, 599));
    // The free height is 563 - 562.5 = 0.5, and half of it is cut to 0: no margin, with one row
    // uncovered at the bottom.
    QTest::newRow("half-pixel margin") << QSize(1000, 563) << QSize(1920, 1080) << QRect(0, 0, 1000, 562)
                                       << QRect(QPoint(0, 0), QPoint(999, 561));
}

void TestDrawViewOverlays::letterbox()
{
    QFETCH(QSize, parent);
    QFETCH(QSize, frame);
    QFETCH(QRect, geometry);
    QFETCH(QRect, frameRect);
    QWidget page;
    page.resize(parent);
    kespCFrameVideoOverlay overlay(halves(frame, Qt::red, Qt::blue), frame, &page);
    QCOMPARE(overlay.geometry(), geometry);
    QCOMPARE(overlay.getFrameRect(), frameRect);
    // The page is never shown, so isVisible would be false. isVisibleTo asks whether the overlay
    // would appear together with the page.
    QVERIFY(overlay.isVisibleTo(&page));
    // The drawing view over it covers the same rectangle.
    kespCQtAVGraphicsPaint view(frame, &page, false);
    QCOMPARE(view.geometry(), geometry);
    // The frame fills the label, its aspect ratio kept.
    const QImage shown = overlay.grab().toImage();
    // Sampled a few pixels in from each side. A picture that did not fill the label would show the
    // background there instead of red and blue.
    QCOMPARE(shown.pixelColor(2, shown.height() / 2), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(shown.width() - 3, shown.height() / 2), QColor(Qt::blue));

    // The cast picks the constructor for drawings; a bare nullptr would fit the one for animations
    // as well. The geometry comes from the frame size, so it needs no drawing.
    kespCDrawingVideoOverlay drawing(static_cast<kespIDrawingObject*>(nullptr), frame, false, &page);
    QCOMPARE(drawing.geometry(), geometry);
}

// Two cases in which no fit can be worked out: no parent to fit into, and a frame with a height of
// 0.
void TestDrawViewOverlays::frameWithoutParent()
{
    kespCFrameVideoOverlay overlay(halves(QSize(320, 180), Qt::red, Qt::blue), QSize(320, 180), nullptr);
    QVERIFY(overlay.getFrameRect().isNull());
    QCOMPARE(overlay.getFrameRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    QVERIFY(!overlay.pixmap(Qt::ReturnByValue).isNull());
    overlay.close();

    QWidget page;
    page.resize(400, 300);
    kespCFrameVideoOverlay flat(halves(QSize(320, 180), Qt::red, Qt::blue), QSize(320, 0), &page);
    // Width and height of -1 make an invalid rectangle that is not null, unlike the case without a
    // parent, where both are 0. Code that tests for a usable frame has to allow for both.
    QCOMPARE(flat.getFrameRect().width(), -1);
    QCOMPARE(flat.getFrameRect().height(), -1);
    QCOMPARE(flat.pos(), QPoint(0, 0));
}

void TestDrawViewOverlays::newFrameKeepsGeometry()
{
    QWidget page;
    page.resize(1280, 720);
    kespCFrameVideoOverlay overlay(halves(QSize(1920, 1080), Qt::red, Qt::blue), QSize(1920, 1080), &page);
    const QRect before = overlay.geometry();
    // A 4:3 frame is fitted into the same label with its own ratio.
    overlay.setPix(halves(QSize(640, 480), Qt::green, Qt::yellow));
    QCOMPARE(overlay.geometry(), before);
    // 720 / 480 = 1.5 is the smaller scale, so 640 becomes 960. That leaves 320 of the label's
    // 1280 pixels free, and the label itself does not shrink.
    QCOMPARE(overlay.pixmap(Qt::ReturnByValue).size(), QSize(960, 720));
}

void TestDrawViewOverlays::drawingOverlayStretchesPicture()
{
    const QString file = kespTestRoot() + "/drawing.png";
    QVERIFY(halves(QSize(400, 400), Qt::red, Qt::blue).save(file));
    kespCDrawingObject object(nullptr, file, 1000, 3000, false);
    QWidget page;
    page.resize(1280, 720);
    kespCDrawingVideoOverlay overlay(&object, QSize(1920, 1080), false, &page);
    QCOMPARE(overlay.geometry(), QRect(0, 0, 1280, 720));
    // A square picture of 400 x 400 becomes 1280 x 720: a drawing is stretched over the whole
    // label, whereas a video frame keeps its ratio.
    QCOMPARE(overlay.pixmap(Qt::ReturnByValue).size(), QSize(1280, 720));
    // The third constructor argument, false here, decides whether there is a delete button.
    QVERIFY(!overlay.getDeleteButton());
    // A missing picture leaves a clear label.
    kespCDrawingObject gone(nullptr, kespTestRoot() + "/none.png", 0, 1000, false);
    kespCDrawingVideoOverlay empty(&gone, QSize(1920, 1080), false, &page);
    QVERIFY(empty.pixmap(Qt::ReturnByValue).isNull());
}

// The two rows stand on either side of the step at 1200, where the factor changes from 0.2 to
// 0.25.
void TestDrawViewOverlays::deleteButtonSize_data()
{
    QTest::addColumn<int>("parentWidth");
    QTest::addColumn<int>("side");
    // int(194 x 0.2) and int(194 x 0.25) on a 1080-pixel screen.
    QTest::newRow("1199 wide") << 1199 << 38;
    QTest::newRow("1200 wide") << 1200 << 48;
}

void TestDrawViewOverlays::deleteButtonSize()
{
    QFETCH(int, parentWidth);
    QFETCH(int, side);
    QWidget page;
    // High enough that the width decides the fit: 1200 wide needs just 675 in height. The overlay
    // then gets the full width of the parent.
    page.resize(parentWidth, 2000);
    kespCDrawingObject object(nullptr, QString(), 0, 1000, false);
    kespCDrawingVideoOverlay overlay(&object, QSize(1920, 1080), true, &page);
    QCOMPARE(overlay.width(), parentWidth);
    QVERIFY(overlay.getDeleteButton());
    QCOMPARE(overlay.getDeleteButton()->getButtonWidth(), side);
    QCOMPARE(overlay.getDeleteButton()->iconType(), kespIIconFactory::DELETEICONORANGE);
    // No animation label for a drawing.
    QCOMPARE(overlay.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
}

void TestDrawViewOverlays::deleteRequests()
{
    QWidget page;
    page.resize(1280, 720);
    kespCDrawingObject object(nullptr, QString(), 0, 1000, false);
    kespCDrawingVideoOverlay overlay(&object, QSize(1920, 1080), true, &page);
    // The button's position is read below, so the page is shown and laid out first.
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy drawings(&overlay, &kespCDrawingVideoOverlay::deleteDrawing_sig);
    QSignalSpy animations(&overlay, &kespCDrawingVideoOverlay::sig_deleteAnimation);
    // In the top right corner.
    const QRect button = overlay.getDeleteButton()->geometry();
    QVERIFY(button.right() >= overlay.width() - 2);
    QVERIFY(button.top() <= 2);
    overlay.getDeleteButton()->click();
    QCOMPARE(drawings.size(), 1);
    // The signal carries the interface pointer. The cast turns the address of the object into the
    // same type, so that the two can be compared.
    QCOMPARE(drawings.at(0).at(0).value<kespIDrawingObject*>(), static_cast<kespIDrawingObject*>(&object));
    // A request goes out through one of the two signals, depending on what the overlay was built
    // with.
    QVERIFY(animations.isEmpty());
}

void TestDrawViewOverlays::animationOverlay()
{
    kespCDrawingAnimation animation(QSize(640, 360), QSize(1920, 1080), QStringLiteral("/videos/match.mp4"));
    kespCAnimationLineItem line(kespIAnimationObject::OBJ_LINE);
    line.setColor(Qt::red);
    line.setPenSize(6);
    line.setStartPoint(QPointF(10, 10));
    line.setEndPoint(QPointF(600, 300));
    // The same line at two times, 0 and 2000, is what makes this an animation.
    animation.addObjectPosition(0, &line);
    animation.addObjectPosition(2000, &line);
    QVERIFY(animation.isAnimation());

    QWidget page;
    page.resize(1280, 720);
    kespCDrawingVideoOverlay overlay(&animation, QSize(1920, 1080), true, &page);
    QVERIFY(!overlay.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(overlay.pixmap(Qt::ReturnByValue).size(), QSize(1280, 720));
    const QList<QLabel*> labels = overlay.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // Direct children alone are searched, and the delete button is not a QLabel, so the one label
    // found is the mark for animations.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QStringLiteral(" Animation "));
    // The double semicolon is part of the style string; the comparison is exact and fails if the
    // string is tidied up.
    QVERIFY(labels.first()->styleSheet().contains(QStringLiteral("color: rgb(248,177,51);;background-color:white;")));
    QSignalSpy animations(&overlay, &kespCDrawingVideoOverlay::sig_deleteAnimation);
    // click works on a button that is not shown, so this test needs no visible page.
    overlay.getDeleteButton()->click();
    QCOMPARE(animations.size(), 1);
    QCOMPARE(animations.at(0).at(0).value<kespCDrawingAnimation*>(), &animation);
}

void TestDrawViewOverlays::nullAnimationGetsNoButton()
{
    QWidget page;
    page.resize(1280, 720);
    // A delete button is asked for but there is nothing to delete, so none is made. The overlay
    // still takes its place over the page.
    kespCDrawingVideoOverlay overlay(static_cast<kespCDrawingAnimation*>(nullptr), QSize(1920, 1080), true, &page);
    QVERIFY(!overlay.getDeleteButton());
    QVERIFY(overlay.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(overlay.geometry(), QRect(0, 0, 1280, 720));
    QSignalSpy drawings(&overlay, &kespCDrawingVideoOverlay::deleteDrawing_sig);
    QSignalSpy animations(&overlay, &kespCDrawingVideoOverlay::sig_deleteAnimation);
    // Without a button the slot can only be reached by name. The string has to follow the slot's
    // name, and the slot has to cope with having no object: it must send neither signal.
    QMetaObject::invokeMethod(&overlay, "on_delObject");
    QVERIFY(drawings.isEmpty());
    QVERIFY(animations.isEmpty());
}

KESP_TEST_MAIN(TestDrawViewOverlays)
#include "test_drawview_overlays.moc"
