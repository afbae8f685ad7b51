// Tag elements: derived texts, still drawings, time shift, animations.
#include "kespCAnimationPixmapItem.h"
#include "kespCDrawingAnimation.h"
#include "kespCDrawingObject.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespModelTestHelpers.h"
#include "kespTestSupport.h"

namespace {
// A tag built with arguments starts its tool tip with this line even when it has no categories; a
// default-built tag has an empty tool tip.
const QString HEADER = QStringLiteral("<nobr><b>KATEGORIEN:</b></nobr><br/>");
const QString NB3 = QStringLiteral("&nbsp;&nbsp;&nbsp;");

// An animation document with one player-move copy whose key frame lies at t.
kespCDrawingAnimation *makeAnimation(qint64 t, const QString &itemId)
{
    // The path differs from the video used in animations(), so that test can see it being
    // replaced. item lives on the stack and is gone on return; the animation keeps a copy of it.
    auto *animation = new kespCDrawingAnimation(QSize(640, 360), QSize(320, 180), QStringLiteral("/v/a.mp4"));
    kespCAnimationPixmapItem item(itemId, kespIAnimationObject::OBJ_PLAYERMOVE, QRectF(10, 10, 20, 30),
                                  QPointF(5, 5), QSize(640, 360), QStringLiteral("/v/a.mp4"), 1000, QImage(),
                                  QImage());
    animation->addObjectPosition(t, &item);
    return animation;
}

// Tells when an animation's copies, and so the animation, are freed.
int *watchFreed(kespCDrawingAnimation *animation)
{
    // The counter is on the heap because the lambda below writes to it after this function has
    // returned. The caller deletes it, and only once the animation is gone, or the lambda would
    // write to freed memory. With one copy per animation, 1 means freed once.
    int *freed = new int(0);
    for (kespIAnimationObject *copy : animation->getObjectList()) {
        if (auto *object = dynamic_cast<QObject *>(copy))
            QObject::connect(object, &QObject::destroyed, [freed] { ++*freed; });
    }
    return freed;
}
}

class TestTagElement : public QObject
{
    Q_OBJECT
private slots:
    void emptyTagTexts();
    void derivedTexts_data();
    void derivedTexts();
    void notesLines_data();
    void notesLines();
    void toolTipEscapesUserText();
    void colourList();
    void drawingObjects();
    void timeShift_data();
    void timeShift();
    void animations();
    void settersAndOwnership();
};

void TestTagElement::emptyTagTexts()
{
    kespCVideo video(QStringLiteral("/v/a.mp4"));
    kespCTagElement tag(&video, new kespCTagId(1), 1000, 5000, new QList<kespICategory *>(), QString(), false);
    QVERIFY(tag.getShortInfo().isEmpty());
    QCOMPARE(tag.getToolTip(), HEADER);
    QVERIFY(tag.getListOfCatColors().isEmpty());
    QVERIFY(!tag.hasDrawingObjects());
    QVERIFY(!tag.hasAnimations());
    // The map is null, not empty, as long as no animation has been accepted, so callers must test
    // the pointer before they use it.
    QCOMPARE(tag.getDrawingAnimationMap(), nullptr);

    kespCTagElement blank;
    QVERIFY(blank.getToolTip().isEmpty());
    QCOMPARE(blank.getVideo(), nullptr);
    QCOMPARE(blank.getId(), nullptr);
}

