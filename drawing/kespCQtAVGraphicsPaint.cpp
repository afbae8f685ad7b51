/*
 * Lets the user draw over a video picture: press, move, release and double-click run an action
 * chosen by m_mode, which creates, shapes and completes a scene item. Finished entries belong to
 * m_undoStack, while the m_current pointers mostly just point at the item being drawn. Chains and
 * text stay outside the stack until they are closed or committed, so each settings change finishes
 * them first. Settings, undo and mouse input are repeated on an optional mirror view, which maps
 * the points to its own size.
 */
#include "kespCQtAVGraphicsPaint.h"

#include "kespCAnimationHighlightEllipse.h"
#include "kespCAnimationLineItem.h"
#include "kespCAnimationObject.h"
#include "kespCAnimationObjectGroup.h"
#include "kespCAnimationPixmapItem.h"
#include "kespIAnimationObject.h"
#include "kespIVideo.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// 40 ms between ticks gives 25 repaints a second.
const int REPAINT_INTERVAL_MS = 40;
const int CHAIN_LINK_ALPHA = 100;
const int PLAYERMOVE_OUTLINE_PEN = 2;
const QString TEXT_FONT_FAMILY = QStringLiteral("Arial");
// Letters with ascenders, descenders and umlauts: the editor is placed so
// that the typed line stands on the press point.
const QString TEXT_HEIGHT_SAMPLE = QStringLiteral("KJYfghjwQ\u00dc\u00c4");

// penSize is the stored width 3, 6 or 12, not the number given to setGraphicsPenSize. Width 6
// takes the last value of each line, so a name gets 40 and a text 68.
int textFontSize(bool nameLabel, int penSize)
{
    if (nameLabel)
        return penSize == 3 ? 32 : (penSize == 12 ? 60 : 40);
    return penSize == 3 ? 36 : (penSize == 12 ? 96 : 68);
}
} // namespace

