#ifndef EARLIERTESTHELPERS_H
#define EARLIERTESTHELPERS_H

#include "../export/exportTestHelpers.h"

#include "kespCExportService.h"
#include "kespCMarnExportService.h"
#include "kespCToolResolver.h"

#include <QJsonArray>

// What an earlier service reported, in order: "step" (incrementExportProgress),
// "p<N>" (updateExportProgress(N)), "delivered", "success", "fail", "finished".
struct kespEarlierRun
{
    bool result = false;
    QStringList events;
    QStringList delivered;
};

// Records the signals of service into run; they reach run in the thread of
// context (queued when the service runs on a thread of its own).
template <typename Service>
void kespConnectEarlier(Service &service, kespEarlierRun &run, QObject *context)
{
    QObject::connect(&service, &Service::updateExportProgress, context,
                     [&run](int value) { run.events << QStringLiteral("p%1").arg(value); });
    QObject::connect(&service, &Service::finishedSignal, context, [&run]() { run.events << "finished"; });
    QObject::connect(&service, &Service::successSignal, context, [&run]() { run.events << "success"; });
    QObject::connect(&service, &Service::failSignal, context, [&run]() { run.events << "fail"; });
    QObject::connect(&service, &Service::deliveredSignal, context, [&run](const QString &file) {
        run.events << "delivered";
        run.delivered << file;
    });
}

inline kespEarlierRun kespRunEarlier(kespCExportService &service)
{
    kespEarlierRun run;
    kespConnectEarlier(service, run, &service);
    run.result = service.startExportProcess();
    QObject::disconnect(&service, nullptr, nullptr, nullptr);
    return run;
}

inline kespEarlierRun kespRunEarlier(kespCMarnExportService &service)
{
    kespEarlierRun run;
    kespConnectEarlier(service, run, &service);
    QObject::connect(&service, &kespCMarnExportService::incrementExportProgress, [&run]() { run.events << "step"; });
    run.result = service.startExportProcess();
    QObject::disconnect(&service, nullptr, nullptr, nullptr);
    return run;
}

// The picture's playing time in seconds (AAC in AVI carries its priming
// samples, so the container's time runs longer there).
inline double kespVideoDuration(const QString &file)
{
    const QJsonValue value = kespStream(file, QStringLiteral("video")).value(QStringLiteral("duration"));
    return value.isString() ? value.toString().toDouble() : -1;
}

// Stand-ins for ffmpeg and ffprobe that record every call of ffmpeg in the
// folder `log`: one line per call in "calls" (arguments separated by \x1f),
// each concat list it reads appended to "lists" (then a line "--"), and the
// size of every input file in "inputs" ("name size"). They write the output
// (the last argument), its own name repeated: out*.mpg 1000 bytes, *sm.*
// 4000 bytes, anything else 100 bytes. The joined MPEG-1 file that the
// conversion reads is kept as "mergedOutput.mpg". Asked for its encoders,
// the ffmpeg stand-in names libx264 when `gpl`, else libopenh264.
struct kespRecordingTools
{
    QString log;

    explicit kespRecordingTools(const QString &name, bool gpl)
    {
        log = kespFreshFolder(QStringLiteral("records-") + name);
        const QString ffmpeg = kespStandInProgram(
            QStringLiteral("ffmpeg-") + name,
            QStringLiteral("LOG='%1'\n"
                           "case \"$*\" in *-encoders*) echo ' V..... mpeg4 MPEG-4 part 2'; %2 exit 0;; esac\n"
                           "for a in \"$@\"; do printf '%s\\037' \"$a\"; done >> \"$LOG/calls\"; echo >> \"$LOG/calls\"\n"
                           "prev=''\n"
                           "for a in \"$@\"; do\n"
                           "  if [ \"$prev\" = '-i' ]; then f=\"${a#file:}\"\n"
                           "    if [ -f \"$f\" ]; then echo \"$(basename \"$f\") $(stat -c %s \"$f\")\" >> \"$LOG/inputs\"; fi\n"
                           "    case \"$f\" in *.txt) cat \"$f\" >> \"$LOG/lists\"; echo -- >> \"$LOG/lists\";;\n"
                           "      */mergedOutput.mpg) cp \"$f\" \"$LOG/\";; esac\n"
                           "  fi\n"
                           "  prev=\"$a\"; last=\"$a\"\n"
                           "done\n"
                           "out=\"${last#file:}\"\n"
                           "name=\"$(basename \"$out\")\"\n"
                           "case \"$name\" in *sm.*) n=4000;; out*.mpg) n=1000;; *) n=100;; esac\n"
                           "yes \"$name\" | tr -d '\\n' | head -c $n > \"$out\"\n")
                .arg(log, gpl ? QStringLiteral("echo ' V..... libx264 H.264';")
                              : QStringLiteral("echo ' V..... libopenh264 OpenH264';")));
        const QString ffprobe = kespStandInProgram(QStringLiteral("ffprobe-") + name,
                                            QStringLiteral("printf 'codec_type=video\\nduration=1.000000\\n'"));
        kespUseTool("KESP_FFMPEG", ffmpeg);
        kespUseTool("KESP_FFPROBE", ffprobe);
    }
    ~kespRecordingTools() { kespRestoreTools(); }

    // Every recorded call, its arguments with the folders taken out of file
    // arguments ("file:/x/y/tempOut0.mp4" becomes "file:tempOut0.mp4").
    QList<QStringList> calls() const
    {
        QList<QStringList> result;
        QFile file(log + QStringLiteral("/calls"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList args = QString::fromUtf8(line).split(QChar(0x1f));
            args.removeLast();
            for (QString &arg : args) {
                if (arg.startsWith(QLatin1String("file:")))
                    arg = QStringLiteral("file:") + QFileInfo(arg.mid(5)).fileName();
            }
            result << args;
        }
        return result;
    }
    QString text(const QString &name) const
    {
        QFile file(log + QStringLiteral("/") + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

#endif // EARLIERTESTHELPERS_H
