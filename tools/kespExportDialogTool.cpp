// Opens the export dialog on a generated one-scene playlist, or with
// --project in project mode on two generated chapters (3 and 4 scenes, two
// drawings) with five categories.
//
//   kesp_exportdialog [--seconds N] [--project] [--config | --title-background FILE] [--shots DIR]
//
// Without --shots the dialog runs modally and the results are printed. With
// --shots it renders both tabs, a filled title tab and the two message boxes
// of "exportieren" into PNG files in DIR and ends (for a headless X server:
// xvfb-run, or QT_QPA_PLATFORM=offscreen). --config starts the dialog from
// the main configuration file, as the main view does, and stores the choices
// back on acceptance; --title-background gives a configuration (not stored)
// that names a title background picture.
#include "kespCAbstractDatatype.h"
#include "kespCCategoryId.h"
#include "kespCConfig.h"
#include "kespCConfigLoader.h"
#include "kespCDrawingObject.h"
#include "kespCExportSzeneInfoParams.h"
#include "kespCExportWidget.h"
#include "kespCMainCategory.h"
#include "kespCMessageBox.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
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
// Builds playlists, scenes and categories in memory, opens a kespCExportWidget on them and either
// runs it modally or operates it by script. main prepares the video and the optional
// configuration, then takes the project path through runProject or the single playlist path. In
// the scripted runs shoot and shootProject find the dialog's fields by object name, fill them in
// and photograph each state; they return 0 only if every picture was written. The dialog works on
// pointers to the sample data, so that data has to outlive it.
QTextStream out(stdout);

bool save(QWidget* widget, const QString& folder, const QString& name)
{
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".png");
    const bool ok = widget->grab().save(path);
    out << (ok ? "wrote " : "could not write ") << path << "\n";
    // The stream buffers its text; flushing shows each line as soon as its picture is done.
    out.flush();
    return ok;
}

// Presses "exportieren" and photographs the message box it opens.
bool shootMessage(kespCExportWidget& dialog, const QString& folder, const QString& name)
{
    // Stays false when no message box appears, so a missing message counts as a failed picture.
    bool saved = false;
    // The press below does not return while the message box is open. The timer keeps firing in the
    // box's own event loop, and that is where the box is found, photographed and accepted.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<kespCMessageBox*>(widget);
            if (box && box->isVisible()) {
                // Lets the box finish its layout and painting before it is grabbed.
                QApplication::processEvents();
                saved = save(box, folder, name);
                // Ends the box's event loop, so that the call that opened it can return.
                box->accept();
            }
        }
    });
    poll.start();
    // Calls the slot by name. Within one thread this is a direct call, so it returns only after
    // the box is closed and saved has its final value.
    QMetaObject::invokeMethod(&dialog, "createExportVideo");
    return saved;
}

