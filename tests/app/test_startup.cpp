#include "kespNimb.h"
#include "kespCFileNameCodec.h"
#include "kespCDialogWidget.h"
#include "kespCSafePaths.h"
#include "kespCSingleApplication.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSharedMemory>
#include <QtEndian>

#include <tuple>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/ipc.h>
#include <sys/shm.h>

// Child mode: "--child <events> [argument]" starts the application object
// with the optional argument, posts the comma-separated file-open events
// during the start-up pump, and prints what it ended with as JSON.
static QStringList pumpEvents;
static const char startedMark[] = "-- started --";
static const int childPumpMs = 400;
// Thread CPU time and wall time over the pump's first three quarters.
static qint64 pumpCpuNs = -1;
static qint64 pumpWallNs = -1;

static qint64 threadCpuNs()
{
    timespec t;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

static void postPumpEvents()
{
    for (const QString& f : pumpEvents)
        QCoreApplication::postEvent(qApp, new QFileOpenEvent(f));
    const qint64 cpu = threadCpuNs();
    auto* wall = new QElapsedTimer;
    wall->start();
    QTimer::singleShot(childPumpMs * 3 / 4, [cpu, wall] {
        pumpCpuNs = threadCpuNs() - cpu;
        pumpWallNs = wall->nsecsElapsed();
        delete wall;
    });
}

// Composited on black, as an X server without a compositor shows a window.
static QImage shown(QWidget* w)
{
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, w->grab());
    return image;
}

