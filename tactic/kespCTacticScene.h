#ifndef KESPCTACTICSCENE_H
#define KESPCTACTICSCENE_H

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointF>

#include "kespIConstants.h"

class kespCTacticBallItem;
class kespCTacticSetting;

// The graphics scene of the tactic board: a fixed 1280 x 720 scene showing
// the court of one sport, full or half, with the numbered tokens of two
// teams and a ball. Team A is the side a preset stores as its defence, team
// B the side stored as its offence. The scene owns every token and the ball.
class kespCTacticScene : public QGraphicsScene
{
public:
    enum COURT : int {
        FULLCOURT = 0,
        HALFCOURT = 1
    };

    kespCTacticScene(kespIConstants::KESPSPORTS sport, COURT court, QObject* parent = nullptr);
    ~kespCTacticScene() override;

    // Court code and background picture from sport and court.
    void initCourt();
    // Removes all tokens and the ball and places the court's default line-up.
    void insertPlayer();
    // Switches the court; with reinsert the tokens go back to the defaults
    // of the new court, otherwise they stay where they are.
    void toggleFullCourt(bool full, bool reinsert);
    // Rebuilds court, tokens and ball from a preset; the preset stays the
    // caller's. Null does nothing.
    void setTacticSetting(kespCTacticSetting* setting);
    // A new preset describing the board; the caller owns it.
    kespCTacticSetting* getTacticSetting();

    void insertPlayerHandball();
    void insertPlayerSoccer();
    void insertPlayerBasketball();
    void insertPlayerWaterpolo();
    void initHandballSettings();
    void initSoccerSettings();
    void initBasketballSettings();
    void initWaterpoloSettings();

    kespIConstants::KESPSPORTS getSport() const { return m_sport; }
    COURT getCourt() const { return m_court; }
    int getCourtCode() const { return m_courtCode; }
    // The loaded court picture (null for hockey or when it failed to load).
    const QPixmap& getCourtPicture() const { return m_courtPicture; }
    const QList<QGraphicsItem*>& getTeamAItems() const { return m_teamAItems; }
    const QList<QGraphicsItem*>& getTeamBItems() const { return m_teamBItems; }
    kespCTacticBallItem* getBall() const { return m_ball; }

    // Resource path of the court picture of a sport and court (empty for
    // hockey); a sport outside the known ones counts as handball.
    static QString courtPictureFile(int sport, COURT court);

private:
    void removeAllItems();
    QGraphicsItem* addToken(QGraphicsItem* token, const QPointF& position, QList<QGraphicsItem*>& team);
    void addBall(int type, int size, const QPointF& position);
    static QPointF tablePoint(const QHash<int, QPointF>& table, int number);

    QPixmap m_courtPicture;
    kespIConstants::KESPSPORTS m_sport;
    COURT m_court;
    int m_courtCode;
    QHash<int, QPointF> m_soccerPositions;
    QHash<int, QPointF> m_positions;
    QList<QGraphicsItem*> m_teamAItems;
    QList<QGraphicsItem*> m_teamBItems;
    kespCTacticBallItem* m_ball;
};

#endif // KESPCTACTICSCENE_H
