/*
 * Checks how an icon number becomes a picture path, for the normal buttons and for the pressed
 * ones. The tests go from hand-picked numbers to a sweep from -5 to 1000 that is compared with a
 * table read from the test data. The lookup reports an unknown number on standard output, so tests
 * that care about this run it inside captureStdout and check the captured text as well as the
 * path. A known number must stay silent, while an unknown one must give the bare folder and one
 * warning.
 */
#include "kespCIconFactory.h"
#include "kespCIconPushFactory.h"
#include "kespTestSupport.h"
#include "widgetTestHelpers.h"

#include <QFile>
#include <QMap>
#include <QSet>

namespace {
// Both folders end in a slash because expected paths are formed by plain joining with the file
// name.
const QString normalDir = QStringLiteral("://Resources/kespIcons/");
const QString pressedDir = QStringLiteral("://Resources/kespIcons/pressed/");

// Lets the tests hand over plain numbers, gaps and negatives included, where the factory takes the
// enum.
kespIIconFactory::IconType icon(int number)
{
    return static_cast<kespIIconFactory::IconType>(number);
}
} // namespace

class TestIconFactory : public QObject
{
    Q_OBJECT
private slots:
    void foldersOfTheTwoFactories();
    void knownNumbers_data();
    void knownNumbers();
    void everyKnownNumberNamesAPicture();
    void wholeTable();
    void unknownNumbersWarnAndGiveTheFolder_data();
    void unknownNumbersWarnAndGiveTheFolder();
    void folderIsJoinedAsGiven();
};

void TestIconFactory::foldersOfTheTwoFactories()
{
    kespCIconFactory normal;
    kespCIconPushFactory pressed;
    QCOMPARE(normal.getIconDir(), normalDir);
    QCOMPARE(pressed.getIconDir(), pressedDir);
    QCOMPARE(normal.getButtonIconFile(kespIIconFactory::PLAYICON), normalDir + QStringLiteral("kespPlay.png"));
    // Reached through the base: the pressed folder must still win.
    kespCIconFactory* asBase = &pressed;
    QCOMPARE(asBase->getButtonIconFile(kespIIconFactory::PLAYICON), pressedDir + QStringLiteral("kespPlay.png"));
}

void TestIconFactory::knownNumbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("file");

    QTest::newRow("play") << 11 << "kespPlay.png";
    // Rows such as 0 and 1, 40 and 208 or 34 and 701 pin different numbers to one picture, so
    // changing the file for one of them shows up here.
    QTest::newRow("0 logo") << 0 << "tollendLogo.png";
    QTest::newRow("1 same logo") << 1 << "tollendLogo.png";
    QTest::newRow("40 delete orange") << 40 << "kespDeleteOrange.png";
    QTest::newRow("208 same picture") << 208 << "kespDeleteOrange.png";
    QTest::newRow("42 add") << 42 << "kespAdd.png";
    QTest::newRow("47 load video shares it") << 47 << "kespAdd.png";
    QTest::newRow("34 cancel") << 34 << "kespCancel.png";
    QTest::newRow("701 cancel black") << 701 << "kespCancel.png";
    QTest::newRow("46 save") << 46 << "kespSave.png";
    QTest::newRow("700 save black") << 700 << "kespSave.png";
    QTest::newRow("cursor bitmap") << 102 << "kespPaintCursorWhiteRed.bmp";
    QTest::newRow("drawing tool normal") << 400 << "kespDrawLine_b.png";
    QTest::newRow("drawing tool checked") << 429 << "kespDrawChainCircle_o.png";
    QTest::newRow("colour pick picture") << 801 << "colorPick.png";
    QTest::newRow("last number") << 901 << "kespLiveTagging.png";
}

void TestIconFactory::knownNumbers()
{
    QFETCH(int, number);
    QFETCH(QString, file);
    QString log;
    QString path;
    log = captureStdout([&] { path = kespCIconFactory::getIconFile(icon(number), QString()); });
    QCOMPARE(path, normalDir + file);
    // A path can be right and still come with a warning, so silence is checked separately.
    QVERIFY2(log.isEmpty(), qPrintable(log));
    // The pressed factory must give the same file name for the same number; only the folder
    // differs.
    kespCIconPushFactory pressed;
    QCOMPARE(pressed.getButtonIconFile(icon(number)), pressedDir + file);
}

