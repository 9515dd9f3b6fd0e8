/*
 * Keeps a formatter's settings as plain values and builds an ICU DecimalFormat from them lazily in
 * icuFormatter(), caching it in formatter_. Each setter goes through set(), which drops that
 * cache, so the next call rebuilds from the settings. Getters for affixes, separators, digits and
 * grouping read back from the built formatter, so they report what the format, locale and
 * overrides yield together. Numbers enter and leave as decimal text: stringFromNumber hands ICU a
 * decimal Formattable, numberFromString turns ICU's parsed decimal back into plain digits, and
 * isPartialStringValid judges typed text against the same derived affixes and separators.
 */
#include "platform/core/NumberFormatter.h"

#include "platform/core/Format.h"
#include "platform/core/IcuText.h"
#include "platform/core/KeyedObject.h"
#include "platform/core/Locale.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

namespace platform {

namespace {

// Keys under which encodeWithCoder writes, and initWithCoder reads, the locale and the explicit
// currency code.
const QString localeKey = QStringLiteral("localeIdentifier");
const QString currencyCodeKey = QStringLiteral("currencyCode");

// The locale's own decimal pattern, for a formatter given no format.
icu::UnicodeString localeDecimalPattern(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> standard(
        icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    // If createInstance fails or returns something other than a DecimalFormat, dynamic_cast yields
    // null and this fixed pattern is returned unchanged.
    icu::UnicodeString pattern("#,##0.###");
    if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(standard.get()))
        decimal->toPattern(pattern);
    return pattern;
}

// Splits "positive;negative" at the first ';' outside single quotes.
std::pair<QString, QString> splitPattern(const QString& pattern)
{
    // Each quote toggles the quoted state, so in "'a;b';-#" the ';' at index 2 is skipped and the
    // split falls at index 5, giving "'a;b'" and "-#".
    bool quoted = false;
    for (qsizetype index = 0; index < pattern.size(); ++index) {
        if (pattern[index] == u'\'')
            quoted = !quoted;
        else if (pattern[index] == u';' && !quoted)
            return {pattern.left(index), pattern.mid(index + 1)};
    }
    // With no unquoted ';', the whole text is the positive format and the negative half is empty,
    // which setFormat then stores as "no negative format".
    return {pattern, QString()};
}

// ICU writes large and small decimals in scientific form ("-1.2345E+6",
// "1E-6"); the formatter hands out plain text ("-1234500", "0.000001").
QString plainDecimalText(const QString& text)
{
    // Text without an 'E' is already plain and is returned as it is.
    const qsizetype exponentAt = text.indexOf(u'E');
    if (exponentAt < 0)
        return text;
    QString mantissa = text.left(exponentAt);
    const int exponent = text.mid(exponentAt + 1).toInt();
    const bool negative = mantissa.startsWith(u'-');
    if (negative)
        mantissa.remove(0, 1);
    // 1. The digits without the point, and where the point stood among them.
    qsizetype point = mantissa.indexOf(u'.');
    // A mantissa without a point, as in "1E-6", has its point after its last digit.
    if (point < 0)
        point = mantissa.size();
    QString digits = mantissa.remove(u'.');
    // 2. Move the point by the exponent, padding with zeros on either side.
    const qsizetype shifted = point + exponent;
    // For "1E-6": digits "1", point 1, shifted -5, giving "0.000001". For "-1.2345E+6": digits
    // "12345", point 1, shifted 7, so two zeros are appended, giving "-1234500". For "1.25E+1":
    // shifted 2 falls inside the digits, giving "12.5".
    if (shifted <= 0)
        digits = "0." + QString(-shifted, u'0') + digits;
    else if (shifted >= digits.size())
        digits += QString(shifted - digits.size(), u'0');
    else
        digits.insert(shifted, u'.');
    return negative ? "-" + digits : digits;
}

// One of the formatter's symbols, such as its decimal separator.
QString symbolOf(const icu::DecimalFormat& formatter, icu::DecimalFormatSymbols::ENumberFormatSymbol symbol)
{
    // Reads the symbol from the built formatter, so an explicit separator or currency symbol set
    // in icuFormatter is what comes back.
    return toQString(formatter.getDecimalFormatSymbols()->getSymbol(symbol));
}

} // namespace

NumberFormatter::NumberFormatter()
{
    // No format is set, so icuFormatter falls back to this locale's own decimal pattern.
    settings_.localeIdentifier = Locale::currentLocaleIdentifier();
}

// Copies only the settings; formatter_ starts empty, so the copy builds its own ICU formatter on
// first use and the two never share one.
NumberFormatter::NumberFormatter(const NumberFormatter& other) : settings_(other.settings_) {}

NumberFormatter& NumberFormatter::operator=(const NumberFormatter& other)
{
    // On self-assignment the cache is kept; otherwise it is dropped because it was built from the
    // old settings.
    if (this != &other) {
        settings_ = other.settings_;
        formatter_.reset();
    }
    return *this;
}

NumberFormatter::~NumberFormatter() = default;

// Assigns through a pointer to member, so one template serves plain and optional fields alike: a
// QString converts into std::optional<QString>, for example.
template <typename Value, typename Field>
void NumberFormatter::set(Field Settings::*field, const Value& value)
{
    settings_.*field = value;
    formatter_.reset();
}

void NumberFormatter::setFormat(const QString& pattern)
{
    // A pattern without a negative part clears any earlier negative format and its affix
    // overrides, because splitPattern returns an empty second half.
    const auto [positive, negative] = splitPattern(pattern);
    setPositiveFormat(positive);
    setNegativeFormat(negative);
}

QString NumberFormatter::format() const
{
    // Joining with ';' only when a negative format exists lets format() give back what setFormat
    // split, for example "#,##0.00;(#,##0.00)".
    if (settings_.negativeFormat.isEmpty())
        return settings_.positiveFormat;
    return settings_.positiveFormat + ";" + settings_.negativeFormat;
}

// Only stored; icuFormatter never reads numberStyle.
void NumberFormatter::setNumberStyle(int style)
{
    set(&Settings::numberStyle, style);
}

void NumberFormatter::setPositiveFormat(const QString& format)
{
    // The positive format decides everything but the negative affixes anew.
    set(&Settings::positiveFormat, format);
    // set() has already dropped the cache, so these cleared overrides are simply forgotten. The
    // negative affixes stay, since only the negative format resets them.
    settings_.positivePrefix = settings_.positiveSuffix = std::nullopt;
    settings_.groupingSize = settings_.minimumFractionDigits = settings_.maximumFractionDigits = std::nullopt;
    settings_.usesGroupingSeparator = settings_.alwaysShowsDecimalSeparator = std::nullopt;
}

void NumberFormatter::setNegativeFormat(const QString& format)
{
    set(&Settings::negativeFormat, format);
    // The negative format contributes only its affixes, so only those overrides are cleared.
    settings_.negativePrefix = settings_.negativeSuffix = std::nullopt;
}

QString NumberFormatter::positivePrefix() const
{
    // Built-formatter reads like this one report the combined result of format, locale currency
    // and override, not just an explicitly set value.
    icu::UnicodeString text;
    return toQString(icuFormatter().getPositivePrefix(text));
}

void NumberFormatter::setPositivePrefix(const QString& prefix)
{
    set(&Settings::positivePrefix, prefix);
}

QString NumberFormatter::positiveSuffix() const
{
    icu::UnicodeString text;
    return toQString(icuFormatter().getPositiveSuffix(text));
}

void NumberFormatter::setPositiveSuffix(const QString& suffix)
{
    set(&Settings::positiveSuffix, suffix);
}

QString NumberFormatter::negativePrefix() const
{
    icu::UnicodeString text;
    return toQString(icuFormatter().getNegativePrefix(text));
}

void NumberFormatter::setNegativePrefix(const QString& prefix)
{
    set(&Settings::negativePrefix, prefix);
}

QString NumberFormatter::negativeSuffix() const
{
    icu::UnicodeString text;
    return toQString(icuFormatter().getNegativeSuffix(text));
}

void NumberFormatter::setNegativeSuffix(const QString& suffix)
{
    set(&Settings::negativeSuffix, suffix);
}

QString NumberFormatter::decimalSeparator() const
{
    return symbolOf(icuFormatter(), icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
}

void NumberFormatter::setDecimalSeparator(const QString& separator)
{
    set(&Settings::decimalSeparator, separator);
}

QString NumberFormatter::currencyDecimalSeparator() const
{
    return symbolOf(icuFormatter(), icu::DecimalFormatSymbols::kMonetarySeparatorSymbol);
}

void NumberFormatter::setCurrencyDecimalSeparator(const QString& separator)
{
    set(&Settings::currencyDecimalSeparator, separator);
}

QString NumberFormatter::groupingSeparator() const
{
    return symbolOf(icuFormatter(), icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
}

void NumberFormatter::setGroupingSeparator(const QString& separator)
{
    set(&Settings::groupingSeparator, separator);
}

int NumberFormatter::groupingSize() const
{
    return icuFormatter().getGroupingSize();
}

void NumberFormatter::setGroupingSize(int size)
{
    set(&Settings::groupingSize, size);
}

bool NumberFormatter::usesGroupingSeparator() const
{
    return icuFormatter().isGroupingUsed();
}

void NumberFormatter::setUsesGroupingSeparator(bool uses)
{
    set(&Settings::usesGroupingSeparator, uses);
}

// Passing std::nullopt removes the symbol, so zero is formatted by ICU again.
void NumberFormatter::setZeroSymbol(const std::optional<QString>& symbol)
{
    set(&Settings::zeroSymbol, symbol);
}

QString NumberFormatter::notANumberSymbol() const
{
    return symbolOf(icuFormatter(), icu::DecimalFormatSymbols::kNaNSymbol);
}

int NumberFormatter::minimumFractionDigits() const
{
    return icuFormatter().getMinimumFractionDigits();
}

void NumberFormatter::setMinimumFractionDigits(int digits)
{
    set(&Settings::minimumFractionDigits, digits);
}

int NumberFormatter::maximumFractionDigits() const
{
    return icuFormatter().getMaximumFractionDigits();
}

void NumberFormatter::setMaximumFractionDigits(int digits)
{
    set(&Settings::maximumFractionDigits, digits);
}

bool NumberFormatter::alwaysShowsDecimalSeparator() const
{
    return icuFormatter().isDecimalSeparatorAlwaysShown();
}

void NumberFormatter::setAlwaysShowsDecimalSeparator(bool shows)
{
    set(&Settings::alwaysShowsDecimalSeparator, shows);
}

QString NumberFormatter::currencyCode() const
{
    // An explicit code wins; otherwise the locale is consulted on each call, so a later setLocale
    // changes the answer.
    return settings_.currencyCode.value_or(Locale::currencyCodeForLocale(settings_.localeIdentifier));
}

void NumberFormatter::setCurrencyCode(const QString& code)
{
    set(&Settings::currencyCode, code);
}

QString NumberFormatter::currencySymbol() const
{
    return symbolOf(icuFormatter(), icu::DecimalFormatSymbols::kCurrencySymbol);
}

void NumberFormatter::setCurrencySymbol(const QString& symbol)
{
    set(&Settings::currencySymbol, symbol);
}

QString NumberFormatter::internationalCurrencySymbol() const
{
    return symbolOf(icuFormatter(), icu::DecimalFormatSymbols::kIntlCurrencySymbol);
}

// An empty identifier is resolved to the current locale now and stored, so later environment
// changes do not follow it.
void NumberFormatter::setLocale(const QString& identifier)
{
    set(&Settings::localeIdentifier, identifier.isEmpty() ? Locale::currentLocaleIdentifier() : identifier);
}

QString NumberFormatter::stringFromNumber(const QString& decimalText) const
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray text = decimalText.toUtf8();
    // The text reaches ICU as a decimal Formattable, so "0.1" is formatted from its digits, not
    // from a double; text ICU cannot read as a decimal sets a failure status.
    icu::Formattable number(icu::StringPiece(text.constData(), int32_t(text.size())), status);
    if (U_FAILURE(status))
        return notANumberSymbol();
    // ICU writes every zero, whatever its sign and scale, as "0".
    if (settings_.zeroSymbol && number.getDecimalNumber(status) == "0")
        return *settings_.zeroSymbol;
    icu::UnicodeString result;
    icu::FieldPosition position;
    icuFormatter().format(number, result, position, status);
    // A formatting failure also yields the not-a-number symbol rather than partial text.
    return U_SUCCESS(status) ? toQString(result) : notANumberSymbol();
}

std::optional<QString> NumberFormatter::numberFromString(const QString& text) const
{
    if (text.isEmpty())
        return std::nullopt;
    // Matched against the whole text before any parsing, and answered with plain "0".
    if (settings_.zeroSymbol && text == *settings_.zeroSymbol)
        return QStringLiteral("0");
    const icu::UnicodeString input = toIcuString(text);
    icu::Formattable number;
    icu::ParsePosition position(0);
    icuFormatter().parse(input, number, position);
    // Parsing that stops early is a failure: "12abc" leaves the index at 2, short of the length 5,
    // so only text that is entirely a number is read.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // ICU's decimal string may be in scientific form; plainDecimalText turns, say, "1.2345E+6"
    // into "1234500". It is ASCII, hence fromLatin1.
    const icu::StringPiece decimal = number.getDecimalNumber(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return plainDecimalText(QString::fromLatin1(decimal.data(), decimal.size()));
}

// A typed text is kept while it can still become a number of this format:
// a sign form's prefix alone or in part ("-", "("), digits with grouping
// separators, one decimal separator, at most maximumFractionDigits digits
// after it, and the start of the form's suffix (")"). The whole part stays
// below 10^13 (wholeDigitLimit digits).
bool NumberFormatter::isPartialStringValid(QString* partialString, TextRange*, const QString&, TextRange,
                                           QString* errorDescription) const
{
    const QString& text = *partialString;
    if (text.isEmpty())
        return true;
    // Stores the reason only when the caller passed a place for it, and always rejects.
    const auto refuse = [&](const QString& reason) {
        if (errorDescription)
            *errorDescription = reason;
        return false;
    };
    // Both sign forms are tried, positive first; for "#,##0.00;(#,##0.00)" they are ("", "") and
    // ("(", ")").
    const struct {
        QString prefix;
        QString suffix;
    } forms[] = {{positivePrefix(), positiveSuffix()}, {negativePrefix(), negativeSuffix()}};
    const QString decimal = decimalSeparator();
    const QString grouping = groupingSeparator();
    const int fractionLimit = maximumFractionDigits();
    // The default reason, replaced only when a form fails for having a decimal separator where no
    // decimal places are allowed.
    QString reason = L("Only an amount can be typed here.");
    for (const auto& form : forms) {
        // A text that is still the start of a non-empty prefix, such as "(" for "(", is accepted
        // before any digits are checked.
        if (!form.prefix.isEmpty() && form.prefix.startsWith(text))
            return true;
        // An empty prefix matches every text, so the positive form of a plain pattern is always
        // examined.
        if (!text.startsWith(form.prefix))
            continue;
        // 1. The whole part: digits and grouping separators, leading zeros not counted.
        qsizetype at = form.prefix.size();
        int wholeDigits = 0;
        bool anyDigit = false;
        while (at < text.size()) {
            if (text[at].isDigit()) {
                // Leading zeros do not count toward wholeDigitLimit: in "00012" only the 1 and 2
                // count, giving 2.
                if (wholeDigits > 0 || text[at].digitValue() != 0)
                    ++wholeDigits;
                anyDigit = true;
                ++at;
            } else if (anyDigit && !grouping.isEmpty() && QStringView(text).mid(at).startsWith(grouping)) {
                // A grouping separator is only taken once a digit has been seen, so a text cannot
                // open with one.
                at += grouping.size();
            } else {
                break;
            }
        }
        // 2. The decimal separator and the fraction digits.
        int fractionDigits = 0;
        // Only one decimal separator is consumed; a second one is left over and fails the suffix
        // check.
        if (!decimal.isEmpty() && QStringView(text).mid(at).startsWith(decimal)) {
            at += decimal.size();
            while (at < text.size() && text[at].isDigit()) {
                ++fractionDigits;
                ++at;
            }
            // With no fraction digits allowed, any decimal separator rejects this form and sets a
            // more specific reason for the final refusal.
            if (fractionLimit == 0) {
                reason = L("Amounts here have no decimal places.");
                continue;
            }
        }
        // 3. What is left can only be the beginning of the suffix.
        if (!form.suffix.startsWith(QStringView(text).mid(at)))
            continue;
        // Reached only when the rest begins the suffix (an empty rest always does); the limits
        // then refuse at once instead of trying the next form. With two fraction digits, "1.234"
        // has 3 and is refused with "2" in the message.
        if (fractionDigits > fractionLimit)
            return refuse(platform::format(L("An amount can have at most %ld digits after the decimal separator."),
                                           {qint64(fractionLimit)}));
        // "10000000000000" has 14 counted whole digits, above wholeDigitLimit of 13, so it is
        // refused.
        if (wholeDigits > wholeDigitLimit)
            return refuse(L("An amount must be less than 10,000,000,000,000."));
        return true;
    }
    // No form accepted the text: the last reason set, either the default or the no-decimal-places
    // one, is reported.
    return refuse(reason);
}

// An unset currency code is left out, so decoding keeps the locale's currency in effect.
void NumberFormatter::encodeWithCoder(KeyedObject& coder) const
{
    coder.encodeObject(settings_.localeIdentifier, localeKey);
    if (settings_.currencyCode)
        coder.encodeObject(*settings_.currencyCode, currencyCodeKey);
}

void NumberFormatter::initWithCoder(const KeyedObject& coder)
{
    // A value that is not a string is ignored and the current setting kept; an empty locale string
    // is resolved by setLocale to the current locale.
    const QVariant locale = coder.decodeObject(localeKey);
    if (locale.typeId() == QMetaType::QString)
        setLocale(locale.toString());
    const QVariant code = coder.decodeObject(currencyCodeKey);
    if (code.typeId() == QMetaType::QString)
        setCurrencyCode(code.toString());
}

const icu::DecimalFormat& NumberFormatter::icuFormatter() const
{
    // The cache stands until a setter clears it, so repeated getters and format calls share one
    // build.
    if (formatter_)
        return *formatter_;
    const Settings& s = settings_;
    UErrorCode status = U_ZERO_ERROR;
    // 1. The locale, with the explicit currency in place of its own.
    icu::Locale locale(s.localeIdentifier.toUtf8().constData());
    // The explicit currency becomes the locale's currency keyword, so "de_CH" with "EUR" becomes
    // "de_CH@currency=EUR", and the symbols built next follow that currency.
    if (s.currencyCode)
        locale.setKeywordValue("currency", s.currencyCode->toUtf8().constData(), status);
    // 2. The locale's symbols with the explicit separators and currency symbol.
    icu::DecimalFormatSymbols symbols(locale, status);
    // Only overrides that were set replace a symbol; unset ones keep the locale's value.
    const auto setSymbol = [&](icu::DecimalFormatSymbols::ENumberFormatSymbol symbol,
                               const std::optional<QString>& value) {
        if (value)
            symbols.setSymbol(symbol, toIcuString(*value));
    };
    setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, s.decimalSeparator);
    setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol, s.currencyDecimalSeparator);
    setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, s.groupingSeparator);
    // The grouping override also sets the monetary grouping symbol, so currency patterns group
    // with the same separator.
    setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol, s.groupingSeparator);
    setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, s.currencySymbol);
    // 3. The formats; a format ICU cannot read leaves the locale's pattern.
    icu::UnicodeString pattern =
        s.positiveFormat.isEmpty() ? localeDecimalPattern(locale) : toIcuString(s.positiveFormat);
    // Without a negative format, ICU derives the negative form from the positive pattern with a
    // minus sign.
    if (!s.negativeFormat.isEmpty())
        pattern += u';' + toIcuString(s.negativeFormat);
    // ICU calls do nothing when handed a failed status, so an earlier failure is cleared before
    // the formatter is built.
    status = U_ZERO_ERROR;
    formatter_ = std::make_unique<icu::DecimalFormat>(pattern, symbols, status);
    // An unreadable pattern is logged with the format text and ICU's error name, then replaced by
    // the locale's decimal pattern.
    if (U_FAILURE(status)) {
        log(QStringLiteral("Number format \"%1\" cannot be used: %2")
                .arg(format(), QString::fromLatin1(u_errorName(status))));
        status = U_ZERO_ERROR;
        formatter_ = std::make_unique<icu::DecimalFormat>(localeDecimalPattern(locale), symbols, status);
    }
    // 4. The settings made after the formats.
    icu::DecimalFormat& formatter = *formatter_;
    // Overrides are applied after the pattern is parsed, so they replace what the pattern derived;
    // reversing this order would let the pattern win.
    if (s.positivePrefix)
        formatter.setPositivePrefix(toIcuString(*s.positivePrefix));
    if (s.positiveSuffix)
        formatter.setPositiveSuffix(toIcuString(*s.positiveSuffix));
    if (s.negativePrefix)
        formatter.setNegativePrefix(toIcuString(*s.negativePrefix));
    if (s.negativeSuffix)
        formatter.setNegativeSuffix(toIcuString(*s.negativeSuffix));
    if (s.groupingSize)
        formatter.setGroupingSize(*s.groupingSize);
    if (s.usesGroupingSeparator)
        formatter.setGroupingUsed(*s.usesGroupingSeparator);
    if (s.minimumFractionDigits)
        formatter.setMinimumFractionDigits(*s.minimumFractionDigits);
    if (s.maximumFractionDigits)
        formatter.setMaximumFractionDigits(*s.maximumFractionDigits);
    if (s.alwaysShowsDecimalSeparator)
        formatter.setDecimalSeparatorAlwaysShown(*s.alwaysShowsDecimalSeparator);
    // Set on every build: with two fraction digits, 2.345 shows as 2.34 and 2.355 as 2.36,
    // exactly, since the value is decimal.
    formatter.setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
    return formatter;
}

} // namespace platform
