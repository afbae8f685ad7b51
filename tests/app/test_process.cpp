// Child runs: once the process-wide stop of children is raised (the program
// ends), no child starts any more (the stop cannot be taken back, so each
// case runs in a process of its own); a run that waits on the GUI thread for
// the user holds back what the user types meanwhile and delivers it after.
#include "kespCProcess.h"
#include "kespTestSupport.h"

#include <QApplication>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QShortcut>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>

// Child mode "--run <stop first> <marker>": a run of a program that makes
// the marker file, after the stop or not; prints what the run reported.
static int runChild(bool stopFirst, const QString& marker)
{
    if (stopFirst)
        kespStopChildProcesses();
    const kespCProcessResult result =
        kespRunProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("touch \"$0\""), marker}, 30000);
    QJsonObject o;
    o["started"] = result.started;
    o["cancelled"] = result.cancelled;
    o["ok"] = result.ok();
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

class TestProcess : public QObject
{
    Q_OBJECT
private slots:
    void noChildAfterTheStop_data();
    void noChildAfterTheStop();
    void keysWaitForTheRun_data();
    void keysWaitForTheRun();
};

void TestProcess::noChildAfterTheStop_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::newRow("running program") << false;
    QTest::newRow("ending program") << true;
}

void TestProcess::noChildAfterTheStop()
{
    QFETCH(bool, stopFirst);
    const QString marker = kespFreshFolder(QStringLiteral("stop")) + QStringLiteral("/ran");
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--run"), stopFirst ? QStringLiteral("1") : QStringLiteral("0"), marker});
    QVERIFY(p.waitForFinished(60000));
    const QJsonObject o = kespJsonReport(p.readAllStandardOutput());
    QVERIFY(!o.isEmpty());
    QCOMPARE(o["started"].toBool(), !stopFirst);
    QCOMPARE(o["cancelled"].toBool(), stopFirst);
    QCOMPARE(o["ok"].toBool(), !stopFirst);
    // A child that had started would have had time to make its file.
    QTest::qWait(stopFirst ? 500 : 0);
    QCOMPARE(QFile::exists(marker), !stopFirst);
}

void TestProcess::keysWaitForTheRun_data()
{
    QTest::addColumn<bool>("serveWindowSystem");
    // A frame grab: the window takes its close request meanwhile.
    QTest::newRow("window system served") << true;
    // Any other run: nothing is served until it ends.
    QTest::newRow("plain wait") << false;
}

void TestProcess::keysWaitForTheRun()
{
    QFETCH(bool, serveWindowSystem);
    QWidget window;
    int pressed = 0;
    // Space as the main window has it: a shortcut.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), &window);
    QObject::connect(space, &QShortcut::activated, [&pressed] { ++pressed; });
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWindow* handle = window.windowHandle();
    // The user presses Space while the run goes on: handed to the window as
    // the window system hands it (QtTest's way), from another thread, as
    // this one waits.
    QThread* user = QThread::create([handle] {
        QThread::msleep(300);
        qt_handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        qt_handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    });
    user->start();
    kespCProcessChannels channels;
    channels.serveWindowSystem = serveWindowSystem;
    const kespCProcessResult result =
        kespRunProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 1.5")}, 60000, channels);
    QVERIFY(result.ok());
    // Not in the middle of the run...
    QCOMPARE(pressed, 0);
    // ...but once it is over, once.
    QTRY_COMPARE(pressed, 1);
    QTest::qWait(200);
    QCOMPARE(pressed, 1);
    QVERIFY(user->wait(10000));
    delete user;
}

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--run")
        return runChild(QByteArray(argv[2]) == "1", QString::fromLocal8Bit(argv[3]));
    kespIsolateTestEnvironment();
    QApplication app(argc, argv);
    TestProcess tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_process.moc"
