/*
 * Runs the financial-periods tab: it finds its controls by name in the tab, the window and the
 * sheet, and serves as the table's data source and delegate over `records_`. `getLogRecords`
 * builds the month list from `act_log`, the company's financial-year start and the newest voucher
 * month, and the selected row decides through `setButtonStatus` which single button is enabled. A
 * button opens the sheet on the selected month. Its OK checks the year and month and queues
 * `performJob` on a one-at-a-time queue; the job calls UtilityJobs, then on the main thread shows
 * the outcome and rereads the list with that month selected. A `periodSaved` notification also
 * rereads the list, keeping the selection and the shown sort order.
 */
#include "vouchers/StatusListController.h"

#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/SettingKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/DateValueFormatter.h"
#include "platform/ui/OutletResolver.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "vouchers/UtilityJobs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <map>

using platform::SortDescriptor;
using platform::TableView;

namespace {

// These names are both the `act_log` column names in each row record and the table column
// identifiers asked for in `objectValueForTableColumn`.
const QString logYearKey = QStringLiteral("logYear");
const QString logMonthKey = QStringLiteral("logMonth");
const QString logStatusKey = QStringLiteral("logStatus");
const QString logUserKey = QStringLiteral("logUser");
const QString logDateKey = QStringLiteral("logDate");

// A month as the six-digit number yyyymm, by which months compare.
qint64 monthNumber(const StatusListController::Month& month)
{
    // For example {2024, 3} gives 202403; for months 1 to 12, ordering by this number matches
    // ordering by year and then month.
    return month.year * 100 + month.month;
}

StatusListController::Month monthOfNumber(qint64 number)
{
    // This is the inverse of `monthNumber`: 202408 gives {2024, 8}.
    return {number / 100, number % 100};
}

StatusListController::Month monthOfRow(const Record& row)
{
    return {row.objectForKey(logYearKey).toInteger(), row.objectForKey(logMonthKey).toInteger()};
}

StatusListController::Month previousMonth(const StatusListController::Month& month)
{
    // January wraps to December of the year before, so {2024, 1} gives {2023, 12}; a month of 0 or
    // less wraps the same way.
    return month.month <= 1 ? StatusListController::Month{month.year - 1, 12}
                            : StatusListController::Month{month.year, month.month - 1};
}

Record emptyMonthRow(const StatusListController::Month& month)
{
    // The empty status makes `setButtonStatus` treat a month that was never logged as open.
    return Record{{logYearKey, month.year},
                  {logMonthKey, month.month},
                  {logStatusKey, QString()},
                  {logUserKey, QString()},
                  {logDateKey, QString()}};
}

qint64 companyNumber(const QString& key)
{
    OpenBook* book = OpenBook::shared();
    const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
    // This gives 0 when no book is open, the book has no root record or the key is missing, and
    // callers take 0 as unset.
    return company ? company->objectForKey(key).toInteger() : 0;
}

// A number text of exactly `digits` digits within [minimum, maximum].
std::optional<qint64> numberIn(const QString& text, int digits, qint64 minimum, qint64 maximum)
{
    // The pattern admits only ASCII digits, so signs, spaces inside the text and decimal points
    // are all rejected.
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    const QString trimmed = text.trimmed();
    // A `digits` of 0 accepts any length. For example "2024 " trims to "2024" and passes as a
    // year, "024" fails, and "03" passes as month 3.
    if (!allDigits.match(trimmed).hasMatch() || (digits > 0 && trimmed.size() != digits))
        return std::nullopt;
    const qint64 number = trimmed.toLongLong();
    // `toLongLong` gives 0 for a digit string too long to fit, and 0 falls below the minimum of 1
    // that both callers pass.
    if (number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

QString sheetTitleFor(StatusListController::Action action)
{
    switch (action) {
    case StatusListController::Action::CloseAccount:
        return L("Close Account");
    case StatusListController::Action::CloseFinancialYear:
        return L("Close Financial Year");
    case StatusListController::Action::ReOpenAccount:
        return L("Re-open Account");
    case StatusListController::Action::None:
        // `None` gives an empty title.
        break;
    }
    return {};
}

} // namespace

// The tab's controls are looked for in the tab, the sheet's in the sheet:
// other tabs of the window have a row count and a message line of the same
// names.
StatusListController::StatusListController(QWidget* pane, QObject* parent)
    : QObject(parent), prefsWindow(pane->window()), windowGuard_(pane->window()),
      queue_(std::make_unique<platform::OperationQueue>())
{
    // A limit of one runs the queued period jobs strictly one after another.
    queue_->setMaxConcurrentOperationCount(1);
    platform::OutletResolver resolver(this, pane, QStringLiteral("Financial Periods"));
    tableListView = resolver.outlet<TableView>(QStringLiteral("tableListView"));
    noOfRowsText = resolver.outlet<QLabel>(QStringLiteral("noOfRowsText"));
    message = resolver.outlet<QLabel>(QStringLiteral("message"));
    btnCloseAccount = resolver.outlet<QPushButton>(QStringLiteral("btnCloseAccount"));
    btnReopenAccount = resolver.outlet<QPushButton>(QStringLiteral("btnReopenAccount"));
    btnCloseFinYear = resolver.outlet<QPushButton>(QStringLiteral("btnCloseFinYear"));
    missingOutlets_ = resolver.missingOutlets();
    // The sheet window is looked up in the whole preferences window, and the sheet's own controls
    // are then looked up inside it.
    platform::OutletResolver window(this, prefsWindow, QStringLiteral("Financial Periods"));
    periodSheetWindow = window.outlet<QWidget>(QStringLiteral("periodSheetWindow"));
    missingOutlets_ += window.missingOutlets();
    platform::OutletResolver sheet(this, periodSheetWindow, QStringLiteral("Financial Periods sheet"));
    periodSheetTitle = sheet.outlet<QLabel>(QStringLiteral("periodSheetTitle"));
    periodSheetYear = sheet.outlet<QLineEdit>(QStringLiteral("periodSheetYear"));
    periodSheetMonth = sheet.outlet<QLineEdit>(QStringLiteral("periodSheetMonth"));
    periodSheetMessage = sheet.outlet<QLabel>(QStringLiteral("periodSheetMessage"));
    QPushButton* sheetOK = sheet.outlet<QPushButton>(QStringLiteral("btnPeriodSheetOK"));
    QPushButton* sheetCancel = sheet.outlet<QPushButton>(QStringLiteral("btnPeriodSheetCancel"));
    missingOutlets_ += sheet.missingOutlets();
    // The tab's controls carry no "action" property: the preferences window's
    // controller wires those of its whole window to itself. They are wired here.
    for (QPushButton* button : {btnCloseAccount, btnReopenAccount, btnCloseFinYear})
        if (button)
            connect(button, &QPushButton::clicked, this, [this, button] { showPeriodSheet(button); });
    if (sheetOK)
        connect(sheetOK, &QPushButton::clicked, this, &StatusListController::performPeriodSheetButtonAction);
    if (sheetCancel)
        connect(sheetCancel, &QPushButton::clicked, this, &StatusListController::closePeriodSheet);

    if (tableListView) {
        // The `logDate` column is shown with the book's locale time formatter.
        tableListView->setFormatter(logDateKey, std::make_shared<platform::DateValueFormatter>(
                                                    std::make_shared<platform::DateFormatter>(
                                                        OpenBook::localeTimeFormatter())));
        // The table is attached only after all outlets are resolved, because its callbacks read
        // `records_` and the buttons.
        tableListView->setDataSource(this);
        tableListView->setDelegate(this);
    }
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VoucherNotifications::periodSaved,
        [this](const platform::Notification&) { handlePeriodSavedNotification(); });
}

StatusListController::~StatusListController()
{
    // The observer is removed first, so no notification handler runs during teardown.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // This is set before the queue is waited on, so main-thread work posted by the finishing job
    // finds it set and does nothing.
    closing_ = true;
    // Drops the jobs still waiting and waits for the one running.
    queue_.reset();
    // A window that outlives the tab must not ask it for rows any more.
    if (windowGuard_ && tableListView) {
        // `windowGuard_` is a QPointer and becomes null once the window is destroyed; then the
        // table is not touched.
        tableListView->setDataSource(nullptr);
        tableListView->setDelegate(nullptr);
    }
}

// 1. The log rows, newest first.
// 2. The first month: the financial year's start, this year and month standing in for empty values.
// 3. The last month: the newest of this month, the newest log row and the newest voucher month.
// 4. One row per month from the last back to the first.
std::optional<Array> StatusListController::getLogRecords(QString* error)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        // When no book connection exists, the caller gets `unreachableText` as the error.
        if (error)
            *error = OpenBook::unreachableText();
        return std::nullopt;
    }
    // Rows come newest first, so the first row is the newest logged month.
    const std::optional<Array> logRows =
        modeller->lookup(QStringLiteral("SELECT * FROM act_log ORDER BY `logYear` DESC, `logMonth` DESC"), error);
    if (!logRows)
        return std::nullopt;
    const std::optional<Array> newestVoucher =
        modeller->lookup(QStringLiteral("SELECT max(`vouYearMonth`) AS `consYearMonth` FROM act_vouchers"), error);
    if (!newestVoucher)
        return std::nullopt;

    const QDate today = OpenBook::today();
    const Month current{today.year(), today.month()};
    const qint64 startYear = companyNumber(CompanyKeys::comFYStartYear);
    const qint64 startMonth = companyNumber(CompanyKeys::comFYStartMonth);
    // For example, with the start year at 0, the start month at 4 and today in June 2024, the
    // first month is {2024, 4}.
    const Month first{startYear > 0 ? startYear : current.year, startMonth > 0 ? startMonth : current.month};

    qint64 last = monthNumber(current);
    if (!logRows->isEmpty())
        last = std::max(last, monthNumber(monthOfRow(logRows->recordAt(0))));
    if (!newestVoucher->isEmpty()) {
        // NULL without vouchers: no month.
        const Value newest = newestVoucher->recordAt(0).objectForKey(QStringLiteral("consYearMonth"));
        // Only the first six characters count. A NULL maximum becomes an empty text, which reads
        // as 0 and never raises `last`. For example: today 202406, newest log 202407, newest
        // voucher "202408" gives 202408.
        last = std::max(last, newest.toString().left(6).toLongLong());
    }

    std::map<qint64, Record> logByMonth;
    for (const Value& row : *logRows)
        logByMonth.try_emplace(monthNumber(monthOfRow(row.record())), row.record());
    Array months;
    // The walk runs from `last` down to `first` inclusive, so {2024, 4} to 202406 gives 202406,
    // 202405, 202404. A first month later than the last gives an empty list.
    for (Month month = monthOfNumber(last); monthNumber(month) >= monthNumber(first); month = previousMonth(month)) {
        const auto logged = logByMonth.find(monthNumber(month));
        months.append(logged != logByMonth.end() ? logged->second : emptyMonthRow(month));
    }
    return months;
}

