#ifndef KESPNIMB_H
#define KESPNIMB_H

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QString>

#include "kespIConstants.h"

class QLocalServer;
class kespCEndSignals;
class kespCEasyController;
class kespCEasyDataModel;
class kespCNimbConfig;
class kespIConfig;
class QMainWindow;
class kespCEasyVideoWidget;

// The application object: brings the application up in its constructor and
// afterwards hands videos that the desktop asks it to open to the main view.
class kespNimb : public QApplication, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    kespNimb(int& argc, char** argv);
    ~kespNimb() override;

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The window manager's close request of the main window (its close
    // button, Alt+F4), taken before Qt would drop it: Qt ignores it while a
    // modal window (an export's progress or outcome, a message box, a
    // dialog) blocks the main window, and cannot see it while a frame grab
    // holds the GUI thread.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // After the event loop: tears down the main window with the view and
    // the player (a running export is cancelled, its child killed), and
    // stops listening for second starts.
    void closeDown();
    // The program is ending: closing the main window, SIGTERM, SIGINT or
    // SIGHUP asked for it. main() then runs no event loop any more.
    bool isEnding() const { return m_ending; }
    // Ends the program as closing its window does: every window closes (a
    // running export's progress window cancels it) and the event loop ends.
    void endProgram();
    // The main window was asked to close: the children stop at once, and
    // the rest of the end follows once the event loop runs again (a frame
    // grab may still be winding down).
    void requestEnd();

    // main() says so when this process holds the single-instance guard:
    // only then may start-up remove the work folders of earlier runs.
    static void setSoleInstance(bool sole);
    kespCEasyVideoWidget* mainVideoView() const { return m_mainVideoView; }

    // Makes sure the work folder exists.
    bool maintainTemDir();

    // The sport setting with "none" (9) turned into handball.
    kespIConstants::KESPSPORTS getKespSports() const;

    // The sport as stored in the settings (9 when unset).
    static kespIConstants::KESPSPORTS storedSport();

    QString pendingFile() const { return m_pendingFile; }
    // The file last handed to the main view (tests).
    QString handedFile() const { return m_handedFile; }
    // The main configuration and the tactic presets read at start-up, held
    // by the data model; they live as long as the process.
    kespIConfig* kespConfig() const;
    kespCNimbConfig* nimbConfig() const;
    kespCEasyDataModel* dataModel() const { return m_dataModel; }
    kespCEasyController* controller() const { return m_controller; }
    QMainWindow* mainWindow() const { return m_mainWindow; }

    // A second start hands its file to the running instance over a local
    // socket in the user's runtime folder; the running instance opens it as
    // a file-open event. The name is the socket's full path.
    static QString localServerName();
    // The second start's side: sends the file named by the command-line
    // argument (made a local absolute path; it must exist). False when there
    // was nothing to send or no running instance took it (after waitMs).
    static bool handOverToRunningInstance(const QString& argument, int waitMs = 5000);
    // One hand-over message: the path's length in bytes (4 bytes, big
    // endian), then the path in the file system's encoding. Any name a
    // file system allows, line breaks too, arrives as it was.
    static QByteArray handOverMessage(const QString& path);
    // The path in a whole message; empty for anything else (cut short,
    // longer than announced, empty, too long).
    static QString pathOfHandOverMessage(const QByteArray& message);
    // How long a second start may take to say what it has to say.
    static const int handOverTimeoutMs = 5000;

    // Mainly for tests: how long the start-up event pump runs (default 500).
    static void setStartupPumpMs(int ms);
    // Mainly for tests: called once as the start-up event pump begins.
    static void setStartupPumpHook(void (*hook)());

signals:
    void showUp();

private slots:
    void slotConnectionEstablished();

private:
    void endBySignal(int signalNumber);
    // No export is delivered any more; what was not announced goes.
    void endDeliveries();
    // Removes the export and animation work folders that earlier runs left.
    void removeLeftWorkFolders();
    // A second start named a file that is not a video we open.
    void refuseHandedOverFile(const QString& path);
    // Listens for second starts; a stale socket of a killed instance is
    // replaced (this process holds the single-instance guard).
    void listenForSecondStarts();
    // One line from a second start: the path, as a file-open event.
    void takeHandedOverFile(const QByteArray& data);
    // Hands the pending file to the main video view once it can take it.
    void openPendingFile();

    QString m_pendingFile;
    QString m_handedFile;
    kespCEasyDataModel* m_dataModel = nullptr;
    kespCEasyController* m_controller = nullptr;
    QMainWindow* m_mainWindow = nullptr;
    kespCEasyVideoWidget* m_mainVideoView = nullptr;
    QLocalServer* m_localServer = nullptr;
    kespCEndSignals* m_endSignals = nullptr;
    bool m_ending = false;
    bool m_endRequested = false;
    // The X atoms of a window manager's close request (0 without X).
    quint32 m_wmProtocols = 0;
    quint32 m_wmDeleteWindow = 0;
};

#endif // KESPNIMB_H
