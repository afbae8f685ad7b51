#ifndef DEVICEMANAGER_H
#define DEVICEMANAGER_H

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// One storage device (a block device on a drive). The platform variant
// fills the fields; the id is unique within the process and never reused.
class DeviceInfo : public QObject
{
    Q_OBJECT
public:
    explicit DeviceInfo(QObject* parent = nullptr);
    ~DeviceInfo() override;

    int uniqueId() const;

    // One line that names the device for display.
    virtual QString toDisplayString() = 0;
    // Makes the device's filesystem available.
    virtual void mount() = 0;

    int kind = 0;       // class of the device, codes set by the variant
    QString name;       // node name of the device
    QString drive;      // node name of the drive that holds it
    QString label;      // label of the medium
    QString mountPoint; // empty while not mounted

private:
    int uniqueId_;
};

// The list of devices, keyed by unique id, with change announcements.
// The list owns what it holds: destroying the manager or clearDevices()
// deletes the listed records; a record taken out with removeDevice* is the
// caller's to keep or delete.
class DeviceManager : public QObject
{
    Q_OBJECT
public:
    explicit DeviceManager(QObject* parent = nullptr);
    ~DeviceManager() override;

    int count();
    // True when a record is listed under info's id (the pointer is not compared).
    bool isDeviceValid(DeviceInfo* info);
    // Stores info under its id (replacing, without deleting, any entry there).
    void addDevice(DeviceInfo* info);
    void removeDevice(DeviceInfo* info);
    // Takes the record out of the list without deleting it; unknown ids do nothing.
    void removeDeviceById(int id);
    // Deletes every listed record; announces nothing.
    void clearDevices();
    // Calls f for each listed record in ascending id order; f must not change the list.
    void iterateDevices(const std::function<void(DeviceInfo*)>& f);

    virtual bool deviceAccessPossible() = 0;
    virtual void populate() = 0;

signals:
    void deviceAdded(DeviceInfo* info);
    void deviceRemoved(DeviceInfo* info);
    // Once per pass of the event loop in which the list changed.
    void deviceListChanged();

protected:
    QMap<int, DeviceInfo*> devices;
    QTimer listChangedTimer;

private:
    void deleteAll();
};

// The variant for systems without device access: always empty, silent.
class DeviceManagerMac : public DeviceManager
{
    Q_OBJECT
public:
    explicit DeviceManagerMac(QObject* parent = nullptr);

    bool deviceAccessPossible() override;
    void populate() override;
};

#endif // DEVICEMANAGER_H
