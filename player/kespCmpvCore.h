#ifndef KESPCMPVCORE_H
#define KESPCMPVCORE_H

// The libmpv playback core: the controller that owns the libmpv client on a
// worker thread, the GUI-thread facade over it, and the OpenGL render widget.

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <QColor>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <functional>

#include "Helpers.h"
#include "kespMpvQt.h"

class QLayout;
class QMainWindow;
class QOpenGLFramebufferObject;
class QThread;
class QUrl;
class kespCDrawingAnimation;
class kespCPushButton;
class kespCmpvLogoPainter;
class kespCmpvObject;

// A failed libmpv call, carrying libmpv's (negative) error number. Inside a
// QVariant it stands for a failure or for a property change without a value;
// receivers tell it from real values by its user type number.
class kespCmpvErrorCode
{
public:
    kespCmpvErrorCode() = default;
    explicit kespCmpvErrorCode(int error) : m_error(error) {}
    int error() const { return m_error; }
    bool operator==(const kespCmpvErrorCode& other) const { return m_error == other.m_error; }

    static QVariant variant(int error);
    static bool isError(const QVariant& value);
    static int errorOf(const QVariant& value); // 0 when value is no error value

private:
    int32_t m_error = 0;
};
Q_DECLARE_METATYPE(kespCmpvErrorCode)

// One entry of libmpv's "audio-device-list", ready for a user interface.
class AudioDevice
{
public:
    AudioDevice() = default;
    explicit AudioDevice(const QVariantMap& map);

    void setFromVMap(const QVariantMap& map);
    bool operator==(const AudioDevice& other) const;
    QString displayString() const { return m_displayString; }
    QString deviceName() const { return m_deviceName; }

    static QList<AudioDevice> listFromVList(const QVariantList& list);

private:
    QString m_displayString;
    QString m_deviceName;
};
Q_DECLARE_METATYPE(AudioDevice)

// One-shot receiver of the answer to an asynchronous libmpv request: runs its
// function with the answer on its own thread, then deletes itself.
class kespCmpvCallback : public QObject
{
    Q_OBJECT
public:
    kespCmpvCallback(const std::function<void(QVariant)>& function, QObject* parent = nullptr);
    ~kespCmpvCallback() override;

public slots:
    void reply(QVariant value);

private:
    std::function<void(QVariant)> m_function;
};

// Owns the libmpv client and lives on a worker thread of its own. Every
// libmpv call of the player goes through it; the seven high-rate properties
// are held back and handed on at most once per throttle interval.
class kespCmpvController : public QObject
{
    Q_OBJECT
public:
    struct MpvOption
    {
        QString name;
        QVariant value;
    };
    typedef QVector<MpvOption> OptionList;

    struct MpvProperty
    {
        QString name;
        uint64_t userData = 0;
        mpv_format format = MPV_FORMAT_NONE;
    };
    typedef QVector<MpvProperty> PropertyList;

    explicit kespCmpvController(QObject* parent = nullptr);
    ~kespCmpvController() override;

    // Registers the value types that cross to the worker thread.
    static void registerMetaTypes();

    // The libmpv client; null before create() succeeded. Read by the render
    // widget after the blocking create() has returned.
    mpv_handle* mpvHandle() const { return m_mpv.get(); }

    // One libmpv event, as the event pump hands it on.
    void handleMpvEvent(mpv_event* event);
    // Puts a value into the pending throttled values, replacing an older one.
    void setThrottledProperty(const QString& name, const QVariant& v, uint64_t userData);

