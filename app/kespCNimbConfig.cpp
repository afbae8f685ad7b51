/*
 * Converts tactic presets between XML and a map from slot to preset. readConfig() fills the map
 * from a root element, callers change it through getTacticSettingMap(), and createXmlNode() writes
 * it out under the same tag names. The map pointer may be null, after a wrong root in the
 * constructor or after setTacticSettingMap() with null, and getTacticSettingMap() then makes an
 * empty map.
 */
#include "kespCNimbConfig.h"

#include "kespCTacticSetting.h"

#include <QDateTime>
#include <QDebug>

kespCNimbConfig::kespCNimbConfig()
    : m_tacticSettingMap(new QMap<int, kespCTacticSetting*>())
{
}

kespCNimbConfig::kespCNimbConfig(QDomElement root)
    : m_tacticSettingMap(nullptr)
{
    if (!readConfig(root))
        freeMap();
}

kespCNimbConfig::~kespCNimbConfig()
{
    freeMap();
}

void kespCNimbConfig::freeMap()
{
    if (!m_tacticSettingMap)
        return;
    qDeleteAll(*m_tacticSettingMap);
    delete m_tacticSettingMap;
    // Null marks that there is no map, so a second call does nothing and getTacticSettingMap()
    // makes a new one.
    m_tacticSettingMap = nullptr;
}

QMap<int, kespCTacticSetting*>* kespCNimbConfig::getTacticSettingMap()
{
    if (!m_tacticSettingMap)
        m_tacticSettingMap = new QMap<int, kespCTacticSetting*>();
    return m_tacticSettingMap;
}

void kespCNimbConfig::setTacticSettingMap(QMap<int, kespCTacticSetting*>* map)
{
    // Without this check the map would be deleted below and then stored again as a dangling
    // pointer.
    if (map == m_tacticSettingMap)
        return;
    if (m_tacticSettingMap) {
        // Presets are compared by pointer: with A and B in the old map and only A in the new one,
        // just B is freed.
        const QList<kespCTacticSetting*> newPresets = map ? map->values() : QList<kespCTacticSetting*>();
        for (kespCTacticSetting* preset : qAsConst(*m_tacticSettingMap)) {
            if (!newPresets.contains(preset))
                delete preset;
        }
        delete m_tacticSettingMap;
    }
    m_tacticSettingMap = map;
}

bool kespCNimbConfig::readConfig(QDomElement root)
{
    // Checked before freeMap(), so a wrong root leaves the presets held so far untouched.
    if (root.tagName() != QLatin1String("kespNimbConfigurationParameters")) {
        qDebug().noquote() << "Wrong root!";
        return false;
    }
    freeMap();
    m_tacticSettingMap = new QMap<int, kespCTacticSetting*>();
    for (QDomElement config = root.firstChildElement(); !config.isNull(); config = config.nextSiblingElement()) {
        if (config.tagName() != QLatin1String("kespTacticSettingConfig"))
            continue;
        qDebug().noquote() << "Node is tacticSetting";
        for (QDomElement e = config.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() != QLatin1String("kespTacticSetting"))
                continue;
            kespCTacticSetting* preset = new kespCTacticSetting(e);
            // One unreadable preset is dropped, and the others are still read.
            if (!preset->isReadSuccessful()) {
                qDebug().noquote() << "Reading tacticSetting failed!";
                delete preset;
                continue;
            }
            // A later preset of the same slot takes the place of the earlier.
            delete m_tacticSettingMap->take(preset->getShortCutKey());
            m_tacticSettingMap->insert(preset->getShortCutKey(), preset);
            qDebug().noquote() << "tacticSetting read successful";
        }
    }
    return true;
}

QDomElement kespCNimbConfig::createXmlNode()
{
    // The document stays: an element handed out earlier keeps its owner.
    m_xmlDocument.removeChild(m_xmlDocument.documentElement());
    QDomElement root = createXmlNode(m_xmlDocument);
    m_xmlDocument.appendChild(root);
    return root;
}

QDomElement kespCNimbConfig::createXmlNode(QDomDocument& document) const
{
    QDomElement root = document.createElement(QStringLiteral("kespNimbConfigurationParameters"));
    root.setAttribute(QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODate));
    // Without a map the root carries only its timestamp; read back, it gives an empty map.
    if (m_tacticSettingMap) {
        QDomElement config = document.createElement(QStringLiteral("kespTacticSettingConfig"));
        // QMap iterates in ascending key order, so slots stored as 3, 1, 2 are written as 1, 2, 3.
        // A null entry is skipped.
        for (auto it = m_tacticSettingMap->constBegin(); it != m_tacticSettingMap->constEnd(); ++it) {
            if (it.value())
                config.appendChild(it.value()->createXmlNode(document));
        }
        root.appendChild(config);
    }
    return root;
}
