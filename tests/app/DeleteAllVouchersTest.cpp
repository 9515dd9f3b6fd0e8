// Deleting all vouchers from the preferences window on a real book: behind
// its confirmation, all five tables or none, the other windows closed first.

#include "support/DelegateBook.h"

#include "accounts/ChartOfAccountsController.h"
#include "app/Preferences.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "vouchers/StatusListController.h"
#include "vouchers/VoucherRecordController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using platform::Alert;
using platform::WindowRegistry;
using AlertResponder = platform::TestResponder<Alert>;
using quor::test::TestBook;

// Passed to OpenBook::setClock in SetUp so the date the book works from is fixed at 15 March 2024
// rather than the real day; the voucher dates of 10 February and 1 March and the three closed
// months of 2024 all fall on or before it.
QDate fixedToday()
{
    return QDate(2024, 3, 15);
}

// A window whose user keeps it open (an editor with changes they keep).
// It closes once the test lets it.
class StubbornWindow : public platform::WindowController {
public:
    StubbornWindow() : WindowController(QStringLiteral("AccountPicker")) {}
    // Shared by every instance and by every test, since it is static; a test that wants a window
    // to refuse closing sets it to true, and TearDown sets it to false so closeAll can close the
    // window.
    static inline bool keepsOpen = true;

protected:
    void awakeFromNib() override { setTitle(QStringLiteral("Unsaved voucher")); }
    // While keepsOpen is true a close is refused, so the deletion finds a window still open and
    // stops.
    bool windowShouldClose() override { return !keepsOpen; }
};

// Runs once per database type, as instantiated at the end; SetUp builds the same small book each
// time, with rows in all five tables the deletion empties and in five tables it must leave alone.
class DeleteAllVouchers : public DelegateBook {
protected:
    void SetUp() override
    {
        DelegateBook::SetUp();
        // The steps below need the base fixture's book, so nothing is added when the base set-up
        // skipped the test or failed fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenBook::setClock(&fixedToday);
        book_->addCompany();
        book_->addAccountRoles();
        book_->addAccount("1110", "Bank", "Chart of Accounts", "Assets", "Debit");
        book_->addAccount("1200", "Debtors", "Chart of Accounts", "Assets", "Debit");
        book_->addCostCentre("NORTH", "North");
        book_->insert("act_currency", Record{{"currencyCode", "USD"}});
        // The AR voucher is the invoice, and the PA voucher pays it through one payment link: two
        // vouchers, two detail lines and one payment row.
        const Record invoice = book_->addVoucher("AR", QDate(2024, 2, 10));
        book_->addLine(invoice, "1200", "100.00", "0");
        const Record payment = book_->addVoucher("PA", QDate(2024, 3, 1));
        book_->addLine(payment, "1110", "100.00", "0");
        book_->addPaymentLink(payment, invoice, "100.00", "0");
        // One consolidated balance, for account 1110 in January 2024, giving act_consacct=1.
        book_->insert("act_consacct", Record{{"consYearMonth", "202401"},
                                             {"consYear", 2024},
                                             {"consMonth", 1},
                                             {"consAcctCode", "1110"},
                                             {"consCostCentre1", ""},
                                             {"consCostCentre2", ""},
                                             {"consCostCentre3", ""}});
        // Three closed months, January to March, which monthStatuses reads as "Closed" three times
        // before a deletion.
        for (int month : {1, 2, 3})
            book_->insert("act_log", Record{{"logYear", 2024}, {"logMonth", month}, {"logStatus", "Closed"}});
        // Called after every insert, so the launcher's book is set up from the finished rows.
        launcher_->book().setUpQuorCoreData();
    }

    void TearDown() override
    {
        // The order matters: the stubborn window must be allowed to close before closeAll, and the
        // deferred deletes must run before the base fixture tears the book down.
        StubbornWindow::keepsOpen = false;
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DelegateBook::TearDown();
    }

    // The rows of every table that matters here, "table=count" each.
    QStringList counts()
    {
        // The table order is fixed so the result compares line for line with `before`: the first
        // five are the tables the deletion empties, the rest must keep their rows.
        QStringList result;
        for (const char* table : {"act_vouchers", "act_v_details", "act_consacct", "act_payments", "act_log",
                                  "act_accounts", "act_company", "act_costcentre", "act_currency", "act_acctrole"}) {
            const Array rows = book_->lookup(QStringLiteral("SELECT count(*) AS `rows` FROM %1").arg(table));
            result.append(QStringLiteral("%1=%2").arg(table).arg(rows.recordAt(0).objectForKey("rows").toInteger()));
        }
        return result;
    }

