/*
 * Holds the position, length, play and stop flags and sound switch for one main player and an
 * optional beamer player, and keeps both in line with the views. A view's change enters through a
 * setter, is checked against the recording flags and the length, goes to the players and is then
 * announced by a signal; the position the main player reaches comes back through tickChanged().
 * updateVideoPlayer(), sound() and seekTo() carry no arguments, so the field concerned has to be
 * written before the call. A missing player is skipped, so the model also works before one is
 * attached.
 */
#include "kespCVideoPlayerStateModel.h"

#include "kespIVideoPlayer.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include <cstdlib>

namespace {
// The list a model without a project hands out instead of a dangling one.
QList<qint64> noSceneTimes;
}

kespCVideoPlayerStateModel::kespCVideoPlayerStateModel(VideoPlayerType type) : QObject(nullptr), m_type(type)
{
    // Under the name the signal carries, for queued receivers and spies.
    qRegisterMetaType<kespCVideoPlayerStateModel::VideoPlayerState>("kespCVideoPlayerStateModel::VideoPlayerState");

    m_muteTimer = new QTimer(this);
    m_muteTimer->setInterval(1000);
    m_muteTimer->setSingleShot(true);
    connect(m_muteTimer, &QTimer::timeout, this, &kespCVideoPlayerStateModel::on_muteTimerFire);

    // No slot hangs on this timer. movePosition() asks isActive() and so uses it as a two-second
    // lock on further seeks to the end of a growing recording.
    m_liveEndTimer = new QTimer(this);
    m_liveEndTimer->setInterval(2000);
    m_liveEndTimer->setSingleShot(true);
}

kespCVideoPlayerStateModel::~kespCVideoPlayerStateModel() = default;

// The stop flag wins over the play flag: a new model has both set and reports STOPPED.
kespCVideoPlayerStateModel::VideoPlayerState kespCVideoPlayerStateModel::getState() const
{
    if (m_stopped)
        return STOPPED;
    return m_playing ? PLAYING : PAUSED;
}

// Leaves the stop flag alone: setPPState(true) on a stopped model still announces STOPPED until
// setStopState(false) is called.
void kespCVideoPlayerStateModel::setPPState(bool playing)
{
    if (m_animationRecording)
        return;
    m_playing = playing;
    statusToPlayers();
}

// Both players follow the new state, then its watchers hear of it.
void kespCVideoPlayerStateModel::statusToPlayers()
{
    if (m_player)
        m_player->updateVideoPlayer();
    if (m_beamerPlayer)
        m_beamerPlayer->updateVideoPlayer();
    emit sig_statusChanged(getState());
}

void kespCVideoPlayerStateModel::setStopState(bool stopped)
{
    if (m_animationRecording)
        return;
    m_stopped = stopped;
    if (m_player)
        m_player->updateVideoPlayer();
    // Zeroed before the signals go out, because receivers read the position back from the model.
    // This happens for both values of the argument, so leaving the stop also begins at 0.
    m_currentPlaybackTime = 0;
    if (stopped)
        emit stop_signal();
    emit sig_statusChanged(getState());
    if (m_beamerPlayer)
        m_beamerPlayer->updateVideoPlayer();
}

kespCVideoPlayerStateModel::VideoPlayerType kespCVideoPlayerStateModel::getVideoPlayerType()
{
    return m_type;
}

// Keeps the address without taking ownership: the player has to stay alive as long as the model
// uses it.
void kespCVideoPlayerStateModel::addVideoPlayer(kespIVideoPlayer& player)
{
    m_player = &player;
    m_player->connectPlayerToStateModel();
}

void kespCVideoPlayerStateModel::setSoundEnabled(bool enabled)
{
    m_soundEnabled = enabled;
    if (m_player)
        m_player->sound();
}

bool kespCVideoPlayerStateModel::isSoundEnabled()
{
    return m_soundEnabled;
}

void kespCVideoPlayerStateModel::sound()
{
    m_muteTimer->stop();
    m_soundEnabled = !m_soundEnabled;
    if (m_player)
        m_player->sound();
}

void kespCVideoPlayerStateModel::setCurrentVideo(kespIVideo* video)
{
    // Written before loadVideo(-1), which does not name the video.
    m_currentVideo = video;
    if (m_player) {
        m_player->loadVideo(-1);
        // Right after loading the player often does not know the length yet
        // (0); the next reader of the total time asks again.
        const qint64 t = m_player->getTotalPlaybackTime();
        storeTotalTime(t);
        emit sig_updateTotalTime(t);
        m_videoSet = true;
        m_playing = false;
        m_stopped = false;
    }
    if (m_beamerPlayer)
        m_beamerPlayer->loadVideo(-1);
}

