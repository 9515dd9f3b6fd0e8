/*
 * Shows an aging report of debtor and creditor accounts for one currency, cost centre and as-at
 * date, with a sheet for choosing the currency, the date and whether accounts without items are
 * listed. A query built from the report's fields goes to computations_, which runs read and hands
 * the Reading to showRows. showRows takes that query's values as the report's own, then sorts and
 * redisplays records_. Voucher and account notifications patch single rows by reading one account
 * again. While a load is still running they re-request that load instead. The sheet, progress
 * indicator, row count, export panel and failure messages live in parts_.
 */
#include "accounts/AgingReportController.h"

#include "accounts/AccountOutline.h"
#include "accounts/BalancesEngine.h"
#include "accounts/RecordRows.h"
#include "accounts/StatementOfAccount.h"
#include "accounts/StatementOfAcctController.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/ExportTableView.h"
#include "printing/PrintHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>

using namespace platform;

// parts_ is given the query that lists the voucher currencies and the text to show when reading
// fails. The report starts on the base currency, all cost centres and the period's as-at date.
AgingReportController::AgingReportController()
    : WindowController(windowNibName),
      parts_(*this, *this,
             QStringLiteral("SELECT DISTINCT(`vouCurrencyCode`) AS `vouCurrencyCode` FROM `act_vouchers`"),
             L("The aging report could not be read.")),
      currencyCode_(ArapReportParts::baseCurrencyCode()), costCentre1_(BalancesEngine::allCostCentres()),
      asAtDate_(ArapReportParts::periodAsAtDate())
{
}

AgingReportController::~AgingReportController()
{
    // The data source is cleared only when the window and its table exist, so the table keeps no
    // pointer to this controller.
    if (isWindowLoaded() && tableListView)
        tableListView->setDataSource(nullptr);
}

void AgingReportController::setReport(const QString& currencyCode, const QDate& asAtDate,
                                      bool includeAcctsWithNoTrans)
{
    // The cost centre always goes back to all here; showRows sets it from the query afterwards.
    currencyCode_ = currencyCode;
    asAtDate_ = asAtDate;
    costCentre1_ = BalancesEngine::allCostCentres();
    shouldIncludeAcctsWithNoTrans_ = includeAcctsWithNoTrans;
}

QString AgingReportController::windowTitle() const
{
    return format(L("Aging Report as at %@ (%@)"),
                  {OpenBook::localeDateFormatter().stringFromDate(QDateTime(asAtDate_, QTime(0, 0))), currencyCode_});
}

void AgingReportController::awakeFromNib()
{
    parts_.awakeFromNib();
    tableListView = outlet<TableView>(QStringLiteral("tableListView"));
    acctSheetIncludeNoTrans = outlet<QCheckBox>(QStringLiteral("acctSheetIncludeNoTrans"));
    // One amount formatter, built on parts_' currency formatter, serves every aging column.
    const auto amounts = std::make_shared<NumberValueFormatter>(parts_.currencyFormatter());
    for (const QString& key : StatementOfAccount::agingKeys())
        tableListView->setFormatter(key, amounts);
    tableListView->setDataSource(this);
    tableListView->setDoubleAction([this] { handleDoubleClick(); });
    computations_.setBusyHandler(
        [this](bool busy) { ProgressIndicator::setAnimating(parts_.progress, busy); });
    setTitle(windowTitle());
    // Shows the still-empty records_ and row count before any load.
    redisplayRows();
}

void AgingReportController::windowWillClose()
{
    parts_.stopObserving();
    computations_.stop();
}

// --- Sheet ------------------------------------------------------------------------------

void AgingReportController::showAcctSheet()
{
    parts_.showAcctSheet(currencyCode_, asAtDate_);
}

void AgingReportController::closeAcctSheet()
{
    parts_.closeAcctSheet();
}

void AgingReportController::setAcctSheetButtonStatus()
{
    // OK is enabled only while a currency is chosen.
    parts_.btnAcctSheetOK->setEnabled(!parts_.acctSheetCurrency->currentText().isEmpty());
}

