#ifndef KESPIPLAYLIST_H
#define KESPIPLAYLIST_H

#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

class kespIVideo;
class kespITagElement;
class kespICategory;
class kespCPlaylistExportParams;
class kespCPlaylistTitle;

// One entry per tag element: the (start ms, end ms) range to cut and the video.
typedef QPair<QPair<long long, long long> *, kespIVideo *> kespSeekEntry;
typedef QList<kespSeekEntry *> kespSeekList;

// An ordered list of tag elements with what an export of them needs.
class kespIPlaylist
{
public:
    virtual ~kespIPlaylist() = default;
    virtual QString getName() = 0;
    virtual kespIVideo *getVideo() = 0;
    virtual QList<kespITagElement *> *getTagList() = 0;
    virtual QList<QPair<QPair<long long, long long> *, kespIVideo *> *> *getSeekList() = 0;
    virtual QList<kespICategory *> *getFilterCategoryList() = 0;
    virtual QString getFilterCategoryString() = 0;
    virtual int getExportPosition() = 0;
    virtual qint64 getTotalPlaylistTime() = 0;
    virtual kespCPlaylistExportParams *getPlaylistExportParams() = 0;
    virtual kespCPlaylistTitle *getPlaylistTitle() = 0;
    virtual int getPlaylistId() = 0;
    virtual qint64 getTotalExportVideoTime() = 0;
    virtual qint64 getCropLastSeconds() = 0;
    virtual bool removeTagElement(kespITagElement *tag) = 0;
    virtual void setName(QString name) = 0;
    virtual void setVideo(kespIVideo *video) = 0;
    virtual void setTagList(QList<kespITagElement *> *list) = 0;
    virtual void setFilterCategoryList(QList<kespICategory *> *list) = 0;
    virtual void setExportPosition(int position) = 0;
    virtual void setPlaylistExportParams(kespCPlaylistExportParams *params) = 0;
    virtual void setPlaylistTitle(kespCPlaylistTitle *title) = 0;
    virtual void setPlaylistId(int id) = 0;
    virtual void setCropLastSeconds(qint64 ms) = 0;
    virtual QDomElement createXmlNode() = 0;
    virtual void createSeekList() = 0;
    // New playlist sharing the tag elements; the caller owns it.
    virtual kespIPlaylist *clonePlaylist() = 0;
    virtual int getExportSteps() = 0;
};

#endif // KESPIPLAYLIST_H
