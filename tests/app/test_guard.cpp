#include "kespCSingleApplication.h"
#include "kespTestSupport.h"

#include <QProcess>
#include <QSharedMemory>
#include <QRegularExpression>

#include <memory>

#include <csignal>
#include <cstdio>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

// The guard as a separate process: "--hold <key>" takes the guard, says
// "running" or "refused", and with "running" waits to be killed.
static int holdGuard(const QString& key)
{
    kespCSingleApplication guard(key);
    if (!guard.tryToRun()) {
        std::printf("refused\n");
        std::fflush(stdout);
        return 3;
    }
    std::printf("running\n");
    std::fflush(stdout);
    ::sleep(60);
    return 0;
}

class TestGuard : public QObject
{
    Q_OBJECT
private slots:
    void keyHash();
    void applicationKeyNamesUser();
    void secondInstanceRefused();
    void releasedGuardLetsNextRun();
    void killedInstanceDoesNotBlock_data();
    void killedInstanceDoesNotBlock();
    void constructorClearsLeftover();
    void leftoverOnReusedInode();
    void otherProcessRefused();
    void brokenGuardStartsAnyway();
    void lookLeavesNoKeyFile_data();
    void lookLeavesNoKeyFile();
    void leftoversOnFreshInodes();

private:
    QString uniqueKey(const char* name) const
    {
        return QString("de.velmora.kespOrbel.test.%1.%2").arg(name).arg(QCoreApplication::applicationPid());
    }
    QProcess* startHolder(const QString& key);
};

void TestGuard::keyHash()
{
    const QString a = kespCSingleApplication::generateKeyHash("de.velmora.kespOrbel", "_memLockKey");
    const QString b = kespCSingleApplication::generateKeyHash("de.velmora.kespOrbel", "_sharedmemKey");
    QVERIFY(a != b);
    const QRegularExpression hex("^[0-9a-f]{40}$");
    QVERIFY(hex.match(a).hasMatch());
    QVERIFY(hex.match(b).hasMatch());
    // SHA-1 of the two texts joined, as lower-case hex.
    QCOMPARE(kespCSingleApplication::generateKeyHash("ab", "c"),
             QString(QCryptographicHash::hash("abc", QCryptographicHash::Sha1).toHex()));
}

void TestGuard::applicationKeyNamesUser()
{
    QVERIFY(kespCSingleApplication::applicationKey().endsWith("." + QString::number(::geteuid())));
}

void TestGuard::secondInstanceRefused()
{
    const QString key = uniqueKey("second");
    kespCSingleApplication first(key);
    QVERIFY(first.tryToRun());
    QVERIFY(!first.isAnotherRunning());
    kespCSingleApplication second(key);
    QVERIFY(second.isAnotherRunning());
    QVERIFY(!second.tryToRun());
}

void TestGuard::releasedGuardLetsNextRun()
{
    const QString key = uniqueKey("released");
    {
        kespCSingleApplication first(key);
        QVERIFY(first.tryToRun());
    }
    kespCSingleApplication next(key);
    QVERIFY(next.tryToRun());
    next.release();
    kespCSingleApplication again(key);
    QVERIFY(again.tryToRun());
}

QProcess* TestGuard::startHolder(const QString& key)
{
    QProcess* p = new QProcess(this);
    p->start(QCoreApplication::applicationFilePath(), {"--hold", key});
    if (!p->waitForStarted(5000))
        return p;
    p->waitForReadyRead(10000);
    return p;
}

void TestGuard::killedInstanceDoesNotBlock_data()
{
    QTest::addColumn<bool>("guardBeforeKill");
    // A start after the kill, as a real one is.
    QTest::newRow("guard made after the kill") << false;
    // A leftover that appears after the guard was made: only the check in
    // tryToRun() can clear it.
    QTest::newRow("guard made before the kill") << true;
}

void TestGuard::killedInstanceDoesNotBlock()
{
    QFETCH(bool, guardBeforeKill);
    const QString key = uniqueKey(guardBeforeKill ? "killed-before" : "killed-after");
    QProcess* holder = startHolder(key);
    QCOMPARE(holder->readAll().trimmed(), QByteArray("running"));
    {
        kespCSingleApplication blocked(key);
        QVERIFY(!blocked.tryToRun());
    }
    std::unique_ptr<kespCSingleApplication> next;
    if (guardBeforeKill)
        next.reset(new kespCSingleApplication(key));
    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->state() == QProcess::NotRunning || holder->waitForFinished(5000));
    if (!guardBeforeKill)
        next.reset(new kespCSingleApplication(key));
    QVERIFY(next->tryToRun());
    QVERIFY(!next->isAnotherRunning());
    // And it is seen as running by the next one.
    kespCSingleApplication after(key);
    QVERIFY(!after.tryToRun());
}

