// Shows the tactic board with its control bar for one sport, wired to a
// preset controller as in the application, for trying it out and for
// screenshots under Xvfb.
//
//   kesp_tacticboard [--sport soccer|handball|basketball|waterpolo|hockey|0-4]
//                    [--full] [--size WxH] [--screenshot out.png]
//
// The presets go to the tool's own data folder (application name
// "kespTacticBoard"), never to the application's preset file. With
// --screenshot the window is rendered once into the file and the tool ends.

#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCNimbConfig.h"
#include "kespCNimbConfigLoader.h"
#include "kespCTacticControlBar.h"
#include "kespCTacticWidget.h"
#include "kespIConstants.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHBoxLayout>
#include <QScopedPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Accepts a sport's name in any letter case, with blanks around it, or its enum value as plain
// decimal text. " Hockey " matches after trimming and lowering, while "03" matches nothing because
// the digits are compared as text. On false, *sport keeps its old value.
bool parseSport(const QString& text, kespIConstants::KESPSPORTS* sport)
{
    const QString t = text.trimmed().toLower();
    const QList<QPair<QString, kespIConstants::KESPSPORTS>> names{
        {QStringLiteral("soccer"), kespIConstants::SOCCER},
        {QStringLiteral("handball"), kespIConstants::HANDBALL},
        {QStringLiteral("basketball"), kespIConstants::BASKETBALL},
        {QStringLiteral("waterpolo"), kespIConstants::WATERPOLO},
        {QStringLiteral("hockey"), kespIConstants::HOCKEY}};
    for (const auto& name : names) {
        // The number comes from the enum itself, so the accepted digits follow the enum if its
        // values change.
        if (t == name.first || t == QString::number(int(name.second))) {
            *sport = name.second;
            return true;
        }
    }
    return false;
}

} // namespace

// Checks the options first, so a bad sport or size ends with 2 before any preset is loaded or a
// window is built. After that the order of the local objects matters, since they are destroyed in
// reverse.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Both names have to be set before the loader below is used, because Qt derives
    // per-application data paths from them.
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("kespTacticBoard"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Taktiktafel mit Steuerleiste"));
    parser.addHelpOption();
    const QCommandLineOption sportOption(QStringLiteral("sport"),
                                         QStringLiteral("soccer, handball, basketball, waterpolo, hockey or 0-4"),
                                         QStringLiteral("sport"), QStringLiteral("handball"));
    const QCommandLineOption fullOption(QStringLiteral("full"), QStringLiteral("start on the full court"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("window size"), QStringLiteral("WxH"),
                                        QStringLiteral("1340x720"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"), QStringLiteral("render into a PNG and end"),
                                        QStringLiteral("file"));
    parser.addOptions({sportOption, fullOption, sizeOption, shotOption});
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    kespIConstants::KESPSPORTS sport = kespIConstants::HANDBALL;
    if (!parseSport(parser.value(sportOption), &sport)) {
        std::fprintf(stderr, "unknown sport: %s\n", qPrintable(parser.value(sportOption)));
        return 2;
    }
    // "1340x720" splits into 1340 and 720. value() yields an empty string for a missing part and
    // toInt() turns that into 0, so "1340" fails the height check; "1x2x3" fails on the count.
    // Only a small x separates.
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    if (size.size() != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "size must be WxH\n");
        return 2;
    }

    kespCNimbConfigLoader loader;
    // Owns the presets, while the model is handed a bare pointer. Declared before model and
    // controller, it is destroyed after them, so that pointer stays valid for as long as they
    // live.
    QScopedPointer<kespCNimbConfig> presets(loader.getNimbConfig());
    kespCEasyDataModel model;
    model.setNimbConfig(presets.data());
    kespCEasyController controller(&model);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Taktiktafel"));
    // The selector names the window's object name, which keeps the black background off the child
    // widgets.
    window.setStyleSheet(QStringLiteral("QWidget#toolWindow {background-color: black;}"));
    window.setObjectName(QStringLiteral("toolWindow"));
    QHBoxLayout* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    kespCTacticControlBar* bar = new kespCTacticControlBar(&window);
    kespCTacticWidget* board = new kespCTacticWidget(&window);
    // Stretch 0 here and 1 for the board give extra width to the board when the window grows.
    layout->addWidget(bar, 0, Qt::AlignVCenter);
    layout->addWidget(board, 1);
    board->setSports(sport);
    controller.setTacticWidget(board);
    controller.connectTacticControlBar(bar);
    // Board and bar are told separately, so that the button matches the court shown from the
    // start.
    if (parser.isSet(fullOption)) {
        board->toggleFullCourt(true);
        bar->changeCourtBtn_state(true);
    }
    window.resize(width, height);
    window.show();

    if (parser.isSet(shotOption)) {
        const QString file = parser.value(shotOption);
        int status = 0;
        // The wait lets the event loop show and lay out the window before it is grabbed. Capturing
        // by reference works because exec() keeps this block alive until quit(), and status
        // carries a failed save out to the exit code.
        QTimer::singleShot(300, &app, [&] {
            if (!window.grab().save(file)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                status = 1;
            }
            app.quit();
        });
        app.exec();
        return status;
    }
    return app.exec();
}
