// Prints playback timings of the libmpv core on this machine beside those of
// bare libmpv doing the same work in the same run: a plain QOpenGLWidget that
// drives libmpv's render API itself, with no controller thread, no logo, no
// hook and no throttling, and libmpv's options as the facade sets them. Both
// play the same generated 1920x1080 25 fps clip with a key frame every 2 s,
// and are measured by the same definitions:
//
// - first frame: from the load request of a fresh copy of the clip (the
//   player is paused) to the first video frame swapped after that file's own
//   FILE_LOADED, which is waited for before the next load;
// - exact seek: from the request to the last frame swapped once libmpv has
//   restarted playback at the target and a frame has been swapped;
// - frame step: from the request to the frame swapped once libmpv stands on
//   the next frame.
//
// Both players exist side by side, and each sample of one is followed by the
// same sample of the other, so that changes of the machine's load fall on
// both alike. Each figure is a median; the ratio is ours over bare libmpv.
// Run under X, e.g. xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/playback_bench

#include "kespCProcess.h"
#include "kespCToolResolver.h"
#include "kespCmpvCore.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

QElapsedTimer benchClock;

double nowMs()
{
    return benchClock.nsecsElapsed() / 1e6;
}

// Runs the event loop until done() holds or the bound passes; false on timeout.
bool waitFor(const std::function<bool()>& done, int boundMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// What a player under test reports as it goes, counted on the GUI thread.
struct Timeline
{
    int swaps = 0;          // video frames swapped (never the logo)
    double lastSwap = 0;    // when the last one was swapped, ms
    int loaded = 0;         // FILE_LOADED events seen
    int swapsAtLoad = 0;    // swaps counted when the last FILE_LOADED was seen
    int restarts = 0;       // PLAYBACK_RESTART events seen

    void swapped()
    {
        ++swaps;
        lastSwap = nowMs();
    }
    void event(int id)
    {
        if (id == MPV_EVENT_FILE_LOADED) {
            ++loaded;
            swapsAtLoad = swaps;

        } else if (id == MPV_EVENT_PLAYBACK_RESTART) {
            ++restarts;
        }
    }
};

// The operations both players offer to the measurements.
struct Player
{
    virtual ~Player() = default;
    virtual bool ready() = 0;
    virtual void load(const QString& file) = 0;
    virtual void setPaused(bool yes) = 0;
    virtual void seekExact(qint64 ms) = 0;
    virtual void step() = 0;
    virtual qint64 position() = 0;
    virtual double duration() = 0;
    Timeline line;
};

// Ours: the facade with its controller thread and the render widget.
struct ProjectPlayer : Player
{
    QWidget host;
    kespCmpvObject* cmpv = nullptr;
    kespCmpvGlWidget* gl = nullptr;

    ProjectPlayer()
    {
        host.resize(1280, 720);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        cmpv = new kespCmpvObject(nullptr, QStringLiteral("kespMPVplayer"));
        cmpv->blockingSetMpvOptionVariant(QStringLiteral("hwdec"), QStringLiteral("no"));
        cmpv->blockingSetMpvOptionVariant(QStringLiteral("ao"), QStringLiteral("null"));
        cmpv->setHostWidget(&host);
        cmpv->setWidgetType(Helpers::GlHostedMpvWidget);
        gl = dynamic_cast<kespCmpvGlWidget*>(cmpv->getMpvGlWidget());
        layout->addWidget(gl);
        QObject::connect(gl, &QOpenGLWidget::frameSwapped, [this] {
            if (!gl->drawsLogo())
                line.swapped();
        });
        QObject::connect(cmpv->controller(), &kespCmpvController::unhandledMpvEvent, cmpv,
                         [this](int id) { line.event(id); }, Qt::QueuedConnection);
        host.show();
    }
    ~ProjectPlayer() override { delete cmpv; }

    bool ready() override { return cmpv->isMpvReady() && gl->hasRenderContext(); }
    void load(const QString& file) override { cmpv->loadVideo(file); }
    void setPaused(bool yes) override { cmpv->setPaused(yes); }
    void seekExact(qint64 ms) override { cmpv->setTime(ms); }
    void step() override { cmpv->stepForward(); }
    qint64 position() override { return cmpv->getAccuratePlayBackTime(); }
    double duration() override { return double(cmpv->getTotalPlaybackTime()); }
};

// Bare libmpv: the render API in a plain QOpenGLWidget, events read on the
// GUI thread, every update answered with a render.
class BareMpvWidget : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit BareMpvWidget(Timeline* line) : m_line(line)
    {
        m_mpv = mpv_create();
        if (!m_mpv)
            return;
        // The facade's options: libmpv logs to the terminal at verbose level,
        // which costs time of its own when a file opens.
        mpv_set_option_string(m_mpv, "vo", "libmpv");
        mpv_set_option_string(m_mpv, "ytdl", "no");
        mpv_set_option_string(m_mpv, "msg-level", "all=v");
        mpv_set_option_string(m_mpv, "terminal", "yes");
        mpv_set_option_string(m_mpv, "hwdec", "no");
        mpv_set_option_string(m_mpv, "ao", "null");
        if (mpv_initialize(m_mpv) < 0) {
            mpv_terminate_destroy(m_mpv);
            m_mpv = nullptr;
            return;
        }
        mpv_set_wakeup_callback(m_mpv, &BareMpvWidget::wakeup, this);
        connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
            if (m_render)
                mpv_render_context_report_swap(m_render);
            m_line->swapped();
        });
    }
    ~BareMpvWidget() override
    {
        makeCurrent();
        if (m_render)
            mpv_render_context_free(m_render);
        doneCurrent();
        if (m_mpv)
            mpv_terminate_destroy(m_mpv);
    }

    mpv_handle* mpv() const { return m_mpv; }
    bool hasRenderContext() const { return m_render != nullptr; }

