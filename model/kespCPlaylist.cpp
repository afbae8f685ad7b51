#include "kespCPlaylist.h"

#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCTagElement.h"
#include "kespCXmlDocument.h"
#include "kespICategory.h"
#include "kespICategoryId.h"
#include "kespITagElement.h"
#include "kespITagId.h"

#include <QDomDocument>

#include <limits>

namespace {
// A playlist read from a damaged or hostile file can list enough scenes and
// copies for the predicted length to pass the 64-bit range; it then stops at
// the limit instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 saturatingMultiply(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return product;
}

int tagIdOf(kespITagElement *tag) { return (tag && tag->getId()) ? tag->getId()->getId() : -1; }
int categoryIdOf(kespICategory *category)
{
    return (category && category->getCategoryId()) ? category->getCategoryId()->getId() : -1;
}
}

kespCPlaylist::kespCPlaylist()
    : m_playlistId(-1),
      m_video(nullptr),
      m_tagList(new QList<kespITagElement *>()),
      m_seekList(new kespSeekList()),
      m_filterCategoryList(new QList<kespICategory *>()),
      m_totalPlaylistTime(0),
      m_exportPosition(-1),
      m_cropLastSeconds(-1),
      m_exportParams(new kespCPlaylistExportParams()),
      m_title(new kespCPlaylistTitle()),
      m_xmlDocument(nullptr),
      m_xmlRoot(nullptr)
{
    createSeekList();
}

kespCPlaylist::kespCPlaylist(int id, QString name, kespIVideo *video, QList<kespITagElement *> *tagList)
    : m_playlistId(id),
      m_name(name),
      m_video(video),
      m_tagList(tagList),
      m_seekList(new kespSeekList()),
      m_filterCategoryList(new QList<kespICategory *>()),
      m_totalPlaylistTime(0),
      m_exportPosition(-1),
      m_cropLastSeconds(-1),
      m_exportParams(new kespCPlaylistExportParams()),
      m_title(new kespCPlaylistTitle()),
      m_xmlDocument(nullptr),
      m_xmlRoot(nullptr)
{
    createSeekList();
}

kespCPlaylist::~kespCPlaylist()
{
    delete m_xmlRoot;
    delete m_xmlDocument;
    delete m_filterCategoryList;
    delete m_tagList;
    clearSeekList();
    delete m_seekList;
    delete m_exportParams;
    delete m_title;
}

QString kespCPlaylist::getName() { return m_name; }
kespIVideo *kespCPlaylist::getVideo() { return m_video; }
QList<kespITagElement *> *kespCPlaylist::getTagList() { return m_tagList; }

QList<QPair<QPair<long long, long long> *, kespIVideo *> *> *kespCPlaylist::getSeekList()
{
    if (!m_seekList)
        createSeekList();
    return m_seekList;
}

QList<kespICategory *> *kespCPlaylist::getFilterCategoryList() { return m_filterCategoryList; }
QString kespCPlaylist::getFilterCategoryString() { return m_filterCategoryString; }
int kespCPlaylist::getExportPosition() { return m_exportPosition; }
qint64 kespCPlaylist::getTotalPlaylistTime() { return m_totalPlaylistTime; }
kespCPlaylistExportParams *kespCPlaylist::getPlaylistExportParams() { return m_exportParams; }
kespCPlaylistTitle *kespCPlaylist::getPlaylistTitle() { return m_title; }
int kespCPlaylist::getPlaylistId() { return m_playlistId; }

qint64 kespCPlaylist::getTotalExportVideoTime()
{
    qint64 repeat = 0;
    qint64 slowCopies = 0;
    qint64 factor = 2;
    if (m_exportParams) {
        repeat = m_exportParams->getRepeatNumber();
        slowCopies = m_exportParams->getSlowMotionNumber();
        factor = kespCPlaylistExportParams::slowMotionFactor(m_exportParams->getSlowMotionParam());
    }
    qint64 title = 0;
    if (m_title && (!m_title->getMainTitle().isEmpty() || !m_title->getSubTitle().isEmpty())
        && m_title->getDuration() > 0)
        title = m_title->getDuration();
    qint64 drawings = 0;
    if (m_tagList) {
        for (kespITagElement *tag : qAsConst(*m_tagList)) {
            if (tag)
                drawings = saturatingAdd(drawings, 3000 * qint64(tag->getDrawingObjectList().size()));
        }
    }
    const qint64 scenes = saturatingMultiply(m_totalPlaylistTime, 1 + repeat + factor * slowCopies);
    return saturatingAdd(saturatingAdd(scenes, title), drawings);
}