kespCQtAVGraphicsPaint::kespCQtAVGraphicsPaint(QSize videoSize, QWidget* parent, bool remote)
    : QGraphicsView(parent)
    , m_remote(remote)
    , m_parentWidget(parent)
    , m_videoSize(videoSize)
{
    registerMetaTypes();
    // The timer stays idle until startRepaintTimer is called for a highlight or a chain ellipse.
    m_repaintTimer = new QTimer(this);
    m_repaintTimer->setInterval(REPAINT_INTERVAL_MS);
    m_repaintTimer->setSingleShot(false);
    connect(m_repaintTimer, &QTimer::timeout, this, QOverload<>::of(&QWidget::repaint));

    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(Qt::NoBrush);
    setScene(m_scene);

    // No frame: scene and view coordinates must coincide, the mouse
    // positions are used as scene positions.
    setFrameShape(QFrame::NoFrame);
    // Needs m_scene, because it sets the scene rectangle along with the widget's size.
    scaleAndPositionImage();
    setStyleSheet(QStringLiteral("background:transparent;"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAttribute(Qt::WA_MouseTracking);
}

kespCQtAVGraphicsPaint::~kespCQtAVGraphicsPaint()
{
    // The stack and an open chain own their items; what is left in the
    // scene (strokes, an open text entry) dies with the scene.
    deleteStackItems();
    delete m_currentChain;
    m_currentChain = nullptr;
    // Deletes a chain link still waiting outside the scene. A line that was on the stack has
    // already been cleared by forgetItem, so no dead pointer is read here.
    forgetCurrentLine();
}

void kespCQtAVGraphicsPaint::registerMetaTypes()
{
    // The settings travel as signal arguments between the tool bar and the
    // view, also queued and into signal spies.
    qRegisterMetaType<kespCQtAVGraphicsPaint::GRAPHICSMODE>("kespCQtAVGraphicsPaint::GRAPHICSMODE");
    qRegisterMetaType<Qt::PenStyle>("Qt::PenStyle");
}

// --- geometry ---------------------------------------------------------------

void kespCQtAVGraphicsPaint::scaleAndPositionImage()
{
    const int w = m_videoSize.width();
    const int h = m_videoSize.height();
    // A size without height, such as a default QSize of -1 by -1, gives no ratio to fit by.
    if (h <= 0) {
        m_scene->setSceneRect(0, 0, -1, -1);
        resize(-1, -1);
        move(0, 0);
        return;
    }
    // Without a parent there is nothing to fit into: the view takes the
    // frame's own size.
    const double W = m_parentWidget ? m_parentWidget->width() : w;
    const double H = m_parentWidget ? m_parentWidget->height() : h;
    const double rW = W / w;
    const double rH = H / h;
    double width, height, x, y;
    // The smaller ratio wins, so the whole frame fits and is centred on the other axis. A 1920 by
    // 1080 video in an 800 by 600 parent has ratios 0.417 and 0.556: the view becomes 800 by 450
    // at y = 75.
    if (rW >= rH) {
        width = w * rH;
        height = h * rH;
        x = (W - width) * 0.5;
        y = 0;
    } else {
        width = w * rW;
        height = h * rW;
        x = 0;
        y = (H - height) * 0.5;
    }
    m_scene->setSceneRect(0, 0, int(width), int(height));
    resize(int(width), int(height));
    move(int(x), int(y));
}

void kespCQtAVGraphicsPaint::resizeEvent(QResizeEvent* event)
{
    // The fit depends only on the parent and the video, so the resize made in here arrives at the
    // same numbers again and settles.
    scaleAndPositionImage();
    // The mirror scales points by this view's size and must learn of each change.
    if (m_mirror)
        m_mirror->setMainPaintSize(size());
    QGraphicsView::resizeEvent(event);
}

// Puts the view back to its fitted place when something else moves it.
void kespCQtAVGraphicsPaint::moveEvent(QMoveEvent*)
{
    scaleAndPositionImage();
}

// Left empty on purpose of the coordinates: the base class would scroll the scene, and mouse
// positions would no longer be scene positions.
void kespCQtAVGraphicsPaint::wheelEvent(QWheelEvent*)
{
}

QSize kespCQtAVGraphicsPaint::getVideoSize() const
{
    return m_videoSize;
}

// Player moves need this: the press refuses to start without a video, and the release takes the
// file path and the time in milliseconds from here. The values are not passed to the mirror, which
// needs a call of its own.
void kespCQtAVGraphicsPaint::setCurrentVideoInfos(kespIVideo* video, qint64 ms)
{
    m_video = video;
    m_videoTime = ms;
}

bool kespCQtAVGraphicsPaint::isRepaintTimerActive() const
{
    return m_repaintTimer->isActive();
}

// Turns two opposite corners, in whatever order, into a rectangle without negative sizes: (30, 40)
// and (10, 5) give (10, 5) with size 20 by 35.
QRectF kespCQtAVGraphicsPaint::normalized(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
}

// --- settings ---------------------------------------------------------------

void kespCQtAVGraphicsPaint::resetInProgress()
{
    // Lets go of the item being drawn without deleting what the stack owns. A chain that has
    // shapes is merely released here, so callers close it through closeChainItemProcess
    // beforehand; an open text is likewise committed or deleted first.
    m_itemInProgress = false;
    m_curvePhase = false;
    // An empty chain and a link that never reached the scene have no other
    // owner.
    if (m_currentChain && m_currentChain->getAnimationObjectList().isEmpty())
        delete m_currentChain;
    m_currentChain = nullptr;
    forgetCurrentLine();
    m_textEditor = nullptr;
    m_currentEllipse = nullptr;
    m_currentShape = nullptr;
}

// Turns an open chain or text into a stack entry. It decides by m_mode, so it must run while the
// tool that made the entry is still set.
void kespCQtAVGraphicsPaint::finishPendingInput()
{
    if (isChainMode(m_mode))
        closeChainItemProcess();
    else if (isTextMode(m_mode) && m_itemInProgress)
        commitTextEntry();
}

void kespCQtAVGraphicsPaint::setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE mode)
{
    // The entry open under the old tool is finished before the tool changes.
    if (isTextMode(m_mode) && m_itemInProgress)
        commitTextEntry();
    // The old tool is wound up while m_mode still names it. A text or chain finished in this part
    // is on the stack by the time items are made movable below, so it becomes movable too.
    if (m_mode == GRAPHICS_MOVEITEMS)
        toggleMouseGrabbing(false);
    if (isChainMode(m_mode))
        closeChainItemProcess();
    m_mode = mode;
    if (m_mode == GRAPHICS_MOVEITEMS)
        toggleMouseGrabbing(true);
    // GRAPHICS_SPOTELLIPSE is never stored: it becomes a highlight ellipse with m_spot set, and
    // the release then calls setSpot on the finished shape.
    if (mode == GRAPHICS_SPOTELLIPSE) {
        m_mode = GRAPHICS_HIGHLIGHTELLIPSE;
        m_spot = true;
    } else {
        m_spot = mode == GRAPHICS_SPOT;
    }
    resetInProgress();
    // The mirror gets the mode as it was asked for, not m_mode, so that it can derive its own
    // m_spot.
    if (m_mirror)
        m_mirror->setGraphicsMode(mode);
}

void kespCQtAVGraphicsPaint::setGraphicsColor(QColor color)
{
    // A text takes its colour when it is committed, so the open entry has to be finished before
    // m_color changes. The line style and pen size setters keep the same order.
    finishPendingInput();
    resetInProgress();
    m_color = color;
    if (m_mirror)
        m_mirror->setGraphicsColor(color);
}

void kespCQtAVGraphicsPaint::setGraphicsLineStyle(Qt::PenStyle lineStyle)
{
    finishPendingInput();
    resetInProgress();
    m_lineStyle = lineStyle;
    if (m_mirror)
        m_mirror->setGraphicsLineStyle(lineStyle);
}

void kespCQtAVGraphicsPaint::setGraphicsPenSize(int size)
{
    finishPendingInput();
    resetInProgress();
    // Sizes 1 and 3 become widths 3 and 12, and other numbers become 6. The mirror below receives
    // the size number and maps it itself.
    switch (size) {
    case 1: m_penSize = 3; break;
    case 3: m_penSize = 12; break;
    default: m_penSize = 6; break;
    }
    if (m_mirror)
        m_mirror->setGraphicsPenSize(size);
}

void kespCQtAVGraphicsPaint::setAnimationMode(bool on)
{
    finishPendingInput();
    // Switching off only finishes open input; the current tool stays.
    if (!on)
        return;
    resetInProgress();
    setGraphicsMode(GRAPHICS_MOVEITEMS);
}

void kespCQtAVGraphicsPaint::toggleMouseGrabbing(bool on)
{
    // Only stack entries are reached. Freehand strokes are plain scene items outside the stack, so
    // they stay where they were drawn.
    for (kespIAnimationObject* item : qAsConst(m_undoStack)) {
        item->setFlag(QGraphicsItem::ItemIsMovable, on);
        item->setFlag(QGraphicsItem::ItemIsSelectable, on);
    }
    if (!on)
        setCursor(Qt::ArrowCursor);
}

void kespCQtAVGraphicsPaint::raisePaintOverlay()
{
    toggleMouseGrabbing(true);
    raise();
    setFocusPolicy(Qt::StrongFocus);
}

// --- undo stack ---------------------------------------------------------------

void kespCQtAVGraphicsPaint::pushItem(kespIAnimationObject* item)
{
    // The stack owns the item from here on: deleteStackItems or dropTopEntry deletes it.
    m_undoStack.append(item);
}

void kespCQtAVGraphicsPaint::reportStackSize()
{
    // An empty stack is not reported here. Undo and clear, which can reach zero, emit the signal
    // themselves.
    if (!m_undoStack.isEmpty())
        emit stackSizeChange(m_undoStack.size());
}

void kespCQtAVGraphicsPaint::deleteStackItems()
{
    for (kespIAnimationObject* item : qAsConst(m_undoStack)) {
        // Must come before the delete, or a current pointer could be left on a dead item.
        forgetItem(item);
        delete item;
    }
    m_undoStack.clear();
}

void kespCQtAVGraphicsPaint::forgetCurrentLine()
{
    // The scene tells who owns the line. One inside it belongs to the stack or a chain; one
    // outside it is a chain link still waiting for its second shape, which has no other owner.
    if (m_currentLine && !m_currentLine->scene())
        delete m_currentLine;
    m_currentLine = nullptr;
}

void kespCQtAVGraphicsPaint::forgetItem(kespIAnimationObject* item)
{
    // The casts bring both sides to the same base type before the addresses are compared. The open
    // chain and the freehand stroke need no test, as neither is on the stack.
    if (item == static_cast<kespIAnimationObject*>(m_currentLine))
        m_currentLine = nullptr;
    if (item == static_cast<kespIAnimationObject*>(m_currentShape))
        m_currentShape = nullptr;
    if (item == static_cast<kespIAnimationObject*>(m_currentEllipse))
        m_currentEllipse = nullptr;
}

void kespCQtAVGraphicsPaint::dropTopEntry()
{
    if (m_undoStack.isEmpty())
        return;
    kespIAnimationObject* top = m_undoStack.takeLast();
    forgetItem(top);
    delete top;
}

void kespCQtAVGraphicsPaint::repaintScene()
{
    m_scene->update(m_scene->sceneRect());
}

// Removes the newest input and returns the number of entries left; the bool parameter is not used.
// With nothing to undo it returns 0 without emitting a signal.
int kespCQtAVGraphicsPaint::undoDrawing(bool)
{
    // An open text entry is the newest input: undo drops the typed text.
    if (m_itemInProgress && m_textEditor) {
        delete m_textEditor;
        m_textEditor = nullptr;
        m_itemInProgress = false;
        emit stackSizeChange(m_undoStack.size());
        return m_undoStack.size();
    }
    // Closing the chain first puts it on the stack as one entry, so a single undo removes all of
    // its shapes and links.
    if (isChainMode(m_mode))
        closeChainItemProcess();
    if (m_undoStack.isEmpty())
        return 0;
    dropTopEntry();
    // The removed entry may be the one being drawn, such as an unfinished polygon or curve, so the
    // drawing state ends with it.
    resetInProgress();
    repaintScene();
    if (m_mirror)
        m_mirror->undoDrawing(false);
    emit stackSizeChange(m_undoStack.size());
    return m_undoStack.size();
}

void kespCQtAVGraphicsPaint::clearImage()
{
    finishPendingInput();
    // The entries have to go before the scene is cleared: clearing deletes the items still in it,
    // and the stack would then delete them a second time.
    deleteStackItems();
    m_currentStroke = nullptr;
    m_currentEllipse = nullptr;
    // This removes the freehand strokes, which undo does not reach.
    m_scene->clear();
    resetInProgress();
    repaintScene();
    if (m_mirror)
        m_mirror->clearImage();
    emit stackSizeChange(m_undoStack.size());
}

QList<kespIAnimationObject*> kespCQtAVGraphicsPaint::getDrawingObjects()
{
    // Includes an open text or chain in the result. The returned pointers still belong to the
    // stack and are valid only until an undo or a clear removes their entries; freehand strokes
    // are not in the list.
    finishPendingInput();
    return m_undoStack.toList();
}

void kespCQtAVGraphicsPaint::closeChainItemProcess()
{
    // An empty chain is kept for the next shape and does not become an undo step.
    if (!m_currentChain || m_currentChain->getAnimationObjectList().isEmpty())
        return;
    pushItem(m_currentChain);
    m_currentChain = nullptr;
    // The link waiting for a next shape belongs to the closed chain's last
    // shape; a new chain must not start from it.
    forgetCurrentLine();
}

// --- mirror -----------------------------------------------------------------

void kespCQtAVGraphicsPaint::setBeamerPaintWidget(kespCQtAVGraphicsPaint* mirror)
{
    // Settings repeat along the mirrors; a ring would repeat them forever.
    for (kespCQtAVGraphicsPaint* v = mirror; v; v = v->m_mirror.data()) {
        // The walk starts at the new mirror and follows its own mirrors, so both a view mirroring
        // itself and a longer ring are refused, and the present mirror then stays in place.
        if (v == this) {
            qDebug() << "mirror refused: it leads back to this view";
            return;
        }
    }
    m_mirror = mirror;
    if (!mirror)
        return;
    mirror->setMainPaintSize(QSize(width(), height()));
    // Undoes the split made in setGraphicsMode; with the bare m_mode the mirror would draw
    // highlights without the spot.
    const GRAPHICSMODE mode = (m_mode == GRAPHICS_HIGHLIGHTELLIPSE && m_spot) ? GRAPHICS_SPOTELLIPSE : m_mode;
    mirror->setGraphicsMode(mode);
    mirror->setGraphicsColor(m_color);
}

void kespCQtAVGraphicsPaint::removeBeamerPaintWidget()
{
    // Only the forwarding ends; the former mirror keeps its drawings and settings.
    m_mirror = nullptr;
}

void kespCQtAVGraphicsPaint::updateScaleFactors()
{
    // Without a known main size there is nothing to scale by.
    if (m_mainPaintSize.width() <= 0 || m_mainPaintSize.height() <= 0) {
        m_scaleX = 1.0;
        m_scaleY = 1.0;
        return;
    }
    // A 1600 by 900 view mirroring one of 800 by 450 gets the factor 2 on both axes.
    m_scaleX = double(width()) / m_mainPaintSize.width();
    m_scaleY = double(height()) / m_mainPaintSize.height();
}

void kespCQtAVGraphicsPaint::setMainPaintSize(QSize size)
{
    m_mainPaintSize = size;
    updateScaleFactors();
}

double kespCQtAVGraphicsPaint::getScaleFactor()
{
    // Computed anew on each call, because this view may have been resized since the main size was
    // set.
    updateScaleFactors();
    return std::max(m_scaleX, m_scaleY);
}

QPoint kespCQtAVGraphicsPaint::pointBeamerTranformation(QPoint point)
{
    if (m_mainPaintSize.width() <= 0 || m_mainPaintSize.height() <= 0)
        return point;
    // One factor serves both axes, so shapes keep their proportions, and the centres of the two
    // views coincide. From 800 by 450 to 1600 by 900 the point (100, 50) becomes ((100 - 400) * 2
    // + 800, (50 - 225) * 2 + 450) = (200, 100).
    const double s = getScaleFactor();
    const int mw = m_mainPaintSize.width();
    const int mh = m_mainPaintSize.height();
    const int x = int((point.x() - mw / 2) * s + width() / 2);
    const int y = int((point.y() - mh / 2) * s + height() / 2);
    return QPoint(x, y);
}

void kespCQtAVGraphicsPaint::remoteMousePressEvent(QPoint point)
{
    // Only a view created as remote accepts forwarded input. A press may start an item, so unlike
    // move and release it does not ask for one in progress.
    if (!m_remote)
        return;
    mousePressAction(pointBeamerTranformation(point));
}

void kespCQtAVGraphicsPaint::remoteMouseMoveEvent(QPoint point)
{
    if (!m_remote || !m_itemInProgress)
        return;
    mouseMoveAction(pointBeamerTranformation(point));
}

void kespCQtAVGraphicsPaint::remoteMouseReleaseEvent(QPoint point)
{
    if (!m_remote || !m_itemInProgress)
        return;
    mouseReleaseAction(pointBeamerTranformation(point));
}

void kespCQtAVGraphicsPaint::remoteMouseDoubleClickEvent(QPoint point)
{
    if (!m_remote)
        return;
    updateScaleFactors();
    // The point goes in unmapped because the double-click action does not use it.
    mouseDoubleClickAction(point);
}

void kespCQtAVGraphicsPaint::remoteTextEvent(QPoint point, QString text)
{
    if (!m_remote)
        return;
    addTextItem(kespIAnimationObject::OBJ_TEXTITEM, pointBeamerTranformation(point), text);
}

// --- mouse events -----------------------------------------------------------

void kespCQtAVGraphicsPaint::actAndMirror(QPoint point, MouseAction action, MouseAction mirrored)
{
    (this->*action)(point);
    // The own action runs first, so a mode change it makes reaches the mirror before the event
    // does. After a player move the mirror has already been reset by setGraphicsMode and ignores
    // the forwarded release.
    if (m_mirror)
        (m_mirror.data()->*mirrored)(point);
}

void kespCQtAVGraphicsPaint::mousePressEvent(QMouseEvent* event)
{
    // A remote view ignores its own mouse and is driven by the remote functions alone.
    if (m_remote)
        return;
    // In move mode the base class does the selecting and dragging of items, and nothing is
    // forwarded to the mirror.
    if (m_mode == GRAPHICS_MOVEITEMS)
        QGraphicsView::mousePressEvent(event);
    else if (event->button() == Qt::LeftButton)
        actAndMirror(event->pos(), &kespCQtAVGraphicsPaint::mousePressAction,
                     &kespCQtAVGraphicsPaint::remoteMousePressEvent);
}

void kespCQtAVGraphicsPaint::mouseMoveEvent(QMouseEvent* event)
{
    if (m_remote)
        return;
    if (m_mode == GRAPHICS_MOVEITEMS)
        QGraphicsView::mouseMoveEvent(event);
    else if ((event->buttons() & Qt::LeftButton) && m_itemInProgress)
        actAndMirror(event->pos(), &kespCQtAVGraphicsPaint::mouseMoveAction,
                     &kespCQtAVGraphicsPaint::remoteMouseMoveEvent);
}

void kespCQtAVGraphicsPaint::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_remote)
        return;
    // For a release it is the other way round: button() names the button let go, which buttons()
    // no longer contains.
    if (m_mode == GRAPHICS_MOVEITEMS)
        QGraphicsView::mouseReleaseEvent(event);
    else if (event->button() == Qt::LeftButton && m_itemInProgress)
        actAndMirror(event->pos(), &kespCQtAVGraphicsPaint::mouseReleaseAction,
                     &kespCQtAVGraphicsPaint::remoteMouseReleaseEvent);
}

