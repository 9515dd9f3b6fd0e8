/*
 * Tests the preferences window opened from the application menus on a book seeded through the
 * LauncherBook fixture. Each test seeds the book first, then makes a Launcher and sets up its core
 * data, then triggers the Preferences item. It reaches the window through WindowRegistry, whose
 * list puts the front-most window first. The tests check that the window opens once and comes
 * forward when asked again, and that each tab fills when chosen. They also check that the
 * Financial Periods tab reports its month count and closing messages on its own labels, and that
 * the role picker goes when the window closes.
 */
#include "LauncherBook.h"
#include "platform/ui/UserActions.h"

#include "accounts/AcctRoles.h"
#include "app/Preferences.h"
#include "app/SetupListController.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"
#include "vouchers/StatusListController.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using platform::WindowRegistry;

// Only closes every registered window before the base teardown. Each test owns its Launcher as a
// local, made after the book is seeded.
class PreferencesWindow : public LauncherBook {
protected:
    void TearDown() override
    {
        WindowRegistry::closeAll();
        LauncherBook::TearDown();
    }

    static QAction* menuItem(const char* name) { return platform::ApplicationMenus::instance().action(QLatin1String(name)); }
};

TEST_F(PreferencesWindow, OpensOnceFromTheMenuWithTheFinancialPeriodsOfTheBookShown)
{
    book_->addCompany(); // financial year from January 2024; today is 15 March 2024
    Launcher launcher;
    launcher.book().setUpQuorCoreData();

    menuItem("actionPreferences")->trigger();
    menuItem("actionChartOfAccounts")->trigger();
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Chart of Accounts", "Quor Preferences"}));
    // Triggering Preferences again brings the existing window to the front instead of adding a
    // second one.
    menuItem("actionPreferences")->trigger();
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"Quor Preferences", "Chart of Accounts"}));

    auto* preferences = qobject_cast<Preferences*>(WindowRegistry::windows().first());
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->missingOutlets(), QStringList());
    EXPECT_EQ(preferences->missingActions(), QStringList());
    ASSERT_NE(preferences->tabView(), nullptr);
    // The Financial Periods tab is the one shown when the window opens.
    EXPECT_EQ(preferences->tabView()->tabText(preferences->tabView()->currentIndex()), QStringLiteral("Financial Periods"));
    // Three month rows, January to March 2024, from a financial year starting in January with
    // today in March.
    EXPECT_EQ(preferences->statusListController()->records().count(), 3);
    EXPECT_EQ(preferences->statusListController()->noOfRowsText->text(), QStringLiteral("3 rows displayed"));

    // The month list is read again when its tab comes up.
    book_->insert(QStringLiteral("act_log"), Record{{QStringLiteral("logYear"), 2024},
                                                    {QStringLiteral("logMonth"), 4},
                                                    {QStringLiteral("logStatus"), QString()}});
    // The handler that runs before a tab is shown is called directly for the tab already showing.
    // It rereads the month list, so the April row inserted above makes four.
    preferences->tabViewWillSelectTabViewItem(preferences->tabView()->currentIndex());
    EXPECT_EQ(preferences->statusListController()->records().count(), 4);
}

