/*
 * Runs one libmpv client in three layers: a controller on a worker thread that drains libmpv's
 * events, a facade on the GUI thread that turns them into signals and millisecond positions, and
 * an OpenGL widget that shows the frames or a logo. Commands go down as queued signals, or as
 * blocking calls where an answer is needed. News comes up from the wakeup callback through
 * parseMpvEvents() and a queued signal to the property table. The facade's m_awaiting decides
 * which position reports count after a load or a seek. The widget has to go before the controller,
 * since its render context needs the client.
 */
#include "kespCmpvCore.h"

#include "kespCDrawingAnimation.h"
#include "kespCLogService.h"
#include "kespCPushButton.h"
#include "kespCSafePaths.h"
#include "kespCmpvLogoPainter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QThread>
#include <QTime>
#include <QUrl>

#include <cstdlib>

namespace {

void logFatal(const QString& text)
{
    kespCLogService log;
    log.createMessage(kespILogService::FATAL, text);
}

void logWarning(const QString& text)
{
    kespCLogService log;
    log.createMessage(kespILogService::WARNING, text);
}

} // namespace

// ---------------------------------------------------------------------------
// kespCmpvErrorCode

QVariant kespCmpvErrorCode::variant(int error)
{
    // An error travels as a QVariant of its own type, so that a caller can tell a failure from an
    // empty or a numeric result.
    kespCmpvController::registerMetaTypes();
    return QVariant::fromValue(kespCmpvErrorCode(error));
}

bool kespCmpvErrorCode::isError(const QVariant& value)
{
    // Tests the type, not the number: the success of an asynchronous command, wrapped as
    // variant(0) in handleMpvEvent(), counts as this type too.
    return value.userType() == qMetaTypeId<kespCmpvErrorCode>();
}

int kespCmpvErrorCode::errorOf(const QVariant& value)
{
    return isError(value) ? value.value<kespCmpvErrorCode>().error() : 0;
}

// ---------------------------------------------------------------------------
// AudioDevice

AudioDevice::AudioDevice(const QVariantMap& map)
{
    setFromVMap(map);
}

void AudioDevice::setFromVMap(const QVariantMap& map)
{
    const QString description = map.contains(QStringLiteral("description"))
                                    ? map.value(QStringLiteral("description")).toString()
                                    : QStringLiteral("-");
    m_deviceName = map.contains(QStringLiteral("name")) ? map.value(QStringLiteral("name")).toString()
                                                        : QStringLiteral("null");
    // The part before the first slash names the driver: "alsa/hdmi" with the description "TV" is
    // shown as "[alsa] TV". A name without a slash is used whole. Keeping empty parts guarantees
    // that first() finds an element even for an empty name.
    const QString driver = m_deviceName.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive).first();
    m_displayString = QStringLiteral("[%1] %2").arg(driver, description);
}

// The name alone identifies a device; two entries that differ in their description are equal.
bool AudioDevice::operator==(const AudioDevice& other) const
{
    return m_deviceName == other.m_deviceName;
}

QList<AudioDevice> AudioDevice::listFromVList(const QVariantList& list)
{
    QList<AudioDevice> devices;
    for (const QVariant& entry : list)
        devices.append(AudioDevice(entry.toMap()));
    return devices;
}

// ---------------------------------------------------------------------------
// kespCmpvCallback

kespCmpvCallback::kespCmpvCallback(const std::function<void(QVariant)>& function, QObject* parent)
    : QObject(parent), m_function(function)
{
}

kespCmpvCallback::~kespCmpvCallback()
{
    m_function = nullptr;
}

// Serves one reply and then deletes itself, so a callback has to be created with new and must not
// be used again after its reply.
void kespCmpvCallback::reply(QVariant value)
{
    if (m_function)
        m_function(value);
    deleteLater();
}

// ---------------------------------------------------------------------------
// kespCmpvController

kespCmpvController::kespCmpvController(QObject* parent) : QObject(parent)
{
    registerMetaTypes();
    // As a child of the controller the timer moves along with moveToThread(), so the flushes run
    // on the worker thread.
    m_throttler = new QTimer(this);
    // A coarse timer may fire up to 5 % early, which would break the promise
    // of at most one delivery per interval.
    m_throttler->setTimerType(Qt::PreciseTimer);
    // About twelve deliveries a second. reportPosition() counts such deliveries to measure its two
    // seconds.
    m_throttler->setInterval(83);
    connect(m_throttler, &QTimer::timeout, this, &kespCmpvController::flushProperties, Qt::DirectConnection);
    m_throttler->start();
}

kespCmpvController::~kespCmpvController()
{
    // Detached first, so that libmpv cannot post to an object that is being destroyed.
    if (m_mpv.get())
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    m_pendingValues.clear();
    m_throttledProperties.clear();
    m_protocolList.clear();
    // The last copy of the handle ends the libmpv client.
    m_mpv.reset();
}

void kespCmpvController::registerMetaTypes()
{
    // The static local runs the registration once, however many controllers and facades ask for
    // it. Queued signals and Q_ARG calls between the threads can carry these types only after it.
    static const bool done = [] {
        qRegisterMetaType<kespCmpvErrorCode>("kespCmpvErrorCode");
        qRegisterMetaType<kespCmpvController::OptionList>("kespCmpvController::OptionList");
        qRegisterMetaType<kespCmpvController::PropertyList>("kespCmpvController::PropertyList");
        qRegisterMetaType<uint64_t>("uint64_t");
        qRegisterMetaType<int64_t>("int64_t");
        qRegisterMetaType<QSet<QString>>("QSet<QString>");
        qRegisterMetaType<QList<AudioDevice>>("QList<AudioDevice>");
        return true;
    }();
    Q_UNUSED(done)
}

// Runs on the worker thread while the facade's constructor waits for the result. After a failure
// the handle is null, and the later calls answer with MPV_ERROR_UNINITIALIZED or an empty value
// instead of reaching libmpv.
bool kespCmpvController::create(const kespCmpvController::OptionList& earlyOptions)
{
    m_mpv = kespMpv::Handle::fromRawHandle(mpv_create());
    if (m_mpv.isNull()) {
        logFatal(QStringLiteral("could not create mpv context"));
        return false;
    }
    // The early options have to be set between creating and initializing the client, because some
    // of them, such as the video output, take effect at initialization. A refused option does not
    // stop the start.
    for (const MpvOption& option : earlyOptions)
        setOptionVariant(option.name, option.value);
    if (mpv_initialize(m_mpv) < 0) {
        logFatal(QStringLiteral("could not initialize mpv context"));
        m_mpv.reset();
        return false;
    }
    mpv_set_wakeup_callback(m_mpv, &kespCmpvController::mpvWakeup, this);
    // Read once and kept, so that protocolList() can answer the GUI thread without a call to
    // libmpv.
    m_protocolList = getPropertyVariant(QStringLiteral("protocol-list")).toStringList();
    return true;
}

// Silences the wakeups but keeps the handle: the facade calls this before it ends the thread, and
// the destructor then lets the client go.
void kespCmpvController::stop()
{
    if (m_mpv.get())
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
}

mpv_render_context* kespCmpvController::createRenderContext(mpv_render_param* params)
{
    mpv_render_context* render = nullptr;
    if (!m_mpv.get() || mpv_render_context_create(&render, m_mpv, params) < 0) {
        logFatal(QStringLiteral("Could not create render context"));
        return nullptr;
    }
    return render;
}

void kespCmpvController::destroyRenderContext(mpv_render_context* render)
{
    if (!render)
        return;
    // The callback is taken off before the context is freed, so that no update arrives for a
    // context that is gone.
    mpv_render_context_set_update_callback(render, nullptr, nullptr);
    mpv_render_context_free(render);
}

void kespCmpvController::addHook(QString name, uint64_t selfId)
{
    // selfId comes back with each hook event as its reply data, by which ctrl_hookEvent()
    // recognises its own hook.
    if (m_mpv.get())
        mpv_hook_add(m_mpv, selfId, name.toUtf8().constData(), 0);
}

void kespCmpvController::continueHook(uint64_t mpvId)
{
    // libmpv holds up the step the hook stands for until it is told to continue.
    if (m_mpv.get())
        mpv_hook_continue(m_mpv, mpvId);
}

int kespCmpvController::observeProperties(const kespCmpvController::PropertyList& properties,
                                          const QSet<QString>& throttled)
{
    int result = 0;
    if (!m_mpv.get())
        result = MPV_ERROR_UNINITIALIZED;
    else {
        // libmpv's errors are negative, so the minimum keeps the worst one: results of 0, -4 and 0
        // give -4. One refused property does not keep the others from being observed.
        for (const MpvProperty& property : properties)
            result = qMin(result, mpv_observe_property(m_mpv, property.userData, property.name.toUtf8().constData(),
                                                       property.format));
    }
    // Names add up over several calls; a property once throttled stays so.
    m_throttledProperties.unite(throttled);
    return result;
}

int kespCmpvController::observeProperties(const kespCmpvController::PropertyList& properties)
{
    return observeProperties(properties, QSet<QString>());
}

int kespCmpvController::unobservePropertiesById(const QSet<uint64_t>& ids)
{
    if (!m_mpv.get())
        return MPV_ERROR_UNINITIALIZED;
    int result = 0;
    for (uint64_t id : ids)
        result = qMin(result, mpv_unobserve_property(m_mpv, id));
    return result;
}

// Has to run on the controller's thread, as a QTimer can be started and stopped only from its own;
// the callers therefore use a blocking queued call. The new interval counts from now, and values
// already waiting are delivered at its end.
void kespCmpvController::setThrottleTime(int msec)
{
    if (!m_throttler)
        return;
    m_throttler->stop();
    disconnect(m_throttler, &QTimer::timeout, this, &kespCmpvController::flushProperties);
    connect(m_throttler, &QTimer::timeout, this, &kespCmpvController::flushProperties, Qt::DirectConnection);
    m_throttler->setInterval(msec);
    m_throttler->start();
}

QString kespCmpvController::clientName()
{
    return m_mpv.get() ? QString::fromUtf8(mpv_client_name(m_mpv)) : QString();
}

QStringList kespCmpvController::protocolList()
{
    return m_protocolList;
}

int64_t kespCmpvController::timeMicroseconds()
{
    return m_mpv.get() ? mpv_get_time_us(m_mpv) : 0;
}

unsigned long kespCmpvController::apiVersion()
{
    return mpv_client_api_version();
}

void kespCmpvController::setLogLevel(QString logLevel)
{
    if (m_mpv.get())
        mpv_request_log_messages(m_mpv, logLevel.toUtf8().constData());
}

int kespCmpvController::setOptionVariant(QString name, const QVariant& value)
{
    if (!m_mpv.get())
        return MPV_ERROR_UNINITIALIZED;
    kespMpv::NodeBuilder node(value);
    return mpv_set_option(m_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, node.node());
}