void kespCQtAVGraphicsPaint::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_remote || event->button() != Qt::LeftButton || !m_itemInProgress)
        return;
    // Qt delivers the first click of the pair as an ordinary press and release. A polygon
    // therefore already has its last corner when this event arrives, and the point is not added
    // again.
    if (isChainMode(m_mode) || m_mode == GRAPHICS_POLYGON)
        actAndMirror(event->pos(), &kespCQtAVGraphicsPaint::mouseDoubleClickAction,
                     &kespCQtAVGraphicsPaint::remoteMouseDoubleClickEvent);
}

// --- actions ----------------------------------------------------------------

void kespCQtAVGraphicsPaint::startRepaintTimer()
{
    // Starting a running timer would restart its interval and put off the next repaint.
    if (!m_repaintTimer->isActive())
        m_repaintTimer->start();
}

void kespCQtAVGraphicsPaint::applyPen(kespIAnimationObject* item, bool withLineStyle)
{
    item->setColor(m_color);
    // Highlight ellipses and chain shapes are called without the line style and keep the one they
    // were created with.
    if (withLineStyle)
        item->setLineStyle(m_lineStyle);
    item->setPenSize(m_penSize);
}

// Works on the concrete type because the item is passed both as the QGraphicsItem the scene takes
// and as the kespIAnimationObject the stack holds.
template <typename Item>
void kespCQtAVGraphicsPaint::startItem(Item* item)
{
    m_scene->addItem(item);
    m_itemInProgress = true;
    pushItem(item);
}

