/*
 * Wires a read-only text browser to an EmbeddedDocument and keeps the last HTML it was given.
 * printOperation can so lay a fresh copy out on the print pages and leave the shown document
 * untouched.
 */
#include "platform/ui/DocumentView.h"

#include "platform/ui/DocumentPrintView.h"
#include "platform/ui/EmbeddedDocument.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintOperation.h"

namespace platform {

DocumentView::DocumentView(QWidget* parent) : QTextBrowser(parent), embedded_(new EmbeddedDocument(this))
{
    setDocument(embedded_);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
}

void DocumentView::setDocumentHtml(const QString& html)
{
    // The print copy is built from this text, not from the shown document.
    html_ = html;
    embedded_->setHtml(html);
}

std::shared_ptr<PrintOperation> DocumentView::printOperation() const
{
    const PrintInfo& printInfo = PrintInfo::sharedPrintInfo();
    const QSizeF paper = printInfo.paperSize();
    // Letter paper 612 wide with margins of 72 on each side leaves a page 468 wide.
    const QSizeF page(paper.width() - printInfo.leftMargin() - printInfo.rightMargin(),
                      paper.height() - printInfo.topMargin() - printInfo.bottomMargin());
    return PrintOperation::printOperationWithView(std::make_shared<DocumentPrintView>(html_, page), printInfo);
}

} // namespace platform
