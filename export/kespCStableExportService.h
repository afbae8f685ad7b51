#ifndef KESPCSTABLEEXPORTSERVICE_H
#define KESPCSTABLEEXPORTSERVICE_H

#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>

#include "kespCProcess.h"
#include "kespCToolResolver.h"
#include "kespIConstants.h"

class kespIDrawingObject;
class kespILogService;
class kespIPlaylist;
class kespITagElement;
class kespIVideo;
class kespCPlaylistExportParams;
class kespCPlaylistTitle;
class kespCExportSzeneInfoParams;

// Turns a playlist into one new video file with ffmpeg: every scene is cut
// into an MPEG-2 transport stream (with a silent track where the source has
// none), repeated and slowed down as asked, preceded by a title clip, joined
// without re-encoding, encoded once as H.264/AAC and copied beside the
// target, never over an existing file.
//
// The object is made on the GUI thread, moved to a QThread of its own, and
// started by the thread's started() signal; everything after construction
// runs on that thread. Progress and outcome leave by queued signals; a
// cancel request is a call of cancelExport() from any thread (the progress
// dialog connects to it directly, since the worker does not always process
// its queue before a check) and is seen between steps. The playlist and everything it holds must stay unchanged until the
// service is destroyed.
//
// Each run works in a folder of its own below the shared work folder and
// removes only that folder: frame grabs and other exports there are safe.
class kespCStableExportService : public QObject
{
    Q_OBJECT
public:
    // The live export: the main view passes -1, -1, "", "" and false.
    kespCStableExportService(kespIPlaylist* playlist, QString exportVideoFile, qint64 drawingTime,
                             qint64 splitterTime, QString splitterImagePath, QString titleImageOverride,
                             bool notesOnSplitter);
    // The project export: a list of playlists in one run, in mode 0 (one
    // file), 1 (a file per playlist) or any other value (a file per scene).
    // The service owns sceneInfoParams when given; the rest is the caller's.
    kespCStableExportService(QList<kespIPlaylist*>* playlists, QString exportVideoFile,
                             kespCPlaylistExportParams* exportParams, int projectMode, qint64 drawingTime,
                             qint64 splitterTime, QString splitterImagePath, QString titleImageOverride,
                             bool notesOnSplitter, kespCPlaylistTitle* projectTitle,
                             kespCExportSzeneInfoParams* sceneInfoParams);
    ~kespCStableExportService() override;

    // Bounds on the waits for child processes. A run of ffmpeg may take
    // baseMs plus msPerMediaMs for every millisecond of media it handles; an
    // audio probe may take probeMs, the read-back of the finished video ten
    // times that. A child past its bound is killed and its step fails. Set
    // before the run starts.
    struct ChildTimeouts
    {
        int baseMs = 120000;
        int msPerMediaMs = 20;
        int probeMs = 3000;
    };
    void setChildTimeouts(const ChildTimeouts& timeouts) { childTimeouts = timeouts; }

    // Why the last run failed, where the service can tell; read it once
    // failSignal() has come. A cancel by the user outranks every other cause.
    enum FailureCause {
        NoKnownCause = 0,
        CancelledByUser,
        NoSpaceOnTarget,
        NoSpaceInWorkFolder,
        VideoMissing,
        TargetNotWritable,
        NoH264Encoder
    };
    FailureCause failureCause() const { return FailureCause(failure.load()); }
    // The line the user reads about a cause, empty for NoKnownCause.
    static QString failureCauseText(FailureCause cause);

    // One ffmpeg run reads at most this many files; the clips of a longer
    // list are first joined byte by byte into that many. Set before the run.
    void setJoinBound(int clips) { joinBound = qMax(2, clips); }

    // Where the delivered video ended up; meaningful after the run. A
    // receiver on another thread takes it from deliveredSignal() instead:
    // the live wiring deletes the service when it has finished.
    QString getExportVideoFile() const { return exportVideoFile; }

    // "hh:mm:ss.zzz" for ffmpeg; hours go past 23 for long media, negative
    // times are written as 0.
    static QString toTimeArgument(qint64 ms);

    // Extension of the files of the project modes 1 and 2, with its dot.
    static QString projectExtension(int exportVideoFormat);

