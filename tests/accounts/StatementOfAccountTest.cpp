// The open items of a debtor as at a date, on every back end: which vouchers
// are listed, what is applied and due, the child rows, the statements a load
// runs; and the ageing of amounts due in calendar days.

#include "StatementBook.h"
#include "accounts/StatementOfAccount.h"
#include "bench/generator/BookGenerator.h"
#include "datakit/DataKitTestSupport.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

namespace {

using quor::bench::BookGenerator;
using quor::bench::BookShape;
using quor::test::FixedTimeZone;
using quor::test::StatementBook;
using quor::test::TestBook;

// The statement of D100.
StatementOfAccount::Query queryOf(const QString& currency, const QString& costCentre, const QDate& asAt,
                                  const QString& voucherKey = QString())
{
    StatementOfAccount::Query query;
    query.accounts = QStringList{QStringLiteral("D100")};
    query.currency = currency;
    query.costCentre = costCentre;
    query.asAt = asAt;
    query.voucherKey = voucherKey;
    return query;
}

// Each test runs once for every back end that TestBook::databaseTypes() names, and GetParam() is
// that name. QUOR_TEST_BOOK_OR_SKIP turns it into a book or skips the test.
class Statement : public ::testing::TestWithParam<const char*> {
protected:
    static QString backEnd() { return QString::fromLatin1(GetParam()); }

    // Each load takes a fresh modeller, so textsRun counts only the statements of this one call. A
    // failed load records a failure carrying the error text and returns an empty array, so the
    // checks that follow fail on their counts instead of throwing on the empty optional.
    static Array load(TestBook& book, const StatementOfAccount::Query& query, quint64* statements = nullptr)
    {
        const std::shared_ptr<RVDataModeller> modeller = book.newModeller();
        QString error;
        const std::optional<Array> items = StatementOfAccount::getOutsdVouchersForAcct(*modeller, query, &error);
        EXPECT_TRUE(items.has_value()) << error.toStdString();
        if (statements)
            *statements = modeller->textsRun();
        return items.value_or(Array());
    }

    // A zone away from UTC, so that a date read in the wrong zone is a day off.
    FixedTimeZone zone_{"Asia/Singapore"};
};

// One statement query and the descriptions it must list, in their listed order.
struct StatementCase {
    const char* currency;
    const char* costCentre;
    QDate asAt;
    QStringList names;
};

TEST_P(Statement, ListsTheItemsOpenAtTheStartOfTheAsAtMonth)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    const StatementBook vouchers(*book);
    // At 20 March: B was settled before March, F never has anything due, G is in euros and K is
    // dated after the as-at date, so A C D E H J remain. USD with "ALL" and with "" list the same
    // items. CC2 keeps H alone. An empty currency adds G. At 15 January only A exists, since B is
    // dated 20 January.
    const StatementCase cases[] = {
        {"USD", "ALL", QDate(2024, 3, 20), {"A", "C", "D", "E", "H", "J"}},
        {"USD", "", QDate(2024, 3, 20), {"A", "C", "D", "E", "H", "J"}},
        {"USD", "CC2", QDate(2024, 3, 20), {"H"}},
        {"EUR", "ALL", QDate(2024, 3, 20), {"G"}},
        {"", "ALL", QDate(2024, 3, 20), {"A", "C", "D", "E", "G", "H", "J"}},
        // As at the end of February: B, paid on 20 February, is still listed
        // with its payment; D and E have nothing applied yet.
        {"USD", "ALL", QDate(2024, 2, 29), {"A", "B", "C", "D", "E", "H", "J"}},
        {"USD", "ALL", QDate(2024, 1, 15), {"A"}},
    };
    for (const StatementCase& c : cases) {
        // The trace names the case, so a failure shows which currency, cost centre and date it
        // came from.
        SCOPED_TRACE(std::string(c.currency) + " " + c.costCentre + " " + c.asAt.toString().toStdString());
        const Array items = load(*book, queryOf(QString::fromUtf8(c.currency), QString::fromUtf8(c.costCentre), c.asAt));
        EXPECT_EQ(StatementBook::names(items), c.names);
    }
}

