/*
 * Checks what a Launcher's book reads from a fresh SQLite book that the settings point at: the
 * company record and its backup, the sorted currency codes, the base currency's formatter and the
 * decimal rounding scale, the years and level-one cost centres, and the book's version. Each test
 * fills the book first and then builds a Launcher, and most then call the core-data set-up on its
 * book. Year and cost-centre lists are read without that set-up. The server test sets PGPORT
 * through ServerPort only for its own run and restores it afterwards.
 */
#include "LauncherBook.h"

#include "platform/core/CredentialStore.h"

#include <QByteArray>

#include <optional>

namespace {

using LauncherData = LauncherBook;

// Reduces an optional formatter to its maximum fraction digits, so that a missing formatter
// compares as nullopt rather than as a number; a formatter archived with 0 digits gives 0.
std::optional<int> digitsOf(const std::optional<RVDecimalNumberFormatter>& formatter)
{
    return formatter ? std::optional<int>(formatter->maximumFractionDigits()) : std::nullopt;
}

// The company's base currency is JPY, archived with 0 fraction digits, so the rounding scale
// becomes 0: 2.5 gives 3 and -5/2 = -2.5 gives -3, so halves round away from zero.
TEST_F(LauncherData, LoadsTheCompanyTheCurrenciesAndTheRoundingOfTheBaseCurrency)
{
    book_->addCompany(Record{{"comLocalCurrency", "JPY"}});
    addCurrency("USD", formatWithDigits(2));
    addCurrency("JPY", formatWithDigits(0));
    addCurrency("EUR", formatWithDigits(2));
    Launcher launcher;

    launcher.book().setUpQuorCoreData();

    ASSERT_TRUE(launcher.book().rootObject());
    EXPECT_EQ(launcher.book().rootObject()->objectForKey("comName"), Value("Test Company"));
    ASSERT_TRUE(launcher.book().rootObjectBackup());
    // The backup is a separate object, with a different identity, whose contents equal the root
    // object's.
    EXPECT_NE(launcher.book().rootObjectBackup()->identity(), launcher.book().rootObject()->identity());
    EXPECT_TRUE(launcher.book().rootObjectBackup()->isEqualToDictionary(*launcher.book().rootObject()));
    // Codes come back sorted, not in the order USD, JPY, EUR in which they were inserted.
    EXPECT_EQ(launcher.book().currencyArray(), (QStringList{"EUR", "JPY", "USD"}));
    EXPECT_EQ(digitsOf(launcher.book().baseCurrencyFormatter()), 0);
    EXPECT_EQ(Decimal::roundingScale(), 0);
    EXPECT_EQ((Decimal::fromString(u"2.5") + Decimal(0)).toString(), QStringLiteral("3"));
    EXPECT_EQ((Decimal(-5) / Decimal(2)).toString(), QStringLiteral("-3"));
}

TEST_F(LauncherData, ABaseCurrencyWithoutAReadableFormatLeavesFormatterAndRoundingAsTheyWere)
{
    const struct {
        const char* name;
        QString baseCurrency;
        QByteArray archive;
    } cases[] = {
        {"unreadable format", "USD", QByteArray("not a keyed archive")},
        {"no stored format", "USD", QByteArray()},
        {"base currency not in the book", "CHF", formatWithDigits(0)},
    };
    // Each case empties the company and currency tables and presets a 4-digit formatter and
    // rounding scale 4. An unreadable archive, a missing archive or a base currency absent from
    // the book must all leave both at 4, while the currency list still holds USD.
    for (const auto& each : cases) {
        book_->execute("DELETE FROM act_company;\nDELETE FROM act_currency");
        book_->addCompany(Record{{"comLocalCurrency", each.baseCurrency}});
        addCurrency("USD", each.archive);
        Launcher launcher;
        launcher.book().setBaseCurrencyFormatter(RVDecimalNumberFormatter::formatterWithArchivedData(formatWithDigits(4)));
        Decimal::setRoundingScale(4);

        launcher.book().setUpQuorCoreData();

        EXPECT_EQ(launcher.book().currencyArray(), QStringList{"USD"}) << each.name;
        EXPECT_EQ(digitsOf(launcher.book().baseCurrencyFormatter()), 4) << each.name;
        EXPECT_EQ(Decimal::roundingScale(), 4) << each.name;
    }
}

// With a company but no currency rows the rounding scale falls back to 2, so 2/3 gives 0.67, yet
// the preset 4-digit base formatter is kept.
TEST_F(LauncherData, WithoutCurrenciesDecimalResultsAreRoundedToCents)
{
    book_->addCompany();
    Launcher withBook;
    withBook.book().setBaseCurrencyFormatter(RVDecimalNumberFormatter::formatterWithArchivedData(formatWithDigits(4)));

    withBook.book().setUpQuorCoreData();

    EXPECT_TRUE(withBook.book().rootObject());
    EXPECT_TRUE(withBook.book().currencyArray().isEmpty());
    EXPECT_EQ(digitsOf(withBook.book().baseCurrencyFormatter()), 4);
    EXPECT_EQ(Decimal::roundingScale(), 2);
    EXPECT_EQ((Decimal(2) / Decimal(3)).toString(), QStringLiteral("0.67"));
}

// The settings name an SQLite file that does not exist, so loading clears the root object set
// beforehand and its backup, and rounding is 2 as with no currencies.
TEST_F(LauncherData, WithoutABookThereIsNoCompanyAndNoCurrency)
{
    storeConnectionToMissingBook();
    Launcher launcher;
    launcher.book().setRootObject(Record{{"comCode", "MAIN"}});

    launcher.book().setUpQuorCoreData();

    EXPECT_FALSE(launcher.book().rootObject());
    EXPECT_FALSE(launcher.book().rootObjectBackup());
    EXPECT_TRUE(launcher.book().currencyArray().isEmpty());
    EXPECT_EQ(Decimal::roundingScale(), 2);
}

// Years run from the first financial year to the latest of today's year, the latest voucher year
// and the latest balance year, and always include the first year itself: a first year of 2030 past
// all data gives only 2030. An empty, zero or missing first year starts at 2024, and the text
// "2022" counts as the year 2022.
TEST_F(LauncherData, YearsRunFromTheFirstFinancialYearToTheLatestYearWithData)
{
    // Today is in 2024.
    const struct {
        const char* name;
        std::optional<Value> firstYear; // none: no company record
        QList<int> voucherYears;
        QList<int> balanceYears;
        QStringList expected;
    } cases[] = {
        {"vouchers after this year", Value(2021), {2022, 2026}, {}, {"2021", "2022", "2023", "2024", "2025", "2026"}},
        {"balances after the vouchers", Value(2023), {2024}, {2025}, {"2023", "2024", "2025"}},
        {"first year beyond the data", Value(2030), {2026}, {}, {"2030"}},
        {"first year as text", Value("2022"), {}, {}, {"2022", "2023", "2024"}},
        {"empty first year", Value(""), {}, {}, {"2024"}},
        {"first year 0", Value(0), {}, {}, {"2024"}},
        {"no company", std::nullopt, {2025}, {}, {"2024", "2025"}},
    };
    for (const auto& each : cases) {
        // Vouchers and balances of the previous case are removed so they cannot raise the latest
        // year.
        book_->execute("DELETE FROM act_vouchers;\nDELETE FROM act_consacct");
        for (const int year : each.voucherYears)
            book_->addVoucher("GE", QDate(year, 6, 1));
        for (const int year : each.balanceYears)
            book_->insert("act_consacct", Record{{"consYearMonth", QString::number(year) + "01"},
                                                 {"consAcctCode", "1000"},
                                                 {"consYear", year},
                                                 {"consMonth", 1}});
        Launcher launcher;
        // Without the core-data set-up, the root object set here is what supplies the first year.
        launcher.book().setRootObject(each.firstYear ? std::optional<Record>(Record{{"comFYStartYear", *each.firstYear}})
                                              : std::nullopt);

        EXPECT_EQ(launcher.book().yearArray(), each.expected) << each.name;
    }
}

// The list is read from the book at each call: "ALL" comes first, then only level-one codes in
// sorted order (ADMIN before SALES though added after it); the level-2 centre is left out, and
// once the settings name a missing book only "ALL" remains.
TEST_F(LauncherData, CostCentresAreAllThenTheLevelOneCodes)
{
    Launcher launcher;
    EXPECT_EQ(launcher.book().costCentreArray(), QStringList{"ALL"}) << "no cost centre";

    book_->addCostCentre("NORTH", "North region", 2);
    EXPECT_EQ(launcher.book().costCentreArray(), QStringList{"ALL"}) << "none of level 1";

    book_->addCostCentre("SALES", "Sales");
    book_->addCostCentre("ADMIN", "Administration");
    EXPECT_EQ(launcher.book().costCentreArray(), (QStringList{"ALL", "ADMIN", "SALES"}));

    storeConnectionToMissingBook();
    EXPECT_EQ(launcher.book().costCentreArray(), QStringList{"ALL"}) << "no book";
}

// While a Launcher exists it is the shared instance that a formatter consults, so
// setFormatForCurrencyCode finds JPY's stored 0-digit format in the book of the settings; once the
// launcher is destroyed, shared() is null again.
TEST_F(LauncherData, TheDelegateServesMoneyFormattersTheBookOfTheSettings)
{
    addCurrency("JPY", formatWithDigits(0));
    {
        Launcher launcher;
        EXPECT_EQ(Launcher::shared(), &launcher);
        RVDecimalNumberFormatter formatter;

        formatter.setFormatForCurrencyCode("JPY");

        EXPECT_EQ(formatter.maximumFractionDigits(), 0);
    }
    EXPECT_EQ(Launcher::shared(), nullptr);
}

TEST_F(LauncherData, TheBooksVersionIsItsSettingsRowAndZeroWithoutOne)
{
    // quotedStringForObject turns a version into an SQLite string literal. The cases change the
    // same book one after another and each reads it through a new modeller: no row gives "0", the
    // expected version counts as latest, 0.9 is read back but is not latest, and a dropped table
    // gives "0" again.
    const auto literal = [](const char* version) { return RVDataModeller::quotedStringForObject(version, "SQLite"); };
    const struct {
        const char* name;
        QString change;
        QString version;
        bool latest;
    } cases[] = {
        {"no row", "", "0", false},
        {"the expected version", "INSERT INTO db_settings (dbVersion) VALUES (" + literal(QUOR_BOOK_VERSION) + ")",
         QUOR_BOOK_VERSION, true},
        {"another version", "UPDATE db_settings SET dbVersion = " + literal("0.9"), "0.9", false},
        {"no table", "DROP TABLE db_settings", "0", false},
    };
    EXPECT_EQ(Launcher::expectedZiradoVersion(), QStringLiteral(QUOR_BOOK_VERSION));
    for (const auto& each : cases) {
        if (!each.change.isEmpty())
            book_->execute(each.change);
        const std::shared_ptr<RVDataModeller> modeller = book_->newModeller();

        EXPECT_EQ(Launcher::versionStringForZirado(*modeller), each.version) << each.name;
        EXPECT_EQ(Launcher::isLatestZirado(*modeller), each.latest) << each.name;
    }
}

// The date formatter shows a medium date without time, the time formatter a medium date with a
// medium time.
TEST(LauncherFormatters, DatesInTheLocalesMediumStyleWithAndWithoutTime)
{
    using Style = platform::DateFormatter::Style;
    EXPECT_EQ(OpenBook::localeDateFormatter().dateStyle(), Style::Medium);
    EXPECT_EQ(OpenBook::localeDateFormatter().timeStyle(), Style::None);
    EXPECT_EQ(OpenBook::localeTimeFormatter().dateStyle(), Style::Medium);
    EXPECT_EQ(OpenBook::localeTimeFormatter().timeStyle(), Style::Medium);
}

// The settings hold no port: the server's port comes from libpq's PGPORT, as
// it would for a user whose server listens on another port.
class ServerPort {
public:
    // Keeps the current PGPORT before overriding it; on destruction an empty kept value unsets the
    // variable instead of restoring it.
    explicit ServerPort(const QString& port) : previous_(qgetenv("PGPORT")) { qputenv("PGPORT", port.toUtf8()); }
    ~ServerPort()
    {
        if (previous_.isEmpty())
            qunsetenv("PGPORT");
        else
            qputenv("PGPORT", previous_);
    }

private:
    QByteArray previous_;
};

using LauncherServer = FreshProfile;

// Each case first removes the credential-store entry under the label driver user@url/database,
// then stores it or not and sets or clears the legacy password setting. A wrong password in the
// store beside a right setting fails, so an entry in the store is used whenever it exists. Success
// means OpenBook::dataModeller returns non-null.
TEST_F(LauncherServer, ThePasswordComesFromTheCredentialStoreBeforeTheLegacySetting)
{
    QUOR_TEST_BOOK_OR_SKIP(book, "PostgreSQL");
    const ServerPort port(book->port());
    storeConnectionTo(*book);
    const QString label = QStringLiteral("PostgreSQL %1@%2/%3").arg(book->user(), book->url(), book->databaseName());
    const QString wrong = QStringLiteral("not the password");
    const struct {
        const char* name;
        std::optional<QString> inStore;
        std::optional<QString> inSettings;
        bool connects;
    } cases[] = {
        {"credential store", book->password(), std::nullopt, true},
        {"legacy setting", std::nullopt, book->password(), true},
        {"credential store first", wrong, book->password(), false},
        {"no password", std::nullopt, std::nullopt, false},
    };
    for (const auto& each : cases) {
        platform::CredentialStore::remove(label);
        if (each.inStore)
            platform::CredentialStore::store(label, *each.inStore);
        settings().setObject(each.inSettings ? QVariant(*each.inSettings) : QVariant(),
                             SettingKeys::databasePassword);

        EXPECT_EQ(OpenBook::dataModeller() != nullptr, each.connects) << each.name;
    }
    // No stored credential outlives the test.
    platform::CredentialStore::remove(label);
}

} // namespace
