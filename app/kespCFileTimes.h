#ifndef KESPCFILETIMES_H
#define KESPCFILETIMES_H

#include <QtGlobal>

// Times read from the application's files (scene marks, drawing and key-frame
// times, durations) are video times in milliseconds. A damaged or hostile file
// can hold any 64-bit number there, and differences and sums of such numbers
// overflow; no video comes near MAX_MS, so a reader treats a time beyond it
// like any other number it cannot use.
class kespCFileTimes
{
public:
    static constexpr qint64 MAX_MS = 100LL * 24 * 3600 * 1000; // 100 days

    static constexpr bool isUsable(qint64 ms) { return ms >= -MAX_MS && ms <= MAX_MS; }

private:
    kespCFileTimes() = delete;
};

#endif // KESPCFILETIMES_H
