/*
 * Checks how the screen service picks the primary and secondary screens and turns a fraction of
 * the primary screen into pixels. The tests install a made-up layout through a static setter
 * before they build a service, so the results don't depend on the monitors of the machine. That
 * layout belongs to the class and not to one service, which is why cleanup() has to clear it. A
 * service takes a copy of the primary screen when it is built, so the layout must be set first.
 */
#include "kespCScreenService.h"
#include "kespTestSupport.h"

#include <QApplication>
#include <QMainWindow>

class TestScreenService : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this slot by its name after each test function and after each data row.
    void cleanup();
    void oneScreenHasNoSecondary();
    void secondaryWithoutMainWindow_data();
    void secondaryWithoutMainWindow();
    void secondaryFollowsMainWindow_data();
    void secondaryFollowsMainWindow();
    void calculateSize_data();
    void calculateSize();
    void sizesFollowTheCurrentPrimaryScreen();
};

void TestScreenService::cleanup()
{
    kespCScreenService::clearScreenLayoutForTesting();
    // The test's local widgets are already destroyed here, so this deletes top-level widgets left
    // on the heap. A surviving main window could change the secondary screen found by the next
    // test.
    qDeleteAll(QApplication::topLevelWidgets());
}

void TestScreenService::oneScreenHasNoSecondary()
{
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
    kespCScreenService service;
    QCOMPARE(service.getNumberOfScreens(), 1);
    QCOMPARE(service.getPrimaryScreen(), QRect(0, 0, 1920, 1080));
    // "No screen" is the rectangle with -1 in all four fields. It isn't a default QRect, and
    // isNull() is false for it because that needs a width and height of 0.
    const QRect none = service.getSecondaryScreen();
    QCOMPARE(none.x(), -1);
    QCOMPARE(none.y(), -1);
    QCOMPARE(none.width(), -1);
    QCOMPARE(none.height(), -1);
}

void TestScreenService::secondaryWithoutMainWindow_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<int>("primary");
    QTest::addColumn<int>("secondary");

    // The screens lie side by side: b ends at 1920 + 1280 = 3200, where c begins.
    const QRect a(0, 0, 1920, 1080), b(1920, 0, 1280, 1024), c(3200, 0, 1024, 768);
    QTest::newRow("two, primary 0") << QList<QRect>{a, b} << 0 << 1;
    QTest::newRow("two, primary 1") << QList<QRect>{a, b} << 1 << 0;
    QTest::newRow("three, primary 0") << QList<QRect>{a, b, c} << 0 << 1;
    // With the middle screen as primary the answer is the one after it, not screen 0, so "first
    // screen that isn't primary" would fail this row.
    QTest::newRow("three, primary 1") << QList<QRect>{a, b, c} << 1 << 2;
    QTest::newRow("three, primary 2") << QList<QRect>{a, b, c} << 2 << 1;
}

void TestScreenService::secondaryWithoutMainWindow()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(int, primary);
    QFETCH(int, secondary);
    kespCScreenService::setScreenLayoutForTesting(screens, primary);
    kespCScreenService service;
    QCOMPARE(service.getSecondaryScreen(), screens.at(secondary));
}

void TestScreenService::secondaryFollowsMainWindow_data()
{
    QTest::addColumn<int>("primary");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<int>("secondary");

    QTest::newRow("maximised on 0, primary 0") << 0 << QRect(0, 0, 1920, 1080) << 1;
    // Without a main window this layout gives 0. Here the window covers screen 0, so the other
    // screen is expected although it is the primary.
    QTest::newRow("maximised on 0, primary 1") << 1 << QRect(0, 0, 1920, 1080) << 1;
    QTest::newRow("on 1, primary 1") << 1 << QRect(2000, 100, 800, 600) << 0;
    // 1500 + 800 = 2300 crosses the border at 1920: 420 pixels lie on screen 0 and 380 on screen
    // 1. Screen 0 is still expected.
    QTest::newRow("straddling both") << 0 << QRect(1500, 100, 800, 600) << 0;
}

void TestScreenService::secondaryFollowsMainWindow()
{
    QFETCH(int, primary);
    QFETCH(QRect, window);
    QFETCH(int, secondary);
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    kespCScreenService::setScreenLayoutForTesting(screens, primary);

    QMainWindow mainWindow;
    mainWindow.setGeometry(window);
    // Makes sure the geometry was taken over unchanged; otherwise the row would test another
    // window position.
    QCOMPARE(mainWindow.geometry(), window);

    kespCScreenService service;
    QCOMPARE(service.getSecondaryScreen(), screens.at(secondary));
}

void TestScreenService::calculateSize_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<int>("size");

    QTest::newRow("0.18 of 1080 is cut, not rounded") << QRect(0, 0, 1920, 1080) << 0.18 << "height" << 194;
    QTest::newRow("0.05 of width 1366") << QRect(0, 0, 1366, 768) << 0.05 << "width" << 68;
    // 1050 * 0.25 = 262.5, which tells cutting from rounding to the nearest number: that would
    // give 263.
    QTest::newRow("0.25 of 1050") << QRect(0, 0, 1680, 1050) << 0.25 << "height" << 262;
    // The dimension is matched with its case, and an unknown one yields -1 instead of a size.
    QTest::newRow("capital W is unknown") << QRect(0, 0, 1920, 1080) << 0.5 << "Width" << -1;
    QTest::newRow("other text") << QRect(0, 0, 1920, 1080) << 0.5 << "depth" << -1;
}

void TestScreenService::calculateSize()
{
    QFETCH(QRect, screen);
    QFETCH(double, factor);
    QFETCH(QString, dimension);
    QFETCH(int, size);
    kespCScreenService::setScreenLayoutForTesting({screen}, 0);
    kespCScreenService service;
    QCOMPARE(service.calculateSize(factor, dimension), size);
}

void TestScreenService::sizesFollowTheCurrentPrimaryScreen()
{
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
    kespCScreenService service;
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1280, 720)}, 0);
    // Stored until refreshed; a fresh service sees the new screen.
    QCOMPARE(service.calculateSize(1.0, QStringLiteral("height")), 1080);
    // Called only for its side effect: it reads the layout again and renews the stored screen, so
    // the height changes from 1080 to 720.
    service.getPrimaryScreen();
    QCOMPARE(service.calculateSize(1.0, QStringLiteral("height")), 720);
    QCOMPARE(kespCScreenService().calculateSize(1.0, QStringLiteral("width")), 1280);
}

KESP_TEST_MAIN(TestScreenService)
#include "test_widgets_screen.moc"
