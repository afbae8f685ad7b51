/*
 * Turns a title, a subtitle and their look into ffmpeg drawtext filters, by two separate routes.
 * The file route writes the texts into a folder and returns a bare filter chain that reads them,
 * which the export service puts into its card graph. The inline route escapes the texts into the
 * filter itself and wraps it into ffmpeg arguments together with the duration. Both share the
 * horizontal position and the length-based font sizing, but each has its own sizes and vertical
 * positions.
 */
#include "kespCPlaylistTitle.h"

#include "kespCSafePaths.h"
#include "kespCToolResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The writer and the filter builder both use these names, so the filter points at the files just
// written.
const QString MAIN_TITLE_FILE = QStringLiteral("mainTitle.txt");
const QString SUB_TITLE_FILE = QStringLiteral("subTitle.txt");

// Picks a font size that shrinks as the text grows. Length is counted in UTF-16 units, so a
// character outside the basic plane counts as two; exactly 30 and 44 still get the larger size.
int sizeByLength(int length, int upTo30, int upTo44, int longer)
{
    if (length <= 30)
        return upTo30;
    if (length <= 44)
        return upTo44;
    return longer;
}

bool writeTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = text.toUtf8();
    // The count is compared with the encoded bytes, not the characters: a lone "ä" is one
    // character but two bytes in UTF-8.
    const bool written = file.write(data) == data.size();
    file.close();
    return written;
}
}

// With a duration of 0 the card counts as not shown until both a duration and a text are set.
kespCPlaylistTitle::kespCPlaylistTitle()
    : QObject(nullptr),
      duration(0),
      color(QStringLiteral("white")),
      hOrientation(QStringLiteral("center")),
      vOrientation(QStringLiteral("center"))
{
}

kespCPlaylistTitle::kespCPlaylistTitle(QString mainTitle, QString subTitle, qint64 duration, QString color,
                                       QString hOrientation, QString vOrientation, QString titleImagePath)
    : QObject(nullptr),
      mainTitle(mainTitle),
      subTitle(subTitle),
      duration(duration),
      color(color),
      hOrientation(hOrientation),
      vOrientation(vOrientation),
      titleImagePath(titleImagePath)
{
}

kespCPlaylistTitle::~kespCPlaylistTitle() = default;

bool kespCPlaylistTitle::isShowPlaylistTitle()
{
    // One non-empty line is enough, and the duration is in milliseconds.
    return duration > 0 && (!mainTitle.isEmpty() || !subTitle.isEmpty());
}

bool kespCPlaylistTitle::createSubtitleFiles(QString folder)
{
    // An empty folder would put the files into the file-system root.
    if (folder.isEmpty())
        return false;
    const QString dir = QDir::fromNativeSeparators(folder);
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return false;
    // An empty text leaves a file from an earlier call untouched; getTextFilterArguments adds no
    // filter for that line, so the old text is not drawn.
    if (!mainTitle.isEmpty() && !writeTextFile(dir + QLatin1Char('/') + MAIN_TITLE_FILE, mainTitle))
        return false;
    if (subTitle.isEmpty())
        return true;
    return writeTextFile(dir + QLatin1Char('/') + SUB_TITLE_FILE, subTitle);
}

// Returns an expression that ffmpeg evaluates once it knows the widths. For a 1280 wide frame and
// a 400 wide text, left gives 20, right 860 and centre 440.
QString kespCPlaylistTitle::xExpression() const
{
    if (hOrientation == QLatin1String("left"))
        return QStringLiteral("20");
    if (hOrientation == QLatin1String("right"))
        return QStringLiteral("(main_w-text_w-20)");
    return QStringLiteral("(main_w-text_w)/2");
}

// Whole seconds for "-t"; integer division drops the rest, so 2999 ms gives 2.
QString kespCPlaylistTitle::secondsValue() const { return QString::number(duration / 1000); }

