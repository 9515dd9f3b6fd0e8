/*
 * Lists vouchers as an outline in which each header row is a voucher record and its children are
 * the voucher's lines, read on the first expansion and kept on the header under vouDetails.
 * formatRecord marks a record as a header and blanks its line columns, and readRowFigures stores
 * each header's debit and credit sums from one grouped query. The footer totals add up those
 * stored sums, never the shown lines. Expanding everything reads every header's lines on one
 * shared modeller, and notifications of saved vouchers and accounts patch the lines already read
 * instead of reloading the list.
 */
#include "vouchers/VoucherListController.h"

#include "accounts/BalancesEngine.h"
#include "accounts/RecordRows.h"
#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "datakit/Decimal.h"
#include "platform/core/Localization.h"
#include "platform/core/Notification.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ColumnFooter.h"
#include "platform/ui/ExpandAllButton.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "printing/ExportOutlineView.h"
#include "printing/PrintHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace VoucherKeys;
using platform::OutlineView;

namespace {

// Line rows show an empty journal type, so the header's journal type is also kept under this key;
// double-click uses it to choose the editor for a header or a line alike.
const QString vouHiddenJournalTypeKey = QStringLiteral("vouHiddenJournalType");
const QString vouHeaderKey = QStringLiteral("vouHeader");
const QString vouRemarksKey = QStringLiteral("vouRemarks");
const QString vouDetailsKey = QStringLiteral("vouDetails");
// A header's sums of its lines.
const QString linesDebitKey = QStringLiteral("linesDebit");
const QString linesCreditKey = QStringLiteral("linesCredit");
// Only records passed through formatRecord carry this mark, so line rows and the blank row are
// never headers and never expandable.
const QString headerMark = QStringLiteral("Header");

bool isHeader(const Record& item)
{
    return item.objectForKey(vouHeaderKey).toString() == headerMark;
}

// Zero is shown as no amount.
Value amountOrEmpty(const Value& amount)
{
    // An amount of 12.50 is kept, 0 becomes the empty text, and a value that is no number (null,
    // text) also becomes the empty text.
    return amount.isNumber() && !amount.toDecimal().isZero() ? amount : Value(QString());
}

Decimal amountOf(const Record& line, const QString& key)
{
    const Value value = line.objectForKey(key);
    // Non-numbers, including the empty text amountOrEmpty writes, count as zero, so sums over rows
    // never fail on a blank cell.
    return value.isNumber() ? value.toDecimal() : Decimal::zero();
}

// The keys of a line row; the blank row holds each as an empty text.
const QStringList& lineKeys()
{
    // These are the twelve keys each line record gets in formatVoucherDetails, so the blank row
    // has the same columns as a line.
    static const QStringList keys{vouKey,     vouHiddenJournalTypeKey, vouYearMonth,  vouSequenceNo,
                                  vouTransDate, vouRefNo,              vouJournalType, vouAcctCode,
                                  vouDescription, vouDebit,            vouCredit,      vouRemarksKey};
    return keys;
}

} // namespace

VoucherListController::VoucherListController(const QString& windowNibName, QObject* parent)
    : JournalListController(windowNibName, parent)
{
}

VoucherListController::~VoucherListController()
{
    // The outline may outlive this controller, so it stops asking it for items.
    if (OutlineView* outline = outlineView())
        outline->setDataSource(nullptr);
}

OutlineView* VoucherListController::outlineView() const
{
    // Null when the outlet is not an outline view; callers such as handleDoubleClick use the
    // result without checking.
    return dynamic_cast<OutlineView*>(tableListView);
}

