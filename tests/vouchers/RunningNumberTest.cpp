/*
 * Tests voucher numbering. generateRefNo builds a reference number from type, year, month and
 * running number. getNextRunningNoForVoucher gives one more than the highest stored number of the
 * same type, year and month, and answers only inside an open transaction. A first save takes that
 * number. Two saves on separate connections into the same month must end with distinct numbers,
 * which a journal that pauses after numbering forces into overlap.
 */
#include "VoucherBook.h"

#include "platform/core/MainThread.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using quor::test::TestBook;

TEST(VoucherReferenceNo, IsTypeYearMonthAndAtLeastFourDigits)
{
    struct Case {
        const char* type;
        int year;
        int month;
        qint64 runningNo;
        const char* refNo;
    } const cases[] = {
        {"G", 2024, 3, 1, "G2403/0001"},      {"S", 2023, 12, 42, "S2312/0042"},
        {"J", 2024, 11, 9999, "J2411/9999"},  {"G", 2024, 3, 10000, "G2403/10000"},
        {"P", 2031, 1, 12345, "P3101/12345"},
    };
    for (const Case& c : cases) {
        const Record voucher{{QStringLiteral("vouType"), QString::fromLatin1(c.type)},
                             {QStringLiteral("vouYear"), c.year},
                             {QStringLiteral("vouMonth"), c.month}};
        EXPECT_EQ(VoucherStore::generateRefNo(c.runningNo, voucher), QString::fromLatin1(c.refNo));
    }
}

class RunningNumbers : public VoucherBook {};

// The stored numbers: G 2024-03 has 1 and 2, G 2024-04 and P 2024-03 and
// G 2023-03 have 1, J 2024-05 has 12345, J 2024-06 has only a null number,
// and a type that reads like a placeholder, "%2", has 7 in 2024-03.
TEST_P(RunningNumbers, NextRunningNoIsOneMoreThanTheHighestOfTypeYearAndMonth)
{
    book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 10));
    book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 11));
    book_->addVoucher(QStringLiteral("GE"), QDate(2024, 4, 1));
    book_->addVoucher(QStringLiteral("CP"), QDate(2024, 3, 2));
    book_->addVoucher(QStringLiteral("GE"), QDate(2023, 3, 5));
    book_->addVoucher(QStringLiteral("AP"), QDate(2024, 5, 1),
                      Record{{QStringLiteral("vouRunningNo"), 12345}});
    book_->addVoucher(QStringLiteral("AR"), QDate(2024, 6, 1));
    // The AR voucher's number is set to null after adding, so the month it lives in has a row but
    // no number.
    book_->execute(QStringLiteral("UPDATE act_vouchers SET `vouRunningNo` = NULL WHERE `vouMonth` = 6"));
    book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 12),
                      Record{{QStringLiteral("vouType"), QStringLiteral("%2")},
                             {QStringLiteral("vouRunningNo"), 7},
                             {QStringLiteral("vouRefNo"), QStringLiteral("%22403/0007")}});

    struct Case {
        const char* type;
        int year;
        int month;
        qint64 next;
    } const cases[] = {
        {"G", 2024, 3, 3}, {"G", 2024, 4, 2},     {"P", 2024, 3, 2}, {"R", 2024, 3, 1},  {"G", 2023, 3, 2},
        {"G", 2024, 5, 1}, {"J", 2024, 5, 12346}, {"J", 2024, 6, 1}, {"%2", 2024, 3, 8},
    };
    const std::shared_ptr<RVDataModeller> modeller = book_->newModeller();
    // The guard opens the transaction that every lookup needs. The next test shows a lookup
    // without one is refused.
    RVTransactionGuard transaction(*modeller);
    ASSERT_TRUE(transaction.isOpen()) << transaction.error().toStdString();
    for (const Case& c : cases) {
        const Record voucher{{QStringLiteral("vouType"), QString::fromLatin1(c.type)},
                             {QStringLiteral("vouYear"), c.year},
                             {QStringLiteral("vouMonth"), c.month}};
        QString error;
        EXPECT_EQ(VoucherStore::getNextRunningNoForVoucher(voucher, *modeller, &error),
                  std::optional<qint64>(c.next))
            << c.type << c.year << "-" << c.month << " " << error.toStdString();
    }
}

// Outside a transaction nothing would keep a second writer from the number.
TEST_P(RunningNumbers, IsReadOnlyInsideATransaction)
{
    const std::shared_ptr<RVDataModeller> modeller = book_->newModeller();
    QString error;

    // Without a transaction the lookup gives nullopt and sets the message below, rather than a
    // number.
    EXPECT_EQ(VoucherStore::getNextRunningNoForVoucher(newVoucher(2024, 3), *modeller, &error), std::nullopt);
    EXPECT_EQ(error, "A running number is read only inside the transaction that writes its voucher.");
}

