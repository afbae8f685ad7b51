#include "kespCToolResolver.h"
#include "kespIConstants.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>

// QtTest runs a slot once for each row of the slot with the same name plus "_data", with init()
// before and cleanup() after each of these runs, so no row sees the files or variables of the one
// before.
class TestResolver : public QObject
{
    Q_OBJECT
private slots:
    void init() { kespCToolResolver::resetCache(); }
    void cleanup();
    void programOrder_data();
    void programOrder();
    void answersAreCached();
    void gplBuildFromEncoders();
    void encodingProgram_data();
    void encodingProgram();
    void h264EncoderFromListing_data();
    void h264EncoderFromListing();
    void failedEncoderAnswerIsNotKept_data();
    void failedEncoderAnswerIsNotKept();
    void replacedProgramIsAskedAgain_data();
    void replacedProgramIsAskedAgain();
    void fonts();

private:
    // The result may still contain "..", as privateRelative() leads out of the executable's
    // folder; expected values therefore go through QFileInfo::absoluteFilePath() before they are
    // compared as strings.
    QString bundled(const QString& relative) const
    {
        return QCoreApplication::applicationDirPath() + "/" + relative;
    }
    // The folder beside the executable that the shared constants name is
    // shared by every test binary of the build tree, which may run at the
    // same time and would pick up a stand-in program or font put there.
    // The rules are therefore tried with a folder of this process's own.
    static QString privateRelative(const QString& constant)
    {
        // Only the file name of the constant is kept: for process 4711 and a constant ending in
        // "/ffmpeg" this gives "../resolver-4711/ffmpeg".
        return QStringLiteral("../resolver-%1/").arg(QCoreApplication::applicationPid())
               + QFileInfo(constant).fileName();
    }
    void makeExecutable(const QString& path);
    // Paths that makeExecutable() has written; cleanup() deletes them and empties the list.
    QStringList m_made;
};

void TestResolver::makeExecutable(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_made << path;
}

void TestResolver::cleanup()
{
    for (const QString& f : m_made) {
        QFile::remove(f);
        // rmdir takes only an empty folder: with ffmpeg and ffprobe in one folder the first call
        // fails harmlessly and the one after the last file succeeds.
        QDir().rmdir(QFileInfo(f).path());
    }
    m_made.clear();
    qunsetenv("KESP_FFMPEG");
    qunsetenv("KESP_FFPROBE");
    kespCToolResolver::resetCache();
}

void TestResolver::programOrder_data()
{
    QTest::addColumn<bool>("withEnv");
    QTest::addColumn<bool>("withBundled");
    QTest::addColumn<QString>("expected"); // "env", "bundled" or "path"
    QTest::newRow("environment wins over all") << true << true << "env";
    QTest::newRow("bundled file wins over PATH") << false << true << "bundled";
    QTest::newRow("PATH last") << false << false << "path";
}