// The sheet closes at once; a load that fails leaves the report as it was,
// of the same currency and date.
void AgingReportController::acceptAcctSheet()
{
    // With no currency the alert shows on the sheet, and the sheet stays open.
    if (parts_.acctSheetCurrency->currentText().isEmpty()) {
        Alert alert;
        alert.setInformativeText(L("Please select a valid Currency Code."));
        alert.beginSheetModalForWindow(parts_.acctFilterSheet, [](int) {});
        return;
    }
    // Starts from the report's current query, so only the sheet's fields change, and the cost
    // centre resets to all.
    StatementOfAccount::AgingQuery asked = query();
    asked.currency = parts_.acctSheetCurrency->currentText();
    asked.costCentre = BalancesEngine::allCostCentres();
    asked.asAt = parts_.acctSheetAsAtDate->date();
    asked.includeAccountsWithNoItems = acctSheetIncludeNoTrans->isChecked();
    Sheet::end(parts_.acctFilterSheet, Sheet::OK);
    load(asked);
}

// --- Rows -------------------------------------------------------------------------------

StatementOfAccount::AgingQuery AgingReportController::query(const QString& acctCode) const
{
    StatementOfAccount::AgingQuery query;
    query.currency = currencyCode_;
    query.costCentre = costCentre1_;
    query.asAt = asAtDate_;
    query.includeAccountsWithNoItems = shouldIncludeAcctsWithNoTrans_;
    query.account = acctCode;
    return query;
}

// On the thread it is called on, with a modeller of that thread.
AgingReportController::Reading AgingReportController::read(const StatementOfAccount::AgingQuery& query)
{
    Reading reading;
    // A Reading holds rows only on success. Without a modeller it carries the unreachable text as
    // its error.
    if (const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller())
        reading.rows = StatementOfAccount::agingRows(*modeller, query, &reading.error);
    else
        reading.error = OpenBook::unreachableText();
    return reading;
}

std::optional<Array> AgingReportController::readRows(const QString& acctCode)
{
    const Reading reading = read(query(acctCode));
    // On failure the error is shown and no rows are returned, and callers then keep their rows as
    // they are.
    if (!reading.rows)
        parts_.showFailure(reading.error);
    return reading.rows;
}

void AgingReportController::loadRecords()
{
    load(query());
}

void AgingReportController::load(const StatementOfAccount::AgingQuery& query)
{
    // asked_ keeps the latest query so reloadWhileLoading can ask for it again. The reply captures
    // its own query, so showRows applies that query's values rather than whatever the fields hold
    // when the reply comes.
    asked_ = query;
    computations_.request([query] { return read(query); },
                          [this, query](const Reading& reading) {
                              if (reading.rows)
                                  showRows(query, *reading.rows);
                              else
                                  parts_.showFailure(reading.error);
                          });
}

bool AgingReportController::reloadWhileLoading()
{
    // Returns true only when a load was running and has been requested again with asked_. Callers
    // then skip their own row patching.
    if (!computations_.isBusy())
        return false;
    load(asked_);
    return true;
}

void AgingReportController::showRows(const StatementOfAccount::AgingQuery& query, const Array& rows)
{
    // setReport resets the cost centre, so the query's cost centre is set after it. loaded_ lets
    // notifications patch rows from now on.
    setReport(query.currency, query.asAt, query.includeAccountsWithNoItems);
    costCentre1_ = query.costCentre;
    records_ = rows;
    loaded_ = true;
    setTitle(windowTitle());
    // The formatter takes the new currency before the rows are redisplayed.
    parts_.currencyFormatter()->setFormatForCurrencyCode(currencyCode_);
    sortRows();
    redisplayRows();
}

std::optional<Record> AgingReportController::getRecordForAccount(const QString& acctCode)
{
    const std::optional<Array> rows = readRows(acctCode);
    // An empty result gives no record, just as a failed read does.
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->recordAt(0);
}

void AgingReportController::sortRows()
{
    // With no sort column chosen, rows go by account code ascending; for example, codes B, A
    // become A, B.
    const QList<SortDescriptor> descriptors = tableListView->sortDescriptors();
    SortDescriptor::sortArray(records_, descriptors.isEmpty()
                                            ? QList<SortDescriptor>{{AccountKeys::acctCode, true}}
                                            : descriptors);
}

void AgingReportController::redisplayRows()
{
    // The table is reloaded first, because the row count is read back from it.
    tableListView->reloadData();
    redisplayNoOfRowsText();
    QList<Record> rows;
    for (const Value& row : records_)
        rows << row.record();
    parts_.setAgingViewData(rows);
}

void AgingReportController::redisplayNoOfRowsText()
{
    parts_.showRowCount(tableListView->numberOfRows());
}

void AgingReportController::replaceRow(const QString& acctCode, const std::optional<Record>& row)
{
    // A row that is found is replaced and a new one is appended. No row with a found code removes
    // it, and no row with no code changes nothing but the sort. Example: replaceRow("1200",
    // nullopt) with 1200 at index 3 drops index 3.
    const int index = RecordRows::indexOfRow(records_, AccountKeys::acctCode, acctCode);
    if (row && index >= 0)
        records_.replace(index, *row);
    else if (row)
        records_.append(*row);
    else if (index >= 0)
        records_.removeAt(index);
    sortRows();
    redisplayRows();
}

