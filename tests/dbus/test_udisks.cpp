// Removable drives over UDisks2, against a mock UDisks2 on a private system bus.
#include "devicemanager_unix.h"

#include "dbusTestSupport.h"

#include <QDBusArgument>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTextCodec>

#include <memory>

namespace {

// The interface names that decide what the manager does with an announcement. For a block path,
// Block and Filesystem are handled separately; for a drive path, Drive has to be named for an
// addition.
const QString BLOCK = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FILESYSTEM = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DRIVE = QStringLiteral("org.freedesktop.UDisks2.Drive");

QString blockPath(const QString& node)
{
    return kespCMockUDisks2::blockPath(node);
}

QString drivePath(const QString& node)
{
    return kespCMockUDisks2::drivePath(node);
}

// Every signal of the manager, in the order it came, as "signal:node".
// A removed block is noted "gone" once its record no longer exists.
class SignalLog : public QObject
{
public:
    explicit SignalLog(DeviceManagerUnix* m)
    {
        // Takes in the records listed before the log was built. Without them the removal of such a
        // block would be noted as gone whether or not its record still existed.
        m->iterateDevices([this](DeviceInfo* info) { records.insert(info->name, info); });
        // Makes one handler for each signal. The text is captured as a pointer, which is fine for
        // string literals.
        auto note = [this](const char* what) {
            return [this, what](const QString& node) { lines << QString::fromLatin1(what) + QLatin1Char(':') + node; };
        };
        connect(m, &DeviceManagerUnix::driveAdded, this, note("driveAdded"));
        connect(m, &DeviceManagerUnix::driveRemoved, this, note("driveRemoved"));
        connect(m, &DeviceManagerUnix::driveChanged, this, note("driveChanged"));
        connect(m, &DeviceManagerUnix::blockDeviceChanged, this, note("blockDeviceChanged"));
        connect(m, &DeviceManagerUnix::filesystemAdded, this, note("filesystemAdded"));
        connect(m, &DeviceManagerUnix::filesystemRemoved, this, note("filesystemRemoved"));
        connect(m, &DeviceManagerUnix::filesystemChanged, this, note("filesystemChanged"));
        connect(m, &DeviceManagerUnix::blockDeviceAdded, this, note("blockDeviceAdded"));
        connect(m, &DeviceManagerUnix::blockDeviceRemoved, this, [this](const QString& node) {
            // The QPointer turns null when the record is deleted, which shows whether deletion
            // came before this signal. A node the log has not seen also gives null, so a block
            // that was never listed is noted as gone as well.
            lines << QStringLiteral("blockDeviceRemoved:") + node + (records.value(node) ? QString() : QStringLiteral(" gone"));
        });
        connect(m, &DeviceManager::deviceAdded, this, [this](DeviceInfo* info) {
            // A node that comes back replaces its old entry, whose pointer is null by then.
            records.insert(info->name, info);
            lines << QStringLiteral("deviceAdded:") + info->name;
        });
        // Reading the record here fails under the sanitizer if it is already gone.
        connect(m, &DeviceManager::deviceRemoved, this,
                [this](DeviceInfo* info) { lines << QStringLiteral("deviceRemoved:") + info->name; });
    }
    QStringList lines;
    QHash<QString, QPointer<DeviceInfo>> records;
};

} // namespace

class TestUDisks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void enumeration_data();
    void enumeration();
    void startsWithDrivesAndBlocks();
    void blockClasses_data();
    void blockClasses();
    void blockOutsideTheUnixManagerKeepsItsClass();
    void displayString_data();
    void displayString();
    void deviceTextsStandAsTheyAre();
    void interfacesAdded_data();
    void interfacesAdded();
    void interfacesRemoved_data();
    void interfacesRemoved();
    void mountOnlyWhenNotMounted();
    void mountFailureIsLoggedAndReread();
    void unmountAsksTheServiceToUnmount();
    void mountPointsAreFileNames_data();
    void mountPointsAreFileNames();
    void propertiesChangedRouting_data();
    void propertiesChangedRouting();
    void clearDevicesLeavesNoDeletedRecords();
    void recordDeletedByItsRemoverIsNotDeletedAgain();
    void withoutTheServiceNameNothingIsListed();
    void errorAnswersLeaveTheManagerEmptyAndWorking();

private:
    std::unique_ptr<DeviceManagerUnix> makeManager();
    bool sync();
    void setUpDevices();

    // One mock for the whole class; init() gives it the same objects again before each test.
    std::unique_ptr<kespCMockUDisks2> mock;
};

void TestUDisks::initTestCase()
{
    // As at start-up: file names are UTF-8.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    mock = std::make_unique<kespCMockUDisks2>(kespSystemBusAddress());
    QVERIFY(mock->isConnected());
    QVERIFY(mock->claimName());
    QVERIFY(QDBusConnection::systemBus().isConnected());
}

void TestUDisks::cleanupTestCase()
{
    mock.reset();
}

// Runs before each test function and data row. Objects and failures of the test before are dropped
// first, then the standard devices are set, and the calls are cleared last. A manager is built in
// the test itself, so its start reads exactly this state.
void TestUDisks::init()
{
    mock->clearObjects();
    mock->failEverything(false);
    mock->failMember(QStringLiteral("Introspect"), false);
    setUpDevices();
    mock->clearCalls();
}

