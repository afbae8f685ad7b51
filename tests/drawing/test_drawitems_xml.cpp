// XML form of the drawing items: every type survives a write and a read
// unchanged, broken elements fail cleanly, and the readers' edge cases.

#include "drawitemsFactory.h"
#include "drawitemsTestHelpers.h"
#include "kespCAnimationKeyFrames.h"
#include "kespCAnimationObjectGroup.h"
#include "kespTestSupport.h"

#include <QElapsedTimer>

#include <memory>

using O = kespIAnimationObject;

// These types travel as values of test data columns, and QFETCH gets them back through QVariant,
// which needs them registered as metatypes. The declaration has to come before the first addColumn
// or QFETCH that uses the type.
Q_DECLARE_METATYPE(ObjType)
Q_DECLARE_METATYPE(Qt::PenStyle)

namespace {
// Names the XML constructor a row is meant for. The choice is kept apart from the type attribute
// in the XML, so a row can hand a reader an element it must refuse.
enum Reader { LINE, SHAPE, ELLIPSE };

// The class comes from the reader argument alone and the element's type attribute is not looked
// at, so the constructor itself has to notice a mismatch. The caller owns the item, also when
// reading it failed.
std::unique_ptr<O> readWith(Reader reader, const QDomElement& element)
{
    switch (reader) {
    case LINE:
        return std::unique_ptr<O>(new kespCAnimationLineItem(element));
    case SHAPE:
        return std::unique_ptr<O>(new kespCAnimationObject(element));
    // Leaves the switch for the return below, so the function returns a value on every path.
    // Without a default label, a compiler can still warn when a new enumerator is not handled.
    case ELLIPSE:
        break;
    }
    return std::unique_ptr<O>(new kespCAnimationHighlightEllipse(element));
}

// Each call paints on a fresh canvas, so two results can be compared pixel by pixel. The middle
// grey lets both the white and the black items of roundTrip show up against it.
QImage paintAt(O* item, qint64 t)
{
    QImage image = drawitemsCanvas(QSize(400, 300), QColor(128, 128, 128));
    QPainter painter(&image);
    item->paintObject(&painter, t, O::PAINT_ANIMATION, -1, -1);
    return image;
}

// A level line from (10,20) to (110,20) without a middle point or ring rectangles.
// lineWithoutEndListHasNoEndKeyFrames replaces the text of origin.mid.x in it, so the spelling and
// the value 0 must stay as they are.
const char* LINE_SHAPE =
    "<animationObjectShape origin.start.x=\"10\" origin.start.y=\"20\" origin.end.x=\"110\" origin.end.y=\"20\""
    " origin.mid.x=\"0\" origin.mid.y=\"0\" rect.start.topLeft.x=\"0\" rect.start.topLeft.y=\"0\""
    " rect.start.width=\"0\" rect.start.height=\"0\" rect.end.topLeft.x=\"0\" rect.end.topLeft.y=\"0\""
    " rect.end.width=\"0\" rect.end.height=\"0\"/>";
// The rectangle is 80 wide and 30 high. numbersAndStyles expects the ratio 30 / 80 and an arc
// angle derived from it, so other sizes here change the numbers there.
const char* ELLIPSE_SHAPE =
    "<animationObjectShape rect.topLeft.x=\"100\" rect.topLeft.y=\"100\" rect.width=\"80\" rect.height=\"30\""
    " boundingRect.topLeft.x=\"99.5\" boundingRect.topLeft.y=\"99.5\" boundingRect.width=\"81\""
    " boundingRect.height=\"81\"/>";
// Three points with the indices 0, 1 and 2 in document order, so each one is appended behind the
// points read before it.
const char* POLYGON_SHAPE =
    "<animationObjectShape><polygonPoint index=\"0\" point.x=\"10\" point.y=\"10\"/>"
    "<polygonPoint index=\"1\" point.x=\"90\" point.y=\"10\"/><polygonPoint index=\"2\" point.x=\"50\" point.y=\"80\"/>"
    "</animationObjectShape>";

// Builds one item element as text. The default tag is the one the readers accept; the broken rows
// pass another to see it refused.
QString element(const QString& attributes, const QString& children, const QString& tag = "kespAnimationObject")
{
    // All three strings go into one arg call, which fills the places in a single pass, so a
    // percent sign within attributes or children is not taken for a place marker. The tag is used
    // twice, to open and to close the element.
    return QStringLiteral("<%1 %2>%3</%1>").arg(tag, attributes, children);
}
} // namespace

// The macro specialises a template of Qt's global namespace, so it stands outside the unnamed
// namespace in which Reader is declared.
Q_DECLARE_METATYPE(Reader)

class TestDrawItemsXml : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test and takes a slot named with the suffix _data as the
    // source of rows for the test of the same name. Renaming one of a pair means renaming the
    // other.
    void roundTrip_data();
    void roundTrip();
    void broken_data();
    void broken();
    void lineKeepsItsOwnEndKeyFrames();
    void lineStartingAtCornerIsKept();
    void lineWithoutEndListHasNoEndKeyFrames();
    void numbersAndStyles();
    void polygonPointOrder();
    void penSizeRange_data();
    void penSizeRange();
    void farStrokePaintsItsVisibleEnd();
    void hugeNumbersPaintSoundly_data();
    void hugeNumbersPaintSoundly();
    void hostileTimesAndSizes_data();
    void hostileTimesAndSizes();
    void groupHasNoXmlForm();
    void elementsOutliveTheirWriter_data();
    void elementsOutliveTheirWriter();
};

