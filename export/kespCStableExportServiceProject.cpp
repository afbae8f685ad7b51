// The project export of the service: a list of playlists (chapters) in one
// run, as one file (mode 0), one file per chapter (mode 1) or one file per
// scene (any other mode); with splitter cards between scenes, drawing
// scenes that stop on the frame of each drawing, and the title burn-in.
//
// Playlist names reach only the delivered files and folders, and only
// through kespCExportNames::pathName(); the work files have fixed stems, so no name
// can point a work file elsewhere or take part in the join's list.
#include "kespCStableExportService.h"

#include "kespCExportNames.h"
#include "kespCExportSzeneInfoParams.h"
#include "kespCLogService.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespIDrawingObject.h"
#include "kespIPlaylist.h"
#include "kespITagElement.h"
#include "kespIVideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {
// Fixed names in the export's own work folder. The two chapter stems get a three-digit number; the
// other names are reused for one drawing or card after another, so whatever has to last until a
// join gets a stamped name instead.
const QString CHAPTER_STEM = QStringLiteral("chapter_");
const QString ENCODED_CHAPTER_STEM = QStringLiteral("encodedExport-PL_");
const QString FREEZE_FRAME = QStringLiteral("freezeFrame.png");
const QString FREEZE_SILENT = QStringLiteral("drawingFreezeVideo_NA.ts");
const QString NOTES_FILE = QStringLiteral("notesText.txt");

// Pads with zeros to at least three digits, so names sort in playing order: 7 becomes "007", while
// 1234 keeps its four digits.
QString threeDigits(int number) { return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')); }

// exists() follows links and answers false for a link whose target is gone. The second test counts
// such a link as taken too, so no file is written through it.
bool taken(const QString &path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// A missing video gives an empty path, which the caller treats like a missing picture.
QString videoPathOf(kespIVideo *video) { return video ? video->getVideoFilePath() : QString(); }
}

// Stores what it is given and reads no playlist yet; that waits for the run. exportVideoFile names
// a file in mode 0 and a folder in the other modes.
kespCStableExportService::kespCStableExportService(QList<kespIPlaylist *> *playlists, QString exportVideoFile,
                                                   kespCPlaylistExportParams *exportParams, int projectMode,
                                                   qint64 drawingTime, qint64 splitterTime,
                                                   QString splitterImagePath, QString titleImageOverride,
                                                   bool notesOnSplitter, kespCPlaylistTitle *projectTitle,
                                                   kespCExportSzeneInfoParams *sceneInfoParams)
    : QObject(nullptr)
{
    initCommon(exportVideoFile, drawingTime, splitterTime, splitterImagePath, titleImageOverride, notesOnSplitter);
    this->playlists = playlists;
    this->projectMode = projectMode;
    this->projectTitle = projectTitle;
    this->sceneInfoParams = sceneInfoParams;
    // Scene information is switched on simply by passing its parameters.
    withSceneInfo = sceneInfoParams != nullptr;
    // Format and quality hold for the whole project. They are taken here once and loadPlaylist()
    // leaves them alone.
    if (exportParams) {
        exportVideoFormat = exportParams->getExportVideoFormat();
        exportQuality = exportParams->getExportQuality();
    }
    singlePlaylistMode = false;
}

QString kespCStableExportService::projectExtension(int exportVideoFormat)
{
    // Values without a case of their own end up as ".mp4", so a name is never left without an
    // extension. Work file and target are built with the same one.
    switch (exportVideoFormat) {
    case kespIConstants::EXPORT_AVI: return QStringLiteral(".AVI");
    case kespIConstants::EXPORT_MOV: return QStringLiteral(".mov");
    case kespIConstants::EXPORT_MPEG: return QStringLiteral(".mpg");
    default: return QStringLiteral(".mp4");
    }
}

// ------------------------------------------------------------ the run

bool kespCStableExportService::exportExportVideoProject()
{
    // The lists are made anew for each run. beginPlaylist() and the mode functions use both
    // without a null check, so they have to be called after this point.
    cleanTempExportPath();
    delete projectClipList;
    projectClipList = new QStringList();
    delete mergeList;
    mergeList = new QStringList();
    // Set once for the run: changing to the next playlist does not reset it, and it is handed on
    // with the scene information of each piece.
    sceneCounter = 0;
    if (!playlists) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no list of playlists given."));
        return false;
    }
    if (projectMode == 1)
        return exportProjectToSingleFiles();
    if (projectMode == 0)
        return exportProjectToOneFile();
    return exportProjectToSingleSzenes();
}

