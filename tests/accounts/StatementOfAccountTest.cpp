// The open items of a debtor as at a date, on every back end: which vouchers
// are listed, what is applied and due, the child rows, the statements a load
// runs; and the ageing of amounts due in calendar days.

#include "accounts/StatementOfAccount.h"
#include "datakit/DataKitTestSupport.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

namespace {

using quor::test::FixedTimeZone;
using quor::test::TestBook;

// A debtor D100 with invoices in January to March 2024, as at 20 March 2024:
//   A  10 Jan  100 + 10  paid 60 + 6 on 15 Feb          listed, due 40 + 4
//   B  20 Jan  200       paid in full on 20 Feb         settled before March
//   C   1 Feb   50 + 5   paid in full on 5 Apr          listed, nothing applied
//   D   5 Feb   70       paid in full on 25 Mar         listed, nothing applied
//   E  10 Feb   80       paid 30 on 10 Mar              listed, due 50
//   F  12 Feb   10 - 10  nothing due ever               never listed
//   G  14 Feb   90 EUR                                  another currency
//   H  16 Feb   40       cost centre CC2                listed without filter
//   J  18 Feb   25       cash receipt into D100 as bank listed
//   K  25 Mar   30       after the as-at date           not listed
class StatementBook {
public:
    explicit StatementBook(TestBook& book) : book_(book)
    {
        book.addCompany();
        book.addAccount("D100", "Debtor One", "Chart of Accounts", "Assets", "Debit", "Detail",
                        Record{{QStringLiteral("acctDebtorCreditor"), QStringLiteral("Debtor")}});
        invoice("A", QDate(2024, 1, 10), "100", "10");
        pay("A", QDate(2024, 2, 15), "60", "6");
        invoice("B", QDate(2024, 1, 20), "200", "0");
        pay("B", QDate(2024, 2, 20), "200", "0");
        invoice("C", QDate(2024, 2, 1), "50", "5");
        pay("C", QDate(2024, 4, 5), "50", "5");
        invoice("D", QDate(2024, 2, 5), "70", "0");
        pay("D", QDate(2024, 3, 25), "70", "0");
        invoice("E", QDate(2024, 2, 10), "80", "0");
        pay("E", QDate(2024, 3, 10), "30", "0");
        invoice("F", QDate(2024, 2, 12), "10", "-10");
        invoice("G", QDate(2024, 2, 14), "90", "0", Record{{QStringLiteral("vouCurrencyCode"), QStringLiteral("EUR")}});
        invoice("H", QDate(2024, 2, 16), "40", "0", Record{{QStringLiteral("vouCostCentre1"), QStringLiteral("CC2")}});
        vouchers_["J"] = book.addVoucher("CR", QDate(2024, 2, 18),
                                         Record{{QStringLiteral("vouCheckAcctIn"), QStringLiteral("D100")},
                                                {QStringLiteral("vouDescription"), QStringLiteral("J")},
                                                {QStringLiteral("vouAmt"), Decimal(25)}});
        invoice("K", QDate(2024, 3, 25), "30", "0");
    }

    void invoice(const QString& name, const QDate& date, const char* amount, const char* tax,
                 const Record& fields = Record())
    {
        Record values{{QStringLiteral("vouArapCode"), QStringLiteral("D100")},
                      {QStringLiteral("vouDescription"), name},
                      {QStringLiteral("vouAmt"), Decimal::fromString(QString::fromUtf8(amount))},
                      {QStringLiteral("vouAmtTax"), Decimal::fromString(QString::fromUtf8(tax))}};
        for (const QString& key : fields)
            values.setObject(fields.objectForKey(key), key);
        vouchers_[name] = book_.addVoucher("AR", date, values);
    }

    void pay(const QString& name, const QDate& date, const char* amount, const char* tax)
    {
        const Record payment = book_.addVoucher("PA", date, Record{{QStringLiteral("vouType"), QStringLiteral("R")},
                                                                   {QStringLiteral("vouDescription"), "pays " + name}});
        vouchers_["pays " + name] = payment;
        book_.addPaymentLink(payment, vouchers_[name], QString::fromUtf8(amount), QString::fromUtf8(tax));
    }

