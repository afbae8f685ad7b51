#ifndef KESPCTOOLRESOLVER_H
#define KESPCTOOLRESOLVER_H

#include <QByteArray>
#include <QString>

#include <atomic>

// Finds the external programs and font files the application runs with.
// Order for a program: environment override (KESP_FFMPEG / KESP_FFPROBE),
// then the file beside the executable that the shared constants name, then
// the program on PATH. Each answer is computed once per process.
class kespCToolResolver
{
public:
    static QString ffmpeg();
    static QString ffprobe();

    // True when the ffmpeg_gpl file beside the executable exists, or when the
    // resolved ffmpeg offers the libx264 encoder (asked once, cached).
    static bool isGplBuild();

    // The ffmpeg that exports: the environment override, else the GPL build
    // beside the executable when there is one, else ffmpeg().
    static QString encodingFfmpeg();
    // The same rule for a GPL build at gplRelative beside the executable,
    // with plainProgram where there is none (tests use folders of their own).
    static QString resolveEncodingProgram(const char* envName, const QString& gplRelative, const QString& plainProgram);

    // The H.264 encoder an ffmpeg offers, libx264 before libopenh264.
    enum H264Encoder { H264EncoderUnknown = -1, NoH264Encoder = 0, Libx264, Libopenh264 };
    // Asks program for its encoders, once per program file (a changed file
    // is asked again). Unknown when it did not answer within boundMs, failed,
    // or the cancel flag rose; such an answer is not kept.
    static H264Encoder h264Encoder(const QString& program, int boundMs, const std::atomic<bool>* cancel = nullptr);
    // The encoder named in the text "ffmpeg -encoders" prints.
    static H264Encoder h264EncoderIn(const QByteArray& encoderList);

    // Font files for ffmpeg's text filter: the file beside the executable,
    // the installed data folder, fc-match for the family, then DejaVu.
    static QString regularFontFile();
    static QString monoFontFile();

    // The resolution rules without the cache, for tests and diagnostics.
    static QString resolveProgram(const char* envName, const QString& bundledRelative, const QString& programName);
    static QString resolveFont(const QString& bundledRelative, const QStringList& installedFiles,
                               const QString& family, const QString& fallbackFamily);

    // Drops the cached answers (tests change the environment between cases).
    static void resetCache();

private:
    kespCToolResolver() = delete;
};

#endif // KESPCTOOLRESOLVER_H
