// The player's container under X with libmpv and a generated clip: the
// drawing page on a grabbed still with its bar and keys, the board page
// with its bar, the snapshot pictures and the frame files.
#define QTEST_QPA_MOUSE_HANDLING

#include "kespCAnimationRecorder.h"
#include "kespCDrawMainControlBar.h"
#include "kespCDrawingAnimation.h"
#include "kespCDrawingVideoOverlay.h"
#include "kespCFrameVideoOverlay.h"
#include "kespCQtAVGraphicsPaint.h"
#include "kespCTacticControlBar.h"
#include "kespCTacticWidget.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCmpvVideoWidget.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"
#include "playerTestRig.h"

#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>

namespace {

const int kWait = kPlayerWait;

QString framePath(const QString& clip, qint64 ms)
{
    return kespCStdTempFolderConfig::getInstance()->getPath() + QLatin1Char('/') + QFileInfo(clip).fileName()
           + QStringLiteral("_frame_") + QString::number(ms) + QStringLiteral(".jpg");
}

QStringList frameFiles()
{
    return QDir(kespCStdTempFolderConfig::getInstance()->getPath())
        .entryList(QStringList{QStringLiteral("*_frame_*.jpg")}, QDir::Files);
}

// A stroke over the drawing view, pressed, moved and released as a user does.
void stroke(kespCQtAVGraphicsPaint* view, QPoint from, QPoint to)
{
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(vp, from + (to - from) * i / 8);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
}

int pixelsNear(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (kespColorDistance(image.pixelColor(x, y), colour) < 60)
                ++n;
    return n;
}

bool noticeShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("kespPlayerNotice") && w->isVisible())
            return true;
    return false;
}

// Closes the player's message boxes; returns their texts.
QStringList takeNotices()
{
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("kespPlayerNotice") && w->isVisible()) {
            for (QLabel* label : w->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            w->close();
        }
    }
    return texts;
}

// Closes the player's message boxes; returns the text of the last one
// (empty when none is open).
QString takeNotice()
{
    QString text;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("kespPlayerNotice") && w->isVisible()) {
            for (QLabel* label : w->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    text = label->text();
            w->close();
        }
    }
    return text;
}

void shot(QWidget* w, const QString& name)
{
    if (qEnvironmentVariableIsSet("KESP_SHOT_DIR"))
        w->grab().save(qEnvironmentVariable("KESP_SHOT_DIR") + QLatin1Char('/') + name);
}

} // namespace

class TestVideoContainer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pages();
    void drawingOnAStill();
    void drawingAtTheStart();
    void oneSetOfShortcuts();
    void drawingKeys_data();
    void drawingKeys();
    void snapshotPictures();
    void snapshotFiles();
    void clearKeepsTheStill();
    void board();
    void layersOverANewRenderWidget_data();
    void layersOverANewRenderWidget();
    void boardWithoutVideo();
    void failedGrab();
    void animationRoad();
    void framesGoneWithThePlayer();

private:
    QString m_clip;
    std::unique_ptr<PlayerRig> m_rig;
    kespCmpvVideoWidget* m_box = nullptr;
};

void TestVideoContainer::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    kespClipSpec spec;
    spec.name = QStringLiteral("game.mp4");
    spec.seconds = 6.0;
    m_clip = kespMakeClip(kespTestRoot() + QStringLiteral("/clips"), spec);
    QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespCStdTempFolderConfig::getInstance()->getPath()));
}

void TestVideoContainer::init()
{
    m_rig.reset(new PlayerRig(false, QSize(960, 540)));
    m_box = m_rig->player->videoWidget();
    // The main view leaves drawing mode when the player asks it to.
    connect(m_rig->player, &kespCmpvPlayer::disablePaint_signal, m_rig->player, &kespCmpvPlayer::disablePainting);
    QVERIFY(QTest::qWaitForWindowExposed(m_rig->main.get()));
}

