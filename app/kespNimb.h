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
class QWidget;

// The application object: brings the application up in its constructor and
// afterwards hands videos that the desktop asks it to open to the main view.
class kespNimb : public QApplication
{
    Q_OBJECT
public:
    kespNimb(int& argc, char** argv);
    ~kespNimb() override;

    bool event(QEvent* e) override;

    // Makes sure the work folder exists.
    bool maintainTemDir();

    // The sport setting with "none" (9) turned into handball.
    kespIConstants::KESPSPORTS getKespSports() const;

    // The sport as stored in the settings (9 when unset).
    static kespIConstants::KESPSPORTS storedSport();

    QString pendingFile() const { return m_pendingFile; }
    // The main configuration and the tactic presets read at start-up, held
    // by the data model; they live as long as the process.
    kespIConfig* kespConfig() const;
    kespCNimbConfig* nimbConfig() const;
    kespCEasyDataModel* dataModel() const { return m_dataModel; }
    kespCEasyController* controller() const { return m_controller; }
    QMainWindow* mainWindow() const { return m_mainWindow; }

    // Mainly for tests: how long the start-up event pump runs (default 500).
    static void setStartupPumpMs(int ms);
    // Mainly for tests: called once as the start-up event pump begins.
    static void setStartupPumpHook(void (*hook)());

signals:
    void showUp();

private slots:
    void slotConnectionEstablished();

private:
    // Hands the pending file to the main video view once it can take it.
    void openPendingFile();

    QString m_pendingFile;
    kespCEasyDataModel* m_dataModel = nullptr;
    kespCEasyController* m_controller = nullptr;
    QMainWindow* m_mainWindow = nullptr;
    QWidget* m_mainVideoView = nullptr;
    QLocalServer* m_localServer = nullptr;
    bool m_viewReady = false;
};

#endif // KESPNIMB_H
