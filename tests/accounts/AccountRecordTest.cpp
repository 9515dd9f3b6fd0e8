/*
 * Drives an account's record window end to end against a test book, once for each database back
 * end the suite is instantiated with. The AccountRecord fixture adds a debtor and a creditor to
 * AccountBook's chart. It keeps every accountAddressSaved announcement in addresses_, and its
 * helpers open a window through AccountRecordController::showAccountWindow and wait until the
 * window's searches are done. Each test then works the window's widgets, sheets and tabs, and
 * checks the outcome in the window, in the WindowRegistry, in the stored tables and in the
 * announcements. TearDown closes every registered window and runs deferred deletes before the base
 * fixture tears the book down, so no window outlives its book.
 */
#include "AccountBook.h"

#include "accounts/AccountRecordController.h"
#include "accounts/AccountStore.h"
#include "accounts/AccountTree.h"
#include "accounts/AcctPostingsController.h"
#include "book/VoucherKeys.h"
#include "platform/core/MainThread.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "support/TempDir.h"
#include "vouchers/VoucherRecordController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace AccountKeys;
using platform::WindowRegistry;

namespace {

// The chart of AccountBook with a debtor (1150 below 1100) and a creditor
// (2200 below 2000).
class AccountRecord : public AccountBook {
protected:
    // Builds on the base setup: the two accounts are added only once the base SetUp has produced a
    // book, and the observer is registered after that.
    void SetUp() override
    {
        AccountBook::SetUp();
        // A skipped or failed base setup may leave no usable book, so nothing is added to it.
        if (IsSkipped() || HasFatalFailure())
            return;
        book_->addAccount("1150", "Customer A", "1100", "Assets", debit, detail, {{acctDebtorCreditor, debtor}});
        book_->addAccount("2200", "Supplier B", "2000", "Liabilities", credit, detail,
                          {{acctDebtorCreditor, creditor}});
        // Each accountAddressSaved notification's object is unpacked as a Record and appended in
        // arrival order; tests compare addresses_.size() with the number of saves they expect.
        center().addObserver(this, AccountNotifications::accountAddressSaved,
                             [this](const platform::Notification& notification) {
                                 addresses_.append(notification.object.value<Record>());
                             });
    }

    void TearDown() override
    {
        // Windows are closed and their deferred deletes flushed while the book is still open; the
        // base TearDown runs only after that.
        WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountBook::TearDown();
    }

    // Waits on the main thread until the window reports no pending searches, then processes the
    // events those searches posted, so assertions see the updated fields. Record windows are
    // passed here too, converted to the chart controller type.
    static void settle(ChartOfAccountsController* window)
    {
        platform::MainThread::processUntil([window] { return window->pendingSearches() == 0; });
        QApplication::processEvents();
    }

    AccountRecordController* open(const QString& code)
    {
        // The stored title is passed along with the code, so the window opens under the same code
        // and title the chart would use.
        const Record account = stored(code);
        auto* window = qobject_cast<AccountRecordController*>(AccountRecordController::showAccountWindow(
            code, account.objectForKey(acctTitle).text()));
        // A null window is reported against its code and still returned; callers assert on it
        // before going further where they need it.
        EXPECT_NE(window, nullptr) << code.toStdString();
        if (window)
            settle(window);
        return window;
    }

    // The window of 1000 on March 20, 2024, after a sale of 250 in February.
    AccountRecordController* assetsAfterAFebruarySale()
    {
        // The company row is reloaded into the launcher's book, so the window reads the company as
        // stored.
        launcher_->book().setRootObject(book_->lookup("SELECT * FROM act_company").recordAt(0));
        // A fixed clock of 2024-03-20 makes the postings' months run up to 202403.
        OpenBook::setClock([] { return QDate(2024, 3, 20); });
        // A balanced voucher: 250 debit to the customer 1150 and 250 credit to 5110, which shows
        // in account 1000 as a 250 debit in 202402.
        const Record sale = book_->addVoucher("GE", QDate(2024, 2, 10));
        book_->addLine(sale, "1150", "250", "0");
        book_->addLine(sale, "5110", "0", "250");
        return open(QStringLiteral("1000"));
    }

