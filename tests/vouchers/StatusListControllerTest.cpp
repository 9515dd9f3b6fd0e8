// The accounting-periods tab: the month list on every back end, the button
// each month offers, the month selected, and closing and re-opening months
// through the tab's own widgets in the preferences window, with jobs that
// run one after the other, take their month when confirmed, show the
// engine's failures and survive the window closing under them; closing a
// financial year on every back end.

#include "vouchers/StatusListController.h"

#include "ClosingSupport.h"
#include "VoucherBook.h"
#include "accounts/BalancesEngine.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/TrialBalanceController.h"
#include "book/SettingKeys.h"
#include "platform/core/MainThread.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"
#include "vouchers/UtilityJobs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

using Month = StatusListController::Month;

// The preferences window as far as the tab needs it.
class PreferencesHost : public platform::WindowController {
public:
    // The string names the window the base controller loads; the tab is not built here but in
    // awakeFromNib, so tab stays null until the window's controls exist.
    PreferencesHost() : WindowController(QStringLiteral("Preferences")) {}
    // Set by awakeFromNib and read by the fixture's SetUp just after showWindow; the tab has no
    // other path into the tests.
    StatusListController* tab = nullptr;

protected:
    // The tab gets the outlet named financialPeriodsTab and this host as its second argument; the
    // window-closing test expects the tab to be gone once the host closes and deferred deletes
    // run.
    void awakeFromNib() override { tab = new StatusListController(outlet(QStringLiteral("financialPeriodsTab")), this); }
};

// "yyyymm status" of each month row, in list order.
QStringList monthTexts(const Array& months)
{
    // Each row becomes year, two-digit month and status, trimmed so an empty status leaves no
    // trailing space: 2024, 3, "" gives "202403" and 2024, 1, "Closed" gives "202401 Closed".
    QStringList texts;
    for (const Value& row : months) {
        const Record month = row.record();
        texts.append(QStringLiteral("%1%2 %3")
                         .arg(month.objectForKey(QStringLiteral("logYear")).toInteger())
                         .arg(month.objectForKey(QStringLiteral("logMonth")).toInteger(), 2, 10, QLatin1Char('0'))
                         .arg(month.objectForKey(QStringLiteral("logStatus")).toString())
                         .trimmed());
    }
    return texts;
}

// Runs on every back end that TestBook lists, adding helpers that write log rows and the company's
// financial-year start straight into the book.
class StatusListMonthsTest : public VoucherBook {
protected:
    // Status is stored as given; an empty QString makes the "prepared" rows that MonthListCase
    // means, with a fixed user so every row has one.
    void addLog(int year, int month, const QString& status)
    {
        book_->insert(QStringLiteral("act_log"),
                      Record{{QStringLiteral("logYear"), year},
                             {QStringLiteral("logMonth"), month},
                             {QStringLiteral("logStatus"), status},
                             {QStringLiteral("logUser"), QStringLiteral("bob")}});
    }
    void setFinancialYearStart(int year, int month)
    {
        // The company record is cloned, changed and written back whole; the tab reads the start
        // only through the root object, so changing it needs setRootObject.
        Record company = launcher_->book().rootObject()->clone();
        company.setObject(year, QStringLiteral("comFYStartYear"));
        company.setObject(month, QStringLiteral("comFYStartMonth"));
        launcher_->book().setRootObject(company);
    }
};

// One scenario for getLogRecords: the year start, the log rows and vouchers to seed, and the
// "yyyymm status" texts expected back, newest first.
struct MonthListCase {
    const char* name;
    int startYear;
    int startMonth;
    std::vector<std::pair<int, int>> closedMonths;   // log rows "Closed"
    std::vector<std::pair<int, int>> preparedMonths; // log rows with an empty status
    std::vector<QDate> voucherDates;
    QStringList expected;
};

