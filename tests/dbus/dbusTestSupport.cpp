/*
 * Runs private D-Bus daemons inside the test root and puts mock services on them for the code
 * under test to talk to. A test starts the buses, builds a mock, fills in its state and then
 * claims the service name. From then on QtDBus hands each incoming call to handleMessage on the
 * mock's own thread, which records it and builds the reply through the subclass's answer or
 * introspectionXml. The test's thread changes that same state through the setters, so one mutex
 * guards it on both sides. Signals go out only when the test emits them, and sync lets the test
 * wait until they have arrived.
 */
#include "dbusTestSupport.h"

#include "devicemanager_unix.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString UDISKS_SERVICE = QStringLiteral("org.freedesktop.UDisks2");
const QString UDISKS_ROOT = QStringLiteral("/org/freedesktop/UDisks2");
const QString UDISKS_DRIVES = QStringLiteral("/org/freedesktop/UDisks2/drives");
const QString UDISKS_BLOCKS = QStringLiteral("/org/freedesktop/UDisks2/block_devices");
const QString IFACE_DRIVE = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString IFACE_BLOCK = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString IFACE_FILESYSTEM = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString IFACE_PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IFACE_INTROSPECTABLE = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString IFACE_OBJECT_MANAGER = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString SYNC_INTERFACE = QStringLiteral("org.kesp.Test");
const QString SYNC_SIGNAL = QStringLiteral("Marker");
const QString SYNC_PING = QStringLiteral("Ping");

// One name yields three files in the test root: for system_bus, the socket system_bus, the
// configuration system_bus.conf and the error log system_bus.log.
QString socketPath(const QString& name)
{
    return kespTestRoot() + QLatin1Char('/') + name;
}

// The daemons must not outlive a test that crashes or is killed.
class DaemonProcess : public QProcess
{
protected:
    // Runs in the child between fork and exec, and the setting survives the exec. The kernel sends
    // the signal when the thread that started the child ends, so the daemons have to be started
    // from a thread that lives as long as the tests.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }
};

// Owns the running daemons. Taking an entry out destroys its QProcess, which kills the daemon if
// it still runs.
std::vector<std::unique_ptr<DaemonProcess>>& daemons()
{
    static std::vector<std::unique_ptr<DaemonProcess>> list;
    return list;
}

// Writes the configuration, starts the daemon and waits until it is ready for clients. On every
// failure path the local process object is destroyed, which also ends a daemon that was started
// but never became ready.
bool startDaemon(const QString& name)
{
    const QString config = socketPath(name + QStringLiteral(".conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // No service directories: a call to a missing name must fail, never
    // start a real service.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:path=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(socketPath(name))
                   .toUtf8());
    file.close();

    auto process = std::make_unique<DaemonProcess>();
    const QString errorLog = socketPath(name + QStringLiteral(".log"));
    // A file instead of a pipe: nobody has to drain it while the daemon runs, and its text is
    // still there to print when the start fails.
    process->setStandardErrorFile(errorLog);
    process->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                    QStringLiteral("--config-file=") + config});
    if (!process->waitForStarted(5000)) {
        qWarning("dbus-daemon did not start: %s", qPrintable(process->errorString()));
        return false;
    }
    // The address is printed once the socket listens. What the daemon says
    // on its error channel (that it cannot raise its file limit, for one)
    // only matters when it does not get that far.
    while (!process->canReadLine()) {
        // The five seconds apply to each wait for more output, not to the whole start. The wait
        // also fails when the daemon exits early, for example over a configuration it rejects.
        if (!process->waitForReadyRead(5000)) {
            QFile log(errorLog);
            log.open(QIODevice::ReadOnly);
            qWarning("dbus-daemon printed no address: %s", log.readAll().constData());
            return false;
        }
    }
    // The line is read only to take it off the channel. Clients build the address from the same
    // socketPath() that went into the configuration.
    process->readLine();
    daemons().push_back(std::move(process));
    return true;
}

// Gives the D-Bus type code that introspection shows for a stored value: t for a qulonglong, b for
// a bool, ay for a QByteArray, o for an object path. The type a property is stored with therefore
// decides what clients see.
QString typeSignature(const QVariant& value)
{
    if (value.userType() == QMetaType::QByteArrayList)
        return QStringLiteral("aay");
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.userType()));
}

