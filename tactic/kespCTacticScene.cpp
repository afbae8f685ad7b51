/*
 * Builds the contents of the tactic board: a court picture as background brush, two teams of
 * tokens and a ball. initCourt turns sport and court into a court code and a brush, and
 * insertPlayer uses that code to pick the default line-up, so it has to run second. A preset
 * replaces the line-up instead: setTacticSetting switches the court if needed, clears the tokens
 * and places new ones at the stored points, while getTacticSetting reads the present points back.
 * Team A stands for the defense and team B for the offense in both directions. The team lists and
 * the ball pointer are what the clearing code works from, so they must match the items in the
 * scene.
 */
#include "kespCTacticScene.h"

#include "kespCTacticBallItem.h"
#include "kespCTacticCircItem.h"
#include "kespCTacticSetting.h"
#include "kespCTacticTriangleItem.h"
#include "kespITacticItem.h"
#include "kespResourceInit.h"

#include <QBrush>

namespace {
// Equal to kespPalette::darkBlue, but a separate constant: changing one leaves the other as it is.
const QColor TEAM_A_FILL(61, 90, 139);
const QColor RED(255, 0, 0);
const QColor WHITE(255, 255, 255);
const QColor BLACK(0, 0, 0);

// Fills a table from rows of (half-court point, full-court point), the row
// index + 1 being the position number.
void fillTable(QHash<int, QPointF>& table, bool half, std::initializer_list<std::pair<QPointF, QPointF>> rows)
{
    // Numbers start at 1 and follow the row order, so moving a row gives its point to another
    // token. Inserting an existing number replaces its point, which lets a table be refilled after
    // a court change.
    int number = 1;
    for (const auto& row : rows)
        table.insert(number++, half ? row.first : row.second);
}
} // namespace

kespCTacticScene::kespCTacticScene(kespIConstants::KESPSPORTS sport, COURT court, QObject* parent)
    : QGraphicsScene(parent)
    , m_sport(sport)
    , m_court(court)
    , m_courtCode(0)
    , m_ball(nullptr)
{
    // Set first, since initCourt scales the picture to this rectangle. A fixed rectangle also
    // keeps the scene from growing when items are moved.
    setSceneRect(0, 0, 1280, 720);
    initCourt();
    insertPlayer();
}

kespCTacticScene::~kespCTacticScene() = default;

QString kespCTacticScene::courtPictureFile(int sport, COURT court)
{
    const bool full = court == FULLCOURT;
    switch (sport) {
    case kespIConstants::SOCCER:
        return full ? QStringLiteral("://Resources/kespCourts/kespSoccer_Full.png")
                    : QStringLiteral("://Resources/kespCourts/kespSoccer_Half.png");
    case kespIConstants::BASKETBALL:
        return full ? QStringLiteral("://Resources/kespCourts/kespBasketball_Full.png")
                    : QStringLiteral("://Resources/kespCourts/kespBasketball_Half.png");
    case kespIConstants::WATERPOLO:
        return full ? QStringLiteral("://Resources/kespCourts/kespWaterpolo_Full.png")
                    : QStringLiteral("://Resources/kespCourts/kespWaterpolo_Half.png");
    case kespIConstants::HOCKEY:
        // No picture for this sport: initCourt then clears the brush, and the board's view stays
        // black.
        return QString();
    default:
        return full ? QStringLiteral("://Resources/kespCourts/kespHandball_Full.png")
                    : QStringLiteral("://Resources/kespCourts/kespHandball_Half.png");
    }
}