// Takes the dialog through its states in order: both tabs untouched, the title tab filled, then
// "exportieren" without and with a new file name. The dialog is only shown, not executed, so
// processEvents has to run after each change for the picture to show it.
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
    // save stands on the left of && so that it runs even when an earlier picture failed; the other
    // way round one failure would suppress all later pictures.
    ok = save(&dialog, folder, QStringLiteral("exportdialog_videotitel")) && ok;

    // The object names tie this tool to the dialog: a field renamed there has to be renamed here
    // too.
    dialog.findChild<QLineEdit*>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Angriff über links"));
    dialog.findChild<QLineEdit*>(QStringLiteral("subTitleEdit"))->setText(QStringLiteral("2. Halbzeit (12:30)"));
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("exportdialog_videotitel_filled")) && ok;

    tabs->setCurrentIndex(0);
    // The first press meets the file name field as the dialog set it up; the second follows after
    // a name has been entered.
    ok = shootMessage(dialog, folder, QStringLiteral("exportdialog_message_empty")) && ok;
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("exportdialog_marked")) && ok;
    fileName->setText(QStringLiteral("Angriff.mp4"));
    ok = shootMessage(dialog, folder, QStringLiteral("exportdialog_message_name")) && ok;
    dialog.reject();
    return ok ? 0 : 1;
}
// The four tabs of project mode, filled in, and the per-chapter choice.
int shootProject(kespCExportWidget& dialog, const QString& folder)
{
    QDir().mkpath(folder);
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("exportTabs"));
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Saison 2024"));
    dialog.show();
    QApplication::processEvents();
    bool ok = save(&dialog, folder, QStringLiteral("projectdialog_exportmodus"));
    tabs->setCurrentIndex(1);
    dialog.findChild<QLineEdit*>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Saisonrückblick"));
    dialog.findChild<QLineEdit*>(QStringLiteral("subTitleEdit"))->setText(QStringLiteral("Alle Tore 2024"));
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("projectdialog_videotitel")) && ok;
    tabs->setCurrentIndex(2);
    dialog.findChild<QCheckBox*>(QStringLiteral("splitterBox"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("notesOnSplitterBox"))->setChecked(true);
    auto* picture = dialog.findChild<QLineEdit*>(QStringLiteral("splitterFileEdit"));
    // Fills the field directly, so no file chooser opens: the tool tip takes the whole path, the
    // text just the file name.
    picture->setToolTip(QDir::homePath() + QStringLiteral("/Bilder/Vereinslogo.png"));
    picture->setText(QStringLiteral("Vereinslogo.png"));
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("projectdialog_zeichnungen")) && ok;
    tabs->setCurrentIndex(3);
    dialog.findChild<QCheckBox*>(QStringLiteral("numberingBox"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("notesBox"))->setChecked(true);
    auto* categories = dialog.findChild<QListWidget*>(QStringLiteral("categoryCheckList"));
    // item(1) is the second category, so the list needs at least two entries.
    if (categories && categories->count() > 1)
        categories->item(1)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("projectdialog_szeneninformationen")) && ok;
    tabs->setCurrentIndex(0);
    // click() acts like a mouse click and sends the button's signals, which setting a checked
    // state alone would not fully do.
    dialog.findChild<QAbstractButton*>(QStringLiteral("exportTypeButton1"))->click();
    QApplication::processEvents();
    ok = save(&dialog, folder, QStringLiteral("projectdialog_per_chapter")) && ok;
    dialog.reject();
    return ok ? 0 : 1;
}

