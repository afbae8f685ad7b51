// The main view with the real player, libmpv, ffmpeg and the export service
// on a generated clip, driven by keys and the mouse as a user drives it:
// opening, play/pause, seeks, drawing, the tactic board, wheel scrubbing,
// and the export of a marked scene with its outcome, also with a failing
// ffmpeg. Screenshots go to $KESP_SHOT_DIR when it is set.
// Mouse moves carry the held button only through the window system's path.
#define QTEST_QPA_MOUSE_HANDLING
#include "kespCConfig.h"
#include "kespCDrawMainControlBar.h"
#include "kespCDrawingObject.h"
#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCEasyPlayerControlWidget.h"
#include "kespCEasyVideoWidget.h"
#include "kespCExportProgressWidget.h"
#include "kespCExportWidget.h"
#include "kespCPlayrateSlider.h"
#include "kespCPushButton.h"
#include "kespCQtAVGraphicsPaint.h"
#include "kespCSeekSlider.h"
#include "kespCTacticControlBar.h"
#include "kespCTacticWidget.h"
#include "kespCTimeLineEdit.h"
#include "kespCToolResolver.h"
#include "kespCVideo.h"
#include "kespCVideoPlayerStateModel.h"
#include "kespCmpvCore.h"
#include "kespCmpvPlayer.h"
#include "kespCmpvVideoWidget.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QShortcut>
#include <QTime>
#include <QTimer>
#include <QWheelEvent>

#include <csignal>
#include <functional>

using Model = kespCVideoPlayerStateModel;
using Bar = kespCEasyPlayerControlWidget;

namespace {
// The main window is taken from the screen, so that the OpenGL picture is
// what a user sees; dialogs render themselves (the screen may not show them
// yet).
void shot(QWidget* w, const QString& name, bool fromScreen = false)
{
    const QString dir = qEnvironmentVariable("KESP_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    const QString file = dir + "/" + name + ".png";
    if (!fromScreen) {
        w->grab().save(file);
        return;
    }
    QTest::qWait(300);
    const QRect r = w->frameGeometry();
    w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
}

// The whole screen, dialogs over the main window.
void screenShot(const QString& name)
{
    const QString dir = qEnvironmentVariable("KESP_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/" + name + ".png");
}

// All label texts of a dialog, joined by line breaks.
QString texts(QWidget* w)
{
    QStringList all;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w))
            all << l->text();
    return all.join('\n');
}

kespCExportProgressWidget* visibleProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<kespCExportProgressWidget*>(w); p && p->isVisible())
            return p;
    }
    return nullptr;
}

QList<kespCExportProgressWidget*> visibleProgresses()
{
    QList<kespCExportProgressWidget*> all;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<kespCExportProgressWidget*>(w); p && p->isVisible())
            all << p;
    }
    return all;
}

// The player's message box while it is open, else none.
QWidget* playerNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("kespPlayerNotice") && w->isVisible())
            return w;
    return nullptr;
}

// An ffmpeg for the export service: a script with the body, used until
// the next call with an empty body.
void useFfmpegScript(const QString& name, const QByteArray& body)
{
    if (body.isEmpty()) {
        qunsetenv("KESP_FFMPEG");
        kespCToolResolver::resetCache();
        return;
    }
    const QString script = kespTestRoot() + QStringLiteral("/") + name;
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(script));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    qputenv("KESP_FFMPEG", script.toLocal8Bit());
    kespCToolResolver::resetCache();
}

// The clip in another container and codecs, as cameras and recorders
// write them; empty when ffmpeg failed.
QString converted(const QString& clip, const QString& target, const QStringList& codecs)
{
    QFile::remove(target);
    QProcess ffmpeg;
    ffmpeg.start(kespTestFfmpeg(), QStringList{"-hide_banner", "-loglevel", "error", "-y", "-i", clip} + codecs
                                       + QStringList{target});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg: %s", ffmpeg.readAllStandardError().constData());
        return QString();
    }
    return target;
}

// A faststart copy of the clip (its index at the front), cut off behind the
// index after the given share of its data (0: right behind the index, where
// libmpv opens it and finds nothing to play).
QString truncatedAfterItsIndex(const QString& clip, const QString& target, double share = 0.0)
{
    const QString whole = converted(clip, target + QStringLiteral(".ganz.mp4"),
                                    {"-c", "copy", "-movflags", "+faststart"});
    QFile in(whole);
    if (whole.isEmpty() || !in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = in.readAll();
    const int moov = bytes.indexOf("moov");
    const int mdat = bytes.indexOf("mdat");
    if (moov < 0 || mdat < moov)
        return QString();
    const int keep = mdat + 4 + int(share * double(bytes.size() - mdat - 4));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.left(keep)) != keep)
        return QString();
    return target;
}

// Each ffmpeg run a second longer: an export stays busy for many seconds.
QByteArray slowFfmpeg()
{
    return "sleep 1\nexec '" + kespTestFfmpeg().toLocal8Bit() + "' \"$@\"\n";
}
} // namespace

class TestMainView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void shortcutTable();
    void beforeAVideo();
    void ignoredPaths_data();
    void ignoredPaths();
    void opensAndPlays();
    void spaceRightLeft();
    void wheelScrubs();
    void shortcutsByEffect_data();
    void shortcutsByEffect();
    void drawing();
    void tacticBoard();
    void openingEndsDrawing();
    void openingClearsTheScene_data();
    void openingClearsTheScene();
    void drawingOnTheBoard();
    void sliderFollowsTheEnd();
    void placeChosenAfterTheEnd_data();
    void placeChosenAfterTheEnd();
    void openingTheOpenFileRestartsIt_data();
    void openingTheOpenFileRestartsIt();
    void otherKindsOfVideo_data();
    void otherKindsOfVideo();
    void exportScene();
    void exportCancelled();
    void exportCancelledWhileRunning();
    void exportsOverlapping();
    void exportToTheFallbackFolder();
    void exportFails();
    void separateWindow();
    void separateWindowOverDrawing();
    void separateWindowOverTheBoard();
    void separateWindowClosed_data();
    void separateWindowClosed();
    void brokenFiles_data();
    void brokenFiles();
    void fileCutOffPartway();
    void closingEndsEverything();

private:
    Model* model() const { return m_view->stateModel(); }
    kespCEasyPlayerControlWidget* bar() const { return m_view->controlWidget(); }
    // The main window takes the keys (after a dialog or the separate window).
    bool mainWindowActive();
    // What an earlier function may have left behind when it failed: exports,
    // notices, the separate window, drawing, the board, another rate or
    // ffmpeg. Once a video was opened, one is open again and paused at 2 s.
    void restoreView();
    // Paused or playing at a position, with nothing marked or the start or
    // the whole scene (1 s) marked there.
    bool arrange(bool playing, qint64 at, int marks);
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(m_window, Qt::Key(k), m); }
    bool waitPlaying(qint64 beyond);
    // Playback reaches the scene's end and comes back to its start within
    // a few seconds.
    bool loopsBack(QPair<qint64, qint64> scene);
    // Marks a scene of about 1.2 s from now, as Return twice does.
    QPair<qint64, qint64> markScene();
    // E with the dialog answered by a user: name typed, then Return or
    // Escape. Returns the expected length the dialog showed.
    qint64 exportWithDialog(const QString& name, bool accept, const QString& shotName = QString(),
                            bool byKey = true);
    // The same, the dialog opened by open().
    qint64 answerExportDialog(const QString& name, bool accept, const QString& shotName,
                              const std::function<void()>& open);

    QString m_clip;
    bool m_videoOpened = false;
    // A video that is not this one: its drawings are not the scene's.
    kespCVideo m_otherVideo{QStringLiteral("/videos/anderes.mp4")};
    QMainWindow* m_window = nullptr;
    kespCEasyDataModel* m_dataModel = nullptr;
    kespCEasyController* m_controller = nullptr;
    kespCEasyVideoWidget* m_view = nullptr;
};