static int luminance(QRgb c)
{
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

// The program as a child mode starts it: by its name alone, with no
// start-up pump unless the mode sets one first.
static kespNimb* childProgram(char** argv)
{
    static int appArgc = 1;
    static char* appArgv[2] = {argv[0], nullptr};
    return new kespNimb(appArgc, appArgv);
}

// A child mode's findings as one line of JSON, then its end. The program
// object is never deleted, as in the application; the end skips the exit
// handlers, which would report it as a leak in a sanitizer build.
[[noreturn]] static void reportAndEnd(const QJsonObject& o)
{
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    std::_Exit(0);
}

// Child mode "--signal-during-startup": a logout's SIGTERM comes while
// start-up pumps events (for a minute here, so only the signal ends it).
static int runSignalChild(char** argv)
{
    kespNimb::setStartupPumpMs(60000);
    kespNimb::setStartupPumpHook([] { ::raise(SIGTERM); });
    QElapsedTimer t;
    t.start();
    kespNimb* app = childProgram(argv);
    QJsonObject o;
    o["ending"] = app->isEnding();
    o["view"] = app->mainVideoView() != nullptr;
    o["ms"] = double(t.elapsed());
    app->closeDown();
    reportAndEnd(o);
}

// Child mode "--close-main-window": the main window is closed while a
// window without a parent (an export's progress or outcome window) is open;
// prints whether the program ended its event loop by itself.
static int runCloseChild(char** argv)
{
    kespNimb::setStartupPumpMs(0);
    kespNimb* app = childProgram(argv);
    QWidget outcome;
    outcome.resize(300, 200);
    outcome.show();
    QTimer::singleShot(100, app->mainWindow(), &QWidget::close);
    // Without an end of its own the loop runs on: the program would stay
    // without its main window.
    QTimer::singleShot(20000, app, [] { QCoreApplication::exit(3); });
    QElapsedTimer t;
    t.start();
    const int status = app->exec();
    QJsonObject o;
    o["status"] = status;
    o["ending"] = app->isEnding();
    o["ms"] = double(t.elapsed());
    reportAndEnd(o);
}

// Child mode "--deliver-then-close <announce> <finished> <target>": an
// export delivered (and announced, or not) just before the program closes
// down; prints whether the delivered file is still there.
static int runDeliverChild(char** argv)
{
    kespNimb::setStartupPumpMs(0);
    kespNimb* app = childProgram(argv);
    const QString delivered = kespCSafePaths::deliverCopy(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (QByteArray(argv[2]) == "1")
        kespCSafePaths::announceDelivery(delivered);
    app->closeDown();
    QJsonObject o;
    o["delivered"] = delivered;
    o["exists"] = QFileInfo::exists(delivered);
    reportAndEnd(o);
}

// Child mode "--filedialog": a file chooser opened from one of our dialogs
// (as the title picture's is from the export dialog), shown, and measured.
static int runFileDialogChild(int argc, char** argv)
{
    kespNimb::setStartupPumpMs(0);
    Q_UNUSED(argc);
    kespNimb* app = childProgram(argv);
    Q_UNUSED(app);
    const QString empty = kespFreshFolder(QStringLiteral("leer"));

    kespCDialogWidget owner;
    owner.resize(500, 300);
    owner.show();
    QFileDialog chooser(&owner, QStringLiteral("Bild"), empty, QStringLiteral("Bilder (*.png)"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.resize(700, 450);
    chooser.show();
    QTest::qWait(200);

    QJsonObject o;
    // The file list of an empty folder: only its background shows.
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* view : chooser.findChildren<QAbstractItemView*>()) {
        if (view->isVisible() && view->width() > 200)
            list = view;
    }
    if (list) {
        const QImage image = shown(list->viewport());
        o["listLuminance"] = luminance(image.pixel(image.width() / 2, image.height() / 2));
    }
    // The label before the folder: its text against its background.
    if (auto* label = chooser.findChild<QLabel*>(QStringLiteral("lookInLabel"))) {
        const QImage image = shown(label);
        const int background = luminance(image.pixel(0, 0));
        int contrast = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                contrast = qMax(contrast, qAbs(luminance(image.pixel(x, y)) - background));
        o["labelContrast"] = contrast;
    }
    // "Öffnen" is disabled while the name typed is no file there; its label
    // must show then as well.
    if (auto* box = chooser.findChild<QDialogButtonBox*>()) {
        QPushButton* open = box->button(QDialogButtonBox::Open);
        if (open) {
            open->setEnabled(false);
            QTest::qWait(50);
            const QImage withText = shown(open);
            const QString text = open->text();
            open->setText(QString());
            o["openLabelShows"] = shown(open) != withText;
            o["openText"] = text;
        }
    }
    reportAndEnd(o);
}

static int runChild(int argc, char** argv)
{
    pumpEvents = QString::fromUtf8(argv[2]).split(',', Qt::SkipEmptyParts);
    kespNimb::setStartupPumpMs(childPumpMs);
    kespNimb::setStartupPumpHook(postPumpEvents);
    // argv for the application: program name and the optional argument.
    static int appArgc = argc - 2;
    static char* appArgv[3] = {argv[0], argc > 3 ? argv[3] : nullptr, nullptr};
    kespNimb* app = new kespNimb(appArgc, appArgv);

    QJsonObject o;
    // What the window says at start-up (the player's message boxes).
    QStringList notices;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("kespPlayerNotice") && w->isVisible()) {
            for (QLabel* label : w->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    notices << label->text();
        }
    }
    o["notices"] = notices.join('\n');
    // What start-up logged stands before this line.
    std::printf("%s\n", startedMark);
    std::fflush(stdout);
    o["pendingAfterStart"] = app->pendingFile();
    o["handedAtStart"] = app->handedFile();
    o["organisation"] = QCoreApplication::organizationName();
    o["application"] = QCoreApplication::applicationName();
    o["display"] = QGuiApplication::applicationDisplayName();
    o["version"] = QCoreApplication::applicationVersion();
    o["minWidth"] = app->mainWindow()->minimumWidth();
    o["minHeight"] = app->mainWindow()->minimumHeight();
    o["maximized"] = app->mainWindow()->isMaximized() || (app->mainWindow()->windowState() & Qt::WindowMaximized);
    o["workFolder"] = QDir(kespCStdTempFolderConfig::getInstance()->getPath()).exists();
    o["pumpCpuMs"] = double(pumpCpuNs) / 1e6;
    o["pumpWallMs"] = double(pumpWallNs) / 1e6;
    // Qt's own texts, as its file dialogs show them.
    o["lookIn"] = QCoreApplication::translate("QFileDialog", "Look in:");
    o["cancel"] = QCoreApplication::translate("QPlatformTheme", "Cancel");

    // After start-up a file-open event is taken at once...
    QFileOpenEvent later(QStringLiteral("relative/later.mp4"));
    o["laterHandled"] = app->event(&later);
    o["pendingAfterLater"] = app->pendingFile();
    o["handedLater"] = app->handedFile();
    // ...and an empty one clears the pending file and goes on to Qt.
    QFileOpenEvent empty{QString()};
    app->event(&empty);
    o["pendingAfterEmpty"] = app->pendingFile();

    reportAndEnd(o);
}

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void startup_data();
    void startup();
    void singleInstance();
    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void handOverMessages_data();
    void handOverMessages();
    void leftRunFoldersRemoved();
    void fileChoosersReadable();
    void signalDuringStartUp();
    void slowSenderServed();
    void leftoversStayWithoutTheGuard();
    void mainWindowClosedBesideAnotherWindow();
    void unannouncedExportGoesAtTheEnd_data();
    void unannouncedExportGoesAtTheEnd();

private:
    QJsonObject runChildProcess(const QString& events, const QString& argument);
    QByteArray m_childOut;
};

QJsonObject TestStartup::runChildProcess(const QString& events, const QString& argument)
{
    m_childOut.clear();
    QProcess p;
    QStringList args{"--child", events.isEmpty() ? QString(",") : events};
    if (!argument.isNull())
        args << argument;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(30000))
        return QJsonObject();
    m_childOut = p.readAllStandardOutput();
    return kespJsonReport(m_childOut);
}