void TestTagElement::derivedTexts_data()
{
    // Categories as ids: 5000 Angriff {5001 Tor, 5002 Konter}, 6000 Abwehr {6001 Block}.
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("shortInfo");
    QTest::addColumn<QString>("toolTip");
    const QString angriff = QStringLiteral("<nobr>") + NB3 + QChar(0x25B6) + QStringLiteral("Angriff</nobr><br/>");
    const QString abwehr = QStringLiteral("<nobr>") + NB3 + QChar(0x25B6) + QStringLiteral("Abwehr</nobr><br/>");
    auto sub = [](const QString &name) {
        return QStringLiteral("<nobr>") + NB3 + NB3 + QChar(0x00B7) + name + QStringLiteral("</nobr><br/>");
    };
    // With sub-categories the main name is put in capitals and followed by its subs in name order,
    // so Konter precedes Tor though 5001 is listed first. Each bracket group ends in a space, the
    // last one too.
    QTest::newRow("main with subs, sorted") << QList<int>{5000, 5001, 5002} << "[ANGRIFF: Konter, Tor] "
                                            << HEADER + angriff + sub("Konter") + sub("Tor");
    QTest::newRow("main alone") << QList<int>{6000} << "[Abwehr] " << HEADER + abwehr;
    // Only the sub-category is listed; its main is found through the parent pointer and shown as
    // if it were listed.
    QTest::newRow("sub without its main in the list") << QList<int>{6001} << "[ABWEHR: Block] "
                                                      << HEADER + abwehr + sub("Block");
    QTest::newRow("two mains sorted") << QList<int>{5001, 6000} << "[Abwehr] [ANGRIFF: Tor] "
                                      << HEADER + abwehr + angriff + sub("Tor");
    QTest::newRow("main listed twice") << QList<int>{6000, 6000} << "[Abwehr] " << HEADER + abwehr;
}

void TestTagElement::derivedTexts()
{
    QFETCH(QList<int>, ids);
    kespCMainCategory *angriff = kespMakeMain(5000, QStringLiteral("Angriff"));
    angriff->addSubCategory(new kespCSubCategory(new kespCCategoryId(5001), QStringLiteral("Tor"), angriff));
    angriff->addSubCategory(new kespCSubCategory(new kespCCategoryId(5002), QStringLiteral("Konter"), angriff));
    kespCMainCategory *abwehr = kespMakeMain(6000, QStringLiteral("Abwehr"));
    abwehr->addSubCategory(new kespCSubCategory(new kespCCategoryId(6001), QStringLiteral("Block"), abwehr));
    QHash<int, kespICategory *> byId{{5000, angriff}, {5001, kespSubOf(angriff, 5001)},
                                     {5002, kespSubOf(angriff, 5002)}, {6000, abwehr},
                                     {6001, kespSubOf(abwehr, 6001)}};
    auto *list = new QList<kespICategory *>();
    for (int id : ids)
        list->append(byId.value(id));
    // tag takes over list. It is destroyed at the end of the function, after both mains have been
    // deleted, so its destructor must not touch the categories.
    kespCTagElement tag(nullptr, new kespCTagId(1), 0, 1000, list, QString(), false);
    QTEST(tag.getShortInfo(), "shortInfo");
    QTEST(tag.getToolTip(), "toolTip");

    // The sorted copy belongs to the caller: copies of id and name only.
    QList<kespICategory *> *copy = tag.sortTagCategoriesByMain();
    for (kespICategory *main : *copy) {
        QVERIFY(main != angriff && main != abwehr);
        QVERIFY(!main->getColor().isValid());
    }
    qDeleteAll(*copy);
    delete copy;
    delete angriff;
    delete abwehr;
}

void TestTagElement::notesLines_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("lines");
    // A break comes after every 20 characters, but at most three times: 90 gives 20, 20, 20 and
    // the remaining 30. At exactly 20 no empty second line follows.
    QTest::newRow("20: one line") << 20 << QList<int>{20};
    QTest::newRow("21: one break") << 21 << QList<int>{20, 1};
    QTest::newRow("45") << 45 << QList<int>{20, 20, 5};
    QTest::newRow("90: rest on the fourth line") << 90 << QList<int>{20, 20, 20, 30};
}