    static QLineEdit* field(AccountRecordController* window, const char* name)
    {
        // Searches the whole top-level window, so fields of an attached sheet are found as well as
        // the record's own; a name that is not found fails the test, reported by that name.
        auto* found = window->window()->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static bool sheetIsUp(AccountRecordController* window)
    {
        // True only while the address sheet is the attached one; any other sheet, or none, gives
        // false.
        return platform::Sheet::attachedSheet(window->window()) == window->addrSheetWindow;
    }

    static void clickSave(AccountRecordController* window)
    {
        // The button is found by object name, and events are processed afterwards so the save and
        // the sheet's closing happen before the caller checks.
        window->window()->findChild<QAbstractButton*>(QStringLiteral("btnAddrSheetSave"))->click();
        QApplication::processEvents();
    }

    void refuseAddressWrites()
    {
        // The address table rejects both inserts and updates with the message 'address writes
        // refused', which tests then look for in the sheet's message.
        for (const char* event : {"INSERT", "UPDATE"})
            refuse(QString::fromLatin1(event), addressTable, QStringLiteral("address writes refused"));
    }

    // Every address-saved announcement since SetUp, in arrival order.
    QList<Record> addresses_;
};

TEST_P(AccountRecord, ShowsTheAccountsFieldsAndButtons)
{
    // Each row gives an account and what its window must show: the parent code and title, the
    // role, whether the parent and address buttons are visible, and whether New and New History
    // are enabled. The root 1000 shows 'Chart of Accounts' as its parent and has no parent button,
    // and only the debtor and the creditor show the address button and allow a history record.
    const struct {
        const char* code;
        const char* parent;
        const char* parentTitle;
        const char* role;
        bool showParent;
        bool showAddress;
        bool newEnabled;
        bool newHistoryEnabled;
    } cases[] = {
        {"1000", "Chart of Accounts", "", "", false, false, true, false},
        {"1110", "1100", "Current Assets", "Checking Account", true, false, false, false},
        {"1150", "1100", "Current Assets", "", true, true, false, true},
        {"2200", "2000", "Liabilities", "", true, true, false, true},
    };
    for (const auto& given : cases) {
        AccountRecordController* window = open(QString::fromLatin1(given.code));
        ASSERT_NE(window, nullptr);
        const Record account = stored(QString::fromLatin1(given.code));
        EXPECT_EQ(window->title(),
                  QString::fromLatin1(given.code) + QLatin1Char(' ') + account.objectForKey(acctTitle).text());
        // Both the window and its postings controller must report empty lists of outlets and
        // actions.
        EXPECT_EQ(window->missingOutlets(), QStringList()) << given.code;
        EXPECT_EQ(window->missingActions(), QStringList()) << given.code;
        EXPECT_EQ(field(window, "acctParent")->text(), QString::fromLatin1(given.parent)) << given.code;
        EXPECT_EQ(field(window, "acctParentTitle")->text(), QString::fromLatin1(given.parentTitle)) << given.code;
        EXPECT_EQ(field(window, "acctRole")->text(), QString::fromLatin1(given.role)) << given.code;
        EXPECT_EQ(field(window, "acctGroup")->text(), account.objectForKey(acctGroup).text()) << given.code;
        EXPECT_EQ(field(window, "acctDebtorCreditor")->text(), account.objectForKey(acctDebtorCreditor).text());
        EXPECT_EQ(window->btnShowParent->isVisible(), given.showParent) << given.code;
        EXPECT_EQ(window->btnShowAddress->isVisible(), given.showAddress) << given.code;
        EXPECT_EQ(window->btnNew->isEnabled(), given.newEnabled) << given.code;
        EXPECT_EQ(window->btnNewHistory->isEnabled(), given.newHistoryEnabled) << given.code;
        ASSERT_NE(window->acctPostingsController(), nullptr);
        EXPECT_EQ(window->acctPostingsController()->missingOutlets(), QStringList()) << given.code;
        EXPECT_EQ(window->acctPostingsController()->missingActions(), QStringList()) << given.code;
    }
}

TEST_P(AccountRecord, OneWindowPerAccountOpenedFromTheChartAndFromTheParentButton)
{
    auto* chart = new ChartOfAccountsController;
    chart->showWindow();
    settle(chart);
    // The chart's third top-level item must hold 5100 among its children. That item is expanded
    // before selecting, so that 5100 has a row.
    const std::optional<Record> office = AccountOutline::searchChildrenOfItem(
        chart->subObjects().recordAt(2), QStringLiteral("5100"));
    ASSERT_TRUE(office);
    chart->acctOutlineView->expandItem(chart->subObjects().recordAt(2));
    chart->acctOutlineView->selectRowIndexes({chart->acctOutlineView->rowForItem(*office)}, false);
    // Two double-clicks on the same row must leave a single 5100 window, placed ahead of the chart
    // in the registry's order.
    chart->handleDoubleClick();
    chart->handleDoubleClick();
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"5100 Office", "Chart of Accounts"}));

    AccountRecordController* supplies = open(QStringLiteral("5110"));
    // Showing the parent of 5110 raises the existing 5100 window instead of opening a second one,
    // so there are three windows with 5100 first.
    supplies->showParentAccount();
    EXPECT_EQ(WindowRegistry::titles(), (QStringList{"5100 Office", "5110 Supplies", "Chart of Accounts"}));
    // The front window is now 5100; its parent is 5000 Expenses, which opens and becomes first.
    qobject_cast<AccountRecordController*>(WindowRegistry::windows().first())->showParentAccount();
    EXPECT_EQ(WindowRegistry::titles().first(), QStringLiteral("5000 Expenses"));

    // Once 5120's row is deleted, asking for its window gives null and adds nothing, leaving four
    // windows: 5000, 5100, 5110 and the chart.
    book_->execute(QStringLiteral("DELETE FROM act_accounts WHERE `acctCode` = '5120'"));
    EXPECT_EQ(AccountRecordController::showAccountWindow(QStringLiteral("5120"), QStringLiteral("Postage")), nullptr);
    EXPECT_EQ(WindowRegistry::windows().size(), 4);
}