protected:
    void initializeGL() override
    {
        if (!m_mpv)
            return;
        mpv_opengl_init_params glInit{&BareMpvWidget::procAddress, nullptr};
        char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[]{{MPV_RENDER_PARAM_API_TYPE, apiType},
                                  {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                                  {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
            m_render = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(m_render, &BareMpvWidget::renderUpdate, this);
    }
    void paintGL() override
    {
        if (!m_render)
            return;
        const int ratio = devicePixelRatio();
        mpv_opengl_fbo fbo{int(defaultFramebufferObject()), width() * ratio, height() * ratio, 0};
        int flipY = 1;
        mpv_render_param params[]{{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                  {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                  {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_render, params);
    }

private slots:
    void drainEvents()
    {
        while (m_mpv) {
            mpv_event* event = mpv_wait_event(m_mpv, 0);
            if (!event || event->event_id == MPV_EVENT_NONE)
                break;
            m_line->event(int(event->event_id));
        }
    }

private:
    static void wakeup(void* ctx)
    {
        QMetaObject::invokeMethod(static_cast<BareMpvWidget*>(ctx), "drainEvents", Qt::QueuedConnection);
    }
    static void renderUpdate(void* ctx)
    {
        QMetaObject::invokeMethod(static_cast<BareMpvWidget*>(ctx), "update", Qt::QueuedConnection);
    }
    static void* procAddress(void*, const char* name)
    {
        QOpenGLContext* glctx = QOpenGLContext::currentContext();
        return glctx ? reinterpret_cast<void*>(glctx->getProcAddress(QByteArray(name))) : nullptr;
    }

    Timeline* m_line;
    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
};

struct BarePlayer : Player
{
    QWidget host;
    BareMpvWidget* widget = nullptr;

    BarePlayer()
    {
        host.resize(1280, 720);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        widget = new BareMpvWidget(&line);
        layout->addWidget(widget);
        host.show();
    }

    bool ready() override { return widget->mpv() && widget->hasRenderContext(); }
    void load(const QString& file) override
    {
        const QByteArray path = file.toUtf8();
        const char* args[]{"loadfile", path.constData(), nullptr};
        mpv_command_async(widget->mpv(), 0, args);
    }
    void setPaused(bool yes) override
    {
        int flag = yes ? 1 : 0;
        mpv_set_property_async(widget->mpv(), 0, "pause", MPV_FORMAT_FLAG, &flag);
    }
    void seekExact(qint64 ms) override
    {
        const QByteArray seconds = QByteArray::number(double(ms) / 1000.0, 'f', 3);
        const char* args[]{"seek", seconds.constData(), "absolute", "exact", nullptr};
        mpv_command(widget->mpv(), args);
    }
    void step() override
    {
        const char* args[]{"frame_step", nullptr};
        mpv_command_async(widget->mpv(), 0, args);
    }
    qint64 position() override
    {
        double seconds = 0;
        if (mpv_get_property(widget->mpv(), "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
            return 0;
        return qint64(seconds * 1000.0);
    }
    double duration() override
    {
        double seconds = 0;
        if (mpv_get_property(widget->mpv(), "duration", MPV_FORMAT_DOUBLE, &seconds) < 0)
            return 0;
        return seconds * 1000.0;
    }
};

// Waits until the player has swapped no frame for 150 ms (at most 2 s), so
// that a late redraw of one sample does not fall into the next one.
void settle(Player& p)
{
    waitFor([&] { return nowMs() - p.line.lastSwap > 150; }, 2000);
}

// One sample each; -1 when it did not finish within 10 s.
double firstFrameSample(Player& p, const QString& file)
{
    const int loadedBefore = p.line.loaded;
    const double requested = nowMs();
    p.load(file);
    const bool shown =
        waitFor([&] { return p.line.loaded > loadedBefore && p.line.swaps > p.line.swapsAtLoad; }, 10000);
    const double taken = p.line.lastSwap - requested;
    waitFor([&] { return p.duration() > 0; }, 10000);
    settle(p);
    return shown ? taken : -1;
}

double seekSample(Player& p, qint64 target)
{
    const int restartsBefore = p.line.restarts;
    const int swapsBefore = p.line.swaps;
    const double requested = nowMs();
    p.seekExact(target);
    if (!waitFor([&] { return p.line.restarts > restartsBefore && p.line.swaps > swapsBefore; }, 10000))
        return -1;
    const double taken = p.line.lastSwap - requested;
    settle(p);
    return taken;
}

double stepSample(Player& p)
{
    const qint64 before = p.position();
    const int swapsBefore = p.line.swaps;
    const double requested = nowMs();
    p.step();
    if (!waitFor([&] { return p.line.swaps > swapsBefore && p.position() > before; }, 10000))
        return -1;
    const double taken = p.line.lastSwap - requested;
    settle(p);
    return taken;
}

// The samples of one figure for both players; a sample of one is followed
// by one of the other, so that a change of the machine's load between
// samples falls on both alike.
struct Figure
{
    QVector<double> ours, bare;
    int failures = 0;

    void add(QVector<double>& to, double sample)
    {
        if (sample < 0)
            ++failures;
        else
            to.append(sample);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // libmpv reads numbers in the C locale
    benchClock.start();

    QTemporaryDir dir;
    const QString clip = dir.path() + QStringLiteral("/bench.mp4");
    std::printf("Making a 1920x1080 25 fps test clip (key frame every 2 s)...\n");
    std::fflush(stdout);
    const kespCProcessResult made = kespRunProcess(
        kespCToolResolver::ffmpeg(),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=12"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
         QStringLiteral("veryfast"), QStringLiteral("-g"), QStringLiteral("50"), clip},
        300000);
    if (!kespProcessMadeFile(made, clip)) {
        std::fprintf(stderr, "ffmpeg could not make the clip: %s\n", made.standardError.constData());
        return 1;
    }

    ProjectPlayer ours;
    BarePlayer bare;
    Player* both[2] = {&ours, &bare};
    for (Player* p : both) {
        if (!waitFor([&] { return p->ready(); })) {
            std::fprintf(stderr, "no libmpv or no render context\n");
            return 1;
        }
        p->setPaused(true);
    }

    // First frame of fresh copies, the previous file still shown.
    Figure first;
    for (int i = 0; i < 15; ++i) {
        for (int k = 0; k < 2; ++k) {
            const QString copy = dir.path() + QStringLiteral("/copy%1_%2.mp4").arg(k).arg(i);
            if (!QFile::copy(clip, copy))
                return 1;
            first.add(k == 0 ? first.ours : first.bare, firstFrameSample(*both[k], copy));
        }
    }

    // Exact seeks to times between key frames, spread over the clip.
    Figure seek;
    for (int i = 0; i < 20; ++i) {
        const qint64 target = 520 + (i * 4570) % 10500;
        seek.add(seek.ours, seekSample(ours, target));
        seek.add(seek.bare, seekSample(bare, target));
    }

    // Frame steps forward from a paused position.
    for (Player* p : both)
        seekSample(*p, 4000); // waits until libmpv has restarted there
    Figure step;
    for (int i = 0; i < 20; ++i) {
        step.add(step.ours, stepSample(ours));
        step.add(step.bare, stepSample(bare));
    }

    if (qEnvironmentVariableIsSet("KESP_BENCH_FRAME"))
        ours.gl->grabFramebuffer().save(qEnvironmentVariable("KESP_BENCH_FRAME"));

    auto row = [](const char* what, const Figure& f) {
        const double a = median(f.ours);
        const double b = median(f.bare);
        std::printf("%-26s %8.1f ms (%2d) %8.1f ms (%2d) %7.2f\n", what, a, int(f.ours.size()), b,
                    int(f.bare.size()), b > 0 ? a / b : -1.0);
    };
    std::printf("%-26s %17s %17s %7s\n", "median (samples)", "kespCmpvObject", "bare libmpv", "ratio");
    row("first frame of a new file", first);
    row("exact seek", seek);
    row("frame step", step);
    const int failures = first.failures + seek.failures + step.failures;
    if (failures > 0)
        std::printf("(%d measurements did not finish within 10 s and are left out)\n", failures);
    return 0;
}

#include "playback_bench.moc"
