#include "platform/ui/CellDelegate.h"

#include "platform/ui/AmountEditor.h"
#include "platform/ui/ColumnsModel.h"
#include "platform/ui/TextLengthLimit.h"

#include <QComboBox>
#include <QLineEdit>

namespace platform {

namespace {

const TableColumn& columnOf(const QModelIndex& index)
{
    return static_cast<const ColumnsModel*>(index.model())->columns().at(index.column());
}

} // namespace

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const TableColumn& column = columnOf(index);
    const QStringList& items = column.popUpItems;
    if (items.isEmpty()) {
        if (column.formatter && column.formatter->numberFormatter())
            return new AmountEditor(column.formatter->numberFormatter(), parent);
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        limitTextLength(qobject_cast<QLineEdit*>(editor), column.maximumLength);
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

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* comboBox = qobject_cast<QComboBox*>(editor))
        comboBox->setCurrentText(index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* comboBox = qobject_cast<QComboBox*>(editor))
        model->setData(index, comboBox->currentText(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace platform