void VoucherListController::awakeFromNib()
{
    btnExpandAll = outlet<QPushButton>(QStringLiteral("btnExpandAll"));
    ttlDebit = outlet<QLabel>(QStringLiteral("ttlDebit"));
    ttlCredit = outlet<QLabel>(QStringLiteral("ttlCredit"));
    OpenBook* book = OpenBook::shared();
    // The formatter gets its own copy of the book's base-currency settings, or stays a default
    // formatter when no book or book formatter exists.
    baseCurrencyFormatter = std::make_shared<RVDecimalNumberFormatter>();
    if (book && book->baseCurrencyFormatter())
        *baseCurrencyFormatter = *book->baseCurrencyFormatter();
    if (auto* outline = outlet<OutlineView>(QStringLiteral("tableListView"))) {
        outline->setDataSource(this);
        outline->setDelegate(this);
        platform::ExpandAllButton::follow(btnExpandAll, outline);
        const auto amounts = std::make_shared<platform::NumberValueFormatter>(baseCurrencyFormatter);
        outline->setFormatter(vouDebit, amounts);
        outline->setFormatter(vouCredit, amounts);
        // The totals stand under their columns, whatever their widths and order.
        auto* label = outlet<QLabel>(QStringLiteral("totalLabel"));
        if (label && ttlDebit && ttlCredit) {
            // The footer is parented to the totals' own container, so the labels keep their place
            // while following the column layout.
            auto* footer = new platform::ColumnFooter(outline, ttlDebit->parentWidget());
            footer->placeUnder(vouDescription, label);
            footer->placeUnder(vouDebit, ttlDebit);
            footer->placeUnder(vouCredit, ttlCredit);
        }
    }
    // The base setup runs last, after the data source, formatters and footer are in place.
    JournalListController::awakeFromNib();
}

QString VoucherListController::lineDescription(const QString& accountTitle, bool credit)
{
    // Debit lines are indented two spaces and credit lines four, so "Cash" on a credit reads "
    // Cash".
    return (credit ? QStringLiteral("    ") : QStringLiteral("  ")) + accountTitle;
}

void VoucherListController::formatRecord(Record& record) const
{
    // The journal type is kept under the hidden key, and the line columns are blanked so a header
    // row shows no amounts; its totals live under linesDebit and linesCredit instead.
    record.setObject(record.objectForKey(vouJournalType), vouHiddenJournalTypeKey);
    record.setObject(headerMark, vouHeaderKey);
    for (const QString& key : {vouSequenceNo, vouAcctCode, vouDebit, vouCredit, vouRemarksKey})
        record.setObject(QString(), key);
}

// One query for the lines with their account titles; a line whose account is
// gone gets the empty title.
bool VoucherListController::formatVoucherDetails(Record& header, RVDataModeller& modeller, QString* error)
{
    // The LEFT JOIN keeps a line whose account no longer exists; ORDER BY keeps the voucher's
    // sequence.
    const std::optional<Array> lines = modeller.lookup(
        QStringLiteral("SELECT d.*, a.`acctTitle` AS `lineAcctTitle` FROM act_v_details d "
                       "LEFT JOIN act_accounts a ON a.`acctCode` = d.`vouAcctCode` "
                       "WHERE d.`vouKey`=%1 ORDER BY d.`vouSequenceNo`")
            .arg(RVDataModeller::quotedStringForObject(header.objectForKey(vouKey), modeller.databaseType())),
        error);
    if (!lines)
        return false;
    Array details;
    for (const Value& row : *lines) {
        const Record line = row.record();
        const Value title = line.objectForKey(QStringLiteral("lineAcctTitle"));
        // A line counts as a credit when its credit is non-zero; this only chooses the
        // indentation.
        const bool credit = !amountOf(line, vouCredit).isZero();
        details.append(Record{{vouKey, line.objectForKey(vouKey)},
                              {vouHiddenJournalTypeKey, header.objectForKey(vouJournalType)},
                              {vouYearMonth, header.objectForKey(vouYearMonth)},
                              {vouSequenceNo, line.objectForKey(vouSequenceNo)},
                              {vouTransDate, QString()},
                              {vouRefNo, QString()},
                              {vouJournalType, QString()},
                              {vouAcctCode, line.objectForKey(vouAcctCode)},
                              {vouDescription, lineDescription(title.isText() ? title.text() : QString(), credit)},
                              {vouDebit, amountOrEmpty(line.objectForKey(vouDebit))},
                              {vouCredit, amountOrEmpty(line.objectForKey(vouCredit))},
                              {vouRemarksKey, line.objectForKey(vouDescription)}});
    }
    // Each header's children end with a row whose every key is empty text; its empty vouKey makes
    // double-click ignore it.
    Record blank;
    for (const QString& key : lineKeys())
        blank.setObject(QString(), key);
    details.append(blank);
    // Storing the array on the header is what makes detailsOf skip the read next time.
    header.setObject(details, vouDetailsKey);
    return true;
}