// Points the service at one playlist. The scene, title and card steps read these members, so this
// has to come before any of them. The seek list, tag list and title stay the playlist's own and
// may be null.
bool kespCStableExportService::loadPlaylist(kespIPlaylist *next)
{
    // False means "leave this entry out": the callers go on with the next playlist and do not fail
    // the run.
    if (!next) {
        logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: an empty playlist entry is left out."));
        return false;
    }
    playlist = next;
    playlistTitle = next->getPlaylistTitle();
    seekList = next->getSeekList();
    tagList = next->getTagList();
    // Reset first, so that a playlist without export parameters does not inherit the repeats and
    // slow motion of the one before it.
    repeatNumber = 0;
    slowMotionNumber = 0;
    slowMotionParam = 0;
    slowMotionFirst = true;
    if (kespCPlaylistExportParams *params = next->getPlaylistExportParams()) {
        repeatNumber = params->getRepeatNumber();
        slowMotionNumber = params->getSlowMotionNumber();
        slowMotionParam = params->getSlowMotionParam();
        slowMotionFirst = params->showSlowMotionFirst();
    }
    return true;
}

kespIVideo *kespCStableExportService::firstVideo() const
{
    // The list, its first entry and that entry's video can each be missing, so the result may be
    // null and callers have to test it.
    if (!seekList || seekList->isEmpty() || !seekList->first())
        return nullptr;
    return seekList->first()->second;
}

// For the modes that deliver a playlist before they start the next. Mode 0 must not use it:
// clearing projectClipList would lose the chapters that still wait for the final join.
bool kespCStableExportService::beginPlaylist(kespIPlaylist *next)
{
    cleanTempExportPath();
    projectClipList->clear();
    mergeList->clear();
    return loadPlaylist(next);
}

QString kespCStableExportService::freeWorkFile(const QString &name, const QString &stampedTail) const
{
    const QString file = workFile(name);
    return taken(file) ? stampedWorkFile(stampedTail) : file;
}

// The stamp goes in front: if "Match.mp4" is taken, the result is "<time stamp>-Match.mp4". Only
// the plain name is tested here.
QString kespCStableExportService::freeTarget(const QString &folder, const QString &name, const QString &stampedName)
{
    const QString file = QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
    return taken(file) ? QDir::toNativeSeparators(folder + QLatin1Char('/') + timeStamp() + QLatin1Char('-') + stampedName)
                       : file;
}

// Hands the folder out as a copy because the loops of modes 1 and 2 then overwrite exportVideoFile
// with the target of each single file. Call it once, before the first of them.
bool kespCStableExportService::projectTargetFolder(QString *folder)
{
    if (exportVideoFile.isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no target folder given."));
        return false;
    }
    // mkpath() also succeeds when the folder is already there, so exporting into an existing
    // folder is fine.
    if (!QDir().mkpath(exportVideoFile) || !QFileInfo(exportVideoFile).isDir()) {
        logService->createMessage(kespILogService::FATAL,
                                  QStringLiteral("VideoExport: the target folder cannot be made: ") + exportVideoFile);
        noteFailure(TargetNotWritable);
        return false;
    }
    if (!targetFolderUsable(exportVideoFile))
        return false;
    *folder = exportVideoFile;
    return true;
}

