/*
 * Runs the print dialog over a printer that the operation owns. A test responder may answer first;
 * while it does, the window is recorded so that shown() reports a sheet. Without an answer from
 * it, the dialog opens with the page count and the proposed PDF file, and its result reaches the
 * completion as OK or Cancel.
 */
#include "platform/ui/PrintPanel.h"

#include "platform/ui/KeyboardReturn.h"
#include "platform/ui/TestResponder.h"

#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

PrintPanel::PrintPanel(QPrinter& printer, int pageCount) : printer_(printer), pageCount_(pageCount)
{
}

void PrintPanel::printToPdfFile(const QString& path)
{
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(path);
}

void PrintPanel::beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion)
{
    // Set only while the responder runs and cleared right after, so a shown() called later reports
    // no sheet and no window title.
    sheetWindow_ = window;
    const std::optional<int> answer = TestResponder<PrintPanel>::respond(*this);
    sheetWindow_ = nullptr;
    if (answer) {
        deliverSheetAnswer(window, completion, *answer);
        return;
    }
    auto* dialog = new QPrintDialog(&printer_, window);
    // The dialog counts pages from 1 to pageCount_; printPages() shifts that choice onto the
    // view's own first page.
    dialog->setMinMax(1, pageCount_);
    // The dialog's field of the PDF file ("filename") would propose a name of
    // its own in the home or working folder.
    if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")); file && !pdfFile_.isEmpty())
        file->setText(pdfFile_);
    KeyboardReturn::openDialog(dialog, window, [completion](int result) {
        // An empty completion drops the answer.
        if (completion)
            completion(result == QDialog::Accepted ? OK : Cancel);
    });
}

PrintPanel::Shown PrintPanel::shown() const
{
    const QPageLayout layout = printer_.pageLayout();
    // The paper comes from the layout's full rectangle, which follows the orientation, so a
    // landscape page reports width and height swapped.
    return Shown{layout.fullRect(QPageLayout::Point).size(),
                 layout.orientation() == QPageLayout::Landscape ? PrintInfo::Landscape : PrintInfo::Portrait,
                 pageCount_,
                 sheetWindow_ ? sheetWindow_->windowTitle() : QString(),
                 sheetWindow_ != nullptr,
                 pdfFile_};
}

} // namespace platform
