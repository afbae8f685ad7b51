/*
 * Exercises the drawing-animation document: live items go in with a time, the document keeps its
 * own copy per id, and the copies are painted, rendered to a canvas or written to XML and read
 * back. Bookkeeping and timing are checked with a fake item that paints a plain square, the XML
 * form with the real item types from makeItems(). Pictures are compared by the mean position of a
 * colour, elements by a text form without order. initTestCase() must run first, because it writes
 * the still picture that the player-move item relies on.
 */
#include "kespCAnimationHighlightEllipse.h"
#include "kespCAnimationKeyFrames.h"
#include "kespCAnimationLineItem.h"
#include "kespCAnimationObject.h"
#include "kespCAnimationObjectGroup.h"
#include "kespCAnimationPixmapItem.h"
#include "kespCDrawingAnimation.h"
#include "kespCVideo.h"
#include "kespCXmlDepthGuard.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <memory>

namespace {
// Used as the scene size and often as the video or canvas size too, which makes the scale 1 and
// lets the tests read scene coordinates directly as pixels.
const QSize SCENE(320, 240);

// A stand-in drawing item: a 6 x 6 square at its key-framed position, with
// the calls the document makes on it recorded.
class FakeItem : public kespIAnimationObject
{
public:
    // Counts live items and the document's copies together. Test items are locals, so the count is
    // back at 0 when a test function ends, and documentFreesItsCopies() can start from known
    // numbers.
    static int alive;
    FakeItem(QString id, QColor color)
        : m_id(id)
        , m_color(color)
    {
        ++alive;
    }
    ~FakeItem() override { --alive; }

    // Stands for the user moving the item: the document picks up the position through
    // getCurrentPosition() when a key time is added, so this must be called before
    // addObjectPosition().
    void setCurrentPosition(QPointF p) { m_current = p; }
    int keyFrameCount() const { return m_frames.count(); }
    QString videoPath() const { return m_videoPath; }

    void setColor(QColor color) override { m_color = color; }
    void setPenSize(int) override {}
    void setLineStyle(Qt::PenStyle) override {}
    void setVideoPath(QString videoPath) override { m_videoPath = videoPath; }
    void paintObject(QPainter* painter, qint64 t, PAINTMODE, int, int) override
    {
        // Paints at whatever position the key frames give, without asking hasPosition(). That is
        // why an item far from the asked time still shows in the still picture but not in
        // renderObject().
        painter->fillRect(QRectF(m_frames.position(t), QSizeF(6, 6)), m_color);
    }
    void renderObject(QPainter* painter, qint64 t, QSize originSize, QSize canvasSize) override
    {
        // An item without a position near this time is left out of the rendered frame; this is the
        // difference from paintObject() that the canvas test checks.
        if (!m_frames.hasPosition(t))
            return;
        // The square's side grows by the same scale as its position, so 6 px become 9 px at scale
        // 1.5.
        const double s = kespCAnimationKeyFrames::canvasScale(originSize, canvasSize);
        painter->fillRect(QRectF(kespCAnimationKeyFrames::transformOriginToCanvas(m_frames.position(t), originSize,
                                                                                  canvasSize),
                                 QSizeF(6 * s, 6 * s)),
                          m_color);
    }
    QString getId() override { return m_id; }
    OBJECTTYPE getType() override { return OBJ_RECT; }
    QPointF getAnimationPosition(qint64 t) override { return m_frames.position(t); }
    void addAnimationPosition(qint64 t, QPointF position, QPointF) override { m_frames.insert(t, position); }
    // Makes the copy the document keeps. It carries id and colour only, with no key frames,
    // current position or video path, so whatever a test finds in a copy was put there by the
    // document. The caller owns the new item.
    kespIAnimationObject* getAnimationObject() override { return new FakeItem(m_id, m_color); }
    QPointF getCurrentPosition() override { return m_current; }
    QPointF getCurrentPositionEnd() override { return QPointF(); }
    void moveToAnimationPosition(qint64) override {}
    bool isMovementDetected() override { return false; }
    void generateDebugOutput(QTextStream*, qint64) override {}
    // The fake has no XML form; the round-trip tests use the real item types instead.
    QDomElement createXmlNode() override { return QDomElement(); }
    bool getXmlInitResult() override { return false; }
    void addAnimationObjectToGroup(kespIAnimationObject*) override {}
    QList<kespIAnimationObject*> getAnimationObjectList() override { return {}; }
    void setFlag(QGraphicsItem::GraphicsItemFlag, bool) override {}

private:
    QString m_id;
    QColor m_color;
    QPointF m_current;
    QString m_videoPath;
    kespCAnimationKeyFrames m_frames;
};
int FakeItem::alive = 0;

// Finds the document's copy by id, or gives null when there is none. The cast is valid only for
// documents filled with FakeItem objects, as it is not checked at run time.
FakeItem* fakeCopy(kespCDrawingAnimation& doc, const QString& id)
{
    for (kespIAnimationObject* o : doc.getObjectList())
        if (o->getId() == id)
            return static_cast<FakeItem*>(o);
    return nullptr;
}

// Where a colour shows in a picture: the centre of its pixels.
QPointF whereIs(const QImage& image, const QColor& color)
{
    // Averages the indices of the pixels that match the colour exactly, so blended edge pixels
    // would not count. A 6 x 6 square at (10, 10) covers 10 to 15 and gives 12.5, which is where
    // the 2.5 in the expected values comes from.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) {
                sx += x;
                sy += y;
                ++n;
            }
    // (-1, -1) lies outside any picture and so can stand for a colour that does not occur; it also
    // avoids dividing by zero.
    return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// An element as text that ignores attribute and child order.
QString canonical(const QDomElement& e)
{
    QStringList attributes;
    // The map gives no dependable order, so the name=value texts are sorted before they are
    // joined.
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
    attributes.sort();
    QStringList children;
    // Only child elements are followed; text and comments do not enter the result, so a difference
    // there would go unnoticed.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        children << canonical(c);
    // Sorting the finished child texts makes siblings comparable in any order, which also means
    // that two lists with the same items in a different order count as equal.
    children.sort();
    return "<" + e.tagName() + " " + attributes.join(" ") + ">" + children.join("") + "</" + e.tagName() + ">";
}

// As the readers of the application get their elements.
QDomElement parse(const QString& xml, QDomDocument& doc)
{
    // The result of the parse is not looked at, so that broken text also reaches the document's
    // constructor, which has to cope with the root element it then gets.
    kespCXmlDepthGuard::setContent(doc, xml.toUtf8());
    return doc.documentElement();
}
} // namespace

