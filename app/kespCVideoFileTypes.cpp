/*
 * Decides whether a file named by a user may be opened as a video, and words the German refusal
 * when it may not. The table in types() feeds the suffixes, the MIME types, the dialog filter and
 * the refusal sentence, so a new row reaches them all. judge() turns the text into a local path
 * and a verdict, which refusalText() and refusalLog() then put into words without looking at the
 * file again.
 */
#include "kespCVideoFileTypes.h"

#include "kespCSafePaths.h"

#include <QFileInfo>

const QVector<kespCVideoFileTypes::Type>& kespCVideoFileTypes::types()
{
    // Suffixes must stand in lower case, because accepts() lowers only the suffix of the path. The
    // list is built on the first call and lives as long as the program, so the returned reference
    // stays valid.
    static const QVector<Type> list{
        {QStringLiteral("avi"), QStringLiteral("video/x-msvideo")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mpeg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("mpg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("ts"), QStringLiteral("video/mp2t")},
        {QStringLiteral("mts"), QStringLiteral("video/mp2t")},
    };
    return list;
}

QStringList kespCVideoFileTypes::suffixes()
{
    QStringList all;
    for (const Type& type : types())
        all << type.suffix;
    return all;
}

QStringList kespCVideoFileTypes::mimeTypes()
{
    QStringList all;
    for (const Type& type : types()) {
        // Seven suffixes give five MIME types, since mpeg and mpg share one and so do ts and mts.
        if (!all.contains(type.mimeType))
            all << type.mimeType;
    }
    return all;
}

bool kespCVideoFileTypes::accepts(const QString& path)
{
    // Only the part after the last dot counts: "a.b.MP4" gives "mp4" and passes, "a.mp4.bak" does
    // not.
    return suffixes().contains(QFileInfo(path).suffix().toLower());
}

QString kespCVideoFileTypes::dialogFilter()
{
    QStringList patterns;
    for (const QString& suffix : suffixes())
        patterns << QStringLiteral("*.") + suffix;
    return QStringLiteral("Videodateien (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

kespCVideoFileTypes::Verdict kespCVideoFileTypes::judge(const QString& text, QString* local)
{
    const QString path = kespCSafePaths::toLocalPath(text);
    // Written before the checks, so a caller has the path for NotAVideo and Missing too, and an
    // empty one for NotLocal.
    if (local)
        *local = path;
    if (path.isEmpty())
        return NotLocal;
    if (!accepts(path))
        return NotAVideo;
    // A folder called "a.mp4" also ends here as Missing.
    if (!QFileInfo(path).isFile())
        return Missing;
    return Openable;
}

QString kespCVideoFileTypes::refusalText(const QString& text, Verdict verdict)
{
    const QString local = kespCSafePaths::toLocalPath(text);
    const QString name = local.isEmpty() ? text : QFileInfo(local).fileName();
    const QString head = QStringLiteral("Die Datei \u201E%1\u201C wurde nicht geöffnet.\n").arg(name);
    switch (verdict) {
    case Openable:
        return QString();
    case NotLocal:
        return QStringLiteral("\u201E%1\u201C wurde nicht geöffnet.\n"
                              "Geöffnet werden nur Videodateien dieses Rechners, keine Adressen.")
            .arg(text);
    case NotAVideo: {
        QStringList names;
        for (const QString& suffix : suffixes())
            names << suffix.toUpper() + QLatin1Char('-');
        // Taken off for the "und" before it: "... MOV-, TS- und MTS-Videos." The list must not be
        // empty here.
        const QString last = names.takeLast();
        return head + QStringLiteral("Geöffnet werden ") + names.join(QStringLiteral(", ")) + QStringLiteral(" und ")
               + last + QStringLiteral("Videos.");
    }
    case Missing:
        return head + QStringLiteral("Sie ist nicht vorhanden.");
    }
    return QString();
}

QString kespCVideoFileTypes::refusalLog(Verdict verdict)
{
    switch (verdict) {
    case Openable:
        return QString();
    case NotLocal:
        return QStringLiteral("Keine lokale Datei, nicht geöffnet: ");
    case NotAVideo:
        return QStringLiteral("Keine Videodatei der Arten, die das Programm öffnet, nicht geöffnet: ");
    case Missing:
        return QStringLiteral("Video nicht gefunden: ");
    }
    return QString();
}
