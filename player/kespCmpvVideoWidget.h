#ifndef KESPCMPVVIDEOWIDGET_H
#define KESPCMPVVIDEOWIDGET_H

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "kespCDrawingVideoOverlay.h"
#include "kespCFrameVideoOverlay.h"
#include "kespCQtAVGraphicsPaint.h"

class QLabel;
class QShortcut;
class QStackedWidget;
class QWindow;
class kespCAnimationRecorder;
class kespCDrawMainControlBar;
class kespCDrawingAnimation;
class kespCTacticControlBar;
class kespCTacticWidget;
class kespCVideoPlayerStateModel;
class kespCmpvWidgetInterface;
class kespIDrawingObject;

// The widget inside the player: a stack of the libmpv render widget (page
// 0), an empty still page (1) and the tactic board (2). Drawing mode grabs
// the frame at the state model's time with ffmpeg, shows it letterboxed
// with a drawing view over it and the vertical drawing bar at the right
// edge, and gives the tools single keys. Tactics mode shows the board with
// its bar slid in from the left; drawing works on the board too.
class kespCmpvVideoWidget : public QWidget
{
    Q_OBJECT
public:
    // A mirror container (for a second screen) has no bars and reuses
    // frames already grabbed.
    kespCmpvVideoWidget(kespCVideoPlayerStateModel* model, QWidget* parent, bool mirror);
    ~kespCmpvVideoWidget() override;

    void init();
    void initDrawControlBar();
    void initTacticControlBar();

    // Takes the render widget as page 0; the facade keeps owning it.
    void setMpvWidgetInterface(kespCmpvWidgetInterface* widget);
    // Takes the render widget out of the stack (not deleted) and forgets it.
    bool clearMpvWidgetInterface();
    kespCmpvWidgetInterface* mpvWidgetInterface() const { return m_mpvWidget; }

    // Starts drawing (afresh when drawing already) on a still of the frame
    // at the state model's time; returns the still's time in ms. The
    // argument is not read.
    qint64 enablePainting(qint64 time);
    void disablePainting();
    // Shows the tactic board with its bar, or leaves it for the video.
    void setTactics(bool on);

    void clearDrawingOverlay();
    // Removes the grabbed frame files, then the still.
    void clearFrameOverlay();
    // The frame at t (ms) grabbed with ffmpeg into the work folder; null
    // without a video or when the grab failed (the user is told).
    QPixmap cloneCurrentVideoFrame(qint64 t, bool unused = false);

    // The picture a video snapshot saves: while drawing exactly the still
    // with the drawing, else the whole video page.
    QPixmap getSnapShot();
    // The picture a board snapshot saves: the board with any drawing.
    QPixmap getDrawing();

    void initDrawingShortCuts();
    // A key of its own while drawing (context: this widget and its
    // children, no auto-repeat), deleted with the drawing keys.
    QShortcut* addDrawingShortcut(const QKeySequence& key);
    // The keys of the drawing tools; the window's own shortcuts on them are
    // switched off while drawing.
    static QList<QKeySequence> drawingShortcutKeys();
    int drawingShortcutCount() const { return m_drawingShortcuts.size(); }

    // true shows page 0, false page 1.
    void showKespLogo(bool yes);
    void disableWheelZoom() {}
    void setNormalizedROI() {}
    QRectF getCurrentROI() const { return QRectF(); }
    void setBeamerPainter(kespCQtAVGraphicsPaint* mirror);
    void removeBeamerPainter();

    kespCTacticWidget* getTacticsWidget() const { return m_tacticBoard; }
    kespCTacticControlBar* getTacticControlBar() const { return m_tacticBar; }
    kespCQtAVGraphicsPaint* getGraphicsPaint() const { return m_drawView; }
    kespCDrawMainControlBar* getDrawControlBar() const { return m_drawBar; }
    kespCFrameVideoOverlay* getFrameOverlay() const { return m_frameOverlay; }
    kespCAnimationRecorder* getAnimationRecorder() const { return m_recorder; }
    qint64 getDrawingTime() const { return m_drawingTime; }
    bool isPainting() const { return m_painting; }
    bool isDrawingOverlay() const;
    // Every frame file grabbed and not yet removed.
    QStringList grabbedFrameFiles() const;

