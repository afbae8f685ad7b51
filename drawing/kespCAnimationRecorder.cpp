#include "kespCAnimationRecorder.h"

#include <QList>

#include "kespCDrawingAnimation.h"
#include "kespCQtAVGraphicsPaint.h"
#include "kespCVideoPlayerStateModel.h"
#include "kespIAnimationObject.h"
#include "kespITagElement.h"
#include "kespIVideo.h"

namespace {
// A time this close after the scene's end still counts as its end.
const qint64 END_GRACE_MS = 599;
// How far past a drawing the window search moves the time.
const qint64 LEAVE_DRAWING_MS = 300;
// How close to a still drawing the time counts as lying on it.
const qint64 STILL_HIT_MS = 299;
// Distance of a step's landing from the window's ends.
const qint64 WINDOW_MARGIN_MS = 100;
// A step lands on a stored time closer than this.
const qint64 SNAP_MS = 50;
// A window shorter than this is no animation.
const qint64 MIN_WINDOW_MS = 1000;
} // namespace

kespCAnimationRecorder::kespCAnimationRecorder(kespCVideoPlayerStateModel* stateModel,
                                               kespIVideoPlayer::VIDEOPLAYERTYPE playerType,
                                               kespCQtAVGraphicsPaint* graphicsPaint, bool)
    : QObject(nullptr)
    , m_playerType(playerType)
    , m_animationModeReady(false)
    , m_drawingModeReady(false)
    , m_stateModel(stateModel)
    , m_graphicsPaint(graphicsPaint)
    , m_drawingAnimation(nullptr)
    , m_step(STEP_MS)
    , m_tagStartTime(0)
    , m_tagEndTime(0)
    , m_currentTime(0)
    , m_recording(false)
{
    kespITagElement* tag = selectedTag();
    if (!tag || !tag->getVideo())
        return;
    m_stateModel->setAnimationRecording(true);
    m_recording = true;
    if (m_graphicsPaint)
        m_drawingAnimation = newDocument(tag);
    init();
}

kespCAnimationRecorder::~kespCAnimationRecorder()
{
    if (m_recording && m_stateModel)
        m_stateModel->setAnimationRecording(false);
}

kespITagElement* kespCAnimationRecorder::selectedTag() const
{
    return m_stateModel ? m_stateModel->getCurrentSelectedTagElement() : nullptr;
}

kespCDrawingAnimation* kespCAnimationRecorder::newDocument(kespITagElement* tag) const
{
    return new kespCDrawingAnimation(m_graphicsPaint->size(), m_graphicsPaint->getVideoSize(),
                                     tag->getVideo()->getVideoFilePath());
}

void kespCAnimationRecorder::init()
{
    kespITagElement* tag = selectedTag();
    if (!tag)
        return;
    m_currentTime = m_stateModel->getAccuratePlaybackTime();
    const qint64 start = tag->getStartTime();
    const qint64 end = tag->getEndTime();
    if (m_currentTime > end && m_currentTime - end <= END_GRACE_MS)
        m_currentTime = end;
    if (tag->getDrawingAnimationList().isEmpty()) {
        m_tagStartTime = start;
        m_tagEndTime = end;
    } else {
        determineAnimationBorders();
    }
    if (m_currentTime > end || m_currentTime < start) {
        m_drawingModeReady = false;
        m_animationModeReady = false;
    } else {
        m_drawingModeReady = true;
        m_animationModeReady = m_tagEndTime - m_tagStartTime >= MIN_WINDOW_MS;
    }
}

