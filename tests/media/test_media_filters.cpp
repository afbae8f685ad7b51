/*
 * Builds small trees of empty files and links in a temporary folder and compares what the Helpers
 * filters let through with expected lists. The two suffix lists are the reference: they are
 * checked against the sets in Helpers, then against the suffixes parsed back out of the file
 * dialog texts. After that, single URLs, folders, link cycles and mixed lists go through
 * urlSurvivesFilter and filterUrls. initTestCase has to run first, because it fills the root path
 * under which the later tests build their names. Results are shortened to paths relative to a
 * root, so the random name of the temporary folder never enters an expected value.
 */
#include "Helpers.h"
#include "kespTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {
// The published lists, as written.
const QStringList mediaSuffixes = QStringLiteral(
    "ac3 a52 eac3 mlp dts dts-hd dtshd true-hd thd truehd thd+ac3 tta pcm wav aiff aif aifc amr awb au "
    "snd lpcm yuv y4m ape wv shn m2ts m2t mts mtv ts tsv tsa tts trp adts adt mpa m1a m2a mp1 mp2 mp3 "
    "mpeg mpg mpe mpeg2 m1v m2v mp2v mpv mpv2 mod tod vob vro evob evo mpeg4 m4v mp4 mp4v mpg4 m4a aac "
    "h264 avc x264 264 hevc h265 x265 265 flac oga ogg opus spx ogv ogm ogx mkv mk3d mka webm weba av1 "
    "avi vfw divx 3iv xvid nut flic fli flc nsv gxf mxf wma wm wmv asf dvr-ms dvr wtv dv hdv flv f4v f4a "
    "qt mov hdmov rm rmvb ra ram 3ga 3ga2 3gpp 3gp 3gp2 3g2 ay gbs gym hes kss nsf nsfe sap spc vgm vgz "
    "m3u m3u8 pls cue bmp dds dpx exr j2k jpg jpeg jpegls pam pbm pcx pgmyuv pgm pictor png ppm psd qdraw "
    "sgi svg sunrast tiff webp xpm rar zip cbz cbr")
                                      .split(QLatin1Char(' '));
const QStringList subtitleSuffixes = QStringLiteral(
    "aqtitle aqt ass ssa dvbsub sub jacosub jss microdvd mpl2 ttxt mpsub pjs realtext rt sami smi srt stl "
    "subviewer1 subviewer sup vobsub vplayer webvtt vtt")
                                         .split(QLatin1Char(' '));

// Creates an empty file, which is enough where the name alone decides. QVERIFY2 leaves only this
// helper on failure: the failure is recorded, but the calling test runs on to its next line.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

// The target is stored in the link as written. A relative target such as "../sub" is therefore
// resolved from the folder that holds the link, not from the working directory of the test.
void link(const QString& target, const QString& linkPath)
{
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()) == 0,
             qPrintable(linkPath));
}

// Cuts the root and the slash after it from each local path and keeps the order. With root
// "/t/tree", the file "/t/tree/sub/c.mkv" becomes "sub/c.mkv". The root must have no trailing
// slash and must contain every local URL passed in, because the cut goes by length alone. Other
// URLs come back as their full text.
QStringList localPaths(const QList<QUrl>& urls, const QString& root)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths << (url.isLocalFile() ? url.toLocalFile().mid(root.size() + 1) : url.toString());
    return paths;
}

// The suffixes listed in a filter text "<label> (*.a *.b);;All Files (*.*)".
QStringList filterSuffixes(const QString& filter, const QString& label)
{
    // The head already takes the first "*.", so "L (*.a *.b);;All Files (*.*)" leaves "a *.b",
    // which splits at " *." into a and b. A text with another label or tail gives an empty list,
    // which then fails the size checks of the caller.
    const QString head = label + QStringLiteral(" (*.");
    const QString tail = QStringLiteral(");;All Files (*.*)");
    if (!filter.startsWith(head) || !filter.endsWith(tail))
        return {};
    return filter.mid(head.size(), filter.size() - head.size() - tail.size()).split(QStringLiteral(" *."));
}
} // namespace

class TestMediaFilters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void suffixSets();
    void dialogFilters();
    void oneUrl_data();
    void oneUrl();
    void folderTree();
    void linkCycles();
    void listOrderAndKinds();

private:
    // The folder is deleted together with this object. The tests that create files each use a
    // subfolder of their own (tree, cycle, list), so none sees the files of another.
    QTemporaryDir m_dir;
    QString m_root;
};

void TestMediaFilters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = m_dir.path();
}

