#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QFrame;
class QWidget;

namespace platform {

// A small window of content anchored at an edge of a rectangle in a view,
// such as a picker next to a table cell. It is as wide as the tables and
// outlines of its content need to show every column whole (see
// TabularView::widenColumnsToFit), up to the screen's width, so that no
// horizontal scroll bar shows: it takes that width when it shows, and grows
// (never shrinks) while shown when their rows change and need more, staying
// on the screen at its edge. One popover is shown at a time:
// showing one closes the other. It closes by close(), by a click outside it
// or when the view's window closes; then its content goes back, hidden, to
// where it came from (a widget of a window file marked "detached"). The
// second click of a double click whose first click opened it (a double
// click on a table's picker cell) is no click outside: it stays. Content
// whose home is gone by then is deleted; content shown while the view's
// window is destroyed goes with that window.
class Popover : public QObject {
    Q_OBJECT

public:
    // The rectangle's edge the popover sits at (y grows downward).
    enum Edge { MinXEdge = 0, MinYEdge = 1, MaxXEdge = 2, MaxYEdge = 3 };

    explicit Popover(QWidget* contentView, QObject* parent = nullptr);
    ~Popover() override;

    QWidget* contentView() const { return content_; }
    // `rect` is in `view`'s coordinates.
    void showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge);
    void close();
    bool isShown() const;
    // The popover shown now, or null.
    static Popover* shownPopover();
    // A popup takes the keyboard: while it is shown, keys that no widget in
    // it takes go to `receiver` instead (the field the user is typing into,
    // whose text the content follows). Escape still closes the popover.
    void setKeyReceiver(QWidget* receiver) { keyReceiver_ = receiver; }
    // The widget of the content that has the keyboard as soon as the popover
    // shows (the picker's search field), so that keys typed right after the
    // click that opened it are not lost. A line edit's text comes selected:
    // typing replaces it.
    void setFocusView(QWidget* view) { focusView_ = view; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void giveContentBack();
    // Whether the mouse event is the second press, outside the popover, of
    // a double click whose first press showed it.
    bool completesDoubleClickThatShowedIt(const QEvent* event) const;
    // Fits again once control returns to the event loop, after the view
    // that changed has settled its columns.
    void fitLater();
    void fitToContent();

    QPointer<QWidget> content_;
    QPointer<QWidget> contentHome_;
    bool hadHome_ = false;
    QPointer<QWidget> anchorWindow_;
    QPointer<QFrame> frame_;
    QPointer<QWidget> keyReceiver_;
    QPointer<QWidget> focusView_;
    // Where it is shown: the rectangle in global coordinates and its edge.
    QRect anchor_;
    Edge edge_ = MaxXEdge;
    bool fitPending_ = false;
    // The content's changes heard while shown.
    QList<QMetaObject::Connection> contentChanges_;
};

} // namespace platform
