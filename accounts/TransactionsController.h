#pragma once

#include "accounts/LedgerLines.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/RequestQueue.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "printing/ColumnTexts.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/ui/TableView.h"

#include <memory>

class ExportTableView;
class PrintHandler;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

namespace platform {
class SavePanel;
class TableView;
}

// The transactions pane of a ledger: the voucher lines of an account and of
// everything below it for the ledger's period, cost centre and flag, with
// their row count and debit and credit totals; columns sort, a double-click
// opens a line's voucher in the editor of its journal, and the lines print
// and export under the title of the account named in transParentAccount.
//
// The lines are read on the pane's queue, with a modeller of its own and a
// copy of the codes and the filter, while the window's indicator runs and
// the window answers; only the lines of the newest read are shown.
//
// Not a window: it drives widgets of its host's window, found there by name
// (transactionsTableView, noOfRowsText, transTotalDebit, transTotalCredit,
// totalsLabel, message, progress, and the export accessory exportParamView,
// exportFormat, exportFieldNames, exportTotals). The host's print, export and
// format actions are forwarded to it, and the host stops it (stop()) when its
// window closes.
class TransactionsController : public QObject,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
    Q_OBJECT

public:
    explicit TransactionsController(QObject* parent = nullptr);
    ~TransactionsController() override;

    // Finds the pane's widgets in the window; call once, when it has loaded.
    void awakeInWindow(QWidget* window, std::shared_ptr<RVDecimalNumberFormatter> amountFormatter);
    QStringList missingOutlets() const { return missingOutlets_; }

    Array transactions() const { return transactions_; }
    QString transParentAccount() const { return transParentAccount_; }
    void setTransParentAccount(const QString& text) { transParentAccount_ = text; }
    const LedgerLines::Filter& filter() const { return filter_; }
    void setFilter(const LedgerLines::Filter& filter) { filter_ = filter; }
    PrintHandler* printHandler() const { return printHandler_.get(); }
    ExportTableView* exportView() const { return exportView_.get(); }
    platform::SavePanel* savePanel() const { return savePanel_; }

    platform::TableView* transactionsTableView = nullptr;
    QLabel* noOfRowsText = nullptr;
    QLabel* transTotalDebit = nullptr;
    QLabel* transTotalCredit = nullptr;
    QLabel* totalsLabel = nullptr;
    QLabel* message = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;
    QCheckBox* exportTotals = nullptr;

    // Reads the lines of the account (and, recursively, of its subAccounts)
    // on the queue, with one statement per few hundred accounts, sorted by
    // date, and shows them with their count and totals. The lines shown go
    // at once, and count and totals stay blank until the new lines stand:
    // no line or total of another account stands meanwhile. A failed read
    // leaves the pane so and shows the error.
    void displayTransactionsForAccount(const Record& account, bool recursivelyForChildren);
    // Reads asked for whose lines have not been shown or dropped yet.
    int pendingReads() const { return reads_.pendingRequests(); }
    // Waits for the read under way; no lines are shown from then on.
    void stop() { reads_.stop(); }
    // Empties the pane: no lines, 0 rows, zero totals.
    void clear();
    void redisplayNoOfRowsText();
    void displayTransactionsTotals();

    // --- Table ---------------------------------------------------------------
    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    // Sorts by the table's descriptors; the selected line stays selected.
    void sortDescriptorsDidChange(platform::TableView* tableView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    // Opens the selected line's voucher.
    void handleDoubleClick();

    // --- Print and export ------------------------------------------------------
    QString printTitle() const;
    ColumnTexts totalLabel() const;
    ColumnTexts totalColumns() const;
    void printList(QWidget* window);
    void exportList(QWidget* window);
    void selectExportFormat();
    void savePanelDidEnd(int returnCode);

private:
    // What one read found: the lines, or none and the error.
    struct Reading {
        std::optional<Array> lines;
        QString error;
    };
    void showReading(const Reading& reading);
    void showLines(const Array& lines);
    // No lines, and neither count nor totals.
    void blank();

    Array transactions_;
    QString transParentAccount_;
    LedgerLines::Filter filter_;
    std::shared_ptr<RVDecimalNumberFormatter> amountFormatter_;
    QStringList missingOutlets_;
    QPointer<QWidget> window_;
    QPointer<platform::TableView> tableGuard_;
    std::unique_ptr<PrintHandler> printHandler_;
    std::unique_ptr<ExportTableView> exportView_;
    platform::SavePanel* savePanel_ = nullptr;
    platform::RequestQueue reads_;
};
