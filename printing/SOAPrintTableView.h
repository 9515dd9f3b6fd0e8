#pragma once

#include "printing/PrintOutlineView.h"

// The printed pages of a statement of account: under the title lines the
// account's address block, one line per piece of the address, and on the
// last page the eight ageing totals from the right edge leftwards (the total
// due rightmost), with their labels under them.
//
// The address lines are counted as header lines, so they take rows from
// every page and move the column titles down; an address too tall to leave a
// row on the page is refused as any such page setup is.
class SOAPrintTableView : public PrintOutlineView {
public:
    bool initWithTitles(const QStringList& titles, const platform::PrintInfo& printInfo, QWidget* docWindow,
                        platform::TabularView* tableView, const QString& address,
                        const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                        bool columnLabelFlag, const ColumnTexts& columnLabels);

    // The pieces of the address split at its carriage returns; 0 without one.
    int countAddressLines() const;

protected:
    int printHeader(QPainter& painter, int line) override;
    void printTotal(QPainter& painter, int line) override;

private:
    int printAddress(QPainter& painter, int line);

    QString acctAddress_;
};