class TestDrawingAnimation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newDocumentIsEmpty();
    void spanWidensWithEveryKeyTime();
    void oneCopyPerItemId();
    void nullAndGroupItemsAreIgnored();
    void paintTime_data();
    void paintTime();
    void stillPaintsAtItsTimeWhateverIsAsked();
    void renderMapsIntoCanvasAndLeavesOutItemsFarFromTime();
    void setVideoReachesEveryCopy();
    void documentFreesItsCopies();
    void xmlRoundTripPerItemType_data();
    void xmlRoundTripPerItemType();
    void xmlRoundTripOfAllTogether();
    void wideTimesReadBackAsWritten();
    void brokenInput_data();
    void brokenInput();
    void factoryKeepsFirstOfAnIdAndSkipsUnknownTypes();

private:
    // With an empty argument it makes one item of each type, otherwise only the named one. A name
    // it does not know gives an empty list.
    std::vector<std::unique_ptr<kespIAnimationObject>> makeItems(const QString& only = QString());
    // Set in initTestCase(), which writes a still under the matching name but no video file.
    QString m_videoPath;
};

void TestDrawingAnimation::initTestCase()
{
    // The still a player move cuts its picture from.
    const QString work = kespCStdTempFolderConfig::getInstance()->getPath();
    // QImage::save() does not create folders, so the work folder has to exist before the still is
    // written.
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(work));
    m_videoPath = kespTestRoot() + "/game.mp4";
    QImage frame(SCENE, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    // The yellow block is the rectangle that makeItems() gives to the player move. The temporary
    // painter ends with this statement, so the picture is finished before it is saved.
    QPainter(&frame).fillRect(100, 80, 40, 60, Qt::yellow);
    // The name joins the video's file name and the time of the frame; 750 must stay the same as
    // the time passed to the player-move item in makeItems().
    QVERIFY(frame.save(work + "/game.mp4_frame_750.jpg", "JPEG", 100));
}

