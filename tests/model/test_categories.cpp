// Video records, category ids and the category tree, tag ids.
#include "kespCCategory.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespModelTestHelpers.h"
#include "kespTestSupport.h"

// The slots share no members; each builds its own objects, so they can run alone or in any order.
class TestCategories : public QObject
{
    Q_OBJECT
private slots:
    void videoRecord_data();
    void videoRecord();
    void videoResetOnNewFile();

    void composeId_data();
    void composeId();
    void splitId_data();
    void splitId();
    void generateIdIsSilent();

    void mainCategoryOwnsSubCategories();
    void subCategoryHasNoChildren();
    void replacingIdAndSubList();
    void baseCategoryWritesNullElement();

    void tagId();
};

void TestCategories::videoRecord_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");
    // The folder column is the name of the last directory only, not the path to it.
    QTest::newRow("absolute") << "/data/videos/game.mp4" << "/data/videos/game.mp4" << "game.mp4" << "videos";
    QTest::newRow("empty") << "" << "" << "" << "";
    QTest::newRow("umlaut and blank") << "/data/Spiele Ü/zwei.mov" << "/data/Spiele Ü/zwei.mov" << "zwei.mov"
                                      << "Spiele Ü";
    // A bare file name keeps its path as given, but its folder is resolved against the working
    // directory, so the expected value is taken at run time.
    QTest::newRow("no folder") << "clip.mts" << "clip.mts" << "clip.mts" << QDir::current().dirName();
}

void TestCategories::videoRecord()
{
    QFETCH(QString, path);
    kespCVideo video(path);
    QTEST(video.getVideoFilePath(), "filePath");
    QTEST(video.getVideoFileName(), "fileName");
    QTEST(video.getVideoFileDir(), "folder");
    // noHashValue marks a record whose hash has not been set; a new record also starts with time 0
    // and type 0.
    QCOMPARE(video.getVideoHashValue(), QStringLiteral("noHashValue"));
    QCOMPARE(video.getTotalTime(), qint64(0));
    QCOMPARE(video.getVideoType(), 0);
}

void TestCategories::videoResetOnNewFile()
{
    kespCVideo video(QStringLiteral("/a/b.mp4"));
    video.setTotalTime(5000);
    video.setVideoHashValue(QStringLiteral("abc"));
    QCOMPARE(video.getTotalTime(), qint64(5000));
    // Time and hash belong to the old file, so setting a new path must put both back to their
    // initial values.
    video.setVideoFile(QStringLiteral("/c/d.mp4"));
    QCOMPARE(video.getTotalTime(), qint64(0));
    QCOMPARE(video.getVideoHashValue(), QStringLiteral("noHashValue"));
    QCOMPARE(video.getVideoFileDir(), QStringLiteral("c"));

    kespCVideo empty;
    QVERIFY(empty.getVideoFilePath().isEmpty());
    QCOMPARE(empty.getVideoHashValue(), QStringLiteral("noHashValue"));
}

void TestCategories::composeId_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("main");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("warned");
    // The id is group * 1000000 + main * 1000 + sub, and 1999999 is the largest one accepted.
    // Anything above it gives -1 and a warning.
    QTest::newRow("largest") << 1 << 999 << 999 << 1999999 << false;
    QTest::newRow("too large") << 2 << 0 << 0 << -1 << true;
    QTest::newRow("main only") << 0 << 5 << 0 << 5000 << false;
    QTest::newRow("sub") << 0 << 5 << 3 << 5003 << false;
    // Only the sum is checked, not the single parts: 1500 * 1000 + 1200 = 1501200 passes although
    // both parts exceed 999. In the next row 1999 * 1000 + 1000 = 2000000 is one too many.
    QTest::newRow("parts unchecked") << 0 << 1500 << 1200 << 1501200 << false;
    QTest::newRow("sum too large") << 0 << 1999 << 1000 << -1 << true;
    // There is no lower limit, so a negative sum is kept as it is and without a warning.
    QTest::newRow("negative") << 0 << 0 << -7 << -7 << false;
}

