#include "kespResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must stand outside any namespace.
static void kespRegisterResourceBundle()
{
    Q_INIT_RESOURCE(kespResources);
}

void kespInitResources()
{
    static std::once_flag once;
    std::call_once(once, kespRegisterResourceBundle);
}
