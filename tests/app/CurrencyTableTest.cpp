// The currency-format tab of the preferences window on a real book: the
// fields applied to the sample, a format saved and removed, and the guards
// and failures of both.

#include "ChangedMeanwhileQuestion.h"
#include "support/DelegateBook.h"

#include "app/CurrencyTable.h"
#include "app/Preferences.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using platform::Alert;
using AlertResponder = platform::TestResponder<Alert>;
using quor::test::TestBook;

// Reads a file from the source tree's fixture folder. If the file cannot be opened it returns an
// empty QByteArray instead of failing, so a missing fixture appears as an empty archive.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QUOR_SOURCE_DIR "/tests/support/fixtures/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the archive of a USD formatter with the given maximum fraction digits. Tests use it as
// the row content that storeRow writes directly, without going through the tab.
QByteArray formatWithDigits(int digits)
{
    RVDecimalNumberFormatter formatter;
    formatter.setMaximumFractionDigits(digits);
    formatter.setCurrencyCode(QStringLiteral("USD"));
    return formatter.archivedData();
}

// Each test starts from a book with one company and a stored USD row with two fraction digits.
// INSTANTIATE_TEST_SUITE_P below runs each test once per database type.
class CurrencyTab : public DelegateBook {
protected:
    void SetUp() override
    {
        DelegateBook::SetUp();
        // Stops here if the base setup skipped or failed, since the book may then be unusable.
        if (IsSkipped() || HasFatalFailure())
            return;
        book_->addCompany(); // base currency USD
        // The stored USD row gives the base currency a format. The removal and save tests count on
        // this row, along with the rows they add themselves.
        storeRow(QStringLiteral("USD"), formatWithDigits(2));
    }

    void TearDown() override
    {
        // Windows opened during the test, such as the Preferences created in openTab, are closed
        // before the base class's own teardown runs.
        platform::WindowRegistry::closeAll();
        DelegateBook::TearDown();
    }

    // Writes a row straight into act_currency, bypassing the tab. Tests use it for rows that exist
    // before the tab opens, or that another connection stored meanwhile.
    void storeRow(const QString& code, const QByteArray& archive)
    {
        book_->insert(QStringLiteral("act_currency"), Record{{QStringLiteral("currencyCode"), code},
                                                             {QStringLiteral("currencyFormatter"), archive}});
    }

    // Opens the preferences window on the book, on the currency tab.
    CurrencyTable& openTab()
    {
        // This runs before the window is built. Tests that store rows or vouchers call openTab
        // afterwards, so the tab starts from that data.
        launcher_->book().setUpQuorCoreData();
        // The window is not deleted here. TearDown closes windows through
        // WindowRegistry::closeAll.
        auto* preferences = new Preferences;
        preferences->showWindow();
        // Finds the tab by its visible title. If no title matches, the current tab is left
        // unchanged.
        for (int index = 0; index < preferences->tabView()->count(); ++index) {
            if (preferences->tabView()->tabText(index) == QLatin1String("Currency Formats"))
                preferences->tabView()->setCurrentIndex(index);
        }
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void. Empty lists mean no outlet or action is reported missing.
        EXPECT_EQ(preferences->currencyTable()->missingOutlets(), QStringList());
        EXPECT_EQ(preferences->missingActions(), QStringList());
        return *preferences->currencyTable();
    }

    // Picks an ISO currency as the user would.
    static void chooseCurrency(CurrencyTable& tab, const QString& code)
    {
        // Entries in the full pop-up start with the code followed by " - ", so the prefix match
        // finds the entry for exactly that code.
        const int index = tab.currenciesPopUpButton->findText(code + " - ", Qt::MatchStartsWith);
        // A fatal assertion in a void helper only leaves the helper. The calling test continues,
        // but it is marked failed.
        ASSERT_GE(index, 0) << code.toStdString();
        tab.currenciesPopUpButton->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for user picks. It is
        // emitted by hand so the tab reacts as it would to a user choice.
        emit tab.currenciesPopUpButton->activated(index);
    }

