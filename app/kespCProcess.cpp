#include "kespCProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QThread>
#include <QWheelEvent>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// How often a wait looks at the cancel flags.
constexpr int CANCEL_POLL_MS = 50;

// Raised from a signal handler, so a lock-free atomic and nothing else.
std::atomic<bool> childrenStopped{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set in a signal handler");

// While a child run holds the GUI thread: what a user does to the windows
// (keys, clicks, the wheel, closing a window other than the main one, whose
// close the application takes before Qt does, a file to open) waits for the
// end of the run, as it would have without the events served meanwhile,
// instead of acting in the middle of the step that waits. Exposes, resizes
// and painting go on, and so do the calls other threads queue here.
class UserInputDeferrer : public QObject
{
public:
    ~UserInputDeferrer() override { qDeleteAll(m_held); }

    // After the run: what was held back is delivered in its order, unless
    // the program ends, whose windows are about to go.
    void release()
    {
        const bool ending = childrenStopped.load();
        for (int i = 0; i < m_held.size(); ++i) {
            if (m_receivers.at(i) && !ending)
                QCoreApplication::postEvent(m_receivers.at(i), m_held.at(i));
            else
                delete m_held.at(i);
        }
        m_held.clear();
        m_receivers.clear();
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        QEvent* copy = nullptr;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            copy = new QKeyEvent(*static_cast<QKeyEvent*>(e));
            break;
        case QEvent::Shortcut:
            copy = new QShortcutEvent(*static_cast<QShortcutEvent*>(e));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            copy = new QMouseEvent(*static_cast<QMouseEvent*>(e));
            break;
        case QEvent::Wheel:
            copy = new QWheelEvent(*static_cast<QWheelEvent*>(e));
            break;
        case QEvent::Close:
            copy = new QCloseEvent(*static_cast<QCloseEvent*>(e));
            break;
        // A file to open (from the desktop or a second start) opens once the
        // run is over, not under it.
        case QEvent::FileOpen:
            copy = new QFileOpenEvent(static_cast<QFileOpenEvent*>(e)->url());
            break;
        // A move only says where the pointer is now; touch and tablet input
        // comes in strokes that make no sense later.
        case QEvent::MouseMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::ContextMenu:
            e->ignore();
            return true;
        default:
            return false;
        }
        m_held << copy;
        m_receivers << QPointer<QObject>(watched);
        e->ignore();
        return true;
    }

private:
    QList<QEvent*> m_held;
    QList<QPointer<QObject>> m_receivers;
};

// Waits for the end within timeoutMs (-1: no bound), or until the cancel flag
// or the stop of all children rises. True when the child ended by itself.
bool waitForEnd(QProcess& process, int timeoutMs, const std::atomic<bool>* cancel, bool serveWindowSystem,
                bool* cancelled)
{
    QElapsedTimer clock;
    clock.start();
    QCoreApplication* application = QCoreApplication::instance();
    const bool onGuiThread = serveWindowSystem && application && QThread::currentThread() == application->thread();
    UserInputDeferrer deferrer;
    if (onGuiThread)
        application->installEventFilter(&deferrer);
    // However the wait ends, the held input is delivered after it.
    struct Release
    {
        QCoreApplication* application;
        UserInputDeferrer* deferrer;
        bool active;
        ~Release()
        {
            if (!active)
                return;
            application->removeEventFilter(deferrer);
            deferrer->release();
        }
    } release{application, &deferrer, onGuiThread};
    for (;;) {
        if (onGuiThread) {
            // A close request of the main window ends the program (and so
            // this run, through the stop of all children) at once. Qt counts
            // it as user input, so user input is not excluded here but held
            // back by the filter; timers and sockets wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
        }
        if ((cancel && cancel->load()) || childrenStopped.load()) {
            *cancelled = true;
            return false;
        }
        int slice = CANCEL_POLL_MS;
        if (timeoutMs >= 0) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return process.state() == QProcess::NotRunning;
            slice = int(qMin<qint64>(slice, left));
        }
        if (process.waitForFinished(slice) || process.state() == QProcess::NotRunning)
            return true;
    }
}
}

kespCChildProcess::kespCChildProcess(QObject* parent)
    : QProcess(parent)
    , m_parent(::getpid())
{
}

void kespCChildProcess::setupChildProcess()
{
    // Between fork and exec: only async-signal-safe calls. A parent that
    // died before the request took hold has left the child to another
    // process already, so the child goes at once.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != m_parent)
        ::_exit(127);
}

void kespStopChildProcesses()
{
    childrenStopped.store(true);
}

bool kespChildProcessesStopped()
{
    return childrenStopped.load();
}

kespCProcessResult kespRunProcess(const QString& program, const QStringList& arguments, int timeoutMs)
{
    return kespRunProcess(program, arguments, timeoutMs, kespCProcessChannels());
}

kespCProcessResult kespRunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                                  const kespCProcessChannels& channels)
{
    kespCProcessResult result;
    if (program.isEmpty())
        return result;
    if (childrenStopped.load()) {
        result.cancelled = true;
        return result;
    }
    kespCChildProcess process;
    if (!channels.standardOutputFile.isEmpty())
        process.setStandardOutputFile(channels.standardOutputFile, QIODevice::Truncate);
    if (!channels.standardErrorFile.isEmpty())
        process.setStandardErrorFile(channels.standardErrorFile, QIODevice::Truncate);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        process.kill();
        return result;
    }
    result.started = true;
    bool cancelled = false;
    if (!waitForEnd(process, timeoutMs, channels.cancel, channels.serveWindowSystem, &cancelled)) {
        const bool running = process.state() != QProcess::NotRunning;
        result.cancelled = cancelled;
        result.timedOut = running && !cancelled;
        if (running) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    if (channels.standardOutputFile.isEmpty())
        result.standardOutput = process.readAllStandardOutput();
    if (channels.standardErrorFile.isEmpty())
        result.standardError = process.readAllStandardError();
    return result;
}

bool kespProcessMadeFile(const kespCProcessResult& result, const QString& outputFile)
{
    const QFileInfo info(outputFile);
    return result.ok() && info.exists() && info.isFile() && info.size() > 0;
}