// Six drives and nine blocks, chosen so that each case of blockClasses has a block. Disk_C is
// fixed, Thumb_F has the thumb text without being marked removable, and Burner_E is optical by its
// flag alone, without a media text.
void TestUDisks::setUpDevices()
{
    mock->setDrive(QStringLiteral("USB_Stick_A"), {{"Media", "thumb"}, {"MediaRemovable", true}, {"Vendor", "Kingmax"},
                                                   {"Model", "Stick"}, {"Size", 8000000000ULL}});
    mock->setDrive(QStringLiteral("DVD_B"), {{"Media", "optical_cd"}, {"MediaRemovable", true}});
    mock->setDrive(QStringLiteral("Disk_C"), {{"Media", ""}, {"MediaRemovable", false}});
    mock->setDrive(QStringLiteral("Card_D"), {{"Media", "flash_sd"}, {"MediaRemovable", true}});
    mock->setDrive(QStringLiteral("Burner_E"), {{"Optical", true}});
    mock->setDrive(QStringLiteral("Thumb_F"), {{"Media", "thumb"}, {"MediaRemovable", false}});

    // The properties of a block with content. Blocks set without them, sdb2 and sr0, count as
    // empty.
    const QVariantMap fs{{"IdUsage", "filesystem"}, {"IdType", "vfat"}};
    // Works on a copy of the first map, so fs stays as it is for the next block. A key in both
    // maps takes the value of the second.
    auto with = [](QVariantMap m, const QVariantMap& more) {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            m.insert(it.key(), it.value());
        return m;
    };
    // UDisks2 sends file names as byte arrays with a terminating zero. The length 10 is the nine
    // characters of /dev/sdb1 plus that zero; the mount point below has 18 + 1 = 19 bytes.
    mock->setBlock(QStringLiteral("sdb1"), with(fs, {{"Drive", "USB_Stick_A"}, {"IdLabel", "MATCH"},
                                                     {"Device", QByteArray("/dev/sdb1", 10)}, {"Size", 4096ULL}}));
    mock->setFilesystem(QStringLiteral("sdb1"), {QByteArray("/media/coach/MATCH", 19)});
    mock->setBlock(QStringLiteral("sdb2"), {{"Drive", "USB_Stick_A"}});
    mock->setBlock(QStringLiteral("sr0"), {{"Drive", "DVD_B"}});
    mock->setBlock(QStringLiteral("sr1"), with(fs, {{"Drive", "DVD_B"}}));
    mock->setBlock(QStringLiteral("sda1"), with(fs, {{"Drive", "Disk_C"}}));
    mock->setBlock(QStringLiteral("sdd1"), with(fs, {{"Drive", "Card_D"}}));
    // A filesystem without mount points, which means one that is not mounted. The mount tests
    // start from it.
    mock->setFilesystem(QStringLiteral("sdd1"), {});
    mock->setBlock(QStringLiteral("sde"), with(fs, {{"Drive", "Burner_E"}}));
    mock->setBlock(QStringLiteral("sdf1"), with(fs, {{"Drive", "Thumb_F"}}));
    // Has content but names no drive.
    mock->setBlock(QStringLiteral("loop0"), with(fs, {}));
}

std::unique_ptr<DeviceManagerUnix> TestUDisks::makeManager()
{
    // The constructor reads the devices, so anything a test wants to be there from the start has
    // to be set on the mock before this call.
    return std::make_unique<DeviceManagerUnix>();
}

bool TestUDisks::sync()
{
    // Tests call this after the mock has emitted a signal and before they look at the log, because
    // the signal reaches the manager over the bus and not directly.
    return mock->sync(QDBusConnection::systemBus());
}

void TestUDisks::enumeration_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("only the outer node") << QStringLiteral(" ") << false << QStringList();
    // The names come in document order at every depth: sda, sda1, deep, sdb. An interface element,
    // an empty name and an element written Node with a capital are left out.
    QTest::newRow("nested nodes at any depth")
        << QStringLiteral("<node name=\"sda\"><node name=\"sda1\"><node name=\"deep\"/></node></node>"
                          "<interface name=\"x\"/><node name=\"\"/><Node name=\"Upper\"/><node name=\"sdb\"/>")
        << false << QStringList{"sda", "sda1", "deep", "sdb"};
    // An error answer gives an empty list.
    QTest::newRow("error answer") << QString() << true << QStringList();
}

void TestUDisks::enumeration()
{
    QFETCH(QString, xml);
    QFETCH(bool, fail);
    QFETCH(QStringList, expected);
    auto manager = makeManager();
    // The nested row below shows that the manager keeps the order of the document, so this sorted
    // order is the one the mock writes. DVD_B stands before Disk_C because a capital V sorts
    // before a small i.
    QCOMPARE(manager->drives(),
             (QStringList{"Burner_E", "Card_D", "DVD_B", "Disk_C", "Thumb_F", "USB_Stick_A"}));

    // Set after the manager was built: drives() and blockDevices() ask the service anew and do not
    // return what was found at the start.
    mock->setFolderIntrospection(QStringLiteral("/org/freedesktop/UDisks2/drives"), xml);
    mock->setFolderIntrospection(QStringLiteral("/org/freedesktop/UDisks2/block_devices"), xml);
    mock->failMember(QStringLiteral("Introspect"), fail);
    QCOMPARE(manager->drives(), expected);
    QCOMPARE(manager->blockDevices(), expected);
}

