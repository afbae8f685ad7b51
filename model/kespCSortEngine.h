#ifndef KESPCSORTENGINE_H
#define KESPCSORTENGINE_H

#include "kespIConstants.h"

#include <QList>
#include <QMultiMap>
#include <QObject>

class kespICategory;
class kespITagElement;
class kespITeam;
class kespILeague;

// Sorts one list in its constructor; the caller reads the result and
// deletes the engine. Equal keys are all kept, the later entry first.
class kespCSortEngine : public QObject
{
public:
    kespCSortEngine(kespIConstants::SORTTYPE type, const QList<kespITagElement *> &tags);
    kespCSortEngine(kespIConstants::SORTTYPE type, QList<kespICategory *> &categories);
    kespCSortEngine(kespIConstants::SORTTYPE type, QList<kespITeam *> &teams);
    kespCSortEngine(kespIConstants::SORTTYPE type, QList<kespILeague *> &leagues);
    // Always a sort of type 4, whatever type is passed.
    kespCSortEngine(kespIConstants::SORTTYPE type, const QList<kespITagElement *> &tags,
                    kespICategory *mainCategory);
    ~kespCSortEngine() override;

    void sort();
    void sortTagsByMainCat();
    QList<int> getSortedIndexList();
    QList<kespITagElement *> getTagsSortedbyMainCat();

    // Start time, moved by the numbered block of tag ids from 10,000,001 on.
    static qint64 tagSortKey(kespITagElement *tag);

private:
    void init();
    void sortTagsByStartTime();
    void sortCategories();
    void sortTeamsByName();
    void sortTeamsByLabel();
    void sortLeagues();

    kespIConstants::SORTTYPE m_sortType;
    const QList<kespITagElement *> *m_tagList;
    QList<kespICategory *> *m_categoryList;
    QList<kespITeam *> *m_teamList;
    QList<kespILeague *> *m_leagueList;
    QList<int> m_indexList;
    kespICategory *m_mainCategory;
    QMultiMap<qint64, int> *m_sortMap;
    QList<kespITagElement *> m_sortedTags;
};

#endif // KESPCSORTENGINE_H
