#ifndef KESPCCONFIGLOADER_H
#define KESPCCONFIGLOADER_H

#include <QDomDocument>
#include <QObject>
#include <QString>

#include "kespCConfig.h"

class kespILogService;

// Reads the main configuration file ("kespConfig.cfg", root
// "kespConfigurationParameters") into a new kespCConfig while it is
// constructed. A missing, unreadable or broken file leaves the defaults; the
// file itself is only ever read.
class kespCConfigLoader : public QObject
{
    Q_OBJECT
public:
    // Reads the main configuration file at its usual place (mainConfigFilePath()).
    kespCConfigLoader();
    // Reads the file at the path, used unchanged.
    explicit kespCConfigLoader(QString path);
    ~kespCConfigLoader() override;

    // The configuration read; never null. It belongs to the caller and
    // outlives the loader.
    kespCConfig* getConfig();

    bool openConfigurationDatabase();
    bool loadConfiguration();

    // The one place of the main configuration file, for reading and writing:
    // the folder "kesp" beside the data location (…/velmora/kesp/kespConfig.cfg).
    static QString mainConfigFilePath();

private:
    void read();
    void applyElement(const QDomElement& element, int& language);

    QString m_path;
    kespCConfig* m_config;
    QDomDocument* m_document;
    kespILogService* m_log;
};

#endif // KESPCCONFIGLOADER_H
