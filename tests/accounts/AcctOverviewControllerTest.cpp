// The account browser in a real window on a real SQLite book, headless: its
// menus, modes, row counts, sorting, the live update that follows account
// saves made elsewhere, and searches that finish late, go stale or outlive
// their window.

#include "AccountChart.h"
#include "accounts/AcctOverviewController.h"
#include "app/Launcher.h"
#include "book/AccountNotifications.h"
#include "platform/core/Localization.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TestResponder.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace platform;
using quor::test::accountRow;
using quor::test::addSmallChart;
using quor::test::codesOf;
using quor::test::TempDir;
using quor::test::TestBook;

// The browser with its shown results counted and a hook inside the
// background search.
class TestBrowser : public AcctOverviewController {
public:
    // Swaps in a HoldingReader as the outline's reader, so every background search this browser
    // runs goes through the hold below, including any started by showWindow.
    TestBrowser() : AcctOverviewController(QStringLiteral("AccountBrowserTestWindow"))
    {
        outline()->setReader(std::make_unique<HoldingReader>(*this));
    }

    // Counts outlineDidShowRows calls; tests compare it before and after a search to tell whether
    // that search's result ever reached the window.
    int refreshes = 0;
    // The next search stops after reading: hasRead is released then, and it
    // goes on once mayFinish is released.
    std::atomic<bool> holdNextSearch = false;
    // Both semaphores start at zero, so each acquire blocks until the other thread releases: the
    // search thread releases hasRead and waits on mayFinish, while the test acquires hasRead,
    // acts, then releases mayFinish.
    QSemaphore hasRead;
    QSemaphore mayFinish;

    // Counts searches asked of the outline, so a test can check that choosing the same scope twice
    // adds only one.
    int searches() const { return int(outline()->searchesAskedFor()); }
    void outlineDidShowRows() override { ++refreshes; }

private:
    // Reads as the outline does, then holds when asked to.
    class HoldingReader : public AccountOutline::Reader {
    public:
        explicit HoldingReader(TestBrowser& browser) : browser_(browser) {}
        // Runs on the search thread while the test thread waits on hasRead.
        bool setBalancesForRows(const Array& rows, const AccountOutline::Search& search, RVDataModeller& modeller,
                                const AccountTree& accounts, QString* error) const override
        {
            // The base read runs first, so a held search has already read the book; anything saved
            // during the hold is missing from this result.
            const bool done = AccountOutline::Reader::setBalancesForRows(rows, search, modeller, accounts, error);
            // exchange(false) clears the flag as it reads it, so only one search holds; reruns
            // started during or after the hold go straight through. The flag is atomic because the
            // test thread sets it and the search thread reads it.
            if (browser_.holdNextSearch.exchange(false)) {
                browser_.hasRead.release();
                browser_.mayFinish.acquire();
            }
            // Hands back the base result unchanged, so a failed read still reports its error
            // through the outline.
            return done;
        }

    private:
        TestBrowser& browser_;
    };
};

