#pragma once

#include "datakit/Value.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintView.h"
#include "platform/ui/TableColumn.h"
#include "printing/ColumnTexts.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace platform {
class TabularView;
}

// The printed pages of a table view, as a grid of lines of equal height
// numbered from 1 over the whole document. Every page carries a header (the
// company logo, then the title lines right-aligned, each underlined), the row
// of column titles, data rows and a footer (the print date and time at the
// left, "Page n of N" at the right). The totals follow the last data row once,
// optionally with a row of labels under them. Columns print in the order and
// width proportions the view shows, with the view's cell texts.
//
// Page arithmetic, with L lines per page and T title lines:
//   recordsPerPage = L - T - 8 - totalRow
//   pages          = rows / recordsPerPage + 1
// where totalRow is the block kept free for the totals on every page: 1 line
// without totals, 2 with totals (a blank line and the totals), 3 with the
// labels under them. The last page always has room for that block, so rows
// that fill their pages exactly get one more page, which carries only the
// totals, and no rows give one page.
//
// A page, by line: 1-2 the logo; 3 to T + 2 the titles; a blank line; T + 4
// the column titles; the data rows; the totals block; three blank lines; the
// footer on line L.
//
// Fonts: Liberation Sans, metric-compatible with Arial, for data, column
// titles, totals and footer (8 points); its bold face, standing in for Arial
// Rounded Bold, for the title lines (10 points).
//
// The printed view must outlive the print.
class PrintTableView : public platform::PrintView {
public:
    PrintTableView();

    // Lays the grid out for the view's rows and columns on the page setup
    // and runs the print: the print panel as a sheet on the window. A page
    // setup that leaves no line for a row is refused instead, with an alert
    // on the window. Returns whether the print panel came up.
    bool initWithTitles(const QStringList& titles, const platform::PrintInfo& printInfo, QWidget* docWindow,
                        platform::TabularView* tableView, const ColumnTexts& totalLabel,
                        const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                        const ColumnTexts& columnLabels);

    // The grid, once laid out.
    int linesPerPage() const { return linesPerPage_; }
    int recordsPerPage() const { return recordsPerPage_; }
    int pages() const { return pages_; }
    int totalRow() const { return totalRow_; }
    qreal rectHeight() const { return rectHeight_; }
    qreal scaleFactor() const { return scaleFactor_; }

    // The page protocol.
    QRectF bounds() const override { return bounds_; }
    PageRange pageRange() override { return PageRange{1, pages_}; }
    QRectF rectForPage(int page) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

    // The rectangle of a line, and of a column's cell on a line starting at x.
    QRectF rectForRecord(int line) const;
    QRectF rectForColumn(const platform::TableColumn& column, const QRectF& lineRect, qreal x) const;

    // A horizontal margin of the page setup as the pages use it: 20 points
    // narrower in landscape.
    static qreal printedMargin(qreal margin, platform::PrintInfo::Orientation orientation);

protected:
    // The value of a cell, from the view's data source.
    virtual Value objectValueForTableColumn(const platform::TableColumn& column, int row) const;
    // Whether a column's texts are indented by the level of their row.
    virtual bool checkIndentColumn(const platform::TableColumn& column) const { return false; }
    virtual int indentLevelForRow(int row) const { return 0; }
    // The text of a cell: the value through the column's formatter, or its
    // plain text; three blanks per level before it in an indented column.
    QString formatObject(const Value& value, const platform::TableColumn& column, int row) const;

    // Each takes the line where it starts and returns the line after it.
    virtual int printHeader(QPainter& painter, int line);
    int printFooter(QPainter& painter, int line);
    // The totals block: a blank line, the totals, and the labels under them.
    virtual void printTotal(QPainter& painter, int line);

    void printLogo(QPainter& painter, const QRectF& lineRect);
    void printTitle(QPainter& painter, const QString& title, const QRectF& lineRect);
    // Draws a text into a rectangle of the view; the empty text draws nothing.
    void printRow(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font,
                  Qt::Alignment alignment = Qt::AlignLeft);
    // A rule along the bottom edge of a rectangle.
    void printLine(QPainter& painter, const QRectF& rect, const QColor& color);

    // The cell rectangles of the columns on a line, in display order.
    QList<QRectF> columnRects(const QRectF& lineRect) const;

    platform::TabularView* printedView() const { return tableView_; }
    QFont dataFont() const { return fontOfSize(false, dataFontSize_); }
    QFont dataFontBold() const { return fontOfSize(false, dataFontBoldSize_); }

    // Read by subclasses that draw further header lines and other totals.
    int headerRows_ = 0;
    int headerSpace_ = 0;
    int columnSpacing_ = 3;
    ColumnTexts totalLabelDict_;
    std::optional<ColumnTexts> totalColumnDict_;
    ColumnTexts totalColumnLabelDict_;
    bool printTotalColumnLabel_ = false;
    QList<platform::TableColumn> columns_;

private:
    // Steps 1 to 9 of the configuration; false when no row fits on a page.
    bool layOut(const QStringList& titles, const platform::PrintInfo& printInfo, QWidget* docWindow,
                platform::TabularView* tableView, const ColumnTexts& totalLabel,
                const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                const ColumnTexts& columnLabels);
    void refuse() const;
    void setTotalRow(int lines);
    void setMargins(const platform::PrintInfo& printInfo);
    void setRectHeight(qreal height);
    void computePages(int rows);
    int footerPosition() const;
    int columnTitlePosition() const;
    void printColumnTitles(QPainter& painter, int line);
    void printDataRow(QPainter& painter, int line, int row);
    static QFont fontOfSize(bool bold, qreal size);

    QStringList titles_;
    QPointer<QWidget> docWindow_;
    platform::TabularView* tableView_ = nullptr;
    platform::PrintInfo printInfo_;
    QImage logo_;
    platform::DateFormatter footerDateFormatter_;
    int rows_ = 0;
    QRectF bounds_;

    int recordsPerPage_ = 0;
    int pages_ = 0;
    int totalRow_ = 1;
    int totalSpace_ = 0;
    int currentPageNum_ = 1;
    qreal rectHeight_ = 15;
    int linesPerPage_ = 0;
    qreal scaleFactor_ = 1;
    // Font sizes stay nominal whatever the scaling factor: only the line
    // height shrinks with it (see setRectHeight).
    qreal labelFontBoldSize_ = 8;
    qreal dataFontSize_ = 8;
    int currentRecordIndex_ = 0;
    int logoRows_ = 2;
    int logoSpace_ = 0;
    int titleSpace_ = 1;
    int footerRows_ = 1;
    int footerSpace_ = 3;
    int labelRows_ = 1;
    int labelSpace_ = 0;
    qreal headerFooterLinePoint_ = 0.1;
    qreal footerFontSize_ = 8;
    qreal headerFontBoldSize_ = 10;
    qreal dataFontBoldSize_ = 8;
    // At or below this scaling factor the line height shrinks by fontScale.
    qreal minToScaleFont_ = 0.8;
    qreal fontScale_ = 0.95;
    qreal topMargin_ = 10;
    qreal bottomMargin_ = 10;
    qreal leftMargin_ = 35;
    qreal rightMargin_ = 35;
};
