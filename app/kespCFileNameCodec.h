#ifndef KESPCFILENAMECODEC_H
#define KESPCFILENAMECODEC_H

#include <QTextCodec>

// UTF-8 for the locale, so for file names, command-line arguments and child
// processes' arguments, that keeps every byte: a name the file system allows
// need not be valid UTF-8 (a stick from an old camera, an archive from
// another system), and Qt's own UTF-8 turns such bytes into U+FFFD, which
// names no file. Each byte that is not part of valid UTF-8 becomes a
// character of U+EF80..U+EFFF (private use) and goes back to the same byte,
// so QFile::decodeName and QFile::encodeName give the name's bytes as they
// are; the text stays valid UTF-16, which Qt's name filters need. Valid
// UTF-8 reads and writes as with Qt's own codec.
class kespCFileNameCodec : public QTextCodec
{
public:
    // Makes it the codec for the locale (once per process; main() calls it
    // before anything reads a name).
    static void install();

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override;
    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override;
};

#endif // KESPCFILENAMECODEC_H