    static void mpvWakeup(void* ctx);

signals:
    void durationChanged(int value);
    void positionChanged(int value);
    void mpvPropertyChanged(QString name, QVariant v, uint64_t userData);
    void logMessageByParts(QString prefix, QString level, QString msg);
    void clientMessage(uint64_t id, QStringList args);
    void videoSizeChanged(QSize size);
    void hookEvent(QString hookName, uint64_t selfId, uint64_t mpvId);
    void unhandledMpvEvent(int eventNumber);
    // libmpv could not open a file it was given by "loadfile" (not a video,
    // empty, unreadable) or opened it and could play nothing of it (its
    // index without the data); the file as given and libmpv's error number.
    void loadFailed(QString file, int error);
    // libmpv has opened a file given by "loadfile" (empty when it was not
    // given here); comes before the FILE_LOADED event's unhandledMpvEvent.
    void fileLoaded(QString file);
    // libmpv has played a file it opened to its end (or to where its data
    // ends: a copy that broke off).
    void fileEnded(QString file);

public slots:
    // Creates and initialises the client. A failure is logged as FATAL and
    // answered with false; the controller then stays without a client.
    bool create(const kespCmpvController::OptionList& earlyOptions);
    void stop();
    // Null (and a FATAL log line) when libmpv refuses the render context.
    mpv_render_context* createRenderContext(mpv_render_param* params);
    void destroyRenderContext(mpv_render_context* render);
    void addHook(QString name, uint64_t selfId);
    void continueHook(uint64_t mpvId);
    int observeProperties(const kespCmpvController::PropertyList& properties, const QSet<QString>& throttled);
    int observeProperties(const kespCmpvController::PropertyList& properties);
    int unobservePropertiesById(const QSet<uint64_t>& ids);
    void setThrottleTime(int msec);
    QString clientName();
    QStringList protocolList();
    int64_t timeMicroseconds();
    unsigned long apiVersion();
    void setLogLevel(QString logLevel);
    int setOptionVariant(QString name, const QVariant& value);
    QVariant command(const QVariant& params);
    int setPropertyVariant(QString name, const QVariant& value);
    QVariant getPropertyVariant(QString name);
    int setPropertyString(QString name, QString value);
    QString getPropertyString(QString name);
    void commandAsync(const QVariant& params, kespCmpvCallback* callback);
    void setPropertyVariantAsync(QString name, const QVariant& value, kespCmpvCallback* callback);
    void getPropertyVariantAsync(QString name, kespCmpvCallback* callback);
    void parseMpvEvents();

public:
    void flushProperties();

private:
    QVariant propertyValue(const mpv_event_property* property, int error) const;
    void videoReconfigured();

    kespMpv::Handle m_mpv;
    QStringList m_protocolList;
    QSize m_lastVideoSize = QSize(0, 0);
    QTimer* m_throttler = nullptr;
    QSet<QString> m_throttledProperties;
    QMap<QString, QPair<QVariant, uint64_t>> m_pendingValues;
    // The file of each playlist entry a "loadfile" made, until libmpv has
    // opened it or given up: libmpv names only the entry when a file fails.
    // A file that failed later (its video output went away) was playable.
    QHash<qint64, QString> m_filesOpening;
    // The same for the entries libmpv has opened, until they end.
    QHash<qint64, QString> m_filesOpened;
    qint64 m_startedEntry = -1;
};
Q_DECLARE_METATYPE(kespCmpvController::OptionList)
Q_DECLARE_METATYPE(kespCmpvController::PropertyList)

// The abstract video surface the facade and the player drive.
class kespCmpvWidgetInterface
{
public:
    explicit kespCmpvWidgetInterface(kespCmpvObject* cmpv);
    virtual ~kespCmpvWidgetInterface();

    virtual QWidget* self() = 0;
    virtual void initMpv() = 0;
    virtual void setLogoUrl(const QString& url) { Q_UNUSED(url) }
    virtual void setLogoBackground(const QColor& color) { Q_UNUSED(color) }
    virtual void setDrawLogo(bool yes) { Q_UNUSED(yes) }
    virtual void setDrawCategories(bool yes) { Q_UNUSED(yes) }
    virtual void setAnimation(kespCDrawingAnimation* animation) = 0;
    virtual void setDrawVideoTime(bool yes) { Q_UNUSED(yes) }
    virtual void enablePlaylistTimeDrawing(bool yes) { Q_UNUSED(yes) }
    virtual void setCurrentTime(int time) = 0;
    virtual void setDuration(int duration) = 0;
    virtual void setPlaylistDuration(int duration) = 0;
    virtual void showPlaylistDurationOverlay(QString overlayString) = 0;
    virtual void showCategoryOverlay(QStringList categories) { Q_UNUSED(categories) }

    void setController(kespCmpvController* controller) { m_ctrl = controller; }
    kespCmpvController* controller() const { return m_ctrl; }

protected:
    kespCmpvObject* m_cmpv = nullptr;
    kespCmpvController* m_ctrl = nullptr;
};

