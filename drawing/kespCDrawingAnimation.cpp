/*
 * Records key frames of drawing items over video time, paints them again at a chosen time, and
 * converts the recording to and from XML. addObjectPosition() fills a map of copies and widens the
 * time span; loading from XML fills the same map through a factory that picks a class by type
 * name. Both painting methods pass the requested time through paintTime() and then walk the map,
 * so picture and player output agree on the moment shown. The map holds the sole owning pointers
 * to the copies, which are freed in the destructor.
 */
#include "kespCDrawingAnimation.h"

#include <QDebug>
#include <QDomDocument>
#include <QPainter>

#include "kespCFileTimes.h"
#include "kespIVideo.h"

#include "kespIAnimationObject.h"
#include "kespCAnimationLineItem.h"
#include "kespCAnimationObject.h"
#include "kespCAnimationHighlightEllipse.h"
#include "kespCAnimationPixmapItem.h"

namespace {
// Drawing scenes are screen-sized; anything beyond 8K per side is not one.
const int MAX_SCENE_SIDE = 8192;

// toLongLong() yields 0 for a missing attribute or for text that is not a number, so those cases
// end in the same 0 as an unusable time.
qint64 readTime(const QDomElement& element, const QString& name)
{
    const qint64 ms = element.attribute(name).toLongLong();
    return kespCFileTimes::isUsable(ms) ? ms : 0;
}
} // namespace

kespCDrawingAnimation::kespCDrawingAnimation(QSize sceneSize, QSize videoSize, QString videoPath)
    : m_start(-1)
    , m_end(-1)
    , m_video(nullptr)
    , m_videoPath(videoPath)
    , m_sceneSize(sceneSize)
    , m_videoSize(videoSize)
    , m_xmlInitResult(false)
{
}

kespCDrawingAnimation::kespCDrawingAnimation(QDomElement element, kespIVideo* video)
    : m_start(-1)
    , m_end(-1)
    , m_video(video)
    , m_sceneSize(-1, -1)
    , m_videoSize(-1, -1)
    , m_xmlInitResult(false)
{
    // Runs in the body because it reads m_video, which must already be set to decide where the
    // video path comes from. The result is kept for getXmlInitResult(), since a constructor cannot
    // return it.
    m_xmlInitResult = initObjectFromXml(element);
}

kespCDrawingAnimation::~kespCDrawingAnimation()
{
    qDeleteAll(m_objects);
    m_objects.clear();
}

void kespCDrawingAnimation::addObjectPosition(qint64 t, kespIAnimationObject* item)
{
    if (!item)
        return;
    const QString id = item->getId();
    kespIAnimationObject* copy = m_objects.value(id, nullptr);
    if (!copy) {
        // Reached on an item's first key frame; later calls with the same id find this copy and
        // add to it. A null result leaves before the span is touched, so a group does not stretch
        // the recording.
        copy = item->getAnimationObject();
        // A group has no copy of its own; its members are recorded instead.
        if (!copy)
            return;
        m_objects.insert(id, copy);
    }
    // Keeps the span as the minimum and maximum of the recorded times, in whatever order they
    // arrive. Times 500, 200, 900 give 500 to 500, then 200 to 500, then 200 to 900. The start
    // needs its own test for -1, because no ordinary time is smaller than that marker.
    if (m_end < t)
        m_end = t;
    if (m_start == -1 || t < m_start)
        m_start = t;
    const QPointF current = item->getCurrentPosition();
    copy->addAnimationPosition(t, current, item->getCurrentPositionEnd());
    qDebug().noquote() << QStringLiteral("currPos: (%1, %2)").arg(current.x()).arg(current.y());
}

QString kespCDrawingAnimation::getVideoPath()
{
    return m_videoPath;
}

QSize kespCDrawingAnimation::getSceneSize()
{
    return m_sceneSize;
}

QSize kespCDrawingAnimation::getVideoSize()
{
    return m_videoSize;
}

qint64 kespCDrawingAnimation::getAnimationStart()
{
    return m_start;
}

qint64 kespCDrawingAnimation::getAnimationEnd()
{
    return m_end;
}

