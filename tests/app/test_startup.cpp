#include "kespNimb.h"
#include "kespCSingleApplication.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QFileOpenEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>

#include <tuple>

#include <csignal>
#include <cstdio>
#include <cstdlib>

// Child mode: "--child <events> [argument]" starts the application object
// with the optional argument, posts the comma-separated file-open events
// during the start-up pump, and prints what it ended with as JSON.
static QStringList pumpEvents;

static void postPumpEvents()
{
    for (const QString& f : pumpEvents)
        QCoreApplication::postEvent(qApp, new QFileOpenEvent(f));
}

static int runChild(int argc, char** argv)
{
    pumpEvents = QString::fromUtf8(argv[2]).split(',', Qt::SkipEmptyParts);
    kespNimb::setStartupPumpMs(200);
    kespNimb::setStartupPumpHook(postPumpEvents);
    // argv for the application: program name and the optional argument.
    static int appArgc = argc - 2;
    static char* appArgv[3] = {argv[0], argc > 3 ? argv[3] : nullptr, nullptr};
    kespNimb* app = new kespNimb(appArgc, appArgv);

    QJsonObject o;
    o["pendingAfterStart"] = app->pendingFile();
    o["handedAtStart"] = app->handedFile();
    o["organisation"] = QCoreApplication::organizationName();
    o["application"] = QCoreApplication::applicationName();
    o["display"] = QGuiApplication::applicationDisplayName();
    o["version"] = QCoreApplication::applicationVersion();
    o["minWidth"] = app->mainWindow()->minimumWidth();
    o["minHeight"] = app->mainWindow()->minimumHeight();
    o["maximized"] = app->mainWindow()->isMaximized() || (app->mainWindow()->windowState() & Qt::WindowMaximized);
    o["workFolder"] = QDir(kespCStdTempFolderConfig::getInstance()->getPath()).exists();

    // After start-up a file-open event is taken at once...
    QFileOpenEvent later(QStringLiteral("relative/later.mp4"));
    o["laterHandled"] = app->event(&later);
    o["pendingAfterLater"] = app->pendingFile();
    o["handedLater"] = app->handedFile();
    // ...and an empty one clears the pending file and goes on to Qt.
    QFileOpenEvent empty{QString()};
    app->event(&empty);
    o["pendingAfterEmpty"] = app->pendingFile();

    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    // The application object is never deleted, as in the application; end
    // without the exit handlers, which would report it as a leak in a
    // sanitizer build.
    std::_Exit(0);
}

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void startup_data();
    void startup();
    void singleInstance();
    void secondStartHandsOver();

private:
    QJsonObject runChildProcess(const QString& events, const QString& argument);
};

QJsonObject TestStartup::runChildProcess(const QString& events, const QString& argument)
{
    QProcess p;
    QStringList args{"--child", events.isEmpty() ? QString(",") : events};
    if (!argument.isNull())
        args << argument;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(30000))
        return QJsonObject();
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith('{'))
            return QJsonDocument::fromJson(line).object();
    }
    return QJsonObject();
}

void TestStartup::startup_data()
{
    const QString cwd = QDir::currentPath();
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("pending");
    QTest::newRow("nothing") << "" << QString() << "";
    QTest::newRow("argument made absolute") << "" << "spiel.mp4" << cwd + "/spiel.mp4";
    QTest::newRow("argument wins over event") << "/videos/event.mp4" << "/videos/arg.mp4" << "/videos/arg.mp4";
    QTest::newRow("event during pump kept") << "/videos/event.mp4" << QString() << "/videos/event.mp4";
    QTest::newRow("last event wins") << "/v/a.mp4,/v/b.mp4,/v/c.mp4" << QString() << "/v/c.mp4";
    QTest::newRow("url argument not taken") << "" << "https://example.org/a.mp4" << "";
    QTest::newRow("protocol argument not taken") << "/v/event.mp4" << "concat:/v/a.mp4|/v/b.mp4" << "/v/event.mp4";
    QTest::newRow("file url made local") << "" << "file:///v/x.mov" << "/v/x.mov";
}