// Today is 15 March 2024.
TEST_P(StatusListMonthsTest, ListsTheMonthsOfTheFinancialYearUpToTheNewestInUse)
{
    // Traces with today at March 2024: a start of April 2023 yields the twelve months down to
    // 202304; a May voucher stretches the list to 202405; a May prepared row after an April close
    // does the same; a December 2023 row before a February 2024 start is dropped; a June 2024
    // start is after today, so no months at all; start year 0 falls back to 2024 and start month 0
    // to March.
    const std::vector<MonthListCase> cases{
        {"year begun last April, no log rows", 2023, 4, {}, {}, {},
         {"202403", "202402", "202401", "202312", "202311", "202310", "202309", "202308", "202307", "202306",
          "202305", "202304"}},
        {"a voucher after today", 2024, 1, {}, {}, {QDate(2024, 5, 20)},
         {"202405", "202404", "202403", "202402", "202401"}},
        {"a prepared row after the newest close", 2024, 1, {{2024, 4}}, {{2024, 5}}, {},
         {"202405", "202404 Closed", "202403", "202402", "202401"}},
        {"log rows outside the range", 2024, 2, {{2023, 12}, {2024, 2}}, {}, {},
         {"202403", "202402 Closed"}},
        {"first month after the last", 2024, 6, {}, {}, {}, {}},
        {"empty start year: this year", 0, 2, {}, {}, {}, {"202403", "202402"}},
        {"start month 0: this month", 2024, 0, {}, {}, {}, {"202403"}},
    };
    // Each case empties the log and voucher tables first, so no case sees rows seeded by an
    // earlier one.
    for (const MonthListCase& c : cases) {
        SCOPED_TRACE(c.name);
        book_->execute(QStringLiteral("DELETE FROM act_log"));
        book_->execute(QStringLiteral("DELETE FROM act_vouchers"));
        setFinancialYearStart(c.startYear, c.startMonth);
        for (const auto& [year, month] : c.closedMonths)
            addLog(year, month, QStringLiteral("Closed"));
        for (const auto& [year, month] : c.preparedMonths)
            addLog(year, month, QString());
        for (const QDate& date : c.voucherDates)
            book_->addVoucher(QStringLiteral("GE"), date);
        QString error;
        // A failed read comes back as an empty optional with the reason in error, which the
        // assertion prints.
        const std::optional<Array> months = StatusListController::getLogRecords(&error);
        // ASSERT ends the whole test at the first case whose read fails; later cases then do not
        // run.
        ASSERT_TRUE(months) << error.toStdString();
        EXPECT_EQ(monthTexts(*months), c.expected);
    }
}

TEST_P(StatusListMonthsTest, AMonthWithoutLogRowIsANewRowWithEmptyTexts)
{
    // With a start of March and today in March, exactly one month is listed, and it has no log
    // row.
    setFinancialYearStart(2024, 3);
    const std::optional<Array> months = StatusListController::getLogRecords();
    ASSERT_TRUE(months);
    ASSERT_EQ(months->count(), 1);
    const Record month = months->recordAt(0);
    // A month without a log row still carries every log column in this order; logDate is an empty
    // string rather than absent.
    EXPECT_EQ(month.allKeys(),
              (QStringList{"logYear", "logMonth", "logStatus", "logUser", "logDate"}));
    EXPECT_EQ(month.objectForKey(QStringLiteral("logYear")), Value(2024));
    EXPECT_EQ(month.objectForKey(QStringLiteral("logMonth")), Value(3));
    EXPECT_EQ(month.objectForKey(QStringLiteral("logDate")), Value(QString()));
}

TEST_P(StatusListMonthsTest, AnUnreadableLogIsAFailureNotAListOfOpenMonths)
{
    // With the table gone, the read has to fail and report why, rather than returning an empty
    // list or open months.
    book_->execute(QStringLiteral("DROP TABLE act_log"));
    QString error;
    EXPECT_FALSE(StatusListController::getLogRecords(&error));
    EXPECT_FALSE(error.isEmpty());
}

// The suite runs once per back end returned by databaseTypes, each named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, StatusListMonthsTest,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

