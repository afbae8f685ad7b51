// Screen saver and power control, against a mock screen-saver service on a
// private session bus and a mock login1 on a private system bus.
#include "screensaver_unix.h"

#include "dbusTestSupport.h"
#include "saverTestHelpers.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

// The introspection text the mock gives for its object. Inhibit takes two strings and answers with
// an unsigned 32-bit cookie, which UnInhibit takes back.
const QString SAVER_XML = QStringLiteral(
    "<interface name=\"org.freedesktop.ScreenSaver\">"
    "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
    "<arg type=\"u\" direction=\"out\"/></method>"
    "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method>"
    "<method name=\"SetActive\"><arg type=\"b\" direction=\"in\"/><arg type=\"b\" direction=\"out\"/></method>"
    "<method name=\"Lock\"/></interface>");
// The three Can methods answer with a string, and the abilities test shows which strings count.
// The actions take one boolean, the interactive flag.
const QString MANAGER_XML = QStringLiteral(
    "<interface name=\"org.freedesktop.login1.Manager\">"
    "<method name=\"CanHibernate\"><arg type=\"s\" direction=\"out\"/></method>"
    "<method name=\"CanSuspend\"><arg type=\"s\" direction=\"out\"/></method>"
    "<method name=\"CanPowerOff\"><arg type=\"s\" direction=\"out\"/></method>"
    "<method name=\"Hibernate\"><arg type=\"b\" direction=\"in\"/></method>"
    "<method name=\"Suspend\"><arg type=\"b\" direction=\"in\"/></method>"
    "<method name=\"PowerOff\"><arg type=\"b\" direction=\"in\"/></method></interface>");
const QString USER_XML_KILL = QStringLiteral("<method name=\"Kill\"><arg type=\"i\" direction=\"in\"/></method>");
// %1 is the place for Terminate and %2 the one for Kill. Kill is filled in in both cases, so
// without Terminate the interface still has a method.
const QString USER_XML = QStringLiteral("<interface name=\"org.freedesktop.login1.User\">%1%2</interface>");
// The type matters: quint32 is sent as the D-Bus type u, as the introspection above declares it,
// while a plain int would go out as i.
const quint32 COOKIE = 4711;

using Ability = ScreenSaver::Ability;
using AbilitySet = QSet<ScreenSaver::Ability>;

// Which mock receives the call of an ability, and under which method name.
QString methodOf(Ability what)
{
    // The value of the ability is the index, so the order has to follow ScreenSaver::Ability.
    // LaunchSaver, for example, is found as SetActive. A new enumerator needs an entry here and in
    // successOf.
    static const char* const names[] = {"Inhibit", "UnInhibit", "SetActive", "Lock",
                                        "Hibernate", "Suspend", "PowerOff", "Terminate"};
    return QString::fromLatin1(names[what]);
}

// The success signal of an ability as SaverLog writes it, with the same index rule as methodOf.
// The names are string literals, so the returned pointer stays valid.
const char* successOf(Ability what)
{
    static const char* const names[] = {"inhibitedSaver",   "uninhibitedSaver", "launchedSaver",  "screenLocked",
                                        "systemHibernated", "systemSuspended",  "systemShutdown", "loggedOff"};
    return names[what];
}

} // namespace

// Needed for the test data: addColumn and QFETCH work only with types known to the meta-type
// system. It has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(AbilitySet)

class TestScreenSaver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void abilitiesWithoutTerminate();
    void abilities_data();
    void abilities();
    void abilitiesWithoutServices();
    void preconditions_data();
    void preconditions();
    void inhibitStateMachine();
    void inhibitErrorAllowsANewRequestAtOnce();
    void uninhibitErrorKeepsTheInhibition();
    void twoUninhibitsBeforeTheAnswerSendTheSameCookie();
    void outcomes_data();
    void outcomes();
    void unreachableServicesFail();
    void destroyedWhileWaiting();

