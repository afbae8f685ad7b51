/*
 * Turns the presets into an XML document and saves it, all from the constructor; isWritten() then
 * tells whether that worked. createConfigDocument() has to succeed first, because
 * writeConfigDocumentToXml() does nothing without a document.
 */
#include "kespCNimbConfigWriter.h"

#include "kespCLogService.h"
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCXmlFileSaver.h"

#include <QDebug>

kespCNimbConfigWriter::kespCNimbConfigWriter(kespCNimbConfig* config)
    : kespCNimbConfigWriter(config, kespCNimbConfigLoader::presetFilePath())
{
}

kespCNimbConfigWriter::kespCNimbConfigWriter(kespCNimbConfig* config, QString path)
    : m_config(config)
    , m_path(path)
    , m_document(nullptr)
    , m_log(new kespCLogService())
    , m_written(false)
{
    // With a null configuration no document is made, so nothing is written or logged and
    // isWritten() stays false.
    if (createConfigDocument())
        writeConfigDocumentToXml();
}

kespCNimbConfigWriter::~kespCNimbConfigWriter()
{
    delete m_document;
    delete m_log;
}

bool kespCNimbConfigWriter::createConfigDocument()
{
    if (!m_config)
        return false;
    delete m_document;
    m_document = new QDomDocument();
    // The node is created in the target document itself, so it needs no import before it is
    // appended.
    m_document->appendChild(m_config->createXmlNode(*m_document));
    return true;
}

void kespCNimbConfigWriter::writeConfigDocumentToXml()
{
    if (!m_document)
        return;
    kespCXmlFileSaver::addDeclaration(*m_document);
    QString reason;
    const kespCXmlFileSaver::Result result = kespCXmlFileSaver::save(*m_document, m_path, &reason);
    if (result == kespCXmlFileSaver::SAVED) {
        m_written = true;
        return;
    }
    // The presets saved before are still in the old file; the ones in
    // memory stay, and the next save tries again.
    if (result == kespCXmlFileSaver::WRITE_FAILED) {
        m_log->createMessage(kespILogService::FATAL, QStringLiteral("Config-Datei konnte nicht geschrieben werden."));
    } else {
        // Any result other than SAVED and WRITE_FAILED is reported as a file that could not be
        // opened.
        qDebug().noquote() << "Config-Datei konnte nicht geöffnet werden.";
        m_log->createMessage(kespILogService::FATAL, QStringLiteral("Config-Datei konnte nicht geöffnet werden."));
    }
    // The detailed reason goes to the debug output only, not into the log message.
    qDebug().noquote() << m_path + QStringLiteral(": ") + reason;
}
