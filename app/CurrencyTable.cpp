/*
 * Runs the currency-format tab: it lists ISO currencies and the book's stored ones, puts one
 * formatter on screen, copies the user's edits into it, and writes it to or deletes it from the
 * book. awakeFromNib fills both lists and shows a default format. Every show path goes through
 * showFields, which ends in formatAppearanceFields. Field and check-box edits run
 * updateCurrencyFormat. Save runs store, then storeFormat, and on a conflict the ChangedMeanwhile
 * question, while Remove runs removeFormat. The show, update, store and remove paths share four
 * members: currencyFormatter_, displayedCode_ (the code the formatter is shown and stored under),
 * readRow_ (the row a save is checked against) and edited_.
 */
#include "app/CurrencyTable.h"

#include "app/Launcher.h"
#include "book/CompanyKeys.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/Format.h"
#include "platform/core/Locale.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OutletResolver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

// Used for the schema lookup, the INSERT and messages; the DELETE and SELECT statements below
// spell act_currency out in their text, so a rename must touch both.
const QString currencyTable = QStringLiteral("act_currency");
const QString codeKey = QStringLiteral("currencyCode");
const QString formatterKey = QStringLiteral("currencyFormatter");

// Stores `text` only when a sink was given and always returns false, so a transaction body can end
// with `return fail(...)` in one step.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// "EUR - Euro": the code and its name in the user's locale.
QString titleOfCurrency(const QString& code)
{
    // showDefaultCurrencyFormat takes the code back as the title's first three characters ("EUR -
    // Euro" gives "EUR"). remove and showWhatIsStored find ISO items by this exact title, so its
    // shape must stay in step with them.
    return platform::format(
        "%@ - %@", {code, platform::Locale::currencyDisplayName(code, platform::Locale::currentLocaleIdentifier())});
}

// A whole number from `low` to `high` in a field's text; none otherwise.
std::optional<int> boundedNumber(const QString& text, int low, int high)
{
    // Surrounding spaces are trimmed, but "", "1.5" or "abc" fail toInt. With low 0 and high 8, "
    // 8 " gives 8, while "9" and "-1" give none.
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number >= low && number <= high ? std::optional<int>(number) : std::nullopt;
}

// Controls the resolver did not find are null QPointers; writing to them is skipped, not an error.
void setText(QLineEdit* field, const QString& text)
{
    if (field)
        field->setText(text);
}

// A missing field reads as empty, which filledText then treats like an emptied field.
QString textOf(const QLineEdit* field)
{
    return field ? field->text() : QString();
}

// The field's text, filled with `fill` first when it is empty.
QString filledText(QLineEdit* field, const QString& fill)
{
    // The fill is written into the widget itself, so the user sees the value the formatter will
    // take.
    if (field && field->text().isEmpty())
        field->setText(fill);
    return textOf(field);
}

} // namespace

