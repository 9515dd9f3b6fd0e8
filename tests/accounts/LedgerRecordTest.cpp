// The ledger window on a real book, headless: opened from a balance window's
// double-click and found again, the account's tree and figures with the lines
// of the selected row, sorting, a line opening its voucher, the live update
// by saved vouchers, accounts and cost centres, print and export.

#include "../platform/ui/UserActions.h"
#include "AccountBook.h"
#include "BalancesOracle.h"
#include "ReportWindowsSettled.h"
#include "accounts/AccountStore.h"
#include "accounts/LedgerLines.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/TransactionsController.h"
#include "accounts/TrialBalanceController.h"
#include "bench/generator/BookGenerator.h"
#include "book/VoucherNotifications.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"
#include "vouchers/VoucherRecordController.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

using namespace platform;
using namespace AccountKeys;

// Vouchers of the chart (lines as account debit/credit):
//   2023-12-20  "Before"     1110 50/0, 2100 0/50
//   2024-01-10  "Capital"    1110 500/0, 2100 0/500
//   2024-01-15  "Deposit"    1120 200/0, 1110 0/200
//   2024-01-20  "Equipment"  1200 300/0, 1120 0/300
class LedgerWindow : public AccountBook {
protected:
    void SetUp() override
    {
        AccountBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The December 2023 voucher falls before the January 2024 period the tests open, so it
        // shows only as a 50.00 opening balance on 1000 and 1110, never as a line.
        voucher(QDate(2023, 12, 20), "Before", {{"1110", "50", "0"}, {"2100", "0", "50"}});
        voucher(QDate(2024, 1, 10), "Capital", {{"1110", "500", "0"}, {"2100", "0", "500"}});
        voucher(QDate(2024, 1, 15), "Deposit", {{"1120", "200", "0"}, {"1110", "0", "200"}});
        voucher(QDate(2024, 1, 20), "Equipment", {{"1200", "300", "0"}, {"1120", "0", "300"}});
    }

    // Every window is closed and its deferred deletion delivered before the base book is torn
    // down, so no ledger outlives the data it reads.
    void TearDown() override
    {
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountBook::TearDown();
    }

    // Opens the ledger, or finds an already open one, for January 2024 alone with equity transfers
    // hidden. It waits for the asynchronous reads to settle so callers see final figures and
    // lines.
    LedgerRecordController* open(const QString& code, const QString& costCentre = QStringLiteral("ALL"))
    {
        LedgerRecordController* ledger =
            LedgerRecordController::showLedger(code, costCentre, QStringLiteral("202401"), QStringLiteral("202401"), false);
        quor::test::settleReportWindows();
        return ledger;
    }

    // Only visible rows are listed, so the children of a collapsed row are missing from the
    // result.
    static QStringList outlineCodes(LedgerRecordController* ledger)
    {
        QStringList codes;
        for (int row = 0; row < ledger->acctOutlineView->numberOfRows(); ++row)
            codes << ledger->acctOutlineView->itemAtRow(row)->objectForKey(acctCode).toString();
        return codes;
    }

    // Selects only among visible rows, so a code under a collapsed row fails the test. It then
    // settles so the lines of the new selection have been read before returning.
    static void selectAccount(LedgerRecordController* ledger, const QString& code)
    {
        OutlineView* outline = ledger->acctOutlineView;
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            if (outline->itemAtRow(row)->objectForKey(acctCode).toString() == code) {
                outline->selectRowIndexes({row}, false);
                quor::test::settleReportWindows();
                return;
            }
        }
        ADD_FAILURE() << "no row " << code.toStdString();
    }

    // "<description> <debit>/<credit>" of each line as the table shows it.
    static QStringList shownLines(LedgerRecordController* ledger)
    {
        TableView* table = ledger->transactionsController()->transactionsTableView;
        QStringList lines;
        for (int row = 0; row < table->numberOfRows(); ++row)
            lines << QStringLiteral("%1 %2/%3")
                         .arg(table->stringValue("vouDescription", row), table->stringValue("vouDebit", row),
                              table->stringValue("vouCredit", row));
        return lines;
    }

    // Uses the same text format as shownLines; it gives an empty string when no line is selected.
    static QString selectedLine(LedgerRecordController* ledger)
    {
        TableView* table = ledger->transactionsController()->transactionsTableView;
        const int row = table->selectedRow();
        return row < 0 ? QString()
                       : QStringLiteral("%1 %2/%3")
                             .arg(table->stringValue("vouDescription", row), table->stringValue("vouDebit", row),
                                  table->stringValue("vouCredit", row));
    }

    static QString figure(LedgerRecordController* ledger, int row, const QString& key)
    {
        return ledger->acctOutlineView->stringValue(key, row);
    }

    // Looks the label up by object name anywhere in the ledger's window and expects it to exist.
    static QString label(LedgerRecordController* ledger, const char* name)
    {
        return ledger->window()->findChild<QLabel*>(QLatin1String(name))->text();
    }
};

