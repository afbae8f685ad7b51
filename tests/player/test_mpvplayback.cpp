// Real playback under X with Mesa's software renderer: a clip that is red
// for 2 s and then green for 2 s plays in the render widget, and the
// widget's framebuffer is read back.
#include "kespCFileNameCodec.h"
#include "kespCmpvCore.h"
#include "kespTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

const int kWait = 20000; // generous: software GL on a loaded machine

// One player as the application builds it: a host widget, the facade and its
// render widget inside the host.
struct Player
{
    std::unique_ptr<QWidget> host;
    kespCmpvObject* cmpv = nullptr;
    kespCmpvGlWidget* gl = nullptr;

    explicit Player(const QString& logo)
    {
        host.reset(new QWidget);
        host->resize(640, 480);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        cmpv = new kespCmpvObject(nullptr, QStringLiteral("kespMPVplayer"));
        cmpv->blockingSetMpvOptionVariant(QStringLiteral("hwdec"), QStringLiteral("no"));
        cmpv->blockingSetMpvOptionVariant(QStringLiteral("ao"), QStringLiteral("null"));
        cmpv->setHostWidget(host.get());
        cmpv->setWidgetType(Helpers::GlHostedMpvWidget);
        cmpv->setLogoUrl(logo);
        gl = dynamic_cast<kespCmpvGlWidget*>(cmpv->getMpvGlWidget());
        layout->addWidget(gl);
        gl->setLogoBackground(Qt::blue);
        host->show();
    }
    ~Player() { delete cmpv; }

    QColor at(int x, int y)
    {
        const QImage image = gl->grabFramebuffer();
        return image.pixelColor(x * image.width() / gl->width(), y * image.height() / gl->height());
    }
    bool centreIs(const QColor& c) { return kespColorDistance(at(gl->width() / 2, gl->height() / 2), c) < 48; }
    bool cornerIs(const QColor& c) { return kespColorDistance(at(3, 3), c) < 48; }

    // An exact seek that has finished: libmpv restarted playback at the target.
    bool seekTo(qint64 ms)
    {
        QSignalSpy events(cmpv->controller(), &kespCmpvController::unhandledMpvEvent);
        cmpv->setTime(ms);
        auto restarted = [&] {
            for (const auto& args : events)
                if (args.at(0).toInt() == MPV_EVENT_PLAYBACK_RESTART)
                    return true;
            return false;
        };
        QElapsedTimer clock;
        clock.start();
        while (!(restarted() && cmpv->getAccuratePlayBackTime() == ms) && clock.elapsed() < kWait)
            QTest::qWait(20);
        return restarted() && cmpv->getAccuratePlayBackTime() == ms;
    }
};

} // namespace

class TestMpvPlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void logoThenFramesThenLogo();
    void transport();
    void pendingStartPosition();
    void throttledPosition();
    void newFileWhileLogoShows();
    void renderWidgetGoesFirst();
    void namesThatAreNotUtf8();
    void failuresOfFilesAlreadyReplaced();
    void aFailedFileIsNoLongerOpen();
    void movedToAnotherWindow();
    void seekWhileTheFileIsTakenUpAgain_data();
    void seekWhileTheFileIsTakenUpAgain();
    void destroyWhilePlaying_data();
    void destroyWhilePlaying();

private:
    QString copyOfClip(const QString& name);
    void showPausedAtOneSecond(Player& p);
    QString m_clip;
    QString m_logo;
};

void TestMpvPlayback::initTestCase()
{
    const QString folder = kespTestRoot() + QStringLiteral("/clips");
    m_clip = kespMakeColorClip(folder, QStringLiteral("redgreen.mp4"), {{Qt::red, 2.0}, {Qt::green, 2.0}});
    QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
    QImage logo(100, 100, QImage::Format_ARGB32);
    logo.fill(Qt::white);
    m_logo = folder + QStringLiteral("/logo.png");
    QVERIFY(logo.save(m_logo));
}

QString TestMpvPlayback::copyOfClip(const QString& name)
{
    const QString copy = QFileInfo(m_clip).absolutePath() + QLatin1Char('/') + name;
    QFile::remove(copy);
    return QFile::copy(m_clip, copy) ? copy : QString();
}

