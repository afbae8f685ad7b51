/*
 * Runs the program files service on folders below a test root and checks its return values, exact
 * log lines, the files left behind and the notice given on fatal trouble. initTestCase() reads the
 * paths once; init() wipes those folders, the collected notices and the stored sport before each
 * case, so a case must build its own starting state. Most cases prepare files, call the service
 * inside kespCaptureStdout() and compare the log. A presenter collects notices in m_notices,
 * because a message box would wait for a click; the one case that takes it out puts it back.
 */
#include "kespCConfigLoader.h"
#include "kespCMessageBox.h"
#include "kespCProgramFilesService.h"
#include "kespConfigTestHelpers.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

// The test carries a default database for handball only (test_programfiles.qrc);
// every other default is missing, as in a build without them.
class TestProgramFiles : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these two by name: initTestCase() runs once before the first case, init()
    // before each case and again before each data row.
    void initTestCase();
    void init();

    void createsMissingFolders();
    void dataFolderCannotBeMade();
    void workFolderCannotBeMade();
    void noticeShownInMessageBox();
    void maintainAll();
    void linkedWorkFolderNotEmptied();
    void databaseRestoredFromBackup();
    void databaseMissingWithoutDefault();
    // The _data suffix ties this to sportsDatabase(), which then runs once per row.
    void sportsDatabase_data();
    void sportsDatabase();
    void replaceBySports();
    void replaceKeepsDatabaseWithoutDefault();
    void newConfigFile();
    void newConfigFileCannotBeWritten();

private:
    // The four paths are filled once in initTestCase() and stay the same for the run. The cases
    // change what lies under them, not the paths.
    QString m_data;
    QString m_work;
    QString m_drawings;
    QString m_database;
    // Filled by the presenter, so a case can tell both the text and the number of notices.
    QStringList m_notices;
};

void TestProgramFiles::initTestCase()
{
    // Must come before the paths are read: Qt builds the data location from the organisation and
    // application names.
    kespSetApplicationNames();
    m_data = QStandardPaths::writableLocation(QStandardPaths::DataLocation);
    m_work = kespCStdTempFolderConfig::getInstance()->getPath();
    m_drawings = kespCStdDrawingFolderConfig::getInstance()->getPath();
    m_database = kespCStdDatabaseConfig::getInstance()->getPath();
    // init() deletes the parents of these two folders with all they hold, so the run stops here if
    // a path points outside the test root.
    QVERIFY(m_data.startsWith(kespTestRoot()));
    QVERIFY(m_work.startsWith(kespTestRoot()));
    // The lambda holds this object, and the setter is static, so the presenter serves the service
    // objects of all later cases.
    kespCProgramFilesService::setNoticePresenter([this](const QString& text) { m_notices << text; });
}

void TestProgramFiles::init()
{
    // Every case starts on an account where nothing of ours exists yet.
    QDir(QFileInfo(m_data).absolutePath()).removeRecursively();
    // removeRecursively() clears a real folder. The two QFile::remove() calls below handle the
    // other state a case can leave: a plain file put in the folder's place to make creation fail.
    QDir(QFileInfo(m_work).absolutePath()).removeRecursively();
    QFile::remove(QFileInfo(m_data).absolutePath());
    QFile::remove(QFileInfo(m_work).absolutePath());
    // Restores the level above the data folder's parent, so that a case can write a plain file
    // where that parent belongs.
    QVERIFY(QDir().mkpath(QFileInfo(QFileInfo(m_data).absolutePath()).absolutePath()));
    m_notices.clear();
    // Without this the sport stored by one case or row would decide which default database a later
    // one gets.
    QSettings().remove("sport");
}

