// Playlists: seek list, cut to the last part, export steps and length,
// filter category text, removal and cloning; the export parameters.
#include "kespCDrawingObject.h"
#include "kespCPlaylist.h"
#include "kespCPlaylistExportParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespModelTestHelpers.h"
#include "kespTestSupport.h"

#include <limits>

// Start and end of scenes in milliseconds, held as plain values so that a whole seek list can be
// compared in one step.
typedef QList<QPair<qint64, qint64>> Ranges;

namespace {
// Three scenes: 10-25 s, 40-43 s (with two still drawings), 60-80 s (one).
struct ThreeScenes
{
    // Both videos are declared before the tags that point at them. The destructor body deletes the
    // tags while the videos still exist, because members are destroyed after the body has run.
    kespCVideo video{QStringLiteral("/v/spiel.mp4")};
    kespCVideo other{QStringLiteral("/v/zweites.mp4")};
    QList<kespITagElement *> tags;

    ThreeScenes()
    {
        // The scenes last 15, 3 and 20 seconds, 38 in total. The last one comes from the other
        // video, which lets a test tell a scene's own video from the playlist's.
        tags << new kespCTagElement(&video, new kespCTagId(11), 10000, 25000, nullptr, QString(), false);
        tags << new kespCTagElement(&video, new kespCTagId(12), 40000, 43000, nullptr, QString(), false);
        tags << new kespCTagElement(&other, new kespCTagId(13), 60000, 80000, nullptr, QString(), false);
        tags[1]->addDrawingObject(new kespCDrawingObject(&video, QString(), 41000, 2000, true));
        tags[1]->addDrawingObject(new kespCDrawingObject(&video, QString(), 42000, 2000, true));
        tags[2]->addDrawingObject(new kespCDrawingObject(&other, QString(), 70000, 2000, true));
    }
    ~ThreeScenes() { qDeleteAll(tags); }
    // Copies the pointers, not the elements. Several playlists can thus have a list of their own
    // over the same scenes, which stay the property of this struct.
    QList<kespITagElement *> *newList() const { return new QList<kespITagElement *>(tags); }
};

// Reads the start and end out of the nested pointers and drops the video, so the result no longer
// depends on the playlist's own seek list.
Ranges rangesOf(kespIPlaylist &playlist)
{
    Ranges ranges;
    for (auto *entry : *playlist.getSeekList())
        ranges << qMakePair(qint64(entry->first->first), qint64(entry->first->second));
    return ranges;
}
}

// Checks what a playlist works out from its scenes: the ranges to play, the total time and the
// predicted steps and length of an export. It also pins down who owns what: a playlist takes over
// the list, parameters and title it is given, but the tag elements stay with the caller and may be
// shared between playlists. The tests change a cut, a scene or a setting on a live playlist and
// ask again, so results have to follow the current state.
class TestPlaylist : public QObject
{
    Q_OBJECT
private slots:
    void exportParamsDefaultsAndValues();
    void seekList_data();
    void seekList();
    void exportPrediction_data();
    void exportPrediction();
    void predictionStopsAtTheLimit();
    void singleScene();
    void removeAndClone();
    void filterCategoryText();
    void ownershipOfParamsAndTitle();
};