// The tab's controls are looked for in the tab: other panes of the window
// have controls of the same names (the special accounts' "removeButton").
CurrencyTable::CurrencyTable(QWidget* pane, QObject* parent) : QObject(parent), prefsWindow(pane->window())
{
    // Every outlet is looked up by objectName under `pane`; names not found are collected for
    // missingOutlets_ and leave their pointers null.
    platform::OutletResolver resolver(this, pane, QStringLiteral("Currency Formats"));
    currenciesPopUpButton = resolver.outlet<QComboBox>(QStringLiteral("currenciesPopUpButton"));
    subsetCurrenciesPopUpButton = resolver.outlet<QComboBox>(QStringLiteral("subsetCurrenciesPopUpButton"));
    currencyDisplayNameField = resolver.outlet<QLineEdit>(QStringLiteral("currencyDisplayNameField"));
    testNumberField = resolver.outlet<QLineEdit>(QStringLiteral("testNumberField"));
    positiveAppearanceField = resolver.outlet<QLabel>(QStringLiteral("positiveAppearanceField"));
    negativeAppearanceField = resolver.outlet<QLabel>(QStringLiteral("negativeAppearanceField"));
    removeButton = resolver.outlet<QPushButton>(QStringLiteral("removeButton"));
    positiveFormat = resolver.outlet<QLineEdit>(QStringLiteral("positiveFormat"));
    negativeFormat = resolver.outlet<QLineEdit>(QStringLiteral("negativeFormat"));
    positivePrefix = resolver.outlet<QLineEdit>(QStringLiteral("positivePrefix"));
    positiveSuffix = resolver.outlet<QLineEdit>(QStringLiteral("positiveSuffix"));
    negativePrefix = resolver.outlet<QLineEdit>(QStringLiteral("negativePrefix"));
    negativeSuffix = resolver.outlet<QLineEdit>(QStringLiteral("negativeSuffix"));
    decimalSeparator = resolver.outlet<QLineEdit>(QStringLiteral("decimalSeparator"));
    groupingSeparator = resolver.outlet<QLineEdit>(QStringLiteral("groupingSeparator"));
    zeroSymbol = resolver.outlet<QLineEdit>(QStringLiteral("zeroSymbol"));
    currencySymbol = resolver.outlet<QLineEdit>(QStringLiteral("currencySymbol"));
    maximumFractionDigits = resolver.outlet<QLineEdit>(QStringLiteral("maximumFractionDigits"));
    groupingSize = resolver.outlet<QLineEdit>(QStringLiteral("groupingSize"));
    negativeInRedCheckBox = resolver.outlet<QCheckBox>(QStringLiteral("negativeInRedCheckBox"));
    alwaysShowsDecimalSeparator = resolver.outlet<QCheckBox>(QStringLiteral("alwaysShowsDecimalSeparator"));
    usesGroupingSeparator = resolver.outlet<QCheckBox>(QStringLiteral("usesGroupingSeparator"));
    // The save button is only wired below and is not kept as a member.
    QPushButton* saveButton = resolver.outlet<QPushButton>(QStringLiteral("saveCurrencyButton"));
    missingOutlets_ = resolver.missingOutlets();
    // The controls are wired here rather than through "action" properties,
    // which the window's own controller would take for its actions. A field
    // applies when editing ends, by Return or by leaving it, so that a value
    // typed just before Save is part of the format saved.
    const auto edited = [this] { edited_ = true; };
    // textEdited fires only on typing, never on setText, so showFields filling the fields leaves
    // edited_ false. editingFinished then applies the field to the formatter.
    for (QLineEdit* field : textFields()) {
        if (!field)
            continue;
        connect(field, &QLineEdit::textEdited, this, edited);
        connect(field, &QLineEdit::editingFinished, this, &CurrencyTable::updateCurrencyFormat);
    }
    // clicked fires only on a user's click, not on setChecked in showFields. Connections run in
    // the order they were made, so edited_ is set before the format is updated.
    for (QCheckBox* box : {negativeInRedCheckBox.data(), alwaysShowsDecimalSeparator.data(), usesGroupingSeparator.data()}) {
        if (!box)
            continue;
        connect(box, &QCheckBox::clicked, this, edited);
        connect(box, &QCheckBox::clicked, this, &CurrencyTable::updateCurrencyFormat);
    }
    // The sample only reformats what is shown; it changes neither the formatter nor edited_.
    if (testNumberField)
        connect(testNumberField, &QLineEdit::editingFinished, this, &CurrencyTable::formatAppearanceFields);
    // activated fires only on a user's choice, so setCurrentIndex calls in this file never trigger
    // these slots; code that changes a selection calls the show method itself.
    if (currenciesPopUpButton)
        connect(currenciesPopUpButton, &QComboBox::activated, this, &CurrencyTable::showDefaultCurrencyFormat);
    if (subsetCurrenciesPopUpButton)
        connect(subsetCurrenciesPopUpButton, &QComboBox::activated, this, &CurrencyTable::showCustomCurrencyFormat);
    if (removeButton)
        connect(removeButton, &QPushButton::clicked, this, &CurrencyTable::remove);
    if (saveButton)
        connect(saveButton, &QPushButton::clicked, this, &CurrencyTable::save);
}

