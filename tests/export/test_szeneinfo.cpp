// The scene-information overlay: its text files, the pieces of its filter,
// and one burn by the real ffmpeg with texts and a folder that mean
// something to a filter graph.
#include "kespCExportSzeneInfoParams.h"
#include "kespCPlaylistTitle.h"
#include "kespCProcess.h"
#include "kespCTagElement.h"
#include "kespCTagId.h"
#include "kespCVideo.h"
#include "kespTestSupport.h"

#include "../model/kespModelTestHelpers.h"

namespace {
// A missing file reads as "<missing>", so a comparison with an empty string passes only when the
// file exists and has no content. categoryFile needs that difference.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// Clears what an earlier run left behind but does not create the folder. The overlay code has to
// make it when it writes a text file, and a test can take a folder that is still absent as proof
// that nothing was written.
QString freshFolder(const QString &name)
{
    const QString folder = kespTestRoot() + QStringLiteral("/") + name;
    QDir(folder).removeRecursively();
    return folder;
}

// The filter graph of a result list, or empty.
QString graphOf(const QStringList &arguments)
{
    // Any list other than exactly "-vf" plus a graph counts as no graph, so a check for a piece of
    // text fails on it. A check that something is absent would pass on the empty string and needs
    // a positive check beside it.
    if (arguments.size() != 2 || arguments.first() != QLatin1String("-vf"))
        return QString();
    return arguments.at(1);
}

// Rows and columns with clearly changed pixels, restricted to a region.
bool changedIn(const QImage &frame, const QImage &plain, const QRect &region)
{
    // Both images must cover the region, because sizes are not compared here. bottom() and right()
    // are inclusive: QRect(0, 320, 150, 40) reads rows 320 to 359, the last row of a 360 pixel
    // frame.
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (kespColorDistance(frame.pixelColor(x, y), plain.pixelColor(x, y)) > 90)
                ++count;
        }
    }
    // Up to 20 differing pixels pass as coding noise; drawn text changes far more.
    return count > 20;
}
}

// Most tests switch on one piece of the overlay, then read the text file it wrote and look for its
// piece in the returned graph. The last test switches all of them on and checks the pixels. Each
// test uses its own folder below the test root, so a file found there was not left by another
// test.
class TestSzeneInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void switchedOff();
    void videoTimeOnly();
    void sceneNumber_data();
    void sceneNumber();
    void timeWindow_data();
    void timeWindow();
    void notesSizes_data();
    void notesSizes();
    void categoryFile();
    void titleFile();
    void burnedByFfmpeg();

private:
    // Every tag in these tests takes the address of this video.
    kespCVideo m_video{QStringLiteral("/v/spiel.mp4")};
    kespCMainCategory *m_attack = nullptr;
    kespCMainCategory *m_defence = nullptr;
};

void TestSzeneInfo::initTestCase()
{
    // The subcategories are later fetched by these ids, and their names appear in the category
    // file as "S2001" and so on.
    m_attack = kespMakeMain(2000, QStringLiteral("Angriff"), {2001, 2002, 2003});
    m_defence = kespMakeMain(3000, QStringLiteral("Abwehr"), {3001});
}

void TestSzeneInfo::cleanupTestCase()
{
    // The tests put these same pointers into their category lists, so they may go only after the
    // last test.
    delete m_attack;
    delete m_defence;
}

void TestSzeneInfo::switchedOff()
{
    const QString folder = freshFolder(QStringLiteral("off"));
    kespCTagElement tag(&m_video, new kespCTagId(1), 1000, 5000, nullptr, QStringLiteral("Notiz"), false);
    kespCPlaylistTitle title(QStringLiteral("Titel"), QString(), 2000, QStringLiteral("white"), QStringLiteral("center"),
                             QStringLiteral("center"), QString());
    // Everything else is switched on here, so the span of 0 alone must suppress the overlay.
    kespCExportSzeneInfoParams off(0, true, true, true, 5, new QList<kespICategory *>{m_attack});
    QVERIFY(off.getFFMPEGattributes(1, &tag, &title, folder, -1, true).isEmpty());
    // The reverse case: a valid span, but no tag to describe.
    kespCExportSzeneInfoParams on(3000, true, true, true, 5, nullptr);
    QVERIFY(on.getFFMPEGattributes(1, nullptr, &title, folder, -1, true).isEmpty());
    // Both calls must give up before they write a text file, otherwise the folder would exist.
    QVERIFY(!QFileInfo::exists(folder));
}

