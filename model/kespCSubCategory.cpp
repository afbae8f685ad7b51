/*
 * Makes a category a leaf by ignoring any attempt to give it children, and writes it as an element
 * with just the common attributes.
 */
#include "kespCSubCategory.h"

#include "kespCXmlDocument.h"

#include <QDomDocument>

kespCSubCategory::kespCSubCategory()
    : kespCCategory()
{
}

kespCSubCategory::kespCSubCategory(kespICategoryId *id, QString name, kespICategory *parent)
    : kespCCategory(id, name, parent)
{
}

void kespCSubCategory::addSubCategory(kespICategory *) {}

// The list is not taken over, so it still belongs to the caller.
void kespCSubCategory::setSubCategoryList(QList<kespICategory *> *) {}

QDomElement kespCSubCategory::createXmlNode()
{
    QDomDocument &doc = kespCXmlDocument::document();
    QDomElement element = doc.createElement(QStringLiteral("kespSubCategory"));
    writeCommonAttributes(element);
    return element;
}