QString propertyXml(const QVariantMap& props)
{
    QString xml;
    // Both placeholders are filled by one arg() call, so a percent sign in a property name is not
    // taken for a placeholder. QVariantMap iterates in key order, which keeps the text the same
    // from run to run.
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        xml += QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"read\"/>")
                   .arg(it.key(), typeSignature(it.value()));
    return xml;
}

// Lists only Get and PropertiesChanged, the part of the Properties interface that kespCMockUDisks2
// answers or emits. Extend it together with answer().
const char* const PROPERTIES_XML =
    "<interface name=\"org.freedesktop.DBus.Properties\">"
    "<method name=\"Get\"><arg type=\"s\" name=\"interface_name\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"property_name\" direction=\"in\"/><arg type=\"v\" name=\"value\" direction=\"out\"/></method>"
    "<signal name=\"PropertiesChanged\"><arg type=\"s\" name=\"interface_name\"/>"
    "<arg type=\"a{sv}\" name=\"changed_properties\"/><arg type=\"as\" name=\"invalidated_properties\"/></signal>"
    "</interface>";

// Besides the initial values, this map fixes the bus type of each property: typedLike() converts
// what a test passes to the type found here. A new property needs an entry of the right type, such
// as qulonglong for a size.
QVariantMap driveDefaults()
{
    return {{QStringLiteral("Size"), QVariant::fromValue<qulonglong>(0)},
            {QStringLiteral("Vendor"), QString()},
            {QStringLiteral("Model"), QString()},
            {QStringLiteral("Serial"), QString()},
            {QStringLiteral("Id"), QString()},
            {QStringLiteral("Media"), QString()},
            {QStringLiteral("Optical"), false},
            {QStringLiteral("MediaRemovable"), false},
            {QStringLiteral("MediaAvailable"), false}};
}

QVariantMap blockDefaults()
{
    // The length 10 counts the nine characters and the terminating zero byte, because UDisks2
    // sends device paths as zero-terminated byte arrays. A test that sets Device has to include
    // that byte itself, since typedLike() does not add it.
    return {{QStringLiteral("Device"), QByteArray("/dev/null", 10)},
            {QStringLiteral("Id"), QString()},
            {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))},
            {QStringLiteral("Size"), QVariant::fromValue<qulonglong>(0)},
            {QStringLiteral("ReadOnly"), false},
            {QStringLiteral("IdUsage"), QString()},
            {QStringLiteral("IdType"), QString()},
            {QStringLiteral("IdLabel"), QString()}};
}

// Keeps the type each property has on the bus when a test sets it.
QVariant typedLike(const QVariant& model, const QVariant& value)
{
    // A string for an object path property may be a full path or a bare node name: "sda" becomes
    // /org/freedesktop/UDisks2/drives/sda, while "/" stays as it is.
    if (model.userType() == qMetaTypeId<QDBusObjectPath>() && value.userType() == QMetaType::QString) {
        const QString text = value.toString();
        return QVariant::fromValue(QDBusObjectPath(text.startsWith(QLatin1Char('/')) ? text : UDISKS_DRIVES + QLatin1Char('/') + text));
    }
    // A plain int from a test, such as 1000, would otherwise go out as a signed 32-bit value (i)
    // instead of the unsigned 64-bit one (t).
    if (model.userType() == QMetaType::ULongLong)
        return QVariant::fromValue<qulonglong>(value.toULongLong());
    // Everything else keeps the type the test gave it. That includes properties missing from the
    // defaults, for which the model is an invalid QVariant.
    return value;
}

} // namespace

// ---------------------------------------------------------------- buses

void kespPointBusesIntoTestRoot()
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", kespSystemBusAddress().toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", kespSessionBusAddress().toLocal8Bit());
}

// The second daemon is tried only if the first one came up. When the second fails, the first stays
// in the list until kespStopPrivateBuses() or the end of the process.
bool kespStartPrivateBuses()
{
    return startDaemon(QStringLiteral("system_bus")) && startDaemon(QStringLiteral("session_bus"));
}

