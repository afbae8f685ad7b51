#include "kespCExportNames.h"

namespace {
const int NAME_MAX_CHARACTERS = 120;
}

QString kespCExportNames::pathName(const QString &name, int number)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('|') || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("_"));
    safe = safe.trimmed();
    // A leading dot hides the file; trailing dots and blanks vanish on some
    // file systems.
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    while (safe.endsWith(QLatin1Char('.')) || safe.endsWith(QLatin1Char(' ')))
        safe.chop(1);
    safe = safe.left(NAME_MAX_CHARACTERS).trimmed();
    // What is left of a name of nothing but marks ("..", "|") says nothing.
    for (const QChar c : qAsConst(safe)) {
        if (c.isLetterOrNumber())
            return safe;
    }
    return QStringLiteral("Kapitel_%1").arg(number, 3, 10, QLatin1Char('0'));
}