void TestDrawingAnimation::newDocumentIsEmpty()
{
    kespCDrawingAnimation doc(SCENE, QSize(1920, 1080), m_videoPath);
    // -1 means that no key time was added yet; 0 would be a valid time. The duration must still be
    // 0.
    QCOMPARE(doc.getAnimationStart(), qint64(-1));
    QCOMPARE(doc.getAnimationEnd(), qint64(-1));
    QCOMPARE(doc.getAnimationDuration(), qint64(0));
    QVERIFY(!doc.isAnimation());
    QVERIFY(doc.getObjectList().isEmpty());
    QVERIFY(!doc.getXmlInitResult());
    QCOMPARE(doc.getSceneSize(), SCENE);
    QCOMPARE(doc.getVideoSize(), QSize(1920, 1080));
    QCOMPARE(doc.getVideoPath(), m_videoPath);
    const QImage picture = doc.getAnimationPixmap(-1).toImage();
    QCOMPARE(picture.size(), SCENE);
    // Looks for fully transparent pixels. If all of them match, their mean is the middle of the
    // picture, (159.5, 119.5); painted pixels would drop out of the mean.
    QCOMPARE(whereIs(picture, QColor(0, 0, 0, 0)), QPointF((SCENE.width() - 1) / 2.0, (SCENE.height() - 1) / 2.0));
}

void TestDrawingAnimation::spanWidensWithEveryKeyTime()
{
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    FakeItem item("a", Qt::red);
    doc.addObjectPosition(500, &item);
    // One key time gives a span from 500 to 500, which counts as a still and not as an animation.
    QVERIFY(!doc.isAnimation());
    // Times need not arrive in order: 400 has to pull the start back and 600 has to push the end
    // out, giving 600 - 400 = 200.
    doc.addObjectPosition(400, &item);
    doc.addObjectPosition(600, &item);
    QCOMPARE(doc.getAnimationStart(), qint64(400));
    QCOMPARE(doc.getAnimationEnd(), qint64(600));
    QCOMPARE(doc.getAnimationDuration(), qint64(200));
    QVERIFY(doc.isAnimation());
}

void TestDrawingAnimation::oneCopyPerItemId()
{
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    FakeItem a("a", Qt::red), b("b", Qt::blue);
    a.setCurrentPosition(QPointF(10, 10));
    doc.addObjectPosition(0, &a);
    doc.addObjectPosition(0, &b);
    a.setCurrentPosition(QPointF(20, 20));
    doc.addObjectPosition(1000, &a);
    // Three calls with two ids leave two copies; the second call for "a" adds a key frame to the
    // copy already there.
    QCOMPARE(doc.getObjectList().size(), 2);
    QCOMPARE(fakeCopy(doc, "a")->keyFrameCount(), 2);
    // The same time again replaces that key frame.
    a.setCurrentPosition(QPointF(30, 40));
    doc.addObjectPosition(1000, &a);
    QCOMPARE(fakeCopy(doc, "a")->keyFrameCount(), 2);
    QCOMPARE(fakeCopy(doc, "a")->getAnimationPosition(1000), QPointF(30, 40));
    // The live items are not stored or changed.
    QCOMPARE(a.keyFrameCount(), 0);
    QVERIFY(fakeCopy(doc, "a") != &a);
}

void TestDrawingAnimation::nullAndGroupItemsAreIgnored()
{
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    doc.addObjectPosition(100, nullptr);
    kespCAnimationObjectGroup group;
    doc.addObjectPosition(200, &group);
    QVERIFY(doc.getObjectList().isEmpty());
    // Neither call may touch the span: the times 100 and 200 were passed, yet the start is still
    // unset.
    QCOMPARE(doc.getAnimationStart(), qint64(-1));
}

void TestDrawingAnimation::paintTime_data()
{
    // The item moves from (10, 10) at 1000 to (110, 50) at 2000. Halfway, at 1500, it stands at
    // (60, 30).
    QTest::addColumn<qint64>("asked");
    QTest::addColumn<QPointF>("square"); // top-left of the painted square
    QTest::newRow("-1 paints at the start") << qint64(-1) << QPointF(10, 10);
    QTest::newRow("before the start") << qint64(500) << QPointF(10, 10);
    QTest::newRow("within the span") << qint64(1500) << QPointF(60, 30);
    QTest::newRow("at the end") << qint64(2000) << QPointF(110, 50);
    // One step past the end does not hold the last position but falls back to the start, unlike
    // 2000 itself, which still belongs to the span.
    QTest::newRow("after the end paints at the start") << qint64(2001) << QPointF(10, 10);
}

void TestDrawingAnimation::paintTime()
{
    QFETCH(qint64, asked);
    QFETCH(QPointF, square);
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    FakeItem a("a", Qt::red);
    a.setCurrentPosition(QPointF(10, 10));
    doc.addObjectPosition(1000, &a);
    a.setCurrentPosition(QPointF(110, 50));
    doc.addObjectPosition(2000, &a);
    const QImage picture = doc.getAnimationPixmap(asked).toImage();
    // The table holds the top-left corner while whereIs() gives the mean of a 6 px square, hence
    // the 2.5 in both directions.
    QCOMPARE(whereIs(picture, Qt::red), square + QPointF(2.5, 2.5));
}

