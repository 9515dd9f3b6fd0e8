/*
 * Runs a voucher list window: it binds its outlets once the window file is loaded, then acts as
 * the table's data source and delegate, so every row count and cell comes from records(). That is
 * the search result held in found_ while a search is in force, or else every voucher. Search, a
 * confirmed delete and a sort each change what the table shows, then reload it, and search and
 * delete also recount the label. Delete, the period sheet and export are sheet-modal and change
 * state only in their completion callbacks, on the confirming response. Export writes the columns
 * as displayed, with separator and extension chosen by the format popup.
 */
#include "SampleListController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ImageWell.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/Sheet.h"

#include <QDir>
#include <QFile>

using namespace platform;

namespace {

// Gives the first row whose vouRefNo equals refNo, or -1 when none has it;
// sortDescriptorsDidChange uses -1 to skip reselecting.
int rowOf(const Array& records, const QString& refNo)
{
    for (int row = 0; row < records.count(); ++row)
        if (records.recordAt(row).objectForKey(QStringLiteral("vouRefNo")).toString() == refNo)
            return row;
    return -1;
}

// Takes out only the first record equal to record and does nothing when none matches, so a delete
// removes one copy from each list it is called on.
void removeRecord(Array& records, const Record& record)
{
    for (int row = 0; row < records.count(); ++row)
        if (records.recordAt(row) == record) {
            records.removeAt(row);
            return;
        }
}

} // namespace

SampleListController::SampleListController(const Array& vouchers)
    : WindowController(QStringLiteral("TestWindow")), vouchers_(vouchers)
{
}

void SampleListController::awakeFromNib()
{
    // Each outlet is looked up by its name in the window file; the steps below use tableListView
    // and noOfRowsText, so these lookups must come first.
    tableListView = outlet<TableView>(QStringLiteral("tableListView"));
    searchField = outlet<SearchField>(QStringLiteral("searchField"));
    imageView = outlet<ImageWell>(QStringLiteral("imageView"));
    noOfRowsText = outlet<QLabel>(QStringLiteral("noOfRowsText"));
    btnDelete = outlet<QPushButton>(QStringLiteral("btnDelete"));
    btnFilter = outlet<QPushButton>(QStringLiteral("btnFilter"));
    btnExport = outlet<QPushButton>(QStringLiteral("btnExport"));
    filterSheetWindow = outlet<QWidget>(QStringLiteral("filterSheetWindow"));
    filterSheetFrYear = outlet<QLineEdit>(QStringLiteral("filterSheetFrYear"));
    btnFilterOK = outlet<QPushButton>(QStringLiteral("btnFilterOK"));
    btnFilterCancel = outlet<QPushButton>(QStringLiteral("btnFilterCancel"));
    exportParamView = outlet<QWidget>(QStringLiteral("exportParamView"));
    exportFormat = outlet<QComboBox>(QStringLiteral("exportFormat"));
    exportFieldNames = outlet<QCheckBox>(QStringLiteral("exportFieldNames"));

    // The pattern's two halves format positive and negative amounts: 1234.5 shows as 1,234.50 and
    // -20 as (20.00). The en_US locale fixes comma grouping and the decimal point. The edit test
    // expects typed text such as (1,000.25) to be read back through the same formatter as
    // -1000.25.
    amountFormatter_ = std::make_shared<NumberFormatter>();
    amountFormatter_->setLocale(QStringLiteral("en_US"));
    amountFormatter_->setFormat(QStringLiteral("#,##0.00;(#,##0.00)"));
    tableListView->setFormatter(QStringLiteral("vouAmount"), std::make_shared<NumberValueFormatter>(amountFormatter_));
    tableListView->setPopUpItems(QStringLiteral("vouCostCentre1"), {QStringLiteral("HQ"), QStringLiteral("SALES")});
    // From here on, row counts and cell values come from this controller, so found_ and vouchers_
    // decide what the table shows.
    tableListView->setDataSource(this);
    tableListView->setDelegate(this);
    tableListView->setDoubleAction([this] { handleDoubleClick(); });
    setTitle(QStringLiteral("Voucher List"));
    // The label is filled once here; after that only search and a confirmed delete refresh it.
    redisplayNoOfRowsText();
}

