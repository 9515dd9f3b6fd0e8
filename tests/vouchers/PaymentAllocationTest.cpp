// Spreading a payment over open items, without a window: the tick, the
// check-box state, the totals, the over-payment and validation.

#include "vouchers/PaymentAllocation.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <vector>

using namespace PaymentAllocation;

namespace {

// Amounts are parsed from text, so every expected figure is exact decimal rather than floating
// point.
Decimal d(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// An open item with its dues, what this payment applies and its rate.
Record item(const char* due, const char* taxDue, const char* applied = "0", const char* taxApplied = "0",
            const char* rate = "1")
{
    // The due equals the original amount, and the key and reference are fixed, since no case looks
    // them up.
    return Record{{"vouKey", "K"},          {"vouRefNo", "J2403/0001"}, {"vouInvoiceType", ""},
                  {"vouAmt", d(due)},       {"vouAmtTax", d(taxDue)},   {"vouAmtDue", d(due)},
                  {"vouAmtTaxDue", d(taxDue)}, {"vouAppAmt", d(applied)}, {"vouAppAmtTax", d(taxApplied)},
                  {"vouExchangeRate", d(rate)}};
}

// The note a payment made of its surplus (stored, or not yet when `refNo` is empty).
Record note(const char* amount, const char* refNo, const char* invoiceNo, const char* rate = "1")
{
    // A note starts as an item with no tax and nothing applied. It is then marked "CN" and given
    // its reference and invoice number.
    Record line = item(amount, "0", "0", "0", rate);
    line.setObject(QString::fromLatin1(refNo), "vouRefNo");
    line.setObject(QString::fromLatin1(invoiceNo), "vouInvoiceNo");
    line.setObject("CN", "vouInvoiceType");
    return line;
}

// Renders the applied amount and tax as "amount/tax". Decimal's toString prints no trailing zeros,
// so 100 and 7 give "100/7".
QString applied(const Record& line)
{
    return line.objectForKey("vouAppAmt").toDecimal().toString() + "/" +
           line.objectForKey("vouAppAmtTax").toDecimal().toString();
}

// What a line may apply to what is due: no more than the due, in the due's
// direction; receivable dues are positive, payable ones negative.
TEST(PaymentAllocation, AnAmountExceedsTheDueWhenItTakesItPastZero)
{
    // The due's sign sets the direction: only going past the due that way exceeds. A due of 0
    // counts as receivable, so 1 exceeds it but -1 does not. For a due of -214, -215 exceeds,
    // while 5 lies on the other side and does not.
    struct Case {
        const char* applied;
        const char* due;
        bool exceeds;
    } const cases[] = {
        {"107", "107", false}, {"100", "107", false}, {"107.01", "107", true}, {"0", "0", false},
        {"1", "0", true},      {"-1", "0", false},    {"-200", "-214", false}, {"-214", "-214", false},
        {"-215", "-214", true}, {"5", "-214", false}, {"0", "-214", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exceedsDue(d(c.applied), d(c.due)), c.exceeds) << c.applied << " of " << c.due;
}

// Trace for 103 against 100 and 7: the amount takes 100 first and the tax gets the remaining 3.
// Money of 0, or money opposite to the due, as with the credit note, applies the whole dues. A
// line that already applies anything is cleared instead.
TEST(PaymentAllocation, ATickAppliesTheMoneyToTheAmountFirstThenTheTaxAndNeverBeyondTheDues)
{
    struct Case {
        const char* name;
        Record line;
        const char* unallocated;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"money covers amount and tax", item("100", "7"), "150", "100/7"},
        {"money covers part of the tax", item("100", "7"), "103", "100/3"},
        {"money covers part of the amount", item("80", "5"), "43", "43/0"},
        {"nothing entered yet: the whole dues", item("100", "7"), "0", "100/7"},
        {"paid out against negative dues", item("-200", "-14"), "-214", "-200/-14"},
        {"paid out, part of the amount", item("-200", "-14"), "-150", "-150/0"},
        {"paid out, part of the tax", item("-200", "-14"), "-205", "-200/-5"},
        {"paid out covers more than the dues", item("-200", "-14"), "-500", "-200/-14"},
        {"a credit note in a receipt", item("-50", "0"), "20", "-50/0"},
        {"a line that applies something is cleared", item("100", "7", "40", "3"), "60", "0/0"},
    };
    // Each case ticks a copy, so the table's records stay unchanged.
    for (const Case& c : cases) {
        Record line = c.line;
        tick(line, d(c.unallocated));
        EXPECT_EQ(applied(line), c.expected) << c.name;
    }
}

// 1 means the amount and tax are both fully applied, -1 that only one is, and 0 that neither is. A
// line due only tax counts as full once that tax is applied.
TEST(PaymentAllocation, TheCheckBoxShowsFullPartialOrNone)
{
    struct Case {
        Record line;
        int state;
    };
    const std::vector<Case> cases{
        {item("100", "7", "100", "7"), 1},
        {item("100", "7", "100", "0"), -1},
        {item("100", "7", "0", "7"), -1},
        {item("100", "7"), 0},
        {item("-200", "-14", "-200", "-14"), 1},
        {item("0", "5", "0", "5"), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkBoxState(c.line), c.state) << applied(c.line).toStdString();
}

// One row of expected totals, kept as strings to compare with Decimal::toString.
struct TotalsCase {
    const char* name;
    Array lines;
    Money money;
    const char* totalDue;
    const char* overPaid;
    const char* unallocated;
    const char* gainLoss;
};

// Money received and paid out, the payment's rate and reference, and whether the checking account
// shares the voucher's currency.
Money money(const char* in, const char* out, const char* rate = "1", const char* refNo = "",
            bool sameCurrency = true)
{
    return Money{d(in), d(out), d(rate), QString::fromLatin1(refNo), sameCurrency};
}

TEST(PaymentAllocation, TotalsOfDuesOverPaymentUnallocatedAndExchangeGainOrLoss)
{
    const std::vector<TotalsCase> cases{
        {"receipt at a better rate than the invoice", Array{item("1000", "0", "1000", "0", "1.30")},
         money("1000", "0", "1.35"), "1000", "0", "0", "50"},
        {"receipt of more, before the note", Array{item("1000", "0", "1000", "0", "1.30")},
         money("1100", "0", "1.35"), "1000", "0", "100", "50"},
        {"receipt of more, with its note at the payment's rate",
         Array{item("1000", "0", "1000", "0", "1.30"), note("-100", "", "", "1.35")}, money("1100", "0", "1.35"),
         "900", "100", "0", "50"},
        {"a stored note names the payment's reference", Array{note("-20", "J2403/0009", "R2403/0001")},
         money("20", "0", "1", "R2403/0001"), "-20", "20", "0", "0"},
        {"another payment's note is an ordinary item", Array{note("-20", "J2403/0009", "R2403/0002")},
         money("0", "0", "1", "R2403/0001"), "-20", "0", "0", "0"},
        {"receipt at a worse rate: a loss", Array{item("500", "35", "500", "35", "2")}, money("535", "0", "1.9"),
         "535", "0", "0", "-53.5"},
        {"payment against negative dues", Array{item("-200", "-14", "-200", "-14")}, money("0", "214"), "-214", "0",
         "0", "0"},
        {"payment before the tick", Array{item("-200", "-14")}, money("0", "214"), "-214", "0", "-214", "0"},
        {"ticked with no money yet", Array{item("100", "7", "100", "7")}, money("0", "0"), "107", "0", "-107",
         "0"},
        {"the checking account in another currency", Array{item("1000", "0", "900", "0", "1.30")},
         money("1000", "0", "1.35", "", false), "1000", "0", "0", "180"},
        {"no lines", Array{}, money("0", "0"), "0", "0", "0", "0"},
    };
    // All four totals are checked for each case, and the case name labels any failure.
    for (const TotalsCase& c : cases) {
        const Totals result = totals(c.lines, c.money);
        EXPECT_EQ(result.totalDue.toString(), c.totalDue) << c.name;
        EXPECT_EQ(result.overPaid.toString(), c.overPaid) << c.name;
        EXPECT_EQ(result.unallocated.toString(), c.unallocated) << c.name;
        EXPECT_EQ(result.gainLoss.toString(), c.gainLoss) << c.name;
    }
}

// The two lines apply 100 + 7 + 10 = 117. Receiving 150 leaves 33. Paying out 150 gives −150 − 117
// = −267. When the account is in EUR against a USD payment, the result is always 0.
TEST(PaymentAllocation, TheOverPaymentIsTheMoneyLeftAfterTheAllocationsInTheSameCurrencyOnly)
{
    const auto payment = [](const char* in, const char* out, const char* accountCurrency) {
        return Record{{"vouCurrencyCode", "USD"}, {"vouCheckAcctCurr", accountCurrency},
                      {"vouPaidAmtIn", d(in)},    {"vouPaidAmtOut", d(out)}};
    };
    const Array lines{item("100", "7", "100", "7"), item("80", "5", "10", "0")};
    EXPECT_EQ(overPaymentAmount(payment("150", "0", "USD"), lines).toString(), "33");
    EXPECT_EQ(overPaymentAmount(payment("0", "150", "USD"), lines).toString(), "-267");
    EXPECT_EQ(overPaymentAmount(payment("117", "0", "USD"), lines).toString(), "0");
    EXPECT_EQ(overPaymentAmount(payment("150", "0", "EUR"), lines).toString(), "0");
}

TEST(PaymentAllocation, TheNoteLineCarriesTheSurplusAsACreditOrDebitNote)
{
    // The payment supplies the reference, date, currency, rate, account and party that are copied
    // onto each note.
    const Record payment{{"vouRefNo", "R2403/0004"},  {"vouTransDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
                         {"vouCurrencyCode", "USD"},  {"vouExchangeRate", d("1.35")},
                         {"vouArapCode", "1100"},     {"vouPayorPayee", "Acme"}};
    Record credit;
    // A positive surplus of 20 becomes a credit note with a due of −20. A negative one of −30
    // becomes a debit note due 30, so the sign is flipped both times.
    fillNoteLine(credit, payment, d("20"));
    EXPECT_EQ(credit.objectForKey("vouInvoiceType").toString(), "CN");
    EXPECT_EQ(credit.objectForKey("vouDescription").toString(), "CREDIT NOTE");
    EXPECT_EQ(credit.objectForKey("vouAmt").toDecimal().toString(), "-20");
    EXPECT_EQ(credit.objectForKey("vouAmtDue").toDecimal().toString(), "-20");
    // The note's invoice number is the payment's reference. This is what lets totals tell the
    // payment's own stored note from another's.
    EXPECT_EQ(credit.objectForKey("vouInvoiceNo").toString(), "R2403/0004");
    EXPECT_EQ(credit.objectForKey("vouExchangeRate").toDecimal().toString(), "1.35");
    EXPECT_EQ(credit.objectForKey("vouArapCode").toString(), "1100");
    EXPECT_EQ(applied(credit), "0/0");
    Record debit;
    fillNoteLine(debit, payment, d("-30"));
    EXPECT_EQ(debit.objectForKey("vouInvoiceType").toString(), "DN");
    EXPECT_EQ(debit.objectForKey("vouDescription").toString(), "DEBIT NOTE");
    EXPECT_EQ(debit.objectForKey("vouAmtDue").toDecimal().toString(), "30");
}

TEST(PaymentAllocation, ValidationGivesTheFirstFailingCode)
{
    // The base entry is valid and relies on PaymentEntry's other defaults, such as a chosen
    // currency, since its expected code is 0.
    const auto valid = [] {
        PaymentEntry entry;
        entry.rate = d("1");
        entry.received = d("100");
        entry.accountIn = true;
        return entry;
    };
    struct Case {
        const char* name;
        std::function<void(PaymentEntry&)> change;
        int code;
        const char* message;
    };
    // Where two checks fail together, the earlier code wins: no currency (13) is reported before
    // the zero rate (14). Paying out 3 with only the incoming account set gives 9.
    const std::vector<Case> cases{
        {"valid", [](PaymentEntry&) {}, 0, ""},
        {"no currency before the rate", [](PaymentEntry& e) { e.currencyChosen = false; e.rate = d("0"); }, 13,
         "Please enter the Currency Code."},
        {"a rate of zero", [](PaymentEntry& e) { e.rate = d("0"); }, 14, "Please enter the Exchange Rate."},
        {"a negative rate", [](PaymentEntry& e) { e.rate = d("-1.2"); }, 14, "Please enter the Exchange Rate."},
        {"money received below zero", [](PaymentEntry& e) { e.received = d("-5"); }, 20,
         "Money received or paid out cannot be below zero."},
        {"money paid out below zero", [](PaymentEntry& e) { e.paidOut = d("-5"); }, 20,
         "Money received or paid out cannot be below zero."},
        {"money received without its account", [](PaymentEntry& e) { e.accountIn = false; }, 9,
         "Please select a Checking Account."},
        {"money paid out without its account", [](PaymentEntry& e) { e.paidOut = d("3"); }, 9,
         "Please select a Checking Account."},
        {"charges without any account",
         [](PaymentEntry& e) { e.received = d("0"); e.accountIn = false; e.bankCharges = d("-2"); }, 15,
         "Please select a Checking Account for the bank charges."},
        {"money not all applied", [](PaymentEntry& e) { e.unallocated = d("0.01"); }, 16,
         "The total invoice paid amount is not equal to the cheque amount."},
        {"an over-payment in another currency",
         [](PaymentEntry& e) { e.overPaid = d("20"); e.sameCurrency = false; }, 17,
         "An over-payment record exists. You cannot use a different currency."},
        {"an over-payment in the same currency", [](PaymentEntry& e) { e.overPaid = d("20"); }, 0, ""},
    };
    // Each case changes a fresh copy of the valid entry, so its changes never accumulate. Code 0
    // must give an empty message.
    for (const Case& c : cases) {
        PaymentEntry entry = valid();
        c.change(entry);
        const int code = validationCode(entry);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(validationMessage(code), c.message) << c.name;
    }
}

} // namespace
