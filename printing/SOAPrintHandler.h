#pragma once

#include "printing/PrintHandler.h"

// Prints a statement of account: the outline with the account's address
// block under the title lines and the ageing totals on the last page (see
// SOAPrintTableView).
class SOAPrintHandler : public PrintHandler {
public:
    // As the outline print, with the address text: the account title and
    // its address lines separated by carriage returns; empty for none.
    void initOutlineViewForWindow(QWidget* window, const QStringList& titles,
                                  platform::OutlineView* outlineView, const QString& address,
                                  const ColumnTexts& totalLabel,
                                  const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                                  const ColumnTexts& columnLabels,
                                  platform::PrintInfo::Orientation orientation);

protected:
    std::shared_ptr<PrintTableView> initOutlineViewRecordsForWindow() override;

private:
    QString acctAddress_;
};
