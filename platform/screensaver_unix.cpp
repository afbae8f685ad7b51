/*
 * Turns requests into asynchronous D-Bus calls and their answers into signals. A public slot hands
 * send() a method name, the arguments and a result slot, and a call watcher ties the answer to
 * that slot. The result slots end in finish(), except the one for Inhibit, which has to read a
 * cookie out of its answer. The cookie and isInhibiting are shared state: uninhibitSaver() needs
 * both. abilities() works differently and waits for its answers.
 */
#include "screensaver_unix.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QTimer>

namespace {
// login1 may ask the user to authorise the power action: the user asked for it.
const bool LOGIN_INTERACTIVE = true;
}

ScreenSaverUnix::ScreenSaverUnix(QObject* parent)
    : ScreenSaver(parent)
    , screenSaverInterface(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"),
                           QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus())
    , loginManagerInterface(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus())
    , loginUserInterface(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/user/self"),
                         QStringLiteral("org.freedesktop.login1.User"), QDBusConnection::systemBus())
{
}

QSet<ScreenSaver::Ability> ScreenSaverUnix::abilities()
{
    QSet<Ability> offered;
    // The four screen-saver actions are offered together, on the strength of the interface alone;
    // no single method is checked.
    if (screenSaverInterface.isValid())
        offered << InhibitSaver << UninhibitSaver << LaunchSaver << LockScreen;
    if (loginManagerInterface.isValid()) {
        const QList<QPair<QString, Ability>> queries{{QStringLiteral("CanHibernate"), HibernateSystem},
                                                     {QStringLiteral("CanSuspend"), SuspendSystem},
                                                     {QStringLiteral("CanPowerOff"), ShutdownSystem}};
        for (const auto& query : queries) {
            // call() blocks until login1 answers, so the three queries cost three round trips. An
            // error, or any text other than "yes", leaves the action out of the set.
            const QDBusReply<QString> answer = loginManagerInterface.call(query.first);
            if (answer.isValid() && answer.value() == QLatin1String("yes"))
                offered << query.second;
        }
    }
    // The lookup uses the meta object QtDBus builds from the remote interface's introspection
    // data, so the string must be the full signature, with its empty parentheses.
    if (loginUserInterface.isValid() && loginUserInterface.metaObject()->indexOfMethod("Terminate()") >= 0)
        offered << LogOff;
    return offered;
}

void ScreenSaverUnix::send(QDBusInterface& iface, const QString& method, const QVariantList& args,
                           void (ScreenSaverUnix::*resultSlot)(QDBusPendingCallWatcher*))
{
    // As a child of this object the watcher goes away with it if no answer has come by then;
    // otherwise the result slot disposes of it.
    auto* watcher = new QDBusPendingCallWatcher(iface.asyncCallWithArgumentList(method, args), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, resultSlot);
    // Without a bus connection the library hands back a call that never
    // finishes; the request must still end in failed().
    if (!iface.connection().isConnected())
        QTimer::singleShot(0, watcher, [watcher]() { emit watcher->finished(watcher); });
}

// Shared ending of the result slots that need nothing from the answer but success or error. The
// success signal comes in as a member pointer, so each slot only names its pair of ability and
// signal.
void ScreenSaverUnix::finish(QDBusPendingCallWatcher* call, Ability what, void (ScreenSaver::*success)())
{
    if (call->isError())
        emit failed(what);
    else
        emit(this->*success)();
    // Deletion is deferred because this runs inside the watcher's own finished() signal.
    call->deleteLater();
}

void ScreenSaverUnix::inhibitSaver(const QString& reason)
{
    if (isInhibiting || inhibitPending)
        return;
    // Set before sending: a second request made before the answer is dropped, so no second cookie
    // can overwrite the first and leave it unreleased.
    inhibitPending = true;
    send(screenSaverInterface, QStringLiteral("Inhibit"), {QCoreApplication::applicationName(), reason},
         &ScreenSaverUnix::dbusScreensaver_inhibit);
}