// The twelve format fields, without the sample and the display name. An entry is null where its
// outlet is missing, which is why callers test each one.
QList<QLineEdit*> CurrencyTable::textFields() const
{
    return {positiveFormat, negativeFormat,  positivePrefix, positiveSuffix,        negativePrefix, negativeSuffix,
            decimalSeparator, groupingSeparator, zeroSymbol, currencySymbol, maximumFractionDigits, groupingSize};
}

// 1. One transaction on one connection.
// 2. Unless overwriting, the stored row is still the one read.
// 3. The row's DELETE, then its INSERT with the archive made under the code.
// 4. Commit: a failure anywhere leaves the stored format as it was.
ChangedMeanwhile::Outcome CurrencyTable::storeFormat(RVDataModeller& modeller, const QString& code,
                                                     RVDecimalNumberFormatter formatter,
                                                     const std::optional<Record>& read, bool overwrite,
                                                     QString* error)
{
    // The formatter is a copy, so setting the code here leaves the formatter on screen untouched;
    // the archive carries the code the tab chose, not the formatter's own.
    formatter.setCurrencyCode(code);
    const Record row{{codeKey, code}, {formatterKey, formatter.archivedData()}};
    // Set inside the transaction body so that a refused write (ChangedMeanwhile) can be told apart
    // from a failure, since both make runTransaction return false.
    bool changedMeanwhile = false;
    const bool stored = modeller.runTransaction(
        [&](QString* problem) {
            // Read inside the transaction because the INSERT clause is derived from the table's
            // columns.
            const std::optional<Array> schema = modeller.schemaArrayForTable(currencyTable);
            if (!schema)
                return fail(problem, platform::format(L("The table %@ cannot be read."), {currencyTable}));
            if (!overwrite) {
                // Compares the stored row with `read` on the archive column. No answer means the
                // read itself failed with `problem` set, so the outcome becomes Failed.
                const std::optional<bool> asRead = ChangedMeanwhile::rowIsAsRead(
                    modeller, currencyTable, codeKey, code, read, {formatterKey}, problem);
                if (!asRead)
                    return false;
                changedMeanwhile = !*asRead;
                // Returning here, before either statement, means nothing is written for a refused
                // save.
                if (changedMeanwhile)
                    return false;
            }
            // Deleting first lets the INSERT work whether or not a row existed. The && skips the
            // INSERT when the DELETE fails.
            return modeller.execute(platform::format("DELETE FROM `act_currency` WHERE `currencyCode` = %@ ",
                                                     {modeller.quoted(code)}),
                                    problem) &&
                   modeller.execute(
                       platform::format("INSERT INTO `%@` %@ ",
                                        {currencyTable, RVDataModeller::deriveInsertClauseFromDictionary(
                                                            row, *schema, modeller.databaseType())}),
                       problem);
        },
        error);
    if (stored)
        return ChangedMeanwhile::Outcome::Saved;
    return changedMeanwhile ? ChangedMeanwhile::Outcome::ChangedMeanwhile : ChangedMeanwhile::Outcome::Failed;
}

