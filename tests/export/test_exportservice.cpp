// The export service's rules that need no ffmpeg run: time arguments, the
// progress steps of a title card, scenes and playlists that cannot be
// exported, and the project entry that has no modes yet.
#include "exportTestHelpers.h"

#include "kespCExportSzeneInfoParams.h"
#include "kespCToolResolver.h"

#include <QRegularExpression>

namespace {
// An ffmpeg that only notes that it was started.
QString recordingFfmpeg()
{
    const QString path = kespTestRoot() + QStringLiteral("/recording-ffmpeg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QStringLiteral("#!/bin/sh\ntouch '%1.ran'\nexit 1\n").arg(path).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::remove(path + QStringLiteral(".ran"));
    return path;
}

QStringList exportFoldersLeft()
{
    return kespWorkFolderEntries().filter(QRegularExpression(QStringLiteral("^export-")));
}
}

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
    void projectEntryFailsCleanly();

private:
    QString m_ffmpeg;
};

void TestExportService::initTestCase()
{
    m_ffmpeg = recordingFfmpeg();
    QVERIFY(!m_ffmpeg.isEmpty());
    qputenv("KESP_FFMPEG", m_ffmpeg.toLocal8Bit());
    kespCToolResolver::resetCache();
}

void TestExportService::cleanupTestCase()
{
    qunsetenv("KESP_FFMPEG");
    kespCToolResolver::resetCache();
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
    QVERIFY(!QFileInfo::exists(m_ffmpeg + QStringLiteral(".ran")));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(exportFoldersLeft().isEmpty());
}

void TestExportService::projectEntryFailsCleanly()
{
    kespExportFixture scene(kespTestRoot() + QStringLiteral("/clip.mp4"));
    QList<kespIPlaylist *> playlists{scene.playlist};
    kespCPlaylistExportParams params;
    // The service owns the overlay parameters and the category list in them.
    auto *info = new kespCExportSzeneInfoParams(3000, true, true, true, 1, new QList<kespICategory *>());
    auto *service = new kespCStableExportService(&playlists, kespTestRoot() + QStringLiteral("/project.mp4"), &params, 0,
                                                 -1, -1, QString(), QString(), false, nullptr, info);
    const kespExportRun run = kespRunExport(*service);
    delete service;
    QVERIFY(!run.result);
    QCOMPARE(run.events, QStringList({"finished", "fail"}));
    QVERIFY(exportFoldersLeft().isEmpty());
}

KESP_TEST_MAIN(TestExportService)
#include "test_exportservice.moc"
