#include "kespTestSupport.h"

#include "kespCProcess.h"
#include "kespCToolResolver.h"
#include "kespIPathConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Empty until kespIsolateTestEnvironment has run, which also uses it as its "already done" mark.
// Helpers that append to it need it set, because with an empty root their paths would start at
// "/".
QString testRoot;
}

QString kespIsolateTestEnvironment()
{
    // A second call must stop here: TMPDIR already points into the first root by then, so a new
    // folder would be nested in it and the environment would move under running code.
    if (!testRoot.isEmpty())
        return testRoot;
    const QByteArray name = qgetenv("KESP_TEST_NAME").isEmpty() ? QByteArray("kesptest") : qgetenv("KESP_TEST_NAME");
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    // QTemporaryDir replaces the X's with random characters, so runs of the same test at the same
    // time get different roots.
    QTemporaryDir* dir = new QTemporaryDir(QString::fromLocal8Bit(base) + QStringLiteral("/") + QString::fromLocal8Bit(name)
                                           + QStringLiteral("-XXXXXX"));
    // Any non-empty KESP_KEEP_TEST_FILES keeps the folder for inspection after the run.
    dir->setAutoRemove(qEnvironmentVariableIsEmpty("KESP_KEEP_TEST_FILES"));
    testRoot = dir->path();
    // Removed at exit by the static-lifetime owner below.
    static QScopedPointer<QTemporaryDir> keep(dir);

    const QString tmp = testRoot + QStringLiteral("/tmp");
    const QString home = testRoot + QStringLiteral("/home");
    QDir().mkpath(tmp);
    QDir().mkpath(home);
    qputenv("TMPDIR", tmp.toLocal8Bit());
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    qputenv("XDG_PICTURES_DIR", (home + QStringLiteral("/Pictures")).toLocal8Bit());
    // Sockets live there (the second start's): tests running at the same
    // time, also those of other checkouts, must not meet in the session's.
    const QString runtime = testRoot + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The XDG rules ask for a runtime folder that only its owner can enter, and Qt checks the
    // permissions of this one.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // In test mode Qt takes its data, config and cache locations from a folder below the home
    // folder rather than from the XDG variables. HOME set above therefore keeps them inside the
    // root, while the variables still serve child processes.
    QStandardPaths::setTestModeEnabled(true);
    return testRoot;
}

bool kespUsePrivateDisplay(const QSize& screen)
{
    const QByteArray geometry = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height()) + "x24";
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    // Taken before the fork so that the child can tell whether its parent has already died. In
    // that case the death signal requested below would never arrive, and the changed parent id is
    // the only sign.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server goes when the test goes, however the test ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        ::close(fds[0]);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        // Xvfb picks a free display itself and writes its number to the pipe.
        const QByteArray fd = QByteArray::number(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", geometry.constData(), "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    QByteArray number;
    char c;
    // Blocks until the server reports its display, which also serves as the wait for it to start.
    // If the program is missing or quits early, the last write end of the pipe closes and read
    // returns 0. That works only because the parent closed its own write end first.
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    ::close(fds[0]);
    bool ok = false;
    number.trimmed().toInt(&ok);
    // An empty or non-numeric answer means no usable server. Signalling a child that has already
    // exited does no harm, as its pid stays reserved until waitpid reaps it.
    if (!ok) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    qputenv("DISPLAY", ":" + number.trimmed());
    return true;
}

QString kespTestRoot()
{
    return testRoot;
}

QString kespTestFfmpeg()
{
    return kespCToolResolver::ffmpeg();
}

QString kespTestFfprobe()
{
    return kespCToolResolver::ffprobe();
}

// Shared last step of both clip makers. Only the last 2000 bytes of the error output are printed,
// as ffmpeg's final messages usually tell why it stopped.
static QString runFfmpeg(const QStringList& args, const QString& output)
{
    const kespCProcessResult r = kespRunProcess(kespTestFfmpeg(), args, 120000);
    if (!kespProcessMadeFile(r, output)) {
        std::fprintf(stderr, "ffmpeg failed (%d): %s\n", r.exitCode, r.standardError.right(2000).constData());
        return QString();
    }
    return QFileInfo(output).absoluteFilePath();
}

