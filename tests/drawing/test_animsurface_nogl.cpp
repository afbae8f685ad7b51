// Without OpenGL (Qt's minimal platform has none): the surface is made but
// stays invalid and says so once in the log, every operation that needs the
// context throws, and the renderer answers false without leaving anything
// behind and without letting an exception out.
#include "OpenGlOffscreenSurface.h"
#include "kespCAnimationLineItem.h"
#include "kespCAnimationRenderer.h"
#include "kespCDrawingAnimation.h"
#include "kespIPathConfig.h"
#include "kespTestSupport.h"

#include <QApplication>

#include <memory>
#include <stdexcept>

namespace {

class PlainSurface : public OpenGlOffscreenSurface
{
public:
    PlainSurface()
        : OpenGlOffscreenSurface(nullptr, QSize(32, 32))
    {
    }

protected:
    void initializeGL() override {}
    void resizeGL(int, int) override {}
    void paintGL() override {}
};

const char* NOT_READY = "OpenGlOffscreenSurface::makeCurrent() - Window not yet properly initialized!";

template <typename F> QString thrown(F f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestAnimSurfaceNoGl : public QObject
{
    Q_OBJECT
private slots:
    void surfaceStaysInvalidAndThrows();
    void rendererAnswersFalseAndLeavesNothing();
};

void TestAnimSurfaceNoGl::surfaceStaysInvalidAndThrows()
{
    std::unique_ptr<PlainSurface> surface;
    const QByteArray log = kespCaptureStdout([&] { surface.reset(new PlainSurface()); });
    QVERIFY(log.contains("FATAL: OpenGL"));
    QVERIFY(log.contains("Failed to create OpenGL context!"));
    QVERIFY(!surface->isValid());
    QVERIFY(!surface->context());
    QVERIFY(!surface->getFramebufferObject());

    QCOMPARE(thrown([&] { surface->makeCurrent(); }), QString::fromLatin1(NOT_READY));
    QCOMPARE(thrown([&] { surface->grabFramebuffer(); }), QString::fromLatin1(NOT_READY));
    QCOMPARE(thrown([&] { surface->resize(64, 64); }), QString::fromLatin1(NOT_READY));
    // render() tries to make the context again before it gives up.
    QCOMPARE(thrown([&] { surface->render(); }), QStringLiteral("Failed to create OpenGL context!"));
    // Releasing a context that never was is harmless.
    surface->doneCurrent();
}

void TestAnimSurfaceNoGl::rendererAnswersFalseAndLeavesNothing()
{
    kespClipSpec spec;
    spec.seconds = 1.0;
    const QString clip = kespMakeClip(kespTestRoot() + QStringLiteral("/clips"), spec);
    QVERIFY(!clip.isEmpty());

    auto* arrow = new kespCAnimationLineItem(kespIAnimationObject::OBJ_ARROW);
    arrow->setStartPoint(QPointF(40, 120));
    arrow->setEndPoint(QPointF(140, 120));
    kespCDrawingAnimation animation(QSize(320, 240), QSize(320, 240), clip);
    animation.addObjectPosition(0, arrow);
    animation.addObjectPosition(500, arrow);
    delete arrow;

    const QString work = kespCStdTempFolderConfig::getInstance()->getPath();
    const QString targetFolder = kespTestRoot() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(targetFolder));
    const QStringList before = entries(work);
    bool result = true;
    bool rendered = true;
    {
        kespCAnimationRenderer renderer(&animation, targetFolder + QStringLiteral("/szene.mp4"), QString());
        result = renderer.executeRenderingProcess();
        // The frames step on its own, past the probes: the surface throws
        // inside, the step answers false.
        renderer.prepareAnimationFramePath();
        QVERIFY(renderer.getVideoFPS());
        QVERIFY(renderer.getVideoSize());
        rendered = renderer.renderAnimation();
    }
    QVERIFY(!result);
    QVERIFY(!rendered);
    QCOMPARE(entries(work), before);
    QVERIFY(entries(targetFolder).isEmpty());
}

int main(int argc, char** argv)
{
    kespIsolateTestEnvironment();
    // This platform offers no OpenGL at all, whatever display is around.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication app(argc, argv);
    TestAnimSurfaceNoGl tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_animsurface_nogl.moc"
