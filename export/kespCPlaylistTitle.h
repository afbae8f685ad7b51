#ifndef KESPCPLAYLISTTITLE_H
#define KESPCPLAYLISTTITLE_H

#include <QObject>
#include <QString>
#include <QStringList>

// The title card of an export: two lines drawn for a time at the start of
// the export video, and the ffmpeg text filters that draw them.
class kespCPlaylistTitle : public QObject
{
public:
    kespCPlaylistTitle();
    kespCPlaylistTitle(QString mainTitle, QString subTitle, qint64 duration, QString color,
                       QString hOrientation, QString vOrientation, QString titleImagePath);
    ~kespCPlaylistTitle() override;

    QString getMainTitle() { return mainTitle; }
    void setMainTitle(QString value) { mainTitle = value; }
    QString getSubTitle() { return subTitle; }
    void setSubTitle(QString value) { subTitle = value; }
    qint64 getDuration() { return duration; }
    void setDuration(qint64 value) { duration = value; }
    QString getColor() { return color; }
    void setColor(QString value) { color = value; }
    QString getHorientation() { return hOrientation; }
    void setHOrientation(QString value) { hOrientation = value; }
    QString getVorientation() { return vOrientation; }
    void setVOrientation(QString value) { vOrientation = value; }
    QString getTitleImagePath() { return titleImagePath; }
    void setTitleImagePath(QString value) { titleImagePath = value; }

    bool isShowPlaylistTitle();

    // Writes "mainTitle.txt" and "subTitle.txt" (non-empty texts only) into
    // the folder, creating it when missing.
    bool createSubtitleFiles(QString folder);
    // A drawtext chain (no labels) that reads the text files of the folder.
    QString getTextFilterArguments(QString folder);
    // A whole ffmpeg argument list drawing the card over the start of input.
    QStringList getFFMPEGcommand(QString inputFile, QString outputFile);
    // "-t" seconds "-vf" filter, for callers that add input and output.
    QStringList getFFMPEGarguments();

    // Text for a drawtext "text" option: every character is drawn as typed
    // and none ends the value or the filter (used with expansion=none);
    // kespCSafePaths::escapeFilterText.
    static QString escapeDrawText(const QString &text);

private:
    QString xExpression() const;
    QString secondsValue() const;
    QString inlineTextFilter(int subtitleSize) const;

    QString mainTitle;
    QString subTitle;
    qint64 duration;
    QString color;
    QString hOrientation;
    QString vOrientation;
    QString titleImagePath;
};

#endif // KESPCPLAYLISTTITLE_H
