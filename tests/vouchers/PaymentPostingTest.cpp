// The posting of a payment or receipt and its links, without a book.

#include "vouchers/PaymentPosting.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <vector>

using PaymentPosting::paymentLinks;
using PaymentPosting::postingLines;
using PaymentPosting::RoleAccounts;

namespace {

// Parses Latin-1 text into a Decimal for the amounts and rates in the cases.
Decimal d(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Members are filled by position, so {"0", "500", "5", "1", "P"} sets in, out, charges, rate and
// type. Unset members stay zero, with rate 1 and a receipt.
struct Money {
    const char* in = "0";
    const char* out = "0";
    const char* charges = "0";
    const char* rate = "1";
    const char* type = "R";
};

// The bank accounts 1200 (in) and 1300 (out), the party account 1100 and centre HQ are the codes
// that appear in the expected lines. The account currency defaults to the payment's own.
Record payment(const Money& money, const char* accountCurrency = "USD")
{
    return Record{{"vouKey", "PAY"},
                  {"vouRefNo", "R2403/0001"},
                  {"vouType", money.type},
                  {"vouTransDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
                  {"vouArapCode", "1100"},
                  {"vouCostCentre1", "HQ"},
                  {"vouCurrencyCode", "USD"},
                  {"vouCheckAcctCurr", accountCurrency},
                  {"vouExchangeRate", d(money.rate)},
                  {"vouCheckAcctIn", "1200"},
                  {"vouCheckAcctOut", "1300"},
                  {"vouPaidAmtIn", d(money.in)},
                  {"vouPaidAmtOut", d(money.out)},
                  {"vouBankCharges", d(money.charges)}};
}

// An item applied by the payment: amount and tax applied, its rate and centre.
Record applied(const char* key, const char* amount, const char* tax = "0", const char* rate = "1",
               const char* centre = "HQ")
{
    // vouAmt, vouAmtDue and vouAppAmt all take the same amount, so the item is applied in full at
    // its own rate.
    return Record{{"vouKey", key},         {"vouRefNo", "J2403/0001"}, {"vouInvoiceType", ""},
                  {"vouInvoiceNo", ""},    {"vouAmt", d(amount)},      {"vouAmtDue", d(amount)},
                  {"vouAmtTaxDue", d(tax)}, {"vouAppAmt", d(amount)},  {"vouAppAmtTax", d(tax)},
                  {"vouExchangeRate", d(rate)}, {"vouCostCentre1", centre}};
}

// The payment's own note, not yet stored: its amount is the surplus negated.
Record ownNote(const char* amount, const char* rate = "1")
{
    // The note gets an empty refNo and an applied amount cleared to Decimal(), while vouAmt keeps
    // the surplus amount.
    Record line = applied("NOTE", amount, "0", rate);
    line.setObject("", "vouRefNo");
    line.setObject("CN", "vouInvoiceType");
    line.setObject(Decimal(), "vouAppAmt");
    return line;
}

// The first account is used for bank charges and the second for exchange gain or loss: an empty
// first is refused as BankChargesAcct, an empty second as ExchangeGainLossAcct.
const RoleAccounts allRoles{"6100", "7100"};

// "sequence account centre debit credit" per line.
QStringList rendered(const Array& lines)
{
    QStringList out;
    for (const Value& item : lines) {
        const Record line = item.record();
        // An empty centre leaves two spaces, as in "2 1100  0 200".
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(QString::number(line.objectForKey("vouSequenceNo").toInteger()),
                        line.objectForKey("vouAcctCode").text(), line.objectForKey("vouCostCentre1").text(),
                        line.objectForKey("vouDebit").toDecimal().toString(),
                        line.objectForKey("vouCredit").toDecimal().toString());
    }
    return out;
}

struct Case {
    const char* name;
    Record payment;
    Array lines;
    QStringList posted;
    RoleAccounts roles = allRoles;
    // An empty refusal means the case must post. A refused case expects no lines.
    const char* refusal = "";
};

// Decimal arithmetic rounds to the base currency's cents, as in the application.
class PaymentPosting : public ::testing::Test {
protected:
    // The scale is set before each test and cleared after it, so rounding does not carry into
    // other tests.
    void SetUp() override { Decimal::setRoundingScale(2); }
    void TearDown() override { Decimal::clearRoundingScale(); }
};

TEST_F(PaymentPosting, PostsBalancedLinesOrRefusesWithTheReason)
{
    // Bank charges of 10 on 1000 received post 990 to the bank. In the gain case, 1100 at 1.35 is
    // 1485, against 1000 at 1.30 plus the note's 100 at 1.35, which is 1435, leaving 50 of gain.
    // In the loss case, 535 at 1.9 is 1016.5 against 1070. In the rounding case, 120.096 rounds to
    // 120.1 and 60.084 to 60.08, so 120.1-60.08-60.01 leaves 0.01 of gain.
    const std::vector<Case> cases{
        {"receipt with bank charges", payment({"1000", "0", "10"}), Array{applied("INV", "1000")},
         {"1 1200 HQ 990 0", "2 6100 HQ 10 0", "3 1100 HQ 0 1000"}},
        {"payment with bank charges", payment({"0", "500", "5", "1", "P"}), Array{applied("INV", "-500")},
         {"1 6100 HQ 5 0", "2 1100 HQ 500 0", "3 1300 HQ 0 505"}},
        {"receipt at a better rate with its note: a gain, last",
         payment({"1100", "0", "0", "1.35"}), Array{applied("INV", "1000", "0", "1.30"), ownNote("-100", "1.35")},
         {"1 1200 HQ 1485 0", "2 1100 HQ 0 1435", "3 7100 HQ 0 50"}},
        {"a loss, right after the money in", payment({"535", "0", "0", "1.9"}), Array{applied("INV", "500", "35", "2")},
         {"1 1200 HQ 1016.5 0", "2 7100 HQ 53.5 0", "3 1100 HQ 0 1070"}},
        {"a loss comes first when no money came in", payment({"0", "100", "0", "2.1", "P"}),
         Array{applied("INV", "-100", "0", "2")}, {"1 7100 HQ 10 0", "2 1100 HQ 200 0", "3 1300 HQ 0 210"}},
        {"charges below zero, after the money out", payment({"0", "500", "-5", "1", "P"}),
         Array{applied("INV", "-500")}, {"1 1100 HQ 500 0", "2 1300 HQ 0 495", "3 6100 HQ 0 5"}},
        {"two cost centres, in code order", payment({"300"}),
         Array{applied("B", "100", "0", "1", "SHOP"), applied("A", "200", "0", "1", "HQ")},
         {"1 1200 HQ 300 0", "2 1100 HQ 0 200", "3 1100 SHOP 0 100"}},
        {"an empty centre is posted, first", payment({"300"}),
         Array{applied("B", "100", "0", "1", "SHOP"), applied("A", "200", "0", "1", "")},
         {"1 1200 HQ 300 0", "2 1100  0 200", "3 1100 SHOP 0 100"}},
        {"a set-off without money", payment({}), Array{applied("CN", "-100"), applied("INV", "100")},
         {"1 1100 HQ 100 0", "2 1100 HQ 0 100"}},
        {"charges on a receipt whose money went out", payment({"0", "200", "4", "1", "R"}),
         Array{applied("INV", "-200")}, {"1 6100 HQ 4 0", "2 1100 HQ 200 0", "3 1300 HQ 0 204"}},
        {"charges on a payment whose money came in", payment({"300", "0", "4", "1", "P"}),
         Array{applied("INV", "300")}, {"1 1200 HQ 296 0", "2 6100 HQ 4 0", "3 1100 HQ 0 300"}},
        {"money in and out at a rate: the rounding goes into the gain or loss",
         payment({"100.08", "50.07", "0", "1.2"}), Array{applied("INV", "50.01", "0", "1.2")},
         {"1 1200 HQ 120.1 0", "2 1100 HQ 0 60.01", "3 1300 HQ 0 60.08", "4 7100 HQ 0 0.01"}},
        {"charges without money are refused", payment({"0", "0", "4"}), Array{applied("INV", "0")}, {},
         allRoles, "Bank charges need money received or paid out."},
        {"a missing bank-charges role is refused", payment({"1000", "0", "10"}), Array{applied("INV", "1000")}, {},
         RoleAccounts{"", "7100"},
         "No account holds the role BankChargesAcct. Assign it under Special Accounts and save again."},
        {"a missing gain/loss role is refused when needed", payment({"535", "0", "0", "1.9"}),
         Array{applied("INV", "500", "35", "2")}, {}, RoleAccounts{"6100", ""},
         "No account holds the role ExchangeGainLossAcct. Assign it under Special Accounts and save again."},
        {"a missing role does not matter when its line is not needed", payment({"1000"}),
         Array{applied("INV", "1000")}, {"1 1200 HQ 1000 0", "2 1100 HQ 0 1000"}, RoleAccounts{"", ""}},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<Array> posted = postingLines(c.payment, c.lines, c.roles, 2, &error);
        EXPECT_EQ(error, c.refusal) << c.name;
        EXPECT_EQ(posted ? rendered(*posted) : QStringList(), c.posted) << c.name;
        // Every posting that is accepted must balance: its debits less its credits sum to zero.
        if (posted) {
            Decimal balance;
            for (const Value& line : *posted)
                balance += line.record().objectForKey("vouDebit").toDecimal() -
                           line.record().objectForKey("vouCredit").toDecimal();
            EXPECT_TRUE(balance.isZero()) << c.name;
        }
    }
}

// A note made without money leaves only the allocations' credit: the lines do
// not balance, and the store's balance test refuses them.
TEST_F(PaymentPosting, ANoteMadeWithoutMoneyDoesNotBalance)
{
    QString error;
    const std::optional<Array> posted =
        postingLines(payment({}), Array{applied("INV", "100"), ownNote("100")}, allRoles, 2, &error);
    ASSERT_TRUE(posted);
    // Only the invoice's credit of 100 is posted; the note's surplus brings no money line to
    // balance it.
    EXPECT_EQ(rendered(*posted), (QStringList{"1 1100 HQ 0 100"}));
}

TEST_F(PaymentPosting, LinksEveryLineThatAppliesSomethingAndTheOwnNote)
{
    // With vouAppAmt cleared, the item applies nothing, so it gets no link.
    Record untouched = applied("OPEN", "80");
    untouched.setObject(Decimal(), "vouAppAmt");
    // The amount is zero but tax of 7 is applied, and that alone is enough for a link.
    Record taxOnly = applied("TAX", "0", "7");
    const Array links = paymentLinks(payment({"1107"}), Array{applied("INV", "1000", "70"), untouched, taxOnly,
                                                              ownNote("-30")});
    QStringList shown;
    for (const Value& item : links) {
        const Record link = item.record();
        EXPECT_EQ(link.objectForKey("vouKey").toString(), "PAY");
        EXPECT_EQ(link.objectForKey("vouTransDate").date(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
        shown << link.objectForKey("vouInvoiceKey").toString() + " " +
                     link.objectForKey("vouAppAmt").toDecimal().toString() + " " +
                     link.objectForKey("vouAppAmtTax").toDecimal().toString();
    }
    // The note is linked with zero amounts, and each link carries the payment's key and date.
    EXPECT_EQ(shown, (QStringList{"INV 1000 70", "TAX 0 7", "NOTE 0 0"}));
}

} // namespace
