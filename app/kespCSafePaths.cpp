#include "kespCSafePaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include "kespCProcess.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What is being delivered and what was delivered but not announced, and
// whether the program ends; one lock for all, held only for the steps that
// make or name files, never for a copy.
QMutex deliveryLock;
bool deliveriesEnded = false;
// Read between the blocks of a copy without the lock.
std::atomic<bool> deliveriesEnding{false};
QSet<QString> partialCopies;
QSet<QString> unannounced;

const qint64 COPY_BLOCK = 1 << 20;

// A hidden file of our own beside the target, open for writing; -1 when
// none could be made or the program ends. Called with the lock held.
int makePartialCopy(const QString& target, QString* partialName)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix;
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[QRandomGenerator::global()->bounded(62)]);
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".partial-") + suffix;
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *partialName = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// The source into fd, block by block; false when a block fails or the
// program ends meanwhile. The data is on the disk when it returns true.
bool copyInto(const QString& source, int fd)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray block(int(COPY_BLOCK), Qt::Uninitialized);
    for (;;) {
        if (deliveriesEnding.load() || kespChildProcessesStopped())
            return false;
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0)
            return false;
        if (got == 0)
            return in.atEnd() && ::fsync(fd) == 0;
        for (qint64 done = 0; done < got;) {
            const ssize_t put = ::write(fd, block.constData() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

}

QString kespCSafePaths::toLocalPath(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QString path = text;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        // A file URL names a local file only without a host; its path is
        // percent-encoded ("%20" for a blank).
        const QUrl url(text);
        const QString host = url.host();
        if (!url.isValid() || !url.isLocalFile() || !(host.isEmpty() || host == QLatin1String("localhost")))
            return QString();
        path = url.path(QUrl::FullyDecoded);
    } else {
        // Anything of the form "scheme:" (two or more letters, so that a
        // Windows drive letter would still pass) is not a local file.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
        if (scheme.match(path).hasMatch())
            return QString();
    }
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString kespCSafePaths::ffmpegInput(const QString& localPath)
{
    return QStringLiteral("file:") + QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
}

QString kespCSafePaths::freeFileName(const QString& wantedPath)
{
    if (!QFileInfo::exists(wantedPath) && !QFileInfo(wantedPath).isSymLink())
        return wantedPath;
    const QFileInfo info(wantedPath);
    const QString folder = info.path();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int counter = 1;; ++counter) {
        const QString candidate = folder + QStringLiteral("/") + base + QStringLiteral("_") + QString::number(counter) + suffix;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString kespCSafePaths::deliverCopy(const QString& finishedFile, const QString& wantedTarget)
{
    const QFileInfo finished(finishedFile);
    if (!finished.isFile() || finished.size() <= 0)
        return QString();
    QString target = QFileInfo(wantedTarget).absoluteFilePath();
    const QFileInfo wanted(target);
    if (wanted.exists() || wanted.isSymLink()) {
        const QString name = wanted.fileName();
        const int dot = name.indexOf(QLatin1Char('.'));
        const QString suffix = dot < 0 ? QString() : name.mid(dot);
        target = wanted.absolutePath() + QLatin1Char('/') + name.left(dot < 0 ? name.size() : dot) + QLatin1Char('-')
                 + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddThhmmss")) + suffix;
    }

    QString partial;
    int fd = -1;
    {
        QMutexLocker lock(&deliveryLock);
        if (deliveriesEnded)
            return QString();
        fd = makePartialCopy(target, &partial);
        if (fd < 0)
            return QString();
        partialCopies.insert(partial);
    }
    bool whole = copyInto(finishedFile, fd);
    whole = ::close(fd) == 0 && whole;
    whole = whole && QFileInfo(partial).size() == finished.size();

    QMutexLocker lock(&deliveryLock);
    partialCopies.remove(partial);
    // The end of the program took the hidden file already.
    if (!whole || deliveriesEnded) {
        ::unlink(QFile::encodeName(partial).constData());
        return QString();
    }
    // A name taken between the choice and the rename only moves us on to
    // the next free one.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString candidate = freeFileName(target);
        bool taken = false;
        if (renameWithoutReplacing(partial, candidate, &taken)) {
            unannounced.insert(candidate);
            return QDir::toNativeSeparators(candidate);
        }
        if (!taken)
            break;
    }
    ::unlink(QFile::encodeName(partial).constData());
    return QString();
}

bool kespCSafePaths::renameWithoutReplacing(const QString& from, const QString& to, bool* taken)
{
    if (taken)
        *taken = false;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const auto failed = [taken](bool nameTaken) {
        if (taken)
            *taken = nameTaken;
        return false;
    };
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return failed(true);
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return failed(false);
    // A file system without that rename: a second link, which fails on a
    // taken name as well, and the first name goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST)
        return failed(true);
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
        return failed(false);
    // Nor links (FAT): the name is taken as an empty file of our own first,
    // which the rename then replaces in one step.
    const int reserved = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (reserved < 0)
        return failed(errno == EEXIST);
    ::close(reserved);
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    ::unlink(target.constData());
    return failed(false);
}

bool kespCSafePaths::announceDelivery(const QString& deliveredFile)
{
    QMutexLocker lock(&deliveryLock);
    if (deliveriesEnded)
        return false;
    unannounced.remove(QDir::fromNativeSeparators(deliveredFile));
    return true;
}

QStringList kespCSafePaths::endDeliveries()
{
    QMutexLocker lock(&deliveryLock);
    deliveriesEnded = true;
    deliveriesEnding.store(true);
    for (const QString& partial : qAsConst(partialCopies))
        ::unlink(QFile::encodeName(partial).constData());
    QStringList removed;
    for (const QString& file : qAsConst(unannounced)) {
        if (::unlink(QFile::encodeName(file).constData()) == 0)
            removed << file;
    }
    unannounced.clear();
    removed.sort();
    return removed;
}

QString kespCSafePaths::escapeFilterPath(const QString& path)
{
    return escapeFilterText(path);
}

QString kespCSafePaths::escapeFilterText(const QString& text)
{
    // Option-value level: backslash, single quote and colon are special, and
    // white space at either end of a value is dropped unless escaped.
    int first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    int last = text.size() - 1;
    while (last >= first && text.at(last).isSpace())
        --last;
    QString value;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char(':')
            || (c.isSpace() && (i < first || i > last)))
            value += QLatin1Char('\\');
        value += c;
    }
    // Graph level: backslash, quote, brackets, comma and semicolon.
    QString graph;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char(',') || c == QLatin1Char(';'))
            graph += QLatin1Char('\\');
        graph += c;
    }
    return graph;
}
