/*
 * Holds one tagged stretch of a video with its categories, notes, drawing objects and animations,
 * and derives display texts and colours from them. Changes to the categories or notes through the
 * setters end in updateTagInfo(), which rebuilds the colour list, the short info and the tool tip.
 * For the texts it uses a temporary tree of category copies, grouped by main category and ordered
 * by the sort engine. The element owns its id, its category list container and the drawings and
 * animations added to it, whereas the video and the categories are only referenced.
 */
#include "kespCTagElement.h"

#include "kespCCategoryId.h"
#include "kespCDrawingAnimation.h"
#include "kespCIdGenerator.h"
#include "kespCMainCategory.h"
#include "kespCSortEngine.h"
#include "kespCSubCategory.h"
#include "kespICategory.h"
#include "kespIDrawingObject.h"
#include "kespITagId.h"
#include "kespIVideo.h"

#include <QDebug>
#include "kespCXmlDocument.h"

#include <QDomDocument>
#include <QHash>
#include <QSet>

namespace {
int categoryIdOf(kespICategory *category)
{
    return (category && category->getCategoryId()) ? category->getCategoryId()->getId() : -1;
}

// This is markup for the tool tip, so it is joined to user text only after that text has been
// escaped.
const QString NBSP3 = QStringLiteral("&nbsp;&nbsp;&nbsp;");
const QChar MAIN_MARK(0x25B6);
const QChar SUB_MARK(0x00B7);
}

// The texts and colours stay empty until a setter triggers updateTagInfo(). The two drawing maps
// are made on the first addition, so null means that nothing was ever added.
kespCTagElement::kespCTagElement()
    : m_video(nullptr),
      m_tagId(nullptr),
      m_startTime(0),
      m_endTime(0),
      m_categoryList(new QList<kespICategory *>()),
      m_drawingObjects(nullptr),
      m_drawingAnimations(nullptr),
      m_hotSzene(false)
{
}

// Takes over the id and the category list, which the destructor deletes; the video stays with its
// owner. A null list is replaced by an empty one, because other methods dereference m_categoryList
// unchecked.
kespCTagElement::kespCTagElement(kespIVideo *video, kespITagId *id, qint64 startTime, qint64 endTime,
                                 QList<kespICategory *> *categoryList, QString notes, bool hotSzene)
    : m_video(video),
      m_tagId(id),
      m_startTime(startTime),
      m_endTime(endTime),
      m_categoryList(categoryList ? categoryList : new QList<kespICategory *>()),
      m_notes(notes),
      m_drawingObjects(nullptr),
      m_drawingAnimations(nullptr),
      m_hotSzene(hotSzene)
{
    updateTagInfo();
}

kespCTagElement::~kespCTagElement()
{
    delete m_tagId;
    // Frees the list container only; the categories in it are shared and live on.
    delete m_categoryList;
    if (m_drawingObjects) {
        qDeleteAll(*m_drawingObjects);
        delete m_drawingObjects;
    }
    if (m_drawingAnimations) {
        qDeleteAll(*m_drawingAnimations);
        delete m_drawingAnimations;
    }
}

kespIVideo *kespCTagElement::getVideo() { return m_video; }
qint64 kespCTagElement::getStartTime() { return m_startTime; }
qint64 kespCTagElement::getEndTime() { return m_endTime; }
// Hands out the live list. After editing it in place, pass the same pointer to setCategoryList()
// to refresh the texts and colours.
QList<kespICategory *> *kespCTagElement::getCategoryList() { return m_categoryList; }

// Takes ownership of the list and deletes the previous one, so pointers got earlier from
// getCategoryList() become invalid. Passing the list already held skips the deletion and only
// refreshes the derived data.
void kespCTagElement::setCategoryList(QList<kespICategory *> *list)
{
    if (list != m_categoryList) {
        delete m_categoryList;
        m_categoryList = list ? list : new QList<kespICategory *>();
    }
    updateTagInfo();
}

QString kespCTagElement::getNotes() { return m_notes; }

// A sub-category contributes its parent's colour, not its own. The set merges repeats: two
// sub-categories of one red main category yield a single "#ff0000".
void kespCTagElement::updateTagColors()
{
    QSet<QString> names;
    for (kespICategory *category : qAsConst(*m_categoryList)) {
        if (!category)
            continue;
        if (kespCIdGenerator::isMainCategory(category)) {
            if (category->getColor().isValid())
                names.insert(category->getColor().name(QColor::HexRgb).toLower());
        } else if (kespICategory *parent = category->getParentCategory()) {
            if (parent->getColor().isValid())
                names.insert(parent->getColor().name(QColor::HexRgb).toLower());
        }
    }
    m_colorList = QStringList(names.values());
    // A QSet has no defined order, so sorting keeps the list the same from one rebuild to the
    // next.
    m_colorList.sort();
}

