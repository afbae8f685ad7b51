// The animation renderer with the real ffmpeg and ffprobe on a real OpenGL
// context (Mesa under Xvfb): an arrow recorded over a clip becomes a video
// of the animation's span with the arrow in it, as MP4 or transport stream,
// with sound even from a silent source; no target is ever overwritten and
// nothing stays in the work folder.
#include "animRenderTestHelpers.h"
#include "kespCAnimationRenderer.h"
#include "kespCProcess.h"

#include <QDomDocument>
#include <QJsonObject>

namespace {

// A file that cannot be opened gives an empty array, so comparing with the expected text also
// fails when the file has gone.
QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAnimRenderFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void arrowBecomesMp4();
    void silentSourceGetsSound();
    void transportStream();
    void unsupportedSuffixLeavesNothing();
    void existingTargetUntouched_data();
    void existingTargetUntouched();
    void frameCount_data();
    void frameCount();
    void frameRateOfProbe();
    void sceneMapsOntoTheFrame();

private:
    QString target(const QString& name) const { return m_targetFolder + QStringLiteral("/") + name; }
    QString m_clip;       // 4 s dark grey with sound
    QString m_silentClip; // the same without sound
    QString m_targetFolder;
    // The work folder's entries before the test, to be found unchanged after a whole rendering.
    QStringList m_workBefore;
};

void TestAnimRenderFf::initTestCase()
{
    QVERIFY2(!kespTestFfmpeg().isEmpty() && !kespTestFfprobe().isEmpty(), "ffmpeg and ffprobe are required");
    const QString clips = kespTestRoot() + QStringLiteral("/clips");
    // Four seconds at 25 frames a second, so the spans used below, which end at 3000 ms at the
    // latest, lie inside the clip.
    m_clip = kespMakeColorClip(clips, QStringLiteral("grey.mp4"), {{QColor(40, 40, 40), 4.0}}, QSize(320, 240), 25,
                               true);
    m_silentClip = kespMakeColorClip(clips, QStringLiteral("grey-silent.mp4"), {{QColor(40, 40, 40), 4.0}},
                                     QSize(320, 240), 25, false);
    QVERIFY(!m_clip.isEmpty() && !m_silentClip.isEmpty());
    QVERIFY(kespCStdTempFolderConfig::ensureFolder(kespWorkFolder()));
}

void TestAnimRenderFf::init()
{
    m_targetFolder = kespTestRoot() + QStringLiteral("/out-") + QString::fromLatin1(QTest::currentTestFunction());
    // The tag is null in a test without data rows. With rows, its hash keeps their folders apart
    // and is fit for a file name.
    if (QTest::currentDataTag())
        m_targetFolder += QLatin1Char('-') + QString::number(qHash(QByteArray(QTest::currentDataTag())));
    // Files left in a folder of the same name would break the exact listings below, and an
    // existing target would change the delivered name.
    QDir(m_targetFolder).removeRecursively();
    QVERIFY(QDir().mkpath(m_targetFolder));
    m_workBefore = kespWorkFolderEntries();
}

