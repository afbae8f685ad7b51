/*
 * Sorts one list as soon as an engine is built: each constructor stores a pointer to the caller's
 * list, sets the sort type and runs the sort, which picks one routine by that type. Category, team
 * and league lists are rewritten in place, without their null entries. Tag lists are left as they
 * are: the start time sort yields indexes into the list, and the sort by main category yields a
 * separate list of tags. The routines share one technique, filling a multimap with computed keys
 * and reading its values back in key order.
 */
#include "kespCSortEngine.h"

#include "kespCIdGenerator.h"
#include "kespICategory.h"
#include "kespICategoryId.h"
#include "kespILeague.h"
#include "kespITagElement.h"
#include "kespITagId.h"
#include "kespITeam.h"

#include <QDebug>
#include <QMultiHash>
#include <QMultiMap>

namespace {
// Gives -1 for a null category and for one without an id, so callers can compare ids without null
// checks.
int categoryIdOf(kespICategory *category)
{
    return (category && category->getCategoryId()) ? category->getCategoryId()->getId() : -1;
}

int tagIdOf(kespITagElement *tag) { return (tag && tag->getId()) ? tag->getId()->getId() : -1; }

// QMultiMap::values() lists equal keys most recently inserted first, which
// is the order this engine promises.
template <typename T>
void refill(QList<T *> &list, const QMultiMap<QString, T *> &map)
{
    // The map already holds every pointer that is to stay, so the list can be emptied first. Null
    // entries never reached the map and so drop out here.
    list.clear();
    list.append(map.values());
}

// A sub-category whose parent is the main category id m.
bool isSubCategoryOf(kespICategory *category, int m)
{
    // The parent is compared by id and not by pointer, so a copy of the main category counts as
    // the same parent.
    return category && !kespCIdGenerator::isMainCategory(categoryIdOf(category)) && category->getParentCategory()
           && categoryIdOf(category->getParentCategory()) == m;
}

// Sub-categories of the main category id m that a tag carries.
QList<int> subCategoriesOf(kespITagElement *tag, int m)
{
    QList<int> result;
    QList<kespICategory *> *categories = tag->getCategoryList();
    if (!categories)
        return result;
    for (kespICategory *category : qAsConst(*categories)) {
        if (isSubCategoryOf(category, m))
            result.append(categoryIdOf(category));
    }
    return result;
}

bool carriesCategory(kespITagElement *tag, int id)
{
    QList<kespICategory *> *categories = tag->getCategoryList();
    if (!categories)
        return false;
    for (kespICategory *category : qAsConst(*categories)) {
        if (categoryIdOf(category) == id)
            return true;
    }
    return false;
}

bool containsAll(const QList<int> &carried, const QList<int> &wanted)
{
    // An empty wanted list is contained in everything. The main category sort doesn't pass one,
    // since its seeds carry at least one sub-category.
    for (int id : wanted) {
        if (!carried.contains(id))
            return false;
    }
    return true;
}

// Levels files tags under the number of sub-categories they carry; Group orders tags by
// tagSortKey().
typedef QMultiHash<int, kespITagElement *> Levels;
typedef QMultiMap<qint64, kespITagElement *> Group;

// Moves every tag of the level not placed yet that carries all the wanted
// sub-categories of m out of the levels into the group.
void gatherCarryingAll(const QList<int> &wanted, int m, int level, Levels &levels, const QList<int> &placed,
                       Group &group)
{
    // Works on a copy of the level because the loop removes entries from the hash. The seed tag
    // must have left the levels before the call, or it would join its own group twice.
    const QList<kespITagElement *> others = levels.values(level);
    for (kespITagElement *other : others) {
        // Both tags come from the same level, so containing all of the seed's sub-categories means
        // carrying the same set, as long as no tag lists one twice. A seed with {11, 12} gathers
        // {12, 11} but not {11, 13}.
        if (placed.contains(tagIdOf(other)) || !containsAll(subCategoriesOf(other, m), wanted))
            continue;
        group.insert(kespCSortEngine::tagSortKey(other), other);
        levels.remove(level, other);
    }
}
}

// The list is kept by pointer, not copied, so it must still exist if sort() is called again later.
// Reading the index list needs only the map filled here.
kespCSortEngine::kespCSortEngine(kespIConstants::SORTTYPE type, const QList<kespITagElement *> &tags)
    : QObject(nullptr)
{
    init();
    m_sortType = type;
    m_tagList = &tags;
    sort();
}

kespCSortEngine::kespCSortEngine(kespIConstants::SORTTYPE type, QList<kespICategory *> &categories)
    : QObject(nullptr)
{
    init();
    m_sortType = type;
    m_categoryList = &categories;
    sort();
}

kespCSortEngine::kespCSortEngine(kespIConstants::SORTTYPE type, QList<kespITeam *> &teams)
    : QObject(nullptr)
{
    init();
    m_sortType = type;
    m_teamList = &teams;
    sort();
}