// Builds each chapter as one joined clip in the work folder, collects the chapters in
// projectClipList and encodes them together at the end. A failing step ends the run; an entry that
// is null or gives no clip is left out.
bool kespCStableExportService::exportProjectToOneFile()
{
    // The name is empty for an empty path and for one that ends in a slash, such as "videos/".
    if (QFileInfo(exportVideoFile).fileName().isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: no target file given."));
        return false;
    }
    if (playlists->isEmpty()) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: nothing to encode."));
        return false;
    }
    if (!targetFolderUsable(QFileInfo(exportVideoFile).absolutePath()))
        return false;
    // The first playlist is loaded just to give the project title a video to be made over. Its own
    // title is swapped for the project's until the loop loads the playlist again.
    if (projectTitle && projectTitle->getDuration() > 0 && loadPlaylist(playlists->first())) {
        playlistTitle = projectTitle;
        appendTitleClip(projectClipList);
    }
    // Counts finished chapters, not list positions. It keeps a splitter card from standing before
    // the first chapter, even when earlier entries were left out.
    int count = 0;
    for (int p = 0; p < playlists->size(); ++p) {
        mergeList->clear();
        if (!loadPlaylist(playlists->at(p)))
            continue;
        kespIVideo *video = firstVideo();
        // A title needs some length and at least one text to open the chapter. One of 3000 ms with
        // both texts empty falls through to the splitter card.
        if (playlistTitle && playlistTitle->getDuration() > 0
            && (!playlistTitle->getMainTitle().isEmpty() || !playlistTitle->getSubTitle().isEmpty()) && video) {
            appendTitleClip(mergeList);
        } else if (count > 0 && splitterTime > 0 && seekList && !seekList->isEmpty()) {
            // Where the scene loop opens the chapter with a notes card, or
            // (without tag list) with nothing, no plain card goes before it.
            const bool notesCardFirst =
                notesOnSplitter
                && (!tagList || tagList->isEmpty() || (tagList->first() && !tagList->first()->getNotes().isEmpty()));
            if (!notesCardFirst && video) {
                // A card that cannot be made is no reason to stop: the chapter then follows the
                // one before it directly.
                const QString splitter = createSplitterVideo(video->getVideoFilePath(), QString());
                if (!splitter.isEmpty())
                    mergeList->append(splitter);
            }
        }
        if (!processPlaylistSzenes())
            return false;
        // Checked before the join, which needs at least one piece. count is not raised, so the
        // next chapter may still be the first.
        if (mergeList->isEmpty()) {
            logService->createMessage(kespILogService::WARNING,
                                      QStringLiteral("VideoExport: playlist %1 gave no clip and is left out.").arg(p + 1));
            continue;
        }
        if (!mergeVideoSzenes(mergeList))
            return false;
        // Numbered by position in the project: if playlist 2 gave nothing, chapter_001.ts is
        // followed by chapter_003.ts.
        const QString chapterName = CHAPTER_STEM + threeDigits(p + 1) + QStringLiteral(".ts");
        const QString chapter = freeWorkFile(chapterName, QLatin1Char('-') + chapterName);
        const QString joined = mergeList->first();
        // The join leaves its result as the first entry of mergeList. QFile::rename() refuses to
        // replace an existing file, which is why a free name was looked up first.
        if (!QFile::rename(joined, chapter)) {
            logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: cannot rename ") + joined);
            return false;
        }
        // Frame counts are kept by path, so the count has to move with the file. Otherwise the
        // chapter would be looked up as 0 frames when the length of the final video is worked out.
        clipFrames.insert(chapter, clipFrames.take(joined));
        projectClipList->append(chapter);
        mergeList->clear();
        ++count;
    }
    // The project title is not counted, so a title clip alone does not pass for an export.
    if (count == 0) {
        logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: nothing to encode."));
        return false;
    }
    return joinEncodeDeliver(projectClipList, true);
}

