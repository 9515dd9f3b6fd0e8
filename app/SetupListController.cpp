#include "app/SetupListController.h"

#include "app/CostCentreStore.h"
#include "app/Launcher.h"
#include "book/CostCentreKeys.h"
#include "datakit/RVDataModeller.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/SortDescriptor.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

using platform::TableView;

// The titled columns and the values of a new row.
const QList<std::pair<QString, const char*>>& columnTitles()
{
    static const QList<std::pair<QString, const char*>> titles{{CostCentreKeys::code, "Code"},
                                                               {CostCentreKeys::description, "Description"}};
    return titles;
}

Record newRowValues()
{
    return Record{{CostCentreKeys::costCentre, QStringLiteral("Level 1")}, {CostCentreKeys::centreLevel, 1}};
}

// A row added in the list and not stored yet carries the kit's new-record mark.
bool isUnsaved(const Record& row)
{
    return row.objectForKey(RVDataModeller::changeMarkKey).toString() == QLatin1String("N");
}

// The row as stored: without the mark of a new row.
Record storedForm(const Record& row)
{
    Record stored = row.clone();
    stored.removeObjectForKey(RVDataModeller::changeMarkKey);
    return stored;
}

} // namespace

SetupListController::SetupListController(QWidget* pane, QObject* parent) : QObject(parent)
{
    platform::OutletResolver resolver(this, pane, QStringLiteral("Cost Centres"));
    detailsListView = resolver.outlet<TableView>(QStringLiteral("detailsListView"));
    noOfRowsText = resolver.outlet<QLabel>(QStringLiteral("noOfRowsText"));
    message = resolver.outlet<QLabel>(QStringLiteral("message"));
    addButton = resolver.outlet<QPushButton>(QStringLiteral("addButton"));
    deleteButton = resolver.outlet<QPushButton>(QStringLiteral("deleteButton"));
    missingOutlets_ = resolver.missingOutlets();
    if (detailsListView) {
        detailsListView->setDataSource(this);
        detailsListView->setDelegate(this);
    }
    // Wired here: "action" properties would be taken by the window's own
    // controller for its actions.
    if (addButton)
        connect(addButton, &QPushButton::clicked, this, &SetupListController::addRow);
    if (deleteButton)
        connect(deleteButton, &QPushButton::clicked, this, &SetupListController::deleteRow);
}

// 1. No message, no columns.
// 2. An empty name ends here.
// 3. The schema and the rows by code.
// 4. A column for each titled column of the schema, in schema order:
//    editable, sorted by its key, as long as its column holds.
// 5. The rows shown and counted.
void SetupListController::loadContentsOfTable(const QString& displayName)
{
    if (message)
        message->clear();
    if (!detailsListView)
        return;
    detailsListView->setTableColumns({});
    records_ = Array();
    displayName_ = displayName;
    if (displayName.isEmpty()) {
        detailsListView->reloadData();
        return;
    }
    tableName_ = CostCentreKeys::costCentresTable;
    QString error;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    const std::optional<Array> schema = modeller ? modeller->schemaArrayForTable(tableName_) : std::nullopt;
    const std::optional<Array> rows =
        schema ? modeller->lookup(platform::format("SELECT * FROM %@ ORDER BY code ", {tableName_}), &error)
               : std::nullopt;
    if (!schema || !rows) {
        if (message)
            message->setText(error.isEmpty() ? L("The cost centres cannot be read.") : error);
        detailsListView->reloadData();
        return;
    }
    schema_ = *schema;
    records_ = *rows;
    QList<platform::TableColumn> columns;
    for (const Value& field : schema_) {
        const QString name = field.record().objectForKey(QStringLiteral("Field")).toString();
        for (const auto& [key, title] : columnTitles()) {
            if (key != name)
                continue;
            platform::TableColumn column(key, L(title), key == CostCentreKeys::code ? 120 : 300);
            column.editable = true;
            column.maximumLength = lengthOfColumn(key);
            columns.append(column);
        }
    }
    detailsListView->setTableColumns(columns);
    // The last column takes the rest of the width.
    detailsListView->horizontalHeader()->setStretchLastSection(true);
    detailsListView->reloadData();
    redisplayNoOfRowsText();
}

