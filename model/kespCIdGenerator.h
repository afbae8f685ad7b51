#ifndef KESPCIDGENERATOR_H
#define KESPCIDGENERATOR_H

#include "kespIConstants.h"

#include <QList>
#include <QMap>

class kespICategory;
class kespITeam;
class kespILeague;
class kespITagElement;
class kespIPlaylist;

// The identifier scheme: the range of an id tells its kind, and new ids of
// a kind follow from the ids already in use.
class kespCIdGenerator
{
public:
    kespCIdGenerator(int parentId, kespIConstants::DataType type);
    kespCIdGenerator(kespIConstants::DataType type, qint64 value);
    kespCIdGenerator(kespIConstants::DataType type, int givenId, qint64 value);
    ~kespCIdGenerator() = default;

    void setCategoryList(QList<kespICategory *> *list) { m_categoryList = list; }
    void setTeamList(QList<kespITeam *> *list) { m_teamList = list; }
    void setTagList(QList<kespITagElement *> *list) { m_tagList = list; }
    void setLeagueList(QList<kespILeague *> *list) { m_leagueList = list; }

    void calcMaxId();
    int getNewId();

    static bool isMainCategory(int id);
    static bool isMainCategory(kespICategory *category);
    static bool isCategory(int id);
    static bool isTeam(int id);
    static bool isCategoryOffence(int id);
    static bool isCategoryMajority(int id);
    static bool isCategoryProject(int id);
    static bool isGeneratedCat(int id);
    static bool isScientificCat(int id);
    static bool isCategoryRestricted(int id);
    static bool isCategoryCourt(int id);
    static bool isSameParentCat(int a, int b);
    static kespIConstants::DataType getDatatype(int id);
    static int generateNewPlaylistId(QMap<int, kespIPlaylist *> &playlists);

private:
    kespIConstants::DataType m_type;
    int m_newId;
    int m_maxId;
    int m_parentId;
    int m_givenId;
    qint64 m_value;
    QList<kespICategory *> *m_categoryList;
    QList<kespITeam *> *m_teamList;
    QList<kespITagElement *> *m_tagList;
    QList<kespILeague *> *m_leagueList;
};

#endif // KESPCIDGENERATOR_H