QString VoucherListController::lineTotalsQuery(const QString& condition, const QString& databaseType)
{
    // Each sum is rounded to the book's fraction digits by exactSum, grouped per voucher key.
    const int digits = BalancesEngine::fractionDigits();
    return QStringLiteral(
               "SELECT d.`vouKey` AS `vouKey`, %1 AS `%2`, %3 AS `%4` FROM %5 WHERE %6 GROUP BY d.`vouKey`")
        .arg(RVDataModeller::exactSum(QStringLiteral("d.`vouDebit`"), digits, databaseType), linesDebitKey,
             RVDataModeller::exactSum(QStringLiteral("d.`vouCredit`"), digits, databaseType), linesCreditKey,
             BalancesEngine::lineSource(BalancesEngine::LinePlan::PeriodVouchers, databaseType).tables,
             condition);
}

bool VoucherListController::readLineTotals(const Array& headers, const QString& condition,
                                           RVDataModeller& modeller, QString* error)
{
    const std::optional<Array> sums =
        modeller.lookup(lineTotalsQuery(condition, modeller.databaseType()), error);
    if (!sums)
        return false;
    // The sums are indexed by voucher key so each header finds its row without a second query.
    QHash<QString, Record> byKey;
    for (const Value& row : *sums)
        byKey.insert(row.record().objectForKey(vouKey).toString(), row.record());
    for (const Value& row : headers) {
        Record header = row.record();
        // A header with no line rows in the result gets an empty record here, and figureOf
        // receives its missing values.
        const Record sum = byKey.value(header.objectForKey(vouKey).toString());
        for (const QString& key : {linesDebitKey, linesCreditKey})
            header.setObject(BalancesEngine::figureOf(sum.objectForKey(key)), key);
    }
    return true;
}

bool VoucherListController::readRowFigures(Array& rows, RVDataModeller& modeller, QString* error)
{
    // The list's journal type and period, prefixed with v., restrict the summed lines to those of
    // the listed headers.
    const QString condition = conditionForJournalType(journalType(), periodFrom(), periodTo(),
                                                      modeller.databaseType(), QStringLiteral("v."));
    return readLineTotals(rows, condition, modeller, error);
}

Array VoucherListController::detailsOf(Record& header)
{
    const Value read = header.objectForKey(vouDetailsKey);
    if (read.isArray())
        return read.array();
    // During expandOrCollapseAllLevels every header reads on the one modeller set there; otherwise
    // each read asks OpenBook anew.
    std::shared_ptr<RVDataModeller> modeller = expansionModeller_ ? expansionModeller_ : OpenBook::dataModeller();
    QString error = modeller ? QString() : OpenBook::unreachableText();
    if (modeller && formatVoucherDetails(header, *modeller, &error))
        return header.objectForKey(vouDetailsKey).array();
    // On failure vouDetails stays unset, so the header shows no children now and tries reading
    // again next time.
    showLinesUnread(error);
    return {};
}

void VoucherListController::readLineTotalsOfSavedVoucher(const Record& header)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    QString error = modeller ? QString() : OpenBook::unreachableText();
    // The condition selects only this voucher's lines, so one saved header gets its sums without
    // reading the whole list.
    if (modeller &&
        readLineTotals(Array{header},
                       QStringLiteral("v.`vouKey`=") + modeller->quoted(header.objectForKey(vouKey)),
                       *modeller, &error))
        return;
    showLinesUnread(error);
}

void VoucherListController::showLinesUnread(const QString& error)
{
    platform::Alert alert;
    alert.setMessageText(L("The lines of the voucher could not be read."));
    alert.setInformativeText(error);
    // The sheet only informs; its response is ignored.
    alert.beginSheetModalForWindow(window(), [](int) {});
}

// --- Outline data source -----------------------------------------------------------

int VoucherListController::numberOfChildrenOfItem(OutlineView*, const std::optional<Record>& item)
{
    // The root's children are the loaded headers.
    if (!item)
        return int(records().count());
    // Line rows and the blank row have no children.
    if (!isHeader(*item))
        return 0;
    // A copy is passed because detailsOf needs a mutable record to store the lines it reads.
    Record header = *item;
    return int(detailsOf(header).count());
}

Record VoucherListController::child(OutlineView*, int index, const std::optional<Record>& item)
{
    if (!item)
        return records().recordAt(index);
    Record header = *item;
    return detailsOf(header).recordAt(index);
}