TEST_P(Statement, ItemsCarryThePaymentsUpToTheAsAtDateAndTheirChildRows)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    const StatementBook vouchers(*book);
    const Array items = load(*book, queryOf("USD", "ALL", QDate(2024, 3, 20)));
    ASSERT_EQ(StatementBook::names(items), QStringList({"A", "C", "D", "E", "H", "J"}));

    struct Expected {
        const char* applied;
        const char* due;
        const char* taxDue;
        const char* netDue;
    };
    // These follow the listed order A C D E H J. A is 100 + 10 less 60 + 6, leaving 40 due, 4 tax
    // and 44 net. C and D were paid after 20 March, so nothing is applied and C owes 50 + 5 = 55.
    // E is 80 less 30. H and J are due whole.
    const Expected expected[] = {{"60", "40", "4", "44"}, {"0", "50", "5", "55"}, {"0", "70", "0", "70"},
                                 {"30", "50", "0", "50"}, {"0", "40", "0", "40"}, {"0", "25", "0", "25"}};
    for (int index = 0; index < items.count(); ++index) {
        const Record item = items.recordAt(index);
        SCOPED_TRACE(item.objectForKey("vouDescription").toString().toStdString());
        EXPECT_EQ(item.objectForKey("vouAppAmt").toDecimal(), Decimal::fromString(QString::fromUtf8(expected[index].applied)));
        EXPECT_EQ(item.objectForKey("vouAmtDue").toDecimal(), Decimal::fromString(QString::fromUtf8(expected[index].due)));
        EXPECT_EQ(item.objectForKey("vouAmtTaxDue").toDecimal(), Decimal::fromString(QString::fromUtf8(expected[index].taxDue)));
        EXPECT_EQ(item.objectForKey("vouAmtNetDue").toDecimal(), Decimal::fromString(QString::fromUtf8(expected[index].netDue)));
        EXPECT_EQ(item.objectForKey("vouRecordType").toString(), "Invoice");
        // An invoice row carries its own key as vouInvoiceKey.
        EXPECT_EQ(item.objectForKey("vouInvoiceKey"), item.objectForKey("vouKey"));
    }
    const Record a = items.recordAt(0);
    // The test zone is Singapore, so a date stored at midnight and read back in UTC would land on
    // 9 January.
    EXPECT_EQ(a.objectForKey("vouTransDate").date().toLocalTime().date(), QDate(2024, 1, 10));
    // A has three child rows. The payment comes first, with negated amounts: -60, and -66 net of
    // its tax. Next is the "Due" total of 44. Last is a row with an empty record type that still
    // carries A's invoice key.
    const Array rows = a.objectForKey(StatementOfAccount::paymentDetailsKey).array();
    ASSERT_EQ(rows.count(), 3);
    const Record payment = rows.recordAt(0);
    EXPECT_EQ(payment.objectForKey("vouRecordType").toString(), "Payment");
    EXPECT_EQ(payment.objectForKey("vouKey").toString(), vouchers.key("pays A"));
    // The payment's description is indented by three spaces under its invoice.
    EXPECT_EQ(payment.objectForKey("vouDescription").toString(), "   pays A");
    EXPECT_EQ(payment.objectForKey("vouAmt").toDecimal(), Decimal(-60));
    EXPECT_EQ(payment.objectForKey("vouAmtNet").toDecimal(), Decimal(-66));
    EXPECT_EQ(payment.objectForKey("vouTransDate").date().toLocalTime().date(), QDate(2024, 2, 15));
    const Record due = rows.recordAt(1);
    EXPECT_EQ(due.objectForKey("vouRecordType").toString(), "Due");
    EXPECT_EQ(due.objectForKey("vouDescription").toString(), "****TOTAL DUE");
    EXPECT_EQ(due.objectForKey("vouAmtNet").toDecimal(), Decimal(44));
    EXPECT_EQ(due.objectForKey("vouKey").toString(), "");
    EXPECT_EQ(rows.recordAt(2).objectForKey("vouRecordType").toString(), "");
    EXPECT_EQ(rows.recordAt(2).objectForKey("vouInvoiceKey").toString(), vouchers.key("A"));
    // C, paid after the as-at date: no payment row, its whole amount due.
    EXPECT_EQ(items.recordAt(1).objectForKey(StatementOfAccount::paymentDetailsKey).array().count(), 2);

    // One voucher alone.
    const Array one = load(*book, queryOf("USD", "ALL", QDate(2024, 3, 20), vouchers.key("E")));
    // A voucher key narrows the same query to that single voucher.
    EXPECT_EQ(StatementBook::names(one), QStringList({"E"}));
}