qint64 kespCPlaylist::getCropLastSeconds() { return m_cropLastSeconds; }

bool kespCPlaylist::removeTagElement(kespITagElement *tag)
{
    if (!m_tagList || !tag)
        return false;
    const int id = tagIdOf(tag);
    for (int i = 0; i < m_tagList->size(); ++i) {
        if (m_tagList->at(i) && tagIdOf(m_tagList->at(i)) == id) {
            m_tagList->removeAt(i);
            createSeekList();
            return true;
        }
    }
    return false;
}

void kespCPlaylist::setName(QString name) { m_name = name; }
void kespCPlaylist::setVideo(kespIVideo *video) { m_video = video; }

void kespCPlaylist::setTagList(QList<kespITagElement *> *list)
{
    if (list != m_tagList) {
        delete m_tagList;
        m_tagList = list;
    }
    createSeekList();
}

void kespCPlaylist::setFilterCategoryList(QList<kespICategory *> *list)
{
    if (list == m_filterCategoryList) {
        createCategoryString();
        return;
    }
    m_filterCategoryList->clear();
    if (list)
        m_filterCategoryList->append(*list);
    createCategoryString();
}

void kespCPlaylist::setExportPosition(int position) { m_exportPosition = position; }

void kespCPlaylist::setPlaylistExportParams(kespCPlaylistExportParams *params)
{
    if (params == m_exportParams)
        return;
    delete m_exportParams;
    // A playlist always has parameters: null stands for the defaults.
    m_exportParams = params ? params : new kespCPlaylistExportParams();
}

void kespCPlaylist::setPlaylistTitle(kespCPlaylistTitle *title)
{
    if (title == m_title)
        return;
    delete m_title;
    m_title = title ? title : new kespCPlaylistTitle();
}

void kespCPlaylist::setPlaylistId(int id) { m_playlistId = id; }

void kespCPlaylist::setCropLastSeconds(qint64 ms)
{
    if (ms <= 0)
        return;
    m_cropLastSeconds = ms;
    createSeekList();
}

QDomElement kespCPlaylist::createXmlNode()
{
    delete m_xmlRoot;
    delete m_xmlDocument;
    m_xmlDocument = new QDomDocument();
    m_xmlRoot = new QDomElement(m_xmlDocument->createElement(QStringLiteral("kespPlaylist")));
    m_xmlDocument->appendChild(*m_xmlRoot);
    m_xmlRoot->setAttribute(QStringLiteral("id"), QString::number(m_playlistId));
    m_xmlRoot->setAttribute(QStringLiteral("name"), m_name);
    m_xmlRoot->setAttribute(QStringLiteral("exportPosition"), QString::number(m_exportPosition));
    m_xmlRoot->setAttribute(QStringLiteral("cropLastSeconds"), QString::number(m_cropLastSeconds));
    m_xmlRoot->appendChild(createTagXml());
    m_xmlRoot->appendChild(createFilterCategoryXml());
    m_xmlRoot->appendChild(createPlaylistParamXml());
    m_xmlRoot->appendChild(createPlaylistTitleXml());
    // A deep copy in the long-lived document: the caller's element stays
    // valid when this playlist rebuilds or frees its own document.
    return kespCXmlDocument::document().importNode(*m_xmlRoot, true).toElement();
}

QDomElement kespCPlaylist::createTagXml()
{
    QDomElement element = m_xmlDocument->createElement(QStringLiteral("kespTagDatabase"));
    if (m_tagList) {
        for (kespITagElement *tag : qAsConst(*m_tagList)) {
            if (!tag)
                continue;
            QDomElement entry = m_xmlDocument->createElement(QStringLiteral("kespTagElement"));
            entry.setAttribute(QStringLiteral("id"), QString::number(tagIdOf(tag)));
            element.appendChild(entry);
        }
    }
    return element;
}

QDomElement kespCPlaylist::createFilterCategoryXml()
{
    QDomElement element = m_xmlDocument->createElement(QStringLiteral("kespFilterCatDatabase"));
    for (kespICategory *category : qAsConst(*m_filterCategoryList)) {
        if (!category)
            continue;
        QDomElement entry = m_xmlDocument->createElement(QStringLiteral("kespCategory"));
        entry.setAttribute(QStringLiteral("id"), QString::number(categoryIdOf(category)));
        element.appendChild(entry);
    }
    return element;
}