void TestProgramFiles::createsMissingFolders()
{
    kespCProgramFilesService service;
    // ok starts as the opposite of the expected result, here and in the cases below, so a call
    // that never assigned it would be noticed.
    bool ok = false;
    const QByteArray out = kespCaptureStdout([&] { ok = service.maintainDirectories(); });
    QVERIFY(ok);
    // The whole log is compared, so this also fixes the order: data folder, work folder, drawings
    // folder.
    QCOMPARE(kespLogLines(out), (QStringList{
                                    "INFO: kespFolder existiert nicht.",
                                    "INFO: kespDataLocation wurde unter " + m_data + " erfolgreich angelegt.",
                                    "INFO: kespTempFolder existiert unter " + m_work + " nicht.",
                                    "INFO: kespTempFolder wurde unter " + m_work + " erfolgreich angelegt.",
                                    "INFO: kespDrawingFolder existiert unter " + m_drawings + " nicht.",
                                    "INFO: kespDrawingFolder wurde unter " + m_drawings + " erfolgreich angelegt.",
                                }));
    QVERIFY(QFileInfo(m_data).isDir());
    QVERIFY(QFileInfo(m_drawings).isDir());
    QVERIFY(QFileInfo(m_work).isDir());
    // The work folder lies in the shared temporary folder: only we may enter.
    struct stat st;
    // stat() gives the real mode bits. The mask 0777 drops the file type, leaving the permissions:
    // 0700 means read, write and enter for the owner and nothing for group or others.
    QCOMPARE(::stat(QFile::encodeName(m_work).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);

    // Everything there: nothing to say.
    const QByteArray again = kespCaptureStdout([&] { ok = service.maintainDirectories(); });
    QVERIFY(ok);
    // The second call runs on the folders made by the first one, so an empty log shows that
    // existing folders are accepted silently.
    QCOMPARE(kespLogLines(again), QStringList());
}

void TestProgramFiles::dataFolderCannotBeMade()
{
    // …/velmora is a file, so …/velmora/kespOrbel cannot be made.
    QVERIFY(kespWriteBytes(QFileInfo(m_data).absolutePath(), "keine Ordner"));
    kespCProgramFilesService service;
    bool ok = true;
    const QByteArray out = kespCaptureStdout([&] { ok = service.maintainAllProgramFiles(); });
    QVERIFY(!ok);
    QVERIFY(!service.isAllMaintained());
    QCOMPARE(kespLogLines(out), (QStringList{"INFO: kespFolder existiert nicht.",
                                             "FATAL: kespDataLocation konnte unter " + m_data
                                                 + " nicht angelegt werden."}));
    // The run ends at the data folder: the work folder is not even tried.
    QVERIFY(!QFileInfo::exists(m_work));
    // Comparing the whole list also proves that the user is told once, not once per failed step.
    QCOMPARE(m_notices, QStringList{"Fehler in den Stammordnerpfaden!\nKontaktiere den Support."});
}

void TestProgramFiles::workFolderCannotBeMade()
{
    // The same trick one step later: the data folder can be made, the work folder's parent is a
    // file.
    QVERIFY(kespWriteBytes(QFileInfo(m_work).absolutePath(), "keine Ordner"));
    kespCProgramFilesService service;
    bool ok = true;
    const QByteArray out = kespCaptureStdout([&] { ok = service.maintainAllProgramFiles(); });
    QVERIFY(!ok);
    const QStringList lines = kespLogLines(out);
    // mid(2) skips the two lines about the data folder, which is created normally here. The rest
    // must match completely, so nothing may be logged after the FATAL line.
    QCOMPARE(lines.mid(2), (QStringList{"INFO: kespTempFolder existiert unter " + m_work + " nicht.",
                                        "FATAL: kespTempFolder konnte unter " + m_work + " nicht angelegt werden."}));
    // The drawings folder is not looked at.
    QVERIFY(!QFileInfo::exists(m_drawings));
    QCOMPARE(m_notices.size(), 1);
}

void TestProgramFiles::noticeShownInMessageBox()
{
    QVERIFY(kespWriteBytes(QFileInfo(m_data).absolutePath(), "keine Ordner"));
    // With no presenter set, the service falls back to its own message box, which is what this
    // case wants to see.
    kespCProgramFilesService::setNoticePresenter(nullptr);
    QString shown;
    // Set when the poll finds the box, so a run in which no box appeared fails even though the
    // call returned.
    bool modal = false;
    // Looks until the box is up, so a slow machine cannot leave it open.
    QTimer poll;
    poll.setInterval(20);
    // The service call below blocks while the modal box is open, so the click has to come from a
    // timer, which still fires in the box's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (kespCMessageBox* box = qobject_cast<kespCMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before the click, so that no further tick handles the same box again.
            poll.stop();
            modal = true;
            // The texts of all labels are joined, so the check does not depend on which label
            // holds the notice.
            for (const QLabel* label : box->findChildren<QLabel*>())
                shown += label->text();
            box->okButton()->click();
        }
    });
    // Has to run before the service is called, since nothing after that call executes until the
    // box is closed.
    poll.start();
    kespCProgramFilesService service;
    bool ok = true;
    kespCaptureStdout([&] { ok = service.maintainAllProgramFiles(); });
    // Restored ahead of the checks: a failing QVERIFY leaves the function at once, and later cases
    // would then open real boxes that nobody closes.
    kespCProgramFilesService::setNoticePresenter([this](const QString& text) { m_notices << text; });
    QVERIFY(!ok);
    QVERIFY(modal);
    QVERIFY2(shown.contains("Fehler in den Stammordnerpfaden!"), qPrintable(shown));
}

