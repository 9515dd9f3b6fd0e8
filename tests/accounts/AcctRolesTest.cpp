// The special-accounts tab: the roles read with their holders, a role handed
// to another account in one transaction, the bank role added and taken off,
// and the tab driven through its widgets with the picker in its popover.

#include "AccountBook.h"
#include "../platform/ui/UserActions.h"
#include "accounts/AcctRoles.h"
#include "accounts/AccountsDataSource.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace {

using namespace AccountKeys;

// Tests the special-accounts tab on a book of each database back end, first by calling the static
// routines of AcctRoles directly and then through a live tab in a window. AcctRolesTab extends the
// AccountBook chart with two equity accounts and then forgets what was heard, so heard_ holds only
// the notifications a test's own steps cause. Its helpers read the roles back through a new
// modeller, build the two-field record a roles row holds, and turn each heard notification into
// its acctRole change. AcctRolesWindow adds a host widget with the tab inside it, checks that
// every outlet and action is connected, shows the host and then loads the tab's records.
const QString pandL = QStringLiteral("PandLAcct");
const QString checking = QStringLiteral("CheckingAcct");

// The message line text expected while a role row is chosen and the picker is open; several window
// tests compare message_->text() with it.
const char* const handOverHint =
    "Double-click on any one of the accounts listed to make that account perform the selected role.";

// The book of AccountBook with two equity accounts, the first holding the
// profit-and-loss role:  3000 Retained Earnings (PandLAcct), 3100 Reserves.
class AcctRolesTab : public AccountBook {
protected:
    void SetUp() override
    {
        AccountBook::SetUp();
        // Stops when the base set-up skipped or failed fatally, so accounts are only added to a
        // book whose set-up went through.
        if (IsSkipped() || HasFatalFailure())
            return;
        // 3000 is created holding pandL as a detail account; 3100 is given no kind or role, so it
        // is the account a hand-over can move the role to.
        account("3000", "Retained Earnings", chartRoot, "Equity", credit, detail, pandL);
        account("3100", "Reserves", chartRoot, "Equity", credit);
        // Forgets the notifications posted while the two accounts were created, so checks such as
        // heard_.isEmpty() count only the test's own steps.
        heard_.clear();
    }

    // Reads the role rows through a fresh modeller and renders each as "role code", sorted, so
    // comparisons do not hang on the order of the read. A failed read is recorded as a test
    // failure with its error, and the list comes back empty.
    QStringList rolesAsRead()
    {
        const std::shared_ptr<RVDataModeller> modeller = book_->newModeller();
        QString error;
        const std::optional<Array> rows = AcctRoles::getRoleRecords(*modeller, &error);
        EXPECT_TRUE(rows) << error.toStdString();
        QStringList roles;
        // On a failed read the loop runs over an empty array; the EXPECT above has already
        // recorded the failure.
        for (const Value& row : rows.value_or(Array()))
            roles << row.record().objectForKey(acctRole).text() + QLatin1Char(' ') +
                         row.record().objectForKey(acctCode).text();
        roles.sort();
        return roles;
    }

    // The record a row of the roles table holds, as given to assignRole and removeBankRole: only
    // the role and its current holder's code are set.
    static Record roleRow(const QString& role, const QString& code)
    {
        return Record{{acctRole, role}, {acctCode, code}};
    }

    // The role the book now stores for the account; empty text when it holds none, which the tests
    // compare with "".
    QString roleOf(const QString& code) { return stored(code).objectForKey(acctRole).text(); }

    // Lists, in the order heard, the acctRole change each notification carries, in the form
    // "code:old -> code:new", for example "3000:PandLAcct -> 3000:".
    QStringList roleChanges() const
    {
        QStringList changes;
        for (const Heard& notification : heard_)
            changes << notification.change(acctRole);
        return changes;
    }

    // A CP voucher naming the account as vouCheckAcctOut; the tab then counts it as used in cash
    // vouchers and refuses to move or remove its bank role.
    void useAsChequeAccount(const QString& code)
    {
        book_->addVoucher(QStringLiteral("CP"), QDate(2024, 3, 5), Record{{QStringLiteral("vouCheckAcctOut"), code}});
    }
};

