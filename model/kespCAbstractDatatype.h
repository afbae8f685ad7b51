/*
 * A holder that lets four kinds of container travel as one type. The overload of the constructor
 * decides which pointer is filled, and getType() tells which getter to use. Since just the address
 * is kept, the container must outlive the holder, and a change made through a getter reaches the
 * caller's own container.
 */
#ifndef KESPCABSTRACTDATATYPE_H
#define KESPCABSTRACTDATATYPE_H

#include <QList>
#include <QMap>

class kespITagElement;
class kespICategory;
class kespIPlaylist;

// Carries one list, marked with the kind of list it is. Nothing is owned.
class kespCAbstractDatatype
{
public:
    enum DATATYPE {
        TAGELEMENTLIST = 0,
        CATEGORYLIST = 1,
        FLAGLIST = 2,
        PLAYLISTMAP = 3
    };

    kespCAbstractDatatype(DATATYPE type, QList<kespITagElement *> &tags);
    kespCAbstractDatatype(DATATYPE type, QList<kespICategory *> &categories);
    kespCAbstractDatatype(DATATYPE type, QList<bool> &flags);
    kespCAbstractDatatype(DATATYPE type, QMap<int, kespIPlaylist *> &playlists);
    ~kespCAbstractDatatype() = default;

    // The setters replace the pointer of their own kind and leave the type and the other pointers
    // as they were.
    void setValue(QList<kespITagElement *> &tags) { m_tags = &tags; }
    void setValue(QList<kespICategory *> &categories) { m_categories = &categories; }
    void setValue(QList<bool> &flags) { m_flags = &flags; }
    void setValue(QMap<int, kespIPlaylist *> &playlists) { m_playlists = &playlists; }

    // A getter returns null for a kind that was never set.
    QList<kespITagElement *> *getTagElement() { return m_tags; }
    QList<kespICategory *> *getCategory() { return m_categories; }
    QList<bool> *getFlag() { return m_flags; }
    QMap<int, kespIPlaylist *> *getPlaylistMap() { return m_playlists; }
    DATATYPE getType() { return m_type; }

private:
    DATATYPE m_type;
    QList<kespITagElement *> *m_tags = nullptr;
    QList<kespICategory *> *m_categories = nullptr;
    QMap<int, kespIPlaylist *> *m_playlists = nullptr;
    QList<bool> *m_flags = nullptr;
};

#endif // KESPCABSTRACTDATATYPE_H