    // The rules of this service that the earlier export services share.
    // A folder of its own below the work folder (mode 0700); empty when the
    // work folder cannot be used or the folder not made (logged).
    static QString createOwnExportFolder(const QString &workFolder, kespILogService *log);
    // The bound of one ffmpeg run that handles mediaMs of media.
    static int childRunBound(const ChildTimeouts &timeouts, qint64 mediaMs);
    // Why a run that was to write outputFile failed, for the log; empty when
    // it succeeded (exit code 0 and a non-empty file).
    static QString childRunFailure(const kespCProcessResult &result, const QString &outputFile,
                                   const QString &program, int boundMs);
    // ffprobe finds a video stream and a duration above 0 (else logged); a
    // raised cancel flag stops the probe.
    static bool isReadableVideo(const QString &file, int boundMs, kespILogService *log,
                                const std::atomic<bool> *cancel = nullptr);
    // Copies a finished video to the target, or beside it under the stamped
    // free name when the target exists; never replaces a file. Returns the
    // file written, empty on failure (logged); the source stays.
    static QString deliverVideoFile(const QString &encodedFile, const QString &exportTarget, kespILogService *log);

    // What the export needs to know of a source video.
    struct SourceFacts
    {
        bool known = false;  // ffprobe answered with a picture of some rate
        bool hasAudio = true;
        QPair<qint64, qint64> rate{0, 0}; // the rate its picture plays at
        double pictureStart = 0;          // seconds from the file's start to its first frame
        double pictureEnd = -1;           // and to the end of its picture, -1 unknown
        bool seeksOnKeyFrames = true;     // its container has an index to seek by
    };
    // The facts in ffprobe's JSON answer (streams, format).
    static SourceFacts sourceFactsOf(const QByteArray& probeJson);
    // The rate a picture plays at, from ffprobe's r_frame_rate and
    // avg_frame_rate: the declared rate where the average agrees, else the
    // average (a variable rate, or the field rate of an interlaced picture),
    // as the usual rate within 1 % of it. {0, 0} when neither is a rate.
    static QPair<qint64, qint64> playingRate(const QString& rFrameRate, const QString& avgFrameRate);
    // The whole number of frames nearest to ms at the rate, at least 1.
    static qint64 framesFor(qint64 ms, const QPair<qint64, qint64>& rate);
    // The samples (48 kHz) of that many frames, to the nearest.
    static qint64 samplesFor(qint64 frames, const QPair<qint64, qint64>& rate);
    // Their playing time in whole milliseconds.
    static qint64 framesMs(qint64 frames, const QPair<qint64, qint64>& rate);
    // How a scene of a video is cut: where ffmpeg seeks to, what of the
    // picture and the sound it then skips to reach the frame shown at the
    // scene's start, and how many frames at the export's rate it takes.
    struct CutPlan
    {
        double seekSeconds = 0;
        double pictureSkipSeconds = 0;
        double soundSkipSeconds = 0;
        qint64 frames = 1;
    };
    static CutPlan planCut(const SourceFacts& facts, qint64 start, qint64 length,
                           const QPair<qint64, qint64>& exportRate);
    // How many parts go into each file of a join that is grouped first: no
    // more groups than bound, and their names (of groupNameChars each) fit
    // one argument.
    static int joinGroupSize(int parts, int bound, int groupNameChars);

signals:
    void updateExportProgress();
    void incrementExportProgress();
    void finishedSignal();
    void successSignal();
    void failSignal();
    void startAutoIncrementation();
    // Once for every file delivered, before finishedSignal(): where it went
    // (the target, or the stamped name beside an existing file). A project
    // export delivers one file per playlist or scene in modes 1 and 2.
    void deliveredSignal(QString exportVideoFile);

public slots:
    void cancelExport();
    bool startExportProcess();
    void incrementProgressBarSlot();

private:
    // Tests drive single steps (splitter cards, drawing scenes, the title
    // burn-in) through it.
    friend class kespStableExportServiceProbe;

    // What both constructors set: the log, the program, the card and drawing
    // settings, the target and the work folder.
    void initCommon(const QString& exportVideoFile, qint64 drawingTime, qint64 splitterTime,
                    const QString& splitterImagePath, const QString& titleImageOverride, bool notesOnSplitter);

