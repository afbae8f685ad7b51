#include "kespCEasyVideoWidget.h"

#include "kespCEasyController.h"
#include "kespCEasyDataModel.h"
#include "kespCEasyPlayerControlWidget.h"
#include "kespCExportProgressWidget.h"
#include "kespCExportWidget.h"
#include "kespCLogService.h"
#include "kespCPlaylist.h"
#include "kespCSafePaths.h"
#include "kespCScreenService.h"
#include "kespCSeekSlider.h"
#include "kespCStableExportService.h"
#include "kespCTacticWidget.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideoPlayerStateModel.h"
#include "kespCmpvPlayer.h"
#include "kespCmpvVideoWidget.h"
#include "kespIBeamerVideoPlayer.h"
#include "kespIDrawingObject.h"
#include "kespIVideo.h"
#include "kespPlayerNotice.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>
#include <QWheelEvent>

using Bar = kespCEasyPlayerControlWidget;
using Model = kespCVideoPlayerStateModel;

namespace {
// A cancelled export ends within a poll of its child (50 ms) and the removal
// of its folder; far longer means it is stuck.
constexpr unsigned long EXPORT_STOP_WAIT_MS = 10000;
}

kespCEasyVideoWidget::kespCEasyVideoWidget(kespIConstants::KESPSPORTS sport, kespCEasyDataModel* model,
                                           kespCEasyController* controller, QWidget* parent)
    : QWidget(parent)
    , m_dataModel(model)
    , m_controller(controller)
    , m_sport(sport)
{
    init();
    initShortCuts();
    setLookAndFeel();
    setFocusPolicy(Qt::ClickFocus);
}

kespCEasyVideoWidget::~kespCEasyVideoWidget()
{
    stopExports();
    // Drawing leaves grabbed frames in the work folder; ending it removes them.
    if (m_player)
        m_player->disablePainting();
    // The player and the bars call the state model until they go, so they go
    // first; the model is the view's own.
    delete m_player;
    delete m_seekSlider;
    delete m_controlWidget;
    delete m_stateModel;
    delete m_drawings;
}

QString kespCEasyVideoWidget::applicationStyleSheet()
{
    return QStringLiteral("QMainWindow {") + kespGREYBACKGROUND
           + QStringLiteral("}QStackWidget #stackWidget {border: 0px solid black;border-radius:5px;"
                            "background-color: black;}QWidget #stackWidget {border: 0px solid black;"
                            "border-radius:5px;background-color: black;}QWidget #logoBox {border: 0px solid black;"
                            "border-radius:5px;background-color: black;}QGroupBox #logoBox {border: 0px solid black;"
                            "border-radius:5px;background-color: black;}QLabel #kespLabel {background-color: black;}"
                            "QGroupBox #playerBox {border: 0px solid black;border-radius:5px;background-color: black;}"
                            "QWidget #playerBox {border: 0px solid black;border-radius:5px;background-color: black;}"
                            "QWidget #controlBox {border-radius:5px;background-color: ")
           + kespGREY + QStringLiteral(";}");
}

void kespCEasyVideoWidget::setLookAndFeel()
{
    qApp->setStyleSheet(applicationStyleSheet());
}

