#pragma once

#include "accounts/ArapReportParts.h"
#include "accounts/StatementOfAccount.h"
#include "platform/core/RequestQueue.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/WindowController.h"

#include <QDate>

#include <memory>
#include <optional>

class ExportTableView;
class PrintHandler;
class QCheckBox;

namespace platform {
class TableView;
}

// One row per debtor or creditor account with the ageing of its open items
// in one currency as at a date (the eight sums of the statement of account
// and their total), the sums of the buckets over all rows below the table.
// A double-click opens that account's statement for the same currency and
// date, or brings it forward. Prints and exports the table with the bucket
// sums as totals; kept current by voucher, payment-link and account
// notifications, each recomputing only the account concerned.
//
// Opened by the menu it shows its sheet first (currency, as-at date, whether
// accounts without open items get a row) and stays empty until the sheet is
// accepted. The rows come from StatementOfAccount::agingRows (three
// statements however many accounts), so a row always equals the ageing of
// its account's statement. They are read on the report's queue, with its
// own modeller and a copy of the query, while the indicator runs and the
// window answers; the rows, the sums and the title change together once
// read, and only the newest read is shown. A failed read shows an alert and
// changes nothing: the rows, the sums and what the report is of stay as they
// were. What it shares with the statement of account are its parts
// (ArapReportParts).
class AgingReportController : public platform::WindowController,
                              public platform::TableViewDataSource,
                              public ArapReportParts::Report {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("AgingReport");

    AgingReportController();
    ~AgingReportController() override;

    bool shouldIncludeAcctsWithNoTrans() const { return shouldIncludeAcctsWithNoTrans_; }
    void setShouldIncludeAcctsWithNoTrans(bool include) { shouldIncludeAcctsWithNoTrans_ = include; }
    // Sets what the report shows; loadRecords() reads it.
    void setReport(const QString& currencyCode, const QDate& asAtDate, bool includeAcctsWithNoTrans);

    QString currencyCode() const { return currencyCode_; }
    QDate asAtDate() const { return asAtDate_; }
    Array records() const { return records_; }
    QString windowTitle() const;

    // The parts shared with the statement of account: the sheet's currency
    // and date, the ageing fields, the export accessory, the row count.
    ArapReportParts& parts() { return parts_; }

    platform::TableView* tableListView = nullptr;
    QCheckBox* acctSheetIncludeNoTrans = nullptr;

    // Reads every row of the report's currency and date again on the queue.
    void loadRecords() override;
    // Reads asked for whose rows have not been shown or dropped yet.
    int pendingComputations() const { return computations_.pendingRequests(); }
    // The row of one account (none when it gets no row); also none when the
    // read failed, after an alert.
    std::optional<Record> getRecordForAccount(const QString& acctCode);
    void redisplayNoOfRowsText();

    // --- Table ------------------------------------------------------------------
    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void sortDescriptorsDidChange(platform::TableView* tableView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;

    // --- Notifications (the parts' hooks) ----------------------------------------
    void handleUpdateVoucherSaved(const Record& voucher) override;
    void handleVoucherDeletedNotification(const platform::Notification& notification) override;
    void handleAccountSavedNotification(const platform::Notification& notification) override;

public slots:
    void showAcctSheet() override;
    void closeAcctSheet();
    void acceptAcctSheet();
    void setAcctSheetButtonStatus() override;
    void handleDoubleClick();
    void printList();
    void exportList();
    void selectExportFormat();

protected:
    void awakeFromNib() override;
    void windowWillClose() override;

private:
    // What one read of rows found: the rows, or none and the error.
    struct Reading {
        std::optional<Array> rows;
        QString error;
    };
    // The report's currency, cost centre and date; one account only when set.
    StatementOfAccount::AgingQuery query(const QString& acctCode = QString()) const;
    // Reads the rows of the query on the queue; they replace the report's
    // once read.
    void load(const StatementOfAccount::AgingQuery& query);
    static Reading read(const StatementOfAccount::AgingQuery& query);
    // A change to the book heard while a load is under way loads again, as
    // that load may have read the book before the change; true when it did.
    bool reloadWhileLoading();
    void showRows(const StatementOfAccount::AgingQuery& query, const Array& rows);
    // The rows of every candidate, or of one account (none or one row); none
    // and an alert when a read failed.
    std::optional<Array> readRows(const QString& acctCode = QString());
    // The debtor or creditor a voucher concerns, when the report shows its
    // currency and date: empty when none.
    QString accountConcerned(const Record& voucher);
    // The account's row replaced, added or removed after its row was read.
    void replaceRow(const QString& acctCode, const std::optional<Record>& row);
    void removeRow(const QString& acctCode);
    // Sorted as the table asks, else by account code.
    void sortRows();
    void redisplayRows();

    ArapReportParts parts_;
    QString currencyCode_;
    QString costCentre1_;
    QDate asAtDate_;
    Array records_;
    bool shouldIncludeAcctsWithNoTrans_ = false;
    // Set once a load succeeded: until then there are no rows to keep current.
    bool loaded_ = false;
    std::unique_ptr<PrintHandler> printHandler_;
    std::unique_ptr<ExportTableView> exportView_;
    platform::RequestQueue computations_;
    // The query of the newest load: a change to the book heard while it is
    // under way asks for it again, as its read may have gone before.
    StatementOfAccount::AgingQuery asked_;
};
