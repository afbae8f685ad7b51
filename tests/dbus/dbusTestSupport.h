#ifndef DBUSTESTSUPPORT_H
#define DBUSTESTSUPPORT_H

#include "kespTestSupport.h"

#include <QByteArrayList>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QVariantMap>

#include <memory>

// ---------------------------------------------------------------- buses

// Points DBUS_SYSTEM_BUS_ADDRESS and DBUS_SESSION_BUS_ADDRESS at sockets in
// the test root, so that nothing in the process can reach the machine's
// buses. Call after kespIsolateTestEnvironment() and before anything
// touches D-Bus. Nothing listens on the sockets until kespStartPrivateBuses().
void kespPointBusesIntoTestRoot();

// Starts one dbus-daemon of our own on each of the two sockets (no service
// activation, everybody may own any name). They end with the process.
bool kespStartPrivateBuses();

// Ends the daemons (the process's own connections to them break).
void kespStopPrivateBuses();

QString kespSystemBusAddress();
QString kespSessionBusAddress();

// Main function of a bus test: isolated paths, buses pointed into the test
// root and, when startBuses is true, daemons started on them.
#define KESP_DBUS_TEST_MAIN(TestObject, startBuses)        \
    int main(int argc, char** argv)                        \
    {                                                      \
        kespIsolateTestEnvironment();                      \
        kespPointBusesIntoTestRoot();                      \
        QCoreApplication app(argc, argv);                  \
        if ((startBuses) && !kespStartPrivateBuses())      \
            return 1;                                      \
        int result = 0;                                    \
        {                                                  \
            TestObject tc;                                 \
            QTEST_SET_MAIN_SOURCE_PATH                     \
            result = QTest::qExec(&tc, argc, argv);        \
        }                                                  \
        kespStopPrivateBuses();                            \
        return result;                                     \
    }

// ---------------------------------------------------------------- mocks

// A mock D-Bus service: a virtual object on a thread of its own and a
// connection of its own, so that the code under test may block on its calls
// in the test's thread. Every incoming call is recorded; a member can be
// made to answer with an error, or to hold its answers until released.
// All public functions may be called from the test's thread.
class kespCMockService : public QDBusVirtualObject
{
    Q_OBJECT
public:
    kespCMockService(const QString& address, const QString& serviceName, const QString& rootPath);
    ~kespCMockService() override;

    bool isConnected() const;
    bool claimName();
    void releaseName();

    QList<QDBusMessage> calls() const;
    // Calls of member (on path, when given) since the last clearCalls().
    QList<QDBusMessage> callsOf(const QString& member, const QString& path = QString()) const;
    void clearCalls();

    void failMember(const QString& member, bool fail = true);
    void failEverything(bool fail);
    void holdAnswers(const QString& member, bool hold);
    // Sends the held answers in the order the calls came.
    void releaseHeld();

    void emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& args);
    // Returns once every signal this service sent before reached `receiver`
    // (signals of one sender arrive in order).
    bool sync(const QDBusConnection& receiver);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

protected:
    // Unregisters the object and ends its thread; every subclass calls it
    // in its destructor, before its own state goes.
    void stop();

    // Under `mutex`, on the service's thread. Returns false for an unknown
    // method (answered with UnknownMethod).
    virtual bool answer(const QDBusMessage& call, QDBusMessage& reply) = 0;
    virtual QString introspectionXml(const QString& path) const = 0;

    mutable QMutex mutex;
    const QString serviceName;
    const QString rootPath;

private:
    QString connectionName;
    QDBusConnection connection;
    QThread thread;
    QList<QDBusMessage> recorded;
    QSet<QString> failing;
    bool failAll = false;
    QSet<QString> holding;
    QList<QDBusMessage> held;
};

// UDisks2 with drives, block devices and filesystems set up by the test.
class kespCMockUDisks2 : public kespCMockService
{
    Q_OBJECT
public:
    explicit kespCMockUDisks2(const QString& address);
    ~kespCMockUDisks2() override;

    static QString drivePath(const QString& node);
    static QString blockPath(const QString& node);

    // Properties of the Drive interface over the defaults (all empty/false).
    void setDrive(const QString& node, const QVariantMap& props = {});
    // Properties of the Block interface; "Drive" may be given as a node name.
    void setBlock(const QString& node, const QVariantMap& props = {});
    void setBlockProperty(const QString& node, const QString& key, const QVariant& value);
    void setDriveProperty(const QString& node, const QString& key, const QVariant& value);
    // Gives the block a Filesystem interface with these mount points.
    void setFilesystem(const QString& node, const QByteArrayList& mountPoints);
    void removeFilesystem(const QString& node);
    void removeObject(const QString& path);
    void clearObjects();
    // What Mount answers: the new mount point, or an error when error is set.
    void setMountAnswer(const QString& node, const QByteArray& mountPoint, const QString& error = QString());
    // Introspection text of the drives or block-devices folder, instead of
    // the listed children; an empty text goes back to the children.
    void setFolderIntrospection(const QString& path, const QString& xml);
    void failProperties(const QString& path, bool fail);

    void emitInterfacesAdded(const QString& path, const QStringList& interfaces);
    void emitInterfacesRemoved(const QString& path, const QStringList& interfaces);
    void emitPropertiesChanged(const QString& path, const QString& interface);

protected:
    bool answer(const QDBusMessage& call, QDBusMessage& reply) override;
    QString introspectionXml(const QString& path) const override;

private:
    struct MountAnswer
    {
        QByteArray point;
        QString error;
    };
    QMap<QString, QVariantMap> drives;                 // node -> Drive properties
    QMap<QString, QVariantMap> blocks;                 // node -> Block properties
    QMap<QString, QByteArrayList> filesystems;         // node -> MountPoints
    QHash<QString, MountAnswer> mountAnswers;
    QHash<QString, QString> folderXml;
    QSet<QString> failingProperties;
};

// A service whose methods answer with fixed values, for the screen saver
// and login1: answers and introspection are set per member and path.
class kespCMockScriptedService : public kespCMockService
{
    Q_OBJECT
public:
    kespCMockScriptedService(const QString& address, const QString& serviceName, const QString& rootPath);
    ~kespCMockScriptedService() override;

    // The reply arguments of a member (no arguments when never set).
    void setAnswer(const QString& member, const QVariantList& args);
    // The interfaces and methods an object lists in its introspection,
    // as D-Bus introspection XML inside <node>.
    void setIntrospection(const QString& path, const QString& innerXml);

protected:
    bool answer(const QDBusMessage& call, QDBusMessage& reply) override;
    QString introspectionXml(const QString& path) const override;

private:
    QHash<QString, QVariantList> answers;
    QHash<QString, QString> introspection;
};

#endif // DBUSTESTSUPPORT_H
