// Period closing on every back end: closing and re-opening months with their
// log rows and "LogStatusChanged", the retained-earnings vouchers of a year
// end over the cost-centre combinations, the conversion of historical opening
// balances into closing-balance vouchers, the batch regeneration, and the
// all-or-nothing rule: a close that fails leaves the book as it was.

#include "vouchers/UtilityJobs.h"

#include "ClosingSupport.h"
#include "app/Launcher.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "support/TestBook.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using quor::test::costCentres;
using quor::test::post;
using quor::test::profitAndLossByCombination;
using quor::test::TestBook;
using Lines = std::vector<std::string>;

// The chart the tests post on: a cash account, receivables, two liabilities,
// retained earnings (role "PandLAcct"), sales and expenses. The company's year
// ends in December (closing month 1).
void addChart(TestBook& book)
{
    // Account roles are added first, before the company and the accounts that use them.
    book.addAccountRoles();
    book.addCompany();
    book.addAccount("1000", "Cash", "Chart of Accounts", "Assets", "Debit");
    book.addAccount("1100", "Receivables", "Chart of Accounts", "Assets", "Debit");
    book.addAccount("2000", "Payables", "Chart of Accounts", "Liabilities", "Credit");
    book.addAccount("2100", "Loans", "Chart of Accounts", "Liabilities", "Credit");
    // Account 3000 holds the "PandLAcct" role, so year-end closes post the year's result to it.
    // The refusal tests take the role away or move it to a header account.
    book.addAccount("3000", "Retained Earnings", "Chart of Accounts", "Equity", "Credit", "Detail",
                    Record{{"acctRole", "PandLAcct"}});
    // The two profit-and-loss accounts a year end closes out. Sales 4000 is on the credit side and
    // expenses 5000 on the debit side.
    book.addAccount("4000", "Sales", "Chart of Accounts", "Profit and Loss", "Credit");
    book.addAccount("5000", "Expenses", "Chart of Accounts", "Profit and Loss", "Debit");
}

// Fixes the delegate's today for the life of the object.
class FixedToday {
public:
    // Replaces OpenBook's clock with one that always returns `today`. The object must outlive the
    // job calls that should see that date.
    explicit FixedToday(const QDate& today)
    {
        OpenBook::setClock([today] { return today; });
    }
    // Sets the clock back to none rather than to any clock set before, so two of these objects
    // must not overlap.
    ~FixedToday() { OpenBook::setClock(nullptr); }
};

