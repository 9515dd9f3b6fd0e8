#pragma once

#include "accounts/AccountPickerHost.h"
#include "accounts/ArapReportParts.h"
#include "accounts/StatementOfAccount.h"
#include "platform/core/Notification.h"
#include "platform/core/RequestQueue.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/OutlineViewDelegate.h"
#include "platform/ui/WindowController.h"

#include <QDate>

#include <memory>

class DebtorsCreditorsDataSource;
class SOAExportTableView;
class SOAPrintHandler;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace platform {
class OutlineView;
}

// The statement of one debtor or creditor account in one currency as at a
// date: its open items with their payments (child rows on expansion), the
// totals, the ageing of the amounts due, the address block; print and
// export with address and ageing; kept current by voucher, payment-link and
// account notifications. Opened by the menu it shows its account sheet
// first (a debtors-and-creditors picker, the currencies, the as-at date).
// What it shares with the aging report are its parts (ArapReportParts).
//
// The statement is read on the window's queue, with its own modeller and a
// copy of what it is of, while the indicator runs and the window answers;
// only the newest read is shown. A failed read shows an alert on the window
// and leaves the statement as it was: an item never goes because a query
// failed.
class StatementOfAcctController : public platform::WindowController,
                                  public platform::OutlineViewDataSource,
                                  public platform::OutlineViewDelegate,
                                  public AccountPickerHost,
                                  public ArapReportParts::Report {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("StatementOfAcct");

    StatementOfAcctController();
    ~StatementOfAcctController() override;

    // "Statement of Accounts as at <date> (for <code> in <currency>)": the
    // title by which a statement window is found again.
    static QString titleFor(const QString& acctCode, const QString& currencyCode, const QDate& asAtDate);

    QString acctCode() const { return acctCode_; }
    QString currencyCode() const { return currencyCode_; }
    QString costCentre1() const { return costCentre1_; }
    QDate asAtDate() const { return asAtDate_; }
    Array records() const { return records_; }
    // Sets what the statement shows; loadRecords() reads it.
    void setStatement(const QString& acctCode, const QString& currencyCode, const QDate& asAtDate);
    // Whether the account sheet opens once the window is first shown.
    void setAcctSheetIsFirstLoaded(bool first) { parts_.setAcctSheetIsFirstLoaded(first); }

    QString windowTitle() const;

    // The parts shared with the aging report: the sheet's currency and date,
    // the ageing fields, the export accessory, the row count.
    ArapReportParts& parts() { return parts_; }

    platform::OutlineView* tableListView = nullptr;
    QLabel* acctAddress = nullptr;
    QLabel* ttlAmt = nullptr;
    QLabel* ttlAmtTax = nullptr;
    QLabel* ttlAmtNet = nullptr;
    QLabel* ttlAmtNetDue = nullptr;
    QAbstractButton* btnExpandAll = nullptr;
    QCheckBox* exportAddress = nullptr;
    QLineEdit* acctSheetAcctCode = nullptr;
    platform::OutlineView* acctSheetOutlineView = nullptr;
    DebtorsCreditorsDataSource* picker() const { return picker_; }

    // --- Statement -------------------------------------------------------------
    // Reads the statement again on the queue and shows it under its title.
    void loadRecords() override;
    // Reads asked for whose statement has not been shown or dropped yet.
    int pendingComputations() const { return computations_.pendingRequests(); }
    void redisplayTotals();
    void redisplayNoOfRowsText();

    // --- Outline ---------------------------------------------------------------
    int numberOfChildrenOfItem(platform::OutlineView* outlineView, const std::optional<Record>& item) override;
    Record child(platform::OutlineView* outlineView, int index, const std::optional<Record>& item) override;
    bool isItemExpandable(platform::OutlineView* outlineView, const Record& item) override;
    Value objectValueForTableColumn(platform::OutlineView* outlineView, const QString& identifier,
                                    const Record& item) override;
    void sortDescriptorsDidChange(platform::OutlineView* outlineView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    void outlineViewItemDidExpand(platform::OutlineView* outlineView, const Record& item) override;
    void outlineViewItemDidCollapse(platform::OutlineView* outlineView, const Record& item) override;
    void outlineViewSelectionDidChange(platform::OutlineView* outlineView) override;

    // --- Picker host -------------------------------------------------------------
    void handleDoubleClickDebtorsCreditorsDataSource(platform::OutlineView* outlineView) override;

    // --- Notifications (the parts' hooks) ------------------------------------------
    void handleUpdateVoucherSaved(const Record& voucher) override;
    void handleVoucherDeletedNotification(const platform::Notification& notification) override;
    void handleAccountSavedNotification(const platform::Notification& notification) override;
    void handleAccountAddressSavedNotification(const platform::Notification& notification) override;
    void handleAccountDeletedNotification(const platform::Notification& notification) override;

public slots:
    void showAcctSheet() override;
    void closeAcctSheet();
    void acceptAcctSheet();
    void setAcctSheetButtonStatus() override;
    void handleDoubleClick();
    void expandOrCollapseAllLevels();
    void printList();
    void exportList();
    void selectExportFormat();

protected:
    void awakeFromNib() override;
    void windowWillClose() override;

private:
    // What one read of a statement found: the address block and the items,
    // or the error.
    struct Reading {
        std::optional<QString> address;
        std::optional<Array> items;
        QString error;
    };
    // The statement's account, currency, cost centre and date; one voucher
    // only when set.
    StatementOfAccount::Query query(const QString& voucherKey = QString()) const;
    // On the thread it is called on, with a modeller of that thread.
    static Reading read(const StatementOfAccount::Query& query);
    // Reads the statement of the query on the queue: title, address and
    // items change together once read, or not at all.
    void load(const StatementOfAccount::Query& query);
    // A change to the book heard while a load is under way loads again, as
    // that load may have read the book before the change; true when it did.
    bool reloadWhileLoading();
    void showStatement(const StatementOfAccount::Query& query, const QString& address, const Array& items);
    // The open items of the statement's account (all, or one voucher);
    // none and an alert when the read failed.
    std::optional<Array> readOpenItems(const QString& voucherKey = QString());
    // Whether a voucher row concerns the statement.
    bool concernsStatement(const Record& voucher) const;
    void sortRecords();
    void redisplayAll();
    // The address block as read; none and an alert when the read failed.
    std::optional<QString> readAddress();
    void setAddress(const QString& block);
    void showAddress();
    void acceptStatement(const QString& code);

    ArapReportParts parts_;
    QString acctCode_;
    // The address block as read, its lines ended by carriage returns: the
    // print and the export lay out one line per piece, while the window's
    // label shows it with line feeds.
    QString addressBlock_;
    QString currencyCode_;
    QString costCentre1_;
    QDate asAtDate_;
    Array records_;
    DebtorsCreditorsDataSource* picker_ = nullptr;
    std::unique_ptr<SOAPrintHandler> printHandler_;
    std::unique_ptr<SOAExportTableView> exportView_;
    platform::RequestQueue computations_;
    // The query of the newest load.
    StatementOfAccount::Query asked_;
};
