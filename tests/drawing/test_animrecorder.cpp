// The animation recorder on a real drawing view and the real playback state
// model, with a small fake player behind the model: the recordable window,
// the ready flags, the step and snap rules, what is stored (group members,
// not groups) and the jump that moves the items; a player that reports an
// earlier time than asked does not keep the window search going.
#include "drawviewTestHelpers.h"

#include "kespCAnimationHighlightEllipse.h"
#include "kespCAnimationLineItem.h"
#include "kespCAnimationRecorder.h"
#include "kespCDrawingAnimation.h"
#include "kespCTagElement.h"
#include "kespCVideo.h"
#include "kespCVideoPlayerStateModel.h"
#include "nullVideoPlayer.h"
#include "kespTestSupport.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

namespace {

// Answers the model from `position`. How it follows a seek is the test's
// choice: at once, never (it keeps reporting where it was), or behind.
class FakePlayer : public NullVideoPlayer
{
    Q_OBJECT
public:
    enum Follow { AT_ONCE, NEVER, BEHIND };
    // Has to be set before the first seek, because seekTo() reads the target through it without a
    // check.
    kespCVideoPlayerStateModel* model = nullptr;
    Follow follow = AT_ONCE;
    qint64 position = 0;
    // Each time asked for, in order, whatever the player then makes of it; tests compare this list
    // to see what reached the model.
    QList<qint64> seeks;


public:
    void seekTo() override
    {
        // The target is not an argument but is read back from the model, so the model must hold
        // the new time before it calls the player.
        const qint64 t = model->getCurrentPlayBackTime();
        seeks << t;
        if (follow == AT_ONCE)
            position = t;
        else if (follow == BEHIND)
            position = t - 40;
    }
    qint64 getCurrentPlayBackTime() override { return position; }
    // Longer than the scenes used here and than the 59000 that recording() probes with, so the
    // length of the video limits none of these times.
    qint64 getTotalPlaybackTime() override { return 60000; }
};

// A drawing of the scene from start to end (a still when both are equal).
kespCDrawingAnimation* drawing(qint64 start, qint64 end)
{
    auto* document = new kespCDrawingAnimation(QSize(640, 360), QSize(640, 360), QStringLiteral("/videos/game.mp4"));
    kespCAnimationLineItem arrow(kespIAnimationObject::OBJ_ARROW);
    arrow.setStartPoint(QPointF(10, 10));
    arrow.setEndPoint(QPointF(60, 10));
    // The arrow is a local that dies on return, so the document may not depend on it afterwards.
    // With start equal to end, the same time is stored twice, which makes a still.
    document->addObjectPosition(start, &arrow);
    document->addObjectPosition(end, &arrow);
    return document;
}

// The times at which an item has key frames, read from the item itself and not from the recorder's
// document. A line is judged by its start point's frames; null or another kind of item gives an
// empty list. The tests compare with ascending lists, so the order of the keys matters.
QList<qint64> keyTimes(kespIAnimationObject* item)
{
    if (auto* line = dynamic_cast<kespCAnimationLineItem*>(item))
        return line->startKeyFrames().frames().keys();
    if (auto* ellipse = dynamic_cast<kespCAnimationHighlightEllipse*>(item))
        return ellipse->keyFrames().frames().keys();
    return {};
}

// The state model with the fake player, a scene of the video selected in
// it, and a drawing view.
struct Rig
{
    // Held by pointer so that a test can destroy the model early, while a recorder still refers to
    // it.
    std::unique_ptr<kespCVideoPlayerStateModel> model{
        new kespCVideoPlayerStateModel(kespCVideoPlayerStateModel::MAINPLAYER)};
    FakePlayer player;
    // Declared before the tag, which is given its address: members are built in this order and
    // destroyed in reverse, so the video outlives the tag.
    kespCVideo video{QStringLiteral("/videos/game.mp4")};
    std::unique_ptr<kespCTagElement> tag;
    DrawSurface surface;

