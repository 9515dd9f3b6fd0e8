/*
 * A decimal number formatter built on NumberFormatter: it starts from fixed two-decimal defaults,
 * formats and parses Decimal values through their text, and archives its settings as a keyed
 * object under Cocoa class names. formatterWithArchivedData and initWithCoder read such an archive
 * back, and copyValuesFromFormatter moves the settings from one instance onto another.
 * setFormatForCurrencyCode looks up a currency's stored format through an RVDataModeller, taken
 * from the instance's provider or else a process-wide default provider. When no single matching
 * row is found, it falls back to the currency's locale.
 */
#include "datakit/RVDecimalNumberFormatter.h"

#include "datakit/RVDataModeller.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Locale.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

const QString rootKey = QStringLiteral("root");

// The default provider serves every formatter that has no provider of its own; the mutex guards
// each read and write of it across threads.
QMutex defaultProviderMutex;
RVDecimalNumberFormatter::DataModellerProvider defaultProvider;

// A text value of a keyed object; none when missing or of another kind.
std::optional<QString> decodeText(const platform::KeyedObject& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    // Only a value decoded as text counts: a number stored under a text key reads as absent, and
    // the caller then keeps its current setting.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> decodeInteger(const platform::KeyedObject& coder, const QString& key)
{
    bool ok = false;
    const qint64 value = coder.decodeInt(key, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

RVDecimalNumberFormatter::RVDecimalNumberFormatter()
{
    setInitialValues();
}

void RVDecimalNumberFormatter::setInitialValues()
{
    // Negative values are wrapped in parentheses through prefix and suffix, zero shows as "0.00",
    // and the locale is emptied. The currency symbol is not touched here, so it keeps whatever it
    // held.
    setNumberStyle(0);
    setPositiveFormat("#,##0.00");
    setNegativeFormat("#,##0.00");
    setPositivePrefix("");
    setPositiveSuffix("");
    setNegativePrefix("(");
    setNegativeSuffix(")");
    setDecimalSeparator(".");
    setCurrencyDecimalSeparator(".");
    setGroupingSeparator(",");
    setMaximumFractionDigits(2);
    setGroupingSize(3);
    setZeroSymbol(QStringLiteral("0.00"));
    setTextAttributesForNegativeValues({});
    setAlwaysShowsDecimalSeparator(true);
    setUsesGroupingSeparator(true);
    setLocale(QString());
}

// The locale identifier is copied as well, although locale is not among archiveKeys and so never
// travels through an archive.
void RVDecimalNumberFormatter::copyValuesFromFormatter(const RVDecimalNumberFormatter& other)
{
    setNumberStyle(other.numberStyle());
    setPositiveFormat(other.positiveFormat());
    setNegativeFormat(other.negativeFormat());
    setPositivePrefix(other.positivePrefix());
    setPositiveSuffix(other.positiveSuffix());
    setNegativePrefix(other.negativePrefix());
    setNegativeSuffix(other.negativeSuffix());
    setDecimalSeparator(other.decimalSeparator());
    setCurrencyDecimalSeparator(other.currencyDecimalSeparator());
    setGroupingSeparator(other.groupingSeparator());
    setMaximumFractionDigits(other.maximumFractionDigits());
    setGroupingSize(other.groupingSize());
    setZeroSymbol(other.zeroSymbol());
    setCurrencySymbol(other.currencySymbol());
    setTextAttributesForNegativeValues(other.textAttributesForNegativeValues());
    setAlwaysShowsDecimalSeparator(other.alwaysShowsDecimalSeparator());
    setUsesGroupingSeparator(other.usesGroupingSeparator());
    setLocale(other.localeIdentifier());
}

void RVDecimalNumberFormatter::setTextAttributesForNegativeValues(const QVariantMap& attributes)
{
    negativeTextAttributes_ = attributes;
}

QVariantMap RVDecimalNumberFormatter::redTextAttributes()
{
    // A colour as its colour space (1: calibrated RGB) and its components.
    platform::KeyedObject red({"NSColor", "NSObject"});
    // Builds a map in the shape that textAttributesForNegativeValues archives: "NSColor" mapped to
    // a keyed colour object with its colour space and RGB components.
    red.encodeInt(1, "NSColorSpace");
    red.encodeObject(QByteArray("1 0 0"), "NSRGB");
    return {{"NSColor", QVariant::fromValue(red)}};
}

QString RVDecimalNumberFormatter::stringFromNumber(const Decimal& number) const
{
    // The decimal is handed over as its text, so its digits do not pass through a binary
    // floating-point value here.
    return NumberFormatter::stringFromNumber(number.toString());
}

std::optional<Decimal> RVDecimalNumberFormatter::numberFromString(const QString& text) const
{
    const std::optional<QString> number = NumberFormatter::numberFromString(text);
    if (!number)
        return std::nullopt;
    return Decimal::fromString(*number);
}

QString RVDecimalNumberFormatter::stringForObjectValue(const Value& value) const
{
    return value.isNumber() ? stringFromNumber(value.toDecimal()) : QString();
}

bool RVDecimalNumberFormatter::isPartialStringValid(QString* partialString,
                                                    platform::TextRange* proposedSelectedRange,
                                                    const QString& originalString,
                                                    platform::TextRange originalSelectedRange,
                                                    QString* errorDescription) const
{
    // Deleting all text yields the formatted zero with all of it selected, so typing replaces it;
    // false tells the caller to use this rewritten text instead of the empty one.
    if (partialString->isEmpty()) {
        *partialString = stringFromNumber(Decimal());
        *proposedSelectedRange = {0, int(partialString->size())};
        return false;
    }
    return NumberFormatter::isPartialStringValid(partialString, proposedSelectedRange, originalString,
                                                 originalSelectedRange, errorDescription);
}

// These are the 17 keys this class's encodeWithCoder writes, in the same order; keys the base
// class encodes are not included.
const QStringList& RVDecimalNumberFormatter::archiveKeys()
{
    static const QStringList keys{
        "numberStyle",
        "positiveFormat",
        "negativeFormat",
        "positivePrefix",
        "positiveSuffix",
        "negativePrefix",
        "negativeSuffix",
        "decimalSeparator",
        "currencyDecimalSeparator",
        "groupingSeparator",
        "maximumFractionDigits",
        "groupingSize",
        "zeroSymbol",
        "currencySymbol",
        "textAttributesForNegativeValues",
        "alwaysShowsDecimalSeparator",
        "usesGroupingSeparator",
    };
    return keys;
}

const QStringList& RVDecimalNumberFormatter::archiveClasses()
{
    static const QStringList classes{"RVDecimalNumberFormatter", "NSNumberFormatter", "NSFormatter",
                                     "NSObject"};
    return classes;
}

void RVDecimalNumberFormatter::encodeWithCoder(platform::KeyedObject& coder) const
{
    NumberFormatter::encodeWithCoder(coder);
    coder.encodeInt(numberStyle(), "numberStyle");
    coder.encodeObject(positiveFormat(), "positiveFormat");
    coder.encodeObject(negativeFormat(), "negativeFormat");
    coder.encodeObject(positivePrefix(), "positivePrefix");
    coder.encodeObject(positiveSuffix(), "positiveSuffix");
    coder.encodeObject(negativePrefix(), "negativePrefix");
    coder.encodeObject(negativeSuffix(), "negativeSuffix");
    coder.encodeObject(decimalSeparator(), "decimalSeparator");
    coder.encodeObject(currencyDecimalSeparator(), "currencyDecimalSeparator");
    coder.encodeObject(groupingSeparator(), "groupingSeparator");
    coder.encodeInt(maximumFractionDigits(), "maximumFractionDigits");
    coder.encodeInt(groupingSize(), "groupingSize");
    // An absent zero symbol is archived as nil, which initWithCoder turns back into no zero
    // symbol.
    coder.encodeObject(zeroSymbol() ? QVariant(*zeroSymbol()) : QVariant(), "zeroSymbol");
    coder.encodeObject(currencySymbol(), "currencySymbol");
    // An empty attribute map is archived as nil; reading nil gives an empty map again, so the
    // round trip holds.
    coder.encodeObject(negativeTextAttributes_.isEmpty() ? QVariant() : QVariant(negativeTextAttributes_),
                       "textAttributesForNegativeValues");
    coder.encodeInt(alwaysShowsDecimalSeparator() ? 1 : 0, "alwaysShowsDecimalSeparator");
    coder.encodeInt(usesGroupingSeparator() ? 1 : 0, "usesGroupingSeparator");
}

void RVDecimalNumberFormatter::initWithCoder(const platform::KeyedObject& coder)
{
    // The base class reads its own keys first; each key below then overrides what it set, but only
    // when present.
    NumberFormatter::initWithCoder(coder);
    // A key that is missing or of the wrong kind leaves the current value alone, so a fresh
    // formatter keeps its default for it.
    const auto takeText = [&](const QString& key, void (NumberFormatter::*set)(const QString&)) {
        if (const std::optional<QString> text = decodeText(coder, key))
            (this->*set)(*text);
    };
    const auto takeInteger = [&](const QString& key, auto set) {
        if (const std::optional<qint64> number = decodeInteger(coder, key))
            set(*number);
    };
    takeInteger("numberStyle", [this](qint64 style) { setNumberStyle(int(style)); });
    takeText("positiveFormat", &NumberFormatter::setPositiveFormat);
    takeText("negativeFormat", &NumberFormatter::setNegativeFormat);
    takeText("positivePrefix", &NumberFormatter::setPositivePrefix);
    takeText("positiveSuffix", &NumberFormatter::setPositiveSuffix);
    takeText("negativePrefix", &NumberFormatter::setNegativePrefix);
    takeText("negativeSuffix", &NumberFormatter::setNegativeSuffix);
    takeText("decimalSeparator", &NumberFormatter::setDecimalSeparator);
    takeText("currencyDecimalSeparator", &NumberFormatter::setCurrencyDecimalSeparator);
    takeText("groupingSeparator", &NumberFormatter::setGroupingSeparator);
    takeInteger("maximumFractionDigits", [this](qint64 digits) { setMaximumFractionDigits(int(digits)); });
    takeInteger("groupingSize", [this](qint64 size) { setGroupingSize(int(size)); });
    // "$null" (an archived nil) is read as absent, so no zero symbol.
    setZeroSymbol(decodeText(coder, "zeroSymbol"));
    takeText("currencySymbol", &NumberFormatter::setCurrencySymbol);
    setTextAttributesForNegativeValues(coder.decodeObject("textAttributesForNegativeValues").toMap());
    takeInteger("alwaysShowsDecimalSeparator",
                [this](qint64 shows) { setAlwaysShowsDecimalSeparator(shows != 0); });
    takeInteger("usesGroupingSeparator", [this](qint64 uses) { setUsesGroupingSeparator(uses != 0); });
}

QByteArray RVDecimalNumberFormatter::archivedData() const
{
    // The root object carries archiveClasses, most derived first, as its class chain.
    platform::KeyedObject root(archiveClasses());
    encodeWithCoder(root);
    return platform::KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(root));
}

std::optional<RVDecimalNumberFormatter>
RVDecimalNumberFormatter::formatterWithArchivedData(const QByteArray& data)
{
    // Whatever its class name says, the root must be a keyed object holding
    // at least a positive format.
    const QVariant root = platform::KeyedUnarchiver::unarchiveObjectWithData(data);
    // Anything but a keyed object at the root, such as a plain string or data that does not
    // unarchive, gives no formatter.
    if (root.typeId() != qMetaTypeId<platform::KeyedObject>())
        return std::nullopt;
    const auto coder = root.value<platform::KeyedObject>();
    // An archive without a text positiveFormat is rejected before any setting is applied.
    if (!decodeText(coder, "positiveFormat"))
        return std::nullopt;
    // The new formatter starts from setInitialValues, so settings absent from the archive keep
    // those defaults.
    RVDecimalNumberFormatter formatter;
    formatter.initWithCoder(coder);
    return formatter;
}

void RVDecimalNumberFormatter::setLocaleForCurrencyCode(const QString& code)
{
    // A code that is not an ISO currency code empties the locale instead of keeping the previous
    // one.
    setLocale(platform::Locale::isIsoCurrencyCode(code)
                  ? platform::Locale::localeIdentifierForCurrencyCode(code)
                  : QString());
}

void RVDecimalNumberFormatter::setFormatForCurrencyCode(const QString& code)
{
    // 1. The currency's row, read on a connection of its own.
    std::optional<Array> rows;
    if (const std::shared_ptr<RVDataModeller> modeller = dataModeller()) {
        // The code enters the statement through quotedStringForObject for the modeller's database
        // type, not as raw text.
        rows = modeller->lookup("SELECT * FROM `act_currency` WHERE `currencyCode` = " +
                                RVDataModeller::quotedStringForObject(code, modeller->databaseType()) + " ");
    }
    // 2. Exactly one row: its archived format, when it has one that reads.
    if (rows && rows->count() == 1) {
        const Value archive = rows->recordAt(0).objectForKey("currencyFormatter");
        if (!archive.isData() || archive.data().isEmpty())
            return;
        if (const std::optional<RVDecimalNumberFormatter> stored = formatterWithArchivedData(archive.data()))
            copyValuesFromFormatter(*stored);
        return;
    }
    // 3. No row, several, or no book: the currency's locale.
    setLocaleForCurrencyCode(code);
}

void RVDecimalNumberFormatter::setDataModellerProvider(DataModellerProvider provider)
{
    // The instance's own provider takes precedence over the default one and is not guarded by the
    // mutex.
    dataModellerProvider_ = std::move(provider);
}

void RVDecimalNumberFormatter::setDefaultDataModellerProvider(DataModellerProvider provider)
{
    const QMutexLocker lock(&defaultProviderMutex);
    defaultProvider = std::move(provider);
}

std::shared_ptr<RVDataModeller> RVDecimalNumberFormatter::dataModeller() const
{
    // The provider is copied under the lock and called after the lock is released, so a provider
    // that itself sets the default provider does not deadlock.
    DataModellerProvider provider = dataModellerProvider_;
    if (!provider) {
        const QMutexLocker lock(&defaultProviderMutex);
        provider = defaultProvider;
    }
    // With no provider at all, no modeller is given, and setFormatForCurrencyCode falls back to
    // the currency's locale.
    return provider ? provider() : nullptr;
}
