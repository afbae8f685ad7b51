/*
 * Draws without a window into a framebuffer object that belongs to a private OpenGL context. The
 * constructor builds context, render target and paint device; render() then makes the context
 * current, binds the target and runs the derived class's hooks, either directly or through the
 * event that update() posts. resize() swaps the target for one of the new size, and
 * grabFramebuffer() or swapBuffers() carry the pixels out. render(), resize() and
 * grabFramebuffer() share m_mutex, which is not recursive, so initializeGL() and paintGL() must
 * not call them.
 */
#include "OpenGlOffscreenSurface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QExposeEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_0>
#include <QOpenGLPaintDevice>
#include <QResizeEvent>
#include <QScreen>

#include <stdexcept>

#include "kespCLogService.h"

namespace {
const char* NOT_READY = "OpenGlOffscreenSurface::makeCurrent() - Window not yet properly initialized!";
} // namespace

OpenGlOffscreenSurface::OpenGlOffscreenSurface(QScreen* targetScreen, const QSize& size)
    : QOffscreenSurface(targetScreen)
    , m_initialized(false)
    , m_initializedGL(false)
    , m_updatePending(false)
    , m_context(nullptr)
    , m_functions(nullptr)
    , m_functions_3_0(nullptr)
    , m_paintDevice(nullptr)
    , m_fbo(nullptr)
    , m_resolvedFbo(nullptr)
    , m_size(size)
{
    setFormat(QSurfaceFormat::defaultFormat());
    create();
    // An exception out of a constructor would take the derived object with
    // it before it could say why; the surface stays invalid instead.
    try {
        initializeInternal();
    } catch (const std::exception& e) {
        kespCLogService log;
        log.createMessage(kespILogService::FATAL,
                          QStringLiteral("OpenGL für das Zeichnen im Hintergrund nicht verfügbar: ")
                              + QString::fromUtf8(e.what()));
    }
}

OpenGlOffscreenSurface::~OpenGlOffscreenSurface()
{
    // Framebuffer objects can be deleted in GL just while their context is current. When this
    // branch runs it leaves null pointers behind, so the deletes further down do nothing.
    if (m_context && m_context->makeCurrent(this)) {
        releaseFramebuffers();
        delete m_paintDevice;
        m_paintDevice = nullptr;
        m_context->doneCurrent();
    }
    // Without a current context the GL objects cannot be freed any more;
    // the context's destruction releases them with it.
    delete m_fbo;
    delete m_resolvedFbo;
    delete m_paintDevice;
    // The context is a QObject child of this surface, but it goes first, while the surface it was
    // current on still exists; deleting it also takes it off the child list, so it is not deleted
    // twice.
    delete m_context;
    destroy();
}

void OpenGlOffscreenSurface::releaseFramebuffers()
{
    for (QOpenGLFramebufferObject** fbo : {&m_fbo, &m_resolvedFbo}) {
        if (*fbo) {
            (*fbo)->release();
            delete *fbo;
            *fbo = nullptr;
        }
    }
}

void OpenGlOffscreenSurface::initializeInternal()
{
    // The exchange lets one caller through; render() calls this before each frame and normally
    // returns here.
    if (m_initialized.exchange(true))
        return;
    m_context = new QOpenGLContext(this);
    m_context->setFormat(format());
    if (!m_context->create() || !m_context->makeCurrent(this)) {
        // Taking the flag back lets a later render() try again to make a context.
        m_initialized = false;
        delete m_context;
        m_context = nullptr;
        throw std::runtime_error("Failed to create OpenGL context!");
    }
    m_functions = m_context->functions();
    m_functions->initializeOpenGLFunctions();
    // Null when the context cannot supply the 3.0 functions; the blit and the read-back test for
    // that.
    m_functions_3_0 = m_context->versionFunctions<QOpenGLFunctions_3_0>();
    if (m_functions_3_0)
        m_functions_3_0->initializeOpenGLFunctions();
    recreateFBOAndPaintDevice();
}

