/*
 * Shows the voucher lines of one ledger account in a table that belongs to the host's window, read
 * off the main thread through the reads_ queue. awakeInWindow must run first: it finds the widgets
 * by name and sets up the amount and date formatters, data source, delegate, double action and a
 * footer that keeps the totals under their columns. displayTransactionsForAccount blanks the pane,
 * takes the account's codes and queues a read; showReading then either fills rows, count and
 * totals through showLines or shows the error. Sorting reorders transactions_ in place and
 * reselects the same line, and print and export reuse the table, with totals taken from the
 * labels' texts.
 */
#include "accounts/TransactionsController.h"

#include "accounts/RecordRows.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "book/VoucherOpener.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/ColumnFooter.h"
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TableView.h"
#include "printing/ExportTableView.h"
#include "printing/PrintHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

using namespace platform;

namespace {

// A balance column key not among VoucherKeys; it is formatted as an amount, like debit and credit.
const QString vouBalance = QStringLiteral("vouBalance");

} // namespace

// A default formatter, so totals can be formatted even before awakeInWindow supplies one.
TransactionsController::TransactionsController(QObject* parent)
    : QObject(parent), amountFormatter_(std::make_shared<RVDecimalNumberFormatter>())
{
}

TransactionsController::~TransactionsController()
{
    // The host's window usually goes first; a table that outlives this pane
    // must not call it.
    if (tableGuard_) {
        // tableGuard_ is a QPointer and is null once the table is gone, so only a live table is
        // detached.
        tableGuard_->setDataSource(nullptr);
        tableGuard_->setDelegate(nullptr);
    }
}

void TransactionsController::awakeInWindow(QWidget* window, std::shared_ptr<RVDecimalNumberFormatter> amountFormatter)
{
    window_ = window;
    // A null formatter keeps the one made in the constructor.
    if (amountFormatter)
        amountFormatter_ = std::move(amountFormatter);
    OutletResolver outlets(this, window, QStringLiteral("Transactions"));
    transactionsTableView = outlets.outlet<TableView>(QStringLiteral("transactionsTableView"));
    noOfRowsText = outlets.outlet<QLabel>(QStringLiteral("noOfRowsText"));
    transTotalDebit = outlets.outlet<QLabel>(QStringLiteral("transTotalDebit"));
    transTotalCredit = outlets.outlet<QLabel>(QStringLiteral("transTotalCredit"));
    totalsLabel = outlets.outlet<QLabel>(QStringLiteral("totalsLabel"));
    message = outlets.outlet<QLabel>(QStringLiteral("message"));
    progress = outlets.outlet<QProgressBar>(QStringLiteral("progress"));
    exportParamView = outlets.outlet<QWidget>(QStringLiteral("exportParamView"));
    exportFormat = outlets.outlet<QComboBox>(QStringLiteral("exportFormat"));
    exportFieldNames = outlets.outlet<QCheckBox>(QStringLiteral("exportFieldNames"));
    exportTotals = outlets.outlet<QCheckBox>(QStringLiteral("exportTotals"));
    // Any outlet may be missing and stays null, which is why every widget use below is
    // null-checked; the host can read the names through missingOutlets().
    missingOutlets_ = outlets.missingOutlets();
    tableGuard_ = transactionsTableView;
    reads_.setBusyHandler([this](bool busy) { ProgressIndicator::setAnimating(progress, busy); });
    // Without the table nothing is wired, though counts and totals still reach whichever labels
    // exist.
    if (!transactionsTableView)
        return;
    // One formatter instance serves all three amount columns.
    const auto amounts = std::make_shared<NumberValueFormatter>(amountFormatter_);
    for (const QString& column : {VoucherKeys::vouDebit, VoucherKeys::vouCredit, vouBalance})
        transactionsTableView->setFormatter(column, amounts);
    transactionsTableView->setFormatter(
        VoucherKeys::vouTransDate,
        std::make_shared<DateValueFormatter>(std::make_shared<DateFormatter>(OpenBook::localeDateFormatter())));
    transactionsTableView->setDataSource(this);
    transactionsTableView->setDelegate(this);
    transactionsTableView->setDoubleAction([this] { handleDoubleClick(); });
    // The totals stand under their columns, whatever their widths and order.
    if (totalsLabel && transTotalDebit && transTotalCredit) {
        auto* footer = new ColumnFooter(transactionsTableView, transTotalDebit->parentWidget());
        footer->placeUnder(VoucherKeys::vouDescription, totalsLabel);
        footer->placeUnder(VoucherKeys::vouDebit, transTotalDebit);
        footer->placeUnder(VoucherKeys::vouCredit, transTotalCredit);
    }
}

