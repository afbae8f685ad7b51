#include "kespCTacticBoard.h"
#include "kespCTacticScene.h"
#include "kespCTacticSetting.h"
#include "kespCTacticWidget.h"
#include "tacticTestHelpers.h"

#include <QBoxLayout>
#include <QScopedPointer>
#include <QScrollBar>
#include <QWheelEvent>

Q_DECLARE_METATYPE(QBoxLayout::Direction)

namespace {

// Counts the wheel events that get through to it.
class WheelCatcher : public QWidget
{
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

bool sendWheel(QWidget* target)
{
    const QPoint at = target->rect().center();
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(0, 120), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

QStringList numbersAndPlaces(kespCTacticSetting* s)
{
    QStringList out;
    for (const QMap<int, QPointF>* map : {s->getDefenseSetting(), s->getOffenseSetting()}) {
        QStringList team;
        for (auto it = map->constBegin(); it != map->constEnd(); ++it)
            team << QStringLiteral("%1@%2,%3").arg(it.key()).arg(it.value().x()).arg(it.value().y());
        out << team.join(QLatin1Char(' '));
    }
    out << QStringLiteral("ball %1,%2").arg(s->getBallSetting().x()).arg(s->getBallSetting().y());
    return out;
}

} // namespace

class TestTacticWidget : public QObject
{
    Q_OBJECT
private slots:
    void keepsSixteenToNine_data();
    void keepsSixteenToNine();
    void boardView();
    void sports();
    void presetsThroughTheWidget();
    void wheelIsSwallowed();
    void screenshots();
};

void TestTacticWidget::keepsSixteenToNine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QBoxLayout::Direction>("direction");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("board");
    QTest::newRow("exactly 16:9") << QSize(1920, 1080) << QBoxLayout::TopToBottom << 0 << 1080;
    QTest::newRow("wider") << QSize(2000, 900) << QBoxLayout::LeftToRight << 200 << 1600;
    QTest::newRow("taller") << QSize(800, 900) << QBoxLayout::TopToBottom << 225 << 450;
    QTest::newRow("odd width") << QSize(1001, 500) << QBoxLayout::LeftToRight << 56 << 888;
}

void TestTacticWidget::keepsSixteenToNine()
{
    QFETCH(QSize, size);
    QFETCH(QBoxLayout::Direction, direction);
    QFETCH(int, margin);
    QFETCH(int, board);

    kespCTacticWidget widget;
    widget.resize(size);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    auto* layout = qobject_cast<QBoxLayout*>(widget.layout());
    QVERIFY(layout);
    QCOMPARE(layout->direction(), direction);
    QCOMPARE(layout->stretch(0), margin);
    QCOMPARE(layout->stretch(1), board);
    QCOMPARE(layout->stretch(2), margin);

    // The board itself is 16:9 and centred.
    const QRect g = widget.getTacticBoard()->geometry();
    QVERIFY2(qAbs(g.width() * 9 - g.height() * 16) <= 16, qPrintable(QStringLiteral("%1 x %2").arg(g.width()).arg(g.height())));
    QVERIFY(qAbs(g.center().x() - widget.rect().center().x()) <= 1);
    QVERIFY(qAbs(g.center().y() - widget.rect().center().y()) <= 1);
}

void TestTacticWidget::boardView()
{
    kespCTacticWidget widget;
    widget.resize(1280, 720);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    kespCTacticBoard* board = widget.getTacticBoard();
    QCOMPARE(board->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(board->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(board->renderHints() & QPainter::Antialiasing);
    QVERIFY(board->renderHints() & QPainter::SmoothPixmapTransform);
    // The whole scene fills the viewport: its corners map to the viewport's.
    const QPoint topLeft = board->mapFromScene(QPointF(0, 0));
    const QPoint bottomRight = board->mapFromScene(QPointF(1280, 720));
    const QRect viewport = board->viewport()->rect();
    QVERIFY(qAbs(topLeft.x()) <= 3 && qAbs(topLeft.y()) <= 3);
    QVERIFY(qAbs(bottomRight.x() - viewport.width()) <= 3 && qAbs(bottomRight.y() - viewport.height()) <= 3);
}

void TestTacticWidget::sports()
{
    kespCTacticWidget widget;
    kespCTacticBoard* board = widget.getTacticBoard();
    QCOMPARE(board->getSports(), kespIConstants::HANDBALL);
    kespCTacticScene* first = board->getTacticScene();
    QCOMPARE(first->getCourtCode(), 1);
    QCOMPARE(board->scene(), static_cast<QGraphicsScene*>(first));

    // 9 and the current sport leave the board and its tokens alone.
    first->getTeamAItems().first()->setPos(11, 22);
    widget.setSports(kespIConstants::NOTDEFINED);
    widget.setSports(kespIConstants::HANDBALL);
    QCOMPARE(board->getTacticScene(), first);
    QCOMPARE(first->getTeamAItems().first()->pos(), QPointF(11, 22));

    // A new sport starts again from its half court.
    widget.toggleFullCourt(true);
    widget.setSports(kespIConstants::BASKETBALL);
    QCOMPARE(board->getSports(), kespIConstants::BASKETBALL);
    QCOMPARE(board->getTacticScene()->getCourtCode(), 5);
    QCOMPARE(board->scene(), static_cast<QGraphicsScene*>(board->getTacticScene()));
    QCOMPARE(board->getTacticScene()->parent(), static_cast<QObject*>(board));
    QVERIFY(widget.styleSheet().contains(QStringLiteral("background-color:rgb(0,0,0);")));
}

void TestTacticWidget::presetsThroughTheWidget()
{
    kespCTacticWidget widget;
    // A fresh widget gives the default handball half court.
    QScopedPointer<kespCTacticSetting> fresh(widget.getTacticSetting());
    QVERIFY(fresh);
    kespCTacticScene reference(kespIConstants::HANDBALL, kespCTacticScene::HALFCOURT);
    QScopedPointer<kespCTacticSetting> expected(reference.getTacticSetting());
    QCOMPARE(numbersAndPlaces(fresh.data()), numbersAndPlaces(expected.data()));
    QVERIFY(!fresh->isFullCourt());

    // toggleFullCourt puts the tokens back at the new court's defaults.
    widget.getTacticBoard()->getTacticScene()->getTeamAItems().first()->setPos(1, 1);
    widget.toggleFullCourt(true);
    QScopedPointer<kespCTacticSetting> full(widget.getTacticSetting());
    QVERIFY(full->isFullCourt());
    reference.toggleFullCourt(true, true);
    QScopedPointer<kespCTacticSetting> expectedFull(reference.getTacticSetting());
    QCOMPARE(numbersAndPlaces(full.data()), numbersAndPlaces(expectedFull.data()));

    // The slot applies a preset (court first) and leaves it to the caller.
    widget.setTacticSetting(nullptr);
    QMetaObject::invokeMethod(&widget, "setTacticSetting", Q_ARG(kespCTacticSetting*, fresh.data()));
    QScopedPointer<kespCTacticSetting> back(widget.getTacticSetting());
    QVERIFY(!back->isFullCourt());
    QCOMPARE(numbersAndPlaces(back.data()), numbersAndPlaces(expected.data()));
}

void TestTacticWidget::wheelIsSwallowed()
{
    WheelCatcher behind;
    behind.resize(800, 450);
    auto* widget = new kespCTacticWidget(&behind);
    widget->resize(800, 450);
    behind.show();
    QVERIFY(QTest::qWaitForWindowExposed(&behind));
    kespCTacticBoard* board = widget->getTacticBoard();
    const QTransform before = board->transform();
    const int scroll = board->verticalScrollBar()->value();

    QVERIFY(sendWheel(board->viewport()));
    QVERIFY(sendWheel(widget));
    QCOMPARE(behind.wheels, 0);
    QCOMPARE(board->transform(), before);
    QCOMPARE(board->verticalScrollBar()->value(), scroll);
}

void TestTacticWidget::screenshots()
{
    // For looking at: every sport on both courts, in a wide area.
    const QList<QPair<kespIConstants::KESPSPORTS, QString>> sports{{kespIConstants::SOCCER, "soccer"},
                                                                   {kespIConstants::HANDBALL, "handball"},
                                                                   {kespIConstants::BASKETBALL, "basketball"},
                                                                   {kespIConstants::WATERPOLO, "waterpolo"},
                                                                   {kespIConstants::HOCKEY, "hockey"}};
    for (const auto& sport : sports) {
        kespCTacticWidget widget;
        widget.resize(1100, 500);
        widget.setSports(sport.first);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        for (bool full : {false, true}) {
            widget.toggleFullCourt(full);
            QCoreApplication::processEvents();
            const QString path = tacticSaveShot(&widget, QStringLiteral("tactic_%1_%2").arg(sport.second,
                                                                                         full ? "full" : "half"));
            const QImage shot(path);
            QVERIFY(!shot.isNull());
            // Black bars beside the board, the court (or black) in the middle.
            QCOMPARE(QColor(shot.pixel(5, 250)), QColor(Qt::black));
            const bool court = sport.first != kespIConstants::HOCKEY;
            QCOMPARE(QColor(shot.pixel(550, 250)) != QColor(Qt::black), court);
        }
    }
}

KESP_TEST_MAIN(TestTacticWidget)
#include "test_tactic_widget.moc"