void kespCEasyVideoWidget::init()
{
    {
        kespCScreenService screens;
        m_numberOfScreens = screens.getNumberOfScreens();
        m_primaryScreen = screens.getPrimaryScreen();
        m_secondaryScreen = screens.getSecondaryScreen();
    }

    m_stateModel = new kespCVideoPlayerStateModel(Model::MAINPLAYER);

    m_controlWidget = new kespCEasyPlayerControlWidget(*m_stateModel, this);
    connect(m_controlWidget, &Bar::exportSzeneSignal, this, &kespCEasyVideoWidget::on_exportSzene);

    auto* playerLayout = new QVBoxLayout();
    playerLayout->setContentsMargins(5, 5, 5, 5);

    m_player = new kespCmpvPlayer(*m_stateModel, this, false, false);
    if (kespCTacticWidget* board = m_player->getTacticWidget()) {
        board->setSports(m_sport);
        if (m_controller) {
            m_controller->setTacticWidget(board);
            m_controller->connectTacticControlBar(m_player->getTacticControlBar());
        }
    }
    m_stateModel->addVideoPlayer(*m_player);

    playerLayout->addWidget(m_player, 1);
    connect(m_player, &kespCmpvPlayer::newDrawingObject_signal, this, &kespCEasyVideoWidget::on_newDrawingObject);
    connect(m_player, &kespCmpvPlayer::disablePaint_signal, this, &kespCEasyVideoWidget::disablePaintMode);
    // Closed by the user (close button, Esc), the separate window has given
    // the picture back: the button shows it.
    connect(m_player, &kespCmpvPlayer::sig_separationWindowClose, this,
            [this] { m_controlWidget->updateBeamerIcon(m_player->isPlayerSeparated()); });
    connect(m_stateModel, &Model::sig_statusChanged, m_controlWidget, &Bar::on_statusChange);
    // Played to where its data ends: over, as at the end stop.
    connect(m_player, &kespCmpvPlayer::sig_playbackEnded, m_controlWidget, &Bar::stop);

    m_seekSlider = new kespCSeekSlider(*m_stateModel, this);
    playerLayout->setSpacing(0);
    playerLayout->addWidget(m_seekSlider, 0);

    auto* playerBox = new QGroupBox(this);
    playerBox->setObjectName(QStringLiteral("playerBox"));
    playerBox->setContentsMargins(0, 0, 0, 0);
    playerBox->setLayout(playerLayout);

    auto* controlLayout = new QHBoxLayout();
    controlLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->addWidget(m_controlWidget, 1);
    auto* controlBox = new QGroupBox(this);
    controlBox->setObjectName(QStringLiteral("controlBox"));
    controlBox->setLayout(controlLayout);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(playerBox, 1);
    layout->addWidget(controlBox, 0);

    m_beamerPlayer = nullptr;
    m_paintMode = false;
    m_tacticsMode = false;

    connect(m_controlWidget, &Bar::beamerModeSignal, this, &kespCEasyVideoWidget::toggleBeamerMode);
    connect(m_controlWidget, &Bar::tacticsModeSignal, this, &kespCEasyVideoWidget::toggleTacticsMode);
    connect(m_controlWidget, &Bar::paintModeSignal, this, &kespCEasyVideoWidget::togglePaintMode);
    connect(m_controlWidget, &Bar::stopButtonSignal, this, &kespCEasyVideoWidget::disablePaintMode);
    connect(m_controlWidget, &Bar::stopButtonSignal, this, &kespCEasyVideoWidget::disableTacticsMode);
    connect(m_controlWidget, &Bar::snapShotSignal, m_player, &kespCmpvPlayer::makeSnapShot);
    setContentsMargins(0, 0, 0, 0);
}

QShortcut* kespCEasyVideoWidget::addShortcut(const QKeySequence& key, QObject*,
                                             void (kespCEasyPlayerControlWidget::*slot)())
{
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, m_controlWidget, slot);
    m_shortcuts << shortcut;
    return shortcut;
}

QShortcut* kespCEasyVideoWidget::addShortcut(const QKeySequence& key, void (kespCEasyVideoWidget::*slot)())
{
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, slot);
    m_shortcuts << shortcut;
    return shortcut;
}

void kespCEasyVideoWidget::initShortCuts()
{
    Bar* bar = m_controlWidget;
    addShortcut(QKeySequence(Qt::Key_Space), bar, &Bar::play);
    addShortcut(QKeySequence(Qt::Key_Up), bar, &Bar::increasePlaybackrate);
    addShortcut(QKeySequence(Qt::Key_Down), bar, &Bar::decreasePlaybackrate);
    addShortcut(QKeySequence(Qt::Key_Return), bar, &Bar::setTagBorder);
    addShortcut(QKeySequence(Qt::Key_Backspace), bar, &Bar::resetTagBorder);
    addShortcut(QKeySequence(Qt::Key_Escape), &kespCEasyVideoWidget::escape);
    addShortcut(QKeySequence(Qt::Key_Right), bar, &Bar::seekForward);
    addShortcut(QKeySequence(Qt::Key_Left), bar, &Bar::seekBackward);
    addShortcut(QKeySequence(Qt::Key_M), bar, &Bar::sound);
    addShortcut(QKeySequence(Qt::Key_S), bar, &Bar::makeSnapShot);
    addShortcut(QKeySequence(QStringLiteral("b"), QKeySequence::NativeText), &kespCEasyVideoWidget::toggleBeamerMode);
    addShortcut(QKeySequence(Qt::CTRL + Qt::Key_P), &kespCEasyVideoWidget::togglePaintMode);
    addShortcut(QKeySequence(Qt::Key_P), &kespCEasyVideoWidget::togglePaintMode);
    addShortcut(QKeySequence(Qt::CTRL + Qt::Key_T), &kespCEasyVideoWidget::toggleTacticsMode);
    addShortcut(QKeySequence(Qt::Key_T), &kespCEasyVideoWidget::toggleTacticsMode);
    addShortcut(QKeySequence(Qt::Key_E), bar, &Bar::exportSzene);
    addShortcut(QKeySequence(Qt::Key_F), &kespCEasyVideoWidget::toggleFullscreen);
}

