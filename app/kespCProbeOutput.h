#ifndef KESPCPROBEOUTPUT_H
#define KESPCPROBEOUTPUT_H

#include <QByteArray>
#include <QHash>
#include <QPair>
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
// A rate as ffprobe prints it ("25/1", "30000/1001", "25") as numerator and
// denominator; (0, 0) when it is none, or more than 1000 a second (a time
// base, not a frame rate).
QPair<qint64, qint64> frameRate(const QString& text);
// Whether a container of ffprobe's format_name (a family is a list,
// "mov,mp4,m4a,...") seeks to the key frame at or before a time. Transport
// and program streams have no index: they seek to a packet near the time,
// and decoding starts at the next key frame.
bool seeksOnKeyFrames(const QString& formatName);
}

#endif // KESPCPROBEOUTPUT_H
