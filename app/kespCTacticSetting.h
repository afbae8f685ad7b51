#ifndef KESPCTACTICSETTING_H
#define KESPCTACTICSETTING_H

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QPointF>

// One stored arrangement of the tactic board: its preset slot, the court
// size, the ball and the tokens of both teams by player number. The preset
// owns its two maps.
class kespCTacticSetting
{
public:
    kespCTacticSetting();
    // Reads a "kespTacticSetting" element; isReadSuccessful() tells the result.
    explicit kespCTacticSetting(QDomElement element);
    ~kespCTacticSetting();

    kespCTacticSetting(const kespCTacticSetting&) = delete;
    kespCTacticSetting& operator=(const kespCTacticSetting&) = delete;

    int getShortCutKey() const;
    void setShortCutKey(int key);
    bool isFullCourt() const;
    void setFullCourt(bool full);
    // The preset's own maps (null when none); callers must not free them.
    QMap<int, QPointF>* getDefenseSetting() const;
    QMap<int, QPointF>* getOffenseSetting() const;
    // Take over the given map and free the one held until now.
    void setDefenseSetting(QMap<int, QPointF>* setting);
    void setOffenseSetting(QMap<int, QPointF>* setting);
    QPointF getBallSetting() const;
    void setBallSetting(QPointF position);
    bool isReadSuccessful() const;

    // The preset as a "kespTacticSetting" element in a document of the
    // preset's own; import it into the document that is written.
    QDomElement createXmlNode();
    // The same element made directly in the given document.
    QDomElement createXmlNode(QDomDocument& document) const;

    bool readTacticSetting(QDomElement element);
    bool readDefenseSetting(QDomElement element);
    bool readOffenseSetting(QDomElement element);
    bool readBallSetting(QDomElement element);

private:
    static void readPlayers(const QDomElement& element, QMap<int, QPointF>* into);
    static QDomElement playersNode(QDomDocument& document, const QString& name, const QMap<int, QPointF>& players);

    int m_shortCutKey;
    bool m_readSuccessful;
    bool m_fullCourt;
    QMap<int, QPointF>* m_defenseSetting;
    QMap<int, QPointF>* m_offenseSetting;
    QPointF m_ballSetting;
    QDomDocument m_xmlDocument;
};

#endif // KESPCTACTICSETTING_H
