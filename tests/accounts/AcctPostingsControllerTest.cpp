/*
 * Tests the account postings pane inside a plain window, once for each database type the test book
 * supports. Each test shows an account's months, which the pane computes in the background; settle
 * waits for those computations and for any report windows. Helpers from PostingsBook supply the
 * book, stored accounts, vouchers, settings, the notification center and the list of budget
 * notices heard. The tests check which voucher, budget, account and cost-centre notices make the
 * pane recompute, how it drops stale results, and the budget sheet, print, export and ledger
 * double-click.
 */
#include "PostingsBook.h"
#include "ReportWindowsSettled.h"

#include "accounts/AcctPostingsController.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/TransactionsController.h"
#include "book/SettingKeys.h"
#include "platform/core/MainThread.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/InterceptedDriver.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <memory>

using platform::TestResponder;
using quor::test::InterceptedDriver;

namespace {

// The postings pane in a plain test window titled like an account window.
class PostingsWindow : public PostingsBook {
protected:
    // Stops early when the base fixture skipped or failed, so no pane is built without a book. The
    // window's title is used by print and export, whichever account is shown.
    void SetUp() override
    {
        PostingsBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window_ = std::make_unique<QWidget>();
        window_->setWindowTitle("5000 Expenses");
        window_->resize(900, 500);
        controller_ = new AcctPostingsController(window_.get(), window_.get());
        window_->show();
    }

    // The window goes before the base fixture tears down its book.
    void TearDown() override
    {
        window_.reset();
        PostingsBook::TearDown();
    }

    // First waits until no computation is pending, then until report windows have settled.
    void settle()
    {
        platform::MainThread::processUntil([this] { return controller_->pendingComputations() == 0; });
        quor::test::settleReportWindows();
    }

    // breakdown asks for one row per cost centre instead of one ALL row per month.
    void show(const QString& code, bool breakdown = false)
    {
        controller_->showPostings(stored(code), breakdown, false);
        settle();
    }

    // Each month as text: month, cost centre, opening balance, debit, credit, closing balance,
    // budget, difference.
    QStringList shown() { return postingTexts(controller_->postings()); }

    // Posts only the notice of a saved voucher in 202502 with those account codes; nothing is
    // written, so tests see just whether the pane chooses to recompute.
    void postVoucherLines(const QStringList& codes)
    {
        Array array;
        for (const QString& code : codes)
            array.append(code);
        center().post(VoucherNotifications::voucherDetailSaved,
                      QVariant::fromValue(Record{{VoucherNotifications::yearMonth, "202502"},
                                                 {VoucherNotifications::accountCodes, array}}));
    }

    bool sheetIsUp() const { return platform::Sheet::attachedSheet(window_.get()) == controller_->budgetSheet; }

    // Joined in this order: year from, month from, year to, month to, cost centre, amount,
    // currency, matching the expected strings.
    QString sheetFields() const
    {
        return QStringList{controller_->budgetSheetYearFrom->currentText(),
                           controller_->budgetSheetMonthFrom->currentText(),
                           controller_->budgetSheetYearTo->currentText(),
                           controller_->budgetSheetMonthTo->currentText(),
                           controller_->budgetSheetCostCentre->currentText(),
                           controller_->budgetSheetBudgetAmount->text(), controller_->budgetSheetCurrency->text()}
            .join(QLatin1Char('|'));
    }

    // Deselects first so a row left selected by an earlier case does not carry over.
    void selectMonth(const QString& month)
    {
        controller_->postingsTableView->deselectAll();
        for (int row = 0; row < controller_->postings().count(); ++row)
            if (controller_->postings().recordAt(row).objectForKey(MonthlyPostings::yearMonthKey).toString() == month)
                controller_->postingsTableView->selectRowIndexes({row}, false);
    }

