/*
 * Holds the shared inhibition flag and a variant that has no desktop services behind it: its
 * ability set is empty, and each of its requests emits failed() with the matching ability instead
 * of starting anything, so isInhibiting stays as it was.
 */
#include "screensaver.h"

ScreenSaver::ScreenSaver(QObject* parent)
    : QObject(parent)
{
}

bool ScreenSaver::inhibiting()
{
    return isInhibiting;
}

ScreenSaverMac::ScreenSaverMac(QObject* parent)
    : ScreenSaver(parent)
{
}

QSet<ScreenSaver::Ability> ScreenSaverMac::abilities()
{
    return {};
}

void ScreenSaverMac::inhibitSaver(const QString& reason)
{
    Q_UNUSED(reason)
    emit failed(InhibitSaver);
}

void ScreenSaverMac::uninhibitSaver()
{
    emit failed(UninhibitSaver);
}

void ScreenSaverMac::launchSaver()
{
    emit failed(LaunchSaver);
}

void ScreenSaverMac::lockScreen()
{
    emit failed(LockScreen);
}

void ScreenSaverMac::hibernateSystem()
{
    emit failed(HibernateSystem);
}

void ScreenSaverMac::suspendSystem()
{
    emit failed(SuspendSystem);
}

void ScreenSaverMac::shutdownSystem()
{
    emit failed(ShutdownSystem);
}

void ScreenSaverMac::logOff()
{
    emit failed(LogOff);
}
