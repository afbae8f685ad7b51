/*
 * Drives the tactic control bar with mouse events and compares the signals it sends: a short press
 * on a preset button asks to load that slot, a press held for a second asks to save it, and the
 * court button flips between the two courts. The input tests build a fresh bar, hook recorders to
 * its signals before the first press, and then read back what was caught. The hold is decided by a
 * timer, so the results depend on when the event loop gets to run.
 */
#include "kespCPushButton.h"
#include "kespCScreenService.h"
#include "kespCTacticControlBar.h"
#include "tacticTestHelpers.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPalette>
#include <QSignalSpy>
#include <QThread>
#include <QToolTip>

namespace {

// The recorders hook up on construction, so they have to be made after the bar and before the
// first press; signals sent earlier are lost.
struct Spies
{
    QSignalSpy load;
    QSignalSpy save;
    QSignalSpy court;
    explicit Spies(kespCTacticControlBar* bar)
        : load(bar, &kespCTacticControlBar::loadSetting_sig)
        , save(bar, &kespCTacticControlBar::saveSetting_sig)
        , court(bar, &kespCTacticControlBar::toggleCourt_sig)
    {
    }
};

// Lists the slot number of every recorded signal in order, so that one comparison covers the count
// as well: a slot reported twice gives two entries.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& call : spy)
        out << call.at(0).toInt();
    return out;
}

// QIcon has no comparison of its own, so two icons are compared as pixels of the same size.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

} // namespace

class TestTacticBar : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void presetPresses_data();
    void presetPresses();
    void lateReleaseBeforeTheTimer();
    void courtButton();
};

