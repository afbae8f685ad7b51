// Key frames of the drawing items: interpolation, the window around the
// key-frame span, replacing, copies, moving to a key-framed position, the
// scene-to-canvas mapping, identifiers and type strings.

#include "drawitemsFactory.h"
#include "kespCAnimationKeyFrames.h"
#include "kespCAnimationObjectGroup.h"
#include "kespTestSupport.h"

#include <QGraphicsScene>
#include <QRegularExpression>
#include <QThread>

#include <memory>

using O = kespIAnimationObject;
using Frames = QList<QPair<qint64, QPointF>>;

// QFETCH and addColumn handle column types as Qt metatypes. The alias Frames also keeps the comma
// inside QPair from splitting the macro's argument.
Q_DECLARE_METATYPE(Frames)
Q_DECLARE_METATYPE(ObjType)

class TestDrawItemsKeyFrames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once per row. The two names must therefore stay paired.
    void interpolation_data();
    void interpolation();
    void window_data();
    void window();
    void replaceKeepsCount();
    void copyHasSameIdAndNoKeyFrames_data();
    void copyHasSameIdAndNoKeyFrames();
    void lineMovesByKeyFrames();
    void lineEndKeyFramesOnlyWhenGiven();
    void chainLinkTakesBothEnds();
    void ellipseMoveStaysInsideScene();
    void shapeMovesByKeyFrames();
    void mapping_data();
    void mapping();
    void identifiers_data();
    void identifiers();
    void identifiersSortByCreation();
    void typeStrings();
    void debugListing();
};

// Rows pair a key-frame list and a time with the position expected there. Inside the span the
// position is linear between the neighbouring keys; outside it, the nearest end key holds, without
// extrapolation.
void TestDrawItemsKeyFrames::interpolation_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<QPointF>("expected");

    const Frames two = {{1000, QPointF(10, 10)}, {2000, QPointF(20, 30)}};
    // Half way through the 1000 ms span: x = 10 + 0.5 * 10 = 15 and y = 10 + 0.5 * 20 = 20.
    QTest::newRow("between") << two << qint64(1500) << QPointF(15, 20);
    QTest::newRow("quarter") << two << qint64(1250) << QPointF(12.5, 15);
    QTest::newRow("before first") << two << qint64(999) << QPointF(10, 10);
    QTest::newRow("long before") << two << qint64(-5000) << QPointF(10, 10);
    QTest::newRow("after last") << two << qint64(2500) << QPointF(20, 30);
    QTest::newRow("on first") << two << qint64(1000) << QPointF(10, 10);
    QTest::newRow("on last") << two << qint64(2000) << QPointF(20, 30);

    // The keys are listed out of time order on purpose, so the result must not depend on insertion
    // order. At 200 the neighbours are the keys at 100 and 300, and half way from (100, 0) to
    // (100, 200) is (100, 100).
    const Frames three = {{300, QPointF(100, 200)}, {0, QPointF(0, 0)}, {100, QPointF(100, 0)}};
    QTest::newRow("second span") << three << qint64(200) << QPointF(100, 100);
    QTest::newRow("on middle key") << three << qint64(100) << QPointF(100, 0);
    // One key has no span to interpolate over, so its position holds at any distance in time,
    // before or after.
    QTest::newRow("single") << Frames{{1000, QPointF(7, 8)}} << qint64(40000) << QPointF(7, 8);
    QTest::newRow("single before") << Frames{{1000, QPointF(7, 8)}} << qint64(0) << QPointF(7, 8);
    // Without key frames the result is a null point, which cannot be told from a real key at the
    // origin. Whether there is a position at all is what hasPosition() answers.
    QTest::newRow("none") << Frames{} << qint64(1000) << QPointF(0, 0);
}

