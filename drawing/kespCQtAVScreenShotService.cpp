/*
 * Writes a captured picture to a new image file and reports the outcome through a signal. The
 * background entry moves a saver to its own thread, whose start triggers the save; the finished
 * signal then ends the thread, and that end deletes both objects. A save picks a free name and
 * creates it exclusively, trying again when another writer got there first.
 */
#include "kespCQtAVScreenShotService.h"

#include "kespCSafePaths.h"
#include "kespIVideo.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStandardPaths>
#include <QThread>

namespace {
// Two snapshots in the same second race for the same name; a few rounds of
// "take the next free name" settle it.
const int NAME_ATTEMPTS = 100;
} // namespace

kespCQtAVScreenShotService::kespCQtAVScreenShotService(QImage picture, QString folder, kespIVideo* video)
    : QObject(nullptr)
    , m_picture(picture)
    , m_folder(folder)
{
    // Without a video the base name stays empty and a stamped name ends in "_.png".
    if (video)
        m_videoBaseName = QFileInfo(video->getVideoFilePath()).completeBaseName();
}

kespCQtAVScreenShotService::~kespCQtAVScreenShotService() = default;

void kespCQtAVScreenShotService::setFileName(QString fileName)
{
    m_fileName = fileName;
}

QString kespCQtAVScreenShotService::defaultFolder()
{
    const QString folder = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/kespScreenShots"));
    QDir().mkpath(folder);
    return folder;
}

QString kespCQtAVScreenShotService::stampedName() const
{
    return QDir::toNativeSeparators(m_folder + QStringLiteral("/")
                                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))
                                    + QStringLiteral("_") + m_videoBaseName + QStringLiteral(".png"));
}

bool kespCQtAVScreenShotService::writeNewFile(const QString& path)
{
    QFile file(path);
    // NewOnly makes the check and the creation one step: open fails when the name exists, so the
    // existing file stays untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The suffix picks the format: "shot.png" gives "png". A suffix Qt has no writer for makes the
    // write fail.
    QImageWriter writer(&file, QFileInfo(path).suffix().toLatin1());
    const bool ok = writer.write(m_picture) && file.flush();
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        qDebug() << "screenShot write failed:" << writer.errorString();
        // Removal also informs the retry loop: with no file at the path, it stops instead of
        // trying another name.
        file.remove();
        return false;
    }
    return true;
}

bool kespCQtAVScreenShotService::saveScreenShot()
{
    const QString wanted = m_fileName.isEmpty() ? stampedName() : m_fileName;
    m_savedFile.clear();
    bool ok = false;
    if (!m_picture.isNull()) {
        for (int attempt = 0; attempt < NAME_ATTEMPTS && !ok; ++attempt) {
            // Asked anew each round: if another writer creates "a.png" first, the next round can
            // get "a_1.png".
            const QString candidate = kespCSafePaths::freeFileName(wanted);
            if (writeNewFile(candidate)) {
                m_savedFile = candidate;
                ok = true;
            } else if (!QFileInfo::exists(candidate)) {
                // Not a lost race for the name: the folder cannot be written.
                break;
            }
        }
    }
    qDebug() << "screenShot save result:" << (ok ? "true" : "false");
    // Frees the pixels early; a second save on this object finds a null picture and reports
    // failure.
    m_picture = QImage();
    emit finishedSignal(ok, m_savedFile);
    return ok;
}

void kespCQtAVScreenShotService::saveInBackground(QImage picture, QString folder, kespIVideo* video,
                                                  QObject* context, std::function<void(bool, QString)> done)
{
    auto* saver = new kespCQtAVScreenShotService(picture, folder, video);
    auto* thread = new QThread();
    saver->moveToThread(thread);
    connect(thread, &QThread::started, saver, &kespCQtAVScreenShotService::saveScreenShot);
    if (done)
        connect(saver, &kespCQtAVScreenShotService::finishedSignal, context ? context : thread,
                [done](bool ok, QString path) { done(ok, path); }, Qt::QueuedConnection);
    // The thread object lives in the caller's thread, so quit is queued there and needs that
    // thread's event loop.
    connect(saver, &kespCQtAVScreenShotService::finishedSignal, thread, &QThread::quit);
    connect(thread, &QThread::finished, saver, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}