int SampleListController::numberOfRowsInTableView(TableView*)
{
    return records().count();
}

Value SampleListController::objectValueForTableColumn(TableView*, const QString& identifier, int row)
{
    return records().recordAt(row).objectForKey(identifier);
}

void SampleListController::setObjectValue(TableView*, const Value& value, const QString& identifier, int row)
{
    // An unchanged value returns before fieldDidChange, so changes_ counts only edits that differ
    // from what was stored.
    Record record = records().recordAt(row);
    if (record.objectForKey(identifier) == value)
        return;
    record.setObject(value, identifier);
    fieldDidChange();
}

// The selected voucher stays selected and in view.
void SampleListController::sortDescriptorsDidChange(TableView* tableView, const QList<SortDescriptor>&)
{
    // The reference number is read before sorting because the selected index no longer names the
    // same voucher once rows move.
    const int selected = tableView->selectedRow();
    const QString refNo = selected < 0 ? QString() : objectValueForTableColumn(tableView, QStringLiteral("vouRefNo"), selected).toString();
    Array shown = records();
    SortDescriptor::sortArray(shown, tableView->sortDescriptors());
    tableView->reloadData();
    // Example: GE-0002 selected at row 2; an ascending amount sort orders -20, 500, 1234.5, so
    // rowOf finds it at row 1, which is selected and scrolled into view.
    const int row = rowOf(shown, refNo);
    if (row >= 0) {
        tableView->selectRowIndexes({row}, false);
        tableView->scrollRowToVisible(row);
    }
}

void SampleListController::tableViewSelectionDidChange(TableView* tableView)
{
    // Delete is enabled only while a row is selected; deleteRecord still checks, since it can be
    // called with no selection.
    btnDelete->setEnabled(tableView->selectedRow() >= 0);
}

void SampleListController::search(QObject*)
{
    const QString text = searchField->text();
    // found_ is cleared first so an empty field shows every voucher again; otherwise it holds the
    // vouchers whose description contains the text in any case, so RENT matches Office rent and
    // Rent deposit.
    found_.reset();
    if (!text.isEmpty()) {
        Array matching;
        for (const Value& voucher : vouchers_)
            if (voucher.record().objectForKey(QStringLiteral("vouDescription")).toString().contains(text, Qt::CaseInsensitive))
                matching.append(voucher);
        found_ = matching;
    }
    // Reload before recounting, since the label reads the table's row count.
    tableListView->reloadData();
    redisplayNoOfRowsText();
}