void AgingReportController::removeRow(const QString& acctCode)
{
    const int index = RecordRows::indexOfRow(records_, AccountKeys::acctCode, acctCode);
    // No re-sort is needed, since a removal keeps the order of the others.
    if (index >= 0)
        records_.removeAt(index);
    redisplayRows();
}

// --- Table ------------------------------------------------------------------------------

int AgingReportController::numberOfRowsInTableView(TableView*)
{
    return int(records_.count());
}

Value AgingReportController::objectValueForTableColumn(TableView*, const QString& identifier, int row)
{
    return RecordRows::recordAt(records_, row).objectForKey(identifier);
}

void AgingReportController::sortDescriptorsDidChange(TableView* tableView, const QList<SortDescriptor>&)
{
    // Unlike sortRows, there is no fallback to code order here, and the row count text is not
    // redisplayed.
    SortDescriptor::sortArray(records_, tableView->sortDescriptors());
    tableView->reloadData();
}

// The account's statement for the report's currency and date: the one open
// comes forward, else a new one loads at once without its sheet.
void AgingReportController::handleDoubleClick()
{
    const int row = tableListView->selectedRow();
    // Nothing happens without a selected row inside records_.
    if (row < 0 || row >= records_.count())
        return;
    const QString code = records_.recordAt(row).text(AccountKeys::acctCode);
    if (WindowRegistry::find(StatementOfAcctController::titleFor(code, currencyCode_, asAtDate_)))
        return;
    auto* statement = new StatementOfAcctController;
    statement->setStatement(code, currencyCode_, asAtDate_);
    statement->setAcctSheetIsFirstLoaded(false);
    statement->showWindow();
    statement->loadRecords();
}

// --- Print and export ---------------------------------------------------------------------

void AgingReportController::printList()
{
    // A new handler replaces the previous one and is kept as a member so it outlives this call. It
    // prints landscape with the aging totals texts.
    printHandler_ = std::make_unique<PrintHandler>();
    printHandler_->initTableViewForWindow(window(), {title()}, tableListView, ColumnTexts(), parts_.agingFieldTexts(),
                                          true, ColumnTexts(), PrintInfo::Landscape);
}

void AgingReportController::exportList()
{
    // exportView_ is made before the panel opens and is used by its callback.
    exportView_ = std::make_unique<ExportTableView>();
    SavePanel* panel = parts_.exportPanel(title());
    panel->beginSheetModalForWindow(window(), [this, panel](int returnCode) {
        // A cancelled panel exports nothing. Totals are exported only when their checkbox is
        // ticked.
        if (returnCode != SavePanel::OK)
            return;
        exportView_->initWithTitles({title()}, window(), tableListView, parts_.exportFieldNames->isChecked(),
                                    ColumnTexts(),
                                    parts_.exportTotals->isChecked()
                                        ? std::optional<ColumnTexts>(parts_.agingFieldTexts())
                                        : std::nullopt,
                                    true, ColumnTexts());
        exportView_->doExport(*panel, returnCode,
                              ExportTableView::contextInfoForFormat(parts_.exportFormat->currentText()));
    });
}

void AgingReportController::selectExportFormat()
{
    parts_.selectExportFormat();
}

// --- Notifications ------------------------------------------------------------------------

