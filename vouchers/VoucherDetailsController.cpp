#include "vouchers/VoucherDetailsController.h"

#include "accounts/AccountOutline.h"
#include "accounts/ChartOfAccountsDataSource.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CostCentreKeys.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"
#include "vouchers/VoucherRecordController.h"
#include "vouchers/VoucherStore.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace VoucherKeys;

namespace {

platform::NotificationCenter& center()
{
    return platform::NotificationCenter::defaultCenter();
}

} // namespace

VoucherDetailsController::VoucherDetailsController(VoucherRecordController* editor, QObject* parent)
    : QObject(parent), editor_(editor)
{
}

VoucherDetailsController::~VoucherDetailsController()
{
    center().removeObserver(this);
    customPopover_.reset();
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

VoucherDetailsController::Change VoucherDetailsController::changeOf(const platform::Notification& notification)
{
    const Record payload = notification.object.value<Record>();
    Change change;
    const Value before = payload.objectForKey(AccountNotifications::oldObject);
    const Value after = payload.objectForKey(AccountNotifications::newObject);
    if (before.isRecord())
        change.oldObject = before.record();
    if (after.isRecord())
        change.newObject = after.record();
    return change;
}

Record VoucherDetailsController::createObject() const
{
    return Record{
        {vouKey, QString()},
        {vouAcctCode, QString()},
        {vouAcctTitle, QString()},
        {vouDescription, QString()},
        {vouDebit, Decimal()},
        {vouCredit, Decimal()},
        {vouSequenceNo, 0},
        // A new line starts from the setting, never from the voucher's own centre.
        {vouCostCentre1, VoucherRecordController::defaultCostCentreForSeed(Record())},
        {vouCostCentre2, QString()},
        {vouCostCentre3, QString()},
    };
}

// 1. Observe account and cost-centre changes.
// 2. Read the level-1 cost centres once; they are the pop-up cells' items
//    while the window is open.
// 3. Serve the table, its amount columns through the window's formatter.
void VoucherDetailsController::awakeFromNib(platform::TableView* table, QLabel* noOfRowsText,
                                            std::shared_ptr<const platform::NumberFormatter> amountFormatter)
{
    table_ = table;
    noOfRowsText_ = noOfRowsText;
    center().addObserver(this, AccountNotifications::accountSaved,
                         [this](const platform::Notification& n) { handleAccountSavedNotification(n); });
    center().addObserver(this, AccountNotifications::costCentreSaved,
                         [this](const platform::Notification& n) { handleCostCentreSavedNotification(n); });
    costCentreArray_.clear();
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller()) {
        const std::optional<Array> rows = modeller->lookup(
            QStringLiteral("SELECT `code` FROM act_costcentre WHERE `centrelevel` = 1 ORDER BY `code`"));
        for (const Value& row : rows.value_or(Array()))
            costCentreArray_.append(row.record().objectForKey(CostCentreKeys::code).toString());
    }
    if (!table_)
        return;
    const auto numbers = std::make_shared<platform::NumberValueFormatter>(std::move(amountFormatter));
    for (const platform::TableColumn& column : table_->tableColumns()) {
        if (column.identifier == vouAcctCode)
            table_->setPicker(column.identifier, true);
        else if (column.identifier == vouCostCentre1)
            table_->setPopUpItems(column.identifier, costCentreArray_);
        else if (column.identifier == vouDebit || column.identifier == vouCredit ||
                 column.identifier == vouAmount)
            table_->setFormatter(column.identifier, numbers);
    }
    table_->setDelegate(this);
    table_->setDataSource(this);
    // The count follows the table's rows, whatever added or removed them.
    connect(table_->model(), &QAbstractItemModel::rowsInserted, this,
            &VoucherDetailsController::redisplayNoOfRowsText);
    connect(table_->model(), &QAbstractItemModel::rowsRemoved, this,
            &VoucherDetailsController::redisplayNoOfRowsText);
}

bool VoucherDetailsController::displayVoucherDetailsForTransaction(const Record& voucher, QString* error)
{
    const std::optional<Array> lines = getVoucherDetailsForTransaction(voucher, error);
    voucherDetails_ = lines.value_or(Array());
    if (table_)
        table_->reloadData();
    redisplayNoOfRowsText();
    return lines.has_value();
}

std::optional<Array> VoucherDetailsController::getVoucherDetailsForTransaction(const Record& voucher,
                                                                               QString* error)
{
    if (voucher.objectForKey(vouRefNo).toString().isEmpty())
        return Array();
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        *error = OpenBook::unreachableText();
        return std::nullopt;
    }
    return modeller->lookup(
        VoucherStore::linesQueryForKey(voucher.objectForKey(vouKey).toString(), modeller->databaseType()),
        error);
}

void VoucherDetailsController::redisplayNoOfRowsText()
{
    if (noOfRowsText_)
        noOfRowsText_->setText(platform::format(L("%d rows displayed"),
                                                {qint64(table_ ? table_->numberOfRows() : 0)}));
}

