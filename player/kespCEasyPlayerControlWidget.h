#ifndef KESPCEASYPLAYERCONTROLWIDGET_H
#define KESPCEASYPLAYERCONTROLWIDGET_H

#include <QMetaObject>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

#include "kespCVideoPlayerStateModel.h"
#include "kespIVideoPlayerControlWidget.h"

class QFrame;
class QGroupBox;
class QLabel;
class kespCPlayrateSlider;
class kespCPushButton;
class kespCTimeLineEdit;
class kespCVideo;

// The strip at the bottom of the main view: load button, time field and
// total, the rounded panel (paint, tactics, sound, stop, backward,
// play/pause, forward, rate slider, snapshot, separate window) and the
// scene-mark button. Clicks and the main view's keys become calls of the
// state model; a marked scene loops and goes to the main view for export.
class kespCEasyPlayerControlWidget : public kespIVideoPlayerControlWidget
{
    Q_OBJECT
public:
    enum TAGBUTTONSTATE : int { TAG_NONE = 0, TAG_START = 1, TAG_SZENE = 2 };

    kespCEasyPlayerControlWidget(kespCVideoPlayerStateModel& model, QWidget* parent);
    ~kespCEasyPlayerControlWidget() override;

    kespCVideoPlayerStateModel::VideoPlayerState getVideoPlayerState();
    TAGBUTTONSTATE getTagButtonState() const { return m_tagButtonState; }
    void setTagButtonState(TAGBUTTONSTATE state);
    void setLoop(bool on);

    // kespIVideoPlayerControlWidget
    void setTagToPlay(kespITagElement&) override {}
    void setLoop(bool, QPair<qint64, qint64>*) override {}
    void updateBeamerIcon(bool on) override;
    void updatePaintIcon(bool on) override;
    void setHotSzeneButton(kespCPushButton&) override {}
    QString getCurrentVideo() override;
    void playInputVideoFile(QString path) override;
    void updateTacticsIcon(bool on) override;

    // For tests and the main view's screenshots.
    QPair<qint64, qint64> loopRange() const { return m_loopRange; }
    int appliedRateIndex() const { return m_appliedRateIndex; }
    bool isLooping() const { return bool(m_loopConnection); }
    bool tacticsOn() const { return m_tacticsOn; }
    QString lastFolder() const { return m_lastFolder; }
    kespCPlayrateSlider* rateSlider() const { return m_rateSlider; }
    kespCTimeLineEdit* timeField() const { return m_timeField; }
    QLabel* timeLabel() const { return m_timeLabel; }
    QGroupBox* controlPanel() const { return m_controlPanel; }
    kespCPushButton* playButton() const { return m_playButton; }
    kespCPushButton* stopButton() const { return m_stopButton; }
    kespCPushButton* soundButton() const { return m_soundButton; }
    kespCPushButton* forwardButton() const { return m_forwardButton; }
    kespCPushButton* backwardButton() const { return m_backwardButton; }
    kespCPushButton* snapShotButton() const { return m_snapShotButton; }
    kespCPushButton* beamerButton() const { return m_beamerButton; }
    kespCPushButton* paintButton() const { return m_paintButton; }
    kespCPushButton* tacticsButton() const { return m_tacticsButton; }
    kespCPushButton* loadVideoButton() const { return m_loadVideoButton; }
    kespCPushButton* tagButton() const { return m_tagButton; }
    kespCPushButton* exportButton() const { return m_exportButton; }

    // Tests answer the "Video laden" dialog: the function gets the caption,
    // folder and filter and returns the chosen file ("" for cancel).
    using OpenFileChooser = QString (*)(QWidget* parent, const QString& caption, const QString& folder,
                                        const QString& filter);
    static void setOpenFileChooserForTesting(OpenFileChooser chooser);

signals:
    void beamerModeSignal() override;
    void paintModeSignal() override;
    void tacticsModeSignal();
    void oneSecondTick(qint64 time) override;
    void playlistFinishedSignal() override;
    void showVideoPlayerSignal(bool show);
    void stopButtonSignal() override;
    void snapShotSignal(QString path) override;
    void exportSzeneSignal(qint64 start, qint64 end) override;

public slots:
    void on_statusChange(kespCVideoPlayerStateModel::VideoPlayerState state);
    void play() override;
    void pause() override;
    void stop() override;
    void sound() override;
    void seekBackward() override;
    void seekForward() override;
    void jumpBackward() override {}
    void jumpForward() override {}
    void toggleLoopTag() override {}
    void makeSnapShot() override;
    void setPaintMode() override;
    void setBeamerMode() override;
    void setTacticsMode() override;
    void toggleHotSzeneTagEl() override {}
    void playPlaylist() override {}
    void updateTime() override;
    void increasePlaybackrate() override;
    void decreasePlaybackrate() override;
    void setTagBorder() override;
    void resetTagBorder() override;
    void exportSzene() override;

private slots:
    void playOneTag() {}
    void loopTag();
    void emitSecondTick();
    void loadVideo();
    void updatePlaybackrate(int index);

private:
    void init();
    void connectButtons();
    // Makes a video record for the path and hands it to the state model;
    // the bar keeps the record, the model and exports point at it.
    void openVideo(const QString& path);
    // stop() without showing the times.
    void stopPlayback();
    void startLoop();
    void stopLoop();
    void showTagIcon(TAGBUTTONSTATE state);
    static QString timeText(qint64 ms);

    kespCVideoPlayerStateModel& m_model;
    QString m_lastFolder;
    QLabel* m_timeLabel = nullptr;
    kespCTimeLineEdit* m_timeField = nullptr;
    kespCPushButton* m_soundButton = nullptr;
    kespCPushButton* m_playButton = nullptr;
    kespCPushButton* m_stopButton = nullptr;
    kespCPushButton* m_forwardButton = nullptr;
    kespCPushButton* m_backwardButton = nullptr;
    kespCPushButton* m_snapShotButton = nullptr;
    kespCPushButton* m_beamerButton = nullptr;
    kespCPushButton* m_paintButton = nullptr;
    kespCPushButton* m_tacticsButton = nullptr;
    kespCPushButton* m_loadVideoButton = nullptr;
    kespCPushButton* m_tagButton = nullptr;
    kespCPushButton* m_exportButton = nullptr;
    kespCPlayrateSlider* m_rateSlider = nullptr;
    QGroupBox* m_controlPanel = nullptr;
    QFrame* m_separator1 = nullptr;
    QFrame* m_separator2 = nullptr;
    int m_updateCounter = 0;
    int m_appliedRateIndex = 4;
    TAGBUTTONSTATE m_tagButtonState = TAG_NONE;
    bool m_tacticsOn = false;
    QPair<qint64, qint64> m_loopRange{-1, -1};
    QMetaObject::Connection m_loopConnection;
    std::vector<std::unique_ptr<kespCVideo>> m_videos;
};

#endif // KESPCEASYPLAYERCONTROLWIDGET_H
