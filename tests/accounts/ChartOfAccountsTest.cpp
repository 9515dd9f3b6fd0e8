/*
 * Google Test checks of the chart-of-accounts window and the account store behind it, run once for
 * each database back end. The fixture builds on the AccountBook data, adding an empty Assets
 * header and a header below 5100. Each test opens windows through openWindow, which keeps them in
 * windows_ so TearDown can delete them. The helpers settle, row, select and drag stand in for the
 * user: settle waits for searches to finish, row finds a row and opens its headers, select picks
 * it, and drag builds drag data the way the outline does. Tests then check the window's controls
 * and the rows stored in act_accounts.
 */
#include "AccountBook.h"

#include "accounts/AccountStore.h"
#include "accounts/AccountTree.h"
#include "accounts/ChartOfAccountsController.h"
#include "platform/core/MainThread.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "platform/ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace AccountKeys;
using platform::Alert;
using platform::DraggingInfo;
using platform::TestResponder;

namespace {

// The chart of AccountBook with two more headers: 1300 Other Assets (empty)
// and 5130 Travel below 5100.
class ChartOfAccounts : public AccountBook {
protected:
    void SetUp() override
    {
        AccountBook::SetUp();
        // The two extra headers are added only when the base set-up neither skipped this back end
        // nor failed fatally, so a skipped or broken book gets no writes.
        if (IsSkipped() || HasFatalFailure())
            return;
        account("1300", "Other Assets", "1000", "Assets", debit, header);
        account("5130", "Travel", "5100", "Profit and Loss", debit, header);
    }

    void TearDown() override
    {
        // A window already destroyed during the test leaves a null QPointer here, and deleting
        // null does nothing. Windows are deleted before the base tear-down runs.
        for (const QPointer<ChartOfAccountsController>& window : windows_)
            delete window.data();
        AccountBook::TearDown();
    }

    // A chart window, shown, with its first search done.
    ChartOfAccountsController* openWindow(const Record& root = Record())
    {
        auto* window = new ChartOfAccountsController;
        windows_.append(window);
        // An empty root record means the chart root, so setRootObject is called only for an
        // account window, and always before showWindow.
        if (!root.isEmpty())
            window->setRootObject(root);
        window->showWindow();
        // Waits for the first search, so the caller gets a window whose rows are already filled.
        settle(window);
        return window;
    }

    static void settle(ChartOfAccountsController* window)
    {
        // Spins the main thread until no search is pending. The extra processEvents call then runs
        // anything posted when the last search finished, such as row and count updates.
        platform::MainThread::processUntil([window] { return window->pendingSearches() == 0; });
        QApplication::processEvents();
    }

    // The row shown for a code, opening the headers above it.
    static std::optional<Record> row(ChartOfAccountsController* window, const QString& code)
    {
        // Walks only the top-level items. A top item with the code is returned as it is. Otherwise
        // its descendants are searched, and when the code is found there, the top item is opened
        // with all its children, so the found item has a row. For example, 5130 lies under 5100
        // under 5000, so 5000 is opened fully. A code that is nowhere gives nullopt.
        for (const Value& top : window->subObjects()) {
            const Record item = top.record();
            if (item.objectForKey(acctCode).text() == code)
                return item;
            if (const std::optional<Record> found = AccountOutline::searchChildrenOfItem(item, code)) {
                window->acctOutlineView->expandItem(item, true);
                return found;
            }
        }
        return std::nullopt;
    }

    static QStringList shownCodes(ChartOfAccountsController* window)
    {
        QStringList codes;
        // Reads only visible rows, so accounts under a closed header are not listed.
        for (int row = 0; row < window->acctOutlineView->numberOfRows(); ++row)
            codes << window->acctOutlineView->stringValue(acctCode, row);
        return codes;
    }

    static void select(ChartOfAccountsController* window, const QString& code)
    {
        platform::OutlineView* outline = window->acctOutlineView;
        const std::optional<Record> item = row(window, code);
        // A fatal assertion here returns only from this helper, and the calling test goes on.
        ASSERT_TRUE(item) << code.toStdString();
        outline->selectRowIndexes({outline->rowForItem(*item)}, false);
        // Lets the selection-change handlers run before a test reads button states or sends keys.
        QApplication::processEvents();
    }

