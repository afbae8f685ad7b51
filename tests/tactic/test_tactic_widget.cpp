/*
 * Checks how a tactic widget lays out, paints and drives its 16:9 board, by showing real widgets
 * and reading back their geometry, transforms and pixels. The tests share no state: each builds
 * its own widget and reaches the board and scene through it. Where painting or layout is checked,
 * the window is first sized, shown and waited for, as geometry read earlier would not be settled.
 * Expected values come from fixed numbers, from a separate reference scene, or from an image drawn
 * again with the view's own transform. The helpers at the top send wheel events, turn presets into
 * comparable text and average lines of pixels.
 */
#include "kespCTacticBoard.h"
#include "kespCTacticScene.h"
#include "kespCTacticSetting.h"
#include "kespCTacticWidget.h"
#include "tacticTestHelpers.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScopedPointer>
#include <QScrollBar>
#include <QWheelEvent>

// QTest::addColumn and QFETCH carry their values in QVariant, which needs both enum types
// registered as metatypes.
Q_DECLARE_METATYPE(QBoxLayout::Direction)
Q_DECLARE_METATYPE(kespIConstants::KESPSPORTS)

namespace {

// Counts the wheel events that get through to it.
class WheelCatcher : public QWidget
{
public:
    int wheels = 0;

protected:
    // Accepting ends the event's way up the parents, so one wheel turn adds at most one to the
    // count.
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

// Delivers one upward wheel step straight to the target and tells whether it was accepted. Qt
// offers an ignored wheel event to the parent widgets in turn, so true can also mean that an
// ancestor took it; the caller has to check the ancestor's count as well.
bool sendWheel(QWidget* target)
{
    const QPoint at = target->rect().center();
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(0, 120), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Turns a preset into three strings, for defence, offence and ball, so that QCOMPARE can compare
// two presets by content and print the difference. A token numbered 7 at (100, 200) becomes
// "7@100,200". Coordinates go through arg's default number format, so tiny rounding differences
// vanish.
QStringList numbersAndPlaces(kespCTacticSetting* s)
{
    QStringList out;
    for (const QMap<int, QPointF>* map : {s->getDefenseSetting(), s->getOffenseSetting()}) {
        QStringList team;
        // QMap iterates in key order, so equal teams give equal text whatever order their tokens
        // were inserted in.
        for (auto it = map->constBegin(); it != map->constEnd(); ++it)
            team << QStringLiteral("%1@%2,%3").arg(it.key()).arg(it.value().x()).arg(it.value().y());
        out << team.join(QLatin1Char(' '));
    }
    out << QStringLiteral("ball %1,%2").arg(s->getBallSetting().x()).arg(s->getBallSetting().y());
    return out;
}

// The mean colour of a row (vertical false) or column of an image.
QColor meanLine(const QImage& image, int index, bool vertical)
{
    // A column is as long as the image is high, a row as long as it is wide. The index must lie
    // inside the image.
    const int n = vertical ? image.height() : image.width();
    qint64 r = 0, g = 0, b = 0;
    for (int i = 0; i < n; ++i) {
        const QRgb px = vertical ? image.pixel(index, i) : image.pixel(i, index);
        r += qRed(px);
        g += qGreen(px);
        b += qBlue(px);
    }
    // The division truncates each channel. An empty line gives an invalid colour instead of
    // dividing by zero.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds a slot from the one with the
// same name plus _data, once per row. Renaming one of such a pair means renaming the other.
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
    void courtAtTheBoardsEdges_data();
    void courtAtTheBoardsEdges();
    void partOfTheBoardPaintsAsInTheWhole();
    void boardLeavesRoomForTheBar_data();
    void boardLeavesRoomForTheBar();
    void screenshots();
};

void TestTacticWidget::keepsSixteenToNine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QBoxLayout::Direction>("direction");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("board");
    // Margin and board are the layout's stretch factors, in whole pixels rounded down. For
    // 1001x500 the board is 500 * 16 / 9 = 888 wide and each margin (1001 - 888) / 2 = 56; for
    // 800x900 it is 800 * 9 / 16 = 450 high with (900 - 450) / 2 = 225 above and below.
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
    // The layout holds margin, board, margin in that order, and its direction tells whether the
    // margins lie beside the board or above and below it.
    auto* layout = qobject_cast<QBoxLayout*>(widget.layout());
    QVERIFY(layout);
    QCOMPARE(layout->direction(), direction);
    QCOMPARE(layout->stretch(0), margin);
    QCOMPARE(layout->stretch(1), board);
    QCOMPARE(layout->stretch(2), margin);

    // The board itself is 16:9 and centred.
    const QRect g = widget.getTacticBoard()->geometry();
    // One pixel of height too many or too few changes this difference by 16, one of width by 9, so
    // the limit allows for rounding to whole pixels. A board of 888x500 gives 7992 - 8000 = -8.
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
    // mapFromScene rounds to whole pixels, and the few pixels of slack also cover a small offset
    // of the view.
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
    // QCOMPARE wants both sides of the same type, hence the cast to the base class.
    QCOMPARE(board->scene(), static_cast<QGraphicsScene*>(first));

    // 9 and the current sport leave the board and its tokens alone.
    first->getTeamAItems().first()->setPos(11, 22);
    widget.setSports(kespIConstants::NOTDEFINED);
    widget.setSports(kespIConstants::HANDBALL);
    // The same pointer shows that the scene was not replaced, and the token still at (11, 22) that
    // it was not reset either.
    QCOMPARE(board->getTacticScene(), first);
    QCOMPARE(first->getTeamAItems().first()->pos(), QPointF(11, 22));

    // A new sport starts again from its half court.
    widget.toggleFullCourt(true);
    widget.setSports(kespIConstants::BASKETBALL);
    QCOMPARE(board->getSports(), kespIConstants::BASKETBALL);
    // The full court was switched on just before, so this code also shows that the choice did not
    // carry over to the new sport. The scene is fetched anew because the pointer in first belongs
    // to the previous sport.
    QCOMPARE(board->getTacticScene()->getCourtCode(), 5);
    QCOMPARE(board->scene(), static_cast<QGraphicsScene*>(board->getTacticScene()));
    // As a child of the board the scene is deleted along with it.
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
    // Taken before the reference scene goes to the full court further down, and compared again at
    // the end: a setting must be a snapshot that later changes to its scene leave alone.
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
    // Calling by name goes through the meta-object, so this works only while the method stays a
    // slot or invokable with exactly this parameter type; a mismatch shows up at run time, not
    // when compiling. The widget is on the full court here, so the half-court preset has to switch
    // it back. The setting is still deleted by fresh, so the slot must not take ownership.
    QMetaObject::invokeMethod(&widget, "setTacticSetting", Q_ARG(kespCTacticSetting*, fresh.data()));
    QScopedPointer<kespCTacticSetting> back(widget.getTacticSetting());
    QVERIFY(!back->isFullCourt());
    QCOMPARE(numbersAndPlaces(back.data()), numbersAndPlaces(expected.data()));
}

void TestTacticWidget::wheelIsSwallowed()
{
    WheelCatcher behind;
    behind.resize(800, 450);
    // Made on the heap because its parent deletes it.
    auto* widget = new kespCTacticWidget(&behind);
    widget->resize(800, 450);
    behind.show();
    QVERIFY(QTest::qWaitForWindowExposed(&behind));
    kespCTacticBoard* board = widget->getTacticBoard();
    const QTransform before = board->transform();
    const int scroll = board->verticalScrollBar()->value();

    // The viewport is where a real wheel turn over the board arrives, while the second call covers
    // the margins around it. The zero count then proves that the events were accepted before
    // reaching the parent.
    QVERIFY(sendWheel(board->viewport()));
    QVERIFY(sendWheel(widget));
    QCOMPARE(behind.wheels, 0);
    QCOMPARE(board->transform(), before);
    QCOMPARE(board->verticalScrollBar()->value(), scroll);
}

void TestTacticWidget::courtAtTheBoardsEdges_data()
{
    QTest::addColumn<kespIConstants::KESPSPORTS>("sport");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QSize>("size");
    const QList<QPair<kespIConstants::KESPSPORTS, const char*>> sports{{kespIConstants::SOCCER, "soccer"},
                                                                     {kespIConstants::HANDBALL, "handball"},
                                                                     {kespIConstants::BASKETBALL, "basketball"},
                                                                     {kespIConstants::WATERPOLO, "waterpolo"},
                                                                     {kespIConstants::HOCKEY, "hockey"}};
    // 16:9 exactly, wider, taller, odd lengths, the separate window's
    // smallest and a 4K screen.
    const QList<QSize> sizes{QSize(1280, 720), QSize(1100, 500), QSize(1010, 650), QSize(1001, 563),
                             QSize(640, 360), QSize(3840, 2160)};
    // Five sports, two courts and six sizes make 60 rows, each with a name of its own such as
    // "hockey full 640x360", so a failure points to its case.
    for (const auto& sport : sports) {
        for (bool full : {false, true}) {
            for (const QSize& size : sizes) {
                const QString name = QStringLiteral("%1 %2 %3x%4").arg(QLatin1String(sport.second), full ? "full" : "half")
                                         .arg(size.width()).arg(size.height());
                QTest::newRow(qPrintable(name)) << sport.first << full << size;
            }
        }
    }
}

void TestTacticWidget::courtAtTheBoardsEdges()
{
    // What the board shows along each of its edges is the court picture's
    // own edge (or black beyond the picture), never the opposite side of
    // the picture repeated.
    QFETCH(kespIConstants::KESPSPORTS, sport);
    QFETCH(bool, full);
    QFETCH(QSize, size);

    kespCTacticWidget widget;
    widget.setSports(sport);
    widget.toggleFullCourt(full);
    widget.resize(size);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();

    kespCTacticBoard* board = widget.getTacticBoard();
    QWidget* viewport = board->viewport();
    // The grab covers the whole widget, margins included, so the viewport's rectangle is first
    // mapped into widget coordinates to cut out just the board.
    const QRect area(viewport->mapTo(&widget, QPoint(0, 0)), viewport->size());
    const QImage shown = widget.grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);