private:
    bool sync();
    // Brings a new service into the inhibiting state.
    bool inhibit(ScreenSaverUnix& saver);
    int sent(Ability what) const;

    // Both mocks live from initTestCase to cleanupTestCase. What a test scripts on them therefore
    // stays until init() resets it.
    std::unique_ptr<kespCMockScriptedService> saverMock;
    std::unique_ptr<kespCMockScriptedService> loginMock;
};

void TestScreenSaver::initTestCase()
{
    // The service sends this name as the first argument of Inhibit; inhibitStateMachine compares
    // it.
    QCoreApplication::setApplicationName(QStringLiteral("kespOrbel"));
    saverMock = std::make_unique<kespCMockScriptedService>(kespSessionBusAddress(), "org.freedesktop.ScreenSaver",
                                                           "/ScreenSaver");
    loginMock = std::make_unique<kespCMockScriptedService>(kespSystemBusAddress(), "org.freedesktop.login1",
                                                           "/org/freedesktop/login1");
    QVERIFY(saverMock->claimName());
    QVERIFY(loginMock->claimName());
    // Fixed for the whole process. With the variable set, Terminate is missing from the user
    // object and LogOff is not offered, which is what abilitiesWithoutTerminate expects. The
    // abilities test expects LogOff and belongs to a run without the variable.
    const bool terminate = qEnvironmentVariableIsEmpty("KESP_MOCK_LOGIN_NO_TERMINATE");
    saverMock->setIntrospection("/ScreenSaver", SAVER_XML);
    loginMock->setIntrospection("/org/freedesktop/login1", MANAGER_XML);
    loginMock->setIntrospection("/org/freedesktop/login1/user/self",
                                USER_XML.arg(terminate ? QStringLiteral("<method name=\"Terminate\"/>") : QString(),
                                             USER_XML_KILL));
}

void TestScreenSaver::cleanupTestCase()
{
    saverMock.reset();
    loginMock.reset();
}

// Runs before each test function and each data row and takes back what the one before has
// scripted. The full list of names is applied to both mocks, so a test need not say which one it
// changed.
void TestScreenSaver::init()
{
    for (auto* mock : {saverMock.get(), loginMock.get()}) {
        for (const char* m : {"Inhibit", "UnInhibit", "SetActive", "Lock", "Hibernate", "Suspend", "PowerOff",
                                 "Terminate", "CanHibernate", "CanSuspend", "CanPowerOff"}) {
            mock->failMember(m, false);
            mock->holdAnswers(m, false);
        }
        // Holding is switched off first, then calls still held are answered, such as the Inhibit
        // that the pending rows of preconditions leave behind. The record is emptied last, so the
        // test starts with no calls.
        mock->releaseHeld();
        mock->clearCalls();
    }
    // The normal answers have to be set again as well: inhibitErrorAllowsANewRequestAtOnce takes
    // the cookie away, and abilities changes the three Can answers.
    saverMock->setAnswer("Inhibit", {QVariant::fromValue(COOKIE)});
    saverMock->setAnswer("SetActive", {true});
    for (const char* m : {"CanHibernate", "CanSuspend", "CanPowerOff"})
        loginMock->setAnswer(m, {QStringLiteral("yes")});
}

// Covers both buses, since a request may go to either service. The tests call it between a request
// and the comparison of calls and log lines, because requests are answered asynchronously. False
// means that one of the two exchanges failed.
bool TestScreenSaver::sync()
{
    return saverMock->sync(QDBusConnection::sessionBus()) && loginMock->sync(QDBusConnection::systemBus());
}

bool TestScreenSaver::inhibit(ScreenSaverUnix& saver)
{
    // The spy is set up before the request so that it cannot miss the answer.
    QSignalSpy inhibited(&saver, &ScreenSaver::inhibitedSaver);
    saver.inhibitSaver(QStringLiteral("Wiedergabe"));
    const bool ok = inhibited.wait(5000) && saver.inhibiting();
    // Removes the Inhibit of this set-up, so that callers count just the calls of their own
    // requests.
    saverMock->clearCalls();
    return ok;
}