void kespCEasyVideoWidget::connectModifiedToPaintOff(bool on)
{
    disconnect(m_modifiedToPaintOff);
    m_modifiedToPaintOff = QMetaObject::Connection();
    if (on)
        m_modifiedToPaintOff = connect(m_stateModel, &Model::videoWidgetModifiedSignal, this,
                                       &kespCEasyVideoWidget::disablePaintMode);
}

bool kespCEasyVideoWidget::playVideoFile(QString path)
{
    // Only a local file that is there, of a type the program opens, reaches
    // libmpv; the user started the program with it and is told otherwise.
    const QString local = kespOpenableVideoFile(window(), path);
    if (local.isEmpty())
        return false;
    if (m_tacticsMode)
        toggleTacticsMode();
    if (m_paintMode)
        disablePaintMode();
    if (!m_controlWidget || !m_player)
        return false;
    kespCLogService log;
    log.createMessage(kespILogService::INFO, QStringLiteral("Video wird geöffnet: ") + local);
    m_controlWidget->playInputVideoFile(local);
    return true;
}

void kespCEasyVideoWidget::toggleTacticsMode()
{
    if (!m_tacticsMode) {
        if (m_stateModel->getState() == Model::PLAYING)
            m_controlWidget->play();
        m_player->setTacticsMode(true);
        m_controlWidget->updateTacticsIcon(true);
        m_tacticsMode = true;
        return;
    }
    m_player->setTacticsMode(false);
    m_controlWidget->updateTacticsIcon(false);
    m_tacticsMode = false;
    if (m_paintMode && (!m_stateModel->isVideoSet() || m_stateModel->getState() == Model::STOPPED))
        disablePaintMode();
    connectModifiedToPaintOff(false);
    setFocus(Qt::ActiveWindowFocusReason);
    setFocusPolicy(Qt::StrongFocus);
}

void kespCEasyVideoWidget::disableTacticsMode()
{
    if (m_tacticsMode)
        toggleTacticsMode();
}

