#ifndef KESPIDRAWINGOBJECT_H
#define KESPIDRAWINGOBJECT_H

#include <QDomElement>
#include <QString>
#include <QtGlobal>

class kespIVideo;

// A drawing saved as a picture file, shown over the video of a tag element
// for a time span, optionally with the video frame frozen meanwhile.
class kespIDrawingObject
{
public:
    virtual ~kespIDrawingObject() {}

    virtual kespIVideo* getVideo() = 0;
    virtual bool isFreezedFrame() = 0;
    virtual qint64 getStartTime() = 0;
    virtual qint64 getDuration() = 0;
    virtual QString getDrawingFile() = 0;
    virtual void setFreezedFrame(bool freezed) = 0;
    virtual void setStartTime(qint64 start) = 0;
    virtual void setDuration(qint64 duration) = 0;
    virtual void setDrawingFile(QString file) = 0;
    // Deletes the picture file; the object keeps its path.
    virtual void clearDrawingObject() = 0;
    // Moves the start by offset unless that would make it negative.
    virtual void syncDrawingTimeToVideo(qint64 offset) = 0;
    // The "kespDrawingObject" element, built in a document of its own.
    virtual QDomElement createXmlNode() = 0;
};

#endif // KESPIDRAWINGOBJECT_H