void TestCategories::composeId()
{
    QFETCH(int, group);
    QFETCH(int, main);
    QFETCH(int, sub);
    QFETCH(int, id);
    QFETCH(bool, warned);
    int made = 0;
    // The warning is printed while the object is being constructed, so the construction itself has
    // to run inside the capture.
    const QByteArray out = kespCaptureStdout([&] {
        kespCCategoryId categoryId(group, main, sub);
        made = categoryId.getId();
    });
    QCOMPARE(made, id);
    QCOMPARE(out, warned ? QByteArray("WARNING: Id konnte nicht erzeugt werden\n") : QByteArray());
    // The constructor with two parts stands for group 0 and must agree with the one above. Here
    // only the presence of a warning is compared, not its wording.
    if (group == 0) {
        const QByteArray twoParts = kespCaptureStdout([&] {
            kespCCategoryId categoryId(main, sub);
            made = categoryId.getId();
        });
        QCOMPARE(made, id);
        QCOMPARE(twoParts.isEmpty(), !warned);
    }
}

void TestCategories::splitId_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("main");
    QTest::addColumn<int>("sub");
    // Splitting undoes the composition: 1005003 / 1000000 is 1, the rest 5003 / 1000 is 5, and 3
    // is left over.
    QTest::newRow("three parts") << 1005003 << 1 << 5 << 3;
    QTest::newRow("sub only") << 42 << 0 << 0 << 42;
    QTest::newRow("main") << 105000 << 0 << 105 << 0;
    QTest::newRow("minus one") << -1 << 0 << 0 << -1;
    // Integer division cuts towards zero, so every part of a negative id carries the sign. That is
    // also why -1 splits into 0, 0 and -1.
    QTest::newRow("negative parts") << -1005003 << -1 << -5 << -3;
}

void TestCategories::splitId()
{
    QFETCH(int, id);
    kespCCategoryId fromId(id);
    QCOMPARE(fromId.getId(), id);
    QTEST(fromId.getGroupPart(), "group");
    QTEST(fromId.getMainPart(), "main");
    QTEST(fromId.getSubPart(), "sub");

    // Starts from 7007 so that a part which setId() failed to update would show up as a leftover
    // 7.
    kespCCategoryId changed(7, 7);
    changed.setId(id);
    QCOMPARE(changed.getId(), id);
    QTEST(changed.getGroupPart(), "group");
    QTEST(changed.getMainPart(), "main");
    QTEST(changed.getSubPart(), "sub");
}

void TestCategories::generateIdIsSilent()
{
    kespCCategoryId id(1999999);
    id.setId(1999999);
    QVERIFY(id.generateId());
    QCOMPARE(id.getId(), 1999999);
    // The constructor accepts this id unchecked; only generateId() puts the parts together again,
    // finds 2000000 above the limit and sets the id to -1.
    kespCCategoryId tooLarge(2000000); // split into 2, 0, 0
    // Starts as true, so the false checked below can only come from the call.
    bool result = true;
    const QByteArray out = kespCaptureStdout([&] { result = tooLarge.generateId(); });
    QVERIFY(!result);
    QCOMPARE(tooLarge.getId(), -1);
    QVERIFY(out.isEmpty());
}

void TestCategories::mainCategoryOwnsSubCategories()
{
    // Run under AddressSanitizer, the destructor must free every child and id
    // exactly once.
    kespICategory *main = kespMakeMain(5000, QStringLiteral("Angriff"), {5001, 5002, 5003});
    QCOMPARE(main->getSubCategoryList()->size(), 3);
    QCOMPARE(main->getParentCategory(), nullptr);
    kespCMainCategory other(new kespCCategoryId(6000), QStringLiteral("Abwehr"));
    // A main category is the root of its tree: it ignores a parent and keeps returning null.
    main->setParentCategory(&other);
    QCOMPARE(main->getParentCategory(), nullptr);
    kespICategory *sub = kespSubOf(main, 5002);
    QVERIFY(sub);
    QCOMPARE(sub->getParentCategory(), main);
    QCOMPARE(sub->getCategoryName(), QStringLiteral("S5002"));
    // A child added again, or the category itself, is not held a second time.
    main->addSubCategory(sub);
    // Holding itself or holding a child twice would make the destructor delete the same object
    // twice; null is ignored too.
    main->addSubCategory(main);
    main->addSubCategory(nullptr);
    QCOMPARE(main->getSubCategoryList()->size(), 3);
    // Frees the three children and their ids as well, so sub must not be used after this.
    delete main;
}

