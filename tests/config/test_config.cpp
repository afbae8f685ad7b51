/*
 * Checks the configuration object, the loader that reads it from XML and the writer that saves it.
 * Most tests turn a configuration into a map of texts with describe() and compare it, through
 * lines(), with the defaults plus a few named changes. Loader tests feed stored fixtures or small
 * files built on the spot and also compare the captured log lines; writer tests load the result
 * back, inspect its XML, or make the save fail and check that the old file survives. Each test
 * works in a folder that init() empties first, while relative picture paths depend on the current
 * folder set in initTestCase().
 */
#include "kespCConfig.h"
#include "kespCConfigLoader.h"
#include "kespCConfigWriter.h"
#include "kespConfigTestHelpers.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QDomDocument>
#include <QStandardPaths>

// The alias keeps the comma of the template arguments out of the macro below, which would split
// there. The registration lets test tables carry such maps as columns, and the map's sorted keys
// give lines() a fixed order.
typedef QMap<QString, QString> Values;
Q_DECLARE_METATYPE(Values)

namespace {

// A missing pair becomes the word null instead of a crash, so the comparison can report it. A pair
// of -5000 and 2000 reads "-5000,2000".
QString pairText(kespTimeBorders* p)
{
    return p ? QStringLiteral("%1,%2").arg(p->first).arg(p->second) : QStringLiteral("null");
}

// Every value of a configuration as text, so a whole configuration can be
// compared at once and a failure names the key that differs.
Values describe(kespIConfig* c)
{
    // Flags and enumerations go through QString::number(), so true is "1" in all expected tables.
    // A setting that is not added here can be lost in loading or saving without a failing test.
    Values v;
    v["language"] = QString::number(c->getProgramLanguage());
    v["videoPath"] = c->getDefaultVideoPath();
    v["projectPath"] = c->getDefaultProjectPath();
    v["screenShotPath"] = c->getDefaultScreenShotPath();
    v["exportPath"] = c->getDefaultVideoExportPath();
    v["tagBorders"] = pairText(c->getNimbTagTimeBorders());
    v["shortCutOne"] = pairText(c->getShortCutOneBorders());
    v["shortCutTwo"] = pairText(c->getShortCutTwoBorders());
    v["seekStep"] = QString::number(c->getSeekStep());
    v["openGL"] = QString::number(c->useOpenGL());
    v["angle"] = QString::number(c->useANGLE());
    v["loopTags"] = QString::number(c->isLoopTags());
    v["playerType"] = QString::number(c->getPlayerType());
    v["titleBackground"] = c->getTitleBackgroundPath();
    v["splitterBackground"] = c->getSplitterBackgroundPath();
    v["editByDoubleClick"] = QString::number(c->editTagByDoubleClick());
    v["skipVersion"] = c->getSkipUpdateVersion();
    v["fullPlayerInfo"] = QString::number(c->getGridShowFullPlayerInfo());
    v["tagColors"] = QString::number(c->isShowTagColors());
    v["scrollByWheel"] = QString::number(c->isScrollByWheel());
    QStringList exports;
    // The map is sorted by key, so the text does not depend on the order of insertion: videoFormat
    // 1 and loop 2 give "loop=2 videoFormat=1".
    const QMap<QString, int> e = c->getExportSettings();
    for (auto it = e.constBegin(); it != e.constEnd(); ++it)
        exports << it.key() + "=" + QString::number(it.value());
    v["export"] = exports.join(' ');
    return v;
}

// One "key=value" line per entry, so that a failed comparison names the
// first key that differs.
QStringList lines(const Values& v)
{
    QStringList out;
    for (auto it = v.constBegin(); it != v.constEnd(); ++it)
        out << it.key() + "=" + it.value();
    return out;
}

Values defaultsWith(const Values& changes)
{
    // Starts from a fresh configuration, so that a row names just what differs; the default values
    // themselves are pinned in defaults(). A misspelt key in the changes is added as a new entry
    // and makes the comparison fail.
    kespCConfig defaults;
    Values v = describe(&defaults);
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        v[it.key()] = it.value();
    return v;
}

QString unreadableLine(const QString& path)
{
    // Has to match the logged line letter for letter, which includes the missing blank between the
    // path and the last words.
    return "FATAL: Configurationsparameter konnten nicht aus datei " + path + "gelesen werden";
}

// A configuration in which every value differs from its default.
kespCConfig* fullConfig()
{
    // The caller owns the result. The three pairs pass to the configuration, which frees them.
    // Changing a value here also means renewing config_written.cfg, because fixtures_data() and
    // writtenForm() both compare that file with this object.
    kespCConfig* c = new kespCConfig("/home/trainer/Dokumente/kespProjekte", "/home/trainer/Bilder/kespScreenShots",
                                     "/home/trainer/Videos", "/home/trainer/Videos/kespExport", 2500,
                                     new kespTimeBorders(-5000, 2000), new kespTimeBorders(-12000, 1500),
                                     new kespTimeBorders(-20000, 3000));
    c->setProgramLanguage(kespIConstants::SWEDISH);
    c->setUseOpenGL(false);
    c->setUseANGLE(false);
    c->setLoopTags(false);
    c->setPlayerType(1);
    c->setTitleBackgroundPath("titleBackground.png");
    c->setSplitterBackgroundPath("titleBackground.png");
    c->setEditTagByDoubleClick(true);
    c->setSkipUpdateVersion("2.7.1");
    c->setGridShowFullPlayerInfo(false);
    c->setShowTagColors(false);
    c->setScrollByWheel(false);
    // textOriH is 0 on purpose: a zero is a real choice and has to survive saving and loading,
    // unlike a negative value, which the loader leaves out.
    c->setExportSettings({{"videoFormat", 2}, {"videoQuality", 1}, {"slowMotion", 3}, {"loop", 2},
                          {"slowMotionLoop", 1}, {"slowMotionOrder", 4}, {"titleDuration", 5}, {"titleColor", 6},
                          {"textOriH", 0}, {"textOriV", 1}});
    return c;
}

} // namespace

