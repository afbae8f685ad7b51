/*
 * Converts a tactic-board preset to a kespTacticSetting XML element and back. Reading starts in
 * the element constructor: readTacticSetting checks the tag, takes the attributes and sends known
 * child elements to the read functions, where each team gets a fresh map that goes to its owning
 * setter. Writing runs through the const createXmlNode, with playersNode building the list of a
 * team. Both directions use the same tag and attribute names, so a change to one needs the same
 * change in the other.
 */
#include "kespCTacticSetting.h"

#include <QtNumeric>

namespace {

QString coordinate(qreal value)
{
    return QString::number(value, 'g', 6);
}

// "nan" and "inf" parse as numbers, but no token can stand there.
qreal readCoordinate(const QDomElement& element, const QString& name)
{
    const qreal value = element.attribute(name, QStringLiteral("0")).toDouble();
    return qIsFinite(value) ? value : 0.0;
}

} // namespace

kespCTacticSetting::kespCTacticSetting()
    : m_shortCutKey(-1)
    , m_readSuccessful(false)
    , m_fullCourt(false)
    , m_defenseSetting(nullptr)
    , m_offenseSetting(nullptr)
    , m_ballSetting(0, 0)
{
}

kespCTacticSetting::kespCTacticSetting(QDomElement element)
    : kespCTacticSetting()
{
    // The delegated constructor has already set both map pointers to null; the setters reached
    // from here delete the map held before, so they need that.
    m_readSuccessful = readTacticSetting(element);
    if (!m_readSuccessful) {
        delete m_defenseSetting;
        delete m_offenseSetting;
        m_defenseSetting = nullptr;
        m_offenseSetting = nullptr;
        m_shortCutKey = -1;
    }
}

kespCTacticSetting::~kespCTacticSetting()
{
    delete m_defenseSetting;
    delete m_offenseSetting;
}

int kespCTacticSetting::getShortCutKey() const { return m_shortCutKey; }
void kespCTacticSetting::setShortCutKey(int key) { m_shortCutKey = key; }
bool kespCTacticSetting::isFullCourt() const { return m_fullCourt; }
void kespCTacticSetting::setFullCourt(bool full) { m_fullCourt = full; }
QMap<int, QPointF>* kespCTacticSetting::getDefenseSetting() const { return m_defenseSetting; }
QMap<int, QPointF>* kespCTacticSetting::getOffenseSetting() const { return m_offenseSetting; }
QPointF kespCTacticSetting::getBallSetting() const { return m_ballSetting; }
void kespCTacticSetting::setBallSetting(QPointF position) { m_ballSetting = position; }
bool kespCTacticSetting::isReadSuccessful() const { return m_readSuccessful; }

void kespCTacticSetting::setDefenseSetting(QMap<int, QPointF>* setting)
{
    // Without this test, handing back the map already held would free it and keep the dangling
    // pointer. Null is accepted and clears the team. Any other map must come from new and have no
    // second owner, as this class deletes it.
    if (setting == m_defenseSetting)
        return;
    delete m_defenseSetting;
    m_defenseSetting = setting;
}

void kespCTacticSetting::setOffenseSetting(QMap<int, QPointF>* setting)
{
    if (setting == m_offenseSetting)
        return;
    delete m_offenseSetting;
    m_offenseSetting = setting;
}

QDomElement kespCTacticSetting::createXmlNode()
{
    // The document stays: an element handed out earlier keeps its owner.
    m_xmlDocument.removeChild(m_xmlDocument.documentElement());
    QDomElement element = createXmlNode(m_xmlDocument);
    m_xmlDocument.appendChild(element);
    return element;
}

