/*
 * Stacks the render widget, a still page and the tactics board, and runs the drawing mode above
 * them. enablePainting clears what an earlier drawing left, grabs a still at the model's time,
 * lays a new drawing view over it and wires it to the drawing bar; disablePainting takes all this
 * down again. Saving, closing and deleting are reported to the owner by signals. Grabbed frames
 * are files in the temp folder, tracked by time so that they can be removed. While drawing, the
 * tool keys belong to this widget, and window shortcuts on the same keys are disabled until the
 * drawing shortcuts are deleted.
 */
#include "kespCmpvVideoWidget.h"

#include "kespCAnimationRecorder.h"
#include "kespCDrawMainControlBar.h"
#include "kespCDrawingVideoOverlay.h"
#include "kespCFrameVideoOverlay.h"
#include "kespCProcess.h"
#include "kespCScreenShotService.h"
#include "kespCTacticControlBar.h"
#include "kespCTacticWidget.h"
#include "kespCVideoPlayerStateModel.h"
#include "kespCmpvCore.h"
#include "kespIDrawingObject.h"
#include "kespIPathConfig.h"
#include "kespIVideo.h"
#include "kespPlayerNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

// Used directly as indexes into m_stack. They fit once the render widget sits at 0.
enum Page { VIDEO_PAGE = 0, STILL_PAGE = 1, BOARD_PAGE = 2 };

// Tool group of the drawing bar for each drawing key, in the order the keys
// are tested; -1: the bar's animation start.
struct DrawingKey
{
    Qt::Key key;
    int toolGroup;
};
const DrawingKey DRAWING_KEYS[] = {{Qt::Key_T, 50}, {Qt::Key_S, 40}, {Qt::Key_M, 70}, {Qt::Key_C, 60},
                                   {Qt::Key_H, 10}, {Qt::Key_L, 20}, {Qt::Key_A, -1}};
// The order in which the shortcuts are made.
const Qt::Key CREATION_ORDER[] = {Qt::Key_T, Qt::Key_S, Qt::Key_L, Qt::Key_H, Qt::Key_C, Qt::Key_M, Qt::Key_A};

} // namespace

kespCmpvVideoWidget::kespCmpvVideoWidget(kespCVideoPlayerStateModel* model, QWidget* parent, bool mirror)
    : QWidget(parent), m_model(model), m_mirror(mirror)
{
    setFocusPolicy(Qt::StrongFocus);
    init();
    // A mirror has neither bar, so m_drawBar and m_tacticBar stay null there and code shared by
    // both kinds has to test them.
    if (!m_mirror) {
        initDrawControlBar();
        initTacticControlBar();
    }
}

kespCmpvVideoWidget::~kespCmpvVideoWidget()
{
    deleteRecorder();
    // The grabbed frames are ours; nothing else removes them.
    removeGrabbedFrames();
    if (!m_stillFile.isEmpty())
        QDir().remove(m_stillFile);
    // The silenced shortcuts belong to windows that can outlive this widget; without this their
    // keys would stay dead.
    restoreWindowShortcuts();
}

void kespCmpvVideoWidget::init()
{
    m_stillPage = new QLabel(this);
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setObjectName(QStringLiteral("stackWidget"));
    // The stack is still empty, so this page lands at 0 and the board behind it at 1. Inserting
    // the render widget at 0 later moves them to 1 and 2, the values of Page.
    m_stack->insertWidget(STILL_PAGE, m_stillPage);
    addTacticBoard();
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack, 1);
    setLayout(layout);
    m_stack->setCurrentIndex(VIDEO_PAGE); // no layers yet
}

void kespCmpvVideoWidget::addTacticBoard()
{
    if (m_tacticBoard || !m_stack)
        return;
    m_tacticBoard = new kespCTacticWidget(this);
    m_stack->insertWidget(BOARD_PAGE, m_tacticBoard);
}