void TestStartup::startup_data()
{
    const QString cwd = QDir::currentPath();
    const QString root = kespTestRoot();
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("pending");
    // What the window says (empty: nothing) and the log line for it.
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("logs");
    const QString missing = QStringLiteral("\u201C wurde nicht geöffnet.\nSie ist nicht vorhanden.");
    const QString missingLog = QStringLiteral("WARNING: Video nicht gefunden: ");
    QTest::newRow("nothing") << "" << QString() << "" << "" << "";
    QTest::newRow("argument made absolute") << "" << "spiel.mp4" << cwd + "/spiel.mp4"
                                            << "\u201Espiel.mp4" + missing << missingLog + cwd + "/spiel.mp4";
    QTest::newRow("argument wins over event") << "/videos/event.mp4" << "/videos/arg.mp4" << "/videos/arg.mp4"
                                              << "\u201Earg.mp4" + missing << missingLog + "/videos/arg.mp4";
    QTest::newRow("event during pump kept") << "/videos/event.mp4" << QString() << "/videos/event.mp4"
                                            << "\u201Eevent.mp4" + missing << missingLog + "/videos/event.mp4";
    QTest::newRow("last event wins") << "/v/a.mp4,/v/b.mp4,/v/c.mp4" << QString() << "/v/c.mp4"
                                     << "\u201Ec.mp4" + missing << missingLog + "/v/c.mp4";
    QTest::newRow("url argument not taken")
        << "" << "https://example.org/a.mp4" << ""
        << "\u201Ehttps://example.org/a.mp4\u201C wurde nicht geöffnet.\n"
           "Geöffnet werden nur Videodateien dieses Rechners, keine Adressen."
        << "WARNING: Keine lokale Datei, nicht geöffnet: https://example.org/a.mp4";
    QTest::newRow("protocol argument not taken")
        << "/v/event.mp4" << "concat:/v/a.mp4|/v/b.mp4" << "/v/event.mp4"
        << "\u201Econcat:/v/a.mp4|/v/b.mp4\u201C wurde nicht geöffnet."
        << "WARNING: Keine lokale Datei, nicht geöffnet: concat:/v/a.mp4|/v/b.mp4";
    QTest::newRow("file url made local") << "" << "file:///v/x.mov" << "/v/x.mov" << "\u201Ex.mov" + missing
                                         << missingLog + "/v/x.mov";
    // A name that is not valid UTF-8, from the command line: that file.
    const QString latin1 = root + "/" + QFile::decodeName("spi\xe9l.mp4");
    QTest::newRow("a name that is not UTF-8") << "" << latin1 << latin1 << "" << "";
    // A file that is there but of a type the program does not open: the
    // same words as a second start with it gets.
    QTest::newRow("a type it does not open")
        << "" << root + "/spiel.mkv" << root + "/spiel.mkv"
        << "\u201Espiel.mkv\u201C wurde nicht geöffnet.\n"
           "Geöffnet werden AVI-, MP4-, MPEG-, MPG-, MOV-, TS- und MTS-Videos."
        << "WARNING: Keine Videodatei der Arten, die das Programm öffnet, nicht geöffnet: " + root + "/spiel.mkv";
}

