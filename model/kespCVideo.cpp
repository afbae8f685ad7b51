#include "kespCVideo.h"

#include <QDir>
#include <QFileInfo>

namespace {
const char *NO_HASH_VALUE = "noHashValue";
}

kespCVideo::kespCVideo()
    : m_hashValue(QString::fromLatin1(NO_HASH_VALUE)),
      m_totalTime(0),
      m_videoType(0)
{
}

kespCVideo::kespCVideo(QString path)
    : kespCVideo()
{
    static_cast<kespIVideo *>(this)->setVideoFile(path);
    m_totalTime = 0;
}

void kespCVideo::setVideoFile(QString path)
{
    m_videoFile = QDir::fromNativeSeparators(path);
    m_videoFileName = m_videoFile.mid(m_videoFile.lastIndexOf(QLatin1Char('/')) + 1);
    m_videoFilePath = QDir::fromNativeSeparators(path);
    // An empty path has no folder; QFileInfo would answer with the working
    // directory, which would name a folder the user never chose.
    if (m_videoFile.isEmpty())
        m_videoFileDir.clear();
    else
        m_videoFileDir = QDir::fromNativeSeparators(QFileInfo(m_videoFile).absoluteDir().dirName());
    m_hashValue = QString::fromLatin1(NO_HASH_VALUE);
    m_totalTime = 0;
    m_videoType = 0;
}

QString kespCVideo::getVideoFileName() { return m_videoFileName; }
QString kespCVideo::getVideoFilePath() { return m_videoFilePath; }
QString kespCVideo::getVideoFileDir() { return m_videoFileDir; }
qint64 kespCVideo::getTotalTime() { return m_totalTime; }
int kespCVideo::getVideoType() { return m_videoType; }
void kespCVideo::setTotalTime(qint64 ms) { m_totalTime = ms; }
void kespCVideo::setVideoHashValue(QString hash) { m_hashValue = hash; }
QString kespCVideo::getVideoHashValue() { return m_hashValue; }

// The player reports the running time to the state model itself; the record
// never probes the file.
void kespCVideo::calcTotalTime() { m_totalTime = 0; }
void kespCVideo::determineVideoType() { m_videoType = 0; }
