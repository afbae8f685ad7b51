// The one parse that every XML reader goes through: as Qt's DOM parser for
// ordinary text, a refusal instead of a stack overflow for deep nesting.
#include "kespCXmlDepthGuard.h"
#include "kespTestSupport.h"

#include <QDomDocument>

namespace {
// `levels` nested elements, the outermost one counted.
QByteArray nested(int levels)
{
    // The count passed on leaves out the root, so nested(1) asks for 0 inner levels.
    return kespDeeplyNestedXml("root", levels - 1);
}
} // namespace

// QtTest calls parses() once for each row that parses_data() adds.
class TestXmlDepthGuard : public QObject
{
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
};

void TestXmlDepthGuard::parses_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason"); // part of the message on refusal
    // Line the refusal must report; -1 skips that check. Accepted rows put 0 here, which parses()
    // never reaches.
    QTest::addColumn<int>("line");
    const int max = kespCXmlDepthGuard::MAX_DEPTH;
    QTest::newRow("written form") << QByteArray("<?xml version = \"1.0\" encoding = \"UTF-8\"?>\n"
                                                "<kespConfigurationParameters timestamp=\"2026-01-01T00:00:00\">\n"
                                                " <kespUpdate skipVersion=\"2.7.1\"/>\n"
                                                "</kespConfigurationParameters>\n")
                                  << true << QString() << 0;
    QTest::newRow("undeclared prefix as the DOM reads it") << QByteArray("<a x:y=\"1\"><p:q/></a>") << true
                                                           << QString() << 0;
    // This row and the next pin the limit from both sides: max elements pass, max + 1 are refused
    // with a message that has to name max.
    QTest::newRow("as deep as allowed") << nested(max) << true << QString() << 0;
    QTest::newRow("one level deeper") << nested(max + 1) << false << QString::number(max) << 1;
    QTest::newRow("50,000 levels") << nested(50000) << false << QString::number(max) << 1;
    QTest::newRow("deep after a line break") << QByteArray("<?xml version=\"1.0\"?>\n") + nested(max + 1) << false
                                             << QString::number(max) << 2;
    QTest::newRow("not well formed") << QByteArray("<a><b></a>") << false << QString() << 1;
    QTest::newRow("empty") << QByteArray() << false << QString() << -1;
    QTest::newRow("second root") << QByteArray("<a/><b/>") << false << QString() << 1;
}

void TestXmlDepthGuard::parses()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QFETCH(int, line);
    QDomDocument document;
    QString message;
    int errorLine = -1;
    int errorColumn = -1;
    QCOMPARE(kespCXmlDepthGuard::setContent(document, xml, &message, &errorLine, &errorColumn), ok);
    if (ok) {
        // What Qt's own parser gives for the same text.
        QDomDocument direct;
        QVERIFY(direct.setContent(xml));
        // Compared as text with the same indentation, since comparing two QDom objects only tells
        // whether they share one node.
        QCOMPARE(document.toByteArray(1), direct.toByteArray(1));
        return;
    }
    QVERIFY(!message.isEmpty());
    // Every string contains the empty one, so rows without a reason ask for no more than a
    // non-empty message.
    QVERIFY2(message.contains(reason), qPrintable(message));
    if (line >= 0)
        QCOMPARE(errorLine, line);
    // A refusal must leave no root behind, or a caller could go on with a half-read tree.
    QVERIFY(document.documentElement().isNull());
}

KESP_TEST_MAIN(TestXmlDepthGuard)
#include "test_xmldepthguard.moc"