    // A press on the outline, with or without Control, as the start of a drag.
    static void pressOnOutline(ChartOfAccountsController* window, Qt::KeyboardModifiers modifiers)
    {
        // A press and release at (5, 5) in the viewport, carrying the given modifiers.
        // dragDataForItems depends on them: after a Control press it gives data, and after a plain
        // press it gives null, as the no-drag test shows.
        QWidget* viewport = window->acctOutlineView->viewport();
        const QPointF position(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, position, viewport->mapToGlobal(position), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, position, viewport->mapToGlobal(position), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(viewport, &release);
    }

    // The data of a drag of the account's row, as the outline makes it.
    std::unique_ptr<QMimeData> drag(ChartOfAccountsController* window, const QString& code)
    {
        // The Control press must come first, or the outline gives no drag data. The item is the
        // record stored in the book, not the row the window shows.
        pressOnOutline(window, Qt::ControlModifier);
        return window->acctOutlineView->dragDataForItems({stored(code)});
    }

    AccountTree chart()
    {
        // The tree is loaded fresh from the book, so it includes the two headers SetUp added and
        // any later writes.
        return *AccountTree::load(book_->modeller());
    }

    // Guarded pointers, so a window that is closed and deleted during a test becomes null rather
    // than dangling.
    QList<QPointer<ChartOfAccountsController>> windows_;
};

TEST_P(ChartOfAccounts, TheDropRulesInTheirOrder)
{
    // A record holding only the chartRoot code stands for the chart window's root. An account
    // window's root is the stored account itself.
    const Record chartRootRow{{acctCode, chartRoot}};
    const struct {
        const char* name;
        const char* dragged;
        const char* target; // empty: the top level
        const char* root;   // empty: the chart root
        bool allowed;
    } cases[] = {
        {"onto itself", "5100", "5100", "", false},
        {"onto a header below it", "5100", "5130", "", false},
        {"onto a header two levels below it", "5000", "5130", "", false},
        {"top level onto the top level", "2000", "", "", false},
        {"onto a detail account", "1200", "1120", "", false},
        {"onto its current parent", "1200", "1000", "", false},
        {"a deeper account onto the top level", "5110", "", "", true},
        {"no role, under a header of another group", "1200", "2000", "", true},
        {"a role below, same group and side", "1100", "1300", "", true},
        {"a role below, another group", "1100", "2000", "", false},
        {"a role of its own, another group", "2100", "5100", "", false},
        {"account window: top level is its account", "1200", "", "5000", true},
        {"account window: a role, another group", "2100", "", "5000", false},
        {"account window: a detail account", "1200", "", "5110", false},
        {"account window: its account lies below the dragged one", "5000", "", "5100", false},
    };
    const AccountTree accounts = chart();
    // Each case asks checkDrop about the dragged account, the target (nullopt for the top level)
    // and the window's root, against the same loaded tree. For example, 5000 onto 5130 is refused
    // because 5130 lies two levels below 5000. 1100 onto 1300 is allowed because both are in
    // Assets on the debit side.
    for (const auto& given : cases) {
        const QString target = QString::fromLatin1(given.target);
        const QString root = QString::fromLatin1(given.root);
        const AccountStore::DropCheck check =
            AccountStore::checkDrop(stored(QString::fromLatin1(given.dragged)),
                                    target.isEmpty() ? std::nullopt : std::optional<Record>(stored(target)),
                                    root.isEmpty() ? chartRootRow : stored(root), accounts);
        // The case name is streamed so a failure shows which rule broke.
        EXPECT_EQ(check.allowed, given.allowed) << given.name;
    }
}

TEST_P(ChartOfAccounts, NoDropFromElsewhereOfOtherDataOrInFlatModeAndNoDragWithoutControl)
{
    ChartOfAccountsController* window = openWindow();
    platform::OutlineView* outline = window->acctOutlineView;
    const std::unique_ptr<QMimeData> data = drag(window, QStringLiteral("1200"));
    ASSERT_NE(data, nullptr);
    const std::optional<Record> liabilities = row(window, QStringLiteral("2000"));
    // The drop of 1200 onto 2000 matches the allowed case "no role, under a header of another
    // group", so it gives a move. The same data with the flag false is then refused, and so is
    // plain text data.
    EXPECT_EQ(outline->validateDrop(DraggingInfo{data.get(), true}, liabilities), Qt::MoveAction);
    EXPECT_EQ(outline->validateDrop(DraggingInfo{data.get(), false}, liabilities), Qt::IgnoreAction);
    QMimeData text;
    text.setText(QStringLiteral("1200"));
    EXPECT_EQ(outline->validateDrop(DraggingInfo{&text, true}, liabilities), Qt::IgnoreAction);

    // After a press without Control, the outline builds no drag data for the same item.
    pressOnOutline(window, Qt::NoModifier);
    EXPECT_EQ(outline->dragDataForItems({stored(QStringLiteral("1200"))}), nullptr);

    // A search for Bank leaves the tree mode (asserted next), and in that flat list even a
    // top-level drop is refused.
    window->doSearch(QStringLiteral("Bank"), QStringLiteral("Chart of Accounts"));
    settle(window);
    ASSERT_FALSE(window->isTreeMode());
    EXPECT_EQ(outline->validateDrop(DraggingInfo{data.get(), true}, std::nullopt), Qt::IgnoreAction);
}

TEST_P(ChartOfAccounts, AMoveUnderAHeaderOfAnotherGroupPushesGroupAndSideDown)
{
    QString error;
    // Moves 5100 under 2000 within the chart root. The call must report saved, and otherwise the
    // store's error text is printed.
    ASSERT_EQ(AccountStore().moveAccount(QStringLiteral("5100"), QStringLiteral("2000"),
                                         Record{{acctCode, chartRoot}}, &error),
              AccountStore::saved)
        << error.toStdString();
    // Every Liabilities credit account, ordered by code. The whole 5100 branch, 5100 through 5130,
    // has taken 2000's group and side.
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_accounts WHERE `acctGroup` = 'Liabilities' AND "
                                    "`acctDebitCredit` = 'Credit' ORDER BY `acctCode`"),
                     acctCode),
              (QStringList{"2000", "2100", "5100", "5110", "5120", "5130"}));
    EXPECT_EQ(stored(QStringLiteral("5100")).objectForKey(acctParent).text(), QStringLiteral("2000"));
    // The expected notices, in order: each of 5110, 5120 and 5130 is heard twice, first with its
    // group changing to Liabilities and then again with no change. 5100's own change of parent
    // from 5000 to 2000 is heard last. Parents below 5100 stay the same.
    EXPECT_EQ(heardChanges(acctParent, acctGroup), (QStringList{
                           "5110:5100 -> 5110:5100 | 5110:Profit and Loss -> 5110:Liabilities",
                           "5120:5100 -> 5120:5100 | 5120:Profit and Loss -> 5120:Liabilities",
                           "5130:5100 -> 5130:5100 | 5130:Profit and Loss -> 5130:Liabilities",
                           "5110:5100 -> 5110:5100 | 5110:Liabilities -> 5110:Liabilities",
                           "5120:5100 -> 5120:5100 | 5120:Liabilities -> 5120:Liabilities",
                           "5130:5100 -> 5130:5100 | 5130:Liabilities -> 5130:Liabilities",
                           "5100:5000 -> 5100:2000 | 5100:Profit and Loss -> 5100:Liabilities",
                       }));
}

