#ifndef KESPCEXPORTFILENAMEVALIDATOR_H
#define KESPCEXPORTFILENAMEVALIDATOR_H

#include <QRegExpValidator>

// The base name of an export file, without folder and extension: the file-name
// pattern, with the plain blank as the only white space, so that a typed or
// pasted name cannot hold a separator, a dot or a control character (tab,
// line feed, carriage return) and always names a file directly in the export
// folder.
class kespCExportFileNameValidator : public QRegExpValidator
{
public:
    explicit kespCExportFileNameValidator(QObject* parent = nullptr);
    ~kespCExportFileNameValidator() override;

    State validate(QString& input, int& pos) const override;

    // True for a complete name that validate() accepts.
    static bool isAcceptable(const QString& name);
};

#endif // KESPCEXPORTFILENAMEVALIDATOR_H