// Makes and delivers one file per playlist before the next begins. tempExportFile and
// exportVideoFile are the encoder's output and the delivery target, so both have to be set before
// joinEncodeDeliver().
bool kespCStableExportService::exportProjectToSingleFiles()
{
    QString folder;
    if (!projectTargetFolder(&folder))
        return false;
    const QString extension = projectExtension(exportVideoFormat);
    // Numbers the work files without gaps, while the delivered name gets the position p + 1, which
    // also counts entries left out.
    int n = 0;
    for (int p = 0; p < playlists->size(); ++p) {
        if (!beginPlaylist(playlists->at(p)))
            continue;
        tempExportFile = freeWorkFile(ENCODED_CHAPTER_STEM + threeDigits(n) + extension,
                                      QStringLiteral("-PL_") + threeDigits(n) + extension);
        const QString name = kespCExportNames::pathName(playlist->getName(), p + 1) + extension;
        exportVideoFile = freeTarget(folder, name, name);
        appendTitleClip(mergeList);
        // The first playlist that fails ends the run; those after it are not tried.
        if (!processPlaylistSzenes() || !joinEncodeDeliver(mergeList, false))
            return false;
        ++n;
    }
    return true;
}

// Gives each playlist a folder and each scene a file of its own in it. No title clip is added in
// this mode.
bool kespCStableExportService::exportProjectToSingleSzenes()
{
    QString folder;
    if (!projectTargetFolder(&folder))
        return false;
    const QString extension = projectExtension(exportVideoFormat);
    for (int k = 0; k < playlists->size(); ++k) {
        if (!beginPlaylist(playlists->at(k)))
            continue;
        const QString name = kespCExportNames::pathName(playlist->getName(), k + 1);
        // A folder left from an earlier export is used again; freeTarget() then finds names beside
        // the files already in it.
        const QString chapterFolder = QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
        if (!QDir().mkpath(chapterFolder) || !QFileInfo(chapterFolder).isDir()) {
            logService->createMessage(kespILogService::FATAL,
                                      QStringLiteral("VideoExport: the folder cannot be made: ") + chapterFolder);
            return false;
        }
        // One stamp serves all scenes of the playlist and the scene number tells the files apart:
        // scene 0 of the third playlist becomes "<time stamp>-PL_002_0.mp4".
        const QString stem = timeStamp() + QStringLiteral("-PL_") + threeDigits(k);
        // A playlist without a seek list has no scenes: its folder is made but stays without new
        // files, and the run goes on.
        const int scenes = seekList ? seekList->size() : 0;
        for (int j = 0; j < scenes; ++j) {
            tempExportFile = freeWorkFile(stem + QLatin1Char('_') + QString::number(j) + extension,
                                          QStringLiteral("-PL_") + threeDigits(k) + QLatin1Char('_') + threeDigits(j)
                                              + extension);
            // One file a scene: only a notes card goes before it.
            if (isCanceled() || !processSzeneWithCard(j, false))
                return false;
            // Delivered files count from 1: j = 0 gives "001.mp4", or "<time
            // stamp>-<playlist>_001.mp4" when that is taken.
            exportVideoFile = freeTarget(chapterFolder, threeDigits(j + 1) + extension,
                                         name + QLatin1Char('_') + threeDigits(j + 1) + extension);
            if (!joinEncodeDeliver(mergeList, false))
                return false;
            // The next scene must start from an empty list, or its file would begin with the
            // pieces of this one.
            mergeList->clear();
        }
    }
    return true;
}

// ---------------------------------------------------------- splitter card