void kespCmpvVideoWidget::initDrawControlBar()
{
    m_drawBar = new kespCDrawMainControlBar(static_cast<kespCDrawMainControlBar::FUNCTIONALITY>(m_barFunctionality),
                                            static_cast<kespCDrawMainControlBar::CONTROLLAY>(m_barLayout), this);
    m_drawBar->hide();
    // Makes placeDrawBar centre the new bar the first time; after that its position along the edge
    // is kept.
    m_barPlaced = false;
    // The bar is connected to this widget rather than to the drawing view, because enablePainting
    // makes a new view each time while the bar stays.
    connect(m_drawBar, &kespCDrawMainControlBar::graphicsModeSelection, this, &kespCmpvVideoWidget::setGraphicsMode);
    connect(m_drawBar, &kespCDrawMainControlBar::colorModeSelection, this, &kespCmpvVideoWidget::setGraphicsColor);
    connect(m_drawBar, &kespCDrawMainControlBar::lineStyleSelection, this,
            &kespCmpvVideoWidget::setGraphicsLineStyle);
    connect(m_drawBar, &kespCDrawMainControlBar::penSizeSelection, this, &kespCmpvVideoWidget::setGraphicsPenSize);
    connect(m_drawBar, &kespCDrawMainControlBar::undoDrawing_click, this, &kespCmpvVideoWidget::undoDrawing);
    connect(m_drawBar, &kespCDrawMainControlBar::clearDrawing_click, this, &kespCmpvVideoWidget::clearDrawing);
    connect(m_drawBar, &kespCDrawMainControlBar::closeDrawing_click, this, &kespCmpvVideoWidget::on_closeDrawing);
    connect(m_drawBar, &kespCDrawMainControlBar::saveDrawing_click, this, &kespCmpvVideoWidget::on_saveDrawing);
    connect(m_drawBar, &kespCDrawMainControlBar::animation_start, this,
            &kespCmpvVideoWidget::on_startAnimationRecording);
}

void kespCmpvVideoWidget::initTacticControlBar()
{
    if (m_tacticBar)
        return;
    m_tacticBar = new kespCTacticControlBar(this);
    m_tacticBar->hide();
    // The bar slides in over the board's left edge; the board leaves it room.
    if (m_tacticBoard)
        m_tacticBoard->setControlBar(m_tacticBar);
}

int kespCmpvVideoWidget::currentPage() const
{
    return m_stack->currentIndex();
}

void kespCmpvVideoWidget::showPage(int page)
{
    m_stack->setCurrentIndex(page);
    // The stack raises the page it shows above its other children: the
    // still, a shown drawing and the drawing view lie above whatever page
    // is current, so they go back on top.
    for (QWidget* above : {static_cast<QWidget*>(m_frameOverlay.data()), static_cast<QWidget*>(m_drawingOverlay.data()),
                           static_cast<QWidget*>(m_drawView.data())}) {
        // enablePainting can also make the drawing view a child of this widget instead of the
        // stack; such a view is not among the stack's children and is left alone.
        if (above && above->parentWidget() == m_stack)
            above->raise();
    }
}

// ---------------------------------------------------------------------------
// Render widget

void kespCmpvVideoWidget::setMpvWidgetInterface(kespCmpvWidgetInterface* widget)
{
    if (!widget)
        return;
    m_mpvWidget = widget;
    m_stack->insertWidget(VIDEO_PAGE, widget->self());
    // Returns to the page noted by clearMpvWidgetInterface, so exchanging the render widget while
    // the board is up leaves the board up. The note is good for one use.
    showPage(m_pageForNextRenderWidget);
    m_pageForNextRenderWidget = VIDEO_PAGE;
    // By name: the render widget is known only through its interface.
    if (!connect(widget->self(), SIGNAL(sig_deleteAnimation(kespCDrawingAnimation*)), this,
                 SLOT(on_deleteAnimation(kespCDrawingAnimation*))))
        qWarning("render widget without sig_deleteAnimation: the delete button of an animation does nothing");
    // Forgetting the window makes connectScreenChange connect the new render widget even if the
    // window is still the same.
    m_screenWindow = nullptr;
    connectScreenChange();
}

bool kespCmpvVideoWidget::clearMpvWidgetInterface()
{
    if (m_mpvWidget) {
        QWidget* w = m_mpvWidget->self();
        // Read before the removal, because taking out index 0 shifts the other pages down by one.
        m_pageForNextRenderWidget = currentPage();
        // Removes the widget from the stack without deleting it; that remains the caller's task.
        m_stack->removeWidget(w);
        disconnect(w, nullptr, this, nullptr);
        if (m_screenWindow)
            disconnect(m_screenWindow, nullptr, w, nullptr);
    }
    m_screenWindow = nullptr;
    m_mpvWidget = nullptr;
    return true;
}

void kespCmpvVideoWidget::connectScreenChange()
{
    // The window exists as a native window only once it has been shown; the
    // show event tries again, so that a move between screens of another
    // pixel ratio always resizes the framebuffer.
    if (!m_mpvWidget)
        return;
    QWindow* handle = window()->windowHandle();
    // The show event leads here each time the widget is shown. A second connection to the same
    // window would run the slot twice for one screen change.
    if (!handle || handle == m_screenWindow)
        return;
    // After a move into another window, the old one must no longer resize the framebuffer.
    if (m_screenWindow)
        disconnect(m_screenWindow, nullptr, m_mpvWidget->self(), nullptr);
    m_screenWindow = handle;
    if (!connect(handle, SIGNAL(screenChanged(QScreen*)), m_mpvWidget->self(), SLOT(on_screenChanged())))
        qWarning("render widget without on_screenChanged: a move to another screen keeps the old framebuffer size");
}

void kespCmpvVideoWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    connectScreenChange();
}

void kespCmpvVideoWidget::showKespLogo(bool yes)
{
    showPage(yes ? VIDEO_PAGE : STILL_PAGE);
}

void kespCmpvVideoWidget::showAnimationPic(kespCDrawingAnimation* animation, bool yes)
{
    Q_UNUSED(yes)
    if (!m_mpvWidget)
        return;
    // The animation belongs to the running video; on the still page or the board, nullptr takes it
    // off the render widget.
    m_mpvWidget->setAnimation(currentPage() == VIDEO_PAGE ? animation : nullptr);
}

// ---------------------------------------------------------------------------
// Frames

QPixmap kespCmpvVideoWidget::cloneCurrentVideoFrame(qint64 t, bool unused)
{
    Q_UNUSED(unused)
    kespIVideo* video = m_model ? m_model->getCurrentVideo() : nullptr;
    // A null pixmap means there is no still; showFrameOverlay turns it into an empty size.
    if (!video || video->getVideoFileName().isEmpty())
        return QPixmap();
    const QString folder = kespCStdTempFolderConfig::getInstance()->getPath();
    // Video name and time make up the file name, for example a.mp4_frame_1500.jpg, so asking again
    // for the same frame leads to the same file.
    const QString path = folder + QStringLiteral("/") + video->getVideoFileName() + QStringLiteral("_frame_")
                         + QString::number(t) + QStringLiteral(".jpg");
    m_stillFile = path;

    // A mirror uses a picture that is already on disk instead of running ffmpeg again for the same
    // frame.
    if (m_mirror && QFileInfo::exists(path)) {
        if (!m_grabbedFrames.contains(t))
            m_grabbedFrames.insert(t, path);
        return QPixmap(path);
    }

    // Noted before the grab, so that whatever a failed grab leaves behind is removed as well.
    m_grabbedFrames.insert(t, path);
    bool grabbed = kespCStdTempFolderConfig::ensureFolder(folder);
    if (grabbed) {
        // ffmpeg runs while the window waits, bounded by the service.
        kespCScreenShotService grab(path, video, t);
        grabbed = grab.captureScreenShotToFile(path);
    }
    QPixmap frame(path);
    // A grab that reports success but leaves a file that cannot be read as a picture counts as
    // failed too.
    if (!grabbed || frame.isNull()) {
        // The program is ending: nobody is left to read a notice.
        if (kespChildProcessesStopped())
            return QPixmap();
        // The service has logged why.
        kespShowPlayerNotice(this, tr("Das Standbild für die Zeichnung konnte nicht erstellt werden."));
        return QPixmap();
    }
    return frame;
}

// Shows the still at a positive timestamp and moves the model there; 0 or less means the model's
// accurate playback time, and the model is not moved. m_drawingTime keeps the time used. The
// result is the size of the still, or 0 x 0 if there is none.
QSize kespCmpvVideoWidget::showFrameOverlay(qint64 timestamp)
{
    QPixmap frame;
    if (timestamp > 0) {
        m_drawingTime = timestamp;
        if (m_model)
            m_model->setCurrentPlayBackTime(timestamp);
        frame = cloneCurrentVideoFrame(m_drawingTime);
    } else {
        m_drawingTime = m_model ? m_model->getAccuratePlaybackTime() : 0;
        frame = cloneCurrentVideoFrame(m_drawingTime);
    }
    if (frame.isNull()) {
        // Nothing to show: no label of no size over the page.
        delete m_frameOverlay;
        m_frameOverlay = nullptr;
        return QSize(0, 0);
    }
    // An existing overlay gets the new picture and is not remade, since a newly made child would
    // lie above the drawing view.
    if (m_frameOverlay)
        m_frameOverlay->setPix(frame);
    else
        m_frameOverlay = new kespCFrameVideoOverlay(frame, frame.size(), m_stack);
    return frame.size();
}

void kespCmpvVideoWidget::removeGrabbedFrames()
{
    for (const QString& file : qAsConst(m_grabbedFrames))
        QDir().remove(file);
    m_grabbedFrames.clear();
}

QStringList kespCmpvVideoWidget::grabbedFrameFiles() const
{
    return m_grabbedFrames.values();
}

