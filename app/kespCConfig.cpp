/*
 * Holds the program's settings in memory and hands them out through plain getters and setters; it
 * does no file access itself. Both longer constructors first run the parameterless one, so the
 * defaults are in place before the arguments are applied. Folder paths are converted to forward
 * slashes on the way in, through constructor and setter alike. The three time border pairs are
 * owned heap objects, and replacing one goes through replaceBorders, which frees the old pair and
 * keeps null out.
 */
#include "kespCConfig.h"

#include <QDir>

// The border pairs must be allocated here, since replaceBorders deletes the pair it displaces and
// readers count on a non-null one. The paths, the skipped version and the export settings are not
// listed and start empty.
kespCConfig::kespCConfig()
    : m_programLanguage(kespIConstants::GERMAN)
    , m_tagTimeBorders(new kespTimeBorders(0, 0))
    , m_shortCutOneBorders(new kespTimeBorders(0, 0))
    , m_shortCutTwoBorders(new kespTimeBorders(0, 0))
    , m_seekStep(4000)
    , m_useOpenGL(true)
    , m_useANGLE(true)
    , m_loopTags(true)
    , m_playerType(2)
    , m_editTagByDoubleClick(false)
    , m_gridShowFullPlayerInfo(true)
    , m_showTagColors(true)
    // The file reader falls back to true when the player element lacks the
    // attribute; a configuration without a file agrees with it.
    , m_scrollByWheel(true)
{
}

kespCConfig::kespCConfig(QString projectPath, QString screenShotPath, QString videoExportPath, qint64 seekStep,
                         kespTimeBorders* tagTimeBorders)
    : kespCConfig()
{
    m_defaultProjectPath = QDir::fromNativeSeparators(projectPath);
    m_defaultScreenShotPath = QDir::fromNativeSeparators(screenShotPath);
    m_defaultVideoExportPath = QDir::fromNativeSeparators(videoExportPath);
    m_seekStep = seekStep;
    // Frees the (0, 0) pair that the delegated constructor has just allocated; a plain assignment
    // would leak it.
    replaceBorders(m_tagTimeBorders, tagTimeBorders);
}

kespCConfig::kespCConfig(QString projectPath, QString screenShotPath, QString videoPath, QString videoExportPath,
                         qint64 seekStep, kespTimeBorders* tagTimeBorders, kespTimeBorders* shortCutOneBorders,
                         kespTimeBorders* shortCutTwoBorders)
    : kespCConfig()
{
    m_defaultProjectPath = QDir::fromNativeSeparators(projectPath);
    m_defaultScreenShotPath = QDir::fromNativeSeparators(screenShotPath);
    m_defaultVideoPath = QDir::fromNativeSeparators(videoPath);
    m_defaultVideoExportPath = QDir::fromNativeSeparators(videoExportPath);
    m_seekStep = seekStep;
    // Three different objects are expected here: each pair is deleted separately later, so one
    // pointer given twice would be freed twice.
    replaceBorders(m_tagTimeBorders, tagTimeBorders);
    replaceBorders(m_shortCutOneBorders, shortCutOneBorders);
    replaceBorders(m_shortCutTwoBorders, shortCutTwoBorders);
}

kespCConfig::~kespCConfig()
{
    delete m_tagTimeBorders;
    delete m_shortCutOneBorders;
    delete m_shortCutTwoBorders;
}

// Takes the member pointer by reference so that the field itself is switched to the new pair. A
// pointer fetched earlier from a getter dangles once its pair has been replaced.
void kespCConfig::replaceBorders(kespTimeBorders*& held, kespTimeBorders* given)
{
    // A null pair would leave every reader of the borders without a value;
    // keep a pair in place so the getters never hand out null.
    if (!given)
        given = new kespTimeBorders(0, 0);
    // Setting the pair that is already held must stop here; otherwise the delete below would free
    // it and the field would keep pointing at freed memory.
    if (given == held)
        return;
    delete held;
    held = given;
}

