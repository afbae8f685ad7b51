// The device list and its announcements, and the variants without any
// device or screen-saver access.
#include "devicemanager.h"
#include "screensaver.h"
#include "saverTestHelpers.h"

#include "kespTestSupport.h"

#include <QPointer>
#include <QSignalSpy>

#include <algorithm>

namespace {

// A record that needs no hardware: mounting just fills in the field. Its id and list behaviour
// come from DeviceInfo.
class FakeDevice : public DeviceInfo
{
public:
    using DeviceInfo::DeviceInfo;
    QString toDisplayString() override { return name; }
    void mount() override { mountPoint = QStringLiteral("/mnt"); }
};

// Claims access and finds nothing by itself, so the list holds exactly what a test adds.
class FakeManager : public DeviceManager
{
public:
    using DeviceManager::DeviceManager;
    bool deviceAccessPossible() override { return true; }
    void populate() override {}
};

// Counts the three announcements from the moment it is built. Build it after the set-up whose
// signals should not count, and note that deviceListChanged comes later than the change, from the
// event loop.
struct Spies
{
    explicit Spies(DeviceManager* m)
        : added(m, &DeviceManager::deviceAdded)
        , removed(m, &DeviceManager::deviceRemoved)
        , changed(m, &DeviceManager::deviceListChanged)
    {
    }
    QSignalSpy added;
    QSignalSpy removed;
    QSignalSpy changed;
};

// The ids of watched records in the order they were deleted.
struct DeletionOrder
{
    // The id is read now and captured by value, because destroyed is emitted from the QObject
    // destructor, when the DeviceInfo part no longer exists. The connection has no receiver object
    // that would end it, so this struct has to outlive the records it watches.
    void watch(DeviceInfo* record)
    {
        const int id = record->uniqueId();
        watched << id;
        QObject::connect(record, &QObject::destroyed, [this, id]() { ids << id; });
    }
    // Ids grow with construction, so the sorted ids are the order in which the records were made.
    // Comparing ids with this list also finds a missing deletion, since the lengths would differ.
    QList<int> ascending() const
    {
        QList<int> sorted = watched;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    QList<int> watched;
    QList<int> ids;
};

} // namespace

class TestDeviceBase : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order of their declaration, so it is this position that makes
    // the test the first one.
    void idsFollowConstructionAndAreNeverReused();
    void changesOfOnePassGiveOneListChange();
    void removingAnUnlistedIdDoesNothing();
    void validityFollowsTheListNotThePointer();
    void addingTwiceKeepsOneEntry();
    void clearDeletesSilently();
    void destructionDeletesListedRecordsAndAnnouncesNothing();
    void iterationRunsInIdOrder();
    void macManagerStaysEmpty();
    void macScreenSaverFailsEveryRequestAtOnce_data();
    void macScreenSaverFailsEveryRequestAtOnce();
};

void TestDeviceBase::idsFollowConstructionAndAreNeverReused()
{
    // Must stay the first test: it sees the process's first records.
    auto* first = new FakeDevice(nullptr);
    auto* second = new FakeDevice(nullptr);
    QCOMPARE(first->uniqueId(), 0);
    QCOMPARE(second->uniqueId(), 1);
    delete first;
    // Id 0 is free again after the deletion, yet the next record gets 2: ids are counted on and
    // not filled up from the lowest gap.
    FakeDevice third(nullptr);
    QCOMPARE(third.uniqueId(), 2);
    delete second;
}