void kespCTacticScene::initCourt()
{
    // Dropped at the start so that the early returns below cannot leave the previous court's
    // picture for the view to paint.
    m_courtPicture = QPixmap();
    const bool full = m_court == FULLCOURT;
    switch (m_sport) {
    case kespIConstants::SOCCER:
        // The code is set before the picture is loaded, so the line-up can still be chosen when
        // the picture is missing.
        m_courtCode = full ? 2 : 3;
        break;
    case kespIConstants::BASKETBALL:
        m_courtCode = full ? 4 : 5;
        break;
    case kespIConstants::WATERPOLO:
        m_courtCode = full ? 6 : 7;
        break;
    case kespIConstants::HOCKEY:
        m_courtCode = full ? 9 : 8;
        break;
    default:
        m_courtCode = full ? 0 : 1;
        break;
    }

    const QString file = courtPictureFile(m_sport, m_court);
    if (file.isEmpty()) {
        setBackgroundBrush(QBrush());
        return;
    }
    kespEnsureResources();
    m_courtPicture = QPixmap(file);
    if (m_courtPicture.isNull()) {
        setBackgroundBrush(QBrush());
        return;
    }
    // The brush gets a copy that fits into 1280 x 720, while m_courtPicture keeps the full size
    // for the view. A picture of 1920 x 1080 fills the scene; one of 1000 x 1000 becomes 720 x 720
    // and leaves the right part uncovered.
    const QPixmap scaled = m_courtPicture.scaled(int(sceneRect().width()), int(sceneRect().height()),
                                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setBackgroundBrush(QBrush(scaled));
}

void kespCTacticScene::removeAllItems()
{
    for (QGraphicsItem* item : qAsConst(m_teamAItems)) {
        // removeItem hands the item back to the caller, so it has to be deleted here. The ball is
        // in neither list and is removed by the callers.
        removeItem(item);
        delete item;
    }
    m_teamAItems.clear();
    for (QGraphicsItem* item : qAsConst(m_teamBItems)) {
        removeItem(item);
        delete item;
    }
    m_teamBItems.clear();
}

void kespCTacticScene::insertPlayer()
{
    removeAllItems();
    if (m_ball) {
        removeItem(m_ball);
        delete m_ball;
        m_ball = nullptr;
    }
    // Codes 8 and 9 belong to hockey, which has no default line-up: the scene then holds neither
    // tokens nor a ball.
    switch (m_courtCode) {
    case 0:
    case 1:
        insertPlayerHandball();
        break;
    case 2:
    case 3:
        insertPlayerSoccer();
        break;
    case 4:
    case 5:
        insertPlayerBasketball();
        break;
    case 6:
    case 7:
        insertPlayerWaterpolo();
        break;
    default:
        break;
    }
}

void kespCTacticScene::toggleFullCourt(bool full, bool reinsert)
{
    if (full == (m_court == FULLCOURT))
        return;
    m_court = full ? FULLCOURT : HALFCOURT;
    initCourt();
    // Without reinsertion the tokens keep their coordinates from the old court.
    if (reinsert)
        insertPlayer();
}

QGraphicsItem* kespCTacticScene::addToken(QGraphicsItem* token, const QPointF& position, QList<QGraphicsItem*>& team)
{
    addItem(token);
    // The position is the upper left corner of a disc, not its centre: a disc of 50 at (235, 130)
    // is centred on (260, 155).
    token->setPos(position);
    team.append(token);
    return token;
}

void kespCTacticScene::addBall(int type, int size, const QPointF& position)
{
    // Overwrites the pointer without deleting, so a previous ball must be gone by now;
    // insertPlayer and setTacticSetting see to that.
    m_ball = new kespCTacticBallItem(kespCTacticBallItem::BALLTYPE(type), size);
    addItem(m_ball);
    m_ball->setPos(position);
}

QPointF kespCTacticScene::tablePoint(const QHash<int, QPointF>& table, int number)
{
    // A number without an entry lands in the scene's upper left corner.
    return table.value(number, QPointF(0, 0));
}

void kespCTacticScene::setTacticSetting(kespCTacticSetting* setting)
{
    if (!setting)
        return;
    // The court is settled first because the token size below depends on it. No default line-up is
    // inserted, as the preset brings its own points.
    if (setting->isFullCourt() && m_court == HALFCOURT) {
        m_court = FULLCOURT;
        initCourt();
    } else if (!setting->isFullCourt() && m_court == FULLCOURT) {
        m_court = HALFCOURT;
        initCourt();
    }

    if (m_ball) {
        removeItem(m_ball);
        delete m_ball;
        m_ball = nullptr;
    }
    removeAllItems();

    QColor fillA = TEAM_A_FILL;
    QColor fillB = RED;
    const QColor outlineA = WHITE;
    QColor outlineB = WHITE;
    // Numbers on discs are drawn in the outline colour, so a white disc needs a black outline to
    // be readable.
    if (m_sport == kespIConstants::WATERPOLO) {
        fillA = BLACK;
        fillB = WHITE;
        outlineB = BLACK;
    }
    const int size = (m_sport == kespIConstants::SOCCER || m_court == FULLCOURT) ? 35 : 50;

    if (const QMap<int, QPointF>* defense = setting->getDefenseSetting()) {
        // The map key is the number on the token. QMap runs in ascending order, so where tokens
        // overlap, the higher number of a team lies on top. A null map leaves the team empty.
        for (auto it = defense->constBegin(); it != defense->constEnd(); ++it)
            addToken(new kespCTacticCircItem(size, fillA, outlineA, it.key()), it.value(), m_teamAItems);
    }
    if (const QMap<int, QPointF>* offense = setting->getOffenseSetting()) {
        for (auto it = offense->constBegin(); it != offense->constEnd(); ++it) {
            QGraphicsItem* token = nullptr;
            // Handball shows the offense as triangles, as its default line-up does; the other
            // sports tell the teams apart by colour alone.
            if (m_sport == kespIConstants::HANDBALL)
                token = new kespCTacticTriangleItem(size, fillB, outlineB, it.key());
            else
                token = new kespCTacticCircItem(size, fillB, outlineB, it.key());
            addToken(token, it.value(), m_teamBItems);
        }
    }

    // The ball comes after the tokens so that it lies above them.
    switch (m_sport) {
    case kespIConstants::HANDBALL:
    case kespIConstants::HOCKEY:
        addBall(kespCTacticBallItem::HANDBALL, 25, setting->getBallSetting());
        break;
    case kespIConstants::BASKETBALL:
        addBall(kespCTacticBallItem::BASKETBALL, 40, setting->getBallSetting());
        break;
    case kespIConstants::WATERPOLO:
        addBall(kespCTacticBallItem::BASKETBALL, 35, setting->getBallSetting());
        break;
    default:
        addBall(kespCTacticBallItem::SOCCER, 25, setting->getBallSetting());
        break;
    }
}

kespCTacticSetting* kespCTacticScene::getTacticSetting()
{
    kespCTacticSetting* setting = new kespCTacticSetting();
    setting->setFullCourt(m_court == FULLCOURT);
    if (m_ball)
        setting->setBallSetting(m_ball->pos());

    auto positions = [](const QList<QGraphicsItem*>& team) {
        QMap<int, QPointF>* map = new QMap<int, QPointF>();
        // Reads the positions as they are now, after any dragging. Items that are not numbered
        // tokens are skipped, and of two with the same number the later one wins.
        for (QGraphicsItem* item : team) {
            if (kespITacticItem* token = dynamic_cast<kespITacticItem*>(item))
                map->insert(token->getNumber(), item->pos());
        }
        return map;
    };
    // The same assignment of teams as in setTacticSetting, so that a saved board comes back with
    // its sides unchanged.
    setting->setDefenseSetting(positions(m_teamAItems));
    setting->setOffenseSetting(positions(m_teamBItems));
    return setting;
}

// Line-ups. Each places, for i = 1..n, first the token of the side owning
// position numbers 1..n, then the other side's token i at number i + n, and
// the ball last, so that it lies above the tokens.

void kespCTacticScene::insertPlayerHandball()
{
    initHandballSettings();
    const int size = m_court == HALFCOURT ? 50 : 35;
    for (int i = 1; i <= 7; ++i) {
        addToken(new kespCTacticCircItem(size, TEAM_A_FILL, WHITE, i), tablePoint(m_positions, i), m_teamAItems);
        // Both sides are numbered from 1; the offset of 7 applies to the table alone. On the half
        // court with i = 2, the disc goes to (343, 260) and the triangle to row 9, (185, 500).
        addToken(new kespCTacticTriangleItem(size, RED, WHITE, i), tablePoint(m_positions, i + 7), m_teamBItems);
    }
    addBall(kespCTacticBallItem::HANDBALL, 25, m_court == HALFCOURT ? QPointF(625, 33) : QPointF(627, 318));
}

void kespCTacticScene::insertPlayerSoccer()
{
    initSoccerSettings();
    for (int i = 1; i <= 11; ++i) {
        // Here the red side owns the first rows, unlike in handball, yet it still goes into team
        // B.
        addToken(new kespCTacticCircItem(35, RED, WHITE, i), tablePoint(m_soccerPositions, i), m_teamBItems);
        addToken(new kespCTacticCircItem(35, TEAM_A_FILL, WHITE, i), tablePoint(m_soccerPositions, i + 11),
                 m_teamAItems);
    }
    // One place for both courts; the centre of the ball is at (625.5, 361.5).
    addBall(kespCTacticBallItem::SOCCER, 25, QPointF(613, 349));
}

void kespCTacticScene::insertPlayerBasketball()
{
    initBasketballSettings();
    for (int i = 1; i <= 5; ++i) {
        addToken(new kespCTacticCircItem(50, RED, WHITE, i), tablePoint(m_positions, i), m_teamBItems);
        addToken(new kespCTacticCircItem(50, TEAM_A_FILL, WHITE, i), tablePoint(m_positions, i + 5), m_teamAItems);
    }
    // On the half court the ball lies just right of red 1, whose disc ends at x = 656; on the full
    // court it ends at x = 783, just left of blue 1 at 793. Moving those rows means moving the
    // ball too.
    if (m_court == HALFCOURT)
        addBall(kespCTacticBallItem::BASKETBALL, 40, QPointF(662, 563));
    else
        addBall(kespCTacticBallItem::BASKETBALL, 35, QPointF(748, 486));
}

void kespCTacticScene::insertPlayerWaterpolo()
{
    initWaterpoloSettings();
    const int size = m_court == HALFCOURT ? 50 : 40;
    for (int i = 1; i <= 6; ++i) {
        addToken(new kespCTacticCircItem(size, WHITE, BLACK, i), tablePoint(m_positions, i), m_teamBItems);
        addToken(new kespCTacticCircItem(size, BLACK, WHITE, i), tablePoint(m_positions, i + 6), m_teamAItems);
    }
    // The half-court ball starts at x = 865, right beside white 2, whose disc covers 810 to 860.
    if (m_court == HALFCOURT)
        addBall(kespCTacticBallItem::BASKETBALL, 35, QPointF(865, 412));
    else
        addBall(kespCTacticBallItem::BASKETBALL, 30, QPointF(851, 162));
}

// Rows 1 to 7 are the discs of team A, rows 8 to 14 the triangles of team B.
void kespCTacticScene::initHandballSettings()
{
    fillTable(m_positions, m_court == HALFCOURT,
              {{{235, 130}, {1148, 327}},
               {{343, 260}, {655, 568}},
               {{520, 330}, {655, 453}},
               {{710, 330}, {655, 335}},
               {{885, 260}, {655, 255}},
               {{990, 130}, {655, 169}},
               {{10, 145}, {655, 72}},
               {{165, 35}, {32, 329}},
               {{185, 500}, {146, 543}},
               {{610, 640}, {205, 448}},
               {{1040, 500}, {215, 345}},
               {{1060, 35}, {212, 250}},
               {{590, 330}, {171, 156}},
               {{10, 250}, {91, 91}}});
}

// Rows 1 to 11 are red, 12 to 22 blue. On the full court red 1 stands at (170, 348) and blue 1,
// from row 12, at (1055, 348).
void kespCTacticScene::initSoccerSettings()
{
    fillTable(m_soccerPositions, m_court == HALFCOURT,
              {{{1241, 681}, {170, 348}},
               {{15.5, 54.8}, {300, 160}},
               {{311, 263}, {260, 260}},
               {{243, 556}, {260, 440}},
               {{488, 248}, {300, 535}},
               {{622, 675}, {400, 275}},
               {{872, 327}, {420, 535}},
               {{677, 264}, {400, 420}},
               {{539, 275}, {540, 275}},
               {{675, 212}, {420, 160}},
               {{595, 306}, {540, 420}},
               {{619, 65}, {1055, 348}},
               {{446, 247}, {925, 535}},
               {{325, 215}, {965, 440}},
               {{700, 64}, {965, 260}},
               {{544, 66}, {925, 160}},
               {{871, 281}, {825, 420}},
               {{541, 230}, {805, 535}},
               {{666, 169}, {825, 275}},
               {{764, 221}, {685, 420}},
               {{277, 492}, {805, 160}},
               {{594, 264}, {685, 275}}});
}

// Rows 1 to 5 are red and 6 to 10 blue. The table is the one handball and water polo use, so it
// must be filled before tokens are placed.
void kespCTacticScene::initBasketballSettings()
{
    fillTable(m_positions, m_court == HALFCOURT,
              {{{606, 583}, {496, 344}},
               {{956, 400}, {292, 144}},
               {{184, 297}, {256, 495}},
               {{797, 150}, {122, 262}},
               {{404, 157}, {132, 396}},
               {{612, 490}, {793, 458}},
               {{874, 338}, {529, 159}},
               {{255, 255}, {354, 570}},
               {{714, 134}, {821, 171}},
               {{497, 172}, {532, 500}}});
}

// Rows 1 to 6 are the white discs, 7 to 12 the black ones: black 1 takes row 7, (879, 196) on the
// half court.
void kespCTacticScene::initWaterpoloSettings()
{
    fillTable(m_positions, m_court == HALFCOURT,
              {{{940, 200}, {880, 124}},
               {{810, 407}, {701, 216}},
               {{611, 494}, {777, 339}},
               {{402, 441}, {722, 457}},
               {{292, 220}, {878, 568}},
               {{607, 160}, {878, 341}},
               {{879, 196}, {691, 105}},
               {{767, 366}, {582, 220}},
               {{606, 436}, {503, 326}},
               {{445, 395}, {559, 452}},
               {{360, 213}, {664, 573}},
               {{639, 116}, {687, 339}}});
}
