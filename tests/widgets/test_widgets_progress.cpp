#include "ProgressCircle.h"
#include "kespIConstants.h"
#include "kespTestSupport.h"
#include "widgetTestHelpers.h"

#include <QElapsedTimer>
#include <QtMath>

namespace {
// The picture of a 200 x 200 circle.
// The revolving segment is held at half a turn: from nine o'clock 36 degrees
// on toward the bottom, that is 234 to 270 degrees clockwise from twelve.
QImage picture(ProgressCircle& circle)
{
    circle.resize(200, 200);
    circle.setProperty("infiniteAnimationValue", 0.5);
    return circle.grab().toImage();
}

// The colour on the middle of the ring (between inner disc and outline) at
// an angle measured clockwise from twelve o'clock.
QColor ringColor(const QImage& image, double degrees)
{
    const double radius = 99 * 0.8; // inner disc 0.6, outer circle 1.0
    const double a = qDegreesToRadians(degrees);
    const int x = qRound(100 + radius * qSin(a));
    const int y = qRound(100 - radius * qCos(a));
    return image.pixelColor(x, y);
}

bool underSpinner(double degrees)
{
    return degrees > 228 && degrees < 276;
}

// Under the segment a ring point is its colour veiled in translucent white.
QColor veiled(QColor c)
{
    return QColor((c.red() * 175 + 255 * 80) / 255, (c.green() * 175 + 255 * 80) / 255, (c.blue() * 175 + 255 * 80) / 255);
}

// The box of the dark pixels inside the white inner disc: the percentage.
QRect textBox(const QImage& image)
{
    QRect box;
    for (int y = 100 - 50; y <= 100 + 50; ++y)
        for (int x = 100 - 50; x <= 100 + 50; ++x)
            if ((x - 100) * (x - 100) + (y - 100) * (y - 100) <= 50 * 50 && qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool looksLike(QColor seen, QColor expected)
{
    return colorDistance(seen, expected) <= 12;
}
} // namespace

class TestProgressCircle : public QObject
{
    Q_OBJECT
private slots:
    void newCircle();
    void clamps();
    void valueSignals();
    void ringIsProportional_data();
    void ringIsProportional();
    void percentageText();
    void colourChangesTheKeyNotThePicture();
    void automodeKeepsThePace();
    void automodeAtZeroDoesNothing();
    void autoIncrementStopsOneShortOf200();
    void fixedIncrementCountsTo100AndStops();
    void fixedIncrementRestartRewinds();
    void infiniteModeSwellsAndShrinks();
};

void TestProgressCircle::newCircle()
{
    ProgressCircle circle;
    QCOMPARE(circle.value(), 0);
    QCOMPARE(circle.maximum(), 0);
    QCOMPARE(circle.innerRadius(), 0.6);
    QCOMPARE(circle.outerRadius(), 1.0);
    QCOMPARE(circle.color(), QColor(110, 190, 235));
    QCOMPARE(circle.minimumSize(), QSize(100, 100));

    // Grey disc, white inner disc, no sector.
    const QImage image = picture(circle);
    for (double angle : {45.0, 135.0, 200.0, 315.0})
        QVERIFY2(looksLike(ringColor(image, angle), COLOR_KESPLIGHTGRAY), qPrintable(QString::number(angle)));
    QVERIFY(looksLike(ringColor(image, 252), veiled(COLOR_KESPLIGHTGRAY)));
    QCOMPARE(image.pixelColor(100, 60), QColor(Qt::white));
}

void TestProgressCircle::clamps()
{
    ProgressCircle circle;
    QSignalSpy values(&circle, &ProgressCircle::valueChanged);
    QSignalSpy maxima(&circle, &ProgressCircle::maximumChanged);
    circle.setMaximum(-5);
    QCOMPARE(circle.maximum(), 0);
    circle.setValue(-3);
    QCOMPARE(circle.value(), 0);
    QCOMPARE(values.count(), 0);
    QCOMPARE(maxima.count(), 0);

    circle.setInnerRadius(1.5);
    QCOMPARE(circle.innerRadius(), 1.0);
    circle.setOuterRadius(-0.2);
    QCOMPARE(circle.outerRadius(), 0.0);

    circle.setMaximum(3);
    circle.setValue(10);
    QCOMPARE(circle.value(), 10); // not limited by the maximum
    circle.setValue(-1);
    QCOMPARE(circle.value(), 0);
}

void TestProgressCircle::valueSignals()
{
    ProgressCircle circle;
    QSignalSpy values(&circle, &ProgressCircle::valueChanged);
    QSignalSpy maxima(&circle, &ProgressCircle::maximumChanged);
    circle.setMaximum(100);
    circle.setMaximum(100);
    QCOMPARE(maxima.count(), 1);
    circle.setValue(50);
    circle.setValue(50);
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 50);
    QCOMPARE(circle.visibleValue(), 50);
}

void TestProgressCircle::ringIsProportional_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shot");

