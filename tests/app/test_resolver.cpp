#include "kespCToolResolver.h"
#include "kespIConstants.h"
#include "kespTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
    void fonts();

private:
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
        return QStringLiteral("../resolver-%1/").arg(QCoreApplication::applicationPid())
               + QFileInfo(constant).fileName();
    }
    void makeExecutable(const QString& path);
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
        QVERIFY(!wantFfmpeg.isEmpty());
    }
    QCOMPARE(kespCToolResolver::resolveProgram("KESP_FFMPEG", ffmpegRelative, "ffmpeg"), wantFfmpeg);
    QCOMPARE(kespCToolResolver::resolveProgram("KESP_FFPROBE", ffprobeRelative, "ffprobe"), wantFfprobe);
    // The application's own answers follow the same order (no program
    // stands beside the test executables).
    if (!withBundled) {
        QCOMPARE(kespCToolResolver::ffmpeg(), wantFfmpeg);
        QCOMPARE(kespCToolResolver::ffprobe(), wantFfprobe);
    }
}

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
    QTest::newRow("both: libx264 first") << head + " V....D libopenh264  OpenH264\n V....D libx264  libx264 H.264\n"
                                         << int(kespCToolResolver::Libx264);
    QTest::newRow("only libopenh264") << head + " V....D libopenh264  OpenH264 H.264\n" << int(kespCToolResolver::Libopenh264);
    // Named only in another encoder's description, or as an RGB variant.
    QTest::newRow("neither") << head + " V....D libx264rgb  libx264 H.264 RGB\n V..... h264_v4l2m2m  libopenh264 wrapper\n"
                             << int(kespCToolResolver::NoH264Encoder);
    QTest::newRow("an audio encoder of that name") << head + " A..... libx264  odd\n" << int(kespCToolResolver::NoH264Encoder);
}

void TestResolver::h264EncoderFromListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(int, encoder);
    QCOMPARE(int(kespCToolResolver::h264EncoderIn(listing)), encoder);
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
