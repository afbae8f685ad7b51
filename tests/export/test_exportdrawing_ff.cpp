// The pieces of a project export, made by the real ffmpeg on small
// generated clips: drawing scenes (the video stops on the frame of each
// drawing and shows the drawing over it), splitter and notes cards, the
// scene information over a drawing scene, and the title burnt into a
// joined video.
//
// With KESP_EXPORT_SHOTS set to a folder, the frames looked at are saved
// there as PNG files.
#include "exportProbe.h"
#include "exportTestHelpers.h"

#include "kespCDrawingObject.h"
#include "kespCExportSzeneInfoParams.h"

#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>

namespace {
const QColor BLUE(0, 0, 255);
const QColor GREEN(0, 255, 0);
const QColor RED(255, 0, 0);

// A drawing as the drawing view saves it: transparent, twice the size of
// the video, with a red block in its top-left quarter-width corner and a
// line across.
QString makeDrawing(const QString &name)
{
    QImage picture(640, 480, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 160, 120), RED);
    painter.setPen(QPen(Qt::yellow, 12));
    painter.drawLine(QPoint(200, 140), QPoint(600, 60));
    painter.end();
    const QString path = kespTestRoot() + QLatin1Char('/') + name;
    return picture.save(path) ? path : QString();
}

QString makePicture(const QString &name, const QColor &colour)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = kespTestRoot() + QLatin1Char('/') + name;
    return picture.save(path) ? path : QString();
}

QColor regionColour(const QImage &frame, const QRect &region)
{
    return frame.copy(region).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
}

// Pixels of the region that are far from the colour (drawn text).
int pixelsOff(const QImage &frame, const QRect &region, const QColor &colour)
{
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (kespColorDistance(frame.pixelColor(x, y), colour) > 100)
                ++count;
        }
    }
    return count;
}

void keepShot(const QImage &frame, const QString &name)
{
    const QString folder = qEnvironmentVariable("KESP_EXPORT_SHOTS");
    if (!folder.isEmpty() && !frame.isNull()) {
        QDir().mkpath(folder);
        frame.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// What one ffprobe run tells of a clip.
struct ClipFacts
{
    double duration = -1;
    QSize size;
    bool audio = false;
};

ClipFacts factsOf(const QString &file)
{
    ClipFacts facts;
    const QJsonObject probe = kespProbe(file);
    for (const QJsonValue &value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("audio"))
            facts.audio = true;
        else if (type == QLatin1String("video"))
            facts.size = QSize(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt());
    }
    facts.duration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    return facts;
}

// The file name after its time stamp: "-draw0_start.ts" and the like.
QString pieceKind(const QString &path)
{
    return QFileInfo(path).fileName().remove(QRegularExpression(QStringLiteral("^\\d{8}T\\d{9}")));
}

QStringList workFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A project service for one playlist, and the probe that runs its steps.
struct ProjectStep
{
    ProjectStep(kespIPlaylist *playlist, qint64 drawingMs, qint64 splitterMs = -1, const QString &splitterPicture = {},
                kespCExportSzeneInfoParams *info = nullptr)
        : playlists{playlist}
        , service(&playlists, kespTestRoot() + QStringLiteral("/unused"), &params, 2, drawingMs, splitterMs,
                  splitterPicture, QString(), false, nullptr, info)
        , probe(service)
    {
    }
    QList<kespIPlaylist *> playlists;
    kespCPlaylistExportParams params;
    kespCStableExportService service;
    kespStableExportServiceProbe probe;
};
}

class TestExportDrawingFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawingScenePieces_data();
    void drawingScenePieces();
    void drawingSceneFreezesWithDrawing();
    void missingPictureLeavesRawCutOnly();
    void sceneInfoAcrossDrawingScene_data();
    void sceneInfoAcrossDrawingScene();
    void splitterCards_data();
    void splitterCards();
    void plainCardCachedUntilMerge();
    void notesFileAsWritten();
    void titleBurnIn();
    void titleBurnInCancelled();

private:
    QString m_colours;
    QString m_silentColours;
    QString m_longColours;
    QString m_small;
    QString m_drawing;
};

void TestExportDrawingFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
    // Blue for a second, then green; key frames every 5 frames so that cuts
    // land where they are asked to.
    m_colours = kespMakeColorClip(kespTestRoot(), QStringLiteral("colours.mp4"), {{BLUE, 1.0}, {GREEN, 1.0}},
                                  QSize(320, 240), 25, true, 5);
    m_silentColours = kespMakeColorClip(kespTestRoot(), QStringLiteral("silent colours.mp4"), {{BLUE, 1.0}, {GREEN, 1.0}},
                                        QSize(320, 240), 25, false, 5);
    m_longColours = kespMakeColorClip(kespTestRoot(), QStringLiteral("long colours.mp4"), {{BLUE, 1.5}, {GREEN, 1.5}},
                                      QSize(320, 240), 25, true, 5);
    kespClipSpec small;
    small.name = QStringLiteral("small.mp4");
    small.size = QSize(160, 120);
    small.seconds = 1.0;
    m_small = kespMakeClip(kespTestRoot(), small);
    m_drawing = makeDrawing(QStringLiteral("drawing.png"));
    QVERIFY(!m_colours.isEmpty() && !m_silentColours.isEmpty() && !m_longColours.isEmpty() && !m_small.isEmpty()
            && !m_drawing.isEmpty());
}

void TestExportDrawingFf::drawingScenePieces_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QList<qint64>>("drawings");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QList<double>>("lengths");
    // The scene runs from 0.4 s to 1.6 s; a drawing lasts 0.6 s.
    QTest::newRow("two, 0.4 s apart")
        << false << QList<qint64>{800, 1200}
        << QStringList({"-draw0_start.ts", "-drawingFreezeVideo.ts", "-draw0_0.ts", "-drawingFreezeVideo.ts", "-draw0_end.ts"})
        << QList<double>{0.4, 0.6, 0.4, 0.6, 0.4};
    // No start piece before a drawing at the start, no end piece after one
    // at the end.
    QTest::newRow("at start and end") << false << QList<qint64>{400, 1600}
                                      << QStringList({"-drawingFreezeVideo.ts", "-draw0_0.ts", "-drawingFreezeVideo.ts"})
                                      << QList<double>{0.6, 1.2, 0.6};
    // Nothing lies between two drawings of one time. A source without sound
    // gets silence in every piece.
    QTest::newRow("two at one time, silent source")
        << true << QList<qint64>{1000, 1000}
        << QStringList({"-draw0_start.ts", "-drawingFreezeVideo.ts", "-drawingFreezeVideo.ts", "-draw0_end.ts"})
        << QList<double>{0.6, 0.6, 0.6, 0.6};
}

void TestExportDrawingFf::drawingScenePieces()
{
    QFETCH(bool, silent);
    QFETCH(QList<qint64>, drawings);
    QFETCH(QStringList, pieces);
    QFETCH(QList<double>, lengths);
    kespExportFixture scene(silent ? m_silentColours : m_colours, {{400, 1600}});
    for (qint64 at : drawings)
        scene.tags.first()->addDrawingObject(new kespCDrawingObject(&scene.video, m_drawing, at, 3000, true));
    ProjectStep step(scene.playlist, 600);
    QVERIFY(step.probe.start(scene.playlist));
    QVERIFY(step.probe.drawingScene(0));
    const QStringList made = step.probe.mergeList();
    QStringList kinds;
    for (const QString &piece : made)
        kinds << pieceKind(piece);
    QCOMPARE(kinds, pieces);
    double total = 0;
    for (int k = 0; k < made.size(); ++k) {
        const ClipFacts facts = factsOf(made.at(k));
        const double length = facts.duration;
        QVERIFY2(qAbs(length - lengths.at(k)) < 0.1, qPrintable(QStringLiteral("%1: %2").arg(kinds.at(k)).arg(length)));
        // Whole frames at the source's 25 a second, the freeze frames too:
        // the final encode puts the frames of the pieces one after the other.
        QCOMPARE(kespVideoFrameRate(made.at(k)), QStringLiteral("25/1"));
        QCOMPARE(kespVideoFrameCount(made.at(k)), qRound(lengths.at(k) * 25));
        // Every piece has sound, so the joined scene has it throughout.
        QVERIFY2(facts.audio, qPrintable(kinds.at(k)));
        total += length;
    }
    QVERIFY(qAbs(total - (1.2 + 0.6 * drawings.size())) < 0.15);
    // The grabbed frame and the silent freeze clip are gone.
    const QStringList left = workFiles(step.probe.workFolder());
    QVERIFY2(!left.contains(QStringLiteral("freezeFrame.png")) && !left.contains(QStringLiteral("drawingFreezeVideo_NA.ts")),
             qPrintable(left.join(' ')));
}

