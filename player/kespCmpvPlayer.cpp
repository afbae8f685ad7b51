#include "kespCmpvPlayer.h"

#include "kespCDrawingAnimation.h"
#include "kespCIconFactory.h"
#include "kespCLogService.h"
#include "kespCQtAVScreenShotService.h"
#include "kespCVideoPlayerStateModel.h"
#include "kespCmpvCore.h"
#include "kespCmpvVideoWidget.h"
#include "kespCseparationVideoWindow.h"
#include "kespITagElement.h"
#include "kespIVideo.h"
#include "kespPlayerNotice.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace {
// libmpv plays no faster; a faster request plays at this speed and reads back as 8.0.
const double MAX_SPEED = 6.0;
}

kespCmpvPlayer::kespCmpvPlayer(kespCVideoPlayerStateModel& model, QWidget* parent, bool secondaryPlayer,
                               bool liveRecording)
    : QWidget(parent), m_model(&model), m_secondaryPlayer(secondaryPlayer)
{
    m_freezeTimer = new QTimer();

    m_mpv = new kespCmpvObject(this, QStringLiteral("kespMPVplayer"));
    if (liveRecording)
        m_mpv->setLiveRecordingMode(true);
    m_container = new kespCmpvVideoWidget(m_model, this, false);
    m_mpv->setHostWidget(m_container);
    m_mpv->setWidgetType(Helpers::GlHostedMpvWidget);
    kespCIconFactory icons;
    m_mpv->setLogoUrl(icons.getButtonIconFile(kespIIconFactory::VELMORATEXT));
    m_mpvWidget = m_mpv->getMpvGlWidget();
    m_container->setMpvWidgetInterface(m_mpvWidget);
    if (auto* gl = dynamic_cast<kespCmpvGlWidget*>(m_mpvWidget))
        connect(gl, &kespCmpvGlWidget::renderContextFailed, this, [this] {
            kespShowPlayerNotice(this, tr("Das Video kann nicht angezeigt werden: OpenGL steht nicht zur Verfügung."));
        });

    connect(m_mpv, &kespCmpvObject::playbackFailed, this, &kespCmpvPlayer::on_playbackFailed);
    connect(m_mpv, &kespCmpvObject::playbackEnded, this, &kespCmpvPlayer::on_playbackEnded);

    m_freezeTimer->setInterval(3000);
    m_freezeTimer->setSingleShot(true);
    connect(m_freezeTimer, &QTimer::timeout, this, &kespCmpvPlayer::on_freezeFrameTimerFire);

    init();

    if (!m_mpv->isMpvReady()) {
        // The facade has logged the cause; the player shows its logo and plays nothing.
        QTimer::singleShot(0, this, [this] {
            kespShowPlayerNotice(this, tr("Die Videowiedergabe konnte nicht gestartet werden."));
        });
    }
}

kespCmpvPlayer::~kespCmpvPlayer()
{
    if (m_mpv)
        m_mpv->clearPlayback();
    delete m_freezeTimer;
    m_freezeTimer = nullptr;
}

void kespCmpvPlayer::init()
{
    m_layout = new QHBoxLayout();
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch();
    m_layout->addWidget(m_container, 1);
    m_layout->addStretch();
    setLayout(m_layout);
    setLookAndFeel();

    connect(m_container, &kespCmpvVideoWidget::saveDrawing, this, &kespCmpvPlayer::on_saveDrawing);
    connect(m_container, &kespCmpvVideoWidget::closeDrawing, this, &kespCmpvPlayer::on_closeDrawing);
    connect(m_container, &kespCmpvVideoWidget::deleteDrawing, this, &kespCmpvPlayer::on_deleteDrawing);
    connect(m_container, &kespCmpvVideoWidget::sig_saveDrawingAnimation, this, &kespCmpvPlayer::on_saveDrawingAnimation);
    connect(m_container, &kespCmpvVideoWidget::sig_deleteAnimation, this, &kespCmpvPlayer::on_deleteAnimation);
}

void kespCmpvPlayer::setLookAndFeel()
{
    setStyleSheet(QStringLiteral(
        "QStackWidget #stackWidget {border: 0px solid black;border-radius:5px;background-color: black;}"
        "QWidget #videoWidget{border: 0px solid black;border-radius:5px;background-color: black;}"
        "QWidget #stackWidget {border: 0px solid black;border-radius:5px;background-color: black;}"
        "QWidget #logoBox {border: 0px solid black;border-radius:5px;background-color: black;}"
        "QLabel #kespLabel {background-color: black;}"
        "QWidget #playerBox {border: 0px solid black;border-radius:5px;background-color: black;}"));
}