void TestUDisks::startsWithDrivesAndBlocks()
{
    auto manager = makeManager();
    QVERIFY(manager->deviceAccessPossible());
    // The nine blocks. The six drives are kept apart from the device list and do not count.
    QCOMPARE(manager->count(), 9);
    for (const char* node : {"USB_Stick_A", "DVD_B", "Disk_C", "Card_D", "Burner_E", "Thumb_F"})
        QVERIFY2(manager->drive(node), qPrintable(node));

    UDisks2Block* stick = manager->blockDevice(QStringLiteral("sdb1"));
    QVERIFY(stick);
    QVERIFY(manager->isDeviceValid(stick));
    // The manager is the QObject parent of its blocks, besides having them in its list.
    QCOMPARE(stick->parent(), manager.get());
    // The device name comes without its terminating zero. The block has no id, so that field stays
    // empty after its blank.
    QCOMPARE(stick->toString(), QStringLiteral("name: sdb1\ndev: /dev/sdb1\nid: \ndrive: USB_Stick_A\nsize: 4096\n"
                                               "readonly: 0\nusage: filesystem\ntype: vfat\nlabel: MATCH"));
    QCOMPARE(stick->mountPoint, QStringLiteral("/media/coach/MATCH"));
    QVERIFY(stick->fileSystem());
    // A block without the Filesystem interface has no filesystem record, so callers have to check
    // the pointer.
    QVERIFY(!manager->blockDevice(QStringLiteral("sdb2"))->fileSystem());

    QCOMPARE(manager->drive(QStringLiteral("USB_Stick_A"))->toString(),
             QStringLiteral("name: USB_Stick_A\nsize: 8000000000\nvendor: Kingmax\nmodel: Stick\nserial: \nid: \n"
                            "media: thumb\noptical: 0\nremovable: 1\navailable: 0"));

    // The base list announces the start once the event loop runs.
    QSignalSpy listChanged(manager.get(), &DeviceManager::deviceListChanged);
    QVERIFY(listChanged.wait(1000));
}

void TestUDisks::blockClasses_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("kind");
    // Together the rows give the order of the decisions. loop0 has content but no drive and gives
    // 1. sr0 has no content and sr1 has some, yet both give 5, so optical is settled before
    // content. sdb2 is on a removable drive but gives 3, so missing content is settled before
    // removable. Then either the removable mark (sdd1) or the thumb text (sdf1) is enough for 2,
    // and sda1 with neither gives -1.
    QTest::newRow("thumb drive, removable, with content") << "sdb1" << 2;
    QTest::newRow("removable drive, no content: usage before removable") << "sdb2" << 3;
    QTest::newRow("optical media text, no content") << "sr0" << 5;
    QTest::newRow("optical media text, with content") << "sr1" << 5;
    QTest::newRow("optical flag without media text") << "sde" << 5;
    QTest::newRow("fixed disk with content") << "sda1" << -1;
    QTest::newRow("removable without thumb text") << "sdd1" << 2;
    QTest::newRow("thumb text on a drive not marked removable") << "sdf1" << 2;
    QTest::newRow("no drive record") << "loop0" << 1;
}

void TestUDisks::blockClasses()
{
    QFETCH(QString, node);
    QFETCH(int, kind);
    auto manager = makeManager();
    QVERIFY(manager->blockDevice(node));
    QCOMPARE(manager->blockDevice(node)->kind, kind);
}

void TestUDisks::blockOutsideTheUnixManagerKeepsItsClass()
{
    QObject plainParent;
    // The block reads its own properties from the service whatever its parent is. Its class
    // depends on the drive record, which the manager holds, so kind keeps 0 here, while the same
    // node under a manager gets 2. The block is declared after its parent and so is destroyed
    // first, which takes it off the parent's children.
    UDisks2Block block(QStringLiteral("sdb1"), &plainParent);
    QCOMPARE(block.kind, 0);
    QCOMPARE(block.label, QStringLiteral("MATCH"));
    QCOMPARE(block.drive, QStringLiteral("USB_Stick_A"));
    QCOMPARE(block.mountPoint, QStringLiteral("/media/coach/MATCH"));
}

void TestUDisks::displayString_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with label") << "sdb1" << "sdb1 [MATCH] : USB_Stick_A";
    // An empty label takes its brackets and one of the blanks with it.
    QTest::newRow("without label: one blank before the colon") << "sdd1" << "sdd1 : Card_D";
}

void TestUDisks::displayString()
{
    QFETCH(QString, node);
    QFETCH(QString, expected);
    auto manager = makeManager();
    QCOMPARE(manager->blockDevice(node)->toDisplayString(), expected);
}