// QtTest runs initTestCase() once, and init() before each test function and again before each row
// of its table. A slot ending in _data fills the table for the slot of the same name.
class TestConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void defaults();
    void constructors();
    void borderSetters();
    void exportSettings_data();
    void exportSettings();

    void fixtures_data();
    void fixtures();
    void missingFile();
    void deeplyNestedFileFails();
    void elements_data();
    void elements();

    void mainConfigPath();
    void roundTrip();
    void writtenForm();
    void writerCleansLeftovers();
    void writeFails_data();
    void writeFails();
    void fullDiskKeepsOldFile();

private:
    // Work folder of the running test function. Its rows share the path but not the contents, as
    // init() clears it between them.
    QString m_work;
};

void TestConfig::initTestCase()
{
    // Has to come before any request for the data location, since QStandardPaths builds that path
    // from these two names and mainConfigPath() checks its ending.
    kespSetApplicationNames();
    // Picture paths in the fixtures are relative to the current folder.
    QVERIFY(QDir::setCurrent(QStringLiteral(KESP_TEST_DATA_DIR) + "/config"));
}

void TestConfig::init()
{
    m_work = kespTestRoot() + "/" + QTest::currentTestFunction();
    // Files from the row before, or from a run that was broken off, would show up in the folder
    // listings that the writer tests compare.
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
}

void TestConfig::defaults()
{
    kespCConfig c;
    // Written out in full instead of taken from defaultsWith(), which builds on the same
    // constructor and would compare the defaults with themselves.
    const Values expected{{"language", "0"},
                          {"videoPath", ""},
                          {"projectPath", ""},
                          {"screenShotPath", ""},
                          {"exportPath", ""},
                          {"tagBorders", "0,0"},
                          {"shortCutOne", "0,0"},
                          {"shortCutTwo", "0,0"},
                          {"seekStep", "4000"},
                          {"openGL", "1"},
                          {"angle", "1"},
                          {"loopTags", "1"},
                          {"playerType", "2"},
                          {"titleBackground", ""},
                          {"splitterBackground", ""},
                          {"editByDoubleClick", "0"},
                          {"skipVersion", ""},
                          {"fullPlayerInfo", "1"},
                          {"tagColors", "1"},
                          {"scrollByWheel", "1"},
                          {"export", ""}};
    QCOMPARE(lines(describe(&c)), lines(expected));
    // Three separate pairs, so that replacing one frees only that one.
    QVERIFY(c.getNimbTagTimeBorders() != c.getShortCutOneBorders());
    QVERIFY(c.getShortCutOneBorders() != c.getShortCutTwoBorders());
}

void TestConfig::constructors()
{
    kespTimeBorders* tag = new kespTimeBorders(-3000, 1000);
    // The short form says nothing about the video path and the two shortcut pairs. They are not
    // among the changes below, so they have to keep their defaults.
    kespCConfig five("/p", "/s", "/e", 3000, tag);
    QCOMPARE(lines(describe(&five)), lines(defaultsWith({{"projectPath", "/p"},
                                            {"screenShotPath", "/s"},
                                            {"exportPath", "/e"},
                                            {"seekStep", "3000"},
                                            {"tagBorders", "-3000,1000"}})));
    // Compares addresses: the configuration keeps the very pair it was given, not a copy. That is
    // why the pair is not deleted here.
    QCOMPARE(five.getNimbTagTimeBorders(), tag);

    // The seek step of 4000 equals the default and is therefore missing from the expected changes.
    kespCConfig eight("/p", "/s", "/v", "/e", 4000, new kespTimeBorders(-3000, 1000),
                      new kespTimeBorders(-10000, 1000), new kespTimeBorders(-15000, 1000));
    QCOMPARE(lines(describe(&eight)), lines(defaultsWith({{"projectPath", "/p"},
                                             {"screenShotPath", "/s"},
                                             {"videoPath", "/v"},
                                             {"exportPath", "/e"},
                                             {"tagBorders", "-3000,1000"},
                                             {"shortCutOne", "-10000,1000"},
                                             {"shortCutTwo", "-15000,1000"}})));
}

