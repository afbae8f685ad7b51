/*
 * Declares the record of one saved drawing on a video: its start, its length, the picture file
 * that shows it, and whether the frame is frozen.
 */
#ifndef KESPCDRAWINGOBJECT_H
#define KESPCDRAWINGOBJECT_H

#include "kespIDrawingObject.h"

class kespCDrawingObject : public kespIDrawingObject
{
public:
    // The video is not owned; the picture file is deleted only by
    // clearDrawingObject().
    kespCDrawingObject(kespIVideo* video, QString drawingFile, qint64 start, qint64 duration, bool freezedFrame);
    ~kespCDrawingObject() override;

    kespIVideo* getVideo() override;
    bool isFreezedFrame() override;
    qint64 getStartTime() override;
    qint64 getDuration() override;
    QString getDrawingFile() override;
    void setFreezedFrame(bool freezed) override;
    void setStartTime(qint64 start) override;
    void setDuration(qint64 duration) override;
    void setDrawingFile(QString file) override;
    void clearDrawingObject() override;
    void syncDrawingTimeToVideo(qint64 offset) override;
    QDomElement createXmlNode() override;

private:
    kespIVideo* m_video;
    // syncDrawingTimeToVideo() never makes this negative, but the constructor and setStartTime()
    // store what they are given.
    qint64 m_startTime;
    qint64 m_duration;
    // A path, not the picture's content; when it is empty, clearDrawingObject() does nothing.
    QString m_drawingFile;
    bool m_freezedFrame;
};

#endif // KESPCDRAWINGOBJECT_H
