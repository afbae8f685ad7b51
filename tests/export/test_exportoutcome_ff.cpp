// What the user learns when an export ends without a video, with the real
// ffmpeg and stand-ins: "abbrechen" stops the running ffmpeg or ffprobe at
// once, whichever step it is in, and the failure page shows within a second,
// with nothing delivered and the run's folder gone; and the failure page
// names the cause where the service knows it (a cancel, a full work folder
// or target, a vanished video, a target folder that takes no files).
#include "exportTestHelpers.h"

#include "kespCExportProgressWidget.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QThread>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
const QString FAIL_LINES = QStringLiteral("Export abgebrochen oder\nFehler beim Erstellen des Exportvideos.");

// The texts of the labels of the dialog's current page.
QStringList labelTexts(const QWidget &dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&dialog))
            texts << label->text();
    }
    return texts;
}

// Mounts of this process only: a mount namespace of its own, whose mounts
// go with the process however it ends. False where that is not allowed.
bool ownMounts()
{
    static int state = -1;
    if (state < 0)
        state = (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
                    ? 1
                    : 0;
    return state == 1;
}

// A file system of `bytes` at folder (made when missing), read-only if asked.
bool mountTiny(const QString &folder, qint64 bytes, bool readOnly)
{
    if (!ownMounts() || !QDir().mkpath(folder))
        return false;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.constData()) == 0;
}

void unmount(const QString &folder)
{
    ::umount2(folder.toLocal8Bit().constData(), MNT_DETACH);
}
}

class TestExportOutcomeFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cancelStopsTheRunningChild_data();
    void cancelStopsTheRunningChild();
    void causeOfAFailure_data();
    void causeOfAFailure();

private:
    QString m_clip;
    QStringList m_mounted;
};

void TestExportOutcomeFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    m_clip = kespMakeExportClip();
    QVERIFY(!m_clip.isEmpty());
}

void TestExportOutcomeFf::cleanup()
{
    kespRestoreTools();
    for (const QString &folder : qAsConst(m_mounted))
        unmount(folder);
    m_mounted.clear();
}

void TestExportOutcomeFf::cancelStopsTheRunningChild_data()
{
    QTest::addColumn<QString>("program"); // the stand-in: "ffmpeg" or "ffprobe"
    QTest::addColumn<QString>("pattern"); // what the slow run's arguments hold
    QTest::newRow("encoder question") << "ffmpeg" << "*-encoders*";
    QTest::newRow("title card") << "ffmpeg" << "*color=c=*";
    QTest::newRow("source probe") << "ffprobe" << "*avg_frame_rate*";
    QTest::newRow("scene cut") << "ffmpeg" << "*apad*";
    QTest::newRow("slowed copy") << "ffmpeg" << "*settb=*";
    QTest::newRow("silence of the slowed copy") << "ffmpeg" << "*_smNA.ts*-map*";
    QTest::newRow("join") << "ffmpeg" << "*concat:*";
    QTest::newRow("final encode") << "ffmpeg" << "*encodedExport*";
    QTest::newRow("read-back of the video") << "ffprobe" << "*format=duration*";
}