// Renders a field for comparison. Decimals use their own string form, so 1000.00 shows as "1000"
// and 250.50 as "250.5". Dates are converted to local time and shown as the day only; any other
// value falls back to toString.
QString fieldText(const Record& row, const char* key)
{
    const Value value = row.objectForKey(QString::fromLatin1(key));
    if (value.isDecimal())
        return value.decimal().toString();
    if (value.isDate())
        return value.date().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

// A std::string version, so expectations can compare against string literals.
std::string field(const Record& row, const char* key)
{
    return fieldText(row, key).toStdString();
}

// A system voucher's header: what every system voucher has (journal "GE",
// status "Closed", creator "SYS", the base currency at rate 1, a key of the
// creation time, created and updated at one instant, no updating user or
// repetition), then the `specific` fields.
void expectSystemVoucher(const Record& voucher,
                         std::initializer_list<std::pair<const char*, const char*>> specific)
{
    // Values every system voucher must carry. An empty string expects the field to render empty.
    const std::pair<const char*, const char*> common[] = {
        {"vouJournalType", "GE"}, {"vouStatus", "Closed"}, {"vouCurrencyCode", "USD"},
        {"vouExchangeRate", "1"}, {"vouIdCreate", "SYS"},  {"vouIdUpdate", ""},
        {"vouRepeatKey", ""},     {"vouRepeatRules", ""}};
    // The key is streamed on failure so the message names the field that differs.
    for (const auto& [key, expected] : common)
        EXPECT_EQ(field(voucher, key), expected) << key;
    for (const auto& [key, expected] : specific)
        EXPECT_EQ(field(voucher, key), expected) << key;
    // The key must be eight digits, a time of day, and fifteen digits, separated by slashes.
    EXPECT_TRUE(voucher.objectForKey("vouKey").text().contains(
        QRegularExpression(QStringLiteral("^\\d{8}/\\d\\d:\\d\\d:\\d\\d/\\d{15}$"))));
    // A system voucher is written once, so its update time equals its creation time.
    EXPECT_EQ(voucher.objectForKey("vouDateUpdate").date(), voucher.objectForKey("vouDateCreate").date());
}

// The vouchers of a numbering type, oldest month and lowest number first.
Array vouchersOfType(TestBook& book, const QString& type)
{
    // Orders by year, month and running number, so a voucher's position in the result matches the
    // order of its reference numbers.
    return book.lookup(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouType`='%1' "
                                      "ORDER BY `vouYear`, `vouMonth`, `vouRunningNo`")
                           .arg(type));
}

// A voucher's lines as "sequence account Ddebit Ccredit centre1/centre2/centre3".
Lines linesOf(TestBook& book, const Record& voucher)
{
    Lines lines;
    // The lines are ordered by sequence number, which is the first field of each rendered line.
    const Array rows =
        book.lookup(QStringLiteral("SELECT * FROM act_v_details WHERE `vouKey`='%1' ORDER BY `vouSequenceNo`")
                        .arg(voucher.objectForKey("vouKey").text()));
    for (const Value& row : rows) {
        const Record line = row.record();
        // Debit and credit go through toDecimal, so a zero shows as "0". Missing cost centres show
        // as empty, which gives "//" for a line with none.
        lines.push_back(QStringLiteral("%1 %2 D%3 C%4 %5/%6/%7")
                            .arg(fieldText(line, "vouSequenceNo"), fieldText(line, "vouAcctCode"),
                                 line.objectForKey("vouDebit").toDecimal().toString(),
                                 line.objectForKey("vouCredit").toDecimal().toString(),
                                 fieldText(line, "vouCostCentre1"), fieldText(line, "vouCostCentre2"),
                                 fieldText(line, "vouCostCentre3"))
                            .toStdString());
    }
    return lines;
}

// The log as "year/month status user", oldest first.
Lines logOf(TestBook& book)
{
    Lines log;
    // Months that are prepared but not yet closed have an empty status and user, which renders as
    // "2025/1" followed by two spaces.
    for (const Value& row :
         book.lookup(QStringLiteral("SELECT * FROM act_log ORDER BY `logYear`, `logMonth`")))
        log.push_back(QStringLiteral("%1/%2 %3 %4")
                          .arg(fieldText(row.record(), "logYear"), fieldText(row.record(), "logMonth"),
                               fieldText(row.record(), "logStatus"), fieldText(row.record(), "logUser"))
                          .toStdString());
    return log;
}

// The status of every voucher as "yyyymm type status", by month and number.
Lines statusesOf(TestBook& book)
{
    Lines statuses;
    // The order is month, then numbering type, then running number, so snapshots taken before and
    // after a job compare line by line.
    for (const Value& row : book.lookup(
             QStringLiteral("SELECT * FROM act_vouchers ORDER BY `vouYearMonth`, `vouType`, `vouRunningNo`")))
        statuses.push_back(QStringLiteral("%1 %2 %3")
                               .arg(fieldText(row.record(), "vouYearMonth"),
                                    fieldText(row.record(), "vouType"), fieldText(row.record(), "vouStatus"))
                               .toStdString());
    return statuses;
}

// The rows of every table a closing job writes, as "table count".
Lines rowCounts(TestBook& book)
{
    Lines counts;
    // These are the tables a closing job can write. Equal counts before and after show that a
    // refused job inserted and deleted nothing in them.
    for (const char* table : {"act_vouchers", "act_v_details", "act_log", "act_consacct", "act_company"}) {
        const Array rows = book.lookup(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        counts.push_back(table + (" " + std::to_string(rows.count())));
    }
    return counts;
}

// What a main-thread observer of "LogStatusChanged" hears: the payload, the
// thread it heard it on, and the month's status as another connection reads
// it at that moment (the job's transaction must have committed by then).
class LogObserver {
public:
    // One notification as heard: the payload row, whether it arrived on the main thread, and the
    // status another connection read at that moment.
    struct Heard {
        Record row;
        bool onMainThread;
        // Set to "(none)" when the lookup fails or finds no row.
        std::string committedStatus;
    };

    // The reader is a separate connection from the one the job writes through.
    explicit LogObserver(const TestBook& book) : reader_(book.newModeller())
    {
        // Registered under `this`, so the destructor can remove exactly this observer.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, UtilityJobs::logStatusChangedNotification,
            [this](const platform::Notification& notification) {
                const Record row = notification.object.value<Record>();
                // Looks up the log row for the payload's year and month while the notification is
                // being handled.
                const std::optional<Array> stored = reader_->lookup(
                    QStringLiteral("SELECT `logStatus` FROM act_log WHERE `logYear`=%1 AND `logMonth`=%2")
                        .arg(fieldText(row, "logYear"), fieldText(row, "logMonth")));
                heard.push_back(
                    {row, platform::MainThread::isCurrent(),
                     stored && !stored->isEmpty() ? field(stored->recordAt(0), "logStatus") : "(none)"});
            });
    }
    // Unregisters so the center never calls back into a destroyed observer.
    ~LogObserver() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<Heard> heard;

private:
    // Shared ownership of the second connection, which stays open for the observer's whole life.
    std::shared_ptr<RVDataModeller> reader_;
};

// A fresh book with the chart on the back end of the test's parameter, where
// the application delegate's new connections lead, as the settings lead them
// at run time.
class UtilityJobsTest : public ::testing::TestWithParam<const char*> {
protected:
    // Builds a fresh book on the back end named by the test's parameter.
    void SetUp() override
    {
        QString problem;
        book_ = TestBook::create(GetParam(), &problem);
        if (!book_) {
            // A back-end server that is not available skips the test, unless test servers are
            // marked as required. Any other creation problem fails the test.
            if (TestBook::serverMissing(GetParam()) && !quor::test::TestServers::required())
                GTEST_SKIP() << problem.toStdString();
            FAIL() << problem.toStdString();
        }
        addChart(*book_);
        // New connections made by OpenBook lead to this book, so jobs that open their own
        // connection see the test's data. The lambda holds a raw pointer, so the provider is
        // cleared before the book is destroyed.
        OpenBook::setDataModellerProvider([book = book_.get()] { return book->newModeller(); });
    }

    void TearDown() override
    {
        // Clears the provider first, so no connection can be requested from a book that is already
        // gone.
        OpenBook::setDataModellerProvider(nullptr);
        book_.reset();
    }

    // Profit and loss in April of 2023 (30 earned), 2024 (45 spent) and
    // 2025 (70 earned), and the log rows of the periods with their status.
    void postThreeYearsAndLog(std::initializer_list<std::pair<int, const char*>> log)
    {
        // post() debits the first account and credits the second. 2023 gets a sale of 30, 2024 an
        // expense of 45, and 2025 a sale of 70.
        post(*book_, QDate(2023, 4, 1), "1000", "4000", "30.00");
        post(*book_, QDate(2024, 4, 1), "5000", "1000", "45.00");
        post(*book_, QDate(2025, 4, 1), "1000", "4000", "70.00");
        // Periods are given as yyyymm. For example, 202312 splits into year 202312 / 100 = 2023
        // and month 202312 % 100 = 12.
        for (const auto& [period, status] : log)
            book_->insert("act_log",
                          Record{{"logYear", period / 100}, {"logMonth", period % 100}, {"logStatus", status}});
    }

    std::unique_ptr<TestBook> book_;
};

TEST_P(UtilityJobsTest, YearEndCloseTransfersTheYearsProfitToRetainedEarnings)
{
    // The lines just before and just after 2024 check that the year's bounds are kept.
    post(*book_, QDate(2023, 12, 20), "1000", "4000", "50.00"); // the year before
    post(*book_, QDate(2024, 3, 5), "1000", "4000", "1000.00");
    post(*book_, QDate(2024, 6, 10), "5000", "1000", "300.25");
    // Posted on the last day of the year, so it must be included: expenses become 300.25 + 0.10.
    post(*book_, QDate(2024, 12, 31), "5000", "1000", "0.10");
    post(*book_, QDate(2025, 1, 2), "1000", "4000", "7.00"); // the year after

    QString error;
    // A one-second margin on each side absorbs the clock's resolution when checking the creation
    // time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // With closing month 1, December ends the financial year, so this close also writes the
    // retained-earnings voucher.
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 12, "alice", &error)) << error.toStdString();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const Array retained = vouchersOfType(*book_, "S");
    ASSERT_EQ(retained.count(), 1);
    const Record voucher = retained.recordAt(0);
    expectSystemVoucher(
        voucher,
        {{"vouYear", "2024"},
         {"vouMonth", "12"},
         {"vouYearMonth", "202412"},
         {"vouRunningNo", "1"},
         {"vouRefNo", "S2412/0001"},
         {"vouTransDate", "2024-12-31"},
         {"vouDescription", "Auto transfer of P&L balances to Retained Earnings for period ending 2024/12"},
         {"vouCostCentre1", ""},
         {"vouCostCentre2", ""},
         {"vouCostCentre3", ""}});
    const QDateTime created = voucher.objectForKey("vouDateCreate").date();
    // The voucher's creation time must fall while the close ran.
    EXPECT_TRUE(created >= before && created <= after) << created.toString().toStdString();

    // Sales of 1000 less expenses of 300.35 leave a profit of 699.65 on the
    // credit side of retained earnings.
    EXPECT_EQ(linesOf(*book_, voucher),
              (Lines{"0 4000 D1000 C0 //", "1 5000 D0 C300.35 //", "2 3000 D0 C699.65 //"}));
    // Only December 2024's vouchers, including the new S voucher, are closed. Earlier months and
    // January 2025 stay Created.
    EXPECT_EQ(statusesOf(*book_), (Lines{"202312 G Created", "202403 G Created", "202406 G Created",
                                         "202412 G Closed", "202412 S Closed", "202501 G Created"}));
    // Closing December also prepares January 2025 with a log row whose status and user are empty.
    EXPECT_EQ(logOf(*book_), (Lines{"2024/12 Closed alice", "2025/1  "}));
}

TEST_P(UtilityJobsTest, ClosingAYearEndAgainReplacesItsRetainedEarningsVoucher)
{
    post(*book_, QDate(2024, 3, 5), "1000", "4000", "200.00");
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 12, "alice"));
    // Keeps the first voucher's key so the replacement can be told apart from it.
    const QString firstKey = vouchersOfType(*book_, "S").recordAt(0).objectForKey("vouKey").text();

    // A loss-making expense booked after the first close turns the year into
    // a loss. Closed within its month, the voucher is dated today.
    post(*book_, QDate(2024, 11, 30), "5000", "1000", "250.50");
    // Today is set inside the month being closed, which is why the voucher below is dated
    // 2024-12-15 and not the month's last day.
    const FixedToday today(QDate(2024, 12, 15));
    QString error;
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 12, "bob", &error)) << error.toStdString();

    const Array retained = vouchersOfType(*book_, "S");
    ASSERT_EQ(retained.count(), 1);
    const Record voucher = retained.recordAt(0);
    EXPECT_NE(voucher.objectForKey("vouKey").text(), firstKey);
    // Running number 2: the replacement is numbered after the voucher it replaces and does not
    // reuse number 1.
    EXPECT_EQ(field(voucher, "vouRunningNo"), "2");
    EXPECT_EQ(field(voucher, "vouRefNo"), "S2412/0002");
    EXPECT_EQ(field(voucher, "vouTransDate"), "2024-12-15");
    EXPECT_EQ(linesOf(*book_, voucher),
              (Lines{"0 4000 D200 C0 //", "1 5000 D0 C250.5 //", "2 3000 D50.5 C0 //"}));
    // The first voucher's lines are deleted, not left beside the new ones.
    EXPECT_EQ(book_->lookup("SELECT * FROM act_v_details WHERE `vouKey`='" + firstKey + "'").count(), 0);
    // The second close overwrites the month's log user.
    EXPECT_EQ(logOf(*book_), (Lines{"2024/12 Closed bob", "2025/1  "}));
}

TEST_P(UtilityJobsTest, OrdinaryCloseClosesTheMonthAndPreparesTheNextOne)
{
    // February 29 is the day before the closed month, checking that the month's lower bound is
    // kept.
    post(*book_, QDate(2024, 2, 29), "1000", "4000", "10.00");
    post(*book_, QDate(2024, 3, 1), "1000", "4000", "20.00");
    // A CP voucher in status "Modified" on the month's last day; it shows as type P below and must
    // be closed too.
    book_->addVoucher("CP", QDate(2024, 3, 31), Record{{"vouStatus", "Modified"}});
    post(*book_, QDate(2024, 4, 1), "5000", "1000", "30.00");

    QString error;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // With closing month 1, March does not end the year, so no retained-earnings voucher is
    // expected.
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // Every voucher of March is closed whatever its type or earlier status; February and April are
    // untouched.
    EXPECT_EQ(statusesOf(*book_),
              (Lines{"202402 G Created", "202403 G Closed", "202403 P Closed", "202404 G Created"}));
    EXPECT_EQ(logOf(*book_), (Lines{"2024/3 Closed alice", "2024/4  "}));
    // The month's log date is stamped with the time of the close.
    const Array march = book_->lookup("SELECT * FROM act_log WHERE `logMonth`=3");
    const QDateTime stamped = march.recordAt(0).objectForKey("logDate").date();
    EXPECT_TRUE(stamped >= before && stamped <= after) << stamped.toString().toStdString();
    EXPECT_TRUE(vouchersOfType(*book_, "S").isEmpty());
}

TEST_P(UtilityJobsTest, ReOpeningAMonthKeepsItsRetainedEarningsVoucherAndTheNextMonth)
{
    post(*book_, QDate(2024, 12, 1), "1000", "4000", "80.00");
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 12, "alice"));
    const Lines retainedLines = linesOf(*book_, vouchersOfType(*book_, "S").recordAt(0));

    QString error;
    // Re-opens the closed year-end month.
    ASSERT_TRUE(UtilityJobs::reOpenAccountForYear(2024, 12, "bob", &error)) << error.toStdString();

    // Both the ordinary and the retained-earnings vouchers of the month become ReOpened.
    EXPECT_EQ(statusesOf(*book_), (Lines{"202412 G ReOpened", "202412 S ReOpened"}));
    // The retained-earnings voucher keeps its lines across the re-opening.
    EXPECT_EQ(linesOf(*book_, vouchersOfType(*book_, "S").recordAt(0)), retainedLines);
    // The month's log row takes the re-opening user, and January's prepared row stays.
    EXPECT_EQ(logOf(*book_), (Lines{"2024/12 ReOpened bob", "2025/1  "}));
}

TEST_P(UtilityJobsTest, EachCostCentreCombinationGetsItsOwnRetainedEarningsVoucher)
{
    book_->addCostCentre("EAST", "East", 1);
    book_->addCostCentre("WEST", "West", 1);
    book_->addCostCentre("P1", "Project 1", 2);
    // EAST/P1: sales and expenses of 100 each, nets that balance by themselves.
    post(*book_, QDate(2024, 2, 1), "1000", "4000", "100.00", costCentres("EAST", "P1"));
    post(*book_, QDate(2024, 2, 2), "5000", "1000", "100.00", costCentres("EAST", "P1"));
    // WEST/P1: a sale and its reversal: no net movement, so its old voucher goes.
    post(*book_, QDate(2024, 5, 1), "1000", "4000", "50.00", costCentres("WEST", "P1"));
    post(*book_, QDate(2024, 5, 2), "4000", "1000", "50.00", costCentres("WEST", "P1"));
    // The old WEST voucher of December takes running number 1, so the new vouchers start above it.
    const Record oldWest =
        book_->addVoucher("GE", QDate(2024, 12, 31),
                          Record{{"vouType", "S"}, {"vouCostCentre1", "WEST"}, {"vouCostCentre2", "P1"}});
    book_->addLine(oldWest, "4000", "999.00", "0", costCentres("WEST", "P1"));
    // No level-2 code while level 2 has codes: a combination of its own.
    post(*book_, QDate(2024, 7, 1), "1000", "4000", "999.00", costCentres("EAST"));

    QString error;
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 12, "alice", &error)) << error.toStdString();

    const Array retained = vouchersOfType(*book_, "S");
    ASSERT_EQ(retained.count(), 2);
    const Record east = retained.recordAt(0);
    EXPECT_EQ(field(east, "vouCostCentre1") + "/" + field(east, "vouCostCentre2") + "/" +
                  field(east, "vouCostCentre3"),
              "EAST/P1/");
    // Numbered above the old WEST voucher.
    EXPECT_EQ(field(east, "vouRefNo"), "S2412/0002");
    EXPECT_EQ(linesOf(*book_, east), (Lines{"0 4000 D100 C0 EAST/P1/", "1 5000 D0 C100 EAST/P1/"}));
    const Record eastWithoutProject = retained.recordAt(1);
    EXPECT_EQ(field(eastWithoutProject, "vouRefNo"), "S2412/0003");
    EXPECT_EQ(linesOf(*book_, eastWithoutProject), (Lines{"0 4000 D999 C0 EAST//", "1 3000 D0 C999 EAST//"}));
    // The old WEST voucher's lines are removed.
    EXPECT_EQ(linesOf(*book_, oldWest), Lines{});
}

TEST_P(UtilityJobsTest, EveryProfitAndLossLineOfTheYearIsClosedWhateverCostCentresItCarries)
{
    // Listed out of code order, to show that vouchers follow code order and not the order of
    // setup.
    const std::pair<const char*, int> setupList[] = {{"WEST", 1}, {"EAST", 1}, {"NORTH", 1},
                                                     {"P2", 2},   {"P1", 2},   {"OLD", 2}};
    for (const auto& [code, level] : setupList)
        book_->addCostCentre(code, code, level);
    post(*book_, QDate(2024, 1, 10), "1000", "4000", "100.00", costCentres("EAST", "P1"));
    // Level 2 has codes, but the editors set only level 1.
    post(*book_, QDate(2024, 2, 10), "1000", "4000", "40.00", costCentres("EAST"));
    post(*book_, QDate(2024, 3, 10), "5000", "1000", "30.00", costCentres("WEST", "P2"));
    // No level-1 code, and no level-3 value at all.
    const Record unassigned = post(*book_, QDate(2024, 4, 10), "5000", "1000", "10.00");
    // A NULL level-3 value must be treated like an empty one, so this line still falls into the
    // "//" combination.
    book_->execute(
        "UPDATE act_v_details SET `vouCostCentre3` = NULL WHERE `vouKey` = " +
        RVDataModeller::quotedStringForObject(unassigned.objectForKey("vouKey"), book_->databaseType()));
    // Codes removed from the setup list after their lines were posted.
    post(*book_, QDate(2024, 5, 10), "1000", "4000", "25.00", costCentres("NORTH"));
    post(*book_, QDate(2024, 6, 10), "5000", "1000", "5.00", costCentres("EAST", "OLD"));
    // NORTH and OLD are removed after posting. Their lines are still closed, now as codes that are
    // not listed.
    book_->execute("DELETE FROM act_costcentre WHERE `code` IN ('NORTH', 'OLD')");
    // Old retained-earnings vouchers of the month, one of a combination that
    // has no lines any more: both go, and the new ones are numbered above them.
    std::vector<Record> oldVouchers;
    // SOUTH is not in the setup at all. These two old vouchers take numbers 0001 and 0002.
    for (const char* level1 : {"EAST", "SOUTH"}) {
        oldVouchers.push_back(book_->addVoucher(
            "GE", QDate(2024, 12, 31),
            Record{{"vouType", "S"}, {"vouCostCentre1", level1}, {"vouCostCentre2", "P1"}}));
        book_->addLine(oldVouchers.back(), "4000", "1.00", "0", costCentres(level1, "P1"));
    }

    QString error;
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 12, "alice", &error)) << error.toStdString();

    // After the close, every combination's profit and loss for the year nets to zero.
    EXPECT_EQ(profitAndLossByCombination(*book_, "202401", "202412"),
              (Lines{"// 0", "EAST// 0", "EAST/OLD/ 0", "EAST/P1/ 0", "NORTH// 0", "WEST/P2/ 0"}));
    // Level 1 outermost; each level's listed codes in code order, then its
    // other codes (the empty one first) in code order.
    struct Expected {
        const char* refNo;
        const char* costCentres;
        Lines lines;
    };
    const std::vector<Expected> expected{
        {"S2412/0003", "EAST/P1/", {"0 4000 D100 C0 EAST/P1/", "1 3000 D0 C100 EAST/P1/"}},
        {"S2412/0004", "EAST//", {"0 4000 D40 C0 EAST//", "1 3000 D0 C40 EAST//"}},
        {"S2412/0005", "EAST/OLD/", {"0 5000 D0 C5 EAST/OLD/", "1 3000 D5 C0 EAST/OLD/"}},
        {"S2412/0006", "WEST/P2/", {"0 5000 D0 C30 WEST/P2/", "1 3000 D30 C0 WEST/P2/"}},
        {"S2412/0007", "//", {"0 5000 D0 C10 //", "1 3000 D10 C0 //"}},
        {"S2412/0008", "NORTH//", {"0 4000 D25 C0 NORTH//", "1 3000 D0 C25 NORTH//"}},
    };
    const Array retained = vouchersOfType(*book_, "S");
    // One voucher for each combination that has profit-and-loss lines.
    ASSERT_EQ(retained.count(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const Record voucher = retained.recordAt(qsizetype(i));
        EXPECT_EQ(field(voucher, "vouRefNo"), expected[i].refNo);
        EXPECT_EQ(field(voucher, "vouCostCentre1") + "/" + field(voucher, "vouCostCentre2") + "/" +
                      field(voucher, "vouCostCentre3"),
                  expected[i].costCentres);
        EXPECT_EQ(linesOf(*book_, voucher), expected[i].lines) << expected[i].refNo;
    }
    for (const Record& old : oldVouchers)
        EXPECT_EQ(linesOf(*book_, old), Lines{});
}

TEST_P(UtilityJobsTest, TheTwelveMonthsEndWithTheFinancialYear)
{
    // The amounts double at each date, so a sum names exactly which dates it includes. For
    // example, 600 = 40 + 80 + 160 + 320.
    const std::pair<QDate, const char*> sales[] = {{QDate(2023, 6, 30), "10"}, {QDate(2023, 7, 1), "20"},
                                                   {QDate(2024, 1, 31), "40"}, {QDate(2024, 6, 30), "80"},
                                                   {QDate(2024, 7, 1), "160"}, {QDate(2024, 12, 31), "320"},
                                                   {QDate(2025, 1, 1), "640"}};
    for (const auto& [date, amount] : sales)
        post(*book_, date, "1000", "4000", amount);
    struct Case {
        int closingMonth;
        int year;
        int month;
        Lines lines;
    };
    const Case cases[] = {
        // The year ends in December: January to December of the same year.
        {1, 2024, 12, {"0 4000 D600 C0 //", "1 3000 D0 C600 //"}},
        // The year ends in June: July of the year before to June.
        {7, 2024, 6, {"0 4000 D140 C0 //", "1 3000 D0 C140 //"}},
    };
    for (const Case& test : cases) {
        // Closing month 7 makes June end the year; closing month 1 makes December end it.
        book_->execute(
            QStringLiteral("UPDATE act_company SET `comFYClosingMonth`=%1").arg(test.closingMonth));
        QString error;
        ASSERT_TRUE(UtilityJobs::closeAccountForYear(test.year, test.month, "alice", &error))
            << error.toStdString();
        // Selects by year and month because the December voucher is still there when the June case
        // runs.
        const Array retained = book_->lookup(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouType`='S' "
                                                            "AND `vouYear`=%1 AND `vouMonth`=%2")
                                                 .arg(test.year)
                                                 .arg(test.month));
        // The failure message names the year and month of the case.
        ASSERT_EQ(retained.count(), 1) << test.year << "/" << test.month;
        EXPECT_EQ(linesOf(*book_, retained.recordAt(0)), test.lines) << test.year << "/" << test.month;
    }
}

