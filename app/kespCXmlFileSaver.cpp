/*
 * Saves a DOM document as UTF-8 text through a temporary file that takes the target's place only
 * at commit(). save() writes the document as it stands, so a caller who wants the XML declaration
 * calls addDeclaration() first. The result tells which stage failed, and until the commit the old
 * file stays untouched.
 */
#include "kespCXmlFileSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void kespCXmlFileSaver::addDeclaration(QDomDocument& document)
{
    // Only the first node is looked at, which is where the insertion below puts the declaration,
    // so a second call adds nothing.
    const QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == QLatin1String("xml"))
        return;
    const QDomProcessingInstruction declaration = document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version = \"1.0\" encoding = \"UTF-8\""));
    document.insertBefore(declaration, document.firstChild());
}

kespCXmlFileSaver::Result kespCXmlFileSaver::save(const QDomDocument& document, const QString& path,
                                                  QString* errorText)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        if (errorText)
            *errorText = QStringLiteral("Ordner ") + folder + QStringLiteral(" konnte nicht angelegt werden");
        return FOLDER_FAILED;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return OPEN_FAILED;
    }
    const QByteArray bytes = document.toString(1).toUtf8();
    // A full disk can take part of a write and report no error for it, so
    // write until everything is taken and check the size before the new
    // file replaces the old one.
    qint64 done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        // A write that takes nothing counts as a failure; otherwise the loop would never end.
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    // flush() can report an error in passing on buffered bytes that the writes above did not see.
    ok = ok && file.flush() && file.size() == bytes.size();
    if (!ok) {
        if (errorText)
            *errorText = file.errorString();
        file.cancelWriting();
        return WRITE_FAILED;
    }
    if (!file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return WRITE_FAILED;
    }
    return SAVED;
}
