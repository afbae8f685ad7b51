/*
 * Turns the XML configuration file into a kespCConfig during construction: the file is parsed into
 * m_document, the root name is checked, and each child of the root is matched by tag name and
 * applied through setters. What the file does not mention keeps the default from kespCConfig,
 * apart from the language, which is set in any case once the root is accepted. Failures are
 * logged, not thrown, so the caller gets a configuration either way. Tag names, attribute names
 * and text codes have to agree with those that kespCConfigWriter writes.
 */
#include "kespCConfigLoader.h"

#include "kespCLogService.h"
#include "kespCXmlDepthGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The fallback stands in only for a missing attribute. Text that is present but no number, such as
// startTime="abc" or an empty value, gives 0 because toInt() returns 0 on failure.
int intAttribute(const QDomElement& e, const QString& name, const QString& fallback)
{
    return e.attribute(name, fallback).toInt();
}

// Only the number 1 counts as true: "0", "2" and the word "true" give false.
bool flagAttribute(const QDomElement& e, const QString& name, const QString& fallback)
{
    return intAttribute(e, name, fallback) == 1;
}

// Allocates a pair that the caller must pass on to an owner; the border setters take it over. A
// missing endTime becomes 1000, while the fallback for the start differs per element.
kespTimeBorders* bordersOf(const QDomElement& e, const QString& startFallback)
{
    return new kespTimeBorders(intAttribute(e, QStringLiteral("startTime"), startFallback),
                               intAttribute(e, QStringLiteral("endTime"), QStringLiteral("1000")));
}

// A picture path counts only when something exists there; relative paths are
// taken from the current folder.
bool namesExistingEntry(const QString& path)
{
    return !path.isEmpty() && QDir().exists(path);
}

// These names serve both as attribute names in the file and as keys of the export settings map.
// The writer saves the map's keys as attribute names, so a key outside this list would be written
// but not read back.
const char* const exportKeys[] = {"videoFormat",    "videoQuality",    "slowMotion",    "loop",
                                  "slowMotionLoop", "slowMotionOrder", "titleDuration", "titleColor",
                                  "textOriH",       "textOriV"};

} // namespace

QString kespCConfigLoader::mainConfigFilePath()
{
    // Beside the data location, computed from the path alone: the folder
    // must stay the same before and after its parent is first created, or a
    // file written on a fresh account would not be found at the next start.
    const QString data = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DataLocation));
    // absolutePath() drops the last part of the path without needing it on disk: ".../velmora/app"
    // gives ".../velmora" and so ".../velmora/kesp/kespConfig.cfg". With no data location the
    // parent stays empty and the result is "/kesp/kespConfig.cfg".
    QString parent;
    if (!data.isEmpty())
        parent = QFileInfo(data).absolutePath();
    return QDir::fromNativeSeparators(parent + QStringLiteral("/kesp") + QStringLiteral("/kespConfig.cfg"));
}

kespCConfigLoader::kespCConfigLoader()
    : kespCConfigLoader(mainConfigFilePath())
{
}

kespCConfigLoader::kespCConfigLoader(QString path)
    : QObject(nullptr)
    , m_path(path)
    , m_config(new kespCConfig())
    , m_document(new QDomDocument())
    , m_log(new kespCLogService())
{
    // Must come last, as reading uses the configuration, the document and the log created above.
    read();
}

kespCConfigLoader::~kespCConfigLoader()
{
    // m_config is left alone because getConfig() hands it to the caller.
    delete m_log;
    delete m_document;
}

kespCConfig* kespCConfigLoader::getConfig()
{
    return m_config;
}

void kespCConfigLoader::read()
{
    if (!openConfigurationDatabase()) {
        m_log->createMessage(kespILogService::FATAL, QStringLiteral("Configurationsparameter konnten nicht aus datei ")
                                                         + m_path + QStringLiteral("gelesen werden"));
        return;
    }
    loadConfiguration();
}

bool kespCConfigLoader::openConfigurationDatabase()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_log->createMessage(kespILogService::FATAL, QStringLiteral("Fehler beim Lesen der Datei"));
        return false;
    }
    const bool parsed = kespCXmlDepthGuard::setContent(*m_document, file.readAll());
    file.close();
    if (!parsed) {
        m_log->createMessage(kespILogService::FATAL, QStringLiteral("Fehler beim Erstellen des XML Dokuments"));
        return false;
    }
    return true;
}

bool kespCConfigLoader::loadConfiguration()
{
    // Before a successful parse the root is a null element with an empty tag name, so such a call
    // ends at the check below.
    const QDomElement root = m_document->documentElement();
    if (root.tagName() != QLatin1String("kespConfigurationParameters")) {
        m_log->createMessage(kespILogService::FATAL, QStringLiteral("root is not kespConfigurationParameters"));
        return false;
    }
    // Collected in a local variable and set once after the loop; a file without a kespLanguage
    // element therefore selects German.
    int language = kespIConstants::GERMAN;
    // Comments and text between the elements become null elements through toElement(), and their
    // empty tag name matches no branch. When two elements set the same value, as kespTagging and
    // kespLoopTags do, the later one in the file wins.
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling())
        applyElement(node.toElement(), language);
    m_config->setProgramLanguage(kespIConstants::PROGRAMLANGUAGE(language));
    return true;
}

