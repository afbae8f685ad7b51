/*
 * Prepares the program's folders and the category database at startup or on request, and builds a
 * fresh main configuration. A full run checks the folders first and stops with a modal notice if
 * one can't be made; only then does it look up the file paths and empty the work folder. The
 * database is handled by separate calls, which restore it, create it or swap it for a sport's
 * default. These all end in one copy routine that writes to the stored database path, so a
 * maintain or replace call must have set that path before a copy method is used on its own.
 */
#include "kespCProgramFilesService.h"

#include "kespCConfig.h"
#include "kespCConfigWriter.h"
#include "kespCLogService.h"
#include "kespCMessageBox.h"
#include "kespIPathConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// The function-local static is built on first use, so a presenter can be set at any time, even
// during static initialisation of another file.
std::function<void(const QString&)>& noticePresenter()
{
    static std::function<void(const QString&)> presenter;
    return presenter;
}

void showNotice(const QString& text)
{
    // An empty std::function tests false, so passing null to the setter brings back the message
    // box below, which blocks until the user closes it.
    if (noticePresenter()) {
        noticePresenter()(text);
        return;
    }
    kespCMessageBox box(kespIConstants::MESSAGE_NOTICE, text, nullptr);
    box.exec();
}

QString location(QStandardPaths::StandardLocation where)
{
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(where));
}

} // namespace

void kespCProgramFilesService::setNoticePresenter(std::function<void(const QString&)> presenter)
{
    noticePresenter() = std::move(presenter);
}

// The log service belongs to this object and is deleted in the destructor; copying is disabled in
// the class, so there is a single owner.
kespCProgramFilesService::kespCProgramFilesService()
    : m_log(new kespCLogService())
    , m_allMaintained(false)
{
}

kespCProgramFilesService::~kespCProgramFilesService()
{
    delete m_log;
}

// The callers here pass 1 for progress and for missing items that can be made, 2 for a failed
// database copy and 3 for a folder that can't be created.
void kespCProgramFilesService::log(int level, const QString& text)
{
    m_log->createMessage(kespILogService::LogLevel(level), text);
}

// A default-constructed QSettings reads under the organisation and application names set on
// QCoreApplication, so those must be in place before this is called. A stored value that isn't a
// number becomes 0 through toInt().
int kespCProgramFilesService::storedSport()
{
    const QSettings settings;
    return settings.value(QStringLiteral("sport"), int(kespIConstants::NOTDEFINED)).toInt();
}

QString kespCProgramFilesService::defaultDatabaseResource(int sport)
{
    switch (sport) {
    case kespIConstants::SOCCER:
        return QStringLiteral("://Resources/kespDatabase_Soccer.dbx");
    case kespIConstants::HANDBALL:
        return QStringLiteral("://Resources/kespDatabase_Handball.dbx");
    case kespIConstants::BASKETBALL:
        return QStringLiteral("://Resources/kespDatabase_Basketball.dbx");
    case kespIConstants::WATERPOLO:
        return QStringLiteral("://Resources/kespDatabase_Waterpolo.dbx");
    // An unset sport arrives here as NOTDEFINED, and any unknown number read from the settings
    // takes the same path, so the caller always gets a resource name.
    default:
        return QStringLiteral("://Resources/kespDatabase") + KESPDATABSEFILEENDING;
    }
}

bool kespCProgramFilesService::maintainAllProgramFiles()
{
    // Cleared first, so that a repeated run that fails doesn't leave the flag true from an earlier
    // success.
    m_allMaintained = false;
    if (maintainDirectories()) {
        // Only the path is taken here; whether the database exists is left to
        // maintainDatabaseFile().
        m_databasePath = kespCStdDatabaseConfig::getInstance()->getPath();
        maintainRecentProjectFile();
        maintainTempDir();
        m_allMaintained = true;
        return true;
    }
    showNotice(QObject::tr("Fehler in den Stammordnerpfaden!\nKontaktiere den Support."));
    return false;
}

