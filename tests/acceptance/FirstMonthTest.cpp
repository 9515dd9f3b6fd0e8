// A bookkeeper's first month, walked through the real windows on a fresh
// profile as a user meets them, with clicks, double clicks and typing on the
// real widgets: the application starts on its book and every menu item opens
// its window; an account is added, renamed, refused a code in use and given a
// new code that follows into its voucher lines; a general voucher is refused
// while unbalanced, saved, reopened from its journal list and changed, the
// open trial balance, ledger and balance sheet following; an invoice with
// tax for a debtor, open at once in the aging report, paid in part by a
// receipt started from the invoice, the rest shown in the aging report, the
// statement of account and the invoice's payment history, its deletion
// refused, the invoice printed; the journal list printed; a cash disbursement
// with two amount lines; a monthly series saved and deleted; the trial
// balance printed and exported; a month closed under an open editor and
// re-opened; a financial year closed. The same walk runs on a book in SQLite,
// MariaDB and PostgreSQL; a server book starts as a copy of the template book
// with its vouchers moved into this month, as the default book is made.

#include "../app/FreshProfile.h"
#include "CopyAndSwitch.h"
#include "KeyboardWalk.h"
#include "RunningApplication.h"
#include "RunningWindows.h"

#include "accounts/AccountRecordController.h"
#include "accounts/AgingReportController.h"
#include "accounts/BalSheetProfLossController.h"
#include "accounts/ChartOfAccountsController.h"
#include "accounts/DebtorsCreditorsDataSource.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/StatementOfAcctController.h"
#include "accounts/TrialBalanceController.h"
#include "app/Preferences.h"
#include "app/ZiradoBook.h"
#include "book/BookCopy.h"
#include "book/SavedConnections.h"
#include "platform/core/CredentialStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ApplicationMenus.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"
#include "support/BookConnections.h"
#include "support/PrintedPdf.h"
#include "support/TestServers.h"
#include "vouchers/JournalListController.h"
#include "vouchers/PaymentHistoryController.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/StatusListController.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherRecordController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <memory>

