/*
 * Checks the small conversion functions in Helpers: byte counts and seconds to text, seconds to
 * milliseconds, C-style date and time texts, number pairs, and rectangles stored as maps. Apart
 * from the rectangle test, the tests are table-driven: a slot ending in _data fills the rows, and
 * Qt Test runs the slot of the same base name once for each row. The rows concentrate on the
 * borders, such as the last value before a larger unit, rounding that carries over, NaN,
 * infinities and malformed text. Nothing is shared between tests, so they can run in any order.
 */
#include "Helpers.h"
#include "kespTestSupport.h"

#include <QApplication>

class TestMediaHelpers : public QObject
{
    Q_OBJECT
private slots:
    void sizeTexts_data();
    void sizeTexts();
    void timeTexts_data();
    void timeTexts();
    void millisecondCount_data();
    void millisecondCount();
    void dates_data();
    void dates();
    void times_data();
    void times();
    void pairs_data();
    void pairs();
    void rectangleMaps();
};

// The size is divided by the largest fitting unit up to GiB and written with three significant
// digits, while the exact count stays in brackets. So 1536 / 1024 gives 1.5, but 1023 no longer
// fits in three digits and turns into 1.02e+03.
void TestMediaHelpers::sizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "0 bytes";
    // A negative count stays in plain bytes instead of being scaled by its magnitude.
    QTest::newRow("negative") << qint64(-5) << "-5 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1 KiB (1024 bytes)";
    QTest::newRow("1536") << qint64(1536) << "1.5 KiB (1536 bytes)";
    QTest::newRow("exponent") << qint64(1023 * 1024) << "1.02e+03 KiB (1047552 bytes)";
    // The unit is chosen from the exact byte count, before rounding. One byte short of 1 MiB is
    // 1023.999 KiB and still reads as KiB.
    QTest::newRow("last KiB") << qint64(1048575) << "1.02e+03 KiB (1048575 bytes)";
    QTest::newRow("1 MiB") << qint64(1048576) << "1 MiB (1048576 bytes)";
    QTest::newRow("last MiB") << qint64(1073741823) << "1.02e+03 MiB (1073741823 bytes)";
    QTest::newRow("1 GiB") << qint64(1073741824) << "1 GiB (1073741824 bytes)";
    QTest::newRow("2.25 GiB") << qint64(2415919104) << "2.25 GiB (2415919104 bytes)";
    // GiB is the largest unit, so 5 TiB becomes 5120 GiB, written 5.12e+03. The leading qint64
    // keeps the product in 64 bits; plain int factors would overflow.
    QTest::newRow("TiB stays GiB") << qint64(5) * 1024 * 1073741824 << "5.12e+03 GiB (5497558138880 bytes)";
}

void TestMediaHelpers::sizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(Helpers::fileSizeToString(bytes), text);
}

// One row holds the same moment in all four formats. The two formats without hours drop them
// instead of adding them to the minutes, so 24 hours read as 00:00 there.
void TestMediaHelpers::timeTexts_data()
{
    QTest::addColumn<double>("seconds");
    // The full form writes the hour without padding, "1:02:05.500", while the hms form pads it to
    // two digits, "01:02:05".
    QTest::addColumn<QString>("full");      // toDateFormat and format 0
    QTest::addColumn<QString>("hms");       // format 1
    QTest::addColumn<QString>("msz");       // format 2
    QTest::addColumn<QString>("ms");        // format 3

    const double hour = 3600.0;
    // 3600 + 125.5 is 3725.5 seconds: 1 hour, 2 minutes and 5.5 seconds. The forms without
    // milliseconds cut the half second off and show 05, not 06.
    QTest::newRow("1:02:05.5") << hour + 125.5 << "1:02:05.500" << "01:02:05" << "02:05.500" << "02:05";
    QTest::newRow("zero") << 0.0 << "0:00:00.000" << "00:00:00" << "00:00.000" << "00:00";
    QTest::newRow("0.0004 rounds down") << 0.0004 << "0:00:00.000" << "00:00:00" << "00:00.000" << "00:00";
    QTest::newRow("0.0005 rounds up") << 0.0005 << "0:00:00.001" << "00:00:00" << "00:00.001" << "00:00";
    // Rounding to whole milliseconds has to come before the split into fields. 59999.6 ms becomes
    // 60000, which is one full minute; splitting first would leave 59 seconds and 1000 ms.
    QTest::newRow("59.9996 carries") << 59.9996 << "0:01:00.000" << "00:01:00" << "01:00.000" << "01:00";
    QTest::newRow("negative is zero") << -3.7 << "0:00:00.000" << "00:00:00" << "00:00.000" << "00:00";
    QTest::newRow("24 h not wrapped") << 24 * hour << "24:00:00.000" << "24:00:00" << "00:00.000" << "00:00";
    QTest::newRow("100 h 1 min") << 100 * hour + 61.25 << "100:01:01.250" << "100:01:01" << "01:01.250" << "01:01";
    // 1000 hours are 3,600,000,000 ms, more than a signed 32-bit integer can hold (2,147,483,647),
    // so the count must be 64 bits wide.
    QTest::newRow("past 32-bit ms") << 1000 * hour + 1.0 << "1000:00:01.000" << "1000:00:01" << "00:01.000"
                                    << "00:01";
    // NaN compares false with every number, so a test for "less than zero" alone would let it
    // through to the integer conversion.
    QTest::newRow("NaN is zero") << qQNaN() << "0:00:00.000" << "00:00:00" << "00:00.000" << "00:00";
    QTest::newRow("minus infinity is zero") << -qInf() << "0:00:00.000" << "00:00:00" << "00:00.000" << "00:00";
}

