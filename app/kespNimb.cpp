#include "kespNimb.h"

#include "kespCConfigLoader.h"
#include "kespCEndSignals.h"
#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCLogService.h"
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCSingleApplication.h"
#include "kespCEasyVideoWidget.h"
#include "kespIPathConfig.h"
#include "kespCVideoFileTypes.h"
#include "kespPlayerNotice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtEndian>

#include <clocale>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {
int startupPumpMs = 500;
void (*startupPumpHook)() = nullptr;
bool soleInstance = false;
// A path is short; anything longer is not from our second start.
const int handOverLimit = 64 * 1024;
const int handOverHeader = 4;

// The atoms of a close request on the X display Qt uses; the numbers are
// the server's, so a connection of our own asks for them.
bool internCloseAtoms(quint32* protocols, quint32* deleteWindow)
{
    const QByteArray display = qgetenv("DISPLAY");
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    bool ok = !xcb_connection_has_error(connection);
    if (ok) {
        const xcb_intern_atom_cookie_t cookies[2] = {xcb_intern_atom(connection, 0, 12, "WM_PROTOCOLS"),
                                                     xcb_intern_atom(connection, 0, 16, "WM_DELETE_WINDOW")};
        quint32* atoms[2] = {protocols, deleteWindow};
        for (int i = 0; i < 2; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            ok = ok && reply && reply->atom != XCB_ATOM_NONE;
            *atoms[i] = reply ? reply->atom : 0;
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return ok;
}

// The file choosers are children of our dialogs and would take over their
// style sheets (dark blue text on a transparent, so black, window; button
// labels in the colour of the button): their own sheet puts Qt's plain look
// back, which wins over anything inherited.
const char fileDialogSheet[] =
    "QFileDialog {border: none;}"
    "QWidget {background-color: palette(window); color: palette(window-text); border-radius: 0px;}"
    "QAbstractItemView, QComboBox, QLineEdit {background-color: palette(base); color: palette(text);}"
    "QAbstractItemView::item:selected {background-color: palette(highlight); color: palette(highlighted-text);}"
    "QLineEdit {border: 1px solid palette(mid); padding: 1px;}"
    "QPushButton {background-color: palette(button); color: palette(button-text); border: 1px solid palette(mid);"
    " border-radius: 3px; padding: 4px 12px;}"
    "QPushButton:hover {background-color: palette(light);}"
    "QPushButton:pressed {background-color: palette(midlight); border: 1px solid palette(dark);}"
    "QPushButton:disabled {background-color: palette(button); color: palette(mid); border: 1px solid palette(midlight);}";

// Qt's own dialogs (the file choosers) speak German like the rest.
void installQtTranslations(QCoreApplication* app)
{
    auto* translator = new QTranslator(app);
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (translator->load(QStringLiteral("qtbase_de"), folder)) {
        app->installTranslator(translator);
        return;
    }
    delete translator;
    kespCLogService log;
    log.createMessage(kespILogService::WARNING,
                      QStringLiteral("Deutsche Qt-Übersetzungen fehlen (qtbase_de in ") + folder
                          + QStringLiteral("), Qt-Dialoge erscheinen englisch"));
}
}

void kespNimb::setSoleInstance(bool sole)
{
    soleInstance = sole;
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

    // main() installed the handlers; from here on their signals reach the
    // event loop, also one that came before: during start-up it cuts
    // start-up short.
    m_endSignals = new kespCEndSignals(this);
    connect(m_endSignals, &kespCEndSignals::endRequested, this, &kespNimb::endBySignal);

    setOrganizationName(QStringLiteral("velmora"));
    setApplicationName(QStringLiteral("kespOrbel"));
    setApplicationDisplayName(QStringLiteral("kespOrbel"));
    setApplicationVersion(QStringLiteral("%1.%2.%3").arg(2).arg(6).arg(29));
    installQtTranslations(this);
    // Sees every object's events: file choosers get their readable look, and
    // the main window's close ends the program.
    installEventFilter(this);
    if (platformName() == QLatin1String("xcb")) {
        if (internCloseAtoms(&m_wmProtocols, &m_wmDeleteWindow)) {
            installNativeEventFilter(this);
        } else {
            kespCLogService log;
            log.createMessage(kespILogService::WARNING,
                              QStringLiteral("Schließen des Fensters bei offenem Dialog nicht möglich"));
        }
    }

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
    if (soleInstance)
        removeLeftWorkFolders();

    // File-open events delivered now are only stored: the view comes later.
    // The loop sleeps until an event or the end of the pump comes.
    if (startupPumpHook)
        startupPumpHook();
    if (!m_ending) {
        QEventLoop pump;
        QTimer::singleShot(startupPumpMs, &pump, &QEventLoop::quit);
        pump.exec();
    }
    if (m_ending)
        return;

    const kespIConstants::KESPSPORTS sport = getKespSports();
    m_mainVideoView = new kespCEasyVideoWidget(sport, m_dataModel, m_controller, m_mainWindow);
    m_mainWindow->setCentralWidget(m_mainVideoView);
    m_mainWindow->setMinimumSize(1024, 768);
    m_mainWindow->showMaximized();

    if (argc > 1 && argv[1]) {
        // The name's bytes as the file system has them (see main()).
        const QString argument = QFile::decodeName(argv[1]);
        const QString local = kespCSafePaths::toLocalPath(argument);
        if (local.isEmpty())
            kespOpenableVideoFile(m_mainWindow, argument); // says why nothing opens
        else
            m_pendingFile = local;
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

void kespNimb::endBySignal(int signalNumber)
{
    kespCLogService log;
    log.createMessage(kespILogService::INFO, QStringLiteral("Signal %1: Programm wird beendet").arg(signalNumber));
    endProgram();
}

void kespNimb::requestEnd()
{
    if (m_ending || m_endRequested)
        return;
    m_endRequested = true;
    kespCLogService log;
    log.createMessage(kespILogService::INFO, QStringLiteral("Fenster geschlossen: Programm wird beendet"));
    // A child run that holds the GUI thread (a frame grab) ends now; a
    // timer, which such a wait does not serve (a posted call it would), does
    // the rest once the run has returned.
    kespStopChildProcesses();
    auto* later = new QTimer(this);
    later->setSingleShot(true);
    connect(later, &QTimer::timeout, this, [this, later] {
        later->deleteLater();
        if (!m_ending)
            endProgram();
    });
    later->start(0);
}

bool kespNimb::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(result)
    if (eventType != "xcb_generic_event_t" || !message || !m_mainWindow || !m_wmDeleteWindow)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* request = static_cast<const xcb_client_message_event_t*>(message);
    if (request->format != 32 || request->type != m_wmProtocols || request->data.data32[0] != m_wmDeleteWindow)
        return false;
    const WId window = m_mainWindow->internalWinId();
    if (!window || request->window != window)
        return false;
    requestEnd();
    return true;
}

void kespNimb::endProgram()
{
    m_ending = true;
    // Whatever child runs now is not waited for; a frame grab that holds the
    // window up ends at once.
    kespStopChildProcesses();
    closeAllWindows();
    quit();
}

bool kespNimb::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show) {
        auto* chooser = qobject_cast<QFileDialog*>(watched);
        if (chooser && chooser->styleSheet().isEmpty())
            chooser->setStyleSheet(QString::fromLatin1(fileDialogSheet));
    }
    // After the close has been handled: a window that stays open (an
    // export's outcome) would keep the program running without its window.
    if (watched == m_mainWindow && e->type() == QEvent::Close) {
        QTimer::singleShot(0, this, [this] {
            if (m_mainWindow && !m_mainWindow->isVisible() && !m_ending)
                endProgram();
        });
    }
    return QApplication::eventFilter(watched, e);
}

