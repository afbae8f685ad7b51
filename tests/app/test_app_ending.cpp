// How the real program ends, on the test's own X server under a window
// manager (openbox), driven as a user drives it:
// - the window manager's close of the main window (its close button,
//   Alt+F4: WM_DELETE_WINDOW to the main window's own X window) ends the
//   program whatever else is up: the modal progress window of an export, its
//   failure page after Esc, its result page, a message box, the export
//   dialog, and while a frame grab holds the window;
// - a program killed with SIGKILL takes its ffmpeg with it, and the next
//   start clears what the killed run left;
// - a SIGTERM in the first moments of a start (while it waits for the
//   single-instance guard, while the X server has not yet answered it, as
//   soon as it runs) ends it with status 0 within seconds.
// Each end leaves no child, an empty work folder, a free guard and no half
// delivered export. Time bounds are those of an idle machine, stretched by
// how much slower the machine runs now.
#include "kespCSingleApplication.h"
#include "kespNimb.h"
#include "kespTestSupport.h"
#include "appUnderTest.h"
#include "x11Probe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSystemSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include <csignal>

namespace {
void endApp(QProcess* p)
{
    if (p->state() == QProcess::NotRunning)
        return;
    p->kill();
    p->waitForFinished(5000);
}

// The system call the process waits in (-1 when it runs or is gone).
int waitingSyscall(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const int number = file.readAll().split(' ').value(0).trimmed().toInt(&ok);
    return ok ? number : -1;
}

// The process handles SIGTERM itself.
bool catchesTerm(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// An X server in between the program and the test's: it takes the
// program's connection and passes nothing on until it is told to, so that
// the program waits inside the start of its window system.
class HeldXServer : public QObject
{
public:
    bool listen()
    {
        for (int display = 150; display < 250; ++display) {
            if (m_server.listen(QHostAddress::LocalHost, quint16(6000 + display))) {
                m_display = display;
                connect(&m_server, &QTcpServer::newConnection, this, [this] {
                    while (QTcpSocket* client = m_server.nextPendingConnection()) {
                        m_clients << client;
                        if (m_passing)
                            pass(client);
                    }
                });
                return true;
            }
        }
        return false;
    }
    QString display() const { return QStringLiteral("127.0.0.1:%1").arg(m_display); }
    bool connected() const { return !m_clients.isEmpty(); }
    void passOn()
    {
        m_passing = true;
        for (QTcpSocket* client : qAsConst(m_clients))
            pass(client);
    }

private:
    void pass(QTcpSocket* client)
    {
        const QString ours = qEnvironmentVariable("DISPLAY").section(QLatin1Char(':'), 1).section(QLatin1Char('.'), 0, 0);
        auto* server = new QLocalSocket(client);
        server->connectToServer(QStringLiteral("/tmp/.X11-unix/X") + ours);
        if (!server->waitForConnected(5000)) {
            client->abort();
            return;
        }
        connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
        connect(server, &QLocalSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
        connect(client, &QTcpSocket::disconnected, server, &QLocalSocket::disconnectFromServer);
        connect(server, &QLocalSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        server->write(client->readAll());
    }

    QTcpServer m_server;
    QList<QTcpSocket*> m_clients;
    int m_display = 0;
    bool m_passing = false;
};
} // namespace

class TestAppEnding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void closeRequest_data();
    void closeRequest();
    void killedProgramTakesItsChildren();
    void signalEarlyInTheStart_data();
    void signalEarlyInTheStart();

private:
    quint32 waitMainWindow(QProcess* app);
    // Return at a scene's start, Return at its end, E: the export dialog,
    // with the focus in the file name; with confirm a name and Return
    // export the scene as "szene".
    bool startExport(QProcess* app, quint32 window, QByteArray* log, bool confirm);
    // Waits until the program's output holds the text; false after a minute.
    bool waitSays(QProcess* app, QByteArray* log, const QByteArray& text);
    QList<qint64> standInProcesses() const;
    // The window manager's close of a window, as its close button does.
    bool closeByWindowManager(quint32 window);
    // What every end leaves: status 0, within bound ms, no child, an empty
    // work folder, no hand-over socket, a free guard.
    void checkEnd(QProcess* app, bool ended, qint64 took, double factor, qint64 bound, const QByteArray& log);
    QStringList exports() const;

    X11Probe m_x;
    QProcess m_windowManager;
    QString m_clip;
    QString m_slowFfmpeg;
    QString m_standInPids;
};

void TestAppEnding::initTestCase()
{
    QVERIFY(m_x.isConnected());
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY2(m_windowManager.waitForStarted(10000), "openbox is needed (scripts-common.sh installs it)");
    kespClipSpec spec;
    spec.name = QStringLiteral("spiel a.mp4");
    spec.size = QSize(640, 360);
    spec.seconds = 8.0;
    m_clip = kespMakeClip(kespTestRoot() + QStringLiteral("/videos"), spec);
    QVERIFY(!m_clip.isEmpty());
    // ffmpeg as it is, except that cutting a scene or grabbing a frame (the
    // runs that seek) takes a minute. The stand-in becomes the waiting
    // process itself.
    m_standInPids = kespTestRoot() + QStringLiteral("/slow-ffmpeg.pids");
    m_slowFfmpeg = kespStandInProgram(QStringLiteral("slow-ffmpeg"),
                                      QStringLiteral("case \" $* \" in *\" -ss \"*) echo $$ >> '%1'; exec sleep 60;; esac\n"
                                                     "exec '@REAL@' \"$@\"")
                                          .arg(m_standInPids),
                                      kespTestFfmpeg());
    QVERIFY(!m_slowFfmpeg.isEmpty());
    // The window manager has taken the screen.
    QTRY_VERIFY_WITH_TIMEOUT(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-m")}) == 0, 30000);
}

void TestAppEnding::cleanupTestCase()
{
    m_windowManager.terminate();
    if (!m_windowManager.waitForFinished(5000))
        m_windowManager.kill();
    m_windowManager.waitForFinished(5000);
}

void TestAppEnding::cleanup()
{
    // What a failed check left running.
    for (const qint64 pid : standInProcesses()) {
        if (kespProcessAlive(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    QFile::remove(m_standInPids);
    QDir(kespWorkFolder()).removeRecursively();
}

quint32 TestAppEnding::waitMainWindow(QProcess* app)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && app->state() == QProcess::Running) {
        if (const quint32 window = m_x.mainWindowOf(app->processId()))
            return window;
        QTest::qWait(100);
    }
    return 0;
}

bool TestAppEnding::startExport(QProcess* app, quint32 window, QByteArray* log, bool confirm)
{
    const auto running = [app] { return app->state() == QProcess::Running; };
    if (!m_x.waitMoving(window, 60000, running) || !m_x.pressKey(window, 0xff0d))
        return false;
    QTest::qWait(300);
    if (!m_x.waitMoving(window, 60000, running) || !m_x.pressKey(window, 0xff0d) || !m_x.pressKey(window, 'e'))
        return false;
    const quint32 dialog = waitOtherWindow(m_x, app, window, 60000);
    if (!dialog) {
        qWarning("no export dialog: %s", (*log += app->readAll()).constData());
        return false;
    }
    if (!confirm)
        return true;
    m_x.focus(dialog);
    QTest::qWait(300);
    for (const char c : QByteArray("szene")) {
        if (!m_x.pressKey(dialog, quint32(c)))
            return false;
    }
    return m_x.pressKey(dialog, 0xff0d);
}

bool TestAppEnding::waitSays(QProcess* app, QByteArray* log, const QByteArray& text)
{
    QElapsedTimer t;
    t.start();
    while (!(*log += app->readAll()).contains(text) && t.elapsed() < 60000 && app->state() == QProcess::Running)
        app->waitForReadyRead(200);
    return log->contains(text);
}

QList<qint64> TestAppEnding::standInProcesses() const
{
    return pidsListedIn(m_standInPids);
}

bool TestAppEnding::closeByWindowManager(quint32 window)
{
    // The window manager sends the close request to the window itself, as
    // for a click on its close button.
    return QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                         QStringLiteral("0x%1").arg(window, 0, 16)})
           == 0;
}

QStringList TestAppEnding::exports() const
{
    return kespFolderEntries(QDir::homePath() + QStringLiteral("/Videos"));
}

void TestAppEnding::checkEnd(QProcess* app, bool ended, qint64 took, double factor, qint64 bound, const QByteArray& log)
{
    QVERIFY2(ended, log.right(3000).constData());
    qInfo("ended %lld ms after the request (machine %.1f times slower than idle)", took, factor);
    QCOMPARE(app->exitStatus(), QProcess::NormalExit);
    QCOMPARE(app->exitCode(), 0);
    QVERIFY2(took <= bound * factor, qPrintable(QString::number(took)));
    checkNothingLeft(standInProcesses(), kespWorkFolderEntries());
}

void TestAppEnding::closeRequest_data()
{
    QTest::addColumn<QString>("upFront");
    QTest::newRow("progress window of an export") << "progress";
    QTest::newRow("failure page after Esc") << "failure";
    QTest::newRow("result page") << "result";
    QTest::newRow("message box") << "message";
    QTest::newRow("export dialog") << "dialog";
    QTest::newRow("frame grab") << "grab";
}

void TestAppEnding::closeRequest()
{
    QFETCH(QString, upFront);
    const bool exporting = upFront == "progress" || upFront == "failure" || upFront == "result" || upFront == "dialog";
    QProcessEnvironment tools;
    // The result page comes from the real ffmpeg; everything else waits in
    // the slow one.
    if (upFront != "result")
        tools.insert(QStringLiteral("KESP_FFMPEG"), m_slowFfmpeg);
    const QStringList before = exports();
    auto app = startApp({m_clip}, tools);
    QByteArray log;
    QVERIFY(waitSays(app.get(), &log, "Video wird geöffnet: "));
    const quint32 window = waitMainWindow(app.get());
    QVERIFY2(window, log.constData());
    m_x.focus(window);

    if (exporting)
        QVERIFY(startExport(app.get(), window, &log, upFront != "dialog"));
    if (upFront == "progress" || upFront == "failure") {
        QTRY_VERIFY_WITH_TIMEOUT(!standInProcesses().isEmpty(), 60000);
        const quint32 progress = waitOtherWindow(m_x, app.get(), window, 60000);
        QVERIFY(progress);
        if (upFront == "failure") {
            m_x.focus(progress);
            QVERIFY(m_x.pressKey(progress, 0xff1b));
            QVERIFY(waitSays(app.get(), &log, "Export ohne Exportvideo beendet: "));
            QVERIFY(waitOtherWindow(m_x, app.get(), window, 60000));
        }
    } else if (upFront == "result") {
        QVERIFY2(waitSays(app.get(), &log, "Exportvideo erstellt: "), log.constData());
        QVERIFY(waitOtherWindow(m_x, app.get(), window, 60000));
    } else if (upFront == "message") {
        // A second start with a file the program does not open: the first
        // says why in a message box.
        const QString mkv = kespTestRoot() + QStringLiteral("/videos/spiel c.mkv");
        QFile::remove(mkv);
        QVERIFY(QFile::copy(m_clip, mkv));
        auto second = startApp({mkv});
        QVERIFY(second->waitForFinished(60000));
        QVERIFY(waitSays(app.get(), &log, "nicht geöffnet: "));
        QVERIFY(waitOtherWindow(m_x, app.get(), window, 60000));
    } else if (upFront == "grab") {
        QVERIFY(m_x.waitMoving(window, 60000, [&app] { return app->state() == QProcess::Running; }));
        QVERIFY(m_x.pressKey(window, 'p'));
        QTRY_VERIFY_WITH_TIMEOUT(!standInProcesses().isEmpty(), 60000);
    }
    QCOMPARE(app->state(), QProcess::Running);

    const double factor = kespSlowdown();
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    QVERIFY(closeByWindowManager(window));
    // The program ends; it never stays on without its main window.
    const bool ended = app->waitForFinished(60000);
    const qint64 took = sinceRequest.elapsed();
    log += app->readAll();
    if (qEnvironmentVariableIsSet("KESP_SHOW_LOG"))
        qInfo("%s", log.constData());
    checkEnd(app.get(), ended, took, qMax(factor, kespSlowdown()), 2000, log);
    // Only an export whose result page said it was made is there.
    const QStringList after = exports();
    if (upFront == "result") {
        QCOMPARE(after.size(), before.size() + 1);
        QVERIFY2(after.contains(QStringLiteral("szene.mp4")), qPrintable(after.join(", ")));
    } else {
        QCOMPARE(after, before);
    }
    if (upFront == "result")
        QFile::remove(QDir::homePath() + QStringLiteral("/Videos/szene.mp4"));
}

void TestAppEnding::killedProgramTakesItsChildren()
{
    QProcessEnvironment tools;
    tools.insert(QStringLiteral("KESP_FFMPEG"), m_slowFfmpeg);
    auto app = startApp({m_clip}, tools);
    QByteArray log;
    QVERIFY(waitSays(app.get(), &log, "Video wird geöffnet: "));
    const quint32 window = waitMainWindow(app.get());
    QVERIFY(window);
    m_x.focus(window);
    // An export, whose ffmpeg its own thread started and waits for.
    QVERIFY(startExport(app.get(), window, &log, true));
    QTRY_VERIFY_WITH_TIMEOUT(!standInProcesses().isEmpty(), 60000);
    const QList<qint64> children = standInProcesses();
    QVERIFY(!kespWorkFolderEntries().isEmpty());

    const double factor = kespSlowdown();
    QElapsedTimer sinceKill;
    sinceKill.start();
    QCOMPARE(::kill(pid_t(app->processId()), SIGKILL), 0);
    QVERIFY(app->waitForFinished(10000));
    const auto anyAlive = [&children] {
        for (const qint64 pid : children) {
            if (kespProcessAlive(pid))
                return true;
        }
        return false;
    };
    while (anyAlive() && sinceKill.elapsed() < 60000)
        QTest::qWait(20);
    const qint64 took = sinceKill.elapsed();
    QVERIFY2(!anyAlive(), "ffmpeg outlived the killed program");
    qInfo("ffmpeg gone %lld ms after the kill (machine %.1f times slower than idle)", took, factor);
    QVERIFY2(took <= 2000 * qMax(factor, kespSlowdown()), qPrintable(QString::number(took)));

    // The killed run's folder stays until the next start, which clears it.
    const QStringList left = kespWorkFolderEntries();
    QVERIFY(!left.isEmpty());
    auto next = startApp({});
    QByteArray nextLog;
    QVERIFY2(waitSays(next.get(), &nextLog, "Arbeitsordner früherer Läufe entfernt: "), nextLog.constData());
    QCOMPARE(kespWorkFolderEntries(), QStringList());
    QCOMPARE(::kill(pid_t(next->processId()), SIGTERM), 0);
    QVERIFY(next->waitForFinished(60000));
    QCOMPARE(next->exitCode(), 0);
}

void TestAppEnding::signalEarlyInTheStart_data()
{
    QTest::addColumn<QString>("moment");
    // Before the program has any window system: it waits for the lock of
    // the single-instance guard, which this test holds.
    QTest::newRow("waiting for the guard") << "guard";
    // Inside the start of its window system: the X server has not answered.
    QTest::newRow("X server not answering yet") << "x";
    // The first moment the program can tell a signal from the end.
    QTest::newRow("as soon as it handles signals") << "handler";
}

void TestAppEnding::signalEarlyInTheStart()
{
    QFETCH(QString, moment);
    const QString lockKey =
        kespCSingleApplication::generateKeyHash(kespCSingleApplication::applicationKey(), QStringLiteral("_memLockKey"));
    std::unique_ptr<QSystemSemaphore> lock;
    HeldXServer heldX;
    QProcessEnvironment env;
    if (moment == "guard") {
        lock = std::make_unique<QSystemSemaphore>(lockKey, 1, QSystemSemaphore::Open);
        QVERIFY(lock->acquire());
    } else if (moment == "x") {
        QVERIFY(heldX.listen());
        env.insert(QStringLiteral("DISPLAY"), heldX.display());
    }
    auto app = startApp({m_clip}, env);
    QVERIFY(app->state() == QProcess::Running);
    const qint64 pid = app->processId();
    QElapsedTimer t;
    t.start();
    bool there = false;
    while (!there && t.elapsed() < 60000 && app->state() == QProcess::Running) {
        if (moment == "guard") {
            // semop, or semtimedop.
            const int call = waitingSyscall(pid);
            there = call == 65 || call == 220;
        } else if (moment == "x") {
            there = heldX.connected();
        } else {
            there = catchesTerm(pid);
        }
        if (!there)
            QTest::qWait(moment == "handler" ? 0 : 5);
    }
    QVERIFY2(there, app->readAll().constData());

    const double factor = kespSlowdown();
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    // Whatever held the program back goes on; from here it has seconds.
    QTest::qWait(100);
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    if (lock)
        lock->release();
    heldX.passOn();
    // The test's own event loop passes the program's X traffic on.
    while (app->state() == QProcess::Running && sinceRelease.elapsed() < 60000)
        QTest::qWait(10);
    const qint64 took = sinceRelease.elapsed();
    checkEnd(app.get(), app->state() == QProcess::NotRunning, took, qMax(factor, kespSlowdown()), 3000,
             app->readAll());
    QVERIFY(!m_x.mainWindowOf(pid));
    endApp(app.get());
}

KESP_TEST_MAIN_OWN_DISPLAY(TestAppEnding)
#include "test_app_ending.moc"