void TestDrawItemsKeyFrames::interpolation()
{
    QFETCH(Frames, frames);
    QFETCH(qint64, t);
    QFETCH(QPointF, expected);

    kespCAnimationKeyFrames table;
    for (const auto& frame : frames)
        table.insert(frame.first, frame.second);
    QCOMPARE(table.position(t), expected);

    // Every item kind interpolates by the same rule through the interface.
    for (ObjType type : drawitemsAllTypes()) {
        std::unique_ptr<O> item(drawitemsMakeItem(type));
        // The third argument is the end position. It stays at (1, 1) here and must not leak into
        // the start position read back below.
        for (const auto& frame : frames)
            item->addAnimationPosition(frame.first, frame.second, QPointF(1, 1));
        // QVERIFY2 is used instead of QCOMPARE so that a failure inside the loop names the item
        // type.
        QVERIFY2(item->getAnimationPosition(t) == expected, qPrintable(kespCAnimationKeyFrames::typeString(type)));
    }
}

// The window is the whole span widened by 50 ms on both sides, limits included: keys at 1000 and
// 2000 give 950 to 2050.
void TestDrawItemsKeyFrames::window_data()
{
    QTest::addColumn<Frames>("frames");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<bool>("expected");

    const Frames two = {{1000, QPointF(10, 10)}, {2000, QPointF(20, 30)}};
    QTest::newRow("949") << two << qint64(949) << false;
    QTest::newRow("950") << two << qint64(950) << true;
    // 500 ms away from both keys but still inside: the margin applies to the span as a whole, not
    // to each key separately.
    QTest::newRow("1500") << two << qint64(1500) << true;
    QTest::newRow("2050") << two << qint64(2050) << true;
    QTest::newRow("2051") << two << qint64(2051) << false;
    // With one key the span has no length, which leaves 950 to 1050.
    const Frames one = {{1000, QPointF(10, 10)}};
    QTest::newRow("single 950") << one << qint64(950) << true;
    QTest::newRow("single 1050") << one << qint64(1050) << true;
    QTest::newRow("single 1051") << one << qint64(1051) << false;
    QTest::newRow("none") << Frames{} << qint64(0) << false;
}

// Checks the same limits on the bare table and then through each item type, so an item class with
// its own margin would fail here.
void TestDrawItemsKeyFrames::window()
{
    QFETCH(Frames, frames);
    QFETCH(qint64, t);
    QFETCH(bool, expected);

    kespCAnimationKeyFrames table;
    for (const auto& frame : frames)
        table.insert(frame.first, frame.second);
    QCOMPARE(table.hasPosition(t), expected);

    for (ObjType type : drawitemsAllTypes()) {
        std::unique_ptr<O> item(drawitemsMakeItem(type));
        for (const auto& frame : frames)
            item->addAnimationPosition(frame.first, frame.second, QPointF(1, 1));
        QVERIFY2(drawitemsHasPosition(item.get(), t) == expected,
                 qPrintable(kespCAnimationKeyFrames::typeString(type)));
    }
}

void TestDrawItemsKeyFrames::replaceKeepsCount()
{
    kespCAnimationKeyFrames table;
    table.insert(1000, QPointF(1, 1));
    table.insert(2000, QPointF(2, 2));
    // Inserting at a time that already has a key overwrites its position, so the count stays at 2
    // instead of rising to 3.
    table.insert(1000, QPointF(5, 5));
    QCOMPARE(table.count(), 2);
    QCOMPARE(table.position(1000), QPointF(5, 5));

    for (ObjType type : drawitemsAllTypes()) {
        std::unique_ptr<O> item(drawitemsMakeItem(type));
        // A fresh item reports movement until its first key frame is stored.
        QVERIFY(item->isMovementDetected());
        item->addAnimationPosition(1000, QPointF(1, 1), QPointF(0, 0));
        item->addAnimationPosition(1000, QPointF(9, 9), QPointF(0, 0));
        // Time 0 lies before the single key at 1000, so the first key's position is returned. It
        // must be the replacement (9, 9), not the earlier (1, 1).
        QCOMPARE(item->getAnimationPosition(0), QPointF(9, 9));
        // A stored key frame clears the movement flag; a text always reports
        // movement.
        QCOMPARE(item->isMovementDetected(), type == O::OBJ_TEXTITEM);
    }
}

