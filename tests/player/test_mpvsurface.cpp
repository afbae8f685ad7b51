// The render widget's own behaviour: the refused render context, the time
// and category overlays, the drawing overlay with its delete button and the
// throttle switch, and the mouse relay.
#include "kespCDrawingAnimation.h"
#include "kespCPushButton.h"
#include "kespCmpvCore.h"
#include "kespCmpvLogoPainter.h"
#include "kespTestSupport.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

const int kWait = 20000;

// Builds the drawing through its XML form, with start and end in milliseconds. Equal values give a
// still, different ones an animation; the tests rely on that split. The scene is twice the video
// in each direction, 640x480 against 320x240.
std::unique_ptr<kespCDrawingAnimation> makeAnimation(qint64 start, qint64 end)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("kespDrawingAnimation"));
    e.setAttribute(QStringLiteral("start"), QString::number(start));
    e.setAttribute(QStringLiteral("end"), QString::number(end));
    e.setAttribute(QStringLiteral("scene_w"), 640);
    e.setAttribute(QStringLiteral("scene_h"), 480);
    e.setAttribute(QStringLiteral("video_w"), 320);
    e.setAttribute(QStringLiteral("video_h"), 240);
    doc.appendChild(e);
    return std::make_unique<kespCDrawingAnimation>(e, nullptr);
}

// Pixels of the top-left time text: bright ones over the black frame.
int brightPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    // QRect's bottom and right belong to the area, hence <=. QRect(8, 2, 200, 24) covers x 8 to
    // 207 and y 2 to 25. The area counts in image pixels and must lie inside the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 128)
                ++n;
    return n;
}

} // namespace

// One facade and one render widget serve all tests, which run in the order of the slots below.
// Overlay settings, durations and the position therefore carry over from one test to the next, so
// a test sets the switches it depends on first and puts back those that would disturb a later one.
// No file is loaded: time reaches the widget through its setters or through setPosition(), and
// results are read from its text getters, its button or the grabbed framebuffer.
class TestMpvSurface : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void refusedRenderContextKeepsLogo();
    void timeTextRegeneration_data();
    void timeTextRegeneration();
    void timeTextFormat();
    void playlistTimeFromOutside();
    void categories();
    void timeTextPainted();
    void drawingShownInItsSpan_data();
    void drawingShownInItsSpan();
    void deleteButtonAndThrottle();
    void mouseRelayedThroughFacade();
    void windowScreenshot();

private:
    void setPosition(qint64 ms);
    QWidget* m_host = nullptr;
    kespCmpvObject* m_cmpv = nullptr;
    // Borrowed from the facade, and valid only as long as the facade lives.
    kespCmpvGlWidget* m_gl = nullptr;
};

void TestMpvSurface::initTestCase()
{
    m_host = new QWidget;
    m_host->resize(640, 480);
    auto* layout = new QVBoxLayout(m_host);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cmpv = new kespCmpvObject(nullptr, QStringLiteral("kespMPVplayer"));
    m_cmpv->blockingSetMpvOptionVariant(QStringLiteral("ao"), QStringLiteral("null"));
    // The test sets the position itself.
    disconnect(m_cmpv->controller(), &kespCmpvController::mpvPropertyChanged, m_cmpv, nullptr);
    m_cmpv->setHostWidget(m_host);
    m_cmpv->setWidgetType(Helpers::GlHostedMpvWidget);
    m_gl = dynamic_cast<kespCmpvGlWidget*>(m_cmpv->getMpvGlWidget());
    // A failure here ends initTestCase(), and Qt Test then skips the tests, so none of them has to
    // check the pointer again.
    QVERIFY(m_gl);
    layout->addWidget(m_gl);
    // Qt sets up an OpenGL widget only once it is shown; waiting for the render context before
    // this would run into the timeout.
    m_host->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_gl->hasRenderContext(), kWait);
    // The video path without a file: libmpv paints black, the overlays go on top.
    m_gl->setDrawLogo(false);
}