TEST_P(UtilityJobsTest, HistoricalOpeningBalancesBecomeClosingBalanceVouchers)
{
    book_->addAccount("1200", "Petty Cash", "Chart of Accounts", "Assets", "Debit");
    // Adds one historical opening-balance row; the budget defaults to zero.
    const auto balance = [&](const char* period, const char* account, const char* costCentre,
                             const char* amount, const char* budget = "0") {
        book_->insert("act_consacct",
                      Record{{"consYearMonth", period},
                             {"consAcctCode", account},
                             {"consCostCentre1", costCentre},
                             {"consOpeningBalance", Decimal::fromString(QString::fromLatin1(amount))},
                             {"consBudget", Decimal::fromString(QString::fromLatin1(budget))}});
    };
    balance("202401", "1000", "", "500.00"); // debit side, positive: debit
    balance("202401", "1100", "", "-20.00"); // debit side, negative: credit
    balance("202401", "1200", "", "0");      // no balance: no line
    balance("202401", "2000", "", "300.00"); // credit side, positive: credit
    balance("202401", "2100", "", "-10.00"); // credit side, negative: debit
    balance("202401", "1000", "EAST", "70.00");
    balance("202312", "1000", "", "99.00");      // not the start period: dropped, not converted
    balance("202402", "5000", "", "0", "25.00"); // a budget stays

    // The book's own connection, shared by the guarded run and the unguarded one below.
    RVDataModeller& modeller = book_->modeller();
    QString error;
    {
        // Inside a caller's transaction the conversion is undone with it.
        RVTransactionGuard upgrade(modeller);
        // The guard is left without a commit, so the conversion runs inside a transaction that
        // never commits.
        ASSERT_TRUE(UtilityJobs::transferHistoricalOpeningBalances(modeller, &error)) << error.toStdString();
    }
    // Nothing was converted: no G vouchers exist, and all 8 balance rows remain.
    EXPECT_TRUE(vouchersOfType(*book_, "G").isEmpty());
    EXPECT_EQ(book_->lookup("SELECT * FROM act_consacct").count(), 8);

    // Runs on its own, this time with nothing to undo it.
    ASSERT_TRUE(UtilityJobs::transferHistoricalOpeningBalances(modeller, &error)) << error.toStdString();

    const Array closing = vouchersOfType(*book_, "G");
    // One voucher for the balances without a cost centre, and one for EAST.
    ASSERT_EQ(closing.count(), 2);
    const Record main = closing.recordAt(0);
    // Dated at the end of 2023/12, the month before the start period 202401.
    expectSystemVoucher(main, {{"vouYear", "2023"},
                               {"vouMonth", "12"},
                               {"vouYearMonth", "202312"},
                               {"vouRunningNo", "1"},
                               {"vouRefNo", "G2312/0001"},
                               {"vouTransDate", "2023-12-31"},
                               {"vouDescription", "Closing balances for period ending 2023/12"},
                               {"vouCostCentre1", ""},
                               {"vouCostCentre2", ""},
                               {"vouCostCentre3", ""}});
    // Here debit lines come first, then credit lines, each group in account-code order. The zero
    // balance on 1200 gives no line.
    EXPECT_EQ(linesOf(*book_, main),
              (Lines{"0 1000 D500 C0 //", "1 2100 D10 C0 //", "2 1100 D0 C20 //", "3 2000 D0 C300 //"}));
    const Record east = closing.recordAt(1);
    EXPECT_EQ(field(east, "vouRefNo"), "G2312/0002");
    EXPECT_EQ(linesOf(*book_, east), (Lines{"0 1000 D70 C0 EAST//"}));

    const Record company = book_->lookup("SELECT * FROM act_company").recordAt(0);
    // The company's financial-year start moves to the closing-balance month.
    EXPECT_EQ(field(company, "comFYStartYear") + "/" + field(company, "comFYStartMonth"), "2023/12");
    const Array kept = book_->lookup("SELECT * FROM act_consacct");
    // Only the budget row of 202402 is kept; the converted rows and the earlier row are removed.
    ASSERT_EQ(kept.count(), 1);
    EXPECT_EQ(field(kept.recordAt(0), "consYearMonth"), "202402");
    // The conversion writes no log rows.
    EXPECT_EQ(logOf(*book_), Lines{});
}