    // The court as the view's transform places it, on black.
    QImage expected(viewport->size(), QImage::Format_RGB32);
    // A new QImage has undefined content. Black is also what must show wherever the picture does
    // not reach.
    expected.fill(Qt::black);
    const QPixmap court = board->getTacticScene()->backgroundBrush().texture();
    // Hockey has no court picture: its brush yields a null pixmap and the expected image stays
    // black all over.
    QCOMPARE(court.isNull(), sport == kespIConstants::HOCKEY);
    if (!court.isNull()) {
        QPainter painter(&expected);
        painter.setRenderHints(board->renderHints());
        // With the view's own transform and render hints the picture is scaled and smoothed as on
        // the board. drawPixmap paints it once, whereas a texture brush repeats it beyond its
        // edges, which is the difference looked for.
        painter.setTransform(board->viewportTransform());
        painter.drawPixmap(QPointF(0, 0), court);
    }

    QStringList faults;
    const int w = shown.width();
    const int h = shown.height();
    // The two outermost rows and columns on each side; at a height of 720 these are rows 0, 1, 718
    // and 719.
    const QList<QPair<int, bool>> lines{{0, false}, {1, false}, {h - 2, false}, {h - 1, false},
                                       {0, true},  {1, true},  {w - 2, true},  {w - 1, true}};
    for (const auto& line : lines) {
        const QColor got = meanLine(shown, line.first, line.second);
        const QColor want = meanLine(expected, line.first, line.second);
        // Comparing means instead of pixels lets small smoothing differences pass, while a strip
        // from the opposite side shifts the whole line. Faults are gathered so that one run
        // reports all bad lines of a size.
        if (kespColorDistance(got, want) > 24)
            faults << QStringLiteral("%1 %2: %3 instead of %4")
                          .arg(line.second ? "column" : "row")
                          .arg(line.first)
                          .arg(got.name(), want.name());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestTacticWidget::partOfTheBoardPaintsAsInTheWhole()
{
    // A token dragged over the court repaints only the places it leaves
    // and reaches: there the court must look as it does in a whole repaint.
    kespCTacticWidget widget;
    widget.resize(1280, 720);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    kespCTacticBoard* board = widget.getTacticBoard();
    const QSize size = board->viewport()->size();

    QImage whole(size, QImage::Format_RGB32);
    // Magenta marks whatever render leaves unpainted, so a gap shows up as a difference rather
    // than as leftover memory.
    whole.fill(Qt::magenta);
    {
        QPainter painter(&whole);
        // Target and source are the same rectangle, so nothing is scaled and each viewport pixel
        // lands at its own position. The inner block ends the painter before the image is read.
        board->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRect(QPoint(0, 0), size));
    }
    // The goal at the top edge, the middle of the court and a corner.
    for (const QRect& part : {QRect(540, 0, 200, 80), QRect(600, 300, 160, 120), QRect(1180, 640, 100, 80)}) {
        QImage piece(size, QImage::Format_RGB32);
        piece.fill(Qt::magenta);
        {
            QPainter painter(&piece);
            // Only this part is asked for, as in a partial repaint, and it is drawn at its usual
            // place so that both copies can be compared pixel by pixel.
            board->render(&painter, QRectF(part), part);
        }
        const QImage want = whole.copy(part);
        const QImage got = piece.copy(part);
        int off = 0;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                if (kespColorDistance(QColor(got.pixel(x, y)), QColor(want.pixel(x, y))) > 40)
                    ++off;
            }
        }
        // Less than 2% of the pixels may differ, which leaves room for smoothing along the cut
        // edges. For the 200x80 part, 319 of 16000 still pass and 320 fail.
        QVERIFY2(off * 50 < part.width() * part.height(),
                 qPrintable(QStringLiteral("%1 of %2 pixels differ at %3,%4")
                                .arg(off)
                                .arg(part.width() * part.height())
                                .arg(part.x())
                                .arg(part.y())));
    }
}

