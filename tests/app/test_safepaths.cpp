#include "kespCSafePaths.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

// Holds the thread it reaches for good, as a write to a target that no
// longer answers holds a copy.
extern "C" void holdThisThread(int)
{
    for (;;)
        ::pause();
}

// Child mode "--deliver <case> <folder>": one delivery into the folder and
// the end of the program, in the order the case names (the end cannot be
// taken back within a process); prints what was delivered and removed.
static int deliverChild(const QString& order, const QString& folder)
{
    const QString finished = folder + "/../finished.tmp";
    QFile source(finished);
    if (!source.open(QIODevice::WriteOnly))
        return 2;
    if (order.startsWith("end while copying")) {
        // Large enough that the copy still runs when the end comes.
        if (!source.resize(qint64(4) << 30))
            return 2;
    } else {
        source.write("a whole video");
    }
    source.close();
    const QString target = folder + "/Angriff.mp4";
    QString delivered;
    QStringList removed;
    bool announced = false;
    if (order == "end first") {
        removed = kespCSafePaths::endDeliveries();
        delivered = kespCSafePaths::deliverCopy(finished, target);
    } else if (order.startsWith("end while copying")) {
        std::atomic<pthread_t> copierThread{};
        QThread* copier = QThread::create([&] {
            copierThread = ::pthread_self();
            delivered = kespCSafePaths::deliverCopy(finished, target);
        });
        copier->start();
        // Copying: the hidden file is there and filling (the copy no longer
        // holds the lock it was made under).
        const auto copying = [&folder] {
            const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
            return !files.isEmpty() && files.first().size() >= (qint64(2) << 20);
        };
        while (!copying() && copier->isRunning())
            QThread::msleep(1);
        if (order.endsWith("a stuck copy")) {
            // The program gives up on the copy and exits while it hangs.
            struct sigaction hold = {};
            hold.sa_handler = holdThisThread;
            ::sigemptyset(&hold.sa_mask);
            ::sigaction(SIGUSR1, &hold, nullptr);
            ::pthread_kill(copierThread.load(), SIGUSR1);
            QThread::msleep(50);
            removed = kespCSafePaths::endDeliveries();
            QJsonObject o;
            o["delivered"] = QString();
            o["removed"] = QJsonArray::fromStringList(removed);
            std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
            std::fflush(stdout);
            QFile::remove(finished);
            std::_Exit(0);
        }
        removed = kespCSafePaths::endDeliveries();
        copier->wait();
        delete copier;
    } else {
        delivered = kespCSafePaths::deliverCopy(finished, target);
        if (order == "announced, then end")
            announced = kespCSafePaths::announceDelivery(delivered);
        removed = kespCSafePaths::endDeliveries();
        if (order == "end, then announced")
            announced = kespCSafePaths::announceDelivery(delivered);
    }
    QFile::remove(finished);
    QJsonObject o;
    o["delivered"] = delivered;
    o["removed"] = QJsonArray::fromStringList(removed);
    o["announced"] = announced;
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}

class TestSafePaths : public QObject
{
    Q_OBJECT
private slots:
    void localPath_data();
    void localPath();
    void freeFileName();
    void deliverCopyNeverReplaces();
    void deliveryAllOrNothing_data();
    void deliveryAllOrNothing();
    void renameNeverReplaces();
    void filterEscaping_data();
    void filterEscaping();
};

void TestSafePaths::localPath_data()
{
    const QString cwd = QDir::currentPath();
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("local");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("absolute") << "/v/spiel.mp4" << "/v/spiel.mp4";
    QTest::newRow("relative made absolute") << "v/../spiel.mp4" << cwd + "/spiel.mp4";
    QTest::newRow("colon inside a path") << "/v/halbzeit:2.mp4" << "/v/halbzeit:2.mp4";
    QTest::newRow("file URL") << "file:///v/x.mov" << "/v/x.mov";
    QTest::newRow("file URL percent-encoded") << "file:///v/erste%20Halbzeit%C3%BC.mp4"
                                              << QString::fromUtf8("/v/erste Halbzeitü.mp4");
    QTest::newRow("file URL localhost") << "file://localhost/v/x.mov" << "/v/x.mov";
    QTest::newRow("file URL upper case") << "FILE:///v/x.mov" << "/v/x.mov";
    QTest::newRow("file URL of another host") << "file://server/v/x.mov" << "";
    QTest::newRow("web URL") << "https://example.org/a.mp4" << "";
    QTest::newRow("protocol text") << "concat:/v/a.mp4|/v/b.mp4" << "";
    QTest::newRow("lavfi source") << "lavfi:testsrc" << "";
}

