#ifndef KESPCMPVVIDEOWIDGET_H
#define KESPCMPVVIDEOWIDGET_H

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QShortcut;
class QStackedWidget;
class QWindow;
class kespCDrawMainControlBar;
class kespCDrawingAnimation;
class kespCQtAVGraphicsPaint;
class kespCTacticControlBar;
class kespCTacticWidget;
class kespCVideoPlayerStateModel;
class kespCmpvWidgetInterface;
class kespIDrawingObject;

// The widget inside the player: a stack of the libmpv render widget (page
// 0), an empty still page (1) and the tactic board (2), with the drawing
// mode over a grabbed still and the tactics mode over the board.
class kespCmpvVideoWidget : public QWidget
{
    Q_OBJECT
public:
    kespCmpvVideoWidget(kespCVideoPlayerStateModel* model, QWidget* parent, bool mirror);
    ~kespCmpvVideoWidget() override;

    void init();

    // Takes the render widget as page 0; the facade keeps owning it.
    void setMpvWidgetInterface(kespCmpvWidgetInterface* widget);
    // Takes the render widget out of the stack (not deleted) and forgets it.
    bool clearMpvWidgetInterface();
    kespCmpvWidgetInterface* mpvWidgetInterface() const { return m_mpvWidget; }

    // Starts drawing on a still of the frame at the state model's time;
    // returns the still's time in ms (the argument is not read).
    qint64 enablePainting(qint64 time);
    void disablePainting();
    // Shows the tactic board with its bar, or leaves it for the video.
    void setTactics(bool on);

    void clearDrawingOverlay();
    // Removes the grabbed frame files, then the still.
    void clearFrameOverlay();
    bool isDrawingOverlay() const;

    // The picture a video snapshot saves: while drawing the still with the
    // drawing, else the whole video page.
    QPixmap getSnapShot();
    // The picture a board snapshot saves.
    QPixmap getDrawing();

    kespCTacticWidget* getTacticsWidget() const { return nullptr; }
    kespCTacticControlBar* getTacticControlBar() const { return nullptr; }
    kespCQtAVGraphicsPaint* getGraphicsPaint() const { return nullptr; }
    qint64 getDrawingTime() const { return m_drawingTime; }

    // true shows page 0, false page 1.
    void showKespLogo(bool yes);
    void showAnimationPic(kespCDrawingAnimation* animation, bool yes);
    void disableWheelZoom() {}
    void setNormalizedROI() {}
    QRectF getCurrentROI() const { return QRectF(); }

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
    void on_deleteAnimation(kespCDrawingAnimation* animation);

private:
    // The render widget learns of screen changes of the window it is in now.
    void connectScreenChange();
    void removeGrabbedFrames();

    kespCVideoPlayerStateModel* m_model = nullptr;
    kespCmpvWidgetInterface* m_mpvWidget = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_stillPage = nullptr;
    QMap<qint64, QString> m_grabbedFrames;
    QList<QShortcut*> m_drawingShortcuts;
    QPointer<QWindow> m_screenWindow;
    bool m_mirror = false;
    qint64 m_drawingTime = 0;
    bool m_painting = false;
};

#endif // KESPCMPVVIDEOWIDGET_H