void TestTagElement::notesLines()
{
    QFETCH(int, length);
    QString notes;
    // The letters run from a to z and round again, so a character lost at a break changes the
    // text. None of them needs escaping in HTML, so the line lengths add up to the length of the
    // notes.
    for (int i = 0; i < length; ++i)
        notes += QChar('a' + i % 26);
    kespCTagElement tag(nullptr, new kespCTagId(1), 0, 1000, new QList<kespICategory *>(), notes, false);
    const QString prefix = HEADER + QStringLiteral("<br/><nobr><b> NOTIZEN:</b></nobr><br/>   ");
    QVERIFY(tag.getToolTip().startsWith(prefix));
    const QStringList lines = tag.getToolTip().mid(prefix.size()).split(QStringLiteral("<br/>"));
    QList<int> lengths;
    for (const QString &line : lines) {
        QVERIFY(line.startsWith(NB3));
        lengths << line.size() - NB3.size();
    }
    QTEST(lengths, "lines");
    QCOMPARE(QString(lines.join(QString())).remove(NB3), notes);
}

void TestTagElement::toolTipEscapesUserText()
{
    kespCMainCategory main(new kespCCategoryId(5000), QStringLiteral("<i>A&B</i>"));
    const QString notes = QStringLiteral("<script>x</script> & \"q\"");
    kespCTagElement tag(nullptr, new kespCTagId(1), 0, 1000, new QList<kespICategory *>{&main}, notes, false);
    QVERIFY(!tag.getToolTip().contains(QStringLiteral("<script>")));
    QVERIFY(!tag.getToolTip().contains(QStringLiteral("<i>")));
    QVERIFY(tag.getToolTip().contains(QStringLiteral("&lt;i&gt;A&amp;B&lt;/i&gt;")));
    // This fixes the order of wrapping and escaping. The 20th typed character is the ampersand, so
    // the first line holds the whole script element. Were the escaped text wrapped, the 20th
    // character would be the slash and a break would fall inside the expected string; an entity
    // could be cut the same way.
    QVERIFY(tag.getToolTip().contains(QStringLiteral("&lt;script&gt;x&lt;/s")));
    // The short info is plain text and keeps the name as typed.
    QCOMPARE(tag.getShortInfo(), QStringLiteral("[<i>A&B</i>] "));
    QCOMPARE(tag.getNotes(), notes);
}

void TestTagElement::colourList()
{
    kespCMainCategory *red = kespMakeMain(5000, QStringLiteral("Rot"), {5001}, QColor(255, 0, 0));
    kespCMainCategory *alsoRed = kespMakeMain(7000, QStringLiteral("Auch rot"), {}, QColor(255, 0, 0));
    kespCMainCategory *blue = kespMakeMain(6000, QStringLiteral("Blau"), {6001}, QColor(0, 0, 255));
    kespCMainCategory *none = kespMakeMain(8000, QStringLiteral("Ohne"), {8001});
    kespSubOf(none, 8001)->setColor(Qt::green); // a sub-category's own colour never counts
    // red and alsoRed share a colour and give one entry. Blue comes from the parent of 6001, which
    // is not listed itself. none has no colour and adds nothing. The result is ascending, not in
    // list order, so #0000ff comes before #ff0000.
    auto *list = new QList<kespICategory *>{red, kespSubOf(blue, 6001), alsoRed, none, kespSubOf(none, 8001)};
    kespCTagElement tag(nullptr, new kespCTagId(1), 0, 1000, list, QString(), false);
    QCOMPARE(tag.getListOfCatColors(), (QStringList{"#0000ff", "#ff0000"}));
    delete red;
    delete alsoRed;
    delete blue;
    delete none;
}

