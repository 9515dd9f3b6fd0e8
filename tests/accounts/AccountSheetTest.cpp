/*
 * Drives AcctDetailController's account sheet through its real widgets, on a SQLite book set up by
 * the AccountBook fixture. TestHost stands in for the chart window: the controller reads the
 * host's root and selected row and writes its messages back to it. Each test opens the sheet with
 * createAccount, modifyAccount or deleteAccount, finds its controls by object name, types through
 * key events and answers alerts from a TestResponder queue. Results are then checked against the
 * stored rows, the beep count and the fixture's heard_ list, with settle letting queued events run
 * between steps.
 */
#include "AccountBook.h"

#include "accounts/AcctDetailController.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace AccountKeys;
using platform::Alert;
using platform::TestResponder;

namespace {

// A window hosting account maintenance, as the chart and the account windows
// do: its root, its selected row and its message line.
class TestHost : public AcctDetailHost {
public:
    // Alerts raised over this window report this title, as the delete and changed-meanwhile tests
    // expect.
    TestHost() { window.setWindowTitle(QStringLiteral("Chart of Accounts")); }
    QWidget* hostWindow() override { return &window; }
    // The root starts as the chart root; a test can replace it with a stored account so the host
    // acts as that account's own window.
    Record hostRootObject() override { return root; }
    // An empty optional means no row is selected.
    std::optional<Record> selectedAccount() override { return selected; }
    // Keeps only the latest message, so a test reads what the window's message line would show.
    void showMessage(const QString& text) override { message = text; }

    QWidget window;
    // A record holding just acctCode set to the chart root code.
    Record root{{acctCode, chartRoot}};
    std::optional<Record> selected;
    QString message;
};

// Runs one pass of pending events, so work the controller queued is done before the next check.
void settle()
{
    QApplication::processEvents();
}

// Types as a user would, so the field reports an edit.
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    for (const QChar character : text) {
        // Key code 0 with the character as text: the line edit inserts the text as if typed and
        // emits its edit signals, which setText would not.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
}

// Selecting all and sending Backspace clears the field the way a user would, so the sheet sees an
// edit.
void erase(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
}

// Collects a combo box's item texts in menu order, blank items included.
QStringList items(QComboBox* menu)
{
    QStringList titles;
    for (int index = 0; index < menu->count(); ++index)
        titles.append(menu->itemText(index));
    return titles;
}

class AccountSheet : public AccountBook {
protected:
    // The host window is shown before each test so the sheet has a visible window to attach to.
    void SetUp() override
    {
        AccountBook::SetUp();
        host_.window.resize(640, 480);
        host_.window.show();
        settle();
    }

