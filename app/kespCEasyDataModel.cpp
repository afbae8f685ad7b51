/*
 * Gives access to two configurations it does not own and keeps tactic presets in the map of the
 * nimb configuration, by slot number. A save changes the map first and then writes that
 * configuration out at once; a load just looks in the map.
 */
#include "kespCEasyDataModel.h"

#include "kespCNimbConfig.h"
#include "kespCNimbConfigWriter.h"
#include "kespCTacticSetting.h"

kespCEasyDataModel::kespCEasyDataModel()
    : m_kespConfig(nullptr)
    , m_nimbConfig(nullptr)
{
}

void kespCEasyDataModel::init()
{
}

void kespCEasyDataModel::setKespConfig(kespIConfig* config)
{
    m_kespConfig = config;
}

kespIConfig* kespCEasyDataModel::getKespConfig() const
{
    return m_kespConfig;
}

void kespCEasyDataModel::setNimbConfig(kespCNimbConfig* config)
{
    m_nimbConfig = config;
}

kespCNimbConfig* kespCEasyDataModel::getNimbConfig() const
{
    return m_nimbConfig;
}

// True means the map now owns the preset; the result of the file write is not part of it. On false
// the caller keeps the preset. Saving a preset held under slot 2 to slot 5 frees the old preset of
// 5 and leaves slot 2 empty.
bool kespCEasyDataModel::saveTacticSetting(int slot, kespCTacticSetting* preset)
{
    if (!m_nimbConfig || !preset)
        return false;
    QMap<int, kespCTacticSetting*>* map = m_nimbConfig->getTacticSettingMap();
    // Fetched before remove(), which drops the entry without freeing the preset behind it.
    kespCTacticSetting* previous = map->value(slot, nullptr);
    map->remove(slot);
    // The configuration frees every preset it holds once, so a preset is held
    // under one slot only; the one given back for its own slot is kept.
    for (auto it = map->begin(); it != map->end();) {
        if (it.value() == preset)
            it = map->erase(it);
        else
            ++it;
    }
    if (previous != preset)
        delete previous;
    preset->setShortCutKey(slot);
    map->insert(slot, preset);
    writeNimbConfig();
    return true;
}

kespCTacticSetting* kespCEasyDataModel::loadTacticSetting(int slot) const
{
    if (!m_nimbConfig || !m_nimbConfig->hasTacticSettingMap())
        return nullptr;
    // An empty slot gives null; a preset that is found stays owned by the configuration.
    return m_nimbConfig->getTacticSettingMap()->value(slot, nullptr);
}

bool kespCEasyDataModel::writeNimbConfig()
{
    if (!m_nimbConfig)
        return false;
    const kespCNimbConfigWriter writer(m_nimbConfig);
    return writer.isWritten();
}
