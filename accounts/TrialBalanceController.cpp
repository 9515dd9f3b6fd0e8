#include "accounts/TrialBalanceController.h"

#include "accounts/BalancesEngine.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/RecordRows.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CostCentreKeys.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Sheet.h"
#include "printing/ExportOutlineView.h"
#include "printing/PrintHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace platform;
using RecordRows::textOf;

TrialBalanceController::TrialBalanceController(const QString& windowNibName, QObject* parent)
    : AcctOverviewController(windowNibName, parent), baseCurrencyFormatter_(std::make_shared<RVDecimalNumberFormatter>())
{
}

TrialBalanceController::~TrialBalanceController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

QString TrialBalanceController::windowTitle() const
{
    if (periodFrom() == periodTo())
        return format(L("%@ for the Period %@"), {reportName_, periodFrom()});
    return format(L("%@ for the Period %@ to %@"), {reportName_, periodFrom(), periodTo()});
}

void TrialBalanceController::awakeFromNib()
{
    AcctOverviewController::awakeFromNib();
    // The trial balance's own window has every total and the sheet; the
    // windows built on it have those they show.
    const bool own = WindowController::windowNibName() == TrialBalanceController::windowNibName;
    ttlOpeningDebit = reportOutlet<QLabel>(QStringLiteral("ttlOpeningDebit"), own);
    ttlOpeningCredit = reportOutlet<QLabel>(QStringLiteral("ttlOpeningCredit"), own);
    ttlDebit = reportOutlet<QLabel>(QStringLiteral("ttlDebit"), own);
    ttlCredit = reportOutlet<QLabel>(QStringLiteral("ttlCredit"), own);
    ttlClosingDebit = reportOutlet<QLabel>(QStringLiteral("ttlClosingDebit"), own);
    ttlClosingCredit = reportOutlet<QLabel>(QStringLiteral("ttlClosingCredit"), own);
    resolveFilterSheet(own);
    if (OpenBook* book = OpenBook::shared(); book && book->baseCurrencyFormatter())
        *baseCurrencyFormatter_ = *book->baseCurrencyFormatter();
    if (acctOutlineView) {
        const auto amounts = std::make_shared<NumberValueFormatter>(baseCurrencyFormatter_);
        for (const QString& key : BalancesEngine::amountKeys())
            acctOutlineView->setFormatter(key, amounts);
    }
    setTitle(windowTitle());
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, VoucherNotifications::voucherDetailSaved,
                       [this](const Notification& notification) { handleVoucherDetailSavedNotification(notification); });
    center.addObserver(this, AccountNotifications::costCentreSaved,
                       [this](const Notification& notification) { handleCostCentreSavedNotification(notification); });
}

// 1. Sub-trees from the chart read once by the search.
// 2. One grouped pass of the engine over all rows and their sub-trees.
bool TrialBalanceController::setBalancesForRows(const Array& rows, const Search& search, RVDataModeller& modeller,
                                                const AccountTree& accounts, QString* error)
{
    for (const Value& row : rows)
        accounts.loadSubAccounts(row.record());
    BalancesEngine engine(modeller, {search.periodFrom, search.periodTo, search.costCentre, search.showEquityTransfers});
    engine.setAccountCondition(search.accountCondition);
    return engine.setBalances(rows, error);
}

void TrialBalanceController::setBalancesForAccount(Record row, const QString& costCentre, const QString& periodFrom,
                                                   const QString& periodTo, RVDataModeller& modeller,
                                                   const AccountTree& accounts)
{
    Search search = currentParameters();
    search.costCentre = costCentre;
    search.periodFrom = periodFrom;
    search.periodTo = periodTo;
    QString error;
    if (!setBalancesForRows(Array{row}, search, modeller, accounts, &error))
        showSearchError(error);
}

void TrialBalanceController::handleVoucherDetailSavedNotification(const Notification& notification)
{
    const std::optional<Record> payload = payloadRecord(notification, QString());
    if (!payload)
        return;
    // Only months after the period leave every figure as it is.
    const int month = payload->objectForKey(VoucherNotifications::yearMonth).toString().toInt();
    if (month > periodTo().toInt())
        return;
    QList<Record> recomputed;
    const auto note = [&recomputed](const Record& row) {
        for (const Record& known : recomputed)
            if (known.identity() == row.identity())
                return;
        recomputed << row;
    };
    const Array rows = subObjects();
    for (const Value& code : payload->objectForKey(VoucherNotifications::accountCodes).array()) {
        for (const Value& value : rows) {
            const Record row = value.record();
            if (textOf(row, AccountKeys::acctCode) != code.toString() && !searchChildrenOfItem(row, code.toString()))
                continue;
            note(row);
            if (isTreeMode())
                break;
        }
    }
    if (recomputed.isEmpty() || !reloadFigures(recomputed))
        return;
    if (acctOutlineView)
        acctOutlineView->reloadData();
    didRecomputeRows(recomputed);
}

