// XML forms of tag elements, categories and playlists: written, read back,
// written again; broken input is refused with a reason.
#include "kespCAnimationPixmapItem.h"
#include "kespCDrawingAnimation.h"
#include "kespCDrawingObject.h"
#include "kespCFileTimes.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCSceneXmlReader.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespModelTestHelpers.h"
#include "kespTestSupport.h"

namespace {
// Works on a deep copy in a new document. Appending the element itself would take it out of the
// document it belongs to, and the tests still read from it afterwards. The bytes make two XML
// forms comparable as a whole.
QByteArray toText(const QDomElement &element)
{
    QDomDocument doc;
    doc.appendChild(doc.importNode(element, true));
    return doc.toByteArray();
}

// Parses through the reader's own entry point, so the round trips use the same checks on the text
// as the broken input does.
QDomElement fromText(const QByteArray &text) { return kespCSceneXmlReader::parseElement(text); }

// The category trees the tag elements refer to.
struct Tree
{
    // The index holds pointers into mains, subs included, and owns nothing. Elements read with it
    // refer to these same objects, so a Tree has to outlive the use of their categories.
    QList<kespICategory *> mains;
    QHash<int, kespICategory *> index;
    Tree()
    {
        mains << kespMakeMain(5000, QStringLiteral("Angriff"), {5001, 5002}, QColor(255, 0, 0));
        // Quotes, an ampersand and a less-than sign in the name have to be escaped in XML, and the
        // invalid colour is the case of a category without one.
        mains << kespMakeMain(6000, QStringLiteral("Abwehr \"&<\""), {}, QColor());
        mains.first()->setShortCut(QStringLiteral("A"));
        index = kespCSceneXmlReader::categoryIndex(mains);
    }
    ~Tree() { qDeleteAll(mains); }
};

// Puts the same item at two times, 400 ms apart. The item ends with this function, so the
// animation must not depend on its address afterwards.
kespCDrawingAnimation *makeAnimation(qint64 t)
{
    auto *animation = new kespCDrawingAnimation(QSize(640, 360), QSize(320, 180), QStringLiteral("/v/a.mp4"));
    kespCAnimationPixmapItem item(QStringLiteral("20260101T120000000-OBJ_PLAYERMOVE"),
                                  kespIAnimationObject::OBJ_PLAYERMOVE, QRectF(10, 10, 20, 30), QPointF(5, 5),
                                  QSize(640, 360), QStringLiteral("/v/a.mp4"), 1000, QImage(), QImage());
    animation->addObjectPosition(t, &item);
    animation->addObjectPosition(t + 400, &item);
    return animation;
}
}

// Writes objects as XML, reads them back and writes them again; equal bytes then show that nothing
// was lost, fields without a check of their own included. The reader does not invent what an
// element refers to: categories and scenes are looked up in the maps passed in, and an unknown one
// makes it refuse. Videos are the exception, since an unknown path gets a new record in the
// caller's map. A refusal gives a null result, fills in the error text and prints a warning.
class TestSceneXml : public QObject
{
    Q_OBJECT
private slots:
    void tagElementRoundTrip_data();
    void tagElementRoundTrip();
    void tagElementWithoutVideoOrId();
    void categoryRoundTrip_data();
    void categoryRoundTrip();
    void playlistDefaults();
    void playlistRoundTrip();
    void timesUpToTheLimitRead();
    void brokenInput_data();
    void brokenInput();
};

// A drawings value of -1 stands for one drawing that is added and removed again. The notes hold a
// line break because a raw one inside an attribute would be read back as a space, so the writer
// has to encode it.
void TestSceneXml::tagElementRoundTrip_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QList<int>>("categories");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("hot");
    QTest::addColumn<int>("drawings");
    QTest::addColumn<int>("animations");
    QTest::newRow("exported scene") << "/v/a.mp4" << QList<int>{} << "" << false << 0 << 0;
    QTest::newRow("categories and notes") << "/v/a.mp4" << QList<int>{5000, 5002, 6000}
                                          << "Zeile 1\n<b>\"Zitat\" & 'x'</b>" << true << 0 << 0;
    QTest::newRow("drawings") << "/v/Spiel Ü.mp4" << QList<int>{5001} << "" << false << 2 << 0;
    QTest::newRow("drawing removed again") << "/v/a.mp4" << QList<int>{} << "" << false << -1 << 0;
    QTest::newRow("animations") << "/v/a.mp4" << QList<int>{} << "" << false << 1 << 2;
}