void TestProgramFiles::maintainAll()
{
    kespCProgramFilesService service;
    // The folders are made first and outside the capture, so that their creation lines do not
    // appear in the log compared below.
    QVERIFY(service.maintainDirectories());
    QVERIFY(kespWriteBytes(m_work + "/frame.png", "x"));
    // A dot file survives the emptying. The listing further down therefore asks for QDir::Hidden;
    // without it this file would not be listed.
    QVERIFY(kespWriteBytes(m_work + "/.versteckt", "x"));
    // A nested folder with a file in it shows that the emptying does not descend into subfolders.
    QVERIFY(QDir().mkpath(m_work + "/export/teil"));
    QVERIFY(kespWriteBytes(m_work + "/export/teil/clip.mp4", "x"));

    bool ok = false;
    const QByteArray out = kespCaptureStdout([&] { ok = service.maintainAllProgramFiles(); });
    QVERIFY(ok);
    QVERIFY(service.isAllMaintained());
    const QString recent = kespCStdRecentProjectConfig::getInstance()->getPath();
    // No database was put in place, yet no line about it is expected: this call does not report a
    // missing database.
    QCOMPARE(kespLogLines(out), QStringList{"INFO: recentProjectFiles wurde unter " + recent + " nicht gefunden."});
    QVERIFY(!QFileInfo::exists(recent)); // nothing is created for it
    // Files of the work folder are gone, folders stay with what they hold.
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden), QStringList{".versteckt"});
    QVERIFY(QFileInfo::exists(m_work + "/export/teil/clip.mp4"));
    QVERIFY(m_notices.isEmpty());
}

void TestProgramFiles::linkedWorkFolderNotEmptied()
{
    // Someone has put a link where the work folder belongs.
    const QString elsewhere = kespTestRoot() + "/eigene-Dateien";
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(kespWriteBytes(elsewhere + "/wichtig.txt", "x"));
    QVERIFY(QDir().mkpath(QFileInfo(m_work).absolutePath()));
    QVERIFY(QFile::link(elsewhere, m_work));
    kespCProgramFilesService service;
    // Finding a link is not an error for the caller: the call still returns true, it just leaves
    // the target's files alone.
    QVERIFY(service.maintainTempDir());
    QVERIFY(QFileInfo::exists(elsewhere + "/wichtig.txt"));
    // Removes the link itself, not its target. The target folder lies directly under the test
    // root, so the case clears it on its own.
    QVERIFY(QFile::remove(m_work));
    QDir(elsewhere).removeRecursively();
}

