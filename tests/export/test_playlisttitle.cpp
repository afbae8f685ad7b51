// The title card: when it shows, its text files and the filters it builds.
#include "kespCPlaylistTitle.h"
#include "kespCSafePaths.h"
#include "kespCToolResolver.h"
#include "kespTestSupport.h"

#include <memory>

namespace {
// The caller owns the returned object, so each test puts it straight into a unique_ptr. The colour
// is fixed to white and the image path left empty. A test that names no position gets a centred
// card of 3000 ms.
kespCPlaylistTitle *makeTitle(const QString &main, const QString &sub, const QString &h = QStringLiteral("center"),
                              const QString &v = QStringLiteral("center"), qint64 duration = 3000)
{
    return new kespCPlaylistTitle(main, sub, duration, QStringLiteral("white"), h, v, QString());
}

// The values of one option in each drawtext filter of a chain, in order.
QStringList optionValues(const QString &chain, const QString &option)
{
    QStringList values;
    // The name must stand at the start or right after ':' or '=', so asking for "x" skips
    // "shadowx=1" and asking for "fontfile" still matches in "drawtext=fontfile=". The value ends
    // before the next ':', ',' or '[', which also cuts it off in front of "[out]". An escaped
    // colon ends it too, so a path containing one can't be read back with this helper.
    const QRegularExpression re(QStringLiteral("(?:^|[:=])") + option + QStringLiteral("=([^:\\[,]*)"));
    auto it = re.globalMatch(chain);
    while (it.hasNext())
        values << it.next().captured(1);
    return values;
}

QString readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that was never written apart from one that is empty, which would
    // give an empty string.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}
}

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", so the two
// names of a pair must be changed together. Q_OBJECT in a .cpp file also needs the moc include at
// the end, after the class.
class TestPlaylistTitle : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndValues();
    void isShown_data();
    void isShown();
    void textFilesAndChain();
    void exactFilterTexts();
    void onlySubtitle();
    void fontSizes_data();
    void fontSizes();
    void positions_data();
    void positions();
    void seconds_data();
    void seconds();
    void unwritableFolder();
    void inlineCommand();
    void escapeDrawText_data();
    void escapeDrawText();
};

void TestPlaylistTitle::defaultsAndValues()
{
    kespCPlaylistTitle title;
    QVERIFY(title.getMainTitle().isEmpty());
    QVERIFY(title.getSubTitle().isEmpty());
    QCOMPARE(title.getDuration(), qint64(0));
    QCOMPARE(title.getColor(), QStringLiteral("white"));
    QCOMPARE(title.getHorientation(), QStringLiteral("center"));
    QCOMPARE(title.getVorientation(), QStringLiteral("center"));
    QVERIFY(title.getTitleImagePath().isEmpty());
    // Odd values go in on purpose: the constructor neither clamps a negative duration nor replaces
    // an unknown position word. The getters give back -5 and "nowhere" as they were passed.
    kespCPlaylistTitle given(QStringLiteral("A"), QStringLiteral("B"), -5, QStringLiteral("red"),
                             QStringLiteral("left"), QStringLiteral("nowhere"), QStringLiteral("/p.png"));
    QCOMPARE(given.getDuration(), qint64(-5));
    QCOMPARE(given.getVorientation(), QStringLiteral("nowhere"));
    QCOMPARE(given.getTitleImagePath(), QStringLiteral("/p.png"));
}

// The card shows only with a duration above zero and at least one text that isn't empty. 1 ms is
// already enough, while 0 and -1 hide it even when both texts are set.
void TestPlaylistTitle::isShown_data()
{
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("shown");
    QTest::newRow("texts, no time") << "A" << "B" << qint64(0) << false;
    QTest::newRow("time, no texts") << "" << "" << qint64(500) << false;
    QTest::newRow("subtitle only") << "" << "B" << qint64(500) << true;
    QTest::newRow("main only") << "A" << "" << qint64(1) << true;
    QTest::newRow("negative time") << "A" << "B" << qint64(-1) << false;
}

void TestPlaylistTitle::isShown()
{
    QFETCH(QString, main);
    QFETCH(QString, sub);
    QFETCH(qint64, duration);
    kespCPlaylistTitle title(main, sub, duration, QStringLiteral("white"), QStringLiteral("center"),
                             QStringLiteral("center"), QString());
    // QTEST compares the result with the named column of the current row, so "shown" needs no
    // QFETCH.
    QTEST(title.isShowPlaylistTitle(), "shown");
}

