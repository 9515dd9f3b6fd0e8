/*
 * Tests VoucherStore, which saves and deletes a voucher header with its lines inside the book,
 * without any window. It covers numbering on the first save, the stamps and line replacement on a
 * re-save, deletion, refusal of unbalanced lines or lines without an account, rollback when a line
 * insert fails, and a month close waiting on a save. Fixtures build on VoucherBook helpers:
 * newVoucher, line, storedVoucher, storedLines, heard and periodText. A save or delete announces
 * three notifications in a fixed order. The first carries the header; the other two give the month
 * and the account codes touched.
 */
#include "VoucherBook.h"

#include "vouchers/UtilityJobs.h"
#include "vouchers/VoucherNumbering.h"

#include <QThread>

namespace {

using quor::test::TestBook;

// The order of notifications after a save and after a delete.
const QStringList savedNames{"VoucherSaved", "VoucherDetailSaved", "PeriodSaved"};
const QStringList deletedNames{"VoucherDeleted", "VoucherDetailSaved", "PeriodSaved"};

class VoucherSave : public VoucherBook {
protected:
    static QString text(const Record& record, const char* key)
    {
        // Reads through text() so empty or missing fields compare as "".
        return record.objectForKey(QString::fromLatin1(key)).text();
    }
    static Value key(const Record& voucher) { return voucher.objectForKey(QStringLiteral("vouKey")); }

    // A stored voucher of March 2024 with two lines, saved as the editor
    // saves it; the notifications of that save are forgotten.
    Record savedVoucher(const Array& lines)
    {
        // Saved by a fresh VoucherStore; the row is then read back so the numbers and stamps set
        // by the save are present.
        const Record voucher = newVoucher(2024, 3);
        QString error;
        EXPECT_TRUE(VoucherStore().saveVoucher(voucher, lines, &error)) << error.toStdString();
        forgetHeard();
        // An empty Record stands in when the row cannot be read.
        return storedVoucher(key(voucher)).value_or(Record());
    }

    // An edit of a stored voucher as the editor makes it before saving.
    static Record edited(const Record& stored, const QString& description)
    {
        // Works on a clone, so the stored record stays as the pre-edit value.
        Record edit = stored.clone();
        edit.setObject(description, QStringLiteral("vouDescription"));
        edit.setObject(QStringLiteral("Modified"), QStringLiteral("vouStatus"));
        return edit;
    }

    // Two lines balanced at 100.50.
    const Array salesLines{line(QStringLiteral("1000"), "100.50", "0"),
                           line(QStringLiteral("4000"), "0", "100.50")};
};

// Lines without an account code are not stored; the others keep their
// places in the edited list.
TEST_P(VoucherSave, FirstSaveNumbersAndInsertsTheVoucherWithItsLines)
{
    const Record voucher = newVoucher(2024, 3);
    // The middle line has no account, so it is dropped. The stored sequence numbers 0 and 2 keep
    // the positions from this list.
    const Array lines{line(QStringLiteral("1000"), "100.50", "0"), line(QString(), "0", "0"),
                      line(QStringLiteral("4000"), "0", "100.50")};
    QString error;

    ASSERT_TRUE(VoucherStore().saveVoucher(voucher, lines, &error)) << error.toStdString();

    const std::optional<Record> stored = storedVoucher(key(voucher));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectForKey(QStringLiteral("vouRunningNo")).toInteger(), 1);
    EXPECT_EQ(text(*stored, "vouRefNo"), "G2403/0001");
    EXPECT_EQ(text(*stored, "vouStatus"), "Created");
    EXPECT_EQ(text(*stored, "vouYearMonth"), "202403");
    EXPECT_EQ(text(*stored, "vouIdCreate"), "alice");
    EXPECT_EQ(text(*stored, "vouIdUpdate"), "");
    // 100.50 is stored and listed as 100.5.
    EXPECT_EQ(storedLines(key(voucher)), QStringList({"0:1000:100.5:0", "2:4000:0:100.5"}));
    // The caller's record is not the saving copy.
    EXPECT_EQ(text(voucher, "vouRefNo"), "");
    EXPECT_FALSE(voucher.contains(QStringLiteral("vouRunningNo")));
}

