#ifndef KESPCDRAWINGANIMATION_H
#define KESPCDRAWINGANIMATION_H

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QtGlobal>

class QPainter;
class kespIAnimationObject;
class kespIVideo;

// One recorded drawing animation: the span of video time it covers, the
// scene size its coordinates refer to, and one key-framed copy of every
// drawing item that took part, keyed by the item's identifier.
//
// A document with a single key time is a still drawing; one whose start and
// end differ is an animation. The document owns its copies; the items handed
// to addObjectPosition stay with their owner.
class kespCDrawingAnimation
{
public:
    // An empty document: start = end = -1, no video, no copies.
    kespCDrawingAnimation(QSize sceneSize, QSize videoSize, QString videoPath);
    // Reads a "kespDrawingAnimation" element; getXmlInitResult() tells
    // whether it was complete. video may be null (not owned).
    kespCDrawingAnimation(QDomElement element, kespIVideo* video);
    ~kespCDrawingAnimation();

    kespCDrawingAnimation(const kespCDrawingAnimation&) = delete;
    kespCDrawingAnimation& operator=(const kespCDrawingAnimation&) = delete;

    // Stores a key frame of item at t on the document's copy of it (made on
    // the item's first key frame). A null item is ignored; an item without a
    // copy of its own (a group) must be passed member by member.
    void addObjectPosition(qint64 t, kespIAnimationObject* item);

    QString getVideoPath();
    QSize getSceneSize();
    QSize getVideoSize();
    qint64 getAnimationStart();
    qint64 getAnimationEnd();
    qint64 getAnimationDuration();
    // The copies, still owned by the document, in the document's fixed order.
    QList<kespIAnimationObject*> getObjectList();
    bool isAnimation();
    bool getXmlInitResult();

    // Attaches the video (not owned) and hands its path to every copy.
    // Null is ignored.
    void setVideo(kespIVideo* video);

    // A transparent picture of the scene size with every copy painted at t
    // (t outside the span, or -1, paints at the start).
    QPixmap getAnimationPixmap(qint64 t);
    // Every copy painted at t, mapped and scaled from the scene into a canvas
    // of the given size (the playing video's contents rectangle).
    void renderPlayerAnimation(QPainter* painter, QSize canvas, qint64 t);

    // The "kespDrawingAnimation" element, built in a document of its own.
    QDomElement createXmlNode();
    bool initObjectFromXml(QDomElement element);
    // The item factory: rebuilds the copies of a "kespAnimationObjectList".
    bool loadAnimationObjectsFromXml(QDomElement element);

private:
    qint64 paintTime(qint64 t) const;

    qint64 m_start;
    qint64 m_end;
    kespIVideo* m_video;
    QString m_videoPath;
    QSize m_sceneSize;
    QSize m_videoSize;
    // Keyed by identifier; identifiers begin with their creation time, so the
    // copies paint (and are written) in the order the items were made.
    QMap<QString, kespIAnimationObject*> m_objects;
    bool m_xmlInitResult;
};

#endif // KESPCDRAWINGANIMATION_H