void TestConfig::borderSetters()
{
    kespCConfig c;
    kespTimeBorders* given = new kespTimeBorders(-1, 2);
    c.setNimbTagBorders(given); // the old pair is freed (the sanitizer build watches)
    QCOMPARE(c.getNimbTagTimeBorders(), given);
    c.setNimbTagBorders(given); // the same pair again is kept, not freed
    // Reads through the pointer on purpose. Had the second call freed the pair, this access is
    // where the sanitizer would report it.
    QCOMPARE(*c.getNimbTagTimeBorders(), kespTimeBorders(-1, 2));
    c.setShortCutTwoBorders(nullptr); // never leaves the value without a pair
    QCOMPARE(pairText(c.getShortCutTwoBorders()), QString("0,0"));

    // The setter stores the path as given; backslashes are not turned into slashes.
    c.setTitleBackgroundPath("bilder\\titel.png");
    QCOMPARE(c.getTitleBackgroundPath(), QString("bilder\\titel.png"));
    c.setDefaultProjectPath("/home/a/projekte");
    QCOMPARE(c.getDefaultProjectPath(), QString("/home/a/projekte"));
    c.setProgramLanguage(kespIConstants::PROGRAMLANGUAGE(4));
    QCOMPARE(int(c.getProgramLanguage()), 4);
}

void TestConfig::exportSettings_data()
{
    // Both maps travel as text because that type is already registered for test tables;
    // exportSettings() turns them into numbers. The third column is the return value expected from
    // the second call, the last one the merged result.
    QTest::addColumn<Values>("held");
    QTest::addColumn<Values>("given");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("after");
    const Values held{{"loop", "2"}, {"videoFormat", "1"}};
    // Setting merges and does not replace, so an empty map clears nothing and reports no change.
    QTest::newRow("empty map") << held << Values() << false << "loop=2 videoFormat=1";
    QTest::newRow("same entries") << held << held << false << "loop=2 videoFormat=1";
    QTest::newRow("one value differs") << held << Values{{"loop", "3"}, {"videoFormat", "1"}} << true
                                       << "loop=3 videoFormat=1";
    // Only loop is given: it goes from 2 to 5, while videoFormat keeps its 1.
    QTest::newRow("missing key kept") << held << Values{{"loop", "5"}} << true << "loop=5 videoFormat=1";
    QTest::newRow("new key") << held << Values{{"titleColor", "0"}} << true << "loop=2 titleColor=0 videoFormat=1";
    QTest::newRow("into empty") << Values() << Values{{"textOriH", "1"}} << true << "textOriH=1";
}

void TestConfig::exportSettings()
{
    QFETCH(Values, held);
    QFETCH(Values, given);
    QFETCH(bool, changed);
    QFETCH(QString, after);
    auto toMap = [](const Values& v) {
        QMap<QString, int> m;
        for (auto it = v.constBegin(); it != v.constEnd(); ++it)
            m.insert(it.key(), it.value().toInt());
        return m;
    };
    kespCConfig c;
    // Prepares the held state. The result is not checked, because the row that starts out empty
    // changes nothing here.
    c.setExportSettings(toMap(held));
    QCOMPARE(c.setExportSettings(toMap(given)), changed);
    QCOMPARE(describe(&c)["export"], after);
}