// One statement for the items and one for their payments, however many.
TEST_P(Statement, LoadingManyItemsRunsAsManyStatementsAsOne)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    StatementBook vouchers(*book);
    // The baseline loads at 15 January, when only A is listed.
    quint64 few = 0;
    load(*book, queryOf("USD", "ALL", QDate(2024, 1, 15)), &few);
    // Twenty invoices of 10, each part-paid 4 on its own day from 1 to 20 March. All fall on or
    // before the as-at date, so the later load lists 6 + 20 = 26 items.
    for (int day = 1; day <= 20; ++day) {
        vouchers.invoice(QStringLiteral("N%1").arg(day), QDate(2024, 3, day), "10", "0");
        vouchers.pay(QStringLiteral("N%1").arg(day), QDate(2024, 3, day), "4", "0");
    }
    quint64 many = 0;
    EXPECT_EQ(load(*book, queryOf("USD", "ALL", QDate(2024, 3, 20)), &many).count(), 26);
    // The count of statements does not grow with the items: two for 26 items, as for one.
    EXPECT_EQ(many, few);
    EXPECT_EQ(many, 2u);
}

// USD, all cost centres, as at 20 March 2024. The flag decides whether accounts with nothing due
// still get a row.
StatementOfAccount::AgingQuery agingQuery(bool includeAccountsWithNoItems)
{
    StatementOfAccount::AgingQuery query;
    query.currency = QStringLiteral("USD");
    query.costCentre = QStringLiteral("ALL");
    query.asAt = QDate(2024, 3, 20);
    query.includeAccountsWithNoItems = includeAccountsWithNoItems;
    return query;
}

// Built like load, with a fresh modeller per call so that textsRun counts only the statements of
// the ageing load.
Array agingRows(TestBook& book, const StatementOfAccount::AgingQuery& query, quint64* statements = nullptr)
{
    const std::shared_ptr<RVDataModeller> modeller = book.newModeller();
    QString error;
    const std::optional<Array> rows = StatementOfAccount::agingRows(*modeller, query, &error);
    EXPECT_TRUE(rows.has_value()) << error.toStdString();
    if (statements)
        *statements = modeller->textsRun();
    return rows.value_or(Array());
}