void TestSceneXml::tagElementRoundTrip()
{
    QFETCH(QString, video);
    QFETCH(QList<int>, categories);
    QFETCH(QString, notes);
    QFETCH(bool, hot);
    QFETCH(int, drawings);
    QFETCH(int, animations);
    Tree tree;
    kespCVideo record(video);
    auto *list = new QList<kespICategory *>();
    for (int id : categories)
        list->append(tree.index.value(id));
    kespCTagElement tag(&record, new kespCTagId(10000042), 10000, 20000, list, notes, hot);
    // The drawings are told apart by path and start, and their still flag alternates, beginning
    // with true.
    for (int i = 0; i < drawings; ++i)
        tag.addDrawingObject(new kespCDrawingObject(&record, QStringLiteral("/w/d%1.png").arg(i), 12000 + i, 3000,
                                                    i % 2 == 0));
    if (drawings < 0) {
        auto *removed = new kespCDrawingObject(&record, QString(), 12000, 3000, false);
        tag.addDrawingObject(removed);
        tag.removeDrawingObject(removed);
    }
    for (int i = 0; i < animations; ++i)
        tag.addDrawingAnimation(makeAnimation(11000 + 1000 * i));

    const QByteArray written = toText(tag.createXmlNode());
    const QDomElement element = fromText(written);
    QCOMPARE(element.tagName(), QStringLiteral("kespTagElement"));
    QCOMPARE(element.attribute("id"), QStringLiteral("10000042"));
    QCOMPARE(element.attribute("isHotSzene"), hot ? QStringLiteral("1") : QStringLiteral("0"));
    // The list element is left out when there was no drawing, but remains, empty, after a drawing
    // was removed. That is why the test is for 0 and not for less than 1: the row with -1 expects
    // the element.
    QCOMPARE(element.firstChildElement("kespDrawingObjectList").isNull(), drawings == 0);
    QCOMPARE(element.firstChildElement("kespDrawingAnimationList").isNull(), animations == 0);

    QHash<QString, kespIVideo *> videos{{video, &record}};
    QString error;
    kespCTagElement *read = kespCSceneXmlReader::readTagElement(element, tree.index, videos, &error);
    QVERIFY2(read, qPrintable(error));
    // The record must be the one from the map, not a second one for the same path.
    QCOMPARE(read->getVideo(), &record);
    QCOMPARE(read->getId()->getId(), 10000042);
    QCOMPARE(read->getStartTime(), qint64(10000));
    QCOMPARE(read->getEndTime(), qint64(20000));
    QCOMPARE(read->getNotes(), notes);
    QCOMPARE(read->isHotSzene(), hot);
    // Compares pointers and order, so the categories have to be the very objects of the tree and
    // not copies with equal ids.
    QCOMPARE(*read->getCategoryList(), *tag.getCategoryList());
    QCOMPARE(read->getShortInfo(), tag.getShortInfo());
    QCOMPARE(read->getDrawingObjectList().size(), qMax(drawings, 0));
    QCOMPARE(read->getDrawingAnimationList().size(), animations);
    // For the row with the removed drawing this also means that reading an empty list element and
    // writing it again keeps it.
    QCOMPARE(toText(read->createXmlNode()), written);
    delete read;
}

