#ifndef KESPCMARNEXPORTSERVICE_H
#define KESPCMARNEXPORTSERVICE_H

#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "kespCStableExportService.h"
#include "kespIConstants.h"

class kespILogService;
class kespIPlaylist;
class kespIVideo;
class kespCPlaylistTitle;

// The earlier H.264 export: every scene is cut into an H.264/AAC MP4 clip,
// the clips (with repetitions and slow-motion copies) are listed for
// ffmpeg's concat demuxer and joined, the title card is burned into the
// first seconds, the result is converted to the export format and copied
// beside the target, never over an existing file. A project is a list of
// playlists, joined into one file or delivered as one file per playlist.
//
// Driven like the export service in use: made on the GUI thread, moved to a
// QThread of its own, started by startExportProcess(), cancelled by a queued
// cancelExport() that is seen between steps. The playlists must stay
// unchanged until the service is destroyed. Each run works in a folder of its
// own below the work folder and removes only that folder.
class kespCMarnExportService : public QObject
{
    Q_OBJECT
public:
    // One playlist into one file.
    kespCMarnExportService(kespIPlaylist &playlist, QString exportVideoFile);
    // A project: all playlists into the file exportVideoFile (exportInOneVideo)
    // or one file per playlist, named after it, into the folder exportVideoFile.
    kespCMarnExportService(QList<kespIPlaylist *> *playlists, QString exportVideoFile, bool exportInOneVideo,
                           int quality);
    ~kespCMarnExportService() override;

    // Bounds on the waits for ffmpeg, as the export service in use has them.
    void setChildTimeouts(const kespCStableExportService::ChildTimeouts &timeouts) { childTimeouts = timeouts; }

    // The file last delivered (meaningful after the run).
    QString getExportVideoFile() const { return exportVideoFile; }

public slots:
    void cancelExport();
    bool startExportProcess();
    void ffmpegErrorSlot(QProcess::ProcessError error);

signals:
    void incrementExportProgress();
    void updateExportProgress(int value);
    void finishedSignal();
    void successSignal();
    void failSignal();
    // Each delivered file (the target, or the stamped name beside an
    // existing file), before the outcome signals.
    void deliveredSignal(QString exportVideoFile);

private:
    // The encoder sets, for the build with libx264 (gpl) or with libopenh264.
    static QStringList cutSet(bool gpl, int quality);
    static QStringList reEncodeSet(bool gpl, int quality);
    static QStringList joinSet(bool gpl, int quality);

    void readPlaylist(kespIPlaylist *entry, bool withQuality);
    void checkForGplFFMPEG();
    // libx264, else libopenh264, as the program offers; false (logged) when
    // it has neither or does not answer.
    bool chooseH264Encoder();
    bool gplBuild();
    bool exportSinglePlaylist();
    bool exportExportVideoProject();
    bool exportProjectToOneFile();
    bool exportProjectToSingleFiles();
    bool cutSinglePlaylist();
    bool mergeExportVideo();
    bool cutPlaylistSzenes();
    bool cutVideoSzene(int index, QString videoPath, qint64 start, qint64 end);
    bool createSlowMotionSzene(QString clip);
    bool mergePlaylistSzenes();
    bool includePlaylistTitle();
    bool convertExportVideo();
    bool moveMergedVideo();
    // Moves or converts the joined video into tempExportFile, as the format asks.
    bool finishMergedVideo();
    bool copyFinalExportVideo();
    void cleanTempDir();
    void cleanTempExportPath();
    void removeExportFolder();

    bool runFfmpeg(const QStringList &arguments, const QString &outputFile, qint64 mediaMs, int *status = nullptr);
    bool openList(QFile &file, const QString &path);
    static void writeListLine(QTextStream *stream, const QString &clipName, int times);
    // Lists a clip in the scene list `times` times and counts its playing time.
    void listClip(const QString &clipName, int times, qint64 clipMs);
    // Joins the clips of a concat list into output.
    bool joinListed(const QString &listPath, const QString &output, qint64 mediaMs);
    // One step of the progress bar, shown at once.
    void stepProgress();
    bool isCanceled();
    QString workFile(const QString &name) const;
    QString encodedFileIn(const QString &folder) const;

    QString ffmpegProgram;
    bool gplFfmpeg = false;
    bool gplChecked = false;
    kespILogService *logService = nullptr;
    QString workFolder; // the shared work folder
    QString tempPath;   // this run's own folder below it
    QString exportVideoFile;
    QList<kespIPlaylist *> *playlists = nullptr;
    kespIPlaylist *playlist = nullptr;
    QList<QPair<QPair<long long, long long> *, kespIVideo *> *> *seekList = nullptr;
    kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat = kespIConstants::EXPORTVIDEOFORMAT(0);
    int exportQuality = 0;
    int repeatNumber = 0;
    int slowMotionNumber = 0;
    int slowMotionParam = 0;
    bool slowMotionFirst = true;
    kespCPlaylistTitle *playlistTitle = nullptr;
    QString sceneListPath;
    QFile sceneListFile;
    QTextStream *sceneListStream = nullptr;
    QString projectListPath;
    QFile projectListFile;
    QTextStream *projectListStream = nullptr;
    QString mergedVideoPath;
    QString tempExportFile;
    bool singlePlaylistMode = true;
    bool exportInOneVideo = true;
    // Set by cancelExport() from any thread; a raised flag also stops the
    // running ffmpeg.
    std::atomic<bool> exportCanceled{false};

    // Playing time of every clip written, and of what a list names, for the
    // bounds of the runs that read them.
    QHash<QString, qint64> clipMediaMs;
    qint64 sceneListMediaMs = 0;
    qint64 projectListMediaMs = 0;
    kespCStableExportService::ChildTimeouts childTimeouts;
};

#endif // KESPCMARNEXPORTSERVICE_H