// 1. The company's base currency is never removed.
// 2. Nor a currency that vouchers name as theirs or as their cheque
//    account's.
// 3. Otherwise its row goes; guards and DELETE in one transaction.
CurrencyTable::Removal CurrencyTable::removeFormat(RVDataModeller& modeller, const QString& code)
{
    // The outcome starts as Failed, so each early return below reports a failure with whatever
    // error was recorded.
    Removal removal;
    RVTransactionGuard transaction(modeller);
    if (!transaction.isOpen()) {
        removal.error = transaction.error();
        return removal;
    }
    const QString codeLiteral = modeller.quoted(code);
    // The company row with code MAIN holds the base currency.
    const std::optional<Array> company =
        modeller.lookup(QStringLiteral("SELECT `comLocalCurrency` FROM act_company WHERE `comCode` = %1")
                            .arg(modeller.quoted("MAIN")),
                        &removal.error);
    // Looked up only when the company lookup worked, so its error is not overwritten by a second
    // one.
    const std::optional<Array> count =
        company ? modeller.lookup(platform::format("SELECT count(*) AS `count` FROM act_vouchers WHERE "
                                                   "`vouCurrencyCode` = %@ OR `vouCheckAcctCurr` = %@",
                                                   {codeLiteral, codeLiteral}),
                                  &removal.error)
                : std::nullopt;
    // A failed lookup leaves Failed and the back end's error in removal.error.
    if (!company || !count)
        return removal;
    // A book with no MAIN row blocks nothing here.
    if (!company->isEmpty() &&
        company->recordAt(0).objectForKey(CompanyKeys::comLocalCurrency).toString() == code) {
        removal.outcome = Removal::Outcome::BaseCurrency;
        return removal;
    }
    // An empty count result counts as 0 vouchers. With 3, say, the outcome is UsedByVouchers, and
    // remove shows "3 voucher(s)".
    removal.vouchers = count->isEmpty() ? 0 : count->recordAt(0).objectForKey(QStringLiteral("count")).toInteger();
    if (removal.vouchers > 0) {
        removal.outcome = Removal::Outcome::UsedByVouchers;
        return removal;
    }
    // The DELETE does not check that a row existed; removing an unstored code still ends as
    // Removed.
    if (!modeller.execute(platform::format("DELETE FROM `act_currency` WHERE `currencyCode` = %@ ", {codeLiteral}),
                          &removal.error))
        return removal;
    if (!transaction.commit()) {
        removal.error = transaction.error();
        return removal;
    }
    removal.outcome = Removal::Outcome::Removed;
    return removal;
}

std::optional<QString> CurrencyTable::fieldProblem(const QString& fractionDigits, const QString& groupingSize,
                                                   const QString& decimalSeparator,
                                                   const QString& groupingSeparator, bool usesGroupingSeparator)
{
    // The checks run in order and only the first problem is reported. A digits field of "9" fails
    // against the limit 8 before the separators are looked at.
    if (!boundedNumber(fractionDigits, 0, fractionDigitsLimit))
        return platform::format(L("The fraction digits must be a whole number from 0 to %@."),
                                {QString::number(fractionDigitsLimit)});
    if (!boundedNumber(groupingSize, 0, groupingSizeLimit))
        return platform::format(L("The grouping size must be a whole number from 0 to %@."),
                                {QString::number(groupingSizeLimit)});
    // Separators are compared as whole strings and only while grouping is on. With "," in both
    // fields and grouping checked, the fields are refused; with grouping off, they pass.
    if (usesGroupingSeparator && decimalSeparator == groupingSeparator)
        return L("The decimal separator must differ from the grouping separator while grouping is used.");
    return std::nullopt;
}

void CurrencyTable::awakeFromNib()
{
    if (currenciesPopUpButton) {
        // The first addItem into the emptied combo makes item 0 current, so the default format
        // below is that of the first ISO code.
        currenciesPopUpButton->clear();
        for (const QString& code : platform::Locale::isoCurrencyCodes())
            currenciesPopUpButton->addItem(titleOfCurrency(code));
    }
    // An empty selection matches no item, so the first stored currency is selected.
    showStoredCurrencies(QString());
    showDefaultCurrencyFormat();
}