void TestSceneXml::tagElementWithoutVideoOrId()
{
    kespCTagElement blank;
    const QDomElement element = blank.createXmlNode();
    QCOMPARE(element.attribute("video"), QString());
    // A missing id is written as -1, and reading turns -1 back into no id at all. An empty path
    // likewise becomes no video instead of a record with an empty name.
    QCOMPARE(element.attribute("id"), QStringLiteral("-1"));
    QCOMPARE(element.attribute("startTime"), QStringLiteral("0"));
    QVERIFY(!element.firstChildElement("kespTagCategoryList").isNull());

    Tree tree;
    QHash<QString, kespIVideo *> videos;
    kespCTagElement *read = kespCSceneXmlReader::readTagElement(fromText(toText(element)), tree.index, videos);
    QVERIFY(read);
    QCOMPARE(read->getVideo(), nullptr);
    QCOMPARE(read->getId(), nullptr);
    delete read;

    // A path not known yet gets a record of its own, kept for the caller.
    kespCVideo record(QStringLiteral("/v/neu.mp4"));
    kespCTagElement tag(&record, new kespCTagId(3), 0, 5, nullptr, QString(), false);
    // The element is read straight from the tag here, without going through text. The path is not
    // in the map yet, so the reader has to add it there, where the caller can find it.
    kespCTagElement *again = kespCSceneXmlReader::readTagElement(tag.createXmlNode(), tree.index, videos);
    QVERIFY(again);
    // One entry also shows that the element with the empty path, read with the same map, added
    // none.
    QCOMPARE(videos.size(), 1);
    QCOMPARE(again->getVideo(), videos.value(QStringLiteral("/v/neu.mp4")));
    QCOMPARE(again->getVideo()->getVideoFileName(), QStringLiteral("neu.mp4"));
    // The element goes first, while the video it points at still exists. The reader made the
    // record but left it to the map's holder, so it is deleted here.
    delete again;
    delete static_cast<kespCVideo *>(videos.value(QStringLiteral("/v/neu.mp4")));
}

// A colour is written in lower case with six hex digits, so 0xAB, 0xCD, 0xEF becomes #abcdef. An
// invalid colour is written as -1 and has to come back as invalid, not as black.
void TestSceneXml::categoryRoundTrip_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("colorText");
    QTest::addColumn<QList<int>>("subs");
    QTest::newRow("red with subs") << QColor(255, 0, 0) << "#ff0000" << QList<int>{5001, 5009};
    QTest::newRow("no colour") << QColor() << "-1" << QList<int>{};
    QTest::newRow("mixed case colour") << QColor(0xAB, 0xCD, 0xEF) << "#abcdef" << QList<int>{5500};
}

void TestSceneXml::categoryRoundTrip()
{
    QFETCH(QColor, color);
    QFETCH(QList<int>, subs);
    kespCMainCategory *main = kespMakeMain(5000, QStringLiteral("Angriff <&> \"A\""), subs, color);
    main->setShortCut(QStringLiteral("Strg+A"));
    const QDomElement element = main->createXmlNode();
    QTEST(element.attribute("color"), "colorText");
    QCOMPARE(element.childNodes().count(), subs.size());
    if (!subs.isEmpty()) {
        const QDomElement sub = element.firstChildElement();
        QCOMPARE(sub.tagName(), QStringLiteral("kespSubCategory"));
        // A sub category writes no colour attribute.
        QVERIFY(!sub.hasAttribute("color"));
    }
    const QByteArray written = toText(element);
    QString error;
    kespCMainCategory *read = kespCSceneXmlReader::readMainCategory(fromText(written), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->getCategoryName(), main->getCategoryName());
    QCOMPARE(read->getShortCut(), QStringLiteral("Strg+A"));
    QCOMPARE(read->getColor(), color);
    QCOMPARE(read->getSubCategoryList()->size(), subs.size());
    // The subs must point to the category just read. A link to the one that was written would
    // break as soon as that is deleted.
    for (kespICategory *sub : *read->getSubCategoryList())
        QCOMPARE(sub->getParentCategory(), read);
    QCOMPARE(toText(read->createXmlNode()), written);
    delete read;
    delete main;
}