QString kespMakeClip(const QString& folder, const kespClipSpec& spec)
{
    QDir().mkpath(folder);
    const QString out = folder + QStringLiteral("/") + spec.name;
    // An older clip of the same name must go first, or it could be taken for the result of a
    // failed run.
    QFile::remove(out);
    const QString sz = QStringLiteral("%1x%2").arg(spec.size.width()).arg(spec.size.height());
    // With the default spec the input reads "testsrc2=size=320x240:rate=25:duration=3".
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("%1=size=%2:rate=%3:duration=%4").arg(spec.source, sz).arg(spec.fps).arg(spec.seconds)};
    if (spec.audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(spec.seconds);
    }
    // The keyframe interval counts frames: 25 at 25 fps puts keyframes at most one second apart,
    // which matters to tests that seek.
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:v") << QStringLiteral("libx264")
         << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-g")
         << QString::number(spec.keyFrameInterval);
    if (spec.audio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k");
    args << QStringLiteral("-shortest") << out;
    return runFfmpeg(args, out);
}

QString kespMakeColorClip(const QString& folder, const QString& name, const QList<QPair<QColor, double>>& segments,
                          const QSize& size, int fps, bool audio, int keyFrameInterval)
{
    QDir().mkpath(folder);
    const QString out = folder + QStringLiteral("/") + name;
    QFile::remove(out);
    const QString sz = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y")};
    double total = 0;
    // Each segment becomes an input of its own, numbered in list order. QColor gives "#ff0000" for
    // red, so the "#" is dropped to form ffmpeg's "0xff0000".
    for (const auto& seg : segments) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("color=c=0x%1:size=%2:rate=%3:duration=%4")
                    .arg(seg.first.name().mid(1), sz)
                    .arg(fps)
                    .arg(seg.second);
        total += seg.second;
    }
    if (audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(total);
    }
    QString graph;
    // Two segments give "[0:v][1:v]concat=n=2:v=1:a=0[v]", joining the pictures in order without
    // sound.
    for (int i = 0; i < segments.size(); ++i)
        graph += QStringLiteral("[%1:v]").arg(i);
    graph += QStringLiteral("concat=n=%1:v=1:a=0[v]").arg(segments.size());
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[v]");
    // The tone was added after the segments, so its input index equals their count: 2 for inputs 0
    // and 1. It has to be mapped by hand, since an explicit -map turns off ffmpeg's automatic
    // stream choice.
    if (audio)
        args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(segments.size()) << QStringLiteral("-c:a")
             << QStringLiteral("aac");
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:v") << QStringLiteral("libx264")
         << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-g")
         << QString::number(keyFrameInterval) << out;
    return runFfmpeg(args, out);
}

QJsonObject kespProbe(const QString& file)
{
    // The "file:" prefix keeps a colon in the file name from being read as a protocol.
    const kespCProcessResult r = kespRunProcess(kespTestFfprobe(),
                                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                                 QStringLiteral("-show_streams"), QStringLiteral("-of"),
                                                 QStringLiteral("json"), QStringLiteral("file:") + file},
                                                60000);
    if (!r.ok())
        return QJsonObject();
    return QJsonDocument::fromJson(r.standardOutput).object();
}

double kespProbeDuration(const QString& file)
{
    const QJsonObject o = kespProbe(file);
    if (o.isEmpty())
        return -1;
    // ffprobe writes the duration as a JSON string, hence the detour through toString. A readable
    // file without a duration yields 0, not -1.
    return o.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

QImage kespFrameImage(const QString& video, double seconds)
{
    const QString out = kespTestRoot() + QStringLiteral("/frame-%1.png").arg(QRandomGenerator::global()->generate());
    // With -ss before -i ffmpeg seeks in the input instead of decoding from the start. The time is
    // rounded to milliseconds, and one past the end produces no picture.
    const kespCProcessResult r = kespRunProcess(
        kespTestFfmpeg(),
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-ss"), QString::number(seconds, 'f', 3), QStringLiteral("-i"), QStringLiteral("file:") + video,
         QStringLiteral("-frames:v"), QStringLiteral("1"), out},
        60000);
    QImage img;
    if (kespProcessMadeFile(r, out))
        img.load(out);
    QFile::remove(out);
    return img;
}

QColor kespFrameColor(const QString& video, double seconds)
{
    const QImage img = kespFrameImage(video, seconds);
    if (img.isNull())
        return QColor();
    // Smooth scaling blends the picture into the single pixel, where the fast mode would just pick
    // one.
    const QImage small = img.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return small.pixelColor(0, 0);
}