kespCTacticWidget* kespCmpvPlayer::getTacticWidget()
{
    return m_container ? m_container->getTacticsWidget() : nullptr;
}

kespCTacticControlBar* kespCmpvPlayer::getTacticControlBar()
{
    return m_container ? m_container->getTacticControlBar() : nullptr;
}

void kespCmpvPlayer::showTimeOverlay(bool videoTime, bool playlistTime)
{
    m_videoTimeOverlay = videoTime;
    m_playlistTimeOverlay = playlistTime;
    if (m_mpvWidget) {
        m_mpvWidget->enablePlaylistTimeDrawing(m_playlistTimeOverlay);
        m_mpvWidget->setDrawVideoTime(m_videoTimeOverlay);
    }
}

void kespCmpvPlayer::updateVideoPlayer()
{
    if (m_freezeTimer->isActive())
        m_freezeTimer->stop();
    if (m_container->isDrawingOverlay())
        m_container->clearDrawingOverlay();
    // Sound only at exactly normal speed with the sound on; a paused or
    // stopped video is always muted.
    const double rate = getPlaybackrate();
    const bool audible = rate == 1.0 && m_model->isSoundEnabled();
    switch (m_model->getState()) {
    case kespCVideoPlayerStateModel::STOPPED:
        applyMute(true);
        m_mpv->stopPlayback();
        if (m_painting)
            disablePainting();
        break;
    case kespCVideoPlayerStateModel::PAUSED:
        applyMute(true);
        m_mpv->pause();
        break;
    case kespCVideoPlayerStateModel::PLAYING:
        applyMute(!audible);
        if (m_tactics)
            setTacticsMode(false);
        if (m_painting) {
            m_painting = false;
            emit disablePaint_signal();
        }
        m_mpv->play();
        break;
    default:
        m_mpv->pause();
        break;
    }
}

void kespCmpvPlayer::sound()
{
    applyMute(!m_model->isSoundEnabled());
}

void kespCmpvPlayer::loadVideo(qint64 startTime)
{
    kespIVideo* video = m_model->getCurrentVideo();
    const QString path = video ? video->getVideoFilePath() : QString();
    if (path.isEmpty())
        return;
    if (m_tactics)
        setTacticsMode(false);
    if (m_painting)
        disablePainting();
    m_mpv->loadVideo(path, startTime);
    applyMute(!m_model->isSoundEnabled());
}

void kespCmpvPlayer::seekTo()
{
    seekTo(m_model->getCurrentPlayBackTime());
}

void kespCmpvPlayer::seekTo(qint64 time)
{
    // A seek during a freeze frame only ends the freeze.
    if (m_freezeTimer->isActive()) {
        m_freezeTimer->stop();
        m_mpv->play();
        return;
    }
    m_mpv->setTime(time);
}

void kespCmpvPlayer::stepFrameForward()
{
    m_mpv->stepForward();
}

void kespCmpvPlayer::stepFrameBackward()
{
    m_mpv->stepBackward();
}

qint64 kespCmpvPlayer::getCurrentPlayBackTime()
{
    return m_mpv->getAccuratePlayBackTime();
}

qint64 kespCmpvPlayer::getTotalPlaybackTime()
{
    return m_mpv->getTotalPlaybackTime();
}

void kespCmpvPlayer::connectPlayerToStateModel()
{
    connect(m_mpv, &kespCmpvObject::positionChanged, m_model, qOverload<int>(&kespCVideoPlayerStateModel::tickChanged));
}

void kespCmpvPlayer::setMuted(bool muted)
{
    applyMute(muted);
}

void kespCmpvPlayer::applyMute(bool muted)
{
    // A secondary player shows the main player's video beside it: its sound
    // would be an echo of the main one, so it is never unmuted.
    m_mpv->setMute(muted || m_secondaryPlayer);
}

bool kespCmpvPlayer::isMuted()
{
    return m_mpv->isMuted();
}

void kespCmpvPlayer::stop()
{
    m_mpv->stopPlayback();
}

void kespCmpvPlayer::setPlaybackrate(double rate)
{
    if (rate != 1.0)
        applyMute(true);
    else if (m_model->isSoundEnabled())
        applyMute(false);
    m_mpv->setSpeed(std::min(rate, MAX_SPEED));
}