void TestMediaFilters::suffixSets()
{
    // Counting both the written list and the set matters: a set swallows duplicates, so a suffix
    // written twice would pass the set comparison, but could not give 168 on both sides.
    QCOMPARE(mediaSuffixes.size(), 168);
    QCOMPARE(subtitleSuffixes.size(), 26);
    QCOMPARE(Helpers::fileExtensions.size(), 168);
    QCOMPARE(Helpers::subsExtensions.size(), 26);
    QCOMPARE(Helpers::fileExtensions, QSet<QString>(mediaSuffixes.cbegin(), mediaSuffixes.cend()));
    QCOMPARE(Helpers::subsExtensions, QSet<QString>(subtitleSuffixes.cbegin(), subtitleSuffixes.cend()));
    // Membership is exact.
    QVERIFY(!Helpers::fileExtensions.contains(QStringLiteral("MKV")));
    // The sets hold lower-case suffixes without the dot, so a caller has to bring a file name into
    // that form before looking it up.
    QVERIFY(!Helpers::fileExtensions.contains(QStringLiteral(".mkv")));
}

void TestMediaFilters::dialogFilters()
{
    QStringList media = filterSuffixes(Helpers::fileOpenFilter(), QStringLiteral("All Media"));
    QStringList subs = filterSuffixes(Helpers::subsOpenFilter(), QStringLiteral("All Subtitles"));
    QCOMPARE(media.size(), 168);
    QCOMPARE(subs.size(), 26);
    QStringList expectedMedia = mediaSuffixes;
    QStringList expectedSubs = subtitleSuffixes;
    // Sorting both sides leaves the order within the dialog text open. A missing, extra or doubled
    // suffix still shows up.
    media.sort();
    subs.sort();
    expectedMedia.sort();
    expectedSubs.sort();
    QCOMPARE(media, expectedMedia);
    QCOMPARE(subs, expectedSubs);
    // One separator means exactly two entries in the dialog: the suffix list and "All Files".
    QCOMPARE(Helpers::fileOpenFilter().count(QStringLiteral(";;")), 1);
    // The same text on every call.
    QCOMPARE(Helpers::fileOpenFilter(), Helpers::fileOpenFilter());
}

void TestMediaFilters::oneUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("passes");

    // None of these files is created, so a verdict on a file can come only from its name. The
    // folder row is different, since m_root exists on disk.
    const auto local = [this](const char* name) { return QUrl::fromLocalFile(m_root + QLatin1Char('/') + name); };
    QTest::newRow("clip.MKV") << local("clip.MKV") << true;
    QTest::newRow("clip.mkv") << local("clip.mkv") << true;
    QTest::newRow("notes.txt") << local("notes.txt") << false;
    QTest::newRow("no suffix") << local("clip") << false;
    // Neither "gz" nor "tar.gz" is in the media list, so the row fails whichever of the two is
    // taken as the suffix.
    QTest::newRow("archive.tar.gz") << local("archive.tar.gz") << false;
    QTest::newRow("cue") << local("disc.cue") << true;
    QTest::newRow("bmp") << local("frame.bmp") << true;
    // The hyphen here and the plus sign in the next row belong to the suffix. Cutting a suffix at
    // the first character that is no letter or digit would break such entries.
    QTest::newRow("dts-hd") << local("sound.dts-hd") << true;
    QTest::newRow("thd+ac3") << local("sound.thd+ac3") << true;
    QTest::newRow("subtitle dropped") << local("movie.srt") << false;
    // A folder passes without any media suffix, because it stands for the files that may be found
    // below it.
    QTest::newRow("folder") << QUrl::fromLocalFile(m_root) << true;
    QTest::newRow("network stream without suffix") << QUrl(QStringLiteral("http://example.org/live")) << true;
    QTest::newRow("other scheme") << QUrl(QStringLiteral("dvd://1")) << true;
}

// Folder rows are kept away from the filterUrls check because that call replaces a folder by the
// files below it, so the count would say nothing about the row. Rows with a non-local URL skip it
// too.
void TestMediaFilters::oneUrl()
{
    QFETCH(QUrl, url);
    QFETCH(bool, passes);
    QCOMPARE(Helpers::urlSurvivesFilter(url), passes);
    // filterUrls judges a single file by the same rule.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir())
        QCOMPARE(Helpers::filterUrls({url}).size(), passes ? 1 : 0);
}