kespCSortEngine::kespCSortEngine(kespIConstants::SORTTYPE type, QList<kespILeague *> &leagues)
    : QObject(nullptr)
{
    init();
    m_sortType = type;
    m_leagueList = &leagues;
    sort();
}

kespCSortEngine::kespCSortEngine(kespIConstants::SORTTYPE, const QList<kespITagElement *> &tags,
                                 kespICategory *mainCategory)
    : QObject(nullptr)
{
    init();
    m_sortType = kespIConstants::SORT_TAGELEMENT_MAINCATEGORY;
    m_tagList = &tags;
    m_mainCategory = mainCategory;
    sort();
}

// Only the index map belongs to the engine; the lists and the elements in them stay with the
// caller.
kespCSortEngine::~kespCSortEngine() { delete m_sortMap; }

// Has to run before a constructor stores its list, as it resets every pointer. Those left null
// make a routine return early when the sort type does not match the kind of list passed. It also
// allocates the index map, so it runs once per engine.
void kespCSortEngine::init()
{
    m_sortType = kespIConstants::SORT_TAGELEMENT_ID;
    m_tagList = nullptr;
    m_categoryList = nullptr;
    m_teamList = nullptr;
    m_leagueList = nullptr;
    m_mainCategory = nullptr;
    m_sortMap = new QMultiMap<qint64, int>();
}

void kespCSortEngine::sort()
{
    switch (m_sortType) {
    case kespIConstants::SORT_TAGELEMENT_ID:
        sortTagsByStartTime();
        break;
    case kespIConstants::SORT_CATEGORIES:
        sortCategories();
        break;
    case kespIConstants::SORT_TEAMS:
        sortTeamsByName();
        break;
    case kespIConstants::SORT_TEAMS_REVERSE:
        sortTeamsByLabel();
        break;
    case kespIConstants::SORT_TAGELEMENT_MAINCATEGORY:
        sortTagsByMainCat();
        break;
    case kespIConstants::SORT_LEAGUES:
        sortLeagues();
        break;
    default:
        break;
    }
}

// The offset is the id rounded down to a multiple of 10,000,000. A tag with id 20,000,005 and
// start 5000 gets the key 20,005,000, while one with id 10,000,000 or less keeps its plain start
// time.
qint64 kespCSortEngine::tagSortKey(kespITagElement *tag)
{
    const qint64 start = tag->getStartTime();
    const int id = tagIdOf(tag);
    if (id < 10000001)
        return start;
    return start + qint64(int(unsigned(id / 10000000) * 10000000u));
}

// Stores positions instead of tags. Starts of 5000, 3000 and 5000 with small ids give the indexes
// 1, 2, 0: for equal keys the later entry comes first. Null tags get no index, so the result can
// be shorter than the list.
void kespCSortEngine::sortTagsByStartTime()
{
    m_sortMap->clear();
    if (!m_tagList)
        return;
    for (int i = 0; i < m_tagList->size(); ++i) {
        if (m_tagList->at(i))
            m_sortMap->insert(tagSortKey(m_tagList->at(i)), i);
    }
}

// Builds three maps and joins them: generated main categories, then team main categories, then all
// the rest, which includes every sub-category. Within each block the order is by lower-case name.
// The changes to name touch a local copy that serves only as key.
void kespCSortEngine::sortCategories()
{
    if (!m_categoryList)
        return;
    QMultiMap<QString, kespICategory *> generated;
    QMultiMap<QString, kespICategory *> teams;
    QMultiMap<QString, kespICategory *> others;
    const QList<kespICategory *> copy = *m_categoryList;
    for (kespICategory *category : copy) {
        if (!category)
            continue;
        QString name = category->getCategoryName();
        const int id = categoryIdOf(category);
        const bool main = kespCIdGenerator::isMainCategory(id);
        if (kespCIdGenerator::isTeam(id) && !main) {
            // Jersey numbers below ten get a leading zero so that "#7" sorts before "#12".
            if (name.mid(1, 2).toInt() <= 9)
                name.insert(1, QLatin1Char('0'));
        }
        // Tested before the generated case, so a main category that satisfies both tests lands
        // among the teams.
        if (kespCIdGenerator::isTeam(id) && main) {
            teams.insert(name.toLower(), category);
        } else if (kespCIdGenerator::isGeneratedCat(id) && main) {
            // The leading zero moves project categories ahead of generated ones whose names start
            // with a letter.
            if (kespCIdGenerator::isCategoryProject(id))
                name.insert(0, QLatin1Char('0'));
            generated.insert(name.toLower(), category);
        } else {
            others.insert(name.toLower(), category);
        }
    }
    m_categoryList->clear();
    m_categoryList->append(generated.values());
    m_categoryList->append(teams.values());
    m_categoryList->append(others.values());
}

