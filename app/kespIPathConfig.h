#ifndef KESPIPATHCONFIG_H
#define KESPIPATHCONFIG_H

#include <QString>
#include <QStringList>

// The folders and files the application keeps for itself, each named by a
// singleton. The singletons compute paths only; they never create anything.
class kespIPathConfig
{
public:
    virtual ~kespIPathConfig() = default;
    virtual QString getPath() = 0;
};

#define KESP_PATH_SINGLETON(X)                 \
public:                                        \
    static X* getInstance();                   \
    static void destroy();                     \
    QString getPath() override;                \
                                               \
private:                                       \
    X();                                       \
    ~X() override = default;                   \
    QString m_path;                            \
    static X* m_instance;

// data location + "/kespConfig.cfg"
class kespCStdConfigConfig : public kespIPathConfig
{
    KESP_PATH_SINGLETON(kespCStdConfigConfig)
};

// data location + "/kespDatabase.dbx", recomputed on every getPath()
class kespCStdDatabaseConfig : public kespIPathConfig
{
    KESP_PATH_SINGLETON(kespCStdDatabaseConfig)
    static QString computePath();
};

// data location + "/kespRecentProjects.dbx"
class kespCStdRecentProjectConfig : public kespIPathConfig
{
    KESP_PATH_SINGLETON(kespCStdRecentProjectConfig)
};

// The work folder for frame grabs and export intermediates:
// temporary location + "/velmora/kesp". When that folder exists but is a
// link or belongs to another user, temporary location + "/velmora-<uid>/kesp"
// is used instead, so nobody else can plant files where we write.
class kespCStdTempFolderConfig : public kespIPathConfig
{
    KESP_PATH_SINGLETON(kespCStdTempFolderConfig)
public:
    // Creates the folder (mode 0700 for the folders we make) when missing.
    // Returns false when it cannot be made, or when what stands there is a
    // link or a folder of another user, or lies in a folder of another user.
    static bool ensureFolder(const QString& path);
    // The path rule above, for a given temporary location.
    static QString choosePath(const QString& tempLocation);
    // Removes the folders of their own that exports ("export-XXXXXX") and
    // animation renders ("animation-XXXXXX") make in the work folder, with
    // what is in them; everything else there stays. Only for a process that
    // knows no other run can be using them (it holds the single-instance
    // guard); a folder in which a live process still has a file open or
    // works stays all the same. Returns the names removed.
    static QStringList removeLeftRunFolders(const QString& workFolder);
};

// data location + "/drawings"
class kespCStdDrawingFolderConfig : public kespIPathConfig
{
    KESP_PATH_SINGLETON(kespCStdDrawingFolderConfig)
};

#undef KESP_PATH_SINGLETON

#endif // KESPIPATHCONFIG_H
