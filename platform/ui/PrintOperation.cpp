#include "platform/ui/PrintOperation.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"

#include <QPainter>

#include <algorithm>

namespace platform {

std::shared_ptr<PrintOperation> PrintOperation::printOperationWithView(std::shared_ptr<PrintView> view,
                                                                       const PrintInfo& printInfo)
{
    return std::shared_ptr<PrintOperation>(new PrintOperation(std::move(view), printInfo));
}

PrintOperation::PrintOperation(std::shared_ptr<PrintView> view, const PrintInfo& printInfo)
    : view_(std::move(view)), printInfo_(printInfo), panel_(printer_, view_->pageRange().count)
{
    printInfo_.configurePrinter(printer_);
}

void PrintOperation::setPdfFile(const QString& path, std::function<void(const QString&)> printedToFile)
{
    panel_.setPdfFile(path);
    printedToFile_ = std::move(printedToFile);
}

void PrintOperation::runOperationModalForWindow(QWidget* window)
{
    window_ = window;
    panel_.beginSheetModalForWindow(window, [self = shared_from_this()](int response) {
        if (response == PrintPanel::OK)
            self->printPages();
    });
}

// 1. The pages: the view's range, narrowed to the range chosen in the panel.
// 2. Each page on a sheet of its own.
// 3. A PDF file written is told of.
void PrintOperation::printPages()
{
    const PrintView::PageRange range = view_->pageRange();
    int first = range.first;
    int last = range.first + range.count - 1;
    if (printer_.printRange() == QPrinter::PageRange) {
        first = std::max(first, range.first + printer_.fromPage() - 1);
        last = std::min(last, range.first + printer_.toPage() - 1);
    }
    QPainter painter;
    if (!painter.begin(&printer_)) {
        log(QStringLiteral("The printer could not be started: %1").arg(printer_.outputFileName()));
        showFailure();
        return;
    }
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer_.newPage();
        printPage(painter, page);
    }
    if (painter.end() && printer_.outputFormat() == QPrinter::PdfFormat && printedToFile_)
        printedToFile_(printer_.outputFileName());
}

// The page rectangle is centred in the area within the margins; a page larger
// than that area reaches equally into the margins on both sides.
void PrintOperation::printPage(QPainter& painter, int page)
{
    const QRectF pageRect = view_->rectForPage(page);
    const QRectF placed = view_->topDown(pageRect);
    const QSizeF paper = printInfo_.paperSize();
    const QSizeF area(paper.width() - printInfo_.leftMargin() - printInfo_.rightMargin(),
                      paper.height() - printInfo_.topMargin() - printInfo_.bottomMargin());
    const QPointF origin(printInfo_.leftMargin() + (area.width() - placed.width()) / 2,
                         printInfo_.topMargin() + (area.height() - placed.height()) / 2);
    painter.save();
    painter.translate(origin - placed.topLeft());
    painter.setClipRect(placed);
    view_->drawRect(painter, pageRect);
    painter.restore();
}

void PrintOperation::showFailure() const
{
    Alert alert;
    alert.setMessageText(L("The document could not be printed."));
    alert.setInformativeText(L("The printer or the file chosen could not be opened."));
    alert.beginSheetModalForWindow(window_, {});
}

} // namespace platform
