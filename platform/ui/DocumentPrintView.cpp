/*
 * Lays an HTML document out in points on pages of a fixed size and draws it for printing. The
 * constructor sets the layout's device, then the text, then the page size. pageCount, bounds and
 * rectForPage all follow from the page count the layout gives. drawRect paints the part of the
 * document that a rectangle of the view covers, clipped to that rectangle.
 */
#include "platform/ui/DocumentPrintView.h"

#include "platform/ui/EmbeddedDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>

namespace platform {

namespace {

constexpr qreal metresPerInch = 0.0254;
constexpr qreal pointsPerInch = 72;

} // namespace

DocumentPrintView::DocumentPrintView(const QString& html, const QSizeF& pageSize)
    : pointDevice_(1, 1, QImage::Format_RGB32), document_(std::make_unique<EmbeddedDocument>()),
      pageSize_(pageSize)
{
    // 72 / 0.0254 is about 2834.6 dots per metre, rounded to 2835 on both axes.
    pointDevice_.setDotsPerMeterX(qRound(pointsPerInch / metresPerInch));
    pointDevice_.setDotsPerMeterY(qRound(pointsPerInch / metresPerInch));
    // The device is set before the text, so the layout measures the text on it.
    document_->documentLayout()->setPaintDevice(&pointDevice_);
    document_->setHtml(html);
    document_->setPageSize(pageSize_);
}

DocumentPrintView::~DocumentPrintView() = default;

int DocumentPrintView::pageCount() const
{
    return document_->pageCount();
}

QRectF DocumentPrintView::bounds() const
{
    // Every page has the same height: 3 pages 700 tall give a height of 2100.
    return QRectF(0, 0, pageSize_.width(), pageCount() * pageSize_.height());
}

QRectF DocumentPrintView::rectForPage(int page)
{
    // Pages count from 1 from the end of the bounds: of 3 pages 700 tall, page 1 lies at y 1400
    // and page 3 at y 0.
    return QRectF(0, bounds().height() - page * pageSize_.height(), pageSize_.width(), pageSize_.height());
}

// The document's pages lie one under the other, as the view's pages do from
// its top: the page's rectangle seen from the top is the document's own.
void DocumentPrintView::drawRect(QPainter& painter, const QRectF& rect)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = topDown(rect);
    context.palette.setColor(QPalette::Text, Qt::black);
    // Saving and restoring keeps the clip from narrowing the caller's later drawing.
    painter.save();
    painter.setClipRect(context.clip, Qt::IntersectClip);
    document_->documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace platform
