#ifndef KESPCQTAVGRAPHICSPAINT_H
#define KESPCQTAVGRAPHICSPAINT_H

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QVector>

class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsTextItem;
class QTimer;
class kespCAnimationHighlightEllipse;
class kespCAnimationLineItem;
class kespCAnimationObject;
class kespCAnimationObjectGroup;
class kespIAnimationObject;
class kespIVideo;

// The transparent surface over the still of the paused video. A press of the
// mouse makes the item of the current tool; every item that can be undone is
// kept on an undo stack (a whole chain is one entry), freehand strokes live
// only in the scene. The view owns every item in its scene and on its stack.
//
// A second view (the mirror, on a projector) can be attached: it repeats
// every drawing action of this view, mapped to its own size.
class kespCQtAVGraphicsPaint : public QGraphicsView
{
    Q_OBJECT

public:
    enum GRAPHICSMODE : int {
        GRAPHICS_FREEHAND = 0,
        GRAPHICS_MOVEITEMS = 1,
        GRAPHICS_LINE = 10,
        GRAPHICS_SNAKELINE = 11,
        GRAPHICS_ARROW = 20,
        GRAPHICS_SNAKEARROW = 21,
        GRAPHICS_RECTANGLE = 30,
        GRAPHICS_CIRCLE = 50,
        GRAPHICS_HIGHLIGHTELLIPSE = 51,
        // Kept as 51 with the spot flag set.
        GRAPHICS_SPOTELLIPSE = 52,
        GRAPHICS_SPOT = 53,
        GRAPHICS_CHAINELLIPSE = 54,
        GRAPHICS_CHAINCIRCLE = 55,
        GRAPHICS_CURVE = 60,
        GRAPHICS_CURVEDARROW = 61,
        GRAPHICS_POLYGON = 80,
        GRAPHICS_TEXT = 90,
        GRAPHICS_NAMEITEM = 91,
        GRAPHICS_MOVEPLAYER = 95,
        GRAPHICS_MOVEPLAYER_ARROW = 96
    };
    Q_ENUM(GRAPHICSMODE)

    // videoSize is the size of the frame under the drawing; the view fits
    // itself into parent with that aspect ratio. A remote view is a mirror
    // and ignores its own mouse.
    kespCQtAVGraphicsPaint(QSize videoSize, QWidget* parent, bool remote);
    ~kespCQtAVGraphicsPaint() override;

    // The tool and the line style as signal arguments (once is enough).
    static void registerMetaTypes();

    // Fits the view into its parent with the frame's aspect ratio, centred.
    void scaleAndPositionImage();
    QSize getVideoSize() const;
    // The video and time of the still; the player move cuts its pictures
    // from that frame.
    void setCurrentVideoInfos(kespIVideo* video, qint64 ms);

    // Finishes pending input, then the undo stack, bottom first. The items
    // stay owned by the view.
    QList<kespIAnimationObject*> getDrawingObjects();

    // Current settings and state, as they are now (nothing is finished).
    GRAPHICSMODE getGraphicsMode() const { return m_mode; }
    QColor getGraphicsColor() const { return m_color; }
    Qt::PenStyle getGraphicsLineStyle() const { return m_lineStyle; }
    // In pixels.
    int getGraphicsPenSize() const { return m_penSize; }
    bool isSpotMode() const { return m_spot; }
    bool isRemote() const { return m_remote; }
    bool isItemInProgress() const { return m_itemInProgress; }
    bool isCurvePhase() const { return m_curvePhase; }
    int getStackSize() const { return m_undoStack.size(); }
    const QVector<kespIAnimationObject*>& undoStack() const { return m_undoStack; }
    kespCAnimationObjectGroup* getCurrentChain() const { return m_currentChain; }
    QGraphicsTextItem* getTextEditor() const { return m_textEditor; }
    bool isRepaintTimerActive() const;

    // Mirror.
    // Attaches a mirror (not owned); refused for this view itself and for a
    // view whose own mirrors lead back here.
    void setBeamerPaintWidget(kespCQtAVGraphicsPaint* mirror);
    void removeBeamerPaintWidget();
    kespCQtAVGraphicsPaint* getBeamerPaintWidget() const { return m_mirror.data(); }
    void setMainPaintSize(QSize size);
    QSize getMainPaintSize() const { return m_mainPaintSize; }
    // The larger of the two axis ratios of this view to the main view.
    double getScaleFactor();
    QPoint pointBeamerTranformation(QPoint point);
    void remoteMousePressEvent(QPoint point);
    void remoteMouseMoveEvent(QPoint point);
    void remoteMouseReleaseEvent(QPoint point);
    void remoteMouseDoubleClickEvent(QPoint point);
    void remoteTextEvent(QPoint point, QString text);

