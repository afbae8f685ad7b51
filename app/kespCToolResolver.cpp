/*
 * Finds the external programs and font files the application uses and learns which H.264 encoder
 * an ffmpeg offers. Lookups go from the most specific place to the most general: for programs an
 * environment variable, then a file beside the executable, then the search path; for fonts bundled
 * and installed files, then fontconfig. Results are kept in file-level variables that cacheMutex
 * guards, until resetCache clears them. The mutex is not recursive, so code that holds it must not
 * call ffmpeg() or another function that locks it.
 */
#include "kespCToolResolver.h"

#include "kespCProcess.h"
#include "kespIConstants.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

QMutex cacheMutex;
QString cachedFfmpeg;
QString cachedFfprobe;
QString cachedRegularFont;
QString cachedMonoFont;
// -1 means not determined yet, 0 no and 1 yes.
int cachedGpl = -1;
QHash<QString, int> cachedEncoders; // by fileIdentity()

QString besideExecutable(const QString& relative)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/") + relative;
}

bool isUsableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

// The path and what tells this file from one that replaced it there: a new
// file (renamed over the old one, as installers do) has another inode even
// with the old size and time, a file rewritten in place another size or time.
QString fileIdentity(const QString& path)
{
    // stat() follows links, so a link whose target was exchanged gets a new identity as well. The
    // call fails for a missing file, and the empty result tells the caller that there is no key to
    // cache under.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // The arg() calls work on the pattern alone and the path is joined afterwards, so a "%1"
    // within a file name is not taken for a placeholder.
    return path + QStringLiteral("|%1:%2|%3|%4.%5")
                      .arg(qulonglong(st.st_dev))
                      .arg(qulonglong(st.st_ino))
                      .arg(qlonglong(st.st_size))
                      .arg(qlonglong(st.st_mtim.tv_sec))
                      .arg(qlonglong(st.st_mtim.tv_nsec));
}

QString fcMatch(const QString& family)
{
    const QString fcMatchProgram = QStandardPaths::findExecutable(QStringLiteral("fc-match"));
    if (fcMatchProgram.isEmpty())
        return QString();
    const kespCProcessResult result =
        kespRunProcess(fcMatchProgram, {QStringLiteral("-f"), QStringLiteral("%{file}"), family}, 5000);
    if (!result.ok())
        return QString();
    const QString file = QString::fromUtf8(result.standardOutput).trimmed();
    return isUsableFile(file) ? file : QString();
}

} // namespace

QString kespCToolResolver::resolveProgram(const char* envName, const QString& bundledRelative, const QString& programName)
{
    // A set variable wins over everything and is returned as given, without a look at the file.
    const QString env = qEnvironmentVariable(envName);
    if (!env.isEmpty())
        return env;
    const QString bundled = besideExecutable(bundledRelative);
    if (isUsableFile(bundled) && QFileInfo(bundled).isExecutable())
        return QFileInfo(bundled).absoluteFilePath();
    return QStandardPaths::findExecutable(programName);
}

QString kespCToolResolver::resolveFont(const QString& bundledRelative, const QStringList& installedFiles,
                                       const QString& family, const QString& fallbackFamily)
{
    const QString bundled = besideExecutable(bundledRelative);
    if (isUsableFile(bundled))
        return QFileInfo(bundled).absoluteFilePath();
    // Only the file name is searched for in the application data folders: "fonts/a.ttf" would be
    // looked up there as "a.ttf".
    const QString shipped = QStandardPaths::locate(QStandardPaths::AppDataLocation, QFileInfo(bundledRelative).fileName());
    if (isUsableFile(shipped))
        return shipped;
    for (const QString& file : installedFiles) {
        if (isUsableFile(file))
            return file;
    }
    QString matched = fcMatch(family);
    if (!matched.isEmpty())
        return matched;
    return fcMatch(fallbackFamily);
}

QString kespCToolResolver::ffmpeg()
{
    QMutexLocker lock(&cacheMutex);
    // A null string stands for "not looked up yet". The lock is held during the search, so a
    // second thread waits and then reads the stored path.
    if (cachedFfmpeg.isNull())
        cachedFfmpeg = resolveProgram("KESP_FFMPEG", FFMPEG_EXE, QStringLiteral("ffmpeg"));
    return cachedFfmpeg;
}

QString kespCToolResolver::ffprobe()
{
    QMutexLocker lock(&cacheMutex);
    if (cachedFfprobe.isNull())
        cachedFfprobe = resolveProgram("KESP_FFPROBE", FFPROBE_EXE, QStringLiteral("ffprobe"));
    return cachedFfprobe;
}