void TestMpvPlayback::logoThenFramesThenLogo()
{
    Player p(m_logo);
    QVERIFY(p.cmpv->isMpvReady());
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    // Before playback: logo (white) on the logo background (blue), even with a render context.
    QVERIFY(p.centreIs(Qt::white));
    QVERIFY(p.cornerIs(Qt::blue));

    QSignalSpy finished(p.cmpv, &kespCmpvObject::playbackFinished);
    QSignalSpy sizes(p.cmpv, &kespCmpvObject::videoSizeChanged);
    p.cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->getTotalPlaybackTime() > 3900, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->isSeekable(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getVideoSize(), QSize(320, 240), kWait);
    QCOMPARE(sizes.count(), 1);

    p.cmpv->pause();
    QVERIFY(p.seekTo(1000));
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
    QVERIFY(p.cornerIs(Qt::red)); // the video fills the widget: no logo left

    QVERIFY(p.seekTo(3000));
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::green), kWait);

    // Play out the last second: the logo returns.
    finished.clear();
    p.cmpv->play();
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->drawsLogo(), kWait);
    QVERIFY(p.centreIs(Qt::white));
    QVERIFY(p.cornerIs(Qt::blue));
}

void TestMpvPlayback::transport()
{
    Player p(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->isSeekable(), kWait);
    QVERIFY(p.seekTo(1000));

    // One frame is 40 ms at 25 fps; the underscore names act on this libmpv.
    p.cmpv->stepForward();
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(1040), kWait);
    p.cmpv->stepForward();
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(1080), kWait);
    p.cmpv->stepBackward();
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(1040), kWait);
    QVERIFY(!kespCmpvErrorCode::isError(p.cmpv->blockingMpvCommand(QVariantList{"show_text", "Hallo", "1000"})));

    // Frame steps leave libmpv paused; the speed and mute writes come back through the cache.
    QCOMPARE(p.cmpv->getMpvPropertyVariant(QStringLiteral("pause")).toBool(), true);
    p.cmpv->setSpeed(2.0);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getPlaybackrate(), 2.0, kWait);
    p.cmpv->setMute(true);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->isMuted(), kWait);
    p.cmpv->setMute(false);
    QTRY_VERIFY_WITH_TIMEOUT(!p.cmpv->isMuted(), kWait);

    QSignalSpy paused(p.cmpv, &kespCmpvObject::pausedChanged);
    p.cmpv->play();
    QTRY_VERIFY_WITH_TIMEOUT(!paused.isEmpty() && !paused.last().at(0).toBool(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->getCurrentPlayBackTime() > 1200, kWait);

    // stop: paused at 0 with the file kept; clear: unloaded.
    QSignalSpy finished(p.cmpv, &kespCmpvObject::playbackFinished);
    p.cmpv->stopPlayback();
    QCOMPARE(finished.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(0), kWait);
    QVERIFY(p.gl->drawsLogo());
    QVERIFY(!p.cmpv->getMpvPropertyVariant(QStringLiteral("path")).toString().isEmpty());
    p.cmpv->clearPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(kespCmpvErrorCode::isError(p.cmpv->getMpvPropertyVariant(QStringLiteral("path"))), kWait);
    QCOMPARE(p.cmpv->getCurrentVideo(), m_clip);
}

void TestMpvPlayback::pendingStartPosition()
{
    Player p(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(m_clip, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(2000), kWait);
    p.cmpv->setDrawLogo(false);
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::green), kWait);

    // The same file again is opened again, from the start position: a
    // video opened is one that starts afresh.
    QSignalSpy loading(p.cmpv, &kespCmpvObject::playbackLoading);
    p.cmpv->loadVideo(m_clip, 500);
    // An exact seek shows the first frame from there on: 520 ms at 25 fps.
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime() >= 500 && p.cmpv->getAccuratePlayBackTime() < 560,
                             kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
    QCOMPARE(loading.count(), 1);

    // Reloading (as after a separation toggle) continues at the cached position.
    const QString copy = copyOfClip(QStringLiteral("second.mp4"));
    QVERIFY(!copy.isEmpty());
    p.cmpv->loadVideo(copy, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(3000), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getCurrentPlayBackTime(), qint64(3000), kWait);
    p.cmpv->reinitPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(loading.count() >= 2, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(3000), kWait);
}

