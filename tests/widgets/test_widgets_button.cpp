/*
 * Checks kespCPushButton on a simulated screen of 1920x1080: the icon side that follows from a
 * size class, the swap of icons while the mouse is down, and the mark painted into the pictures.
 * init() sets that screen before each test function or data row and cleanup() takes it away. Cache
 * keys tell whether the button shows the very icon it stores, ARGB32 images whether pixels are
 * equal; the reference images come from factories the test makes itself.
 */
#include "kespCIconFactory.h"
#include "kespCIconPushFactory.h"
#include "kespCPushButton.h"
#include "kespCScreenService.h"
#include "kespTestSupport.h"
#include "widgetTestHelpers.h"

class TestPushButton : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sizeClasses_data();
    void sizeClasses();
    void fixedSizeLastsUntilTheNextIcon();
    void pressShowsThePressedIconUntilRelease();
    void releaseOutsideRestoresWithoutClick();
    void unknownIconWarnsOncePerFactory();
    void pressedPictureShowsWhilePressed();
    void menuIndicatorIsPaintedIntoBothPictures();
};

namespace {
QImage iconImage(const QIcon& icon, int side)
{
    // QImage compares unequal when the formats differ, so every picture is brought to ARGB32
    // first. QIcon::pixmap() may return less than the side asked for, but does not scale up.
    return icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage factoryImage(kespCIconFactory& factory, kespIIconFactory::IconType type, int side)
{
    // createIcon() hands over a heap pixmap that the caller deletes. The QIcon holds its own
    // shared copy, and the image is taken before the delete.
    QPixmap* pixmap = factory.createIcon(type);
    const QImage image = iconImage(QIcon(*pixmap), side);
    delete pixmap;
    return image;
}

// Opaque pixels in a corner square of a picture.
int opaqueIn(const QImage& image, const QRect& area)
{
    int count = 0;
    // bottom() and right() are the last row and column inside the rectangle, hence <=: QRect(100,
    // 100, 28, 28) ends at 127, the last pixel of a 128 picture. An alpha of 128 or less does not
    // count.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}
} // namespace

void TestPushButton::init()
{
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
}

void TestPushButton::cleanup()
{
    kespCScreenService::clearScreenLayoutForTesting();
}

void TestPushButton::sizeClasses_data()
{
    QTest::addColumn<int>("sizeClass");
    QTest::addColumn<int>("side");
    // Base side on 1080 pixels: 194 (0.18, cut).
    QTest::newRow("0") << int(kespCPushButton::SIZE_010) << 19;
    QTest::newRow("1") << int(kespCPushButton::SIZE_015) << 29;
    QTest::newRow("2") << int(kespCPushButton::SIZE_020) << 38;
    QTest::newRow("3") << int(kespCPushButton::SIZE_025) << 48;
    QTest::newRow("4") << int(kespCPushButton::SIZE_030) << 58;
    // Both steps are cut, not rounded: 0.35 * 194 = 67.9 gives 67, while the uncut 194.4 would
    // give 68.04 and so 68.
    QTest::newRow("5") << int(kespCPushButton::SIZE_035) << 67;
    QTest::newRow("6") << int(kespCPushButton::SIZE_040) << 77;
    // Numbers outside the list, as a caller may pass them.
    QTest::newRow("9 is the base") << 9 << 194;
    QTest::newRow("-1 is the base") << -1 << 194;
}

void TestPushButton::sizeClasses()
{
    QFETCH(int, sizeClass);
    QFETCH(int, side);
    // Checks after the capture, which would swallow their failure text.
    int width = 0;
    int height = 0;
    QSize iconSize;
    bool flat = false;
    QString text;
    captureStdout([&] {
        kespCPushButton button(kespIIconFactory::PLAYICON, static_cast<kespCPushButton::ButtonSize>(sizeClass));
        width = button.getButtonWidth();
        height = button.getButtonHeight();
        iconSize = button.iconSize();
        flat = button.isFlat();
        text = button.text();
    });
    QCOMPARE(width, side);
    QCOMPARE(height, side);
    QCOMPARE(iconSize, QSize(side, side));
    QVERIFY(flat);
    QVERIFY(text.isEmpty());
}

void TestPushButton::fixedSizeLastsUntilTheNextIcon()
{
    kespCPushButton button(kespIIconFactory::EDITICON, kespCPushButton::SIZE_025);
    // The fixed 40x30 replaces the 48 that SIZE_025 gives here, and must survive both resizes
    // below.
    button.setButtonSize(40, 30);
    button.resize(200, 120);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.resize(300, 150);
    QCoreApplication::processEvents();
    QCOMPARE(button.iconSize(), QSize(40, 30));
    QCOMPARE(button.getButtonHeight(), 30);

    // A new icon drops the fixed size and returns to the size class: 48 again. The resize after it
    // shows that neither 40x30 nor a size taken from the widget comes back.
    button.setNewIcon(kespIIconFactory::SAVEICON);
    QCOMPARE(button.iconSize(), QSize(48, 48));
    button.resize(310, 160);
    QCoreApplication::processEvents();
    QCOMPARE(button.iconSize(), QSize(48, 48));
}

void TestPushButton::pressShowsThePressedIconUntilRelease()
{
    kespCPushButton button(kespIIconFactory::PLAYICON, kespCPushButton::SIZE_030);
    button.resize(80, 80);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QPushButton::clicked);

    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(button.showsPressedIcon());
    // Copies of a QIcon share their cache key, so this proves that the button shows the stored
    // pressed icon itself.
    QCOMPARE(button.icon().cacheKey(), button.pressedIcon().cacheKey());
    QTest::mouseRelease(&button, Qt::LeftButton);
    QVERIFY(!button.showsPressedIcon());
    QCOMPARE(button.icon().cacheKey(), button.normalIcon().cacheKey());
    QCOMPARE(clicked.count(), 1);
}

void TestPushButton::releaseOutsideRestoresWithoutClick()
{
    kespCPushButton button(kespIIconFactory::PLAYICON, kespCPushButton::SIZE_030);
    button.resize(80, 80);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QPushButton::clicked);

    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QVERIFY(button.showsPressedIcon());
    // (500, 500) lies outside the 80x80 button, so Qt emits no clicked(). The normal icon must
    // therefore come back on the release, not in a handler of clicked().
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    QVERIFY(!button.showsPressedIcon());
    QCOMPARE(button.icon().cacheKey(), button.normalIcon().cacheKey());
    QCOMPARE(clicked.count(), 0);
}