    std::unique_ptr<QWidget> window_;
    AcctPostingsController* controller_ = nullptr;
};

TEST_P(PostingsWindow, ThePaneHasEveryControlItNames)
{
    EXPECT_EQ(controller_->missingOutlets(), QStringList());
    EXPECT_EQ(controller_->missingActions(), QStringList());
    EXPECT_FALSE(controller_->btnExpandAll->isChecked());
    EXPECT_FALSE(controller_->budgetSheet->isVisible());
}

TEST_P(PostingsWindow, TheMonthsAreComputedInTheBackgroundAndTheBoxBreaksThemDown)
{
    book_->addCostCentre("A", "Centre A");
    book_->addCostCentre("B", "Centre B");
    voucher(QDate(2025, 2, 3), "5110", "1120", "12", "A");
    // The computation is queued rather than run inline, so one is pending right after the call.
    controller_->showPostings(stored("5000"), false, false);
    EXPECT_EQ(controller_->pendingComputations(), 1);
    settle();
    // Nine months, newest first: row 1 is 202502, row 2 202501, row 7 202408.
    EXPECT_EQ(controller_->postings().count(), 9);
    EXPECT_EQ(controller_->postingsTableView->numberOfRows(), 9);
    // Difference is budget minus closing balance: 0.00 - 12.00 = -12.00.
    EXPECT_EQ(shown().value(1), "202502 ALL 0.00 12.00 0.00 12.00 0.00 -12.00");
    EXPECT_EQ(controller_->postingsTableView->stringValue("acctDebit", 1), "12.00");
    EXPECT_FALSE(controller_->progress->isVisible());

    controller_->btnExpandAll->click();
    settle();
    EXPECT_TRUE(controller_->breakdownByCostCentres());
    // With the breakdown each month has one row per cost centre and no ALL row, so 202503 takes
    // rows 0-1 and 202502 rows 2-3.
    EXPECT_EQ(shown().mid(2, 2), QStringList({"202502 A 0.00 12.00 0.00 12.00 0.00 -12.00",
                                              "202502 B 0.00 0.00 0.00 0.00 0.00 0.00"}));
    // A selected month and cost centre stay selected when a new centre moves them down.
    controller_->postingsTableView->selectRowIndexes({3}, false);
    book_->addCostCentre("AA", "Centre AA");
    postVoucherLines({"5110"});
    settle();
    // AA sorts between A and B, adding a row in 202503 and in 202502 above the selected row, so
    // 202502 B moves from row 3 to row 5.
    EXPECT_EQ(controller_->postingsTableView->selectedRow(), 5);
    EXPECT_EQ(postingText(controller_->postings().recordAt(5)), "202502 B 0.00 0.00 0.00 0.00 0.00 0.00");
    controller_->btnExpandAll->click();
    settle();
    EXPECT_EQ(controller_->postings().count(), 9);
    // Turning the breakdown off returns to nine rows and drops the selection.
    EXPECT_EQ(controller_->postingsTableView->selectedRow(), -1);
}

// The months of another account, asked for first and computed while the
// newest request waits behind them on the queue, are never shown.
TEST_P(PostingsWindow, AResultOlderThanTheNewestRequestIsDropped)
{
    show("5000");
    const QStringList newest = shown();
    // Each computation waits at its first statement until let go.
    QSemaphore reached;
    QSemaphore mayGo;
    // Intercepts every statement on the book; the one reading max(`vouYearMonth`) marks each
    // computation's start. Returning an empty optional lets the statement run as it would.
    const InterceptedDriver held(book_->databaseType(), [&](RVDatabase&, const InterceptedDriver::Event& event) {
        if (event.kind == InterceptedDriver::Event::Statement && event.text.contains("max(`vouYearMonth`)")) {
            reached.release();
            mayGo.acquire();
        }
        return std::optional<QString>();
    });
    // Keeps main-thread events running while a computation waits, then takes one release so the
    // next wait needs a new hold.
    const auto waitUntilHeld = [&] {
        platform::MainThread::processUntil([&] { return reached.available() > 0; });
        reached.acquire();
    };
    // The request for 1000 is held at its first statement.
    controller_->showPostings(stored("1000"), false, false);
    waitUntilHeld();
    // The newest request, queued behind the held one.
    controller_->showPostings(stored("5000"), false, false);
    mayGo.release();
    // The older result has come back by the time the newest computation starts.
    waitUntilHeld();
    // The 1000 result has arrived, but the pane still shows the months of 5000.
    EXPECT_EQ(shown(), newest);
    mayGo.release();
    settle();
    EXPECT_EQ(shown(), newest);
    EXPECT_EQ(controller_->rootObject().objectForKey("acctCode").toString(), "5000");
}

// Only notices about accounts in the shown account's subtree, or the account itself, trigger a
// computation.
TEST_P(PostingsWindow, VouchersAndBudgetsOfTheSubTreeRecomputeOthersDoNot)
{
    show("5000");
    const quint64 before = controller_->computationsRequested();
    // 1110, 2100 and 1120 lie outside 5000's subtree, so neither notice counts.
    postVoucherLines({"1110", "2100"});
    center().post(AccountNotifications::budgetSaved,
                  QVariant::fromValue(MonthlyPostings::budgetSavedObject(202502, "1120")));
    EXPECT_EQ(controller_->computationsRequested(), before);

    // A voucher on a sub-account of a sub-account, saved for real.
    voucher(QDate(2025, 2, 3), "5120", "1120", "9");
    // 5120 is in the subtree, so this notice causes exactly one computation.
    postVoucherLines({"1120", "5120"});
    EXPECT_EQ(controller_->computationsRequested(), before + 1);
    settle();
    EXPECT_EQ(shown().value(1), "202502 ALL 0.00 9.00 0.00 9.00 0.00 -9.00");
    center().post(AccountNotifications::budgetSaved,
                  QVariant::fromValue(MonthlyPostings::budgetSavedObject(202502, "5000")));
    EXPECT_EQ(controller_->computationsRequested(), before + 2);
    settle();
}

TEST_P(PostingsWindow, AnAccountMovedOutOfTheSubTreeRecomputesAndANewOneOrANewCodeIsHeardAtOnce)
{
    voucher(QDate(2025, 2, 3), "5120", "1120", "9");
    show("5000");
    const quint64 before = controller_->computationsRequested();
    // A new account below the header: no figures yet, but its vouchers count.
    const Record added = book_->addAccount("5130", "Rent", "5100", "Profit and Loss", "Debit");
    center().post(AccountNotifications::accountSaved,
                  QVariantMap{{AccountNotifications::newObject, QVariant::fromValue(added)}});
    EXPECT_EQ(controller_->computationsRequested(), before);
    postVoucherLines({"5130"});
    EXPECT_EQ(controller_->computationsRequested(), before + 1);
    settle();

    // 5120 moves below Assets.
    const Record oldRow = stored("5120");
    book_->execute("UPDATE act_accounts SET `acctParent` = '1000' WHERE `acctCode` = '5120'");
    center().post(AccountNotifications::accountSaved,
                  QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(oldRow)},
                              {AccountNotifications::newObject, QVariant::fromValue(stored("5120"))}});
    // Moving 5120 under 1000 removes its voucher from 5000's figures, so the pane recomputes and
    // 202502 falls to zero.
    EXPECT_EQ(controller_->computationsRequested(), before + 2);
    settle();
    EXPECT_EQ(shown().value(1), "202502 ALL 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_FALSE(controller_->concernsAccount("5120"));
    EXPECT_TRUE(controller_->concernsAccount("5130"));

    // A new code of a sub-account is heard at once.
    const Record rent = stored("5130");
    book_->execute("UPDATE act_accounts SET `acctCode` = '5140' WHERE `acctCode` = '5130'");
    center().post(AccountNotifications::accountSaved,
                  QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(rent)},
                              {AccountNotifications::newObject, QVariant::fromValue(stored("5140"))}});
    // A renamed code changes only which accounts the pane listens for; nothing is recomputed.
    EXPECT_EQ(controller_->computationsRequested(), before + 2);
    EXPECT_TRUE(controller_->concernsAccount("5140"));
    EXPECT_FALSE(controller_->concernsAccount("5130"));
}

