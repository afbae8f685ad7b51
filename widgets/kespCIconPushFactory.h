#ifndef KESPCICONPUSHFACTORY_H
#define KESPCICONPUSHFACTORY_H

#include "kespCIconFactory.h"

// The look of a held button: the same file names in the "pressed/" folder.
class kespCIconPushFactory : public kespCIconFactory
{
public:
    kespCIconPushFactory();
    ~kespCIconPushFactory() override;

    QString getIconDir() override;
};

#endif // KESPCICONPUSHFACTORY_H