void CurrencyTable::showStoredCurrencies(const QString& selected)
{
    if (!subsetCurrenciesPopUpButton)
        return;
    // With no Launcher the list stays empty and currentText() is empty; showCustomCurrencyFormat
    // then does nothing.
    subsetCurrenciesPopUpButton->clear();
    if (Launcher* launcher = Launcher::shared())
        subsetCurrenciesPopUpButton->addItems(launcher->book().currencyArray());
    // Like any pop-up, it shows the first item when the one asked for is not
    // there.
    subsetCurrenciesPopUpButton->setCurrentIndex(std::max(0, subsetCurrenciesPopUpButton->findText(selected)));
}

// 1. A new formatter with the locale of the chosen ISO currency.
// 2. It belongs to that code; the field shows the chosen title.
void CurrencyTable::showDefaultCurrencyFormat()
{
    const QString title = currenciesPopUpButton ? currenciesPopUpButton->currentText() : QString();
    // A fresh formatter drops any unsaved edits to the previous one.
    currencyFormatter_ = RVDecimalNumberFormatter();
    displayedCode_ = title.left(3);
    currencyFormatter_.setLocaleForCurrencyCode(displayedCode_);
    setText(currencyDisplayNameField, title);
    // The read row is the stored one even though a default format is shown, so saving over an
    // existing row still checks that row for changes.
    readStoredRow();
    showFields();
}

void CurrencyTable::readStoredRow()
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    // No error sink: a lookup that fails, like a missing modeller, leaves readRow_ empty.
    const std::optional<Array> rows =
        modeller ? modeller->lookup(platform::format("SELECT * FROM act_currency WHERE `currencyCode` = %@",
                                                     {modeller->quoted(displayedCode_)}))
                 : std::nullopt;
    readRow_ = rows && !rows->isEmpty() ? std::optional<Record>(rows->recordAt(0)) : std::nullopt;
}

// 1. The stored row of the chosen code; none, or an empty archive, changes
//    nothing.
// 2. Its formatter, under the row's code; an archive that cannot be read is
//    reported and the display stays.
void CurrencyTable::showCustomCurrencyFormat()
{
    // An empty code or no modeller returns silently, leaving the display as it was.
    const QString code = subsetCurrenciesPopUpButton ? subsetCurrenciesPopUpButton->currentText() : QString();
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (code.isEmpty() || !modeller)
        return;
    QString error;
    const std::optional<Array> rows = modeller->lookup(
        platform::format("SELECT * FROM act_currency WHERE `currencyCode` = %@", {modeller->quoted(code)}),
        &error);
    if (!rows) {
        showAlert(platform::format(L("The stored format of %@ cannot be read."), {code}), error);
        return;
    }
    const Value archive = rows->isEmpty() ? Value() : rows->recordAt(0).objectForKey(formatterKey);
    if (!archive.isData() || archive.data().isEmpty())
        return;
    const std::optional<RVDecimalNumberFormatter> stored =
        RVDecimalNumberFormatter::formatterWithArchivedData(archive.data());
    if (!stored) {
        showAlert(platform::format(L("The stored format of %@ cannot be read."), {code}),
                  L("It is not an archive of a money format."));
        return;
    }
    // The three members change together and only after the archive parsed, so any early return
    // leaves the previous format, code and read row consistent.
    currencyFormatter_ = *stored;
    displayedCode_ = code;
    // Taken from the same lookup as the formatter shown, so a later save is checked against
    // exactly what the user saw.
    readRow_ = rows->recordAt(0);
    setText(currencyDisplayNameField, titleOfCurrency(code));
    showFields();
}