// Cost-centre notices are applied to the rows already shown, without a new computation.
TEST_P(PostingsWindow, ADeletedCostCentresRowsGoAndARenamedOnesFollowWithoutAComputation)
{
    book_->addCostCentre("A", "Centre A");
    book_->addCostCentre("B", "Centre B");
    show("5000", true);
    const quint64 before = controller_->computationsRequested();
    center().post(AccountNotifications::costCentreSaved,
                  QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(Record{{"code", "A"}})}});
    // With only the old row, A's rows go: 18 breakdown rows become 9.
    EXPECT_EQ(controller_->postings().count(), 9);
    EXPECT_EQ(controller_->postingsTableView->numberOfRows(), 9);
    center().post(AccountNotifications::costCentreSaved,
                  QVariantMap{{AccountNotifications::oldObject, QVariant::fromValue(Record{{"code", "B"}})},
                              {AccountNotifications::newObject, QVariant::fromValue(Record{{"code", "D"}})}});
    // Old B and new D relabel B's rows in place.
    EXPECT_EQ(controller_->postingsTableView->stringValue("acctCostCentre1", 0), "D");
    EXPECT_EQ(controller_->computationsRequested(), before);
}

TEST_P(PostingsWindow, TheBudgetSheetProposesTheSelectedMonthToTheEndOfItsFinancialYear)
{
    book_->addCostCentre("A", "Centre A");
    book_->addCostCentre("B", "Centre B");
    // The costCentre1 setting supplies the centre when no row is selected.
    settings().setObject("B", SettingKeys::costCentre1);
    show("1000");
    const struct {
        Value closingMonth;
        const char* selected; // none: no row selected
        const char* fields;
    } cases[] = {
        {7, "202409", "2024|09|2025|06|A|0.00|USD"},
        {7, "202408", "2024|08|2025|06|A|80.00|USD"},
        {1, "202409", "2024|09|2024|12|A|0.00|USD"},
        {0, nullptr, "2025|01|2025|12|B|0.00|USD"},
        {7, nullptr, "2025|01|2025|06|B|0.00|USD"},
    };
    // Each case sets the company's closing month, sets the selection, and opens and closes the
    // sheet.
    for (const auto& given : cases) {
        setCompany({{"comFYClosingMonth", given.closingMonth}});
        if (given.selected)
            selectMonth(QString::fromLatin1(given.selected));
        else
            controller_->postingsTableView->deselectAll();
        controller_->showBudgetSheet();
        EXPECT_TRUE(sheetIsUp());
        // A selected month starts the sheet at that month and brings its budget, so 202408
        // proposes its 80.00; without a selection it starts at the first month of 2025 with centre
        // B.
        EXPECT_EQ(sheetFields(), given.fields) << given.closingMonth.toInteger();
        controller_->closeBudgetSheet();
        EXPECT_FALSE(sheetIsUp());
    }
}