TEST_P(UtilityJobsTest, BatchRegenerationRebuildsEveryClosedOrReOpenedYearEnd)
{
    // 2023/12 is closed, 2024/6 is closed but does not end a year, 2024/12 is re-opened, and
    // 2025/12 has an empty status.
    postThreeYearsAndLog({{202312, "Closed"}, {202406, "Closed"}, {202412, "ReOpened"}, {202512, ""}});
    // A stale retained-earnings voucher of 2024 on a profit-and-loss account:
    // it is replaced, and never counts in the sums.
    const Record stale = book_->addVoucher("GE", QDate(2024, 12, 31), Record{{"vouType", "S"}});
    book_->addLine(stale, "4000", "999.00", "0");
    book_->addLine(stale, "3000", "0", "999.00");

    QString error;
    ASSERT_TRUE(UtilityJobs::batchGenerateRetainedEarningsVoucher(book_->modeller(), &error))
        << error.toStdString();

    const Array retained = vouchersOfType(*book_, "S");
    // Only year ends that are closed or re-opened get a voucher. 2025 has an empty status, and
    // June is not a year end.
    ASSERT_EQ(retained.count(), 2);
    EXPECT_EQ(field(retained.recordAt(0), "vouRefNo"), "S2312/0001");
    EXPECT_EQ(linesOf(*book_, retained.recordAt(0)), (Lines{"0 4000 D30 C0 //", "1 3000 D0 C30 //"}));
    // Numbered 0002, above the stale voucher it replaces.
    EXPECT_EQ(field(retained.recordAt(1), "vouRefNo"), "S2412/0002");
    EXPECT_EQ(linesOf(*book_, retained.recordAt(1)), (Lines{"0 5000 D0 C45 //", "1 3000 D45 C0 //"}));
    EXPECT_EQ(linesOf(*book_, stale), Lines{});
    // Regeneration leaves the log as it was.
    EXPECT_EQ(logOf(*book_), (Lines{"2023/12 Closed ", "2024/6 Closed ", "2024/12 ReOpened ", "2025/12  "}));
}

