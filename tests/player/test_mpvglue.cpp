// Value glue of the playback core: QVariant <-> mpv_node, audio device
// records, one-shot callbacks and the logo geometry.
#include "kespCmpvCore.h"
#include "kespCmpvLogoPainter.h"
#include "kespMpvQt.h"
#include "kespTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

// Runs Qt Test cases that push values through the playback core's conversion and helper classes
// and compare what comes out with fixed expectations. Variants go into a NodeBuilder and are read
// back or checked for their node format, and device maps become AudioDevice objects. Callback,
// error code and logo painter are driven directly, with no player or visible window created here.
// Each slot builds its own objects and the class has no fields, so no case depends on another
// having run first.
class TestMpvGlue : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // renaming one means renaming the other.
    void nodeRoundTrip_data();
    void nodeRoundTrip();
    void nodeFormats_data();
    void nodeFormats();
    void audioDevice_data();
    void audioDevice();
    void audioDeviceListAndEquality();
    void callbackRunsOnceAndGoes();
    void errorCodeIsUserType();
    void logoRect_data();
    void logoRect();
    void logoFailures();
};

void TestMpvGlue::nodeRoundTrip_data()
{
    // Two columns are needed because the trip may change the type: an int returns as qlonglong and
    // a QStringList as a QVariantList, since a node has one integer format and one array format.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("string") << QVariant(QStringLiteral("Grün ä")) << QVariant(QStringLiteral("Grün ä"));
    QTest::newRow("bool") << QVariant(true) << QVariant(true);
    QTest::newRow("int") << QVariant(42) << QVariant(qlonglong(42));
    // 1 << 40 does not fit into 32 bits, so this row fails if the value is narrowed anywhere on
    // the way.
    QTest::newRow("int64") << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
    QTest::newRow("double") << QVariant(1.25) << QVariant(1.25);
    QTest::newRow("string list") << QVariant(QStringList{"loadfile", "/a b.mp4"})
                                 << QVariant(QVariantList{"loadfile", "/a b.mp4"});
    // Conversion has to recurse: the int 1 inside the map inside the list must also come back as
    // qlonglong.
    QTest::newRow("nested") << QVariant(QVariantList{"seek", 1.5, QVariantMap{{"k", 1}}})
                            << QVariant(QVariantList{"seek", 1.5, QVariantMap{{"k", qlonglong(1)}}});
    QTest::newRow("empty list") << QVariant(QVariantList()) << QVariant(QVariantList());
    QTest::newRow("invalid") << QVariant() << QVariant();
}

void TestMpvGlue::nodeRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    kespMpv::NodeBuilder node(value);
    const QVariant back = kespMpv::nodeToVariant(node.node());
    // The type is compared separately because QVariant equality may convert between numeric types,
    // so int 42 and qlonglong 42 would count as equal.
    QCOMPARE(back.userType(), expected.userType());
    QCOMPARE(back, expected);
}

void TestMpvGlue::nodeFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("format");
    // Pins the format chosen for each kind of variant. Narrow types are widened, so unsigned 7
    // becomes INT64 and float 0.5 becomes DOUBLE, while a QUrl is passed on as text.
    QTest::newRow("text") << QVariant(QStringLiteral("x")) << int(MPV_FORMAT_STRING);
    QTest::newRow("flag") << QVariant(false) << int(MPV_FORMAT_FLAG);
    QTest::newRow("uint") << QVariant(7u) << int(MPV_FORMAT_INT64);
    QTest::newRow("float") << QVariant(0.5f) << int(MPV_FORMAT_DOUBLE);
    QTest::newRow("map") << QVariant(QVariantMap{{"a", "b"}}) << int(MPV_FORMAT_NODE_MAP);
    QTest::newRow("list") << QVariant(QVariantList{1}) << int(MPV_FORMAT_NODE_ARRAY);
    QTest::newRow("url as text") << QVariant(QUrl("file:///x")) << int(MPV_FORMAT_STRING);
    QTest::newRow("invalid") << QVariant() << int(MPV_FORMAT_NONE);
}

void TestMpvGlue::nodeFormats()
{
    QFETCH(QVariant, value);
    QFETCH(int, format);
    kespMpv::NodeBuilder node(value);
    QCOMPARE(int(node.node()->format), format);
}

