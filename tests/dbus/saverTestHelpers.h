/*
 * Turns the answers of a ScreenSaver into comparable text and lets a test choose a request by its
 * ability value. A test builds SaverLog on the service first and then calls kespRequest, because
 * answers given before the log is connected are not in it. The answers then stand in lines in the
 * order they were emitted, so one comparison checks their kind, number and order.
 */
#ifndef SAVERTESTHELPERS_H
#define SAVERTESTHELPERS_H

#include "screensaver.h"

#include <QMetaEnum>
#include <QStringList>

// Every answer signal of a screen-saver service in order: the success
// signal's name, or "failed:<Ability>".
class SaverLog : public QObject
{
public:
    explicit SaverLog(ScreenSaver* s)
    {
        // The signals share the signature void(), which is why one list and one loop can connect
        // them; failed carries an argument and is connected on its own.
        const QList<QPair<void (ScreenSaver::*)(), const char*>> successes{
            {&ScreenSaver::inhibitedSaver, "inhibitedSaver"},   {&ScreenSaver::uninhibitedSaver, "uninhibitedSaver"},
            {&ScreenSaver::launchedSaver, "launchedSaver"},     {&ScreenSaver::screenLocked, "screenLocked"},
            {&ScreenSaver::systemHibernated, "systemHibernated"}, {&ScreenSaver::systemSuspended, "systemSuspended"},
            {&ScreenSaver::systemShutdown, "systemShutdown"},   {&ScreenSaver::loggedOff, "loggedOff"}};
        for (const auto& signal : successes) {
            const QString name = QString::fromLatin1(signal.second);
            // The name is captured by value, since the list of signals ends with the constructor.
            connect(s, signal.first, this, [this, name]() { lines << name; });
        }
        connect(s, &ScreenSaver::failed, this, [this](ScreenSaver::Ability what) {
            lines << QStringLiteral("failed:") + QString::fromLatin1(abilityName(what));
        });
    }
    // Gives null for a value without an enumerator.
    static const char* abilityName(int what) { return QMetaEnum::fromType<ScreenSaver::Ability>().valueToKey(what); }
    QStringList lines;
};

// Sends the request of an ability.
inline void kespRequest(ScreenSaver* saver, ScreenSaver::Ability what)
{
    // There is no default branch: a value outside the enumerators sends nothing.
    switch (what) {
    case ScreenSaver::InhibitSaver: saver->inhibitSaver(QStringLiteral("Wiedergabe läuft")); break;
    case ScreenSaver::UninhibitSaver: saver->uninhibitSaver(); break;
    case ScreenSaver::LaunchSaver: saver->launchSaver(); break;
    case ScreenSaver::LockScreen: saver->lockScreen(); break;
    case ScreenSaver::HibernateSystem: saver->hibernateSystem(); break;
    case ScreenSaver::SuspendSystem: saver->suspendSystem(); break;
    case ScreenSaver::ShutdownSystem: saver->shutdownSystem(); break;
    case ScreenSaver::LogOff: saver->logOff(); break;
    }
}

#endif // SAVERTESTHELPERS_H