int TestScreenSaver::sent(Ability what) const
{
    // Relies on the order of the enumerators: from HibernateSystem on, the calls go to login1,
    // those before it to the screen-saver service. SuspendSystem, for example, counts the Suspend
    // calls of loginMock.
    const bool login = what >= ScreenSaver::HibernateSystem;
    return (login ? loginMock : saverMock)->callsOf(methodOf(what)).count();
}

void TestScreenSaver::abilitiesWithoutTerminate()
{
    if (qEnvironmentVariableIsEmpty("KESP_MOCK_LOGIN_NO_TERMINATE"))
        QSKIP("runs in a process of its own (test_dbus_screensaver_noterminate)");
    ScreenSaverUnix saver;
    const AbilitySet offered = saver.abilities();
    QVERIFY(!offered.contains(ScreenSaver::LogOff));
    // Eight abilities less LogOff.
    QCOMPARE(offered.count(), 7);
}

void TestScreenSaver::abilities_data()
{
    // QVariant columns, so that a row can also hold an answer of the wrong type or none at all.
    QTest::addColumn<QVariant>("canHibernate");
    QTest::addColumn<QVariant>("canSuspend");
    QTest::addColumn<QVariant>("canPowerOff");
    QTest::addColumn<AbilitySet>("power");

    const AbilitySet all{ScreenSaver::HibernateSystem, ScreenSaver::SuspendSystem, ScreenSaver::ShutdownSystem};
    const QVariant yes = QStringLiteral("yes");
    const QVariant error; // the member answers with an error
    QTest::newRow("all yes") << yes << yes << yes << all;
    // The comparison is exact. A capital letter, a trailing blank, another word such as challenge,
    // or a boolean true each cost the one ability asked for and leave the other two as they are.
    QTest::newRow("capital Yes") << QVariant("Yes") << yes << yes
                                 << AbilitySet{ScreenSaver::SuspendSystem, ScreenSaver::ShutdownSystem};
    QTest::newRow("challenge and no") << yes << QVariant("challenge") << QVariant("no")
                                      << AbilitySet{ScreenSaver::HibernateSystem};
    QTest::newRow("yes with a blank") << QVariant("yes ") << yes << yes
                                      << AbilitySet{ScreenSaver::SuspendSystem, ScreenSaver::ShutdownSystem};
    QTest::newRow("error answer") << yes << yes << error << AbilitySet{ScreenSaver::HibernateSystem, ScreenSaver::SuspendSystem};
    QTest::newRow("not a text") << QVariant(true) << yes << yes
                                << AbilitySet{ScreenSaver::SuspendSystem, ScreenSaver::ShutdownSystem};
}

void TestScreenSaver::abilities()
{
    QFETCH(QVariant, canHibernate);
    QFETCH(QVariant, canSuspend);
    QFETCH(QVariant, canPowerOff);
    QFETCH(AbilitySet, power);
    const QList<QPair<QString, QVariant>> answers{
        {"CanHibernate", canHibernate}, {"CanSuspend", canSuspend}, {"CanPowerOff", canPowerOff}};
    // Scripted before the service is built, so the answers are in place whenever it asks. An
    // invalid QVariant stands for an error answer and switches the member to failing.
    for (const auto& a : answers) {
        loginMock->setAnswer(a.first, {a.second});
        loginMock->failMember(a.first, !a.second.isValid());
    }
    ScreenSaverUnix saver;
    AbilitySet expected = power;
    // These five do not depend on the three answers. The row with challenge and no, for example,
    // expects HibernateSystem plus these, six in all.
    expected << ScreenSaver::InhibitSaver << ScreenSaver::UninhibitSaver << ScreenSaver::LaunchSaver
             << ScreenSaver::LockScreen << ScreenSaver::LogOff;
    QCOMPARE(saver.abilities(), expected);
    // Building the service and reading its abilities asks login1 once, not once per use.
    QCOMPARE(loginMock->callsOf("CanHibernate").count(), 1);
}