qint64 kespCDrawingAnimation::getAnimationDuration()
{
    // Zero for an empty document (-1 minus -1) as well as for a single key time.
    return m_end - m_start;
}

QList<kespIAnimationObject*> kespCDrawingAnimation::getObjectList()
{
    return m_objects.values();
}

bool kespCDrawingAnimation::isAnimation()
{
    return m_start != m_end;
}

bool kespCDrawingAnimation::getXmlInitResult()
{
    return m_xmlInitResult;
}

void kespCDrawingAnimation::setVideo(kespIVideo* video)
{
    if (!video)
        return;
    m_video = video;
    // Replaces the path given at construction or read from XML, so the next createXmlNode() writes
    // the new one.
    m_videoPath = video->getVideoFilePath();
    for (kespIAnimationObject* copy : qAsConst(m_objects))
        copy->setVideoPath(m_videoPath);
}

// Maps a requested time to one inside the span, both ends included. With a span of 1000 to 4000,
// 2500 stays 2500, while 5000 and -1 both become 1000. An empty document yields -1.
qint64 kespCDrawingAnimation::paintTime(qint64 t) const
{
    if (t != -1 && m_start <= t && t <= m_end)
        return t;
    return m_start;
}

QPixmap kespCDrawingAnimation::getAnimationPixmap(qint64 t)
{
    // A document read from incomplete or hostile XML may have no usable scene
    // size: nothing to paint on, or one that would take gigabytes.
    if (m_sceneSize.width() <= 0 || m_sceneSize.height() <= 0 || m_sceneSize.width() > MAX_SCENE_SIDE
        || m_sceneSize.height() > MAX_SCENE_SIDE)
        return QPixmap();
    QPixmap pixmap(m_sceneSize);
    // The allocation can fail even for an accepted size, and a painter cannot be opened on a null
    // pixmap.
    if (pixmap.isNull())
        return pixmap;
    // A new pixmap has undefined content, so without the fill the areas between the drawings would
    // show garbage.
    pixmap.fill(Qt::transparent);
    const qint64 when = paintTime(t);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (kespIAnimationObject* copy : qAsConst(m_objects)) {
        // Each copy may change pen, brush or transform; restoring afterwards keeps those changes
        // from reaching the next copy.
        painter.save();
        copy->paintObject(&painter, when, kespIAnimationObject::PAINT_ANIMATION, -1, -1);
        painter.restore();
    }
    // The painter must let go of the pixmap before it is returned.
    painter.end();
    return pixmap;
}

// Draws with the caller's painter and leaves it open. The mapping from scene to canvas is left to
// each copy, which gets both sizes.
void kespCDrawingAnimation::renderPlayerAnimation(QPainter* painter, QSize canvas, qint64 t)
{
    if (!painter)
        return;
    const qint64 when = paintTime(t);
    for (kespIAnimationObject* copy : qAsConst(m_objects))
        copy->renderObject(painter, when, m_sceneSize, canvas);
}

QDomElement kespCDrawingAnimation::createXmlNode()
{
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("kespDrawingAnimation"));
    element.setAttribute(QStringLiteral("start"), QString::number(m_start));
    element.setAttribute(QStringLiteral("end"), QString::number(m_end));
    element.setAttribute(QStringLiteral("video"), m_videoPath);
    element.setAttribute(QStringLiteral("scene_w"), QString::number(m_sceneSize.width()));
    element.setAttribute(QStringLiteral("scene_h"), QString::number(m_sceneSize.height()));
    element.setAttribute(QStringLiteral("video_w"), QString::number(m_videoSize.width()));
    element.setAttribute(QStringLiteral("video_h"), QString::number(m_videoSize.height()));
    QDomElement list = doc.createElement(QStringLiteral("kespAnimationObjectList"));
    for (kespIAnimationObject* copy : qAsConst(m_objects)) {
        QDomElement child = copy->createXmlNode();
        // A copy may have no XML form; it is left out of the list. The deep import below brings
        // the child and its whole subtree into the same document as the list.
        if (!child.isNull())
            list.appendChild(doc.importNode(child, true));
    }
    element.appendChild(list);
    doc.appendChild(element);
    return element;
}