// The tab in the preferences window on an SQLite book: months from January
// 2024 (closing month 1: December ends the year), today 15 March 2024, one
// voucher in February and two in March.
class StatusListTabTest : public StatusListMonthsTest {
protected:
    // Adds one voucher in February and two in March, records each log-status notification, then
    // opens the preferences window and takes its tab.
    void SetUp() override
    {
        StatusListMonthsTest::SetUp();
        // If the base fixture skipped the back end or failed, nothing is built, and every tab test
        // stops there.
        if (IsSkipped() || HasFatalFailure())
            return;
        february_ = book_->addVoucher(QStringLiteral("GE"), QDate(2024, 2, 10));
        march_ = book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 5));
        march2_ = book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 6));
        // Each posted log row is kept as "year/month status", with the month not padded and the
        // text trimmed; a row with an empty status shows as "2024/4". The list shows the order in
        // which the jobs wrote the months.
        center().addObserver(this, UtilityJobs::logStatusChangedNotification,
                             [this](const platform::Notification& notification) {
                                 const Record row = notification.object.value<Record>();
                                 logPosts_.append(QStringLiteral("%1/%2 %3")
                                                      .arg(row.objectForKey(QStringLiteral("logYear")).toInteger())
                                                      .arg(row.objectForKey(QStringLiteral("logMonth")).toInteger())
                                                      .arg(row.objectForKey(QStringLiteral("logStatus")).toString())
                                                      .trimmed());
                             });
        // The window has to be shown before tab is read, since awakeFromNib sets it.
        host_ = new PreferencesHost;
        host_->showWindow();
        tab_ = host_->tab;
    }

    void TearDown() override
    {
        // A null host_ means the test has already closed the window itself; otherwise queued jobs
        // are waited out before closing, so none keeps running into the book's teardown.
        if (host_) {
            tab_->waitUntilJobsAreFinished();
            host_->close();
        }
        // Runs pending deleteLater deletions, so the window and tab are destroyed before the base
        // fixture releases the book.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StatusListMonthsTest::TearDown();
    }

    QWidget* window() { return host_->window(); }

    // Linear search through records() in its current order, which follows the table's sort; -1
    // when the month is not listed.
    int rowOf(const Month& month)
    {
        for (int row = 0; row < tab_->records().count(); ++row) {
            const Record record = tab_->records().recordAt(row);
            if (record.objectForKey(QStringLiteral("logYear")).toInteger() == month.year &&
                record.objectForKey(QStringLiteral("logMonth")).toInteger() == month.month)
                return row;
        }
        return -1;
    }
    std::optional<Month> selected()
    {
        // The selected row indexes into records(), relying on records() and the table rows sharing
        // one order.
        const int row = tab_->tableListView->selectedRow();
        if (row < 0)
            return std::nullopt;
        const Record record = tab_->records().recordAt(row);
        return Month{record.objectForKey(QStringLiteral("logYear")).toInteger(),
                     record.objectForKey(QStringLiteral("logMonth")).toInteger()};
    }
    void select(const Month& month)
    {
        // ASSERT_GE leaves only this helper on failure; the caller goes on, which is why confirm
        // checks the button afterwards.
        const int row = rowOf(month);
        ASSERT_GE(row, 0);
        tab_->tableListView->selectRowIndexes({row}, false);
    }
    // The enabled buttons by their titles.
    QStringList enabledButtons()
    {
        QStringList titles;
        // The buttons are checked in a fixed order, so the expected lists in the tests name titles
        // in that order.
        for (QPushButton* button : {tab_->btnCloseAccount, tab_->btnCloseFinYear, tab_->btnReopenAccount})
            if (button->isEnabled())
                titles.append(button->text());
        return titles;
    }
    // Selects the month, presses the button it offers and confirms the sheet.
    void confirm(const Month& month, QPushButton* button)
    {
        select(month);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        // The sheet attached to the window must be the tab's own period sheet before OK is
        // pressed.
        ASSERT_EQ(platform::Sheet::attachedSheet(window()), tab_->periodSheetWindow);
        window()->findChild<QPushButton*>(QStringLiteral("btnPeriodSheetOK"))->click();
    }
    // "(none)" marks a month with no log row, kept apart from a row whose status is empty.
    QString logStatus(int year, int month)
    {
        const Array rows = book_->lookup(
            QStringLiteral("SELECT `logStatus` FROM act_log WHERE `logYear`=%1 AND `logMonth`=%2").arg(year).arg(month));
        return rows.isEmpty() ? QStringLiteral("(none)") : rows.recordAt(0).objectForKey(QStringLiteral("logStatus")).toString();
    }
    QString voucherStatus(const Record& voucher)
    {
        // Reads the voucher back by its key, so the status is the book's current one and not that
        // of the fixture's copy taken at SetUp.
        return storedVoucher(voucher.objectForKey(QStringLiteral("vouKey")))
            ->objectForKey(QStringLiteral("vouStatus"))
            .toString();
    }

    Record february_;
    Record march_;
    Record march2_;
    QStringList logPosts_;
    PreferencesHost* host_ = nullptr;
    StatusListController* tab_ = nullptr;
};

TEST_P(StatusListTabTest, TheTabFindsEveryControlInThePreferencesWindow)
{
    // Both the tab and the host must report no missing outlets, and the sheet starts hidden.
    EXPECT_EQ(tab_->missingOutlets(), QStringList());
    EXPECT_EQ(host_->missingOutlets(), QStringList());
    // The window's own actions (Save, Delete All Vouchers...) are the
    // preferences controller's, which its own tests check.
    EXPECT_FALSE(tab_->periodSheetWindow->isVisible());
}

TEST_P(StatusListTabTest, ShowsTheMonthsNewestFirstWithTheirLocalizedStatusAndRowCount)
{
    // The rows are newest first: only January has a log row, and the vouchers in February and
    // March extend the list to March.
    addLog(2024, 1, QStringLiteral("Closed"));
    tab_->showLogRecords();
    EXPECT_EQ(monthTexts(tab_->records()), (QStringList{"202403", "202402", "202401 Closed"}));
    EXPECT_EQ(tab_->noOfRowsText->text(), QStringLiteral("3 rows displayed"));
    // stringValue gives the displayed text of the status column: row 2 is January, "Closed", and
    // row 0, March, is empty.
    EXPECT_EQ(tab_->tableListView->stringValue(QStringLiteral("logStatus"), 2), QStringLiteral("Closed"));
    EXPECT_EQ(tab_->tableListView->stringValue(QStringLiteral("logStatus"), 0), QString());

    // Sorting the table by month ascending reorders records() as well, which rowOf and selected
    // depend on.
    tab_->tableListView->setSortDescriptors({{QStringLiteral("logMonth"), true}});
    EXPECT_EQ(monthTexts(tab_->records()), (QStringList{"202401 Closed", "202402", "202403"}));
}