void TestVideoContainer::cleanup()
{
    takeNotice();
    m_rig.reset();
    m_box = nullptr;
}

void TestVideoContainer::pages()
{
    QStackedWidget* stack = m_box->stack();
    QCOMPARE(stack->count(), 3);
    QCOMPARE(stack->widget(0), static_cast<QWidget*>(m_rig->gl()));
    QCOMPARE(stack->widget(1), static_cast<QWidget*>(m_box->stillPage()));
    QCOMPARE(stack->widget(2), static_cast<QWidget*>(m_box->getTacticsWidget()));
    QCOMPARE(stack->currentIndex(), 0);
    QCOMPARE(m_rig->player->getTacticWidget(), m_box->getTacticsWidget());
    QCOMPARE(m_rig->player->getTacticControlBar(), m_box->getTacticControlBar());
    QVERIFY(!m_box->getDrawControlBar()->isVisible());
    QVERIFY(!m_box->getTacticControlBar()->isVisible());
    QCOMPARE(m_box->sizeHint(), QSize(480, 270));
    QCOMPARE(m_box->focusPolicy(), Qt::StrongFocus);

    // Without its render widget the stack holds two pages: no board then.
    m_box->clearMpvWidgetInterface();
    QCOMPARE(stack->count(), 2);
    m_box->setTactics(true);
    QCOMPARE(stack->currentIndex(), 0);
    m_box->setMpvWidgetInterface(m_rig->mpv()->getMpvGlWidget());
    QCOMPARE(stack->widget(0), static_cast<QWidget*>(m_rig->gl()));
    m_box->setTactics(false); // the board is not shown: nothing
    QCOMPARE(stack->currentIndex(), 0);
}

void TestVideoContainer::drawingOnAStill()
{
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(2000);
    const QString file = framePath(m_clip, 2000);
    QVERIFY(!QFileInfo::exists(file));

    QCOMPARE(m_rig->player->enablePainting(-1), qint64(2000));
    // The frame at 2000 ms, grabbed into the work folder, is the still, and
    // the player stands on it.
    QVERIFY(QFileInfo::exists(file));
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->now(), qint64(2000), kWait);
    QCOMPARE(m_box->stack()->currentIndex(), 1);
    kespCFrameVideoOverlay* still = m_box->getFrameOverlay();
    QVERIFY(still && still->isVisible());
    QVERIFY(!still->pixmap(Qt::ReturnByValue).isNull());
    const QImage expected = kespFrameImage(m_clip, 2.0);
    const QImage shown = still->pixmap(Qt::ReturnByValue).toImage().scaled(expected.size(), Qt::IgnoreAspectRatio,
                                                                           Qt::SmoothTransformation);
    int distance = 0;
    for (int y = 12; y < 240; y += 24)
        for (int x = 16; x < 320; x += 32)
            distance += kespColorDistance(shown.pixelColor(x, y), expected.pixelColor(x, y));
    QVERIFY2(distance / 100 < 30, qPrintable(QString::number(distance / 100)));
    // Letterboxed: 4:3 in a 16:9 area, centred.
    const QRect frame = still->getFrameRect();
    QCOMPARE(frame.height(), m_box->stack()->height());
    QVERIFY(qAbs(frame.center().x() - m_box->stack()->width() / 2) <= 1);

    kespCQtAVGraphicsPaint* view = m_box->getGraphicsPaint();
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->parentWidget(), static_cast<QWidget*>(m_box->stack()));
    QCOMPARE(view->geometry(), still->geometry());
    // The bar at the right edge, vertically centred.
    kespCDrawMainControlBar* bar = m_box->getDrawControlBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->x() + bar->width(), m_box->width());
    QVERIFY(qAbs(bar->geometry().center().y() - m_box->height() / 2) <= 1);
    QCOMPARE(m_box->drawingShortcutCount(), 7);
    QTest::qWait(200);
    shot(m_rig->main.get(), QStringLiteral("container_drawing.png"));

    m_rig->player->disablePainting();
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(frameFiles().isEmpty());
    QCOMPARE(m_box->stack()->currentIndex(), 0);
    QVERIFY(!m_box->getGraphicsPaint());
    QVERIFY(!m_box->getFrameOverlay());
    QVERIFY(!bar->isVisible());
    QCOMPARE(m_box->drawingShortcutCount(), 0);
}