    QTest::newRow("0 percent") << 100 << 0 << "progress_0";
    QTest::newRow("50 percent") << 100 << 50 << "progress_50";
    QTest::newRow("100 percent") << 100 << 100 << "progress_100";
    QTest::newRow("150 percent is a full ring") << 100 << 150 << "progress_150";
    QTest::newRow("one of three") << 3 << 1 << "progress_33";
}

void TestProgressCircle::ringIsProportional()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, shot);

    ProgressCircle circle;
    circle.setMaximum(maximum);
    circle.setValue(value);
    const QImage image = picture(circle);
    saveShot(&circle, shot);

    const double filled = 360.0 * qMin(value, maximum) / maximum;
    for (double angle = 10; angle < 360; angle += 20) {
        if (qAbs(angle - filled) < 6 || underSpinner(angle))
            continue;
        const QColor expected = angle < filled ? COLOR_KESPDARKBLUE : COLOR_KESPLIGHTGRAY;
        const QColor seen = ringColor(image, angle);
        QVERIFY2(looksLike(seen, expected),
                 qPrintable(QStringLiteral("%1 degrees: %2").arg(angle).arg(seen.name())));
    }
    // Nothing dark blue at twelve o'clock when nothing is done.
    if (value == 0)
        QVERIFY(looksLike(image.pixelColor(100, 8), COLOR_KESPLIGHTGRAY));
    // The inner disc stays white around the text, the corners transparent.
    QCOMPARE(image.pixelColor(100, 50), QColor(Qt::white));
    QCOMPARE(image.pixelColor(1, 1).alpha() == 0 || image.pixelColor(1, 1) == circle.palette().window().color(), true);
}

void TestProgressCircle::percentageText()
{
    auto textOf = [](int maximum, int value) {
        ProgressCircle circle;
        circle.setMaximum(maximum);
        circle.setValue(value);
        return textBox(picture(circle));
    };
    // No maximum, no text; a text centred in the disc otherwise, drawn
    // smaller from 100 % on so that three digits fit.
    QVERIFY(textOf(0, 0).isEmpty());
    QVERIFY(textOf(0, 5).isEmpty());
    const QRect half = textOf(100, 50);
    const QRect full = textOf(100, 100);
    const QRect over = textOf(100, 150);
    QVERIFY(!half.isEmpty() && !full.isEmpty() && !over.isEmpty());
    QVERIFY(qAbs(half.center().x() - 100) <= 3 && qAbs(half.center().y() - 100) <= 3);
    QVERIFY2(full.height() < half.height(), qPrintable(QStringLiteral("%1 %2").arg(full.height()).arg(half.height())));
    QCOMPARE(over.height(), full.height());
}

void TestProgressCircle::colourChangesTheKeyNotThePicture()
{
    ProgressCircle a;
    ProgressCircle b;
    for (ProgressCircle* circle : {&a, &b}) {
        circle->setMaximum(100);
        circle->setValue(30);
        // Hold the spinner still so both pictures are comparable.
        circle->setProperty("infiniteAnimationValue", 0.5);
    }
    b.setColor(QColor(10, 20, 30));
    QCOMPARE(b.color(), QColor(10, 20, 30));
    a.resize(120, 120);
    b.resize(120, 120);
    const QImage first = a.grab().toImage();
    const QImage second = b.grab().toImage();
    QCOMPARE(first, second);
}