void TestPlaylist::exportParamsDefaultsAndValues()
{
    kespCPlaylistExportParams defaults;
    QCOMPARE(int(defaults.getExportVideoFormat()), 0);
    QCOMPARE(defaults.getExportQuality(), 0);
    QCOMPARE(defaults.getRepeatNumber(), 0);
    QCOMPARE(defaults.getSlowMotionNumber(), 0);
    QCOMPARE(defaults.getSlowMotionParam(), 2);
    QCOMPARE(defaults.showSlowMotionFirst(), true);

    kespCPlaylistExportParams given(kespIConstants::EXPORT_AVI, 4, 2, 3, 1, false);
    QCOMPARE(int(given.getExportVideoFormat()), 1);
    QCOMPARE(given.getExportQuality(), 4);
    QCOMPARE(given.getRepeatNumber(), 2);
    QCOMPARE(given.getSlowMotionNumber(), 3);
    QCOMPARE(given.getSlowMotionParam(), 1);
    QCOMPARE(given.showSlowMotionFirst(), false);

    // Unusual values are stored as given and not corrected. The slow motion parameter is an index,
    // not a factor: 0, 1 and 2 stand for 2, 4 and 8 times the length, and an unknown index such as
    // 7 falls back to 2 when the factor is looked up.
    kespCPlaylistExportParams odd(kespIConstants::EXPORT_MP4, 3, -1, 0, 7, true);
    QCOMPARE(odd.getRepeatNumber(), -1);
    QCOMPARE(odd.getExportQuality(), 3);
    QCOMPARE(odd.getSlowMotionParam(), 7);
    QCOMPARE(kespCPlaylistExportParams::slowMotionFactor(7), 2);
    QCOMPARE(kespCPlaylistExportParams::slowMotionFactor(0), 2);
    QCOMPARE(kespCPlaylistExportParams::slowMotionFactor(1), 4);
    QCOMPARE(kespCPlaylistExportParams::slowMotionFactor(2), 8);
}

// The cut is in milliseconds and keeps the end of a scene. With 5000 the scene from 10000 to 25000
// starts at 20000, while the 3 second scene stays whole, so the total is 5000 + 3000 + 5000. A
// scene as long as the cut, or shorter, is left unchanged.
void TestPlaylist::seekList_data()
{
    QTest::addColumn<qint64>("cut");
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<qint64>("total");
    QTest::newRow("no cut") << qint64(-1) << Ranges{{10000, 25000}, {40000, 43000}, {60000, 80000}}
                            << qint64(38000);
    QTest::newRow("last 5 s") << qint64(5000) << Ranges{{20000, 25000}, {40000, 43000}, {75000, 80000}}
                              << qint64(13000);
    QTest::newRow("exactly a scene") << qint64(3000) << Ranges{{22000, 25000}, {40000, 43000}, {77000, 80000}}
                                     << qint64(9000);
    QTest::newRow("longer than every scene") << qint64(20001)
                                             << Ranges{{10000, 25000}, {40000, 43000}, {60000, 80000}}
                                             << qint64(38000);
    QTest::newRow("zero is ignored") << qint64(0) << Ranges{{10000, 25000}, {40000, 43000}, {60000, 80000}}
                                     << qint64(38000);
}

void TestPlaylist::seekList()
{
    QFETCH(qint64, cut);
    ThreeScenes scenes;
    kespCPlaylist playlist(0, QString(), &scenes.video, scenes.newList());
    playlist.setCropLastSeconds(cut);
    QTEST(rangesOf(playlist), "ranges");
    QTEST(playlist.getTotalPlaylistTime(), "total");
    // Zero and negative cuts are not stored; the value stays at -1, which means no cut.
    QCOMPARE(playlist.getCropLastSeconds(), cut > 0 ? cut : qint64(-1));
    // Each entry carries its own scene's video.
    QCOMPARE(playlist.getSeekList()->at(2)->second, &scenes.other);
    QCOMPARE(playlist.getSeekList()->at(0)->second, &scenes.video);
    // A cut, once set, cannot be switched off again.
    playlist.setCropLastSeconds(-1);
    QTEST(playlist.getTotalPlaylistTime(), "total");
}

