#include "platform/ui/ListSearchKeys.h"

#include "platform/ui/TabularView.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

ListSearchKeys* ListSearchKeys::install(QLineEdit* field, TabularView* list)
{
    return field && list ? new ListSearchKeys(field, list) : nullptr;
}

ListSearchKeys::ListSearchKeys(QLineEdit* field, TabularView* list)
    : QObject(field), field_(field), list_(list), listWidget_(list->itemView())
{
    field->installEventFilter(this);
}

QAbstractItemView* ListSearchKeys::listView() const
{
    return listWidget_ && listWidget_->isVisible() ? listWidget_.data() : nullptr;
}

// A key taken here counts as taken: it goes on to none of the field's
// parents (a dialog would press its default button on Return).
bool ListSearchKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != field_ || event->type() != QEvent::KeyPress || !listView())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!takeKey(key))
        return false;
    key->accept();
    return true;
}

bool ListSearchKeys::takeKey(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Down:
        list_->moveSelectionBy(1);
        return true;
    case Qt::Key_Up:
        list_->moveSelectionBy(-1);
        return true;
    case Qt::Key_Tab:
        enterList();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The field's own handling first (a search field searches), handed
        // over directly so that it does not pass through this filter again.
        static_cast<QObject*>(field_)->event(event);
        chooseRow();
        return true;
    default:
        return false;
    }
}

// The field's action may have searched again: the rows are read now.
void ListSearchKeys::chooseRow()
{
    if (!listView())
        return;
    const int selected = list_->selectedRow();
    if (selected >= 0)
        list_->sendDoubleActionForRow(selected);
    else if (list_->numberOfRows() == 1)
        list_->sendDoubleActionForRow(0);
}

void ListSearchKeys::enterList()
{
    if (list_->selectedRow() < 0 && list_->numberOfRows() > 0)
        list_->moveSelectionBy(1);
    listWidget_->setFocus(Qt::TabFocusReason);
}

} // namespace platform
