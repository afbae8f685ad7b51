#ifndef WIDGETTESTHELPERS_H
#define WIDGETTESTHELPERS_H

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <unistd.h>

// Runs a piece of code with standard output sent to a file and returns what
// was written: the console log writes there.
inline QString captureStdout(const std::function<void()>& work)
{
    std::fflush(stdout);
    const QString file = QDir::tempPath() + QStringLiteral("/captured-stdout.txt");
    FILE* target = std::fopen(QFile::encodeName(file).constData(), "w");
    const int saved = dup(fileno(stdout));
    dup2(fileno(target), fileno(stdout));
    work();
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    std::fclose(target);
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return QString::fromUtf8(in.readAll());
}

// Screenshots for looking at: $KESP_SHOT_DIR or "shots" in the working folder.
inline QString saveShot(QWidget* widget, const QString& name)
{
    QString dir = qEnvironmentVariable("KESP_SHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/shots");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/") + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

// Largest channel difference.
inline int colorDistance(QColor a, QColor b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

#endif // WIDGETTESTHELPERS_H