TEST_P(LedgerWindow, OpensFromABalanceWindowsDoubleClickAndIsFoundAgain)
{
    auto* balances = new TrialBalanceController(QStringLiteral("AccountBrowserTestWindow"));
    balances->setPeriod(QStringLiteral("202401"), QStringLiteral("202401"));
    balances->setCostCentre1(QStringLiteral("ALL"));
    balances->showWindow();
    // The balance window searches asynchronously, so the test settles until none is pending; only
    // then does row 0 hold account 1000.
    while (balances->pendingSearches() > 0)
        quor::test::settleReportWindows();
    balances->acctOutlineView->selectRowIndexes({0}, false);
    balances->handleDoubleClick();
    quor::test::settleReportWindows();

    // The registry finds a window by its title, which carries the code, the first period and the
    // cost centre.
    auto* ledger = qobject_cast<LedgerRecordController*>(WindowRegistry::find("Acct 1000 (202401) (ALL)"));
    ASSERT_NE(ledger, nullptr) << WindowRegistry::titles().join(" | ").toStdString();
    EXPECT_EQ(ledger->missingOutlets(), QStringList());
    EXPECT_EQ(ledger->missingActions(), QStringList());
    EXPECT_EQ(ledger->transactionsController()->missingOutlets(), QStringList());
    EXPECT_EQ(ledger->reportName(), "Ledger Record");
    const int windows = int(WindowRegistry::windows().size());
    // A second double-click on the same row adds no window; the existing ledger comes first in the
    // registry again.
    balances->handleDoubleClick();
    EXPECT_EQ(WindowRegistry::windows().size(), windows);
    EXPECT_EQ(WindowRegistry::windows().value(0), ledger);

    // The account on top, opened, with its figures; its lines and those of
    // every account below it, by date.
    EXPECT_EQ(outlineCodes(ledger), (QStringList{"1000", "1100", "1200"}));
    // Worked figures for January 2024: opening 50 from "Before"; debit 500 + 200 + 300 = 1,000;
    // credit 200 + 300 = 500; closing 50 + 1,000 - 500 = 550.
    EXPECT_EQ(figure(ledger, 0, "acctOpeningBalance"), "50.00");
    EXPECT_EQ(figure(ledger, 0, "acctDebit"), "1,000.00");
    EXPECT_EQ(figure(ledger, 0, "acctCredit"), "500.00");
    EXPECT_EQ(figure(ledger, 0, "acctClosingBalance"), "550.00");
    EXPECT_EQ(label(ledger, "selectedAccount"), "1000 Assets");
    // The lines of 1110, 1120 and 1200 all appear. "Before" is absent because it lies outside the
    // period. The line totals equal the top row's debit and credit.
    EXPECT_EQ(shownLines(ledger), (QStringList{"Capital 500.00/0.00", "Deposit 200.00/0.00", "Deposit 0.00/200.00",
                                               "Equipment 300.00/0.00", "Equipment 0.00/300.00"}));
    EXPECT_EQ(label(ledger, "noOfRowsText"), "5 rows displayed");
    EXPECT_EQ(label(ledger, "transTotalDebit"), "1,000.00");
    EXPECT_EQ(label(ledger, "transTotalCredit"), "500.00");

    // The ledger's own double-click opens a sub-account's ledger.
    selectAccount(ledger, "1200");
    ledger->handleDoubleClick();
    EXPECT_NE(WindowRegistry::find("Acct 1200 (202401) (ALL)"), nullptr);
}

