#ifndef KESPCSCENEXMLREADER_H
#define KESPCSCENEXMLREADER_H

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>

class kespICategory;
class kespIVideo;
class kespITagElement;
class kespCMainCategory;
class kespCTagElement;
class kespCPlaylist;

// Reads back the XML forms that categories, tag elements and playlists
// write. Every reader returns null on input it cannot take whole, logs one
// warning and, when asked, hands the German reason to the caller.
class kespCSceneXmlReader
{
public:
    // The root element of an XML text; null element when it is not well formed.
    static QDomElement parseElement(const QByteArray &xml, QString *error = nullptr);

    // A "kespMainCategory" element with its "kespSubCategory" children.
    static kespCMainCategory *readMainCategory(const QDomElement &element, QString *error = nullptr);

    // Every category of the trees by id: main categories and their children.
    static QHash<int, kespICategory *> categoryIndex(const QList<kespICategory *> &mainCategories);

    // A "kespTagElement" element. Categories are looked up by id; the video
    // is looked up by path in videos, and a record made for a path not yet
    // there is added to it and belongs to the caller.
    static kespCTagElement *readTagElement(const QDomElement &element, const QHash<int, kespICategory *> &categories,
                                           QHash<QString, kespIVideo *> &videos, QString *error = nullptr);

    // A "kespPlaylist" element; its tag elements and filter categories are
    // looked up by id and stay shared.
    static kespCPlaylist *readPlaylist(const QDomElement &element, const QHash<int, kespITagElement *> &tags,
                                       const QHash<int, kespICategory *> &categories, kespIVideo *video,
                                       QString *error = nullptr);

private:
    kespCSceneXmlReader() = delete;
};

#endif // KESPCSCENEXMLREADER_H