// Takes either one text, which libmpv parses itself as a command line, or a list or map, which is
// passed on argument by argument. Texts with spaces or quotes, such as paths, need the list form.
// The result is an error value, libmpv's answer, or an invalid QVariant for a text command that
// succeeded.
QVariant kespCmpvController::command(const QVariant& params)
{
    if (!m_mpv.get())
        return kespCmpvErrorCode::variant(MPV_ERROR_UNINITIALIZED);
    // "stop" and a string list with one element count as text. A QVariantList does not, whatever
    // its size, nor does a string list with two or more elements.
    const bool singleText = params.userType() == QMetaType::QStringList
                                ? params.toStringList().size() == 1
                                : (params.userType() != QMetaType::QVariantList && params.canConvert<QString>());
    if (singleText) {
        const QString text = params.userType() == QMetaType::QStringList ? params.toStringList().first()
                                                                          : params.toString();
        const int error = mpv_command_string(m_mpv, text.toUtf8().constData());
        return error < 0 ? kespCmpvErrorCode::variant(error) : QVariant();
    }
    const QVariantList list = params.toList();
    const bool loadFile = list.size() >= 2 && list.first().toString() == QLatin1String("loadfile");
    // libmpv opens a file by its name's bytes; a name that is not valid
    // UTF-8 would not survive the way through UTF-8 text.
    QVariantList sent = list;
    if (loadFile)
        sent[1] = QFile::encodeName(list.at(1).toString());
    kespMpv::NodeBuilder node(loadFile ? QVariant(sent) : params);
    mpv_node result;
    const int error = mpv_command_node(m_mpv, node.node(), &result);
    // On an error libmpv has filled in no result, so there is nothing to free; after a success the
    // contents are copied first and then released.
    if (error < 0)
        return kespCmpvErrorCode::variant(error);
    const QVariant value = kespMpv::nodeToVariant(&result);
    mpv_free_node_contents(&result);
    if (loadFile) {
        // The entry id ties later events to the name the caller used. It keys m_filesOpening, from
        // which the events for loading, failure and end take the name. If the answer has no id,
        // nothing is noted and fileLoaded() carries an empty name.
        const QVariant entry = value.toMap().value(QStringLiteral("playlist_entry_id"));
        if (entry.isValid())
            m_filesOpening.insert(entry.toLongLong(), list.at(1).toString());
    }
    return value;
}

int kespCmpvController::setPropertyVariant(QString name, const QVariant& value)
{
    if (!m_mpv.get())
        return MPV_ERROR_UNINITIALIZED;
    kespMpv::NodeBuilder node(value);
    return mpv_set_property(m_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, node.node());
}

QVariant kespCmpvController::getPropertyVariant(QString name)
{
    if (!m_mpv.get())
        return kespCmpvErrorCode::variant(MPV_ERROR_UNINITIALIZED);
    // libmpv allocates the node's contents: they are turned into a QVariant and then given back,
    // and a failed read leaves nothing to free.
    mpv_node node;
    const int error = mpv_get_property(m_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, &node);
    if (error < 0)
        return kespCmpvErrorCode::variant(error);
    const QVariant value = kespMpv::nodeToVariant(&node);
    mpv_free_node_contents(&node);
    return value;
}

int kespCmpvController::setPropertyString(QString name, QString value)
{
    if (!m_mpv.get())
        return MPV_ERROR_UNINITIALIZED;
    return mpv_set_property_string(m_mpv, name.toUtf8().constData(), value.toUtf8().constData());
}

QString kespCmpvController::getPropertyString(QString name)
{
    // An empty result stands for a missing client, a failed read and an empty value alike;
    // getPropertyVariant() tells them apart.
    if (!m_mpv.get())
        return QString();
    char* text = mpv_get_property_string(m_mpv, name.toUtf8().constData());
    if (!text)
        return QString();
    const QString result = QString::fromUtf8(text);
    // The text belongs to libmpv's allocator, so it goes back through mpv_free() and not through
    // free() or delete.
    mpv_free(text);
    return result;
}

// The callback's address travels as the request's reply data and comes back in handleMpvEvent();
// null becomes 0 and means that nobody waits for the answer. setTimeSync() calls this from the GUI
// thread, outside the controller's own, so it touches no member but m_mpv and relies on libmpv's
// client calls being usable from several threads.
void kespCmpvController::commandAsync(const QVariant& params, kespCmpvCallback* callback)
{
    if (!m_mpv.get())
        return;
    kespMpv::NodeBuilder node(params);
    mpv_command_node_async(m_mpv, uint64_t(reinterpret_cast<uintptr_t>(callback)), node.node());
}

void kespCmpvController::setPropertyVariantAsync(QString name, const QVariant& value, kespCmpvCallback* callback)
{
    if (!m_mpv.get())
        return;
    kespMpv::NodeBuilder node(value);
    mpv_set_property_async(m_mpv, uint64_t(reinterpret_cast<uintptr_t>(callback)), name.toUtf8().constData(),
                           MPV_FORMAT_NODE, node.node());
}

void kespCmpvController::getPropertyVariantAsync(QString name, kespCmpvCallback* callback)
{
    if (!m_mpv.get())
        return;
    // The answer is asked for as a node and arrives in propertyValue(), which turns it into the
    // QVariant the callback gets.
    mpv_get_property_async(m_mpv, uint64_t(reinterpret_cast<uintptr_t>(callback)), name.toUtf8().constData(),
                           MPV_FORMAT_NODE);
}

void kespCmpvController::mpvWakeup(void* ctx)
{
    // Runs on a libmpv thread: no libmpv call here, only a post.
    QMetaObject::invokeMethod(static_cast<kespCmpvController*>(ctx), "parseMpvEvents", Qt::QueuedConnection);
}

// One wakeup can stand for several events, so the queue is emptied until libmpv reports none. The
// timeout of 0 keeps the worker thread from blocking here, which would hold up the queued
// commands. The event's memory is valid until the next mpv_wait_event(), so handleMpvEvent()
// copies what it passes on.
void kespCmpvController::parseMpvEvents()
{
    while (m_mpv.get()) {
        mpv_event* event = mpv_wait_event(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleMpvEvent(event);
    }
}

QVariant kespCmpvController::propertyValue(const mpv_event_property* property, int error) const
{
    // A property that has become unavailable comes without data. It is wrapped as an error value
    // even when the error number is 0, and the facade's handlers then fall back to their defaults.
    if (!property || !property->data)
        return kespCmpvErrorCode::variant(error);
    switch (property->format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(*static_cast<char**>(property->data));
    case MPV_FORMAT_FLAG:
        // libmpv stores a flag as an int, so it is read as one and not as a bool.
        return bool(*static_cast<int*>(property->data));
    case MPV_FORMAT_INT64:
        // int64_t may be long, for which QVariant has no constructor; the cast makes the choice
        // clear on each platform.
        return QVariant(qlonglong(*static_cast<int64_t*>(property->data)));
    case MPV_FORMAT_DOUBLE:
        return *static_cast<double*>(property->data);
    case MPV_FORMAT_NODE:
        return kespMpv::nodeToVariant(static_cast<mpv_node*>(property->data));
    default:
        return QVariant();
    }
}

void kespCmpvController::handleMpvEvent(mpv_event* event)
{
    switch (event->event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        auto* msg = static_cast<mpv_event_log_message*>(event->data);
        if (msg)
            emit logMessageByParts(QString::fromUtf8(msg->prefix), QString::fromUtf8(msg->level),
                                   QString::fromUtf8(msg->text));
        break;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY: {
        QVariant value;
        // A reply to a read carries a value; replies to a command or a write carry the error
        // number alone, which is 0 for success.
        if (event->event_id == MPV_EVENT_GET_PROPERTY_REPLY)
            value = propertyValue(static_cast<mpv_event_property*>(event->data), event->error);
        else
            value = kespCmpvErrorCode::variant(event->error);
        // Reply data of 0 belongs to a request sent without a callback. Otherwise it is the
        // callback's address, so the object must stay alive until the queued reply has run on its
        // thread.
        if (event->reply_userdata) {
            auto* callback = reinterpret_cast<kespCmpvCallback*>(uintptr_t(event->reply_userdata));
            QMetaObject::invokeMethod(callback, "reply", Qt::QueuedConnection, Q_ARG(QVariant, value));
        }
        break;
    }
    case MPV_EVENT_CLIENT_MESSAGE: {
        auto* msg = static_cast<mpv_event_client_message*>(event->data);
        QStringList args;
        for (int i = 0; msg && i < msg->num_args; ++i)
            args.append(QString::fromUtf8(msg->args[i]));
        emit clientMessage(event->reply_userdata, args);
        break;
    }
    case MPV_EVENT_VIDEO_RECONFIG:
        videoReconfigured();
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        auto* property = static_cast<mpv_event_property*>(event->data);
        if (!property)
            break;
        const QVariant value = propertyValue(property, event->error);
        const QString name = QString::fromUtf8(property->name);
        // The frequent properties wait for the next timer tick; the others go out at once, so that
        // a change of "pause" or "seekable" is not held back.
        if (m_throttledProperties.contains(name))
            setThrottledProperty(name, value, event->reply_userdata);
        else
            emit mpvPropertyChanged(name, value, event->reply_userdata);
        break;
    }
    case MPV_EVENT_HOOK: {
        auto* hook = static_cast<mpv_event_hook*>(event->data);
        // The facade hands the hook's own id back through continueHook(); reply data alone would
        // not tell libmpv which one may go on.
        if (hook)
            emit hookEvent(QString::fromUtf8(hook->name), event->reply_userdata, hook->id);
        break;
    }
    case MPV_EVENT_START_FILE:
        if (auto* start = static_cast<mpv_event_start_file*>(event->data)) {
            // The event for a loaded file does not say which entry it means, so the id of the last
            // started one is remembered for it.
            m_startedEntry = start->playlist_entry_id;
            // Entries before it were replaced before they started: they end
            // without an event.
            for (auto it = m_filesOpening.begin(); it != m_filesOpening.end();)
                it = it.key() < m_startedEntry ? m_filesOpening.erase(it) : std::next(it);
            // With entries 3, 4 and 5 noted, the start of 5 drops 3 and 4 from both maps.
            for (auto it = m_filesOpened.begin(); it != m_filesOpened.end();)
                it = it.key() < m_startedEntry ? m_filesOpened.erase(it) : std::next(it);
        }
        emit unhandledMpvEvent(int(event->event_id));
        break;
    case MPV_EVENT_FILE_LOADED: {
        // The name moves from the opening files to the opened ones. A name thus sits in one of the
        // two maps at a time, which is how the end event tells a file that failed to open from one
        // that had played.
        const QString file = m_filesOpening.take(m_startedEntry);
        if (!file.isEmpty())
            m_filesOpened.insert(m_startedEntry, file);
        // Sent before the general event: the queued signals keep their order, so the facade has
        // updated m_awaiting when it handles the loaded event and announces playbackStarted().
        emit fileLoaded(file);
        emit unhandledMpvEvent(int(event->event_id));
        break;
    }
    case MPV_EVENT_END_FILE: {
        auto* end = static_cast<mpv_event_end_file*>(event->data);
        if (end) {
            // Taken out of both maps whatever the reason. A file that ended because another
            // replaced it, or through a stop command, leaves them without a signal of its own.
            const QString file = m_filesOpening.take(end->playlist_entry_id);
            const QString opened = m_filesOpened.take(end->playlist_entry_id);
            // A file that opened and then lost its video output (the render
            // widget went) had played; one that opened and could play
            // nothing (an index with its data cut off) is as broken as one
            // that never opened.
            if (end->reason == MPV_END_FILE_REASON_ERROR && !file.isEmpty())
                emit loadFailed(file, end->error);
            else if (end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_NOTHING_TO_PLAY
                     && !opened.isEmpty())
                emit loadFailed(opened, end->error);
            // Played to where its data ends; libmpv names a failure that came
            // on the way instead (no sound device), which did not stop it.
            else if (!opened.isEmpty()
                     && (end->reason == MPV_END_FILE_REASON_EOF
                         || (end->reason == MPV_END_FILE_REASON_ERROR && end->error != MPV_ERROR_VO_INIT_FAILED)))
                emit fileEnded(opened);
        }
        // Comes after loadFailed() or fileEnded(), so the facade has cleared or restarted the
        // current file before it announces playbackFinished().
        emit unhandledMpvEvent(int(event->event_id));
        break;
    }
    default:
        emit unhandledMpvEvent(int(event->event_id));
        break;
    }
}