// Each test gets a fresh SQLite book holding the small chart; every window opened by open() is
// closed in TearDown.
class AccountBrowserWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString problem;
        book_ = TestBook::create(QStringLiteral("SQLite"), &problem);
        ASSERT_TRUE(book_) << problem.toStdString();
        addSmallChart(*book_);
        // The provider keeps a raw pointer to the book; TearDown clears it before book_ is
        // destroyed with the fixture.
        OpenBook::setDataModellerProvider([book = book_.get()] { return book->newModeller(); });
    }

    void TearDown() override
    {
        // QPointer is null for windows already deleted, such as one closed by a deletion
        // notification, so only live windows are closed.
        for (const QPointer<TestBrowser>& browser : browsers_)
            if (browser)
                browser->close();
        // Runs pending deferred deletions so closed windows are destroyed while the modeller
        // provider is still set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OpenBook::setDataModellerProvider(nullptr);
    }

    // With a root account the window shows only that account's subtree; the root is set before
    // showWindow so the window opens on it.
    TestBrowser* open(const std::optional<Record>& root = std::nullopt)
    {
        auto* browser = new TestBrowser;
        browsers_ << browser;
        if (root)
            browser->setRootObject(*root);
        browser->showWindow();
        wait(*browser);
        return browser;
    }

    static void wait(AcctOverviewController& browser)
    {
        // Keeps the main thread's events running while background searches finish; results arrive
        // through those events.
        MainThread::processUntil([&browser] { return browser.pendingSearches() == 0; });
        // One more pass delivers whatever the last finished search posted.
        QApplication::processEvents();
    }

    // The texts a column shows, row by row.
    static QStringList shown(AcctOverviewController& browser, const QString& identifier = QStringLiteral("acctCode"))
    {
        QStringList texts;
        // numberOfRows counts only visible rows, so children of a collapsed account are left out.
        for (int row = 0; row < browser.acctOutlineView->numberOfRows(); ++row)
            texts << browser.acctOutlineView->stringValue(identifier, row);
        return texts;
    }

    // Runs the action of the search menu item with that title, as a click would; separators and
    // titles without an action are skipped.
    static void chooseScope(AcctOverviewController& browser, const QString& title)
    {
        for (const MenuItem& item : browser.searchField->searchMenuTemplate())
            if (item.title == title && item.action) {
                item.action(item);
                return;
            }
        // Records a failure without stopping the test, so later checks still run.
        ADD_FAILURE() << "no scope " << title.toStdString();
    }

    // Same lookup as chooseScope, over the outline's corner menu of columns.
    static void chooseColumn(AcctOverviewController& browser, const QString& title)
    {
        for (const MenuItem& item : browser.acctOutlineView->cornerMenuItems())
            if (item.title == title && item.action) {
                item.action(item);
                return;
            }
        ADD_FAILURE() << "no column item " << title.toStdString();
    }

    // Sets the toggle, then calls its action directly rather than relying on a click signal.
    static void expandAll(AcctOverviewController& browser, bool expand)
    {
        browser.btnExpandAll->setChecked(expand);
        browser.expandOrCollapseAllLevels();
    }

    // An old row alone stands for a deletion, a new row alone for an addition, and both for a
    // change. Tests that check rows right after posting expect tree-mode updates to be applied
    // before post returns.
    static void postSaved(const std::optional<Record>& oldAccount, const std::optional<Record>& newAccount)
    {
        QVariantMap payload;
        if (oldAccount)
            payload.insert(AccountNotifications::oldObject, QVariant::fromValue(*oldAccount));
        if (newAccount)
            payload.insert(AccountNotifications::newObject, QVariant::fromValue(*newAccount));
        NotificationCenter::defaultCenter().post(AccountNotifications::accountSaved, payload);
    }

    // Changes a column of a stored account; the row before and after.
    std::pair<Record, Record> change(const QString& code, const QString& column, const QString& value)
    {
        const Record before = accountRow(*book_, code);
        // Values are quoted for the book's database type, so a title with a quote or ampersand,
        // such as O'Neil & Sons, reaches the table intact.
        book_->execute(QStringLiteral("UPDATE `act_accounts` SET `%1`=%2 WHERE `acctCode`=%3")
                           .arg(column, RVDataModeller::quotedStringForObject(value, book_->databaseType()),
                                RVDataModeller::quotedStringForObject(code, book_->databaseType())));
        return {before, accountRow(*book_, code)};
    }

    // Must outlive every browser, which reads through modellers made from it.
    std::unique_ptr<TestBook> book_;
    QList<QPointer<TestBrowser>> browsers_;
};

// A fresh window starts in tree mode on the whole chart, collapsed.
TEST_F(AccountBrowserWindow, OpensOnTheChartAsATreeWithItsSearchMenu)
{
    TestBrowser* browser = open();
    EXPECT_TRUE(browser->missingOutlets().isEmpty()) << browser->missingOutlets().join(", ").toStdString();
    EXPECT_TRUE(browser->missingActions().isEmpty()) << browser->missingActions().join(", ").toStdString();
    EXPECT_EQ(browser->searchField->placeholderText(), "Chart of Accounts");
    QStringList titles;
    QStringList ticked;
    for (const MenuItem& item : browser->searchField->searchMenuTemplate()) {
        titles << (item.separator ? QStringLiteral("-") : item.title);
        if (item.on)
            ticked << item.title;
    }
    EXPECT_EQ(titles, QStringList({"Search Account Title In", "Chart of Accounts", "-", "Additional Filters",
                                   "At Detail Level", "Debtors & Creditors", "Special Accounts", "-",
                                   "Recent Searches", "Item", "Clear", "Recent Searches (Empty)"}));
    // Only the chart scope is ticked at first, matching the placeholder.
    EXPECT_EQ(ticked, QStringList({"Chart of Accounts"}));
    EXPECT_TRUE(browser->isTreeMode());
    EXPECT_FALSE(browser->btnExpandAll->isHidden());
    // Collapsed, the tree shows just the three top-level accounts.
    EXPECT_EQ(shown(*browser), QStringList({"1000", "2000", "3000"}));
    EXPECT_EQ(browser->noOfRowsText->text(), "3 rows displayed");
}

