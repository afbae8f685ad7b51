#include "kespCFileNameCodec.h"

namespace {
// A byte that is no part of valid UTF-8 stands as this plus the byte
// (U+EF80..U+EFFF, a private-use range). Characters of that
// range in a name are read byte by byte as well, so that every name comes
// back as it was.
const ushort escapeBase = 0xEF00;
bool isEscape(uint cp)
{
    return cp >= escapeBase + 0x80 && cp <= escapeBase + 0xFF;
}
// state_data[0]: up to three bytes of a sequence that the next chunk ends
// (remainingChars says how many); state_data[1]: a stream's byte order
// mark has been looked for; state_data[2]: a high surrogate waiting for
// its low half.
void carryBytes(QTextCodec::ConverterState* state, const uchar* bytes, int count)
{
    uint packed = 0;
    for (int k = 0; k < count; ++k)
        packed |= uint(bytes[k]) << (8 * k);
    state->state_data[0] = packed;
    state->remainingChars = count;
}

void appendUtf8(QByteArray& out, uint cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}
} // namespace

void kespCFileNameCodec::install()
{
    // Qt keeps the codecs it knows until the process ends.
    static kespCFileNameCodec* codec = new kespCFileNameCodec;
    QTextCodec::setCodecForLocale(codec);
}

QByteArray kespCFileNameCodec::name() const
{
    return QByteArrayLiteral("UTF-8-Dateinamen");
}

int kespCFileNameCodec::mibEnum() const
{
    // Not 106: Qt would take it for its own UTF-8 and skip names that are
    // not valid UTF-8 when it lists a folder.
    return 0x6B65;
}

QString kespCFileNameCodec::convertToUnicode(const char* in, int length, ConverterState* state) const
{
    QByteArray bytes;
    if (state && state->remainingChars > 0) {
        for (int k = 0; k < state->remainingChars; ++k)
            bytes.append(char((state->state_data[0] >> (8 * k)) & 0xFF));
        state->remainingChars = 0;
    }
    bytes.append(in, length);
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const int n = bytes.size();
    int i = 0;
    // A stream may begin with a byte order mark, as Qt's own UTF-8 skips it;
    // a name is taken whole.
    if (state && !state->state_data[1] && !(state->flags & IgnoreHeader)) {
        if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            i = 3;
            state->state_data[1] = 1;
        } else if (n >= 3 || (n > 0 && b[0] != 0xEF)) {
            state->state_data[1] = 1;
        }
    }
    QString out;
    out.reserve(n);
    while (i < n) {
        const uchar c = b[i];
        if (c < 0x80) {
            out.append(QChar(c));
            ++i;
            continue;
        }
        // The lead byte says how many continuation bytes follow and, for
        // the first of them, the range that keeps out overlong forms,
        // surrogates and code points beyond U+10FFFF.
        int need = 0;
        uint cp = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        int got = 0;
        bool valid = need > 0;
        while (valid && got < need && i + 1 + got < n) {
            const uchar d = b[i + 1 + got];
            if (d < (got == 0 ? low : 0x80) || d > (got == 0 ? high : 0xBF)) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
            ++got;
        }
        if (valid && got == need && !isEscape(cp)) {
            if (cp >= 0x10000) {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                out.append(QChar(ushort(cp)));
            }
            i += 1 + need;
            continue;
        }
        if (valid && got < need && state && i + 1 + got == n) {
            // The next chunk of the stream ends this sequence.
            carryBytes(state, b + i, n - i);
            break;
        }
        out.append(QChar(ushort(escapeBase + c)));
        ++i;
    }
    return out;
}

QByteArray kespCFileNameCodec::convertFromUnicode(const QChar* in, int length, ConverterState* state) const
{
    QString text;
    if (state && state->state_data[2]) {
        text.append(QChar(ushort(state->state_data[2])));
        state->state_data[2] = 0;
    }
    text.append(in, length);
    const int n = text.size();
    QByteArray out;
    out.reserve(n * 3);
    const auto unencodable = [&] {
        out.append('?');
        if (state)
            ++state->invalidChars;
    };
    for (int i = 0; i < n; ++i) {
        const ushort u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                appendUtf8(out, QChar::surrogateToUcs4(u, text.at(i + 1).unicode()));
                ++i;
            } else if (i + 1 == n && state) {
                state->state_data[2] = u; // its low half comes with the next chunk
            } else {
                unencodable();
            }
        } else if (QChar::isLowSurrogate(u)) {
            unencodable();
        } else if (isEscape(u)) {
            out.append(char(u - escapeBase));
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}
