// The off-screen OpenGL surface on a real context (Mesa under Xvfb): what
// is painted comes back the right way up, a fresh or resized target is
// cleared, update requests are coalesced, and events it does not handle
// reach its base.
#include "OpenGlOffscreenSurface.h"
#include "kespTestSupport.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>

namespace {

// Paints a red block into the top-left quarter and counts the hook calls.
class PaintingSurface : public OpenGlOffscreenSurface
{
public:
    explicit PaintingSurface(const QSize& size)
        : OpenGlOffscreenSurface(nullptr, size)
    {
    }
    int initializeCalls = 0;
    int paintCalls = 0;
    QList<QSize> resizes;
    // When false, paintGL() only counts and opens no painter; the update test needs the number of
    // paints, not their pixels.
    bool paintBlock = true;
    int timerEvents = 0;

protected:
    // Reached only through QObject's own event handling.
    void timerEvent(QTimerEvent*) override { ++timerEvents; }
    void initializeGL() override { ++initializeCalls; }
    void resizeGL(int w, int h) override { resizes << QSize(w, h); }
    void paintGL() override
    {
        ++paintCalls;
        if (!paintBlock)
            return;
        QPainter painter(getPaintDevice());
        const QSize s = bufferSize();
        // A 64 x 48 buffer gets a 32 x 24 block and a 100 x 30 buffer gets 50 x 15; the sample
        // points in the tests follow from these sizes.
        painter.fillRect(QRect(0, 0, s.width() / 2, s.height() / 2), Qt::red);
    }
};

// Tells whether every byte is 0, that is, black and fully transparent. A null image has no rows
// and also gives true, so the tests compare the size first.
bool allZero(const QImage& image)
{
    // A fixed four bytes per pixel lets the loop compare raw bytes whatever format came in;
    // premultiplied, a pixel with alpha 0 has zero colour bytes too.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width() * 4; ++x)
            if (line[x] != 0)
                return false;
    }
    return true;
}

} // namespace

class TestAnimSurface : public QObject
{
    Q_OBJECT
private slots:
    void freshSurfaceIsClearAndTransparent();
    void paintingComesBackTopDown();
    void resizeKeepsOrRecreatesTheTarget();
    void updatesAreCoalesced();
    void otherEventsReachTheBase();
};

void TestAnimSurface::freshSurfaceIsClearAndTransparent()
{
    PaintingSurface surface(QSize(64, 48));
    QVERIFY(surface.isValid());
    QVERIFY(surface.getFramebufferObject());
    QCOMPARE(surface.getFramebufferObject()->format().samples(), 0);
    QCOMPARE(surface.getPaintDevice()->size(), QSize(64, 48));
    const QImage image = surface.grabFramebuffer();
    QCOMPARE(image.size(), QSize(64, 48));
    QVERIFY(allZero(image));
    // Building the surface and grabbing its picture must not run initializeGL(); that waits for
    // the first render().
    QCOMPARE(surface.initializeCalls, 0);
}

void TestAnimSurface::paintingComesBackTopDown()
{
    PaintingSurface surface(QSize(64, 48));
    surface.render();
    surface.render();
    QCOMPARE(surface.initializeCalls, 1);
    QCOMPARE(surface.paintCalls, 2);
    const QImage image = surface.grabFramebuffer();
    // With the rows upside down the 32 x 24 block would fill y 24 to 47, and (5, 44) would be red
    // instead of (5, 5).
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(image.pixelColor(60, 44).alpha(), 0);
    QCOMPARE(image.pixelColor(5, 44).alpha(), 0);   // bottom-left: not painted
    QCOMPARE(image.pixelColor(60, 5).alpha(), 0);   // top-right: not painted
}

void TestAnimSurface::resizeKeepsOrRecreatesTheTarget()
{
    PaintingSurface surface(QSize(64, 48));
    surface.render();
    QOpenGLFramebufferObject* before = surface.getFramebufferObject();

    surface.resize(QSize(64, 48));
    // The same size must keep the very same target object, and with it the red block painted
    // before.
    QCOMPARE(surface.getFramebufferObject(), before);
    QCOMPARE(surface.grabFramebuffer().pixelColor(5, 5), QColor(Qt::red));

    surface.resize(100, 30);
    QCOMPARE(surface.bufferSize(), QSize(100, 30));
    QCOMPARE(surface.getFramebufferObject()->size(), QSize(100, 30));
    QCOMPARE(surface.getPaintDevice()->size(), QSize(100, 30));
    // 64 x 48 is listed once although the surface was rendered and then resized at that size, so a
    // resize that changes nothing is not reported again.
    QCOMPARE(surface.resizes, QList<QSize>({QSize(64, 48), QSize(100, 30)}));
    const QImage cleared = surface.grabFramebuffer();
    QCOMPARE(cleared.size(), QSize(100, 30));
    QVERIFY(allZero(cleared));

    surface.render();
    const QImage painted = surface.grabFramebuffer();
    QCOMPARE(painted.pixelColor(45, 10), QColor(Qt::red));
    QCOMPARE(painted.pixelColor(55, 10).alpha(), 0);
}

void TestAnimSurface::updatesAreCoalesced()
{
    PaintingSurface surface(QSize(16, 16));
    surface.paintBlock = false;
    surface.update();
    surface.update();
    // postEvent() takes ownership, so the event must be on the heap. This request has to merge
    // with the two before it into one paint.
    QCoreApplication::postEvent(&surface, new QEvent(QEvent::UpdateLater));
    QCoreApplication::processEvents();
    QCOMPARE(surface.paintCalls, 1);
    // Once rendered, the next request is queued again.
    surface.update();
    QCoreApplication::processEvents();
    QCOMPARE(surface.paintCalls, 2);
}

void TestAnimSurface::otherEventsReachTheBase()
{
    PaintingSurface surface(QSize(16, 16));
    // sendEvent() delivers at once and does not take ownership, so this event can live on the
    // stack.
    QTimerEvent timer(1);
    QCoreApplication::sendEvent(&surface, &timer);
    QCOMPARE(surface.timerEvents, 1);
    QCOMPARE(surface.paintCalls, 0);
}

KESP_TEST_MAIN(TestAnimSurface)
#include "test_animsurface.moc"
