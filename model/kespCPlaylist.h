#ifndef KESPCPLAYLIST_H
#define KESPCPLAYLIST_H

#include "kespIPlaylist.h"

class QDomDocument;

// An ordered list of tag elements of one video with its seek list, export
// parameters and title card. It owns its list containers, the seek list with
// its entries, the export parameters and the title card; tag elements,
// categories and the video are shared.
class kespCPlaylist : public kespIPlaylist
{
public:
    kespCPlaylist();
    kespCPlaylist(int id, QString name, kespIVideo *video, QList<kespITagElement *> *tagList);
    ~kespCPlaylist() override;

    kespCPlaylist(const kespCPlaylist &) = delete;
    kespCPlaylist &operator=(const kespCPlaylist &) = delete;

    QString getName() override;
    kespIVideo *getVideo() override;
    QList<kespITagElement *> *getTagList() override;
    QList<QPair<QPair<long long, long long> *, kespIVideo *> *> *getSeekList() override;
    QList<kespICategory *> *getFilterCategoryList() override;
    QString getFilterCategoryString() override;
    int getExportPosition() override;
    qint64 getTotalPlaylistTime() override;
    kespCPlaylistExportParams *getPlaylistExportParams() override;
    kespCPlaylistTitle *getPlaylistTitle() override;
    int getPlaylistId() override;
    qint64 getTotalExportVideoTime() override;
    qint64 getCropLastSeconds() override;
    bool removeTagElement(kespITagElement *tag) override;
    void setName(QString name) override;
    void setVideo(kespIVideo *video) override;
    void setTagList(QList<kespITagElement *> *list) override;
    void setFilterCategoryList(QList<kespICategory *> *list) override;
    void setExportPosition(int position) override;
    void setPlaylistExportParams(kespCPlaylistExportParams *params) override;
    void setPlaylistTitle(kespCPlaylistTitle *title) override;
    void setPlaylistId(int id) override;
    void setCropLastSeconds(qint64 ms) override;
    QDomElement createXmlNode() override;
    void createSeekList() override;
    kespIPlaylist *clonePlaylist() override;
    int getExportSteps() override;

    // Copies of the filter categories grouped under their main categories and
    // sorted; the caller owns list and copies.
    QList<kespICategory *> *sortCategoriesByMain();
    void createCategoryString();

    QDomElement createTagXml();
    QDomElement createFilterCategoryXml();
    QDomElement createPlaylistParamXml();
    QDomElement createPlaylistTitleXml();

private:
    void clearSeekList();

    int m_playlistId;
    QString m_name;
    kespIVideo *m_video;
    QList<kespITagElement *> *m_tagList;
    kespSeekList *m_seekList;
    QList<kespICategory *> *m_filterCategoryList;
    QString m_filterCategoryString;
    qint64 m_totalPlaylistTime;
    int m_exportPosition;
    qint64 m_cropLastSeconds;
    kespCPlaylistExportParams *m_exportParams;
    kespCPlaylistTitle *m_title;
    QDomDocument *m_xmlDocument;
    QDomElement *m_xmlRoot;
};

#endif // KESPCPLAYLIST_H