void TestConfig::fixtures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Values>("expected");
    // The exact console lines in their order; an empty list demands a silent load.
    QTest::addColumn<QStringList>("log");
    // A relative name, found only because initTestCase() made the fixture folder the current one.
    const QString complete = "titleBackground.png";
    QTest::newRow("complete") << "config_complete.cfg"
                              << defaultsWith({{"language", "6"},
                                               {"skipVersion", "2.7.1"},
                                               {"projectPath", "/home/trainer/Dokumente/kespProjekte"},
                                               {"screenShotPath", "/home/trainer/Bilder/kespScreenShots"},
                                               {"exportPath", "/home/trainer/Videos/kespExport"},
                                               {"videoPath", "/home/trainer/Videos"},
                                               {"tagBorders", "-5000,2000"},
                                               {"shortCutOne", "-12000,1500"},
                                               {"shortCutTwo", "-20000,3000"},
                                               {"seekStep", "2500"},
                                               {"openGL", "0"},
                                               {"fullPlayerInfo", "0"},
                                               {"tagColors", "0"},
                                               {"loopTags", "0"},
                                               {"editByDoubleClick", "1"},
                                               {"playerType", "1"},
                                               {"angle", "0"},
                                               {"scrollByWheel", "0"},
                                               {"titleBackground", complete},
                                               {"splitterBackground", complete},
                                               {"export", "loop=2 slowMotion=3 slowMotionLoop=1 slowMotionOrder=4 "
                                                          "textOriH=0 textOriV=1 titleColor=6 titleDuration=5 "
                                                          "videoFormat=2 videoQuality=1"}})
                              << QStringList();
    QTest::newRow("some keys") << "config_partial.cfg"
                               << defaultsWith({{"language", "1"},
                                                {"tagBorders", "-10000,1000"},
                                                {"seekStep", "6000"},
                                                {"playerType", "2"}})
                               << QStringList();
    // The file parses, so there is one line about the root and none about an unreadable file. The
    // rows with broken XML get two lines, the parser's complaint and then the one naming the path.
    QTest::newRow("wrong root") << "config_wrong_root.cfg" << defaultsWith({})
                                << QStringList{"FATAL: root is not kespConfigurationParameters"};
    QTest::newRow("truncated") << "config_truncated.cfg" << defaultsWith({})
                               << QStringList{"FATAL: Fehler beim Erstellen des XML Dokuments",
                                              unreadableLine(kespConfigFixture("config_truncated.cfg"))};
    QTest::newRow("empty") << "config_empty.cfg" << defaultsWith({})
                           << QStringList{"FATAL: Fehler beim Erstellen des XML Dokuments",
                                          unreadableLine(kespConfigFixture("config_empty.cfg"))};
    // Text where a number belongs reads as 0, a flag other than 1 as false;
    // negative times are ordinary border values.
    QTest::newRow("bad values") << "config_bad_values.cfg"
                                << defaultsWith({{"tagBorders", "0,-250"},
                                                 {"shortCutOne", "0,0"},
                                                 {"shortCutTwo", "-30000,-1000"},
                                                 {"seekStep", "0"},
                                                 {"openGL", "0"},
                                                 {"fullPlayerInfo", "0"},
                                                 {"tagColors", "0"},
                                                 {"loopTags", "1"},
                                                 {"editByDoubleClick", "0"},
                                                 {"playerType", "2"},
                                                 {"angle", "1"},
                                                 {"scrollByWheel", "0"},
                                                 {"export", "loop=3 titleDuration=0"}})
                                << QStringList();
    // The temporary pointer lives until the end of the whole expression. describe() has copied all
    // values into texts by then, so the configuration can be freed right after.
    QTest::newRow("written by the writer") << "config_written.cfg" << describe(QScopedPointer<kespCConfig>(fullConfig()).data())
                                           << QStringList();
}

void TestConfig::fixtures()
{
    QFETCH(QString, fixture);
    QFETCH(Values, expected);
    QFETCH(QStringList, log);
    const QString path = kespConfigFixture(fixture);
    // Taken before loading and compared at the end: reading must never rewrite the file, not even
    // a broken one.
    const QByteArray before = kespReadBytes(path);
    QScopedPointer<kespCConfig> config;
    const QByteArray out = kespCaptureStdout([&] {
        kespCConfigLoader loader(path);
        // The loader hands over ownership. The pointer is declared outside the lambda, so the
        // values are examined after the loader is gone.
        config.reset(loader.getConfig());
    });
    // Holds for the broken fixtures too: a failed load returns a configuration with default
    // values, not null.
    QVERIFY(config);
    QCOMPARE(lines(describe(config.data())), lines(expected));
    QCOMPARE(kespLogLines(out), log);
    QCOMPARE(kespReadBytes(path), before);
}

void TestConfig::missingFile()
{
    // The parent folder is left out deliberately, so that the check further down can tell whether
    // loading creates it.
    const QString path = m_work + "/fehlt/kespConfig.cfg";
    QScopedPointer<kespCConfig> config;
    const QByteArray out = kespCaptureStdout([&] {
        kespCConfigLoader loader(path);
        config.reset(loader.getConfig());
    });
    QCOMPARE(lines(describe(config.data())), lines(defaultsWith({})));
    // The first line says that reading failed, not parsing; the second is the same one that broken
    // XML leads to.
    QCOMPARE(kespLogLines(out), (QStringList{"FATAL: Fehler beim Lesen der Datei", unreadableLine(path)}));
    QVERIFY(!QFileInfo::exists(m_work + "/fehlt"));

    // A folder where the file should be is unreadable as a file.
    QVERIFY(QDir().mkpath(m_work + "/ordner.cfg"));
    // The result is deleted at once, as it belongs to the caller. Only the log matters here, and
    // value(0) gives an empty string instead of an assertion if nothing was logged.
    const QByteArray folderOut = kespCaptureStdout([&] { kespCConfigLoader loader(m_work + "/ordner.cfg"); delete loader.getConfig(); });
    QCOMPARE(kespLogLines(folderOut).value(0), QString("FATAL: Fehler beim Lesen der Datei"));
}