    Rig(qint64 start, qint64 end, qint64 position, bool withVideo = true)
        : tag(new kespCTagElement(withVideo ? &video : nullptr, nullptr, start, end, nullptr, QString(), false))
    {
        // The player gets its model and position before it is registered, so that a question or a
        // seek during the next two calls already finds them.
        player.model = model.get();
        player.position = position;
        model->addVideoPlayer(player);
        model->on_selectedTagElement(tag.get());
    }

    // Whether the model is in recording mode: only then does it take an
    // animation time (the probe puts the player back where it was).
    bool recording()
    {
        // A seek that shows up in the list after the request means the model took the time.
        // Position and list are then put back, so a probe in mid-test does not disturb later
        // comparisons of the seeks.
        const qint64 before = player.position;
        const int seeks = player.seeks.size();
        model->setCurrentAnimationPlaybackTime(59000);
        const bool on = player.seeks.size() > seeks;
        player.position = before;
        player.seeks = player.seeks.mid(0, seeks);
        return on;
    }

    // Draws with real mouse events and returns the newest entry of the view's undo stack, or null
    // if that is not a line item. Leaves the view in arrow mode.
    kespCAnimationLineItem* drawArrow(QPoint from = QPoint(100, 100), QPoint to = QPoint(200, 100))
    {
        surface.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_ARROW);
        surface.drag(from, to);
        return dynamic_cast<kespCAnimationLineItem*>(surface.top());
    }

    // Moves the items under the mouse, as the user does between steps.
    void dragItems(QPoint from, QPoint to)
    {
        surface.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_MOVEITEMS);
        surface.drag(from, to);
    }
};

using Drawings = QList<QPair<qint64, qint64>>;

} // namespace

// QtTest needs these types registered to carry them in data columns, and the macro has to stand
// outside any namespace. The alias is needed too: the comma in the pair type would split the
// macro's argument.
Q_DECLARE_METATYPE(Drawings)
Q_DECLARE_METATYPE(FakePlayer::Follow)

class TestAnimRecorder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAndReady_data();
    void windowAndReady();
    void steps_data();
    void steps();
    void playerKindZeroReadsBack_data();
    void playerKindZeroReadsBack();
    void backwardStoresOnlyAfterAMove();
    void jumpMovesTheItems();
    void groupMembersGetTheKeyFrames();
    void withoutViewNothingHappens();
    void recordingFlagAndDocument();
    void idleWithoutSceneOrVideo();
    void newViewReplacesTheDocument();
};

void TestAnimRecorder::initTestCase()
{
    // Filter rules hold for the whole process, so setting them once ahead of the first test is
    // enough.
    drawviewQuietItems();
}