bool kespCToolResolver::isGplBuild()
{
    {
        // The lock ends with this block because ffmpeg() below takes the same mutex and would
        // otherwise deadlock. It also leaves the mutex free during the program run, which may take
        // up to ten seconds. Two threads may then both do the check, and each stores its own
        // answer.
        QMutexLocker lock(&cacheMutex);
        if (cachedGpl >= 0)
            return cachedGpl == 1;
    }
    bool gpl = isUsableFile(besideExecutable(FFMPEG_GPL_EXE));
    const QString program = ffmpeg();
    if (!gpl && !program.isEmpty()) {
        const kespCProcessResult result =
            kespRunProcess(program, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")}, 10000);
        // The spaces on both sides keep longer names such as libx264rgb from matching.
        if (result.ok())
            gpl = result.standardOutput.contains(" libx264 ");
    }
    QMutexLocker lock(&cacheMutex);
    cachedGpl = gpl ? 1 : 0;
    return gpl;
}

QString kespCToolResolver::regularFontFile()
{
    QMutexLocker lock(&cacheMutex);
    // A search that finds no font returns null, so it is not remembered and the next call searches
    // again.
    if (cachedRegularFont.isNull()) {
        cachedRegularFont = resolveFont(FONTFILE_REGULAR, {},
                                        QStringLiteral("Pontano Sans"), QStringLiteral("DejaVu Sans"));
    }
    return cachedRegularFont;
}

QString kespCToolResolver::monoFontFile()
{
    QMutexLocker lock(&cacheMutex);
    if (cachedMonoFont.isNull()) {
        cachedMonoFont = resolveFont(FONTFILE_MONO,
                                     {QStringLiteral("/usr/share/fonts/truetype/inconsolata/Inconsolata.otf"),
                                      QStringLiteral("/usr/share/fonts/opentype/inconsolata/Inconsolata.otf"),
                                      QStringLiteral("/usr/share/fonts/truetype/inconsolata/Inconsolata-Regular.ttf")},
                                     QStringLiteral("Inconsolata"), QStringLiteral("DejaVu Sans Mono"));
    }
    return cachedMonoFont;
}

void kespCToolResolver::resetCache()
{
    QMutexLocker lock(&cacheMutex);
    cachedFfmpeg = QString();
    cachedFfprobe = QString();
    cachedRegularFont = QString();
    cachedMonoFont = QString();
    cachedGpl = -1;
    cachedEncoders.clear();
}

QString kespCToolResolver::encodingFfmpeg()
{
    // Nothing is cached for this choice itself: the variable and the GPL file are looked at on
    // each call, and only the ffmpeg() fallback comes from the cache.
    return resolveEncodingProgram("KESP_FFMPEG", FFMPEG_GPL_EXE, ffmpeg());
}

QString kespCToolResolver::resolveEncodingProgram(const char* envName, const QString& gplRelative,
                                                  const QString& plainProgram)
{
    if (!qEnvironmentVariableIsEmpty(envName))
        return qEnvironmentVariable(envName);
    const QString gpl = besideExecutable(gplRelative);
    if (isUsableFile(gpl) && QFileInfo(gpl).isExecutable())
        return QFileInfo(gpl).absoluteFilePath();
    return plainProgram;
}

kespCToolResolver::H264Encoder kespCToolResolver::h264EncoderIn(const QByteArray& encoderList)
{
    // Lines read " V....D libx264   libx264 H.264 ...": flags, then the name.
    bool x264 = false;
    bool openh264 = false;
    for (const QByteArray& line : encoderList.split('\n')) {
        // simplified() reduces runs of blanks to one and trims the ends, so the sample line splits
        // into "V....D", "libx264" and so on. Empty lines and one-word headings have fewer than
        // two fields and are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields.at(0).startsWith('V'))
            continue;
        x264 = x264 || fields.at(1) == "libx264";
        openh264 = openh264 || fields.at(1) == "libopenh264";
    }
    // libx264 is preferred when both are listed, whatever their order in the output.
    return x264 ? Libx264 : openh264 ? Libopenh264 : NoH264Encoder;
}

kespCToolResolver::H264Encoder kespCToolResolver::h264Encoder(const QString& program, int boundMs,
                                                              const std::atomic<bool>* cancel)
{
    const QFileInfo file(program);
    if (program.isEmpty() || !file.isFile() || !file.isExecutable())
        return H264EncoderUnknown;
    // The identity is taken before the run, so the answer is stored under the file as it was found
    // here. A replaced program has another key and is asked anew.
    const QString key = fileIdentity(file.absoluteFilePath());
    if (key.isEmpty())
        return H264EncoderUnknown;
    {
        QMutexLocker lock(&cacheMutex);
        const auto known = cachedEncoders.constFind(key);
        if (known != cachedEncoders.constEnd())
            return H264Encoder(known.value());
    }
    kespCProcessChannels channels;
    channels.standardErrorFile = QProcess::nullDevice();
    channels.cancel = cancel;
    const kespCProcessResult result =
        kespRunProcess(program, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")}, boundMs, channels);
    // A failed, timed-out or cancelled run is not stored, so a later call can still get a real
    // answer. NoH264Encoder, in contrast, comes from a complete list and is cached.
    if (!result.ok())
        return H264EncoderUnknown;
    const H264Encoder encoder = h264EncoderIn(result.standardOutput);
    QMutexLocker lock(&cacheMutex);
    cachedEncoders.insert(key, encoder);
    return encoder;
}
