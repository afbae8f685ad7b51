/*
 * Captures standard output while the log service runs and compares the bytes with what is
 * expected. The data rows pair a level number and a message with one whole line, prefix and line
 * end included. The last test calls the service through its interface and expects two lines in
 * call order.
 */
#include "kespCLogService.h"
#include "kespTestSupport.h"


class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void throughInterface();
};

void TestLog::lines_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("info") << 1 << "Konfiguration gelesen" << QByteArray("INFO: Konfiguration gelesen\n");
    QTest::newRow("warning") << 2 << "Datei fehlt" << QByteArray("WARNING: Datei fehlt\n");
    QTest::newRow("fatal") << 3 << "Schreiben fehlgeschlagen" << QByteArray("FATAL: Schreiben fehlgeschlagen\n");
    // A number outside the levels 1 to 3 must still print its message, under INFO: 7 with "x"
    // gives "INFO: x".
    QTest::newRow("unknown level") << 7 << "x" << QByteArray("INFO: x\n");
    QTest::newRow("empty") << 2 << "" << QByteArray("WARNING: \n");
    QTest::newRow("umlauts") << 1 << QString::fromUtf8("Überzahl ß") << QString::fromUtf8("INFO: Überzahl ß\n").toUtf8();
}

void TestLog::lines()
{
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QByteArray, expected);
    kespCLogService log;
    const QByteArray out = kespCaptureStdout([&] { log.createMessage(kespILogService::LogLevel(level), message); });
    QCOMPARE(out, expected);
}

void TestLog::throughInterface()
{
    kespILogService* log = new kespCLogService();
    const QByteArray out = kespCaptureStdout([&] {
        log->createMessage(kespILogService::WARNING, "eins");
        log->createMessage(kespILogService::FATAL, "zwei");
    });
    delete log;
    QCOMPARE(out, QByteArray("WARNING: eins\nFATAL: zwei\n"));
}

KESP_TEST_MAIN(TestLog)
#include "test_log.moc"