void TestDrawItemsKeyFrames::copyHasSameIdAndNoKeyFrames_data()
{
    QTest::addColumn<ObjType>("type");
    for (ObjType type : drawitemsAllTypes())
        QTest::newRow(qPrintable(kespCAnimationKeyFrames::typeString(type))) << type;
}

// A copy keeps identity and type but starts with an empty key-frame table, so whoever takes a copy
// has to add the key frames it needs.
void TestDrawItemsKeyFrames::copyHasSameIdAndNoKeyFrames()
{
    QFETCH(ObjType, type);
    std::unique_ptr<O> item(drawitemsMakeItem(type));
    item->addAnimationPosition(1000, QPointF(10, 10), QPointF(20, 20));
    item->addAnimationPosition(2000, QPointF(30, 10), QPointF(40, 20));

    // The caller owns the returned copy, hence the unique_ptr.
    std::unique_ptr<O> copy(item->getAnimationObject());
    QVERIFY(copy);
    QCOMPARE(copy->getId(), item->getId());
    QCOMPARE(copy->getType(), type);
    // The original would give (20, 10) here, half way between its keys; the null point shows that
    // the copy took none of them over.
    QCOMPARE(copy->getAnimationPosition(1500), QPointF(0, 0));
    QVERIFY(!drawitemsHasPosition(copy.get(), 1500));
    QVERIFY(!copy->getXmlInitResult());
    QVERIFY(!item->getXmlInitResult());

    kespCAnimationObjectGroup group;
    // A group cannot be copied this way and returns null, so code that copies arbitrary items has
    // to check the result.
    QVERIFY(group.getAnimationObject() == nullptr);
}

void TestDrawItemsKeyFrames::lineMovesByKeyFrames()
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* arrow = drawitemsMakeLine(O::OBJ_ARROW, QPointF(10, 10), QPointF(100, 50));
    // The scene takes ownership, so the arrow is held by a plain pointer and must not be deleted
    // here.
    scene.addItem(arrow);
    QCOMPARE(arrow->getCurrentPosition(), QPointF(10, 10));
    arrow->addAnimationPosition(0, QPointF(10, 10), QPointF(100, 50));
    arrow->addAnimationPosition(1000, QPointF(110, 10), QPointF(200, 50));

    arrow->moveToAnimationPosition(500);
    // The item is moved by the difference between the key-framed position and its start point:
    // (60, 10) - (10, 10) = (50, 0). getCurrentPosition() adds the two up again.
    QCOMPARE(arrow->pos(), QPointF(50, 0));
    QCOMPARE(arrow->getCurrentPosition(), QPointF(60, 10));
    // 1050 is past the last key but still within the 50 ms margin, so the line goes to the last
    // key: (110, 10) - (10, 10) = (100, 0).
    arrow->moveToAnimationPosition(1050);
    QCOMPARE(arrow->pos(), QPointF(100, 0));
    QCOMPARE(arrow->getCurrentPosition(), QPointF(110, 10));
    arrow->moveToAnimationPosition(1051);
    QCOMPARE(arrow->pos(), QPointF(100, 0));
    // The stroke itself stays in item coordinates.
    QCOMPARE(arrow->getStartPoint(), QPointF(10, 10));
}

