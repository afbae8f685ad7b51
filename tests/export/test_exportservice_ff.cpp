// The export service run by the real ffmpeg on small generated clips: the
// files it delivers (checked with ffprobe), their sound and length, its
// progress steps and outcome signals, and a title drawn as typed.
#include "exportTestHelpers.h"

#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"

namespace {
// What one delivered file holds. The codec names stay empty and channels stays 0 when ffprobe
// reports no such stream, so a missing sound track fails the caller's comparison with "aac" or 2
// instead of needing a check of its own.
struct StreamInfo
{
    QString video;
    QString audio;
    int channels = 0;
    double duration = -1;
};

// Works without a verdict of its own: an absent key turns into an empty string or 0 through the
// QJsonValue conversions, and the calling test decides what that means.
StreamInfo probeStreams(const QString &file)
{
    StreamInfo info;
    const QJsonObject probe = kespProbe(file);
    const QJsonObject audio = kespStream(probe, QStringLiteral("audio"));
    info.video = kespStream(probe, QStringLiteral("video")).value(QStringLiteral("codec_name")).toString();
    info.audio = audio.value(QStringLiteral("codec_name")).toString();
    info.channels = audio.value(QStringLiteral("channels")).toInt();
    info.duration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    return info;
}

// Pixels that differ clearly between two frames of the same size.
int differingPixels(const QImage &a, const QImage &b, QRect *box = nullptr)
{
    int count = 0;
    QRect bounds;
    // The loops follow the size of a, so b must be at least as large in both directions.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (kespColorDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 90) {
                ++count;
                // Uniting with a one-pixel rectangle grows the box just enough to take the pixel
                // in, and a null box becomes that pixel. The edges left() to right() are thus the
                // outermost differing pixels themselves.
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    // Written even when nothing differs; the caller then gets a null rectangle rather than its old
    // value.
    if (box)
        *box = bounds;
    return count;
}
}

// Qt Test runs initTestCase() first and then the slots in the order declared, each slot with a
// _data partner once per row. The clips are made once and only read afterwards, so no test depends
// on an earlier one, and each takes its target from kespFreshFolder().
class TestExportServiceFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneScene();
    void silentSourceGetsStereoSound();
    void lengthsAndSteps_data();
    void lengthsAndSteps();
    void containers_data();
    void containers();
    void titleBackground_data();
    void titleBackground();
    void titleBurnedAsTyped();
    void titleKeepsItsProportions_data();
    void titleKeepsItsProportions();

private:
    // Paths of the source clips, filled by initTestCase(). The tests choose among them by a short
    // name in their data rows.
    QString m_sound;
    QString m_silent;
    // 4 s at 25 frames a second, each frame showing its number.
    QString m_numbered;
    // The numbers allow a check frame by frame for a source without sound too, where the export
    // has to supply the sound itself.
    QString m_numberedSilent;
};

// A check that fails here makes Qt Test skip all the tests, so they can take the tools and the
// four clips for granted.
void TestExportServiceFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    const kespSoundAndSilentClips clips = kespMakeSoundAndSilentClips();
    m_sound = clips.sound;
    m_silent = clips.silent;
    QVERIFY(!m_sound.isEmpty() && !m_silent.isEmpty());
    m_numbered = kespMakeFrameNumberClip(QStringLiteral("numbered.mp4"), 4.0);
    m_numberedSilent = kespMakeFrameNumberClip(QStringLiteral("numbered-silent.mp4"), 4.0, false);
    QVERIFY(!m_numbered.isEmpty() && !m_numberedSilent.isEmpty());
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
}