    static void chooseStored(CurrencyTable& tab, const QString& code)
    {
        // The stored pop-up lists bare codes, so the default exact, case-sensitive match is used.
        const int index = tab.subsetCurrenciesPopUpButton->findText(code);
        ASSERT_GE(index, 0) << code.toStdString();
        tab.subsetCurrenciesPopUpButton->setCurrentIndex(index);
        emit tab.subsetCurrenciesPopUpButton->activated(index);
    }

    // Types into a field and ends editing there.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        // setText does not emit editingFinished, so the signal is emitted here to make the tab
        // read the field.
        emit field->editingFinished();
    }

    static void click(QAbstractButton* button)
    {
        // Clicking a disabled button does nothing in Qt. Without this check, such a test could
        // pass silently.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        button->click();
    }

    // The stored rows: each code with its archive as hexadecimal text.
    QStringList storedRows()
    {
        QStringList rows;
        // Ordering by code keeps list comparisons stable; for example, EUR always comes before
        // USD.
        for (const Value& row : book_->lookup("SELECT * FROM act_currency ORDER BY `currencyCode`"))
            rows.append(row.record().objectForKey("currencyCode").toString() + " " +
                        row.record().objectForKey("currencyFormatter").data().toHex());
        return rows;
    }

    QStringList storedCodes()
    {
        QStringList codes;
        // Takes the text before the first space, so a row "USD abcd" gives "USD".
        for (const QString& row : storedRows())
            codes.append(row.section(' ', 0, 0));
        return codes;
    }

    // Returns nullopt when no row has this code, which lets callers assert that a row exists.
    std::optional<RVDecimalNumberFormatter> storedFormat(const QString& code)
    {
        for (const Value& row : book_->lookup("SELECT * FROM act_currency"))
            if (row.record().objectForKey("currencyCode").toString() == code)
                return RVDecimalNumberFormatter::formatterWithArchivedData(
                    row.record().objectForKey("currencyFormatter").data());
        return std::nullopt;
    }

    static QPushButton* saveButton(CurrencyTable& tab)
    {
        // Looked up by object name in the preferences window, not through a member of the tab.
        return tab.prefsWindow->findChild<QPushButton*>("saveCurrencyButton");
    }
};