void TestDrawItemsKeyFrames::lineEndKeyFramesOnlyWhenGiven()
{
    std::unique_ptr<kespCAnimationLineItem> line(drawitemsMakeLine(O::OBJ_LINE, QPointF(5, 5), QPointF(50, 5)));
    line->addAnimationPosition(100, QPointF(5, 5), QPointF(50, 5));
    // A null end point means that no end was given: the start gets a second key, the end does not.
    // An end lying exactly at the origin therefore cannot be key-framed.
    line->addAnimationPosition(200, QPointF(6, 6), QPointF(0, 0));
    QCOMPARE(line->endKeyFrames().count(), 1);
    QCOMPARE(line->startKeyFrames().count(), 2);
    // The end table holds just the key at 100, so its position also holds at 200.
    QCOMPARE(line->getAnimationPositionEnd(200), QPointF(50, 5));
    QCOMPARE(line->getCurrentPositionEnd(), QPointF(50, 5));
}

// Unlike other lines, a link gets new end points from its key frames instead of a new item
// position, because its two ends can move independently.
void TestDrawItemsKeyFrames::chainLinkTakesBothEnds()
{
    std::unique_ptr<kespCAnimationLineItem> link(new kespCAnimationLineItem(O::OBJ_CHAINLINE));
    link->setStartRect(QRectF(-20, -20, 40, 40));
    link->setStartPoint(QPointF(0, 0));
    link->setEndRect(QRectF(170, -30, 60, 60));
    link->setEndPoint(QPointF(200, 0));
    link->addAnimationPosition(0, QPointF(0, 0), QPointF(200, 0));
    link->addAnimationPosition(1000, QPointF(0, 100), QPointF(200, 100));

    link->moveToAnimationPosition(500);
    QCOMPARE(link->getStartPoint(), QPointF(0, 50));
    QCOMPARE(link->getEndPoint(), QPointF(200, 50));
    // Shortened to the outlines of the two shapes; never moved as an item.
    QCOMPARE(link->getDrawnStart(), QPointF(30, 50));
    // The drawn ends are pulled in by 30 and 45, which is three quarters of the rectangle widths
    // 40 and 60. The larger shape thus shortens its side more.
    QCOMPARE(link->getDrawnEnd(), QPointF(155, 50));
    QCOMPARE(link->pos(), QPointF(0, 0));
}

// Key frames of an ellipse hold the top-left corner of its rectangle, not its centre. The move is
// then limited by the edges of the scene the item is in.
void TestDrawItemsKeyFrames::ellipseMoveStaysInsideScene()
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* circle = drawitemsMakeEllipse(O::OBJ_CIRCLE, QPointF(100, 100), QPointF(140, 140));
    scene.addItem(circle);
    const QPointF start = circle->getCurrentPosition();
    QCOMPARE(start, QPointF(100, 100));
    circle->addAnimationPosition(0, start, QPointF());
    circle->addAnimationPosition(1000, QPointF(200, 120), QPointF());
    circle->addAnimationPosition(2000, QPointF(-100, 120), QPointF());

    circle->moveToAnimationPosition(1000);
    QCOMPARE(circle->getCurrentPosition(), QPointF(200, 120));
    // The circle is 40 wide, so its centre lies 20 right of and below the position: (200 + 20, 120
    // + 20).
    QCOMPARE(circle->getCenter(), QPointF(220, 140));

    // Far past the left edge: the bounding box stops with its left edge at 0.
    circle->moveToAnimationPosition(2000);
    const QRectF box = circle->getTransformedBoundingRect();
    // Unlimited, the centre would be at x = -100 + 20 = -80. It stops at half the width of the
    // transformed box, while y still follows the key: 120 + 20 = 140.
    QCOMPARE(circle->getCenter().x(), box.width() / 2.0);
    QCOMPARE(circle->getCenter().y(), 140.0);
    const QRectF sceneBox = circle->mapRectToScene(circle->boundingRect());
    // Mapping through the transform leaves rounding errors, and a relative comparison is of no use
    // against zero, so an absolute tolerance is used.
    QVERIFY(qAbs(sceneBox.left()) < 1e-9);

    // Outside any scene there are no edges to keep to.
    std::unique_ptr<kespCAnimationHighlightEllipse> loose(
        drawitemsMakeEllipse(O::OBJ_CIRCLE, QPointF(100, 100), QPointF(140, 140)));
    loose->addAnimationPosition(0, QPointF(-100, -100), QPointF());
    loose->moveToAnimationPosition(0);
    QCOMPARE(loose->getCurrentPosition(), QPointF(-100, -100));
}

