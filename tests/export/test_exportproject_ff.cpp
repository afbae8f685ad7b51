// Project exports run by the real ffmpeg on small generated clips: one file
// of all chapters, a file per chapter and a file per scene, with the names
// and containers of the files they deliver, the card between two chapters,
// a cancel between two files, the collision rules and names that must stay
// inside the target folder.
#include "exportTestHelpers.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {
// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

kespCPlaylistTitle *titleCard(const QString &text, qint64 ms)
{
    return new kespCPlaylistTitle(text, QString(), ms, QStringLiteral("white"), QStringLiteral("center"),
                                  QStringLiteral("center"), QString());
}

// A chapter that hands out its scenes but no tag list.
class UntaggedPlaylist : public kespCPlaylist
{
public:
    using kespCPlaylist::kespCPlaylist;
    QList<kespITagElement *> *getTagList() override { return nullptr; }
};

// Chapters of scenes of one clip; the fixture owns everything.
struct Chapters
{
    explicit Chapters(const QString &clip)
        : video(clip)
    {
    }
    ~Chapters() { qDeleteAll(tags); }
    kespCPlaylist *add(const QString &name, const QList<QPair<qint64, qint64>> &ranges, const QStringList &notes = {},
                       bool tagged = true)
    {
        auto *list = new QList<kespITagElement *>();
        for (int i = 0; i < ranges.size(); ++i) {
            auto *tag = new kespCTagElement(&video, new kespCTagId(int(tags.size()) + 1), ranges.at(i).first,
                                            ranges.at(i).second, nullptr, notes.value(i), false);
            tags << tag;
            list->append(tag);
        }
        const int id = int(owned.size()) + 1;
        owned.emplace_back(tagged ? new kespCPlaylist(id, name, &video, list) : new UntaggedPlaylist(id, name, &video, list));
        playlists << owned.back().get();
        return owned.back().get();
    }
    kespCVideo video;
    QList<kespITagElement *> tags;
    std::vector<std::unique_ptr<kespCPlaylist>> owned;
    QList<kespIPlaylist *> playlists;
};

// The colour of the top-left corner of a frame, away from any text.
QColor cornerColour(const QString &file, double at)
{
    const QImage frame = kespFrameImage(file, at);
    if (frame.isNull())
        return QColor();
    return frame.copy(0, 0, 24, 24).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

bool whiteFrame(const QString &file, double at)
{
    return kespColorDistance(cornerColour(file, at), Qt::white) < 30;
}

// Dark pixels of a frame (the black text on a card).
int darkPixels(const QString &file, double at)
{
    const QImage frame = kespFrameImage(file, at);
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (qGray(frame.pixel(x, y)) < 80)
                ++count;
        }
    }
    return count;
}

QString formatName(const QString &file)
{
    return kespProbe(file).value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
}
}

class TestExportProjectFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneFileOfAllChapters();
    void cardBeforeChapter_data();
    void cardBeforeChapter();
    void fileExtensions_data();
    void fileExtensions();
    void cancelBetweenFiles_data();
    void cancelBetweenFiles();
    void filePerChapterNeverReplaces();
    void filePerChapterStopsAtEmptyChapter();
    void filePerScene();
    void hostileNamesStayInside_data();
    void hostileNamesStayInside();

private:
    QString m_clip;
};

void TestExportProjectFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
    kespClipSpec spec;
    spec.name = QStringLiteral("game.mp4");
    spec.seconds = 2.0;
    spec.keyFrameInterval = 5;
    m_clip = kespMakeClip(kespTestRoot(), spec);
    QVERIFY(!m_clip.isEmpty());
}

