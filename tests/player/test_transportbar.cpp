// The transport bar against the state model and a fake player: sizes from
// the screen, the scene-mark cycle with its loop and every way it ends, the
// export request, rate changes only while playing, the end stop, opening by
// path and by the file dialog, the time display.
#include "fakeVideoPlayer.h"
#include "kespCEasyPlayerControlWidget.h"
#include "kespCPlayrateSlider.h"
#include "kespCPushButton.h"
#include "kespCScreenService.h"
#include "kespCSeekSlider.h"
#include "kespCTimeLineEdit.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>

using Bar = kespCEasyPlayerControlWidget;
using State = kespCVideoPlayerStateModel::VideoPlayerState;

namespace {
// Record shared by the fake file dialog and the dialog test: fakeChooser writes the arguments it
// got, and the test sets answer beforehand. A default-constructed record has an empty answer,
// which stands for a cancelled dialog.
struct ChooserCall
{
    int calls = 0;
    QString caption, folder, filter;
    QString answer;
};
ChooserCall chooser;

// Stands in for the modal file dialog and returns at once, so a click on the load button runs to
// its end without user input. Only the last call's arguments are kept, while calls counts on until
// the record is replaced.
QString fakeChooser(QWidget*, const QString& caption, const QString& folder, const QString& filter)
{
    ++chooser.calls;
    chooser.caption = caption;
    chooser.folder = folder;
    chooser.filter = filter;
    return chooser.answer;
}

// A bar over a rig, with a video of the rig's length opened by path, so
// that it plays.
struct BarRig : FakePlayerRig
{
    // The base class holds the model, so it exists before the bar is built on it and is destroyed
    // after the bar.
    Bar bar{*model, nullptr};
    // Pass open = false where a test needs the bar before any video, and total = 0 for a video
    // whose length is not known.
    explicit BarRig(qint64 total = 60000, bool open = true) : FakePlayerRig(total)
    {
        // This connection has to stand before the video is opened, otherwise the bar would miss
        // the status change that the opening causes.
        QObject::connect(model.get(), &kespCVideoPlayerStateModel::sig_statusChanged, &bar, &Bar::on_statusChange);
        if (open)
            bar.playInputVideoFile(QStringLiteral("/videos/game.mp4"));
        // Drops what the opening made the player record, so the call, seek and rate lists of a
        // test hold only its own actions.
        player.reset();
    }
    State state() const { return model->getState(); }
    // Position updates from a to b in steps of the player's 83 ms rhythm.
    void run(qint64 a, qint64 b)
    {
        // The last position is the last full step not above b: run(9000, 9999) ends at 9000 + 12 *
        // 83 = 9996. Tests that mark at an exact time therefore send that position with a separate
        // at().
        for (qint64 t = a; t <= b; t += 83)
            player.at(t);
    }
};

// The x of a widget in the bar's coordinates.
int xIn(QWidget* w, QWidget* bar)
{
    // mapTo needs bar to be an ancestor of w. It makes widgets inside the control panel comparable
    // with direct children of the bar, whose own x() would refer to different parents.
    return w->mapTo(bar, QPoint(0, 0)).x();
}
} // namespace

// Qt Test calls each private slot as a test, and a slot with a matching _data function once per
// row. Every test builds its own rig, so marks, rate and play state do not pass from one to the
// next; the screen layout and the file chooser are set outside the rig and have to be put back.
class TestTransportBar : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // a faked screen size does not reach the next test.
    void cleanup() { kespCScreenService::clearScreenLayoutForTesting(); }
    void metrics_data();
    void metrics();
    void layoutOrder();
    void markCycle();
    void loopFromBeforeTheStart_data();
    void loopFromBeforeTheStart();
    void markResets_data();
    void markResets();
    void markRefused();
    void exportRequest_data();
    void exportRequest();
    void rates_data();
    void rates();
    void endStop_data();
    void endStop();
    void openByPath();
    void loadVideoDialog();
    void playToggle();
    void timeDisplay();
    void secondTick();
    void icons();
};

// The expected sizes are written out and not computed, because they do not follow one exact ratio:
// a margin of 38 at 1080 would scale to 38 * 768 / 1080 = 27.0, but the row for 768 expects 26.
void TestTransportBar::metrics_data()
{
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("separator");
    QTest::addColumn<int>("playSide");
    QTest::newRow("1080") << 1080 << 38 << 26 << 27 << 67;
    QTest::newRow("768") << 768 << 26 << 18 << 19 << 48;
    QTest::newRow("1440") << 1440 << 50 << 35 << 36 << 90;
}