// One selected-row case: the row's status and month, the company's closing month, and the button
// titles expected to be enabled.
struct ButtonCase {
    const char* status;
    int month;
    int closingMonth;
    QStringList enabled;
};

TEST_P(StatusListTabTest, TheSelectedMonthOffersExactlyTheActionItsStatusAllows)
{
    // In these cases the year-end month is the one before the closing month: 1 gives December, 4
    // March, 7 June, while 0 leaves June an ordinary month. An open or ReOpened month offers Close
    // Account, or Close Financial Year at year end; a Closed month offers only Re-open, year end
    // or not; "Prepared" offers nothing.
    const std::vector<ButtonCase> cases{
        {"", 3, 1, {"Close Account"}},
        {"ReOpened", 3, 1, {"Close Account"}},
        {"Closed", 3, 1, {"Re-open Account"}},
        {"Closed", 12, 1, {"Re-open Account"}},
        {"", 12, 1, {"Close Financial Year"}},
        {"ReOpened", 12, 1, {"Close Financial Year"}},
        {"", 12, 4, {"Close Account"}},
        {"", 3, 4, {"Close Financial Year"}},
        {"", 6, 7, {"Close Financial Year"}},
        {"", 6, 0, {"Close Account"}},
        {"Prepared", 3, 1, {}},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " month " + std::to_string(c.month) + " closing " +
                     std::to_string(c.closingMonth));
        Record company = launcher_->book().rootObject()->clone();
        company.setObject(c.closingMonth, QStringLiteral("comFYClosingMonth"));
        launcher_->book().setRootObject(company);
        // The list is replaced by one made-up 2023 row, so only its month and status decide; the
        // table is reloaded, row 0 selected and setButtonStatus called directly.
        tab_->setRecords(Array{Record{{QStringLiteral("logYear"), 2023},
                                      {QStringLiteral("logMonth"), c.month},
                                      {QStringLiteral("logStatus"), QString::fromLatin1(c.status)}}});
        tab_->tableListView->reloadData();
        tab_->tableListView->selectRowIndexes({0}, false);
        tab_->setButtonStatus();
        EXPECT_EQ(enabledButtons(), c.enabled);
    }
    // No setButtonStatus call follows here, so clearing the selection has to disable every button
    // by itself.
    tab_->tableListView->deselectAll();
    EXPECT_EQ(enabledButtons(), QStringList());
}

TEST_P(StatusListTabTest, SelectsTheMonthGivenOrTheReportPeriodsLastOrThisMonth)
{
    // An explicit month wins over everything else.
    tab_->showLogRecords(Month{2024, 1});
    EXPECT_EQ(selected(), (Month{2024, 1}));

    // The report period's end month is stored as strings; with no month given, it decides the
    // selection.
    settings().setObject(QStringLiteral("2024"), SettingKeys::toYear);
    settings().setObject(QStringLiteral("02"), SettingKeys::toMonth);
    tab_->showLogRecords();
    EXPECT_EQ(selected(), (Month{2024, 2}));

    // With no month given and no report period, the current month is selected.
    settings().removeObjectForKey(SettingKeys::toYear);
    settings().removeObjectForKey(SettingKeys::toMonth);
    tab_->showLogRecords();
    EXPECT_EQ(selected(), (Month{2024, 3}));
    // March has no log row and is not the year end under the fixture's closing month, so it offers
    // Close Account.
    EXPECT_EQ(enabledButtons(), QStringList{"Close Account"});
}

TEST_P(StatusListTabTest, AVoucherSavedElsewhereReadsTheListAgainKeepingTheSelection)
{
    // The periodSaved notification reloads synchronously, since the checks come straight after
    // post: the April voucher adds 202404, and the selection stays on February.
    tab_->showLogRecords(Month{2024, 2});
    book_->addVoucher(QStringLiteral("GE"), QDate(2024, 4, 2));
    center().post(VoucherNotifications::periodSaved);
    EXPECT_EQ(monthTexts(tab_->records()), (QStringList{"202404", "202403", "202402", "202401"}));
    EXPECT_EQ(selected(), (Month{2024, 2}));
    EXPECT_EQ(tab_->noOfRowsText->text(), QStringLiteral("4 rows displayed"));

    // With nothing selected, a reload keeps nothing selected rather than choosing a default month,
    // and every button stays disabled.
    tab_->tableListView->deselectAll();
    center().post(VoucherNotifications::periodSaved);
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_EQ(enabledButtons(), QStringList());
}

