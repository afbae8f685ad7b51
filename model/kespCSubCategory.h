#ifndef KESPCSUBCATEGORY_H
#define KESPCSUBCATEGORY_H

#include "kespCCategory.h"

// A leaf of the category tree: it has a parent and never children.
class kespCSubCategory : public kespCCategory
{
public:
    kespCSubCategory();
    kespCSubCategory(kespICategoryId *id, QString name, kespICategory *parent);
    ~kespCSubCategory() override = default;

    void addSubCategory(kespICategory *category) override;
    void setSubCategoryList(QList<kespICategory *> *list) override;
    QDomElement createXmlNode() override;
};

#endif // KESPCSUBCATEGORY_H