// Two chapters of the generated video, with the results of "exportieren".
int runProject(kespIConfig* config, kespCVideo& video, const QString& shots)
{
    QList<kespITagElement*> tags;
    QList<kespIPlaylist*> playlists;
    // Runs on across both chapters, so the scenes get the ids 1 to 7 without repeats.
    int id = 1;
    for (int chapter = 0; chapter < 2; ++chapter) {
        auto* list = new QList<kespITagElement*>();
        for (int scene = 0; scene < 3 + chapter; ++scene) {
            // Scenes last 8 s and start 12 s apart, with the chapters a minute apart: the third
            // scene of the second chapter runs from 84000 to 92000 ms.
            const qint64 start = 60000 * chapter + 12000 * scene;
            // Only the second scene of each chapter gets a text; the others have an empty one.
            auto* tag = new kespCTagElement(&video, new kespCTagId(id++), start, start + 8000, nullptr,
                                            scene == 1 ? QStringLiteral("Konter über links") : QString(), false);
            // Each scene is in two lists: tags, used for deleting at the end, and the list of its
            // chapter.
            tags << tag;
            list->append(tag);
        }
        playlists << new kespCPlaylist(chapter + 1, chapter == 0 ? QStringLiteral("Angriff") : QStringLiteral("Abwehr"),
                                       &video, list);
    }
    // Both drawings belong to the very first scene. They get 2000 and 5000 with 3000 each, so the
    // second begins where the first ends.
    for (int d = 0; d < 2; ++d)
        tags.first()->addDrawingObject(
            new kespCDrawingObject(&video, QDir::tempPath() + QStringLiteral("/drawing.png"), 2000 + 3000 * d, 3000, true));
    QList<kespICategory*> categoryList;
    const QStringList names{"Angriff", "Abwehr", "Standards", "Torabschluss", "Umschaltspiel"};
    for (int i = 0; i < names.size(); ++i)
        categoryList << new kespCMainCategory(new kespCCategoryId((i + 1) * 1000), names.at(i));
    kespCAbstractDatatype carrier(kespCAbstractDatatype::CATEGORYLIST, categoryList);

    int result = 0;
    {
        // Lives in a block of its own, so that it is destroyed before the playlists, scenes and
        // categories it points to are deleted below.
        kespCExportWidget dialog(&playlists, &carrier, config, nullptr);
        if (!shots.isEmpty()) {
            result = shootProject(dialog, shots);
        } else if (dialog.exec() == 1) {
            // In project mode the caller owns the title and scene information it asks for, hence
            // the smart pointers. The information may be null, which is printed as "none".
            std::unique_ptr<kespCPlaylistTitle> title(dialog.getPlaylistTitle());
            std::unique_ptr<kespCExportSzeneInfoParams> info(dialog.getSceneInfoParams());
            out << "target " << dialog.getExportVideoFile() << "\n"
                << "export type " << dialog.getExportInOneVideoFlag() << " quality "
                << dialog.getExportParams()->getExportQuality() << "\n"
                << "drawings " << dialog.getDrawingsTime() << " ms, splitter " << dialog.getSplitterTime() << " ms \""
                << dialog.getSplitterImagePath() << "\" notes " << dialog.showNotesOnSplitter() << "\n"
                << "title \"" << title->getMainTitle() << "\" / \"" << title->getSubTitle() << "\" "
                << title->getDuration() << " ms, one background \"" << dialog.getTitleImageOverridePath() << "\"\n"
                << "scene information " << (info ? "yes" : "none") << "\n";
        }
    }
    qDeleteAll(playlists);
    qDeleteAll(tags);
    qDeleteAll(categoryList);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt derives its settings and standard paths from these two names, so they are set before the
    // configuration loader is created.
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
    QCommandLineOption projectOption(QStringLiteral("project"), QStringLiteral("Project mode on two chapters."));
    parser.addOptions({secondsOption, configOption, backgroundOption, shotsOption, projectOption});
    parser.process(app);

    // Text that is not a number reads as 0 and is raised to 1, so the scene lasts at least 1000
    // ms.
    const qint64 sceneMs = qMax<qint64>(1, parser.value(secondsOption).toLongLong()) * 1000;
    kespCVideo video(QDir::tempPath() + QStringLiteral("/Spiel gegen Köln.mp4"));
    // Leaves 30 s before and 30 s after the scene: with the default of 10 s it runs from 30000 to
    // 40000 of 70000 ms.
    video.setTotalTime(sceneMs + 60000);
    // The scene is on the stack and the playlist holds its address. It is declared first, so it is
    // destroyed after the playlist.
    kespCTagElement tag(&video, new kespCTagId(1), 30000, 30000 + sceneMs, nullptr, QString(), false);
    kespCPlaylist playlist(1, QString(), &video, new QList<kespITagElement*>{&tag});

    std::unique_ptr<kespCConfigLoader> loader;
    // Stays null when neither option is given, and the dialog then starts without a configuration.
    // With both options --config wins.
    kespCConfig* config = nullptr;
    if (parser.isSet(configOption)) {
        loader.reset(new kespCConfigLoader());
        config = loader->getConfig();
    } else if (parser.isSet(backgroundOption)) {
        config = new kespCConfig();
        // Made absolute, so a relative name is resolved against the working folder here.
        config->setTitleBackgroundPath(QFileInfo(parser.value(backgroundOption)).absoluteFilePath());
    }
    // Takes over the configuration from either branch, including the one the loader returned.
    // Declared before the dialog, it outlives it.
    std::unique_ptr<kespCConfig> ownConfig(config);

    if (parser.isSet(projectOption))
        return runProject(config, video, parser.value(shotsOption));

    kespCExportWidget dialog(&playlist, config, nullptr);
    if (parser.isSet(shotsOption))
        return shoot(dialog, parser.value(shotsOption));

    const int result = dialog.exec();
    out << "result " << result << "\n";
    if (result == 1) {
        // Here the choices are read back from the playlist itself, through pointers that are not
        // deleted, whereas runProject asks the dialog for objects of its own.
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