// 1. The sample amount.
// 2. Each field from the formatter attribute of its name.
// 3. The check boxes.
// 4. The sample formatted.
void CurrencyTable::showFields()
{
    // Cleared first; the setText calls below emit no textEdited, so edited_ stays false after
    // showing.
    edited_ = false;
    setText(testNumberField, sampleAmount);
    setText(positiveFormat, currencyFormatter_.positiveFormat());
    setText(negativeFormat, currencyFormatter_.negativeFormat());
    setText(positivePrefix, currencyFormatter_.positivePrefix());
    setText(positiveSuffix, currencyFormatter_.positiveSuffix());
    setText(negativePrefix, currencyFormatter_.negativePrefix());
    setText(negativeSuffix, currencyFormatter_.negativeSuffix());
    setText(decimalSeparator, currencyFormatter_.decimalSeparator());
    setText(groupingSeparator, currencyFormatter_.groupingSeparator());
    // No zero symbol shows an empty field, which the next updateCurrencyFormat fills with "0".
    setText(zeroSymbol, currencyFormatter_.zeroSymbol().value_or(QString()));
    setText(currencySymbol, currencyFormatter_.currencySymbol());
    setText(maximumFractionDigits, QString::number(currencyFormatter_.maximumFractionDigits()));
    setText(groupingSize, QString::number(currencyFormatter_.groupingSize()));
    if (negativeInRedCheckBox)
        negativeInRedCheckBox->setChecked(!currencyFormatter_.textAttributesForNegativeValues().isEmpty());
    if (alwaysShowsDecimalSeparator)
        alwaysShowsDecimalSeparator->setChecked(currencyFormatter_.alwaysShowsDecimalSeparator());
    if (usesGroupingSeparator)
        usesGroupingSeparator->setChecked(currencyFormatter_.usesGroupingSeparator());
    formatAppearanceFields();
}

// 1. Empty fields get their fills.
// 2. Fields that make no sound format are refused; the formatter stays.
// 3. The formatter takes the fields (affixes after the formats, so that they
//    win), then the sample is formatted.
void CurrencyTable::updateCurrencyFormat()
{
    // The fills are written before validation, so even a refused update leaves them in the fields.
    const QString zero = filledText(zeroSymbol, QStringLiteral("0"));
    // An empty symbol field falls back to the formatter's international symbol.
    const QString symbol = filledText(currencySymbol, currencyFormatter_.internationalCurrencySymbol());
    const QString decimal = filledText(decimalSeparator, QStringLiteral("."));
    const QString grouping = filledText(groupingSeparator, QStringLiteral(","));
    const QString digits = filledText(maximumFractionDigits, QStringLiteral("0"));
    const QString size = filledText(groupingSize, QStringLiteral("0"));
    // A missing check box counts as grouping off, for the check and for the formatter alike.
    const bool grouped = usesGroupingSeparator && usesGroupingSeparator->isChecked();
    // The typed values stay in the fields, so that the user can mend them
    // (swapping the separators passes through an equal pair).
    if (const std::optional<QString> problem = fieldProblem(digits, size, decimal, grouping, grouped)) {
        showAlert(*problem, L("The format stays as it was."));
        return;
    }
    // Edits the formatter on display in place; edited_ stays as the connections set it until the
    // next showFields.
    RVDecimalNumberFormatter& formatter = currencyFormatter_;
    formatter.setPositiveFormat(textOf(positiveFormat));
    formatter.setNegativeFormat(textOf(negativeFormat));
    formatter.setPositivePrefix(textOf(positivePrefix));
    formatter.setPositiveSuffix(textOf(positiveSuffix));
    formatter.setNegativePrefix(textOf(negativePrefix));
    formatter.setNegativeSuffix(textOf(negativeSuffix));
    formatter.setDecimalSeparator(decimal);
    // Both separators take the same value, so plain and currency formatting agree.
    formatter.setCurrencyDecimalSeparator(decimal);
    formatter.setGroupingSeparator(grouping);
    // fieldProblem has already checked both numbers, so these conversions are in range: 0 to 8
    // digits, 0 to 9 for the grouping size.
    formatter.setMaximumFractionDigits(digits.trimmed().toInt());
    formatter.setGroupingSize(size.trimmed().toInt());
    formatter.setZeroSymbol(zero);
    formatter.setCurrencySymbol(symbol);
    // An empty map means "not red" to showFields and formatAppearanceFields.
    formatter.setTextAttributesForNegativeValues(negativeInRedCheckBox && negativeInRedCheckBox->isChecked()
                                                     ? RVDecimalNumberFormatter::redTextAttributes()
                                                     : QVariantMap());
    formatter.setAlwaysShowsDecimalSeparator(alwaysShowsDecimalSeparator && alwaysShowsDecimalSeparator->isChecked());
    formatter.setUsesGroupingSeparator(grouped);
    formatAppearanceFields();
}