// 1. The deletion of the shown cost centre closes the sheet and the window.
// 2. A rename of it renames the window's cost centre and its rows' (the
//    figures stay: they are the same lines).
// 3. An open sheet's menu follows any change of the cost centres.
void TrialBalanceController::handleCostCentreSavedNotification(const Notification& notification)
{
    const std::optional<Record> oldRow = payloadRecord(notification, AccountNotifications::oldObject);
    const std::optional<Record> newRow = payloadRecord(notification, AccountNotifications::newObject);
    const QString oldCode = oldRow ? textOf(*oldRow, CostCentreKeys::code) : QString();
    const QString newCode = newRow ? textOf(*newRow, CostCentreKeys::code) : QString();
    if (oldRow && oldCode == costCentre1()) {
        if (!newRow) {
            closeFilterSheet();
            closeWindow();
            return;
        }
        if (newCode != oldCode) {
            setCostCentre1(newCode);
            for (const Value& row : subObjects())
                replaceCostCentre(oldCode, newCode, row.record());
            if (acctOutlineView)
                acctOutlineView->reloadData();
        }
    }
    if (isFilterSheetUp())
        followCostCentreInSheet(oldRow ? oldCode : QString(), newRow ? newCode : QString());
}

void TrialBalanceController::followCostCentreInSheet(const QString& oldCode, const QString& newCode)
{
    if (!filterSheetCostCentre1 || oldCode == newCode)
        return;
    const int selected = filterSheetCostCentre1->currentIndex();
    const int removed = oldCode.isEmpty() ? -1 : filterSheetCostCentre1->findText(oldCode);
    if (removed >= 0)
        filterSheetCostCentre1->removeItem(removed);
    if (!newCode.isEmpty()) {
        if (removed >= 0)
            filterSheetCostCentre1->insertItem(removed, newCode);
        else
            filterSheetCostCentre1->addItem(newCode);
    }
    if (removed >= 0 && removed == selected)
        filterSheetCostCentre1->setCurrentIndex(std::min(removed, filterSheetCostCentre1->count() - 1));
}

void TrialBalanceController::replaceCostCentre(const QString& oldCode, const QString& newCode, Record account)
{
    if (textOf(account, BalancesEngine::costCentreKey) != oldCode)
        return;
    account.setObject(newCode, BalancesEngine::costCentreKey);
    for (const Value& child : RecordRows::arrayOf(account, AccountTree::subAccountsKey))
        replaceCostCentre(oldCode, newCode, child.record());
}

void TrialBalanceController::handleDoubleClick()
{
    if (!acctOutlineView)
        return;
    const std::optional<Record> row = acctOutlineView->itemAtRow(acctOutlineView->selectedRow());
    if (!row)
        return;
    LedgerRecordController::showLedger(textOf(*row, AccountKeys::acctCode), costCentre1(), periodFrom(), periodTo(),
                                       showEquityTransfers());
}

// --- Totals ---------------------------------------------------------------------------

QHash<QString, Decimal> TrialBalanceController::listedTotals(const QStringList& keys) const
{
    return BalancesEngine::totals(subObjects(), keys);
}

QString TrialBalanceController::formattedAmount(const Decimal& amount) const
{
    return baseCurrencyFormatter_->stringFromNumber(amount);
}

QString TrialBalanceController::shownText(const QLabel* field)
{
    return field ? field->text() : QString();
}