void TestMpvGlue::audioDevice_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("name");
    // The bracketed part of the display string is the name up to its first slash; deviceName()
    // keeps the name whole.
    QTest::newRow("driver and id") << QVariantMap{{"name", "coreaudio/AppleUSB:1"}, {"description", "USB Audio"}}
                                   << "[coreaudio] USB Audio"
                                   << "coreaudio/AppleUSB:1";
    QTest::newRow("no slash") << QVariantMap{{"name", "auto"}, {"description", "Autoselect device"}}
                              << "[auto] Autoselect device"
                              << "auto";
    // Nothing stands before the first slash, so the brackets stay empty. Splitting at the last
    // slash would give "/dev" instead.
    QTest::newRow("leading slash") << QVariantMap{{"name", "/dev/dsp"}, {"description", "OSS"}} << "[] OSS"
                                   << "/dev/dsp";
    // Missing keys yield the placeholders "null" and "-", unlike a default-constructed
    // AudioDevice, whose name is empty.
    QTest::newRow("empty map") << QVariantMap() << "[null] -"
                               << "null";
}

void TestMpvGlue::audioDevice()
{
    QFETCH(QVariantMap, entry);
    QFETCH(QString, display);
    QFETCH(QString, name);
    const AudioDevice device(entry);
    QCOMPARE(device.displayString(), display);
    QCOMPARE(device.deviceName(), name);
}

void TestMpvGlue::audioDeviceListAndEquality()
{
    const QVariantList list{QVariantMap{{"name", "pulse/a"}, {"description", "A"}},
                            QVariantMap{{"name", "alsa/b"}, {"description", "B"}}};
    const QList<AudioDevice> devices = AudioDevice::listFromVList(list);
    QCOMPARE(devices.size(), 2);
    // The second entry is checked so that a list in the wrong order would be noticed.
    QCOMPARE(devices.at(1).displayString(), QStringLiteral("[alsa] B"));
    // Equal names are the same device whatever the description says.
    QVERIFY(AudioDevice(QVariantMap{{"name", "pulse/a"}, {"description", "other"}}) == devices.at(0));
    QVERIFY(!(devices.at(0) == devices.at(1)));
    QVERIFY(AudioDevice().deviceName().isEmpty());
}

void TestMpvGlue::callbackRunsOnceAndGoes()
{
    int calls = 0;
    QVariant got;
    // The callback has no parent and is not deleted by this test. The QPointer turns null once the
    // object is destroyed, which makes its self-deletion observable.
    QPointer<kespCmpvCallback> cb = new kespCmpvCallback([&](QVariant v) {
        ++calls;
        got = v;
    });
    // A queued call only runs from the event loop, which the QTRY macros below keep spinning while
    // they wait.
    QMetaObject::invokeMethod(cb, "reply", Qt::QueuedConnection, Q_ARG(QVariant, QVariant(5)));
    QTRY_COMPARE(calls, 1);
    QCOMPARE(got, QVariant(5));
    // Waits instead of checking at once, since the deletion may need a further pass of the event
    // loop after the reply.
    QTRY_VERIFY(cb.isNull());
}

void TestMpvGlue::errorCodeIsUserType()
{
    const QVariant e = kespCmpvErrorCode::variant(MPV_ERROR_PROPERTY_UNAVAILABLE);
    // An id from QMetaType::User upwards marks a custom type, so an error cannot be confused with
    // an ordinary number such as the 1.0 tested below.
    QVERIFY(e.userType() >= int(QMetaType::User));
    QVERIFY(kespCmpvErrorCode::isError(e));
    QCOMPARE(kespCmpvErrorCode::errorOf(e), int(MPV_ERROR_PROPERTY_UNAVAILABLE));
    QCOMPARE(QMetaType::type("kespCmpvErrorCode"), e.userType());
    QVERIFY(!kespCmpvErrorCode::isError(QVariant(1.0)));
    // A default-constructed code holds 0, which is mpv's value for success.
    QCOMPARE(kespCmpvErrorCode().error(), 0);
}

