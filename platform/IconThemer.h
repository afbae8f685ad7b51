#ifndef ICONTHEMER_H
#define ICONTHEMER_H

#include <QAbstractButton>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// Keeps the icons of registered buttons in step with the chosen icon source:
// a fallback folder of SVG files, a custom folder over it, or the desktop's
// icon theme. Folder texts are prefixes: an icon's file is folder + name +
// ".svg", so a folder text ends with its separator.
class IconThemer : public QObject
{
    Q_OBJECT

public:
    enum FolderMode : int {
        FallbackFolder = 0,  // the fallback folder only
        CustomFolder = 1,    // the custom folder where it holds the icon, else the fallback
        SystemFolder = 2     // the desktop theme, the fallback folder's file as its fallback
    };

    struct IconData
    {
        QPointer<QAbstractButton> button;  // not owned; a destroyed button is skipped
        QString iconName;
        QString iconChecked;  // empty: the same icon in both states
    };

    explicit IconThemer(QObject* parent = nullptr);

    // Registers a button; its icon is set by the next setIconFolders or toggle.
    void addIconData(const IconData& data);
    QIcon fetchIcon(const QString& name) const;
    void updateButton(const IconData& data);

public slots:
    void setIconFolders(IconThemer::FolderMode folderMode, QString fallbackFolder, QString customFolder);

private:
    QList<IconData> iconDataList;
    FolderMode folderMode = FallbackFolder;
    QString fallbackFolder;
    QString customFolder;
};

#endif // ICONTHEMER_H