namespace {

using platform::ApplicationMenus;
using platform::WindowController;
using platform::WindowRegistry;
using quor::test::TestBook;

void click(WindowController* window, const char* button)
{
    QPushButton* pushButton = control<QPushButton>(window, button);
    ASSERT_TRUE(pushButton) << button;
    ASSERT_TRUE(pushButton->isEnabled()) << button;
    useractions::click(pushButton);
    settle();
}

void type(WindowController* window, const char* field, const QString& text)
{
    QLineEdit* edit = control(window, field);
    ASSERT_TRUE(edit) << field;
    edit->setFocus();
    edit->selectAll();
    useractions::type(edit, text);
    // Return ends the entry, as leaving the field does.
    useractions::press(edit, Qt::Key_Return);
    settle(50);
}

// The sheet on a window and its parts.
QWidget* sheetOn(WindowController* window)
{
    return platform::Sheet::attachedSheet(window->window());
}

template <typename Widget = QLineEdit>
Widget* sheetControl(WindowController* window, const char* name)
{
    QWidget* sheet = sheetOn(window);
    return sheet ? sheet->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

// Replaces a sheet field's text as the user does: select all, type.
void typeInSheet(WindowController* window, const char* field, const QString& text)
{
    QLineEdit* edit = sheetControl(window, field);
    ASSERT_TRUE(edit) << field;
    edit->setFocus();
    edit->selectAll();
    useractions::type(edit, text);
}

void clickInSheet(WindowController* window, const char* button)
{
    QPushButton* pushButton = sheetControl<QPushButton>(window, button);
    ASSERT_TRUE(pushButton) << button;
    ASSERT_TRUE(pushButton->isEnabled()) << button;
    useractions::click(pushButton);
    settle(100);
}

// The message box on a window, answered by clicking its button titled so.
void answerBox(WindowController* window, const QString& buttonTitle)
{
    QMessageBox* box = nullptr;
    for (QMessageBox* shown : window->window()->findChildren<QMessageBox*>())
        if (shown->isVisible())
            box = shown;
    ASSERT_TRUE(box) << "no message on " << window->title().toStdString();
    for (QAbstractButton* button : box->buttons())
        if (button->text() == buttonTitle) {
            useractions::click(button);
            settle();
            return;
        }
    FAIL() << "no button " << buttonTitle.toStdString() << " on " << box->text().toStdString();
}

void choose(const char* menuItem)
{
    QAction* item = ApplicationMenus::instance().action(QLatin1String(menuItem));
    ASSERT_TRUE(item) << menuItem;
    ASSERT_TRUE(item->isEnabled()) << menuItem;
    item->trigger();
    settle();
}

// The place shown of a column, -1 when the view has none.
int columnShown(const platform::TabularView* view, const QString& identifier)
{
    const QList<platform::TableColumn> columns = view->tableColumns();
    for (int index = 0; index < columns.size(); ++index)
        if (columns[index].identifier == identifier)
            return index;
    return -1;
}

QAbstractItemView* itemView(platform::TabularView* view)
{
    return dynamic_cast<QAbstractItemView*>(view);
}

// A click and a double click on a row, on its cell in the first column shown.
void clickRow(platform::TabularView* view, int row)
{
    ASSERT_GE(row, 0);
    view->scrollRowToVisible(row);
    useractions::clickCell(itemView(view), 0, row);
    settle(50);
}

void doubleClickRow(platform::TabularView* view, int row)
{
    ASSERT_GE(row, 0);
    view->scrollRowToVisible(row);
    useractions::doubleClickCell(itemView(view), 0, row);
    settle();
}

// An amount as a window shows it ("1,070.00", "(20.00)") as a number.
Decimal shownAmount(QString text)
{
    text.remove(QLatin1Char(','));
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = QLatin1Char('-') + text.mid(1, text.size() - 2);
    return Decimal::fromString(text);
}

// A line's cell typed as the user types it: a double click on the cell opens
// its editor, the text replaces what it holds, Return ends the editing.
void typeCell(VoucherRecordController* editor, int row, const QString& column, const QString& text)
{
    auto* lines = control<platform::TableView>(editor, "detailsTableView");
    ASSERT_TRUE(lines);
    const int shown = columnShown(lines, column);
    ASSERT_GE(shown, 0) << column.toStdString();
    lines->scrollRowToVisible(row);
    lines->scrollColumnToVisible(shown);
    useractions::doubleClickCell(lines, shown, row);
    const QModelIndex cell = lines->model()->index(row, lines->horizontalHeader()->logicalIndex(shown));
    auto* cellEditor = qobject_cast<QLineEdit*>(lines->indexWidget(cell));
    ASSERT_TRUE(cellEditor) << "no editor opened on " << column.toStdString() << " of line " << row;
    cellEditor->selectAll();
    useractions::type(cellEditor, text);
    useractions::press(cellEditor, Qt::Key_Return);
    settle(50);
    EXPECT_FALSE(lines->indexWidget(cell)) << "the editor of " << column.toStdString() << " stayed open";
}

// A line's account picked with the mouse: the picker is up (Add Line opens
// it on the new line; otherwise a click on the account cell of the selected
// line does), the code is typed into its search field through the window
// system, and once the list shows what was typed the account's row is
// double-clicked.
void pickAccount(VoucherRecordController* editor, int row, const QString& code)
{
    auto* view = control<platform::TableView>(editor, "detailsTableView");
    VoucherDetailsController* lines = editor->voucherDetailsController();
    const int account = columnShown(view, QStringLiteral("vouAcctCode"));
    ASSERT_GE(account, 0);
    view->scrollRowToVisible(row);
    if (!lines->customPopover()) {
        if (view->selectedRow() != row)
            useractions::clickCell(view, account, row);
        ASSERT_EQ(view->selectedRow(), row);
        useractions::clickCell(view, account, row);
        settle(50);
    }
    ASSERT_EQ(view->selectedRow(), row);
    ASSERT_TRUE(lines->customPopover()) << "no account picker on line " << row;
    QWidget* picker = lines->accountsView();
    ASSERT_TRUE(picker && picker->isVisible());
    auto* search = picker->findChild<platform::SearchField*>();
    ASSERT_TRUE(search);
    // Typed over what the search field holds (selected as the picker opens).
    ASSERT_TRUE(search->hasFocus());
    QWindow* keyboard = editor->window()->windowHandle();
    for (const QChar key : code)
        QTest::keyClick(keyboard, key.toLatin1());
    settle(platform::SearchField::typingPause + 200);
    ASSERT_EQ(search->text(), code);
    auto* accounts = picker->findChild<platform::OutlineView*>();
    ASSERT_TRUE(accounts);
    const int found = rowShowing(accounts, QStringLiteral("acctCode"), code);
    ASSERT_GE(found, 0) << code.toStdString() << " not in the picker";
    doubleClickRow(accounts, found);
    EXPECT_FALSE(lines->customPopover());
    EXPECT_EQ(view->stringValue(QStringLiteral("vouAcctCode"), row), code);
}

// A new line on an account picked from the account list, with its amounts.
void addLine(VoucherRecordController* editor, const QString& code, const QString& debit, const QString& credit)
{
    click(editor, "btnAddDetail");
    auto* view = control<platform::TableView>(editor, "detailsTableView");
    const int row = view->numberOfRows() - 1;
    pickAccount(editor, row, code);
    typeCell(editor, row, QStringLiteral("vouDebit"), debit);
    typeCell(editor, row, QStringLiteral("vouCredit"), credit);
}

// A new amount line of an invoice or a cash voucher: its account and its share.
void addAmountLine(VoucherRecordController* editor, const QString& code, const QString& amount)
{
    click(editor, "btnAddDetail");
    auto* view = control<platform::TableView>(editor, "detailsTableView");
    const int row = view->numberOfRows() - 1;
    pickAccount(editor, row, code);
    typeCell(editor, row, QStringLiteral("vouAmount"), amount);
}

// The text a report's row of the account shows under `key`; empty without the row.
QString figureOf(AcctOverviewController* report, const QString& code, const QString& key)
{
    const int row = rowShowing(report->acctOutlineView, QStringLiteral("acctCode"), code);
    return row < 0 ? QString() : report->acctOutlineView->stringValue(key, row);
}

// Chooses the item whose data (or else title) is `value` in a pop-up, as
// the user picks it from the keyboard: the item's title typed on the pop-up.
void pick(QComboBox* menu, const QString& value)
{
    ASSERT_TRUE(menu);
    int index = menu->findData(value);
    if (index < 0)
        index = menu->findText(value);
    ASSERT_GE(index, 0) << value.toStdString();
    if (menu->currentIndex() == index)
        return;
    menu->setFocus();
    useractions::type(menu, menu->itemText(index));
    settle(50);
    ASSERT_EQ(menu->currentIndex(), index) << "typing " << menu->itemText(index).toStdString() << " chose "
                                           << menu->currentText().toStdString();
}

// A date typed into a date field over what it shows.
void typeDate(QDateEdit* field, const QDate& date)
{
    ASSERT_TRUE(field);
    field->setFocus();
    field->selectAll();
    useractions::type(field, date.toString(field->displayFormat()));
    settle(50);
    ASSERT_EQ(field->date(), date);
}

// Clicks the tab so titled.
void showTab(QTabWidget* tabs, const QString& label)
{
    for (int index = 0; index < tabs->count(); ++index)
        if (tabs->tabText(index).remove(QLatin1Char('&')) == label) {
            const QRect tab = tabs->tabBar()->tabRect(index);
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tab.center());
            settle();
            ASSERT_EQ(tabs->currentIndex(), index) << label.toStdString();
            return;
        }
    FAIL() << "no tab " << label.toStdString();
}

// A new voucher of the journal list's period, from its New button.
template <typename Editor = VoucherRecordController>
Editor* newFrom(JournalListController* list)
{
    const QList<WindowController*> before = WindowRegistry::windows();
    click(list, "btnNew");
    for (WindowController* window : WindowRegistry::windows())
        if (!before.contains(window))
            return qobject_cast<Editor*>(window);
    return nullptr;
}

QStringList shownRefNos(JournalListController* list)
{
    QStringList texts;
    for (int row = 0; row < list->tableListView->numberOfRows(); ++row)
        texts.append(list->tableListView->stringValue(QStringLiteral("vouRefNo"), row));
    return texts;
}

class FirstMonth : public RunningApplication {
protected:
    // An account as "title|parent|group|side|header or detail"; empty when gone.
    QString accountRow(const QString& code)
    {
        const Array rows = book().lookup(QStringLiteral("SELECT * FROM act_accounts WHERE `acctCode` = '%1'").arg(code))
                               .value_or(Array());
        if (rows.count() != 1)
            return QString();
        QStringList cells;
        for (const char* column : {"acctTitle", "acctParent", "acctGroup", "acctDebitCredit", "acctHeaderDetail"})
            cells.append(rows.recordAt(0).objectForKey(QLatin1String(column)).text());
        return cells.join(QLatin1Char('|'));
    }

