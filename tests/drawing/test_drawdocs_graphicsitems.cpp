/*
 * Paints single graphics items into transparent images and checks the pixels, or compares their
 * geometry with numbers worked out in the test. The items are a wavy line built backwards from its
 * end point, an arc with an open top, and an ellipse placed by its centre. paintItem makes the
 * picture, and columnPainted and paintedBounds reduce it to facts that tolerate soft edges. The
 * placement tests look at rectangles and transforms without painting. Each test builds its own
 * item, so none depends on another having run.
 */
#include "kespCGraphicsArcItem.h"
#include "kespCGraphicsEllipseItem.h"
#include "kespCGraphicsSnakeLine.h"
#include "drawitemsTestHelpers.h"
#include "kespTestSupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

namespace {
// Works without a scene: the item's own transform is put on the painter, so image pixels match
// scene coordinates, tilt included. Whatever falls outside size is cut off.
QImage paintItem(QGraphicsItem* item, const QSize& size = QSize(240, 120))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setTransform(item->sceneTransform());
    QStyleOptionGraphicsItem option;
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

// x must lie inside the image, as it goes to pixel() unchecked.
bool columnPainted(const QImage& image, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) > 0)
            return true;
    return false;
}

// Uniting a null rectangle with a pixel gives just that pixel, so the box starts at the first hit.
// With nothing painted it stays null, which snakeLineLength relies on.
QRect paintedBounds(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}
} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row.
// The class has Q_OBJECT inside a .cpp, hence the .moc include at the end.
class TestGraphicsItems : public QObject
{
    Q_OBJECT
private slots:
    void snakeLineLength_data();
    void snakeLineLength();
    void snakeLineFromFarAway();
    void snakeLineSolidAndDashed_data();
    void snakeLineSolidAndDashed();
    void arcPlacement_data();
    void arcPlacement();
    void arcPaintsOpenTopFadingToWhite();
    void arcColourKeepsAlpha200();
    void arcWithoutWidthStaysFinite();
    void ellipseByCentre_data();
    void ellipseByCentre();
};

// The rows sit just either side of the threshold: the first stroke alone reaches 17 px back, and a
// line must be 18 px long before it appears.
void TestGraphicsItems::snakeLineLength_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("painted");
    QTest::newRow("17.9 px draws nothing") << 17.9 << false;
    QTest::newRow("18 px draws one stroke") << 18.0 << true;
}

void TestGraphicsItems::snakeLineLength()
{
    QFETCH(double, length);
    QFETCH(bool, painted);
    kespCGraphicsSnakeLine line;
    line.setPen(QPen(Qt::red, 2));
    line.setLine(20, 60, 20 + length, 60);
    const QImage image = paintItem(&line);
    const QRect bounds = paintedBounds(image);
    QCOMPARE(!bounds.isNull(), painted);
    if (painted) {
        // One segment from the end point (38, 60) to the point 17 px before
        // it, 5 sin(3.4) to the side: n = (0, -1) for a line to the right.
        const QPointF last(38 - 17, 60 - 5 * std::sin(3.4));
        // The stroke runs from x = 21 to 38; the limits 18 and 40 leave room for the 2 px pen and
        // its soft edge. Since 5 sin(3.4) is about -1.28, the far end lies at y = 61.28, and the
        // next check probes (22, 61).
        QVERIFY2(bounds.left() >= 18 && bounds.right() <= 40, qPrintable(QString::number(bounds.left())));
        QVERIFY(qAlpha(image.pixel(last.toPoint() + QPoint(1, 0))) > 0);
        QVERIFY(qAlpha(image.pixel(37, 60)) > 0);
        QVERIFY(columnPainted(image, 30));
    }
}

// A start far beyond the picture: only the part of the wave next to the end
// point is walked, so painting stays quick and still shows that part.
void TestGraphicsItems::snakeLineFromFarAway()
{
    kespCGraphicsSnakeLine line;
    line.setPen(QPen(Qt::red, 2));
    // The full wave would have about a thousand million 1-px steps, so walking it all would break
    // the time limit below.
    line.setLine(-1e9, 60, 200, 60);
    QElapsedTimer clock;
    clock.start();
    const QImage image = paintItem(&line);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    // Column 5 lies 195 px back, well into the wave; column 190 is on the straight first stroke,
    // which covers 183 to 200.
    QVERIFY(columnPainted(image, 5));
    QVERIFY(columnPainted(image, 190));
}

void TestGraphicsItems::snakeLineSolidAndDashed_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("gaps");
    QTest::newRow("solid") << int(Qt::SolidLine) << false;
    QTest::newRow("dashed") << int(Qt::DashLine) << true;
}