TEST_P(StatusListTabTest, ClosingAMonthThroughTheSheetRunsInTheBackgroundAndSelectsIt)
{
    tab_->showLogRecords();
    select({2024, 3});
    tab_->btnCloseAccount->click();
    // The sheet's window title and heading come from the button pressed, and year and month from
    // the selected row.
    EXPECT_EQ(tab_->periodSheetWindow->windowTitle(), QStringLiteral("Close Account"));
    EXPECT_EQ(tab_->periodSheetTitle->text(), QStringLiteral("Close Account"));
    EXPECT_EQ(tab_->periodSheetYear->text(), QStringLiteral("2024"));
    EXPECT_EQ(tab_->periodSheetMonth->text(), QStringLiteral("3"));
    // OK removes the sheet at once; the closing itself runs as a background job that has to be
    // waited for.
    window()->findChild<QPushButton*>(QStringLiteral("btnPeriodSheetOK"))->click();
    EXPECT_EQ(platform::Sheet::attachedSheet(window()), nullptr);
    tab_->waitUntilJobsAreFinished();

    EXPECT_EQ(tab_->message->text(), QStringLiteral("Account closing completed."));
    // Closing March also writes an April log row with an empty status, which lists 202404, while
    // February's voucher is untouched.
    EXPECT_EQ(logStatus(2024, 3), QStringLiteral("Closed"));
    EXPECT_EQ(logStatus(2024, 4), QString());
    EXPECT_EQ(voucherStatus(march_), QStringLiteral("Closed"));
    EXPECT_EQ(voucherStatus(february_), QStringLiteral("Created"));
    EXPECT_EQ(monthTexts(tab_->records()), (QStringList{"202404", "202403 Closed", "202402", "202401"}));
    // The reload after the job keeps March selected, and its Closed status now offers only
    // Re-open.
    EXPECT_EQ(selected(), (Month{2024, 3}));
    EXPECT_EQ(enabledButtons(), QStringList{"Re-open Account"});

    // Re-opening sets both the month's log row and its vouchers to "ReOpened".
    tab_->btnReopenAccount->click();
    EXPECT_EQ(tab_->periodSheetTitle->text(), QStringLiteral("Re-open Account"));
    window()->findChild<QPushButton*>(QStringLiteral("btnPeriodSheetOK"))->click();
    tab_->waitUntilJobsAreFinished();
    EXPECT_EQ(tab_->message->text(), QStringLiteral("Account re-opening completed."));
    EXPECT_EQ(logStatus(2024, 3), QStringLiteral("ReOpened"));
    EXPECT_EQ(voucherStatus(march2_), QStringLiteral("ReOpened"));
    EXPECT_EQ(selected(), (Month{2024, 3}));
}

TEST_P(StatusListTabTest, CancellingTheSheetRunsNothing)
{
    tab_->showLogRecords();
    select({2024, 3});
    tab_->btnCloseAccount->click();
    // Cancel removes the sheet without queueing a job or writing a log row.
    window()->findChild<QPushButton*>(QStringLiteral("btnPeriodSheetCancel"))->click();
    EXPECT_EQ(platform::Sheet::attachedSheet(window()), nullptr);
    EXPECT_EQ(tab_->pendingJobs(), 0);
    EXPECT_EQ(logStatus(2024, 3), QStringLiteral("(none)"));
}

TEST_P(StatusListTabTest, TheJobTakesTheSheetsMonthWhenConfirmed)
{
    tab_->showLogRecords();
    confirm({2024, 3}, tab_->btnCloseAccount);
    // The fields are changed only after OK; the job still closes March, so it took its month when
    // confirmed.
    tab_->periodSheetYear->setText(QStringLiteral("2024"));
    tab_->periodSheetMonth->setText(QStringLiteral("2"));
    tab_->waitUntilJobsAreFinished();
    EXPECT_EQ(logStatus(2024, 3), QStringLiteral("Closed"));
    EXPECT_EQ(logStatus(2024, 2), QStringLiteral("(none)"));
    EXPECT_EQ(selected(), (Month{2024, 3}));
}

TEST_P(StatusListTabTest, TwoJobsConfirmedBackToBackRunOneAfterTheOther)
{
    tab_->showLogRecords();
    confirm({2024, 3}, tab_->btnCloseAccount);
    confirm({2024, 2}, tab_->btnCloseAccount);
    tab_->waitUntilJobsAreFinished();
    // The notifications show that the first job finished before the second began: March closed and
    // April prepared, then February closed, with March, already closed, reported again as the
    // month after February.
    EXPECT_EQ(logPosts_, (QStringList{"2024/3 Closed", "2024/4", "2024/2 Closed", "2024/3 Closed"}));
    EXPECT_EQ(logStatus(2024, 2), QStringLiteral("Closed"));
    EXPECT_EQ(logStatus(2024, 3), QStringLiteral("Closed"));
    EXPECT_EQ(voucherStatus(february_), QStringLiteral("Closed"));
    // After both jobs the month of the last one, February, is selected.
    EXPECT_EQ(selected(), (Month{2024, 2}));
}

