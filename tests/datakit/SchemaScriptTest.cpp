// The schema script makes the same twelve book tables on SQLite, MariaDB and
// PostgreSQL after its textual adaptations, and the tables keep what the rest
// of the system writes into them.

#include "datakit/RVDataModeller.h"
#include "datakit/SchemaScript.h"
#include "support/TestBook.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using quor::test::TestBook;

// One expected adaptation: the back end's type name, its server version and the script text that
// must result.
struct AdaptationCase {
    const char* databaseType;
    const char* serverVersion;
    const char* expected;
};

TEST(SchemaScript, AdaptsTheTypeNamesToEachBackEnd)
{
    const QString script =
        QStringLiteral("CREATE TABLE `t` (`logo` blob, `stamp` datetime, `amount` decimal(38,18), `day` date);\n");
    // MySQL keeps the text unchanged. SQLite swaps decimal(38,18) for double. PostgreSQL swaps
    // blob for bytea and datetime for timestamp. With server version 9.6 it also appends an ALTER
    // DATABASE that sets bytea_output to escape, naming the book in backquotes with the backquote
    // doubled and the double quote kept.
    const AdaptationCase cases[] = {
        {"MySQL", "10.11.6", "CREATE TABLE `t` (`logo` blob, `stamp` datetime, `amount` decimal(38,18), `day` date);\n"},
        {"SQLite", "3.40.1", "CREATE TABLE `t` (`logo` blob, `stamp` datetime, `amount` double, `day` date);\n"},
        {"PostgreSQL", "15.2",
         "CREATE TABLE `t` (`logo` bytea, `stamp` timestamp, `amount` decimal(38,18), `day` date);\n"},
        {"PostgreSQL", "9.6",
         "CREATE TABLE `t` (`logo` bytea, `stamp` timestamp, `amount` decimal(38,18), `day` date);\n"
         "\n\nALTER DATABASE `old``\"book` SET bytea_output = 'escape';\n"},
    };
    for (const AdaptationCase& c : cases)
        EXPECT_EQ(SchemaScript::adaptedForDatabaseType(script, QString::fromLatin1(c.databaseType),
                                                       QString::fromLatin1(c.serverVersion),
                                                       QStringLiteral("old`\"book"))
                      .toStdString(),
                  c.expected)
            << c.databaseType << " " << c.serverVersion;
}

// The adaptations replace words wherever they stand, so the words may stand
// only as column types, right after a column name; and the script must read
// the same in every single-byte encoding.
TEST(SchemaScript, IsAsciiAndNamesAdaptedTypesOnlyAsColumnTypes)
{
    // SchemaScript::load gives the script these checks read, and it must not be empty.
    const QString script = SchemaScript::load();
    ASSERT_FALSE(script.isEmpty());
    // Every character must be below 0x80; the first one outside stops the test and is printed by
    // its code point.
    for (const QChar character : script)
        ASSERT_LT(character.unicode(), 0x80) << "not ASCII: U+" << int(character.unicode());
    const QRegularExpression adapted(QStringLiteral("blob|datetime|decimal\\(38,18\\)"));
    // A line naming an adapted type must be a column line: two spaces, a backquoted word, one
    // space, the type, then a space, a comma or the line's end. For example, "  `logo` blob,"
    // passes, while the same word in a comment or a constraint fails.
    const QRegularExpression asColumnType(QStringLiteral("^  `\\w+` (blob|datetime|decimal\\(38,18\\))( |,|$)"));
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        if (line.contains(adapted)) {
            EXPECT_TRUE(asColumnType.match(line).hasMatch()) << line.toStdString();
        }
    }
}

// Each table's columns in order with the kind of their values: T text,
// D decimal, N integer, W date and time, B bytes. These are the names every
// statement of the system relies on.
struct TableColumns {
    const char* table;
    const char* columns;
};