// The lines of a year between two closed ones belong to neither.
TEST_P(UtilityJobsTest, BatchRegenerationLeavesOutTheYearsBetweenClosedOnes)
{
    postThreeYearsAndLog({{202312, "Closed"}, {202512, "Closed"}});

    QString error;
    ASSERT_TRUE(UtilityJobs::batchGenerateRetainedEarningsVoucher(book_->modeller(), &error))
        << error.toStdString();

    const Array retained = vouchersOfType(*book_, "S");
    ASSERT_EQ(retained.count(), 2);
    EXPECT_EQ(field(retained.recordAt(0), "vouRefNo"), "S2312/0001");
    EXPECT_EQ(linesOf(*book_, retained.recordAt(0)), (Lines{"0 4000 D30 C0 //", "1 3000 D0 C30 //"}));
    // Numbering restarts at 0001 in each month.
    EXPECT_EQ(field(retained.recordAt(1), "vouRefNo"), "S2512/0001");
    EXPECT_EQ(linesOf(*book_, retained.recordAt(1)), (Lines{"0 4000 D70 C0 //", "1 3000 D0 C70 //"}));
}

TEST_P(UtilityJobsTest, MainThreadObserversHearEachLogWriteAfterTheCommit)
{
    // April already has a log row. The close must notify with this row as stored, not with a new
    // one.
    const Record april =
        book_->insert("act_log", Record{{"logYear", 2024},
                                        {"logMonth", 4},
                                        {"logStatus", "ReOpened"},
                                        {"logUser", "carol"},
                                        {"logDate", QDateTime(QDate(2024, 5, 2), QTime(8, 30))}});
    // Created before the job so it hears every notification.
    LogObserver observer(*book_);

    // The job runs in the background, as the accounting-periods tab runs it.
    bool closed = false;
    QString error;
    size_t heardWhenReturned = 0;
    platform::OperationQueue queue;
    // The close runs on an operation queue, off the main thread.
    queue.addOperation([&] {
        closed = UtilityJobs::closeAccountForYear(2024, 3, "alice", &error);
        // Read on the job's thread right after the close returns. The expected value of 2 means
        // both notifications reached main-thread observers before the close returned.
        heardWhenReturned = observer.heard.size();
    });
    // Blocks until the job has finished, so every variable the lambda captures has been set.
    queue.waitUntilAllOperationsAreFinished();

    ASSERT_TRUE(closed) << error.toStdString();
    EXPECT_EQ(heardWhenReturned, 2u);
    ASSERT_EQ(observer.heard.size(), 2u);
    // March had no row: the payload is the row inserted.
    const LogObserver::Heard& march = observer.heard[0];
    EXPECT_TRUE(march.onMainThread);
    // The payload of a new row has exactly these keys, in this order.
    EXPECT_EQ(march.row.allKeys().join(',').toStdString(), "logYear,logMonth,logStatus,logUser,logDate");
    EXPECT_EQ(field(march.row, "logYear") + "/" + field(march.row, "logMonth") + " " +
                  field(march.row, "logStatus") + " " + field(march.row, "logUser"),
              "2024/3 Closed alice");
    // The other connection already reads the Closed status when the notification arrives.
    EXPECT_EQ(march.committedStatus, "Closed");
    // April had a row: nothing is written, and the payload is that stored row.
    const LogObserver::Heard& next = observer.heard[1];
    EXPECT_TRUE(next.onMainThread);
    EXPECT_EQ(field(next.row, "logYear") + "/" + field(next.row, "logMonth") + " " +
                  field(next.row, "logStatus") + " " + field(next.row, "logUser"),
              "2024/4 ReOpened carol");
    // The stored row's log date is passed through unchanged.
    EXPECT_EQ(next.row.objectForKey("logDate").date(), april.objectForKey("logDate").date());
    EXPECT_EQ(next.committedStatus, "ReOpened");
    EXPECT_EQ(logOf(*book_), (Lines{"2024/3 Closed alice", "2024/4 ReOpened carol"}));
}