QDomElement kespCTacticSetting::playersNode(QDomDocument& document, const QString& name,
                                            const QMap<int, QPointF>& players)
{
    QDomElement node = document.createElement(name);
    // QMap iterates in ascending key order, so the same players are written in the same sequence
    // however they were inserted.
    for (auto it = players.constBegin(); it != players.constEnd(); ++it) {
        QDomElement player = document.createElement(QStringLiteral("player"));
        player.setAttribute(QStringLiteral("id"), QString::number(it.key()));
        player.setAttribute(QStringLiteral("x"), coordinate(it.value().x()));
        player.setAttribute(QStringLiteral("y"), coordinate(it.value().y()));
        node.appendChild(player);
    }
    return node;
}

QDomElement kespCTacticSetting::createXmlNode(QDomDocument& document) const
{
    QDomElement element = document.createElement(QStringLiteral("kespTacticSetting"));
    element.setAttribute(QStringLiteral("shortCut"), QString::number(m_shortCutKey));
    element.setAttribute(QStringLiteral("isFullCourt"), m_fullCourt ? QStringLiteral("1") : QStringLiteral("0"));

    QDomElement ball = document.createElement(QStringLiteral("ballSetting"));
    ball.setAttribute(QStringLiteral("x"), coordinate(m_ballSetting.x()));
    ball.setAttribute(QStringLiteral("y"), coordinate(m_ballSetting.y()));
    element.appendChild(ball);

    // A null map writes no element, while an empty map writes an empty one. Reading keeps the
    // difference: the first stays null in a new preset, the second becomes an empty map.
    if (m_defenseSetting)
        element.appendChild(playersNode(document, QStringLiteral("defenseSetting"), *m_defenseSetting));
    if (m_offenseSetting)
        element.appendChild(playersNode(document, QStringLiteral("offenseSetting"), *m_offenseSetting));
    return element;
}

bool kespCTacticSetting::readTacticSetting(QDomElement element)
{
    if (element.tagName() != QLatin1String("kespTacticSetting"))
        return false;
    // A missing shortCut gives -1, but text that is no number gives 0, as toInt() returns 0 on
    // failure.
    m_shortCutKey = element.attribute(QStringLiteral("shortCut"), QStringLiteral("-1")).toInt();
    m_fullCourt = element.attribute(QStringLiteral("isFullCourt"), QStringLiteral("0")).toInt() != 0;

    // Children may come in any order and unknown tags are skipped. Of two elements with the same
    // tag the later one wins; an absent one leaves the member as it was.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("defenseSetting"))
            readDefenseSetting(child);
        else if (tag == QLatin1String("offenseSetting"))
            readOffenseSetting(child);
        else if (tag == QLatin1String("ballSetting"))
            readBallSetting(child);
    }
    return true;
}

void kespCTacticSetting::readPlayers(const QDomElement& element, QMap<int, QPointF>* into)
{
    for (QDomElement player = element.firstChildElement(); !player.isNull(); player = player.nextSiblingElement()) {
        if (player.tagName() != QLatin1String("player"))
            continue;
        const qreal x = readCoordinate(player, QStringLiteral("x"));
        const qreal y = readCoordinate(player, QStringLiteral("y"));
        const int id = player.attribute(QStringLiteral("id"), QStringLiteral("-1")).toInt();
        // insert() replaces an entry with the same key, so the last player with a given id counts.
        // Players without an id share the key -1 and end up as one entry.
        into->insert(id, QPointF(x, y));
    }
}

bool kespCTacticSetting::readDefenseSetting(QDomElement element)
{
    QMap<int, QPointF>* players = new QMap<int, QPointF>();
    readPlayers(element, players);
    setDefenseSetting(players);
    return true;
}

bool kespCTacticSetting::readOffenseSetting(QDomElement element)
{
    QMap<int, QPointF>* players = new QMap<int, QPointF>();
    readPlayers(element, players);
    setOffenseSetting(players);
    return true;
}

bool kespCTacticSetting::readBallSetting(QDomElement element)
{
    m_ballSetting = QPointF(readCoordinate(element, QStringLiteral("x")), readCoordinate(element, QStringLiteral("y")));
    return true;
}
