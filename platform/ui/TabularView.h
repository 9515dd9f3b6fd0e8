#pragma once

#include "platform/ui/MenuItem.h"
#include "platform/ui/SortDescriptor.h"
#include "platform/ui/TableColumn.h"

#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QEvent;
class QHeaderView;
class QKeyEvent;
class QMenu;
class QMouseEvent;

namespace platform {

class ColumnsModel;

// What table and outline views share, and what printing and export read from
// either: columns (identifier, title, width as shown, alignment, formatter) in
// the order shown, rows as shown, each cell's value and text, and for an
// outline the level of each row and its outline column.
//
// Columns are declared in the window file as dynamic properties of the view
// (QUiLoader reads <column> entries only for item widgets); lists are matched
// by position:
//   "columnIdentifiers" (stringlist) the record key of each column; required
//   "columnTitles"      (stringlist) header titles; default the identifier
//   "columnWidths"      (stringlist) widths in pixels; default 100
//   "columnAlignments"  (stringlist) "left", "right" or "center"; default left
//   "editableColumns"   (stringlist) identifiers of the columns edited in place
//   "checkBoxColumns"   (stringlist) identifiers of the check-box columns
// Every declared column sorts ascending by its identifier when its header is
// clicked; a second click on the same header turns the direction round. A
// view whose data source keeps its rows in their own order sorts nothing and
// shows no sort indicator.
// The main column (the first shown whose identifier ends in "Description",
// else the first ending in "Title") takes up the width a view on the screen
// has beyond its columns, and gives it back when the view narrows, down to
// its own width.
//
// Picker cells (TableColumn::picker) are typed like any text cell, and also
// chosen from a picker that the view's delegate shows when the user asks for
// it: a click on the cell, Alt+Down or F4 on it or in its editor, or Return
// or Tab in its editor with a text the delegate refuses. The keyboard moving
// through the cells never opens a picker.
//
// Rows: a row is a line as shown (in an outline, the expanded children count).
// Selection: whole rows; single unless multiple selection is allowed. Home
// and End select the first and the last row and show it.
// Typing: a printable key on the current cell, when it is a text cell the
// user may edit, starts editing it with the key typed over the cell's text.
// Double action: a double click on a cell that is not edited in place, or
// Return (Enter) on the selected row.
// Corner menu: the column menu, shown by a right click on the header.
class TabularView {
public:
    static constexpr const char* columnIdentifiersProperty = "columnIdentifiers";
    static constexpr const char* columnTitlesProperty = "columnTitles";
    static constexpr const char* columnWidthsProperty = "columnWidths";
    static constexpr const char* columnAlignmentsProperty = "columnAlignments";
    static constexpr const char* editableColumnsProperty = "editableColumns";
    static constexpr const char* checkBoxColumnsProperty = "checkBoxColumns";

    virtual ~TabularView() = default;

    // Columns, in the order shown, each with its width as shown.
    QList<TableColumn> tableColumns() const;
    std::optional<TableColumn> tableColumnWithIdentifier(const QString& identifier) const;
    void setTableColumns(const QList<TableColumn>& columns);
    // Adds a column at the right end.
    void addTableColumn(const TableColumn& column);
    // Returns whether the view had the column.
    bool removeTableColumn(const QString& identifier);
    // Moves a column from one place shown to another, as the user drags it.
    void moveColumn(int from, int to);
    void setFormatter(const QString& identifier, std::shared_ptr<const ValueFormatter> formatter);
    void setPopUpItems(const QString& identifier, const QStringList& items);
    void setMaximumLength(const QString& identifier, int length);
    void setPicker(const QString& identifier, bool picker);
    void scrollColumnToVisible(int column);

    QList<SortDescriptor> sortDescriptors() const { return sortDescriptors_; }
    // Tells the data source when they change.
    void setSortDescriptors(const QList<SortDescriptor>& descriptors);

    virtual int numberOfRows() const = 0;
    // The value of a row under a column identifier, from the data source; no
    // value for a row the view does not show (one gone since it was counted).
    virtual Value objectValue(const QString& identifier, int row) const = 0;
    // The text the cell shows: the value through the column's formatter.
    QString stringValue(const QString& identifier, int row) const;
    // An outline row's depth (0 at the top); 0 in a table.
    virtual int levelForRow(int row) const { return 0; }
    // The identifier of the column that shows the tree; empty in a table.
    virtual QString outlineTableColumn() const { return {}; }

