/*
 * Interface to one node of a category tree, linked upwards by a parent pointer and downwards by a
 * list of sub-categories, which can also write itself as an XML element.
 */
#ifndef KESPICATEGORY_H
#define KESPICATEGORY_H

#include <QColor>
#include <QDomElement>
#include <QList>
#include <QString>

class kespICategoryId;

class kespICategory
{
public:
    virtual ~kespICategory() = default;
    virtual kespICategoryId *getCategoryId() = 0;
    virtual QString getCategoryName() = 0;
    virtual kespICategory *getParentCategory() = 0;
    virtual QList<kespICategory *> *getSubCategoryList() = 0;
    virtual void addSubCategory(kespICategory *category) = 0;
    virtual QString getShortCut() = 0;
    virtual QColor getColor() = 0;
    virtual void setSubCategoryList(QList<kespICategory *> *list) = 0;
    virtual void setCategoryName(QString name) = 0;
    // The parent link and the parent's sub-category list have separate setters; nothing here
    // promises that one updates the other.
    virtual void setParentCategory(kespICategory *parent) = 0;
    virtual void setCategoryId(kespICategoryId *id) = 0;
    virtual void setShortCut(QString shortCut) = 0;
    virtual void setColor(QColor color) = 0;
    virtual QDomElement createXmlNode() = 0;
};

#endif // KESPICATEGORY_H
