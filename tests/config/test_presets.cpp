/*
 * Tests tactic presets at three levels: a single XML element, the slot map in memory, and the
 * whole preset file with its loader and writer. Configurations are built with preset and store or
 * loaded from fixtures, then turned into short text by describe, so that expectations can be read
 * as lines. Creating a writer already performs the save, and isWritten tells how it went. Much of
 * the code deals with saves that fail, after which both the old file and the presets in memory
 * must be intact. Tests that save to a path of their own use the folder that init empties
 * beforehand.
 */
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCNimbConfigWriter.h"
#include "kespCTacticSetting.h"
#include "kespConfigTestHelpers.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// QString::arg prints a double with at most six significant digits: 250.5 stays as it is,
// 123.456789 would become 123.457. Smaller differences between two points do not show in these
// texts.
QString pointText(const QPointF& p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

QString playersText(const QMap<int, QPointF>* players)
{
    if (!players)
        return QStringLiteral("-");
    QStringList out;
    for (auto it = players->constBegin(); it != players->constEnd(); ++it)
        out << QString::number(it.key()) + "@" + pointText(it.value());
    return "[" + out.join(' ') + "]";
}

// slot/full/ball/defence/offence of one preset
QString describe(const kespCTacticSetting* s)
{
    // Each arg call fills the lowest marker still left. The inserted texts contain no percent
    // sign, so a later call cannot hit them.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(s->getShortCutKey())
        .arg(s->isFullCourt() ? "full" : "half")
        .arg(pointText(s->getBallSetting()))
        .arg(playersText(s->getDefenseSetting()))
        .arg(playersText(s->getOffenseSetting()));
}

// One line per stored preset, "key: preset", in slot order.
QStringList describe(kespCNimbConfig* c)
{
    // The map key and the preset's own short cut are both printed, so a preset held under a slot
    // other than its own number would show up.
    QStringList out;
    const QMap<int, kespCTacticSetting*>* map = c->getTacticSettingMap();
    for (auto it = map->constBegin(); it != map->constEnd(); ++it)
        out << QString::number(it.key()) + ": " + describe(it.value());
    return out;
}

// The preset takes over both player maps, so they must come from new or be null. The caller owns
// the returned preset until store puts it into a configuration. Callers that go through store may
// pass -1 as slot, since store sets the number.
kespCTacticSetting* preset(int slot, bool full, QPointF ball, QMap<int, QPointF>* defence, QMap<int, QPointF>* offence)
{
    kespCTacticSetting* s = new kespCTacticSetting();
    s->setShortCutKey(slot);
    s->setFullCourt(full);
    s->setBallSetting(ball);
    s->setDefenseSetting(defence);
    s->setOffenseSetting(offence);
    return s;
}

// What the data model does when a preset is stored under a slot.
void store(kespCNimbConfig* c, int slot, kespCTacticSetting* s)
{
    QMap<int, kespCTacticSetting*>* map = c->getTacticSettingMap();
    // The map holds plain pointers, so insert alone would drop the old preset without freeing it.
    // For a free slot take returns null, and deleting null does nothing. The new preset must not
    // already be held under this slot, or it would be freed here and used below.
    delete map->take(slot);
    // Keeps the preset's number equal to its key. The file has no other record of the slot than
    // the shortCut attribute, so a preset left at -1 would come back under -1.
    s->setShortCutKey(slot);
    map->insert(slot, s);
}

// The document belongs to the caller, so that the tree behind the returned element stays alive
// while a test uses it. A parse error is not reported, so the XML passed in has to be well-formed.
QDomElement element(QDomDocument& doc, const QString& xml)
{
    doc.setContent(xml);
    return doc.documentElement();
}

// Shared by the hand-over from file to memory in fixtures and by roundTrip. Slot 2 has an empty
// defence and no offence, slot 5 no defence at all, so a mix-up of null and empty maps would be
// noticed.
const QStringList completeFixture{"0: 0 full 480,270 [1@100,270 7@250.5,120.25] [3@600,300]",
                                  "2: 2 half 10,20 [] -", "5: 5 half 0,0 - [9@-4.5,33]"};

} // namespace

