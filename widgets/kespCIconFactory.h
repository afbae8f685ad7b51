#ifndef KESPCICONFACTORY_H
#define KESPCICONFACTORY_H

#include <QIcon>

#include "kespIIconFactory.h"

// The normal look: pictures from "://Resources/kespIcons/".
class kespCIconFactory : public kespIIconFactory
{
public:
    kespCIconFactory();
    ~kespCIconFactory() override;

    QPixmap* createIcon(IconType type) override;
    QString getIconDir() override;

    // The path in this factory's folder (the pressed factory's folder for it).
    QString getButtonIconFile(IconType type);
    QIcon getIcon(IconType type);

    // folder + file name of the type; an empty folder means the normal folder.
    // A number without a file logs a warning and yields the bare folder.
    static QString getIconFile(IconType type, QString folder);
};

#endif // KESPCICONFACTORY_H