TEST_P(StatusListTabTest, ABadYearOrMonthIsRefusedAndTheSheetStays)
{
    // Years not of exactly four digits, empty or non-numeric, and months outside 1 to 12, empty or
    // non-numeric.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"24", "3"}, {"20245", "3"}, {"", "3"}, {"abcd", "3"}, {"2024", "0"}, {"2024", "13"}, {"2024", ""},
        {"2024", "x"}};
    tab_->showLogRecords();
    select({2024, 3});
    tab_->btnCloseAccount->click();
    for (const auto& [year, month] : cases) {
        SCOPED_TRACE(std::string(year) + "/" + month);
        tab_->periodSheetYear->setText(QString::fromLatin1(year));
        tab_->periodSheetMonth->setText(QString::fromLatin1(month));
        window()->findChild<QPushButton*>(QStringLiteral("btnPeriodSheetOK"))->click();
        // A refused entry keeps the sheet attached with its message shown and queues nothing;
        // after every case the log is still empty.
        EXPECT_EQ(platform::Sheet::attachedSheet(window()), tab_->periodSheetWindow);
        EXPECT_EQ(tab_->periodSheetMessage->text(),
                  QStringLiteral("Please enter a four-digit year and a month from 1 to 12."));
        EXPECT_EQ(tab_->pendingJobs(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("act_log")), 0);
}

TEST_P(StatusListTabTest, AnEngineFailureIsShownAndChangesNothing)
{
    // An SQLite trigger makes every insert into the log abort with a known message, so the job
    // fails in the engine.
    book_->execute(QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON act_log "
                                  "BEGIN SELECT RAISE(ABORT, 'months are frozen'); END"));
    tab_->showLogRecords();
    confirm({2024, 3}, tab_->btnCloseAccount);
    tab_->waitUntilJobsAreFinished();
    // The engine's text reaches the tab's message instead of the success text; no log row, voucher
    // change or notification is left, and March stays selected.
    EXPECT_TRUE(tab_->message->text().contains(QStringLiteral("months are frozen"))) << tab_->message->text().toStdString();
    EXPECT_NE(tab_->message->text(), QStringLiteral("Account closing completed."));
    EXPECT_EQ(count(QStringLiteral("act_log")), 0);
    EXPECT_EQ(voucherStatus(march_), QStringLiteral("Created"));
    EXPECT_EQ(logPosts_, QStringList());
    EXPECT_EQ(selected(), (Month{2024, 3}));
}

TEST_P(StatusListTabTest, AFailedReadOfTheMonthsIsShownAndListsNoMonths)
{
    // A failed read leaves an empty list, a message, a count of 0 and no enabled button.
    book_->execute(QStringLiteral("DROP TABLE act_log"));
    tab_->showLogRecords();
    EXPECT_EQ(tab_->records().count(), 0);
    EXPECT_FALSE(tab_->message->text().isEmpty());
    EXPECT_EQ(tab_->noOfRowsText->text(), QStringLiteral("0 rows displayed"));
    EXPECT_EQ(enabledButtons(), QStringList());
}

TEST_P(StatusListTabTest, ClosingTheWindowDuringAJobLeavesTheBookWhole)
{
    tab_->showLogRecords();
    confirm({2024, 3}, tab_->btnCloseAccount);
    confirm({2024, 2}, tab_->btnCloseAccount);
    // QPointer turns null once the tab is destroyed, which proves that closing the host deleted
    // it.
    QPointer<StatusListController> tab(tab_);
    host_->close();
    // Cleared so that TearDown neither waits on nor closes a window that is already gone.
    host_ = nullptr;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tab.isNull());
    // The running job ended as a whole; the waiting one never started.
    const QString march = logStatus(2024, 3);
    // March is either closed in full, log row and voucher together, or not at all; February's job,
    // still waiting, never wrote anything.
    EXPECT_TRUE(march == QStringLiteral("Closed") || march == QStringLiteral("(none)")) << march.toStdString();
    EXPECT_EQ(voucherStatus(march_), march == QStringLiteral("Closed") ? QStringLiteral("Closed") : QStringLiteral("Created"));
    EXPECT_EQ(logStatus(2024, 2), QStringLiteral("(none)"));
    EXPECT_EQ(voucherStatus(february_), QStringLiteral("Created"));
}

// This suite runs on SQLite alone; the engine-failure test's trigger uses SQLite's RAISE syntax.
INSTANTIATE_TEST_SUITE_P(SQLite, StatusListTabTest, ::testing::Values("SQLite"),
                         quor::test::TestBook::databaseTypeName);

// Closing a financial year through the tab on every back end.
class YearEndCloseTabTest : public StatusListTabTest {};

