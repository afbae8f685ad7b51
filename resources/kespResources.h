#ifndef KESPRESOURCES_H
#define KESPRESOURCES_H

// Registers the application's compiled-in pictures (icons, pressed icons,
// court and ball pictures). They live in a static library, whose resource
// initialiser the linker would otherwise drop, so every user of a
// resource path calls this before loading a picture. Safe to call any
// number of times, from any thread.
void kespInitResources();

#endif // KESPRESOURCES_H