TEST_P(Statement, AgesEveryCandidateAccountInOneLoad)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    StatementBook vouchers(*book);
    vouchers.addAgingAccounts();
    const struct {
        bool includeAccountsWithNoItems;
        QStringList rows;
    } cases[] = {
        {false, {"C400 15", "D100 284", "N500 12"}},
        {true, {"C400 15", "D100 284", "D200 0", "D300 0", "D600 0", "D700 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.includeAccountsWithNoItems);
        QStringList rows;
        for (const Value& row : agingRows(*book, agingQuery(c.includeAccountsWithNoItems)))
            rows << row.record().objectForKey("acctCode").toString() + " "
                        + row.record().objectForKey("sumDue").toDecimal().toString();
        EXPECT_EQ(rows, c.rows);
    }
}

// An account that is no debtor or creditor is aged for the vouchers that
// name it as bank account only when a voucher of the currency up to the
// as-at date (of any date, when that account alone is asked for) names it as
// receivable or payable account, whatever that voucher's journal.
TEST_P(Statement, ABankAccountIsAgedWhenAVoucherNamesItAsReceivableOrPayable)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    StatementBook vouchers(*book);
    vouchers.addAgingAccounts();
    for (const char* code : {"N800", "N900", "N950"})
        book->addAccount(code, QStringLiteral("Account %1").arg(QLatin1String(code)), "Chart of Accounts", "Assets",
                         "Debit", "Detail", Record{{"acctDebtorCreditor", ""}});
    // A cash receipt naming the account as the bank account it was paid into.
    const auto received = [&](const char* code, const QDate& date, int amount) {
        book->addVoucher("CR", date, Record{{"vouCheckAcctIn", code}, {"vouAmt", Decimal(amount)}});
    };
    received("N500", QDate(2024, 3, 2), 5);
    received("N800", QDate(2024, 3, 3), 8);
    received("N900", QDate(2024, 3, 4), 9);
    received("N950", QDate(2024, 3, 5), 6);
    // One general-journal voucher names N900 as receivable within March. The other names N950 only
    // on 1 April, after the as-at date.
    book->addVoucher("GE", QDate(2024, 3, 6), Record{{"vouArapCode", "N900"}});
    book->addVoucher("GE", QDate(2024, 4, 1), Record{{"vouArapCode", "N950"}});
    const struct {
        QString account;
        QStringList rows;
    } cases[] = {
        {QString(), {"C400 15", "D100 284", "N500 17", "N900 9"}},
        {"N500", {"N500 17"}},
        {"N800", {}},
        {"N900", {"N900 9"}},
        {"N950", {"N950 6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        StatementOfAccount::AgingQuery query = agingQuery(false);
        query.account = c.account;
        QStringList rows;
        for (const Value& row : agingRows(*book, query))
            rows << row.record().objectForKey("acctCode").toString() + " "
                        + row.record().objectForKey("sumDue").toDecimal().toString();
        EXPECT_EQ(rows, c.rows);
    }
}

// Every row equals the ageing of that account's statement read alone, and a
// load runs one statement however many debtors there are.
TEST_P(Statement, EachAgingRowEqualsItsAccountsStatementAndTheLoadIsBounded)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    StatementBook vouchers(*book);
    vouchers.addAgingAccounts();
    // The baseline ages the three accounts with amounts before fifteen more debtors are added.
    quint64 few = 0;
    agingRows(*book, agingQuery(false), &few);
    // The debtors are E00 to E14, with the code padded to two digits. Each invoices 100 + 7 in
    // 2023 and pays debtor × 5 on 1 to 15 March 2024. Even E14 still owes 107 - 70 = 37, so every
    // one of them has a row: 3 + 15 = 18 in all.
    for (int debtor = 0; debtor < 15; ++debtor) {
        const QString code = QStringLiteral("E%1").arg(debtor, 2, 10, QLatin1Char('0'));
        book->addAccount(code, "Debtor " + code, "Chart of Accounts", "Assets", "Debit", "Detail",
                         Record{{"acctDebtorCreditor", "Debtor"}});
        vouchers.invoice(code + " invoice", QDate(2023, 1 + debtor % 12, 1 + debtor), "100", "7",
                         Record{{"vouArapCode", code}});
        vouchers.pay(code + " invoice", QDate(2024, 3, 1 + debtor), QByteArray::number(debtor * 5).constData(), "0");
    }
    quint64 many = 0;
    const Array rows = agingRows(*book, agingQuery(false), &many);
    EXPECT_EQ(rows.count(), 18);
    EXPECT_EQ(many, few);
    EXPECT_EQ(many, 1u);
    for (const Value& value : rows) {
        const Record row = value.record();
        // The expected totals come from the same statement restricted to the row's account, aged
        // by generateAgingTotals. Every key of agingKeys must match, sumDue included.
        StatementOfAccount::Query alone = queryOf("USD", "ALL", QDate(2024, 3, 20));
        alone.accounts = QStringList{row.objectForKey("acctCode").toString()};
        const Record expected = StatementOfAccount::generateAgingTotals(load(*book, alone), alone.asAt);
        for (const QString& key : StatementOfAccount::agingKeys())
            EXPECT_EQ(row.objectForKey(key).toDecimal(), expected.objectForKey(key).toDecimal())
                << row.objectForKey("acctCode").toString().toStdString() << " " << key.toStdString();
    }
}

// On a generated book (many debtors and creditors, invoices of both kinds,
// payments dated before and after their invoices) every row of a load equals
// the ageing of that account's statement read alone; with accounts without
// open items every debtor and creditor has its row.
TEST_P(Statement, OnAGeneratedBookEachAgingRowEqualsItsAccountsStatement)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    BookGenerator generator(book->modeller(), BookShape::small());
    QString error;
    ASSERT_TRUE(generator.generate(&error)) << error.toStdString();
    // The number of accounts marked as debtor or creditor is the row count expected when accounts
    // without open items are included.
    const qint64 debtorsAndCreditors =
        book->lookup("SELECT COUNT(*) AS n FROM act_accounts WHERE `acctDebtorCreditor`<>''").recordAt(0)
            .objectForKey("n").toInteger();
    // Two as-at dates, each aged once with and once without accounts that have nothing due.
    for (const QDate& asAt : {QDate(2020, 9, 30), QDate(2021, 12, 31)}) {
        for (const bool all : {false, true}) {
            SCOPED_TRACE(asAt.toString(Qt::ISODate).toStdString() + (all ? " all" : " with items"));
            StatementOfAccount::AgingQuery query = agingQuery(all);
            query.asAt = asAt;
            const Array rows = agingRows(*book, query);
            if (all)
                EXPECT_EQ(rows.count(), debtorsAndCreditors);
            int withAmounts = 0;
            for (const Value& value : rows) {
                const Record row = value.record();
                StatementOfAccount::Query alone = queryOf("USD", "ALL", asAt);
                alone.accounts = QStringList{row.objectForKey("acctCode").toString()};
                const Array items = load(*book, alone);
                withAmounts += items.isEmpty() ? 0 : 1;
                const Record expected = StatementOfAccount::generateAgingTotals(items, asAt);
                for (const QString& key : StatementOfAccount::agingKeys())
                    EXPECT_EQ(row.objectForKey(key).toDecimal(), expected.objectForKey(key).toDecimal())
                        << row.objectForKey("acctCode").toString().toStdString() << " " << key.toStdString();
            }
            // At least six accounts with open items per case keep the comparison from passing on
            // empty statements alone.
            EXPECT_GT(withAmounts, 5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, Statement, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// A midnight-dated item with no tax and nothing applied. Tests then set the amounts they need.
Record itemOf(const QDate& date, int amount)
{
    return Record{{QStringLiteral("vouTransDate"), QDateTime(date, QTime(0, 0))},
                  {QStringLiteral("vouAmt"), Decimal(amount)},
                  {QStringLiteral("vouAmtTax"), Decimal(0)},
                  {QStringLiteral("vouAppAmt"), Decimal(0)},
                  {QStringLiteral("vouAppAmtTax"), Decimal(0)}};
}

TEST(Ageing, PutsEachAmountDueInTheBucketOfItsAgeInDays)
{
    const QDate asAt(2024, 12, 31);
    const struct {
        int age;
        const char* bucket;
    } cases[] = {{0, "sumDaysCurrent"},     {30, "sumDaysCurrent"},     {31, "sumDaysExceed30"},
                 {60, "sumDaysExceed30"},   {61, "sumDaysExceed60"},    {90, "sumDaysExceed60"},
                 {91, "sumDaysExceed90"},   {120, "sumDaysExceed90"},   {121, "sumDaysExceed120"},
                 {180, "sumDaysExceed120"}, {181, "sumDaysExceed180"},  {360, "sumDaysExceed180"},
                 {361, "sumDaysExceed360"}, {1000, "sumDaysExceed360"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age);
        // Amount 100 with 30 applied and tax 7 leaves 100 - 30 + 7 = 77 due. All of it lands in
        // the one bucket whose upper bound is the first at or above the age: 30 is current, 31 is
        // over 30, and so on up to over 360. Every other bucket stays 0.
        Record item = itemOf(asAt.addDays(-c.age), 100);
        item.setObject(Decimal(30), "vouAppAmt");
        item.setObject(Decimal(7), "vouAmtTax");
        const Record totals = StatementOfAccount::generateAgingTotals(Array{item}, asAt);
        for (const QString& key : StatementOfAccount::agingKeys())
            EXPECT_EQ(totals.objectForKey(key).toDecimal(),
                      key == c.bucket || key == "sumDue" ? Decimal(77) : Decimal(0))
                << key.toStdString();
    }
}

// Across the spring change of daylight-saving time a day has 23 hours: an
// age counted in elapsed seconds would be a day short at the boundary.
TEST(Ageing, CountsCalendarDaysAcrossADaylightSavingChange)
{
    const FixedTimeZone zone("Europe/Berlin");
    const QDate asAt(2024, 4, 1);
    // From 1 March to 1 April is 31 calendar days, so the 10 is over 30. The 5 from 2 March is 30
    // days old and current. Counted in elapsed seconds, the first would be an hour short of 31
    // days and fall into current.
    const Record totals = StatementOfAccount::generateAgingTotals(
        Array{itemOf(QDate(2024, 3, 1), 10), itemOf(QDate(2024, 3, 2), 5)}, asAt);
    EXPECT_EQ(totals.objectForKey("sumDaysExceed30").toDecimal(), Decimal(10));
    EXPECT_EQ(totals.objectForKey("sumDaysCurrent").toDecimal(), Decimal(5));
    EXPECT_EQ(totals.objectForKey("sumDue").toDecimal(), Decimal(15));
}

TEST(Ageing, TheAsAtDateIsTheLastDayOfTheMonth)
{
    // February gives 29 in a leap year and 28 otherwise. The other months end on their own last
    // day.
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2024, 2), QDate(2024, 2, 29));
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2023, 2), QDate(2023, 2, 28));
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2024, 4), QDate(2024, 4, 30));
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2024, 12), QDate(2024, 12, 31));
}