void TestDrawItemsXml::roundTrip_data()
{
    // The order of the columns must match the order in which each row streams its values, and the
    // names must match those in QFETCH.
    QTest::addColumn<ObjType>("type");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("penSize");
    QTest::addColumn<Qt::PenStyle>("style");
    // Six colours, three pen sizes and two styles all repeat after six rows, so the combinations
    // are fixed: red goes with 3 and solid, yellow with 6 and dashed, blue with 12 and solid, and
    // so on. A type's look depends on its place in drawitemsAllTypes().
    const QList<QColor> colours = {Qt::red, Qt::yellow, Qt::blue, Qt::white, Qt::black, QColor(12, 200, 99)};
    int i = 0;
    for (ObjType type : drawitemsAllTypes()) {
        const QColor colour = colours[i % colours.size()];
        const int pen = QList<int>{3, 6, 12}[i % 3];
        const Qt::PenStyle style = i % 2 ? Qt::DashLine : Qt::SolidLine;
        ++i;
        // The row is named after the type's own string, so a failure report says which item type
        // broke.
        QTest::newRow(qPrintable(kespCAnimationKeyFrames::typeString(type))) << type << colour << pen << style;
    }
}

// Write, read with the class's XML constructor, write again: the same
// element, the same identifier, type and look, and the same pictures at
// every time.
void TestDrawItemsXml::roundTrip()
{
    QFETCH(ObjType, type);
    QFETCH(QColor, colour);
    QFETCH(int, penSize);
    QFETCH(Qt::PenStyle, style);

    std::unique_ptr<O> item(drawitemsMakeItem(type, colour, penSize, style));
    // The key frames are set relative to where the new item already stands, so the same offsets
    // serve every type wherever the factory put it.
    const QPointF p = item->getCurrentPosition();
    const QPointF e = item->getCurrentPositionEnd();
    item->addAnimationPosition(0, p, e);
    item->addAnimationPosition(1000, p + QPointF(40, 20), e + QPointF(40, 20));
    // The offsets -10.25 and 3.125 have an exact binary form, while 0.1 and 0.2 have none. The
    // latter show whether enough digits are written for the end to come back equal.
    item->addAnimationPosition(2500, p + QPointF(-10.25, 3.125), e + QPointF(0.1, 0.2));

    const QDomElement written = item->createXmlNode();
    QCOMPARE(written.tagName(), QStringLiteral("kespAnimationObject"));
    QCOMPARE(written.attribute("type"), kespCAnimationKeyFrames::typeString(type));
    QCOMPARE(written.attribute("id"), item->getId());
    // QColor::name() gives #rrggbb without alpha, so an item's transparency is not part of this
    // attribute.
    QCOMPARE(written.attribute("color"), colour.name());
    // Asks only for a number above 0. The size written is not required to equal the one passed to
    // the factory.
    QCOMPARE(written.attribute("penSize").toInt() > 0, true);
    // The view gives no line style to chain links and rings.
    const bool styled = !(type == O::OBJ_CHAINLINE || type == O::OBJ_CHAINLINE_SMALL ||
                          (drawitemsIsEllipse(type) && type != O::OBJ_CIRCLE && type != O::OBJ_SPOT));
    // A dashed style is expected in the XML only for types that take one. A chain line made with
    // Qt::DashLine must write 0, while a dashed circle or spot writes 1.
    QCOMPARE(written.attribute("lineStyle"),
             styled && style == Qt::DashLine ? QStringLiteral("1") : QStringLiteral("0"));

    // The document is held here rather than in the helper, so the parsed tree lives as long as the
    // element that refers to it.
    QDomDocument document;
    const QDomElement parsed = drawitemsReparse(written, document);
    std::unique_ptr<O> read(drawitemsReadItem(type, parsed));
    QVERIFY(read->getXmlInitResult());
    QCOMPARE(read->getId(), item->getId());
    QCOMPARE(read->getType(), type);
    // Writing the read item again compares everything the XML holds in one step, including values
    // for which no getter is called here.
    QCOMPARE(drawitemsCanonical(read->createXmlNode()), drawitemsCanonical(written));
    // The times cover the cases of a lookup: before the first key frame (-100), on one (0, 1000,
    // 2500), between two (400, 1700) and after the last (9000).
    for (qint64 t : {-100, 0, 400, 1000, 1700, 2500, 9000})
        QCOMPARE(read->getAnimationPosition(t), item->getAnimationPosition(t));

    // What is painted from the read item matches what the written one paints.
    O* copy = item.get();
    // Both items are painted at the same times in the same order, so anything an item might carry
    // from one painting to the next would build up equally in both. 500 lies between two key
    // frames and 4000 after the last one at 2500.
    for (qint64 t : {0, 500, 1000, 4000}) {
        const QImage expected = paintAt(copy, t);
        const QImage actual = paintAt(read.get(), t);
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("differs at %1 ms").arg(t)));
    }
}

