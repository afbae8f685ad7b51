// The title card's filters run by the real ffmpeg: the title is burned into
// a clip and found again in a frame where the card places it.
#include "kespCPlaylistTitle.h"
#include "kespCProcess.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespTestSupport.h"

namespace {
const QSize CLIP_SIZE(640, 360);

QString burn(const QString &clip, const QStringList &filterArguments, const QString &name)
{
    const QString out = kespTestRoot() + QStringLiteral("/") + name;
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-i", "file:" + clip};
    args << filterArguments << "-an" << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-crf" << "12"
         << "file:" + out;
    const kespCProcessResult result = kespRunProcess(kespTestFfmpeg(), args, 120000);
    if (!kespProcessMadeFile(result, out)) {
        qWarning() << "ffmpeg failed:" << result.standardError;
        return QString();
    }
    return out;
}

// Bounding box of the pixels that differ clearly between two frames; rows
// and columns with a stray pixel of coding noise do not count.
QRect changedRegion(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QRect();
    QVector<int> rows(a.height(), 0);
    QVector<int> cols(a.width(), 0);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (kespColorDistance(a.pixelColor(x, y), b.pixelColor(x, y)) > 90) {
                ++rows[y];
                ++cols[x];
            }
        }
    }
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < rows.size(); ++y) {
        if (rows[y] >= 2) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    for (int x = 0; x < cols.size(); ++x) {
        if (cols[x] >= 2) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    if (top < 0 || left < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
}

class TestPlaylistTitleFf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void burnedFromTextFiles_data();
    void burnedFromTextFiles();
    void specialCharactersDrawnAsTyped();
    void inlineFiltersBurn_data();
    void inlineFiltersBurn();
    void inlineTextDrawnAsTyped();

private:
    QString m_black;      // plain black clip: clean masks
    QString m_pattern;    // moving test pattern
    QImage m_blackFrame;
    QImage m_patternFrame;
};

void TestPlaylistTitleFf::initTestCase()
{
    // ffmpeg is required: a machine without it fails here instead of
    // passing with nothing tested.
    QVERIFY2(!kespTestFfmpeg().isEmpty(), "ffmpeg not found");
    kespClipSpec black;
    black.name = QStringLiteral("black.mp4");
    black.size = CLIP_SIZE;
    black.seconds = 2.0;
    black.audio = false;
    black.source = QStringLiteral("color");
    m_black = kespMakeClip(kespTestRoot(), black);
    kespClipSpec pattern = black;
    pattern.name = QStringLiteral("pattern.mp4");
    pattern.source = QStringLiteral("testsrc2");
    pattern.audio = true;
    m_pattern = kespMakeClip(kespTestRoot(), pattern);
    QVERIFY(!m_black.isEmpty() && !m_pattern.isEmpty());
    // The references go through the same encode as the titled clips.
    const QString plainBlack = burn(m_black, {"-vf", "null"}, "plain-black.mp4");
    const QString plainPattern = burn(m_pattern, {"-vf", "null"}, "plain-pattern.mp4");
    m_blackFrame = kespFrameImage(plainBlack, 1.0);
    m_patternFrame = kespFrameImage(plainPattern, 1.0);
    QVERIFY(!m_blackFrame.isNull() && !m_patternFrame.isNull());
}

void TestPlaylistTitleFf::burnedFromTextFiles_data()
{
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("v");
    QTest::addColumn<bool>("pattern");
    QTest::newRow("centre") << "center" << "center" << false;
    QTest::newRow("left top") << "left" << "top" << false;
    QTest::newRow("right bottom") << "right" << "bottom" << false;
    QTest::newRow("centre over the test pattern") << "center" << "center" << true;
}

void TestPlaylistTitleFf::burnedFromTextFiles()
{
    QFETCH(QString, h);
    QFETCH(QString, v);
    QFETCH(bool, pattern);
    const QString folder = kespTestRoot() + QStringLiteral("/title-") + QString::number(qHash(QString(QTest::currentDataTag())));
    kespCPlaylistTitle title(QStringLiteral("TITEL"), QString(), 2000, QStringLiteral("white"), h, v, QString());
    const QString chain = title.getTextFilterArguments(folder);
    const QString burned = burn(pattern ? m_pattern : m_black, {"-vf", chain}, QStringLiteral("burn-%1-%2-%3.mp4").arg(h, v).arg(int(pattern)));
    QVERIFY(!burned.isEmpty());
    const QImage frame = kespFrameImage(burned, 1.0);
    const QRect text = changedRegion(frame, pattern ? m_patternFrame : m_blackFrame);
    QVERIFY2(!text.isEmpty(), "no title in the frame");
    const int w = CLIP_SIZE.width();
    const int hgt = CLIP_SIZE.height();
    // Font size 86: a line is clearly taller than 30 px and fits the frame.
    QVERIFY2(text.height() > 30 && text.height() < hgt / 2, qPrintable(QString::number(text.height())));
    if (h == QLatin1String("left"))
        QVERIFY2(qAbs(text.left() - 20) <= 10, qPrintable(QString::number(text.left())));
    else if (h == QLatin1String("right"))
        QVERIFY2(qAbs(text.right() - (w - 20)) <= 10, qPrintable(QString::number(text.right())));
    else
        QVERIFY2(qAbs(text.center().x() - w / 2) <= 10, qPrintable(QString::number(text.center().x())));
    // The main title sits a line above the middle, in the upper third, or
    // three and a half lines above the bottom.
    if (v == QLatin1String("top"))
        QVERIFY2(text.top() < hgt / 3 && text.bottom() < hgt / 2, qPrintable(QString::number(text.top())));
    else if (v == QLatin1String("bottom"))
        QVERIFY2(text.top() > hgt / 4 && text.bottom() > hgt / 2, qPrintable(QString::number(text.top())));
    else
        QVERIFY2(text.bottom() <= hgt / 2 + 5 && text.top() > hgt / 8, qPrintable(QString::number(text.bottom())));
}

void TestPlaylistTitleFf::specialCharactersDrawnAsTyped()
{
    // The text files' folder has characters of its own that mean something
    // inside a filter graph.
    const QString folder = kespTestRoot() + QStringLiteral("/title's [1], a:b; c\\d");
    // The card's positions assume one line; a large frame leaves room for two.
    kespClipSpec large;
    large.name = QStringLiteral("large.mp4");
    large.size = QSize(1280, 720);
    large.seconds = 2.0;
    large.audio = false;
    large.source = QStringLiteral("color");
    const QString clip = kespMakeClip(kespTestRoot(), large);
    const QImage plain = kespFrameImage(burn(clip, {"-vf", "null"}, "plain-large.mp4"), 1.0);
    QVERIFY(!plain.isNull());
    // One line with the characters that mean something to ffmpeg, then a
    // second line; %{pts} would change from frame to frame if it were expanded.
    const QString firstLine = QStringLiteral("%{pts} 5% a:b 'q' \\ [x],;");
    kespCPlaylistTitle special(firstLine + QStringLiteral("\nZWEI"), QString(), 2000, QStringLiteral("white"),
                               QStringLiteral("center"), QStringLiteral("center"), QString());
    const QString burned = burn(clip, {"-vf", special.getTextFilterArguments(folder)}, "burn-special.mp4");
    QVERIFY(!burned.isEmpty());
    kespCPlaylistTitle oneLine(firstLine, QString(), 2000, QStringLiteral("white"), QStringLiteral("center"),
                               QStringLiteral("center"), QString());
    const QString single = burn(clip, {"-vf", oneLine.getTextFilterArguments(folder + "-1")}, "burn-single.mp4");
    QVERIFY(!single.isEmpty());

    const QImage early = kespFrameImage(burned, 0.4);
    const QImage late = kespFrameImage(burned, 1.6);
    const QRect twoLines = changedRegion(late, plain);
    const QRect oneLineBox = changedRegion(kespFrameImage(single, 1.0), plain);
    QVERIFY(!twoLines.isEmpty() && !oneLineBox.isEmpty());
    // The line break made a second line: the text is about twice as tall.
    QVERIFY2(twoLines.height() > oneLineBox.height() * 3 / 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(twoLines.height()).arg(oneLineBox.height())));
    // Nothing was expanded: the text is the same early and late.
    QVERIFY(changedRegion(early, late).isEmpty());
}

