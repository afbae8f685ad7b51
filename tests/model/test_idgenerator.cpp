// Identifier ranges and the generation of new identifiers.
#include "kespCIdGenerator.h"
#include "kespCPlaylist.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespModelTestHelpers.h"
#include "kespTestSupport.h"

// Checks how the number of an identifier decides its kind, and how a new number is derived from
// the ids already in use. The range tests call static predicates on plain integers. Except for
// playlists, the generation tests build a list of objects, hand its address to a generator and
// then ask for the new id, so the list has to outlive the generator's last call. Qt Test runs the
// private slots in the order of declaration, and a slot ending in _data fills the rows for the
// slot it is named after.
class TestIdGenerator : public QObject
{
    Q_OBJECT
private slots:
    void ranges_data();
    void ranges();
    void sameParent_data();
    void sameParent();
    void newCategoryIds_data();
    void newCategoryIds();
    void newTeamIds_data();
    void newTeamIds();
    void newTagIds_data();
    void newTagIds();
    void newPlaylistId_data();
    void newPlaylistId();
    void emptySlotsInLists();
};

// The rows sit on the edges of the ranges, where an off-by-one would give an id another kind.
// 1000001 to 1999999 are teams and 2000000 to 6999999 are generated, while 1000000 is neither and
// has datatype 99.
void TestIdGenerator::ranges_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("datatype");
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("category");
    QTest::addColumn<bool>("team");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<bool>("scientific");
    // Remaining tests in one text: offence, majority, project, restricted, court.
    QTest::addColumn<QString>("others");
    // In these rows being main depends on divisibility by 1000, whatever the range: 0, -2000,
    // 1103000 and 7000000 are main, 1001 and 999999 are not. A main id is therefore not
    // necessarily a category, as the team 1103000 shows.
    QTest::newRow("zero") << 0 << 10 << true << true << false << false << false << "";
    QTest::newRow("negative") << -5 << 10 << false << true << false << false << false << "";
    QTest::newRow("negative main") << -2000 << 10 << true << true << false << false << false << "";
    QTest::newRow("sub") << 1001 << 10 << false << true << false << false << false << "";
    QTest::newRow("top of tree") << 999999 << 10 << false << true << false << false << false << "";
    QTest::newRow("1,000,000") << 1000000 << 99 << true << false << false << false << false << "";
    QTest::newRow("first team") << 1000001 << 21 << false << false << true << false << false << "";
    QTest::newRow("team main") << 1103000 << 21 << true << false << true << false << false << "";
    QTest::newRow("last team") << 1999999 << 21 << false << false << true << false << false << "";
    QTest::newRow("offence") << 2000000 << 32 << true << false << false << true << false << "o";
    QTest::newRow("majority") << 3999999 << 31 << false << false << false << true << false << "m";
    QTest::newRow("project") << 4000000 << 40 << true << false << false << true << false << "p";
    QTest::newRow("generated only") << 5000001 << 99 << false << false << false << true << false << "";
    QTest::newRow("last generated") << 6999999 << 99 << false << false << false << true << false << "";
    // Round millions differ from the ids right above them. 7000000 is scientific but no category
    // and has datatype 99, while 7000001 is a category with datatype 70.
    QTest::newRow("7,000,000") << 7000000 << 99 << true << false << false << false << true << "";
    QTest::newRow("scientific") << 7000001 << 70 << false << true << false << false << true << "";
    QTest::newRow("8,000,000") << 8000000 << 99 << true << true << false << false << false << "";
    QTest::newRow("restricted") << 8000001 << 80 << false << true << false << false << false << "r";
    QTest::newRow("9,000,000") << 9000000 << 99 << true << true << false << false << false << "";
    QTest::newRow("court") << 9001001 << 90 << false << true << false << false << false << "c";
    QTest::newRow("10,000,000") << 10000000 << 99 << true << true << false << false << false << "";
    QTest::newRow("tag block") << 20000005 << 99 << false << true << false << false << false << "";
}

void TestIdGenerator::ranges()
{
    QFETCH(int, id);
    QFETCH(QString, others);
    QTEST(int(kespCIdGenerator::getDatatype(id)), "datatype");
    QTEST(kespCIdGenerator::isMainCategory(id), "main");
    QTEST(kespCIdGenerator::isCategory(id), "category");
    QTEST(kespCIdGenerator::isTeam(id), "team");
    QTEST(kespCIdGenerator::isGeneratedCat(id), "generated");
    QTEST(kespCIdGenerator::isScientificCat(id), "scientific");
    // One letter drives five comparisons: "o" expects offence to be true and the other four to be
    // false, and an empty text expects five times false.
    QCOMPARE(kespCIdGenerator::isCategoryOffence(id), others == QLatin1String("o"));
    QCOMPARE(kespCIdGenerator::isCategoryMajority(id), others == QLatin1String("m"));
    QCOMPARE(kespCIdGenerator::isCategoryProject(id), others == QLatin1String("p"));
    QCOMPARE(kespCIdGenerator::isCategoryRestricted(id), others == QLatin1String("r"));
    QCOMPARE(kespCIdGenerator::isCategoryCourt(id), others == QLatin1String("c"));
}

