#pragma once

#include "printing/ExportOutlineView.h"

// Exports a statement of account: the account's address lines first (each
// piece of the address on a line, one field, escaped as a data field), then
// the column titles when asked for, the rows the outline shows, and with
// totals the eight ageing totals and their labels, always eight fields
// whatever the view's columns. With totals the text ends with the label line
// and no line end.
class SOAExportTableView : public ExportOutlineView {
public:
    // As the base export, with the address text (the account title and its
    // address lines separated by carriage returns; empty for none).
    void initWithTitles(const QStringList& titles, QWidget* docWindow, platform::TabularView* tableView,
                        bool withHeaders, const QString& address, const ColumnTexts& totalLabel,
                        const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                        const ColumnTexts& columnLabels);

    QString printTitlesTerminatedBy(const QString& separator, const QString& enclosure,
                                    const QString& lineEnd) const override;
    QString printAddressTerminatedBy(const QString& separator, const QString& enclosure,
                                     const QString& lineEnd) const;
    QString printTotalsTerminatedBy(const QString& separator, const QString& enclosure,
                                    const QString& lineEnd) const override;

private:
    QString acctAddress_;
};