int SetupListController::lengthOfColumn(const QString& column) const
{
    const std::optional<Record> field = RVDataModeller::getFieldDictionaryFromSchema(schema_, column);
    return field ? field->objectForKey(QStringLiteral("Length")).toString().toInt() : 0;
}

void SetupListController::redisplayNoOfRowsText()
{
    if (noOfRowsText)
        noOfRowsText->setText(platform::format(L("%d rows displayed"), {qint64(records_.count())}));
}

// A new row of the default values and an empty code and description; it is
// stored once a code is typed for it.
void SetupListController::addRow()
{
    if (!detailsListView || detailsListView->tableColumns().isEmpty())
        return;
    Record row = RVDataModeller::newRecordFromSchema(schema_);
    const Record defaults = newRowValues();
    for (const QString& key : defaults)
        row.setObject(defaults.objectForKey(key), key);
    records_.append(row);
    detailsListView->reloadData();
    const int last = records_.count() - 1;
    detailsListView->selectRowIndexes({last}, false);
    detailsListView->scrollRowToVisible(last);
    redisplayNoOfRowsText();
    detailsListView->editFirstEditableCell(last);
}

bool SetupListController::hasUnsavedChanges() const
{
    for (const Value& row : records_) {
        if (isUnsaved(row.record()))
            return true;
    }
    // A cell editor lives on the table's viewport while it is open.
    const QList<QLineEdit*> editors =
        detailsListView ? detailsListView->viewport()->findChildren<QLineEdit*>() : QList<QLineEdit*>();
    return std::any_of(editors.cbegin(), editors.cend(),
                       [](const QLineEdit* editor) { return editor->isVisible(); });
}

void SetupListController::explainUnsavedRows()
{
    if (std::any_of(records_.begin(), records_.end(),
                    [](const Value& row) { return isUnsaved(row.record()); }))
        refuse(L("A cost centre added is stored once it has a code of its own: type its code."));
}

int SetupListController::numberOfRowsInTableView(TableView*)
{
    return records_.count();
}

Value SetupListController::objectValueForTableColumn(TableView*, const QString& identifier, int row)
{
    return row >= 0 && row < records_.count() ? records_.recordAt(row).objectForKey(identifier) : Value();
}

// 1. An unchanged value changes nothing.
// 2. A row not stored yet takes the value; a code stores it (INSERT alone).
// 3. A stored row is stored again with the value, as long as the book's row
//    is still the one the list read; a failure puts the stored values back
//    and shows why, a change made meanwhile is asked about.
void SetupListController::setObjectValue(TableView*, const Value& value, const QString& identifier, int row)
{
    if (row < 0 || row >= records_.count())
        return;
    Record record = records_.recordAt(row);
    if (record.objectForKey(identifier) == value)
        return;
    const Record oldRow = record.clone();
    record.setObject(value, identifier);
    QString error;
    using Outcome = ChangedMeanwhile::Outcome;
    Outcome outcome = Outcome::Saved;
    if (isUnsaved(record)) {
        if (identifier == CostCentreKeys::code && !value.toString().trimmed().isEmpty()) {
            outcome =
                saveRowData(storedForm(record), std::nullopt, &error) ? Outcome::Saved : Outcome::Failed;
            if (outcome == Outcome::Saved)
                record.removeObjectForKey(RVDataModeller::changeMarkKey);
        }
    } else {
        outcome = CostCentreStore(schema_).saveRowAsRead(storedForm(record), oldRow, &error);
    }
    const Record edited = storedForm(record);
    if (outcome != Outcome::Saved) {
        for (const QString& key : oldRow)
            record.setObject(oldRow.objectForKey(key), key);
    }
    if (outcome == Outcome::Failed)
        refuse(error);
    if (detailsListView)
        detailsListView->reloadData();
    if (outcome == Outcome::ChangedMeanwhile)
        askAboutChangeMeanwhile(edited, oldRow);
}

