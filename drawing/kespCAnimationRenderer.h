#ifndef KESPCANIMATIONRENDERER_H
#define KESPCANIMATIONRENDERER_H

#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "OpenGlOffscreenSurface.h"

class kespCDrawingAnimation;

// Turns one recorded drawing animation into a video file: cuts the
// animation's span out of its video, paints every frame of the drawing off
// screen at the video's frame rate, encodes the frames into a transparent
// overlay, lays it over the cut and delivers the result as MP4 (H.264/AAC)
// or as an MPEG transport stream. ffprobe and ffmpeg run as child processes,
// each bounded; everything blocks the calling thread.
//
// The intermediate files live in a folder of their own below the work
// folder, which is removed when the run ends, whatever its outcome. The
// target is never overwritten: an existing file moves the result to a
// stamped name beside it.
class kespCAnimationRenderer : public OpenGlOffscreenSurface
{
    Q_OBJECT
public:
    // Bounds on the waits for child processes: an ffmpeg step may take
    // baseMs plus msPerMediaMs for every millisecond of the animation, a
    // probe probeMs. A child past its bound is killed and its step fails.
    struct ChildTimeouts
    {
        int baseMs = 120000;
        int msPerMediaMs = 20;
        int probeMs = 3000;
    };

    // The animation is not owned; an empty log folder writes no ffmpeg logs.
    kespCAnimationRenderer(kespCDrawingAnimation* animation, QString targetPath, QString logFolder);
    ~kespCAnimationRenderer() override;

    void init();
    // The whole pipeline; true only when the video was delivered.
    bool executeRenderingProcess();

    void checkForGplFFMPEG();
    // Makes this run's own folder with an empty frames folder in it.
    void prepareAnimationFramePath();
    bool getVideoFPS();
    bool getVideoSize();
    bool checkVideoForAudioStream(QString videoPath);
    bool renderAnimation();
    bool cutRawVideoScene();
    bool createOverlayVideo();
    bool mergeRawOverlay();
    bool createExportVideo();
    bool createOutputVideoTs();
    // Removes this run's folder with everything in it.
    void cleanAnimationFiles();
    QString getFFMPEGlogPath(QString name);
    QStringList getFFMPEGloggingAttributes();

    void setChildTimeouts(const ChildTimeouts& timeouts);
    // The file the video went to (a stamped name when the target existed).
    QString getTargetPath() const;
    // This run's folder and its frames folder; empty when none could be made.
    QString getWorkFolder() const;
    QString getFramesFolder() const;
    double getFrameRate() const;
    QString getFrameRateText() const;
    QString getVideoSizeText() const;

    // An ffprobe frame rate: digits, or digits "/" digits, every part
    // non-zero. False for anything else; the numbers otherwise.
    static bool parseFrameRate(const QString& text, qint64* numerator, qint64* denominator);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    struct ProbeResult
    {
        bool ok = false;
        QString output;
    };
    ProbeResult runProbe(const QStringList& arguments);
    // 1 sound, 0 none, -1 the probe failed.
    int probeAudioStream(const QString& videoPath);
    bool runFfmpegStep(const QStringList& arguments, const QString& outputFile, const QString& logName);
    // The local, existing source video; empty (logged) otherwise.
    QString sourceVideo();
    // libx264, else libopenh264, as the program offers; false (logged)
    // when it has neither or does not answer. Asked once, before any work.
    bool chooseH264Encoder();
    QStringList encoderArguments() const;
    bool deliver(const QString& finishedFile);
    void fail(const QString& reason);

    kespCDrawingAnimation* m_animation;
    QString m_stamp;
    QString m_targetPath;
    QString m_logFolder;
    QString m_tempFolder;
    QString m_workFolder;
    QString m_framesFolder;
    QString m_rawVideoPath;
    QString m_rawSilentVideoPath;
    QString m_mergedVideoPath;
    QString m_overlayVideoPath;
    QString m_transportStreamPath;
    double m_frameRate;
    QString m_frameRateText;
    QString m_videoSizeText;
    QSize m_videoSize;
    qint64 m_renderTime;
    bool m_gplEncoder;
    bool m_encoderKnown;
    QString m_ffmpegPath;
    QString m_ffprobePath;
    ChildTimeouts m_timeouts;
};

#endif // KESPCANIMATIONRENDERER_H
