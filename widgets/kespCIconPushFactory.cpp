/*
 * Redirects the inherited path building to the pressed pictures by changing only the folder.
 */
#include "kespCIconPushFactory.h"

kespCIconPushFactory::kespCIconPushFactory() = default;
kespCIconPushFactory::~kespCIconPushFactory() = default;

QString kespCIconPushFactory::getIconDir()
{
    return QStringLiteral("://Resources/kespIcons/pressed/");
}