void TestProgramFiles::databaseRestoredFromBackup()
{
    QVERIFY(QDir().mkpath(m_data));
    // The backup sits beside the database under the same name plus .bak.
    QVERIFY(kespWriteBytes(m_database + ".bak", "gesicherte Kategorien"));
    kespCProgramFilesService service;
    bool ok = false;
    const QByteArray out = kespCaptureStdout([&] { ok = service.maintainDatabaseFile(); });
    QVERIFY(ok);
    QCOMPARE(kespLogLines(out), QStringList{"INFO: kespDatabase wurde mit *.bak wiederhergestellt."});
    QCOMPARE(kespReadBytes(m_database), QByteArray("gesicherte Kategorien"));
    // The backup is copied, not moved: it must still be there for the next time.
    QCOMPARE(kespReadBytes(m_database + ".bak"), QByteArray("gesicherte Kategorien"));

    // Present: nothing happens.
    QVERIFY(kespWriteBytes(m_database, "eigene"));
    // The backup still exists with other contents, so keeping "eigene" proves that a present
    // database wins over it.
    const QByteArray present = kespCaptureStdout([&] { ok = service.maintainDatabaseFile(); });
    QVERIFY(ok);
    QCOMPARE(kespLogLines(present), QStringList());
    QCOMPARE(kespReadBytes(m_database), QByteArray("eigene"));
}

void TestProgramFiles::databaseMissingWithoutDefault()
{
    QVERIFY(QDir().mkpath(m_data));
    kespCProgramFilesService service;
    bool ok = true;
    const QByteArray out = kespCaptureStdout([&] { ok = service.maintainDatabaseFile(); });
    QVERIFY(!ok);
    // Neither database nor .bak exists, so the service reports the loss first and then tries a
    // default, which fails. The texts are compared exactly, including the double space.
    QCOMPARE(kespLogLines(out), (QStringList{"INFO: kespDatabase wurde  unter " + m_database + " nicht gefunden.",
                                             "WARNING: kespDatabase konnte nicht in " + m_database
                                                 + " kopiert werden."}));
    // A failed copy must not leave an empty or partial database, which the next start would take
    // for a present one.
    QVERIFY(!QFileInfo::exists(m_database));
}

void TestProgramFiles::sportsDatabase_data()
{
    QTest::addColumn<int>("sport");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("copied");
    // copied tells whether the resource exists in this test, not whether the mapping is right; the
    // resource path is checked for each row alike.
    QTest::newRow("soccer") << 0 << "://Resources/kespDatabase_Soccer.dbx" << false;
    QTest::newRow("handball") << 1 << "://Resources/kespDatabase_Handball.dbx" << true;
    QTest::newRow("basketball") << 2 << "://Resources/kespDatabase_Basketball.dbx" << false;
    QTest::newRow("water polo") << 3 << "://Resources/kespDatabase_Waterpolo.dbx" << false;
    // Sport 4 has no file of its own and uses the general one, as does 9 in the next row.
    QTest::newRow("hockey") << 4 << "://Resources/kespDatabase.dbx" << false;
    QTest::newRow("none") << 9 << "://Resources/kespDatabase.dbx" << false;
}