void kespCQtAVGraphicsPaint::shapeCurrentEllipse(const QRectF& r)
{
    // An undo or a reset in the middle of a drag leaves no ellipse to shape.
    if (!m_currentEllipse)
        return;
    // The highlight and the chain shapes keep the rectangle they are drawn
    // in, the others the ellipse inside it.
    if (m_mode == GRAPHICS_HIGHLIGHTELLIPSE || isChainMode(m_mode))
        m_currentEllipse->setRect(r.x(), r.y(), r.width(), r.height());
    else
        m_currentEllipse->setEllipse(r.x(), r.y(), r.width(), r.height());
}

void kespCQtAVGraphicsPaint::pressLineItem(const QPoint& point, int type)
{
    m_startPoint = point;
    auto* line = new kespCAnimationLineItem(static_cast<kespIAnimationObject::OBJECTTYPE>(type));
    applyPen(line);
    // Both ends start at the press point, so the line has no length until the mouse moves.
    line->setStartPoint(point);
    line->setEndPoint(point);
    m_currentLine = line;
    startItem(line);
}

void kespCQtAVGraphicsPaint::pressEllipseItem(const QPoint& point, int type)
{
    // The press point stays fixed as one corner of the rectangle that move and release compute.
    m_startPoint = point;
    auto* ellipse = new kespCAnimationHighlightEllipse(static_cast<kespIAnimationObject::OBJECTTYPE>(type), false);
    applyPen(ellipse, type != kespIAnimationObject::OBJ_HIGHLIGHTELLIPSE);
    ellipse->setCenter(point);
    m_currentEllipse = ellipse;
    shapeCurrentEllipse(QRectF(point, QSizeF(0, 0)));
    startItem(ellipse);
}

