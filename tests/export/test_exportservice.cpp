// The export service's rules that need no ffmpeg run: time arguments, the
// progress steps of a title card, scenes and playlists that cannot be
// exported, and project exports that end before any ffmpeg run.
#include "exportTestHelpers.h"

#include "kespCExportSzeneInfoParams.h"

#include <memory>
#include <vector>

class TestExportService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void timeArguments_data();
    void timeArguments();
    void nothingToExport_data();
    void nothingToExport();
    void projectWithoutWork_data();
    void projectWithoutWork();

private:
    QString m_ffmpeg;
    // Made by the stand-in ffmpeg when it runs.
    QString m_ran;
};

void TestExportService::initTestCase()
{
    // An ffmpeg that only notes that it was started.
    m_ran = kespTestRoot() + QStringLiteral("/recording-ffmpeg.ran");
    QFile::remove(m_ran);
    m_ffmpeg = kespStandInProgram(QStringLiteral("recording-ffmpeg"), QStringLiteral("touch '%1'\nexit 1").arg(m_ran));
    QVERIFY(!m_ffmpeg.isEmpty());
    kespUseTool("KESP_FFMPEG", m_ffmpeg);
}

void TestExportService::cleanupTestCase()
{
    kespRestoreTools();
}

void TestExportService::timeArguments_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00.000";
    QTest::newRow("minute and a half") << qint64(83500) << "00:01:23.500";
    QTest::newRow("an hour less a millisecond") << qint64(3599999) << "00:59:59.999";
    QTest::newRow("a day less a millisecond") << qint64(86399999) << "23:59:59.999";
    QTest::newRow("a day") << qint64(86400000) << "24:00:00.000";
    QTest::newRow("more than a day") << qint64(90061001) << "25:01:01.001";
    QTest::newRow("more than four days") << qint64(360000000) << "100:00:00.000";
    QTest::newRow("negative") << qint64(-5) << "00:00:00.000";
}

void TestExportService::timeArguments()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(kespCStableExportService::toTimeArgument(ms), text);
}

void TestExportService::nothingToExport_data()
{
    QTest::addColumn<bool>("withScene");
    QTest::addColumn<qint64>("titleMs");
    QTest::addColumn<QString>("titleText");
    QTest::addColumn<QStringList>("events");
    // Nothing to encode: the join has nothing, the encode no input.
    QTest::newRow("empty playlist") << false << qint64(0) << QString() << QStringList({"auto", "finished", "fail"});
    // A scene that ends where it starts fails before ffmpeg runs.
    QTest::newRow("scene without length") << true << qint64(0) << QString() << QStringList({"step", "finished", "fail"});
    // A card with a time but no text counts its step and makes no clip.
    QTest::newRow("title card without text")
        << true << qint64(1000) << QString() << QStringList({"step", "step", "finished", "fail"});
    QTest::newRow("title card without time")
        << true << qint64(0) << QStringLiteral("Titel") << QStringList({"step", "finished", "fail"});
}

void TestExportService::nothingToExport()
{
    QFETCH(bool, withScene);
    QFETCH(qint64, titleMs);
    QFETCH(QString, titleText);
    QFETCH(QStringList, events);
    QList<QPair<qint64, qint64>> ranges;
    if (withScene)
        ranges << qMakePair(qint64(1000), qint64(1000));
    kespExportFixture scene(kespTestRoot() + QStringLiteral("/clip.mp4"), ranges);
    scene.setTitle(titleText, titleMs);
    const QString target = kespTestRoot() + QStringLiteral("/nothing.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(!run.result);
    QCOMPARE(run.events, events);
    QVERIFY(!QFileInfo::exists(m_ran));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportService::projectWithoutWork_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("playlists");
    QTest::addColumn<bool>("target");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("folders");
    // "null": no list; "": an empty list; "e": a playlist without scenes;
    // "0": a null entry.
    QTest::newRow("one file, no list") << 0 << "null" << true << false << QStringList();
    QTest::newRow("one file, empty list") << 0 << "" << true << false << QStringList();
    QTest::newRow("one file, only empty playlists") << 0 << "e0e" << true << false << QStringList();
    QTest::newRow("one file, no target") << 0 << "e" << false << false << QStringList();
    QTest::newRow("per chapter, no list") << 1 << "null" << true << false << QStringList();
    QTest::newRow("per chapter, empty list") << 1 << "" << true << true << QStringList();
    QTest::newRow("per chapter, empty playlist") << 1 << "e" << true << false << QStringList();
    QTest::newRow("per chapter, no target") << 1 << "" << false << false << QStringList();
    QTest::newRow("per scene, no list") << 2 << "null" << true << false << QStringList();
    QTest::newRow("per scene, empty playlists") << 2 << "e0e" << true << true << QStringList({"Kapitel 1", "Kapitel 3"});
    QTest::newRow("mode 3 is per scene") << 3 << "e" << true << true << QStringList({"Kapitel 1"});
    QTest::newRow("mode -1 is per scene") << -1 << "e" << true << true << QStringList({"Kapitel 1"});
}

void TestExportService::projectWithoutWork()
{
    QFETCH(int, mode);
    QFETCH(QString, playlists);
    QFETCH(bool, target);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, folders);
    const QString folder = kespTestRoot() + QStringLiteral("/project-") + QString::number(qHash(QTest::currentDataTag()));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    kespCVideo video(kespTestRoot() + QStringLiteral("/clip.mp4"));
    std::vector<std::unique_ptr<kespCPlaylist>> owned;
    QList<kespIPlaylist *> list;
    for (int i = 0; i < playlists.size(); ++i) {
        if (playlists.at(i) == QLatin1Char('0')) {
            list << nullptr;
            continue;
        }
        owned.emplace_back(new kespCPlaylist(i + 1, QStringLiteral("Kapitel %1").arg(i + 1), &video,
                                             new QList<kespITagElement *>()));
        list << owned.back().get();
    }
    const QString out = !target ? QString() : mode == 0 ? folder + QStringLiteral("/project.mp4") : folder + QStringLiteral("/out");
    kespCPlaylistExportParams params;
    // The service owns the overlay parameters and the category list in them.
    auto *info = new kespCExportSzeneInfoParams(3000, true, true, true, 1, new QList<kespICategory *>());
    auto *title = new kespCPlaylistTitle(QStringLiteral("Saison"), QString(), 2000, QStringLiteral("white"),
                                         QStringLiteral("center"), QStringLiteral("center"), QString());
    auto *service = new kespCStableExportService(playlists == QLatin1String("null") ? nullptr : &list, out, &params, mode,
                                                 3000, 1000, QString(), QString(), true, title, info);
    const kespExportRun run = kespRunExport(*service);
    delete service;
    delete title;
    QCOMPARE(run.result, succeeds);
    QCOMPARE(run.events, QStringList({"finished", succeeds ? "success" : "fail"}));
    QVERIFY(!QFileInfo::exists(m_ran));
    QVERIFY(kespExportFoldersLeft().isEmpty());
    if (mode == 0 || !target)
        return;
    const QStringList made = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(made, folders);
}

KESP_TEST_MAIN(TestExportService)
#include "test_exportservice.moc"