void TestSzeneInfo::videoTimeOnly()
{
    const QString folder = freshFolder(QStringLiteral("time"));
    // 3723400 ms is 1 h, 2 min, 3 s and 400 ms; the rest below a second is dropped, which gives
    // 01:02:03.
    kespCTagElement tag(&m_video, new kespCTagId(1), 3723400, 3730000, nullptr, QString(), false);
    kespCExportSzeneInfoParams info(8000, false, false, true, -1, nullptr);
    QVERIFY(!info.showIterator());
    const QString graph = graphOf(info.getFFMPEGattributes(1, &tag, nullptr, folder, -1, false));
    QCOMPARE(readFile(folder + QStringLiteral("/sI_v.txt")), QStringLiteral("01:02:03"));
    // The span of 8000 ms becomes 8 seconds. The commas inside between() carry a backslash because
    // a bare comma would end the filter.
    QVERIFY(graph.startsWith(QLatin1String("[in]drawtext=enable='between(t\\,0\\,8)':fontfile=")));
    QVERIFY(graph.endsWith(QLatin1String(":x=20:y=(main_h-text_h-10)[out]")));
    QCOMPARE(graph.count(QStringLiteral("drawtext=")), 1);
    QVERIFY(graph.contains(QLatin1String("sI_v.txt:expansion=none:fontsize=24:fontcolor=white@0.8")));
    // The last argument is false, so no frame rate filter is added; sceneNumber covers the other
    // case.
    QVERIFY(!graph.contains(QLatin1String("fps=30")));
    // The pieces are joined by commas, and none may be left over before the output label.
    QVERIFY(!graph.contains(QLatin1String(",[out]")));
}

void TestSzeneInfo::sceneNumber_data()
{
    QTest::addColumn<int>("sceneNumber");
    QTest::addColumn<int>("sceneCount");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("third of seven") << 3 << 7 << true;
    // A number of 0 and a count of -1 are each enough to leave the running number out.
    QTest::newRow("scene number 0") << 0 << 7 << false;
    QTest::newRow("no count") << 3 << -1 << false;
}

void TestSzeneInfo::sceneNumber()
{
    QFETCH(int, sceneNumber);
    QFETCH(int, sceneCount);
    QFETCH(bool, drawn);
    kespCTagElement tag(&m_video, new kespCTagId(1), 1000, 5000, nullptr, QString(), false);
    kespCExportSzeneInfoParams info(3000, false, false, false, sceneCount, nullptr);
    // The frame rate is asked for in every row, yet the rows without a number expect no graph at
    // all: fps=30 alone is no reason to filter.
    const QString graph = graphOf(info.getFFMPEGattributes(sceneNumber, &tag, nullptr, freshFolder("number"), -1, true));
    if (!drawn) {
        QVERIFY(graph.isEmpty());
        return;
    }
    QVERIFY(graph.contains(QStringLiteral(":text=%1/%2:expansion=none:fontsize=24:fontcolor=white@0.8:x=(main_w-text_w-20)")
                               .arg(sceneNumber)
                               .arg(sceneCount)));
    QVERIFY(graph.endsWith(QLatin1String(",fps=30[out]")));
}

void TestSzeneInfo::timeWindow_data()
{
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<QString>("end");
    QTest::newRow("the configured span") << qint64(-1) << "8";
    // 12900 ms gives 12, cut and not rounded to 13. The clip's length replaces the configured 8
    // seconds even where it is longer.
    QTest::newRow("the clip's whole seconds") << qint64(12900) << "12";
}

void TestSzeneInfo::timeWindow()
{
    QFETCH(qint64, clipLength);
    QFETCH(QString, end);
    kespCTagElement tag(&m_video, new kespCTagId(1), 1000, 5000, nullptr, QStringLiteral("Notiz"), false);
    kespCExportSzeneInfoParams info(8000, false, true, false, -1, nullptr);
    const QString graph = graphOf(info.getFFMPEGattributes(1, &tag, nullptr, freshFolder("window"), clipLength, false));
    // The closing bracket belongs to the check, otherwise an end of 80 would also match 8.
    QVERIFY2(graph.startsWith(QStringLiteral("[in]drawtext=enable='between(t\\,0\\,%1)'").arg(end)), qPrintable(graph));
}