// Removes the files and the overlay together, while removeGrabbedFrames() leaves the picture on
// screen.
void kespCmpvVideoWidget::clearFrameOverlay()
{
    removeGrabbedFrames();
    if (!m_stillFile.isEmpty())
        QDir().remove(m_stillFile);
    m_stillFile.clear();
    delete m_frameOverlay;
    m_frameOverlay = nullptr;
}

void kespCmpvVideoWidget::clearDrawingOverlay()
{
    delete m_drawingOverlay;
    m_drawingOverlay = nullptr;
    clearFrameOverlay();
    // Without its still the page has nothing to show, so the video returns. The board is left as
    // it is.
    if (currentPage() == STILL_PAGE)
        showPage(VIDEO_PAGE);
}

bool kespCmpvVideoWidget::isDrawingOverlay() const
{
    return m_drawingOverlay != nullptr;
}

// ---------------------------------------------------------------------------
// Drawing mode

qint64 kespCmpvVideoWidget::enablePainting(qint64 time)
{
    // The argument has no effect; the still is taken at the model's time and that time is
    // returned. The method first clears away any earlier drawing, so it may be called while
    // drawing is on, as setTactics does.
    Q_UNUSED(time)
    delete m_drawingOverlay;
    m_drawingOverlay = nullptr;
    clearFrameOverlay();
    if (currentPage() == STILL_PAGE)
        showPage(VIDEO_PAGE);
    deleteDrawView();
    // On the board the page stays, because the drawing goes over the board itself.
    if (currentPage() != BOARD_PAGE)
        showPage(STILL_PAGE);
    deleteRecorder();

    const QSize size = showFrameOverlay(m_model ? m_model->getCurrentPlayBackTime() : 0);
    // Without a still, for lack of a video or after a failed grab, the view takes the board's size
    // and becomes a child of this widget. Otherwise it takes the still's size and lies in the
    // stack.
    if (size.isEmpty() && m_tacticBoard)
        m_drawView = new kespCQtAVGraphicsPaint(m_tacticBoard->size(), this, m_mirror);
    else
        m_drawView = new kespCQtAVGraphicsPaint(size, m_stack, m_mirror);
    // The still's own time: the player-move tool cuts its pictures from the
    // frame file of exactly that time.
    m_drawView->setCurrentVideoInfos(m_model ? m_model->getCurrentVideo() : nullptr, m_drawingTime);
    m_drawView->show();
    m_drawView->raise();
    // On the board the still was needed just for its size and time; left there it would cover the
    // board.
    if (currentPage() == BOARD_PAGE && m_frameOverlay)
        clearFrameOverlay();

    if (m_drawBar) {
        // Drawing may already be on; the old shortcuts go first so that no key gets two.
        deleteDrawingShortcuts();
        initDrawingShortCuts();
        m_drawBar->setAnimationModeReady(false);
        m_drawBar->show();
        m_stackSizeConnection = connect(m_drawView.data(), &kespCQtAVGraphicsPaint::stackSizeChange, m_drawBar,
                                        &kespCDrawMainControlBar::updateStackSize);
        m_grabbingConnection = connect(m_drawView.data(), &kespCQtAVGraphicsPaint::triggerMouseGrabbing, m_drawBar,
                                       &kespCDrawMainControlBar::enableMouseGrabbing);
        // The view is new on each call, so it takes over the colour, line style, pen size and tool
        // currently set in the bar.
        m_drawView->setGraphicsColor(m_drawBar->getCurrentColor());
        m_drawView->setGraphicsLineStyle(m_drawBar->getCurrentLineStyle());
        m_drawView->setGraphicsPenSize(m_drawBar->getCurrentPenSize());
        m_drawView->setGraphicsMode(m_drawBar->getCurrentMode());
        placeDrawBar();
        // The view has just been raised and may be a sibling of the bar, so the bars have to be
        // raised after it to stay within reach.
        m_drawBar->raise();
    }
    if (m_tacticBar && m_tacticBar->isVisible())
        m_tacticBar->raise();
    m_painting = true;
    return m_drawingTime;
}