// 1110 and 2100 hold their roles in the AccountBook chart, 3000 in this fixture.
TEST_P(AcctRolesTab, ListsEachHeldRoleWithItsAccount)
{
    // No account holds the bank-charges or exchange roles: they have no row.
    EXPECT_EQ(rolesAsRead(), QStringList({"CheckingAcct 1110", "PandLAcct 3000", "TaxPayableAcct 2100"}));
}

TEST_P(AcctRolesTab, AHandOverMovesTheRoleAndTellsOfThePreviousHolderFirst)
{
    // PandLAcct goes from 3000 to 3100; the two AccountSaved notifications come with the previous
    // holder's first, as the order of roleChanges shows.
    const AcctRoles::Outcome outcome = AcctRoles::assignRole(roleRow(pandL, "3000"), stored("3100"));
    EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(roleOf("3000"), "");
    EXPECT_EQ(roleOf("3100"), pandL);
    EXPECT_EQ(heardNames(), QStringList({"AccountSaved", "AccountSaved"}));
    EXPECT_EQ(roleChanges(), QStringList({"3000:PandLAcct -> 3000:", "3100: -> 3100:PandLAcct"}));
}

TEST_P(AcctRolesTab, AnAccountThatHoldsARoleIsRefusedAlsoWhenItGotOneAfterItWasListed)
{
    // picked is read from the book before any change, so when roleGivenMeanwhile is set the record
    // passed to assignRole is out of date and the refusal has to come from what the book holds at
    // that moment.
    struct Case {
        const char* picked;
        const char* roleGivenMeanwhile;
    };
    const Case cases[] = {
        {"2100", ""},                // another role
        {"3000", ""},                // the same role
        {"3100", "BankChargesAcct"}, // listed without a role, given one since
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        // Taken before the update below, so it shows the account as it was listed, without the
        // role given since.
        const Record picked = stored(c.picked);
        // An empty roleGivenMeanwhile means the account already held its role when it was read.
        if (*c.roleGivenMeanwhile)
            book_->execute(QStringLiteral("UPDATE `act_accounts` SET `acctRole` = '%1' WHERE `acctCode` = '%2'")
                               .arg(c.roleGivenMeanwhile, c.picked));
        const AcctRoles::Outcome outcome = AcctRoles::assignRole(roleRow(pandL, "3000"), picked);
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message, QStringLiteral("A Role has already been assigned to selected account: %1. Cannot "
                                                  "assign another role to the account.")
                                       .arg(c.picked));
        // Every refusal leaves the role with 3000 and posts nothing.
        EXPECT_EQ(roleOf("3000"), pandL);
        EXPECT_TRUE(heard_.isEmpty());
    }
}

TEST_P(AcctRolesTab, AHandOverWhoseSecondUpdateFailsLeavesBothAccountsAndPostsNothing)
{
    // The refusal's condition names the new row's code 3100, so only the update that writes 3100
    // is rejected; the update of 3000 alone is not refused.
    book_->refuseStatements("UPDATE", "act_accounts", "no role for 3100", "NEW.`acctCode` = '3100'");
    const AcctRoles::Outcome outcome = AcctRoles::assignRole(roleRow(pandL, "3000"), stored("3100"));
    EXPECT_FALSE(outcome.done);
    // The database's refusal text reaches the outcome's message.
    EXPECT_TRUE(outcome.message.contains("no role for 3100")) << outcome.message.toStdString();
    // 3000 keeps its role although only the update of 3100 was refused, so both updates are undone
    // together.
    EXPECT_EQ(roleOf("3000"), pandL);
    EXPECT_EQ(roleOf("3100"), "");
    EXPECT_TRUE(heard_.isEmpty());
}

TEST_P(AcctRolesTab, ANewBankRowTakesItsAccountWithOneNotification)
{
    // newBankRow names no account yet; giving it 1120 adds a second CheckingAcct holder and leaves
    // 1110's role in place, so only 1120's change is heard.
    const AcctRoles::Outcome outcome = AcctRoles::assignRole(AcctRoles::newBankRow(), stored("1120"));
    EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(roleOf("1110"), checking);
    EXPECT_EQ(roleOf("1120"), checking);
    EXPECT_EQ(roleChanges(), QStringList({"1120: -> 1120:CheckingAcct"}));
}

