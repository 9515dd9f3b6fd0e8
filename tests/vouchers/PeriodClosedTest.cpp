#include "VoucherBook.h"

namespace {

using quor::test::TestBook;

class PeriodClosed : public VoucherBook {
protected:
    void addLog(int year, int month, const char* status)
    {
        book_->insert(QStringLiteral("act_log"),
                      Record{{QStringLiteral("logYear"), year},
                             {QStringLiteral("logMonth"), month},
                             {QStringLiteral("logStatus"), QString::fromLatin1(status)},
                             {QStringLiteral("logUser"), QStringLiteral("alice")}});
    }

    bool isClosed(int year, int month, const QString& frequency)
    {
        VoucherRecordController controller;
        controller.setRootObject(newVoucher(year, month));
        return controller.isPeriodClosed(frequency);
    }
};

// March 2024 is closed, May re-opened, July prepared by the close of June.
// A single voucher asks about its own month; a repeating one about every
// month from its own on.
TEST_P(PeriodClosed, SingleVouchersAskTheirMonthRepeatingOnesEveryLaterMonth)
{
    addLog(2024, 3, "Closed");
    addLog(2024, 5, "ReOpened");
    addLog(2024, 7, "");
    struct Case {
        int year;
        int month;
        const char* frequency;
        bool closed;
    } const cases[] = {
        {2024, 3, "None", true},    {2024, 4, "None", false},   {2024, 5, "None", false},
        {2024, 7, "None", false},   {2023, 3, "None", false},   {2024, 3, "Monthly", true},
        {2024, 2, "Monthly", true}, {2023, 12, "Weekly", true}, {2024, 4, "Monthly", false},
        {2024, 8, "Yearly", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isClosed(c.year, c.month, QString::fromLatin1(c.frequency)), c.closed)
            << c.year << "-" << c.month << " " << c.frequency;
}

// Nothing may be written into a month that may be closed.
TEST_P(PeriodClosed, AMonthWhoseStatusCannotBeReadCountsAsClosed)
{
    book_->execute(QStringLiteral("DROP TABLE act_log"));
    EXPECT_TRUE(isClosed(2024, 4, VoucherRecordController::noRepeat));

    OpenBook::setDataModellerProvider([] { return std::shared_ptr<RVDataModeller>(); });
    EXPECT_TRUE(isClosed(2024, 4, VoucherRecordController::noRepeat));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PeriodClosed, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
