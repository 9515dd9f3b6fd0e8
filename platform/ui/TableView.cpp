/*
 * Joins a QTableView to a TableViewModel and passes the data source's and the delegate's questions
 * through, on top of the behaviour that TabularView shares with outline views. Keyboard movement
 * through editable cells counts each cell by a single place: its row times the number of header
 * sections, plus its visual column. editableCellFrom walks places in steps of one, skipping hidden
 * and non-editable columns, and nextEditableCell, firstEditableCellOf, Tab, Shift+Tab, focus-in
 * and closeEditor all find their cell through it. An application-wide focus signal tells the
 * delegate when the keyboard leaves the table for another control of its window.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewModel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace platform {

TableView::TableView(QWidget* parent) : TabularItemView(parent), model_(new TableViewModel(this))
{
    // The constructor hands the model only the table it serves; setParent makes the view own it,
    // so it goes with the view.
    model_->setParent(this);
    setUpTabularView(this, horizontalHeader(), model_);
    verticalHeader()->hide();
    setTabKeyNavigation(true);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // The signal reports every focus move in the application; keyboardDidMove keeps only those
    // leaving this table.
    connect(qApp, &QApplication::focusChanged, this, &TableView::keyboardDidMove);
}

// The data source and delegate may be half gone when the window goes: the
// view asks them nothing more.
TableView::~TableView()
{
    // Disconnected first, so focus moves during destruction reach no half-destroyed delegate.
    disconnect(qApp, nullptr, this, nullptr);
    tearDownTabularView();
    model_->setDataSource(nullptr);
    delegate_ = nullptr;
}

TableViewDataSource* TableView::dataSource() const
{
    return model_->dataSource();
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    model_->setDataSource(dataSource);
    reloadData();
}

void TableView::reloadData()
{
    model_->reload();
}

int TableView::numberOfRows() const
{
    return model_->rowCount();
}

Value TableView::objectValue(const QString& identifier, int row) const
{
    TableViewDataSource* source = model_->dataSource();
    // Without a data source, or for a row outside the reloaded count, the value is empty and the
    // data source is not asked.
    if (!source || row < 0 || row >= numberOfRows())
        return {};
    // The data source's interface takes a non-const view, so constness is cast off here.
    return source->objectValueForTableColumn(const_cast<TableView*>(this), identifier, row);
}

bool TableView::editFirstEditableCell(int row)
{
    const QModelIndex cell = firstEditableCellOf(row);
    if (!cell.isValid())
        return false;
    editCell(cell);
    return true;
}

bool TableView::pickFirstEditableCell(int row)
{
    const QModelIndex cell = firstEditableCellOf(row);
    if (!cell.isValid())
        return false;
    // showPicker refuses a cell without a picker or one the user may not edit; such a cell then
    // gets a text editor instead.
    if (!showPicker(cell, cell.data(Qt::EditRole).toString()))
        editCell(cell);
    return true;
}

QModelIndex TableView::firstEditableCellOf(int row) const
{
    // The search starts at the row's first visual column and may run into a later row: with 3
    // sections, row 2 starts at place 6, and a hit at place 10 (row 3) is rejected by the row
    // check.
    const QModelIndex cell = editableCellFrom(row * horizontalHeader()->count(), 1);
    return cell.isValid() && cell.row() == row ? cell : QModelIndex();
}

bool TableView::hasEditableColumns() const
{
    const QList<TableColumn>& columns = model_->columns();
    return std::any_of(columns.cbegin(), columns.cend(),
                       [](const TableColumn& column) { return column.editable; });
}

QModelIndex TableView::nextEditableCell(const QModelIndex& from, bool forward) const
{
    const int step = forward ? 1 : -1;
    // The search resumes one step past `from` in visual order: with 4 sections, a cell of row 1 at
    // visual column 3 sits at place 7, so forward starts at 8, row 2's first visual column.
    if (from.isValid())
        return editableCellFrom(from.row() * horizontalHeader()->count() +
                                    horizontalHeader()->visualIndex(from.column()) + step,
                                step);
    // With no starting cell, forward begins at place 0 and backward at the last place; a table of
    // 0 rows gives -1, which the loop rejects at once.
    return editableCellFrom(forward ? 0 : model_->rowCount() * horizontalHeader()->count() - 1, step);
}

QModelIndex TableView::editableCellFrom(int place, int step) const
{
    // A table without editable columns is not walked cell by cell at all.
    if (!hasEditableColumns())
        return {};
    const QList<TableColumn>& columns = model_->columns();
    const QHeaderView* header = horizontalHeader();
    const int width = header->count();
    for (; place >= 0 && place < model_->rowCount() * width; place += step) {
        // The place modulo the section count is a visual column, turned back into the logical
        // column the model indexes by.
        const int logical = header->logicalIndex(place % width);
        if (!header->isSectionHidden(logical) && columns.at(logical).editable)
            return model_->index(place / width, logical);
    }
    return {};
}

// Editing a cell may open no editor (the delegate refuses it): the table
// keeps the keyboard.
void TableView::editCell(const QModelIndex& cell)
{
    makeCurrentCell(cell);
    // AllEditTriggers matches none of the triggers the shared edit() treats specially, so only
    // mayEdit() decides and no picker is shown: the cell gets its text editor.
    edit(cell, AllEditTriggers, nullptr);
}

QModelIndex TableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Qt's own next and previous moves become moves between editable cells, in the same order Tab
    // uses.
    if (action == MoveNext || action == MovePrevious)
        return nextEditableCell(currentIndex(), action == MoveNext);
    return TabularItemView::moveCursor(action, modifiers);
}

// Tab on the table (no edit under way) edits the next cell; with none the key
// is left to the window, which moves the keyboard on.
void TableView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        TabularItemView::keyPressEvent(event);
        return;
    }
    // Backtab and Shift+Tab both move backward.
    const bool forward = event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier);
    const QModelIndex next = nextEditableCell(currentIndex(), forward);
    if (!next.isValid()) {
        // Ignored, the key goes on to the parent widgets, so the focus leaves the table.
        event->ignore();
        return;
    }
    editCell(next);
    event->accept();
}

// Tab into a table without rows starts its first row, when the delegate
// adds one; Shift+Tab, coming back from below, starts none.
void TableView::focusInEvent(QFocusEvent* event)
{
    // The base handler runs first, so the view has the focus before an edit starts in it.
    TabularItemView::focusInEvent(event);
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason)
        return;
    const bool forward = event->reason() == Qt::TabFocusReason;
    // The delegate is asked only on a forward Tab into an empty table with editable columns; the
    // reload lets the model report the new row before the first editable cell is sought.
    if (forward && numberOfRows() == 0 && hasEditableColumns() && delegate_ &&
        delegate_->tableViewAddFirstRow(this))
        reloadData();
    const QModelIndex first = nextEditableCell(QModelIndex(), forward);
    if (first.isValid())
        editCell(first);
}

// Tab ends the edit and edits the next cell; from the last editable cell
// (Shift+Tab: the first) it leaves the table, as Tab leaves any field.
void TableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        TabularItemView::closeEditor(editor, hint);
        return;
    }
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    // The next cell is found from the current cell before the editor closes; closing it with no
    // hint keeps the base view from moving on by itself.
    const QModelIndex next = nextEditableCell(currentIndex(), forward);
    TabularItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (next.isValid())
        editCell(next);
    else
        focusNextPrevChild(forward);
}

QModelIndex TableView::indexForRow(int row, int column) const
{
    return model_->index(row, column);
}

int TableView::rowForIndex(const QModelIndex& index) const
{
    // Table indexes are flat, so a cell's row is the row itself; no index means -1.
    return index.isValid() ? index.row() : -1;
}

void TableView::notifySortDescriptorsChanged(const QList<SortDescriptor>& oldDescriptors)
{
    if (TableViewDataSource* source = model_->dataSource())
        source->sortDescriptorsDidChange(this, oldDescriptors);
}

bool TableView::dataSourceSortsRows()
{
    TableViewDataSource* source = model_->dataSource();
    return source && source->sortsRows(this);
}

bool TableView::delegateAllowsEditing(const QString& identifier, const QModelIndex& index)
{
    // Without a delegate every editable cell may be edited; the same holds for ending an edit
    // below.
    return !delegate_ || delegate_->shouldEditTableColumn(this, identifier, index.row());
}

bool TableView::delegateAllowsEndEditing(const QString& identifier, const QModelIndex& index, const QString& text)
{
    return !delegate_ || delegate_->textShouldEndEditing(this, identifier, index.row(), text);
}

void TableView::keyboardDidMove(QWidget* from, QWidget* to)
{
    if (!from || !to || !delegate_)
        return;
    // Cell editors are descendants of the table, so a focus move between the table and its editors
    // counts as staying.
    const bool wasHere = from == this || isAncestorOf(from);
    const bool isHere = to == this || isAncestorOf(to);
    // Only a move to a control of the same window counts as leaving; popups and other windows
    // taking the keyboard do not.
    if (wasHere && !isHere && to->window() == window())
        delegate_->tableViewKeyboardDidLeave(this);
}

void TableView::delegateShowPicker(const QString& identifier, const QModelIndex& index, const QString& text)
{
    if (delegate_)
        delegate_->showPickerForTableColumn(this, identifier, index.row(), text);
}

void TableView::delegateCellEditorRefused(const QString& identifier, const QModelIndex& index,
                                          const QString& reason)
{
    if (delegate_)
        delegate_->textWasRefused(this, identifier, index.row(), reason);
}

void TableView::notifySelectionChanged()
{
    if (delegate_)
        delegate_->tableViewSelectionDidChange(this);
}

void TableView::notifyColumnMoved()
{
    if (delegate_)
        delegate_->tableViewColumnDidMove(this);
}

} // namespace platform
