#pragma once

#include "datakit/Decimal.h"
#include "datakit/Value.h"
#include "platform/core/KeyedObject.h"
#include "platform/core/NumberFormatter.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class RVDataModeller;

// The money formatter: every amount shown or read passes through one. It
// formats and reads Decimals (through their decimal text, never a double),
// starts from the accounting format and can take the format stored in the
// book for a currency.
//
// Initial values: positive and negative format "#,##0.00", no positive
// affixes, negatives between "(" and ")", "." as decimal and currency decimal
// separator, "," grouping by 3, two fraction digits, zero shown as "0.00",
// the decimal separator always shown, no text attributes for negatives, the
// user's current locale. So 1234.5 shows as 1,234.50, -1234.5 as (1,234.50),
// zero as 0.00, and each text reads back as the same number.
//
// The archive (the bytes stored in act_currency.currencyFormatter) is a keyed
// archive whose root is a keyed object of class RVDecimalNumberFormatter: the
// platform formatter's own state, then the 17 keys of archiveKeys() in that
// order. Archives of earlier versions, whatever else they hold, are read by
// those keys.
class RVDecimalNumberFormatter : public platform::NumberFormatter {
public:
    // Where setFormatForCurrencyCode gets a connection to the book: a new
    // modeller on every call, or nullptr when none can be made.
    using DataModellerProvider = std::function<std::shared_ptr<RVDataModeller>()>;

    // A formatter with the initial values.
    RVDecimalNumberFormatter();

    // Applies the initial values, in the order listed above (formats first,
    // so that the affixes set after them win).
    void setInitialValues();
    // Takes the other formatter's settings: numberStyle, the formats, the
    // affixes, the separators, maximumFractionDigits, groupingSize,
    // zeroSymbol, currencySymbol, textAttributesForNegativeValues,
    // alwaysShowsDecimalSeparator, usesGroupingSeparator, the locale.
    void copyValuesFromFormatter(const RVDecimalNumberFormatter& other);

    // Text attributes for negative amounts; empty for none.
    QVariantMap textAttributesForNegativeValues() const { return negativeTextAttributes_; }
    void setTextAttributesForNegativeValues(const QVariantMap& attributes);
    // The attributes of red negative amounts: {"NSColor": red}.
    static QVariantMap redTextAttributes();

    // Numbers in and out as Decimals (these hide the text forms of the base).
    // Not-a-number shows as the locale's not-a-number symbol.
    QString stringFromNumber(const Decimal& number) const;
    // The number a whole text spells; none for a text that is not one.
    std::optional<Decimal> numberFromString(const QString& text) const;
    // The text of a cell's value: numbers formatted, any other value the empty text.
    QString stringForObjectValue(const Value& value) const;

    // While the user edits: a field the user empties is refused and replaced
    // by the text of zero (the zero symbol), all of it selected; any other
    // text is judged by the platform formatter.
    bool isPartialStringValid(QString* partialString, platform::TextRange* proposedSelectedRange,
                              const QString& originalString, platform::TextRange originalSelectedRange,
                              QString* errorDescription) const override;

    // --- Archive -----------------------------------------------------------
    static const QStringList& archiveKeys();
    static const QStringList& archiveClasses();
    // The platform formatter's state, then the 17 keys.
    void encodeWithCoder(platform::KeyedObject& coder) const;
    // Reads the platform formatter's state, then the 17 keys in order over the
    // initial values: a number or text that is missing or of another kind
    // keeps its initial value; the zero symbol and the text attributes, when
    // absent (an archived nil), are none.
    void initWithCoder(const platform::KeyedObject& coder);
    // The bytes of a keyed archive with this formatter as its root object.
    QByteArray archivedData() const;
    // The formatter an archive holds; none for damaged bytes or an archive
    // whose root is no formatter.
    static std::optional<RVDecimalNumberFormatter> formatterWithArchivedData(const QByteArray& data);

    // --- Currencies ----------------------------------------------------------
    // The locale of the currency alone ("@currency=EUR") for an ISO currency
    // code; the user's current locale for any other code, the empty one included.
    void setLocaleForCurrencyCode(const QString& code);
    // Takes the format stored in the book for a currency: with exactly one
    // act_currency row for the code, its archived formatter's values (nothing
    // changes when the row has no archive or the archive cannot be read);
    // with no row, several, or no connection, the locale of the currency
    // (setLocaleForCurrencyCode), keeping the format.
    void setFormatForCurrencyCode(const QString& code);

    // The provider of this formatter; when unset, the default provider.
    void setDataModellerProvider(DataModellerProvider provider);
    // The provider every formatter uses unless given its own (the
    // application installs its data-modeller service at start-up). Safe from
    // any thread.
    static void setDefaultDataModellerProvider(DataModellerProvider provider);

private:
    std::shared_ptr<RVDataModeller> dataModeller() const;

    QVariantMap negativeTextAttributes_;
    DataModellerProvider dataModellerProvider_;
};