void TestStartup::startup()
{
    QFETCH(QString, events);
    QFETCH(QString, argument);
    QFETCH(QString, pending);
    QFETCH(QString, says);
    QFETCH(QString, logs);
    for (const QString& name : {QStringLiteral("spiel.mkv"), QFile::decodeName("spi\xe9l.mp4")}) {
        QFile f(kespTestRoot() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QJsonObject o = runChildProcess(events, argument);
    QVERIFY(!o.isEmpty());
    // The file waited for the view and went to it once it was there.
    QCOMPARE(o["pendingAfterStart"].toString(), QString());
    QCOMPARE(o["handedAtStart"].toString(), pending);
    // A file the window does not open is named there, and in the log.
    const QByteArray startLog = m_childOut.left(m_childOut.indexOf(startedMark));
    if (says.isEmpty())
        QCOMPARE(o["notices"].toString(), QString());
    else
        QVERIFY2(o["notices"].toString().contains(says), qPrintable(o["notices"].toString()));
    if (logs.isEmpty())
        QVERIFY2(!startLog.contains("nicht geöffnet") && !startLog.contains("nicht gefunden"), startLog.constData());
    else
        QVERIFY2(startLog.contains(logs.toUtf8() + '\n'), startLog.constData());
    QCOMPARE(o["organisation"].toString(), QString("velmora"));
    QCOMPARE(o["application"].toString(), QString("kespOrbel"));
    QCOMPARE(o["display"].toString(), QString("kespOrbel"));
    QCOMPARE(o["version"].toString(), QString("2.6.29"));
    QCOMPARE(o["minWidth"].toInt(), 1024);
    QCOMPARE(o["minHeight"].toInt(), 768);
    QVERIFY(o["maximized"].toBool());
    QVERIFY(o["workFolder"].toBool());
    // Qt's dialogs speak German.
    QCOMPARE(o["lookIn"].toString(), QString("Suchen in:"));
    QCOMPARE(o["cancel"].toString(), QString("Abbrechen"));
    // The pump sleeps between events: a thread that spins burns its share
    // of a core for the whole time, however loaded the machine.
    const double cpu = o["pumpCpuMs"].toDouble();
    const double wall = o["pumpWallMs"].toDouble();
    QVERIFY2(wall > 0 && cpu >= 0, qPrintable(QString("%1 / %2").arg(cpu).arg(wall)));
    QVERIFY2(cpu * 5 < wall, qPrintable(QString("pump used %1 ms CPU in %2 ms").arg(cpu).arg(wall)));
    QVERIFY(o["laterHandled"].toBool());
    QCOMPARE(o["pendingAfterLater"].toString(), QString());
    QCOMPARE(o["handedLater"].toString(), QDir::currentPath() + "/relative/later.mp4");
    QCOMPARE(o["pendingAfterEmpty"].toString(), QString());
}

void TestStartup::singleInstance()
{
    // The real executable: a second start ends at once with status 0; after
    // the first is killed, the next start runs.
    // The guard of this test process sees what the started ones hold (they
    // share its isolated temporary folder, where the keys live).
    const auto guardHeld = [] {
        kespCSingleApplication probe(kespCSingleApplication::applicationKey());
        return probe.isAnotherRunning();
    };
    QVERIFY(!guardHeld());

    QProcess first;
    first.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(first.waitForStarted(5000));
    // However loaded the machine, the second start comes only once the first
    // holds the guard.
    QTRY_VERIFY_WITH_TIMEOUT(guardHeld(), 30000);
    QCOMPARE(first.state(), QProcess::Running);

    QProcess second;
    second.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(second.waitForFinished(5000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(5000));

    QProcess third;
    third.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(third.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(guardHeld(), 30000);
    QCOMPARE(third.state(), QProcess::Running);
    third.terminate();
    // Ending tidily may take a loaded machine a while.
    if (!third.waitForFinished(30000)) {
        third.kill();
        third.waitForFinished(5000);
    }
}

namespace {
bool guardHeld()
{
    kespCSingleApplication probe(kespCSingleApplication::applicationKey());
    return probe.isAnotherRunning();
}

// Who made the guard's segment and who attached last, for a failure text.
QString guardHolder()
{
    const QString keyFile = QSharedMemory(kespCSingleApplication::generateKeyHash(
                                              kespCSingleApplication::applicationKey(), "_sharedmemKey"))
                                .nativeKey();
    const key_t key = ::ftok(QFile::encodeName(keyFile).constData(), 'Q');
    const int id = key == -1 ? -1 : ::shmget(key, 0, 0400);
    shmid_ds info{};
    if (id < 0 || ::shmctl(id, IPC_STAT, &info) != 0)
        return QStringLiteral("no segment for ") + keyFile;
    const auto named = [](pid_t pid) {
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray line = cmd.open(QIODevice::ReadOnly) ? cmd.readAll().replace('\0', ' ') : "(gone)";
        return QStringLiteral("%1 %2").arg(pid).arg(QString::fromLocal8Bit(line));
    };
    return QStringLiteral("segment of %1, attached %2 times, last by %3")
        .arg(named(info.shm_cpid))
        .arg(info.shm_nattch)
        .arg(named(info.shm_lpid));
}

// The real program without a file, its output kept, once it holds the guard.
struct FirstInstance
{
    QProcess process;
    QByteArray log;

    bool start()
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QString(KESP_APP_EXE), QStringList());
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!guardHeld() && t.elapsed() < 60000)
            QTest::qWait(50);
        return process.state() == QProcess::Running && guardHeld();
    }
    // Waits until the log holds the text (false after a minute).
    bool waitFor(const QByteArray& text)
    {
        QElapsedTimer t;
        t.start();
        while (!(log += process.readAll()).contains(text) && t.elapsed() < 60000)
            process.waitForReadyRead(200);
        return log.contains(text);
    }
    ~FirstInstance()
    {
        // A signal ends the program tidily.
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// A second start of the real program, in cwd; its exit code (-1 when it did
// not end by itself) and its output.
std::tuple<int, QByteArray> runSecond(const QStringList& args, const QString& cwd)
{
    QProcess second;
    second.setWorkingDirectory(cwd);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QString(KESP_APP_EXE), args);
    const bool ended = second.waitForFinished(60000);
    const QByteArray out = second.readAll();
    return std::make_tuple(ended && second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1, out);
}

const QByteArray handedOver("INFO: Datei von einem zweiten Start: ");
const QByteArray refusedFile("WARNING: Datei von einem zweiten Start nicht geöffnet: ");
const QByteArray refusedMessage("WARNING: Nachricht eines zweiten Starts nicht lesbar, verworfen");
// A client of the first instance's hand-over server, as a second start is.
bool connectToFirst(QLocalSocket& socket)
{
    QElapsedTimer connecting;
    connecting.start();
    for (;;) {
        socket.connectToServer(kespNimb::localServerName());
        if (socket.waitForConnected(1000) || connecting.elapsed() > 60000)
            break;
        socket.abort();
        QTest::qWait(100);
    }
    return socket.state() == QLocalSocket::ConnectedState;
}
} // namespace

void TestStartup::secondStartHandsOver_data()
{
    const QString folder = kespTestRoot() + QStringLiteral("/zweiter start");
    QTest::addColumn<QStringList>("args");
    // What the first instance logs ("" for nothing) and what the second
    // start itself says ("" for nothing it needs to).
    QTest::addColumn<QByteArray>("firstSays");
    QTest::addColumn<QByteArray>("secondSays");
    const QByteArray warning("WARNING: Keine vorhandene lokale Datei");
    QTest::newRow("no file") << QStringList() << QByteArray() << QByteArray();
    QTest::newRow("missing file") << QStringList{folder + "/fehlt.mp4"} << QByteArray() << warning;
    QTest::newRow("not a local file") << QStringList{"https://x/a.mp4"} << QByteArray() << warning;
    // A relative name is made absolute by the second start itself.
    QTest::newRow("relative name") << QStringList{QStringLiteral("spiel ä.mp4")}
                                   << handedOver + (folder + QStringLiteral("/spiel ä.mp4")).toUtf8() << QByteArray();
    // The whole name, line break and all: no other file is taken for it.
    QTest::newRow("line break in the name")
        << QStringList{folder + QStringLiteral("/spiel\nzwei.mp4")}
        << handedOver + (folder + QStringLiteral("/spiel\nzwei.mp4")).toUtf8() << QByteArray();
    // A file the program does not open: the running window says why.
    QTest::newRow("not a video it opens") << QStringList{folder + "/spiel.mkv"}
                                          << refusedFile + (folder + "/spiel.mkv").toUtf8() << QByteArray();
    // A name that is not valid UTF-8 (Latin-1 from an old camera): its
    // bytes go over as they are, and the running window opens that file.
    const QString latin1 = folder + "/" + QFile::decodeName("spi\xe9l.mp4");
    QTest::newRow("a name that is not UTF-8") << QStringList{latin1} << handedOver + latin1.toUtf8()
                                              << QByteArray();
}

void TestStartup::secondStartHandsOver()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, firstSays);
    QFETCH(QByteArray, secondSays);
    // The program of the row before has ended.
    QTRY_VERIFY2_WITH_TIMEOUT(!guardHeld(), qPrintable(guardHolder()), 30000);
    const QString folder = kespTestRoot() + QStringLiteral("/zweiter start");
    QVERIFY(QDir().mkpath(folder));
    // "spiel" exists too: a name cut at its line break would find it.
    for (const QString& name : {QStringLiteral("spiel ä.mp4"), QStringLiteral("spiel\nzwei.mp4"),
                                QStringLiteral("spiel.mkv"), QStringLiteral("spiel"), QStringLiteral("danach.mp4"),
                                QFile::decodeName("spi\xe9l.mp4")}) {
        QFile f(folder + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFileInfo::exists(QFile::decodeName(QFile::encodeName(folder) + "/spi\xe9l.mp4")));

    FirstInstance first;
    QVERIFY(first.start());
    const auto [code, out] = runSecond(args, folder);
    QCOMPARE(code, 0);
    if (secondSays.isEmpty())
        QVERIFY2(!out.contains("WARNING"), out.constData());
    else
        QVERIFY2(out.contains(secondSays), out.constData());
    // Whatever this start sent has arrived once a later start's file has.
    const QByteArray later = handedOver + (folder + "/danach.mp4").toUtf8();
    QCOMPARE(std::get<0>(runSecond({folder + "/danach.mp4"}, folder)), 0);
    QVERIFY2(first.waitFor(later), first.log.constData());
    if (!firstSays.isEmpty())
        QVERIFY2(first.log.contains(firstSays + "\n"), first.log.constData());
    QCOMPARE(first.log.count("Datei von einem zweiten Start"), firstSays.isEmpty() ? 1 : 2);
    // What was handed over is the file that is there: opened, not missed.
    // Files handed over while the program starts wait for its window, and
    // only the last opens then; once the later one has opened, the window
    // is there for this start's file.
    if (firstSays.startsWith(handedOver)) {
        QVERIFY2(first.waitFor("INFO: Video wird geöffnet: " + later.mid(handedOver.size()) + "\n"),
                 first.log.constData());
        QCOMPARE(std::get<0>(runSecond(args, folder)), 0);
        const QByteArray path = firstSays.mid(handedOver.size());
        QVERIFY2(first.waitFor("INFO: Video wird geöffnet: " + path + "\n"), first.log.constData());
        QVERIFY2(!first.log.contains("nicht gefunden: " + path), first.log.constData());
    }
    QCOMPARE(first.process.state(), QProcess::Running);
}

void TestStartup::handOverMessages_data()
{
    const QString path = kespTestRoot() + QStringLiteral("/zweiter start/spiel\nzwei.mp4");
    const auto header = [](quint32 length) {
        QByteArray h(4, '\0');
        qToBigEndian<quint32>(length, h.data());
        return h;
    };
    QTest::addColumn<QByteArray>("message");
    // The sender goes after its message; false: it stays and says no more.
    QTest::addColumn<bool>("senderCloses");
    QTest::addColumn<QByteArray>("firstSays");
    QTest::newRow("whole message") << kespNimb::handOverMessage(path) << true << handedOver + path.toUtf8();
    QTest::newRow("cut short") << header(100) + QByteArray(10, 'a') << true << refusedMessage;
    QTest::newRow("more than announced") << header(5) + QByteArray(10, 'a') << true << refusedMessage;
    QTest::newRow("a line, as earlier versions sent") << path.toUtf8() + '\n' << true << refusedMessage;
    QTest::newRow("empty path") << header(0) << true << refusedMessage;
    QTest::newRow("longer than any path") << header(0xffffffffu) + QByteArray(70000, 'a') << false << refusedMessage;
    // Connects and says nothing: dropped after about 5 s, nothing logged.
    QTest::newRow("silent") << QByteArray() << false << QByteArray();
}

void TestStartup::handOverMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, senderCloses);
    QFETCH(QByteArray, firstSays);
    QVERIFY(QDir().mkpath(kespTestRoot() + QStringLiteral("/zweiter start")));
    FirstInstance first;
    QVERIFY(first.start());

    QLocalSocket socket;
    QVERIFY(connectToFirst(socket));
    QElapsedTimer connected;
    connected.start();
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForBytesWritten(1000);
    if (senderCloses) {
        socket.disconnectFromServer();
    } else {
        // The program drops a sender that overruns the limit at once, one
        // that says nothing after its time for a message.
        QVERIFY(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(60000));
        if (message.isEmpty()) {
            const qint64 after = connected.elapsed();
            qInfo("silent sender dropped after %lld ms", after);
            QVERIFY2(after >= kespNimb::handOverTimeoutMs - 500, qPrintable(QString::number(after)));
        }
    }
    // Whatever it made of the message is logged before a later message's
    // file is.
    const QString later = kespTestRoot() + QStringLiteral("/zweiter start/danach.mp4");
    {
        QFile f(later);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(kespNimb::handOverToRunningInstance(later, 60000));
    QVERIFY2(first.waitFor(handedOver + later.toUtf8()), first.log.constData());
    const int handed = first.log.count(handedOver);
    if (firstSays.isEmpty()) {
        QCOMPARE(handed, 1);
        QVERIFY2(!first.log.contains(refusedMessage), first.log.constData());
    } else {
        QVERIFY2(first.log.contains(firstSays), first.log.constData());
        QCOMPARE(handed, firstSays.startsWith(handedOver) ? 2 : 1);
    }
}

