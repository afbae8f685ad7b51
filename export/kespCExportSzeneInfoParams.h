#ifndef KESPCEXPORTSZENEINFOPARAMS_H
#define KESPCEXPORTSZENEINFOPARAMS_H

#include <QList>
#include <QString>
#include <QStringList>

class kespICategory;
class kespITagElement;
class kespCPlaylistTitle;

// Which information about a scene is burned into its exported clips (notes,
// title card, categories under chosen main categories, start time in the
// game video, running number), and the drawtext filter that draws it. Every
// text but the running number reaches ffmpeg through a file in the given
// folder, read without expansion, so no character of a note or a name can
// act on the filter.
class kespCExportSzeneInfoParams
{
public:
    // Takes ownership of the list object (not of the categories in it).
    kespCExportSzeneInfoParams(qint64 duration, bool withTitle, bool withNotes, bool withVideoTime, int sceneCount,
                               QList<kespICategory*>* catList);
    ~kespCExportSzeneInfoParams();

    kespCExportSzeneInfoParams(const kespCExportSzeneInfoParams&) = delete;
    kespCExportSzeneInfoParams& operator=(const kespCExportSzeneInfoParams&) = delete;

    qint64 getDuration() const { return duration; }
    bool showTitle() const { return withTitle; }
    bool showNotes() const { return withNotes; }
    bool showIterator() const { return withSceneNumber; }
    bool showVideoTime() const { return withVideoTime; }
    bool showCats() const;
    QList<kespICategory*>* getCatList() { return catList; }

    // Each writes one text file into the folder and remembers its filter
    // option; true when the text is to be drawn.
    bool createTitleFile(kespCPlaylistTitle* title, QString folder);
    bool createNotesFile(kespITagElement* tag, QString folder);
    bool createTimeFile(kespITagElement* tag, QString folder);
    bool createCatFile(kespITagElement* tag, QString folder);

    // Empty, or "-vf" and the filter graph. clipLength in ms, or -1 to show
    // the texts for the configured duration.
    QStringList getFFMPEGattributes(int sceneNumber, kespITagElement* tag, kespCPlaylistTitle* title, QString folder,
                                    qint64 clipLength, bool withFps);

    // "hh:mm:ss" of a start time; empty from 24 hours on.
    static QString toClockText(qint64 ms);

private:
    bool writeTextFile(const QString& folder, const QString& name, const QString& content, QString* option);

    QString textColor;
    qint64 duration;
    bool withTitle;
    bool withNotes;
    bool withSceneNumber;
    bool withVideoTime;
    int sceneCount;
    QList<kespICategory*>* catList;
    QString notesTextOption;
    QString titleTextOption;
    QString catTextOption;
    QString timeTextOption;
};

#endif // KESPCEXPORTSZENEINFOPARAMS_H
