#include "kespCSingleApplication.h"

#include "kespCLogService.h"

#include <QCryptographicHash>
#include <QFile>

#include <unistd.h>

QString kespCSingleApplication::generateKeyHash(const QString& key, const QString& salt)
{
    QByteArray data;
    data.append(key.toUtf8());
    data.append(salt.toUtf8());
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

QString kespCSingleApplication::applicationKey()
{
    return QStringLiteral("de.velmora.kespOrbel.") + QString::number(::geteuid());
}

kespCSingleApplication::kespCSingleApplication(const QString& key)
    : m_key(key)
    , m_memLockKey(generateKeyHash(key, QStringLiteral("_memLockKey")))
    , m_sharedmemKey(generateKeyHash(key, QStringLiteral("_sharedmemKey")))
    , m_sharedMem(m_sharedmemKey)
    , m_memLock(m_memLockKey, 1, QSystemSemaphore::Open)
{
    // A segment left behind by an instance that was killed has no attachment
    // any more; attaching and detaching once removes it.
    acquireLock();
    {
        const bool madeKeyFile = ensureKeyFile();
        QSharedMemory fix(m_sharedmemKey);
        if (fix.attach(QSharedMemory::ReadWrite))
            fix.detach();
        else if (madeKeyFile)
            QFile::remove(m_sharedMem.nativeKey());
    }
    releaseLock();
}

bool kespCSingleApplication::ensureKeyFile()
{
    // The system key of a segment is made from the inode of its key file.
    // Without the file, an attach reports "not found" without looking, and
    // the create that follows makes a file whose reused inode can lead to
    // the segment of a run killed long ago, whose key file went with its
    // temporary folder: the create then fails, and the guard with it. With
    // the file there, the check meets such a segment and removes it.
    const QString keyFile = m_sharedMem.nativeKey();
    if (keyFile.isEmpty() || QFile::exists(keyFile))
        return false;
    QFile file(keyFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    return true;
}

kespCSingleApplication::~kespCSingleApplication()
{
    release();
}

void kespCSingleApplication::acquireLock()
{
    // A semaphore we cannot use does not stop the start; the checks then run
    // unserialised.
    m_lockHeld = m_memLock.acquire();
}

void kespCSingleApplication::releaseLock()
{
    if (m_lockHeld)
        m_memLock.release();
    m_lockHeld = false;
}

bool kespCSingleApplication::isAnotherRunning()
{
    if (m_sharedMem.isAttached())
        return false;
    acquireLock();
    bool madeKeyFile = false;
    const bool running = checkRunning(&madeKeyFile);
    // A file made only to look leaves no trace.
    if (madeKeyFile && !running && !m_sharedMem.isAttached())
        QFile::remove(m_sharedMem.nativeKey());
    releaseLock();
    return running;
}

bool kespCSingleApplication::checkRunning(bool* madeKeyFile)
{
    const bool made = ensureKeyFile();
    if (madeKeyFile)
        *madeKeyFile = made;
    bool isRunning = m_sharedMem.attach(QSharedMemory::ReadWrite);
    const QSharedMemory::SharedMemoryError error = m_sharedMem.error();
    const QString errorText = m_sharedMem.errorString();
    if (isRunning) {
        m_sharedMem.detach();
        // A segment nobody else was attached to is gone after our detach: it
        // was left by an instance that was killed (or belongs to an unrelated
        // key that happens to map to the same system key). Only a segment
        // that is still there has a live owner.
        QSharedMemory probe(m_sharedmemKey);
        isRunning = probe.attach(QSharedMemory::ReadOnly);
        if (isRunning)
            probe.detach();
    }
    if (!isRunning && error != QSharedMemory::NotFound && error != QSharedMemory::NoError) {
        kespCLogService log;
        log.createMessage(kespILogService::FATAL,
                          QStringLiteral("Einzelinstanz-Prüfung nicht möglich (") + errorText
                              + QStringLiteral("), Programm startet trotzdem"));
    }
    return isRunning;
}

bool kespCSingleApplication::tryToRun()
{
    if (m_sharedMem.isAttached())
        return true;
    // Check and create under one hold of the semaphore: a second start at
    // the same moment waits for it and then finds the segment.
    acquireLock();
    bool created = false;
    QString errorText;
    // Each round can meet one left segment (see ensureKeyFile), which the
    // next check removes; a few rounds are plenty.
    for (int round = 0; round < 8 && !created; ++round) {
        if (checkRunning()) {
            releaseLock();
            return false;
        }
        // The check may have removed the key file with a left segment; the
        // create must use a file that outlives its failure, so that the next
        // check meets the very segment it met.
        ensureKeyFile();
        created = m_sharedMem.create(8, QSharedMemory::ReadWrite);
        errorText = m_sharedMem.errorString();
        if (!created && m_sharedMem.error() != QSharedMemory::AlreadyExists)
            break;
    }
    releaseLock();
    if (created)
        return true;
    // No process of ours can have made the segment since the check, so this
    // is a broken guard (no rights, no key file, no resources, or a
    // leftover whose system key only now matches), not a running instance.
    kespCLogService log;
    log.createMessage(kespILogService::FATAL, QStringLiteral("Einzelinstanz-Markierung konnte nicht angelegt werden (")
                                                  + errorText + QStringLiteral("), Programm startet trotzdem"));
    release();
    return true;
}

void kespCSingleApplication::release()
{
    acquireLock();
    if (m_sharedMem.isAttached())
        m_sharedMem.detach();
    releaseLock();
}
