// Delivery of the export service with the real ffmpeg: the target beside
// an existing file, cancellation, the shared work folder, the log folder,
// and the live wiring with its thread and progress dialog.
#include "exportTestHelpers.h"

#include "ProgressCircle.h"
#include "kespCExportProgressWidget.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

// Runs whole exports of short generated clips with the real ffmpeg and judges them by the reported
// events, the files in the target folder and what is left in the work folder. Except for the live
// wiring test, they go through kespRunExport, which calls the service on the test's own thread,
// records its signals in order and then drops every connection of the service. Requests to cancel
// are mostly queued, so they take effect where the service processes its events. The two source
// clips are made once and shared, as is the work folder, so what one test leaves there can upset
// the checks of another.
class TestExportDeliveryFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void besideAnExistingTarget_data();
    void besideAnExistingTarget();
    void cancel_data();
    void cancel();
    void cancelDuringTheFinalEncode();
    void foreignWorkFilesSurvive();
    void logFolderBesideTheTarget();
    void liveWiringWithProgressDialog();

private:
    QString m_sound;
    QString m_silent;
};

// Qt Test runs this once before the other slots and skips them when a check here fails, so they
// may rely on both clips and the work folder being there.
void TestExportDeliveryFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    const kespSoundAndSilentClips clips = kespMakeSoundAndSilentClips();
    m_sound = clips.sound;
    m_silent = clips.silent;
    QVERIFY(!m_sound.isEmpty() && !m_silent.isEmpty());
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
}

// Each row gives the wanted file name and a regular expression for the name under which the export
// has to arrive, as the wanted one is already in use.
void TestExportDeliveryFf::besideAnExistingTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stampTaken");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("stamped name") << "game.mp4" << false << "^game-\\d{8}T\\d{6}\\.mp4$";
    // The stamp goes in at the first dot, not the last: "my.clip.mp4" keeps ".clip.mp4" whole
    // behind it.
    QTest::newRow("stamp before every suffix") << "my.clip.mp4" << false << "^my-\\d{8}T\\d{6}\\.clip\\.mp4$";
    // A second export of the same name in the same second.
    QTest::newRow("stamped name taken") << "game.mp4" << true << "^game-\\d{8}T\\d{6}_1\\.mp4$";
}

void TestExportDeliveryFf::besideAnExistingTarget()
{
    QFETCH(QString, name);
    QFETCH(bool, stampTaken);
    QFETCH(QString, pattern);
    const QString folder = kespFreshFolder(QStringLiteral("existing"));
    const QString target = folder + QStringLiteral("/") + name;
    // The text written here is compared after the run, so overwriting the file would show even if
    // the export also delivered a second one.
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the coach's earlier export");
    old.close();
    QStringList taken;
    if (stampTaken) {
        // Whatever second the copy falls in, its stamped name is there.
        const QDateTime now = QDateTime::currentDateTime();
        // This takes 62 names, from 2 s before now to 59 s after. The export has to pick its stamp
        // within that span, otherwise it finds a free name and the "_1" the row expects does not
        // appear. The files start with "game-", so a row with stampTaken set must use the name
        // "game.mp4".
        for (int s = -2; s < 60; ++s) {
            const QString stamped = folder + QStringLiteral("/game-") + now.addSecs(s).toString("yyyyMMddThhmmss")
                                    + QStringLiteral(".mp4");
            QFile file(stamped);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("taken");
            taken << stamped;
        }
    }
    kespExportFixture scene(m_sound);
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    // The file can land under another name than the one passed in, so the signal and the getter
    // must both tell the real one.
    QCOMPARE(run.delivered, service.getExportVideoFile());

    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the coach's earlier export"));
    old.close();
    for (const QString &file : taken) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("taken"));
    }
    // The new file must lie in the same folder as the old one; only its name may differ.
    const QFileInfo delivered(service.getExportVideoFile());
    QCOMPARE(delivered.absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY2(QRegularExpression(pattern).match(delivered.fileName()).hasMatch(), qPrintable(delivered.fileName()));
    QCOMPARE(kespStreamCodec(delivered.filePath(), QStringLiteral("video")), QStringLiteral("h264"));
}

void TestExportDeliveryFf::cancel_data()
{
    QTest::addColumn<int>("atStep");   // 0: flag set before the run, -1: request queued before it
    QTest::addColumn<bool>("title");
    // With repeat 1 the scene gives two pieces, which need a join and its progress step; with 0 a
    // lone scene has no join.
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("flag set before the first scene") << 0 << false << 0 << QStringList({"finished", "fail"});
    // The request waits in the worker's queue and is delivered at the
    // title's progress step, before the first scene is tested.
    QTest::newRow("request queued before the first scene")
        << -1 << true << 0 << QStringList({"step", "finished", "fail"});
    // Delivered at the join's step: the join ends, then the export stops.
    QTest::newRow("request at the join") << 2 << false << 1 << QStringList({"step", "step", "finished", "fail"});
}

