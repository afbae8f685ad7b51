/*
 * Plays a video with a libmpv client owned by an OpenGL widget and paints an optional animation
 * over the picture. Transport calls become libmpv commands or property writes, which do nothing
 * while the handle is null. libmpv's callbacks reach the widget's slots through invokeMethod: one
 * slot drains the event queue and turns duration and position into signals, the other asks for a
 * repaint. A paint opens one QPainter, lets the renderer draw natively and then adds the animation
 * with the same painter. When Qt replaces the OpenGL context, file and position are noted before
 * the renderer goes and taken up again by the next initialisation.
 */
#include "kespCmpvVideoPlayer.h"

#include "kespCDrawingAnimation.h"
#include "kespCLogService.h"
#include "kespCPushButton.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QScreen>
#include <QWindow>

namespace {

void logFatal(const QString& text)
{
    kespCLogService log;
    log.createMessage(kespILogService::FATAL, text);
}

// Looks functions up in the context that is current on the calling thread and yields null without
// one. Qt makes the widget's context current before initializeGL, where this is handed over.
void* getProcAddress(void* ctx, const char* name)
{
    Q_UNUSED(ctx)
    QOpenGLContext* glctx = QOpenGLContext::currentContext();
    if (!glctx)
        return nullptr;
    return reinterpret_cast<void*>(glctx->getProcAddress(QByteArray(name)));
}

} // namespace

