#ifndef KESPCSAFEPATHS_H
#define KESPCSAFEPATHS_H

#include <QString>

// Paths that come from outside (command line, open-file event, dialogs, XML)
// and reach libmpv or ffmpeg must be plain local files, so that no text can
// turn into a protocol, a URL or a program option.
class kespCSafePaths
{
public:
    // The absolute, cleaned local path named by a command-line argument or an
    // open-file event; empty when the text is a URL or "proto:" text, or empty.
    // The file need not exist.
    static QString toLocalPath(const QString& text);

    // The input argument for ffmpeg/ffprobe: "file:" + absolute path.
    static QString ffmpegInput(const QString& localPath);

    // A name that does not exist yet: the wanted path itself when free, else
    // the same base name with "_1", "_2", ... before the suffix.
    static QString freeFileName(const QString& wantedPath);

    // Copies a finished file to where the user wanted it without ever
    // replacing a file: a taken name gets "-<yyyyMMddThhmmss>" after its first
    // stem, then freeFileName's counter. Returns the path written, or empty
    // when no complete copy could be made.
    // All or nothing: the copy is written under a hidden name in the target
    // folder (".<name>.partial-XXXXXX") and takes its final name only when
    // it is whole, in one step that fails rather than replace a file. Once
    // the program ends (endDeliveries) no copy is finished any more.
    static QString deliverCopy(const QString& finishedFile, const QString& wantedTarget);
    // Gives a file a new name that must not exist, in one step that fails
    // rather than replace a file, also one made a moment ago (taken is then
    // set). Falls back to a second link, or to taking the name as an empty
    // file first, where the file system has no such rename.
    static bool renameWithoutReplacing(const QString& from, const QString& to, bool* taken = nullptr);
    // The user has been told that the delivered file was made: the end of
    // the program leaves it. False when the end had begun and took it back.
    static bool announceDelivery(const QString& deliveredFile);
    // The program ends: copies under way stop and their hidden files go, no
    // copy takes its final name any more, and a delivered file that was not
    // announced is removed, as its export never reported it was made.
    // Returns the removed delivered files. Safe to call more than once.
    static QStringList endDeliveries();

    // Escapes a value for an ffmpeg filter-graph option, one level for the
    // option value and one for the graph, so that every character (white
    // space at either end too) reaches the filter as given and none ends the
    // value or the filter: colours, drawtext text (with expansion=none).
    // The one escaping routine of the application.
    static QString escapeFilterText(const QString& text);
    // escapeFilterText for a path (font files, text files, pictures).
    static QString escapeFilterPath(const QString& path);

private:
    kespCSafePaths() = delete;
};

#endif // KESPCSAFEPATHS_H
