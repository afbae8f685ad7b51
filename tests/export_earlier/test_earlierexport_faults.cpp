// The earlier export services with broken stand-ins for ffmpeg and ffprobe
// (through KESP_FFMPEG / KESP_FFPROBE): every fault ends in failSignal()
// within a bounded time, with no target file and the work folder as before.
#include "earlierTestHelpers.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Writes half a file at the output (the last argument) and fails.
const char *PARTIAL = "eval out=\\${$#}\nprintf partial > \"${out#file:}\"\nexit 1";

// The names made in a folder from now on, even those removed again at once.
class kespFolderWatch
{
public:
    // The descriptor is non-blocking so that made() can drain the queue and stop; a blocking read
    // would hang once no event is left.
    explicit kespFolderWatch(const QString &folder)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // A descriptor without its watch would look usable but never report anything. It is closed
        // and set to -1, so watching() tells the caller and the destructor does not close it
        // twice.
        if (fd >= 0 && inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~kespFolderWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool watching() const { return fd >= 0; }
    // Reads until the queue is empty, so a second call gives only the names that came after the
    // first. With no watch the read fails at once and the list is empty too, which looks like a
    // quiet folder: ask watching() first.
    QStringList made()
    {
        QStringList names;
        // The kernel writes inotify_event records into the buffer and the cast below reads them in
        // place, so the bytes need that type's alignment.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return names;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event without a name, such as a queue overflow, still adds an empty entry.
                // The list is then not empty and cannot pass for a folder in which nothing
                // happened.
                names << QFile::decodeName(event->len ? event->name : "");
                // The name follows the fixed part and len counts its padding. For "abc" len is 16,
                // so with the 16 bytes of the struct the next record starts 32 bytes on.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd = -1;
};
}

class TestEarlierExportFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void faultEndsInFailure_data();
    void faultEndsInFailure();
    void cancelStopsTheRunningChild_data();
    void cancelStopsTheRunningChild();
    void noH264EncoderMakesNoWork_data();
    void noH264EncoderMakesNoWork();

private:
    QString m_clip;
};

void TestEarlierExportFaults::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    kespClipSpec spec;
    spec.seconds = 2.0;
    m_clip = kespMakeClip(kespTestRoot(), spec);
    QVERIFY(!m_clip.isEmpty());
    // The folder has to exist before the tests list it, and inotify cannot watch a folder that is
    // not there.
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
}

void TestEarlierExportFaults::cleanup()
{
    // Qt Test calls this after each data row, also after one that left early at a failed check, so
    // no test puts the tools back itself.
    kespRestoreTools();
}