void kespCmpvVideoWidget::placeDrawBar()
{
    // A child outside the layout keeps the size it was made with until told.
    m_drawBar->adjustSize();
    const int W = width();
    const int H = height();
    const int w = m_drawBar->width();
    const int h = m_drawBar->height();
    QPoint from;
    QPoint to;
    // Layout 1 puts the bar at the right edge, any other value at the top. In a 1000 x 600 widget
    // a 60 x 300 bar gets y = 300 - 150 = 150 and goes from (1000, 150) to (940, 150).
    if (m_barLayout == 1) {
        const int y = m_barPlaced ? m_drawBar->y() : H / 2 - h / 2;
        from = QPoint(W, y);
        to = QPoint(W - w, y);
    } else {
        const int x = m_barPlaced ? m_drawBar->x() : W / 2 - w / 2;
        from = QPoint(x, -h);
        to = QPoint(x, 0);
    }
    m_barPlaced = true;
    auto* slide = new QPropertyAnimation(m_drawBar, "pos");
    // With a duration of 0 the bar is at its end position at once.
    slide->setDuration(0);
    slide->setStartValue(from);
    slide->setEndValue(to);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void kespCmpvVideoWidget::deleteDrawView()
{
    if (!m_drawView)
        return;
    // Cut before clearImage(), so that changes caused by the clearing no longer reach the bar.
    disconnect(m_stackSizeConnection);
    disconnect(m_grabbingConnection);
    m_drawView->clearImage();
    // The view's pending repaints go before it does.
    QCoreApplication::processEvents();
    delete m_drawView.data();
    m_drawView = nullptr;
}

void kespCmpvVideoWidget::deleteRecorder()
{
    delete m_recorder;
    m_recorder = nullptr;
}

// Ends the drawing mode without emitting closeDrawing itself, so the owner can call it in answer
// to that signal without a loop. If the board is showing, it stays.
void kespCmpvVideoWidget::disablePainting()
{
    if (m_model)
        m_model->setAnimationRecording(false);
    if (currentPage() != BOARD_PAGE)
        showPage(VIDEO_PAGE);
    if (m_drawBar) {
        m_drawBar->hide();
        if (currentPage() != BOARD_PAGE)
            showPage(VIDEO_PAGE);
        hideDrawControlBar();
    } else {
        deleteDrawView();
        m_painting = false;
    }
    deleteDrawingShortcuts();
    clearFrameOverlay();
    if (currentPage() != BOARD_PAGE)
        showPage(VIDEO_PAGE);
}

// Removes the view and ends painting, but leaves the still, its files and the shortcuts, which
// disablePainting clears itself.
void kespCmpvVideoWidget::hideDrawControlBar()
{
    deleteDrawView();
    if (m_drawBar) {
        m_drawBar->hide();
        m_drawBar->uncheckAll();
    }
    m_painting = false;
}

void kespCmpvVideoWidget::setTactics(bool on)
{
    // Fewer than three pages means there is no render widget, and then BOARD_PAGE is not a valid
    // index.
    if (!m_tacticBoard || m_stack->count() < 3)
        return;
    if (on) {
        showPage(BOARD_PAGE);
        if (m_tacticBar) {
            m_tacticBar->show();
            const int w = m_tacticBar->width();
            const int h = m_tacticBar->height();
            // The bar is centred on the parent's height: with P = 600 and h = 200 it slides in at
            // y = 300 - 100 = 200, from just outside the left edge to x = 0.
            const int P = parentWidget() ? parentWidget()->height() : height();
            auto* slide = new QPropertyAnimation(m_tacticBar, "pos");
            slide->setDuration(100);
            slide->setStartValue(QPoint(-w, P / 2 - h / 2));
            slide->setEndValue(QPoint(0, P / 2 - h / 2));
            slide->start(QAbstractAnimation::DeleteWhenStopped);
            m_tacticBar->raise();
        }
        // The page has changed under a running drawing, so the mode is set up again, this time for
        // the board.
        if (m_painting)
            enablePainting(-1);
        return;
    }
    // Switching off does nothing unless the board is showing, so a still page in use is not
    // replaced by the video.
    if (currentPage() != BOARD_PAGE)
        return;
    if (m_tacticBar)
        m_tacticBar->hide();
    // Runs while the board is still the current page, so a disablePainting called directly from
    // closeDrawing keeps it; the change to the video follows below.
    if (m_painting)
        on_closeDrawing();
    showPage(VIDEO_PAGE);
}

// ---------------------------------------------------------------------------
// Drawing keys

QList<QKeySequence> kespCmpvVideoWidget::drawingShortcutKeys()
{
    QList<QKeySequence> keys;
    for (Qt::Key key : CREATION_ORDER)
        keys.append(QKeySequence(key));
    return keys;
}

void kespCmpvVideoWidget::initDrawingShortCuts()
{
    for (const QKeySequence& key : drawingShortcutKeys())
        connect(addDrawingShortcut(key), &QShortcut::activated, this, &kespCmpvVideoWidget::on_shortCutActivated);
}

QShortcut* kespCmpvVideoWidget::addDrawingShortcut(const QKeySequence& key)
{
    auto* shortcut = new QShortcut(key, this);
    // The key works only while the focus is in this widget or one of its children.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(false);
    // Must come before silenceWindowShortcuts, which spares what is in this list. The new shortcut
    // is itself found among the window's children and would otherwise be disabled at once.
    m_drawingShortcuts.append(shortcut);
    silenceWindowShortcuts(key);
    return shortcut;
}

void kespCmpvVideoWidget::deleteDrawingShortcuts()
{
    for (QShortcut* shortcut : qAsConst(m_drawingShortcuts)) {
        shortcut->setEnabled(false);
        delete shortcut;
    }
    m_drawingShortcuts.clear();
    // Done after the widget's own shortcuts are gone, so that at no moment two live shortcuts
    // share a key.
    restoreWindowShortcuts();
}

void kespCmpvVideoWidget::silenceWindowShortcuts(const QKeySequence& key)
{
    // Two shortcuts on one key, both in reach, make Qt report the key as
    // ambiguous and trigger neither: the tool keys would be dead while
    // drawing. The windows' own shortcuts on those keys (sound, snapshot,
    // tactics ...) step aside until drawing ends.
    QList<QWidget*> windows;
    // Climbs from the own window to the window of its parent and so on, until a window has no
    // parent. A window opened on top of a main window thus silences the keys in both.
    for (QWidget* w = this; w; w = w->window()->parentWidget()) {
        if (!windows.contains(w->window()))
            windows.append(w->window());
    }
    for (QWidget* window : qAsConst(windows)) {
        const QList<QShortcut*> all = window->findChildren<QShortcut*>();
        for (QShortcut* other : all) {
            // Shortcuts that are already disabled are left out, so restoring later does not switch
            // on one that somebody else had turned off.
            if (m_drawingShortcuts.contains(other) || !other->isEnabled() || other->key() != key)
                continue;
            other->setEnabled(false);
            m_silencedShortcuts.append(other);
        }
    }
}

void kespCmpvVideoWidget::restoreWindowShortcuts()
{
    for (const QPointer<QShortcut>& other : qAsConst(m_silencedShortcuts)) {
        // A window may have deleted its shortcut during the drawing; the QPointer is null then.
        if (other)
            other->setEnabled(true);
    }
    m_silencedShortcuts.clear();
}

void kespCmpvVideoWidget::on_shortCutActivated()
{
    if (!m_drawBar)
        return;
    auto* shortcut = qobject_cast<QShortcut*>(sender());
    // A direct call has no sender, and a shortcut no longer in the list does not count; both end
    // here.
    if (!shortcut || !m_drawingShortcuts.contains(shortcut))
        return;
    for (const DrawingKey& entry : DRAWING_KEYS) {
        if (shortcut->key() != QKeySequence(entry.key))
            continue;
        // Key T acts like a click on tool group 50, while A with its -1 starts the animation.
        if (entry.toolGroup < 0)
            m_drawBar->on_startAnimation();
        else
            m_drawBar->buttonClickedSlot(entry.toolGroup);
        return;
    }
}

// ---------------------------------------------------------------------------
// Slots fed by the drawing bar

void kespCmpvVideoWidget::setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE mode)
{
    // The bar can send a choice while no view exists. It is dropped here, in the setters below as
    // well, since enablePainting reads the bar's state for the next view.
    if (m_drawView)
        m_drawView->setGraphicsMode(mode);
}