void TestTransportBar::metrics()
{
    QFETCH(int, screenHeight);
    QFETCH(int, margin);
    QFETCH(int, radius);
    QFETCH(int, separator);
    QFETCH(int, playSide);
    // The layout is faked before the bar is built, and the bar is not shown here, so the sizes
    // checked are those it has straight after construction. The width is integer arithmetic for
    // 16:9: 1080 gives 1920, 768 gives 1365.
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, screenHeight * 16 / 9, screenHeight)}, 0);
    BarRig rig(60000, false);
    QGroupBox* panel = rig.bar.controlPanel();
    QCOMPARE(panel->objectName(), QStringLiteral("vpControlPanel"));
    const QMargins m = panel->layout()->contentsMargins();
    QCOMPARE(m, QMargins(margin, 0, margin, 0));
    QVERIFY2(panel->styleSheet().startsWith(QStringLiteral("QGroupBox {border-radius:%1px;").arg(radius)),
             qPrintable(panel->styleSheet()));
    // The search also returns classes derived from QFrame, QLabel among them, so the loop picks
    // out the separators by their VLine shape.
    const QList<QFrame*> frames = panel->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    int separators = 0;
    for (QFrame* f : frames) {
        if (f->frameShape() == QFrame::VLine) {
            ++separators;
            QCOMPARE(f->maximumHeight(), separator);
        }
    }
    QCOMPARE(separators, 2);
    QCOMPARE(rig.bar.playButton()->getButtonWidth(), playSide);
    QCOMPARE(rig.bar.rateSlider()->maximumWidth(), 60);
    QCOMPARE(rig.bar.rateSlider()->maximumHeight(), 40);
    // The bar itself is not shown, so isVisible() would be false for every child. isVisibleTo asks
    // whether the button would appear together with the bar, which tells a hidden button from one
    // merely waiting for its parent.
    QVERIFY(!rig.bar.exportButton()->isVisibleTo(&rig.bar));
    QVERIFY(!rig.bar.exportButton()->isEnabled());
    QCOMPARE(rig.bar.timeLabel()->text(), QStringLiteral(" | 0:00:00"));
    QCOMPARE(rig.bar.timeLabel()->objectName(), QStringLiteral("videoTimeLabel"));
}

void TestTransportBar::layoutOrder()
{
    kespCScreenService::setScreenLayoutForTesting({QRect(0, 0, 1920, 1080)}, 0);
    BarRig rig(60000, false);
    Bar& bar = rig.bar;
    // The selector by object name keeps the grey on the bar itself, so its children do not inherit
    // it. WA_StyledBackground makes a plain widget paint a background from a style sheet.
    bar.setStyleSheet(QStringLiteral("QWidget#bar {background-color: rgb(127,127,127);}"));
    bar.setObjectName(QStringLiteral("bar"));
    bar.setAttribute(Qt::WA_StyledBackground);
    bar.resize(1900, bar.sizeHint().height());
    bar.show();
    // The positions below are read only after the window is up, because the layout gives the
    // children their final geometry when the bar is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // For the outer widgets only the left edges are compared, so this checks their order and not
    // the gaps between them.
    const QList<QWidget*> order{bar.loadVideoButton(), bar.timeField(),      bar.timeLabel(),
                                bar.controlPanel(),    bar.tagButton()};
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(xIn(order[i - 1], &bar) < xIn(order[i], &bar), qPrintable(QString::number(i)));
    const QList<QWidget*> panel{bar.paintButton(),  bar.tacticsButton(),  bar.soundButton(),    bar.stopButton(),
                                bar.backwardButton(), bar.playButton(),   bar.forwardButton(), bar.rateSlider(),
                                bar.snapShotButton(), bar.beamerButton()};
    // Inside the panel the right edge of each button may touch the left edge of the next but not
    // pass it, so overlap fails as well as wrong order.
    for (int i = 1; i < panel.size(); ++i) {
        QVERIFY2(xIn(panel[i - 1], &bar) + panel[i - 1]->width() <= xIn(panel[i], &bar),
                 qPrintable(panel[i]->metaObject()->className() + QString::number(i)));
        // A button's geometry is relative to the panel, while the panel's geometry is relative to
        // the panel's parent. Shifting by the panel's position brings both into the same
        // coordinates.
        QVERIFY(bar.controlPanel()->geometry().contains(panel[i]->geometry().translated(bar.controlPanel()->pos())));
    }
    // A picture of the bar is written only when this variable names a folder; the result of the
    // test does not depend on it.
    const QString dir = qEnvironmentVariable("KESP_SHOT_DIR");
    if (!dir.isEmpty())
        bar.grab().save(dir + QStringLiteral("/transportbar.png"));
}