void TestPlaylistTitle::textFilesAndChain()
{
    // This folder belongs to this test alone. The check for an empty folder below would fail if
    // another test wrote its title files here.
    const QString folder = kespTestRoot() + QStringLiteral("/titles/neu");
    std::unique_ptr<kespCPlaylistTitle> empty(makeTitle(QString(), QString()));
    // With no texts the call returns an empty chain and writes no file, yet it still creates the
    // folder and its missing parents.
    QCOMPARE(empty->getTextFilterArguments(folder), QString());
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());

    // The texts hold characters with a meaning in a filter graph or in drawtext: colon, percent,
    // quote, backslash and a line break. They have to reach the files unescaped, because drawtext
    // reads the file content as plain text here.
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle(QStringLiteral("Spielzüge: 100% 'top'"),
                                                        QStringLiteral("Zeile\nzwei \\ Ende")));
    // Building the chain also writes the text files, so this call must come before they are read.
    const QString chain = title->getTextFilterArguments(folder);
    QCOMPARE(readFile(folder + "/mainTitle.txt"), QStringLiteral("Spielzüge: 100% 'top'"));
    QCOMPARE(readFile(folder + "/subTitle.txt"), QStringLiteral("Zeile\nzwei \\ Ende"));
    // The bytes are read without decoding: "ü" must be stored as C3 BC, where Latin-1 would have
    // the single byte FC.
    QFile raw(folder + "/mainTitle.txt");
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll().contains("z\xc3\xbc"));   // UTF-8, no byte-order mark, no line end
    QCOMPARE(chain.count(QStringLiteral("drawtext=")), 2);
    // A comma at either end would leave an empty filter in the graph once the chain is joined with
    // others.
    QVERIFY(!chain.startsWith(QLatin1Char(',')) && !chain.endsWith(QLatin1Char(',')));
    QCOMPARE(optionValues(chain, "textfile"),
             (QStringList{kespCSafePaths::escapeFilterPath(folder + "/mainTitle.txt"),
                          kespCSafePaths::escapeFilterPath(folder + "/subTitle.txt")}));
    // Without expansion=none, drawtext would take the "%" in "100%" as the start of an expansion.
    QCOMPARE(optionValues(chain, "expansion"), (QStringList{"none", "none"}));
    QCOMPARE(optionValues(chain, "fontfile").first(),
             kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile()));
    QVERIFY(!chain.contains(QStringLiteral("Spielz")));  // the text itself never enters the graph
    // This chain carries no pad labels, unlike the graph from getFFMPEGarguments, which is wrapped
    // in [in] and [out].
    QVERIFY(!chain.contains(QLatin1Char('[')));
}