kespCmpvVideoPlayer::kespCmpvVideoPlayer(QWidget* parent, bool mutedPlayer, Qt::WindowFlags f)
    : QOpenGLWidget(parent, f), m_mutedPlayer(mutedPlayer)
{
    // If the native window does not exist yet, nothing is connected here and initializeGL tries
    // again.
    connectScreenChange();
    if (!m_mutedPlayer) {
        // A player made muted gets no delete button, so code using m_deleteButton has to allow for
        // null. The size is fixed at construction: a width of 1199 gives SIZE_020, 1200 gives
        // SIZE_025.
        m_deleteButton = new kespCPushButton(kespIIconFactory::DELETEICONORANGE,
                                             width() < 1200 ? kespCPushButton::SIZE_020 : kespCPushButton::SIZE_025,
                                             this);
        m_deleteButton->move(0, 0);
        m_deleteButton->hide();
        connect(m_deleteButton, &QPushButton::pressed, this, &kespCmpvVideoPlayer::on_deleteAnimation);
    }

    // Failures are logged and leave an inert player that shows nothing.
    m_mpv = kespMpv::Handle::fromRawHandle(mpv_create());
    if (m_mpv.isNull()) {
        logFatal(QStringLiteral("could not create mpv context"));
        return;
    }
    // Set between create and initialise, so they are in force when the core starts. The two input
    // options keep libmpv from handling keys itself, which leaves them to Qt.
    mpv_set_option_string(m_mpv, "terminal", "yes");
    mpv_set_option_string(m_mpv, "msg-level", "all=v");
    mpv_set_option_string(m_mpv, "input-default-bindings", "no");
    mpv_set_option_string(m_mpv, "input-vo-keyboard", "no");
    if (mpv_initialize(m_mpv) < 0) {
        logFatal(QStringLiteral("could not initialize mpv context"));
        m_mpv.reset();
        return;
    }
    // The render-API video output stands in for the old callback output.
    setProperty(QStringLiteral("vo"), QStringLiteral(KESP_OPENGL_CB_VO));
    // The failure paths reset the handle, so after construction m_mpv and m_mpvGl are either both
    // set or both null.
    m_mpvGl = kesp_opengl_cb_get_context(m_mpv);
    if (!m_mpvGl) {
        logFatal(QStringLiteral("OpenGL not compiled in"));
        m_mpv.reset();
        return;
    }
    kesp_opengl_cb_set_update_callback(m_mpvGl, &kespCmpvVideoPlayer::on_update, this);
    connect(this, &QOpenGLWidget::frameSwapped, this, &kespCmpvVideoPlayer::swapped);
    // Both are asked for as doubles in seconds, the one format handle_mpv_event accepts.
    mpv_observe_property(m_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(m_mpv, &kespCmpvVideoPlayer::wakeup, this);
}

// The order matters: callbacks are cut off first, the renderer is freed while its context is
// current, and the handle goes last because the renderer was obtained from it.
kespCmpvVideoPlayer::~kespCmpvVideoPlayer()
{
    // The base class destroys the OpenGL context after us: no call back.
    if (QOpenGLContext* glctx = context())
        disconnect(glctx, nullptr, this, nullptr);
    if (!m_mpv.isNull()) {
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
        command(QVariantList{QStringLiteral("stop")});
    }
    m_state = 0;
    const bool haveContext = context() != nullptr;
    // A widget that was never shown has no context, so there is nothing to make current.
    if (haveContext)
        makeCurrent();
    if (m_mpvGl) {
        kesp_opengl_cb_set_update_callback(m_mpvGl, nullptr, nullptr);
        // Always, not only after a load: a renderer left behind would outlive
        // the handle.
        kesp_opengl_cb_uninit_gl(m_mpvGl);
        kesp_opengl_cb_free(m_mpvGl);
        m_mpvGl = nullptr;
    }
    if (haveContext)
        doneCurrent();
    delete m_deleteButton;
    m_deleteButton = nullptr;
    m_mpv.reset();
}

// Connects once. Without a native window it returns without setting the flag, so a later call can
// still succeed.
void kespCmpvVideoPlayer::connectScreenChange()
{
    if (m_screenConnected)
        return;
    QWindow* handle = window()->windowHandle();
    if (!handle)
        return;
    connect(handle, &QWindow::screenChanged, this, &kespCmpvVideoPlayer::on_screenChanged);
    m_screenConnected = true;
}

// libmpv may call this from its own threads and allows no API calls inside it, so the work is
// queued for the widget's thread.
void kespCmpvVideoPlayer::wakeup(void* ctx)
{
    QMetaObject::invokeMethod(static_cast<kespCmpvVideoPlayer*>(ctx), "on_mpv_events", Qt::QueuedConnection);
}

void kespCmpvVideoPlayer::on_update(void* ctx)
{
    // With no connection type given, the call is queued when it comes from another thread and runs
    // at once when it comes from the widget's own.
    QMetaObject::invokeMethod(static_cast<kespCmpvVideoPlayer*>(ctx), "maybeUpdate");
}

void kespCmpvVideoPlayer::on_mpv_events()
{
    // One wakeup can stand for several events, so the queue is read until it is empty. The timeout
    // 0 makes mpv_wait_event return MPV_EVENT_NONE instead of blocking the GUI.
    while (!m_mpv.isNull()) {
        mpv_event* event = mpv_wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handle_mpv_event(event);
    }
}

void kespCmpvVideoPlayer::handle_mpv_event(mpv_event* event)
{
    if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
        return;
    auto* prop = static_cast<mpv_event_property*>(event->data);
    // A property without a value, such as the position while no file is open, arrives without
    // double data and is passed over; the last known values stay.
    if (!prop || prop->format != MPV_FORMAT_DOUBLE || !prop->data)
        return;
    const double value = *static_cast<double*>(prop->data);
    if (qstrcmp(prop->name, "duration") == 0) {
        const qint64 ms = qint64(value * 1000);
        emit durationChanged(int(ms));
        m_totalTime = ms;
    } else if (qstrcmp(prop->name, "time-pos") == 0) {
        const qint64 ms = qint64(value * 1000);
        // Thins the signal to steps of at least 160 ms in either direction, so a backward seek is
        // reported too. After 1000 was sent, 1159 is held back and 1160 goes out. m_lastPosition
        // moves only with a sent value, so small steps add up.
        if (qAbs(ms - m_lastPosition) >= 160) {
            m_lastPosition = ms;
            emit positionChanged(int(ms));
            qDebug() << "TICK:" << ms;
        }
    }
}

void kespCmpvVideoPlayer::play()
{
    setProperty(QStringLiteral("pause"), false);
    if (m_mutedPlayer)
        setMuted(true);
    // m_state records the last play() (1) or pause() (2), and 0 before either. It does not follow
    // what libmpv is doing, and stop() leaves it alone.
    m_state = 1;
}

void kespCmpvVideoPlayer::pause()
{
    setProperty(QStringLiteral("pause"), true);
    m_state = 2;
}

// Merely pauses: file and position stay, and play() goes on from there. hardStop() is the one that
// ends playback of the file.
void kespCmpvVideoPlayer::stop()
{
    setProperty(QStringLiteral("pause"), true);
}

void kespCmpvVideoPlayer::hardStop()
{
    command(QVariantList{QStringLiteral("stop")});
}

// A new existing file is loaded and started, the file already open is just resumed, and an empty
// path resumes whatever is open. A missing file leaves the current one as it is.
void kespCmpvVideoPlayer::loadVideo(const QString& path)
{
    const QString current = getCurrentVideo();
    if (!path.isEmpty() && path != current) {
        // Only existing local files, as absolute paths: no text may become a
        // libmpv protocol or option.
        const QFileInfo info(path);
        if (!info.isFile()) {
            kespCLogService log;
            log.createMessage(kespILogService::WARNING,
                              QStringLiteral("Video kann nicht geladen werden, die Datei fehlt: ") + path);
            return;
        }
        const QString file = info.absoluteFilePath();
        // The first test compared the text as given. A relative path to the open file is
        // recognised only here, in its absolute form, and is not loaded a second time.
        if (file == current) {
            play();
            return;
        }
        // The file is a list element of its own, so spaces or quotes in its name need no escaping.
        command(QVariantList{QStringLiteral("loadfile"), file, QStringLiteral("replace")});
        play();
        m_loaded = true;
        if (m_mutedPlayer)
            setMuted(true);
    } else if (!current.isEmpty()) {
        play();
    }
}

QString kespCmpvVideoPlayer::getCurrentVideo()
{
    return getProperty(QStringLiteral("path")).toString();
}

// libmpv takes seconds, so 1500 ms becomes 1.5. "exact" lands on the requested time rather than on
// a keyframe near it, at the price of a slower seek.
void kespCmpvVideoPlayer::seekTo(qint64 ms)
{
    command(QVariantList{QStringLiteral("seek"), double(ms) / 1000.0, QStringLiteral("absolute"),
                         QStringLiteral("exact")});
}

void kespCmpvVideoPlayer::setTime(qint64 ms)
{
    seekTo(ms);
}

void kespCmpvVideoPlayer::stepFrameForward()
{
    command(QVariantList{QStringLiteral("frame-step")});
}

void kespCmpvVideoPlayer::stepFrameBackward()
{
    command(QVariantList{QStringLiteral("frame-back-step")});
}

// Without an open file the property cannot be read; the invalid QVariant converts to 0.0 and the
// result is 0.
qint64 kespCmpvVideoPlayer::getCurrentPlayBackTime()
{
    return qint64(getProperty(QStringLiteral("time-pos")).toDouble() * 1000);
}

void kespCmpvVideoPlayer::setMuted(bool on)
{
    // A player made muted takes this branch even for setMuted(false). Volume and mute flag are
    // written as a pair because isMuted() requires both.
    if (m_mutedPlayer || on) {
        setProperty(QStringLiteral("ao-volume"), 0);
        setProperty(QStringLiteral("ao-mute"), true);
    } else {
        setProperty(QStringLiteral("ao-volume"), 100);
        setProperty(QStringLiteral("ao-mute"), false);
    }
}

bool kespCmpvVideoPlayer::isMuted()
{
    return getProperty(QStringLiteral("ao-mute")).toBool() && getProperty(QStringLiteral("ao-volume")).toInt() == 0;
}

// Rates above 6 are sent as 8: 6.0 stays 6.0, while 6.5 and 16.0 both become 8.0.
// getPlaybackrate() reports the rate libmpv has, not the one asked for.
void kespCmpvVideoPlayer::setPlaybackrate(double rate)
{
    setProperty(QStringLiteral("speed"), rate > 6.0 ? 8.0 : rate);
}

double kespCmpvVideoPlayer::getPlaybackrate()
{
    return getProperty(QStringLiteral("speed")).toDouble();
}

bool kespCmpvVideoPlayer::isSeekable()
{
    return getProperty(QStringLiteral("seekable")).toBool();
}

void kespCmpvVideoPlayer::command(const QVariant& params)
{
    if (m_mpv.isNull())
        return;
    kespMpv::NodeBuilder node(params);
    mpv_node result;
    // libmpv fills the result only on success, so it is freed only then. A failed command is not
    // reported to the caller.
    if (mpv_command_node(m_mpv, node.node(), &result) >= 0)
        mpv_free_node_contents(&result);
}

void kespCmpvVideoPlayer::setProperty(const QString& name, const QVariant& value)
{
    if (m_mpv.isNull())
        return;
    kespMpv::NodeBuilder node(value);
    mpv_set_property(m_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, node.node());
}

// An invalid QVariant means either no handle or a property that is not available now; the callers'
// conversions turn it into 0, false or an empty string.
QVariant kespCmpvVideoPlayer::getProperty(const QString& name) const
{
    if (m_mpv.isNull())
        return QVariant();
    mpv_node node;
    if (mpv_get_property(m_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, &node) < 0)
        return QVariant();
    const QVariant value = kespMpv::nodeToVariant(&node);
    mpv_free_node_contents(&node);
    return value;
}

void kespCmpvVideoPlayer::initializeGL()
{
    connectScreenChange();
    if (!m_mpvGl)
        return;
    if (kesp_opengl_cb_init_gl(m_mpvGl, nullptr, &getProcAddress, nullptr) < 0) {
        logFatal(QStringLiteral("could not initialize OpenGL"));
        return;
    }
    // Qt replaces the OpenGL context when the widget moves to another
    // top-level window and runs initializeGL again; the renderer belongs to
    // the old context and goes with it.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &kespCmpvVideoPlayer::releaseGL,
            Qt::DirectConnection);
    // Filled by releaseGL if a file was open, so the first initialisation skips this. A position
    // of 12345 ms becomes the option start=12.345.
    if (!m_resumePath.isEmpty()) {
        // libmpv switched the video off with the old renderer: load the file
        // again where it stood (the pause state stays as it is).
        command(QVariantList{QStringLiteral("loadfile"), m_resumePath, QStringLiteral("replace"),
                             QStringLiteral("start=%1").arg(double(m_resumeAt) / 1000.0, 0, 'f', 3)});
        m_resumePath.clear();
    }
}

