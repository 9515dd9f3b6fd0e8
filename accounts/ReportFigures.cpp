/*
 * Supplies an AccountOutline with balance figures and keeps them current. The constructor installs
 * a BalancesReader that the outline's searches call. formatAmounts copies the book's base-currency
 * format into the one shared formatter held by every amount column's NumberValueFormatter. The
 * notification handlers find the rows they touch, recompute or rename them, and then reload the
 * outline view. A double-click opens the ledger of the selected row.
 */
#include "accounts/ReportFigures.h"

#include "accounts/BalancesEngine.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/RecordRows.h"
#include "book/AccountKeys.h"
#include "book/AccountNotifications.h"
#include "book/CostCentreKeys.h"
#include "book/OpenBook.h"
#include "book/VoucherNotifications.h"
#include "platform/ui/NumberValueFormatter.h"
#include "platform/ui/OutlineView.h"

using namespace platform;

namespace {

// The balances engine as the outline's reader: it keeps no state, so it runs
// on the thread of any search.
class BalancesReader : public AccountOutline::Reader {
public:
    // 1. Sub-trees from the chart read once by the search.
    // 2. One grouped pass of the engine over all rows and their sub-trees.
    bool setBalancesForRows(const Array& rows, const AccountOutline::Search& search, RVDataModeller& modeller,
                            const AccountTree& accounts, QString* error) const override
    {
        // Each row gets its sub-tree first, so the engine's pass covers whole trees.
        for (const Value& row : rows)
            accounts.loadSubAccounts(row.record());
        BalancesEngine engine(
            modeller, {search.periodFrom, search.periodTo, search.costCentre, search.showEquityTransfers});
        engine.setAccountCondition(search.accountCondition);
        return engine.setBalances(rows, error);
    }
};

} // namespace

ReportFigures::ReportFigures(AccountOutline& outline)
    : outline_(outline), baseCurrencyFormatter_(std::make_shared<RVDecimalNumberFormatter>())
{
    outline_.setReader(std::make_unique<BalancesReader>());
}

void ReportFigures::formatAmounts()
{
    // Copied into the existing object so formatters already handed out pick up the book's format;
    // without a book the default format stays.
    if (OpenBook* book = OpenBook::shared(); book && book->baseCurrencyFormatter())
        *baseCurrencyFormatter_ = *book->baseCurrencyFormatter();
    if (OutlineView* outlineView = outline_.views().outlineView) {
        const auto amounts = std::make_shared<NumberValueFormatter>(baseCurrencyFormatter_);
        for (const QString& key : BalancesEngine::amountKeys())
            outlineView->setFormatter(key, amounts);
    }
}

QString ReportFigures::formattedAmount(const Decimal& amount) const
{
    // A failed read shows empty text rather than a zero amount.
    if (outline_.readFailed())
        return QString();
    return baseCurrencyFormatter_->stringFromNumber(amount);
}

QList<Record> ReportFigures::handleVoucherDetailSavedNotification(const Notification& notification)
{
    const std::optional<Record> payload = AccountOutline::payloadRecord(notification, QString());
    if (!payload)
        return {};
    // Only months after the period leave every figure as it is.
    const int month = payload->objectForKey(VoucherNotifications::yearMonth).toString().toInt();
    if (month > outline_.periodTo().toInt())
        return {};
    QList<Record> recomputed;
    // Rows are compared by identity, so a row hit by two account codes is recomputed only once.
    const auto note = [&recomputed](const Record& row) {
        for (const Record& known : recomputed)
            if (known.identity() == row.identity())
                return;
        recomputed << row;
    };
    const Array rows = outline_.subObjects();
    for (const Value& code : payload->objectForKey(VoucherNotifications::accountCodes).array()) {
        for (const Value& value : rows) {
            const Record row = value.record();
            // A row counts when it is the account or holds it below; in tree mode the search for a
            // code stops at the first such row.
            if (row.text(AccountKeys::acctCode) != code.toString() &&
                !AccountOutline::searchChildrenOfItem(row, code.toString()))
                continue;
            note(row);
            if (outline_.isTreeMode())
                break;
        }
    }
    // An empty list tells callers nothing was recomputed, including when the reload fails.
    if (recomputed.isEmpty() || !outline_.reloadFigures(recomputed))
        return {};
    if (OutlineView* outlineView = outline_.views().outlineView)
        outlineView->reloadData();
    return recomputed;
}

std::pair<QString, QString> ReportFigures::costCentreCodes(const Notification& notification)
{
    const std::optional<Record> oldRow =
        AccountOutline::payloadRecord(notification, AccountNotifications::oldObject);
    const std::optional<Record> newRow =
        AccountOutline::payloadRecord(notification, AccountNotifications::newObject);
    return {oldRow ? oldRow->text(CostCentreKeys::code) : QString(),
            newRow ? newRow->text(CostCentreKeys::code) : QString()};
}

ReportFigures::CostCentreChange
ReportFigures::handleCostCentreSavedNotification(const Notification& notification)
{
    const bool hasOld =
        AccountOutline::payloadRecord(notification, AccountNotifications::oldObject).has_value();
    const bool hasNew =
        AccountOutline::payloadRecord(notification, AccountNotifications::newObject).has_value();
    const auto [oldCode, newCode] = costCentreCodes(notification);
    // Only a notification whose old code is the shown cost centre matters; a new centre has no old
    // row and is ignored.
    if (!hasOld || oldCode != outline_.costCentre1())
        return CostCentreChange::none;
    // An old row without a new one means the centre was deleted.
    if (!hasNew)
        return CostCentreChange::deletedShown;
    if (newCode == oldCode)
        return CostCentreChange::none;
    outline_.setCostCentre1(newCode);
    for (const Value& row : outline_.subObjects())
        replaceCostCentre(oldCode, newCode, row.record());
    if (OutlineView* outlineView = outline_.views().outlineView)
        outlineView->reloadData();
    return CostCentreChange::renamed;
}

void ReportFigures::replaceCostCentre(const QString& oldCode, const QString& newCode, Record account)
{
    // The recursion stops at any row with another centre, so its children are left as they are.
    if (account.text(BalancesEngine::costCentreKey) != oldCode)
        return;
    account.setObject(newCode, BalancesEngine::costCentreKey);
    for (const Value& child : RecordRows::arrayOf(account, AccountTree::subAccountsKey))
        replaceCostCentre(oldCode, newCode, child.record());
}

void ReportFigures::openLedgerOfSelectedRow() const
{
    OutlineView* outlineView = outline_.views().outlineView;
    if (!outlineView)
        return;
    // With no selected row, nothing opens.
    const std::optional<Record> row = outlineView->itemAtRow(outlineView->selectedRow());
    if (!row)
        return;
    LedgerRecordController::showLedger(row->text(AccountKeys::acctCode), outline_.costCentre1(),
                                       outline_.periodFrom(), outline_.periodTo(),
                                       outline_.showEquityTransfers());
}
