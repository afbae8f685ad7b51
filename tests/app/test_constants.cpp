/*
 * Pins the values of shared constants, so that a changed colour, input pattern, enumerator number,
 * program path or icon name fails here before other code meets it. Three of the checks are table
 * driven: a data function fills rows with the constant and a literal written out by hand, and the
 * test function of the same name runs once per row. The other two compare directly. No state
 * passes from one test to the next, so their order does not matter.
 */
#include "kespIConstants.h"
#include "kespTestSupport.h"

#include <QRegExp>

// The meta-object lets Qt Test find and call the slots by name, which is why the moc output is
// included at the end of this .cpp.
class TestConstants : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test takes a slot ending in _data as the table of the slot without that ending, not as a
    // test. Renaming one of a pair without the other cuts the test off from its rows.
    void colourTexts_data();
    void colourTexts();
    void colourValues();
    void patterns_data();
    void patterns();
    void enumerations_data();
    void enumerations();
    void formatsAndPrograms();
};

void TestConstants::colourTexts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("darkblue") << kespDARKBLUE << " rgb(61,90,139);";
    QTest::newRow("darkbluebg") << kespDARKBLUEBACKGROUND << "background: rgb(61,90,139);";
    QTest::newRow("blue") << kespBLUE << " rgb(97,128,181);";
    QTest::newRow("lightblue") << kespLIGHTBLUE << " rgb(135,167,224);";
    // The comparison is exact, so the leading space and the closing semicolon count. The plain
    // grey texts have no semicolon, while the blue and orange ones and all backgrounds do; code
    // that appends a further style rule has to supply it after a grey.
    QTest::newRow("darkgrey") << kespDarkGrey << " rgb(89,89,89)";
    QTest::newRow("grey") << kespGREY << " rgb(127,127,127)";
    QTest::newRow("greybg") << kespGREYBACKGROUND << "background: rgb(127,127,127);";
    QTest::newRow("lightgrey") << kespLIGHTGREY << " rgb(200,200,200)";
    QTest::newRow("lightlightgrey") << kespLIGTHLIGHTGREY << " rgb(230,230,230)";
    QTest::newRow("orangebg") << kespORANGEBACKGROUND << "background: rgb(248,177,51);";
    QTest::newRow("orange") << kespORANGE << " rgb(248,177,51);";
}

void TestConstants::colourTexts()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(value, expected);
}

// These colours repeat numbers from the style texts above, for example 248, 177, 51 for orange, so
// a change to one form has to be made in the other as well.
void TestConstants::colourValues()
{
    QCOMPARE(COLOR_KESPORANGE, QColor(248, 177, 51));
    QCOMPARE(COLOR_KESPDARKBLUE, QColor(61, 90, 139));
    QCOMPARE(COLOR_KESPDARKGRAY, QColor(89, 89, 89));
    QCOMPARE(COLOR_KESPGRAY, QColor(127, 127, 127));
    QCOMPARE(COLOR_KESPLIGHTGRAY, QColor(200, 200, 200));
    QCOMPARE(COLOR_KESPDARKBLUE.alpha(), 255);
}

void TestConstants::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("text empty") << REGEXPRESSION_TEXT << "" << false;
    QTest::newRow("text words") << REGEXPRESSION_TEXT << "Abwehr (Übung 3). Schön!" << true;
    QTest::newRow("text semicolon") << REGEXPRESSION_TEXT << "a;b" << false;
    // Length limits are tested in pairs, the longest accepted text and one character more: 20
    // passes and 21 fails. A limit moved by one in either direction breaks one of the two rows.
    QTest::newRow("name 20") << REGEXPRESSION_NAME << QString(20, 'a') << true;
    QTest::newRow("name 21") << REGEXPRESSION_NAME << QString(21, 'a') << false;
    QTest::newRow("category 25") << REGEXPRESSION_CATEGORYNAME << QString(25, 'x') << true;
    QTest::newRow("category 26") << REGEXPRESSION_CATEGORYNAME << QString(26, 'x') << false;
    QTest::newRow("filename 63") << REGEXPRESSION_FILENAME << QString(63, 'f') << true;
    QTest::newRow("filename 64") << REGEXPRESSION_FILENAME << QString(64, 'f') << false;
    // The dot is refused, so a name with its extension does not pass as a file name.
    QTest::newRow("filename dot") << REGEXPRESSION_FILENAME << "spiel.mp4" << false;
    QTest::newRow("filename umlaut") << REGEXPRESSION_FILENAME << "Spiel gegen Köln_2" << true;
    QTest::newRow("title 60") << REGEXPRESSION_PLAYLISTTITLE << QString(60, 't') << true;
    QTest::newRow("title 61") << REGEXPRESSION_PLAYLISTTITLE << QString(61, 't') << false;
    QTest::newRow("title signs") << REGEXPRESSION_PLAYLISTTITLE << "Halbzeit 1: 12/10 (Heim)!" << true;
    QTest::newRow("shirt 7") << REGEXPRESSION_TRIKOTNR << "7" << true;
    QTest::newRow("shirt 07") << REGEXPRESSION_TRIKOTNR << "07" << true;
    QTest::newRow("shirt 100") << REGEXPRESSION_TRIKOTNR << "100" << false;
    QTest::newRow("result 99") << REGEXPRESSION_RESULT << "99" << true;
    QTest::newRow("time -12") << REGEXPRESSION_TIME << "-12" << true;
    // A single digit is refused, while a sign with two digits and three bare digits both pass.
    QTest::newRow("time 5") << REGEXPRESSION_TIME << "5" << false;
    QTest::newRow("time 123") << REGEXPRESSION_TIME << "123" << true;
}