TEST_P(RunningNumbers, FirstSaveNumbersAboveTheHighestWithFiveDigits)
{
    book_->addVoucher(QStringLiteral("AP"), QDate(2024, 3, 1),
                      Record{{QStringLiteral("vouRunningNo"), 9999}});
    Record invoice = newVoucher(2024, 3);
    // The type is set to J, the type of the stored 9999 in March 2024, so the next number is
    // 10000.
    invoice.setObject(QStringLiteral("J"), QStringLiteral("vouType"));
    QString error;

    ASSERT_TRUE(VoucherStore().saveVoucher(invoice, Array(), &error)) << error.toStdString();
    const std::optional<Record> stored = storedVoucher(invoice.objectForKey(QStringLiteral("vouKey")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectForKey(QStringLiteral("vouRunningNo")).toInteger(), 10000);
    // The five-digit number is kept in full in the reference number.
    EXPECT_EQ(stored->objectForKey(QStringLiteral("vouRefNo")).text(), "J2403/10000");
}

// A save that stops after taking its number, until released.
class PausingJournal : public VoucherStore::Journal {
public:
    // numbered is fulfilled once, when the first save has its number. release is waited on before
    // that save goes on.
    std::promise<void> numbered;
    std::shared_future<void> release;

    std::optional<Array> postingLines(const Record& savingVoucher, const Array& details,
                                      RVDataModeller& modeller, QString* error) override
    {
        // Only the first call pauses. Any later call, such as a save run again, passes straight to
        // the base journal.
        if (!paused_) {
            paused_ = true;
            numbered.set_value();
            release.wait();
        }
        return VoucherStore::Journal::postingLines(savingVoucher, details, modeller, error);
    }

private:
    bool paused_ = false;
};

// The first save holds its number while the second one, on its own
// connection, asks for a number of the same type and month: the second waits
// (or, on MySQL, one of them loses a deadlock and runs again), and the two
// vouchers get 1 and 2.
TEST_P(RunningNumbers, TwoConnectionsSavingIntoTheSameMonthTakeDistinctNumbers)
{
    const Array lines{line(QStringLiteral("1000"), "25", "0"), line(QStringLiteral("4000"), "0", "25")};
    const Record first = newVoucher(2024, 3);
    const Record second = newVoucher(2024, 3);
    const auto pausing = std::make_shared<PausingJournal>();
    // Only the first store pauses. The second store gets the default journal and its own
    // connection.
    VoucherStore firstStore(pausing);
    VoucherStore secondStore;
    std::promise<void> release;
    pausing->release = release.get_future().share();
    std::future<void> firstNumbered = pausing->numbered.get_future();
    // finished is atomic because both save threads increment it while the main thread reads it.
    std::atomic<int> finished{0};
    bool firstSaved = false;
    bool secondSaved = false;
    QString firstError;
    QString secondError;

    std::thread firstSave([&] {
        firstSaved = firstStore.saveVoucher(first, lines, &firstError);
        ++finished;
    });
    // Waiting here ensures the second save starts only while the first one already holds its
    // number.
    firstNumbered.wait();
    std::thread secondSave([&] {
        secondSaved = secondStore.saveVoucher(second, lines, &secondError);
        ++finished;
    });
    // The pause gives the second save time to ask for its number while the first one still holds a
    // number.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    release.set_value();
    // The main thread keeps processing until both saves report that they are done, and only then
    // joins them.
    platform::MainThread::processUntil([&] { return finished == 2; });
    firstSave.join();
    secondSave.join();

    ASSERT_TRUE(firstSaved) << firstError.toStdString();
    ASSERT_TRUE(secondSaved) << secondError.toStdString();
    QStringList refNos;
    for (const Record& voucher : {first, second}) {
        const std::optional<Record> stored = storedVoucher(voucher.objectForKey(QStringLiteral("vouKey")));
        ASSERT_TRUE(stored);
        refNos.append(stored->objectForKey(QStringLiteral("vouRefNo")).text());
    }
    // Which save gets 0001 can vary, for instance after a deadlock retry, so the numbers are
    // sorted before comparing.
    refNos.sort();
    EXPECT_EQ(refNos.join(QLatin1Char(',')), "G2403/0001,G2403/0002");
    // Two vouchers × two lines = 4 detail rows, so no line was written twice or lost.
    EXPECT_EQ(count(QStringLiteral("act_v_details")), 4);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RunningNumbers, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