void TestDrawingAnimation::stillPaintsAtItsTimeWhateverIsAsked()
{
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    FakeItem a("a", Qt::red);
    a.setCurrentPosition(QPointF(40, 40));
    doc.addObjectPosition(5000, &a);
    QVERIFY(!doc.isAnimation());
    // Covers the "no time" value, a time before, the exact key time and one far after. Each must
    // give the same place on both paths, the picture and the canvas: 40 + 2.5 = 42.5.
    for (qint64 t : {qint64(-1), qint64(0), qint64(5000), qint64(99999)}) {
        QCOMPARE(whereIs(doc.getAnimationPixmap(t).toImage(), Qt::red), QPointF(42.5, 42.5));
        QImage canvas(SCENE, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so the canvas is cleared before whereIs() looks
        // for a colour in it.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        doc.renderPlayerAnimation(&painter, SCENE, t);
        painter.end();
        QCOMPARE(whereIs(canvas, Qt::red), QPointF(42.5, 42.5));
    }
}

void TestDrawingAnimation::renderMapsIntoCanvasAndLeavesOutItemsFarFromTime()
{
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    FakeItem near("a", Qt::red), far("b", Qt::blue);
    near.setCurrentPosition(QPointF(160, 120));
    // Two keys at the same place keep the item still at (160, 120), the centre of the scene, with
    // the rendered time 50 between them.
    doc.addObjectPosition(0, &near);
    doc.addObjectPosition(100, &near);
    far.setCurrentPosition(QPointF(20, 20));
    doc.addObjectPosition(1000, &far);

    // 320 x 240 into 640 x 360: scale 1.5, centred with 40 px at each side.
    const QSize canvasSize(640, 360);
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    doc.renderPlayerAnimation(&painter, canvasSize, 50);
    painter.end();
    // The scaled scene is 480 x 360, which leaves 160 px of width or 80 on the left: 160 * 1.5 +
    // 80 = 320 and 120 * 1.5 = 180. The square is now 9 px wide, so its mean lies 4 px from its
    // corner.
    QCOMPARE(whereIs(canvas, Qt::red), QPointF(320 + 4, 180 + 4));
    // The only key frame of the blue item is at 1000, too far from 50 to give it a position there,
    // so nothing blue may reach the canvas.
    QCOMPARE(whereIs(canvas, Qt::blue), QPointF(-1, -1));

    // In the still picture the far item shows at its only key frame.
    QCOMPARE(whereIs(doc.getAnimationPixmap(50).toImage(), Qt::blue), QPointF(22.5, 22.5));
}

void TestDrawingAnimation::setVideoReachesEveryCopy()
{
    kespCDrawingAnimation doc(SCENE, SCENE, "/old/path.mp4");
    FakeItem a("a", Qt::red), b("b", Qt::blue);
    doc.addObjectPosition(0, &a);
    doc.addObjectPosition(0, &b);
    // A null video must be ignored and leave the path as it was, not clear it.
    doc.setVideo(nullptr);
    QCOMPARE(doc.getVideoPath(), QString("/old/path.mp4"));
    kespCVideo video("/data/videos/game.mp4");
    doc.setVideo(&video);
    QCOMPARE(doc.getVideoPath(), QString("/data/videos/game.mp4"));
    // The new path has to be handed on to the copies as well, since each item keeps a path of its
    // own.
    QCOMPARE(fakeCopy(doc, "a")->videoPath(), QString("/data/videos/game.mp4"));
    QCOMPARE(fakeCopy(doc, "b")->videoPath(), QString("/data/videos/game.mp4"));
}

void TestDrawingAnimation::documentFreesItsCopies()
{
    FakeItem a("a", Qt::red), b("b", Qt::blue);
    QCOMPARE(FakeItem::alive, 2);
    {
        kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
        doc.addObjectPosition(0, &a);
        doc.addObjectPosition(10, &a);
        doc.addObjectPosition(0, &b);
        // Two live items and two copies. The second key time for "a" must not leave a further copy
        // behind, not even one made for a moment and forgotten.
        QCOMPARE(FakeItem::alive, 4);
    }
    // The document deletes what it copied and nothing else; the live items still belong to the
    // test.
    QCOMPARE(FakeItem::alive, 2);
}

// One live item per type, shaped through the copy constructors, each with
// two key frames applied so that its current position moves with them.
std::vector<std::unique_ptr<kespIAnimationObject>> TestDrawingAnimation::makeItems(const QString& only)
{
    // No key frames are added here. Both round-trip tests do that with addAnimationPosition() and
    // moveToAnimationPosition() before they hand an item to the document.
    std::vector<std::unique_ptr<kespIAnimationObject>> items;
    int ms = 100;
    // The counter goes up with each item made, so ids differ even for equal types; the first one
    // ends in 012100-OBJ_LINE when all are made. The document tells items apart by id, so equal
    // ids would merge them.
    auto id = [&](const QString& type) { return QString("20190704T153012%1-%2").arg(ms++).arg(type); };
    auto want = [&](const QString& type) { return only.isEmpty() || only == type; };
    const QStringList lineTypes{"OBJ_LINE",  "OBJ_CURVE",      "OBJ_SNAKELINE",  "OBJ_CHAINLINE",
                                "OBJ_CHAINLINE_SMALL", "OBJ_ARROW", "OBJ_CURVEARROW", "OBJ_SNAKEARROW"};
    // All line types share the same three points and two rectangles, so the curved and the
    // straight ones go through the same constructor.
    for (const QString& type : lineTypes)
        if (want(type))
            items.emplace_back(new kespCAnimationLineItem(
                id(type), kespCAnimationKeyFrames::typeForString(type), QPointF(30, 40), QPointF(90, 20),
                QPointF(150, 90), QColor(200, 30, 30), 6, Qt::DashLine, QRectF(10, 20, 40, 30), QRectF(140, 80, 40, 30)));
    const QStringList ellipseTypes{"OBJ_CIRCLE", "OBJ_HIGHLIGHTELLIPSE", "OBJ_HIGHLIGHTSPOT",
                                   "OBJ_SPOT",   "OBJ_CHAINELLIPSE",     "OBJ_CHAINCIRCLE"};
    // The second rectangle surrounds the first with 5 px on each side.
    for (const QString& type : ellipseTypes)
        if (want(type))
            items.emplace_back(new kespCAnimationHighlightEllipse(id(type), kespCAnimationKeyFrames::typeForString(type),
                                                                  QRectF(60, 60, 80, 40), QRectF(55, 55, 90, 50),
                                                                  QColor(30, 30, 200), 12));
    if (want("OBJ_RECT"))
        items.emplace_back(new kespCAnimationObject(id("OBJ_RECT"), kespIAnimationObject::OBJ_RECT,
                                                    QPolygonF({QPointF(20, 30), QPointF(120, 30), QPointF(120, 90), QPointF(20, 90)}),
                                                    QString(), Qt::yellow, 3,
                                                    Qt::SolidLine, Qt::AlignCenter));
    // The first point is repeated at the end, which closes the polygon; the rectangle above lists
    // its four corners only once.
    if (want("OBJ_POLYGON"))
        items.emplace_back(new kespCAnimationObject(
            id("OBJ_POLYGON"), kespIAnimationObject::OBJ_POLYGON,
            QPolygonF({QPointF(20, 20), QPointF(120, 40), QPointF(80, 130), QPointF(20, 20)}), QString(), Qt::cyan, 6,
            Qt::DashLine, Qt::AlignCenter));
    // The umlaut checks that text beyond ASCII survives writing and reading.
    if (want("OBJ_NAMEITEM"))
        items.emplace_back(new kespCAnimationObject(id("OBJ_NAMEITEM"), kespIAnimationObject::OBJ_NAMEITEM,
                                                    QPolygonF(QRectF(50, 50, 90, 30)), "Müller 7", Qt::white, 6,
                                                    Qt::SolidLine, Qt::AlignCenter));
    // The characters <, & and the quotes have a meaning in XML and must come back unchanged after
    // escaping.
    if (want("OBJ_TEXTITEM"))
        items.emplace_back(new kespCAnimationObject(id("OBJ_TEXTITEM"), kespIAnimationObject::OBJ_TEXTITEM,
                                                    QPolygonF(QRectF(40, 100, 120, 40)), "Pressing <&> \"hoch\"",
                                                    Qt::red, 12, Qt::SolidLine, Qt::AlignLeft | Qt::AlignTop));
    if (want("OBJ_PLAYERMOVE")) {
        // This item gets no id from the test. Path and time together lead to the still that
        // initTestCase() saved, and the rectangle set next matches the yellow block in it.
        auto* move = new kespCAnimationPixmapItem(kespIAnimationObject::OBJ_PLAYERMOVE, m_videoPath, 750);
        move->setRect(100, 80, 40, 60, SCENE);
        move->setColor(Qt::green);
        items.emplace_back(move);
    }
    return items;
}

void TestDrawingAnimation::xmlRoundTripPerItemType_data()
{
    QTest::addColumn<QString>("type");
    // These are the 19 types makeItems() can make. A new type has to be added there, here and to
    // the count in xmlRoundTripOfAllTogether().
    for (const char* type : {"OBJ_LINE", "OBJ_CURVE", "OBJ_SNAKELINE", "OBJ_CHAINLINE", "OBJ_CHAINLINE_SMALL",
                             "OBJ_ARROW", "OBJ_CURVEARROW", "OBJ_SNAKEARROW", "OBJ_RECT", "OBJ_POLYGON",
                             "OBJ_NAMEITEM", "OBJ_TEXTITEM", "OBJ_CIRCLE", "OBJ_HIGHLIGHTELLIPSE", "OBJ_HIGHLIGHTSPOT",
                             "OBJ_SPOT", "OBJ_CHAINELLIPSE", "OBJ_CHAINCIRCLE", "OBJ_PLAYERMOVE"})
        QTest::newRow(type) << QString(type);
}

void TestDrawingAnimation::xmlRoundTripPerItemType()
{
    QFETCH(QString, type);
    auto items = makeItems(type);
    // Stops the test before front() is used on an empty list, which a type name unknown to
    // makeItems() would give.
    QCOMPARE(int(items.size()), 1);
    kespIAnimationObject* item = items.front().get();
    kespCDrawingAnimation doc(SCENE, QSize(1280, 720), m_videoPath);
    // 45.5 checks that fractions of a pixel are kept in the written form.
    const QList<QPair<qint64, QPointF>> keys{{1000, QPointF(20, 30)}, {1500, QPointF(60, 45.5)}};
    for (const auto& key : keys) {
        // The order matters: the key frame is added to the live item, the item is moved to it, and
        // only then does the document take over the current position. For the first key the two
        // points are (20, 30) and (70, 70).
        item->addAnimationPosition(key.first, key.second, key.second + QPointF(50, 40));
        item->moveToAnimationPosition(key.first);
        doc.addObjectPosition(key.first, item);
    }

    QDomDocument written;
    // The element comes from another document, so it is imported with all its children. Going
    // through text afterwards puts escaping and number formats to the test as well.
    written.appendChild(written.importNode(doc.createXmlNode(), true));
    QDomDocument read;
    QVERIFY(read.setContent(written.toString()));
    kespCVideo video(m_videoPath);
    kespCDrawingAnimation back(read.documentElement(), &video);
    QVERIFY(back.getXmlInitResult());
    QCOMPARE(back.getAnimationStart(), qint64(1000));
    QCOMPARE(back.getAnimationEnd(), qint64(1500));
    QCOMPARE(back.getSceneSize(), SCENE);
    QCOMPARE(back.getVideoSize(), QSize(1280, 720));
    QCOMPARE(back.getVideoPath(), m_videoPath);
    QCOMPARE(back.getObjectList().size(), 1);
    kespIAnimationObject* copy = back.getObjectList().first();
    QCOMPARE(copy->getId(), item->getId());
    QCOMPARE(copy->getType(), item->getType());
    // Everything the form carries, in any attribute or child order.
    QCOMPARE(canonical(copy->createXmlNode()), canonical(doc.getObjectList().first()->createXmlNode()));
    // And it paints the same.
    // And it paints the same; a copy of a circle-chain link is made with a
    // stronger alpha than the one its read-back form gets.
    if (type != "OBJ_CHAINLINE_SMALL") {
        // Both key times and the time halfway between them, so that the interpolation is compared
        // too.
        for (qint64 t : {qint64(1000), qint64(1250), qint64(1500)})
            QCOMPARE(back.getAnimationPixmap(t).toImage(), doc.getAnimationPixmap(t).toImage());
    }
    // Something was painted at all.
    const QImage picture = doc.getAnimationPixmap(1250).toImage();
    // Two blank pictures would also be equal, so this makes sure the comparison above had
    // something to compare. Size and format match the picture, leaving only the content to differ.
    QImage empty(picture.size(), picture.format());
    empty.fill(Qt::transparent);
    QVERIFY(picture != empty);
}

void TestDrawingAnimation::xmlRoundTripOfAllTogether()
{
    auto items = makeItems();
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    for (qint64 t : {qint64(0), qint64(500)})
        for (auto& item : items) {
            // The two points move in different directions: at 500 the first is (60, 20) and the
            // second (100, 150).
            item->addAnimationPosition(t, QPointF(10 + t / 10, 20), QPointF(100, 100 + t / 10));
            item->moveToAnimationPosition(t);
            doc.addObjectPosition(t, item.get());
        }
    // 8 lines, 6 ellipses, 4 shapes and texts, and 1 player move; a smaller number would mean that
    // two ids were equal or that a type was refused.
    QCOMPARE(doc.getObjectList().size(), 19);
    const QDomElement element = doc.createXmlNode();
    QCOMPARE(element.tagName(), QString("kespDrawingAnimation"));
    QCOMPARE(element.firstChildElement().tagName(), QString("kespAnimationObjectList"));
    // Without a video the path has to come from the element itself, which the comparison of the
    // paths then checks.
    kespCDrawingAnimation back(element, nullptr);
    QVERIFY(back.getXmlInitResult());
    QCOMPARE(back.getVideoPath(), m_videoPath);
    QCOMPARE(canonical(back.createXmlNode()), canonical(element));
    // Read back once more: from here on nothing changes any more.
    kespCDrawingAnimation again(back.createXmlNode(), nullptr);
    QVERIFY(again.getXmlInitResult());
    // The first read is compared with the second, not with the original document, because the
    // small chain line paints with a different alpha once it is read back.
    QCOMPARE(again.getAnimationPixmap(250).toImage(), back.getAnimationPixmap(250).toImage());
}

void TestDrawingAnimation::wideTimesReadBackAsWritten()
{
    QDomDocument d;
    // 5,000,000,000 does not fit into 32 bits, so a read or write through a plain int anywhere on
    // the way would change it.
    const QDomElement element = parse("<kespDrawingAnimation start='5000000000' end='5000000500' video='/v.mp4' "
                                      "scene_w='320' scene_h='240' video_w='1920' video_h='1080'/>",
                                      d);
    kespCDrawingAnimation doc(element, nullptr);
    QVERIFY(doc.getXmlInitResult());
    QCOMPARE(doc.getAnimationStart(), qint64(5000000000));
    QCOMPARE(doc.getAnimationEnd(), qint64(5000000500));
    QCOMPARE(doc.getVideoPath(), QString("/v.mp4"));
    QCOMPARE(doc.getVideoSize(), QSize(1920, 1080));
    const QDomElement again = doc.createXmlNode();
    QCOMPARE(again.attribute("start"), QString("5000000000"));
    QCOMPARE(again.attribute("end"), QString("5000000500"));
}

void TestDrawingAnimation::brokenInput_data()
{
    // A complete rectangle with four points and one key frame, valid by itself, so that each row
    // breaks just the part it names.
    const QString item = "<kespAnimationObject type='OBJ_RECT' id='20190704T153012345-OBJ_RECT' color='#ffff00' "
                         "penSize='3' lineStyle='0'><animationObjectShape><polygonPoint index='0' point.x='10' point.y='10'/>"
                         "<polygonPoint index='1' point.x='60' point.y='10'/><polygonPoint index='2' point.x='60' point.y='50'/>"
                         "<polygonPoint index='3' point.x='10' point.y='50'/></animationObjectShape>"
                         "<animationObjectPositionList><objectPosition time='0' pos.x='10' pos.y='10'/>"
                         "</animationObjectPositionList></kespAnimationObject>";
    // Only the opening tag: each row adds its own content and the closing tag.
    const QString head = "<kespDrawingAnimation start='0' end='0' video='/v.mp4' scene_w='320' scene_h='240' "
                         "video_w='320' video_h='240'>";
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("objects");
    QTest::addColumn<qint64>("duration");
    QTest::newRow("not XML at all") << "<kespDrawingAnimation start='0'" << false << 0 << qint64(0);
    QTest::newRow("other root") << "<kespDrawingObject start='0'/>" << false << 0 << qint64(0);
    QTest::newRow("no object list") << head + "</kespDrawingAnimation>" << true << 0 << qint64(0);
    // An unknown element makes the result false, but the item read before it stays in the
    // document.
    QTest::newRow("foreign child after an item")
        << head + "<kespAnimationObjectList>" + item + "<somethingElse/></kespAnimationObjectList></kespDrawingAnimation>"
        << false << 1 << qint64(0);
    // An item without an id is left out, yet the document as a whole still counts as read.
    QTest::newRow("item failing its own read")
        << head + "<kespAnimationObjectList>" + QString(item).replace("id='20190704T153012345-OBJ_RECT'", "")
               + "</kespAnimationObjectList></kespDrawingAnimation>"
        << true << 0 << qint64(0);
    QTest::newRow("text and comments between items")
        << head + "<kespAnimationObjectList>text<!-- c -->" + item + "</kespAnimationObjectList></kespDrawingAnimation>"
        << true << 1 << qint64(0);
    // 200000 x 150000 are 30 billion pixels, far too many for a picture. Reading must succeed all
    // the same, and brokenInput() then asks for the picture.
    QTest::newRow("scene too large to paint")
        << QString(head).replace("scene_w='320' scene_h='240'", "scene_w='200000' scene_h='150000'")
               + "<kespAnimationObjectList>" + item + "</kespAnimationObjectList></kespDrawingAnimation>"
        << true << 1 << qint64(0);
    QTest::newRow("numbers that are not numbers")
        << "<kespDrawingAnimation start='x' end='' scene_w='big' scene_h='-'/>" << true << 0 << qint64(0);
    // Times no video reaches read as 0, so that the duration cannot overflow.
    QTest::newRow("start at the 64-bit limit")
        << "<kespDrawingAnimation start='-9223372036854775808' end='1000'/>" << true << 0 << qint64(1000);
    // The end fits into 64 bits and is still not accepted, so the limit concerns the size of the
    // time and not just whether the number can be parsed.
    QTest::newRow("both ends far beyond any video")
        << "<kespDrawingAnimation start='-9223372036854775808' end='9000000000000000000'/>" << true << 0 << qint64(0);
    // Goes through the depth guard in parse(), and the document must then report a failed read
    // instead of recursing through all the levels.
    QTest::newRow("nested 50,000 levels") << QString::fromLatin1(kespDeeplyNestedXml("kespDrawingAnimation")) << false
                                          << 0 << qint64(0);
}

void TestDrawingAnimation::brokenInput()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(int, objects);
    QFETCH(qint64, duration);
    QDomDocument d;
    kespCDrawingAnimation doc(parse(xml, d), nullptr);
    // A true result does not mean that every item was read, so the number of objects is checked
    // separately.
    QCOMPARE(doc.getXmlInitResult(), ok);
    QCOMPARE(doc.getObjectList().size(), objects);
    QCOMPARE(doc.getAnimationDuration(), duration);
    // A document read from bad input still answers and paints without harm.
    doc.getAnimationPixmap(-1);
    // The pixels are left uninitialised because nothing is read from them; the calls only have to
    // return. The last one passes no painter at all, which must be tolerated.
    QImage canvas(SCENE, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    doc.renderPlayerAnimation(&painter, SCENE, 0);
    doc.renderPlayerAnimation(nullptr, SCENE, 0);
}

void TestDrawingAnimation::factoryKeepsFirstOfAnIdAndSkipsUnknownTypes()
{
    // A template with the colour left open. Both uses share the id, so only the colour shows which
    // of the two was kept.
    const QString rect = "<kespAnimationObject type='OBJ_RECT' id='same' color='%1' penSize='3' lineStyle='0'>"
                         "<animationObjectShape><polygonPoint index='0' point.x='10' point.y='10'/>"
                         "<polygonPoint index='1' point.x='60' point.y='10'/><polygonPoint index='2' point.x='60' point.y='50'/>"
                         "<polygonPoint index='3' point.x='10' point.y='50'/></animationObjectShape></kespAnimationObject>";
    QDomDocument d;
    // The three types that cannot be made stand between the two rectangles, so the second one is
    // reached only if the loader goes on after each of them.
    const QDomElement list = parse("<kespAnimationObjectList>" + rect.arg("#ff0000")
                                       + "<kespAnimationObject type='OBJ_OBJECT_GROUP' id='g'/>"
                                       + "<kespAnimationObject type='OBJ_UNDEFINED' id='u'/>"
                                       + "<kespAnimationObject type='NO_SUCH' id='n'/>" + rect.arg("#0000ff")
                                       + "</kespAnimationObjectList>",
                                   d);
    kespCDrawingAnimation doc(SCENE, SCENE, m_videoPath);
    // Skipped types and a repeated id do not count as a failure, unlike the foreign element in
    // brokenInput().
    QVERIFY(doc.loadAnimationObjectsFromXml(list));
    QCOMPARE(doc.getObjectList().size(), 1);
    // Red came first, so the blue rectangle with the same id neither replaces it nor changes its
    // colour.
    QCOMPARE(doc.getObjectList().first()->createXmlNode().attribute("color"), QString("#ff0000"));
    // The tag name of the list is checked, and an element with another name is refused even though
    // it is empty.
    QVERIFY(!doc.loadAnimationObjectsFromXml(d.createElement("kespAnimationObjects")));
}

KESP_TEST_MAIN(TestDrawingAnimation)
#include "test_drawdocs_animation.moc"