void TestAnimRenderFf::arrowBecomesMp4()
{
    auto animation = animRenderArrowAnimation(m_clip, 1000, 3000);
    bool ok = false;
    QString delivered;
    {
        kespCAnimationRenderer renderer(animation.get(), target(QStringLiteral("szene.mp4")), QString());
        ok = renderer.executeRenderingProcess();
        // Read after the run, because the renderer may deliver under another name than the one it
        // was given.
        delivered = renderer.getTargetPath();
        // Checked while the renderer still exists: a finished run has given up its work folder by
        // itself and does not leave that to the destructor.
        QVERIFY(renderer.getWorkFolder().isEmpty());
    }
    QVERIFY(ok);
    QCOMPARE(delivered, target(QStringLiteral("szene.mp4")));
    QCOMPARE(kespFolderEntries(m_targetFolder), QStringList{QStringLiteral("szene.mp4")});
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);

    const QJsonObject probe = kespProbe(delivered);
    QCOMPARE(kespStream(probe, QStringLiteral("video")).value(QStringLiteral("codec_name")).toString(),
             QStringLiteral("h264"));
    QCOMPARE(kespStream(probe, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
             QStringLiteral("aac"));
    const double seconds = kespProbeDuration(delivered);
    // The span is 2000 ms. Painting both ends gives 51 frames, or 2.04 s at 25 a second, so an
    // exact match cannot be asked for.
    QVERIFY2(seconds > 1.8 && seconds < 2.3, qPrintable(QString::number(seconds)));

    // One second in is the animation's middle: the arrow starts at x = 110.
    const QImage middle = kespFrameImage(delivered, 1.0);
    QCOMPARE(middle.size(), QSize(320, 240));
    // The strip is 60 by 7 pixels, 420 in all, at the height of the arrow's line. Asking for just
    // over 100 red ones leaves room for the line's width and for colours blurred by encoding.
    QVERIFY(animRenderRedPixels(middle, QRect(130, 117, 60, 7)) > 100);
    // No red is left near the first position, so the arrow has moved and was not painted a second
    // time.
    QCOMPARE(animRenderRedPixels(middle, QRect(20, 100, 80, 40)), 0);
    // At the start it is at its first position, and the frame around it is
    // the video's own.
    const QImage first = kespFrameImage(delivered, 0.0);
    QVERIFY(animRenderRedPixels(first, QRect(50, 117, 60, 7)) > 100);
    // The area further right is still free of red, as the arrow gets there later.
    QCOMPARE(animRenderRedPixels(first, QRect(180, 100, 100, 40)), 0);
    // The point lies below the arrow. A small distance is allowed because the encoder does not
    // keep colours exactly.
    QVERIFY(kespColorDistance(first.pixelColor(160, 200), QColor(40, 40, 40)) < 12);
}

void TestAnimRenderFf::silentSourceGetsSound()
{
    auto animation = animRenderArrowAnimation(m_silentClip, 500, 1500);
    kespCAnimationRenderer renderer(animation.get(), target(QStringLiteral("still.mp4")), QString());
    QVERIFY(renderer.executeRenderingProcess());
    const QJsonObject audio = kespStream(kespProbe(renderer.getTargetPath()), QStringLiteral("audio"));
    QCOMPARE(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    // The source has no sound, so these values describe the silent track that was added. ffprobe
    // prints the channels as a number but the sample rate as text, hence toString() for the
    // second.
    QCOMPARE(audio.value(QStringLiteral("channels")).toInt(), 2);
    QCOMPARE(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);
}

void TestAnimRenderFf::transportStream()
{
    auto animation = animRenderArrowAnimation(m_clip, 1000, 2000);
    // The suffix in capitals must select the transport stream too, and the file name has to keep
    // it as written.
    kespCAnimationRenderer renderer(animation.get(), target(QStringLiteral("szene.TS")), QString());
    QVERIFY(renderer.executeRenderingProcess());
    QCOMPARE(kespFolderEntries(m_targetFolder), QStringList{QStringLiteral("szene.TS")});
    const QJsonObject probe = kespProbe(renderer.getTargetPath());
    QCOMPARE(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString(),
             QStringLiteral("mpegts"));
    // The picture is encoded anew for this target: mpeg2video, where an .mp4 gets h264.
    QCOMPARE(kespStream(probe, QStringLiteral("video")).value(QStringLiteral("codec_name")).toString(),
             QStringLiteral("mpeg2video"));
    QCOMPARE(kespStream(probe, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
             QStringLiteral("aac"));
    // Half a second is the middle of this one-second span, so the red strip is sought between the
    // places used in arrowBecomesMp4().
    QVERIFY(animRenderRedPixels(kespFrameImage(renderer.getTargetPath(), 0.5), QRect(80, 117, 80, 7)) > 100);
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);
}

void TestAnimRenderFf::unsupportedSuffixLeavesNothing()
{
    auto animation = animRenderArrowAnimation(m_clip, 1000, 2000);
    bool ok = true;
    {
        kespCAnimationRenderer renderer(animation.get(), target(QStringLiteral("szene.mov")), QString());
        ok = renderer.executeRenderingProcess();
    }
    // A suffix that is neither .mp4 nor .ts ends in false, with no file under the wanted name or a
    // similar one.
    QVERIFY(!ok);
    QVERIFY(kespFolderEntries(m_targetFolder).isEmpty());
    QCOMPARE(kespWorkFolderEntries(), m_workBefore);
}

void TestAnimRenderFf::existingTargetUntouched_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("mp4") << QStringLiteral("szene.mp4");
    QTest::newRow("ts") << QStringLiteral("szene.ts");
}