void TestStartup::leftRunFoldersRemoved()
{
    // What runs that were killed left in the work folder, beside what others
    // keep there; only the run folders of exports and animations go.
    const QString work = kespWorkFolder();
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(work));
    const QString elsewhere = kespFreshFolder(QStringLiteral("anderswo"));
    {
        QFile keep(elsewhere + "/behalten");
        QVERIFY(keep.open(QIODevice::WriteOnly));
    }
    for (const QString& folder : {QStringLiteral("export-abc123/clips"), QStringLiteral("animation-XYZ789"),
                                  QStringLiteral("export-zulang1"), QStringLiteral("exporte")})
        QVERIFY(QDir().mkpath(work + "/" + folder));
    for (const QString& file : {QStringLiteral("export-abc123/clips/a.mp4"), QStringLiteral("export-fedcba"),
                                QStringLiteral("spiel.mp4_frame_1200.jpg")}) {
        QFile f(work + "/" + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(elsewhere, work + "/export-link12"));
    QVERIFY(QFile::link(elsewhere, work + "/animation-XYZ789/verweis"));
    // A run folder in which a live process still writes (an ffmpeg that
    // outlived its program, say) stays.
    QVERIFY(QDir().mkpath(work + "/export-Inuse1"));
    QFile stillWritten(work + "/export-Inuse1/clip.mp4");
    QVERIFY(stillWritten.open(QIODevice::WriteOnly));
    const QStringList stays{"animation-XYZ789", "export-Inuse1", "export-abc123", "export-fedcba", "export-link12",
                            "export-zulang1", "exporte", "spiel.mp4_frame_1200.jpg"};
    QCOMPARE(kespWorkFolderEntries(), stays);

    {
        FirstInstance first;
        QVERIFY(first.start());
        QVERIFY2(first.waitFor("INFO: Arbeitsordner früherer Läufe entfernt: animation-XYZ789, export-abc123\n"),
                 first.log.constData());
        QCOMPARE(kespWorkFolderEntries(), QStringList({"export-Inuse1", "export-fedcba", "export-link12", "export-zulang1",
                                                       "exporte", "spiel.mp4_frame_1200.jpg"}));
        QCOMPARE(kespFolderEntries(elsewhere), QStringList{"behalten"});
        // A second start is refused by the guard before it could look: the
        // running program's folders stay.
        QVERIFY(QDir().mkpath(work + "/export-laeuft"));
        QVERIFY(QDir().mkpath(work + "/export-Run123"));
        QCOMPARE(std::get<0>(runSecond({}, work)), 0);
        QVERIFY(QFileInfo(work + "/export-laeuft").isDir());
        QVERIFY(QFileInfo(work + "/export-Run123").isDir());
    }
    // Once nothing uses it, the next start clears it.
    stillWritten.close();
    {
        FirstInstance next;
        QVERIFY(next.start());
        QVERIFY2(next.waitFor("INFO: Arbeitsordner früherer Läufe entfernt: export-Inuse1, export-Run123, export-laeuft\n"),
                 next.log.constData());
    }
}