QString kespCStableExportService::createSplitterVideo(QString videoPath, QString text)
{
    // A card of no length would be no clip at all.
    if (splitterTime <= 0)
        return QString();
    // A card without text depends only on the video, since picture and length are the same
    // throughout the run. The same clip can therefore stand several times in a list, and code that
    // removes pieces has to allow for that.
    if (text.isEmpty()) {
        const auto cached = splitterCache.constFind(videoPath);
        if (cached != splitterCache.constEnd())
            return cached.value();
    }
    // Nothing of the video is seen on the card, but its frame size is needed so that the card can
    // be joined with the scenes.
    if (videoPath.isEmpty() || !QFileInfo(videoPath).isFile()) {
        logService->createMessage(kespILogService::WARNING,
                                  QStringLiteral("VideoExport: no video for the splitter card: ") + videoPath);
        return QString();
    }
    // A picture that is set but cannot be found is no error: the card is then plain white.
    const bool withPicture = !splitterImagePath.isEmpty() && QFileInfo(splitterImagePath).isFile();

    QString textFilter;
    if (!text.isEmpty()) {
        // Doubles each line break, so that "a" and "b" on two lines are shown with an empty line
        // between them.
        text.replace(QRegularExpression(QStringLiteral("[\n]")), QStringLiteral("\n\n"));
        // One file serves all notes cards. That works because each card is finished before this
        // method returns and the next one overwrites the text.
        const QString notesPath = workFile(NOTES_FILE);
        QFile notes(notesPath);
        if (!notes.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            logService->createMessage(kespILogService::WARNING, QStringLiteral("VideoExport: cannot write ") + notesPath);
            return QString();
        }
        QTextStream stream(&notes);
        // drawtext reads its text file as UTF-8, while the stream would otherwise write in the
        // system's encoding and spoil umlauts.
        stream.setCodec("UTF-8");
        stream << text;
        // The whole text has to be on disk before createCardVideo() starts ffmpeg on it.
        stream.flush();
        notes.close();
        // The notes are read from their file as they stand, never expanded.
        textFilter = QStringLiteral("drawtext=fontfile=")
                     + kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile())
                     + QStringLiteral(":textfile=") + kespCSafePaths::escapeFilterPath(QDir::fromNativeSeparators(notesPath))
                     + QStringLiteral(":expansion=none:fontsize=70:fontcolor=black:x=(w-text_w)/2:y=(h-text_h)/2");
    }

    const QString clip = createCardVideo(QStringLiteral("splitter"), videoPath, withPicture ? splitterImagePath : QString(),
                                         QStringLiteral("white"), textFilter, splitterTime);
    // Notes differ from scene to scene, so those cards are not kept. A failed card is not kept
    // either, and the next request tries again.
    if (!clip.isEmpty() && text.isEmpty())
        splitterCache.insert(videoPath, clip);
    return clip;
}

// ---------------------------------------------------------- drawing scene

bool kespCStableExportService::createDrawingSzene(int i)
{
    // The tag list may be shorter than the seek list; a scene without a tag has no drawings to
    // show.
    if (!seekList || !tagList || !mergeList || i < 0 || i >= seekList->size() || i >= tagList->size())
        return false;
    const auto *entry = seekList->at(i);
    kespITagElement *tag = tagList->at(i);
    countProgressStep();
    if (!entry || !entry->first || !entry->second || !tag)
        return false;
    // Marks where this scene's pieces begin, so that a failure halfway can take back exactly
    // those.
    const int firstPiece = mergeList->size();
    if (makeDrawingPieces(i, tag, entry->second->getVideoFilePath(), entry->first->first, entry->first->second))
        return true;
    // The scene is cut whole instead: what was made of it would otherwise
    // stand in the video twice.
    const QStringList made = mergeList->mid(firstPiece);
    // A path that also stands before the mark belongs to earlier content. Its file must survive
    // the clean-up, or the join would miss it.
    const QSet<QString> earlier(mergeList->cbegin(), mergeList->cbegin() + firstPiece);
    while (mergeList->size() > firstPiece)
        mergeList->removeLast();
    for (const QString &piece : made) {
        if (!earlier.contains(piece)) {
            QFile::remove(piece);
            // The frame count goes with the file, so clipFrames does not keep entries for clips
            // that are gone.
            clipFrames.remove(piece);
        }
    }
    logService->createMessage(kespILogService::WARNING,
                              QStringLiteral("VideoExport: the drawings of scene %1 cannot be shown; it is cut without them.").arg(i));
    return false;
}