TEST_P(ChartOfAccounts, AMoveInAnAccountWindowOntoItsTopLevelGoesBelowItsAccountWithItsGroupAndSide)
{
    QString error;
    // A nullopt target with account 2000 as root is a drop on the top level of 2000's account
    // window. The account ends up under 2000 and takes its group, Liabilities, and its credit
    // side.
    ASSERT_EQ(AccountStore().moveAccount(QStringLiteral("1200"), std::nullopt, stored(QStringLiteral("2000")),
                                         &error),
              AccountStore::saved)
        << error.toStdString();
    const Record moved = stored(QStringLiteral("1200"));
    EXPECT_EQ(moved.objectForKey(acctParent).text(), QStringLiteral("2000"));
    EXPECT_EQ(moved.objectForKey(acctGroup).text(), QStringLiteral("Liabilities"));
    EXPECT_EQ(moved.objectForKey(acctDebitCredit).text(), credit);
}

TEST_P(ChartOfAccounts, AfterMoveTheDropIsCheckedAgainstTheBookAndARefusalIsShown)
{
    ChartOfAccountsController* window = openWindow();
    const std::unique_ptr<QMimeData> data = drag(window, QStringLiteral("1200"));
    platform::BeepRecorder beeps;
    // While the alert waits, another window gives the dragged account a role
    // and deletes the second target.
    TestResponder<Alert> alerts([this](Alert& alert) {
        // The confirm alert for the drop onto 2000 names 2000. Before confirming, the responder
        // gives 1200 a role, so the drop becomes "a role of its own, another group" when it is
        // checked again. The alert for the drop onto 1300 takes the other branch and deletes the
        // target instead.
        if (alert.informativeText().contains(QStringLiteral("2000")))
            book_->execute(QStringLiteral("UPDATE act_accounts SET `acctRole` = 'BankChargesAcct' "
                                          "WHERE `acctCode` = '1200'"));
        else
            book_->execute(QStringLiteral("DELETE FROM act_accounts WHERE `acctCode` = '1300'"));
        // The first button is Move, as the confirm-alert test shows.
        return int(Alert::FirstButton);
    });
    // drop returns true because the move was accepted for confirmation. The refusal comes only
    // after the book is checked again, and it shows in the message line.
    EXPECT_TRUE(window->acctOutlineView->drop(DraggingInfo{data.get(), true}, row(window, QStringLiteral("2000"))));
    QApplication::processEvents();
    EXPECT_EQ(window->message->text(), QStringLiteral("The account cannot be moved there."));
    EXPECT_TRUE(window->acctOutlineView->drop(DraggingInfo{data.get(), true}, row(window, QStringLiteral("1300"))));
    QApplication::processEvents();
    EXPECT_EQ(window->message->text(),
              QStringLiteral("The parent account does not exist. It may have been deleted or changed."));
    // One beep for each refused drop. 1200 stays under 1000, and no change notice is heard.
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_EQ(stored(QStringLiteral("1200")).objectForKey(acctParent).text(), QStringLiteral("1000"));
    EXPECT_TRUE(heard_.isEmpty());
}

