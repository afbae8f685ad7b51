#ifndef KESPNIMB_H
#define KESPNIMB_H

#include <QApplication>
#include <QString>

#include "kespIConstants.h"

class QLocalServer;
class kespCEasyController;
class kespCEasyDataModel;
class kespCNimbConfig;
class kespIConfig;
class QMainWindow;
class kespCEasyVideoWidget;

// The application object: brings the application up in its constructor and
// afterwards hands videos that the desktop asks it to open to the main view.
class kespNimb : public QApplication
{
    Q_OBJECT
public:
    kespNimb(int& argc, char** argv);
    ~kespNimb() override;

    bool event(QEvent* e) override;

    // After the event loop: tears down the main window with the view and
    // the player, and stops listening for second starts.
    void closeDown();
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

    // Mainly for tests: how long the start-up event pump runs (default 500).
    static void setStartupPumpMs(int ms);
    // Mainly for tests: called once as the start-up event pump begins.
    static void setStartupPumpHook(void (*hook)());

signals:
    void showUp();

private slots:
    void slotConnectionEstablished();

private:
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
};

#endif // KESPNIMB_H
