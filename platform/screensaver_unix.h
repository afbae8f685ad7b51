#ifndef SCREENSAVER_UNIX_H
#define SCREENSAVER_UNIX_H

#include "screensaver.h"

#include <QDBusInterface>

class QDBusPendingCallWatcher;

// The screen saver over the freedesktop screen-saver service (session bus)
// and power and log-off over login1 (system bus).
class ScreenSaverUnix : public ScreenSaver
{
    Q_OBJECT
public:
    explicit ScreenSaverUnix(QObject* parent = nullptr);

    // Asks login1 synchronously which power actions it allows.
    QSet<Ability> abilities() override;

public slots:
    // Sent only while neither inhibiting nor waiting for an Inhibit answer.
    void inhibitSaver(const QString& reason) override;
    // Sent only while inhibiting.
    void uninhibitSaver() override;
    void launchSaver() override;
    void lockScreen() override;
    // The three power requests are sent only while inhibiting.
    void hibernateSystem() override;
    void suspendSystem() override;
    void shutdownSystem() override;
    void logOff() override;

private slots:
    void dbusScreensaver_inhibit(QDBusPendingCallWatcher* call);
    void dbusScreensaver_uninhibit(QDBusPendingCallWatcher* call);
    void dbusScreensaver_launch(QDBusPendingCallWatcher* call);
    void dbusScreensaver_lock(QDBusPendingCallWatcher* call);
    void dbusLogin_hibernate(QDBusPendingCallWatcher* call);
    void dbusLogin_suspend(QDBusPendingCallWatcher* call);
    void dbusLogin_shutdown(QDBusPendingCallWatcher* call);
    void dbusLoginSelf_logoff(QDBusPendingCallWatcher* call);

private:
    void send(QDBusInterface& iface, const QString& method, const QVariantList& args,
              void (ScreenSaverUnix::*resultSlot)(QDBusPendingCallWatcher*));
    // Emits success or failed(what) for an answer whose content is not read.
    void finish(QDBusPendingCallWatcher* call, Ability what, void (ScreenSaver::*success)());

    QDBusInterface screenSaverInterface;
    QDBusInterface loginManagerInterface;
    QDBusInterface loginUserInterface;
    quint32 inhibitCookie = 0;
    bool inhibitPending = false;
};

#endif // SCREENSAVER_UNIX_H
