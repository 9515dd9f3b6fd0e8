#pragma once

#include "accounts/MonthlyPostings.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"
#include "platform/core/RequestQueue.h"
#include "platform/ui/TableViewDataSource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class ExportTableView;
class PrintHandler;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QWidget;

namespace platform {
class AmountEditor;
class SavePanel;
class TableView;
}

// The postings of one account on a tab of its window: a row per month of the
// financial year, newest first (or per month and cost centre), with the
// opening balance, debits, credits, closing balance, budget and the budget's
// difference, every figure of the account's whole sub-tree. From it the user
// sets the budget of a range of months, opens the ledger of a month, prints
// and exports the months.
//
// Its controls are the pane of the window file "AcctPostings", which it
// places into the host widget it is given (the account window's tab).
//
// Computations run on the controller's serial request queue with copies taken
// on the main thread (the account row, the flags, the company's
// financial-year start and today), with the progress indicator running; their
// rows are formatted and shown on the main thread, and only the result of the
// newest request is shown. Saved vouchers and budgets of the account's
// sub-tree, a move of one of its accounts and the breakdown box queue a new
// computation; a deleted or renamed cost centre changes the rows shown at
// once.
class AcctPostingsController : public QObject, public platform::TableViewDataSource {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("AcctPostings");

    explicit AcctPostingsController(QWidget* host, QObject* parent = nullptr);
    ~AcctPostingsController() override;

    // The account whose postings are shown (none before the first request;
    // after a computation with its sub-tree as read then).
    Record rootObject() const { return rootObject_; }
    Array postings() const { return postings_; }
    bool breakdownByCostCentres() const { return breakdownByCostCentres_; }
    bool showEquityTransfers() const { return showEquityTransfers_; }
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter() const { return baseCurrencyFormatter_; }
    PrintHandler* printHandler() const { return printHandler_.get(); }
    ExportTableView* exportView() const { return exportView_.get(); }
    platform::SavePanel* savePanel() const { return savePanel_; }
    QWidget* pane() const { return pane_; }
    QStringList missingOutlets() const { return missingOutlets_; }
    QStringList missingActions() const { return missingActions_; }
    // Computations asked for whose result has not been shown or dropped yet.
    int pendingComputations() const { return computations_.pendingRequests(); }
    // Every computation asked for so far.
    quint64 computationsRequested() const { return computations_.requestCount(); }

    platform::TableView* postingsTableView = nullptr;
    QProgressBar* progress = nullptr;
    QCheckBox* btnExpandAll = nullptr;
    QWidget* budgetSheet = nullptr;
    QLabel* budgetSheetCurrency = nullptr;
    platform::AmountEditor* budgetSheetBudgetAmount = nullptr;
    QComboBox* budgetSheetYearFrom = nullptr;
    QComboBox* budgetSheetYearTo = nullptr;
    QComboBox* budgetSheetMonthFrom = nullptr;
    QComboBox* budgetSheetMonthTo = nullptr;
    QComboBox* budgetSheetCostCentre = nullptr;
    QLabel* budgetSheetMessage = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;
    QCheckBox* exportTotals = nullptr;

    // --- Computing ---------------------------------------------------------------
    // Queues the postings of a copy of the account with these flags.
    void showPostings(const Record& account, bool breakdownByCostCentres, bool showEquityTransfers);
    // Stores the rows, sorted by the table's sort descriptors (by month,
    // newest first, without), and reloads.
    void refreshTableView(const Array& rows);
    // Stops observing and waits for what still runs; results come no more.
    void stop();

    // --- Table ---------------------------------------------------------------
    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void sortDescriptorsDidChange(platform::TableView* tableView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;

    // --- Notifications -----------------------------------------------------------
    void handleAccountSavedNotification(const platform::Notification& notification);
    void handlePostingsChangedNotification(const platform::Notification& notification);
    void handleCostCentreSavedNotification(const platform::Notification& notification);
    // Whether the code is the account's own or lies in its sub-tree.
    bool concernsAccount(const QString& code) const;

    // --- Budget sheet ----------------------------------------------------------
    // Checks the sheet and saves the budgets of its months; false with
    // *message (nothing written, nothing posted) for a refused input or a
    // failure.
    bool saveBudgetSheet(QString* message);

public slots:
    void toggleBreakdownByCostCentres();
    void handleDoubleClick();
    void showBudgetSheet();
    void acceptBudgetSheet();
    void closeBudgetSheet();
    void printList();
    void exportList();
    void selectExportFormat();

private:
    void resolveOutlets();
    // The copy a computation works with (main thread).
    MonthlyPostings::Request requestFor(const Record& account);
    void queueComputation(const MonthlyPostings::Request& request);
    void recompute();
    // Shows the newest computation's rows; a failure shows none.
    void showComputation(const MonthlyPostings::Result& result);
    void sortPostings();
    QString listTitle() const;
    void savePanelDidEnd(int returnCode);
    QWidget* hostWindow() const;
    // What the budget sheet shows: amount, months and cost centre as texts.
    QStringList budgetSheetTexts() const;

    QPointer<QWidget> host_;
    QPointer<QWidget> pane_;
    QStringList missingOutlets_;
    QStringList missingActions_;
    Record rootObject_;
    Array postings_;
    bool breakdownByCostCentres_ = false;
    bool showEquityTransfers_ = false;
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter_;
    std::unique_ptr<PrintHandler> printHandler_;
    std::unique_ptr<ExportTableView> exportView_;
    platform::SavePanel* savePanel_ = nullptr;
    platform::RequestQueue computations_;
};
