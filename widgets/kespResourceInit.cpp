/*
 * Registers the embedded pictures, or does nothing when built without KESP_HAVE_RESOURCES.
 */
#include "kespResourceInit.h"

#ifdef KESP_HAVE_RESOURCES
#include "kespResources.h"
#endif

void kespEnsureResources()
{
#ifdef KESP_HAVE_RESOURCES
    kespInitResources();
#endif
}