void TestStartup::fileChoosersReadable()
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--filedialog"});
    QVERIFY(p.waitForFinished(60000));
    const QJsonObject o = kespJsonReport(p.readAllStandardOutput());
    QVERIFY(!o.isEmpty());
    // A light list and dark labels on a light window; the disabled
    // "Öffnen" keeps a visible label (and is German).
    QVERIFY2(o["listLuminance"].toInt() > 200, qPrintable(QString::number(o["listLuminance"].toInt())));
    QVERIFY2(o["labelContrast"].toInt() > 128, qPrintable(QString::number(o["labelContrast"].toInt())));
    QVERIFY(o["openLabelShows"].toBool());
    QCOMPARE(o["openText"].toString().remove('&'), QString("Öffnen"));
}

void TestStartup::signalDuringStartUp()
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--signal-during-startup"});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QJsonObject o = kespJsonReport(p.readAllStandardOutput());
    QVERIFY(!o.isEmpty());
    // Start-up stops short: no view, no player, and main() runs no loop.
    QVERIFY(o["ending"].toBool());
    QVERIFY(!o["view"].toBool());
    QVERIFY2(o["ms"].toDouble() < 30000, qPrintable(QString::number(o["ms"].toDouble())));
}

void TestStartup::slowSenderServed()
{
    // A second start on a loaded machine may take its time over the
    // message; within the bound of 5 s it is served.
    const QString path = kespTestRoot() + QStringLiteral("/zweiter start/langsam.mp4");
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    FirstInstance first;
    QVERIFY(first.start());
    QLocalSocket socket;
    QVERIFY(connectToFirst(socket));
    QElapsedTimer sending;
    sending.start();
    const QByteArray message = kespNimb::handOverMessage(path);
    // Six pieces, the last about 2.5 s after the connection.
    const int pieces = 6;
    for (int i = 0; i < pieces; ++i) {
        const int from = message.size() * i / pieces;
        const int to = message.size() * (i + 1) / pieces;
        socket.write(message.mid(from, to - from));
        socket.flush();
        socket.waitForBytesWritten(1000);
        if (i + 1 < pieces)
            QTest::qWait(500);
    }
    const qint64 took = sending.elapsed();
    socket.disconnectFromServer();
    qInfo("message sent over %lld ms", took);
    QVERIFY2(first.waitFor(handedOver + path.toUtf8()), first.log.constData());
    QVERIFY(took < kespNimb::handOverTimeoutMs);
}