void TestSzeneInfo::notesSizes_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("size");
    // The rows sit on both sides of each step: 58 up to 30 characters, 46 from 31 to 44, 40 from
    // 45 on.
    QTest::newRow("30") << 30 << 58;
    QTest::newRow("31") << 31 << 46;
    QTest::newRow("44") << 44 << 46;
    QTest::newRow("45") << 45 << 40;
    QTest::newRow("46") << 46 << 40;
}

void TestSzeneInfo::notesSizes()
{
    QFETCH(int, length);
    QFETCH(int, size);
    const QString folder = freshFolder(QStringLiteral("notes"));
    // The line break counts towards the length: the row for 31 has 30 letters plus the break and
    // already gets the smaller size.
    const QString notes = QString(length - 1, QLatin1Char('n')) + QLatin1Char('\n');
    kespCTagElement tag(&m_video, new kespCTagId(1), 1000, 5000, nullptr, notes, false);
    kespCExportSzeneInfoParams info(3000, false, true, false, -1, nullptr);
    const QString graph = graphOf(info.getFFMPEGattributes(1, &tag, nullptr, folder, -1, false));
    QVERIFY2(graph.contains(QStringLiteral("sI_n.txt:expansion=none:fontsize=%1:fontcolor=white:x=(main_w-text_w)/2:y=(main_h-text_h-30)").arg(size)),
             qPrintable(graph));
    // The notes reach the file unchanged, with their final line break.
    QCOMPARE(readFile(folder + QStringLiteral("/sI_n.txt")), notes);
}

void TestSzeneInfo::categoryFile()
{
    const QString folder = freshFolder(QStringLiteral("cats"));
    // The defence category stands between the two attack ones on purpose: the file must group by
    // main category and not follow the tag's order.
    auto *categories = new QList<kespICategory *>{kespSubOf(m_attack, 2001), kespSubOf(m_defence, 3001),
                                                  kespSubOf(m_attack, 2003)};
    kespCTagElement tag(&m_video, new kespCTagId(1), 1000, 5000, categories, QString(), false);

    kespCExportSzeneInfoParams one(3000, false, false, false, -1, new QList<kespICategory *>{m_attack});
    QVERIFY(one.createCatFile(&tag, folder));
    // With a single main category chosen its name is left out; with two, as below, each group
    // starts with its name.
    QCOMPARE(readFile(folder + QStringLiteral("/sI_c.txt")), QStringLiteral(" S2001\n S2003\n"));

    kespCExportSzeneInfoParams two(3000, false, false, false, -1, new QList<kespICategory *>{m_attack, m_defence});
    const QString graph = graphOf(two.getFFMPEGattributes(1, &tag, nullptr, folder, -1, false));
    QCOMPARE(readFile(folder + QStringLiteral("/sI_c.txt")), QStringLiteral("Angriff\n S2001\n S2003\nAbwehr\n S3001\n"));
    QVERIFY(graph.contains(QLatin1String("sI_c.txt:expansion=none:fontsize=32:fontcolor=white:x=(main_w-text_w-20):y=10")));

    // A chosen main category without a match writes nothing for it.
    auto *unmatched = kespMakeMain(4000, QStringLiteral("Torwart"), {4001});
    kespCExportSzeneInfoParams none(3000, false, false, false, -1, new QList<kespICategory *>{unmatched});
    QVERIFY(!none.createCatFile(&tag, folder));
    // The file still held the text of the call before. It must now be empty, not missing, so old
    // categories cannot show up in a later scene.
    QCOMPARE(readFile(folder + QStringLiteral("/sI_c.txt")), QString());
    delete unmatched;

    // A scene without categories gets no file and no piece.
    const QString empty = freshFolder(QStringLiteral("nocats"));
    kespCTagElement plain(&m_video, new kespCTagId(2), 1000, 5000, nullptr, QString(), false);
    // This uses the params that found matches above, so only the tag's missing categories can
    // explain the empty result.
    QVERIFY(one.getFFMPEGattributes(1, &plain, nullptr, empty, -1, false).isEmpty());
    QVERIFY(!QFileInfo::exists(empty + QStringLiteral("/sI_c.txt")));
}

