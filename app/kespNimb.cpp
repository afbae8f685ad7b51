#include "kespNimb.h"

#include "kespCConfigLoader.h"
#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCLogService.h"
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCSafePaths.h"
#include "kespIPathConfig.h"

#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QMainWindow>
#include <QSettings>

#include <clocale>

namespace {
int startupPumpMs = 500;
void (*startupPumpHook)() = nullptr;
}

void kespNimb::setStartupPumpHook(void (*hook)())
{
    startupPumpHook = hook;
}

void kespNimb::setStartupPumpMs(int ms)
{
    startupPumpMs = ms;
}

kespNimb::kespNimb(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Constructing QApplication set the locale from the environment; libmpv
    // refuses to create a context unless numbers use the C locale.
    std::setlocale(LC_NUMERIC, "C");

    setOrganizationName(QStringLiteral("velmora"));
    setApplicationName(QStringLiteral("kespOrbel"));
    setApplicationDisplayName(QStringLiteral("kespOrbel"));
    setApplicationVersion(QStringLiteral("%1.%2.%3").arg(2).arg(6).arg(29));

    m_mainWindow = new QMainWindow(nullptr);
    m_dataModel = new kespCEasyDataModel();
    m_controller = new kespCEasyController(m_dataModel);

    // The main configuration beside the data location, then the presets;
    // both keep their defaults when a file is missing or broken. The loaders
    // go when the constructor ends; what they read stays with the data model.
    kespCConfigLoader configLoader(kespCConfigLoader::mainConfigFilePath());
    m_dataModel->setKespConfig(configLoader.getConfig());
    kespCNimbConfigLoader nimbLoader;
    m_dataModel->setNimbConfig(nimbLoader.getNimbConfig());

    maintainTemDir();

    // File-open events delivered now are only stored: the view comes later.
    QElapsedTimer pump;
    pump.start();
    if (startupPumpHook)
        startupPumpHook();
    while (pump.elapsed() < startupPumpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, startupPumpMs);

    const kespIConstants::KESPSPORTS sport = getKespSports();
    Q_UNUSED(sport);

    // The main video view takes this place once the player exists.
    m_mainVideoView = new QWidget(m_mainWindow);
    m_mainWindow->setCentralWidget(m_mainVideoView);
    m_mainWindow->setMinimumSize(1024, 768);
    m_mainWindow->showMaximized();

    if (argc > 1 && argv[1]) {
        const QString argument = QString::fromUtf8(argv[1]);
        const QString local = kespCSafePaths::toLocalPath(argument);
        if (local.isEmpty()) {
            kespCLogService log;
            log.createMessage(kespILogService::WARNING,
                              QStringLiteral("Kommandozeilenargument ist keine lokale Datei und wird nicht geöffnet: ")
                                  + argument);
        } else {
            m_pendingFile = local;
        }
    }
    openPendingFile();
}

kespNimb::~kespNimb()
{
    if (m_localServer)
        m_localServer->close();
    delete m_mainWindow;
    delete m_controller;
    // The data model owns neither configuration; nothing else uses them now.
    kespCNimbConfig* presets = nimbConfig();
    kespIConfig* config = kespConfig();
    delete m_dataModel;
    delete presets;
    delete config;
}

kespIConfig* kespNimb::kespConfig() const
{
    return m_dataModel ? m_dataModel->getKespConfig() : nullptr;
}

kespCNimbConfig* kespNimb::nimbConfig() const
{
    return m_dataModel ? m_dataModel->getNimbConfig() : nullptr;
}

void kespNimb::openPendingFile()
{
    // Until the player exists the file stays pending.
    if (!m_viewReady || m_pendingFile.isEmpty())
        return;
    m_pendingFile.clear();
}

bool kespNimb::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(e)->file();
        m_pendingFile = kespCSafePaths::toLocalPath(file);
        if (!m_pendingFile.isEmpty()) {
            openPendingFile();
            return true;
        }
    }
    return QApplication::event(e);
}

bool kespNimb::maintainTemDir()
{
    // An existing folder is left as it is; a link planted there since the
    // path was chosen is not taken for it.
    return kespCStdTempFolderConfig::ensureFolder(kespCStdTempFolderConfig::getInstance()->getPath());
}

kespIConstants::KESPSPORTS kespNimb::storedSport()
{
    const QSettings settings;
    const int value = settings.value(QStringLiteral("sport"), int(kespIConstants::NOTDEFINED)).toInt();
    switch (value) {
    case kespIConstants::SOCCER:
    case kespIConstants::HANDBALL:
    case kespIConstants::BASKETBALL:
    case kespIConstants::WATERPOLO:
    case kespIConstants::HOCKEY:
        return kespIConstants::KESPSPORTS(value);
    default:
        return kespIConstants::NOTDEFINED;
    }
}

kespIConstants::KESPSPORTS kespNimb::getKespSports() const
{
    const kespIConstants::KESPSPORTS sport = storedSport();
    return sport == kespIConstants::NOTDEFINED ? kespIConstants::HANDBALL : sport;
}

void kespNimb::slotConnectionEstablished()
{
    if (!m_localServer)
        return;
    m_localServer->nextPendingConnection();
    emit showUp();
}