// QTest calls the slots in the order of their declaration, but none builds on the result of
// another. missingFile and firstSaveCreatesFolder use the default preset path, which lies outside
// m_work, and therefore clear that place themselves.
class TestPresets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void newPreset();
    void readElement_data();
    void readElement();
    void writeElement_data();
    void writeElement();
    void mapReplacement();

    void fixtures_data();
    void fixtures();
    void missingFile();
    void deeplyNestedFileFails();
    void firstSaveCreatesFolder();
    void slotsInOrder();
    void roundTrip();
    void wrongRootReplacedBySave();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void fullDiskKeepsOldFile();

private:
    // Work folder named after the running test function. init empties it before each data row too,
    // so nothing can be kept here from one row to the next.
    QString m_work;
};

void TestPresets::initTestCase()
{
    // The standard data location contains the organisation and application names, so they have to
    // be set before presetFilePath is first asked.
    kespSetApplicationNames();
}

void TestPresets::init()
{
    m_work = kespTestRoot() + "/" + QTest::currentTestFunction();
    // The rows of one function share this folder. Without the removal a second row would find the
    // file of the first, and QFile::copy would refuse to replace it.
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
}

void TestPresets::newPreset()
{
    kespCTacticSetting s;
    QCOMPARE(describe(&s), QString("-1 half 0,0 - -"));
    // The flag stands for a successful read from XML, and this preset was not read from anything.
    QVERIFY(!s.isReadSuccessful());
    // Replacing a map frees the old one (the sanitizer build watches).
    s.setDefenseSetting(new QMap<int, QPointF>{{1, {1, 1}}});
    QMap<int, QPointF>* second = new QMap<int, QPointF>{{2, {2, 2}}};
    s.setDefenseSetting(second);
    QCOMPARE(s.getDefenseSetting(), second);
    // Setting the map that is already held must not free it. The next line reads through the
    // pointer, so a freed map would be noticed.
    s.setDefenseSetting(second);
    QCOMPARE(playersText(s.getDefenseSetting()), QString("[2@2,2]"));
}

void TestPresets::readElement_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    // An element of another name is refused as a whole: short cut 3 and the empty defence are
    // ignored, and the preset looks like a new one.
    QTest::newRow("other element name") << "<kespTacticSettingConfig shortCut=\"3\"><defenseSetting/></kespTacticSettingConfig>"
                                        << false << "-1 half 0,0 - -";
    // Missing attributes are no error. They leave the values of a new preset, and the read still
    // counts as successful.
    QTest::newRow("no shortCut") << "<kespTacticSetting/>" << true << "-1 half 0,0 - -";
    QTest::newRow("isFullCourt 2") << "<kespTacticSetting shortCut=\"1\" isFullCourt=\"2\"/>" << true
                                   << "1 full 0,0 - -";
    QTest::newRow("isFullCourt text") << "<kespTacticSetting shortCut=\"1\" isFullCourt=\"ja\"/>" << true
                                      << "1 half 0,0 - -";
    // A player without a number is kept under -1 and not dropped.
    QTest::newRow("player without id") << "<kespTacticSetting shortCut=\"0\"><defenseSetting><player x=\"3\" y=\"4\"/>"
                                           "</defenseSetting></kespTacticSetting>"
                                        << true << "0 half 0,0 [-1@3,4] -";
    // Players are held by number, so the later entry replaces the earlier one: 5 ends at 2,3 and
    // not at 1,1.
    QTest::newRow("same id twice") << "<kespTacticSetting shortCut=\"0\"><offenseSetting><player id=\"5\" x=\"1\" y=\"1\"/>"
                                      "<player id=\"5\" x=\"2\" y=\"3\"/></offenseSetting></kespTacticSetting>"
                                   << true << "0 half 0,0 - [5@2,3]";
    // The second list replaces the first as a whole and is not merged with it, so player 1 is
    // gone.
    QTest::newRow("second defence replaces first")
        << "<kespTacticSetting shortCut=\"0\"><defenseSetting><player id=\"1\" x=\"1\" y=\"1\"/></defenseSetting>"
           "<defenseSetting><player id=\"2\" x=\"2\" y=\"2\"/></defenseSetting></kespTacticSetting>"
        << true << "0 half 0,0 [2@2,2] -";
    // The coordinates are converted one by one: the unreadable y becomes 0, while x keeps its
    // 12.5.
    QTest::newRow("ball and text coordinates") << "<kespTacticSetting shortCut=\"4\"><ballSetting x=\"12.5\" y=\"mitte\"/>"
                                                  "</kespTacticSetting>"
                                               << true << "4 half 12.5,0 - -";
    QTest::newRow("non-finite coordinates") << "<kespTacticSetting shortCut=\"4\"><ballSetting x=\"nan\" y=\"-inf\"/>"
                                               "</kespTacticSetting>"
                                            << true << "4 half 0,0 - -";
    // DefenseSetting is skipped, which alone would leave "-". The correctly spelled list is read,
    // but its Player is skipped, so the result is an empty map, "[]".
    QTest::newRow("names case-sensitive") << "<kespTacticSetting shortCut=\"4\"><DefenseSetting><player id=\"1\"/>"
                                             "</DefenseSetting><defenseSetting><Player id=\"1\"/></defenseSetting>"
                                             "</kespTacticSetting>"
                                          << true << "4 half 0,0 [] -";
}