void TestAnimRecorder::windowAndReady_data()
{
    // The values of a row must follow the order and the exact types of the columns. That is why
    // the times are written with LL: a plain int in a qint64 column is a type mismatch that stops
    // the test.
    QTest::addColumn<qint64>("tagStart");
    QTest::addColumn<qint64>("tagEnd");
    QTest::addColumn<Drawings>("drawings");
    QTest::addColumn<FakePlayer::Follow>("follow");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("windowStart");
    QTest::addColumn<qint64>("windowEnd");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<bool>("drawingReady");
    QTest::addColumn<bool>("animationReady");

    const auto now = FakePlayer::AT_ONCE;
    // clang-format off
    QTest::newRow("no drawings: the scene") << 0LL << 12000LL << Drawings() << now << 5000LL << 0LL << 12000LL << 5000LL << true << true;
    // The shortest window that allows an animation is 1000 ms; the next row, one millisecond
    // shorter, still allows a drawing.
    QTest::newRow("1000 ms scene") << 0LL << 1000LL << Drawings() << now << 500LL << 0LL << 1000LL << 500LL << true << true;
    QTest::newRow("999 ms scene") << 0LL << 999LL << Drawings() << now << 500LL << 0LL << 999LL << 500LL << true << false;
    // Slightly past the end is forgiven: up to 599 ms the time is pulled back to 12000. From 600
    // ms on it stays as it is and both flags are off.
    QTest::newRow("1 ms after the end") << 0LL << 12000LL << Drawings() << now << 12001LL << 0LL << 12000LL << 12000LL << true << true;
    QTest::newRow("599 ms after the end") << 0LL << 12000LL << Drawings() << now << 12599LL << 0LL << 12000LL << 12000LL << true << true;
    QTest::newRow("600 ms after the end") << 0LL << 12000LL << Drawings() << now << 12600LL << 0LL << 12000LL << 12600LL << false << false;
    // There is no such tolerance at the start: one millisecond early already turns both flags off,
    // though the window is still reported.
    QTest::newRow("before the start") << 2000LL << 12000LL << Drawings() << now << 1999LL << 2000LL << 12000LL << 1999LL << false << false;
    // The window is the free gap around the current time, bounded by the neighbouring animations:
    // 4000 to 8000 here, not the whole scene.
    QTest::newRow("gap between animations") << 0LL << 12000LL << Drawings{{2000, 4000}, {8000, 9000}} << now << 5000LL << 4000LL << 8000LL << 5000LL << true << true;
    // A time inside an animation is moved to 300 ms behind its end: 3000 becomes 4000 + 300 =
    // 4300, and the window begins at 4000. The next two rows show that both end points count as
    // inside.
    QTest::newRow("inside an animation") << 0LL << 12000LL << Drawings{{2000, 4000}} << now << 3000LL << 4000LL << 12000LL << 4300LL << true << true;
    QTest::newRow("on an animation's start") << 0LL << 12000LL << Drawings{{2000, 4000}} << now << 2000LL << 4000LL << 12000LL << 4300LL << true << true;
    QTest::newRow("on an animation's end") << 0LL << 12000LL << Drawings{{2000, 4000}} << now << 4000LL << 4000LL << 12000LL << 4300LL << true << true;
    // A still takes up room although it has no length: at 5000 - 4701 = 299 ms the time is pushed
    // to 5300, while at exactly 300 ms it stays and the still becomes the window's end.
    QTest::newRow("still 299 ms away") << 0LL << 12000LL << Drawings{{5000, 5000}} << now << 4701LL << 5000LL << 12000LL << 5300LL << true << true;
    QTest::newRow("still 300 ms away") << 0LL << 12000LL << Drawings{{5000, 5000}} << now << 4700LL << 0LL << 5000LL << 4700LL << true << true;
    // The push is repeated: 3000 goes to 4300, which falls into the second animation and so goes
    // on to 6000 + 300 = 6300.
    QTest::newRow("from one animation into the next") << 0LL << 12000LL << Drawings{{2000, 4000}, {4100, 6000}} << now << 3000LL << 6000LL << 12000LL << 6300LL << true << true;
    // 11900 + 300 = 12200 lies behind the scene, so no window is left and both bounds are 0. The
    // tolerance after the end does not rescue a time that was pushed there.
    QTest::newRow("pushed past the scene's end") << 0LL << 12000LL << Drawings{{2000, 11900}} << now << 3000LL << 0LL << 0LL << 12200LL << false << false;
    // The gap is 4800 - 4000 = 800 ms long, enough for a drawing but not for an animation.
    QTest::newRow("gap shorter than 1000 ms") << 0LL << 12000LL << Drawings{{2000, 4000}, {4800, 6000}} << now << 4500LL << 4000LL << 4800LL << 4500LL << true << false;
    // The player has not caught up when the model is asked again.
    QTest::newRow("player stays behind") << 0LL << 12000LL << Drawings{{2000, 4000}, {4100, 6000}} << FakePlayer::NEVER << 3000LL << 6000LL << 12000LL << 6300LL << true << true;
    // Asked for 4300, this player reports 4260, and for 6300 it reports 6260. The expected 6300
    // shows that the search goes on from the time it asked for, not from the player's answer.
    QTest::newRow("player lags") << 0LL << 12000LL << Drawings{{2000, 4000}, {4100, 6000}} << FakePlayer::BEHIND << 3000LL << 6000LL << 12000LL << 6300LL << true << true;
    // clang-format on
}