void StatusListController::readRecords()
{
    QString error;
    const std::optional<Array> months = getLogRecords(&error);
    // A failed read leaves an empty list, and the error is shown only when the message outlet
    // exists.
    records_ = months.value_or(Array());
    if (!months && message)
        message->setText(error);
}

// 1. The list read anew; without a month to select the message line is cleared.
// 2. The month to select: the one given, else the stored report period's last month.
// 3. That month selected when the list has it; then the row count and the buttons.
void StatusListController::showLogRecords(const std::optional<Month>& selected)
{
    // The message is cleared only when no month is given, so the result text `performJob` sets
    // just before calling this stays visible.
    if (!selected && message)
        message->clear();
    readRecords();
    tableListView->reloadData();
    // With an empty list nothing is selected, and `setButtonStatus` leaves all three buttons
    // disabled.
    if (records_.isEmpty()) {
        redisplayNoOfRowsText();
        setButtonStatus();
        return;
    }
    Month month;
    if (selected) {
        month = *selected;
    } else {
        const platform::UserDefaults& settings = platform::UserDefaults::standard();
        const QDate today = OpenBook::today();
        const QVariant year = settings.storedObjectForKey(SettingKeys::toYear);
        const QVariant monthText = settings.storedObjectForKey(SettingKeys::toMonth);
        // Stored values are read as text. One that does not parse becomes 0, no row matches, and
        // nothing new is selected.
        month = {year.isValid() ? year.toString().toLongLong() : today.year(),
                 monthText.isValid() ? monthText.toString().toLongLong() : today.month()};
    }
    selectMonth(month);
    redisplayNoOfRowsText();
    setButtonStatus();
}