void TestPresets::readElement()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    QDomDocument doc;
    kespCTacticSetting s(element(doc, xml));
    QCOMPARE(s.isReadSuccessful(), ok);
    QCOMPARE(describe(&s), expected);
}

void TestPresets::writeElement_data()
{
    QTest::addColumn<QString>("xml");
    // Expected lines in the form of kespCanonicalXml: one per element, indented by one space per
    // level, the name followed by its attributes.
    QTest::addColumn<QStringList>("written");
    // The empty defence is written as an empty element and the missing offence not at all, so
    // reading can tell them apart again. The ball is written even when the input had none.
    QTest::newRow("empty defence kept, no offence")
        << "<kespTacticSetting shortCut=\"2\"><defenseSetting/></kespTacticSetting>"
        << QStringList{"kespTacticSetting isFullCourt=\"0\" shortCut=\"2\"", " ballSetting x=\"0\" y=\"0\"",
                       " defenseSetting "};
    // The input has player 9 before 3 and the ball last. The output order does not follow it: the
    // ball comes first, and the players are sorted by their number in the map.
    QTest::newRow("players in number order, ball first")
        << "<kespTacticSetting shortCut=\"0\" isFullCourt=\"1\"><offenseSetting><player id=\"9\" x=\"1\" y=\"2\"/>"
           "<player id=\"3\" x=\"5\" y=\"6\"/></offenseSetting><ballSetting x=\"7\" y=\"8\"/></kespTacticSetting>"
        << QStringList{"kespTacticSetting isFullCourt=\"1\" shortCut=\"0\"", " ballSetting x=\"7\" y=\"8\"",
                       " offenseSetting ", "  player id=\"3\" x=\"5\" y=\"6\"", "  player id=\"9\" x=\"1\" y=\"2\""};
    // Six significant digits, not six decimals: 123.456789 becomes 123.457 and 0.000012345678
    // becomes 1.23457e-05. A preset without a slot is written with -1.
    QTest::newRow("six significant digits")
        << "<kespTacticSetting shortCut=\"-1\"><ballSetting x=\"123.456789\" y=\"0.000012345678\"/></kespTacticSetting>"
        << QStringList{"kespTacticSetting isFullCourt=\"0\" shortCut=\"-1\"", " ballSetting x=\"123.457\" y=\"1.23457e-05\""};
}

void TestPresets::writeElement()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, written);
    QDomDocument doc;
    kespCTacticSetting s(element(doc, xml));
    QDomDocument out;
    const QDomElement first = s.createXmlNode();
    const QDomElement second = s.createXmlNode(); // the first stays usable
    // The node was created in another document, so it has to be imported before it can be
    // appended. The argument true copies its children as well.
    out.appendChild(out.importNode(first, true));
    QCOMPARE(kespCanonicalXml(out.toByteArray()), written);
    QDomDocument out2;
    out2.appendChild(out2.importNode(second, true));
    QCOMPARE(kespCanonicalXml(out2.toByteArray()), written);
    // Read back, the preset is the same (with the six digits of the file).
    kespCTacticSetting back(out.documentElement());
    QDomDocument again;
    // Given a document, createXmlNode builds the node inside it, so it can be appended without an
    // import.
    again.appendChild(back.createXmlNode(again));
    QCOMPARE(kespCanonicalXml(again.toByteArray()), written);
}