void CurrencyTable::formatAppearanceFields()
{
    // The negative sample is the typed text with a "-" in front: "123456.789" is shown again as
    // "-123456.789".
    const QString sample = textOf(testNumberField);
    if (positiveAppearanceField)
        positiveAppearanceField->setText(currencyFormatter_.stringFromNumber(Decimal::fromString(sample)));
    if (negativeAppearanceField) {
        negativeAppearanceField->setText(
            currencyFormatter_.stringFromNumber(Decimal::fromString(QStringLiteral("-") + sample)));
        // The label turns red exactly when the formatter has negative text attributes, and loses
        // the colour otherwise.
        negativeAppearanceField->setStyleSheet(currencyFormatter_.textAttributesForNegativeValues().isEmpty()
                                                   ? QString()
                                                   : QStringLiteral("color: red;"));
    }
    // For example, EUR on display with EUR selected among the stored currencies enables Remove; a
    // code not in that list disables it.
    if (removeButton)
        removeButton->setEnabled(subsetCurrenciesPopUpButton &&
                                 !displayedCode_.isEmpty() &&
                                 displayedCode_ == subsetCurrenciesPopUpButton->currentText());
}

void CurrencyTable::save()
{
    // Always checks for a change made meanwhile; only the answer to that question stores with
    // overwrite.
    store(false);
}

// 1. Store the format under the code on display.
// 2. The base currency reloads the shared data (its rounding among them);
//    another currency only the list of stored currencies.
// 3. The stored currency selected and shown as stored.
void CurrencyTable::store(bool overwrite)
{
    // Copied because the show calls below may change displayedCode_.
    const QString code = displayedCode_;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    if (!modeller) {
        showAlert(platform::format(L("The format of %@ could not be saved."), {code}),
                  OpenBook::unreachableText());
        return;
    }
    // Passes readRow_, so the check is against the row read when this format was shown.
    switch (storeFormat(*modeller, code, currencyFormatter_, readRow_, overwrite, &error)) {
    case ChangedMeanwhile::Outcome::Failed:
        showAlert(platform::format(L("The format of %@ could not be saved."), {code}), error);
        return;
    case ChangedMeanwhile::Outcome::ChangedMeanwhile:
        // The question is answered later, so this call returns at once.
        askAboutChangeMeanwhile(code);
        return;
    case ChangedMeanwhile::Outcome::Saved:
        break;
    }
    Launcher* launcher = Launcher::shared();
    const std::optional<Record> company = launcher ? launcher->book().rootObject() : std::nullopt;
    // With no Launcher or root object, the code is never taken for the base currency.
    if (company && company->objectForKey(CompanyKeys::comLocalCurrency).toString() == code)
        launcher->book().setUpQuorCoreData();
    else
        reloadCurrencyArray(*modeller);
    // setCurrentIndex emits no activated, so the stored format is shown explicitly. Showing it
    // also makes the row just written the new readRow_ and clears edited_.
    showStoredCurrencies(code);
    showCustomCurrencyFormat();
}