// The length is the scene time multiplied by 1 + repeats + slow copies times factor, plus title
// and drawings. For "one eighth" that is 38000 * (1 + 1 + 1 * 8) + 4000 + 9000. A scene takes two
// steps, a still drawing one, and slow motion adds one per scene however many copies are asked
// for. Repeats add no step.
void TestPlaylist::exportPrediction_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowNumber");
    QTest::addColumn<int>("slowParam");
    QTest::addColumn<qint64>("titleDuration");
    QTest::addColumn<QString>("mainTitle");
    QTest::addColumn<QString>("subTitle");
    QTest::addColumn<int>("steps");
    QTest::addColumn<qint64>("length");
    // Total scene time 38 s; three still drawings add 9 s and 3 steps.
    QTest::newRow("defaults") << 0 << 0 << 2 << qint64(0) << "" << "" << 9 << qint64(38000 + 9000);
    QTest::newRow("repeat twice") << 2 << 0 << 2 << qint64(0) << "" << "" << 9 << qint64(38000 * 3 + 9000);
    QTest::newRow("one eighth") << 1 << 1 << 2 << qint64(4000) << "Titel" << "" << 13
                                << qint64(38000 * 10 + 4000 + 9000);
    // A title counts when it has both text and a duration. Here the duration is 0, and in the last
    // row the text is missing, so neither adds a step or any time. A subtitle alone is enough
    // text.
    QTest::newRow("quarter") << 0 << 2 << 1 << qint64(0) << "Titel" << "" << 12 << qint64(38000 * 9 + 9000);
    QTest::newRow("half") << 0 << 1 << 0 << qint64(1500) << "" << "Untertitel" << 13
                          << qint64(38000 * 3 + 1500 + 9000);
    QTest::newRow("unknown speed index is half") << 0 << 1 << 7 << qint64(0) << "" << "" << 12
                                                 << qint64(38000 * 3 + 9000);
    QTest::newRow("title without text") << 0 << 0 << 2 << qint64(5000) << "" << "" << 9 << qint64(38000 + 9000);
}

void TestPlaylist::exportPrediction()
{
    QFETCH(int, repeat);
    QFETCH(int, slowNumber);
    QFETCH(int, slowParam);
    QFETCH(qint64, titleDuration);
    QFETCH(QString, mainTitle);
    QFETCH(QString, subTitle);
    ThreeScenes scenes;
    kespCPlaylist playlist(0, QString(), &scenes.video, scenes.newList());
    playlist.setPlaylistExportParams(
        new kespCPlaylistExportParams(kespIConstants::EXPORT_MP4, 0, repeat, slowNumber, slowParam, true));
    playlist.setPlaylistTitle(new kespCPlaylistTitle(mainTitle, subTitle, titleDuration, QStringLiteral("white"),
                                                     QStringLiteral("center"), QStringLiteral("center"), QString()));
    QTEST(playlist.getExportSteps(), "steps");
    QTEST(playlist.getTotalExportVideoTime(), "length");
}

void TestPlaylist::predictionStopsAtTheLimit()
{
    // Enough scene time and copies to pass the 64-bit range, as a damaged
    // file can give them: the sums stop at the limit instead of overflowing.
    const qint64 limit = std::numeric_limits<qint64>::max();
    // Either scene fits into 64 bits, but their sum of 12 * 10^18 is above the limit of about 9.2
    // * 10^18.
    kespCVideo video(QStringLiteral("/v/spiel.mp4"));
    QList<kespITagElement *> tags{
        new kespCTagElement(&video, new kespCTagId(1), 0, 6000000000000000000, nullptr, QString(), false),
        new kespCTagElement(&video, new kespCTagId(2), 0, 6000000000000000000, nullptr, QString(), false)};
    kespCPlaylist playlist(0, QString(), &video, new QList<kespITagElement *>(tags));
    QCOMPARE(playlist.getTotalPlaylistTime(), limit);
    QCOMPARE(playlist.getTotalExportVideoTime(), limit);

    kespCTagElement day(&video, new kespCTagId(3), 0, 86400000, nullptr, QString(), false);
    kespCPlaylist copies(0, QString(), &video, new QList<kespITagElement *>{&day});
    copies.setPlaylistExportParams(new kespCPlaylistExportParams(kespIConstants::EXPORT_MP4, 0, 2147483647,
                                                                 2147483647, 2, true));
    // The largest int counts still give an exact result, about 1.67 * 10^18. The factors are
    // widened to qint64 first, since 8 * 2147483647 would overflow an int.
    QCOMPARE(copies.getTotalExportVideoTime(), qint64(86400000) * (qint64(1) + 2147483647 + 8 * qint64(2147483647)));
    // Adding a title as long as the limit to a sum that is already positive has to stop at the
    // limit too.
    copies.setPlaylistTitle(new kespCPlaylistTitle(QStringLiteral("Titel"), QString(), limit, QStringLiteral("white"),
                                                   QStringLiteral("center"), QStringLiteral("center"), QString()));
    QCOMPARE(copies.getTotalExportVideoTime(), limit);
    // The playlist is still alive here and is destroyed after its elements, so its destructor must
    // not reach into them.
    qDeleteAll(tags);
}

