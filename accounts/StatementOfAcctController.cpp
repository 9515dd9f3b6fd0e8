/*
 * Shows the statement of account of one debtor or creditor account for a currency, cost centre and
 * as-at date: its open items in an outline view with their payment child rows, the four amount
 * totals, the ageing row and the account's address block. The account sheet collects the choice;
 * acceptAcctSheet checks it, acceptStatement closes the sheet and load hands a static read step
 * and a show step to computations_, so the shown state changes only in showStatement. acctCode_,
 * currencyCode_, costCentre1_ and asAtDate_ describe the statement on screen, asked_ the last one
 * requested, and records_ its items. Voucher and account notifications update the rows one voucher
 * at a time, or re-issue the pending load while one is running. Print and export reuse the outline
 * view, the raw address block and the ageing texts.
 */
#include "accounts/StatementOfAcctController.h"

#include "accounts/AccountOutline.h"
#include "accounts/BalancesEngine.h"
#include "accounts/DebtorsCreditorsDataSource.h"
#include "accounts/RecordRows.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "book/VoucherOpener.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/ExpandAllButton.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "printing/AgeingBuckets.h"
#include "printing/SOAExportTableView.h"
#include "printing/SOAPrintHandler.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

using namespace platform;

namespace {

// Key holding a row's record type; isItemExpandable compares it with invoiceRecordType.
const QString recordType = StatementOfAccount::recordTypeKey;
// The four amount columns, in the same order as the labels ttlAmt, ttlAmtTax, ttlAmtNet and
// ttlAmtNetDue that redisplayTotals fills by index; reordering one list without the other puts a
// sum in the wrong label.
const QStringList amountColumns{VoucherKeys::vouAmt, VoucherKeys::vouAmtTax, QStringLiteral("vouAmtNet"),
                                QStringLiteral("vouAmtNetDue")};


} // namespace

// parts_ gets a statement reading the distinct currencies of AR and AP vouchers, plus the failure
// text. acctCode_ starts empty, so concernsStatement turns away every voucher until a statement is
// shown.
StatementOfAcctController::StatementOfAcctController()
    : WindowController(windowNibName),
      parts_(*this, *this,
             QStringLiteral("SELECT DISTINCT(`vouCurrencyCode`) AS `vouCurrencyCode` FROM `act_vouchers` "
                            "WHERE `vouJournalType` in ('AR','AP')"),
             L("The statement could not be read.")),
      currencyCode_(ArapReportParts::baseCurrencyCode()), costCentre1_(BalancesEngine::allCostCentres()),
      asAtDate_(ArapReportParts::periodAsAtDate())
{
}

StatementOfAcctController::~StatementOfAcctController() = default;

// The cost centre is always reset to all here; showStatement sets costCentre1_ after this call, so
// the requested cost centre wins.
void StatementOfAcctController::setStatement(const QString& acctCode, const QString& currencyCode,
                                             const QDate& asAtDate)
{
    acctCode_ = acctCode;
    currencyCode_ = currencyCode;
    asAtDate_ = asAtDate;
    costCentre1_ = BalancesEngine::allCostCentres();
}

QString StatementOfAcctController::titleFor(const QString& acctCode, const QString& currencyCode,
                                            const QDate& asAtDate)
{
    // The date is passed as local midnight to the locale date formatter; the three placeholders
    // take the date, account and currency in that order.
    return format(L("Statement of Accounts as at %@ (for %@ in %@)"),
                  {OpenBook::localeDateFormatter().stringFromDate(QDateTime(asAtDate, QTime(0, 0))), acctCode,
                   currencyCode});
}

QString StatementOfAcctController::windowTitle() const
{
    return titleFor(acctCode_, currencyCode_, asAtDate_);
}