void TestProgramFiles::sportsDatabase()
{
    QFETCH(int, sport);
    QFETCH(QString, resource);
    QFETCH(bool, copied);
    QCOMPARE(kespCProgramFilesService::defaultDatabaseResource(sport), resource);
    QVERIFY(QDir().mkpath(m_data));
    kespCProgramFilesService service;

    // Before a database operation has named the target, nothing is copied.
    bool copiedWithoutTarget = true;
    QByteArray out = kespCaptureStdout(
        [&] { copiedWithoutTarget = service.copySelectedSportsDatabase(kespIConstants::KESPSPORTS(sport)); });
    // The double space in the expected warning is where the target path would stand; it is still
    // empty at this point.
    QVERIFY(!copiedWithoutTarget);
    QCOMPARE(kespLogLines(out), QStringList{"WARNING: kespDatabase konnte nicht in  kopiert werden."});

    // Names the target path for the copies below and succeeds without creating a database. Had it
    // created one, the handball row's copy would be refused.
    QVERIFY(service.maintainSportsDatabaseFile());
    QSettings().setValue("sport", sport);
    // Starts as the opposite of the row's expectation: false for handball, true for the others.
    bool ok = !copied;
    // Takes the sport from the settings, unlike copySelectedSportsDatabase(), which is given it as
    // an argument.
    out = kespCaptureStdout([&] { ok = service.copyDefaultSportsDatabaseFile(); });
    QCOMPARE(ok, copied);
    if (copied) {
        QCOMPARE(kespLogLines(out), QStringList{"INFO: kespDatabase wurde erfolgreich in " + m_database + " kopiert."});
        QCOMPARE(kespReadBytes(m_database), kespReadBytes(kespConfigFixture("kespDatabase_Handball.dbx")));
        // Files in Qt resources are read-only and QFile::copy() passes that on, so the copy needs
        // write permission added before the program can save to it.
        QVERIFY(QFileInfo(m_database).isWritable());
        // An existing database is never overwritten by a copy.
        QVERIFY(kespWriteBytes(m_database, "eigene"));
        // The refusal is reported as false, so a caller that wants a new database has to move the
        // old one away first.
        QVERIFY(!service.copySelectedSportsDatabase(kespIConstants::HANDBALL));
        QCOMPARE(kespReadBytes(m_database), QByteArray("eigene"));
    } else {
        QCOMPARE(kespLogLines(out), QStringList{"WARNING: kespDatabase konnte nicht in " + m_database + " kopiert werden."});
        QVERIFY(!QFileInfo::exists(m_database));
    }
}