void TestAnimRecorder::windowAndReady()
{
    QFETCH(qint64, tagStart);
    QFETCH(qint64, tagEnd);
    QFETCH(Drawings, drawings);
    QFETCH(FakePlayer::Follow, follow);
    QFETCH(qint64, position);
    QFETCH(qint64, windowStart);
    QFETCH(qint64, windowEnd);
    QFETCH(qint64, current);
    QFETCH(bool, drawingReady);
    QFETCH(bool, animationReady);

    Rig rig(tagStart, tagEnd, position);
    QVERIFY(rig.surface.ok);
    // Follow mode and stored drawings must be in place before the recorder is built, because its
    // constructor already searches for the window and may seek.
    rig.player.follow = follow;
    for (const auto& d : drawings)
        QVERIFY(rig.tag->addDrawingAnimation(drawing(d.first, d.second)));

    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
    // Whoever takes the document frees it; here nobody does.
    const auto freeDocument = qScopeGuard([&] { recorder.clearAnimation(); });
    // Read straight after construction, with no further call: the window and the flags are the
    // constructor's work.
    QCOMPARE(recorder.getWindowStart(), windowStart);
    QCOMPARE(recorder.getWindowEnd(), windowEnd);
    QCOMPARE(recorder.getCurrentTime(), current);
    QCOMPARE(recorder.isDrawingModeReady(), drawingReady);
    QCOMPARE(recorder.isAnimationModeReady(), animationReady);
    // Each move out of a drawing went to the model; nothing else did.
    QVERIFY(rig.player.seeks.size() <= drawings.size());
}

void TestAnimRecorder::steps_data()
{
    // A step is 500 ms. A stored time less than 50 ms from the target is handed to the model in
    // its place, while the recorder keeps the plain target: from 1000 the target is 1500, the
    // model gets 1520 and the current time is 1500.
    QTest::addColumn<QList<qint64>>("stored");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<qint64>("handed"); // to the state model; -1: not moved
    QTest::addColumn<qint64>("current");

    // clang-format off
    QTest::newRow("forward snaps to a stored time") << QList<qint64>{1000, 1520, 3000} << 1000LL << true << 1520LL << 1500LL;
    // 1550 - 1500 is exactly 50, which is just too far, so the model gets the target itself.
    QTest::newRow("forward: 50 ms is not near") << QList<qint64>{1000, 1550, 3000} << 1000LL << true << 1500LL << 1500LL;
    // 1480 is only 20 ms away, but the target 1500 lies past the last stored time, and there a
    // forward step does not snap.
    QTest::newRow("forward: not before the last stored") << QList<qint64>{1000, 1480} << 1000LL << true << 1500LL << 1500LL;
    // 11600 + 500 would be 12100; steps stop 100 ms before the window's end, at 11900.
    QTest::newRow("forward near the window end") << QList<qint64>() << 11600LL << true << 11900LL << 11900LL;
    // Even a step that cannot move is handed on: the model is asked for 11900 again and the frame
    // signal is still sent.
    QTest::newRow("forward at the window end stays") << QList<qint64>() << 11900LL << true << 11900LL << 11900LL;
    // 2000 - 500 = 1500, and 1480 is 20 ms away with an earlier stored time before it, so it is
    // taken.
    QTest::newRow("backward snaps to a stored time") << QList<qint64>{1000, 1480, 3000} << 2000LL << false << 1480LL << 1500LL;
    // 1400 - 500 = 900 lies before the first stored time, so it is used as it is.
    QTest::newRow("backward: not after the first stored") << QList<qint64>{1000, 2000} << 1400LL << false << 900LL << 900LL;
    // 400 - 500 would be -100; the lower limit is the window's start plus 100 ms.
    QTest::newRow("backward near the window start") << QList<qint64>() << 400LL << false << 100LL << 100LL;
    // clang-format on
}

