// Draws every picture of the resource bundle into a folder and checks that
// the bundle's .qrc names exactly these pictures.
//
//   kesp_picgen --out <folder> [--check-qrc <file.qrc>]   draw, check, copy the .qrc
//   kesp_picgen --print-qrc                                the .qrc for the drawings

#include "kespPicturePainters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

QString qrcText(const std::vector<kespPicture>& pictures)
{
    QString text;
    QTextStream out(&text);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/\">\n";
    for (const kespPicture& pic : pictures)
        out << "        <file>" << pic.path << "</file>\n";
    out << "    </qresource>\n</RCC>\n";
    return text;
}

QStringList qrcFiles(const QString& text)
{
    QStringList files;
    QRegularExpression re(QStringLiteral("<file>([^<]+)</file>"));
    auto it = re.globalMatch(text);
    while (it.hasNext())
        files << it.next().captured(1);
    return files;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "kesp_picgen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString outDir;
    QString checkQrc;
    bool printQrc = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == QLatin1String("--check-qrc") && i + 1 < args.size())
            checkQrc = args[++i];
        else if (args[i] == QLatin1String("--print-qrc"))
            printQrc = true;
        else
            return fail(QStringLiteral("unknown argument ") + args[i]);
    }

    const std::vector<kespPicture> pictures = kespAllPictures();
    if (printQrc) {
        std::fputs(qPrintable(qrcText(pictures)), stdout);
        return 0;
    }
    if (outDir.isEmpty())
        return fail(QStringLiteral("no --out folder given"));

    QString qrc = qrcText(pictures);
    if (!checkQrc.isEmpty()) {
        QFile file(checkQrc);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + checkQrc);
        const QString committed = QString::fromUtf8(file.readAll());
        const QStringList listed = qrcFiles(committed);
        QSet<QString> drawn;
        for (const kespPicture& pic : pictures)
            drawn.insert(pic.path);
        const QSet<QString> named(listed.begin(), listed.end());
        bool ok = true;
        for (const QString& f : named - drawn) {
            std::fprintf(stderr, "kesp_picgen: %s is named in the .qrc but not drawn\n", qPrintable(f));
            ok = false;
        }
        for (const QString& f : drawn - named) {
            std::fprintf(stderr, "kesp_picgen: %s is drawn but missing from the .qrc\n", qPrintable(f));
            ok = false;
        }
        if (!ok)
            return fail(QStringLiteral("the .qrc and the drawings disagree; run kesp_picgen --print-qrc"));
        qrc = committed;
    }

    for (const kespPicture& pic : pictures) {
        const QString target = QDir(outDir).filePath(pic.path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QImage image = pic.draw();
        if (image.isNull())
            return fail(QStringLiteral("empty drawing for ") + pic.path);
        const char* format = pic.path.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG";
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, format) || !out.commit())
            return fail(QStringLiteral("cannot write ") + target);
    }

    QSaveFile qrcOut(QDir(outDir).filePath(QStringLiteral("kespResources.qrc")));
    if (!qrcOut.open(QIODevice::WriteOnly) || qrcOut.write(qrc.toUtf8()) < 0 || !qrcOut.commit())
        return fail(QStringLiteral("cannot write the .qrc"));
    return 0;
}