void TestResolver::programOrder()
{
    QFETCH(bool, withEnv);
    QFETCH(bool, withBundled);
    QFETCH(QString, expected);

    const QString envProgram = kespTestRoot() + "/env-ffmpeg";
    if (withEnv) {
        makeExecutable(envProgram);
        qputenv("KESP_FFMPEG", envProgram.toLocal8Bit());
        qputenv("KESP_FFPROBE", envProgram.toLocal8Bit());
    }
    const QString ffmpegRelative = privateRelative(FFMPEG_EXE);
    const QString ffprobeRelative = privateRelative(FFPROBE_EXE);
    if (withBundled) {
        makeExecutable(bundled(ffmpegRelative));
        makeExecutable(bundled(ffprobeRelative));
    }
    QString wantFfmpeg, wantFfprobe;
    if (expected == "env") {
        wantFfmpeg = wantFfprobe = envProgram;
    } else if (expected == "bundled") {
        wantFfmpeg = QFileInfo(bundled(ffmpegRelative)).absoluteFilePath();
        wantFfprobe = QFileInfo(bundled(ffprobeRelative)).absoluteFilePath();
    } else {
        wantFfmpeg = QStandardPaths::findExecutable("ffmpeg");
        wantFfprobe = QStandardPaths::findExecutable("ffprobe");
        // Without an ffmpeg on PATH the expected value would be empty, and the comparison would
        // prove nothing about the search.
        QVERIFY(!wantFfmpeg.isEmpty());
    }
    QCOMPARE(kespCToolResolver::resolveProgram("KESP_FFMPEG", ffmpegRelative, "ffmpeg"), wantFfmpeg);
    QCOMPARE(kespCToolResolver::resolveProgram("KESP_FFPROBE", ffprobeRelative, "ffprobe"), wantFfprobe);
    // The application's own answers follow the same order (no program
    // stands beside the test executables).
    if (!withBundled) {
        // Of the rows above only "PATH last" gets here, so both answers are expected from PATH.
        QCOMPARE(kespCToolResolver::ffmpeg(), wantFfmpeg);
        QCOMPARE(kespCToolResolver::ffprobe(), wantFfprobe);
    }
}

// The variable is changed without a reset first: the old answer must stay. After the reset the new
// value comes back although no such file exists, so a path from the environment is taken as it
// stands.
void TestResolver::answersAreCached()
{
    const QString first = kespCToolResolver::ffmpeg();
    qputenv("KESP_FFMPEG", "/nonexistent/ffmpeg");
    QCOMPARE(kespCToolResolver::ffmpeg(), first);
    kespCToolResolver::resetCache();
    QCOMPARE(kespCToolResolver::ffmpeg(), QString("/nonexistent/ffmpeg"));
}

void TestResolver::gplBuildFromEncoders()
{
    // Debian's ffmpeg carries libx264.
    QVERIFY(kespCToolResolver::isGplBuild());
    // The ffmpeg found for the first question is cached; without this reset the changed variable
    // would not be seen.
    kespCToolResolver::resetCache();
    qputenv("KESP_FFMPEG", "/nonexistent/ffmpeg");
    QVERIFY(!kespCToolResolver::isGplBuild());
}

void TestResolver::encodingProgram_data()
{
    QTest::addColumn<bool>("withEnv");
    QTest::addColumn<bool>("withGpl");
    QTest::addColumn<QString>("expected"); // "env", "gpl" or "plain"
    QTest::newRow("environment wins") << true << true << "env";
    QTest::newRow("the GPL build runs where it is") << false << true << "gpl";
    QTest::newRow("else the plain one") << false << false << "plain";
}

void TestResolver::encodingProgram()
{
    QFETCH(bool, withEnv);
    QFETCH(bool, withGpl);
    QFETCH(QString, expected);
    const QString envProgram = kespTestRoot() + "/env-ffmpeg";
    if (withEnv) {
        makeExecutable(envProgram);
        qputenv("KESP_FFMPEG", envProgram.toLocal8Bit());
    }
    const QString gplRelative = privateRelative(FFMPEG_GPL_EXE);
    if (withGpl)
        makeExecutable(bundled(gplRelative));
    // This test never creates the file: the fallback has to come back unchanged.
    const QString plain = QStringLiteral("/usr/bin/plain-ffmpeg");
    const QString want = expected == "env" ? envProgram
                         : expected == "gpl" ? QFileInfo(bundled(gplRelative)).absoluteFilePath()
                                             : plain;
    QCOMPARE(kespCToolResolver::resolveEncodingProgram("KESP_FFMPEG", gplRelative, plain), want);
}