// Each row holds one fault that must make the read fail. Some rows also leave out colour and line
// style, but that is not what fails them: penSizeRange reads items without either.
void TestDrawItemsXml::broken_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("xml");

    // A complete and valid set of attributes. Where a row uses it, the fault lies in the tag or in
    // the children.
    const QString line = QStringLiteral("type=\"OBJ_LINE\" id=\"a-OBJ_LINE\" color=\"#ff0000\" penSize=\"6\" lineStyle=\"0\"");
    QTest::newRow("line: other tag") << LINE << element(line, LINE_SHAPE, "kespAnimationItem");
    QTest::newRow("line: unknown type") << LINE << element("type=\"OBJ_WHATEVER\" id=\"x\"", LINE_SHAPE);
    QTest::newRow("line: type in other case") << LINE << element("type=\"obj_line\" id=\"x\"", LINE_SHAPE);
    // The type is a known one but belongs to the ellipse reader, so knowing the string is not
    // enough: each reader must also check that the type is its own.
    QTest::newRow("line: type of another item") << LINE << element("type=\"OBJ_CIRCLE\" id=\"x\"", LINE_SHAPE);
    QTest::newRow("line: empty id") << LINE << element("type=\"OBJ_ARROW\" id=\"\"", LINE_SHAPE);
    QTest::newRow("line: no id") << LINE << element("type=\"OBJ_ARROW\"", LINE_SHAPE);
    // Key frames do not stand in for the geometry: without the shape element the read fails even
    // though a start position is given.
    QTest::newRow("line: no shape") << LINE
                                    << element(line, "<animationObjectPositionStartList><objectPosition time=\"0\" "
                                                     "pos.x=\"1\" pos.y=\"1\"/></animationObjectPositionStartList>");
    QTest::newRow("line: foreign in start list")
        << LINE << element(line, QString(LINE_SHAPE) + "<animationObjectPositionStartList><position time=\"0\"/>"
                                                       "</animationObjectPositionStartList>");
    // A valid entry comes before the foreign one, so a reader that checked only the first child of
    // the list would wrongly pass.
    QTest::newRow("line: foreign in end list")
        << LINE << element(line, QString(LINE_SHAPE) + "<animationObjectPositionEndList><objectPosition time=\"0\"/>"
                                                       "<oops/></animationObjectPositionEndList>");

    const QString circle =
        QStringLiteral("type=\"OBJ_CIRCLE\" id=\"a-OBJ_CIRCLE\" color=\"#00ff00\" penSize=\"3\" lineStyle=\"0\"");
    // The tag differs from the accepted one only in its capitals, so the comparison has to be
    // case-sensitive.
    QTest::newRow("ellipse: other tag") << ELLIPSE << element(circle, ELLIPSE_SHAPE, "kespanimationobject");
    QTest::newRow("ellipse: player move") << ELLIPSE << element("type=\"OBJ_PLAYERMOVE\" id=\"x\"", ELLIPSE_SHAPE);
    QTest::newRow("ellipse: type of a line") << ELLIPSE << element("type=\"OBJ_LINE\" id=\"x\"", ELLIPSE_SHAPE);
    QTest::newRow("ellipse: empty id") << ELLIPSE << element("type=\"OBJ_SPOT\" id=\"\"", ELLIPSE_SHAPE);
    QTest::newRow("ellipse: no shape") << ELLIPSE << element(circle, "");
    // The ratio of an ellipse is its height divided by its width, so a width of 0 has to be
    // refused before anything is derived from it.
    QTest::newRow("ellipse: width 0")
        << ELLIPSE << element(circle, "<animationObjectShape rect.width=\"0\" rect.height=\"30\"/>");
    // The width is valid here, so the failure has to come from the height alone.
    QTest::newRow("ellipse: height malformed")
        << ELLIPSE << element(circle, "<animationObjectShape rect.width=\"10\" rect.height=\"ten\"/>");
    // The second entry differs from the valid one only by a small p, and it still counts as
    // foreign.
    QTest::newRow("ellipse: foreign in list")
        << ELLIPSE << element(circle, QString(ELLIPSE_SHAPE) + "<animationObjectPositionList><objectPosition time=\"1\"/>"
                                                               "<objectposition/></animationObjectPositionList>");

    const QString polygon =
        QStringLiteral("type=\"OBJ_POLYGON\" id=\"a-OBJ_POLYGON\" color=\"#0000ff\" penSize=\"6\" lineStyle=\"1\"");
    QTest::newRow("shape: other tag") << SHAPE << element(polygon, POLYGON_SHAPE, "kespDrawingObject");
    QTest::newRow("shape: type of an ellipse") << SHAPE << element("type=\"OBJ_SPOT\" id=\"x\"", POLYGON_SHAPE);
    QTest::newRow("shape: group") << SHAPE << element("type=\"OBJ_OBJECT_GROUP\" id=\"x\"", POLYGON_SHAPE);
    QTest::newRow("shape: empty id") << SHAPE << element("type=\"OBJ_RECT\" id=\"\"", POLYGON_SHAPE);
    // An empty shape element and a missing one are separate cases: the first is found but yields
    // no point, the second is not found at all.
    QTest::newRow("shape: no points") << SHAPE << element(polygon, "<animationObjectShape/>");
    QTest::newRow("shape: no shape") << SHAPE << element(polygon, "");
    QTest::newRow("shape: foreign in list")
        << SHAPE << element(polygon, QString(POLYGON_SHAPE) + "<animationObjectPositionList><objectPosition/>"
                                                              "<polygonPoint/></animationObjectPositionList>");
    // An index may be at most the number of points read so far. After the first point that number
    // is 1, so 5 would leave a gap and the read fails.
    QTest::newRow("shape: index past the end")
        << SHAPE << element(polygon, "<animationObjectShape><polygonPoint index=\"0\" point.x=\"1\" point.y=\"1\"/>"
                                     "<polygonPoint index=\"5\" point.x=\"2\" point.y=\"2\"/></animationObjectShape>");
    QTest::newRow("shape: index negative")
        << SHAPE << element(polygon, "<animationObjectShape><polygonPoint index=\"-1\" point.x=\"1\" point.y=\"1\"/>"
                                     "</animationObjectShape>");
    // The largest int must be turned down by the range check, without making room for that many
    // points.
    QTest::newRow("shape: index huge")
        << SHAPE << element(polygon, "<animationObjectShape><polygonPoint index=\"2147483647\"/></animationObjectShape>");
    // The word must not be taken as index 0, which would be a valid place for the first point.
    QTest::newRow("shape: index not a number")
        << SHAPE << element(polygon, "<animationObjectShape><polygonPoint index=\"one\"/></animationObjectShape>");

    // These last three texts hold no complete element, so each reader starts from nothing and
    // still has to construct an object that reports failure.
    QTest::newRow("line: not XML at all") << LINE << QStringLiteral("<kespAnimationObject type=\"OBJ_LINE\"");
    QTest::newRow("ellipse: empty text") << ELLIPSE << QString();
    QTest::newRow("shape: not XML at all") << SHAPE << QStringLiteral("kespAnimationObject");
}

void TestDrawItemsXml::broken()
{
    QFETCH(Reader, reader);
    QFETCH(QString, xml);
    QDomDocument document;
    const QDomElement parsed = drawitemsParse(xml, document);
    std::unique_ptr<O> item = readWith(reader, parsed);
    // A constructor has no return value, so a failed read is reported through this flag, which
    // callers have to ask before they use the item.
    QVERIFY(!item->getXmlInitResult());
    // A failed item is still a sound object that can be asked and deleted.
    item->getAnimationPosition(0);
    item->createXmlNode();
}