TEST_P(AcctRolesTab, TheBankRoleComesOffOnlyWhileTheBookAllowsIt)
{
    const QString onlyBank =
        QStringLiteral("1110 is the only bank account: it keeps its role until another account takes it.");
    const QString usedByCash = QStringLiteral(
        "This account is already used in Cash Vouchers: 1110. Cannot switch this role to another account.");

    // With 1110 the only CheckingAcct holder, its role cannot come off.
    AcctRoles::Outcome outcome = AcctRoles::removeBankRole(roleRow(checking, "1110"));
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message, onlyBank);

    // Gives 1120 the bank role straight in the book, with no notification, so 1110 is no longer
    // the only bank account; its CP voucher then brings the second refusal.
    book_->execute("UPDATE `act_accounts` SET `acctRole` = 'CheckingAcct' WHERE `acctCode` = '1120'");
    useAsChequeAccount("1110");
    outcome = AcctRoles::removeBankRole(roleRow(checking, "1110"));
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message, usedByCash);
    EXPECT_TRUE(heard_.isEmpty());

    // 1120 is named by no voucher and 1110 still holds the role, so 1120's role comes off with one
    // notification.
    outcome = AcctRoles::removeBankRole(roleRow(checking, "1120"));
    EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(roleOf("1120"), "");
    EXPECT_EQ(roleChanges(), QStringList({"1120:CheckingAcct -> 1120:"}));
}

TEST_P(AcctRolesTab, AHeaderAccountIsRefusedAlsoWhenItBecameOneAfterItWasListed)
{
    const struct {
        Record roleRow;
        const char* picked;
        bool madeHeaderMeanwhile;
        const char* refusal;
    } cases[] = {
        {AcctRoles::newBankRow(), "1100", false,
         "The account 1100 Current Assets is a header account. A role can be performed by a detail account "
         "only."},
        {roleRow(pandL, "3000"), "3100", true,
         "The account 3100 Reserves is a header account. A role can be performed by a detail account only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        // Read before the update below, so the record still shows a detail account when
        // madeHeaderMeanwhile is set.
        const Record picked = stored(c.picked);
        if (c.madeHeaderMeanwhile)
            book_->execute(
                QStringLiteral(
                    "UPDATE `act_accounts` SET `acctHeaderDetail` = 'Header' WHERE `acctCode` = '%1'")
                    .arg(c.picked));
        const AcctRoles::Outcome outcome = AcctRoles::assignRole(c.roleRow, picked);
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message.toStdString(), c.refusal);
        EXPECT_EQ(roleOf(c.picked), "");
        EXPECT_TRUE(heard_.isEmpty());
    }
    // The roles read at the end are those of the set-up, so neither refusal changed the book.
    EXPECT_EQ(rolesAsRead(), QStringList({"CheckingAcct 1110", "PandLAcct 3000", "TaxPayableAcct 2100"}));
}

// Only CheckingAcct rows with an account code are counted: the tax row never is, and a new bank
// row, which names no account, is not either, while two named bank rows give 2.
TEST(AcctRolesRows, OnlyBankRowsNamingAnAccountCount)
{
    const Record bank{{acctRole, checking}, {acctCode, QStringLiteral("1110")}};
    const Record otherBank{{acctRole, checking}, {acctCode, QStringLiteral("1120")}};
    const Record tax{{acctRole, QStringLiteral("TaxPayableAcct")}, {acctCode, QStringLiteral("2100")}};
    EXPECT_EQ(AcctRoles::bankRowsWithAccount(Array{bank, tax}), 1);
    EXPECT_EQ(AcctRoles::bankRowsWithAccount(Array{bank, tax, AcctRoles::newBankRow()}), 1);
    EXPECT_EQ(AcctRoles::bankRowsWithAccount(Array{bank, otherBank}), 2);
}

// --- The tab in a window ---------------------------------------------------------------------