void TestMpvGlue::logoRect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QRectF>("expected"); // in widget pixels, of the drawn picture
    // The drawn picture is half the logo rectangle: a 200 x 100 picture shows 100 x 50.
    QTest::newRow("small, centred") << QSize(200, 100) << QSize(1000, 500) << QRectF(450, 225, 100, 50);
    // 101 and 500 differ in parity: half a pixel down, nothing sideways.
    QTest::newRow("odd height") << QSize(300, 101) << QSize(1000, 500) << QRectF(425, 225.25, 150, 50.5);
    // Taller than the widget: scaled to its height first, aspect kept.
    QTest::newRow("tall") << QSize(100, 1000) << QSize(1000, 500) << QRectF(487.5, 125, 25, 250);
    // Wider than the widget: scaled to its width.
    QTest::newRow("wide") << QSize(2000, 100) << QSize(1000, 500) << QRectF(250, 237.5, 500, 25);
}

void TestMpvGlue::logoRect()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, widget);
    QFETCH(QRectF, expected);
    // The directory and its picture are removed when this goes out of scope, so it has to outlive
    // the loading below.
    QTemporaryDir dir;
    QImage image(picture, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QString file = dir.path() + "/logo.png";
    QVERIFY(image.save(file));

    kespCmpvLogoPainter painter;
    // The spy must be connected before the picture is set: the count is read right after
    // setLogoUrl(), without running the event loop, so the signal has to arrive during that call.
    QSignalSpy sizes(&painter, &kespCmpvLogoPainter::logoSize);
    painter.setLogoUrl(file);
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(sizes.first().first().toSize(), picture);
    // Called directly to hand over the widget size; the rectangle read next depends on both this
    // and the picture size.
    painter.resizeGL(widget.width(), widget.height());
    const QRectF r = painter.logoRect();
    // The quarter inset of the painting step, mapped from -1..1 to pixels.
    const QRectF drawn(r.x() + r.width() / 4, r.y() + r.height() / 4, r.width() / 2, r.height() / 2);
    // For the first row the logo rectangle is 0.4 wide and starts at x = -0.2. The inset gives x =
    // -0.1 and width 0.2, hence (-0.1 + 1) * 1000 / 2 = 450 and 0.2 * 1000 / 2 = 100 pixels.
    const QRectF pixels((drawn.x() + 1) * widget.width() / 2, (drawn.y() + 1) * widget.height() / 2,
                        drawn.width() * widget.width() / 2, drawn.height() * widget.height() / 2);
    // The tolerance absorbs rounding in the mapping yet is far smaller than the half pixel that
    // the "odd height" row looks for.
    QVERIFY2(qAbs(pixels.x() - expected.x()) < 0.01 && qAbs(pixels.y() - expected.y()) < 0.01
                 && qAbs(pixels.width() - expected.width()) < 0.01
                 && qAbs(pixels.height() - expected.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(pixels.x()).arg(pixels.y()).arg(pixels.width()).arg(pixels.height())));
}

void TestMpvGlue::logoFailures()
{
    kespCmpvLogoPainter painter;
    QVERIFY(painter.image().isNull()); // the default address names no resource
    QSignalSpy sizes(&painter, &kespCmpvLogoPainter::logoSize);
    painter.setLogoUrl(QStringLiteral("/nonexistent/logo.png"));
    // A picture that cannot be loaded still emits the signal, with 0 x 0 rather than the (-1, -1)
    // of an invalid QSize.
    QCOMPARE(sizes.first().first().toSize(), QSize(0, 0));
    // An invalid colour falls back to opaque black.
    painter.setLogoBackground(QColor());
    QCOMPARE(painter.background(), QColor(0, 0, 0, 255));
    painter.setLogoBackground(Qt::blue);
    QCOMPARE(painter.background(), QColor(Qt::blue));
    // An empty address selects the built-in default, and logoUrl() reports that default instead of
    // the empty string.
    painter.setLogoUrl(QString());
    QCOMPARE(painter.logoUrl(), QStringLiteral(":/images/bitmaps/blank-screen.png"));
}

// Q_OBJECT in a .cpp file needs its moc output included in the same file, after the class
// definition, as done below.
KESP_TEST_MAIN(TestMpvGlue)
#include "test_mpvglue.moc"