TEST_P(CurrencyTab, EveryFieldAndCheckBoxAppliesToTheSampleAtOnce)
{
    CurrencyTable& tab = openTab();
    chooseCurrency(tab, "EUR");
    EXPECT_EQ(tab.displayedCurrencyCode(), "EUR");
    EXPECT_TRUE(tab.currencyDisplayNameField->text().startsWith("EUR - "));
    EXPECT_EQ(tab.testNumberField->text(), "123456.789");
    // EUR has no row yet, so Remove stays disabled.
    EXPECT_FALSE(tab.removeButton->isEnabled()); // EUR is not stored

    // Every field emptied: the fills.
    for (QLineEdit* field : {tab.positiveFormat.data(), tab.negativeFormat.data(), tab.positivePrefix.data(),
                             tab.positiveSuffix.data(), tab.negativePrefix.data(), tab.negativeSuffix.data(),
                             tab.decimalSeparator.data(), tab.groupingSeparator.data(), tab.zeroSymbol.data(),
                             tab.currencySymbol.data(), tab.maximumFractionDigits.data()})
        field->clear();
    // clear() emits no signal, so this single editingFinished causes one update. That update reads
    // every field and fills each empty one with a default.
    type(tab.groupingSize, "");
    // Later checks read through this reference, so they see each change the tab makes to its
    // formatter.
    const RVDecimalNumberFormatter& formatter = tab.currencyFormatter();
    EXPECT_EQ(tab.zeroSymbol->text(), "0");
    EXPECT_EQ(tab.currencySymbol->text(), formatter.internationalCurrencySymbol());
    EXPECT_EQ(tab.decimalSeparator->text(), ".");
    EXPECT_EQ(tab.groupingSeparator->text(), ",");
    EXPECT_EQ(tab.maximumFractionDigits->text(), "0");
    EXPECT_EQ(tab.groupingSize->text(), "0");
    EXPECT_EQ(formatter.maximumFractionDigits(), 0);
    EXPECT_EQ(formatter.groupingSize(), 0);
    EXPECT_EQ(formatter.zeroSymbol(), std::optional<QString>("0"));

    // A typed decimal separator serves as both separators.
    tab.groupingSeparator->setText(".");
    type(tab.decimalSeparator, ",");
    type(tab.maximumFractionDigits, "2");
    type(tab.groupingSize, "3");
    EXPECT_EQ(formatter.decimalSeparator(), ",");
    EXPECT_EQ(formatter.currencyDecimalSeparator(), ",");
    tab.usesGroupingSeparator->setChecked(true);
    // setChecked emits toggled, not clicked, so clicked is emitted by hand as the tab expects.
    emit tab.usesGroupingSeparator->clicked(true);
    // The sample 123456.789 with two digits, groups of three, "." for grouping and "," for
    // decimals gives 123.456,79. Taking the right nine characters leaves out whatever comes before
    // the digits.
    EXPECT_EQ(tab.positiveAppearanceField->text().right(9), "23.456,79");

    // Red negatives on and off.
    const struct {
        bool red;
        QVariantMap attributes;
        QString style;
    } reds[] = {{true, RVDecimalNumberFormatter::redTextAttributes(), "color: red;"}, {false, {}, ""}};
    // Each pass sets both the formatter's attributes and the sample's style sheet. The off case
    // expects both to be empty again.
    for (const auto& each : reds) {
        tab.negativeInRedCheckBox->setChecked(each.red);
        emit tab.negativeInRedCheckBox->clicked(each.red);
        EXPECT_EQ(formatter.textAttributesForNegativeValues(), each.attributes) << each.red;
        EXPECT_EQ(tab.negativeAppearanceField->styleSheet(), each.style) << each.red;
    }

    // The stored currency on display enables Remove.
    chooseStored(tab, "USD");
    EXPECT_TRUE(tab.removeButton->isEnabled());
    // Showing a currency that has no row disables Remove again.
    chooseCurrency(tab, "GBP");
    EXPECT_FALSE(tab.removeButton->isEnabled());
}

TEST_P(CurrencyTab, FieldsThatMakeNoSoundFormatAreRefusedAndTheFormatStays)
{
    CurrencyTable& tab = openTab();
    chooseCurrency(tab, "EUR");
    // The archive is taken once. After every refused case it must still be byte for byte the same.
    const QByteArray before = tab.currencyFormatter().archivedData();
    const struct {
        QString digits;
        QString size;
        QString decimal;
        QString grouping;
        QString message;
    } cases[] = {
        {"-2", "3", ".", ",", "The fraction digits must be a whole number from 0 to 8."},
        {"9", "3", ".", ",", "The fraction digits must be a whole number from 0 to 8."},
        {"two", "3", ".", ",", "The fraction digits must be a whole number from 0 to 8."},
        {"2", "-1", ".", ",", "The grouping size must be a whole number from 0 to 9."},
        {"2", "10", ".", ",", "The grouping size must be a whole number from 0 to 9."},
        {"2", "3", ",", ",", "The decimal separator must differ from the grouping separator while grouping is used."},
    };
    // Grouping is switched on so that the separator rule applies in the last case.
    tab.usesGroupingSeparator->setChecked(true);
    for (const auto& each : cases) {
        // A fresh responder for each case, so shown() holds only that case's alert.
        AlertResponder alerts(QList<int>{});
        tab.maximumFractionDigits->setText(each.digits);
        tab.groupingSize->setText(each.size);
        tab.decimalSeparator->setText(each.decimal);
        tab.groupingSeparator->setText(each.grouping);

        // Called directly, so each case runs one update with all four fields already set. The
        // values -2 and 9 lie just outside 0 to 8, -1 and 10 just outside 0 to 9, and "two" is not
        // a number.
        tab.updateCurrencyFormat();

        ASSERT_EQ(alerts.shown().size(), 1) << each.message.toStdString();
        EXPECT_EQ(alerts.shown().value(0).messageText, each.message);
        EXPECT_TRUE(alerts.shown().value(0).asSheet);
        EXPECT_EQ(tab.currencyFormatter().archivedData(), before) << each.message.toStdString();
    }
}

