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

    // The application identifier main() passes: reverse-domain text plus the
    // user id, so that two users of one machine do not block each other.
    static QString applicationKey();

    static QString generateKeyHash(const QString& key, const QString& salt);

private:
    void acquireLock();
    void releaseLock();
    // isAnotherRunning() for a caller that holds the semaphore.
    bool checkRunning();

    const QString m_key;
    const QString m_memLockKey;
    const QString m_sharedmemKey;
    QSharedMemory m_sharedMem;
    QSystemSemaphore m_memLock;
    bool m_lockHeld = false;
};

#endif // KESPCSINGLEAPPLICATION_H
