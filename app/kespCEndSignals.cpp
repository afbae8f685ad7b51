/*
 * Passes end signals from a signal handler to Qt code through a socket pair. The handler writes
 * the signal's number into one end, and a QSocketNotifier on the other end calls readSignals(),
 * which emits endRequested() for each byte. The sockets and both flags belong to the process, so
 * installHandlers() can run before there is an object, and the constructor's own call then returns
 * at once.
 */
#include "kespCEndSignals.h"

#include "kespCLogService.h"
#include "kespCProcess.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const int endSignals[] = {SIGTERM, SIGINT, SIGHUP};
// [0] is read on the GUI thread, [1] is written by the handler.
int signalSockets[2] = {-1, -1};
bool handlersInstalled = false;
bool objectMade = false;

extern "C" void onEndSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    kespStopChildProcesses();
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the socket full, the earlier bytes already ask for
    // the end.
    ssize_t written = ::write(signalSockets[1], &byte, 1);
    (void)written;
    errno = savedErrno;
}

void closeSockets()
{
    for (int& fd : signalSockets) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void restoreDefaults()
{
    for (int signalNumber : endSignals)
        ::signal(signalNumber, SIG_DFL);
}
}

bool kespCEndSignals::installHandlers()
{
    if (handlersInstalled)
        return true;
    // Close-on-exec: an ffmpeg child must not hold the program's end open.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        // Kept before the log calls can overwrite errno.
        const int error = errno;
        signalSockets[0] = signalSockets[1] = -1;
        kespCLogService log;
        log.createMessage(kespILogService::WARNING,
                          QStringLiteral("Signale können nicht abgefangen werden: ") + QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    // readSignals() reads until read() fails, which on a blocking socket would hang the thread
    // once it is empty.
    for (int fd : signalSockets)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    ::sigemptyset(&action.sa_mask);
    // Most system calls that the signal interrupts are resumed instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : endSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0) {
            // Earlier signals in the list may have the handler already, so it is taken off before
            // its socket closes.
            restoreDefaults();
            closeSockets();
            kespCLogService log;
            log.createMessage(kespILogService::WARNING, QStringLiteral("Signal %1 kann nicht abgefangen werden").arg(signalNumber));
            return false;
        }
    }
    handlersInstalled = true;
    return true;
}

kespCEndSignals::kespCEndSignals(QObject* parent)
    : QObject(parent)
{
    if (objectMade) {
        kespCLogService log;
        log.createMessage(kespILogService::WARNING, QStringLiteral("Signale werden schon abgefangen"));
        return;
    }
    if (!installHandlers())
        return;
    objectMade = true;
    m_notifier = new QSocketNotifier(signalSockets[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &kespCEndSignals::readSignals);
}

kespCEndSignals::~kespCEndSignals()
{
    // An object without a notifier set up nothing, so another object's handlers must stay.
    if (!m_notifier)
        return;
    // The order matters: first no handler may write any more, then the notifier goes, and only
    // then its descriptor is closed.
    restoreDefaults();
    delete m_notifier;
    m_notifier = nullptr;
    closeSockets();
    handlersInstalled = false;
    objectMade = false;
}

void kespCEndSignals::readSignals()
{
    if (signalSockets[0] < 0)
        return;
    unsigned char bytes[16];
    for (;;) {
        // With 20 bytes waiting, the reads give 16, then 4, then -1, which ends the loop.
        const ssize_t got = ::read(signalSockets[0], bytes, sizeof bytes);
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            emit endRequested(int(bytes[i]));
    }
}
