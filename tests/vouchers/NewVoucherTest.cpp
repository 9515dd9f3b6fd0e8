/*
 * Checks, once for each database back end of TestBook, the voucher that
 * VoucherRecordController::createObjectWithDict builds from a small seed. The tests cover its
 * field list and order, its default values, its transaction date and how it picks the first cost
 * centre. Each test starts from the VoucherBook fixture and either seeds the controller directly
 * or uses the fixture's newVoucher(year, month).
 */
#include "VoucherBook.h"

#include "platform/core/Localization.h"

namespace {

using quor::test::TestBook;

// The empty subclass gives the suite its own name, so the instantiation at the end runs every
// TEST_P once per back end.
class NewVoucher : public VoucherBook {};

// Today is 15 March 2024.
TEST_P(NewVoucher, HasTheDefaultsOfAnUnsavedGeneralVoucher)
{
    // The seed gives only the journal type, year and month, and the month is April rather than the
    // current month. Every other field checked below is a default.
    const Record voucher = VoucherRecordController::createObjectWithDict(
        Record{{QStringLiteral("vouJournalType"), QStringLiteral("CR")},
               {QStringLiteral("vouYear"), 2024},
               {QStringLiteral("vouMonth"), 4}});

    // The keys are compared as a list, so their order matters as well as their presence.
    EXPECT_EQ(voucher.allKeys(),
              QStringList({"vouKey", "vouJournalType", "vouType", "vouYear", "vouMonth", "vouYearMonth",
                           "vouRefNo", "vouTransDate", "vouStatus", "vouDescription", "vouCurrencyCode",
                           "vouExchangeRate", "vouCostCentre1", "vouIdCreate", "vouDateCreate", "vouIdUpdate",
                           "vouDateUpdate", "vouRepeatKey", "vouRepeatRules"}));
    const auto text = [&](const char* key) { return voucher.objectForKey(QString::fromLatin1(key)).text(); };
    // The key begins with today's date (20240315), not with the voucher's April period.
    EXPECT_TRUE(text("vouKey").startsWith("20240315/")) << text("vouKey").toStdString();
    EXPECT_EQ(text("vouJournalType"), "CR");
    EXPECT_EQ(text("vouType"), "G");
    EXPECT_EQ(voucher.objectForKey(QStringLiteral("vouYear")).integer(), 2024);
    EXPECT_EQ(voucher.objectForKey(QStringLiteral("vouMonth")).integer(), 4);
    // The year and month are joined with the month padded to two digits: 2024 and 4 give "202404".
    EXPECT_EQ(text("vouYearMonth"), "202404");
    EXPECT_EQ(text("vouRefNo"), "");
    EXPECT_EQ(text("vouStatus"), "Created");
    EXPECT_EQ(text("vouDescription"), "");
    EXPECT_EQ(text("vouCurrencyCode"), "USD");
    EXPECT_EQ(voucher.objectForKey(QStringLiteral("vouExchangeRate")).decimal(), Decimal(1));
    EXPECT_EQ(text("vouCostCentre1"), "");
    EXPECT_EQ(text("vouIdCreate"), "");
    EXPECT_EQ(text("vouIdUpdate"), "");
    EXPECT_EQ(text("vouRepeatKey"), "");
    EXPECT_EQ(text("vouRepeatRules"), "");
    // The creation stamp is compared as a local date. The update stamp must equal it exactly.
    const QDateTime created = voucher.objectForKey(QStringLiteral("vouDateCreate")).date();
    EXPECT_EQ(created.toLocalTime().date(), QDate(2024, 3, 15));
    EXPECT_EQ(voucher.objectForKey(QStringLiteral("vouDateUpdate")).date(), created);
}

// Dated now in the current month (March 2024), else at midnight of the
// month's last day.
TEST_P(NewVoucher, IsDatedNowInTheCurrentMonthElseOnTheMonthsLastDay)
{
    // February shows the leap year: 2024 ends on the 29th and 2023 on the 28th. March 2025 has the
    // current month's number but a different year, so it still takes the last day.
    struct Case {
        int year;
        int month;
        QDate day;
    } const cases[] = {
        {2024, 4, QDate(2024, 4, 30)},   {2024, 2, QDate(2024, 2, 29)}, {2023, 2, QDate(2023, 2, 28)},
        {2023, 12, QDate(2023, 12, 31)}, {2025, 3, QDate(2025, 3, 31)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(newVoucher(c.year, c.month).objectForKey(QStringLiteral("vouTransDate")).date(),
                  QDateTime(c.day, QTime(0, 0)))
            << c.year << "-" << c.month;
    }

    // A 1 ms margin on each side brackets the call, so a stamp taken at the call's own time
    // passes.
    const QTime before = QTime::currentTime().addMSecs(-1);
    const QDateTime dated =
        newVoucher(2024, 3).objectForKey(QStringLiteral("vouTransDate")).date().toLocalTime();
    const QTime after = QTime::currentTime().addMSecs(1);
    EXPECT_EQ(dated.date(), QDate(2024, 3, 15));
    EXPECT_TRUE(dated.time() >= before && dated.time() <= after) << dated.time().toString().toStdString();
}

// No cost centres were added, so the default falls back to an empty code.
TEST_P(NewVoucher, AllCostCentresInABookWithoutCostCentresGiveNone)
{
    EXPECT_EQ(newVoucher(2024, 3).objectForKey(QStringLiteral("vouCostCentre1")).text(), "");
}

// The book has the level-1 cost centres B20 and A10 and the level-2 centre
// A00; the setting costCentre1 is "ALL" unless a case sets it.
TEST_P(NewVoucher, TakesTheSeedsCostCentreElseTheSettingWithAllMeaningTheFirst)
{
    // B20 is added before A10, yet "ALL" resolves to A10, so the first centre is taken by code,
    // not by insertion. A00 sorts first but is level 2, so it is passed over.
    book_->addCostCentre(QStringLiteral("B20"), QStringLiteral("Branch"));
    book_->addCostCentre(QStringLiteral("A10"), QStringLiteral("Head office"));
    book_->addCostCentre(QStringLiteral("A00"), QStringLiteral("Projects"), 2);
    struct Case {
        // A seed that carries the key always wins over the setting. This holds even when the
        // seed's value is empty or names a centre the book lacks, such as C30.
        const char* seed; // nullptr: the seed has no vouCostCentre1
        const char* setting;
        const char* expected;
    } const cases[] = {
        {nullptr, nullptr, "A10"}, {nullptr, "B20", "B20"}, {"C30", nullptr, "C30"},
        {"", "B20", ""},           {"ALL", "B20", "A10"},
    };
    for (const Case& c : cases) {
        // The setting is set or removed on every pass, so no case inherits the one before it. A
        // removed setting acts like "ALL".
        if (c.setting)
            settings().setObject(QString::fromLatin1(c.setting), SettingKeys::costCentre1);
        else
            settings().removeObjectForKey(SettingKeys::costCentre1);
        Record seed{{QStringLiteral("vouJournalType"), QStringLiteral("GE")},
                    {QStringLiteral("vouYear"), 2024},
                    {QStringLiteral("vouMonth"), 3}};
        // A seed of "ALL" goes through L(), so the word is matched in its localized form.
        if (c.seed)
            seed.setObject(QString::fromLatin1(c.seed) == "ALL" ? L("ALL") : QString::fromLatin1(c.seed),
                           QStringLiteral("vouCostCentre1"));
        EXPECT_EQ(VoucherRecordController::createObjectWithDict(seed)
                      .objectForKey(QStringLiteral("vouCostCentre1"))
                      .text(),
                  QString::fromLatin1(c.expected))
            << (c.seed ? c.seed : "(none)") << " / " << (c.setting ? c.setting : "ALL");
    }
}

// The second argument turns each back end into the readable suffix of the test name.
INSTANTIATE_TEST_SUITE_P(BackEnds, NewVoucher, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
