#pragma once

#include "accounts/TrialBalanceController.h"

class QLabel;

// The balance sheet (the accounts of every group but "Profit and Loss") or
// the profit-and-loss statement (the accounts of that group), chosen by the
// report name. Every level of the tree and every flat search keeps to the
// report's accounts. Its totals are net figures: for the balance sheet debit
// minus credit, for the profit-and-loss statement credit minus debit, so
// both show a profit of the period as a positive net total.
//
// Outlets besides the trial balance's: ttlOpeningBalance, ttlNetTransaction,
// ttlClosingBalance.
class BalSheetProfLossController : public TrialBalanceController {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("BalSheetProfLoss");

    explicit BalSheetProfLossController(QObject* parent = nullptr);

    bool isBalanceSheet() const;
    bool isProfitAndLoss() const;
    // The report's group condition, which the outline keeps to at every
    // level and in every flat search; none for any other report name.
    QString accountCondition() const;
    bool meetsAccountCondition(const Record& account) const override;

    void redisplayTotals() override;
    TotalsLine totalsLine() const override;

    QLabel* ttlOpeningBalance = nullptr;
    QLabel* ttlNetTransaction = nullptr;
    QLabel* ttlClosingBalance = nullptr;

protected:
    void awakeFromNib() override;
    void resolveTotals() override;
    QList<QLabel*> totalFields() const override;
};