// There are twelve tables. Each column list is compared as one string, so the column order and the
// spaces after commas must match the schema read back exactly.
const TableColumns bookTables[] = {
    {"act_company",
     "comCode T, comName T, comAddressLine1 T, comAddressLine2 T, comAddressLine3 T, comAddressLine4 T, "
     "comAddressCountry T, comAddressPostal T, comEmail T, comTaxReg T, comTaxPercent D, comLocalCurrency T, "
     "comFYStartYear N, comFYStartMonth N, comFYClosingMonth N, comImage B"},
    {"act_accounts",
     "acctKey T, acctCode T, acctTitle T, acctParent T, acctGroup T, acctDebitCredit T, acctHeaderDetail T, "
     "acctDebtorCreditor T, acctRole T, acctCreditPeriod N, acctBankAcctNo T"},
    {"act_vouchers",
     "vouKey T, vouJournalType T, vouType T, vouYear N, vouMonth N, vouYearMonth T, vouRunningNo N, vouRefNo T, "
     "vouTransDate W, vouStatus T, vouDescription T, vouCurrencyCode T, vouExchangeRate D, vouCostCentre1 T, "
     "vouCostCentre2 T, vouCostCentre3 T, vouIdCreate T, vouDateCreate W, vouIdUpdate T, vouDateUpdate W, "
     "vouRepeatKey T, vouRepeatRules T, vouPayorPayee T, vouArapCode T, vouInvoiceType T, vouInvoiceNo T, "
     "vouYourRefNo T, vouAmt D, vouAmtTax D, vouCheckAcctIn T, vouChequeNoIn T, vouPaidAmtIn D, "
     "vouCheckAcctOut T, vouChequeNoOut T, vouPaidAmtOut D, vouChequeNo T, vouCheckAcctCurr T, vouBankCharges D"},
    {"act_v_details",
     "vouKey T, vouSequenceNo N, vouAcctCode T, vouCostCentre1 T, vouCostCentre2 T, vouCostCentre3 T, "
     "vouDebit D, vouCredit D, vouDescription T"},
    {"act_consacct",
     "consYearMonth T, consAcctCode T, consCostCentre1 T, consCostCentre2 T, consCostCentre3 T, consYear N, "
     "consMonth N, consBudget D, consDebit D, consCredit D, consNetTransaction D, consOpeningBalance D, "
     "consClosingBalance D, consBalance D"},
    {"act_payments", "vouKey T, vouTransDate W, vouInvoiceKey T, vouAppAmt D, vouAppAmtTax D"},
    {"act_acctrole", "code T, description T"},
    {"act_address",
     "acctCode T, acctAddressLine1 T, acctAddressLine2 T, acctAddressLine3 T, acctAddressLine4 T, "
     "acctAddressPostal T, acctAddressCountry T, acctCreditPeriod N"},
    {"act_costcentre", "costcentre T, centrelevel N, code T, description T"},
    {"act_log", "logYear N, logMonth N, logStatus T, logUser T, logDate W"},
    {"act_currency", "currencyCode T, currencyFormatter B"},
    {"db_settings", "dbVersion T"},
};

// A kind name missing from the table comes back unchanged, so an unexpected kind shows by its full
// name in the failure.
QString kindLetter(const QString& kindName)
{
    static const QHash<QString, QString> letters{{QStringLiteral("NSString"), QStringLiteral("T")},
                                                 {QStringLiteral("NSDecimalNumber"), QStringLiteral("D")},
                                                 {QStringLiteral("NSNumber"), QStringLiteral("N")},
                                                 {QStringLiteral("NSDate"), QStringLiteral("W")},
                                                 {QStringLiteral("NSData"), QStringLiteral("B")}};
    return letters.value(kindName, kindName);
}

// Renders each column of the table's schema as its field and kind letter, such as "comCode T",
// joined by a comma and space. A table with no schema gives empty text.
QString columnsReadBack(RVDataModeller& modeller, const QString& table)
{
    QStringList columns;
    for (const Value& column : modeller.schemaArrayForTable(table).value_or(Array())) {
        const Record description = column.record();
        columns << description.objectForKey(QStringLiteral("Field")).text() + QLatin1Char(' ')
                       + kindLetter(description.objectForKey(QStringLiteral("Class")).text());
    }
    return columns.join(QStringLiteral(", "));
}

// Each test runs once for each back end named by TestBook::databaseTypes.
class BookSchema : public ::testing::TestWithParam<const char*> {};