void TestMpvPlayback::throttledPosition()
{
    // Declared before the player, so that they outlive its controller thread
    // even when a check below returns early.
    QElapsedTimer clock;
    QList<qint64> times;
    QMutex lock;
    Player p(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    // Measured where the controller emits, so that queueing on a busy GUI
    // thread cannot bunch them up.
    const QMetaObject::Connection probe = connect(
        p.cmpv->controller(), &kespCmpvController::mpvPropertyChanged, p.cmpv->controller(),
            [&](QString name, QVariant, uint64_t) {
                if (name == QLatin1String("time-pos")) {
                    QMutexLocker locked(&lock);
                    times.append(clock.elapsed());
                }
            },
            Qt::DirectConnection);
    clock.start();
    QSignalSpy finished(p.cmpv, &kespCmpvObject::playbackFinished);
    p.cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kWait);
    disconnect(probe);
    QList<qint64> seen;
    {
        QMutexLocker locked(&lock);
        seen = times;
    }
    QVERIFY(seen.size() > 5);
    // libmpv reports the position every frame (25 a second); the facade gets
    // at most one per 83 ms. The timer keeps to its schedule, so a late
    // delivery is followed by an early one but never by an extra one.
    const qint64 span = seen.last() - seen.first();
    QVERIFY2((seen.size() - 1) * 83 <= span + 83,
             qPrintable(QStringLiteral("%1 in %2 ms").arg(seen.size()).arg(span)));
    QVERIFY2(seen.size() < 100, qPrintable(QString::number(seen.size()))); // 4 s at 25 fps: 100 frames
}

void TestMpvPlayback::newFileWhileLogoShows()
{
    // Between two files the logo shows while libmpv's video output still
    // hands over frames and waits for each to be rendered and reported; a
    // frame left waiting costs 200 ms before the next file goes on, and
    // libmpv says so in a verbose log line. Positions are read from the
    // facade's cache here: a blocking read while libmpv waits for the video
    // output would make a wait of its own.
    Player p(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    QStringList stuck;
    QString phase;
    connect(p.cmpv->controller(), &kespCmpvController::logMessageByParts, p.cmpv,
            [&](QString prefix, QString, QString text) {
                if (text.contains(QLatin1String("not being called")))
                    stuck << phase + QStringLiteral(": ") + prefix + QStringLiteral(" ") + text.trimmed();
            });
    QMetaObject::invokeMethod(p.cmpv->controller(), "setLogLevel", Qt::BlockingQueuedConnection,
                              Q_ARG(QString, QStringLiteral("v")));
    QSignalSpy started(p.cmpv, &kespCmpvObject::playbackStarted);
    QSignalSpy finished(p.cmpv, &kespCmpvObject::playbackFinished);

    // A file shown paused, then the next ones.
    phase = QStringLiteral("first file");
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0 && p.centreIs(Qt::red), kWait);
    // The first frames compile the renderer's shaders, which takes Mesa's
    // software renderer about as long as libmpv waits: only what follows counts.
    QTest::qWait(300);
    stuck.clear();
    for (int i = 0; i < 3; ++i) {
        const QString next = copyOfClip(QStringLiteral("next%1.mp4").arg(i));
        phase = QStringLiteral("next file %1").arg(i);
        started.clear();
        p.cmpv->loadVideo(next, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getCurrentPlayBackTime(), qint64(3000), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::green), kWait);
        p.cmpv->setTime(1000);
        QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
    }

    // A file played to its end (logo up), then the next one.
    phase = QStringLiteral("to the end");
    finished.clear();
    p.cmpv->setTime(3500);
    p.cmpv->play();
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0 && p.gl->drawsLogo(), kWait);
    QTest::qWait(300);
    QVERIFY(p.centreIs(Qt::white)); // the logo, not a frame taken meanwhile
    phase = QStringLiteral("after the end");
    started.clear();
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(copyOfClip(QStringLiteral("after_end.mp4")));
    QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0 && p.centreIs(Qt::red), kWait);
    QTest::qWait(300); // late log lines
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck.join(QLatin1Char('\n'))));
}

void TestMpvPlayback::namesThatAreNotUtf8()
{
    // A name from an old camera (Latin-1 "é"): the facade's path holds its
    // bytes, and libmpv opens the file by them.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_clip).absolutePath());
    const QString latin1 = QFile::decodeName(folder + "/spi\xe9l.mp4");
    QFile::remove(latin1);
    QVERIFY(QFile::copy(m_clip, latin1));
    QCOMPARE(QFile::encodeName(latin1), folder + "/spi\xe9l.mp4");
    Player p(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    // libmpv would print the name's bytes into the test's output, which
    // is read as UTF-8.
    p.cmpv->blockingSetMpvOptionVariant(QStringLiteral("msg-level"), QStringLiteral("all=no"));
    QSignalSpy failed(p.cmpv, &kespCmpvObject::playbackFailed);
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(latin1);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->isSeekable() && p.cmpv->getTotalPlaybackTime() > 3900, kWait);
    p.cmpv->setDrawLogo(false);
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
    QCOMPARE(failed.count(), 0);
}

