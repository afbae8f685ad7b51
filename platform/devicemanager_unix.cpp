/*
 * Mirrors the drives and block devices of the UDisks2 service as records and keeps them current
 * over the system bus. The manager subscribes to the service's object signals, then introspects
 * the drive and block roots and makes a record for each node. Each drive or block record listens
 * to PropertiesChanged on its own object path, re-reads its values and emits a signal that the
 * manager passes on. Records refer to each other by node name, the last part of the object path,
 * and the manager's maps resolve those names. Property reads and method calls block the calling
 * thread until the reply or a timeout.
 */
#include "devicemanager_unix.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

#include <initializer_list>
#include <utility>

namespace {

const QString DBUS_SERVICE_NAME = QStringLiteral("org.freedesktop.UDisks2");
const QString DBUS_IFACE_MANAGER = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString DBUS_IFACE_INTROSPECT = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString DBUS_IFACE_BLOCK = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString DBUS_IFACE_FILESYSTEM = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DBUS_IFACE_DRIVE = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString DBUS_IFACE_PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString DBUS_OBJECT_ROOT = QStringLiteral("/org/freedesktop/UDisks2");
const QString DBUS_BLOCKS_ROOT = QStringLiteral("/org/freedesktop/UDisks2/block_devices");
const QString DBUS_DRIVES_ROOT = QStringLiteral("/org/freedesktop/UDisks2/drives");
const QString DBUS_CMD_GET = QStringLiteral("Get");
const QString DBUS_CMD_MOUNT = QStringLiteral("Mount");
const QString DBUS_CMD_UNMOUNT = QStringLiteral("Unmount");
// A property name, not a method: it goes to Get as its last argument.
const QString DBUS_CMD_MOUNTPOINTS = QStringLiteral("MountPoints");
const QString DBUS_IFACE_ADDED = QStringLiteral("InterfacesAdded");
const QString DBUS_IFACE_REMOVED = QStringLiteral("InterfacesRemoved");
const QString DBUS_INTROSPECT = QStringLiteral("Introspect");
const QString DBUS_PROP_CHANGED = QStringLiteral("PropertiesChanged");

// "/org/freedesktop/UDisks2/block_devices/sda1" gives "sda1". The path "/", which UDisks2 uses for
// "no drive", gives an empty string, and no drive record is found under that.
QString nodeOf(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// UDisks2 hands paths over as NUL-terminated bytes in the file-name
// encoding; reading them byte by byte would break every non-ASCII name.
QString decodeFileNameBytes(const QByteArray& bytes)
{
    // For the bytes "/mnt/usb" plus NUL, end is 8 and the first 8 bytes are decoded. Without a NUL
    // the whole array is taken.
    const int end = bytes.indexOf('\0');
    return QFile::decodeName(end < 0 ? bytes : bytes.left(end));
}

// Byte arrays are decoded as file names; other values use QVariant's own conversion, so an invalid
// value from a failed read becomes an empty string.
QString textOf(const QVariant& value)
{
    if (value.userType() == QMetaType::QByteArray)
        return decodeFileNameBytes(value.toByteArray());
    return value.toString();
}

// "key: value" lines. The values are the device's own texts and go in as
// they stand: chained QString::arg() would read a "%1" in a vendor name or
// a label as a place for a later value.
QString describe(std::initializer_list<std::pair<const char*, QString>> fields)
{
    QStringList lines;
    for (const auto& field : fields)
        lines << QLatin1String(field.first) + QStringLiteral(": ") + field.second;
    return lines.join(QLatin1Char('\n'));
}

// Must run before the manager connects its bus slots: QtDBus can only match a slot parameter such
// as QVariantMapMap to a signal once the type is registered. Repeating the registration for a
// second manager does no harm.
void registerBusTypes()
{
    qRegisterMetaType<QVariantMapMap>("QVariantMapMap");
    qDBusRegisterMetaType<QVariantMapMap>();
    qRegisterMetaType<DBusManagedObjects>("DBusManagedObjects");
    qDBusRegisterMetaType<DBusManagedObjects>();
    qDBusRegisterMetaType<QList<QByteArray>>();
}

} // namespace

// ---------------------------------------------------------------- drive

UDisks2Drive::UDisks2Drive(const QString& node, QObject* parent)
    : QObject(parent)
    , name(node)
    , driveInterface(DBUS_SERVICE_NAME, DBUS_DRIVES_ROOT + QLatin1Char('/') + node, DBUS_IFACE_DRIVE,
                     QDBusConnection::systemBus())
{
    // Subscribing before the first read means that a change arriving in between still leads to
    // another update(). The slot is named by its text signature, so its name and parameter types
    // must stay in step with the declaration.
    QDBusConnection::systemBus().connect(DBUS_SERVICE_NAME, driveInterface.path(), DBUS_IFACE_PROPERTIES,
                                         DBUS_PROP_CHANGED, this,
                                         SLOT(self_propertiesChanged(QString, QVariantMap, QStringList)));
    update();
}

void UDisks2Drive::update()
{
    size = driveInterface.property("Size").toULongLong();
    vendor = driveInterface.property("Vendor").toString();
    model = driveInterface.property("Model").toString();
    serial = driveInterface.property("Serial").toString();
    id = driveInterface.property("Id").toString();
    media = driveInterface.property("Media").toString();
    optical = driveInterface.property("Optical").toBool();
    removable = driveInterface.property("MediaRemovable").toBool();
    available = driveInterface.property("MediaAvailable").toBool();
}

QString UDisks2Drive::toString() const
{
    return describe({{"name", name},
                     {"size", QString::number(size)},
                     {"vendor", vendor},
                     {"model", model},
                     {"serial", serial},
                     {"id", id},
                     {"media", media},
                     {"optical", QString::number(int(optical))},
                     {"removable", QString::number(int(removable))},
                     {"available", QString::number(int(available))}});
}

// The content of the signal is not used: whichever interface changed, all properties are read
// again, which also covers values that were only reported as invalidated.
void UDisks2Drive::self_propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated)
{
    Q_UNUSED(interface)
    Q_UNUSED(changed)
    Q_UNUSED(invalidated)
    update();
    // The parameter "changed" hides the signal of the same name, hence this->.
    emit this->changed(name);
}