void TestPlaylist::singleScene()
{
    kespCVideo video(QStringLiteral("/v/a.mp4"));
    kespCTagElement tag(&video, new kespCTagId(1), 10000, 25000, new QList<kespICategory *>(), QString(), false);
    kespCPlaylist playlist(0, QString(), &video, new QList<kespITagElement *>{&tag});
    QCOMPARE(rangesOf(playlist), (Ranges{{10000, 25000}}));
    QCOMPARE(playlist.getTotalPlaylistTime(), qint64(15000));
    QCOMPARE(playlist.getExportSteps(), 2);
    QCOMPARE(playlist.getExportPosition(), -1);
    QCOMPARE(playlist.getPlaylistId(), 0);

    // The drawing is added after the playlist was built and asked for its steps. The later results
    // must include it, so the prediction has to read the elements anew.
    tag.addDrawingObject(new kespCDrawingObject(&video, QString(), 12000, 1000, true));
    playlist.setPlaylistExportParams(new kespCPlaylistExportParams(kespIConstants::EXPORT_MP4, 0, 1, 1, 2, true));
    playlist.setPlaylistTitle(new kespCPlaylistTitle(QStringLiteral("T"), QString(), 4000, QStringLiteral("white"),
                                                     QStringLiteral("center"), QStringLiteral("center"), QString()));
    // 15000 * (1 + 1 + 8) for the scene and its copies, 4000 for the title and 3000 for the
    // drawing. The drawing lasts 1000 here and 2000 in the three scenes, yet adds 3 seconds in
    // both cases.
    QCOMPARE(playlist.getTotalExportVideoTime(), qint64(157000));
    QCOMPARE(playlist.getExportSteps(), 2 + 1 + 1 + 1);

    // A playlist without a tag list answers with zero or false, and its seek list is empty but not
    // null.
    kespCPlaylist noList(3, QString(), &video, nullptr);
    QCOMPARE(noList.getExportSteps(), 0);
    QCOMPARE(noList.getTotalExportVideoTime(), qint64(0));
    QVERIFY(noList.getSeekList()->isEmpty());
    QVERIFY(!noList.removeTagElement(&tag));

    kespCPlaylist defaults;
    QCOMPARE(defaults.getPlaylistId(), -1);
    QVERIFY(defaults.getTagList()->isEmpty());
    QVERIFY(defaults.getSeekList()->isEmpty());
}

