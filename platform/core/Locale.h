#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Locales and ISO currencies as ICU knows them. A locale is named by its ICU
// identifier ("en_US", "de_CH", or "@currency=EUR" for a locale made only of a
// currency); the empty identifier is the root locale.
class Locale {
public:
    // The user's current locale (from the process environment: LC_ALL, LANG).
    static QString currentLocaleIdentifier();

    // Every ISO 4217 currency code ICU knows, in its order.
    static QStringList isoCurrencyCodes();
    static bool isIsoCurrencyCode(const QString& code);

    // The locale made of the single component currency: "@currency=EUR".
    static QString localeIdentifierForCurrencyCode(const QString& code);

    // The currency a locale uses: its currency component when it has one,
    // otherwise the currency of its region; empty when it has neither.
    static QString currencyCodeForLocale(const QString& localeIdentifier);

    // The name of a currency in a locale ("Euro" for "EUR" in "en_US"); the
    // code itself when ICU has no name for it.
    static QString currencyDisplayName(const QString& code, const QString& localeIdentifier);
};

} // namespace platform
