/*
 * Adds trial-balance totals, a period-and-cost-centre sheet and live updates to the account
 * overview window it extends. figures_ is built on the base's outline and handles amount
 * formatting and the voucher and cost-centre changes. awakeFromNib runs the base's wake-up first,
 * then finds the six total labels and the sheet's pop-ups, hands the pop-ups to periodSheet_, sets
 * the title and subscribes to notifications, which the destructor removes. Accepting the sheet
 * stores the cost centre, the period and the equity-transfer setting, then retitles and searches
 * again. Print and export build one totals line from the labels' shown texts.
 */
#include "accounts/TrialBalanceController.h"

#include "accounts/BalancesEngine.h"
#include "book/AccountNotifications.h"
#include "book/SettingKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace platform;

TrialBalanceController::TrialBalanceController(const QString& windowNibName, QObject* parent)
    : AcctOverviewController(windowNibName, parent), figures_(*outline())
{
}

TrialBalanceController::~TrialBalanceController()
{
    // Unsubscribing stops the notification lambdas, which capture this, from running after
    // destruction.
    NotificationCenter::defaultCenter().removeObserver(this);
}

QString TrialBalanceController::windowTitle() const
{
    // When both ends of the period are the same, the title names one period instead of a range.
    if (periodFrom() == periodTo())
        return format(L("%@ for the Period %@"), {reportName_, periodFrom()});
    return format(L("%@ for the Period %@ to %@"), {reportName_, periodFrom(), periodTo()});
}

void TrialBalanceController::awakeFromNib()
{
    AcctOverviewController::awakeFromNib();
    resolveTotals();
    filterSheetWindow = outlet<QWidget>(QStringLiteral("filterSheetWindow"));
    filterSheetFrYear = outlet<QComboBox>(QStringLiteral("filterSheetFrYear"));
    filterSheetFrMonth = outlet<QComboBox>(QStringLiteral("filterSheetFrMonth"));
    filterSheetToYear = outlet<QComboBox>(QStringLiteral("filterSheetToYear"));
    filterSheetToMonth = outlet<QComboBox>(QStringLiteral("filterSheetToMonth"));
    filterSheetCostCentre1 = outlet<QComboBox>(QStringLiteral("filterSheetCostCentre1"));
    // The sheet's menus are passed in this order, and any of them may be null.
    periodSheet_.setMenus({filterSheetWindow, filterSheetFrYear, filterSheetFrMonth, filterSheetToYear,
                           filterSheetToMonth, filterSheetCostCentre1});
    figures_.formatAmounts();
    setTitle(windowTitle());
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, VoucherNotifications::voucherDetailSaved,
                       [this](const Notification& notification) { handleVoucherDetailSavedNotification(notification); });
    center.addObserver(this, AccountNotifications::costCentreSaved,
                       [this](const Notification& notification) { handleCostCentreSavedNotification(notification); });
}

void TrialBalanceController::resolveTotals()
{
    ttlOpeningDebit = outlet<QLabel>(QStringLiteral("ttlOpeningDebit"));
    ttlOpeningCredit = outlet<QLabel>(QStringLiteral("ttlOpeningCredit"));
    ttlDebit = outlet<QLabel>(QStringLiteral("ttlDebit"));
    ttlCredit = outlet<QLabel>(QStringLiteral("ttlCredit"));
    ttlClosingDebit = outlet<QLabel>(QStringLiteral("ttlClosingDebit"));
    ttlClosingCredit = outlet<QLabel>(QStringLiteral("ttlClosingCredit"));
}

void TrialBalanceController::handleVoucherDetailSavedNotification(const Notification& notification)
{
    figures_.handleVoucherDetailSavedNotification(notification);
}

void TrialBalanceController::handleCostCentreSavedNotification(const Notification& notification)
{
    // When the deleted cost centre is the one shown, the sheet closes before the window and
    // nothing more is done.
    if (figures_.handleCostCentreSavedNotification(notification) == ReportFigures::CostCentreChange::deletedShown) {
        closeFilterSheet();
        closeWindow();
        return;
    }
    // An open sheet's cost-centre pop-up is kept in step with the renamed, added or deleted code.
    if (isFilterSheetUp()) {
        const auto [oldCode, newCode] = ReportFigures::costCentreCodes(notification);
        followCostCentreInSheet(oldCode, newCode);
    }
}

void TrialBalanceController::followCostCentreInSheet(const QString& oldCode, const QString& newCode)
{
    if (!filterSheetCostCentre1 || oldCode == newCode)
        return;
    const int selected = filterSheetCostCentre1->currentIndex();
    // An empty old code means a new cost centre, which is added at the end.
    const int removed = oldCode.isEmpty() ? -1 : filterSheetCostCentre1->findText(oldCode);
    if (removed >= 0)
        filterSheetCostCentre1->removeItem(removed);
    // An empty new code means a deletion, so the old item is only removed; a rename keeps its
    // place.
    if (!newCode.isEmpty()) {
        if (removed >= 0)
            filterSheetCostCentre1->insertItem(removed, newCode);
        else
            filterSheetCostCentre1->addItem(newCode);
    }
    // With A, B and C and B selected, renaming B to D reselects D at index 1; deleting B selects C
    // (the minimum of 1 and count 2 minus 1), and deleting a selected last item C selects B.
    if (removed >= 0 && removed == selected)
        filterSheetCostCentre1->setCurrentIndex(std::min(removed, filterSheetCostCentre1->count() - 1));
}