// Each daemon gets up to five seconds to end by itself before it is killed. Clearing the list then
// destroys the QProcess objects, which wait for a killed process to finish.
void kespStopPrivateBuses()
{
    for (auto& process : daemons()) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
    }
    daemons().clear();
}

// The socket name here and in kespSessionBusAddress() has to match the one kespStartPrivateBuses()
// passes to startDaemon(), or clients look for a socket nobody listens on.
QString kespSystemBusAddress()
{
    return QStringLiteral("unix:path=") + socketPath(QStringLiteral("system_bus"));
}

QString kespSessionBusAddress()
{
    return QStringLiteral("unix:path=") + socketPath(QStringLiteral("session_bus"));
}

// ---------------------------------------------------------------- mock base

namespace {
// Makes connection names unique. connectToBus() returns the existing connection when a name is
// already in use, so two mocks with the same name would share one. The counter has no lock: build
// mocks from one thread at a time.
int mockCounter = 0;

// Turns the marker signal from the bus into a Qt signal that QSignalSpy can wait for. The class
// needs Q_OBJECT for this, hence the .moc include at the end of the file.
class SyncReceiver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void arrived(QString token);
public slots:
    void marker(const QString& token) { emit arrived(token); }
};
} // namespace

// connection is built from connectionName, so the declaration order of the two members matters.
// SubPath makes this one object answer for rootPath and all paths below it. Moving to the thread
// makes QtDBus deliver calls there, which needs an object without a parent. The service name is
// not claimed yet, so a test can fill in its objects first.
kespCMockService::kespCMockService(const QString& address, const QString& service, const QString& root)
    : serviceName(service)
    , rootPath(root)
    , connectionName(QStringLiteral("kesp-mock-%1").arg(++mockCounter))
    , connection(QDBusConnection::connectToBus(address, connectionName))
{
    // Without registration QtDBus cannot marshal these two types, which are used for the
    // MountPoints property and for the argument of InterfacesAdded.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<QVariantMapMap>();
    connection.registerVirtualObject(rootPath, this, QDBusConnection::SubPath);
    thread.setObjectName(connectionName);
    moveToThread(&thread);
    thread.start();
}

kespCMockService::~kespCMockService()
{
    stop();
}

// Once wait() returns, no handleMessage() can be running, so the subclass's members and virtual
// functions may go. That is why each subclass destructor calls this first: by the time the base
// destructor runs, answer() would be pure virtual.
void kespCMockService::stop()
{
    // Makes a second call harmless; the base destructor calls stop() again after the subclass has
    // done so.
    if (!thread.isRunning())
        return;
    connection.unregisterObject(rootPath, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(connectionName);
    thread.quit();
    thread.wait();
}

bool kespCMockService::isConnected() const
{
    return connection.isConnected();
}

// Returns false when the bus does not grant the name, for example because another connection owns
// it. Claiming and releasing leave the connection and the mock's objects alone, so a test can let
// the service vanish and come back with its state intact.
bool kespCMockService::claimName()
{
    return connection.registerService(serviceName);
}

void kespCMockService::releaseName()
{
    connection.unregisterService(serviceName);
}

// Returns a copy taken under the lock, so the test can walk through it while the service's thread
// records further calls.
QList<QDBusMessage> kespCMockService::calls() const
{
    QMutexLocker lock(&mutex);
    return recorded;
}

QList<QDBusMessage> kespCMockService::callsOf(const QString& member, const QString& path) const
{
    QMutexLocker lock(&mutex);
    QList<QDBusMessage> found;
    for (const QDBusMessage& m : recorded) {
        if (m.member() == member && (path.isEmpty() || m.path() == path))
            found << m;
    }
    return found;
}

void kespCMockService::clearCalls()
{
    QMutexLocker lock(&mutex);
    recorded.clear();
}

// Matches on the member name alone, whatever the interface or path. Failing "Get" breaks every
// property read and failing "Introspect" every introspection.
void kespCMockService::failMember(const QString& member, bool fail)
{
    QMutexLocker lock(&mutex);
    if (fail)
        failing.insert(member);
    else
        failing.remove(member);
}

// Kept apart from the set of single members: switching it off leaves those chosen with
// failMember() failing.
void kespCMockService::failEverything(bool fail)
{
    QMutexLocker lock(&mutex);
    failAll = fail;
}

// The reply is worked out when the call comes in and only its sending is put off, so later state
// changes do not alter it. Switching hold off affects new calls; replies already held wait for
// releaseHeld().
void kespCMockService::holdAnswers(const QString& member, bool hold)
{
    QMutexLocker lock(&mutex);
    if (hold)
        holding.insert(member);
    else
        holding.remove(member);
}

void kespCMockService::releaseHeld()
{
    QList<QDBusMessage> answers;
    {
        QMutexLocker lock(&mutex);
        // Taking the whole list at once means each reply is sent only once, and the sending
        // happens without the lock, so the service's thread can go on handling calls.
        answers.swap(held);
    }
    for (const QDBusMessage& m : answers)
        connection.send(m);
}

// The message names no destination, so the daemon passes it to every connection with a matching
// rule. It uses the same connection as the replies, which is what the ordering in sync() rests on.
void kespCMockService::emitSignal(const QString& path, const QString& interface, const QString& name,
                                  const QVariantList& args)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(args);
    connection.send(signal);
}

