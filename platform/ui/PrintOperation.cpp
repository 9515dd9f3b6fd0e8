#include "platform/ui/PrintOperation.h"

#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QUuid>

#include <algorithm>
#include <filesystem>

namespace platform {

namespace {

// A print to a PDF file goes to a hidden file of its own beside the chosen
// one, which it replaces only once the last page is in: a print cancelled or
// failed leaves the chosen file as it was and nothing beside it. The printer
// makes the file itself, so it gets the permissions any new file gets.
class PendingPdf {
public:
    explicit PendingPdf(QPrinter& printer) : printer_(printer), chosen_(printer.outputFileName())
    {
        if (printer.outputFormat() != QPrinter::PdfFormat || chosen_.isEmpty())
            return;
        const QFileInfo chosen(chosen_);
        const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(12);
        pending_ = chosen.dir().filePath(QStringLiteral(".%1-%2.pdf").arg(chosen.completeBaseName(), unique));
        printer.setOutputFileName(pending_);
    }
    ~PendingPdf()
    {
        if (!pending_.isEmpty()) {
            QFile::remove(pending_);
            printer_.setOutputFileName(chosen_);
        }
    }
    PendingPdf(const PendingPdf&) = delete;
    PendingPdf& operator=(const PendingPdf&) = delete;

    QString chosen() const { return chosen_; }

    // The complete file takes the chosen one's place in one step.
    bool place()
    {
        if (pending_.isEmpty())
            return true;
        std::error_code failure;
        std::filesystem::rename(QFile::encodeName(pending_).toStdString(),
                                QFile::encodeName(chosen_).toStdString(), failure);
        if (failure)
            return false;
        printer_.setOutputFileName(chosen_);
        pending_.clear();
        return true;
    }

private:
    QPrinter& printer_;
    QString chosen_;
    QString pending_; // empty when the printer writes no file, or once placed
};

} // namespace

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
// 2. Each page on a sheet of its own, one page per pass of the event loop
//    under a progress window; Cancel there abandons the print.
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
    PendingPdf pdf(printer_);
    QPainter painter;
    if (!painter.begin(&printer_)) {
        log(QStringLiteral("The printer could not be started: %1").arg(pdf.chosen()));
        showFailure();
        return;
    }
    const int pages = std::max(0, last - first + 1);
    const bool printed = ProgressWindow(L("Printing"))
                             .runInPieces(
                                 pages,
                                 [pages](int done) {
                                     return format(L("Page %ld of %ld"), {std::min(done + 1, pages), pages});
                                 },
                                 [&](int done) {
                                     if (done > 0)
                                         printer_.newPage();
                                     printPage(painter, first + done);
                                     return done + 1;
                                 });
    if (!printed) {
        printer_.abort();
        painter.end();
        return;
    }
    if (!painter.end() || !pdf.place()) {
        showFailure();
        return;
    }
    if (printer_.outputFormat() == QPrinter::PdfFormat && printedToFile_)
        printedToFile_(pdf.chosen());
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
