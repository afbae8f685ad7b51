/*
 * Carries the old callback-shaped drawing functions over libmpv's render API. A context pairs an
 * mpv handle with a renderer that exists only between kesp_opengl_cb_init_gl and
 * kesp_opengl_cb_uninit_gl; outside that span drawing and flip reports answer
 * MPV_ERROR_UNINITIALIZED. New-frame notices pass through a static relay, which shares a mutex
 * with the function that swaps the callback.
 */
#include "kespMpvOpenGLCb.h"

#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <mutex>

struct kesp_opengl_cb_context
{
    // Borrowed: nothing here destroys the handle.
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    std::mutex callbackLock; // the update callback runs on a libmpv thread
    kesp_opengl_cb_update_fn callback = nullptr;
    void* callbackCtx = nullptr;
};

// Runs the callback with the lock held, so a callback that sets a new callback on the same context
// would deadlock.
static void kespOpenGLCbUpdate(void* data)
{
    auto* ctx = static_cast<kesp_opengl_cb_context*>(data);
    std::lock_guard<std::mutex> lock(ctx->callbackLock);
    if (ctx->callback)
        ctx->callback(ctx->callbackCtx);
}

kesp_opengl_cb_context* kesp_opengl_cb_get_context(mpv_handle* mpv)
{
    if (!mpv)
        return nullptr;
    auto* ctx = new kesp_opengl_cb_context;
    ctx->mpv = mpv;
    return ctx;
}

void kesp_opengl_cb_set_update_callback(kesp_opengl_cb_context* ctx, kesp_opengl_cb_update_fn callback,
                                        void* callback_ctx)
{
    if (!ctx)
        return;
    // Waits for a running callback to finish, so after this returns the previous callback_ctx is
    // no longer used and its owner may go.
    std::lock_guard<std::mutex> lock(ctx->callbackLock);
    ctx->callback = callback;
    ctx->callbackCtx = callback_ctx;
}

int kesp_opengl_cb_init_gl(kesp_opengl_cb_context* ctx, const char* exts,
                           kesp_opengl_cb_get_proc_address_fn get_proc_address, void* get_proc_address_ctx)
{
    if (!ctx)
        return MPV_ERROR_INVALID_PARAMETER;
    if (ctx->render)
        return MPV_ERROR_INVALID_PARAMETER; // already initialised, as the old interface answered
    // libmpv 0.35 takes no extension list any more.
    (void)exts;
    mpv_opengl_init_params glInit{get_proc_address, get_proc_address_ctx};
    // A writable array, because the parameter's data field is a plain void* that a string literal
    // does not convert to.
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[]{{MPV_RENDER_PARAM_API_TYPE, apiType},
                              {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    const int result = mpv_render_context_create(&ctx->render, ctx->mpv, params);
    if (result < 0) {
        ctx->render = nullptr;
        return result;
    }
    mpv_render_context_set_update_callback(ctx->render, &kespOpenGLCbUpdate, ctx);
    return 0;
}

int kesp_opengl_cb_draw(kesp_opengl_cb_context* ctx, int fbo, int w, int h)
{
    if (!ctx || !ctx->render)
        return MPV_ERROR_UNINITIALIZED;
    // The sign of h only selects the flip: h = -720 gives a target height of 720 with flip 1, h =
    // 720 the same height with flip 0.
    mpv_opengl_fbo target{fbo, w, h < 0 ? -h : h, 0};
    int flip = h < 0 ? 1 : 0;
    mpv_render_param params[]{{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                              {MPV_RENDER_PARAM_FLIP_Y, &flip},
                              {MPV_RENDER_PARAM_INVALID, nullptr}};
    return mpv_render_context_render(ctx->render, params);
}

int kesp_opengl_cb_report_flip(kesp_opengl_cb_context* ctx, int64_t time)
{
    (void)time;
    if (!ctx || !ctx->render)
        return MPV_ERROR_UNINITIALIZED;
    mpv_render_context_report_swap(ctx->render);
    return 0;
}

int kesp_opengl_cb_uninit_gl(kesp_opengl_cb_context* ctx)
{
    if (!ctx)
        return MPV_ERROR_INVALID_PARAMETER;
    if (ctx->render) {
        mpv_render_context_set_update_callback(ctx->render, nullptr, nullptr);
        mpv_render_context_free(ctx->render);
        // Null makes a second call do nothing and lets kesp_opengl_cb_init_gl create a renderer
        // again.
        ctx->render = nullptr;
    }
    return 0;
}

void kesp_opengl_cb_free(kesp_opengl_cb_context* ctx)
{
    if (!ctx)
        return;
    // The renderer goes first, since its update callback holds ctx as its data.
    kesp_opengl_cb_uninit_gl(ctx);
    delete ctx;
}