// Three postings across the combinations EAST/P1, EAST alone and GONE, then GONE is deleted from
// the cost-centre table; after the year closes, each combination's profit and loss is 0, and there
// is one type 'S' voucher for each.
TEST_P(YearEndCloseTabTest, ClosingTheFinancialYearLeavesNoProfitOrLossInAnyCostCentreCombination)
{
    using quor::test::costCentres;
    using quor::test::post;
    // The PandLAcct role makes 3000 the account the year's result is carried to; without it the
    // close is refused, as the next test shows.
    book_->addAccount(QStringLiteral("3000"), QStringLiteral("Retained Earnings"),
                      QStringLiteral("Chart of Accounts"), QStringLiteral("Equity"), QStringLiteral("Credit"),
                      QStringLiteral("Detail"),
                      Record{{QStringLiteral("acctRole"), QStringLiteral("PandLAcct")}});
    book_->addCostCentre(QStringLiteral("EAST"), QStringLiteral("East"), 1);
    book_->addCostCentre(QStringLiteral("GONE"), QStringLiteral("Closed branch"), 1);
    book_->addCostCentre(QStringLiteral("P1"), QStringLiteral("Project 1"), 2);
    post(*book_, QDate(2024, 6, 3), QStringLiteral("1000"), QStringLiteral("4000"), QStringLiteral("100.00"),
         costCentres(QStringLiteral("EAST"), QStringLiteral("P1")));
    // A sale without a level-2 cost centre, as the editors post it.
    post(*book_, QDate(2024, 7, 4), QStringLiteral("1000"), QStringLiteral("4000"), QStringLiteral("40.00"),
         costCentres(QStringLiteral("EAST")));
    // Expenses of a cost centre removed from the setup list since.
    post(*book_, QDate(2024, 12, 20), QStringLiteral("5000"), QStringLiteral("1000"), QStringLiteral("25.00"),
         costCentres(QStringLiteral("GONE")));
    book_->execute(QStringLiteral("DELETE FROM act_costcentre WHERE `code` = 'GONE'"));

    tab_->showLogRecords();
    confirm({2024, 12}, tab_->btnCloseFinYear);
    tab_->waitUntilJobsAreFinished();

    EXPECT_EQ(tab_->message->text(), QStringLiteral("Account closing completed."));
    EXPECT_EQ(logStatus(2024, 12), QStringLiteral("Closed"));
    // Each entry is a combination of up to three cost centres followed by its result for January
    // to December 2024.
    EXPECT_EQ(
        quor::test::profitAndLossByCombination(*book_, QStringLiteral("202401"), QStringLiteral("202412")),
        (std::vector<std::string>{"EAST// 0", "EAST/P1/ 0", "GONE// 0"}));
    std::vector<std::string> retained;
    for (const Value& row : book_->lookup(
             QStringLiteral("SELECT * FROM act_vouchers WHERE `vouType` = 'S' ORDER BY `vouRunningNo`"))) {
        const Record voucher = row.record();
        retained.push_back(QStringLiteral("%1 %2/%3/%4")
                               .arg(voucher.objectForKey(QStringLiteral("vouRefNo")).toString(),
                                    voucher.objectForKey(QStringLiteral("vouCostCentre1")).toString(),
                                    voucher.objectForKey(QStringLiteral("vouCostCentre2")).toString(),
                                    voucher.objectForKey(QStringLiteral("vouCostCentre3")).toString())
                               .toStdString());
    }
    // The vouchers are read in running-number order, and each December reference ends in a running
    // count.
    EXPECT_EQ(retained,
              (std::vector<std::string>{"S2412/0001 EAST/P1/", "S2412/0002 EAST//", "S2412/0003 GONE//"}));
}

// No account of this book performs the role "PandLAcct".
TEST_P(YearEndCloseTabTest, ClosingTheFinancialYearWithoutARetainedEarningsAccountSaysWhyAndWritesNothing)
{
    // A year with activity but with no account in the PandLAcct role.
    quor::test::post(*book_, QDate(2024, 12, 20), QStringLiteral("1000"), QStringLiteral("4000"),
                     QStringLiteral("100.00"));
    // Counts taken before the close, to prove that the refused close wrote no voucher or line.
    const qint64 vouchers = count(QStringLiteral("act_vouchers"));
    const qint64 lines = count(QStringLiteral("act_v_details"));
    tab_->showLogRecords();
    confirm({2024, 12}, tab_->btnCloseFinYear);
    tab_->waitUntilJobsAreFinished();

    EXPECT_EQ(
        tab_->message->text(),
        QStringLiteral("No account performs the role Retained Earnings Account, so the year's result cannot "
                       "be carried over. Give the role to a detail account on the Special Accounts tab of "
                       "Preferences."));
    // The refusal leaves no December log row and posts no notification.
    EXPECT_EQ(logStatus(2024, 12), QStringLiteral("(none)"));
    EXPECT_EQ(count(QStringLiteral("act_vouchers")), vouchers);
    EXPECT_EQ(count(QStringLiteral("act_v_details")), lines);
    EXPECT_EQ(logPosts_, QStringList());
}