void TestPresets::mapReplacement()
{
    kespCNimbConfig c;
    kespCTacticSetting* kept = preset(1, false, {}, nullptr, nullptr);
    store(&c, 0, preset(0, false, {}, nullptr, nullptr));
    store(&c, 1, kept);
    // A preset that moves to the new map stays alive; the other is freed.
    c.setTacticSettingMap(new QMap<int, kespCTacticSetting*>{{1, kept}});
    // Describing the configuration reads through kept, so a preset wrongly freed with the old map
    // would be noticed here.
    QCOMPARE(describe(&c), QStringList{"1: 1 half 0,0 - -"});

    // A configuration read from a root of another name holds no map until asked.
    QDomDocument doc;
    kespCNimbConfig wrong(element(doc, "<kespConfigurationParameters/>"));
    // Has to be asked before getTacticSettingMap, because that call creates the missing map and so
    // changes the answer.
    QVERIFY(!wrong.hasTacticSettingMap());
    QVERIFY(wrong.getTacticSettingMap()->isEmpty());
    QVERIFY(wrong.hasTacticSettingMap());
}

void TestPresets::fixtures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("expected");
    // The messages expected after the "Loading" line, which fixtures adds for every row.
    QTest::addColumn<QStringList>("debug");
    const auto unreadable = [](const QString& name) {
        return "Configurationsparameter konnten nicht aus datei " + kespConfigFixture(name) + "gelesen werden";
    };
    QTest::newRow("complete") << "presets_complete.cfg" << completeFixture
                              << QStringList{"Node is tacticSetting", "tacticSetting read successful"};
    // A preset directly under the root is not read; the later of two
    // presets for slot 3 wins; one without a slot is held under -1.
    QTest::newRow("bad values") << "presets_bad_values.cfg"
                                << QStringList{"-1: -1 half 0,0 - -", "3: 3 full 0,0 [-1@5,6 4@2,0] -",
                                               "7: 7 half 0,0 - -"}
                                << QStringList{"Node is tacticSetting"};
    QTest::newRow("wrong root") << "presets_wrong_root.cfg" << QStringList()
                                << QStringList{"root is not kespNimbConfigurationParameters",
                                               unreadable("presets_wrong_root.cfg")};
    // A file that cannot be parsed gives the same result as one with a wrong root: an empty
    // configuration and a message naming the path. Only the first message tells the cause.
    QTest::newRow("truncated") << "presets_truncated.cfg" << QStringList()
                               << QStringList{"Fehler beim Erstellen des XML Dokuments", unreadable("presets_truncated.cfg")};
    QTest::newRow("empty") << "presets_empty.cfg" << QStringList()
                           << QStringList{"Fehler beim Erstellen des XML Dokuments", unreadable("presets_empty.cfg")};
    // A sample in the writer's own layout must give the same presets as the complete fixture.
    QTest::newRow("written by the writer") << "presets_written.cfg" << completeFixture
                                           << QStringList{"Node is tacticSetting"};
}

void TestPresets::fixtures()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, debug);
    const QString path = kespConfigFixture(fixture);
    // The loader works on the fixture itself and not on a copy, so any write would also spoil the
    // test data for the other tests.
    const QByteArray before = kespReadBytes(path);
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Loading NimbConfig from file: " + path));
    // ignoreMessage does more than hide a message: QTest fails the row if an announced text never
    // comes. The calls must therefore stand before the loader is created.
    for (const QString& line : debug)
        QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
    kespCNimbConfigLoader loader(path);
    // The caller owns the configuration that getNimbConfig returns, so it is put into a scoped
    // pointer, which also frees it when a check ends the function early.
    QScopedPointer<kespCNimbConfig> config(loader.getNimbConfig());
    QVERIFY(config);
    QCOMPARE(describe(config.data()), expected);
    QCOMPARE(kespReadBytes(path), before);
}

void TestPresets::missingFile()
{
    const QString path = kespCNimbConfigLoader::presetFilePath();
    QCOMPARE(path, QStandardPaths::writableLocation(QStandardPaths::DataLocation) + "/kespOrbel.cfg");
    QVERIFY(path.endsWith("/velmora/kespOrbel/kespOrbel.cfg"));
    // The default path is the same for the whole run, so a file saved there by another test has to
    // go first.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    QTest::ignoreMessage(QtDebugMsg, "Fehler beim Lesen der kespNimbConfig-Datei");
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable("Configurationsparameter konnten nicht aus datei " + path + "gelesen werden"));
    // Without an argument the loader uses the default preset path, as the message with that path
    // confirms.
    kespCNimbConfigLoader loader;
    QScopedPointer<kespCNimbConfig> config(loader.getNimbConfig());
    QVERIFY(config);
    QVERIFY(config->getTacticSettingMap()->isEmpty());
    // Reading must not create the folder. That is left to the first save, which
    // firstSaveCreatesFolder checks.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
}

