// Opens the export dialog on a generated one-scene playlist.
//
//   kesp_exportdialog [--seconds N] [--config | --title-background FILE] [--shots DIR]
//
// Without --shots the dialog runs modally and the results are printed. With
// --shots it renders both tabs, a filled title tab and the two message boxes
// of "exportieren" into PNG files in DIR and ends (for a headless X server:
// xvfb-run, or QT_QPA_PLATFORM=offscreen). --config starts the dialog from
// the main configuration file, as the main view does, and stores the choices
// back on acceptance; --title-background gives a configuration (not stored)
// that names a title background picture.
#include "kespCConfig.h"
#include "kespCConfigLoader.h"
#include "kespCExportWidget.h"
#include "kespCMessageBox.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {
QTextStream out(stdout);

bool save(QWidget* widget, const QString& folder, const QString& name)
{
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
    const bool ok = widget->grab().save(path);
    out << (ok ? "wrote " : "could not write ") << path << "\n";
    out.flush();
    return ok;
}

// Presses "exportieren" and photographs the message box it opens.
bool shootMessage(kespCExportWidget& dialog, const QString& folder, const QString& name)
{
    bool saved = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<kespCMessageBox*>(widget);
            if (box && box->isVisible()) {
                QApplication::processEvents();
                saved = save(box, folder, name);
                box->accept();
            }
        }
    });
    poll.start();
    QMetaObject::invokeMethod(&dialog, "createExportVideo");
    return saved;
}

int shoot(kespCExportWidget& dialog, const QString& folder)
{
    QDir().mkpath(folder);
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("exportTabs"));
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    dialog.show();
    QApplication::processEvents();
    bool ok = save(&dialog, folder, QStringLiteral("exportdialog_wiederholungen"));
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("exportdialog_videotitel")) && ok;

    dialog.findChild<QLineEdit*>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Angriff über links"));
    dialog.findChild<QLineEdit*>(QStringLiteral("subTitleEdit"))->setText(QStringLiteral("2. Halbzeit (12:30)"));
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("exportdialog_videotitel_filled")) && ok;

    tabs->setCurrentIndex(0);
    ok = shootMessage(dialog, folder, QStringLiteral("exportdialog_message_empty")) && ok;
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("exportdialog_marked")) && ok;
    fileName->setText(QStringLiteral("Angriff.mp4"));
    ok = shootMessage(dialog, folder, QStringLiteral("exportdialog_message_name")) && ok;
    dialog.reject();
    return ok ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    QApplication::setApplicationName(QStringLiteral("kespOrbel"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of the scene."), QStringLiteral("N"),
                                     QStringLiteral("10"));
    QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("Use the main configuration file."));
    QCommandLineOption shotsOption(QStringLiteral("shots"), QStringLiteral("Write screenshots into DIR and end."),
                                   QStringLiteral("DIR"));
    QCommandLineOption backgroundOption(QStringLiteral("title-background"),
                                        QStringLiteral("Configured title background picture."), QStringLiteral("FILE"));
    parser.addOptions({secondsOption, configOption, backgroundOption, shotsOption});
    parser.process(app);

    const qint64 sceneMs = qMax<qint64>(1, parser.value(secondsOption).toLongLong()) * 1000;
    kespCVideo video(QDir::tempPath() + QStringLiteral("/Spiel gegen Köln.mp4"));
    video.setTotalTime(sceneMs + 60000);
    kespCTagElement tag(&video, new kespCTagId(1), 30000, 30000 + sceneMs, nullptr, QString(), false);
    kespCPlaylist playlist(1, QString(), &video, new QList<kespITagElement*>{&tag});

    std::unique_ptr<kespCConfigLoader> loader;
    kespCConfig* config = nullptr;
    if (parser.isSet(configOption)) {
        loader.reset(new kespCConfigLoader());
        config = loader->getConfig();
    } else if (parser.isSet(backgroundOption)) {
        config = new kespCConfig();
        config->setTitleBackgroundPath(QFileInfo(parser.value(backgroundOption)).absoluteFilePath());
    }
    std::unique_ptr<kespCConfig> ownConfig(config);

    kespCExportWidget dialog(&playlist, config, nullptr);
    if (parser.isSet(shotsOption))
        return shoot(dialog, parser.value(shotsOption));

    const int result = dialog.exec();
    out << "result " << result << "\n";
    if (result == 1) {
        kespCPlaylistExportParams* params = playlist.getPlaylistExportParams();
        kespCPlaylistTitle* title = playlist.getPlaylistTitle();
        out << "file " << dialog.getExportVideoFile() << "\n"
            << "add to export video " << dialog.addPlaylistToExportVideo() << "\n"
            << "expected length ms " << dialog.updateExportVideoTime() << "\n"
            << "format " << dialog.getExportVideoFormat() << " quality " << params->getExportQuality() << " repetitions "
            << params->getRepeatNumber() << " slow motion " << params->getSlowMotionNumber() << " speed "
            << params->getSlowMotionParam() << " slow motion first " << params->showSlowMotionFirst() << "\n"
            << "title \"" << title->getMainTitle() << "\" / \"" << title->getSubTitle() << "\" " << title->getDuration()
            << " ms " << title->getColor() << " " << title->getHorientation() << " " << title->getVorientation()
            << " background \"" << title->getTitleImagePath() << "\"\n";
    }
    return 0;
}