void TestPlaylistTitleFf::inlineFiltersBurn_data()
{
    QTest::addColumn<bool>("wholeCommand");
    QTest::newRow("arguments") << false;
    QTest::newRow("whole command") << true;
}

void TestPlaylistTitleFf::inlineFiltersBurn()
{
    QFETCH(bool, wholeCommand);
    kespCPlaylistTitle title(QStringLiteral("Tor: 1:0, 'super' 100%"), QStringLiteral("C:\\Weg [2]; 3,4\nneu"), 2000,
                             QStringLiteral("yellow"), QStringLiteral("center"), QStringLiteral("top"), QString());
    QString burned;
    if (wholeCommand) {
        burned = kespTestRoot() + QStringLiteral("/inline-command.mp4");
        const kespCProcessResult result =
            kespRunProcess(kespTestFfmpeg(), title.getFFMPEGcommand(m_black, burned), 120000);
        QVERIFY2(kespProcessMadeFile(result, burned), result.standardError.constData());
    } else {
        burned = burn(m_black, title.getFFMPEGarguments(), "inline-arguments.mp4");
        QVERIFY(!burned.isEmpty());
    }
    QVERIFY(qAbs(kespProbeDuration(burned) - 2.0) < 0.2);
    const QRect text = changedRegion(kespFrameImage(burned, 1.0), m_blackFrame);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.top() < 30, qPrintable(QString::number(text.top())));
    QVERIFY(qAbs(text.center().x() - CLIP_SIZE.width() / 2) <= 20);
}

