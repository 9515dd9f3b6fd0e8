#include "platform/ui/CellDelegate.h"

#include "platform/ui/AmountEditor.h"
#include "platform/ui/ColumnsModel.h"
#include "platform/ui/TabularView.h"
#include "platform/ui/TextLengthLimit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>

namespace platform {

namespace {

const TableColumn& columnOf(const QModelIndex& index)
{
    return static_cast<const ColumnsModel*>(index.model())->columns().at(index.column());
}

// The cell a text editor edits, kept on the editor when it is made.
constexpr const char* editedCellProperty = "editedCell";

// Whether the event would end the editor's editing (Escape cancels instead).
bool endsEditing(const QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const TableColumn& column = columnOf(index);
    const QStringList& items = column.popUpItems;
    if (items.isEmpty()) {
        QWidget* editor = nullptr;
        if (column.formatter && column.formatter->numberFormatter()) {
            editor = amountEditor(column.formatter->numberFormatter(), index, parent);
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
            limitTextLength(qobject_cast<QLineEdit*>(editor), column.maximumLength);
        }
        editor->setProperty(editedCellProperty, QVariant::fromValue(QPersistentModelIndex(index)));
        return editor;
    }
    auto* comboBox = new QComboBox(parent);
    comboBox->addItems(items);
    connect(comboBox, &QComboBox::activated, this, [this, comboBox] {
        auto* self = const_cast<CellDelegate*>(this);
        emit self->commitData(comboBox);
        emit self->closeEditor(comboBox);
    });
    return comboBox;
}

// What the amount editor refuses is told to the view's delegate, which says
// why where the window shows its messages.
AmountEditor* CellDelegate::amountEditor(std::shared_ptr<const NumberFormatter> formatter,
                                         const QModelIndex& index, QWidget* parent) const
{
    auto* editor = new AmountEditor(std::move(formatter), parent);
    auto* view = dynamic_cast<TabularView*>(this->parent());
    if (view)
        connect(editor, &AmountEditor::refused, editor,
                [view, cell = QPersistentModelIndex(index)](const QString& reason) {
                    view->cellEditorRefused(cell, reason);
                });
    return editor;
}

// A pop-up cell whose value is none of its items (a cost centre gone since)
// shows no item chosen, and keeps its value unless the user chooses one.
void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* comboBox = qobject_cast<QComboBox*>(editor))
        comboBox->setCurrentIndex(comboBox->findText(index.data(Qt::EditRole).toString()));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

// In a picker cell, Alt+Down or F4, or Return or Tab with a text the view's
// delegate refuses, hands the text over to the picker.
bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    auto* view = dynamic_cast<TabularView*>(parent());
    if (!editor || !view)
        return QStyledItemDelegate::eventFilter(object, event);
    const QModelIndex cell = editor->property(editedCellProperty).value<QPersistentModelIndex>();
    const bool isKey = event->type() == QEvent::KeyPress;
    if (isKey && TabularView::asksForPicker(static_cast<const QKeyEvent*>(event)) && view->hasPicker(cell)) {
        showPickerInstead(editor, cell, *view);
        return true;
    }
    auto* amount = qobject_cast<AmountEditor*>(editor);
    if (endsEditing(event) && amount && !amount->mayEndEditing())
        return true;
    if (endsEditing(event) && !view->mayEndEditing(cell, editor->text())) {
        if (isKey && view->hasPicker(cell))
            showPickerInstead(editor, cell, *view);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// The edit ends unchanged, as Escape ends it, before the picker shows: the
// picker sets the cell itself.
void CellDelegate::showPickerInstead(QLineEdit* editor, const QModelIndex& cell, TabularView& view)
{
    const QString text = editor->text();
    emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    view.showPicker(cell, text);
}

// A check-box cell takes a click anywhere in it, not only on its box: the
// box is small, and the cell holds nothing else.
bool CellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.isValid() && columnOf(index).checkBox) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* comboBox = qobject_cast<QComboBox*>(editor)) {
        if (comboBox->currentIndex() >= 0)
            model->setData(index, comboBox->currentText(), Qt::EditRole);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

} // namespace platform