// The codes are taken here, on the main thread: the account's rows are the
// window's, and the read must not touch them.
void TransactionsController::displayTransactionsForAccount(const Record& account, bool recursivelyForChildren)
{
    // Blanking first removes the previous account's lines, count and totals at once, before the
    // read ends.
    blank();
    const QStringList codes = LedgerLines::codesOfAccount(account, recursivelyForChildren);
    // The worker captures the codes and a copy of filter_ as it stands now, so a later setFilter
    // does not change this read.
    reads_.request(
        [codes, filter = filter_] {
            Reading reading;
            // Without a modeller, lines stay empty and error holds the reason, which showReading
            // then reports.
            if (const std::shared_ptr<RVDataModeller> modeller =
                    OpenBook::dataModellerReportingFailure(&reading.error))
                reading.lines = LedgerLines::readLines(*modeller, codes, filter, &reading.error);
            return reading;
        },
        [this](const Reading& reading) { showReading(reading); });
}

// An empty pane with zero totals would claim the account has no lines: a
// failure leaves count and totals blank.
void TransactionsController::showReading(const Reading& reading)
{
    // On failure the pane stays as blank() left it: no rows, and count and totals blank.
    if (!reading.lines) {
        if (message)
            message->setText(format(L("The transactions could not be read: %@"), {reading.error}));
        return;
    }
    // A successful read removes the message of an earlier failure.
    if (message)
        message->clear();
    showLines(*reading.lines);
}

void TransactionsController::blank()
{
    // showLines writes "0 rows" and zero totals, so the labels are cleared afterwards; clearing
    // them first would be overwritten.
    showLines(Array());
    for (QLabel* label : {noOfRowsText, transTotalDebit, transTotalCredit})
        if (label)
            label->clear();
}

// The newest request: a read under way shows nothing after it.
void TransactionsController::clear()
{
    // Unlike blank(), this leaves "0 rows" and zero totals showing.
    reads_.requestNow([] { return Array(); }, [this](const Array& lines) { showLines(lines); });
}

void TransactionsController::showLines(const Array& lines)
{
    transactions_ = lines;
    if (transactionsTableView) {
        // New lines are shown in the order they arrive, so any old sort indicator is dropped.
        transactionsTableView->setSortDescriptors({});
        transactionsTableView->reloadData();
    }
    // The count is read back from the table, so it must follow reloadData.
    redisplayNoOfRowsText();
    displayTransactionsTotals();
}

void TransactionsController::redisplayNoOfRowsText()
{
    // Without a table the text reads 0 rows, even when lines are held.
    if (noOfRowsText)
        noOfRowsText->setText(
            format(L("%d rows displayed"), {transactionsTableView ? transactionsTableView->numberOfRows() : 0}));
}

void TransactionsController::displayTransactionsTotals()
{
    // Sums every held line; for example debits of 100.00 and 50.00 with one credit of 30.00 show
    // 150.00 and 30.00.
    Decimal debit;
    Decimal credit;
    for (const Value& line : transactions_) {
        debit += line.record().objectForKey(VoucherKeys::vouDebit).toDecimal();
        credit += line.record().objectForKey(VoucherKeys::vouCredit).toDecimal();
    }
    if (transTotalDebit)
        transTotalDebit->setText(amountFormatter_->stringFromNumber(debit));
    if (transTotalCredit)
        transTotalCredit->setText(amountFormatter_->stringFromNumber(credit));
}

// --- Table --------------------------------------------------------------------------

int TransactionsController::numberOfRowsInTableView(TableView*)
{
    return int(transactions_.count());
}

Value TransactionsController::objectValueForTableColumn(TableView*, const QString& identifier, int row)
{
    return RecordRows::recordAt(transactions_, row).objectForKey(identifier);
}