void SampleListController::deleteRecord()
{
    const int row = tableListView->selectedRow();
    // With no selection the user hears a beep and no alert comes up.
    if (row < 0) {
        beep();
        return;
    }
    // The record, not the row, is captured for the reply, so the voucher removed is the one
    // selected when the alert came up.
    const Record voucher = records().recordAt(row);
    Alert alert;
    alert.setMessageText(QStringLiteral("Delete Voucher"));
    alert.setInformativeText(QStringLiteral("Are you sure you want to delete the selected record?"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    alert.addButtonWithTitle(QStringLiteral("Delete"));
    alert.beginSheetModalForWindow(window(), [this, voucher](int response) {
        // Only the second button, Delete, removes the voucher; any other response leaves both
        // lists as they were.
        if (response != Alert::SecondButton)
            return;
        // Removing from both lists keeps the shown search result in step with vouchers_, so
        // clearing the search later does not bring the voucher back.
        removeRecord(vouchers_, voucher);
        if (found_)
            removeRecord(*found_, voucher);
        tableListView->reloadData();
        redisplayNoOfRowsText();
    });
}

void SampleListController::showFilterSheet()
{
    // The field starts from the last accepted period; periodFrom_ changes only when the sheet ends
    // with OK, so Cancel discards what was typed.
    filterSheetFrYear->setText(periodFrom_);
    Sheet::begin(filterSheetWindow, window(), [this](int returnCode) {
        if (returnCode == Sheet::OK)
            periodFrom_ = filterSheetFrYear->text();
    });
}

void SampleListController::acceptFilterSheet()
{
    // An empty year beeps and leaves the sheet up, so the OK completion runs only with some text
    // in the field.
    if (filterSheetFrYear->text().isEmpty()) {
        beep();
        return;
    }
    Sheet::end(filterSheetWindow, Sheet::OK);
}

void SampleListController::closeFilterSheet()
{
    Sheet::end(filterSheetWindow, Sheet::Cancel);
}

void SampleListController::exportList()
{
    // Each export builds a new panel and keeps it in savePanel_ so selectExportFormat can change
    // its file types while it is up.
    delete savePanel_;
    savePanel_ = new SavePanel(this);
    savePanel_->setPrompt(QStringLiteral("Export"));
    savePanel_->setAccessoryView(exportParamView);
    // The window title is the proposed name; with csv allowed the panel proposes Voucher List.csv.
    savePanel_->setNameFieldStringValue(title());
    savePanel_->setAllowedFileTypes(allowedFileTypes());
    savePanel_->setDirectory(QDir::homePath());
    savePanel_->beginSheetModalForWindow(window(), [this](int response) {
        if (response != SavePanel::OK)
            return;
        // url() is read only on OK; if the file cannot be opened, nothing is written and nothing
        // is reported.
        QFile file(savePanel_->url());
        if (file.open(QIODevice::WriteOnly))
            file.write(exportText().toUtf8());
    });
}

void SampleListController::selectExportFormat()
{
    // Before the first export savePanel_ is null, and the chosen format only affects the next
    // export.
    if (savePanel_)
        savePanel_->setAllowedFileTypes(allowedFileTypes());
}

void SampleListController::fieldDidChange()
{
    ++changes_;
}

void SampleListController::redisplayNoOfRowsText()
{
    // Example: after a search matching two vouchers this reads 2 rows displayed.
    noOfRowsText->setText(QStringLiteral("%1 rows displayed").arg(tableListView->numberOfRows()));
}

void SampleListController::handleDoubleClick()
{
    // The clicked row, not the selection, names the voucher; a negative row records nothing.
    const int row = tableListView->clickedRow();
    if (row >= 0)
        opened_.append(objectValueForTableColumn(tableListView, QStringLiteral("vouRefNo"), row).toString());
}

QStringList SampleListController::allowedFileTypes() const
{
    // Only the exact title Comma Separated Values gives csv; any other choice gives xls.
    return {exportFormat->currentText() == QLatin1String("Comma Separated Values") ? QStringLiteral("csv")
                                                                                  : QStringLiteral("xls")};
}

// The columns as shown and the cells as their formatters show them.
QString SampleListController::exportText() const
{
    // csv uses commas and every other type uses tabs, so an xls export is tab-separated text.
    const QString separator = allowedFileTypes().first() == QLatin1String("csv") ? QStringLiteral(",") : QStringLiteral("\t");
    // Columns come in the table's order and rows as the table shows them, so a sort or search in
    // force shapes the file.
    const QList<TableColumn> columns = tableListView->tableColumns();
    QString text;
    const auto addLine = [&](const std::function<QString(const TableColumn&)>& field) {
        QStringList fields;
        for (const TableColumn& column : columns)
            fields.append(QLatin1Char('"') + field(column) + QLatin1Char('"'));
        text += fields.join(separator) + QLatin1Char('\n');
    };
    // The line of column titles is written only when the accessory checkbox is ticked.
    if (exportFieldNames->isChecked())
        addLine([](const TableColumn& column) { return column.title; });
    for (int row = 0; row < tableListView->numberOfRows(); ++row)
        addLine([&](const TableColumn& column) { return tableListView->stringValue(column.identifier, row); });
    return text;
}
