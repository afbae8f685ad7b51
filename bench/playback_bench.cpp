// Prints playback timings of the libmpv core on this machine: time to the
// first rendered frame, exact-seek latency and frame-step latency (medians),
// with a generated 1920x1080 25 fps clip with a key frame every 2 s.
//
// Run under X, e.g. xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/playback_bench
// It only prints figures; nothing is judged.

#include "kespCProcess.h"
#include "kespCToolResolver.h"
#include "kespCmpvCore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // libmpv reads numbers in the C locale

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

    QWidget host;
    host.resize(1280, 720);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cmpv = new kespCmpvObject(nullptr, QStringLiteral("kespMPVplayer"));
    if (!cmpv->isMpvReady()) {
        std::fprintf(stderr, "libmpv could not be started\n");
        return 1;
    }
    cmpv->blockingSetMpvOptionVariant(QStringLiteral("hwdec"), QStringLiteral("no"));
    cmpv->blockingSetMpvOptionVariant(QStringLiteral("ao"), QStringLiteral("null"));
    cmpv->setHostWidget(&host);
    cmpv->setWidgetType(Helpers::GlHostedMpvWidget);
    auto* gl = dynamic_cast<kespCmpvGlWidget*>(cmpv->getMpvGlWidget());
    layout->addWidget(gl);
    host.show();
    if (!waitFor([&] { return gl->hasRenderContext(); })) {
        std::fprintf(stderr, "no render context\n");
        return 1;
    }

    int swaps = 0;
    QObject::connect(gl, &QOpenGLWidget::frameSwapped, [&] {
        if (!gl->drawsLogo())
            ++swaps;
    });
    int restarts = 0;
    QObject::connect(cmpv->controller(), &kespCmpvController::unhandledMpvEvent, cmpv, [&](int id) {
        if (id == MPV_EVENT_PLAYBACK_RESTART)
            ++restarts;
    }, Qt::QueuedConnection);

    // First frame: from the load request to the first video frame on screen.
    QElapsedTimer clock;
    clock.start();
    cmpv->setPaused(true);
    cmpv->loadVideo(clip);
    const bool first = waitFor([&] { return swaps > 0; });
    const double firstFrame = clock.nsecsElapsed() / 1e6;
    if (!first || !waitFor([&] { return cmpv->isSeekable() && cmpv->getTotalPlaybackTime() > 0; })) {
        std::fprintf(stderr, "the clip did not start\n");
        return 1;
    }

    // Exact seeks to times between key frames, spread over the clip.
    QVector<double> seeks;
    for (int i = 0; i < 20; ++i) {
        const qint64 target = 520 + (i * 4570) % 10500;
        const int restartsBefore = restarts;
        clock.restart();
        cmpv->setTime(target);
        int swapsAtRestart = -1;
        const bool shown = waitFor([&] {
            if (swapsAtRestart < 0 && restarts > restartsBefore)
                swapsAtRestart = swaps;
            return swapsAtRestart >= 0 && swaps > swapsAtRestart;
        });
        if (shown)
            seeks.append(clock.nsecsElapsed() / 1e6);
    }

    // Frame steps forward from a paused position.
    cmpv->setTime(4000);
    waitFor([&] { return cmpv->getAccuratePlayBackTime() == 4000; });
    QVector<double> steps;
    for (int i = 0; i < 20; ++i) {
        const qint64 before = cmpv->getAccuratePlayBackTime();
        const int swapsBefore = swaps;
        clock.restart();
        cmpv->stepForward();
        double took = -1;
        const bool stepped = waitFor([&] {
            if (took < 0 && swaps > swapsBefore)
                took = clock.nsecsElapsed() / 1e6;
            // The step counts once its frame is shown and libmpv stands on it.
            return took >= 0 && cmpv->getAccuratePlayBackTime() > before;
        });
        if (stepped)
            steps.append(took);
    }

    if (qEnvironmentVariableIsSet("KESP_BENCH_FRAME"))
        gl->grabFramebuffer().save(qEnvironmentVariable("KESP_BENCH_FRAME"));
    std::printf("first rendered frame: %.1f ms\n", firstFrame);
    std::printf("exact seek, median of %d: %.1f ms\n", int(seeks.size()), median(seeks));
    std::printf("frame step, median of %d: %.1f ms\n", int(steps.size()), median(steps));
    delete cmpv;
    return 0;
}