void TestExportOutcomeFf::cancelStopsTheRunningChild()
{
    QFETCH(QString, program);
    QFETCH(QString, pattern);
    const QString tag = QString::number(qHash(QString(QTest::currentDataTag())));
    // The slow run says it has started, then takes a minute.
    const QString started = kespTestRoot() + QStringLiteral("/started-") + tag;
    QFile::remove(started);
    const bool ffmpeg = program == QLatin1String("ffmpeg");
    const QString standIn = kespStandInProgram(
        program + QLatin1Char('-') + tag,
        QStringLiteral("case \"$*\" in %1) touch '%2'; exec sleep 60;; esac\nexec @REAL@ \"$@\"").arg(pattern, started),
        ffmpeg ? kespTestFfmpeg() : kespTestFfprobe());
    QVERIFY(!standIn.isEmpty());
    kespUseTool(ffmpeg ? "KESP_FFMPEG" : "KESP_FFPROBE", standIn);

    kespExportFixture scene(m_clip);
    scene.setParams(1, 1, 2, true);
    scene.setTitle(QStringLiteral("Angriff"), 1000);
    const QString folder = kespFreshFolder(QStringLiteral("cancel-") + tag);
    const QString target = folder + QStringLiteral("/abgebrochen.mp4");

    // The main view's road: the service on a thread of its own, the dialog
    // on this one; a failure turns the dialog into its failure page.
    auto *dialog = new kespCExportProgressWidget(target, scene.playlist, scene.playlist->getTotalExportVideoTime(),
                                                 kespIConstants::EXPORTVIDEOFORMAT(0));
    auto *service = new kespCStableExportService(scene.playlist, target, -1, -1, QString(), QString(), false);
    auto *thread = new QThread();
    QStringList events;
    QObject::connect(service, &kespCStableExportService::incrementExportProgress, dialog,
                     &kespCExportProgressWidget::incrementProgressValue);
    QObject::connect(dialog, &QDialog::rejected, service, &kespCStableExportService::cancelExport, Qt::DirectConnection);
    QObject::connect(thread, &QThread::started, service, &kespCStableExportService::startExportProcess);
    QObject::connect(service, &kespCStableExportService::finishedSignal, thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(service, &kespCStableExportService::finishedSignal, this, [&events]() { events << "finished"; });
    QObject::connect(service, &kespCStableExportService::successSignal, this, [&events]() { events << "success"; });
    QObject::connect(service, &kespCStableExportService::failSignal, this, [&events, dialog, service]() {
        events << "fail";
        dialog->showFailMessage(kespCStableExportService::failureCauseText(service->failureCause()));
        dialog->show();
    });
    service->moveToThread(thread);
    dialog->show();
    thread->start();

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 60000);
    QElapsedTimer clock;
    clock.start();
    dialog->reject();
    const QString page = FAIL_LINES + QStringLiteral("\nDer Export wurde abgebrochen.");
    QTRY_VERIFY_WITH_TIMEOUT(labelTexts(*dialog).contains(page), 10000);
    const qint64 shownAfter = clock.elapsed();
    qInfo("failure page after %lld ms", shownAfter);
    QVERIFY2(shownAfter < 1000, qPrintable(QString::number(shownAfter)));
    QVERIFY(thread->wait(60000));
    QCOMPARE(events, QStringList({"finished", "fail"}));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QDir(folder).isEmpty());
    QVERIFY(kespExportFoldersLeft().isEmpty());
    delete service;
    delete thread;
    delete dialog;
}

void TestExportOutcomeFf::causeOfAFailure_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("line"); // the line below the two usual ones
    QTest::newRow("work folder full") << "work folder full" << int(kespCStableExportService::NoSpaceInWorkFolder)
                                      << "Im Arbeitsordner ist kein Platz mehr frei.";
    // What ffmpeg says when the disk is full, where no small file system can
    // be had.
    QTest::newRow("ffmpeg finds no space") << "ffmpeg finds no space" << int(kespCStableExportService::NoSpaceInWorkFolder)
                                           << "Im Arbeitsordner ist kein Platz mehr frei.";
    QTest::newRow("target full") << "target full" << int(kespCStableExportService::NoSpaceOnTarget)
                                 << "Am Speicherort ist kein Platz mehr frei.";
    QTest::newRow("target folder read-only") << "target read-only" << int(kespCStableExportService::TargetNotWritable)
                                             << "In den Zielordner kann nicht geschrieben werden.";
    QTest::newRow("target folder missing") << "target missing" << int(kespCStableExportService::TargetNotWritable)
                                           << "In den Zielordner kann nicht geschrieben werden.";
    QTest::newRow("video gone before") << "video gone" << int(kespCStableExportService::VideoMissing)
                                       << "Das Video ist nicht mehr vorhanden.";
    QTest::newRow("video removed while exporting") << "video removed" << int(kespCStableExportService::VideoMissing)
                                                   << "Das Video ist nicht mehr vorhanden.";
    // A fault the service cannot name leaves the two lines alone.
    QTest::newRow("ffmpeg fails") << "ffmpeg fails" << int(kespCStableExportService::NoKnownCause) << "";
}