// The plainest case: one scene of 1 s, no title, no copies. It fixes the full order of the
// signals, which the longer cases check only at their end.
void TestExportServiceFf::oneScene()
{
    kespExportFixture scene(m_sound);
    const QString target = kespFreshFolder(QStringLiteral("one")) + QStringLiteral("/Angriff 1.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    // One scene without copies is one piece and has nothing to be joined with, hence a single
    // step. The file is reported as delivered before the run counts as finished, and success comes
    // last.
    QCOMPARE(run.events, QStringList({"step", "auto", "delivered", "finished", "success"}));
    QCOMPARE(run.delivered, target);
    QCOMPARE(service.getExportVideoFile(), target);
    const StreamInfo info = probeStreams(target);
    QCOMPARE(info.video, QStringLiteral("h264"));
    QCOMPARE(info.audio, QStringLiteral("aac"));
    // The sound is stored in whole AAC frames of 1024 samples, so the container may last a little
    // longer than the picture; 0.15 s leaves room for that.
    QVERIFY2(qAbs(info.duration - 1.0) < 0.15, qPrintable(QString::number(info.duration)));
    // The folders the export worked in must be gone once it has succeeded.
    QVERIFY(kespExportFoldersLeft().isEmpty());
}

// A source without sound must still give a file with a stereo track. If the track were missing,
// info.audio would be empty and info.channels 0, and both comparisons would fail.
void TestExportServiceFf::silentSourceGetsStereoSound()
{
    kespExportFixture scene(m_silent);
    const QString target = kespFreshFolder(QStringLiteral("silent")) + QStringLiteral("/still.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    QVERIFY(kespRunExport(service).result);
    const StreamInfo info = probeStreams(target);
    QCOMPARE(info.video, QStringLiteral("h264"));
    QCOMPARE(info.audio, QStringLiteral("aac"));
    QCOMPARE(info.channels, 2);
    QVERIFY2(qAbs(info.duration - 1.0) < 0.15, qPrintable(QString::number(info.duration)));
}

// The columns start and end give the first scene in milliseconds; slowParam 0, 1 and 2 stand for
// half, quarter and eighth speed; titleMs 0 means no title. The numbered clips last 4 s, so a new
// range on them has to end within that.
void TestExportServiceFf::lengthsAndSteps_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("scenes");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("slowCopies");
    QTest::addColumn<int>("slowParam");
    QTest::addColumn<bool>("slowFirst");
    QTest::addColumn<qint64>("titleMs");
    // A title longer than the source clip still lasts its whole time.
    QTest::newRow("title") << "sound" << 1 << qint64(500) << qint64(1300) << 0 << 0 << 0 << true << qint64(2500);
    // 0.8 s are 20 frames; scene, repetition and one copy at quarter speed give 20 * (1 + 1 + 4) =
    // 120 frames, or 4.8 s.
    QTest::newRow("slow motion first, quarter speed") << "sound" << 1 << qint64(500) << qint64(1300) << 1 << 1 << 1 << true << qint64(0);
    QTest::newRow("repetitions first, silent source") << "silent" << 1 << qint64(500) << qint64(1300) << 1 << 1 << 0 << false << qint64(0);
    // The title gives 25 frames, the first scene 20 * (1 + 1 + 2) = 80 and the second, of 0.6 s,
    // 15 * 4 = 60: 165 frames or 6.6 s, made in 11 steps.
    QTest::newRow("two scenes with everything") << "sound" << 2 << qint64(500) << qint64(1300) << 1 << 1 << 0 << false << qint64(1000);
    // Every speed, both orders: the result is read back frame by frame.
    QTest::newRow("0.8 s, half speed first") << "numbered" << 1 << qint64(500) << qint64(1300) << 1 << 1 << 0 << true << qint64(0);
    QTest::newRow("0.8 s, quarter speed first") << "numbered" << 1 << qint64(500) << qint64(1300) << 1 << 1 << 1 << true << qint64(0);
    QTest::newRow("0.8 s, eighth speed first") << "numbered" << 1 << qint64(500) << qint64(1300) << 1 << 1 << 2 << true << qint64(0);
    // 2.5 s are 62.5 frames, rounded up to 63. With the copy at an eighth that makes 63 * (1 + 8)
    // = 567 frames.
    QTest::newRow("2.5 s, eighth speed last") << "numbered" << 1 << qint64(500) << qint64(3000) << 0 << 1 << 2 << false << qint64(0);
    QTest::newRow("silent 0.6 s, two of each, eighth speed last")
        << "numbered-silent" << 1 << qint64(1000) << qint64(1600) << 2 << 2 << 2 << false << qint64(0);
    // Neither end falls on a frame: 1.01 s lies within frame 25, and 1.23 s are 30.75 frames,
    // rounded to 31. Each piece must therefore show the frames 25 to 55.
    QTest::newRow("1.23 s, quarter speed last") << "numbered" << 1 << qint64(1010) << qint64(2240) << 1 << 1 << 1 << false << qint64(0);
}

void TestExportServiceFf::lengthsAndSteps()
{
    QFETCH(QString, clip);
    QFETCH(int, scenes);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(int, repeat);
    QFETCH(int, slowCopies);
    QFETCH(int, slowParam);
    QFETCH(bool, slowFirst);
    QFETCH(qint64, titleMs);
    // The second scene is fixed and not taken from the row; it overlaps the first, so the source
    // is read twice for the same stretch.
    QList<QPair<qint64, qint64>> ranges{{start, end}};
    if (scenes == 2)
        ranges << qMakePair(qint64(1000), qint64(1600));
    const QMap<QString, QString> clips{{"sound", m_sound}, {"silent", m_silent}, {"numbered", m_numbered},
                                       {"numbered-silent", m_numberedSilent}};
    kespExportFixture fixture(clips.value(clip), ranges);
    fixture.setParams(repeat, slowCopies, slowParam, slowFirst);
    if (titleMs > 0)
        fixture.setTitle(QStringLiteral("Titel"), titleMs);
    const QString target = kespFreshFolder(QStringLiteral("lengths")) + QStringLiteral("/out.mp4");
    kespCStableExportService service(fixture.playlist, target, -1, -1, QString(), QString(), false);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);

    // Every scene gives itself, its repetitions and its slowed copies as pieces to be joined; the
    // title is one piece more.
    const int pieces = (titleMs > 0 ? 1 : 0) + scenes * (1 + repeat + slowCopies);
    // One step each for the title and for every scene, one more per scene if it has slowed copies,
    // however many, and one for each joint between pieces. Repetitions add only joints. Two scenes
    // with title, repetition and slowed copy: 7 pieces, so 1 + 2 + 2 + 6 = 11 steps.
    const int steps = (titleMs > 0 ? 1 : 0) + scenes + (slowCopies > 0 ? scenes : 0) + (pieces - 1);
    QCOMPARE(run.events.count(QStringLiteral("step")), steps);
    // Only the end is compared as a sequence, since the number of steps before it differs from row
    // to row.
    QCOMPARE(run.events.mid(run.events.size() - 2), QStringList({"finished", "success"}));

    // Whole frames at the source's 25 a second: the scene's length in
    // frames, f times that in a copy at 1/f, the title's length in frames.
    const int factor = kespCPlaylistExportParams::slowMotionFactor(slowParam);
    // Adding 500 before the division rounds to the nearest frame, half a frame upwards, and qMax()
    // keeps at least one frame for a very short range. 2500 ms: (62500 + 500) / 1000 = 63.
    const auto framesOf = [](qint64 ms) { return qMax(1, int((ms * 25 + 500) / 1000)); };
    int frames = titleMs > 0 ? framesOf(titleMs) : 0;
    for (const auto &range : qAsConst(ranges))
        frames += framesOf(range.second - range.first) * (1 + repeat + slowCopies * factor);
    const StreamInfo info = probeStreams(target);
    QCOMPARE(info.video, QStringLiteral("h264"));
    QCOMPARE(info.audio, QStringLiteral("aac"));
    QCOMPARE(kespVideoFrameRate(target), QStringLiteral("25/1"));
    QCOMPARE(kespVideoFrameCount(target), frames);
    // One frame lasts 0.04 s, so a tolerance of 0.03 s still catches a file that is a single frame
    // too long or too short.
    QVERIFY2(qAbs(info.duration - frames / 25.0) < 0.03,
             qPrintable(QStringLiteral("%1 s, expected %2 s").arg(info.duration).arg(frames / 25.0)));
    QVERIFY(kespExportFoldersLeft().isEmpty());
    // The other clips carry no numbers to read back; for them the counts above are all there is to
    // check.
    if (!clip.startsWith(QLatin1String("numbered")))
        return;

    // Frame n of the source stands at n / 25 s; the scene starts with the
    // frame shown at its start and holds as many as fit its length. A
    // repetition shows each once, a slowed copy each exactly factor times.
    const int first = int((start * 25 + 12) / 1000);
    // Rounded by the same rule as the total above, so the number of frames per piece and the
    // length of the file cannot drift apart.
    const int count = framesOf(end - start);
    // One entry per piece in playing order, true for a slowed one. The scene itself comes first at
    // normal speed, whichever kind of copy follows it.
    QList<bool> order{false};
    const QList<bool> repetitions = QVector<bool>(repeat, false).toList();
    const QList<bool> slowed = QVector<bool>(slowCopies, true).toList();
    order << (slowFirst ? slowed + repetitions : repetitions + slowed);
    // Each run is a frame number and how often it is shown in a row. A new piece starts again at
    // the first number, so the runs of two pieces stay apart as long as a scene has more than one
    // frame.
    const QList<QPair<int, int>> runs = kespRuns(kespFrameNumbers(target));
    const QString seen = kespRunsText(runs);
    // Has to stand before the loops: with the size right, every index piece * count + k below lies
    // within the list. Three pieces of 20 frames give 60 runs.
    QCOMPARE(runs.size(), order.size() * count);
    for (int piece = 0; piece < order.size(); ++piece) {
        for (int k = 0; k < count; ++k) {
            const QPair<int, int> got = runs.at(piece * count + k);
            QVERIFY2(got.first == first + k, qPrintable(seen));
            QVERIFY2(got.second == (order.at(piece) ? factor : 1),
                     qPrintable(QStringLiteral("piece %1, frame %2: %3").arg(piece).arg(first + k).arg(seen)));
        }
    }
}

