#ifndef KESPCEXPORTSERVICE_H
#define KESPCEXPORTSERVICE_H

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "kespCStableExportService.h"
#include "kespIConstants.h"

class kespILogService;
class kespIPlaylist;
class kespIVideo;
class kespCPlaylistTitle;

// The earliest export: every scene is cut into an MPEG-1 part; the parts,
// each followed by its repetitions and slow-motion copies, are joined by
// appending their bytes (MPEG-1 program streams play on across such seams);
// the title card is drawn over the first seconds, the result is converted to
// the export format and copied beside the target, never over an existing
// file.
//
// Driven like the export service in use: made on the GUI thread, moved to a
// QThread of its own, started by startExportProcess(), cancelled by a queued
// cancelExport() that is seen between steps. Each run works in a folder of
// its own below the work folder and removes only that folder.
class kespCExportService : public QObject
{
    Q_OBJECT
public:
    // MPEG (format 3) at quality 1, no title card.
    kespCExportService(QString exportVideoFile, kespIPlaylist &playlist);
    kespCExportService(QString exportVideoFile, kespIPlaylist &playlist,
                       kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat, int exportQuality,
                       kespCPlaylistTitle *playlistTitle);
    ~kespCExportService() override;

    // Bounds on the waits for ffmpeg, as the export service in use has them.
    void setChildTimeouts(const kespCStableExportService::ChildTimeouts &timeouts) { childTimeouts = timeouts; }

    // The file delivered (meaningful after the run).
    QString getExportVideoFile() const { return exportVideoFile; }

signals:
    void updateExportProgress(int value);
    void finishedSignal();
    void successSignal();
    void failSignal();
    // The delivered file (the target, or the stamped name beside an existing
    // file), before the outcome signals.
    void deliveredSignal(QString exportVideoFile);

public slots:
    void cancelExport();
    bool startExportProcess();

private:
    void init(QString exportVideoFile, kespIPlaylist &playlist);
    bool cutPlaylist();
    int cutTaggedSzene(int index, QString videoPath, qint64 start, qint64 end);
    bool joinCutSzenes();
    int createSlowMotionSzene(QString part);
    int includePlaylistTitle();
    int convertCutSzenes();
    bool deliverExportVideo();
    bool failureEnding();
    void cleanExport();
    // When the export was cancelled: the work files go, and true.
    bool stopOnCancel();
    void removeExportFolder();
    bool runFfmpeg(const QStringList &arguments, const QString &outputFile, qint64 mediaMs, int *status);
    bool appendPart(QIODevice &merged, const QString &part, int times, qint64 *mergedMs);
    QString workFile(const QString &name) const;

    QString workFolder; // the shared work folder
    QString tempPath;   // this run's own folder below it
    QString exportVideoFile;
    kespIPlaylist *playlist = nullptr;
    int exportQuality = 1;
    int repeatNumber = 0;
    int slowMotionNumber = 0;
    int slowMotionParam = 0;
    bool slowMotionFirst = true;
    kespCPlaylistTitle *playlistTitle = nullptr;
    QList<QPair<QPair<long long, long long> *, kespIVideo *> *> *seekList = nullptr;
    QString mergedVideoPath;
    QString tempExportFile;
    QList<QString> mergeList;
    // Set by cancelExport() from any thread; a raised flag also stops the
    // running ffmpeg.
    std::atomic<bool> exportCanceled{false};
    kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat = kespIConstants::EXPORTVIDEOFORMAT(3);
    kespILogService *logService = nullptr;

    QString ffmpegProgram;
    // Playing time of every part written, for the bounds of the runs that
    // read them.
    QHash<QString, qint64> clipMediaMs;
    kespCStableExportService::ChildTimeouts childTimeouts;
};

#endif // KESPCEXPORTSERVICE_H