// The totals stand under the Debit and Credit columns of the lines, "Totals"
// ending where the description does, and follow a column widened.
TEST_P(LedgerWindow, TheTotalsStandUnderTheirColumns)
{
    LedgerRecordController* ledger = open(QStringLiteral("1000"));
    ASSERT_NE(ledger, nullptr);
    TransactionsController* lines = ledger->transactionsController();
    TableView* table = lines->transactionsTableView;
    QWidget* window = ledger->window();
    // Column and label edges are both mapped into window coordinates so they can be compared even
    // though they live in different widgets.
    const auto column = [&](const char* identifier) {
        const QRect frame = table->frameOfColumn(QLatin1String(identifier));
        const int left = table->viewport()->mapTo(window, frame.topLeft()).x();
        return std::pair(left, left + frame.width());
    };
    const auto label = [&](QLabel* shown) {
        const int left = shown->mapTo(window, QPoint(0, 0)).x();
        return std::pair(left, left + shown->width());
    };
    // A width of 0 checks the first layout. 200 widens the first visible column, which shifts
    // Debit and Credit right, and the labels must move with them.
    for (const int width : {0, 200}) {
        if (width)
            table->horizontalHeader()->resizeSection(table->horizontalHeader()->logicalIndex(0), width);
        quor::test::settleReportWindows();
        EXPECT_EQ(lines->transTotalDebit->text(), "1,000.00");
        EXPECT_EQ(label(lines->transTotalDebit), column("vouDebit")) << width;
        EXPECT_EQ(label(lines->transTotalCredit), column("vouCredit")) << width;
        EXPECT_EQ(label(lines->totalsLabel).second, column("vouDescription").second) << width;
    }
}

TEST_P(LedgerWindow, ShowsTheSelectedRowsLinesSortsAndOpensALine)
{
    LedgerRecordController* ledger = open("1000");
    ASSERT_NE(ledger, nullptr);
    selectAccount(ledger, "1100");
    EXPECT_EQ(label(ledger, "selectedAccount"), "1100 Current Assets");
    // For 1100: Capital's debit on 1110, both Deposit lines (1120 debit, 1110 credit) and only
    // Equipment's credit on 1120. Its 1200 debit lies outside 1100.
    EXPECT_EQ(shownLines(ledger), (QStringList{"Capital 500.00/0.00", "Deposit 200.00/0.00", "Deposit 0.00/200.00",
                                               "Equipment 0.00/300.00"}));
    EXPECT_EQ(label(ledger, "noOfRowsText"), "4 rows displayed");

    // The selected line stays selected, not the first line of its voucher.
    TableView* table = ledger->transactionsController()->transactionsTableView;
    // Row 1 is "Deposit 200.00/0.00". Its sibling line of the same voucher must not take the
    // selection when sorting moves rows.
    table->selectRowIndexes({1}, false);
    // Ascending by debit puts the two zero-debit lines first, then 200 and then 500.
    table->setSortDescriptors({{"vouDebit", true}});
    EXPECT_EQ(shownLines(ledger), (QStringList{"Deposit 0.00/200.00", "Equipment 0.00/300.00", "Deposit 200.00/0.00",
                                               "Capital 500.00/0.00"}));
    EXPECT_EQ(selectedLine(ledger), "Deposit 200.00/0.00");

    // A flat search stays within the ledger's account.
    ledger->doSearch(QStringLiteral("a"), QStringLiteral("Chart of Accounts"));
    quor::test::settleReportWindows();
    // The search drops 1000 and 1200. The selection stays on 1100 because that row is still in the
    // result.
    EXPECT_EQ(outlineCodes(ledger), (QStringList{"1100", "1110", "1120"}));
    EXPECT_EQ(label(ledger, "selectedAccount"), "1100 Current Assets");
    ledger->doSearch(QStringLiteral("nothing like it"), QStringLiteral("Chart of Accounts"));
    quor::test::settleReportWindows();
    // With no match there is no selected account, and the lines are cleared to zero rows.
    EXPECT_EQ(label(ledger, "selectedAccount"), "");
    EXPECT_EQ(label(ledger, "noOfRowsText"), "0 rows displayed");

    // An empty search restores the tree before a line is double-clicked.
    ledger->doSearch(QString(), QStringLiteral("Chart of Accounts"));
    quor::test::settleReportWindows();
    table->selectRowIndexes({3}, false);
    ledger->transactionsController()->handleDoubleClick();
    quor::test::settleReportWindows();
    // The voucher editor is expected as the first window in the registry, and its title is derived
    // from the very line record at row 3.
    auto* editor = qobject_cast<VoucherRecordController*>(WindowRegistry::windows().value(0));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowNibName(), "VoucherRecord");
    EXPECT_EQ(editor->title(), VoucherRecordController::windowTitleForRootObject(
                                   ledger->transactionsController()->transactions().recordAt(3)));
}

