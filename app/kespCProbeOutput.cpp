/*
 * Parses text printed by ffprobe, without keeping any state. The two readers cut the output at the
 * first NUL and go through it line by line, and the other two functions interpret single values.
 * Text without a usable value gives an empty string, an empty map or (0, 0).
 */
#include "kespCProbeOutput.h"

#include <QList>
#include <QStringList>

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
        // Skips lines without "=" and lines that begin with it, which have no key.
        if (equals <= 0)
            continue;
        const QString key = text.left(equals).trimmed();
        // Only the first "=" divides, so "a=b=c" gives "b=c" for "a". An empty first value also
        // keeps its place against later ones.
        if (!values.contains(key))
            values.insert(key, text.mid(equals + 1).trimmed());
    }
    return values;
}

QPair<qint64, qint64> kespCProbeOutput::frameRate(const QString& text)
{
    const QPair<qint64, qint64> none(0, 0);
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() > 2)
        return none;
    bool ok = false;
    bool okDen = true;
    const qint64 num = parts.at(0).toLongLong(&ok);
    const qint64 den = parts.size() == 2 ? parts.at(1).toLongLong(&okDen) : 1;
    // "30000/1001" passes, since 30000 is below 1001000; "90000/1" and "0/0" do not.
    if (!ok || !okDen || num <= 0 || den <= 0 || num > 1000 * den)
        return none;
    return qMakePair(num, den);
}

bool kespCProbeOutput::seeksOnKeyFrames(const QString& formatName)
{
    const QStringList formats = formatName.split(QLatin1Char(','));
    for (const QString& name : formats) {
        const QString format = name.trimmed();
        // One of these names anywhere in the list decides; an unknown or empty name counts as
        // seeking to key frames.
        if (format == QLatin1String("mpegts") || format == QLatin1String("mpeg") || format == QLatin1String("mpegvideo"))
            return false;
    }
    return true;
}
