/*
 * Feeds DisplayParser format strings, metadata maps and one fixed file name and compares the text
 * that comes back. A format is set with takeFormatString() and stays until the next one;
 * parseMetadata() then applies it, and without a format it returns the file name. In a format a
 * percent sign starts a key, followed by up to three brace groups: the first for a key that is
 * present, the others for an absent one, chosen by file type. Inside a group # stands for the
 * value and $ for the file name.
 */
#include "DisplayParser.h"
#include "kespTestSupport.h"

#include <QApplication>

namespace {
const QString file = QStringLiteral("clip.mkv");
}

class TestMediaDisplay : public QObject
{
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void noFormatYet();
    void formatIsReplaced();
};

void TestMediaDisplay::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantMap>("metadata");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("expected");

    const QString artistTitle = QStringLiteral("%artist{# - }{}{}%title{#}{$}{$}");
    const QVariantMap a{{"artist", "A"}};
    const QVariantMap t{{"title", "T"}};
    const QVariantMap at{{"artist", "A"}, {"title", "T"}};
    // One unrelated key, so that lookups miss although the map is not empty.
    const QVariantMap other{{"year", 1999}};

    QTest::newRow("artist and title") << artistTitle << at << 0 << "A - T";
    QTest::newRow("title only") << artistTitle << t << 0 << "T";
    QTest::newRow("artist only: title from file name") << artistTitle << a << 0 << "A - clip.mkv";
    QTest::newRow("empty map: file name") << artistTitle << QVariantMap() << 0 << file;
    QTest::newRow("absent key, type 0") << "%album{#}{$}{[$]}" << other << 0 << file;
    // Type 0 takes the second group and type 1 the third, hence the brackets. The next row shows
    // that an unknown type such as 7 also takes the third.
    QTest::newRow("absent key, type 1") << "%album{#}{$}{[$]}" << other << 1 << "[clip.mkv]";
    QTest::newRow("absent key, type 7") << "%album{#}{$}{[$]}" << other << 7 << "[clip.mkv]";
    QTest::newRow("present key") << "%year{(#)}{$}{[$]}" << other << 1 << "(1999)";
    QTest::newRow("absent alternatives missing") << "x%album{#}y" << other << 1 << "xy";
    QTest::newRow("percent percent") << "100%%" << other << 0 << "100%";
    // The doubled sign starts no key, so the braces after it are plain text.
    QTest::newRow("percent percent then text") << "100%%{x}" << other << 0 << "100%{x}";
    QTest::newRow("percent without brace dropped") << "50% off" << other << 0 << "50 off";
    QTest::newRow("empty key dropped") << "a%{b}" << other << 0 << "a{b}";
    // The key runs up to the first brace, spaces and percent signs included: here it is "a b%c".
    QTest::newRow("key across other characters") << "%a b%c{x}{y}{}" << QVariantMap{{"a b%c", 1}} << 0 << "x";
    QTest::newRow("key across other characters, absent") << "%a b%c{x}{y}{}" << other << 0 << "y";
    QTest::newRow("$ and # literal outside groups") << "$#" << other << 0 << "$#";
    // Doubling gives the literal sign, and a percent sign or an opening brace has no meaning
    // inside a group; the first closing brace ends it.
    QTest::newRow("doubled inside groups") << "%year{$$##%{}" << other << 0 << "$#%{";
    QTest::newRow("value then text") << "%year{# is #!}" << other << 0 << "1999 is 1999!";
    QTest::newRow("text around") << "[%year{#}]" << other << 0 << "[1999]";
    QTest::newRow("empty format") << "" << other << 0 << "";
    QTest::newRow("file name in group") << "%year{$ #}" << other << 0 << "clip.mkv 1999";
    QTest::newRow("title of the map wins") << "%title{#}" << t << 0 << "T";
    // Only a missing title is taken from the file name; an empty one stays.
    QTest::newRow("empty title of the map wins") << "%title{<#>}{$}{$}" << QVariantMap{{"title", ""}, {"year", 1999}}
                                                 << 0 << "<>";
    // The space ends the list of groups, so the second one is printed as it stands.
    QTest::newRow("second group only when adjacent") << "%title{#} {$}" << t << 0 << "T {$}";
}

void TestMediaDisplay::formats()
{
    QFETCH(QString, format);
    QFETCH(QVariantMap, metadata);
    QFETCH(int, fileType);
    QFETCH(QString, expected);
    DisplayParser parser;
    parser.takeFormatString(format);
    QCOMPARE(parser.parseMetadata(metadata, file, Helpers::FileType(fileType)), expected);
}

void TestMediaDisplay::noFormatYet()
{
    DisplayParser parser;
    // Even a title in the map is not used as long as there is no format.
    QCOMPARE(parser.parseMetadata(QVariantMap{{"title", "T"}}, file, Helpers::PrimaryFileType), file);
    QCOMPARE(parser.parseMetadata(QVariantMap(), file, Helpers::SecondaryFileType), file);
}

void TestMediaDisplay::formatIsReplaced()
{
    DisplayParser parser;
    parser.takeFormatString(QStringLiteral("%title{<#>}"));
    // The file name stands in as the title's value and goes through the first group, hence the
    // angle brackets.
    QCOMPARE(parser.parseMetadata(QVariantMap{{"x", 1}}, file, Helpers::PrimaryFileType),
             QStringLiteral("<clip.mkv>"));
    parser.takeFormatString(QStringLiteral("fixed"));
    QCOMPARE(parser.parseMetadata(QVariantMap{{"x", 1}}, file, Helpers::PrimaryFileType), QStringLiteral("fixed"));
}

KESP_TEST_MAIN(TestMediaDisplay)
#include "test_media_display.moc"
