#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractButton;

namespace platform {

class OutlineView;

// Keeps an outline's expand-all button (checkable) on exactly while the
// outline shows every level, whatever changed the outline: the user's own
// expanding and collapsing, a reload with other rows, rows added or taken
// away. A press then always does what the button shows it will: on expands
// every level, off collapses every level.
//
// The button follows once the event that changed the outline has been
// handled, so that expanding or collapsing a whole tree looks at it once.
class ExpandAllButton : public QObject {
public:
    // Makes the button follow the outline for as long as both live; either
    // may be missing, and then nothing follows.
    static void follow(QAbstractButton* button, OutlineView* outlineView);

private:
    ExpandAllButton(QAbstractButton* button, OutlineView* outlineView);
    void update();

    QPointer<QAbstractButton> button_;
    QPointer<OutlineView> outlineView_;
    QTimer pending_;
};

} // namespace platform