class AcctRolesWindow : public AcctRolesTab {
protected:
    void SetUp() override
    {
        AcctRolesTab::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host_ = new QWidget;
        host_->setGeometry(100, 100, 700, 320);
        roles_ = new AcctRoles(host_);
        // Fails the test at once if the tab left any outlet or action unconnected, listing their
        // names.
        ASSERT_TRUE(roles_->missingOutlets().isEmpty()) << roles_->missingOutlets().join(", ").toStdString();
        ASSERT_TRUE(roles_->missingActions().isEmpty()) << roles_->missingActions().join(", ").toStdString();
        // Found by object name among the host's children.
        table_ = host_->findChild<platform::TableView*>("acctRolesTableView");
        message_ = host_->findChild<QLabel*>("message");
        remove_ = host_->findChild<QPushButton*>("removeButton");
        useractions::show(host_);
        // The tab's records are loaded only after the host is shown.
        roles_->showRecords();
    }

    // The tab goes before its window, as the preferences window's controller
    // releases its tab objects.
    void TearDown() override
    {
        delete roles_;
        delete host_;
        // Delivers deferred deletes still queued, so widgets scheduled with deleteLater go before
        // the base tear-down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AcctRolesTab::TearDown();
    }

    // Returns the first row whose record holds the role and, when a code is given, whose shown
    // acctCode matches; a null code matches any holder. With no match it records a failure and
    // returns -1.
    int rowOf(const QString& role, const QString& code = QString())
    {
        for (int row = 0; row < table_->numberOfRows(); ++row)
            if (roles_->acctRolesArray().recordAt(row).objectForKey(acctRole).text() == role &&
                (code.isNull() || table_->stringValue(acctCode, row) == code))
                return row;
        ADD_FAILURE() << "no row " << role.toStdString();
        return -1;
    }

    // Clicks the first column of the row as a user would, which selects it and so runs the tab's
    // reaction to the choice.
    void select(int row) { useractions::clickCell(table_, 0, row); }

    // The null check covers a tab that has not made a popover yet.
    bool pickerShown() const { return roles_->customPopover() && roles_->customPopover()->isShown(); }

    // Double-clicks the account in the picker shown in the popover.
    void pick(const QString& code)
    {
        // The picker's outline belongs to the tab's accounts data source.
        platform::OutlineView* outline = roles_->accountsDataSource()->acctOutlineView;
        for (int row = 0; row < outline->numberOfRows(); ++row)
            if (outline->stringValue(acctCode, row) == code) {
                useractions::doubleClickCell(outline, 0, row);
                return;
            }
        // No listed row has the code: the test fails and nothing is clicked.
        ADD_FAILURE() << code.toStdString() << " is not listed";
    }

    // TearDown deletes roles_ and then host_; a test that deletes them itself sets them to null,
    // so those deletes do nothing.
    QWidget* host_ = nullptr;
    AcctRoles* roles_ = nullptr;
    platform::TableView* table_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* remove_ = nullptr;
};

TEST_P(AcctRolesWindow, ARowChosenOpensThePickerAndADoubleClickThereHandsTheRoleOver)
{
    EXPECT_EQ(table_->numberOfRows(), 3);
    // Choosing the PandLAcct row writes the hint and opens the picker, while Remove stays off for
    // this row.
    select(rowOf(pandL));
    EXPECT_EQ(message_->text(), handOverHint);
    EXPECT_TRUE(pickerShown());
    EXPECT_FALSE(remove_->isEnabled());
    // Its search field has the keyboard as it opens.
    ASSERT_TRUE(roles_->accountsDataSource()->searchField);
    EXPECT_TRUE(roles_->accountsDataSource()->searchField->hasFocus());

    // After the hand-over the table shows 3100 against PandLAcct, the selection is cleared and the
    // picker closes.
    pick("3100");
    EXPECT_EQ(roleOf("3100"), pandL);
    EXPECT_EQ(table_->stringValue(acctCode, rowOf(pandL)), "3100");
    EXPECT_EQ(table_->selectedRow(), -1);
    EXPECT_FALSE(pickerShown());
}

