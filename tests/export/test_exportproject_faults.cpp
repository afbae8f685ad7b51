// Project exports with an ffmpeg that fails at one chosen step (through
// KESP_FFMPEG): a splitter card or a drawing that cannot be made is left
// out and the export goes on, with each scene's footage once; a failing
// step of the delivery ends the export. A hung step is ended by the
// service's bound. The bounds scale with what a clean export of the same
// project takes on this machine at the time, so that a loaded machine cuts
// no real step short.
#include "exportTestHelpers.h"

#include "kespCDrawingObject.h"

#include <QElapsedTimer>
#include <QImage>

namespace {
// The ids the stand-in noted in the file whose process still runs the
// stand-in's sleep (an id taken again since runs something else).
QStringList stillSleeping(const QString &idFile)
{
    QFile ids(idFile);
    if (!ids.open(QIODevice::ReadOnly))
        return {};
    QStringList running;
    for (const QByteArray &line : ids.readAll().split('\n')) {
        const QByteArray id = line.trimmed();
        if (id.isEmpty())
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(id)));
        if (command.open(QIODevice::ReadOnly) && command.readAll().startsWith(QByteArray("sleep\0", 6)))
            running << QString::fromLatin1(id);
    }
    return running;
}

int linesIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}
}

class TestExportProjectFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void faultInOneStep_data();
    void faultInOneStep();

private:
    kespExportRun exportProject(const QString &target, const kespCStableExportService::ChildTimeouts &timeouts);

    QString m_clip;
    QString m_drawing;
    kespCStableExportService::ChildTimeouts m_timeouts;
};

void TestExportProjectFaults::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    kespClipSpec spec;
    spec.name = QStringLiteral("clip.mp4");
    spec.seconds = 2.0;
    spec.keyFrameInterval = 5;
    m_clip = kespMakeClip(kespTestRoot(), spec);
    QImage drawing(320, 240, QImage::Format_ARGB32);
    drawing.fill(Qt::transparent);
    m_drawing = kespTestRoot() + QStringLiteral("/drawing.png");
    QVERIFY(!m_clip.isEmpty() && drawing.save(m_drawing));
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));

    // The measure of this machine now: the whole project with the real
    // ffmpeg under the default bounds.
    QElapsedTimer clock;
    clock.start();
    const kespExportRun reference =
        exportProject(kespFreshFolder(QStringLiteral("reference")) + QStringLiteral("/projekt.mp4"),
                      kespCStableExportService::ChildTimeouts());
    QVERIFY(reference.result);
    m_timeouts = kespScaledTimeouts(clock.elapsed());
    qInfo("a clean export took %lld ms; a child may take %d ms and 1 ms per ms of media", clock.elapsed(),
          m_timeouts.baseMs);
}

void TestExportProjectFaults::cleanup()
{
    kespRestoreTools();
}

kespExportRun TestExportProjectFaults::exportProject(const QString &target,
                                                     const kespCStableExportService::ChildTimeouts &timeouts)
{
    // One file of scene 1 (0 to 1 s, a drawing at 0.5 s shown for 0.5 s),
    // a 0.4 s splitter card and scene 2 (1 to 2 s).
    kespExportFixture scene(m_clip, {{0, 1000}, {1000, 2000}});
    scene.tags.first()->addDrawingObject(new kespCDrawingObject(&scene.video, m_drawing, 500, 3000, true));
    QList<kespIPlaylist *> playlists{scene.playlist};
    kespCPlaylistExportParams params;
    kespCStableExportService service(&playlists, target, &params, 0, 500, 400, QString(), QString(), false, nullptr,
                                     nullptr);
    service.setChildTimeouts(timeouts);
    return kespRunExport(service);
}

void TestExportProjectFaults::faultInOneStep_data()
{
    QTest::addColumn<QString>("pattern"); // what the failing run's arguments hold
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<double>("length");
    // 1.5 + 0.4 + 1.0 s when every piece is there.
    QTest::newRow("nothing fails") << "*no-such-argument*" << "exit 1" << true << 2.9;
    QTest::newRow("splitter card hangs") << "*color=c=white*" << "exec sleep 600" << true << 2.5;
    QTest::newRow("frame grab crashes") << "*-vframes*" << "kill -SEGV $$" << true << 2.4;
    // Start piece and freeze clip were made: none of it may stay.
    QTest::newRow("end piece hangs") << "*draw0_end*" << "exec sleep 600" << true << 2.4;
    QTest::newRow("final encode hangs") << "*libx264*" << "exec sleep 600" << false << 0.0;
}

void TestExportProjectFaults::faultInOneStep()
{
    QFETCH(QString, pattern);
    QFETCH(QString, fault);
    QFETCH(bool, succeeds);
    QFETCH(double, length);
    const QString name = QStringLiteral("ffmpeg-") + QString::number(qHash(QString(QTest::currentDataTag())));
    // Every run that meets the fault notes its process id first.
    const QString ids = kespTestRoot() + QStringLiteral("/") + name + QStringLiteral(".ids");
    QFile::remove(ids);
    const QString program = kespStandInProgram(
        name, QStringLiteral("case \"$*\" in %1) echo $$ >> '%3'; %2;; esac\nexec @REAL@ \"$@\"").arg(pattern, fault, ids),
        kespTestFfmpeg());
    QVERIFY(!program.isEmpty());
    kespUseTool("KESP_FFMPEG", program);

    const QString folder = kespFreshFolder(QStringLiteral("target-") + name);
    QVERIFY(QFileInfo(folder).isDir());
    const QString target = folder + QStringLiteral("/projekt.mp4");
    const QStringList workBefore = kespWorkFolderEntries();

    const kespExportRun run = exportProject(target, m_timeouts);
    QCOMPARE(run.result, succeeds);
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"finished", succeeds ? "success" : "fail"}));
    // The fault was met, and what hung was ended, not left behind: an
    // unbounded wait would have outlasted the test's own time limit.
    QCOMPARE(linesIn(ids) > 0, pattern != QLatin1String("*no-such-argument*"));
    QCOMPARE(stillSleeping(ids), QStringList());
    QCOMPARE(kespWorkFolderEntries(), workBefore);
    if (!succeeds) {
        QVERIFY(QDir(folder).isEmpty());
        return;
    }
    const double delivered = kespProbeDuration(target);
    QVERIFY2(qAbs(delivered - length) < 0.25, qPrintable(QString::number(delivered)));
}

KESP_TEST_MAIN(TestExportProjectFaults)
#include "test_exportproject_faults.moc"