void TestProgramFiles::replaceBySports()
{
    QVERIFY(QDir().mkpath(m_data));
    QVERIFY(kespWriteBytes(m_database, "alte Kategorien"));
    // Sport 1 is handball, the one sport whose default can be copied here.
    QSettings().setValue("sport", 1);
    kespCProgramFilesService service;
    bool ok = false;
    const QByteArray out = kespCaptureStdout([&] { ok = service.replaceDatabaseFileBySports(); });
    QVERIFY(ok);
    // The order matters: the backup must be complete before the old database is replaced.
    QCOMPARE(kespLogLines(out), (QStringList{"INFO: Backup von kespDatabase wurde erfolgreich ertellt.",
                                             "INFO: kespDatabase wurde erfolgreich in " + m_database + " kopiert."}));
    QCOMPARE(kespReadBytes(m_database), kespReadBytes(kespConfigFixture("kespDatabase_Handball.dbx")));
    // The underscore in the pattern keeps a plain kespDatabase.dbx.bak out of the count.
    const QStringList backups = QDir(m_data).entryList({"kespDatabase.dbx_*.bak"}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    // The name carries eight digits, a T and nine digits, so repeated replacements do not share
    // one fixed backup name.
    QVERIFY(QRegularExpression("^kespDatabase\\.dbx_\\d{8}T\\d{9}\\.bak$").match(backups.first()).hasMatch());
    QCOMPARE(kespReadBytes(m_data + "/" + backups.first()), QByteArray("alte Kategorien"));

    // Without a database the default is simply copied.
    QVERIFY(QFile::remove(m_database));
    QVERIFY(service.replaceDatabaseFileBySports());
    // Still one backup: with no database there was nothing to save, and the earlier backup is left
    // in place.
    QCOMPARE(QDir(m_data).entryList({"kespDatabase.dbx_*.bak"}, QDir::Files).size(), 1);
}

void TestProgramFiles::replaceKeepsDatabaseWithoutDefault()
{
    // Basketball has no default here: the database must not be lost.
    QVERIFY(QDir().mkpath(m_data));
    QVERIFY(kespWriteBytes(m_database, "alte Kategorien"));
    QSettings().setValue("sport", 2);
    kespCProgramFilesService service;
    bool ok = true;
    const QByteArray out = kespCaptureStdout([&] { ok = service.replaceDatabaseFileBySports(); });
    QVERIFY(!ok);
    // The backup is made before the copy is tried, so it is logged even though the replacement
    // fails.
    QCOMPARE(kespLogLines(out), (QStringList{"INFO: Backup von kespDatabase wurde erfolgreich ertellt.",
                                             "WARNING: kespDatabase konnte nicht in " + m_database
                                                 + " kopiert werden."}));
    QCOMPARE(kespReadBytes(m_database), QByteArray("alte Kategorien"));
}

void TestProgramFiles::newConfigFile()
{
    kespCProgramFilesService service;
    // One call both makes the three folders checked below and writes the configuration that names
    // them.
    QVERIFY(service.createNewConfigFile());
    const auto where = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
    const QString project = where(QStandardPaths::DocumentsLocation) + "/kespProjekte";
    const QString exports = where(QStandardPaths::MoviesLocation) + "/kespExport";
    const QString shots = where(QStandardPaths::PicturesLocation) + "/kespScreenShots";
    for (const QString& folder : {project, exports, shots})
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));

    // Written where start-up reads it.
    kespCConfigLoader loader(kespCConfigLoader::mainConfigFilePath());
    // The case owns the returned configuration; the scoped pointer deletes it even when a check
    // fails and leaves early.
    QScopedPointer<kespCConfig> c(loader.getConfig());
    QCOMPARE(c->getDefaultProjectPath(), project);
    QCOMPARE(c->getDefaultVideoExportPath(), exports);
    QCOMPARE(c->getDefaultScreenShotPath(), shots);
    // The default video path is the movies folder itself; exports go to the kespExport folder
    // inside it.
    QCOMPARE(c->getDefaultVideoPath(), where(QStandardPaths::MoviesLocation));
    QCOMPARE(c->getSeekStep(), qint64(4000));
    // The getter returns a pointer, so it is dereferenced to compare values instead of addresses.
    // The three pairs differ in their first value and share 1000 as the second.
    QCOMPARE(*c->getNimbTagTimeBorders(), kespTimeBorders(-3000, 1000));
    QCOMPARE(*c->getShortCutOneBorders(), kespTimeBorders(-10000, 1000));
    QCOMPARE(*c->getShortCutTwoBorders(), kespTimeBorders(-15000, 1000));
}

void TestProgramFiles::newConfigFileCannotBeWritten()
{
    // The folder "kesp" beside the data location is a file.
    const QString kesp = QFileInfo(kespCConfigLoader::mainConfigFilePath()).absolutePath();
    QVERIFY(QDir().mkpath(QFileInfo(kesp).absolutePath()));
    // A file in place of the folder means the configuration file inside it cannot be opened for
    // writing.
    QVERIFY(kespWriteBytes(kesp, "kein Ordner"));
    kespCProgramFilesService service;
    bool ok = true;
    const QByteArray out = kespCaptureStdout([&] { ok = service.createNewConfigFile(); });
    QVERIFY(!ok);
    QCOMPARE(kespLogLines(out), QStringList{QString::fromUtf8("FATAL: Config-Datei konnte nicht geöffnet werden.")});
    // The obstacle must survive: the service may not delete or overwrite it to get its folder.
    QCOMPARE(kespReadBytes(kesp), QByteArray("kein Ordner"));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the definition.
KESP_TEST_MAIN(TestProgramFiles)
#include "test_programfiles.moc"