    // The row last selected, or -1.
    int selectedRow() const;
    // Ascending.
    QList<int> selectedRowIndexes() const;
    void selectRowIndexes(const QList<int>& rows, bool extendSelection);
    void deselectAll();
    void scrollRowToVisible(int row);
    // A cell's rectangle in the coordinates of the view's viewport (column as
    // shown); empty when the row or column is not there.
    QRect frameOfCellAtColumn(int column, int row) const;
    // A column's span as shown (scrolled along) in the coordinates of the
    // view's viewport, as tall as the viewport; empty when the view has no
    // such column or it is hidden.
    QRect frameOfColumn(const QString& identifier) const;
    // The view itself and its column header, for what follows the columns.
    QAbstractItemView* itemView() const { return view_; }
    QHeaderView* columnHeader() const { return header_; }
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool allows);

    // The row of the last click or double click, -1 outside the rows.
    int clickedRow() const { return clickedRow_; }
    // The identifier of the column of the last click or double click, empty
    // outside the columns.
    QString clickedColumn() const { return clickedColumn_; }
    void setDoubleAction(std::function<void()> action) { doubleAction_ = std::move(action); }
    // Runs the double action for a row as a double click on it does: the
    // row becomes the selection and the clicked row. Nothing without a
    // double action or for a row the view does not show; returns whether it ran.
    bool sendDoubleActionForRow(int row);
    // Moves the selection `step` rows down (up when negative), within the
    // rows, and shows the row; without a selection a step down selects the
    // first row and a step up the last.
    void moveSelectionBy(int step);

    void setCornerMenu(const QList<MenuItem>& items);
    QList<MenuItem> cornerMenuItems() const { return cornerMenuItems_; }
    // The menu as built from the items; null before any was set.
    QMenu* cornerMenu() const { return cornerMenu_; }

    // Asks the data source again for everything shown.
    virtual void reloadData() = 0;

    // Whether the cell editor of `index` may end with `text` typed (the cell
    // editor asks; see TableViewDelegate::textShouldEndEditing).
    bool mayEndEditing(const QModelIndex& index, const QString& text);
    // The cell editor of `index` refused input for `reason`, or (empty)
    // holds no refused text any more; the delegate hears it.
    void cellEditorRefused(const QModelIndex& index, const QString& reason);

    // The identifier of the main column; empty when the view has none.
    QString mainColumn() const;

    // Whether the cell is in a picker column.
    bool hasPicker(const QModelIndex& index) const;
    // Shows the picker of a picker cell the user may edit, as the user asks
    // for it: the cell becomes the current one and its row the selection,
    // the view takes the keyboard (it comes back there when the picker
    // closes) and the delegate shows the picker, searching for `text`. An
    // editor open on the cell is closed by the caller first. False, with
    // nothing done, for any other cell.
    bool showPicker(const QModelIndex& index, const QString& text);
    // Whether the key asks for a picker: Alt+Down or F4.
    static bool asksForPicker(const QKeyEvent* event);

    // --- Fitting the columns to their text ------------------------------------
    // The width the column needs to show its title and the text of every
    // row whole, in the view's font with the cell's margins; in an outline
    // every item counts, collapsed or not, the tree column indented by its
    // level. 0 for a column the view does not have.
    int fittingWidthOfColumn(const QString& identifier) const;
    // Widens every shown column narrower than its fitting width (the main
    // column's own width too); never narrows one.
    void widenColumnsToFit();
    // The view's width at which its columns show whole, without horizontal
    // scrolling, even while the vertical scroll bar shows: every column at its
    // width (the main column at its own), the view's frame and the bar.
    int widthToShowColumns() const;