void kespCmpvController::setThrottledProperty(const QString& name, const QVariant& v, uint64_t userData)
{
    // A newer value overwrites the waiting one: of three positions 1.00, 1.04 and 1.08 within one
    // interval, the receiver sees 1.08.
    m_pendingValues.insert(name, qMakePair(v, userData));
}

void kespCmpvController::flushProperties()
{
    // Taken out first: a receiver connected directly could add new values.
    const auto pending = m_pendingValues;
    m_pendingValues.clear();
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it)
        emit mpvPropertyChanged(it.key(), it.value().first, it.value().second);
}

// libmpv also sends this event when the size has not changed, or when there is no picture. The
// last announced size is kept, so receivers hear of real changes alone.
void kespCmpvController::videoReconfigured()
{
    const QVariant w = getPropertyVariant(QStringLiteral("dwidth"));
    const QVariant h = getPropertyVariant(QStringLiteral("dheight"));
    const int width = w.toInt();
    const int height = h.toInt();
    if (kespCmpvErrorCode::isError(w) || kespCmpvErrorCode::isError(h) || width <= 0 || height <= 0) {
        // The loss of the picture is announced once as -1 x -1; further events without a size stay
        // silent until a valid one has come.
        if (m_lastVideoSize.width() > 0 && m_lastVideoSize.height() > 0) {
            m_lastVideoSize = QSize(-1, -1);
            emit videoSizeChanged(m_lastVideoSize);
        }
        return;
    }
    const QSize size(width, height);
    if (size != m_lastVideoSize) {
        m_lastVideoSize = size;
        emit videoSizeChanged(size);
    }
}

// ---------------------------------------------------------------------------
// kespCmpvObject

namespace {

qint64 secondsToMs(double seconds)
{
    // 12.3459 s becomes 12345 ms.
    return qint64(seconds * 1000.0); // truncates toward zero
}

const QStringList& throttledNames()
{
    // Values that can change with nearly each frame, held back to one delivery per interval. A
    // name has an effect here only if observedProperties() lists it as well.
    static const QStringList names{QStringLiteral("time-pos"),
                                   QStringLiteral("avsync"),
                                   QStringLiteral("estimated-vf-fps"),
                                   QStringLiteral("frame-drop-count"),
                                   QStringLiteral("decoder-frame-drop-count"),
                                   QStringLiteral("audio-bitrate"),
                                   QStringLiteral("video-bitrate")};
    return names;
}

kespCmpvController::PropertyList observedProperties()
{
    // The format fixes which type propertyValue() sees and so what the handler for that name
    // receives. A change here has to fit the conversion in buildPropertyDispatch().
    const QList<QPair<const char*, mpv_format>> table{
        {"time-pos", MPV_FORMAT_DOUBLE},
        {"pause", MPV_FORMAT_FLAG},
        {"speed", MPV_FORMAT_DOUBLE},
        {"mute", MPV_FORMAT_FLAG},
        {"media-title", MPV_FORMAT_STRING},
        {"chapter-metadata", MPV_FORMAT_NODE},
        {"track-list", MPV_FORMAT_NODE},
        {"chapter-list", MPV_FORMAT_NODE},
        {"duration", MPV_FORMAT_DOUBLE},
        {"estimated-vf-fps", MPV_FORMAT_DOUBLE},
        {"avsync", MPV_FORMAT_DOUBLE},
        {"frame-drop-count", MPV_FORMAT_INT64},
        {"decoder-frame-drop-count", MPV_FORMAT_INT64},
        {"audio-bitrate", MPV_FORMAT_DOUBLE},
        {"video-bitrate", MPV_FORMAT_DOUBLE},
        {"paused-for-cache", MPV_FORMAT_FLAG},
        {"metadata", MPV_FORMAT_NODE},
        {"audio-device-list", MPV_FORMAT_NODE},
        {"filename", MPV_FORMAT_STRING},
        {"file-format", MPV_FORMAT_STRING},
        {"file-size", MPV_FORMAT_STRING},
        {"file-date-created", MPV_FORMAT_NODE},
        {"path", MPV_FORMAT_STRING},
        {"seekable", MPV_FORMAT_FLAG},
    };
    kespCmpvController::PropertyList list;
    for (const auto& entry : table) {
        kespCmpvController::MpvProperty property;
        property.name = QString::fromLatin1(entry.first);
        // The properties share the id 0, because the facade tells them apart by name.
        property.userData = 0;
        property.format = entry.second;
        list.append(property);
    }
    return list;
}

} // namespace

// One table serves all facades: it is built at program start and holds no object, so each handler
// gets the facade it works on as its first argument.
const QMap<QString, kespCmpvObject::PropertyHandler> kespCmpvObject::propertyDispatch =
    kespCmpvObject::buildPropertyDispatch();

QMap<QString, kespCmpvObject::PropertyHandler> kespCmpvObject::buildPropertyDispatch()
{
    // Each handler gets ok = false when libmpv reported an error or no value, and then uses a
    // default instead of converting. The conversion test guards against a value of an unexpected
    // type.
    QMap<QString, PropertyHandler> map;
    map.insert(QStringLiteral("time-pos"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        // An unavailable position becomes -1000, which stays distinct from a real 0;
        // reportPosition() still decides whether it is passed on.
        self->reportPosition(ok && v.canConvert(QVariant::Double) ? secondsToMs(v.toDouble()) : -1000);
    });
    map.insert(QStringLiteral("duration"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        // The length has three meanings: above 0 it is known, 0 means not reported yet for a new
        // file, and -1000 means that libmpv has none. setTime() treats them differently.
        self->m_totalTime = ok && v.canConvert(QVariant::Double) ? secondsToMs(v.toDouble()) : -1000;
        emit self->durationChanged(int(self->m_totalTime));
    });
    map.insert(QStringLiteral("seekable"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        self->m_seekable = ok && v.canConvert(QVariant::Bool) && v.toBool();
        // The start position of a new file is sought here, the first moment libmpv accepts a seek.
        // It is then cleared, so that a later change of "seekable" does not jump back to it.
        if (self->m_seekable && self->m_pendingStart >= 0) {
            self->setTime(self->m_pendingStart);
            self->m_pendingStart = -1;
        }
        emit self->seekableChanged(self->m_seekable);
    });
    map.insert(QStringLiteral("pause"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        // Without a value the video counts as paused.
        emit self->pausedChanged(ok && v.canConvert(QVariant::Bool) ? v.toBool() : true);
    });
    map.insert(QStringLiteral("speed"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        self->m_playbackRate = ok && v.canConvert(QVariant::Double) ? v.toDouble() : 1.0;
    });
    map.insert(QStringLiteral("mute"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        self->m_muted = ok && v.canConvert(QVariant::Bool) ? v.toBool() : false;
    });
    map.insert(QStringLiteral("media-title"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->mediaTitleChanged(ok && v.canConvert(QVariant::String) ? v.toString() : QString());
    });
    map.insert(QStringLiteral("chapter-metadata"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->chapterDataChanged(ok && v.canConvert(QVariant::Map) ? v.toMap() : QVariantMap());
    });
    map.insert(QStringLiteral("chapter-list"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->chaptersChanged(ok && v.canConvert(QVariant::List) ? v.toList() : QVariantList());
    });
    map.insert(QStringLiteral("track-list"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->tracksChanged(ok && v.canConvert(QVariant::List) ? v.toList() : QVariantList());
    });
    map.insert(QStringLiteral("estimated-vf-fps"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->fpsChanged(ok && v.canConvert(QVariant::Double) ? v.toDouble() : 0.0);
    });
    map.insert(QStringLiteral("avsync"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->avsyncChanged(ok && v.canConvert(QVariant::Double) ? v.toDouble() : 0.0);
    });
    map.insert(QStringLiteral("frame-drop-count"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->displayFramedropsChanged(ok && v.canConvert(QVariant::LongLong) ? v.toLongLong() : 0);
    });
    map.insert(QStringLiteral("decoder-frame-drop-count"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->decoderFramedropsChanged(ok && v.canConvert(QVariant::LongLong) ? v.toLongLong() : 0);
    });
    map.insert(QStringLiteral("audio-bitrate"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->audioBitrateChanged(ok && v.canConvert(QVariant::Double) ? v.toDouble() : 0.0);
    });
    map.insert(QStringLiteral("video-bitrate"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->videoBitrateChanged(ok && v.canConvert(QVariant::Double) ? v.toDouble() : 0.0);
    });
    map.insert(QStringLiteral("metadata"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        self->self_metadata(ok && v.canConvert(QVariant::Map) ? v.toMap() : QVariantMap());
    });
    map.insert(QStringLiteral("audio-device-list"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        self->self_audioDeviceList(ok && v.canConvert(QVariant::List) ? v.toList() : QVariantList());
    });
    map.insert(QStringLiteral("filename"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->fileNameChanged(ok && v.canConvert(QVariant::String) ? v.toString() : QString());
    });
    map.insert(QStringLiteral("file-format"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->fileFormatChanged(ok && v.canConvert(QVariant::String) ? v.toString() : QString());
    });
    map.insert(QStringLiteral("file-date-created"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->fileCreationTimeChanged(ok && v.canConvert(QVariant::LongLong) ? v.toLongLong() : 0);
    });
    map.insert(QStringLiteral("file-size"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->fileSizeChanged(ok && v.canConvert(QVariant::LongLong) ? v.toLongLong() : 0);
    });
    map.insert(QStringLiteral("path"), [](kespCmpvObject* self, bool ok, const QVariant& v) {
        emit self->filePathChanged(ok && v.canConvert(QVariant::String) ? v.toString() : QString());
    });
    return map;
}