// The numbers in the column format are cast to the export's format type by the test. The
// upper-case "AVI" checks that an extension is taken whatever its case and that the file keeps the
// name it was given.
void TestExportServiceFf::containers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("audio");
    QTest::newRow("AVI") << "szene.AVI" << 1 << "aac";
    QTest::newRow("MOV") << "szene.mov" << 2 << "aac";
    // The MPEG program stream takes no AAC; the file must hold sound it can
    // carry rather than come out empty.
    QTest::newRow("MPEG") << "szene.mpg" << 3 << "mp2";
}

void TestExportServiceFf::containers()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(QString, audio);
    kespExportFixture scene(m_sound);
    // With no repetitions and no slowed copies, the speed and the order given here have no effect;
    // only the format differs from the plain export, and the file lasts 1 s.
    scene.setParams(0, 0, 2, true, kespIConstants::EXPORTVIDEOFORMAT(format));
    const QString target = kespFreshFolder(QStringLiteral("containers")) + QStringLiteral("/") + name;
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    QVERIFY(kespRunExport(service).result);
    const StreamInfo info = probeStreams(target);
    QCOMPARE(info.video, QStringLiteral("h264"));
    QCOMPARE(info.audio, audio);
    QVERIFY2(qAbs(info.duration - 1.0) < 0.2, qPrintable(QString::number(info.duration)));
}