TEST_P(CurrencyTab, SavingStoresTheFormatUnderItsCodeAndShowsItAsStored)
{
    CurrencyTable& tab = openTab();
    // Only saving the base currency changes the rounding scale, to that format's digits: 4 for
    // USD. Saving EUR leaves it at 2.
    Decimal::setRoundingScale(2);
    const struct {
        const char* name;
        QString code;
        int digits;
        QStringList codes;
        int rounding;
    } cases[] = {
        {"a new currency", "EUR", 3, {"EUR", "USD"}, 2},
        {"a stored one again", "EUR", 1, {"EUR", "USD"}, 2},
        {"the base currency", "USD", 4, {"EUR", "USD"}, 4},
    };
    // The cases run in order on one tab. The second EUR save replaces the first, so the stored
    // codes stay EUR and USD.
    for (const auto& each : cases) {
        AlertResponder alerts(QList<int>{});
        chooseCurrency(tab, each.code);
        type(tab.maximumFractionDigits, QString::number(each.digits));

        click(saveButton(tab));

        EXPECT_TRUE(alerts.shown().isEmpty()) << each.name;
        EXPECT_EQ(storedCodes(), each.codes) << each.name;
        ASSERT_TRUE(storedFormat(each.code)) << each.name;
        EXPECT_EQ(storedFormat(each.code)->maximumFractionDigits(), each.digits) << each.name;
        EXPECT_EQ(storedFormat(each.code)->currencyCode(), each.code) << each.name;
        // The book's currency list follows the stored rows after each save.
        EXPECT_EQ(launcher_->book().currencyArray(), each.codes) << each.name;
        EXPECT_EQ(tab.subsetCurrenciesPopUpButton->currentText(), each.code) << each.name;
        EXPECT_EQ(tab.displayedCurrencyCode(), each.code) << each.name;
        EXPECT_EQ(tab.maximumFractionDigits->text(), QString::number(each.digits)) << each.name;
        // After a save the shown currency is stored, so Remove is enabled.
        EXPECT_TRUE(tab.removeButton->isEnabled()) << each.name;
        EXPECT_EQ(Decimal::roundingScale(), std::optional<int>(each.rounding)) << each.name;
    }
}

TEST_P(CurrencyTab, AFailedSaveKeepsTheStoredFormatAndShowsTheError)
{
    CurrencyTable& tab = openTab();
    const QStringList before = storedRows();
    // USD already has a row, yet its save is expected to fail here. So saving a stored currency
    // goes through an INSERT into act_currency.
    book_->refuseStatements("INSERT", "act_currency", "currencies are frozen");
    // Created before the choice, so an alert raised by choosing would also be counted. The size
    // check shows that only the save raises one.
    AlertResponder alerts(QList<int>{});
    chooseStored(tab, "USD");
    type(tab.maximumFractionDigits, "5");

    click(saveButton(tab));

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().value(0).messageText, "The format of USD could not be saved.");
    EXPECT_TRUE(alerts.shown().value(0).informativeText.contains("currencies are frozen"))
        << alerts.shown().value(0).informativeText.toStdString();
    EXPECT_EQ(alerts.shown().value(0).sheetWindowTitle, "Quor Preferences");
    EXPECT_EQ(storedRows(), before);
    // The typed value stays on display after the failure, and the stored rows are unchanged.
    EXPECT_EQ(tab.maximumFractionDigits->text(), "5");
}