void TestMainView::initTestCase()
{
    kespClipSpec spec;
    spec.name = QStringLiteral("spiel.mp4");
    spec.seconds = 12.0;
    m_clip = kespMakeClip(kespTestRoot() + QStringLiteral("/videos"), spec);
    QVERIFY(!m_clip.isEmpty());

    m_window = new QMainWindow();
    m_dataModel = new kespCEasyDataModel();
    m_dataModel->setKespConfig(new kespCConfig());
    m_controller = new kespCEasyController(m_dataModel);
    m_view = new kespCEasyVideoWidget(kespIConstants::HANDBALL, m_dataModel, m_controller, m_window);
    m_window->setCentralWidget(m_view);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestMainView::cleanupTestCase()
{
    delete m_window;
    delete m_controller;
    delete m_dataModel->getKespConfig();
    delete m_dataModel;
}

void TestMainView::init()
{
    restoreView();
}

void TestMainView::restoreView()
{
    useFfmpegScript(QString(), QByteArray());
    Bar::setOpenFileChooserForTesting(nullptr);
    if (!m_window)
        return;
    // A running export is cancelled, a result page closed.
    QElapsedTimer t;
    t.start();
    while ((m_view->runningExports() > 0 || visibleProgress()) && t.elapsed() < 60000) {
        for (kespCExportProgressWidget* progress : visibleProgresses())
            progress->reject();
        QTest::qWait(50);
    }
    if (QWidget* notice = playerNotice())
        notice->close();
    if (m_view->player()->isPlayerSeparated())
        QMetaObject::invokeMethod(m_view, "toggleBeamerMode");
    if (m_view->isPaintModeOn())
        QMetaObject::invokeMethod(m_view, "togglePaintMode");
    if (m_view->isTacticsModeOn())
        QMetaObject::invokeMethod(m_view, "toggleTacticsMode");
    if (!model()->isSoundEnabled())
        bar()->sound();
    bar()->resetTagBorder();
    if (m_videoOpened && !model()->isVideoSet()) {
        m_view->playVideoFile(m_clip);
        QVERIFY(waitPlaying(300));
    }
    // Normal speed: set while playing, as the slider takes it only then.
    if (m_videoOpened && bar()->rateSlider()->value() != 4) {
        QVERIFY(arrange(true, 2000, 0));
        bar()->rateSlider()->setValue(4);
        QTRY_COMPARE(model()->getPlaybackrate(), 1.0);
    }
    if (m_videoOpened)
        QVERIFY(arrange(false, 2000, 0));
    else
        QVERIFY(mainWindowActive());
}

bool TestMainView::waitPlaying(qint64 beyond)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        if (model()->getState() == Model::PLAYING && model()->getCurrentPlayBackTime() > beyond)
            return true;
        QTest::qWait(20);
    }
    return false;
}

void TestMainView::shortcutTable()
{
    const QStringList expected{"Space", "Up", "Down", "Return", "Backspace", "Esc", "Right", "Left", "M", "S",
                               "B", "Ctrl+P", "P", "Ctrl+T", "T", "E", "F"};
    QStringList keys;
    for (QShortcut* s : m_view->shortcuts()) {
        keys << s->key().toString();
        QCOMPARE(s->context(), Qt::WindowShortcut);
        QCOMPARE(s->parent(), m_view);
    }
    QCOMPARE(keys, expected);
    QVERIFY(qApp->styleSheet().startsWith(QStringLiteral("QMainWindow {background: rgb(127,127,127);}")));
    QVERIFY(qApp->styleSheet().endsWith(QStringLiteral("QWidget #controlBox {border-radius:5px;background-color: "
                                                       " rgb(127,127,127);}")));
    QCOMPARE(m_view->focusPolicy(), Qt::ClickFocus);
}

void TestMainView::beforeAVideo()
{
    // P without a video does nothing; F never does anything.
    key(Qt::Key_P);
    QVERIFY(!m_view->isPaintModeOn());
    key(Qt::Key_F);
    QCOMPARE(model()->getState(), Model::STOPPED);
    // The board needs no video, and neither does drawing on it.
    key(Qt::Key_T);
    QVERIFY(m_view->isTacticsModeOn());
    QTRY_VERIFY(m_view->player()->getTacticWidget()->isVisible());
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    // Leaving the board without a video ends drawing as well.
    key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!m_view->isTacticsModeOn());
    QVERIFY(!m_view->isPaintModeOn());
    QVERIFY(!model()->isPaintModeActive());
}

void TestMainView::ignoredPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("mkv") << QStringLiteral("/videos/spiel.mkv");
    QTest::newRow("no suffix") << QStringLiteral("/videos/spiel");
    QTest::newRow("missing mp4") << kespTestRoot() + QStringLiteral("/videos/fehlt.mp4");
    QTest::newRow("url") << QStringLiteral("http://example.org/a.mp4");
}

void TestMainView::ignoredPaths()
{
    QFETCH(QString, path);
    m_view->playVideoFile(path);
    QVERIFY(!model()->getCurrentVideo());
    QCOMPARE(model()->getState(), Model::STOPPED);
}

void TestMainView::opensAndPlays()
{
    QElapsedTimer t;
    t.start();
    // An upper-case suffix is a video as well.
    const QString upper = kespTestRoot() + QStringLiteral("/videos/SPIEL.MP4");
    QVERIFY(QFile::copy(m_clip, upper));
    m_view->playVideoFile(upper);
    QVERIFY(waitPlaying(300));
    m_videoOpened = true;
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(model()->getTotalTime() / 100, qint64(120));
    QTest::qWait(300);
    shot(m_window, QStringLiteral("mainview_playing"), true);
}

void TestMainView::spaceRightLeft()
{
    QVERIFY(arrange(true, 2000, 0));
    key(Qt::Key_Space);
    QCOMPARE(model()->getState(), Model::PAUSED);
    // Once the pause has reached libmpv the picture stands still.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->player()->mpvObject()->getMpvPropertyVariant(QStringLiteral("pause")).toBool(),
                             10000);
    const qint64 paused = model()->getAccuratePlaybackTime();
    QTest::qWait(400);
    QVERIFY(qAbs(model()->getAccuratePlaybackTime() - paused) < 50);

    key(Qt::Key_Space);
    QCOMPARE(model()->getState(), Model::PLAYING);
    QVERIFY(waitPlaying(paused + 200));

    const qint64 before = model()->getCurrentPlayBackTime();
    key(Qt::Key_Right);
    QVERIFY(model()->getCurrentPlayBackTime() >= before + 4000);
    QTRY_VERIFY_WITH_TIMEOUT(model()->getAccuratePlaybackTime() >= before + 3900, 15000);
    // The player's reports from before the seek do not take the time back.
    const qint64 ahead = model()->getCurrentPlayBackTime();
    QVERIFY2(ahead >= before + 4000, qPrintable(QString::number(ahead - before)));
    key(Qt::Key_Left);
    QVERIFY(model()->getCurrentPlayBackTime() <= ahead - 3900);
    QTRY_VERIFY_WITH_TIMEOUT(model()->getAccuratePlaybackTime() < ahead - 2500, 15000);

    // Up raises the rate while playing; Down brings it back.
    key(Qt::Key_Up);
    QTRY_COMPARE(model()->getPlaybackrate(), 1.5);
    key(Qt::Key_Down);
    QTRY_COMPARE(model()->getPlaybackrate(), 1.0);
}

void TestMainView::wheelScrubs()
{
    QVERIFY(arrange(false, 2000, 0));
    const qint64 at = model()->getCurrentPlayBackTime();
    const QPoint p(m_view->width() / 2, m_view->height() / 3);
    const auto wheel = [&](Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(p), QPointF(m_view->mapToGlobal(p)), QPoint(), QPoint(0, 120), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view, &e);
    };
    wheel(Qt::ControlModifier);
    QCOMPARE(model()->getCurrentPlayBackTime(), at);
    wheel(Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(model()->getCurrentPlayBackTime(), at + 1200);
    wheel(Qt::NoModifier);
    QCOMPARE(model()->getCurrentPlayBackTime(), at + 2400);
}

bool TestMainView::mainWindowActive()
{
    if (QApplication::activeWindow() != m_window)
        m_window->activateWindow();
    return QTest::qWaitForWindowActive(m_window);
}