void StatusListController::selectMonth(const Month& month)
{
    // This is a linear scan; the first row whose year and month match is selected and scrolled
    // into view, and a month not in the list changes nothing.
    for (int row = 0; row < records_.count(); ++row)
        if (monthOfRow(records_.recordAt(row)) == month) {
            tableListView->selectRowIndexes({row}, false);
            tableListView->scrollRowToVisible(row);
            return;
        }
}

std::optional<StatusListController::Month> StatusListController::selectedMonth() const
{
    const int row = tableListView->selectedRow();
    // The range check also covers a selection index left over from an older, longer list.
    if (row < 0 || row >= records_.count())
        return std::nullopt;
    return monthOfRow(records_.recordAt(row));
}

void StatusListController::redisplayNoOfRowsText()
{
    noOfRowsText->setText(platform::format(L("%d rows displayed"), {records_.count()}));
}

void StatusListController::setButtonStatus()
{
    // All three are disabled first, so at most one is enabled afterwards; any status other than
    // closed, empty or re-opened leaves all disabled.
    for (QPushButton* button : {btnCloseAccount, btnReopenAccount, btnCloseFinYear})
        button->setEnabled(false);
    const int row = tableListView->selectedRow();
    if (row < 0 || row >= records_.count())
        return;
    const Record selected = records_.recordAt(row);
    const QString status = selected.objectForKey(logStatusKey).toString();
    if (status == UtilityJobs::closedStatus) {
        btnReopenAccount->setEnabled(true);
    } else if (status.isEmpty() || status == UtilityJobs::reOpenedStatus) {
        // A closing month outside 1 to 12, including 0 when unset, never counts as a year end
        // here.
        const bool yearEnd = UtilityJobs::endsFinancialYear(monthOfRow(selected).month,
                                                            companyNumber(CompanyKeys::comFYClosingMonth));
        (yearEnd ? btnCloseFinYear : btnCloseAccount)->setEnabled(true);
    }
}

