/*
 * Keeps the links of the category tree and frees it from the top down. Deleting a node deletes its
 * id and its sub-categories, which do the same in turn. The two directions of a link are separate:
 * adding a child does not set its parent, and a child deleted on its own stays listed in its
 * parent, so callers keep both sides in step.
 */
#include "kespCCategory.h"

#include "kespICategoryId.h"

#include <QDomDocument>

kespCCategory::kespCCategory()
    : m_categoryId(nullptr),
      m_parent(nullptr),
      m_subCategoryList(new QList<kespICategory *>())
{
}

kespCCategory::kespCCategory(kespICategoryId *id, QString name, kespICategory *parent)
    : m_categoryId(id),
      m_name(name),
      m_parent(parent),
      m_subCategoryList(new QList<kespICategory *>())
{
}

kespCCategory::~kespCCategory()
{
    delete m_categoryId;
    if (m_subCategoryList) {
        qDeleteAll(*m_subCategoryList);
        delete m_subCategoryList;
    }
}

kespICategoryId *kespCCategory::getCategoryId() { return m_categoryId; }
QString kespCCategory::getCategoryName() { return m_name; }
kespICategory *kespCCategory::getParentCategory() { return m_parent; }
QList<kespICategory *> *kespCCategory::getSubCategoryList() { return m_subCategoryList; }

void kespCCategory::addSubCategory(kespICategory *category)
{
    // Held twice, a child would be freed twice with its parent.
    if (category && category != this && !m_subCategoryList->contains(category))
        m_subCategoryList->append(category);
}

QString kespCCategory::getShortCut() { return m_shortCut; }
QColor kespCCategory::getColor() { return m_color; }

void kespCCategory::setSubCategoryList(QList<kespICategory *> *list)
{
    // Refusing null keeps the member list valid for addSubCategory(), and the list already held
    // must not reach the delete below.
    if (!list || list == m_subCategoryList)
        return;
    // The category owns its children: those left out of the new list would
    // otherwise be lost, so they are freed with the old container.
    for (kespICategory *old : qAsConst(*m_subCategoryList)) {
        // With A and B held and a new list of B and C, A is freed, B is carried over and C becomes
        // owned.
        if (!list->contains(old))
            delete old;
    }
    delete m_subCategoryList;
    m_subCategoryList = list;
}

void kespCCategory::setCategoryName(QString name) { m_name = name; }
void kespCCategory::setParentCategory(kespICategory *parent) { m_parent = parent; }

void kespCCategory::setCategoryId(kespICategoryId *id)
{
    // Setting the id already held would otherwise delete it and keep the dangling pointer.
    if (id == m_categoryId)
        return;
    delete m_categoryId;
    m_categoryId = id;
}

void kespCCategory::setShortCut(QString shortCut) { m_shortCut = shortCut; }
void kespCCategory::setColor(QColor color) { m_color = color; }

// Gives a null element, for which isNull() is true.
QDomElement kespCCategory::createXmlNode() { return QDomElement(); }

void kespCCategory::writeCommonAttributes(QDomElement &element)
{
    element.setAttribute(QStringLiteral("name"), m_name);
    // A category without an id is written as -1, the value an unset id also reads as.
    element.setAttribute(QStringLiteral("id"), QString::number(m_categoryId ? m_categoryId->getId() : -1));
    element.setAttribute(QStringLiteral("shortCut"), m_shortCut);
}