void TestEarlierExportFaults::faultEndsInFailure_data()
{
    QTest::addColumn<QString>("service"); // "marn" or "mpeg1"
    QTest::addColumn<QString>("program"); // "ffmpeg" or "ffprobe"
    QTest::addColumn<QString>("body");    // empty: no such program
    QTest::addColumn<QString>("steps");   // what the playlist asks for beyond the cut: "slow", "title", "convert"

    // With three arguments the shell turns the eval line into out=${3}, which is the output path;
    // a leading "file:" is then cut off so that printf writes to the plain path.
    const QString partial = QString::fromLatin1(PARTIAL);
    for (const char *service : {"marn", "mpeg1"}) {
        // The bodies that do not look at their arguments give the same answer to the encoder
        // question of the H.264 export as to a cut.
        QTest::addRow("%s: ffmpeg exits with 1", service) << service << "ffmpeg" << "exit 1" << "";
        // The shell sends the signal to itself, so the program ends by a signal and not with an
        // exit code.
        QTest::addRow("%s: ffmpeg crashes", service) << service << "ffmpeg" << "kill -SEGV $$" << "";
        // The question for libx264 has its own bound (10 s); the runs
        // hang.
        QTest::addRow("%s: ffmpeg hangs", service)
            << service << "ffmpeg" << "case \"$*\" in *-encoders*) echo ' V..... libx264 H.264'; exit 0;; esac\nexec sleep 600"
            << "";
        QTest::addRow("%s: ffmpeg exits with 0 and writes nothing", service) << service << "ffmpeg" << "exit 0" << "";
        QTest::addRow("%s: ffmpeg writes half a file and exits with 1", service) << service << "ffmpeg" << partial << "";
        QTest::addRow("%s: ffmpeg missing", service) << service << "ffmpeg" << QString() << "";
        if (QByteArray(service) == "marn")
            QTest::addRow("marn: no H.264 encoder")
                << service << "ffmpeg" << "case \"$*\" in *-encoders*) echo ' V..... mpeg4 MPEG-4'; exit 0;; esac\nexec @REAL@ \"$@\""
                << "";
        // The finished video cannot be read back.
        QTest::addRow("%s: ffprobe exits with 1", service) << service << "ffprobe" << "exit 1" << "";
    }
    // Later steps fail after real ones have filled the export folder.
    auto later = [](const QString &pattern, const QString &fault) {
        // "$*" is the whole command line in one string. later("*setpts=*", "exec sleep 600") hangs
        // only in a call that contains "setpts=" and passes the others to the real program. A
        // pattern that matches no call lets the export succeed, and the row then fails: the
        // patterns must follow the file names and filters the services use.
        return QStringLiteral("case \"$*\" in %1) %2;; esac\nexec @REAL@ \"$@\"").arg(pattern, fault);
    };
    // exec puts sleep in the place of the shell, so ending the child ends the sleep too and leaves
    // no grandchild behind.
    QTest::newRow("marn: slow motion hangs") << "marn" << "ffmpeg" << later("*setpts=*", "exec sleep 600") << "slow";
    QTest::newRow("marn: scene join crashes")
        << "marn" << "ffmpeg" << later("*mergePlaylistSzenes*", "kill -SEGV $$") << "";
    QTest::newRow("marn: title rest writes nothing") << "marn" << "ffmpeg" << later("*finalVideoOut*", "exit 0") << "title";
    QTest::newRow("marn: conversion exits with 1") << "marn" << "ffmpeg" << later("*encodedExport*", "exit 1") << "convert";
    // There is no star at the end, so out0.mpg must close the command line, where the output
    // stands, with tempOut0.mp4 somewhere before it.
    QTest::newRow("mpeg1: second cut crashes")
        << "mpeg1" << "ffmpeg" << later("*tempOut0.mp4*out0.mpg", "kill -SEGV $$") << "";
    QTest::newRow("mpeg1: slow motion hangs") << "mpeg1" << "ffmpeg" << later("*setpts=*", "exec sleep 600") << "slow";
    QTest::newRow("mpeg1: title writes nothing") << "mpeg1" << "ffmpeg" << later("*drawtext*", "exit 0") << "title";
    QTest::newRow("mpeg1: conversion writes half a file")
        << "mpeg1" << "ffmpeg" << later("*encodedExport*", partial) << "";
}

