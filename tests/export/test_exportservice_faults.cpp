// The export service with broken stand-ins for ffmpeg and ffprobe (through
// KESP_FFMPEG / KESP_FFPROBE): every fault ends in failSignal() within a
// bounded time, with no target file and nothing left in the work folder.
#include "exportTestHelpers.h"

#include <QElapsedTimer>

class TestExportServiceFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void faultEndsInFailure_data();
    void faultEndsInFailure();
    void folderGoesWhicheverRunFails_data();
    void folderGoesWhicheverRunFails();

private:
    QString m_clip;
    QString m_realFfmpeg;
    QString m_realFfprobe;
};

void TestExportServiceFaults::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    m_realFfmpeg = kespTestFfmpeg();
    m_realFfprobe = kespTestFfprobe();
    m_clip = kespMakeExportClip();
    QVERIFY(!m_clip.isEmpty());
}

void TestExportServiceFaults::cleanup()
{
    kespRestoreTools();
}

void TestExportServiceFaults::faultEndsInFailure_data()
{
    QTest::addColumn<QString>("program");   // "ffmpeg" or "ffprobe"
    QTest::addColumn<QString>("body");      // empty: no such program
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowCopies");

    // The output file is the third argument from the end, before the
    // logging arguments.
    const QString partial = QStringLiteral("eval out=\\${$(($# - 2))}\nprintf partial > \"${out#file:}\"\nexit 1");

    QTest::newRow("ffmpeg exits with 1") << "ffmpeg" << "exit 1" << true << 0 << 0;
    QTest::newRow("ffmpeg crashes") << "ffmpeg" << "kill -SEGV $$" << true << 0 << 0;
    QTest::newRow("ffmpeg missing") << "ffmpeg" << QString() << true << 0 << 0;
    QTest::newRow("ffmpeg not executable") << "ffmpeg" << "exit 0" << false << 0 << 0;
    QTest::newRow("ffmpeg exits with 0 and writes nothing") << "ffmpeg" << "exit 0" << true << 0 << 0;
    QTest::newRow("ffmpeg hangs") << "ffmpeg" << "exec sleep 600" << true << 0 << 0;
    QTest::newRow("ffmpeg writes half a file and exits with 1") << "ffmpeg" << partial << true << 0 << 0;
    // Later steps fail after real ones have filled the export folder.
    QTest::newRow("slow motion writes nothing")
        << "ffmpeg" << "case \"$*\" in *setpts=*) exit 0;; esac\nexec @REAL@ \"$@\"" << true << 0 << 1;
    QTest::newRow("join crashes")
        << "ffmpeg" << "case \"$*\" in *concat:*) kill -SEGV $$;; esac\nexec @REAL@ \"$@\"" << true << 1 << 0;
    QTest::newRow("final encode hangs")
        << "ffmpeg" << "case \"$*\" in *libx264*) exec sleep 600;; esac\nexec @REAL@ \"$@\"" << true << 1 << 0;
    QTest::newRow("final encode writes half a file")
        << "ffmpeg" << "case \"$*\" in *libx264*) " + partial + ";; esac\nexec @REAL@ \"$@\"" << true << 0 << 0;

    // The finished video cannot be read back without a working ffprobe.
    QTest::newRow("ffprobe exits with 1") << "ffprobe" << "exit 1" << true << 0 << 0;
    QTest::newRow("ffprobe crashes") << "ffprobe" << "kill -SEGV $$" << true << 0 << 0;
    QTest::newRow("ffprobe missing") << "ffprobe" << QString() << true << 0 << 0;
    QTest::newRow("ffprobe exits with 0 and prints nothing") << "ffprobe" << "exit 0" << true << 0 << 0;
    QTest::newRow("ffprobe hangs") << "ffprobe" << "exec sleep 600" << true << 0 << 0;
}