void TestTagElement::drawingObjects()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("drawing.png"));
    // Creates an empty file whose removal can be observed below. The QFile is a temporary and
    // closes at the end of the statement, so it no longer holds the file open when the drawing is
    // removed.
    QFile(picture).open(QIODevice::WriteOnly);
    kespCVideo video(QStringLiteral("/v/a.mp4"));
    kespCTagElement tag(&video, new kespCTagId(1), 10000, 20000, new QList<kespICategory *>(), QString(), false);
    auto *late = new kespCDrawingObject(&video, QString(), 25000, 3000, false);
    auto *early = new kespCDrawingObject(&video, QString(), 500, 3000, false);
    auto *first = new kespCDrawingObject(&video, picture, 15000, 3000, true);
    auto *second = new kespCDrawingObject(&video, QString(), 15000, 3000, false);
    QVERIFY(tag.addDrawingObject(late));
    QVERIFY(tag.addDrawingObject(early));
    QVERIFY(tag.addDrawingObject(first));
    QVERIFY(tag.addDrawingObject(second));
    QVERIFY(!tag.addDrawingObject(nullptr));
    // Starts are clamped to the tag, 10000 to 20000: 25000 becomes 20000 and 500 becomes 10000.
    // The duration is left alone, so late runs to 23000, past the end of the tag.
    QCOMPARE(late->getStartTime(), qint64(20000));
    QCOMPARE(early->getStartTime(), qint64(10000));
    QCOMPARE(late->getDuration(), qint64(3000));
    // Ascending start; of equal starts the newest first.
    QCOMPARE(tag.getDrawingObjectList(), (QList<kespIDrawingObject *>{early, second, first, late}));
    QVERIFY(tag.hasDrawingObjects());

    // A drawing is matched by identity: having the same start of 15000 as first and second is not
    // enough.
    kespCDrawingObject stranger(&video, QString(), 15000, 1, false);
    QVERIFY(!tag.removeDrawingObject(&stranger));
    QVERIFY(tag.removeDrawingObject(first));
    QVERIFY(!QFile::exists(picture));
    QCOMPARE(tag.getDrawingObjectList(), (QList<kespIDrawingObject *>{early, second, late}));
    // Added again, an object is still held once (and freed once).
    QVERIFY(tag.addDrawingObject(second));
    QCOMPARE(tag.getDrawingObjectList().size(), 3);
}

void TestTagElement::timeShift_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("newStart");
    QTest::addColumn<qint64>("newEnd");
    QTest::addColumn<qint64>("drawingStart");
    // 3000 - 5000 would be -2000, so the whole shift is dropped rather than cut off at zero. Tag
    // and drawing both keep their times.
    QTest::newRow("before zero: unchanged") << qint64(3000) << qint64(-5000) << qint64(3000) << qint64(13000)
                                            << qint64(3000);
    QTest::newRow("back") << qint64(8000) << qint64(-5000) << qint64(3000) << qint64(13000) << qint64(3000);
    QTest::newRow("to zero") << qint64(5000) << qint64(-5000) << qint64(0) << qint64(10000) << qint64(0);
    QTest::newRow("forward") << qint64(1000) << qint64(2500) << qint64(3500) << qint64(13500) << qint64(3500);
}

void TestTagElement::timeShift()
{
    QFETCH(qint64, start);
    QFETCH(qint64, offset);
    kespCTagElement tag(nullptr, new kespCTagId(1), start, start + 10000, new QList<kespICategory *>(), QString(),
                        false);
    auto *drawing = new kespCDrawingObject(nullptr, QString(), start, 1000, false);
    tag.addDrawingObject(drawing);
    tag.syncTagTimeToVideo(offset);
    QTEST(tag.getStartTime(), "newStart");
    QTEST(tag.getEndTime(), "newEnd");
    QTEST(drawing->getStartTime(), "drawingStart");
}