void TestDrawItemsKeyFrames::shapeMovesByKeyFrames()
{
    QGraphicsScene scene(0, 0, 400, 300);
    auto* rect = new kespCAnimationObject(O::OBJ_RECT, QPointF(), QString(), 6);
    rect->setRect(20, 30, 50, 40);
    scene.addItem(rect);
    rect->addAnimationPosition(0, QPointF(20, 30), QPointF());
    rect->addAnimationPosition(1000, QPointF(120, 30), QPointF());
    rect->moveToAnimationPosition(250);
    // A quarter of the way: x = 20 + 0.25 * 100 = 45, which is 25 away from the rectangle's own
    // left edge at 20.
    QCOMPARE(rect->pos(), QPointF(25, 0));
    QCOMPARE(rect->getCurrentPosition(), QPointF(45, 30));
    // Outside the window the shape stays where it last was; jumping to the last key would have
    // given an offset of 100.
    rect->moveToAnimationPosition(5000);
    QCOMPARE(rect->pos(), QPointF(25, 0));
}

// The scale is the smaller of the width and height ratios, and the scaled picture is centred on
// the canvas.
void TestDrawItemsKeyFrames::mapping_data()
{
    QTest::addColumn<QSize>("origin");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<double>("scale");

    QTest::newRow("up 1.5") << QSize(1280, 720) << QSize(1920, 1080) << QPointF(640, 360) << QPointF(960, 540) << 1.5;
    // The ratios are 0.5 and 0.67, so 0.5 applies. The picture becomes 640 x 360, and the 120 rows
    // left over are split into 60 above and 60 below.
    QTest::newRow("down, letterboxed") << QSize(1280, 720) << QSize(640, 480) << QPointF(0, 0) << QPointF(0, 60)
                                       << 0.5;
    // The height ratio 2 wins over the width ratio 4; of the 400 columns 200 stay free, 100 on
    // each side.
    QTest::newRow("pillarboxed") << QSize(100, 100) << QSize(400, 200) << QPointF(0, 0) << QPointF(100, 0) << 2.0;
    // Centres are halved as integers: (50 - 101 / 2) * 2 + 202 / 2 = 101. With a real half of 50.5
    // the result would be 100.
    QTest::newRow("odd sizes, integer halves") << QSize(101, 101) << QSize(202, 202) << QPointF(50, 50)
                                               << QPointF(101, 101) << 2.0;
    // If a size has a zero or negative side, the point passes through unchanged with scale 1,
    // which also avoids dividing by zero.
    QTest::newRow("zero origin") << QSize(0, 720) << QSize(1920, 1080) << QPointF(3, 4) << QPointF(3, 4) << 1.0;
    QTest::newRow("invalid canvas") << QSize(1280, 720) << QSize(-1, -1) << QPointF(3, 4) << QPointF(3, 4) << 1.0;
    QTest::newRow("negative") << QSize(-5, 720) << QSize(1920, 1080) << QPointF(3, 4) << QPointF(3, 4) << 1.0;
}

void TestDrawItemsKeyFrames::mapping()
{
    QFETCH(QSize, origin);
    QFETCH(QSize, canvas);
    QFETCH(QPointF, point);
    QFETCH(QPointF, expected);
    QFETCH(double, scale);

    // Starts at a value that no row expects, so the comparison also proves that the scale is
    // written when the sizes are unusable.
    double s = 0;
    QCOMPARE(kespCAnimationKeyFrames::transformOriginToCanvas(point, origin, canvas, &s), expected);
    QCOMPARE(s, scale);

    kespCAnimationObject shape(O::OBJ_RECT, QPointF(), QString(), 6);
    QCOMPARE(shape.transformOriginToCanvas(point, origin, canvas), expected);
    // The shape remembers the scale of its last mapping, so this has to follow the call above.
    QCOMPARE(shape.getScale(), scale);
}

