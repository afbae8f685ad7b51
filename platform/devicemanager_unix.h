#ifndef DEVICEMANAGER_UNIX_H
#define DEVICEMANAGER_UNIX_H

#include "devicemanager.h"

#include <QByteArray>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

// Interface name -> its properties (a{sa{sv}}), as InterfacesAdded carries it.
typedef QMap<QString, QVariantMap> QVariantMapMap;
// Object path -> its interfaces (a{oa{sa{sv}}}), as GetManagedObjects answers.
typedef QMap<QDBusObjectPath, QVariantMapMap> DBusManagedObjects;
Q_DECLARE_METATYPE(QVariantMapMap)
Q_DECLARE_METATYPE(DBusManagedObjects)

class UDisks2Filesystem;

// One UDisks2 drive object on the system bus.
class UDisks2Drive : public QObject
{
    Q_OBJECT
public:
    UDisks2Drive(const QString& node, QObject* parent = nullptr);

    // Re-reads every property; one that cannot be read becomes 0, empty or false.
    void update();
    QString toString() const;

    QString name;
    quint64 size = 0;
    QString vendor;
    QString model;
    QString serial;
    QString id;
    QString media;
    bool optical = false;
    bool removable = false;
    bool available = false;

signals:
    void changed(QString node);

private slots:
    void self_propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    QDBusInterface driveInterface;
};

// One UDisks2 block device, listed by the device manager.
class UDisks2Block : public DeviceInfo
{
    Q_OBJECT
public:
    UDisks2Block(const QString& node, QObject* parent = nullptr);
    ~UDisks2Block() override;

    QString toDisplayString() override;
    // Mounts only a block that has a filesystem and is not mounted yet.
    void mount() override;

    // Re-reads the block's properties and classifies it against its drive.
    void update();
    // Keeps a still valid filesystem record as it is, else makes a new one.
    void addFilesystem();
    void removeFilesystem();
    void updateFilesystem();
    QString toString() const;
    UDisks2Filesystem* fileSystem();

    QString dev;
    QString id;
    quint64 size = 0;
    bool readOnly = false;
    QString usage;
    QString type;

signals:
    void filesystemAdded(QString node);
    void filesystemRemoved(QString node);
    void filesystemChanged(QString node);
    void changed(QString node);

private slots:
    void self_propertiesChanged(const QString& interface, const QVariantMap& changedProp,
                                const QStringList& invalidatedProp);

private:
    QDBusInterface blockInterface;
    UDisks2Filesystem* filesystem = nullptr;
};

// The filesystem on a block device: its mount points and mount requests.
class UDisks2Filesystem : public QObject
{
    Q_OBJECT
public:
    UDisks2Filesystem(const QString& node, QObject* parent = nullptr);

    // Re-reads the mount points; a failed read leaves none.
    void update();
    void mount();
    void unmount();
    QStringList mountPoints() const;
    bool isValid() const;

    QString name;

private:
    QDBusInterface filesystemInterface;
    QDBusInterface propertiesInterface;
    QStringList mountPointList;
};

// Drives and block devices of the UDisks2 service on the system bus.
// Block records are also listed in the base list; drive records classify
// them. Without a system bus or without the service the manager stays empty.
class DeviceManagerUnix : public DeviceManager
{
    Q_OBJECT
public:
    explicit DeviceManagerUnix(QObject* parent = nullptr);
    ~DeviceManagerUnix() override;

    bool deviceAccessPossible() override;
    void populate() override;

    QStringList drives();
    QStringList blockDevices();
    void addDrive(const QString& node);
    void addBlock(const QString& node);
    void removeDrive(const QString& node);
    void removeBlock(const QString& node);
    UDisks2Drive* drive(const QString& node);
    UDisks2Block* blockDevice(const QString& node);

signals:
    void driveAdded(QString node);
    void driveRemoved(QString node);
    void driveChanged(QString node);
    void blockDeviceAdded(QString node);
    void blockDeviceRemoved(QString node);
    void blockDeviceChanged(QString node);
    void filesystemAdded(QString node);
    void filesystemRemoved(QString node);
    void filesystemChanged(QString node);
    void deviceInformationChanged(QString node, QVariantMap info);

private slots:
    void dbus_interfaceAdded(const QDBusObjectPath& path, const QVariantMapMap& interfaces);
    void dbus_interfaceRemoved(const QDBusObjectPath& path, const QStringList& interfaces);

private:
    QMap<QString, UDisks2Drive*> driveMap;
    QMap<QString, UDisks2Block*> blockMap;
    QHash<QString, int> blockIdMap;
    bool accessPossible = false;
};

#endif // DEVICEMANAGER_UNIX_H
