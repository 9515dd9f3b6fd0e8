#include "platform/ui/WindowPlacement.h"

#include "platform/ui/WindowController.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// The frame a window manager puts round a window, taken until it is shown.
constexpr QMargins assumedFrame(4, 28, 4, 4);
// The least a new window moves from the one in front: a title bar's height.
constexpr int cascadeStep = 22;
// Room a title bar takes beside its title: its buttons and margins.
constexpr int titleBarButtons = 120;

// The windows on the screen but `except`, front to back: the registered
// ones in the order they last came forward, then any other.
QList<const QWidget*> shownWindows(const QWidget* except)
{
    QList<const QWidget*> shown;
    for (WindowController* controller : WindowRegistry::windows())
        if (controller->isWindowLoaded() && controller->window() != except && controller->window()->isVisible())
            shown.append(controller->window());
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != except && window->isVisible() && window->windowType() == Qt::Window && !shown.contains(window))
            shown.append(window);
    return shown;
}

// The first corner from `corner` on, a step down and right at a time, where
// a frame of `size` lies inside `area` and no window shown has its corner.
// Where it would leave the area it starts again at the area's top, each
// time one step further right; where no column is left, the area's top left.
QPoint freeCorner(QPoint corner, const QSize& size, const QRect& area, const QList<QPoint>& taken, int step)
{
    for (int restart = 0;;) {
        for (; area.contains(QRect(corner, size)); corner += QPoint(step, step))
            if (!taken.contains(corner))
                return corner;
        corner = area.topLeft() + QPoint(restart++ * step, 0);
        if (!area.contains(QRect(corner, size)))
            return area.topLeft();
    }
}

} // namespace

// 1. The window in front, if any, gives the screen and the frame; else the
//    primary screen and a frame taken as usual.
// 2. The size: its own, within the free area less the frame, not below the
//    least its contents allow.
// 3. The place: a step down and right of the window in front (the area's
//    top left without one), on to the first corner no window shown has.
void WindowPlacement::placeNewWindow(QWidget* window)
{
    const QList<const QWidget*> shown = shownWindows(window);
    const QWidget* front = shown.value(0);
    const QScreen* screen = front ? front->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = front ? frameMargins(front) : assumedFrame;

    const QSize size = window->size()
                           .boundedTo(area.size().shrunkBy(frame))
                           .expandedTo(window->minimumSizeHint())
                           .expandedTo(window->minimumSize());

    const int step = std::max(frame.top(), cascadeStep);
    QList<QPoint> taken;
    for (const QWidget* other : shown)
        taken.append(other->frameGeometry().topLeft());
    const QPoint start = front ? front->frameGeometry().topLeft() + QPoint(step, step) : area.topLeft();
    window->resize(size);
    window->move(freeCorner(start, size.grownBy(frame), area, taken, step));
}

QMargins WindowPlacement::frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    return margins.isNull() ? assumedFrame : margins;
}

QPoint WindowPlacement::keptInside(const QPoint& corner, const QSize& size, const QRect& area)
{
    return QPoint(std::clamp(corner.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
                  std::clamp(corner.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
}

// The text of a title bar is taken to be in the bold application font.
int WindowPlacement::titleBarWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarButtons;
}

} // namespace platform