// The message line runs along the window: a refusal that fits the window's
// width reads as one line, not wrapped into a narrow column beside the count.
TEST_P(ChartOfAccounts, TheMessageLineUsesTheWindowsWidth)
{
    ChartOfAccountsController* window = openWindow();
    // A window 1000 wide is meant to hold the whole refusal on one line.
    window->window()->resize(1000, 600);
    QApplication::processEvents();
    const std::unique_ptr<QMimeData> data = drag(window, QStringLiteral("1200"));
    TestResponder<Alert> alerts([this](Alert&) {
        book_->execute(QStringLiteral("DELETE FROM act_accounts WHERE `acctCode` = '1300'"));
        return int(Alert::FirstButton);
    });
    ASSERT_TRUE(
        window->acctOutlineView->drop(DraggingInfo{data.get(), true}, row(window, QStringLiteral("1300"))));
    QApplication::processEvents();

    QLabel* message = window->message;
    ASSERT_EQ(message->text(),
              QStringLiteral("The parent account does not exist. It may have been deleted or changed."));
    // The label is at least as wide as its text and less than two line spacings high, so the text
    // is on one line.
    EXPECT_GE(message->width(), message->fontMetrics().horizontalAdvance(message->text()));
    EXPECT_LT(message->height(), 2 * message->fontMetrics().lineSpacing());
}

TEST_P(ChartOfAccounts, AConfirmedMoveShowsInEveryOpenWindowAndCancelWritesNothing)
{
    ChartOfAccountsController* first = openWindow();
    ChartOfAccountsController* second = openWindow();
    const std::unique_ptr<QMimeData> data = drag(first, QStringLiteral("1200"));
    // Answers the first alert with Cancel (second button) and the next with Move (first button).
    TestResponder<Alert> alerts({Alert::SecondButton, Alert::FirstButton});

    ASSERT_TRUE(first->acctOutlineView->drop(DraggingInfo{data.get(), true}, row(first, QStringLiteral("5100"))));
    QApplication::processEvents();
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText, QStringLiteral("Move 1200 - Equipment"));
    EXPECT_EQ(alerts.shown().at(0).informativeText,
              QStringLiteral("Click Move to confirm changing the parent account\nto under : 5100 - Office"));
    EXPECT_EQ(alerts.shown().at(0).buttons, (QStringList{"Move", "Cancel"}));
    // After Cancel, nothing is stored and no change notice is heard.
    EXPECT_EQ(stored(QStringLiteral("1200")).objectForKey(acctParent).text(), QStringLiteral("1000"));
    EXPECT_TRUE(heard_.isEmpty());

    ASSERT_TRUE(first->acctOutlineView->drop(DraggingInfo{data.get(), true}, row(first, QStringLiteral("5100"))));
    QApplication::processEvents();
    // Both windows are settled, because the saved move makes each of them search again.
    settle(first);
    settle(second);
    EXPECT_EQ(stored(QStringLiteral("1200")).objectForKey(acctGroup).text(), QStringLiteral("Profit and Loss"));
    // In each window, row opens the headers, and 1200 must be found under 5100 and no longer under
    // 1000.
    for (ChartOfAccountsController* window : {first, second}) {
        const std::optional<Record> office = row(window, QStringLiteral("5100"));
        ASSERT_TRUE(office);
        EXPECT_TRUE(AccountOutline::searchChildrenOfItem(*office, QStringLiteral("1200")));
        const std::optional<Record> assets = row(window, QStringLiteral("1000"));
        ASSERT_TRUE(assets);
        EXPECT_FALSE(AccountOutline::searchChildrenOfItem(*assets, QStringLiteral("1200")));
    }
}

