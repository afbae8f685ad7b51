#ifndef KESPCPROGRAMFILESSERVICE_H
#define KESPCPROGRAMFILESSERVICE_H

#include <QString>
#include <functional>

#include "kespIConstants.h"

class kespILogService;

// Sets up and repairs the application's own folders and files: data, work
// and drawings folders, the category database (restored from its backup or
// copied from the default of the sport), the recent-projects file, a fresh
// main configuration with its default folders, and the emptying of the work
// folder. Every step is reported to the console log.
class kespCProgramFilesService
{
public:
    kespCProgramFilesService();
    ~kespCProgramFilesService();

    kespCProgramFilesService(const kespCProgramFilesService&) = delete;
    kespCProgramFilesService& operator=(const kespCProgramFilesService&) = delete;

    bool maintainAllProgramFiles();
    bool maintainDirectories();
    bool maintainConfigFile();
    bool maintainSportsDatabaseFile();
    bool maintainRecentProjectFile();
    bool maintainTempDir();
    bool maintainDatabaseFile();
    bool copyDefaultDatabaseFile();
    bool createRecentProjectFile();
    bool createNewConfigFile();
    bool copyDefaultSportsDatabaseFile();
    bool copySelectedSportsDatabase(kespIConstants::KESPSPORTS sport);
    bool replaceDatabaseFileBySports();

    bool isAllMaintained() const { return m_allMaintained; }

    // The resource file of the default category database of a sport.
    static QString defaultDatabaseResource(int sport);

    // Shows the modal notice when the program folders cannot be made; a
    // test replaces it to keep the run unattended. Null restores the default.
    static void setNoticePresenter(std::function<void(const QString&)> presenter);

private:
    void log(int level, const QString& text);
    bool copyDatabaseFrom(const QString& source);
    // The sport setting as stored (9 when unset).
    static int storedSport();

    kespILogService* m_log;
    bool m_allMaintained;
    QString m_dataFolder;
    QString m_defaultProjectFolder;
    QString m_defaultExportFolder;
    QString m_defaultScreenShotFolder;
    QString m_databasePath;
    QString m_recentProjectPath;
};

#endif // KESPCPROGRAMFILESSERVICE_H