// Key frames of the end are written at their own times, so that reading the
// element gives the same item; none are invented where only the start moved.
void TestDrawItemsXml::lineKeepsItsOwnEndKeyFrames()
{
    // Start and end move at different times: the start at 0 and 1000, the end at 500 and 1000.
    // Only 1000 is shared, so an item that paired the two lists by time, or copied the times of
    // one to the other, would be found out.
    const QString xml = element(
        "type=\"OBJ_CHAINLINE\" id=\"20190704T153012345-OBJ_CHAINLINE\" color=\"#ffff00\" penSize=\"12\" lineStyle=\"0\"",
        "<animationObjectShape origin.start.x=\"50\" origin.start.y=\"50\" origin.end.x=\"250\" origin.end.y=\"50\""
        " origin.mid.x=\"0\" origin.mid.y=\"0\" rect.start.topLeft.x=\"30\" rect.start.topLeft.y=\"30\" rect.start.width=\"40\" rect.start.height=\"40\""
        " rect.end.topLeft.x=\"220\" rect.end.topLeft.y=\"20\" rect.end.width=\"60\" rect.end.height=\"60\"/>"
        "<animationObjectPositionStartList><objectPosition time=\"0\" pos.x=\"50\" pos.y=\"50\"/>"
        "<objectPosition time=\"1000\" pos.x=\"50\" pos.y=\"150\"/></animationObjectPositionStartList>"
        "<animationObjectPositionEndList><objectPosition time=\"500\" pos.x=\"250\" pos.y=\"100\"/>"
        "<objectPosition time=\"1000\" pos.x=\"260\" pos.y=\"150\"/></animationObjectPositionEndList>");
    QDomDocument document;
    kespCAnimationLineItem link(drawitemsParse(xml, document));
    QVERIFY(link.getXmlInitResult());
    QCOMPARE(link.endKeyFrames().count(), 2);
    QCOMPARE(link.getAnimationPositionEnd(500), QPointF(250, 100));
    // The file gives only #ffff00, so the alpha of 100 is added by the item for its type when it
    // is read.
    QCOMPARE(link.getColor().alpha(), 100);

    const QDomElement written = link.createXmlNode();
    QCOMPARE(drawitemsCanonical(written), drawitemsCanonical(drawitemsParse(xml, document)));
    const QDomElement endList = written.firstChildElement("animationObjectPositionEndList");
    QStringList times;
    for (QDomElement e = endList.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        times << e.attribute("time");
    // The sort makes the check independent of the order in which the entries were written. It
    // compares text, not numbers, so "1000" comes before "500".
    times.sort();
    QCOMPARE(times, QStringList({"1000", "500"}));

    // A live line whose end was stored once: one end key frame is written.
    std::unique_ptr<kespCAnimationLineItem> line(drawitemsMakeLine(O::OBJ_LINE, QPointF(5, 5), QPointF(80, 5)));
    line->addAnimationPosition(0, QPointF(5, 5), QPointF(80, 5));
    // The start moves but the end is passed as (0,0), which for a key frame counts as no end
    // given. So the end list keeps its single entry from time 0, with the x of 80.
    line->addAnimationPosition(1000, QPointF(25, 5), QPointF(0, 0));
    const QDomElement liveEnd = line->createXmlNode().firstChildElement("animationObjectPositionEndList");
    QCOMPARE(liveEnd.elementsByTagName("objectPosition").count(), 1);
    QCOMPARE(liveEnd.firstChildElement().attribute("pos.x"), QStringLiteral("80"));
}

void TestDrawItemsXml::lineStartingAtCornerIsKept()
{
    // The corner (0,0) is a real position for the shape. Reading must not take it for a missing
    // point, although an end of (0,0) passed with a key frame means just that.
    std::unique_ptr<kespCAnimationLineItem> line(drawitemsMakeLine(O::OBJ_ARROW, QPointF(0, 0), QPointF(120, 80)));
    line->addAnimationPosition(0, QPointF(0, 0), QPointF(120, 80));
    QDomDocument document;
    kespCAnimationLineItem read(drawitemsReparse(line->createXmlNode(), document));
    QVERIFY(read.getXmlInitResult());
    QCOMPARE(read.getStartPoint(), QPointF(0, 0));
    QCOMPARE(read.getEndPoint(), QPointF(120, 80));

    // Ending there as well.
    std::unique_ptr<kespCAnimationLineItem> back(drawitemsMakeLine(O::OBJ_LINE, QPointF(50, 50), QPointF(0, 0)));
    // This line has no key frames, so its end in the corner can come only from the shape element.
    kespCAnimationLineItem readBack(drawitemsReparse(back->createXmlNode(), document));
    QVERIFY(readBack.getXmlInitResult());
    QCOMPARE(readBack.getEndPoint(), QPointF(0, 0));
}

void TestDrawItemsXml::lineWithoutEndListHasNoEndKeyFrames()
{
    QDomDocument document;
    kespCAnimationLineItem line(drawitemsParse(
        element("type=\"OBJ_CURVE\" id=\"c-OBJ_CURVE\" color=\"#ffffff\" penSize=\"3\" lineStyle=\"7\"",
                QString(LINE_SHAPE).replace("origin.mid.x=\"0\"", "origin.mid.x=\"60\"") +
                    "<animationObjectPositionStartList><objectPosition time=\"10\" pos.x=\"1\" pos.y=\"2\"/>"
                    "</animationObjectPositionStartList>"),
        document));
    QVERIFY(line.getXmlInitResult());
    // The start list has an entry at 10, yet the end gets none from it, and the next check sees
    // that writing adds no end list either.
    QVERIFY(line.endKeyFrames().isEmpty());
    QVERIFY(line.createXmlNode().firstChildElement("animationObjectPositionEndList").isNull());
    QCOMPARE(line.getMidPoint(), QPointF(60, 0));
    // Any style number but 0 reads as dashed.
    QCOMPARE(line.createXmlNode().attribute("lineStyle"), QStringLiteral("1"));
    // A copy of a curve keeps its middle point.
    std::unique_ptr<O> copy(line.getAnimationObject());
    // The copy comes back as a pointer to the base class, so the cast is needed to reach the
    // middle point. The caller owns the copy.
    QCOMPARE(dynamic_cast<kespCAnimationLineItem*>(copy.get())->getMidPoint(), QPointF(60, 0));
}

void TestDrawItemsXml::numbersAndStyles()
{
    // The three entries test the number rules: a fraction in the time, words in place of
    // coordinates, and a time too large for a key frame. The XML comment in the list is skipped,
    // whereas a foreign element there would fail the read.
    const QString positions = QStringLiteral(
        "<animationObjectPositionList><!-- recorded --><objectPosition time=\"1500.9\" pos.x=\"abc\" pos.y=\"7.5\"/>"
        "<objectPosition time=\"-2.7\" pos.x=\"nan\" pos.y=\"inf\"/>"
        "<objectPosition time=\"1e30\" pos.x=\"1\" pos.y=\"1\"/></animationObjectPositionList>");
    QDomDocument document;
    kespCAnimationHighlightEllipse ellipse(drawitemsParse(
        element("type=\"OBJ_HIGHLIGHTSPOT\" id=\"h\" color=\"not a colour\" penSize=\"x\" lineStyle=\"1\"",
                QString(ELLIPSE_SHAPE) + positions),
        document));
    QVERIFY(ellipse.getXmlInitResult());
    QCOMPARE(ellipse.getLineStyle(), Qt::DashLine);
    // An unreadable colour or pen size does not fail the read. The colour stays invalid and the
    // size becomes 0.
    QVERIFY(!ellipse.getColor().isValid());
    QCOMPARE(ellipse.getPenSize(), 0);
    // Numbers that do not read are 0; times are cut to whole milliseconds.
    const auto& frames = ellipse.keyFrames().frames();
    QCOMPARE(frames.size(), 3);
    // 1500.9 is cut to 1500, and "abc" gives 0 while the valid 7.5 beside it is kept.
    QCOMPARE(frames.value(1500), QPointF(0, 7.5));
    // The cut goes towards zero, so -2.7 becomes -2 and not -3. "nan" and "inf" count as
    // unreadable, or they would spread through later arithmetic.
    QCOMPARE(frames.value(-2), QPointF(0, 0));
    // This is the entry of time 1e30, which is out of range and so reads as 0.
    QVERIFY(frames.contains(0));
    // The arc is recomputed from the stored rectangle: ratio 30 / 80.
    QCOMPARE(ellipse.getRatio(), 30.0 / 80.0);
    // The ratio 0.375 leaves 0.625, times 40 is 25, and 75 + 90 - 25 gives 140 degrees. The factor
    // 16 is there because QPainter counts arc angles in sixteenths of a degree, so the result is
    // 2240.
    QCOMPARE(ellipse.getEllipseStartAngle(), int((75 + 90 - 0.625 * 40) * 16));

    kespCAnimationHighlightEllipse solid(
        drawitemsParse(element("type=\"OBJ_CIRCLE\" id=\"c\" color=\"#123456\" penSize=\"6\"", ELLIPSE_SHAPE), document));
    QVERIFY(solid.getXmlInitResult());
    // The element has no lineStyle attribute, and that reads as solid.
    QCOMPARE(solid.getLineStyle(), Qt::SolidLine);
    QCOMPARE(solid.getColor(), QColor(0x12, 0x34, 0x56));

    // The unknown element within the shape is passed over, unlike a foreign element in a position
    // list, which fails the read.
    kespCAnimationObject text(drawitemsParse(
        element("type=\"OBJ_TEXTITEM\" id=\"t\" color=\"#ffffff\" penSize=\"12\" lineStyle=\"0\" alignment=\"right\" "
                "text=\"Pressing!\"",
                "<animationObjectShape><polygonPoint index=\"0\" point.x=\"20\" point.y=\"30\"/><unknown/>"
                "</animationObjectShape>"),
        document));
    QVERIFY(text.getXmlInitResult());
    QCOMPARE(text.getAlignment(), Qt::AlignRight);
    QCOMPARE(text.getText(), QStringLiteral("Pressing!"));
    // One point: the text stands above it, centred.
    QCOMPARE(text.getBox().bottom(), 30.0);
    QCOMPARE(text.getBox().center().x(), 20.0);

    kespCAnimationObject centred(
        drawitemsParse(element("type=\"OBJ_NAMEITEM\" id=\"n\" color=\"#ff0000\" penSize=\"6\" alignment=\"middle\" "
                               "text=\"Li\"",
                               POLYGON_SHAPE),
                       document));
    QVERIFY(centred.getXmlInitResult());
    QCOMPARE(centred.getAlignment(), Qt::AlignCenter);
    // "middle" is understood when reading but "center" is what gets written, so this attribute may
    // change its text on the first save while its meaning stays.
    QCOMPARE(centred.createXmlNode().attribute("alignment"), QStringLiteral("center"));
}

void TestDrawItemsXml::polygonPointOrder()
{
    // Points are inserted at their index, in document order.
    QDomDocument document;
    // Traced by the values of the points: 3 goes in first, 1 is put before it at index 0, 2 goes
    // between them at index 1, and 4 is appended at index 3. That index equals the number of
    // points present and is still allowed.
    kespCAnimationObject polygon(drawitemsParse(
        element("type=\"OBJ_POLYGON\" id=\"p\" color=\"#ff0000\" penSize=\"6\" lineStyle=\"0\"",
                "<animationObjectShape><polygonPoint index=\"0\" point.x=\"3\" point.y=\"3\"/>"
                "<polygonPoint index=\"0\" point.x=\"1\" point.y=\"1\"/>"
                "<polygonPoint index=\"1\" point.x=\"2\" point.y=\"2\"/>"
                "<polygonPoint index=\"3\" point.x=\"4\" point.y=\"4\"/></animationObjectShape>"),
        document));
    QVERIFY(polygon.getXmlInitResult());
    QCOMPARE(polygon.getObjectPolygon(),
             QPolygonF({QPointF(1, 1), QPointF(2, 2), QPointF(3, 3), QPointF(4, 4)}));
    // The point (1,1) is read second but ends up first in the polygon, so the position reflects
    // the finished order and not the order of reading.
    QCOMPARE(polygon.getCurrentPosition(), QPointF(1, 1));

    // A rectangle read back has whole-pixel corners.
    kespCAnimationObject rect(drawitemsParse(
        element("type=\"OBJ_RECT\" id=\"r\" color=\"#ff0000\" penSize=\"6\" lineStyle=\"0\"",
                "<animationObjectShape><polygonPoint index=\"0\" point.x=\"10.6\" point.y=\"20.2\"/>"
                "<polygonPoint index=\"1\" point.x=\"60.9\" point.y=\"20.2\"/>"
                "<polygonPoint index=\"2\" point.x=\"60.9\" point.y=\"50.7\"/>"
                "<polygonPoint index=\"3\" point.x=\"10.6\" point.y=\"50.7\"/></animationObjectShape>"),
        document));
    QVERIFY(rect.getXmlInitResult());
    // The corners are cut, not rounded: 10.6 to 10, 20.2 to 20, 60.9 to 60 and 50.7 to 50, which
    // makes the size 50 by 30. Rounding would start at x 11 and give a height of 31.
    QCOMPARE(rect.getBox(), QRectF(10, 20, 50, 30));
}

void TestDrawItemsXml::penSizeRange_data()
{
    QTest::addColumn<QString>("penSize");
    QTest::addColumn<int>("expected");
    QTest::newRow("usual") << "12" << 12;
    QTest::newRow("negative") << "-4" << 0;
    // Two thousand million still fits an int, so it is read and then held to the upper limit of
    // 1000. The next row does not fit, so it fails to read as a number and becomes 0.
    QTest::newRow("absurd") << "2000000000" << 1000;
    QTest::newRow("beyond int") << "99999999999" << 0;
}

// A pen size from a file is held to what a drawing can use, so the widths
// derived from it (heads, rings, fonts) stay sound.
void TestDrawItemsXml::penSizeRange()
{
    QFETCH(QString, penSize);
    QFETCH(int, expected);
    QDomDocument document;
    // All three classes read the same number, because each has its own XML constructor and the
    // limits must hold in every one.
    kespCAnimationLineItem line(drawitemsParse(
        element(QStringLiteral("type=\"OBJ_ARROW\" id=\"a\" penSize=\"%1\"").arg(penSize), LINE_SHAPE), document));
    QVERIFY(line.getXmlInitResult());
    QCOMPARE(line.getPenSize(), expected);
    kespCAnimationHighlightEllipse ring(drawitemsParse(
        element(QStringLiteral("type=\"OBJ_CHAINCIRCLE\" id=\"c\" penSize=\"%1\"").arg(penSize), ELLIPSE_SHAPE),
        document));
    QVERIFY(ring.getXmlInitResult());
    QCOMPARE(ring.getPenSize(), expected);
    kespCAnimationObject shape(drawitemsParse(
        element(QStringLiteral("type=\"OBJ_POLYGON\" id=\"p\" penSize=\"%1\"").arg(penSize), POLYGON_SHAPE),
        document));
    QVERIFY(shape.getXmlInitResult());
    QCOMPARE(shape.getPenSize(), expected);
    // Painting such an item is quick and sound.
    QImage image = drawitemsCanvas(QSize(200, 200), Qt::black);
    // No pixels are compared here. The calls run the painting code at both ends of the range, with
    // pen size 0 and with 1000.
    QPainter painter(&image);
    line.paintObject(&painter, 0, O::PAINT_ANIMATION, -1, -1);
    ring.paintObject(&painter, 0, O::PAINT_ANIMATION, -1, -1);
    shape.paintObject(&painter, 0, O::PAINT_ANIMATION, -1, -1);
}

// A wavy arrow whose start lies a billion pixels away (a damaged file):
// painting it must not walk that distance pixel by pixel, and the part next
// to its end, with the head, is still drawn.
void TestDrawItemsXml::farStrokePaintsItsVisibleEnd()
{
    QDomDocument document;
    // The middle point and the ring rectangles are left out of the shape, and the read must
    // succeed without them.
    kespCAnimationLineItem wave(drawitemsParse(
        element("type=\"OBJ_SNAKEARROW\" id=\"w\" color=\"#ff0000\" penSize=\"6\" lineStyle=\"1\"",
                "<animationObjectShape origin.start.x=\"-1e9\" origin.start.y=\"100\" origin.end.x=\"300\""
                " origin.end.y=\"100\"/>"),
        document));
    QVERIFY(wave.getXmlInitResult());
    QElapsedTimer clock;
    clock.start();
    QImage image = drawitemsCanvas(QSize(400, 200), QColor(128, 128, 128));
    {
        // The inner block ends the painter before the pixels of the image are counted below.
        QPainter painter(&image);
        wave.paintObject(&painter, 0, O::PAINT_ANIMATION, -1, -1);
    }
    // Ten seconds is a loose limit, meant to catch work that grows with the length of the stroke
    // and not to measure speed.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // The head at the end and the dashed wave along the whole picture.
    QVERIFY(drawitemsCountNear(image, QRect(285, 90, 15, 20), Qt::red) > 20);
    // This strip is at the left edge, nearly 200 pixels from the head, so it can be red only if
    // the wave itself is drawn there. The low count leaves room for the gaps between dashes.
    QVERIFY(drawitemsCountNear(image, QRect(0, 90, 100, 20), Qt::red) > 20);
}

void TestDrawItemsXml::hugeNumbersPaintSoundly_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    // 1e12 is far beyond the range of an int but harmless as a double. 1e300 is still a valid
    // double, yet its square exceeds the double range and becomes infinite, which is what a length
    // calculation might run into.
    for (const char* number : {"1e12", "-1e12", "1e300", "-1e300"}) {
        for (const char* type : {"OBJ_LINE", "OBJ_CURVEARROW", "OBJ_SNAKEARROW", "OBJ_CHAINLINE"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(type, number))) << LINE << type << number;
        for (const char* type : {"OBJ_CIRCLE", "OBJ_HIGHLIGHTSPOT", "OBJ_SPOT", "OBJ_CHAINCIRCLE"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(type, number))) << ELLIPSE << type << number;
        for (const char* type : {"OBJ_RECT", "OBJ_POLYGON", "OBJ_NAMEITEM", "OBJ_TEXTITEM"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(type, number))) << SHAPE << type << number;
    }
}