void TestMpvPlayback::failuresOfFilesAlreadyReplaced()
{
    // A file that fails is named by libmpv when the user may have opened
    // the next one already: its failure is not the next one's.
    const QString broken = QFileInfo(m_clip).absolutePath() + QStringLiteral("/notiz.mp4");
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Aufstellung: 4-4-2\n");
    }
    Player p(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    QSignalSpy failed(p.cmpv, &kespCmpvObject::playbackFailed);
    // The user opens the next file just as libmpv gives up on the broken
    // one: the news of the failure reaches the facade after the next file
    // went out. (The facade's own receiver goes behind the user's here.)
    kespCmpvController* controller = p.cmpv->controller();
    QVERIFY(disconnect(controller, &kespCmpvController::loadFailed, p.cmpv, nullptr));
    bool nextOpened = false;
    connect(controller, &kespCmpvController::loadFailed, controller, [&](QString, int) {
        QMetaObject::invokeMethod(p.cmpv, [&] {
            p.cmpv->loadVideo(m_clip);
            nextOpened = true;
        }, Qt::BlockingQueuedConnection);
    }, Qt::DirectConnection);
    QVERIFY(connect(controller, SIGNAL(loadFailed(QString,int)), p.cmpv, SLOT(ctrl_loadFailed(QString,int)),
                    Qt::QueuedConnection));
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(broken);
    QTRY_VERIFY_WITH_TIMEOUT(nextOpened, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->isSeekable() && p.cmpv->getTotalPlaybackTime() > 3900, kWait);
    QTest::qWait(200);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(p.cmpv->getCurrentVideo(), m_clip);
    p.cmpv->setDrawLogo(false);
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
}

void TestMpvPlayback::aFailedFileIsNoLongerOpen()
{
    // A file that failed is not the facade's any more: a new render widget
    // does not take it up again (another failure for the user), and opening
    // it once more really tries it once more.
    const QString broken = QFileInfo(m_clip).absolutePath() + QStringLiteral("/leer.mp4");
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Player p(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    QSignalSpy failed(p.cmpv, &kespCmpvObject::playbackFailed);
    QSignalSpy loading(p.cmpv, &kespCmpvObject::playbackLoading);
    p.cmpv->loadVideo(broken);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWait);
    QCOMPARE(failed.first().at(0).toString(), broken);
    QVERIFY(p.cmpv->getCurrentVideo().isEmpty());
    loading.clear();
    p.cmpv->reinitPlayback(0);
    QTest::qWait(500);
    QCOMPARE(loading.count(), 0);
    QCOMPARE(failed.count(), 1);
    p.cmpv->loadVideo(broken);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, kWait);
    // And the next file plays.
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->isSeekable(), kWait);
    QCOMPARE(failed.count(), 2);
}

void TestMpvPlayback::renderWidgetGoesFirst()
{
    // The host (and with it the render widget) may go before the facade.
    auto p = std::make_unique<Player>(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p->gl->hasRenderContext(), kWait);
    p->cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(p->cmpv->getCurrentPlayBackTime() > 200, kWait);
    p->host.reset();
    QVERIFY(!p->cmpv->getMpvGlWidget());
    p->cmpv->setLogoUrl(m_logo); // nothing to forward to: no effect
    p.reset();
}

// The clip opened paused and shown at 1 s (red).
void TestMpvPlayback::showPausedAtOneSecond(Player& p)
{
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    p.cmpv->setPaused(true);
    p.cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(p.cmpv->isSeekable(), kWait);
    QVERIFY(p.seekTo(1000));
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
}

void TestMpvPlayback::seekWhileTheFileIsTakenUpAgain_data()
{
    // The clip is red for 2 s, then green.
    QTest::addColumn<qint64>("resumeAt");
    QTest::addColumn<qint64>("chosen");
    QTest::addColumn<QColor>("seen");
    QTest::newRow("a place further on") << qint64(1000) << qint64(3000) << QColor(Qt::green);
    QTest::newRow("back to the start") << qint64(3000) << qint64(0) << QColor(Qt::red);
}