    // What a press, move, release and double-click do, in view coordinates.
    void mousePressAction(QPoint point);
    void mouseMoveAction(QPoint point);
    void mouseReleaseAction(QPoint point);
    void mouseDoubleClickAction(QPoint point);
    // Extends the freehand stroke being drawn to point.
    void drawLineTo(const QPointF& point);

public slots:
    void setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE mode);
    void setGraphicsColor(QColor color);
    void setGraphicsLineStyle(Qt::PenStyle lineStyle);
    // A step: 1, 2 and 3 give 3, 6 and 12 pixels, anything else 6.
    void setGraphicsPenSize(int size);
    void setAnimationMode(bool on);
    void toggleMouseGrabbing(bool on);
    void raisePaintOverlay();
    // Removes the newest drawing; returns the stack size afterwards.
    int undoDrawing(bool unused = false);
    void clearImage();
    // Puts an open chain with at least one member on the stack.
    void closeChainItemProcess();

signals:
    // The stack size, or 1 while a text entry or a chain is open.
    void stackSizeChange(int size);
    // The view switched itself to moving items after a player move.
    void triggerMouseGrabbing();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    static bool isChainMode(int mode) { return mode == GRAPHICS_CHAINELLIPSE || mode == GRAPHICS_CHAINCIRCLE; }
    static bool isTextMode(int mode) { return mode == GRAPHICS_TEXT || mode == GRAPHICS_NAMEITEM; }
    static QRectF normalized(const QPointF& a, const QPointF& b);

    void resetInProgress();
    void finishPendingInput();
    // Commits an open text entry (a non-empty text becomes an item on the
    // stack); returns false when the entry was empty and was dropped.
    bool commitTextEntry();
    void openTextEntry(const QPoint& point);
    void pushItem(kespIAnimationObject* item);
    // Tells the stack size, unless the stack is empty.
    void reportStackSize();
    // Deletes every item on the stack and empties it.
    void deleteStackItems();
    // Deletes the current line when it is only a chain's pending link (in
    // no scene); the view forgets it either way.
    void forgetCurrentLine();
    // Removes the top entry of the stack and deletes it; nothing else.
    void dropTopEntry();
    // Drops the references to an item that is about to be deleted.
    void forgetItem(kespIAnimationObject* item);
    void updateScaleFactors();
    void startRepaintTimer();
    void repaintScene();

    // The current colour, pen size and (unless told otherwise) line style.
    void applyPen(kespIAnimationObject* item, bool withLineStyle = true);
    // Puts a new item into the scene and on the stack; it is being drawn.
    template <typename Item> void startItem(Item* item);
    // Gives the ellipse being drawn its rectangle, as the current tool keeps it.
    void shapeCurrentEllipse(const QRectF& rect);
    // A finished text item at point, in the scene and on the stack.
    void addTextItem(int type, const QPointF& point, const QString& text);
    // Runs an action of the user's own mouse here, then in the mirror.
    using MouseAction = void (kespCQtAVGraphicsPaint::*)(QPoint);
    void actAndMirror(QPoint point, MouseAction action, MouseAction mirrored);

    void pressLineItem(const QPoint& point, int type);
    void pressEllipseItem(const QPoint& point, int type);
    void pressChainElement(const QPoint& point);
    void releaseChainElement(const QPoint& point);
    void releasePlayerMove(const QPoint& point);

    bool m_remote;
    QWidget* m_parentWidget;
    QGraphicsScene* m_scene;
    GRAPHICSMODE m_mode = GRAPHICS_FREEHAND;
    QColor m_color = QColor(255, 0, 0, 255);
    Qt::PenStyle m_lineStyle = Qt::SolidLine;
    QSize m_videoSize;
    int m_penSize = 6;
    kespIVideo* m_video = nullptr;
    qint64 m_videoTime = -1;
    QSize m_mainPaintSize = QSize(-1, -1);
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    // Guarded: a mirror that is deleted while attached is simply gone.
    QPointer<kespCQtAVGraphicsPaint> m_mirror;

    bool m_itemInProgress = false;
    bool m_curvePhase = false;
    bool m_moved = false;
    bool m_spot = false;
    QPointF m_startPoint;

    QGraphicsPathItem* m_currentStroke = nullptr;
    // A line being drawn, or the pending link of a chain (not in the scene).
    kespCAnimationLineItem* m_currentLine = nullptr;
    kespCAnimationObject* m_currentShape = nullptr;
    kespCAnimationHighlightEllipse* m_currentEllipse = nullptr;
    QGraphicsTextItem* m_textEditor = nullptr;
    QVector<kespIAnimationObject*> m_undoStack;
    kespCAnimationObjectGroup* m_currentChain = nullptr;
    QTimer* m_repaintTimer;
};

#endif // KESPCQTAVGRAPHICSPAINT_H