void StatementOfAcctController::awakeFromNib()
{
    // parts_ is woken first because the formatters, progress indicator and ageing view used below
    // belong to it.
    parts_.awakeFromNib();
    tableListView = outlet<OutlineView>(QStringLiteral("tableListView"));
    acctAddress = outlet<QLabel>(QStringLiteral("acctAddress"));
    ttlAmt = outlet<QLabel>(QStringLiteral("ttlAmt"));
    ttlAmtTax = outlet<QLabel>(QStringLiteral("ttlAmtTax"));
    ttlAmtNet = outlet<QLabel>(QStringLiteral("ttlAmtNet"));
    ttlAmtNetDue = outlet<QLabel>(QStringLiteral("ttlAmtNetDue"));
    btnExpandAll = outlet<QAbstractButton>(QStringLiteral("btnExpandAll"));
    exportAddress = outlet<QCheckBox>(QStringLiteral("exportAddress"));
    acctSheetAcctCode = outlet<QLineEdit>(QStringLiteral("acctSheetAcctCode"));
    QWidget* pickerHome = outlet<QWidget>(QStringLiteral("acctSheetPicker"));

    // The address block is account data: plain text, a line per piece.
    acctAddress->setTextFormat(Qt::PlainText);
    // A single formatter object serves all four amount columns.
    const auto amounts = std::make_shared<NumberValueFormatter>(parts_.currencyFormatter());
    for (const QString& column : amountColumns)
        tableListView->setFormatter(column, amounts);
    auto dates = std::make_shared<DateFormatter>(OpenBook::localeDateFormatter());
    tableListView->setFormatter(VoucherKeys::vouTransDate, std::make_shared<DateValueFormatter>(dates));
    tableListView->setDataSource(this);
    tableListView->setDelegate(this);
    tableListView->setDoubleAction([this] { handleDoubleClick(); });
    ExpandAllButton::follow(btnExpandAll, tableListView);

    // Without the picker outlet, acctSheetOutlineView stays null and outlineViewSelectionDidChange
    // ignores every selection.
    if (pickerHome) {
        picker_ = new DebtorsCreditorsDataSource(this, this);
        picker_->showIn(pickerHome, acctSheetAcctCode);
        acctSheetOutlineView = picker_->acctOutlineView;
        if (acctSheetOutlineView)
            acctSheetOutlineView->setDelegate(this);
    }
    connect(acctSheetAcctCode, &QLineEdit::textChanged, this, [this] { setAcctSheetButtonStatus(); });
    // The progress indicator spins for as long as computations_ reports itself busy.
    computations_.setBusyHandler(
        [this](bool busy) { ProgressIndicator::setAnimating(parts_.progress, busy); });
    setTitle(windowTitle());
    // With records_ still empty, this shows zero rows, zero totals and a zero ageing row.
    redisplayAll();
}

void StatementOfAcctController::windowWillClose()
{
    // Notifications stop and computations_ stops, because both the show step and the handlers
    // capture this.
    parts_.stopObserving();
    computations_.stop();
}

// --- Account sheet ---------------------------------------------------------------------

void StatementOfAcctController::showAcctSheet()
{
    parts_.showAcctSheet(currencyCode_, asAtDate_);
}

void StatementOfAcctController::setAcctSheetButtonStatus()
{
    // The same two conditions are checked again by acceptAcctSheet, which alerts on failure
    // instead of disabling.
    parts_.btnAcctSheetOK->setEnabled(!acctSheetAcctCode->text().isEmpty()
                                      && !parts_.acctSheetCurrency->currentText().isEmpty());
}

void StatementOfAcctController::closeAcctSheet()
{
    parts_.closeAcctSheet();
}

// Each refusal is an alert on the sheet, which stays open.
void StatementOfAcctController::acceptAcctSheet()
{
    // refuse returns void, so "return refuse(...)" both raises the alert and leaves the method.
    const auto refuse = [this](const char* message) {
        Alert alert;
        alert.setInformativeText(L(message));
        alert.beginSheetModalForWindow(parts_.acctFilterSheet, [](int) {});
    };
    const char* const invalidAccount = "Please select or enter a valid Debtor or Creditor Account Code.";
    const QString code = acctSheetAcctCode->text();
    if (code.isEmpty())
        return refuse(invalidAccount);
    if (parts_.acctSheetCurrency->currentText().isEmpty())
        return refuse("Please select a valid Currency Code.");
    // With no modeller the lookup is skipped and the unreachable text is shown as the failure.
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    const std::optional<Array> rows =
        modeller ? modeller->lookup(QStringLiteral("SELECT `acctTitle`, `acctDebtorCreditor` FROM `act_accounts` "
                                                   "WHERE `acctCode`=%1")
                                        .arg(RVDataModeller::quotedStringForObject(code, modeller->databaseType())),
                                    &error)
                 : std::nullopt;
    // A failed read is reported as a failure, not as an alert on the sheet.
    if (!rows) {
        parts_.showFailure(modeller ? error : OpenBook::unreachableText());
        return;
    }
    // An unknown code, or an account whose acctDebtorCreditor is empty, gets the same alert as an
    // empty code.
    if (rows->isEmpty() || rows->recordAt(0).text(AccountKeys::acctDebtorCreditor).isEmpty())
        return refuse(invalidAccount);
    acceptStatement(code);
}