int kespColorDistance(const QColor& a, const QColor& b)
{
    // For (250, 10, 0) and (255, 0, 0) the differences are 5, 10 and 0, so the distance is 10.
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

QByteArray kespCaptureStdout(const std::function<void()>& f)
{
    const QString path = kespTestRoot() + QStringLiteral("/captured-stdout.txt");
    // Text buffered before the call must leave for the real output now, or it would end up in the
    // capture. The redirection works on descriptor 1 itself, so direct writes and child processes
    // that inherit it are caught too.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
    f();
    // What f left in the stdio buffer has to reach the file before descriptor 1 is switched back.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray data = file.readAll();
    file.close();
    QFile::remove(path);
    return data;
}

QByteArray kespDeeplyNestedXml(const QByteArray& root, int levels)
{
    QByteArray xml;
    // Each level takes 7 bytes, "<a>" plus "</a>", and the brackets and slash of the root tags
    // take 5. Root "r" with 2 levels gives 14 + 2 + 5 = 21.
    xml.reserve(levels * 7 + 2 * root.size() + 5);
    xml += "<" + root + ">";
    for (int i = 0; i < levels; ++i)
        xml += "<a>";
    for (int i = 0; i < levels; ++i)
        xml += "</a>";
    xml += "</" + root + ">";
    return xml;
}

QString kespFreshFolder(const QString& name)
{
    const QString folder = testRoot + QStringLiteral("/") + name;
    // Deletes whatever is there, so the root must be set and the name not empty: an empty name
    // means the root itself.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QStringList kespFolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString kespWorkFolder()
{
    return kespCStdTempFolderConfig::getInstance()->getPath();
}

QStringList kespWorkFolderEntries()
{
    return kespFolderEntries(kespWorkFolder());
}

QString kespStandInProgram(const QString& name, const QString& body, const QString& real, bool executable)
{
    const QString folder = testRoot + QStringLiteral("/standins");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/") + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QString text = body;
    // Every "@REAL@" is replaced as plain text without quoting. The body 'exec @REAL@ "$@"' with
    // /usr/bin/ffmpeg becomes a script that passes its arguments on.
    text.replace(QLatin1String("@REAL@"), real);
    file.write("#!/bin/sh\n" + text.toUtf8() + "\n");
    // Closed before anyone runs it, as Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    // Without the execute bit the file exists but cannot be started, which lets a test tell that
    // case from a missing program.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

QString kespMissingProgram()
{
    return testRoot + QStringLiteral("/standins/none");
}

void kespUseTool(const char* variable, const QString& program)
{
    // The variable is set before the cache is dropped, so the next lookup sees the new value
    // rather than an earlier answer.
    qputenv(variable, program.toLocal8Bit());
    kespCToolResolver::resetCache();
}

void kespRestoreTools()
{
    qunsetenv("KESP_FFMPEG");
    qunsetenv("KESP_FFPROBE");
    kespCToolResolver::resetCache();
}

QJsonObject kespStream(const QJsonObject& probe, const QString& type)
{
    for (const QJsonValue& value : probe.value(QStringLiteral("streams")).toArray()) {
        if (value.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return value.toObject();
    }
    return QJsonObject();
}

QJsonObject kespStream(const QString& file, const QString& type)
{
    return kespStream(kespProbe(file), type);
}

QString kespStreamCodec(const QString& file, const QString& type)
{
    return kespStream(file, type).value(QStringLiteral("codec_name")).toString();
}

QString kespOptionValue(const QStringList& args, const QString& option)
{
    const int at = args.indexOf(option);
    // An option at the very end has no value and gives the same empty string as an absent one. The
    // next argument is returned as it stands, even if it is an option itself.
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

QString kespShotPath(const QString& name)
{
    QString dir = qEnvironmentVariable("KESP_SHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/shots");
    // Screenshots stay out of the test root by default, because that folder is normally deleted at
    // exit.
    QDir().mkpath(dir);
    return dir + QStringLiteral("/") + name + QStringLiteral(".png");
}

// This clock advances only while the calling thread runs, so time spent waiting for a core does
// not count.
static qint64 threadCpuNs()
{
    timespec t;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double kespSlowdown()
{
    QElapsedTimer wall;
    wall.start();
    const qint64 start = threadCpuNs();
    // Volatile, so that the compiler cannot drop the otherwise useless loop.
    volatile quint64 sink = 0;
    while (threadCpuNs() - start < 100000000) {
        for (int i = 0; i < 10000; ++i)
            sink = sink + quint64(i);
    }
    // The loop burns 100 ms of CPU time. If 250 ms pass on the wall meanwhile, the result is 2.5.
    // The lower bound absorbs small differences between the two clocks.
    return qMax(1.0, double(wall.nsecsElapsed()) / double(threadCpuNs() - start));
}

bool kespProcessAlive(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // A zombie still has its entry in /proc, so the file's existence alone does not prove that the
    // process is running.
    return !status.readAll().contains("State:\tZ");
}

QJsonObject kespJsonReport(const QByteArray& output)
{
    QJsonObject o;
    for (const QByteArray& line : output.split('\n')) {
        // Other output may surround the report, but the object has to fit on one line and start in
        // its first column. A later such line replaces an earlier one.
        if (line.startsWith('{'))
            o = QJsonDocument::fromJson(line).object();
    }
    return o;
}