TEST_P(VoucherSave, FirstSaveAnnouncesTheHeaderAsWrittenThenItsPeriod)
{
    const Record voucher = newVoucher(2024, 3);
    QString error;

    ASSERT_TRUE(VoucherStore().saveVoucher(voucher, salesLines, &error)) << error.toStdString();

    ASSERT_EQ(heardNames(), savedNames);
    const Record saved = heard()[0].object.value<Record>();
    // A first save carries only newObject, since there is no earlier row.
    EXPECT_EQ(saved.allKeys(), QStringList{"newObject"});
    const Record written = saved.objectForKey(QStringLiteral("newObject")).record();
    EXPECT_EQ(key(written), key(voucher));
    EXPECT_EQ(text(written, "vouRefNo"), "G2403/0001");
    EXPECT_EQ(written.objectForKey(QStringLiteral("vouRunningNo")).toInteger(), 1);
    EXPECT_EQ(text(written, "vouIdCreate"), "alice");
    // The period text is the year and month followed by the comma-separated account codes of the
    // lines.
    EXPECT_EQ(periodText(heard()[1].object), "202403 1000,4000");
    EXPECT_EQ(periodText(heard()[2].object), "202403 1000,4000");
}

// The re-save keeps the numbers, stamps the updating user, replaces the
// lines, and names the codes of the lines before and after it.
TEST_P(VoucherSave, ResaveUpdatesTheHeaderAndReplacesTheLines)
{
    const Record stored = savedVoucher(salesLines);
    // Changes the database user, so the update stamp can be told apart from the creator.
    settings().setObject(QStringLiteral("bob"), SettingKeys::databaseUserName);
    const Array lines{line(QStringLiteral("5000"), "80", "0"), line(QStringLiteral("4000"), "0", "80")};
    QString error;

    ASSERT_TRUE(VoucherStore().saveVoucher(edited(stored, QStringLiteral("Rent for March")), lines, &error))
        << error.toStdString();

    const std::optional<Record> resaved = storedVoucher(key(stored));
    ASSERT_TRUE(resaved);
    EXPECT_EQ(resaved->objectForKey(QStringLiteral("vouRunningNo")).toInteger(), 1);
    EXPECT_EQ(text(*resaved, "vouRefNo"), "G2403/0001");
    EXPECT_EQ(text(*resaved, "vouStatus"), "Modified");
    EXPECT_EQ(text(*resaved, "vouDescription"), "Rent for March");
    EXPECT_EQ(text(*resaved, "vouIdCreate"), "alice");
    EXPECT_EQ(text(*resaved, "vouIdUpdate"), "bob");
    EXPECT_EQ(storedLines(key(stored)), QStringList({"0:5000:80:0", "1:4000:0:80"}));

    ASSERT_EQ(heardNames(), savedNames);
    const Record saved = heard()[0].object.value<Record>();
    EXPECT_EQ(saved.allKeys(), QStringList({"oldObject", "newObject"}));
    const Record before = saved.objectForKey(QStringLiteral("oldObject")).record();
    const Record after = saved.objectForKey(QStringLiteral("newObject")).record();
    EXPECT_EQ(text(before, "vouDescription"), "");
    EXPECT_EQ(text(before, "vouIdUpdate"), "");
    EXPECT_EQ(text(after, "vouDescription"), "Rent for March");
    EXPECT_EQ(text(after, "vouIdUpdate"), "bob");
    // The codes join the old lines (1000, 4000) with the new ones (5000, 4000).
    EXPECT_EQ(periodText(heard()[1].object), "202403 1000,4000,5000");
    EXPECT_EQ(periodText(heard()[2].object), "202403 1000,4000,5000");
}