TEST_P(AccountRecord, FollowsItsAccountInTreeAndFlatModeAndClosesWhenItIsDeleted)
{
    AccountRecordController* office = open(QStringLiteral("5100"));
    // A QPointer turns null once its window is deleted, which is how the closing is observed.
    QPointer<AccountRecordController> postage = open(QStringLiteral("5120"));
    // The search takes the office window out of tree mode, so the rename below is followed in flat
    // mode.
    office->doSearch(QStringLiteral("Supplies"), QStringLiteral("Chart of Accounts"));
    settle(office);
    ASSERT_FALSE(office->isTreeMode());
    QString error;
    // A separate AccountStore saves 5100 as 5900 'Bureau'; the open window must pick up the new
    // code, the new title and the new root record.
    ASSERT_EQ(
        AccountStore().saveAccount(edited(QStringLiteral("5100"), {{acctCode, QStringLiteral("5900")},
                                                                   {acctTitle, QStringLiteral("Bureau")}}),
                                   true, &error),
        AccountStore::saved);
    settle(office);
    EXPECT_EQ(office->title(), QStringLiteral("5900 Bureau"));
    EXPECT_EQ(field(office, "acctCode")->text(), QStringLiteral("5900"));
    EXPECT_EQ(office->rootObject().objectForKey(acctCode).text(), QStringLiteral("5900"));

    // Deleting 5120 must lead to its window's deletion, which flushing DeferredDelete then carries
    // out.
    ASSERT_EQ(AccountStore().deleteAccount(stored(QStringLiteral("5120")), &error), AccountStore::saved);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(postage.isNull());
}