void TestExportDrawingFf::drawingSceneFreezesWithDrawing()
{
    // The whole road: a project export of one scene per file, scene 0.5 s to
    // 1.8 s, a drawing at 0.9 s shown for 1 s.
    kespExportFixture scene(m_colours, {{500, 1800}});
    scene.playlist->setName(QStringLiteral("Angriff"));
    scene.tags.first()->addDrawingObject(new kespCDrawingObject(&scene.video, m_drawing, 900, 3000, true));
    QList<kespIPlaylist *> playlists{scene.playlist};
    kespCPlaylistExportParams params;
    const QString folder = kespTestRoot() + QStringLiteral("/drawn");
    kespCStableExportService service(&playlists, folder, &params, 2, 1000, -1, QString(), QString(), false, nullptr, nullptr);
    const kespExportRun run = kespRunExport(service);
    QVERIFY(run.result);
    const QString file = folder + QStringLiteral("/Angriff/001.mp4");
    QCOMPARE(run.delivered, file);
    QVERIFY2(qAbs(kespProbeDuration(file) - 2.3) < 0.15, qPrintable(QString::number(kespProbeDuration(file))));

    // In the freeze: the blue frame of 0.9 s under the drawing, scaled to the
    // frame (red block 80 x 60 in the corner).
    const QImage frozen = kespFrameImage(file, 0.9);
    keepShot(frozen, QStringLiteral("freeze_frame_with_drawing"));
    QVERIFY(!frozen.isNull());
    QCOMPARE(frozen.size(), QSize(320, 240));
    QVERIFY(kespColorDistance(regionColour(frozen, QRect(10, 10, 50, 35)), RED) < 60);
    QVERIFY(kespColorDistance(regionColour(frozen, QRect(200, 150, 60, 40)), BLUE) < 60);
    // After it the video plays on (green from 1.0 s of the source), without
    // the drawing.
    const QImage after = kespFrameImage(file, 2.1);
    QVERIFY(kespColorDistance(regionColour(after, QRect(10, 10, 50, 35)), GREEN) < 60);
}

void TestExportDrawingFf::missingPictureLeavesRawCutOnly()
{
    // The first drawing is made, the second has lost its picture: the scene
    // is cut whole instead, and nothing of the first attempt stays.
    const QString lost = makeDrawing(QStringLiteral("lost.png"));
    QVERIFY(QFile::remove(lost));
    kespExportFixture scene(m_colours, {{400, 1600}});
    scene.tags.first()->addDrawingObject(new kespCDrawingObject(&scene.video, m_drawing, 800, 3000, true));
    scene.tags.first()->addDrawingObject(new kespCDrawingObject(&scene.video, lost, 1200, 3000, true));
    ProjectStep step(scene.playlist, 600);
    QVERIFY(step.probe.start(scene.playlist));
    QVERIFY(!step.probe.drawingScene(0));
    QVERIFY(step.probe.mergeList().isEmpty());
    const QStringList left = workFiles(step.probe.workFolder()).filter(QRegularExpression(QStringLiteral("draw")));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));

    QVERIFY(step.probe.scene(0));
    const QStringList clips = step.probe.mergeList();
    QCOMPARE(clips.size(), 1);
    QCOMPARE(QFileInfo(clips.first()).fileName(), QStringLiteral("rawOut0.ts"));
    QVERIFY(qAbs(kespProbeDuration(clips.first()) - 1.2) < 0.1);
}

void TestExportDrawingFf::sceneInfoAcrossDrawingScene_data()
{
    QTest::addColumn<qint64>("shownMs");
    QTest::addColumn<QList<qint64>>("drawings");
    QTest::addColumn<QList<double>>("withText");
    QTest::addColumn<QList<double>>("withoutText");
    // Scene 0 s to 3 s of the long blue and green clip, its notes shown for
    // shownMs, each drawing frozen for 1 s. The overlay belongs to the start
    // of the scene: every piece takes its own length from what is left of
    // the time, the freeze clips too, and a piece shows the rest in whole
    // seconds. The points without text lie where the time would still run
    // if a piece did not take its part.
    //
    // Start piece 0-1 s (3 s left), freeze 1-2 s (2 s left), end piece
    // 2-4 s: 1 s of it with the notes.
    QTest::newRow("one drawing after 1 s") << qint64(3000) << QList<qint64>{1000} << QList<double>{0.5, 1.5, 2.5}
                                           << QList<double>{3.3, 3.7};
    // Start 0-1 s (3 s left), freeze 1-2 s (3 s), between piece 2-3 s (2 s),
    // freeze 3-4 s (1 s), end piece 4-5 s without.
    QTest::newRow("two drawings 1 s apart")
        << qint64(4000) << QList<qint64>{1000, 2000} << QList<double>{0.5, 1.5, 2.5, 3.5} << QList<double>{4.3, 4.7};
    QTest::newRow("drawing at the start") << qint64(2000) << QList<qint64>{0} << QList<double>{}
                                          << QList<double>{0.5, 1.5, 2.5, 3.5};
}