// A folder given as input is replaced by the media files below it, at any depth shown here, with
// its own files ahead of those in subfolders. A folder without media files adds nothing, not even
// itself.
void TestMediaFilters::folderTree()
{
    const QString root = m_root + QStringLiteral("/tree");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/empty")));
    touch(root + QStringLiteral("/a.mp4"));
    touch(root + QStringLiteral("/b.txt"));
    touch(root + QStringLiteral("/sub/c.mkv"));

    QCOMPARE(localPaths(Helpers::filterUrls({QUrl::fromLocalFile(root)}), root),
             QStringList({QStringLiteral("a.mp4"), QStringLiteral("sub/c.mkv")}));
    QVERIFY(Helpers::filterUrls({QUrl::fromLocalFile(root + QStringLiteral("/empty"))}).isEmpty());
}

// Three links turn the tree into a graph with cycles, so a walk that told folders apart by path
// alone would keep finding new ones such as sub/loop/sub/loop. Expecting each file once proves
// that a folder is recognised by where it leads. When the walk starts at zz/up, which is sub, it
// takes c.mkv, follows loop to the top for Z.MKV and a.mp4, skips sub as seen and still enters zz
// for d.mp3. The root named afterwards then adds nothing.
void TestMediaFilters::linkCycles()
{
    const QString root = m_root + QStringLiteral("/cycle");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/zz")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/empty")));
    touch(root + QStringLiteral("/a.mp4"));
    touch(root + QStringLiteral("/Z.MKV"));  // upper case sorts first
    touch(root + QStringLiteral("/b.txt"));
    // Hidden files are left out: this one has a media suffix and is still missing from the
    // expected list.
    touch(root + QStringLiteral("/.hidden.mp4"));
    touch(root + QStringLiteral("/sub/c.mkv"));
    touch(root + QStringLiteral("/zz/d.mp3"));
    link(root, root + QStringLiteral("/sub/loop"));      // back to the top
    // The target is the folder holding the link, so self leads straight back to sub: the shortest
    // possible cycle.
    link(QStringLiteral("."), root + QStringLiteral("/sub/self"));
    link(QStringLiteral("../sub"), root + QStringLiteral("/zz/up"));
    // A dangling link is neither file nor folder in the listing.
    link(QStringLiteral("nowhere"), root + QStringLiteral("/zz/broken.mp4"));

    // The files of a folder come before those of its subfolders, and the subfolders follow by
    // name, sub before zz.
    const QStringList expected = {QStringLiteral("Z.MKV"), QStringLiteral("a.mp4"), QStringLiteral("sub/c.mkv"),
                                  QStringLiteral("zz/d.mp3")};
    QCOMPARE(localPaths(Helpers::filterUrls({QUrl::fromLocalFile(root)}), root), expected);
    // The same folder named twice is walked once.
    QCOMPARE(localPaths(Helpers::filterUrls({QUrl::fromLocalFile(root), QUrl::fromLocalFile(root)}), root),
             expected);
    // Entered through a link, the tree is walked below the link's path, and
    // the folders already seen are not walked again when named later.
    QCOMPARE(localPaths(Helpers::filterUrls({QUrl::fromLocalFile(root + QStringLiteral("/zz/up")),
                                             QUrl::fromLocalFile(root)}),
                        root),
             QStringList({QStringLiteral("zz/up/c.mkv"), QStringLiteral("zz/up/loop/Z.MKV"),
                          QStringLiteral("zz/up/loop/a.mp4"), QStringLiteral("zz/up/loop/zz/d.mp3")}));
}

// The output follows the order of the input, and the files of a folder take the place the folder
// had in the list. The dropped subtitle file leaves no gap.
void TestMediaFilters::listOrderAndKinds()
{
    const QString root = m_root + QStringLiteral("/list");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/f")));
    touch(root + QStringLiteral("/f/x.ogg"));
    // This URL has no media suffix and names nothing on disk, so it can pass only because it is
    // not a local file.
    const QUrl stream(QStringLiteral("rtsp://camera/stream"));
    const QList<QUrl> in = {QUrl::fromLocalFile(root + QStringLiteral("/one.avi")), stream,
                            QUrl::fromLocalFile(root + QStringLiteral("/f")),
                            QUrl::fromLocalFile(root + QStringLiteral("/two.srt")),
                            QUrl::fromLocalFile(root + QStringLiteral("/three.MOV"))};
    // Local files need not exist; streams are kept unchanged in place.
    QCOMPARE(localPaths(Helpers::filterUrls(in), root),
             QStringList({QStringLiteral("one.avi"), stream.toString(), QStringLiteral("f/x.ogg"),
                          QStringLiteral("three.MOV")}));
    QVERIFY(Helpers::filterUrls({}).isEmpty());
}

// The class is declared in this source file, so the generated moc code has to be included below
// it, where the full declaration is known.
KESP_TEST_MAIN(TestMediaFilters)
#include "test_media_filters.moc"
