#include "IconThemer.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString svgFile(const QString& folder, const QString& name)
{
    return folder + name + QStringLiteral(".svg");
}
} // namespace

IconThemer::IconThemer(QObject* parent) : QObject(parent) {}

void IconThemer::addIconData(const IconData& data)
{
    iconDataList.append(data);
    if (!data.iconChecked.isEmpty() && data.button) {
        // The button is asked for its state, so the toggled value is not needed.
        connect(data.button.data(), &QAbstractButton::toggled, this, [this, data]() { updateButton(data); });
    }
}

QIcon IconThemer::fetchIcon(const QString& name) const
{
    switch (folderMode) {
    case CustomFolder: {
        // An empty custom folder text names no folder (not the working folder).
        const QString custom = svgFile(customFolder, name);
        if (!customFolder.isEmpty() && QDir(customFolder).exists() && QFileInfo(custom).isFile())
            return QIcon(custom);
        break;
    }
    case SystemFolder:
        return QIcon::fromTheme(name, QIcon(svgFile(fallbackFolder, name)));
    default:
        break;
    }
    return QIcon(svgFile(fallbackFolder, name));
}

void IconThemer::updateButton(const IconData& data)
{
    if (!data.button)
        return;
    const bool useChecked = data.button->isChecked() && !data.iconChecked.isEmpty();
    data.button->setIcon(fetchIcon(useChecked ? data.iconChecked : data.iconName));
}

void IconThemer::setIconFolders(IconThemer::FolderMode folderMode, QString fallbackFolder, QString customFolder)
{
    this->folderMode = folderMode;
    this->fallbackFolder = fallbackFolder;
    this->customFolder = customFolder;
    // A copy: a handler run by a new icon may register further buttons.
    const QList<IconData> entries = iconDataList;
    for (const IconData& data : entries)
        updateButton(data);
}