// Colours are read from the real categories, the texts from the copies made by
// sortTagCategoriesByMain(), which this method must free. A main category "Angriff" with "Pass"
// and "Tor" becomes "[ANGRIFF: Pass, Tor] " in the short info; without sub-categories it becomes
// "[Angriff] ".
void kespCTagElement::updateTagInfo()
{
    updateTagColors();
    QList<kespICategory *> *sorted = sortTagCategoriesByMain();
    m_shortInfo.clear();
    m_toolTip = QStringLiteral("<nobr><b>KATEGORIEN:</b></nobr><br/>");
    // Names and notes are user text: escaped so that they show as typed and
    // cannot add markup to the tool tip.
    while (!sorted->isEmpty()) {
        kespICategory *main = sorted->takeFirst();
        m_shortInfo += QLatin1Char('[');
        m_toolTip += QStringLiteral("<nobr>") + NBSP3 + MAIN_MARK + main->getCategoryName().toHtmlEscaped()
                     + QStringLiteral("</nobr><br/>");
        QList<kespICategory *> *subs = main->getSubCategoryList();
        if (subs && !subs->isEmpty()) {
            m_shortInfo += main->getCategoryName().toUpper() + QStringLiteral(": ");
            while (!subs->isEmpty()) {
                // Each copy leaves its parent's list before it is deleted, so the list holds no
                // dangling pointers when the main copy is deleted in turn.
                kespICategory *sub = subs->takeFirst();
                m_shortInfo += sub->getCategoryName() + QStringLiteral(", ");
                m_toolTip += QStringLiteral("<nobr>") + NBSP3 + NBSP3 + SUB_MARK
                             + sub->getCategoryName().toHtmlEscaped() + QStringLiteral("</nobr><br/>");
                delete sub;
            }
            // Removes the ", " left behind the last sub-category.
            m_shortInfo.chop(2);
        } else {
            m_shortInfo += main->getCategoryName();
        }
        m_shortInfo += QStringLiteral("] ");
        delete main;
    }
    delete sorted;

    if (!m_notes.isEmpty()) {
        m_toolTip += QStringLiteral("<br/><nobr><b> NOTIZEN:</b></nobr><br/>   ");
        // Lines of 20 characters for the first three lines, the rest on the fourth.
        QString text = NBSP3;
        int pos = 0;
        // A break is added only while more than 20 characters remain. Notes of 50 characters show
        // as 20, 20 and 10; notes of 90 as 20, 20, 20 and 30. The cut is made before escaping, so
        // an entity such as "&amp;" is never split and counts as the one character typed.
        for (int line = 0; line < 3 && m_notes.size() - pos > 20; ++line) {
            text += m_notes.mid(pos, 20).toHtmlEscaped() + QStringLiteral("<br/>") + NBSP3;
            pos += 20;
        }
        text += m_notes.mid(pos).toHtmlEscaped();
        m_toolTip += text;
    }
}

QString kespCTagElement::getShortInfo() { return m_shortInfo; }

// The element is created by the shared document but not attached to it; inserting it is up to the
// caller.
QDomElement kespCTagElement::createXmlNode()
{
    QDomDocument &doc = kespCXmlDocument::document();
    QDomElement element = doc.createElement(QStringLiteral("kespTagElement"));
    // A default-made tag element has neither video nor id.
    element.setAttribute(QStringLiteral("video"), m_video ? m_video->getVideoFilePath() : QString());
    element.setAttribute(QStringLiteral("id"), QString::number(m_tagId ? m_tagId->getId() : -1));
    element.setAttribute(QStringLiteral("startTime"), QString::number(m_startTime));
    element.setAttribute(QStringLiteral("endTime"), QString::number(m_endTime));
    element.setAttribute(QStringLiteral("notes"), m_notes);
    element.setAttribute(QStringLiteral("isHotSzene"), m_hotSzene ? QStringLiteral("1") : QStringLiteral("0"));

    QDomElement categories = doc.createElement(QStringLiteral("kespTagCategoryList"));
    for (kespICategory *category : qAsConst(*m_categoryList)) {
        if (!category)
            continue;
        // Only the id is written, so reading it back needs the categories themselves from
        // elsewhere. A category without an id is written as -1.
        QDomElement entry = doc.createElement(QStringLiteral("kespCategory"));
        entry.setAttribute(QStringLiteral("id"), QString::number(categoryIdOf(category)));
        categories.appendChild(entry);
    }
    element.appendChild(categories);

    // Tests for the map, not for its content: once a drawing has been added, the list element is
    // written even if the map has been emptied again.
    if (m_drawingObjects) {
        QDomElement drawings = doc.createElement(QStringLiteral("kespDrawingObjectList"));
        for (kespIDrawingObject *object : getDrawingObjectList())
            drawings.appendChild(object->createXmlNode());
        element.appendChild(drawings);
    }
    if (m_drawingAnimations) {
        QDomElement animations = doc.createElement(QStringLiteral("kespDrawingAnimationList"));
        for (kespCDrawingAnimation *animation : qAsConst(*m_drawingAnimations))
            animations.appendChild(animation->createXmlNode());
        element.appendChild(animations);
    }
    return element;
}

