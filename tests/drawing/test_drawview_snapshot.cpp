/*
 * Checks how kespCQtAVScreenShotService names, writes and reports a picture. Before each test and
 * data row init() makes a new empty folder, so a test can judge a save by listing that folder, by
 * the path the service hands back and by reading the pixels again. Saves run directly through
 * saveScreenShot() or through saveInBackground(), whose result is awaited in the event loop. Two
 * guard classes take rights from the thread or the process for the length of a scope, so that the
 * failing saves fail for root as well.
 */
#include "kespCQtAVScreenShotService.h"
#include "kespCVideo.h"
#include "kespTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <memory>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

namespace {
QImage picture(const QColor& colour)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Root writes into a read-only folder by its right to override file
// permissions (CAP_DAC_OVERRIDE). While this lives, the calling thread has
// that right no more; capabilities are per thread, so nothing else changes.
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride()
    {
        // If the rights cannot be read, m_dropped stays false and the destructor leaves everything
        // alone.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Version 3 of the interface splits the capability bits over two structs of 32 each;
        // CAP_DAC_OVERRIDE is bit 1 and so sits in the first.
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Only the effective set loses the bit. It stays in the permitted set, which lets the
        // destructor raise it again.
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    // Pid 0 stands for the calling thread, so construct and destroy this object on the same
    // thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

// A file system that runs full after a few bytes, for root too: the
// process may write no file larger than the limit (and is not ended by
// the signal that comes with the refusal).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process; with the signal ignored, a write past
        // the limit fails with an error instead.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        rlimit limit = m_saved;
        // Only the soft limit goes down. The hard one keeps its value, so an ordinary user may
        // raise the soft one again.
        limit.rlim_cur = bytes;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back first: while it is in force the signal must stay ignored.
        if (m_ok)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

// The stamped names a save at a time between from and to may use.
QStringList stampsBetween(const QDateTime& from, const QDateTime& to)
{
    QStringList stamps;
    // Start at the whole second: from 12:00:00.900 to 12:00:01.100 gives the stamps of both
    // seconds, while steps from .900 would jump to 12:00:01.900 and miss the later one.
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1))
        stamps << t.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return stamps;
}
} // namespace

class TestDrawViewSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void stampedName_data();
    void stampedName();
    void givenFileNameIsUsed();
    void twoSnapshotsInOneSecondKeepTwoFiles();
    void existingFileIsNeverReplaced();
    void failureIsReported_data();
    void failureIsReported();
    void savesOnAWorkerThread();
    void defaultFolderIsMade();

private:
    QString m_folder;
    // Grows with each init() and is not set back, so no two rows of a run share a folder.
    int m_round = 0;
};

void TestDrawViewSnapshot::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestDrawViewSnapshot::init()
{
    m_folder = kespTestRoot() + QStringLiteral("/shots%1").arg(++m_round);
    QVERIFY(QDir().mkpath(m_folder));
}

void TestDrawViewSnapshot::stampedName_data()
{
    QTest::addColumn<QString>("videoPath");
    QTest::addColumn<QString>("tail");
    QTest::newRow("video") << QStringLiteral("/videos/match.mp4") << QStringLiteral("_match.png");
    // Only the last suffix is cut off: final.2024.mov keeps its .2024.
    QTest::newRow("dotted name") << QStringLiteral("/videos/final.2024.mov") << QStringLiteral("_final.2024.png");
    QTest::newRow("no video") << QString() << QStringLiteral("_.png");
}

void TestDrawViewSnapshot::stampedName()
{
    QFETCH(QString, videoPath);
    QFETCH(QString, tail);
    kespCVideo video(videoPath);
    // Taken before the saver exists: whether the stamp is made at construction or at saving, it
    // lies between before and after.
    const QDateTime before = QDateTime::currentDateTime();
    kespCQtAVScreenShotService saver(picture(Qt::red), m_folder, videoPath.isEmpty() ? nullptr : &video);
    // Connected before the save, because a signal sent before the spy exists would be lost.
    QSignalSpy finished(&saver, &kespCQtAVScreenShotService::finishedSignal);
    QVERIFY(saver.saveScreenShot());
    const QDateTime after = QDateTime::currentDateTime();

    const QStringList files = filesIn(m_folder);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().endsWith(tail), qPrintable(files.first()));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}_")).match(files.first()).hasMatch());
    // Eight digits, a hyphen and six digits make the 15 characters of the stamp.
    QVERIFY(stampsBetween(before, after).contains(files.first().left(15)));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    const QString path = finished.at(0).at(1).toString();
    QCOMPARE(path, QDir::toNativeSeparators(m_folder + "/" + files.first()));
    QCOMPARE(saver.getSavedFile(), path);
    const QImage back(path);
    QCOMPARE(back.size(), QSize(64, 36));
    QCOMPARE(back.pixelColor(10, 10), QColor(Qt::red));
    // Written as PNG, whatever else the name says.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The escape ends after 89, as P is no hex digit: four bytes, the start of the PNG signature.
    QCOMPARE(file.read(4), QByteArray("\x89PNG"));
}

void TestDrawViewSnapshot::givenFileNameIsUsed()
{
    kespCQtAVScreenShotService saver(picture(Qt::blue), m_folder, nullptr);
    // A name set here is used as it is, without stamp or video name, and the blank stays.
    saver.setFileName(m_folder + "/Szene 3.png");
    QVERIFY(saver.saveScreenShot());
    QCOMPARE(filesIn(m_folder), QStringList{"Szene 3.png"});
}