void TestSceneXml::playlistDefaults()
{
    kespCVideo video(QStringLiteral("/v/a.mp4"));
    kespCPlaylist playlist(0, QString(), &video, new QList<kespITagElement *>());
    const QDomElement element = playlist.createXmlNode();
    QCOMPARE(element.attribute("exportPosition"), QStringLiteral("-1"));
    QCOMPARE(element.attribute("cropLastSeconds"), QStringLiteral("-1"));
    const QDomElement params = element.firstChildElement("kespPlaylistExportParams");
    QCOMPARE(params.attribute("slowMotionParam"), QStringLiteral("2"));
    QCOMPARE(params.attribute("slowMotionFirst"), QStringLiteral("1"));
    const QDomElement title = element.firstChildElement("kespPlaylistTitle");
    QCOMPARE(title.attribute("titleColor"), QStringLiteral("white"));
    QCOMPARE(title.attribute("titleHpos"), QStringLiteral("center"));
    QCOMPARE(title.attribute("titleVpos"), QStringLiteral("center"));
    QStringList children;
    // The tag and filter parts are written even when they are empty, and the order is part of the
    // format: the reader refuses a playlist whose parts are swapped.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << child.tagName();
    QCOMPARE(children, (QStringList{"kespTagDatabase", "kespFilterCatDatabase", "kespPlaylistExportParams",
                                    "kespPlaylistTitle"}));
    // Building it again replaces the kept document; the element handed out
    // before stays readable.
    const QByteArray first = toText(element);
    QCOMPARE(toText(playlist.createXmlNode()), first);
    QCOMPARE(toText(element), first);
}