    Preferences& openPreferences()
    {
        // Kept in preferences_, which pressDeleteAllVouchers uses, so openPreferences must be
        // called first.
        preferences_ = new Preferences;
        preferences_->showWindow();
        return *preferences_;
    }

    // Presses "Delete All Vouchers…" and lets the sheet's answer arrive.
    void pressDeleteAllVouchers()
    {
        preferences_->window()->findChild<QPushButton*>("btnDeleteAllVouchers")->click();
        // Processing events once lets the responder's queued answer to the confirmation arrive;
        // tests that expect a further question wait longer with qWait.
        QCoreApplication::processEvents();
    }

    static QStringList monthStatuses(const Preferences& preferences)
    {
        QStringList statuses;
        // One status per month record of the status list, read again after a deletion, when each
        // becomes an empty string.
        for (const Value& month : preferences.statusListController()->records())
            statuses.append(month.record().objectForKey("logStatus").toString());
        return statuses;
    }

    Preferences* preferences_ = nullptr;
};

// The counts SetUp leaves: for example act_log=3 from the three closed months and act_payments=1
// from the single payment link.
const QStringList before{"act_vouchers=2", "act_v_details=2", "act_consacct=1", "act_payments=1", "act_log=3",
                         "act_accounts=2",  "act_company=1",   "act_costcentre=1", "act_currency=1", "act_acctrole=5"};

TEST_P(DeleteAllVouchers, CancelChangesNothing)
{
    ASSERT_EQ(counts(), before);
    openPreferences();
    // With the buttons {"Cancel", "Delete"}, the first button is Cancel.
    AlertResponder alerts({Alert::FirstButton});
    pressDeleteAllVouchers();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first(),
              (Alert::Shown{"Are you sure you want to delete all the existing vouchers?",
                            "Please backup your database before deleting.\n\nThe application will close all the "
                            "windows before performing the deletion.",
                            {"Cancel", "Delete"},
                            "Quor Preferences",
                            true}));
    EXPECT_EQ(counts(), before);
}

TEST_P(DeleteAllVouchers, DeleteEmptiesTheFiveTablesAndClosesEveryOtherWindow)
{
    (new ChartOfAccountsController)->showWindow();
    Preferences& preferences = openPreferences();
    EXPECT_EQ(monthStatuses(preferences), (QStringList{"Closed", "Closed", "Closed"}));
    // The second button is Delete.
    AlertResponder alerts({Alert::SecondButton});
    pressDeleteAllVouchers();
    EXPECT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(counts(), (QStringList{"act_vouchers=0", "act_v_details=0", "act_consacct=0", "act_payments=0",
                                     "act_log=0", "act_accounts=2", "act_company=1", "act_costcentre=1",
                                     "act_currency=1", "act_acctrole=5"}));
    EXPECT_EQ(WindowRegistry::titles(), QStringList{"Quor Preferences"});
    // The month list is read again: the months of the year, none closed.
    EXPECT_EQ(monthStatuses(preferences), (QStringList{"", "", ""}));
}

TEST_P(DeleteAllVouchers, AFailingDeleteLeavesAllFiveTablesAsTheyWere)
{
    // Only the DELETE on act_payments fails; counts equal to `before` then show that the deletes
    // of the other four tables were undone as well.
    book_->refuseStatements("DELETE", "act_payments", "payments are kept");
    openPreferences();
    AlertResponder alerts({Alert::SecondButton});
    pressDeleteAllVouchers();
    // The confirmation is the first alert and the failure report the second.
    ASSERT_EQ(alerts.shown().size(), 2);
    EXPECT_EQ(alerts.shown().at(1).messageText, "The vouchers have not been deleted.");
    EXPECT_TRUE(alerts.shown().at(1).informativeText.contains("payments are kept"))
        << alerts.shown().at(1).informativeText.toStdString();
    EXPECT_EQ(counts(), before);
}

TEST_P(DeleteAllVouchers, AWindowThatStaysOpenStopsTheDeletion)
{
    // Set here because the flag is static and TearDown leaves it false.
    StubbornWindow::keepsOpen = true;
    (new StubbornWindow)->showWindow();
    openPreferences();
    AlertResponder alerts({Alert::SecondButton});
    pressDeleteAllVouchers();
    ASSERT_EQ(alerts.shown().size(), 2);
    EXPECT_EQ(alerts.shown().at(1),
              (Alert::Shown{"The vouchers have not been deleted.",
                            "A window is still open. Close every other window, then delete again.",
                            {"OK"},
                            "Quor Preferences",
                            true}));
    EXPECT_EQ(counts(), before);
}