void TestPlaylistTitle::exactFilterTexts()
{
    // A folder whose name means something inside a filter graph.
    const QString folder = kespTestRoot() + QStringLiteral("/titles/a:b,c");
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle(QStringLiteral("Haupt"), QStringLiteral("Unter"),
                                                        QStringLiteral("left"), QStringLiteral("top")));
    const QString font = kespCSafePaths::escapeFilterPath(kespCToolResolver::regularFontFile());
    // After C++ unescaping this reads a\\:b\,c. A filter text is unescaped twice, first as a graph
    // and then as an option list. The colon separates options, so it needs a backslash that
    // survives the first pass; the comma matters only to the graph and needs one.
    const QString escapedFolder = kespTestRoot() + QStringLiteral("/titles/a\\\\:b\\,c");
    QCOMPARE(kespCSafePaths::escapeFilterPath(folder), escapedFolder);
    // This piece ends at "y=" because x and the shadow are the same in all four filters, and only
    // the vertical position differs.
    const QString shadow = QStringLiteral(":shadowcolor=black:shadowx=1:shadowy=1:x=20:y=");
    // The whole string is compared, so the order of the options counts too. Both texts are five
    // characters long and get the largest sizes, 86 and 74. At "top" they sit one text height
    // above and below a third of the free height.
    QCOMPARE(title->getTextFilterArguments(folder),
             QStringLiteral("drawtext=fontfile=") + font + QStringLiteral(":textfile=") + escapedFolder
                 + QStringLiteral("/mainTitle.txt:expansion=none:fontsize=86:fontcolor=white") + shadow
                 + QStringLiteral("((main_h-text_h)/3-text_h),drawtext=fontfile=") + font
                 + QStringLiteral(":textfile=") + escapedFolder
                 + QStringLiteral("/subTitle.txt:expansion=none:fontsize=74:fontcolor=white") + shadow
                 + QStringLiteral("((main_h-text_h)/3+text_h)"));
    QCOMPARE(readFile(folder + "/mainTitle.txt"), QStringLiteral("Haupt"));

    // The inline form puts the text itself into the graph instead of a file name. It uses the
    // smaller sizes 56 and 36, starts at y=10 and separates the filters with a comma and a blank.
    const QString inlineGraph = QStringLiteral("[in]drawtext=fontfile=") + font
                                + QStringLiteral(":expansion=none:text=Haupt:fontsize=56:fontcolor=white") + shadow
                                + QStringLiteral("10, drawtext=fontfile=") + font
                                + QStringLiteral(":expansion=none:text=Unter:fontsize=36:fontcolor=white") + shadow
                                + QStringLiteral("(10+text_h+text_h)[out]");
    QCOMPARE(title->getFFMPEGarguments(), (QStringList{"-t", "3", "-vf", inlineGraph}));
    // "-t" stands after the input, so it limits the length of the output. The "file:" prefix makes
    // ffmpeg take both names as local files.
    QCOMPARE(title->getFFMPEGcommand("/v/in.mp4", "/v/out.mp4"),
             (QStringList{"-y", "-i", "file:/v/in.mp4", "-t", "3", "-vf", inlineGraph, "-c:v", "libx264", "-c:a",
                          "aac", "-b:v", "8000k", "-q:a", "0", "file:/v/out.mp4"}));
}

void TestPlaylistTitle::onlySubtitle()
{
    // A folder of its own matters here too: a mainTitle.txt left by another test would break the
    // last check.
    const QString folder = kespTestRoot() + QStringLiteral("/titles/sub");
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle(QString(), QStringLiteral("Nur unten")));
    const QString chain = title->getTextFilterArguments(folder);
    QCOMPARE(chain.count(QStringLiteral("drawtext=")), 1);
    QVERIFY(chain.startsWith(QStringLiteral("drawtext=")));
    QVERIFY(chain.contains(QStringLiteral("subTitle.txt")));
    QVERIFY(!chain.contains(QStringLiteral("mainTitle.txt")));
    QVERIFY(!QFile::exists(folder + "/mainTitle.txt"));
}

// Sizes fall in steps with the text length. A main title gets 86 in the file form up to 30
// characters, 74 from 31 to 44 and 62 from 45; inline these are 56, 50 and 44. The rows sit right
// on both sides of these limits.
void TestPlaylistTitle::fontSizes_data()
{
    QTest::addColumn<int>("mainLength");
    QTest::addColumn<int>("subLength");
    QTest::addColumn<QStringList>("fileSizes");
    QTest::addColumn<QStringList>("inlineSizes");
    QTest::addColumn<QStringList>("argumentSizes");
    QTest::newRow("30") << 30 << 0 << QStringList{"86"} << QStringList{"56", "36"} << QStringList{"56", "36"};
    QTest::newRow("31") << 31 << 0 << QStringList{"74"} << QStringList{"50", "36"} << QStringList{"50", "36"};
    QTest::newRow("44") << 44 << 0 << QStringList{"74"} << QStringList{"50", "36"} << QStringList{"50", "36"};
    QTest::newRow("45") << 45 << 0 << QStringList{"62"} << QStringList{"44", "36"} << QStringList{"44", "36"};
    QTest::newRow("46") << 46 << 0 << QStringList{"62"} << QStringList{"44", "36"} << QStringList{"44", "36"};
    // The subtitle has its own steps: 31 characters give 62 in the file form and 28 in
    // getFFMPEGarguments. getFFMPEGcommand stays at 36 in each row, so the two inline columns
    // can't be merged.
    QTest::newRow("20 and 31") << 20 << 31 << QStringList{"86", "62"} << QStringList{"56", "36"}
                               << QStringList{"56", "28"};
    QTest::newRow("20 and 30") << 20 << 30 << QStringList{"86", "74"} << QStringList{"56", "36"}
                               << QStringList{"56", "36"};
    QTest::newRow("50 and 45") << 50 << 45 << QStringList{"62", "30"} << QStringList{"44", "36"}
                               << QStringList{"44", "24"};
}

