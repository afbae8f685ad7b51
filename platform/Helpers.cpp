/*
 * Collects stateless conversions for a media player: times, sizes, dates and rectangles to and
 * from text or maps, file-name templates, and the choice of which URLs count as media. Time output
 * rests on one rounded millisecond count that is then split into parts, so a carry reaches
 * seconds, minutes and hours together. Template reading moves a shared position through the text,
 * with grabBrackets consuming one braced group per call. The two extension sets feed the dialog
 * filters, and the media set also decides which local files pass the URL filters.
 */
#include "Helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>

// Written in the order of the published list; the order has no meaning.
const QSet<QString> Helpers::fileExtensions = {
    QStringLiteral("ac3"), QStringLiteral("a52"), QStringLiteral("eac3"), QStringLiteral("mlp"),
    QStringLiteral("dts"), QStringLiteral("dts-hd"), QStringLiteral("dtshd"), QStringLiteral("true-hd"),
    QStringLiteral("thd"), QStringLiteral("truehd"), QStringLiteral("thd+ac3"), QStringLiteral("tta"),
    QStringLiteral("pcm"), QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("aif"),
    QStringLiteral("aifc"), QStringLiteral("amr"), QStringLiteral("awb"), QStringLiteral("au"),
    QStringLiteral("snd"), QStringLiteral("lpcm"), QStringLiteral("yuv"), QStringLiteral("y4m"),
    QStringLiteral("ape"), QStringLiteral("wv"), QStringLiteral("shn"), QStringLiteral("m2ts"),
    QStringLiteral("m2t"), QStringLiteral("mts"), QStringLiteral("mtv"), QStringLiteral("ts"),
    QStringLiteral("tsv"), QStringLiteral("tsa"), QStringLiteral("tts"), QStringLiteral("trp"),
    QStringLiteral("adts"), QStringLiteral("adt"), QStringLiteral("mpa"), QStringLiteral("m1a"),
    QStringLiteral("m2a"), QStringLiteral("mp1"), QStringLiteral("mp2"), QStringLiteral("mp3"),
    QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("mpe"), QStringLiteral("mpeg2"),
    QStringLiteral("m1v"), QStringLiteral("m2v"), QStringLiteral("mp2v"), QStringLiteral("mpv"),
    QStringLiteral("mpv2"), QStringLiteral("mod"), QStringLiteral("tod"), QStringLiteral("vob"),
    QStringLiteral("vro"), QStringLiteral("evob"), QStringLiteral("evo"), QStringLiteral("mpeg4"),
    QStringLiteral("m4v"), QStringLiteral("mp4"), QStringLiteral("mp4v"), QStringLiteral("mpg4"),
    QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("h264"), QStringLiteral("avc"),
    QStringLiteral("x264"), QStringLiteral("264"), QStringLiteral("hevc"), QStringLiteral("h265"),
    QStringLiteral("x265"), QStringLiteral("265"), QStringLiteral("flac"), QStringLiteral("oga"),
    QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("spx"), QStringLiteral("ogv"),
    QStringLiteral("ogm"), QStringLiteral("ogx"), QStringLiteral("mkv"), QStringLiteral("mk3d"),
    QStringLiteral("mka"), QStringLiteral("webm"), QStringLiteral("weba"), QStringLiteral("av1"),
    QStringLiteral("avi"), QStringLiteral("vfw"), QStringLiteral("divx"), QStringLiteral("3iv"),
    QStringLiteral("xvid"), QStringLiteral("nut"), QStringLiteral("flic"), QStringLiteral("fli"),
    QStringLiteral("flc"), QStringLiteral("nsv"), QStringLiteral("gxf"), QStringLiteral("mxf"),
    QStringLiteral("wma"), QStringLiteral("wm"), QStringLiteral("wmv"), QStringLiteral("asf"),
    QStringLiteral("dvr-ms"), QStringLiteral("dvr"), QStringLiteral("wtv"), QStringLiteral("dv"),
    QStringLiteral("hdv"), QStringLiteral("flv"), QStringLiteral("f4v"), QStringLiteral("f4a"),
    QStringLiteral("qt"), QStringLiteral("mov"), QStringLiteral("hdmov"), QStringLiteral("rm"),
    QStringLiteral("rmvb"), QStringLiteral("ra"), QStringLiteral("ram"), QStringLiteral("3ga"),
    QStringLiteral("3ga2"), QStringLiteral("3gpp"), QStringLiteral("3gp"), QStringLiteral("3gp2"),
    QStringLiteral("3g2"), QStringLiteral("ay"), QStringLiteral("gbs"), QStringLiteral("gym"),
    QStringLiteral("hes"), QStringLiteral("kss"), QStringLiteral("nsf"), QStringLiteral("nsfe"),
    QStringLiteral("sap"), QStringLiteral("spc"), QStringLiteral("vgm"), QStringLiteral("vgz"),
    QStringLiteral("m3u"), QStringLiteral("m3u8"), QStringLiteral("pls"), QStringLiteral("cue"),
    QStringLiteral("bmp"), QStringLiteral("dds"), QStringLiteral("dpx"), QStringLiteral("exr"),
    QStringLiteral("j2k"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpegls"),
    QStringLiteral("pam"), QStringLiteral("pbm"), QStringLiteral("pcx"), QStringLiteral("pgmyuv"),
    QStringLiteral("pgm"), QStringLiteral("pictor"), QStringLiteral("png"), QStringLiteral("ppm"),
    QStringLiteral("psd"), QStringLiteral("qdraw"), QStringLiteral("sgi"), QStringLiteral("svg"),
    QStringLiteral("sunrast"), QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("xpm"),
    QStringLiteral("rar"), QStringLiteral("zip"), QStringLiteral("cbz"), QStringLiteral("cbr")
};

// Shares no entry with fileExtensions, so the URL filters drop local subtitle files. Entries are
// lower case without a dot, the form that filterText joins.
const QSet<QString> Helpers::subsExtensions = {
    QStringLiteral("aqtitle"), QStringLiteral("aqt"), QStringLiteral("ass"), QStringLiteral("ssa"),
    QStringLiteral("dvbsub"), QStringLiteral("sub"), QStringLiteral("jacosub"), QStringLiteral("jss"),
    QStringLiteral("microdvd"), QStringLiteral("mpl2"), QStringLiteral("ttxt"), QStringLiteral("mpsub"),
    QStringLiteral("pjs"), QStringLiteral("realtext"), QStringLiteral("rt"), QStringLiteral("sami"),
    QStringLiteral("smi"), QStringLiteral("srt"), QStringLiteral("stl"), QStringLiteral("subviewer1"),
    QStringLiteral("subviewer"), QStringLiteral("sup"), QStringLiteral("vobsub"), QStringLiteral("vplayer"),
    QStringLiteral("webvtt"), QStringLiteral("vtt")
};

namespace {

// Qt's zero fill puts the sign first ("-04"), so a negative part never reads
// as "0-4".
QString padded(qint64 value, int width)
{
    // The width is a minimum: 4 at width 2 gives "04", while 123 stays "123".
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A time's parts from its rounded millisecond count. Division truncates
// toward zero, so a negative time has zero or negative parts.
struct TimeParts
{
    // Example: 3723004 gives 1 hour, 62 - 60 = 2 minutes, (3723004 - 3720000) / 1000 = 3 seconds
    // and 4 milliseconds. Hours have no upper limit and are not folded into days.
    explicit TimeParts(qint64 count)
        : hours(count / 3600000),
          minutes(count / 60000 - hours * 60),
          seconds((count - (count / 60000) * 60000) / 1000),
          milliseconds(count % 1000)
    {}
    qint64 hours;
    qint64 minutes;
    qint64 seconds;
    qint64 milliseconds;
};

// One time of a file-name template and its written forms.
struct TimeParse
{
    // Keeps both the raw time and its rounded count, because the codes differ in which one they
    // use. For 59.9996 the count is 60000, so M and S read 01 and 00, while s truncates the raw
    // time to 59.
    explicit TimeParse(double time)
        : time(time), count(Helpers::millisecondCount(time)), parts(count)
    {}

    // m and s work on the time itself, truncated; bounded like the
    // millisecond count so that the cast is defined.
    qint64 wholeSeconds() const
    {
        constexpr double bound = 9.0e12;
        // NaN is caught first because qBound has no meaningful answer for it and casting it to an
        // integer is undefined. Infinities end at the bound.
        return std::isnan(time) ? 0 : static_cast<qint64>(qBound(-bound, std::trunc(time), bound));
    }

    // The "P" and "p" forms of a negative time carry one leading sign, so
    // that -1.2 s reads -00:00:01.199 rather than a sign in every field.
    QString clockText(bool withMilliseconds) const
    {
        // The negation cannot overflow, since millisecondCount keeps the count within 9.0e15 of
        // zero.
        const TimeParts magnitude(count < 0 ? -count : count);
        QString text = QStringLiteral("%1:%2:%3")
                           .arg(padded(magnitude.hours, 2), padded(magnitude.minutes, 2),
                                padded(magnitude.seconds, 2));
        if (withMilliseconds)
            text += QLatin1Char('.') + padded(magnitude.milliseconds, 3);
        return count < 0 ? QLatin1Char('-') + text : text;
    }

    // Upper-case H, M, S and T are padded fields of a clock, while lower-case m and s are running
    // totals: 3723 seconds gives M = 02 but m = 62, and S = 03 but s = 3723. A negative time puts
    // a sign in each non-zero field here, unlike P and p.
    QString toString(QChar code) const
    {
        switch (code.unicode()) {
        case 'H': return padded(parts.hours, 2);
        case 'M': return padded(parts.minutes, 2);
        case 'S': return padded(parts.seconds, 2);
        case 'T': return padded(parts.milliseconds, 3);
        case 'P': return clockText(true);
        case 'p': return clockText(false);
        case 'h': return QString::number(parts.hours);
        case 'm': return QString::number(wholeSeconds() / 60);
        case 's': return QString::number(wholeSeconds());
        // Written from the unrounded time, so it can show digits that the millisecond forms have
        // rounded away.
        case 'f': return QString::number(time, 'f', 6);
        // An unknown code is written as itself, and the caller has already consumed it.
        default: return QString(code);
        }
    }

    double time;
    // Must stay declared before parts: members are initialised in declaration order, and parts is
    // computed from count.
    qint64 count;
    TimeParts parts;
};

} // namespace

qint64 Helpers::millisecondCount(double seconds)
{
    // Far beyond any media length (about 285,000 years) and still exact in a
    // double, so the cast below is always defined.
    constexpr double bound = 9.0e15;
    // Adding a half before the truncating cast rounds positive times to the nearest millisecond:
    // 1.2346 becomes 1235.1 and then 1235. A negative time moves toward zero, so -1.2 becomes
    // -1199.5 and then -1199.
    const double count = seconds * 1000.0 + 0.5;
    // Tested before qBound, whose comparisons are all false for NaN.
    if (std::isnan(count))
        return 0;
    return static_cast<qint64>(qBound(-bound, count, bound));
}

// Writes three significant digits in the largest fitting binary unit, followed by the exact count:
// 1536 gives "1.5 KiB (1536 bytes)". Anything below 1024, including a negative count, is written
// as plain bytes.
QString Helpers::fileSizeToString(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    QString unit;
    double divisor = 1.0;
    if (bytes < 1048576) {
        unit = QStringLiteral("KiB");
        divisor = 1024.0;
    } else if (bytes < 1073741824) {
        unit = QStringLiteral("MiB");
        divisor = 1048576.0;
    } else {
        unit = QStringLiteral("GiB");
        divisor = 1073741824.0;
    }
    return QStringLiteral("%1 %2 (%3 bytes)")
        .arg(QString::number(double(bytes) / divisor, 'g', 3), unit, QString::number(bytes));
}

// The hours are not padded in this format: 3723.004 gives "1:02:03.004".
QString Helpers::toDateFormat(double seconds)
{
    return toDateFormatFixed(seconds, HoursMinsSecsMsecs);
}

QString Helpers::toDateFormatFixed(double seconds, TimeFormat format)
{
    // Negative times are shown as zero, so none of the formats below ever has to place a sign.
    const TimeParts t(qMax<qint64>(0, millisecondCount(seconds)));
    switch (format) {
    case HoursMinsSecsMsecs:
        return QStringLiteral("%1:%2:%3.%4")
            .arg(QString::number(t.hours), padded(t.minutes, 2), padded(t.seconds, 2), padded(t.milliseconds, 3));
    case HoursMinsSecs:
        return QStringLiteral("%1:%2:%3").arg(padded(t.hours, 2), padded(t.minutes, 2), padded(t.seconds, 2));
    // The two formats without hours print only the minutes within the hour, so 3723 seconds reads
    // 02:03 in the shorter one. Choose a format with hours once a time can reach 3600 seconds.
    case MinsSecsMsecs:
        return QStringLiteral("%1:%2.%3").arg(padded(t.minutes, 2), padded(t.seconds, 2), padded(t.milliseconds, 3));
    case MinsSecs:
        return QStringLiteral("%1:%2").arg(padded(t.minutes, 2), padded(t.seconds, 2));
    }
    // Reached only by a value outside the four listed formats.
    return QString();
}

// Reads the layout of the __DATE__ macro, such as "Jan  5 2024". The month names are spelled out
// here because that macro uses English ones whatever the user's locale is.
QDate Helpers::dateFromCFormat(const char* text)
{
    static const QStringList months = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // A day below 10 is padded with a second space; simplified collapses it, otherwise the split
    // would produce an empty word and shift the day and year.
    const QStringList words = QString::fromUtf8(text).simplified().split(QLatin1Char(' '));
    if (words.size() < 3)
        return QDate();
    // An unknown month gives -1 + 1 = 0, which makes the resulting QDate invalid rather than
    // wrong.
    const int month = months.indexOf(words.at(0)) + 1;
    return QDate(words.at(2).toInt(), month, words.at(1).toInt());
}

// Reads the hh:mm:ss layout of the __TIME__ macro. Too few parts or an out-of-range number gives
// an invalid QTime, but a part that is not a number counts as 0.
QTime Helpers::timeFromCFormat(const char* text)
{
    const QStringList parts = QString::fromUtf8(text).split(QLatin1Char(':'));
    if (parts.size() < 3)
        return QTime();
    return QTime(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), 0);
}

QRect Helpers::vmapToRect(const QVariantMap& map)
{
    // Missing or non-numeric entries read as 0, so an empty map gives an empty rectangle at the
    // origin.
    return QRect(map.value(QStringLiteral("x")).toInt(), map.value(QStringLiteral("y")).toInt(),
                 map.value(QStringLiteral("w")).toInt(), map.value(QStringLiteral("h")).toInt());
}

QVariantMap Helpers::rectToVmap(const QRect& rect)
{
    // Stores width and height instead of right and bottom, because QRect's right is left + width -
    // 1; vmapToRect can then rebuild the same rectangle.
    return QVariantMap{{QStringLiteral("x"), rect.left()},
                       {QStringLiteral("y"), rect.top()},
                       {QStringLiteral("w"), rect.width()},
                       {QStringLiteral("h"), rect.height()}};
}

bool Helpers::sizeFromString(QSize& size, const QString& text)
{
    return pairFromString(size, text);
}

bool Helpers::pointFromString(QPoint& point, const QString& text)
{
    return pairFromString(point, text);
}

// Reads one braced group at pos and leaves pos just behind it, so calls in a row read neighbouring
// groups. For "{ab}c" from 0 it returns "ab" and sets pos to 4. Without an opening brace pos does
// not move, and without a closing one the group runs to end. Groups do not nest: the first closing
// brace ends them. The caller keeps end within the text's length.
QString Helpers::grabBrackets(const QString& text, int& pos, int end)
{
    QString group;
    if (pos >= end || text.at(pos) != QLatin1Char('{'))
        return group;
    ++pos;
    while (pos < end) {
        const QChar c = text.at(pos++);
        if (c == QLatin1Char('}'))
            break;
        group += c;
    }
    return group;
}

// Expands the template in a single pass from left to right. Inserted text goes straight to the
// result and is not scanned again, so a percent sign in a file name stays literal. With a wTime of
// 3723, "%F_%wH" for "/x/clip.mkv" gives "clip_01".
QString Helpers::parseFormat(const QString& fmt, const QString& fileName, DisabledTrack disabled,
                             Subtitles subtitles, double wTime, double aTime, double bTime)
{
    // Drops the folder and only the last suffix: "a.b.mkv" becomes "a.b".
    const QString baseName = QFileInfo(fileName).completeBaseName();
    const TimeParse w(wTime), a(aTime), b(bTime);
    // Taken once, so that several date groups in one template show the same moment.
    const QDateTime now = QDateTime::currentDateTime();

    // One of two groups, by a selector of 1 or 2; both are read either way.
    auto chosenGroup = [&fmt](int& pos, int end, int selector) {
        // Separate statements fix the reading order, and the group not chosen must still be
        // consumed or the main loop would copy it out as literal text.
        const QString first = grabBrackets(fmt, pos, end);
        const QString second = grabBrackets(fmt, pos, end);
        return selector == 1 ? first : selector == 2 ? second : QString();
    };

    QString result;
    const int end = fmt.size();
    int pos = 0;
    while (pos < end) {
        const QChar c = fmt.at(pos++);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        // A lone percent sign at the very end is dropped.
        if (pos >= end)
            break;
        const QChar code = fmt.at(pos++);
        switch (code.unicode()) {
        case '%': result += QLatin1Char('%'); break;
        case 'F': result += baseName; break;
        case 'f': result += fileName; break;
        case 'w':
        case 'a':
        case 'b':
            // A time code needs a second letter for its form; at the end of the template it writes
            // nothing.
            if (pos < end) {
                const TimeParse& time = code == QLatin1Char('w') ? w : code == QLatin1Char('a') ? a : b;
                result += time.toString(fmt.at(pos++));
            }
            break;
        case 'd': result += chosenGroup(pos, end, disabled); break;
        case 's': result += chosenGroup(pos, end, subtitles); break;
        // The group is a Qt date format, for example %t{yyyy-MM-dd}; it cannot contain a closing
        // brace.
        case 't': result += now.toString(grabBrackets(fmt, pos, end)); break;
        // An unknown code loses its percent sign, so "%x" writes "x".
        default: result += code; break;
        }
    }
    return result;
}

namespace {
QString filterText(const QString& pattern, const QSet<QString>& suffixes)
{
    // Sorted, so the dialog shows the same text on every run.
    QStringList sorted(suffixes.cbegin(), suffixes.cend());
    sorted.sort();
    // The pattern already supplies the first "*.", so the separator adds it only between entries:
    // "*.aqt *.aqtitle *.ass".
    return pattern.arg(sorted.join(QStringLiteral(" *.")));
}
} // namespace

QString Helpers::fileOpenFilter()
{
    return filterText(QStringLiteral("All Media (*.%1);;All Files (*.*)"), fileExtensions);
}

QString Helpers::subsOpenFilter()
{
    return filterText(QStringLiteral("All Subtitles (*.%1);;All Files (*.*)"), subsExtensions);
}

// A quick test of one URL that does not look inside folders: remote URLs and folders pass as they
// are. A local file is judged by its suffix alone, so it need not exist.
bool Helpers::urlSurvivesFilter(const QUrl& url)
{
    if (!url.isLocalFile())
        return true;
    const QFileInfo info(url.toLocalFile());
    return info.isDir() || fileExtensions.contains(info.suffix().toLower());
}

// Replaces each folder by the media files below it and keeps the order of the input. The visited
// set lives for one call, so a later call walks the same folders again. Only folders are checked
// for repeats: a file named both directly and through its folder appears twice.
QList<QUrl> Helpers::filterUrls(const QList<QUrl>& urls)
{
    QList<QUrl> result;
    QSet<QString> visitedFolders;
    filterUrlsInto(urls, result, visitedFolders);
    return result;
}

void Helpers::filterUrlsInto(const QList<QUrl>& urls, QList<QUrl>& result, QSet<QString>& visitedFolders)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            result.append(url);
            continue;
        }
        const QFileInfo info(url.toLocalFile());
        if (!info.isDir()) {
            if (fileExtensions.contains(info.suffix().toLower()))
                result.append(url);
            continue;
        }
        // A link back up the tree, or a folder named twice, leads to a folder
        // already walked; its canonical path says so.
        const QString canonical = info.canonicalFilePath();
        // The canonical path is empty when the folder does not exist, and such an entry is
        // skipped.
        if (canonical.isEmpty() || visitedFolders.contains(canonical))
            continue;
        // Must happen before the recursion, or a link inside the folder that points back to it
        // would recurse without end.
        visitedFolders.insert(canonical);
        // Files come before subfolders, each sorted by name, so a folder's own media precede those
        // of its subfolders. Hidden entries are not requested and stay out, although a hidden file
        // named directly in the input is still accepted.
        const QFileInfoList entries = QDir(info.filePath())
                                          .entryInfoList(QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot,
                                                         QDir::Name | QDir::DirsLast);
        QList<QUrl> children;
        children.reserve(entries.size());
        for (const QFileInfo& entry : entries)
            children.append(QUrl::fromLocalFile(entry.absoluteFilePath()));
        // The suffix test for the children happens in this call, and its depth follows the nesting
        // of the folders.
        filterUrlsInto(children, result, visitedFolders);
    }
}