// A trigger that refuses the prepared row of January 2025: the last write of
// a close of December 2024.
QString refusePreparedJanuary(const QString& databaseType)
{
    // Each back end has its own trigger syntax. Each trigger refuses any act_log insert for 2025
    // with the message "refused".
    if (databaseType == "MySQL")
        return "CREATE TRIGGER refuse_january BEFORE INSERT ON act_log FOR EACH ROW BEGIN "
               "IF NEW.`logYear` = 2025 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; "
               "END";
    if (databaseType == "PostgreSQL")
        return "CREATE FUNCTION refuse_january() RETURNS trigger AS $$ BEGIN "
               "IF NEW.`logYear` = 2025 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE "
               "plpgsql; "
               "CREATE TRIGGER refuse_january BEFORE INSERT ON act_log FOR EACH ROW EXECUTE FUNCTION "
               "refuse_january();";
    // Any type other than MySQL and PostgreSQL gets the SQLite form.
    return "CREATE TRIGGER refuse_january BEFORE INSERT ON act_log WHEN NEW.`logYear` = 2025 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END;";
}

TEST_P(UtilityJobsTest, AFailingCloseLeavesTheBookAsItWasAndPostsNothing)
{
    // The book holds a sale of 100, a re-opened retained-earnings voucher of 60, and an expense of
    // 5 in December.
    post(*book_, QDate(2024, 8, 1), "1000", "4000", "100.00");
    const Record oldRetained =
        book_->addVoucher("GE", QDate(2024, 12, 31), Record{{"vouType", "S"}, {"vouStatus", "ReOpened"}});
    book_->addLine(oldRetained, "4000", "60.00", "0");
    book_->addLine(oldRetained, "3000", "0", "60.00");
    post(*book_, QDate(2024, 12, 15), "5000", "1000", "5.00");
    // A re-opened December log row owned by carol, which the close would otherwise overwrite.
    book_->insert(
        "act_log",
        Record{{"logYear", 2024}, {"logMonth", 12}, {"logStatus", "ReOpened"}, {"logUser", "carol"}});
    // Installed last, so the setup inserts above are not refused.
    ASSERT_TRUE(book_->execute(refusePreparedJanuary(book_->databaseType())));
    // Snapshots taken before the job, to compare against afterwards.
    const Lines statuses = statusesOf(*book_);
    const Lines oldLines = linesOf(*book_, oldRetained);
    LogObserver observer(*book_);

    QString error;
    // The close reaches January's log row last. The trigger's refusal there must undo everything
    // written before it.
    EXPECT_FALSE(UtilityJobs::closeAccountForYear(2024, 12, "alice", &error));

    // The back end's refusal text is passed on in the error.
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(statusesOf(*book_), statuses);
    const Array retained = vouchersOfType(*book_, "S");
    ASSERT_EQ(retained.count(), 1);
    // The old retained-earnings voucher survives with its key and its lines.
    EXPECT_EQ(retained.recordAt(0).objectForKey("vouKey"), oldRetained.objectForKey("vouKey"));
    EXPECT_EQ(linesOf(*book_, oldRetained), oldLines);
    EXPECT_EQ(logOf(*book_), (Lines{"2024/12 ReOpened carol"}));
    // A failed close notifies no one.
    EXPECT_TRUE(observer.heard.empty());
}

