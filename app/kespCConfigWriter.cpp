/*
 * Builds an XML document from a configuration and saves it, all within the constructor.
 * createConfigDocument starts a new document with a timestamped root, createConfigData hangs the
 * groups of settings under it, and writeConfigDocumentToXml passes the result to kespCXmlFileSaver
 * and clears leftovers once that has worked. The configuration is read but not owned, and
 * isWritten() tells the outcome. Element names, attribute names and text codes form the format
 * that kespCConfigLoader reads, so a change here needs the same change there.
 */
#include "kespCConfigWriter.h"

#include "kespCConfigLoader.h"
#include "kespCLogService.h"
#include "kespCXmlFileSaver.h"
#include "kespIConfig.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

namespace {

// Counterpart of the language branch in kespCConfigLoader::applyElement. German has no case of its
// own: it shares the default with values that are not in the list.
QString languageText(int language)
{
    switch (language) {
    case kespIConstants::ENGLISH:
        return QStringLiteral("ENG");
    case kespIConstants::FRENCH:
        return QStringLiteral("FRA");
    case kespIConstants::SPANISH:
        return QStringLiteral("SPA");
    case kespIConstants::DANISH:
        return QStringLiteral("DK");
    case kespIConstants::SWEDISH:
        return QStringLiteral("SWE");
    default:
        return QStringLiteral("GER");
    }
}

// The codes must mirror the loader's: 1 and "vlc_new", 2 and "mpv", 0 and "ffmpeg_new". Another
// number, say 7, is saved as "ffmpeg_new" and so comes back as 0.
QString playerTypeText(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("vlc_new");
    case 2:
        return QStringLiteral("mpv");
    default:
        return QStringLiteral("ffmpeg_new");
    }
}

// The loader accepts just the number 1 as true, so the words true and false would both be read as
// off.
QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

kespCConfigWriter::kespCConfigWriter(kespIConfig* config)
    : kespCConfigWriter(config, kespCConfigLoader::mainConfigFilePath())
{
}

kespCConfigWriter::kespCConfigWriter(kespIConfig* config, QString path)
    : m_config(config)
    , m_path(path)
    , m_log(new kespCLogService())
    , m_document(nullptr)
    , m_written(false)
{
    // Runs after the fields are set, since writing uses the log and raises m_written from its
    // initial false.
    write();
}

kespCConfigWriter::~kespCConfigWriter()
{
    delete m_log;
    delete m_document;
}

void kespCConfigWriter::write()
{
    if (!m_config) {
        m_log->createMessage(kespILogService::FATAL, QStringLiteral("Keine Konfiguration zum Schreiben vorhanden."));
        return;
    }
    createConfigDocument();
    writeConfigDocumentToXml();
}

void kespCConfigWriter::createConfigDocument()
{
    // A repeated call starts over; without this delete the earlier document would leak. m_root has
    // to be created anew as well, because it would still refer to the old document.
    delete m_document;
    m_document = new QDomDocument();
    m_root = m_document->createElement(QStringLiteral("kespConfigurationParameters"));
    m_root.setAttribute(QStringLiteral("timestamp"), QDateTime::currentDateTime().toString(Qt::ISODate));
    m_document->appendChild(m_root);
    createConfigData();
}

// QDomElement is a handle to shared data, so attributes set on the returned copy end up in the
// document. Needs m_document and m_root from createConfigDocument.
QDomElement kespCConfigWriter::element(const QString& name)
{
    QDomElement e = m_document->createElement(name);
    m_root.appendChild(e);
    return e;
}

