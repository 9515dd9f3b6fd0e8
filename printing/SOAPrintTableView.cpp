#include "printing/SOAPrintTableView.h"

#include "printing/AgeingBuckets.h"
#include "printing/StatementAddress.h"

bool SOAPrintTableView::initWithTitles(const QStringList& titles, const platform::PrintInfo& printInfo,
                                       QWidget* docWindow, platform::TabularView* tableView,
                                       const QString& address, const ColumnTexts& totalLabel,
                                       const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                                       const ColumnTexts& columnLabels)
{
    // The address lines must be counted before the grid is laid out.
    acctAddress_ = address;
    headerRows_ = countAddressLines();
    headerSpace_ = 0;
    return PrintOutlineView::initWithTitles(titles, printInfo, docWindow, tableView, totalLabel, totalColumns,
                                            columnLabelFlag, columnLabels);
}

int SOAPrintTableView::countAddressLines() const
{
    return int(statementAddressLines(acctAddress_).size());
}

int SOAPrintTableView::printHeader(QPainter& painter, int line)
{
    return printAddress(painter, PrintOutlineView::printHeader(painter, line));
}

// Each piece of the address on a line of its own: the painter breaks lines
// only at line feeds, so the carriage returns are turned into lines here.
int SOAPrintTableView::printAddress(QPainter& painter, int line)
{
    const QStringList pieces = statementAddressLines(acctAddress_);
    for (qsizetype index = 0; index < pieces.size(); ++index)
        printRow(painter, pieces.at(index), rectForRecord(line + int(index)), dataFont());
    return line + headerRows_ + headerSpace_;
}

// With totals: line stays blank; the eight ageing cells share the line's
// width, placed from the right edge leftwards (each W wide, with the column
// spacing between, both scaled), right-aligned; under each total a gray rule
// and, on the line after, its label when asked for.
void SOAPrintTableView::printTotal(QPainter& painter, int line)
{
    if (!totalColumnDict_)
        return;
    const QRectF totalsLine = rectForRecord(line + 1);
    const QRectF labelLine = rectForRecord(line + 2);
    const qreal width = totalsLine.width() / qreal(ageingBuckets.size());
    qreal x = bounds().x() + totalsLine.width();
    for (auto bucket = ageingBuckets.rbegin(); bucket != ageingBuckets.rend(); ++bucket) {
        const QString key = QString::fromLatin1(bucket->key);
        x -= scaleFactor() * width + scaleFactor() * columnSpacing_;
        const QRectF cell(x, totalsLine.y(), scaleFactor() * width, totalsLine.height());
        printRow(painter, totalLabelDict_.value(key), cell, dataFontBold(), Qt::AlignRight);
        if (!totalColumnDict_->contains(key))
            continue;
        printRow(painter, totalColumnDict_->value(key), cell, dataFontBold(), Qt::AlignRight);
        if (!printTotalColumnLabel_)
            continue;
        printLine(painter, QRectF(x, totalsLine.y(), width, totalsLine.height()), Qt::gray);
        printRow(painter, totalColumnLabelDict_.value(key),
                 QRectF(x, labelLine.y(), cell.width(), labelLine.height()), dataFontBold(), Qt::AlignRight);
    }
}