bool TestMainView::arrange(bool playing, qint64 at, int marks)
{
    if (!mainWindowActive()) {
        qWarning("arrange: the main window is not active");
        return false;
    }
    bar()->resetTagBorder();
    if (model()->getState() == Model::STOPPED)
        bar()->play();
    if ((model()->getState() == Model::PLAYING) != playing)
        bar()->play();
    // Until the player knows the length, a seek is refused.
    QElapsedTimer t;
    t.start();
    while (model()->getTotalTime() <= 0 && t.elapsed() < 20000)
        QTest::qWait(20);
    model()->setCurrentPlayBackTime(at);
    if (playing && !waitPlaying(at)) {
        qWarning("arrange: not playing beyond %lld (state %d, at %lld)", at, int(model()->getState()),
                 model()->getCurrentPlayBackTime());
        return false;
    }
    if (marks >= 1)
        bar()->setTagBorder();
    if (marks >= 2) {
        model()->setCurrentPlayBackTime(model()->getCurrentPlayBackTime() + 1000);
        bar()->setTagBorder();
    }
    const bool arranged = int(bar()->getTagButtonState()) == marks
                          && (model()->getState() == Model::PLAYING) == playing;
    if (!arranged)
        qWarning("arrange: marks %d (want %d), state %d, at %lld of %lld", int(bar()->getTagButtonState()), marks,
                 int(model()->getState()), model()->getCurrentPlayBackTime(), model()->getTotalTime());
    return arranged;
}

namespace {
// What the shortcuts act on, as the user sees it.
struct Look
{
    int state, rate, mark;
    qint64 at;
    bool sound, separated, paint, tactics, fullScreen;
    int snapshots, exports;
};

QStringList differences(const Look& a, const Look& b, bool withPosition)
{
    QStringList changed;
    const auto note = [&](bool differs, const char* name) {
        if (differs)
            changed << QString::fromLatin1(name);
    };
    note(a.state != b.state, "state");
    note(a.rate != b.rate, "rate");
    note(a.mark != b.mark, "mark");
    // libmpv's late report of a seek may differ by a frame.
    note(withPosition && qAbs(a.at - b.at) > 200, "position");
    note(a.sound != b.sound, "sound");
    note(a.separated != b.separated, "separated");
    note(a.paint != b.paint, "paint");
    note(a.tactics != b.tactics, "tactics");
    note(a.fullScreen != b.fullScreen, "fullScreen");
    note(a.snapshots != b.snapshots, "snapshot");
    note(a.exports != b.exports, "export");
    return changed;
}
} // namespace

void TestMainView::shortcutsByEffect_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("marks");
    // What changes, and nothing else: a key bound to another slot fails.
    QTest::addColumn<QString>("effect");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << false << qint64(2000) << 0 << "state";
    QTest::newRow("Up") << int(Qt::Key_Up) << none << true << qint64(2000) << 0 << "rate up";
    QTest::newRow("Down") << int(Qt::Key_Down) << none << true << qint64(2000) << 0 << "rate down";
    QTest::newRow("Return") << int(Qt::Key_Return) << none << false << qint64(2000) << 0 << "mark";
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << false << qint64(2000) << 1 << "unmark";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << false << qint64(2000) << 2 << "unmark";
    QTest::newRow("Right") << int(Qt::Key_Right) << none << true << qint64(2000) << 0 << "forward";
    QTest::newRow("Left") << int(Qt::Key_Left) << none << true << qint64(6000) << 0 << "back";
    QTest::newRow("M") << int(Qt::Key_M) << none << false << qint64(2000) << 0 << "sound";
    QTest::newRow("S") << int(Qt::Key_S) << none << false << qint64(2000) << 0 << "snapshot";
    QTest::newRow("B") << int(Qt::Key_B) << none << false << qint64(2000) << 0 << "separated";
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl << false << qint64(2000) << 0 << "paint";
    QTest::newRow("P") << int(Qt::Key_P) << none << false << qint64(2000) << 0 << "paint";
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl << false << qint64(2000) << 0 << "tactics";
    QTest::newRow("T") << int(Qt::Key_T) << none << false << qint64(2000) << 0 << "tactics";
    QTest::newRow("E") << int(Qt::Key_E) << none << false << qint64(2000) << 2 << "export";
    QTest::newRow("F") << int(Qt::Key_F) << none << false << qint64(2000) << 0 << "nothing";
}

void TestMainView::shortcutsByEffect()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, playing);
    QFETCH(qint64, at);
    QFETCH(int, marks);
    QFETCH(QString, effect);
    QVERIFY(arrange(playing, at, marks));
    QSignalSpy snapshots(bar(), &Bar::snapShotSignal);
    QSignalSpy exports(bar(), &Bar::exportSzeneSignal);
    const auto look = [&] {
        return Look{int(model()->getState()),        bar()->rateSlider()->value(),
                    int(bar()->getTagButtonState()), model()->getCurrentPlayBackTime(),
                    model()->isSoundEnabled(),       m_view->player()->isPlayerSeparated(),
                    m_view->isPaintModeOn(),         m_view->isTacticsModeOn(),
                    m_window->isFullScreen(),        snapshots.count(),
                    exports.count()};
    };
    const Look before = look();
    // The export dialog that E opens is answered with "no", whenever it
    // has come up.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<kespCExportWidget*>(QApplication::activeModalWidget()))
            dialog->close();
    });
    if (effect == QLatin1String("export"))
        answer.start(50);
    this->key(key, Qt::KeyboardModifiers(modifiers));
    answer.stop();
    const Look after = look();

    const bool seeks = effect == QLatin1String("forward") || effect == QLatin1String("back");
    QStringList expected;
    if (seeks)
        expected << QStringLiteral("position");
    else if (effect.startsWith(QLatin1String("rate")))
        expected << QStringLiteral("rate");
    else if (effect.endsWith(QLatin1String("mark")))
        expected << QStringLiteral("mark");
    else if (effect != QLatin1String("nothing"))
        expected << effect;
    // While playing the position moves by itself.
    QCOMPARE(differences(before, after, !playing || seeks), expected);

    if (effect == QLatin1String("state"))
        QCOMPARE(after.state, int(Model::PLAYING));
    if (effect == QLatin1String("rate up"))
        QCOMPARE(after.rate, before.rate + 1);
    if (effect == QLatin1String("rate down"))
        QCOMPARE(after.rate, before.rate - 1);
    if (effect == QLatin1String("mark"))
        QCOMPARE(after.mark, int(Bar::TAG_START));
    if (effect == QLatin1String("unmark"))
        QCOMPARE(after.mark, int(Bar::TAG_NONE));
    if (effect == QLatin1String("forward"))
        QVERIFY2(after.at >= before.at + 3900, qPrintable(QString::number(after.at - before.at)));
    if (effect == QLatin1String("back"))
        QVERIFY2(after.at <= before.at - 3900, qPrintable(QString::number(after.at - before.at)));

    // Back as it was for the next key.
    if (after.separated != before.separated)
        QMetaObject::invokeMethod(m_view, "toggleBeamerMode");
    if (after.paint != before.paint)
        QMetaObject::invokeMethod(m_view, "togglePaintMode");
    if (after.tactics != before.tactics)
        QMetaObject::invokeMethod(m_view, "toggleTacticsMode");
    if (after.sound != before.sound)
        bar()->sound();
    if (after.rate != before.rate)
        bar()->rateSlider()->setValue(before.rate);
    if (after.state != before.state)
        bar()->play();
    bar()->resetTagBorder();
}

