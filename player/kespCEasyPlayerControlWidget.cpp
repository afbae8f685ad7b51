/*
 * Builds the control bar and translates its clicks into calls of the state model. The way back is
 * the model's updateTime signal: it refreshes the times, stops playback shortly before the end,
 * and on every sixth update emits oneSecondTick, which also drives the scene loop. A scene is held
 * in three members that must agree: the button state, the range in milliseconds and the loop
 * connection. Opening a video or stopping playback clears all three. Rate changes go through the
 * slider, whose handler accepts or reverts them.
 */
#include "kespCEasyPlayerControlWidget.h"

#include "kespCPlayrateSlider.h"
#include "kespCPushButton.h"
#include "kespCScreenService.h"
#include "kespCTimeLineEdit.h"
#include "kespCVideo.h"
#include "kespCVideoFileTypes.h"
#include "kespIConstants.h"
#include "kespPlayerNotice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTime>

namespace {
// While this is null, loadVideo() shows the real file dialog.
kespCEasyPlayerControlWidget::OpenFileChooser openFileChooser = nullptr;

// Playback stops this far before the end: libmpv's last frames are often
// not seekable, and the seek slider refuses the same distance.
const qint64 endStopMs = 550;
} // namespace

// The chooser is shared by all instances and stays set until replaced; passing nullptr brings the
// real dialog back.
void kespCEasyPlayerControlWidget::setOpenFileChooserForTesting(OpenFileChooser chooser)
{
    openFileChooser = chooser;
}

// The model is kept by reference and must outlive the widget's use of it. init() has to run before
// connectButtons(), which connects the children created there; this order also keeps the slider's
// setup from reaching updatePlaybackrate().
kespCEasyPlayerControlWidget::kespCEasyPlayerControlWidget(kespCVideoPlayerStateModel& model, QWidget* parent)
    : kespIVideoPlayerControlWidget(nullptr)
    , m_model(model)
{
    setParent(parent);
    init();
    connectButtons();
}

// Defined here, where kespCVideo is a complete type: the header only declares it, and destroying
// the unique_ptr records needs the full class.
kespCEasyPlayerControlWidget::~kespCEasyPlayerControlWidget() = default;

