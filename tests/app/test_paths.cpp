/*
 * Checks the paths the program uses for its settings, databases, drawings and work folder, and how
 * the work folder is chosen and made. choosePath() names a place below a temp folder and
 * ensureFolder() then makes it or refuses it, so the tests call them in that order. Each prepared
 * situation gets its own folder below the test root, which keeps the data rows from disturbing
 * each other.
 */
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

class TestPaths : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void singletons();
    void pathEndings_data();
    void pathEndings();
    void workFolderMadePrivate();
    void workFolderKept();
    void workFolderFallback_data();
    void workFolderFallback();
    void foreignFolderNotUsed_data();
    void foreignFolderNotUsed();
};

// Qt Test runs this before any other slot, data functions included. The expected endings such as
// "/velmora/kespOrbel/drawings" are built from these two names, so they must be set first.
void TestPaths::initTestCase()
{
    QCoreApplication::setOrganizationName("velmora");
    QCoreApplication::setApplicationName("kespOrbel");
}

void TestPaths::singletons()
{
    kespCStdTempFolderConfig* a = kespCStdTempFolderConfig::getInstance();
    QCOMPARE(kespCStdTempFolderConfig::getInstance(), a);
    // After destroy() the old pointer is not touched again. The new one is not compared with it
    // either, since a new object may get the same address; it only has to be usable and stay the
    // same on the next call.
    kespCStdTempFolderConfig::destroy();
    kespCStdTempFolderConfig* b = kespCStdTempFolderConfig::getInstance();
    QVERIFY(b != nullptr);
    QCOMPARE(kespCStdTempFolderConfig::getInstance(), b);
    QVERIFY(b->getPath().endsWith("/velmora/kesp"));

    kespCStdDatabaseConfig* db = kespCStdDatabaseConfig::getInstance();
    QCOMPARE(kespCStdDatabaseConfig::getInstance(), db);
    // The database path follows the application name in force.
    const QString before = db->getPath();
    // The instance stays the same while the name changes, so a path stored once at creation would
    // fail here. The name is put back because the later tests expect "kespOrbel".
    QCoreApplication::setApplicationName("andere");
    QVERIFY(db->getPath() != before);
    QCoreApplication::setApplicationName("kespOrbel");
    QCOMPARE(db->getPath(), before);
}

void TestPaths::pathEndings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ending");
    QTest::newRow("config") << kespCStdConfigConfig::getInstance()->getPath() << "/velmora/kespOrbel/kespConfig.cfg";
    QTest::newRow("database") << kespCStdDatabaseConfig::getInstance()->getPath() << "/kespDatabase.dbx";
    QTest::newRow("recent") << kespCStdRecentProjectConfig::getInstance()->getPath() << "/kespRecentProjects.dbx";
    QTest::newRow("drawings") << kespCStdDrawingFolderConfig::getInstance()->getPath() << "/velmora/kespOrbel/drawings";
    // Only the shared place ends this way; the fallback, "velmora-" plus the user id, would not
    // match.
    QTest::newRow("work") << kespCStdTempFolderConfig::getInstance()->getPath() << "/velmora/kesp";
}

void TestPaths::pathEndings()
{
    QFETCH(QString, path);
    QFETCH(QString, ending);
    QVERIFY2(path.endsWith(ending), qPrintable(path));
    QVERIFY(!path.contains('\\'));
    QVERIFY(!path.endsWith('/'));
    QVERIFY(path.startsWith('/'));
}

void TestPaths::workFolderMadePrivate()
{
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Guards the rest of the test: folders are made below this location, so it must lie inside the
    // test root and not be the real temp folder.
    QVERIFY(temp.startsWith(kespTestRoot()));
    const QString path = kespCStdTempFolderConfig::choosePath(temp);
    QCOMPARE(path, temp + "/velmora/kesp");
    // Choosing a path must not create it. The getPath() calls of earlier tests must not have done
    // so either.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(path));
    QVERIFY(QFileInfo(path).isDir());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask leaves just the permission bits. A plain mkdir under the common umask 022 would
    // give 0755; 0700 shuts out group and others. The parent folder is held to the same mode
    // below.
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(::stat(QFile::encodeName(temp + "/velmora").constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
}

void TestPaths::workFolderKept()
{
    const QString temp = kespTestRoot() + "/kept";
    const QString path = temp + "/velmora/kesp";
    QVERIFY(QDir().mkpath(path));
    // The marker shows that a folder already there is taken over with its contents, not emptied or
    // made anew.
    QFile marker(path + "/marker");
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QCOMPARE(kespCStdTempFolderConfig::choosePath(temp), path);
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(path));
    QVERIFY(QFileInfo::exists(path + "/marker"));
}

void TestPaths::workFolderFallback_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("shared folder is a link") << "link-shared";
    QTest::newRow("work folder is a link") << "link-work";
    QTest::newRow("shared folder is a file") << "file";
    QTest::newRow("shared folder of another user") << "foreign";
}