void TestConfig::deeplyNestedFileFails()
{
    // Deeper than the DOM parser's stack reaches: refused like any broken file.
    const QString path = m_work + "/kespConfig.cfg";
    // The outer element has the name the loader expects, so the refusal cannot come from the check
    // of the root.
    const QByteArray deep = "<?xml version = \"1.0\" encoding = \"UTF-8\"?>\n"
                            + kespDeeplyNestedXml("kespConfigurationParameters") + "\n";
    QVERIFY(kespWriteBytes(path, deep));
    QScopedPointer<kespCConfig> config;
    const QByteArray out = kespCaptureStdout([&] {
        kespCConfigLoader loader(path);
        config.reset(loader.getConfig());
    });
    QVERIFY(config);
    QCOMPARE(lines(describe(config.data())), lines(defaultsWith({})));
    // The same two lines as for the truncated fixture.
    QCOMPARE(kespLogLines(out), (QStringList{"FATAL: Fehler beim Erstellen des XML Dokuments", unreadableLine(path)}));
    QCOMPARE(kespReadBytes(path), deep);
}

void TestConfig::elements_data()
{
    // The first column is placed inside the root by elements(), the second lists what then differs
    // from the defaults. There is no log column because every row has to load silently.
    QTest::addColumn<QString>("children");
    QTest::addColumn<Values>("changes");
    QTest::newRow("only the root") << "" << Values();
    // An element that is present but bare takes the loader's own fallbacks, here -3000,1000, while
    // an absent element leaves the object's default of 0,0. The row above covers the absent case.
    QTest::newRow("borders without attributes") << "<kespNimbTagTimeBorders/><kespShortCutOneBorders/>"
                                                   "<kespShortCutTwoBorders/>"
                                                << Values{{"tagBorders", "-3000,1000"},
                                                          {"shortCutOne", "-10000,1000"},
                                                          {"shortCutTwo", "-15000,1000"}};
    // Each attribute falls back separately: the start is read as -10000, the missing end becomes
    // 1000.
    QTest::newRow("borders start only") << "<kespNimbTagTimeBorders startTime=\"-10000\"/>"
                                        << Values{{"tagBorders", "-10000,1000"}};
    // Only the text 1 switches the flag on. A missing attribute and a 2 both give 0, although the
    // default is 1.
    QTest::newRow("OpenGL element without attribute") << "<kespUseOpenGL/>" << Values{{"openGL", "0"}};
    QTest::newRow("OpenGL 2") << "<kespUseOpenGL useOpenGL=\"2\"/>" << Values{{"openGL", "0"}};
    QTest::newRow("OpenGL 1") << "<kespUseOpenGL useOpenGL=\"1\"/>" << Values{{"openGL", "1"}};
    QTest::newRow("language lower case") << "<kespLanguage language=\"ger\"/>" << Values{{"language", "0"}};
    // An unknown code leaves the language as it is: ENG sets 1, and XYZ does not put it back to 0.
    QTest::newRow("language ENG then XYZ") << "<kespLanguage language=\"ENG\"/><kespLanguage language=\"XYZ\"/>"
                                           << Values{{"language", "1"}};
    QTest::newRow("language DK") << "<kespLanguage language=\"DK\"/>" << Values{{"language", "5"}};
    QTest::newRow("language element without attribute") << "<kespLanguage/>" << Values{{"language", "0"}};
    QTest::newRow("player vlc") << "<kespVideoPlayer playerType=\"vlc\"/>" << Values{{"playerType", "2"}};
    QTest::newRow("player ffmpeg_new") << "<kespVideoPlayer playerType=\"ffmpeg_new\"/>"
                                       << Values{{"playerType", "0"}};
    // 3000000000 is above 2147483647, the largest int, so the conversion fails and yields 0
    // instead of a wrapped number. The next row differs: without the attribute the default of 4000
    // stays.
    QTest::newRow("seek step beyond 32 bits") << "<kespSeekStepValue seekStep=\"3000000000\"/>"
                                              << Values{{"seekStep", "0"}};
    QTest::newRow("seek step without attribute") << "<kespSeekStepValue/>" << Values();
    // The negative videoFormat is dropped alone; loop from the same element is still taken.
    QTest::newRow("export negative left out") << "<kespExport videoFormat=\"-2\" loop=\"3\"/>"
                                              << Values{{"export", "loop=3"}};
    // The second element is merged into the first: loop goes from 3 to 4 and titleColor is added,
    // as setExportSettings() does with its maps.
    QTest::newRow("export merged in turn") << "<kespExport loop=\"3\"/><kespExport loop=\"4\" titleColor=\"1\"/>"
                                           << Values{{"export", "loop=4 titleColor=1"}};
    QTest::newRow("export unknown key not read") << "<kespExport fremd=\"5\"/>" << Values();
    // A picture path is taken over only if the file exists; otherwise the background stays empty.
    // The next row names an existing file relative to the current folder.
    QTest::newRow("title picture missing") << "<kespExport titleBackground=\"/gibt/es/nicht.png\"/>" << Values();
    QTest::newRow("title picture relative") << "<kespExport titleBackground=\"titleBackground.png\"/>"
                                            << Values{{"titleBackground", "titleBackground.png"}};
    QTest::newRow("loop tags element") << "<kespLoopTags loopTags=\"0\"/>" << Values{{"loopTags", "0"}};
    QTest::newRow("tagging without attributes") << "<kespTagging/>" << Values();
    QTest::newRow("player without attributes") << "<kespVideoPlayer/>" << Values();
    // Elements are applied in document order, so the step is first 1 and then 2.
    QTest::newRow("last element wins") << "<kespSeekStepValue seekStep=\"1\"/><kespSeekStepValue seekStep=\"2\"/>"
                                       << Values{{"seekStep", "2"}};
    QTest::newRow("comments and text skipped") << "<!-- x -->Text<kespUpdate skipVersion=\"3\"/>"
                                               << Values{{"skipVersion", "3"}};
    QTest::newRow("element names case-sensitive") << "<kespseekstepvalue seekStep=\"1\"/>" << Values();
    // Covers two conversions at once, the UTF-8 bytes of the umlauts and the entity, which has to
    // arrive as a plain ampersand.
    QTest::newRow("umlaut path") << "<kespDefaultProjectPath path=\"/home/jörg/Übungen &amp; Spiele\"/>"
                                 << Values{{"projectPath", QString::fromUtf8("/home/jörg/Übungen & Spiele")}};
}