void TestVideoContainer::drawingAtTheStart()
{
    // At the model's time 0 (just opened) the still is the player's own
    // time, and nothing is sought.
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setStopState(true);
    m_rig->model.setStopState(false); // paused at 0
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->now(), qint64(0), kWait);
    QCOMPARE(m_rig->model.getCurrentPlayBackTime(), qint64(0));
    QSignalSpy times(&m_rig->model, &kespCVideoPlayerStateModel::updateTime);
    const qint64 at = m_rig->player->enablePainting(-1);
    QCOMPARE(at, m_rig->now());
    QVERIFY(QFileInfo::exists(framePath(m_clip, at)));
    QCOMPARE(times.count(), 0);
    // Playback starting ends drawing through the main view.
    m_rig->model.setPPState(true);
    QVERIFY(!m_box->isPainting());
    QVERIFY(frameFiles().isEmpty());
}

void TestVideoContainer::oneSetOfShortcuts()
{
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(1000);
    auto ours = [this] { return m_box->findChildren<QShortcut*>().size(); };
    for (int i = 0; i < 3; ++i)
        m_rig->player->enablePainting(-1);
    QCOMPARE(m_box->drawingShortcutCount(), 7);
    QCOMPARE(ours(), 7);
    for (QShortcut* s : m_box->findChildren<QShortcut*>()) {
        QVERIFY(!s->autoRepeat()); // a held key chooses its tool once
        QCOMPARE(s->context(), Qt::WidgetWithChildrenShortcut);
    }
    // The same time twice: one file name, and nothing left afterwards.
    QCOMPARE(frameFiles(), QStringList{QFileInfo(framePath(m_clip, 1000)).fileName()});
    for (int i = 0; i < 3; ++i) {
        m_rig->player->disablePainting();
        QCOMPARE(ours(), 0);
        m_rig->player->enablePainting(-1);
        QCOMPARE(ours(), 7);
    }
    m_rig->player->setTacticsMode(true);
    QCOMPARE(ours(), 7);
    m_rig->player->disablePainting();
    QCOMPARE(ours(), 0);
    QVERIFY(frameFiles().isEmpty());
}

void TestVideoContainer::drawingKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("toolGroup");
    QTest::addColumn<bool>("windowKey"); // the main window binds it too

    QTest::newRow("T") << int(Qt::Key_T) << 50 << true;
    QTest::newRow("S") << int(Qt::Key_S) << 40 << true;
    QTest::newRow("M") << int(Qt::Key_M) << 70 << true;
    QTest::newRow("L") << int(Qt::Key_L) << 20 << false;
}

void TestVideoContainer::drawingKeys()
{
    QFETCH(int, key);
    QFETCH(int, toolGroup);
    QFETCH(bool, windowKey);

    // Window shortcuts of the main view on the same keys (tactics, snapshot, sound).
    int windowHits = 0;
    for (Qt::Key k : {Qt::Key_T, Qt::Key_S, Qt::Key_M}) {
        auto* s = new QShortcut(QKeySequence(k), m_rig->main.get());
        connect(s, &QShortcut::activated, [&windowHits] { ++windowHits; });
    }
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(1000);
    m_rig->player->enablePainting(-1);
    // Other test programs share the X server: Qt is told which window is active.
    QApplication::setActiveWindow(m_rig->main.get());
    m_box->getGraphicsPaint()->setFocus();
    QTRY_VERIFY(m_box->getGraphicsPaint()->hasFocus());
    kespCDrawMainControlBar* bar = m_box->getDrawControlBar();
    bar->buttonClickedSlot(0);

    QTest::keyClick(m_box->getGraphicsPaint(), Qt::Key(key));
    QCOMPARE(bar->getCurrentId(), toolGroup);
    QCOMPARE(windowHits, 0);

    // After drawing the window has its keys again.
    m_rig->player->disablePainting();
    m_rig->player->setFocus();
    QTest::keyClick(m_rig->player, Qt::Key(key));
    QCOMPARE(windowHits, windowKey ? 1 : 0);
}