void TestMediaHelpers::timeTexts()
{
    QFETCH(double, seconds);
    QFETCH(QString, full);
    QFETCH(QString, hms);
    QFETCH(QString, msz);
    QFETCH(QString, ms);
    QCOMPARE(Helpers::toDateFormat(seconds), full);
    QCOMPARE(Helpers::toDateFormatFixed(seconds, Helpers::HoursMinsSecsMsecs), full);
    QCOMPARE(Helpers::toDateFormatFixed(seconds, Helpers::HoursMinsSecs), hms);
    QCOMPARE(Helpers::toDateFormatFixed(seconds, Helpers::MinsSecsMsecs), msz);
    QCOMPARE(Helpers::toDateFormatFixed(seconds, Helpers::MinsSecs), ms);
    // The values 4 and -1 lie just outside the four formats and give an empty text rather than a
    // default format.
    QCOMPARE(Helpers::toDateFormatFixed(seconds, Helpers::TimeFormat(4)), QString());
    QCOMPARE(Helpers::toDateFormatFixed(seconds, Helpers::TimeFormat(-1)), QString());
}

// The count keeps its sign, unlike the time texts, which show negative input as zero.
void TestMediaHelpers::millisecondCount_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("count");

    // The expected value fits adding one half and then cutting toward zero: -1200 + 0.5 is
    // -1199.5, which becomes -1199. The same steps take 59.9996 seconds to 60000.5 at most and so
    // to 60000.
    QTest::newRow("-1.2 truncates toward zero") << -1.2 << qint64(-1199);
    QTest::newRow("59.9996") << 59.9996 << qint64(60000);
    // Converting a double beyond the range of the integer type is undefined in C++, so the value
    // has to be bounded first. The bound of 9e15 is below 2^53, so a double holds it exactly.
    QTest::newRow("huge is bounded") << 1e300 << qint64(9000000000000000LL);
    QTest::newRow("infinity is bounded") << qInf() << qint64(9000000000000000LL);
    QTest::newRow("minus infinity is bounded") << -qInf() << qint64(-9000000000000000LL);
    QTest::newRow("NaN") << qQNaN() << qint64(0);
}

void TestMediaHelpers::millisecondCount()
{
    QFETCH(double, seconds);
    QFETCH(qint64, count);
    QCOMPARE(Helpers::millisecondCount(seconds), count);
}

// An invalid QDate in the second column means that the text must be rejected.
void TestMediaHelpers::dates_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDate>("date");

    QTest::newRow("one blank") << QByteArray("Mar 7 2021") << QDate(2021, 3, 7);
    // The compiler macro __DATE__ pads a one-digit day with a blank like this, so a run of blanks
    // has to count as one separator.
    QTest::newRow("two blanks before a one-digit day") << QByteArray("Mar  7 2021") << QDate(2021, 3, 7);
    QTest::newRow("surrounding white space") << QByteArray(" \tDec 31 1999\n") << QDate(1999, 12, 31);
    QTest::newRow("January") << QByteArray("Jan 1 2000") << QDate(2000, 1, 1);
    // Month names are the fixed English ones and do not follow the language of the system.
    QTest::newRow("month word outside the list") << QByteArray("Mrz 7 2021") << QDate();
    QTest::newRow("month is case-sensitive") << QByteArray("mar 7 2021") << QDate();
    // All three words can be read here, so the rejection comes from the calendar check and not
    // from the parsing.
    QTest::newRow("impossible day") << QByteArray("Feb 30 2021") << QDate();
    QTest::newRow("day not a number") << QByteArray("Feb x 2021") << QDate();
    QTest::newRow("two words") << QByteArray("Feb 3") << QDate();
    QTest::newRow("empty") << QByteArray("") << QDate();
}