// The fields are reset before the first signal, so a receiver that reads the state or the position
// back finds the cleared values. m_playing keeps its value; the stop flag alone makes the state
// STOPPED.
void kespCVideoPlayerStateModel::clearCurrentVideo()
{
    m_currentVideo = nullptr;
    m_videoSet = false;
    m_stopped = true;
    m_currentPlaybackTime = 0;
    storeTotalTime(0);
    emit sig_updateTotalTime(0);
    emit stop_signal();
    emit sig_statusChanged(getState());
    emit updateTime(0);
}

kespIVideo* kespCVideoPlayerStateModel::getCurrentVideo()
{
    return m_currentVideo;
}

qint64 kespCVideoPlayerStateModel::getCurrentPlayBackTime()
{
    return m_currentPlaybackTime;
}

qint64 kespCVideoPlayerStateModel::getAccuratePlaybackTime()
{
    return m_player ? m_player->getCurrentPlayBackTime() : 0;
}

void kespCVideoPlayerStateModel::seek(bool forward)
{
    if (m_animationRecording || !m_player)
        return;
    if (!m_stopped && !m_playing) {
        if (forward)
            m_player->stepFrameForward();
        else
            m_player->stepFrameBackward();
        return;
    }
    int step = 0;
    if (!m_stopped)
        step = forward ? int(m_seekStep) : -int(m_seekStep);
    // From 10000 ms with a step of 4000, rate 0.5 leads to 12000, while rate 2.0 leads to 14000.
    const double rate = m_player->getPlaybackrate();
    // Below normal speed the step shrinks with the rate, so that a step
    // covers the same playing time; faster rates keep the full step.
    const qint64 target = rate < 1.0 ? qint64(double(m_currentPlaybackTime) + rate * double(step))
                                     : m_currentPlaybackTime + step;
    // A step back that would pass the start is dropped, not shortened: from 3000 ms a full step of
    // 4000 gives -1000 and nothing moves.
    if (target < 0)
        return;
    // Stopped, the step is none: the player goes to the start it is at,
    // and the video stays stopped.
    if (m_stopped) {
        // Calls movePosition() itself, since setCurrentPlayBackTime() would turn the stop into a
        // pause.
        if (movePosition(target, 1000))
            emit updateTime(target);
        return;
    }
    setCurrentPlayBackTime(target);
}

void kespCVideoPlayerStateModel::setCurrentPlayBackTime(qint64 t)
{
    if (m_animationRecording)
        return;
    if (!movePosition(t, 1000))
        return;
    // A place chosen while stopped (the slider, a typed time, the wheel,
    // after the end stop say) is where the video is now, paused: the
    // picture, the time shown and the position agree.
    if (m_stopped) {
        m_stopped = false;
        m_playing = false;
        statusToPlayers();
    }
    emit updateTime(t);
}

void kespCVideoPlayerStateModel::setCurrentAnimationPlaybackTime(qint64 t)
{
    if (!m_animationRecording)
        return;
    if (!movePosition(t, 0))
        return;
    emit updateTime(m_currentPlaybackTime);
}

// Without a live recording t must lie in 0 to total - 1, so an unknown length of 0 refuses every
// place. Live, with total 60000 and margin 1000, 58000 is taken as it is, while 59500 becomes
// 59000 and starts the two-second lock. Another try that near the end during the lock is refused
// and starts the two seconds anew.
bool kespCVideoPlayerStateModel::movePosition(qint64 t, qint64 liveMargin)
{
    const qint64 total = refreshedTotalTime();
    if (!m_liveRecording) {
        if (t < 0 || t >= total)
            return false;
        m_currentPlaybackTime = t;
    } else if (t < total - liveMargin) {
        m_currentPlaybackTime = t;
        m_liveEndTimer->stop();
    } else if (m_liveEndTimer->isActive()) {
        // A recording still grows: its end is not yet seekable.
        qDebug() << "NO SEEKING WHEN NEAR TOTALTIME!!";
        m_liveEndTimer->start();
        return false;
    } else {
        m_currentPlaybackTime = total - liveMargin;
        m_liveEndTimer->start();
    }
    // The grace period begins before the seek, so that tickChanged() does not compare the two
    // players while they are still on their way.
    if (m_beamerPlayer) {
        startBeamerGrace(500);
        m_beamerPlayer->seekTo();
    }
    if (m_player)
        m_player->seekTo();
    return true;
}

