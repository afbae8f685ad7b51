#ifndef KESPMPVOPENGLCB_H
#define KESPMPVOPENGLCB_H

// The frame-drawing interface the earlier player was written against, in
// its old callback shape, carried by libmpv's render API (libmpv no longer
// has the callback interface itself). One context per mpv handle; all calls
// except the update callback run on the thread that owns the GL context.

#include <mpv/client.h>

#include <cstdint>

struct kesp_opengl_cb_context;

typedef void (*kesp_opengl_cb_update_fn)(void* cb_ctx);
typedef void* (*kesp_opengl_cb_get_proc_address_fn)(void* fn_ctx, const char* name);

// The video output the handle must use for this interface; set it after
// mpv_initialize and before a file is loaded.
#define KESP_OPENGL_CB_VO "libmpv"

// A context for the handle, or null for a null handle. Free it with
// kesp_opengl_cb_free after kesp_opengl_cb_uninit_gl and before the handle goes.
kesp_opengl_cb_context* kesp_opengl_cb_get_context(mpv_handle* mpv);

// Called from a libmpv thread whenever a new frame should be drawn.
void kesp_opengl_cb_set_update_callback(kesp_opengl_cb_context* ctx, kesp_opengl_cb_update_fn callback,
                                        void* callback_ctx);

// With the GL context current: creates the renderer. 0 or a libmpv error.
int kesp_opengl_cb_init_gl(kesp_opengl_cb_context* ctx, const char* exts,
                           kesp_opengl_cb_get_proc_address_fn get_proc_address, void* get_proc_address_ctx);

// Draws the current frame into the framebuffer fbo of w x |h| pixels; a
// negative h flips the picture vertically. 0 or a libmpv error.
int kesp_opengl_cb_draw(kesp_opengl_cb_context* ctx, int fbo, int w, int h);

// Tells libmpv that the drawn frame has been shown (time is ignored).
int kesp_opengl_cb_report_flip(kesp_opengl_cb_context* ctx, int64_t time);

// With the GL context current: frees the renderer. Safe to call twice.
int kesp_opengl_cb_uninit_gl(kesp_opengl_cb_context* ctx);

// Frees the context (and the renderer, if still there: make the GL context current).
void kesp_opengl_cb_free(kesp_opengl_cb_context* ctx);

#endif // KESPMPVOPENGLCB_H