void TestPlaylistTitle::fontSizes()
{
    QFETCH(int, mainLength);
    // A length of 0 makes an empty subtitle. The file form then leaves its filter out and yields
    // one size, while both inline forms still yield two.
    QFETCH(int, subLength);
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle(QString(mainLength, QLatin1Char('m')),
                                                        QString(subLength, QLatin1Char('s'))));
    QTEST(optionValues(title->getTextFilterArguments(kespTestRoot() + "/titles/size"), "fontsize"), "fileSizes");
    // Index 6 is the graph, after -y, -i, the input, -t, the seconds and -vf. In
    // getFFMPEGarguments it is index 3, after -t, the seconds and -vf.
    QTEST(optionValues(title->getFFMPEGcommand("/in.mp4", "/out.mp4").at(6), "fontsize"), "inlineSizes");
    QTEST(optionValues(title->getFFMPEGarguments().at(3), "fontsize"), "argumentSizes");
}

void TestPlaylistTitle::positions_data()
{
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("v");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QStringList>("fileY");
    QTest::addColumn<QStringList>("inlineY");
    QTest::newRow("left top") << "left" << "top" << "20"
                              << QStringList{"((main_h-text_h)/3-text_h)", "((main_h-text_h)/3+text_h)"}
                              << QStringList{"10", "(10+text_h+text_h)"};
    // Near the bottom the positions count in text heights up from the lower edge. The file form
    // leaves more room than the inline form: 3.5 and 2 heights against 2.5 and 1.5.
    QTest::newRow("right bottom") << "right" << "bottom" << "(main_w-text_w-20)"
                                  << QStringList{"(main_h-3.5*text_h)", "(main_h-2*text_h)"}
                                  << QStringList{"(main_h-2.5*text_h)", "(main_h-1.5*text_h)"};
    // The position words are case-sensitive: "Left" isn't "left" and falls back to the centre.
    QTest::newRow("Left is centred") << "Left" << "center" << "(main_w-text_w)/2"
                                     << QStringList{"((main_h-text_h)/2-text_h)", "((main_h-text_h)/2+text_h)"}
                                     << QStringList{"((main_h-text_h)/2-text_h)", "((main_h-text_h)/2+text_h)"};
    QTest::newRow("unknown vertical word is centred")
        << "center" << "mitte" << "(main_w-text_w)/2"
        << QStringList{"((main_h-text_h)/2-text_h)", "((main_h-text_h)/2+text_h)"}
        << QStringList{"((main_h-text_h)/2-text_h)", "((main_h-text_h)/2+text_h)"};
}

void TestPlaylistTitle::positions()
{
    QFETCH(QString, h);
    QFETCH(QString, v);
    QFETCH(QString, x);
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle("Haupt", "Unter", h, v));
    const QString chain = title->getTextFilterArguments(kespTestRoot() + "/titles/pos");
    // Main title and subtitle share one horizontal position, so the same x is expected twice.
    QCOMPARE(optionValues(chain, "x"), (QStringList{x, x}));
    QTEST(optionValues(chain, "y"), "fileY");
    const QString graph = title->getFFMPEGarguments().at(3);
    QVERIFY(graph.startsWith(QStringLiteral("[in]drawtext=")) && graph.endsWith(QStringLiteral("[out]")));
    QCOMPARE(optionValues(graph, "x"), (QStringList{x, x}));
    QTEST(optionValues(graph, "y"), "inlineY");
}

// Milliseconds are cut to whole seconds, never rounded: 1999 gives "1", and 999 gives "0".
void TestPlaylistTitle::seconds_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("1999") << qint64(1999) << "1";
    QTest::newRow("999") << qint64(999) << "0";
    QTest::newRow("1500") << qint64(1500) << "1";
    QTest::newRow("60000") << qint64(60000) << "60";
}