void TestMainView::drawing()
{
    kespCmpvVideoWidget* container = m_view->player()->videoWidget();
    QVERIFY(arrange(true, 2000, 0));
    // P while playing pauses first and draws on a still of the frame.
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    QCOMPARE(model()->getState(), Model::PAUSED);
    QVERIFY(model()->isPaintModeActive());
    kespCQtAVGraphicsPaint* paint = container->getGraphicsPaint();
    QVERIFY(paint);
    QTRY_VERIFY(paint->isVisible());
    QVERIFY(!container->grabbedFrameFiles().isEmpty());
    for (const QString& f : container->grabbedFrameFiles())
        QVERIFY2(QFile::exists(f), qPrintable(f));
    QCOMPARE(m_view->controlWidget()->paintButton()->iconType(), kespIIconFactory::PAINTONICON);

    // A drag draws a freehand line.
    QWidget* surface = paint->viewport();
    const QPoint a(surface->width() / 3, surface->height() / 3);
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, a);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(surface, a + QPoint(i * 15, i * 8));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, a + QPoint(150, 80));
    QList<QGraphicsPathItem*> strokes;
    for (QGraphicsItem* item : paint->scene()->items())
        if (auto* path = qgraphicsitem_cast<QGraphicsPathItem*>(item))
            strokes << path;
    QCOMPARE(strokes.size(), 1);
    QVERIFY(strokes.first()->boundingRect().width() >= 150);
    QVERIFY(strokes.first()->boundingRect().height() >= 80);

    // While drawing T chooses the text tool and does not open the board;
    // Ctrl+T still would.
    // A click on the transport bar leaves the focus in the drawing view.
    QTest::mouseClick(m_view->controlWidget()->soundButton(), Qt::LeftButton);
    QTest::mouseClick(m_view->seekSlider(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 2));
    QVERIFY(container->isAncestorOf(QApplication::focusWidget()));
    key(Qt::Key_T);
    QVERIFY(!m_view->isTacticsModeOn());
    QCOMPARE(container->getDrawControlBar()->getCurrentMode(), kespCQtAVGraphicsPaint::GRAPHICS_TEXT);
    QTest::qWait(200);
    shot(m_window, QStringLiteral("mainview_drawing"), true);

    const QStringList frames = container->grabbedFrameFiles();
    key(Qt::Key_P);
    QVERIFY(!m_view->isPaintModeOn());
    QVERIFY(!model()->isPaintModeActive());
    QCOMPARE(m_view->controlWidget()->paintButton()->iconType(), kespIIconFactory::PAINTOFFICON);
    for (const QString& f : frames)
        QVERIFY2(!QFile::exists(f), qPrintable(f));
    // The window's T works again.
    key(Qt::Key_T);
    QVERIFY(m_view->isTacticsModeOn());
    key(Qt::Key_T);
    QVERIFY(!m_view->isTacticsModeOn());
}

void TestMainView::tacticBoard()
{
    QVERIFY(arrange(true, 2000, 0));
    kespCTacticWidget* board = m_view->player()->getTacticWidget();
    QVERIFY(board);
    key(Qt::Key_T);
    QVERIFY(m_view->isTacticsModeOn());
    QCOMPARE(model()->getState(), Model::PAUSED);
    QTRY_VERIFY(board->isVisible());
    QCOMPARE(m_view->controlWidget()->tacticsButton()->iconType(), kespIIconFactory::TACTICS_CHECKED);
    QTest::qWait(200);
    shot(m_window, QStringLiteral("mainview_board"), true);
    // Playing leaves the board.
    key(Qt::Key_Space);
    QVERIFY(!m_view->isTacticsModeOn());
    QTRY_VERIFY(!board->isVisible());
    QVERIFY(waitPlaying(0));
}

namespace {
QString chosenFile;
QString answerChosenFile(QWidget*, const QString&, const QString&, const QString&)
{
    return chosenFile;
}
} // namespace

void TestMainView::openingClearsTheScene_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("marks");
    // The command line, the open-file event and a second start all open
    // by path.
    QTest::newRow("by path, scene marked") << "path" << 2;
    QTest::newRow("by path, start marked") << "path" << 1;
    QTest::newRow("file dialog, scene marked") << "dialog" << 2;
    QTest::newRow("file dialog, start marked") << "dialog" << 1;
}

void TestMainView::openingClearsTheScene()
{
    QFETCH(QString, road);
    QFETCH(int, marks);
    QVERIFY(arrange(true, 2000, marks));
    const QString other = kespTestRoot() + QStringLiteral("/videos/") + QString::fromLatin1(QTest::currentDataTag())
                          .replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')) + QStringLiteral(".mp4");
    QVERIFY(QFile::copy(m_clip, other));
    // The old video is 2 s or more in; the new one starts at 0.
    QSignalSpy times(model(), &Model::updateTime);
    if (road == QLatin1String("path")) {
        m_view->playVideoFile(other);
    } else {
        chosenFile = other;
        Bar::setOpenFileChooserForTesting(answerChosenFile);
        QTest::mouseClick(bar()->loadVideoButton(), Qt::LeftButton);
        Bar::setOpenFileChooserForTesting(nullptr);
    }
    QCOMPARE(bar()->getCurrentVideo(), other);
    // The old video's scene is gone: no loop, nothing to export.
    QCOMPARE(bar()->getTagButtonState(), Bar::TAG_NONE);
    QCOMPARE(bar()->loopRange(), qMakePair(qint64(-1), qint64(-1)));
    QVERIFY(!bar()->isLooping());
    QVERIFY(waitPlaying(300));
    // Not even for a moment the old video's time, nor none at all.
    for (const QList<QVariant>& args : times) {
        const qint64 t = args.at(0).toLongLong();
        QVERIFY2(t >= 0 && t < 2000, qPrintable(QString::number(t)));
    }
    QSignalSpy exports(bar(), &Bar::exportSzeneSignal);
    key(Qt::Key_E);
    QCOMPARE(exports.count(), 0);
    // One Return marks a start in the new video, not the end of a scene.
    key(Qt::Key_Return);
    QCOMPARE(bar()->getTagButtonState(), Bar::TAG_START);
    QVERIFY2(bar()->loopRange().first < 2000, qPrintable(QString::number(bar()->loopRange().first)));
    bar()->resetTagBorder();
}

void TestMainView::drawingOnTheBoard()
{
    key(Qt::Key_T);
    QVERIFY(m_view->isTacticsModeOn());
    // Drawing on the board needs no video frame.
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    kespCQtAVGraphicsPaint* paint = m_view->player()->videoWidget()->getGraphicsPaint();
    QVERIFY(paint);
    QTRY_VERIFY(paint->isVisible());
    // A drawing made on the board goes when the board goes (Ctrl+T, the
    // tactics key that drawing leaves alone), and the view follows.
    key(Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!m_view->isTacticsModeOn());
    QVERIFY(!m_view->isPaintModeOn());
    QVERIFY(!model()->isPaintModeActive());
    QCOMPARE(m_view->controlWidget()->paintButton()->iconType(), kespIIconFactory::PAINTOFFICON);
}

void TestMainView::sliderFollowsTheEnd()
{
    // Played to the end, the video stops at its start: time, picture and
    // the slider's handle all go back to 0.
    QVERIFY(arrange(true, 9000, 0));
    QTRY_COMPARE_WITH_TIMEOUT(model()->getState(), Model::STOPPED, 15000);
    QCOMPARE(model()->getCurrentPlayBackTime(), qint64(0));
    QCOMPARE(bar()->timeField()->text(), QStringLiteral("0:00:00"));
    QTRY_COMPARE(m_view->seekSlider()->value(), 0);
    shot(m_window, QStringLiteral("mainview_end"), true);
}

void TestMainView::placeChosenAfterTheEnd_data()
{
    // After the end stop the user picks a place: a click on the slider, a
    // time typed into the time field, a notch of the wheel.
    QTest::addColumn<QString>("how");
    QTest::newRow("slider click") << "slider";
    QTest::newRow("time typed") << "typed";
    QTest::newRow("wheel") << "wheel";
}

