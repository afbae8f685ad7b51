// The separated player window: where it places itself for one and two
// screens, its smallest size, and what closing it (or Esc in it) does.
#include "kespCScreenService.h"
#include "kespCseparationVideoWindow.h"
#include "kespTestSupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>

// QtTest runs the private slots as tests, and placement() once for each row of placement_data().
// Apart from the screen layout, the tests share no state.
class TestSeparationWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void placement_data();
    void placement();
    void sizeAndFrame();
    void closeHidesAndSignals();
    void escapeCloses();
};

void TestSeparationWindow::cleanup()
{
    // placement() replaces the layout for the whole process. QtTest calls cleanup() after each
    // row, even a failed one, so a comparison that returns early can't leave its made-up screens
    // to the next test.
    kespCScreenService::clearScreenLayoutForTesting();
}

void TestSeparationWindow::placement_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QPoint>("mainWindowAt");
    QTest::addColumn<QPoint>("expected");

    // The screens lie side by side, the second starting at x = 1920. A main window at x = 2000 is
    // therefore on screen 1, and the separate window is expected at the corner of screen 0.
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720)};
    QTest::newRow("main on screen 0") << two << 0 << QPoint(100, 100) << QPoint(1920, 0);
    QTest::newRow("main on screen 1") << two << 1 << QPoint(2000, 100) << QPoint(0, 0);
    QTest::newRow("one screen") << QList<QRect>{QRect(0, 0, 1920, 1080)} << 0 << QPoint(100, 100) << QPoint(0, 0);
    // The corner expected is the screen's own, (50, 40), not the desktop's origin.
    QTest::newRow("one screen, offset") << QList<QRect>{QRect(50, 40, 1280, 720)} << 0 << QPoint(100, 100)
                                        << QPoint(50, 40);
}

void TestSeparationWindow::placement()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(int, primary);
    QFETCH(QPoint, mainWindowAt);
    QFETCH(QPoint, expected);

    kespCScreenService::setScreenLayoutForTesting(screens, primary);
    QMainWindow main;
    main.setGeometry(QRect(mainWindowAt, QSize(800, 600)));
    // Being declared after its parent, the window is destroyed first, so the parent doesn't delete
    // an object on the stack.
    kespCseparationVideoWindow window(&main);
    window.setCentralWidget(new QLabel(QStringLiteral("video")));
    window.show();
    QCOMPARE(window.pos(), expected);
    // Each showing places it again.
    window.hide();
    // Moved off the expected corner, the window can't pass the second check just by staying where
    // it was.
    window.move(300, 300);
    window.show();
    QCOMPARE(window.pos(), expected);
}

void TestSeparationWindow::sizeAndFrame()
{
    kespCseparationVideoWindow window(nullptr);
    auto* label = new QLabel(QStringLiteral("video"));
    window.setCentralWidget(label);
    // The request is below the minimum in both directions, so Qt raises it to 640 x 360.
    window.resize(100, 100);
    QCOMPARE(window.size(), QSize(640, 360));
    QCOMPARE(window.minimumSize(), QSize(640, 360));
    QVERIFY(window.windowFlags() & Qt::Tool);
    QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    window.show();
    // The widget fills the window.
    QCOMPARE(label->geometry(), window.rect());
}

void TestSeparationWindow::closeHidesAndSignals()
{
    // The QPointer turns null if the window gets deleted, which is how the test notices a close
    // that destroys it.
    QPointer<kespCseparationVideoWindow> window = new kespCseparationVideoWindow(nullptr);
    window->setCentralWidget(new QLabel(QStringLiteral("video")));
    QSignalSpy closed(window.data(), &kespCseparationVideoWindow::sig_close);
    QSignalSpy rejected(window.data(), &QDialog::rejected);
    window->show();
    QVERIFY(window->close());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(rejected.count(), 0);
    QVERIFY(!window->isVisible());
    // A window that deletes itself on close does so through a deferred delete, which has to be
    // delivered before the pointer tells anything.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    delete window.data();
}

void TestSeparationWindow::escapeCloses()
{
    // The main window's shortcuts stay in reach while this tool window is
    // active, Esc among them (it clears the marked scene there); in the
    // separate window Esc closes it, as its close button does.
    QMainWindow main;
    QShortcut mainEscape(QKeySequence(Qt::Key_Escape), &main);
    QSignalSpy mainEscapes(&mainEscape, &QShortcut::activated);
    main.show();
    QPointer<kespCseparationVideoWindow> window = new kespCseparationVideoWindow(&main);
    window->setCentralWidget(new QLabel(QStringLiteral("video")));
    QSignalSpy closed(window.data(), &kespCseparationVideoWindow::sig_close);
    QSignalSpy rejected(window.data(), &QDialog::rejected);
    window->show();
    window->activateWindow();
    // Shortcuts are matched against the active window, so the key has to wait for the activation.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(mainEscapes.count(), 0);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(rejected.count(), 0);
    QVERIFY(!window->isVisible());
    // Elsewhere Esc is the main window's as before.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_Escape);
    // The count runs from the start of the test: none from the first Esc, one from this.
    QCOMPARE(mainEscapes.count(), 1);
}

KESP_TEST_MAIN(TestSeparationWindow)
#include "test_separationwindow.moc"
