#include "kespCExportFileNameValidator.h"

#include "kespIConstants.h"

kespCExportFileNameValidator::kespCExportFileNameValidator(QObject* parent)
    : QRegExpValidator(QRegExp(REGEXPRESSION_FILENAME, Qt::CaseSensitive, QRegExp::RegExp), parent)
{
}

kespCExportFileNameValidator::~kespCExportFileNameValidator() = default;

QValidator::State kespCExportFileNameValidator::validate(QString& input, int& pos) const
{
    // "\s" of the pattern also matches tab, line feed, carriage return and
    // the other spaces of Unicode.
    for (const QChar ch : qAsConst(input)) {
        if (ch.isSpace() && ch != QLatin1Char(' '))
            return Invalid;
    }
    return QRegExpValidator::validate(input, pos);
}

bool kespCExportFileNameValidator::isAcceptable(const QString& name)
{
    static const kespCExportFileNameValidator validator;
    QString text = name;
    int pos = 0;
    return validator.validate(text, pos) == Acceptable;
}