// Sends a marker behind the earlier signals and waits until it comes back on the receiver's
// connection. The ping goes to the unique connection name, so this works even when the service
// name is not claimed. Waiting runs the caller's event loop, so other queued slots may run
// meanwhile. Returns false if the subscription or the ping fails or the marker does not show up.
bool kespCMockService::sync(const QDBusConnection& receiverBus)
{
    static int tokens = 0;
    const QString token = QStringLiteral("%1-%2").arg(connectionName).arg(++tokens);
    SyncReceiver receiver;
    QDBusConnection bus(receiverBus);
    // An empty service name accepts the marker from any sender. The token, for example
    // kesp-mock-1-1, then tells this call's marker from those of other mocks or earlier calls.
    if (!bus.connect(QString(), rootPath, SYNC_INTERFACE, SYNC_SIGNAL, &receiver, SLOT(marker(QString))))
        return false;
    // A call to the daemon returns after it has taken our match rule.
    bus.interface()->isServiceRegistered(serviceName);
    // Every call the receiver sent before has been answered once this one
    // is: the service handles its calls one after the other.
    const QDBusMessage ping = bus.call(
        QDBusMessage::createMethodCall(connection.baseService(), rootPath, SYNC_INTERFACE, SYNC_PING), QDBus::Block, 5000);
    if (ping.type() != QDBusMessage::ReplyMessage)
        return false;
    // The spy has to exist before the marker is sent, or an early arrival would be missed.
    QSignalSpy spy(&receiver, &SyncReceiver::arrived);
    emitSignal(rootPath, SYNC_INTERFACE, SYNC_SIGNAL, {token});
    bool seen = false;
    // At most 50 waits of 100 ms, so about five seconds. The spy is checked before each wait, and
    // an arriving marker with another token only ends the current wait early.
    for (int round = 0; round < 50 && !seen; ++round) {
        for (const QList<QVariant>& args : qAsConst(spy))
            seen = seen || args.value(0).toString() == token;
        if (!seen)
            spy.wait(100);
    }
    bus.disconnect(QString(), rootPath, SYNC_INTERFACE, SYNC_SIGNAL, &receiver, SLOT(marker(QString)));
    return seen;
}

QString kespCMockService::introspect(const QString& path) const
{
    // Left empty because Introspect calls are answered in handleMessage() from introspectionXml().
    Q_UNUSED(path)
    return QString();
}