// Walks setTagBorder through its whole cycle: the first call takes the current position as start,
// the second takes it as end and starts the loop, the third clears both. The button's icon follows
// the state, and export is enabled only while a full scene is marked.
void TestTransportBar::markCycle()
{
    BarRig rig;
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    rig.run(9000, 9999);
    rig.player.at(10000);
    rig.bar.setTagBorder();
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_START);
    QCOMPARE(rig.bar.tagButton()->iconType(), kespIIconFactory::TAGRIGHTICON);
    QVERIFY(!rig.bar.exportButton()->isEnabled());
    QVERIFY(!rig.bar.isLooping());

    rig.run(10083, 14999);
    rig.player.at(15000);
    rig.bar.setTagBorder();
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_SZENE);
    QCOMPARE(rig.bar.loopRange(), qMakePair(qint64(10000), qint64(15000)));
    QCOMPARE(rig.bar.tagButton()->iconType(), kespIIconFactory::TAGCLEARICON);
    QVERIFY(rig.bar.exportButton()->isEnabled());
    QVERIFY(rig.bar.isLooping());

    // Inside the scene playback goes on; past its end the next tick jumps
    // back to the start.
    rig.player.reset();
    QSignalSpy ticks(&rig.bar, &Bar::oneSecondTick);
    // These 47 updates bring at least seven ticks, one for every sixth update. The loop check
    // therefore runs several times inside the scene, and the empty seek list proves that it leaves
    // the position alone.
    rig.run(11000, 14900);
    QVERIFY(ticks.count() > 3);
    QVERIFY(rig.player.seeks.isEmpty());
    ticks.clear();
    // The first update past the end need not be a tick, so positions are sent until the bar seeks.
    // Stopping there keeps the counts exact, and the limit of 16000 gives twelve updates, enough
    // for two ticks, before a missing jump fails the test.
    for (qint64 t = 15083; rig.player.seeks.isEmpty() && t < 16000; t += 83)
        rig.player.at(t);
    QCOMPARE(rig.player.seeks, QList<qint64>{10000});
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(10000));
    // The tick still carries the position past the end that triggered the jump, not the scene's
    // start to which the model has already moved.
    QCOMPARE(ticks.count(), 1);
    QVERIFY(ticks.first().first().toLongLong() > 15000);

    // The third mark ends the loop and forbids the export.
    rig.bar.setTagBorder();
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_NONE);
    QCOMPARE(rig.bar.tagButton()->iconType(), kespIIconFactory::TAGLEFTICON);
    QVERIFY(!rig.bar.exportButton()->isEnabled());
    rig.player.reset();
    // With 25 updates beyond the old end, at least four ticks pass; a loop that was still active
    // would have jumped back by then.
    rig.run(15000, 17000);
    QVERIFY(rig.player.seeks.isEmpty());
}

void TestTransportBar::loopFromBeforeTheStart_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("seek back") << "seek";
    QTest::newRow("slider click") << "slider";
}

void TestTransportBar::loopFromBeforeTheStart()
{
    // Scene 10 s to 15 s, playing inside it; then the position goes before
    // its start: the next tick brings it back to the start.
    QFETCH(QString, how);
    BarRig rig;
    // The slider works on the same model as the bar and does not call the bar. The slider row thus
    // shows that the loop reacts to the position, whoever moved it.
    kespCSeekSlider slider(*rig.model, nullptr);
    slider.resize(500, 20);
    rig.player.at(10000);
    rig.bar.setTagBorder();
    rig.player.at(15000);
    rig.bar.setTagBorder();
    QVERIFY(rig.bar.isLooping());
    rig.run(10083, 11999);
    rig.player.at(12000);
    rig.player.reset();
    qint64 before = -1;
    if (how == QLatin1String("seek")) {
        rig.bar.seekBackward();
        before = 12000 - 4000;
    } else {
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        // x = 42 of 500 pixels of a minute: 5,040 ms.
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(42, slider.height() / 2));
        before = 5040;
    }
    // At this moment only the user's own seek has reached the player; the loop corrects the
    // position with the next tick, not within the seek.
    QCOMPARE(rig.player.seeks, QList<qint64>{before});
    QSignalSpy ticks(&rig.bar, &Bar::oneSecondTick);
    // The limit keeps every position sent here below the scene's start: seeking back gives 8083 up
    // to at most 9999, the click 5123 up to at most 7039. The later 10000 can therefore only come
    // from the jump.
    for (qint64 t = before + 83; ticks.isEmpty() && t < before + 2000; t += 83)
        rig.player.at(t);
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(rig.player.seeks, (QList<qint64>{before, 10000}));
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(10000));
}

