/*
 * Builds the ffmpeg "-vf" argument that draws notes, title, categories, running number and start
 * time over the clip of a scene. getFFMPEGattributes() drives the work: for the texts kept in
 * files it calls the matching create method, which writes a file with a fixed name and stores a
 * ":textfile=" option in a member, and then reads that member to build one drawtext piece. Such an
 * option is therefore to be used only after its create method has returned true. As the names are
 * fixed, a second call for the same folder overwrites the texts of the first.
 */
#include "kespCExportSzeneInfoParams.h"

#include "kespCFilterEngine.h"
#include "kespCPlaylistTitle.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespICategory.h"
#include "kespITagElement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString TITLE_FILE = QStringLiteral("sI_t.txt");
const QString NOTES_FILE = QStringLiteral("sI_n.txt");
const QString TIME_FILE = QStringLiteral("sI_v.txt");
const QString CAT_FILE = QStringLiteral("sI_c.txt");

// The length is that of the whole note in UTF-16 units, line breaks included. 30 gives size 58, 31
// to 44 give 46, and 45 or more give 40.
int notesFontSize(int length)
{
    if (length <= 30)
        return 58;
    if (length <= 44)
        return 46;
    return 40;
}
}

kespCExportSzeneInfoParams::kespCExportSzeneInfoParams(qint64 duration, bool withTitle, bool withNotes,
                                                       bool withVideoTime, int sceneCount,
                                                       QList<kespICategory *> *catList)
    : textColor(QStringLiteral("white")),
      duration(duration),
      withTitle(withTitle),
      withNotes(withNotes),
      withSceneNumber(sceneCount > 0),
      withVideoTime(withVideoTime),
      sceneCount(sceneCount),
      catList(catList)
{
}

kespCExportSzeneInfoParams::~kespCExportSzeneInfoParams()
{
    delete catList;
}

bool kespCExportSzeneInfoParams::showCats() const
{
    // A null list and an empty list both mean that no categories are drawn.
    return catList && !catList->isEmpty();
}

QString kespCExportSzeneInfoParams::toClockText(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    if (ms >= 24LL * 3600000)
        return QString();
    // 3725000 ms gives 1 hour, 62 % 60 = 2 minutes and 3725 % 60 = 5 seconds, so "01:02:05"; the
    // rest below a second is dropped.
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
}

// Sets the option only after the whole text has been written. On failure it keeps its former
// value, so a caller must look at the result before using it.
bool kespCExportSzeneInfoParams::writeTextFile(const QString &folder, const QString &name, const QString &content,
                                               QString *option)
{
    // An empty folder would put the files into the file-system root.
    if (folder.isEmpty())
        return false;
    const QString dir = QDir::fromNativeSeparators(folder);
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return false;
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = content.toUtf8();
    // A short count and the -1 of an error both count as failure, so a text known to be cut off is
    // not drawn.
    const bool written = file.write(data) == data.size();
    file.close();
    if (!written)
        return false;
    *option = QStringLiteral(":textfile=") + kespCSafePaths::escapeFilterPath(path);
    return true;
}

bool kespCExportSzeneInfoParams::createTitleFile(kespCPlaylistTitle *title, QString folder)
{
    if (!title)
        return false;
    // The subtitle goes on a second line, one blank in. With an empty main title the first line
    // stays blank and the subtitle keeps its place.
    return writeTextFile(folder, TITLE_FILE,
                         title->getMainTitle() + QStringLiteral("\n ") + title->getSubTitle(), &titleTextOption);
}

bool kespCExportSzeneInfoParams::createNotesFile(kespITagElement *tag, QString folder)
{
    if (!tag || tag->getNotes().isEmpty())
        return false;
    return writeTextFile(folder, NOTES_FILE, tag->getNotes(), &notesTextOption);
}

bool kespCExportSzeneInfoParams::createTimeFile(kespITagElement *tag, QString folder)
{
    if (!tag)
        return false;
    return writeTextFile(folder, TIME_FILE, toClockText(tag->getStartTime()), &timeTextOption);
}