// Coordinates and sizes far beyond any picture, as a damaged file may hold
// them: the item reads, paints and renders without fault.
void TestDrawItemsXml::hugeNumbersPaintSoundly()
{
    QFETCH(Reader, reader);
    QFETCH(QString, type);
    QFETCH(QString, number);
    const QString n = number;
    QString shape;
    // Each reader gets the number in the attributes of its own shape. For the ellipse the minus
    // sign is dropped from the sizes and kept for the position, because this test needs items that
    // read successfully.
    if (reader == LINE)
        shape = QStringLiteral("<animationObjectShape origin.start.x=\"10\" origin.start.y=\"10\" origin.end.x=\"%1\""
                               " origin.end.y=\"%1\" origin.mid.x=\"%1\" origin.mid.y=\"5\" rect.start.width=\"%1\""
                               " rect.start.height=\"%1\" rect.end.width=\"%1\" rect.end.height=\"%1\"/>")
                    .arg(n);
    else if (reader == ELLIPSE)
        shape = QStringLiteral("<animationObjectShape rect.topLeft.x=\"%1\" rect.topLeft.y=\"10\" rect.width=\"%2\""
                               " rect.height=\"%2\" boundingRect.topLeft.x=\"0\" boundingRect.topLeft.y=\"0\""
                               " boundingRect.width=\"%2\" boundingRect.height=\"%2\"/>")
                    .arg(n, n.startsWith('-') ? n.mid(1) : n);
    else
        shape = QStringLiteral("<animationObjectShape><polygonPoint index=\"0\" point.x=\"10\" point.y=\"10\"/>"
                               "<polygonPoint index=\"1\" point.x=\"%1\" point.y=\"10\"/>"
                               "<polygonPoint index=\"2\" point.x=\"%1\" point.y=\"%1\"/>"
                               "<polygonPoint index=\"3\" point.x=\"10\" point.y=\"%1\"/></animationObjectShape>")
                    .arg(n);
    // Every reader gets all three lists, and the ones that are not its own must not fail the read.
    // The start goes to the huge position while the end stays at (5,5), so a line is stretched
    // between the two.
    const QString positions = QStringLiteral("<animationObjectPositionList><objectPosition time=\"0\" pos.x=\"%1\""
                                             " pos.y=\"%1\"/></animationObjectPositionList>"
                                             "<animationObjectPositionStartList><objectPosition time=\"0\""
                                             " pos.x=\"%1\" pos.y=\"%1\"/></animationObjectPositionStartList>"
                                             "<animationObjectPositionEndList><objectPosition time=\"0\""
                                             " pos.x=\"5\" pos.y=\"5\"/></animationObjectPositionEndList>")
                                  .arg(n);
    QDomDocument document;
    std::unique_ptr<O> item = readWith(
        reader, drawitemsParse(element(QStringLiteral("type=\"%1\" id=\"h\" color=\"#ff0000\" penSize=\"6\""
                                                      " lineStyle=\"1\" text=\"Hallo\"")
                                           .arg(type),
                                       shape + positions),
                               document));
    // Huge but finite numbers are accepted, so it is up to painting and rendering to cope with
    // them.
    QVERIFY(item->getXmlInitResult());
    QElapsedTimer clock;
    clock.start();
    QImage image = drawitemsCanvas(QSize(200, 150), Qt::black);
    {
        QPainter painter(&image);
        item->paintObject(&painter, 0, O::PAINT_ANIMATION, -1, -1);
        item->renderObject(&painter, 0, QSize(200, 150), QSize(400, 300));
    }
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Writing has to cope with the huge values too; the result is not compared.
    item->createXmlNode();
}

