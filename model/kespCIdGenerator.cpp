#include "kespCIdGenerator.h"

#include "kespICategory.h"
#include "kespICategoryId.h"
#include "kespILeague.h"
#include "kespIPlaylist.h"
#include "kespITagElement.h"
#include "kespITagId.h"
#include "kespITeam.h"

namespace {
int idOf(kespICategoryId *id) { return id ? id->getId() : -1; }
int idOf(kespICategory *category) { return category ? idOf(category->getCategoryId()) : -1; }
int idOf(kespITeam *team) { return team ? idOf(team->getTeamId()) : -1; }
int idOf(kespILeague *league) { return league ? idOf(league->getLeagueId()) : -1; }
int idOf(kespITagElement *tag) { return (tag && tag->getId()) ? tag->getId()->getId() : -1; }
// Sums in 32 bits wrap rather than overflow.
int add32(int a, int b) { return int(unsigned(a) + unsigned(b)); }
}

kespCIdGenerator::kespCIdGenerator(int parentId, kespIConstants::DataType type)
    : m_type(type), m_newId(0), m_maxId(0), m_parentId(parentId), m_givenId(-1), m_value(0),
      m_categoryList(nullptr), m_teamList(nullptr), m_tagList(nullptr), m_leagueList(nullptr)
{
}

kespCIdGenerator::kespCIdGenerator(kespIConstants::DataType type, qint64 value)
    : kespCIdGenerator(type, -1, value)
{
}

kespCIdGenerator::kespCIdGenerator(kespIConstants::DataType type, int givenId, qint64 value)
    : m_type(type), m_newId(0), m_maxId(0), m_parentId(0), m_givenId(givenId), m_value(value),
      m_categoryList(nullptr), m_teamList(nullptr), m_tagList(nullptr), m_leagueList(nullptr)
{
}

void kespCIdGenerator::calcMaxId()
{
    m_maxId = 0;
    switch (m_type) {
    case kespIConstants::DATATYPE_MAINCATEGORY:
        if (m_categoryList) {
            for (kespICategory *category : qAsConst(*m_categoryList)) {
                const int id = idOf(category);
                if (id <= 999999 && id > m_maxId)
                    m_maxId = id;
            }
        }
        break;
    case kespIConstants::DATATYPE_SUBCATEGORY:
        m_maxId = m_parentId;
        if (m_categoryList) {
            for (kespICategory *category : qAsConst(*m_categoryList)) {
                if (!category || idOf(category) != m_parentId || !category->getSubCategoryList())
                    continue;
                for (kespICategory *sub : qAsConst(*category->getSubCategoryList())) {
                    if (idOf(sub) > m_maxId)
                        m_maxId = idOf(sub);
                }
            }
        }
        break;
    case kespIConstants::DATATYPE_TEAM:
        if (m_teamList) {
            for (kespITeam *team : qAsConst(*m_teamList))
                m_maxId = qMax(m_maxId, idOf(team));
        }
        break;
    case kespIConstants::DATATYPE_TEAMMEMBER:
        m_maxId = m_parentId;
        if (m_teamList) {
            for (kespITeam *team : qAsConst(*m_teamList)) {
                if (!team || idOf(team) != m_parentId || !team->getTeamMembers())
                    continue;
                for (kespITeam *member : qAsConst(*team->getTeamMembers()))
                    m_maxId = qMax(m_maxId, idOf(member));
            }
        }
        break;
    case kespIConstants::DATATYPE_LEAGUE:
        if (m_leagueList) {
            for (kespILeague *league : qAsConst(*m_leagueList))
                m_maxId = qMax(m_maxId, idOf(league));
        }
        break;
    case kespIConstants::DATATYPE_TAGELEMENT:
        if (m_givenId != -1) {
            m_maxId = (m_givenId / 10000) * 10000 - 10000;
        } else {
            if (m_tagList) {
                for (kespITagElement *tag : qAsConst(*m_tagList))
                    m_maxId = qMax(m_maxId, idOf(tag));
            }
            m_maxId = (m_maxId / 10000) * 10000;
        }
        break;
    default:
        break;
    }
}

