#pragma once
// The real program started as a user starts it, for the tests that drive it
// on their own X server. KESP_APP_UNDER_TEST runs them against another
// build of it (an older one, say).
#include "kespCSingleApplication.h"
#include "kespNimb.h"
#include "kespTestSupport.h"
#include "x11Probe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>

#include <csignal>

inline QString appExe()
{
    return qEnvironmentVariable("KESP_APP_UNDER_TEST", QString(KESP_APP_EXE));
}

// The program started with arguments, its output merged; extra holds
// environment variables for it.
inline std::unique_ptr<QProcess> startApp(const QStringList& args, const QProcessEnvironment& extra = {})
{
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    p->setProcessEnvironment(env);
    p->start(appExe(), args);
    p->waitForStarted(60000);
    return p;
}

// A window of the program other than its main window (a dialog, a message,
// the separate window), 0 when none comes within the time or it ends.
inline quint32 waitOtherWindow(X11Probe& x, QProcess* app, quint32 mainWindow, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        for (const quint32 w : x.windowsOf(app->processId())) {
            if (w != mainWindow)
                return w;
        }
        if (t.elapsed() >= timeoutMs || app->state() != QProcess::Running)
            return 0;
        QTest::qWait(50);
    }
}

// The process numbers a stand-in program wrote into a file, one a line.
inline QList<qint64> pidsListedIn(const QString& path)
{
    QList<qint64> pids;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                pids << line.trimmed().toLongLong();
        }
    }
    return pids;
}

// What an ended program must not leave: a stand-in ffmpeg still running
// (killed here if one does), entries in its work folder, the hand-over
// socket and its hold on the single-instance guard.
inline void checkNothingLeft(const QList<qint64>& standIns, const QStringList& workEntries)
{
    for (const qint64 pid : standIns) {
        const bool alive = kespProcessAlive(pid);
        if (alive)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY2(!alive, qPrintable(QStringLiteral("ffmpeg %1 outlived the program").arg(pid)));
    }
    QCOMPARE(workEntries, QStringList());
    QVERIFY(!QFile::exists(kespNimb::localServerName()));
    kespCSingleApplication probe(kespCSingleApplication::applicationKey());
    QVERIFY(!probe.isAnotherRunning());
}