kespCmpvObject::kespCmpvObject(QObject* owner, const QString& clientName) : QObject(owner)
{
    kespCmpvController::registerMetaTypes();

    // Started before the controller is set up, because the blocking call of create() needs a
    // running event loop on that thread to answer it.
    m_worker = new QThread();
    m_worker->start(QThread::InheritPriority);
    // Made without a parent, since Qt refuses to move an object with a parent to another thread.
    // The finished signal below deletes it.
    m_ctrl = new kespCmpvController();
    m_ctrl->moveToThread(m_worker);

    // Queued signals keep their order, so commands reach libmpv in the order the GUI thread sent
    // them. Their results are dropped; whoever needs one uses a blocking call instead.
    connect(this, &kespCmpvObject::ctrlContinueHook, m_ctrl, &kespCmpvController::continueHook, Qt::QueuedConnection);
    connect(this, &kespCmpvObject::ctrlCommand, m_ctrl, &kespCmpvController::command, Qt::QueuedConnection);
    connect(this, &kespCmpvObject::ctrlSetOptionVariant, m_ctrl, &kespCmpvController::setOptionVariant,
            Qt::QueuedConnection);
    connect(this, &kespCmpvObject::ctrlSetPropertyVariant, m_ctrl, &kespCmpvController::setPropertyVariant,
            Qt::QueuedConnection);
    connect(m_ctrl, &kespCmpvController::mpvPropertyChanged, this, &kespCmpvObject::ctrl_mpvPropertyChanged,
            Qt::QueuedConnection);
    connect(m_ctrl, &kespCmpvController::hookEvent, this, &kespCmpvObject::ctrl_hookEvent, Qt::QueuedConnection);
    connect(m_ctrl, &kespCmpvController::unhandledMpvEvent, this, &kespCmpvObject::ctrl_unhandledMpvEvent,
            Qt::QueuedConnection);
    connect(m_ctrl, &kespCmpvController::loadFailed, this, &kespCmpvObject::ctrl_loadFailed, Qt::QueuedConnection);
    connect(m_ctrl, &kespCmpvController::fileLoaded, this, &kespCmpvObject::ctrl_fileLoaded, Qt::QueuedConnection);
    connect(m_ctrl, &kespCmpvController::fileEnded, this, &kespCmpvObject::ctrl_fileEnded, Qt::QueuedConnection);
    connect(m_ctrl, &kespCmpvController::videoSizeChanged, this, &kespCmpvObject::ctrl_videoSizeChanged,
            Qt::QueuedConnection);

    kespCmpvController::OptionList early;
    // Makes libmpv draw into the render context of our widget instead of opening a window of its
    // own.
    early.append({QStringLiteral("vo"), QStringLiteral("libmpv")});
    early.append({QStringLiteral("ytdl"), QStringLiteral("no")});
    early.append({QStringLiteral("audio-client-name"), clientName});
    early.append({QStringLiteral("msg-level"), QStringLiteral("all=v")});
    early.append({QStringLiteral("terminal"), QStringLiteral("yes")});
    // Waits for the answer, so that m_mpvReady and the handle are settled when the constructor
    // returns; initializeGL() takes the handle from the controller later.
    QMetaObject::invokeMethod(m_ctrl, "create", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, m_mpvReady),
                              Q_ARG(kespCmpvController::OptionList, early));

    // Lets the controller be deleted on its own thread as that thread ends, and with it the libmpv
    // handle it holds.
    connect(m_worker, &QThread::finished, m_ctrl, &QObject::deleteLater);

    QSet<QString> throttled;
    for (const QString& name : throttledNames())
        throttled.insert(name);
    QMetaObject::invokeMethod(m_ctrl, "observeProperties", Qt::QueuedConnection,
                              Q_ARG(kespCmpvController::PropertyList, observedProperties()),
                              Q_ARG(QSet<QString>, throttled));
    QMetaObject::invokeMethod(m_ctrl, "addHook", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("on_unload")),
                              Q_ARG(uint64_t, selfId()));
    QMetaObject::invokeMethod(m_ctrl, "setLogLevel", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("info")));
}

kespCmpvObject::~kespCmpvObject()
{
    // The render context must go while the libmpv client still exists.
    if (m_mpvWidget && m_mpvWidgetGuard)
        delete m_mpvWidget;
    m_mpvWidget = nullptr;
    if (m_ctrl) {
        // The blocking call returns after the commands queued before it have run and the wakeups
        // are off. Then the thread is told to quit and waited for, so no controller signal is
        // still being produced when the facade goes.
        QMetaObject::invokeMethod(m_ctrl, "stop", Qt::BlockingQueuedConnection);
        m_ctrl = nullptr;
    }
    m_worker->quit();
    m_worker->wait();
    m_worker->deleteLater();
}

void kespCmpvObject::setHostLayout(QLayout* layout)
{
    // The first layout set stays; later calls change nothing.
    if (!m_hostLayout)
        m_hostLayout = layout;
}

void kespCmpvObject::setHostWindow(QMainWindow* window)
{
    if (!m_hostWindow)
        m_hostWindow = window;
}

void kespCmpvObject::setHostWidget(QWidget* widget)
{
    // Replaces an earlier one, unlike the layout and the window. It has to be set before
    // setWidgetType() is called with the hosted type, which takes it as the parent.
    m_hostWidget = widget;
}

kespCmpvWidgetInterface* kespCmpvObject::getMpvGlWidget() const
{
    // The interface pointer does not show whether the widget still exists, for instance after its
    // Qt parent was deleted, so the guard is asked first.
    return m_mpvWidgetGuard ? m_mpvWidget : nullptr;
}

void kespCmpvObject::setWidgetType(Helpers::MpvWidgetType widgetType, kespCmpvWidgetInterface* customWidget)
{
    // The old widget goes first and takes its render context along, as libmpv allows one such
    // context per client. A custom widget passed in belongs to the facade from then on: the next
    // call or the destructor deletes it.
    m_widgetType = widgetType;
    if (m_mpvWidget && m_mpvWidgetGuard)
        delete m_mpvWidget;
    m_mpvWidget = nullptr;
    m_mpvWidgetGuard = nullptr;

    switch (widgetType) {
    case Helpers::GlMpvWidget:
    case Helpers::GlDetachedMpvWidget:
        m_mpvWidget = new kespCmpvGlWidget(this, nullptr);
        break;
    case Helpers::GlHostedMpvWidget:
        m_mpvWidget = new kespCmpvGlWidget(this, m_hostWidget);
        break;
    case Helpers::CustomMpvWidget:
        m_mpvWidget = customWidget;
        if (!m_mpvWidget)
            return;
        break;
    default:
        return;
    }
    // Reached when there is a widget: a null custom widget and an unknown type have returned
    // above, leaving the facade without one.
    m_mpvWidgetGuard = m_mpvWidget->self();

    if (!m_logoUrl.isEmpty())
        m_mpvWidget->setLogoUrl(m_logoUrl);
    // The controller has to be known before initMpv() sets the widget up on it.
    m_mpvWidget->setController(m_ctrl);
    m_mpvWidget->initMpv();
    // The built-in widget draws the time itself and needs position and length for it; a custom
    // widget is not connected here.
    if (auto* gl = dynamic_cast<kespCmpvGlWidget*>(m_mpvWidget)) {
        connect(this, &kespCmpvObject::positionChanged, gl, &kespCmpvGlWidget::setCurrentTime);
        connect(this, &kespCmpvObject::durationChanged, gl, &kespCmpvGlWidget::setDuration);
    }
}

void kespCmpvObject::setLogoUrl(const QString& filename)
{
    // Kept, so that a widget made later by setWidgetType() gets it too. Background colour and
    // visibility of the logo are not kept and need an existing widget.
    m_logoUrl = filename;
    if (auto* w = getMpvGlWidget())
        w->setLogoUrl(filename);
}

void kespCmpvObject::setLogoBackground(const QColor& color)
{
    if (auto* w = getMpvGlWidget())
        w->setLogoBackground(color);
}

void kespCmpvObject::setDrawLogo(bool yes)
{
    if (auto* w = getMpvGlWidget())
        w->setDrawLogo(yes);
}

void kespCmpvObject::showCursor()
{
    if (auto* w = getMpvGlWidget())
        w->self()->setCursor(Qt::ArrowCursor);
}

void kespCmpvObject::hideCursor()
{
    if (auto* w = getMpvGlWidget())
        w->self()->setCursor(Qt::BlankCursor);
}

// The fields change before the command is queued, so reports of the old file that arrive meanwhile
// meet Awaiting::File and are dropped. A start of 5000 is kept as pending and shown as the
// position at once; -1 leaves nothing pending and the position at 0.
void kespCmpvObject::sendLoadFile(const QString& source, qint64 startPosition)
{
    m_stopped = false;
    m_totalTime = 0;
    m_currentFile = source;
    m_pendingStart = startPosition > 0 ? startPosition : -1;
    // The old file's position is none of the new one's.
    m_currentPosition = qMax<qint64>(startPosition, 0);
    m_awaiting = Awaiting::File;
    emit ctrlCommand(QStringList{QStringLiteral("loadfile"), source});
}

void kespCmpvObject::loadVideo(const QString& path, qint64 startPosition)
{
    // Only existing local files reach libmpv from here, as absolute paths, so
    // that no text ("av://...", "--option") can become a protocol or an option.
    // Network and disc addresses come in through urlOpen and discFilesOpen.
    if (path.isEmpty()) {
        // An empty path asks to go on with the file that is already open.
        loadSource(path, startPosition);
        return;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        logWarning(QStringLiteral("Video kann nicht geladen werden, die Datei fehlt: ") + path);
        return;
    }
    // Always loaded, also the file that is open: opened again, a video
    // starts from its beginning (or the start position), as the user and
    // the state model expect.
    sendLoadFile(info.absoluteFilePath(), startPosition);
}

void kespCmpvObject::loadSource(const QString& source, qint64 startPosition)
{
    // The name already current is not loaded again: it is resumed and, with a start position above
    // 0, sent there. A different name replaces the file.
    if (!source.isEmpty() && source != m_currentFile) {
        sendLoadFile(source, startPosition);
        return;
    }
    if (m_currentFile.isEmpty())
        return;
    setPaused(false);
    emit playbackStarted();
    if (startPosition > 0)
        setTime(startPosition);
}

