/*
 * Keeps the statement's address text alongside the outline print's setup, so the page view it
 * builds carries that address. The address is stored first, then the base setup takes the
 * remaining arguments unchanged.
 */
#include "printing/SOAPrintHandler.h"

#include "printing/SOAPrintTableView.h"

void SOAPrintHandler::initOutlineViewForWindow(QWidget* window, const QStringList& titles,
                                               platform::OutlineView* outlineView, const QString& address,
                                               const ColumnTexts& totalLabel,
                                               const std::optional<ColumnTexts>& totalColumns,
                                               bool columnLabelFlag, const ColumnTexts& columnLabels,
                                               platform::PrintInfo::Orientation orientation)
{
    acctAddress_ = address;
    PrintHandler::initOutlineViewForWindow(window, titles, outlineView, totalLabel, totalColumns,
                                           columnLabelFlag, columnLabels, orientation);
}

// Builds the page view from the fields the base setup stored, plus the address, which the page
// view counts as header lines on every page.
std::shared_ptr<PrintTableView> SOAPrintHandler::initOutlineViewRecordsForWindow()
{
    auto pageView = std::make_shared<SOAPrintTableView>();
    pageView->initWithTitles(titles_, printInfo_, docWindow_, view_, acctAddress_, totalLabel_,
                             totalColumnDict_, columnLabelFlag_, columnLabels_);
    return pageView;
}