void TestExportProjectFf::oneFileOfAllChapters()
{
    // Project title 1 s; chapter A of two 1 s scenes with a splitter card
    // between them; an empty chapter and a missing entry, both left out; a
    // splitter card before chapter B of one scene.
    Chapters project(m_clip);
    project.add(QStringLiteral("A"), {{200, 1200}, {1000, 2000}});
    project.add(QStringLiteral("leer"), {});
    project.playlists << nullptr;
    project.add(QStringLiteral("B"), {{500, 1500}});
    std::unique_ptr<kespCPlaylistTitle> title(titleCard(QStringLiteral("Saison 2024"), 1000));
    kespCPlaylistExportParams params(kespIConstants::EXPORT_MP4, 8, 0, 0, 0, true);
    const QString target = kespFreshFolder(QStringLiteral("one")) + QStringLiteral("/Saison.mp4");
    kespCStableExportService service(&project.playlists, target, &params, 0, -1, 500, QString(), QString(), false,
                                     title.get(), nullptr);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    QCOMPARE(run.events.filter(QStringLiteral("auto")).size(), 1);
    QCOMPARE(run.events.mid(run.events.size() - 3), QStringList({"delivered", "finished", "success"}));
    QCOMPARE(run.delivered, target);
    QCOMPARE(filesBelow(QFileInfo(target).absolutePath()), QStringList({"Saison.mp4"}));
    // 1 + (1 + 0.5 + 1) + 0.5 + 1
    const double length = kespProbeDuration(target);
    QVERIFY2(qAbs(length - 5.0) < 0.4, qPrintable(QString::number(length)));
    // The title is white on black; the cards are white.
    QVERIFY(kespColorDistance(cornerColour(target, 0.5), Qt::black) < 30);
    QVERIFY(whiteFrame(target, 2.25));
    QVERIFY(whiteFrame(target, 3.75));
    QVERIFY(!whiteFrame(target, 1.5));
    QVERIFY(!whiteFrame(target, 4.5));
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportProjectFf::cardBeforeChapter_data()
{
    QTest::addColumn<bool>("notesOnCards");
    QTest::addColumn<QString>("notes"); // of the second chapter's first scene
    QTest::addColumn<bool>("tagged");   // the second chapter has a tag list
    QTest::addColumn<QString>("card");  // between the chapters: "plain", "notes" or none
    // One file of two chapters of one 1 s scene each, cards of 0.5 s. Where
    // the second chapter's scenes open with a notes card, that card stands
    // between the chapters instead of the plain one.
    QTest::newRow("notes not shown: plain card") << false << "Konter" << true << "plain";
    QTest::newRow("notes shown: the scene's notes card instead") << true << "Konter" << true << "notes";
    QTest::newRow("notes shown, the scene has none: plain card") << true << "" << true << "plain";
    QTest::newRow("notes shown, chapter without tag list: no card") << true << "" << false << "";
}

void TestExportProjectFf::cardBeforeChapter()
{
    QFETCH(bool, notesOnCards);
    QFETCH(QString, notes);
    QFETCH(bool, tagged);
    QFETCH(QString, card);
    Chapters project(m_clip);
    project.add(QStringLiteral("A"), {{0, 1000}});
    project.add(QStringLiteral("B"), {{1000, 2000}}, {notes}, tagged);
    kespCPlaylistExportParams params;
    const QString target = kespFreshFolder(QStringLiteral("card")) + QStringLiteral("/projekt.mp4");
    kespCStableExportService service(&project.playlists, target, &params, 0, -1, 500, QString(), QString(), notesOnCards,
                                     nullptr, nullptr);
    QVERIFY(kespRunExport(service).result);
    const double length = kespProbeDuration(target);
    QVERIFY2(qAbs(length - (card.isEmpty() ? 2.0 : 2.5)) < 0.15, qPrintable(QString::number(length)));
    QCOMPARE(whiteFrame(target, 1.25), !card.isEmpty());
    if (!card.isEmpty()) {
        const int text = darkPixels(target, 1.25);
        QVERIFY2(card == QLatin1String("notes") ? text > 100 : text < 20, qPrintable(QString::number(text)));
    }
}

void TestExportProjectFf::fileExtensions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("container"); // as ffprobe names it
    const QString mp4 = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    // The format of the project picks the extension of every file, and the
    // extension the container.
    for (int mode : {1, 2}) {
        const QString stem = mode == 1 ? QStringLiteral("Angriff") : QStringLiteral("Angriff/001");
        const QString kind = mode == 1 ? QStringLiteral("file per chapter, ") : QStringLiteral("file per scene, ");
        QTest::newRow(qPrintable(kind + "AVI")) << mode << 1 << stem + ".AVI" << "avi";
        QTest::newRow(qPrintable(kind + "MPEG")) << mode << 3 << stem + ".mpg" << "mpeg";
        QTest::newRow(qPrintable(kind + "iPhone")) << mode << 4 << stem + ".mp4" << mp4;
        QTest::newRow(qPrintable(kind + "iPad")) << mode << 5 << stem + ".mp4" << mp4;
    }
}