void TestPresets::deeplyNestedFileFails()
{
    // Deeper than the DOM parser's stack reaches: refused like any broken file.
    const QString path = m_work + "/kespOrbel.cfg";
    // The XML declaration and the root name are the ones a good file has, so the depth of nesting
    // is the sole reason left to refuse it.
    const QByteArray deep = "<?xml version = \"1.0\" encoding = \"UTF-8\"?>\n"
                            + kespDeeplyNestedXml("kespNimbConfigurationParameters") + "\n";
    QVERIFY(kespWriteBytes(path, deep));
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Loading NimbConfig from file: " + path));
    QTest::ignoreMessage(QtDebugMsg, "Fehler beim Erstellen des XML Dokuments");
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable("Configurationsparameter konnten nicht aus datei " + path + "gelesen werden"));
    kespCNimbConfigLoader loader(path);
    QScopedPointer<kespCNimbConfig> config(loader.getNimbConfig());
    QVERIFY(config);
    QVERIFY(config->getTacticSettingMap()->isEmpty());
    QCOMPARE(kespReadBytes(path), deep);
}

void TestPresets::firstSaveCreatesFolder()
{
    const QString path = kespCNimbConfigLoader::presetFilePath();
    const QString data = QFileInfo(path).absolutePath();
    QDir(QFileInfo(data).absolutePath()).removeRecursively(); // not even …/velmora
    kespCNimbConfig config;
    // The preset starts with -1, and store gives it the 3 that the file must show as shortCut.
    store(&config, 3, preset(-1, true, {1, 2}, new QMap<int, QPointF>{{4, {5, 6}}}, nullptr));
    bool saved = false;
    // The writer reports errors on standard output, so the output is captured to prove that a
    // successful save prints no log line.
    const QByteArray out = kespCaptureStdout([&] {
        kespCNimbConfigWriter writer(&config);
        saved = writer.isWritten();
    });
    QVERIFY(saved);
    QCOMPARE(kespLogLines(out), QStringList());
    QVERIFY(QFileInfo(data).isDir());
    const QStringList written = kespCanonicalXml(kespReadBytes(path));
    // The extra parentheses are needed because QCOMPARE is a macro and would take the commas
    // inside the braces as separators of its arguments.
    QCOMPARE(written, (QStringList{"kespNimbConfigurationParameters ", " kespTacticSettingConfig ",
                                   "  kespTacticSetting isFullCourt=\"1\" shortCut=\"3\"",
                                   "   ballSetting x=\"1\" y=\"2\"", "   defenseSetting ",
                                   "    player id=\"4\" x=\"5\" y=\"6\""}));
    // The canonical form leaves out the timestamp and the layout, so the declaration, the
    // timestamp attribute and the indentation of one space per level are checked on the raw bytes.
    const QByteArray bytes = kespReadBytes(path);
    QVERIFY(bytes.startsWith("<?xml version = \"1.0\" encoding = \"UTF-8\"?>\n<kespNimbConfigurationParameters timestamp=\""));
    QVERIFY(bytes.contains("\n <kespTacticSettingConfig>\n  <kespTacticSetting "));
}

void TestPresets::slotsInOrder()
{
    const QString path = m_work + "/kespOrbel.cfg";
    kespCNimbConfig config;
    // Stored out of order and saved after each step. Every save writes the whole configuration
    // over the file of the previous one, so the last one must contain all three presets.
    for (int slot : {2, 0, 5}) {
        // The ball's x repeats the slot number, so each preset can be recognised after reading:
        // slot 5 has its ball at 5,0.
        store(&config, slot, preset(-1, false, {double(slot), 0}, nullptr, nullptr));
        kespCNimbConfigWriter writer(&config, path);
        QVERIFY(writer.isWritten());
    }
    QStringList slotsWritten;
    // The file is parsed directly here. The loader puts presets into a sorted map, which would
    // hide a wrong order in the file.
    QDomDocument doc;
    QVERIFY(doc.setContent(kespReadBytes(path)));
    const QDomElement list = doc.documentElement().firstChildElement("kespTacticSettingConfig");
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        slotsWritten << e.attribute("shortCut");
    QCOMPARE(slotsWritten, (QStringList{"0", "2", "5"}));
    // Saving into a slot again replaces its preset in the file.
    store(&config, 2, preset(-1, true, {9, 9}, nullptr, nullptr));
    // A temporary is enough, because the constructor does the saving. The checks below read the
    // result from the file.
    kespCNimbConfigWriter(&config, path);
    kespCNimbConfigLoader loader(path);
    QScopedPointer<kespCNimbConfig> back(loader.getNimbConfig());
    // Slot 2 changed from half court with the ball at 2,0 to full court with 9,9, and its
    // neighbours are as they were.
    QCOMPARE(describe(back.data()), (QStringList{"0: 0 half 0,0 - -", "2: 2 full 9,9 - -", "5: 5 half 5,0 - -"}));
}

