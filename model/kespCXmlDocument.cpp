#include "kespCXmlDocument.h"

QDomDocument &kespCXmlDocument::document()
{
    // One per thread: the DOM classes are not safe to share between threads.
    static thread_local QDomDocument doc;
    return doc;
}
