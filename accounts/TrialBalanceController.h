#pragma once

#include "accounts/AcctOverviewController.h"
#include "accounts/PeriodSheet.h"
#include "accounts/ReportFigures.h"
#include "printing/ColumnTexts.h"

#include <QHash>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;

// The trial balance (window file "TrialBalance"): the account browser with
// the figures of a period, a level-1 cost centre and the equity-transfer flag
// (ReportFigures), below the outline the six debit and credit totals of what
// is listed, and the period sheet with the cost centre. A renamed cost centre
// follows into the window, a deleted one closes it. A double-click on an
// account opens its ledger, or brings it forward. The balance-sheet and
// profit-and-loss statement is a kind of it; the outline's amount columns are
// those of its window file.
//
// Outlets besides the browser's: ttlOpeningDebit, ttlOpeningCredit, ttlDebit,
// ttlCredit, ttlClosingDebit, ttlClosingCredit (a window built on it resolves
// the totals it has instead), and the period sheet filterSheetWindow with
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
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter() const { return figures_.baseCurrencyFormatter(); }

    // "<report> for the Period <from>" or "<report> for the Period <from> to <to>".
    QString windowTitle() const;

    // --- Live update -------------------------------------------------------------
    // Saved lines recompute the rows that hold their accounts (ReportFigures).
    void handleVoucherDetailSavedNotification(const platform::Notification& notification);
    // A rename of the shown cost centre is carried into the window and its
    // rows; the deletion of it closes the sheet and the window. An open
    // sheet's menu follows any change of the cost centres.
    void handleCostCentreSavedNotification(const platform::Notification& notification);

    // Opens the ledger of the selected account for the window's period, cost
    // centre and flag, or brings the open one forward.
    void handleDoubleClick() override { figures_.openLedgerOfSelectedRow(); }

    // --- Totals ------------------------------------------------------------------
    // The sum of each amount key over the listed rows that lie in no other
    // listed row's sub-tree (a header already holds its sub-tree), in the
    // base currency; an absent figure counts as zero.
    QHash<QString, Decimal> listedTotals(const QStringList& keys) const;
    // Shows the totals of what is listed: after every search and every
    // recomputation, in tree and flat mode alike.
    void redisplayTotals() override;
    // The rows went for a computation of another period or cost centre:
    // the total fields stay empty until its figures come.
    void outlineDidClearRows() override;

    QLabel* ttlOpeningDebit = nullptr;
    QLabel* ttlOpeningCredit = nullptr;
    QLabel* ttlDebit = nullptr;
    QLabel* ttlCredit = nullptr;
    QLabel* ttlClosingDebit = nullptr;
    QLabel* ttlClosingCredit = nullptr;

    // --- Period sheet ---------------------------------------------------------------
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
    // Resolves the total fields of the window: the six of the trial balance.
    virtual void resolveTotals();
    // The total fields resolved.
    virtual QList<QLabel*> totalFields() const;
    // The shown text of an amount in the base currency.
    QString formattedAmount(const Decimal& amount) const { return figures_.formattedAmount(amount); }
    static QString shownText(const QLabel* field);

private:
    // The cost-centre menu of an open sheet follows a rename or deletion.
    void followCostCentreInSheet(const QString& oldCode, const QString& newCode);

    QString reportName_;
    ReportFigures figures_;
    PeriodSheet periodSheet_;
};