// --- Adding and removing -------------------------------------------------------

int VoucherDetailsController::appendLine()
{
    voucherDetails_.append(createObject());
    if (table_)
        table_->reloadData();
    return int(voucherDetails_.count()) - 1;
}

// The new line is edited at once, from its first editable cell (the account:
// its picker opens).
void VoucherDetailsController::addDetail()
{
    const int row = appendLine();
    linesDidChange();
    if (table_)
        table_->pickFirstEditableCell(row);
}

// The table edits the new line's first cell, as Tab reaches it: the account
// cell takes a typed code, and no picker opens. The line is no change of the
// voucher until something is typed into it, nor is its going again.
bool VoucherDetailsController::tableViewAddFirstRow(platform::TableView*)
{
    startedLine_ = voucherDetails_.recordAt(appendLine());
    return true;
}

void VoucherDetailsController::tableViewKeyboardDidLeave(platform::TableView*)
{
    const qsizetype row = untouchedStartedRow();
    startedLine_.reset();
    if (row < 0)
        return;
    voucherDetails_.removeAt(row);
    if (table_)
        table_->reloadData();
}

qsizetype VoucherDetailsController::untouchedStartedRow() const
{
    if (!startedLine_ || !startedLine_->isEqualToDictionary(createObject()))
        return -1;
    for (qsizetype row = 0; row < voucherDetails_.count(); ++row)
        if (voucherDetails_.recordAt(row) == *startedLine_)
            return row;
    return -1;
}

Array VoucherDetailsController::enteredDetails() const
{
    const qsizetype row = untouchedStartedRow();
    if (row < 0)
        return voucherDetails_;
    Array entered = voucherDetails_.clone();
    entered.removeAt(row);
    return entered;
}

void VoucherDetailsController::deleteDetail()
{
    const int row = table_ ? table_->selectedRow() : -1;
    if (row < 0 || row >= voucherDetails_.count())
        return;
    voucherDetails_.removeAt(row);
    table_->reloadData();
    linesDidChange();
}

void VoucherDetailsController::linesDidChange()
{
    if (editor_)
        editor_->fieldDidChange(nullptr);
}

// --- Cells -------------------------------------------------------------------------

int VoucherDetailsController::numberOfRowsInTableView(platform::TableView*)
{
    return int(voucherDetails_.count());
}

Value VoucherDetailsController::objectValueForTableColumn(platform::TableView*, const QString& identifier, int row)
{
    if (row < 0 || row >= voucherDetails_.count())
        return {};
    return voucherDetails_.recordAt(row).objectForKey(identifier);
}

// A change is judged on values: an amount typed again in another form (1.5
// for 1.50) is no change. A code the line does not take leaves its account
// as it was (an edit ended by a click elsewhere is not asked about first).
void VoucherDetailsController::setObjectValue(platform::TableView*, const Value& value, const QString& identifier,
                                              int row)
{
    if (row < 0 || row >= voucherDetails_.count())
        return;
    if (identifier == vouAcctCode) {
        takeTypedCode(row, value.toString());
        return;
    }
    Record line = voucherDetails_.recordAt(row);
    const Value old = line.objectForKey(identifier);
    line.setObject(value, identifier);
    if (old != value)
        linesDidChange();
}

// The code is taken as Return or Tab ends it, so that a refused code can
// open the picker instead.
bool VoucherDetailsController::textShouldEndEditing(platform::TableView*, const QString& identifier, int row,
                                                    const QString& text)
{
    return identifier != vouAcctCode || takeTypedCode(row, text);
}

void VoucherDetailsController::textWasRefused(platform::TableView*, const QString&, int,
                                              const QString& reason)
{
    if (editor_)
        editor_->showMessage(reason, false);
}

// 1. The line's own code again (blanks around it aside) is no change:
//    tabbing through a line moves on.
// 2. An empty code leaves the line without an account; the user tabbing
//    past is never held, and Save asks for the account.
// 3. Any other code is taken when exactly one detail account has it, with
//    that account's title; otherwise it is refused.
bool VoucherDetailsController::takeTypedCode(int row, const QString& typed)
{
    if (row < 0 || row >= voucherDetails_.count())
        return true;
    const QString code = typed.trimmed();
    if (code == voucherDetails_.recordAt(row).text(vouAcctCode))
        return true;
    if (code.isEmpty()) {
        setAccount(row, Record{{AccountKeys::acctCode, QString()}, {AccountKeys::acctTitle, QString()}});
        return true;
    }
    const std::optional<Record> account = accountWithCode(code);
    if (account)
        setAccount(row, *account);
    return account.has_value();
}

void VoucherDetailsController::setAccount(int row, const Record& account)
{
    Record line = voucherDetails_.recordAt(row);
    line.setObject(account.objectForKey(AccountKeys::acctCode), vouAcctCode);
    line.setObject(account.objectForKey(AccountKeys::acctTitle), vouAcctTitle);
    if (table_)
        table_->reloadData();
    linesDidChange();
}