void StatusListController::showPeriodSheet(QObject* sender)
{
    const std::optional<Month> month = selectedMonth();
    // Without a selected row the sheet does not open.
    if (!month)
        return;
    // The sender is matched against the three buttons; any other sender gives `None`, an empty
    // title and, once confirmed, a job that only rereads the list.
    sheetAction_ = sender == btnCloseAccount    ? Action::CloseAccount
                   : sender == btnReopenAccount ? Action::ReOpenAccount
                   : sender == btnCloseFinYear  ? Action::CloseFinancialYear
                                                : Action::None;
    const QString title = sheetTitleFor(sheetAction_);
    message->clear();
    periodSheetMessage->clear();
    periodSheetWindow->setWindowTitle(title);
    periodSheetTitle->setText(title);
    // The fields are prefilled with the selected month and may be edited before confirming.
    periodSheetYear->setText(QString::number(month->year));
    periodSheetMonth->setText(QString::number(month->month));
    platform::Sheet::begin(periodSheetWindow, prefsWindow);
}

void StatusListController::closePeriodSheet()
{
    platform::Sheet::end(periodSheetWindow);
}

// Everything the job needs is taken here, on the main thread, as values.
void StatusListController::performPeriodSheetButtonAction()
{
    // Years need exactly four digits, so "0001" passes as 1 but "1" fails; months take any number
    // of digits from 1 to 12.
    const std::optional<qint64> year = numberIn(periodSheetYear->text(), 4, 1, 9999);
    const std::optional<qint64> month = numberIn(periodSheetMonth->text(), 0, 1, 12);
    if (!year || !month) {
        // On bad input the sheet stays open and shows the hint.
        periodSheetMessage->setText(L("Please enter a four-digit year and a month from 1 to 12."));
        return;
    }
    // The action is copied now, because `sheetAction_` changes when the sheet is opened again
    // before the job runs.
    const Action action = sheetAction_;
    const Month chosen{*year, *month};
    const QString user = platform::UserDefaults::standard().stringForKey(SettingKeys::databaseUserName);
    closePeriodSheet();
    // The job captures `this`. The destructor resets the queue before the members go, so a job
    // still waiting never runs on a destroyed tab.
    queue_->addOperation([this, action, chosen, user] { performJob(action, chosen, user); });
}