void TestConfig::elements()
{
    QFETCH(QString, children);
    QFETCH(Values, changes);
    const QString path = m_work + "/kespConfig.cfg";
    // Builds the same head that the writer produces and encodes the text as UTF-8, to agree with
    // the declaration.
    QVERIFY(kespWriteBytes(path, ("<?xml version = \"1.0\" encoding = \"UTF-8\"?>\n<kespConfigurationParameters "
                                  "timestamp=\"2026-01-01T00:00:00\">"
                                  + children + "</kespConfigurationParameters>\n")
                                     .toUtf8()));
    QScopedPointer<kespCConfig> config;
    const QByteArray out = kespCaptureStdout([&] {
        kespCConfigLoader loader(path);
        config.reset(loader.getConfig());
    });
    QCOMPARE(lines(describe(config.data())), lines(defaultsWith(changes)));
    // Odd values, unknown elements and a missing picture are passed over without a message.
    QCOMPARE(kespLogLines(out), QStringList());
}

void TestConfig::mainConfigPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    QVERIFY(data.endsWith("/velmora/kespOrbel"));
    // The configuration lies beside the application's folder, not in it: absolutePath() drops the
    // last part of .../velmora/kespOrbel, and /kesp/kespConfig.cfg is added to .../velmora.
    const QString expected = QFileInfo(data).absolutePath() + "/kesp/kespConfig.cfg";
    QVERIFY(expected.endsWith("/velmora/kesp/kespConfig.cfg"));
    // The same place before and after the data location's parent exists.
    QDir(QFileInfo(data).absolutePath()).removeRecursively();
    QCOMPARE(kespCConfigLoader::mainConfigFilePath(), expected);
    QVERIFY(QDir().mkpath(data));
    QCOMPARE(kespCConfigLoader::mainConfigFilePath(), expected);
    QVERIFY(!expected.contains('\\'));

    // What the writer writes without a path is what the loader reads.
    QScopedPointer<kespCConfig> c(fullConfig());
    // The folder is removed once more, so the writer has to create the whole path itself.
    QDir(QFileInfo(data).absolutePath()).removeRecursively();
    {
        // The constructor does the writing, so isWritten() already holds the outcome in the next
        // line.
        kespCConfigWriter writer(c.data());
        QVERIFY(writer.isWritten());
        QCOMPARE(writer.getPath(), expected);
    }
    QVERIFY(QFileInfo::exists(expected));
    // Without a path the loader has to pick the same file the writer has just chosen.
    kespCConfigLoader loader;
    QScopedPointer<kespCConfig> back(loader.getConfig());
    QCOMPARE(lines(describe(back.data())), lines(describe(c.data())));
}