void CurrencyTable::askAboutChangeMeanwhile(const QString& code)
{
    // The answer may come after the tab is gone; the QPointer lets the callback notice.
    const QPointer<CurrencyTable> self(this);
    ChangedMeanwhile::ask(prefsWindow, platform::format(L("The format of %@ was changed meanwhile."), {code}),
                          [self, code](ChangedMeanwhile::Choice choice) {
                              // An answer is dropped when the user has meanwhile moved to another
                              // currency, so it cannot store or show the wrong format.
                              if (!self || self->displayedCode_ != code)
                                  return;
                              // Keep Mine stores without the check; Reload shows what the book
                              // holds now. Any other choice leaves everything as it is.
                              if (choice == ChangedMeanwhile::Choice::KeepMine)
                                  self->store(true);
                              else if (choice == ChangedMeanwhile::Choice::Reload)
                                  self->showWhatIsStored(code);
                          });
}

// The stored format of `code`, or its default one when the book holds none.
void CurrencyTable::showWhatIsStored(const QString& code)
{
    // The list is reloaded first, since the other change may have added or removed the code.
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller())
        reloadCurrencyArray(*modeller);
    showStoredCurrencies(code);
    if (subsetCurrenciesPopUpButton && subsetCurrenciesPopUpButton->currentText() == code)
        return showCustomCurrencyFormat();
    // The ISO item is found by the same title titleOfCurrency gives the stored formats.
    if (currenciesPopUpButton)
        currenciesPopUpButton->setCurrentIndex(currenciesPopUpButton->findText(titleOfCurrency(code)));
    showDefaultCurrencyFormat();
}

void CurrencyTable::reloadCurrencyArray(RVDataModeller& modeller)
{
    Launcher* launcher = Launcher::shared();
    // Ordered by code. The lookup runs even without a Launcher, but then, or on failure, the
    // book's list stays as it was.
    const std::optional<Array> rows =
        modeller.lookup(QStringLiteral("SELECT `currencyCode` FROM act_currency ORDER BY `currencyCode` "));
    if (!launcher || !rows)
        return;
    QStringList codes;
    for (const Value& row : *rows)
        codes.append(row.record().objectForKey(codeKey).toString());
    launcher->book().setCurrencyArray(codes);
}

// 1. The guards and the DELETE, in one transaction; a refusal or failure
//    comes up as an alert and nothing else happens.
// 2. The stored currencies again, and the default format of the currency.
void CurrencyTable::remove()
{
    // Copied so that the alerts name the code that removal was attempted for.
    const QString code = displayedCode_;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        showAlert(platform::format(L("The format of %@ could not be removed."), {code}),
                  OpenBook::unreachableText());
        return;
    }
    const Removal removal = removeFormat(*modeller, code);
    switch (removal.outcome) {
    case Removal::Outcome::BaseCurrency:
        showAlert(platform::format(L("Currency code %@ is set as base currency."), {code}),
                  L("It cannot be deleted from the list."));
        return;
    case Removal::Outcome::UsedByVouchers:
        // Only reached with a positive count, as removeFormat sets UsedByVouchers only then.
        showAlert(platform::format(L("%ld voucher(s) using currency code %@."), {removal.vouchers, code}),
                  L("It cannot be deleted from the list."));
        return;
    case Removal::Outcome::Failed:
        showAlert(platform::format(L("The format of %@ could not be removed."), {code}), removal.error);
        return;
    case Removal::Outcome::Removed:
        break;
    }
    reloadCurrencyArray(*modeller);
    // The removed code is gone from the list, so the first stored currency is selected.
    showStoredCurrencies(QString());
    if (currenciesPopUpButton)
        currenciesPopUpButton->setCurrentIndex(currenciesPopUpButton->findText(textOf(currencyDisplayNameField)));
    showDefaultCurrencyFormat();
}

void CurrencyTable::showAlert(const QString& message, const QString& informative)
{
    platform::Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    // Shown as a sheet on the preferences window with no completion handler; the calling paths
    // return right after showing it.
    alert.beginSheetModalForWindow(prefsWindow, nullptr);
}