void kespNimb::removeLeftWorkFolders()
{
    // This process holds the guard: no other run can still work in them.
    const QStringList removed =
        kespCStdTempFolderConfig::removeLeftRunFolders(kespCStdTempFolderConfig::getInstance()->getPath());
    if (removed.isEmpty())
        return;
    kespCLogService log;
    log.createMessage(kespILogService::INFO,
                      QStringLiteral("Arbeitsordner früherer Läufe entfernt: ") + removed.join(QStringLiteral(", ")));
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
    // An export that has not said it is made never will: it leaves nothing,
    // also one that did not end in time and was still copying.
    endDeliveries();
}

void kespNimb::endDeliveries()
{
    const QStringList removed = kespCSafePaths::endDeliveries();
    if (removed.isEmpty())
        return;
    kespCLogService log;
    log.createMessage(kespILogService::INFO, QStringLiteral("Nicht gemeldetes Exportvideo beim Programmende entfernt: ")
                                                 + removed.join(QStringLiteral(", ")));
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
    socket.write(handOverMessage(local));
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

QByteArray kespNimb::handOverMessage(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray message(handOverHeader, '\0');
    qToBigEndian<quint32>(quint32(name.size()), message.data());
    return message + name;
}

QString kespNimb::pathOfHandOverMessage(const QByteArray& message)
{
    if (message.size() < handOverHeader)
        return QString();
    const quint32 length = qFromBigEndian<quint32>(message.constData());
    if (length == 0 || length > quint32(handOverLimit) || quint32(message.size() - handOverHeader) != length)
        return QString();
    return QFile::decodeName(message.mid(handOverHeader));
}

void kespNimb::slotConnectionEstablished()
{
    if (!m_localServer)
        return;
    while (QLocalSocket* connection = m_localServer->nextPendingConnection()) {
        // The sender writes one message and goes; a connection that says
        // nothing for long, or too much, is dropped.
        auto* buffer = new QByteArray();
        connect(connection, &QObject::destroyed, this, [buffer] { delete buffer; });
        QTimer::singleShot(handOverTimeoutMs, connection, &QLocalSocket::abort);
        connect(connection, &QLocalSocket::readyRead, this, [connection, buffer] {
            buffer->append(connection->readAll());
            if (buffer->size() > handOverHeader + handOverLimit)
                connection->abort();
        });
        connect(connection, &QLocalSocket::disconnected, this, [this, connection, buffer] {
            buffer->append(connection->readAll());
            connection->deleteLater();
            takeHandedOverFile(*buffer);
        });
    }
}

void kespNimb::takeHandedOverFile(const QByteArray& data)
{
    if (data.isEmpty())
        return;
    kespCLogService log;
    const QString path = pathOfHandOverMessage(data);
    if (path.isEmpty()) {
        // Cut short, or not from our second start: no part of it is a path.
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Nachricht eines zweiten Starts nicht lesbar, verworfen (%1 Bytes)")
                              .arg(data.size()));
        return;
    }
    if (!kespCVideoFileTypes::accepts(path)) {
        refuseHandedOverFile(path);
        return;
    }
    log.createMessage(kespILogService::INFO, QStringLiteral("Datei von einem zweiten Start: ") + path);
    // The same road as the desktop's open-file event; posted, so that it
    // also waits for the view while start-up runs.
    QCoreApplication::postEvent(this, new QFileOpenEvent(path));
    emit showUp();
}

void kespNimb::refuseHandedOverFile(const QString& path)
{
    kespCLogService log;
    log.createMessage(kespILogService::WARNING, QStringLiteral("Datei von einem zweiten Start nicht geöffnet: ") + path);
    // The user started the program with the file and waits for it: the
    // window tells why nothing opens, as it does for a first start.
    emit showUp();
    kespShowPlayerNotice(m_mainWindow, kespCVideoFileTypes::refusalText(path, kespCVideoFileTypes::NotAVideo));
}
