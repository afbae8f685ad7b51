#ifndef KESPICONFIG_H
#define KESPICONFIG_H

#include <QMap>
#include <QPair>
#include <QString>

#include "kespIConstants.h"

// A pair of times in milliseconds (start, end) relative to a point in a video.
typedef QPair<qint64, qint64> kespTimeBorders;

// The application's user settings held in memory. Every value has a default,
// so a configuration is complete without any file.
//
// The player kind holds the values of kespIVideoPlayer::VIDEOPLAYERTYPE:
// 0 "ffmpeg_new", 1 "vlc_new", 2 "mpv".
//
// The border getters return the configuration's own pair: callers neither
// free it nor keep it past the next call of the matching setter. The border
// setters take over the pair they are given (never null) and free the old one.
class kespIConfig
{
public:
    virtual ~kespIConfig() = default;

    virtual kespIConstants::PROGRAMLANGUAGE getProgramLanguage() = 0;
    virtual QString getDefaultVideoPath() = 0;
    virtual QString getDefaultProjectPath() = 0;
    virtual QString getDefaultScreenShotPath() = 0;
    virtual QString getDefaultVideoExportPath() = 0;
    virtual kespTimeBorders* getNimbTagTimeBorders() = 0;
    virtual kespTimeBorders* getShortCutOneBorders() = 0;
    virtual kespTimeBorders* getShortCutTwoBorders() = 0;
    virtual qint64 getSeekStep() = 0;
    virtual bool useOpenGL() = 0;
    virtual bool useANGLE() = 0;
    virtual bool isLoopTags() = 0;
    virtual int getPlayerType() = 0;
    virtual QString getTitleBackgroundPath() = 0;
    virtual QString getSplitterBackgroundPath() = 0;
    virtual bool editTagByDoubleClick() = 0;
    virtual QString getSkipUpdateVersion() = 0;
    virtual bool getGridShowFullPlayerInfo() = 0;
    virtual bool isShowTagColors() = 0;
    virtual bool isScrollByWheel() = 0;
    virtual QMap<QString, int> getExportSettings() = 0;

    virtual void setProgramLanguage(kespIConstants::PROGRAMLANGUAGE language) = 0;
    virtual void setDefaultVideoPath(QString path) = 0;
    virtual void setDefaultProjectPath(QString path) = 0;
    virtual void setDefaultScreenShotPath(QString path) = 0;
    virtual void setDefaultVideoExportPath(QString path) = 0;
    virtual void setNimbTagBorders(kespTimeBorders* borders) = 0;
    virtual void setShortCutOneBorders(kespTimeBorders* borders) = 0;
    virtual void setShortCutTwoBorders(kespTimeBorders* borders) = 0;
    virtual void setSeekStep(qint64 step) = 0;
    virtual void setUseOpenGL(bool use) = 0;
    virtual void setUseANGLE(bool use) = 0;
    virtual void setLoopTags(bool loop) = 0;
    virtual void setPlayerType(int type) = 0;
    virtual void setTitleBackgroundPath(QString path) = 0;
    virtual void setSplitterBackgroundPath(QString path) = 0;
    virtual void setEditTagByDoubleClick(bool edit) = 0;
    virtual void setSkipUpdateVersion(QString version) = 0;
    virtual void setGridShowFullPlayerInfo(bool show) = 0;
    virtual void setShowTagColors(bool show) = 0;
    virtual void setScrollByWheel(bool scroll) = 0;
    // Merges the given choices into the held ones; true when a key was added
    // or a value changed. Nothing is removed.
    virtual bool setExportSettings(QMap<QString, int> settings) = 0;
};

#endif // KESPICONFIG_H