double kespCmpvPlayer::getPlaybackrate()
{
    const double speed = m_mpv->getPlaybackrate();
    return speed > 4.0 ? 8.0 : speed;
}

qint64 kespCmpvPlayer::enablePainting(qint64 time)
{
    const qint64 still = m_container->enablePainting(time);
    m_painting = true;
    return still;
}

void kespCmpvPlayer::disablePainting()
{
    m_container->disablePainting();
    m_painting = false;
}

void kespCmpvPlayer::setTacticsMode(bool on)
{
    m_tactics = on;
    m_container->setTactics(on);
}

bool kespCmpvPlayer::isSeekable()
{
    return m_mpv->isSeekable();
}

void kespCmpvPlayer::clearPlayer()
{
    m_mpv->clearPlayback();
}

void kespCmpvPlayer::setLiveRecordingMode(bool on)
{
    if (m_mpv)
        m_mpv->setLiveRecordingMode(on);
}

void kespCmpvPlayer::makeSnapShot(QString snapShotPath)
{
    const QString folder =
        snapShotPath.isEmpty() ? kespCQtAVScreenShotService::defaultFolder() : snapShotPath;
    const QPixmap picture = m_tactics ? m_container->getDrawing() : m_container->getSnapShot();
    // Written on a short-lived thread of its own; the answer comes back here.
    QPointer<kespCmpvPlayer> self(this);
    kespCQtAVScreenShotService::saveInBackground(
        picture.toImage(), folder, m_model->getCurrentVideo(), this, [self, folder](bool ok, QString path) {
            if (!self)
                return;
            if (!ok) {
                kespCLogService log;
                log.createMessage(kespILogService::WARNING,
                                  QStringLiteral("Bildschirmfoto konnte nicht gespeichert werden in ") + folder);
                kespShowPlayerNotice(self, tr("Das Bildschirmfoto konnte nicht gespeichert werden."));
            }
            emit self->sig_snapShotSaved(ok, path);
        });
}

void kespCmpvPlayer::on_activeAnimationObject(kespCDrawingAnimation* animation)
{
    if (!animation || m_painting)
        return;
    m_container->showAnimationPic(animation, true);
    if (animation->isAnimation())
        return;
    // A still drawing: the picture under it holds for three seconds.
    m_freezeTimer->stop();
    m_mpv->pause();
    m_mpv->setTime(animation->getAnimationStart());
    m_mpv->pause();
    m_freezeTimer->start();
}

void kespCmpvPlayer::clearDrawingOverlay()
{
    m_container->clearDrawingOverlay();
}

void kespCmpvPlayer::on_newTagElement(kespITagElement* tagElement)
{
    if (tagElement && tagElement->hasAnimations())
        return;
    m_container->showAnimationPic(nullptr, true);
}

void kespCmpvPlayer::renewRenderWidget(qint64 position)
{
    // The facade deletes the old render widget and makes a new one in the
    // container, its host.
    m_mpv->setWidgetType(Helpers::GlHostedMpvWidget);
    m_mpvWidget = m_mpv->getMpvGlWidget();
    m_container->setMpvWidgetInterface(m_mpvWidget);
    auto* gl = dynamic_cast<kespCmpvGlWidget*>(m_mpvWidget);
    if (gl)
        connect(gl, &kespCmpvGlWidget::renderContextFailed, this, [this] {
            kespShowPlayerNotice(this, tr("Das Video kann nicht angezeigt werden: OpenGL steht nicht zur Verfügung."));
        });
    if (m_mpv->getCurrentVideo().isEmpty())
        return;
    // libmpv dropped the video with the old widget's render context; a file
    // loaded before the new one exists would play without picture.
    if (gl)
        gl->resumeWhenReady(position);
    else
        m_mpv->reinitPlayback(position);
}

