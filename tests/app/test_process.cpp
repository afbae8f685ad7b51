// Child runs: once the process-wide stop of children is raised (the program
// ends), no child starts any more. The stop cannot be taken back, so each
// case runs in a process of its own.
#include "kespCProcess.h"
#include "kespTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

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
    QJsonObject o;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith('{'))
            o = QJsonDocument::fromJson(line).object();
    }
    QVERIFY(!o.isEmpty());
    QCOMPARE(o["started"].toBool(), !stopFirst);
    QCOMPARE(o["cancelled"].toBool(), stopFirst);
    QCOMPARE(o["ok"].toBool(), !stopFirst);
    // A child that had started would have had time to make its file.
    QTest::qWait(stopFirst ? 500 : 0);
    QCOMPARE(QFile::exists(marker), !stopFirst);
}

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--run")
        return runChild(QByteArray(argv[2]) == "1", QString::fromLocal8Bit(argv[3]));
    kespIsolateTestEnvironment();
    QCoreApplication app(argc, argv);
    TestProcess tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_process.moc"
