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

    // Escapes a path or value for use inside an ffmpeg filter-graph option
    // (one level for the option value, one for the graph).
    static QString escapeFilterPath(const QString& path);

private:
    kespCSafePaths() = delete;
};

#endif // KESPCSAFEPATHS_H
