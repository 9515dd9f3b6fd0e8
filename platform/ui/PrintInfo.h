#pragma once

#include <QPageSize>
#include <QSizeF>

class QPrinter;

namespace platform {

// A page setup: the paper, its orientation, the margins and the scaling
// factor of a print; lengths in points (1/72 inch). The application has one
// shared page setup; a print that needs other settings takes a copy and
// changes that.
class PrintInfo {
public:
    enum Orientation { Portrait = 0, Landscape = 1 };

    // A4 portrait, margins of 72 points left and right and 90 points at the
    // top and bottom, scaling factor 1.
    PrintInfo();

    // The application's page setup.
    static PrintInfo& sharedPrintInfo();

    // The paper as it lies in the orientation: landscape swaps width and height.
    QSizeF paperSize() const;
    QPageSize pageSize() const { return pageSize_; }
    void setPageSize(const QPageSize& pageSize) { pageSize_ = pageSize; }
    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation orientation) { orientation_ = orientation; }

    qreal leftMargin() const { return leftMargin_; }
    void setLeftMargin(qreal margin) { leftMargin_ = margin; }
    qreal rightMargin() const { return rightMargin_; }
    void setRightMargin(qreal margin) { rightMargin_ = margin; }
    qreal topMargin() const { return topMargin_; }
    void setTopMargin(qreal margin) { topMargin_ = margin; }
    qreal bottomMargin() const { return bottomMargin_; }
    void setBottomMargin(qreal margin) { bottomMargin_ = margin; }

    // How much a print view shrinks its content to fit the paper (1: not at
    // all). The print view applies it; the print operation never scales.
    qreal scalingFactor() const { return scalingFactor_; }
    void setScalingFactor(qreal factor) { scalingFactor_ = factor; }

    // Sets a printer up for this paper in this orientation, drawn on as a
    // whole sheet (no margins of the printer's own) in points.
    void configurePrinter(QPrinter& printer) const;

private:
    QPageSize pageSize_;
    Orientation orientation_ = Portrait;
    qreal leftMargin_ = 72;
    qreal rightMargin_ = 72;
    qreal topMargin_ = 90;
    qreal bottomMargin_ = 90;
    qreal scalingFactor_ = 1;
};

} // namespace platform