void TestTacticWidget::boardLeavesRoomForTheBar_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bar");
    // Here 1940 pixels remain beside the bar and the board needs 1600, so it keeps its full
    // height.
    QTest::newRow("wide, room beside the board") << QSize(2000, 900) << 60;
    // Centred in the whole widget, the 1848 wide board would leave only 36 pixels at the left, too
    // few for the bar. Centred in the remaining 1860 it still fits at full height, so it moves
    // without shrinking.
    QTest::newRow("wide, less room than the bar") << QSize(1920, 1040) << 60;
    QTest::newRow("exactly 16:9") << QSize(1920, 1080) << 60;
    QTest::newRow("taller") << QSize(1010, 650) << 60;
    QTest::newRow("portrait, a wide bar") << QSize(1080, 1880) << 98;
    // The remaining 531 pixels limit the width here, so the board shrinks to a height of about
    // 298.
    QTest::newRow("smallest separate window, 4K bar") << QSize(640, 360) << 109;
}

void TestTacticWidget::boardLeavesRoomForTheBar()
{
    // The board keeps the bar's width free at the left and stays 16:9 and
    // centred in the rest; the scene still fills it, so stored presets keep
    // their places on the court.
    QFETCH(QSize, size);
    QFETCH(int, bar);

    QWidget host;
    auto* widget = new kespCTacticWidget(&host);
    // The strip is the host's child, beside the widget rather than inside it, so the host deletes
    // it even after the widget has let go of it.
    auto* strip = new QWidget(&host);
    strip->setFixedSize(bar, 300);
    widget->setControlBar(strip);
    widget->setGeometry(QRect(QPoint(0, 0), size));
    host.resize(size);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    QCOMPARE(widget->reservedWidth(), bar);

    const QRect g = widget->getTacticBoard()->geometry();
    const QString text = QStringLiteral("board %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    QVERIFY2(g.left() >= bar, qPrintable(text));
    // QRect's right and bottom are the last pixels inside, so they must be smaller than the size,
    // not equal to it.
    QVERIFY2(g.right() < size.width() && g.bottom() < size.height(), qPrintable(text));
    QVERIFY2(qAbs(g.width() * 9 - g.height() * 16) <= 16, qPrintable(text));
    const QRect rest(bar, 0, size.width() - bar, size.height());
    QVERIFY2(qAbs(g.center().x() - rest.center().x()) <= 1 && qAbs(g.center().y() - rest.center().y()) <= 1,
             qPrintable(text));
    // The board takes all of the rest in one direction.
    QVERIFY2(g.width() >= rest.width() - 1 || g.height() >= rest.height() - 1, qPrintable(text));

    kespCTacticBoard* board = widget->getTacticBoard();
    // viewportTransform maps without rounding to whole pixels, so one pixel of slack is enough.
    // The scene stays 1280x720 however small the board gets; at a width of 531 the scale is about
    // 0.41.
    const QPointF topLeft = board->viewportTransform().map(QPointF(0, 0));
    const QPointF bottomRight = board->viewportTransform().map(QPointF(1280, 720));
    QVERIFY(qAbs(topLeft.x()) <= 1 && qAbs(topLeft.y()) <= 1);
    QVERIFY(qAbs(bottomRight.x() - board->viewport()->width()) <= 1);
    QVERIFY(qAbs(bottomRight.y() - board->viewport()->height()) <= 1);

    // Without a bar the strip goes.
    widget->setControlBar(nullptr);
    // The new layout may only be applied through the event loop, so the geometry is read after it
    // has run.
    QCoreApplication::processEvents();
    QCOMPARE(widget->reservedWidth(), 0);
    QVERIFY(qAbs(widget->getTacticBoard()->geometry().center().x() - widget->rect().center().x()) <= 1);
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
            // Reading the picture back from disk shows that it was really saved, and the pixel
            // checks use the saved file.
            const QImage shot(path);
            QVERIFY(!shot.isNull());
            // Black bars beside the board, the court (or black) in the middle.
            QCOMPARE(QColor(shot.pixel(5, 250)), QColor(Qt::black));
            const bool court = sport.first != kespIConstants::HOCKEY;
            // In an area of 1100x500 the board is about 888 wide with bars of about 106 pixels, so
            // x = 5 lies in the left bar and (550, 250) in the middle of the court.
            QCOMPARE(QColor(shot.pixel(550, 250)) != QColor(Qt::black), court);
        }
    }
}

KESP_TEST_MAIN(TestTacticWidget)
#include "test_tactic_widget.moc"
