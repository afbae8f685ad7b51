#ifndef PLATFORM_H
#define PLATFORM_H

#include <QString>

class DeviceManager;
class ScreenSaver;
class QWidget;

// What differs between desktop systems, behind static functions. The two
// services are created on first use with the application object as parent
// and created anew once the previous one has been destroyed.
class Platform
{
public:
#if defined(Q_OS_MACOS)
    static constexpr bool isMac = true;
    static constexpr bool isWindows = false;
    static constexpr bool isUnix = false;
#elif defined(Q_OS_WIN)
    static constexpr bool isMac = false;
    static constexpr bool isWindows = true;
    static constexpr bool isUnix = false;
#else
    static constexpr bool isMac = false;
    static constexpr bool isWindows = false;
    static constexpr bool isUnix = true;
#endif

    // DeviceManagerUnix on Unix desktops, else the empty DeviceManagerMac.
    static DeviceManager* deviceManager();
    // ScreenSaverUnix on Unix desktops, else ScreenSaverMac, which fails every request.
    static ScreenSaver* screenSaver();
    // The folder of the application's resource files: on macOS the bundle's
    // Resources folder, elsewhere the application's data folder.
    static QString resourcesPath();
    static QString fixedConfigPath(QString path);
    static QString sanitizedFilename(QString name);
    static bool tiledDesktopsExist();
    static bool tilingDesktopActive();
    static void disableAutomaticAccel(QWidget* widget);

    Platform() = delete;
};

#endif // PLATFORM_H