TEST_P(AccountRecord, TheAddressSheetInsertsThenWritesOnlyWhatChangedAndAlwaysAnnounces)
{
    AccountRecordController* window = open(QStringLiteral("1150"));
    window->showAddressSheet();
    ASSERT_TRUE(sheetIsUp(window));
    // The sheet opens with the account's code and title and a credit period of 0 before any
    // address is stored.
    EXPECT_EQ(field(window, "addrSheetAcctCode")->text(), QStringLiteral("1150"));
    EXPECT_EQ(field(window, "addrSheetAcctTitle")->text(), QStringLiteral("Customer A"));
    EXPECT_EQ(field(window, "addrSheetAcctCreditPeriod")->text(), QStringLiteral("0"));
    field(window, "addrSheetAcctAddr1")->setText(QStringLiteral("1 High Street"));
    field(window, "addrSheetAcctAddr2")->setText(QStringLiteral("Springfield"));
    field(window, "addrSheetAcctCreditPeriod")->setText(QStringLiteral("30"));
    // A typed code would write another account's address.
    field(window, "addrSheetAcctCode")->setText(QStringLiteral("1200"));
    clickSave(window);
    EXPECT_FALSE(sheetIsUp(window));
    // There is exactly one address row, for 1150: the typed code did not redirect the insert.
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_address"), acctCode), QStringList{"1150"});
    EXPECT_EQ(count(QStringLiteral("SELECT `acctCreditPeriod` FROM act_address")), 30);
    // The first save announced once, carrying the address as saved.
    ASSERT_EQ(addresses_.size(), 1);
    EXPECT_EQ(addresses_.at(0).objectForKey(acctAddressLine1).text(), QStringLiteral("1 High Street"));

    window->showAddressSheet();
    // The sheet reopens showing what was saved.
    EXPECT_EQ(field(window, "addrSheetAcctAddr2")->text(), QStringLiteral("Springfield"));
    // Another window changes the second line meanwhile.
    book_->execute(QStringLiteral("UPDATE act_address SET `acctAddressLine2` = 'Shelbyville'"));
    field(window, "addrSheetAcctAddr1")->setText(QStringLiteral("2 High Street"));
    clickSave(window);
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_address"), acctAddressLine1), QStringList{"2 High Street"});
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_address"), acctAddressLine2), QStringList{"Shelbyville"});

    // Nothing changed: nothing written (updates would fail), announced all the same.
    refuseAddressWrites();
    window->showAddressSheet();
    clickSave(window);
    EXPECT_FALSE(sheetIsUp(window));
    // Three announcements: the insert, the one-field update and the save with nothing changed.
    EXPECT_EQ(addresses_.size(), 3);
}

