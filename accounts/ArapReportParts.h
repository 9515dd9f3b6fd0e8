#pragma once

#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"
#include "printing/ColumnTexts.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QAbstractButton;
class QProgressBar;

namespace platform {
class SavePanel;
class WindowController;
} // namespace platform

// What a report of the open debtor and creditor items in one currency as at
// a date has, whoever lays out its rows (the statement of account, the aging
// report): the busy indicator, the row count, the eight ageing fields, the
// export accessory, the as-at sheet's currency, date, message and OK, the
// amounts' currency format, the book's changes observed and the sheet brought
// up when the window first shows. The report's window controller holds the
// parts and answers their hooks (Report).
//
// A failed read shows an alert on the window; the caller keeps what it had.
class ArapReportParts : public QObject {
    Q_OBJECT

public:
    // The report's side. The parts call every hook on the main thread: from
    // a notification (background work posts through the main thread), a
    // control of the sheet or the window's first showing.
    class Report {
    public:
        virtual ~Report() = default;
        // The window first showed (unless the report was opened loaded).
        virtual void showAcctSheet() = 0;
        // The sheet's currency changed.
        virtual void setAcctSheetButtonStatus() = 0;
        // Reads the report again (on the report's queue): the book answers
        // again after figures were shown while it did not.
        virtual void loadRecords() = 0;
        // A voucher saved, once as it was before the save (when stored
        // before) and once as written.
        virtual void handleUpdateVoucherSaved(const Record& voucher) = 0;
        virtual void handleVoucherDeletedNotification(const platform::Notification& notification) = 0;
        virtual void handleAccountSavedNotification(const platform::Notification& notification) = 0;
        virtual void handleAccountAddressSavedNotification(const platform::Notification&) {}
        virtual void handleAccountDeletedNotification(const platform::Notification&) {}
    };

    // What a report is of until its sheet is accepted: the company's base
    // currency, and the last day of the report period's last month (today
    // while that month is unset).
    static QString baseCurrencyCode();
    static QDate periodAsAtDate();

    // `currenciesStatement` reads the currencies the sheet offers (as
    // `vouCurrencyCode`); `readFailureText` is the message of a failed
    // read's alert.
    ArapReportParts(platform::WindowController& window, Report& report, QString currenciesStatement,
                    QString readFailureText);
    ~ArapReportParts() override;

    // Once the window is loaded: the outlets, the observations and the
    // watch for the window's first showing.
    void awakeFromNib();
    // The window closes: no more notifications.
    void stopObserving();

    // Whether the sheet comes up when the window first shows (it does
    // unless told otherwise before the window loads).
    void setAcctSheetIsFirstLoaded(bool first) { acctSheetIsFirstLoaded_ = first; }
    std::shared_ptr<RVDecimalNumberFormatter> currencyFormatter() const { return currencyFormatter_; }

    // --- The sheet ----------------------------------------------------------
    bool isSheetUp() const;
    // Fills the currencies (an empty item first) and the date, clears the
    // message and brings the sheet up on the window.
    void showAcctSheet(const QString& currencyCode, const QDate& asAtDate);
    void closeAcctSheet();
    // Fills the sheet's currencies (an empty item first) and selects one; a
    // failed read leaves them and says so in an alert.
    void fillCurrencies(const QString& selected);
    // A voucher's currency joins the sheet's items while the sheet is up.
    void noteSheetCurrency(const Record& voucher);

    // --- The report ---------------------------------------------------------
    // The alert of a failed read, on the window.
    void showFailure(const QString& error);
    // "%d rows displayed". While the book does not answer, the line says
    // instead that the figures shown are not current, until the report has
    // read them again.
    void showRowCount(int rows);
    // The ageing fields: the sums of the ageing records' buckets.
    void setAgingViewData(const QList<Record>& agingTotals);
    // The ageing fields' texts keyed by ageing key, as the fields show them.
    ColumnTexts agingFieldTexts() const;
    // A new export panel with the accessory, titled `title`; the previous
    // one goes.
    platform::SavePanel* exportPanel(const QString& title);
    // The export format chosen: the panel's file types follow.
    void selectExportFormat();

    QProgressBar* progress = nullptr;
    QLabel* noOfRowsText = nullptr;
    QLabel* agCurrent = nullptr;
    QLabel* agExceed30 = nullptr;
    QLabel* agExceed60 = nullptr;
    QLabel* agExceed90 = nullptr;
    QLabel* agExceed120 = nullptr;
    QLabel* agExceed180 = nullptr;
    QLabel* agExceed360 = nullptr;
    QLabel* agTotalDue = nullptr;
    QWidget* exportParamView = nullptr;
    QComboBox* exportFormat = nullptr;
    QCheckBox* exportFieldNames = nullptr;
    QCheckBox* exportTotals = nullptr;
    QWidget* acctFilterSheet = nullptr;
    QComboBox* acctSheetCurrency = nullptr;
    QDateEdit* acctSheetAsAtDate = nullptr;
    QLabel* acctSheetMessage = nullptr;
    QAbstractButton* btnAcctSheetOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void observeNotifications();
    void handleVoucherSavedNotification(const platform::Notification& notification);
    void handlePaymentLinkNotification(const platform::Notification& notification);
    void followBookReachability();
    QList<QLabel*> agingFields() const;

    platform::WindowController& window_;
    Report& report_;
    const QString currenciesStatement_;
    const QString readFailureText_;
    bool acctSheetIsFirstLoaded_ = true;
    bool figuresShown_ = false;
    bool figuresNotCurrent_ = false;
    std::shared_ptr<RVDecimalNumberFormatter> currencyFormatter_;
    platform::SavePanel* savePanel_ = nullptr;
};