void TestVideoContainer::snapshotPictures()
{
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(3000);
    // Without drawing: the whole video area.
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->gl()->drawsLogo(), kWait);
    QCOMPARE(m_box->getSnapShot().size(), m_box->stack()->size());

    m_rig->player->enablePainting(-1);
    kespCQtAVGraphicsPaint* view = m_box->getGraphicsPaint();
    m_box->getDrawControlBar()->buttonClickedSlot(0); // freehand, red
    stroke(view, QPoint(20, 20), QPoint(view->width() - 20, view->height() - 20));
    QTest::qWait(100);
    // While drawing: exactly the still with the drawing, no bar.
    const QPixmap picture = m_box->getSnapShot();
    QCOMPARE(picture.size(), m_box->getFrameOverlay()->getFrameRect().size());
    QVERIFY(pixelsNear(picture.toImage(), Qt::red) > 100);
    QVERIFY(m_box->getDrawControlBar()->isVisible());
    shot(m_box, QStringLiteral("container_drawn.png"));
}

void TestVideoContainer::snapshotFiles()
{
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(1000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->gl()->drawsLogo(), kWait);
    const QString folder = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                                    + QStringLiteral("/kespScreenShots"));
    QDir(folder).removeRecursively();
    QSignalSpy saved(m_rig->player, &kespCmpvPlayer::sig_snapShotSaved);
    // Two in one second: two files.
    m_rig->player->makeSnapShot(QString());
    m_rig->player->makeSnapShot(QString());
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, kWait);
    QVERIFY(saved.at(0).at(0).toBool() && saved.at(1).at(0).toBool());
    QVERIFY(saved.at(0).at(1).toString() != saved.at(1).at(1).toString());
    const QStringList files = QDir(folder).entryList(QStringList{QStringLiteral("*_game*.png")}, QDir::Files);
    QCOMPARE(files.size(), 2);
    QCOMPARE(QImage(saved.at(0).at(1).toString()).size(), m_box->stack()->size());

    // A folder that does not exist is not made; the user is told.
    saved.clear();
    const QString missing = kespTestRoot() + QStringLiteral("/no/such/folder");
    m_rig->player->makeSnapShot(missing);
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, kWait);
    QCOMPARE(saved.first().at(0).toBool(), false);
    QVERIFY(!QFileInfo::exists(missing));
    QTRY_VERIFY(noticeShown());
    QCOMPARE(takeNotice(), QStringLiteral("Das Bildschirmfoto konnte nicht gespeichert werden."));
}