TEST_P(BookSchema, CreatesTheTwelveTablesWithTheirColumnsAndValueKinds)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    QStringList expectedTables;
    // Each table is checked on its own, so a failure names the table whose columns differ.
    for (const TableColumns& expected : bookTables) {
        expectedTables << QString::fromLatin1(expected.table);
        EXPECT_EQ(columnsReadBack(book->modeller(), QString::fromLatin1(expected.table)).toStdString(),
                  expected.columns)
            << expected.table;
    }
    QStringList tables;
    for (const Value& row : book->modeller().listTables().value_or(Array()))
        tables << row.record().objectForKey(QStringLiteral("table")).text();
    tables.sort();
    expectedTables.sort();
    // The listed tables, sorted like the expected names, must be exactly the twelve, with none
    // missing and none extra.
    EXPECT_EQ(tables, expectedTables);
}

// Every table has its key where the system looks for it; the cost-centre list
// finds a stored row again by its single key column, the code.
TEST_P(BookSchema, MarksTheFirstKeyColumnOfEveryTable)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    const struct {
        const char* table;
        const char* keyColumn;
    } cases[] = {{"act_company", "comCode"},      {"act_accounts", "acctKey"},     {"act_vouchers", "vouKey"},
                 {"act_v_details", "vouKey"},     {"act_consacct", "consYearMonth"}, {"act_payments", "vouKey"},
                 {"act_acctrole", "code"},        {"act_address", "acctCode"},     {"act_costcentre", "code"},
                 {"act_log", "logYear"},          {"act_currency", "currencyCode"}};
    // db_settings is left out; for every other table, the first column marked PRI in schema order
    // must be the named key.
    for (const auto& c : cases) {
        const Array schema = book->modeller().schemaArrayForTable(QString::fromLatin1(c.table)).value_or(Array());
        ASSERT_FALSE(schema.isEmpty()) << c.table;
        QString firstKey;
        // Only the first PRI column is kept, so a composite key is checked by its leading column.
        for (const Value& column : schema)
            if (firstKey.isEmpty() && column.record().objectForKey(QStringLiteral("Key")).text() == QLatin1String("PRI"))
                firstKey = column.record().objectForKey(QStringLiteral("Field")).text();
        EXPECT_EQ(firstKey.toStdString(), c.keyColumn) << c.table;
    }
    // getPrimaryKeyDictionaryFromSchema must find act_costcentre's key record, and it must be the
    // one for code.
    const std::optional<Record> costCentreKey = RVDataModeller::getPrimaryKeyDictionaryFromSchema(
        book->modeller().schemaArrayForTable(QStringLiteral("act_costcentre")).value_or(Array()));
    ASSERT_TRUE(costCentreKey.has_value());
    EXPECT_EQ(costCentreKey->objectForKey(QStringLiteral("Field")).text(), QStringLiteral("code"));
}

