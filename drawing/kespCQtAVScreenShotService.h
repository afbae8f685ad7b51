#ifndef KESPCQTAVSCREENSHOTSERVICE_H
#define KESPCQTAVSCREENSHOTSERVICE_H

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class kespIVideo;

// Writes a snapshot picture, already captured by the caller, as a PNG file
// named after the date, the time and the video. Made to run on a short-lived
// worker thread: the picture crosses as a QImage, which (unlike a pixmap)
// may be used off the GUI thread, and the video's path is read at
// construction, so the worker touches nothing the GUI thread owns.
//
// A snapshot never replaces a file: when the stamped name (or the name set
// with setFileName) is taken, "_1", "_2", ... is added before the suffix.
class kespCQtAVScreenShotService : public QObject
{
    Q_OBJECT
public:
    // video may be null; it is not owned.
    kespCQtAVScreenShotService(QImage picture, QString folder, kespIVideo* video);
    ~kespCQtAVScreenShotService() override;

    // The full path to write instead of the stamped name.
    void setFileName(QString fileName);
    // The file written by the last save; empty before or after a failure.
    QString getSavedFile() const { return m_savedFile; }

    // Pictures folder + "/kespScreenShots", created when missing.
    static QString defaultFolder();

    // Saves on a thread of its own that ends and deletes itself with the
    // saver; done (optional) runs in context's thread with the result.
    static void saveInBackground(QImage picture, QString folder, kespIVideo* video, QObject* context = nullptr,
                                 std::function<void(bool ok, QString path)> done = {});

signals:
    // After every save, failed or not: whether the file was written, and
    // its path (empty on failure).
    void finishedSignal(bool ok, QString path);

public slots:
    bool saveScreenShot();

private:
    QString stampedName() const;
    // Creates path exclusively and writes the picture into it; a file it
    // could not finish is removed again.
    bool writeNewFile(const QString& path);

    QImage m_picture;
    QString m_folder;
    QString m_fileName;
    QString m_videoBaseName;
    QString m_savedFile;
};

#endif // KESPCQTAVSCREENSHOTSERVICE_H
