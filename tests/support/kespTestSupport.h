#ifndef KESPTESTSUPPORT_H
#define KESPTESTSUPPORT_H

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <cstdio>
#include <functional>

// Gives the test process files of its own: a fresh folder that becomes
// TMPDIR, HOME and the XDG folders, and Qt's test mode for standard paths.
// Call before any QApplication exists (KESP_TEST_MAIN does). Returns the folder.
QString kespIsolateTestEnvironment();

// Starts an X server of the test's own (Xvfb, one screen of the given size)
// and points DISPLAY at it, for tests that need the keyboard focus: on the
// display that the whole suite shares, windows of tests running at the same
// time take it away. The server ends with the process. Call before any
// QApplication exists. False when no server could be started (DISPLAY is
// left alone).
bool kespUsePrivateDisplay(const QSize& screen = QSize(1920, 1080));

// The folder kespIsolateTestEnvironment made (empty before).
QString kespTestRoot();

// Resolved ffmpeg / ffprobe for tests (same resolver as the application).
QString kespTestFfmpeg();
QString kespTestFfprobe();

struct kespClipSpec
{
    QString name = QStringLiteral("clip.mp4"); // file name inside the folder
    QSize size = QSize(320, 240);
    double seconds = 3.0;
    int fps = 25;
    bool audio = true;
    int keyFrameInterval = 25;                  // -g
    QString source = QStringLiteral("testsrc2"); // lavfi video source
};

// Makes a small H.264/AAC clip with ffmpeg's lavfi sources. Returns the
// absolute path, or an empty string when ffmpeg failed (the output is logged).
QString kespMakeClip(const QString& folder, const kespClipSpec& spec);

// A clip whose picture is a solid colour per segment (colour, seconds), for
// tests that check which frame is shown at a time.
QString kespMakeColorClip(const QString& folder, const QString& name, const QList<QPair<QColor, double>>& segments,
                          const QSize& size = QSize(320, 240), int fps = 25, bool audio = false,
                          int keyFrameInterval = 25);

// ffprobe -show_format -show_streams as JSON (empty object on failure).
QJsonObject kespProbe(const QString& file);

// Duration in seconds from the container (-1 on failure).
double kespProbeDuration(const QString& file);

// The average colour of a frame of a video at a time, read back with ffmpeg
// (invalid colour on failure).
QColor kespFrameColor(const QString& video, double seconds);

// The picture of a frame at a time, read back with ffmpeg (null on failure).
QImage kespFrameImage(const QString& video, double seconds);

// Runs f with the process's standard output sent to a file and returns
// what was written (log lines of kespCLogService, for instance).
QByteArray kespCaptureStdout(const std::function<void()>& f);

// An XML text with the given root element (and no declaration) whose content
// is nested `levels` deep, as a damaged or hostile file may be: far deeper
// than Qt's DOM parser can recurse (it runs out of stack near 40,000).
QByteArray kespDeeplyNestedXml(const QByteArray& root, int levels = 50000);

// Colour distance used by pixel tests: the largest channel difference.
int kespColorDistance(const QColor& a, const QColor& b);

// A folder below the test root, emptied (made when missing).
QString kespFreshFolder(const QString& name);
// What a child process of a test reported: the last line of its output
// that is a JSON object (empty when there is none).
QJsonObject kespJsonReport(const QByteArray& output);

// The names in a folder, hidden ones and sub-folders too, sorted by name.
QStringList kespFolderEntries(const QString& folder);

// The application's work folder, and what is in it.
QString kespWorkFolder();
QStringList kespWorkFolderEntries();

// A stand-in program (for KESP_FFMPEG / KESP_FFPROBE, say): a shell script
// with the body, in which "@REAL@" names the real program, in the test's
// folder of stand-ins. Returns its path (empty when it cannot be written).
QString kespStandInProgram(const QString& name, const QString& body, const QString& real = QString(),
                           bool executable = true);
// A path in the stand-ins' folder where no program is.
QString kespMissingProgram();
// Points a tool variable (KESP_FFMPEG, KESP_FFPROBE) at program for the
// resolver; kespRestoreTools() takes both back to the installed tools.
void kespUseTool(const char* variable, const QString& program);
void kespRestoreTools();

// The first stream of a type ("video", "audio") in an ffprobe answer or in
// a file (empty object when there is none), and its codec name.
QJsonObject kespStream(const QJsonObject& probe, const QString& type);
QJsonObject kespStream(const QString& file, const QString& type);
QString kespStreamCodec(const QString& file, const QString& type);

// Where a screenshot for looking at goes: name + ".png" in $KESP_SHOT_DIR,
// else in "shots" in the working folder (made when missing).
QString kespShotPath(const QString& name);

// The value after the first occurrence of option in args ("" when absent).
QString kespOptionValue(const QStringList& args, const QString& option);

// How much longer than its own CPU time a busy thread takes now: 1 on an
// idle machine, about the number of runnable threads per core on a loaded
// one. The time bounds a user relies on are those of an idle machine,
// stretched by this.
double kespSlowdown();

// The process is still there: neither gone nor a zombie waiting to be
// reaped.
bool kespProcessAlive(qint64 pid);

// Main function for a QtTest object: isolates paths, then runs the tests in
// a QApplication (widgets available; the platform comes from the label).
#define KESP_TEST_MAIN(TestObject)                 \
    int main(int argc, char** argv)                \
    {                                              \
        kespIsolateTestEnvironment();              \
        QApplication app(argc, argv);              \
        app.setAttribute(Qt::AA_Use96Dpi, true);   \
        TestObject tc;                             \
        QTEST_SET_MAIN_SOURCE_PATH                 \
        return QTest::qExec(&tc, argc, argv);      \
    }

// The same on an X server of the test's own (kespUsePrivateDisplay), for
// tests that give windows the keyboard focus.
#define KESP_TEST_MAIN_OWN_DISPLAY(TestObject)                                      \
    int main(int argc, char** argv)                                                 \
    {                                                                               \
        kespIsolateTestEnvironment();                                               \
        if (!kespUsePrivateDisplay())                                               \
            std::fprintf(stderr, "no X server of its own, the shared one is used\n"); \
        QApplication app(argc, argv);                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                    \
        TestObject tc;                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                  \
        return QTest::qExec(&tc, argc, argv);                                       \
    }

#endif // KESPTESTSUPPORT_H
