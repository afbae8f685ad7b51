#include "kespNimb.h"

#include "kespCConfigLoader.h"
#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCLogService.h"
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCSafePaths.h"
#include "kespCSingleApplication.h"
#include "kespCEasyVideoWidget.h"
#include "kespIPathConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <clocale>

namespace {
int startupPumpMs = 500;
void (*startupPumpHook)() = nullptr;
// A path is short; anything longer is not from our second start.
const int handOverLimit = 64 * 1024;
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

    // Before the pump, so that a file a second start sends meanwhile waits
    // as a file-open event would.
    listenForSecondStarts();

    m_mainWindow = new QMainWindow(nullptr);
    // A file from a second start brings the window to the front.
    connect(this, &kespNimb::showUp, m_mainWindow, [this] {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    });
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
    m_mainVideoView = new kespCEasyVideoWidget(sport, m_dataModel, m_controller, m_mainWindow);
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
    closeDown();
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
    // During start-up the file waits for the view.
    if (!m_mainVideoView || m_pendingFile.isEmpty())
        return;
    const QString file = m_pendingFile;
    m_pendingFile.clear();
    m_handedFile = file;
    m_mainVideoView->playVideoFile(file);
}

void kespNimb::closeDown()
{
    // The application object itself stays to the end of the process; what
    // runs threads and holds files goes now: the view with the player and
    // its libmpv thread (drawing ends, its grabbed frames go), and the
    // socket of the hand-over.
    if (m_localServer)
        m_localServer->close();
    delete m_mainWindow;
    m_mainWindow = nullptr;
    m_mainVideoView = nullptr;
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

QString kespNimb::localServerName()
{
    // The runtime folder belongs to the user alone (mode 0700); without one
    // the temporary folder takes the socket, which is then made user-only.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QString key = kespCSingleApplication::generateKeyHash(kespCSingleApplication::applicationKey(),
                                                                QStringLiteral("_localServerKey"));
    return folder + QStringLiteral("/kespOrbel-") + key.left(16);
}

void kespNimb::listenForSecondStarts()
{
    m_localServer = new QLocalServer(this);
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer, &QLocalServer::newConnection, this, &kespNimb::slotConnectionEstablished);
    const QString name = localServerName();
    if (!m_localServer->listen(name)) {
        QLocalServer::removeServer(name);
        if (!m_localServer->listen(name)) {
            kespCLogService log;
            log.createMessage(kespILogService::WARNING,
                              QStringLiteral("Zweite Starts können keine Dateien übergeben: ")
                                  + m_localServer->errorString());
        }
    }
}

bool kespNimb::handOverToRunningInstance(const QString& argument, int waitMs)
{
    kespCLogService log;
    const QString local = kespCSafePaths::toLocalPath(argument);
    if (local.isEmpty() || !QFileInfo(local).isFile()) {
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Keine vorhandene lokale Datei, nichts übergeben: ") + argument);
        return false;
    }
    // The running instance may have the guard but not listen yet.
    QElapsedTimer waited;
    waited.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(localServerName());
        if (socket.waitForConnected(500))
            break;
        socket.abort();
        if (waited.elapsed() >= waitMs) {
            log.createMessage(kespILogService::WARNING,
                              QStringLiteral("Laufende Instanz nicht erreichbar, Datei nicht übergeben: ") + local);
            return false;
        }
        QThread::msleep(100);
    }
    socket.write(local.toUtf8() + '\n');
    bool sent = socket.waitForBytesWritten(2000);
    while (sent && socket.bytesToWrite() > 0)
        sent = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(2000);
    if (!sent)
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Datei konnte nicht übergeben werden: ") + socket.errorString());
    return sent;
}

void kespNimb::slotConnectionEstablished()
{
    if (!m_localServer)
        return;
    while (QLocalSocket* connection = m_localServer->nextPendingConnection()) {
        // The sender writes one line and goes; a connection that says
        // nothing for long, or too much, is dropped.
        auto* buffer = new QByteArray();
        connect(connection, &QObject::destroyed, this, [buffer] { delete buffer; });
        QTimer::singleShot(5000, connection, &QLocalSocket::abort);
        connect(connection, &QLocalSocket::readyRead, this, [connection, buffer] {
            buffer->append(connection->readAll());
            if (buffer->size() > handOverLimit) {
                buffer->clear();
                connection->abort();
            }
        });
        connect(connection, &QLocalSocket::disconnected, this, [this, connection, buffer] {
            buffer->append(connection->readAll());
            const QByteArray data = buffer->size() > handOverLimit ? QByteArray() : *buffer;
            connection->deleteLater();
            takeHandedOverFile(data);
        });
    }
}

void kespNimb::takeHandedOverFile(const QByteArray& data)
{
    const int end = data.indexOf('\n');
    if (end <= 0)
        return;
    const QString path = QString::fromUtf8(data.left(end));
    kespCLogService log;
    log.createMessage(kespILogService::INFO, QStringLiteral("Datei von einem zweiten Start: ") + path);
    // The same road as the desktop's open-file event; posted, so that it
    // also waits for the view while start-up runs.
    QCoreApplication::postEvent(this, new QFileOpenEvent(path));
    emit showUp();
}