qint64 kespCVideoPlayerStateModel::getTotalTime()
{
    return refreshedTotalTime();
}

bool kespCVideoPlayerStateModel::isLiveRecording()
{
    return m_liveRecording;
}

// The nested event loop lets timers and slots run, so the model may have changed by the time this
// returns.
void kespCVideoPlayerStateModel::wait(int ms)
{
    qDebug() << "VIDEOPLAYERSTATEMODEL: mutex lock...";
    QEventLoop loop;
    QTimer::singleShot(ms == 0 ? 100 : ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls with the event loop running instead of blocking the thread. The mutex is not recursive:
// code that holds it must not come back here, or the loop would not end.
void kespCVideoPlayerStateModel::lockTotalTime()
{
    while (!m_totalTimeMutex.tryLock(0))
        wait(2);
}

qint64 kespCVideoPlayerStateModel::refreshedTotalTime()
{
    lockTotalTime();
    if (m_totalTime <= 0 && m_player)
        m_totalTime = m_player->getTotalPlaybackTime();
    const qint64 total = m_totalTime;
    m_totalTimeMutex.unlock();
    return total;
}

void kespCVideoPlayerStateModel::storeTotalTime(qint64 t)
{
    lockTotalTime();
    m_totalTime = t;
    m_totalTimeMutex.unlock();
}

void kespCVideoPlayerStateModel::setCurrentPlaylist(kespIPlaylist* playlist)
{
    m_currentPlaylist = playlist;
}

kespIPlaylist* kespCVideoPlayerStateModel::getCurrentPlaylist() const
{
    return m_currentPlaylist;
}

void kespCVideoPlayerStateModel::tickChanged(qint64 t)
{
    // The player's echo of a place movePosition() has already stored stops here, so views hear of
    // it once.
    if (t == m_currentPlaybackTime)
        return;
    m_currentPlaybackTime = t;
    if (m_beamerPlayer && m_beamerGraceTimer == -1 && m_player) {
        const qint64 beamerTime = m_beamerPlayer->getCurrentPlayBackTime();
        const qint64 d = std::llabs(beamerTime - m_player->getCurrentPlayBackTime());
        // A drift of 150 ms is left alone, 151 ms makes the beamer seek. The grace period of a
        // second then keeps the following ticks from repeating that seek before it has taken
        // effect.
        if (d >= 151) {
            qDebug() << "synching BeamerPlayer. Diff:" << beamerTime - t;
            startBeamerGrace(1000);
            m_beamerPlayer->seekTo();
        }
    }
    emit updateTime(t);
}

void kespCVideoPlayerStateModel::tickChanged(int t)
{
    // The cast selects the qint64 overload; without it this method would call itself.
    tickChanged(qint64(t));
}

int kespCVideoPlayerStateModel::getSeekStep() const
{
    return int(m_seekStep);
}

void kespCVideoPlayerStateModel::setSeekStep(qint64 step)
{
    m_seekStep = step;
}

void kespCVideoPlayerStateModel::addBeamerVideoPlayer(kespIVideoPlayer& player)
{
    // Playback pauses while m_beamerPlayer is still unset, so the new player gets no state call
    // before it has loaded the video. Nothing here resumes playback afterwards.
    if (!m_stopped && m_playing && !m_animationRecording) {
        m_playing = false;
        statusToPlayers();
    }
    m_beamerPlayer = &player;
    m_beamerPlayer->loadVideo(-1);
    m_beamerPlayer->setPlaybackrate(m_player ? m_player->getPlaybackrate() : 1.0);
    m_beamerPlayer->seekTo();
    m_beamerPlayer->setMuted(true);
    m_beamerModeActive = true;
}

// Has to come before the beamer player is deleted, as the model keeps a bare pointer. A grace
// timer still running ends itself in timerEvent().
void kespCVideoPlayerStateModel::removeBeamerVideoPlayer()
{
    m_beamerPlayer = nullptr;
    m_beamerModeActive = false;
}

void kespCVideoPlayerStateModel::setBeamerModeActiveFlag(bool active)
{
    m_beamerModeActive = active;
}

bool kespCVideoPlayerStateModel::isBeamerModeActive()
{
    return m_beamerModeActive;
}

void kespCVideoPlayerStateModel::setPaintModeActiveFlag(bool active)
{
    m_paintModeActive = active;
}

bool kespCVideoPlayerStateModel::isPaintModeActive()
{
    return m_paintModeActive;
}

void kespCVideoPlayerStateModel::videoWidgetModified()
{
    emit videoWidgetModifiedSignal();
}

void kespCVideoPlayerStateModel::scaleCurrentPlaybackTime(double scaleFactor)
{
    if (!m_player)
        return;
    const double rate = m_player->getPlaybackrate();
    // One notch of 120 moves 1200 ms at rate 1.0 and 600 ms at rate 0.5; a negative delta goes
    // back.
    const qint64 target = qint64(double(m_currentPlaybackTime) + scaleFactor / 100.0 * 1000.0 * rate);
    if (target <= 0)
        return;
    // Both bounds are checked before the sound is switched off, so a refused step does not silence
    // the video.
    if (target >= refreshedTotalTime())
        return;
    // Scrubbing sound is noise: silent until a second after the first step
    // of a burst. A sound already off (by the user or by this) stays alone.
    if (m_soundEnabled) {
        m_soundEnabled = false;
        m_player->sound();
        m_muteTimer->start();
    }
    setCurrentPlayBackTime(target);
}

void kespCVideoPlayerStateModel::setTotalTime(qint64 t)
{
    storeTotalTime(t);
    emit sig_updateTotalTime(t);
}

// The length can grow here but not shrink, and no signal is sent, unlike in setTotalTime().
void kespCVideoPlayerStateModel::updateVideoDuration(qint64 duration)
{
    if (m_totalTime < duration)
        m_totalTime = duration;
}

void kespCVideoPlayerStateModel::setLiveRecording(bool flag)
{
    m_liveRecording = flag;
    if (!flag)
        emit sig_updateTotalTime(m_totalTime);
}

void kespCVideoPlayerStateModel::on_newLiveVideoDuration(qint64 time)
{
    // The last seconds of a growing recording are not readable yet.
    const qint64 d = time - 2500;
    // A report of 10000 ms gives 7500, stored if it exceeds the known length. A report of 2000
    // gives -500, which is not stored but still goes to the player below.
    if (d >= 0 && d > refreshedTotalTime()) {
        storeTotalTime(d);
        emit sig_updateTotalTime(d);
    }
    if (m_player)
        m_player->on_newDurationEstimate(d);
}

void kespCVideoPlayerStateModel::on_selectedTagElement(kespITagElement* tagEl)
{
    m_selectedTagElement = tagEl;
}

void kespCVideoPlayerStateModel::on_noActiveTagElement()
{
    m_selectedTagElement = nullptr;
}

kespITagElement* kespCVideoPlayerStateModel::getCurrentSelectedTagElement()
{
    return m_selectedTagElement;
}

void kespCVideoPlayerStateModel::setProjectSzeneTimeList(QList<qint64>& list)
{
    m_projectSzeneTimeList = &list;
}

QList<qint64>& kespCVideoPlayerStateModel::getProjectSzeneTimeList()
{
    return m_projectSzeneTimeList ? *m_projectSzeneTimeList : noSceneTimes;
}

void kespCVideoPlayerStateModel::setPlaybackrate(double rate)
{
    if (m_player)
        m_player->setPlaybackrate(rate);
    if (m_beamerPlayer)
        m_beamerPlayer->setPlaybackrate(rate);
}

double kespCVideoPlayerStateModel::getPlaybackrate()
{
    return m_player ? m_player->getPlaybackrate() : 0.0;
}

void kespCVideoPlayerStateModel::emitDefinedTimeSignal()
{
}

// Not reached when the user toggled the sound within the second, because sound() stops the timer:
// the user's choice stands.
void kespCVideoPlayerStateModel::on_muteTimerFire()
{
    m_soundEnabled = true;
    if (m_player)
        m_player->sound();
}

bool kespCVideoPlayerStateModel::isVideoSet()
{
    return m_videoSet;
}

void kespCVideoPlayerStateModel::setAnimationRecording(bool recording)
{
    m_animationRecording = recording;
}

void kespCVideoPlayerStateModel::startBeamerGrace(int ms)
{
    // A grace period started while one runs replaces it; otherwise the older
    // repeating timer would go on firing for ever.
    if (m_beamerGraceTimer != -1)
        killTimer(m_beamerGraceTimer);
    m_beamerGraceTimer = startTimer(ms, Qt::CoarseTimer);
}

void kespCVideoPlayerStateModel::timerEvent(QTimerEvent* event)
{
    // QObject timers repeat, so the first firing ends this one. The value -1 lets tickChanged()
    // compare the players again.
    if (event->timerId() == m_beamerGraceTimer) {
        killTimer(m_beamerGraceTimer);
        m_beamerGraceTimer = -1;
        return;
    }
    QObject::timerEvent(event);
}
