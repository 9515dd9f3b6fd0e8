// Figures far wider than the windows were drawn for show whole: every amount
// of the default book a billion times over, and a voucher line of the
// largest amount a cell takes, typed as a user types it.

#include "FirstStart.h"

#include "book/OpenBook.h"
#include "datakit/RVDataModeller.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "support/TextRoom.h"
#include "vouchers/VoucherRecordController.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <functional>

namespace {

using platform::TabularView;
using quor::test::cellWidthToShow;
using quor::test::textRoom;

// The widest text a column shows among its rows.
QString widestFigure(const TabularView* view, const QString& identifier)
{
    // Widths are compared by horizontal advance in the view's own font, not by character count, so
    // a narrow "1" and a wide "0" weigh as drawn. The comparison is strict, so on a tie the first
    // row found is kept. An empty view returns an empty string.
    QString widest;
    for (int row = 0; row < view->numberOfRows(); ++row) {
        const QString text = view->stringValue(identifier, row);
        if (view->itemView()->fontMetrics().horizontalAdvance(text) >
            view->itemView()->fontMetrics().horizontalAdvance(widest))
            widest = text;
    }
    return widest;
}

class AmountWidths : public FirstStart {
protected:
    // Every amount of every voucher a billion times what it was.
    static void enlargeEveryAmount()
    {
        // The three updates multiply every stored amount column by 10^9 before any window opens,
        // so each report reads only enlarged figures. For example, a debit of 67,093.50 becomes
        // 67,093,500,000,000.00, the widest figure expected in the trial balance.
        const std::shared_ptr<RVDataModeller> book = OpenBook::dataModeller();
        book->execute(QStringLiteral("UPDATE act_v_details SET vouDebit = vouDebit * 1000000000, "
                                     "vouCredit = vouCredit * 1000000000"));
        book->execute(
            QStringLiteral("UPDATE act_vouchers SET vouAmt = vouAmt * 1000000000, "
                           "vouAmtTax = vouAmtTax * 1000000000, vouPaidAmtIn = vouPaidAmtIn * 1000000000, "
                           "vouPaidAmtOut = vouPaidAmtOut * 1000000000"));
        book->execute(QStringLiteral("UPDATE act_payments SET vouAppAmt = vouAppAmt * 1000000000, "
                                     "vouAppAmtTax = vouAppAmtTax * 1000000000"));
    }

