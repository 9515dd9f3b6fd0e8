#pragma once

#include "accounts/AccountPickerHost.h"
#include "accounts/StatementOfAccount.h"
#include "datakit/RVDecimalNumberFormatter.h"
#include "platform/core/Notification.h"
#include "platform/ui/OutlineViewDataSource.h"
#include "platform/ui/OutlineViewDelegate.h"
#include "platform/ui/WindowController.h"
#include "printing/ColumnTexts.h"

#include <QDate>

#include <memory>

class DebtorsCreditorsDataSource;
class SOAExportTableView;
class SOAPrintHandler;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace platform {
class OutlineView;
class SavePanel;
}

// The statement of one debtor or creditor account in one currency as at a
// date: its open items with their payments (child rows on expansion), the
// totals, the ageing of the amounts due, the address block; print and
// export with address and ageing; kept current by voucher, payment-link and
// account notifications. Opened by the menu it shows its account sheet
// first (a debtors-and-creditors picker, the currencies, the as-at date).
//
// A failed read shows an alert on the window and leaves the statement as it
// was: an item never goes because a query failed.
class StatementOfAcctController : public platform::WindowController,
                                  public platform::OutlineViewDataSource,
                                  public platform::OutlineViewDelegate,
                                  public AccountPickerHost {
    Q_OBJECT

public:
    static inline const QString windowNibName = QStringLiteral("StatementOfAcct");

    // A subclass made from another window file passes its name.
    explicit StatementOfAcctController(const QString& nibName = windowNibName);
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
    void setAcctSheetIsFirstLoaded(bool first) { acctSheetIsFirstLoaded_ = first; }

    virtual QString windowTitle() const;
    void setAsAtDateForYear(int year, int month);

    platform::OutlineView* tableListView = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* acctAddress = nullptr;
    QLabel* noOfRowsText = nullptr;
    QLabel* ttlAmt = nullptr;
    QLabel* ttlAmtTax = nullptr;
    QLabel* ttlAmtNet = nullptr;
    QLabel* ttlAmtNetDue = nullptr;
    QLabel* agCurrent = nullptr;
    QLabel* agExceed30 = nullptr;
    QLabel* agExceed60 = nullptr;
    QLabel* agExceed90 = nullptr;
    QLabel* agExceed120 = nullptr;
    QLabel* agExceed180 = nullptr;
    QLabel* agExceed360 = nullptr;
    QLabel* agTotalDue = nullptr;
    QAbstractButton* btnExpandAll = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;
    QCheckBox* exportAddress = nullptr;
    QCheckBox* exportTotals = nullptr;
    QWidget* acctFilterSheet = nullptr;
    QLineEdit* acctSheetAcctCode = nullptr;
    QComboBox* acctSheetCurrency = nullptr;
    QDateEdit* acctSheetAsAtDate = nullptr;
    QLabel* acctSheetMessage = nullptr;
    QAbstractButton* btnAcctSheetOK = nullptr;
    platform::OutlineView* acctSheetOutlineView = nullptr;
    DebtorsCreditorsDataSource* picker() const { return picker_; }
    std::shared_ptr<RVDecimalNumberFormatter> currencyFormatter() const { return currencyFormatter_; }

    // --- Statement -------------------------------------------------------------
    // Reads the statement again; false (and an alert) when a read failed.
    virtual bool loadRecords();
    void redisplayTotals();
    void setAgingViewData(const QList<Record>& agingTotals);
    virtual void redisplayNoOfRowsText();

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

    // --- Notifications -------------------------------------------------------------
    virtual void handleVoucherSavedNotification(const platform::Notification& notification);
    virtual void handleUpdateVoucherSaved(const Record& voucher);
    virtual void handleVoucherDeletedNotification(const platform::Notification& notification);
    void handlePaymentLinkNotification(const platform::Notification& notification);
    virtual void handleAccountSavedNotification(const platform::Notification& notification);
    void handleAccountAddressSavedNotification(const platform::Notification& notification);
    void handleAccountDeletedNotification(const platform::Notification& notification);

public slots:
    virtual void showAcctSheet();
    void closeAcctSheet();
    virtual void acceptAcctSheet();
    virtual void setAcctSheetButtonStatus();
    virtual void handleDoubleClick();
    void expandOrCollapseAllLevels();
    virtual void printList();
    virtual void exportList();
    void selectExportFormat();

protected:
    void awakeFromNib() override;
    // What every report of this kind has: the busy indicator, the row count,
    // the ageing fields, the export accessory, the sheet's currency, date,
    // message and OK, the observations and the sheet on first showing.
    void awakeReportParts();
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The currencies the sheet offers.
    virtual QString currenciesStatement() const;
    // The message of the alert on a failed read.
    virtual QString readFailureText() const;
    // Fills the sheet's currencies (an empty item first) and selects one; a
    // failed read leaves them and says so in an alert.
    void fillCurrencies(const QString& selected);
    // A voucher's currency joins the sheet's items while the sheet is up.
    void noteSheetCurrency(const Record& voucher);
    bool isSheetUp() const;

    // The open items of the statement's account (all, or one voucher);
    // none and an alert when the read failed.
    std::optional<Array> readOpenItems(const QString& voucherKey = QString());
    void showFailure(const QString& error);
    // Whether a voucher row concerns the statement.
    bool concernsStatement(const Record& voucher) const;
    void sortRecords();
    void redisplayAll();
    // The ageing labels' texts keyed by ageing key, as the fields show them.
    ColumnTexts agingFieldTexts() const;
    QList<QLabel*> agingFields() const;

    QString acctCode_;
    // The address block as read, its lines ended by carriage returns: the
    // print and the export lay out one line per piece, while the window's
    // label shows it with line feeds.
    QString addressBlock_;
    QString currencyCode_;
    QString costCentre1_;
    QDate asAtDate_;
    Array records_;
    bool acctSheetIsFirstLoaded_ = true;
    std::shared_ptr<RVDecimalNumberFormatter> currencyFormatter_;
    platform::SavePanel* savePanel_ = nullptr;

private:
    void showAddress();
    void acceptStatement(const QString& code);

    DebtorsCreditorsDataSource* picker_ = nullptr;
    std::unique_ptr<SOAPrintHandler> printHandler_;
    std::unique_ptr<SOAExportTableView> exportView_;
};