void kespCmpvVideoWidget::setGraphicsColor(QColor color)
{
    if (m_drawView)
        m_drawView->setGraphicsColor(color);
}

void kespCmpvVideoWidget::setGraphicsLineStyle(Qt::PenStyle style)
{
    if (m_drawView)
        m_drawView->setGraphicsLineStyle(style);
}

void kespCmpvVideoWidget::setGraphicsPenSize(int size)
{
    if (m_drawView)
        m_drawView->setGraphicsPenSize(size);
}

void kespCmpvVideoWidget::undoDrawing()
{
    if (m_drawView)
        m_drawView->undoDrawing(true);
}

void kespCmpvVideoWidget::clearDrawing()
{
    if (m_drawView)
        m_drawView->clearImage();
    // The still stays on screen.
    removeGrabbedFrames();
}

void kespCmpvVideoWidget::on_saveDrawing()
{
    removeGrabbedFrames();
    // Storing needs a selected tag element; without one nothing is saved and just the recording
    // flag is cleared.
    if (m_model && m_model->getCurrentSelectedTagElement() && m_drawBar) {
        // One recorder stores the items once, as a still drawing of the scene.
        deleteRecorder();
        m_recorder = new kespCAnimationRecorder(m_model, kespIVideoPlayer::MPV, m_drawView, false);
        m_recorder->on_saveDrawing();
        if (kespCDrawingAnimation* drawing = m_recorder->getDrawingAnimation()) {
            // Emitted while the recorder that supplied the drawing still exists; it is closed and
            // deleted afterwards.
            emit sig_saveDrawingAnimation(drawing);
            m_recorder->on_closeAnimationRecording();
            deleteRecorder();
            return;
        }
        deleteRecorder();
    }
    if (m_model)
        m_model->setAnimationRecording(false);
}

