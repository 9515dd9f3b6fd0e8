#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// The frame a window manager puts round a window, taken until it is shown.
constexpr QMargins assumedFrame(4, 28, 4, 4);
// The least a new window moves from the one before: a title bar's height.
constexpr int cascadeStep = 22;

QPointer<QWidget>& lastPlaced()
{
    static QPointer<QWidget> window;
    return window;
}

// The frame the window system gives windows: that of a window on the screen.
QMargins knownFrame()
{
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window)
            return WindowPlacement::frameMargins(window);
    return assumedFrame;
}

} // namespace

// 1. The screen of the window opened before, while it is shown; else the
//    primary screen. The frame of a window on the screen.
// 2. The size: its own, within the free area less the frame, not below the
//    least its contents allow.
// 3. The place: a step down and right of the window before, where the whole
//    frame stays in the area; else the area's top left corner.
void WindowPlacement::placeNewWindow(QWidget* window)
{
    const QWidget* previous = lastPlaced();
    const bool cascades = previous && previous->isVisible();
    const QScreen* screen = cascades ? previous->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = cascades ? frameMargins(previous) : knownFrame();

    const QSize size = window->size()
                           .boundedTo(area.size().shrunkBy(frame))
                           .expandedTo(window->minimumSizeHint())
                           .expandedTo(window->minimumSize());

    QPoint corner = area.topLeft();
    if (cascades) {
        const int step = std::max(frame.top(), cascadeStep);
        const QRect next(previous->frameGeometry().topLeft() + QPoint(step, step), size.grownBy(frame));
        if (area.contains(next))
            corner = next.topLeft();
    }
    window->resize(size);
    window->move(corner);
    lastPlaced() = window;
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

} // namespace platform
