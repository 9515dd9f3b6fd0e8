#pragma once

#include "accounts/TrialBalanceController.h"

#include <QString>

class QLabel;
class TransactionsController;

// The ledger of one account for a period, a level-1 cost centre and the
// equity-transfer flag: the account with its sub-accounts and their figures
// above, and below the voucher lines of the selected row's account and
// everything under it (the transactions pane). Searches run at once on the
// main thread and stay within the account's sub-tree.
//
// One window per account, period and cost centre, found again by its title
// (LedgerLines::ledgerTitle). Saved vouchers, accounts and cost centres keep
// it current; the deletion of its account closes it.
//
// Outlets besides the browser's: selectedAccount (the selected row's code and
// title, as plain text) and the transactions pane's widgets; the row count
// label belongs to the pane.
class LedgerRecordController : public TrialBalanceController {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("LedgerRecord");

    explicit LedgerRecordController(QObject* parent = nullptr);
    ~LedgerRecordController() override;

    // Brings the ledger of the account for the period and cost centre
    // forward, or reads the account by its code and opens its ledger. Null
    // when the account is no longer in the book (or the book cannot be read).
    static LedgerRecordController* showLedger(const QString& acctCode, const QString& costCentre,
                                              const QString& periodFrom, const QString& periodTo,
                                              bool showEquityTransfers);

    TransactionsController* transactionsController() const { return transactionsController_; }
    QLabel* selectedAccount = nullptr;

    QString windowTitle() const override;

    void doSearch(const QString& text, const QString& scope) override;
    SearchResult doSearchOp(const Search& search, RVDataModeller& modeller) override;
    void refreshOutlineView(const Array& rows) override;
    void outlineViewSelectionDidChange(platform::OutlineView* outlineView) override;

    void handleSaveAccountNotification(const platform::Notification& notification) override;
    void handleCostCentreSavedNotification(const platform::Notification& notification) override;

public slots:
    void printList() override;
    void exportList() override;
    void selectExportFormat() override;

protected:
    void awakeFromNib() override;
    void didRecomputeRows(const QList<Record>& rows) override;

private:
    std::optional<Record> selectedRow() const;
    // The outline's sort, or by code while it has none.
    QList<platform::SortDescriptor> rowOrder() const;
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

    TransactionsController* transactionsController_;
    // Set while code selects rows, so the selection's handler stays quiet.
    bool selecting_ = false;
};
