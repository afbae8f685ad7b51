#ifndef KESPCVIDEOFILETYPES_H
#define KESPCVIDEOFILETYPES_H

#include <QString>
#include <QStringList>
#include <QVector>

// The videos the program opens, by suffix, with the MIME type the desktop
// knows each by. The one list behind every road a file comes by (the file
// dialog of "Video laden", the command line, the desktop's open-file event,
// a second start) and behind the desktop file's MimeType.
class kespCVideoFileTypes
{
public:
    struct Type
    {
        QString suffix;
        QString mimeType;
    };
    // In the order the file dialog names them.
    static const QVector<Type>& types();
    static QStringList suffixes();
    // Each MIME type once, in the order of the list.
    static QStringList mimeTypes();

    // The path's suffix is one of the list, in any letter case.
    static bool accepts(const QString& path);
    // "Videodateien (*.avi *.mp4 ...)", the file dialog's filter.
    static QString dialogFilter();

    // Why a file named by a user (command line, open-file event, second
    // start, file dialog) is not opened; Openable when it is opened.
    enum Verdict { Openable, NotLocal, NotAVideo, Missing };
    // The local, absolute path goes to local when the text names one.
    static Verdict judge(const QString& text, QString* local = nullptr);
    // What the window says about a file it does not open (German).
    static QString refusalText(const QString& text, Verdict verdict);
    // What the log says, without the file.
    static QString refusalLog(Verdict verdict);

private:
    kespCVideoFileTypes() = delete;
};

#endif // KESPCVIDEOFILETYPES_H