void TestAnimRecorder::steps()
{
    QFETCH(QList<qint64>, stored);
    QFETCH(qint64, from);
    QFETCH(bool, forward);
    QFETCH(qint64, handed);
    QFETCH(qint64, current);

    Rig rig(0, 12000, 0);
    QVERIFY(rig.surface.ok);
    // Without an item on the view there would be nothing to store, and so no stored times to snap
    // to.
    rig.drawArrow();
    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
    const auto freeDocument = qScopeGuard([&] { recorder.clearAnimation(); });
    // Saving puts a key frame at the recorder's current time, so setting the time first plants the
    // wanted list.
    for (qint64 t : stored) {
        recorder.setCurrentTime(t);
        recorder.on_saveDrawing();
    }
    recorder.setCurrentTime(from);
    // Drops whatever the preparation asked of the player; the spy below is created this late for
    // the same reason, so both see the one step alone.
    rig.player.seeks.clear();
    QSignalSpy frames(&recorder, &kespCAnimationRecorder::sig_jumpToFrame);

    if (forward)
        recorder.on_jumpForward();
    else
        recorder.on_jumpBackward();
    QCOMPARE(rig.player.seeks, QList<qint64>{handed});
    QCOMPARE(recorder.getCurrentTime(), current);
    QCOMPARE(frames.size(), 1);
    // The signal carries the recorder's own time, not the snapped one that went to the model.
    QCOMPARE(frames.first().first().toLongLong(), current);
}

void TestAnimRecorder::playerKindZeroReadsBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("frame");
    // The step asks for 5000 + 500 = 5500 and the lagging player answers 5460. Kind 0 goes on with
    // the answer, kind 2 with the time it asked for.
    QTest::newRow("kind 0 takes the player's time") << 0 << 5460LL;
    QTest::newRow("kind 2 keeps its own") << 2 << 5500LL;
}

void TestAnimRecorder::playerKindZeroReadsBack()
{
    QFETCH(int, kind);
    QFETCH(qint64, frame);
    Rig rig(0, 12000, 5000);
    QVERIFY(rig.surface.ok);
    rig.player.follow = FakePlayer::BEHIND;
    rig.drawArrow();
    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::VIDEOPLAYERTYPE(kind), rig.surface.view, true);
    const auto freeDocument = qScopeGuard([&] { recorder.clearAnimation(); });
    QSignalSpy frames(&recorder, &kespCAnimationRecorder::sig_jumpToFrame);
    recorder.on_jumpForward();
    // Both kinds ask for the same time; they differ in what they believe afterwards. The exact
    // list also shows that building the recorder at a free time causes no seek.
    QCOMPARE(rig.player.seeks, QList<qint64>{5500});
    QCOMPARE(frames.first().first().toLongLong(), frame);
    // The step size setting changes nothing.
    recorder.on_animationStepSize(1000);
    recorder.on_jumpForward();
    // The next step starts from the time kept: 5460 + 500 = 5960 for kind 0, 5500 + 500 = 6000 for
    // kind 2. Had the setting counted, the step would be 1000.
    QCOMPARE(rig.player.seeks.last(), (kind == 0 ? 5460 : 5500) + 500);
}