// ---------------------------------------------------------------- block

UDisks2Block::UDisks2Block(const QString& node, QObject* parent)
    : DeviceInfo(parent)
    , blockInterface(DBUS_SERVICE_NAME, DBUS_BLOCKS_ROOT + QLatin1Char('/') + node, DBUS_IFACE_BLOCK,
                     QDBusConnection::systemBus())
{
    name = node;
    QDBusConnection::systemBus().connect(DBUS_SERVICE_NAME, blockInterface.path(), DBUS_IFACE_PROPERTIES,
                                         DBUS_PROP_CHANGED, this,
                                         SLOT(self_propertiesChanged(QString, QVariantMap, QStringList)));
    update();
    // A non-empty IdType is taken as the sign of recognised content. The filesystemAdded signal
    // sent from here reaches nobody, since the manager connects to the block only after
    // construction.
    if (!type.isEmpty())
        addFilesystem();
}

UDisks2Block::~UDisks2Block()
{
    // The filesystem record is made without a parent, so the block has to delete it itself.
    delete filesystem;
}

void UDisks2Block::update()
{
    dev = textOf(blockInterface.property("Device"));
    id = blockInterface.property("Id").toString();
    const QVariant driveValue = blockInterface.property("Drive");
    // A failed read gives a variant of another type; the drive name is then empty and the lookup
    // below finds no record.
    drive = driveValue.userType() == qMetaTypeId<QDBusObjectPath>()
                ? nodeOf(driveValue.value<QDBusObjectPath>().path())
                : QString();
    size = blockInterface.property("Size").toULongLong();
    readOnly = blockInterface.property("ReadOnly").toBool();
    usage = blockInterface.property("IdUsage").toString();
    type = blockInterface.property("IdType").toString();
    label = blockInterface.property("IdLabel").toString();

    // Only a block of the Unix manager can be classified: the class
    // depends on the drive record the manager keeps.
    auto* manager = qobject_cast<DeviceManagerUnix*>(parent());
    if (!manager)
        return;
    // Stays 1 when the manager has no record of the drive. Otherwise the first matching test
    // decides, so their order matters: a removable drive with an empty usage gets 3, not 2, and an
    // optical one gets 5 whatever its usage. Media is searched for a substring, so "optical_cd"
    // counts as optical. The result is a snapshot: it changes only when update() runs again.
    kind = 1;
    const UDisks2Drive* d = manager->drive(drive);
    if (!d)
        return;
    if (d->media.contains(QLatin1String("optical")) || d->optical)
        kind = 5;
    else if (usage.isEmpty())
        kind = 3;
    else if (d->media.contains(QLatin1String("thumb")) || d->removable)
        kind = 2;
    else
        kind = -1;
}