TEST_F(PreferencesWindow, TheSpecialAccountsTabListsTheRolesAndItsPickerGoesWithTheWindow)
{
    book_->addCompany();
    book_->addAccountRoles();
    // The only account holding a role, so the Special Accounts list has one entry.
    book_->addAccount("1110", "Bank", "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{QStringLiteral("acctRole"), QStringLiteral("CheckingAcct")}});
    Launcher launcher;
    launcher.book().setUpQuorCoreData();
    menuItem("actionPreferences")->trigger();
    auto* preferences = qobject_cast<Preferences*>(WindowRegistry::windows().first());
    ASSERT_NE(preferences, nullptr);
    ASSERT_NE(preferences->acctRoles(), nullptr);
    EXPECT_EQ(preferences->acctRoles()->missingOutlets(), QStringList());

    QTabWidget* tabs = preferences->tabView();
    // The role list is checked only after the Special Accounts tab is chosen, as a user would
    // reach it.
    for (int index = 0; index < tabs->count(); ++index)
        if (tabs->tabText(index) == QStringLiteral("Special Accounts"))
            tabs->setCurrentIndex(index);
    ASSERT_EQ(preferences->acctRoles()->acctRolesArray().count(), 1);

    auto* table = preferences->window()->findChild<platform::TableView*>(QStringLiteral("acctRolesTableView"));
    table->selectRowIndexes({0}, false);
    EXPECT_NE(platform::Popover::shownPopover(), nullptr);
    // Closing the window and delivering its deferred deletions must also take down the picker's
    // popover and leave the registry empty.
    preferences->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(platform::Popover::shownPopover(), nullptr);
    EXPECT_TRUE(WindowRegistry::windows().isEmpty());
}

// The Financial Periods tab and the cost centres of the Special Accounts tab
// each have a row count and a message line of the same names. The tab shows
// its month count, and the messages of a month's closing as it runs and when
// it is done, on its own labels; the cost centres' labels keep theirs.
TEST_F(PreferencesWindow, TheFinancialPeriodsTabShowsItsRowCountAndItsJobsMessagesOnItsOwnLabels)
{
    book_->addCompany(); // financial year from January 2024; today is 15 March 2024
    Launcher launcher;
    launcher.book().setUpQuorCoreData();
    menuItem("actionPreferences")->trigger();
    auto* preferences = qobject_cast<Preferences*>(WindowRegistry::windows().first());
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->missingOutlets(), QStringList());
    QWidget* window = preferences->window();
    auto* periods = window->findChild<QWidget*>(QStringLiteral("financialPeriodsTab"));
    auto* centres = window->findChild<QWidget*>(QStringLiteral("costCentresPane"));
    ASSERT_TRUE(periods && centres);
    // Both panes hold labels named noOfRowsText and message, so each label is looked up within its
    // own pane rather than from the window.
    const auto label = [](QWidget* pane, const char* name) {
        return pane->findChild<QLabel*>(QString::fromLatin1(name));
    };
    EXPECT_EQ(label(periods, "noOfRowsText")->text(), QStringLiteral("3 rows displayed"));
    // Kept to show at the end that the cost centres' count is left as it was.
    const QString centresCount = label(centres, "noOfRowsText")->text();

    // March, the newest month, is chosen; another user holds the book while
    // it closes, so the job waits with its message shown.
    auto* months = periods->findChild<platform::TableView*>(QStringLiteral("tableListView"));
    ASSERT_TRUE(months);
    // Row 0 is March, since the months are listed newest first.
    useractions::clickCell(months, 0, 0);
    auto* closeAccount = periods->findChild<QPushButton*>(QStringLiteral("btnCloseAccount"));
    ASSERT_TRUE(closeAccount && closeAccount->isEnabled());
    // Close Account asks for confirmation on a sheet attached to the window.
    useractions::click(closeAccount);
    QWidget* sheet = platform::Sheet::attachedSheet(window);
    ASSERT_TRUE(sheet);
    // BEGIN IMMEDIATE, SQLite syntax, holds the write lock on this connection until the COMMIT
    // below. qWaitFor processes events while it polls for up to 3 seconds.
    book_->execute(QStringLiteral("BEGIN IMMEDIATE"));
    useractions::click(sheet->findChild<QPushButton*>(QStringLiteral("btnPeriodSheetOK")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(periods, "message")->text() == QStringLiteral("Closing Accounts..."); },
                                3000))
        << label(periods, "message")->text().toStdString();
    // Releasing the lock lets the job finish; up to 10 seconds are allowed for the completion
    // message.
    book_->execute(QStringLiteral("COMMIT"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label(periods, "message")->text() == QStringLiteral("Account closing completed."); }, 10000))
        << label(periods, "message")->text().toStdString();
    // Closing March added one month row, so the count goes from 3 to 4.
    EXPECT_EQ(label(periods, "noOfRowsText")->text(), QStringLiteral("4 rows displayed"));
    EXPECT_EQ(book_->lookup(QStringLiteral("SELECT `logStatus` FROM act_log WHERE `logYear` = 2024 AND `logMonth` = 3"))
                  .recordAt(0)
                  .objectForKey(QStringLiteral("logStatus"))
                  .text(),
              QStringLiteral("Closed"));
    // The cost centres' message stays empty and their count is unchanged.
    EXPECT_EQ(label(centres, "message")->text(), QString());
    EXPECT_EQ(label(centres, "noOfRowsText")->text(), centresCount);
}

// The whole window on a book, each tab chosen once as the user would.
TEST_F(PreferencesWindow, EveryTabShowsItsContentWhenChosen)
{
    book_->addCompany(Record{{QStringLiteral("comName"), QStringLiteral("Harbour Trading")}});
    book_->addAccountRoles();
    book_->addCostCentre(QStringLiteral("NORTH"), QStringLiteral("North"));
    Launcher launcher;
    // These three names appear, joined by commas, in the export message checked at the end.
    launcher.setDatabaseTypeArray({QStringLiteral("SQLite"), QStringLiteral("MySQL"), QStringLiteral("PostgreSQL")});
    launcher.book().setUpQuorCoreData();
    menuItem("actionPreferences")->trigger();
    auto* preferences = qobject_cast<Preferences*>(WindowRegistry::windows().first());
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->missingOutlets(), QStringList());
    EXPECT_EQ(preferences->missingActions(), QStringList());

    QTabWidget* tabs = preferences->tabView();
    QStringList labels;
    // Each tab is made current in turn, so every tab loads its content before the checks below.
    for (int index = 0; index < tabs->count(); ++index) {
        labels.append(tabs->tabText(index));
        tabs->setCurrentIndex(index);
    }
    EXPECT_EQ(labels, (QStringList{"Financial Periods", "Company", "Reports", "Currency Formats", "Special Accounts",
                                   "Connection"}));
    EXPECT_EQ(preferences->window()->findChild<QLineEdit*>(QStringLiteral("comName"))->text(),
              QStringLiteral("Harbour Trading"));
    // Two items: ALL and the one cost centre, NORTH.
    EXPECT_EQ(preferences->costCentre1->count(), 2);
    EXPECT_EQ(preferences->setupListController()->records().count(), 1);
    EXPECT_EQ(preferences->acctRoles()->acctRolesArray().count(), 0); // no account holds a role
    EXPECT_EQ(preferences->databaseExportMessage->text(),
              QStringLiteral("You can export Zirado to a SQLite, MySQL, PostgreSQL database:"));
}

} // namespace