void TestConstants::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QRegExp rx(pattern);
    // An invalid pattern matches nothing, so without this check the rows that expect a refusal
    // would pass for the wrong reason.
    QVERIFY(rx.isValid());
    // The whole text must match, not just a part: "a;b" contains accepted letters but is refused
    // for its semicolon.
    QCOMPARE(rx.exactMatch(text), accepted);
}

void TestConstants::enumerations_data()
{
    // The columns are int because the rows mix several enumerations; each value is cast to fit.
    // The same number may occur in different enumerations, as 5 does for DANISH and LINEEDIT_TIME.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("soccer") << int(kespIConstants::SOCCER) << 0;
    QTest::newRow("handball") << int(kespIConstants::HANDBALL) << 1;
    QTest::newRow("basketball") << int(kespIConstants::BASKETBALL) << 2;
    QTest::newRow("waterpolo") << int(kespIConstants::WATERPOLO) << 3;
    QTest::newRow("hockey") << int(kespIConstants::HOCKEY) << 4;
    QTest::newRow("sport none") << int(kespIConstants::NOTDEFINED) << 9;
    QTest::newRow("danish") << int(kespIConstants::DANISH) << 5;
    QTest::newRow("swedish") << int(kespIConstants::SWEDISH) << 6;
    QTest::newRow("edit time") << int(kespIConstants::LINEEDIT_TIME) << 5;
    QTest::newRow("edit filename") << int(kespIConstants::LINEEDIT_FILENAME) << 6;
    QTest::newRow("edit title") << int(kespIConstants::LINEEDIT_PLAYLISTTITLE) << 7;
    QTest::newRow("edit result") << int(kespIConstants::LINEEDIT_RESULT) << 8;
    QTest::newRow("message question") << int(kespIConstants::MESSAGE_QUESTION) << 2;
    QTest::newRow("mp4") << int(kespIConstants::EXPORT_MP4) << 0;
    // An index into EXPORTVIDEOFORMATS is not an enumerator: index 2 there is "MPEG", but the
    // value 2 is EXPORT_MOV. A plain cast would swap the two formats.
    QTest::newRow("mov") << int(kespIConstants::EXPORT_MOV) << 2;
    QTest::newRow("mpeg") << int(kespIConstants::EXPORT_MPEG) << 3;
    QTest::newRow("ipad") << int(kespIConstants::EXPORT_IPAD) << 5;
    QTest::newRow("sort categories") << int(kespIConstants::SORT_CATEGORIES) << 1;
    QTest::newRow("sort leagues") << int(kespIConstants::SORT_LEAGUES) << 5;
    QTest::newRow("type category") << int(kespIConstants::DATATYPE_CATEGORY) << 10;
    QTest::newRow("type team") << int(kespIConstants::DATATYPE_TEAM) << 21;
    QTest::newRow("type majority") << int(kespIConstants::DATATYPE_MAJORITYCATEGORY) << 31;
    QTest::newRow("type offence") << int(kespIConstants::DATATYPE_OFFENCECATEGORY) << 32;
    QTest::newRow("type tag") << int(kespIConstants::DATATYPE_TAGELEMENT) << 30;
    QTest::newRow("type court") << int(kespIConstants::DATATYPE_COURTCATEGORY) << 90;
    QTest::newRow("type other") << int(kespIConstants::DATATYPE_UNKNOWN) << 99;
}

void TestConstants::enumerations()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(value, expected);
}

// A failed QCOMPARE leaves the function, so the comparisons after it are not made in that run.
void TestConstants::formatsAndPrograms()
{
    // The format list puts MPEG before MOV, unlike the enumeration.
    QCOMPARE(EXPORTVIDEOFORMATS, QStringList({"MP4", "AVI", "MPEG", "MOV"}));
    // Only the text of these relative paths is compared; the test does not look for the files.
    QCOMPARE(FFMPEG_EXE, QString("../Resources/ffmpeg"));
    QCOMPARE(FFPROBE_EXE, QString("../Resources/ffprobe"));
    QCOMPARE(FFMPEG_GPL_EXE, QString("../Resources/ffmpeg_gpl"));
    QCOMPARE(FONTFILE_REGULAR, QString("../Resources/PontanoSans-Regular.ttf"));
    QCOMPARE(FONTFILE_MONO, QString("../Resources/Inconsolata-Regular.ttf"));
    // The dot belongs to the constant, so code that joins it to a base name must not add another.
    QCOMPARE(KESPDATABSEFILEENDING, QString(".dbx"));
    QCOMPARE(FONTSIZESTR_12px, QString("12px"));
    QCOMPARE(MINORITYMAJORITYCATNAME, QString::fromUtf8("Überzahl/Unterzahl"));
    // A few icon names that other code depends on; the full table is tested
    // with the icon factory.
    QCOMPARE(PLAYICON_FILE, QString("kespPlay.png"));
    QCOMPARE(DELETEICONORANGE_FILE, QString("kespDeleteOrange.png"));
    QCOMPARE(DRAW_LINE_CHECKED_FILE, QString("kespDrawLine_o.png"));
    QCOMPARE(PAINTCURSORMASK_FILE, QString("kespPaintCursorMask.bmp"));
    QCOMPARE(COLORPICK_IMG_FILE, QString("colorPick.png"));
}

KESP_TEST_MAIN(TestConstants)
#include "test_constants.moc"