void TestTransportBar::markResets_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("third mark") << "mark";
    QTest::newRow("backspace / escape") << "reset";
    QTest::newRow("stop button") << "stop";
    QTest::newRow("end stop") << "end";
    QTest::newRow("reset while only the start is marked") << "startReset";
}

void TestTransportBar::markResets()
{
    QFETCH(QString, how);
    BarRig rig;
    rig.player.at(10000);
    rig.bar.setTagBorder();
    if (how != QLatin1String("startReset")) {
        rig.player.at(15000);
        rig.bar.setTagBorder();
        QVERIFY(rig.bar.isLooping());
    }
    // The last branch needs no call on the bar: in a video of 60000 ms the position 59500 is
    // within the final 550 ms, so the end stop clears the marks by itself.
    if (how == QLatin1String("mark"))
        rig.bar.setTagBorder();
    else if (how == QLatin1String("reset") || how == QLatin1String("startReset"))
        rig.bar.resetTagBorder();
    else if (how == QLatin1String("stop"))
        rig.bar.stopButton()->click();
    else
        rig.player.at(59500);
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_NONE);
    // A range of -1 and -1 means that nothing is marked; 0 would not do, since it is a valid
    // position.
    QCOMPARE(rig.bar.loopRange(), qMakePair(qint64(-1), qint64(-1)));
    QVERIFY(!rig.bar.isLooping());
    QVERIFY(!rig.bar.exportButton()->isEnabled());
    QCOMPARE(rig.bar.tagButton()->iconType(), kespIIconFactory::TAGLEFTICON);
    // A new scene can be marked right away.
    if (rig.state() == kespCVideoPlayerStateModel::STOPPED)
        rig.bar.play();
    // The new times differ from the first scene's 10000 and 15000, so a start or end left over
    // from before the reset would show in the range.
    rig.player.at(20000);
    rig.bar.setTagBorder();
    rig.player.at(21000);
    rig.bar.setTagBorder();
    QCOMPARE(rig.bar.loopRange(), qMakePair(qint64(20000), qint64(21000)));
}

void TestTransportBar::markRefused()
{
    // Without a video there is nothing to mark.
    {
        // The block ends this rig's life before the second one is built, so the bar without a
        // video does not listen alongside the bar that has one.
        BarRig rig(60000, false);
        rig.bar.setTagBorder();
        QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_NONE);
        rig.bar.exportSzene();
    }
    // An end at or before the start is ignored; a later one is taken.
    BarRig rig;
    rig.player.at(10000);
    rig.bar.setTagBorder();
    // A refused end leaves the start where it was: the final range begins at 10000, not at 8000.
    // The second attempt, at exactly 10000, shows that a scene of zero length is refused too.
    rig.player.at(8000);
    rig.bar.setTagBorder();
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_START);
    rig.player.at(10000);
    rig.bar.setTagBorder();
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_START);
    QVERIFY(!rig.bar.isLooping());
    rig.player.at(12000);
    rig.bar.setTagBorder();
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_SZENE);
    QCOMPARE(rig.bar.loopRange(), qMakePair(qint64(10000), qint64(12000)));
}

void TestTransportBar::exportRequest_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("emitted");
    QTest::newRow("no mark") << 0 << true << false;
    QTest::newRow("start only") << 1 << true << false;
    QTest::newRow("scene, playing") << 2 << true << true;
    QTest::newRow("scene, paused") << 2 << false << true;
}

void TestTransportBar::exportRequest()
{
    QFETCH(int, marks);
    QFETCH(bool, playing);
    QFETCH(bool, emitted);
    BarRig rig;
    rig.player.at(10000);
    if (marks > 0)
        rig.bar.setTagBorder();
    rig.player.at(15000);
    if (marks > 1)
        rig.bar.setTagBorder();
    // play() toggles, so one call on the playing video pauses it.
    if (!playing)
        rig.bar.play();
    QSignalSpy exports(&rig.bar, &Bar::exportSzeneSignal);
    rig.bar.exportSzene();
    QCOMPARE(exports.count(), emitted ? 1 : 0);
    // A request that is refused must not touch playback, so the other branch expects the video to
    // go on playing. A granted one leaves the scene marked, and the same scene can be exported
    // again.
    if (emitted) {
        QCOMPARE(exports.first().at(0).toLongLong(), 10000LL);
        QCOMPARE(exports.first().at(1).toLongLong(), 15000LL);
        // The export pauses the video; a paused one stays paused.
        QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PAUSED);
        QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_SZENE);
    } else {
        QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    }
}