void kespCQtAVGraphicsPaint::mousePressAction(QPoint point)
{
    qDebug().nospace() << "pressPoint: (" << point.x() << ", " << point.y() << ")";
    // The release uses this flag to tell a click from a drag.
    m_moved = false;
    switch (m_mode) {
    case GRAPHICS_FREEHAND: {
        auto* stroke = new QGraphicsPathItem();
        stroke->setPen(QPen(QBrush(m_color, Qt::SolidPattern), m_penSize, m_lineStyle, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(point);
        stroke->setPath(path);
        m_currentStroke = stroke;
        m_startPoint = point;
        // The stroke goes into the scene but not onto the undo stack.
        m_scene->addItem(stroke);
        m_itemInProgress = true;
        break;
    }
    case GRAPHICS_LINE: pressLineItem(point, kespIAnimationObject::OBJ_LINE); break;
    case GRAPHICS_SNAKELINE: pressLineItem(point, kespIAnimationObject::OBJ_SNAKELINE); break;
    case GRAPHICS_ARROW: pressLineItem(point, kespIAnimationObject::OBJ_ARROW); break;
    case GRAPHICS_SNAKEARROW: pressLineItem(point, kespIAnimationObject::OBJ_SNAKEARROW); break;
    case GRAPHICS_RECTANGLE: {
        m_startPoint = point;
        auto* rect = new kespCAnimationObject(kespIAnimationObject::OBJ_RECT, QPointF(0, 0), QString(), 3);
        applyPen(rect);
        rect->setRect(point.x(), point.y(), 0, 0);
        m_currentShape = rect;
        startItem(rect);
        break;
    }
    case GRAPHICS_CIRCLE: pressEllipseItem(point, kespIAnimationObject::OBJ_CIRCLE); break;
    case GRAPHICS_HIGHLIGHTELLIPSE:
        setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        pressEllipseItem(point, kespIAnimationObject::OBJ_HIGHLIGHTELLIPSE);
        startRepaintTimer();
        break;
    case GRAPHICS_SPOT: pressEllipseItem(point, kespIAnimationObject::OBJ_SPOT); break;
    // A curve takes two gestures on one item: the first drag sets its start and end, and the next
    // press, drag and release set its middle point.
    case GRAPHICS_CURVE:
    case GRAPHICS_CURVEDARROW:
        if (m_curvePhase) {
            if (m_currentLine)
                m_currentLine->setMidPoint(point);
        } else {
            pressLineItem(point, m_mode == GRAPHICS_CURVE ? kespIAnimationObject::OBJ_CURVE
                                                          : kespIAnimationObject::OBJ_CURVEARROW);
        }
        break;
    case GRAPHICS_POLYGON:
        // The first press creates the polygon and each later one adds a corner to the same item,
        // so the whole polygon is a single undo step.
        if (m_itemInProgress) {
            if (m_currentShape)
                m_currentShape->appendPolygonPoint(point);
        } else {
            m_startPoint = point;
            auto* polygon = new kespCAnimationObject(kespIAnimationObject::OBJ_POLYGON, QPointF(0, 0), QString(), 3);
            applyPen(polygon);
            polygon->appendPolygonPoint(point);
            m_currentShape = polygon;
            startItem(polygon);
        }
        break;
    case GRAPHICS_CHAINELLIPSE:
    case GRAPHICS_CHAINCIRCLE: pressChainElement(point); break;
    case GRAPHICS_TEXT:
    case GRAPHICS_NAMEITEM:
        // An empty entry has cleared m_itemInProgress by the time the press is repeated below, so
        // the repeat arrives here and opens a new editor instead of looping. After a committed
        // text no editor opens until the next press.
        if (!m_itemInProgress) {
            openTextEntry(point);
        } else if (m_textEditor) {
            // A press elsewhere commits the entry; an empty entry moves to
            // the new point instead.
            if (!commitTextEntry())
                mousePressAction(point);
        }
        break;
    case GRAPHICS_MOVEPLAYER:
    case GRAPHICS_MOVEPLAYER_ARROW: {
        // The cut-out comes from the frame of the current video; without
        // one there is nothing to cut.
        if (!m_video) {
            // m_itemInProgress stays false, so the drag and the release that follow are ignored as
            // well.
            qDebug() << "player move without a video: nothing drawn";
            break;
        }
        m_startPoint = point;
        // This outline only shows the area during the drag. It is put on the stack so that
        // releasePlayerMove can remove it as the top entry.
        auto* outline = new kespCAnimationHighlightEllipse(kespIAnimationObject::OBJ_PLAYERMOVE, false);
        outline->setColor(Qt::black);
        outline->setPenSize(PLAYERMOVE_OUTLINE_PEN);
        m_currentEllipse = outline;
        shapeCurrentEllipse(QRectF(point, QSizeF(0, 0)));
        startItem(outline);
        break;
    }
    default:
        break;
    }
}

void kespCQtAVGraphicsPaint::drawLineTo(const QPointF& point)
{
    if (!m_currentStroke)
        return;
    // path() returns a copy, so the extended path has to be set again.
    QPainterPath path = m_currentStroke->path();
    path.lineTo(point);
    m_currentStroke->setPath(path);
    m_startPoint = point;
}

void kespCQtAVGraphicsPaint::mouseMoveAction(QPoint point)
{
    m_moved = true;
    switch (m_mode) {
    case GRAPHICS_FREEHAND: drawLineTo(point); break;
    case GRAPHICS_LINE:
    case GRAPHICS_SNAKELINE:
    case GRAPHICS_ARROW:
    case GRAPHICS_SNAKEARROW:
        if (m_currentLine)
            m_currentLine->setEndPoint(point);
        repaintScene();
        break;
    case GRAPHICS_RECTANGLE:
        if (m_currentShape)
            m_currentShape->setRect(normalized(m_startPoint, point));
        break;
    case GRAPHICS_CIRCLE:
    case GRAPHICS_SPOT:
    case GRAPHICS_MOVEPLAYER:
    case GRAPHICS_MOVEPLAYER_ARROW:
    case GRAPHICS_HIGHLIGHTELLIPSE:
    case GRAPHICS_CHAINELLIPSE:
    case GRAPHICS_CHAINCIRCLE:
        // The rectangle is rebuilt from the press point on each move, so dragging up or left works
        // too: press (50, 50) and point (30, 80) give (30, 50) with size 20 by 30.
        shapeCurrentEllipse(normalized(m_startPoint, point));
        break;
    case GRAPHICS_CURVE:
    case GRAPHICS_CURVEDARROW:
        if (m_currentLine) {
            if (m_curvePhase)
                m_currentLine->setMidPoint(point);
            else
                m_currentLine->setEndPoint(point);
        }
        break;
    default:
        break;
    }
}

void kespCQtAVGraphicsPaint::mouseReleaseAction(QPoint point)
{
    if (m_mode == GRAPHICS_MOVEITEMS)
        return;
    if (isTextMode(m_mode)) {
        // Undo is offered for the entry that has just opened.
        emit stackSizeChange(1);
    } else if (m_mode == GRAPHICS_POLYGON) {
        // The polygon grows by presses; the double-click ends it.
    } else if (!m_moved && !m_curvePhase) {
        // A click without dragging draws nothing.
        if (isChainMode(m_mode)) {
            // The next shape starts without a link to the previous one; the
            // shape this press made has no size and goes as well.
            forgetCurrentLine();
            // The shape has not joined the chain yet and is not on the stack, so it is deleted
            // directly. The chain itself stays open.
            delete m_currentEllipse;
            m_currentEllipse = nullptr;
            return;
        }
        if (m_mode == GRAPHICS_FREEHAND) {
            // The stroke is not a stack entry; dropping the top entry here would remove an older
            // drawing.
            delete m_currentStroke;
            m_currentStroke = nullptr;
            m_itemInProgress = false;
            return;
        }
        // The press pushed its item last, so that item is the top entry. In the second phase of a
        // curve this branch is not taken, because a plain click is a valid way to set the middle
        // point.
        dropTopEntry();
        resetInProgress();
        return;
    } else {
        const QRectF r = normalized(m_startPoint, point);
        switch (m_mode) {
        case GRAPHICS_FREEHAND:
            drawLineTo(point);
            m_itemInProgress = false;
            m_currentStroke = nullptr;
            break;
        case GRAPHICS_LINE:
        case GRAPHICS_SNAKELINE:
        case GRAPHICS_ARROW:
        case GRAPHICS_SNAKEARROW:
            if (m_currentLine) {
                m_currentLine->setEndPoint(point);
                // A drag that ends where it began leaves no length and is taken back. undoDrawing
                // also removes the mirror's copy and resets the drawing state.
                if (m_currentLine->getLength() <= 0)
                    undoDrawing(false);
            }
            m_itemInProgress = false;
            m_currentLine = nullptr;
            break;
        case GRAPHICS_RECTANGLE:
            if (m_currentShape) {
                m_currentShape->setRect(r);
                // The item's bounding rectangle includes a pen: a box without
                // height still has an area there, so the box is asked too.
                const QRectF box = m_currentShape->getBox();
                if (m_currentShape->getPolygonSphereSize() <= 0 || box.width() * box.height() <= 0)
                    undoDrawing(false);
            }
            m_itemInProgress = false;
            m_currentShape = nullptr;
            break;
        case GRAPHICS_CIRCLE:
        case GRAPHICS_SPOT:
        case GRAPHICS_HIGHLIGHTELLIPSE:
            if (m_currentEllipse) {
                shapeCurrentEllipse(r);
                // m_spot is set for both GRAPHICS_SPOT and GRAPHICS_SPOTELLIPSE.
                if (m_spot)
                    m_currentEllipse->setSpot(true);
                if (m_currentEllipse->getEllipseSphereSize() <= 0)
                    undoDrawing(false);
            }
            m_itemInProgress = false;
            m_currentEllipse = nullptr;
            break;
        case GRAPHICS_CHAINELLIPSE:
        case GRAPHICS_CHAINCIRCLE:
            releaseChainElement(point);
            // releaseChainElement reports the stack size itself.
            return;
        case GRAPHICS_CURVE:
        case GRAPHICS_CURVEDARROW:
            if (!m_currentLine)
                break;
            // The second release completes the curve. The first one keeps m_currentLine and
            // m_itemInProgress, so that the next press reaches the same item.
            if (m_curvePhase) {
                m_currentLine->setMidPoint(point);
                if (m_currentLine->getLength() <= 0)
                    undoDrawing(false);
                m_currentLine = nullptr;
                m_curvePhase = false;
                m_itemInProgress = false;
            } else {
                m_currentLine->setEndPoint(point);
                m_curvePhase = true;
            }
            break;
        case GRAPHICS_MOVEPLAYER:
        case GRAPHICS_MOVEPLAYER_ARROW:
            releasePlayerMove(point);
            return;
        default:
            break;
        }
    }
    reportStackSize();
}

void kespCQtAVGraphicsPaint::mouseDoubleClickAction(QPoint)
{
    if (m_mode == GRAPHICS_POLYGON && m_itemInProgress && m_currentShape) {
        // Two corners enclose no area. Clicks at A and B and a double-click at C make three
        // corners and are kept; a lone double-click makes one and is undone.
        if (m_currentShape->getPolygonPointNum() <= 2)
            undoDrawing(false);
        m_itemInProgress = false;
        m_currentShape = nullptr;
    } else if (isChainMode(m_mode)) {
        // The chain stops growing here, and the next press starts a new one.
        closeChainItemProcess();
    }
}

// --- text entry -------------------------------------------------------------

void kespCQtAVGraphicsPaint::openTextEntry(const QPoint& point)
{
    auto* editor = new QGraphicsTextItem();
    const QFont font(TEXT_FONT_FAMILY, textFontSize(m_mode == GRAPHICS_NAMEITEM, m_penSize));
    const int h = int(QFontMetricsF(font).tightBoundingRect(TEXT_HEIGHT_SAMPLE).height());
    editor->setDefaultTextColor(m_color);
    m_startPoint = point;
    // With a sample height of 50, a press at (100, 200) puts the editor at (100, 150).
    editor->setPos(point.x(), point.y() - h);
    // These flags also make the item focusable, so they are set before setFocus is called.
    editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    editor->setFont(font);
    m_scene->addItem(editor);
    editor->setFocus(Qt::MouseFocusReason);
    m_textEditor = editor;
    // Marks the entry as open, so undo, a tool change or the next press knows that there is one to
    // drop or commit.
    m_itemInProgress = true;
}

// Replaces the editor with a lasting text item on the stack. It returns false only when the typed
// text was empty, in which case the editor is gone and nothing was added; without an editor it
// returns true.
bool kespCQtAVGraphicsPaint::commitTextEntry()
{
    if (!m_textEditor)
        return true;
    m_textEditor->setTextInteractionFlags(Qt::NoTextInteraction);
    const QString text = m_textEditor->toPlainText();
    if (text.isEmpty()) {
        delete m_textEditor;
        m_textEditor = nullptr;
        m_itemInProgress = false;
        return false;
    }
    addTextItem(m_mode == GRAPHICS_NAMEITEM ? kespIAnimationObject::OBJ_NAMEITEM : kespIAnimationObject::OBJ_TEXTITEM,
                m_startPoint, text);
    if (m_mirror) {
        const QPointF at = m_textEditor->pos();
        m_mirror->remoteTextEvent(QPoint(qRound(at.x()), qRound(at.y())), text);
    }
    // The editor is still asked for its position for the mirror above, so it is deleted only now.
    delete m_textEditor;
    m_textEditor = nullptr;
    m_itemInProgress = false;
    reportStackSize();
    return true;
}

void kespCQtAVGraphicsPaint::addTextItem(int type, const QPointF& point, const QString& text)
{
    auto* item = new kespCAnimationObject(static_cast<kespIAnimationObject::OBJECTTYPE>(type), point, text, m_penSize);
    applyPen(item);
    // startItem is not used here because it would mark the finished text as still in progress.
    m_scene->addItem(item);
    pushItem(item);
}

// --- chains -----------------------------------------------------------------

void kespCQtAVGraphicsPaint::pressChainElement(const QPoint& point)
{
    // One chain collects the shapes of successive presses until it is closed. If no shape of any
    // size follows, the empty chain is deleted by resetInProgress.
    if (!m_currentChain)
        m_currentChain = new kespCAnimationObjectGroup();
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_startPoint = point;
    const auto type = m_mode == GRAPHICS_CHAINELLIPSE ? kespIAnimationObject::OBJ_CHAINELLIPSE
                                                      : kespIAnimationObject::OBJ_CHAINCIRCLE;
    auto* element = new kespCAnimationHighlightEllipse(type, false);
    applyPen(element, false);
    element->setCenter(point);
    m_currentEllipse = element;
    shapeCurrentEllipse(QRectF(point, QSizeF(0, 0)));
    if (m_mode == GRAPHICS_CHAINELLIPSE)
        startRepaintTimer();
    // The shape goes into the scene only; it joins the chain on release, once it is known to have
    // a size.
    m_scene->addItem(element);
    m_itemInProgress = true;
}

void kespCQtAVGraphicsPaint::releaseChainElement(const QPoint& point)
{
    kespCAnimationHighlightEllipse* element = m_currentEllipse;
    if (!element || !m_currentChain)
        return;
    shapeCurrentEllipse(normalized(m_startPoint, point));
    if (m_spot)
        element->setSpot(true);
    // A shape without area is discarded, but the chain and the waiting link stay, so the next
    // shape still connects to the previous one. A click without dragging drops the link as well.
    if (element->getEllipseSphereSize() <= 0) {
        m_scene->removeItem(element);
        delete element;
        m_currentEllipse = nullptr;
        return;
    }
    m_currentChain->addAnimationObjectToGroup(element);

    // This link was prepared when the previous shape was released and already starts there. Now it
    // gets its end, follows this shape when it moves, and enters the scene and the chain, which
    // owns it from then on.
    if (kespCAnimationLineItem* link = m_currentLine) {
        connect(element, &kespCAnimationHighlightEllipse::sig_centerMoved, link, &kespCAnimationLineItem::setEndPoint);
        link->setEndRect(element->getTransformedBoundingRect());
        link->setEndPoint(m_startPoint);
        m_scene->addItem(link);
        m_currentChain->addAnimationObjectToGroup(link);
    }

    const auto linkType = m_mode == GRAPHICS_CHAINCIRCLE ? kespIAnimationObject::OBJ_CHAINLINE_SMALL
                                                         : kespIAnimationObject::OBJ_CHAINLINE;
    // Prepares the link to a shape that may never come, so it stays outside the scene. Three
    // shapes dragged in a row have two visible links, and the third link waits in m_currentLine
    // until a fourth shape uses it or forgetCurrentLine deletes it.
    auto* next = new kespCAnimationLineItem(linkType);
    QColor linkColor = m_color;
    // Lowers the opacity to 100 of 255 for the link alone; m_color keeps its own alpha.
    linkColor.setAlpha(CHAIN_LINK_ALPHA);
    next->setColor(linkColor);
    next->setLineStyle(Qt::SolidLine);
    next->setPenSize(m_penSize);
    next->setStartRect(element->getTransformedBoundingRect());
    next->setStartPoint(m_startPoint);
    connect(element, &kespCAnimationHighlightEllipse::sig_centerMoved, next, &kespCAnimationLineItem::setStartPoint);
    m_currentLine = next;

    m_currentEllipse = nullptr;
    // The open chain is not on the stack yet, so 1 is reported to make undo available even when
    // the stack is empty. If it holds entries, their number follows at once.
    emit stackSizeChange(1);
    reportStackSize();
}

// --- player move --------------------------------------------------------------

void kespCQtAVGraphicsPaint::releasePlayerMove(const QPoint& point)
{
    const QRectF cut = normalized(m_startPoint, point);
    // The outline goes. A mirror drew one of its own only when it has a
    // video; without one its newest entry is a real drawing and stays.
    dropTopEntry();
    resetInProgress();
    repaintScene();
    if (m_mirror && m_mirror->m_video)
        m_mirror->undoDrawing(false);
    // Emitted directly because the stack may now be empty, which reportStackSize would not tell.
    emit stackSizeChange(m_undoStack.size());
    // The video may have been taken away between press and release. The outline is gone by then,
    // and nothing replaces it.
    if (!m_video) {
        m_itemInProgress = false;
        return;
    }
    auto* item = new kespCAnimationPixmapItem(kespIAnimationObject::OBJ_PLAYERMOVE, m_video->getVideoFilePath(),
                                              m_videoTime);
    // The cut rectangle is in scene coordinates, so the size of the scene is handed over with it.
    const QRectF sceneRect = m_scene->sceneRect();
    item->setRect(qRound(cut.x()), qRound(cut.y()), qRound(cut.width()), qRound(cut.height()),
                  QSize(qRound(sceneRect.width()), qRound(sceneRect.height())));
    item->QGraphicsItem::setFlag(QGraphicsItem::ItemIsMovable, true);
    item->QGraphicsItem::setFlag(QGraphicsItem::ItemIsSelectable, true);
    m_scene->addItem(item);
    // On the stack before the mode changes, so that setGraphicsMode makes this item movable along
    // with the others.
    pushItem(item);
    m_itemInProgress = false;
    // Leaves the player tool after one cut-out, so the next drag moves the piece instead of
    // cutting another.
    setGraphicsMode(GRAPHICS_MOVEITEMS);
    emit triggerMouseGrabbing();
    reportStackSize();
}
