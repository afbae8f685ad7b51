#ifndef KESPCPROBEOUTPUT_H
#define KESPCPROBEOUTPUT_H

#include <QByteArray>
#include <QHash>
#include <QString>

// Reading what ffprobe prints for "-show_entries". A transport stream
// (MTS, TS) prints every stream value twice, once under its program and once
// under the stream itself ("2\n2"); the first answer is the one that counts.
namespace kespCProbeOutput {
// The first non-empty line, trimmed; text after a NUL byte does not count.
QString firstAnswer(const QByteArray& output);
// "key=value" lines as a map; where a key stands several times its first
// value counts.
QHash<QString, QString> firstValues(const QByteArray& output);
}

#endif // KESPCPROBEOUTPUT_H