void TestPlaylist::removeAndClone()
{
    ThreeScenes scenes;
    auto *playlist = new kespCPlaylist(4, QStringLiteral("Liste"), &scenes.video, scenes.newList());
    playlist->setCropLastSeconds(1000);
    playlist->setPlaylistExportParams(new kespCPlaylistExportParams(kespIConstants::EXPORT_MOV, 8, 3, 0, 2, true));

    // The clone takes over id, name and scenes but not the settings. Repeats are back at 0 and the
    // cut at -1, so its total is the full 38000 and not the shortened time.
    kespIPlaylist *clone = playlist->clonePlaylist();
    QCOMPARE(clone->getPlaylistId(), 4);
    QCOMPARE(clone->getName(), QStringLiteral("Liste"));
    QCOMPARE(*clone->getTagList(), scenes.tags);
    QVERIFY(clone->getTagList() != playlist->getTagList());
    QCOMPARE(clone->getPlaylistExportParams()->getRepeatNumber(), 0);
    QCOMPARE(clone->getCropLastSeconds(), qint64(-1));
    QCOMPARE(clone->getTotalPlaylistTime(), qint64(38000));

    // A different object with the same id value removes the first match.
    kespCTagElement sameId(nullptr, new kespCTagId(12), 0, 1, nullptr, QString(), false);
    QVERIFY(playlist->removeTagElement(&sameId));
    QCOMPARE(playlist->getTagList()->size(), 2);
    // The seek list follows the removal and keeps the cut of 1000: the 3 second scene is gone and
    // the other two show their last second.
    QCOMPARE(rangesOf(*playlist), (Ranges{{24000, 25000}, {79000, 80000}}));
    QVERIFY(!playlist->removeTagElement(&sameId));

    playlist->setTagList(new QList<kespITagElement *>{scenes.tags.at(1)});
    // A new tag list does not reset the cut either, so 40000 to 43000 becomes 42000 to 43000.
    QCOMPARE(rangesOf(*playlist), (Ranges{{42000, 43000}}));
    delete playlist;
    // The clone still reaches the shared tag elements.
    QCOMPARE(clone->getSeekList()->size(), 3);
    delete clone;
}

void TestPlaylist::filterCategoryText()
{
    kespCMainCategory *angriff = kespMakeMain(5000, QStringLiteral("Angriff"));
    angriff->addSubCategory(new kespCSubCategory(new kespCCategoryId(5002), QStringLiteral("Tor"), angriff));
    angriff->addSubCategory(new kespCSubCategory(new kespCCategoryId(5001), QStringLiteral("Konter"), angriff));
    kespCMainCategory *abwehr = kespMakeMain(6000, QStringLiteral("Abwehr & Block"));
    // The order here differs from the expected text. Main categories are sorted by name, as going
    // by id would put 5000 before 6000. "Angriff" is not in the filter itself; it appears as the
    // heading of its two subs.
    QList<kespICategory *> filter{kespSubOf(angriff, 5002), abwehr, kespSubOf(angriff, 5001)};
    kespCPlaylist playlist;
    playlist.setFilterCategoryList(&filter);
    QCOMPARE(*playlist.getFilterCategoryList(), filter);
    // The playlist keeps a list of its own, so the caller's may end earlier.
    QVERIFY(playlist.getFilterCategoryList() != &filter);
    const QString main = QStringLiteral("<nobr>") + QChar(0x25B6);
    const QString sub = QStringLiteral("<nobr>&nbsp;&nbsp;&nbsp;") + QChar(0x00B7);
    QCOMPARE(playlist.getFilterCategoryString(),
             main + "Abwehr &amp; Block</nobr><br/>" + main + "Angriff</nobr><br/>" + sub + "Konter</nobr><br/>"
                 + sub + "Tor</nobr><br/>");
    QList<kespICategory *> none;
    playlist.setFilterCategoryList(&none);
    QVERIFY(playlist.getFilterCategoryString().isEmpty());
    delete angriff;
    delete abwehr;
}

void TestPlaylist::ownershipOfParamsAndTitle()
{
    kespCPlaylist playlist;
    QVERIFY(playlist.getPlaylistExportParams());
    QVERIFY(playlist.getPlaylistTitle());
    QCOMPARE(playlist.getPlaylistTitle()->getColor(), QStringLiteral("white"));
    kespCPlaylistTitle *title = playlist.getPlaylistTitle();
    // Deleting the old title before storing the new one would leave a dangling pointer when both
    // are the same.
    playlist.setPlaylistTitle(title); // the same record stays
    QCOMPARE(playlist.getPlaylistTitle(), title);
    // Passing null brings the getter back to a usable record, so callers need no null check after
    // it.
    playlist.setPlaylistTitle(nullptr);
    QVERIFY(playlist.getPlaylistTitle());
    playlist.setPlaylistExportParams(nullptr);
    QCOMPARE(playlist.getPlaylistExportParams()->getSlowMotionParam(), 2);
}

KESP_TEST_MAIN(TestPlaylist)
#include "test_playlist.moc"
