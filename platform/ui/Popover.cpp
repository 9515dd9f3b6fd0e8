#include "platform/ui/Popover.h"

#include "platform/ui/TabularView.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QFrame>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

QPointer<Popover>& shown()
{
    static QPointer<Popover> popover;
    return popover;
}

// The top-left corner of a popover of `size` at `edge` of `anchor` (global
// coordinates), centred along that edge and kept on the screen.
QPoint placement(const QRect& anchor, const QSize& size, Popover::Edge edge, const QRect& screen)
{
    const int besideY = anchor.top() + (anchor.height() - size.height()) / 2;
    const int besideX = anchor.left() + (anchor.width() - size.width()) / 2;
    QPoint corner;
    switch (edge) {
    case Popover::MinXEdge:
        corner = {anchor.left() - size.width(), besideY};
        break;
    case Popover::MaxXEdge:
        corner = {anchor.right() + 1, besideY};
        break;
    case Popover::MinYEdge:
        corner = {besideX, anchor.top() - size.height()};
        break;
    case Popover::MaxYEdge:
        corner = {besideX, anchor.bottom() + 1};
        break;
    }
    corner.setX(qBound(screen.left(), corner.x(), qMax(screen.left(), screen.right() + 1 - size.width())));
    corner.setY(qBound(screen.top(), corner.y(), qMax(screen.top(), screen.bottom() + 1 - size.height())));
    return corner;
}

// The tables and outlines of the content.
QList<TabularView*> tabularViewsIn(QWidget* content)
{
    QList<TabularView*> views;
    for (QAbstractItemView* view : content->findChildren<QAbstractItemView*>())
        if (auto* tabular = dynamic_cast<TabularView*>(view))
            views.append(tabular);
    return views;
}

} // namespace

Popover::Popover(QWidget* contentView, QObject* parent) : QObject(parent), content_(contentView) {}

Popover::~Popover()
{
    close();
}

void Popover::showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge)
{
    if (shown() && shown() != this)
        shown()->close();
    close();
    // Owned by the view's window, so that it goes with the window and its content.
    frame_ = new QFrame(view->window(), Qt::Popup);
    frame_->setAttribute(Qt::WA_DeleteOnClose);
    frame_->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(6, 6, 6, 6);
    contentHome_ = content_->parentWidget();
    hadHome_ = contentHome_ != nullptr;
    anchorWindow_ = view->window();
    anchorWindow_->installEventFilter(this);
    layout->addWidget(content_);
    content_->show();
    frame_->installEventFilter(this);
    shown() = this;
    anchor_ = QRect(view->mapToGlobal(rect.topLeft()), rect.size());
    edge_ = preferredEdge;
    fitPending_ = false;
    // The frame outlives a popover that goes (it is deleted later): what its
    // content does is heard by the popover, and only while it is shown.
    for (TabularView* tabular : tabularViewsIn(content_)) {
        const QAbstractItemModel* model = tabular->itemView()->model();
        contentChanges_ << connect(model, &QAbstractItemModel::modelReset, this, [this] { fitLater(); })
                        << connect(model, &QAbstractItemModel::layoutChanged, this, [this] { fitLater(); })
                        << connect(model, &QAbstractItemModel::rowsInserted, this, [this] { fitLater(); })
                        << connect(model, &QAbstractItemModel::dataChanged, this, [this] { fitLater(); });
    }
    // Fitted and placed once shown, when its layout and the size of its
    // window frame are known.
    frame_->show();
    fitToContent();
    // Keys go to the popup's focus widget; without one they reach the frame
    // (and the key receiver, if any).
    if (focusView_ && content_->isAncestorOf(focusView_)) {
        focusView_->setFocus(Qt::PopupFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(focusView_))
            edit->selectAll();
    }
}

void Popover::close()
{
    for (const QMetaObject::Connection& change : std::exchange(contentChanges_, {}))
        disconnect(change);
    if (frame_)
        frame_->close();
}

bool Popover::isShown() const
{
    return frame_ && frame_->isVisible();
}

Popover* Popover::shownPopover()
{
    return shown();
}

void Popover::fitLater()
{
    if (fitPending_ || !frame_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, frame_, [popover = QPointer<Popover>(this)] {
        if (!popover)
            return;
        popover->fitPending_ = false;
        popover->fitToContent();
    });
}

// 1. Every view of the content widens its columns to their text.
// 2. The frame widens by the most any view still lacks, up to the screen's
//    width less what the window system draws around it (the views stand one
//    above the other, so each gets it all).
// 3. It is placed again at its edge, inside the screen with that border.
void Popover::fitToContent()
{
    if (!frame_ || !content_)
        return;
    int lacking = 0;
    for (TabularView* view : tabularViewsIn(content_)) {
        view->widenColumnsToFit();
        lacking = std::max(lacking, view->widthToShowColumns() - view->itemView()->width());
    }
    const QMargins border = frame_->windowHandle() ? frame_->windowHandle()->frameMargins() : QMargins();
    const QRect screen = frame_->screen()->availableGeometry().marginsRemoved(border);
    if (lacking > 0)
        frame_->resize(std::min(frame_->width() + lacking, screen.width()), frame_->height());
    frame_->move(placement(anchor_, frame_->frameGeometry().size(), edge_, screen));
}

// A popup closes itself on a click outside it; either way the content goes
// home before the frame is deleted. Keys addressed to the frame itself (no
// widget in it has the focus) go on to the key receiver.
bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    // The window it stands on closes: the popover closes first.
    if (watched == anchorWindow_ && watched != frame_ && event->type() == QEvent::Close) {
        close();
        return false;
    }
    if (watched == frame_ && completesDoubleClickThatShowedIt(event))
        return true;
    if (watched == frame_ && keyReceiver_
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && !static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        // Posted, not sent: the receiver's reaction may close this popover.
        QCoreApplication::postEvent(keyReceiver_, event->clone());
        return true;
    }
    if (watched == frame_ && event->type() == QEvent::Close) {
        for (const QMetaObject::Connection& change : std::exchange(contentChanges_, {}))
            disconnect(change);
        if (anchorWindow_)
            anchorWindow_->removeEventFilter(this);
        frame_->removeEventFilter(this);
        giveContentBack();
        frame_ = nullptr;
        if (shown() == this)
            shown() = nullptr;
        emit closed();
    }
    return false;
}

// Qt hands a popup the second press of a double click as a double click
// only, and makes one only when the first press was close by, in time: one
// outside the popover had its first press outside too, which did not close
// it, so that press came before the popover showed (and opened it).
bool Popover::completesDoubleClickThatShowedIt(const QEvent* event) const
{
    return event->type() == QEvent::MouseButtonDblClick
           && !frame_->rect().contains(static_cast<const QMouseEvent*>(event)->position().toPoint());
}

// Content whose home went while it was shown goes too, instead of staying
// behind as a window without an owner.
void Popover::giveContentBack()
{
    if (!content_)
        return;
    content_->hide();
    content_->setParent(contentHome_);
    if (hadHome_ && !contentHome_)
        content_->deleteLater();
}

} // namespace platform
