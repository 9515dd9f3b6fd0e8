#pragma once

#include <QRectF>

#include <memory>

class QPainter;

namespace platform {

// A view that prints itself page by page. Its coordinates are points that
// grow upward from the lower-left corner of its bounds; a rectangle's origin
// is its lower-left corner. The print operation asks for the pages, then for
// each page its rectangle, and has that rectangle drawn.
//
// Views are shared: a print operation keeps its view alive until it is done.
class PrintView : public std::enable_shared_from_this<PrintView> {
public:
    // Pages first to first + count - 1.
    struct PageRange {
        int first = 1;
        int count = 0;
    };

    virtual ~PrintView() = default;

    virtual QRectF bounds() const = 0;
    virtual PageRange pageRange() = 0;
    // The rectangle of a page within the bounds. Asking for it makes that
    // page the one being drawn.
    virtual QRectF rectForPage(int page) = 0;
    // Draws what lies within the rectangle. The painter works in the view's
    // top-down coordinates: draw a rectangle of the view at topDown(rect).
    virtual void drawRect(QPainter& painter, const QRectF& rect) = 0;

    // A rectangle of the view as the painter places it: the same size, its
    // top edge measured down from the top of the bounds.
    QRectF topDown(const QRectF& rect) const;
};

} // namespace platform
