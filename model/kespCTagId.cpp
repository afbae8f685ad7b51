/*
 * Holds an id that is given directly or packed from two parts.
 */
#include "kespCTagId.h"

kespCTagId::kespCTagId()
    : m_id(-1), m_firstPart(-1), m_secondPart(-1)
{
}

kespCTagId::kespCTagId(int id)
    : m_id(id), m_firstPart(-1), m_secondPart(-1)
{
}

kespCTagId::kespCTagId(int firstPart, int secondPart)
    : m_id(-1), m_firstPart(firstPart), m_secondPart(secondPart)
{
    generateTagId();
}

int kespCTagId::getId() { return m_id; }
void kespCTagId::setId(int id) { m_id = id; }

int kespCTagId::generateTagId()
{
    // Unsigned arithmetic wraps where int would overflow; 12 and 34 give 120034, and pairs stay
    // distinct while the second part is 0 to 9999.
    m_id = int(unsigned(m_firstPart) * 10000u + unsigned(m_secondPart));
    return m_id;
}