// Another voucher of the month and its line stay.
TEST_P(VoucherSave, DeleteRemovesTheVoucherWithItsLinesAndNamesTheirCodes)
{
    // A voucher of the same month with a line on 5000, which the deletes must not touch.
    const Record other = book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 2));
    book_->addLine(other, QStringLiteral("5000"), "10", "0");
    struct Case {
        Array lines;
        const char* period;
    } const cases[] = {
        {salesLines, "202403 1000,4000"},
        {Array(), "202403 "},
    };
    for (const Case& c : cases) {
        const Record stored = savedVoucher(c.lines);
        QString error;

        ASSERT_TRUE(VoucherStore().deleteVoucher(stored, &error)) << error.toStdString();

        EXPECT_FALSE(storedVoucher(key(stored)));
        EXPECT_EQ(storedLines(key(stored)), QStringList());
        ASSERT_EQ(heardNames(), deletedNames);
        // The delete notification carries the deleted record itself.
        EXPECT_TRUE(heard()[0].object.value<Record>().isEqualToDictionary(stored));
        EXPECT_EQ(periodText(heard()[1].object), c.period);
        EXPECT_EQ(periodText(heard()[2].object), c.period);
    }
    EXPECT_TRUE(storedVoucher(key(other)));
    EXPECT_EQ(storedLines(key(other)), QStringList{"0:5000:10:0"});
}

TEST_P(VoucherSave, StoredVoucherWhoseRowIsGoneIsReportedAndNotWritten)
{
    const Record stored = savedVoucher(salesLines);
    book_->execute(QStringLiteral("DELETE FROM act_vouchers"));
    book_->execute(QStringLiteral("DELETE FROM act_v_details"));
    QString error;

    EXPECT_FALSE(VoucherStore().saveVoucher(edited(stored, QStringLiteral("Late edit")), salesLines, &error));

    // The error names the reference number kept in the edited record.
    EXPECT_EQ(error, "The voucher G2403/0001 is no longer in the book. It may have been deleted.");
    EXPECT_EQ(count(QStringLiteral("act_vouchers")), 0);
    EXPECT_EQ(count(QStringLiteral("act_v_details")), 0);
    EXPECT_EQ(heardNames(), QStringList());
}

// Whatever an editor posts, the store writes only balanced lines on accounts.
class PostsALineWithoutAccount : public VoucherStore::Journal {
public:
    // Appends a zero-amount line with no account to the normal posting lines. The totals still
    // balance, so only the account rule can refuse the save.
    std::optional<Array> postingLines(const Record& voucher, const Array& details, RVDataModeller& modeller,
                                      QString* error) override
    {
        std::optional<Array> lines = VoucherStore::Journal::postingLines(voucher, details, modeller, error);
        lines->append(Record{{"vouKey", voucher.objectForKey("vouKey")},
                             {"vouSequenceNo", 9},
                             {"vouAcctCode", ""},
                             {"vouDebit", Decimal()},
                             {"vouCredit", Decimal()}});
        return lines;
    }
};

TEST_P(VoucherSave, RefusesUnbalancedLinesAndLinesWithoutAccount)
{
    QString error;
    // A debit of 100.004 against a credit of 100 is refused.
    EXPECT_FALSE(VoucherStore().saveVoucher(
        newVoucher(2024, 3), Array{line("5000", "100.004", "0"), line("4000", "0", "100")}, &error));
    EXPECT_EQ(error, "Total Debit amount is not equal to Total Credit amount.");
    // The custom journal is passed into the store as a shared_ptr.
    EXPECT_FALSE(VoucherStore(std::make_shared<PostsALineWithoutAccount>())
                     .saveVoucher(newVoucher(2024, 3),
                                  Array{line("5000", "100", "0"), line("4000", "0", "100")}, &error));
    EXPECT_EQ(error, "Every line of the voucher needs an account.");
    EXPECT_EQ(count("act_vouchers"), 0);
    EXPECT_EQ(heardNames(), QStringList());
}

// A trigger refuses every line stored with the sequence number 1.
class RefusedSecondLine : public VoucherSave {
protected:
    void refuseSecondLines()
    {
        addRefusingTrigger(QStringLiteral("refuse_second_line"), QStringLiteral("INSERT"),
                           QStringLiteral("act_v_details"), QStringLiteral("NEW.`vouSequenceNo` = 1"),
                           QStringLiteral("second line refused"));
    }
};

