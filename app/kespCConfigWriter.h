#ifndef KESPCCONFIGWRITER_H
#define KESPCCONFIGWRITER_H

#include <QDomDocument>
#include <QString>

class kespIConfig;
class kespILogService;

// Writes a main configuration to the main configuration file while it is
// constructed. The file is replaced only when the new one is completely
// written; otherwise the live file stays as it was and a "FATAL: " line is
// logged.
class kespCConfigWriter
{
public:
    // Writes to kespCConfigLoader::mainConfigFilePath(), the file that
    // start-up reads. The configuration must not be null.
    explicit kespCConfigWriter(kespIConfig* config);
    // Writes to the given path.
    kespCConfigWriter(kespIConfig* config, QString path);
    ~kespCConfigWriter();

    kespCConfigWriter(const kespCConfigWriter&) = delete;
    kespCConfigWriter& operator=(const kespCConfigWriter&) = delete;

    void createConfigDocument();
    void createConfigData();
    void writeConfigDocumentToXml();

    // True once the file on disk holds the configuration.
    bool isWritten() const { return m_written; }
    QString getPath() const { return m_path; }

private:
    void write();
    QDomElement element(const QString& name);

    kespIConfig* m_config;
    QString m_path;
    kespILogService* m_log;
    QDomDocument* m_document;
    QDomElement m_root;
    bool m_written;
};

#endif // KESPCCONFIGWRITER_H