void TestDrawItemsXml::hostileTimesAndSizes_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("times"); // key-frame times, blank-separated
    QTest::addColumn<bool>("ok");
    // The number of key frames expected after the read. It has no effect in rows where ok is
    // false, because the test returns before comparing it.
    QTest::addColumn<int>("keyFrames");
    const QString sliver = "<animationObjectShape rect.topLeft.x=\"100\" rect.topLeft.y=\"100\" rect.width=\"%1\""
                           " rect.height=\"%2\" boundingRect.topLeft.x=\"99\" boundingRect.topLeft.y=\"99\""
                           " boundingRect.width=\"82\" boundingRect.height=\"82\"/>";
    // A ratio of height to a sliver of a width: the tilt's arc angles
    // overflowed their int.
    QTest::newRow("spot of a sliver's width") << ELLIPSE << "OBJ_SPOT" << sliver.arg("1e-300", "30") << "0" << true << 1;
    QTest::newRow("ring of a sliver's width") << ELLIPSE << "OBJ_HIGHLIGHTSPOT" << sliver.arg("1e-300", "30") << "0"
                                             << true << 1;
    QTest::newRow("chain of a sliver's width, negative height")
        << ELLIPSE << "OBJ_CHAINELLIPSE" << sliver.arg("1e-300", "-1e8") << "0" << false << 1;
    QTest::newRow("ring of an infinite height") << ELLIPSE << "OBJ_HIGHLIGHTELLIPSE" << sliver.arg("1e-300", "inf")
                                               << "0" << false << 1;
    // Key frames at times no video reaches read as 0: the differences
    // between them overflowed.
    QTest::newRow("key frames at both ends of the 64-bit range")
        << LINE << "OBJ_ARROW" << QString(LINE_SHAPE) << "-9000000000000000000 9000000000000000000" << true << 1;
    // A hundred days are 8640000000 ms. One millisecond more on either side reads as 0 and falls
    // together with the entry that is really at 0, so one key frame is left.
    QTest::newRow("key frames beyond a hundred days")
        << ELLIPSE << "OBJ_CIRCLE" << QString(ELLIPSE_SHAPE) << "-8640000001 0 8640000001" << true << 1;
    // The limit itself is still allowed on both sides, so all three times stay distinct.
    QTest::newRow("key frames within a hundred days")
        << SHAPE << "OBJ_RECT" << QString(POLYGON_SHAPE) << "-8640000000 0 8640000000" << true << 3;
}