void TestUDisks::deviceTextsStandAsTheyAre()
{
    // What a device reports is text, not a pattern: "%1" in a vendor name
    // or a label stays "%1".
    mock->setDrive(QStringLiteral("Odd_G"), {{"Vendor", "%1 & %2"}, {"Model", "100%"}, {"Serial", "%8"},
                                             {"Id", "%10"}, {"Media", "%9"}, {"Size", 42ULL}, {"Optical", true}});
    mock->setBlock(QStringLiteral("sdg1"), {{"Drive", "Odd_G"}, {"Device", QByteArray("/dev/%2", 8)}, {"Id", "%1"},
                                            {"IdUsage", "%3"}, {"IdType", "%9"}, {"IdLabel", "%1%2"}, {"Size", 7ULL}});
    // This is why the texts must not be put together with chained QString::arg() calls: each call
    // replaces the lowest remaining place marker, including one that came in with an earlier
    // value. A vendor of "%1 & %2" would then swallow the values that follow.
    auto manager = makeManager();
    QVERIFY(manager->drive(QStringLiteral("Odd_G")) && manager->blockDevice(QStringLiteral("sdg1")));
    QCOMPARE(manager->drive(QStringLiteral("Odd_G"))->toString(),
             QStringLiteral("name: Odd_G\nsize: 42\nvendor: %1 & %2\nmodel: 100%\nserial: %8\nid: %10\nmedia: %9\n"
                            "optical: 1\nremovable: 0\navailable: 0"));
    QCOMPARE(manager->blockDevice(QStringLiteral("sdg1"))->toString(),
             QStringLiteral("name: sdg1\ndev: /dev/%2\nid: %1\ndrive: Odd_G\nsize: 7\nreadonly: 0\nusage: %3\n"
                            "type: %9\nlabel: %1%2"));
}

void TestUDisks::interfacesAdded_data()
{
    // The setup names a change made on the mock; path and interfaces are what the mock then
    // announces. The log holds the expected signals in order, and countChange the expected
    // difference in listed blocks.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("countChange");

    QTest::newRow("new block") << "newBlock" << blockPath("sdz") << QStringList{BLOCK}
                               << QStringList{"deviceAdded:sdz", "blockDeviceAdded:sdz"} << 1;
    QTest::newRow("new block with filesystem, both named")
        << "newBlockFs" << blockPath("sdz") << QStringList{BLOCK, FILESYSTEM}
        << QStringList{"deviceAdded:sdz", "blockDeviceAdded:sdz", "filesystemAdded:sdz"} << 1;
    // The filesystem record is made along with the block, as the end of the test checks, but
    // filesystemAdded needs the interface to be named.
    QTest::newRow("new block carrying a filesystem, only Block named")
        << "newBlockFs" << blockPath("sdz") << QStringList{BLOCK} << QStringList{"deviceAdded:sdz", "blockDeviceAdded:sdz"}
        << 1;
    QTest::newRow("listed block re-reads") << "relabel" << blockPath("sdb1") << QStringList{BLOCK} << QStringList() << 0;
    QTest::newRow("listed block with filesystem")
        << "relabel" << blockPath("sdb1") << QStringList{BLOCK, FILESYSTEM} << QStringList{"filesystemAdded:sdb1"} << 0;
    QTest::newRow("listed block, only Filesystem: no re-read")
        << "relabel" << blockPath("sdb1") << QStringList{FILESYSTEM} << QStringList{"filesystemAdded:sdb1"} << 0;
    // A filesystem alone does not bring its block into the list.
    QTest::newRow("unlisted block, only Filesystem")
        << "newBlockFs" << blockPath("sdz") << QStringList{FILESYSTEM} << QStringList() << 0;
    QTest::newRow("new drive") << "newDrive" << drivePath("Z") << QStringList{DRIVE} << QStringList{"driveAdded:Z"} << 0;
    // A drive already listed is read again without a signal; the test looks at its vendor.
    QTest::newRow("listed drive re-reads") << "revendor" << drivePath("USB_Stick_A") << QStringList{DRIVE} << QStringList()
                                           << 0;
    // For an addition the Drive interface itself has to be named. A removal is less strict, see
    // interfacesRemoved_data.
    QTest::newRow("drive path without Drive") << "newDrive" << drivePath("Z") << QStringList{"org.freedesktop.UDisks2.Drive.Ata"}
                                              << QStringList() << 0;
    QTest::newRow("path outside both roots")
        << "newBlock" << QStringLiteral("/org/freedesktop/UDisks2/jobs/sdz") << QStringList{BLOCK, DRIVE, FILESYSTEM}
        << QStringList() << 0;
    QTest::newRow("block path naming neither") << "newBlock" << blockPath("sdz")
                                               << QStringList{"org.freedesktop.UDisks2.Partition"} << QStringList() << 0;
}

