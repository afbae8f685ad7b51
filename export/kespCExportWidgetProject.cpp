// The export dialog's project mode: its tabs, its scene count and playing
// time over several playlists, its "exportieren" and the scene-information
// parameters. Until the project constructor exists, no dialog is in this
// mode, and each operation does what it does while the project tabs are
// absent (the single mode's view of them).
#include "kespCExportWidget.h"

#include "kespIPlaylist.h"

#include <QWidget>

QWidget* kespCExportWidget::createExportTypeTab() { return new QWidget(this); }

QWidget* kespCExportWidget::createDrawingsTab() { return new QWidget(this); }

QWidget* kespCExportWidget::createSzeneInfoTab() { return new QWidget(this); }

int kespCExportWidget::calcProjectNumOfTags()
{
    if (!m_playlistList)
        return -1;
    int count = 0;
    for (kespIPlaylist* playlist : qAsConst(*m_playlistList)) {
        if (playlist && playlist->getTagList())
            count += playlist->getTagList()->size();
    }
    return count;
}

qint64 kespCExportWidget::calcProjectPlaybackTime()
{
    if (!m_playlistList)
        return -1;
    qint64 time = 0;
    for (kespIPlaylist* playlist : qAsConst(*m_playlistList)) {
        if (playlist && playlist->getTagList())
            time += playlist->getTotalExportVideoTime();
    }
    return time;
}

void kespCExportWidget::createProjectExportVideo() {}

// Without the scene-information tab there is no overlay duration, so no
// parameters are made and none are held.
void kespCExportWidget::createSceneInfoParams() {}