// The slider holds an index into the rates: 3 is 0.75, 4 is normal speed, 5 is 1.5 and 8, the top,
// is 7.0. While paused or stopped the slider moves one step and is set back, which gives two
// values and no rate for the player. At either end the value does not change, so no signal comes.
void TestTransportBar::rates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QList<double>>("applied");
    QTest::addColumn<QList<int>>("values"); // every value the slider took
    QTest::newRow("up while playing") << "playing" << 4 << true << 5 << QList<double>{1.5} << QList<int>{5};
    QTest::newRow("down while playing") << "playing" << 4 << false << 3 << QList<double>{0.75} << QList<int>{3};
    QTest::newRow("up from 7 to the top") << "playing" << 7 << true << 8 << QList<double>{7.0} << QList<int>{8};
    QTest::newRow("up at the top") << "playing" << 8 << true << 8 << QList<double>{} << QList<int>{};
    QTest::newRow("down at the bottom") << "playing" << 0 << false << 0 << QList<double>{} << QList<int>{};
    QTest::newRow("up while paused") << "paused" << 4 << true << 4 << QList<double>{} << QList<int>{5, 4};
    QTest::newRow("down while paused") << "paused" << 4 << false << 4 << QList<double>{} << QList<int>{3, 4};
    QTest::newRow("up while stopped") << "stopped" << 4 << true << 4 << QList<double>{} << QList<int>{5, 4};
}

void TestTransportBar::rates()
{
    QFETCH(QString, state);
    QFETCH(int, from);
    QFETCH(bool, up);
    QFETCH(int, slider);
    QFETCH(QList<double>, applied);
    QFETCH(QList<int>, values);
    BarRig rig;
    // The starting index is set while the video plays; after pausing or stopping, the bar would
    // put the slider back and the row would start from the wrong rate.
    rig.bar.rateSlider()->setValue(from);
    QCOMPARE(rig.bar.appliedRateIndex(), from);
    if (state == QLatin1String("paused"))
        rig.bar.play();
    else if (state == QLatin1String("stopped"))
        rig.bar.stop();
    const double rateBefore = rig.player.rate;
    rig.player.reset();
    QSignalSpy changes(rig.bar.rateSlider(), &QSlider::valueChanged);
    if (up)
        rig.bar.increasePlaybackrate();
    else
        rig.bar.decreasePlaybackrate();
    QCOMPARE(rig.bar.rateSlider()->value(), slider);
    QCOMPARE(rig.player.rates, applied);
    // The set-back is emitted inside the change, so order says nothing.
    QList<int> seen;
    for (const QList<QVariant>& c : changes)
        seen << c.first().toInt();
    // For a step up while paused the spy can see 4 before 5, because the nested set-back finishes
    // first. Sorting both lists compares which values occurred and how often.
    std::sort(seen.begin(), seen.end());
    std::sort(values.begin(), values.end());
    QCOMPARE(seen, values);
    if (applied.isEmpty())
        QCOMPARE(rig.player.rate, rateBefore);
    // The applied index is the one last given to the player. It has to stay at the old value when
    // a change is refused, although the slider left that value for a moment.
    QCOMPARE(rig.bar.appliedRateIndex(), applied.isEmpty() ? from : slider);
}

// The limit is inclusive: 60000 - 59450 = 550 stops, 60000 - 59449 = 551 does not. With a length
// of 0 the remaining time would be 0 - 5000, far below the limit, so an unknown length must be
// excluded or such a video would stop at once.
void TestTransportBar::endStop_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("stops");
    QTest::newRow("551 ms before the end") << qint64(60000) << qint64(59449) << false;
    QTest::newRow("550 ms before the end") << qint64(60000) << qint64(59450) << true;
    QTest::newRow("at the end") << qint64(60000) << qint64(60000) << true;
    QTest::newRow("length not known yet") << qint64(0) << qint64(5000) << false;
}