// --- Totals ---------------------------------------------------------------------------

QHash<QString, Decimal> TrialBalanceController::listedTotals(const QStringList& keys) const
{
    // Sums the listed rows for the requested keys only.
    return BalancesEngine::totals(subObjects(), keys);
}

QString TrialBalanceController::shownText(const QLabel* field)
{
    // A missing label yields empty text, so the totals line works without it.
    return field ? field->text() : QString();
}

void TrialBalanceController::redisplayTotals()
{
    const QList<std::pair<QLabel*, QString>> fields{
        {ttlOpeningDebit, BalancesEngine::openingDebitKey}, {ttlOpeningCredit, BalancesEngine::openingCreditKey},
        {ttlDebit, BalancesEngine::debitKey},               {ttlCredit, BalancesEngine::creditKey},
        {ttlClosingDebit, BalancesEngine::closingDebitKey}, {ttlClosingCredit, BalancesEngine::closingCreditKey}};
    QStringList keys;
    // Only keys whose label exists are computed; with no labels nothing is computed.
    for (const auto& [field, key] : fields)
        if (field)
            keys << key;
    if (keys.isEmpty())
        return;
    const QHash<QString, Decimal> totals = listedTotals(keys);
    for (const auto& [field, key] : fields)
        if (field)
            field->setText(formattedAmount(totals.value(key)));
}

QList<QLabel*> TrialBalanceController::totalFields() const
{
    return {ttlOpeningDebit, ttlOpeningCredit, ttlDebit, ttlCredit, ttlClosingDebit, ttlClosingCredit};
}

void TrialBalanceController::outlineDidClearRows()
{
    // A cleared outline blanks the totals rather than leave stale figures.
    for (QLabel* field : totalFields())
        if (field)
            field->clear();
}

// --- Period sheet -----------------------------------------------------------------------

bool TrialBalanceController::isFilterSheetUp() const
{
    // window() is not const, hence the cast.
    return periodSheet_.isUp(const_cast<TrialBalanceController*>(this)->window());
}

// A title the sheet's pop-ups lack is added to them: a year of the period
// outside the book's years stays choosable.
void TrialBalanceController::showFilterSheet()
{
    // Without the sheet's window, no sheet is shown.
    if (!filterSheetWindow)
        return;
    periodSheet_.fill({periodFrom(), periodTo()}, costCentre1());
    Sheet::begin(filterSheetWindow, window());
}

void TrialBalanceController::acceptFilterSheet()
{
    // Everything is stored before search(), so the search reads the new period, cost centre and
    // setting.
    setCostCentre1(periodSheet_.costCentre());
    const PeriodSheet::Period period = periodSheet_.period();
    setPeriod(period.from, period.to);
    // The retained-earnings default is read again on every accept.
    setShowEquityTransfers(UserDefaults::standard().boolForKey(SettingKeys::showRetainedEarnings));
    Sheet::end(filterSheetWindow, Sheet::OK);
    setTitle(windowTitle());
    search();
}

void TrialBalanceController::closeFilterSheet()
{
    // The sheet is cancelled only when it is up.
    if (isFilterSheetUp())
        Sheet::end(filterSheetWindow, Sheet::Cancel);
}

void TrialBalanceController::savePeriodPreferencesToUserDefaults()
{
    periodSheet_.saveAsDefault();
}

// --- Print and export --------------------------------------------------------------------

TrialBalanceController::TotalsLine TrialBalanceController::totalsLine() const
{
    TotalsLine line;
    // "Total" goes in the cost-centre column.
    line.label = {{BalancesEngine::costCentreKey, L("Total")}};
    line.columns = {{BalancesEngine::openingDebitKey, shownText(ttlOpeningDebit)},
                    {BalancesEngine::openingCreditKey, shownText(ttlOpeningCredit)},
                    {BalancesEngine::debitKey, shownText(ttlDebit)},
                    {BalancesEngine::creditKey, shownText(ttlCredit)},
                    {BalancesEngine::closingDebitKey, shownText(ttlClosingDebit)},
                    {BalancesEngine::closingCreditKey, shownText(ttlClosingCredit)}};
    return line;
}

void TrialBalanceController::printList()
{
    const TotalsLine line = totalsLine();
    // Printed in landscape, with the report's column labels.
    printOutline(line.label, line.columns, line.columnLabelFlag, line.columnLabels, PrintInfo::Landscape);
}

// Totals and their label go along only when asked for; the column labels of
// a report that has them always do.
void TrialBalanceController::savePanelDidEnd(int returnCode)
{
    const TotalsLine line = totalsLine();
    // Without the checkbox, neither the totals nor their label is exported.
    const bool totals = exportTotals && exportTotals->isChecked();
    exportOutline(returnCode, totals ? line.label : ColumnTexts(),
                  totals ? std::optional<ColumnTexts>(line.columns) : std::nullopt, line.columnLabelFlag,
                  line.columnLabels);
}