void kespCConfigWriter::createConfigData()
{
    element(QStringLiteral("kespUpdate")).setAttribute(QStringLiteral("skipVersion"), m_config->getSkipUpdateVersion());
    element(QStringLiteral("kespLanguage"))
        .setAttribute(QStringLiteral("language"), languageText(m_config->getProgramLanguage()));
    element(QStringLiteral("kespDefaultProjectPath"))
        .setAttribute(QStringLiteral("path"), m_config->getDefaultProjectPath());
    element(QStringLiteral("kespDefaultScreenShotPath"))
        .setAttribute(QStringLiteral("path"), m_config->getDefaultScreenShotPath());
    element(QStringLiteral("kespDefaultVideoExportPath"))
        .setAttribute(QStringLiteral("path"), m_config->getDefaultVideoExportPath());
    element(QStringLiteral("kespDefaultVideoPath")).setAttribute(QStringLiteral("path"), m_config->getDefaultVideoPath());

    const struct {
        const char* name;
        kespTimeBorders* borders;
    } bordersTable[] = {{"kespNimbTagTimeBorders", m_config->getNimbTagTimeBorders()},
                        {"kespShortCutOneBorders", m_config->getShortCutOneBorders()},
                        {"kespShortCutTwoBorders", m_config->getShortCutTwoBorders()}};
    for (const auto& b : bordersTable) {
        QDomElement e = element(QString::fromLatin1(b.name));
        // Works on a copy, so that a null pointer from some other kespIConfig implementation is
        // written as startTime 0 and endTime 0.
        const kespTimeBorders pair = b.borders ? *b.borders : kespTimeBorders(0, 0);
        e.setAttribute(QStringLiteral("startTime"), QString::number(pair.first));
        e.setAttribute(QStringLiteral("endTime"), QString::number(pair.second));
    }

    element(QStringLiteral("kespSeekStepValue"))
        .setAttribute(QStringLiteral("seekStep"), QString::number(m_config->getSeekStep()));
    element(QStringLiteral("kespUseOpenGL")).setAttribute(QStringLiteral("useOpenGL"), flagText(m_config->useOpenGL()));

    QDomElement tagging = element(QStringLiteral("kespTagging"));
    tagging.setAttribute(QStringLiteral("showFullPlayerInfo"), flagText(m_config->getGridShowFullPlayerInfo()));
    tagging.setAttribute(QStringLiteral("showTagColors"), flagText(m_config->isShowTagColors()));
    // The loop flag is written at this one place; the loader also understands a separate
    // kespLoopTags element.
    tagging.setAttribute(QStringLiteral("loopTags"), flagText(m_config->isLoopTags()));
    tagging.setAttribute(QStringLiteral("editByDoubleClick"), flagText(m_config->editTagByDoubleClick()));

    QDomElement player = element(QStringLiteral("kespVideoPlayer"));
    player.setAttribute(QStringLiteral("playerType"), playerTypeText(m_config->getPlayerType()));
    player.setAttribute(QStringLiteral("useANGLE"), flagText(m_config->useANGLE()));
    player.setAttribute(QStringLiteral("scrollByWheel"), flagText(m_config->isScrollByWheel()));

    QDomElement exportElement = element(QStringLiteral("kespExport"));
    // An empty background path is omitted, which the loader treats the same as an empty attribute.
    if (!m_config->getTitleBackgroundPath().isEmpty())
        exportElement.setAttribute(QStringLiteral("titleBackground"), m_config->getTitleBackgroundPath());
    if (!m_config->getSplitterBackgroundPath().isEmpty())
        exportElement.setAttribute(QStringLiteral("splitterBackground"), m_config->getSplitterBackgroundPath());
    // Held in a local because getExportSettings() returns by value: iterators taken from two
    // separate calls would belong to different maps.
    const QMap<QString, int> settings = m_config->getExportSettings();
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        exportElement.setAttribute(it.key(), QString::number(it.value()));
}

void kespCConfigWriter::writeConfigDocumentToXml()
{
    if (!m_document)
        return;
    kespCXmlFileSaver::addDeclaration(*m_document);
    QString reason;
    const kespCXmlFileSaver::Result result = kespCXmlFileSaver::save(*m_document, m_path, &reason);
    if (result != kespCXmlFileSaver::SAVED) {
        // The live file has not been touched.
        const QString text = result == kespCXmlFileSaver::WRITE_FAILED
                                 ? QStringLiteral("Config-Datei konnte nicht geschrieben werden.")
                                 : QStringLiteral("Config-Datei konnte nicht geöffnet werden.");
        m_log->createMessage(kespILogService::FATAL, text);
        qDebug().noquote() << m_path + QStringLiteral(": ") + reason;
        return;
    }
    // Set before the cleanup, as a leftover that cannot be deleted does not change what the live
    // file holds.
    m_written = true;

    // Earlier versions replaced the file through a ".temp" file and a ".bak"
    // backup; a failed run could leave them behind. After a good write the
    // live file is the only copy, as it was after their own good writes.
    const QString backup = m_path + QStringLiteral(".bak");
    if (QFile::exists(backup)) {
        if (QFile::remove(backup))
            qDebug().noquote() << ".bak of configFile removed!";
        else
            qDebug().noquote() << "Deleting .bak of configFile failed!";
    }
    // No existence check is needed: remove() just returns false when the file is absent.
    QFile::remove(m_path + QStringLiteral(".temp"));
    qDebug().noquote() << "configFile successfully updated!!";
}
