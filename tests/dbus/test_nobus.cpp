// The D-Bus services when neither a system bus nor a session bus can be
// reached, and the platform functions on this system.
#include "devicemanager_unix.h"
#include "kespIPathConfig.h"
#include "platform.h"
#include "screensaver_unix.h"

#include "dbusTestSupport.h"
#include "saverTestHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>

class TestNoBus : public QObject
{
    Q_OBJECT
private slots:
    void deviceManagerReportsNoAccess();
    void screenSaverFailsEveryRequest_data();
    void screenSaverFailsEveryRequest();
    void platformHandsOutOneServiceAtATime();
    void platformQueries();
};

void TestNoBus::deviceManagerReportsNoAccess()
{
    // The precondition of this test: with a bus connected, the checks below would say nothing
    // about a missing one.
    QVERIFY(!QDBusConnection::systemBus().isConnected());
    QElapsedTimer clock;
    // Started before the manager is built, so the limit at the end covers the constructor too. A
    // call that waited for a D-Bus timeout would exceed the 2000 ms.
    clock.start();
    DeviceManagerUnix manager;
    QVERIFY(!manager.deviceAccessPossible());
    QCOMPARE(manager.count(), 0);
    QVERIFY(manager.drives().isEmpty());
    QVERIFY(manager.blockDevices().isEmpty());
    QSignalSpy listChanged(&manager, &DeviceManager::deviceListChanged);
    // False means that no signal came within 50 ms: a manager without access has no list change to
    // announce.
    QVERIFY(!listChanged.wait(50));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestNoBus::screenSaverFailsEveryRequest_data()
{
    QTest::addColumn<int>("what");
    // Those sent from a new service; the others need an inhibition first.
    for (int a : {ScreenSaver::InhibitSaver, ScreenSaver::LaunchSaver, ScreenSaver::LockScreen, ScreenSaver::LogOff})
        QTest::newRow(SaverLog::abilityName(a)) << a;
}

void TestNoBus::screenSaverFailsEveryRequest()
{
    QFETCH(int, what);
    QElapsedTimer clock;
    clock.start();
    ScreenSaverUnix saver;
    QVERIFY(saver.abilities().isEmpty());
    SaverLog log(&saver);
    kespRequest(&saver, ScreenSaver::Ability(what));
    QVERIFY(log.lines.isEmpty()); // the answer comes later, as always
    QTRY_COMPARE_WITH_TIMEOUT(log.lines.count(), 1, 2000);
    // Time for a second answer, which the comparison of the whole list would then show.
    QTest::qWait(50);
    QCOMPARE(log.lines, QStringList{QStringLiteral("failed:") + SaverLog::abilityName(what)});
    QVERIFY(!saver.inhibiting());
    if (what == ScreenSaver::InhibitSaver) {
        // Nothing stays pending after the failure.
        saver.inhibitSaver(QStringLiteral("noch einmal"));
        QTRY_COMPARE_WITH_TIMEOUT(log.lines.count(), 2, 2000);
    }
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestNoBus::platformHandsOutOneServiceAtATime()
{
    // A QPointer, since the object is deleted below and the pointer should not dangle afterwards.
    QPointer<DeviceManager> manager = Platform::deviceManager();
    QVERIFY(manager);
    QCOMPARE(Platform::deviceManager(), manager.data());
    QVERIFY(qobject_cast<DeviceManagerUnix*>(manager));
    // The application is the parent, so a service nobody deletes goes with it.
    QCOMPARE(manager->parent(), QCoreApplication::instance());
    // The name marks this object. A new one may get the same address, so comparing pointers could
    // not tell the two apart, but an empty name can.
    manager->setObjectName(QStringLiteral("first"));
    delete manager;
    // After the deletion the platform has to make a new service instead of handing out the old
    // pointer, and then stay with the new one.
    DeviceManager* second = Platform::deviceManager();
    QVERIFY(second);
    QVERIFY(second->objectName().isEmpty());
    QCOMPARE(Platform::deviceManager(), second);

    // The same rules for the screen saver: one object at a time, owned by the application,
    // replaced after its deletion.
    QPointer<ScreenSaver> saver = Platform::screenSaver();
    QVERIFY(qobject_cast<ScreenSaverUnix*>(saver));
    QCOMPARE(Platform::screenSaver(), saver.data());
    QCOMPARE(saver->parent(), QCoreApplication::instance());
    saver->setObjectName(QStringLiteral("first"));
    delete saver;
    ScreenSaver* secondSaver = Platform::screenSaver();
    QVERIFY(secondSaver && secondSaver->objectName().isEmpty());
    QCOMPARE(Platform::screenSaver(), secondSaver);
}

void TestNoBus::platformQueries()
{
    QVERIFY(Platform::isUnix);
    QVERIFY(!Platform::isMac);
    QVERIFY(!Platform::isWindows);
    // The resources are where the application keeps its own files: the
    // folder of its configuration, in the user's home, under the names the
    // application gives itself at start-up.
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("kespOrbel"));
    // Asked after both names are set, since they form the last two folders of the path.
    const QString resources = Platform::resourcesPath();
    // absolutePath() cuts the file name off the configuration's path, so the folder that holds the
    // file is compared.
    QCOMPARE(resources, QFileInfo(kespCStdConfigConfig::getInstance()->getPath()).absolutePath());
    QVERIFY2(resources.startsWith(QDir::homePath() + QLatin1Char('/')), qPrintable(resources));
    QVERIFY2(resources.endsWith(QStringLiteral("/velmora/kespOrbel")), qPrintable(resources));
    // Slash and colon pass unchanged on this system.
    QCOMPARE(Platform::sanitizedFilename(QStringLiteral("a/b:c")), QStringLiteral("a/b:c"));
    QCOMPARE(Platform::fixedConfigPath(QString()), QString());
    QVERIFY(!Platform::tiledDesktopsExist());
    QVERIFY(!Platform::tilingDesktopActive());
    // There is no result to compare; the check is that the call returns when it is given null.
    Platform::disableAutomaticAccel(nullptr);
}

KESP_DBUS_TEST_MAIN(TestNoBus, false)
#include "test_nobus.moc"
