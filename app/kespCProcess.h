#ifndef KESPCPROCESS_H
#define KESPCPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>

#include <sys/types.h>

// A child process that ends when this process ends, however it ends (a
// crash, kill -9 or an exit that skips every destructor): the kernel kills
// it when the thread that started it is gone. Every child of the program is
// one of these.
class kespCChildProcess : public QProcess
{
public:
    explicit kespCChildProcess(QObject* parent = nullptr);

protected:
    void setupChildProcess() override;

private:
    // Read in the child before exec, so taken here in the parent.
    const pid_t m_parent;
};

// The outcome of one child process run to its end (or killed at its bound).
struct kespCProcessResult
{
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    // Started, ended by itself, exit code 0.
    bool ok() const { return started && !timedOut && !cancelled && exitStatus == QProcess::NormalExit && exitCode == 0; }
};

// Files that take a child's output instead of memory (truncated first); an
// empty name keeps that channel in the result. QProcess::nullDevice()
// discards it.
struct kespCProcessChannels
{
    QString standardOutputFile;
    QString standardErrorFile;
    // When set, the child is killed (and reaped) as soon as the flag turns
    // true, so a cancel never waits for a long encode to end by itself.
    const std::atomic<bool>* cancel = nullptr;
    // A wait on the GUI thread (a frame grab while the user waits) still
    // takes the window system's requests, a close of the main window above
    // all; keys, clicks, timers and sockets wait for the end of the run.
    bool serveWindowSystem = false;
};

// Runs a program with an argument list (never through a shell) and waits at
// most timeoutMs (-1: no bound); a process past its bound, or whose cancel
// flag is raised, is killed.
// An empty program fails without starting anything.
kespCProcessResult kespRunProcess(const QString& program, const QStringList& arguments, int timeoutMs);
kespCProcessResult kespRunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                                  const kespCProcessChannels& channels);

// The program is ending: every child run of this process is killed and
// reaped at once, and none starts any more (a run asked for afterwards
// reports cancelled and not started). Safe in a signal handler.
void kespStopChildProcesses();
bool kespChildProcessesStopped();

// ok() and the expected output file exists and is not empty.
bool kespProcessMadeFile(const kespCProcessResult& result, const QString& outputFile);

#endif // KESPCPROCESS_H
