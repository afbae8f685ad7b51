#ifndef KESPCENDSIGNALS_H
#define KESPCENDSIGNALS_H

#include <QObject>

class QSocketNotifier;

// SIGTERM (a logout), SIGINT (Ctrl+C) and SIGHUP (a closed terminal) end the
// program the way closing its window does, instead of killing it with its
// children and work files left behind. The handler itself only stops the
// child processes (kespStopChildProcesses) and writes the signal's number to
// a socket; the GUI thread reads it and emits endRequested().
// The handlers are installed first thing in main(), long before there is an
// event loop to read the socket: a signal that comes meanwhile waits in the
// socket for the object made later.
// One object at a time; its destructor gives the signals their default
// handling back.
class kespCEndSignals : public QObject
{
    Q_OBJECT
public:
    explicit kespCEndSignals(QObject* parent = nullptr);
    ~kespCEndSignals() override;

    // The socket pair and the handlers, once for the process; false when
    // they could not be set up (the signals then keep their default
    // handling). The constructor calls it too.
    static bool installHandlers();

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void endRequested(int signalNumber);

private slots:
    void readSignals();

private:
    QSocketNotifier* m_notifier = nullptr;
};

#endif // KESPCENDSIGNALS_H