void kespCEasyVideoWidget::togglePaintMode()
{
    if (!m_paintMode) {
        // Drawing on the tactic board needs no video.
        if (!m_stateModel->isVideoSet() && !m_tacticsMode)
            return;
        if (m_stateModel->getState() == Model::PLAYING)
            m_controlWidget->play();
        const qint64 stillTime = m_player->enablePainting(-1);
        if (m_beamerPlayer) {
            m_beamerPlayer->enablePainting(stillTime);
            m_player->setBeamerGraphicsPaint(m_beamerPlayer->getPaintWidget());
        }
        m_controlWidget->updatePaintIcon(true);
        m_stateModel->setPaintModeActiveFlag(true);
        m_paintMode = true;
        connectModifiedToPaintOff(true);
        // The drawing keys act while the focus is inside the player (the
        // window's shortcuts on those keys step aside meanwhile); a click
        // elsewhere in the view passes the focus back there.
        if (QWidget* container = m_player->videoWidget()) {
            setFocusProxy(container);
            if (!container->isAncestorOf(QApplication::focusWidget()))
                container->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    endPaintingInPlayers();
    m_paintMode = false;
    setFocusProxy(nullptr);
    connectModifiedToPaintOff(false);
}

// Drawing ends in the player and the separate one; the icon and the model follow.
void kespCEasyVideoWidget::endPaintingInPlayers()
{
    if (m_beamerPlayer) {
        m_player->removeBeamerPaintWidget();
        m_beamerPlayer->disablePainting();
    }
    m_player->disablePainting();
    m_controlWidget->updatePaintIcon(false);
    m_stateModel->setPaintModeActiveFlag(false);
}

void kespCEasyVideoWidget::disablePaintMode()
{
    setFocusProxy(nullptr);
    if (m_stateModel->isPaintModeActive()) {
        endPaintingInPlayers();
        clearFocus();
        setFocus(Qt::OtherFocusReason);
        activateWindow();
    }
    m_player->disablePainting();
    m_controlWidget->updatePaintIcon(false);
    m_paintMode = false;
    connectModifiedToPaintOff(false);
}

void kespCEasyVideoWidget::toggleBeamerMode()
{
    m_player->togglePlayerSeparation();
    m_controlWidget->updateBeamerIcon(m_player->isPlayerSeparated());
}

void kespCEasyVideoWidget::escape()
{
    // While the separate window shows, Esc is the way back from it, also
    // when the main window has the keyboard (the separate one is shown
    // without taking it); the marked scene stays.
    if (m_player->isPlayerSeparated()) {
        m_player->closeSeparationWindow();
        return;
    }
    m_controlWidget->resetTagBorder();
}

void kespCEasyVideoWidget::toggleFullscreen()
{
}

void kespCEasyVideoWidget::shortCutRemoteSlot(QKeyEvent* event)
{
    if (!event)
        return;
    switch (event->key()) {
    case Qt::Key_Space: m_controlWidget->play(); break;
    case Qt::Key_B: toggleBeamerMode(); break;
    case Qt::Key_M: m_controlWidget->sound(); break;
    case Qt::Key_P: togglePaintMode(); break;
    case Qt::Key_S: m_controlWidget->makeSnapShot(); break;
    case Qt::Key_T: toggleTacticsMode(); break;
    case Qt::Key_Left: m_controlWidget->seekBackward(); break;
    case Qt::Key_Up: m_controlWidget->increasePlaybackrate(); break;
    case Qt::Key_Right: m_controlWidget->seekForward(); break;
    case Qt::Key_Down: m_controlWidget->decreasePlaybackrate(); break;
    default: break;
    }
}

void kespCEasyVideoWidget::wheelEvent(QWheelEvent* e)
{
    // Ctrl alone is left for zooming; any other combination scrubs.
    if (e->modifiers() == Qt::ControlModifier)
        return;
    const double d = e->angleDelta().y();
    qDebug() << "deg:" << d;
    m_stateModel->scaleCurrentPlaybackTime(d);
}

void kespCEasyVideoWidget::on_newDrawingObject(kespIDrawingObject* object)
{
    if (!m_drawings)
        m_drawings = new QList<kespIDrawingObject*>();
    m_drawings->append(object);
}

void kespCEasyVideoWidget::on_exportSzene(qint64 start, qint64 end)
{
    kespIVideo* video = m_stateModel->getCurrentVideo();
    if (!video)
        return;
    auto* element = new kespCTagElement(video, new kespCTagId(1), start, end, new QList<kespICategory*>(),
                                        QString(), false);
    if (m_drawings) {
        // A drawing handed to the scene is the scene's from now on: left in
        // the list, a second export started meanwhile would take it as well,
        // and both scenes would free it.
        const QList<kespIDrawingObject*> drawings = *m_drawings;
        for (kespIDrawingObject* d : drawings) {
            if (d->getVideo() && d->getVideo()->getVideoFilePath() == video->getVideoFilePath()
                && d->getStartTime() < end && d->getStartTime() + d->getDuration() > start
                && element->addDrawingObject(d))
                m_drawings->removeAll(d);
        }
    }
    auto* playlist = new kespCPlaylist(0, QString(), video, new QList<kespITagElement*>{element});

    auto* run = new ExportRun;
    run->element = element;
    run->playlist = playlist;

    // The dialog remembers the user's choices in the main configuration.
    kespCExportWidget dialog(playlist, m_dataModel ? m_dataModel->getKespConfig() : nullptr, nullptr);
    const int answer = dialog.exec();
    // The keys go to the main window again once the dialog is gone.
    window()->activateWindow();
    if (answer != QDialog::Accepted || dialog.addPlaylistToExportVideo()) {
        freeRunData(run);
        delete run;
        return;
    }
    run->target = dialog.getExportVideoFile();
    const qint64 expected = dialog.updateExportVideoTime();

    run->service = new kespCStableExportService(playlist, run->target, -1, -1, QString(), QString(), false);
    run->progress = new kespCExportProgressWidget(run->target, playlist, expected, dialog.getExportVideoFormat(),
                                                  nullptr);
    kespCStableExportService* service = run->service;
    kespCExportProgressWidget* progress = run->progress;
    m_exports << run;

    connect(service, &kespCStableExportService::incrementExportProgress, progress,
            &kespCExportProgressWidget::incrementProgressValue);
    // Directly: the worker reads the flag between its steps without always
    // running its event queue first, so a queued request could come too late.
    connect(progress, &QDialog::rejected, service, &kespCStableExportService::cancelExport, Qt::DirectConnection);
    run->thread = new QThread(nullptr);
    service->moveToThread(run->thread);
    connect(run->thread, &QThread::started, service, &kespCStableExportService::startExportProcess);
    // Directly: the thread object lives here, and a queued quit would never
    // come while this thread waits for the export's end (at shutdown).
    connect(service, &kespCStableExportService::finishedSignal, run->thread, &QThread::quit, Qt::DirectConnection);
    // The queued calls below may come after the run was stopped and freed
    // (the end of the view runs events while drawing ends): only a run
    // still listed is touched.
    connect(service, &kespCStableExportService::deliveredSignal, this, [this, run](const QString& file) {
        if (m_exports.contains(run))
            run->delivered = file;
    });
    connect(service, &kespCStableExportService::successSignal, this, &kespCEasyVideoWidget::exportSuccessPopup);
    connect(service, &kespCStableExportService::failSignal, this, &kespCEasyVideoWidget::exportFailPopup);
    // The service goes once its thread has ended, then what it read; the
    // progress dialog stays until the user has closed its result.
    connect(run->thread, &QThread::finished, this, [this, run] {
        if (m_exports.contains(run))
            exportThreadEnded(run);
    });
    connect(progress, &QDialog::finished, this, [this, run] {
        if (!m_exports.contains(run))
            return;
        window()->activateWindow();
        finishRunIfDone(run);
    });

    progress->show();
    run->thread->start(QThread::InheritPriority);
}

kespCEasyVideoWidget::ExportRun* kespCEasyVideoWidget::runOf(QObject* service) const
{
    for (ExportRun* run : m_exports) {
        if (run->service && run->service == service)
            return run;
    }
    return nullptr;
}

void kespCEasyVideoWidget::exportSuccessPopup()
{
    ExportRun* run = runOf(sender());
    if (!run)
        return;
    const QString file = run->delivered.isEmpty() ? run->target : run->delivered;
    // The program has begun to end and took the file back: the user never
    // hears of it.
    if (!kespCSafePaths::announceDelivery(file))
        return;
    run->outcomeShown = true;
    kespCLogService log;
    log.createMessage(kespILogService::INFO, QStringLiteral("Exportvideo erstellt: ") + file);
    if (run->progress) {
        // The folder too: when the chosen one could not be written, the
        // file went to another, which the user would otherwise not find.
        const QFileInfo info(file);
        run->progress->showMessage(tr("ExportVideo wurde erfolgreich erstellt.") + QStringLiteral("\n")
                                   + info.fileName() + QStringLiteral("\n") + tr("im Ordner ")
                                   + QDir::toNativeSeparators(info.absolutePath()));
        run->progress->show();
        run->progress->raise();
    }
}

void kespCEasyVideoWidget::exportFailPopup()
{
    ExportRun* run = runOf(sender());
    if (!run)
        return;
    run->outcomeShown = true;
    kespCLogService log;
    log.createMessage(kespILogService::WARNING, QStringLiteral("Export ohne Exportvideo beendet: ") + run->target);
    if (run->progress) {
        run->progress->showFailMessage(kespCStableExportService::failureCauseText(run->service->failureCause()));
        run->progress->show();
        run->progress->raise();
    }
}

void kespCEasyVideoWidget::exportThreadEnded(ExportRun* run)
{
    if (!run->service)
        return;
    run->thread->wait();
    delete run->service;
    run->service = nullptr;
    delete run->thread;
    run->thread = nullptr;
    freeRunData(run);
    if (!run->outcomeShown && run->progress) {
        run->outcomeShown = true;
        run->progress->showFailMessage();
        run->progress->show();
    }
    finishRunIfDone(run);
}

void kespCEasyVideoWidget::freeRunData(ExportRun* run)
{
    // Drawings handed to the scene go with it.
    delete run->playlist;
    run->playlist = nullptr;
    delete run->element;
    run->element = nullptr;
}

void kespCEasyVideoWidget::finishRunIfDone(ExportRun* run)
{
    if (run->service || !run->outcomeShown || (run->progress && run->progress->isVisible()))
        return;
    m_exports.removeAll(run);
    if (run->progress)
        run->progress->deleteLater();
    delete run;
}

void kespCEasyVideoWidget::stopExports()
{
    const QList<ExportRun*> runs = m_exports;
    m_exports.clear();
    for (ExportRun* run : runs) {
        if (run->service) {
            // The cancel kills the running child; the service then cleans
            // its folder and returns. Its thread is told to end as well, for
            // a run that ended before the quit was connected to it.
            run->service->cancelExport();
            run->thread->quit();
            if (!run->thread->wait(EXPORT_STOP_WAIT_MS)) {
                // Leave the service to its thread rather than hang the end
                // of the program; its child has been killed already.
                kespCLogService log;
                log.createMessage(kespILogService::WARNING,
                                  QStringLiteral("Export endet nicht, Programm endet trotzdem: ") + run->target);
                delete run->progress;
                delete run;
                continue;
            }
            delete run->service;
            delete run->thread;
        }
        freeRunData(run);
        delete run->progress;
        delete run;
    }
}
