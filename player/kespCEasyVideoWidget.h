#ifndef KESPCEASYVIDEOWIDGET_H
#define KESPCEASYVIDEOWIDGET_H

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include "kespIConstants.h"

class QKeyEvent;
class QShortcut;
class QThread;
class QWheelEvent;
class kespCEasyController;
class kespCEasyDataModel;
class kespCEasyPlayerControlWidget;
class kespCExportProgressWidget;
class kespCSeekSlider;
class kespCStableExportService;
class kespCVideoPlayerStateModel;
class kespCmpvPlayer;
class kespIBeamerVideoPlayer;
class kespIDrawingObject;
class kespIPlaylist;
class kespITagElement;

// The main window's central widget: the video with the seek slider under
// it and the transport bar at the bottom. It owns the window's keyboard
// shortcuts, switches drawing, the tactic board and the separate player
// window, scrubs with the wheel, opens videos given by path, and exports
// the marked scene through the export dialog and the export service.
class kespCEasyVideoWidget : public QWidget
{
    Q_OBJECT
public:
    kespCEasyVideoWidget(kespIConstants::KESPSPORTS sport, kespCEasyDataModel* model,
                         kespCEasyController* controller, QWidget* parent);
    ~kespCEasyVideoWidget() override;

    // Opens and plays the video at a local path. Anything else (a type the
    // program does not open, a file that is not there, an address) is not
    // opened: the log has a line and the window says why. True when opened.
    bool playVideoFile(QString path);

    // The application's style sheet for the main window and the video area.
    static void setLookAndFeel();
    static QString applicationStyleSheet();

    kespCVideoPlayerStateModel* stateModel() const { return m_stateModel; }
    kespCmpvPlayer* player() const { return m_player; }
    kespCEasyPlayerControlWidget* controlWidget() const { return m_controlWidget; }
    kespCSeekSlider* seekSlider() const { return m_seekSlider; }
    bool isPaintModeOn() const { return m_paintMode; }
    bool isTacticsModeOn() const { return m_tacticsMode; }
    // The window shortcuts in the order they are made.
    QList<QShortcut*> shortcuts() const { return m_shortcuts; }
    // Drawings the player reported, not yet handed to an exported scene.
    int collectedDrawings() const { return m_drawings ? m_drawings->size() : 0; }
    QList<kespIDrawingObject*> drawings() const { return m_drawings ? *m_drawings : QList<kespIDrawingObject*>(); }
    // Exports still running (service working or its result not closed yet).
    int runningExports() const { return m_exports.size(); }

protected:
    void wheelEvent(QWheelEvent* e) override;

private slots:
    void toggleBeamerMode();
    void togglePaintMode();
    void toggleTacticsMode();
    void disablePaintMode();
    void disableTacticsMode();
    void shortCutRemoteSlot(QKeyEvent* event);
    void toggleFullscreen();
    // Esc: closes the separate window while it shows, else clears the marks.
    void escape();
    void on_exportSzene(qint64 start, qint64 end);
    void on_newDrawingObject(kespIDrawingObject* object);
    // The outcome of an export, told to the user on its progress dialog.
    void exportSuccessPopup();
    void exportFailPopup();

private:
    void endPaintingInPlayers();

    // One export from the accepted dialog to the closed result: what the
    // service reads lives until the service is gone.
    struct ExportRun
    {
        kespITagElement* element = nullptr;
        kespIPlaylist* playlist = nullptr;
        kespCStableExportService* service = nullptr;
        QThread* thread = nullptr;
        QPointer<kespCExportProgressWidget> progress;
        QString target;
        QString delivered;
        bool outcomeShown = false;
    };

    void init();
    void initShortCuts();
    QShortcut* addShortcut(const QKeySequence& key, QObject* receiver, void (kespCEasyPlayerControlWidget::*slot)());
    QShortcut* addShortcut(const QKeySequence& key, void (kespCEasyVideoWidget::*slot)());
    void connectModifiedToPaintOff(bool on);
    ExportRun* runOf(QObject* service) const;
    // The service has ended and its thread with it: frees what the service
    // read, and the run once its result has been closed as well.
    void exportThreadEnded(ExportRun* run);
    void freeRunData(ExportRun* run);
    void finishRunIfDone(ExportRun* run);
    // Stops running exports at destruction: cancels them (their running
    // child is killed) and waits for their threads to end.
    void stopExports();

    kespCEasyDataModel* m_dataModel = nullptr;
    kespCEasyController* m_controller = nullptr;
    kespIConstants::KESPSPORTS m_sport;
    kespCVideoPlayerStateModel* m_stateModel = nullptr;
    kespCmpvPlayer* m_player = nullptr;
    kespCEasyPlayerControlWidget* m_controlWidget = nullptr;
    kespCSeekSlider* m_seekSlider = nullptr;
    int m_numberOfScreens = 0;
    QRect m_primaryScreen;
    QRect m_secondaryScreen;
    kespIBeamerVideoPlayer* m_beamerPlayer = nullptr;
    QList<kespIDrawingObject*>* m_drawings = nullptr;
    bool m_paintMode = false;
    bool m_tacticsMode = false;
    QMetaObject::Connection m_modifiedToPaintOff;
    QList<QShortcut*> m_shortcuts;
    QList<ExportRun*> m_exports;
};

#endif // KESPCEASYVIDEOWIDGET_H