void TestExportDrawingFf::sceneInfoAcrossDrawingScene()
{
    QFETCH(qint64, shownMs);
    QFETCH(QList<qint64>, drawings);
    QFETCH(QList<double>, withText);
    QFETCH(QList<double>, withoutText);
    kespExportFixture scene(m_longColours, {{0, 3000}});
    scene.tags.first()->setNotes(QStringLiteral("HHHHHHHH"));
    for (qint64 at : drawings)
        scene.tags.first()->addDrawingObject(new kespCDrawingObject(&scene.video, m_drawing, at, 3000, true));
    auto *info = new kespCExportSzeneInfoParams(shownMs, false, true, false, -1, new QList<kespICategory *>());
    ProjectStep step(scene.playlist, 1000, -1, QString(), info);
    QVERIFY(step.probe.start(scene.playlist));
    QVERIFY(step.probe.drawingScene(0));
    QVERIFY(step.probe.merge());
    const QString joined = step.probe.mergeList().first();
    QVERIFY(qAbs(kespProbeDuration(joined) - (3.0 + drawings.size())) < 0.15);
    // The notes stand at the bottom centre; the drawing stays out of there.
    const QRect notes(40, 170, 240, 60);
    for (const bool text : {true, false}) {
        for (double at : text ? withText : withoutText) {
            const QImage frame = kespFrameImage(joined, at);
            QVERIFY(!frame.isNull());
            const QColor ground = regionColour(frame, QRect(150, 5, 20, 20));
            const int drawn = pixelsOff(frame, notes, ground);
            QVERIFY2(text ? drawn > 100 : drawn < 20, qPrintable(QStringLiteral("%1 s: %2").arg(at).arg(drawn)));
        }
    }
}

void TestExportDrawingFf::splitterCards_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<bool>("text");
    QTest::newRow("plain") << QString() << QString() << QColor(Qt::white) << false;
    QTest::newRow("notes") << QString() << QStringLiteral("Ballverlust\nnach 100% Pressing") << QColor(Qt::white) << true;
    QTest::newRow("picture with notes") << QStringLiteral("green") << QStringLiteral("Konter") << GREEN << true;
    QTest::newRow("missing picture") << QStringLiteral("missing") << QString() << QColor(Qt::white) << false;
}

