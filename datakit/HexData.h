#pragma once

#include <QByteArray>
#include <QString>

// The hexadecimal text form in which byte strings travel to and from the book.
struct HexData {
    // Upper-case, two characters per byte, high four bits first; no separators.
    static QString hexadecimalRepresentation(const QByteArray& bytes);
    // The bytes a hexadecimal text describes. White space (blank, tab, line
    // feed, vertical tab, form feed, carriage return) is skipped anywhere;
    // digits are 0-9, A-F, a-f. Empty data when the text is empty, holds any
    // other character, has no digits or an odd number of them. Never fails.
    static QByteArray dataWithHexadecimalRepresentation(QStringView text);
    static QByteArray dataWithHexadecimalRepresentation(const char* text, qsizetype length);
    // Orders two byte strings by their hexadecimal texts: -1, 0 or 1
    // (0x01 < 0x0102 < 0x02).
    static int compare(const QByteArray& a, const QByteArray& b);
};