void TestMpvSurface::cleanupTestCase()
{
    // The facade goes first and takes the render widget out of the host with it, so the host has
    // only itself and its layout left to delete.
    delete m_cmpv;
    delete m_host;
}

// Calls the facade's receiver by name, as a position report in seconds. The extra quarter
// millisecond keeps floating point from losing one on the way back: 4999 becomes 4.99925 s, which
// is 4999 ms again whether cut or rounded. The direct call has updated the cache on return. A
// failed check leaves only this helper; the calling test goes on.
void TestMpvSurface::setPosition(qint64 ms)
{
    QVERIFY(QMetaObject::invokeMethod(m_cmpv, "ctrl_mpvPropertyChanged", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("time-pos")), Q_ARG(QVariant, (ms + 0.25) / 1000.0)));
    QCOMPARE(m_cmpv->getCurrentPlayBackTime(), ms);
}

void TestMpvSurface::refusedRenderContextKeepsLogo()
{
    // A widget without a libmpv client cannot get a render context: it says
    // so and keeps its logo instead of ending the process.
    kespCmpvGlWidget orphan(nullptr);
    // The spy has to stand before show(), which sets off the attempt to get a context.
    QSignalSpy failed(&orphan, &kespCmpvGlWidget::renderContextFailed);
    orphan.resize(200, 150);
    orphan.show();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWait);
    QVERIFY(!orphan.hasRenderContext());
    // Switching the logo off must have no effect without a render context. No logo image was set,
    // so even the centre pixel, (100, 75) of 200x150, has the background colour.
    orphan.setDrawLogo(false);
    orphan.setLogoBackground(Qt::darkCyan);
    const QImage image = orphan.grabFramebuffer();
    QCOMPARE(image.pixelColor(100, 75), QColor(Qt::darkCyan));
}

void TestMpvSurface::timeTextRegeneration_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("drawTime");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("regenerated");
    // 1500 and 1700 both lie in second 1, so the shown text would not change; 2100 in the next row
    // lies in second 2.
    QTest::newRow("same second") << 1500 << 1700 << true << 750000 << false;
    QTest::newRow("next second") << 1700 << 2100 << true << 750000 << true;
    // Both times lie in second 0, yet a rebuild is expected: the text has to appear at the very
    // start, before a second has passed.
    QTest::newRow("first second") << 200 << 400 << true << 750000 << true;
    QTest::newRow("time drawing off") << 1700 << 2100 << false << 750000 << false;
    QTest::newRow("no duration") << 1700 << 2100 << true << 0 << false;
    QTest::newRow("negative time") << 1700 << -1000 << true << 750000 << false;
}

void TestMpvSurface::timeTextRegeneration()
{
    QFETCH(int, previous);
    QFETCH(int, time);
    QFETCH(bool, drawTime);
    QFETCH(int, duration);
    QFETCH(bool, regenerated);
    // Playlist drawing would leave the text to the outside and stop every rebuild, so it goes off
    // first.
    m_gl->enablePlaylistTimeDrawing(false);
    m_gl->setPlaylistDuration(0);
    m_gl->setDrawVideoTime(drawTime);
    m_gl->setDuration(duration);
    // The previous time is set before the marker, so that a rebuild it causes cannot wipe the
    // marker out.
    m_gl->setCurrentTime(previous);
    // A marker text shows whether the next call rebuilt the text.
    m_gl->showPlaylistDurationOverlay(QStringLiteral("marker"));
    m_gl->setCurrentTime(time);
    QCOMPARE(m_gl->timeText() != QLatin1String("marker"), regenerated);
}