void kespCmpvObject::urlOpen(const QUrl& url)
{
    const QString source = url.isLocalFile()
                               ? url.toLocalFile()
                               : QUrl::fromPercentEncoding(url.toEncoded(QUrl::FullyEncoded));
    // A file address takes the way of a plain path and so meets the same check for an existing
    // file.
    if (url.isLocalFile()) {
        loadVideo(source, -1);
        return;
    }
    // Network streams and discs only: libmpv's own protocols ("av://",
    // "fd://", "memory://", "edl://" ...) could read any file or descriptor.
    static const QStringList streamSchemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"), QStringLiteral("rtsps"),
        QStringLiteral("rtmp"), QStringLiteral("rtmps"), QStringLiteral("rtp"),  QStringLiteral("udp"),
        QStringLiteral("srt"),  QStringLiteral("mms"),   QStringLiteral("dvd"),  QStringLiteral("dvdnav"),
        QStringLiteral("bd"),   QStringLiteral("bluray")};
    // Compared in lower case. The log line below uses the display form of the address, which
    // leaves out a password.
    if (!streamSchemes.contains(url.scheme().toLower())) {
        logWarning(QStringLiteral("Adresse wird nicht geöffnet: ") + url.toDisplayString());
        return;
    }
    loadSource(source, -1);
}

void kespCmpvObject::discFilesOpen(const QString& path)
{
    // A DVD folder is opened through its index file, which has to exist for loadVideo() to accept
    // it; a Blu-ray folder goes to libmpv under its protocol name. A folder with neither structure
    // is left alone.
    const QStringList entries = QDir(path).entryList();
    if (entries.contains(QStringLiteral("VIDEO_TS")) || entries.contains(QStringLiteral("AUDIO_TS")))
        loadVideo(path + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"), -1);
    else if (entries.contains(QStringLiteral("BDMV")) || entries.contains(QStringLiteral("AACS")))
        loadSource(QStringLiteral("bluray://") + path, -1);
}

void kespCmpvObject::reinitPlayback()
{
    reinitPlayback(m_currentPosition);
}

void kespCmpvObject::reinitPlayback(qint64 startPosition)
{
    if (m_currentFile.isEmpty())
        return;
    // The file starts at the place itself: a seek once it has loaded would
    // hang on libmpv's news of it (and on the length known by then), and
    // its first frames would show meanwhile.
    m_pendingStart = -1;
    // Reports of the file's earlier run are dropped from here until ctrl_fileLoaded() sees it open
    // again.
    m_awaiting = Awaiting::File;
    QStringList command{QStringLiteral("loadfile"), m_currentFile};
    // For 83456 ms the command ends in "replace" and "start=83.456". The mode is spelled out
    // because the file's options have their place after it. For 0 or less the plain command starts
    // at the beginning.
    if (startPosition > 0) {
        m_currentPosition = startPosition;
        command << QStringLiteral("replace")
                << QStringLiteral("start=") + QString::number(double(startPosition) / 1000.0, 'f', 3);
    }
    emit ctrlCommand(command);
}

void kespCmpvObject::play()
{
    // Cleared before playbackStarted(), which makes the widget give up the logo.
    m_stopped = false;
    setPaused(false);
    emit playbackStarted();
}

void kespCmpvObject::pause()
{
    setPaused(true);
    // Out of a stop (a seek there), the picture of the place replaces the
    // logo, paused.
    if (m_stopped) {
        m_stopped = false;
        emit playbackStarted();
    }
}

void kespCmpvObject::setPaused(bool yes)
{
    emit ctrlSetPropertyVariant(QStringLiteral("pause"), yes);
}

void kespCmpvObject::setMute(bool yes)
{
    emit ctrlSetPropertyVariant(QStringLiteral("mute"), yes);
}

void kespCmpvObject::setSpeed(double speed)
{
    emit ctrlSetPropertyVariant(QStringLiteral("speed"), speed);
}

// The file stays loaded, paused at 0 behind the logo, so that play() can start it without opening
// it again.
void kespCmpvObject::stopPlayback()
{
    setPaused(true);
    setTime(0);
    // Without a file there is no stop to come out of, and pause() then has no picture to bring
    // back.
    m_stopped = !m_currentFile.isEmpty();
    emit playbackFinished();
}

void kespCmpvObject::clearPlayback()
{
    // Lets libmpv unload the file, where stopPlayback() merely rewinds it.
    emit ctrlCommand(QStringLiteral("stop"));
    emit playbackFinished();
}

void kespCmpvObject::setTime(qint64 ms)
{
    // A file being taken up again (a new video output) has no length for a
    // moment, until libmpv's news of it follows the file's opening: the
    // place is kept for it or sought rather than refused.
    const bool reloading =
        m_totalTime < 0 && (m_awaiting == Awaiting::File || m_awaiting == Awaiting::FirstPosition);
    // With a length of 60000, 59999 passes and 60000 is refused. A length of 0, not reported yet,
    // lets the seek through, as does a live recording, whose end keeps moving. A negative length
    // passes during a reload alone.
    const bool allowed =
        m_liveRecordingMode || reloading || m_totalTime == 0 || (m_totalTime > 0 && m_totalTime > ms);
    if (!allowed) {
        qDebug() << "tried to seek outside the video";
        return;
    }
    setTimeSync(ms);
}

void kespCmpvObject::setTimeSync(qint64 ms)
{
    if (!m_ctrl)
        return;
    // While the file is (re)loading, as after a new video output, libmpv
    // may refuse the seek: it is kept and made again once the file can
    // seek, and meanwhile the place chosen is the position.
    if (m_awaiting == Awaiting::File) {
        m_pendingStart = ms;
        m_currentPosition = ms;
    }
    // Noted before the command goes out, so that reports already on their way are held back as
    // belonging to the old place. While a file is opening this does nothing.
    awaitSeek(ms);
    // Milliseconds become seconds, 12345 ms giving 12.345. "exact" makes libmpv decode up to that
    // place instead of stopping at a keyframe near it.
    const QVariantList params{QStringLiteral("seek"), double(ms) / 1000.0, QStringLiteral("absolute"),
                              QStringLiteral("exact")};
    // Handed to libmpv straight from this thread, so that it does not wait
    // behind queued commands, but without waiting for the answer: while a new
    // file starts, libmpv's core can be waiting for its video output, which
    // waits for this thread to render, and a blocking call would stall both
    // until libmpv gives up after 200 ms.
    m_ctrl->commandAsync(QVariant(params), nullptr);
}

void kespCmpvObject::seek(double amount, bool exact)
{
    // The amount is in seconds relative to the present place; a negative one goes back.
    QVariantList params{QStringLiteral("seek"), amount};
    if (exact)
        params.append(QStringLiteral("exact"));
    // Where a relative seek lands is not known beforehand, so -1 is noted: after the restart the
    // first report is taken without comparing it to a target.
    awaitSeek(-1);
    emit ctrlCommand(params);
}

void kespCmpvObject::awaitSeek(qint64 target)
{
    // While a file is still opening, what it reports first is news already.
    if (m_awaiting == Awaiting::File)
        return;
    // A new seek replaces the wait for an earlier one and starts the count of left-out reports
    // afresh, so several quick seeks end with the last target.
    m_awaiting = Awaiting::Seek;
    m_seekTarget = target;
    m_reportsLeftOut = 0;
    // Where an exact seek lands, also for a paused video, whose report of
    // the new place may come before the restart and be left out.
    if (target >= 0)
        m_currentPosition = target;
}

// Decides whether a report is news. During loading and seeking libmpv still sends old places,
// which would make the slider jump there and back. For a seek to 60000, reports before the restart
// are left out; after it 12000 is left out as too far away, and 60040 is taken. The count is
// limited to 24 in both phases, so the 25th report gets through whatever it says.
void kespCmpvObject::reportPosition(qint64 ms)
{
    if (m_awaiting == Awaiting::File)
        return;
    // Just loaded, libmpv may still report no position (-1000): nowhere to
    // mark or seek from, and the old file's position is no longer true.
    if (m_awaiting == Awaiting::FirstPosition && ms < 0)
        return;
    // A seek that libmpv does not restart from (refused) must not stop the
    // position for good: after about two seconds of reports they count.
    if (m_awaiting == Awaiting::Seek && ++m_reportsLeftOut <= 24)
        return;
    // After the restart, a report far from the target is of an earlier seek
    // that libmpv had carried out already (the stop's rewind, then a place
    // chosen on the slider): its restart was taken for this one's.
    if (m_awaiting == Awaiting::Landing && std::llabs(ms - m_seekTarget) > 1000 && ++m_reportsLeftOut <= 24)
        return;
    // One accepted report ends the waiting; those after it pass without a test until the next load
    // or seek.
    m_awaiting = Awaiting::Nothing;
    m_currentPosition = ms;
    emit positionChanged(int(ms));
}

void kespCmpvObject::stepForward()
{
    emit ctrlCommand(QStringLiteral("frame_step"));
}

void kespCmpvObject::stepBackward()
{
    emit ctrlCommand(QStringLiteral("frame_back_step"));
}

void kespCmpvObject::setVolume(qint64 volume)
{
    static qint64 lastVolume = -1;
    if (volume == lastVolume)
        return;
    lastVolume = volume;
    emit ctrlSetPropertyVariant(QStringLiteral("volume"), QVariant(qlonglong(volume)));
}

void kespCmpvObject::setLoopPoints(double first, double end)
{
    // A negative point is sent as "no", which clears it: 2.5 and -1 set the start of the loop and
    // leave its end open. Both are in seconds.
    emit ctrlSetPropertyVariant(QStringLiteral("ab-loop-a"), first < 0 ? QVariant(QStringLiteral("no")) : QVariant(first));
    emit ctrlSetPropertyVariant(QStringLiteral("ab-loop-b"), end < 0 ? QVariant(QStringLiteral("no")) : QVariant(end));
}

void kespCmpvObject::setAudioTrack(qint64 id)
{
    emit ctrlSetPropertyVariant(QStringLiteral("aid"), QVariant(qlonglong(id)));
}

void kespCmpvObject::setSubtitleTrack(qint64 id)
{
    emit ctrlSetPropertyVariant(QStringLiteral("sid"), QVariant(qlonglong(id)));
}

void kespCmpvObject::setVideoTrack(qint64 id)
{
    emit ctrlSetPropertyVariant(QStringLiteral("vid"), QVariant(qlonglong(id)));
}

// Waits for the worker thread to read the value, as no observed property supplies the chapter.
qint64 kespCmpvObject::chapter()
{
    return getMpvPropertyVariant(QStringLiteral("chapter")).toLongLong();
}

bool kespCmpvObject::setChapter(qint64 chapter)
{
    // The preset error makes the answer false when there is no controller to ask.
    int result = MPV_ERROR_UNINITIALIZED;
    if (m_ctrl)
        QMetaObject::invokeMethod(m_ctrl, "setPropertyVariant", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(int, result), Q_ARG(QString, QStringLiteral("chapter")),
                                  Q_ARG(QVariant, QVariant(qlonglong(chapter))));
    return result == 0;
}

namespace {

// An existing local file as absolute path, or empty (with a log line).
QString existingLocalFile(const QString& text)
{
    const QString local = kespCSafePaths::toLocalPath(text);
    // A path that names a folder is refused like a missing one.
    if (local.isEmpty() || !QFileInfo(local).isFile()) {
        logWarning(QStringLiteral("Datei nicht gefunden: ") + text);
        return QString();
    }
    return local;
}

} // namespace

void kespCmpvObject::setSubFile(const QString& filename)
{
    // This sets the option's list of files; addSubFile() instead loads a file into the video that
    // is open.
    const QString file = existingLocalFile(filename);
    // Sent as a one-element list, so that a ':' in the path cannot split it
    // into several files.
    if (!file.isEmpty())
        emit ctrlSetOptionVariant(QStringLiteral("sub-files"), QStringList{file});
}

void kespCmpvObject::addSubFile(const QString& filename)
{
    const QString file = existingLocalFile(filename);
    if (!file.isEmpty())
        emit ctrlCommand(QStringList{QStringLiteral("sub-add"), file});
}

void kespCmpvObject::showMessage(const QString& message)
{
    emit ctrlCommand(QVariantList{QStringLiteral("show_text"), message, QStringLiteral("1000")});
}

void kespCmpvObject::screenshot(const QString& fileName, Helpers::ScreenshotRender render)
{
    static QMap<Helpers::ScreenshotRender, QString> methods;
    if (methods.isEmpty()) {
        methods.insert(Helpers::VideoRender, QStringLiteral("video"));
        methods.insert(Helpers::SubtitlesRender, QStringLiteral("subtitles"));
        methods.insert(Helpers::WindowRender, QStringLiteral("window"));
    }
    // A snapshot never replaces an existing file, and libmpv gets a plain
    // local path only.
    const QString local = kespCSafePaths::toLocalPath(fileName);
    if (local.isEmpty()) {
        logWarning(QStringLiteral("Bildschirmfoto: ungültiger Dateiname: ") + fileName);
        return;
    }
    // Chosen before the branch below, so a grab of the window and libmpv's own picture both get a
    // name that is free.
    const QString target = kespCSafePaths::freeFileName(local);
    // The window picture is taken from the widget itself, because it holds the overlay text, the
    // drawings or the logo that Qt paints and libmpv does not know of.
    if (render == Helpers::WindowRender) {
        if (auto* w = getMpvGlWidget()) {
            if (!w->self()->grab().save(target))
                logWarning(QStringLiteral("Bildschirmfoto konnte nicht gespeichert werden: ") + target);
        }
        return;
    }
    // A kind without an entry falls back to "video".
    emit ctrlCommand(QStringList{QStringLiteral("screenshot-to-file"), target,
                                 methods.value(render, QStringLiteral("video"))});
}

qint64 kespCmpvObject::getAccuratePlayBackTime()
{
    // Asks libmpv now, where the cached position can be a throttle interval old or already hold
    // the target of a seek. The price is a wait for the worker thread. Without a file the answer
    // is 0.
    const QVariant v = getMpvPropertyVariant(QStringLiteral("time-pos"));
    if (kespCmpvErrorCode::isError(v) || !v.isValid())
        return 0;
    return secondsToMs(v.toDouble());
}

bool kespCmpvObject::eofReached()
{
    return getMpvPropertyVariant(QStringLiteral("eof-reached")).toBool();
}

QString kespCmpvObject::mediaTitle()
{
    const QVariant v = getMpvPropertyVariant(QStringLiteral("media-title"));
    return kespCmpvErrorCode::isError(v) ? QString() : v.toString();
}

QString kespCmpvObject::mpvVersion()
{
    const QVariant v = getMpvPropertyVariant(QStringLiteral("mpv-version"));
    return kespCmpvErrorCode::isError(v) ? QString() : v.toString();
}

QList<AudioDevice> kespCmpvObject::audioDevices()
{
    return AudioDevice::listFromVList(getMpvPropertyVariant(QStringLiteral("audio-device-list")).toList());
}

QStringList kespCmpvObject::supportedProtocols()
{
    return m_ctrl ? m_ctrl->protocolList() : QStringList();
}

QVariant kespCmpvObject::getMpvPropertyVariant(const QString& name)
{
    // This error is what the caller gets when there is no controller. The blocking call must not
    // be made on the worker thread itself, which would then wait for its own answer.
    QVariant result = kespCmpvErrorCode::variant(MPV_ERROR_UNINITIALIZED);
    if (m_ctrl)
        QMetaObject::invokeMethod(m_ctrl, "getPropertyVariant", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(QVariant, result), Q_ARG(QString, name));
    return result;
}

void kespCmpvObject::setMpvPropertyVariant(const QString& name, const QVariant& value)
{
    emit ctrlSetPropertyVariant(name, value);
}

void kespCmpvObject::setMpvOptionVariant(const QString& name, const QVariant& value)
{
    emit ctrlSetOptionVariant(name, value);
}

void kespCmpvObject::setCachedMpvOption(const QString& name, const QVariant& value)
{
    // The cache knows the values set through this method; one changed by setMpvOptionVariant() is
    // not seen, and setting the cached value again then sends nothing.
    auto it = m_optionCache.constFind(name);
    if (it != m_optionCache.constEnd() && it.value() == value)
        return;
    m_optionCache.insert(name, value);
    setMpvOptionVariant(name, value);
}

QVariant kespCmpvObject::blockingMpvCommand(const QVariant& params)
{
    QVariant result = kespCmpvErrorCode::variant(MPV_ERROR_UNINITIALIZED);
    if (m_ctrl)
        QMetaObject::invokeMethod(m_ctrl, "command", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, params));
    return result;
}