void TestPlaylistTitle::seconds()
{
    QFETCH(qint64, duration);
    QFETCH(QString, seconds);
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle("A", "B", "center", "center", duration));
    QCOMPARE(title->getFFMPEGarguments().mid(0, 3), (QStringList{"-t", seconds, "-vf"}));
}

void TestPlaylistTitle::unwritableFolder()
{
    // A file where the folder should be: nothing can be written there.
    const QString folder = kespTestRoot() + QStringLiteral("/titles/blocked");
    // QFile doesn't create parent folders, so "titles" has to exist before the blocking file can
    // be opened, also when this test runs alone.
    QDir().mkpath(kespTestRoot() + QStringLiteral("/titles"));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Opening for writing has already created the empty file. It stays on disk after closing and
    // keeps a folder of that name from being made.
    blocker.close();
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle("A", "B"));
    QVERIFY(!title->createSubtitleFiles(folder));
    // The filter is built all the same; ffmpeg reports the missing file.
    QCOMPARE(title->getTextFilterArguments(folder).count(QStringLiteral("drawtext=")), 2);
    // An empty folder name counts as a failure as well.
    QVERIFY(!title->createSubtitleFiles(QString()));
}

void TestPlaylistTitle::inlineCommand()
{
    std::unique_ptr<kespCPlaylistTitle> title(makeTitle("A", "", "center", "center", 4200));
    // The input name holds a blank and the output name is relative with a leading dash, the two
    // cases where a command line could be misread.
    const QStringList command = title->getFFMPEGcommand("/v/in put.mp4", "-out.mp4");
    // The 16 entries are -y and -i, the input, -t with its value, -vf with the graph, eight
    // encoder entries and the output.
    QCOMPARE(command.size(), 16);
    QCOMPARE(command.mid(0, 2), (QStringList{"-y", "-i"}));
    // The blank needs no quoting, because the command is a list and each entry reaches ffmpeg as
    // one argument.
    QCOMPARE(command.at(2), QStringLiteral("file:/v/in put.mp4"));
    QCOMPARE(command.mid(3, 2), (QStringList{"-t", "4"}));
    QCOMPARE(command.at(5), QStringLiteral("-vf"));
    // Both text filters are present, also for an empty subtitle.
    QCOMPARE(command.at(6).count(QStringLiteral("drawtext=")), 2);
    QCOMPARE(command.mid(7, 8), (QStringList{"-c:v", "libx264", "-c:a", "aac", "-b:v", "8000k", "-q:a", "0"}));
    // An output name cannot turn into an option.
    QVERIFY(command.last().startsWith(QStringLiteral("file:/")));
    // The relative name was made absolute, so the dash now follows a slash and no longer starts
    // the argument.
    QVERIFY(command.last().endsWith(QStringLiteral("/-out.mp4")));
}

// The expected values are C++ literals, so each backslash appears twice. Inline text passes
// through two rounds of unescaping: "a:b" becomes a\\:b, the graph parser reduces that to a\:b and
// the option parser to a:b.
void TestPlaylistTitle::escapeDrawText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Tor" << "Tor";
    QTest::newRow("colon") << "a:b" << "a\\\\:b";
    // A quote is special in both rounds. It first becomes \' for the option parser, then both of
    // these characters are escaped for the graph, which gives three backslashes before the quote.
    QTest::newRow("quote") << "it's" << "it\\\\\\'s";
    QTest::newRow("backslash") << "a\\b" << "a\\\\\\\\b";
    // Brackets, comma and semicolon mean something only to the graph parser, so one backslash is
    // enough for each.
    QTest::newRow("graph characters") << "[a],b;c" << "\\[a\\]\\,b\\;c";
    QTest::newRow("percent stays (no expansion)") << "100%" << "100%";
    // The parsers trim unescaped blanks at the ends of a value, so the first and last blank get a
    // backslash that lasts through both rounds.
    QTest::newRow("outer blanks kept") << " a " << "\\\\ a\\\\ ";
    QTest::newRow("newline inside") << "a\nb" << "a\nb";
}

void TestPlaylistTitle::escapeDrawText()
{
    QFETCH(QString, text);
    // The function is static and needs no title object, so each row tests the escaping alone.
    QTEST(kespCPlaylistTitle::escapeDrawText(text), "escaped");
}

KESP_TEST_MAIN(TestPlaylistTitle)
#include "test_playlisttitle.moc"