void TestVideoContainer::clearKeepsTheStill()
{
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(2000);
    m_rig->player->enablePainting(-1);
    kespCQtAVGraphicsPaint* view = m_box->getGraphicsPaint();
    m_box->getDrawControlBar()->buttonClickedSlot(20); // a line
    stroke(view, QPoint(30, 30), QPoint(200, 150));
    QCOMPARE(view->getStackSize(), 1);
    QVERIFY(m_box->getDrawControlBar()->getUndoButton()->isEnabled());

    m_box->getDrawControlBar()->getClearOrCloseButton()->click();
    QCOMPARE(view->getStackSize(), 0);
    QVERIFY(!QFileInfo::exists(framePath(m_clip, 2000)));
    QVERIFY(m_box->getFrameOverlay() && m_box->getFrameOverlay()->isVisible());
    QVERIFY(!m_box->getFrameOverlay()->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(m_box->stack()->currentIndex(), 1);
}

void TestVideoContainer::board()
{
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(1000);
    kespCTacticControlBar* tacticBar = m_box->getTacticControlBar();
    m_rig->player->setTacticsMode(true);
    QCOMPARE(m_box->stack()->currentIndex(), 2);
    QVERIFY(tacticBar->isVisible());
    // It slides in from the left edge within 100 ms, vertically centred.
    QTRY_COMPARE(tacticBar->x(), 0);
    QVERIFY(qAbs(tacticBar->geometry().center().y() - m_rig->player->height() / 2) <= 1);
    shot(m_rig->main.get(), QStringLiteral("container_board.png"));

    // A snapshot in tactics mode is the board.
    QCOMPARE(m_box->getDrawing().size(), m_box->getTacticsWidget()->size());
    QSignalSpy saved(m_rig->player, &kespCmpvPlayer::sig_snapShotSaved);
    m_rig->player->makeSnapShot(kespTestRoot());
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, kWait);
    QCOMPARE(QImage(saved.first().at(1).toString()).size(), m_box->getTacticsWidget()->size());

    // Drawing on the board: no still under it; the snapshot holds the
    // drawing but neither bar, and both bars are back afterwards.
    m_rig->player->enablePainting(-1);
    QCOMPARE(m_box->stack()->currentIndex(), 2);
    QVERIFY(!m_box->getFrameOverlay());
    QVERIFY(frameFiles().isEmpty());
    kespCQtAVGraphicsPaint* view = m_box->getGraphicsPaint();
    QVERIFY(view && view->isVisible());
    m_box->getDrawControlBar()->buttonClickedSlot(0);
    m_box->getDrawControlBar()->buttonClickedSlot(0);
    stroke(view, QPoint(10, 10), QPoint(view->width() - 10, view->height() - 10));
    QTest::qWait(100);
    const QPixmap drawn = m_box->getDrawing();
    QCOMPARE(drawn.size(), m_box->getTacticsWidget()->size());
    QVERIFY(pixelsNear(drawn.toImage(), Qt::red) > 100);
    QVERIFY(tacticBar->isVisible());
    QVERIFY(m_box->getDrawControlBar()->isVisible());
    // Neither bar is in the picture: where they stand it shows the board.
    const QImage image = drawn.toImage();
    const QImage boardOnly = m_box->getTacticsWidget()->grab().toImage();
    for (const QWidget* bar : {static_cast<QWidget*>(tacticBar), static_cast<QWidget*>(m_box->getDrawControlBar())}) {
        const QPoint middle = bar->geometry().center();
        QVERIFY(kespColorDistance(image.pixelColor(middle), boardOnly.pixelColor(middle)) < 30);
    }
    shot(m_rig->main.get(), QStringLiteral("container_board_drawing.png"));

    // Leaving the board while drawing ends drawing.
    QSignalSpy left(m_rig->player, &kespCmpvPlayer::disablePaint_signal);
    m_rig->player->setTacticsMode(false);
    QCOMPARE(left.count(), 1);
    QVERIFY(!m_box->isPainting());
    QCOMPARE(m_box->stack()->currentIndex(), 0);
    QVERIFY(!tacticBar->isVisible());
    QVERIFY(!m_box->getDrawControlBar()->isVisible());

    // Playback starting leaves the board.
    m_rig->player->setTacticsMode(true);
    m_rig->model.setPPState(true);
    QCOMPARE(m_box->stack()->currentIndex(), 0);
}

void TestVideoContainer::layersOverANewRenderWidget_data()
{
    // The page shown when the render widget is replaced (B does so): the
    // still with the drawing, the board with the drawing, and the video
    // page, over which a drawing's layers lie as well.
    QTest::addColumn<int>("page");
    QTest::newRow("still") << 1;
    QTest::newRow("board") << 2;
    QTest::newRow("video") << 0;
}