int kespCIdGenerator::getNewId()
{
    calcMaxId();
    const int teamBlock = ((m_parentId - 1000000) / 1000) * 1000;
    switch (m_type) {
    case kespIConstants::DATATYPE_MAINCATEGORY:
        m_newId = m_maxId != 0 ? add32(m_maxId, 1000) : 101000;
        break;
    case kespIConstants::DATATYPE_SUBCATEGORY:
    case kespIConstants::DATATYPE_TEAMMEMBER:
    case kespIConstants::DATATYPE_LEAGUE:
        m_newId = add32(m_maxId, 1);
        break;
    case kespIConstants::DATATYPE_TEAM:
        m_newId = m_maxId != 0 ? add32(m_maxId, 1000) : 1101000;
        break;
    case kespIConstants::DATATYPE_TEAMOFFENCECATEGORY:
        m_newId = add32(teamBlock, 2000002);
        break;
    case kespIConstants::DATATYPE_TEAMOFFENCECATEGORY2:
        m_newId = add32(teamBlock, 2000001);
        break;
    case kespIConstants::DATATYPE_TEAMMAJORITYCATEGORY:
        m_newId = add32(teamBlock, 3000001);
        break;
    case kespIConstants::DATATYPE_TEAMMAJORITYCATEGORY2:
        m_newId = add32(teamBlock, 3000002);
        break;
    case kespIConstants::DATATYPE_TAGELEMENT:
        m_newId = add32(add32(m_maxId, int(m_value / 1000)), 10000);
        break;
    default:
        break;
    }
    return m_newId;
}

bool kespCIdGenerator::isMainCategory(int id) { return id == (id / 1000) * 1000; }

bool kespCIdGenerator::isMainCategory(kespICategory *category)
{
    return category && category->getCategoryId() && isMainCategory(category->getCategoryId()->getId());
}

bool kespCIdGenerator::isCategory(int id) { return id < 1000000 || id > 7000000; }
bool kespCIdGenerator::isTeam(int id) { return id >= 1000001 && id <= 1999999; }
bool kespCIdGenerator::isCategoryOffence(int id) { return id >= 2000000 && id <= 2999999; }
bool kespCIdGenerator::isCategoryMajority(int id) { return id >= 3000000 && id <= 3999999; }
bool kespCIdGenerator::isCategoryProject(int id) { return id >= 4000000 && id <= 4999999; }
bool kespCIdGenerator::isGeneratedCat(int id) { return id >= 2000000 && id <= 6999999; }
bool kespCIdGenerator::isScientificCat(int id) { return id >= 7000000 && id <= 7999999; }
bool kespCIdGenerator::isCategoryRestricted(int id) { return id >= 8000001 && id <= 8999999; }
bool kespCIdGenerator::isCategoryCourt(int id) { return id >= 9000001 && id <= 9999999; }

bool kespCIdGenerator::isSameParentCat(int a, int b)
{
    if (isCategoryMajority(b))
        return isCategoryMajority(a);
    if (isCategoryOffence(b))
        return isCategoryOffence(a);
    return a / 1000 == b / 1000;
}

kespIConstants::DataType kespCIdGenerator::getDatatype(int id)
{
    if (id < 1000000)
        return kespIConstants::DATATYPE_CATEGORY;
    if (isTeam(id))
        return kespIConstants::DATATYPE_TEAM;
    if (isCategoryOffence(id))
        return kespIConstants::DATATYPE_OFFENCECATEGORY;
    if (isCategoryMajority(id))
        return kespIConstants::DATATYPE_MAJORITYCATEGORY;
    if (isCategoryProject(id))
        return kespIConstants::DATATYPE_PROJECTCATEGORY;
    if (id >= 7000001 && id <= 7999999)
        return kespIConstants::DATATYPE_SCIENTIFICCATEGORY;
    if (isCategoryRestricted(id))
        return kespIConstants::DATATYPE_RESTRICTEDCATEGORY;
    if (isCategoryCourt(id))
        return kespIConstants::DATATYPE_COURTCATEGORY;
    return kespIConstants::DATATYPE_UNKNOWN;
}

int kespCIdGenerator::generateNewPlaylistId(QMap<int, kespIPlaylist *> &playlists)
{
    int highest = -1;
    for (auto it = playlists.constBegin(); it != playlists.constEnd(); ++it) {
        if (it.value() && it.value()->getPlaylistId() > highest)
            highest = it.value()->getPlaylistId();
    }
    return highest == -1 ? 1 : highest + 1;
}
