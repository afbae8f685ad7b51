// Order of tag elements, categories, teams and leagues.
#include "kespCIdGenerator.h"
#include "kespCSortEngine.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespModelTestHelpers.h"
#include "kespTestSupport.h"

namespace {
// The tag runs for 1000 from start and has no video. It takes over the new id and the new list, so
// callers delete only the tag; the categories in the list are merely pointed to and must be freed
// by the test.
kespCTagElement *makeTag(int id, qint64 start, const QList<kespICategory *> &categories = {})
{
    return new kespCTagElement(nullptr, new kespCTagId(id), start, start + 1000,
                               new QList<kespICategory *>(categories), QString(), false);
}

QStringList namesOf(const QList<kespICategory *> &list)
{
    QStringList names;
    for (kespICategory *category : list)
        names << category->getCategoryName();
    return names;
}

QList<int> tagIdsOf(const QList<kespITagElement *> &list)
{
    QList<int> ids;
    for (kespITagElement *tag : list)
        ids << tag->getId()->getId();
    return ids;
}
}

// QtTest runs the private slots as tests. A slot ending in _data fills a table first, and the slot
// of the same base name then runs once per row.
class TestSortEngine : public QObject
{
    Q_OBJECT
private slots:
    void tagsByStartTime_data();
    void tagsByStartTime();
    void categories_data();
    void categories();
    void teamsAndLeagues();
    void tagsUnderMainCategory();
    void emptyInputs();
};

void TestSortEngine::tagsByStartTime_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<qint64>>("starts");
    QTest::addColumn<QList<int>>("order");
    // order holds positions in the input list, not ids. Positions 0 and 2 both start at 5000, so
    // the tie goes to the later one: 1, 2, 0.
    QTest::newRow("equal keys, later first") << QList<int>{1, 2, 3} << QList<qint64>{5000, 2000, 5000}
                                             << QList<int>{1, 2, 0};
    QTest::newRow("higher block after") << QList<int>{20000005, 10} << QList<qint64>{1000, 9000000}
                                        << QList<int>{1, 0};
    // The limit is exact: 10000000 still belongs to the lower block, so its start of 5000 comes
    // before the start of 0 under 10000001.
    QTest::newRow("block starts at 10,000,001") << QList<int>{10000000, 10000001} << QList<qint64>{5000, 0}
                                                << QList<int>{0, 1};
    QTest::newRow("three equal") << QList<int>{1, 2, 3} << QList<qint64>{7, 7, 7} << QList<int>{2, 1, 0};
}

void TestSortEngine::tagsByStartTime()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<qint64>, starts);
    QList<kespITagElement *> tags;
    for (int i = 0; i < ids.size(); ++i)
        tags << makeTag(ids.at(i), starts.at(i));
    {
        kespCSortEngine engine(kespIConstants::SORT_TAGELEMENT_ID, tags);
        QTEST(engine.getSortedIndexList(), "order");
        QVERIFY(engine.getTagsSortedbyMainCat().isEmpty());
    }
    qDeleteAll(tags);
}

void TestSortEngine::categories_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("case ignored") << QList<int>{1000, 2000, 3000} << QStringList{"Zeit", "abwehr", "Bilder"}
                                  << QStringList{"abwehr", "Bilder", "Zeit"};
    // Names alone would give Aaa, Aab, Zukunft, Zz. The id block is compared first, so 4001000
    // leads, then 2001000, then 1101000, and 1000 comes last.
    QTest::newRow("blocks: generated, teams, others")
        << QList<int>{1000, 1101000, 2001000, 4001000}
        << QStringList{"Aaa", "Aab", "Zz", "Zukunft"}
        << QStringList{"Zukunft", "Zz", "Aab", "Aaa"};
    QTest::newRow("project before generated") << QList<int>{2001000, 4001000} << QStringList{"Angriff", "Zukunft"}
                                              << QStringList{"Zukunft", "Angriff"};
    // As plain text "#12" would come before "#7". The number counts by value, so 7 precedes 12,
    // and the name without a number follows because '#' is below the letters.
    QTest::newRow("jersey numbers") << QList<int>{1101012, 1101007, 1101020}
                                    << QStringList{"#12 Kurz", "#7 Meier", "ABC"}
                                    << QStringList{"#7 Meier", "#12 Kurz", "ABC"};
    // A member name without a number gets its "0" as well: "a0b" sorts before "a5".
    QTest::newRow("member without number") << QList<int>{1000, 1101005} << QStringList{"A5", "AB"}
                                           << QStringList{"AB", "A5"};
    QTest::newRow("equal names, later first") << QList<int>{1000, 2000} << QStringList{"Tor", "tor"}
                                              << QStringList{"tor", "Tor"};
    // A German locale would put Ärger before Ende. By code unit Ä lies above all ASCII letters, so
    // it lands even after Zone.
    QTest::newRow("code units, not locale") << QList<int>{1000, 2000, 3000}
                                            << QStringList{"Zone", "Ärger", "Ende"}
                                            << QStringList{"Ende", "Zone", "Ärger"};
}

