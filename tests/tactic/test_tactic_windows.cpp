// The tactic board where a user meets it: in the main window under the main
// view, and in the separate window that B opens, at the sizes these windows
// take on a screen of one shape (KESP_TEST_SCREEN, WxH, on an X server of the
// test's own: the control bar takes its size from the screen). For every
// sport with a line-up, on both courts, every token and the ball lie on the
// court and clear of the control bar. Screenshots go to kespShotPath.
#include "kespCConfig.h"
#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCEasyVideoWidget.h"
#include "kespCTacticBallItem.h"
#include "kespCTacticBoard.h"
#include "kespCTacticControlBar.h"
#include "kespCTacticScene.h"
#include "kespCTacticWidget.h"
#include "kespCmpvPlayer.h"
#include "kespITacticItem.h"
#include "tacticTestHelpers.h"

#include <QMainWindow>
#include <QScreen>
#include <QSet>

#include <cstdio>

Q_DECLARE_METATYPE(kespIConstants::KESPSPORTS)

namespace {

QSize screenOfTheTest()
{
    const QStringList wh = qEnvironmentVariable("KESP_TEST_SCREEN", QStringLiteral("1920x1080")).split('x');
    return QSize(wh.value(0).toInt(), wh.value(1).toInt());
}

QString sizeText(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A graphics item's rectangle on the screen of the view, in the coordinates
// of `in`.
QRectF onWidget(QGraphicsView* view, const QRectF& sceneRect, QWidget* in)
{
    const QRectF r = view->viewportTransform().mapRect(sceneRect);
    return r.translated(view->viewport()->mapTo(in, QPoint(0, 0)));
}

} // namespace

class TestTacticWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tokensOnTheCourtClearOfTheBar_data();
    void tokensOnTheCourtClearOfTheBar();

private:
    bool separate(bool on);

    QMainWindow* m_window = nullptr;
    kespCEasyDataModel* m_dataModel = nullptr;
    kespCEasyController* m_controller = nullptr;
    kespCEasyVideoWidget* m_view = nullptr;
    QSet<QString> m_shots;
};

void TestTacticWindows::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->size(), screenOfTheTest());
    m_window = new QMainWindow();
    m_dataModel = new kespCEasyDataModel();
    m_dataModel->setKespConfig(new kespCConfig());
    m_controller = new kespCEasyController(m_dataModel);
    m_view = new kespCEasyVideoWidget(kespIConstants::HANDBALL, m_dataModel, m_controller, m_window);
    m_window->setCentralWidget(m_view);
    m_window->setMinimumSize(1024, 768);
    m_window->resize(1024, 768);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    // The board as a user calls it up: T in the main window.
    QTest::keyClick(m_window, Qt::Key_T);
    kespCTacticWidget* board = m_view->player()->getTacticWidget();
    QTRY_VERIFY(board->isVisible());
    QVERIFY(m_view->player()->getTacticControlBar()->isVisible());
}

void TestTacticWindows::cleanupTestCase()
{
    delete m_window;
    delete m_controller;
    if (m_dataModel)
        delete m_dataModel->getKespConfig();
    delete m_dataModel;
}

bool TestTacticWindows::separate(bool on)
{
    kespCmpvPlayer* player = m_view->player();
    if (player->isPlayerSeparated() != on) {
        // B goes to the main window, which keeps the keyboard.
        QTest::keyClick(m_window, Qt::Key_B);
        if (!QTest::qWaitFor([&] { return player->isPlayerSeparated() == on; }))
            return false;
    }
    QWidget* container = player->getTacticControlBar()->parentWidget();
    return (container->window() != m_window) == on;
}