// The GUI-thread side of the playback core: turns the player's requests into
// libmpv commands and writes for the controller, keeps a cache of the playback
// state and re-broadcasts libmpv's events as signals.
class kespCmpvObject : public QObject
{
    Q_OBJECT
public:
    typedef std::function<void(kespCmpvObject*, bool, const QVariant&)> PropertyHandler;
    static const QMap<QString, PropertyHandler> propertyDispatch;

    explicit kespCmpvObject(QObject* owner = nullptr, const QString& clientName = QStringLiteral("kespMPVplayer"));
    ~kespCmpvObject() override;

    // False when libmpv could not be created or initialised (logged as
    // FATAL); the player then shows its logo and plays nothing.
    bool isMpvReady() const { return m_mpvReady; }

    void setHostLayout(QLayout* layout);
    void setHostWindow(QMainWindow* window);
    void setHostWidget(QWidget* widget);
    void setWidgetType(Helpers::MpvWidgetType widgetType, kespCmpvWidgetInterface* customWidget = nullptr);
    kespCmpvWidgetInterface* getMpvGlWidget() const;
    kespCmpvController* controller() const { return m_ctrl; }

    void setLogoUrl(const QString& filename);
    void setLogoBackground(const QColor& color);
    void setDrawLogo(bool yes);
    void showCursor();
    void hideCursor();
    void setLiveRecordingMode(bool yes) { m_liveRecordingMode = yes; }

    void loadVideo(const QString& path, qint64 startPosition = -1);
    void urlOpen(const QUrl& url);
    void discFilesOpen(const QString& path);
    void reinitPlayback();
    // The same, continuing at the given position instead of the cached one.
    void reinitPlayback(qint64 startPosition);
    QString getCurrentVideo() const { return m_currentFile; }

    void play();
    void pause();
    void setPaused(bool yes);
    void setMute(bool yes);
    void setSpeed(double speed);
    void stopPlayback();
    void clearPlayback();
    void setTime(qint64 ms);
    void setTimeSync(qint64 ms);
    void seek(double amount, bool exact);
    void stepForward();
    void stepBackward();
    void setVolume(qint64 volume);
    void setLoopPoints(double first, double end);
    void setAudioTrack(qint64 id);
    void setSubtitleTrack(qint64 id);
    void setVideoTrack(qint64 id);
    qint64 chapter();
    bool setChapter(qint64 chapter);
    void setSubFile(const QString& filename);
    void addSubFile(const QString& filename);
    void showMessage(const QString& message);
    void screenshot(const QString& fileName, Helpers::ScreenshotRender render);

    qint64 getCurrentPlayBackTime() const { return m_currentPosition; }
    qint64 getTotalPlaybackTime() const { return m_totalTime; }
    double getPlaybackrate() const { return m_playbackRate; }
    bool isMuted() const { return m_muted; }
    bool isSeekable() const { return m_seekable; }
    QSize getVideoSize() const { return m_videoSize; }
    qint64 getAccuratePlayBackTime();
    bool eofReached();
    QString mediaTitle();
    QString mpvVersion();
    QList<AudioDevice> audioDevices();
    QStringList supportedProtocols();
    QVariant getMpvPropertyVariant(const QString& name);

    void setMpvPropertyVariant(const QString& name, const QVariant& value);
    void setMpvOptionVariant(const QString& name, const QVariant& value);
    void setCachedMpvOption(const QString& name, const QVariant& value);
    QVariant blockingMpvCommand(const QVariant& params);
    QVariant blockingSetMpvPropertyVariant(const QString& name, const QVariant& value);
    QVariant blockingSetMpvOptionVariant(const QString& name, const QVariant& value);
    void setNotificationInterval(int msec);
    void setDefaultNotificationInterval();

