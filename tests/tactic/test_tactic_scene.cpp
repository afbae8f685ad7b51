/*
 * Checks the scene that draws a sport's court and places both teams' tokens and the ball on it,
 * first with the default line-ups and then with presets taken from it and loaded back. The tables
 * below hold the expected top-left corners; short helper functions turn tokens, teams and preset
 * maps into plain values or texts that can be compared. Each test builds its own scene, so no
 * board state passes between them. A preset taken with getTacticSetting() belongs to the caller,
 * and loading one leaves it with the caller.
 */
#include "kespCTacticBallItem.h"
#include "kespCTacticCircItem.h"
#include "kespCTacticScene.h"
#include "kespCTacticSetting.h"
#include "kespCTacticTriangleItem.h"
#include "kespResourceInit.h"
#include "tacticTestHelpers.h"

#include <QScopedPointer>

// Makes the enum usable as a test-table column; it has to stand outside the namespaces and before
// the first addColumn with the type.
Q_DECLARE_METATYPE(kespIConstants::KESPSPORTS)

namespace {

// The expected colours: in handball, soccer and basketball side A is blue and side B red; in water
// polo A is black with a white outline and B the reverse.
const QColor BLUE(61, 90, 139);
const QColor RED(255, 0, 0);
const QColor WHITE(255, 255, 255);
const QColor BLACK(0, 0, 0);

// The default points by position number (position 1 first), as the
// line-up tables give them: the top-left corner of each token.
const QList<QPointF> HANDBALL_HALF{{235, 130}, {343, 260}, {520, 330}, {710, 330}, {885, 260}, {990, 130},
                                   {10, 145},  {165, 35},  {185, 500}, {610, 640}, {1040, 500}, {1060, 35},
                                   {590, 330}, {10, 250}};
// Seven points for team A, then seven for team B, so B's number 1 stands at (32, 329).
const QList<QPointF> HANDBALL_FULL{{1148, 327}, {655, 568}, {655, 453}, {655, 335}, {655, 255}, {655, 169},
                                   {655, 72},   {32, 329},  {146, 543}, {205, 448}, {215, 345}, {212, 250},
                                   {171, 156},  {91, 91}};
// From here on the first half of a table belongs to team B: its number 1 is at (1241, 681), and
// team A starts with the twelfth point, (619, 65).
const QList<QPointF> SOCCER_HALF{{1241, 681}, {15.5, 54.8}, {311, 263}, {243, 556}, {488, 248}, {622, 675},
                                 {872, 327},  {677, 264},   {539, 275}, {675, 212}, {595, 306}, {619, 65},
                                 {446, 247},  {325, 215},   {700, 64},  {544, 66},  {871, 281}, {541, 230},
                                 {666, 169},  {764, 221},   {277, 492}, {594, 264}};
const QList<QPointF> SOCCER_FULL{{170, 348}, {300, 160}, {260, 260}, {260, 440},  {300, 535}, {400, 275},
                                 {420, 535}, {400, 420}, {540, 275}, {420, 160},  {540, 420}, {1055, 348},
                                 {925, 535}, {965, 440}, {965, 260}, {925, 160},  {825, 420}, {805, 535},
                                 {825, 275}, {685, 420}, {805, 160}, {685, 275}};
const QList<QPointF> BASKETBALL_HALF{{606, 583}, {956, 400}, {184, 297}, {797, 150}, {404, 157},
                                     {612, 490}, {874, 338}, {255, 255}, {714, 134}, {497, 172}};
const QList<QPointF> BASKETBALL_FULL{{496, 344}, {292, 144}, {256, 495}, {122, 262}, {132, 396},
                                     {793, 458}, {529, 159}, {354, 570}, {821, 171}, {532, 500}};
const QList<QPointF> WATERPOLO_HALF{{940, 200}, {810, 407}, {611, 494}, {402, 441}, {292, 220}, {607, 160},
                                    {879, 196}, {767, 366}, {606, 436}, {445, 395}, {360, 213}, {639, 116}};
const QList<QPointF> WATERPOLO_FULL{{880, 124}, {701, 216}, {777, 339}, {722, 457}, {878, 568}, {878, 341},
                                    {691, 105}, {582, 220}, {503, 326}, {559, 452}, {664, 573}, {687, 339}};

// What a token looks like, gathered into one value so that discs and triangles can be compared by
// the same code. An item that is neither keeps the empty shape and the zeros.
struct TokenLook
{
    QString shape; // "disc" or "triangle"
    int size = 0;
    QColor fill;
    QColor outline;
    int number = 0;
};

// Tries both token classes in turn, as the scene hands out plain QGraphicsItem pointers. The
// colours come from the brush and pen the item holds.
TokenLook look(QGraphicsItem* item)
{
    TokenLook l;
    if (auto* disc = dynamic_cast<kespCTacticCircItem*>(item)) {
        l.shape = QStringLiteral("disc");
        l.size = disc->getDiameter();
        l.fill = disc->brush().color();
        l.outline = disc->pen().color();
        l.number = disc->getNumber();
    } else if (auto* triangle = dynamic_cast<kespCTacticTriangleItem*>(item)) {
        l.shape = QStringLiteral("triangle");
        l.size = triangle->getSide();
        l.fill = triangle->brush().color();
        l.outline = triangle->pen().color();
        l.number = triangle->getNumber();
    }
    return l;
}

// "number@x,y" of a team in list order.
QStringList placements(const QList<QGraphicsItem*>& team)
{
    // The text form copies the positions, so it can still be compared after the items have been
    // replaced, and a failed comparison prints readable points.
    QStringList out;
    for (QGraphicsItem* item : team)
        out << QStringLiteral("%1@%2,%3").arg(look(item).number).arg(item->x()).arg(item->y());
    return out;
}

// Writes a preset's map in the same form as placements() does a team. QMap runs in ascending key
// order, so the two agree for a team listed by ascending number. A missing map gives "null", an
// empty one an empty list.
QStringList mapText(const QMap<int, QPointF>* map)
{
    if (!map)
        return {QStringLiteral("null")};
    QStringList out;
    for (auto it = map->constBegin(); it != map->constEnd(); ++it)
        out << QStringLiteral("%1@%2,%3").arg(it.key()).arg(it.value().x()).arg(it.value().y());
    return out;
}

// Images of different formats compare as unequal even with the same pixels, so both are converted
// first. A null first picture counts as different, which keeps two missing files from passing.
bool sameImage(const QPixmap& a, const QPixmap& b)
{
    return !a.isNull() && a.toImage().convertToFormat(QImage::Format_ARGB32)
                              == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The resources have to be registered before the picture can be read. The file name comes from the
// ball class itself, so a comparison with this picture covers the size and the scaling; the type
// is compared separately.
QPixmap ballPicture(int type, int size)
{
    kespEnsureResources();
    return QPixmap(kespCTacticBallItem::pictureFile(type))
        .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

kespCTacticScene::COURT court(bool full)
{
    return full ? kespCTacticScene::FULLCOURT : kespCTacticScene::HALFCOURT;
}

} // namespace

class TestTacticScene : public QObject
{
    Q_OBJECT
private slots:
    void defaultLineUps_data();
    void defaultLineUps();
    void toggleFullCourt();
    void roundTrip_data();
    void roundTrip();
    void hockeyBoard();
    void presetSwitchesCourtFirst();
    void nullAndEmptyPresets();
    void soccerPresetSides();
};

// One row for each sport on each court, plus one for an out-of-range sport, with the whole
// expected board in it. `size` holds for both teams, and -1 as the ball type means that no ball is
// expected.
void TestTacticScene::defaultLineUps_data()
{
    QTest::addColumn<kespIConstants::KESPSPORTS>("sport");
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("courtCode");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("players");
    QTest::addColumn<QString>("shapeB");
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("fillA");
    QTest::addColumn<QColor>("outlineA");
    QTest::addColumn<QColor>("fillB");
    QTest::addColumn<QColor>("outlineB");
    QTest::addColumn<int>("ballType");
    QTest::addColumn<int>("ballSize");
    QTest::addColumn<QPointF>("ballAt");
    QTest::addColumn<QString>("firstSide"); // the team of position numbers 1..n
    QTest::addColumn<QList<QPointF>>("points");

    const QString courts = QStringLiteral("://Resources/kespCourts/");
    using S = kespIConstants;
    QTest::newRow("handball half") << S::HANDBALL << false << 1 << courts + "kespHandball_Half.png" << 7
                                   << "triangle" << 50 << BLUE << WHITE << RED << WHITE << 1 << 25
                                   << QPointF(625, 33) << "A" << HANDBALL_HALF;
    // Against the half court the tokens shrink from 50 to 35 and the ball keeps its 25.
    QTest::newRow("handball full") << S::HANDBALL << true << 0 << courts + "kespHandball_Full.png" << 7
                                   << "triangle" << 35 << BLUE << WHITE << RED << WHITE << 1 << 25
                                   << QPointF(627, 318) << "A" << HANDBALL_FULL;
    QTest::newRow("soccer half") << S::SOCCER << false << 3 << courts + "kespSoccer_Half.png" << 11 << "disc" << 35
                                 << BLUE << WHITE << RED << WHITE << 0 << 25 << QPointF(613, 349) << "B" << SOCCER_HALF;
    QTest::newRow("soccer full") << S::SOCCER << true << 2 << courts + "kespSoccer_Full.png" << 11 << "disc" << 35
                                 << BLUE << WHITE << RED << WHITE << 0 << 25 << QPointF(613, 349) << "B" << SOCCER_FULL;
    QTest::newRow("basketball half") << S::BASKETBALL << false << 5 << courts + "kespBasketball_Half.png" << 5
                                     << "disc" << 50 << BLUE << WHITE << RED << WHITE << 2 << 40
                                     << QPointF(662, 563) << "B" << BASKETBALL_HALF;
    // Here the tokens keep their 50 and the ball shrinks from 40 to 35.
    QTest::newRow("basketball full") << S::BASKETBALL << true << 4 << courts + "kespBasketball_Full.png" << 5
                                     << "disc" << 50 << BLUE << WHITE << RED << WHITE << 2 << 35
                                     << QPointF(748, 486) << "B" << BASKETBALL_FULL;
    QTest::newRow("water polo half") << S::WATERPOLO << false << 7 << courts + "kespWaterpolo_Half.png" << 6
                                     << "disc" << 50 << BLACK << WHITE << WHITE << BLACK << 2 << 35
                                     << QPointF(865, 412) << "B" << WATERPOLO_HALF;
    // Both shrink here, the tokens from 50 to 40 and the ball from 35 to 30.
    QTest::newRow("water polo full") << S::WATERPOLO << true << 6 << courts + "kespWaterpolo_Full.png" << 6
                                     << "disc" << 40 << BLACK << WHITE << WHITE << BLACK << 2 << 30
                                     << QPointF(851, 162) << "B" << WATERPOLO_FULL;
    // Hockey has no picture, tokens or ball. Its court codes also run the other way: half is 8 and
    // full is 9, while the other sports have the full court on the even number and the half court
    // one above, as 0 and 1 for handball.
    QTest::newRow("hockey half") << S::HOCKEY << false << 8 << "" << 0 << "" << 0 << QColor() << QColor()
                                 << QColor() << QColor() << -1 << 0 << QPointF() << "" << QList<QPointF>();
    QTest::newRow("hockey full") << S::HOCKEY << true << 9 << "" << 0 << "" << 0 << QColor() << QColor()
                                 << QColor() << QColor() << -1 << 0 << QPointF() << "" << QList<QPointF>();
    // The cast makes a value that stands for no known sport; the board has to match the handball
    // row in full.
    QTest::newRow("unknown sport is handball") << S::KESPSPORTS(7) << false << 1 << courts + "kespHandball_Half.png"
                                               << 7 << "triangle" << 50 << BLUE << WHITE << RED << WHITE << 1
                                               << 25 << QPointF(625, 33) << "A" << HANDBALL_HALF;
}

void TestTacticScene::defaultLineUps()
{
    QFETCH(kespIConstants::KESPSPORTS, sport);
    QFETCH(bool, full);
    QFETCH(int, courtCode);
    QFETCH(QString, picture);
    QFETCH(int, players);
    QFETCH(QString, shapeB);
    QFETCH(int, size);
    QFETCH(QColor, fillA);
    QFETCH(QColor, outlineA);
    QFETCH(QColor, fillB);
    QFETCH(QColor, outlineB);
    QFETCH(int, ballType);
    QFETCH(int, ballSize);
    QFETCH(QPointF, ballAt);
    QFETCH(QString, firstSide);
    QFETCH(QList<QPointF>, points);

    kespCTacticScene scene(sport, court(full));
    QCOMPARE(scene.sceneRect(), QRectF(0, 0, 1280, 720));
    QCOMPARE(scene.getCourtCode(), courtCode);
    QCOMPARE(scene.courtPictureFile(sport, court(full)), picture);
    if (picture.isEmpty()) {
        QVERIFY(scene.getCourtPicture().isNull());
        QCOMPARE(scene.backgroundBrush().style(), Qt::NoBrush);
    } else {
        QVERIFY(!scene.getCourtPicture().isNull());
        // The court fills the scene exactly: a smaller texture would repeat.
        QCOMPARE(scene.backgroundBrush().texture().size(), QSize(1280, 720));
    }

    // A failed QCOMPARE leaves the test, so checking the sizes first keeps the at(i) calls below
    // within the lists.
    QCOMPARE(scene.getTeamAItems().size(), players);
    QCOMPARE(scene.getTeamBItems().size(), players);
    for (int i = 0; i < players; ++i) {
        const TokenLook a = look(scene.getTeamAItems().at(i));
        const TokenLook b = look(scene.getTeamBItems().at(i));
        QCOMPARE(a.shape, QStringLiteral("disc"));
        QCOMPARE(b.shape, shapeB);
        QCOMPARE(a.size, size);
        QCOMPARE(b.size, size);
        QCOMPARE(a.number, i + 1);
        QCOMPARE(b.number, i + 1);
        QCOMPARE(a.fill, fillA);
        QCOMPARE(a.outline, outlineA);
        QCOMPARE(b.fill, fillB);
        QCOMPARE(b.outline, outlineB);
        QCOMPARE(scene.getTeamAItems().at(i)->flags() & QGraphicsItem::ItemIsMovable, QGraphicsItem::ItemIsMovable);
    }
    // Every token at its point of the table: token i of the first side at
    // position number i, the other side's token i at number i + n.
    QCOMPARE(points.size(), 2 * players);
    // References into the scene's own lists, ordered as the table is, so that the loop below need
    // not know the sport.
    const QList<QGraphicsItem*>& first = firstSide == "A" ? scene.getTeamAItems() : scene.getTeamBItems();
    const QList<QGraphicsItem*>& second = firstSide == "A" ? scene.getTeamBItems() : scene.getTeamAItems();
    // The order expected from bottom to top: the first side's 1, the second side's 1, the first
    // side's 2 and so on.
    QList<QGraphicsItem*> stacking;
    for (int i = 0; i < players; ++i) {
        QCOMPARE(first.at(i)->pos(), points.at(i));
        QCOMPARE(second.at(i)->pos(), points.at(i + players));
        stacking << first.at(i) << second.at(i);
    }
    // Made in pairs, each drawn over the ones before it.
    if (players > 0) {
        QList<QGraphicsItem*> ascending = scene.items(Qt::AscendingOrder);
        // The ball is taken out because it is no part of the pairs; its place on top is checked at
        // the end.
        ascending.removeAll(scene.getBall());
        QCOMPARE(ascending, stacking);
    }
    // Tokens and the ball are all there is, and everything lies inside.
    QCOMPARE(scene.items().size(), 2 * players + (ballType >= 0 ? 1 : 0));
    // The bounding rectangle includes the pen, so a token has to keep its outline inside as well.
    for (QGraphicsItem* item : scene.items())
        QVERIFY2(scene.sceneRect().contains(item->sceneBoundingRect()),
                 qPrintable(QStringLiteral("item at %1,%2").arg(item->x()).arg(item->y())));

    kespCTacticBallItem* ball = scene.getBall();
    // Hockey ends here; the ball checks below would follow a null pointer.
    if (ballType < 0) {
        QVERIFY(!ball);
        return;
    }
    QVERIFY(ball);
    QCOMPARE(int(ball->getBallType()), ballType);
    QCOMPARE(ball->getSize(), ballSize);
    QCOMPARE(ball->pixmap().size(), QSize(ballSize, ballSize));
    QVERIFY(sameImage(ball->pixmap(), ballPicture(ballType, ballSize)));
    QCOMPARE(ball->pos(), ballAt);
    // The ball comes last, drawn over the tokens.
    QCOMPARE(scene.items(Qt::DescendingOrder).first(), static_cast<QGraphicsItem*>(ball));
}

// The first argument of toggleFullCourt is the wanted court, not a flip, and the second says
// whether the default line-up is put in again.
void TestTacticScene::toggleFullCourt()
{
    kespCTacticScene scene(kespIConstants::HANDBALL, kespCTacticScene::HALFCOURT);
    const QStringList halfA = placements(scene.getTeamAItems());
    const QStringList halfB = placements(scene.getTeamBItems());

    scene.toggleFullCourt(true, true);
    QCOMPARE(scene.getCourtCode(), 0);
    QCOMPARE(scene.getCourt(), kespCTacticScene::FULLCOURT);
    QCOMPARE(scene.getBall()->pos(), QPointF(627, 318));
    QCOMPARE(look(scene.getTeamAItems().first()).size, 35);
    QCOMPARE(scene.getTeamAItems().first()->pos(), QPointF(1148, 327));

    // Asking again for the court it has changes nothing, not even the items.
    const QList<QGraphicsItem*> before = scene.items();
    // The moved token is the marker: had the repeated call set up the board again, it would be
    // back at (1148, 327).
    scene.getTeamAItems().first()->setPos(100, 100);
    scene.toggleFullCourt(true, true);
    QCOMPARE(scene.items(), before);
    QCOMPARE(scene.getTeamAItems().first()->pos(), QPointF(100, 100));

    // Without reinsertion only the picture changes.
    const QStringList fullA = placements(scene.getTeamAItems());
    scene.toggleFullCourt(false, false);
    QCOMPARE(scene.getCourtCode(), 1);
    QCOMPARE(scene.items(), before);
    QCOMPARE(placements(scene.getTeamAItems()), fullA);

    // There and back with reinsertion: exactly the half-court points again.
    scene.toggleFullCourt(true, true);
    // The court was half before these two calls, so both really switch; a call for the present
    // court would have done nothing.
    scene.toggleFullCourt(false, true);
    QCOMPARE(placements(scene.getTeamAItems()), halfA);
    QCOMPARE(placements(scene.getTeamBItems()), halfB);
    QCOMPARE(scene.getBall()->pos(), QPointF(625, 33));
}

void TestTacticScene::roundTrip_data()
{
    // The sizes after loading follow simpler rules than the default line-up: in these rows tokens
    // are 50 on a half court and 35 on a full one, and the ball depends on the sport alone, 40 for
    // basketball, 35 for water polo and 25 for the others.
    QTest::addColumn<kespIConstants::KESPSPORTS>("sport");
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("sizeAfterLoad");
    QTest::addColumn<QString>("shapeB");
    QTest::addColumn<int>("ballSize");
    using S = kespIConstants;
    QTest::newRow("handball half") << S::HANDBALL << false << 50 << "triangle" << 25;
    QTest::newRow("handball full") << S::HANDBALL << true << 35 << "triangle" << 25;
    // The default line-up is 50 wide on the full basketball court; a loaded
    // preset is 35 wide there.
    QTest::newRow("basketball full") << S::BASKETBALL << true << 35 << "disc" << 40;
    QTest::newRow("basketball half") << S::BASKETBALL << false << 50 << "disc" << 40;
    QTest::newRow("soccer full") << S::SOCCER << true << 35 << "disc" << 25;
    QTest::newRow("water polo half") << S::WATERPOLO << false << 50 << "disc" << 35;
    QTest::newRow("water polo full") << S::WATERPOLO << true << 35 << "disc" << 35;
}

// Takes a preset from a rearranged board, loads it back into the same scene and takes another one,
// so that both directions are tested against the same texts.
void TestTacticScene::roundTrip()
{
    QFETCH(kespIConstants::KESPSPORTS, sport);
    QFETCH(bool, full);
    QFETCH(int, sizeAfterLoad);
    QFETCH(QString, shapeB);
    QFETCH(int, ballSize);

    kespCTacticScene scene(sport, court(full));
    // Moved away from the defaults, so that the preset is what comes back.
    scene.getTeamAItems().first()->setPos(400.5, 300.25);
    scene.getTeamBItems().last()->setPos(20, 690);
    scene.getBall()->setPos(77, 88);
    // Noted before loading, as the colours must carry over although the token sizes may change.
    const QList<QColor> fills{look(scene.getTeamAItems().first()).fill, look(scene.getTeamBItems().first()).fill};
    const QStringList a = placements(scene.getTeamAItems());
    const QStringList b = placements(scene.getTeamBItems());

    QScopedPointer<kespCTacticSetting> preset(scene.getTacticSetting());
    QCOMPARE(preset->isFullCourt(), full);
    QCOMPARE(preset->getBallSetting(), QPointF(77, 88));
    // Team A is stored as the defence and team B as the offence, whichever of them comes first in
    // the line-up table.
    QCOMPARE(mapText(preset->getDefenseSetting()), a);
    QCOMPARE(mapText(preset->getOffenseSetting()), b);

    scene.setTacticSetting(preset.data());
    QCOMPARE(placements(scene.getTeamAItems()), a);
    QCOMPARE(placements(scene.getTeamBItems()), b);
    QCOMPARE(scene.getBall()->pos(), QPointF(77, 88));
    QCOMPARE(scene.getBall()->getSize(), ballSize);
    for (QGraphicsItem* item : scene.getTeamAItems()) {
        QCOMPARE(look(item).shape, QStringLiteral("disc"));
        QCOMPARE(look(item).size, sizeAfterLoad);
        QCOMPARE(look(item).fill, fills.at(0));
    }
    for (QGraphicsItem* item : scene.getTeamBItems()) {
        QCOMPARE(look(item).shape, shapeB);
        QCOMPARE(look(item).size, sizeAfterLoad);
        QCOMPARE(look(item).fill, fills.at(1));
    }
    // The preset stays the caller's and unchanged.
    QCOMPARE(mapText(preset->getDefenseSetting()), a);
    QScopedPointer<kespCTacticSetting> again(scene.getTacticSetting());
    QCOMPARE(mapText(again->getDefenseSetting()), a);
    QCOMPARE(mapText(again->getOffenseSetting()), b);
}

// Hockey starts with nothing on the board, so a preset has to bring in everything, and the looks
// come from fallbacks: discs of 50 and a handball of 25.
void TestTacticScene::hockeyBoard()
{
    kespCTacticScene scene(kespIConstants::HOCKEY, kespCTacticScene::HALFCOURT);
    QVERIFY(scene.items().isEmpty());
    QScopedPointer<kespCTacticSetting> empty(scene.getTacticSetting());
    // An empty team gives an empty map and not a null one, so a reader may follow the pointer; a
    // missing ball is reported as (0, 0).
    QVERIFY(empty->getDefenseSetting());
    QVERIFY(empty->getDefenseSetting()->isEmpty());
    QVERIFY(empty->getOffenseSetting());
    QVERIFY(empty->getOffenseSetting()->isEmpty());
    QCOMPARE(empty->getBallSetting(), QPointF(0, 0));
    QVERIFY(!empty->isFullCourt());

    kespCTacticSetting preset;
    preset.setDefenseSetting(new QMap<int, QPointF>{{1, QPointF(10, 10)}, {2, QPointF(100, 10)}});
    preset.setOffenseSetting(new QMap<int, QPointF>{{3, QPointF(50, 500)}});
    preset.setBallSetting(QPointF(640, 360));
    scene.setTacticSetting(&preset);
    // The numbers are the map's keys, not places in the list: B's single token carries 3.
    QCOMPARE(placements(scene.getTeamAItems()), (QStringList{"1@10,10", "2@100,10"}));
    QCOMPARE(placements(scene.getTeamBItems()), QStringList{"3@50,500"});
    QCOMPARE(look(scene.getTeamBItems().first()).shape, QStringLiteral("disc"));
    QCOMPARE(look(scene.getTeamBItems().first()).size, 50);
    QVERIFY(scene.getBall());
    QCOMPARE(int(scene.getBall()->getBallType()), int(kespCTacticBallItem::HANDBALL));
    QCOMPARE(scene.getBall()->getSize(), 25);
    QCOMPARE(scene.getBall()->pos(), QPointF(640, 360));
    QCOMPARE(scene.getCourtCode(), 8);
}

// The court has to change before the tokens are made, because their size depends on it; made
// first, they would have kept the half court's 50.
void TestTacticScene::presetSwitchesCourtFirst()
{
    kespCTacticScene scene(kespIConstants::HANDBALL, kespCTacticScene::HALFCOURT);
    kespCTacticSetting preset;
    preset.setFullCourt(true);
    preset.setDefenseSetting(new QMap<int, QPointF>{{4, QPointF(300, 300)}});
    scene.setTacticSetting(&preset);
    QCOMPARE(scene.getCourtCode(), 0);
    QCOMPARE(scene.backgroundBrush().texture().toImage(),
             QPixmap(kespCTacticScene::courtPictureFile(kespIConstants::HANDBALL, kespCTacticScene::FULLCOURT))
                 .scaled(1280, 720, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                 .toImage());
    // Built for the new court: 35 wide, as on the full court.
    QCOMPARE(look(scene.getTeamAItems().first()).size, 35);
    // No offence map was set, which empties team B instead of leaving its tokens standing.
    QVERIFY(scene.getTeamBItems().isEmpty());

    preset.setFullCourt(false);
    scene.setTacticSetting(&preset);
    QCOMPARE(scene.getCourtCode(), 1);
    QCOMPARE(look(scene.getTeamAItems().first()).size, 50);
}

void TestTacticScene::nullAndEmptyPresets()
{
    kespCTacticScene scene(kespIConstants::BASKETBALL, kespCTacticScene::HALFCOURT);
    // Comparing the item pointers shows that a null preset leaves the board alone instead of
    // clearing or rebuilding it.
    const QList<QGraphicsItem*> before = scene.items();
    scene.setTacticSetting(nullptr);
    QCOMPARE(scene.items(), before);

    // A preset without maps: both teams empty, only the ball.
    kespCTacticSetting bare;
    bare.setBallSetting(QPointF(5, 6));
    scene.setTacticSetting(&bare);
    QVERIFY(scene.getTeamAItems().isEmpty());
    QVERIFY(scene.getTeamBItems().isEmpty());
    QCOMPARE(scene.items().size(), 1);
    QCOMPARE(scene.getBall()->pos(), QPointF(5, 6));
    QScopedPointer<kespCTacticSetting> back(scene.getTacticSetting());
    // Null maps went in and empty ones come out, so a round trip does not keep the difference.
    QVERIFY(back->getDefenseSetting()->isEmpty());
    QCOMPARE(back->getBallSetting(), QPointF(5, 6));
}

void TestTacticScene::soccerPresetSides()
{
    // The red side owns position numbers 1-11 and is stored as the offence.
    kespCTacticScene scene(kespIConstants::SOCCER, kespCTacticScene::HALFCOURT);
    QScopedPointer<kespCTacticSetting> preset(scene.getTacticSetting());
    QCOMPARE(preset->getOffenseSetting()->keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // Both maps count from 1: team A holds position numbers 12 to 22, but its tokens are keyed by
    // their own numbers, so key 1 has the twelfth point, (619, 65).
    QCOMPARE(preset->getDefenseSetting()->keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QCOMPARE(preset->getOffenseSetting()->value(1), QPointF(1241, 681));
    QCOMPARE(preset->getOffenseSetting()->value(2), QPointF(15.5, 54.8));
    QCOMPARE(preset->getDefenseSetting()->value(1), QPointF(619, 65));
    QCOMPARE(look(scene.getTeamBItems().first()).fill, RED);
}

KESP_TEST_MAIN(TestTacticScene)
#include "test_tactic_scene.moc"
