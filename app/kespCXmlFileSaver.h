#ifndef KESPCXMLFILESAVER_H
#define KESPCXMLFILESAVER_H

#include <QDomDocument>
#include <QString>

// Writes the application's XML files in one form: an XML declaration as a
// processing instruction, then the document indented by one blank. The file
// is replaced only once the new content is completely on disk (QSaveFile),
// so a full disk or a crash never leaves a half-written or missing file.
class kespCXmlFileSaver
{
public:
    enum Result {
        SAVED,
        FOLDER_FAILED, // the folder for the file could not be created
        OPEN_FAILED,   // the new file could not be opened for writing
        WRITE_FAILED   // writing or replacing the file failed
    };

    // Inserts the declaration into the document when it has none.
    static void addDeclaration(QDomDocument& document);

    // Creates the file's folder when missing, then replaces the file.
    // errorText receives the system's reason on failure.
    static Result save(const QDomDocument& document, const QString& path, QString* errorText = nullptr);
};

#endif // KESPCXMLFILESAVER_H
