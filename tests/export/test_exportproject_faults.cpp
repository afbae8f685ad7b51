// Project exports with an ffmpeg that fails at one chosen step (through
// KESP_FFMPEG): a splitter card or a drawing that cannot be made is left
// out and the export goes on, with each scene's footage once; a failing
// step of the delivery ends the export. Every wait is bounded.
#include "exportTestHelpers.h"

#include "kespCDrawingObject.h"

#include <QElapsedTimer>
#include <QImage>

class TestExportProjectFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void faultInOneStep_data();
    void faultInOneStep();

private:
    QString m_clip;
    QString m_drawing;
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
}

void TestExportProjectFaults::cleanup()
{
    kespRestoreTools();
}

void TestExportProjectFaults::faultInOneStep_data()
{
    QTest::addColumn<QString>("pattern"); // what the failing run's arguments hold
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<double>("length");
    // One file of scene 1 (0 to 1 s, a drawing at 0.5 s shown for 0.5 s),
    // a 0.4 s splitter card and scene 2 (1 to 2 s): 1.5 + 0.4 + 1.0 s.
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
    const QString program =
        kespStandInProgram(name, QStringLiteral("case \"$*\" in %1) %2;; esac\nexec @REAL@ \"$@\"").arg(pattern, fault),
                           kespTestFfmpeg());
    QVERIFY(!program.isEmpty());
    kespUseTool("KESP_FFMPEG", program);

    const QString folder = kespFreshFolder(QStringLiteral("target-") + name);
    QVERIFY(QFileInfo(folder).isDir());
    const QString target = folder + QStringLiteral("/projekt.mp4");
    const QStringList workBefore = kespWorkFolderEntries();

    kespExportFixture scene(m_clip, {{0, 1000}, {1000, 2000}});
    scene.tags.first()->addDrawingObject(new kespCDrawingObject(&scene.video, m_drawing, 500, 3000, true));
    QList<kespIPlaylist *> playlists{scene.playlist};
    kespCPlaylistExportParams params;
    QElapsedTimer clock;
    clock.start();
    kespExportRun run;
    {
        kespCStableExportService service(&playlists, target, &params, 0, 500, 400, QString(), QString(), false, nullptr,
                                         nullptr);
        service.setChildTimeouts(kespShortTimeouts());
        run = kespRunExport(service);
    }
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(run.result, succeeds);
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"finished", succeeds ? "success" : "fail"}));
    QVERIFY2(elapsed < 30000, qPrintable(QString::number(elapsed)));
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