void TestExportOutcomeFf::causeOfAFailure()
{
    QFETCH(QString, fault);
    QFETCH(int, cause);
    QFETCH(QString, line);
    const QString tag = QString::number(qHash(QString(QTest::currentDataTag())));
    const QString folder = kespFreshFolder(QStringLiteral("cause-") + tag);
    QString targetFolder = folder + QStringLiteral("/ziel");
    QVERIFY(QDir().mkpath(targetFolder));
    // A copy of the clip that a row may take away.
    const QString video = folder + QStringLiteral("/spiel.mp4");
    QVERIFY(QFile::copy(m_clip, video));

    const auto useFfmpeg = [&](const QString &body) {
        const QString program = kespStandInProgram(QStringLiteral("ffmpeg-") + tag, body, kespTestFfmpeg());
        QVERIFY(!program.isEmpty());
        kespUseTool("KESP_FFMPEG", program);
    };
    const auto tiny = [&](const QString &at, qint64 bytes, bool readOnly) {
        if (!mountTiny(at, bytes, readOnly))
            QSKIP("no file system of the test's own can be mounted here (needs root)");
        m_mounted.prepend(at);
    };
    if (fault == QLatin1String("work folder full")) {
        tiny(kespWorkFolder(), 64 * 1024, false);
    } else if (fault == QLatin1String("ffmpeg finds no space")) {
        useFfmpeg(QStringLiteral("case \"$*\" in *apad*) echo 'av_interleaved_write_frame(): No space left on device' >&2; "
                                 "exit 1;; esac\nexec @REAL@ \"$@\""));
    } else if (fault == QLatin1String("target full")) {
        tiny(targetFolder, 8 * 1024, false);
    } else if (fault == QLatin1String("target read-only")) {
        if (::geteuid() == 0) {
            tiny(targetFolder, 64 * 1024, true);
        } else {
            QVERIFY(QFile::setPermissions(targetFolder, QFile::ReadOwner | QFile::ExeOwner));
        }
    } else if (fault == QLatin1String("target missing")) {
        targetFolder += QStringLiteral("/nicht-da");
    } else if (fault == QLatin1String("video gone")) {
        QVERIFY(QFile::remove(video));
    } else if (fault == QLatin1String("video removed")) {
        // Gone once the title card (which takes the video's frame size) is made.
        useFfmpeg(QStringLiteral("case \"$*\" in *titleVideo_NA.ts*-map*) rm -f '%1';; esac\nexec @REAL@ \"$@\"").arg(video));
    } else if (fault == QLatin1String("ffmpeg fails")) {
        useFfmpeg(QStringLiteral("case \"$*\" in *concat:*) exit 1;; esac\nexec @REAL@ \"$@\""));
    }
    const QString target = targetFolder + QStringLiteral("/szene.mp4");

    kespExportFixture scene(video);
    scene.setParams(1, 0, 0, true);
    scene.setTitle(QStringLiteral("Angriff"), 1000);
    kespExportRun run;
    kespCStableExportService::FailureCause found = kespCStableExportService::NoKnownCause;
    {
        kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
        run = kespRunExport(service);
        found = service.failureCause();
    }
    QVERIFY(!run.result);
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"finished", "fail"}));
    QCOMPARE(int(found), cause);
    QCOMPARE(kespCStableExportService::failureCauseText(found), line);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(kespExportFoldersLeft().isEmpty());

    kespCExportProgressWidget dialog(target, scene.playlist, 1000, kespIConstants::EXPORTVIDEOFORMAT(0));
    dialog.showFailMessage(kespCStableExportService::failureCauseText(found));
    QVERIFY2(labelTexts(dialog).contains(line.isEmpty() ? FAIL_LINES : FAIL_LINES + QLatin1Char('\n') + line),
             qPrintable(labelTexts(dialog).join(" | ")));
    if (fault == QLatin1String("target read-only")) {
        dialog.show();
        QVERIFY(dialog.grab().save(kespShotPath(QStringLiteral("export-failure-page"))));
    }
}

KESP_TEST_MAIN(TestExportOutcomeFf)
#include "test_exportoutcome_ff.moc"