void TestPresets::roundTrip()
{
    const QString path = m_work + "/kespOrbel.cfg";
    kespCNimbConfigLoader fixture(kespConfigFixture("presets_complete.cfg"));
    QScopedPointer<kespCNimbConfig> config(fixture.getNimbConfig());
    {
        // The block ends the writer's life before the file is opened for reading.
        kespCNimbConfigWriter writer(config.data(), path);
        QVERIFY(writer.isWritten());
    }
    kespCNimbConfigLoader loader(path);
    QScopedPointer<kespCNimbConfig> back(loader.getNimbConfig());
    QCOMPARE(describe(back.data()), completeFixture);
    // The same elements as the stored sample written by this writer.
    QCOMPARE(kespCanonicalXml(kespReadBytes(path)), kespCanonicalXml(kespReadBytes(kespConfigFixture("presets_written.cfg"))));

    // A configuration without presets still writes the list element.
    kespCNimbConfig empty;
    // Replaces the three presets in the file, so a save does not merge with what was there before.
    kespCNimbConfigWriter(&empty, path);
    QCOMPARE(kespCanonicalXml(kespReadBytes(path)),
             (QStringList{"kespNimbConfigurationParameters ", " kespTacticSettingConfig "}));
    // A null configuration writes nothing.
    kespCNimbConfigWriter none(nullptr, path);
    QVERIFY(!none.isWritten());
    // Still the two lines of the empty configuration saved above: the null configuration neither
    // emptied nor removed the file.
    QCOMPARE(kespCanonicalXml(kespReadBytes(path)).size(), 2);
}

void TestPresets::wrongRootReplacedBySave()
{
    const QString path = m_work + "/kespOrbel.cfg";
    QVERIFY(QFile::copy(kespConfigFixture("presets_wrong_root.cfg"), path));
    kespCNimbConfigLoader loader(path);
    QScopedPointer<kespCNimbConfig> config(loader.getNimbConfig());
    // A refused file still gives a configuration that can be used, so the user can go on storing
    // presets.
    QVERIFY(config->getTacticSettingMap()->isEmpty());
    store(config.data(), 1, preset(-1, false, {}, nullptr, nullptr));
    kespCNimbConfigWriter writer(config.data(), path);
    // The save does not look at the old content: the file with the foreign root is replaced as a
    // whole, and the loader accepts it again.
    QVERIFY(writer.isWritten());
    kespCNimbConfigLoader again(path);
    QScopedPointer<kespCNimbConfig> back(again.getNimbConfig());
    QCOMPARE(describe(back.data()), QStringList{"1: 1 half 0,0 - -"});
}

void TestPresets::failedSaveKeepsOldFile_data()
{
    // Selects both the obstacle that is set up before the save and the check made after it.
    QTest::addColumn<QString>("kind");
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("folder is a file") << "underFile";
    QTest::newRow("new file cannot be opened") << "noFile";
    QTest::newRow("read-only folder") << "readOnly";
}