void TestStartup::leftoversStayWithoutTheGuard()
{
    // A start whose guard cannot work (its key file is a link to nowhere,
    // so no marker can be made) runs, but cannot know whether another run
    // still works in the work folder: it removes nothing there.
    const QString work = kespWorkFolder();
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(work));
    QVERIFY(QDir().mkpath(work + "/export-abc123"));
    QVERIFY(QDir().mkpath(work + "/animation-XYZ789"));
    const QString keyFile =
        QSharedMemory(kespCSingleApplication::generateKeyHash(kespCSingleApplication::applicationKey(), "_sharedmemKey"))
            .nativeKey();
    QFile::remove(keyFile);
    QVERIFY(QFile::link(kespTestRoot() + "/nirgends", keyFile));
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString(KESP_APP_EXE), QStringList());
    QVERIFY(program.waitForStarted(5000));
    // A file handed over is taken once start-up pumps events, after the
    // leftovers would have gone.
    const QString handed = kespTestRoot() + QStringLiteral("/ohne waechter.mp4");
    {
        QFile f(handed);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(kespNimb::handOverToRunningInstance(handed, 60000));
    QByteArray log;
    QElapsedTimer t;
    t.start();
    while (!(log += program.readAll()).contains(handedOver + handed.toUtf8()) && t.elapsed() < 60000)
        program.waitForReadyRead(200);
    program.terminate();
    QVERIFY(program.waitForFinished(30000));
    QFile::remove(keyFile);
    QVERIFY2(log.contains("FATAL: Einzelinstanz-Markierung konnte nicht angelegt werden"), log.constData());
    QVERIFY2(log.contains(handedOver + handed.toUtf8()), log.constData());
    QVERIFY2(!log.contains("Arbeitsordner früherer Läufe entfernt"), log.constData());
    QVERIFY(QFileInfo(work + "/export-abc123").isDir());
    QVERIFY(QFileInfo(work + "/animation-XYZ789").isDir());
    QDir(work + "/export-abc123").removeRecursively();
    QDir(work + "/animation-XYZ789").removeRecursively();
}