QString AgingReportController::accountConcerned(const Record& voucher)
{
    // No account concerns the report until it is loaded, or when the voucher's currency differs,
    // or a cost-centre filter is set and differs, or the voucher's day falls after the as-at date.
    if (!loaded_ || voucher.text(VoucherKeys::vouCurrencyCode) != currencyCode_
        || (costCentre1_ != BalancesEngine::allCostCentres()
            && voucher.text(VoucherKeys::vouCostCentre1) != costCentre1_)
        || StatementOfAccount::localDay(voucher.objectForKey(VoucherKeys::vouTransDate)) > asAtDate_)
        return QString();
    const QString journal = voucher.text(VoucherKeys::vouJournalType);
    QString code;
    // AR and AP vouchers name the account in vouArapCode. Others use the incoming check account
    // when set, else the outgoing one. Example: journal CR with no incoming account and outgoing
    // 1000 gives 1000.
    if (journal == QLatin1String("AR") || journal == QLatin1String("AP"))
        code = voucher.text(VoucherKeys::vouArapCode);
    else if (!voucher.text(VoucherKeys::vouCheckAcctIn).isEmpty())
        code = voucher.text(VoucherKeys::vouCheckAcctIn);
    else
        code = voucher.text(VoucherKeys::vouCheckAcctOut);
    if (code.isEmpty())
        return QString();
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        parts_.showFailure(OpenBook::unreachableText());
        return QString();
    }
    QString error;
    const std::optional<Array> accounts = modeller->lookup(
        QStringLiteral("SELECT `acctDebtorCreditor` FROM `act_accounts` WHERE `acctCode`=%1")
            .arg(RVDataModeller::quotedStringForObject(code, modeller->databaseType())),
        &error);
    if (!accounts) {
        parts_.showFailure(error);
        return QString();
    }
    // Only an account with acctDebtorCreditor set is reported on. An unknown code also gives
    // empty.
    if (accounts->isEmpty() || accounts->recordAt(0).text(AccountKeys::acctDebtorCreditor).isEmpty())
        return QString();
    return code;
}

// The account's row is read again; a read that fails keeps it.
void AgingReportController::handleUpdateVoucherSaved(const Record& voucher)
{
    // The sheet hears of the voucher's currency even while a load is running.
    parts_.noteSheetCurrency(voucher);
    if (reloadWhileLoading())
        return;
    const QString code = accountConcerned(voucher);
    if (code.isEmpty())
        return;
    const std::optional<Array> rows = readRows(code);
    // An empty result removes the account's row.
    if (rows)
        replaceRow(code, rows->isEmpty() ? std::nullopt : std::optional<Record>(rows->recordAt(0)));
}

// The row is computed from the book without the voucher; the sheet drops a
// currency no voucher has any more.
void AgingReportController::handleVoucherDeletedNotification(const Notification& notification)
{
    const std::optional<Record> voucher = AccountOutline::payloadRecord(notification, QString());
    if (!voucher)
        return;
    // After a reload there is no row patching, but the sheet's currency list is still checked.
    const QString code = reloadWhileLoading() ? QString() : accountConcerned(*voucher);
    if (!code.isEmpty()) {
        if (const std::optional<Array> rows = readRows(code))
            replaceRow(code, rows->isEmpty() ? std::nullopt : std::optional<Record>(rows->recordAt(0)));
    }
    // The list is refilled only when the sheet is up and holds the voucher's currency, keeping the
    // currently chosen text.
    if (parts_.isSheetUp()
        && parts_.acctSheetCurrency->findText(voucher->text(VoucherKeys::vouCurrencyCode)) >= 0)
        parts_.fillCurrencies(parts_.acctSheetCurrency->currentText());
}

// 1. A deletion, or a debtor or creditor turned ordinary: its row goes.
// 2. A debtor or creditor still: its row follows a new code and title.
// 3. An account turned debtor or creditor (or a new one): its row is read.
void AgingReportController::handleAccountSavedNotification(const Notification& notification)
{
    if (reloadWhileLoading())
        return;
    const auto old = AccountOutline::payloadRecord(notification, AccountNotifications::oldObject);
    const auto saved = AccountOutline::payloadRecord(notification, AccountNotifications::newObject);
    const auto isDebtorOrCreditor = [](const std::optional<Record>& account) {
        return account && !account->text(AccountKeys::acctDebtorCreditor).isEmpty();
    };
    // An account that is not a debtor or creditor after the save loses its row only if it was one
    // before.
    if (!isDebtorOrCreditor(saved)) {
        if (isDebtorOrCreditor(old))
            removeRow(old->text(AccountKeys::acctCode));
        return;
    }
    if (isDebtorOrCreditor(old)) {
        const int index = RecordRows::indexOfRow(records_, AccountKeys::acctCode, old->text(AccountKeys::acctCode));
        // A renamed account with no row in the report is left out.
        if (index < 0)
            return;
        Record row = records_.recordAt(index);
        row.setObject(saved->objectForKey(AccountKeys::acctCode), AccountKeys::acctCode);
        row.setObject(saved->objectForKey(AccountKeys::acctTitle), AccountKeys::acctTitle);
        sortRows();
        redisplayRows();
        return;
    }
    // Before the first load there are no rows to add to.
    if (!loaded_)
        return;
    const QString code = saved->text(AccountKeys::acctCode);
    // A row is added or replaced only when the read returns one; a failed read has already shown
    // its error.
    if (const std::optional<Record> row = getRecordForAccount(code))
        replaceRow(code, row);
}