    // --- Amounts shown whole --------------------------------------------------
    // An amount column (its formatter reads numbers) is kept at least as wide
    // as the widest figure among the rows shown, with the cell's margins, so
    // that no figure is cut short: it widens, soon after, whenever rows,
    // figures or the expansion change. A column the user has resized by hand
    // keeps the width the user gave it.
    void widenAmountColumns();
    // Widens the column to `width` (a figure shown under it, for one) unless
    // the user has resized it by hand; never narrows it.
    void widenColumnTo(const QString& identifier, int width);

protected:
    void setUpTabularView(QAbstractItemView* view, QHeaderView* header, ColumnsModel* model);
    // For the view's destructor: nothing reaches this part from then on.
    void tearDownTabularView();

    // For the view's event handlers.
    void takeColumnProperty(const QEvent* event);
    void notePress(const QMouseEvent* event);
    void noteClick(const QModelIndex& index);
    // True when the double click ran the double action (and is done with).
    bool handleDoubleClick(const QMouseEvent* event);
    // True when the key was Return or Enter on a selected row and ran the
    // double action.
    bool handleReturnKey(const QKeyEvent* event);
    // True when the key asked for the current cell's picker and it showed.
    bool handlePickerKey(const QKeyEvent* event);
    // True when a click that would edit the cell showed its picker instead.
    bool handlePickerClick(const QModelIndex& index);
    bool mayEdit(const QModelIndex& index);
    // Whether typing on the cell may start editing it: a text cell (no
    // pop-up, no check box) the user may edit.
    bool mayType(const QModelIndex& index);
    // The cell of the first (last) row in the current cell's column, or in
    // the first column shown; invalid without rows.
    QModelIndex firstOrLastRowCell(bool last) const;
    // The cell becomes the current one, its row the selection, and shows;
    // the view takes the keyboard.
    void makeCurrentCell(const QModelIndex& index);
    // Before rows go: a current row among them is forgotten, so that no
    // other row gets selected in its place.
    void forgetCurrentRowAmong(const QModelIndex& parent, int start, int end);
    // After the viewport or the columns changed.
    void fitMainColumn();

    virtual QModelIndex indexForRow(int row, int column) const = 0;
    // Every cell of the column (logical index) the view can show, with the
    // width the cell's content is indented by: here the rows shown.
    virtual void forEachCellOfColumn(int logical,
                                     const std::function<void(const QModelIndex&, int indent)>& visit) const;
    virtual int rowForIndex(const QModelIndex& index) const = 0;
    virtual void notifySortDescriptorsChanged(const QList<SortDescriptor>& oldDescriptors) = 0;
    // Whether the data source sorts its rows by the view's sort descriptors.
    virtual bool dataSourceSortsRows() { return true; }
    virtual bool delegateAllowsEditing(const QString& identifier, const QModelIndex& index) = 0;
    virtual bool delegateAllowsEndEditing(const QString& identifier, const QModelIndex& index,
                                          const QString& text)
    {
        return true;
    }
    virtual void delegateShowPicker(const QString& identifier, const QModelIndex& index, const QString& text)
    {
    }
    virtual void delegateCellEditorRefused(const QString& identifier, const QModelIndex& index,
                                           const QString& reason)
    {
    }
    virtual void notifySelectionChanged() = 0;
    virtual void notifyColumnMoved() = 0;

private:
    void headerClicked(int logical);
    void updateSortIndicator();
    int firstShownColumn() const;
    int mainColumnIndex() const;
    // Widens the amount columns once the changes now under way are done.
    void scheduleAmountWidening();
    void watchHandResizing();
    // The width the widest figure of a column needs among the rows shown.
    int widthOfWidestFigure(int logical) const;
    // The width a column needs for a cell to show `text` whole in the view's
    // font, indented by `indent`: the text, the cell's margins and the grid.
    int widthToShowText(const QString& text, int indent) const;
    // The same for a text `textWidth` wide.
    int widthToShowTextOf(qreal textWidth, int indent) const;

    QAbstractItemView* view_ = nullptr;
    QHeaderView* header_ = nullptr;
    ColumnsModel* model_ = nullptr;
    QList<SortDescriptor> sortDescriptors_;
    std::function<void()> doubleAction_;
    int clickedRow_ = -1;
    QString clickedColumn_;
    QList<MenuItem> cornerMenuItems_;
    QMenu* cornerMenu_ = nullptr;
    bool amountWideningScheduled_ = false;
    // Identifiers of the columns the user has resized by hand.
    QSet<QString> handSizedColumns_;
};

} // namespace platform