void TestSafePaths::localPath()
{
    QFETCH(QString, text);
    QFETCH(QString, local);
    QCOMPARE(kespCSafePaths::toLocalPath(text), local);
    if (!local.isEmpty())
        QCOMPARE(kespCSafePaths::ffmpegInput(local), "file:" + local);
}

void TestSafePaths::freeFileName()
{
    const QString folder = kespTestRoot() + "/free";
    QVERIFY(QDir().mkpath(folder));
    const QString wanted = folder + "/bild.png";
    QCOMPARE(kespCSafePaths::freeFileName(wanted), wanted);
    QFile f(wanted);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QCOMPARE(kespCSafePaths::freeFileName(wanted), folder + "/bild_1.png");
    // A dangling link is taken: writing there would follow it.
    QVERIFY(QFile::link(folder + "/nirgends", folder + "/bild_1.png"));
    QCOMPARE(kespCSafePaths::freeFileName(wanted), folder + "/bild_2.png");
}

void TestSafePaths::deliverCopyNeverReplaces()
{
    const QString dir = kespTestRoot() + "/deliver";
    QVERIFY(QDir().mkpath(dir));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QString finished = dir + "/finished.tmp";
    QVERIFY(write(finished, "new video"));

    // A free name is taken as it is.
    const QString first = kespCSafePaths::deliverCopy(finished, dir + "/Angriff.mp4");
    QCOMPARE(first, dir + "/Angriff.mp4");

    // A taken name keeps the old file and gets a stamp after its first stem,
    // then a counter when the stamped name is taken too.
    QVERIFY(write(dir + "/Szene.clip.mp4", "old"));
    const QString stamped = kespCSafePaths::deliverCopy(finished, dir + "/Szene.clip.mp4");
    QVERIFY2(QRegularExpression("/Szene-\\d{8}T\\d{6}\\.clip\\.mp4$").match(stamped).hasMatch(), qPrintable(stamped));
    const QString again = kespCSafePaths::deliverCopy(finished, dir + "/Szene.clip.mp4");
    QVERIFY(!again.isEmpty());
    QVERIFY(again != stamped);
    QFile old(dir + "/Szene.clip.mp4");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    for (const QString& path : {first, stamped, again}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new video"));
    }

    // Nothing to deliver, or nowhere to put it: empty, and no file is made.
    QVERIFY(write(dir + "/empty.tmp", ""));
    QVERIFY(kespCSafePaths::deliverCopy(dir + "/empty.tmp", dir + "/leer.mp4").isEmpty());
    QVERIFY(!QFileInfo::exists(dir + "/leer.mp4"));
    QVERIFY(kespCSafePaths::deliverCopy(dir + "/missing.tmp", dir + "/fehlt.mp4").isEmpty());
    QVERIFY(kespCSafePaths::deliverCopy(finished, dir + "/no/such/folder/x.mp4").isEmpty());
}

void TestSafePaths::deliveryAllOrNothing_data()
{
    QTest::addColumn<QString>("order");
    // Whether the copy got its final name, and whether it is still there
    // after the program's end.
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("stays");
    // The user was told it was made: it stays.
    QTest::newRow("announced, then end") << "announced, then end" << true << true;
    // The program ended before it could tell: nothing is left.
    QTest::newRow("delivered, then end") << "delivered, then end" << true << false;
    // Told too late: the end took it back, and the user is not told.
    QTest::newRow("end, then announced") << "end, then announced" << true << false;
    QTest::newRow("end first") << "end first" << false << false;
    // The end takes the hidden copy away and stops the copy.
    QTest::newRow("end while copying") << "end while copying" << false << false;
    // The process exits with the copy still hanging in its thread.
    QTest::newRow("end while copying, a stuck copy") << "end while copying, a stuck copy" << false << false;
}