void TestScreenSaver::abilitiesWithoutServices()
{
    saverMock->releaseName();
    loginMock->releaseName();
    {
        // The inner block ends the service before the names come back, so it sees the buses
        // without them for its whole life.
        ScreenSaverUnix saver;
        QCOMPARE(saver.abilities(), AbilitySet());
    }
    // Claimed again because the mocks are shared with the tests that follow.
    QVERIFY(saverMock->claimName());
    QVERIFY(loginMock->claimName());
    QVERIFY(loginMock->callsOf("CanHibernate").isEmpty());
}

void TestScreenSaver::preconditions_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("sends");
    // Eight abilities in three states give 24 rows. LaunchSaver, LockScreen and LogOff are sent in
    // each state, InhibitSaver only when idle, and the other four only while inhibiting. That
    // makes 9 + 1 + 4 = 14 rows that send and 10 that do not.
    for (int a = ScreenSaver::InhibitSaver; a <= ScreenSaver::LogOff; ++a) {
        const bool always = a == ScreenSaver::LaunchSaver || a == ScreenSaver::LockScreen || a == ScreenSaver::LogOff;
        for (const char* state : {"idle", "pending", "inhibiting"}) {
            bool sends = always;
            if (a == ScreenSaver::InhibitSaver)
                sends = qstrcmp(state, "idle") == 0;
            else if (!always)
                sends = qstrcmp(state, "inhibiting") == 0;
            QTest::addRow("%s while %s", SaverLog::abilityName(a), state) << a << QString::fromLatin1(state) << sends;
        }
    }
}

void TestScreenSaver::preconditions()
{
    QFETCH(int, what);
    QFETCH(QString, state);
    QFETCH(bool, sends);
    ScreenSaverUnix saver;
    if (state == QLatin1String("inhibiting")) {
        QVERIFY(inhibit(saver));
    } else if (state == QLatin1String("pending")) {
        // The held answer keeps the service between request and inhibition for the rest of the
        // test.
        saverMock->holdAnswers("Inhibit", true);
        saver.inhibitSaver(QStringLiteral("Wiedergabe"));
        // Waits until the first Inhibit has reached the mock. Without this it could arrive after
        // clearCalls() and be counted as the request under test.
        QVERIFY(sync());
    }
    saverMock->clearCalls();
    loginMock->clearCalls();
    // Attached after the set-up, so the inhibitedSaver of the inhibiting state is not in it.
    SaverLog log(&saver);
    kespRequest(&saver, Ability(what));
    QVERIFY(sync());
    QCOMPARE(sent(Ability(what)), sends ? 1 : 0);
    // A dropped request is silent: it gives neither a success nor a failure.
    QCOMPARE(log.lines, sends ? QStringList{successOf(Ability(what))} : QStringList());
    // Counts over both mocks, so a call under another name or to the other service is noticed too.
    QCOMPARE(saverMock->calls().count() + loginMock->calls().count(), sends ? 1 : 0);
}

