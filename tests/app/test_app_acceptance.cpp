// The real application on the test's X display with generated clips, used
// as a user would: started with a clip on the command line it plays within
// 3 s; drawing grabs a frame; closing the window while it plays ends the
// process with status 0 within 2 s and leaves no frame files; a logout's
// SIGTERM, a Ctrl+C or a closed terminal during an export, a frame grab or
// a drawing ends it as tidily, and so does closing it right after
// cancelling an export; a second start hands its file to the first and
// ends, one with a file the program does not open has the first say why,
// a second start without a file changes nothing. Time bounds are those of
// an idle machine, stretched by how much slower the machine runs now.
#include "kespCSingleApplication.h"
#include "kespIPathConfig.h"
#include "kespNimb.h"
#include "kespTestSupport.h"
#include "appUnderTest.h"
#include "x11Probe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <memory>

#include <csignal>
#include <ctime>

namespace {
QImage grab(const QRect& r)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

void endApp(QProcess* p)
{
    if (p->state() == QProcess::NotRunning)
        return;
    p->terminate();
    if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
    }
}
} // namespace

class TestAppAcceptance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playsDrawsAndCloses();
    void endsTidily_data();
    void endsTidily();
    void cleanup();
    void secondStart();

private:
    // Waits for the application's window and until its picture moves
    // (three grabs, each differing from the one before). Returns the window.
    quint32 waitPlaying(QProcess* app, int timeoutMs, qint64* elapsedMs = nullptr);
    QStringList workFiles() const;
    // A window of the process other than the main window (a dialog), once
    // one shows; 0 when none came within timeoutMs.
    // The processes the slow ffmpeg stand-in has become so far.
    QList<qint64> standInProcesses() const;

    X11Probe m_x;
    QString m_clipA;
    QString m_clipB;
    QString m_slowFfmpeg;
    QString m_standInPids;
};

void TestAppAcceptance::initTestCase()
{
    QVERIFY(m_x.isConnected());
    kespClipSpec spec;
    spec.name = QStringLiteral("spiel a.mp4");
    spec.size = QSize(640, 360);
    spec.seconds = 8.0;
    m_clipA = kespMakeClip(kespTestRoot() + QStringLiteral("/videos"), spec);
    spec.name = QStringLiteral("spiel b.mp4");
    spec.source = QStringLiteral("testsrc");
    m_clipB = kespMakeClip(kespTestRoot() + QStringLiteral("/videos"), spec);
    QVERIFY(!m_clipA.isEmpty() && !m_clipB.isEmpty());
    // ffmpeg as it is, except that cutting a scene or grabbing a frame (the
    // runs that seek) takes a minute: the program is busy with it when it
    // is told to end. The stand-in becomes the waiting process itself.
    m_standInPids = kespTestRoot() + QStringLiteral("/slow-ffmpeg.pids");
    m_slowFfmpeg = kespStandInProgram(QStringLiteral("slow-ffmpeg"),
                                      QStringLiteral("case \" $* \" in *\" -ss \"*) echo $$ >> '%1'; exec sleep 60;; esac\n"
                                                     "exec '@REAL@' \"$@\"")
                                          .arg(m_standInPids),
                                      kespTestFfmpeg());
    QVERIFY(!m_slowFfmpeg.isEmpty());
}

QList<qint64> TestAppAcceptance::standInProcesses() const
{
    return pidsListedIn(m_standInPids);
}

quint32 TestAppAcceptance::waitPlaying(QProcess* app, int timeoutMs, qint64* elapsedMs)
{
    QElapsedTimer t;
    t.start();
    quint32 window = 0;
    QImage last;
    int changes = 0;
    while (t.elapsed() < timeoutMs && app->state() == QProcess::Running) {
        if (!window)
            window = m_x.mainWindowOf(app->processId());
        if (window) {
            const QImage now = grab(m_x.geometry(window));
            changes = (!last.isNull() && now != last) ? changes + 1 : 0;
            last = now;
            if (changes >= 2) {
                if (elapsedMs)
                    *elapsedMs = t.elapsed();
                return window;
            }
        }
        QTest::qWait(150);
    }
    return 0;
}