// Alternates moving pieces and stills. For a scene from 10000 to 20000 with drawings at 12000 and
// 15000, it makes 2000 ms of video, a still, 3000 ms, a still and the last 5000 ms. Pieces follow
// the order of the list, so the drawings have to be sorted by time and lie within the scene.
bool kespCStableExportService::makeDrawingPieces(int i, kespITagElement *tag, const QString &source, qint64 start,
                                                 qint64 end)
{
    const QList<kespIDrawingObject *> drawings = tag->getDrawingObjectList();
    if (drawings.isEmpty())
        return false;
    // Checked for the whole list before the first cut, so a null entry costs no ffmpeg run.
    for (kespIDrawingObject *drawing : drawings) {
        if (!drawing)
            return false;
    }
    const QString scene = QStringLiteral("-draw") + QString::number(i);
    // Both names are stamped because the pieces must last until the join. A piece enters mergeList
    // only once it was made; on failure createDrawingSzene() cleans up.
    const auto cut = [&](qint64 from, qint64 length, const QStringList &overlay, const QString &name, const QString &logTag) {
        const QString piece = cutVideoPiece(source, from, length, overlay, stampedWorkFile(scene + name + QStringLiteral(".ts")),
                                            stampedWorkFile(scene + name + QStringLiteral("_NA.ts")), logTag);
        if (piece.isEmpty())
            return false;
        mergeList->append(piece);
        return true;
    };
    // An empty list means there is no scene information to show and the piece is cut plain.
    const auto overlayFor = [&](qint64 ms) {
        return (withSceneInfo && sceneInfoParams)
                   ? sceneInfoParams->getFFMPEGattributes(sceneCounter, tag, playlistTitle, tempPath, ms, false)
                   : QStringList();
    };

    // What is left of the scene information's time: it belongs to the start
    // of the scene and runs on over the pieces that follow.
    qint64 remaining = 0;
    const qint64 d0 = drawings.first()->getStartTime();
    if (d0 - start > 0) {
        const QStringList overlay = overlayFor(-1);
        // With 5000 ms of scene information and the first drawing 2000 ms into the scene, 3000 ms
        // are left. The pointer is set here, since overlayFor() gives a non-empty list only when
        // it is.
        if (!overlay.isEmpty())
            remaining = sceneInfoParams->getDuration() - (d0 - start);
        if (!cut(start, d0 - start, overlay, QStringLiteral("_start"), QStringLiteral("_errOut_createDrawingScene")))
            return false;
    }
    for (int k = 0; k < drawings.size(); ++k) {
        if (!includeDrawingOverlay(drawings.at(k), i, remaining))
            return false;
        // The still uses up its share whether or not anything was shown, and the value may fall
        // below 0, which counts as nothing left. With 3000 ms left and stills of 2000 ms, 1000 ms
        // go on to the next moving piece.
        remaining -= drawingTime;
        // After the last drawing there is no next one to cut up to; the rest of the scene is cut
        // below the loop.
        if (k == drawings.size() - 1)
            break;
        const qint64 from = drawings.at(k)->getStartTime();
        const qint64 length = drawings.at(k + 1)->getStartTime() - from;
        // Two drawings at one time have nothing between them.
        if (length <= 0)
            continue;
        QStringList overlay;
        if (remaining > 0) {
            overlay = overlayFor(remaining);
            // The full length is taken off even if the information ends within the piece: 1000 ms
            // left before a piece of 3000 ms gives -2000, and later pieces carry none.
            if (!overlay.isEmpty())
                remaining -= length;
        }
        if (!cut(from, length, overlay, QLatin1Char('_') + QString::number(k), QStringLiteral("_errOut_drawingBtw")))
            return false;
    }
    const qint64 last = drawings.last()->getStartTime();
    // A drawing exactly at the scene's end leaves no tail, and the still is then the last piece.
    if (end - last > 0) {
        const QStringList overlay = remaining > 0 ? overlayFor(remaining) : QStringList();
        if (!cut(last, end - last, overlay, QStringLiteral("_end"), QStringLiteral("_errOut_drawingEnd")))
            return false;
    }
    return true;
}