void TestUDisks::interfacesAdded()
{
    QFETCH(QString, setup);
    QFETCH(QString, path);
    QFETCH(QStringList, interfaces);
    QFETCH(QStringList, log);
    QFETCH(int, countChange);

    auto manager = makeManager();
    SignalLog signalLog(manager.get());
    // Both pointers are kept to show later that the records are the same objects and were not
    // replaced by new ones.
    UDisks2Block* sdb1 = manager->blockDevice(QStringLiteral("sdb1"));
    UDisks2Filesystem* sdb1Filesystem = sdb1->fileSystem();
    const int before = manager->count();

    // The mock changes first and announces afterwards, because the manager reads the properties
    // when the announcement arrives.
    if (setup == QLatin1String("newBlock")) {
        mock->setBlock(QStringLiteral("sdz"), {{"Drive", "USB_Stick_A"}});
    } else if (setup == QLatin1String("newBlockFs")) {
        mock->setBlock(QStringLiteral("sdz"), {{"Drive", "USB_Stick_A"}, {"IdUsage", "filesystem"}, {"IdType", "ext4"}});
        mock->setFilesystem(QStringLiteral("sdz"), {});
    } else if (setup == QLatin1String("relabel")) {
        mock->setBlockProperty(QStringLiteral("sdb1"), QStringLiteral("IdLabel"), QStringLiteral("NEU"));
        mock->setFilesystem(QStringLiteral("sdb1"), {QByteArray("/media/elsewhere")});
    } else if (setup == QLatin1String("newDrive")) {
        mock->setDrive(QStringLiteral("Z"));
    } else if (setup == QLatin1String("revendor")) {
        mock->setDriveProperty(QStringLiteral("USB_Stick_A"), QStringLiteral("Vendor"), QStringLiteral("Other"));
    }
    // Drops the calls made while the manager was starting, so that a Get found below was caused by
    // the announcement.
    mock->clearCalls();
    mock->emitInterfacesAdded(path, interfaces);
    QVERIFY(sync());

    QCOMPARE(signalLog.lines, log);
    QCOMPARE(manager->count(), before + countChange);
    QCOMPARE(manager->blockDevice(QStringLiteral("sdb1")), sdb1);

    if (setup == QLatin1String("relabel")) {
        // Naming Block is what triggers the reading. With Filesystem alone the label stays MATCH
        // although the mock already has NEU.
        const bool reread = interfaces.contains(BLOCK);
        QCOMPARE(sdb1->label, reread ? QStringLiteral("NEU") : QStringLiteral("MATCH"));
        // A filesystem record that is still valid is kept as it is.
        QCOMPARE(sdb1->fileSystem(), sdb1Filesystem);
        QCOMPARE(sdb1->mountPoint, QStringLiteral("/media/coach/MATCH"));
        // The old values alone could also come from a reading that was ignored; no Get on this
        // path proves that nothing was read.
        QCOMPARE(mock->callsOf(QStringLiteral("Get"), blockPath("sdb1")).isEmpty(), !reread);
    }
    if (setup == QLatin1String("revendor"))
        QCOMPARE(manager->drive(QStringLiteral("USB_Stick_A"))->vendor, QStringLiteral("Other"));
    if (path.startsWith(blockPath(QString())) && log.contains("blockDeviceAdded:sdz")) {
        UDisks2Block* added = manager->blockDevice(QStringLiteral("sdz"));
        QVERIFY(added);
        // Both new blocks are on USB_Stick_A, which is removable. The one without content gets 3,
        // the one with a filesystem 2, as in blockClasses_data.
        QCOMPARE(added->kind, setup == QLatin1String("newBlock") ? 3 : 2);
        QCOMPARE(added->fileSystem() != nullptr, setup == QLatin1String("newBlockFs"));
    }
}

void TestUDisks::interfacesRemoved_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("countChange");

    QTest::newRow("listed block") << blockPath("sdb1") << QStringList{BLOCK}
                                  << QStringList{"deviceRemoved:sdb1", "blockDeviceRemoved:sdb1 gone"} << -1;
    // An unlisted block is still reported through blockDeviceRemoved, but deviceRemoved is left
    // out because no record leaves the list.
    QTest::newRow("unlisted block") << blockPath("sdz") << QStringList{BLOCK} << QStringList{"blockDeviceRemoved:sdz gone"}
                                    << 0;
    // The filesystem record goes with its block, so filesystemRemoved is not emitted when both are
    // named.
    QTest::newRow("block and filesystem: the block goes first")
        << blockPath("sdb1") << QStringList{BLOCK, FILESYSTEM}
        << QStringList{"deviceRemoved:sdb1", "blockDeviceRemoved:sdb1 gone"} << -1;
    QTest::newRow("only the filesystem") << blockPath("sdb1") << QStringList{FILESYSTEM}
                                         << QStringList{"filesystemRemoved:sdb1"} << 0;
    QTest::newRow("listed drive") << drivePath("USB_Stick_A") << QStringList{DRIVE}
                                  << QStringList{"driveRemoved:USB_Stick_A"} << 0;
    // On a drive path the interfaces are not looked at: another interface, or the empty list of
    // the next row, also removes the drive.
    QTest::newRow("listed drive, whatever is named")
        << drivePath("DVD_B") << QStringList{"org.freedesktop.UDisks2.Drive.Ata"} << QStringList{"driveRemoved:DVD_B"} << 0;
    QTest::newRow("unlisted drive") << drivePath("Nope") << QStringList() << QStringList{"driveRemoved:Nope"} << 0;
    QTest::newRow("path outside both roots") << QStringLiteral("/org/freedesktop/UDisks2/jobs/sdb1")
                                             << QStringList{BLOCK, DRIVE} << QStringList() << 0;
    QTest::newRow("block path naming neither")
        << blockPath("sdb1") << QStringList{"org.freedesktop.UDisks2.Partition"} << QStringList() << 0;
}