    // Run and export folder.
    bool exportSinglePlaylist();
    bool createExportFolder();
    void cleanTempExportPath();
    void removeExportFolder();
    QString workFile(const QString& name) const;
    // A work file named by the time and the tail that does not exist yet.
    QString stampedWorkFile(const QString& tail) const;
    static QString timeStamp();
    void countProgressStep();
    bool isCanceled();
    // Keeps the first cause a run finds.
    void noteFailure(FailureCause cause);
    // A folder the video can be delivered to, or the cause noted (logged).
    bool targetFolderUsable(const QString& folder);

    // ffmpeg invocation conventions.
    void checkForGplFFMPEG();
    bool gplBuild();
    // Asks the program for its H.264 encoder the first time a run needs
    // ffmpeg; false (cause noted) when it has neither libx264 nor
    // libopenh264 or does not answer.
    bool chooseH264Encoder();
    void checkForLogging();
    QStringList getFFMPEGloggingAttributes();
    QString getFFMPEGlogPath(QString tag);
    QStringList getMpeg2codecAttributes(bool withAudio, bool withVideo);
    QStringList getH264codecAttributes(bool withAudio, bool toTransportStream);
    bool checkVideoForAudioStream(QString videoPath);
    // What one ffprobe run tells of a source video (asked once a video).
    SourceFacts probeSource(const QString& videoPath);
    // The rate every piece of this run is made at: that of the first video
    // asked (25 a second where it cannot be read).
    QPair<qint64, qint64> pieceRate(const QString& videoPath);
    QString rateArgument() const;
    // The playing time of a clip this run made.
    qint64 clipMs(const QString& clip) const;
    // The filters that put the frames and samples of joined pieces one
    // after the other by their count.
    QString countedPictureTimes() const;
    static QString countedSoundTimes();
    bool runFfmpeg(const QStringList& arguments, const QString& outputFile, const QString& tag, qint64 mediaMs);
    int runBound(qint64 mediaMs) const;
    static QString outputArgument(const QString& path);
    bool targetWantsMpegAudio() const;
    bool verifyExportVideo(const QString& file);

    // Scene processing.
    bool processPlaylistSzenes();
    // Scene i, after its notes card (or, with plainCard, a card without
    // notes) when cards are on; a failure is logged.
    bool processSzeneWithCard(int i, bool plainCard);
    bool processVideoSzene(int i);
    kespITagElement* tagAt(int i) const;
    QString cutRawVideoScene(int i, bool withSceneInfo);
    // One stretch of a video as an MPEG-2 clip with sound: written to
    // output when the source has sound, else first to silentStage and then
    // given a silent track. Empty on failure.
    QString cutVideoPiece(const QString& source, qint64 start, qint64 length, const QStringList& overlay,
                          const QString& output, const QString& silentStage, const QString& tag);
    bool createSlowMotionSzene(QString clip);
    // The picture of silentInput (with videoOptions) and silence as long
    // as its frames at the export's rate.
    QString addSilentTrack(const QString& silentInput, const QString& output, const QStringList& videoOptions,
                           const QString& tag, qint64 frames);

    // Title and splitter cards.
    QString createTitleVideo(QString videoPath);
    // The title clip over the first scene's video, at the end of list, when
    // the playlist has a title of some length.
    void appendTitleClip(QStringList* list);
    // A card of length ms at the frame size of videoPath, with a silent
    // track: the picture over black, else the colour, under the text filter
    // when there is one. kind names its work files and log tags.
    QString createCardVideo(const QString& kind, const QString& videoPath, const QString& picture,
                            const QString& colour, const QString& textFilter, qint64 length);