void TestConfig::roundTrip()
{
    const QString path = m_work + "/kespConfig.cfg";
    QScopedPointer<kespCConfig> c(fullConfig());
    bool written = false;
    const QByteArray out = kespCaptureStdout([&] {
        kespCConfigWriter writer(c.data(), path);
        written = writer.isWritten();
    });
    QVERIFY(written);
    QCOMPARE(kespLogLines(out), QStringList());
    kespCConfigLoader loader(path);
    QScopedPointer<kespCConfig> back(loader.getConfig());
    QCOMPARE(lines(describe(back.data())), lines(describe(c.data())));

    // Defaults survive the trip as well, although the reader's fallbacks
    // for missing attributes differ from them.
    kespCConfig defaults;
    // A temporary is enough, since the save happens in the constructor; it replaces the file from
    // above. Borders of 0,0 have to be written out here: if the attributes were left away, the
    // loader would return -3000,1000.
    kespCConfigWriter(&defaults, path);
    kespCConfigLoader again(path);
    QScopedPointer<kespCConfig> back2(again.getConfig());
    QCOMPARE(lines(describe(back2.data())), lines(describe(&defaults)));
}

void TestConfig::writtenForm()
{
    const QString path = m_work + "/kespConfig.cfg";
    QScopedPointer<kespCConfig> c(fullConfig());
    kespCConfigWriter(c.data(), path);
    const QByteArray bytes = kespReadBytes(path);
    QVERIFY(bytes.startsWith("<?xml version = \"1.0\" encoding = \"UTF-8\"?>\n<kespConfigurationParameters timestamp=\""));
    // Same as the stored sample, apart from the time of writing.
    QCOMPARE(kespCanonicalXml(bytes), kespCanonicalXml(kespReadBytes(kespConfigFixture("config_written.cfg"))));
    // One blank of indentation per level.
    const QList<QByteArray> fileLines = bytes.split('\n');
    // Index 0 is the XML declaration, 1 the root element and 2 its first child.
    QVERIFY(fileLines.value(2).startsWith(" <kespUpdate "));

    QDomDocument doc;
    QVERIFY(doc.setContent(bytes));
    const QDomElement root = doc.documentElement();
    // The time differs with every save, so it is checked for being a valid ISO date and not for a
    // value.
    QVERIFY(QDateTime::fromString(root.attribute("timestamp"), Qt::ISODate).isValid());
    QStringList names;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    // The order is spelled out here in addition to the comparison with the sample, so a renewed
    // sample cannot hide a changed order.
    QCOMPARE(names, (QStringList{"kespUpdate", "kespLanguage", "kespDefaultProjectPath", "kespDefaultScreenShotPath",
                                 "kespDefaultVideoExportPath", "kespDefaultVideoPath", "kespNimbTagTimeBorders",
                                 "kespShortCutOneBorders", "kespShortCutTwoBorders", "kespSeekStepValue",
                                 "kespUseOpenGL", "kespTagging", "kespVideoPlayer", "kespExport"}));

    // Language 4 has no text of its own; no backgrounds and no export
    // choices leave the export element bare.
    kespCConfig plain;
    plain.setProgramLanguage(kespIConstants::PROGRAMLANGUAGE(4));
    // A player type without a name of its own is written as ffmpeg_new. The loader reads that as
    // 0, so the 7 would not come back.
    plain.setPlayerType(7);
    kespCConfigWriter(&plain, path);
    QDomDocument plainDoc;
    QVERIFY(plainDoc.setContent(kespReadBytes(path)));
    const QDomElement plainRoot = plainDoc.documentElement();
    QCOMPARE(plainRoot.firstChildElement("kespLanguage").attribute("language"), QString("GER"));
    QCOMPARE(plainRoot.firstChildElement("kespVideoPlayer").attribute("playerType"), QString("ffmpeg_new"));
    // Empty backgrounds and missing choices are left out altogether instead of being written as
    // empty attributes.
    QCOMPARE(plainRoot.firstChildElement("kespExport").attributes().count(), 0);
    // Zero is written explicitly, as a missing attribute would be read as a different start time.
    QCOMPARE(plainRoot.firstChildElement("kespNimbTagTimeBorders").attribute("startTime"), QString("0"));
}

void TestConfig::writerCleansLeftovers()
{
    const QString path = m_work + "/kespConfig.cfg";
    QVERIFY(kespWriteBytes(path, "alt"));
    QVERIFY(kespWriteBytes(path + ".bak", "aelter"));
    // The three files together look like the remains of a save that was broken off: an old
    // configuration, its backup and a half-written new file.
    QVERIFY(kespWriteBytes(path + ".temp", "halb"));
    kespCConfig c;
    kespCConfigWriter writer(&c, path);
    QVERIFY(writer.isWritten());
    // After a successful save neither side file may remain, whichever of them was there before.
    QCOMPARE(QDir(m_work).entryList(QDir::Files), QStringList{"kespConfig.cfg"});
}