TEST_P(LedgerWindow, FollowsVouchersSavedOnItsAccounts)
{
    LedgerRecordController* ledger = open("1000");
    ASSERT_NE(ledger, nullptr);
    // Row 1 is 1100, collapsed when the ledger opens. Expanding it makes 1120 visible so it can be
    // selected.
    ledger->acctOutlineView->expandItem(ledger->acctOutlineView->itemAtRow(1).value());
    selectAccount(ledger, "1120");
    EXPECT_EQ(shownLines(ledger), (QStringList{"Deposit 200.00/0.00", "Equipment 0.00/300.00"}));

    // A line on the selected sub-account: the top row is recomputed, and the
    // selected row inside it shows its lines again.
    voucher(QDate(2024, 1, 25), "Fees", {{"1120", "0", "15"}, {"5110", "15", "0"}});
    // The test posts the saved-voucher notification itself, carrying the voucher's month and the
    // account codes of its lines.
    center().post(VoucherNotifications::voucherDetailSaved,
                  QVariant::fromValue(Record{{"vouYearMonth", "202401"}, {"vouAcctCodes", Array{"1120", "5110"}}}));
    quor::test::settleReportWindows();
    EXPECT_EQ(shownLines(ledger),
              (QStringList{"Deposit 200.00/0.00", "Equipment 0.00/300.00", "Fees 0.00/15.00"}));
    // Fees credits 1120 by 15, so 1000's credit becomes 500 + 15 = 515. Its debit on 5110 lies
    // outside 1000's tree.
    EXPECT_EQ(figure(ledger, 0, "acctCredit"), "515.00");
    EXPECT_EQ(label(ledger, "selectedAccount"), "1120 Bank");

    // A month before the period changes the opening balance.
    voucher(QDate(2023, 11, 5), "Older", {{"1200", "30", "0"}, {"2100", "0", "30"}});
    center().post(VoucherNotifications::voucherDetailSaved,
                  QVariant::fromValue(Record{{"vouYearMonth", "202311"}, {"vouAcctCodes", Array{"1200", "2100"}}}));
    quor::test::settleReportWindows();
    // November 2023 precedes the period, so 1200's debit of 30 raises the opening balance from 50
    // to 80.
    EXPECT_EQ(figure(ledger, 0, "acctOpeningBalance"), "80.00");
    // A month after it changes nothing.
    voucher(QDate(2024, 2, 5), "Later", {{"1200", "70", "0"}, {"2100", "0", "70"}});
    center().post(VoucherNotifications::voucherDetailSaved,
                  QVariant::fromValue(Record{{"vouYearMonth", "202402"}, {"vouAcctCodes", Array{"1200"}}}));
    quor::test::settleReportWindows();
    // February 2024 is after the period, so the debit stays at 1,000.00.
    EXPECT_EQ(figure(ledger, 0, "acctDebit"), "1,000.00");
}

