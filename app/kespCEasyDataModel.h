#ifndef KESPCEASYDATAMODEL_H
#define KESPCEASYDATAMODEL_H

class kespCNimbConfig;
class kespCTacticSetting;
class kespIConfig;

// Holds the main configuration and the tactic-preset configuration read at
// start-up, and stores presets into the latter. It owns neither
// configuration; both live as long as the process.
class kespCEasyDataModel
{
public:
    kespCEasyDataModel();

    void init();

    void setKespConfig(kespIConfig* config);
    kespIConfig* getKespConfig() const;
    void setNimbConfig(kespCNimbConfig* config);
    kespCNimbConfig* getNimbConfig() const;

    // Stores the preset under the slot, taking it over, and rewrites the
    // preset file. The slot's previous preset is freed. A file that cannot
    // be written is logged by the writer; the preset stays stored in memory.
    // False, with nothing stored and nothing taken, without a preset
    // configuration or for a null preset.
    bool saveTacticSetting(int slot, kespCTacticSetting* preset);
    // The preset stored under the slot (still the configuration's), or null.
    kespCTacticSetting* loadTacticSetting(int slot) const;
    // Rewrites the preset file from the preset configuration, when there is
    // one; false when nothing was written.
    bool writeNimbConfig();

private:
    kespIConfig* m_kespConfig;
    kespCNimbConfig* m_nimbConfig;
};

#endif // KESPCEASYDATAMODEL_H