void TestTacticBar::layout()
{
    kespCTacticControlBar bar;
    kespCScreenService screen;
    // The button side of size class 3, as the kit computes it.
    const int w = int(int(screen.calculateSize(0.18, QStringLiteral("height"))) * 0.25);
    QCOMPARE(bar.getCourtButton()->getButtonWidth(), w);
    // Nine buttons, the eight presets and the court button, share the height at 10 px more than
    // their side: with w = 40 the bar is 52 by 470.
    QCOMPARE(bar.size(), QSize(w + 12, 9 * (w + 10) + 20));
    QCOMPARE(bar.minimumSize(), bar.maximumSize());
    for (int i = 0; i < 8; ++i) {
        QAbstractButton* b = bar.getPresetButton(i);
        QVERIFY(b);
        QCOMPARE(b->text(), QString::number(i + 1));
        QCOMPARE(b->size(), QSize(w, w));
    }
    QVERIFY(!bar.getPresetButton(8));
    QVERIFY(bar.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(bar.styleSheet().startsWith(QStringLiteral("QGroupBox {background-color: rgb(200,200,200);")));
    QVERIFY(bar.styleSheet().contains(QStringLiteral("background-color: rgb(89,89,89);font-size: 18pt;")));
    // A null event must come back as false without being looked into.
    QVERIFY(!bar.eventFilter(&bar, nullptr));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    tacticSaveShot(&bar, QStringLiteral("tactic_bar"));
}

void TestTacticBar::presetPresses_data()
{
    // Slots count from 0 while the row names use the buttons' labels from 1, so button 8 is slot
    // 7.
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QList<int>>("loads");
    QTest::addColumn<QList<int>>("saves");
    QTest::newRow("click on 1") << 0 << 0 << QList<int>{0} << QList<int>{};
    QTest::newRow("button 3 for half a second") << 2 << 500 << QList<int>{2} << QList<int>{};
    QTest::newRow("button 8 held 1.1 s") << 7 << 1100 << QList<int>{} << QList<int>{7};
}

void TestTacticBar::presetPresses()
{
    QFETCH(int, slot);
    QFETCH(int, holdMs);
    QFETCH(QList<int>, loads);
    QFETCH(QList<int>, saves);

    kespCTacticControlBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The tooltip is shared by the whole application, so one left by an earlier row would be taken
    // for this bar's.
    QToolTip::hideText();
    Spies spies(&bar);
    QAbstractButton* button = bar.getPresetButton(slot);
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(bar.getPressedSlot(), slot);
    if (holdMs > 0)
        QTest::qWait(holdMs);
    // Read now, because the next line hides the tip.
    const bool tipWhileHeld = QToolTip::isVisible() && QToolTip::text() == QStringLiteral("saved...");
    QToolTip::hideText();
    QTest::mouseRelease(button, Qt::LeftButton);
    // Nothing comes later either, even once a second has passed since the press.
    if (holdMs < 1000)
        QTest::qWait(1100 - holdMs);
    QCOMPARE(ints(spies.load), loads);
    QCOMPARE(ints(spies.save), saves);
    QCOMPARE(spies.court.count(), 0);
    QCOMPARE(tipWhileHeld, !saves.isEmpty());
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(bar.getPressedSlot(), -1);
    if (!saves.isEmpty()) {
        const QPalette tip = QToolTip::palette();
        QCOMPARE(tip.color(QPalette::Inactive, QPalette::ToolTipBase), QColor(Qt::white));
        QCOMPARE(tip.color(QPalette::Inactive, QPalette::ToolTipText), QColor(89, 89, 89));
    }
}

// A busy GUI thread hands the release over late: 1 s or more after the
// press, while the hold timer's timeout still waits in the queue. The press
// was a hold: nothing is loaded, and the save still comes.
void TestTacticBar::lateReleaseBeforeTheTimer()
{
    kespCTacticControlBar bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    Spies spies(&bar);
    QAbstractButton* button = bar.getPresetButton(4);
    QTest::mousePress(button, Qt::LeftButton);
    // Busy without handling events, so the timer cannot fire before the release.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 1100)
        QThread::msleep(20);
    QTest::mouseRelease(button, Qt::LeftButton);
    // The release itself sends neither signal; the save arrives when the waiting comparison below
    // lets the event loop run the overdue timer.
    QVERIFY(spies.load.isEmpty());
    QVERIFY(spies.save.isEmpty());
    QTRY_COMPARE(ints(spies.save), QList<int>{4});
    QVERIFY(spies.load.isEmpty());
    QCOMPARE(bar.getPressedSlot(), -1);
    QToolTip::hideText();
}

void TestTacticBar::courtButton()
{
    kespCTacticControlBar bar;
    Spies spies(&bar);
    kespCPushButton* court = bar.getCourtButton();
    const QImage fullIcon = iconImage(court->icon());
    // The icon shows the court a press would lead to: with the half court on, it is the full-court
    // icon.
    QCOMPARE(court->iconType(), kespIIconFactory::COURTFULLICON);
    QVERIFY(!bar.isFullCourtState());

    // Following a loaded preset: the icon changes, no signal.
    bar.changeCourtBtn_state(true);
    QCOMPARE(court->iconType(), kespIIconFactory::COURTHALFICON);
    const QImage halfIcon = iconImage(court->icon());
    QVERIFY(halfIcon != fullIcon);
    bar.changeCourtBtn_state(true);
    QCOMPARE(court->iconType(), kespIIconFactory::COURTHALFICON);
    QCOMPARE(spies.court.count(), 0);

    // A press flips the state and reports the new one.
    QTest::mousePress(court, Qt::LeftButton);
    QTest::mouseRelease(court, Qt::LeftButton);
    QCOMPARE(spies.court.count(), 1);
    // The state was true, hence false now. takeFirst removes the entry, so the second press below
    // is again read from the front.
    QCOMPARE(spies.court.takeFirst().at(0).toBool(), false);
    QCOMPARE(court->iconType(), kespIIconFactory::COURTFULLICON);
    QTest::mousePress(court, Qt::LeftButton);
    QTest::mouseRelease(court, Qt::LeftButton);
    QCOMPARE(spies.court.takeFirst().at(0).toBool(), true);
    QVERIFY(bar.isFullCourtState());
    QCOMPARE(iconImage(court->icon()), halfIcon);
    QCOMPARE(spies.load.count() + spies.save.count(), 0);
}

KESP_TEST_MAIN(TestTacticBar)
#include "test_tactic_bar.moc"