QStringList TestAppAcceptance::workFiles() const
{
    const QString work = QDir::tempPath() + QStringLiteral("/velmora/kesp");
    QStringList found;
    QDirIterator it(work, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

void TestAppAcceptance::playsDrawsAndCloses()
{
    const double before = kespSlowdown();
    QElapsedTimer started;
    started.start();
    auto app = startApp({m_clipA});
    qint64 playingAfter = -1;
    const quint32 window = waitPlaying(app.get(), 60000, &playingAfter);
    const qint64 sinceStart = started.elapsed();
    QVERIFY2(window, qPrintable(QString::fromUtf8(app->readAll().right(3000))));
    const double factor = qMax(before, kespSlowdown());
    qInfo("playing %lld ms after the start (machine %.1f times slower than idle)", sinceStart, factor);
    QVERIFY2(sinceStart <= 3300 * factor, qPrintable(QString::number(sinceStart)));

    // P: drawing on a still grabbed into the work folder.
    const QStringList leftWork = workFiles();
    QVERIFY2(leftWork.isEmpty(), qPrintable(leftWork.join(", ")));
    m_x.focus(window);
    QTest::qWait(200);
    QVERIFY(m_x.pressKey(window, 'p'));
    QTRY_VERIFY_WITH_TIMEOUT(!workFiles().isEmpty(), 60000);
    // Space plays again (drawing ends); P draws again, then the window is
    // closed while drawing over the playing video's still.
    QVERIFY(m_x.pressKey(window, ' '));
    QTRY_VERIFY_WITH_TIMEOUT(workFiles().isEmpty(), 60000);
    QVERIFY(waitPlaying(app.get(), 60000));
    QVERIFY(m_x.pressKey(window, 'p'));
    QTRY_VERIFY_WITH_TIMEOUT(!workFiles().isEmpty(), 60000);
    QVERIFY(m_x.pressKey(window, ' '));
    QVERIFY(waitPlaying(app.get(), 60000));

    const double beforeClose = kespSlowdown();
    QElapsedTimer closing;
    closing.start();
    QVERIFY(m_x.requestClose(window));
    const bool ended = app->waitForFinished(60000);
    const qint64 took = closing.elapsed();
    QVERIFY2(ended, "still running a minute after the close");
    const double endFactor = qMax(beforeClose, kespSlowdown());
    qInfo("ended %lld ms after the close request (machine %.1f times slower than idle)", took, endFactor);
    QVERIFY2(took <= 2000 * endFactor, qPrintable(QString::number(took)));
    QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->exitCode(), 0);
    QCOMPARE(workFiles(), QStringList());
    QVERIFY(!QFile::exists(kespNimb::localServerName()));
    endApp(app.get());
}

void TestAppAcceptance::endsTidily_data()
{
    QTest::addColumn<QString>("activity");
    // The signal the program gets, or 0: the user cancels the export and
    // closes the main window at once.
    QTest::addColumn<int>("ending");
    QTest::newRow("SIGTERM during an export") << "export" << int(SIGTERM);
    QTest::newRow("SIGINT during an export") << "export" << int(SIGINT);
    QTest::newRow("SIGHUP during an export") << "export" << int(SIGHUP);
    QTest::newRow("close right after cancelling an export") << "export" << 0;
    QTest::newRow("SIGTERM during a frame grab") << "grab" << int(SIGTERM);
    QTest::newRow("SIGINT while drawing") << "drawing" << int(SIGINT);
    QTest::newRow("SIGHUP while drawing") << "drawing" << int(SIGHUP);
}

void TestAppAcceptance::endsTidily()
{
    QFETCH(QString, activity);
    QFETCH(int, ending);
    QFile::remove(m_standInPids);
    QProcessEnvironment tools;
    // Drawing grabs its still with the real ffmpeg.
    if (activity != QLatin1String("drawing"))
        tools.insert(QStringLiteral("KESP_FFMPEG"), m_slowFfmpeg);
    auto app = startApp({m_clipA}, tools);
    const quint32 window = waitPlaying(app.get(), 60000);
    QVERIFY2(window, qPrintable(QString::fromUtf8(app->readAll().right(3000))));
    m_x.focus(window);

    quint32 progress = 0;
    if (activity == QLatin1String("export")) {
        // Return at the scene's start, Return at its end, E: the export
        // dialog, with the focus in the file name; a name, Return exports.
        QVERIFY(m_x.pressKey(window, 0xff0d));
        QVERIFY(waitPlaying(app.get(), 60000));
        QVERIFY(m_x.pressKey(window, 0xff0d));
        QVERIFY(m_x.pressKey(window, 'e'));
        const quint32 dialog = waitOtherWindow(m_x, app.get(), window, 60000);
        QVERIFY(dialog);
        m_x.focus(dialog);
        for (const char c : QByteArray("szene"))
            QVERIFY(m_x.pressKey(dialog, quint32(c)));
        QVERIFY(m_x.pressKey(dialog, 0xff0d));
        QTRY_VERIFY_WITH_TIMEOUT(!standInProcesses().isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT((progress = waitOtherWindow(m_x, app.get(), window, 0)) != 0, 60000);
        QVERIFY(!workFiles().isEmpty());
    } else {
        QVERIFY(m_x.pressKey(window, 'p'));
        if (activity == QLatin1String("grab"))
            QTRY_VERIFY_WITH_TIMEOUT(!standInProcesses().isEmpty(), 60000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!workFiles().isEmpty(), 60000);
    }

    const double before = kespSlowdown();
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    if (ending) {
        QCOMPARE(::kill(pid_t(app->processId()), ending), 0);
    } else {
        // Esc on the progress window cancels; the close comes before the
        // export has wound down.
        QVERIFY(m_x.pressKey(progress, 0xff1b));
        QVERIFY(m_x.requestClose(window));
    }
    // Whatever window the export shows by then (its failure page), the
    // close ends the program: it never stays without its main window.
    const bool ended = app->waitForFinished(60000);
    const qint64 took = sinceRequest.elapsed();
    const QByteArray log = app->readAll();
    QVERIFY2(ended, log.right(3000).constData());
    const double factor = qMax(before, kespSlowdown());
    qInfo("ended %lld ms after the request (machine %.1f times slower than idle)", took, factor);
    QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->exitCode(), 0);
    QVERIFY2(took <= 2000 * factor, qPrintable(QString::number(took)));
    // Its ffmpeg went with it, and so did its work files and its hold on
    // the single-instance guard and the hand-over socket.
    checkNothingLeft(standInProcesses(), workFiles());
    if (QTest::currentTestFailed())
        return;
    // The next start runs.
    auto next = startApp({});
    QTRY_VERIFY_WITH_TIMEOUT(m_x.mainWindowOf(next->processId()) || next->state() != QProcess::Running, 60000);
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(::kill(pid_t(next->processId()), SIGTERM), 0);
    QVERIFY(next->waitForFinished(60000));
    QCOMPARE(next->exitCode(), 0);
}

void TestAppAcceptance::cleanup()
{
    // What a failed check left running.
    for (const qint64 pid : standInProcesses()) {
        if (kespProcessAlive(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    QFile::remove(m_standInPids);
}

void TestAppAcceptance::secondStart()
{
    auto first = startApp({m_clipA});
    const quint32 window = waitPlaying(first.get(), 60000);
    QVERIFY(window);
    QByteArray log;

    // What a start that did not end said, and what the first said meanwhile.
    const auto startEnded = [&first, &log](QProcess* start) {
        if (start->waitForFinished(60000))
            return true;
        log += first->readAll();
        qWarning("a second start still runs after 60 s; it said:\n%s\nthe first said:\n%s",
                 start->readAll().right(3000).constData(), log.right(3000).constData());
        return false;
    };

    // With a file: the first instance opens and plays it.
    auto second = startApp({m_clipB});
    QVERIFY(startEnded(second.get()));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QByteArray opened = "Video wird geöffnet: " + m_clipB.toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT((log += first->readAll()).contains(opened), 60000);
    QVERIFY(waitPlaying(first.get(), 60000));

    // Without a file nothing changes.
    auto third = startApp({});
    QVERIFY(startEnded(third.get()));
    QCOMPARE(third->exitCode(), 0);

    // A file the program does not open: the first says why, in its window.
    // This start comes after the third, so what the third might have sent
    // has arrived once this one's answer shows.
    const QString mkv = kespTestRoot() + QStringLiteral("/videos/spiel c.mkv");
    QVERIFY(QFile::copy(m_clipA, mkv));
    auto fourth = startApp({mkv});
    QVERIFY(startEnded(fourth.get()));
    QCOMPARE(fourth->exitCode(), 0);
    const QByteArray refused = "WARNING: Datei von einem zweiten Start nicht geöffnet: " + mkv.toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT((log += first->readAll()).contains(refused), 60000);
    const quint32 message = waitOtherWindow(m_x, first.get(), window, 60000);
    QVERIFY(message);
    const QImage box = grab(m_x.geometry(message));
    box.save(kespShotPath(QStringLiteral("second-start-refused")));
    // Not an empty frame: the text is there.
    QVERIFY(box.width() > 100 && box.height() > 50);
    // Return closes it. On a loaded machine the box may not yet take keys
    // when it first shows: as a user would, press again until it goes.
    QElapsedTimer closing;
    closing.start();
    while (m_x.windowsOf(first->processId()) != QList<quint32>{window} && closing.elapsed() < 60000) {
        m_x.focus(message);
        QVERIFY(m_x.pressKey(message, 0xff0d));
        for (int i = 0; i < 20 && m_x.windowsOf(first->processId()) != QList<quint32>{window}; ++i)
            QTest::qWait(100);
    }
    QCOMPARE(m_x.windowsOf(first->processId()), QList<quint32>{window});
    log += first->readAll();
    // Two openings: the command line's and the second start's.
    QCOMPARE(log.count("Video wird geöffnet: "), 2);
    QCOMPARE(first->state(), QProcess::Running);

    QVERIFY(m_x.requestClose(window));
    QVERIFY(first->waitForFinished(60000));
    QCOMPARE(first->exitCode(), 0);
    endApp(first.get());
}

KESP_TEST_MAIN_OWN_DISPLAY(TestAppAcceptance)
#include "test_app_acceptance.moc"
