#include "platform/core/Collation.h"

#include <QByteArray>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

namespace platform {

namespace {

// The locale whose order texts follow: the user's, except that the C or
// POSIX locale (ICU's "en_US_POSIX", which sorts by code point, capitals
// first) names no language and takes the root order of every language.
icu::Locale orderingLocale()
{
    const icu::Locale& user = icu::Locale::getDefault();
    return qstrcmp(user.getVariant(), "POSIX") == 0 ? icu::Locale::getRoot() : user;
}

// A collator is not to be shared between threads while it compares: each
// thread makes its own, once. Secondary strength tells letters and accents
// apart, not letter case. Without one (ICU lacks the locale's data and the
// root's) texts compare by their characters, letter case aside.
const icu::Collator* collator()
{
    thread_local const std::unique_ptr<icu::Collator> own = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(orderingLocale(), status));
        if (U_FAILURE(status) || !made)
            return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::SECONDARY);
        return made;
    }();
    return own.get();
}

} // namespace

int Collation::compare(const QString& a, const QString& b)
{
    const icu::Collator* ordering = collator();
    if (!ordering) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        ordering->compare(reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                          reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size()), status);
    return order == UCOL_LESS ? -1 : (order == UCOL_GREATER ? 1 : 0);
}

} // namespace platform