bool kespCExportSzeneInfoParams::createCatFile(kespITagElement *tag, QString folder)
{
    if (!tag || !tag->getCategoryList() || tag->getCategoryList()->isEmpty() || !showCats())
        return false;
    QString content;
    bool found = false;
    const int groups = catList->size();
    for (kespICategory *main : qAsConst(*catList)) {
        // Each round matches one chosen main category against the categories of the scene; a main
        // category without a match adds nothing, not even its heading.
        kespCFilterEngine engine(main, tag->getCategoryList());
        const QList<kespICategory *> *matches = engine.getResultCatList();
        if (!matches || matches->isEmpty())
            continue;
        // The heading is needed only to tell several groups apart. With one main category the file
        // holds just the matches; with two, "Attack" would stand above " Goal".
        if (groups != 1)
            content += main->getCategoryName() + QLatin1Char('\n');
        for (kespICategory *category : *matches)
            content += QLatin1Char(' ') + category->getCategoryName() + QLatin1Char('\n');
        found = true;
    }
    // The file is written even when nothing matched, but the result is then false and the caller
    // adds no category piece.
    if (!writeTextFile(folder, CAT_FILE, content, &catTextOption))
        return false;
    return found;
}

QStringList kespCExportSzeneInfoParams::getFFMPEGattributes(int sceneNumber, kespITagElement *tag,
                                                            kespCPlaylistTitle *title, QString folder,
                                                            qint64 clipLength, bool withFps)
{
    // A configured duration of 0 switches off all the texts, even when a clip length is given.
    if (!tag || duration == 0)
        return QStringList();
    const QString font = kespCSafePaths::escapeFilterPath(kespCToolResolver::monoFontFile());
    // Whole seconds, rounded down: a clip of 7500 ms shows its texts from t = 0 to t = 7. A clip
    // length of 0 or -1 falls back to the configured duration.
    const QString end = QString::number((clipLength > 0 ? clipLength : duration) / 1000);
    // Builds one drawtext filter. The commas in between() are escaped because ffmpeg also uses
    // commas to separate filters; x and y are expressions that ffmpeg evaluates with the sizes of
    // frame and text.
    auto piece = [&](const QString &textOption, int size, const QString &colour, const QString &x, const QString &y) {
        return QStringLiteral("drawtext=enable='between(t\\,0\\,") + end + QStringLiteral(")':fontfile=") + font
               + textOption + QStringLiteral(":expansion=none:fontsize=") + QString::number(size)
               + QStringLiteral(":fontcolor=") + colour + QStringLiteral(":x=") + x + QStringLiteral(":y=") + y;
    };
    const QString faint = textColor + QStringLiteral("@0.8");

    QString notesPiece;
    QString titlePiece;
    QString catPiece;
    QString numberPiece;
    QString timePiece;
    // Centred and 30 pixels above the bottom edge, higher than the number and the time, which
    // stand 10 pixels above it in the corners.
    if (withNotes && !tag->getNotes().isEmpty() && createNotesFile(tag, folder))
        notesPiece = piece(notesTextOption, notesFontSize(tag->getNotes().size()), textColor,
                           QStringLiteral("(main_w-text_w)/2"), QStringLiteral("(main_h-text_h-30)"));
    if (title && withTitle && (!title->getMainTitle().isEmpty() || !title->getSubTitle().isEmpty())
        && createTitleFile(title, folder))
        titlePiece = piece(titleTextOption, 32, textColor, QStringLiteral("20"), QStringLiteral("10"));
    if (showCats() && createCatFile(tag, folder))
        catPiece = piece(catTextOption, 32, textColor, QStringLiteral("(main_w-text_w-20)"), QStringLiteral("10"));
    // The one text that is put straight into the filter string, hence the escaping. Scene 3 of 12
    // gives "3/12"; a scene number of 0 or less leaves the piece out.
    if (withSceneNumber && sceneNumber > 0 && sceneCount > 0)
        numberPiece = piece(QStringLiteral(":text=")
                                + kespCPlaylistTitle::escapeDrawText(QStringLiteral("%1/%2").arg(sceneNumber).arg(sceneCount)),
                            24, faint, QStringLiteral("(main_w-text_w-20)"), QStringLiteral("(main_h-text_h-10)"));
    if (withVideoTime && createTimeFile(tag, folder))
        timePiece = piece(timeTextOption, 24, faint, QStringLiteral("20"), QStringLiteral("(main_h-text_h-10)"));

    QStringList pieces;
    // Filters run in this order, so a later text is drawn over an earlier one where they overlap.
    // Empty pieces are skipped, as they would leave an empty filter between two commas.
    for (const QString &p : {notesPiece, titlePiece, catPiece, numberPiece, timePiece}) {
        if (!p.isEmpty())
            pieces << p;
    }
    if (pieces.isEmpty())
        return QStringList();
    QString chain = pieces.join(QLatin1Char(','));
    if (withFps)
        chain += QStringLiteral(",fps=30");
    return {QStringLiteral("-vf"), QStringLiteral("[in]") + chain + QStringLiteral("[out]")};
}