QString kespCTagElement::getToolTip() { return m_toolTip; }
kespITagId *kespCTagElement::getId() { return m_tagId; }

QList<kespICategory *> *kespCTagElement::sortTagCategoriesByMain()
{
    return sortCategoriesByMain(*m_categoryList);
}

// Returns a new list of copies that the caller must free, together with the copies in it. The real
// categories stay untouched, so the tree may be taken apart freely. The copies carry id and name
// but no colour; the ids are needed because the sort engine groups by them.
QList<kespICategory *> *kespCTagElement::sortCategoriesByMain(const QList<kespICategory *> &categories)
{
    auto *result = new QList<kespICategory *>();
    QHash<int, kespICategory *> mainCopies;
    for (kespICategory *category : categories) {
        if (!category)
            continue;
        const int id = categoryIdOf(category);
        if (kespCIdGenerator::isMainCategory(id)) {
            // The copy may already exist, either from a repeated entry or because a sub-category
            // earlier in the list brought its parent in.
            if (!mainCopies.contains(id)) {
                kespICategory *copy = new kespCMainCategory(new kespCCategoryId(id), category->getCategoryName());
                mainCopies.insert(id, copy);
                result->append(copy);
            }
            continue;
        }
        // A sub-category is shown under its main category; without one it
        // has no place in the tree and is left out.
        kespICategory *parent = category->getParentCategory();
        if (!parent)
            continue;
        const int parentId = categoryIdOf(parent);
        kespICategory *mainCopy = mainCopies.value(parentId, nullptr);
        // The parent need not be in the list itself: a tag with only the sub-category "Tor" still
        // gets its main category as a heading.
        if (!mainCopy) {
            mainCopy = new kespCMainCategory(new kespCCategoryId(parentId), parent->getCategoryName());
            mainCopies.insert(parentId, mainCopy);
            result->append(mainCopy);
        }
        mainCopy->addSubCategory(new kespCSubCategory(new kespCCategoryId(id), category->getCategoryName(), mainCopy));
    }
    for (kespICategory *mainCopy : qAsConst(*result)) {
        if (!mainCopy->getSubCategoryList()->isEmpty()) {
            // The constructor does the whole sort in place, so the engine can go out of scope at
            // once.
            kespCSortEngine subSorter(kespIConstants::SORT_CATEGORIES, *mainCopy->getSubCategoryList());
        }
    }
    kespCSortEngine sorter(kespIConstants::SORT_CATEGORIES, *result);
    return result;
}

QStringList kespCTagElement::getListOfCatColors() { return m_colorList; }

// Takes ownership of the id. The check for the same pointer keeps the id in use from being deleted
// and then stored again.
void kespCTagElement::setId(kespITagId *id)
{
    if (id == m_tagId)
        return;
    delete m_tagId;
    m_tagId = id;
}

// Start and end are stored unchecked, and drawing objects already held are not fitted to the new
// range. The derived texts show no times and need no refresh.
void kespCTagElement::setStartTime(qint64 ms) { m_startTime = ms; }
void kespCTagElement::setEndTime(qint64 ms) { m_endTime = ms; }
void kespCTagElement::setVideo(kespIVideo *video) { m_video = video; }

void kespCTagElement::setNotes(QString notes)
{
    m_notes = notes;
    updateTagInfo();
}

bool kespCTagElement::isHotSzene() { return m_hotSzene; }
void kespCTagElement::setHotSzene(bool hot) { m_hotSzene = hot; }

// Returns a new list in key order, but the objects in it still belong to this element.
QList<kespIDrawingObject *> kespCTagElement::getDrawingObjectList()
{
    if (!m_drawingObjects)
        return QList<kespIDrawingObject *>();
    return m_drawingObjects->values();
}

bool kespCTagElement::hasDrawingObjects() { return m_drawingObjects && !m_drawingObjects->isEmpty(); }

