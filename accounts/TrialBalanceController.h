#pragma once

#include "accounts/AcctOverviewController.h"
#include "datakit/RVDecimalNumberFormatter.h"

#include <QList>
#include <QString>

#include <memory>

// The account browser with figures: every search and every account-change
// reaction gives the rows the balances of the window's period, level-1 cost
// centre and equity-transfer flag (the balances engine, all rows of a
// search in one grouped pass), shown in the base currency. Saved voucher
// lines recompute the rows that hold their accounts; a renamed cost centre
// follows into the rows, a deleted one closes the window. A double-click on
// an account opens its ledger, or brings it forward.
//
// The trial balance, balance-sheet, profit-and-loss and ledger windows build
// on it; the outline's amount columns are those of its window file.
class TrialBalanceController : public AcctOverviewController {
    Q_OBJECT

public:
    explicit TrialBalanceController(const QString& windowNibName, QObject* parent = nullptr);
    ~TrialBalanceController() override;

    QString reportName() const { return reportName_; }
    void setReportName(const QString& name) { reportName_ = name; }
    // The company's base currency, set when the window loads.
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter() const { return baseCurrencyFormatter_; }

    // "<report> for the Period <from>" or "<report> for the Period <from> to <to>".
    virtual QString windowTitle() const;

    bool setBalancesForRows(const Array& rows, const Search& search, RVDataModeller& modeller,
                            const AccountTree& accounts, QString* error) override;
    void setBalancesForAccount(Record row, const QString& costCentre, const QString& periodFrom,
                               const QString& periodTo, RVDataModeller& modeller, const AccountTree& accounts) override;

    // --- Live update -------------------------------------------------------------
    // Lines saved in a month up to the period's last (earlier months change
    // the opening balances) recompute every shown row that is or holds one
    // of their accounts; in tree mode the first such row per account.
    virtual void handleVoucherDetailSavedNotification(const platform::Notification& notification);
    // A rename of the shown cost centre is carried into the window and its
    // rows; the deletion of it closes the window.
    virtual void handleCostCentreSavedNotification(const platform::Notification& notification);
    // Renames acctCostCentre1 in the row and its sub-tree when the row holds
    // the old code.
    static void replaceCostCentre(const QString& oldCode, const QString& newCode, Record account);

    // Opens the ledger of the selected account for the window's period, cost
    // centre and flag, or brings the open one forward.
    void handleDoubleClick() override;

protected:
    void awakeFromNib() override;
    // After the rows were recomputed by the live update and shown again.
    virtual void didRecomputeRows(const QList<Record>& rows) {}

private:
    QString reportName_;
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter_;
};