void TestTransportBar::endStop()
{
    QFETCH(qint64, total);
    QFETCH(qint64, position);
    QFETCH(bool, stops);
    BarRig rig(total);
    // A scene is marked first, so the rows that stop show that the end stop also works during a
    // loop and clears it, and the others that the marks survive.
    rig.player.at(10000);
    rig.bar.setTagBorder();
    rig.player.at(15000);
    rig.bar.setTagBorder();
    QSignalSpy stopped(rig.model.get(), &kespCVideoPlayerStateModel::stop_signal);
    rig.player.at(position);
    QCOMPARE(stopped.count(), stops ? 1 : 0);
    if (stops) {
        QCOMPARE(rig.state(), kespCVideoPlayerStateModel::STOPPED);
        QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(0));
        QCOMPARE(rig.bar.timeField()->text(), QStringLiteral("0:00:00"));
        // Stopping sets the position back to zero but keeps the length on display, since the video
        // stays loaded.
        QCOMPARE(rig.bar.timeLabel()->text(), QStringLiteral(" | 0:01:00"));
        QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_NONE);
        // A stopped video is not stopped again by later updates.
        rig.bar.updateTime();
        emit rig.model->updateTime(0);
        QCOMPARE(stopped.count(), 1);
        // Play starts it again.
        rig.bar.play();
        QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    } else {
        QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
        QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_SZENE);
    }
}

void TestTransportBar::openByPath()
{
    // The length is not known when the video opens: it plays all the same.
    BarRig rig(0, false);
    rig.bar.playInputVideoFile(QStringLiteral("/videos/spiel.MOV"));
    QCOMPARE(rig.player.calls.first(), QStringLiteral("loadVideo(-1)"));
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    // The capital letters of the extension are accepted, and the path is kept as it was given.
    QCOMPARE(rig.bar.getCurrentVideo(), QStringLiteral("/videos/spiel.MOV"));
    QCOMPARE(rig.bar.rateSlider()->value(), 4);

    // A video opened while another plays fast starts at normal speed, and
    // at its start at once, before the player reports.
    rig.player.at(20000);
    rig.bar.rateSlider()->setValue(6);
    QCOMPARE(rig.player.rate, 2.0);
    rig.player.reset();
    rig.bar.playInputVideoFile(QStringLiteral("/videos/zwei.mp4"));
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    QCOMPARE(rig.bar.getCurrentVideo(), QStringLiteral("/videos/zwei.mp4"));
    // Exactly one rate reaches the player: index 6 had set 2.0, and opening the next video brings
    // it back to 1.0 without steps between.
    QCOMPARE(rig.player.rates, QList<double>{1.0});
    QCOMPARE(rig.bar.appliedRateIndex(), 4);
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(0));
    QCOMPARE(rig.bar.timeField()->text(), QStringLiteral("0:00:00"));

    rig.player.reset();
    // An empty path is ignored before anything reaches the player, so the current video stays
    // open.
    rig.bar.playInputVideoFile(QString());
    QVERIFY(rig.player.calls.isEmpty());
    QCOMPARE(rig.bar.getCurrentVideo(), QStringLiteral("/videos/zwei.mp4"));
}