    // The throttle interval last given to the controller; the render widget
    // reads and writes it when an animated drawing comes or goes.
    int notificationInterval = 83;

signals:
    void ctrlContinueHook(uint64_t mpvId);
    void ctrlCommand(QVariant params);
    void ctrlSetOptionVariant(QString name, QVariant value);
    void ctrlSetPropertyVariant(QString name, QVariant value);
    void audioDeviceList(QList<AudioDevice> audioDevices);
    void positionChanged(int time);
    void durationChanged(int length);
    void seekableChanged(bool yes);
    void playbackLoading();
    void playbackStarted();
    void pausedChanged(bool yes);
    void playbackFinished();
    void playbackIdling();
    // The current file could not be opened (not a video, empty, unreadable);
    // the facade holds no file any more. The cause is logged.
    void playbackFailed(QString file);
    // The current file has played to where its data ends; libmpv plays
    // nothing more of it.
    void playbackEnded(QString file);
    void mediaTitleChanged(QString title);
    void metaDataChanged(QVariantMap metadata);
    void chapterDataChanged(QVariantMap metadata);
    void chaptersChanged(QVariantList chapters);
    void tracksChanged(QVariantList tracks);
    void videoSizeChanged(QSize size);
    void fpsChanged(double fps);
    void avsyncChanged(double sync);
    void displayFramedropsChanged(int64_t count);
    void decoderFramedropsChanged(int64_t cout);
    void audioBitrateChanged(double bitrate);
    void videoBitrateChanged(double bitrate);
    void fileNameChanged(QString filename);
    void fileFormatChanged(QString format);
    void fileSizeChanged(int64_t size);
    void fileCreationTimeChanged(int64_t secsSinceEpoch);
    void filePathChanged(QString path);
    void playlistChanged(QVariantList playlist);
    void logoSizeChanged(QSize size);
    void mouseMoved(int x, int y);
    void mousePress(int x, int y);

private slots:
    void ctrl_mpvPropertyChanged(QString name, QVariant v);
    void ctrl_hookEvent(QString hookName, uint64_t selfId, uint64_t mpvId);
    void ctrl_unhandledMpvEvent(int eventNumber);
    void ctrl_loadFailed(QString file, int error);
    void ctrl_fileLoaded(QString file);
    void ctrl_fileEnded(QString file);
    void ctrl_videoSizeChanged(QSize size);

    void on_positionChanged(double position);
    void on_durationChanged(double duration);
    void on_seekableChanged(bool yes);
    void on_speedChanged(double speed);
    void on_muteChanged(bool yes);
    void self_metadata(QVariantMap metadata);
    void self_audioDeviceList(const QVariantList& list);

private:
    static QMap<QString, PropertyHandler> buildPropertyDispatch();
    void loadSource(const QString& source, qint64 startPosition);
    void sendLoadFile(const QString& source, qint64 startPosition);
    void awaitSeek(qint64 target);
    void reportPosition(qint64 ms);
    uint64_t selfId() const { return uint64_t(reinterpret_cast<uintptr_t>(this)); }

    bool m_liveRecordingMode = false;
    Helpers::MpvWidgetType m_widgetType = Helpers::NoMpvWidget;
    QLayout* m_hostLayout = nullptr;
    QMainWindow* m_hostWindow = nullptr;
    QPointer<QWidget> m_hostWidget;
    kespCmpvController* m_ctrl = nullptr;
    kespCmpvWidgetInterface* m_mpvWidget = nullptr;
    // The render widget as a QWidget: its parent may delete it before we do.
    QPointer<QWidget> m_mpvWidgetGuard;
    QThread* m_worker = nullptr;
    QMap<QString, QVariant> m_optionCache;
    QString m_currentFile;
    QSize m_videoSize = QSize(-1, -1);
    QString m_logoUrl;
    qint64 m_currentPosition = 0;
    qint64 m_totalTime = 0;
    qint64 m_pendingStart = -1;
    // For a moment after a "loadfile" or a seek is sent, libmpv still
    // reports the old file's or the old place's position; taken up, such a
    // report would put the position back, and a mark or a step taken then
    // would start from there. Reports are left out until the file has
    // loaded and has a position, or libmpv restarts playback after the seek
    // and reports a place near where an exact seek went (Landing).
    enum class Awaiting { Nothing, File, FirstPosition, Seek, Landing };
    Awaiting m_awaiting = Awaiting::Nothing;
    qint64 m_seekTarget = -1; // -1: a relative seek
    int m_reportsLeftOut = 0;
    double m_playbackRate = 1.0;
    // Stopped at the start with the logo shown (stopPlayback).
    bool m_stopped = false;
    bool m_muted = false;
    bool m_seekable = false;
    bool m_mpvReady = false;
};

