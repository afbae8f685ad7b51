#ifndef OPENGLOFFSCREENSURFACE_H
#define OPENGLOFFSCREENSURFACE_H

#include <QImage>
#include <QOffscreenSurface>
#include <QSize>

#include <atomic>
#include <mutex>

class QEvent;
class QExposeEvent;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLFunctions;
class QOpenGLFunctions_3_0;
class QOpenGLPaintDevice;
class QResizeEvent;
class QScreen;

// A window-less OpenGL drawing target: its own context, one framebuffer
// object to render into, a paint device so that QPainter can draw into it,
// and a read-back of the result into a QImage. A derived class supplies the
// three drawing hooks, as it would for an OpenGL widget.
//
// Failures are thrown as std::runtime_error carrying the message text. The
// constructor is the exception: a surface whose context cannot be made is
// left invalid (isValid() false, logged), so that a derived object can still
// be constructed and report the failure through its own results; every later
// operation that needs the context then throws.
class OpenGlOffscreenSurface : public QOffscreenSurface
{
    Q_OBJECT
public:
    // A null screen means the primary screen.
    OpenGlOffscreenSurface(QScreen* targetScreen = nullptr, const QSize& size = QSize(1, 1));
    ~OpenGlOffscreenSurface() override;

    OpenGlOffscreenSurface(const OpenGlOffscreenSurface&) = delete;
    OpenGlOffscreenSurface& operator=(const OpenGlOffscreenSurface&) = delete;

    // Initialised, with a context and a render target.
    bool isValid() const;

    QOpenGLContext* context() const;
    QOpenGLFunctions* functions() const;
    QOpenGLFramebufferObject* getFramebufferObject() const;
    QOpenGLPaintDevice* getPaintDevice() const;
    QSize bufferSize() const;
    // The render target's GL handle; 0 without one.
    unsigned int framebufferObjectHandle() const;
    // Binds the render target, or the default framebuffer without one.
    void bindFramebufferObject();

    // Throw when the surface is not valid.
    void makeCurrent();
    void doneCurrent();

    // Keeps the render target at the same size, else recreates and clears
    // it; resizeGL() follows with the new size.
    void resize(const QSize& newSize);
    void resize(int w, int h);

    // The render target's pixels, row 0 at the top of the drawing.
    QImage grabFramebuffer();
    // Copies the render target to the context's default framebuffer and
    // swaps; emits frameSwapped().
    void swapBuffers();

    bool event(QEvent* event) override;

signals:
    void frameSwapped();
    void resized();

public slots:
    // Queues one render; further calls before it runs add nothing.
    void update();
    // Renders now: initializeGL() the first time, then paintGL() with the
    // context current and the render target bound.
    void render();

protected:
    virtual void exposeEvent(QExposeEvent* event);
    virtual void resizeEvent(QResizeEvent* event);

    virtual void initializeGL() = 0;
    virtual void resizeGL(int width, int height) = 0;
    virtual void paintGL() = 0;

private:
    void initializeInternal();
    void recreateFBOAndPaintDevice();
    void checkReady() const;
    void makeCurrentInternal();
    QImage grabFramebufferInternal(QOpenGLFramebufferObject* fbo);
    void swapBuffersInternal();
    void bindFramebuffer(unsigned int handle);
    // Releases and deletes the render and resolve targets (context current).
    void releaseFramebuffers();
    // Copies the whole render target into the framebuffer target (a blit
    // with the 3.0 functions, else by binding), then binds boundAfter; a GL
    // error afterwards writes errorMessage and its number.
    void blitRenderTarget(unsigned int target, unsigned int mask, unsigned int boundAfter, const char* errorMessage);

    std::atomic_bool m_initialized;
    bool m_initializedGL;
    std::atomic_bool m_updatePending;
    std::mutex m_mutex;
    QOpenGLContext* m_context;
    QOpenGLFunctions* m_functions;
    QOpenGLFunctions_3_0* m_functions_3_0;
    QOpenGLPaintDevice* m_paintDevice;
    QOpenGLFramebufferObject* m_fbo;
    QOpenGLFramebufferObject* m_resolvedFbo;
    QSize m_size;
};

#endif // OPENGLOFFSCREENSURFACE_H