void kespCSortEngine::sortTeamsByName()
{
    if (!m_teamList)
        return;
    QMultiMap<QString, kespITeam *> map;
    for (kespITeam *team : qAsConst(*m_teamList)) {
        if (team)
            map.insert(team->getTeamName().toLower(), team);
    }
    refill(*m_teamList, map);
}

// Orders by label with numbers up to nine padded: "#7" is filed as "#07" and so precedes "#12",
// which plain text order would put first.
void kespCSortEngine::sortTeamsByLabel()
{
    if (!m_teamList)
        return;
    QMultiMap<QString, kespITeam *> map;
    for (kespITeam *team : qAsConst(*m_teamList)) {
        if (!team)
            continue;
        QString text = team->getTeamLabel();
        if (team->getTeamNumber() <= 9)
            text.insert(1, QLatin1Char('0'));
        map.insert(text.toLower(), team);
    }
    refill(*m_teamList, map);
}

void kespCSortEngine::sortLeagues()
{
    if (!m_leagueList)
        return;
    QMultiMap<QString, kespILeague *> map;
    for (kespILeague *league : qAsConst(*m_leagueList)) {
        if (league)
            map.insert(league->getLeagueName().toLower(), league);
    }
    refill(*m_leagueList, map);
}

// Tags that carry the main category itself come first, then those with one of its sub-categories,
// then those with two, and so on. With sub-categories s1 and s2 in that order, tags A{main},
// B{s2}, C{s1, s2}, D{s1} come out as A, D, B, C.
void kespCSortEngine::sortTagsByMainCat()
{
    m_sortedTags.clear();
    m_indexList.clear();
    m_sortMap->clear();
    Group group;
    Levels levels;
    QList<int> placed;

    const int m = categoryIdOf(m_mainCategory);
    const int tagCount = m_tagList ? m_tagList->size() : 0;
    if (m_tagList && m_mainCategory) {
        for (kespITagElement *tag : *m_tagList) {
            if (!tag)
                continue;
            const int n = subCategoriesOf(tag, m).size();
            // Carrying the main category outweighs the sub-category count, so such a tag never
            // enters the levels.
            if (carriesCategory(tag, m))
                group.insert(tagSortKey(tag), tag);
            else if (n > 0)
                levels.insert(n, tag);
            else
                qDebug() << "ERROR in sortMethod: no mainCat and no subCats!";
        }
    }
    for (kespITagElement *tag : group.values()) {
        m_sortedTags.append(tag);
        // Placement is remembered by id, so the tags need distinct ids: a levelled tag whose id is
        // already placed is passed over.
        placed.append(tagIdOf(tag));
    }
    qDebug() << "size of tagList:" << tagCount;
    qDebug() << "size of mainCats:" << m_sortedTags.size();
    qDebug() << "size of subCatCountHash:" << levels.size();

    // The hash has no key order, so the highest level is found by a full walk. With no levelled
    // tags it stays 0 and the loop over the levels does not run.
    int highestLevel = 0;
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it)
        highestLevel = qMax(highestLevel, it.key());

    QList<kespICategory *> subCategories;
    if (m_mainCategory && m_mainCategory->getSubCategoryList())
        subCategories = *m_mainCategory->getSubCategoryList();

    for (int level = 1; level <= highestLevel; ++level) {
        group.clear();
        for (kespICategory *sub : qAsConst(subCategories)) {
            const int subId = categoryIdOf(sub);
            // A snapshot, since seeds and gathered tags are removed from the level while it is
            // walked.
            const QList<kespITagElement *> candidates = levels.values(level);
            for (kespITagElement *tag : candidates) {
                // Skipped: joined a group earlier in this walk, placed, or
                // without this sub-category.
                if (!levels.contains(level, tag) || placed.contains(tagIdOf(tag)) || !carriesCategory(tag, subId))
                    continue;
                group.insert(tagSortKey(tag), tag);
                levels.remove(level, tag);
                gatherCarryingAll(subCategoriesOf(tag, m), m, level, levels, placed, group);
                // The group holds the seed and its gathered tags, so they are appended by sort key
                // and the seed is not necessarily first.
                for (kespITagElement *member : group.values()) {
                    m_sortedTags.append(member);
                    placed.append(tagIdOf(member));
                }
                group.clear();
            }
        }
    }
    qDebug() << "size of tagList:" << tagCount;
    qDebug() << "size of sorted tagList:" << m_sortedTags.size();
}

// The indexes refer to the tag list as it stood when it was sorted. Results of the main category
// sort are read through getTagsSortedbyMainCat().
QList<int> kespCSortEngine::getSortedIndexList()
{
    if (m_sortType == kespIConstants::SORT_TAGELEMENT_MAINCATEGORY)
        return m_indexList;
    return m_sortMap->values();
}

QList<kespITagElement *> kespCSortEngine::getTagsSortedbyMainCat() { return m_sortedTags; }