void TestScreenSaver::inhibitStateMachine()
{
    ScreenSaverUnix saver;
    SaverLog log(&saver);
    QVERIFY(!saver.inhibiting());

    // Pending: a second request before the answer is dropped.
    saverMock->holdAnswers("Inhibit", true);
    saver.inhibitSaver(QStringLiteral("Wiedergabe läuft"));
    saver.inhibitSaver(QStringLiteral("noch einmal"));
    QVERIFY(sync());
    // A sent request is not yet an inhibition; the state changes with the answer.
    QVERIFY(!saver.inhibiting());
    const QList<QDBusMessage> inhibits = saverMock->callsOf("Inhibit");
    QCOMPARE(inhibits.count(), 1);
    // The text of the first request arrived, so the second was dropped and did not replace it.
    QCOMPARE(inhibits.at(0).arguments(), (QVariantList{"kespOrbel", QStringLiteral("Wiedergabe läuft")}));
    saverMock->releaseHeld();
    QTRY_VERIFY(saver.inhibiting());
    QCOMPARE(log.lines, QStringList{"inhibitedSaver"});

    // Inhibiting: dropped as well.
    saver.inhibitSaver(QStringLiteral("dritter Versuch"));
    QVERIFY(sync());
    // The record was not cleared since the start, so the one call is still the first Inhibit.
    QCOMPARE(saverMock->callsOf("Inhibit").count(), 1);

    // The power requests carry login1's interactive flag.
    saver.suspendSystem();
    QVERIFY(sync());
    // value(0) gives an empty message if no call came, so the comparison fails instead of reading
    // past the end of the list.
    QCOMPARE(loginMock->callsOf("Suspend").value(0).arguments(), QVariantList{true});

    saver.uninhibitSaver();
    QVERIFY(sync());
    // The cookie from the answer to Inhibit goes back with the same value and type.
    QCOMPARE(saverMock->callsOf("UnInhibit").value(0).arguments(), QVariantList{QVariant::fromValue(COOKIE)});
    QVERIFY(!saver.inhibiting());
    QCOMPARE(log.lines, (QStringList{"inhibitedSaver", "systemSuspended", "uninhibitedSaver"}));
}

void TestScreenSaver::inhibitErrorAllowsANewRequestAtOnce()
{
    ScreenSaverUnix saver;
    SaverLog log(&saver);
    saverMock->failMember("Inhibit", true);
    int retries = 0;
    // The new request is made inside the failed signal, so the service has to leave the pending
    // state before it emits; otherwise the request would be dropped. Only the first failure asks
    // again, which gives two calls and two failure lines.
    connect(&saver, &ScreenSaver::failed, this, [&](Ability what) {
        QCOMPARE(what, ScreenSaver::InhibitSaver);
        if (retries++ == 0)
            saver.inhibitSaver(QStringLiteral("gleich noch einmal"));
    });
    saver.inhibitSaver(QStringLiteral("Wiedergabe"));
    QTRY_COMPARE(log.lines.count(), 2);
    QVERIFY(sync());
    QCOMPARE(log.lines, (QStringList{"failed:InhibitSaver", "failed:InhibitSaver"}));
    QCOMPARE(saverMock->callsOf("Inhibit").count(), 2);
    QVERIFY(!saver.inhibiting());

    // A reply without a cookie cannot be released later.
    saverMock->failMember("Inhibit", false);
    // An answer without arguments is no error on the bus, but it counts as a failure because the
    // cookie is missing.
    saverMock->setAnswer("Inhibit", {});
    saver.inhibitSaver(QStringLiteral("Wiedergabe"));
    QVERIFY(sync());
    QCOMPARE(log.lines.last(), QStringLiteral("failed:InhibitSaver"));
    QVERIFY(!saver.inhibiting());
}

void TestScreenSaver::uninhibitErrorKeepsTheInhibition()
{
    ScreenSaverUnix saver;
    QVERIFY(inhibit(saver));
    SaverLog log(&saver);
    saverMock->failMember("UnInhibit", true);
    // The error answer leaves both the state and the cookie as they were, so the release can be
    // tried again. The second call below has to carry the same cookie.
    saver.uninhibitSaver();
    QVERIFY(sync());
    QCOMPARE(log.lines, QStringList{"failed:UninhibitSaver"});
    QVERIFY(saver.inhibiting());

    saverMock->failMember("UnInhibit", false);
    saver.uninhibitSaver();
    QVERIFY(sync());
    const QList<QDBusMessage> calls = saverMock->callsOf("UnInhibit");
    QCOMPARE(calls.count(), 2);
    QCOMPARE(calls.at(1).arguments(), QVariantList{QVariant::fromValue(COOKIE)});
    QVERIFY(!saver.inhibiting());
}