TEST_P(ChartOfAccounts, TheButtonsFollowTheSelection)
{
    ChartOfAccountsController* window = openWindow();
    // One character for each button, in the order New, Clone, Modify, Delete, with plus for
    // enabled and minus for disabled.
    const auto enabled = [window] {
        QString state;
        for (QAbstractButton* button : {window->btnNew, window->btnClone, window->btnModify, window->btnDelete})
            state += button->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
        return state;
    };
    EXPECT_EQ(window->missingOutlets(), QStringList());
    EXPECT_EQ(window->missingActions(), QStringList());
    EXPECT_EQ(window->title(), QStringLiteral("Chart of Accounts"));
    // With nothing selected only New is enabled. The header 5100 enables Clone and Modify, and the
    // detail account 5110 also enables Delete.
    EXPECT_EQ(enabled(), QStringLiteral("+---"));
    select(window, QStringLiteral("5100"));
    EXPECT_EQ(enabled(), QStringLiteral("+++-"));
    select(window, QStringLiteral("5110"));
    EXPECT_EQ(enabled(), QStringLiteral("++++"));
    window->doSearch(QStringLiteral("Travel"), QStringLiteral("Chart of Accounts"));
    settle(window);
    // A new search drops the selection, and the buttons go back to New alone.
    EXPECT_EQ(window->selectedAccount(), std::nullopt);
    EXPECT_EQ(enabled(), QStringLiteral("+---"));
}