// Cancels a running recording without sending a drawing. View, bar and still are not touched here:
// the receiver of closeDrawing has to end the mode.
void kespCmpvVideoWidget::on_closeDrawing()
{
    if (m_recorder) {
        m_recorder->on_closeAnimationRecording();
        m_recorder->clearAnimation();
        deleteRecorder();
    }
    if (m_model)
        m_model->setAnimationRecording(false);
    removeGrabbedFrames();
    deleteDrawingShortcuts();
    emit closeDrawing();
}

void kespCmpvVideoWidget::on_startAnimationRecording()
{
    if (!m_model || !m_model->getCurrentSelectedTagElement() || !m_drawBar)
        return;
    // A second start during a recording reuses the recorder; the unique connections and the check
    // for the Space key keep anything from being set up twice.
    if (!m_recorder)
        m_recorder = new kespCAnimationRecorder(m_model, kespIVideoPlayer::MPV, m_drawView, true);
    // A recorder that is not ready is dropped before anything is connected to it, so the next
    // start tries with a new one.
    if (!m_recorder->isAnimationModeReady()) {
        m_recorder->clearAnimation();
        deleteRecorder();
        return;
    }
    if (m_drawView)
        m_drawView->setAnimationMode(true);
    connect(m_drawBar, &kespCDrawMainControlBar::animation_save, this, &kespCmpvVideoWidget::on_saveAnimation,
            Qt::UniqueConnection);
    connect(m_drawBar, &kespCDrawMainControlBar::animation_jumpBackward, m_recorder,
            &kespCAnimationRecorder::on_jumpBackward, Qt::UniqueConnection);
    connect(m_drawBar, &kespCDrawMainControlBar::animation_jumpForward, m_recorder,
            &kespCAnimationRecorder::on_jumpForward, Qt::UniqueConnection);
    connect(m_drawBar, &kespCDrawMainControlBar::animation_jumpEnd, m_recorder, &kespCAnimationRecorder::on_jumpEnd,
            Qt::UniqueConnection);
    connect(m_drawBar, &kespCDrawMainControlBar::animation_stepSize, m_recorder,
            &kespCAnimationRecorder::on_animationStepSize, Qt::UniqueConnection);
    // Each jump of the recorder thus shows the still of the target time and, for a time above 0,
    // moves the model there.
    connect(m_recorder, &kespCAnimationRecorder::sig_jumpToFrame, this, &kespCmpvVideoWidget::showFrameOverlay,
            Qt::UniqueConnection);
    // The recording steps with keys of its own (once per recording); the
    // window's transport keys on them step aside meanwhile.
    for (const QShortcut* shortcut : qAsConst(m_drawingShortcuts)) {
        // The drawing keys do not include Space, so finding it proves that the three recording
        // keys were already added.
        if (shortcut->key() == QKeySequence(Qt::Key_Space))
            return;
    }
    connect(addDrawingShortcut(QKeySequence(Qt::Key_Space)), &QShortcut::activated, m_recorder,
            &kespCAnimationRecorder::on_jumpForward);
    connect(addDrawingShortcut(QKeySequence(Qt::Key_Right)), &QShortcut::activated, m_recorder,
            &kespCAnimationRecorder::on_jumpForward);
    connect(addDrawingShortcut(QKeySequence(Qt::Key_Left)), &QShortcut::activated, m_recorder,
            &kespCAnimationRecorder::on_jumpBackward);
    // The shortcuts respond only with the focus in this widget or a child, so the focus is brought
    // here.
    setFocus(Qt::OtherFocusReason);
}

void kespCmpvVideoWidget::on_saveAnimation()
{
    // The keys go even if there turns out to be nothing to save, which also gives the windows
    // their own keys back.
    deleteDrawingShortcuts();
    if (m_recorder && m_recorder->getDrawingAnimation()) {
        // The recorder completes the animation before it is handed out, and is closed only after
        // that.
        m_recorder->on_saveAnimation();
        removeGrabbedFrames();
        emit sig_saveDrawingAnimation(m_recorder->getDrawingAnimation());
        m_recorder->on_closeAnimationRecording();
        deleteRecorder();
    }
    if (m_model)
        m_model->setAnimationRecording(false);
}

// ---------------------------------------------------------------------------
// Overlays of saved drawings

