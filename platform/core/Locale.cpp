/*
 * Wraps ICU's locale and currency functions, converting between QString and ICU's char and UChar
 * strings. isIsoCurrencyCode checks against the full ISO code list, built once and kept for later
 * calls.
 */
#include "platform/core/Locale.h"

#include "platform/core/IcuText.h"

#include <unicode/locid.h>
#include <unicode/strenum.h>
#include <unicode/ucurr.h>

#include <memory>

namespace platform {

QString Locale::currentLocaleIdentifier()
{
    return QString::fromUtf8(icu::Locale::getDefault().getName());
}

QStringList Locale::isoCurrencyCodes()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UEnumeration, decltype(&uenum_close)> codes(ucurr_openISOCurrencies(UCURR_ALL, &status),
                                                                &uenum_close);
    QStringList result;
    // The loop stops when ICU reports an error or the enumeration returns nullptr at its end. A
    // failed open leaves the list empty.
    while (U_SUCCESS(status)) {
        int32_t length = 0;
        const char* code = uenum_next(codes.get(), &length, &status);
        if (code == nullptr)
            break;
        result.append(QString::fromLatin1(code, length));
    }
    return result;
}

bool Locale::isIsoCurrencyCode(const QString& code)
{
    // The list is built on the first call only; C++ makes that static initialisation thread-safe.
    // An empty code is refused without searching.
    static const QStringList codes = isoCurrencyCodes();
    return !code.isEmpty() && codes.contains(code);
}

QString Locale::localeIdentifierForCurrencyCode(const QString& code)
{
    // The result names no language, only the currency keyword: "EUR" gives "@currency=EUR".
    return "@currency=" + code;
}

QString Locale::currencyCodeForLocale(const QString& localeIdentifier)
{
    UErrorCode status = U_ZERO_ERROR;
    // Four units hold a three-letter code plus its terminator. Any other length, or an ICU
    // failure, gives an empty string.
    UChar code[4] = {};
    const int32_t length = ucurr_forLocale(localeIdentifier.toUtf8().constData(), code, 4, &status);
    if (U_FAILURE(status) || length != 3)
        return {};
    return QString(reinterpret_cast<const QChar*>(code), length);
}

QString Locale::currencyDisplayName(const QString& code, const QString& localeIdentifier)
{
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const UChar* name =
        ucurr_getName(reinterpret_cast<const UChar*>(code.utf16()), localeIdentifier.toUtf8().constData(),
                      UCURR_LONG_NAME, &isChoiceFormat, &length, &status);
    // When ICU has no name for the code in that locale, the code itself is shown instead.
    if (U_FAILURE(status) || name == nullptr)
        return code;
    return toQString(icu::UnicodeString(name, length));
}

} // namespace platform