void TestSafePaths::deliveryAllOrNothing()
{
    QFETCH(QString, order);
    QFETCH(bool, delivered);
    QFETCH(bool, stays);
    const QString folder = kespFreshFolder(QStringLiteral("ziel/ordner"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--deliver"), order, folder});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitCode(), 0);
    const QJsonObject o = kespJsonReport(child.readAllStandardOutput());
    QVERIFY(!o.isEmpty());
    const QString target = folder + "/Angriff.mp4";
    QCOMPARE(o["delivered"].toString(), delivered ? target : QString());
    // Only an announcement before the end counts.
    QCOMPARE(o["announced"].toBool(), order == "announced, then end");
    const QStringList removed = o["removed"].toVariant().toStringList();
    QCOMPARE(removed, delivered && !stays ? QStringList{target} : QStringList());
    // Nothing else, hidden or not, ever stays behind.
    QCOMPARE(kespFolderEntries(folder), stays ? QStringList{"Angriff.mp4"} : QStringList());
    if (stays) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a whole video"));
    }
}

void TestSafePaths::renameNeverReplaces()
{
    const QString dir = kespFreshFolder(QStringLiteral("umbenennen"));
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    QVERIFY(write(dir + "/neu", "new"));
    QVERIFY(write(dir + "/alt", "old"));
    bool taken = false;
    QVERIFY(!kespCSafePaths::renameWithoutReplacing(dir + "/neu", dir + "/alt", &taken));
    QVERIFY(taken);
    QCOMPARE(read(dir + "/alt"), QByteArray("old"));
    QCOMPARE(read(dir + "/neu"), QByteArray("new"));
    QVERIFY(kespCSafePaths::renameWithoutReplacing(dir + "/neu", dir + "/frei", &taken));
    QVERIFY(!taken);
    QCOMPARE(read(dir + "/frei"), QByteArray("new"));
    QCOMPARE(kespFolderEntries(dir), QStringList({"alt", "frei"}));
    // Nothing to rename: no name is taken for it.
    QVERIFY(!kespCSafePaths::renameWithoutReplacing(dir + "/fehlt", dir + "/auch", &taken));
    QVERIFY(!taken);
    QCOMPARE(kespFolderEntries(dir), QStringList({"alt", "frei"}));
}

void TestSafePaths::filterEscaping_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain path") << "/usr/share/fonts/DejaVuSans.ttf" << "/usr/share/fonts/DejaVuSans.ttf";
    // Option level first (\\ ' :), then the graph level over it (\\ ' [ ] , ;).
    QTest::newRow("colon") << "/w/a:b.txt" << "/w/a\\\\:b.txt";
    QTest::newRow("quote") << "/w/it's.txt" << "/w/it\\\\\\'s.txt";
    QTest::newRow("backslash") << "/w/a\\b" << "/w/a\\\\\\\\b";
    QTest::newRow("graph characters") << "/w/[a],b;c" << "/w/\\[a\\]\\,b\\;c";
    QTest::newRow("blank at the end kept") << "/w/name " << "/w/name\\\\ ";
    QTest::newRow("blanks inside stay") << "/w/Spiel 1.txt" << "/w/Spiel 1.txt";
    QTest::newRow("umlauts stay") << QString::fromUtf8("/w/Übung.txt") << QString::fromUtf8("/w/Übung.txt");
    QTest::newRow("empty") << "" << "";
}

void TestSafePaths::filterEscaping()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    QCOMPARE(kespCSafePaths::escapeFilterPath(value), escaped);
    // Paths and texts follow one rule.
    QCOMPARE(kespCSafePaths::escapeFilterText(value), escaped);
}

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--deliver")
        return deliverChild(QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]));
    kespIsolateTestEnvironment();
    QApplication app(argc, argv);
    TestSafePaths tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "test_safepaths.moc"
