#ifndef KESPCCATEGORY_H
#define KESPCCATEGORY_H

#include "kespICategory.h"

// A node of the two-level category tree. It owns its id and its
// sub-categories; the parent is only referred to.
class kespCCategory : public kespICategory
{
public:
    kespCCategory();
    kespCCategory(kespICategoryId *id, QString name, kespICategory *parent);
    ~kespCCategory() override;

    kespCCategory(const kespCCategory &) = delete;
    kespCCategory &operator=(const kespCCategory &) = delete;

    kespICategoryId *getCategoryId() override;
    QString getCategoryName() override;
    kespICategory *getParentCategory() override;
    QList<kespICategory *> *getSubCategoryList() override;
    void addSubCategory(kespICategory *category) override;
    QString getShortCut() override;
    QColor getColor() override;
    void setSubCategoryList(QList<kespICategory *> *list) override;
    void setCategoryName(QString name) override;
    void setParentCategory(kespICategory *parent) override;
    void setCategoryId(kespICategoryId *id) override;
    void setShortCut(QString shortCut) override;
    void setColor(QColor color) override;
    QDomElement createXmlNode() override;

protected:
    // Attributes shared by the main and the sub-category element.
    void writeCommonAttributes(QDomElement &element);

    kespICategoryId *m_categoryId;
    QString m_name;
    kespICategory *m_parent;
    QList<kespICategory *> *m_subCategoryList;
    QString m_shortCut;
    QColor m_color;
};

#endif // KESPCCATEGORY_H