TEST_P(UtilityJobsTest, AYearEndWithoutADetailAccountForRetainedEarningsIsRefusedAndWritesNothing)
{
    // A header account, to receive the retained-earnings role in the second case.
    book_->addAccount("3900", "Equity", "Chart of Accounts", "Equity", "Credit", "Header");
    post(*book_, QDate(2024, 3, 5), "1000", "4000", "100.00");
    // A re-opened December, so the batch regeneration also has a year end to rebuild.
    book_->insert("act_log", Record{{"logYear", 2024}, {"logMonth", 12}, {"logStatus", "ReOpened"}});
    // Snapshots the job results are compared against.
    const Lines counts = rowCounts(*book_);
    const Lines statuses = statusesOf(*book_);
    LogObserver observer(*book_);

    const struct {
        const char* holder; // of the role "PandLAcct"; empty for none
        const char* refusal;
    } holders[] = {
        {"", "No account performs the role Retained Earnings Account, so the year's result cannot be carried "
             "over. Give the role to a detail account on the Special Accounts tab of Preferences."},
        {"3900",
         "The Retained Earnings Account 3900 Equity is a header account, so the year's result cannot be "
         "carried over. Give the role to a detail account on the Special Accounts tab of Preferences."},
    };
    const struct {
        const char* name;
        std::function<bool(QString*)> run;
    } jobs[] = {
        {"close", [](QString* error) { return UtilityJobs::closeAccountForYear(2024, 12, "alice", error); }},
        {"batch regeneration",
         [this](QString* error) {
             return UtilityJobs::batchGenerateRetainedEarningsVoucher(book_->modeller(), error);
         }},
    };
    for (const auto& holder : holders) {
        // Clears the role from every account before giving it to the case's holder.
        ASSERT_TRUE(book_->execute("UPDATE act_accounts SET `acctRole` = ''"));
        // With an empty holder the update matches no account, so no account holds the role.
        ASSERT_TRUE(book_->execute(
            QStringLiteral("UPDATE act_accounts SET `acctRole` = 'PandLAcct' WHERE `acctCode` = '%1'")
                .arg(holder.holder)));
        // Both the close and the batch regeneration must refuse with the same message and write
        // nothing.
        for (const auto& job : jobs) {
            SCOPED_TRACE(std::string(job.name) + " with the role on '" + holder.holder + "'");
            QString error;
            // The refusal leaves the row counts, the voucher statuses and the log unchanged, and
            // notifies no one.
            EXPECT_FALSE(job.run(&error));
            EXPECT_EQ(error.toStdString(), holder.refusal);
            EXPECT_EQ(rowCounts(*book_), counts);
            EXPECT_EQ(statusesOf(*book_), statuses);
            EXPECT_EQ(logOf(*book_), (Lines{"2024/12 ReOpened "}));
            EXPECT_TRUE(observer.heard.empty());
        }
    }
}