void TestProgressCircle::automodeKeepsThePace()
{
    ProgressCircle circle;
    circle.setMaximum(1000);
    QElapsedTimer sinceFirstValue;
    circle.setValue(1);
    sinceFirstValue.start();
    QTest::qWait(400);
    circle.setValue(5);
    const qint64 before = sinceFirstValue.elapsed();
    circle.startAutomode();
    const qint64 after = sinceFirstValue.elapsed();
    // Twice the mean step time since the first value (400 ms / 5 * 2 = 160 ms
    // on an idle machine); the wait may take longer on a loaded one.
    const int interval = circle.stepInterval();
    QVERIFY2(interval >= before * 2 / 5 - 1 && interval <= (after + 1) * 2 / 5,
             qPrintable(QStringLiteral("%1 ms after %2..%3 ms").arg(interval).arg(before).arg(after)));
    QVERIFY(interval >= 160 - 1);
    QTRY_VERIFY_WITH_TIMEOUT(circle.value() >= 6, 10000);
}

void TestProgressCircle::automodeAtZeroDoesNothing()
{
    ProgressCircle circle;
    circle.setMaximum(10);
    circle.startAutomode();
    QCOMPARE(circle.stepInterval(), -1);
    QTest::qWait(50);
    QCOMPARE(circle.value(), 0);
}

void TestProgressCircle::autoIncrementStopsOneShortOf200()
{
    ProgressCircle circle;
    QSignalSpy maxima(&circle, &ProgressCircle::maximumChanged);
    circle.startAutoIncrementation(1000);
    QCOMPARE(circle.maximum(), 200);
    QCOMPARE(maxima.count(), 1);
    QCOMPARE(maxima.at(0).at(0).toInt(), 200);
    QCOMPARE(circle.stepInterval(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(circle.value(), 199, 10000);
    QTest::qWait(100);
    QCOMPARE(circle.value(), 199);
}

void TestProgressCircle::fixedIncrementCountsTo100AndStops()
{
    ProgressCircle circle;
    circle.startFixedIncrementation(500);
    QCOMPARE(circle.maximum(), 100);
    QCOMPARE(circle.stepInterval(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(circle.value(), 100, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(circle.stepInterval(), -1, 2000);
    // The spinner stopped where it was.
    const double spinner = circle.infiniteAnimationValue();
    QTest::qWait(100);
    QCOMPARE(circle.infiniteAnimationValue(), spinner);
}

void TestProgressCircle::fixedIncrementRestartRewinds()
{
    ProgressCircle circle;
    circle.startFixedIncrementation(2000);
    QTRY_VERIFY_WITH_TIMEOUT(circle.value() >= 40, 10000);
    QSignalSpy values(&circle, &ProgressCircle::valueChanged);
    circle.startFixedIncrementation(2000);
    QVERIFY(circle.value() < 40);
    QTRY_VERIFY_WITH_TIMEOUT(circle.value() >= 3, 2000);
    // One step per tick: the count rises by one each time.
    for (int i = 1; i < values.count(); ++i)
        QCOMPARE(values.at(i).at(0).toInt(), values.at(i - 1).at(0).toInt() + 1);
}

void TestProgressCircle::infiniteModeSwellsAndShrinks()
{
    ProgressCircle circle;
    circle.setMaximum(3);
    QSignalSpy values(&circle, &ProgressCircle::valueChanged);
    circle.startInfiniteMode();
    QCOMPARE(circle.maximum(), 100);
    QCOMPARE(circle.stepInterval(), 25);

    // Drive the steps by hand over a small range (no event runs in between,
    // so the timer cannot interfere) to see the turn at both ends.
    circle.setMaximum(3);
    values.clear();
    for (int i = 0; i < 8; ++i)
        QVERIFY(QMetaObject::invokeMethod(&circle, "incrementDecrementValue"));
    QList<int> seen;
    for (const QList<QVariant>& v : values)
        seen << v.at(0).toInt();
    QCOMPARE(seen, (QList<int>{1, 2, 3, 2, 1, 0, 1, 2}));

    // No text and no revolving segment in this mode.
    circle.setMaximum(100);
    circle.setValue(0);
    const QImage image = picture(circle);
    saveShot(&circle, QStringLiteral("progress_infinite"));
    for (double angle = 10; angle < 360; angle += 20)
        QVERIFY2(looksLike(ringColor(image, angle), COLOR_KESPLIGHTGRAY),
                 qPrintable(QStringLiteral("%1: %2").arg(angle).arg(ringColor(image, angle).name())));
}

KESP_TEST_MAIN(TestProgressCircle)
#include "test_widgets_progress.moc"