void OpenGlOffscreenSurface::recreateFBOAndPaintDevice()
{
    // An unchanged size keeps the framebuffer with its contents. Otherwise the old one is deleted
    // first, so pointers from getFramebufferObject() and handles taken before a resize are no
    // longer usable.
    if (m_context && (!m_fbo || m_fbo->size() != m_size)) {
        m_context->makeCurrent(this);
        releaseFramebuffers();
        QOpenGLFramebufferObjectFormat fboFormat;
        fboFormat.setSamples(0);
        m_fbo = new QOpenGLFramebufferObject(m_size, fboFormat);
        if (!m_fbo->isValid()) {
            delete m_fbo;
            m_fbo = nullptr;
            throw std::runtime_error("OpenGlOffscreenSurface::recreateFbo() - Failed to create background FBO!");
        }
        m_fbo->bind();
        // New framebuffer storage has undefined contents until it is cleared.
        m_functions->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        m_fbo->release();

        if (fboFormat.samples() > 0) {
            fboFormat.setAttachment(QOpenGLFramebufferObject::NoAttachment);
            fboFormat.setSamples(0);
            m_resolvedFbo = new QOpenGLFramebufferObject(m_size, fboFormat);
            if (!m_resolvedFbo->isValid()) {
                delete m_resolvedFbo;
                m_resolvedFbo = nullptr;
                throw std::runtime_error("OpenGlOffscreenSurface::recreateFbo() - Failed to create resolve FBO!");
            }
            m_resolvedFbo->bind();
            m_functions->glClear(GL_COLOR_BUFFER_BIT);
            m_resolvedFbo->release();
        }
    }
    if (!m_paintDevice)
        m_paintDevice = new QOpenGLPaintDevice();
    // The paint device survives a resize and merely learns the new size, so its pointer stays
    // valid for callers.
    if (m_paintDevice->size() != m_size)
        m_paintDevice->setSize(m_size);
}

bool OpenGlOffscreenSurface::isValid() const
{
    // The flag alone is not enough: it is set before the context exists and stays set when the
    // framebuffer could not be made.
    return m_initialized && m_context && m_fbo;
}

QOpenGLContext* OpenGlOffscreenSurface::context() const
{
    return m_context;
}

QOpenGLFunctions* OpenGlOffscreenSurface::functions() const
{
    return m_functions;
}

QOpenGLFramebufferObject* OpenGlOffscreenSurface::getFramebufferObject() const
{
    return m_fbo;
}

QOpenGLPaintDevice* OpenGlOffscreenSurface::getPaintDevice() const
{
    return m_paintDevice;
}

QSize OpenGlOffscreenSurface::bufferSize() const
{
    return m_size;
}

unsigned int OpenGlOffscreenSurface::framebufferObjectHandle() const
{
    return m_fbo ? m_fbo->handle() : 0;
}

void OpenGlOffscreenSurface::bindFramebuffer(unsigned int handle)
{
    // Handle 0 stands for the context's own default framebuffer.
    m_functions->glBindFramebuffer(GL_FRAMEBUFFER, handle ? handle : m_context->defaultFramebufferObject());
}

void OpenGlOffscreenSurface::bindFramebufferObject()
{
    if (m_fbo)
        m_fbo->bind();
    else if (m_context)
        bindFramebuffer(0);
}

void OpenGlOffscreenSurface::checkReady() const
{
    if (!isValid())
        throw std::runtime_error(NOT_READY);
}

void OpenGlOffscreenSurface::makeCurrent()
{
    makeCurrentInternal();
}

void OpenGlOffscreenSurface::makeCurrentInternal()
{
    checkReady();
    m_context->makeCurrent(this);
}

void OpenGlOffscreenSurface::doneCurrent()
{
    if (m_context)
        m_context->doneCurrent();
}

void OpenGlOffscreenSurface::resize(const QSize& newSize)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Throws on an invalid surface before m_size is touched.
        makeCurrentInternal();
        m_size = newSize;
        recreateFBOAndPaintDevice();
    }
    // Runs after the lock is released, so the hook may call methods that lock; the context is
    // still current.
    resizeGL(m_size.width(), m_size.height());
}

void OpenGlOffscreenSurface::resize(int w, int h)
{
    resize(QSize(w, h));
}

void OpenGlOffscreenSurface::update()
{
    // postEvent() may be called from other threads and takes ownership of the event. The flag
    // falls at the end of render(), so a call made while a queued render is painting posts
    // nothing.
    if (!m_updatePending.exchange(true))
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

void OpenGlOffscreenSurface::render()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    initializeInternal();
    if (!m_initializedGL) {
        // Set before the hook runs, so a hook that throws is not run a second time.
        m_initializedGL = true;
        initializeGL();
    }
    // Made current again because the hook may have changed the current context; an invalid surface
    // throws here, before paintGL().
    makeCurrentInternal();
    bindFramebufferObject();
    paintGL();
    doneCurrent();
    m_updatePending = false;
}