void TestScreenSaver::twoUninhibitsBeforeTheAnswerSendTheSameCookie()
{
    ScreenSaverUnix saver;
    QVERIFY(inhibit(saver));
    SaverLog log(&saver);
    saverMock->holdAnswers("UnInhibit", true);
    saver.uninhibitSaver();
    // The service stays inhibiting until an answer comes, so the second release is not dropped. It
    // carries the same cookie as the first, and each of the two gets its own success signal.
    saver.uninhibitSaver();
    QVERIFY(sync());
    const QList<QDBusMessage> calls = saverMock->callsOf("UnInhibit");
    QCOMPARE(calls.count(), 2);
    QCOMPARE(calls.at(0).arguments(), calls.at(1).arguments());
    saverMock->releaseHeld();
    QTRY_COMPARE(log.lines, (QStringList{"uninhibitedSaver", "uninhibitedSaver"}));
    QVERIFY(!saver.inhibiting());
}

void TestScreenSaver::outcomes_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<bool>("error");
    // Each ability once with a normal answer and once with an error, 16 rows.
    for (int a = ScreenSaver::InhibitSaver; a <= ScreenSaver::LogOff; ++a) {
        QTest::addRow("%s answered", SaverLog::abilityName(a)) << a << false;
        QTest::addRow("%s failing", SaverLog::abilityName(a)) << a << true;
    }
}

void TestScreenSaver::outcomes()
{
    QFETCH(int, what);
    QFETCH(bool, error);
    const Ability ability = Ability(what);
    ScreenSaverUnix saver;
    // UninhibitSaver and the three power requests are sent only while inhibiting; for the others
    // the inhibition makes no difference. InhibitSaver itself needs the idle state.
    if (ability != ScreenSaver::InhibitSaver)
        QVERIFY(inhibit(saver));
    // Comes after the helper, so the comparison below sees one line, the answer of the request
    // under test.
    SaverLog log(&saver);
    (ability >= ScreenSaver::HibernateSystem ? loginMock : saverMock)->failMember(methodOf(ability), error);
    kespRequest(&saver, ability);
    QVERIFY(sync());
    QCOMPARE(log.lines, QStringList{error ? QStringLiteral("failed:") + SaverLog::abilityName(what)
                                          : QString::fromLatin1(successOf(ability))});
}

void TestScreenSaver::unreachableServicesFail()
{
    ScreenSaverUnix saver;
    SaverLog log(&saver);
    saverMock->clearCalls();
    // The service was built while both names were there. They vanish before the requests, so the
    // failure has to come from the call itself and not from the check at the start.
    saverMock->releaseName();
    loginMock->releaseName();
    saver.launchSaver();
    saver.logOff();
    QTRY_COMPARE(log.lines.count(), 2);
    QVERIFY(saverMock->claimName());
    QVERIFY(loginMock->claimName());
    QVERIFY(sync());
    log.lines.sort(); // two buses: no order between the answers
    QCOMPARE(log.lines, (QStringList{"failed:LaunchSaver", "failed:LogOff"}));
    // The name is back by now, and still the failed request has not reached the mock.
    QVERIFY(saverMock->calls().isEmpty());
}

void TestScreenSaver::destroyedWhileWaiting()
{
    saverMock->holdAnswers("Lock", true);
    QPointer<ScreenSaverUnix> saver = new ScreenSaverUnix;
    SaverLog log(saver);
    saver->lockScreen();
    // Makes sure the call has arrived and is being held before its sender is deleted.
    QVERIFY(sync());
    QCOMPARE(saverMock->callsOf("Lock").count(), 1);
    delete saver;
    // The answer comes after the service is gone. It must not reach the deleted object, neither
    // during sync() nor in the event loop after it.
    saverMock->releaseHeld();
    QVERIFY(sync());
    QTest::qWait(20);
    QVERIFY(log.lines.isEmpty());
}

KESP_DBUS_TEST_MAIN(TestScreenSaver, true)
#include "test_screensaver.moc"