void kespCAnimationRecorder::determineAnimationBorders()
{
    kespITagElement* tag = selectedTag();
    if (!tag)
        return;
    const qint64 tagEnd = tag->getEndTime();
    const QList<kespCDrawingAnimation*> drawings = tag->getDrawingAnimationList();

    // Every move leaves the drawing it hit for good (the time only grows),
    // so one move per drawing is the most there can be.
    for (int moves = 0; moves <= drawings.size(); ++moves) {
        const qint64 t = m_currentTime;
        bool hit = false;
        qint64 moved = t;
        for (kespCDrawingAnimation* drawing : drawings) {
            const qint64 start = drawing->getAnimationStart();
            const qint64 end = drawing->getAnimationEnd();
            if (drawing->isAnimation()) {
                hit = start <= t && t <= end;
                moved = end + LEAVE_DRAWING_MS;
            } else {
                hit = qAbs(start - t) <= STILL_HIT_MS;
                moved = start + LEAVE_DRAWING_MS;
            }
            if (hit)
                break;
        }

        if (!hit) {
            qint64 windowStart = tag->getStartTime();
            qint64 windowEnd = tagEnd;
            for (kespCDrawingAnimation* drawing : drawings) {
                const qint64 start = drawing->getAnimationStart();
                const qint64 end = drawing->getAnimationEnd();
                if (!drawing->isAnimation()) {
                    if (windowStart < start && start < t)
                        windowStart = start;
                    else if (t < start && start < windowEnd)
                        windowEnd = start;
                } else if (t < start && start < windowEnd) {
                    windowEnd = start;
                } else if (windowStart < end && end < t) {
                    windowStart = end;
                }
            }
            m_tagStartTime = windowStart;
            m_tagEndTime = windowEnd;
            return;
        }

        m_currentTime = moved;
        if (moved >= tagEnd)
            return;
        m_stateModel->setCurrentAnimationPlaybackTime(moved);
        // A player that has not reached the new time yet reports an earlier
        // one; searching again from there would find the same drawing.
        m_currentTime = qMax(m_stateModel->getAccuratePlaybackTime(), moved);
    }
}

void kespCAnimationRecorder::storeCurrentDrawing(bool force)
{
    if (!m_graphicsPaint)
        return;
    const QList<kespIAnimationObject*> items = m_graphicsPaint->getDrawingObjects();
    if (items.isEmpty())
        return;
    bool moved = false;
    for (kespIAnimationObject* item : items) {
        if (item->isMovementDetected()) {
            moved = true;
            break;
        }
    }
    if (!moved && !force)
        return;
    if (!m_drawingAnimation)
        return;

    const qint64 t = m_currentTime;
    m_keyFrameTimes.insert(t, t);
    for (kespIAnimationObject* item : items) {
        // A group has no key frames of its own; its members have.
        const QList<kespIAnimationObject*> treated = item->getType() == kespIAnimationObject::OBJ_OBJECT_GROUP
                                                        ? item->getAnimationObjectList()
                                                        : QList<kespIAnimationObject*>{item};
        for (kespIAnimationObject* object : treated) {
            m_drawingAnimation->addObjectPosition(t, object);
            object->addAnimationPosition(t, object->getCurrentPosition(), object->getCurrentPositionEnd());
        }
    }
}

qint64 kespCAnimationRecorder::playerTime() const
{
    // Only this player reports the time of its frame exactly enough to go
    // on from; with the others the recorder's own count holds.
    if (m_playerType == kespIVideoPlayer::FFMPEG_NEW && m_stateModel)
        return m_stateModel->getAccuratePlaybackTime();
    return m_currentTime;
}

qint64 kespCAnimationRecorder::stepTime(bool forward)
{
    qint64 t = playerTime() + (forward ? m_step : -m_step);
    // A step out of the window lands just inside it.
    if (forward && t >= m_tagEndTime)
        t = m_tagEndTime - WINDOW_MARGIN_MS;
    else if (!forward && t <= m_tagStartTime)
        t = m_tagStartTime + WINDOW_MARGIN_MS;
    m_currentTime = t;
    if (m_keyFrameTimes.isEmpty() || (forward ? t >= m_keyFrameTimes.lastKey() : t <= m_keyFrameTimes.firstKey()))
        return t;
    for (auto it = m_keyFrameTimes.constBegin(); it != m_keyFrameTimes.constEnd(); ++it) {
        const qint64 v = it.key();
        if (v - SNAP_MS < t && t < v + SNAP_MS)
            return v;
    }
    return t;
}