void kespCmpvVideoPlayer::releaseGL()
{
    m_resumePath = getCurrentVideo();
    // In libmpv a negative start counts from the end of the file, so a position slightly below
    // zero is raised to 0.
    m_resumeAt = qMax<qint64>(0, getCurrentPlayBackTime());
    makeCurrent();
    kesp_opengl_cb_uninit_gl(m_mpvGl);
    doneCurrent();
}

// Qt sends no paint events to a minimised window, so there the frame is drawn, swapped and
// reported by hand. Otherwise update() schedules paintGL and frameSwapped leads to swapped().
void kespCmpvVideoPlayer::maybeUpdate()
{
    // A call posted before the renderer went may arrive without a context.
    if (!(window()->windowState() & Qt::WindowMinimized) || !context()) {
        update();
        return;
    }
    makeCurrent();
    paintGL();
    context()->swapBuffers(context()->surface());
    kesp_opengl_cb_report_flip(m_mpvGl, 0);
    doneCurrent();
}

void kespCmpvVideoPlayer::swapped()
{
    kesp_opengl_cb_report_flip(m_mpvGl, 0);
}

// Opens the painter for the whole frame and gives the GL state to the renderer. afterGL ends the
// native part and paintGL the painter; the calls must stay paired, with no QPainter drawing in
// between.
void kespCmpvVideoPlayer::beforeGL()
{
    m_painter.begin(this);
    m_painter.beginNativePainting();
}

