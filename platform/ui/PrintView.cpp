/*
 * Flips a bottom-up view rectangle to top-down: with bounds 0..800, y 100 and height 200 gives
 * 500.
 */
#include "platform/ui/PrintView.h"

namespace platform {

QRectF PrintView::topDown(const QRectF& rect) const
{
    const QRectF view = bounds();
    return QRectF(rect.x(), view.y() + view.height() - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace platform
