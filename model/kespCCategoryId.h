#ifndef KESPCCATEGORYID_H
#define KESPCCATEGORYID_H

#include "kespICategoryId.h"

// The id of a category encodes its place in the tree:
// group x 1,000,000 + main x 1000 + sub.
class kespCCategoryId : public kespICategoryId
{
public:
    kespCCategoryId();
    kespCCategoryId(int group, int main, int sub);
    kespCCategoryId(int main, int sub);
    explicit kespCCategoryId(int id);
    ~kespCCategoryId() override = default;

    int getId() override;
    void setId(int id) override;

    // Composes the id from the parts again, silently; true when it is in range.
    bool generateId();

    int getGroupPart() const { return m_groupPart; }
    int getMainPart() const { return m_mainPart; }
    int getSubPart() const { return m_subPart; }

private:
    void splitId();
    void composeWithWarning();

    int m_groupPart;
    int m_mainPart;
    int m_subPart;
    int m_id;
};

#endif // KESPCCATEGORYID_H