bool VoucherListController::isItemExpandable(OutlineView*, const Record& item)
{
    return isHeader(item);
}

Value VoucherListController::objectValueForTableColumn(OutlineView*, const QString& identifier, const Record& item)
{
    // Every column shows the item's value under the column identifier, so headers and lines differ
    // only in what their keys hold.
    return item.objectForKey(identifier);
}

// The selected item stays selected.
void VoucherListController::sortDescriptorsDidChange(OutlineView* outline, const QList<platform::SortDescriptor>&)
{
    // The item is remembered before the reload, because its row number changes with the new order.
    const int selected = outline->selectedRow();
    const std::optional<Record> item = selected >= 0 ? outline->itemAtRow(selected) : std::nullopt;
    Array shown = records();
    platform::SortDescriptor::sortArray(shown, outline->sortDescriptors());
    outline->reloadData();
    if (item) {
        const int row = outline->rowForItem(*item);
        if (row >= 0)
            selectRow(row);
    }
}

void VoucherListController::outlineViewColumnDidMove(OutlineView*)
{
    // Moved columns need their column menus rebuilt.
    setUpColumnMenus();
}

void VoucherListController::outlineViewItemDidExpand(OutlineView*, const Record&)
{
    // While all levels expand, the count and totals are written once at the end instead of per
    // item.
    if (!expandingAll_)
        redisplayNoOfRowsText();
}

void VoucherListController::outlineViewItemDidCollapse(OutlineView* outline, const Record& item)
{
    if (!expandingAll_)
        redisplayNoOfRowsText();
    // A header whose lines could not be read is reloaded once the current event finishes, so the
    // next expansion asks for its children again; the guard skips it if the outline is gone or the
    // header is no longer shown.
    if (!isHeader(item) || item.contains(vouDetailsKey))
        return;
    QTimer::singleShot(0, this, [outline = QPointer<OutlineView>(outline), item] {
        if (outline && outline->rowForItem(item) >= 0)
            outline->reloadItem(item, true);
    });
}

// --- Totals -----------------------------------------------------------------------------

void VoucherListController::redisplayNoOfRowsText()
{
    // Totals follow each count update, so loading, expanding and saving all refresh both.
    JournalListController::redisplayNoOfRowsText();
    redisplayTotals();
}

void VoucherListController::redisplayTotals()
{
    if (!ttlDebit || !ttlCredit)
        return;
    // No totals of a list that could not be read: zero would be a figure.
    if (readFailed()) {
        ttlDebit->clear();
        ttlCredit->clear();
        return;
    }
    // Summing the headers' stored sums keeps the totals the same whether rows are expanded or not:
    // headers of 100 and 50 debit give 150.
    Decimal debit;
    Decimal credit;
    for (const Value& row : records()) {
        debit += amountOf(row.record(), linesDebitKey);
        credit += amountOf(row.record(), linesCreditKey);
    }
    ttlDebit->setText(baseCurrencyFormatter->stringFromNumber(debit));
    ttlCredit->setText(baseCurrencyFormatter->stringFromNumber(credit));
}

// Every expansion reads on one connection.
void VoucherListController::expandOrCollapseAllLevels()
{
    {
        // The progress indicator runs only for this block; the shared modeller and the flag are
        // cleared before the count is written.
        const platform::ProgressIndicator::Running running(progress);
        expansionModeller_ = OpenBook::dataModeller();
        expandingAll_ = true;
        // The button's checked state chooses expanding or collapsing.
        RecordRows::expandOrCollapseAll(outlineView(), records(), btnExpandAll->isChecked());
        expansionModeller_.reset();
        expandingAll_ = false;
    }
    redisplayNoOfRowsText();
}

// --- Opening, notifications ---------------------------------------------------------------

// A header or a line opens its voucher in the editor of its journal; the blank row nothing.
void VoucherListController::handleDoubleClick()
{
    OutlineView* outline = outlineView();
    const int row = outline->selectedRow();
    const std::optional<Record> item = row >= 0 ? outline->itemAtRow(row) : std::nullopt;
    // No selection or the blank row, whose vouKey is empty, opens nothing.
    if (!item || item->objectForKey(vouKey).toString().isEmpty())
        return;
    // The hidden journal type is used because line rows show an empty journal type.
    openVoucher(*item, item->objectForKey(vouHiddenJournalTypeKey).toString());
}

