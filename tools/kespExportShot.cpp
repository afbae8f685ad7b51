// Runs one real export the way the main view does (service on its own
// thread, progress dialog on the GUI thread) and saves pictures of the
// dialog while it runs and of the result page afterwards, to judge by eye.
//
//   kesp_exportshot <out folder>
// Writes progress-N.png (one per progress step), success.png and fail.png.

#include "kespCExportProgressWidget.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCProcess.h"
#include "kespCStableExportService.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCToolResolver.h"
#include "kespCVideo.h"
#include "kespIPathConfig.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

// Turns its one argument into an absolute folder, builds a test clip and a one-scene playlist,
// then hands control to the signal connections until app.quit(). Returns 2 without an argument, 1
// when the clip or the export fails, and 0 after a successful export.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kesp_exportshot <out folder>\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    kespCStdTempFolderConfig::ensureFolder(kespCStdTempFolderConfig::getInstance()->getPath());

    const QString clip = out + QStringLiteral("/source.mp4");
    // Six seconds at 25 frames per second give 150 frames, and -g 25 allows at most 25 frames
    // between key frames. The file: prefix stops ffmpeg from taking a colon in the path for the
    // end of a protocol name.
    const kespCProcessResult made = kespRunProcess(
        kespCToolResolver::ffmpeg(),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=6",
         "-f", "lavfi", "-i", "sine=duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-c:a", "aac",
         "-shortest", "file:" + clip},
        120000);
    if (!kespProcessMadeFile(made, clip)) {
        std::fprintf(stderr, "no source clip: %s\n", made.standardError.constData());
        return 1;
    }

    kespCVideo video(clip);
    // The scene runs from 1000 to 5000 ms, so it lies inside the 6000 ms clip.
    QList<kespITagElement*> tags{
        new kespCTagElement(&video, new kespCTagId(1), 1000, 5000, nullptr, QString(), false)};
    // The playlist gets a second list with the same element pointers. The elements themselves are
    // deleted through tags at the end of main.
    kespCPlaylist playlist(1, QStringLiteral("Szene"), &video, new QList<kespITagElement*>(tags));
    // The last four values stand in the order of the kesp_exportrun arguments: REPEAT 2,
    // SLOWCOPIES 1, SLOWPARAM 0, SLOWFIRST true.
    playlist.setPlaylistExportParams(
        new kespCPlaylistExportParams(kespIConstants::EXPORTVIDEOFORMAT(0), 0, 2, 1, 0, true));
    playlist.setPlaylistTitle(new kespCPlaylistTitle(QStringLiteral("Angriff über links"), QStringLiteral("2. Halbzeit"),
                                                     2000, QStringLiteral("white"), QStringLiteral("center"),
                                                     QStringLiteral("center"), QString()));
    const QString target = out + QStringLiteral("/Angriff über links.mp4");

    auto* dialog = new kespCExportProgressWidget(target, &playlist, playlist.getTotalExportVideoTime(),
                                                 kespIConstants::EXPORTVIDEOFORMAT(0));
    // Created without a parent, because Qt does not move an object that has one to another thread.
    auto* service = new kespCStableExportService(&playlist, target, -1, -1, QString(), QString(), false);
    auto* thread = new QThread();
    int shot = 0;
    bool succeeded = false;
    QObject::connect(service, &kespCStableExportService::incrementExportProgress, dialog,
                     &kespCExportProgressWidget::incrementProgressValue);
    // Saved a moment later, when the ring has moved on to the new value.
    QObject::connect(service, &kespCStableExportService::incrementExportProgress, dialog, [&]() {
        // The number is taken when the step arrives, not when the picture is saved, so two steps
        // within 400 ms still get separate files.
        const int n = ++shot;
        QTimer::singleShot(400, dialog, [=]() { dialog->grab().save(out + QStringLiteral("/progress-%1.png").arg(n)); });
    });
    QObject::connect(dialog, &QDialog::rejected, service, &kespCStableExportService::cancelExport);
    QObject::connect(thread, &QThread::started, service, &kespCStableExportService::startExportProcess);
    QObject::connect(service, &kespCStableExportService::finishedSignal, thread, &QThread::quit);
    QObject::connect(service, &kespCStableExportService::finishedSignal, service, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With the dialog as context the lambda runs on the GUI thread, so main can read the flag
    // without a lock. It stays false if no success is signalled.
    QObject::connect(service, &kespCStableExportService::successSignal, dialog, [&]() { succeeded = true; });
    QObject::connect(thread, &QThread::finished, &app, [&]() {
        // The 600 ms exceed the 400 ms delay of the progress pictures, so the last of those is
        // saved before the page changes. Both result pages are drawn whatever the outcome; only
        // the printed line and the exit code tell how the export went.
        QTimer::singleShot(600, &app, [&]() {
            dialog->showSuccessMessage();
            dialog->grab().save(out + QStringLiteral("/success.png"));
            auto* failed = new kespCExportProgressWidget(target, &playlist, playlist.getTotalExportVideoTime(),
                                                         kespIConstants::EXPORTVIDEOFORMAT(0));
            failed->show();
            failed->showFailMessage();
            failed->grab().save(out + QStringLiteral("/fail.png"));
            delete failed;
            app.quit();
        });
    });
    // Must come before start(): the started signal runs the export in the thread the service
    // belongs to, which would otherwise be the GUI thread.
    service->moveToThread(thread);
    dialog->show();
    thread->start();
    app.exec();
    delete dialog;
    qDeleteAll(tags);
    std::printf("%s, %d progress steps\n", succeeded ? "delivered" : "failed", shot);
    return succeeded ? 0 : 1;
}