void TestDeviceBase::changesOfOnePassGiveOneListChange()
{
    FakeManager manager;
    Spies spies(&manager);
    // These live on the stack and are destroyed before the manager. Both have to be out of the
    // list by the end of the function, because the manager deletes the records that are still
    // listed when it goes.
    FakeDevice a, b;
    QStringList order;
    connect(&manager, &DeviceManager::deviceRemoved, this, [&](DeviceInfo* info) {
        // Still listed and alive while it is announced.
        order << (manager.isDeviceValid(info) ? QStringLiteral("listed") : QStringLiteral("gone"));
    });

    // Two additions and one removal without a return to the event loop: three changes, one record
    // left, and a single deviceListChanged to come.
    manager.addDevice(&a);
    manager.addDevice(&b);
    manager.removeDeviceById(a.uniqueId());
    QCOMPARE(spies.added.count(), 2);
    QCOMPARE(spies.removed.count(), 1);
    QCOMPARE(spies.removed.at(0).at(0).value<DeviceInfo*>(), static_cast<DeviceInfo*>(&a));
    QCOMPARE(order, QStringList{QStringLiteral("listed")});
    QCOMPARE(spies.changed.count(), 0); // not before the event loop runs
    QCOMPARE(manager.count(), 1);

    QVERIFY(spies.changed.wait(1000));
    // The wait above ends with the first signal; the extra time would let a second one show up in
    // the count.
    QTest::qWait(20);
    QCOMPARE(spies.changed.count(), 1);
    manager.removeDevice(&b); // the list is not the owner of a removed record
}

void TestDeviceBase::removingAnUnlistedIdDoesNothing()
{
    FakeManager manager;
    Spies spies(&manager);
    // Ids count up from 0 and the tests make a handful of records, so no record has this one.
    manager.removeDeviceById(4711);
    QTest::qWait(20);
    QCOMPARE(spies.removed.count(), 0);
    QCOMPARE(spies.changed.count(), 0);
}

void TestDeviceBase::validityFollowsTheListNotThePointer()
{
    FakeManager manager;
    // Null is a permitted question and answered with false.
    QVERIFY(!manager.isDeviceValid(nullptr));
    auto* record = new FakeDevice(nullptr);
    manager.addDevice(record);
    QVERIFY(manager.isDeviceValid(record));
    manager.removeDevice(record);
    QVERIFY(!manager.isDeviceValid(record));
    QCOMPARE(manager.count(), 0);
    // Removing the record from the list has handed it back, so the test deletes it.
    delete record;
}

void TestDeviceBase::addingTwiceKeepsOneEntry()
{
    FakeManager manager;
    Spies spies(&manager);
    auto* record = new FakeDevice(nullptr);
    manager.addDevice(record);
    manager.addDevice(record);
    QCOMPARE(manager.count(), 1);
    // The second addition is announced again although the list does not grow. The two additions
    // still share one list change.
    QCOMPARE(spies.added.count(), 2);
    QVERIFY(spies.changed.wait(1000));
    QTest::qWait(20);
    QCOMPARE(spies.changed.count(), 1);
}

void TestDeviceBase::clearDeletesSilently()
{
    FakeManager manager;
    // One record parented to the manager, as the Unix variant does it:
    // deleting it from the list must not leave it among the children.
    QPointer<FakeDevice> child = new FakeDevice(&manager);
    QPointer<FakeDevice> loose = new FakeDevice(nullptr);
    QPointer<FakeDevice> last = new FakeDevice(nullptr);
    DeletionOrder order;
    for (FakeDevice* record : {last.data(), child.data(), loose.data()})
        order.watch(record);
    // Listed in another order than they were made.
    manager.addDevice(last);
    // The records were made as child, loose, last and are listed in reverse. Deleting in list
    // order would give the ids backwards and fail the comparison with ascending().
    manager.addDevice(loose);
    manager.addDevice(child);
    // Lets the list change of the three additions go out before the spies exist; otherwise it
    // would be counted as one of the clearing.
    QTest::qWait(20);
    Spies spies(&manager);

    manager.clearDevices();
    QVERIFY(child.isNull());
    QVERIFY(loose.isNull());
    QVERIFY(last.isNull());
    QCOMPARE(order.ids, order.ascending());
    QCOMPARE(manager.count(), 0);
    QVERIFY(manager.children().isEmpty());
    QTest::qWait(20);
    // Counts cannot be negative, so a sum of 0 proves that each of the three is 0.
    QCOMPARE(spies.added.count() + spies.removed.count() + spies.changed.count(), 0);
}

