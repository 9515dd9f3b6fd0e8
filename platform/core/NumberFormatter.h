#pragma once

#include <QString>

#include <unicode/uversion.h>

#include <memory>
#include <optional>

U_NAMESPACE_BEGIN
class DecimalFormat;
U_NAMESPACE_END

namespace platform {

class KeyedObject;

// A span of characters in a text being edited.
struct TextRange {
    int location = 0;
    int length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A number formatter on ICU's DecimalFormat that formats and reads decimal
// numbers as decimal text ("-1234.5"), never through binary floating point.
//
// Settings follow the Unicode number patterns: setFormat("#,##0.00;(#,##0.00)")
// sets the positive format and the negative one (whose prefix and suffix are
// the only parts ICU takes from it). A format derives the prefixes and
// suffixes, the fraction digits, the grouping and the decimal-separator rule;
// setting one of those after the format overrides what the format gave, and
// setting the format again drops the overrides it derives: the last one set
// wins. Separators, the currency symbol and code default to the locale's and
// keep their explicit values when the locale changes.
//
// Zero (of any sign and scale) is shown as the zero symbol when one is set.
// Display rounding is half-even. Text that is not a number, and "NaN", is
// shown as the locale's not-a-number symbol.
//
// One thread at a time: formatting builds and caches the ICU formatter.
class NumberFormatter {
public:
    // The current locale with its decimal pattern.
    NumberFormatter();
    NumberFormatter(const NumberFormatter& other);
    NumberFormatter& operator=(const NumberFormatter& other);
    virtual ~NumberFormatter();

    // "positive" or "positive;negative" (a ';' inside quotes does not split).
    void setFormat(const QString& pattern);
    // The positive format, and ";" with the negative one when there is one.
    QString format() const;

    // Kept and archived; the formats decide how numbers look.
    int numberStyle() const { return settings_.numberStyle; }
    void setNumberStyle(int style);

    QString positiveFormat() const { return settings_.positiveFormat; }
    void setPositiveFormat(const QString& format);
    QString negativeFormat() const { return settings_.negativeFormat; }
    void setNegativeFormat(const QString& format);

    QString positivePrefix() const;
    void setPositivePrefix(const QString& prefix);
    QString positiveSuffix() const;
    void setPositiveSuffix(const QString& suffix);
    QString negativePrefix() const;
    void setNegativePrefix(const QString& prefix);
    QString negativeSuffix() const;
    void setNegativeSuffix(const QString& suffix);

    QString decimalSeparator() const;
    void setDecimalSeparator(const QString& separator);
    QString currencyDecimalSeparator() const;
    void setCurrencyDecimalSeparator(const QString& separator);
    QString groupingSeparator() const;
    void setGroupingSeparator(const QString& separator);
    int groupingSize() const;
    // 0 turns grouping off.
    void setGroupingSize(int size);
    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);

    // None by default: zero is then formatted like any other number.
    std::optional<QString> zeroSymbol() const { return settings_.zeroSymbol; }
    void setZeroSymbol(const std::optional<QString>& symbol);
    QString notANumberSymbol() const;

    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);
    bool alwaysShowsDecimalSeparator() const;
    void setAlwaysShowsDecimalSeparator(bool shows);

    // The ISO code of the currency (explicit, or the locale's).
    QString currencyCode() const;
    void setCurrencyCode(const QString& code);
    QString currencySymbol() const;
    void setCurrencySymbol(const QString& symbol);
    // The ISO code as the locale writes it for international use ("EUR").
    QString internationalCurrencySymbol() const;

    QString localeIdentifier() const { return settings_.localeIdentifier; }
    // The empty identifier stands for the user's current locale.
    void setLocale(const QString& identifier);

    // The text for a number given as decimal text ([sign]digits[.digits][e[sign]digits]).
    QString stringFromNumber(const QString& decimalText) const;
    // The number a whole text spells, as plain decimal text ("-12.3"), exactly
    // as written; the zero symbol reads as "0". None when the text is empty or
    // is not entirely a number in this format.
    std::optional<QString> numberFromString(const QString& text) const;

    // Judges a text while the user edits it: may replace the text and the
    // selection, and refuses with a reason. Accepted is what can still become
    // a number in this format (a sign or "(" alone, a trailing decimal
    // separator, grouping separators), with no more fraction digits than the
    // format shows and a whole part below 10^13; an empty text is accepted.
    virtual bool isPartialStringValid(QString* partialString, TextRange* proposedSelectedRange,
                                      const QString& originalString, TextRange originalSelectedRange,
                                      QString* errorDescription) const;

    // The formatter's own state in a keyed object: the locale and an explicitly
    // set currency code (the other settings are written by the subclasses that
    // archive them). initWithCoder takes what it finds and ignores the rest.
    void encodeWithCoder(KeyedObject& coder) const;
    void initWithCoder(const KeyedObject& coder);

    // The most digits a whole part may have: amounts stay below 10^13, the
    // largest that a book keeping decimals as binary floating point holds
    // exactly with cents.
    static constexpr int wholeDigitLimit = 13;

private:
    // Everything a formatter is made from; the overrides are empty while the
    // format or the locale decides.
    struct Settings {
        QString localeIdentifier;
        int numberStyle = 0;
        QString positiveFormat;
        QString negativeFormat;
        std::optional<QString> positivePrefix;
        std::optional<QString> positiveSuffix;
        std::optional<QString> negativePrefix;
        std::optional<QString> negativeSuffix;
        std::optional<QString> decimalSeparator;
        std::optional<QString> currencyDecimalSeparator;
        std::optional<QString> groupingSeparator;
        std::optional<QString> currencySymbol;
        std::optional<QString> currencyCode;
        std::optional<QString> zeroSymbol;
        std::optional<int> groupingSize;
        std::optional<bool> usesGroupingSeparator;
        std::optional<int> minimumFractionDigits;
        std::optional<int> maximumFractionDigits;
        std::optional<bool> alwaysShowsDecimalSeparator;
    };

    // The ICU formatter for the settings, built on first use after a change.
    const U_ICU_NAMESPACE::DecimalFormat& icuFormatter() const;
    // Every setter goes through here, so the cached formatter never outlives its settings.
    template <typename Value, typename Field> void set(Field Settings::*field, const Value& value);

    Settings settings_;
    mutable std::unique_ptr<U_ICU_NAMESPACE::DecimalFormat> formatter_;
};

} // namespace platform
