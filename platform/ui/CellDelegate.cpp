#include "platform/ui/CellDelegate.h"

#include "platform/ui/ColumnsModel.h"

#include <QComboBox>

namespace platform {

namespace {

QStringList popUpItems(const QModelIndex& index)
{
    const auto* model = static_cast<const ColumnsModel*>(index.model());
    return model->columns().at(index.column()).popUpItems;
}

} // namespace

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QStringList items = popUpItems(index);
    if (items.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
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