// The lines shown follow a voucher saved through its editor at once: amounts,
// totals and description, also after a click on the empty part of the
// account outline has left no row selected (the lines stay as they were).
TEST_P(LedgerWindow, TheLinesShownFollowAVoucherSavedInItsEditor)
{
    LedgerRecordController* ledger = open("1120");
    ASSERT_NE(ledger, nullptr);
    OutlineView* outline = ledger->acctOutlineView;
    const QRect lastRow = outline->frameOfCellAtColumn(0, outline->numberOfRows() - 1);
    // The click lands 40 pixels below the last row's frame, in the empty part of the viewport,
    // which clears the outline selection.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, QPoint(lastRow.center().x(), lastRow.bottom() + 40));
    quor::test::settleReportWindows();
    EXPECT_EQ(outline->selectedRow(), -1);
    EXPECT_EQ(shownLines(ledger), (QStringList{"Deposit 200.00/0.00", "Equipment 0.00/300.00"}));

    TransactionsController* lines = ledger->transactionsController();
    // The editor is found as the one window that was not open before the double-click.
    const QList<WindowController*> before = WindowRegistry::windows();
    useractions::doubleClickCell(lines->transactionsTableView, 0, 0);
    VoucherRecordController* editor = nullptr;
    for (WindowController* window : WindowRegistry::windows())
        if (!before.contains(window))
            editor = qobject_cast<VoucherRecordController*>(window);
    ASSERT_NE(editor, nullptr);
    QWidget* edited = editor->window();
    auto* amounts = edited->findChild<TableView*>("detailsTableView");
    // Writes through the table model with EditRole, as an edit would. The column is found by its
    // identifier rather than by position.
    const auto type = [amounts](int row, const QString& identifier, const QString& text) {
        const QList<TableColumn> columns = amounts->tableColumns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == identifier)
                amounts->model()->setData(amounts->model()->index(row, column), text, Qt::EditRole);
    };
    // Both lines change to 250, so the voucher stays balanced.
    type(0, "vouDebit", "250");
    type(1, "vouCredit", "250");
    auto* description = edited->findChild<QLineEdit*>("vouDescription");
    description->setText("Deposit again");
    // setText alone does not emit editingFinished, so the signal is emitted by hand for the editor
    // to take the new description.
    emit description->editingFinished();
    quor::test::settleReportWindows();
    edited->findChild<QPushButton*>("btnSave")->click();
    quor::test::settleReportWindows();
    // A successful save closes the editor.
    EXPECT_FALSE(WindowRegistry::windows().contains(editor));

    // Only the Deposit line debits 1120, so its debit is now 250. The credit of 300 from Equipment
    // is unchanged.
    EXPECT_EQ(figure(ledger, 0, "acctDebit"), "250.00");
    EXPECT_EQ(shownLines(ledger), (QStringList{"Deposit again 250.00/0.00", "Equipment 0.00/300.00"}));
    EXPECT_EQ(label(ledger, "transTotalDebit"), "250.00");
    EXPECT_EQ(label(ledger, "transTotalCredit"), "300.00");
    EXPECT_EQ(label(ledger, "noOfRowsText"), "2 rows displayed");
    EXPECT_EQ(label(ledger, "selectedAccount"), "1120 Bank");
}

