/*
 * Chooses the device manager and screen saver classes for the system at compile time and hands out
 * one shared instance of each through a common template. The remaining functions supply the
 * resource folder or fixed answers: both name functions return their argument unchanged and both
 * desktop queries return false.
 */
#include "platform.h"

#include "devicemanager.h"
#include "screensaver.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "devicemanager_unix.h"
#include "screensaver_unix.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
using PlatformDeviceManager = DeviceManagerUnix;
using PlatformScreenSaver = ScreenSaverUnix;
#else
using PlatformDeviceManager = DeviceManagerMac;
using PlatformScreenSaver = ScreenSaverMac;
#endif

// One service per process at a time; the stored pointer goes back to null
// the moment the service is destroyed, whoever destroys it.
template <typename Service, typename Base>
Base* sharedService(Base*& stored)
{
    if (!stored) {
        // Without an application object the parent is null, and the service then lives until
        // someone deletes it.
        stored = new Service(QCoreApplication::instance());
        // The captured reference must outlive the service; it refers to one of the namespace-level
        // pointers below, which exist until the process ends.
        QObject::connect(stored, &QObject::destroyed, [&stored]() { stored = nullptr; });
    }
    return stored;
}

DeviceManager* storedDeviceManager = nullptr;
ScreenSaver* storedScreenSaver = nullptr;

} // namespace

DeviceManager* Platform::deviceManager()
{
    return sharedService<PlatformDeviceManager>(storedDeviceManager);
}

ScreenSaver* Platform::screenSaver()
{
    return sharedService<PlatformScreenSaver>(storedScreenSaver);
}

QString Platform::resourcesPath()
{
#if defined(Q_OS_MACOS)
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
#else
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DataLocation));
#endif
}

QString Platform::fixedConfigPath(QString path)
{
    return path;
}

QString Platform::sanitizedFilename(QString name)
{
    return name;
}

bool Platform::tiledDesktopsExist()
{
    return false;
}

bool Platform::tilingDesktopActive()
{
    return false;
}

void Platform::disableAutomaticAccel(QWidget* widget)
{
    Q_UNUSED(widget)
}
