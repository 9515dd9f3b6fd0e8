// The three account pickers: what each lists on every back end, and, in a
// host window on a real book, their menus, the double-click handed to the
// host, prefilled searches, searches complete when their action returns and
// the live update in flat mode.

#include "../platform/ui/UserActions.h"
#include "AccountChart.h"
#include "accounts/AccountPickerHost.h"
#include "accounts/AccountsDataSource.h"
#include "accounts/DebtorsCreditorsDataSource.h"
#include "app/Launcher.h"
#include "book/AccountNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace platform;
using quor::test::accountRow;
using quor::test::addSmallChart;
using quor::test::codesOf;
using quor::test::TestBook;

// The small chart with a profit-and-loss account on the debit side and an
// equity account holding a role.
void addPickerChart(TestBook& book)
{
    // Five root accounts result (1000, 2000, 3000, 5000 and 6000), which is what the tree-mode
    // cases below expect; 5000 is a debit-side profit-and-loss detail and 6000 an equity detail
    // holding the PandLAcct role.
    addSmallChart(book);
    book.addAccount("5000", "Bank Charges", "Chart of Accounts", "Profit and Loss", "Debit");
    book.addAccount("6000", "Retained Earnings", "Chart of Accounts", "Equity", "Credit", "Detail",
                    Record{{QStringLiteral("acctRole"), QStringLiteral("PandLAcct")}});
}

// Records the accounts its pickers hand over.
class TestHost : public AccountPickerHost {
public:
    // Codes handed over through the account double-click operation, in the order they came.
    QStringList chosen;
    QStringList chosenDebtorsCreditors;
    // Counts calls to both operations, including those where no account was chosen, so a test can
    // tell whether the host was reached at all.
    int calls = 0;

    // The count goes up before the chosen account is read, so a call that finds no account still
    // shows in `calls`.
    void handleDoubleClickAcctDataSource(OutlineView* outlineView) override
    {
        ++calls;
        if (const std::optional<Record> account = chosenAccount(outlineView))
            chosen << account->objectForKey(QStringLiteral("acctCode")).toString();
    }
    void handleDoubleClickDebtorsCreditorsDataSource(OutlineView* outlineView) override
    {
        ++calls;
        if (const std::optional<Record> account = chosenAccount(outlineView))
            chosenDebtorsCreditors << account->objectForKey(QStringLiteral("acctCode")).toString();
    }
};

// Run once per back end; the parameter is the back end's name.
class PickerSearch : public ::testing::TestWithParam<const char*> {
protected:
    static QString backEnd() { return QString::fromLatin1(GetParam()); }

    // The codes the search finds, with "tree" put first when the search ran in tree mode, so one
    // comparison checks both mode and rows: an empty scope and text gives {"tree", "1000", "2000",
    // "3000", "5000", "6000"}.
    static QStringList found(TestBook& book, ChartOfAccountsDataSource& picker, const QString& text,
                             const QString& scope)
    {
        bool treeMode = false;
        // The count of statements is not asked for, only the mode.
        const Array rows = quor::test::searchedRows(book, *picker.outline(), text, scope, nullptr, &treeMode);
        return (treeMode ? QStringList{"tree"} : QStringList()) + codesOf(rows);
    }
};

struct PickerCase {
    const char* scope;
    const char* text;
    QStringList codes;
};

// The cases expect "%" and "_" to match only titles holding those characters (1130 and 2100), not
// to act as wildcards, and matching to ignore case: "cAsH" under CheckingAcct finds 1110 but not
// 3000, which lies outside the six asset accounts that scope lists.
TEST_P(PickerSearch, TheRolePickerListsTheAccountsFitForTheRole)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    addPickerChart(*book);
    // No host: only the search is exercised.
    AccountsDataSource picker(nullptr);
    const QStringList assets{"1000", "1100", "1110", "1120", "1130", "1300"};
    // An unknown role lists all twelve accounts flat; an empty scope with no text lists the roots
    // as a tree.
    const PickerCase cases[] = {
        {"CheckingAcct", "", assets},
        {"CheckingAcct", "cAsH", {"1110"}},
        {"CheckingAcct", "%", {"1130"}},
        {"TaxPayableAcct", "", {"2000", "2100", "2200"}},
        {"TaxPayableAcct", "_", {"2100"}},
        {"PandLAcct", "", {"6000"}},
        {"BankChargesAcct", "", {"5000"}},
        {"ExchangeGainLossAcct", "CHARGES", {"5000"}},
        {"NoSuchRole", "", {"1000", "1100", "1110", "1120", "1130", "1300", "2000", "2100", "2200", "3000", "5000",
                            "6000"}},
        {"NoSuchRole", "sales", {"3000"}},
        {"", "", {"tree", "1000", "2000", "3000", "5000", "6000"}},
        {"", "EARN", {"6000"}},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " / " + c.text);
        EXPECT_EQ(found(*book, picker, QString::fromUtf8(c.text), QString::fromUtf8(c.scope)), c.codes);
    }
}