// Goes through the data, work and drawings folders in that order and returns at the first one that
// can't be made, leaving the later ones unchecked. Folders that exist already are left as they
// are, so repeated calls do no harm.
bool kespCProgramFilesService::maintainDirectories()
{
    m_dataFolder = location(QStandardPaths::DataLocation);
    if (!QDir(m_dataFolder).exists()) {
        log(1, QStringLiteral("kespFolder existiert nicht."));
        if (!QDir().mkpath(m_dataFolder)) {
            log(3, QStringLiteral("kespDataLocation konnte unter ") + m_dataFolder
                       + QStringLiteral(" nicht angelegt werden."));
            return false;
        }
        log(1, QStringLiteral("kespDataLocation wurde unter ") + m_dataFolder + QStringLiteral(" erfolgreich angelegt."));
    }

    const QString work = kespCStdTempFolderConfig::getInstance()->getPath();
    if (!QDir(work).exists()) {
        log(1, QStringLiteral("kespTempFolder existiert unter ") + work + QStringLiteral(" nicht."));
        // The work folder lies in the shared temporary folder: private to us.
        if (!kespCStdTempFolderConfig::ensureFolder(work)) {
            log(3, QStringLiteral("kespTempFolder konnte unter ") + work + QStringLiteral(" nicht angelegt werden."));
            return false;
        }
        log(1, QStringLiteral("kespTempFolder wurde unter ") + work + QStringLiteral(" erfolgreich angelegt."));
    }

    const QString drawings = kespCStdDrawingFolderConfig::getInstance()->getPath();
    if (!QDir(drawings).exists()) {
        log(1, QStringLiteral("kespDrawingFolder existiert unter ") + drawings + QStringLiteral(" nicht."));
        if (!QDir().mkpath(drawings)) {
            log(3, QStringLiteral("kespDrawingFolder konnte unter ") + drawings
                       + QStringLiteral(" nicht angelegt werden."));
            return false;
        }
        log(1, QStringLiteral("kespDrawingFolder wurde unter ") + drawings + QStringLiteral(" erfolgreich angelegt."));
    }
    return true;
}

bool kespCProgramFilesService::maintainConfigFile()
{
    return true;
}

bool kespCProgramFilesService::maintainSportsDatabaseFile()
{
    m_databasePath = kespCStdDatabaseConfig::getInstance()->getPath();
    return true;
}

// A missing file is only logged and still counts as success, so it can't make the full run fail.
bool kespCProgramFilesService::maintainRecentProjectFile()
{
    m_recentProjectPath = kespCStdRecentProjectConfig::getInstance()->getPath();
    if (!QFile::exists(m_recentProjectPath))
        log(1, QStringLiteral("recentProjectFiles wurde unter ") + m_recentProjectPath + QStringLiteral(" nicht gefunden."));
    return true;
}

bool kespCProgramFilesService::maintainTempDir()
{
    const QString work = kespCStdTempFolderConfig::getInstance()->getPath();
    // Emptying follows a link: a link or a folder of someone else put where
    // the work folder belongs would cost the files it leads to.
    const QFileInfo info(work);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::geteuid())
        return true;
    QDir dir(work);
    // The default listing leaves out hidden files but contains subfolders, "." and "..".
    // QDir::remove() deletes files only, so those folder entries fail without effect and
    // subfolders stay with their content.
    const QStringList entries = dir.entryList();
    for (const QString& entry : entries)
        dir.remove(QDir::toNativeSeparators(work + QStringLiteral("/") + entry));
    return true;
}

// Tries three sources in order: the database in place, its ".bak" neighbour, then the built-in
// default. A backup that exists but can't be copied also falls through to the default, which here
// is the one for no particular sport, whatever the settings say.
bool kespCProgramFilesService::maintainDatabaseFile()
{
    m_databasePath = kespCStdDatabaseConfig::getInstance()->getPath();
    if (QFile::exists(m_databasePath))
        return true;
    const QString backup = m_databasePath + QStringLiteral(".bak");
    if (QFile::exists(backup) && QFile::copy(backup, m_databasePath)) {
        log(1, QStringLiteral("kespDatabase wurde mit *.bak wiederhergestellt."));
        return true;
    }
    log(1, QStringLiteral("kespDatabase wurde  unter ") + m_databasePath + QStringLiteral(" nicht gefunden."));
    return copyDefaultDatabaseFile();
}

