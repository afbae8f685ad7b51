// What ffprobe prints, read as the programs' probes read it: a transport
// stream answers every stream value twice (under its program and under the
// stream), and the first answer counts.
#include "kespCProbeOutput.h"
#include "kespTestSupport.h"

class TestProbeOutput : public QObject
{
    Q_OBJECT
private slots:
    void firstAnswer_data();
    void firstAnswer();
    void firstValues();
};

void TestProbeOutput::firstAnswer_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("answer");
    QTest::newRow("one value") << QByteArray("2\n") << "2";
    QTest::newRow("a transport stream's two") << QByteArray("2\n2\n") << "2";
    QTest::newRow("a rate twice") << QByteArray("25/1\n25/1\n") << "25/1";
    QTest::newRow("empty lines before") << QByteArray("\n\n1920\n1920\n") << "1920";
    QTest::newRow("spaces around") << QByteArray("  6 \r\n") << "6";
    QTest::newRow("nothing") << QByteArray() << "";
    QTest::newRow("after a NUL") << QByteArray("\0" "2\n", 3) << "";
}

void TestProbeOutput::firstAnswer()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, answer);
    QCOMPARE(kespCProbeOutput::firstAnswer(output), answer);
}

void TestProbeOutput::firstValues()
{
    const QHash<QString, QString> values = kespCProbeOutput::firstValues(
        "width=1920\nheight=1080\npix_fmt=yuvj420p\nwidth=640\nnot a value\n=empty key\ncolor_range=pc\n");
    QCOMPARE(values.value(QStringLiteral("width")), QStringLiteral("1920"));
    QCOMPARE(values.value(QStringLiteral("height")), QStringLiteral("1080"));
    QCOMPARE(values.value(QStringLiteral("pix_fmt")), QStringLiteral("yuvj420p"));
    QCOMPARE(values.value(QStringLiteral("color_range")), QStringLiteral("pc"));
    QCOMPARE(values.size(), 4);
}

KESP_TEST_MAIN(TestProbeOutput)
#include "test_probeoutput.moc"