void TestGraphicsItems::snakeLineSolidAndDashed()
{
    QFETCH(int, style);
    QFETCH(bool, gaps);
    kespCGraphicsSnakeLine line;
    line.setPen(QPen(QBrush(Qt::blue), 1, Qt::PenStyle(style)));
    line.setLine(10, 60, 210, 60);
    const QImage image = paintItem(&line);
    // The wave swings 5 px about the line.
    const QRect bounds = paintedBounds(image);
    // A swing of 5 px gives 55 to 65; two more pixels each way allow for pen and soft edges. The
    // height check then rules out a flat line.
    QVERIFY(bounds.top() >= 53 && bounds.bottom() <= 67);
    QVERIFY(bounds.height() >= 9);
    QVERIFY(bounds.right() <= 211);
    int emptyColumns = 0;
    // These 175 columns leave out the straight stroke, which begins at x = 193, and the ragged
    // start of the line. With half the steps missing, about 87 columns should be empty.
    for (int x = 15; x < 190; ++x)
        if (!columnPainted(image, x))
            ++emptyColumns;
    if (gaps) {
        // Five steps drawn, five left out: about half the columns are empty.
        QVERIFY2(emptyColumns > 60 && emptyColumns < 110, qPrintable(QString::number(emptyColumns)));
        // The first stroke from the end point is drawn.
        QVERIFY(columnPainted(image, 200));
    } else {
        QCOMPARE(emptyColumns, 0);
    }

    // Segment by segment: 17 px straight back from the end point, then 1-px
    // steps of the wave; a dashed pen draws steps 1-5, 11-15, ...
    drawitemsLineRecorder device;
    {
        // The recorder keeps the line segments themselves, so positions can be checked more finely
        // than pixels allow. The block ends the painter before the list is read.
        QPainter painter(&device);
        QStyleOptionGraphicsItem option;
        line.paint(&painter, &option, nullptr);
    }
    QList<QLineF> expected;
    QPointF previous(210, 60);
    // t is the distance back from the end point and k counts the steps. The solid pen gives 183
    // segments (t = 17 to 199), the dashed one 93: eighteen groups of five plus the last three.
    for (int t = 17, k = 0; t < 200; ++t, ++k) {
        const QPointF next(210 - t, 60 - 5 * std::sin(t / 5.0));
        if (!gaps || k % 10 < 5)
            expected << QLineF(previous, next);
        // Moves on even when a step is left out; otherwise the next dash would start at the end of
        // the last one and bridge the gap.
        previous = next;
    }
    // A mismatch leaves the test here, so the loop below cannot index past the shorter list.
    QCOMPARE(device.lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(QLineF(device.lines[i].p1(), expected[i].p1()).length() < 1e-6 &&
                     QLineF(device.lines[i].p2(), expected[i].p2()).length() < 1e-6,
                 qPrintable(QStringLiteral("segment %1").arg(i)));
}

void TestGraphicsItems::arcPlacement_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QRectF>("given");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("tilt");
    QTest::addColumn<int>("startAngle");
    QTest::addColumn<int>("spanAngle");
    // The ratio is 20 / 40 and the rectangle becomes a square of the width. x is 100 - 20 = 80,
    // while y ends 0.4 below the plain 80. Angles are in sixteenths of a degree: a span of 260
    // from 140 leaves 40 to 140 open, centred on the top.
    QTest::newRow("centred, half as high") << QPointF(100, 100) << QRectF(0, 0, 40, 20) << 0.5
                                           << QRectF(80, 80.4, 40, 40) << -45.0 << 140 * 16 << 260 * 16;
    QTest::newRow("no centre, square") << QPointF(0, 0) << QRectF(10, 20, 50, 50) << 1.0 << QRectF(10, 20, 50, 50)
                                       << 0.0 << 160 * 16 << 220 * 16;
    QTest::newRow("no centre takes the width only") << QPointF(0, 0) << QRectF(10, 20, 50, 25) << 0.5
                                                    << QRectF(10, 20, 50, 50) << -45.0 << 140 * 16 << 260 * 16;
    // -0.0 compares equal to 0.0, so it must count as unset too.
    QTest::newRow("minus zero is no centre") << QPointF(-0.0, 0) << QRectF(5, 6, 30, 30) << 1.0
                                             << QRectF(5, 6, 30, 30) << 0.0 << 160 * 16 << 220 * 16;
}