kespIConstants::PROGRAMLANGUAGE kespCConfig::getProgramLanguage() { return m_programLanguage; }
QString kespCConfig::getDefaultVideoPath() { return m_defaultVideoPath; }
QString kespCConfig::getDefaultProjectPath() { return m_defaultProjectPath; }
QString kespCConfig::getDefaultScreenShotPath() { return m_defaultScreenShotPath; }
QString kespCConfig::getDefaultVideoExportPath() { return m_defaultVideoExportPath; }
// This and the next two getters return the held object, not a copy: writing through the pointer
// changes the configuration.
kespTimeBorders* kespCConfig::getNimbTagTimeBorders() { return m_tagTimeBorders; }
kespTimeBorders* kespCConfig::getShortCutOneBorders() { return m_shortCutOneBorders; }
kespTimeBorders* kespCConfig::getShortCutTwoBorders() { return m_shortCutTwoBorders; }
qint64 kespCConfig::getSeekStep() { return m_seekStep; }
bool kespCConfig::useOpenGL() { return m_useOpenGL; }
bool kespCConfig::useANGLE() { return m_useANGLE; }
bool kespCConfig::isLoopTags() { return m_loopTags; }
int kespCConfig::getPlayerType() { return m_playerType; }
QString kespCConfig::getTitleBackgroundPath() { return m_titleBackgroundPath; }
QString kespCConfig::getSplitterBackgroundPath() { return m_splitterBackgroundPath; }
bool kespCConfig::editTagByDoubleClick() { return m_editTagByDoubleClick; }
QString kespCConfig::getSkipUpdateVersion() { return m_skipUpdateVersion; }
bool kespCConfig::getGridShowFullPlayerInfo() { return m_gridShowFullPlayerInfo; }
bool kespCConfig::isShowTagColors() { return m_showTagColors; }
bool kespCConfig::isScrollByWheel() { return m_scrollByWheel; }
QMap<QString, int> kespCConfig::getExportSettings() { return m_exportSettings; }

void kespCConfig::setProgramLanguage(kespIConstants::PROGRAMLANGUAGE language) { m_programLanguage = language; }
// On Windows "C:\clips\new" is stored as "C:/clips/new"; where the separator is already a slash
// the text stays as it is.
void kespCConfig::setDefaultVideoPath(QString path) { m_defaultVideoPath = QDir::fromNativeSeparators(path); }
void kespCConfig::setDefaultProjectPath(QString path) { m_defaultProjectPath = QDir::fromNativeSeparators(path); }
void kespCConfig::setDefaultScreenShotPath(QString path) { m_defaultScreenShotPath = QDir::fromNativeSeparators(path); }
void kespCConfig::setDefaultVideoExportPath(QString path)
{
    m_defaultVideoExportPath = QDir::fromNativeSeparators(path);
}
void kespCConfig::setNimbTagBorders(kespTimeBorders* borders) { replaceBorders(m_tagTimeBorders, borders); }
void kespCConfig::setShortCutOneBorders(kespTimeBorders* borders) { replaceBorders(m_shortCutOneBorders, borders); }
void kespCConfig::setShortCutTwoBorders(kespTimeBorders* borders) { replaceBorders(m_shortCutTwoBorders, borders); }
void kespCConfig::setSeekStep(qint64 step) { m_seekStep = step; }
void kespCConfig::setUseOpenGL(bool use) { m_useOpenGL = use; }
void kespCConfig::setUseANGLE(bool use) { m_useANGLE = use; }
void kespCConfig::setLoopTags(bool loop) { m_loopTags = loop; }
// Stored without a range check. The loader passes 0, 1 or 2, and the writer saves a value other
// than 1 or 2 as "ffmpeg_new".
void kespCConfig::setPlayerType(int type) { m_playerType = type; }
// Unlike the folder paths above, the two background paths are kept exactly as given, with no
// separator conversion.
void kespCConfig::setTitleBackgroundPath(QString path) { m_titleBackgroundPath = path; }
void kespCConfig::setSplitterBackgroundPath(QString path) { m_splitterBackgroundPath = path; }
void kespCConfig::setEditTagByDoubleClick(bool edit) { m_editTagByDoubleClick = edit; }
void kespCConfig::setSkipUpdateVersion(QString version) { m_skipUpdateVersion = version; }
void kespCConfig::setGridShowFullPlayerInfo(bool show) { m_gridShowFullPlayerInfo = show; }
void kespCConfig::setShowTagColors(bool show) { m_showTagColors = show; }
void kespCConfig::setScrollByWheel(bool scroll) { m_scrollByWheel = scroll; }

// Merges rather than replaces: keys missing from the argument keep their held value. With {loop:
// 1, titleColor: 3} held, passing {loop: 0} leaves {loop: 0, titleColor: 3} and returns true;
// passing {loop: 0} again returns false.
bool kespCConfig::setExportSettings(QMap<QString, int> settings)
{
    bool changed = false;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it) {
        const auto held = m_exportSettings.constFind(it.key());
        if (held != m_exportSettings.constEnd() && held.value() == it.value())
            continue;
        m_exportSettings.insert(it.key(), it.value());
        changed = true;
    }
    return changed;
}
