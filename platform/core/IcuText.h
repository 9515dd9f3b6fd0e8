#pragma once

#include <QString>

#include <unicode/unistr.h>

namespace platform {

// Qt and ICU both hold text as UTF-16: the conversions copy the code units.
inline QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

inline icu::UnicodeString toIcuString(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

} // namespace platform