    // Looks a control up by object name inside the sheet. A missing one is reported by name, but
    // the caller still receives nullptr.
    template <typename T = QWidget>
    T* control(const char* name)
    {
        T* found = controller_.sheet()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // True only while the sheet attached to the host window is this controller's sheet.
    bool sheetIsUp() { return platform::Sheet::attachedSheet(&host_.window) == controller_.sheet(); }

    // Makes the stored row for code the host's selected row.
    void select(const QString& code) { host_.selected = stored(code); }

    void clickSave()
    {
        control<QPushButton>("btnAccSheetSave")->click();
        settle();
    }

    TestHost host_;
    // host_ is declared before controller_, so it is fully built before the controller receives
    // its address.
    AcctDetailController controller_{&host_};
    // Counts the beeps made during the test.
    platform::BeepRecorder beeps_;
};

TEST_P(AccountSheet, NewAccountOnTheChartOpensTheSheetWithItsWordsMenusAndLocks)
{
    // Nothing is selected and the root is the chart root, so the new account is placed at the top
    // level.
    controller_.createAccount();
    settle();
    ASSERT_TRUE(sheetIsUp());
    // Empty lists mean every outlet and action the controller expects was found in the sheet.
    EXPECT_EQ(controller_.missingOutlets(), QStringList());
    EXPECT_EQ(controller_.missingActions(), QStringList());
    EXPECT_EQ(controller_.sheet()->windowTitle(), QStringLiteral("Create"));
    EXPECT_EQ(control<QLabel>("accSheetInstruct")->text(),
              QStringLiteral("ADD ACCOUNT - Please provide the following information:"));
    // The key field already holds a 33-character key for the new account, before anything is
    // typed.
    EXPECT_EQ(control<QLineEdit>("acctKey")->text().size(), 33);
    EXPECT_EQ(control<QLineEdit>("acctCode")->text(), QString());
    EXPECT_EQ(control<QLineEdit>("acctParent")->text(), QStringLiteral("Chart of Accounts"));
    EXPECT_EQ(control<QLineEdit>("acctParentTitle")->text(), QStringLiteral("Top Level"));
    EXPECT_TRUE(control<QLineEdit>("acctKey")->isReadOnly());
    EXPECT_TRUE(control<QLineEdit>("acctParent")->isReadOnly());
    EXPECT_EQ(items(control<QComboBox>("acctGroup")),
              (QStringList{"Assets", "Liabilities", "Equity", "Profit and Loss"}));
    EXPECT_EQ(control<QComboBox>("acctGroup")->currentIndex(), 0);
    EXPECT_EQ(items(control<QComboBox>("acctRole")),
              (QStringList{"", "Bank Charges Account", "Checking Account", "Exchange Gain/Loss Account",
                           "Retained Earnings Account", "Tax Payable Account"}));
    EXPECT_EQ(items(control<QComboBox>("acctDebtorCreditor")), (QStringList{"", "Debtor", "Creditor"}));
    EXPECT_TRUE(control<QRadioButton>("acctDetail")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("acctDebit")->isChecked());
    // A new top-level account without a role chooses its group and side.
    EXPECT_TRUE(control("acctDebitCredit")->isEnabled());
    EXPECT_TRUE(control("acctGroup")->isEnabled());
    EXPECT_TRUE(control("acctHeaderDetail")->isEnabled());
    EXPECT_FALSE(control("acctRole")->isEnabled());
    // Save stays off until something required has been entered.
    EXPECT_FALSE(control("btnAccSheetSave")->isEnabled());

    type(control<QLineEdit>("acctCode"), QStringLiteral("3000"));
    type(control<QLineEdit>("acctTitle"), QStringLiteral("Equity"));
    // Index 2 is "Equity" in the group menu listed above.
    control<QComboBox>("acctGroup")->setCurrentIndex(2);
    control<QRadioButton>("acctCredit")->click();
    control<QRadioButton>("acctHeader")->click();
    EXPECT_TRUE(control("btnAccSheetSave")->isEnabled());
    clickSave();
    EXPECT_FALSE(sheetIsUp());
    const Record saved = stored(QStringLiteral("3000"));
    EXPECT_EQ(saved.objectForKey(acctTitle).text(), QStringLiteral("Equity"));
    // The parent shows as "Chart of Accounts" but is stored as the chart root code.
    EXPECT_EQ(saved.objectForKey(acctParent).text(), chartRoot);
    EXPECT_EQ(saved.objectForKey(acctGroup).text(), QStringLiteral("Equity"));
    EXPECT_EQ(saved.objectForKey(acctDebitCredit).text(), credit);
    EXPECT_EQ(saved.objectForKey(acctHeaderDetail).text(), header);
}

TEST_P(AccountSheet, ModifyLoadsTheStoredAccountAndLocksWhatTheTreeDecides)
{
    // Each case names an account, its shown parent title, and whether the side and group controls
    // and the header/detail control are enabled for it.
    const struct {
        const char* code;
        const char* parentTitle;
        bool sideAndGroup;
        bool headerDetail;
    } cases[] = {
        {"1000", "Top Level", true, false}, // top level, sub-accounts below
        {"5100", "Expenses", false, false}, // group and side follow the parent
        {"5110", "Office", false, true},    // no sub-accounts: may become a header
        {"1110", "Current Assets", false, true},
    };
    for (const auto& given : cases) {
        select(QString::fromLatin1(given.code));
        controller_.modifyAccount();
        settle();
        ASSERT_TRUE(sheetIsUp()) << given.code;
        EXPECT_EQ(controller_.sheet()->windowTitle(), QStringLiteral("Modify"));
        EXPECT_EQ(control<QLabel>("accSheetInstruct")->text(),
                  QStringLiteral("MODIFY ACCOUNT - You may modify the following information:"));
        EXPECT_EQ(control<QLineEdit>("acctCode")->text(), QString::fromLatin1(given.code));
        EXPECT_EQ(control<QLineEdit>("acctParentTitle")->text(), QString::fromLatin1(given.parentTitle)) << given.code;
        EXPECT_EQ(control("acctDebitCredit")->isEnabled(), given.sideAndGroup) << given.code;
        EXPECT_EQ(control("acctGroup")->isEnabled(), given.sideAndGroup) << given.code;
        EXPECT_EQ(control("acctHeaderDetail")->isEnabled(), given.headerDetail) << given.code;
        EXPECT_FALSE(control("btnAccSheetSave")->isEnabled());
        // Cancel with no change closes the sheet without asking.
        control<QPushButton>("btnAccSheetCancel")->click();
        settle();
        EXPECT_FALSE(sheetIsUp()) << given.code;
    }
    select(QStringLiteral("1110"));
    controller_.modifyAccount();
    // 1110 is stored with the checking-account role, and the role menu shows that role's title.
    EXPECT_EQ(control<QComboBox>("acctRole")->currentText(), QStringLiteral("Checking Account"));
}

TEST_P(AccountSheet, ModifyAccountButtonEditsTheWindowsOwnAccount)
{
    host_.root = stored(QStringLiteral("5100"));
    select(QStringLiteral("5110"));
    QPushButton modify(QStringLiteral("Modify Account"));
    // Given the window's Modify Account button, the controller edits the host's root (5100) rather
    // than the selected 5110.
    controller_.modifyAccount(&modify);
    EXPECT_EQ(control<QLineEdit>("acctCode")->text(), QStringLiteral("5100"));
}

TEST_P(AccountSheet, SaveFollowsTheCodeFieldAndAClearedCodeBeeps)
{
    select(QStringLiteral("5110"));
    controller_.modifyAccount();
    auto* code = control<QLineEdit>("acctCode");
    // Any typed change to the code turns Save on and marks the record changed.
    type(code, QStringLiteral("9"));
    EXPECT_TRUE(control("btnAccSheetSave")->isEnabled());
    EXPECT_TRUE(controller_.recordDidChange());
    // Clearing the code turns Save off again and beeps once.
    erase(code);
    EXPECT_FALSE(control("btnAccSheetSave")->isEnabled());
    EXPECT_EQ(beeps_.count(), 1);
}

// A code of blanks is no code: the sheet says so as it is typed, and Save
// (by click or Return) stays off. A code saved loses the blanks around it.
TEST_P(AccountSheet, ABlankCodeIsRefusedWithItsMessageAndASavedCodeIsTrimmed)
{
    const QString blank = QStringLiteral("Account Code must not be left as blank.");
    controller_.createAccount();
    settle();
    auto* code = control<QLineEdit>("acctCode");
    auto* message = control<QLabel>("accSheetMessage");
    // Each of the three blanks is refused as it is typed, with one beep apiece: 3.
    type(code, QStringLiteral("   "));
    EXPECT_FALSE(control("btnAccSheetSave")->isEnabled());
    EXPECT_EQ(message->text(), blank);
    EXPECT_EQ(beeps_.count(), 3);
    // Return while Save is off leaves the sheet up, and no account with a blank code is written.
    QTest::keyClick(code, Qt::Key_Return);
    settle();
    EXPECT_TRUE(sheetIsUp());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_accounts WHERE TRIM(`acctCode`) = ''")), 0);

    // The field now reads "   3000 "; the code is stored as '3000', with the blanks on both sides
    // removed.
    type(code, QStringLiteral("3000 "));
    EXPECT_TRUE(control("btnAccSheetSave")->isEnabled());
    EXPECT_EQ(message->text(), QString());
    QTest::keyClick(code, Qt::Key_Return);
    settle();
    EXPECT_FALSE(sheetIsUp());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_accounts WHERE `acctCode` = '3000'")), 1);

    // Cleared on a stored account: the same word.
    select(QStringLiteral("5110"));
    controller_.modifyAccount();
    erase(code);
    EXPECT_FALSE(control("btnAccSheetSave")->isEnabled());
    EXPECT_EQ(message->text(), blank);
}

TEST_P(AccountSheet, ARefusedSaveBeepsAndShowsItsMessageInTheOpenSheet)
{
    select(QStringLiteral("5110"));
    controller_.modifyAccount();
    auto* code = control<QLineEdit>("acctCode");
    // Replacing the code with 5120, an account that already exists, is refused at save.
    code->selectAll();
    type(code, QStringLiteral("5120"));
    clickSave();
    EXPECT_TRUE(sheetIsUp());
    EXPECT_EQ(control<QLabel>("accSheetMessage")->text(),
              QStringLiteral("Account Code already exists in the database."));
    EXPECT_EQ(beeps_.count(), 1);
    // A refused save posts no notification.
    EXPECT_TRUE(heard_.isEmpty());
}

TEST_P(AccountSheet, AnAccountPerformingARoleCannotBecomeAHeader)
{
    select(QStringLiteral("1110"));
    controller_.modifyAccount();
    // 1110 holds a role, so making it a header is refused and the stored row stays Detail.
    control<QRadioButton>("acctHeader")->click();
    clickSave();
    EXPECT_TRUE(sheetIsUp());
    EXPECT_EQ(control<QLabel>("accSheetMessage")->text(),
              QStringLiteral("An account that performs a special role must be a Detail account."));
    EXPECT_EQ(beeps_.count(), 1);
    EXPECT_EQ(stored(QStringLiteral("1110")).objectForKey(acctHeaderDetail).text(), detail);
    EXPECT_TRUE(heard_.isEmpty());
}

TEST_P(AccountSheet, AWarningAsksFirstDontSaveKeepsTheSheetAndItsInputSaveWritesAndCloses)
{
    select(QStringLiteral("5100"));
    controller_.modifyAccount();
    auto* code = control<QLineEdit>("acctCode");
    code->selectAll();
    type(code, QStringLiteral("5900"));

    // Answers are used in order: Don't Save (second button) for the first alert, then Save (first
    // button) for the next.
    TestResponder<Alert> alerts({Alert::SecondButton, Alert::FirstButton});
    clickSave();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("Confirm Save?"));
    EXPECT_EQ(alerts.shown().at(0).informativeText,
              QStringLiteral("Your changes to account code, debit-credit or account group values will be updated to "
                             "existing subordinate accounts and transactions.\n\nContinue to Save?"));
    EXPECT_EQ(alerts.shown().at(0).buttons, (QStringList{"Save", "Don't Save"}));
    EXPECT_TRUE(alerts.shown().at(0).asSheet);
    EXPECT_TRUE(sheetIsUp());
    EXPECT_EQ(code->text(), QStringLiteral("5900"));
    EXPECT_FALSE(stored(QStringLiteral("5100")).isEmpty());