TEST_P(AccountRecord, AFailedOrRefusedAddressSaveKeepsTheSheetWithItsInputAndAnnouncesNothing)
{
    AccountRecordController* window = open(QStringLiteral("2200"));
    // Counts beeps over the whole test.
    platform::BeepRecorder beeps;
    // Three credit periods (text, negative, and 3000000000, which is above 2147483647) and a
    // postal code of 21 nines must each be refused with its own message.
    const struct {
        const char* field;
        QString input;
        QString message;
    } cases[] = {
        {"addrSheetAcctCreditPeriod", QStringLiteral("thirty"),
         QStringLiteral("The credit period must be a whole number of days from 0 to 2147483647.")},
        {"addrSheetAcctCreditPeriod", QStringLiteral("-1"),
         QStringLiteral("The credit period must be a whole number of days from 0 to 2147483647.")},
        {"addrSheetAcctCreditPeriod", QStringLiteral("3000000000"),
         QStringLiteral("The credit period must be a whole number of days from 0 to 2147483647.")},
        {"addrSheetAcctPostal", QString(21, QLatin1Char('9')),
         QStringLiteral("Postal Code must not be longer than 20 characters.")},
    };
    // Each case opens a fresh sheet, and closeAddressSheet drops it, so every case starts from the
    // stored values.
    for (const auto& given : cases) {
        window->showAddressSheet();
        field(window, given.field)->setText(given.input);
        clickSave(window);
        EXPECT_TRUE(sheetIsUp(window)) << given.field;
        EXPECT_EQ(window->addrSheetMessage->text(), given.message) << given.field;
        // The refused input stays in its field so it can be corrected.
        EXPECT_EQ(field(window, given.field)->text(), given.input);
        window->closeAddressSheet();
    }
    refuseAddressWrites();
    window->showAddressSheet();
    field(window, "addrSheetAcctAddr1")->setText(QStringLiteral("3 Low Road"));
    clickSave(window);
    // When the table refuses the write, the sheet stays up with the store's message, and no row
    // and no announcement result.
    EXPECT_TRUE(sheetIsUp(window));
    EXPECT_TRUE(window->addrSheetMessage->text().contains(QStringLiteral("address writes refused")))
        << window->addrSheetMessage->text().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_address")), 0);
    EXPECT_TRUE(addresses_.isEmpty());
    // Five beeps: one for each of the four invalid inputs and one for the refused write.
    EXPECT_EQ(beeps.count(), 5);
    // The typing is let go, so that the window closes unasked after the test.
    window->closeAddressSheet();
}