void TestPushButton::unknownIconWarnsOncePerFactory()
{
    // This constructor gets a size but no icon type. The two warnings fit one look-up for the
    // normal and one for the pressed icon; a third would mean a repeated look-up.
    const QString log = captureStdout([] { kespCPushButton button(kespCPushButton::SIZE_020); });
    QCOMPARE(log.count(QStringLiteral("WARNING: icon filedirectory for type-1 not found")), 2);
}

void TestPushButton::pressedPictureShowsWhilePressed()
{
    kespCPushButton button(kespIIconFactory::PLAYICON, kespCPushButton::SIZE_030);
    button.resize(70, 70);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    kespCIconFactory normalFactory;
    kespCIconPushFactory pushFactory;
    // 58 is the side that SIZE_030 gives on the simulated screen, and the button's icon is read at
    // the same side below.
    const QImage normal = factoryImage(normalFactory, kespIIconFactory::PLAYICON, 58);
    const QImage pressed = factoryImage(pushFactory, kespIIconFactory::PLAYICON, 58);
    QVERIFY(!normal.isNull());
    QVERIFY(!pressed.isNull());
    // If both pictures were equal, the icon comparisons below would pass even for a button that
    // does not swap.
    QVERIFY(normal != pressed);

    const QImage before = button.grab().toImage();
    saveShot(&button, QStringLiteral("button_normal"));
    QCOMPARE(iconImage(button.icon(), 58), normal);
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(iconImage(button.icon(), 58), pressed);
    const QImage held = button.grab().toImage();
    saveShot(&button, QStringLiteral("button_held"));
    QVERIFY(held != before);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(iconImage(button.icon(), 58), normal);
    QCOMPARE(button.grab().toImage(), before);
}

void TestPushButton::menuIndicatorIsPaintedIntoBothPictures()
{
    kespCPushButton button(kespIIconFactory::EDITICON, kespCPushButton::SIZE_040);
    // A rebuilt icon gets a new cache key, so an unchanged key shows that showMenuIndicator()
    // alone rebuilt nothing.
    const qint64 plainKey = button.normalIcon().cacheKey();
    const QImage plain = iconImage(button.normalIcon(), 128);
    const QImage plainPressed = iconImage(button.pressedIcon(), 128);

    // Nothing changes until the next rebuild.
    button.showMenuIndicator(kespCPushButton::MENUINDICATOR_BOTTOMRIGHT);
    QCOMPARE(button.normalIcon().cacheKey(), plainKey);

    button.setNewIcon(kespIIconFactory::EDITICON);
    const QImage marked = iconImage(button.normalIcon(), 128);
    const QImage markedPressed = iconImage(button.pressedIcon(), 128);
    const QRect bottomRight(100, 100, 28, 28);
    const QRect topLeft(0, 0, 28, 28);
    QVERIFY(marked.copy(bottomRight) != plain.copy(bottomRight));
    QVERIFY(markedPressed.copy(bottomRight) != plainPressed.copy(bottomRight));
    QCOMPARE(marked.copy(topLeft), plain.copy(topLeft));
    // The mark must add opaque pixels; a change of colour alone would satisfy the comparisons
    // above.
    QVERIFY(opaqueIn(marked, bottomRight) > opaqueIn(plain, bottomRight));

    button.showMenuIndicator(kespCPushButton::MENUINDICATOR_TOPLEFT);
    button.setNewIcon(kespIIconFactory::EDITICON);
    const QImage markedTop = iconImage(button.normalIcon(), 128);
    QVERIFY(markedTop.copy(topLeft) != plain.copy(topLeft));
    // Compared with the plain picture, not the marked one: the rebuild starts from a fresh icon,
    // so the old mark at the bottom right is gone.
    QCOMPARE(markedTop.copy(bottomRight), plain.copy(bottomRight));
}

KESP_TEST_MAIN(TestPushButton)
#include "test_widgets_button.moc"