void TestDrawItemsKeyFrames::identifiers_data()
{
    QTest::addColumn<ObjType>("type");
    for (ObjType type : drawitemsAllTypes())
        QTest::newRow(qPrintable(kespCAnimationKeyFrames::typeString(type))) << type;
    // A row of its own, since identifiers() constructs the group directly instead of through
    // drawitemsMakeItem().
    QTest::newRow("group") << O::OBJ_OBJECT_GROUP;
}

void TestDrawItemsKeyFrames::identifiers()
{
    QFETCH(ObjType, type);
    std::unique_ptr<O> item(type == O::OBJ_OBJECT_GROUP ? new kespCAnimationObjectGroup : drawitemsMakeItem(type));
    // Eight digits of date, T, nine digits of time down to milliseconds, then a hyphen and the
    // type string. The fixed width is what lets identifiers sort as plain text.
    const QRegularExpression pattern(QStringLiteral("^(\\d{8})T(\\d{9})-(.+)$"));
    const QRegularExpressionMatch match = pattern.match(item->getId());
    QVERIFY2(match.hasMatch(), qPrintable(item->getId()));
    QCOMPARE(match.captured(3), kespCAnimationKeyFrames::typeString(type));
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1) + match.captured(2), QStringLiteral("yyyyMMddhhmmsszzz"));
    // The pattern accepts any digits; parsing them also rules out impossible values such as a
    // month 13.
    QVERIFY(stamp.isValid());
    QVERIFY(qAbs(stamp.msecsTo(QDateTime::currentDateTime())) < 60000);
}

void TestDrawItemsKeyFrames::identifiersSortByCreation()
{
    // Of one type, so that only the time stamp can order them.
    const QString first = kespCAnimationKeyFrames::makeId(O::OBJ_ARROW);
    // Two milliseconds guarantee a different time stamp for the second identifier.
    QThread::msleep(2);
    const QString second = kespCAnimationKeyFrames::makeId(O::OBJ_ARROW);
    QVERIFY2(first < second, qPrintable(first + " " + second));
    // Made within one millisecond, identifiers still differ and keep order.
    QStringList ids;
    for (int i = 0; i < 50; ++i)
        ids << kespCAnimationKeyFrames::makeId(O::OBJ_CHAINCIRCLE);
    // Comparing neighbours is enough: if each is smaller than the next, all 50 are distinct and in
    // order.
    for (int i = 1; i < ids.size(); ++i)
        QVERIFY2(ids[i - 1] < ids[i], qPrintable(ids[i - 1] + " / " + ids[i]));
}