// Fills the fields first and the copies last, so a false result can leave the attributes and some
// copies already loaded. Only the constructor stores the result in m_xmlInitResult; a direct
// caller has to use the return value.
bool kespCDrawingAnimation::initObjectFromXml(QDomElement element)
{
    if (element.isNull() || element.tagName() != QLatin1String("kespDrawingAnimation"))
        return false;
    // Start and end are written as 64-bit values; reading them back any
    // narrower would turn late scene times into 0. A time no video reaches
    // reads as 0 like any other unreadable number, so that the duration
    // cannot overflow.
    m_start = readTime(element, QStringLiteral("start"));
    m_end = readTime(element, QStringLiteral("end"));
    // Settled before the object list is read, because the loader hands m_videoPath to the pixmap
    // items it creates. An attached video wins over the path in the XML.
    if (m_video)
        m_videoPath = m_video->getVideoFilePath();
    else
        m_videoPath = element.attribute(QStringLiteral("video"));
    // A missing or unreadable side becomes 0, for which getAnimationPixmap() returns a null
    // pixmap.
    m_sceneSize = QSize(element.attribute(QStringLiteral("scene_w")).toInt(),
                        element.attribute(QStringLiteral("scene_h")).toInt());
    m_videoSize = QSize(element.attribute(QStringLiteral("video_w")).toInt(),
                        element.attribute(QStringLiteral("video_h")).toInt());
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("kespAnimationObjectList")) {
            if (!loadAnimationObjectsFromXml(child))
                return false;
        }
    }
    return true;
}

bool kespCDrawingAnimation::loadAnimationObjectsFromXml(QDomElement element)
{
    if (element.isNull() || element.tagName() != QLatin1String("kespAnimationObjectList"))
        return false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Text and comments between the elements are passed over, but an element with a foreign
        // tag name ends the load with false.
        if (!node.isElement())
            continue;
        const QDomElement child = node.toElement();
        if (child.tagName() != QLatin1String("kespAnimationObject"))
            return false;
        const QString type = child.attribute(QStringLiteral("type"));
        kespIAnimationObject* item = nullptr;
        // Several types share one class, and the constructor gets the whole element. A new type
        // must be added to one of these branches, or its entries are dropped silently on loading.
        if (type == QLatin1String("OBJ_PLAYERMOVE"))
            item = new kespCAnimationPixmapItem(child, m_videoPath);
        else if (type == QLatin1String("OBJ_CIRCLE") || type == QLatin1String("OBJ_HIGHLIGHTELLIPSE")
                 || type == QLatin1String("OBJ_HIGHLIGHTSPOT") || type == QLatin1String("OBJ_SPOT")
                 || type == QLatin1String("OBJ_CHAINELLIPSE") || type == QLatin1String("OBJ_CHAINCIRCLE"))
            item = new kespCAnimationHighlightEllipse(child);
        else if (type == QLatin1String("OBJ_RECT") || type == QLatin1String("OBJ_POLYGON")
                 || type == QLatin1String("OBJ_NAMEITEM") || type == QLatin1String("OBJ_TEXTITEM"))
            item = new kespCAnimationObject(child);
        else if (type == QLatin1String("OBJ_LINE") || type == QLatin1String("OBJ_CURVE")
                 || type == QLatin1String("OBJ_SNAKELINE") || type == QLatin1String("OBJ_CHAINLINE")
                 || type == QLatin1String("OBJ_CHAINLINE_SMALL") || type == QLatin1String("OBJ_ARROW")
                 || type == QLatin1String("OBJ_CURVEARROW") || type == QLatin1String("OBJ_SNAKEARROW"))
            item = new kespCAnimationLineItem(child);
        // Groups and unknown types have no XML form of their own: skipped.
        if (!item)
            continue;
        // The first copy with an id wins. Inserting a second one would overwrite the map's pointer
        // and leak the earlier copy, so the newcomer is deleted here, where nothing else owns it
        // yet.
        if (!item->getXmlInitResult() || m_objects.contains(item->getId())) {
            delete item;
            continue;
        }
        m_objects.insert(item->getId(), item);
    }
    return true;
}