// Works in three runs of ffmpeg: grab the frame, hold it under the drawing as a silent clip, then
// add silence and what is left of the scene information. False makes the caller give up the
// drawings of the whole scene.
bool kespCStableExportService::includeDrawingOverlay(kespIDrawingObject *drawing, int index, qint64 sceneInfoTime)
{
    if (!drawing || !mergeList)
        return false;
    // The frame comes from the drawing's own video, not from the source the scene is cut from.
    const QString videoPath = videoPathOf(drawing->getVideo());
    const QString picture = drawing->getDrawingFile();
    if (videoPath.isEmpty() || picture.isEmpty() || !QFileInfo(picture).isFile()) {
        logService->createMessage(kespILogService::WARNING,
                                  QStringLiteral("VideoExport: the picture of a drawing is missing: ") + picture);
        return false;
    }
    const QString frame = workFile(FREEZE_FRAME);
    // The frame shown at the drawing's time, found as a cut finds its first.
    const CutPlan plan = planCut(probeSource(videoPath), drawing->getStartTime(), 0, pieceRate(videoPath));
    // Placed before the input, -ss makes ffmpeg jump there without decoding all that comes before,
    // which matters for drawings late in a long video.
    QStringList grab{QStringLiteral("-y"), QStringLiteral("-ss"), QString::number(plan.seekSeconds, 'f', 6),
                     QStringLiteral("-i"), kespCSafePaths::ffmpegInput(videoPath)};
    // Where the seek lands ahead of the wanted frame, trim drops the pictures in between, so the
    // one frame written is the one at the drawing's time.
    if (plan.pictureSkipSeconds > 0)
        grab << QStringLiteral("-vf") << QStringLiteral("trim=start=") + QString::number(plan.pictureSkipSeconds, 'f', 6);
    grab << QStringLiteral("-vframes") << QStringLiteral("1") << QStringLiteral("-q:v") << QStringLiteral("0");
    // No media time is handled, so this run is bounded by the base time alone.
    if (!runFfmpeg(grab, frame, QStringLiteral("_errOut_drawingOverlay"), 0))
        return false;

    // The still is made at the export's rate, in whole frames, and its
    // silence lasts exactly as long.
    const QPair<qint64, qint64> rate = pieceRate(videoPath);
    // Rounded to whole frames: 2000 ms are 50 frames at 25 a second, but 60 frames, or 2002 ms, at
    // 30000/1001. A time of 0 still gives one frame.
    const qint64 frames = framesFor(drawingTime, rate);
    // -loop 1 repeats the grabbed frame without end, and -framerate has to stand before its -i to
    // set the rate at which it is repeated.
    QStringList freeze{QStringLiteral("-y"), QStringLiteral("-loop"), QStringLiteral("1"), QStringLiteral("-framerate"),
                       rateArgument(), QStringLiteral("-i"), kespCSafePaths::ffmpegInput(frame), QStringLiteral("-i"),
                       kespCSafePaths::ffmpegInput(picture)};
    // The drawing is scaled to the size of the frame and laid over it from the top left corner.
    // trim then ends the clip after the counted frames; without it the looped input would keep
    // ffmpeg running until it is killed.
    freeze << getMpeg2codecAttributes(false, true) << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
           << QStringLiteral("-filter_complex")
           << QStringLiteral("[1:v][0:v]scale2ref=iw:ih[ovr][base];[base][ovr]overlay=0:0,trim=end_frame=%1[v]").arg(frames)
           << QStringLiteral("-map") << QStringLiteral("[v]");
    const QString silent = workFile(FREEZE_SILENT);
    if (!runFfmpeg(freeze, silent, QStringLiteral("_errOut_freezeFrame"), framesMs(frames, rate))) {
        QFile::remove(frame);
        return false;
    }

    QStringList videoOptions;
    // May be null, in which case the still is made without scene information.
    kespITagElement *tag = tagAt(index);
    if (sceneInfoTime >= 1 && withSceneInfo && sceneInfoParams && tag)
        videoOptions = sceneInfoParams->getFFMPEGattributes(sceneCounter, tag, playlistTitle, tempPath, sceneInfoTime, true);
    // Nothing to show still leaves the clip at the rate of the others.
    if (videoOptions.isEmpty())
        videoOptions << QStringLiteral("-vf") << QStringLiteral("fps=") + rateArgument();
    // Added after either choice of filter, so stills with and without scene information have the
    // same format and can be joined with the other pieces.
    videoOptions << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << getMpeg2codecAttributes(false, true);
    // Stamped, unlike the two files before it: this clip has to outlast the next drawing. The same
    // frame count sets the length of its silence.
    const QString clip = addSilentTrack(silent, stampedWorkFile(QStringLiteral("-drawingFreezeVideo.ts")), videoOptions,
                                        QStringLiteral("_errOut_drawingAudio"), frames);
    // Removed before the result is looked at, so both files also go when the last run failed.
    QFile::remove(silent);
    QFile::remove(frame);
    if (clip.isEmpty())
        return false;
    mergeList->append(clip);
    return true;
}

