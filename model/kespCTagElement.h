#ifndef KESPCTAGELEMENT_H
#define KESPCTAGELEMENT_H

#include "kespITagElement.h"

#include <QMap>
#include <QMultiMap>

// One marked scene. It owns its id, its category list container (not the
// categories), its still drawings and its drawing animations; the video is
// shared.
class kespCTagElement : public kespITagElement
{
public:
    kespCTagElement();
    kespCTagElement(kespIVideo *video, kespITagId *id, qint64 startTime, qint64 endTime,
                    QList<kespICategory *> *categoryList, QString notes, bool hotSzene);
    ~kespCTagElement() override;

    kespCTagElement(const kespCTagElement &) = delete;
    kespCTagElement &operator=(const kespCTagElement &) = delete;

    kespIVideo *getVideo() override;
    qint64 getStartTime() override;
    qint64 getEndTime() override;
    QList<kespICategory *> *getCategoryList() override;
    void setCategoryList(QList<kespICategory *> *list) override;
    QString getNotes() override;
    void updateTagInfo() override;
    QString getShortInfo() override;
    QDomElement createXmlNode() override;
    QString getToolTip() override;
    kespITagId *getId() override;
    QList<kespICategory *> *sortTagCategoriesByMain() override;
    QStringList getListOfCatColors() override;
    void setId(kespITagId *id) override;
    void setStartTime(qint64 ms) override;
    void setEndTime(qint64 ms) override;
    void setVideo(kespIVideo *video) override;
    void setNotes(QString notes) override;
    bool isHotSzene() override;
    void setHotSzene(bool hot) override;
    QList<kespIDrawingObject *> getDrawingObjectList() override;
    bool hasDrawingObjects() override;
    bool addDrawingObject(kespIDrawingObject *object) override;
    bool removeDrawingObject(kespIDrawingObject *object) override;
    void syncTagTimeToVideo(qint64 offset) override;
    bool addDrawingAnimation(kespCDrawingAnimation *animation) override;
    bool removeDrawingAnimation(kespCDrawingAnimation *animation) override;
    QList<kespCDrawingAnimation *> getDrawingAnimationList() override;
    bool hasAnimations() override;

    void updateTagColors();
    // The map itself; null before the first animation was added.
    QMap<qint64, kespCDrawingAnimation *> *getDrawingAnimationMap();

    // Copies of the categories grouped under copies of their main
    // categories and sorted by name; the caller owns list and copies.
    static QList<kespICategory *> *sortCategoriesByMain(const QList<kespICategory *> &categories);

private:
    kespIVideo *m_video;
    kespITagId *m_tagId;
    qint64 m_startTime;
    qint64 m_endTime;
    QList<kespICategory *> *m_categoryList;
    QString m_notes;
    QString m_shortInfo;
    QMultiMap<qint64, kespIDrawingObject *> *m_drawingObjects;
    QMap<qint64, kespCDrawingAnimation *> *m_drawingAnimations;
    bool m_hotSzene;
    QString m_toolTip;
    QStringList m_colorList;
};

#endif // KESPCTAGELEMENT_H
