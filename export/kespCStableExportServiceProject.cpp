// The project export of the service: a list of playlists in one run. The
// construction is here; the three modes, splitter clips and drawing scenes
// come with the project export and until then fail cleanly (a failed
// drawing scene falls back to the plain cut, a missing splitter clip is
// left out).
#include "kespCStableExportService.h"

#include "kespCExportSzeneInfoParams.h"
#include "kespCLogService.h"
#include "kespCPlaylistExportParams.h"

kespCStableExportService::kespCStableExportService(QList<kespIPlaylist *> *playlists, QString exportVideoFile,
                                                   kespCPlaylistExportParams *exportParams, int projectMode,
                                                   qint64 drawingTime, qint64 splitterTime,
                                                   QString splitterImagePath, QString titleImageOverride,
                                                   bool notesOnSplitter, kespCPlaylistTitle *projectTitle,
                                                   kespCExportSzeneInfoParams *sceneInfoParams)
    : QObject(nullptr)
{
    auto *log = new kespCLogService();
    log->setParent(this);
    logService = log;
    playlist = nullptr;
    this->playlists = playlists;
    this->projectMode = projectMode;
    this->drawingTime = drawingTime;
    this->splitterTime = splitterTime;
    this->splitterImagePath = splitterImagePath;
    this->titleImageOverride = titleImageOverride;
    this->notesOnSplitter = notesOnSplitter;
    this->projectTitle = projectTitle;
    this->sceneInfoParams = sceneInfoParams;
    withSceneInfo = sceneInfoParams != nullptr;
    checkForGplFFMPEG();
    if (exportParams) {
        exportVideoFormat = exportParams->getExportVideoFormat();
        exportQuality = exportParams->getExportQuality();
    }
    repeatNumber = 0;
    slowMotionNumber = 0;
    slowMotionParam = 0;
    slowMotionFirst = true;
    playlistTitle = nullptr;
    seekList = nullptr;
    tagList = nullptr;
    initCommon(exportVideoFile);
    singlePlaylistMode = false;
}

bool kespCStableExportService::exportExportVideoProject()
{
    logService->createMessage(kespILogService::FATAL, QStringLiteral("VideoExport: project export is not available."));
    return false;
}

bool kespCStableExportService::exportProjectToOneFile() { return false; }

bool kespCStableExportService::exportProjectToSingleFiles() { return false; }

bool kespCStableExportService::exportProjectToSingleSzenes() { return false; }

QString kespCStableExportService::createSplitterVideo(QString videoPath, QString notes)
{
    Q_UNUSED(videoPath);
    Q_UNUSED(notes);
    return QString();
}

bool kespCStableExportService::createDrawingSzene(int i)
{
    Q_UNUSED(i);
    return false;
}
