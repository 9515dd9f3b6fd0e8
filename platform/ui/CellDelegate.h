#pragma once

#include <QStyledItemDelegate>

class QLineEdit;

namespace platform {

class TabularView;

// Edits the cells of a table or outline view: a line edit with the cell's
// text (an AmountEditor in a number column), or for a pop-up column a menu of
// its items that commits on choice; a check-box cell is clicked, anywhere in
// it. A text editor ends (Return, Tab, leaving it) only when the view's
// delegate lets it; refused, it stays open with the text typed and the cell
// is not changed, except in a picker cell, where Return or Tab closes it and
// shows the picker searching for the text, as Alt+Down or F4 there does.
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
    void showPickerInstead(QLineEdit* editor, const QModelIndex& cell, TabularView& view);
};

} // namespace platform