QVariant kespCmpvObject::blockingSetMpvPropertyVariant(const QString& name, const QVariant& value)
{
    int result = MPV_ERROR_UNINITIALIZED;
    if (m_ctrl)
        QMetaObject::invokeMethod(m_ctrl, "setPropertyVariant", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(int, result), Q_ARG(QString, name), Q_ARG(QVariant, value));
    // Success is an invalid QVariant and failure an error value, in the same form as a text
    // command's result.
    return result == 0 ? QVariant() : kespCmpvErrorCode::variant(result);
}

QVariant kespCmpvObject::blockingSetMpvOptionVariant(const QString& name, const QVariant& value)
{
    int result = MPV_ERROR_UNINITIALIZED;
    if (m_ctrl)
        QMetaObject::invokeMethod(m_ctrl, "setOptionVariant", Qt::BlockingQueuedConnection,
                                  Q_RETURN_ARG(int, result), Q_ARG(QString, name), Q_ARG(QVariant, value));
    return result == 0 ? QVariant() : kespCmpvErrorCode::variant(result);
}

void kespCmpvObject::setNotificationInterval(int msec)
{
    // Also covers changes made by the widget, which writes the same field in applyThrottle().
    // Skipping an unchanged value avoids the blocking call and the restart of the timer.
    if (msec == notificationInterval)
        return;
    notificationInterval = msec;
    if (m_ctrl)
        QMetaObject::invokeMethod(m_ctrl, "setThrottleTime", Qt::BlockingQueuedConnection, Q_ARG(int, msec));
}

void kespCmpvObject::setDefaultNotificationInterval()
{
    setNotificationInterval(83);
}

void kespCmpvObject::ctrl_mpvPropertyChanged(QString name, QVariant v)
{
    // Built-in Qt types have numbers below User, while the registered error type lies at or above
    // it; so an error value gives false here.
    const bool ok = v.userType() < int(QMetaType::User);
    // A property without an entry in the table is dropped.
    auto it = propertyDispatch.constFind(name);
    if (it != propertyDispatch.constEnd())
        it.value()(this, ok, v);
}

void kespCmpvObject::ctrl_hookEvent(QString hookName, uint64_t selfId, uint64_t mpvId)
{
    // Hooks registered under another id are not ours to continue.
    if (selfId != this->selfId())
        return;
    if (hookName == QLatin1String("on_unload")) {
        // The playlist is read while the hook still holds up the unloading. The blocking read
        // works here because the controller's thread is free; it is libmpv's unloading that waits.
        const QVariantList playlist = getMpvPropertyVariant(QStringLiteral("playlist")).toList();
        if (playlist.size() >= 2)
            emit playlistChanged(playlist);
    }
    // Sent whatever the hook's name was: without it libmpv would not go on with the unloading.
    emit ctrlContinueHook(mpvId);
}

void kespCmpvObject::ctrl_unhandledMpvEvent(int eventNumber)
{
    switch (eventNumber) {
    case MPV_EVENT_SHUTDOWN:
    case MPV_EVENT_END_FILE:
        // Also sent when one file replaces another: the logo then shows until the next file has
        // loaded and playbackStarted() takes it away.
        emit playbackFinished();
        break;
    case MPV_EVENT_START_FILE:
        emit playbackLoading();
        break;
    case MPV_EVENT_FILE_LOADED:
        // A file taken up again while stopped keeps the logo until it plays.
        if (!m_stopped)
            emit playbackStarted();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // The reports from now on are of the place the seek went to.
        if (m_awaiting == Awaiting::Seek) {
            // A relative seek is done with its restart. One with a known target goes on to
            // Landing, where reports are still compared with that target.
            m_awaiting = Awaiting::Nothing;
            if (m_seekTarget >= 0) {
                m_awaiting = Awaiting::Landing;
                m_reportsLeftOut = 0;
                // Announces the target itself: a paused video may have sent its report of the new
                // place before the restart, where it was left out, and would send no other.
                emit positionChanged(int(m_currentPosition));
            }
        }
        break;
    case MPV_EVENT_IDLE:
        emit playbackIdling();
        break;
    default:
        break;
    }
}

void kespCmpvObject::ctrl_loadFailed(QString file, int error)
{
    logWarning(QStringLiteral("Video kann nicht abgespielt werden (") + QString::fromUtf8(mpv_error_string(error))
               + QStringLiteral("): ") + file);
    // A file that was replaced before it failed is no longer the user's
    // concern; the one that is current must be loadable again afresh.
    if (file.isEmpty() || file != m_currentFile)
        return;
    m_currentFile.clear();
    m_totalTime = 0;
    m_pendingStart = -1;
    m_awaiting = Awaiting::Nothing;
    emit playbackFailed(file);
}

void kespCmpvObject::ctrl_fileLoaded(QString file)
{
    // A file replaced while it opened still reports the old positions; an
    // entry this facade did not name (empty) cannot be told apart.
    if (m_awaiting != Awaiting::File || (!file.isEmpty() && file != m_currentFile))
        return;
    // After a reload by reinitPlayback() nothing is pending, and the first position that is not
    // negative counts. With a start position pending, awaitSeek() moves on to Seek at once,
    // although the seek itself is made when the file becomes seekable.
    m_awaiting = Awaiting::FirstPosition;
    // It starts at its beginning and goes to the start position once it
    // can seek: the reports of the beginning would be a jump there and back.
    if (m_pendingStart >= 0)
        awaitSeek(m_pendingStart);
}