void TrialBalanceController::redisplayTotals()
{
    const QList<std::pair<QLabel*, QString>> fields{
        {ttlOpeningDebit, BalancesEngine::openingDebitKey}, {ttlOpeningCredit, BalancesEngine::openingCreditKey},
        {ttlDebit, BalancesEngine::debitKey},               {ttlCredit, BalancesEngine::creditKey},
        {ttlClosingDebit, BalancesEngine::closingDebitKey}, {ttlClosingCredit, BalancesEngine::closingCreditKey}};
    QStringList keys;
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

// --- Filter sheet -----------------------------------------------------------------------

namespace {

// Selects the item with the title; a title the menu lacks is added first
// (a year of the period outside the book's years stays choosable).
void selectTitle(QComboBox* menu, const QString& title)
{
    if (!menu)
        return;
    int index = menu->findText(title);
    if (index < 0) {
        menu->addItem(title);
        index = menu->count() - 1;
    }
    menu->setCurrentIndex(index);
}

QString titleOf(const QComboBox* menu)
{
    return menu ? menu->currentText() : QString();
}

} // namespace

void TrialBalanceController::resolveFilterSheet(bool required)
{
    filterSheetWindow = reportOutlet<QWidget>(QStringLiteral("filterSheetWindow"), required);
    filterSheetFrYear = reportOutlet<QComboBox>(QStringLiteral("filterSheetFrYear"), required);
    filterSheetFrMonth = reportOutlet<QComboBox>(QStringLiteral("filterSheetFrMonth"), required);
    filterSheetToYear = reportOutlet<QComboBox>(QStringLiteral("filterSheetToYear"), required);
    filterSheetToMonth = reportOutlet<QComboBox>(QStringLiteral("filterSheetToMonth"), required);
    filterSheetCostCentre1 = reportOutlet<QComboBox>(QStringLiteral("filterSheetCostCentre1"), required);
}

bool TrialBalanceController::isFilterSheetUp() const
{
    return filterSheetWindow
           && Sheet::attachedSheet(const_cast<TrialBalanceController*>(this)->window()) == filterSheetWindow;
}

void TrialBalanceController::showFilterSheet()
{
    if (!filterSheetWindow)
        return;
    OpenBook* book = OpenBook::shared();
    if (filterSheetCostCentre1) {
        filterSheetCostCentre1->clear();
        filterSheetCostCentre1->addItems(book ? book->costCentreArray() : QStringList());
        selectTitle(filterSheetCostCentre1, costCentre1());
    }
    for (QComboBox* years : {filterSheetFrYear, filterSheetToYear}) {
        if (!years)
            continue;
        years->clear();
        years->addItems(book ? book->yearArray() : QStringList());
    }
    selectTitle(filterSheetFrYear, periodFrom().left(4));
    selectTitle(filterSheetToYear, periodTo().left(4));
    selectTitle(filterSheetFrMonth, periodFrom().mid(4, 2));
    selectTitle(filterSheetToMonth, periodTo().mid(4, 2));
    Sheet::begin(filterSheetWindow, window());
}

void TrialBalanceController::acceptFilterSheet()
{
    setCostCentre1(titleOf(filterSheetCostCentre1));
    setPeriod(titleOf(filterSheetFrYear) + titleOf(filterSheetFrMonth),
              titleOf(filterSheetToYear) + titleOf(filterSheetToMonth));
    setShowEquityTransfers(UserDefaults::standard().boolForKey(SettingKeys::showRetainedEarnings));
    Sheet::end(filterSheetWindow, Sheet::OK);
    setTitle(windowTitle());
    search();
}

void TrialBalanceController::closeFilterSheet()
{
    if (isFilterSheetUp())
        Sheet::end(filterSheetWindow, Sheet::Cancel);
}

void TrialBalanceController::savePeriodPreferencesToUserDefaults()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(titleOf(filterSheetFrYear), SettingKeys::fromYear);
    defaults.setObject(titleOf(filterSheetFrMonth), SettingKeys::fromMonth);
    defaults.setObject(titleOf(filterSheetToYear), SettingKeys::toYear);
    defaults.setObject(titleOf(filterSheetToMonth), SettingKeys::toMonth);
}

// --- Print and export --------------------------------------------------------------------

TrialBalanceController::TotalsLine TrialBalanceController::totalsLine() const
{
    TotalsLine line;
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
    printOutline(line.label, line.columns, line.columnLabelFlag, line.columnLabels, PrintInfo::Landscape);
}

// Totals and their label go along only when asked for; the column labels of
// a report that has them always do.
void TrialBalanceController::savePanelDidEnd(int returnCode)
{
    if (returnCode != SavePanel::OK || !exportView() || !savePanel())
        return;
    const TotalsLine line = totalsLine();
    const bool totals = exportTotals && exportTotals->isChecked();
    exportView()->initWithTitles({title()}, window(), acctOutlineView,
                                 exportFieldNames && exportFieldNames->isChecked(),
                                 totals ? line.label : ColumnTexts(),
                                 totals ? std::optional<ColumnTexts>(line.columns) : std::nullopt,
                                 line.columnLabelFlag, line.columnLabels);
    exportView()->doExport(*savePanel(), returnCode,
                           ExportTableView::contextInfoForFormat(exportFormat ? exportFormat->currentText() : QString()));
}