void TestTransportBar::loadVideoDialog()
{
    // The chooser is set for the class, not for this one bar, so the last line of the test hands
    // it back with nullptr.
    Bar::setOpenFileChooserForTesting(fakeChooser);
    BarRig rig;
    rig.bar.play(); // paused
    // With the tactics board on, opening a video has to ask for it to be switched off. The signal
    // count stays 0 after a cancelled dialog and becomes 1 after a real opening.
    rig.bar.updateTacticsIcon(true);
    rig.player.reset();
    QSignalSpy tactics(&rig.bar, &Bar::tacticsModeSignal);

    chooser = ChooserCall();
    rig.bar.loadVideoButton()->click();
    QCOMPARE(chooser.calls, 1);
    QCOMPARE(chooser.caption, QStringLiteral("Video laden"));
    QCOMPARE(chooser.folder, QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    QCOMPARE(chooser.filter, QStringLiteral("Videodateien (*.avi *.mp4 *.mpeg *.mpg *.mov *.ts *.mts)"));
    // Cancelled: nothing changes, the paused video stays paused.
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PAUSED);
    QCOMPARE(rig.bar.getCurrentVideo(), QStringLiteral("/videos/game.mp4"));
    QVERIFY(rig.player.calls.isEmpty());
    QCOMPARE(tactics.count(), 0);

    const QString folder = kespTestRoot() + QStringLiteral("/spiele");
    QVERIFY(QDir().mkpath(folder));
    // Two files for two outcomes: b.mp4 is opened later, while c.mkv exists but has an extension
    // outside the filter. fehlt.mp4 is left out on purpose, to be the missing file.
    for (const QString& name : {QStringLiteral("b.mp4"), QStringLiteral("c.mkv")}) {
        QFile f(folder + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A name typed into the dialog need not fit its filter, and a file may
    // go before it is opened: neither opens, and the window says why.
    for (const QString& name : {QStringLiteral("c.mkv"), QStringLiteral("fehlt.mp4")}) {
        chooser.answer = folder + QLatin1Char('/') + name;
        rig.bar.loadVideoButton()->click();
        QCOMPARE(rig.bar.getCurrentVideo(), QStringLiteral("/videos/game.mp4"));
        QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PAUSED);
        QVERIFY(rig.player.calls.isEmpty());
        QStringList notices;
        // The notice is a window of its own, so it is looked for among the top-level widgets by
        // object name. It is closed after reading, and the visibility check then keeps the first
        // message out of the second pass.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("kespPlayerNotice") && w->isVisible()) {
                for (QLabel* label : w->findChildren<QLabel*>())
                    notices << label->text();
                w->close();
            }
        }
        QVERIFY2(notices.join(QLatin1Char('\n')).contains(QStringLiteral("\u201E") + name
                                                           + QStringLiteral("\u201C wurde nicht geöffnet")),
                 qPrintable(notices.join(QLatin1Char('\n'))));
    }
    // A refused choice does not count as the last folder, even though the file lay in another one;
    // only the opening of b.mp4 changes it.
    QCOMPARE(rig.bar.lastFolder(), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));

    chooser.answer = folder + QStringLiteral("/b.mp4");
    rig.bar.updatePaintIcon(true);
    rig.bar.loadVideoButton()->click();
    QCOMPARE(rig.bar.getCurrentVideo(), chooser.answer);
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    QCOMPARE(rig.bar.lastFolder(), folder);
    QCOMPARE(tactics.count(), 1);
    QCOMPARE(rig.bar.paintButton()->iconType(), kespIIconFactory::PAINTOFFICON);

    // The next dialog starts in that folder.
    chooser.answer.clear();
    rig.bar.loadVideoButton()->click();
    QCOMPARE(chooser.folder, folder);
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    Bar::setOpenFileChooserForTesting(nullptr);
}

void TestTransportBar::playToggle()
{
    BarRig rig(60000, false);
    rig.bar.play();
    QVERIFY(rig.player.calls.isEmpty()); // no video
    rig.bar.playInputVideoFile(QStringLiteral("/videos/game.mp4"));
    QCOMPARE(rig.bar.playButton()->iconType(), kespIIconFactory::PAUSEICON);
    // Nothing in this test answers tacticsModeSignal by switching the icon off, so the bar goes on
    // treating the board as open. That is why the signal comes both on resuming and on starting
    // after a stop, and the count reaches 2.
    rig.bar.updateTacticsIcon(true);
    QSignalSpy tactics(&rig.bar, &Bar::tacticsModeSignal);
    QSignalSpy shown(&rig.bar, &Bar::showVideoPlayerSignal);
    rig.bar.play();
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PAUSED);
    QCOMPARE(rig.bar.playButton()->iconType(), kespIIconFactory::PLAYICON);
    QCOMPARE(tactics.count(), 0); // pausing keeps the board
    rig.bar.play();
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    QCOMPARE(tactics.count(), 1);
    rig.bar.stop();
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::STOPPED);
    rig.bar.play();
    QCOMPARE(rig.state(), kespCVideoPlayerStateModel::PLAYING);
    QCOMPARE(tactics.count(), 2);
    QCOMPARE(shown.count(), 3);

    // Steps go to the state model: while paused a frame, else the seek step.
    rig.player.at(20000);
    // The seek step is 4000 ms in both directions, so one step forward and one back return to
    // 20000.
    rig.bar.seekForward();
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(24000));
    rig.bar.seekBackward();
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(20000));
    rig.bar.pause();
    rig.player.reset();
    rig.bar.seekForward();
    rig.bar.seekBackward();
    QCOMPARE(rig.player.calls, (QStringList{"stepFrameForward", "stepFrameBackward"}));
}

