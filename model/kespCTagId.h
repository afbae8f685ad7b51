/*
 * Concrete id that keeps the two parts it may have been built from beside the resulting number.
 */
#ifndef KESPCTAGID_H
#define KESPCTAGID_H

#include "kespITagId.h"

class kespCTagId : public kespITagId
{
public:
    kespCTagId();
    explicit kespCTagId(int id);
    kespCTagId(int firstPart, int secondPart);
    ~kespCTagId() override = default;

    int getId() override;
    // Leaves both parts alone, so a later generateTagId overwrites this value.
    void setId(int id) override;

    // Meaningful only for ids made from two parts.
    int generateTagId();

    int getFirstPart() const { return m_firstPart; }
    int getSecondPart() const { return m_secondPart; }

private:
    int m_id;
    int m_firstPart;
    int m_secondPart;
};

#endif // KESPCTAGID_H