// The statuses and the New button stay those of the last loading.
void VoucherListController::handleLogStatusChangedNotification(const platform::Notification&)
{
}

// The saved voucher's header comes back expanded, with its lines read anew,
// when it was expanded or everything is; the row count and totals follow.
void VoucherListController::handleVoucherSavedNotification(const platform::Notification& notification)
{
    OutlineView* outline = outlineView();
    const Record payload = notification.object.value<Record>();
    const QString key = payload.objectForKey(VoucherNotifications::newObject).record().objectForKey(vouKey).toString();
    // The expansion state is read before acceptSavedVoucher changes the list, since it decides
    // whether the new header is expanded again.
    bool wasExpanded = false;
    for (const Value& row : records())
        if (row.record().objectForKey(vouKey).toString() == key)
            wasExpanded = outline->isItemExpanded(row.record());
    const std::optional<Record> header = acceptSavedVoucher(notification);
    if (header) {
        // The saved header's line sums are read anew so the footer totals include the change.
        readLineTotalsOfSavedVoucher(*header);
        outline->reloadData();
        if (wasExpanded || btnExpandAll->isChecked())
            outline->expandItem(*header);
        const int row = outline->rowForItem(*header);
        if (row >= 0)
            selectRow(row);
    }
    // The count and totals are rewritten even when the saved voucher is not taken into the list.
    redisplayNoOfRowsText();
}

// Read lines on the old account take the new code and title, indented as when read.
void VoucherListController::handleAccountSavedNotification(const platform::Notification& notification)
{
    const std::optional<AccountChange> change = accountChange(notification);
    if (!change)
        return;
    const QString& oldCode = change->oldCode;
    forgetSearchTexts();
    OutlineView* outline = outlineView();
    const bool searching = recordsFromSearch_.has_value();
    // The search's headers are headers of the full list.
    for (const Value& row : recordsFromFile_) {
        const Record header = row.record();
        const Value details = header.objectForKey(vouDetailsKey);
        // Headers whose lines were never read have nothing to patch; their lines will be read with
        // the new code.
        if (!details.isArray())
            continue;
        bool changed = false;
        for (const Value& lineValue : details.array()) {
            Record line = lineValue.record();
            // An empty old code is skipped so lines without an account are not given the saved
            // account.
            if (line.objectForKey(vouAcctCode).toString() != oldCode || oldCode.isEmpty())
                continue;
            line.setObject(change->newCode, vouAcctCode);
            line.setObject(lineDescription(change->newTitle, !amountOf(line, vouCredit).isZero()), vouDescription);
            changed = true;
        }
        // While a search is shown, only headers present in the outline are reloaded.
        if (changed && (!searching || outline->rowForItem(header) >= 0))
            outline->reloadItem(header, true);
    }
}

// --- Printing and export -------------------------------------------------------------------

ColumnTexts VoucherListController::totalLabel() const
{
    return {{vouDescription, L("Total")}};
}

ColumnTexts VoucherListController::totalColumns() const
{
    // The totals are printed and exported as the footer shows them, in the base-currency format.
    return {{vouDebit, ttlDebit->text()}, {vouCredit, ttlCredit->text()}};
}

void VoucherListController::printList()
{
    printHandler_ = std::make_unique<PrintHandler>();
    // The list is printed landscape, with the footer's label and totals.
    printHandler_->initOutlineViewForWindow(window(), {title()}, outlineView(), totalLabel(), totalColumns(), false,
                                            {}, platform::PrintInfo::Landscape);
}

std::unique_ptr<ExportTableView> VoucherListController::makeExportView() const
{
    return std::make_unique<ExportOutlineView>();
}

void VoucherListController::savePanelDidEnd(int returnCode)
{
    // A cancelled panel or a missing export view exports nothing.
    if (returnCode != platform::SavePanel::OK || !exportView())
        return;
    // One checkbox decides both the total label and the total figures in the export.
    const bool totals = exportTotals->isChecked();
    exportView()->initWithTitles({title()}, window(), tableListView, exportFieldNames->isChecked(),
                                 totals ? totalLabel() : ColumnTexts(),
                                 totals ? std::optional<ColumnTexts>(totalColumns()) : std::nullopt, true, {});
    exportView()->doExport(*savePanel(), returnCode, ExportTableView::contextInfoForFormat(exportFormat->currentText()));
}