void TestMainView::placeChosenAfterTheEnd()
{
    QFETCH(QString, how);
    QVERIFY(arrange(true, 9000, 0));
    QTRY_COMPARE_WITH_TIMEOUT(model()->getState(), Model::STOPPED, 15000);
    kespCmpvGlWidget* picture = dynamic_cast<kespCmpvGlWidget*>(m_view->player()->videoWidget()->mpvWidgetInterface());
    QVERIFY(picture);
    QTRY_VERIFY(picture->drawsLogo());
    kespCSeekSlider* slider = m_view->seekSlider();
    if (how == QLatin1String("slider")) {
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 4, slider->height() / 2));
    } else if (how == QLatin1String("typed")) {
        // Typed into the field once it has the keyboard (until then, the
        // bar writes the time into it).
        QLineEdit* field = bar()->timeField();
        QVERIFY(mainWindowActive());
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("0:00:03"));
        QTest::keyClick(field, Qt::Key_Return);
        // Back to the picture, so that the keys are the window's again.
        QTest::mouseClick(m_view->player()->videoWidget(), Qt::LeftButton);
    } else {
        const QPoint p(m_view->width() / 2, m_view->height() / 3);
        QWheelEvent e(QPointF(p), QPointF(m_view->mapToGlobal(p)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view, &e);
    }
    // There, paused, with its picture: the position, the handle, the time
    // shown and libmpv agree.
    const qint64 at = model()->getCurrentPlayBackTime();
    QVERIFY2(at >= 2000 && at <= 4000, qPrintable(QString::number(at)));
    QCOMPARE(model()->getState(), Model::PAUSED);
    QCOMPARE(bar()->playButton()->iconType(), kespIIconFactory::PLAYICON);
    QCOMPARE(qint64(slider->value()), at);
    QCOMPARE(bar()->timeField()->text(), QTime(0, 0).addMSecs(int(at)).toString(QStringLiteral("h:mm:ss")));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(model()->getAccuratePlaybackTime() - at) < 100, 15000);
    QTRY_VERIFY(!picture->drawsLogo());
    // Drawing takes the still of that place.
    QVERIFY(mainWindowActive());
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    // (libmpv's report of where the exact seek landed may have come by now)
    QCOMPARE(m_view->player()->videoWidget()->getDrawingTime(), model()->getCurrentPlayBackTime());
    QVERIFY(qAbs(m_view->player()->videoWidget()->getDrawingTime() - at) < 100);
    key(Qt::Key_P);
    // Space plays on from there.
    key(Qt::Key_Space);
    QVERIFY(waitPlaying(at + 200));
    QVERIFY2(model()->getCurrentPlayBackTime() < at + 3000, qPrintable(QString::number(model()->getCurrentPlayBackTime())));
}

namespace {
QString chosenAgain;
QString answerChosenAgain(QWidget*, const QString&, const QString&, const QString&)
{
    return chosenAgain;
}
} // namespace

void TestMainView::openingTheOpenFileRestartsIt_data()
{
    // A second start with it, the open-file event and the command line all
    // open by path; or the file dialog.
    QTest::addColumn<QString>("road");
    QTest::newRow("by path") << "path";
    QTest::newRow("file dialog") << "dialog";
}

void TestMainView::openingTheOpenFileRestartsIt()
{
    QFETCH(QString, road);
    // Near the end of the file that is open, and nothing else opened since.
    QVERIFY(arrange(true, 8000, 0));
    const QString open = bar()->getCurrentVideo();
    QVERIFY(!open.isEmpty());
    if (road == QLatin1String("path")) {
        QVERIFY(m_view->playVideoFile(open));
    } else {
        chosenAgain = open;
        Bar::setOpenFileChooserForTesting(answerChosenAgain);
        QTest::mouseClick(bar()->loadVideoButton(), Qt::LeftButton);
        Bar::setOpenFileChooserForTesting(nullptr);
    }
    // It starts from its beginning, as the model says: libmpv as well (and
    // not by the end stop's rewind: it plays). Opened again, the file waits
    // for a sound output once more, which a loaded machine takes long to
    // refuse.
    QCOMPARE(bar()->getCurrentVideo(), open);
    QTRY_VERIFY_WITH_TIMEOUT(model()->getState() == Model::PLAYING && model()->getAccuratePlaybackTime() > 0
                                 && model()->getAccuratePlaybackTime() < 4000,
                             30000);
    QVERIFY(waitPlaying(2500));
}

void TestMainView::otherKindsOfVideo_data()
{
    // What the file dialog offers besides MP4: the transport stream of a
    // camcorder or a TV recording, and MPEG-2 in a program stream.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("codecs");
    QTest::newRow("ts") << "aufnahme.ts" << QStringList{"-c", "copy"};
    QTest::newRow("mpg") << "aufnahme.mpg"
                         << QStringList{"-c:v", "mpeg2video", "-q:v", "4", "-g", "25", "-c:a", "mp2", "-b:a", "128k"};
}

void TestMainView::otherKindsOfVideo()
{
    QFETCH(QString, name);
    QFETCH(QStringList, codecs);
    const QString file = converted(m_clip, kespTestRoot() + QStringLiteral("/videos/") + name, codecs);
    QVERIFY(!file.isEmpty());
    // Opened as a user opens it, it plays, with its length known.
    QVERIFY(m_view->playVideoFile(file));
    QVERIFY(waitPlaying(300));
    QVERIFY2(qAbs(model()->getTotalTime() - 12000) < 300, qPrintable(QString::number(model()->getTotalTime())));
    QVERIFY(!playerNotice());
    // A scene of it exports.
    const QPair<qint64, qint64> scene = markScene();
    QCOMPARE(bar()->getTagButtonState(), Bar::TAG_SZENE);
    const QString title = QStringLiteral("Szene aus ") + QFileInfo(name).suffix();
    QVERIFY(exportWithDialog(title, true) > 0);
    kespCExportProgressWidget* progress = visibleProgress();
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(texts(progress).contains(QStringLiteral("ExportVideo wurde erfolgreich erstellt.")), 60000);
    const QString exported = QDir::homePath() + QStringLiteral("/Videos/") + title + QStringLiteral(".mp4");
    QVERIFY(QFile::exists(exported));
    const double seconds = kespProbeDuration(exported);
    QVERIFY2(qAbs(seconds - (scene.second - scene.first) / 1000.0) < 0.2, qPrintable(QString::number(seconds)));
    QTest::keyClick(progress, Qt::Key_Escape);
    QTRY_COMPARE(m_view->runningExports(), 0);
    // Back to the clip the other functions expect.
    QVERIFY(m_view->playVideoFile(m_clip));
    QVERIFY(waitPlaying(300));
}

bool TestMainView::loopsBack(QPair<qint64, qint64> scene)
{
    QElapsedTimer t;
    t.start();
    bool late = false;
    while (t.elapsed() < 6000) {
        const qint64 now = model()->getCurrentPlayBackTime();
        if (now >= scene.second - 200)
            late = true;
        else if (late && now >= scene.first && now < scene.first + 800)
            return true;
        QTest::qWait(40);
    }
    return false;
}

void TestMainView::openingEndsDrawing()
{
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    // Another video, opened by path while drawing: drawing ends in the view too.
    const QString other = kespTestRoot() + QStringLiteral("/videos/zweites.mov");
    QVERIFY(QFile::copy(m_clip, other));
    m_view->playVideoFile(other);
    QVERIFY(!m_view->isPaintModeOn());
    QVERIFY(!model()->isPaintModeActive());
    QCOMPARE(m_view->controlWidget()->paintButton()->iconType(), kespIIconFactory::PAINTOFFICON);
    QVERIFY(!m_view->player()->videoWidget()->isPainting());
    QCOMPARE(m_view->controlWidget()->getCurrentVideo(), other);
    QVERIFY(waitPlaying(300));

}

QPair<qint64, qint64> TestMainView::markScene()
{
    // After a dialog the main window takes the keys again.
    if (!QTest::qWaitForWindowActive(m_window))
        qWarning("the main window is not active");
    if (model()->getState() != Model::PLAYING)
        key(Qt::Key_Space);
    waitPlaying(0);
    // Far enough from the end for the scene.
    if (model()->getCurrentPlayBackTime() > 8000) {
        model()->setCurrentPlayBackTime(1000);
        waitPlaying(1100);
    }
    key(Qt::Key_Escape);
    key(Qt::Key_Return);
    const qint64 start = m_view->controlWidget()->loopRange().first;
    waitPlaying(start + 1200);
    key(Qt::Key_Return);
    return m_view->controlWidget()->loopRange();
}

qint64 TestMainView::exportWithDialog(const QString& name, bool accept, const QString& shotName, bool byKey)
{
    // Without the key: the slot it is bound to, where the main window cannot
    // be made active again by the test (another window took the focus).
    return answerExportDialog(name, accept, shotName, [this, byKey] {
        if (byKey)
            key(Qt::Key_E);
        else
            bar()->exportSzene();
    });
}

qint64 TestMainView::answerExportDialog(const QString& name, bool accept, const QString& shotName,
                                        const std::function<void()>& open)
{
    qint64 expected = -1;
    bool seen = false;
    // Answered once it has come up (a loaded machine takes its time to
    // make and show it); the timer goes with this call.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<kespCExportWidget*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !dialog->focusWidget() || seen)
            return;
        seen = true;
        answer.stop();
        QWidget* field = dialog->focusWidget();
        QTest::keyClicks(field, name);
        expected = dialog->updateExportVideoTime();
        if (!shotName.isEmpty()) {
            shot(dialog, shotName);
            screenShot(shotName + QStringLiteral("_screen"));
        }
        QTest::keyClick(field, accept ? Qt::Key_Return : Qt::Key_Escape);
    });
    answer.start(50);
    // Whatever happens, no dialog stays open (and none of a later call is
    // closed by this one).
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget(); qobject_cast<kespCExportWidget*>(w))
            w->close();
    });
    giveUp.start(60000);
    open();
    return seen ? expected : -2;
}