QString kespCPlaylistTitle::getTextFilterArguments(QString folder)
{
    const QString x = xExpression();
    QString mainY;
    QString subY;
    // In each filter text_h is the height of that filter's own text. With 720 lines and both texts
    // 60 high, top puts them at 160 and 280, bottom at 510 and 600, centre at 270 and 390.
    if (vOrientation == QLatin1String("top")) {
        mainY = QStringLiteral("((main_h-text_h)/3-text_h)");
        subY = QStringLiteral("((main_h-text_h)/3+text_h)");
    } else if (vOrientation == QLatin1String("bottom")) {
        mainY = QStringLiteral("(main_h-3.5*text_h)");
        subY = QStringLiteral("(main_h-2*text_h)");
    } else {
        // The export dialog offers only the three words; anything else is
        // drawn centred rather than leaving the position without a value.
        mainY = QStringLiteral("((main_h-text_h)/2-text_h)");
        subY = QStringLiteral("((main_h-text_h)/2+text_h)");
    }
    const int mainSize = sizeByLength(mainTitle.size(), 86, 74, 62);
    // The subtitle size hangs on the main size, so it stays the smaller one: a 35-character title
    // gets 74 and a 50-character subtitle 74 - 32 = 42. The smallest result is 62 - 32 = 30.
    const int subSize = sizeByLength(subTitle.size(), mainSize - 12, mainSize - 24, mainSize - 32);

    const QString font = kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile());
    // The filter only names the files, so they have to be on disk before ffmpeg runs it.
    createSubtitleFiles(folder);
    const QString dir = QDir::fromNativeSeparators(folder);
    // The texts reach drawtext only through files, read without expansion,
    // so no character of a title can act on the filter.
    const QString mainFile = QStringLiteral(":textfile=")
                             + kespCSafePaths::escapeFilterPath(dir + QLatin1Char('/') + MAIN_TITLE_FILE);
    const QString subFile = QStringLiteral(":textfile=")
                            + kespCSafePaths::escapeFilterPath(dir + QLatin1Char('/') + SUB_TITLE_FILE);
    auto filter = [&](const QString &textFile, int size, const QString &y) {
        return QStringLiteral("drawtext=fontfile=") + font + textFile + QStringLiteral(":expansion=none")
               + QStringLiteral(":fontsize=") + QString::number(size) + QStringLiteral(":fontcolor=")
               + kespCSafePaths::escapeFilterPath(color)
               + QStringLiteral(":shadowcolor=black:shadowx=1:shadowy=1:x=") + x + QStringLiteral(":y=") + y;
    };
    QString result;
    if (!mainTitle.isEmpty())
        result += filter(mainFile, mainSize, mainY);
    // The comma chains two filters and may stand only between them. With both texts empty the
    // result is empty, which createCardVideo takes as a card without text.
    if (!mainTitle.isEmpty() && !subTitle.isEmpty())
        result += QLatin1Char(',');
    if (!subTitle.isEmpty())
        result += filter(subFile, subSize, subY);
    return result;
}

QString kespCPlaylistTitle::escapeDrawText(const QString &text)
{
    return kespCSafePaths::escapeFilterText(text);
}

// Builds the labelled chain for "-vf": the main title is drawn on the input picture, then the
// subtitle on that result. The caller picks the subtitle size, here independent of the main size.
QString kespCPlaylistTitle::inlineTextFilter(int subtitleSize) const
{
    const QString x = xExpression();
    QString mainY;
    QString subY;
    if (vOrientation == QLatin1String("top")) {
        mainY = QStringLiteral("10");
        subY = QStringLiteral("(10+text_h+text_h)");
    } else if (vOrientation == QLatin1String("bottom")) {
        mainY = QStringLiteral("(main_h-2.5*text_h)");
        subY = QStringLiteral("(main_h-1.5*text_h)");
    } else {
        mainY = QStringLiteral("((main_h-text_h)/2-text_h)");
        subY = QStringLiteral("((main_h-text_h)/2+text_h)");
    }
    const int mainSize = sizeByLength(mainTitle.size(), 56, 50, 44);
    const QString font = kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile());
    const QString fontColor = kespCSafePaths::escapeFilterPath(color);
    auto filter = [&](const QString &text, int size, const QString &y) {
        return QStringLiteral("drawtext=fontfile=") + font + QStringLiteral(":expansion=none:text=")
               + escapeDrawText(text) + QStringLiteral(":fontsize=") + QString::number(size)
               + QStringLiteral(":fontcolor=") + fontColor
               + QStringLiteral(":shadowcolor=black:shadowx=1:shadowy=1:x=") + x + QStringLiteral(":y=") + y;
    };
    return QStringLiteral("[in]") + filter(mainTitle, mainSize, mainY) + QStringLiteral(", ")
           + filter(subTitle, subtitleSize, subY) + QStringLiteral("[out]");
}

// Order matters to ffmpeg: options apply to the next file named, so "-t" after the input limits
// the output's length, and the output path comes last. The subtitle size is fixed at 36 here.
QStringList kespCPlaylistTitle::getFFMPEGcommand(QString inputFile, QString outputFile)
{
    // Inputs and outputs as "file:" paths: no name can turn into a protocol
    // or an option. libx264 and aac stand in for encoders this ffmpeg lacks.
    return QStringList{QStringLiteral("-y"),
                       QStringLiteral("-i"),
                       kespCSafePaths::ffmpegInput(QDir::fromNativeSeparators(inputFile)),
                       QStringLiteral("-t"),
                       secondsValue(),
                       QStringLiteral("-vf"),
                       inlineTextFilter(36),
                       QStringLiteral("-c:v"),
                       QStringLiteral("libx264"),
                       QStringLiteral("-c:a"),
                       QStringLiteral("aac"),
                       QStringLiteral("-b:v"),
                       QStringLiteral("8000k"),
                       QStringLiteral("-q:a"),
                       QStringLiteral("0"),
                       kespCSafePaths::ffmpegInput(QDir::fromNativeSeparators(outputFile))};
}

QStringList kespCPlaylistTitle::getFFMPEGarguments()
{
    // These are output options, so the caller places them after its input and before its output.
    // Unlike getFFMPEGcommand, the subtitle shrinks with its length: 40 characters give 28.
    return QStringList{QStringLiteral("-t"), secondsValue(), QStringLiteral("-vf"),
                       inlineTextFilter(sizeByLength(subTitle.size(), 36, 28, 24))};
}