void kespCmpvPlayer::togglePlayerSeparation()
{
    // Drawing ends first, as P ends it: the still and the drawing are sized
    // to the window they were made in and follow no resize, so in a window
    // of another size they would no longer cover the picture.
    if (m_painting) {
        disablePainting();
        emit disablePaint_signal();
    }
    // Read from libmpv now: the cached position lags by a throttle interval.
    const qint64 position = m_mpv->getTotalPlaybackTime() > 0 ? m_mpv->getAccuratePlayBackTime() : 0;
    if (!m_separated) {
        m_layout->removeWidget(m_container);
        m_mpvWidget = nullptr;
        auto* window = new kespCseparationVideoWindow(this);
        connect(window, &kespCseparationVideoWindow::sig_close, this, &kespCmpvPlayer::on_separationWindowClosed);
        m_container->clearMpvWidgetInterface();
        m_container->setParent(window);
        window->setCentralWidget(m_container);
        renewRenderWidget(position);
        m_separationWindow = window;
        window->showMaximized();
        m_separated = true;
    } else {
        m_mpvWidget = nullptr;
        m_container->clearMpvWidgetInterface();
        m_container->setParent(this);
        renewRenderWidget(position);
        m_layout->insertWidget(1, m_container, 1);
        m_container->show();
        if (m_separationWindow)
            m_separationWindow->deleteLater();
        m_separationWindow = nullptr;
        m_separated = false;
    }
    if (m_mpvWidget) {
        m_mpvWidget->enablePlaylistTimeDrawing(m_playlistTimeOverlay);
        m_mpvWidget->setDrawVideoTime(m_videoTimeOverlay);
    }
}

void kespCmpvPlayer::closeSeparationWindow()
{
    if (m_separated && m_separationWindow)
        m_separationWindow->close();
}

void kespCmpvPlayer::on_separationWindowClosed()
{
    // Closing the window is the user's way back: the picture returns to
    // the main window and goes on playing there.
    if (m_separated)
        togglePlayerSeparation();
    emit sig_separationWindowClose();
}

void kespCmpvPlayer::on_playbackFailed(QString file)
{
    // The facade has logged libmpv's cause. The model forgets the video, so
    // that nothing (play, drawing, marks, export) acts on a file that does not play.
    kespIVideo* video = m_model->getCurrentVideo();
    if (video && QFileInfo(video->getVideoFilePath()).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        m_model->clearCurrentVideo();
    kespShowPlayerNotice(this, tr("Die Datei „%1“ kann nicht abgespielt werden.").arg(QFileInfo(file).fileName()));
}

void kespCmpvPlayer::on_playbackEnded(QString file)
{
    kespIVideo* video = m_model->getCurrentVideo();
    if (!video || QFileInfo(video->getVideoFilePath()).absoluteFilePath() != QFileInfo(file).absoluteFilePath())
        return;
    // The end stop comes a little before the stated length; ending well
    // before it, the file's data is cut off (a copy or a recording that
    // broke off), which the user would otherwise take for a fault here.
    const qint64 reached = m_mpv->getCurrentPlayBackTime();
    const qint64 total = m_mpv->getTotalPlaybackTime();
    if (total > 0 && reached >= 0 && reached + 2000 < total) {
        const auto shown = [](qint64 ms) {
            return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("h:mm:ss"));
        };
        kespCLogService log;
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Video endet vor seiner Länge (%1 von %2 ms): ").arg(reached).arg(total) + file);
        kespShowPlayerNotice(this, tr("Die Datei „%1“ endet nach %2, vor ihrer Länge von %3: sie ist unvollständig.")
                                       .arg(QFileInfo(file).fileName(), shown(reached), shown(total)));
    }
    emit sig_playbackEnded();
}

void kespCmpvPlayer::on_updatePlaylistTimeOverlay(QString timeString)
{
    if (m_mpvWidget)
        m_mpvWidget->showPlaylistDurationOverlay(timeString);
}

void kespCmpvPlayer::on_updateCategoryOverlay(QStringList categories)
{
    if (m_mpvWidget)
        m_mpvWidget->showCategoryOverlay(categories);
}

void kespCmpvPlayer::on_saveDrawingAnimation(kespCDrawingAnimation* animation)
{
    emit newDrawingAnimation_signal(animation);
}

void kespCmpvPlayer::on_closeDrawing()
{
    m_painting = false;
    emit disablePaint_signal();
}

void kespCmpvPlayer::on_deleteDrawing(kespIDrawingObject* object)
{
    emit deleteDrawing_sig(object);
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void kespCmpvPlayer::on_deleteAnimation(kespCDrawingAnimation* animation)
{
    if (m_freezeTimer->isActive()) {
        m_freezeTimer->stop();
        m_mpv->play();
    }
    emit sig_deleteAnimation(animation);
    if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void kespCmpvPlayer::on_freezeFrameTimerFire()
{
    m_mpv->play();
}
