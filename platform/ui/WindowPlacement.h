#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace platform {

// Where a new window opens: wholly inside the free area of the screen (the
// area without panels and docks), at its own size or smaller, never smaller
// than its contents allow, and cascading: one title bar's height down and to
// the right of the window in front of those shown, never on the top left
// corner of a window shown (it would hide that window whole), and back at
// the area's top where it would reach out of the area: at its top left
// corner, or a step further right for each time the cascade came back.
class WindowPlacement {
public:
    // Sizes and places a window about to be shown for the first time.
    static void placeNewWindow(QWidget* window);

    // What the window system's frame adds round a shown window; for one not
    // shown yet, a title bar and thin borders.
    static QMargins frameMargins(const QWidget* window);
    // The top left corner nearest to `corner` that keeps a frame of `size`
    // inside `area`, or at its top left where it is larger.
    static QPoint keptInside(const QPoint& corner, const QSize& size, const QRect& area);
    // The least width of a window whose title bar shows `title` whole.
    static int titleBarWidth(const QString& title);
};

} // namespace platform