void TestUDisks::interfacesRemoved()
{
    QFETCH(QString, path);
    QFETCH(QStringList, interfaces);
    QFETCH(QStringList, log);
    QFETCH(int, countChange);

    auto manager = makeManager();
    SignalLog signalLog(manager.get());
    // The last part of the path is the node. For a block path no drive is found, and the pointer
    // is not used. For the unlisted drive it is null from the start, so the check at the end holds
    // for it too.
    QPointer<UDisks2Drive> drive = manager->drive(path.section('/', -1));
    const int before = manager->count();

    mock->emitInterfacesRemoved(path, interfaces);
    QVERIFY(sync());

    QCOMPARE(signalLog.lines, log);
    QCOMPARE(manager->count(), before + countChange);
    if (log.contains("blockDeviceRemoved:sdb1 gone")) {
        QVERIFY(!manager->blockDevice(QStringLiteral("sdb1")));
    }
    if (log == QStringList{"filesystemRemoved:sdb1"}) {
        UDisks2Block* sdb1 = manager->blockDevice(QStringLiteral("sdb1"));
        QVERIFY(sdb1);
        // Losing the filesystem empties the mount point, while the block itself stays listed and
        // valid.
        QVERIFY(!sdb1->fileSystem());
        QVERIFY(sdb1->mountPoint.isEmpty());
        QVERIFY(manager->isDeviceValid(sdb1));
    }
    if (path.startsWith(drivePath(QString()))) {
        QVERIFY(drive.isNull());
        QVERIFY(!manager->drive(path.section('/', -1)));
    }
}

void TestUDisks::mountOnlyWhenNotMounted()
{
    auto manager = makeManager();
    // Eighteen characters and the terminating zero.
    mock->setMountAnswer(QStringLiteral("sdd1"), QByteArray("/media/coach/KARTE", 19));
    mock->clearCalls();

    UDisks2Block* card = manager->blockDevice(QStringLiteral("sdd1"));
    QVERIFY(card->mountPoint.isEmpty());
    // mount() waits for its answer: the call and the new mount point are checked directly after
    // it, without sync().
    card->mount();
    const QList<QDBusMessage> mounts = mock->callsOf(QStringLiteral("Mount"));
    QCOMPARE(mounts.count(), 1);
    QCOMPARE(mounts.at(0).path(), blockPath("sdd1"));
    // One argument, the map of options.
    QCOMPARE(mounts.at(0).signature(), QStringLiteral("a{sv}"));
    QCOMPARE(card->mountPoint, QStringLiteral("/media/coach/KARTE"));

    // Mounted already, or no filesystem at all: nothing is sent.
    mock->clearCalls();
    // Three blocks for the two reasons: card has been mounted just now, sdb1 was mounted from the
    // start, and sdb2 has no filesystem.
    card->mount();
    manager->blockDevice(QStringLiteral("sdb1"))->mount();
    manager->blockDevice(QStringLiteral("sdb2"))->mount();
    QVERIFY(mock->callsOf(QStringLiteral("Mount")).isEmpty());
}

void TestUDisks::mountFailureIsLoggedAndReread()
{
    auto manager = makeManager();
    mock->setMountAnswer(QStringLiteral("sdd1"), QByteArray(), QStringLiteral("Not authorized"));
    mock->clearCalls();
    UDisks2Block* card = manager->blockDevice(QStringLiteral("sdd1"));
    // Has to come before the call. It also makes the test fail if the message is not logged.
    QTest::ignoreMessage(QtDebugMsg, "[devman] mount failed with message Not authorized");
    card->mount();
    QVERIFY(card->mountPoint.isEmpty());
    const QList<QDBusMessage> calls = mock->calls();
    // After the error the mount points are read again, since the answer gave none. The second
    // argument of the Get call is the name of the property. The block was not mounted elsewhere
    // meanwhile, so its mount point stays empty.
    QCOMPARE(calls.count(), 2);
    QCOMPARE(calls.at(0).member(), QStringLiteral("Mount"));
    QCOMPARE(calls.at(1).member(), QStringLiteral("Get"));
    QCOMPARE(calls.at(1).arguments().value(1).toString(), QStringLiteral("MountPoints"));
}

void TestUDisks::unmountAsksTheServiceToUnmount()
{
    auto manager = makeManager();
    UDisks2Filesystem* stick = manager->blockDevice(QStringLiteral("sdb1"))->fileSystem();
    QVERIFY(stick);
    mock->clearCalls();
    stick->unmount();
    const QList<QDBusMessage> calls = mock->calls();
    // Exactly one call: unmounting does not read the mount points again by itself.
    QCOMPARE(calls.count(), 1);
    QCOMPARE(calls.at(0).member(), QStringLiteral("Unmount"));
    QCOMPARE(calls.at(0).interface(), FILESYSTEM);
    QCOMPARE(calls.at(0).path(), blockPath("sdb1"));
    QCOMPARE(calls.at(0).signature(), QStringLiteral("a{sv}"));
    // The map arrives as a QDBusArgument and has to be unpacked before it can be looked at. No
    // options are sent, so no forced unmount is asked for.
    QVERIFY(qdbus_cast<QVariantMap>(calls.at(0).arguments().value(0)).isEmpty());
}

