// The filter engine: tag elements of the selected categories into a
// playlist; categories of one main category; the list carrier.
#include "kespCAbstractDatatype.h"
#include "kespCFilterEngine.h"
#include "kespCPlaylist.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespModelTestHelpers.h"
#include "kespTestSupport.h"

#include <QSettings>
#include <QSignalSpy>

namespace {
// Every category the tags below use, by id; sub-categories know their parent.
struct Catalogue
{
    // Owns every category without a parent, including the loose ones added below; sub-categories
    // are freed by their main category. byId only borrows the pointers.
    QList<kespICategory *> mains;
    QHash<int, kespICategory *> byId;
    Catalogue()
    {
        mains << kespMakeMain(5000, "Angriff", {5003, 5007}) << kespMakeMain(6000, "Abwehr", {6001})
              << kespMakeMain(3000000, "Überzahl", {3000005}) << kespMakeMain(9001000, "Feld 1", {9001001, 9001007})
              << kespMakeMain(9002000, "Feld 2", {9002005});
        for (kespICategory *main : mains) {
            byId.insert(main->getCategoryId()->getId(), main);
            for (kespICategory *sub : *main->getSubCategoryList())
                byId.insert(sub->getCategoryId()->getId(), sub);
        }
        // Categories outside the tree: an ordinary leaf, projects, scientific.
        for (int id : {12, 3000001, 4001000, 4002000, 7000005, 7000010, 7000020}) {
            // The loose categories are built as main categories without children, so the id alone
            // sets them apart for the engine.
            kespICategory *loose = kespMakeMain(id, QStringLiteral("K%1").arg(id));
            mains << loose;
            byId.insert(id, loose);
        }
    }
    ~Catalogue() { qDeleteAll(mains); }
    // The caller owns the returned list but not the categories in it. An id missing from the
    // catalogue would put a null pointer into the list, so use only ids created above.
    QList<kespICategory *> *list(const QList<int> &ids)
    {
        auto *result = new QList<kespICategory *>();
        for (int id : ids)
            result->append(byId.value(id));
        return result;
    }
};

// Twelve tags in order of id whose start times follow another order, so a result sorted by start
// differs from the input order. Tags 1, 4 and 8 are hot. The catalogue must outlive them, because
// they point to its categories.
struct Tags
{
    QList<kespITagElement *> list;
    explicit Tags(Catalogue &catalogue)
    {
        add(catalogue, 1, 5000, true, {5003});
        add(catalogue, 2, 4000, false, {5000});
        // The only tag with categories from two ordinary main categories; it tells a selection
        // that needs both from one that needs either.
        add(catalogue, 3, 3000, false, {5003, 6001});
        add(catalogue, 4, 2000, true, {4001000});
        add(catalogue, 5, 1000, false, {4002000, 5007});
        // Tags 6 to 8 all hold 7000010 and 7000020 but differ in what stands around them: an
        // ordinary 12 before the pair, 12 between the two, or 7000005 directly before.
        add(catalogue, 6, 6000, false, {12, 7000010, 7000020});
        add(catalogue, 7, 7000, false, {7000010, 12, 7000020});
        add(catalogue, 8, 8000, true, {7000005, 7000010, 7000020});
        add(catalogue, 9, 9000, false, {9001001, 9002005});
        add(catalogue, 10, 10000, false, {9001001});
        add(catalogue, 11, 11000, false, {3000005});
        // Has no categories at all, so it appears only when nothing is selected or when a
        // selection merely takes tags out.
        add(catalogue, 12, 500, false, {});
    }
    ~Tags() { qDeleteAll(list); }
    void add(Catalogue &catalogue, int id, qint64 start, bool hot, const QList<int> &categories)
    {
        list << new kespCTagElement(nullptr, new kespCTagId(id), start, start + 500, catalogue.list(categories),
                                    QString(), hot);
    }
};

// Keeps the order of the list, so comparing the ids also checks the sorting.
QList<int> idsOf(const QList<kespITagElement *> &tags)
{
    QList<int> ids;
    for (kespITagElement *tag : tags)
        ids << tag->getId()->getId();
    return ids;
}
}

class TestFilterEngine : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void filter_data();
    void filter();
    void selectionRestored();
    void mainCategorySelection_data();
    void mainCategorySelection();
    void listCarrier();
};

// QtTest calls this after every data row, so a sport stored by one row cannot leak into the next.
void TestFilterEngine::cleanup() { QSettings().remove(QStringLiteral("sport")); }