    int count(const QString& sql)
    {
        const Array rows = book().lookup(sql).value_or(Array());
        if (rows.isEmpty())
            return -1;
        const Record row = rows.recordAt(0);
        return int(row.objectForKey(row.allKeys().value(0)).toInteger());
    }
};

TEST_P(FirstMonth, ABookkeepersFirstMonth)
{
    // First start: the book is there (the default one made from the template
    // on SQLite) and the chart of accounts opens on it.
    ASSERT_TRUE(start());
    settle();
    if (onSQLite()) {
        EXPECT_TRUE(QFileInfo::exists(defaultBookPath()));
    }
    EXPECT_EQ(OpenBook::currentConnection().value(SettingKeys::databaseDriver).toString(), QLatin1String(GetParam()));
    EXPECT_TRUE(WindowRegistry::titles().contains(QStringLiteral("Chart of Accounts")))
        << WindowRegistry::titles().join(", ").toStdString();

    // Every item of the menus is enabled, and each that launches a window
    // opens one.
    QStringList disabled;
    for (QAction* item : ApplicationMenus::instance().actions()) {
        if (!item->isEnabled()) {
            disabled.append(item->objectName());
            continue;
        }
        if (!item->property("action").toString().startsWith(QLatin1String("launch")))
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        const QList<WindowController*> before = WindowRegistry::windows();
        item->trigger();
        settle(100);
        QList<WindowController*> opened;
        for (WindowController* window : WindowRegistry::windows())
            if (!before.contains(window))
                opened.append(window);
        EXPECT_EQ(opened.size(), 1) << WindowRegistry::titles().join(", ").toStdString();
        for (WindowController* window : opened) {
            EXPECT_TRUE(window->window()->isVisible()) << window->title().toStdString();
            window->close();
        }
        settle(50);
    }

    EXPECT_EQ(disabled, QStringList());

    // Chart of accounts: a new account under the Expenses header, from the
    // header's own window.
    auto* chart = frontmost<ChartOfAccountsController>();
    ASSERT_TRUE(chart);
    chart->window()->show();
    settle(50);
    doubleClickRow(chart->acctOutlineView, rowShowing(chart->acctOutlineView, QStringLiteral("acctCode"), QStringLiteral("5000")));
    auto* expenses = frontmost<AccountRecordController>();
    ASSERT_TRUE(expenses);
    click(expenses, "btnNew");
    ASSERT_TRUE(sheetOn(expenses));
    typeInSheet(expenses, "acctCode", QStringLiteral("5600"));
    typeInSheet(expenses, "acctTitle", QStringLiteral("Insurance"));
    clickInSheet(expenses, "btnAccSheetSave");
    EXPECT_FALSE(sheetOn(expenses));
    EXPECT_EQ(accountRow(QStringLiteral("5600")), QStringLiteral("Insurance|5000|Profit and Loss|Debit|Detail"));

    // Its title changed; then a code already in use, refused in the sheet.
    clickRow(expenses->acctOutlineView, rowShowing(expenses->acctOutlineView, QStringLiteral("acctCode"), QStringLiteral("5600")));
    ASSERT_FALSE(sheetOn(expenses));
    click(expenses, "btnModify");
    typeInSheet(expenses, "acctTitle", QStringLiteral("Insurance Premiums"));
    clickInSheet(expenses, "btnAccSheetSave");
    EXPECT_FALSE(sheetOn(expenses));
    EXPECT_EQ(accountRow(QStringLiteral("5600")), QStringLiteral("Insurance Premiums|5000|Profit and Loss|Debit|Detail"));
    clickRow(expenses->acctOutlineView, rowShowing(expenses->acctOutlineView, QStringLiteral("acctCode"), QStringLiteral("5600")));
    ASSERT_FALSE(sheetOn(expenses));
    click(expenses, "btnModify");
    typeInSheet(expenses, "acctCode", QStringLiteral("5100"));
    clickInSheet(expenses, "btnAccSheetSave");
    ASSERT_TRUE(sheetOn(expenses));
    EXPECT_EQ(sheetControl<QLabel>(expenses, "accSheetMessage")->text(),
              QStringLiteral("Account Code already exists in the database."));
    {
        platform::TestResponder<platform::Alert> dropChange({platform::Alert::SecondButton});
        clickInSheet(expenses, "btnAccSheetCancel");
        ASSERT_EQ(dropChange.shown().size(), 1);
        EXPECT_EQ(dropChange.shown().at(0).buttons, (QStringList{"Cancel", "Don't Save"}));
    }
    EXPECT_FALSE(sheetOn(expenses));
    EXPECT_EQ(accountRow(QStringLiteral("5600")), QStringLiteral("Insurance Premiums|5000|Profit and Loss|Debit|Detail"));

    // A used account's new code follows into the voucher lines on it.
    const int linesOnRent = count(QStringLiteral("SELECT COUNT(*) FROM act_v_details WHERE `vouAcctCode` = '5100'"));
    ASSERT_GT(linesOnRent, 0);
    clickRow(expenses->acctOutlineView, rowShowing(expenses->acctOutlineView, QStringLiteral("acctCode"), QStringLiteral("5100")));
    ASSERT_FALSE(sheetOn(expenses));
    click(expenses, "btnModify");
    typeInSheet(expenses, "acctCode", QStringLiteral("5150"));
    {
        platform::TestResponder<platform::Alert> confirm({platform::Alert::FirstButton});
        clickInSheet(expenses, "btnAccSheetSave");
        ASSERT_EQ(confirm.shown().size(), 1);
        EXPECT_EQ(confirm.shown().at(0).messageText, QStringLiteral("Confirm Save?"));
    }
    EXPECT_FALSE(sheetOn(expenses));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_v_details WHERE `vouAcctCode` = '5100'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_v_details WHERE `vouAcctCode` = '5150'")), linesOnRent);
    EXPECT_EQ(accountRow(QStringLiteral("5150")), QStringLiteral("Rent|5000|Profit and Loss|Debit|Detail"));
    expenses->close();
    settle(50);

    // A general voucher from its journal list: refused while unbalanced,
    // saved once balanced, listed at once.
    choose("actionGeneralVouchers");
    auto* journal = frontmost<JournalListController>();
    ASSERT_TRUE(journal);
    const QStringList listedBefore = shownRefNos(journal);
    click(journal, "btnNew");
    auto* editor = frontmost<VoucherRecordController>();
    ASSERT_TRUE(editor);
    type(editor, "vouTransDay", QStringLiteral("20"));
    type(editor, "vouDescription", QStringLiteral("Owner's capital paid in"));
    addLine(editor, QStringLiteral("1120"), QStringLiteral("5000"),
            QStringLiteral("0"));
    addLine(editor, QStringLiteral("3100"), QStringLiteral("0"),
            QStringLiteral("4000"));
    EXPECT_FALSE(control<QPushButton>(editor, "btnSave")->isEnabled());
    EXPECT_EQ(editor->validateVoucher(), 8);
    typeCell(editor, 1, QStringLiteral("vouCredit"), QStringLiteral("5000"));
    click(editor, "btnSave");
    EXPECT_FALSE(WindowRegistry::windows().contains(editor));
    const Array saved = book().lookup(QStringLiteral(
        "SELECT `vouKey`, `vouRefNo` FROM act_vouchers WHERE `vouDescription` = 'Owner''s capital paid in'")).value_or(Array());
    ASSERT_EQ(saved.count(), 1);
    const QString refNo = saved.recordAt(0).objectForKey(QStringLiteral("vouRefNo")).toString();
    EXPECT_TRUE(refNo.startsWith(QLatin1String("G2403/"))) << refNo.toStdString();
    QStringList listed = shownRefNos(journal);
    EXPECT_EQ(listed.size(), listedBefore.size() + 1);
    ASSERT_TRUE(listed.contains(refNo)) << listed.join(", ").toStdString();

    // The trial balance of March, open while the voucher is changed.
    choose("actionTrialBalance");
    auto* trial = frontmost<TrialBalanceController>();
    ASSERT_TRUE(trial);
    settle();
    const auto creditOf = [trial](const QString& code) {
        for (int row = 0; row < trial->acctOutlineView->numberOfRows(); ++row)
            if (trial->acctOutlineView->itemAtRow(row)->objectForKey(QStringLiteral("acctCode")).toString() == code)
                return Decimal::fromString(trial->acctOutlineView->stringValue(QStringLiteral("acctCredit"), row)
                                               .remove(QLatin1Char(',')));
        return Decimal::notANumber();
    };
    const Decimal equityBefore = creditOf(QStringLiteral("3000"));

    // The ledger of the bank account, opened from the trial balance by a
    // double click on its row, and the balance sheet, open too.
    click(trial, "btnExpandAll");
    QList<WindowController*> before = WindowRegistry::windows();
    doubleClickRow(trial->acctOutlineView, rowShowing(trial->acctOutlineView, QStringLiteral("acctCode"), QStringLiteral("1120")));
    QPointer<LedgerRecordController> ledger = openedSince<LedgerRecordController>(before);
    ASSERT_TRUE(ledger);
    settle();
    EXPECT_TRUE(ledger->title().startsWith(QLatin1String("Acct 1120 (202403)"))) << ledger->title().toStdString();
    auto* ledgerLines = control<platform::TableView>(ledger, "transactionsTableView");
    ASSERT_TRUE(ledgerLines);
    const auto ledgerDebitOf = [ledgerLines](const QString& reference) {
        const int row = rowShowing(ledgerLines, QStringLiteral("vouRefNo"), reference);
        return row < 0 ? QString() : ledgerLines->stringValue(QStringLiteral("vouDebit"), row);
    };
    EXPECT_EQ(ledgerDebitOf(refNo), QStringLiteral("5,000.00"));
    const Decimal bankDebitBefore = shownAmount(figureOf(ledger, QStringLiteral("1120"), QStringLiteral("acctDebit")));
    before = WindowRegistry::windows();
    choose("actionBalanceSheet");
    QPointer<BalSheetProfLossController> balanceSheet = openedSince<BalSheetProfLossController>(before);
    ASSERT_TRUE(balanceSheet);
    settle();
    const Decimal assetsBefore = shownAmount(figureOf(balanceSheet, QStringLiteral("1000"), QStringLiteral("acctClosingBalance")));
    ASSERT_FALSE(assetsBefore.isNaN());

    // Reopened from the list by a double click, one amount changed on both
    // sides, saved again.
    journal->window()->show();
    settle(50);
    int shownColumn = 0;
    useractions::doubleClickCell(dynamic_cast<QAbstractItemView*>(journal->tableListView), shownColumn, int(listed.indexOf(refNo)));
    settle();
    editor = frontmost<VoucherRecordController>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), QStringLiteral("General Voucher ") + refNo);
    typeCell(editor, 0, QStringLiteral("vouDebit"), QStringLiteral("6000"));
    typeCell(editor, 1, QStringLiteral("vouCredit"), QStringLiteral("6000"));
    click(editor, "btnSave");
    EXPECT_FALSE(WindowRegistry::windows().contains(editor));
    // The trial balance, the ledger and the balance sheet follow without
    // being opened again.
    EXPECT_EQ(creditOf(QStringLiteral("3000")).toString(), (equityBefore + Decimal::fromString(u"1000")).toString());
    EXPECT_EQ(ledgerDebitOf(refNo), QStringLiteral("6,000.00"));
    EXPECT_EQ(shownAmount(figureOf(ledger, QStringLiteral("1120"), QStringLiteral("acctDebit"))).toString(),
              (bankDebitBefore + Decimal::fromString(u"1000")).toString());
    EXPECT_EQ(shownAmount(figureOf(balanceSheet, QStringLiteral("1000"), QStringLiteral("acctClosingBalance"))).toString(),
              (assetsBefore + Decimal::fromString(u"1000")).toString());
    for (WindowController* report : std::initializer_list<WindowController*>{ledger, balanceSheet, trial})
        report->close();
    settle(50);
    const Value key = saved.recordAt(0).objectForKey(QStringLiteral("vouKey"));
    EXPECT_EQ(storedLines(key), (QStringList{"1120 6000 0", "3100 0 6000"}));
    const Array resaved = book().lookup(
        QStringLiteral("SELECT `vouStatus` FROM act_vouchers WHERE `vouKey` = %1").arg(quoted(key))).value_or(Array());
    ASSERT_EQ(resaved.count(), 1);
    EXPECT_EQ(resaved.recordAt(0).objectForKey(QStringLiteral("vouStatus")).toString(), QStringLiteral("Modified"));

    // The aging report as at the end of March, open while the invoice is
    // entered.
    choose("actionAgingReport");
    auto* aging = frontmost<AgingReportController>();
    ASSERT_TRUE(aging);
    if (!sheetOn(aging))
        click(aging, "btnOptions");
    ASSERT_TRUE(sheetOn(aging));
    pick(sheetControl<QComboBox>(aging, "acctSheetCurrency"), QStringLiteral("USD"));
    typeDate(sheetControl<QDateEdit>(aging, "acctSheetAsAtDate"), QDate(2024, 3, 31));
    clickInSheet(aging, "btnAcctSheetOK");
    settle();
    // A debtor's total due as its row shows it; not a number without the row.
    const auto dueOf = [aging](const QString& code) {
        const int row = rowShowing(aging->tableListView, QStringLiteral("acctCode"), code);
        return row < 0 ? Decimal::notANumber() : shownAmount(aging->tableListView->stringValue(QStringLiteral("sumDue"), row));
    };
    const Decimal dueBefore = dueOf(QStringLiteral("1210"));
    ASSERT_FALSE(dueBefore.isNaN()) << "no row of 1210 in the aging report";

    // Receivables: an invoice with the company's tax for a debtor, its lines
    // making the total with the tax.
    choose("actionReceivables");
    auto* receivables = frontmost<JournalListController>();
    ASSERT_TRUE(receivables);
    ASSERT_EQ(receivables->journalType(), QStringLiteral("AR"));
    auto* invoice = newFrom<ServiceRecordController>(receivables);
    ASSERT_TRUE(invoice);
    type(invoice, "vouTransDay", QStringLiteral("22"));
    // The debtor from the picker that typing its code brings up.
    {
        QLineEdit* debtor = control(invoice, "vouArapCode");
        ASSERT_TRUE(debtor);
        debtor->setFocus();
        // Through the window system, as keys arrive from the keyboard: the
        // keys after the first reach the field past the picker shown.
        for (const char key : {'1', '2', '1', '0'}) {
            QTest::keyClick(invoice->window()->windowHandle(), key);
            settle(20);
        }
        EXPECT_EQ(debtor->text(), QStringLiteral("1210"));
        settle(100);
        ASSERT_TRUE(invoice->customPopover());
        QWidget* picker = invoice->customPopover()->contentView();
        ASSERT_TRUE(picker && picker->isVisible());
        auto* debtors = picker->findChild<platform::OutlineView*>();
        ASSERT_TRUE(debtors);
        doubleClickRow(debtors, rowShowing(debtors, QStringLiteral("acctCode"), QStringLiteral("1210")));
        EXPECT_FALSE(invoice->customPopover());
        EXPECT_EQ(debtor->text(), QStringLiteral("1210"));
    }
    type(invoice, "vouPayorPayee", QStringLiteral("Acme Retail Ltd"));
    type(invoice, "vouInvoiceNo", QStringLiteral("INV-0322"));
    type(invoice, "vouDescription", QStringLiteral("Shelving for the shop"));
    type(invoice, "vouAmt", QStringLiteral("1000"));
    EXPECT_EQ(control(invoice, "vouAmtTax")->text(), QStringLiteral("70.00"));
    EXPECT_EQ(control(invoice, "vouAmount")->text(), QStringLiteral("1,070.00"));
    addAmountLine(invoice, QStringLiteral("4100"), QStringLiteral("1000"));
    addAmountLine(invoice, QStringLiteral("2200"), QStringLiteral("70"));
    click(invoice, "btnSave");
    EXPECT_FALSE(WindowRegistry::windows().contains(invoice));
    const Array invoiced = book().lookup(QStringLiteral("SELECT `vouKey`, `vouRefNo` FROM act_vouchers WHERE "
                                                        "`vouDescription` = 'Shelving for the shop'"))
                               .value_or(Array());
    ASSERT_EQ(invoiced.count(), 1);
    EXPECT_EQ(storedLines(invoiced.recordAt(0).objectForKey(QStringLiteral("vouKey"))),
              (QStringList{"1210 1070 0", "4100 0 1000", "2200 0 70"}));
    const Value invoiceKey = invoiced.recordAt(0).objectForKey(QStringLiteral("vouKey"));
    const QString invoiceRefNo = invoiced.recordAt(0).objectForKey(QStringLiteral("vouRefNo")).toString();
    EXPECT_TRUE(shownRefNos(receivables).contains(invoiceRefNo));
    // The open invoice reaches the aging report at once.
    EXPECT_EQ(dueOf(QStringLiteral("1210")).toString(), (dueBefore + Decimal::fromString(u"1070")).toString());

    // The statement of the debtor's account in dollars as at the end of
    // March, open while the receipt is entered.
    choose("actionStatementOfAcct");
    QPointer<StatementOfAcctController> statement = frontmost<StatementOfAcctController>();
    ASSERT_TRUE(statement);
    if (!sheetOn(statement))
        click(statement, "btnAccount");
    ASSERT_TRUE(sheetOn(statement));
    typeInSheet(statement, "acctSheetAcctCode", QStringLiteral("1210"));
    pick(sheetControl<QComboBox>(statement, "acctSheetCurrency"), QStringLiteral("USD"));
    typeDate(sheetControl<QDateEdit>(statement, "acctSheetAsAtDate"), QDate(2024, 3, 31));
    clickInSheet(statement, "btnAcctSheetOK");
    settle();
    EXPECT_FALSE(sheetOn(statement));
    const auto dueOnStatement = [statement](const QString& reference) {
        const int row = rowShowing(statement->tableListView, QStringLiteral("vouRefNo"), reference);
        return row < 0 ? QString() : statement->tableListView->stringValue(QStringLiteral("vouAmtNetDue"), row);
    };
    EXPECT_EQ(dueOnStatement(invoiceRefNo), QStringLiteral("1,070.00"));
    const Decimal statementDueBefore = shownAmount(statement->parts().agTotalDue->text());

    // A receipt of part of the invoice, from the invoice reopened from its
    // list: New Receipt asks for the month, the receipt lists this invoice
    // alone, and 500.00 with its tax of 35.00 is applied.
    before = WindowRegistry::windows();
    doubleClickRow(receivables->tableListView, int(shownRefNos(receivables).indexOf(invoiceRefNo)));
    QPointer<ServiceRecordController> billed = openedSince<ServiceRecordController>(before);
    ASSERT_TRUE(billed);
    EXPECT_EQ(control<QPushButton>(billed, "btnNewPayment")->text(), QStringLiteral("New Receipt"));
    click(billed, "btnNewPayment");
    ASSERT_TRUE(billed->paymentPeriodSheet());
    ASSERT_EQ(sheetOn(billed), billed->paymentPeriodSheet());
    EXPECT_EQ(sheetControl(billed, "paymentSheetYear")->text(), QStringLiteral("2024"));
    EXPECT_EQ(sheetControl<QComboBox>(billed, "paymentSheetMonth")->currentText(), QStringLiteral("03"));
    before = WindowRegistry::windows();
    clickInSheet(billed, "btnPaymentSheetOK");
    settle();
    EXPECT_FALSE(sheetOn(billed));
    QPointer<PaymentRecordController> receipt = openedSince<PaymentRecordController>(before);
    ASSERT_TRUE(receipt);
    EXPECT_TRUE(control<QRadioButton>(receipt, "vouReceipt")->isChecked());
    auto* openItems = control<platform::TableView>(receipt, "detailsTableView");
    ASSERT_EQ(openItems->numberOfRows(), 1);
    EXPECT_EQ(openItems->stringValue(QStringLiteral("vouRefNo"), 0), invoiceRefNo);
    type(receipt, "vouTransDay", QStringLiteral("25"));
    type(receipt, "vouDescription", QStringLiteral("Part payment for the shelving"));
    typeCell(receipt, 0, QStringLiteral("vouAppAmt"), QStringLiteral("500"));
    typeCell(receipt, 0, QStringLiteral("vouAppAmtTax"), QStringLiteral("35"));
    type(receipt, "vouPaidAmtIn", QStringLiteral("535"));
    pick(control<QComboBox>(receipt, "vouAcctTitleIn"), QStringLiteral("1120"));
    EXPECT_EQ(control(receipt, "vouUnallocAmt")->text(), QStringLiteral("0.00"));
    click(receipt, "btnSave");
    EXPECT_FALSE(receipt) << "the receipt's window stayed: " << control<QLabel>(receipt, "message")->text().toStdString();
    const Array applied = book().lookup(QStringLiteral("SELECT v.`vouRefNo`, p.`vouAppAmt`, p.`vouAppAmtTax` FROM act_payments p "
                                                       "JOIN act_vouchers v ON v.`vouKey` = p.`vouKey` WHERE p.`vouInvoiceKey` = %1")
                                            .arg(quoted(invoiceKey)))
                              .value_or(Array());
    ASSERT_EQ(applied.count(), 1);
    const QString receiptRefNo = applied.recordAt(0).objectForKey(QStringLiteral("vouRefNo")).toString();
    EXPECT_TRUE(receiptRefNo.startsWith(QLatin1String("R2403/"))) << receiptRefNo.toStdString();
    EXPECT_EQ(applied.recordAt(0).objectForKey(QStringLiteral("vouAppAmt")).toDecimal().toString(), QStringLiteral("500"));
    EXPECT_EQ(applied.recordAt(0).objectForKey(QStringLiteral("vouAppAmtTax")).toDecimal().toString(), QStringLiteral("35"));
    // The open rest, 535.00, in the aging report and on the statement at once.
    EXPECT_EQ(dueOf(QStringLiteral("1210")).toString(), (dueBefore + Decimal::fromString(u"535")).toString());
    EXPECT_EQ(dueOnStatement(invoiceRefNo), QStringLiteral("535.00"));
    EXPECT_EQ(shownAmount(statement->parts().agTotalDue->text()).toString(),
              (statementDueBefore - Decimal::fromString(u"535")).toString());

    // The invoice's payment history shows the receipt and what is still due.
    click(billed, "txtPaymentHistory");
    PaymentHistoryController* history = billed->paymentHistory();
    ASSERT_TRUE(history);
    EXPECT_EQ(sheetOn(billed), history->window());
    auto* receipts = history->window()->findChild<platform::TableView*>(QStringLiteral("detailsTableView"));
    ASSERT_TRUE(receipts);
    ASSERT_EQ(receipts->numberOfRows(), 1);
    EXPECT_EQ(receipts->stringValue(QStringLiteral("vouRefNo"), 0), receiptRefNo);
    // Applied amounts show against the invoice, in parentheses.
    EXPECT_EQ(receipts->stringValue(QStringLiteral("vouAmount"), 0), QStringLiteral("(535.00)"));
    EXPECT_EQ(history->window()->findChild<QLineEdit*>(QStringLiteral("vouAmtTotalDue"))->text(), QStringLiteral("535.00"));
    clickInSheet(billed, "btnClose");
    EXPECT_FALSE(sheetOn(billed));

    // The invoice cannot be deleted while the receipt is applied to it.
    click(billed, "btnDelete");
    answerBox(billed, QStringLiteral("Delete"));
    ASSERT_TRUE(billed);
    EXPECT_EQ(control<QLabel>(billed, "message")->text(),
              QStringLiteral("This voucher has payments associated with it. Unable to delete."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_vouchers WHERE `vouKey` = %1").arg(quoted(invoiceKey))), 1);

    // The invoice as its customer gets it, printed to PDF.
    before = WindowRegistry::windows();
    click(billed, "btnShowInvoice");
    QPointer<PrintViewController> document = openedSince<PrintViewController>(before);
    ASSERT_TRUE(document);
    {
        quor::test::TempDir printed;
        const QString page = quor::test::printedText(printed.filePath(QStringLiteral("invoice.pdf")),
                                                     [&] { click(document, "btnPrint"); });
        for (const QString& shown : {QStringLiteral("Customer Invoice"), QStringLiteral("INV-0322"), QStringLiteral("Acme Retail Ltd"),
                                     QStringLiteral("1,000.00"), QStringLiteral("70.00"), QStringLiteral("1,070.00")})
            EXPECT_TRUE(page.contains(shown)) << shown.toStdString() << " not in\n" << page.toStdString();
        // The customer's name heads the address once.
        EXPECT_EQ(page.count(QStringLiteral("Acme Retail Ltd")), 1) << page.toStdString();
    }
    for (WindowController* window : std::initializer_list<WindowController*>{document, billed, statement, receivables, aging})
        window->close();
    settle(50);

    // The journal list prints to PDF under its title with its vouchers.
    {
        quor::test::TempDir printed;
        const QString pdf = printed.filePath(QStringLiteral("journal.pdf"));
        platform::TestResponder<platform::PrintPanel> printer([&](platform::PrintPanel& panel) {
            panel.printToPdfFile(pdf);
            return int(platform::PrintPanel::OK);
        });
        click(journal, "btnPrint");
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished());
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(page.contains(QStringLiteral("General Vouchers for the Period 202403"))) << page.toStdString();
        EXPECT_TRUE(page.contains(refNo)) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Owner's capital paid in"))) << page.toStdString();
    }

    // Cash: a disbursement from the operating bank account with two amount
    // lines.
    choose("actionCashDisbursements");
    auto* disbursements = frontmost<JournalListController>();
    ASSERT_TRUE(disbursements);
    ASSERT_EQ(disbursements->journalType(), QStringLiteral("CP"));
    auto* cash = newFrom(disbursements);
    ASSERT_TRUE(cash);
    type(cash, "vouTransDay", QStringLiteral("21"));
    type(cash, "vouPayorPayee", QStringLiteral("City Power and Light"));
    type(cash, "vouDescription", QStringLiteral("Power and paper"));
    pick(control<QComboBox>(cash, "vouCheckAcctTitle"), QStringLiteral("1120"));
    type(cash, "vouAmount", QStringLiteral("300"));
    addAmountLine(cash, QStringLiteral("5200"), QStringLiteral("200"));
    addAmountLine(cash, QStringLiteral("5300"), QStringLiteral("100"));
    click(cash, "btnSave");
    EXPECT_FALSE(WindowRegistry::windows().contains(cash));
    const Array paid = book().lookup(QStringLiteral("SELECT `vouKey`, `vouRefNo` FROM act_vouchers WHERE "
                                                    "`vouDescription` = 'Power and paper'"))
                           .value_or(Array());
    ASSERT_EQ(paid.count(), 1);
    EXPECT_TRUE(paid.recordAt(0).objectForKey(QStringLiteral("vouRefNo")).toString().startsWith(QLatin1String("P2403/")));
    EXPECT_EQ(storedLines(paid.recordAt(0).objectForKey(QStringLiteral("vouKey"))),
              (QStringList{"5200 200 0", "5300 100 0", "1120 0 300"}));
    EXPECT_TRUE(shownRefNos(disbursements).contains(paid.recordAt(0).objectForKey(QStringLiteral("vouRefNo")).toString()));
    disbursements->close();
    settle(50);

    // Repeat: a monthly voucher three times, in three months; deleting the
    // series from its first voucher removes all three.
    auto* monthly = newFrom(journal);
    ASSERT_TRUE(monthly);
    type(monthly, "vouTransDay", QStringLiteral("25"));
    type(monthly, "vouDescription", QStringLiteral("Monthly insurance"));
    addLine(monthly, QStringLiteral("5600"), QStringLiteral("80"), QStringLiteral("0"));
    addLine(monthly, QStringLiteral("1120"), QStringLiteral("0"), QStringLiteral("80"));
    {
        auto* frequency = control<QComboBox>(monthly, "vouRepeatFreqMenu");
        ASSERT_TRUE(frequency);
        pick(frequency, frequency->itemText(frequency->count() - 1)); // "Edit..."
        settle(100);
        QWidget* panel = monthly->window()->findChild<QWidget*>(QStringLiteral("repeatPanel"));
        ASSERT_TRUE(panel && panel->isVisible());
        pick(panel->findChild<QComboBox*>(QStringLiteral("repeatFreqMenu")), QStringLiteral("Monthly"));
        for (const auto& [field, text] : {std::pair{"repeatIntervalField", "1"}, std::pair{"repeatCountField", "3"}}) {
            auto* edit = panel->findChild<QLineEdit*>(QLatin1String(field));
            edit->selectAll();
            useractions::type(edit, QLatin1String(text));
        }
        useractions::click(panel->findChild<QPushButton*>(QStringLiteral("btnRepeatOKButton")));
        settle(100);
    }
    click(monthly, "btnSave");
    EXPECT_FALSE(WindowRegistry::windows().contains(monthly));
    const QString series = QStringLiteral("SELECT `vouRefNo` FROM act_vouchers WHERE `vouDescription` = 'Monthly insurance' "
                                          "ORDER BY `vouTransDate`");
    QStringList seriesRefNos;
    for (const Value& row : book().lookup(series).value_or(Array()))
        seriesRefNos.append(row.record().objectForKey(QStringLiteral("vouRefNo")).toString().left(6));
    EXPECT_EQ(seriesRefNos, (QStringList{"G2403/", "G2404/", "G2405/"}));
    listed = shownRefNos(journal);
    ASSERT_EQ(listed.size(), listedBefore.size() + 2);
    {
        const Array first = book().lookup(series).value_or(Array());
        ASSERT_FALSE(first.isEmpty());
        const QString firstRefNo = first.recordAt(0).objectForKey(QStringLiteral("vouRefNo")).toString();
        useractions::doubleClickCell(dynamic_cast<QAbstractItemView*>(journal->tableListView), shownColumn, int(listed.indexOf(firstRefNo)));
        settle();
        auto* head = frontmost<VoucherRecordController>();
        ASSERT_TRUE(head);
        click(head, "btnDelete");
        answerBox(head, QStringLiteral("Delete"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_vouchers WHERE `vouDescription` = 'Monthly insurance'")), 0);
    EXPECT_EQ(shownRefNos(journal).size(), listedBefore.size() + 1);

    // Print and export: the trial balance of March prints to PDF under its
    // title with its accounts and totals, and exports to CSV.
    before = WindowRegistry::windows();
    choose("actionTrialBalance");
    QPointer<TrialBalanceController> marchTrial = openedSince<TrialBalanceController>(before);
    ASSERT_TRUE(marchTrial);
    settle();
    {
        quor::test::TempDir folder;
        const QString page = quor::test::printedText(folder.filePath(QStringLiteral("trial.pdf")),
                                                     [&] { click(marchTrial, "btnPrint"); });
        EXPECT_TRUE(page.contains(QStringLiteral("Trial Balance for the Period 202403"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("1000\\s+Assets\\s")))) << page.toStdString();
        QStringList totals;
        for (const QLabel* total : {marchTrial->ttlOpeningDebit, marchTrial->ttlOpeningCredit, marchTrial->ttlDebit,
                                    marchTrial->ttlCredit, marchTrial->ttlClosingDebit, marchTrial->ttlClosingCredit})
            totals.append(QRegularExpression::escape(total->text()));
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Total\\s+") + totals.join(QStringLiteral("\\s+")))))
            << totals.join(QLatin1Char(' ')).toStdString() << " not in\n" << page.toStdString();
        // Field names and totals ticked in the save panel's options.
        QStringList ticked;
        {
            platform::TestResponder<platform::SavePanel> panels([&](platform::SavePanel& panel) {
                if (QWidget* options = panel.accessoryView())
                    for (const char* name : {"exportFieldNames", "exportTotals"})
                        if (auto* box = options->findChild<QCheckBox*>(QLatin1String(name))) {
                            if (!box->isChecked())
                                useractions::click(box);
                            if (box->isChecked())
                                ticked.append(QLatin1String(name));
                        }
                panel.setDirectory(folder.path());
                panel.setNameFieldStringValue(QStringLiteral("trial.csv"));
                return int(platform::SavePanel::OK);
            });
            click(marchTrial, "btnExport");
        }
        EXPECT_EQ(ticked, (QStringList{"exportFieldNames", "exportTotals"}));
        QFile exported(folder.filePath(QStringLiteral("trial.csv")));
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(exported.readAll());
        const QString expected = QStringLiteral(
            "\"Code\",\"Title\",\"Cost Centre\",\"Opening Debit\",\"Opening Credit\",\"Debit\",\"Credit\",\"Closing Debit\","
            "\"Closing Credit\"\n"
            "\"1000\",\"Assets\",\"ALL\",\"0.00\",\"0.00\",\"74,698.50\",\"18,185.00\",\"56,513.50\",\"0.00\"\n"
            "\"2000\",\"Liabilities\",\"ALL\",\"0.00\",\"0.00\",\"285.00\",\"748.50\",\"0.00\",\"463.50\"\n"
            "\"3000\",\"Equity\",\"ALL\",\"0.00\",\"0.00\",\"0.00\",\"56,000.00\",\"0.00\",\"56,000.00\"\n"
            "\"4000\",\"Income\",\"ALL\",\"0.00\",\"0.00\",\"0.00\",\"3,850.00\",\"0.00\",\"3,850.00\"\n"
            "\"5000\",\"Expenses\",\"ALL\",\"0.00\",\"0.00\",\"3,800.00\",\"0.00\",\"3,800.00\",\"0.00\"\n"
            "\"\",\"\",\"Total\",\"0.00\",\"0.00\",\"78,783.50\",\"78,783.50\",\"60,313.50\",\"60,313.50\"\n\n");
        EXPECT_EQ(csv.toStdString(), expected.toStdString());
    }
    marchTrial->close();
    settle(50);

    // The keyboard alone, through the window system.
    WindowSystemKeyboard keyboard;
    enterVouchersWithTheKeyboardAlone(keyboard, book());

    // Close the month from the periods tab: an open editor of a voucher of
    // March locks, a new March voucher being entered cannot be saved and the
    // list offers no new one; re-opened, the editor unlocks.
    listed = shownRefNos(journal);
    useractions::doubleClickCell(dynamic_cast<QAbstractItemView*>(journal->tableListView), shownColumn, int(listed.indexOf(refNo)));
    settle();
    auto* march = frontmost<VoucherRecordController>();
    ASSERT_TRUE(march);
    EXPECT_FALSE(march->periodIsClosed());
    auto* refused = newFrom(journal);
    ASSERT_TRUE(refused);
    type(refused, "vouTransDay", QStringLiteral("28"));
    addLine(refused, QStringLiteral("5200"), QStringLiteral("10"), QStringLiteral("0"));
    addLine(refused, QStringLiteral("1120"), QStringLiteral("0"),
            QStringLiteral("10"));
    EXPECT_TRUE(control<QPushButton>(refused, "btnSave")->isEnabled());
    choose("actionPreferences");
    auto* preferences = frontmost<Preferences>();
    ASSERT_TRUE(preferences);
    auto* tabs = preferences->window()->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    showTab(tabs, QStringLiteral("Financial Periods"));
    StatusListController* periods = preferences->statusListController();
    const auto runPeriodJob = [&](int year, int month, QPushButton* button, const QString& done) {
        int row = -1;
        for (int index = 0; index < periods->records().count(); ++index) {
            const Record each = periods->records().recordAt(index);
            if (each.objectForKey(QStringLiteral("logYear")).toInteger() == year &&
                each.objectForKey(QStringLiteral("logMonth")).toInteger() == month)
                row = index;
        }
        ASSERT_GE(row, 0) << year << "/" << month << " among " << periods->records().count() << " months from "
                          << periods->records().recordAt(0).objectForKey(QStringLiteral("logYear")).toString().toStdString();
        useractions::clickCell(periods->tableListView, 0, row);
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        useractions::click(button);
        settle(50);
        QPushButton* ok = preferences->window()->findChild<QPushButton*>(QStringLiteral("btnPeriodSheetOK"));
        ASSERT_TRUE(ok && ok->isVisible());
        useractions::click(ok);
        periods->waitUntilJobsAreFinished();
        settle();
        EXPECT_EQ(periods->message->text(), done);
    };
    runPeriodJob(2024, 3, periods->btnCloseAccount, QStringLiteral("Account closing completed."));
    EXPECT_TRUE(march->periodIsClosed());
    EXPECT_FALSE(control<QPushButton>(march, "btnSave")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(march, "btnDelete")->isEnabled());
    EXPECT_TRUE(control(march, "vouDescription")->isReadOnly());
    EXPECT_FALSE(control<QPushButton>(journal, "btnNew")->isEnabled());
    EXPECT_TRUE(refused->periodIsClosed());
    EXPECT_FALSE(control<QPushButton>(refused, "btnSave")->isEnabled());
    refused->close();
    settle(50);
    if (WindowRegistry::windows().contains(refused))
        answerBox(refused, QStringLiteral("Don't Save"));
    EXPECT_FALSE(WindowRegistry::windows().contains(refused));
    runPeriodJob(2024, 3, periods->btnReopenAccount, QStringLiteral("Account re-opening completed."));
    EXPECT_FALSE(march->periodIsClosed());
    EXPECT_TRUE(control<QPushButton>(march, "btnSave")->isEnabled());
    EXPECT_FALSE(control(march, "vouDescription")->isReadOnly());
    // Re-opened, the editor offers Save again and counts as changed: closing
    // it asks, and Don't Save leaves the voucher as stored.
    march->close();
    settle(50);
    answerBox(march, QStringLiteral("Don't Save"));
    EXPECT_FALSE(WindowRegistry::windows().contains(march));

    // Close the financial year: the company's year now ends with March (its
    // closing month, the first of the next year, typed on the company tab),
    // so March offers the year-end close; the retained-earnings voucher
    // appears and the profit-and-loss accounts start April at zero.
    showTab(tabs, QStringLiteral("Company"));
    type(preferences, "comFYClosingMonth", QStringLiteral("4"));
    click(preferences, "btnSave");
    EXPECT_EQ(count(QStringLiteral("SELECT `comFYClosingMonth` FROM act_company WHERE `comCode` = 'MAIN'")), 4);
    showTab(tabs, QStringLiteral("Financial Periods"));
    runPeriodJob(2024, 3, periods->btnCloseFinYear, QStringLiteral("Account closing completed."));
    EXPECT_EQ(rowTexts(book(), QStringLiteral("SELECT `vouRefNo`, `vouJournalType`, `vouDescription`, `vouStatus` FROM act_vouchers "
                                              "WHERE `vouType` = 'S' ORDER BY `vouRefNo`")),
              (QStringList{"S2403/0001 GE Auto transfer of P&L balances to Retained Earnings for period ending 2024/03 Closed",
                           "S2403/0002 GE Auto transfer of P&L balances to Retained Earnings for period ending 2024/03 Closed"}))
        << "one voucher for each cost centre with movement, ADMIN and SALES";
    QMap<QString, Decimal> balances;
    for (const Value& row :
         book().lookup(QStringLiteral("SELECT d.`vouAcctCode`, d.`vouDebit`, d.`vouCredit` "
                                      "FROM act_v_details d JOIN act_vouchers v ON v.`vouKey` = d.`vouKey` "
                                      "JOIN act_accounts a ON a.`acctCode` = d.`vouAcctCode` "
                                      "WHERE a.`acctGroup` = 'Profit and Loss' AND v.`vouYearMonth` <= '202403'"))
             .value_or(Array())) {
        const Record line = row.record();
        balances[line.objectForKey(QStringLiteral("vouAcctCode")).toString()] +=
            line.objectForKey(QStringLiteral("vouDebit")).toDecimal() - line.objectForKey(QStringLiteral("vouCredit")).toDecimal();
    }
    EXPECT_GE(balances.size(), 4);
    for (auto each = balances.cbegin(); each != balances.cend(); ++each)
        EXPECT_TRUE(each.value().isZero()) << each.key().toStdString() << " " << each.value().toString().toStdString();
    preferences->close();
    settle(50);

    copyToTheOtherBackEndsAndSwitch();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, FirstMonth, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