void TestExportServiceFf::titleBackground_data()
{
    QTest::addColumn<QString>("cardImage");    // colour of a picture, "gone", or none
    QTest::addColumn<QString>("overrideImage");
    QTest::addColumn<QString>("textColour");
    QTest::addColumn<QColor>("background");
    QTest::newRow("the card's picture") << "red" << "" << "white" << QColor(Qt::red);
    QTest::newRow("the override wins") << "red" << "blue" << "white" << QColor(Qt::blue);
    // Here the card names a picture that no longer exists. The export must not fail on it but fall
    // back to a plain background, white behind red text.
    QTest::newRow("picture gone, red text on white") << "gone" << "" << "red" << QColor(Qt::white);
}

void TestExportServiceFf::titleBackground()
{
    QFETCH(QString, cardImage);
    QFETCH(QString, overrideImage);
    QFETCH(QString, textColour);
    QFETCH(QColor, background);
    const QString folder = kespFreshFolder(QStringLiteral("backgrounds"));
    // The brackets, the comma, the colon and the blank in the file name all mean something in a
    // filter graph, so each picture also checks that its path arrives intact. No colour gives no
    // file and an empty path.
    auto picture = [&](const QString &colour) {
        if (colour.isEmpty())
            return QString();
        const QString path = folder + QStringLiteral("/") + colour + QStringLiteral(" [1], a:b.png");
        QImage image(800, 450, QImage::Format_RGB32);
        // "gone" is no colour name; green is used because no row expects it, so it could not pass
        // for the right background.
        image.fill(colour == QLatin1String("gone") ? QColor(Qt::green) : QColor(colour));
        image.save(path);
        return path;
    };
    const QString card = picture(cardImage);
    const QString override = picture(overrideImage);
    if (cardImage == QLatin1String("gone"))
        QFile::remove(card);
    // The short text in the upper left corner leaves the rest of the card to the background whose
    // colour is measured.
    kespExportFixture scene(m_sound);
    scene.playlist->setPlaylistTitle(new kespCPlaylistTitle(QStringLiteral("T"), QString(), 1000, textColour,
                                                            QStringLiteral("left"), QStringLiteral("top"), card));
    const QString target = folder + QStringLiteral("/out.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), override, false);
    QVERIFY(kespRunExport(service).result);
    // 1 s of title and 1 s of scene. The colour below is taken at 0.5 s, in the middle of the
    // title.
    QVERIFY(qAbs(probeStreams(target).duration - 2.0) < 0.2);
    const QColor seen = kespFrameColor(target, 0.5);
    QVERIFY2(kespColorDistance(seen, background) < 60, qPrintable(seen.name()));
}

// Compares the title in the exported file with one that ffmpeg draws here from the same text,
// first by the box around the text and then pixel by pixel, so a lost or added character shows up
// wherever it stands.
void TestExportServiceFf::titleBurnedAsTyped()
{
    const QSize size(640, 360);
    kespClipSpec spec;
    spec.name = QStringLiteral("title-source.mp4");
    spec.size = size;
    spec.seconds = 2.0;
    const QString clip = kespMakeClip(kespTestRoot(), spec);
    QVERIFY(!clip.isEmpty());
    // %{pts} would change from frame to frame if it were expanded; the rest
    // mean something to a filter graph or to an option value.
    const QString text = QStringLiteral("%{pts} 100% a:b 'q' \\ [x],;");
    kespExportFixture scene(clip);
    scene.setTitle(text, 2000);
    const QString target = kespFreshFolder(QStringLiteral("title")) + QStringLiteral("/titel.mp4");
    kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
    QVERIFY(kespRunExport(service).result);
    // Both times lie within the 2 s of the title, far enough apart for an expanded time stamp to
    // read differently.
    const QImage early = kespFrameImage(target, 0.3);
    const QImage late = kespFrameImage(target, 1.5);
    QVERIFY(!early.isNull() && !late.isNull());
    QCOMPARE(early.size(), size);

    // The same text from a file, drawn straight on the card's background
    // at the card's size and scaled to the frame.
    const QString reference = kespTestRoot() + QStringLiteral("/title-reference");
    QVERIFY(QDir().mkpath(reference));
    QFile textFile(reference + QStringLiteral("/text.txt"));
    QVERIFY(textFile.open(QIODevice::WriteOnly));
    textFile.write(text.toUtf8());
    // Closing writes out what the file object still buffers; ffmpeg reads the text right
    // afterwards.
    textFile.close();
    const QString referenceClip = reference + QStringLiteral("/reference.mp4");
    // Only the two paths need escaping, because the text itself comes from a file, and
    // expansion=none keeps its % signs as they are. The y term puts the text one text height above
    // the middle, and the scaling halves the card of 1280x720 to the size of the export.
    const QString graph = QStringLiteral("drawtext=fontfile=") + kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile())
                          + QStringLiteral(":textfile=") + kespCSafePaths::escapeFilterPath(textFile.fileName())
                          + QStringLiteral(":expansion=none:fontsize=86:fontcolor=white:shadowcolor=black:shadowx=1:shadowy=1"
                                           ":x=(main_w-text_w)/2:y=((main_h-text_h)/2-text_h),scale=640:360");
    // The arguments go to ffmpeg as a list, each arriving whole. The prefix "file:" makes ffmpeg
    // take the rest as a plain path, whatever characters it holds, and the low -crf keeps
    // compression from blurring the reference.
    const kespCProcessResult made = kespRunProcess(
        kespTestFfmpeg(),
        {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=black:s=1280x720:d=1", "-vf", graph,
         "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "12", "file:" + referenceClip},
        60000);
    QVERIFY2(kespProcessMadeFile(made, referenceClip), made.standardError.constData());
    const QImage drawn = kespFrameImage(referenceClip, 0.5);
    QVERIFY(!drawn.isNull());

    QRect exportBox;
    QRect referenceBox;
    // A QImage made from a size and a format has undefined pixels until it is filled; the fill
    // also gives blackFrame its own data, apart from black.
    const QImage black(size, QImage::Format_RGB32);
    QImage blackFrame = black;
    blackFrame.fill(Qt::black);
    QVERIFY(differingPixels(late, blackFrame, &exportBox) > 100);
    // Kept because the limit for differing pixels further down is a share of it: with 2000 text
    // pixels, fewer than 100 may differ.
    const int textPixels = differingPixels(drawn, blackFrame, &referenceBox);
    QVERIFY(textPixels > 100);
    // One character more, less or changed moves an edge of the text by
    // about 20 px and changes hundreds of pixels.
    const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
    QVERIFY2(near(exportBox.left(), referenceBox.left()) && near(exportBox.right(), referenceBox.right())
                 && near(exportBox.top(), referenceBox.top()) && near(exportBox.bottom(), referenceBox.bottom()),
             qPrintable(QStringLiteral("export %1,%2 %3x%4, reference %5,%6 %7x%8")
                            .arg(exportBox.x()).arg(exportBox.y()).arg(exportBox.width()).arg(exportBox.height())
                            .arg(referenceBox.x()).arg(referenceBox.y()).arg(referenceBox.width()).arg(referenceBox.height())));
    const int different = differingPixels(late, drawn);
    QVERIFY2(different < textPixels / 20, qPrintable(QStringLiteral("%1 of %2").arg(different).arg(textPixels)));
    // Nothing was expanded: the text is the same early and late.
    QCOMPARE(differingPixels(early, late), 0);
}

// Frames narrower and wider than the 16:9 of the card, so that both ways of fitting the card into
// a frame are covered.
void TestExportServiceFf::titleKeepsItsProportions_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("portrait HD") << QSize(1080, 1920);
    QTest::newRow("portrait") << QSize(360, 640);
    QTest::newRow("square") << QSize(480, 480);
    QTest::newRow("wide screen") << QSize(1280, 544);
    QTest::newRow("4:3") << QSize(320, 240);
}