TEST_P(LedgerWindow, FollowsItsAccountAndClosesWhenItIsDeleted)
{
    LedgerRecordController* ledger = open("1100");
    ASSERT_NE(ledger, nullptr);
    AccountStore maintenance;
    QString error;

    // A new sub-account joins the tree and is selected.
    Record added = AccountStore::newAccountSeed(stored("1100"));
    added.setObject(QStringLiteral("1130"), acctCode);
    added.setObject(QStringLiteral("Petty Cash"), acctTitle);
    ASSERT_EQ(maintenance.saveAccount(added, true, &error), AccountStore::saved) << error.toStdString();
    quor::test::settleReportWindows();
    EXPECT_EQ(outlineCodes(ledger), (QStringList{"1100", "1110", "1120", "1130"}));
    EXPECT_EQ(label(ledger, "selectedAccount"), "1130 Petty Cash");
    // 1130 has no vouchers, so selecting it shows zero lines.
    EXPECT_EQ(label(ledger, "noOfRowsText"), "0 rows displayed");

    // A new code and title of the ledger's own account: the top row and the
    // title follow, the figures stay; account text shows as it is.
    ASSERT_EQ(
        maintenance.saveAccount(edited("1100", {{acctCode, "1101"}, {acctTitle, "<b>x</b>"}}), true, &error),
        AccountStore::saved)
        << error.toStdString();
    quor::test::settleReportWindows();
    // The title follows the renamed code. The debit stays at 500 + 200 = 700 because renaming
    // moves no lines.
    EXPECT_EQ(ledger->title(), "Acct 1101 (202401) (ALL)");
    EXPECT_EQ(figure(ledger, 0, "acctTitle"), "<b>x</b>");
    EXPECT_EQ(figure(ledger, 0, "acctDebit"), "700.00");
    selectAccount(ledger, "1101");
    auto* selected = ledger->window()->findChild<QLabel*>("selectedAccount");
    EXPECT_EQ(selected->text(), "1101 <b>x</b>");
    // Plain text format makes the markup in the title show literally instead of being rendered.
    EXPECT_EQ(selected->textFormat(), Qt::PlainText);
    // Opening the new code finds the same window again, because lookup goes by the title built
    // from the new code.
    EXPECT_EQ(open("1101"), ledger);

    // The QPointer becomes null once the window is destroyed, which happens only after deferred
    // deletes are delivered.
    QPointer<QWidget> window = ledger->window();
    center().post(AccountNotifications::accountDeletedCloseAccountWindow, QVariant::fromValue(stored("1101")));
    quor::test::settleReportWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_P(LedgerWindow, FollowsARenamedCostCentre)
{
    LedgerRecordController* ledger = open("1000", QStringLiteral("CC1"));
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->title(), "Acct 1000 (202401) (CC1)");
    // The notification carries the old and new cost centre records. Both the title and the filter
    // of the lines switch to the new code.
    center().post(AccountNotifications::costCentreSaved,
                  QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(Record{{"code", "CC1"}})},
                              {AccountNotifications::newObject, QVariant::fromValue(Record{{"code", "CC2"}})}});
    quor::test::settleReportWindows();
    EXPECT_EQ(ledger->title(), "Acct 1000 (202401) (CC2)");
    EXPECT_EQ(ledger->transactionsController()->filter().costCentre, "CC2");
    QPointer<QWidget> window = ledger->window();
    // A notification with an old object but no new one closes the ledger.
    center().post(AccountNotifications::costCentreSaved,
                  QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(Record{{"code", "CC2"}})}});
    quor::test::settleReportWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_P(LedgerWindow, ShowsAFailedReadOfLinesInsteadOfZeros)
{
    LedgerRecordController* ledger = open("1000");
    ASSERT_NE(ledger, nullptr);
    // Dropping the detail table makes the next read of lines fail.
    book_->execute("DROP TABLE act_v_details");
    // Selecting 1200 triggers that read. The failure must show as a message with empty counts and
    // totals, not as zero figures.
    selectAccount(ledger, "1200");
    EXPECT_TRUE(label(ledger, "message").startsWith("The transactions could not be read: "))
        << label(ledger, "message").toStdString();
    EXPECT_EQ(label(ledger, "noOfRowsText"), "");
    EXPECT_EQ(label(ledger, "transTotalDebit"), "");
    EXPECT_EQ(shownLines(ledger), QStringList());
}