void TestMpvPlayback::seekWhileTheFileIsTakenUpAgain()
{
    // A new video output takes the file up again at its place; a place the
    // user chooses meanwhile (a key right after B) is where it goes, not
    // lost to the reload.
    QFETCH(qint64, resumeAt);
    QFETCH(qint64, chosen);
    QFETCH(QColor, seen);
    Player p(m_logo);
    showPausedAtOneSecond(p);
    if (QTest::currentTestFailed())
        return;

    QSignalSpy events(p.cmpv->controller(), &kespCmpvController::unhandledMpvEvent);
    p.cmpv->reinitPlayback(resumeAt);
    p.cmpv->setTime(chosen);
    auto loaded = [&] {
        for (const auto& args : events)
            if (args.at(0).toInt() == MPV_EVENT_FILE_LOADED)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(loaded(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(seen), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), chosen, kWait);
    // And it stays there: no late start of the reload takes it back.
    QTest::qWait(500);
    QVERIFY(p.centreIs(seen));
    QCOMPARE(p.cmpv->getAccuratePlayBackTime(), chosen);
    QCOMPARE(p.cmpv->getMpvPropertyVariant(QStringLiteral("pause")).toBool(), true);
}

void TestMpvPlayback::movedToAnotherWindow()
{
    // Qt gives a widget moved to another top-level window a new OpenGL
    // context: libmpv must render through a render context made for it.
    Player p(m_logo);
    showPausedAtOneSecond(p);
    if (QTest::currentTestFailed())
        return;

    QSignalSpy loading(p.cmpv, &kespCmpvObject::playbackLoading);
    QWidget other;
    other.resize(480, 360);
    auto* layout = new QVBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p.gl);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY_WITH_TIMEOUT(p.gl->hasRenderContext(), kWait);
    // libmpv dropped the video with the old render context; the file is
    // taken up again where it stood, still paused.
    QTRY_VERIFY_WITH_TIMEOUT(loading.count() > 0, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(1000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
    QCOMPARE(p.cmpv->getMpvPropertyVariant(QStringLiteral("pause")).toBool(), true);
    QVERIFY(p.seekTo(3000));
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::green), kWait);
    QVERIFY(p.cornerIs(Qt::green));

    // And back into the first window, where it goes on at 3 s.
    loading.clear();
    p.host->layout()->addWidget(p.gl);
    QVERIFY(QTest::qWaitForWindowExposed(p.host.get()));
    QTRY_VERIFY_WITH_TIMEOUT(loading.count() > 0, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(p.cmpv->getAccuratePlayBackTime(), qint64(3000), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::green), kWait);
    QVERIFY(p.seekTo(1000));
    QTRY_VERIFY_WITH_TIMEOUT(p.centreIs(Qt::red), kWait);
    delete p.cmpv; // the render widget goes with the facade, inside the other window's lifetime
    p.cmpv = nullptr;
}

void TestMpvPlayback::destroyWhilePlaying_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::newRow("playing") << false;
    // As the player does it: "stop" is still unloading (and waiting for the
    // unload hook) while the facade goes.
    QTest::newRow("right after clearPlayback") << true;
}

void TestMpvPlayback::destroyWhilePlaying()
{
    QFETCH(bool, clearFirst);
    auto p = std::make_unique<Player>(m_logo);
    QTRY_VERIFY_WITH_TIMEOUT(p->gl->hasRenderContext(), kWait);
    p->cmpv->loadVideo(m_clip);
    QTRY_VERIFY_WITH_TIMEOUT(p->cmpv->getCurrentPlayBackTime() > 500, kWait);
    // The render context goes with the widget, and that while the libmpv
    // client is still there.
    kespCmpvController* ctrl = p->cmpv->controller();
    bool clientAtWidgetEnd = false;
    connect(p->gl, &QObject::destroyed, this, [&] { clientAtWidgetEnd = ctrl->mpvHandle() != nullptr; },
            Qt::DirectConnection);
    QPointer<kespCmpvController> ctrlGuard(ctrl);
    QElapsedTimer clock;
    clock.start();
    if (clearFirst)
        p->cmpv->clearPlayback();
    delete p->cmpv;
    p->cmpv = nullptr;
    const qint64 took = clock.elapsed();
    qInfo("teardown took %lld ms", took);
    QVERIFY2(took < 2000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(clientAtWidgetEnd);
    QVERIFY(ctrlGuard.isNull()); // the controller, and with it the client, ended with the thread
}

int main(int argc, char** argv)
{
    kespIsolateTestEnvironment();
    // As the program does: names that are not valid UTF-8 keep their bytes.
    kespCFileNameCodec::install();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMpvPlayback tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "test_mpvplayback.moc"