// A scope other than the chart lists matching accounts flat.
TEST_F(AccountBrowserWindow, AScopeSearchesFlatOnceAndTheSameScopeAgainDoesNothing)
{
    TestBrowser* browser = open();
    const int before = browser->searches();
    chooseScope(*browser, "At Detail Level");
    wait(*browser);
    EXPECT_EQ(browser->searches(), before + 1);
    EXPECT_EQ(browser->searchField->placeholderText(), "At Detail Level");
    QStringList ticked;
    for (const MenuItem& item : browser->searchField->searchMenuTemplate())
        if (item.on)
            ticked << item.title;
    EXPECT_EQ(ticked, QStringList({"At Detail Level"}));
    EXPECT_FALSE(browser->isTreeMode());
    EXPECT_TRUE(browser->btnExpandAll->isHidden());
    // Only detail accounts are listed; 3000 is here because it sits at the top level yet is a
    // detail account.
    EXPECT_EQ(shown(*browser), QStringList({"1110", "1120", "1130", "1300", "2100", "2200", "3000"}));

    // The scope already chosen: the search count must stay at one more than before.
    chooseScope(*browser, "At Detail Level");
    wait(*browser);
    EXPECT_EQ(browser->searches(), before + 1);

    // Back to the chart: a tree again.
    chooseScope(*browser, "Chart of Accounts");
    wait(*browser);
    EXPECT_TRUE(browser->isTreeMode());
    EXPECT_EQ(shown(*browser), QStringList({"1000", "2000", "3000"}));
}

// Code is the outline column and cannot be hidden; restored columns are appended at the right end.
TEST_F(AccountBrowserWindow, ColumnMenuHidesDownToTheOutlineColumnAndRestoresAtTheRightEnd)
{
    TestBrowser* browser = open();
    QStringList items;
    for (const MenuItem& item : browser->acctOutlineView->cornerMenuItems())
        items << (item.separator ? QStringLiteral("-") : item.title);
    EXPECT_EQ(items, QStringList({"Show/Hide Column", "-", "Code", "Title", "Header/Detail", "Group"}));
    EXPECT_EQ(browser->outline()->dictionaryOfTableColumns().value("Header/Detail"), "acctHeaderDetail");

    const auto identifiers = [browser] {
        QStringList shownColumns;
        for (const TableColumn& column : browser->acctOutlineView->tableColumns())
            shownColumns << column.identifier;
        return shownColumns;
    };
    // Counts beeps made from here on, so the first attempt to hide Code shows as one beep.
    BeepRecorder beeps;
    chooseColumn(*browser, "Code");
    EXPECT_EQ(beeps.count(), 1);
    for (const char* title : {"Title", "Group", "Header/Detail"})
        chooseColumn(*browser, title);
    EXPECT_EQ(identifiers(), QStringList({"acctCode"}));
    chooseColumn(*browser, "Code");
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(identifiers(), QStringList({"acctCode"}));

    // Group is restored before Title, so Group stands left of Title, unlike the menu's order.
    chooseColumn(*browser, "Group");
    chooseColumn(*browser, "Title");
    EXPECT_EQ(identifiers(), QStringList({"acctCode", "acctGroup", "acctTitle"}));
    QStringList ticked;
    for (const MenuItem& item : browser->acctOutlineView->cornerMenuItems())
        if (item.on)
            ticked << item.title;
    EXPECT_EQ(ticked, QStringList({"Code", "Title", "Group"}));
    // Top-level titles carry no indent.
    EXPECT_EQ(browser->acctOutlineView->stringValue("acctTitle", 0), "Assets");
}