void TestSceneXml::playlistRoundTrip()
{
    Tree tree;
    kespCVideo video(QStringLiteral("/v/a.mp4"));
    // The ids run downwards, 7 before 3, so a reader that sorted the scenes by id would fail the
    // comparison of the lists.
    QList<kespITagElement *> tags{
        new kespCTagElement(&video, new kespCTagId(7), 1000, 9000, nullptr, QString(), false),
        new kespCTagElement(&video, new kespCTagId(3), 20000, 29000, nullptr, QString(), true)};
    kespCPlaylist playlist(5, QStringLiteral("Angriffe 'Mai' <1>"), &video, new QList<kespITagElement *>(tags));
    playlist.setExportPosition(2);
    playlist.setCropLastSeconds(4000);
    QList<kespICategory *> filter{tree.index.value(5001), tree.index.value(6000)};
    playlist.setFilterCategoryList(&filter);
    playlist.setPlaylistExportParams(new kespCPlaylistExportParams(kespIConstants::EXPORT_MOV, 4, 2, 1, 0, false));
    // The texts mix quotes, a percent sign and a line break, which have to pass through XML
    // attributes without a change.
    playlist.setPlaylistTitle(new kespCPlaylistTitle(QStringLiteral("Titel: 100% \"gut\""),
                                                     QStringLiteral("Zeile\nzwei"), 3500, QStringLiteral("red"),
                                                     QStringLiteral("left"), QStringLiteral("bottom"),
                                                     QStringLiteral("/p/bild.png")));
    const QByteArray written = toText(playlist.createXmlNode());
    // A playlist stores scene ids, not scenes. This map turns them back into the existing
    // elements, which the test keeps and deletes itself.
    QHash<int, kespITagElement *> byId{{7, tags[0]}, {3, tags[1]}};
    QString error;
    kespCPlaylist *read = kespCSceneXmlReader::readPlaylist(fromText(written), byId, tree.index, &video, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(*read->getTagList(), tags);
    QCOMPARE(*read->getFilterCategoryList(), filter);
    QCOMPARE(read->getFilterCategoryString(), playlist.getFilterCategoryString());
    // The cut was read back as well: the scenes last 8 and 9 seconds, and 4 seconds of each make
    // 8000.
    QCOMPARE(read->getTotalPlaylistTime(), qint64(8000));
    QCOMPARE(read->getPlaylistTitle()->getSubTitle(), QStringLiteral("Zeile\nzwei"));
    QCOMPARE(read->getPlaylistExportParams()->showSlowMotionFirst(), false);
    QCOMPARE(toText(read->createXmlNode()), written);
    delete read;
    qDeleteAll(tags);
}

void TestSceneXml::timesUpToTheLimitRead()
{
    Tree tree;
    QHash<QString, kespIVideo *> videos;
    // 8640000000 ms are 100 days, and the limit itself is still accepted on both sides of zero.
    // The number does not fit into 32 bits, so the times need a 64-bit type from the text onwards.
    const QDomElement element = fromText("<kespTagElement video=\"\" id=\"1\" startTime=\"-8640000000\" "
                                         "endTime=\"8640000000\" notes=\"\" isHotSzene=\"0\">"
                                         "<kespTagCategoryList/></kespTagElement>");
    QString error;
    // The owning pointer frees the element even when a failed check leaves the function early.
    std::unique_ptr<kespCTagElement> tag(kespCSceneXmlReader::readTagElement(element, tree.index, videos, &error));
    QVERIFY2(tag, qPrintable(error));
    QCOMPARE(tag->getStartTime(), -kespCFileTimes::MAX_MS);
    QCOMPARE(tag->getEndTime(), kespCFileTimes::MAX_MS);
}

void TestSceneXml::brokenInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("xml");
    // An opened element with valid attributes. The rows that add to it put their mistake into the
    // children, so it is not the attributes that get them refused.
    const QByteArray tag = "<kespTagElement video=\"/v/a.mp4\" id=\"1\" startTime=\"0\" endTime=\"5\" notes=\"\" "
                           "isHotSzene=\"0\">";
    // The parser yields no usable element for this text, and the reader has to turn that down with
    // an error of its own.
    QTest::newRow("not well formed") << "tag" << QByteArray("<kespTagElement id=\"1\"");
    QTest::newRow("empty text") << "tag" << QByteArray();
    QTest::newRow("wrong element") << "tag" << QByteArray("<kespPlaylist/>");
    QTest::newRow("id not a number") << "tag"
                                     << QByteArray("<kespTagElement video=\"\" id=\"x1\" startTime=\"0\" endTime=\"5\" "
                                                   "notes=\"\" isHotSzene=\"0\"><kespTagCategoryList/>"
                                                   "</kespTagElement>");
    QTest::newRow("hot flag not 0 or 1") << "tag"
                                         << QByteArray("<kespTagElement video=\"\" id=\"1\" startTime=\"0\" "
                                                       "endTime=\"5\" notes=\"\" isHotSzene=\"yes\">"
                                                       "<kespTagCategoryList/></kespTagElement>");
    QTest::newRow("category list missing") << "tag" << tag + "</kespTagElement>";
    // 4711 is in neither category tree. The whole element is refused, not just the one reference.
    QTest::newRow("unknown category") << "tag"
                                      << tag + "<kespTagCategoryList><kespCategory id=\"4711\"/>"
                                               "</kespTagCategoryList></kespTagElement>";
    // A missing number is an error and is not taken as 0.
    QTest::newRow("drawing without start") << "tag"
                                           << tag + "<kespTagCategoryList/><kespDrawingObjectList>"
                                                    "<kespDrawingObject duration=\"1\" file=\"\" isFreezed=\"0\"/>"
                                                    "</kespDrawingObjectList></kespTagElement>";
    QTest::newRow("broken animation") << "tag"
                                      << tag + "<kespTagCategoryList/><kespDrawingAnimationList>"
                                               "<kespDrawingAnimation start=\"1\"><kespAnimationObjectList>"
                                               "<bogus/></kespAnimationObjectList></kespDrawingAnimation>"
                                               "</kespDrawingAnimationList></kespTagElement>";
    QTest::newRow("unexpected child") << "tag" << tag + "<kespTagCategoryList/><kespOther/></kespTagElement>";
    // Deeper than Qt's DOM parser can recurse: refused before it runs.
    QTest::newRow("nested 50,000 levels") << "tag" << kespDeeplyNestedXml("kespTagElement");
    // Here the depth sits inside a part that is well placed, so checking the nesting of the
    // outermost element's direct children would not be enough.
    QTest::newRow("drawing animation nested 50,000 levels")
        << "tag"
        << tag + "<kespTagCategoryList/><kespDrawingAnimationList>" + kespDeeplyNestedXml("kespDrawingAnimation")
               + "</kespDrawingAnimationList></kespTagElement>";
    QTest::newRow("category without id") << "category"
                                         << QByteArray("<kespMainCategory name=\"A\" shortCut=\"\" color=\"-1\"/>");
    // The text must be -1 or a colour; a word that is no colour name is refused and does not
    // become "no colour".
    QTest::newRow("category colour") << "category"
                                     << QByteArray("<kespMainCategory name=\"A\" id=\"5000\" shortCut=\"\" "
                                                   "color=\"rotbraun\"/>");
    QTest::newRow("category child") << "category"
                                    << QByteArray("<kespMainCategory name=\"A\" id=\"5000\" shortCut=\"\" "
                                                  "color=\"-1\"><kespMainCategory/></kespMainCategory>");
    // The valid end of a playlist, from the export parameters to the closing tag. Together with
    // head it leaves the middle open, where a row puts its scene and filter parts.
    const QByteArray tail = "<kespPlaylistExportParams exportVideoFormat=\"0\" exportVideoQuality=\"0\" "
                            "repeatNumber=\"0\" slowMotionNumber=\"0\" slowMotionParam=\"2\" slowMotionFirst=\"1\"/>"
                            "<kespPlaylistTitle mainTitle=\"\" subTitle=\"\" titleDuration=\"0\" titleHpos=\"center\" "
                            "titleVpos=\"center\" titleColor=\"white\" titleImagePath=\"\"/></kespPlaylist>";
    const QByteArray head = "<kespPlaylist id=\"1\" name=\"\" exportPosition=\"-1\" cropLastSeconds=\"-1\">";
    // The test passes an empty map of scenes, so an id such as 99 cannot be resolved.
    QTest::newRow("unknown scene") << "playlist"
                                   << head + "<kespTagDatabase><kespTagElement id=\"99\"/></kespTagDatabase>"
                                             "<kespFilterCatDatabase/>" + tail;
    QTest::newRow("unknown filter category") << "playlist"
                                             << head + "<kespTagDatabase/><kespFilterCatDatabase>"
                                                       "<kespCategory id=\"1\"/></kespFilterCatDatabase>" + tail;
    QTest::newRow("parts out of order") << "playlist" << head + "<kespFilterCatDatabase/><kespTagDatabase/>" + tail;
    QTest::newRow("title missing") << "playlist"
                                   << head + "<kespTagDatabase/><kespFilterCatDatabase/>"
                                             "<kespPlaylistExportParams/></kespPlaylist>";
    // Times no video reaches, as a damaged file may hold them: refused before
    // the seek list and the predicted length overflow on them.
    const auto tagWithTimes = [](const QByteArray& start, const QByteArray& end) {
        return "<kespTagElement video=\"/v/a.mp4\" id=\"1\" startTime=\"" + start + "\" endTime=\"" + end
               + "\" notes=\"\" isHotSzene=\"0\"><kespTagCategoryList/></kespTagElement>";
    };
    QTest::newRow("end near the 64-bit limit") << "tag" << tagWithTimes("0", "9000000000000000000");
    // This value has no positive counterpart in 64 bits, so a limit check that first takes the
    // absolute value would overflow on it.
    QTest::newRow("end at the lowest 64-bit value") << "tag" << tagWithTimes("0", "-9223372036854775808");
    // One millisecond above the limit, the counterpart to the accepted value in
    // timesUpToTheLimitRead. The end is later than the start, so the order of the two is not what
    // is wrong.
    QTest::newRow("start beyond 100 days") << "tag" << tagWithTimes("8640000001", "8640000002");
    // One more than the largest 64-bit number, so it already fails when the text is turned into a
    // number.
    QTest::newRow("end beyond the 64-bit range") << "tag" << tagWithTimes("0", "9223372036854775808");
    // The limit holds for the times of a drawing as well as for those of the scene.
    QTest::newRow("drawing start at the 64-bit limit")
        << "tag"
        << tag + "<kespTagCategoryList/><kespDrawingObjectList><kespDrawingObject start=\"-9223372036854775808\" "
                 "duration=\"1\" file=\"\" isFreezed=\"0\"/></kespDrawingObjectList></kespTagElement>";
    QTest::newRow("drawing duration near the 64-bit limit")
        << "tag"
        << tag + "<kespTagCategoryList/><kespDrawingObjectList><kespDrawingObject start=\"0\" "
                 "duration=\"9223372036854775807\" file=\"\" isFreezed=\"0\"/></kespDrawingObjectList>"
                 "</kespTagElement>";
    // The change is made on a copy, because replace works in place and head is shared by the other
    // playlist rows.
    QTest::newRow("cut near the 64-bit limit")
        << "playlist"
        << QByteArray(head).replace("cropLastSeconds=\"-1\"", "cropLastSeconds=\"9223372036854775807\"")
               + "<kespTagDatabase/><kespFilterCatDatabase/>" + tail;
    QTest::newRow("title duration near the 64-bit limit")
        << "playlist"
        << head + "<kespTagDatabase/><kespFilterCatDatabase/>"
               + QByteArray(tail).replace("titleDuration=\"0\"", "titleDuration=\"9000000000000000000\"");
    QTest::newRow("format out of range") << "playlist"
                                         << head + "<kespTagDatabase/><kespFilterCatDatabase/>"
                                                   "<kespPlaylistExportParams exportVideoFormat=\"9\" "
                                                   "exportVideoQuality=\"0\" repeatNumber=\"0\" slowMotionNumber=\"0\" "
                                                   "slowMotionParam=\"2\" slowMotionFirst=\"1\"/>"
                                                   "<kespPlaylistTitle/></kespPlaylist>";
}