void ScreenSaverUnix::uninhibitSaver()
{
    // With no inhibition held there is no cookie to give back, so nothing is sent and no signal
    // follows.
    if (!isInhibiting)
        return;
    send(screenSaverInterface, QStringLiteral("UnInhibit"), {QVariant::fromValue<quint32>(inhibitCookie)},
         &ScreenSaverUnix::dbusScreensaver_uninhibit);
}

void ScreenSaverUnix::launchSaver()
{
    send(screenSaverInterface, QStringLiteral("SetActive"), {true}, &ScreenSaverUnix::dbusScreensaver_launch);
}

void ScreenSaverUnix::lockScreen()
{
    send(screenSaverInterface, QStringLiteral("Lock"), {}, &ScreenSaverUnix::dbusScreensaver_lock);
}

void ScreenSaverUnix::hibernateSystem()
{
    if (!isInhibiting)
        return;
    send(loginManagerInterface, QStringLiteral("Hibernate"), {LOGIN_INTERACTIVE},
         &ScreenSaverUnix::dbusLogin_hibernate);
}

void ScreenSaverUnix::suspendSystem()
{
    if (!isInhibiting)
        return;
    send(loginManagerInterface, QStringLiteral("Suspend"), {LOGIN_INTERACTIVE}, &ScreenSaverUnix::dbusLogin_suspend);
}

void ScreenSaverUnix::shutdownSystem()
{
    if (!isInhibiting)
        return;
    send(loginManagerInterface, QStringLiteral("PowerOff"), {LOGIN_INTERACTIVE},
         &ScreenSaverUnix::dbusLogin_shutdown);
}

void ScreenSaverUnix::logOff()
{
    // The path user/self stands for the calling user, so no user id is passed.
    send(loginUserInterface, QStringLiteral("Terminate"), {}, &ScreenSaverUnix::dbusLoginSelf_logoff);
}

void ScreenSaverUnix::dbusScreensaver_inhibit(QDBusPendingCallWatcher* call)
{
    // An answer without a cookie cannot be released later: it counts as failed.
    const QDBusPendingReply<quint32> reply = *call;
    const bool ok = !reply.isError();
    if (ok) {
        // Cookie and flag are both stored before inhibitedSaver() goes out, so a listener that
        // calls uninhibitSaver() at once sends the right cookie.
        inhibitCookie = reply.value();
        isInhibiting = true;
    }
    // Settled before anyone hears of it, so a listener may ask again at once.
    inhibitPending = false;
    if (ok)
        emit inhibitedSaver();
    else
        emit failed(InhibitSaver);
    call->deleteLater();
}

void ScreenSaverUnix::dbusScreensaver_uninhibit(QDBusPendingCallWatcher* call)
{
    // Cleared before finish() emits, so listeners already see inhibiting() as false. On an error
    // flag and cookie stay, and the release can be requested again.
    if (!call->isError())
        isInhibiting = false;
    finish(call, UninhibitSaver, &ScreenSaver::uninhibitedSaver);
}

void ScreenSaverUnix::dbusScreensaver_launch(QDBusPendingCallWatcher* call)
{
    finish(call, LaunchSaver, &ScreenSaver::launchedSaver);
}

void ScreenSaverUnix::dbusScreensaver_lock(QDBusPendingCallWatcher* call)
{
    finish(call, LockScreen, &ScreenSaver::screenLocked);
}

void ScreenSaverUnix::dbusLogin_hibernate(QDBusPendingCallWatcher* call)
{
    finish(call, HibernateSystem, &ScreenSaver::systemHibernated);
}

void ScreenSaverUnix::dbusLogin_suspend(QDBusPendingCallWatcher* call)
{
    finish(call, SuspendSystem, &ScreenSaver::systemSuspended);
}

void ScreenSaverUnix::dbusLogin_shutdown(QDBusPendingCallWatcher* call)
{
    finish(call, ShutdownSystem, &ScreenSaver::systemShutdown);
}

void ScreenSaverUnix::dbusLoginSelf_logoff(QDBusPendingCallWatcher* call)
{
    finish(call, LogOff, &ScreenSaver::loggedOff);
}
