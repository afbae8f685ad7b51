/*
 * Narrows a list of tag elements by taking out those that fail the selected categories. It works
 * on its own copy of the list, so the caller's tag list stays whole, but the selection is the
 * caller's and may come back in another order. startProcess() filters, sorts and then passes the
 * list to a playlist; filter() and the sort can also be called singly. The constructor with a main
 * category does its whole work at once and leaves nothing for startProcess() to do.
 */
#include "kespCFilterEngine.h"

#include "kespCIdGenerator.h"
#include "kespCPlaylist.h"
#include "kespCSortEngine.h"
#include "kespCVideo.h"
#include "kespICategory.h"
#include "kespICategoryId.h"
#include "kespIConstants.h"
#include "kespITagElement.h"

#include <QMultiMap>
#include <QSettings>

namespace {
// A missing category or id counts as -1, so callers need no null checks of their own.
int categoryIdOf(kespICategory *category)
{
    return (category && category->getCategoryId()) ? category->getCategoryId()->getId() : -1;
}

// Court lists apply only to water polo; the sport is an application setting.
bool isWaterPolo()
{
    const QSettings settings;
    return settings.value(QStringLiteral("sport"), int(kespIConstants::NOTDEFINED)).toInt()
           == int(kespIConstants::WATERPOLO);
}
}

kespCFilterEngine::kespCFilterEngine(QList<kespITagElement *> *tags, QList<kespICategory *> *selected)
    : kespCFilterEngine(FILTER_WITH_CHILDREN, tags, selected)
{
}

kespCFilterEngine::kespCFilterEngine(FILTERTYPE type, QList<kespITagElement *> *tags,
                                     QList<kespICategory *> *selected)
    : QObject(nullptr),
      m_resultList(new QList<kespITagElement *>()),
      m_filterCategories(selected),
      m_resultCategories(nullptr),
      m_playlist(nullptr),
      m_filterType(type),
      m_hotScenesOnly(false)
{
    // Copies the list but not the tags, which stay shared with the caller. Without a list the
    // result is empty, not null.
    if (tags)
        *m_resultList = *tags;
}

kespCFilterEngine::kespCFilterEngine(QList<kespITagElement *> *tags, QList<kespICategory *> *selected,
                                     bool hotScenesOnly)
    : kespCFilterEngine(FILTER_WITH_CHILDREN, tags, selected)
{
    m_hotScenesOnly = hotScenesOnly;
}

kespCFilterEngine::kespCFilterEngine(kespICategory *mainCategory, QList<kespICategory *> *categories)
    : QObject(nullptr),
      m_resultList(nullptr),
      m_filterCategories(nullptr),
      m_resultCategories(new QList<kespICategory *>()),
      m_playlist(nullptr),
      m_filterType(FILTER_WITH_CHILDREN),
      m_hotScenesOnly(false)
{
    // Dropping the last three digits leaves group and main part: 1002003 and 1002000 both give
    // 1002 and so belong together. The main category itself is picked too if it is in the list.
    const int block = categoryIdOf(mainCategory) / 1000;
    if (mainCategory && categories) {
        for (kespICategory *category : qAsConst(*categories)) {
            if (category && categoryIdOf(category) / 1000 == block)
                m_resultCategories->append(category);
        }
    }
    // No match is reported as null, not as an empty list, so users of getResultCatList() must
    // check for it.
    if (m_resultCategories->isEmpty()) {
        delete m_resultCategories;
        m_resultCategories = nullptr;
    }
}

kespCFilterEngine::~kespCFilterEngine()
{
    delete m_resultCategories;
    // Before startProcess the result list is still ours; afterwards it
    // belongs to the playlist.
    if (!m_playlist)
        delete m_resultList;
}

void kespCFilterEngine::startProcess()
{
    // Runs once per engine: a second call would put the same list into a second playlist.
    if (m_playlist || !m_resultList)
        return;
    filter();
    sortTagListByStartTime();
    // From here on a set m_playlist tells the destructor to leave the result list alone.
    m_playlist = new kespCPlaylist(-1, QString(), new kespCVideo(QString()), m_resultList);
}

bool kespCFilterEngine::existInTagElement(int id, kespITagElement *tag)
{
    if (!tag || !tag->getCategoryList())
        return false;
    for (kespICategory *category : qAsConst(*tag->getCategoryList())) {
        if (category && categoryIdOf(category) == id)
            return true;
    }
    return false;
}

bool kespCFilterEngine::childExistInTagElement(int id, kespITagElement *tag)
{
    // An id that is no main category can match only itself.
    if (!kespCIdGenerator::isMainCategory(id))
        return existInTagElement(id, tag);
    if (!tag || !tag->getCategoryList())
        return false;
    for (kespICategory *category : qAsConst(*tag->getCategoryList())) {
        if (!category)
            continue;
        // A main category is also found through the parent of a tag's category, so the parent
        // links must be set for this to work.
        if (categoryIdOf(category) == id || categoryIdOf(category->getParentCategory()) == id)
            return true;
    }
    return false;
}

bool kespCFilterEngine::matches(int id, kespITagElement *tag)
{
    if (m_filterType == FILTER_EXACT)
        return existInTagElement(id, tag);
    return childExistInTagElement(id, tag);
}

// Takes out one occurrence. The loops walk a copy of the list, so a tag listed twice is tested
// twice and, if it fails, removed twice.
void kespCFilterEngine::removeTag(kespITagElement *tag) { m_resultList->removeOne(tag); }