// The header and the first line were written before the second line failed:
// all of it is rolled back and nothing is announced.
TEST_P(RefusedSecondLine, LeavesAStoredVoucherAsItWasAndPostsNothing)
{
    const Record stored = savedVoucher(salesLines);
    refuseSecondLines();
    const Array lines{line(QStringLiteral("5000"), "80", "0"), line(QStringLiteral("4000"), "0", "80")};
    QString error;

    EXPECT_FALSE(VoucherStore().saveVoucher(edited(stored, QStringLiteral("Rent for March")), lines, &error));

    EXPECT_TRUE(error.contains("second line refused")) << error.toStdString();
    const std::optional<Record> after = storedVoucher(key(stored));
    ASSERT_TRUE(after);
    EXPECT_EQ(text(*after, "vouDescription"), "");
    EXPECT_EQ(text(*after, "vouStatus"), "Created");
    EXPECT_EQ(text(*after, "vouIdUpdate"), "");
    // The original lines remain with their original sequence numbers.
    EXPECT_EQ(storedLines(key(stored)), QStringList({"0:1000:100.5:0", "1:4000:0:100.5"}));
    EXPECT_EQ(heardNames(), QStringList());
}

// The failed first save takes no running number with it.
TEST_P(RefusedSecondLine, LeavesNoNewVoucherAndNoNumberTaken)
{
    refuseSecondLines();
    const Record refused = newVoucher(2024, 3);
    QString error;

    EXPECT_FALSE(VoucherStore().saveVoucher(refused, salesLines, &error));

    EXPECT_TRUE(error.contains("second line refused")) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("act_vouchers")), 0);
    EXPECT_EQ(count(QStringLiteral("act_v_details")), 0);
    EXPECT_EQ(heardNames(), QStringList());
    const Record next = newVoucher(2024, 3);
    // One line alone balances only at zero; a second line would meet the trigger.
    ASSERT_TRUE(VoucherStore().saveVoucher(next, Array{line(QStringLiteral("1000"), "0", "0")}, &error))
        << error.toStdString();
    // The voucher saved after the failure still takes running number 1.
    EXPECT_EQ(text(storedVoucher(key(next)).value_or(Record()), "vouRefNo"), "G2403/0001");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, VoucherSave, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);
INSTANTIATE_TEST_SUITE_P(BackEnds, RefusedSecondLine, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

// A save holds its month against a close running at the same time: the close
// waits for the save's commit and then closes the voucher it wrote.
class MonthLock : public VoucherBook {};

TEST_P(MonthLock, ACloseWaitsForASaveOfItsMonthAndClosesWhatItWrote)
{
    // March gets a log row with an empty status for the close to update.
    book_->execute(
        QStringLiteral("INSERT INTO act_log (`logYear`, `logMonth`, `logStatus`) VALUES (2024, 3, '')"));
    // A separate modeller holds the saving transaction across the two threads.
    const std::shared_ptr<RVDataModeller> saving = book_->newModeller();
    const Record voucher = newVoucher(2024, 3);
    QString error;
    ASSERT_TRUE(saving->beginTransaction(&error)) << error.toStdString();
    // The month is locked in the open transaction before the close starts.
    ASSERT_TRUE(VoucherNumbering::lockMonth(*saving, 2024, 3, &error)) << error.toStdString();
    bool saved = false;
    QThread* writer = QThread::create([&] {
        // The delay lets the close start first and run into the held lock.
        QThread::msleep(500);
        PendingNotifications notifications;
        QString failure;
        // Saves inside the already open transaction and then commits it.
        saved = VoucherStore().saveVoucher(voucher, Array{line("5000", "10", "0"), line("4000", "0", "10")},
                                           *saving, notifications, &failure) &&
                saving->commitTransaction(&failure);
    });
    writer->start();
    // Blocks until the writer commits; the close then marks the newly written voucher Closed.
    EXPECT_TRUE(UtilityJobs::closeAccountForYear(2024, 3, QStringLiteral("alice"), &error))
        << error.toStdString();
    writer->wait();
    delete writer;
    EXPECT_TRUE(saved);
    EXPECT_EQ(
        storedVoucher(voucher.objectForKey("vouKey")).value_or(Record()).objectForKey("vouStatus").toString(),
        "Closed");
}

// Runs only on MySQL and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Servers, MonthLock, ::testing::Values("MySQL", "PostgreSQL"),
                         TestBook::databaseTypeName);

} // namespace
