#ifndef HELPERS_H
#define HELPERS_H

#include <QDate>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QVariantMap>

// Stateless media-file functions beside the player: size and time texts,
// file-name templates, dialog filters for media and subtitle files, and the
// enumerations the player and these functions take as parameters.
// The numbers of the enumerations travel between objects and must not
// change. All have int as their fixed type, so that a number outside the list
// (answered with the default) is still a valid value.
class Helpers
{
public:
    Helpers() = delete;

    enum MpvWidgetType : int {
        NoMpvWidget = 0,          // no render widget
        GlMpvWidget = 1,          // GL render widget without parent
        GlHostedMpvWidget = 2,    // GL render widget inside the host widget
        GlDetachedMpvWidget = 3,  // GL render widget without parent
        CustomMpvWidget = 4       // the render widget the caller passes in
    };

    enum ScreenshotRender : int {
        VideoRender = 0,      // "video"
        SubtitlesRender = 1,  // "subtitles"
        WindowRender = 2      // "window": a grab of the render widget
    };

    // Layouts of toDateFormatFixed.
    enum TimeFormat : int {
        HoursMinsSecsMsecs = 0,  // 1:02:05.500
        HoursMinsSecs = 1,       // 01:02:05
        MinsSecsMsecs = 2,       // 02:05.500
        MinsSecs = 3             // 02:05
    };

    // Selector of the %d code of parseFormat: which of its two groups is written.
    enum DisabledTrack : int {
        DisabledNone = 0,
        DisabledFirst = 1,
        DisabledSecond = 2
    };

    // Selector of the %s code of parseFormat, with the rule of DisabledTrack.
    enum Subtitles : int {
        SubtitlesNone = 0,
        SubtitlesFirst = 1,
        SubtitlesSecond = 2
    };

    // Chooses the alternative of a display-format condition whose key is
    // absent: 0 the second, every other value the third.
    enum FileType : int {
        PrimaryFileType = 0,
        SecondaryFileType = 1
    };

    // Media file suffixes (lower case, no dot) and subtitle suffixes; fixed
    // before main runs, read-only afterwards.
    static const QSet<QString> fileExtensions;
    static const QSet<QString> subsExtensions;

    // "1023 bytes", "1.5 KiB (1536 bytes)".
    static QString fileSizeToString(qint64 bytes);
    // h:mm:ss.zzz; hours are not wrapped at 24, negative times read as zero.
    static QString toDateFormat(double seconds);
    // The layout of format, empty for a value outside the enumeration.
    static QString toDateFormatFixed(double seconds, TimeFormat format);
    // "Mon dd yyyy" (month word, day, year); invalid when unreadable.
    static QDate dateFromCFormat(const char* text);
    // "hh:mm:ss"; invalid when unreadable.
    static QTime timeFromCFormat(const char* text);

    static QRect vmapToRect(const QVariantMap& map);
    static QVariantMap rectToVmap(const QRect& rect);
    // Exactly two numbers separated by anything but digits ("1280x720");
    // out stays unchanged on false.
    static bool sizeFromString(QSize& size, const QString& text);
    static bool pointFromString(QPoint& point, const QString& text);

    // Expands the percent codes of a file-name template.
    static QString parseFormat(const QString& fmt, const QString& fileName, DisabledTrack disabled,
                               Subtitles subtitles, double wTime, double aTime, double bTime);

    // Reads one "{...}" group at pos (advanced past it); empty and pos
    // unchanged when no "{" stands there. Shared by the name templates and the
    // display formats, which read their groups by the same rule.
    static QString grabBrackets(const QString& text, int& pos, int end);

    // "All Media (*.mkv *.mp4 ...);;All Files (*.*)" and its subtitle twin.
    static QString fileOpenFilter();
    static QString subsOpenFilter();
    // True for non-local URLs, folders and files with a media suffix.
    static bool urlSurvivesFilter(const QUrl& url);
    // Keeps what survives the filter, in order; a folder is replaced by the
    // media files below it (files before sub-folders, each folder once).
    static QList<QUrl> filterUrls(const QList<QUrl>& urls);

    // The rounded millisecond count of a time: seconds * 1000 + 0.5 truncated
    // toward zero, NaN as 0, bounded so that the parts of any time fit.
    static qint64 millisecondCount(double seconds);

private:
    template<class T>
    static bool pairFromString(T& out, const QString& text);
    static void filterUrlsInto(const QList<QUrl>& urls, QList<QUrl>& result, QSet<QString>& visitedFolders);
};

template<class T>
bool Helpers::pairFromString(T& out, const QString& text)
{
    static const QRegularExpression nonDigits(QStringLiteral("[^\\d]+"));
    const QStringList parts = text.split(nonDigits);
    if (parts.size() != 2)
        return false;
    bool ok = false;
    const int first = parts.at(0).toInt(&ok);
    if (!ok)
        return false;
    const int second = parts.at(1).toInt(&ok);
    if (!ok)
        return false;
    out = T(first, second);
    return true;
}

#endif // HELPERS_H