void kespCConfigLoader::applyElement(const QDomElement& e, int& language)
{
    const QString tag = e.tagName();
    if (tag == QLatin1String("kespUpdate")) {
        m_config->setSkipUpdateVersion(e.attribute(QStringLiteral("skipVersion"), QString()));
    } else if (tag == QLatin1String("kespLanguage")) {
        // A missing attribute means German, but a code that matches none of the branches leaves
        // the language as it was.
        const QString text = e.attribute(QStringLiteral("language"), QStringLiteral("GER"));
        if (text == QLatin1String("GER"))
            language = kespIConstants::GERMAN;
        else if (text == QLatin1String("ENG"))
            language = kespIConstants::ENGLISH;
        else if (text == QLatin1String("SWE"))
            language = kespIConstants::SWEDISH;
        else if (text == QLatin1String("FRA"))
            language = kespIConstants::FRENCH;
        else if (text == QLatin1String("DK"))
            language = kespIConstants::DANISH;
        else if (text == QLatin1String("SPA"))
            language = kespIConstants::SPANISH;
    } else if (tag == QLatin1String("kespDefaultProjectPath")) {
        m_config->setDefaultProjectPath(e.attribute(QStringLiteral("path"), QString()));
    } else if (tag == QLatin1String("kespDefaultScreenShotPath")) {
        m_config->setDefaultScreenShotPath(e.attribute(QStringLiteral("path"), QString()));
    } else if (tag == QLatin1String("kespDefaultVideoExportPath")) {
        m_config->setDefaultVideoExportPath(e.attribute(QStringLiteral("path"), QString()));
    } else if (tag == QLatin1String("kespDefaultVideoPath")) {
        m_config->setDefaultVideoPath(e.attribute(QStringLiteral("path"), QString()));
    } else if (tag == QLatin1String("kespNimbTagTimeBorders")) {
        m_config->setNimbTagBorders(bordersOf(e, QStringLiteral("-3000")));
    } else if (tag == QLatin1String("kespShortCutOneBorders")) {
        m_config->setShortCutOneBorders(bordersOf(e, QStringLiteral("-10000")));
    } else if (tag == QLatin1String("kespShortCutTwoBorders")) {
        m_config->setShortCutTwoBorders(bordersOf(e, QStringLiteral("-15000")));
    } else if (tag == QLatin1String("kespSeekStepValue")) {
        m_config->setSeekStep(intAttribute(e, QStringLiteral("seekStep"), QStringLiteral("4000")));
    } else if (tag == QLatin1String("kespUseOpenGL")) {
        // An element without the attribute switches OpenGL off, whereas a file without the element
        // keeps the default of true.
        m_config->setUseOpenGL(flagAttribute(e, QStringLiteral("useOpenGL"), QStringLiteral("0")));
    } else if (tag == QLatin1String("kespTagging")) {
        m_config->setGridShowFullPlayerInfo(flagAttribute(e, QStringLiteral("showFullPlayerInfo"), QStringLiteral("1")));
        m_config->setShowTagColors(flagAttribute(e, QStringLiteral("showTagColors"), QStringLiteral("1")));
        m_config->setLoopTags(flagAttribute(e, QStringLiteral("loopTags"), QStringLiteral("1")));
        m_config->setEditTagByDoubleClick(flagAttribute(e, QStringLiteral("editByDoubleClick"), QStringLiteral("0")));
    } else if (tag == QLatin1String("kespLoopTags")) {
        m_config->setLoopTags(flagAttribute(e, QStringLiteral("loopTags"), QStringLiteral("1")));
    } else if (tag == QLatin1String("kespVideoPlayer")) {
        // Text other than the two names tested, and likewise a missing attribute, selects 2, the
        // type saved as "mpv".
        const QString type = e.attribute(QStringLiteral("playerType"), QStringLiteral("mpv"));
        if (type == QLatin1String("vlc_new"))
            m_config->setPlayerType(1);
        else if (type == QLatin1String("ffmpeg_new"))
            m_config->setPlayerType(0);
        else
            m_config->setPlayerType(2);
        m_config->setUseANGLE(flagAttribute(e, QStringLiteral("useANGLE"), QStringLiteral("1")));
        m_config->setScrollByWheel(flagAttribute(e, QStringLiteral("scrollByWheel"), QStringLiteral("1")));
    } else if (tag == QLatin1String("kespExport")) {
        const QString title = e.attribute(QStringLiteral("titleBackground"), QString());
        if (namesExistingEntry(title))
            m_config->setTitleBackgroundPath(title);
        const QString splitter = e.attribute(QStringLiteral("splitterBackground"), QString());
        if (namesExistingEntry(splitter))
            m_config->setSplitterBackgroundPath(splitter);
        QMap<QString, int> settings;
        for (const char* key : exportKeys) {
            const QString name = QString::fromLatin1(key);
            // -1 marks a missing key, and other negative values are dropped with it: loop="0" is
            // stored, slowMotion="-5" is not.
            const int value = intAttribute(e, name, QStringLiteral("-1"));
            if (value >= 0)
                settings.insert(name, value);
        }
        m_config->setExportSettings(settings);
    }
}