void TestIconFactory::everyKnownNumberNamesAPicture()
{
    // The numbering runs from 0 to 901 with gaps; 147 numbers select a file.
    // Collected inside the capture, checked after it: the capture would
    // swallow a failure's text.
    QMap<int, QString> found;
    captureStdout([&] {
        for (int number = -5; number <= 1000; ++number) {
            const QString path = kespCIconFactory::getIconFile(icon(number), QString());
            // A result equal to the bare folder means that no file was selected, so such numbers
            // are left out of the map.
            if (path != normalDir)
                found.insert(number, path.mid(normalDir.size()));
        }
    });
    const int known = found.size();
    QSet<QString> files;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it) {
        const QString& file = it.value();
        // The sweep goes beyond both ends on purpose: a file selected for -3 or 950 would be
        // collected above and fail here.
        QVERIFY2(it.key() >= 0 && it.key() <= 901, qPrintable(QString::number(it.key())));
        QVERIFY2(file.endsWith(QLatin1String(".png")) || file.endsWith(QLatin1String(".bmp")), qPrintable(file));
        // The folder prefix has been cut off, so a slash left in the name would mean a further
        // subfolder.
        QVERIFY2(!file.contains(QLatin1Char('/')), qPrintable(file));
        files.insert(file);
    }
    QCOMPARE(known, 147);
    // Several numbers share a picture.
    QVERIFY(files.size() < known);
}

void TestIconFactory::wholeTable()
{
    QFile file(QStringLiteral(KESP_TEST_DATA_DIR "/widgets/iconTypes.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QMap<int, QString> table;
    // Only the line feed is split off. A carriage return at the end of a line would stay in the
    // file name and make the comparison below fail.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // Blank lines do not give two parts, and a two-word remark is caught by its leading hash.
        if (parts.size() == 2 && !line.startsWith(QLatin1Char('#')))
            table.insert(parts.at(0).toInt(), parts.at(1));
    }
    // A duplicate number would overwrite its earlier entry and make the map smaller, so this also
    // guards the data file against duplicates and lost lines.
    QCOMPARE(table.size(), 147);
    // Every number in and around the range: its file, or the bare folder
    // and a warning.
    QMap<int, QString> paths;
    const QString log = captureStdout([&] {
        for (int number = -5; number <= 1000; ++number)
            paths.insert(number, kespCIconFactory::getIconFile(icon(number), QString()));
    });
    for (int number = -5; number <= 1000; ++number) {
        const QString want = table.contains(number) ? normalDir + table.value(number) : normalDir;
        QVERIFY2(paths.value(number) == want, qPrintable(QStringLiteral("%1: %2").arg(number).arg(paths.value(number))));
    }
    // From -5 to 1000 inclusive there are 1006 numbers; less the 147 known ones, 859 must warn,
    // once each.
    QCOMPARE(log.count(QStringLiteral("WARNING: icon filedirectory for type")), 1006 - 147);
}

void TestIconFactory::unknownNumbersWarnAndGiveTheFolder_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("gap 20") << 20;
    QTest::newRow("above the last") << 902;
    QTest::newRow("negative") << -1;
}

void TestIconFactory::unknownNumbersWarnAndGiveTheFolder()
{
    QFETCH(int, number);
    QString path;
    const QString log = captureStdout([&] { path = kespCIconFactory::getIconFile(icon(number), QString()); });
    QCOMPARE(path, normalDir);
    // The whole captured text is compared, so a second warning or a missing line end fails too.
    QCOMPARE(log, QStringLiteral("WARNING: icon filedirectory for type%1 not found\n").arg(number));

    // The loaded picture is simply empty.
    QPixmap* pixmap = nullptr;
    // createIcon runs inside the capture to keep its output out of the test log. The temporary
    // factory is gone after this statement, but the pixmap lives on and is deleted by the test.
    captureStdout([&] { pixmap = kespCIconFactory().createIcon(icon(number)); });
    QVERIFY(pixmap);
    QVERIFY(pixmap->isNull());
    delete pixmap;
}

void TestIconFactory::folderIsJoinedAsGiven()
{
    // No separator is put in: without a final slash, the folder name and the file name run
    // together.
    QCOMPARE(kespCIconFactory::getIconFile(kespIIconFactory::PLAYICON, QStringLiteral("/x/icons")),
             QStringLiteral("/x/iconskespPlay.png"));
    QCOMPARE(kespCIconFactory::getIconFile(kespIIconFactory::PLAYICON, QStringLiteral("/x/icons/")),
             QStringLiteral("/x/icons/kespPlay.png"));
}

KESP_TEST_MAIN(TestIconFactory)
#include "test_widgets_icons.moc"
