#ifndef KESPCNIMBCONFIGLOADER_H
#define KESPCNIMBCONFIGLOADER_H

#include <QDomDocument>
#include <QObject>
#include <QString>

class kespCNimbConfig;

// Reads the tactic-preset file ("kespOrbel.cfg" in the data location) while
// it is constructed. A missing or broken file gives an empty preset
// configuration; the file itself is only ever read.
class kespCNimbConfigLoader : public QObject
{
    Q_OBJECT
public:
    kespCNimbConfigLoader();
    // Reads the preset file at the given path instead.
    explicit kespCNimbConfigLoader(QString path);
    ~kespCNimbConfigLoader() override;

    // Never null; it belongs to the caller and outlives the loader.
    kespCNimbConfig* getNimbConfig();

    bool openConfigurationDatabase();
    bool loadConfiguration();

    // data location + "/kespOrbel.cfg"
    static QString presetFilePath();

private:
    void read();
    void reportUnreadable();

    QString m_path;
    QDomDocument* m_document;
    kespCNimbConfig* m_nimbConfig;
};

#endif // KESPCNIMBCONFIGLOADER_H