void TestAnimRecorder::backwardStoresOnlyAfterAMove()
{
    Rig rig(0, 12000, 5000);
    QVERIFY(rig.surface.ok);
    kespCAnimationLineItem* arrow = rig.drawArrow();
    QVERIFY(arrow);
    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
    const auto freeDocument = qScopeGuard([&] { recorder.clearAnimation(); });
    kespCDrawingAnimation* document = recorder.getDrawingAnimation();
    QVERIFY(document);

    // The drawn arrow counts as moved until it is first stored.
    recorder.on_saveAnimation();
    // Storing also leaves the key frame on the item in the view, which is what keyTimes() reads
    // here.
    QCOMPARE(keyTimes(arrow), QList<qint64>{5000});
    recorder.on_jumpBackward();  // nothing moved: no key frame at 5000 again, step to 4500
    recorder.on_saveAnimation(); // nothing moved: nothing at 4500
    QCOMPARE(keyTimes(arrow), QList<qint64>{5000});
    QCOMPARE(document->getAnimationStart(), 5000);
    QCOMPARE(recorder.getCurrentTime(), 4500);

    // Forward stores the unchanged positions again, at the time before the step.
    recorder.on_jumpForward();
    // The first step stored 4500 and went to 5000; this one stores 5000 again and goes to 5500.
    // The key frame already there is not doubled.
    recorder.on_jumpForward();
    QCOMPARE(keyTimes(arrow), QList<qint64>({4500, 5000}));
    QCOMPARE(document->getAnimationStart(), 4500);
    // The end is still 5000 although the recorder stands at 5500: a time reached counts for the
    // document once something is stored there.
    QCOMPARE(document->getAnimationEnd(), 5000);
    QCOMPARE(recorder.getCurrentTime(), 5500);

    // Unlike on_saveAnimation(), this stores although nothing has moved.
    recorder.on_saveDrawing();
    QCOMPARE(keyTimes(arrow), QList<qint64>({4500, 5000, 5500}));
    // Storing the same arrow repeatedly adds key frames to one object, not further objects.
    QCOMPARE(document->getObjectList().size(), 1);
}

void TestAnimRecorder::jumpMovesTheItems()
{
    Rig rig(0, 12000, 5000);
    QVERIFY(rig.surface.ok);
    kespCAnimationLineItem* arrow = rig.drawArrow(QPoint(100, 100), QPoint(200, 100));
    QVERIFY(arrow);
    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
    const auto freeDocument = qScopeGuard([&] { recorder.clearAnimation(); });
    const QPointF first = arrow->getCurrentPosition();

    recorder.on_jumpForward(); // key frame at 5000, now 5500
    // The press has to hit the arrow, so it starts at the middle of its line, which runs from
    // (100, 100) to (200, 100).
    rig.dragItems(QPoint(150, 100), QPoint(150, 200));
    QVERIFY(arrow->isMovementDetected());
    const QPointF second = arrow->getCurrentPosition();
    QVERIFY2(qAbs(second.y() - first.y() - 100) <= 2, qPrintable(QString::number(second.y() - first.y())));
    // Kept now because the jump below moves the arrow away; it is needed to measure how far.
    const QRectF movedRect = arrow->sceneBoundingRect();

    recorder.on_jumpBackward(); // moved: key frame at 5500, back to 5000
    QCOMPARE(keyTimes(arrow), QList<qint64>({5000, 5500}));
    QCOMPARE(recorder.getCurrentTime(), 5000);
    QCOMPARE(arrow->getCurrentPosition(), first);
    // The item's outline on the scene must have gone back up by the same 100 pixels, not just the
    // position it reports.
    QVERIFY(qAbs(movedRect.center().y() - arrow->sceneBoundingRect().center().y() - 100) <= 2);

    recorder.on_jumpEnd(); // unconditional key frame at 5000, then window end - 100
    // The window is the whole scene, so its end less 100 ms is 12000 - 100 = 11900.
    QCOMPARE(recorder.getCurrentTime(), 11900);
    QCOMPARE(rig.player.seeks.last(), 11900);
    // Far from its key frames an item is left where it is.
    QCOMPARE(arrow->getCurrentPosition(), first);
}