// Only 1120 and 2200 are marked debtor or creditor, so "cash" finds nothing even though 1110 and
// 3000 hold it in their titles.
TEST_P(PickerSearch, TheDebtorsAndCreditorsPickerListsMarkedAccountsOnly)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    addPickerChart(*book);
    DebtorsCreditorsDataSource picker(nullptr);
    const QString scope = QStringLiteral("Debtors & Creditors");
    const PickerCase cases[] = {
        {"", "", {"1120", "2200"}},
        {"", "o'N", {"1120"}},
        {"", "SUPP", {"2200"}},
        {"", "cash", {}},
        {"", "%", {}},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(found(*book, picker, QString::fromUtf8(c.text), scope), c.codes);
    }
}

// "CASH" lists 1110 and 3000 flat rather than as a tree; "Special Accounts" with "e" finds only
// the accounts holding a role whose titles contain an e (2100 and 6000).
TEST_P(PickerSearch, TheChartPickerNarrowsByTheTypedTextInItsScope)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    addPickerChart(*book);
    ChartOfAccountsDataSource picker(nullptr);
    const PickerCase cases[] = {
        {"Chart of Accounts", "", {"tree", "1000", "2000", "3000", "5000", "6000"}},
        {"Chart of Accounts", "CASH", {"1110", "3000"}},
        {"Chart of Accounts", "50%", {"1130"}},
        {"At Detail Level", "bank", {"5000"}},
        {"Special Accounts", "e", {"2100", "6000"}},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(std::string(c.scope) + " / " + c.text);
        EXPECT_EQ(found(*book, picker, QString::fromUtf8(c.text), QString::fromUtf8(c.scope)), c.codes);
    }
}

// One instance per back end that TestBook reports, named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, PickerSearch, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// A host window holding the pickers' panes, on an SQLite book.
class PickerInHost : public ::testing::Test {
protected:
    // Each test gets a fresh SQLite book with the picker chart; code that reaches the book through
    // OpenBook is handed a new modeller of it.
    void SetUp() override
    {
        QString problem;
        book_ = TestBook::create(QStringLiteral("SQLite"), &problem);
        ASSERT_TRUE(book_) << problem.toStdString();
        addPickerChart(*book_);
        // The raw pointer is safe to use only while book_ lives; TearDown clears the provider
        // before the fixture destroys book_.
        OpenBook::setDataModellerProvider([book = book_.get()] { return book->newModeller(); });
        // Owned here and deleted in TearDown; a test that deletes it itself sets it to null so
        // that second delete does nothing.
        hostWindow_ = new QWidget;
        hostWindow_->setGeometry(100, 100, 500, 420);
    }

    void TearDown() override
    {
        delete hostWindow_;
        // Runs pending deleteLater calls so widgets torn down with the host go before the provider
        // is cleared and before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OpenBook::setDataModellerProvider(nullptr);
    }

    // The picker's pane shown in the host window.
    void place(ChartOfAccountsDataSource& picker)
    {
        // The pane is parented into the host window and sized to fill it.
        QWidget* pane = picker.viewIn(hostWindow_);
        pane->setGeometry(0, 0, 500, 420);
        pane->show();
        useractions::show(hostWindow_);
    }

