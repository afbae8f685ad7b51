#ifndef KESPCSINGLEAPPLICATION_H
#define KESPCSINGLEAPPLICATION_H

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

// Lets one copy of the application run at a time. A named shared-memory
// segment marks the running instance; a named system semaphore serialises
// the checks of processes that start at the same moment.
class kespCSingleApplication
{
public:
    explicit kespCSingleApplication(const QString& key);
    ~kespCSingleApplication();

    bool isAnotherRunning();
    bool tryToRun();
    void release();
    // After tryToRun(): this process holds the marker, so no other run of the
    // application exists. A guard that could not work lets the program
    // start, but then says nothing about other runs.
    bool holdsGuard() const { return m_sharedMem.isAttached(); }

    // The application identifier main() passes: reverse-domain text plus the
    // user id, so that two users of one machine do not block each other.
    static QString applicationKey();

    static QString generateKeyHash(const QString& key, const QString& salt);

private:
    void acquireLock();
    void releaseLock();
    // isAnotherRunning() for a caller that holds the semaphore; tells
    // whether it made the key file (see ensureKeyFile).
    bool checkRunning(bool* madeKeyFile = nullptr);
    // Makes the segment's key file when it is missing; true when it made it.
    bool ensureKeyFile();

    const QString m_key;
    const QString m_memLockKey;
    const QString m_sharedmemKey;
    QSharedMemory m_sharedMem;
    QSystemSemaphore m_memLock;
    bool m_lockHeld = false;
};

#endif // KESPCSINGLEAPPLICATION_H
