/*
 * Converts between a category id and its three parts and stores both. The constructors that take
 * parts compose the id and log a warning when that fails; the one that takes an id, and setId(),
 * split it without a range check.
 */
#include "kespCCategoryId.h"

#include "kespCLogService.h"

namespace {
// Exclusive upper bound for composed ids: 1999999 passes, 2000000 is refused.
const int CATEGORY_ID_LIMIT = 2000000;
}

// An unset id reads as -1, split consistently into 0, 0, -1.
kespCCategoryId::kespCCategoryId()
    : m_groupPart(0), m_mainPart(0), m_subPart(-1), m_id(-1)
{
}

kespCCategoryId::kespCCategoryId(int group, int main, int sub)
    : m_groupPart(group), m_mainPart(main), m_subPart(sub), m_id(-1)
{
    composeWithWarning();
}

kespCCategoryId::kespCCategoryId(int main, int sub)
    : kespCCategoryId(0, main, sub)
{
}

kespCCategoryId::kespCCategoryId(int id)
    : m_groupPart(0), m_mainPart(0), m_subPart(0), m_id(id)
{
    splitId();
}

int kespCCategoryId::getId() { return m_id; }

void kespCCategoryId::setId(int id)
{
    m_id = id;
    splitId();
}

bool kespCCategoryId::generateId()
{
    // Unsigned arithmetic wraps like the 32-bit signed sum would, without
    // the undefined behaviour of a signed overflow.
    const int value = int(unsigned(m_groupPart) * 1000000u + unsigned(m_mainPart) * 1000u + unsigned(m_subPart));
    if (value < CATEGORY_ID_LIMIT) {
        m_id = value;
        return true;
    }
    // The parts keep their values here; the id alone turns to -1.
    m_id = -1;
    return false;
}

void kespCCategoryId::composeWithWarning()
{
    if (!generateId()) {
        kespCLogService log;
        log.createMessage(kespILogService::WARNING, QStringLiteral("Id konnte nicht erzeugt werden"));
    }
}

void kespCCategoryId::splitId()
{
    // 1002003 gives 1, 2 and 3. Division truncates towards zero, so -1 gives 0, 0 and -1.
    m_groupPart = m_id / 1000000;
    m_mainPart = (m_id % 1000000) / 1000;
    m_subPart = (m_id % 1000000) % 1000;
}