void kespCmpvVideoPlayer::paintGL()
{
    beforeGL();
    // A QOpenGLWidget renders into a framebuffer of its own, hence defaultFramebufferObject(). The
    // negative height asks for a vertically flipped picture, as in the opengl-cb interface.
    kesp_opengl_cb_draw(m_mpvGl, int(defaultFramebufferObject()), m_fbWidth, -m_fbHeight);
    afterGL();
    m_painter.end();
}

void kespCmpvVideoPlayer::afterGL()
{
    m_painter.endNativePainting();
    if (!m_animation) {
        if (m_deleteButton && m_deleteButton->isVisible())
            m_deleteButton->hide();
        return;
    }
    const qint64 t = getCurrentPlayBackTime();
    const qint64 start = m_animation->getAnimationStart();
    // An animation shows from its start to its end, both included. Anything else shows less than
    // 50 ms around its start: for 2000, the times 1951 to 2049.
    const bool shown = m_animation->isAnimation() ? (start <= t && t <= m_animation->getAnimationEnd())
                                                  : qAbs(t - start) < 50;
    if (shown) {
        if (m_deleteButton)
            m_deleteButton->setVisible(true);
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, true);
        m_animation->renderPlayerAnimation(&m_painter, contentsRect().size(), t);
    } else if (m_deleteButton) {
        m_deleteButton->hide();
    }
}