void TestTransportBar::timeDisplay()
{
    // Both times are cut to whole seconds, not rounded: 3723500 ms is 1 h 2 min 3.5 s and shows as
    // 1:02:03, and 61500 ms shows as 0:01:01.
    BarRig rig(3723000 + 500);
    rig.player.at(61500);
    QCOMPARE(rig.bar.timeField()->text(), QStringLiteral("0:01:01"));
    QCOMPARE(rig.bar.timeLabel()->text(), QStringLiteral(" | 1:02:03"));

    // While the user types a time, updates leave the text alone.
    rig.bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.bar));
    // A field can take the keyboard focus only in the active window, and the focus may arrive
    // through the event loop, hence the retrying check below.
    QApplication::setActiveWindow(&rig.bar);
    rig.bar.timeField()->setFocus();
    QTRY_VERIFY(rig.bar.timeField()->hasFocus());
    rig.bar.timeField()->setText(QStringLiteral("0:02:0"));
    rig.player.at(62000);
    QCOMPARE(rig.bar.timeField()->text(), QStringLiteral("0:02:0"));
    // A complete entry seeks.
    rig.bar.timeField()->setText(QStringLiteral("0:02:05"));
    // setText does not emit editingFinished, so the test emits it in place of the Enter key. The
    // entry 0:02:05 is 2 * 60000 + 5000 = 125000 ms.
    emit rig.bar.timeField()->editingFinished();
    QCOMPARE(rig.model->getCurrentPlayBackTime(), qint64(125000));
    // Without the focus the field follows the player again; otherwise the update to 130000 would
    // leave the typed text in place.
    rig.bar.timeField()->clearFocus();
    rig.player.at(130000);
    QCOMPARE(rig.bar.timeField()->text(), QStringLiteral("0:02:10"));
}

void TestTransportBar::secondTick()
{
    BarRig rig;
    QSignalSpy ticks(&rig.bar, &Bar::oneSecondTick);
    // The ticks fall on updates 6, 12 and 18, at 1498, 1996 and 2494. That the last one lands
    // exactly on update 18 also shows that the count starts from zero after the opening.
    for (int i = 1; i <= 18; ++i)
        rig.player.at(1000 + i * 83);
    // Every sixth update, with the position of that update.
    QCOMPARE(ticks.count(), 3);
    QCOMPARE(ticks.last().first().toLongLong(), qint64(1000 + 18 * 83));
}

void TestTransportBar::icons()
{
    BarRig rig;
    QSignalSpy snaps(&rig.bar, &Bar::snapShotSignal);
    QSignalSpy beamer(&rig.bar, &Bar::beamerModeSignal);
    QSignalSpy paint(&rig.bar, &Bar::paintModeSignal);
    QSignalSpy tactics(&rig.bar, &Bar::tacticsModeSignal);
    rig.bar.snapShotButton()->click();
    rig.bar.beamerButton()->click();
    rig.bar.paintButton()->click();
    rig.bar.tacticsButton()->click();
    QCOMPARE(snaps.count(), 1);
    // The bar's own button sends an empty string with the snapshot signal.
    QCOMPARE(snaps.first().first().toString(), QString());
    QCOMPARE(beamer.count(), 1);
    QCOMPARE(paint.count(), 1);
    QCOMPARE(tactics.count(), 1);

    // The click and the direct call to sound() both toggle: the first mutes the model, the second
    // brings the sound icon back.
    rig.bar.soundButton()->click();
    QVERIFY(!rig.model->isSoundEnabled());
    QCOMPARE(rig.bar.soundButton()->iconType(), kespIIconFactory::MUTEICON);
    rig.bar.sound();
    QCOMPARE(rig.bar.soundButton()->iconType(), kespIIconFactory::SOUNDICON);

    rig.bar.updatePaintIcon(true);
    QCOMPARE(rig.bar.paintButton()->iconType(), kespIIconFactory::PAINTONICON);
    // The beamer icon shows what a click would do next, so the active state has the OFF icon. The
    // paint icon above works the other way round and shows the current state.
    rig.bar.updateBeamerIcon(true);
    QCOMPARE(rig.bar.beamerButton()->iconType(), kespIIconFactory::BEAMEROFFICON);
    rig.bar.updateBeamerIcon(false);
    QCOMPARE(rig.bar.beamerButton()->iconType(), kespIIconFactory::BEAMERONICON);
    rig.bar.updateTacticsIcon(true);
    QCOMPARE(rig.bar.tacticsButton()->iconType(), kespIIconFactory::TACTICS_CHECKED);
    QVERIFY(rig.bar.tacticsOn());

    // Sets state and icon directly, without any position being marked. The value 3 that follows is
    // refused and leaves the earlier state in place.
    rig.bar.setTagButtonState(Bar::TAG_SZENE);
    QCOMPARE(rig.bar.tagButton()->iconType(), kespIIconFactory::TAGCLEARICON);
    rig.bar.setTagButtonState(Bar::TAGBUTTONSTATE(3));
    QCOMPARE(rig.bar.getTagButtonState(), Bar::TAG_SZENE);
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here at the end, after the definition.
KESP_TEST_MAIN(TestTransportBar)
#include "test_transportbar.moc"