void TestFilterEngine::filter_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<bool>("hotOnly");
    QTest::addColumn<int>("sport");
    QTest::addColumn<QList<int>>("result");
    // All tags by start time: tag 12 starts at 500, tag 5 at 1000, and so on up to tag 11 at
    // 11000.
    const QList<int> all{12, 5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 11};
    // Type 1 lets a main category stand for its children too. Tag 2 holds 5000 itself, while tags
    // 1, 3 and 5 hold only 5003 or 5007. Type 0 in the next row leaves just tag 2.
    QTest::newRow("main with children") << 1 << QList<int>{5000} << false << 1 << QList<int>{5, 3, 2, 1};
    QTest::newRow("main exact") << 0 << QList<int>{5000} << false << 1 << QList<int>{2};
    QTest::newRow("sub, type 1") << 1 << QList<int>{5003} << false << 1 << QList<int>{3, 1};
    QTest::newRow("sub, type 0") << 0 << QList<int>{5003} << false << 1 << QList<int>{3, 1};
    // Ordinary selections are combined with AND, so only tag 3 is left. Projects in the next row
    // are combined with OR.
    QTest::newRow("two selections: both") << 1 << QList<int>{5003, 6001} << false << 1 << QList<int>{3};
    QTest::newRow("projects: either") << 1 << QList<int>{4001000, 4002000} << false << 1 << QList<int>{5, 4};
    // The project and the ordinary category must both match: tag 5 has 4002000 and, through its
    // child 5007, also 5000.
    QTest::newRow("project and ordinary") << 1 << QList<int>{4002000, 5000} << false << 1 << QList<int>{5};
    QTest::newRow("hot scenes of a main") << 1 << QList<int>{5000} << true << 1 << QList<int>{1};
    // The selected scientific categories must stand side by side as a run of their own. Tag 7 has
    // 12 between them, and in tag 8 another scientific category comes directly before, so only tag
    // 6 fits.
    QTest::newRow("scientific run") << 1 << QList<int>{7000010, 7000020} << false << 1 << QList<int>{6};
    QTest::newRow("scientific with ordinary") << 1 << QList<int>{7000020, 12, 7000010} << false << 1
                                              << QList<int>{};
    // With hot only, the scientific selection has no effect: tags 1 and 4 have no scientific
    // category and still pass.
    QTest::newRow("scientific and hot only: hot filter alone") << 1 << QList<int>{7000010, 7000020} << true << 1
                                                               << QList<int>{4, 1, 8};
    // This id works the other way round: it removes tag 11, which has 3000005, and keeps the rest.
    QTest::newRow("3,000,001 takes out majority scenes") << 1 << QList<int>{3000001} << false << 1
                                                         << QList<int>{12, 5, 4, 3, 2, 1, 6, 7, 8, 9, 10};
    QTest::newRow("nothing selected") << 1 << QList<int>{} << false << 1 << all;
    QTest::newRow("nothing selected, hot only") << 1 << QList<int>{} << true << 1 << QList<int>{4, 1, 8};
    // With sport 3, courts from different main categories must both match, so tag 10 with 9001001
    // alone drops out. Two courts of the same main category, as in the next row, are alternatives.
    QTest::newRow("water polo: courts of two lists") << 1 << QList<int>{9001001, 9002005} << false << 3
                                                     << QList<int>{9};
    QTest::newRow("water polo: one court list is OR") << 1 << QList<int>{9001001, 9001007} << false << 3
                                                      << QList<int>{9, 10};
    // With another sport the same two courts are combined with AND, and no tag has both.
    QTest::newRow("other sport: courts are ordinary") << 1 << QList<int>{9001001, 9001007} << false << 1
                                                      << QList<int>{};
    QTest::newRow("unset sport: courts are ordinary") << 1 << QList<int>{9001001} << false << -1
                                                      << QList<int>{9, 10};
}

