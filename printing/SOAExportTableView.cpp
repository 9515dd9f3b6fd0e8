#include "printing/SOAExportTableView.h"

#include "printing/AgeingBuckets.h"
#include "printing/StatementAddress.h"

void SOAExportTableView::initWithTitles(const QStringList& titles, QWidget* docWindow,
                                        platform::TabularView* tableView, bool withHeaders,
                                        const QString& address, const ColumnTexts& totalLabel,
                                        const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                                        const ColumnTexts& columnLabels)
{
    acctAddress_ = address;
    ExportOutlineView::initWithTitles(titles, docWindow, tableView, withHeaders, totalLabel, totalColumns,
                                      columnLabelFlag, columnLabels);
}

QString SOAExportTableView::printTitlesTerminatedBy(const QString& separator, const QString& enclosure,
                                                    const QString& lineEnd) const
{
    return printAddressTerminatedBy(separator, enclosure, lineEnd) +
           ExportOutlineView::printTitlesTerminatedBy(separator, enclosure, lineEnd);
}

// The address is the account's title and address as the user typed them, so
// each line is escaped as a data field: a double quote in a title would
// otherwise end its field early.
QString SOAExportTableView::printAddressTerminatedBy(const QString& separator, const QString& enclosure,
                                                     const QString& lineEnd) const
{
    QString text;
    for (const QString& piece : statementAddressLines(acctAddress_))
        text += encodedField(piece, separator, enclosure, QString::fromLatin1(escapeText), lineEnd) + lineEnd;
    return text;
}

// 1. Per ageing key its totals label, else its total. 2. With the label flag,
// per key its label; without, an empty line. The label line ends the text.
QString SOAExportTableView::printTotalsTerminatedBy(const QString& separator, const QString& enclosure,
                                                    const QString& lineEnd) const
{
    if (!totalColumnDict_)
        return {};
    QStringList totals;
    QStringList labels;
    for (const AgeingBucket& bucket : ageingBuckets) {
        const QString key = QString::fromLatin1(bucket.key);
        totals.append(totalLabelDict_.value(key, totalColumnDict_->value(key)));
        labels.append(totalColumnLabelDict_.value(key));
    }
    const QString labelLine =
        printTotalColumnLabel_ ? enclosedFields(labels, separator, enclosure) : QString();
    return enclosedFields(totals, separator, enclosure) + lineEnd + labelLine;
}