void TestPaths::workFolderFallback()
{
    QFETCH(QString, kind);
    const QString temp = kespTestRoot() + "/fallback-" + kind;
    QVERIFY(QDir().mkpath(temp + "/elsewhere"));
    if (kind == "link-shared") {
        // The first argument is the target, the second the link. Whatever is written below
        // "velmora" would then land in "elsewhere".
        QVERIFY(QFile::link(temp + "/elsewhere", temp + "/velmora"));
    } else if (kind == "link-work") {
        QVERIFY(QDir().mkpath(temp + "/velmora"));
        QVERIFY(QFile::link(temp + "/elsewhere", temp + "/velmora/kesp"));
    } else if (kind == "file") {
        QFile f(temp + "/velmora");
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        // Only root may give a folder away, so for other users this row is skipped, not failed.
        if (::geteuid() != 0)
            QSKIP("changing the owner of a folder needs root");
        QVERIFY(QDir().mkpath(temp + "/velmora"));
        QCOMPARE(::chown(QFile::encodeName(temp + "/velmora").constData(), 65534, 65534), 0);
    }
    // The user id keeps the fallback of one user apart from that of another: id 1000 gives
    // "/velmora-1000/kesp".
    const QString expected = temp + "/velmora-" + QString::number(::geteuid()) + "/kesp";
    const QString chosen = kespCStdTempFolderConfig::choosePath(temp);
    QCOMPARE(chosen, expected);
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(chosen));
    QVERIFY(QFileInfo(chosen).isDir());
    // Nothing may have been made through the link on the way to the fallback.
    QVERIFY(QDir(temp + "/elsewhere").isEmpty());
}

void TestPaths::foreignFolderNotUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("a file") << "file";
    QTest::newRow("folder of another user") << "foreign";
    QTest::newRow("inside a folder of another user") << "foreign-parent";
}

// The fallback place has a name anyone can guess: whatever stands there
// already must be ours, or the work folder is not used at all.
void TestPaths::foreignFolderNotUsed()
{
    QFETCH(QString, kind);
    const QString temp = kespTestRoot() + "/foreign-" + kind;
    const QString parent = temp + "/velmora-" + QString::number(::geteuid());
    const QString path = parent + "/kesp";
    QVERIFY(QDir().mkpath(temp + "/elsewhere"));
    // The parent is made as our own folder first, so in the first four rows the refusal can only
    // come from what stands at the path itself.
    QVERIFY(QDir().mkpath(parent));
    if (kind == "link") {
        QVERIFY(QFile::link(temp + "/elsewhere", path));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(temp + "/nowhere", path));
    } else if (kind == "file") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        if (::geteuid() != 0)
            QSKIP("changing the owner of a folder needs root");
        if (kind == "foreign") {
            QVERIFY(QDir().mkpath(path));
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        } else {
            // Here "kesp" does not exist yet. Root could create it in a folder of any owner, so a
            // failing mkdir cannot be counted on; the owner of the parent has to be looked at.
            QCOMPARE(::chown(QFile::encodeName(parent).constData(), 65534, 65534), 0);
        }
    }
    // Refusal is the whole result here: unlike choosePath(), ensureFolder() has no other place to
    // turn to. The two checks after it make sure that the links were not followed to create
    // something at their targets.
    QVERIFY(!kespCStdTempFolderConfig::ensureFolder(path));
    QVERIFY(QDir(temp + "/elsewhere").isEmpty());
    QVERIFY(!QFileInfo::exists(temp + "/nowhere"));
}

KESP_TEST_MAIN(TestPaths)
#include "test_paths.moc"