void SetupListController::askAboutChangeMeanwhile(const Record& edited, const Record& oldRow)
{
    const QString code = oldRow.objectForKey(CostCentreKeys::code).toString();
    const QString text = platform::format(L("The cost centre %@ was changed meanwhile."), {code});
    if (message)
        message->setText(text);
    const QPointer<SetupListController> self(this);
    ChangedMeanwhile::ask(detailsListView ? detailsListView->window() : nullptr, text,
                          [self, edited, oldRow](ChangedMeanwhile::Choice choice) {
                              if (!self)
                                  return;
                              QString error;
                              if (choice == ChangedMeanwhile::Choice::KeepMine &&
                                  !self->saveRowData(edited, oldRow, &error))
                                  return self->refuse(error);
                              if (choice != ChangedMeanwhile::Choice::Cancel)
                                  self->loadContentsOfTable(self->displayName_);
                          });
}

bool SetupListController::saveRowData(const std::optional<Record>& newRow, const std::optional<Record>& oldRow,
                                      QString* error)
{
    return CostCentreStore(schema_).saveRowData(newRow, oldRow, error);
}

// 1. Nothing without a selection.
// 2. A row not stored yet just leaves the list.
// 3. The guards and the DELETE in one transaction (the store's); a refusal
//    or failure is shown with a beep and the row stays.
// 4. The row leaves the list; the row above it is selected.
void SetupListController::deleteRow()
{
    if (message)
        message->clear();
    const int row = detailsListView ? detailsListView->selectedRow() : -1;
    if (row < 0 || row >= records_.count())
        return;
    const Record record = records_.recordAt(row);
    QString error;
    if (!isUnsaved(record) &&
        !CostCentreStore(schema_).deleteRow(storedForm(record), records_.count() == 1, &error)) {
        refuse(error);
        return;
    }
    records_.removeAt(row);
    detailsListView->reloadData();
    redisplayNoOfRowsText();
    if (row > 0)
        detailsListView->selectRowIndexes({row - 1}, false);
}

void SetupListController::sortDescriptorsDidChange(TableView* tableView, const QList<platform::SortDescriptor>&)
{
    platform::SortDescriptor::sortArray(records_, tableView->sortDescriptors());
    tableView->reloadData();
}

bool SetupListController::textShouldEndEditing(TableView*, const QString& identifier, int row, const QString& text)
{
    if (message)
        message->clear();
    const QString refusal = refusalOfText(identifier, row, text);
    if (refusal.isEmpty())
        return true;
    refuse(refusal);
    return false;
}

// 1. A text longer than its column holds.
// 2. For the code: the row's own code again is accepted (a new row's empty
//    code too, which leaves the row unstored); an empty one and one that
//    another cost centre has, case and blanks around it aside, are refused.
QString SetupListController::refusalOfText(const QString& identifier, int row, const QString& text)
{
    const int length = lengthOfColumn(identifier);
    if (length > 0 && text.toUcs4().size() > length)
        return platform::format(L("The text is longer than the %@ characters the column holds."),
                                {QString::number(length)});
    if (identifier != CostCentreKeys::code || row < 0 || row >= records_.count())
        return QString();
    const QString ownCode = records_.recordAt(row).objectForKey(CostCentreKeys::code).toString();
    if (text == ownCode)
        return QString();
    if (text.trimmed().isEmpty())
        return L("The code cannot be empty.");
    QString error;
    const std::optional<bool> taken = CostCentreStore::codeTaken(text, ownCode, &error);
    if (!taken)
        return error;
    return *taken ? L("Code already exists.") : QString();
}

void SetupListController::refuse(const QString& text)
{
    platform::beep();
    if (message)
        message->setText(text);
}
