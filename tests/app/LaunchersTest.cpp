// Every launch item of the menus, triggered as the user chooses it, opens
// its kind of window on the book: controller, window file and journal type.

#include "LauncherBook.h"

#include "accounts/TrialBalanceController.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/WindowRegistry.h"
#include "vouchers/JournalListController.h"

#include <QAction>

namespace {

using platform::ApplicationMenus;
using platform::WindowRegistry;

// Each test gets the base fixture's book with one company added. After that it gets a Launcher
// whose book has its core data set up before any menu item is triggered.
class Launchers : public LauncherBook {
protected:
    void SetUp() override
    {
        LauncherBook::SetUp();
        book_->addCompany();
        launcher_ = std::make_unique<Launcher>();
        launcher_->book().setUpQuorCoreData();
    }

    void TearDown() override
    {
        // Windows are closed and their deferred deletions delivered before the launcher is reset,
        // so the closed controllers are gone before the base fixture tears down.
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        launcher_.reset();
        LauncherBook::TearDown();
    }

    std::unique_ptr<Launcher> launcher_;
};

TEST_F(Launchers, EachMenuItemOpensItsWindowOnTheBook)
{
    // Each row names a menu item and the class name and window file the opened controller must
    // have. journalType is checked only when it is not null. reportName defaults to null, so
    // four-value rows skip the report check.
    const struct {
        const char* item;
        const char* controller;
        const char* windowFile;
        const char* journalType; // nullptr: not a journal list
        const char* reportName = nullptr; // nullptr: not a balance window
    } cases[] = {
        {"actionPreferences", "Preferences", "Preferences", nullptr},
        {"actionChartOfAccounts", "ChartOfAccountsController", "ChartOfAccounts", nullptr},
        {"actionStatementOfAcct", "StatementOfAcctController", "StatementOfAcct", nullptr},
        {"actionAgingReport", "AgingReportController", "AgingReport", nullptr},
        {"actionTrialBalance", "TrialBalanceController", "TrialBalance", nullptr, "Trial Balance"},
        {"actionBalanceSheet", "BalSheetProfLossController", "BalSheetProfLoss", nullptr, "Balance Sheet"},
        {"actionProfitAndLoss", "BalSheetProfLossController", "BalSheetProfLoss", nullptr, "Profit and Loss Statement"},
        {"actionVoucherList", "VoucherListController", "VoucherList", ""},
        {"actionGeneralVouchers", "JournalListController", "JournalList", "GE"},
        {"actionCashDisbursements", "JournalListController", "JournalList", "CP"},
        {"actionCashReceipts", "JournalListController", "JournalList", "CR"},
        {"actionPayables", "JournalListController", "JournalList", "AP"},
        {"actionReceivables", "JournalListController", "JournalList", "AR"},
        {"actionPayments", "JournalListController", "PaymentList", "PA"},
    };
    for (const auto& each : cases) {
        // Items are found by object name. A missing or disabled item ends the test at that row,
        // and the message names it.
        QAction* item = ApplicationMenus::instance().action(QLatin1String(each.item));
        ASSERT_NE(item, nullptr) << each.item;
        ASSERT_TRUE(item->isEnabled()) << each.item;
        item->trigger();
        // Index 0 is the front-most window, as the title orders in the last test show. value()
        // gives null on an empty registry, which the next assertion catches.
        platform::WindowController* opened = WindowRegistry::windows().value(0);
        ASSERT_NE(opened, nullptr) << each.item;
        EXPECT_STREQ(opened->metaObject()->className(), each.controller) << each.item;
        EXPECT_EQ(opened->windowNibName(), QLatin1String(each.windowFile)) << each.item;
        EXPECT_EQ(opened->missingOutlets(), QStringList()) << each.item;
        if (each.journalType)
            EXPECT_EQ(qobject_cast<JournalListController*>(opened)->journalType(), QLatin1String(each.journalType))
                << each.item;
        if (each.reportName) {
            // The Balance Sheet and Profit and Loss rows open a BalSheetProfLossController, so
            // they pass only if it casts to TrialBalanceController.
            auto* report = qobject_cast<TrialBalanceController*>(opened);
            ASSERT_NE(report, nullptr) << each.item;
            EXPECT_EQ(report->reportName(), QLatin1String(each.reportName)) << each.item;
            // For the Trial Balance row, the title must begin "Trial Balance for the Period ".
            EXPECT_TRUE(opened->title().startsWith(QLatin1String(each.reportName) + QLatin1String(" for the Period ")))
                << each.item;
        }
        // The window is closed and deleted before the next row, so index 0 then holds that row's
        // window and not this one.
        opened->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Launchers, AJournalItemOfAnotherTagOpensAJournalListWithoutJournalType)
{
    // A bare action, not from the menus, carries the tag that launchJournalList reads. 99 is no
    // journal item's tag.
    QAction other;
    other.setProperty("tag", 99);
    launcher_->launchJournalList(&other);
    auto* opened = qobject_cast<JournalListController*>(WindowRegistry::windows().value(0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowNibName(), QStringLiteral("JournalList"));
    EXPECT_EQ(opened->journalType(), QString());
}

TEST_F(Launchers, PreferencesTwiceIsOneWindowAndTheChartTwiceIsTwo)
{
    // The second Preferences trigger opens no second window, while each Chart of Accounts trigger
    // adds one. Titles list the newest first, so the one Preferences window comes last.
    for (const char* item : {"actionPreferences", "actionPreferences", "actionChartOfAccounts", "actionChartOfAccounts"})
        ApplicationMenus::instance().action(QLatin1String(item))->trigger();
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Chart of Accounts", "Chart of Accounts", "Quor Preferences"}));
}

} // namespace
