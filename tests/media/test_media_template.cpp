/*
 * Compares the output of Helpers::parseFormat and Helpers::grabBrackets with expected strings.
 * Each slot ending in _data fills a table, and QtTest then runs the slot of the same name without
 * that ending once for every row. The template tests share one file path, and only codes() passes
 * times other than zero. The date codes depend on the clock, so dateAndTime() checks them against
 * the current date instead of a table.
 */
#include "Helpers.h"
#include "kespTestSupport.h"

#include <QApplication>
#include <QDateTime>

namespace {
const double oneHourTwoMinutes = 3600.0 + 120.0 + 5.5; // 1:02:05.5
// The name has two dots, so %F shows that only the last suffix is dropped: game.final, not game.
// %f gives the whole path.
const QString file = QStringLiteral("/videos/game.final.mp4");
} // namespace

class TestMediaTemplate : public QObject
{
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void selectors_data();
    void selectors();
    void dateAndTime();
    void brackets_data();
    void brackets();
};

// Codes that do not depend on the selectors or the clock; w, a and b times
// are 1:02:05.5, 59.9996 and -1.2 seconds.
void TestMediaTemplate::codes_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("expected");

    QTest::newRow("wH") << "%wH" << "01";
    QTest::newRow("wM") << "%wM" << "02";
    QTest::newRow("wS") << "%wS" << "05";
    QTest::newRow("wT") << "%wT" << "500";
    QTest::newRow("wP") << "%wP" << "01:02:05.500";
    QTest::newRow("wp") << "%wp" << "01:02:05";
    QTest::newRow("wh") << "%wh" << "1";
    QTest::newRow("wm whole minutes") << "%wm" << "62";
    QTest::newRow("ws whole seconds") << "%ws" << QString::number(62 * 60 + 5);
    QTest::newRow("wf") << "%wf" << "3725.500000";
    QTest::newRow("unknown time code") << "%wX" << "X";
    // Clock fields round to milliseconds first: 59.9996 s becomes 60.000 s, so the seconds read 00
    // and the minutes carry to 01. The totals %as and %am cut off instead and stay at 59 and 0.
    QTest::newRow("aS of 59.9996 is rounded") << "%aS" << "00";
    QTest::newRow("aM of 59.9996 is rounded") << "%aM" << "01";
    QTest::newRow("as of 59.9996 is truncated") << "%as" << "59";
    QTest::newRow("am of 59.9996 is truncated") << "%am" << "0";
    // In binary, -1.2 minus its whole part -1 is slightly less than 0.2 in size, so cutting off
    // after the milliseconds gives -199, not -200.
    QTest::newRow("bT of -1.2") << "%bT" << "-199";
    QTest::newRow("bS of -1.2") << "%bS" << "-1";
    QTest::newRow("bH of -1.2") << "%bH" << "00";
    QTest::newRow("bs of -1.2") << "%bs" << "-1";
    QTest::newRow("bm of -1.2") << "%bm" << "0";
    // The combined forms carry the sign once, at the front, and not again in the seconds or
    // milliseconds.
    QTest::newRow("bP of -1.2 has one sign") << "%bP" << "-00:00:01.199";
    QTest::newRow("bp of -1.2 has one sign") << "%bp" << "-00:00:01";
    QTest::newRow("bf of -1.2") << "%bf" << "-1.200000";
    // A template that stops in the middle of a code drops the unfinished part, both the percent
    // sign and the letter, and keeps the text before it.
    QTest::newRow("ends after w") << "x%w" << "x";
    QTest::newRow("ends after a") << "x%a" << "x";
    QTest::newRow("ends after b") << "x%b" << "x";
    QTest::newRow("lone percent at the end") << "x%" << "x";
    QTest::newRow("percent percent") << "100%%" << "100%";
    QTest::newRow("unknown code") << "%q" << "q";
    QTest::newRow("base name") << "%F" << "game.final";
    QTest::newRow("file name") << "%f" << file;
    QTest::newRow("plain text") << "clip {1}" << "clip {1}";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("mixed") << "%F_%wH-%wM-%wS.jpg" << "game.final_01-02-05.jpg";
}

void TestMediaTemplate::codes()
{
    QFETCH(QString, templ);
    QFETCH(QString, expected);
    QCOMPARE(Helpers::parseFormat(templ, file, Helpers::DisabledNone, Helpers::SubtitlesNone, oneHourTwoMinutes,
                                  59.9996, -1.2),
             expected);
}