void kespCEasyPlayerControlWidget::init()
{
    const int h = kespCScreenService().calculateSize(0.18, QStringLiteral("height"));

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);

    m_timeLabel = new QLabel(QStringLiteral(" | 0:00:00"), this);
    m_timeLabel->setObjectName(QStringLiteral("videoTimeLabel"));
    m_timeLabel->setFont(font);
    m_timeLabel->setStyleSheet(QStringLiteral("QLabel{ color:") + kespLIGHTGREY + QStringLiteral(";}"));

    // A time typed by the user goes straight to the model, without a slot of this class in
    // between.
    m_timeField = new kespCTimeLineEdit(this);
    connect(m_timeField, &kespCTimeLineEdit::setCurrentTime_sig, &m_model,
            &kespCVideoPlayerStateModel::setCurrentPlayBackTime);

    auto* timeLayout = new QHBoxLayout();
    timeLayout->setSpacing(0);
    timeLayout->addStretch();
    timeLayout->addWidget(m_timeField, 0, Qt::AlignRight);
    timeLayout->addWidget(m_timeLabel, 0, Qt::AlignLeft);
    timeLayout->addStretch();

    m_soundButton = new kespCPushButton(kespIIconFactory::SOUNDICON, kespCPushButton::SIZE_010, this);
    m_playButton = new kespCPushButton(kespIIconFactory::PLAYICON, kespCPushButton::SIZE_035, this);
    m_stopButton = new kespCPushButton(kespIIconFactory::STOPICON, kespCPushButton::SIZE_020, this);
    m_forwardButton = new kespCPushButton(kespIIconFactory::FWDICON, kespCPushButton::SIZE_030, this);
    m_backwardButton = new kespCPushButton(kespIIconFactory::RWDICON, kespCPushButton::SIZE_030, this);
    m_snapShotButton = new kespCPushButton(kespIIconFactory::SCREENSHOTICON, kespCPushButton::SIZE_020, this);
    m_beamerButton = new kespCPushButton(kespIIconFactory::BEAMERONICON, kespCPushButton::SIZE_020, this);
    m_paintButton = new kespCPushButton(kespIIconFactory::PAINTOFFICON, kespCPushButton::SIZE_020, this);
    m_tacticsButton = new kespCPushButton(kespIIconFactory::TACTICS, kespCPushButton::SIZE_020, this);
    m_loadVideoButton = new kespCPushButton(kespIIconFactory::ADDORANGEICON, kespCPushButton::SIZE_025, this);
    m_tagButton = new kespCPushButton(kespIIconFactory::TAGLEFTICON, kespCPushButton::SIZE_040, this);
    m_exportButton = new kespCPushButton(kespIIconFactory::EXPORTICON, kespCPushButton::SIZE_025, this);
    // The export runs through the E key.
    m_exportButton->setVisible(false);
    // A click leaves the keyboard focus where it was: in the drawing view
    // while drawing, whose tool keys act only there.
    for (kespCPushButton* button : findChildren<kespCPushButton*>())
        button->setFocusPolicy(Qt::NoFocus);

    m_controlPanel = new QGroupBox(this);
    m_controlPanel->setObjectName(QStringLiteral("vpControlPanel"));
    // Panel sizes are fractions of h. With h = 180 the radius is int(24.75) = 24 and s is 36,
    // which makes the separators int(25.2) = 25 pixels high.
    const int radius = int(0.25 * h * 0.55);
    const double s = 0.2 * h;
    m_controlPanel->setStyleSheet(QStringLiteral("QGroupBox {border-radius:") + QString::number(radius)
                                  + QStringLiteral("px;background-color:") + kespLIGHTGREY
                                  + QStringLiteral(";border: 2px inset gray;padding-top: -8px;margin-top: 8px;"
                                                   "margin-bottom: 11px;padding-bottom: -11px;}"
                                                   "QFrame {background-color: white;border: 1px outset gray ;}"));
    m_separator1 = new QFrame(m_controlPanel);
    m_separator2 = new QFrame(m_controlPanel);
    for (QFrame* separator : {m_separator1, m_separator2}) {
        separator->setFrameStyle(QFrame::VLine | QFrame::Raised);
        separator->setFixedHeight(int(0.7 * s));
    }

    m_rateSlider = new kespCPlayrateSlider(m_controlPanel);
    m_rateSlider->setFixedHeight(40);
    m_rateSlider->setFixedWidth(60);
    m_rateSlider->setFocusPolicy(Qt::NoFocus);

    // The gaps come from s and are cut to whole pixels: s = 36 gives d = 18, e = 9, q = 4 and g =
    // 3.
    const int d = int(0.5 * s);
    const int e = int(0.5 * d);
    const int q = int(0.25 * d);
    const int g = int(0.2 * d);
    // This layout belongs to m_controlPanel, so addWidget() makes the panel the parent of buttons
    // that were created on this widget.
    auto* panelLayout = new QHBoxLayout(m_controlPanel);
    panelLayout->setSpacing(0);
    panelLayout->setContentsMargins(2 * d, 0, 2 * d, 0);
    panelLayout->addSpacing(e);
    panelLayout->addStretch(1);
    panelLayout->addWidget(m_paintButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    panelLayout->addSpacing(q);
    panelLayout->addWidget(m_tacticsButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    panelLayout->addSpacing(d);
    panelLayout->addWidget(m_separator1, 0, Qt::AlignCenter);
    panelLayout->addSpacing(d);
    panelLayout->addWidget(m_soundButton);
    panelLayout->addSpacing(e);
    panelLayout->addWidget(m_stopButton, 0, Qt::AlignCenter);
    panelLayout->addSpacing(d);
    panelLayout->addStretch(0);
    panelLayout->addWidget(m_backwardButton, 0, Qt::AlignCenter);
    panelLayout->addSpacing(g);
    panelLayout->addWidget(m_playButton, 0, Qt::AlignCenter);
    panelLayout->addSpacing(g);
    panelLayout->addWidget(m_forwardButton, 0, Qt::AlignCenter);
    panelLayout->addStretch(0);
    panelLayout->addSpacing(d);
    panelLayout->addWidget(m_rateSlider);
    panelLayout->addSpacing(int(0.75 * d));
    panelLayout->addWidget(m_separator2, 0, Qt::AlignVCenter);
    panelLayout->addSpacing(d);
    panelLayout->addWidget(m_snapShotButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    panelLayout->addSpacing(q);
    panelLayout->addWidget(m_beamerButton, 0, Qt::AlignCenter);

    auto* barLayout = new QHBoxLayout(this);
    barLayout->addWidget(m_loadVideoButton, 0, Qt::AlignLeft);
    barLayout->addStretch(0);
    barLayout->addLayout(timeLayout);
    barLayout->addSpacing(2 * d);
    barLayout->addWidget(m_controlPanel);
    barLayout->addSpacing(2 * d);
    barLayout->addWidget(m_tagButton);
    barLayout->addSpacing(d);
    barLayout->addStretch(0);
    barLayout->addWidget(m_exportButton, 0, Qt::AlignRight);
    // Follows the scene: setTagBorder() enables the button when the second mark is set, and
    // clearing the scene disables it again.
    m_exportButton->setEnabled(false);
}

void kespCEasyPlayerControlWidget::connectButtons()
{
    connect(m_loadVideoButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::loadVideo);
    connect(m_stopButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::stop);
    connect(m_soundButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::sound);
    connect(m_snapShotButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::makeSnapShot);
    connect(m_beamerButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::setBeamerMode);
    connect(m_paintButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::setPaintMode);
    connect(m_tacticsButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::setTacticsMode);
    connect(m_playButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::play);
    connect(m_forwardButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::seekForward);
    connect(m_backwardButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::seekBackward);
    // Qt calls slots in the order they were connected. updateTime() therefore runs first, and when
    // it stops playback at the end the loop is already disconnected before emitSecondTick() could
    // trigger another jump.
    connect(&m_model, &kespCVideoPlayerStateModel::updateTime, this, &kespCEasyPlayerControlWidget::updateTime);
    connect(&m_model, &kespCVideoPlayerStateModel::updateTime, this, &kespCEasyPlayerControlWidget::emitSecondTick);
    connect(m_rateSlider, &QSlider::valueChanged, this, &kespCEasyPlayerControlWidget::updatePlaybackrate);
    connect(m_tagButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::setTagBorder);
    connect(m_exportButton, &QPushButton::clicked, this, &kespCEasyPlayerControlWidget::exportSzene);
}

kespCVideoPlayerStateModel::VideoPlayerState kespCEasyPlayerControlWidget::getVideoPlayerState()
{
    return m_model.getState();
}

// Paused and stopped look the same here: both show the play icon.
void kespCEasyPlayerControlWidget::on_statusChange(kespCVideoPlayerStateModel::VideoPlayerState state)
{
    m_playButton->setNewIcon(state == kespCVideoPlayerStateModel::PLAYING ? kespIIconFactory::PAUSEICON
                                                                           : kespIIconFactory::PLAYICON);
}

// Toggles between playing and paused, or starts from stopped. Without a video it does nothing;
// otherwise it ends by asking for the video view, even when the call paused playback.
void kespCEasyPlayerControlWidget::play()
{
    if (!m_model.getCurrentVideo())
        return;
    // Played to its end, the video starts again from the beginning. Right
    // after opening the total is not known yet (0, like the position), which
    // is no end.
    const qint64 total = m_model.getTotalTime();
    // click() runs stop() synchronously, and the state is read only afterwards, so the switch
    // below works with what the stop left behind.
    if (total > 0 && total == m_model.getCurrentPlayBackTime())
        m_stopButton->click();
    switch (m_model.getState()) {
    case kespCVideoPlayerStateModel::PLAYING:
        m_model.setPPState(false);
        break;
    case kespCVideoPlayerStateModel::PAUSED:
        m_model.setPPState(true);
        // The signal only passes the wish on; m_tacticsOn itself changes in updateTacticsIcon().
        if (m_tacticsOn)
            emit tacticsModeSignal();
        break;
    case kespCVideoPlayerStateModel::STOPPED:
        m_model.setStopState(false);
        if (m_tacticsOn)
            emit tacticsModeSignal();
        break;
    }
    emit showVideoPlayerSignal(true);
}

// Acts only while playing, so unlike play() a repeated call cannot resume the video.
void kespCEasyPlayerControlWidget::pause()
{
    if (m_model.getState() == kespCVideoPlayerStateModel::PLAYING)
        m_model.setPPState(false);
}

void kespCEasyPlayerControlWidget::stop()
{
    stopPlayback();
    updateTime();
}

// Kept apart from stop() because updateTime() calls it too; calling stop() there would enter
// updateTime() again. If playback is already stopped nothing happens, and marks set since then
// survive.
void kespCEasyPlayerControlWidget::stopPlayback()
{
    const kespCVideoPlayerStateModel::VideoPlayerState state = m_model.getState();
    if (state == kespCVideoPlayerStateModel::PLAYING || state == kespCVideoPlayerStateModel::PAUSED) {
        m_model.setStopState(true);
        resetTagBorder();
    }
}

void kespCEasyPlayerControlWidget::sound()
{
    m_model.sound();
    // The icon is chosen from the model's state after the call, not from a flag kept here.
    m_soundButton->setNewIcon(m_model.isSoundEnabled() ? kespIIconFactory::SOUNDICON : kespIIconFactory::MUTEICON);
}

void kespCEasyPlayerControlWidget::seekBackward()
{
    m_model.seek(false);
}

void kespCEasyPlayerControlWidget::seekForward()
{
    m_model.seek(true);
}

void kespCEasyPlayerControlWidget::makeSnapShot()
{
    // No path: the player saves into its default folder.
    emit snapShotSignal(QString());
}

void kespCEasyPlayerControlWidget::setPaintMode()
{
    emit paintModeSignal();
}

void kespCEasyPlayerControlWidget::setBeamerMode()
{
    emit beamerModeSignal();
}

void kespCEasyPlayerControlWidget::setTacticsMode()
{
    emit tacticsModeSignal();
}

// Splits milliseconds into clock fields: 3725400 gives 1 h, 2 min, 5 s and 400 ms, shown as
// "1:02:05". The rest below a second is cut off, not rounded. Negative input would not make a
// valid QTime, which is why updateTime() clamps its values to 0 first.
QString kespCEasyPlayerControlWidget::timeText(qint64 ms)
{
    const QTime time(int((ms / 3600000) % 60), int((ms / 60000) % 60), int((ms / 1000) % 60), int(ms % 1000));
    return time.toString(QStringLiteral("h:mm:ss"));
}

void kespCEasyPlayerControlWidget::updateTime()
{
    const qint64 total = qMax<qint64>(m_model.getTotalTime(), 0);
    // A lambda because the position is needed twice: stopPlayback() below can change the state,
    // and a stopped video shows 0 whatever the model last reported.
    const auto position = [this] {
        const bool stopped = m_model.getState() == kespCVideoPlayerStateModel::STOPPED;
        return stopped ? qint64(0) : qMax<qint64>(m_model.getCurrentPlayBackTime(), 0);
    };
    qint64 t = position();
    // With a total of 60000 ms playback stops from 59450 on, as 59450 + 550 reaches the total. The
    // check total > 0 matters right after opening: with a total still at 0 the sum would pass at
    // once and stop the new video.
    if (m_model.getState() != kespCVideoPlayerStateModel::STOPPED && total > 0 && t + endStopMs >= total) {
        stopPlayback();
        t = position();
    }
    m_timeLabel->setText(QStringLiteral(" | ") + timeText(total));
    // While the user types a time the text is theirs.
    if (!m_timeField->hasFocus())
        m_timeField->setText(timeText(t));
}

void kespCEasyPlayerControlWidget::emitSecondTick()
{
    // Every sixth position update: about twice a second at the player's
    // 83 ms rhythm.
    if (m_updateCounter++ >= 5) {
        // The test above compares the count before raising it: five calls see 0 to 4 and do
        // nothing, the sixth sees 5 and emits. Without this reset every later update would emit.
        m_updateCounter = 0;
        emit oneSecondTick(m_model.getCurrentPlayBackTime());
    }
}

void kespCEasyPlayerControlWidget::updatePaintIcon(bool on)
{
    if (m_paintButton)
        m_paintButton->setNewIcon(on ? kespIIconFactory::PAINTONICON : kespIIconFactory::PAINTOFFICON);
}

// The icon shows the opposite of the current mode. Switching on also enables the button; switching
// off leaves its enabled state alone.
void kespCEasyPlayerControlWidget::updateBeamerIcon(bool on)
{
    if (!m_beamerButton)
        return;
    if (on) {
        m_beamerButton->setEnabled(true);
        m_beamerButton->setNewIcon(kespIIconFactory::BEAMEROFFICON);
    } else {
        m_beamerButton->setNewIcon(kespIIconFactory::BEAMERONICON);
    }
}

void kespCEasyPlayerControlWidget::updateTacticsIcon(bool on)
{
    if (!m_tacticsButton)
        return;
    m_tacticsButton->setNewIcon(on ? kespIIconFactory::TACTICS_CHECKED : kespIIconFactory::TACTICS);
    // The only place where the flag changes. play() and loadVideo() read it to decide whether to
    // emit tacticsModeSignal().
    m_tacticsOn = on;
}

// Returns an empty string while no video is set.
QString kespCEasyPlayerControlWidget::getCurrentVideo()
{
    kespIVideo* video = m_model.getCurrentVideo();
    return video ? video->getVideoFilePath() : QString();
}

void kespCEasyPlayerControlWidget::openVideo(const QString& path)
{
    // A scene belongs to its video: marks and loop of the old one would
    // loop and export the same times of the new one.
    resetTagBorder();
    // Records are added and not removed while the bar lives. The model gets a raw pointer, and
    // since the vector holds unique_ptrs, the record keeps its address when the vector grows.
    m_videos.push_back(std::make_unique<kespCVideo>(path));
    m_model.setCurrentVideo(m_videos.back().get());
    // The new video starts at its beginning: until the player reports, the
    // model would keep the old video's position for marks, seeks and the
    // time shown.
    m_model.tickChanged(qint64(0));
}

// Lets the user choose a file, then opens and starts it. Until the choice has passed both empty
// checks neither the video, the marks nor the remembered folder changes.
void kespCEasyPlayerControlWidget::loadVideo()
{
    if (m_lastFolder.isEmpty())
        m_lastFolder = QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    const QString caption = QStringLiteral("Video laden");
    const QString filter = kespCVideoFileTypes::dialogFilter();
    const QString chosen = openFileChooser ? openFileChooser(this, caption, m_lastFolder, filter)
                                           : QFileDialog::getOpenFileName(this, caption, m_lastFolder, filter);
    // Cancelled: the video that plays (or not) goes on as it was.
    if (chosen.isEmpty())
        return;
    // A name typed into the dialog need not match its filter: the same rule
    // as for every other road a file comes by.
    const QString file = kespOpenableVideoFile(window(), QFileInfo(chosen).absoluteFilePath());
    if (file.isEmpty())
        return;
    if (m_tacticsOn)
        setTacticsMode();
    updatePaintIcon(false);
    openVideo(file);
    // Remembered only for an accepted file; the next dialog opens in this folder.
    m_lastFolder = QFileInfo(file).absolutePath();
    // Playback must be requested before the slider is moved: updatePlaybackrate() reverts a change
    // made while the model is not playing.
    m_model.setPPState(true);
    // A new video plays at normal speed; the rate takes only while playing.
    m_rateSlider->setValue(4);
}

// Opens a path handed in from outside; apart from the empty check it is used as given. The start
// goes through the play button and so through play(), which also emits
// showVideoPlayerSignal(true). The folder for the load dialog is left unchanged.
void kespCEasyPlayerControlWidget::playInputVideoFile(QString path)
{
    if (path.isEmpty())
        return;
    openVideo(path);
    m_playButton->click();
    m_rateSlider->setValue(4);
}

void kespCEasyPlayerControlWidget::updatePlaybackrate(int index)
{
    // Besides skipping needless work, the index check ends the recursion of the revert below. Say
    // index 4 is applied and the slider moves to 6 while paused: setValue(4) emits valueChanged,
    // this slot runs again with 4 and returns here.
    if (!m_rateSlider || index == m_appliedRateIndex)
        return;
    const double rate = m_rateSlider->getCurrentPlaybackRate();
    if (m_model.getState() == kespCVideoPlayerStateModel::PLAYING) {
        m_model.setPlaybackrate(rate);
        // Recorded only once the model has been given the rate, so a later revert returns to the
        // last one really applied.
        m_appliedRateIndex = index;
    } else {
        // Rates change only while the video plays.
        m_rateSlider->setValue(m_appliedRateIndex);
    }
}

// Moves the slider only; its valueChanged signal leads to updatePlaybackrate(), which may undo the
// step. The last step goes from 7 to 8.
void kespCEasyPlayerControlWidget::increasePlaybackrate()
{
    if (m_rateSlider->value() <= 7)
        m_rateSlider->setValue(m_rateSlider->value() + 1);
}

void kespCEasyPlayerControlWidget::decreasePlaybackrate()
{
    if (m_rateSlider->value() > 0)
        m_rateSlider->setValue(m_rateSlider->value() - 1);
}

// The icon shows what the next click will do: set the left mark, set the right mark, or clear the
// scene.
void kespCEasyPlayerControlWidget::showTagIcon(TAGBUTTONSTATE state)
{
    switch (state) {
    case TAG_NONE: m_tagButton->setNewIcon(kespIIconFactory::TAGLEFTICON); break;
    case TAG_START: m_tagButton->setNewIcon(kespIIconFactory::TAGRIGHTICON); break;
    case TAG_SZENE: m_tagButton->setNewIcon(kespIIconFactory::TAGCLEARICON); break;
    }
}

void kespCEasyPlayerControlWidget::startLoop()
{
    // A second connection would run loopTag() twice for each tick, so an existing one is kept.
    if (!m_loopConnection)
        m_loopConnection = connect(this, &kespCEasyPlayerControlWidget::oneSecondTick, this,
                                   &kespCEasyPlayerControlWidget::loopTag);
}

// May be called with no loop running: disconnecting an empty connection does nothing. The handle
// is emptied so that startLoop() and isLooping() see that the loop is off.
void kespCEasyPlayerControlWidget::stopLoop()
{
    disconnect(m_loopConnection);
    m_loopConnection = QMetaObject::Connection();
}

// One button steps through three states. A click at 12000 ms sets the start; one at 10000 is
// ignored and the state stays; one at 15000 completes the range 12000 to 15000 and starts the
// loop. The next click clears everything.
void kespCEasyPlayerControlWidget::setTagBorder()
{
    switch (m_tagButtonState) {
    case TAG_NONE:
        if (!m_model.isVideoSet())
            return;
        m_loopRange.first = m_model.getCurrentPlayBackTime();
        m_tagButtonState = TAG_START;
        showTagIcon(TAG_START);
        m_exportButton->setEnabled(false);
        break;
    case TAG_START:
        // A second mark at or before the first is ignored.
        if (m_model.getCurrentPlayBackTime() <= m_loopRange.first)
            return;
        m_loopRange.second = m_model.getCurrentPlayBackTime();
        // The second border has to be stored first, because setLoop() checks the range before it
        // connects the loop.
        setLoop(true);
        m_tagButtonState = TAG_SZENE;
        showTagIcon(TAG_SZENE);
        m_exportButton->setEnabled(true);
        break;
    case TAG_SZENE:
        stopLoop();
        m_loopRange = qMakePair<qint64, qint64>(-1, -1);
        m_tagButtonState = TAG_NONE;
        showTagIcon(TAG_NONE);
        m_exportButton->setEnabled(false);
        break;
    }
}

// Returns to the state without marks from any other state. Repeating it is harmless, and
// openVideo() and stopPlayback() call it without asking whether a scene exists.
void kespCEasyPlayerControlWidget::resetTagBorder()
{
    stopLoop();
    // The pair -1, -1 stands for no range. Zero would not do, as a scene may start at 0.
    m_loopRange = qMakePair<qint64, qint64>(-1, -1);
    m_exportButton->setEnabled(false);
    m_tagButtonState = TAG_NONE;
    showTagIcon(TAG_NONE);
}

// Changes only the state and the icon. Range, loop and export button stay as they are, so this
// alone neither creates nor clears a scene.
void kespCEasyPlayerControlWidget::setTagButtonState(TAGBUTTONSTATE state)
{
    if (int(state) > 2)
        return;
    m_tagButtonState = state;
    if (int(state) >= 0)
        showTagIcon(state);
}

void kespCEasyPlayerControlWidget::setLoop(bool on)
{
    // Needs both borders: the start may be 0, the end must lie above it. Switching off, or
    // switching on with a border still at -1, ends the loop and drops the range.
    if (on && m_loopRange.first >= 0 && m_loopRange.second > 0) {
        startLoop();
    } else {
        stopLoop();
        m_loopRange = qMakePair<qint64, qint64>(-1, -1);
    }
}

void kespCEasyPlayerControlWidget::loopTag()
{
    if (m_model.getState() == kespCVideoPlayerStateModel::STOPPED)
        return;
    const qint64 t = m_model.getCurrentPlayBackTime();
    // For the range 12000 to 15000, a position of exactly 15000 plays on, while 15200 jumps back
    // to 12000. A seek to 8000 is pulled to 12000 as well. As the check runs only on
    // oneSecondTick, playback can pass the end a little before it jumps. This also applies while
    // paused.
    if (t > m_loopRange.second || t < m_loopRange.first) {
        m_updateCounter = 0;
        m_model.setCurrentPlayBackTime(m_loopRange.first);
    }
}

void kespCEasyPlayerControlWidget::exportSzene()
{
    // The state is checked here and not only through the button, because this slot can be called
    // without a click.
    if (m_tagButtonState != TAG_SZENE)
        return;
    // Clicking while playing pauses through play(). In any other state the click would start
    // playback, hence the check.
    if (m_model.getState() == kespCVideoPlayerStateModel::PLAYING)
        m_playButton->click();
    emit exportSzeneSignal(m_loopRange.first, m_loopRange.second);
}