// A new voucher with its description typed: the deletion asks it before any
// window closes, and Cancel there stops the deletion with every window open
// as it was.
TEST_P(DeleteAllVouchers, CancelOnAnEditorsQuestionStopsTheDeletionBeforeAnyWindowCloses)
{
    (new ChartOfAccountsController)->showWindow();
    // Typing into the description gives the new voucher unsaved changes, so closing its window
    // raises the save question.
    VoucherRecordController* editor = VoucherRecordController::openNewVoucher(
        Record{{"vouJournalType", "GE"}, {"vouYear", 2024}, {"vouMonth", 4}});
    ASSERT_TRUE(editor);
    QApplication::setActiveWindow(editor->window());
    auto* description = editor->window()->findChild<QLineEdit*>("vouDescription");
    description->setFocus();
    QTest::keyClicks(description, "Goods, delivered");
    openPreferences();
    // The windows open before the deletion, compared afterwards to show that none closed.
    const QList<platform::WindowController*> open = WindowRegistry::windows();
    {
        // Answers in order: Delete for the confirmation, then the first button for the editor's
        // save question, which stops the deletion; the scope ends this responder before the editor
        // is closed.
        AlertResponder alerts({Alert::SecondButton, Alert::FirstButton});
        pressDeleteAllVouchers();
        QTest::qWait(50);
        ASSERT_EQ(alerts.shown().size(), 2);
        EXPECT_EQ(alerts.shown().at(1).messageText, "Do you want to save the changes made?");
        EXPECT_EQ(alerts.shown().at(1).sheetWindowTitle, editor->title());
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(WindowRegistry::windows().size(), open.size());
    for (platform::WindowController* window : open)
        EXPECT_TRUE(WindowRegistry::windows().contains(window)) << window->title().toStdString();
    EXPECT_EQ(description->text(), "Goods, delivered");

    // Answers the save question when the editor closes with the second button, Don't Save, so
    // nothing is left asking when TearDown closes the windows.
    AlertResponder dontSave({Alert::SecondButton});
    editor->close();
    QTest::qWait(50);
}

// A new account typed into the chart's sheet is asked about like an editor's
// changes: Cancel stops the deletion with the sheet up as it was; Don't Save
// lets the sheet go with its window, the vouchers are deleted and the book
// holds no such account.
TEST_P(DeleteAllVouchers, TypingInTheChartsAccountSheetIsAskedAboutBeforeTheDeletion)
{
    auto* chart = new ChartOfAccountsController;
    chart->showWindow();
    // Opens the new-account sheet on the chart's window; the code typed into it is what the
    // deletion asks about.
    chart->acctDetailController()->createAccount();
    QWidget* sheet = platform::Sheet::attachedSheet(chart->window());
    ASSERT_TRUE(sheet);
    QApplication::setActiveWindow(sheet);
    auto* code = sheet->findChild<QLineEdit*>("acctCode");
    code->setFocus();
    QTest::keyClicks(code, "1300");
    openPreferences();
    {
        AlertResponder alerts({Alert::SecondButton, Alert::FirstButton});
        pressDeleteAllVouchers();
        QTest::qWait(50);
        ASSERT_EQ(alerts.shown().size(), 2);
        EXPECT_EQ(alerts.shown().at(1).messageText, "Do you want to save the changes made?");
        EXPECT_EQ(alerts.shown().at(1).sheetWindowTitle, "Chart of Accounts");
    }
    EXPECT_EQ(counts(), before);
    ASSERT_TRUE(WindowRegistry::windows().contains(chart));
    // The same sheet is still attached, with the typed code kept.
    EXPECT_EQ(platform::Sheet::attachedSheet(chart->window()), sheet);
    EXPECT_EQ(code->text(), "1300");

    {
        // Delete for the confirmation, then Don't Save, which lets the sheet and its window close
        // so the deletion goes ahead.
        AlertResponder alerts({Alert::SecondButton, Alert::SecondButton});
        pressDeleteAllVouchers();
        QTest::qWait(50);
        EXPECT_EQ(alerts.shown().size(), 2);
    }
    EXPECT_EQ(counts(), (QStringList{"act_vouchers=0", "act_v_details=0", "act_consacct=0", "act_payments=0",
                                     "act_log=0", "act_accounts=2", "act_company=1", "act_costcentre=1",
                                     "act_currency=1", "act_acctrole=5"}));
    EXPECT_EQ(WindowRegistry::titles(), QStringList{"Quor Preferences"});
}

// Each test runs once per back end that TestBook::databaseTypes returns, named by
// databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, DeleteAllVouchers, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