// ------------------------------------------------------- title burn-in

bool kespCStableExportService::includePlaylistTitle()
{
    if (isCanceled())
        return false;
    countProgressStep();
    logService->createMessage(kespILogService::INFO, QStringLiteral("VideoExport: including video title"));
    logService->createMessage(kespILogService::INFO, QStringLiteral("Szenen werden zusammengefügt."));
    if (exportCanceled) {
        cleanTempExportPath();
        return false;
    }
    if (!mergeList || !playlistTitle || !mergeVideoSzenes(mergeList))
        return false;
    // Asked again because the join can take a while, and the burn-in would encode the whole video
    // once more.
    if (exportCanceled) {
        cleanTempExportPath();
        return false;
    }
    if (mergeList->isEmpty() || mergeList->first().isEmpty())
        return false;
    const QString chain = playlistTitle->getTextFilterArguments(tempPath);
    // A card without texts has nothing to burn in: the joined video stays.
    if (chain.isEmpty())
        return true;
    // The path is kept before the list is emptied, since it is still needed as input, as key to
    // the frame count and for the removal.
    const QString joined = mergeList->first();
    mergeList->clear();
    logService->createMessage(kespILogService::INFO, QStringLiteral("Including Title to Video"));
    // The joined pieces are counted into place first, as in the final
    // encode; the title's times then run from the start of the video.
    QString counted = chain;
    // The label "[in]" has four characters and must stay at the front of the chain, so the
    // counting filter goes right behind it: "[in]drawtext" becomes "[in]<counting>,drawtext". A
    // chain without the label simply gets it in front.
    if (counted.startsWith(QLatin1String("[in]")))
        counted.insert(4, countedPictureTimes() + QLatin1Char(','));
    else
        counted.prepend(countedPictureTimes() + QLatin1Char(','));
    // The sound is counted into place like the picture, so the two stay in step across the joins.
    QStringList args{QStringLiteral("-y"), QStringLiteral("-i"), kespCSafePaths::ffmpegInput(joined), QStringLiteral("-vf"),
                     counted, QStringLiteral("-af"), countedSoundTimes()};
    args << getMpeg2codecAttributes(true, true);
    // ffmpeg cannot write to the file it is reading, so the result needs a name of its own.
    const QString output = stampedWorkFile(QStringLiteral("-finalTextOut.ts"));
    const qint64 frames = clipFrames.value(joined);
    if (!runFfmpeg(args, output, QStringLiteral("_errOut_playlistTitle"), framesMs(frames, exportRate)))
        return false;
    // Drawing text over the frames does not change their number, so the new clip takes over the
    // count of the joined one.
    clipFrames.insert(output, frames);
    mergeList->append(output);
    // The untitled video is given up only once the titled one is made and listed.
    QFile::remove(joined);
    clipFrames.remove(joined);
    return true;
}