// Each level below the top indents titles by three more spaces.
TEST_F(AccountBrowserWindow, TreeTitlesAreIndentedByLevelAndRowCountsFollowExpanding)
{
    TestBrowser* browser = open();
    expandAll(*browser, true);
    EXPECT_EQ(shown(*browser), QStringList({"1000", "1100", "1110", "1120", "1130", "1300", "2000", "2100", "2200",
                                            "3000"}));
    EXPECT_EQ(shown(*browser, "acctTitle").mid(0, 3),
              QStringList({"Assets", "   Current Assets", "      Petty Cash"}));
    EXPECT_EQ(browser->noOfRowsText->text(), "10 rows displayed");

    expandAll(*browser, false);
    EXPECT_EQ(browser->noOfRowsText->text(), "3 rows displayed");
    // Expanding 1000 alone adds its two children, 1100 and 1300: 3 + 2 = 5 rows.
    browser->acctOutlineView->expandItem(browser->subObjects().recordAt(0));
    EXPECT_EQ(browser->noOfRowsText->text(), "5 rows displayed");

    // Flat rows are neither indented nor expandable.
    browser->searchField->setText("a");
    // A non-empty search text gives a flat list of the eight matching accounts.
    browser->search();
    wait(*browser);
    EXPECT_EQ(shown(*browser, "acctTitle").mid(0, 2), QStringList({"Assets", "Current Assets"}));
    EXPECT_FALSE(browser->outline()->isItemExpandable(browser->acctOutlineView, browser->subObjects().recordAt(0)));
    EXPECT_EQ(browser->noOfRowsText->text(), "8 rows displayed");
}

// Sorting applies to each level within its parent, and the selected account stays marked.
TEST_F(AccountBrowserWindow, SortingOrdersEveryLevelAndKeepsTheSelection)
{
    TestBrowser* browser = open();
    expandAll(*browser, true);
    const QString selected = accountRow(*book_, "2200").objectForKey("acctKey").toString();
    browser->selectCurrentRecordInTable(selected);
    // Ascending by title puts 3000 between 1000 and 2000 and reverses the children of 1100.
    browser->acctOutlineView->setSortDescriptors({{QStringLiteral("acctTitle"), true}});
    EXPECT_EQ(codesOf(browser->subObjects()), QStringList({"1000", "3000", "2000"}));
    EXPECT_EQ(shown(*browser),
              QStringList({"1000", "1100", "1130", "1120", "1110", "1300", "3000", "2000", "2200", "2100"}));
    // The key of 2200 is still the marked record after the rows are reordered.
    EXPECT_EQ(browser->markCurrentRecordInTable(), selected);
}

// A saved change updates its row where it stands and selects it; the row count does not change.
TEST_F(AccountBrowserWindow, ASaveUpdatesTheRowInPlaceAndSelectsIt)
{
    TestBrowser* browser = open();
    expandAll(*browser, true);
    const auto [before, after] = change("1120", "acctTitle", "O'Neil & Sons");
    postSaved(before, after);
    // Index 3 follows 1000, 1100 and 1110; the title is six spaces in because 1120 is two levels
    // below the top.
    EXPECT_EQ(shown(*browser).indexOf("1120"), 3);
    EXPECT_EQ(browser->acctOutlineView->stringValue("acctTitle", 3), "      O'Neil & Sons");
    EXPECT_EQ(browser->markCurrentRecordInTable(), before.objectForKey("acctKey").toString());
    EXPECT_EQ(browser->noOfRowsText->text(), "10 rows displayed");
}

// Changing the parent takes the row out of 1000 and puts it under 2000.
TEST_F(AccountBrowserWindow, AMovedAccountLeavesItsOldParentForItsNewOne)
{
    TestBrowser* browser = open();
    expandAll(*browser, true);
    const auto [before, after] = change("1300", "acctParent", "2000");
    postSaved(before, after);
    // Under 2000, 1300 comes before 2100 by code.
    EXPECT_EQ(shown(*browser), QStringList({"1000", "1100", "1110", "1120", "1130", "2000", "1300", "2100", "2200",
                                            "3000"}));
    EXPECT_EQ(browser->markCurrentRecordInTable(), before.objectForKey("acctKey").toString());
}

// An addition under a collapsed parent shows when it is expanded; a new top-level account is
// inserted in code order.
TEST_F(AccountBrowserWindow, ANewAccountJoinsItsParentAlsoWhileCollapsedAndTheTopLevelInOrder)
{
    TestBrowser* browser = open();
    const Record added = book_->addAccount("1115", "Bank", "1100", "Assets", "Debit");
    postSaved(std::nullopt, added);
    const Record top = book_->addAccount("1500", "Stock", "Chart of Accounts", "Assets", "Debit", "Header");
    postSaved(std::nullopt, top);
    // 1500 goes between 1000 and 2000, while 1115 stays hidden under the collapsed 1100.
    EXPECT_EQ(shown(*browser), QStringList({"1000", "1500", "2000", "3000"}));
    expandAll(*browser, true);
    EXPECT_EQ(shown(*browser).mid(0, 7), QStringList({"1000", "1100", "1110", "1115", "1120", "1130", "1300"}));
    // The window holds its own copy of the payload.
    for (const Value& row : browser->subObjects())
        EXPECT_NE(row.record().identity(), top.identity());
}