    // The second click takes the queued Save. The sheet closes, 5100 is gone, and both of its
    // sub-accounts now name 5900 as parent.
    clickSave();
    EXPECT_EQ(alerts.shown().size(), 2);
    EXPECT_FALSE(sheetIsUp());
    EXPECT_TRUE(stored(QStringLiteral("5100")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_accounts WHERE `acctParent` = '5900'")), 2);
}

TEST_P(AccountSheet, ClosingWithAnUnsavedChangeAsksFirst)
{
    select(QStringLiteral("5110"));
    controller_.modifyAccount();
    type(control<QLineEdit>("acctTitle"), QStringLiteral(" and paper"));
    // Cancel (first button) returns to the sheet. The second Cancel click gets Don't Save, which
    // closes the sheet with the stored title unchanged.
    TestResponder<Alert> alerts({Alert::FirstButton, Alert::SecondButton});
    control<QPushButton>("btnAccSheetCancel")->click();
    settle();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("Do you want to save the changes made?"));
    EXPECT_EQ(alerts.shown().at(0).informativeText, QStringLiteral("Click Cancel to go back and Save your changes"));
    EXPECT_EQ(alerts.shown().at(0).buttons, (QStringList{"Cancel", "Don't Save"}));
    EXPECT_TRUE(sheetIsUp());

    control<QPushButton>("btnAccSheetCancel")->click();
    settle();
    EXPECT_FALSE(sheetIsUp());
    EXPECT_EQ(stored(QStringLiteral("5110")).objectForKey(acctTitle).text(), QStringLiteral("Supplies"));
}

// Another person saves the account while the Modify sheet is up. Save then
// writes nothing and asks, the typing kept: Cancel leaves the sheet as it
// is; Keep Mine asks once more and its Cancel writes nothing; Reload shows
// the account as stored now, and what is typed then is saved. Keep Mine
// confirmed saves the sheet over the other change.
TEST_P(AccountSheet, ASaveOverAChangeSavedMeanwhileAsksAndWritesOnlyWhatTheUserChooses)
{
    // Reads the title as stored now, each time it is called.
    const auto title = [this] { return stored(QStringLiteral("5110")).objectForKey(acctTitle).text(); };
    select(QStringLiteral("5110"));
    controller_.modifyAccount();
    // Another save lands on 5110 after the sheet has opened with "Supplies".
    book_->execute(
        QStringLiteral("UPDATE act_accounts SET `acctTitle` = 'Stationery' WHERE `acctCode` = '5110'"));
    auto* typed = control<QLineEdit>("acctTitle");
    type(typed, QStringLiteral(" and paper"));
    {
        // First button, Cancel: the sheet stays up with the typing kept, and nothing is written.
        TestResponder<Alert> alerts({Alert::FirstButton});
        clickSave();
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(
            alerts.shown().at(0),
            (Alert::Shown{"The account was changed meanwhile.",
                          "Someone else saved this account since this sheet opened. Reload shows the "
                          "account as it is stored now, without what you typed; Keep Mine saves what you "
                          "typed over their change.",
                          {"Cancel", "Reload", "Keep Mine"},
                          "Chart of Accounts",
                          true}));
    }
    EXPECT_TRUE(sheetIsUp());
    EXPECT_EQ(typed->text(), QStringLiteral("Supplies and paper"));
    EXPECT_EQ(control<QLabel>("accSheetMessage")->text(),
              QStringLiteral(
                  "The account was changed by someone else since this sheet opened: nothing was saved."));
    EXPECT_EQ(title(), QStringLiteral("Stationery"));
    {
        // Keep Mine (third button) brings up a second alert, whose Cancel (first button) writes
        // nothing.
        TestResponder<Alert> alerts({Alert::ThirdButton, Alert::FirstButton});
        clickSave();
        ASSERT_EQ(alerts.shown().size(), 2);
        EXPECT_EQ(alerts.shown().at(1).messageText,
                  QStringLiteral("Save your version over the other change?"));
        EXPECT_EQ(alerts.shown().at(1).buttons, (QStringList{"Cancel", "Save Anyway"}));
    }
    EXPECT_EQ(title(), QStringLiteral("Stationery"));
    {
        // Reload (second button) fills the sheet from the stored row, so the field reads
        // "Stationery" and no further alert follows.
        TestResponder<Alert> alerts({Alert::SecondButton});
        clickSave();
        EXPECT_EQ(alerts.shown().size(), 1);
    }
    EXPECT_TRUE(sheetIsUp());
    EXPECT_EQ(typed->text(), QStringLiteral("Stationery"));
    // After a reload the sheet matches the stored row, so this save goes through with no alert.
    type(typed, QStringLiteral(" and ink"));
    clickSave();
    EXPECT_FALSE(sheetIsUp());
    EXPECT_EQ(title(), QStringLiteral("Stationery and ink"));

    select(QStringLiteral("5110"));
    controller_.modifyAccount();
    // A second change lands while the sheet is up. Keep Mine and then Save Anyway (second button
    // of the follow-up alert) write the typed title over it.
    book_->execute(QStringLiteral("UPDATE act_accounts SET `acctTitle` = 'Paper' WHERE `acctCode` = '5110'"));
    typed->setFocus();
    typed->selectAll();
    type(typed, QStringLiteral("Office supplies"));
    {
        TestResponder<Alert> alerts({Alert::ThirdButton, Alert::SecondButton});
        clickSave();
        settle();
        EXPECT_EQ(alerts.shown().size(), 2);
    }
    // On failure, the sheet's message text is printed to help find the cause.
    EXPECT_FALSE(sheetIsUp()) << control<QLabel>("accSheetMessage")->text().toStdString();
    EXPECT_EQ(title(), QStringLiteral("Office supplies"));
}

TEST_P(AccountSheet, TheSheetNeverEditsKeyParentOrARoleTheMenuCannotShow)
{
    // A role that no menu item shows appears as the blank item at index 0, yet it is kept when the
    // account is saved.
    book_->execute(QStringLiteral("UPDATE act_accounts SET `acctRole` = 'RetiredRole' WHERE `acctCode` = '5110'"));
    select(QStringLiteral("5110"));
    controller_.modifyAccount();
    EXPECT_EQ(control<QComboBox>("acctRole")->currentIndex(), 0);
    // Typed into the shown-only fields, as a paste could.
    control<QLineEdit>("acctKey")->setText(stored(QStringLiteral("5120")).objectForKey(acctKey).text());
    control<QLineEdit>("acctParent")->setText(QStringLiteral("1000"));
    type(control<QLineEdit>("acctTitle"), QStringLiteral(" and paper"));
    clickSave();
    EXPECT_FALSE(sheetIsUp());
    const Record saved = stored(QStringLiteral("5110"));
    EXPECT_EQ(saved.objectForKey(acctTitle).text(), QStringLiteral("Supplies and paper"));
    EXPECT_EQ(saved.objectForKey(acctRole).text(), QStringLiteral("RetiredRole"));
    EXPECT_EQ(saved.objectForKey(acctParent).text(), QStringLiteral("5100"));
    EXPECT_EQ(stored(QStringLiteral("5120")).objectForKey(acctTitle).text(), QStringLiteral("Postage"));
}

TEST_P(AccountSheet, AnAccountGoneMeanwhileOpensNoSheet)
{
    select(QStringLiteral("5110"));
    book_->execute(QStringLiteral("DELETE FROM act_accounts WHERE `acctCode` = '5110'"));
    // The selected row was deleted, so neither clone nor modify opens a sheet, and the window
    // shows the missing-account message.
    controller_.cloneAccount();
    controller_.modifyAccount();
    EXPECT_FALSE(sheetIsUp());
    EXPECT_EQ(host_.message, QStringLiteral("Account Code does not exist. It may have been deleted or changed."));
}

TEST_P(AccountSheet, DeleteAsksThenDeletesOrShowsItsRefusalInTheWindow)
{
    // Queued answers: Cancel for the first delete, Delete for the second. The delete of 5100 is
    // then refused with a message and a beep.
    TestResponder<Alert> alerts({Alert::FirstButton, Alert::SecondButton, Alert::SecondButton});
    select(QStringLiteral("5120"));
    controller_.deleteAccount();
    settle();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("Delete Account"));
    EXPECT_EQ(alerts.shown().at(0).informativeText,
              QStringLiteral("Are you sure you want to delete the selected record?"));
    EXPECT_EQ(alerts.shown().at(0).buttons, (QStringList{"Cancel", "Delete"}));
    // The alert is shown as a sheet on the host window, whose title it reports.
    EXPECT_EQ(alerts.shown().at(0).sheetWindowTitle, QStringLiteral("Chart of Accounts"));
    EXPECT_FALSE(stored(QStringLiteral("5120")).isEmpty());

    controller_.deleteAccount();
    settle();
    EXPECT_TRUE(stored(QStringLiteral("5120")).isEmpty());
    EXPECT_EQ(host_.message, QString());

    select(QStringLiteral("5100"));
    controller_.deleteAccount();
    settle();
    EXPECT_EQ(host_.message, QStringLiteral("This account has sub-accounts. To delete it, delete the sub-accounts first."));
    EXPECT_EQ(beeps_.count(), 1);
}

// The sheet is tested on SQLite only.
INSTANTIATE_TEST_SUITE_P(SQLite, AccountSheet, ::testing::Values("SQLite"), quor::test::TestBook::databaseTypeName);

} // namespace
