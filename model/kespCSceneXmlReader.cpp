#include "kespCSceneXmlReader.h"

#include "kespCCategoryId.h"
#include "kespCDrawingAnimation.h"
#include "kespCDrawingObject.h"
#include "kespCFileTimes.h"
#include "kespCLogService.h"
#include "kespCMainCategory.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCSubCategory.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespCXmlDepthGuard.h"
#include "kespICategoryId.h"

#include <QColor>
#include <QDomDocument>
#include <memory>

namespace {
class Reader
{
public:
    explicit Reader(QString *error) : m_error(error) {}

    bool fail(const QString &reason)
    {
        if (m_failed)
            return false;
        m_failed = true;
        kespCLogService log;
        log.createMessage(kespILogService::WARNING, reason);
        if (m_error)
            *m_error = reason;
        return false;
    }

    bool expectTag(const QDomElement &element, const QString &tag)
    {
        if (element.isNull())
            return fail(QStringLiteral("XML-Element fehlt: %1").arg(tag));
        if (element.tagName() != tag)
            return fail(QStringLiteral("Unerwartetes XML-Element %1 statt %2").arg(element.tagName(), tag));
        return true;
    }

    bool integer(const QDomElement &element, const QString &name, int &value)
    {
        bool ok = false;
        value = element.attribute(name).toInt(&ok);
        if (!element.hasAttribute(name) || !ok)
            return fail(QStringLiteral("Ungültiger Wert für %1 in %2").arg(name, element.tagName()));
        return true;
    }

    // A time or duration in ms; one that no video reaches is refused like
    // text that is no number, before any arithmetic can overflow on it.
    bool time(const QDomElement &element, const QString &name, qint64 &value)
    {
        bool ok = false;
        value = element.attribute(name).toLongLong(&ok);
        if (!element.hasAttribute(name) || !ok || !kespCFileTimes::isUsable(value))
            return fail(QStringLiteral("Ungültiger Wert für %1 in %2").arg(name, element.tagName()));
        return true;
    }

    bool flag(const QDomElement &element, const QString &name, bool &value)
    {
        const QString text = element.attribute(name);
        if (text != QLatin1String("0") && text != QLatin1String("1"))
            return fail(QStringLiteral("Ungültiger Wert für %1 in %2").arg(name, element.tagName()));
        value = text == QLatin1String("1");
        return true;
    }

    bool text(const QDomElement &element, const QString &name, QString &value)
    {
        if (!element.hasAttribute(name))
            return fail(QStringLiteral("Attribut %1 fehlt in %2").arg(name, element.tagName()));
        value = element.attribute(name);
        return true;
    }

    // The id references of a list element ("kespCategory"/"kespTagElement" children).
    bool idList(const QDomElement &list, const QString &childTag, QList<int> &ids)
    {
        for (QDomElement child = list.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            int id = 0;
            if (!expectTag(child, childTag) || !integer(child, QStringLiteral("id"), id))
                return false;
            ids.append(id);
        }
        return true;
    }

private:
    QString *m_error;
    bool m_failed = false;
};

bool readCategoryAttributes(Reader &reader, const QDomElement &element, QString &name, int &id, QString &shortCut)
{
    return reader.text(element, QStringLiteral("name"), name) && reader.integer(element, QStringLiteral("id"), id)
           && reader.text(element, QStringLiteral("shortCut"), shortCut);
}
}

QDomElement kespCSceneXmlReader::parseElement(const QByteArray &xml, QString *error)
{
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!kespCXmlDepthGuard::setContent(doc, xml, &message, &line, &column)) {
        Reader reader(error);
        reader.fail(QStringLiteral("XML-Text ist fehlerhaft (Zeile %1, Spalte %2): %3").arg(line).arg(column).arg(message));
        return QDomElement();
    }
    return doc.documentElement();
}

kespCMainCategory *kespCSceneXmlReader::readMainCategory(const QDomElement &element, QString *error)
{
    Reader reader(error);
    QString name;
    QString shortCut;
    QString colorText;
    int id = 0;
    if (!reader.expectTag(element, QStringLiteral("kespMainCategory"))
        || !readCategoryAttributes(reader, element, name, id, shortCut)
        || !reader.text(element, QStringLiteral("color"), colorText))
        return nullptr;
    QColor color;
    if (colorText != QLatin1String("-1")) {
        color = QColor(colorText);
        if (!colorText.startsWith(QLatin1Char('#')) || !color.isValid()) {
            reader.fail(QStringLiteral("Ungültige Farbe %1 in kespMainCategory").arg(colorText));
            return nullptr;
        }
    }
    auto main = std::make_unique<kespCMainCategory>(new kespCCategoryId(id), name);
    main->setShortCut(shortCut);
    main->setColor(color);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        QString subName;
        QString subShortCut;
        int subId = 0;
        if (!reader.expectTag(child, QStringLiteral("kespSubCategory"))
            || !readCategoryAttributes(reader, child, subName, subId, subShortCut))
            return nullptr;
        auto *sub = new kespCSubCategory(new kespCCategoryId(subId), subName, main.get());
        sub->setShortCut(subShortCut);
        main->addSubCategory(sub);
    }
    return main.release();
}