// Closing an account's window with typing in its account sheet (Modify
// Account), its address sheet or its budget sheet asks on the sheet, as about a window's own
// changes: Cancel keeps the window, the sheet and what was typed; Don't Save
// closes the window and the book keeps what it held. A sheet with nothing
// typed goes with its window unasked.
TEST_P(AccountRecord, ClosingTheWindowAsksAboutTypingInItsSheets)
{
    using platform::Alert;
    using AlertResponder = platform::TestResponder<Alert>;
    // Each row names a tab, the button that attaches the sheet, the field to type into, and a
    // query whose 'shown' column must read the same before typing and after Don't Save: the stored
    // title, the address count or the act_consacct count.
    const struct {
        int tab;
        const char* button;
        const char* field;
        const char* stored;
    } cases[] = {
        {0, "btnModifyAccount", "acctTitle",
         "SELECT `acctTitle` AS shown FROM act_accounts WHERE `acctCode` = '1150'"},
        {0, "btnShowAddress", "addrSheetAcctAddr1", "SELECT COUNT(*) AS shown FROM act_address"},
        {1, "btnBudget", "budgetSheetBudgetAmount", "SELECT COUNT(*) AS shown FROM act_consacct"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.button);
        const QStringList before = column(QString::fromLatin1(given.stored), QStringLiteral("shown"));
        AccountRecordController* window = open(QStringLiteral("1150"));
        ASSERT_NE(window, nullptr);
        // Tab 1 is brought up for the budget case, and the window settled, before its button is
        // clicked.
        window->tabView->setCurrentIndex(given.tab);
        settle(window);
        window->window()->findChild<QAbstractButton*>(QString::fromLatin1(given.button))->click();
        QWidget* sheet = platform::Sheet::attachedSheet(window->window());
        ASSERT_NE(sheet, nullptr);
        auto* typed = sheet->findChild<QLineEdit*>(QString::fromLatin1(given.field));
        ASSERT_NE(typed, nullptr);
        // The field's text is selected and then replaced by the key clicks 250.
        typed->setFocus();
        typed->selectAll();
        QTest::keyClicks(typed, QStringLiteral("250"));
        const QString shown = typed->text();
        // Guards the window so its deletion after Don't Save can be observed.
        const QPointer<AccountRecordController> closing = window;
        {
            // The responder answers with the first button, Cancel, so close() must return false,
            // and only one alert may appear.
            AlertResponder cancel(QList<int>{Alert::FirstButton});
            EXPECT_FALSE(window->close());
            QApplication::processEvents();
            ASSERT_EQ(cancel.shown().size(), 1);
            EXPECT_EQ(cancel.shown().at(0).messageText,
                      QStringLiteral("Do you want to save the changes made?"));
            EXPECT_EQ(cancel.shown().at(0).buttons, (QStringList{"Cancel", "Don't Save"}));
        }
        // Flushing deferred deletes shows that Cancel scheduled no deletion: the window, its sheet
        // and the typed text all remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(closing);
        EXPECT_EQ(platform::Sheet::attachedSheet(window->window()), sheet);
        EXPECT_EQ(typed->text(), shown);
        {
            // Don't Save is the second button; the window must then be deleted, and the stored
            // value must equal the one read before typing.
            AlertResponder dontSave(QList<int>{Alert::SecondButton});
            window->close();
            QApplication::processEvents();
            EXPECT_EQ(dontSave.shown().size(), 1);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(closing);
        EXPECT_EQ(column(QString::fromLatin1(given.stored), QStringLiteral("shown")), before);
    }
    // With the address sheet open but nothing typed, the window closes at once; the responder has
    // no answers, and no alert may be shown.
    AccountRecordController* window = open(QStringLiteral("1150"));
    window->showAddressSheet();
    AlertResponder none(QList<int>{});
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(none.shown().isEmpty());
}

TEST_P(AccountRecord, TheTitleFollowsACodeChangeInTreeMode)
{
    AccountRecordController* customer = open(QStringLiteral("1150"));
    // 1150 opens in tree mode, so this rename is followed in the mode the earlier test left.
    ASSERT_TRUE(customer->isTreeMode());
    QString error;
    ASSERT_EQ(AccountStore().saveAccount(edited(QStringLiteral("1150"), {{acctCode, "1160"}}), true, &error),
              AccountStore::saved)
        << error.toStdString();
    settle(customer);
    EXPECT_EQ(customer->title(), QStringLiteral("1160 Customer A"));
    EXPECT_EQ(field(customer, "acctCode")->text(), QStringLiteral("1160"));
    // The registry finds the window under its new title.
    EXPECT_EQ(WindowRegistry::find(QStringLiteral("1160 Customer A")), customer);
}

TEST_P(AccountRecord, ThePostingsTabComputesItsMonthsOnAPrivateCopyWheneverItComesUp)
{
    AccountRecordController* assets = assetsAfterAFebruarySale();
    AcctPostingsController* postings = assets->acctPostingsController();
    // No month computation starts before the postings tab is shown.
    EXPECT_EQ(postings->computationsRequested(), 0u);
    assets->tabView->setCurrentIndex(1);
    platform::MainThread::processUntil([postings] { return postings->pendingComputations() == 0; });
    EXPECT_EQ(postings->computationsRequested(), 1u);
    // Three rows, with February's 250 debit in row 1.
    ASSERT_EQ(postings->postings().count(), 3);
    EXPECT_EQ(postings->postingsTableView->stringValue("acctYearMonth", 1), "202402");
    EXPECT_EQ(postings->postingsTableView->stringValue("acctDebit", 1), "250.00");
    // The window's own root never goes to the queue.
    EXPECT_NE(postings->rootObject().identity(), assets->rootObject().identity());
    EXPECT_FALSE(assets->rootObject().objectForKey(AccountTree::subAccountsKey).isArray());

    // Leaving the tab requests nothing, and each return to it requests one more computation.
    assets->tabView->setCurrentIndex(0);
    EXPECT_EQ(postings->computationsRequested(), 1u);
    assets->tabView->setCurrentIndex(1);
    EXPECT_EQ(postings->computationsRequested(), 2u);
    // Lets the second computation finish before teardown.
    platform::MainThread::processUntil([postings] { return postings->pendingComputations() == 0; });
}

// At the window's default size every column of the postings fits, even
// beside a vertical scroll bar, each wide enough for its heading.
TEST_P(AccountRecord, ThePostingsFitTheWindowAtItsDefaultSize)
{
    AccountRecordController* assets = assetsAfterAFebruarySale();
    AcctPostingsController* postings = assets->acctPostingsController();
    assets->tabView->setCurrentIndex(1);
    platform::MainThread::processUntil([postings] { return postings->pendingComputations() == 0; });
    QApplication::processEvents();
    platform::TableView* table = postings->postingsTableView;
    ASSERT_TRUE(table->isVisible());
    // No horizontal scroll bar may appear.
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    QHeaderView* header = table->horizontalHeader();
    // The total column width must fit in the viewport less a vertical scroll bar's width, so the
    // columns still fit when that bar shows.
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    EXPECT_LE(header->length(), table->viewport()->width() - scrollBar);
    // Each column must be at least as wide as its heading's text plus 8 pixels.
    for (int section = 0; section < header->count(); ++section) {
        const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(section), header->fontMetrics().horizontalAdvance(title) + 8)
            << title.toStdString();
    }
}