    // Each menu item as its title, "-" for a separator, with " *" added to the item that is on,
    // e.g. "Chart of Accounts *".
    static QStringList menuTitles(const ChartOfAccountsDataSource& picker)
    {
        QStringList titles;
        for (const MenuItem& item : picker.searchField->searchMenuTemplate())
            titles << (item.separator ? QStringLiteral("-") : item.title) + (item.on ? QStringLiteral(" *") : QString());
        return titles;
    }

    // The codes of the rows the outline shows, in display order; in tree mode that is only the
    // expanded rows, e.g. the roots.
    static QStringList shown(ChartOfAccountsDataSource& picker)
    {
        QStringList codes;
        for (int row = 0; row < picker.acctOutlineView->numberOfRows(); ++row)
            codes << picker.acctOutlineView->stringValue(QStringLiteral("acctCode"), row);
        return codes;
    }

    std::unique_ptr<TestBook> book_;
    QWidget* hostWindow_ = nullptr;
    TestHost host_;
};

TEST_F(PickerInHost, EachPickerHasItsSearchMenuAndPlaceholder)
{
    const QStringList recents{"Recent Searches", "Item", "Clear", "Recent Searches (Empty)"};
    ChartOfAccountsDataSource chart(&host_);
    DebtorsCreditorsDataSource debtors(&host_);
    AccountsDataSource roles(&host_);
    // Each picker is built into the host but never registered as a window of its own.
    for (ChartOfAccountsDataSource* picker : std::initializer_list<ChartOfAccountsDataSource*>{&chart, &debtors, &roles}) {
        picker->viewIn(hostWindow_);
        EXPECT_TRUE(picker->missingOutlets().isEmpty()) << picker->missingOutlets().join(", ").toStdString();
        EXPECT_TRUE(picker->missingActions().isEmpty()) << picker->missingActions().join(", ").toStdString();
        EXPECT_FALSE(WindowRegistry::windows().contains(picker));
    }
    EXPECT_EQ(menuTitles(chart), QStringList({"Search Account Title In", "Chart of Accounts *", "-",
                                              "Additional Filters", "At Detail Level", "Debtors & Creditors",
                                              "Special Accounts", "-"})
                                     + recents);
    EXPECT_EQ(chart.searchField->placeholderText(), "Chart of Accounts");
    EXPECT_EQ(menuTitles(debtors), QStringList({"Search Account Title In", "Debtors & Creditors *", "-"}) + recents);
    EXPECT_EQ(debtors.searchField->placeholderText(), "Debtors & Creditors");
    // Before a role is set, the role picker's checked item has an empty title, hence " *".
    EXPECT_EQ(menuTitles(roles), QStringList({"Search Account Title For", " *", "-"}) + recents);
    // Empty text with a role as scope; the role then becomes the checked menu item and the
    // placeholder.
    roles.doSearch(QString(), "CheckingAcct");
    EXPECT_EQ(menuTitles(roles), QStringList({"Search Account Title For", "CheckingAcct *", "-"}) + recents);
    EXPECT_EQ(roles.searchField->placeholderText(), "CheckingAcct");
}

TEST_F(PickerInHost, ADoubleClickOnAnAccountGoesToTheHostOnce)
{
    ChartOfAccountsDataSource chart(&host_);
    place(chart);
    // In tree mode the second row is the root 2000, which the host should receive exactly once.
    useractions::doubleClickCell(chart.acctOutlineView, 1, 1);
    EXPECT_EQ(host_.chosen, QStringList({"2000"}));
    EXPECT_EQ(host_.calls, 1);
}

// Empty space below the last row, with no row selected or with one: the host
// never hears of the double-click.
TEST_F(PickerInHost, ADoubleClickThatHitsNoRowNeverReachesTheHost)
{
    ChartOfAccountsDataSource chart(&host_);
    DebtorsCreditorsDataSource debtors(&host_);
    AccountsDataSource roles(&host_);
    for (ChartOfAccountsDataSource* picker :
         std::initializer_list<ChartOfAccountsDataSource*>{&chart, &debtors, &roles}) {
        place(*picker);
        OutlineView* outline = picker->acctOutlineView;
        // Five pixels above the viewport's bottom edge; with five or fewer rows in 420 pixels this
        // is below the last row, as the assert checks.
        const QPoint below(20, outline->viewport()->height() - 5);
        ASSERT_FALSE(outline->indexAt(below).isValid());
        // Run once with a row selected, so a miss is shown not to fall back on the selection.
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(selected);
            if (selected)
                outline->selectRowIndexes({0}, false);
            else
                outline->deselectAll();
            QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, below);
            useractions::settle();
            EXPECT_EQ(host_.calls, 0);
        }
        // Hidden so the next pass shows the host window afresh with the next picker's pane.
        picker->window()->hide();
    }
}

