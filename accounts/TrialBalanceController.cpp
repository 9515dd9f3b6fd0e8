#include "accounts/TrialBalanceController.h"

#include "accounts/AccountKeys.h"
#include "accounts/AccountNotifications.h"
#include "accounts/BalancesEngine.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/RecordRows.h"
#include "app/Launcher.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"
#include "vouchers/VoucherNotifications.h"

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
    if (Launcher* launcher = Launcher::shared(); launcher && launcher->baseCurrencyFormatter())
        *baseCurrencyFormatter_ = *launcher->baseCurrencyFormatter();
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

void TrialBalanceController::handleCostCentreSavedNotification(const Notification& notification)
{
    const std::optional<Record> oldRow = payloadRecord(notification, AccountNotifications::oldObject);
    const std::optional<Record> newRow = payloadRecord(notification, AccountNotifications::newObject);
    const QString codeKey = QStringLiteral("code");
    if (!oldRow || textOf(*oldRow, codeKey) != costCentre1())
        return;
    if (!newRow) {
        closeWindow();
        return;
    }
    const QString newCode = textOf(*newRow, codeKey);
    if (newCode == costCentre1())
        return;
    const QString oldCode = costCentre1();
    setCostCentre1(newCode);
    for (const Value& row : subObjects())
        replaceCostCentre(oldCode, newCode, row.record());
    if (acctOutlineView)
        acctOutlineView->reloadData();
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
