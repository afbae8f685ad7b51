#ifndef EXPORTPROBE_H
#define EXPORTPROBE_H

#include "kespCStableExportService.h"

#include <QStringList>

// Runs single steps of a project export service (splitter cards, drawing
// scenes, the title burn-in) the way its run does, and shows what they left
// in the clip list and the export folder.
class kespStableExportServiceProbe
{
public:
    explicit kespStableExportServiceProbe(kespCStableExportService &service)
        : s(service)
    {
    }

    // What a project run does before the scenes of a playlist.
    bool start(kespIPlaylist *playlist)
    {
        if (!s.createExportFolder())
            return false;
        delete s.mergeList;
        s.mergeList = new QStringList();
        delete s.projectClipList;
        s.projectClipList = new QStringList();
        s.sceneCounter = 0;
        return s.loadPlaylist(playlist);
    }
    QString workFolder() const { return s.tempPath; }
    QStringList mergeList() const { return s.mergeList ? *s.mergeList : QStringList(); }
    void setMergeList(const QStringList &clips) { *s.mergeList = clips; }
    void setTitle(kespCPlaylistTitle *title) { s.playlistTitle = title; }

    QString splitter(const QString &video, const QString &notes) { return s.createSplitterVideo(video, notes); }
    bool drawingScene(int i) { return s.createDrawingSzene(i); }
    bool scene(int i) { return s.processVideoSzene(i); }
    QString rawCut(int i) { return s.cutRawVideoScene(i, false); }
    bool merge() { return s.mergeVideoSzenes(s.mergeList); }
    bool burnInTitle() { return s.includePlaylistTitle(); }

private:
    kespCStableExportService &s;
};

#endif // EXPORTPROBE_H