void TestStartup::mainWindowClosedBesideAnotherWindow()
{
    // Closed through Qt itself (as on a platform where the window manager's
    // request does not come through X): the window without a parent must
    // not keep the program running without its main window.
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {"--close-main-window"});
    QVERIFY(p.waitForFinished(60000));
    const QJsonObject o = kespJsonReport(p.readAllStandardOutput());
    QVERIFY(!o.isEmpty());
    QVERIFY(o["ending"].toBool());
    QCOMPARE(o["status"].toInt(), 0);
    QVERIFY2(o["ms"].toDouble() < 15000, qPrintable(QString::number(o["ms"].toDouble())));
}

void TestStartup::unannouncedExportGoesAtTheEnd_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("announced before the end") << true;
    // A logout just after the copy took its name, before the result page.
    QTest::newRow("not yet announced") << false;
}

void TestStartup::unannouncedExportGoesAtTheEnd()
{
    QFETCH(bool, announced);
    const QString folder = kespFreshFolder(QStringLiteral("ziel"));
    const QString finished = folder + QStringLiteral("/../fertig.tmp");
    {
        QFile f(finished);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a whole video");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {"--deliver-then-close", announced ? "1" : "0", finished,
                                                      folder + QStringLiteral("/Angriff.mp4")});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray out = p.readAll();
    const QJsonObject o = kespJsonReport(out);
    QVERIFY2(!o.isEmpty(), out.constData());
    QCOMPARE(o["delivered"].toString(), folder + QStringLiteral("/Angriff.mp4"));
    QCOMPARE(o["exists"].toBool(), announced);
    QCOMPARE(kespFolderEntries(folder), announced ? QStringList{"Angriff.mp4"} : QStringList());
    QCOMPARE(out.contains("INFO: Nicht gemeldetes Exportvideo beim Programmende entfernt: " + folder.toUtf8()
                          + "/Angriff.mp4"),
             !announced);
}

int main(int argc, char** argv)
{
    // As the program does: names that are not valid UTF-8 keep their bytes.
    kespCFileNameCodec::install();
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);
    if (argc >= 2 && QByteArray(argv[1]) == "--signal-during-startup")
        return runSignalChild(argv);
    if (argc == 5 && QByteArray(argv[1]) == "--deliver-then-close") {
        kespIsolateTestEnvironment();
        return runDeliverChild(argv);
    }
    if (argc >= 2 && QByteArray(argv[1]) == "--close-main-window") {
        kespIsolateTestEnvironment();
        return runCloseChild(argv);
    }
    if (argc >= 2 && QByteArray(argv[1]) == "--filedialog") {
        kespIsolateTestEnvironment();
        return runFileDialogChild(argc, argv);
    }
    kespIsolateTestEnvironment();
    QApplication app(argc, argv);
    TestStartup tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_startup.moc"
