#pragma once

#include "platform/ui/PrintView.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace platform {

class EmbeddedDocument;

// The printed pages of an HTML document: the document laid out on pages of
// the given size in points, one after the other. Lengths in the document
// given in points print at their size.
class DocumentPrintView : public PrintView {
public:
    DocumentPrintView(const QString& html, const QSizeF& pageSize);
    ~DocumentPrintView() override;

    int pageCount() const;

    QRectF bounds() const override;
    PageRange pageRange() override { return PageRange{1, pageCount()}; }
    QRectF rectForPage(int page) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    // The layout measures text on a device of 72 dots per inch, so that one
    // unit of the document is one point of the page.
    QImage pointDevice_;
    std::unique_ptr<EmbeddedDocument> document_;
    QSizeF pageSize_;
};

} // namespace platform
