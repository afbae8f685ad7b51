#ifndef KESPCEXPORTNAMES_H
#define KESPCEXPORTNAMES_H

#include <QString>

// Names that users give (playlist names) and that become part of a path of
// an export. Work files never carry such names; only the delivered files and
// folders do.
class kespCExportNames
{
public:
    // The name as one file or folder name that stays inside its folder: "/",
    // "\", "|" and control characters become "_", so does every "..";
    // leading dots (a hidden file), trailing dots and blanks at either end go,
    // and at most 120 characters are kept. A name without a letter or digit
    // becomes "Kapitel_" and the number in three digits (7 gives
    // "Kapitel_007"); callers pass the 1-based position of the playlist.
    static QString pathName(const QString &name, int number);

private:
    kespCExportNames() = delete;
};

#endif // KESPCEXPORTNAMES_H
