// The journal list's search field and column menus. Everything here works
// through TabularView, so the voucher list's outline gets the same search and
// menus.

#include "vouchers/JournalListController.h"

#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherKeys.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Beep.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TableView.h"

#include <QProgressBar>

using platform::MenuItem;
using platform::SearchField;

namespace {

// Titles never offered in the column menu.
bool isOfferedTitle(const QString& title)
{
    return title != QLatin1String("l") && title != QLatin1String("u");
}

MenuItem disabledItem(const QString& title)
{
    MenuItem item;
    item.title = title;
    item.enabled = false;
    return item;
}

MenuItem taggedItem(const QString& title, int tag, int indentationLevel = 0)
{
    MenuItem item;
    item.title = title;
    item.tag = tag;
    item.indentationLevel = indentationLevel;
    return item;
}

} // namespace

QString JournalListController::searchScope() const
{
    return searchField && searchField->hasSearchMenuTemplate() ? searchField->placeholderText() : L("All Columns");
}

// 1. The hidden titles: the corner menu's own beyond its fixed items (the
//    heading and its separator), else those the settings offer; never a
//    visible column's, nor "l" or "u".
// 2. The search menu and the corner menu from the visible columns in order.
// 3. A hidden column that was the scope gives the scope back to all columns.
void JournalListController::setUpColumnMenus()
{
    if (!tableListView)
        return;
    const QList<MenuItem> corner = tableListView->cornerMenuItems();
    constexpr qsizetype fixedItems = 2;
    QStringList hiddenTitles;
    if (corner.size() > fixedItems) {
        for (qsizetype index = fixedItems; index < corner.size(); ++index)
            hiddenTitles.append(corner.at(index).title);
    } else {
        for (const QVariant& title : platform::UserDefaults::standard().arrayForKey(SettingKeys::recordFormatTitles))
            hiddenTitles.append(title.toString());
    }
    QString scope = searchScope();
    const QString allColumns = L("All Columns");

    const auto chooseScope = [this](const MenuItem& item) { searchFieldMenuSelect(item); };
    const auto chooseColumn = [this](const MenuItem& item) { columnMenuSelect(item); };
    QList<MenuItem> search{disabledItem(L("Search All Journal Records"))};
    MenuItem all = taggedItem(allColumns, 0, 1);
    all.action = chooseScope;
    search.append(all);
    search.append(MenuItem::separatorItem());
    search.append(disabledItem(L("Search Column")));
    QList<MenuItem> columns{disabledItem(L("Show/Hide Column:")), MenuItem::separatorItem()};
    for (const platform::TableColumn& column : tableListView->tableColumns()) {
        hiddenTitles.removeAll(column.title);
        MenuItem scopeItem = taggedItem(column.title, 0, 1);
        scopeItem.action = chooseScope;
        search.append(scopeItem);
        MenuItem shown = taggedItem(column.title, 0);
        shown.on = true;
        shown.action = chooseColumn;
        columns.append(shown);
    }
    for (const QString& title : std::as_const(hiddenTitles)) {
        if (!isOfferedTitle(title))
            continue;
        if (title == scope)
            scope = allColumns;
        MenuItem hidden = taggedItem(title, 0);
        hidden.action = chooseColumn;
        columns.append(hidden);
    }
    // A scope that names no visible column (one gone since) is all columns again.
    bool scopeShown = false;
    for (MenuItem& item : search)
        if (item.action && item.title == scope)
            scopeShown = item.on = true;
    if (!scopeShown) {
        scope = allColumns;
        search[1].on = true;
    }
    search.append(MenuItem::separatorItem());
    search.append(taggedItem(L("Recent Searches"), SearchField::RecentsTitleTag));
    search.append(taggedItem(L("Item"), SearchField::RecentsTag, 1));
    search.append(taggedItem(L("Clear"), SearchField::ClearRecentsTag));
    search.append(taggedItem(L("Recent Searches (Empty)"), SearchField::NoRecentsTag));

    tableListView->setCornerMenu(columns);
    if (searchField) {
        searchField->setSearchMenuTemplate(search);
        searchField->setPlaceholderText(scope);
    }
}