    // Joining, final encode and delivery.
    bool mergeVideoSzenes(QStringList* list);
    // Every entry of the list is a piece the concat protocol can name.
    bool joinablePieces(const QStringList& list);
    // The concat protocol's input over parts, naming at most joinBound files
    // in an argument of bounded length (a longer list is first joined byte
    // by byte into the files it adds to grouped, for the caller to remove);
    // counts a progress step for every part after the first. Empty when the
    // grouping failed (logged).
    QString concatInput(const QStringList& parts, QStringList* grouped);
    static bool appendFile(QFile& out, const QString& path);
    // Removes the files of the list (each once) and empties it.
    void removePieces(QStringList* list);
    // Encodes the pieces of list, joined as they are read, and delivers the
    // result to exportVideoFile; with progressRunsOn the progress bar goes
    // on by itself after the join's steps.
    bool joinEncodeDeliver(QStringList* list, bool progressRunsOn);
    // Encodes input (one piece, or the concat protocol over several) of
    // that many frames into tempExportFile and reads it back.
    bool convertExportVideo(const QString& input, qint64 frames);
    bool copyFinalExportVideo();

    // Project export.
    bool exportExportVideoProject();
    bool exportProjectToOneFile();
    bool exportProjectToSingleFiles();
    bool exportProjectToSingleSzenes();
    bool loadPlaylist(kespIPlaylist* playlist);
    // A fresh start for the next playlist of a project, then loadPlaylist.
    bool beginPlaylist(kespIPlaylist* playlist);
    // The work file name, or the stamped one when name is taken.
    QString freeWorkFile(const QString& name, const QString& stampedTail) const;
    // folder/name, or folder/<time stamp>-stampedName when that is taken.
    static QString freeTarget(const QString& folder, const QString& name, const QString& stampedName);
    kespIVideo* firstVideo() const;
    bool projectTargetFolder(QString* folder);
    QString createSplitterVideo(QString videoPath, QString notes);
    bool createDrawingSzene(int i);
    bool makeDrawingPieces(int i, kespITagElement* tag, const QString& source, qint64 start, qint64 end);
    bool includeDrawingOverlay(kespIDrawingObject* drawing, int index, qint64 sceneInfoTime);
    bool includePlaylistTitle();

    QString ffmpegProgram;
    bool gplFfmpeg = false;
    bool gplChecked = false;
    kespCToolResolver::H264Encoder h264Encoder = kespCToolResolver::H264EncoderUnknown;
    std::atomic<int> failure{NoKnownCause};
    int joinBound = 200;
    kespILogService* logService = nullptr;
    QString workFolder;  // the shared work folder
    QString tempPath;    // this export's own folder below it, once made
    QString exportVideoFile;
    kespIPlaylist* playlist = nullptr;
    QList<QPair<QPair<long long, long long>*, kespIVideo*>*>* seekList = nullptr;
    QList<kespITagElement*>* tagList = nullptr;
    kespIConstants::EXPORTVIDEOFORMAT exportVideoFormat = kespIConstants::EXPORTVIDEOFORMAT(0);
    int exportQuality = 0;
    int repeatNumber = 0;
    int slowMotionNumber = 0;
    int slowMotionParam = 0;
    bool slowMotionFirst = true;
    kespCPlaylistTitle* playlistTitle = nullptr;
    QStringList* mergeList = nullptr;
    QStringList* projectClipList = nullptr;
    QString tempExportFile;
    bool singlePlaylistMode = true;
    // Set by cancelExport() from any thread, read by the worker between steps.
    std::atomic<bool> exportCanceled{false};
    bool withSceneInfo = false;
    kespCExportSzeneInfoParams* sceneInfoParams = nullptr;
    qint64 drawingTime = -1;
    qint64 splitterTime = -1;
    QString splitterImagePath;
    QString titleImageOverride;
    bool notesOnSplitter = false;
    QMap<QString, QString> splitterCache;
    int projectMode = 1;
    int sceneCounter = -1;
    int progressCounter = 0;
    QString logFolder;
    // What each source video asked is.
    QHash<QString, SourceFacts> sourceFacts;
    // The rate of every piece of this run, once the first video is asked.
    QPair<qint64, qint64> exportRate{0, 0};
    // The frames of every clip this run wrote (at exportRate).
    QHash<QString, qint64> clipFrames;
    ChildTimeouts childTimeouts;

    // Project mode only.
    QList<kespIPlaylist*>* playlists = nullptr;
    kespCPlaylistTitle* projectTitle = nullptr;
};

#endif // KESPCSTABLEEXPORTSERVICE_H
