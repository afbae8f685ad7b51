#ifndef KESPCSCREENSHOTSERVICE_H
#define KESPCSCREENSHOTSERVICE_H

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class kespIVideo;

// Grabs one frame of a video at a time into a JPEG file with ffmpeg. The
// caller blocks until ffmpeg is done, at most for the bound below; callers
// run it once and destroy it.
class kespCScreenShotService : public QObject
{
    Q_OBJECT
public:
    // How long a grab may take before its child is killed and the grab fails.
    static const int DEFAULT_TIMEOUT_MS = 20000;

    // With a null video nothing can be grabbed.
    kespCScreenShotService(QString folder, kespIVideo* video, qint64 time);
    kespCScreenShotService(QString folder, QString videoPath, qint64 time);
    ~kespCScreenShotService() override;

    // Grabs into the given file (used as given), removing an earlier file of
    // that name first. True when ffmpeg ended with code 0 and wrote the file;
    // otherwise no file is left behind.
    bool captureScreenShotToFile(QString file);

    // The file a capture writes.
    QString getOutputFile() const;

    // The bound of one grab, its ffprobe and ffmpeg runs together (-1: none);
    // tests shorten it.
    void setTimeoutMs(int timeoutMs);

    // The time argument for ffmpeg: "hh:mm:ss.zzz" below 24 hours, seconds
    // with three decimals ("%.3f") from 24 hours on; empty for a negative time.
    static QString timeText(qint64 timeMs);

    // The filter that turns the video's pixels into the JPEG's (full-range
    // BT.601, which every JPEG reader assumes) the way the player reads
    // them: the stream's own colour matrix and range as ffprobe names them,
    // and for an untagged stream the player's guess (BT.709 from 1280 wide
    // or more than 576 high, limited range unless the pixel format is a
    // full-range one). Empty texts (nothing probed) leave the choice to
    // ffmpeg's reading of the stream's tags.
    static QString colourFilter(const QString& colorSpace, const QString& colorRange, const QString& pixelFormat,
                                const QSize& size);

signals:
    void finishedSignal();

public slots:
    // True on success (see captureScreenShotToFile).
    bool captureScreenShot();

private:
    // What the grab's seek needs to know of the video.
    struct SeekFacts
    {
        // The container seeks to the key frame at or before a time; one
        // without an index (transport and program streams) seeks to a packet
        // near it, and decoding starts at the next key frame. Taken for
        // granted when nothing was probed: ffmpeg's own seek is then the best.
        bool seeksOnKeyFrames = true;
        double frameRate = 0;    // frames a second, 0 when unknown
        double startSeconds = 0; // the file's first timestamp, where the player's time 0 is
    };

    void setAutomaticOutputName();
    // colourFilter for the video, asked of ffprobe, and what the seek needs
    // (left as it is when nothing was probed).
    QString probedColourFilter(const QString& input, SeekFacts* seek) const;
    // The arguments from "-ss" to the picture filter (whose colour part is
    // colours) that take the frame the player shows at the time.
    QStringList seekArguments(const SeekFacts& seek, const QString& input, const QString& colours) const;

    QString m_folder;
    qint64 m_time;
    QString m_videoPath;
    QString m_program;
    QString m_outputFile;
    int m_timeoutMs;
};

#endif // KESPCSCREENSHOTSERVICE_H