void TestMpvSurface::timeTextFormat()
{
    m_gl->enablePlaylistTimeDrawing(false);
    m_gl->setDrawVideoTime(true);
    m_gl->setPlaylistDuration(0);
    m_gl->setDuration(750000);
    m_gl->setCurrentTime(65000);
    // 65000 ms are 1 min 5 s, and 750000 ms are 12 min 30 s.
    QCOMPARE(m_gl->timeText(), QStringLiteral("0:01:05 | 0:12:30"));
    // A playlist duration above 0 takes the place of the file's duration, and the text follows at
    // once, without a new time.
    m_gl->setPlaylistDuration(3600000);
    QCOMPARE(m_gl->timeText(), QStringLiteral("0:01:05 | 1:00:00"));
    m_gl->setDrawVideoTime(false);
    QVERIFY(m_gl->timeText().isEmpty());
}

void TestMpvSurface::playlistTimeFromOutside()
{
    m_gl->setDrawVideoTime(true);
    m_gl->setDuration(750000);
    m_gl->setCurrentTime(65000);
    m_gl->enablePlaylistTimeDrawing(true);
    QVERIFY(m_gl->timeText().isEmpty());
    // While the text comes from outside, neither a new time nor a new duration may write one.
    m_gl->setCurrentTime(70000);
    m_gl->setDuration(10);
    m_gl->setPlaylistDuration(20);
    QVERIFY(m_gl->timeText().isEmpty());
    m_gl->showPlaylistDurationOverlay(QStringLiteral("Szene 2 von 5"));
    QCOMPARE(m_gl->timeText(), QStringLiteral("Szene 2 von 5"));
    m_gl->enablePlaylistTimeDrawing(false);
}

void TestMpvSurface::categories()
{
    m_gl->showCategoryOverlay({QStringLiteral("  Angriff "), QStringLiteral("Tor")});
    // Names are trimmed, and each one ends with a line break, the last included.
    QCOMPARE(m_gl->categoryText(), QStringLiteral("Angriff\nTor\n"));
    m_gl->showCategoryOverlay({});
    QVERIFY(m_gl->categoryText().isEmpty());
}

void TestMpvSurface::timeTextPainted()
{
    const QRect area(8, 2, 200, 24);
    m_gl->enablePlaylistTimeDrawing(false);
    m_gl->setDrawVideoTime(false);
    // With both texts off the area must be fully dark, otherwise the count further down would
    // prove nothing.
    QCOMPARE(brightPixels(m_gl->grabFramebuffer(), area), 0);
    m_gl->setDrawVideoTime(true);
    m_gl->setPlaylistDuration(0);
    m_gl->setDuration(750000);
    m_gl->setCurrentTime(500);
    QVERIFY(!m_gl->timeText().isEmpty());
    // A low bound instead of an exact count, since the number of bright pixels depends on font and
    // smoothing.
    QVERIFY(brightPixels(m_gl->grabFramebuffer(), area) > 20);
    m_gl->setDrawVideoTime(false);

    // The category text stands at the top right.
    const QRect right(640 - 300, 5, 289, 40);
    m_gl->showCategoryOverlay({QStringLiteral("Angriff")});
    QVERIFY(brightPixels(m_gl->grabFramebuffer(), right) > 20);
    m_gl->setDrawCategories(false);
    QCOMPARE(brightPixels(m_gl->grabFramebuffer(), right), 0);
    // Switched on again for the tests that follow.
    m_gl->setDrawCategories(true);
    m_gl->showCategoryOverlay({});
}

void TestMpvSurface::drawingShownInItsSpan_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("shown");
    // An animation is shown from start to end with both ends included: 5000 and 8000 count, 4999
    // and 8001 do not.
    QTest::newRow("animated, before") << qint64(5000) << qint64(8000) << qint64(4999) << false;
    QTest::newRow("animated, start") << qint64(5000) << qint64(8000) << qint64(5000) << true;
    QTest::newRow("animated, end") << qint64(5000) << qint64(8000) << qint64(8000) << true;
    QTest::newRow("animated, after") << qint64(5000) << qint64(8000) << qint64(8001) << false;
    // A still has no length, so it is shown while the position is less than 50 ms away on either
    // side: 2951 to 3049 for 3000.
    QTest::newRow("still, 49 before") << qint64(3000) << qint64(3000) << qint64(2951) << true;
    QTest::newRow("still, 49 after") << qint64(3000) << qint64(3000) << qint64(3049) << true;
    QTest::newRow("still, 50 after") << qint64(3000) << qint64(3000) << qint64(3050) << false;
    QTest::newRow("still, 50 before") << qint64(3000) << qint64(3000) << qint64(2950) << false;
}