void TestAnimRecorder::groupMembersGetTheKeyFrames()
{
    Rig rig(0, 12000, 3000);
    QVERIFY(rig.surface.ok);
    rig.surface.view->setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICS_CHAINCIRCLE);
    rig.surface.drag(QPoint(100, 100), QPoint(140, 120));
    rig.surface.drag(QPoint(250, 100), QPoint(290, 120));
    // The double-click ends the chain, at a spot well away from both circles.
    rig.surface.doubleClick(QPoint(500, 300));
    // Fetched before the arrow is drawn, which then becomes the newest entry of the undo stack.
    kespIAnimationObject* chain = rig.surface.top();
    QVERIFY(chain && chain->getType() == kespIAnimationObject::OBJ_OBJECT_GROUP);
    const QList<kespIAnimationObject*> members = chain->getAnimationObjectList();
    QCOMPARE(members.size(), 3);
    rig.drawArrow(QPoint(100, 250), QPoint(300, 250));

    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
    const auto freeDocument = qScopeGuard([&] { recorder.clearAnimation(); });
    recorder.on_saveDrawing();
    const QList<kespIAnimationObject*> copies = recorder.getDrawingAnimation()->getObjectList();
    // Three members and the arrow; the group itself would have made it five.
    QCOMPARE(copies.size(), 4);
    QStringList ids;
    for (kespIAnimationObject* copy : copies) {
        QVERIFY(copy->getType() != kespIAnimationObject::OBJ_OBJECT_GROUP);
        ids << copy->getId();
    }
    // A stored copy keeps the id of its original, which is how members are matched here. A member
    // that is neither line nor ellipse would give no key times and fail.
    for (kespIAnimationObject* member : members) {
        QVERIFY(ids.contains(member->getId()));
        QCOMPARE(keyTimes(member), QList<qint64>{3000});
    }
    QVERIFY(!ids.contains(chain->getId()));
}

void TestAnimRecorder::withoutViewNothingHappens()
{
    Rig rig(0, 12000, 5000);
    QVERIFY(rig.surface.ok);
    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, nullptr, true);
    QVERIFY(!recorder.getDrawingAnimation());
    // Readiness depends on the scene and the time, not on a view being attached.
    QVERIFY(recorder.isAnimationModeReady());
    QSignalSpy frames(&recorder, &kespCAnimationRecorder::sig_jumpToFrame);
    recorder.on_jumpForward();
    recorder.on_jumpBackward();
    recorder.on_jumpEnd();
    recorder.on_saveDrawing();
    QVERIFY(frames.isEmpty());
    QVERIFY(rig.player.seeks.isEmpty());
    QCOMPARE(recorder.getCurrentTime(), 5000);

    // A view that goes away during the recording is simply gone.
    auto* view = new kespCQtAVGraphicsPaint(QSize(640, 360), rig.surface.page.get(), false);
    // Attaching a view to a recorder that had none creates the document.
    recorder.setGraphicsPainter(view);
    QVERIFY(recorder.getDrawingAnimation());
    // Deleted while still attached: the recorder has to notice this by itself, or the next jump
    // would use a dangling pointer.
    delete view;
    recorder.on_jumpForward();
    QVERIFY(frames.isEmpty());
    // Frees the document created on attaching, which outlives the view.
    recorder.clearAnimation();
}

void TestAnimRecorder::recordingFlagAndDocument()
{
    Rig rig(0, 12000, 5000);
    QVERIFY(rig.surface.ok);
    QVERIFY(!rig.recording());
    kespCDrawingAnimation* document = nullptr;
    {
        kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
        QVERIFY(rig.recording());
        document = recorder.getDrawingAnimation();
        QVERIFY(document);
        // The scene size is the widget's size, while the video size is the frame size given to the
        // view and the path comes from the selected scene's video.
        QCOMPARE(document->getSceneSize(), rig.surface.view->size());
        QCOMPARE(document->getVideoSize(), QSize(640, 360));
        QCOMPARE(document->getVideoPath(), QStringLiteral("/videos/game.mp4"));
        // -1 stands for a document in which nothing has been stored yet.
        QCOMPARE(document->getAnimationStart(), -1);
        recorder.on_closeAnimationRecording();
        QVERIFY(!rig.recording());
        // Switched on by someone else after the close, so that the end of this block shows whether
        // the destructor touches the flag again.
        rig.model->setAnimationRecording(true);
    }
    // Closed once, the recorder leaves the flag to whoever set it since.
    QVERIFY(rig.recording());
    rig.model->setAnimationRecording(false);
    {
        kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
        QVERIFY(rig.recording());
        // Here the recorder is destroyed without being closed, and its destructor has to switch
        // the flag off. The document is freed first because the destructor does not do it.
        recorder.clearAnimation();
    }
    QVERIFY(!rig.recording());
    // Destroying the recorder leaves its document to whoever took it.
    QCOMPARE(document->getObjectList().size(), 0);
    delete document;

    // The state model may go first.
    auto recorder = std::make_unique<kespCAnimationRecorder>(rig.model.get(), kespIVideoPlayer::MPV,
                                                             rig.surface.view, true);
    recorder->clearAnimation();
    QVERIFY(!recorder->getDrawingAnimation());
    // The recorder now outlives its model; the jump and the destruction below must both manage
    // without it.
    rig.model.reset();
    recorder->on_jumpForward();
    recorder.reset();
}