TEST_P(CurrencyTab, RemovalIsRefusedForTheBaseCurrencyAndForCurrenciesVouchersUse)
{
    storeRow("EUR", formatWithDigits(2));
    storeRow("GBP", formatWithDigits(2));
    storeRow("JPY", formatWithDigits(0));
    // One voucher uses EUR through vouCurrencyCode and another uses GBP through vouCheckAcctCurr.
    // Both columns count as a use that blocks removal.
    book_->addVoucher("GE", QDate(2024, 3, 1), {{"vouCurrencyCode", "EUR"}});
    book_->addVoucher("CP", QDate(2024, 3, 2), {{"vouCheckAcctCurr", "GBP"}});
    CurrencyTable& tab = openTab();
    const struct {
        QString code;
        QString message;
        QStringList codesAfter;
    } cases[] = {
        {"USD", "Currency code USD is set as base currency.", {"EUR", "GBP", "JPY", "USD"}},
        {"EUR", "1 voucher(s) using currency code EUR.", {"EUR", "GBP", "JPY", "USD"}},
        {"GBP", "1 voucher(s) using currency code GBP.", {"EUR", "GBP", "JPY", "USD"}},
        {"JPY", "", {"EUR", "GBP", "USD"}},
    };
    // All cases share one tab, and only JPY, last, is neither the base currency nor used by a
    // voucher. The three refusals leave all four codes stored.
    for (const auto& each : cases) {
        AlertResponder alerts(QList<int>{});
        chooseStored(tab, each.code);

        click(tab.removeButton);

        // The fields are the message, the informative text, the buttons, the sheet window title
        // and whether the alert is shown as a sheet.
        const QList<Alert::Shown> expected =
            each.message.isEmpty()
                ? QList<Alert::Shown>()
                : QList<Alert::Shown>{{each.message, "It cannot be deleted from the list.", {"OK"}, "Quor Preferences", true}};
        EXPECT_EQ(alerts.shown(), expected) << each.code.toStdString();
        EXPECT_EQ(storedCodes(), each.codesAfter) << each.code.toStdString();
        EXPECT_EQ(launcher_->book().currencyArray(), each.codesAfter) << each.code.toStdString();
    }
    // The removed currency shows its default format again.
    EXPECT_EQ(tab.displayedCurrencyCode(), "JPY");
    EXPECT_TRUE(tab.currenciesPopUpButton->currentText().startsWith("JPY - "));
    EXPECT_FALSE(tab.removeButton->isEnabled());
}

// An archive in the shape earlier versions wrote carries no locale: its
// formatter reports the current locale's currency, not the row's.
TEST_P(CurrencyTab, AStoredFormatOfAnEarlierVersionStaysWithItsRowsCode)
{
    // The fixture holds an archive in the earlier shape, stored under CHF.
    storeRow("CHF", fixture("currency-formatter.plist"));
    storeRow("EUR", formatWithDigits(2));
    CurrencyTable& tab = openTab();
    // Ordered by code, these rows are CHF, EUR and USD, so indexes 1 and 2 are EUR and USD.
    const QStringList rowsBefore = storedRows();

    chooseStored(tab, "CHF");
    // The displayed code comes from the row, CHF, not from the currency the archive's formatter
    // reports.
    EXPECT_EQ(tab.displayedCurrencyCode(), "CHF");
    EXPECT_TRUE(tab.currencyDisplayNameField->text().startsWith("CHF - ")) << tab.currencyDisplayNameField->text().toStdString();
    EXPECT_TRUE(tab.removeButton->isEnabled());

    // Saving rewrites only the CHF row, now with an archive that reports CHF itself.
    click(saveButton(tab));
    const QStringList rowsAfter = storedRows();
    EXPECT_EQ(storedCodes(), (QStringList{"CHF", "EUR", "USD"}));
    EXPECT_EQ(rowsAfter.value(1), rowsBefore.value(1)); // EUR byte for byte
    EXPECT_EQ(rowsAfter.value(2), rowsBefore.value(2)); // USD byte for byte
    EXPECT_EQ(storedFormat("CHF")->currencyCode(), "CHF");

    // Removing CHF leaves exactly the untouched EUR and USD rows.
    click(tab.removeButton);
    EXPECT_EQ(storedRows(), (QStringList{rowsBefore.value(1), rowsBefore.value(2)}));
}