// The block and its filesystem are two interfaces on one object path, so this one subscription
// serves both and the interface name tells which part to re-read. Changes of other interfaces are
// ignored.
void UDisks2Block::self_propertiesChanged(const QString& interface, const QVariantMap& changedProp,
                                          const QStringList& invalidatedProp)
{
    Q_UNUSED(changedProp)
    Q_UNUSED(invalidatedProp)
    if (interface == DBUS_IFACE_BLOCK) {
        update();
        emit changed(name);
    } else if (interface == DBUS_IFACE_FILESYSTEM) {
        updateFilesystem();
        emit filesystemChanged(name);
    }
}

void UDisks2Block::addFilesystem()
{
    // Can run twice for one block, from the constructor and again when the service announces the
    // interface. A valid record survives the second call, so pointers obtained from fileSystem()
    // stay usable; an invalid one is replaced.
    if (!filesystem || !filesystem->isValid()) {
        delete filesystem;
        filesystem = new UDisks2Filesystem(name);
    }
    const QStringList points = filesystem->mountPoints();
    // A filesystem can be mounted in several places; only the first is kept here, the full list
    // stays with the filesystem record.
    mountPoint = points.isEmpty() ? QString() : points.first();
    emit filesystemAdded(name);
}

void UDisks2Block::removeFilesystem()
{
    // Emitted before the delete, so directly connected listeners can still read fileSystem() and
    // mountPoint.
    emit filesystemRemoved(name);
    delete filesystem;
    filesystem = nullptr;
    mountPoint.clear();
}

void UDisks2Block::updateFilesystem()
{
    if (!filesystem)
        return;
    filesystem->update();
    const QStringList points = filesystem->mountPoints();
    // Also clears the mount point when the last mount is gone, which is how an unmount made
    // elsewhere shows up here.
    mountPoint = points.isEmpty() ? QString() : points.first();
}

void UDisks2Block::mount()
{
    if (!filesystem || !mountPoint.isEmpty())
        return;
    // Waits for the service's answer and re-reads the mount points, so the list is current on the
    // next line. After a failed mount without any mount points, mountPoint stays empty.
    filesystem->mount();
    const QStringList points = filesystem->mountPoints();
    if (!points.isEmpty())
        mountPoint = points.first();
}

QString UDisks2Block::toDisplayString()
{
    // Node "sda1" with label "DATA" on drive "X" gives "sda1 [DATA] : X"; without a label it is
    // "sda1 : X".
    QStringList parts{name};
    if (!label.isEmpty())
        parts << QLatin1Char('[') + label + QLatin1Char(']');
    parts << QStringLiteral(": ") + drive;
    return parts.join(QLatin1Char(' '));
}

QString UDisks2Block::toString() const
{
    return describe({{"name", name},
                     {"dev", dev},
                     {"id", id},
                     {"drive", drive},
                     {"size", QString::number(size)},
                     {"readonly", QString::number(int(readOnly))},
                     {"usage", usage},
                     {"type", type},
                     {"label", label}});
}

UDisks2Filesystem* UDisks2Block::fileSystem()
{
    return filesystem;
}

// ---------------------------------------------------------------- filesystem

UDisks2Filesystem::UDisks2Filesystem(const QString& node, QObject* parent)
    : QObject(parent)
    , name(node)
    , filesystemInterface(DBUS_SERVICE_NAME, DBUS_BLOCKS_ROOT + QLatin1Char('/') + node, DBUS_IFACE_FILESYSTEM,
                          QDBusConnection::systemBus())
    , propertiesInterface(DBUS_SERVICE_NAME, DBUS_BLOCKS_ROOT + QLatin1Char('/') + node, DBUS_IFACE_PROPERTIES,
                          QDBusConnection::systemBus())
{
    update();
}

void UDisks2Filesystem::update()
{
    // Cleared first, so each early return below leaves an empty list rather than outdated mount
    // points.
    mountPointList.clear();
    const QDBusMessage reply = propertiesInterface.call(DBUS_CMD_GET, DBUS_IFACE_FILESYSTEM, DBUS_CMD_MOUNTPOINTS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    // Get wraps its result in a D-Bus variant, which has to be unwrapped before the type can be
    // tested.
    QVariant value = reply.arguments().constFirst();
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();

    QList<QByteArray> points;
    // The list may arrive still packed as a QDBusArgument or already as a list of byte arrays. The
    // packed form is unpacked only if its signature is "aay", an array of byte arrays, because
    // extraction with >> relies on a matching layout.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("aay"))
            return;
        arg >> points;
    } else if (value.userType() == QMetaType::QByteArrayList) {
        points = value.value<QList<QByteArray>>();
    } else {
        return;
    }
    for (const QByteArray& point : qAsConst(points))
        mountPointList << decodeFileNameBytes(point);
}