void TestMainView::exportScene()
{
    const QPair<qint64, qint64> scene = markScene();
    QCOMPARE(m_view->controlWidget()->getTagButtonState(), kespCEasyPlayerControlWidget::TAG_SZENE);
    QVERIFY(scene.second - scene.first >= 1200);
    // The scene loops: past its end playback jumps back to its start.
    QVERIFY(loopsBack(scene));

    const qint64 expected = exportWithDialog(QStringLiteral("Szene eins"), true, QStringLiteral("mainview_exportdialog"));
    QVERIFY(expected > 0);
    QCOMPARE(expected, scene.second - scene.first);
    QCOMPARE(model()->getState(), Model::PAUSED);
    QCOMPARE(m_view->runningExports(), 1);
    kespCExportProgressWidget* progress = visibleProgress();
    QVERIFY(progress);
    shot(progress, QStringLiteral("mainview_progress"));
    screenShot(QStringLiteral("mainview_progress_screen"));

    const QString file = QDir::homePath() + QStringLiteral("/Videos/Szene eins.mp4");
    QTRY_VERIFY_WITH_TIMEOUT(texts(progress).contains(QStringLiteral("ExportVideo wurde erfolgreich erstellt.")), 60000);
    QVERIFY2(texts(progress).contains(QStringLiteral("Szene eins.mp4")), qPrintable(texts(progress)));
    shot(progress, QStringLiteral("mainview_success"));
    QVERIFY(QFile::exists(file));
    const double seconds = kespProbeDuration(file);
    QVERIFY2(qAbs(seconds - expected / 1000.0) < 0.15, qPrintable(QString::number(seconds)));
    QVERIFY(kespFrameImage(file, seconds / 2).width() == 320);

    // "ok" closes the result; the export is over.
    QPushButton* ok = nullptr;
    for (QPushButton* b : progress->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("ok"))
            ok = b;
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(m_view->runningExports(), 0);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // The scene is still marked and loops on.
    key(Qt::Key_Space);
    QVERIFY(loopsBack(scene));
}

void TestMainView::exportCancelled()
{
    const QPair<qint64, qint64> scene = markScene();
    // A drawing inside the scene goes into the scene (and with it); one
    // outside it, and one of another video at the scene's time, stay with
    // the view.
    kespIVideo* video = model()->getCurrentVideo();
    emit m_view->player()->newDrawingObject_signal(
        new kespCDrawingObject(video, QString(), scene.first + 100, 300, false));
    emit m_view->player()->newDrawingObject_signal(
        new kespCDrawingObject(video, QString(), scene.second + 2000, 300, false));
    emit m_view->player()->newDrawingObject_signal(
        new kespCDrawingObject(&m_otherVideo, QString(), scene.first + 100, 300, false));
    QCOMPARE(m_view->collectedDrawings(), 3);
    const QStringList before = QDir(QDir::homePath() + QStringLiteral("/Videos")).entryList(QDir::Files);
    QVERIFY(exportWithDialog(QStringLiteral("Abgebrochen"), false) > 0);
    QCOMPARE(m_view->runningExports(), 0);
    QVERIFY(!visibleProgress());
    QCOMPARE(QDir(QDir::homePath() + QStringLiteral("/Videos")).entryList(QDir::Files), before);
    // The scene stays marked for another try.
    QCOMPARE(m_view->controlWidget()->getTagButtonState(), kespCEasyPlayerControlWidget::TAG_SZENE);
    QCOMPARE(m_view->collectedDrawings(), 2);
}

void TestMainView::exportCancelledWhileRunning()
{
    // Every ffmpeg run takes a second longer, so that "abbrechen" is pressed
    // while the scene is being cut, long before the join's check.
    useFfmpegScript(QStringLiteral("slow-ffmpeg"), slowFfmpeg());
    markScene();
    QVERIFY(exportWithDialog(QStringLiteral("Abgebrochen zwei"), true) > 0);
    kespCExportProgressWidget* progress = visibleProgress();
    QVERIFY(progress);
    // "abbrechen" at once hides the dialog; it comes back with the outcome.
    // The worker is inside a child run and processes no events until the
    // join, where it must see the request: no file, the failure page.
    QPushButton* cancel = nullptr;
    for (QPushButton* b : progress->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("abbrechen"))
            cancel = b;
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    const QString failed = QStringLiteral("Export abgebrochen oder");
    const QString made = QStringLiteral("ExportVideo wurde erfolgreich erstellt.");
    QTRY_VERIFY_WITH_TIMEOUT(visibleProgress()
                                 && (texts(visibleProgress()).contains(failed) || texts(visibleProgress()).contains(made)),
                             30000);
    useFfmpegScript(QString(), QByteArray());
    // The page says why below its two lines.
    QVERIFY2(texts(visibleProgress())
                 .contains(QStringLiteral("Export abgebrochen oder\nFehler beim Erstellen des Exportvideos.\n"
                                          "Der Export wurde abgebrochen.")),
             qPrintable(texts(visibleProgress())));
    QVERIFY(!QFile::exists(QDir::homePath() + QStringLiteral("/Videos/Abgebrochen zwei.mp4")));
    QTest::keyClick(visibleProgress(), Qt::Key_Escape);
    QTRY_COMPARE(m_view->runningExports(), 0);
}

void TestMainView::exportsOverlapping()
{
    useFfmpegScript(QStringLiteral("slow-ffmpeg"), slowFfmpeg());
    const QPair<qint64, qint64> scene = markScene();
    auto* inside = new kespCDrawingObject(model()->getCurrentVideo(), QString(), scene.first + 100, 300, false);
    emit m_view->player()->newDrawingObject_signal(inside);
    QVERIFY(m_view->drawings().contains(inside));
    QVERIFY(exportWithDialog(QStringLiteral("Erste"), true) > 0);
    QCOMPARE(m_view->runningExports(), 1);
    // The scene took the drawing: a second export of the scene, started
    // while the first runs, must not take (and free) it as well.
    QVERIFY(!m_view->drawings().contains(inside));
    QVERIFY(exportWithDialog(QStringLiteral("Zweite"), true, QString(), false) > 0);
    QCOMPARE(m_view->runningExports(), 2);
    useFfmpegScript(QString(), QByteArray());
    const QString made = QStringLiteral("ExportVideo wurde erfolgreich erstellt.");
    QTRY_VERIFY_WITH_TIMEOUT(visibleProgresses().size() == 2 && texts(visibleProgresses().at(0)).contains(made)
                                 && texts(visibleProgresses().at(1)).contains(made),
                             120000);
    for (kespCExportProgressWidget* progress : visibleProgresses())
        QTest::keyClick(progress, Qt::Key_Escape);
    QTRY_COMPARE(m_view->runningExports(), 0);
    QVERIFY(QFile::exists(QDir::homePath() + QStringLiteral("/Videos/Erste.mp4")));
    QVERIFY(QFile::exists(QDir::homePath() + QStringLiteral("/Videos/Zweite.mp4")));
}

void TestMainView::exportToTheFallbackFolder()
{
    // The configured folder lies below a file: it can be neither made nor
    // written, not even by root. The export goes to Videos instead.
    const QString blocker = kespTestRoot() + QStringLiteral("/keinOrdner");
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    kespIConfig* config = m_dataModel->getKespConfig();
    const QString configured = config->getDefaultVideoExportPath();
    config->setDefaultVideoExportPath(blocker + QStringLiteral("/exporte"));
    markScene();
    const qint64 expected = exportWithDialog(QStringLiteral("Ersatzordner"), true);
    config->setDefaultVideoExportPath(configured);
    QVERIFY(expected > 0);
    kespCExportProgressWidget* progress = visibleProgress();
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(texts(progress).contains(QStringLiteral("ExportVideo wurde erfolgreich erstellt.")), 60000);
    const QString folder = QDir::homePath() + QStringLiteral("/Videos");
    QVERIFY(QFile::exists(folder + QStringLiteral("/Ersatzordner.mp4")));
    // The user learns where the file went.
    QVERIFY2(texts(progress).contains(QStringLiteral("Ersatzordner.mp4")), qPrintable(texts(progress)));
    QVERIFY2(texts(progress).contains(QDir::toNativeSeparators(folder)), qPrintable(texts(progress)));
    shot(progress, QStringLiteral("mainview_success_fallback"));
    QTest::keyClick(progress, Qt::Key_Escape);
    QTRY_COMPARE(m_view->runningExports(), 0);
}