    QString key(const QString& name) const { return vouchers_.value(name).objectForKey(QStringLiteral("vouKey")).toString(); }

    // The items of a query by their descriptions.
    static QStringList names(const Array& items)
    {
        QStringList found;
        for (const Value& item : items)
            found << item.record().objectForKey(QStringLiteral("vouDescription")).toString();
        return found;
    }

private:
    TestBook& book_;
    QHash<QString, Record> vouchers_;
};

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

class Statement : public ::testing::TestWithParam<const char*> {
protected:
    static QString backEnd() { return QString::fromLatin1(GetParam()); }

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
        EXPECT_EQ(item.objectForKey("vouInvoiceKey"), item.objectForKey("vouKey"));
    }
    const Record a = items.recordAt(0);
    EXPECT_EQ(a.objectForKey("vouTransDate").date().toLocalTime().date(), QDate(2024, 1, 10));
    const Array rows = a.objectForKey(StatementOfAccount::paymentDetailsKey).array();
    ASSERT_EQ(rows.count(), 3);
    const Record payment = rows.recordAt(0);
    EXPECT_EQ(payment.objectForKey("vouRecordType").toString(), "Payment");
    EXPECT_EQ(payment.objectForKey("vouKey").toString(), vouchers.key("pays A"));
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
    EXPECT_EQ(StatementBook::names(one), QStringList({"E"}));
}

// One statement for the items and one for their payments, however many.
TEST_P(Statement, LoadingManyItemsRunsAsManyStatementsAsOne)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    StatementBook vouchers(*book);
    quint64 few = 0;
    load(*book, queryOf("USD", "ALL", QDate(2024, 1, 15)), &few);
    for (int day = 1; day <= 20; ++day) {
        vouchers.invoice(QStringLiteral("N%1").arg(day), QDate(2024, 3, day), "10", "0");
        vouchers.pay(QStringLiteral("N%1").arg(day), QDate(2024, 3, day), "4", "0");
    }
    quint64 many = 0;
    EXPECT_EQ(load(*book, queryOf("USD", "ALL", QDate(2024, 3, 20)), &many).count(), 26);
    EXPECT_EQ(many, few);
    EXPECT_EQ(many, 2u);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, Statement, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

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
    const Record totals = StatementOfAccount::generateAgingTotals(
        Array{itemOf(QDate(2024, 3, 1), 10), itemOf(QDate(2024, 3, 2), 5)}, asAt);
    EXPECT_EQ(totals.objectForKey("sumDaysExceed30").toDecimal(), Decimal(10));
    EXPECT_EQ(totals.objectForKey("sumDaysCurrent").toDecimal(), Decimal(5));
    EXPECT_EQ(totals.objectForKey("sumDue").toDecimal(), Decimal(15));
}

TEST(Ageing, TheAsAtDateIsTheLastDayOfTheMonth)
{
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2024, 2), QDate(2024, 2, 29));
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2023, 2), QDate(2023, 2, 28));
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2024, 4), QDate(2024, 4, 30));
    EXPECT_EQ(StatementOfAccount::asAtDateForYear(2024, 12), QDate(2024, 12, 31));
}

TEST(AddressBlock, HoldsTheTitleAndTheLinesThatAreNotEmpty)
{
    QUOR_TEST_BOOK_OR_SKIP(book, "SQLite");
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
    EXPECT_EQ(StatementOfAccount::getFormattedAddressForAcct(book->modeller(), "D100", &error),
              QString("<b>Debtor</b>\r1 Main St\rLevel 2\rUtopia 12345"));
    EXPECT_EQ(StatementOfAccount::getFormattedAddressForAcct(book->modeller(), "D200", &error), QString("Bare\r"));
    EXPECT_EQ(StatementOfAccount::getFormattedAddressForAcct(book->modeller(), "NONE", &error), QString());
}

} // namespace