void TestPresets::failedSaveKeepsOldFile()
{
    QFETCH(QString, kind);
    QString path = m_work + "/kespOrbel.cfg";
    QByteArray before;
    if (kind == "folder") {
        // The folder in the file's place has something in it, so the check below can tell whether
        // the failed save removed or replaced it.
        QVERIFY(QDir().mkpath(path + "/inhalt"));
    } else if (kind == "underFile") {
        // An ordinary file stands where the path needs a folder, so the folders below it cannot be
        // created.
        QVERIFY(kespWriteBytes(m_work + "/velmora", "eine Datei"));
        path = m_work + "/velmora/kespOrbel/kespOrbel.cfg";
    } else {
        if (kind == "readOnly" && ::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        QVERIFY(QFile::copy(kespConfigFixture("presets_complete.cfg"), path));
        before = kespReadBytes(path);
    }
    kespCNimbConfig config;
    store(&config, 0, preset(-1, false, {}, nullptr, nullptr));
    // Starts with the opposite of the expected result, so the check cannot pass unless the writer
    // really ran and reported failure.
    bool written = true;
    const QFile::Permissions folderPermissions = QFile::permissions(m_work);
    if (kind == "readOnly")
        QVERIFY(QFile::setPermissions(m_work, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray out = kespCaptureStdout([&] {
        // Declared before the writer, so the limit holds for the writer's whole life. It ends with
        // the lambda, before the checks below have to open files. The other kinds hold a null
        // pointer here, which has no effect.
        QScopedPointer<kespOpenFileLimit> limit(kind == "noFile" ? new kespOpenFileLimit() : nullptr);
        kespCNimbConfigWriter writer(&config, path);
        written = writer.isWritten();
    });
    // Restored before the first check, because a failing check leaves the function at once, and a
    // folder left read-only could not be emptied by the next init.
    QFile::setPermissions(m_work, folderPermissions);
    QVERIFY(!written);
    // The four obstacles lead to the same single line, since in each case the new file could not
    // be opened.
    QCOMPARE(kespLogLines(out), QStringList{QString::fromUtf8("FATAL: Config-Datei konnte nicht geöffnet werden.")});
    if (kind == "folder") {
        QVERIFY(QFileInfo(path + "/inhalt").isDir());
    } else if (kind == "underFile") {
        QCOMPARE(kespReadBytes(m_work + "/velmora"), QByteArray("eine Datei"));
    } else {
        // Every preset saved before is still in the file.
        QCOMPARE(kespReadBytes(path), before);
        // Hidden files are listed too, so that a temporary file left behind by the failed save
        // would be found.
        QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden), QStringList{"kespOrbel.cfg"});
    }
    // The presets in memory stay for the next save.
    QCOMPARE(config.getTacticSettingMap()->size(), 1);
}

void TestPresets::fullDiskKeepsOldFile()
{
    const QString path = m_work + "/kespOrbel.cfg";
    QVERIFY(QFile::copy(kespConfigFixture("presets_complete.cfg"), path));
    const QByteArray before = kespReadBytes(path);

    kespCNimbConfigLoader loader(path);
    QScopedPointer<kespCNimbConfig> config(loader.getNimbConfig());
    // Makes the new content much larger than the old file. Even the shortest player element, such
    // as number 0 at 0,0, takes 28 characters, so a hundred of them need at least 2800 bytes.
    QMap<int, QPointF>* many = new QMap<int, QPointF>();
    for (int i = 0; i < 100; ++i)
        many->insert(i, QPointF(i * 1.5, i * 2.5));
    store(config.data(), 7, preset(-1, true, {}, many, nullptr));

    bool written = true;
    QByteArray out;
    {
        // Leaves room for the old size and 16 bytes more, so the new file can be opened but
        // writing it fails part of the way. The limit ends with this block, since the retry below
        // needs the room.
        const kespFileSizeLimit limit(before.size() + 16);
        out = kespCaptureStdout([&] {
            kespCNimbConfigWriter writer(config.data(), path);
            written = writer.isWritten();
        });
    }
    QVERIFY(!written);
    // Another message than in failedSaveKeepsOldFile: there opening failed, here the writing.
    QCOMPARE(kespLogLines(out), QStringList{"FATAL: Config-Datei konnte nicht geschrieben werden."});
    // The old file is complete, so the unfinished content never took its place.
    QCOMPARE(kespReadBytes(path), before);
    QCOMPARE(QDir(m_work).entryList(QDir::Files), QStringList{"kespOrbel.cfg"});
    // The three presets of the fixture and the new one in slot 7, which the failed save has not
    // dropped.
    QCOMPARE(config->getTacticSettingMap()->size(), 4);

    // With room again, the next save writes all presets.
    kespCNimbConfigWriter retry(config.data(), path);
    QVERIFY(retry.isWritten());
    kespCNimbConfigLoader again(path);
    QScopedPointer<kespCNimbConfig> back(again.getNimbConfig());
    // The hundred players have to come back in full, which shows that the retry was not cut short.
    QCOMPARE(back->getTacticSettingMap()->value(7)->getDefenseSetting()->size(), 100);
}

KESP_TEST_MAIN(TestPresets)
#include "test_presets.moc"
