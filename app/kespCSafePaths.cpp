#include "kespCSafePaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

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
    // QFile::copy never replaces a file; one that appears between the choice
    // of the name and the copy only moves us on to the next free name.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString candidate = QDir::toNativeSeparators(freeFileName(target));
        if (QFile::copy(finishedFile, candidate)) {
            if (QFileInfo(candidate).size() != finished.size()) {
                QFile::remove(candidate);
                return QString();
            }
            return candidate;
        }
        if (!QFileInfo::exists(candidate))
            return QString();
    }
    return QString();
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
