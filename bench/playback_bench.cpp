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
#include <QFile>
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

    // Every frame shown while the video (not the logo) is up, with its time.
    QElapsedTimer clock;
    clock.start();
    int swaps = 0;
    double lastSwap = 0;
    QObject::connect(gl, &QOpenGLWidget::frameSwapped, [&] {
        if (gl->drawsLogo())
            return;
        ++swaps;
        lastSwap = clock.nsecsElapsed() / 1e6;
    });
    int restarts = 0;
    QObject::connect(cmpv->controller(), &kespCmpvController::unhandledMpvEvent, cmpv, [&](int id) {
        if (id == MPV_EVENT_PLAYBACK_RESTART)
            ++restarts;
    }, Qt::QueuedConnection);

    // First frame: from the load request to the first video frame on screen,
    // over fresh copies of the clip (loading the same file again only resumes it).
    QVector<double> firstFrames;
    int failures = 0;
    cmpv->setPaused(true);
    for (int i = 0; i < 5; ++i) {
        const QString copy = dir.path() + QStringLiteral("/bench%1.mp4").arg(i);
        if (!QFile::copy(clip, copy))
            continue;
        const int swapsBefore = swaps;
        const double requested = clock.nsecsElapsed() / 1e6;
        cmpv->loadVideo(copy);
        if (waitFor([&] { return swaps > swapsBefore; }, 10000))
            firstFrames.append(lastSwap - requested);
        else
            ++failures;
        if (!waitFor([&] { return cmpv->isSeekable() && cmpv->getTotalPlaybackTime() > 0; })) {
            std::fprintf(stderr, "the clip did not start\n");
            return 1;
        }
    }

    // Exact seeks to times between key frames, spread over the clip: from
    // the request until libmpv has restarted at the target and shown a frame.
    // The frame may be shown before the restart report reaches us, so the
    // time taken is that of the last frame shown when both have happened.
    QVector<double> seeks;
    for (int i = 0; i < 20; ++i) {
        const qint64 target = 520 + (i * 4570) % 10500;
        const int restartsBefore = restarts;
        const int swapsBefore = swaps;
        const double requested = clock.nsecsElapsed() / 1e6;
        cmpv->setTime(target);
        if (waitFor([&] { return restarts > restartsBefore && swaps > swapsBefore; }, 10000))
            seeks.append(lastSwap - requested);
        else
            ++failures;
    }

    // Frame steps forward from a paused position: from the request until the
    // next frame is shown and libmpv stands on it.
    cmpv->setTime(4000);
    waitFor([&] { return cmpv->getAccuratePlayBackTime() == 4000; });
    waitFor([] { return false; }, 300); // let the seek's own frame go by
    QVector<double> steps;
    for (int i = 0; i < 20; ++i) {
        const qint64 before = cmpv->getAccuratePlayBackTime();
        const int swapsBefore = swaps;
        const double requested = clock.nsecsElapsed() / 1e6;
        cmpv->stepForward();
        if (waitFor([&] { return swaps > swapsBefore && cmpv->getAccuratePlayBackTime() > before; }, 10000))
            steps.append(lastSwap - requested);
        else
            ++failures;
    }

    if (qEnvironmentVariableIsSet("KESP_BENCH_FRAME"))
        gl->grabFramebuffer().save(qEnvironmentVariable("KESP_BENCH_FRAME"));
    std::printf("first rendered frame, median of %d: %.1f ms\n", int(firstFrames.size()), median(firstFrames));
    std::printf("exact seek, median of %d: %.1f ms\n", int(seeks.size()), median(seeks));
    std::printf("frame step, median of %d: %.1f ms\n", int(steps.size()), median(steps));
    if (failures > 0)
        std::printf("(%d measurements did not finish within 10 s and are left out)\n", failures);
    delete cmpv;
    return 0;
}