TEST_P(CurrencyTab, AStoredFormatThatCannotBeReadIsReported)
{
    storeRow("EUR", QByteArray("not an archive"));
    CurrencyTable& tab = openTab();
    // GBP is shown first so the test can check that the display stays on it after the failed read.
    chooseCurrency(tab, "GBP");
    // Created after the setup, so only the alert from reading EUR is counted.
    AlertResponder alerts(QList<int>{});

    chooseStored(tab, "EUR");

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().value(0).messageText, "The stored format of EUR cannot be read.");
    EXPECT_EQ(tab.displayedCurrencyCode(), "GBP");
}

// Two people save one currency's format: the tab stores a format only over
// the row it read when it showed the format. Another connection stored that
// currency's format meanwhile: nothing is written and the tab asks; Reload
// shows the stored format, Keep Mine (confirmed) stores the one on display,
// Cancel leaves both.
TEST_P(CurrencyTab, ASaveOverAFormatStoredMeanwhileIsRefusedAndAsked)
{
    CurrencyTable& tab = openTab();
    const struct {
        const char* name;
        QString code;
        bool stored; // the currency's format is stored when the tab shows it
        QList<int> answers;
        int storedDigits;
        QString shownDigits;
    } cases[] = {
        {"a stored format, Reload", "USD", true, {Alert::FirstButton}, 3, "3"},
        {"a stored format, Keep Mine", "USD", true, {Alert::SecondButton, Alert::SecondButton}, 5, "5"},
        {"a stored format, Cancel", "USD", true, {Alert::ThirdButton}, 3, "5"},
        {"a new format, Reload", "EUR", false, {Alert::FirstButton}, 3, "3"},
        {"a new format, Keep Mine", "EUR", false, {Alert::SecondButton, Alert::SecondButton}, 5, "5"},
    };
    for (const auto& each : cases) {
        // Each case starts from a known row. A stored case reads a two-digit row when it is shown;
        // a new case has no row at that moment.
        book_->execute(QStringLiteral("DELETE FROM act_currency WHERE `currencyCode` = '%1'").arg(each.code));
        if (each.stored) {
            storeRow(each.code, formatWithDigits(2));
            chooseStored(tab, each.code);
        } else {
            chooseCurrency(tab, each.code);
        }
        // The row behind the tab is replaced with a three-digit format, as another connection
        // would do.
        book_->execute(QStringLiteral("DELETE FROM act_currency WHERE `currencyCode` = '%1'").arg(each.code));
        storeRow(each.code, formatWithDigits(3));
        // The answers are used in order. Reload is the first button, Cancel the third, and Keep
        // Mine is the second button, given again to confirm.
        AlertResponder alerts(each.answers);
        type(tab.maximumFractionDigits, "5");

        click(saveButton(tab));
        // Each answer arrives from the event loop, the confirmation after the question.
        QTest::qWaitFor([&] { return alerts.shown().size() >= each.answers.size(); }, 2000);
        QCoreApplication::processEvents();

        ASSERT_GE(alerts.shown().size(), 1) << each.name;
        EXPECT_EQ(alerts.shown().at(0),
                  changedMeanwhileQuestion(QStringLiteral("The format of %1 was changed meanwhile.").arg(each.code)))
            << each.name;
        // Keep Mine shows two alerts, the question and the confirmation; the other answers show
        // one.
        EXPECT_EQ(alerts.shown().size(), each.answers.size()) << each.name;
        ASSERT_TRUE(storedFormat(each.code)) << each.name;
        EXPECT_EQ(storedFormat(each.code)->maximumFractionDigits(), each.storedDigits) << each.name;
        // Reload shows the stored 3. Keep Mine stores and shows 5. Cancel stores nothing, so the
        // row keeps 3, while 5 stays on display.
        EXPECT_EQ(tab.maximumFractionDigits->text(), each.shownDigits) << each.name;
        EXPECT_EQ(tab.displayedCurrencyCode(), each.code) << each.name;
    }
}

// Each test runs once per database type, named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, CurrencyTab, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