// Runs on the service's thread. The order of the checks is the order of precedence: a requested
// failure beats introspection, which beats the subclass's answer(), and UnknownMethod is the last
// resort.
bool kespCMockService::handleMessage(const QDBusMessage& message, const QDBusConnection& conn)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Handled before the lock and the record, so sync() never shows up in calls() and still works
    // while every member fails or is held.
    if (message.interface() == SYNC_INTERFACE && message.member() == SYNC_PING)
        return conn.send(message.createReply());
    QDBusMessage reply;
    bool hold = false;
    {
        QMutexLocker lock(&mutex);
        // Recorded before the reply is chosen, so failed and held calls count too. A test can see
        // a held call here while its caller is still blocked.
        recorded << message;
        if (failAll || failing.contains(message.member())) {
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                             QStringLiteral("mock failure of %1").arg(message.member()));
        } else if (message.interface() == IFACE_INTROSPECTABLE && message.member() == QLatin1String("Introspect")) {
            const QString inner = introspectionXml(message.path());
            // A null string means that there is no such object. An empty but non-null string
            // describes an existing object with nothing inside and gives a plain <node></node>.
            if (inner.isNull())
                reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                                 message.path());
            else
                reply = message.createReply(QVariant(QStringLiteral("<node>%1</node>").arg(inner)));
        } else if (!answer(message, reply)) {
            reply = message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                             message.member());
        }
        // Decided under the same lock that guards held, so releaseHeld() cannot slip in between.
        // Error replies are held just like normal ones.
        hold = holding.contains(message.member());
        if (hold)
            held << reply;
    }
    if (!hold)
        conn.send(reply);
    return true;
}

// ---------------------------------------------------------------- UDisks2

kespCMockUDisks2::kespCMockUDisks2(const QString& address)
    : kespCMockService(address, UDISKS_SERVICE, UDISKS_ROOT)
{
}

// Has to come before the maps below are destroyed, since the service's thread reads them in
// answer().
kespCMockUDisks2::~kespCMockUDisks2()
{
    stop();
}

QString kespCMockUDisks2::drivePath(const QString& node)
{
    return UDISKS_DRIVES + QLatin1Char('/') + node;
}

QString kespCMockUDisks2::blockPath(const QString& node)
{
    return UDISKS_BLOCKS + QLatin1Char('/') + node;
}

// Starts from the defaults each time, so a second call for the same node drops whatever was set
// before. Use setDriveProperty() to change one value and keep the rest. No signal is sent.
void kespCMockUDisks2::setDrive(const QString& node, const QVariantMap& props)
{
    QMutexLocker lock(&mutex);
    QVariantMap all = driveDefaults();
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        all[it.key()] = typedLike(all.value(it.key()), it.value());
    drives[node] = all;
}

void kespCMockUDisks2::setBlock(const QString& node, const QVariantMap& props)
{
    QMutexLocker lock(&mutex);
    QVariantMap all = blockDefaults();
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        all[it.key()] = typedLike(all.value(it.key()), it.value());
    blocks[node] = all;
}

// The type comes from the defaults, not from the stored value. For a node that was never set, this
// creates a block holding just this one property, without the other defaults.
void kespCMockUDisks2::setBlockProperty(const QString& node, const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex);
    blocks[node][key] = typedLike(blockDefaults().value(key), value);
}

void kespCMockUDisks2::setDriveProperty(const QString& node, const QString& key, const QVariant& value)
{
    QMutexLocker lock(&mutex);
    drives[node][key] = typedLike(driveDefaults().value(key), value);
}

// Stored apart from the block: the interface is introspected and answered only while a block with
// the same node name exists.
void kespCMockUDisks2::setFilesystem(const QString& node, const QByteArrayList& mountPoints)
{
    QMutexLocker lock(&mutex);
    filesystems[node] = mountPoints;
}

void kespCMockUDisks2::removeFilesystem(const QString& node)
{
    QMutexLocker lock(&mutex);
    filesystems.remove(node);
}

void kespCMockUDisks2::removeObject(const QString& path)
{
    QMutexLocker lock(&mutex);
    // Comparing the rebuilt path with the given one makes sure that the object sits directly in
    // the drives or block_devices folder; any other path changes nothing. A block takes its
    // filesystem along, while removing a drive leaves the blocks that refer to it.
    const QString node = path.section(QLatin1Char('/'), -1);
    if (path == drivePath(node))
        drives.remove(node);
    if (path == blockPath(node)) {
        blocks.remove(node);
        filesystems.remove(node);
    }
}

// Resets only the UDisks2 state. Recorded calls, failing members and held answers belong to the
// base class and stay.
void kespCMockUDisks2::clearObjects()
{
    QMutexLocker lock(&mutex);
    drives.clear();
    blocks.clear();
    filesystems.clear();
    mountAnswers.clear();
    folderXml.clear();
    failingProperties.clear();
}

void kespCMockUDisks2::setMountAnswer(const QString& node, const QByteArray& mountPoint, const QString& error)
{
    QMutexLocker lock(&mutex);
    mountAnswers[node] = MountAnswer{mountPoint, error};
}

