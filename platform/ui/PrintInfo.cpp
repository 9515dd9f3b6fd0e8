/*
 * Gives the page setup's paper in points as it lies in the chosen orientation, and sets a printer
 * up to draw the whole sheet in those same points.
 */
#include "platform/ui/PrintInfo.h"

#include <QPageLayout>
#include <QPrinter>

namespace platform {

namespace {

// A printer device unit is one point.
constexpr int pointsPerInch = 72;

} // namespace

PrintInfo::PrintInfo() : pageSize_(QPageSize::A4)
{
}

PrintInfo& PrintInfo::sharedPrintInfo()
{
    static PrintInfo shared;
    return shared;
}

QSizeF PrintInfo::paperSize() const
{
    const QSizeF portrait = pageSize_.size(QPageSize::Point);
    // Landscape swaps the sides: A4, 595 by 842 points in portrait, becomes 842 by 595.
    return orientation_ == Landscape ? portrait.transposed() : portrait;
}

void PrintInfo::configurePrinter(QPrinter& printer) const
{
    // At 72 dots per inch one device unit is one point, so painter coordinates match paperSize()
    // and the margins.
    printer.setResolution(pointsPerInch);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(pageSize_,
                                      orientation_ == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(), QPageLayout::Point, QMarginsF()));
}

} // namespace platform