void JournalListController::searchFieldMenuSelect(const MenuItem& chosen)
{
    if (chosen.title == searchScope())
        return;
    searchField->setSearchScope(chosen.title);
    search();
}

// Every search runs over the full list, never over the previous result.
void JournalListController::search()
{
    const std::optional<QString> selected = markCurrentRecordInTable();
    const QString text = searchField->text();
    if (text.isEmpty()) {
        recordsFromSearch_.reset();
        tableListView->reloadData();
        redisplayNoOfRowsText();
        selectCurrentRecordInTable(selected);
        return;
    }
    {
        const platform::ProgressIndicator::Running running(progress);
        recordsFromSearch_ = matchingRecords(text);
    }
    tableListView->reloadData();
    redisplayNoOfRowsText();
    selectCurrentRecordInTable(selected);
}

QString JournalListController::searchTextForValue(const Value& value, const platform::DateFormatter& dates)
{
    if (value.isDate())
        return dates.stringFromDate(value.date());
    if (value.isNone() || value.isNull() || value.isRecord() || value.isArray() || value.isData())
        return {};
    return value.toString();
}

const QHash<QString, QString>& JournalListController::searchTextsOfRow(const Record& row) const
{
    auto found = searchTexts_.find(row.identity());
    if (found != searchTexts_.end())
        return *found;
    const platform::DateFormatter dates = OpenBook::localeDateFormatter();
    QHash<QString, QString> texts;
    for (const platform::TableColumn& column : dictionaryOfTableColumns_)
        texts.insert(column.identifier, searchTextForValue(row.objectForKey(column.identifier), dates));
    return *searchTexts_.insert(row.identity(), texts);
}

// Letter case is ignored by Unicode case folding; the text is compared as it
// is, so "%", "_" and "\" are ordinary characters.
Array JournalListController::matchingRecords(const QString& text) const
{
    const QString scope = searchScope();
    QStringList keys;
    for (const platform::TableColumn& column : tableListView->tableColumns())
        if (scope == L("All Columns") || column.title == scope)
            keys.append(column.identifier);
    Array matching;
    for (const Value& row : recordsFromFile_) {
        const QHash<QString, QString>& texts = searchTextsOfRow(row.record());
        for (const QString& key : std::as_const(keys))
            if (texts.value(key).contains(text, Qt::CaseInsensitive)) {
                matching.append(row);
                break;
            }
    }
    return matching;
}

// A shown column hides, unless it is the last one or an outline's tree
// column; a hidden one comes back at the right end as it was when the window
// loaded. The menus are built again in any case.
void JournalListController::columnMenuSelect(const MenuItem& item)
{
    const auto stored = dictionaryOfTableColumns_.constFind(item.title);
    if (stored != dictionaryOfTableColumns_.constEnd() && !stored->identifier.isEmpty()) {
        if (item.on) {
            if (tableListView->tableColumns().size() < 2 ||
                stored->identifier == tableListView->outlineTableColumn())
                platform::beep();
            else
                tableListView->removeTableColumn(stored->identifier);
        } else {
            platform::TableColumn column(stored->identifier, item.title, stored->width);
            column.alignment = stored->alignment;
            column.formatter = stored->formatter;
            tableListView->addTableColumn(column);
            tableListView->reloadData();
            tableListView->scrollColumnToVisible(int(tableListView->tableColumns().size()) - 1);
        }
    }
    setUpColumnMenus();
}

void JournalListController::tableViewColumnDidMove(platform::TableView*)
{
    setUpColumnMenus();
}

std::optional<QString> JournalListController::markCurrentRecordInTable() const
{
    const int row = tableListView ? tableListView->selectedRow() : -1;
    if (row < 0 || row >= tableListView->numberOfRows())
        return std::nullopt;
    return tableListView->objectValue(VoucherKeys::vouKey, row).toString();
}

void JournalListController::selectCurrentRecordInTable(const std::optional<QString>& vouKey)
{
    if (!vouKey)
        return;
    for (int row = 0; row < tableListView->numberOfRows(); ++row)
        if (tableListView->objectValue(VoucherKeys::vouKey, row).toString() == *vouKey) {
            selectRow(row);
            return;
        }
    tableListView->deselectAll();
}