TEST_P(LedgerWindow, PrintsAndExportsTheLines)
{
    LedgerRecordController* ledger = open("1100");
    ASSERT_NE(ledger, nullptr);
    quor::test::TempDir folder;

    const QString pdf = folder.filePath("ledger.pdf");
    // The print button is clicked inside the helper, which gives back the text of the printed PDF.
    const QString printed = quor::test::printedText(
        pdf, [ledger] { ledger->window()->findChild<QPushButton*>("btnPrint")->click(); });
    EXPECT_TRUE(printed.contains("Transactions for the Period 202401 Under Account: 1100 Current Assets"))
        << printed.toStdString();
    // The regular expression allows any whitespace between "Total" and 1100's totals of 700 and
    // 500.
    EXPECT_TRUE(printed.contains(QRegularExpression("Total\\s+700\\.00\\s+500\\.00"))) << printed.toStdString();

    QStringList proposed;
    // The responder answers the save panel instead of a user. It records the proposed file name,
    // points the panel at the temporary folder, renames the file and confirms.
    TestResponder<SavePanel> saver([&](SavePanel& shown) {
        proposed << shown.nameFieldStringValue();
        shown.setDirectory(folder.path());
        shown.setNameFieldStringValue(QStringLiteral("ledger.csv"));
        return int(SavePanel::OK);
    });
    // With both boxes checked, the file gets a header row of field names and a trailing totals
    // row.
    ledger->window()->findChild<QCheckBox*>("exportFieldNames")->setChecked(true);
    ledger->window()->findChild<QCheckBox*>("exportTotals")->setChecked(true);
    ledger->window()->findChild<QPushButton*>("btnExport")->click();
    quor::test::settleReportWindows();
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_TRUE(proposed.at(0).startsWith("Transactions under Account 1100 Current Assets-"))
        << proposed.at(0).toStdString();
    QFile file(folder.filePath("ledger.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TableView* table = ledger->transactionsController()->transactionsTableView;
    // Dates and references are read from the table because the book assigns the references. Rows 1
    // and 2 share the Deposit voucher, so %3 and %4 serve both lines.
    const auto date = [table](int row) { return table->stringValue("vouTransDate", row); };
    const auto ref = [table](int row) { return table->stringValue("vouRefNo", row); };
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("\"Date\",\"Reference\",\"Journal\",\"Description\",\"Debit\",\"Credit\"\n"
                             "\"%1\",\"%2\",\"GE\",\"Capital\",\"500.00\",\"0.00\"\n"
                             "\"%3\",\"%4\",\"GE\",\"Deposit\",\"200.00\",\"0.00\"\n"
                             "\"%3\",\"%4\",\"GE\",\"Deposit\",\"0.00\",\"200.00\"\n"
                             "\"%5\",\"%6\",\"GE\",\"Equipment\",\"0.00\",\"300.00\"\n"
                             "\"\",\"\",\"\",\"Total\",\"700.00\",\"500.00\"\n"
                             "\n")
                  .arg(date(0), ref(0), date(1), ref(1), date(3), ref(3)));
}

// Each test runs once for every database type the test book offers, named by that type.
INSTANTIATE_TEST_SUITE_P(BackEnds, LedgerWindow, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

// The ledger of a header with more accounts below it than the account index
// serves, on a generated book of 500 accounts: each row's figures are those
// of the per-account computation, and the lines those read one account at a
// time, none missing, none added, in date, voucher and line order.
class LargeHeaderLedger : public DelegateBook {
protected:
    void SetUp() override
    {
        DelegateBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The small shape is enlarged to 500 accounts and 4,000 lines so that a header can have
        // more descendants than the account index serves.
        quor::bench::BookShape shape = quor::bench::BookShape::small();
        shape.accounts = 500;
        shape.lines = 4000;
        generator_ = std::make_unique<quor::bench::BookGenerator>(book_->modeller(), shape);
        QString error;
        ASSERT_TRUE(generator_->generate(&error)) << error.toStdString();
        // The company record becomes the root object of the launcher's book before any window
        // opens.
        launcher_->book().setRootObject(book_->lookup("SELECT * FROM act_company").recordAt(0));
    }

    void TearDown() override
    {
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DelegateBook::TearDown();
    }

    // Both the shown lines and the independently read lines pass through this text, so they
    // compare in one format.
    static QString lineText(const Record& line)
    {
        return QStringLiteral("%1 %2 %3 %4/%5")
            .arg(line.objectForKey("vouTransDate").date().toString("yyyy-MM-dd"),
                 line.objectForKey("vouRefNo").toString(), line.objectForKey("vouDescription").toString(),
                 line.objectForKey("vouDebit").toDecimal().toString(),
                 line.objectForKey("vouCredit").toDecimal().toString());
    }

    // The lines of the period read with one statement per account, then
    // ordered by date, voucher and line.
    QStringList linesOneAccountAtATime(const QStringList& codes, const BalancePeriod& period)
    {
        // Values are quoted for the book's database type before going into the statement text.
        const auto q = [this](const QString& text) {
            return RVDataModeller::quotedStringForObject(text, book_->databaseType());
        };
        // Tuples sort by date, then voucher key as text, then line sequence. The text comes last
        // and only breaks remaining ties.
        std::vector<std::tuple<QDateTime, QString, qint64, QString>> lines;
        for (const QString& code : codes) {
            QString sql =
                QStringLiteral("SELECT v.`vouTransDate`, v.`vouRefNo`, v.`vouDescription`, d.`vouDebit`, "
                               "d.`vouCredit`, d.`vouKey`, d.`vouSequenceNo` FROM act_v_details AS d "
                               "JOIN act_vouchers AS v ON v.`vouKey`=d.`vouKey` WHERE d.`vouAcctCode`=%1 "
                               "AND v.`vouYearMonth`>=%2 AND v.`vouYearMonth`<=%3")
                    .arg(q(code), q(period.periodFrom), q(period.periodTo));
            // "ALL" means no cost centre filter. Hidden equity transfers exclude vouchers of type
            // 'S'.
            if (period.costCentre != QLatin1String("ALL"))
                sql += QStringLiteral(" AND d.`vouCostCentre1`=") + q(period.costCentre);
            if (!period.showEquityTransfers)
                sql += QStringLiteral(" AND v.`vouType`<>'S'");
            for (const Value& value : book_->lookup(sql)) {
                const Record line = value.record();
                lines.emplace_back(line.objectForKey("vouTransDate").date(),
                                   line.objectForKey("vouKey").toString(),
                                   line.objectForKey("vouSequenceNo").toInteger(), lineText(line));
            }
        }
        std::sort(lines.begin(), lines.end());
        QStringList texts;
        for (const auto& line : lines)
            texts << std::get<3>(line);
        return texts;
    }

    std::unique_ptr<quor::bench::BookGenerator> generator_;
};

TEST_P(LargeHeaderLedger, ShowsTheFiguresAndLinesOfEveryAccountBelowIt)
{
    // One case covers all of 2021 for every centre without transfers. The other covers the last
    // quarter of 2020 for centre C1 with transfers included.
    const QString header = generator_->largeHeader();
    const struct {
        const char* name;
        BalancePeriod period;
    } cases[] = {
        {"a year", {"202101", "202112", "ALL", false}},
        {"a year-end quarter of centre C1, transfers shown", {"202010", "202012", "C1", true}},
    };
    for (const auto& c : cases) {
        LedgerRecordController* ledger =
            LedgerRecordController::showLedger(header, c.period.costCentre, c.period.periodFrom,
                                               c.period.periodTo, c.period.showEquityTransfers);
        quor::test::settleReportWindows();
        ASSERT_NE(ledger, nullptr) << c.name;

        // The header's stored record is filled in place by the oracle's per-account computation
        // and serves as the expected tree.
        Record expected =
            book_->lookup("SELECT * FROM act_accounts WHERE `acctCode`='" + header + "'").recordAt(0);
        quor::test::Oracle(book_->modeller(), c.period, QString()).compute(expected);
        const QStringList codes = LedgerLines::codesOfAccount(expected, true);
        // The case only tests what it claims if the header really exceeds the index limit.
        ASSERT_GT(codes.size(), BalancesEngine::indexedAccountLimit);
        quor::test::expectSameTree(ledger->subObjects(), Array{expected}, c.name);

        QStringList shown;
        for (const Value& line : ledger->transactionsController()->transactions())
            shown << lineText(line.record());
        const QStringList read = linesOneAccountAtATime(codes, c.period);
        // Guards against passing by comparing two empty lists. The comparison below also checks
        // the order of the lines.
        EXPECT_FALSE(read.isEmpty()) << c.name;
        EXPECT_EQ(shown, read) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, LargeHeaderLedger,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
