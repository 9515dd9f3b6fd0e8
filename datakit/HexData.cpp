/*
 * Converts bytes to and from upper-case hexadecimal text. The parser reads pairs of digits while
 * skipping white space, and comparison works through the texts themselves.
 */
#include "datakit/HexData.h"

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

QString HexData::hexadecimalRepresentation(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray HexData::dataWithHexadecimalRepresentation(QStringView text)
{
    // A character outside ASCII is no digit and no white space: bad text.
    for (QChar c : text) {
        // Rejecting non-ASCII first means toLatin1 never has to substitute characters.
        if (c.unicode() > 0x7F)
            return QByteArray();
    }
    const QByteArray ascii = text.toLatin1();
    return dataWithHexadecimalRepresentation(ascii.constData(), ascii.size());
}

QByteArray HexData::dataWithHexadecimalRepresentation(const char* text, qsizetype length)
{
    QByteArray bytes;
    bytes.reserve(length / 2);
    int high = -1; // the first digit of a pair, while waiting for the second
    for (qsizetype i = 0; i < length; ++i) {
        const char c = text[i];
        if (isWhiteSpace(c))
            continue;
        const int digit = digitValue(c);
        if (digit < 0)
            return QByteArray();
        if (high < 0) {
            high = digit;
        } else {
            bytes.append(char((high << 4) | digit));
            high = -1;
        }
    }
    // A digit still waiting for its partner means an odd count: "0A 1" gives empty data, while "0A
    // 1f" gives 0x0A 0x1F.
    return high < 0 ? bytes : QByteArray();
}

int HexData::compare(const QByteArray& a, const QByteArray& b)
{
    // In ASCII, '0'-'9' sort below 'A'-'F', so the order of the texts matches the order of the
    // bytes, nibble by nibble.
    const int order = hexadecimalRepresentation(a).compare(hexadecimalRepresentation(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
