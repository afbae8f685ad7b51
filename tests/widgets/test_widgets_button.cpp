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
};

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
    QTest::newRow("0") << 0 << 19;
    QTest::newRow("1") << 1 << 29;
    QTest::newRow("2") << 2 << 38;
    QTest::newRow("3") << 3 << 48;
    QTest::newRow("4") << 4 << 58;
    QTest::newRow("5") << 5 << 67;
    QTest::newRow("6") << 6 << 77;
    QTest::newRow("9 is the base") << 9 << 194;
    QTest::newRow("-1 is the base") << -1 << 194;
}

void TestPushButton::sizeClasses()
{
    QFETCH(int, sizeClass);
    QFETCH(int, side);
    captureStdout([&] {
        kespCPushButton button(kespIIconFactory::PLAYICON, static_cast<kespCPushButton::ButtonSize>(sizeClass));
        QCOMPARE(button.getButtonWidth(), side);
        QCOMPARE(button.getButtonHeight(), side);
        QCOMPARE(button.iconSize(), QSize(side, side));
        QVERIFY(button.isFlat());
        QVERIFY(button.text().isEmpty());
    });
}

void TestPushButton::fixedSizeLastsUntilTheNextIcon()
{
    kespCPushButton button(kespIIconFactory::EDITICON, kespCPushButton::SIZE_025);
    button.setButtonSize(40, 30);
    button.resize(200, 120);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.resize(300, 150);
    QCoreApplication::processEvents();
    QCOMPARE(button.iconSize(), QSize(40, 30));
    QCOMPARE(button.getButtonHeight(), 30);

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
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    QVERIFY(!button.showsPressedIcon());
    QCOMPARE(button.icon().cacheKey(), button.normalIcon().cacheKey());
    QCOMPARE(clicked.count(), 0);
}

void TestPushButton::unknownIconWarnsOncePerFactory()
{
    const QString log = captureStdout([] { kespCPushButton button(kespCPushButton::SIZE_020); });
    QCOMPARE(log.count(QStringLiteral("WARNING: icon filedirectory for type-1 not found")), 2);
}

KESP_TEST_MAIN(TestPushButton)
#include "test_widgets_button.moc"
