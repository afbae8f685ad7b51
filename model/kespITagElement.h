/*
 * Interface to a time range of a video together with its categories, notes, drawings and
 * animations. Other code reads and edits a scene through it without knowing the concrete class.
 * Categories are handed out as a pointer to a list, drawings and animations as lists by value.
 */
#ifndef KESPITAGELEMENT_H
#define KESPITAGELEMENT_H

#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class kespIVideo;
class kespITagId;
class kespICategory;
class kespIDrawingObject;
class kespCDrawingAnimation;

// A marked scene of a video.
class kespITagElement
{
public:
    virtual ~kespITagElement() = default;
    virtual kespIVideo *getVideo() = 0;
    virtual qint64 getStartTime() = 0;
    virtual qint64 getEndTime() = 0;
    virtual QList<kespICategory *> *getCategoryList() = 0;
    // kespCTagElement owns the list container but not the categories in it, so two tags must not
    // be given the same list.
    virtual void setCategoryList(QList<kespICategory *> *list) = 0;
    virtual QString getNotes() = 0;
    virtual void updateTagInfo() = 0;
    virtual QString getShortInfo() = 0;
    virtual QDomElement createXmlNode() = 0;
    virtual QString getToolTip() = 0;
    virtual kespITagId *getId() = 0;
    // New list of new category copies; the caller owns both.
    virtual QList<kespICategory *> *sortTagCategoriesByMain() = 0;
    virtual QStringList getListOfCatColors() = 0;
    // The tag owns its id and frees it, so do not pass an id that another tag holds.
    virtual void setId(kespITagId *id) = 0;
    virtual void setStartTime(qint64 ms) = 0;
    virtual void setEndTime(qint64 ms) = 0;
    virtual void setVideo(kespIVideo *video) = 0;
    virtual void setNotes(QString notes) = 0;
    virtual bool isHotSzene() = 0;
    virtual void setHotSzene(bool hot) = 0;
    // A list by value: removing an entry from it does not remove the drawing from the tag.
    virtual QList<kespIDrawingObject *> getDrawingObjectList() = 0;
    virtual bool hasDrawingObjects() = 0;
    virtual bool addDrawingObject(kespIDrawingObject *object) = 0;
    virtual bool removeDrawingObject(kespIDrawingObject *object) = 0;
    virtual void syncTagTimeToVideo(qint64 offset) = 0;
    // kespCTagElement keeps animations in a QMap, so one time key holds at most one; its drawings
    // sit in a QMultiMap and may share a key.
    virtual bool addDrawingAnimation(kespCDrawingAnimation *animation) = 0;
    virtual bool removeDrawingAnimation(kespCDrawingAnimation *animation) = 0;
    virtual QList<kespCDrawingAnimation *> getDrawingAnimationList() = 0;
    virtual bool hasAnimations() = 0;
};

#endif // KESPITAGELEMENT_H
