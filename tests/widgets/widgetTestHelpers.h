#ifndef WIDGETTESTHELPERS_H
#define WIDGETTESTHELPERS_H

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include "kespTestSupport.h"
#include <QWidget>

#include <cstdio>
#include <functional>
#include <unistd.h>

// What a piece of code writes to standard output (the console log).
inline QString captureStdout(const std::function<void()>& work)
{
    return QString::fromUtf8(kespCaptureStdout(work));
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