    void showDrawingObject(kespIDrawingObject* object, bool withDeleteButton);
    void showAnimationPic(kespCDrawingAnimation* animation, bool yes);
    void addTacticBoard();

    QStackedWidget* stack() const { return m_stack; }
    QLabel* stillPage() const { return m_stillPage; }

    QSize sizeHint() const override { return QSize(480, 270); }

signals:
    void wheelZoomSignal(QRectF roi);
    void saveDrawing();
    void sig_saveDrawingAnimation(kespCDrawingAnimation* animation);
    void closeDrawing();
    void deleteDrawing(kespIDrawingObject* object);
    void sig_deleteAnimation(kespCDrawingAnimation* animation);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void setGraphicsMode(kespCQtAVGraphicsPaint::GRAPHICSMODE mode);
    void setGraphicsColor(QColor color);
    void setGraphicsLineStyle(Qt::PenStyle style);
    void setGraphicsPenSize(int size);
    void undoDrawing();
    void redoDrawing() {}
    void clearDrawing();
    void on_saveDrawing();
    void on_closeDrawing();
    void on_deleteDrawing(kespIDrawingObject* object);
    void on_deleteAnimation(kespCDrawingAnimation* animation);
    void hideDrawControlBar();
    void on_saveAnimation();
    void on_startAnimationRecording();
    // Grabs and shows the still at the time (ms; 0 or less: the player's
    // time now); returns the still's size (0 x 0 when nothing was grabbed).
    QSize showFrameOverlay(qint64 timestamp = -1);
    void on_shortCutActivated();

private:
    // The render widget learns of screen changes of the window it is in now.
    void connectScreenChange();
    void removeGrabbedFrames();
    void deleteDrawingShortcuts();
    // The window shortcuts on a drawing key go quiet while the drawing keys
    // exist, and come back (those this switched off) afterwards.
    void silenceWindowShortcuts(const QKeySequence& key);
    void restoreWindowShortcuts();
    void placeDrawBar();
    void deleteDrawView();
    void deleteRecorder();
    int currentPage() const;
    // Makes the page current with the layers over it on top.
    void showPage(int page);

    kespCVideoPlayerStateModel* m_model = nullptr;
    kespCmpvWidgetInterface* m_mpvWidget = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_stillPage = nullptr;
    kespCTacticWidget* m_tacticBoard = nullptr;
    QPointer<kespCQtAVGraphicsPaint> m_drawView;
    kespCDrawMainControlBar* m_drawBar = nullptr;
    int m_barFunctionality = 0;
    int m_barLayout = 1;
    bool m_barPlaced = false;
    kespCTacticControlBar* m_tacticBar = nullptr;
    QPointer<kespCFrameVideoOverlay> m_frameOverlay;
    QPointer<kespCDrawingVideoOverlay> m_drawingOverlay;
    kespCAnimationRecorder* m_recorder = nullptr;
    qint64 m_drawingTime = 0;
    QList<QShortcut*> m_drawingShortcuts;
    QList<QPointer<QShortcut>> m_silencedShortcuts;
    QMap<qint64, QString> m_grabbedFrames;
    // The file of the still shown now: a tool of the drawing view grabs it
    // again under the same name when it is gone.
    QString m_stillFile;
    QMetaObject::Connection m_stackSizeConnection;
    QMetaObject::Connection m_grabbingConnection;
    QPointer<QWindow> m_screenWindow;
    // The page shown when the render widget left the stack: the next render
    // widget does not take the board or the still away.
    int m_pageForNextRenderWidget = 0;
    bool m_mirror = false;
    bool m_painting = false;
};

#endif // KESPCMPVVIDEOWIDGET_H