// The inline filters escape the titles; the text files carry them as they
// are. Both ways must draw the very same picture: a character lost or
// changed by the escaping would show.
void TestPlaylistTitleFf::inlineTextDrawnAsTyped()
{
    const QString mainTitle = QStringLiteral("Tor: 1:0, 'a' 5% \\ [x];=");
    const QString subTitle = QStringLiteral(" C:\\W [2]; 3,4 ");
    kespCPlaylistTitle title(mainTitle, subTitle, 2000, QStringLiteral("white"), QStringLiteral("center"),
                             QStringLiteral("center"), QString());
    const QString inlineBurn = burn(m_black, title.getFFMPEGarguments(), "inline-exact.mp4");
    QVERIFY(!inlineBurn.isEmpty());

    // Text files whose names need the path escaping (a blank at either end
    // included): a wrong escape leaves ffmpeg without its file.
    const QString folder = kespTestRoot() + QStringLiteral("/inline-reference");
    QVERIFY(QDir().mkpath(folder));
    auto textFile = [&](const QString &name, const QString &text) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text.toUtf8());
        return kespCSafePaths::escapeFilterPath(file.fileName());
    };
    const QString font = kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile());
    const QString common = QStringLiteral(":expansion=none:fontcolor=white:shadowcolor=black:shadowx=1:shadowy=1"
                                          ":x=(main_w-text_w)/2");
    const QString reference = QStringLiteral("drawtext=fontfile=") + font + QStringLiteral(":textfile=")
                              + textFile(QStringLiteral("main [1]: 'a',b;c\\.txt "), mainTitle) + common
                              + QStringLiteral(":fontsize=56:y=((main_h-text_h)/2-text_h),drawtext=fontfile=") + font
                              + QStringLiteral(":textfile=") + textFile(QStringLiteral(" sub.txt"), subTitle) + common
                              + QStringLiteral(":fontsize=36:y=((main_h-text_h)/2+text_h)");
    const QString referenceBurn = burn(m_black, {"-t", "2", "-vf", reference}, "inline-reference.mp4");
    QVERIFY(!referenceBurn.isEmpty());

    const QImage drawn = kespFrameImage(inlineBurn, 1.0);
    QVERIFY(!changedRegion(drawn, m_blackFrame).isEmpty());
    const QRect difference = changedRegion(drawn, kespFrameImage(referenceBurn, 1.0));
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("differs in %1,%2 %3x%4")
                                                  .arg(difference.x())
                                                  .arg(difference.y())
                                                  .arg(difference.width())
                                                  .arg(difference.height())));
}

KESP_TEST_MAIN(TestPlaylistTitleFf)
#include "test_playlisttitle_ff.moc"
