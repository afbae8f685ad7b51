#include "kespCExportNames.h"

QString kespCExportNames::pathName(const QString &name, int number)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                             || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (control || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('|'))
            result += QLatin1Char('_');
        else
            result += c;
    }
    result.replace(QStringLiteral(".."), QStringLiteral("_"));
    result = result.trimmed();
    bool onlyDots = true;
    for (const QChar c : qAsConst(result))
        onlyDots = onlyDots && c == QLatin1Char('.');
    if (onlyDots)
        return QStringLiteral("Kapitel_%1").arg(number, 3, 10, QLatin1Char('0'));
    return result;
}