void TestEarlierExportFaults::faultEndsInFailure()
{
    QFETCH(QString, service);
    QFETCH(QString, program);
    QFETCH(QString, body);
    QFETCH(QString, steps);

    // The row tags hold spaces and colons; their hash gives digits that fit a file name and keep
    // the program and target folder of one row apart from those of another.
    const QString name = program + QStringLiteral("-") + QString::number(qHash(QString(QTest::currentDataTag())));
    const bool ffmpeg = program == QLatin1String("ffmpeg");
    // The real program goes along for the bodies that contain @REAL@.
    const QString path = body.isEmpty() ? kespMissingProgram()
                                        : kespStandInProgram(name, body, ffmpeg ? kespTestFfmpeg() : kespTestFfprobe());
    QVERIFY(!path.isEmpty());
    kespUseTool(ffmpeg ? "KESP_FFMPEG" : "KESP_FFPROBE", path);

    const QString folder = kespFreshFolder(QStringLiteral("target-") + name);
    // The work folder need not be empty, so it is listed before the run and compared with itself
    // afterwards.
    const QStringList workBefore = kespWorkFolderEntries();
    kespExportFixture scene(m_clip, {{500, 1000}});
    // One repetition, and a slow copy only for "slow". Format 1 is the AVI export, which adds a
    // conversion after the H.264 steps.
    scene.setParams(1, steps.contains(QLatin1String("slow")) ? 1 : 0, 0, false,
                    kespIConstants::EXPORTVIDEOFORMAT(steps.contains(QLatin1String("convert")) ? 1 : 0), 8);
    if (steps.contains(QLatin1String("title")))
        scene.setTitle(QStringLiteral("Titel"), 1000);
    // The hanging rows sleep for 600 s, so only the bounds set here bring them back within the 20
    // s checked below.
    const kespCStableExportService::ChildTimeouts timeouts = kespShortTimeouts(1200);

    QElapsedTimer clock;
    clock.start();
    kespEarlierRun run;
    QString target;
    if (service == QLatin1String("marn")) {
        target = folder + (steps.contains(QLatin1String("convert")) ? QStringLiteral("/szene.avi") : QStringLiteral("/szene.mp4"));
        kespCMarnExportService marn(*scene.playlist, target);
        marn.setChildTimeouts(timeouts);
        run = kespRunEarlier(marn);
    } else {
        target = folder + QStringLiteral("/szene.mpg");
        // This service takes its title as an argument, null for none; the other one is given only
        // the playlist and the target.
        kespCExportService mpeg1(target, *scene.playlist, kespIConstants::EXPORTVIDEOFORMAT(3), 4,
                                 steps.contains(QLatin1String("title")) ? scene.playlist->getPlaylistTitle() : nullptr);
        mpeg1.setChildTimeouts(timeouts);
        run = kespRunEarlier(mpeg1);
    }
    // Taken after the service has left its scope, so the time of its destruction counts as well.
    const qint64 elapsed = clock.elapsed();

    QVERIFY(!run.result);
    // How many progress events come first depends on the step that fails, so only the last two are
    // compared. The checks for "success" and "delivered" cover the events before them.
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"fail", "finished"}));
    QVERIFY(!run.events.contains(QStringLiteral("success")));
    QVERIFY(!run.events.contains(QStringLiteral("delivered")));
    QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
    QVERIFY(!QFileInfo::exists(target));
    // The check for the target misses leftovers under another name, such as a partial file beside
    // it.
    QVERIFY2(QDir(folder).isEmpty(), qPrintable(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(", ")));
    QCOMPARE(kespWorkFolderEntries(), workBefore);
}

void TestEarlierExportFaults::cancelStopsTheRunningChild_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("marn") << "marn";
    QTest::newRow("mpeg1") << "mpeg1";
}

void TestEarlierExportFaults::cancelStopsTheRunningChild()
{
    QFETCH(QString, service);
    // The first cut says it has started, then takes a minute.
    const QString started = kespTestRoot() + QStringLiteral("/started-") + service;
    // A marker from an earlier run would set off the cancel before the cut has begun.
    QFile::remove(started);
    // The shell takes the first branch that matches: the encoder question gets its real answer,
    // the first cut touches the marker and sleeps, and anything else runs as usual.
    const QString program = kespStandInProgram(
        QStringLiteral("slow-") + service,
        QStringLiteral("case \"$*\" in *-encoders*) exec @REAL@ \"$@\";; *tempOut0.mp4*) touch '%1'; exec sleep 60;; esac\n"
                       "exec @REAL@ \"$@\"").arg(started),
        kespTestFfmpeg());
    QVERIFY(!program.isEmpty());
    kespUseTool("KESP_FFMPEG", program);
    const QString folder = kespFreshFolder(QStringLiteral("cancel-") + service);
    const QStringList workBefore = kespWorkFolderEntries();
    kespExportFixture scene(m_clip, {{500, 1000}});
    scene.setParams(1, 0, 0, true);

    // The cancel comes from another thread while the run blocks this one.
    QElapsedTimer sinceCancel;
    std::atomic<bool> cancelled{false};
    // The two services are different types, hence the auto parameter. The thread keeps a reference
    // to the service, so each branch joins it before the service goes out of scope.
    const auto cancelWhenStarted = [&](auto &running) {
        return std::thread([&]() {
            // 6000 waits of 10 ms make a minute at least. After that the cancel is sent even
            // without a marker, so the join cannot wait for ever.
            for (int k = 0; k < 6000 && !QFileInfo::exists(started); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Started before the call, so the time spent inside cancelExport() counts too. The
            // clock is not atomic and is read only after the join.
            sinceCancel.start();
            cancelled = true;
            running.cancelExport();
        });
    };
    kespEarlierRun run;
    QString target;
    if (service == QLatin1String("marn")) {
        target = folder + QStringLiteral("/szene.mp4");
        // No short child timeouts are set here, so they cannot be what ends the run.
        kespCMarnExportService marn(*scene.playlist, target);
        std::thread canceller = cancelWhenStarted(marn);
        run = kespRunEarlier(marn);
        canceller.join();
    } else {
        target = folder + QStringLiteral("/szene.mpg");
        kespCExportService mpeg1(target, *scene.playlist, kespIConstants::EXPORTVIDEOFORMAT(3), 4, nullptr);
        std::thread canceller = cancelWhenStarted(mpeg1);
        run = kespRunEarlier(mpeg1);
        canceller.join();
    }
    QVERIFY(cancelled);
    const qint64 after = sinceCancel.elapsed();
    qInfo("run ended %lld ms after the cancel", after);
    // The child would sleep for 60 s, so an end within one second means the run did not wait for
    // it.
    QVERIFY2(after < 1000, qPrintable(QString::number(after)));
    QVERIFY(!run.result);
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"fail", "finished"}));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(kespWorkFolderEntries(), workBefore);
}