TEST_P(AccountRecord, PrintAndExportActOnTheTabShown)
{
    OpenBook::setClock([] { return QDate(2024, 3, 20); });
    AccountRecordController* assets = open(QStringLiteral("1000"));
    quor::test::TempDir dir;
    QStringList names;
    // Each save panel records the name it proposes, then saves into the temporary directory as
    // tab1.csv, tab2.csv and so on, numbered by the order of the exports.
    platform::TestResponder<platform::SavePanel> saver([&](platform::SavePanel& panel) {
        names.append(panel.shown().nameFieldStringValue);
        panel.setDirectory(dir.path());
        panel.setNameFieldStringValue(QStringLiteral("tab%1.csv").arg(names.size()));
        return int(platform::SavePanel::OK);
    });
    // Reads the first line of the export with the given number.
    const auto exported = [&](int tab) {
        QFile file(dir.filePath(QStringLiteral("tab%1.csv").arg(tab)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split('\n').value(0);
    };
    assets->window()->findChild<QAbstractButton*>(QStringLiteral("btnExport"))->click();
    QApplication::processEvents();
    // On the first tab the export lists accounts; its first line begins with 1100 and its title.
    EXPECT_EQ(exported(1).section(',', 0, 1), "\"1100\",\"Current Assets\"");

    // With the postings tab up and its computation done, the export holds the postings, starting
    // with the month 202403 and 'ALL'.
    assets->tabView->setCurrentIndex(1);
    platform::MainThread::processUntil(
        [assets] { return assets->acctPostingsController()->pendingComputations() == 0; });
    assets->window()->findChild<QAbstractButton*>(QStringLiteral("btnExport"))->click();
    QApplication::processEvents();
    EXPECT_EQ(exported(2).section(',', 0, 1), "\"202403\",\"ALL\"");
    // The proposed names are the window title plus the clock's date, with 'Postings for' in front
    // on the postings tab.
    EXPECT_EQ(names, QStringList({"1000 Assets-20240320.csv", "Postings for 1000 Assets-20240320.csv"}));
}

TEST_P(AccountRecord, TheHistorySheetSeedsAnInvoiceWindowForTheItem)
{
    // 2300 is a creditor that also has a role, so the third case shows a role keeping the journal
    // menu's choice.
    book_->addAccount("2300", "Landlord", "2000", "Liabilities", credit, detail,
                      {{acctDebtorCreditor, creditor}, {acctRole, QStringLiteral("BankChargesAcct")}});
    // A fiscal year starting in April 2023 is stored and reloaded, so the sheet must propose 2023
    // and 04.
    book_->execute("UPDATE act_company SET `comFYStartYear` = 2023, `comFYStartMonth` = 4");
    launcher_->book().setRootObject(book_->lookup("SELECT * FROM act_company").recordAt(0));
    const struct {
        const char* code;
        const char* chosenBefore; // the journal menu's choice before the sheet opens
        const char* journal;
        const char* title;
    } cases[] = {
        {"1150", "Payable", "AR", "Customer A"},  // a debtor: receivable
        {"2200", "Receivable", "AP", "Supplier B"}, // a creditor: payable
        {"2300", "Receivable", "AR", "Landlord"},   // with a role the menu keeps its choice
    };
    for (const auto& given : cases) {
        AccountRecordController* window = open(QString::fromLatin1(given.code));
        // The menu is first set against the account, so the cases show which accounts overwrite
        // the choice.
        window->historySheetJournalType->setCurrentText(QString::fromLatin1(given.chosenBefore));
        window->createHistoryServiceRecord();
        ASSERT_EQ(platform::Sheet::attachedSheet(window->window()), window->historyPeriodSheet);
        EXPECT_EQ(window->historySheetYear->text(), "2023");
        EXPECT_EQ(window->historySheetMonth->currentText(), "04");
        window->window()->findChild<QAbstractButton*>(QStringLiteral("btnHistorySheetOK"))->click();
        // OK takes the sheet away and opens the invoice window, which comes first in the registry.
        EXPECT_EQ(platform::Sheet::attachedSheet(window->window()), nullptr);
        auto* invoice = qobject_cast<VoucherRecordController*>(WindowRegistry::windows().first());
        ASSERT_NE(invoice, nullptr) << given.code;
        const Record item = invoice->rootObject();
        EXPECT_EQ(item.objectForKey("vouJournalType").toString(), given.journal) << given.code;
        EXPECT_EQ(item.objectForKey("vouYear").toInteger(), 2023);
        EXPECT_EQ(item.objectForKey("vouMonth").toInteger(), 4);
        EXPECT_EQ(item.objectForKey(VoucherKeys::vouArapCode).toString(), given.code);
        EXPECT_EQ(item.objectForKey(VoucherKeys::vouPayorPayee).toString(), given.title);
        // The item is seeded as type HS in a ServiceRecord window, with the account's code and
        // title as its party.
        EXPECT_EQ(item.objectForKey(VoucherKeys::vouInvoiceType).toString(), "HS");
        EXPECT_EQ(invoice->windowNibName(), "ServiceRecord");
    }
}

TEST_P(AccountRecord, TheHistorySheetRefusesAYearThatIsNoFourDigitYear)
{
    // A start month the menu lacks proposes the first month.
    book_->execute("UPDATE act_company SET `comFYStartMonth` = 13");
    launcher_->book().setRootObject(book_->lookup("SELECT * FROM act_company").recordAt(0));
    AccountRecordController* window = open(QStringLiteral("2200"));
    // Remembers the number of windows, so that no refused year may open an invoice.
    const int windows = int(WindowRegistry::windows().size());
    window->createHistoryServiceRecord();
    // The stored month 13 is not in the menu, so 01 is proposed.
    EXPECT_EQ(window->historySheetMonth->currentText(), "01");
    // Too short, too long, empty and non-numeric years must each keep the sheet up with the same
    // message.
    for (const char* year : {"2", "20245", "", "year"}) {
        window->historySheetYear->setText(QString::fromLatin1(year));
        window->acceptHistorySheet();
        EXPECT_EQ(platform::Sheet::attachedSheet(window->window()), window->historyPeriodSheet) << year;
        EXPECT_EQ(window->historySheetMessage->text(), "The year must be a four-digit year.") << year;
    }
    // Closing the sheet leaves no sheet attached and the window count unchanged.
    window->closeHistorySheet();
    EXPECT_EQ(platform::Sheet::attachedSheet(window->window()), nullptr);
    EXPECT_EQ(WindowRegistry::windows().size(), windows);
}

// Runs every test once for each database type from TestBook::databaseTypes(), naming each instance
// after its type.
INSTANTIATE_TEST_SUITE_P(BackEnds, AccountRecord, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