// The same checks serve a flag set directly and a request waiting in the queue. In every row the
// run must end in "finished" and "fail" and leave no file behind.
void TestExportDeliveryFf::cancel()
{
    QFETCH(int, atStep);
    QFETCH(bool, title);
    QFETCH(int, repeat);
    QFETCH(QStringList, events);
    kespExportFixture scene(m_sound);
    scene.setParams(repeat, 0, 0, true);
    if (title)
        scene.setTitle(QStringLiteral("Titel"), 1000);
    const QString folder = kespFreshFolder(QStringLiteral("cancel"));
    const QString target = folder + QStringLiteral("/abgebrochen.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    int steps = 0;
    // The counter goes up before the comparison, so the first signal is step 1 and the values 0
    // and -1 never match here. With atStep 2 the first signal passes and the second queues the
    // request. Queuing matters: a direct call would set the flag within the signal itself instead
    // of when the service next processes its events.
    QObject::connect(&service, &kespCStableExportService::incrementExportProgress, &service, [&]() {
        if (++steps == atStep)
            QMetaObject::invokeMethod(&service, "cancelExport", Qt::QueuedConnection);
    });
    // No events are processed between here and the start, so a queued request is still waiting
    // when the run begins. The direct call comes before the start too, so startExportProcess must
    // not reset the flag.
    if (atStep == -1)
        QMetaObject::invokeMethod(&service, "cancelExport", Qt::QueuedConnection);
    else if (atStep == 0)
        service.cancelExport();
    const kespExportRun run = kespRunExport(service);
    QVERIFY(!run.result);
    QCOMPARE(run.events, events);
    QVERIFY(!QFileInfo::exists(target));
    // The target check covers one name; an empty folder also rules out a partial file or one under
    // a stamped name.
    QVERIFY(QDir(folder).isEmpty());
    // The service still exists at this point, so the run itself has to remove its folder, not the
    // destructor.
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportDeliveryFf::cancelDuringTheFinalEncode()
{
    // The request arrives when the service processes its queue right before
    // the final encode: the running encode is killed, nothing is delivered and
    // the run's work folder goes.
    kespExportFixture scene(m_sound);
    const QString folder = kespFreshFolder(QStringLiteral("late-cancel"));
    const QString target = folder + QStringLiteral("/spaet.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    // This signal comes just before the final encode, which makes it the hook for a late request.
    QObject::connect(&service, &kespCStableExportService::startAutoIncrementation, &service,
                     [&service]() { QMetaObject::invokeMethod(&service, "cancelExport", Qt::QueuedConnection); });
    const kespExportRun run = kespRunExport(service);
    QVERIFY(!run.result);
    // "auto" shows that the export got as far as the final encode; without it, an earlier stop
    // would pass as well. The single "step" is the one scene, as there is no title and no join.
    QCOMPARE(run.events, QStringList({"step", "auto", "finished", "fail"}));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QDir(folder).isEmpty());
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportDeliveryFf::foreignWorkFilesSurvive()
{
    // A frame grab of the player and a folder of another export lie in the
    // shared work folder while this export runs.
    const QString grab = kespWorkFolder() + QStringLiteral("/frame_1234.png");
    QFile file(grab);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a frame grab");
    file.close();
    // The name has the "export-" prefix that export folders carry, and the file in it is called
    // like the cut of a first scene, so a clean-up by prefix or by file name would hit it.
    const QString otherExport = kespWorkFolder() + QStringLiteral("/export-other");
    QVERIFY(QDir().mkpath(otherExport));
    QFile otherFile(otherExport + QStringLiteral("/rawOut0.ts"));
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("another export's cut");
    otherFile.close();
    const QStringList before = kespWorkFolderEntries();

    kespExportFixture scene(m_sound);
    scene.setParams(1, 0, 0, true);
    const QString target = kespFreshFolder(QStringLiteral("foreign")) + QStringLiteral("/out.mp4");
    {
        // The block destroys the service before the comparison, so whatever its destructor removes
        // counts too.
        kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
        QVERIFY(kespRunExport(service).result);
    }
    // Equal lists work both ways: nothing foreign was removed and nothing of this run stayed.
    QCOMPARE(kespWorkFolderEntries(), before);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a frame grab"));
    QVERIFY(otherFile.open(QIODevice::ReadOnly));
    QCOMPARE(otherFile.readAll(), QByteArray("another export's cut"));
    // kespExportFoldersLeft() would count "export-other" as a leftover, so it must not outlive
    // this test.
    QFile::remove(grab);
    QDir(otherExport).removeRecursively();
}

void TestExportDeliveryFf::logFolderBesideTheTarget()
{
    const QString folder = kespFreshFolder(QStringLiteral("logged"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/ffmpeg_log")));
    // With the silent clip the export takes three ffmpeg runs: the cut, the added sound and the
    // final encode.
    kespExportFixture scene(m_silent);
    const QString target = folder + QStringLiteral("/out.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    QVERIFY(kespRunExport(service).result);
    const QStringList logs = QDir(folder + QStringLiteral("/ffmpeg_log")).entryList(QDir::Files, QDir::Name);
    // One file of standard error per run; standard output is dropped.
    QCOMPARE(logs.size(), 3);
    // Each tag must match exactly one file; with the count of three above, that leaves no room for
    // a log of another run.
    for (const char *tag : {"_errOut_cutRaw", "_errOut_rawAddAudio", "_errOut_convertExportVideo"})
        QCOMPARE(logs.filter(QRegularExpression(QStringLiteral("^\\d{8}T\\d{6}\\.\\d{3}-ffmpeg") + QLatin1String(tag) + "\\.log$")).size(), 1);
    // The names begin with a time stamp down to the millisecond, so sorting by name puts the
    // earliest run first.
    QVERIFY(QFileInfo(folder + "/ffmpeg_log/" + logs.first()).size() > 0);
}

void TestExportDeliveryFf::liveWiringWithProgressDialog()
{
    // The main view's road: service on a thread of its own, the dialog on
    // the GUI thread, everything connected as the view connects it.
    kespExportFixture scene(m_sound);
    scene.setParams(1, 1, 0, true);
    scene.setTitle(QStringLiteral("Angriff"), 1000);
    const QString target = kespFreshFolder(QStringLiteral("live")) + QStringLiteral("/live.mp4");
    auto *dialog = new kespCExportProgressWidget(target, scene.playlist, scene.playlist->getTotalExportVideoTime(),
                                                 kespIConstants::EXPORTVIDEOFORMAT(0));
    auto *service = new kespCStableExportService(scene.playlist, target, -1, -1, QString(), QString(), false);
    auto *thread = new QThread();
    // Service and thread delete themselves through deleteLater, so the plain pointers may dangle
    // once the thread runs. These guarded ones turn null on deletion and can still be asked.
    QPointer<kespCStableExportService> alive(service);
    QPointer<QThread> threadAlive(thread);
    bool succeeded = false;
    bool failed = false;
    QString delivered;
    // With the test object as context, the lambda runs on the GUI thread, so the local variables
    // are written and read on one thread.
    QObject::connect(service, &kespCStableExportService::deliveredSignal, this,
                     [&delivered](const QString &file) { delivered = file; });
    QObject::connect(service, &kespCStableExportService::incrementExportProgress, dialog,
                     &kespCExportProgressWidget::incrementProgressValue);
    QObject::connect(dialog, &QDialog::rejected, service, &kespCStableExportService::cancelExport);
    QObject::connect(thread, &QThread::started, service, &kespCStableExportService::startExportProcess);
    // The QThread object belongs to the GUI thread, so an automatic connection would queue quit()
    // there. The direct one calls it at once from the worker, which QThread::quit allows.
    QObject::connect(service, &kespCStableExportService::finishedSignal, thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(service, &kespCStableExportService::finishedSignal, service, &QObject::deleteLater);
    QObject::connect(service, &kespCStableExportService::finishedSignal, dialog, &QWidget::close);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(service, &kespCStableExportService::successSignal, this, [&succeeded]() { succeeded = true; });
    QObject::connect(service, &kespCStableExportService::failSignal, this, [&failed]() { failed = true; });
    // Moving the service after connecting is fine, as automatic connections choose between direct
    // and queued when the signal is emitted. It must come before the start, so that
    // startExportProcess runs on the worker.
    service->moveToThread(thread);
    dialog->show();
    thread->start();
    // The wait processes events, without which the queued signals would not arrive. It ends on
    // either outcome, so a failed export does not use up the 90 s.
    QTRY_VERIFY_WITH_TIMEOUT(succeeded || failed, 90000);
    QVERIFY(succeeded);
    QCOMPARE(delivered, target);
    // The service works on the fixture's playlist, so both objects must be gone before the fixture
    // is destroyed at the end of the test.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() && threadAlive.isNull(), 60000);
    QVERIFY(!dialog->isVisible());
    // title, scene, slow motion, and three joins for four pieces
    QCOMPARE(dialog->findChild<ProgressCircle *>()->value(), 6);
    // Closing merely hid the dialog, so it could still be asked for its progress value and has to
    // be deleted here.
    delete dialog;
    // The playlist gives its total in milliseconds and the probe answers in seconds, hence the
    // division; a difference below 0.3 s is accepted.
    QVERIFY(qAbs(kespProbeDuration(target) - scene.playlist->getTotalExportVideoTime() / 1000.0) < 0.3);
}

KESP_TEST_MAIN(TestExportDeliveryFf)
#include "test_exportdelivery_ff.moc"