// Typed into the search field through the window system: once the list
// shows what was typed, Down and Up pick the row and Return chooses it as a
// double-click does; Return on a text that lists one row chooses that row at
// once; Tab goes into the list, where Return chooses too.
TEST_F(PickerInHost, EachPickerIsUsedWithTheKeyboardAlone)
{
    ChartOfAccountsDataSource chart(&host_);
    place(chart);
    // Keys go to the host's QWindow, so they travel through the window system to whichever widget
    // has focus.
    QWindow* keyboard = hostWindow_->windowHandle();
    const auto typeKeys = [keyboard](const QString& text) {
        for (const QChar character : text)
            QTest::keyClick(keyboard, character.toLatin1());
    };
    const auto press = [keyboard](std::initializer_list<Qt::Key> keys) {
        for (const Qt::Key key : keys)
            QTest::keyClick(keyboard, key);
        useractions::settle();
    };
    chart.searchField->setFocus();
    typeKeys("11");
    // Waiting twice the typing pause lets the deferred search run before the list is read.
    QTest::qWait(SearchField::typingPause * 2);
    // "11" lists 1100 to 1130, so the search also matches codes, and the result is flat.
    EXPECT_EQ(shown(chart), QStringList({"1100", "1110", "1120", "1130"}));
    // From no selection Down goes to 1100, then 1110, then 1120; Up comes back to 1110, which
    // Return chooses while focus stays in the field.
    press({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return});
    EXPECT_EQ(host_.chosen, QStringList({"1110"}));
    EXPECT_TRUE(chart.searchField->hasFocus());

    chart.searchField->selectAll();
    // No wait after typing: Return alone must narrow the list to the one row 1120 and choose it.
    typeKeys("neil");
    press({Qt::Key_Return});
    EXPECT_EQ(host_.chosen, QStringList({"1110", "1120"}));

    chart.searchField->selectAll();
    // "1" lists several rows, 1120 among them; as it is still selected, Return chooses it again.
    typeKeys("1");
    press({Qt::Key_Return});
    EXPECT_EQ(host_.chosen, QStringList({"1110", "1120", "1120"})) << "the selected row is still listed";
    chart.acctOutlineView->deselectAll();
    // Several rows and none selected: `calls` stays at 3, so the host is not even called.
    press({Qt::Key_Return});
    EXPECT_EQ(host_.calls, 3) << "several rows, none selected: nothing is chosen";
    press({Qt::Key_Tab});
    EXPECT_TRUE(chart.acctOutlineView->hasFocus());
    // In the list, Down from no selection picks the first row, 1100.
    press({Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(host_.chosen, QStringList({"1110", "1120", "1120", "1100"}));
    chart.window()->hide();

    DebtorsCreditorsDataSource debtors(&host_);
    place(debtors);
    debtors.searchField->setFocus();
    // The debtors picker sends "supp" → 2200 through its own operation, not the account one.
    typeKeys("supp");
    press({Qt::Key_Return});
    EXPECT_EQ(host_.chosenDebtorsCreditors, QStringList({"2200"}));
}

TEST_F(PickerInHost, TheDebtorsAndCreditorsPickerUsesItsOwnHostOperation)
{
    DebtorsCreditorsDataSource debtors(&host_);
    place(debtors);
    // Only the debtors-and-creditors operation may hear this; the account list must stay empty.
    useractions::doubleClickCell(debtors.acctOutlineView, 0, 1);
    EXPECT_EQ(host_.chosenDebtorsCreditors, QStringList({"2200"}));
    EXPECT_TRUE(host_.chosen.isEmpty());
}

// The host sets a text before showing; the field's action searches with it,
// and the rows are there when the action returns.
TEST_F(PickerInHost, APrefilledSearchIsCompleteWhenItsActionReturns)
{
    ChartOfAccountsDataSource chart(&host_);
    chart.viewIn(hostWindow_);
    EXPECT_TRUE(chart.outline()->isTreeMode());
    // The text is set without typing, as a host would before showing; search() must finish
    // synchronously.
    chart.searchField->setText("cash");
    chart.search();
    // No search left pending, the list flat, and the expand-all button hidden, since there is no
    // tree to expand.
    EXPECT_EQ(chart.outline()->pendingSearches(), 0);
    EXPECT_FALSE(chart.outline()->isTreeMode());
    EXPECT_TRUE(chart.btnExpandAll->isHidden());
    EXPECT_EQ(shown(chart), QStringList({"1110", "3000"}));
}

TEST_F(PickerInHost, AFlatPickerFollowsASaveAndKeepsItsSelection)
{
    DebtorsCreditorsDataSource debtors(&host_);
    place(debtors);
    // The selection is made by account key, which is also how it is read back below.
    debtors.outline()->selectCurrentRecordInTable(accountRow(*book_, "2200").objectForKey("acctKey").toString());
    const Record before = accountRow(*book_, "1110");
    // Written straight to the table, so only the posted notification tells the picker that 1110 is
    // now a debtor.
    book_->execute("UPDATE `act_accounts` SET `acctDebtorCreditor`='Debtor' WHERE `acctCode`='1110'");
    QVariantMap payload{{AccountNotifications::oldObject, QVariant::fromValue(before)},
                        {AccountNotifications::newObject, QVariant::fromValue(accountRow(*book_, "1110"))}};
    // The notification carries the row before and after; the flat list must take in 1110 above the
    // selection without losing 2200.
    NotificationCenter::defaultCenter().post(AccountNotifications::accountSaved, payload);
    EXPECT_EQ(shown(debtors), QStringList({"1110", "1120", "2200"}));
    EXPECT_EQ(debtors.outline()->markCurrentRecordInTable(),
              accountRow(*book_, "2200").objectForKey("acctKey").toString());
}

TEST_F(PickerInHost, TheRolePickerWithoutRoleOrTextShowsTheTree)
{
    // No role and no text: tree mode with the roots, and expand-all visible.
    AccountsDataSource roles(&host_);
    roles.viewIn(hostWindow_);
    EXPECT_TRUE(roles.outline()->isTreeMode());
    EXPECT_FALSE(roles.btnExpandAll->isHidden());
    EXPECT_EQ(shown(roles), QStringList({"1000", "2000", "3000", "5000", "6000"}));
    // Giving a role switches to a flat list of the accounts fit for it.
    roles.doSearch(QString(), "PandLAcct");
    EXPECT_FALSE(roles.outline()->isTreeMode());
    EXPECT_EQ(shown(roles), QStringList({"6000"}));
}

// The host window goes while the picker is up in a popover: the popover and
// the pane go with it, and the picker, owned by the host, is not released early.
TEST_F(PickerInHost, AHostWindowClosingTakesThePopoverAndThePaneWithIt)
{
    // Parented to the host window, so deleting that window deletes the picker too; the QPointer
    // below checks this.
    auto* picker = new ChartOfAccountsDataSource(&host_, hostWindow_);
    QPointer<QWidget> pane = picker->viewIn(hostWindow_);
    useractions::show(hostWindow_);
    Popover popover(pane);
    popover.showRelativeToRect(QRect(10, 10, 80, 20), hostWindow_, Popover::MaxYEdge);
    useractions::settle();
    ASSERT_TRUE(popover.isShown());
    // Closing the popover and running deferred deletes must leave the pane alive and back under
    // the host window.
    popover.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->parentWidget(), hostWindow_);

    // Shown again so the host goes while the popover is still up.
    popover.showRelativeToRect(QRect(10, 10, 80, 20), hostWindow_, Popover::MaxYEdge);
    useractions::settle();
    const QPointer<ChartOfAccountsDataSource> watched = picker;
    // Set to null right after deletion so TearDown's delete does nothing.
    delete hostWindow_;
    hostWindow_ = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Pane and picker are gone with the host, and the popover no longer counts as shown.
    EXPECT_FALSE(pane);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(popover.isShown());
}

} // namespace
