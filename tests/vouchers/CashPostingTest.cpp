/*
 * Checks CashPosting both ways: postingLines turns a cash voucher and its amount lines into
 * numbered debit and credit lines with the checking account's line added, and amountLines turns
 * stored lines back into amount lines. Vouchers and lines are built from short strings, and
 * results are compared as strings.
 */
#include "datakit/Decimal.h"
#include "vouchers/CashPosting.h"

#include <gtest/gtest.h>

namespace {

// Amounts round to cents, as with a base currency of two decimals.
class CashPostingTest : public ::testing::Test {
protected:
    // Set before each test and cleared after it, so no other suite sees the scale.
    void SetUp() override { Decimal::setRoundingScale(2); }
    void TearDown() override { Decimal::clearRoundingScale(); }

    // The journal picks the fields: CP puts the checking account and amount in the Out fields, any
    // other journal in the In fields. The voucher's cost centre is HQ and the lines' is SHOP, so
    // the texts show which line came from the voucher.
    static Record voucher(const char* journal, const char* amount, const char* rate, const char* checking = "1000")
    {
        const bool out = QString::fromLatin1(journal) == "CP";
        return Record{{"vouKey", "K"},
                      {"vouJournalType", journal},
                      {"vouExchangeRate", Decimal::fromString(QString::fromLatin1(rate))},
                      {"vouCostCentre1", "HQ"},
                      {out ? "vouCheckAcctOut" : "vouCheckAcctIn", checking},
                      {out ? "vouPaidAmtOut" : "vouPaidAmtIn", Decimal::fromString(QString::fromLatin1(amount))}};
    }

    // Amount lines "code:amount" (an empty code for a line without account).
    static Array amountLines(const QStringList& lines)
    {
        Array result;
        for (const QString& line : lines)
            result.append(Record{{"vouAcctCode", line.section(':', 0, 0)},
                                 {"vouAmount", Decimal::fromString(line.section(':', 1, 1))},
                                 {"vouCostCentre1", "SHOP"},
                                 {"vouDescription", "d"}});
        return result;
    }

    // Lines as "sequence:code:debit:credit:costcentre".
    static QStringList texts(const Array& lines)
    {
        QStringList result;
        for (const Value& item : lines) {
            const Record line = item.record();
            // Decimal::toString drops trailing zeros, so 60.00 prints as 60 and a zero side as 0.
            result.append(QStringLiteral("%1:%2:%3:%4:%5")
                              .arg(line.objectForKey("vouSequenceNo").toInteger())
                              .arg(line.objectForKey("vouAcctCode").toString(),
                                   line.objectForKey("vouDebit").toDecimal().toString(),
                                   line.objectForKey("vouCredit").toDecimal().toString(),
                                   line.objectForKey("vouCostCentre1").toString()));
        }
        return result;
    }
};

TEST_F(CashPostingTest, PostsAmountLinesWithTheCheckingLineFirstForReceiptsAndLastForDisbursements)
{
    const struct {
        const char* journal;
        const char* amount;
        const char* rate;
        QStringList lines;
        QStringList posted;
    } cases[] = {
        {"CR", "100.00", "1", {"4000:60.00", "4100:40.00"},
         {"1:1000:100:0:HQ", "2:4000:0:60:SHOP", "3:4100:0:40:SHOP"}},
        {"CP", "100.00", "1", {"5000:60.00", ":7", "5100:40.00"},
         {"1:5000:60:0:SHOP", "2:5100:40:0:SHOP", "3:1000:0:100:HQ"}},
        {"CR", "50", "1.3", {"4000:20", "4100:30"}, {"1:1000:65:0:HQ", "2:4000:0:26:SHOP", "3:4100:0:39:SHOP"}},
        // 3.35 + 3.35 + 3.36 is 10.06 against 10.05: the last line gives the cent back.
        {"CP", "10.00", "1.005", {"5000:3.33", "5100:3.33", "5200:3.34"},
         {"1:5000:3.35:0:SHOP", "2:5100:3.35:0:SHOP", "3:5200:3.35:0:SHOP", "4:1000:0:10.05:HQ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " " + c.amount + " at " + c.rate);
        // Starts false, so the EXPECT_TRUE below shows that postingLines set it.
        bool withinRounding = false;
        EXPECT_EQ(texts(CashPosting::postingLines(voucher(c.journal, c.amount, c.rate), amountLines(c.lines),
                                                  &withinRounding)),
                  c.posted);
        EXPECT_TRUE(withinRounding);
    }
}

// An amount that differs from its lines is no rounding: the lines stay
// unbalanced and the store refuses them.
TEST_F(CashPostingTest, LeavesAResidueBeyondRoundingWhereItIs)
{
    // Starts true, so the check below shows that postingLines cleared it: 49 against 50 is left
    // unspread.
    bool withinRounding = true;
    const Array posted =
        CashPosting::postingLines(voucher("CP", "50.00", "1"), amountLines({"5000:49.00"}), &withinRounding);
    EXPECT_FALSE(withinRounding);
    EXPECT_EQ(texts(posted), QStringList({"1:5000:49:0:SHOP", "2:1000:0:50:HQ"}));
}

TEST_F(CashPostingTest, TurnsStoredLinesBackIntoAmountLinesThatAddUpToTheAmount)
{
    // Stored lines as "code:debit:credit:sequence".
    const auto stored = [](const QStringList& lines) {
        Array result;
        for (const QString& line : lines)
            result.append(Record{{"vouAcctCode", line.section(':', 0, 0)},
                                 {"vouDebit", Decimal::fromString(line.section(':', 1, 1))},
                                 {"vouCredit", Decimal::fromString(line.section(':', 2, 2))},
                                 {"vouSequenceNo", line.section(':', 3, 3).toInt()}});
        return result;
    };
    const auto amounts = [](const Array& lines) {
        QStringList result;
        for (const Value& line : lines)
            result.append(line.record().objectForKey("vouAcctCode").toString() + ":" +
                          line.record().objectForKey("vouAmount").toDecimal().toString());
        return result;
    };
    // amountLines drops the checking line on the voucher's own side (debit for CR, credit for CP)
    // and keeps one on the other side; at rate 1.005 it divides 3.35 back to 3.33, 3.33 and 3.34,
    // so they add up to the voucher's 10.00.
    const struct {
        Record voucher;
        QStringList lines;
        QStringList amountLines;
    } cases[] = {
        {voucher("CR", "100", "1"), {"1000:100:0:1", "4000:0:60:2", "4100:0:40:3"}, {"4000:60", "4100:40"}},
        {voucher("CP", "10.00", "1.005"), {"5000:3.35:0:1", "5100:3.35:0:2", "5200:3.35:0:3", "1000:0:10.05:4"},
         {"5000:3.33", "5100:3.33", "5200:3.34"}},
        // A line on the checking account itself stays an amount line.
        {voucher("CP", "30", "1"), {"1000:10:0:1", "5000:20:0:2", "1000:0:30:3"}, {"1000:10", "5000:20"}},
        {voucher("CR", "30", "1"), {"1000:30:0:1", "1000:0:10:2", "4000:0:20:3"}, {"1000:10", "4000:20"}},
        // A rate not above zero leaves the amounts as stored.
        {voucher("CP", "20", "0"), {"5000:20:0:1", "1000:0:20:2"}, {"5000:20"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amounts(CashPosting::amountLines(c.voucher, stored(c.lines))), c.amountLines)
            << c.lines.join(' ').toStdString();
}

} // namespace