bool OpenGlOffscreenSurface::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
        render();
        return true;
    case QEvent::UpdateLater:
        update();
        return true;
    default:
        return QOffscreenSurface::event(event);
    }
}

void OpenGlOffscreenSurface::exposeEvent(QExposeEvent*)
{
    render();
}

void OpenGlOffscreenSurface::resizeEvent(QResizeEvent* event)
{
    resize(event->size());
    emit resized();
}

QImage OpenGlOffscreenSurface::grabFramebuffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    makeCurrentInternal();
    // glReadPixels cannot read a multisampled framebuffer, so such a target is copied into the
    // single-sample one first. m_fbo is not null here, since makeCurrentInternal() has checked it.
    if (m_fbo->format().samples() == 0 || !m_resolvedFbo)
        return grabFramebufferInternal(m_fbo);

    blitRenderTarget(m_resolvedFbo->handle(), GL_COLOR_BUFFER_BIT, 0,
                     "OpenGlOffscreenSurface::grabFramebuffer() - OpenGL error");
    return grabFramebufferInternal(m_resolvedFbo);
}

void OpenGlOffscreenSurface::blitRenderTarget(unsigned int target, unsigned int mask, unsigned int boundAfter,
                                              const char* errorMessage)
{
    if (m_functions_3_0) {
        m_functions_3_0->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo->handle());
        m_functions_3_0->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        // Source and destination rectangles are equal, so nothing is scaled; GL accepts just
        // GL_NEAREST when depth or stencil are in the mask.
        m_functions_3_0->glBlitFramebuffer(0, 0, m_size.width(), m_size.height(), 0, 0, m_size.width(),
                                           m_size.height(), mask, GL_NEAREST);
        m_functions_3_0->glBindFramebuffer(GL_FRAMEBUFFER, boundAfter);
    } else {
        bindFramebuffer(target);
        bindFramebuffer(m_fbo->handle());
    }
    const GLenum error = m_functions->glGetError();
    if (error != GL_NO_ERROR)
        qDebug() << errorMessage << error;
}

QImage OpenGlOffscreenSurface::grabFramebufferInternal(QOpenGLFramebufferObject* fbo)
{
    QImage image;
    const GLuint handle = fbo->handle() ? fbo->handle() : m_context->defaultFramebufferObject();
    m_functions->glBindFramebuffer(GL_READ_FRAMEBUFFER, handle);
    if (m_functions_3_0)
        m_functions_3_0->glReadBuffer(GL_COLOR_ATTACHMENT0);
    const GLenum internalFormat = fbo->format().internalTextureFormat();
    const QSize size = fbo->size();
    switch (internalFormat) {
    case GL_RGBA:
    case GL_RGBA8:
        // Four bytes per pixel in the order R, G, B, A match this QImage format, and its rows have
        // no padding, which suits GL's default pack alignment of 4.
        image = QImage(size, QImage::Format_RGBA8888_Premultiplied);
        m_functions->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        break;
    case GL_BGRA:
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_functions->glReadPixels(0, 0, size.width(), size.height(), GL_BGRA, GL_UNSIGNED_BYTE, image.bits());
        break;
    // An unknown format leaves the image null, and the caller receives a null QImage.
    default:
        qDebug() << "OpenGlOffscreenSurface::grabFramebuffer() - Unsupported framebuffer format" << internalFormat
                 << "!";
        break;
    }
    bindFramebufferObject();
    // OpenGL rows run from the bottom up.
    return image.mirrored(false, true);
}

void OpenGlOffscreenSurface::swapBuffers()
{
    swapBuffersInternal();
    emit frameSwapped();
}

void OpenGlOffscreenSurface::swapBuffersInternal()
{
    makeCurrentInternal();
    m_functions->glFlush();
    // Leaves m_fbo bound afterwards, so drawing can go on in the render target.
    blitRenderTarget(m_context->defaultFramebufferObject(),
                     GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, m_fbo->handle(),
                     "OpenGlOffscreenSurface::swapBuffersInternal() - OpenGL error");
    m_context->swapBuffers(this);
}