void kespCMockUDisks2::setFolderIntrospection(const QString& path, const QString& xml)
{
    QMutexLocker lock(&mutex);
    if (xml.isEmpty())
        folderXml.remove(path);
    else
        folderXml[path] = xml;
}

// Makes every Get on this object fail while introspection still lists its properties, like an
// object that breaks between being found and being read.
void kespCMockUDisks2::failProperties(const QString& path, bool fail)
{
    QMutexLocker lock(&mutex);
    if (fail)
        failingProperties.insert(path);
    else
        failingProperties.remove(path);
}

// The signal comes from the root object and names the affected object in its first argument. Each
// interface carries a single made-up property instead of the values from setDrive() or setBlock(),
// so a listener has to read the real ones with Get.
void kespCMockUDisks2::emitInterfacesAdded(const QString& path, const QStringList& interfaces)
{
    QVariantMapMap map;
    for (const QString& iface : interfaces)
        map.insert(iface, QVariantMap{{QStringLiteral("Mock"), true}});
    emitSignal(UDISKS_ROOT, IFACE_OBJECT_MANAGER, QStringLiteral("InterfacesAdded"),
               {QVariant::fromValue(QDBusObjectPath(path)), QVariant::fromValue(map)});
}

void kespCMockUDisks2::emitInterfacesRemoved(const QString& path, const QStringList& interfaces)
{
    emitSignal(UDISKS_ROOT, IFACE_OBJECT_MANAGER, QStringLiteral("InterfacesRemoved"),
               {QVariant::fromValue(QDBusObjectPath(path)), interfaces});
}

// Sent from the object's own path, with no changed values and no invalidated names. A listener
// learns only that something changed on the interface and has to read it again.
void kespCMockUDisks2::emitPropertiesChanged(const QString& path, const QString& interface)
{
    emitSignal(path, IFACE_PROPERTIES, QStringLiteral("PropertiesChanged"),
               {interface, QVariantMap(), QStringList()});
}

// handleMessage() calls this with mutex held, and QMutex is not recursive, so neither this nor
// answer() may call the public setters, which lock it again.
QString kespCMockUDisks2::introspectionXml(const QString& path) const
{
    if (path == UDISKS_DRIVES || path == UDISKS_BLOCKS) {
        if (folderXml.contains(path))
            return folderXml.value(path);
        QString xml;
        const QStringList children = path == UDISKS_DRIVES ? drives.keys() : blocks.keys();
        for (const QString& node : children)
            xml += QStringLiteral("<node name=\"%1\"/>").arg(node);
        return xml;
    }
    if (path == UDISKS_ROOT)
        return QStringLiteral("<interface name=\"%1\"/><node name=\"drives\"/><node name=\"block_devices\"/>")
            .arg(IFACE_OBJECT_MANAGER);
    const QString node = path.section(QLatin1Char('/'), -1);
    if (path == drivePath(node) && drives.contains(node))
        return QStringLiteral("<interface name=\"%1\">%2</interface>").arg(IFACE_DRIVE, propertyXml(drives.value(node)))
               + QLatin1String(PROPERTIES_XML);
    if (path == blockPath(node) && blocks.contains(node)) {
        QString xml = QStringLiteral("<interface name=\"%1\">%2</interface>").arg(IFACE_BLOCK, propertyXml(blocks.value(node)));
        // A block without an entry here looks like one that cannot be mounted: it shows the Block
        // interface but neither Mount nor Unmount.
        if (filesystems.contains(node))
            xml += QStringLiteral("<interface name=\"%1\">"
                                  "<method name=\"Mount\"><arg type=\"a{sv}\" name=\"options\" direction=\"in\"/>"
                                  "<arg type=\"s\" name=\"mount_path\" direction=\"out\"/></method>"
                                  "<method name=\"Unmount\"><arg type=\"a{sv}\" name=\"options\" direction=\"in\"/></method>"
                                  "<property name=\"MountPoints\" type=\"aay\" access=\"read\"/>"
                                  "</interface>")
                       .arg(IFACE_FILESYSTEM);
        return xml + QLatin1String(PROPERTIES_XML);
    }
    return QString();
}