TEST_P(BookSchema, RefusesASecondRowWithTheSameKey)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    // Each second insert repeats the first's key. The account and cost-centre pairs differ in
    // acctKey or centrelevel but share the code, and they must still be refused.
    const struct {
        const char* what;
        const char* first;
        const char* second;
    } cases[] = {
        {"account code",
         "INSERT INTO `act_accounts` (`acctKey`, `acctCode`) VALUES ('20240101/00:00:00/0000001', '1000')",
         "INSERT INTO `act_accounts` (`acctKey`, `acctCode`) VALUES ('20240101/00:00:00/0000002', '1000')"},
        {"cost-centre code",
         "INSERT INTO `act_costcentre` (`centrelevel`, `code`) VALUES (1, 'ADMIN')",
         "INSERT INTO `act_costcentre` (`centrelevel`, `code`) VALUES (2, 'ADMIN')"},
        {"voucher line",
         "INSERT INTO `act_v_details` (`vouKey`, `vouSequenceNo`, `vouAcctCode`) VALUES ('k', 0, '1000')",
         "INSERT INTO `act_v_details` (`vouKey`, `vouSequenceNo`, `vouAcctCode`) VALUES ('k', 0, '2000')"},
        {"monthly figures",
         "INSERT INTO `act_consacct` (`consYearMonth`, `consAcctCode`, `consBudget`) VALUES ('202401', '1000', 5)",
         "INSERT INTO `act_consacct` (`consYearMonth`, `consAcctCode`, `consBudget`) VALUES ('202401', '1000', 6)"},
        {"payment link",
         "INSERT INTO `act_payments` (`vouKey`, `vouInvoiceKey`, `vouAppAmt`) VALUES ('p', 'i', 1)",
         "INSERT INTO `act_payments` (`vouKey`, `vouInvoiceKey`, `vouAppAmt`) VALUES ('p', 'i', 2)"},
        {"month status",
         "INSERT INTO `act_log` (`logYear`, `logMonth`, `logStatus`) VALUES (2024, 1, 'Closed')",
         "INSERT INTO `act_log` (`logYear`, `logMonth`, `logStatus`) VALUES (2024, 1, 'ReOpened')"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_TRUE(book->modeller().execute(QString::fromLatin1(c.first), &error)) << c.what << ": " << error.toStdString();
        // The error is cleared so the check below sees only the second statement's error.
        error.clear();
        EXPECT_FALSE(book->modeller().execute(QString::fromLatin1(c.second), &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// Amounts, transaction dates, date-times and bytes come back as written: no
// rounding beyond the cents, no time-zone shift of a date-time, no change of
// a byte.
TEST_P(BookSchema, KeepsAmountsDatesAndBytesAsWritten)
{
    QUOR_TEST_BOOK_OR_SKIP(book, GetParam());
    // A local date-time with seconds, which is read back below for an exact match.
    const QDateTime created(QDate(2024, 3, 31), QTime(1, 30, 15));
    const Record voucher = book->addVoucher(
        QStringLiteral("AP"), QDate(2024, 3, 31),
        Record{{QStringLiteral("vouAmt"), Decimal::fromString(u"-1234567890.12")},
               {QStringLiteral("vouExchangeRate"), Decimal::fromString(u"1.3575")},
               {QStringLiteral("vouDateCreate"), created}});
    // The bytes include 00, ff and 80, and each must come back unchanged.
    const QByteArray bytes = QByteArray::fromHex("00ff10802a");
    book->insert(QStringLiteral("act_currency"),
                 Record{{QStringLiteral("currencyCode"), QStringLiteral("XTS")},
                        {QStringLiteral("currencyFormatter"), bytes}});

    const Array vouchers = book->lookup(QStringLiteral("SELECT * FROM act_vouchers"));
    ASSERT_EQ(vouchers.count(), 1);
    const Record stored = vouchers.recordAt(0);
    // Decimals must read back with exactly the written digits, as toString compares the whole
    // text.
    EXPECT_EQ(stored.objectForKey(QStringLiteral("vouAmt")).decimal().toString(), QStringLiteral("-1234567890.12"));
    EXPECT_EQ(stored.objectForKey(QStringLiteral("vouExchangeRate")).decimal().toString(), QStringLiteral("1.3575"));
    // The transaction date reads back as midnight of that day.
    EXPECT_EQ(stored.objectForKey(QStringLiteral("vouTransDate")).date(), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    EXPECT_EQ(stored.objectForKey(QStringLiteral("vouDateCreate")).date(), created);
    // The reference number and the key come from addVoucher; the stored key must equal the one it
    // returned.
    EXPECT_EQ(stored.objectForKey(QStringLiteral("vouRefNo")).text(), QStringLiteral("J2403/0001"));
    EXPECT_EQ(stored.objectForKey(QStringLiteral("vouKey")), voucher.objectForKey(QStringLiteral("vouKey")));
    const Array currencies = book->lookup(QStringLiteral("SELECT `currencyFormatter` FROM act_currency"));
    ASSERT_EQ(currencies.count(), 1);
    // The bytes are compared as hex so that a mismatch prints readably.
    EXPECT_EQ(currencies.recordAt(0).objectForKey(QStringLiteral("currencyFormatter")).data().toHex(),
              bytes.toHex());
}

// Test names carry the back end through TestBook::databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, BookSchema, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
