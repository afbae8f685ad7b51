#ifndef KESPRESOURCEINIT_H
#define KESPRESOURCEINIT_H

// The pictures live in a static library; its resources are registered only
// once something asks for them. Every widget that shows a resource picture
// (directly or through a style sheet) calls this first. Idempotent.
void kespEnsureResources();

#endif // KESPRESOURCEINIT_H