void TestExportServiceFf::titleKeepsItsProportions()
{
    QFETCH(QSize, size);
    // The box of the text on the card, as a share of the frame's width and
    // as width over height; a card of 640x360 gives the reference.
    const auto textBox = [](const QSize &frame, QRect *box) {
        kespClipSpec spec;
        // The size is part of the name, so the reference clip and the clip of the row do not
        // overwrite each other.
        spec.name = QStringLiteral("title-%1x%2.mp4").arg(frame.width()).arg(frame.height());
        spec.size = frame;
        spec.seconds = 0.5;
        spec.audio = false;
        const QString clip = kespMakeClip(kespTestRoot(), spec);
        QVERIFY(!clip.isEmpty());
        kespExportFixture scene(clip, {{0, 200}});
        scene.setTitle(QStringLiteral("Angriff über links"), 1000);
        const QString target = kespFreshFolder(QStringLiteral("proportions")) + QStringLiteral("/titel.mp4");
        kespCStableExportService service(scene.playlist, target, -1, -1, QString(), QString(), false);
        QVERIFY(kespRunExport(service).result);
        const QImage card = kespFrameImage(target, 0.5);
        QCOMPARE(card.size(), frame);
        QRect bounds;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x)
                if (qGray(card.pixel(x, y)) > 128)
                    bounds |= QRect(x, y, 1, 1);
        // Sets a lower limit for the box, so that the proportions worked out from it later rest on
        // real text and not on a few stray pixels.
        QVERIFY(bounds.width() > 10 && bounds.height() > 3);
        *box = bounds;
    };
    QRect reference;
    textBox(QSize(640, 360), &reference);
    QRect box;
    textBox(size, &box);
    // Width over height does not change when the text is scaled evenly. A 16:9 card stretched onto
    // 1080x1920 would shrink it to about 0.32 of the reference, far outside the 10 percent
    // allowed.
    const double referenceShape = double(reference.width()) / reference.height();
    const double shape = double(box.width()) / box.height();
    QVERIFY2(qAbs(shape / referenceShape - 1.0) < 0.1,
             qPrintable(QStringLiteral("text %1x%2 on %3x%4, %5x%6 on 640x360")
                            .arg(box.width()).arg(box.height()).arg(size.width()).arg(size.height())
                            .arg(reference.width()).arg(reference.height())));
    // The text stays as large against the narrower side as on the card it
    // was laid out for, and centred.
    const double across = double(box.width()) / qMin(size.width(), size.height() * 16 / 9);
    // The divisor is the width of the largest 16:9 card that fits the frame: all of 1080 on
    // 1080x1920, but 544 * 16 / 9 = 967 on 1280x544, where the height is the limit.
    QVERIFY2(qAbs(across / (reference.width() / 640.0) - 1.0) < 0.1, qPrintable(QString::number(across)));
    // The allowed shift grows with the frame: 8 px at a width of 320, 23 px at 1080.
    QVERIFY(qAbs(box.center().x() - size.width() / 2) <= size.width() / 50 + 2);
}

// The test class is declared in this source file, so the code moc generates for it has to be
// included here, after the class.
KESP_TEST_MAIN(TestExportServiceFf)
#include "test_exportservice_ff.moc"