void TestFilterEngine::filter()
{
    QFETCH(int, type);
    QFETCH(QList<int>, selection);
    QFETCH(bool, hotOnly);
    QFETCH(int, sport);
    // A value of -1 leaves the setting unwritten, which tests a program that has no sport stored
    // yet.
    if (sport >= 0)
        QSettings().setValue(QStringLiteral("sport"), sport);
    Catalogue catalogue;
    // Declared after the catalogue and so destroyed before it, while the categories the tags point
    // to still exist.
    Tags tags(catalogue);
    QList<kespICategory *> *selected = catalogue.list(selection);
    // The constructor for hot scenes takes no filter type, so the type column has no effect in
    // rows with hotOnly set.
    kespCFilterEngine *engine = hotOnly ? new kespCFilterEngine(&tags.list, selected, true)
                                        : new kespCFilterEngine(kespCFilterEngine::FILTERTYPE(type), &tags.list,
                                                                selected);
    // The playlist does not exist until startProcess() has run.
    QCOMPARE(engine->getPlaylist(), nullptr);
    engine->startProcess();
    kespCPlaylist *playlist = engine->getPlaylist();
    QVERIFY(playlist);
    QTEST(idsOf(*playlist->getTagList()), "result");
    // Both getters return the same list object, not two equal copies.
    QCOMPARE(playlist->getTagList(), engine->getResultList());
    QCOMPARE(playlist->getPlaylistId(), -1);
    QVERIFY(playlist->getName().isEmpty());
    QVERIFY(playlist->getVideo()->getVideoFilePath().isEmpty());
    QCOMPARE(playlist->getSeekList()->size(), playlist->getTagList()->size());
    QCOMPARE(tags.list.size(), 12); // the given list is left alone
    delete engine;
    // The playlist outlives the engine, and the test frees it. The video is reached through the
    // playlist, so it must be deleted first.
    delete static_cast<kespCVideo *>(playlist->getVideo());
    delete playlist;
    delete selected;
}

void TestFilterEngine::selectionRestored()
{
    Catalogue catalogue;
    Tags tags(catalogue);
    // Scientific and ordinary categories alternate here, so a change of their order becomes
    // visible.
    QList<kespICategory *> *selected = catalogue.list({7000010, 5000, 7000020, 6000});
    kespCFilterEngine engine(&tags.list, selected);
    // The spy must be connected before filter() runs, or it would miss the steps.
    QSignalSpy steps(&engine, &kespCFilterEngine::filterStep);
    engine.filter();
    QCOMPARE(steps.count(), 2);
    // Filtering keeps every selected category but leaves the scientific ones at the end. Within
    // each kind the order stays as it was.
    QList<kespICategory *> *expected = catalogue.list({5000, 6000, 7000010, 7000020});
    QCOMPARE(*selected, *expected);
    delete expected;
    delete selected;
}

void TestFilterEngine::mainCategorySelection_data()
{
    QTest::addColumn<int>("main");
    QTest::addColumn<QList<int>>("categories");
    QTest::addColumn<QList<int>>("result");
    QTest::addColumn<bool>("none");
    QTest::newRow("main and its sub") << 5000 << QList<int>{5000, 5007, 6001} << QList<int>{5000, 5007} << false;
    // A child is picked even if its main category is not in the list, and the child of another
    // main category is left out.
    QTest::newRow("sub alone") << 5000 << QList<int>{6001, 5003} << QList<int>{5003} << false;
    QTest::newRow("nothing") << 9002000 << QList<int>{5000, 5007, 6001} << QList<int>{} << true;
}

void TestFilterEngine::mainCategorySelection()
{
    QFETCH(int, main);
    QFETCH(QList<int>, categories);
    QFETCH(QList<int>, result);
    Catalogue catalogue;
    QList<kespICategory *> *list = catalogue.list(categories);
    kespCFilterEngine engine(catalogue.byId.value(main), list);
    QList<kespICategory *> *picked = engine.getResultCatList();
    // No match gives a null pointer instead of an empty list, so callers must check before
    // reading.
    QTEST(picked == nullptr, "none");
    if (picked) {
        QList<kespICategory *> *expected = catalogue.list(result);
        QCOMPARE(*picked, *expected);
        delete expected;
    }
    delete list;
}

void TestFilterEngine::listCarrier()
{
    Catalogue catalogue;
    QList<kespICategory *> categories{catalogue.byId.value(5000)};
    kespCAbstractDatatype carrier(kespCAbstractDatatype::CATEGORYLIST, categories);
    QCOMPARE(int(carrier.getType()), 1);
    // The carrier keeps the address of the list and makes no copy, so the list must live at least
    // as long as the carrier.
    QCOMPARE(carrier.getCategory(), &categories);
    QCOMPARE(carrier.getTagElement(), nullptr);
    QCOMPARE(carrier.getFlag(), nullptr);
    QCOMPARE(carrier.getPlaylistMap(), nullptr);
    QList<bool> flags{true};
    carrier.setValue(flags);
    QCOMPARE(carrier.getFlag(), &flags);
    // setValue() stores the flags but leaves the type at CATEGORYLIST, so the type does not tell
    // which values are set.
    QCOMPARE(int(carrier.getType()), 1);
}

KESP_TEST_MAIN(TestFilterEngine)
#include "test_filterengine.moc"
