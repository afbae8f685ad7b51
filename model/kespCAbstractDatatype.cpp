/*
 * Each constructor stores the address of the caller's container in the one pointer of its kind;
 * the other three pointers stay null and the type is kept as passed.
 */
#include "kespCAbstractDatatype.h"

kespCAbstractDatatype::kespCAbstractDatatype(DATATYPE type, QList<kespITagElement *> &tags)
    : m_type(type), m_tags(&tags)
{
}

kespCAbstractDatatype::kespCAbstractDatatype(DATATYPE type, QList<kespICategory *> &categories)
    : m_type(type), m_categories(&categories)
{
}

kespCAbstractDatatype::kespCAbstractDatatype(DATATYPE type, QList<bool> &flags)
    : m_type(type), m_flags(&flags)
{
}

kespCAbstractDatatype::kespCAbstractDatatype(DATATYPE type, QMap<int, kespIPlaylist *> &playlists)
    : m_type(type), m_playlists(&playlists)
{
}
