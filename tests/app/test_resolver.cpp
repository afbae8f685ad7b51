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
