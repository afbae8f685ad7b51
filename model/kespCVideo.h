/*
 * Plain record of one video file: setting the path splits it into name, folder and full path, and
 * the getters return the stored pieces.
 */
#ifndef KESPCVIDEO_H
#define KESPCVIDEO_H

#include "kespIVideo.h"

class kespCVideo : public kespIVideo
{
public:
    kespCVideo();
    explicit kespCVideo(QString path);
    virtual ~kespCVideo() = default;

    // Also resets hash, total time and type, so set the hash and time after the file.
    void setVideoFile(QString path) override;
    QString getVideoFileName() override;
    QString getVideoFilePath() override;
    QString getVideoFileDir() override;
    qint64 getTotalTime() override;
    int getVideoType() override;
    void setTotalTime(qint64 ms) override;
    void setVideoHashValue(QString hash) override;
    QString getVideoHashValue() override;

    void calcTotalTime();
    void determineVideoType();

private:
    QString m_videoFile;
    QString m_videoFilePath;
    QString m_videoFileDir;
    QString m_videoFileName;
    QString m_hashValue;
    qint64 m_totalTime;
    int m_videoType;
};

#endif // KESPCVIDEO_H