// A saved deletion drops the row; the close-window notice closes only a window whose root is the
// account named.
TEST_F(AccountBrowserWindow, DeletionsRemoveTheRowAndCloseTheAccountsWindow)
{
    TestBrowser* browser = open();
    expandAll(*browser, true);
    const Record gone = accountRow(*book_, "2100");
    book_->execute("DELETE FROM `act_accounts` WHERE `acctCode`='2100'");
    postSaved(gone, std::nullopt);
    // Rows from index 6 on: 2100 is gone from under 2000.
    EXPECT_EQ(shown(*browser).mid(6), QStringList({"2000", "2200", "3000"}));

    // A second window, rooted at 1000.
    QPointer<TestBrowser> onAssets = open(accountRow(*book_, "1000"));
    // 1100 is in this window's subtree but is not its root, so the window must stay open.
    NotificationCenter::defaultCenter().post(AccountNotifications::accountDeletedCloseAccountWindow,
                                             QVariant::fromValue(accountRow(*book_, "1100")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(onAssets);
    // Naming the root itself closes the window; the deferred deletion then clears the QPointer.
    NotificationCenter::defaultCenter().post(AccountNotifications::accountDeletedCloseAccountWindow,
                                             QVariant::fromValue(accountRow(*book_, "1000")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(onAssets);
}

// Flat lists are not patched in place; a save runs the search again.
TEST_F(AccountBrowserWindow, AFlatListSearchesAgainOnASave)
{
    TestBrowser* browser = open();
    chooseScope(*browser, "Debtors & Creditors");
    wait(*browser);
    const int before = browser->searches();
    // Marking 1110 as a debtor brings it into the Debtors & Creditors list.
    const auto [old, saved] = change("1110", "acctDebtorCreditor", "Debtor");
    postSaved(old, saved);
    wait(*browser);
    EXPECT_EQ(browser->searches(), before + 1);
    EXPECT_EQ(shown(*browser), QStringList({"1110", "1120", "2200"}));
}

// Accounts saved outside the root's subtree leave the window's rows untouched.
TEST_F(AccountBrowserWindow, AWindowOnAnAccountIgnoresAccountsOutsideItsSubTree)
{
    TestBrowser* browser = open(accountRow(*book_, "1000"));
    EXPECT_EQ(shown(*browser), QStringList({"1100", "1300"}));
    // 2300 sits under 2000 and 4000 at the top level, so neither appears; 1400 under 1000 does.
    postSaved(std::nullopt, book_->addAccount("2300", "Loans", "2000", "Liabilities", "Credit"));
    postSaved(std::nullopt, book_->addAccount("4000", "Other", "Chart of Accounts", "Assets", "Debit"));
    EXPECT_EQ(shown(*browser), QStringList({"1100", "1300"}));
    postSaved(std::nullopt, book_->addAccount("1400", "Prepaid", "1000", "Assets", "Debit"));
    EXPECT_EQ(shown(*browser), QStringList({"1100", "1300", "1400"}));
}

// In flat mode as in tree mode the root follows a save of it.
TEST_F(AccountBrowserWindow, TheRootFollowsItsSaveInFlatMode)
{
    // A window rooted at 1000, switched to flat mode, must still pick up the root's new title.
    TestBrowser* browser = open(accountRow(*book_, "1000"));
    chooseScope(*browser, "At Detail Level");
    wait(*browser);
    const auto [before, after] = change("1000", "acctTitle", "All Assets");
    postSaved(before, after);
    wait(*browser);
    EXPECT_EQ(browser->rootObject().objectForKey("acctTitle").toString(), "All Assets");
    // The four detail accounts below 1000.
    EXPECT_EQ(shown(*browser), QStringList({"1110", "1120", "1130", "1300"}));
}

// A search that finishes after a newer one was started is thrown away.
TEST_F(AccountBrowserWindow, AnOlderSearchFinishingAfterANewerOneIsDropped)
{
    TestBrowser* browser = open();
    browser->holdNextSearch = true;
    // Starts the older search; the test waits until it has read the chart and is held.
    browser->doSearch(QString(), L("Chart of Accounts"));
    browser->hasRead.acquire();
    const int refreshes = browser->refreshes;
    // Runs a newer search for "cash" while the older one is held.
    browser->outline()->runSearchNow(browser->outline()->searchFor(QStringLiteral("cash"), L("Chart of Accounts")));
    browser->mayFinish.release();
    wait(*browser);
    // Exactly one refresh: the newer result is shown and the older one, released afterwards, is
    // dropped.
    EXPECT_EQ(browser->refreshes, refreshes + 1);
    EXPECT_FALSE(browser->isTreeMode());
    EXPECT_TRUE(browser->btnExpandAll->isHidden());
    EXPECT_EQ(shown(*browser), QStringList({"1110", "3000"}));
}

// A save arriving while a search is held starts another search when the first ends.
TEST_F(AccountBrowserWindow, ASaveDuringASearchMakesItRunAgain)
{
    TestBrowser* browser = open();
    const int searches = browser->searches();
    browser->holdNextSearch = true;
    browser->doSearch(QString(), L("Chart of Accounts"));
    browser->hasRead.acquire();
    // The search has read the chart; a new top-level account is saved meanwhile.
    postSaved(std::nullopt, book_->addAccount("1500", "Stock", "Chart of Accounts", "Assets", "Debit"));
    browser->mayFinish.release();
    wait(*browser);
    // Two searches: the held one, whose read predates the save and lacks 1500, and its rerun,
    // which shows it.
    EXPECT_EQ(browser->searches(), searches + 2);
    EXPECT_EQ(shown(*browser), QStringList({"1000", "1500", "2000", "3000"}));
}

// Closing a window while its search is finishing must neither refresh it nor keep it alive.
TEST_F(AccountBrowserWindow, AWindowClosedDuringASearchNeverGetsItsResult)
{
    TestBrowser* browser = open();
    const int refreshes = browser->refreshes;
    browser->holdNextSearch = true;
    browser->doSearch(QStringLiteral("cash"), L("Chart of Accounts"));
    browser->hasRead.acquire();
    // Released before closing, so the search may finish at any point around the close.
    browser->mayFinish.release();
    const QPointer<TestBrowser> watched = browser;
    browser->close();
    // Nothing was shown after the close.
    EXPECT_EQ(browser->refreshes, refreshes);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
}

// A read that fails shows its error in the message field and no rows.
TEST_F(AccountBrowserWindow, AFailedSearchShowsItsErrorInsteadOfAnEmptyChart)
{
    TestBrowser* browser = open();
    // With the table gone the next search cannot read.
    book_->execute("DROP TABLE `act_accounts`");
    browser->search();
    wait(*browser);
    EXPECT_TRUE(browser->message->text().startsWith("The accounts could not be read: "))
        << browser->message->text().toStdString();
    EXPECT_TRUE(browser->message->text().contains("act_accounts")) << browser->message->text().toStdString();
    // The error leaves zero rows rather than a stale chart.
    EXPECT_EQ(browser->noOfRowsText->text(), "0 rows displayed");
}

// Export writes the rows as shown, not the whole chart: collapsed children are left out.
TEST_F(AccountBrowserWindow, ExportWritesTheRowsShown)
{
    TestBrowser* browser = open();
    expandAll(*browser, false);
    // Row 1 is 2000; expanding it adds 2100 and 2200, so the file holds 1000, 2000, 2100, 2200,
    // 3000.
    browser->acctOutlineView->expandItem(browser->subObjects().recordAt(1));
    TempDir folder;
    // Answers the save panel without showing it, pointing it at a temporary folder.
    TestResponder<SavePanel> panels([&folder](SavePanel& panel) {
        panel.setDirectory(folder.path());
        panel.setNameFieldStringValue(QStringLiteral("chart.csv"));
        return int(SavePanel::OK);
    });
    browser->exportFieldNames->setChecked(true);
    browser->exportList();
    QApplication::processEvents();
    ASSERT_EQ(panels.shown().size(), 1);
    EXPECT_EQ(panels.shown().at(0).allowedFileTypes, QStringList({"csv"}));
    EXPECT_EQ(panels.shown().at(0).accessoryView, "exportParamView");
    QFile file(folder.path() + "/chart.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // The first line holds the column titles because exportFieldNames was ticked; every field is
    // quoted.
    EXPECT_EQ(lines.mid(0, 5), QStringList({"\"Code\",\"Title\",\"Header/Detail\",\"Group\"",
                                            "\"1000\",\"Assets\",\"Header\",\"Assets\"",
                                            "\"2000\",\"Liabilities\",\"Header\",\"Liabilities\"",
                                            "\"2100\",\"Tax_Payable\",\"Detail\",\"Liabilities\"",
                                            "\"2200\",\"Back\\\\slash Supplies\",\"Detail\",\"Liabilities\""}));
}

} // namespace