void TestVideoContainer::layersOverANewRenderWidget()
{
    QFETCH(int, page);
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(2000);
    if (page == 2)
        m_rig->player->setTacticsMode(true);
    m_rig->player->enablePainting(-1);
    kespCQtAVGraphicsPaint* view = m_box->getGraphicsPaint();
    QVERIFY(view);
    m_box->getDrawControlBar()->buttonClickedSlot(0);
    m_box->getDrawControlBar()->buttonClickedSlot(0);
    stroke(view, QPoint(10, 10), QPoint(view->width() - 10, view->height() - 10));
    if (page == 0)
        m_box->showKespLogo(true);
    QCOMPARE(m_box->stack()->currentIndex(), page);

    // A new render widget, as the player makes one.
    QWidget* before = m_rig->gl();
    m_box->clearMpvWidgetInterface();
    m_rig->mpv()->setWidgetType(Helpers::GlHostedMpvWidget);
    m_box->setMpvWidgetInterface(m_rig->mpv()->getMpvGlWidget());
    QVERIFY(m_rig->gl() != before);
    QCOMPARE(m_box->stack()->currentIndex(), page);

    // The still and the drawing lie above every page, the new one too...
    QStackedWidget* stack = m_box->stack();
    QList<QWidget*> layers{view};
    if (m_box->getFrameOverlay())
        layers << m_box->getFrameOverlay();
    QCOMPARE(layers.size(), page == 2 ? 1 : 2);
    const QObjectList order = stack->children();
    for (QWidget* layer : layers) {
        QCOMPARE(layer->parentWidget(), static_cast<QWidget*>(stack));
        for (int i = 0; i < stack->count(); ++i)
            QVERIFY2(order.indexOf(layer) > order.indexOf(stack->widget(i)), qPrintable(QString::number(i)));
    }
    // ...so the drawing is what shows (polled: on a busy shared display a
    // grab right after the swap has come without it).
    QTRY_VERIFY_WITH_TIMEOUT(pixelsNear(stack->grab().toImage(), Qt::red) > 100, kWait);
    m_rig->player->disablePainting();
}

