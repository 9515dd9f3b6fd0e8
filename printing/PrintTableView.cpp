#include "printing/PrintTableView.h"

#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/TabularView.h"
#include "printing/SaveFolder.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Stand-ins for Arial and Arial Rounded Bold with the same metrics.
const QString printFontFamily = QStringLiteral("Liberation Sans");
// In landscape the pages reach this far into the page setup's side margins.
constexpr qreal landscapeMarginReduction = 20;
// Outline levels indent by this much per level.
const QString indentPerLevel = QStringLiteral("   ");

// The company record's logo; a null image without one.
QImage companyLogo()
{
    const OpenBook* book = OpenBook::shared();
    const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
    if (!company)
        return {};
    return QImage::fromData(company->objectForKey(CompanyKeys::comImage).data());
}

} // namespace

PrintTableView::PrintTableView() : footerDateFormatter_(OpenBook::localeTimeFormatter())
{
    setTotalRow(0);
}

bool PrintTableView::initWithTitles(const QStringList& titles, const platform::PrintInfo& printInfo,
                                    QWidget* docWindow, platform::TabularView* tableView,
                                    const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                                    bool columnLabelFlag, const ColumnTexts& columnLabels)
{
    if (!layOut(titles, printInfo, docWindow, tableView, totalLabel, totalColumns, columnLabelFlag, columnLabels)) {
        refuse();
        return false;
    }
    // 10. Print through the panel, as a sheet on the window; to a PDF file
    //     named after the title.
    const std::shared_ptr<platform::PrintOperation> operation =
        platform::PrintOperation::printOperationWithView(shared_from_this(), printInfo_);
    SaveFolder::proposePdfFile(*operation, titles_.value(0));
    operation->runOperationModalForWindow(docWindow_);
    return true;
}

bool PrintTableView::layOut(const QStringList& titles, const platform::PrintInfo& printInfo, QWidget* docWindow,
                            platform::TabularView* tableView, const ColumnTexts& totalLabel,
                            const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                            const ColumnTexts& columnLabels)
{
    // 1. Keep what to print; the columns and rows as the view shows them now.
    titles_ = titles;
    printInfo_ = printInfo;
    docWindow_ = docWindow;
    tableView_ = tableView;
    totalLabelDict_ = totalLabel;
    printTotalColumnLabel_ = columnLabelFlag;
    totalColumnLabelDict_ = columnLabels;
    totalColumnDict_ = totalColumns;
    columns_ = tableView->tableColumns();
    rows_ = tableView->numberOfRows();
    logo_ = companyLogo();
    // 2. Totals take their lines (and the label line) at the end.
    if (totalColumnDict_ && !totalColumnDict_->isEmpty())
        setTotalRow(totalRow_);
    // 3-5. Margins, scaling factor and the line height for that factor.
    setMargins(printInfo_);
    scaleFactor_ = printInfo_.scalingFactor();
    setRectHeight(rectHeight_);
    // 6. Whole lines between the top and bottom margins.
    const QSizeF paper = printInfo_.paperSize();
    linesPerPage_ = int((paper.height() - topMargin_ - bottomMargin_) / rectHeight_);
    // 7. What the header, column titles, footer and totals leave for rows.
    recordsPerPage_ = linesPerPage_ - logoRows_ - logoSpace_ - int(titles_.size()) - titleSpace_ - labelRows_
                      - labelSpace_ - headerRows_ - headerSpace_ - footerRows_ - footerSpace_ - totalRow_ - totalSpace_;
    if (recordsPerPage_ < 1)
        return false;
    // 8. Pages.
    computePages(rows_);
    // 9. One page height of the paper per page.
    bounds_ = QRectF(0, 0, paper.width() - leftMargin_ - rightMargin_, pages_ * paper.height());
    return true;
}

void PrintTableView::refuse() const
{
    platform::Alert alert;
    alert.setMessageText(L("There is no room for a row on the page."));
    alert.setInformativeText(L("The titles and totals fill the page. Choose a larger paper or fewer title lines."));
    alert.beginSheetModalForWindow(docWindow_, {});
}

void PrintTableView::setTotalRow(int lines)
{
    totalRow_ = lines + (printTotalColumnLabel_ ? 2 : 1);
}

qreal PrintTableView::printedMargin(qreal margin, platform::PrintInfo::Orientation orientation)
{
    return orientation == platform::PrintInfo::Portrait ? margin : margin - landscapeMarginReduction;
}

void PrintTableView::setMargins(const platform::PrintInfo& printInfo)
{
    leftMargin_ = printedMargin(printInfo.leftMargin(), printInfo.orientation());
    rightMargin_ = printedMargin(printInfo.rightMargin(), printInfo.orientation());
}