void TestUDisks::mountPointsAreFileNames_data()
{
    QTest::addColumn<QByteArrayList>("points");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("terminator dropped") << QByteArrayList{QByteArray("/media/x", 9)} << QStringList{"/media/x"};
    // Thirteen characters of folders, five letters, two bytes for the last letter and the
    // terminating zero make 21. The two bytes are UTF-8 and become the single character U+00E9,
    // which needs the codec set in initTestCase.
    QTest::newRow("UTF-8 name") << QByteArrayList{QByteArray("/media/coach/Spiel\xC3\xA9", 21)}
                                << QStringList{QStringLiteral("/media/coach/Spiel") + QChar(0xE9)};
    // The terminating zero is dropped when it is there but not required, so the last letter must
    // not be cut off.
    QTest::newRow("no terminator") << QByteArrayList{QByteArray("/media/y")} << QStringList{"/media/y"};
    QTest::newRow("two mount points, the first counts")
        << QByteArrayList{QByteArray("/media/a", 9), QByteArray("/mnt/b", 7)} << QStringList{"/media/a", "/mnt/b"};
    QTest::newRow("none") << QByteArrayList{} << QStringList{};
}

void TestUDisks::mountPointsAreFileNames()
{
    QFETCH(QByteArrayList, points);
    QFETCH(QStringList, expected);
    // Set before the manager is built, which reads the mount points at its start.
    mock->setFilesystem(QStringLiteral("sdb1"), points);
    auto manager = makeManager();
    UDisks2Block* stick = manager->blockDevice(QStringLiteral("sdb1"));
    QCOMPARE(stick->fileSystem()->mountPoints(), expected);
    // value(0) is the first mount point, or an empty string when there is none.
    QCOMPARE(stick->mountPoint, expected.value(0));
}

void TestUDisks::propertiesChangedRouting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("block interface") << blockPath("sdb1") << BLOCK << QStringList{"blockDeviceChanged:sdb1"};
    QTest::newRow("filesystem interface") << blockPath("sdb1") << FILESYSTEM << QStringList{"filesystemChanged:sdb1"};
    // On a block path the interface decides, and one that is neither Block nor Filesystem is
    // ignored. On a drive path, as in the next row, any interface counts as a change of the drive.
    QTest::newRow("other interface of a block") << blockPath("sdb1") << QStringLiteral("org.freedesktop.UDisks2.Partition")
                                                << QStringList();
    QTest::newRow("any interface of a drive") << drivePath("USB_Stick_A") << QStringLiteral("org.freedesktop.UDisks2.Drive.Ata")
                                              << QStringList{"driveChanged:USB_Stick_A"};
}

void TestUDisks::propertiesChangedRouting()
{
    QFETCH(QString, path);
    QFETCH(QString, interface);
    QFETCH(QStringList, log);

    auto manager = makeManager();
    SignalLog signalLog(manager.get());
    // Label, mount point and vendor all change on the mock, but a single announcement follows. The
    // comparisons below therefore show that just the announced part is read again and the other
    // two keep their old values.
    mock->setBlockProperty(QStringLiteral("sdb1"), QStringLiteral("IdLabel"), QStringLiteral("NEU"));
    mock->setFilesystem(QStringLiteral("sdb1"), {QByteArray("/media/coach/NEU", 17)});
    mock->setDriveProperty(QStringLiteral("USB_Stick_A"), QStringLiteral("Vendor"), QStringLiteral("Other"));

    mock->emitPropertiesChanged(path, interface);
    QVERIFY(sync());
    QCOMPARE(signalLog.lines, log);

    UDisks2Block* stick = manager->blockDevice(QStringLiteral("sdb1"));
    // For the Partition row both conditions are false, so the label and the mount point stay as
    // they were at the start.
    QCOMPARE(stick->label, interface == BLOCK ? QStringLiteral("NEU") : QStringLiteral("MATCH"));
    QCOMPARE(stick->mountPoint, interface == FILESYSTEM ? QStringLiteral("/media/coach/NEU")
                                                        : QStringLiteral("/media/coach/MATCH"));
    QCOMPARE(manager->drive(QStringLiteral("USB_Stick_A"))->vendor,
             path == drivePath("USB_Stick_A") ? QStringLiteral("Other") : QStringLiteral("Kingmax"));
}