TEST(AddressBlock, HoldsTheTitleAndTheLinesThatAreNotEmpty)
{
    QUOR_TEST_BOOK_OR_SKIP(book, "SQLite");
    // The account title is kept as given, markup included, as the first line of the block.
    book->addAccount("D100", "<b>Debtor</b>", "Chart of Accounts", "Assets", "Debit");
    book->addAccount("D200", "Bare", "Chart of Accounts", "Assets", "Debit");
    book->insert("act_address", Record{{"acctCode", "D100"},
                                       {"acctAddressLine1", "1 Main St"},
                                       {"acctAddressLine2", ""},
                                       {"acctAddressLine3", "Level 2"},
                                       {"acctAddressLine4", ""},
                                       {"acctAddressPostal", "12345"},
                                       {"acctAddressCountry", "Utopia"}});
    QString error;
    // The empty second and fourth lines are dropped. The country and postal code share the last
    // line, joined by a space, and lines are separated by carriage returns.
    EXPECT_EQ(StatementOfAccount::getFormattedAddressForAcct(book->modeller(), "D100", &error),
              QString("<b>Debtor</b>\r1 Main St\rLevel 2\rUtopia 12345"));
    // An account without an address row yields its title followed by a single carriage return. An
    // unknown account yields an empty string.
    EXPECT_EQ(StatementOfAccount::getFormattedAddressForAcct(book->modeller(), "D200", &error), QString("Bare\r"));
    EXPECT_EQ(StatementOfAccount::getFormattedAddressForAcct(book->modeller(), "NONE", &error), QString());
}

} // namespace