// Two majority ids, and likewise two offence ids, share a parent anywhere within their million.
// Tree ids go by thousands instead: 12345 and 12999 both give 12 when divided by 1000, 13000 gives
// 13.
void TestIdGenerator::sameParent_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("both majority") << 3000017 << 3999000 << true;
    QTest::newRow("majority and tree") << 12345 << 3999000 << false;
    QTest::newRow("both offence") << 2999999 << 2000000 << true;
    QTest::newRow("same block") << 12345 << 12999 << true;
    QTest::newRow("next block") << 12345 << 13000 << false;
}

void TestIdGenerator::sameParent()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QTEST(kespCIdGenerator::isSameParentCat(a, b), "same");
}

// A main id is the highest one in use plus 1000, starting at 101000. 1200000 lies in the team
// range and does not take part, so that row gives 102000. A sub id is the parent's highest sub
// plus one: 105001 and 105007 lead to 105008, and the gap between them stays unused.
void TestIdGenerator::newCategoryIds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QList<int>>("mains");
    QTest::addColumn<QList<int>>("subsOf105000");
    QTest::addColumn<int>("expected");
    QTest::newRow("first main") << 11 << 0 << QList<int>{} << QList<int>{} << 101000;
    QTest::newRow("next main") << 11 << 0 << QList<int>{101000, 105000} << QList<int>{} << 106000;
    QTest::newRow("large id ignored") << 11 << 0 << QList<int>{101000, 1200000} << QList<int>{} << 102000;
    QTest::newRow("first sub") << 12 << 105000 << QList<int>{105000} << QList<int>{} << 105001;
    QTest::newRow("next sub") << 12 << 105000 << QList<int>{101000, 105000} << QList<int>{105001, 105007} << 105008;
    QTest::newRow("sub counter not capped") << 12 << 105000 << QList<int>{105000} << QList<int>{105999} << 106000;
    // A datatype without a numbering rule gives 0 instead of an id.
    QTest::newRow("unknown type") << 99 << 0 << QList<int>{101000} << QList<int>{} << 0;
}

void TestIdGenerator::newCategoryIds()
{
    QFETCH(int, type);
    QFETCH(int, parent);
    QFETCH(QList<int>, mains);
    QFETCH(QList<int>, subsOf105000);
    QList<kespICategory *> categories;
    // The subs are attached to 105000 and to no other main category, so a row that lists subs
    // needs 105000 among its mains.
    for (int id : mains)
        categories.append(kespMakeMain(id, QStringLiteral("M"), id == 105000 ? subsOf105000 : QList<int>{}));
    kespCIdGenerator generator(parent, kespIConstants::DataType(type));
    generator.setCategoryList(&categories);
    QTEST(generator.getNewId(), "expected");
    // Each call scans again and gives the same answer while the list stays.
    QTEST(generator.getNewId(), "expected");
    qDeleteAll(categories);
}

// The next team is 1105000 + 1000. The next member is 1103011 + 1, counted from the highest number
// and not from the last one appended. Offence and majority ids add one or two million and a slot
// of 1 or 2 to the team id: 1103000 + 2000000 + 2 = 3103002 for type 25.
void TestIdGenerator::newTeamIds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("expected");
    QTest::newRow("first team") << 21 << 0 << 1106000;
    QTest::newRow("member") << 26 << 1103000 << 1103012;
    QTest::newRow("member of a team without members") << 26 << 1105000 << 1105001;
    QTest::newRow("offence 22") << 22 << 1103000 << 2103002;
    QTest::newRow("offence 23") << 23 << 1103000 << 2103001;
    QTest::newRow("majority 24") << 24 << 1103000 << 3103001;
    QTest::newRow("majority 25") << 25 << 1103000 << 3103002;
    QTest::newRow("league") << 27 << 0 << 8;
}