void TestAnimRecorder::idleWithoutSceneOrVideo()
{
    {
        // The tag exists but has no video, which makes the recorder as idle as no selected scene:
        // no document, no recording flag.
        Rig rig(0, 12000, 5000, false);
        QVERIFY(rig.surface.ok);
        kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
        QVERIFY(!recorder.isAnimationModeReady());
        QVERIFY(!recorder.isDrawingModeReady());
        QVERIFY(!recorder.getDrawingAnimation());
        QVERIFY(!rig.recording());
        // Attaching a view later does not make up for the missing video.
        recorder.setGraphicsPainter(rig.surface.view);
        QVERIFY(!recorder.getDrawingAnimation());
    }
    Rig rig(0, 12000, 5000);
    QVERIFY(rig.surface.ok);
    // The rig selects a scene by itself, so it has to be taken back before the recorder is built.
    rig.model->on_noActiveTagElement();
    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
    QVERIFY(!recorder.isAnimationModeReady());
    QVERIFY(!recorder.isDrawingModeReady());
    QVERIFY(!recorder.getDrawingAnimation());
    QCOMPARE(recorder.getWindowStart(), 0);
    QCOMPARE(recorder.getWindowEnd(), 0);
    QVERIFY(!rig.recording());
    kespCAnimationRecorder noModel(nullptr, kespIVideoPlayer::MPV, rig.surface.view, true);
    QVERIFY(!noModel.isDrawingModeReady());
}

void TestAnimRecorder::newViewReplacesTheDocument()
{
    Rig rig(0, 12000, 5000);
    QVERIFY(rig.surface.ok);
    rig.drawArrow();
    kespCAnimationRecorder recorder(rig.model.get(), kespIVideoPlayer::MPV, rig.surface.view, true);
    const auto freeDocument = qScopeGuard([&] { recorder.clearAnimation(); });
    recorder.on_saveDrawing();
    const QList<kespIAnimationObject*> copies = recorder.getDrawingAnimation()->getObjectList();
    QCOMPARE(copies.size(), 1);
    // The guarded pointer turns null when the copy is deleted, which makes the deletion visible.
    // The cast gives null for an object that is no QObject, hence the check that follows.
    QPointer<QObject> copy(dynamic_cast<QObject*>(copies.first()));
    QVERIFY(copy);

    // Another size than the first view's 640 by 360, so that the new document's video size tells
    // which view it was made for.
    auto* second = new kespCQtAVGraphicsPaint(QSize(320, 240), rig.surface.page.get(), false);
    recorder.setGraphicsPainter(second);
    // The replaced document went with its copies.
    QVERIFY(!copy);
    kespCDrawingAnimation* document = recorder.getDrawingAnimation();
    QVERIFY(document);
    QCOMPARE(document->getVideoSize(), QSize(320, 240));
    QCOMPARE(document->getAnimationStart(), -1);
    // Detaching keeps the document.
    recorder.setGraphicsPainter(nullptr);
    QCOMPARE(recorder.getDrawingAnimation(), document);
    // The guard at the end of the test calls this a second time, so clearing an already cleared
    // recorder has to be harmless.
    recorder.clearAnimation();
    delete second;
}

// Two classes in this source declare Q_OBJECT, so the moc output is included at the end, where
// both definitions are known.
KESP_TEST_MAIN(TestAnimRecorder)
#include "test_animrecorder.moc"