void TestStartup::startup()
{
    QFETCH(QString, events);
    QFETCH(QString, argument);
    QFETCH(QString, pending);
    const QJsonObject o = runChildProcess(events, argument);
    QVERIFY(!o.isEmpty());
    // The file waited for the view and went to it once it was there.
    QCOMPARE(o["pendingAfterStart"].toString(), QString());
    QCOMPARE(o["handedAtStart"].toString(), pending);
    QCOMPARE(o["organisation"].toString(), QString("velmora"));
    QCOMPARE(o["application"].toString(), QString("kespOrbel"));
    QCOMPARE(o["display"].toString(), QString("kespOrbel"));
    QCOMPARE(o["version"].toString(), QString("2.6.29"));
    QCOMPARE(o["minWidth"].toInt(), 1024);
    QCOMPARE(o["minHeight"].toInt(), 768);
    QVERIFY(o["maximized"].toBool());
    QVERIFY(o["workFolder"].toBool());
    QVERIFY(o["laterHandled"].toBool());
    QCOMPARE(o["pendingAfterLater"].toString(), QString());
    QCOMPARE(o["handedLater"].toString(), QDir::currentPath() + "/relative/later.mp4");
    QCOMPARE(o["pendingAfterEmpty"].toString(), QString());
}

void TestStartup::singleInstance()
{
    // The real executable: a second start ends at once with status 0; after
    // the first is killed, the next start runs.
    // The guard of this test process sees what the started ones hold (they
    // share its isolated temporary folder, where the keys live).
    const auto guardHeld = [] {
        kespCSingleApplication probe(kespCSingleApplication::applicationKey());
        return probe.isAnotherRunning();
    };
    QVERIFY(!guardHeld());

    QProcess first;
    first.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(first.waitForStarted(5000));
    // However loaded the machine, the second start comes only once the first
    // holds the guard.
    QTRY_VERIFY_WITH_TIMEOUT(guardHeld(), 30000);
    QCOMPARE(first.state(), QProcess::Running);

    QProcess second;
    second.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(5000));

    QProcess third;
    third.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(third.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(guardHeld(), 30000);
    QCOMPARE(third.state(), QProcess::Running);
    third.terminate();
    if (!third.waitForFinished(5000)) {
        third.kill();
        third.waitForFinished(5000);
    }
}

void TestStartup::secondStartHandsOver()
{
    const auto guardHeld = [] {
        kespCSingleApplication probe(kespCSingleApplication::applicationKey());
        return probe.isAnotherRunning();
    };
    QVERIFY(!guardHeld());
    const QString folder = kespTestRoot() + QStringLiteral("/zweiter start");
    QVERIFY(QDir().mkpath(folder));
    const QString video = folder + QStringLiteral("/spiel ä.mp4");
    {
        QFile f(video);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(first.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(guardHeld(), 30000);

    QByteArray firstLog;
    const auto runSecond = [&](const QStringList& args, const QString& cwd) {
        QProcess second;
        second.setWorkingDirectory(cwd);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QString(KESP_APP_EXE), args);
        const bool ended = second.waitForFinished(15000);
        const QByteArray out = second.readAll();
        return std::make_tuple(ended && second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1, out);
    };
    // Without a file, and with one that does not exist: nothing is sent.
    for (const QStringList& args : {QStringList(), QStringList{folder + "/fehlt.mp4"}, QStringList{"https://x/a.mp4"}}) {
        const auto [code, out] = runSecond(args, folder);
        QCOMPARE(code, 0);
        if (!args.isEmpty())
            QVERIFY2(out.contains("WARNING: Keine vorhandene lokale Datei"), out.constData());
    }
    // A relative name is made absolute by the second start itself.
    const auto [code, out] = runSecond({QStringLiteral("spiel ä.mp4")}, folder);
    QCOMPARE(code, 0);
    QVERIFY2(out.isEmpty() || !out.contains("WARNING"), out.constData());
    const QByteArray expected = QByteArray("INFO: Datei von einem zweiten Start: ") + video.toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAll()).contains(expected), 10000);
    QCOMPARE(firstLog.count("Datei von einem zweiten Start"), 1);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);
    kespIsolateTestEnvironment();
    QApplication app(argc, argv);
    TestStartup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_startup.moc"