// Lines shrink with the font scale when the columns had to shrink a lot.
void PrintTableView::setRectHeight(qreal height)
{
    rectHeight_ = minToScaleFont_ >= scaleFactor_ ? height * fontScale_ : height;
}

// Every page keeps room for the totals block, so a page follows the last full one.
void PrintTableView::computePages(int rows)
{
    const bool partPage = rows % recordsPerPage_ != 0 || totalRow_ + totalSpace_ > 0;
    pages_ = rows / recordsPerPage_ + (partPage ? 1 : 0);
}

QRectF PrintTableView::rectForRecord(int line) const
{
    return QRectF(bounds_.x(), bounds_.y() + bounds_.height() - line * rectHeight_, bounds_.width(), rectHeight_);
}

QRectF PrintTableView::rectForPage(int page)
{
    currentPageNum_ = page;
    const qreal pageHeight = rectHeight_ * linesPerPage_;
    return QRectF(bounds_.x(), bounds_.y() + bounds_.height() - page * pageHeight, bounds_.width(), pageHeight);
}

QRectF PrintTableView::rectForColumn(const platform::TableColumn& column, const QRectF& lineRect, qreal x) const
{
    return QRectF(x, lineRect.y(), scaleFactor_ * column.width, lineRect.height());
}

QList<QRectF> PrintTableView::columnRects(const QRectF& lineRect) const
{
    QList<QRectF> rects;
    qreal x = bounds_.x();
    for (const platform::TableColumn& column : columns_) {
        rects.append(rectForColumn(column, lineRect, x));
        x += scaleFactor_ * column.width + columnSpacing_ * scaleFactor_;
    }
    return rects;
}

// Position of a line on its page: 1 for the first, 0 for the last.
int PrintTableView::footerPosition() const
{
    return linesPerPage_ - footerRows_ - footerSpace_ + 1;
}

int PrintTableView::columnTitlePosition() const
{
    return titleSpace_ + logoRows_ + logoSpace_ + headerRows_ + headerSpace_ + int(titles_.size()) + 1;
}

// Walks the lines of the whole document and draws those within the
// rectangle. The header sets the first row of its page, so pages can be
// drawn in any order.
void PrintTableView::drawRect(QPainter& painter, const QRectF& rect)
{
    const int lastLine = linesPerPage_ * pages_;
    for (int line = 1; line <= lastLine;) {
        // 1. Lines outside the rectangle are passed over.
        if (!rectForRecord(line).intersects(rect)) {
            ++line;
            continue;
        }
        // 2. The line's place on its page and the row's place among the page's rows.
        const int position = line % linesPerPage_;
        const int slot = currentRecordIndex_ % recordsPerPage_;
        if (position == 1) {
            // 3. Header.
            line = printHeader(painter, line);
            currentRecordIndex_ = (currentPageNum_ - 1) * recordsPerPage_;
        } else if (position == footerPosition()) {
            // 4. Footer.
            line = printFooter(painter, line);
        } else if (position == columnTitlePosition()) {
            // 5. Column titles.
            printColumnTitles(painter, line);
            line += labelRows_ + labelSpace_;
        } else if (currentRecordIndex_ < rows_) {
            // 6. A data row; after the page's last one, the lines kept for the
            // totals are passed over to the footer.
            printDataRow(painter, line, currentRecordIndex_);
            ++line;
            if (slot + 1 == recordsPerPage_)
                line += totalRow_ + totalSpace_;
            ++currentRecordIndex_;
        } else if (currentRecordIndex_ == rows_) {
            // 7. The totals, once, after the last row.
            printTotal(painter, line);
            ++currentRecordIndex_;
            line += totalRow_ + totalSpace_;
        } else {
            // 8. Blank.
            ++line;
        }
    }
}

Value PrintTableView::objectValueForTableColumn(const platform::TableColumn& column, int row) const
{
    return tableView_->objectValue(column.identifier, row);
}

QString PrintTableView::formatObject(const Value& value, const platform::TableColumn& column, int row) const
{
    const QString text = column.textFor(value);
    return checkIndentColumn(column) ? indentPerLevel.repeated(indentLevelForRow(row)) + text : text;
}

// 1. The logo over the first lines; 2. the title lines, each underlined;
// 3. the space after them.
int PrintTableView::printHeader(QPainter& painter, int line)
{
    printLogo(painter, rectForRecord(line));
    line += logoRows_ + logoSpace_;
    for (const QString& title : titles_) {
        const QRectF lineRect = rectForRecord(line);
        printTitle(painter, title, lineRect);
        printLine(painter, lineRect, Qt::black);
        ++line;
    }
    return line + titleSpace_;
}

