#ifndef KESPIVIDEO_H
#define KESPIVIDEO_H

#include <QString>
#include <QtGlobal>

// One video file the user opened. Records are shared by pointer between the
// state model, tag elements, playlists, seek lists and drawings; none of those
// holders owns them, so the interface offers no way to destroy one.
class kespIVideo
{
public:
    virtual void setVideoFile(QString path) = 0;
    virtual QString getVideoFileName() = 0;
    virtual QString getVideoFilePath() = 0;
    virtual QString getVideoFileDir() = 0;
    virtual qint64 getTotalTime() = 0;
    virtual int getVideoType() = 0;
    virtual void setTotalTime(qint64 ms) = 0;
    virtual void setVideoHashValue(QString hash) = 0;
    virtual QString getVideoHashValue() = 0;

protected:
    ~kespIVideo() = default;
};

#endif // KESPIVIDEO_H