// --- The account picker -----------------------------------------------------------

ChartOfAccountsDataSource* VoucherDetailsController::accountPicker()
{
    if (!accountPicker_ && table_) {
        auto* home = new QWidget(table_->window());
        home->hide();
        accountPicker_ = new ChartOfAccountsDataSource(this, this);
        accountsView_ = accountPicker_->viewIn(home);
        searchField_ = accountsView_->findChild<platform::SearchField*>();
    }
    return accountPicker_;
}

// The picker's own search, in its detail scope, finds the candidates (the
// code contained in a code or a title); the code must then match exactly.
std::optional<Record> VoucherDetailsController::accountWithCode(const QString& code)
{
    ChartOfAccountsDataSource* picker = accountPicker();
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!picker || !modeller)
        return std::nullopt;
    AccountOutline::Search search = picker->outline()->currentParameters();
    search.text = code;
    search.scope = AccountOutline::detailScope();
    search.treeMode = false;
    std::optional<Record> found;
    for (const Value& row : picker->outline()->doSearchOp(search, *modeller).rows.value_or(Array())) {
        if (row.record().text(AccountKeys::acctCode) != code)
            continue;
        if (found)
            return std::nullopt;
        found = row.record();
    }
    return found;
}

void VoucherDetailsController::showPickerForTableColumn(platform::TableView*, const QString& identifier, int,
                                                        const QString& text)
{
    if (identifier == vouAcctCode)
        handleEditForAcctCode(text);
}

// 1. The code searched for.
// 2. An open popover closes and goes.
// 3. A new one shows the picker at the right edge of the selected row's first cell.
//    Its search field has the keyboard, the code selected.
void VoucherDetailsController::handleEditForAcctCode(const QString& code)
{
    if (!accountPicker())
        return;
    if (searchField_ && !code.isEmpty()) {
        searchField_->setText(code);
        emit searchField_->searchRequested();
    }
    closePopover();
    customPopover_ = std::make_unique<platform::Popover>(accountsView_);
    customPopover_->setFocusView(searchField_);
    const QRect cell = table_->frameOfCellAtColumn(0, qMax(0, table_->selectedRow()));
    customPopover_->showRelativeToRect(cell, table_->viewport(), platform::Popover::MaxXEdge);
}

void VoucherDetailsController::closePopover()
{
    if (customPopover_)
        customPopover_->close();
    customPopover_.reset();
}

// A header account only adds up the accounts below it and takes no line: a
// double-click or Return on it opens or closes it, and the picker stays.
void VoucherDetailsController::handleDoubleClickAcctDataSource(platform::OutlineView* outlineView)
{
    const std::optional<Record> account = chosenAccount(outlineView);
    if (!account) {
        closePopover();
        return;
    }
    if (!openOrCloseHeader(outlineView, *account))
        handleDoubleClickAcctDataSource(*account);
}

// The keyboard goes back to the line's account cell, from where Tab goes on.
void VoucherDetailsController::handleDoubleClickAcctDataSource(const Record& account)
{
    const int row = table_ ? table_->selectedRow() : -1;
    if (row >= 0 && row < voucherDetails_.count())
        setAccount(row, account);
    closePopover();
    if (table_)
        table_->setFocus();
}

// --- Changes made elsewhere ----------------------------------------------------------

// Only a changed account (both records present) moves the lines that use it;
// an added or deleted account leaves them. The editor's Save state stays.
void VoucherDetailsController::handleAccountSavedNotification(const platform::Notification& notification)
{
    const Change change = changeOf(notification);
    if (!change.oldObject || !change.newObject)
        return;
    const Value oldCode = change.oldObject->objectForKey(AccountKeys::acctCode);
    for (const Value& item : voucherDetails_) {
        Record line = item.record();
        if (line.objectForKey(vouAcctCode) != oldCode)
            continue;
        line.setObject(change.newObject->objectForKey(AccountKeys::acctCode), vouAcctCode);
        line.setObject(change.newObject->objectForKey(AccountKeys::acctTitle), vouAcctTitle);
    }
    if (table_)
        table_->reloadData();
}

// A deleted cost centre gives way to the book's first level-1 cost centre; a
// renamed one takes its new code. The pop-up items stay as read at opening.
void VoucherDetailsController::handleCostCentreSavedNotification(const platform::Notification& notification)
{
    const Change change = changeOf(notification);
    if (!change.oldObject)
        return;
    const Value oldCode = change.oldObject->objectForKey(CostCentreKeys::code);
    const Value replacement =
        change.newObject
            ? change.newObject->objectForKey(CostCentreKeys::code)
            : Value(VoucherRecordController::defaultCostCentreForSeed(Record{{vouCostCentre1, L("ALL")}}));
    for (const Value& item : voucherDetails_) {
        Record line = item.record();
        if (line.objectForKey(vouCostCentre1) == oldCode)
            line.setObject(replacement, vouCostCentre1);
    }
    if (table_)
        table_->reloadData();
}