// One budget row is written per month from start to end; the months shown then include it.
TEST_P(PostingsWindow, AcceptingTheSheetWritesEveryMonthThenTheMonthsFollow)
{
    show("1000");
    selectMonth("202411");
    controller_->showBudgetSheet();
    controller_->budgetSheetBudgetAmount->setText("500.00");
    controller_->budgetSheetYearTo->setCurrentText("2025");
    controller_->budgetSheetMonthTo->setCurrentText("02");
    window_->findChild<QPushButton*>("btnBudgetSheetSave")->click();
    EXPECT_FALSE(sheetIsUp());
    // Without cost centres the budgets go to the empty code, never NULL.
    EXPECT_EQ(budgets("1000"), QStringList({"202411  500.00", "202412  500.00", "202501  500.00", "202502  500.00"}));
    EXPECT_EQ(book_->lookup("SELECT * FROM act_consacct WHERE `consCostCentre1` IS NULL").count(), 0);
    // One budget notice is heard for each month written.
    EXPECT_EQ(budgetsHeard_, QStringList({"202411 1000", "202412 1000", "202501 1000", "202502 1000"}));
    settle();
    // 202501 now has budget 500.00 against closing 150.00: difference 500.00 - 150.00 = 350.00.
    EXPECT_EQ(shown().value(2), "202501 ALL 150.00 0.00 0.00 150.00 500.00 350.00");
}

// Bad input keeps the sheet open with a message; a failed write keeps it open and leaves no budget
// behind.
TEST_P(PostingsWindow, ARefusedOrFailedSheetStaysOpenAndWritesNothing)
{
    show("1000");
    const struct {
        const char* yearFrom;
        const char* amount;
        const char* message;
    } cases[] = {
        {"2", "10.00", "The years must be four-digit years."},
        {"20245", "10.00", "The years must be four-digit years."},
        {"2024", "ten", "The budget must be an amount."},
    };
    for (const auto& given : cases) {
        selectMonth("202409");
        controller_->showBudgetSheet();
        controller_->budgetSheetYearFrom->setEditText(given.yearFrom);
        controller_->budgetSheetBudgetAmount->setText(given.amount);
        // Accepting directly runs the same checks as the save button.
        controller_->acceptBudgetSheet();
        EXPECT_TRUE(sheetIsUp()) << given.yearFrom << " " << given.amount;
        EXPECT_EQ(controller_->budgetSheetMessage->text(), given.message) << given.yearFrom << given.amount;
        controller_->closeBudgetSheet();
    }
    // The last month fails in the book: the months before it go too.
    book_->refuseStatements("INSERT", "act_consacct", "budget refused", "NEW.`consYearMonth` = '202506'");
    controller_->showBudgetSheet();
    controller_->budgetSheetBudgetAmount->setText("10.00");
    controller_->budgetSheetYearTo->setCurrentText("2025");
    controller_->budgetSheetMonthTo->setCurrentText("06");
    controller_->acceptBudgetSheet();
    EXPECT_TRUE(sheetIsUp());
    EXPECT_TRUE(controller_->budgetSheetMessage->text().contains("budget refused"))
        << controller_->budgetSheetMessage->text().toStdString();
    EXPECT_EQ(budgets("1000"), QStringList());
    EXPECT_EQ(budgetsHeard_, QStringList());
}