void TestTacticWindows::tokensOnTheCourtClearOfTheBar_data()
{
    QTest::addColumn<bool>("separated");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<kespIConstants::KESPSPORTS>("sport");
    QTest::addColumn<bool>("full");

    const QSize screen = screenOfTheTest();
    // Maximised: the whole screen, or the screen less a window manager's
    // title bar and panel.
    const QSize maximised = screen;
    const QSize underTitle = screen - QSize(0, 40);
    const QList<QPair<bool, QList<QSize>>> windows{
        {false, {QSize(1024, 768), QSize(qMax(1024, screen.width() * 3 / 4), qMax(768, screen.height() * 3 / 4)),
                 underTitle.expandedTo(QSize(1024, 768)), maximised.expandedTo(QSize(1024, 768))}},
        {true, {QSize(640, 360), QSize(800, 700), underTitle, maximised}}};
    const QList<QPair<kespIConstants::KESPSPORTS, const char*>> sports{{kespIConstants::SOCCER, "soccer"},
                                                                     {kespIConstants::HANDBALL, "handball"},
                                                                     {kespIConstants::BASKETBALL, "basketball"},
                                                                     {kespIConstants::WATERPOLO, "waterpolo"}};
    for (const auto& window : windows) {
        QList<QSize> sizes;
        for (const QSize& size : window.second) {
            if (!sizes.contains(size))
                sizes << size;
        }
        for (const QSize& size : qAsConst(sizes)) {
            for (const auto& sport : sports) {
                for (bool full : {false, true}) {
                    const QString name = QStringLiteral("%1 %2 %3 %4")
                                             .arg(window.first ? "separate" : "main", sizeText(size),
                                                  QLatin1String(sport.second), full ? "full" : "half");
                    QTest::newRow(qPrintable(name)) << window.first << size << sport.first << full;
                }
            }
        }
    }
}

void TestTacticWindows::tokensOnTheCourtClearOfTheBar()
{
    QFETCH(bool, separated);
    QFETCH(QSize, windowSize);
    QFETCH(kespIConstants::KESPSPORTS, sport);
    QFETCH(bool, full);

    QVERIFY(separate(separated));
    kespCmpvPlayer* player = m_view->player();
    kespCTacticControlBar* bar = player->getTacticControlBar();
    QWidget* container = bar->parentWidget();
    QWidget* window = separated ? container->window() : m_window;
    kespCTacticWidget* widget = player->getTacticWidget();

    window->resize(windowSize);
    QTRY_COMPARE(window->size(), windowSize);
    // The sport as start-up sets it from the settings, the court as the
    // bar's court button and a preset set it.
    widget->setSports(sport);
    widget->toggleFullCourt(full);
    bar->changeCourtBtn_state(full);
    QTest::qWait(50);
    QCoreApplication::processEvents();

    QVERIFY(widget->isVisible());
    QVERIFY(bar->isVisible());
    // At the end of its slide the bar stands at the left edge.
    QTRY_COMPARE(bar->x(), 0);

    kespCTacticBoard* view = widget->getTacticBoard();
    kespCTacticScene* scene = view->getTacticScene();
    QCOMPARE(scene->getSport(), sport);
    QCOMPARE(scene->getCourt() == kespCTacticScene::FULLCOURT, full);
    const QRectF viewport = QRectF(view->viewport()->rect()).translated(view->viewport()->mapTo(container, QPoint()));
    const QRectF court = onWidget(view, view->sceneRect(), container) & viewport;
    const QRectF barRect(bar->geometry());
    QVERIFY(!court.isEmpty());

    QList<QGraphicsItem*> tokens = scene->getTeamAItems() + scene->getTeamBItems();
    QVERIFY(!tokens.isEmpty());
    if (scene->getBall())
        tokens << scene->getBall();
    QStringList faults;
    for (QGraphicsItem* token : qAsConst(tokens)) {
        const QRectF r = onWidget(view, token->sceneBoundingRect(), container);
        auto* numbered = dynamic_cast<kespITacticItem*>(token);
        const QString name = numbered ? QStringLiteral("token %1").arg(numbered->getNumber()) : QStringLiteral("ball");
        if (!court.contains(r))
            faults << name + QStringLiteral(" ") + rectText(r) + QStringLiteral(" off the court ") + rectText(court);
        if (r.intersects(barRect))
            faults << name + QStringLiteral(" ") + rectText(r) + QStringLiteral(" under the bar ") + rectText(barRect);
    }

    const QString shot = QStringLiteral("tactic_window_%1_%2_%3")
                             .arg(separated ? "separate" : "main", sizeText(screenOfTheTest()), sizeText(windowSize));
    if (sport == kespIConstants::HANDBALL && !full && !m_shots.contains(shot)) {
        m_shots.insert(shot);
        tacticSaveShot(window, shot);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

int main(int argc, char** argv)
{
    kespIsolateTestEnvironment();
    // The control bar's size comes from the screen: the test needs a screen
    // of the shape it names, not the shared one.
    if (!kespUsePrivateDisplay(screenOfTheTest())) {
        std::fprintf(stderr, "no X server of its own with a %s screen\n", qPrintable(sizeText(screenOfTheTest())));
        return 1;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTacticWindows tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_tactic_windows.moc"