// Keeps the tags whose categories, from their first scientific one on, equal the selected
// scientific ones in the same order. With S1 and S2 selected, a tag with A, S1, S2, B stays, while
// A, S2, S1 and A, S1 both go.
void kespCFilterEngine::applyScientific(const QList<kespICategory *> &scientific)
{
    const QList<kespITagElement *> copy = *m_resultList;
    for (kespITagElement *tag : copy) {
        const QList<kespICategory *> categories = tag && tag->getCategoryList() ? *tag->getCategoryList()
                                                                                : QList<kespICategory *>();
        int first = -1;
        for (int i = 0; i < categories.size(); ++i) {
            if (kespCIdGenerator::isScientificCat(categoryIdOf(categories.at(i)))) {
                first = i;
                break;
            }
        }
        if (first < 0) {
            removeTag(tag);
            continue;
        }
        for (int j = 0; j < scientific.size(); ++j) {
            // The size is tested first, so a tag whose list ends too early fails before at() could
            // read past the end.
            if (first + j >= categories.size()
                || categoryIdOf(categories.at(first + j)) != categoryIdOf(scientific.at(j))) {
                removeTag(tag);
                break;
            }
        }
    }
}

// Ordinary categories narrow the list one after the other, so a tag must match each of them.
// Projects and courts are gathered first and applied after the walk, because within such a group
// one match is enough.
void kespCFilterEngine::filter()
{
    if (!m_resultList)
        return;
    QList<kespICategory *> emptySelection;
    QList<kespICategory *> &selected = m_filterCategories ? *m_filterCategories : emptySelection;

    QList<kespICategory *> scientific;
    // Walks a copy, since scientific categories are taken out of the selection on the way; they
    // are compared as a sequence, not one by one.
    for (kespICategory *category : QList<kespICategory *>(selected)) {
        if (kespCIdGenerator::isScientificCat(categoryIdOf(category))) {
            scientific.append(category);
            selected.removeOne(category);
        }
    }

    const bool waterPolo = isWaterPolo();
    if (!selected.isEmpty()) {
        QList<kespICategory *> projects;
        QList<kespICategory *> courts[3];
        const QList<kespICategory *> walk = selected;
        for (kespICategory *category : walk) {
            const int id = categoryIdOf(category);
            // Works the other way round: tags in which 3000000 is found go, and those without it
            // stay.
            if (id == 3000001) {
                for (kespITagElement *tag : QList<kespITagElement *>(*m_resultList)) {
                    if (childExistInTagElement(3000000, tag))
                        removeTag(tag);
                }
            } else if (kespCIdGenerator::isCategoryProject(id)) {
                projects.append(category);
            } else if (waterPolo && kespCIdGenerator::isCategoryCourt(id)) {
                // The last two digits of the thousands choose the group: 1102003 gives 1102, then
                // 2, and so courts[1]. Other values than 1 to 3 are passed over.
                const int d = (id / 1000) % 100;
                if (d >= 1 && d <= 3)
                    courts[d - 1].append(category);
            } else {
                for (kespITagElement *tag : QList<kespITagElement *>(*m_resultList)) {
                    // A null tag never matches, so it is removed before isHotSzene() could be
                    // called on it.
                    if (!matches(id, tag) || (m_hotScenesOnly && !tag->isHotSzene()))
                        removeTag(tag);
                }
            }
            // Sent once for each selected category that is not scientific, also for those just
            // gathered.
            emit filterStep();
        }
        if (!projects.isEmpty()) {
            for (kespITagElement *tag : QList<kespITagElement *>(*m_resultList)) {
                bool any = false;
                for (kespICategory *project : qAsConst(projects)) {
                    // Projects are compared by their own id, even when the filter type includes
                    // children.
                    if (existInTagElement(categoryIdOf(project), tag)) {
                        any = true;
                        break;
                    }
                }
                if (!any)
                    removeTag(tag);
            }
        }
        if (!scientific.isEmpty())
            applyScientific(scientific);
        if (waterPolo) {
            // One match within a group is enough, but each group in use must be met: with X and Y
            // in courts[0] and Z in courts[1], a tag needs X or Y, and also Z. The filter type
            // plays no part here.
            for (const QList<kespICategory *> &court : courts) {
                if (court.isEmpty())
                    continue;
                for (kespITagElement *tag : QList<kespITagElement *>(*m_resultList)) {
                    bool any = false;
                    for (kespICategory *category : court) {
                        if (childExistInTagElement(categoryIdOf(category), tag)) {
                            any = true;
                            break;
                        }
                    }
                    if (!any || (m_hotScenesOnly && !tag->isHotSzene()))
                        removeTag(tag);
                }
            }
        }
    } else if (m_hotScenesOnly) {
        for (kespITagElement *tag : QList<kespITagElement *>(*m_resultList)) {
            if (!tag || !tag->isHotSzene())
                removeTag(tag);
        }
    } else if (!scientific.isEmpty()) {
        applyScientific(scientific);
    }
    // Gives the scientific categories back to the caller's selection, now at its end: S, A becomes
    // A, S.
    selected.append(scientific);
}

// Orders by the key from tagSortKey(), ascending, and drops null entries. Tags with equal keys
// come out with the last inserted first, as QMultiMap returns them. The list object itself stays
// the same, so pointers from getResultList() remain valid.
void kespCFilterEngine::sortTagListByStartTime()
{
    if (!m_resultList)
        return;
    QMultiMap<qint64, kespITagElement *> sorted;
    for (kespITagElement *tag : qAsConst(*m_resultList)) {
        if (tag)
            sorted.insert(kespCSortEngine::tagSortKey(tag), tag);
    }
    *m_resultList = sorted.values();
}
