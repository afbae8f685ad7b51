#ifndef DISPLAYPARSER_H
#define DISPLAYPARSER_H

#include "Helpers.h"

#include <QString>
#include <QVariantMap>

// One element of a display-format chain. A node owns its three alternative
// chains and the rest of its own chain.
class DisplayNode
{
public:
    enum Kind : int {
        EmptyNode = 0,      // writes nothing
        TextNode = 1,       // literal text
        ConditionNode = 2,  // chooses an alternative by the presence of a key
        ValueNode = 3,      // the value of a metadata key
        FileNameNode = 4    // the file name
    };

    DisplayNode() = default;
    ~DisplayNode();
    DisplayNode(const DisplayNode&) = delete;
    DisplayNode& operator=(const DisplayNode&) = delete;

    // The text of this node and of every node after it in its chain.
    QString output(const QVariantMap& metadata, const QString& fileName, Helpers::FileType fileType) const;
    // Deletes the three alternative chains.
    void empty();

    // Alternatives of a condition: key present; key absent and file type 0;
    // key absent and any other file type.
    DisplayNode* present = nullptr;
    DisplayNode* absentPrimary = nullptr;
    DisplayNode* absentOther = nullptr;
    DisplayNode* next = nullptr;
    QString text;  // literal text, or the key of a condition or value
    int kind = EmptyNode;
};

// Turns a display format ("%artist{# - }{}{}%title{#}{$}{$}") into a chain
// once and writes display names of media files from their metadata with it.
class DisplayParser
{
public:
    DisplayParser() = default;
    ~DisplayParser();
    DisplayParser(const DisplayParser&) = delete;
    DisplayParser& operator=(const DisplayParser&) = delete;

    // Replaces the chain by the one read from format.
    void takeFormatString(const QString& format);
    // The display text of one file; the file name itself when the metadata
    // is empty or no format has been taken yet.
    QString parseMetadata(QVariantMap metadata, const QString& fileName, Helpers::FileType fileType) const;

private:
    DisplayNode* root = nullptr;
};

#endif // DISPLAYPARSER_H