void TestMediaHelpers::dates()
{
    QFETCH(QByteArray, text);
    QFETCH(QDate, date);
    const QDate read = Helpers::dateFromCFormat(text.constData());
    // Validity is compared first, for every row. The dates themselves are compared only where one
    // is expected.
    QCOMPARE(read.isValid(), date.isValid());
    if (date.isValid())
        QCOMPARE(read, date);
}

void TestMediaHelpers::times_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QTime>("time");

    QTest::newRow("plain") << QByteArray("13:45:07") << QTime(13, 45, 7);
    QTest::newRow("one digit") << QByteArray("1:2:3") << QTime(1, 2, 3);
    QTest::newRow("fourth part ignored") << QByteArray("1:2:3:4") << QTime(1, 2, 3);
    QTest::newRow("hour out of range") << QByteArray("24:00:00") << QTime();
    QTest::newRow("second out of range") << QByteArray("10:00:60") << QTime();
    // The empty middle part must be kept when the text is split. If it were skipped, only 10 and
    // 05 would remain, and the text would be rejected like "10:05" below.
    QTest::newRow("empty part reads 0") << QByteArray("10::05") << QTime(10, 0, 5);
    QTest::newRow("two parts") << QByteArray("10:05") << QTime();
    QTest::newRow("empty") << QByteArray("") << QTime();
}

// The null checks at the end do not depend on the row and simply run again with each one. They
// cover the date function as well.
void TestMediaHelpers::times()
{
    QFETCH(QByteArray, text);
    QFETCH(QTime, time);
    const QTime read = Helpers::timeFromCFormat(text.constData());
    QCOMPARE(read.isValid(), time.isValid());
    if (time.isValid())
        QCOMPARE(read, time);
    // A null pointer reads as an empty text and must not crash.
    QVERIFY(!Helpers::timeFromCFormat(nullptr).isValid());
    QVERIFY(!Helpers::dateFromCFormat(nullptr).isValid());
}

// In rows that must fail, the two zeros are only placeholders and are never compared.
void TestMediaHelpers::pairs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    QTest::newRow("1280x720") << "1280x720" << true << 1280 << 720;
    QTest::newRow("1280 x 720") << "1280 x 720" << true << 1280 << 720;
    QTest::newRow("1280,720") << "1280,720" << true << 1280 << 720;
    // Zero is a legal value, so failure can be told only from the returned bool, not from the
    // numbers.
    QTest::newRow("0x0") << "0x0" << true << 0 << 0;
    QTest::newRow("trailing letter") << "1280x720p" << false << 0 << 0;
    QTest::newRow("leading separator") << "x720" << false << 0 << 0;
    QTest::newRow("minus sign") << "-5x3" << false << 0 << 0;
    QTest::newRow("one number") << "1280" << false << 0 << 0;
    QTest::newRow("three numbers") << "1x2x3" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    // 99999999999 is above the int limit of 2147483647. The whole text is refused instead of
    // passing on a wrapped number.
    QTest::newRow("too large for int") << "99999999999x720" << false << 0 << 0;
}

void TestMediaHelpers::pairs()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, first);
    QFETCH(int, second);

    // Start values that occur in no row show whether a failed call leaves its output untouched.
    // The point test does the same with -3, which no accepted text in the table could produce.
    const QSize sizeBefore(7, 9);
    QSize size = sizeBefore;
    QCOMPARE(Helpers::sizeFromString(size, text), ok);
    QCOMPARE(size, ok ? QSize(first, second) : sizeBefore);

    const QPoint pointBefore(-3, 4);
    QPoint point = pointBefore;
    QCOMPARE(Helpers::pointFromString(point, text), ok);
    QCOMPARE(point, ok ? QPoint(first, second) : pointBefore);
}

void TestMediaHelpers::rectangleMaps()
{
    const QRect rect(10, 20, 300, 200);
    const QVariantMap map = Helpers::rectToVmap(rect);
    // The map stores width and height, not the right and bottom edges. For this QRect, right()
    // would be 309 and not 300.
    const QVariantMap expected{{"x", 10}, {"y", 20}, {"w", 300}, {"h", 200}};
    QCOMPARE(map, expected);
    QCOMPARE(Helpers::vmapToRect(map), rect);

    QCOMPARE(Helpers::vmapToRect(QVariantMap()), QRect(0, 0, 0, 0));
    // Unreadable entries count as 0; numbers stored as text are read.
    const QVariantMap odd{{"x", "5"}, {"y", "abc"}, {"w", 40.0}};
    // "5" is read as 5, "abc" counts as 0, 40.0 becomes 40, and the absent "h" also counts as 0,
    // so one bad entry does not spoil the others.
    QCOMPARE(Helpers::vmapToRect(odd), QRect(5, 0, 40, 0));
}

KESP_TEST_MAIN(TestMediaHelpers)
#include "test_media_helpers.moc"