void TestMpvSurface::drawingShownInItsSpan()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(qint64, position);
    QFETCH(bool, shown);
    auto animation = makeAnimation(start, end);
    QCOMPARE(animation->isAnimation(), start != end);
    m_gl->setAnimation(animation.get());
    setPosition(position);
    // Grabbing paints at once, so the button is checked against the new position without waiting
    // for the event loop.
    m_gl->grabFramebuffer();
    QCOMPARE(m_gl->deleteButton()->isVisible(), shown);
    // The widget was given a bare pointer, so it is detached before the animation is destroyed.
    // This also hides the button without another paint.
    m_gl->setAnimation(nullptr);
    QVERIFY(!m_gl->deleteButton()->isVisible());
}

void TestMpvSurface::deleteButtonAndThrottle()
{
    auto still = makeAnimation(3000, 3000);
    m_gl->setAnimation(still.get());
    // A still keeps the normal 83 ms between position reports, about 12 a second; an animation
    // needs 33 ms, about 30 a second, to move smoothly.
    QCOMPARE(m_cmpv->notificationInterval, 83);

    auto animation = makeAnimation(5000, 8000);
    m_gl->setAnimation(animation.get());
    QCOMPARE(m_cmpv->notificationInterval, 33);
    // The button sits in the top-right corner.
    QCOMPARE(m_gl->deleteButton()->x(), m_gl->width() - m_gl->deleteButton()->width() - 5);
    setPosition(6000);
    m_gl->grabFramebuffer();
    QVERIFY(m_gl->deleteButton()->isVisible());

    QList<kespCDrawingAnimation*> deleted;
    connect(m_gl, &kespCmpvGlWidget::sig_deleteAnimation, this,
            [&](kespCDrawingAnimation* a) { deleted.append(a); });
    QTest::mouseClick(m_gl->deleteButton(), Qt::LeftButton);
    QCOMPARE(deleted.count(), 1);
    // The signal only hands out the pointer; the animation still belongs to this test.
    QCOMPARE(deleted.first(), animation.get());
    // With the animation gone, the widget itself sets the facade back to the slower rate.
    QCOMPARE(m_cmpv->notificationInterval, 83);
    QVERIFY(!m_gl->deleteButton()->isVisible());
    QMetaObject::invokeMethod(m_gl, "on_deleteAnimation"); // a second press: nothing left to delete
    QCOMPARE(deleted.count(), 1);
}

void TestMpvSurface::mouseRelayedThroughFacade()
{
    QSignalSpy press(m_cmpv, &kespCmpvObject::mousePress);
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
    QCOMPARE(press.count(), 1);
    // The facade passes on the position in the render widget's own coordinates.
    QCOMPARE(press.first().at(0).toInt(), 120);
    QCOMPARE(press.first().at(1).toInt(), 80);
}

void TestMpvSurface::windowScreenshot()
{
    QTemporaryDir dir;
    const QString wanted = dir.path() + "/fenster.png";
    m_cmpv->screenshot(wanted, Helpers::WindowRender);
    const QImage first(wanted);
    // The picture has the size in device pixels, which differs from the widget's size on a scaled
    // screen.
    QCOMPARE(first.size(), m_gl->size() * m_gl->devicePixelRatio());
    // A second one goes beside the first.
    m_cmpv->screenshot(wanted, Helpers::WindowRender);
    QVERIFY(QFileInfo::exists(dir.path() + "/fenster_1.png"));
}

KESP_TEST_MAIN(TestMpvSurface)
#include "test_mpvsurface.moc"