void UDisks2Filesystem::mount()
{
    // The empty map stands for "no mount options". An error is only logged, and the mount points
    // are re-read in either case, so a filesystem that was already mounted still reports where.
    const QDBusMessage reply = filesystemInterface.call(DBUS_CMD_MOUNT, QVariantMap());
    if (reply.type() == QDBusMessage::ErrorMessage)
        qDebug().noquote() << "[devman] mount failed with message" << reply.errorMessage();
    update();
}

void UDisks2Filesystem::unmount()
{
    // The reply is not examined and the stored list is not touched. The list follows when the
    // service reports the changed property and the block calls update().
    filesystemInterface.call(DBUS_CMD_UNMOUNT, QVariantMap());
}

QStringList UDisks2Filesystem::mountPoints() const
{
    return mountPointList;
}

bool UDisks2Filesystem::isValid() const
{
    return filesystemInterface.isValid();
}

// ---------------------------------------------------------------- manager

DeviceManagerUnix::DeviceManagerUnix(QObject* parent)
    : DeviceManager(parent)
{
    registerBusTypes();

    QDBusConnection bus = QDBusConnection::systemBus();
    // Leaving here or below makes no subscriptions, so accessPossible stays false for the life of
    // this manager even if the service starts later.
    if (!bus.isConnected() || !bus.interface())
        return;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(DBUS_SERVICE_NAME);
    accessPossible = registered.isValid() && registered.value();
    if (!accessPossible)
        return;

    // Subscribed before the enumeration so that no device is missed in between. One that shows up
    // in both is only refreshed, because addDrive() and addBlock() recognise known nodes.
    bus.connect(DBUS_SERVICE_NAME, DBUS_OBJECT_ROOT, DBUS_IFACE_MANAGER, DBUS_IFACE_ADDED, this,
                SLOT(dbus_interfaceAdded(QDBusObjectPath, QVariantMapMap)));
    bus.connect(DBUS_SERVICE_NAME, DBUS_OBJECT_ROOT, DBUS_IFACE_MANAGER, DBUS_IFACE_REMOVED, this,
                SLOT(dbus_interfaceRemoved(QDBusObjectPath, QStringList)));

    // Drives first: each block classifies itself against its drive.
    for (const QString& node : drives())
        addDrive(node);
    // The per-device signals sent during construction have no listeners yet. Whoever creates the
    // manager gets these devices from iterateDevices(), or on deviceListChanged, which a timer
    // delays until the event loop runs.
    for (const QString& node : blockDevices())
        addBlock(node);
}

DeviceManagerUnix::~DeviceManagerUnix()
{
    // The base destructor deletes the listed blocks after this part of the
    // object is gone: they must not reach back into the maps.
    for (UDisks2Block* block : qAsConst(blockMap))
        block->disconnect(this);
    // Only the pointers are dropped. Drives are children of this object and are deleted with it.
    driveMap.clear();
    blockMap.clear();
    blockIdMap.clear();
}

bool DeviceManagerUnix::deviceAccessPossible()
{
    return accessPossible;
}

// Empty because the constructor fills the list and the bus signals keep it up to date.
void DeviceManagerUnix::populate()
{
}

// Lists the names of the objects directly below root, taken from its introspection XML. An entry
// such as <node name="sda1"/> gives "sda1". An invalid interface or reply gives an empty list.
static QStringList childNodes(const QString& root)
{
    QDBusInterface iface(DBUS_SERVICE_NAME, root, DBUS_IFACE_INTROSPECT, QDBusConnection::systemBus());
    if (!iface.isValid())
        return {};
    const QDBusReply<QString> reply = iface.call(DBUS_INTROSPECT);
    if (!reply.isValid())
        return {};
    QStringList nodes;
    QXmlStreamReader xml(reply.value());
    // atEnd() also becomes true on a parse error, so broken XML ends the loop with the names found
    // so far.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("node"))
            continue;
        const QStringRef nodeName = xml.attributes().value(QLatin1String("name"));
        // Skips a node element without a name, such as the outer one that describes root itself.
        if (!nodeName.isEmpty())
            nodes << nodeName.toString();
    }
    return nodes;
}

QStringList DeviceManagerUnix::drives()
{
    return childNodes(DBUS_DRIVES_ROOT);
}

QStringList DeviceManagerUnix::blockDevices()
{
    return childNodes(DBUS_BLOCKS_ROOT);
}

void DeviceManagerUnix::addDrive(const QString& node)
{
    // A known node keeps its record, so pointers to it stay valid, and driveAdded is not repeated.
    if (UDisks2Drive* known = driveMap.value(node)) {
        known->update();
        return;
    }
    auto* d = new UDisks2Drive(node, this);
    connect(d, &UDisks2Drive::changed, this, &DeviceManagerUnix::driveChanged);
    driveMap.insert(node, d);
    emit driveAdded(node);
}

