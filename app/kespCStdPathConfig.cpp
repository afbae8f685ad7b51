#include "kespIPathConfig.h"
#include "kespIConstants.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString location(QStandardPaths::StandardLocation loc, const QString& tail)
{
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(loc) + tail);
}

// True when nothing stands at the path, or a real folder of ours does.
bool isOwnFolderOrAbsent(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Folders in which a live process has a file open or works: a child of a
// run that was killed may outlive it for a moment (or for good, were it
// not ended with its parent), and its folder must not go under it.
QSet<QString> foldersInUse(const QStringList& folders)
{
    QSet<QString> used;
    if (folders.isEmpty())
        return used;
    const auto within = [&folders](const QString& target) -> QString {
        for (const QString& folder : folders) {
            if (target == folder || target.startsWith(folder + QLatin1Char('/')))
                return folder;
        }
        return QString();
    };
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        bool number = false;
        pid.toInt(&number);
        if (!number || pid.toInt() == int(::getpid()))
            continue;
        const QString base = QStringLiteral("/proc/") + pid;
        QStringList links{base + QStringLiteral("/cwd")};
        const QString fdFolder = base + QStringLiteral("/fd");
        for (const QString& fd : QDir(fdFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            links << fdFolder + QLatin1Char('/') + fd;
        for (const QString& link : qAsConst(links)) {
            const QString folder = within(QFile::symLinkTarget(link));
            if (!folder.isEmpty())
                used.insert(folder);
        }
    }
    return used;
}

bool isOwnFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::geteuid();
}

// Whoever owns the folder that holds ours can rename ours away and put
// something else in its place: only we or root may own it.
bool isTrustedParent(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

} // namespace

#define KESP_PATH_SINGLETON_IMPL(X)   \
    X* X::m_instance = nullptr;       \
    X* X::getInstance()               \
    {                                 \
        if (!m_instance)              \
            m_instance = new X();     \
        return m_instance;            \
    }                                 \
    void X::destroy()                 \
    {                                 \
        delete m_instance;            \
        m_instance = nullptr;         \
    }

KESP_PATH_SINGLETON_IMPL(kespCStdConfigConfig)
KESP_PATH_SINGLETON_IMPL(kespCStdDatabaseConfig)
KESP_PATH_SINGLETON_IMPL(kespCStdRecentProjectConfig)
KESP_PATH_SINGLETON_IMPL(kespCStdTempFolderConfig)
KESP_PATH_SINGLETON_IMPL(kespCStdDrawingFolderConfig)

kespCStdConfigConfig::kespCStdConfigConfig()
    : m_path(location(QStandardPaths::DataLocation, QStringLiteral("/kespConfig.cfg")))
{
}

QString kespCStdConfigConfig::getPath()
{
    return m_path;
}

QString kespCStdDatabaseConfig::computePath()
{
    return location(QStandardPaths::DataLocation, QStringLiteral("/kespDatabase") + KESPDATABSEFILEENDING);
}

kespCStdDatabaseConfig::kespCStdDatabaseConfig()
    : m_path(computePath())
{
}

QString kespCStdDatabaseConfig::getPath()
{
    m_path = computePath();
    return m_path;
}

kespCStdRecentProjectConfig::kespCStdRecentProjectConfig()
    : m_path(location(QStandardPaths::DataLocation, QStringLiteral("/kespRecentProjects") + KESPDATABSEFILEENDING))
{
}

QString kespCStdRecentProjectConfig::getPath()
{
    return m_path;
}

QString kespCStdTempFolderConfig::choosePath(const QString& tempLocation)
{
    const QString temp = QDir::fromNativeSeparators(tempLocation);
    const QString shared = temp + QStringLiteral("/velmora");
    const QString work = shared + QStringLiteral("/kesp");
    if (isOwnFolderOrAbsent(shared) && isOwnFolderOrAbsent(work))
        return work;
    return temp + QStringLiteral("/velmora-") + QString::number(::geteuid()) + QStringLiteral("/kesp");
}

bool kespCStdTempFolderConfig::ensureFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(path);
    if (folder.isEmpty())
        return false;

    // Create the missing tail of the path folder by folder, private to us.
    QStringList missing;
    QString cursor = folder;
    while (!cursor.isEmpty() && !QFileInfo::exists(cursor)) {
        missing.prepend(cursor);
        const QString parent = QFileInfo(cursor).path();
        if (parent == cursor)
            break;
        cursor = parent;
    }
    for (const QString& part : missing) {
        if (::mkdir(QFile::encodeName(part).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // The work folder lies in the shared temporary folder: a link or a
    // folder of someone else there (also the fallback place, whose name
    // anyone can guess) is never written into.
    return isOwnFolder(folder) && isTrustedParent(QFileInfo(folder).path());
}

QStringList kespCStdTempFolderConfig::removeLeftRunFolders(const QString& workFolder)
{
    // The names QTemporaryDir gives the run folders of the export service
    // and the animation renderer.
    static const QRegularExpression runFolder(QStringLiteral("^(export|animation)-[A-Za-z0-9]{6}$"));
    QStringList removed;
    if (!isOwnFolder(workFolder))
        return removed;
    const QStringList names = QDir(workFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                         QDir::Name);
    QStringList candidates;
    for (const QString& name : names) {
        const QString path = workFolder + QLatin1Char('/') + name;
        if (runFolder.match(name).hasMatch() && isOwnFolder(path))
            candidates << QFileInfo(path).canonicalFilePath();
    }
    const QSet<QString> inUse = foldersInUse(candidates);
    for (const QString& path : qAsConst(candidates)) {
        // removeRecursively() removes links inside without following them.
        if (!inUse.contains(path) && QDir(path).removeRecursively())
            removed << QFileInfo(path).fileName();
    }
    return removed;
}

kespCStdTempFolderConfig::kespCStdTempFolderConfig()
    : m_path(choosePath(QStandardPaths::writableLocation(QStandardPaths::TempLocation)))
{
}

QString kespCStdTempFolderConfig::getPath()
{
    return m_path;
}

kespCStdDrawingFolderConfig::kespCStdDrawingFolderConfig()
    : m_path(location(QStandardPaths::DataLocation, QStringLiteral("/drawings")))
{
}

QString kespCStdDrawingFolderConfig::getPath()
{
    return m_path;
}
