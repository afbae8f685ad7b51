/*
 * Runs one executable in two roles: the test itself, and a child process started with "--child"
 * that builds the application object and prints what it read as JSON. For each data row the parent
 * places a configuration file and a preset file where the application looks for them, starts the
 * child, and compares its report and its log lines with the expected values. Afterwards it checks
 * that the files are byte for byte unchanged. The child inherits the parent's environment, so the
 * parent must isolate that environment before it works out any path.
 */
#include "kespCConfigLoader.h"
#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCTacticSetting.h"
#include "kespConfigTestHelpers.h"
#include "kespNimb.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

// Child mode ("--child"): starts the application object in the parent's
// isolated folders and prints what start-up read, as JSON.
static int runChild(int argc, char** argv)
{
    // This switch belongs to the process and is not inherited, so the child sets it itself, before
    // the application object can ask for a standard path.
    QStandardPaths::setTestModeEnabled(true);
    kespNimb::setStartupPumpMs(20);
    // The application gets no argument: "--child" is no video to open.
    Q_UNUSED(argc);
    // Qt needs the argc and argv given to an application to stay valid as long as the application
    // object lives, hence the static storage.
    static int appArgc = 1;
    static char* appArgv[2] = {argv[0], nullptr};
    kespNimb* app = new kespNimb(appArgc, appArgv);
    QJsonObject o;
    kespIConfig* config = app->kespConfig();
    // Reported as a value of its own, so that a missing configuration becomes a failed check in
    // the parent and not a crash here.
    o["haveConfig"] = config != nullptr;
    if (config) {
        o["seekStep"] = double(config->getSeekStep());
        o["language"] = int(config->getProgramLanguage());
        o["playerType"] = config->getPlayerType();
    }
    kespCNimbConfig* presets = app->nimbConfig();
    o["havePresets"] = presets != nullptr;
    // Both configurations go to the data model, which the controller uses.
    kespCEasyDataModel* model = app->dataModel();
    // Compares pointers, not contents: the model has to hold the very objects the application
    // hands out. A null model or controller ends the chain with false before it is dereferenced.
    o["modelHoldsBoth"] = model && app->controller() && model->getKespConfig() == config
                          && model->getNimbConfig() == presets;
    if (presets) {
        QJsonArray slotArray;
        // QMap returns its keys in ascending order, so the parent can compare the list as text,
        // such as "0 2 5".
        for (int slot : presets->getTacticSettingMap()->keys())
            slotArray.append(slot);
        o["slots"] = slotArray;
    }
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    // std::_Exit need not flush the stdio buffers, and output into a pipe is buffered, so without
    // this the report could be lost.
    std::fflush(stdout);
    // The application object is never deleted, as in the application; end
    // without the exit handlers, which would report it as a leak in a
    // sanitizer build.
    std::_Exit(0);
}

class TestConfigStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readsBothFiles_data();
    void readsBothFiles();
};

void TestConfigStartup::initTestCase()
{
    kespSetApplicationNames();
}

void TestConfigStartup::readsBothFiles_data()
{
    QTest::addColumn<QString>("configFixture");
    QTest::addColumn<QString>("presetFixture");
    QTest::addColumn<int>("seekStep");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("slotList");
    QTest::addColumn<QStringList>("log");
    // The expected log lines contain the full path, which depends on the isolated environment and
    // is known only at run time.
    const QString configPath = kespCConfigLoader::mainConfigFilePath();
    QTest::newRow("both files") << "config_complete.cfg" << "presets_complete.cfg" << 2500 << 6 << "0 2 5"
                                << QStringList();
    QTest::newRow("no files") << "" << "" << 4000 << 0 << ""
                              << QStringList{"FATAL: Fehler beim Lesen der Datei",
                                             "FATAL: Configurationsparameter konnten nicht aus datei " + configPath
                                                 + "gelesen werden"};
    QTest::newRow("broken files") << "config_truncated.cfg" << "presets_truncated.cfg" << 4000 << 0 << ""
                                  << QStringList{"FATAL: Fehler beim Erstellen des XML Dokuments",
                                                 "FATAL: Configurationsparameter konnten nicht aus datei " + configPath
                                                     + "gelesen werden"};
    // Nested far deeper than the DOM parser's stack reaches ("deep" stands
    // for such a file made here): read as broken files, without a crash.
    QTest::newRow("deeply nested files") << "deep" << "deep" << 4000 << 0 << ""
                                         << QStringList{"FATAL: Fehler beim Erstellen des XML Dokuments",
                                                        "FATAL: Configurationsparameter konnten nicht aus datei "
                                                            + configPath + "gelesen werden"};
    // The log stays empty although no preset file is placed: the FATAL lines of the rows above
    // belong to the main configuration alone.
    QTest::newRow("some keys, no presets") << "config_partial.cfg" << "" << 6000 << 1 << "" << QStringList();
}