// Times and sizes that no drawing has, as a damaged file may hold them: read
// (or refused) and used without undefined arithmetic.
void TestDrawItemsXml::hostileTimesAndSizes()
{
    QFETCH(Reader, reader);
    QFETCH(QString, type);
    QFETCH(QString, shape);
    QFETCH(QString, times);
    QFETCH(bool, ok);
    QFETCH(int, keyFrames);
    QString positions;
    for (const QString& time : times.split(QLatin1Char(' ')))
        positions += QStringLiteral("<objectPosition time=\"%1\" pos.x=\"50\" pos.y=\"50\"/>").arg(time);
    // A line keeps its key frames in separate start and end lists, so it gets the same entries in
    // both. The general list is there for every reader.
    const QString lists = "<animationObjectPositionList>" + positions + "</animationObjectPositionList>"
                          + (reader == LINE ? "<animationObjectPositionStartList>" + positions
                                                  + "</animationObjectPositionStartList><animationObjectPositionEndList>"
                                                  + positions + "</animationObjectPositionEndList>"
                                            : QString());
    QDomDocument document;
    std::unique_ptr<O> item = readWith(
        reader, drawitemsParse(element(QStringLiteral("type=\"%1\" id=\"h\" color=\"#ff0000\" penSize=\"6\"").arg(type),
                                       shape + lists),
                               document));
    QCOMPARE(item->getXmlInitResult(), ok);
    if (!ok)
        return;
    // The key frames are counted in the written element, in the list the class uses for its
    // positions, so one check serves all three readers.
    const QString list = reader == LINE ? "animationObjectPositionStartList" : "animationObjectPositionList";
    QCOMPARE(item->createXmlNode().firstChildElement(list).childNodes().count(), keyFrames);
    QImage image = drawitemsCanvas(QSize(200, 150), Qt::black);
    QPainter painter(&image);
    // The times asked for are not limited as key-frame times are. With key frames held to
    // 8640000000 on either side, the difference to 9e18 still fits 64 bits. The casts give the
    // list one element type, which the loop needs.
    for (const qint64 t : {qint64(-9000000000000000000), qint64(0), qint64(8640000000), qint64(9000000000000000000)}) {
        item->getAnimationPosition(t);
        item->paintObject(&painter, t, O::PAINT_ANIMATION, -1, -1);
        item->renderObject(&painter, t, QSize(200, 150), QSize(400, 300));
    }
    QString debug;
    QTextStream stream(&debug);
    // The debug output also works with the key-frame times, so it is run on the same items; its
    // text is not compared.
    item->generateDebugOutput(&stream, 1000);
}