// The sheet closes at once; a load that fails leaves the statement as it
// was, of the same account, currency and date.
void StatementOfAcctController::acceptStatement(const QString& code)
{
    // Starting from query() keeps voucherKey empty and details on; the cost centre is reset to
    // all, whatever the statement on screen uses.
    StatementOfAccount::Query asked = query();
    asked.accounts = QStringList{code};
    asked.currency = parts_.acctSheetCurrency->currentText();
    asked.costCentre = BalancesEngine::allCostCentres();
    asked.asAt = parts_.acctSheetAsAtDate->date();
    // The sheet ends before loading; since only showStatement changes the shown state, a failing
    // load leaves the old statement intact.
    Sheet::end(parts_.acctFilterSheet, Sheet::OK);
    load(asked);
}

void StatementOfAcctController::outlineViewSelectionDidChange(OutlineView* outlineView)
{
    // Only the picker's outline view fills the code; selections in tableListView are ignored here.
    if (outlineView != acctSheetOutlineView || !outlineView)
        return;
    if (const std::optional<Record> account = chosenAccount(outlineView)) {
        acctSheetAcctCode->setText(account->text(AccountKeys::acctCode));
        setAcctSheetButtonStatus();
    }
}

void StatementOfAcctController::handleDoubleClickDebtorsCreditorsDataSource(OutlineView* outlineView)
{
    const std::optional<Record> account = chosenAccount(outlineView);
    if (!account)
        return;
    acctSheetAcctCode->setText(account->text(AccountKeys::acctCode));
    // Without a currency only the code is filled; with one, the statement loads straight away.
    if (parts_.acctSheetCurrency->currentText().isEmpty())
        return;
    acceptStatement(acctSheetAcctCode->text());
}

// --- Statement --------------------------------------------------------------------------

StatementOfAccount::Query StatementOfAcctController::query(const QString& voucherKey) const
{
    // Describes the statement on screen; an empty voucherKey reads every open item, a key reads
    // that voucher's item only.
    StatementOfAccount::Query query;
    query.accounts = QStringList{acctCode_};
    query.currency = currencyCode_;
    query.costCentre = costCentre1_;
    query.asAt = asAtDate_;
    query.voucherKey = voucherKey;
    return query;
}

// Static and without members, so it can run as the first step of computations_. The address is
// read first and the items only when it succeeded, so present items imply a present address; the
// error belongs to whichever read failed.
StatementOfAcctController::Reading StatementOfAcctController::read(const StatementOfAccount::Query& query)
{
    Reading reading;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        reading.error = OpenBook::unreachableText();
        return reading;
    }
    reading.address =
        StatementOfAccount::getFormattedAddressForAcct(*modeller, query.accounts.value(0), &reading.error);
    if (reading.address)
        reading.items = StatementOfAccount::getOutsdVouchersForAcct(*modeller, query, &reading.error);
    return reading;
}

// Reads one voucher's item in the calling step and reports a failure itself; used for incremental
// updates.
std::optional<Array> StatementOfAcctController::readOpenItems(const QString& voucherKey)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        parts_.showFailure(OpenBook::unreachableText());
        return std::nullopt;
    }
    QString error;
    std::optional<Array> items =
        StatementOfAccount::getOutsdVouchersForAcct(*modeller, query(voucherKey), &error);
    if (!items)
        parts_.showFailure(error);
    return items;
}

std::optional<QString> StatementOfAcctController::readAddress()
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error;
    // With no modeller the read is skipped and the unreachable text is reported.
    const std::optional<QString> block =
        modeller ? StatementOfAccount::getFormattedAddressForAcct(*modeller, acctCode_, &error) : std::nullopt;
    if (!block)
        parts_.showFailure(modeller ? error : OpenBook::unreachableText());
    return block;
}

