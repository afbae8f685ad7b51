#include "kespCProbeOutput.h"

#include <QList>

namespace {
QByteArray beforeNul(const QByteArray& output)
{
    const int zero = output.indexOf('\0');
    return zero < 0 ? output : output.left(zero);
}
}

QString kespCProbeOutput::firstAnswer(const QByteArray& output)
{
    const QList<QByteArray> lines = beforeNul(output).split('\n');
    for (const QByteArray& line : lines) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QHash<QString, QString> kespCProbeOutput::firstValues(const QByteArray& output)
{
    QHash<QString, QString> values;
    const QList<QByteArray> lines = beforeNul(output).split('\n');
    for (const QByteArray& line : lines) {
        const QString text = QString::fromUtf8(line);
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = text.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, text.mid(equals + 1).trimmed());
    }
    return values;
}
