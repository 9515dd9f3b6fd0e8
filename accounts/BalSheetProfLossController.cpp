/*
 * Turns the trial balance into either the balance sheet or the profit-and-loss statement, chosen
 * by comparing reportName with two localized titles. After the base has loaded the window, the
 * matching group condition is given to the outline, and meetsAccountCondition applies the same
 * test to single account records. The totals are net figures from listedTotals, with the sign
 * flipped for profit and loss, and totalsLine reuses the texts shown on screen.
 */
#include "accounts/BalSheetProfLossController.h"

#include "accounts/BalancesEngine.h"
#include "book/AccountKeys.h"
#include "platform/core/Localization.h"

#include <QLabel>

using namespace platform;

namespace {

// It must equal the stored acctGroup exactly, since both the SQL condition and
// meetsAccountCondition compare it literally.
const QString profitAndLoss = QStringLiteral("Profit and Loss");

} // namespace

BalSheetProfLossController::BalSheetProfLossController(QObject* parent)
    : TrialBalanceController(windowNibName, parent)
{
}

void BalSheetProfLossController::awakeFromNib()
{
    TrialBalanceController::awakeFromNib();
    // This runs after the base's awakeFromNib, so the outline already exists.
    outline()->setAccountCondition(accountCondition());
}

void BalSheetProfLossController::resolveTotals()
{
    // The same three labels, in the same order, are returned by totalFields.
    ttlOpeningBalance = outlet<QLabel>(QStringLiteral("ttlOpeningBalance"));
    ttlNetTransaction = outlet<QLabel>(QStringLiteral("ttlNetTransaction"));
    ttlClosingBalance = outlet<QLabel>(QStringLiteral("ttlClosingBalance"));
}

QList<QLabel*> BalSheetProfLossController::totalFields() const
{
    return {ttlOpeningBalance, ttlNetTransaction, ttlClosingBalance};
}

bool BalSheetProfLossController::isBalanceSheet() const
{
    // Any other reportName matches neither title, so accountCondition is empty and
    // meetsAccountCondition admits every account.
    return reportName() == L("Balance Sheet");
}

bool BalSheetProfLossController::isProfitAndLoss() const
{
    return reportName() == L("Profit and Loss Statement");
}

QString BalSheetProfLossController::accountCondition() const
{
    // For example, the balance sheet gives `acctGroup` <> 'Profit and Loss'.
    if (isBalanceSheet())
        return QStringLiteral("`acctGroup` <> '%1'").arg(profitAndLoss);
    if (isProfitAndLoss())
        return QStringLiteral("`acctGroup` = '%1'").arg(profitAndLoss);
    return QString();
}

bool BalSheetProfLossController::meetsAccountCondition(const Record& account) const
{
    // An account with no group reads as empty text, so it falls under the balance sheet.
    const bool isProfitAndLossAccount = account.objectForKey(AccountKeys::acctGroup).text() == profitAndLoss;
    if (isBalanceSheet())
        return !isProfitAndLossAccount;
    if (isProfitAndLoss())
        return isProfitAndLossAccount;
    return true;
}

// Net totals of the listed rows that lie in no other listed row's sub-tree:
// debit minus credit on the balance sheet, credit minus debit on the
// profit-and-loss statement.
void BalSheetProfLossController::redisplayTotals()
{
    const QHash<QString, Decimal> sums =
        listedTotals({BalancesEngine::openingDebitKey, BalancesEngine::openingCreditKey, BalancesEngine::debitKey,
                      BalancesEngine::creditKey, BalancesEngine::closingDebitKey, BalancesEngine::closingCreditKey});
    const auto net = [&](const QString& debitKey, const QString& creditKey) {
        const Decimal debit = sums.value(debitKey);
        const Decimal credit = sums.value(creditKey);
        // With debit 500 and credit 800 the balance sheet shows -300 and the profit-and-loss
        // statement shows 300.
        return isProfitAndLoss() ? credit - debit : debit - credit;
    };
    const QList<std::tuple<QLabel*, QString, QString>> fields{
        {ttlOpeningBalance, BalancesEngine::openingDebitKey, BalancesEngine::openingCreditKey},
        {ttlNetTransaction, BalancesEngine::debitKey, BalancesEngine::creditKey},
        {ttlClosingBalance, BalancesEngine::closingDebitKey, BalancesEngine::closingCreditKey}};
    // A missing label outlet is skipped.
    for (const auto& [field, debitKey, creditKey] : fields)
        if (field)
            field->setText(formattedAmount(net(debitKey, creditKey)));
}

TrialBalanceController::TotalsLine BalSheetProfLossController::totalsLine() const
{
    TotalsLine line;
    // The opening-balance column carries the caption instead of a figure; the other two columns
    // use the texts on screen, so the printed line matches the window.
    line.label = {{BalancesEngine::openingBalanceKey, L("Net Profit/(Loss)")}};
    line.columns = {{BalancesEngine::netTransactionsKey, shownText(ttlNetTransaction)},
                    {BalancesEngine::closingBalanceKey, shownText(ttlClosingBalance)}};
    line.columnLabelFlag = true;
    line.columnLabels = {{BalancesEngine::netTransactionsKey, L("Current Period")},
                         {BalancesEngine::closingBalanceKey, L("YTD")}};
    return line;
}