void TestDrawItemsXml::groupHasNoXmlForm()
{
    kespCAnimationObjectGroup group;
    // A null element is how a group says it cannot be written. It fits the reading side, where the
    // shape reader refuses the group type.
    QVERIFY(group.createXmlNode().isNull());
    QVERIFY(!group.getXmlInitResult());
}

void TestDrawItemsXml::elementsOutliveTheirWriter_data()
{
    // One type for each of the three item classes is enough, since this test is about who owns the
    // XML nodes and not about the drawing.
    QTest::addColumn<ObjType>("type");
    QTest::newRow("line") << O::OBJ_SNAKEARROW;
    QTest::newRow("shape") << O::OBJ_NAMEITEM;
    QTest::newRow("ellipse") << O::OBJ_HIGHLIGHTSPOT;
}

// A caller appends the returned element unchanged into its own document,
// after the item that wrote it may be gone, and keeps working on it.
void TestDrawItemsXml::elementsOutliveTheirWriter()
{
    QFETCH(ObjType, type);
    // Declared outside the block below, so the element stays in use after the item that wrote it
    // has been deleted.
    QDomElement written;
    QString id;
    {
        std::unique_ptr<O> item(drawitemsMakeItem(type));
        // A key frame gives the element a position list as well, so more than the shape has to
        // survive the item.
        item->addAnimationPosition(40, item->getCurrentPosition(), item->getCurrentPositionEnd());
        id = item->getId();
        written = item->createXmlNode();
    }
    // The element's own document is still there to make more nodes with.
    QDomElement sibling = written.ownerDocument().createElement(QStringLiteral("sibling"));
    QCOMPARE(sibling.tagName(), QStringLiteral("sibling"));
    QDomDocument target;
    QDomElement root = target.createElement(QStringLiteral("kespDrawingAnimation"));
    target.appendChild(root);
    // The element is moved over from another document without importNode. The variable still
    // refers to the same node afterwards, so the edits that follow show up in the text of the
    // target.
    root.appendChild(written);
    written.setAttribute(QStringLiteral("note"), QStringLiteral("kept"));
    // The added child and attributes are unknown to the readers. The read at the end must pass
    // over them and still succeed.
    written.appendChild(target.createElement(QStringLiteral("extra")));
    written.firstChildElement().setAttribute(QStringLiteral("checked"), 1);
    const QString text = target.toString();
    QVERIFY(text.contains(id));
    QVERIFY(text.contains(QStringLiteral("note=\"kept\"")));
    QDomDocument reread;
    QVERIFY(reread.setContent(text));
    // The item is read from text parsed anew, so nothing in it can depend on nodes of the earlier
    // documents.
    std::unique_ptr<O> read(drawitemsReadItem(type, reread.documentElement().firstChildElement()));
    QVERIFY(read->getXmlInitResult());
    QCOMPARE(read->getId(), id);
}

// The class with Q_OBJECT is declared in a source file and not in a header, so the moc output has
// to be included here for its meta-object to be built.
KESP_TEST_MAIN(TestDrawItemsXml)
#include "test_drawitems_xml.moc"
