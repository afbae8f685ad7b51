/*
 * Declares the in-memory configuration behind the kespIConfig interface, so that code such as the
 * writer can work with the interface alone. Values are plain fields, read and changed one at a
 * time, and a setter notifies nobody. The three time border pairs differ from the rest: they are
 * raw pointers that the object owns, which is why they are swapped through one helper and why the
 * object cannot be copied.
 */
#ifndef KESPCCONFIG_H
#define KESPCCONFIG_H

#include "kespIConfig.h"

// The main configuration: every value starts at its default here, the
// configuration file's reader overwrites what the file holds.
class kespCConfig : public kespIConfig
{
public:
    kespCConfig();
    // Takes over tagTimeBorders.
    kespCConfig(QString projectPath, QString screenShotPath, QString videoExportPath, qint64 seekStep,
                kespTimeBorders* tagTimeBorders);
    // Takes over the three pairs.
    kespCConfig(QString projectPath, QString screenShotPath, QString videoPath, QString videoExportPath,
                qint64 seekStep, kespTimeBorders* tagTimeBorders, kespTimeBorders* shortCutOneBorders,
                kespTimeBorders* shortCutTwoBorders);
    ~kespCConfig() override;

    // A copy would share the three border pointers with its source, and both destructors would
    // delete them.
    kespCConfig(const kespCConfig&) = delete;
    kespCConfig& operator=(const kespCConfig&) = delete;

    kespIConstants::PROGRAMLANGUAGE getProgramLanguage() override;
    QString getDefaultVideoPath() override;
    QString getDefaultProjectPath() override;
    QString getDefaultScreenShotPath() override;
    QString getDefaultVideoExportPath() override;
    // Still owned by this object; the pointer is valid until the matching setter replaces the pair
    // or the configuration is destroyed.
    kespTimeBorders* getNimbTagTimeBorders() override;
    kespTimeBorders* getShortCutOneBorders() override;
    kespTimeBorders* getShortCutTwoBorders() override;
    qint64 getSeekStep() override;
    bool useOpenGL() override;
    bool useANGLE() override;
    bool isLoopTags() override;
    int getPlayerType() override;
    QString getTitleBackgroundPath() override;
    QString getSplitterBackgroundPath() override;
    bool editTagByDoubleClick() override;
    QString getSkipUpdateVersion() override;
    bool getGridShowFullPlayerInfo() override;
    bool isShowTagColors() override;
    bool isScrollByWheel() override;
    QMap<QString, int> getExportSettings() override;

    void setProgramLanguage(kespIConstants::PROGRAMLANGUAGE language) override;
    void setDefaultVideoPath(QString path) override;
    void setDefaultProjectPath(QString path) override;
    void setDefaultScreenShotPath(QString path) override;
    void setDefaultVideoExportPath(QString path) override;
    // The three border setters take ownership of the pair; null is turned into a new (0, 0) pair.
    void setNimbTagBorders(kespTimeBorders* borders) override;
    void setShortCutOneBorders(kespTimeBorders* borders) override;
    void setShortCutTwoBorders(kespTimeBorders* borders) override;
    void setSeekStep(qint64 step) override;
    void setUseOpenGL(bool use) override;
    void setUseANGLE(bool use) override;
    void setLoopTags(bool loop) override;
    void setPlayerType(int type) override;
    void setTitleBackgroundPath(QString path) override;
    void setSplitterBackgroundPath(QString path) override;
    void setEditTagByDoubleClick(bool edit) override;
    void setSkipUpdateVersion(QString version) override;
    void setGridShowFullPlayerInfo(bool show) override;
    void setShowTagColors(bool show) override;
    void setScrollByWheel(bool scroll) override;
    // Adds or overwrites the given keys and leaves the others; returns true if at least one entry
    // was new or had a different value.
    bool setExportSettings(QMap<QString, int> settings) override;

private:
    static void replaceBorders(kespTimeBorders*& held, kespTimeBorders* given);

    kespIConstants::PROGRAMLANGUAGE m_programLanguage;
    QString m_defaultVideoPath;
    QString m_defaultProjectPath;
    QString m_defaultScreenShotPath;
    QString m_defaultVideoExportPath;
    // Not null once constructed; each of the three must point to an object of its own, as the
    // destructor deletes them one by one.
    kespTimeBorders* m_tagTimeBorders;
    kespTimeBorders* m_shortCutOneBorders;
    kespTimeBorders* m_shortCutTwoBorders;
    qint64 m_seekStep;
    bool m_useOpenGL;
    bool m_useANGLE;
    bool m_loopTags;
    // 0 is saved as "ffmpeg_new", 1 as "vlc_new" and 2 as "mpv".
    int m_playerType;
    QString m_titleBackgroundPath;
    QString m_splitterBackgroundPath;
    bool m_editTagByDoubleClick;
    QString m_skipUpdateVersion;
    bool m_gridShowFullPlayerInfo;
    bool m_showTagColors;
    bool m_scrollByWheel;
    // Holds just what has been set: a missing key means that no value was stored for it.
    QMap<QString, int> m_exportSettings;
};

#endif // KESPCCONFIG_H