void TestConfigStartup::readsBothFiles()
{
    QFETCH(QString, configFixture);
    QFETCH(QString, presetFixture);
    QFETCH(int, seekStep);
    QFETCH(int, language);
    QFETCH(QString, slotList);
    QFETCH(QStringList, log);

    const QString configPath = kespCConfigLoader::mainConfigFilePath();
    const QString presetPath = kespCNimbConfigLoader::presetFilePath();
    QVERIFY(configPath.endsWith("/velmora/kesp/kespConfig.cfg"));
    // Goes up two levels: .../velmora/kespOrbel/kespOrbel.cfg gives .../velmora/kespOrbel, then
    // .../velmora. The main configuration lies below the same folder, so one removal clears what
    // the previous row left of both files.
    const QString velmora = QFileInfo(QFileInfo(presetPath).absolutePath()).absolutePath();
    QDir(velmora).removeRecursively();
    const auto place = [](const QString& fixture, const QString& path, const QByteArray& root) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        if (fixture == QLatin1String("deep"))
            return kespWriteBytes(path, kespDeeplyNestedXml(root));
        // QFile::copy never overwrites, so it depends on the removal above.
        return QFile::copy(kespConfigFixture(fixture), path);
    };
    QByteArray configBefore, presetBefore;
    if (!configFixture.isEmpty()) {
        QVERIFY(place(configFixture, configPath, "kespConfigurationParameters"));
        configBefore = kespReadBytes(configPath);
    }
    if (!presetFixture.isEmpty()) {
        QVERIFY(place(presetFixture, presetPath, "kespNimbConfigurationParameters"));
        presetBefore = kespReadBytes(presetPath);
    }
    // Picture paths of the complete fixture are relative to the current folder.
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(KESP_TEST_DATA_DIR) + "/config");
    // The path of the executable is absolute, so the changed working directory does not matter for
    // finding it.
    p.start(QCoreApplication::applicationFilePath(), {"--child"});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    const QJsonObject o = kespJsonReport(out);
    // Shows the child's whole output on failure, since the reason is most likely in its log lines.
    QVERIFY2(o["haveConfig"].toBool(), out.constData());
    QVERIFY(o["havePresets"].toBool());
    QVERIFY(o["modelHoldsBoth"].toBool());
    QCOMPARE(o["seekStep"].toInt(), seekStep);
    QCOMPARE(o["language"].toInt(), language);
    QStringList slotTexts;
    for (const QJsonValue& v : o["slots"].toArray())
        slotTexts << QString::number(v.toInt());
    QCOMPARE(slotTexts.join(QLatin1Char(0x20)), slotList);
    QCOMPARE(kespLogLines(out), log);
    // Reading never changes the files.
    if (!configFixture.isEmpty())
        QCOMPARE(kespReadBytes(configPath), configBefore);
    if (!presetFixture.isEmpty())
        QCOMPARE(kespReadBytes(presetPath), presetBefore);
}

int main(int argc, char** argv)
{
    // Decided before the isolation, so that the child stays in the folders its parent has filled,
    // and before the QApplication, because runChild creates an application object of its own.
    if (argc >= 2 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);
    kespIsolateTestEnvironment();
    QApplication app(argc, argv);
    TestConfigStartup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_config_startup.moc"
