/*
 * Tests how InvoicePosting turns an invoice header and its editing lines into stored posting
 * lines, and how it turns stored lines back into editing lines. Editing lines carry one positive
 * vouAmount in the invoice's currency. Posting lines carry numbered debits and credits multiplied
 * by the header's exchange rate, with a line for the header's vouArapCode account. Test records
 * come from the header, editing and stored builders. The rendered and shares helpers flatten the
 * results to strings, so each case compares whole lists in order. A round trip checks that the two
 * directions undo each other, and the last test covers the tax and total helpers.
 */
#include "vouchers/InvoicePosting.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Every amount goes through Decimal text, so the expected strings compare exactly, with no binary
// rounding.
Decimal d(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Every header has key K1, control account 1100 and cost centre HQ. The payable cases pass a
// negative amount and tax, and a positive rate such as 1.5 scales them on posting.
Record header(const char* journal, const char* amount, const char* tax, const char* rate,
              const char* invoiceType = "")
{
    return Record{{"vouKey", "K1"},
                  {"vouJournalType", journal},
                  {"vouInvoiceType", invoiceType},
                  {"vouArapCode", "1100"},
                  {"vouCostCentre1", "HQ"},
                  {"vouAmt", d(amount)},
                  {"vouAmtTax", d(tax)},
                  {"vouExchangeRate", d(rate)}};
}

// The account code doubles as the description. An empty account stands for a blank editing row.
Record editing(const char* account, const char* amount)
{
    return Record{{"vouAcctCode", account}, {"vouCostCentre1", "HQ"}, {"vouDescription", account},
                  {"vouAmount", d(amount)}};
}

// "account debit credit" per stored line, in order, with the sequence number.
QStringList rendered(const Array& lines)
{
    QStringList out;
    for (const Value& item : lines) {
        const Record line = item.record();
        // The sequence number is printed first, so a skipped line or a renumbering shows in the
        // expected strings.
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(QString::number(line.objectForKey("vouSequenceNo").toInteger()), line.objectForKey("vouAcctCode").text(),
                        line.objectForKey("vouDebit").toDecimal().toString(),
                        line.objectForKey("vouCredit").toDecimal().toString());
    }
    return out;
}

// With refused set, postingLines must return no value and posted is not checked. An empty posted
// list without refused means a value was returned with no lines.
struct PostingCase {
    const char* name;
    Record header;
    Array lines;
    QStringList posted; // empty with refused: the posting is refused
    bool refused = false;
};

TEST(InvoicePosting, PostsBalancedLinesInTheBaseCurrency)
{
    // At rate 1.5 the receivable credits 4000 with 150 and 2200 with 10.5, and debits 1100 with
    // 160.5. The payable puts the same amounts on the other sides and moves the 1100 line last.
    // Three lines of 3.333 sum to 9.999, so 0.001 goes onto the last line. A shortfall of 1 is
    // refused.
    const std::vector<PostingCase> cases{
        {"receivable at a rate",
         header("AR", "100", "7", "1.5"),
         Array{editing("4000", "100"), editing("2200", "7")},
         {"1 1100 160.5 0", "2 4000 0 150", "3 2200 0 10.5"}},
        {"payable at a rate, stored negative",
         header("AP", "-100", "-7", "1.5"),
         Array{editing("6000", "100"), editing("2200", "7")},
         {"1 6000 150 0", "2 2200 10.5 0", "3 1100 0 160.5"}},
        {"purchase of 200 plus 14",
         header("AP", "-200", "-14", "1"),
         Array{editing("6000", "214")},
         {"1 6000 214 0", "2 1100 0 214"}},
        {"a line without an account takes no number",
         header("AR", "50", "0", "1"),
         Array{editing("", "0"), editing("4000", "50")},
         {"1 1100 50 0", "2 4000 0 50"}},
        {"history item posts nothing", header("AR", "80", "0", "1", "HS"), Array{editing("4000", "80")}, {}},
        {"a rounding residue lands on the last amount line",
         header("AR", "10", "0", "1"),
         Array{editing("4000", "3.333"), editing("4100", "3.333"), editing("4200", "3.333")},
         {"1 1100 10 0", "2 4000 0 3.333", "3 4100 0 3.333", "4 4200 0 3.334"}},
        {"lines missing the total by more than rounding",
         header("AR", "10", "0", "1"), Array{editing("4000", "9")}, {}, true},
        {"no amount line: the debtor line alone", header("AR", "10", "0", "1"), Array{}, {"1 1100 10 0"}},
    };
    for (const PostingCase& item : cases) {
        SCOPED_TRACE(item.name);
        const std::optional<Array> posted = InvoicePosting::postingLines(item.header, item.lines, 3);
        // Comparing has_value with refused fails a case both when a refusal is missing and when an
        // unexpected one occurs.
        ASSERT_EQ(posted.has_value(), !item.refused);
        if (posted)
            EXPECT_EQ(rendered(*posted), item.posted);
    }
}

// Builds a line as postingLines stores it, with a debit, a credit and a sequence number.
Record stored(const char* account, const char* debit, const char* credit, qint64 sequence)
{
    return Record{{"vouKey", "K1"},           {"vouAcctCode", account},         {"vouAcctTitle", account},
                  {"vouDebit", d(debit)},     {"vouCredit", d(credit)},         {"vouSequenceNo", sequence},
                  {"vouCostCentre1", "HQ"},   {"vouDescription", "x"}};
}

// Reduces each reopened line to its account and its vouAmount.
QStringList shares(const Array& lines)
{
    QStringList out;
    for (const Value& item : lines)
        out << item.record().objectForKey("vouAcctCode").text() + QLatin1Char(' ') +
                   item.record().objectForKey("vouAmount").toDecimal().toString();
    return out;
}

struct ReopenCase {
    const char* name;
    Record header;
    Array stored;
    QStringList shown;
};

TEST(InvoicePosting, ReopensTheAmountLinesItPosted)
{
    // Reopening divides by the rate: 150 / 1.5 = 100 and 10.5 / 1.5 = 7. Only the first 1100 line
    // is dropped, so a later line on 1100 stays an amount line. At rate 3 each 10 becomes 3.333…3,
    // and the last line takes the residue so the three sum to 10. A 90 against a total of 100
    // stays as it is.
    const std::vector<ReopenCase> cases{
        {"receivable at a rate",
         header("AR", "100", "7", "1.5"),
         Array{stored("1100", "160.5", "0", 1), stored("4000", "0", "150", 2), stored("2200", "0", "10.5", 3)},
         {"4000 100", "2200 7"}},
        {"payable at a rate",
         header("AP", "-100", "-7", "1.5"),
         Array{stored("6000", "150", "0", 1), stored("2200", "10.5", "0", 2), stored("1100", "0", "160.5", 3)},
         {"6000 100", "2200 7"}},
        {"an amount line on the debtor account itself stays",
         header("AR", "100", "0", "1"),
         Array{stored("1100", "100", "0", 1), stored("4000", "0", "60", 2), stored("1100", "0", "40", 3)},
         {"4000 60", "1100 40"}},
        {"an amount line on the creditor account itself stays",
         header("AP", "-100", "0", "1"),
         Array{stored("1100", "40", "0", 1), stored("6000", "60", "0", 2), stored("1100", "0", "100", 3)},
         {"1100 40", "6000 60"}},
        {"a rate of zero divides nothing",
         header("AR", "100", "0", "0"),
         Array{stored("1100", "0", "0", 1), stored("4000", "0", "0", 2)},
         {"4000 0"}},
        {"a rate of three: the rounding residue onto the last line",
         header("AR", "10", "0", "3"),
         Array{stored("1100", "30", "0", 1), stored("4000", "0", "10", 2), stored("4100", "0", "10", 3),
               stored("4200", "0", "10", 4)},
         {"4000 3.333333333333333333333333333333333", "4100 3.333333333333333333333333333333333",
          "4200 3.333333333333333333333333333333334"}},
        {"a difference larger than rounding is left to be seen",
         header("AR", "100", "0", "1"),
         Array{stored("1100", "100", "0", 1), stored("4000", "0", "90", 2)},
         {"4000 90"}},
    };
    for (const ReopenCase& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(shares(InvoicePosting::editingLines(item.header, item.stored, 2)), item.shown);
    }
}

// Reopening and posting again gives back the stored lines unchanged, a line
// on the debtor account included.
TEST(InvoicePosting, ReopenAndRepostLeavesThePostingUnchanged)
{
    // The editing line on 1100 itself is posted third as a credit, apart from the debtor line at
    // number 1. Reopening must keep it for the second posting to match the first.
    const Record invoice = header("AR", "100", "0", "1");
    const Array lines{editing("4000", "60"), editing("1100", "40")};
    const std::optional<Array> first = InvoicePosting::postingLines(invoice, lines, 2);
    ASSERT_TRUE(first);
    const std::optional<Array> second =
        InvoicePosting::postingLines(invoice, InvoicePosting::editingLines(invoice, *first, 2), 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(rendered(*second), rendered(*first));
    EXPECT_EQ(rendered(*first), (QStringList{"1 1100 100 0", "2 4000 0 60", "3 1100 0 40"}));
}

// 7 percent of 0.1 gives 0.007 with no rounding. A not-a-number percent and a default Decimal both
// give 0.
TEST(InvoicePosting, TaxAndTotalRules)
{
    struct Case {
        const char* amount;
        Decimal percent;
        const char* tax;
    };
    for (const Case& item : std::vector<Case>{{"200", d("7"), "14"},
                                              {"0.1", d("7"), "0.007"},
                                              {"100", Decimal::notANumber(), "0"},
                                              {"100", Decimal(), "0"}}) {
        SCOPED_TRACE(item.amount);
        EXPECT_EQ(InvoicePosting::taxForAmount(d(item.amount), item.percent).toString(), QString(item.tax));
    }
    // The AP header, stored negative, shows a positive total of 214, the same as AR. A GE header
    // shows 0.
    EXPECT_EQ(InvoicePosting::shownTotal(header("AP", "-200", "-14", "1")).toString(), QString("214"));
    EXPECT_EQ(InvoicePosting::shownTotal(header("AR", "200", "14", "1")).toString(), QString("214"));
    EXPECT_EQ(InvoicePosting::shownTotal(header("GE", "200", "14", "1")).toString(), QString("0"));
}

} // namespace