void TestAnimRenderFf::existingTargetUntouched()
{
    QFETCH(QString, name);
    const QString wanted = target(name);
    {
        // The block closes the file, so the text is on disk before the renderer looks at the name.
        QFile f(wanted);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    auto animation = animRenderArrowAnimation(m_clip, 1000, 1600);
    kespCAnimationRenderer renderer(animation.get(), wanted, QString());
    // A name already in use is no error: the rendering succeeds and delivers beside the old file.
    QVERIFY(renderer.executeRenderingProcess());
    QCOMPARE(contents(wanted), QByteArray("precious"));
    const QString delivered = renderer.getTargetPath();
    QVERIFY(delivered != wanted);
    const QString suffix = QFileInfo(name).suffix();
    // The new name is the old base name, a dash, a time of eight digits, "T" and six digits, and
    // the same suffix.
    QVERIFY2(QRegularExpression(QStringLiteral("^szene-\\d{8}T\\d{6}\\.") + suffix + QLatin1Char('$'))
                 .match(QFileInfo(delivered).fileName())
                 .hasMatch(),
             qPrintable(delivered));
    QVERIFY(kespProbeDuration(delivered) > 0.3);
    // The old file and the new one, with no half-made third.
    QCOMPARE(kespFolderEntries(m_targetFolder).size(), 2);
}

// At 25 frames a second a frame lasts 40 ms, and the start is painted as well: 2000 / 40 + 1 = 51.
// For 1999 ms the division gives 49 whole steps, so 50 frames. Equal times give one frame, and a
// negative span gives none.
void TestAnimRenderFf::frameCount_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<int>("frames");
    QTest::newRow("2000 ms: both ends") << qint64(1000) << qint64(3000) << 51;
    QTest::newRow("1999 ms") << qint64(1000) << qint64(2999) << 50;
    QTest::newRow("one key time") << qint64(1000) << qint64(1000) << 1;
    QTest::newRow("end before start") << qint64(3000) << qint64(1000) << 0;
}

void TestAnimRenderFf::frameCount()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(int, frames);
    std::unique_ptr<kespCDrawingAnimation> animation;
    if (end >= start) {
        animation = animRenderArrowAnimation(m_clip, start, end);
    } else {
        // Only a stored document can hold such a span.
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("kespDrawingAnimation"));
        element.setAttribute(QStringLiteral("start"), QString::number(start));
        element.setAttribute(QStringLiteral("end"), QString::number(end));
        element.setAttribute(QStringLiteral("video"), m_clip);
        element.setAttribute(QStringLiteral("scene_w"), 320);
        element.setAttribute(QStringLiteral("scene_h"), 240);
        element.appendChild(document.createElement(QStringLiteral("kespAnimationObjectList")));
        animation.reset(new kespCDrawingAnimation(element, nullptr));
        // The reversed span is accepted when the document is read, so it is the renderer that has
        // to cope with it.
        QVERIFY(animation->getXmlInitResult());
    }
    kespCAnimationRenderer renderer(animation.get(), target(QStringLiteral("x.mp4")), QString());
    // Rate and size are asked for first, in the order of these calls, since renderAnimation()
    // paints at that rate and size.
    QVERIFY(renderer.getVideoFPS());
    QVERIFY(renderer.getVideoSize());
    QCOMPARE(renderer.getVideoSizeText(), QStringLiteral("320x240"));
    // True is expected for the reversed span as well: no frames is a result, not an error.
    QVERIFY(renderer.renderAnimation());
    const QStringList written = kespFolderEntries(renderer.getFramesFolder());
    QCOMPARE(written.size(), frames);
    if (frames > 0) {
        QCOMPARE(written.first(), QStringLiteral("img-00000.png"));
        // The numbers start at 0 and have five digits, so 51 frames end with img-00050.png, and
        // sorting by name is sorting by time.
        QCOMPARE(written.last(), QStringLiteral("img-%1.png").arg(frames - 1, 5, 10, QLatin1Char('0')));
        QCOMPARE(QImage(renderer.getFramesFolder() + QStringLiteral("/") + written.last()).size(), QSize(320, 240));
    }
}