qint64 kespCAnimationRecorder::getNextAnimationTime()
{
    return stepTime(true);
}

qint64 kespCAnimationRecorder::getPreviousAnimationTime()
{
    return stepTime(false);
}

void kespCAnimationRecorder::jumpTo(qint64 ms)
{
    if (m_stateModel)
        m_stateModel->setCurrentAnimationPlaybackTime(ms);
    const qint64 x = playerTime();
    emit sig_jumpToFrame(x);
    // The view may have gone with a receiver of the signal.
    if (!m_graphicsPaint)
        return;
    for (kespIAnimationObject* item : m_graphicsPaint->getDrawingObjects())
        item->moveToAnimationPosition(x);
}

void kespCAnimationRecorder::on_animationStepSize(int)
{
    // The step stays 500 ms: the key frames of a recording keep one rhythm.
}

void kespCAnimationRecorder::on_jumpForward()
{
    if (!m_graphicsPaint)
        return;
    storeCurrentDrawing(true);
    const qint64 next = getNextAnimationTime();
    if (next <= m_tagEndTime)
        jumpTo(next);
}

void kespCAnimationRecorder::on_jumpEnd()
{
    if (!m_graphicsPaint)
        return;
    storeCurrentDrawing(true);
    m_currentTime = m_tagEndTime - WINDOW_MARGIN_MS;
    jumpTo(m_currentTime);
}

void kespCAnimationRecorder::on_jumpBackward()
{
    if (!m_graphicsPaint)
        return;
    storeCurrentDrawing(false);
    const qint64 previous = getPreviousAnimationTime();
    if (previous >= m_tagStartTime)
        jumpTo(previous);
}

void kespCAnimationRecorder::on_saveAnimation()
{
    storeCurrentDrawing(false);
}

void kespCAnimationRecorder::on_closeAnimationRecording()
{
    if (m_stateModel)
        m_stateModel->setAnimationRecording(false);
    m_recording = false;
}

void kespCAnimationRecorder::on_saveDrawing()
{
    storeCurrentDrawing(true);
}

void kespCAnimationRecorder::setTagStartTime(qint64 ms)
{
    m_tagStartTime = ms;
}

void kespCAnimationRecorder::setTagEndTime(qint64 ms)
{
    m_tagEndTime = ms;
}

void kespCAnimationRecorder::setCurrentTime(qint64 ms)
{
    m_currentTime = ms;
    if (!m_stateModel)
        return;
    m_stateModel->setCurrentAnimationPlaybackTime(ms);
    m_currentTime = m_stateModel->getAccuratePlaybackTime();
}

void kespCAnimationRecorder::setGraphicsPainter(kespCQtAVGraphicsPaint* graphicsPaint)
{
    m_graphicsPaint = graphicsPaint;
    kespITagElement* tag = selectedTag();
    if (!graphicsPaint || !tag || !tag->getVideo())
        return;
    // The replaced document belongs to no one else: only a save hands it
    // out, and a save ends the recorder's use.
    delete m_drawingAnimation;
    m_drawingAnimation = newDocument(tag);
}

kespCDrawingAnimation* kespCAnimationRecorder::getDrawingAnimation()
{
    return m_drawingAnimation;
}

bool kespCAnimationRecorder::isAnimationModeReady()
{
    return m_animationModeReady;
}

bool kespCAnimationRecorder::isDrawingModeReady()
{
    return m_drawingModeReady;
}

void kespCAnimationRecorder::clearAnimation()
{
    delete m_drawingAnimation;
    m_drawingAnimation = nullptr;
}

qint64 kespCAnimationRecorder::getCurrentTime()
{
    return m_currentTime;
}

void kespCAnimationRecorder::generateDebugOutput()
{
}