void TestExportServiceFaults::faultEndsInFailure()
{
    QFETCH(QString, program);
    QFETCH(QString, body);
    QFETCH(bool, executable);
    QFETCH(int, repeat);
    QFETCH(int, slowCopies);

    const QString name = program + QStringLiteral("-") + QString::number(qHash(QString(QTest::currentDataTag())));
    const bool ffmpeg = program == QLatin1String("ffmpeg");
    const QString path =
        body.isEmpty() ? kespMissingProgram() : kespStandInProgram(name, body, ffmpeg ? m_realFfmpeg : m_realFfprobe, executable);
    QVERIFY(!path.isEmpty());
    kespUseTool(ffmpeg ? "KESP_FFMPEG" : "KESP_FFPROBE", path);

    const QString folder = kespFreshFolder(QStringLiteral("target-") + name);
    QVERIFY(QFileInfo(folder).isDir());
    const QString target = folder + QStringLiteral("/szene.mp4");
    const QStringList workBefore = kespWorkFolderEntries();

    kespExportFixture scene(m_clip);
    scene.setParams(repeat, slowCopies, 0, true);
    QElapsedTimer clock;
    clock.start();
    kespExportRun run;
    {
        kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
        service.setChildTimeouts(kespShortTimeouts());
        run = kespRunExport(service);
    }
    const qint64 elapsed = clock.elapsed();

    QVERIFY(!run.result);
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"finished", "fail"}));
    QVERIFY(!run.events.contains(QStringLiteral("success")));
    QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY2(QDir(folder).isEmpty(), qPrintable(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(", ")));
    QCOMPARE(kespWorkFolderEntries(), workBefore);
}

void TestExportServiceFaults::folderGoesWhicheverRunFails_data()
{
    QTest::addColumn<int>("failing"); // the run of ffmpeg that fails, from 1
    QTest::addColumn<bool>("succeeds");
    // Title picture and its sound (a title that fails is left out), the
    // cut, the slowed picture and its sound, the final encode (which joins
    // the pieces as it reads them).
    const char *runs[] = {"title picture", "title sound", "scene cut", "slowed picture", "slowed sound", "final encode"};
    for (int k = 1; k <= 6; ++k)
        QTest::addRow("%s fails", runs[k - 1]) << k << (k <= 2);
}

void TestExportServiceFaults::folderGoesWhicheverRunFails()
{
    QFETCH(int, failing);
    QFETCH(bool, succeeds);
    // Counts its runs (the question for the encoders aside) and leaves half
    // a file and exit code 1 at the failing one.
    const QString counter = kespTestRoot() + QStringLiteral("/runs-%1").arg(failing);
    QFile::remove(counter);
    const QString body = QStringLiteral(
        "case \"$*\" in *-encoders*) exec @REAL@ \"$@\";; esac\n"
        "echo run >> '%1'\n"
        "if [ \"$(wc -l < '%1')\" -eq %2 ]; then eval out=\\${$(($# - 2))}; printf partial > \"${out#file:}\"; exit 1; fi\n"
        "exec @REAL@ \"$@\"").arg(counter).arg(failing);
    const QString program = kespStandInProgram(QStringLiteral("counting-%1").arg(failing), body, m_realFfmpeg);
    QVERIFY(!program.isEmpty());
    kespUseTool("KESP_FFMPEG", program);

    const QString folder = kespFreshFolder(QStringLiteral("counting-%1").arg(failing));
    const QString target = folder + QStringLiteral("/szene.mp4");
    const QStringList workBefore = kespWorkFolderEntries();
    kespExportFixture scene(m_clip);
    scene.setParams(1, 1, 2, true);
    scene.setTitle(QStringLiteral("Titel"), 1000);
    kespExportRun run;
    {
        kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
        run = kespRunExport(service);
        // Gone as the run ends, before the service is.
        QVERIFY(kespExportFoldersLeft().isEmpty());
    }
    QCOMPARE(run.result, succeeds);
    QCOMPARE(QFileInfo::exists(target), succeeds);
    QCOMPARE(kespWorkFolderEntries(), workBefore);
    QFile runs(counter);
    QVERIFY(runs.open(QIODevice::ReadOnly));
    QVERIFY(runs.readAll().count('\n') >= failing);
}

KESP_TEST_MAIN(TestExportServiceFaults)
#include "test_exportservice_faults.moc"