void kespCmpvVideoWidget::showDrawingObject(kespIDrawingObject* object, bool withDeleteButton)
{
    // The owner has to bring up the still page first, for example with showKespLogo(false); on
    // another page the call has no effect. A null object takes the drawing and its still away and
    // returns to the video.
    if (currentPage() != STILL_PAGE)
        return;
    if (!object) {
        delete m_drawingOverlay;
        m_drawingOverlay = nullptr;
        clearFrameOverlay();
        if (currentPage() == STILL_PAGE)
            showPage(VIDEO_PAGE);
        return;
    }
    // The drawing over the still of its own time, on the still page.
    const QSize size = showFrameOverlay(object->getStartTime());
    if (size.isEmpty())
        return;
    // Made after the still and as a child of the same stack, so it lies above it.
    delete m_drawingOverlay;
    m_drawingOverlay = new kespCDrawingVideoOverlay(object, size, withDeleteButton, m_stack);
    connect(m_drawingOverlay.data(), &kespCDrawingVideoOverlay::deleteDrawing_sig, this,
            &kespCmpvVideoWidget::on_deleteDrawing);
}

void kespCmpvVideoWidget::on_deleteDrawing(kespIDrawingObject* object)
{
    // The request comes from the overlay itself, whose code is still running, hence deleteLater().
    // The pointer is cleared at once, so isDrawingOverlay() is already false when deleteDrawing is
    // emitted.
    if (m_drawingOverlay)
        m_drawingOverlay->deleteLater();
    removeGrabbedFrames();
    m_drawingOverlay = nullptr;
    emit deleteDrawing(object);
}

// Passes on the request of the render widget, which setMpvWidgetInterface connects by name, and
// removes a shown drawing on the way.
void kespCmpvVideoWidget::on_deleteAnimation(kespCDrawingAnimation* animation)
{
    if (m_drawingOverlay)
        m_drawingOverlay->deleteLater();
    removeGrabbedFrames();
    m_drawingOverlay = nullptr;
    emit sig_deleteAnimation(animation);
}

// The link belongs to the current view. As enablePainting makes a new one, it has to be set again
// after each call; without a view nothing happens.
void kespCmpvVideoWidget::setBeamerPainter(kespCQtAVGraphicsPaint* mirror)
{
    if (mirror && m_drawView)
        m_drawView->setBeamerPaintWidget(mirror);
}

void kespCmpvVideoWidget::removeBeamerPainter()
{
    if (m_drawView)
        m_drawView->removeBeamerPaintWidget();
}

// ---------------------------------------------------------------------------
// Snapshot pictures

QPixmap kespCmpvVideoWidget::getSnapShot()
{
    // While drawing over a still, the picture is cut to the still's rectangle. The bar is hidden
    // for the grab and comes back only if it was visible before.
    if (m_painting && m_frameOverlay) {
        const bool barShown = m_drawBar && m_drawBar->isVisible();
        if (m_drawBar)
            m_drawBar->hide();
        const QPixmap picture = m_stack->grab(m_frameOverlay->getFrameRect());
        if (barShown)
            m_drawBar->show();
        return picture;
    }
    return m_stack->grab();
}

QPixmap kespCmpvVideoWidget::getDrawing()
{
    if (m_tacticBoard && currentPage() == BOARD_PAGE) {
        // With no drawing over it, the board alone is the picture.
        if (!(m_painting && m_drawView))
            return m_tacticBoard->grab();
        const bool drawBarShown = m_drawBar && m_drawBar->isVisible();
        const bool tacticBarShown = m_tacticBar && m_tacticBar->isVisible();
        if (m_drawBar)
            m_drawBar->hide();
        if (m_tacticBar)
            m_tacticBar->hide();
        // The view need not be a child of the board, so this widget is grabbed, limited to the
        // board's size. Both bars lie over that area and are therefore hidden first.
        const QPixmap picture = grab(QRect(0, 0, m_tacticBoard->width(), m_tacticBoard->height()));
        if (drawBarShown)
            m_drawBar->show();
        if (tacticBarShown)
            m_tacticBar->show();
        return picture;
    }
    if (m_painting && m_drawView && m_drawBar) {
        // Four times the view's size on a transparent ground, so the drawing stands alone without
        // the still: 640 x 360 gives 2560 x 1440. The empty rectangles passed to render() stand
        // for the whole picture and the whole view.
        QPixmap picture(int(std::lround(m_drawView->width() * 4.0)), int(std::lround(m_drawView->height() * 4.0)));
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setBackgroundMode(Qt::TransparentMode);
        m_drawView->render(&painter, QRectF(), QRect(), Qt::KeepAspectRatio);
        painter.end();
        return picture;
    }
    // No board and no drawing in progress: callers get a null pixmap and have to test for it.
    return QPixmap();
}