void TestAnimRenderFf::frameRateOfProbe()
{
    const QString ntsc = kespMakeColorClip(kespTestRoot() + QStringLiteral("/clips"), QStringLiteral("ntsc.mp4"),
                                           {{QColor(40, 40, 40), 1.0}});
    QVERIFY(!ntsc.isEmpty());
    // kespMakeColorClip takes whole rates; this one is made here.
    const QString clip = kespTestRoot() + QStringLiteral("/clips/ntsc-30000.mp4");
    // The filter resamples the clip to 30000/1001, about 29.97 frames a second, so that ffprobe
    // has a true fraction to report.
    const kespCProcessResult made = kespRunProcess(
        kespTestFfmpeg(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), ntsc,
         QStringLiteral("-vf"), QStringLiteral("fps=30000/1001"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         clip},
        60000);
    QVERIFY(kespProcessMadeFile(made, clip));

    auto animation = animRenderArrowAnimation(clip, 0, 500);
    kespCAnimationRenderer renderer(animation.get(), target(QStringLiteral("x.mp4")), QString());
    QVERIFY(renderer.getVideoFPS());
    QCOMPARE(renderer.getFrameRateText(), QStringLiteral("30000/1001"));
    QVERIFY(qAbs(renderer.getFrameRate() - 29.97) < 0.01);
    QVERIFY(renderer.executeRenderingProcess());
    const QJsonObject video = kespStream(kespProbe(renderer.getTargetPath()), QStringLiteral("video"));
    // The fraction has to survive the whole chain. A rate rounded to 29.97 on the way would be
    // reported differently here.
    QCOMPARE(video.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30000/1001"));

    auto pal = animRenderArrowAnimation(m_clip, 0, 500);
    kespCAnimationRenderer palRenderer(pal.get(), target(QStringLiteral("y.mp4")), QString());
    QVERIFY(palRenderer.getVideoFPS());
    // ffprobe prints a whole rate with its denominator, and the text keeps that form.
    QCOMPARE(palRenderer.getFrameRateText(), QStringLiteral("25/1"));
    QCOMPARE(palRenderer.getFrameRate(), 25.0);
}

void TestAnimRenderFf::sceneMapsOntoTheFrame()
{
    // A view twice as wide as the frame showed it at half size, centred:
    // scene (x, y) lies at ((x - 320) / 2 + 160, (y - 120) / 2 + 120).
    auto animation = animRenderArrowAnimation(m_clip, 0, 0, QSize(640, 240), 220, 220, 40);
    kespCAnimationRenderer renderer(animation.get(), target(QStringLiteral("x.mp4")), QString());
    QVERIFY(renderer.getVideoFPS());
    QVERIFY(renderer.getVideoSize());
    QVERIFY(renderer.renderAnimation());
    const QImage frame(renderer.getFramesFolder() + QStringLiteral("/img-00000.png"));
    QCOMPARE(frame.size(), QSize(320, 240));
    // The arrow starts at scene (220, 40), which gives x = (220 - 320) / 2 + 160 = 110 and y = (40
    // - 120) / 2 + 120 = 80. The strip covers rows 78 to 82, a little to the right of that start.
    QVERIFY(animRenderRedPixels(frame, QRect(120, 78, 60, 5)) > 50);
    // Not stretched: nothing where a stretch would have put it.
    QCOMPARE(animRenderRedPixels(frame, QRect(100, 30, 120, 20)), 0);
}

KESP_TEST_MAIN(TestAnimRenderFf)
#include "test_animrender_ff.moc"
