#pragma once

#include "accounts/AcctOverviewController.h"
#include "accounts/ReportFigures.h"

#include <QString>

class QLabel;
class TransactionsController;

// The ledger of one account for a period, a level-1 cost centre and the
// equity-transfer flag: an account browser window with the account and its
// sub-accounts and their figures (ReportFigures) above, and below the voucher
// lines of the selected row's account and everything under it (the
// transactions pane). Searches run at once on the main thread and stay within
// the account's sub-tree; the tree shows the account itself on top. A
// double-click on an account opens its own ledger.
//
// One window per account, period and cost centre, found again by its title
// (LedgerLines::ledgerTitle). Saved vouchers, accounts and cost centres keep
// it current; the deletion of its account closes it.
//
// Outlets besides the browser's: selectedAccount (the selected row's code and
// title, as plain text) and the transactions pane's widgets; the row count
// label belongs to the pane.
class LedgerRecordController : public AcctOverviewController {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("LedgerRecord");

    explicit LedgerRecordController(QObject* parent = nullptr);
    ~LedgerRecordController() override;

    // Brings the ledger of the account for the period and cost centre
    // forward, or reads the account by its code and opens its ledger. Null
    // when the account is no longer in the book, or when the book cannot be
    // read (an alert says why).
    static LedgerRecordController* showLedger(const QString& acctCode, const QString& costCentre,
                                              const QString& periodFrom, const QString& periodTo,
                                              bool showEquityTransfers);

    TransactionsController* transactionsController() const { return transactionsController_; }
    QLabel* selectedAccount = nullptr;

    // "Ledger Record".
    QString reportName() const;
    // The company's base currency, set when the window loads.
    std::shared_ptr<RVDecimalNumberFormatter> baseCurrencyFormatter() const { return figures_.baseCurrencyFormatter(); }
    // The ledger title of the account, period and cost centre.
    QString windowTitle() const;

    // Selects the first row (or the row a search was asked to select) and
    // shows its lines.
    void outlineDidShowRows() override;
    // Searches and reads of lines asked for whose result has not been shown
    // or dropped yet.
    int pendingComputations() const;
    void outlineViewSelectionDidChange(platform::OutlineView* outlineView) override;
    void handleDoubleClick() override { figures_.openLedgerOfSelectedRow(); }

    void handleSaveAccountNotification(const platform::Notification& notification) override;
    // Saved lines recompute the rows that hold their accounts; the lines
    // shown are read again when their row lies in a recomputed row.
    void handleVoucherDetailSavedNotification(const platform::Notification& notification);
    // A rename of the shown cost centre is carried into the window, its rows,
    // its lines and its title; the deletion of it closes the window.
    void handleCostCentreSavedNotification(const platform::Notification& notification);

public slots:
    void printList() override;
    void exportList() override;
    void selectExportFormat() override;

protected:
    void awakeFromNib() override;
    void windowWillClose() override;
    // The row count belongs to the transactions pane; the outline shows none.
    AccountOutline::Views outlineViews() const override;

private:
    std::optional<Record> selectedRow() const;
    // "<code> <title>" of the row, as the selected-account label shows it.
    static QString accountLabel(const Record& row);
    // Shows the row's code and title and its lines with its sub-accounts.
    void showAccount(const Record& row);
    // Selects the shown row with the key (the first row for the empty key
    // or a key not shown) and shows it.
    void selectAndShow(const QString& acctKey);
    // The row in the tree below which an account with this parent code goes.
    std::optional<Record> parentInTree(const QString& parentCode) const;
    bool removeFromTree(const Record& account);
    bool addToTree(const Record& account);
    void updateOwnAccount(const Record& account);

    ReportFigures figures_;
    TransactionsController* transactionsController_;
    // The row whose lines the transactions pane shows; it stays when a click
    // leaves no row selected.
    std::optional<Record> shownRow_;
    // Set while code selects rows, so the selection's handler stays quiet.
    bool selecting_ = false;
    // The acctKey of the row to select once the search under way shows its
    // rows, in the outline's order; none for the first row as they come.
    std::optional<QString> selectAfterSearch_;
};
