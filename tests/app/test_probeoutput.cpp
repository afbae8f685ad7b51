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
    void frameRate_data();
    void frameRate();
    void seeksOnKeyFrames_data();
    void seeksOnKeyFrames();
};

void TestProbeOutput::firstAnswer_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("answer");
    QTest::newRow("one value") << QByteArray("2\n") << "2";
    QTest::newRow("a transport stream's two") << QByteArray("2\n2\n") << "2";
    QTest::newRow("a rate twice") << QByteArray("25/1\n25/1\n") << "25/1";
    // Empty lines are passed over, not taken as an empty first answer.
    QTest::newRow("empty lines before") << QByteArray("\n\n1920\n1920\n") << "1920";
    QTest::newRow("spaces around") << QByteArray("  6 \r\n") << "6";
    QTest::newRow("nothing") << QByteArray() << "";
    // The length 3 is given because the constructor would otherwise stop at the NUL. The literal
    // is split so that "\0" and "2" are not read as one octal escape. The digit behind the NUL
    // must not count as an answer.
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
    // Seven lines leave four entries: the second width must not replace 1920, and the line without
    // "=" and the one with an empty key are dropped.
    const QHash<QString, QString> values = kespCProbeOutput::firstValues(
        "width=1920\nheight=1080\npix_fmt=yuvj420p\nwidth=640\nnot a value\n=empty key\ncolor_range=pc\n");
    QCOMPARE(values.value(QStringLiteral("width")), QStringLiteral("1920"));
    QCOMPARE(values.value(QStringLiteral("height")), QStringLiteral("1080"));
    QCOMPARE(values.value(QStringLiteral("pix_fmt")), QStringLiteral("yuvj420p"));
    QCOMPARE(values.value(QStringLiteral("color_range")), QStringLiteral("pc"));
    // The size catches stray entries that the four lookups above would not notice.
    QCOMPARE(values.size(), 4);
}

void TestProbeOutput::frameRate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    // The casts matter: Qt Test checks that the type of each value matches its column, and a plain
    // int does not fit qint64.
    QTest::newRow("whole") << "25/1" << qint64(25) << qint64(1);
    // Numerator and denominator stay whole numbers; as a decimal the rate would be rounded to
    // about 29.97.
    QTest::newRow("NTSC kept exact") << "30000/1001" << qint64(30000) << qint64(1001);
    QTest::newRow("no denominator") << "50" << qint64(50) << qint64(1);
    QTest::newRow("with a line end") << " 60/1\n" << qint64(60) << qint64(1);
    // The pair 0 and 0 also stands for every text refused below, so callers have one value to test
    // for.
    QTest::newRow("unknown") << "0/0" << qint64(0) << qint64(0);
    // Well formed but too large for a frame rate. The row after next shows that 1000 is still
    // accepted, so the limit lies between the two.
    QTest::newRow("a time base") << "90000/1" << qint64(0) << qint64(0);
    QTest::newRow("just possible") << "1000/1" << qint64(1000) << qint64(1);
    QTest::newRow("three parts") << "25/1/1" << qint64(0) << qint64(0);
    QTest::newRow("not a number") << "N/A" << qint64(0) << qint64(0);
    QTest::newRow("empty") << "" << qint64(0) << qint64(0);
}

void TestProbeOutput::frameRate()
{
    QFETCH(QString, text);
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    QCOMPARE(kespCProbeOutput::frameRate(text), qMakePair(num, den));
}

void TestProbeOutput::seeksOnKeyFrames_data()
{
    QTest::addColumn<QString>("formatName");
    QTest::addColumn<bool>("onKeyFrames");
    // The name is a comma-separated list, passed whole and not as a single format.
    QTest::newRow("mp4 family") << "mov,mp4,m4a,3gp,3g2,mj2" << true;
    QTest::newRow("avi") << "avi" << true;
    QTest::newRow("camcorder stream") << "mpegts" << false;
    QTest::newRow("program stream") << "mpeg" << false;
    QTest::newRow("elementary stream") << "mpegvideo" << false;
    // With no format name the answer is the same as for mp4 and avi; just the three MPEG stream
    // formats above give false.
    QTest::newRow("nothing probed") << "" << true;
}

void TestProbeOutput::seeksOnKeyFrames()
{
    QFETCH(QString, formatName);
    QFETCH(bool, onKeyFrames);
    QCOMPARE(kespCProbeOutput::seeksOnKeyFrames(formatName), onKeyFrames);
}

KESP_TEST_MAIN(TestProbeOutput)
#include "test_probeoutput.moc"