// Two codes that differ only in letter case or in blanks around them read
// alike in every list: New, Clone and Modify refuse one as another account's
// code on every back end. An account may take its own code in another case.
TEST_P(ChartOfAccounts, ACodeDifferingOnlyInCaseOrBlanksIsAnotherAccountsCode)
{
    // A stored code with a letter, so the cases can test codes that differ only in letter case.
    account("A1", "Petty Cash", "1100", "Assets", debit);
    ChartOfAccountsController* window = openWindow();
    // The stored codes, each between bars.
    const auto codes = [this] {
        QStringList all = column(QStringLiteral("SELECT `acctCode` FROM act_accounts"), acctCode);
        all.sort();
        // Sorted codes between bars, so a code's presence is a search for "|code|" and there is
        // always one more bar than codes. For example, 1000 and A1 give "|1000|A1|", three bars
        // for two codes.
        return ("|" + all.join(QLatin1Char('|')) + "|").toStdString();
    };
    const struct {
        const char* button;
        const char* selected; // empty: none
        const char* typed;
        bool refused;
    } cases[] = {
        {"btnNew", "", "1110 ", true},             // a blank after
        {"btnNew", "", " 1110", true},             // a blank before
        {"btnNew", "", "a1", true},                // small letters
        {"btnClone", "1120", "A1 ", true},         // a clone
        {"btnModify", "1120", " a1  ", true},      // a rename: small letters, blanks around
        {"btnModify", "5110", "5120\u00a0", true}, // a no-break space after
        {"btnModify", "A1", "a1", false},          // its own code in small letters
        {"btnNew", "", "1111", false},             // a code of its own
    };
    for (const auto& each : cases) {
        const QString typed = QString::fromUtf8(each.typed);
        SCOPED_TRACE(std::string(each.button) + " \"" + each.typed + "\"");
        const std::string before = codes();
        // An empty selected field skips the selection, so New starts from whatever the previous
        // case left.
        if (*each.selected)
            select(window, QString::fromLatin1(each.selected));
        useractions::click(window->window()->findChild<QPushButton*>(QString::fromLatin1(each.button)));
        QWidget* sheet = platform::Sheet::attachedSheet(window->window());
        ASSERT_TRUE(sheet);
        auto* code = sheet->findChild<QLineEdit*>(acctCode);
        code->setFocus();
        code->selectAll();
        // The field's text is selected first, so the typed code replaces what the sheet filled in,
        // for example the selected account's code on Modify.
        useractions::type(code, typed);
        useractions::click(sheet->findChild<QPushButton*>(QStringLiteral("btnAccSheetSave")));
        settle(window);

        if (each.refused) {
            // A refused save keeps the same sheet attached, shows the message and writes no code.
            EXPECT_EQ(platform::Sheet::attachedSheet(window->window()), sheet);
            EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("accSheetMessage"))->text().toStdString(),
                      "Account Code already exists in the database.");
            EXPECT_EQ(codes(), before);
            // Answers with the second button any alert that cancelling the edited sheet raises.
            TestResponder<Alert> dontSave({Alert::SecondButton});
            useractions::click(sheet->findChild<QPushButton*>(QStringLiteral("btnAccSheetCancel")));
        } else {
            EXPECT_EQ(platform::Sheet::attachedSheet(window->window()), nullptr);
            const std::string after = codes();
            // An accepted code is stored exactly as typed. Renaming A1 to a1 stores a1, and New
            // adds one bar, one code, while Modify keeps the count.
            EXPECT_NE(after.find("|" + typed.toStdString() + "|"), std::string::npos) << after;
            const bool added = each.button == std::string("btnNew");
            EXPECT_EQ(std::count(after.begin(), after.end(), '|'),
                      std::count(before.begin(), before.end(), '|') + added);
        }
        // Every case must end with no sheet attached, so the next button click starts clean.
        ASSERT_EQ(platform::Sheet::attachedSheet(window->window()), nullptr);
    }
}

// With the keyboard alone, keys through the window system: Right and Left
// open and close the selected header, the row count following; Return opens
// the selected account's window as a double-click does; Delete and Backspace
// delete nothing and ask nothing; Ctrl+N brings up the new-account sheet.
TEST_P(ChartOfAccounts, TheKeyboardWorksTheChart)
{
    ChartOfAccountsController* window = openWindow();
    window->window()->activateWindow();
    select(window, QStringLiteral("5000"));
    window->acctOutlineView->setFocus();
    // Keys go to the window handle, so they pass through the window system and not straight to a
    // widget.
    QWindow* keyboard = window->window()->windowHandle();
    const QString collapsed = window->noOfRowsText->text();
    QTest::keyClick(keyboard, Qt::Key_Right);
    // Right opens the selected 5000 and the row count text changes. Left brings back the text read
    // while it was closed.
    EXPECT_TRUE(window->acctOutlineView->isItemExpanded(*row(window, QStringLiteral("5000"))));
    EXPECT_NE(window->noOfRowsText->text(), collapsed);
    QTest::keyClick(keyboard, Qt::Key_Left);
    EXPECT_EQ(window->noOfRowsText->text(), collapsed);

    select(window, QStringLiteral("5110"));
    {
        // The responder is ready to answer, but Delete and Backspace must raise no alert at all.
        // 5110 keeping its title afterwards shows it was not deleted.
        TestResponder<Alert> alerts({Alert::FirstButton, Alert::SecondButton});
        QTest::keyClick(keyboard, Qt::Key_Delete);
        QTest::keyClick(keyboard, Qt::Key_Backspace);
        QApplication::processEvents();
        EXPECT_TRUE(alerts.shown().isEmpty());
    }
    EXPECT_FALSE(platform::Sheet::attachedSheet(window->window()));
    EXPECT_EQ(stored(QStringLiteral("5110")).objectForKey(acctTitle).toString(), QStringLiteral("Supplies"));

    QTest::keyClick(keyboard, Qt::Key_Return);
    QApplication::processEvents();
    // Return opens the account window, found by its title, made of the code and the title.
    platform::WindowController* account = platform::WindowRegistry::find(QStringLiteral("5110 Supplies"));
    ASSERT_TRUE(account);
    account->close();
    QApplication::processEvents();

    window->window()->activateWindow();
    QApplication::processEvents();
    QTest::keyClick(keyboard, Qt::Key_N, Qt::ControlModifier);
    // qWaitFor polls the event loop, because the sheet for Ctrl+N may appear only after later
    // passes.
    EXPECT_TRUE(
        QTest::qWaitFor([window] { return platform::Sheet::attachedSheet(window->window()) != nullptr; }));
}