QHash<int, kespICategory *> kespCSceneXmlReader::categoryIndex(const QList<kespICategory *> &mainCategories)
{
    QHash<int, kespICategory *> index;
    for (kespICategory *main : mainCategories) {
        if (!main || !main->getCategoryId())
            continue;
        index.insert(main->getCategoryId()->getId(), main);
        if (!main->getSubCategoryList())
            continue;
        for (kespICategory *sub : qAsConst(*main->getSubCategoryList())) {
            if (sub && sub->getCategoryId())
                index.insert(sub->getCategoryId()->getId(), sub);
        }
    }
    return index;
}

kespCTagElement *kespCSceneXmlReader::readTagElement(const QDomElement &element,
                                                      const QHash<int, kespICategory *> &categories,
                                                      QHash<QString, kespIVideo *> &videos, QString *error)
{
    Reader reader(error);
    QString videoPath;
    QString notes;
    int id = 0;
    qint64 start = 0;
    qint64 end = 0;
    bool hot = false;
    if (!reader.expectTag(element, QStringLiteral("kespTagElement"))
        || !reader.text(element, QStringLiteral("video"), videoPath)
        || !reader.integer(element, QStringLiteral("id"), id)
        || !reader.time(element, QStringLiteral("startTime"), start)
        || !reader.time(element, QStringLiteral("endTime"), end)
        || !reader.text(element, QStringLiteral("notes"), notes)
        || !reader.flag(element, QStringLiteral("isHotSzene"), hot))
        return nullptr;

    const QDomElement categoryList = element.firstChildElement();
    QList<int> categoryIds;
    if (!reader.expectTag(categoryList, QStringLiteral("kespTagCategoryList"))
        || !reader.idList(categoryList, QStringLiteral("kespCategory"), categoryIds))
        return nullptr;
    auto *tagCategories = new QList<kespICategory *>();
    for (int categoryId : qAsConst(categoryIds)) {
        kespICategory *category = categories.value(categoryId, nullptr);
        if (!category) {
            delete tagCategories;
            reader.fail(QStringLiteral("Unbekannte Kategorie %1 in kespTagElement").arg(categoryId));
            return nullptr;
        }
        tagCategories->append(category);
    }

    kespIVideo *video = nullptr;
    const bool newVideo = !videoPath.isEmpty() && !videos.contains(videoPath);
    if (!videoPath.isEmpty())
        video = newVideo ? new kespCVideo(videoPath) : videos.value(videoPath);
    // The id -1 stands for a tag element written without an id.
    auto tag = std::make_unique<kespCTagElement>(video, id == -1 ? nullptr : new kespCTagId(id), start, end,
                                                 tagCategories, notes, hot);

    bool ok = true;
    for (QDomElement child = categoryList.nextSiblingElement(); ok && !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("kespDrawingObjectList")) {
            for (QDomElement drawing = child.firstChildElement(); ok && !drawing.isNull();
                 drawing = drawing.nextSiblingElement()) {
                qint64 drawingStart = 0;
                qint64 duration = 0;
                QString file;
                bool frozen = false;
                ok = reader.expectTag(drawing, QStringLiteral("kespDrawingObject"))
                     && reader.time(drawing, QStringLiteral("start"), drawingStart)
                     && reader.time(drawing, QStringLiteral("duration"), duration)
                     && reader.text(drawing, QStringLiteral("file"), file)
                     && reader.flag(drawing, QStringLiteral("isFreezed"), frozen);
                if (ok)
                    tag->addDrawingObject(new kespCDrawingObject(video, file, drawingStart, duration, frozen));
            }
            // The list is written once it existed, even when it became empty.
            if (ok && !tag->hasDrawingObjects()) {
                auto *probe = new kespCDrawingObject(video, QString(), start, 0, false);
                tag->addDrawingObject(probe);
                tag->removeDrawingObject(probe);
            }
        } else if (child.tagName() == QLatin1String("kespDrawingAnimationList")) {
            for (QDomElement anim = child.firstChildElement(); ok && !anim.isNull(); anim = anim.nextSiblingElement()) {
                ok = reader.expectTag(anim, QStringLiteral("kespDrawingAnimation"));
                if (!ok)
                    break;
                auto *animation = new kespCDrawingAnimation(anim, video);
                if (!animation->getXmlInitResult() || !tag->addDrawingAnimation(animation)) {
                    delete animation;
                    ok = reader.fail(QStringLiteral("Zeichnungsanimation in kespTagElement ist fehlerhaft"));
                }
            }
        } else {
            ok = reader.fail(QStringLiteral("Unerwartetes XML-Element %1 in kespTagElement").arg(child.tagName()));
        }
    }
    if (!ok) {
        tag.reset();
        if (newVideo)
            delete static_cast<kespCVideo *>(video);
        return nullptr;
    }
    if (newVideo)
        videos.insert(videoPath, video);
    return tag.release();
}

