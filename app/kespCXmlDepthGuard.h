#ifndef KESPCXMLDEPTHGUARD_H
#define KESPCXMLDEPTHGUARD_H

#include <QByteArray>
#include <QString>

class QDomDocument;

// Qt's DOM parser recurses once per nesting level and runs out of stack at a
// few ten thousand nested elements, which a damaged or hostile file of a few
// hundred kilobytes reaches. Every reader of XML text parses through here: a
// first pass with QXmlStreamReader, which keeps its own stack, refuses a
// document nested deeper than MAX_DEPTH before the DOM parser sees it.
class kespCXmlDepthGuard
{
public:
    // Far beyond the files the application writes (fewer than ten levels).
    static constexpr int MAX_DEPTH = 256;

    // QDomDocument::setContent(xml, errorMessage, errorLine, errorColumn)
    // without namespace processing, for a well-formed text nested at most
    // MAX_DEPTH levels. Otherwise false with the reason and its place.
    static bool setContent(QDomDocument& document, const QByteArray& xml, QString* errorMessage = nullptr,
                           int* errorLine = nullptr, int* errorColumn = nullptr);

private:
    kespCXmlDepthGuard() = delete;
};

#endif // KESPCXMLDEPTHGUARD_H
