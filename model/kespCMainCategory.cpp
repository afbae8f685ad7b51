#include "kespCMainCategory.h"

#include "kespCXmlDocument.h"

#include <QDomDocument>

kespCMainCategory::kespCMainCategory()
    : kespCCategory()
{
}

kespCMainCategory::kespCMainCategory(kespICategoryId *id, QString name)
    : kespCCategory(id, name, nullptr)
{
}

kespICategory *kespCMainCategory::getParentCategory() { return nullptr; }

QDomElement kespCMainCategory::createXmlNode()
{
    QDomDocument &doc = kespCXmlDocument::document();
    QDomElement element = doc.createElement(QStringLiteral("kespMainCategory"));
    writeCommonAttributes(element);
    element.setAttribute(QStringLiteral("color"),
                         m_color.isValid() ? m_color.name(QColor::HexRgb).toLower() : QStringLiteral("-1"));
    for (kespICategory *sub : qAsConst(*m_subCategoryList)) {
        if (!sub)
            continue;
        const QDomElement child = sub->createXmlNode();
        if (!child.isNull())
            element.appendChild(child);
    }
    return element;
}
