/*
 * Loads the preset file during construction. openConfigurationDatabase() parses the file into
 * m_document and loadConfiguration() builds the configuration from its root, so they must run in
 * that order. If either fails, read() puts an empty configuration in place, which is why
 * getNimbConfig() has one to return in every case.
 */
#include "kespCNimbConfigLoader.h"

#include "kespCNimbConfig.h"
#include "kespCXmlDepthGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString kespCNimbConfigLoader::presetFilePath()
{
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DataLocation)
                                      + QStringLiteral("/kespOrbel.cfg"));
}

kespCNimbConfigLoader::kespCNimbConfigLoader()
    : kespCNimbConfigLoader(presetFilePath())
{
}

kespCNimbConfigLoader::kespCNimbConfigLoader(QString path)
    : QObject(nullptr)
    , m_path(path)
    , m_document(nullptr)
    , m_nimbConfig(nullptr)
{
    read();
}

kespCNimbConfigLoader::~kespCNimbConfigLoader()
{
    delete m_document;
}

kespCNimbConfig* kespCNimbConfigLoader::getNimbConfig()
{
    return m_nimbConfig;
}

void kespCNimbConfigLoader::reportUnreadable()
{
    qDebug().noquote() << QStringLiteral("Configurationsparameter konnten nicht aus datei ") + m_path
                              + QStringLiteral("gelesen werden");
}

void kespCNimbConfigLoader::read()
{
    qDebug().noquote() << QStringLiteral("Loading NimbConfig from file: ") + m_path;
    if (!openConfigurationDatabase()) {
        reportUnreadable();
        // read() runs only from the constructor, so m_nimbConfig is still null here and nothing is
        // lost by the assignment.
        m_nimbConfig = new kespCNimbConfig();
        return;
    }
    if (!loadConfiguration()) {
        m_nimbConfig = new kespCNimbConfig();
        reportUnreadable();
    }
}

bool kespCNimbConfigLoader::openConfigurationDatabase()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Fehler beim Lesen der kespNimbConfig-Datei";
        return false;
    }
    delete m_document;
    m_document = new QDomDocument();
    const bool parsed = kespCXmlDepthGuard::setContent(*m_document, file.readAll());
    file.close();
    if (!parsed) {
        qDebug().noquote() << "Fehler beim Erstellen des XML Dokuments";
        return false;
    }
    return true;
}

bool kespCNimbConfigLoader::loadConfiguration()
{
    if (!m_document)
        return false;
    const QDomElement root = m_document->documentElement();
    // Tested here although readConfig() tests it too: the kespCNimbConfig constructor cannot
    // report a wrong root and would only leave the object without a map.
    if (root.tagName() != QLatin1String("kespNimbConfigurationParameters")) {
        qDebug().noquote() << "root is not kespNimbConfigurationParameters";
        return false;
    }
    // A further load frees the earlier configuration, so pointers taken from getNimbConfig()
    // before this call become invalid.
    delete m_nimbConfig;
    m_nimbConfig = new kespCNimbConfig(root);
    return true;
}
