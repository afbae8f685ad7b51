#include "kespCXmlDepthGuard.h"

#include <QDomDocument>
#include <QXmlStreamReader>

bool kespCXmlDepthGuard::setContent(QDomDocument& document, const QByteArray& xml, QString* errorMessage,
                                    int* errorLine, int* errorColumn)
{
    QXmlStreamReader reader(xml);
    // As the DOM parser reads it: an undeclared prefix is no error there.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    QString reason;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > MAX_DEPTH) {
            reason = QStringLiteral("XML-Elemente sind tiefer als %1 Ebenen verschachtelt").arg(MAX_DEPTH);
            break;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // A text that the first pass cannot read to its end is refused as well:
    // past its first error nothing tells how deep the rest goes.
    if (reason.isEmpty() && reader.hasError())
        reason = reader.errorString();
    if (!reason.isEmpty()) {
        if (errorMessage)
            *errorMessage = reason;
        if (errorLine)
            *errorLine = int(reader.lineNumber());
        if (errorColumn)
            *errorColumn = int(reader.columnNumber());
        return false;
    }
    return document.setContent(xml, errorMessage, errorLine, errorColumn);
}
