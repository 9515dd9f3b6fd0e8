/*
 * Sets up one print of a list window. prepare keeps the arguments and makes the page setup, then a
 * virtual factory makes the page view, and initPageView hands it everything kept so it can lay the
 * pages out and run the print. The two public entry points differ only in the factory they call,
 * so a subclass can supply its own page view. Each call replaces all kept state and printView_.
 */
#include "printing/PrintHandler.h"

#include "platform/ui/OutlineView.h"
#include "platform/ui/TableView.h"
#include "printing/PrintOutlineView.h"
#include "printing/PrintTableView.h"

#include <cmath>

namespace {

// Points each column needs beside its width.
constexpr qreal columnSpacing = 3;

} // namespace

void PrintHandler::initTableViewForWindow(QWidget* window, const QStringList& titles, platform::TableView* tableView,
                                          const ColumnTexts& totalLabel,
                                          const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                                          const ColumnTexts& columnLabels,
                                          platform::PrintInfo::Orientation orientation)
{
    prepare(window, titles, tableView, totalLabel, totalColumns, columnLabelFlag, columnLabels, orientation);
    printView_ = initTableViewRecordsForWindow();
}

void PrintHandler::initOutlineViewForWindow(QWidget* window, const QStringList& titles,
                                            platform::OutlineView* outlineView, const ColumnTexts& totalLabel,
                                            const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                                            const ColumnTexts& columnLabels,
                                            platform::PrintInfo::Orientation orientation)
{
    prepare(window, titles, outlineView, totalLabel, totalColumns, columnLabelFlag, columnLabels, orientation);
    printView_ = initOutlineViewRecordsForWindow();
}

// 1. Keep the arguments. 2. A private copy of the shared page setup in the
// orientation asked for. 3. The scaling factor that fits the columns.
void PrintHandler::prepare(QWidget* window, const QStringList& titles, platform::TabularView* view,
                           const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                           bool columnLabelFlag, const ColumnTexts& columnLabels,
                           platform::PrintInfo::Orientation orientation)
{
    docWindow_ = window;
    titles_ = titles;
    view_ = view;
    totalLabel_ = totalLabel;
    totalColumnDict_ = totalColumns;
    columnLabelFlag_ = columnLabelFlag;
    columnLabels_ = columnLabels;
    printInfo_ = platform::PrintInfo::sharedPrintInfo();
    // Orientation is set first because computeScaleFactor reads it through printedMargin to size
    // the margins.
    printInfo_.setOrientation(orientation);
    printInfo_.setScalingFactor(computeScaleFactor(*view_, printInfo_));
}

std::shared_ptr<PrintTableView> PrintHandler::initTableViewRecordsForWindow()
{
    auto pageView = std::make_shared<PrintTableView>();
    initPageView(*pageView);
    return pageView;
}

std::shared_ptr<PrintTableView> PrintHandler::initOutlineViewRecordsForWindow()
{
    // Although it is handed back as its base, the outline subclass's indent overrides still act
    // through virtual calls in the page view.
    auto pageView = std::make_shared<PrintOutlineView>();
    initPageView(*pageView);
    return pageView;
}

void PrintHandler::initPageView(PrintTableView& pageView)
{
    pageView.initWithTitles(titles_, printInfo_, docWindow_, view_, totalLabel_, totalColumnDict_, columnLabelFlag_,
                            columnLabels_);
}

qreal PrintHandler::computeScaleFactor(const platform::TabularView& view, const platform::PrintInfo& printInfo)
{
    // Example: 612 points of paper with 72-point margins in portrait leaves 468 points.
    const qreal available = printInfo.paperSize().width()
                            - PrintTableView::printedMargin(printInfo.leftMargin(), printInfo.orientation())
                            - PrintTableView::printedMargin(printInfo.rightMargin(), printInfo.orientation());
    qreal needed = 0;
    // Spacing counts after every column, the last one included, and no columns need 0 and give a
    // factor of 1.
    for (const platform::TableColumn& column : view.tableColumns())
        needed += column.width + columnSpacing;
    // Columns of 100, 200 and 200 need 509 points, so 468 / 509 = 0.9194 rounds to 0.92.
    return needed > available ? round(available / needed, 2) : 1;
}

qreal PrintHandler::round(qreal value, int scale)
{
    const qreal power = std::pow(10.0, scale);
    // Adding 0.5 before the floor rounds halves upward: at scale 2, 0.9149 becomes 91.99, floors
    // to 91 and gives 0.91.
    return std::floor(value * power + 0.5) / power;
}
