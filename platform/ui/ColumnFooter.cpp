/*
 * Keeps footer labels lined up under a view's columns. The constructor routes header resizes and
 * moves, horizontal scrolling, model column changes, and resize, move and show events of the
 * viewport and the row to layOut(); placeUnder() registers each label. layOut() first asks the
 * view to widen each labelled column to its label's size hint, then maps each column's frame from
 * viewport into row coordinates and gives the label that span at the row's full height. Model
 * signals are queued, so the layout runs only after the header has its new sections.
 */
#include "platform/ui/ColumnFooter.h"

#include "platform/ui/TabularView.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

namespace platform {

// The row is the QObject parent, so the footer goes away with it; viewWidget_ and row_ are guarded
// pointers that layOut() checks.
ColumnFooter::ColumnFooter(TabularView* view, QWidget* row)
    : QObject(row), view_(view), viewWidget_(view->itemView()), row_(row)
{
    QHeaderView* header = view->columnHeader();
    connect(header, &QHeaderView::sectionResized, this, &ColumnFooter::layOut);
    connect(header, &QHeaderView::sectionMoved, this, &ColumnFooter::layOut);
    connect(header, &QHeaderView::geometriesChanged, this, &ColumnFooter::layOut);
    connect(viewWidget_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFooter::layOut);
    // Columns set anew, added or taken away: placed once the header has its
    // new sections.
    if (QAbstractItemModel* model = viewWidget_->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFooter::layOut, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFooter::layOut, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::columnsInserted, this, &ColumnFooter::layOut, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &ColumnFooter::layOut, Qt::QueuedConnection);
        connect(model, &QAbstractItemModel::columnsMoved, this, &ColumnFooter::layOut, Qt::QueuedConnection);
    }
    viewWidget_->viewport()->installEventFilter(this);
    row->installEventFilter(this);
}

void ColumnFooter::placeUnder(const QString& identifier, QWidget* label)
{
    label->setParent(row_);
    // The text keeps the distance from the column's edges a cell's text keeps.
    const int margin = label->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, label) + 1;
    label->setContentsMargins(margin, 0, margin, 0);
    placed_.append({identifier, label});
    // The row only grows: a shorter label never lowers a height already set for a taller one.
    row_->setMinimumHeight(qMax(row_->minimumHeight(), label->sizeHint().height()));
    layOut();
}

void ColumnFooter::layOut()
{
    // Nothing can be placed once the row or the item view has been destroyed.
    if (!row_ || !viewWidget_)
        return;
    // A label's text is shown whole: its column widens to it first.
    for (const Placed& placed : placed_)
        if (placed.label)
            view_->widenColumnTo(placed.identifier, placed.label->sizeHint().width());
    QWidget* viewport = viewWidget_->viewport();
    for (const Placed& placed : placed_) {
        if (!placed.label)
            continue;
        const QRect column = view_->frameOfColumn(placed.identifier);
        // A column with no width gets its label hidden rather than left at a stale place.
        if (column.width() <= 0) {
            placed.label->hide();
            continue;
        }
        // Both stand in the same window: its coordinates join them.
        const int left = row_->mapFrom(row_->window(), viewport->mapTo(viewport->window(), column.topLeft())).x();
        // Only the column's left edge and width come from the view; the label always fills the
        // row's height from its top.
        placed.label->setGeometry(left, 0, column.width(), row_->height());
        placed.label->show();
    }
}

bool ColumnFooter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest: // a label's text changed
        layOut();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed, so the viewport and the row still handle them as
    // usual.
    return QObject::eventFilter(watched, event);
}

} // namespace platform
