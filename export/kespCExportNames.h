#ifndef KESPCEXPORTNAMES_H
#define KESPCEXPORTNAMES_H

#include <QString>

// Names that users give (playlist names) and that become part of a path of
// an export. Work files never carry such names; only the delivered files and
// folders do.
class kespCExportNames
{
public:
    // The name as one path component that stays inside its folder: "/",
    // "\", "|" and control characters become "_", so does every "..", and
    // white space at either end is dropped. A name left empty, or made of
    // dots only, becomes "Kapitel_" and the number in three digits
    // (number 7 gives "Kapitel_007"); callers pass the 1-based position of
    // the playlist.
    static QString pathName(const QString &name, int number);

private:
    kespCExportNames() = delete;
};

#endif // KESPCEXPORTNAMES_H