QDomElement kespCPlaylist::createPlaylistParamXml()
{
    QDomElement element = m_xmlDocument->createElement(QStringLiteral("kespPlaylistExportParams"));
    element.setAttribute(QStringLiteral("exportVideoFormat"), QString::number(int(m_exportParams->getExportVideoFormat())));
    element.setAttribute(QStringLiteral("exportVideoQuality"), QString::number(m_exportParams->getExportQuality()));
    element.setAttribute(QStringLiteral("repeatNumber"), QString::number(m_exportParams->getRepeatNumber()));
    element.setAttribute(QStringLiteral("slowMotionNumber"), QString::number(m_exportParams->getSlowMotionNumber()));
    element.setAttribute(QStringLiteral("slowMotionParam"), QString::number(m_exportParams->getSlowMotionParam()));
    element.setAttribute(QStringLiteral("slowMotionFirst"),
                         m_exportParams->showSlowMotionFirst() ? QStringLiteral("1") : QStringLiteral("0"));
    return element;
}

QDomElement kespCPlaylist::createPlaylistTitleXml()
{
    QDomElement element = m_xmlDocument->createElement(QStringLiteral("kespPlaylistTitle"));
    element.setAttribute(QStringLiteral("mainTitle"), m_title->getMainTitle());
    element.setAttribute(QStringLiteral("subTitle"), m_title->getSubTitle());
    element.setAttribute(QStringLiteral("titleDuration"), QString::number(m_title->getDuration()));
    element.setAttribute(QStringLiteral("titleHpos"), m_title->getHorientation());
    element.setAttribute(QStringLiteral("titleVpos"), m_title->getVorientation());
    element.setAttribute(QStringLiteral("titleColor"), m_title->getColor());
    element.setAttribute(QStringLiteral("titleImagePath"), m_title->getTitleImagePath());
    return element;
}

void kespCPlaylist::clearSeekList()
{
    if (!m_seekList)
        return;
    for (kespSeekEntry *entry : qAsConst(*m_seekList)) {
        delete entry->first;
        delete entry;
    }
    m_seekList->clear();
}

void kespCPlaylist::createSeekList()
{
    if (!m_seekList)
        m_seekList = new kespSeekList();
    clearSeekList();
    m_totalPlaylistTime = 0;
    if (!m_tagList)
        return;
    for (kespITagElement *tag : qAsConst(*m_tagList)) {
        if (!tag)
            continue;
        const qint64 end = tag->getEndTime();
        qint64 start = tag->getStartTime();
        // A scene shorter than the cut is kept whole.
        if (m_cropLastSeconds != -1 && m_cropLastSeconds > 0 && end - m_cropLastSeconds >= start)
            start = end - m_cropLastSeconds;
        m_seekList->append(new kespSeekEntry(new QPair<long long, long long>(start, end), tag->getVideo()));
        m_totalPlaylistTime = saturatingAdd(m_totalPlaylistTime, end - start);
    }
}

kespIPlaylist *kespCPlaylist::clonePlaylist()
{
    auto *tags = new QList<kespITagElement *>();
    if (m_tagList)
        *tags = *m_tagList;
    return new kespCPlaylist(m_playlistId, m_name, m_video, tags);
}

int kespCPlaylist::getExportSteps()
{
    if (!m_tagList)
        return 0;
    int steps = 0;
    for (kespITagElement *tag : qAsConst(*m_tagList)) {
        if (!tag)
            continue;
        steps += 2;
        if (tag->hasDrawingObjects())
            steps += tag->getDrawingObjectList().size();
    }
    if (m_exportParams && m_exportParams->getSlowMotionNumber() > 0)
        steps += m_tagList->size();
    if (m_title && m_title->isShowPlaylistTitle())
        steps += 1;
    return steps;
}

QList<kespICategory *> *kespCPlaylist::sortCategoriesByMain()
{
    return kespCTagElement::sortCategoriesByMain(*m_filterCategoryList);
}

void kespCPlaylist::createCategoryString()
{
    QList<kespICategory *> *sorted = sortCategoriesByMain();
    m_filterCategoryString.clear();
    while (!sorted->isEmpty()) {
        kespICategory *main = sorted->takeFirst();
        m_filterCategoryString += QStringLiteral("<nobr>") + QChar(0x25B6) + main->getCategoryName().toHtmlEscaped()
                                  + QStringLiteral("</nobr><br/>");
        QList<kespICategory *> *subs = main->getSubCategoryList();
        while (subs && !subs->isEmpty()) {
            kespICategory *sub = subs->takeFirst();
            m_filterCategoryString += QStringLiteral("<nobr>&nbsp;&nbsp;&nbsp;") + QChar(0x00B7)
                                      + sub->getCategoryName().toHtmlEscaped() + QStringLiteral("</nobr><br/>");
            delete sub;
        }
        delete main;
    }
    delete sorted;
}