void TransactionsController::sortDescriptorsDidChange(TableView* tableView, const QList<SortDescriptor>&)
{
    // The line itself is remembered, not its voucher: a voucher may post
    // several lines to the accounts listed.
    const Record selected = RecordRows::recordAt(transactions_, tableView->selectedRow());
    // With no selection nothing is searched for afterwards.
    const bool hadSelection = tableView->selectedRow() >= 0;
    SortDescriptor::sortArray(transactions_, tableView->sortDescriptors());
    tableView->reloadData();
    if (!hadSelection)
        return;
    // The line is found again by identity; a line at row 5 that sorts to row 0 is selected at row
    // 0 and scrolled into view.
    for (int row = 0; row < transactions_.count(); ++row) {
        if (transactions_.recordAt(row).identity() == selected.identity()) {
            tableView->selectRowIndexes({row}, false);
            tableView->scrollRowToVisible(row);
            return;
        }
    }
}

void TransactionsController::handleDoubleClick()
{
    // Nothing happens without a selected row.
    if (!transactionsTableView || transactionsTableView->selectedRow() < 0)
        return;
    const Record line = RecordRows::recordAt(transactions_, transactionsTableView->selectedRow());
    // A line with an empty voucher key has no voucher to open.
    if (!line.objectForKey(VoucherKeys::vouKey).toString().isEmpty())
        VoucherOpener::showVoucher(line);
}

// --- Print and export -------------------------------------------------------------

QString TransactionsController::printTitle() const
{
    // Built from the filter's period and the parent account text set by the host.
    return LedgerLines::transactionsTitle(filter_.periodFrom, filter_.periodTo, transParentAccount_);
}

ColumnTexts TransactionsController::totalLabel() const
{
    // "Total" goes in the description column, where the window's totalsLabel sits too.
    return {{VoucherKeys::vouDescription, L("Total")}};
}

ColumnTexts TransactionsController::totalColumns() const
{
    // The totals are the labels' shown texts, so print and export match the window, and they are
    // blank when the labels are blank.
    return {{VoucherKeys::vouDebit, transTotalDebit ? transTotalDebit->text() : QString()},
            {VoucherKeys::vouCredit, transTotalCredit ? transTotalCredit->text() : QString()}};
}

void TransactionsController::printList(QWidget* window)
{
    // Each print makes a new handler, which replaces the previous one.
    printHandler_ = std::make_unique<PrintHandler>();
    printHandler_->initTableViewForWindow(window, {printTitle()}, transactionsTableView, totalLabel(), totalColumns(),
                                          false, ColumnTexts(), PrintInfo::Landscape);
}

void TransactionsController::exportList(QWidget* window)
{
    // Kept for savePanelDidEnd, which hands the window to the export.
    window_ = window;
    // Made before the panel opens; savePanelDidEnd does nothing without it.
    exportView_ = std::make_unique<ExportTableView>();
    // The previous panel is deleted before a new one is made, since only this raw pointer holds
    // it.
    delete savePanel_;
    savePanel_ = ExportTableView::exportPanel(this, exportParamView, LedgerLines::exportTitle(transParentAccount_),
                                              exportFormat ? exportFormat->currentText() : QString());
    savePanel_->beginSheetModalForWindow(window, [this](int returnCode) { savePanelDidEnd(returnCode); });
}

void TransactionsController::selectExportFormat()
{
    // Only while a panel exists; the allowed file types follow the chosen format.
    if (savePanel_)
        savePanel_->setAllowedFileTypes(
            ExportTableView::allowedFileTypesForFormat(exportFormat ? exportFormat->currentText() : QString()));
}

void TransactionsController::savePanelDidEnd(int returnCode)
{
    // A cancelled panel writes nothing.
    if (returnCode != SavePanel::OK || !exportView_)
        return;
    // One checkbox governs both the total label and the total columns.
    const bool totals = exportTotals && exportTotals->isChecked();
    exportView_->initWithTitles({printTitle()}, window_, transactionsTableView,
                                exportFieldNames && exportFieldNames->isChecked(), totals ? totalLabel() : ColumnTexts(),
                                totals ? std::optional<ColumnTexts>(totalColumns()) : std::nullopt, false, ColumnTexts());
    exportView_->doExport(*savePanel_, returnCode,
                          ExportTableView::contextInfoForFormat(exportFormat ? exportFormat->currentText() : QString()));
}