kespCPlaylist *kespCSceneXmlReader::readPlaylist(const QDomElement &element, const QHash<int, kespITagElement *> &tags,
                                                 const QHash<int, kespICategory *> &categories, kespIVideo *video,
                                                 QString *error)
{
    Reader reader(error);
    int id = 0;
    int exportPosition = 0;
    qint64 crop = 0;
    QString name;
    if (!reader.expectTag(element, QStringLiteral("kespPlaylist")) || !reader.integer(element, QStringLiteral("id"), id)
        || !reader.text(element, QStringLiteral("name"), name)
        || !reader.integer(element, QStringLiteral("exportPosition"), exportPosition)
        || !reader.time(element, QStringLiteral("cropLastSeconds"), crop))
        return nullptr;

    const QDomElement tagDatabase = element.firstChildElement();
    const QDomElement filterDatabase = tagDatabase.nextSiblingElement();
    const QDomElement paramsElement = filterDatabase.nextSiblingElement();
    const QDomElement titleElement = paramsElement.nextSiblingElement();
    QList<int> tagIds;
    QList<int> filterIds;
    if (!reader.expectTag(tagDatabase, QStringLiteral("kespTagDatabase"))
        || !reader.idList(tagDatabase, QStringLiteral("kespTagElement"), tagIds)
        || !reader.expectTag(filterDatabase, QStringLiteral("kespFilterCatDatabase"))
        || !reader.idList(filterDatabase, QStringLiteral("kespCategory"), filterIds)
        || !reader.expectTag(paramsElement, QStringLiteral("kespPlaylistExportParams"))
        || !reader.expectTag(titleElement, QStringLiteral("kespPlaylistTitle")))
        return nullptr;

    int format = 0;
    int quality = 0;
    int repeat = 0;
    int slowNumber = 0;
    int slowParam = 0;
    bool slowFirst = true;
    if (!reader.integer(paramsElement, QStringLiteral("exportVideoFormat"), format)
        || !reader.integer(paramsElement, QStringLiteral("exportVideoQuality"), quality)
        || !reader.integer(paramsElement, QStringLiteral("repeatNumber"), repeat)
        || !reader.integer(paramsElement, QStringLiteral("slowMotionNumber"), slowNumber)
        || !reader.integer(paramsElement, QStringLiteral("slowMotionParam"), slowParam)
        || !reader.flag(paramsElement, QStringLiteral("slowMotionFirst"), slowFirst))
        return nullptr;
    if (format < kespIConstants::EXPORT_MP4 || format > kespIConstants::EXPORT_IPAD) {
        reader.fail(QStringLiteral("Unbekanntes Exportformat %1 in kespPlaylistExportParams").arg(format));
        return nullptr;
    }

    QString mainTitle;
    QString subTitle;
    qint64 duration = 0;
    QString hPos;
    QString vPos;
    QString color;
    QString imagePath;
    if (!reader.text(titleElement, QStringLiteral("mainTitle"), mainTitle)
        || !reader.text(titleElement, QStringLiteral("subTitle"), subTitle)
        || !reader.time(titleElement, QStringLiteral("titleDuration"), duration)
        || !reader.text(titleElement, QStringLiteral("titleHpos"), hPos)
        || !reader.text(titleElement, QStringLiteral("titleVpos"), vPos)
        || !reader.text(titleElement, QStringLiteral("titleColor"), color)
        || !reader.text(titleElement, QStringLiteral("titleImagePath"), imagePath))
        return nullptr;

    auto *tagList = new QList<kespITagElement *>();
    for (int tagId : qAsConst(tagIds)) {
        kespITagElement *tag = tags.value(tagId, nullptr);
        if (!tag) {
            delete tagList;
            reader.fail(QStringLiteral("Unbekannte Szene %1 in kespPlaylist").arg(tagId));
            return nullptr;
        }
        tagList->append(tag);
    }
    QList<kespICategory *> filter;
    for (int categoryId : qAsConst(filterIds)) {
        kespICategory *category = categories.value(categoryId, nullptr);
        if (!category) {
            delete tagList;
            reader.fail(QStringLiteral("Unbekannte Kategorie %1 in kespPlaylist").arg(categoryId));
            return nullptr;
        }
        filter.append(category);
    }

    auto *playlist = new kespCPlaylist(id, name, video, tagList);
    playlist->setExportPosition(exportPosition);
    playlist->setCropLastSeconds(crop);
    playlist->setFilterCategoryList(&filter);
    playlist->setPlaylistExportParams(new kespCPlaylistExportParams(
        static_cast<kespIConstants::EXPORTVIDEOFORMAT>(format), quality, repeat, slowNumber, slowParam, slowFirst));
    playlist->setPlaylistTitle(new kespCPlaylistTitle(mainTitle, subTitle, duration, color, hPos, vPos, imagePath));
    return playlist;
}
