#include "devicemanager.h"

#include <utility>

namespace {
// Records are made on the GUI thread only, so a plain counter suffices.
int nextDeviceId = 0;
}

DeviceInfo::DeviceInfo(QObject* parent)
    : QObject(parent)
    , uniqueId_(nextDeviceId++)
{
}

DeviceInfo::~DeviceInfo() = default;

int DeviceInfo::uniqueId() const
{
    return uniqueId_;
}

DeviceManager::DeviceManager(QObject* parent)
    : QObject(parent)
{
    // However many changes one pass makes, listeners hear about the list once.
    listChangedTimer.setSingleShot(true);
    listChangedTimer.setInterval(0);
    connect(&listChangedTimer, &QTimer::timeout, this, &DeviceManager::deviceListChanged);
}

DeviceManager::~DeviceManager()
{
    listChangedTimer.stop();
    deleteAll();
}

int DeviceManager::count()
{
    return devices.count();
}

bool DeviceManager::isDeviceValid(DeviceInfo* info)
{
    return info && devices.contains(info->uniqueId());
}

void DeviceManager::addDevice(DeviceInfo* info)
{
    devices.insert(info->uniqueId(), info);
    emit deviceAdded(info);
    listChangedTimer.start();
}

void DeviceManager::removeDevice(DeviceInfo* info)
{
    removeDeviceById(info->uniqueId());
}

void DeviceManager::removeDeviceById(int id)
{
    const auto it = devices.constFind(id);
    if (it == devices.constEnd())
        return;
    emit deviceRemoved(it.value());
    devices.remove(id);
    listChangedTimer.start();
}

void DeviceManager::clearDevices()
{
    deleteAll();
}

void DeviceManager::iterateDevices(const std::function<void(DeviceInfo*)>& f)
{
    for (DeviceInfo* info : qAsConst(devices))
        f(info);
}

void DeviceManager::deleteAll()
{
    // The list is emptied before the first delete, so nothing a record's
    // destruction sets off can reach a record that is already gone.
    const QMap<int, DeviceInfo*> listed = std::exchange(devices, {});
    for (DeviceInfo* info : listed)
        delete info;
}

DeviceManagerMac::DeviceManagerMac(QObject* parent)
    : DeviceManager(parent)
{
}

bool DeviceManagerMac::deviceAccessPossible()
{
    return false;
}

void DeviceManagerMac::populate()
{
}
