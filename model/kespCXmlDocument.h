#ifndef KESPCXMLDOCUMENT_H
#define KESPCXMLDOCUMENT_H

#include <QDomDocument>

// The document that the records' XML elements are created in. A QDomElement
// does not keep its document alive, and an element whose document is gone
// reads freed memory when it is imported or appended; this document lives
// as long as the thread that builds elements, so the elements handed out by
// createXmlNode stay valid for their callers.
class kespCXmlDocument
{
public:
    static QDomDocument &document();

private:
    kespCXmlDocument() = delete;
};

#endif // KESPCXMLDOCUMENT_H