TEST_P(UtilityJobsTest, NoClosingJobWritesALineOnAHeaderAccountAndTheRefusalNamesIt)
{
    // An older book: profit and loss posted to a header account, and an
    // opening balance kept on another.
    book_->addAccount("4900", "Other Income", "Chart of Accounts", "Profit and Loss", "Credit", "Header");
    // Profit of 20 posted to the header account 4900, which the year-end close would have to
    // reverse.
    post(*book_, QDate(2024, 5, 1), "1000", "4900", "20.00");
    book_->addAccount("1900", "Fixed Assets", "Chart of Accounts", "Assets", "Debit", "Header");
    // A debit opening balance of 500 on the header account 1900, which the conversion would have
    // to post.
    book_->insert("act_consacct", Record{{"consYearMonth", "202401"},
                                         {"consAcctCode", "1900"},
                                         {"consCostCentre1", ""},
                                         {"consOpeningBalance", Decimal(500)},
                                         {"consBudget", Decimal(0)}});
    // Snapshots taken before either job runs.
    const Lines counts = rowCounts(*book_);
    const Lines statuses = statusesOf(*book_);
    LogObserver observer(*book_);

    const struct {
        const char* name;
        std::function<bool(QString*)> run;
        // The expected refusal names the header account involved.
        const char* refusal;
    } jobs[] = {
        {"year-end close",
         [](QString* error) { return UtilityJobs::closeAccountForYear(2024, 12, "alice", error); },
         "The account 4900 Other Income is a header account. A line can be posted to a detail account only."},
        {"opening-balance conversion",
         [this](QString* error) {
             return UtilityJobs::transferHistoricalOpeningBalances(book_->modeller(), error);
         },
         "The account 1900 Fixed Assets is a header account. A line can be posted to a detail account only."},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        QString error;
        // Each job must refuse before writing anything.
        EXPECT_FALSE(job.run(&error));
        EXPECT_EQ(error.toStdString(), job.refusal);
        EXPECT_EQ(rowCounts(*book_), counts);
        EXPECT_EQ(statusesOf(*book_), statuses);
        EXPECT_TRUE(observer.heard.empty());
    }
}

TEST_P(UtilityJobsTest, AMonthOutsideTheCalendarIsRefused)
{
    // Month 13, month 0, and year 0 with an ordinary month.
    const std::pair<int, int> months[] = {{2024, 13}, {2024, 0}, {0, 5}};
    for (const auto& [year, month] : months) {
        QString error;
        EXPECT_FALSE(UtilityJobs::closeAccountForYear(year, month, "alice", &error));
        // The month is padded to two digits, so the messages read "2024/13", "2024/00" and "0/05".
        EXPECT_EQ(error.toStdString(), QStringLiteral("There is no accounting month %1/%2.")
                                           .arg(year)
                                           .arg(month, 2, 10, QLatin1Char('0'))
                                           .toStdString());
    }
    // The refused closes write no log rows.
    EXPECT_EQ(logOf(*book_), Lines{});
}

TEST(UtilityJobs, AMonthEndsTheFinancialYearBeforeItsClosingMonth)
{
    struct Case {
        int month;
        int closingMonth;
        bool endsYear;
    };
    // A month ends the year only when it is the month just before the closing month, such as 12
    // with 1 or 6 with 7. The closing month itself does not end the year. Closing month 0 gives no
    // wrap to December, and 13 is never matched.
    const Case cases[] = {{12, 1, true},  {1, 1, false},  {6, 7, true},   {7, 7, false},
                          {11, 12, true}, {12, 0, false}, {11, 0, false}, {12, 13, false}};
    for (const Case& test : cases)
        EXPECT_EQ(UtilityJobs::endsFinancialYear(test.month, test.closingMonth), test.endsYear)
            << test.month << " with closing month " << test.closingMonth;
}

// Runs on every back end TestBook lists. Server back ends that are not available are skipped in
// SetUp.
INSTANTIATE_TEST_SUITE_P(BackEnds, UtilityJobsTest, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