// On the queue's thread: reads no widget and touches the tab only through the
// main thread, and not at all once the tab is going.
void StatusListController::performJob(Action action, Month month, const QString& user)
{
    const auto onMainThread = [this](const std::function<void()>& work) {
        platform::MainThread::run([this, &work] {
            // `closing_` is read on the main thread at the moment the work runs, not when it is
            // posted.
            if (!closing_)
                work();
        });
    };
    QString running;
    QString completed;
    switch (action) {
    case Action::CloseAccount:
        running = L("Closing Accounts...");
        completed = L("Account closing completed.");
        break;
    case Action::CloseFinancialYear:
        running = L("Closing Financial Year...");
        completed = L("Account closing completed.");
        break;
    case Action::ReOpenAccount:
        running = L("Re-opening Accounts...");
        completed = L("Account re-opening completed.");
        break;
    // `None` leaves both texts empty.
    case Action::None:
        break;
    }
    QString error;
    bool done = true;
    // `None` calls no engine; `done` stays true and only the list is reread.
    if (action != Action::None) {
        onMainThread([this, &running] { message->setText(running); });
        // Both close actions go to `closeAccountForYear`, which itself replaces the
        // retained-earnings vouchers when the month ends the financial year.
        done = action == Action::ReOpenAccount
                   ? UtilityJobs::reOpenAccountForYear(month.year, month.month, user, &error)
                   : UtilityJobs::closeAccountForYear(month.year, month.month, user, &error);
    }
    onMainThread([this, action, done, &completed, &error, month] {
        if (action != Action::None)
            message->setText(done ? completed : error);
        // Passing the job's month keeps the message just set and selects the month the job worked
        // on.
        showLogRecords(month);
    });
}

int StatusListController::pendingJobs() const
{
    // This counts the operations still held by the queue, the running one included.
    return queue_->operationCount();
}

void StatusListController::waitUntilJobsAreFinished()
{
    // This blocks the caller until the queue is empty.
    queue_->waitUntilAllOperationsAreFinished();
}

// The selected month stays selected in the list read anew, sorted as shown.
void StatusListController::handlePeriodSavedNotification()
{
    QList<SortDescriptor> order = tableListView->sortDescriptors();
    // With no sort chosen, the list is sorted year and month descending, which is the order
    // `getLogRecords` returns.
    if (order.isEmpty())
        order = {{logYearKey, false}, {logMonthKey, false}};
    // This is read before `readRecords`, because `selectedMonth` indexes into the old `records_`.
    const std::optional<Month> selected = selectedMonth();
    readRecords();
    // Rows come back newest first, so they are sorted again into the order the user has chosen.
    SortDescriptor::sortArray(records_, order);
    tableListView->reloadData();
    if (selected)
        selectMonth(*selected);
    redisplayNoOfRowsText();
    setButtonStatus();
}

int StatusListController::numberOfRowsInTableView(TableView*)
{
    return records_.count();
}

Value StatusListController::objectValueForTableColumn(TableView*, const QString& identifier, int row)
{
    // Rows out of range give an empty value.
    if (row < 0 || row >= records_.count())
        return {};
    const Value value = records_.recordAt(row).objectForKey(identifier);
    if (identifier == logStatusKey && !value.toString().isEmpty())
        return L(value.toString().toUtf8().constData());
    // A month never closed has no date; the book keeps that as the distant past.
    if (value.isDate() && isDistantPast(value.date()))
        return QString();
    return value;
}

void StatusListController::sortDescriptorsDidChange(TableView* tableView, const QList<SortDescriptor>&)
{
    // Only the new descriptors on the table are used; the old ones are ignored.
    SortDescriptor::sortArray(records_, tableView->sortDescriptors());
    tableView->reloadData();
}

void StatusListController::tableViewSelectionDidChange(TableView*)
{
    // The buttons follow every selection change.
    setButtonStatus();
}