void TestIdGenerator::newTeamIds()
{
    QFETCH(int, type);
    QFETCH(int, parent);
    kespTestTeam first(1103000, QStringLiteral("A"));
    first.getTeamMembers()->append(new kespTestTeam(1103011, QStringLiteral("a1")));
    first.getTeamMembers()->append(new kespTestTeam(1103004, QStringLiteral("a2")));
    kespTestTeam second(1105000, QStringLiteral("B"));
    QList<kespITeam *> teams{&first, &second};
    // The lower number stands last, so counting on from the last entry would give 4 instead of 8.
    kespTestLeague l1(7, QStringLiteral("L1"));
    kespTestLeague l2(3, QStringLiteral("L2"));
    QList<kespILeague *> leagues{&l1, &l2};
    kespCIdGenerator generator(parent, kespIConstants::DataType(type));
    generator.setTeamList(&teams);
    generator.setLeagueList(&leagues);
    QTEST(generator.getNewId(), "expected");

    // Without teams the numbering starts at 1101000. Tying this to type 21 makes it run for one
    // row.
    if (type == 21) {
        QList<kespITeam *> none;
        kespCIdGenerator empty(0, kespIConstants::DATATYPE_TEAM);
        empty.setTeamList(&none);
        QCOMPARE(empty.getNewId(), 1101000);
    }
}

// Tag ids come in blocks of 10000, and the offset inside a block is the time value in whole
// seconds, 65 for 65432 ms. Without a given id the block after the highest tag is taken: 1234567
// lies in block 1230000, so the result is 1240065. A given id keeps its own block and yields
// 1230065, whatever the list holds.
void TestIdGenerator::newTagIds_data()
{
    QTest::addColumn<int>("givenId");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QList<int>>("tagIds");
    QTest::addColumn<int>("expected");
    QTest::newRow("block above highest") << -1 << qint64(65432) << QList<int>{17, 1234567, 20} << 1240065;
    QTest::newRow("block of given id") << 1234567 << qint64(65432) << QList<int>{17} << 1230065;
    QTest::newRow("no tags") << -1 << qint64(999) << QList<int>{} << 10000;
}

void TestIdGenerator::newTagIds()
{
    QFETCH(int, givenId);
    QFETCH(qint64, value);
    QFETCH(QList<int>, tagIds);
    QList<kespITagElement *> tags;
    for (int id : tagIds)
        tags.append(new kespCTagElement(nullptr, new kespCTagId(id), 0, 1000, new QList<kespICategory *>(),
                                        QString(), false));
    kespCIdGenerator generator(kespIConstants::DATATYPE_TAGELEMENT, givenId, value);
    generator.setTagList(&tags);
    QTEST(generator.getNewId(), "expected");
    // Leaving out the given id has to mean the same as passing -1.
    if (givenId == -1) {
        kespCIdGenerator twoArguments(kespIConstants::DATATYPE_TAGELEMENT, value);
        twoArguments.setTagList(&tags);
        QTEST(twoArguments.getNewId(), "expected");
    }
    qDeleteAll(tags);
}

// The new id is one above the highest but at least 1. Plain counting from the filter playlist's -1
// would give 0.
void TestIdGenerator::newPlaylistId_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QList<int>{} << 1;
    QTest::newRow("0 and 4") << QList<int>{0, 4} << 5;
    QTest::newRow("filter playlist") << QList<int>{-1} << 1;
}

void TestIdGenerator::newPlaylistId()
{
    QFETCH(QList<int>, ids);
    QMap<int, kespIPlaylist *> map;
    // The keys are positions, not ids. For the ids 0 and 4 they are 0 and 1, so counting from the
    // keys would give 2 instead of 5.
    for (int i = 0; i < ids.size(); ++i)
        map.insert(i, new kespCPlaylist(ids.at(i), QString(), nullptr, new QList<kespITagElement *>()));
    QTEST(kespCIdGenerator::generateNewPlaylistId(map), "expected");
    qDeleteAll(map);
}

void TestIdGenerator::emptySlotsInLists()
{
    // An empty slot reads as the id -1, which must not be taken for a parent.
    QList<kespICategory *> categories{nullptr};
    kespCIdGenerator sub(-1, kespIConstants::DATATYPE_SUBCATEGORY);
    sub.setCategoryList(&categories);
    // The parent asked for is -1 as well, so a bare comparison would match the empty slot. The 0
    // says that no parent was found.
    QCOMPARE(sub.getNewId(), 0);
    kespCIdGenerator main(0, kespIConstants::DATATYPE_MAINCATEGORY);
    main.setCategoryList(&categories);
    QCOMPARE(main.getNewId(), 101000);
    QList<kespITeam *> teams{nullptr};
    kespCIdGenerator member(-1, kespIConstants::DATATYPE_TEAMMEMBER);
    member.setTeamList(&teams);
    QCOMPARE(member.getNewId(), 0);
    QList<kespITagElement *> tags{nullptr};
    kespCIdGenerator tag(kespIConstants::DATATYPE_TAGELEMENT, qint64(2000));
    tag.setTagList(&tags);
    // 2000 ms add 2 to the first block, 10000.
    QCOMPARE(tag.getNewId(), 10002);
}

KESP_TEST_MAIN(TestIdGenerator)
#include "test_idgenerator.moc"