void TestGraphicsItems::arcPlacement()
{
    QFETCH(QPointF, centre);
    QFETCH(QRectF, given);
    QFETCH(double, ratio);
    QFETCH(QRectF, rect);
    QFETCH(double, tilt);
    QFETCH(int, startAngle);
    QFETCH(int, spanAngle);
    kespCGraphicsArcItem arc(0, 0, 10, 10);
    arc.setCenter(centre);
    arc.setRect(given.x(), given.y(), given.width(), given.height());
    QCOMPARE(arc.getRatio(), ratio);
    QVERIFY2(qAbs(arc.rect().x() - rect.x()) < 1e-9 && qAbs(arc.rect().y() - rect.y()) < 1e-9,
             qPrintable(QString("%1 %2").arg(arc.rect().x()).arg(arc.rect().y())));
    QCOMPARE(arc.rect().size(), rect.size());
    QCOMPARE(arc.startAngle(), startAngle);
    QCOMPARE(arc.spanAngle(), spanAngle);
    const QPointF c = arc.rect().center();
    QTransform expected;
    // Tilts about the horizontal axis through the square's centre: the last translate acts on
    // points first. With a tilt of 0 the steps cancel out.
    expected.translate(c.x(), c.y());
    expected.rotate(tilt, Qt::XAxis);
    expected.translate(-c.x(), -c.y());
    QCOMPARE(arc.transform(), expected);
}

void TestGraphicsItems::arcPaintsOpenTopFadingToWhite()
{
    kespCGraphicsArcItem arc(0, 0, 10, 10);
    arc.setColor(Qt::red);
    // The circle has its centre at (70, 60) and radius 50, so (70, 10) is its top, (21, 55) its
    // left edge and (70, 108) just inside its bottom.
    arc.setRect(20, 10, 100, 100); // upright: start 160, span 220 degrees
    const QImage image = paintItem(&arc, QSize(140, 130));
    // The upper 140 degrees stay open.
    QCOMPARE(qAlpha(image.pixel(70, 10)), 0);
    // The left side, in the upper part of the gradient, is red.
    const QColor left = QColor::fromRgba(image.pixel(21, 55));
    QVERIFY2(left.alpha() > 0 && left.red() > 150 && left.green() < 120, qPrintable(left.name(QColor::HexArgb)));
    // The bottom is almost white.
    const QColor bottom = QColor::fromRgba(image.pixel(70, 108));
    QVERIFY2(bottom.alpha() > 0 && bottom.green() > 150, qPrintable(bottom.name(QColor::HexArgb)));
}

void TestGraphicsItems::arcColourKeepsAlpha200()
{
    kespCGraphicsArcItem arc(0, 0, 10, 10);
    QCOMPARE(arc.getColor(), QColor(255, 255, 255, 200));
    arc.setColor(QColor(10, 20, 30));
    QCOMPARE(arc.getColor(), QColor(10, 20, 30, 200));
    // The alpha handed in, 5, is replaced by 200 as well.
    arc.setColor(QColor(10, 20, 30, 5));
    QCOMPARE(arc.getColor().alpha(), 200);
}

void TestGraphicsItems::arcWithoutWidthStaysFinite()
{
    kespCGraphicsArcItem arc(0, 0, 10, 10);
    arc.setCenter(QPointF(50, 50));
    // The ratio divides height by width, here 20 / 0; an infinity or NaN would spread into the
    // rectangle and the matrix.
    arc.setRect(0, 0, 0, 20);
    QVERIFY(std::isfinite(arc.rect().y()));
    const QTransform t = arc.transform();
    for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        QVERIFY(std::isfinite(v));
    arc.setRect(0, 0, 40, 0); // no height: flat, still finite
    QVERIFY(std::isfinite(arc.rect().y()));
    paintItem(&arc);
}

void TestGraphicsItems::ellipseByCentre_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("no centre") << QPointF(0, 0) << QRectF(10, 20, 40, 30);
    QTest::newRow("minus zero") << QPointF(-0.0, -0.0) << QRectF(10, 20, 40, 30);
    QTest::newRow("centred") << QPointF(100, 50) << QRectF(80, 35, 40, 30);
    // Only a centre with both coordinates zero counts as unset. Here x = 0 - 20 = -20 and y = 50 -
    // 15 = 35.
    QTest::newRow("only y set") << QPointF(0, 50) << QRectF(-20, 35, 40, 30);
}

void TestGraphicsItems::ellipseByCentre()
{
    QFETCH(QPointF, centre);
    QFETCH(QRectF, expected);
    kespCGraphicsEllipseItem ellipse;
    QVERIFY(ellipse.rect().isNull());
    QVERIFY(!ellipse.parentItem());
    ellipse.setCenter(centre);
    ellipse.setRect(10, 20, 40, 30);
    QCOMPARE(ellipse.rect(), expected);
}

KESP_TEST_MAIN(TestGraphicsItems)
#include "test_drawdocs_graphicsitems.moc"
