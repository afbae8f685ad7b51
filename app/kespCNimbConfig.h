#ifndef KESPCNIMBCONFIG_H
#define KESPCNIMBCONFIG_H

#include <QDomDocument>
#include <QDomElement>
#include <QMap>

class kespCTacticSetting;

// The tactic presets in memory: a map from slot number to preset. The
// configuration owns the map and every preset in it.
class kespCNimbConfig
{
public:
    kespCNimbConfig();
    // Reads the root element of the preset file; without a map when the
    // root has the wrong name.
    explicit kespCNimbConfig(QDomElement root);
    ~kespCNimbConfig();

    kespCNimbConfig(const kespCNimbConfig&) = delete;
    kespCNimbConfig& operator=(const kespCNimbConfig&) = delete;

    // Never null: a map is made when there is none. Callers change it in
    // place; a preset they remove is theirs to free.
    QMap<int, kespCTacticSetting*>* getTacticSettingMap();
    // Takes over the given map; presets of the old map that the new one does
    // not hold are freed.
    void setTacticSettingMap(QMap<int, kespCTacticSetting*>* map);
    // True when a map is held (it may be empty).
    bool hasTacticSettingMap() const { return m_tacticSettingMap != nullptr; }

    bool readConfig(QDomElement root);

    // The root element of the preset file in a document of the
    // configuration's own; import it into the document that is written.
    QDomElement createXmlNode();
    QDomElement createXmlNode(QDomDocument& document) const;

private:
    void freeMap();

    QMap<int, kespCTacticSetting*>* m_tacticSettingMap;
    QDomDocument m_xmlDocument;
};

#endif // KESPCNIMBCONFIG_H