// Every figure an open window shows, row by row: the account and its amounts.
QStringList shownFigures(AcctOverviewController* window)
{
    // Waits until the window has no search running, then processes events so the outline shows the
    // results before it is read.
    platform::MainThread::processUntil([window] { return window->pendingSearches() == 0; });
    QApplication::processEvents();
    QStringList figures;
    platform::OutlineView* outline = window->acctOutlineView;
    for (int row = 0; row < outline->numberOfRows(); ++row) {
        // Each row is its account code followed by the displayed text of every amount column that
        // BalancesEngine lists.
        QStringList amounts{outline->itemAtRow(row)->objectForKey(QStringLiteral("acctCode")).toString()};
        for (const QString& key : BalancesEngine::amountKeys())
            amounts << outline->stringValue(key, row);
        figures << amounts.join(QLatin1Char(' '));
    }
    return figures;
}

// A trial balance and an account's ledger open while the year is closed,
// re-opened and closed again read their figures anew each time: they show
// what windows opened afterwards show.
TEST_P(YearEndCloseTabTest, OpenWindowsFollowTheCloseAndReOpenOfTheYear)
{
    // A retained-earnings account and two 2024 postings, with report settings covering the whole
    // year for every cost centre and retained earnings shown, so the close changes what both
    // windows show.
    book_->addAccount(QStringLiteral("3000"), QStringLiteral("Retained Earnings"),
                      QStringLiteral("Chart of Accounts"), QStringLiteral("Equity"), QStringLiteral("Credit"),
                      QStringLiteral("Detail"),
                      Record{{QStringLiteral("acctRole"), QStringLiteral("PandLAcct")}});
    quor::test::post(*book_, QDate(2024, 6, 3), QStringLiteral("1000"), QStringLiteral("4000"),
                     QStringLiteral("100.00"));
    quor::test::post(*book_, QDate(2024, 12, 20), QStringLiteral("5000"), QStringLiteral("1000"),
                     QStringLiteral("25.00"));
    for (const auto& [key, value] : {std::pair{SettingKeys::fromYear, "2024"},
                                     {SettingKeys::fromMonth, "01"},
                                     {SettingKeys::toYear, "2024"},
                                     {SettingKeys::toMonth, "12"},
                                     {SettingKeys::costCentre1, "ALL"}})
        settings().setObject(QString::fromLatin1(value), key);
    settings().setObject(true, SettingKeys::showRetainedEarnings);
    // Opens a trial balance and account 4000's ledger for January to December 2024 and returns
    // both.
    const auto openWindows = [] {
        auto* trialBalance = new TrialBalanceController;
        trialBalance->setReportName(QStringLiteral("Trial Balance"));
        trialBalance->showWindow();
        AcctOverviewController* ledger =
            LedgerRecordController::showLedger(QStringLiteral("4000"), QStringLiteral("ALL"),
                                               QStringLiteral("202401"), QStringLiteral("202412"), true);
        return std::pair<AcctOverviewController*, AcctOverviewController*>{trialBalance, ledger};
    };
    // Windows of one title are one window: each job's windows are closed
    // once read, and the fresh ones stay open through the next job.
    auto [trialBalance, ledger] = openWindows();
    // Figures taken before any close, compared at the end.
    const QStringList before = shownFigures(trialBalance);
    tab_->showLogRecords();
    // Close, re-open and close again, all on December; the re-open goes through btnReopenAccount
    // because December is closed at that point.
    const struct {
        const char* job;
        QPushButton* button;
    } jobs[] = {{"close", tab_->btnCloseFinYear},
                {"re-open", tab_->btnReopenAccount},
                {"close again", tab_->btnCloseFinYear}};
    for (const auto& each : jobs) {
        SCOPED_TRACE(each.job);
        confirm({2024, 12}, each.button);
        tab_->waitUntilJobsAreFinished();
        // Read while still open from before the job, then compared with fresh windows opened after
        // it.
        const QStringList followedTrialBalance = shownFigures(trialBalance);
        const QStringList followedLedger = shownFigures(ledger);
        trialBalance->closeWithoutAsking();
        ledger->closeWithoutAsking();
        // Runs the deferred deletes so the old windows are gone before new ones with the same
        // titles open.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::tie(trialBalance, ledger) = openWindows();
        EXPECT_EQ(followedTrialBalance, shownFigures(trialBalance));
        EXPECT_EQ(followedLedger, shownFigures(ledger));
    }
    // After the final close, the trial balance must differ from the one shown before the first
    // close.
    EXPECT_NE(shownFigures(trialBalance), before) << "the close changed the figures";
    trialBalance->closeWithoutAsking();
    ledger->closeWithoutAsking();
}

// Unlike its base fixture, which runs on SQLite only, this suite runs on every back end that
// TestBook lists.
INSTANTIATE_TEST_SUITE_P(BackEnds, YearEndCloseTabTest,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