void TestVideoContainer::boardWithoutVideo()
{
    m_rig->player->setTacticsMode(true);
    m_rig->player->enablePainting(-1);
    kespCQtAVGraphicsPaint* view = m_box->getGraphicsPaint();
    QVERIFY(view);
    QCOMPARE(view->getVideoSize(), m_box->getTacticsWidget()->size());
    QCOMPARE(view->parentWidget(), static_cast<QWidget*>(m_box));
    QVERIFY(!m_box->getFrameOverlay() || m_box->getFrameOverlay()->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(takeNotice().isEmpty()); // nothing to grab is no failure
    m_rig->player->disablePainting();
    QVERIFY(!m_box->getGraphicsPaint());
}

void TestVideoContainer::failedGrab()
{
    // A file that is no video: ffmpeg fails, the user is told, the still is
    // empty and drawing goes on without it.
    const QString broken = kespTestRoot() + QStringLiteral("/clips/broken.mp4");
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no video in here");
    f.close();
    kespCVideo video(broken);
    m_rig->model.setCurrentVideo(&video);
    m_rig->player->enablePainting(-1);
    // The player may have said meanwhile that the file does not play: the
    // grab lets the window take its events while it waits.
    QTRY_VERIFY(noticeShown());
    const QStringList notices = takeNotices();
    QVERIFY2(notices.contains(QStringLiteral("Das Standbild für die Zeichnung konnte nicht erstellt werden.")),
             qPrintable(notices.join(QStringLiteral(" | "))));
    QVERIFY(m_box->getGraphicsPaint());
    QVERIFY(m_box->isPainting());
    QVERIFY(frameFiles().isEmpty());
    m_rig->player->disablePainting();
    QVERIFY(frameFiles().isEmpty());
    m_rig->model.setCurrentVideo(nullptr);
}

void TestVideoContainer::animationRoad()
{
    // An animation recording over a marked scene (the drawing bar the
    // player builds never starts one): its keys, a step, the save, and the
    // window's transport key meanwhile.
    qRegisterMetaType<kespCDrawingAnimation*>();
    int spaceHits = 0;
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), m_rig->main.get());
    connect(space, &QShortcut::activated, [&spaceHits] { ++spaceHits; });
    QVERIFY(m_rig->open(m_clip));
    kespCTagElement scene(m_rig->video.get(), new kespCTagId(1), 1000, 5000, new QList<kespICategory*>(), QString(),
                          false);
    m_rig->model.on_selectedTagElement(&scene);
    m_rig->model.setCurrentPlayBackTime(2000);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->now(), qint64(2000), kWait);
    m_rig->player->enablePainting(-1);
    kespCQtAVGraphicsPaint* view = m_box->getGraphicsPaint();
    m_box->getDrawControlBar()->buttonClickedSlot(20);
    stroke(view, QPoint(40, 40), QPoint(200, 160));
    QCOMPARE(view->getStackSize(), 1);

    QVERIFY(QMetaObject::invokeMethod(m_box, "on_startAnimationRecording"));
    QVERIFY(m_box->getAnimationRecorder());
    QVERIFY(m_box->getAnimationRecorder()->isAnimationModeReady());
    QCOMPARE(m_box->drawingShortcutCount(), 10);
    QVERIFY(!space->isEnabled());
    // Again: no second set of keys.
    QVERIFY(QMetaObject::invokeMethod(m_box, "on_startAnimationRecording"));
    QCOMPARE(m_box->drawingShortcutCount(), 10);

    // Space steps the recording forward, not the window's transport.
    QApplication::setActiveWindow(m_rig->main.get());
    m_box->setFocus();
    QTRY_VERIFY(m_box->hasFocus());
    QTest::keyClick(m_box, Qt::Key_Space);
    QCOMPARE(spaceHits, 0);
    // The player may report the frame it shows (the one that holds 2.5 s,
    // a frame time on) while the step's still is grabbed.
    QTRY_VERIFY(qAbs(m_rig->model.getCurrentPlayBackTime() - 2500) <= 40);
    QCOMPARE(m_box->getDrawingTime(), qint64(2500));

    QSignalSpy saved(m_box, &kespCmpvVideoWidget::sig_saveDrawingAnimation);
    QVERIFY(QMetaObject::invokeMethod(m_box, "on_saveAnimation"));
    QCOMPARE(saved.count(), 1);
    std::unique_ptr<kespCDrawingAnimation> recording(saved.first().first().value<kespCDrawingAnimation*>());
    QVERIFY(recording);
    QCOMPARE(recording->getAnimationStart(), qint64(2000)); // the key frame before the step
    QVERIFY(!m_box->getAnimationRecorder());
    QCOMPARE(m_box->drawingShortcutCount(), 0);
    QVERIFY(space->isEnabled());
    QVERIFY(m_rig->model.getState() != kespCVideoPlayerStateModel::PLAYING);
    m_rig->model.setPPState(true); // the recording lock is off again
    QCOMPARE(m_rig->model.getState(), kespCVideoPlayerStateModel::PLAYING);
    m_rig->model.on_noActiveTagElement();
}

void TestVideoContainer::framesGoneWithThePlayer()
{
    QVERIFY(m_rig->open(m_clip));
    m_rig->model.setCurrentPlayBackTime(2000);
    m_rig->player->enablePainting(-1);
    QVERIFY(QFileInfo::exists(framePath(m_clip, 2000)));
    m_rig.reset(); // the application ends while drawing
    QVERIFY(frameFiles().isEmpty());
}

KESP_TEST_MAIN(TestVideoContainer)
#include "test_videocontainer.moc"