void TestExportProjectFf::fileExtensions()
{
    QFETCH(int, mode);
    QFETCH(int, format);
    QFETCH(QString, file);
    QFETCH(QString, container);
    Chapters project(m_clip);
    project.add(QStringLiteral("Angriff"), {{0, 500}});
    const QString folder = kespFreshFolder(QStringLiteral("formats"));
    kespCPlaylistExportParams params(kespIConstants::EXPORTVIDEOFORMAT(format), 8, 0, 0, 0, true);
    kespCStableExportService service(&project.playlists, folder, &params, mode, -1, -1, QString(), QString(), false,
                                     nullptr, nullptr);
    QVERIFY(kespRunExport(service).result);
    QCOMPARE(filesBelow(folder), QStringList({file}));
    QCOMPARE(formatName(folder + QLatin1Char('/') + file), container);
    QCOMPARE(kespStreamCodec(folder + QLatin1Char('/') + file, QStringLiteral("video")), QStringLiteral("h264"));
}

void TestExportProjectFf::cancelBetweenFiles_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("when"); // "delivered": after the first file, "step": at the first progress step
    QTest::addColumn<QStringList>("files");
    QTest::newRow("file per chapter, after the first file") << 1 << "delivered" << QStringList({"A.mp4"});
    QTest::newRow("file per scene, after the first file") << 2 << "delivered" << QStringList({"A/001.mp4"});
    QTest::newRow("file per chapter, while cutting") << 1 << "step" << QStringList();
    QTest::newRow("file per scene, while cutting") << 2 << "step" << QStringList();
}

void TestExportProjectFf::cancelBetweenFiles()
{
    QFETCH(int, mode);
    QFETCH(QString, when);
    QFETCH(QStringList, files);
    Chapters project(m_clip);
    project.add(QStringLiteral("A"), {{0, 500}, {500, 1000}});
    project.add(QStringLiteral("B"), {{1000, 1500}});
    const QString folder = kespFreshFolder(QStringLiteral("cancel"));
    const QStringList workBefore = kespWorkFolderEntries();
    kespCPlaylistExportParams params;
    kespCStableExportService service(&project.playlists, folder, &params, mode, -1, -1, QString(), QString(), false,
                                     nullptr, nullptr);
    // As the progress dialog does: a direct call, from wherever the press
    // is handled.
    if (when == QLatin1String("delivered"))
        connect(&service, &kespCStableExportService::deliveredSignal, &service, &kespCStableExportService::cancelExport);
    else
        connect(&service, &kespCStableExportService::incrementExportProgress, &service,
                &kespCStableExportService::cancelExport);
    kespExportRun run;
    const QByteArray log = kespCaptureStdout([&] { run = kespRunExport(service); });
    QVERIFY(!run.result);
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"finished", "fail"}));
    QCOMPARE(run.events.count(QStringLiteral("delivered")), files.size());
    QCOMPARE(filesBelow(folder), files);
    QCOMPARE(kespWorkFolderEntries(), workBefore);
    // Between two files the cancel is seen before anything of the next one
    // is started.
    if (when == QLatin1String("delivered")) {
        QVERIFY2(log.contains("WARNING: VideoExport: exportCanceled!"), log.constData());
        QVERIFY2(!log.contains("failed: cancelled"), log.constData());
    }
}