void TestDrawItemsKeyFrames::typeStrings()
{
    // The numeric values are pinned together with the names, so renumbering or renaming a type
    // fails here. Both directions of the conversion are checked.
    const QList<QPair<int, QString>> table = {
        {0, "OBJ_LINE"},        {1, "OBJ_CURVE"},           {2, "OBJ_SNAKELINE"},    {3, "OBJ_CHAINLINE"},
        {4, "OBJ_CHAINLINE_SMALL"}, {5, "OBJ_ARROW"},       {6, "OBJ_CURVEARROW"},   {7, "OBJ_SNAKEARROW"},
        {20, "OBJ_RECT"},       {21, "OBJ_POLYGON"},        {22, "OBJ_NAMEITEM"},    {23, "OBJ_TEXTITEM"},
        {30, "OBJ_CIRCLE"},     {31, "OBJ_HIGHLIGHTELLIPSE"}, {32, "OBJ_HIGHLIGHTSPOT"}, {33, "OBJ_SPOT"},
        {34, "OBJ_CHAINELLIPSE"}, {35, "OBJ_CHAINCIRCLE"},  {40, "OBJ_PLAYERMOVE"},  {98, "OBJ_OBJECT_GROUP"}};
    for (const auto& entry : table) {
        QCOMPARE(kespCAnimationKeyFrames::typeString(O::OBJECTTYPE(entry.first)), entry.second);
        QCOMPARE(int(kespCAnimationKeyFrames::typeForString(entry.second)), entry.first);
    }
    // 8 lies in the gap after the line types, so it has no name. The lookup by name is
    // case-sensitive.
    QCOMPARE(kespCAnimationKeyFrames::typeString(O::OBJECTTYPE(8)), QStringLiteral("OBJ_UNDEFINED"));
    QCOMPARE(kespCAnimationKeyFrames::typeForString(QStringLiteral("obj_line")), O::OBJ_UNDEFINED);

    // Each class answers for its own types only.
    kespCAnimationLineItem line(O::OBJ_LINE);
    // The shared table does know OBJ_CIRCLE; the undefined result comes from the line class
    // restricting itself to line types.
    QCOMPARE(line.getTypeForString(QStringLiteral("OBJ_CIRCLE")), O::OBJ_UNDEFINED);
    QCOMPARE(line.getTypeForString(QStringLiteral("OBJ_SNAKEARROW")), O::OBJ_SNAKEARROW);
    kespCAnimationObject shape(O::OBJ_RECT, QPointF(), QString(), 6);
    QCOMPARE(shape.getTypeForString(QStringLiteral("OBJ_LINE")), O::OBJ_UNDEFINED);
    QCOMPARE(shape.getTypeForString(QStringLiteral("OBJ_TEXTITEM")), O::OBJ_TEXTITEM);
    // An ellipse may be built with the player-move type, yet that type is not one of its own, so
    // neither conversion recognises it.
    kespCAnimationHighlightEllipse outline(O::OBJ_PLAYERMOVE, false);
    QCOMPARE(outline.getStringForType(), QStringLiteral("OBJ_UNDEFINED"));
    QCOMPARE(outline.getTypeForString(QStringLiteral("OBJ_PLAYERMOVE")), O::OBJ_UNDEFINED);
    QCOMPARE(outline.getTypeForString(QStringLiteral("OBJ_CHAINCIRCLE")), O::OBJ_CHAINCIRCLE);
}

void TestDrawItemsKeyFrames::debugListing()
{
    std::unique_ptr<kespCAnimationLineItem> arrow(drawitemsMakeLine(O::OBJ_ARROW, QPointF(1, 1), QPointF(9, 9)));
    arrow->addAnimationPosition(1500, QPointF(10.5, 1234567.0), QPointF());
    // Added after the later key, and without an end point, so the listing should hold start keys
    // alone.
    arrow->addAnimationPosition(1000, QPointF(10, 10), QPointF());
    QString text;
    QTextStream stream(&text);
    // The second argument is subtracted from the key times: 1000 and 1500 are listed as 0 and 500.
    arrow->generateDebugOutput(&stream, 1000);
    // The stream buffers its output, so the string may be incomplete before the flush.
    stream.flush();
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.takeFirst(), QStringLiteral("DEBUG OUTPUT FOR OBJ_ARROW: ") + arrow->getId());
    // Sorting makes the check independent of the order in which the keys are listed. The header
    // line, which contains the identifier, was taken off before.
    lines.sort();
    // QTextStream writes six significant digits by default, so 1234567 appears as 1.23457e+06.
    QCOMPARE(lines, QStringList({QStringLiteral("0; 10; 10;"), QStringLiteral("500; 10.5; 1.23457e+06;")}));
}

KESP_TEST_MAIN(TestDrawItemsKeyFrames)
#include "test_drawitems_keyframes.moc"