void TestMainView::exportFails()
{
    useFfmpegScript(QStringLiteral("failing-ffmpeg"), "echo 'kaputt' >&2\nexit 1\n");
    markScene();
    QVERIFY(exportWithDialog(QStringLiteral("Fehler"), true) > 0);
    kespCExportProgressWidget* progress = visibleProgress();
    QVERIFY(progress);
    QTRY_VERIFY_WITH_TIMEOUT(texts(progress).contains(QStringLiteral("Fehler beim Erstellen des Exportvideos.")), 30000);
    QVERIFY(texts(progress).contains(QStringLiteral("Export abgebrochen oder")));
    shot(progress, QStringLiteral("mainview_failure"));
    QVERIFY(!QFile::exists(QDir::homePath() + QStringLiteral("/Videos/Fehler.mp4")));
    QTest::keyClick(progress, Qt::Key_Escape);
    QTRY_COMPARE(m_view->runningExports(), 0);
    useFfmpegScript(QString(), QByteArray());
    // No export folder is left in the work folder.
    const QString work = kespCStdTempFolderConfig::getInstance()->getPath();
    QCOMPARE(QDir(work).entryList(QStringList{QStringLiteral("export-*")}, QDir::Dirs), QStringList());
}

void TestMainView::separateWindow()
{
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    const QPair<qint64, qint64> scene = markScene();
    key(Qt::Key_B);
    // The same player goes on in the other window, the scene loops there.
    QVERIFY(loopsBack(scene));
    QVERIFY(m_view->player()->isPlayerSeparated());
    QCOMPARE(m_view->controlWidget()->beamerButton()->iconType(), kespIIconFactory::BEAMEROFFICON);
    QVERIFY(m_view->player()->separationWindow());
    QTRY_VERIFY(m_view->player()->separationWindow()->isVisible());
    // The keys of the main window still drive the player.
    if (!QTest::qWaitForWindowActive(m_window)) {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    key(Qt::Key_B);
    QVERIFY(!m_view->player()->isPlayerSeparated());
    QCOMPARE(m_view->controlWidget()->beamerButton()->iconType(), kespIIconFactory::BEAMERONICON);
    QVERIFY(loopsBack(scene));
    if (model()->getState() != Model::PLAYING)
        key(Qt::Key_Space);
    QVERIFY(waitPlaying(0));
}

void TestMainView::separateWindowOverDrawing()
{
    QVERIFY(arrange(false, 2000, 0));
    kespCmpvVideoWidget* container = m_view->player()->videoWidget();
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    QVERIFY(container->getGraphicsPaint());
    QTRY_VERIFY(container->getGraphicsPaint()->isVisible());
    QWidget* surface = container->getGraphicsPaint()->viewport();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(surface, QPoint(120, 90));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(200, 140));
    const QStringList frames = container->grabbedFrameFiles();
    QVERIFY(!frames.isEmpty());

    // B ends drawing first, as P does, and the picture goes over.
    key(Qt::Key_B);
    QVERIFY(m_view->player()->isPlayerSeparated());
    QVERIFY(!m_view->isPaintModeOn());
    QVERIFY(!model()->isPaintModeActive());
    QVERIFY(!container->isPainting());
    QVERIFY(!container->getGraphicsPaint());
    QCOMPARE(bar()->paintButton()->iconType(), kespIIconFactory::PAINTOFFICON);
    for (const QString& f : frames)
        QVERIFY2(!QFile::exists(f), qPrintable(f));
    QCOMPARE(container->stack()->currentIndex(), 0);
    QTRY_VERIFY(container->mpvWidgetInterface()->self()->isVisible());
    // The file taken up again in the new render widget is no broken file.
    QTRY_VERIFY(m_view->player()->mpvObject()->isSeekable());
    QVERIFY(!playerNotice());
    QVERIFY(model()->isVideoSet());
    screenShot(QStringLiteral("mainview_separated_after_drawing"));

    // Drawing in the separate window, and B there as well.
    QVERIFY(mainWindowActive());
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    QVERIFY(container->getGraphicsPaint());
    QTRY_VERIFY(container->getGraphicsPaint()->isVisible());
    screenShot(QStringLiteral("mainview_drawing_separated"));
    key(Qt::Key_B);
    QVERIFY(!m_view->player()->isPlayerSeparated());
    QVERIFY(!m_view->isPaintModeOn());
    QVERIFY(!container->getGraphicsPaint());
    QCOMPARE(container->stack()->currentIndex(), 0);
    QTRY_VERIFY(container->mpvWidgetInterface()->self()->isVisible());
}

void TestMainView::separateWindowOverTheBoard()
{
    QVERIFY(arrange(true, 2000, 0));
    kespCmpvVideoWidget* container = m_view->player()->videoWidget();
    kespCTacticWidget* board = m_view->player()->getTacticWidget();
    key(Qt::Key_T);
    QVERIFY(m_view->isTacticsModeOn());
    QTRY_VERIFY(board->isVisible());

    // The board goes over with the player: the mode and the page agree.
    key(Qt::Key_B);
    QVERIFY(m_view->player()->isPlayerSeparated());
    QVERIFY(m_view->isTacticsModeOn());
    QCOMPARE(container->stack()->currentWidget(), static_cast<QWidget*>(board));
    QTRY_VERIFY(board->isVisible());
    QTRY_VERIFY(container->getTacticControlBar()->isVisible());
    screenShot(QStringLiteral("mainview_board_separated"));
    // A snapshot is the board.
    QVERIFY(mainWindowActive());
    QSignalSpy saved(m_view->player(), &kespCmpvPlayer::sig_snapShotSaved);
    key(Qt::Key_S);
    QVERIFY(saved.count() > 0 || saved.wait(20000));
    QVERIFY(saved.first().at(0).toBool());
    QCOMPARE(QImage(saved.first().at(1).toString()).size(), board->size());
    QVERIFY(!playerNotice());
    // T leaves the board there and comes back to it.
    key(Qt::Key_T);
    QVERIFY(!m_view->isTacticsModeOn());
    QCOMPARE(container->stack()->currentIndex(), 0);
    QVERIFY(!container->getTacticControlBar()->isVisible());
    key(Qt::Key_T);
    QVERIFY(m_view->isTacticsModeOn());
    QCOMPARE(container->stack()->currentWidget(), static_cast<QWidget*>(board));

    // Back in the main window, still the board; then T leaves it.
    key(Qt::Key_B);
    QVERIFY(!m_view->player()->isPlayerSeparated());
    QVERIFY(m_view->isTacticsModeOn());
    QCOMPARE(container->stack()->currentWidget(), static_cast<QWidget*>(board));
    key(Qt::Key_T);
    QVERIFY(!m_view->isTacticsModeOn());
    QCOMPARE(container->stack()->currentIndex(), 0);
    QVERIFY(!container->getTacticControlBar()->isVisible());
    QTRY_VERIFY(container->mpvWidgetInterface()->self()->isVisible());
}

void TestMainView::separateWindowClosed_data()
{
    // Where the user closes it: its close button, Esc in it after a click
    // into it, or Esc as it comes after B, to the main window (the separate
    // one is shown without taking the keyboard), at the window or at the
    // widget that has the focus there.
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "close";
    QTest::newRow("Esc in it") << "escape there";
    QTest::newRow("Esc to the main window") << "escape main";
    QTest::newRow("Esc to the main window's focus") << "escape focus";
}