TEST_P(AcctRolesWindow, AnAccountHoldingARoleIsRefusedInTheMessageLine)
{
    // The picker lists the accounts fit for the role, its holder among them.
    select(rowOf(pandL));
    // Picking the role's own holder is refused like any account that holds a role: the book and
    // heard_ are untouched.
    pick("3000");
    EXPECT_EQ(message_->text(), "A Role has already been assigned to selected account: 3000. Cannot assign another "
                                "role to the account.");
    EXPECT_EQ(roleOf("3000"), pandL);
    EXPECT_TRUE(heard_.isEmpty());
}

TEST_P(AcctRolesWindow, AHeaderInThePickerIsNeverTakenAndTheMessageLineSaysWhy)
{
    // 3500 is a header with the detail account 3510 under it, both added after the tab was loaded.
    account("3500", "Equity Reserves", chartRoot, "Equity", credit, header);
    account("3510", "General Reserve", "3500", "Equity", credit);
    select(rowOf(pandL));
    ASSERT_TRUE(pickerShown());
    platform::OutlineView* outline = roles_->accountsDataSource()->acctOutlineView;
    // Matches on the item's text in the acctCode column and returns -1 when the code is not
    // listed.
    const auto rowOfAccount = [outline](const char* code) {
        for (int row = 0; row < outline->numberOfRows(); ++row)
            if (outline->itemAtRow(row)->text(acctCode) == code)
                return row;
        return -1;
    };
    ASSERT_GE(rowOfAccount("3500"), 0);

    // A double-click and Return on the outline are tried one after the other on the same open
    // picker.
    const struct {
        const char* how;
        std::function<void()> choose;
    } cases[] = {
        {"double-click", [&] { useractions::doubleClickCell(outline, 0, rowOfAccount("3500")); }},
        {"Return",
         [&] {
             outline->setFocus();
             QTest::keyClick(outline, Qt::Key_Return);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.choose();
        // Lets queued events run, so the popover and the message line show the outcome of the
        // choice.
        useractions::settle();
        EXPECT_TRUE(pickerShown());
        EXPECT_EQ(roleOf("3500"), "");
        EXPECT_EQ(roleOf("3000"), pandL);
        EXPECT_EQ(message_->text(), "The account 3500 Equity Reserves is a header account. A role can be "
                                    "performed by a detail account only.");
        EXPECT_TRUE(heard_.isEmpty());
    }

    // After both refusals a detail account is still taken, and the picker closes.
    pick("3510");
    EXPECT_EQ(roleOf("3510"), pandL);
    EXPECT_FALSE(pickerShown());
}

TEST_P(AcctRolesWindow, ARoleHeldByAHeaderIsNamedOnTheMessageLineUntilADetailAccountTakesIt)
{
    const char* const named =
        "The header account 3500 Equity Reserves cannot perform a role. Select its role and double-click a "
        "detail account.";
    account("3500", "Equity Reserves", chartRoot, "Equity", credit, header);
    // The role is moved to the header 3500 straight in the book and the tab is reloaded, so it
    // finds a role held by a header.
    book_->execute("UPDATE `act_accounts` SET `acctRole` = '' WHERE `acctCode` = '3000'");
    book_->execute("UPDATE `act_accounts` SET `acctRole` = 'PandLAcct' WHERE `acctCode` = '3500'");
    roles_->showRecords();
    EXPECT_EQ(message_->text(), named);

    // The warning stays while the header's own row is chosen, and gives way to the hint when
    // another row is chosen.
    select(rowOf(pandL));
    EXPECT_EQ(message_->text(), named);
    EXPECT_TRUE(pickerShown());
    select(rowOf(checking));
    EXPECT_EQ(message_->text(), handOverHint);

    select(rowOf(pandL));
    // Once 3100 takes the role the header holds nothing, and the message line is cleared.
    pick("3100");
    EXPECT_EQ(roleOf("3500"), "");
    EXPECT_EQ(roleOf("3100"), pandL);
    EXPECT_EQ(message_->text(), "");
}

TEST_P(AcctRolesWindow, AddRemoveAndTheRemoveButtonFollowTheBankRows)
{
    // 1110 is the only CheckingAcct holder, so its row cannot be removed.
    select(rowOf(checking));
    EXPECT_FALSE(remove_->isEnabled()) << "the only bank account";

    // A new row without an account can always go, touching nothing.
    roles_->add();
    // add() appends a new bank row after the three loaded rows, selects it as row 3 and opens the
    // picker.
    EXPECT_EQ(table_->selectedRow(), 3);
    EXPECT_TRUE(pickerShown());
    EXPECT_TRUE(remove_->isEnabled());
    // Removing the row that names no account only drops it from the table: no notification is
    // heard.
    QTest::mouseClick(remove_, Qt::LeftButton);
    EXPECT_EQ(table_->numberOfRows(), 3);
    EXPECT_TRUE(heard_.isEmpty());

    // Another new row takes 1120; then either bank account may give the role up.
    roles_->add();
    pick("1120");
    EXPECT_EQ(roleOf("1120"), checking);
    // Assigning the new row posts a single AccountSaved, for 1120.
    EXPECT_EQ(heardNames(), QStringList({"AccountSaved"}));
    select(rowOf(checking, "1110"));
    EXPECT_TRUE(remove_->isEnabled());
    QTest::mouseClick(remove_, Qt::LeftButton);
    useractions::settle();
    EXPECT_EQ(roleOf("1110"), "");
    EXPECT_EQ(rolesAsRead(), QStringList({"CheckingAcct 1120", "PandLAcct 3000", "TaxPayableAcct 2100"}));
    // Still three rows: the new row became 1120's and 1110's row went.
    EXPECT_EQ(table_->numberOfRows(), 3);
}

TEST_P(AcctRolesWindow, ABankAccountNamedByCashVouchersOpensNoPicker)
{
    // A bank account named by a cash voucher is refused as soon as its row is chosen, with neither
    // the picker nor Remove.
    useAsChequeAccount("1110");
    select(rowOf(checking));
    EXPECT_EQ(message_->text(), "This account is already used in Cash Vouchers: 1110. Cannot switch this role to "
                                "another account.");
    EXPECT_FALSE(pickerShown());
    EXPECT_FALSE(remove_->isEnabled());
}

TEST_P(AcctRolesWindow, ClosingTheWindowWhileThePickerIsShownLeavesNothingBehind)
{
    select(rowOf(pandL));
    ASSERT_TRUE(pickerShown());
    // A QPointer becomes null when its widget is destroyed; closing the host must close the shown
    // popover, and deleting host and tab must take the outline with them.
    const QPointer<QWidget> pickerView = roles_->accountsDataSource()->acctOutlineView;
    host_->close();
    useractions::settle();
    EXPECT_EQ(platform::Popover::shownPopover(), nullptr);
    delete host_;
    // Nulled here, and roles_ below, so the deletes in TearDown do nothing.
    host_ = nullptr;
    delete roles_;
    roles_ = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pickerView.isNull());
}

TEST_P(AcctRolesWindow, ADoubleClickOnARowOpensItsAccountsWindowOnceAndANewBankRowOpensNone)
{
    // A double-click opens a window for the row's account; the second double-click on 1110 opens
    // no other window, so only two titles appear.
    useractions::doubleClickCell(table_, 0, rowOf(checking));
    ASSERT_EQ(platform::WindowRegistry::titles(), QStringList({"1110 Cash"}));
    useractions::doubleClickCell(table_, 0, rowOf(pandL));
    useractions::doubleClickCell(table_, 0, rowOf(checking));
    EXPECT_EQ(platform::WindowRegistry::titles(), QStringList({"1110 Cash", "3000 Retained Earnings"}));

    roles_->add();
    // The new bank row names no account, so its double-click opens no window.
    useractions::doubleClickCell(table_, 0, 3);
    EXPECT_EQ(platform::WindowRegistry::windows().count(), 2);
    // Closes the windows opened here and delivers their deferred deletes before TearDown removes
    // the tab and host.
    platform::WindowRegistry::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each fixture runs once for each database type TestBook offers, named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, AcctRolesTab, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);
INSTANTIATE_TEST_SUITE_P(BackEnds, AcctRolesWindow, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