void TestGuard::constructorClearsLeftover()
{
    const QString key = uniqueKey("constructor");
    QProcess* holder = startHolder(key);
    QCOMPARE(holder->readAll().trimmed(), QByteArray("running"));
    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->state() == QProcess::NotRunning || holder->waitForFinished(5000));
    // The killed instance's segment outlives it (a create finds it without
    // attaching, which would clear it)...
    const QString segmentKey = kespCSingleApplication::generateKeyHash(key, "_sharedmemKey");
    QSharedMemory leftover(segmentKey);
    QVERIFY(!leftover.create(8));
    QCOMPARE(leftover.error(), QSharedMemory::AlreadyExists);
    // ...until the next guard is made, before anything is asked of it.
    kespCSingleApplication next(key);
    QSharedMemory probe(segmentKey);
    QVERIFY(!probe.attach(QSharedMemory::ReadOnly));
    QCOMPARE(probe.error(), QSharedMemory::NotFound);
}

void TestGuard::leftoverOnReusedInode()
{
    // Runs killed long ago whose key files went with their temporary
    // folders: their segments stay under system keys made from inodes that
    // the file system hands out again, also to the next guard's key file.
    const QString folder = kespFreshFolder("killed-runs");
    QList<int> leftovers;
    QList<key_t> leftoverKeys;
    for (int i = 0; i < 16; ++i) {
        const QString keyFile = folder + "/" + QString::number(i);
        QFile file(keyFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const key_t systemKey = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
        const int id = ::shmget(systemKey, 8, IPC_CREAT | IPC_EXCL | 0600);
        if (id >= 0) {
            leftovers << id;
            leftoverKeys << systemKey;
        }
    }
    QVERIFY(QDir(folder).removeRecursively());

    const QString key = uniqueKey("reused");
    bool met = false;
    bool firstRuns = false;
    bool firstHolds = false;
    bool secondRuns = true;
    {
        kespCSingleApplication first(key);
        firstRuns = first.tryToRun();
        firstHolds = first.holdsGuard();
        const QString keyFile = QSharedMemory(kespCSingleApplication::generateKeyHash(key, "_sharedmemKey")).nativeKey();
        met = leftoverKeys.contains(::ftok(QFile::encodeName(keyFile).constData(), 'Q'));
        kespCSingleApplication second(key);
        secondRuns = second.tryToRun();
    }
    for (int id : qAsConst(leftovers))
        ::shmctl(id, IPC_RMID, nullptr);
    if (!met)
        QSKIP("this file system gave the key file no inode of a left segment");
    QVERIFY(firstRuns);
    QVERIFY(firstHolds);
    QVERIFY(!secondRuns);
}

void TestGuard::otherProcessRefused()
{
    const QString key = uniqueKey("other");
    kespCSingleApplication first(key);
    QVERIFY(first.tryToRun());
    QProcess* other = startHolder(key);
    // waitForReadyRead in startHolder may already have seen the end, and
    // waitForFinished is false for a process that has ended.
    const bool finished = other->state() == QProcess::NotRunning || other->waitForFinished(10000);
    const QByteArray said = other->readAll().trimmed();
    QVERIFY2(finished, said.constData());
    QCOMPARE(other->exitCode(), 3);
    QCOMPARE(said, QByteArray("refused"));
}

void TestGuard::brokenGuardStartsAnyway()
{
    // With a temporary "folder" that is a file Qt cannot make its key files:
    // the guard cannot work, which is not the same as another instance running.
    const QString notAFolder = kespTestRoot() + "/not-a-folder";
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", notAFolder.toLocal8Bit());
    bool runs = false;
    const QByteArray log = kespCaptureStdout([&] {
        kespCSingleApplication guard(uniqueKey("broken"));
        runs = guard.tryToRun();
    });
    qputenv("TMPDIR", saved);
    QVERIFY(runs);
    QVERIFY2(log.startsWith("FATAL: "), log.constData());
}

void TestGuard::lookLeavesNoKeyFile_data()
{
    QTest::addColumn<bool>("othersRun");
    QTest::newRow("no instance runs") << false;
    QTest::newRow("an instance runs") << true;
}

void TestGuard::lookLeavesNoKeyFile()
{
    QFETCH(bool, othersRun);
    const QString key = uniqueKey(othersRun ? "look-running" : "look-alone");
    const QString keyFile = QSharedMemory(kespCSingleApplication::generateKeyHash(key, "_sharedmemKey")).nativeKey();
    std::unique_ptr<kespCSingleApplication> running;
    if (othersRun) {
        running.reset(new kespCSingleApplication(key));
        QVERIFY(running->tryToRun());
    }
    QCOMPARE(QFile::exists(keyFile), othersRun);
    {
        kespCSingleApplication look(key);
        QCOMPARE(QFile::exists(keyFile), othersRun);
        QCOMPARE(look.isAnotherRunning(), othersRun);
        // Only the running instance's key file is there, none of the look.
        QCOMPARE(QFile::exists(keyFile), othersRun);
    }
    QCOMPARE(QFile::exists(keyFile), othersRun);
}

void TestGuard::leftoversOnFreshInodes()
{
    // Where a new file gets a new inode (tmpfs), each key file the guard
    // makes can lead to another segment of a run killed long ago: the one
    // the check removes takes its key file along, and the file made for the
    // create has the next inode, whose segment the create then meets.
    // Here such segments lie on the next twelve inodes (the guard's
    // semaphores take some of them for their key files): the guard must
    // clear its way through as many rounds as it takes and hold.
    if (!QFileInfo(QStringLiteral("/dev/shm")).isDir())
        QSKIP("no /dev/shm");
    const QString folder = QStringLiteral("/dev/shm/kesp-guard-%1").arg(QCoreApplication::applicationPid());
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", folder.toLocal8Bit());
    const QString key = uniqueKey("fresh-inodes");
    // The semaphore's key file is made once, before the inodes count.
    { kespCSingleApplication first(key); }

    // One core: the inodes of one core come in order.
    cpu_set_t saving;
    CPU_ZERO(&saving);
    ::sched_getaffinity(0, sizeof saving, &saving);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ::sched_setaffinity(0, sizeof one, &one);
    struct stat st{};
    QList<int> planted;
    bool plantedAll = false;
    // Not across the end of a batch of inodes, where the next one jumps.
    for (int tries = 0; tries < 2048 && !plantedAll; ++tries) {
        const QByteArray probe = QFile::encodeName(folder + "/probe");
        QFile file(QString::fromLocal8Bit(probe));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(::stat(probe.constData(), &st), 0);
        QFile::remove(file.fileName());
        if (st.st_ino % 1024 > 1000)
            continue;
        plantedAll = true;
        for (ino_t next = st.st_ino + 1; next <= st.st_ino + 12; ++next) {
            const key_t systemKey = key_t((next & 0xffff) | ((st.st_dev & 0xff) << 16) | (quint32('Q') << 24));
            const int id = ::shmget(systemKey, 8, IPC_CREAT | IPC_EXCL | 0600);
            if (id < 0)
                plantedAll = false;
            else
                planted << id;
        }
    }
    bool holds = false;
    bool secondRuns = true;
    int cleared = 0;
    {
        kespCSingleApplication guard(key);
        holds = guard.tryToRun() && guard.holdsGuard();
        kespCSingleApplication second(key);
        secondRuns = second.tryToRun();
        for (int id : qAsConst(planted)) {
            shmid_ds info{};
            if (::shmctl(id, IPC_STAT, &info) != 0)
                ++cleared;
        }
    }
    ::sched_setaffinity(0, sizeof saving, &saving);
    for (int id : qAsConst(planted))
        ::shmctl(id, IPC_RMID, nullptr);
    qputenv("TMPDIR", saved);
    QDir(folder).removeRecursively();
    QVERIFY2(plantedAll, "the segments could not be laid");
    if (cleared == 0)
        QSKIP("this file system hands out inodes in no foreseeable order");
    qInfo("%d of the segments met and cleared", cleared);
    QVERIFY(holds);
    QVERIFY(!secondRuns);
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--hold")
        return holdGuard(QString::fromUtf8(argv[2]));
    kespIsolateTestEnvironment();
    QApplication app(argc, argv);
    TestGuard tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_guard.moc"