// The video surface: libmpv's render API draws each frame into the widget's
// framebuffer; before and after playback a logo is shown instead.
class kespCmpvGlWidget : public QOpenGLWidget, public kespCmpvWidgetInterface
{
    Q_OBJECT
public:
    kespCmpvGlWidget(kespCmpvObject* cmpv, QWidget* parent = nullptr);
    ~kespCmpvGlWidget() override;

    QWidget* self() override { return this; }
    void initMpv() override {}
    void setLogoUrl(const QString& url) override;
    void setLogoBackground(const QColor& color) override;
    void setDrawLogo(bool yes) override;
    void setDrawCategories(bool yes) override { m_drawCategories = yes; }
    void setAnimation(kespCDrawingAnimation* animation) override;
    void setDrawVideoTime(bool yes) override;
    void enablePlaylistTimeDrawing(bool yes) override;
    void showCategoryOverlay(QStringList categories) override;

    // Whether libmpv renders into this widget; false until the first
    // initializeGL and after a refused render context (then the logo stays).
    bool hasRenderContext() const { return m_renderContext != nullptr; }
    // Takes the facade's file up again at the position (ms) once this widget
    // can render, at once when it already can: a file loaded before the
    // render context exists plays without picture.
    void resumeWhenReady(qint64 position);
    bool drawsLogo() const { return m_drawLogo; }
    QString timeText() const { return m_timeText; }
    QString categoryText() const { return m_categoryText; }
    kespCmpvLogoPainter* logoPainter() const { return m_logo; }
    kespCPushButton* deleteButton() const { return m_deleteButton; }
    QSize framebufferSize() const { return QSize(m_fbWidth, m_fbHeight); }

    static void* get_proc_address(void* ctx, const char* name);
    static void render_update(void* ctx);

signals:
    void mouseMoved(int x, int y);
    void mousePress(int x, int y);
    void sig_deleteAnimation(kespCDrawingAnimation* animation);
    // The render context could not be made; the widget keeps its logo.
    void renderContextFailed();

public slots:
    void on_screenChanged();
    void setCurrentTime(int time) override;
    void setDuration(int duration) override;
    void setPlaylistDuration(int duration) override;
    void showPlaylistDurationOverlay(QString overlayString) override;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void maybeUpdate();
    void self_frameSwapped();
    void self_playbackStarted();
    void self_playbackFinished();
    void self_playbackLoading();
    void on_deleteAnimation();

private:
    // Frees libmpv's render context with our OpenGL context current; with
    // resumeLater, the file playing is taken up again by the next one.
    void releaseRenderContext(bool resumeLater);
    // Renders a frame libmpv hands over while the logo shows, out of sight.
    void takeHiddenFrame();
    void generateTimeString();
    void afterGL();
    void beforeGL();
    void applyThrottle(int msec);

    mpv_render_context* m_renderContext = nullptr;
    QOpenGLFramebufferObject* m_hiddenFbo = nullptr;
    // A frame rendered on screen whose swap libmpv has not been told of.
    bool m_swapOwed = false;
    // A frame was taken out of sight since the current file began to load.
    bool m_hiddenSinceLoading = false;
    // Where to take the file up again once a render context replaces one
    // that went with its OpenGL context; -1: nothing to take up.
    qint64 m_resumeAt = -1;
    kespCmpvLogoPainter* m_logo = nullptr;
    kespCDrawingAnimation* m_animation = nullptr;
    kespCPushButton* m_deleteButton = nullptr;
    QPainter m_painter;
    bool m_drawLogo = true;
    bool m_drawVideoTime = false;
    bool m_drawCategories = true;
    bool m_playlistTimeDrawing = false;
    int m_fbWidth = 0;
    int m_fbHeight = 0;
    int m_width = 0;
    int m_height = 0;
    qint64 m_currentTime = -1;
    qint64 m_duration = -1;
    qint64 m_playlistDuration = -1;
    QString m_timeText;
    QString m_categoryText;
};

#endif // KESPCMPVCORE_H
