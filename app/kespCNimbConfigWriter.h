#ifndef KESPCNIMBCONFIGWRITER_H
#define KESPCNIMBCONFIGWRITER_H

#include <QDomDocument>
#include <QString>

class kespCNimbConfig;
class kespILogService;

// Writes all tactic presets to the preset file while it is constructed.
// The old file is replaced only once the new one is completely written, so
// a full disk or a crash keeps every preset saved before; a failure is
// logged with "FATAL: ".
class kespCNimbConfigWriter
{
public:
    // Writes to kespCNimbConfigLoader::presetFilePath(). A null
    // configuration writes nothing.
    explicit kespCNimbConfigWriter(kespCNimbConfig* config);
    kespCNimbConfigWriter(kespCNimbConfig* config, QString path);
    ~kespCNimbConfigWriter();

    kespCNimbConfigWriter(const kespCNimbConfigWriter&) = delete;
    kespCNimbConfigWriter& operator=(const kespCNimbConfigWriter&) = delete;

    bool createConfigDocument();
    void writeConfigDocumentToXml();

    bool isWritten() const { return m_written; }

private:
    kespCNimbConfig* m_config;
    QString m_path;
    QDomDocument* m_document;
    kespILogService* m_log;
    bool m_written;
};

#endif // KESPCNIMBCONFIGWRITER_H