void TestDeviceBase::destructionDeletesListedRecordsAndAnnouncesNothing()
{
    // These stand outside the inner block because they are used while the manager is destroyed and
    // after it: order gets the ids from the destroyed signals, and the pointers turn null.
    QPointer<FakeDevice> child;
    QPointer<FakeDevice> loose;
    QPointer<FakeDevice> last;
    DeletionOrder order;
    int listChanges = 0;
    {
        // Ends with the inner block. The child record is both listed and a QObject child of the
        // manager, and it has the lowest id. Left to the deletion of children in the QObject
        // destructor, it would come after the two others and break the id order.
        FakeManager manager;
        child = new FakeDevice(&manager);
        loose = new FakeDevice(nullptr);
        last = new FakeDevice(nullptr);
        for (FakeDevice* record : {last.data(), child.data(), loose.data()})
            order.watch(record);
        manager.addDevice(loose);
        manager.addDevice(last);
        manager.addDevice(child);
        connect(&manager, &DeviceManager::deviceListChanged, this, [&]() { ++listChanges; });
        // The list timer is still pending when the manager goes.
    }
    QVERIFY(child.isNull());
    QVERIFY(loose.isNull());
    QVERIFY(last.isNull());
    QCOMPARE(order.ids, order.ascending());
    // Gives a list timer that outlived the manager the chance to fire.
    QTest::qWait(20);
    QCOMPARE(listChanges, 0);
}

void TestDeviceBase::iterationRunsInIdOrder()
{
    FakeManager manager;
    // This one is made first and so has the lower id, though it is added second. The iteration has
    // to follow the ids and not the order of adding.
    auto* late = new FakeDevice(nullptr);
    auto* early = new FakeDevice(nullptr);
    late->name = QStringLiteral("first made");
    early->name = QStringLiteral("second made");
    manager.addDevice(early);
    manager.addDevice(late);
    QStringList seen;
    manager.iterateDevices([&](DeviceInfo* info) { seen << info->toDisplayString(); });
    QCOMPARE(seen, (QStringList{QStringLiteral("first made"), QStringLiteral("second made")}));
}

void TestDeviceBase::macManagerStaysEmpty()
{
    DeviceManagerMac manager;
    Spies spies(&manager);
    QVERIFY(!manager.deviceAccessPossible());
    // Filling the list is allowed without access; it finds nothing and announces nothing.
    manager.populate();
    QTest::qWait(20);
    QCOMPARE(manager.count(), 0);
    QCOMPARE(spies.added.count() + spies.removed.count() + spies.changed.count(), 0);
}

void TestDeviceBase::macScreenSaverFailsEveryRequestAtOnce_data()
{
    QTest::addColumn<int>("what");
    // Relies on the enumerators being consecutive from InhibitSaver to LogOff. The column is a
    // plain int, and the test turns it back into an Ability.
    for (int a = ScreenSaver::InhibitSaver; a <= ScreenSaver::LogOff; ++a)
        QTest::newRow(SaverLog::abilityName(a)) << a;
}

void TestDeviceBase::macScreenSaverFailsEveryRequestAtOnce()
{
    QFETCH(int, what);
    ScreenSaverMac saver;
    // Connected before the request, because this service answers while the request is still
    // running and a later spy would miss the signal.
    QSignalSpy failed(&saver, &ScreenSaver::failed);
    int successes = 0;
    for (auto signal : {&ScreenSaver::inhibitedSaver, &ScreenSaver::uninhibitedSaver, &ScreenSaver::launchedSaver,
                        &ScreenSaver::screenLocked, &ScreenSaver::systemHibernated, &ScreenSaver::systemSuspended,
                        &ScreenSaver::systemShutdown, &ScreenSaver::loggedOff})
        connect(&saver, signal, this, [&]() { ++successes; });

    QVERIFY(saver.abilities().isEmpty());
    kespRequest(&saver, ScreenSaver::Ability(what));
    // Before the request returned, without the event loop.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<ScreenSaver::Ability>(), ScreenSaver::Ability(what));
    QCOMPARE(successes, 0);
    QVERIFY(!saver.inhibiting());
}

KESP_TEST_MAIN(TestDeviceBase)
#include "test_devicebase.moc"