void TestTagElement::animations()
{
    kespCVideo video(QStringLiteral("/v/b.mp4"));
    kespCTagElement tag(&video, new kespCTagId(1), 0, 10000, new QList<kespICategory *>(), QString(), false);

    auto *empty = new kespCDrawingAnimation(QSize(10, 10), QSize(10, 10), QString());
    // An animation without objects is refused. The tag does not take it over, so the test still
    // owns it and has to free it.
    QVERIFY(!tag.addDrawingAnimation(empty));
    QVERIFY(!tag.hasAnimations());
    delete empty;

    kespCDrawingAnimation *first = makeAnimation(2000, QStringLiteral("20260101T120000000-OBJ_PLAYERMOVE"));
    int *firstFreed = watchFreed(first);
    // Accepting the animation makes the tag its owner and sets its path to that of the tag's
    // video, from /v/a.mp4 to /v/b.mp4.
    QVERIFY(tag.addDrawingAnimation(first));
    QCOMPARE(first->getVideoPath(), QStringLiteral("/v/b.mp4"));
    QVERIFY(tag.addDrawingAnimation(first)); // the same one again: kept, not freed
    QCOMPARE(*firstFreed, 0);
    QCOMPARE(tag.getDrawingAnimationList(), QList<kespCDrawingAnimation *>{first});

    kespCDrawingAnimation *later = makeAnimation(5000, QStringLiteral("20260101T120001000-OBJ_PLAYERMOVE"));
    // Its key frame lies at 2000 like that of first, and the start is the key, so adding it pushes
    // first out. first is a dangling pointer from then on; only its counter may be read.
    kespCDrawingAnimation *replacement = makeAnimation(2000, QStringLiteral("20260101T120002000-OBJ_PLAYERMOVE"));
    QVERIFY(tag.addDrawingAnimation(later));
    QVERIFY(tag.addDrawingAnimation(replacement));
    // One animation per start: the displaced one is freed, not lost.
    QCOMPARE(*firstFreed, 1);
    // The list goes by start, not by time of adding: replacement at 2000 was added last but comes
    // before later at 5000.
    QCOMPARE(tag.getDrawingAnimationList(), (QList<kespCDrawingAnimation *>{replacement, later}));
    QCOMPARE(tag.getDrawingAnimationMap()->size(), 2);

    int *laterFreed = watchFreed(later);
    kespCDrawingAnimation stranger(QSize(1, 1), QSize(1, 1), QString());
    QVERIFY(!tag.removeDrawingAnimation(&stranger));
    QVERIFY(tag.removeDrawingAnimation(later));
    QCOMPARE(*laterFreed, 1);
    QCOMPARE(tag.getDrawingAnimationList(), QList<kespCDrawingAnimation *>{replacement});
    QVERIFY(tag.hasAnimations());
    // Both watched animations are gone by now, and replacement has no watcher, so no lambda can
    // still write to these counters when tag is destroyed.
    delete firstFreed;
    delete laterFreed;
}

void TestTagElement::settersAndOwnership()
{
    kespCMainCategory main(new kespCCategoryId(5000), QStringLiteral("Angriff"));
    auto *list = new QList<kespICategory *>();
    kespITagElement *tag = new kespCTagElement(nullptr, new kespCTagId(1), 0, 1000, list, QString(), false);
    tag->setCategoryList(new QList<kespICategory *>{&main});
    QCOMPARE(tag->getShortInfo(), QStringLiteral("[Angriff] "));
    // The tag gets back the list it already holds. It must notice this, because freeing the old
    // list first would leave it with a dangling pointer.
    tag->setCategoryList(tag->getCategoryList());
    QCOMPARE(tag->getCategoryList()->size(), 1);
    tag->setNotes(QStringLiteral("kurz"));
    QVERIFY(tag->getToolTip().endsWith(NB3 + QStringLiteral("kurz")));
    kespITagId *id = tag->getId();
    tag->setId(id);
    tag->setId(new kespCTagId(7));
    QCOMPARE(tag->getId()->getId(), 7);
    tag->setHotSzene(true);
    QVERIFY(tag->isHotSzene());
    // The setters store what they get. Unlike syncTagTimeToVideo, setStartTime does not refuse a
    // time below zero.
    tag->setStartTime(-4);
    tag->setEndTime(9);
    QCOMPARE(tag->getStartTime(), qint64(-4));
    QCOMPARE(tag->getEndTime(), qint64(9));
    tag->addDrawingObject(new kespCDrawingObject(nullptr, QString(), 0, 1, false));
    tag->addDrawingAnimation(makeAnimation(3, QStringLiteral("20260101T120003000-OBJ_PLAYERMOVE")));
    // Deleting through the interface frees id, list, drawings and animations.
    delete tag;
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the full declaration.
KESP_TEST_MAIN(TestTagElement)
#include "test_tagelement.moc"