// Takes ownership when it returns true. Several objects may share a start time. Adding one that is
// already held files it again under its current start.
bool kespCTagElement::addDrawingObject(kespIDrawingObject *object)
{
    if (!object)
        return false;
    if (!m_drawingObjects)
        m_drawingObjects = new QMultiMap<qint64, kespIDrawingObject *>();
    // Held twice, the object would be freed twice.
    for (auto it = m_drawingObjects->begin(); it != m_drawingObjects->end(); ++it) {
        if (it.value() == object) {
            // Erasing invalidates the iterator, so the loop has to end here.
            m_drawingObjects->erase(it);
            break;
        }
    }
    // Fits the start into the tag's range: for a tag from 1000 to 5000, an object at 6000 moves to
    // 5000 and one at 400 to 1000. This comes before the insertion because the start is the map
    // key.
    if (object->getStartTime() > m_endTime)
        object->setStartTime(m_endTime);
    else if (object->getStartTime() < m_startTime)
        object->setStartTime(m_startTime);
    m_drawingObjects->insert(object->getStartTime(), object);
    return true;
}

// Searches by pointer, since the object's start may have changed after it was filed. On true the
// object has been deleted and the caller's pointer is invalid; on false nothing has changed.
bool kespCTagElement::removeDrawingObject(kespIDrawingObject *object)
{
    if (!m_drawingObjects || !object)
        return false;
    for (auto it = m_drawingObjects->begin(); it != m_drawingObjects->end(); ++it) {
        if (it.value() == object) {
            m_drawingObjects->erase(it);
            object->clearDrawingObject();
            delete object;
            return true;
        }
    }
    return false;
}

// Shifts start and end alike, so the length stays the same. A shift that would put the start below
// zero is dropped whole: with a start of 3000, -3000 moves it to 0 while -4000 changes nothing.
void kespCTagElement::syncTagTimeToVideo(qint64 offset)
{
    if (m_startTime + offset < 0)
        return;
    m_startTime += offset;
    m_endTime += offset;
    if (m_drawingObjects) {
        for (kespIDrawingObject *object : qAsConst(*m_drawingObjects))
            object->syncDrawingTimeToVideo(offset);
    }
    updateTagInfo();
}

// Takes ownership only when it returns true; a null animation or one without objects is refused
// before anything changes, and stays with the caller.
bool kespCTagElement::addDrawingAnimation(kespCDrawingAnimation *animation)
{
    if (!animation)
        return false;
    if (animation->getObjectList().isEmpty()) {
        qDebug() << "WARNING: empty list of darwingObjects! Animation not stored!";
        return false;
    }
    animation->setVideo(m_video);
    if (!m_drawingAnimations)
        m_drawingAnimations = new QMap<qint64, kespCDrawingAnimation *>();
    {
        // QDebug writes its line when it is destroyed, so the enclosing block makes the keys
        // appear before the map is changed.
        QDebug line = qDebug();
        line << "MapCont:";
        for (auto it = m_drawingAnimations->constBegin(); it != m_drawingAnimations->constEnd(); ++it)
            line << it.key();
    }

    // The same animation filed earlier under another start would be held twice.
    for (auto it = m_drawingAnimations->begin(); it != m_drawingAnimations->end(); ++it) {
        if (it.value() == animation) {
            m_drawingAnimations->erase(it);
            break;
        }
    }
    const qint64 start = animation->getAnimationStart();
    // Must be read before the insertion, since QMap overwrites the value of an existing key. If A
    // is held at 2000 and B arrives with start 2000, B takes the place and A is deleted, so
    // outside pointers to A become invalid.
    kespCDrawingAnimation *displaced = m_drawingAnimations->value(start, nullptr);
    m_drawingAnimations->insert(start, animation);
    // One animation per start: the one it replaces is ours and would be lost.
    if (displaced && displaced != animation)
        delete displaced;
    return true;
}

// Deletes the animation if it is held here; otherwise returns false and leaves it alone.
bool kespCTagElement::removeDrawingAnimation(kespCDrawingAnimation *animation)
{
    if (!m_drawingAnimations || m_drawingAnimations->isEmpty() || !animation)
        return false;
    for (auto it = m_drawingAnimations->begin(); it != m_drawingAnimations->end(); ++it) {
        if (it.value() == animation) {
            m_drawingAnimations->erase(it);
            delete animation;
            return true;
        }
    }
    return false;
}

QList<kespCDrawingAnimation *> kespCTagElement::getDrawingAnimationList()
{
    if (!m_drawingAnimations)
        return QList<kespCDrawingAnimation *>();
    return m_drawingAnimations->values();
}

bool kespCTagElement::hasAnimations() { return m_drawingAnimations && !m_drawingAnimations->isEmpty(); }

// Gives access to the live map, which is null until the first animation is added. The animations
// in it remain owned by this element.
QMap<qint64, kespCDrawingAnimation *> *kespCTagElement::getDrawingAnimationMap() { return m_drawingAnimations; }