void TestExportDrawingFf::splitterCards()
{
    QFETCH(QString, picture);
    QFETCH(QString, notes);
    QFETCH(QColor, ground);
    QFETCH(bool, text);
    QString path;
    if (picture == QLatin1String("green"))
        path = makePicture(QStringLiteral("green card.png"), GREEN);
    else if (picture == QLatin1String("missing"))
        path = kespTestRoot() + QStringLiteral("/no such card.png");
    // The card takes the frame size of the scene video that follows it,
    // here smaller than the card source.
    kespExportFixture scene(m_small, {{0, 1000}});
    ProjectStep step(scene.playlist, -1, 800, path);
    QVERIFY(step.probe.start(scene.playlist));
    const QString card = step.probe.splitter(m_small, notes);
    QVERIFY(!card.isEmpty());
    QVERIFY(card.endsWith(QStringLiteral("-splitterVideo.ts")));
    const ClipFacts facts = factsOf(card);
    QCOMPARE(facts.size, QSize(160, 120));
    QVERIFY(qAbs(facts.duration - 0.8) < 0.1);
    QVERIFY(facts.audio);
    const QImage frame = kespFrameImage(card, 0.4);
    keepShot(frame, QStringLiteral("splitter_") + QString(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(kespColorDistance(regionColour(frame, QRect(0, 0, 20, 20)), ground) < 40);
    const int drawn = pixelsOff(frame, QRect(0, 0, 160, 120), ground);
    QVERIFY2(text ? drawn > 30 : drawn < 5, qPrintable(QString::number(drawn)));
    QVERIFY(!workFiles(step.probe.workFolder()).contains(QStringLiteral("splitterVideo_NA.ts")));
}

void TestExportDrawingFf::plainCardCachedUntilMerge()
{
    kespExportFixture scene(m_small, {{0, 500}, {500, 1000}});
    ProjectStep step(scene.playlist, -1, 400);
    QVERIFY(step.probe.start(scene.playlist));
    const QString first = step.probe.splitter(m_small, QString());
    QVERIFY(!first.isEmpty());
    // Made once: a second run would have written a file of another name.
    QCOMPARE(step.probe.splitter(m_small, QString()), first);
    QCOMPARE(workFiles(step.probe.workFolder()).filter(QStringLiteral("splitterVideo")).size(), 1);
    // Notes cards are made anew every time.
    const QString notes = step.probe.splitter(m_small, QStringLiteral("A"));
    QVERIFY(!notes.isEmpty() && notes != first);
    QVERIFY(step.probe.splitter(m_small, QStringLiteral("A")) != notes);

    step.probe.setMergeList({first, first, notes});
    QVERIFY(step.probe.merge());
    QVERIFY(qAbs(kespProbeDuration(step.probe.mergeList().first()) - 1.2) < 0.1);
    // The merge removed the card and emptied the cache.
    QVERIFY(!QFileInfo::exists(first));
    const QString again = step.probe.splitter(m_small, QString());
    QVERIFY(!again.isEmpty() && QFileInfo::exists(again));
}

void TestExportDrawingFf::notesFileAsWritten()
{
    kespExportFixture scene(m_small, {{0, 1000}});
    ProjectStep step(scene.playlist, -1, 400);
    QVERIFY(step.probe.start(scene.playlist));
    QVERIFY(!step.probe.splitter(m_small, QStringLiteral("Zeile 1 %{pts}\nÜberzahl: 7:6")).isEmpty());
    QFile file(step.probe.workFolder() + QStringLiteral("/notesText.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("Zeile 1 %{pts}\n\nÜberzahl: 7:6"));
}

void TestExportDrawingFf::titleBurnIn()
{
    kespExportFixture scene(m_colours, {{0, 1000}});
    ProjectStep step(scene.playlist, -1);
    QVERIFY(step.probe.start(scene.playlist));
    const QString clip = step.probe.rawCut(0);
    QVERIFY(!clip.isEmpty());
    // Two pieces, joined before the title goes on: each starts its times
    // anew, and the burn-in keeps every frame and every sample of both.
    step.probe.setMergeList({clip, clip});
    // Only a subtitle: one text, drawn over every frame.
    kespCPlaylistTitle title(QString(), QStringLiteral("Abwehr 5:1"), 0, QStringLiteral("white"), QStringLiteral("center"),
                             QStringLiteral("center"), QString());
    step.probe.setTitle(&title);
    QVERIFY(step.probe.burnInTitle());
    const QStringList result = step.probe.mergeList();
    QCOMPARE(result.size(), 1);
    QVERIFY(result.first().endsWith(QStringLiteral("-finalTextOut.ts")));
    QVERIFY(!QFileInfo::exists(clip));
    const ClipFacts facts = factsOf(result.first());
    QVERIFY(facts.audio);
    QCOMPARE(kespVideoFrameCount(result.first()), 50);
    QCOMPARE(kespSoundSamples(result.first()), qint64(2 * 48000));
    for (double at : {0.1, 0.9, 1.1, 1.9}) {
        const QImage frame = kespFrameImage(result.first(), at);
        keepShot(frame, QStringLiteral("title_burn_in"));
        QVERIFY2(pixelsOff(frame, QRect(0, 60, 320, 120), BLUE) > 200, qPrintable(QString::number(at)));
    }
}

void TestExportDrawingFf::titleBurnInCancelled()
{
    kespExportFixture scene(m_colours, {{0, 1000}});
    ProjectStep step(scene.playlist, -1);
    QVERIFY(step.probe.start(scene.playlist));
    const QString clip = step.probe.rawCut(0);
    step.probe.setMergeList({clip});
    kespCPlaylistTitle title(QStringLiteral("Titel"), QString(), 0, QStringLiteral("white"), QStringLiteral("center"),
                             QStringLiteral("center"), QString());
    step.probe.setTitle(&title);
    // Delivered at the step's progress signal, found before the join.
    QMetaObject::invokeMethod(&step.service, "cancelExport", Qt::QueuedConnection);
    bool result = true;
    const QByteArray log = kespCaptureStdout([&] { result = step.probe.burnInTitle(); });
    QVERIFY(!result);
    QVERIFY(!log.contains("exportCanceled"));
    QVERIFY(workFiles(step.probe.workFolder()).isEmpty());
}

KESP_TEST_MAIN(TestExportDrawingFf)
#include "test_exportdrawing_ff.moc"