void DeviceManagerUnix::addBlock(const QString& node)
{
    if (UDisks2Block* known = blockMap.value(node)) {
        known->update();
        return;
    }
    // The parent matters beyond ownership: the block casts it to DeviceManagerUnix to look up its
    // drive, and with another parent it would never be classified.
    auto* block = new UDisks2Block(node, this);
    connect(block, &UDisks2Block::filesystemAdded, this, &DeviceManagerUnix::filesystemAdded);
    connect(block, &UDisks2Block::filesystemRemoved, this, &DeviceManagerUnix::filesystemRemoved);
    connect(block, &UDisks2Block::filesystemChanged, this, &DeviceManagerUnix::filesystemChanged);
    connect(block, &UDisks2Block::changed, this, &DeviceManagerUnix::blockDeviceChanged);
    // The base list may delete the record without us (clearDevices(), or
    // whoever took it out of the list): the maps must not keep it then.
    const int id = block->uniqueId();
    connect(block, &QObject::destroyed, this, [this, node, block, id]() {
        // By the time this runs the record is no longer a whole UDisks2Block, so the pointer is
        // only compared and the id was captured beforehand. Both comparisons protect a newer
        // record stored under the same node name.
        if (blockMap.value(node) == block)
            blockMap.remove(node);
        if (blockIdMap.value(node, -1) == id)
            blockIdMap.remove(node);
    });
    // Filled before addDevice(), which emits deviceAdded: its listeners can already find the block
    // by node name.
    blockMap.insert(node, block);
    blockIdMap.insert(node, id);
    addDevice(block);
    emit blockDeviceAdded(node);
}

void DeviceManagerUnix::removeDrive(const QString& node)
{
    // Blocks store only the drive's name, so none is left with a dangling pointer. Their kind
    // stays as it was until their next update().
    delete driveMap.take(node);
}

void DeviceManagerUnix::removeBlock(const QString& node)
{
    const auto it = blockIdMap.constFind(node);
    if (it != blockIdMap.constEnd()) {
        // Emits deviceRemoved while the record still exists and blockDevice() still finds it. The
        // list only lets go of the record; deleting it is left to the last line.
        removeDeviceById(it.value());
        blockIdMap.remove(node);
    }
    // Taken out of the map before the delete, so the destroyed handler finds nothing left to
    // remove. An unknown node yields null, and deleting null does nothing.
    delete blockMap.take(node);
}

UDisks2Drive* DeviceManagerUnix::drive(const QString& node)
{
    return driveMap.value(node);
}

UDisks2Block* DeviceManagerUnix::blockDevice(const QString& node)
{
    return blockMap.value(node);
}

void DeviceManagerUnix::dbus_interfaceAdded(const QDBusObjectPath& path, const QVariantMapMap& interfaces)
{
    const QString p = path.path();
    const QString node = nodeOf(p);
    if (p.startsWith(DBUS_BLOCKS_ROOT)) {
        // The block comes first, because the filesystem step looks it up in the map. When the
        // filesystem interface is announced for a block that is already listed, only the second
        // step runs.
        if (interfaces.contains(DBUS_IFACE_BLOCK))
            addBlock(node);
        if (interfaces.contains(DBUS_IFACE_FILESYSTEM)) {
            if (UDisks2Block* block = blockMap.value(node))
                block->addFilesystem();
        }
    } else if (p.startsWith(DBUS_DRIVES_ROOT)) {
        if (interfaces.contains(DBUS_IFACE_DRIVE))
            addDrive(node);
    }
}

void DeviceManagerUnix::dbus_interfaceRemoved(const QDBusObjectPath& path, const QStringList& interfaces)
{
    const QString p = path.path();
    const QString node = nodeOf(p);
    if (p.startsWith(DBUS_BLOCKS_ROOT)) {
        if (interfaces.contains(DBUS_IFACE_BLOCK)) {
            removeBlock(node);
            // Sent after the deletion, so receivers get just a name that blockDevice() no longer
            // resolves.
            emit blockDeviceRemoved(node);
        }
        // If both interfaces vanish at once, the block is already gone here and filesystemRemoved
        // is not emitted.
        if (interfaces.contains(DBUS_IFACE_FILESYSTEM)) {
            if (UDisks2Block* block = blockMap.value(node))
                block->removeFilesystem();
        }
    } else if (p.startsWith(DBUS_DRIVES_ROOT)) {
        removeDrive(node);
        emit driveRemoved(node);
    }
}