void TestSceneXml::brokenInput()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, xml);
    Tree tree;
    kespCVideo video(QStringLiteral("/v/a.mp4"));
    QHash<QString, kespIVideo *> videos{{QStringLiteral("/v/a.mp4"), &video}};
    QHash<int, kespITagElement *> tags;
    QString error;
    bool refused = false;
    // Runs the reading with standard output captured, since the warning is part of what is
    // checked. The results leave the lambda through references and are checked after it, because a
    // failing check inside would leave the lambda and not the test.
    const QByteArray out = kespCaptureStdout([&] {
        QString parseError;
        // Parsing errors go to a text of their own. The error checked below therefore has to come
        // from the read function, even when parsing has already failed and it is given a null
        // element.
        const QDomElement element = kespCSceneXmlReader::parseElement(xml, &parseError);
        if (kind == QLatin1String("tag")) {
            kespCTagElement *tag = kespCSceneXmlReader::readTagElement(element, tree.index, videos, &error);
            refused = !tag;
            // Deleting a null pointer does nothing, so the line fits both outcomes.
            delete tag;
        } else if (kind == QLatin1String("category")) {
            kespCMainCategory *category = kespCSceneXmlReader::readMainCategory(element, &error);
            refused = !category;
            delete category;
        } else {
            kespCPlaylist *playlist = kespCSceneXmlReader::readPlaylist(element, tags, tree.index, &video, &error);
            refused = !playlist;
            delete playlist;
        }
    });
    QVERIFY(refused);
    QVERIFY(!error.isEmpty());
    QVERIFY2(out.startsWith("WARNING: "), out.constData());
    // A refused element must not leave a new video record behind in the caller's map.
    QCOMPARE(videos.size(), 1);
}

// The class uses Q_OBJECT inside a .cpp file, so the code that moc generates for it has to be
// included here, after the class is complete.
KESP_TEST_MAIN(TestSceneXml)
#include "test_scenexml.moc"