void kespCmpvObject::ctrl_fileEnded(QString file)
{
    // A file replaced meanwhile ended long ago for the user.
    if (file.isEmpty() || file != m_currentFile)
        return;
    // libmpv lets go of a file at its end: taken up again, stopped at its
    // start behind the logo, it plays when the user asks.
    setPaused(true);
    // Set before the reload, so that the loaded event finds it and leaves the logo up. The pause
    // sent just before stays in force over the loading and keeps the file at its start.
    m_stopped = true;
    reinitPlayback(0);
    emit playbackEnded(file);
}

void kespCmpvObject::ctrl_videoSizeChanged(QSize size)
{
    m_videoSize = size;
    emit videoSizeChanged(size);
}

void kespCmpvObject::on_positionChanged(double position)
{
    // Takes the same filter as the observed property, so both sources obey the waiting for loads
    // and seeks.
    reportPosition(secondsToMs(position));
}

void kespCmpvObject::on_durationChanged(double duration)
{
    m_totalTime = secondsToMs(duration);
    emit durationChanged(int(m_totalTime));
}

void kespCmpvObject::on_seekableChanged(bool yes)
{
    // Goes through the table, so that a pending start position is sought from here as well.
    propertyDispatch.value(QStringLiteral("seekable"))(this, true, yes);
}

void kespCmpvObject::on_speedChanged(double speed)
{
    m_playbackRate = speed;
}

void kespCmpvObject::on_muteChanged(bool yes)
{
    m_muted = yes;
}

void kespCmpvObject::self_metadata(QVariantMap metadata)
{
    // Containers write the same key in different case. If both "TITLE" and "title" exist, the
    // lower-case one wins, since the map is walked in sorted order and capitals come first.
    QVariantMap lower;
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it)
        lower.insert(it.key().toLower(), it.value());
    emit metaDataChanged(lower);
}

void kespCmpvObject::self_audioDeviceList(const QVariantList& list)
{
    emit audioDeviceList(AudioDevice::listFromVList(list));
}

// ---------------------------------------------------------------------------
// kespCmpvWidgetInterface

kespCmpvWidgetInterface::kespCmpvWidgetInterface(kespCmpvObject* cmpv)
    : m_cmpv(cmpv), m_ctrl(cmpv ? cmpv->controller() : nullptr)
{
}

kespCmpvWidgetInterface::~kespCmpvWidgetInterface()
{
    m_ctrl = nullptr;
}

// ---------------------------------------------------------------------------
// kespCmpvGlWidget

static void* glMPGetNativeDisplay(const char* name)
{
    // libmpv looks this function up by name to find a native display; null tells it that there is
    // none to use.
    Q_UNUSED(name)
    return nullptr;
}

kespCmpvGlWidget::kespCmpvGlWidget(kespCmpvObject* cmpv, QWidget* parent)
    : QOpenGLWidget(parent), kespCmpvWidgetInterface(cmpv)
{
    connect(this, &QOpenGLWidget::frameSwapped, this, &kespCmpvGlWidget::self_frameSwapped);
    if (m_cmpv) {
        connect(m_cmpv, &kespCmpvObject::playbackStarted, this, &kespCmpvGlWidget::self_playbackStarted);
        connect(m_cmpv, &kespCmpvObject::playbackFinished, this, &kespCmpvGlWidget::self_playbackFinished);
        connect(m_cmpv, &kespCmpvObject::playbackLoading, this, &kespCmpvGlWidget::self_playbackLoading);
    }
    // A right click thus becomes a signal that the owner of the widget can answer with its own
    // menu.
    setContextMenuPolicy(Qt::CustomContextMenu);

    // A child of the widget, so Qt deletes it. Its size follows the width at this moment and is
    // not chosen again later; afterGL() shows and hides it together with the drawing.
    m_deleteButton = new kespCPushButton(kespIIconFactory::DELETEICONORANGE,
                                         width() < 1200 ? kespCPushButton::SIZE_020 : kespCPushButton::SIZE_025,
                                         this);
    m_deleteButton->move(0, 0);
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::pressed, this, &kespCmpvGlWidget::on_deleteAnimation);
}

kespCmpvGlWidget::~kespCmpvGlWidget()
{
    // Freed here, while the facade still holds the libmpv client. The base
    // class destroys the OpenGL context after us: it must not call back.
    if (QOpenGLContext* glctx = context())
        disconnect(glctx, nullptr, this, nullptr);
    releaseRenderContext(false);
    delete m_logo;
    m_logo = nullptr;
}

// Called with false when the widget is destroyed and with true when its OpenGL context is about to
// be replaced. In the second case the position is kept for initializeGL() to continue from. A
// second call does nothing.
void kespCmpvGlWidget::releaseRenderContext(bool resumeLater)
{
    if (!m_renderContext)
        return;
    // libmpv frees its textures and buffers: they belong to our OpenGL context.
    const bool haveContext = context() != nullptr;
    if (haveContext)
        makeCurrent();
    // Off before the rest, so that libmpv posts no update for a context that is being freed.
    mpv_render_context_set_update_callback(m_renderContext, nullptr, nullptr);
    // Read now, from libmpv itself: the cached position can lag by a throttle
    // interval, and libmpv reports it as gone once the video is off.
    m_resumeAt = resumeLater && m_cmpv && m_cmpv->getTotalPlaybackTime() > 0 ? m_cmpv->getAccuratePlayBackTime() : -1;
    mpv_render_context_free(m_renderContext);
    m_renderContext = nullptr;
    // The swap still to be reported belonged to the context just freed; reporting it later would
    // reach the wrong one.
    m_swapOwed = false;
    // Belongs to the OpenGL context, like libmpv's own objects.
    delete m_hiddenFbo;
    m_hiddenFbo = nullptr;
    if (haveContext)
        doneCurrent();
}

void kespCmpvGlWidget::resumeWhenReady(qint64 position)
{
    // With a render context the file can be taken up at once. Before there is one, the place waits
    // in m_resumeAt until initializeGL() has made it.
    if (m_renderContext && m_cmpv) {
        m_cmpv->reinitPlayback(position);
        return;
    }
    m_resumeAt = position;
}

void* kespCmpvGlWidget::get_proc_address(void* ctx, const char* name)
{
    Q_UNUSED(ctx)
    if (qstrcmp(name, "glMPGetNativeDisplay") == 0)
        return reinterpret_cast<void*>(&glMPGetNativeDisplay);
    // Function addresses belong to an OpenGL context, so one has to be current; during
    // initializeGL() and paintGL() Qt has seen to that.
    QOpenGLContext* glctx = QOpenGLContext::currentContext();
    if (!glctx)
        return nullptr;
    return reinterpret_cast<void*>(glctx->getProcAddress(QByteArray(name)));
}

// The call is queued because libmpv's thread is not the widget's, and maybeUpdate() then runs
// where the OpenGL context may be used.
void kespCmpvGlWidget::render_update(void* ctx)
{
    // A libmpv thread: only post to the GUI thread.
    QMetaObject::invokeMethod(static_cast<kespCmpvGlWidget*>(ctx), "maybeUpdate");
}

void kespCmpvGlWidget::initializeGL()
{
    // Made before libmpv is asked, so that the logo can be painted even if the render context
    // fails below. A painter that setLogoUrl() made earlier is kept.
    if (!m_logo)
        m_logo = new kespCmpvLogoPainter(this);
    if (m_renderContext)
        return;
    mpv_handle* handle = m_ctrl ? m_ctrl->mpvHandle() : nullptr;
    mpv_opengl_init_params glInit{&kespCmpvGlWidget::get_proc_address, this};
    // A local array, because the parameter list takes a pointer to writable memory; libmpv needs
    // it during the call alone.
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[]{{MPV_RENDER_PARAM_API_TYPE, apiType},
                              {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (!handle || mpv_render_context_create(&m_renderContext, handle, params) < 0) {
        // The widget keeps painting its logo; the owner tells the user.
        m_renderContext = nullptr;
        logFatal(QStringLiteral("Could not create render context"));
        emit renderContextFailed();
        return;
    }
    // Installed after the context exists, so the first update already finds it in place.
    mpv_render_context_set_update_callback(m_renderContext, &kespCmpvGlWidget::render_update, this);
    // libmpv switched the video off when the earlier render context went;
    // reloading takes the file up again at its position.
    if (m_resumeAt >= 0 && m_cmpv)
        m_cmpv->reinitPlayback(m_resumeAt);
    // Used up: running initializeGL() again without a new release must not jump back to the old
    // place.
    m_resumeAt = -1;
    // Qt replaces the OpenGL context when the widget moves to another
    // top-level window and then runs initializeGL again: the render context
    // made for the old one has to go with it and is made anew.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { releaseRenderContext(true); },
            Qt::DirectConnection);
}

void kespCmpvGlWidget::resizeGL(int w, int h)
{
    m_width = w;
    m_height = h;
    // libmpv draws in device pixels, Qt sizes are logical: 800 x 450 at a ratio of 2 gives a
    // framebuffer of 1600 x 900. The logo keeps the logical size.
    const int ratio = metric(QPaintDevice::PdmDevicePixelRatio);
    m_fbWidth = w * ratio;
    m_fbHeight = h * ratio;
    if (m_logo)
        m_logo->resizeGL(width(), height());
}

void kespCmpvGlWidget::on_screenChanged()
{
    // Another screen can have another pixel ratio although the widget's size stays, so the
    // framebuffer size is worked out again. Before the first resize there is nothing to redo.
    if (m_width > 0 && m_height > 0)
        resizeGL(m_width, m_height);
}

void kespCmpvGlWidget::paintGL()
{
    // The logo also stands in when there is no render context. If there is one, its waiting frame
    // is taken first, so that libmpv does not stall behind the logo.
    if (m_drawLogo || !m_renderContext) {
        if (m_renderContext)
            takeHiddenFrame();
        if (m_logo)
            m_logo->paintGL(this);
        return;
    }
    beforeGL();
    // QOpenGLWidget draws into a framebuffer of its own, so its number is asked for instead of
    // taking 0. The last field leaves the internal format unspecified.
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), m_fbWidth, m_fbHeight, 0};
    // libmpv draws with the first row at the top, OpenGL counts from the bottom; without the flip
    // the picture would stand on its head.
    int flipY = 1;
    mpv_render_param params[]{{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                              {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_renderContext, params);
    // Remembers that libmpv waits for the report of this frame's swap; self_frameSwapped() sends
    // it once the picture is on screen.
    m_swapOwed = true;
    afterGL();
}

void kespCmpvGlWidget::takeHiddenFrame()
{
    // While the logo shows, libmpv's video output still hands over frames
    // (the last one of a file that ended, the first ones of the next file)
    // and waits up to 200 ms for each to be rendered and its swap reported
    // before it goes on. Rendered into a small framebuffer of our own, the
    // frame is taken without being seen, and the logo stays on screen.
    if (!(mpv_render_context_update(m_renderContext) & MPV_RENDER_UPDATE_FRAME))
        return;
    // Made at the first hidden frame, while the context is current, and reused until
    // releaseRenderContext() deletes it. Its size does not matter, as nobody sees it.
    if (!m_hiddenFbo)
        m_hiddenFbo = new QOpenGLFramebufferObject(16, 16);
    mpv_opengl_fbo fbo{int(m_hiddenFbo->handle()), m_hiddenFbo->width(), m_hiddenFbo->height(), 0};
    mpv_render_param params[]{{MPV_RENDER_PARAM_OPENGL_FBO, &fbo}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_renderContext, params);
    // This frame reaches no screen, so no swap signal will follow; it is reported here at once.
    mpv_render_context_report_swap(m_renderContext);
    // self_playbackStarted() reads this to know that a frame of the file was swallowed and has to
    // be drawn again.
    m_hiddenSinceLoading = true;
    // Back to the widget's own framebuffer for the logo.
    context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}

void kespCmpvGlWidget::beforeGL()
{
    // Opens a painter that stays active until afterGL() ends it, so the two have to be called as a
    // pair. The native section lets libmpv change OpenGL's state between them without upsetting
    // the painter.
    m_painter.begin(this);
    m_painter.beginNativePainting();
}

void kespCmpvGlWidget::afterGL()
{
    // The painter sets up its own OpenGL state again here; text and drawings have to come after
    // this line to lie over the video.
    m_painter.endNativePainting();

    if (!m_timeText.isEmpty() || (m_drawCategories && !m_categoryText.isEmpty())) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(16);
        m_painter.setFont(font);
        m_painter.setPen(Qt::white);
    }
    if (!m_timeText.isEmpty())
        m_painter.drawText(QPoint(10, 20), m_timeText);
    if (m_drawCategories && !m_categoryText.isEmpty())
        m_painter.drawText(QRect(QPoint(width() - 300, 5), QPoint(width() - 11, height() - 16)),
                           Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, m_categoryText);

    if (m_animation) {
        // Without a facade the time is -1000, which lies outside the range of an ordinary drawing.
        const qint64 t = m_cmpv ? m_cmpv->getCurrentPlayBackTime() : -1000;
        const qint64 start = m_animation->getAnimationStart();
        const qint64 end = m_animation->getAnimationEnd();
        const bool animated = m_animation->isAnimation();
        // A still drawing has no length, so it is shown around its time: one at 5000 appears from
        // 4951 to 5049. An animation from 5000 to 8000 includes both ends.
        const bool shown = animated ? (start <= t && t <= end) : (qAbs(t - start) <= 49);
        if (shown) {
            // The delete button follows the drawing, so it cannot be pressed for one that is not
            // on screen.
            m_deleteButton->setVisible(true);
            m_painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, true);
            m_animation->renderPlayerAnimation(&m_painter, contentsRect().size(), t);
        } else {
            m_deleteButton->hide();
        }
    } else if (m_deleteButton->isVisible()) {
        m_deleteButton->hide();
    }
    m_painter.end();
}

