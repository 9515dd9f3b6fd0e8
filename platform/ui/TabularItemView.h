#pragma once

#include "platform/ui/TabularView.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QModelIndex>
#include <QMouseEvent>

namespace platform {

// A Qt item view (QTableView or QTreeView) that is a TabularView: the event
// handling that table and outline views share, passed on to TabularView.
template <typename ItemView>
class TabularItemView : public ItemView, public TabularView {
public:
    using ItemView::ItemView;
    using ItemView::edit;

protected:
    bool event(QEvent* event) override
    {
        takeColumnProperty(event);
        return ItemView::event(event);
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fitMainColumn();
        return ItemView::viewportEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        notePress(event);
        ItemView::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (!handleDoubleClick(event))
            ItemView::mouseDoubleClickEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!handleReturnKey(event) && !handlePickerKey(event))
            ItemView::keyPressEvent(event);
    }

    // Home and End go to the first and the last row (Qt's table moves along
    // the row instead).
    QModelIndex moveCursor(QAbstractItemView::CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (action == QAbstractItemView::MoveHome || action == QAbstractItemView::MoveEnd)
            return firstOrLastRowCell(action == QAbstractItemView::MoveEnd);
        return ItemView::moveCursor(action, modifiers);
    }

    // The user edits only the cells mayEdit() allows; a click on a picker
    // cell shows its picker instead of a text editor; a key typed on a cell
    // edits only a text cell (a refused key searches the rows, as ever).
    bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override
    {
        if (trigger == QAbstractItemView::NoEditTriggers || trigger == QAbstractItemView::CurrentChanged)
            return ItemView::edit(index, trigger, event);
        if (trigger == QAbstractItemView::AnyKeyPressed)
            return mayType(index) && ItemView::edit(index, trigger, event);
        const bool click =
            trigger == QAbstractItemView::DoubleClicked || trigger == QAbstractItemView::SelectedClicked;
        if ((click && handlePickerClick(index)) || !mayEdit(index))
            return false;
        return ItemView::edit(index, trigger, event);
    }

    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        forgetCurrentRowAmong(parent, start, end);
        ItemView::rowsAboutToBeRemoved(parent, start, end);
    }
};

} // namespace platform