bool kespCProgramFilesService::copyDatabaseFrom(const QString& source)
{
    // QFile::copy() never overwrites, so this fails when a database is already at the target;
    // callers must have found it missing or removed it.
    if (QFile::copy(source, m_databasePath)) {
        // Copies out of the resources are read-only; the database is edited.
        QFile::setPermissions(m_databasePath, QFile::permissions(m_databasePath) | QFileDevice::WriteOwner);
        log(1, QStringLiteral("kespDatabase wurde erfolgreich in ") + m_databasePath + QStringLiteral(" kopiert."));
        return true;
    }
    log(2, QStringLiteral("kespDatabase konnte nicht in ") + m_databasePath + QStringLiteral(" kopiert werden."));
    return false;
}

bool kespCProgramFilesService::copyDefaultDatabaseFile()
{
    return copyDatabaseFrom(defaultDatabaseResource(kespIConstants::NOTDEFINED));
}

bool kespCProgramFilesService::createRecentProjectFile()
{
    return true;
}

bool kespCProgramFilesService::createNewConfigFile()
{
    // The last folder name goes through tr(), so it depends on the translation loaded at this
    // moment.
    m_defaultProjectFolder = QDir::fromNativeSeparators(location(QStandardPaths::DocumentsLocation) + QStringLiteral("/")
                                                        + QObject::tr("kespProjekte"));
    m_defaultExportFolder = QDir::fromNativeSeparators(location(QStandardPaths::MoviesLocation)
                                                       + QStringLiteral("/kespExport"));
    m_defaultScreenShotFolder = QDir::fromNativeSeparators(location(QStandardPaths::PicturesLocation)
                                                           + QStringLiteral("/kespScreenShots"));

    kespCConfig* config = new kespCConfig(m_defaultProjectFolder, m_defaultScreenShotFolder,
                                          location(QStandardPaths::MoviesLocation), m_defaultExportFolder, 4000,
                                          new kespTimeBorders(-3000, 1000), new kespTimeBorders(-10000, 1000),
                                          new kespTimeBorders(-15000, 1000));
    // The writer works on the configuration object, so its scope closes before that object is
    // deleted; the result is saved in a local because it is needed after both are gone.
    bool written = false;
    {
        const kespCConfigWriter writer(config);
        written = writer.isWritten();
    }

    const QStringList folders{config->getDefaultProjectPath(), config->getDefaultScreenShotPath(),
                              config->getDefaultVideoExportPath()};
    // The folders are made even when the configuration couldn't be written, and the return value
    // speaks for the file alone.
    for (const QString& folder : folders) {
        if (!QDir(folder).exists())
            QDir().mkpath(folder);
    }
    delete config;
    // The writer has logged why the file is missing.
    return written;
}

bool kespCProgramFilesService::copyDefaultSportsDatabaseFile()
{
    // The stored number is cast unchecked; one that matches no sport ends in the default branch of
    // defaultDatabaseResource().
    return copySelectedSportsDatabase(kespIConstants::KESPSPORTS(storedSport()));
}

bool kespCProgramFilesService::copySelectedSportsDatabase(kespIConstants::KESPSPORTS sport)
{
    return copyDatabaseFrom(defaultDatabaseResource(sport));
}

// Swaps the database for the default of the stored sport. With no database in place this is a
// plain copy; otherwise the old file is first saved under a timestamped name, which stays on disk
// whether or not the swap succeeds.
bool kespCProgramFilesService::replaceDatabaseFileBySports()
{
    m_databasePath = kespCStdDatabaseConfig::getInstance()->getPath();
    if (!QFile::exists(m_databasePath))
        return copyDefaultSportsDatabaseFile();

    // The time runs down to milliseconds, so successive swaps get names of their own and don't
    // collide with the plain ".bak" that maintainDatabaseFile() restores from.
    const QString backup = m_databasePath + QStringLiteral("_")
                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddThhmmsszzz"))
                           + QStringLiteral(".bak");
    // Without a backup nothing has been removed yet, so the current database stays in use.
    if (!QFile::copy(m_databasePath, backup))
        return false;
    log(1, QStringLiteral("Backup von kespDatabase wurde erfolgreich ertellt."));
    // The old file has to go first, since the copy refuses an existing target.
    QFile::remove(m_databasePath);
    if (copyDefaultSportsDatabaseFile())
        return true;
    // Without a default to put in its place the user keeps the database.
    QFile::copy(backup, m_databasePath);
    // False tells the caller that the sport's default was not installed, even when the previous
    // database is back in place.
    return false;
}