void TestSzeneInfo::titleFile()
{
    kespCTagElement tag(&m_video, new kespCTagId(1), 1000, 5000, nullptr, QString(), false);
    kespCExportSzeneInfoParams info(3000, true, false, false, -1, nullptr);
    const QString empty = freshFolder(QStringLiteral("title-empty"));
    // Titles are switched on, but this one has no text, so neither a file nor a filter may come of
    // it.
    kespCPlaylistTitle blank;
    QVERIFY(info.getFFMPEGattributes(1, &tag, &blank, empty, -1, false).isEmpty());
    QVERIFY(!QFileInfo::exists(empty + QStringLiteral("/sI_t.txt")));

    const QString folder = freshFolder(QStringLiteral("title-sub"));
    kespCPlaylistTitle subOnly(QString(), QStringLiteral("Spiel gegen Nord"), 2000, QStringLiteral("white"),
                               QStringLiteral("center"), QStringLiteral("center"), QString());
    const QString graph = graphOf(info.getFFMPEGattributes(1, &tag, &subOnly, folder, -1, false));
    // An empty main title keeps its line, so the subtitle stays on the second line, behind one
    // blank.
    QCOMPARE(readFile(folder + QStringLiteral("/sI_t.txt")), QStringLiteral("\n Spiel gegen Nord"));
    QVERIFY(graph.contains(QLatin1String("sI_t.txt:expansion=none:fontsize=32:fontcolor=white:x=20:y=10")));
}

void TestSzeneInfo::burnedByFfmpeg()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty(), "ffmpeg is required");
    kespClipSpec spec;
    spec.name = QStringLiteral("black.mp4");
    spec.size = QSize(640, 360);
    spec.seconds = 1.0;
    spec.audio = false;
    spec.source = QStringLiteral("color");
    const QString clip = kespMakeClip(kespTestRoot(), spec);
    QVERIFY(!clip.isEmpty());

    // Texts and a folder with characters that end values, filters or
    // graphs, and an expansion that would change every frame.
    const QString folder = freshFolder(QStringLiteral("info's [1], a:b; c\\d"));
    auto *categories = new QList<kespICategory *>{kespSubOf(m_attack, 2002)};
    // The scene starts at 754000 ms, which is 00:12:34 in the video.
    kespCTagElement tag(&m_video, new kespCTagId(1), 754000, 760000, categories,
                        QStringLiteral("Tor: 1:0, 'super' %{pts} \\ [x];"), false);
    kespCPlaylistTitle title(QStringLiteral("Nord, 'Süd'"), QStringLiteral("a:b"), 2000, QStringLiteral("white"),
                             QStringLiteral("center"), QStringLiteral("center"), QString());
    // The span of 3 seconds outlasts the clip of 1 second, so the overlay is on in both frames
    // read below.
    kespCExportSzeneInfoParams info(3000, true, true, true, 9, new QList<kespICategory *>{m_attack});
    const QStringList overlay = info.getFFMPEGattributes(4, &tag, &title, folder, -1, true);
    QCOMPARE(overlay.size(), 2);

    const QString out = kespTestRoot() + QStringLiteral("/info.mp4");
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-i", "file:" + clip};
    args << overlay << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-crf" << "12" << "file:" + out;
    const kespCProcessResult result = kespRunProcess(kespTestFfmpeg(), args, 60000);
    QVERIFY2(kespProcessMadeFile(result, out), result.standardError.constData());
    const QImage frame = kespFrameImage(out, 0.5);
    QImage plain(QSize(640, 360), QImage::Format_RGB32);
    plain.fill(Qt::black);
    // changedIn does not compare sizes, so this has to come before the pixel checks.
    QCOMPARE(frame.size(), plain.size());
    // title top left, categories top right, notes bottom centre, time
    // bottom left, running number bottom right
    QVERIFY(changedIn(frame, plain, QRect(0, 0, 200, 60)));
    QVERIFY(changedIn(frame, plain, QRect(460, 0, 180, 60)));
    // The notes end 30 pixels above the bottom edge, at 330 of 360, and this region reaches down
    // to row 329.
    QVERIFY(changedIn(frame, plain, QRect(120, 260, 400, 70)));
    QVERIFY(changedIn(frame, plain, QRect(0, 320, 150, 40)));
    QVERIFY(changedIn(frame, plain, QRect(540, 320, 100, 40)));
    // The middle stays clear, and nothing was expanded.
    QVERIFY(!changedIn(frame, plain, QRect(220, 140, 200, 80)));
    // The frames at 0.1 s and 0.5 s must match over the whole picture; an expanded %{pts} would
    // show a different time in each.
    QVERIFY(!changedIn(frame, kespFrameImage(out, 0.1), frame.rect()));
}

KESP_TEST_MAIN(TestSzeneInfo)
#include "test_szeneinfo.moc"