// The blank lines, a rule under the last of them, then the date and time and
// the page number on the next line.
int PrintTableView::printFooter(QPainter& painter, int line)
{
    const int ruleLine = footerSpace_ >= 1 ? line + footerSpace_ - 1 : line;
    printLine(painter, rectForRecord(ruleLine), Qt::black);
    const int textLine = ruleLine + 1;
    const QRectF textRect = rectForRecord(textLine);
    const QFont font = fontOfSize(false, footerFontSize_);
    printRow(painter, footerDateFormatter_.stringFromDate(QDateTime::currentDateTime()), textRect, font);
    printRow(painter, platform::format(L("Page %ld of %ld"), {currentPageNum_, pages_}), textRect, font,
             Qt::AlignRight);
    return textLine + footerRows_;
}

// With totals: line stays blank, the totals label and the total of each
// column on the next line, and, when asked for, a gray rule under each total
// and its label on the line after.
void PrintTableView::printTotal(QPainter& painter, int line)
{
    if (!totalColumnDict_)
        return;
    const QRectF totalsLine = rectForRecord(line + 1);
    const QList<QRectF> totalsRects = columnRects(totalsLine);
    const QList<QRectF> labelRects = columnRects(rectForRecord(line + 2));
    for (qsizetype index = 0; index < columns_.size(); ++index) {
        const platform::TableColumn& column = columns_.at(index);
        printRow(painter, totalLabelDict_.value(column.identifier), totalsRects.at(index), dataFontBold(),
                 column.alignment);
        if (!totalColumnDict_->contains(column.identifier))
            continue;
        printRow(painter, totalColumnDict_->value(column.identifier), totalsRects.at(index), dataFontBold(),
                 column.alignment);
        if (!printTotalColumnLabel_)
            continue;
        printLine(painter, QRectF(totalsRects.at(index).x(), totalsLine.y(), column.width, totalsLine.height()),
                  Qt::gray);
        printRow(painter, totalColumnLabelDict_.value(column.identifier, column.title), labelRects.at(index),
                 dataFontBold(), column.alignment);
    }
}

void PrintTableView::printColumnTitles(QPainter& painter, int line)
{
    const QList<QRectF> rects = columnRects(rectForRecord(line));
    const QFont font = fontOfSize(false, labelFontBoldSize_);
    for (qsizetype index = 0; index < columns_.size(); ++index)
        printRow(painter, columns_.at(index).title, rects.at(index), font, columns_.at(index).alignment);
}

void PrintTableView::printDataRow(QPainter& painter, int line, int row)
{
    const QList<QRectF> rects = columnRects(rectForRecord(line));
    for (qsizetype index = 0; index < columns_.size(); ++index) {
        const platform::TableColumn& column = columns_.at(index);
        const QString text = formatObject(objectValueForTableColumn(column, row), column, row);
        printRow(painter, text, rects.at(index), dataFont(), column.alignment);
    }
}

// The logo keeps its proportions at the height of the logo lines, half
// transparent; it hangs down from the top of the given line.
void PrintTableView::printLogo(QPainter& painter, const QRectF& lineRect)
{
    if (logo_.isNull() || logo_.height() == 0)
        return;
    const qreal height = logoRows_ * rectHeight_;
    const qreal width = qreal(logo_.width()) / logo_.height() * height;
    const QRectF logoRect(lineRect.x(), lineRect.y() - (logoRows_ - 1) * rectHeight_, width, height);
    painter.save();
    painter.setOpacity(0.5);
    painter.drawImage(topDown(logoRect), logo_);
    painter.restore();
}

// A title wider than its line would start left of the paper and lose what
// names the report (its kind, period and account); it keeps its start and
// is cut with an ellipsis instead.
void PrintTableView::printTitle(QPainter& painter, const QString& title, const QRectF& lineRect)
{
    const QFont font = fontOfSize(true, headerFontBoldSize_);
    const QString shown = QFontMetricsF(font, painter.device()).elidedText(title, Qt::ElideRight, lineRect.width());
    printRow(painter, shown, lineRect, font, Qt::AlignRight);
}

void PrintTableView::printRow(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font,
                              Qt::Alignment alignment)
{
    if (text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(Qt::black);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    // A single line takes line feeds and tabs as blanks, but Qt still breaks
    // at the Unicode line and paragraph separators (pasted from word
    // processors), which would draw over the next row.
    QString line = text;
    line.replace(QChar::LineSeparator, QLatin1Char(' '));
    line.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
    painter.drawText(topDown(rect), int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), line);
}

void PrintTableView::printLine(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(topDown(QRectF(rect.x(), rect.y(), rect.width(), headerFooterLinePoint_)));
    painter.restore();
}

QFont PrintTableView::fontOfSize(bool bold, qreal size)
{
    QFont font(printFontFamily);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}