void TestCategories::subCategoryHasNoChildren()
{
    kespCMainCategory main(new kespCCategoryId(5000), QStringLiteral("Angriff"));
    auto *sub = new kespCSubCategory(new kespCCategoryId(5001), QStringLiteral("Konter"), &main);
    main.addSubCategory(sub);
    // This child lives on the stack, so a sub-category that took it over would later delete memory
    // that was never allocated with new.
    kespCSubCategory child(new kespCCategoryId(5002), QStringLiteral("Tor"), &main);
    sub->addSubCategory(&child);
    QVERIFY(sub->getSubCategoryList()->isEmpty());
    auto *other = new QList<kespICategory *>{&child};
    // The list is refused as well, so it still belongs to the test and is deleted below.
    sub->setSubCategoryList(other);
    QVERIFY(sub->getSubCategoryList()->isEmpty());
    delete other;
}

void TestCategories::replacingIdAndSubList()
{
    kespCMainCategory main(new kespCCategoryId(5000), QStringLiteral("Angriff"));
    // Setting the id that is already held must not free it first, or the next read would use freed
    // memory.
    kespICategoryId *same = main.getCategoryId();
    main.setCategoryId(same);
    QCOMPARE(main.getCategoryId()->getId(), 5000);
    // The category takes over the new id, so the test does not delete it.
    main.setCategoryId(new kespCCategoryId(6000));
    QCOMPARE(main.getCategoryId()->getId(), 6000);

    auto *kept = new kespCSubCategory(new kespCCategoryId(6001), QStringLiteral("a"), &main);
    main.addSubCategory(kept);
    main.addSubCategory(new kespCSubCategory(new kespCCategoryId(6002), QStringLiteral("b"), &main));
    // The child left out of the new list is freed; the one kept stays owned.
    main.setSubCategoryList(new QList<kespICategory *>{kept});
    QCOMPARE(main.getSubCategoryList()->size(), 1);
    QCOMPARE(main.getSubCategoryList()->first(), kept);
}

void TestCategories::baseCategoryWritesNullElement()
{
    kespCCategory category(new kespCCategoryId(12), QStringLiteral("x"), nullptr);
    QVERIFY(category.createXmlNode().isNull());
    // A default category has no id and an invalid colour, but its list of children is empty rather
    // than null, so callers can read it without a check.
    kespCCategory empty;
    QCOMPARE(empty.getCategoryId(), nullptr);
    QVERIFY(!empty.getColor().isValid());
    QVERIFY(empty.getSubCategoryList()->isEmpty());
}

void TestCategories::tagId()
{
    kespCTagId parts(12, 34);
    // The first part counts ten thousands: 12 * 10000 + 34 = 120034.
    QCOMPARE(parts.getId(), 120034);
    // Unlike the category id, setId() does not split the number here. The parts stay 12 and 34,
    // and generateTagId() builds 120034 from them again.
    parts.setId(5);
    QCOMPARE(parts.getId(), 5);
    QCOMPARE(parts.getFirstPart(), 12);
    QCOMPARE(parts.getSecondPart(), 34);
    QCOMPARE(parts.generateTagId(), 120034);
    kespCTagId none;
    // -1 stands for a tag without an id.
    QCOMPARE(none.getId(), -1);
    kespITagId *viaInterface = new kespCTagId(1);
    QCOMPARE(viaInterface->getId(), 1);
    // Deleting through the interface needs a virtual destructor there.
    delete viaInterface;
}

KESP_TEST_MAIN(TestCategories)
#include "test_categories.moc"
