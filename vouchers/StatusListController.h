#pragma once

#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class OperationQueue;
class TableView;
}

// The accounting-periods tab of the preferences window: lists the months from
// the start of the financial year to the newest month in use, each with its
// `act_log` status, and closes a month, closes a financial year or re-opens a
// month through the period-closing engine (UtilityJobs).
//
// It is no window controller: the preferences window makes it over the tab's
// pane, and it finds its controls there by objectName and wires them (other
// tabs have controls of the same names). The chosen action is confirmed on
// the sheet `periodSheetWindow` of the window, then runs in the background;
// the month list is read again when it ends.
//
// Jobs run one after the other on the tab's own serial queue, so the
// statements of two jobs never interleave. A job takes its action, year,
// month and user as values when it is confirmed and reads no widget; what it
// shows goes through the main thread. A tab that goes while a job runs waits
// for that job (whose transaction commits or rolls back as usual) and drops
// the jobs still waiting; the job's completion then finds the tab gone and
// shows nothing.
class StatusListController : public QObject,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
    Q_OBJECT

public:
    // A month of the list, or one to select.
    struct Month {
        qint64 year = 0;
        qint64 month = 0;
        friend bool operator==(const Month&, const Month&) = default;
    };
    // What the confirming button of the sheet does.
    enum class Action { None, CloseAccount, CloseFinancialYear, ReOpenAccount };

    // `pane` holds the tab's controls; its window (`prefsWindow`) holds and
    // carries the sheet.
    explicit StatusListController(QWidget* pane, QObject* parent = nullptr);
    ~StatusListController() override;

    // The month list: one row per month from the last month back to the first
    // of the financial year, newest first. A month with an `act_log` row is
    // that row as read; any other a new row of `logYear` and `logMonth`
    // (integers) with empty `logStatus`, `logUser` and `logDate`. The first
    // month is the company's financial-year start (this year when its year is
    // empty or 0, this month when its month is), the last the newest of this
    // month, the newest log row and the newest voucher month. None, with
    // *error, when the book cannot be read.
    static std::optional<Array> getLogRecords(QString* error = nullptr);

    // Reads and shows the list. Without a month to select, the message line
    // is cleared and the stored report period's last month (toYear, toMonth;
    // this year or month where unset) is selected.
    void showLogRecords(const std::optional<Month>& selected = std::nullopt);
    void redisplayNoOfRowsText();
    // Enables the one button the selected month allows: "Re-open Account"
    // for a closed month; for an open one (no status, empty or re-opened)
    // "Close Financial Year" when it ends the financial year, else "Close
    // Account"; nothing for any other status or without a selection.
    void setButtonStatus();

    Array records() const { return records_; }
    void setRecords(const Array& records) { records_ = records; }
    // The action the sheet confirms: that of the button that opened it.
    Action sheetAction() const { return sheetAction_; }
    // Jobs confirmed and not yet ended.
    int pendingJobs() const;
    // Returns once every job confirmed so far has ended and shown its result.
    void waitUntilJobsAreFinished();

    // Outlets.
    QWidget* prefsWindow = nullptr;
    platform::TableView* tableListView = nullptr;
    QLabel* noOfRowsText = nullptr;
    QLabel* message = nullptr;
    QPushButton* btnCloseAccount = nullptr;
    QPushButton* btnReopenAccount = nullptr;
    QPushButton* btnCloseFinYear = nullptr;
    QWidget* periodSheetWindow = nullptr;
    QLabel* periodSheetTitle = nullptr;
    QLineEdit* periodSheetYear = nullptr;
    QLineEdit* periodSheetMonth = nullptr;
    QLabel* periodSheetMessage = nullptr;

    // "name" of every outlet the tab or the sheet lacks (as
    // OutletResolver::missingOutlets()).
    QStringList missingOutlets() const { return missingOutlets_; }

    // Table data source and delegate.
    int numberOfRowsInTableView(platform::TableView* tableView) override;
    Value objectValueForTableColumn(platform::TableView* tableView, const QString& identifier, int row) override;
    void sortDescriptorsDidChange(platform::TableView* tableView,
                                  const QList<platform::SortDescriptor>& oldDescriptors) override;
    void tableViewSelectionDidChange(platform::TableView* tableView) override;

public slots:
    // Action of the three buttons: opens the sheet on the selected month.
    void showPeriodSheet(QObject* sender);
    // The sheet's cancelling action.
    void closePeriodSheet();
    // The sheet's confirming action: checks the year and month, ends the
    // sheet and queues the job.
    void performPeriodSheetButtonAction();

private:
    void handlePeriodSavedNotification();
    // Runs on the queue: the engine call, then its result shown.
    void performJob(Action action, Month month, const QString& user);
    void selectMonth(const Month& month);
    std::optional<Month> selectedMonth() const;
    // Main thread: the list read anew into records_, or an empty list with
    // the error in the message line.
    void readRecords();

    Array records_;
    QPointer<QWidget> windowGuard_;
    Action sheetAction_ = Action::None;
    std::unique_ptr<platform::OperationQueue> queue_;
    // Set once the tab is going: a job's completion then shows nothing.
    bool closing_ = false;
    QStringList missingOutlets_;
};
