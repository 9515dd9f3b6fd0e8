/*
 * Tests RoundingResidue on lines converted at a rate, each product rounded on its own. balance
 * moves the gap between debits and credits onto one target line's side. It does so only when the
 * gap is within the rounding limit and is a number, and otherwise leaves every line as it was.
 * settle adds a residue to one field under the same kind of limit, and limit gives the allowance
 * for a number of fraction digits and lines.
 */
#include "vouchers/RoundingResidue.h"
#include "datakit/Decimal.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

Decimal d(const QString& text)
{
    return Decimal::fromString(text);
}

// Lines "debit credit; debit credit; ..." in the voucher's currency,
// converted at the rate as the postings convert them: each product rounded on
// its own.
Array converted(const QString& lines, const char* rate)
{
    Array result;
    for (const QString& line : lines.split(QStringLiteral("; ")))
        result.append(Record{{"vouDebit", d(line.section(' ', 0, 0)) * d(rate)},
                             {"vouCredit", d(line.section(' ', 1, 1)) * d(rate)}});
    return result;
}

QString rendered(const Array& lines)
{
    QStringList result;
    for (const Value& line : lines)
        result << line.record().objectForKey("vouDebit").toDecimal().toString() + ' ' +
                      line.record().objectForKey("vouCredit").toDecimal().toString();
    return result.join(QStringLiteral("; "));
}

struct BalanceCase {
    int fractionDigits;
    const char* rate;
    const char* lines;
    qsizetype target;
    const char* side;
    bool balances;
    const char* after;
    const char* name;
};

TEST(RoundingResidue, PutsARoundingResidueOntoTheTargetLineAndLeavesAnyOtherDifference)
{
    const char* const credit = "vouCredit";
    const BalanceCase cases[] = {
        {2, "1", "100 0; 0 60; 0 40", 2, credit, true, "100 0; 0 60; 0 40", "balanced lines stay"},
        {2, "1", "10.05 0; 0 3.35; 0 3.35; 0 3.34", 3, credit, true, "10.05 0; 0 3.35; 0 3.35; 0 3.35",
         "the credits a cent short"},
        {2, "1.005", "3.33 0; 3.33 0; 3.34 0; 0 10", 2, "vouDebit", true, "3.35 0; 3.35 0; 3.35 0; 0 10.05",
         "at the rate 1.005 the debits round a cent over"},
        {2, "1", "100.01 0; 0 100", 1, credit, true, "100.01 0; 0 100.01", "one amount line takes it"},
        {2, "1", "10.03 0; 0 5; 0 5", 2, credit, true, "10.03 0; 0 5; 0 5.03", "a unit per line at most"},
        {2, "1", "10.03 0; 0 10", 1, credit, false, "10.03 0; 0 10", "fewer lines allow less"},
        {2, "1", "50 0; 0 49", 1, credit, false, "50 0; 0 49", "a difference beyond rounding stays"},
        {0, "1", "1000 0; 0 333; 0 333; 0 333", 3, credit, true, "1000 0; 0 333; 0 333; 0 334",
         "a currency without fraction digits"},
        {3, "1", "10 0; 0 3.333; 0 3.333; 0 3.333", 3, credit, true, "10 0; 0 3.333; 0 3.333; 0 3.334",
         "a currency of three digits"},
        {2, "1", "5 0", -1, credit, false, "5 0", "no line to take a residue"},
        {2, "1", "5 5", -1, credit, true, "5 5", "no line needed when nothing is left"},
        {2, "1", "NaN 0; 0 1", 1, credit, false, "NaN 0; 0 1", "an amount that is not a number"},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale is set per case to match its fraction digits, so the conversion rounds to 0, 2
        // or 3 places.
        Decimal::setRoundingScale(c.fractionDigits);
        const Array lines = converted(c.lines, c.rate);
        EXPECT_EQ(RoundingResidue::balance(lines, c.target, c.side, c.fractionDigits), c.balances);
        EXPECT_EQ(rendered(lines), c.after);
        // The scale is cleared after each case, so no later case or test inherits it.
        Decimal::clearRoundingScale();
    }
}

TEST(RoundingResidue, SettlesOneAmountWithinTheLimit)
{
    const struct {
        const char* residue;
        bool settled;
        const char* amount;
    } cases[] = {
        {"0.03", true, "10.03"}, {"-0.03", true, "9.97"}, {"0", true, "10"},
        {"0.04", false, "10"},   {"-0.04", false, "10"},  {"NaN", false, "10"},
    };
    // The results shown fit one smallest unit of the currency per line: 3 × 0.01 = 0.03, 4 × 1 =
    // 4, 1 × 0.001 = 0.001.
    const Decimal limit = RoundingResidue::limit(2, 3);
    EXPECT_EQ(limit.toString(), "0.03");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.residue);
        Record line{{"vouAmount", d("10")}};
        // A residue within ±0.03 is added: 10 - 0.03 = 9.97. Anything beyond the limit, or NaN,
        // fails and leaves 10.
        EXPECT_EQ(RoundingResidue::settle(line, "vouAmount", d(c.residue), limit), c.settled);
        EXPECT_EQ(line.objectForKey("vouAmount").toDecimal().toString(), c.amount);
    }
    EXPECT_EQ(RoundingResidue::limit(0, 4).toString(), "4");
    EXPECT_EQ(RoundingResidue::limit(3, 1).toString(), "0.001");
}

} // namespace