void TestEarlierExportFaults::noH264EncoderMakesNoWork_data()
{
    QTest::addColumn<QString>("encoders"); // what the program does when asked for its encoders
    QTest::addColumn<bool>("project");     // a project into one file, else one playlist
    QTest::addColumn<QString>("logged");
    // The question itself succeeds and only the answer lacks H.264. In the crash row there is no
    // answer, and the service prints a different message.
    const QString neither = QStringLiteral("echo ' V..... mpeg4  MPEG-4 part 2'; exit 0");
    QTest::newRow("no H.264 encoder") << neither << false << "hat keinen H.264-Encoder";
    QTest::newRow("no H.264 encoder, a project") << neither << true << "hat keinen H.264-Encoder";
    QTest::newRow("the question crashes") << "kill -SEGV $$" << false << "nennt seine Encoder nicht";
}

// The H.264 export asks the program for its encoders before anything else:
// without one it makes no folder of its own and cuts nothing.
void TestEarlierExportFaults::noH264EncoderMakesNoWork()
{
    QFETCH(QString, encoders);
    QFETCH(bool, project);
    QFETCH(QString, logged);
    const QString tag = QString::number(qHash(QString(QTest::currentDataTag())));
    const QString calls = kespTestRoot() + QStringLiteral("/calls-") + tag;
    QFile::remove(calls);
    // Each answer ends the shell, by exit or by the signal, before the echo line. The calls file
    // therefore appears only if the program is started for something other than its encoders.
    const QString program = kespStandInProgram(
        QStringLiteral("encoders-") + tag,
        QStringLiteral("case \"$*\" in *-encoders*) %1;; esac\necho \"$*\" >> '%2'\nexec @REAL@ \"$@\"").arg(encoders, calls),
        kespTestFfmpeg());
    QVERIFY(!program.isEmpty());
    kespUseTool("KESP_FFMPEG", program);
    const QString folder = kespFreshFolder(QStringLiteral("no-encoder-") + tag);
    const QString target = folder + QStringLiteral("/szene.mp4");
    kespExportFixture scene(m_clip, {{500, 1000}});
    scene.setParams(1, 1, 0, false);
    QList<kespIPlaylist *> playlists{scene.playlist};

    // Started right before the run, after the set-up. Comparing two listings would miss a folder
    // that was made and removed in between.
    kespFolderWatch watch(kespWorkFolder());
    // Without a watch made() would return an empty list and the check below would prove nothing.
    QVERIFY(watch.watching());
    kespEarlierRun run;
    const QByteArray printed = kespCaptureStdout([&]() {
        if (project) {
            kespCMarnExportService service(&playlists, target, true, 8);
            run = kespRunEarlier(service);
        } else {
            kespCMarnExportService service(*scene.playlist, target);
            run = kespRunEarlier(service);
        }
    });
    QVERIFY(!run.result);
    // Here the whole list is compared: not one step may be reported before the failure.
    QCOMPARE(run.events, QStringList({"fail", "finished"}));
    QVERIFY2(printed.contains(logged.toUtf8()), printed.constData());
    QCOMPARE(watch.made(), QStringList());
    QFile ran(calls);
    // If the file is there, its command lines become the failure message.
    QVERIFY2(!ran.exists(), ran.open(QIODevice::ReadOnly) ? ran.readAll().constData() : "");
    QVERIFY(QDir(folder).isEmpty());
}

KESP_TEST_MAIN(TestEarlierExportFaults)
#include "test_earlierexport_faults.moc"
