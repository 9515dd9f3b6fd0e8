/*
 * Ties a checkable button's state to whether an outline view shows every level. Expanding,
 * collapsing, and the model's resets, layout changes, insertions and removals all start one
 * zero-interval single-shot timer. Its timeout reads showsEveryLevel once and sets the button to
 * match.
 */
#include "platform/ui/ExpandAllButton.h"

#include "platform/ui/OutlineView.h"

#include <QAbstractButton>

namespace platform {

void ExpandAllButton::follow(QAbstractButton* button, OutlineView* outlineView)
{
    // The follower is a child of the outline view and goes with it; the button is only watched
    // through a guarded pointer.
    if (button && outlineView)
        new ExpandAllButton(button, outlineView);
}

// Lives as a child of the outline view.
ExpandAllButton::ExpandAllButton(QAbstractButton* button, OutlineView* outlineView)
    : QObject(outlineView), button_(button), outlineView_(outlineView)
{
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, [this] { update(); });
    const auto changed = [this] {
        // A running timer is left as it is, not restarted, so later signals in the same event add
        // no further update.
        if (!pending_.isActive())
            pending_.start();
    };
    connect(outlineView, &QTreeView::expanded, this, changed);
    connect(outlineView, &QTreeView::collapsed, this, changed);
    // Only the model set at this point is watched; a model set later is not.
    QAbstractItemModel* model = outlineView->model();
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
}

void ExpandAllButton::update()
{
    // Either one may have been deleted; its guarded pointer is then null and nothing is set.
    if (button_ && outlineView_)
        button_->setChecked(outlineView_->showsEveryLevel());
}

} // namespace platform