// The expand-all button is on exactly while the tree shows every level,
// whatever opened or closed its rows: the user's own keys, a search typed
// and cleared. One press then always opens or closes the whole tree.
TEST_P(ChartOfAccounts, ExpandAllFollowsTheTreeItShows)
{
    ChartOfAccountsController* window = openWindow();
    platform::OutlineView* outline = window->acctOutlineView;
    QAbstractButton* expandAll = window->btnExpandAll;
    const auto key = [window, outline](const char* code, Qt::Key pressed) {
        select(window, QString::fromLatin1(code));
        outline->setFocus();
        QTest::keyClick(outline, pressed);
        QApplication::processEvents();
    };
    const auto press = [expandAll] {
        expandAll->click();
        QApplication::processEvents();
    };
    // Three top-level headers (1000, 2000, 5000). Fully open there are 13 rows: those three plus
    // 1100, 1110, 1120, 1200, 1300, 2100, 5100, 5110, 5120, 5130.
    const int topLevel = 3;
    const int everyLevel = 13;
    ASSERT_EQ(outline->numberOfRows(), topLevel);
    EXPECT_FALSE(expandAll->isChecked());

    // Every header opened by hand, level by level ("*" opens a row's sub-tree).
    for (const char* code : {"1000", "2000", "5000"})
        key(code, Qt::Key_Asterisk);
    ASSERT_EQ(outline->numberOfRows(), everyLevel);
    EXPECT_TRUE(expandAll->isChecked());
    press();
    EXPECT_EQ(outline->numberOfRows(), topLevel);
    EXPECT_FALSE(expandAll->isChecked());

    press();
    EXPECT_EQ(outline->numberOfRows(), everyLevel);
    EXPECT_TRUE(expandAll->isChecked());
    key("5100", Qt::Key_Left);
    // Closing 5100 hides its three children, 5110, 5120 and 5130: 13 − 3 = 10 rows, and expand-all
    // turns off.
    EXPECT_EQ(outline->numberOfRows(), everyLevel - 3);
    EXPECT_FALSE(expandAll->isChecked());
    key("5100", Qt::Key_Right);
    EXPECT_TRUE(expandAll->isChecked());
    // An account saved elsewhere joins the open tree: every level still shows.
    QVariantMap saved{{AccountNotifications::newObject,
                       QVariant::fromValue(account("5140", "Rent", "5100", "Profit and Loss", debit))}};
    // The saved-account notice carries the new record. The outline adds 5140 under the open 5100,
    // giving 14 rows, and every level still shows.
    center().post(AccountNotifications::accountSaved, saved);
    QApplication::processEvents();
    EXPECT_EQ(outline->numberOfRows(), everyLevel + 1);
    EXPECT_TRUE(expandAll->isChecked());
    press();
    EXPECT_EQ(outline->numberOfRows(), topLevel);

    // A search typed, then cleared with the field's clear button.
    window->searchField->setFocus();
    QTest::keyClicks(window->searchField, "Cash");
    // Waits out the field's typing pause plus a margin, so the search starts before settle waits
    // for it.
    QTest::qWait(platform::SearchField::typingPause + 100);
    settle(window);
    // The search shows a flat list with only 1110, and expand-all is hidden while the list is
    // flat.
    ASSERT_EQ(shownCodes(window), QStringList{"1110"});
    EXPECT_TRUE(expandAll->isHidden());
    QToolButton* clear = nullptr;
    // The clear button is found by the object name QLineEdit gives its clear action.
    for (QToolButton* button : window->searchField->findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->objectName() == "_q_qlineeditclearaction")
            clear = button;
    ASSERT_TRUE(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    settle(window);
    ASSERT_FALSE(expandAll->isHidden());
    // Clearing the search brings back the tree with only the top level open. One press then opens
    // all 14 rows.
    EXPECT_EQ(outline->numberOfRows(), topLevel);
    EXPECT_FALSE(expandAll->isChecked());
    press();
    EXPECT_EQ(outline->numberOfRows(), everyLevel + 1);
    EXPECT_TRUE(expandAll->isChecked());
}

// A click on the Title header sorts every level of the tree by title, in
// the user's language without regard to case; a second click turns the
// order round at every level.
TEST_P(ChartOfAccounts, AHeaderClickSortsEveryLevelWithoutRegardToCase)
{
    // Two titles that sort differently with and without regard to case: without it, Catering comes
    // before CREDIT because a comes before r. By character code, CREDIT would come first.
    account("5140", "CREDIT NOTE", "5100", "Profit and Loss", debit);
    account("5150", "Catering services", "5100", "Profit and Loss", debit);
    ChartOfAccountsController* window = openWindow();
    platform::OutlineView* outline = window->acctOutlineView;
    // Every top item is opened with its children, so all 15 rows are listed.
    for (const Value& top : window->subObjects())
        outline->expandItem(top.record(), true);
    const auto shownCodes = [outline] {
        QStringList codes;
        for (int row = 0; row < outline->numberOfRows(); ++row)
            codes << outline->itemAtRow(row)->objectForKey(acctCode).toString();
        return codes;
    };
    // Column 1 is Title, second in the column menu. Each level is sorted on its own: under 5100
    // the order is 5150, 5140, 5120, 5110, 5130.
    useractions::clickHeader(outline->header(), 1);
    EXPECT_EQ(shownCodes(), QStringList({"1000", "1100", "1120", "1110", "1200", "1300", "5000", "5100",
                                         "5150", "5140", "5120", "5110", "5130", "2000", "2100"}));
    // The second click turns each level round on its own, so the children of 5100 read 5130, 5110,
    // 5120, 5140, 5150.
    useractions::clickHeader(outline->header(), 1);
    EXPECT_EQ(shownCodes(), QStringList({"2000", "2100", "5000", "5100", "5130", "5110", "5120", "5140",
                                         "5150", "1000", "1300", "1200", "1100", "1110", "1120"}));
    EXPECT_TRUE(outline->header()->isSortIndicatorShown());
}

// The column menu comes with a right click on the header, without a blank
// line. Unticking the tree's column (Code) only beeps: the column stays and
// so does its tick.
TEST_P(ChartOfAccounts, TheColumnMenuKeepsTheTickOfAColumnThatCannotGo)
{
    ChartOfAccountsController* window = openWindow();
    window->window()->activateWindow();
    platform::OutlineView* outline = window->acctOutlineView;
    QHeaderView* header = outline->header();
    const auto openMenu = [&] {
        // A point inside the header, changed to window coordinates, so the right click goes
        // through the window handle like a real one.
        const QPoint onHeader = header->viewport()->mapTo(window->window(), QPoint(20, header->height() / 2));
        QTest::mouseClick(window->window()->windowHandle(), Qt::RightButton, {}, onHeader);
        QApplication::processEvents();
        QMenu* menu = outline->cornerMenu();
        // Gives null unless the menu is open, so a right click that opened nothing fails the
        // assertion.
        return menu && menu->isVisible() ? menu : nullptr;
    };
    const auto item = [](QMenu* menu, const QString& title) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text().trimmed() == title)
                return action;
        return nullptr;
    };
    QMenu* menu = openMenu();
    ASSERT_TRUE(menu);
    QStringList lines;
    for (QAction* action : menu->actions())
        lines << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(lines, QStringList({"Show/Hide Column", "-", "Code", "Title", "Debit/Credit", "Header/Detail",
                                  "Group", "Debtor/Creditor"}));
    QAction* code = item(menu, QStringLiteral("Code"));
    ASSERT_TRUE(code);
    ASSERT_TRUE(code->isChecked());
    platform::BeepRecorder beeps;
    // Clicking the ticked Code item asks to hide the tree's column. It must beep once and leave
    // the column in the outline.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(code).center());
    QApplication::processEvents();
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(window->acctOutlineView->tableColumnWithIdentifier(acctCode).has_value());

    menu = openMenu();
    ASSERT_TRUE(menu);
    code = item(menu, QStringLiteral("Code"));
    ASSERT_TRUE(code);
    // The menu is opened again to check that Code is still ticked. It is closed afterwards so no
    // popup stays open.
    EXPECT_TRUE(code->isChecked());
    menu->close();
}

// Runs every test in the suite once for each database type, each run named after its type.
INSTANTIATE_TEST_SUITE_P(BackEnds, ChartOfAccounts, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