void TestSortEngine::categories()
{
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, names);
    QList<kespICategory *> list;
    for (int i = 0; i < ids.size(); ++i) {
        if (kespCIdGenerator::isMainCategory(ids.at(i)))
            list << new kespCMainCategory(new kespCCategoryId(ids.at(i)), names.at(i));
        else
            list << new kespCSubCategory(new kespCCategoryId(ids.at(i)), names.at(i), nullptr);
    }
    // The engine reorders list in place. This copy keeps the original pointers for the cleanup,
    // whatever the sort leaves in list.
    const QList<kespICategory *> owned = list;
    kespCSortEngine engine(kespIConstants::SORT_CATEGORIES, list);
    QTEST(namesOf(list), "sorted");
    // The keys are the engine's own: the names stay as they were.
    QStringList kept = namesOf(list);
    // Both sides are sorted alike so that only the spelling counts, not the order. A lower-cased
    // name or an inserted "0" left behind by the engine would show up here.
    kept.sort();
    names.sort();
    QCOMPARE(kept, names);
    QVERIFY(engine.getSortedIndexList().isEmpty());
    qDeleteAll(owned);
}

void TestSortEngine::teamsAndLeagues()
{
    kespTestTeam a(1101000, QStringLiteral("zebra"), 12, QStringLiteral("#12"));
    kespTestTeam b(1102000, QStringLiteral("Adler"), 7, QStringLiteral("#7"));
    kespTestTeam c(1103000, QStringLiteral("bären"), 3, QStringLiteral("#3"));
    QList<kespITeam *> teams{&a, &b, &c};
    {
        // The constructor has already reordered teams when it returns, so the engine can go out of
        // scope at once. Case is ignored: Adler, bären, zebra.
        kespCSortEngine byName(kespIConstants::SORT_TEAMS, teams);
    }
    QCOMPARE(teams, (QList<kespITeam *>{&b, &c, &a}));
    {
        // The same list is sorted again, now starting from b, c, a. The expected order is 3, 7,
        // 12; compared as text, "#12" would come first.
        kespCSortEngine byLabel(kespIConstants::SORT_TEAMS_REVERSE, teams);
    }
    QCOMPARE(teams, (QList<kespITeam *>{&c, &b, &a}));

    kespTestLeague l1(1, QStringLiteral("Oberliga"));
    kespTestLeague l2(2, QStringLiteral("bundesliga"));
    QList<kespILeague *> leagues{&l1, &l2};
    kespCSortEngine leagueSort(kespIConstants::SORT_LEAGUES, leagues);
    QCOMPARE(leagues, (QList<kespILeague *>{&l2, &l1}));
}

void TestSortEngine::tagsUnderMainCategory()
{
    kespCMainCategory *main = kespMakeMain(5000, QStringLiteral("Angriff"), {5001, 5002, 5003});
    kespCMainCategory *other = kespMakeMain(6000, QStringLiteral("Abwehr"), {6001});
    kespICategory *s1 = kespSubOf(main, 5001);
    kespICategory *s2 = kespSubOf(main, 5002);
    kespICategory *s3 = kespSubOf(main, 5003);
    // Start times fall from tag to tag, so an unsorted group would show. Tag 3 also carries s1 but
    // counts under main only, and no tag appears twice in the result.
    QList<kespITagElement *> tags{
        makeTag(1, 9000, {s1, s2}),               // level 2
        makeTag(2, 8000, {s2}),                   // level 1, sub 2
        makeTag(3, 7000, {main, s1}),             // carries the main category
        makeTag(4, 6000, {s1}),                   // level 1, sub 1
        makeTag(5, 5000, {kespSubOf(other, 6001)}), // unrelated: dropped
        makeTag(6, 4000, {s1}),                   // level 1, sub 1
        makeTag(7, 3000, {main}),                 // carries the main category
        makeTag(8, 2000, {s3, s2}),               // level 2
    };
    // Given a main category, the engine delivers tags instead of positions. Level 2 shows that the
    // group outranks the key: tag 1 at 9000 precedes tag 8 at 2000.
    kespCSortEngine engine(kespIConstants::SORT_TAGELEMENT_ID, tags, main);
    // Main first by key; then level 1 groups in the order of the sub list
    // (each by key); then level 2 groups.
    QCOMPARE(tagIdsOf(engine.getTagsSortedbyMainCat()), (QList<int>{7, 3, 6, 4, 2, 1, 8}));
    QVERIFY(engine.getSortedIndexList().isEmpty());
    qDeleteAll(tags);
    delete main;
    delete other;
}

void TestSortEngine::emptyInputs()
{
    QList<kespITagElement *> noTags;
    kespCMainCategory main(new kespCCategoryId(5000), QStringLiteral("M"));
    kespCSortEngine byMain(kespIConstants::SORT_TAGELEMENT_MAINCATEGORY, noTags, &main);
    QVERIFY(byMain.getTagsSortedbyMainCat().isEmpty());
    QList<kespICategory *> noCategories;
    kespCSortEngine categories(kespIConstants::SORT_CATEGORIES, noCategories);
    QVERIFY(noCategories.isEmpty());
    QList<kespICategory *> untouched{&main};
    // The cast yields a sort type for which nothing may be added to or removed from the list; a
    // single entry cannot show a change of order.
    kespCSortEngine unknown(kespIConstants::SORTTYPE(7), untouched);
    QCOMPARE(untouched.size(), 1);
}

KESP_TEST_MAIN(TestSortEngine)
#include "test_sortengine.moc"
