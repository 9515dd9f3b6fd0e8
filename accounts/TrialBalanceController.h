#pragma once

#include "accounts/AcctOverviewController.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "printing/ColumnTexts.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;

// The account browser with figures: every search and every account-change
// reaction gives the rows the balances of the window's period, level-1 cost
// centre and equity-transfer flag (the balances engine, all rows of a
// search in one grouped pass), shown in the base currency. Saved voucher
// lines recompute the rows that hold their accounts; a renamed cost centre
// follows into the rows, a deleted one closes the window. A double-click on
// an account opens its ledger, or brings it forward.
//
// The trial balance itself (window file "TrialBalance") shows below the
// outline the six debit and credit totals of what is listed, and has the
// filter sheet of period and cost centre. The balance-sheet, profit-and-loss
// and ledger windows build on it; the outline's amount columns are those of
// its window file.
//
// Outlets besides the base's: ttlOpeningDebit, ttlOpeningCredit, ttlDebit,
// ttlCredit, ttlClosingDebit, ttlClosingCredit (each optional: a window shows
// the totals it has), and the filter sheet filterSheetWindow with
// filterSheetFrYear, filterSheetFrMonth, filterSheetToYear,
// filterSheetToMonth, filterSheetCostCentre1.
class TrialBalanceController : public AcctOverviewController {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("TrialBalance");

    explicit TrialBalanceController(const QString& windowNibName = TrialBalanceController::windowNibName,
                                    QObject* parent = nullptr);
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

    // --- Totals ------------------------------------------------------------------
    // The sum of each amount key over the listed rows that lie in no other
    // listed row's sub-tree (a header already holds its sub-tree), in the
    // base currency; an absent figure counts as zero.
    QHash<QString, Decimal> listedTotals(const QStringList& keys) const;
    // Shows the totals of what is listed: after every search and every
    // recomputation, in tree and flat mode alike.
    void redisplayTotals() override;

    QLabel* ttlOpeningDebit = nullptr;
    QLabel* ttlOpeningCredit = nullptr;
    QLabel* ttlDebit = nullptr;
    QLabel* ttlCredit = nullptr;
    QLabel* ttlClosingDebit = nullptr;
    QLabel* ttlClosingCredit = nullptr;

    // --- Filter sheet ---------------------------------------------------------------
    QWidget* filterSheetWindow = nullptr;
    QComboBox* filterSheetFrYear = nullptr;
    QComboBox* filterSheetFrMonth = nullptr;
    QComboBox* filterSheetToYear = nullptr;
    QComboBox* filterSheetToMonth = nullptr;
    QComboBox* filterSheetCostCentre1 = nullptr;
    bool isFilterSheetUp() const;

    // --- Print and export ---------------------------------------------------------
    // The total label, total columns, label flag and column labels the print
    // and an export with totals pass along with the outline.
    struct TotalsLine {
        ColumnTexts label;
        ColumnTexts columns;
        bool columnLabelFlag = false;
        ColumnTexts columnLabels;
    };
    virtual TotalsLine totalsLine() const;
    void savePanelDidEnd(int returnCode) override;

public slots:
    void showFilterSheet();
    // Takes the sheet's period and cost centre (a first month after the last
    // is taken as it is: its movement is empty), closes it, retitles the
    // window and searches again.
    void acceptFilterSheet();
    void closeFilterSheet();
    // Writes the sheet's period as the default report period; the window
    // stays as it is.
    void savePeriodPreferencesToUserDefaults();
    void printList() override;

protected:
    void awakeFromNib() override;
    // After the rows were recomputed by the live update and shown again.
    virtual void didRecomputeRows(const QList<Record>& rows) {}
    // An outlet the window must have (a missing one is recorded) or may have.
    template <typename T>
    T* reportOutlet(const QString& name, bool required)
    {
        return required ? outlet<T>(name) : window()->findChild<T*>(name);
    }
    // The filter sheet's outlets.
    void resolveFilterSheet(bool required);
    // The shown text of an amount in the base currency.
    QString formattedAmount(const Decimal& amount) const;
    static QString shownText(const QLabel* field);

private:
    // The cost-centre menu of an open sheet follows a rename or deletion.
    void followCostCentreInSheet(const QString& oldCode, const QString& newCode);

    QString reportName_;
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter_;
};