void TestExportProjectFf::filePerChapterNeverReplaces()
{
    Chapters project(m_clip);
    project.add(QStringLiteral("Angriff"), {{500, 1500}});
    kespCPlaylist *defence = project.add(QStringLiteral("Abwehr"), {{0, 1000}});
    defence->setPlaylistTitle(titleCard(QStringLiteral("Abwehr"), 500));
    const QString folder = kespFreshFolder(QStringLiteral("chapters"));
    QFile old(folder + QStringLiteral("/Angriff.mov"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older export");
    old.close();
    kespCPlaylistExportParams params(kespIConstants::EXPORT_MOV, 8, 0, 0, 0, true);
    kespCStableExportService service(&project.playlists, folder, &params, 1, -1, -1, QString(), QString(), false, nullptr,
                                     nullptr);
    QStringList delivered;
    connect(&service, &kespCStableExportService::deliveredSignal, [&delivered](const QString &file) { delivered << file; });
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    QVERIFY(!run.events.contains(QStringLiteral("auto")));
    QCOMPARE(delivered.size(), 2);
    const QStringList files = filesBelow(folder);
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.filter(QRegularExpression(QStringLiteral("^\\d{8}T\\d{9}-Angriff\\.mov$"))).size(), 1);
    QVERIFY(files.contains(QStringLiteral("Abwehr.mov")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older export"));
    QCOMPARE(delivered.first(), folder + QLatin1Char('/') + files.filter(QStringLiteral("-Angriff")).first());
    QVERIFY(qAbs(kespProbeDuration(delivered.first()) - 1.0) < 0.15);
    // Its own title card opens the second chapter.
    QVERIFY(qAbs(kespProbeDuration(folder + QStringLiteral("/Abwehr.mov")) - 1.5) < 0.2);
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportProjectFf::filePerChapterStopsAtEmptyChapter()
{
    Chapters project(m_clip);
    project.add(QStringLiteral("Erste"), {{0, 500}});
    project.add(QStringLiteral("Leer"), {});
    project.add(QStringLiteral("Dritte"), {{0, 500}});
    const QString folder = kespFreshFolder(QStringLiteral("stops")) + QStringLiteral("/neu/tiefer");
    kespCPlaylistExportParams params;
    kespCStableExportService service(&project.playlists, folder, &params, 1, -1, -1, QString(), QString(), false, nullptr,
                                     nullptr);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(!run.result);
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"finished", "fail"}));
    // What was delivered before stays.
    QCOMPARE(filesBelow(folder), QStringList({"Erste.mp4"}));
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportProjectFf::filePerScene()
{
    // Three scenes of 0.5 s, the second with notes: a notes card of 0.4 s
    // opens it, the others get no card.
    Chapters project(m_clip);
    project.add(QStringLiteral("Angriff"), {{0, 500}, {500, 1000}, {1000, 1500}},
                {QString(), QStringLiteral("Konter über links"), QString()});
    project.add(QStringLiteral("Leer"), {});
    const QString folder = kespFreshFolder(QStringLiteral("scenes"));
    kespCPlaylistExportParams params;
    kespCStableExportService service(&project.playlists, folder, &params, 2, -1, 400, QString(), QString(), true, nullptr,
                                     nullptr);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    QCOMPARE(run.events.filter(QStringLiteral("delivered")).size(), 3);
    QCOMPARE(filesBelow(folder), QStringList({"Angriff/001.mp4", "Angriff/002.mp4", "Angriff/003.mp4"}));
    QVERIFY(QFileInfo(folder + QStringLiteral("/Leer")).isDir());
    const QList<double> lengths{0.5, 0.9, 0.5};
    for (int j = 0; j < 3; ++j) {
        const double length = kespProbeDuration(folder + QStringLiteral("/Angriff/%1.mp4").arg(j + 1, 3, 10, QLatin1Char('0')));
        QVERIFY2(qAbs(length - lengths.at(j)) < 0.15, qPrintable(QStringLiteral("%1: %2").arg(j).arg(length)));
    }
    QVERIFY(whiteFrame(folder + QStringLiteral("/Angriff/002.mp4"), 0.05));
    QVERIFY(!whiteFrame(folder + QStringLiteral("/Angriff/001.mp4"), 0.05));
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

void TestExportProjectFf::hostileNamesStayInside_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("files");
    // No chapter name reaches a work file: "a|b" would break the join's list,
    // "../x" would write beside the export's own folder.
    QTest::newRow("one file") << 0 << QStringList({"projekt.mp4"});
    QTest::newRow("file per chapter") << 1 << QStringList({"Kapitel_003.mp4", "__x.mp4", "a_b.mp4"});
    QTest::newRow("file per scene") << 2 << QStringList({"Kapitel_003/001.mp4", "__x/001.mp4", "a_b/001.mp4"});
}

void TestExportProjectFf::hostileNamesStayInside()
{
    QFETCH(int, mode);
    QFETCH(QStringList, files);
    Chapters project(m_clip);
    project.add(QStringLiteral("../x"), {{0, 400}});
    project.add(QStringLiteral("a|b"), {{400, 800}});
    project.add(QString(), {{800, 1200}});
    const QString around = kespFreshFolder(QStringLiteral("hostile-%1").arg(mode));
    const QString folder = around + QStringLiteral("/ziel");
    QVERIFY(QDir().mkpath(folder));
    const QStringList workBefore = kespWorkFolderEntries();
    kespCPlaylistExportParams params;
    kespCStableExportService service(&project.playlists, mode == 0 ? folder + QStringLiteral("/projekt.mp4") : folder,
                                     &params, mode, -1, -1, QString(), QString(), false, nullptr, nullptr);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    QCOMPARE(filesBelow(folder), files);
    QCOMPARE(filesBelow(around).size(), files.size());
    QCOMPARE(kespWorkFolderEntries(), workBefore);
}

KESP_TEST_MAIN(TestExportProjectFf)
#include "test_exportproject_ff.moc"
