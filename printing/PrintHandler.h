#pragma once

#include "platform/ui/PrintInfo.h"
#include "printing/ColumnTexts.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class PrintTableView;

namespace platform {
class OutlineView;
class TableView;
class TabularView;
}

// Prints a list window's table or outline view: a private copy of the shared
// page setup in the orientation asked for, with a scaling factor that fits
// the view's columns into the paper's width, and a new page view that lays
// the pages out and runs the print as a sheet on the window.
//
// A window keeps its handler until it prints again or closes. The dictionaries
// are keyed by column identifier and hold display texts: totals as the
// window's total fields show them; the label flag prints the labels under the
// totals (the labels, or the column titles for totals without one).
class PrintHandler {
public:
    virtual ~PrintHandler() = default;

    void initTableViewForWindow(QWidget* window, const QStringList& titles, platform::TableView* tableView,
                                const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                                bool columnLabelFlag, const ColumnTexts& columnLabels,
                                platform::PrintInfo::Orientation orientation);
    void initOutlineViewForWindow(QWidget* window, const QStringList& titles, platform::OutlineView* outlineView,
                                  const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns,
                                  bool columnLabelFlag, const ColumnTexts& columnLabels,
                                  platform::PrintInfo::Orientation orientation);

    // 1 when the columns, each with 3 points of spacing, fit between the
    // margins (20 points narrower each in landscape); otherwise the share that
    // fits, rounded half up to two decimals.
    static qreal computeScaleFactor(const platform::TabularView& view, const platform::PrintInfo& printInfo);
    // floor(value * 10^scale + 0.5) / 10^scale.
    static qreal round(qreal value, int scale);

    // The page setup of the last print, and its page view (null before the
    // first print).
    const platform::PrintInfo& printInfo() const { return printInfo_; }
    std::shared_ptr<PrintTableView> printView() const { return printView_; }

protected:
    // Make a new page view and hand it what this handler keeps.
    virtual std::shared_ptr<PrintTableView> initTableViewRecordsForWindow();
    virtual std::shared_ptr<PrintTableView> initOutlineViewRecordsForWindow();
    void initPageView(PrintTableView& pageView);

    bool columnLabelFlag_ = false;
    QStringList titles_;
    ColumnTexts totalLabel_;
    std::optional<ColumnTexts> totalColumnDict_;
    ColumnTexts columnLabels_;
    QPointer<QWidget> docWindow_;
    platform::TabularView* view_ = nullptr;
    platform::PrintInfo printInfo_;

private:
    void prepare(QWidget* window, const QStringList& titles, platform::TabularView* view,
                 const ColumnTexts& totalLabel, const std::optional<ColumnTexts>& totalColumns, bool columnLabelFlag,
                 const ColumnTexts& columnLabels, platform::PrintInfo::Orientation orientation);

    std::shared_ptr<PrintTableView> printView_;
};