// Qt passes logical sizes, the renderer needs device pixels: at ratio 2, 800 x 450 becomes 1600 x
// 900. The logical size is kept for on_screenChanged.
void kespCmpvVideoPlayer::resizeGL(int w, int h)
{
    m_width = w;
    m_height = h;
    if (QGuiApplication::screens().size() == 1) {
        const int ratio = QApplication::desktop()->devicePixelRatio();
        m_fbWidth = w * ratio;
        m_fbHeight = h * ratio;
    } else {
        const qreal ratio = window()->windowHandle() ? window()->windowHandle()->devicePixelRatio()
                                                     : devicePixelRatioF();
        m_fbWidth = int(w * ratio);
        m_fbHeight = int(h * ratio);
    }
}

// Repeats the last resize so that the framebuffer size follows the new screen's pixel ratio.
// Before the first resize the size is 0 and nothing happens.
void kespCmpvVideoPlayer::on_screenChanged()
{
    if (m_width > 0 && m_height > 0)
        resizeGL(m_width, m_height);
}

// The animation is not owned and is read on each paint, so pass nullptr before deleting it. The
// button is placed 5 pixels from the right edge; showing it is left to afterGL.
void kespCmpvVideoPlayer::setAnimation(kespCDrawingAnimation* animation)
{
    m_animation = animation;
    if (!m_deleteButton)
        return;
    m_deleteButton->move(width() - m_deleteButton->width() - 5, 0);
    if (m_deleteButton->isVisible() && !m_animation)
        m_deleteButton->hide();
}

void kespCmpvVideoPlayer::on_deleteAnimation()
{
    if (!m_animation)
        return;
    // The pointer is handed out first and dropped right after, so the next paint cannot touch an
    // animation the receiver has deleted.
    emit sig_deleteAnimation(m_animation);
    m_animation = nullptr;
    update();
    if (m_deleteButton)
        m_deleteButton->hide();
}
