#pragma once

#include <QStyledItemDelegate>

#include <memory>

class QLineEdit;

namespace platform {

class AmountEditor;
class NumberFormatter;
class TabularView;

// Edits the cells of a table or outline view: a line edit with the cell's
// text (an AmountEditor in a number column), or for a pop-up column a menu of
// its items that commits on choice; a check-box cell is clicked, anywhere in
// it. A text editor ends (Return, Tab, leaving it) only when the view's
// delegate lets it; refused, it stays open with the text typed and the cell
// is not changed, except in a picker cell, where Return or Tab closes it and
// shows the picker searching for the text, as Alt+Down or F4 there does.
// An amount cell's editor ends only with an amount (see AmountEditor), and
// what it refuses reaches the view's delegate.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    AmountEditor* amountEditor(std::shared_ptr<const NumberFormatter> formatter, const QModelIndex& index,
                               QWidget* parent) const;
    void showPickerInstead(QLineEdit* editor, const QModelIndex& cell, TabularView& view);
};

} // namespace platform
