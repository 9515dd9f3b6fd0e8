#include "platform/ui/Popover.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFrame>
#include <QScreen>
#include <QVBoxLayout>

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
    // Placed once shown, when the size of its window frame is known.
    frame_->show();
    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    frame_->move(placement(anchor, frame_->frameGeometry().size(), preferredEdge, view->screen()->availableGeometry()));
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
    if (watched == frame_ && keyReceiver_
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && !static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        // Posted, not sent: the receiver's reaction may close this popover.
        QCoreApplication::postEvent(keyReceiver_, event->clone());
        return true;
    }
    if (watched == frame_ && event->type() == QEvent::Close) {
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