// Print and export titles come from the window title, 5000 Expenses, although account 1000 is
// shown.
TEST_P(PostingsWindow, PrintAndExportTheMonthsUnderTheWindowsTitle)
{
    show("1000");
    quor::test::TempDir dir;
    const QString pdf = dir.filePath("postings.pdf");
    const QString printed = quor::test::printedText(pdf, [this] { controller_->printList(); });
    EXPECT_TRUE(printed.contains("Postings for 5000 Expenses")) << printed.toStdString();
    // A negative difference prints in parentheses: 80.00 - 150.00 shows as (70.00).
    EXPECT_TRUE(printed.contains(QRegularExpression("202408 +ALL +100.00 +50.00 +0.00 +150.00 +80.00 +\\(70.00\\)")))
        << printed.toStdString();

    std::optional<platform::SavePanel::Shown> panel;
    TestResponder<platform::SavePanel> saver([&](platform::SavePanel& shown) {
        panel = shown.shown();
        shown.setDirectory(dir.path());
        shown.setNameFieldStringValue("postings.csv");
        return int(platform::SavePanel::OK);
    });
    controller_->exportFieldNames->setChecked(true);
    controller_->exportList();
    quor::test::settleReportWindows();
    ASSERT_TRUE(panel);
    // The proposed file name is the title followed by a date stamp.
    EXPECT_EQ(panel->nameFieldStringValue.toStdString(), "Postings for 5000 Expenses-20250110.csv");
    QFile file(dir.filePath("postings.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    EXPECT_EQ(lines.value(0).toStdString(), "\"Month\",\"Cost Centre\",\"Opening Balance\",\"Debit\",\"Credit\",\"Closing Balance\","
                              "\"Budget\",\"Difference\"");
    EXPECT_EQ(lines.value(8).toStdString(), "\"202408\",\"ALL\",\"100.00\",\"50.00\",\"0.00\",\"150.00\",\"80.00\",\"(70.00)\"");
    EXPECT_EQ(lines.size(), 11); // titles, nine months, the last line end
}

// A double-click opens the ledger for the selected month, or raises it if it is already open.
TEST_P(PostingsWindow, ADoubleClickOpensTheLedgerOfTheMonthOrBringsItForward)
{
    show("1000");
    controller_->postingsTableView->selectRowIndexes({7}, false); // 202408
    controller_->handleDoubleClick();
    quor::test::settleReportWindows();
    // The ledger window is looked up by account, month and ALL.
    auto* ledger = qobject_cast<LedgerRecordController*>(platform::WindowRegistry::find("Acct 1000 (202408) (ALL)"));
    ASSERT_NE(ledger, nullptr) << platform::WindowRegistry::titles().join(" | ").toStdString();
    EXPECT_EQ(ledger->transactionsController()->transactions().count(), 1);
    const qsizetype windows = platform::WindowRegistry::windows().size();
    controller_->handleDoubleClick();
    // A second double-click on the same month adds no window.
    EXPECT_EQ(platform::WindowRegistry::windows().size(), windows);

    // An account gone opens nothing.
    book_->execute("DELETE FROM act_accounts WHERE `acctCode` = '1000'");
    controller_->postingsTableView->selectRowIndexes({6}, false); // 202409
    controller_->handleDoubleClick();
    // With the account deleted, a double-click opens no window.
    EXPECT_EQ(platform::WindowRegistry::windows().size(), windows);
    platform::WindowRegistry::closeAll();
    // Closed windows are destroyed before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs every test once for each database type the test book offers, named after the type.
INSTANTIATE_TEST_SUITE_P(BackEnds, PostingsWindow, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