// Looks objects up in the same maps that introspectionXml() reads, so both agree on what exists.
// The return value says whether a reply was written; it may well be an error reply.
bool kespCMockUDisks2::answer(const QDBusMessage& call, QDBusMessage& reply)
{
    const QString path = call.path();
    const QString node = path.section(QLatin1Char('/'), -1);
    const bool isDrive = path == drivePath(node) && drives.contains(node);
    const bool isBlock = path == blockPath(node) && blocks.contains(node);

    if (call.interface() == IFACE_PROPERTIES && call.member() == QLatin1String("Get")) {
        const QString iface = call.arguments().value(0).toString();
        const QString prop = call.arguments().value(1).toString();
        QVariant value;
        if (!failingProperties.contains(path)) {
            if (isDrive && iface == IFACE_DRIVE)
                value = drives.value(node).value(prop);
            else if (isBlock && iface == IFACE_BLOCK)
                value = blocks.value(node).value(prop);
            else if (isBlock && iface == IFACE_FILESYSTEM && filesystems.contains(node) && prop == QLatin1String("MountPoints"))
                value = QVariant::fromValue(filesystems.value(node));
        }
        // One check covers an object set to fail, an unknown object, an interface it lacks and an
        // unknown property, as each leaves value invalid. A found value is wrapped in QDBusVariant
        // because Get returns a variant (v), not the bare type.
        if (!value.isValid())
            reply = call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                          QStringLiteral("no property %1.%2 on %3").arg(iface, prop, path));
        else
            reply = call.createReply(QVariant::fromValue(QDBusVariant(value)));
        return true;
    }
    if (call.interface() == IFACE_FILESYSTEM && isBlock && filesystems.contains(node)) {
        // Tested before the member name, so a caller that passes the options in the wrong type
        // gets an error whose text is the signature it sent. An empty QVariantMap still counts as
        // a{sv}.
        if (call.signature() != QLatin1String("a{sv}")) {
            reply = call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), call.signature());
            return true;
        }
        if (call.member() == QLatin1String("Mount")) {
            const MountAnswer a = mountAnswers.value(node);
            if (!a.error.isEmpty()) {
                reply = call.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"), a.error);
            } else {
                // After setMountAnswer("sdb1", "/media/x"), Mount replaces the list of sdb1 with
                // that one entry and returns "/media/x", so a following Get of MountPoints agrees
                // with the reply.
                filesystems[node] = QByteArrayList{a.point};
                reply = call.createReply(QVariant(QString::fromUtf8(a.point)));
            }
            return true;
        }
        // Only acknowledges the call. The mount points stay until the test changes them with
        // setFilesystem().
        if (call.member() == QLatin1String("Unmount")) {
            reply = call.createReply();
            return true;
        }
    }
    // Reached, for instance, by Mount on a block without a filesystem; handleMessage() turns it
    // into UnknownMethod.
    return false;
}

// ---------------------------------------------------------------- scripted

kespCMockScriptedService::kespCMockScriptedService(const QString& address, const QString& service,
                                                   const QString& root)
    : kespCMockService(address, service, root)
{
}

kespCMockScriptedService::~kespCMockScriptedService()
{
    stop();
}

// The answer is chosen by member name alone, so methods of the same name on different paths or
// interfaces share it.
void kespCMockScriptedService::setAnswer(const QString& member, const QVariantList& args)
{
    QMutexLocker lock(&mutex);
    answers[member] = args;
}

void kespCMockScriptedService::setIntrospection(const QString& path, const QString& innerXml)
{
    QMutexLocker lock(&mutex);
    introspection[path] = innerXml;
}

// Accepts every member, so this mock never replies UnknownMethod; a misspelled name in a test
// shows up as a reply without arguments.
bool kespCMockScriptedService::answer(const QDBusMessage& call, QDBusMessage& reply)
{
    reply = call.createReply(answers.value(call.member()));
    return true;
}

QString kespCMockScriptedService::introspectionXml(const QString& path) const
{
    // The fallback is empty but not null, so every path below the root counts as an existing
    // object. A null QString here would make handleMessage() answer UnknownObject.
    return introspection.value(path, QStringLiteral(""));
}

#include "dbusTestSupport.moc"