void TestConfig::writeFails_data()
{
    // The kind selects the set-up in writeFails(). All three cases fail before anything is
    // written, hence the same message.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("path is a folder") << "folder" << "FATAL: Config-Datei konnte nicht geöffnet werden.";
    QTest::newRow("path under a file") << "underFile" << "FATAL: Config-Datei konnte nicht geöffnet werden.";
    QTest::newRow("new file cannot be opened") << "noFile" << "FATAL: Config-Datei konnte nicht geöffnet werden.";
}

void TestConfig::writeFails()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QString path;
    if (kind == "folder") {
        path = m_work + "/kespConfig.cfg";
        // The entry inside keeps the folder from being removed as an empty one. The check at the
        // end makes sure that the writer did not clear it away to make room.
        QVERIFY(QDir().mkpath(path + "/inhalt"));
    } else if (kind == "underFile") {
        QVERIFY(kespWriteBytes(m_work + "/datei", "kein Ordner"));
        // One part of the path is an ordinary file, so the folders below it cannot be created, not
        // even by root.
        path = m_work + "/datei/kesp/kespConfig.cfg";
    } else {
        path = m_work + "/kespConfig.cfg";
        QScopedPointer<kespCConfig> old(fullConfig());
        // Written before the limit is set, so there is a complete older file that the failing save
        // could damage.
        kespCConfigWriter(old.data(), path);
    }
    const QByteArray oldFile = kespReadBytes(path);
    // Hidden entries are listed as well, so a leftover temporary file shows up under any name.
    const QStringList before = QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    kespCConfig c;
    bool written = true;
    const QByteArray out = kespCaptureStdout([&] {
        // Created only for the third kind; the others pass a null pointer. It is declared before
        // the writer and therefore outlives it, and it is gone when the lambda ends, so the checks
        // below can open files again.
        QScopedPointer<kespOpenFileLimit> limit(kind == "noFile" ? new kespOpenFileLimit() : nullptr);
        kespCConfigWriter writer(&c, path);
        written = writer.isWritten();
    });
    QVERIFY(!written);
    QCOMPARE(kespLogLines(out), QStringList{QString::fromUtf8(line.toUtf8())});
    QCOMPARE(QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // kespReadBytes() returns nothing for a missing file, so one line serves the kinds that never
    // create it.
    QCOMPARE(kespReadBytes(m_work + "/datei"), kind == "underFile" ? QByteArray("kein Ordner") : QByteArray());
    if (kind == "folder")
        QVERIFY(QFileInfo::exists(path + "/inhalt"));
    if (kind == "noFile") {
        // The live file is the old configuration, untouched.
        QVERIFY(oldFile.contains("skipVersion=\"2.7.1\""));
        QCOMPARE(kespReadBytes(path), oldFile);
    }
}

void TestConfig::fullDiskKeepsOldFile()
{
    const QString path = m_work + "/kespConfig.cfg";
    QScopedPointer<kespCConfig> old(fullConfig());
    kespCConfigWriter(old.data(), path);
    const QByteArray before = kespReadBytes(path);
    // Guards the comparison further down: an unreadable file also yields empty bytes, and two
    // empty results would count as equal.
    QVERIFY(!before.isEmpty());

    kespCConfig fresh;
    // The 4000 characters of this one attribute alone go far beyond the 256 bytes allowed, so the
    // save cannot complete.
    fresh.setSkipUpdateVersion(QString(4000, QLatin1Char('x'))); // larger than the limit below
    bool written = true;
    QByteArray out;
    {
        // The limit applies to every file of the process, so the block ends it before the results
        // are examined.
        const kespFileSizeLimit limit(256);
        out = kespCaptureStdout([&] {
            kespCConfigWriter writer(&fresh, path);
            written = writer.isWritten();
        });
    }
    QVERIFY(!written);
    // Says written where the cases of writeFails() say opened: the new file could be created, and
    // the failure came with its contents.
    QCOMPARE(kespLogLines(out), QStringList{"FATAL: Config-Datei konnte nicht geschrieben werden."});
    // The old bytes survive only if the writer leaves the live file alone until the new contents
    // are complete. The listing in the next line shows that the unfinished file has been removed
    // as well.
    QCOMPARE(kespReadBytes(path), before);
    QCOMPARE(QDir(m_work).entryList(QDir::Files), QStringList{"kespConfig.cfg"});
}

KESP_TEST_MAIN(TestConfig)
#include "test_config.moc"