void TestMediaTemplate::selectors_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1 first") << "%d{left}{right}." << 1 << "left.";
    QTest::newRow("2 second") << "%d{left}{right}." << 2 << "right.";
    // A selector that matches neither group still consumes both of them, so only the dot after the
    // groups remains.
    QTest::newRow("0 nothing") << "%d{left}{right}." << 0 << ".";
    QTest::newRow("3 nothing") << "%d{left}{right}." << 3 << ".";
    QTest::newRow("-1 nothing") << "%d{left}{right}." << -1 << ".";
    QTest::newRow("one group, 2") << "%d{only}x" << 2 << "x";
    QTest::newRow("one group, 1") << "%d{only}x" << 1 << "onlyx";
    QTest::newRow("no group") << "%dtext" << 1 << "text";
    // A group without a closing brace runs to the end of the template: the leading a plus abc
    // gives aabc.
    QTest::newRow("unterminated") << "a%d{abc" << 1 << "aabc";
    // The text of a chosen group is copied as it stands, so %F and %% inside it are not expanded.
    // Codes after the groups are, as the next row shows.
    QTest::newRow("codes in groups stay") << "%d{%F %%}{}" << 1 << "%F %%";
    QTest::newRow("after the groups read normally") << "%d{a}{b}%F" << 2 << "bgame.final";
}

void TestMediaTemplate::selectors()
{
    QFETCH(QString, templ);
    QFETCH(int, selector);
    QFETCH(QString, expected);
    QCOMPARE(Helpers::parseFormat(templ, file, Helpers::DisabledTrack(selector), Helpers::SubtitlesNone, 0, 0, 0),
             expected);
    // %s follows the same rule with the other selector, and ignores the first.
    QString subsTempl = templ;
    subsTempl.replace(QStringLiteral("%d"), QStringLiteral("%s"));
    // DisabledFirst is fixed here, so a %s that read the wrong selector would pick the first group
    // and fail the rows expecting the second group or nothing.
    QCOMPARE(Helpers::parseFormat(subsTempl, file, Helpers::DisabledFirst, Helpers::Subtitles(selector), 0, 0, 0),
             expected);
}

void TestMediaTemplate::dateAndTime()
{
    const QString year = Helpers::parseFormat(QStringLiteral("%t{yyyy}"), file, Helpers::DisabledNone,
                                              Helpers::SubtitlesNone, 0, 0, 0);
    // The clock is read again after formatting. If the year changes in between, the formatted year
    // is one behind, so both values pass.
    QVERIFY2(year == QString::number(QDate::currentDate().year()) ||
                 year == QString::number(QDate::currentDate().year() - 1),
             qPrintable(year));
    // Without braces %t has no format of its own; the expected text comes from the same toString()
    // call with a null format.
    QCOMPARE(Helpers::parseFormat(QStringLiteral("[%t]"), file, Helpers::DisabledNone, Helpers::SubtitlesNone, 0, 0,
                                  0),
             QStringLiteral("[") + QDateTime::currentDateTime().toString(QString()) + QStringLiteral("]"));
    const QString stamp = Helpers::parseFormat(QStringLiteral("%F_%t{yyyyMMdd}"), file, Helpers::DisabledNone,
                                               Helpers::SubtitlesNone, 0, 0, 0);
    // The prefix "game.final_" is 11 characters long, so mid(11) leaves just the date digits.
    QVERIFY2(QDate::fromString(stamp.mid(11), QStringLiteral("yyyyMMdd")).isValid(), qPrintable(stamp));
}

void TestMediaTemplate::brackets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("after");

    // The last column is the position after the call, one past the closing brace: in {abc}x the
    // brace is at 4, so reading goes on at 5.
    QTest::newRow("group") << "{abc}x" << 0 << "abc" << 5;
    QTest::newRow("no brace") << "abc" << 0 << "" << 0;
    QTest::newRow("at the end") << "abc" << 3 << "" << 3;
    QTest::newRow("unterminated") << "{abc" << 0 << "abc" << 4;
    // The first closing brace ends the group even after a second opening one: it is at index 4, so
    // the group is a{b and the position 5.
    QTest::newRow("no nesting") << "{a{b}c}" << 0 << "a{b" << 5;
    // An empty group and a missing one both return empty text; only the moved position tells them
    // apart.
    QTest::newRow("empty group") << "{}" << 0 << "" << 2;
}

void TestMediaTemplate::brackets()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, group);
    QFETCH(int, after);
    // grabBrackets() advances this variable, so it must be a copy of start and be compared only
    // after the call.
    int pos = start;
    QCOMPARE(Helpers::grabBrackets(text, pos, text.size()), group);
    QCOMPARE(pos, after);
}

KESP_TEST_MAIN(TestMediaTemplate)
#include "test_media_template.moc"