    // The view of a window by its name.
    static TabularView* viewOf(platform::WindowController* window, const char* name)
    {
        // The dynamic_cast yields null when the named control is not a TabularView. The test's
        // assertion on the view then reports this case instead of dereferencing it.
        return dynamic_cast<TabularView*>(control<QAbstractItemView>(window, name));
    }
};

TEST_F(AmountWidths, EveryReportAndListShowsItsWidestFigureWhole)
{
    enlargeEveryAmount();
    // The aging report can open with an options sheet attached. When it does, its OK button is
    // clicked so the report fills before it is read, and the longer settle gives the list time to
    // load.
    const auto agingReport = [] {
        platform::WindowController* report = chosen("actionAgingReport");
        if (report && platform::Sheet::attachedSheet(report->window()))
            QTest::mouseClick(control<QAbstractButton>(report, "btnAcctSheetOK"), Qt::LeftButton);
        settle(500);
        return report;
    };
    // Each case holds a name for failure messages, how to open the window, which view and column
    // to read, and the widest figure that column must show. A negative figure is shown in
    // parentheses.
    const struct {
        const char* window;
        std::function<platform::WindowController*()> open;
        const char* view;
        const char* column;
        const char* widest;
    } cases[] = {
        {"trial balance", [] { return chosen("actionTrialBalance"); }, "acctOutlineView", "acctDebit",
         "67,093,500,000,000.00"},
        {"balance sheet", [] { return chosen("actionBalanceSheet"); }, "acctOutlineView", "acctBalance",
         "(49,743,500,000,000.00)"},
        {"aging report", agingReport, "tableListView", "sumDue", "(321,000,000,000.00)"},
        {"cash disbursements", [] { return chosen("actionCashDisbursements"); }, "tableListView", "vouAmount",
         "3,000,000,000,000.00"},
    };
    for (const auto& expected : cases) {
        platform::WindowController* window = expected.open();
        ASSERT_TRUE(window) << expected.window;
        settle();
        TabularView* view = viewOf(window, expected.view);
        ASSERT_TRUE(view) << expected.window;
        // The text is checked before the width, so the width check cannot pass on a figure that
        // was never enlarged or is formatted differently.
        const QString widest = widestFigure(view, QLatin1String(expected.column));
        EXPECT_EQ(widest.toStdString(), expected.widest) << expected.window;
        const std::optional<platform::TableColumn> column =
            view->tableColumnWithIdentifier(QLatin1String(expected.column));
        ASSERT_TRUE(column) << expected.window;
        // The column's width must reach what cellWidthToShow gives for the widest text, measured
        // against this view.
        EXPECT_GE(column->width, cellWidthToShow(view->itemView(), widest))
            << expected.window << " cuts \"" << widest.toStdString() << "\"";
    }
}

// The largest amount a cell takes, typed on a voucher's only debit line: the
// line's cell and the Totals field show it whole, and so does the credit
// total beside it.
TEST_F(AmountWidths, AVoucherEditorShowsTheLargestAmountWholeInItsLineAndTotals)
{
    // The query takes the first general-journal voucher with exactly one nonzero debit line,
    // ordered by key so every run picks the same voucher. With a single debit line, the debit
    // total must equal the amount typed below.
    const std::optional<Array> rows = OpenBook::dataModeller()->lookup(
        QStringLiteral("SELECT * FROM act_vouchers v WHERE `vouJournalType` = 'GE' AND (SELECT COUNT(*) FROM "
                       "act_v_details d "
                       "WHERE d.`vouKey` = v.`vouKey` AND d.`vouDebit` <> 0) = 1 ORDER BY `vouKey` LIMIT 1"));
    ASSERT_TRUE(rows && !rows->isEmpty());
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(rows->recordAt(0));
    ASSERT_TRUE(editor);
    editor->window()->activateWindow();
    settle();
    auto* lines = control<platform::TableView>(editor, "detailsTableView");
    ASSERT_TRUE(lines);
    int debitLine = -1;
    for (int row = 0; row < lines->numberOfRows() && debitLine < 0; ++row)
        if (lines->objectValue(QStringLiteral("vouDebit"), row).toString().toDouble() != 0)
            debitLine = row;
    ASSERT_GE(debitLine, 0);
    // logicalIndex maps the fifth shown position to its model column, so the cell edited is the
    // one drawn there even if columns were moved. The next line asserts that this position holds
    // vouDebit.
    const int debitColumn = lines->horizontalHeader()->logicalIndex(4);
    ASSERT_EQ(lines->tableColumns().value(4).identifier, "vouDebit");
    lines->selectRowIndexes({debitLine}, false);
    lines->setFocus();
    lines->setCurrentIndex(lines->model()->index(debitLine, debitColumn));
    // The first key both opens the cell's editor and enters the first digit. The typed remainder
    // makes thirteen nines and ".99", expected back as 9,999,999,999,999.99.
    QTest::keyClick(lines, Qt::Key_9); // starts the edit; the editor takes the rest
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("999999999999.99"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();

    const QString largest = QStringLiteral("9,999,999,999,999.99");
    EXPECT_EQ(lines->stringValue(QStringLiteral("vouDebit"), debitLine).toStdString(), largest.toStdString());
    EXPECT_GE(lines->tableColumnWithIdentifier(QStringLiteral("vouDebit"))->width,
              cellWidthToShow(lines, largest));
    // Both totals must have room for their text. Only the debit total's text is pinned, because
    // the credit total comes from the voucher's other lines.
    for (const char* name : {"ttlDebit", "ttlCredit"}) {
        const QLineEdit* total = control(editor, name);
        ASSERT_TRUE(total) << name;
        if (QLatin1String(name) == QLatin1String("ttlDebit"))
            EXPECT_EQ(total->text().toStdString(), largest.toStdString());
        // The room textRoom reports for a line edit must hold the text's advance in that field's
        // own font.
        EXPECT_GE(textRoom(total), total->fontMetrics().horizontalAdvance(total->text()))
            << name << " cuts \"" << total->text().toStdString() << "\"";
    }
}

} // namespace