void TestMainView::separateWindowClosed()
{
    QFETCH(QString, how);
    QVERIFY(arrange(true, 2000, 1));
    key(Qt::Key_B);
    QPointer<kespCseparationVideoWindow> window = m_view->player()->separationWindow();
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    if (how == QLatin1String("escape there") || how == QLatin1String("close")) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    } else {
        QVERIFY(mainWindowActive());
        QVERIFY(!window->isActiveWindow());
    }
    if (how == QLatin1String("close"))
        QVERIFY(window->close());
    else if (how == QLatin1String("escape there"))
        QTest::keyClick(window, Qt::Key_Escape);
    else if (how == QLatin1String("escape main"))
        key(Qt::Key_Escape);
    else
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window, Qt::Key_Escape);
    // The picture is back in the main window, and the button says so.
    QVERIFY(!m_view->player()->isPlayerSeparated());
    QCOMPARE(m_view->player()->videoWidget()->parentWidget(), static_cast<QWidget*>(m_view->player()));
    QCOMPARE(bar()->beamerButton()->iconType(), kespIIconFactory::BEAMERONICON);
    QTRY_VERIFY(!window || !window->isVisible());
    // Esc was the separate window's way back: the marked start stays.
    QCOMPARE(bar()->getTagButtonState(), Bar::TAG_START);
    QVERIFY(waitPlaying(model()->getCurrentPlayBackTime()));
    // Without the separate window Esc clears the scene again.
    QVERIFY(mainWindowActive());
    key(Qt::Key_Escape);
    QCOMPARE(bar()->getTagButtonState(), Bar::TAG_NONE);
}

void TestMainView::brokenFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text named .mp4") << QStringLiteral("aufstellung.mp4") << QByteArray("Aufstellung: 4-4-2\n");
    QTest::newRow("empty file") << QStringLiteral("leer.mp4") << QByteArray();
    // An index at the front, the data behind it cut off (a copy that broke
    // off): libmpv opens it and then has nothing to play.
    QTest::newRow("cut off behind its index") << QStringLiteral("abgebrochen.mp4") << QByteArray("cut");
}

void TestMainView::brokenFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QVERIFY(arrange(true, 2000, 0));
    const QString path = kespTestRoot() + QStringLiteral("/videos/") + name;
    if (content == "cut") {
        QCOMPARE(truncatedAfterItsIndex(m_clip, path), path);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    m_view->playVideoFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(playerNotice(), 15000);
    QWidget* notice = playerNotice();
    QVERIFY2(texts(notice).contains(QStringLiteral("„") + name + QStringLiteral("“ kann nicht abgespielt werden")),
             qPrintable(texts(notice)));
    // Nothing is open: stopped, no video, the bar and the slider at 0.
    QCOMPARE(model()->getState(), Model::STOPPED);
    QVERIFY(!model()->getCurrentVideo());
    QVERIFY(!model()->isVideoSet());
    QCOMPARE(bar()->playButton()->iconType(), kespIIconFactory::PLAYICON);
    QCOMPARE(bar()->timeField()->text(), QStringLiteral("0:00:00"));
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral(" | 0:00:00"));
    QCOMPARE(m_view->seekSlider()->value(), 0);
    screenShot(QStringLiteral("mainview_brokenfile"));
    notice->close();

    // Play, drawing, marks and export wait for a video that plays.
    QVERIFY(mainWindowActive());
    QSignalSpy exports(bar(), &Bar::exportSzeneSignal);
    key(Qt::Key_P);
    QVERIFY(!m_view->isPaintModeOn());
    QVERIFY(m_view->player()->videoWidget()->grabbedFrameFiles().isEmpty());
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_E);
    QCOMPARE(bar()->getTagButtonState(), Bar::TAG_NONE);
    QCOMPARE(exports.count(), 0);
    key(Qt::Key_Space);
    QCOMPARE(model()->getState(), Model::STOPPED);
    QVERIFY(!playerNotice());

    m_view->playVideoFile(m_clip);
    QVERIFY(waitPlaying(300));
}

void TestMainView::fileCutOffPartway()
{
    // A copy that broke off a third of the way: its index promises 12 s,
    // its data ends after about 4. It plays to there, then it is over as at
    // the end stop, and the user learns why it ended early.
    const QString path = kespTestRoot() + QStringLiteral("/videos/halb.mp4");
    QCOMPARE(truncatedAfterItsIndex(m_clip, path, 0.35), path);
    QVERIFY(m_view->playVideoFile(path));
    QVERIFY(waitPlaying(1000));
    QTRY_COMPARE_WITH_TIMEOUT(model()->getState(), Model::STOPPED, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(playerNotice(), 5000);
    const QString said = texts(playerNotice());
    QVERIFY2(said.contains(QStringLiteral("\u201Ehalb.mp4\u201C endet nach 0:00:0"))
                 && said.contains(QStringLiteral("vor ihrer Länge von 0:00:12: sie ist unvollständig.")),
             qPrintable(said));
    QCOMPARE(model()->getCurrentPlayBackTime(), qint64(0));
    QCOMPARE(bar()->playButton()->iconType(), kespIIconFactory::PLAYICON);
    QCOMPARE(bar()->timeField()->text(), QStringLiteral("0:00:00"));
    QTRY_COMPARE(m_view->seekSlider()->value(), 0);
    playerNotice()->close();
    // Stopped, the logo shows; the file is still open: Space plays it from
    // its start again.
    kespCmpvGlWidget* picture = dynamic_cast<kespCmpvGlWidget*>(m_view->player()->videoWidget()->mpvWidgetInterface());
    QVERIFY(picture);
    QTest::qWait(500);
    QVERIFY(picture->drawsLogo());
    QVERIFY(model()->isVideoSet());
    QVERIFY(mainWindowActive());
    key(Qt::Key_Space);
    QVERIFY(waitPlaying(500));
    QVERIFY(!picture->drawsLogo());
    m_view->playVideoFile(m_clip);
    QVERIFY(waitPlaying(300));
}

void TestMainView::closingEndsEverything()
{
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Drawing while the window goes: the frames go with it.
    key(Qt::Key_P);
    QVERIFY(m_view->isPaintModeOn());
    const QStringList frames = m_view->player()->videoWidget()->grabbedFrameFiles();
    QVERIFY(!frames.isEmpty());
    key(Qt::Key_Space); // plays again, drawing ends
    QVERIFY(!m_view->isPaintModeOn());
    key(Qt::Key_P);
    const QStringList again = m_view->player()->videoWidget()->grabbedFrameFiles();
    QVERIFY(!again.isEmpty());
    // And an export whose ffmpeg would cut for a minute: the view's end
    // cancels it itself (the program's stop of all children is not raised
    // here), so the end does not wait for the 10 s after which it gives up.
    const QString pids = kespTestRoot() + QStringLiteral("/stuck-ffmpeg.pids");
    useFfmpegScript(QStringLiteral("stuck-ffmpeg"), "case \" $* \" in *\" -ss \"*) echo $$ >> '" + pids.toLocal8Bit()
                                                        + "'; exec sleep 60;; esac\nexec '"
                                                        + kespTestFfmpeg().toLocal8Bit() + "' \"$@\"\n");
    QVERIFY(answerExportDialog(QStringLiteral("Beim Schliessen"), true, QString(), [this] {
                QMetaObject::invokeMethod(m_view, "on_exportSzene", Q_ARG(qint64, 1000), Q_ARG(qint64, 2200));
            }) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pids), 60000);
    QCOMPARE(m_view->runningExports(), 1);
    QElapsedTimer t;
    t.start();
    delete m_window;
    m_window = nullptr;
    const qint64 took = t.elapsed();
    QVERIFY2(took < 8000, qPrintable(QString::number(took)));
    for (const QString& f : frames + again)
        QVERIFY2(!QFile::exists(f), qPrintable(f));
    QFile file(pids);
    QVERIFY(file.open(QIODevice::ReadOnly));
    for (const QByteArray& pid : file.readAll().split('\n')) {
        if (pid.trimmed().isEmpty())
            continue;
        const bool alive = kespProcessAlive(pid.trimmed().toLongLong());
        if (alive)
            ::kill(pid_t(pid.trimmed().toLongLong()), SIGKILL);
        QVERIFY2(!alive, "the export's ffmpeg outlived the view");
    }
    QCOMPARE(kespWorkFolderEntries(), QStringList());
    useFfmpegScript(QString(), QByteArray());
}

KESP_TEST_MAIN_OWN_DISPLAY(TestMainView)
#include "test_mainview.moc"
