#ifndef KESPCMAINCATEGORY_H
#define KESPCMAINCATEGORY_H

#include "kespCCategory.h"

class kespCMainCategory : public kespCCategory
{
public:
    kespCMainCategory();
    kespCMainCategory(kespICategoryId *id, QString name);
    ~kespCMainCategory() override = default;

    // A main category is a root: it never reports a parent.
    kespICategory *getParentCategory() override;
    QDomElement createXmlNode() override;
};

#endif // KESPCMAINCATEGORY_H