void TestDrawViewSnapshot::twoSnapshotsInOneSecondKeepTwoFiles()
{
    kespCVideo video(QStringLiteral("/videos/match.mp4"));
    QStringList saved;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (const QColor& colour : colours) {
        // A new saver for each picture, all with the same video, so the names can differ only by
        // stamp or counter.
        kespCQtAVScreenShotService saver(picture(colour), m_folder, &video);
        QVERIFY(saver.saveScreenShot());
        saved << saver.getSavedFile();
    }
    QStringList files = filesIn(m_folder);
    // Seconds may turn over between the saves; never a file fewer.
    QCOMPARE(files.size(), 3);
    QCOMPARE(QSet<QString>(saved.begin(), saved.end()).size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QImage(saved[i]).pixelColor(5, 5), colours[i]);
    // Within one second the later ones carry a counter.
    if (QFileInfo(saved[0]).fileName().left(15) == QFileInfo(saved[1]).fileName().left(15))
        QVERIFY2(saved[1].endsWith("_match_1.png"), qPrintable(saved[1]));
}

void TestDrawViewSnapshot::existingFileIsNeverReplaced()
{
    const QString wanted = m_folder + "/shot.png";
    // White on disk, black to be saved: the pixels tell below which picture each file holds.
    QVERIFY(picture(Qt::white).save(wanted));
    kespCQtAVScreenShotService saver(picture(Qt::black), m_folder, nullptr);
    saver.setFileName(wanted);
    QVERIFY(saver.saveScreenShot());
    // The counter goes before the suffix: shot.png is taken, so shot_1.png is used.
    QCOMPARE(saver.getSavedFile(), QDir::toNativeSeparators(m_folder + "/shot_1.png"));
    QCOMPARE(QImage(wanted).pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(QImage(saver.getSavedFile()).pixelColor(1, 1), QColor(Qt::black));
}

void TestDrawViewSnapshot::failureIsReported_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("folder below a file") << 0;
    QTest::newRow("missing folder") << 1;
    QTest::newRow("read-only folder") << 2;
    QTest::newRow("empty picture") << 3;
    // Part of the picture is written before the refusal: none of it stays.
    QTest::newRow("no room for the picture") << 4;
}

void TestDrawViewSnapshot::failureIsReported()
{
    QFETCH(int, kind);
    QString folder = m_folder;
    QImage image = picture(Qt::red);
    switch (kind) {
    case 0: {
        // A plain file stands where a directory would have to be, so the path below it cannot be
        // created, whatever the rights.
        QFile blocker(m_folder + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        folder = m_folder + "/blocker/sub";
        break;
    }
    case 1: folder = m_folder + "/missing"; break;
    // Without write permission no entry can be added, though the folder can still be entered and
    // listed.
    case 2: QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner)); break;
    case 3: image = QImage(); break;
    // Even at deflate's best ratio, about 1032 to 1, the 640 x 360 x 3 = 691200 bytes of colour
    // leave some 670, far above the limit of 64.
    case 4: image = QImage(640, 360, QImage::Format_RGB32); image.fill(Qt::red); break;
    }
    kespCQtAVScreenShotService saver(image, folder, nullptr);
    QSignalSpy finished(&saver, &kespCQtAVScreenShotService::finishedSignal);
    {
        // Both guards end with this block, so the later steps run with the usual rights. The limit
        // sits behind a pointer because only kind 4 wants it; declared last, it is lifted first. A
        // failing QVERIFY returns and so lifts both too.
        WithoutPermissionOverride asUser;
        std::unique_ptr<FileSizeLimit> full;
        if (kind == 4) {
            full.reset(new FileSizeLimit(64));
            QVERIFY(full->ok());
        }
        QVERIFY(!saver.saveScreenShot());
    }
    // Undoes kind 2: without write permission an ordinary user could not delete anything in the
    // folder.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(finished.at(0).at(1).toString().isEmpty());
    QVERIFY(saver.getSavedFile().isEmpty());
    QStringList left = filesIn(m_folder);
    left.removeAll("blocker");
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
}

void TestDrawViewSnapshot::savesOnAWorkerThread()
{
    kespCVideo video(QStringLiteral("/videos/match.mp4"));
    QList<QPair<bool, QString>> results;
    QThread* doneThread = nullptr;
    QObject context;
    // The second save does not wait for the first and has the same video, so both may want the
    // same name if they fall into one second.
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::yellow)})
        kespCQtAVScreenShotService::saveInBackground(picture(colour), m_folder, &video, &context,
                                                     [&](bool ok, QString path) {
                                                         results << qMakePair(ok, path);
                                                         doneThread = QThread::currentThread();
                                                     });
    // The callback writes to locals by reference, so the test has to stay until both calls came;
    // QTRY_COMPARE keeps events running meanwhile.
    QTRY_COMPARE(results.size(), 2);
    // The callback comes on the thread that context lives in, which is this one, so results needs
    // no lock.
    QCOMPARE(doneThread, QThread::currentThread());
    QVERIFY(results[0].first && results[1].first);
    QVERIFY(results[0].second != results[1].second);
    QCOMPARE(filesIn(m_folder).size(), 2);
    // A failed save in the background says so too.
    results.clear();
    kespCQtAVScreenShotService::saveInBackground(picture(Qt::red), m_folder + "/missing", &video, &context,
                                                 [&](bool ok, QString path) { results << qMakePair(ok, path); });
    QTRY_COMPARE(results.size(), 1);
    QVERIFY(!results[0].first);
}

void TestDrawViewSnapshot::defaultFolderIsMade()
{
    const QString folder = kespCQtAVScreenShotService::defaultFolder();
    QVERIFY(folder.endsWith(QDir::toNativeSeparators("/kespScreenShots")));
    // Asking for the folder has to create it; nothing else in this test does.
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(folder.startsWith(QDir::toNativeSeparators(kespTestRoot())));
}

KESP_TEST_MAIN(TestDrawViewSnapshot)
#include "test_drawview_snapshot.moc"