void TestUDisks::clearDevicesLeavesNoDeletedRecords()
{
    auto manager = makeManager();
    QPointer<UDisks2Block> stick = manager->blockDevice(QStringLiteral("sdb1"));
    manager->clearDevices();
    QVERIFY(stick.isNull());
    QCOMPARE(manager->count(), 0);
    QVERIFY(!manager->blockDevice(QStringLiteral("sdb1")));
    // Clearing covers the device list, and the drives are not part of it.
    QVERIFY(manager->drive(QStringLiteral("USB_Stick_A")));

    // A later removal of the object deletes nothing a second time, and the
    // object can come back.
    SignalLog signalLog(manager.get());
    // The block is unlisted by now, so the property change gives no line. The removal gives just
    // blockDeviceRemoved, noted as gone because the log was built after the clearing and knows no
    // record. The addition then makes a new record, and the count goes from 0 to 1.
    mock->emitPropertiesChanged(blockPath("sdb1"), BLOCK);
    mock->emitInterfacesRemoved(blockPath("sdb1"), {BLOCK, FILESYSTEM});
    mock->emitInterfacesAdded(blockPath("sdb1"), {BLOCK});
    QVERIFY(sync());
    QCOMPARE(signalLog.lines,
             (QStringList{"blockDeviceRemoved:sdb1 gone", "deviceAdded:sdb1", "blockDeviceAdded:sdb1"}));
    QCOMPARE(manager->count(), 1);
    QVERIFY(manager->blockDevice(QStringLiteral("sdb1")));
}

void TestUDisks::recordDeletedByItsRemoverIsNotDeletedAgain()
{
    auto manager = makeManager();
    // Whoever takes a record out of the list decides its fate.
    connect(manager.get(), &DeviceManager::deviceRemoved, this, [](DeviceInfo* info) { delete info; });
    QPointer<UDisks2Block> stick = manager->blockDevice(QStringLiteral("sdb1"));
    mock->emitInterfacesRemoved(blockPath("sdb1"), {BLOCK});
    QVERIFY(sync());
    QVERIFY(stick.isNull());
    QVERIFY(!manager->blockDevice(QStringLiteral("sdb1")));
    // Nine blocks at the start less the removed one.
    QCOMPARE(manager->count(), 8);
}

void TestUDisks::withoutTheServiceNameNothingIsListed()
{
    // Released before the manager is built, because the manager looks for the service at its
    // start. The name comes back right afterwards, but the manager does not take up the service
    // again: access stays impossible.
    mock->releaseName();
    auto manager = makeManager();
    QVERIFY(mock->claimName());
    QVERIFY(!manager->deviceAccessPossible());
    QCOMPARE(manager->count(), 0);
    QVERIFY(!manager->drive(QStringLiteral("USB_Stick_A")));

    // Its announcements are not followed either.
    SignalLog signalLog(manager.get());
    // The announcement would give two lines in a manager with access, as in the first row of
    // interfacesAdded_data.
    mock->setBlock(QStringLiteral("sdz"), {});
    mock->emitInterfacesAdded(blockPath("sdz"), {BLOCK});
    QVERIFY(sync());
    QVERIFY(signalLog.lines.isEmpty());
    QCOMPARE(manager->count(), 0);
}

void TestUDisks::errorAnswersLeaveTheManagerEmptyAndWorking()
{
    mock->failEverything(true);
    QElapsedTimer clock;
    clock.start();
    auto manager = makeManager();
    // Error answers come at once; the limit would catch a start that waits for call timeouts
    // instead.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // Access depends on the service being there and not on its answers, so it is reported although
    // nothing could be read.
    QVERIFY(manager->deviceAccessPossible());
    QCOMPARE(manager->count(), 0);
    QVERIFY(manager->drives().isEmpty());

    // A block whose properties cannot be read is listed with empty fields.
    mock->failEverything(false);
    // Just this block keeps failing. sdd1 is announced after it and shows that the manager goes on
    // reading the others.
    mock->failProperties(blockPath("sdb1"), true);
    SignalLog signalLog(manager.get());
    mock->emitInterfacesAdded(drivePath("USB_Stick_A"), {DRIVE});
    // Both interfaces are named, so the filesystem is announced too, although none of the
    // properties can be read.
    mock->emitInterfacesAdded(blockPath("sdb1"), {BLOCK, FILESYSTEM});
    mock->emitInterfacesAdded(blockPath("sdd1"), {BLOCK});
    QVERIFY(sync());
    QCOMPARE(signalLog.lines, (QStringList{"driveAdded:USB_Stick_A", "deviceAdded:sdb1", "blockDeviceAdded:sdb1",
                                           "filesystemAdded:sdb1", "deviceAdded:sdd1", "blockDeviceAdded:sdd1"}));
    UDisks2Block* unreadable = manager->blockDevice(QStringLiteral("sdb1"));
    QVERIFY(unreadable->label.isEmpty());
    QVERIFY(unreadable->drive.isEmpty());
    QCOMPARE(unreadable->size, 0ULL);
    // The drive name could not be read, so no drive is found and the class is the same as that of
    // loop0.
    QCOMPARE(unreadable->kind, 1);
    QVERIFY(unreadable->mountPoint.isEmpty());
    // The field holds the name read from the block. The drive Card_D itself was not announced
    // here, and the name is there all the same.
    QCOMPARE(manager->blockDevice(QStringLiteral("sdd1"))->drive, QStringLiteral("Card_D"));
}

KESP_DBUS_TEST_MAIN(TestUDisks, true)
#include "test_udisks.moc"
