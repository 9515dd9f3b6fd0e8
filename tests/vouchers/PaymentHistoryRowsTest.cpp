/*
 * Tests PaymentHistoryRows without a book, on records built by hand. The helpers build an invoice,
 * joined payment rows, bare links and payment headers. rowsFromLinks turns the joined rows into
 * history rows, and totals sums those rows against the invoice. applyLinkSaved and
 * applyLinkDeleted update an existing row array in place and report whether it changed. The two
 * shown helpers flatten rows and totals to text, so each case compares one list and one string,
 * and SCOPED_TRACE names the case that failed.
 */
#include "vouchers/PaymentHistoryRows.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

namespace {

// Parses Latin-1 text into a Decimal, so amounts in the cases can be written as literals such as
// "-500".
Decimal d(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// The invoice key is always "INV", which the links below point at. Empty invoiceType and invoiceNo
// make an ordinary invoice. "CN" with invoiceNo set to a payment's refNo makes a note, and that
// payment's row is kept out of the note's history.
Record invoice(const char* journal, const char* amount, const char* tax, const char* invoiceType = "",
               const char* invoiceNo = "")
{
    // Amounts are stored as the journal keeps them, so a payable invoice passes a negative amount
    // such as "-500".
    return Record{{"vouKey", "INV"},      {"vouJournalType", journal},  {"vouInvoiceType", invoiceType},
                  {"vouInvoiceNo", invoiceNo}, {"vouAmt", d(amount)}, {"vouAmtTax", d(tax)}};
}

// A payment's row joined with its link to the invoice.
Record paid(const char* key, const char* refNo, int day, const char* amount, const char* tax)
{
    // The date is always midnight UTC in March 2024, so the day argument alone decides the order:
    // a row of day 5 sorts before one of day 8.
    return Record{{"vouKey", key},
                  {"vouRefNo", refNo},
                  {"vouJournalType", "PA"},
                  {"vouTransDate", QDateTime(QDate(2024, 3, day), QTime(0, 0), Qt::UTC)},
                  {"vouAppAmt", d(amount)},
                  {"vouAppAmtTax", d(tax)}};
}

// A bare link with no refNo or date; applyLinkSaved gets those from the payment header passed
// beside it.
Record link(const char* paymentKey, const char* invoiceKey, const char* amount, const char* tax)
{
    return Record{{"vouKey", paymentKey}, {"vouInvoiceKey", invoiceKey}, {"vouAppAmt", d(amount)},
                  {"vouAppAmtTax", d(tax)}};
}

// The header of a saved payment, which gives the refNo and date of the row built from a link.
Record payment(const char* key, const char* refNo, int day)
{
    return Record{{"vouKey", key}, {"vouRefNo", refNo}, {"vouJournalType", "PA"},
                  {"vouTransDate", QDateTime(QDate(2024, 3, day), QTime(0, 0), Qt::UTC)}};
}

// "refNo amount tax total" per row.
QStringList shown(const Array& rows)
{
    QStringList out;
    for (const Value& item : rows) {
        const Record row = item.record();
        // vouAmount is the row's total. A receipt of 400 and 28 shows as "-400 -28 -428", negated
        // as the table shows it.
        out << QStringList{row.objectForKey("vouRefNo").text(), row.objectForKey("vouAppAmt").toDecimal().toString(),
                           row.objectForKey("vouAppAmtTax").toDecimal().toString(),
                           row.objectForKey("vouAmount").toDecimal().toString()}
                   .join(QLatin1Char(' '));
    }
    return out;
}

// "applied tax total | due tax total".
QString shown(const PaymentHistoryRows::Totals& sums)
{
    // Due is the invoice less what was applied. For 1000 plus 70 with 400 and 28 applied, this
    // gives "-400 -28 -428 | 600 42 642", since 1000-400=600, 70-28=42 and 1070-428=642.
    return QStringList{sums.applied.toString(), sums.appliedTax.toString(), sums.appliedTotal.toString(),
                       QStringLiteral("|"), sums.due.toString(), sums.dueTax.toString(), sums.dueTotal.toString()}
        .join(QLatin1Char(' '));
}

// joined is the input to rowsFromLinks; rows and totals are the expected text from the two shown
// helpers.
struct RowsCase {
    const char* name;
    Record invoice;
    Array joined;
    QStringList rows;
    const char* totals;
};

// Applied amounts show negative in both journals; what is due is the
// invoice as its window shows it, less what was applied.
TEST(PaymentHistoryRows, RowsAndTotalsOfAnInvoice)
{
    // The payable invoice of -500 with -300 applied shows 200 due, so applied amounts come out
    // negative in both journals. In the note case, P1's refNo matches the note's vouInvoiceNo, so
    // P1's row is dropped even though it applied -5. Only P2's -20 counts, which leaves 0 due.
    const std::vector<RowsCase> cases{
        {"a receivable invoice of 1,000 plus 70 with a receipt of 400 and 28",
         invoice("AR", "1000", "70"),
         Array{paid("P1", "R2403/0001", 10, "400", "28")},
         {"R2403/0001 -400 -28 -428"},
         "-400 -28 -428 | 600 42 642"},
        {"a payable invoice of 500, stored negative, paid with 300",
         invoice("AP", "-500", "0"),
         Array{paid("P1", "P2403/0001", 10, "-300", "0")},
         {"P2403/0001 -300 0 -300"},
         "-300 0 -300 | 200 0 200"},
        {"two receipts", invoice("AR", "100", "7"),
         Array{paid("P1", "R2403/0001", 5, "50", "0"), paid("P2", "R2403/0002", 9, "50", "7")},
         {"R2403/0001 -50 0 -50", "R2403/0002 -50 -7 -57"},
         "-100 -7 -107 | 0 0 0"},
        {"no payments", invoice("AR", "1000", "70"), Array{}, {}, "0 0 0 | 1000 70 1070"},
        {"a link of zero amounts is not listed", invoice("AR", "100", "0"),
         Array{paid("P1", "R2403/0001", 10, "0", "0")}, {}, "0 0 0 | 100 0 100"},
        {"a note lists the payments that applied it, not the one that made it",
         invoice("AP", "-20", "0", "CN", "R2403/0001"),
         Array{paid("P1", "R2403/0001", 10, "-5", "0"), paid("P2", "R2403/0002", 12, "-20", "0")},
         {"R2403/0002 -20 0 -20"},
         "-20 0 -20 | 0 0 0"},
    };
    for (const RowsCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Totals are taken from the rows returned, not from the joined input, so a dropped row
        // never counts toward them.
        const Array rows = PaymentHistoryRows::rowsFromLinks(item.invoice, item.joined);
        EXPECT_EQ(shown(rows), item.rows);
        EXPECT_EQ(shown(PaymentHistoryRows::totals(item.invoice, rows)), QString::fromLatin1(item.totals));
    }
}

// saved picks applyLinkSaved or applyLinkDeleted; changes is the expected return value. payment is
// an empty Record for a removal.
struct ChangeCase {
    const char* name;
    bool saved;
    Record link;
    Record payment; // for a saved link
    bool changes;
    QStringList rows;
};

// A link written or removed anywhere changes only the rows of its own
// invoice, re-sorted by date.
TEST(PaymentHistoryRows, FollowsLinksWrittenAndRemoved)
{
    // Links that carry "OTHER" as their invoice key belong to a different invoice and must leave
    // these rows alone.
    const Record shownInvoice = invoice("AR", "100", "0");
    // P0 of day 2 lands before days 5 and 8. The edited P2 keeps day 8 and takes 25 and 1, showing
    // "-25 -1 -26". P1 redated to day 20 moves below P2. A link of zero amounts returns false and
    // adds no row.
    const std::vector<ChangeCase> cases{
        {"a new payment of this invoice, dated first", true, link("P0", "INV", "30", "0"),
         payment("P0", "R2403/0009", 2), true,
         {"R2403/0009 -30 0 -30", "R2403/0001 -10 0 -10", "R2403/0002 -20 0 -20"}},
        {"a payment edited: its row takes the new amounts", true, link("P2", "INV", "25", "1"),
         payment("P2", "R2403/0002", 8), true, {"R2403/0001 -10 0 -10", "R2403/0002 -25 -1 -26"}},
        {"a payment redated after the others moves down", true, link("P1", "INV", "10", "0"),
         payment("P1", "R2403/0001", 20), true, {"R2403/0002 -20 0 -20", "R2403/0001 -10 0 -10"}},
        {"a link of another invoice", true, link("P9", "OTHER", "30", "0"), payment("P9", "R2403/0009", 2),
         false, {"R2403/0001 -10 0 -10", "R2403/0002 -20 0 -20"}},
        {"a link that applies nothing", true, link("P9", "INV", "0", "0"), payment("P9", "R2403/0009", 2),
         false, {"R2403/0001 -10 0 -10", "R2403/0002 -20 0 -20"}},
        {"a payment's link removed", false, link("P1", "INV", "10", "0"), Record(), true,
         {"R2403/0002 -20 0 -20"}},
        {"another invoice's link removed", false, link("P1", "OTHER", "10", "0"), Record(), false,
         {"R2403/0001 -10 0 -10", "R2403/0002 -20 0 -20"}},
    };
    for (const ChangeCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Rows are rebuilt for each case, so every case starts from P1 (day 5, 10) and P2 (day 8,
        // 20).
        Array rows = PaymentHistoryRows::rowsFromLinks(
            shownInvoice, Array{paid("P1", "R2403/0001", 5, "10", "0"), paid("P2", "R2403/0002", 8, "20", "0")});
        // The rows are checked whatever the return value, so a false return must leave them
        // exactly as they were.
        const bool changed = item.saved
                                 ? PaymentHistoryRows::applyLinkSaved(rows, shownInvoice, item.link, item.payment)
                                 : PaymentHistoryRows::applyLinkDeleted(rows, shownInvoice, item.link);
        EXPECT_EQ(changed, item.changes);
        EXPECT_EQ(shown(rows), item.rows);
    }
}

// The payment that made a note writes its zero link again at every save:
// the note's history does not take it in.
TEST(PaymentHistoryRows, TheNotesOwnPaymentStaysOut)
{
    // The note's vouInvoiceNo matches the refNo of P1's payment below, which makes P1 the payment
    // that made the note.
    const Record note = invoice("AP", "-20", "0", "CN", "R2403/0001");
    Array rows;
    // P1 writes a real -5 link, yet it is refused because its refNo is the note's invoice number.
    EXPECT_FALSE(PaymentHistoryRows::applyLinkSaved(rows, note, link("P1", "INV", "-5", "0"),
                                                    payment("P1", "R2403/0001", 10)));
    // From empty rows, P2's link adds the one row that is shown.
    EXPECT_TRUE(PaymentHistoryRows::applyLinkSaved(rows, note, link("P2", "INV", "-20", "0"),
                                                   payment("P2", "R2403/0002", 12)));
    EXPECT_EQ(shown(rows), QStringList{"R2403/0002 -20 0 -20"});
}

} // namespace