void TestResolver::h264EncoderFromListing_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<int>("encoder");
    const QByteArray head = "Encoders:\n V..... = Video\n ------\n";
    // libopenh264 is listed first on purpose, so the answer must come from preference and not from
    // the order of the lines.
    QTest::newRow("both: libx264 first") << head + " V....D libopenh264  OpenH264\n V....D libx264  libx264 H.264\n"
                                         << int(kespCToolResolver::Libx264);
    QTest::newRow("only libopenh264") << head + " V....D libopenh264  OpenH264 H.264\n" << int(kespCToolResolver::Libopenh264);
    // Named only in another encoder's description, or as an RGB variant.
    QTest::newRow("neither") << head + " V....D libx264rgb  libx264 H.264 RGB\n V..... h264_v4l2m2m  libopenh264 wrapper\n"
                             << int(kespCToolResolver::NoH264Encoder);
    // The name matches, but the leading "A" marks an audio encoder, so it must not count.
    QTest::newRow("an audio encoder of that name") << head + " A..... libx264  odd\n" << int(kespCToolResolver::NoH264Encoder);
}

void TestResolver::h264EncoderFromListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(int, encoder);
    QCOMPARE(int(kespCToolResolver::h264EncoderIn(listing)), encoder);
}

namespace {
// A program that names one H.264 encoder and leaves a line in `calls` for
// each run; its text is padded to `size` bytes.
QByteArray encoderProgram(const QByteArray& encoder, const QString& calls, int size)
{
    // The first echo adds one empty line to `calls`, which lineCount() counts as one run. The "#"
    // at the end opens a shell comment, so the padding after it is never executed.
    QByteArray text = "#!/bin/sh\necho >> '" + calls.toLocal8Bit() + "'\necho ' V..... " + encoder + "  H.264'\n#";
    // One byte is kept for the newline: a text of 150 bytes with size 200 gets 49 "x" and the
    // newline. A text that is already longer is not cut, so the result then exceeds `size`.
    text += QByteArray(qMax(0, size - text.size() - 1), 'x') + '\n';
    return text;
}

bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets access and modification time alike, to the nanosecond, so that a rewritten file can carry
// the time of the old one.
bool setModified(const QString& path, const timespec& when)
{
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct stat fileStat(const QString& path)
{
    // Zeroed first, so a failed stat gives zeros instead of random values.
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

int lineCount(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}
} // namespace

void TestResolver::failedEncoderAnswerIsNotKept_data()
{
    QTest::addColumn<QString>("fault"); // what the first run of "-encoders" does
    // "$$" is the shell's own process number, so the script kills itself.
    QTest::newRow("crashes") << "kill -SEGV $$";
    QTest::newRow("exits with 1") << "exit 1";
    // With exec, sleep takes the place of the shell, so stopping the process leaves no sleeping
    // child behind. Its 30 s are far beyond the 3 s bound used below.
    QTest::newRow("does not answer within the bound") << "exec sleep 30";
}

// A question that got no answer says nothing about the program: the next
// export asks again instead of taking it for one without H.264.
void TestResolver::failedEncoderAnswerIsNotKept()
{
    QFETCH(QString, fault);
    // Row names contain blanks; their hash gives plain digits that fit into a file name.
    const QString tag = QString::number(qHash(QString(QTest::currentDataTag())));
    const QString once = kespTestRoot() + "/failed-once-" + tag;
    QFile::remove(once);
    // The script makes the marker before it fails, so only the first run takes the faulty branch
    // and the second one answers with libx264.
    const QString program = kespStandInProgram(
        "encoders-" + tag,
        QStringLiteral("if [ ! -e '%1' ]; then touch '%1'; %2; fi\necho ' V..... libx264  libx264 H.264'").arg(once, fault));
    QVERIFY(!program.isEmpty());
    const int boundMs = 3000;
    QCOMPARE(int(kespCToolResolver::h264Encoder(program, boundMs)), int(kespCToolResolver::H264EncoderUnknown));
    // The marker proves that the program really ran, so the unknown answer came from the fault and
    // not from a failed start.
    QVERIFY(QFileInfo::exists(once));
    QCOMPARE(int(kespCToolResolver::h264Encoder(program, boundMs)), int(kespCToolResolver::Libx264));
}

void TestResolver::replacedProgramIsAskedAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another file renamed over it, same size and time") << "renamed";
    QTest::newRow("rewritten in place, another size, same time") << "size";
    QTest::newRow("rewritten in place, same size, later time") << "time";
}

// An answer holds for the program file it came from; a file that took its
// place, or changed, is asked again.
void TestResolver::replacedProgramIsAskedAgain()
{
    QFETCH(QString, how);
    const QString folder = kespFreshFolder("replaced-" + how);
    const QString program = folder + "/ffmpeg";
    const QString calls = folder + "/calls";
    // Must hold either script: the two encoder names differ by four letters, and only the padding
    // makes the files equally long.
    const int size = 200;
    QVERIFY(writeFile(program, encoderProgram("libx264", calls, size)));
    const timespec before = {1700000000, 123456789};
    QVERIFY(setModified(program, before));
    const struct stat first = fileStat(program);

    QCOMPARE(int(kespCToolResolver::h264Encoder(program, 5000)), int(kespCToolResolver::Libx264));
    QCOMPARE(int(kespCToolResolver::h264Encoder(program, 5000)), int(kespCToolResolver::Libx264));
    // Asked once while the file stays as it was.
    QCOMPARE(lineCount(calls), 1);

    const QByteArray other = encoderProgram("libopenh264", calls, how == "size" ? size + 20 : size);
    if (how == "renamed") {
        QVERIFY(writeFile(program + ".new", other));
        QVERIFY(setModified(program + ".new", before));
        // The system's rename replaces an existing target, which QFile::rename refuses to do; the
        // new file brings its own inode.
        QCOMPARE(::rename(QFile::encodeName(program + ".new").constData(), QFile::encodeName(program).constData()), 0);
    } else {
        QVERIFY(writeFile(program, other));
        // Writing has just moved the modification time, so it is set by hand: back to `before` for
        // the "size" row, one second later for "time".
        QVERIFY(setModified(program, how == "time" ? timespec{before.tv_sec + 1, before.tv_nsec} : before));
    }
    const struct stat second = fileStat(program);
    // Only what the row names tells the files apart.
    QCOMPARE(second.st_ino != first.st_ino, how == "renamed");
    QCOMPARE(second.st_size != first.st_size, how == "size");
    QCOMPARE(second.st_mtim.tv_sec != first.st_mtim.tv_sec || second.st_mtim.tv_nsec != first.st_mtim.tv_nsec,
             how == "time");

    QCOMPARE(int(kespCToolResolver::h264Encoder(program, 5000)), int(kespCToolResolver::Libopenh264));
    // `calls` is shared by the old and the new script, so two lines mean one run of each.
    QCOMPARE(lineCount(calls), 2);
}

void TestResolver::fonts()
{
    const QString mono = kespCToolResolver::monoFontFile();
    QVERIFY2(QFileInfo(mono).isFile(), qPrintable(mono));
    QVERIFY(mono.contains("nconsolata", Qt::CaseInsensitive));
    const QString regular = kespCToolResolver::regularFontFile();
    QVERIFY2(QFileInfo(regular).isFile(), qPrintable(regular));

    // A font file beside the executable wins.
    const QString monoRelative = privateRelative(FONTFILE_MONO);
    const QString beside = bundled(monoRelative);
    makeExecutable(beside);
    QCOMPARE(kespCToolResolver::resolveFont(monoRelative, {}, "Inconsolata", "DejaVu Sans Mono"),
             QFileInfo(beside).absoluteFilePath());
    // With nothing named, fc-match finds a font for an unknown family.
    QVERIFY(QFileInfo(kespCToolResolver::resolveFont("../Resources/none.ttf", {"/nonexistent.ttf"},
                                                     "Keine Schrift", "DejaVu Sans"))
                .isFile());
}

KESP_TEST_MAIN(TestResolver)
#include "test_resolver.moc"