void kespCmpvGlWidget::maybeUpdate()
{
    // A call posted before the render context went (the widget moving to
    // another window) may arrive while there is no OpenGL context.
    if (!(window()->windowState() & Qt::WindowMinimized) || !m_renderContext || !context()) {
        update();
        return;
    }
    // Qt does not paint a minimized window; libmpv still wants its frames taken.
    makeCurrent();
    // These are the steps Qt takes for a visible window: paint, swap, report. libmpv thus goes on
    // at its normal pace although nothing is shown.
    paintGL();
    context()->swapBuffers(context()->surface());
    // Called by hand, because frameSwapped() is not emitted for a swap made here.
    self_frameSwapped();
    doneCurrent();
}

void kespCmpvGlWidget::self_frameSwapped()
{
    // Every frame rendered on screen is answered, also one whose swap comes
    // after the logo took over: libmpv waits for the report.
    if (m_swapOwed && m_renderContext)
        mpv_render_context_report_swap(m_renderContext);
    m_swapOwed = false;
}

void kespCmpvGlWidget::self_playbackStarted()
{
    // Cleared before update(), so the repaint takes the video branch of paintGL().
    m_drawLogo = false;
    // The new file's first frame can come before the news that it has
    // loaded and then went out of sight; shown again now, it does not wait
    // for the next frame (a paused file has none).
    if (m_hiddenSinceLoading)
        update();
    m_hiddenSinceLoading = false;
}

void kespCmpvGlWidget::self_playbackLoading()
{
    // Forgets frames hidden for the file before; from here on the flag speaks of the new one.
    m_hiddenSinceLoading = false;
}

void kespCmpvGlWidget::self_playbackFinished()
{
    // The logo comes back with the next paint, and later frames go to takeHiddenFrame().
    m_drawLogo = true;
    update();
}

void kespCmpvGlWidget::setLogoUrl(const QString& url)
{
    makeCurrent();
    // The facade can set the logo before the widget has been shown and initializeGL() has run, so
    // the painter may have to be made here. In that case its size is also passed on to the
    // facade's signal.
    if (!m_logo) {
        m_logo = new kespCmpvLogoPainter(this);
        if (m_cmpv)
            connect(m_logo, &kespCmpvLogoPainter::logoSize, m_cmpv, &kespCmpvObject::logoSizeChanged);
    }
    m_logo->setLogoUrl(url);
    m_logo->resizeGL(width(), height());
    if (m_drawLogo)
        update();
    doneCurrent();
}

void kespCmpvGlWidget::setLogoBackground(const QColor& color)
{
    if (m_logo)
        m_logo->setLogoBackground(color);
}

void kespCmpvGlWidget::setDrawLogo(bool yes)
{
    m_drawLogo = yes;
    update();
}

void kespCmpvGlWidget::setDrawVideoTime(bool yes)
{
    m_drawVideoTime = yes;
    // The text is cleared both ways: switched on, it returns with the next position or length that
    // arrives.
    m_timeText.clear();
}

void kespCmpvGlWidget::enablePlaylistTimeDrawing(bool yes)
{
    // In this mode the text comes from showPlaylistDurationOverlay() alone; the setters for time
    // and lengths return early, so they cannot overwrite it.
    m_playlistTimeDrawing = yes;
    m_timeText.clear();
}

void kespCmpvGlWidget::showCategoryOverlay(QStringList categories)
{
    m_categoryText.clear();
    // One name per line; afterGL() aligns the lines to the right edge if categories are to be
    // drawn.
    for (const QString& name : categories)
        m_categoryText += name.trimmed() + QStringLiteral("\n");
}

void kespCmpvGlWidget::setCurrentTime(int time)
{
    if (m_playlistTimeDrawing)
        return;
    const qint64 previous = m_currentTime;
    // Stored even if negative, as the next call compares with it; the text is then left as it was.
    m_currentTime = time;
    // The text shows whole seconds, so it is rebuilt when the second changes: going from 4990 to
    // 5010 does it, from 5010 to 5090 does not. Below 1000 it is rebuilt each time, so the start
    // of a video has a text even if the time was 0 before.
    if (time >= 0 && m_drawVideoTime && (m_duration > 0 || m_playlistDuration > 0)
        && (previous / 1000 != m_currentTime / 1000 || time < 1000))
        generateTimeString();
}

void kespCmpvGlWidget::setDuration(int duration)
{
    if (m_playlistTimeDrawing)
        return;
    m_duration = duration;
    // A playlist length goes before that of the single video, so while one is set the text does
    // not change here.
    if (m_drawVideoTime && m_currentTime >= 0 && duration > 0 && m_playlistDuration <= 0)
        generateTimeString();
}

void kespCmpvGlWidget::setPlaylistDuration(int duration)
{
    if (m_playlistTimeDrawing)
        return;
    m_playlistDuration = duration;
    if (m_drawVideoTime && duration > 0 && m_currentTime >= 0)
        generateTimeString();
}

void kespCmpvGlWidget::showPlaylistDurationOverlay(QString overlayString)
{
    m_timeText = overlayString;
}

void kespCmpvGlWidget::generateTimeString()
{
    // Without a valid time or a length the overlay disappears instead of showing zeros.
    if (m_currentTime < 0 || (m_duration <= 0 && m_playlistDuration <= 0)) {
        m_timeText.clear();
        return;
    }
    auto format = [](qint64 ms) {
        // 3725000 ms gives hour 1, minute 2, second 5 and is shown as "1:02:05"; with a length of
        // 5400000 the whole text reads "1:02:05 | 1:30:00". QTime holds less than 24 hours.
        const QTime t(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
        return t.toString(QStringLiteral("h:mm:ss"));
    };
    m_timeText = format(m_currentTime) + QStringLiteral(" | ")
                 + format(m_playlistDuration > 0 ? m_playlistDuration : m_duration);
}

void kespCmpvGlWidget::applyThrottle(int msec)
{
    // Compares with the facade's own field, so that both ways of setting the interval agree on
    // what is in force, and an unchanged value costs no wait for the worker thread.
    if (!m_cmpv || m_cmpv->notificationInterval == msec)
        return;
    m_cmpv->notificationInterval = msec;
    if (m_ctrl)
        QMetaObject::invokeMethod(m_ctrl, "setThrottleTime", Qt::BlockingQueuedConnection, Q_ARG(int, msec));
}

void kespCmpvGlWidget::setAnimation(kespCDrawingAnimation* animation)
{
    // Only the pointer is kept: the caller has to set null here before the drawing is deleted.
    m_animation = animation;
    // An animation moves with the reported position, so it gets about thirty reports a second; for
    // a still drawing or none twelve are enough.
    applyThrottle(m_animation && m_animation->isAnimation() ? 33 : 83);
    if (m_animation)
        m_deleteButton->move(width() - m_deleteButton->width() - 5, 0);
    else if (m_deleteButton->isVisible())
        m_deleteButton->hide();
}

void kespCmpvGlWidget::on_deleteAnimation()
{
    if (!m_animation)
        return;
    // Back to the normal rate, since no animation is left to follow.
    applyThrottle(83);
    // The signal carries the pointer, so it goes out before the member is cleared. A receiver may
    // delete the drawing; nothing after this line reads it.
    emit sig_deleteAnimation(m_animation);
    m_animation = nullptr;
    update();
    m_deleteButton->hide();
}

void kespCmpvGlWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Passed on through the facade in the widget's logical pixels, so listeners need not know
    // which kind of widget shows the video.
    if (m_cmpv)
        emit m_cmpv->mouseMoved(qRound(event->localPos().x()), qRound(event->localPos().y()));
    QWidget::mouseMoveEvent(event);
}

void kespCmpvGlWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_cmpv)
        emit m_cmpv->mousePress(qRound(event->localPos().x()), qRound(event->localPos().y()));
    // The QWidget version ignores the press, so it travels on to the parent widget after the
    // facade's signal.
    QWidget::mousePressEvent(event);
}