void StatementOfAcctController::setAddress(const QString& block)
{
    // addressBlock_ keeps the carriage returns for print and export; only the label gets line
    // feeds.
    addressBlock_ = block;
    // Qt breaks lines at line feeds only; the block keeps carriage returns.
    QString shown = block;
    acctAddress->setText(shown.replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
}

void StatementOfAcctController::showAddress()
{
    if (const std::optional<QString> block = readAddress())
        setAddress(*block);
}

void StatementOfAcctController::loadRecords()
{
    load(query());
}

void StatementOfAcctController::load(const StatementOfAccount::Query& query)
{
    // asked_ remembers the request, so reloadWhileLoading and the rename handler can issue it
    // again. query is captured by value in both steps, so the show step shows exactly what was
    // read.
    asked_ = query;
    computations_.request([query] { return read(query); },
                          [this, query](const Reading& reading) {
                              if (reading.items)
                                  showStatement(query, *reading.address, *reading.items);
                              else
                                  parts_.showFailure(reading.error);
                          });
}

bool StatementOfAcctController::reloadWhileLoading()
{
    // Returns true after re-issuing the pending request, so a change arriving mid-load is picked
    // up by the fresh read and the caller skips its incremental update.
    if (!computations_.isBusy())
        return false;
    load(asked_);
    return true;
}

void StatementOfAcctController::showStatement(const StatementOfAccount::Query& query, const QString& address,
                                              const Array& items)
{
    // The only place a load changes the shown account, currency, cost centre and date.
    setStatement(query.accounts.value(0), query.currency, query.asAt);
    costCentre1_ = query.costCentre;
    setTitle(windowTitle());
    // The currency format is set before the rows reload, so amounts render in the new currency.
    parts_.currencyFormatter()->setFormatForCurrencyCode(currencyCode_);
    setAddress(address);
    records_ = items;
    tableListView->reloadData();
    redisplayAll();
}

void StatementOfAcctController::redisplayAll()
{
    redisplayNoOfRowsText();
    redisplayTotals();
    // The ageing view takes a list holding one record: the eight sums of records_ as at asAtDate_.
    parts_.setAgingViewData({StatementOfAccount::generateAgingTotals(records_, asAtDate_)});
}

void StatementOfAcctController::redisplayTotals()
{
    // Only top-level items are summed, not their child rows; amount() makes a missing value count
    // as zero.
    QList<QLabel*> fields{ttlAmt, ttlAmtTax, ttlAmtNet, ttlAmtNetDue};
    for (int column = 0; column < amountColumns.size(); ++column) {
        Decimal sum;
        for (const Value& item : records_)
            sum += StatementOfAccount::amount(item.record().objectForKey(amountColumns.at(column)));
        fields.at(column)->setText(parts_.currencyFormatter()->stringFromNumber(sum));
    }
}

void StatementOfAcctController::redisplayNoOfRowsText()
{
    // numberOfRows counts the rows shown, so it changes on expand and collapse and is recounted
    // there.
    parts_.showRowCount(tableListView->numberOfRows());
}

// --- Outline --------------------------------------------------------------------------

int StatementOfAcctController::numberOfChildrenOfItem(OutlineView*, const std::optional<Record>& item)
{
    return int(RecordRows::childrenOf(item, records_, StatementOfAccount::paymentDetailsKey).count());
}

Record StatementOfAcctController::child(OutlineView*, int index, const std::optional<Record>& item)
{
    return RecordRows::recordAt(RecordRows::childrenOf(item, records_, StatementOfAccount::paymentDetailsKey), index);
}

bool StatementOfAcctController::isItemExpandable(OutlineView*, const Record& item)
{
    // Only item rows expand; their child rows carry another record type.
    return item.text(recordType) == StatementOfAccount::invoiceRecordType;
}

Value StatementOfAcctController::objectValueForTableColumn(OutlineView*, const QString& identifier, const Record& item)
{
    return item.objectForKey(identifier);
}

void StatementOfAcctController::sortDescriptorsDidChange(OutlineView* outlineView, const QList<SortDescriptor>&)
{
    // The chosen row is remembered, records_ is sorted by the view's current descriptors, and
    // after reload the row is reselected and scrolled to, if rowForItem still finds it (a negative
    // row means not found).
    const std::optional<Record> selected = chosenAccount(outlineView);
    SortDescriptor::sortArray(records_, outlineView->sortDescriptors());
    outlineView->reloadData();
    if (selected) {
        const int row = outlineView->rowForItem(*selected);
        if (row >= 0) {
            outlineView->selectRowIndexes({row}, false);
            outlineView->scrollRowToVisible(row);
        }
    }
}

void StatementOfAcctController::outlineViewItemDidExpand(OutlineView* outlineView, const Record&)
{
    if (outlineView == tableListView)
        redisplayNoOfRowsText();
}

void StatementOfAcctController::outlineViewItemDidCollapse(OutlineView* outlineView, const Record&)
{
    if (outlineView == tableListView)
        redisplayNoOfRowsText();
}

void StatementOfAcctController::expandOrCollapseAllLevels()
{
    {
        // Scoped so the indicator stops before the visible rows are counted again; the button's
        // checked state chooses expand or collapse.
        const ProgressIndicator::Running running(parts_.progress);
        RecordRows::expandOrCollapseAll(tableListView, records_, btnExpandAll->isChecked());
    }
    redisplayNoOfRowsText();
}

// Items and payment rows open their voucher; due and separator rows have no key.
void StatementOfAcctController::handleDoubleClick()
{
    const std::optional<Record> row = chosenAccount(tableListView);
    if (row && !row->text(VoucherKeys::vouKey).isEmpty())
        VoucherOpener::showVoucher(*row);
}

void StatementOfAcctController::printList()
{
    // Kept in a member so the handler outlives this call; each print replaces the previous one.
    printHandler_ = std::make_unique<SOAPrintHandler>();
    printHandler_->initOutlineViewForWindow(window(), {title()}, tableListView, addressBlock_, ColumnTexts(),
                                            parts_.agingFieldTexts(), true, ageingLabels(), PrintInfo::Landscape);
}

void StatementOfAcctController::exportList()
{
    // Created before the panel opens, so the completion lambda finds it; it reads the checkboxes
    // only once the panel is confirmed.
    exportView_ = std::make_unique<SOAExportTableView>();
    SavePanel* panel = parts_.exportPanel(title());
    panel->beginSheetModalForWindow(window(), [this, panel](int returnCode) {
        if (returnCode != SavePanel::OK)
            return;
        // Without totals, neither the ageing texts nor the ageing labels are exported.
        const bool totals = parts_.exportTotals->isChecked();
        exportView_->initWithTitles({title()}, window(), tableListView, parts_.exportFieldNames->isChecked(),
                                    exportAddress->isChecked() ? addressBlock_ : QString(), ColumnTexts(),
                                    totals ? std::optional<ColumnTexts>(parts_.agingFieldTexts()) : std::nullopt,
                                    true, totals ? ageingLabels() : ColumnTexts());
        exportView_->doExport(*panel, returnCode,
                              ExportTableView::contextInfoForFormat(parts_.exportFormat->currentText()));
    });
}

void StatementOfAcctController::selectExportFormat()
{
    parts_.selectExportFormat();
}

// --- Notifications ------------------------------------------------------------------------

bool StatementOfAcctController::concernsStatement(const Record& voucher) const
{
    // Mirrors the open-item rule: the voucher names the account as receivable or payable account,
    // or as either check account, is in the shown currency and cost centre (any when all), and is
    // dated on or before the as-at date. For example, a voucher dated one day after asAtDate_ is
    // ignored. Settlement and a zero amount are not checked here; reading the item again decides
    // those.
    const bool namesAccount = voucher.text(VoucherKeys::vouArapCode) == acctCode_ ||
                              voucher.text(VoucherKeys::vouCheckAcctIn) == acctCode_ ||
                              voucher.text(VoucherKeys::vouCheckAcctOut) == acctCode_;
    return !acctCode_.isEmpty() && namesAccount && voucher.text(VoucherKeys::vouCurrencyCode) == currencyCode_
           && (costCentre1_ == BalancesEngine::allCostCentres()
               || voucher.text(VoucherKeys::vouCostCentre1) == costCentre1_)
           && StatementOfAccount::localDay(voucher.objectForKey(VoucherKeys::vouTransDate)) <= asAtDate_;
}

void StatementOfAcctController::sortRecords()
{
    const QList<SortDescriptor> descriptors = tableListView->sortDescriptors();
    // With no column sort, the order is date then key, both ascending: the order in which
    // getOutsdVouchersForAcct returns items.
    SortDescriptor::sortArray(records_, descriptors.isEmpty()
                                            ? QList<SortDescriptor>{{VoucherKeys::vouTransDate, true},
                                                                    {VoucherKeys::vouKey, true}}
                                            : descriptors);
}

// The one item of the voucher is read again: replaced, added or removed. A
// read that fails changes nothing.
void StatementOfAcctController::handleUpdateVoucherSaved(const Record& voucher)
{
    // Runs before the early return, so the sheet's currencies are noted even when the statement is
    // unaffected or loading.
    parts_.noteSheetCurrency(voucher);
    if (reloadWhileLoading() || !concernsStatement(voucher))
        return;
    const QString key = voucher.text(VoucherKeys::vouKey);
    // An empty result means the voucher is no longer an open item, for example because it is
    // settled or its amount is zero, so its row is removed; otherwise its row is replaced, or
    // appended when missing.
    const std::optional<Array> items = readOpenItems(key);
    if (!items)
        return;
    const int index = RecordRows::indexOfRow(records_, VoucherKeys::vouKey, key);
    if (!items->isEmpty()) {
        if (index >= 0)
            records_.replace(index, items->at(0));
        else
            records_.append(items->at(0));
    } else if (index >= 0) {
        records_.removeAt(index);
    }
    // An appended or changed item may be out of place, so the rows are sorted again.
    sortRecords();
    tableListView->reloadData();
    redisplayAll();
}

void StatementOfAcctController::handleVoucherDeletedNotification(const Notification& notification)
{
    // The payload is read under the empty key.
    const std::optional<Record> voucher = AccountOutline::payloadRecord(notification, QString());
    if (!voucher)
        return;
    if (parts_.isSheetUp())
        parts_.fillCurrencies(parts_.acctSheetCurrency->currentText());
    if (reloadWhileLoading() || !concernsStatement(*voucher))
        return;
    const int index = RecordRows::indexOfRow(records_, VoucherKeys::vouKey, voucher->text(VoucherKeys::vouKey));
    // A removal keeps the remaining order, so no sort is needed; redisplayAll runs even when the
    // row was not listed.
    if (index >= 0) {
        records_.removeAt(index);
        tableListView->reloadData();
    }
    redisplayAll();
}

void StatementOfAcctController::handleAccountSavedNotification(const Notification& notification)
{
    const auto old = AccountOutline::payloadRecord(notification, AccountNotifications::oldObject);
    const auto saved = AccountOutline::payloadRecord(notification, AccountNotifications::newObject);
    if (!old || !saved)
        return;
    // A load under way of the renamed account reads it by its new code.
    if (asked_.accounts == QStringList{old->text(AccountKeys::acctCode)})
        asked_.accounts = QStringList{saved->text(AccountKeys::acctCode)};
    if (reloadWhileLoading() || old->text(AccountKeys::acctCode) != acctCode_)
        return;
    // Only the code, address and title change; the items stay as listed.
    acctCode_ = saved->text(AccountKeys::acctCode);
    showAddress();
    setTitle(windowTitle());
}

void StatementOfAcctController::handleAccountAddressSavedNotification(const Notification& notification)
{
    const std::optional<Record> address = AccountOutline::payloadRecord(notification, QString());
    // During a load nothing is re-read, since a load reads the address anyway; only the shown
    // account's address is re-read.
    if (address && !reloadWhileLoading() && !acctCode_.isEmpty() &&
        address->text(AccountKeys::acctCode) == acctCode_)
        showAddress();
}

void StatementOfAcctController::handleAccountDeletedNotification(const Notification& notification)
{
    const std::optional<Record> account = AccountOutline::payloadRecord(notification, QString());
    // The window closes when the deleted account is the one on screen.
    if (account && !acctCode_.isEmpty() && account->text(AccountKeys::acctCode) == acctCode_)
        close();
}
