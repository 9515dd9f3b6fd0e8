#pragma once

#include "platform/ui/TabularItemView.h"

#include <QTableView>

namespace platform {

class TableViewDataSource;
class TableViewDelegate;
class TableViewModel;

// A table of rows and columns driven by a data source (see TabularView for
// the columns, the window-file properties, sorting, selection and the double
// action). The data source and the delegate are not owned; they must outlive
// the view or be unset first.
//
// The keyboard goes through the editable cells as through a form: Tab and
// Shift+Tab end the edit under way and start editing the next (previous)
// editable cell in the order shown, wrapping to the next (previous) line;
// past the last (first) one they leave the table. Tabbing into the table
// starts editing the first line's first editable cell (Shift+Tab: the last
// line's last one); Tab into a table without rows asks the delegate for a
// first row and edits it. Return ends an edit and keeps the keyboard on its
// cell; Escape drops it. A table without editable columns lets Tab go on at
// once. A picker cell reached by the keyboard is edited as text, its picker
// shown only when asked for (see TabularView).
class TableView : public TabularItemView<QTableView> {
    Q_OBJECT

public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    TableViewDataSource* dataSource() const;
    // Also reloads.
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

    void reloadData() override;
    int numberOfRows() const override;
    Value objectValue(const QString& identifier, int row) const override;

    // Starts editing the row's first editable cell, as the keyboard reaches
    // it: the row selected, the cell current, the table the keyboard's.
    // False when the row has no editable cell.
    bool editFirstEditableCell(int row);
    // The same, except that a picker cell shows its picker instead of a text
    // editor: a row the user asked for starts with that choice.
    bool pickFirstEditableCell(int row);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex indexForRow(int row, int column) const override;
    int rowForIndex(const QModelIndex& index) const override;
    void notifySortDescriptorsChanged(const QList<SortDescriptor>& oldDescriptors) override;
    bool dataSourceSortsRows() override;
    bool delegateAllowsEditing(const QString& identifier, const QModelIndex& index) override;
    bool delegateAllowsEndEditing(const QString& identifier, const QModelIndex& index, const QString& text) override;
    void delegateShowPicker(const QString& identifier, const QModelIndex& index,
                            const QString& text) override;
    void delegateCellEditorRefused(const QString& identifier, const QModelIndex& index,
                                   const QString& reason) override;
    void notifySelectionChanged() override;
    void notifyColumnMoved() override;

private:
    // Tells the delegate when the keyboard moves from the table to another
    // control of its window.
    void keyboardDidMove(QWidget* from, QWidget* to);

    // The first editable cell after (`forward`) or before `from` in the
    // keyboard's order: row by row, each row's columns as shown. From no
    // cell, the first (last) of all. Invalid when there is none.
    QModelIndex nextEditableCell(const QModelIndex& from, bool forward) const;
    // The first editable cell at the place or after it (step 1), or before
    // it (step -1); a cell's place counts the cells in that order from 0.
    QModelIndex editableCellFrom(int place, int step) const;
    // The row's first editable cell; invalid when it has none.
    QModelIndex firstEditableCellOf(int row) const;
    bool hasEditableColumns() const;
    void editCell(const QModelIndex& cell);

    TableViewModel* model_;
    TableViewDelegate* delegate_ = nullptr;
};

} // namespace platform
