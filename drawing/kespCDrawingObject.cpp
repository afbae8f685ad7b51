/*
 * Holds the data of one saved drawing and writes it out as a single XML element. The setters store
 * values as given; the time shift is the one change that checks its result first. Removing the
 * picture file is a separate, explicit call, so destroying the object leaves the file on disk.
 */
#include "kespCDrawingObject.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

kespCDrawingObject::kespCDrawingObject(kespIVideo* video, QString drawingFile, qint64 start, qint64 duration,
                                       bool freezedFrame)
    : m_video(video)
    , m_startTime(start)
    , m_duration(duration)
    , m_drawingFile(drawingFile)
    , m_freezedFrame(freezedFrame)
{
}

kespCDrawingObject::~kespCDrawingObject() = default;

kespIVideo* kespCDrawingObject::getVideo()
{
    return m_video;
}

bool kespCDrawingObject::isFreezedFrame()
{
    return m_freezedFrame;
}

qint64 kespCDrawingObject::getStartTime()
{
    return m_startTime;
}

qint64 kespCDrawingObject::getDuration()
{
    return m_duration;
}

QString kespCDrawingObject::getDrawingFile()
{
    return m_drawingFile;
}

void kespCDrawingObject::setFreezedFrame(bool freezed)
{
    m_freezedFrame = freezed;
}

void kespCDrawingObject::setStartTime(qint64 start)
{
    m_startTime = start;
}

void kespCDrawingObject::setDuration(qint64 duration)
{
    m_duration = duration;
}

void kespCDrawingObject::setDrawingFile(QString file)
{
    m_drawingFile = file;
}

void kespCDrawingObject::clearDrawingObject()
{
    if (m_drawingFile.isEmpty())
        return;
    // Only the picture itself: a path that names a folder is left alone.
    const QFileInfo info(m_drawingFile);
    // The stored path is not cleared, so getDrawingFile() still returns it after the removal.
    if (info.exists() && !info.isDir())
        QFile::remove(m_drawingFile);
}

// Moves the start by a signed offset, but drops a shift that would go below zero instead of
// clamping it. From 2000, an offset of -500 gives 1500, while -2500 leaves 2000.
void kespCDrawingObject::syncDrawingTimeToVideo(qint64 offset)
{
    const qint64 start = m_startTime + offset;
    if (start >= 0)
        m_startTime = start;
}

QDomElement kespCDrawingObject::createXmlNode()
{
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("kespDrawingObject"));
    element.setAttribute(QStringLiteral("start"), QString::number(getStartTime()));
    element.setAttribute(QStringLiteral("duration"), QString::number(getDuration()));
    element.setAttribute(QStringLiteral("file"), getDrawingFile());
    element.setAttribute(QStringLiteral("isFreezed"), isFreezedFrame() ? QStringLiteral("1") : QStringLiteral("0"));
    doc.appendChild(element);
    return element;
}
