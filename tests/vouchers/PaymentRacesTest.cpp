// Two users on one invoice: receipts saved, the invoice deleted or changed,
// each user on a connection of their own, one after the other and at the
// same time. An invoice is paid once, a receipt never links to an invoice
// that is gone, and a delete waiting for a receipt's month holds nothing the
// receipt needs.

#include "PaymentBook.h"
#include "TwoUsers.h"

#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "support/ServerSessions.h"
#include "vouchers/InvoiceJournal.h"
#include "vouchers/PaymentAllocation.h"
#include "vouchers/ServiceRecordController.h"

using quor::test::ServerSessions;
using quor::test::TestBook;

namespace {

const char* const paidInFull =
    "The invoice J2403/0001 was changed meanwhile: 0.00 and tax 0.00 are due on it now.";
const char* const deleted = "The invoice J2403/0001 was deleted meanwhile.";
const char* const hasPayments = "This voucher has payments associated with it. Unable to delete.";

// The book of the payment tests with a second debtor 1101 and the invoice
// J2403/0001 of 100 plus tax 7 to the debtor 1100.
class TwoUsersOnOneInvoice : public PaymentBook {
protected:
    struct Receipt {
        Record voucher;
        Array lines;
    };
    struct Outcome {
        bool done = false;
        QString error;
    };

    void SetUp() override
    {
        PaymentBook::SetUp();
        if (!book_)
            return;
        book_->addAccount("1101", "Beta", "Chart of Accounts", "Assets", "Debit", "Detail",
                          Record{{"acctDebtorCreditor", "Debtor"}});
        billed_ = invoice("AR", "100", "7");
    }

    QString billedKey() const { return billed_.objectForKey("vouKey").text(); }

    // A New Receipt window started from the invoice, as it holds the receipt
    // once the user ticked the invoice (its whole dues) or typed an amount
    // applied, and typed the money received to match.
    Receipt openReceipt(const char* applied = nullptr)
    {
        QString error;
        const std::optional<Array> items = PaymentDetailsController::getOutstandingVoucherDetailsOfAcct(
            "1100", "USD", std::nullopt, billedKey(), 2, *book_->newModeller(), &error);
        if (!items || items->count() != 1) {
            ADD_FAILURE() << "the invoice is not open: " << error.toStdString();
            return {};
        }
        Record line = items->recordAt(0);
        if (applied) {
            line.setObject(d(applied), "vouAppAmt");
            line.setObject(Decimal(), "vouAppAmtTax");
        } else {
            PaymentAllocation::tick(line, Decimal());
        }
        Record voucher = PaymentRecordController::createObjectWithDict(seed("1100", billed_));
        voucher.setObject(line.decimal("vouAppAmt") + line.decimal("vouAppAmtTax"), "vouPaidAmtIn");
        voucher.setObject("1200", "vouCheckAcctIn");
        return {voucher, Array{line}};
    }

    static Outcome save(const Receipt& receipt)
    {
        Outcome outcome;
        VoucherStore store(std::make_shared<PaymentJournal>());
        outcome.done = store.saveVoucher(receipt.voucher, receipt.lines, &outcome.error);
        return outcome;
    }

    Outcome deleteInvoice()
    {
        Outcome outcome;
        outcome.done = VoucherStore(std::make_shared<InvoiceJournal>())
                           .deleteVoucher(*storedVoucher(billed_.objectForKey("vouKey")), &outcome.error);
        return outcome;
    }

    // The invoice saved again by its editor for the debtor 1101.
    Outcome moveInvoice()
    {
        Record moved = *storedVoucher(billed_.objectForKey("vouKey"));
        moved.setObject("1101", "vouArapCode");
        moved.setObject("Modified", "vouStatus");
        const Array lines{Record{{"vouAcctCode", "4000"},
                                 {"vouAcctTitle", "Sales"},
                                 {"vouAmount", d("107")},
                                 {"vouCostCentre1", "HQ"},
                                 {"vouDescription", ""}}};
        Outcome outcome;
        VoucherStore store(std::make_shared<InvoiceJournal>());
        outcome.done = store.saveVoucher(moved, lines, &outcome.error);
        return outcome;
    }

    // Runs a user's work on a thread of its own, as a second user saves.
    static Outcome asAnotherUser(const std::function<Outcome()>& work)
    {
        Outcome outcome;
        std::atomic<bool> finished{false};
        std::thread user([&] {
            outcome = work();
            finished = true;
        });
        platform::MainThread::processUntil([&] { return finished.load(); });
        user.join();
        return outcome;
    }

    // The invoice's links as "applied/tax", in the order of the payments' keys.
    QStringList billedLinks()
    {
        QStringList texts;
        for (const Value& row : book_->lookup(
                 QStringLiteral("SELECT * FROM act_payments WHERE `vouInvoiceKey` = %1 ORDER BY `vouKey`")
                     .arg(RVDataModeller::quotedStringForObject(billedKey(), book_->databaseType()))))
            texts << row.record().objectForKey("vouAppAmt").toDecimal().toString() + "/" +
                         row.record().objectForKey("vouAppAmtTax").toDecimal().toString();
        return texts;
    }

    qint64 receipts()
    {
        return book_->lookup("SELECT * FROM act_vouchers WHERE `vouJournalType` = 'PA'").count();
    }

    Record billed_;
};

// --- One after the other ---------------------------------------------------------------------

// A receipt window opened on the invoice; meanwhile the other user did
// something to it; then the receipt is saved. Saved only when the invoice is
// still the debtor's and due what it applies; otherwise nothing is written
// and the reason names the invoice and, for a change, its due now.
TEST_P(TwoUsersOnOneInvoice, AReceiptSavedAfterTheOtherUserActedOnItsInvoice)
{
    struct Case {
        const char* meanwhile;
        std::function<Outcome()> otherUser;
        const char* refusal; // none: saved
        QStringList links;
    } const cases[] = {
        {"nothing",
         [] {
             return Outcome{true, {}};
         },
         nullptr,
         {"100/7"}},
        {"paid it in full", [this] { return save(openReceipt()); }, paidInFull, {"100/7"}},
        {"paid 60 of it",
         [this] { return save(openReceipt("60")); },
         "The invoice J2403/0001 was changed meanwhile: 40.00 and tax 7.00 are due on it now.",
         {"60/0"}},
        {"deleted it", [this] { return deleteInvoice(); }, deleted, {}},
        {"moved it to another debtor",
         [this] { return moveInvoice(); },
         "The invoice J2403/0001 was changed meanwhile: it is no longer an item of this party in this "
         "currency.",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        book_->execute("DELETE FROM act_payments");
        book_->execute("DELETE FROM act_v_details");
        book_->execute("DELETE FROM act_vouchers");
        billed_ = invoice("AR", "100", "7");
        const Receipt mine = openReceipt();
        const Outcome other = asAnotherUser(c.otherUser);
        ASSERT_TRUE(other.done) << other.error.toStdString();
        const qint64 receiptsBefore = receipts();

        const Outcome saved = save(mine);
        if (!c.refusal) {
            EXPECT_TRUE(saved.done) << saved.error.toStdString();
            EXPECT_EQ(receipts(), receiptsBefore + 1);
        } else {
            EXPECT_FALSE(saved.done);
            EXPECT_EQ(saved.error, QString(c.refusal));
            EXPECT_EQ(receipts(), receiptsBefore);
        }
        EXPECT_EQ(billedLinks(), c.links);
        EXPECT_EQ(count("act_payments"), c.links.count());
    }
}

// The editor shows the refusal: the window stays with the user's input, and
// its alert names the invoice and its due now.
TEST_P(TwoUsersOnOneInvoice, TheReceiptWindowNamesTheInvoiceTheOtherUserPaidOrDeleted)
{
    struct Case {
        const char* meanwhile;
        std::function<Outcome()> otherUser;
        const char* refusal;
    } const cases[] = {
        {"paid it in full", [this] { return save(openReceipt()); }, paidInFull},
        {"deleted it", [this] { return deleteInvoice(); }, deleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        book_->execute("DELETE FROM act_payments");
        book_->execute("DELETE FROM act_vouchers");
        billed_ = invoice("AR", "100", "7");
        PaymentRecordController* editor = openNew(seed("1100", billed_));
        tickRow(editor, 0);
        typeInto(editor, "vouPaidAmtIn", "107");
        chooseChecking(editor, "vouAcctTitleIn", "1200");
        ASSERT_TRUE(enabled(editor, "btnSave"));
        ASSERT_TRUE(asAnotherUser(c.otherUser).done);
        const qint64 receiptsBefore = receipts();

        platform::TestResponder<platform::Alert> alerts(QList<int>{});
        click(editor, "btnSave");
        EXPECT_TRUE(isOpen(editor));
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().first().messageText, "The voucher was not saved.");
        EXPECT_EQ(alerts.shown().first().informativeText, QString(c.refusal));
        EXPECT_EQ(receipts(), receiptsBefore);
    }
}

// --- At the same time ---------------------------------------------------------------------------

// The first user's write stops just before its COMMIT, holding its locks,
// while the second user's starts; the first commits, and the second, which
// waited for it, is refused with the book as the first left it.
TEST_P(TwoUsersOnOneInvoice, TheSecondOfTwoWritesAtOnceSeesTheFirst)
{
    struct Case {
        const char* first;
        const char* second;
        bool firstDeletes;
        bool secondDeletes;
        const char* refusal;
        QStringList links;
    } const cases[] = {
        {"a receipt", "a receipt", false, false, paidInFull, {"100/7"}},
        {"the delete", "a receipt", true, false, deleted, {}},
        {"a receipt", "the delete", false, true, hasPayments, {"100/7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " first, then " + c.second);
        book_->execute("DELETE FROM act_payments");
        book_->execute("DELETE FROM act_v_details");
        book_->execute("DELETE FROM act_vouchers");
        billed_ = invoice("AR", "100", "7");
        const Receipt firstReceipt = openReceipt();
        const Receipt secondReceipt = openReceipt();
        Outcome first;
        Outcome second;
        TwoUsers users(book_->databaseType(), [](const QString& sql) { return sql == "COMMIT"; });
        users.run([&] { first = c.firstDeletes ? deleteInvoice() : save(firstReceipt); },
                  [&] { second = c.secondDeletes ? deleteInvoice() : save(secondReceipt); });

        EXPECT_TRUE(first.done) << first.error.toStdString();
        EXPECT_FALSE(second.done);
        EXPECT_EQ(second.error, QString(c.refusal));
        EXPECT_EQ(billedLinks(), c.links);
        EXPECT_EQ(count("act_payments"), c.links.count());
    }
}

// A receipt holds its month and has not locked its invoice yet; a delete of
// the invoice, in the same month, waits for the month without holding the
// invoice (month first, then rows), so the receipt takes the invoice and
// saves, and the delete is refused for the receipt's link, with no deadlock
// for the back end to break.
TEST_P(TwoUsersOnOneInvoice, ADeleteWaitingForTheMonthHoldsNoInvoiceTheReceiptNeeds)
{
    const Receipt receipt = openReceipt();
    Outcome saved;
    Outcome deleted;
    const bool server = book_->databaseType() != "SQLite";
    TwoUsers users(book_->databaseType(), [](const QString& sql) { return sql.contains("act_vouchers"); });
    users.run([&] { saved = save(receipt); }, [&] { deleted = deleteInvoice(); },
              [&] {
                  if (!server)
                      return;
                  ASSERT_TRUE(ServerSessions::waitForALockWait(*book_));
                  const std::shared_ptr<RVDataModeller> third = book_->newModeller();
                  RVTransactionGuard transaction(*third);
                  QString error;
                  EXPECT_TRUE(third->lookup(
                      QStringLiteral("SELECT `vouKey` FROM act_vouchers WHERE `vouKey` = %1 "
                                     "FOR UPDATE NOWAIT")
                          .arg(RVDataModeller::quotedStringForObject(billedKey(), book_->databaseType())),
                      &error))
                      << "the waiting delete holds the invoice: " << error.toStdString();
              });

    EXPECT_TRUE(saved.done) << saved.error.toStdString();
    EXPECT_FALSE(deleted.done);
    EXPECT_EQ(deleted.error, hasPayments);
    EXPECT_EQ(billedLinks(), QStringList{"100/7"});
}

// A stored receipt that Bob saved again after this user read it: this
// user's save writes nothing over his, links included, and names him and
// the time. Read again, it saves.
TEST_P(TwoUsersOnOneInvoice, AReceiptSavedAgainMeanwhileIsNotWrittenOver)
{
    const Receipt first = openReceipt();
    ASSERT_TRUE(save(first).done);
    const Value key = first.voucher.objectForKey("vouKey");
    book_->execute(QStringLiteral("UPDATE act_vouchers SET `vouDateUpdate` = %1 WHERE `vouKey` = %2")
                       .arg(RVDataModeller::quotedStringForDate(QDateTime(QDate(2024, 3, 16), QTime(10, 0)),
                                                                "datetime", book_->databaseType()),
                            RVDataModeller::quotedStringForObject(key, book_->databaseType())));
    const auto reopened = [&] {
        Receipt receipt{*storedVoucher(key), first.lines};
        receipt.voucher.setObject("Modified", "vouStatus");
        return receipt;
    };
    Receipt mine = reopened();
    Receipt bobs = reopened();
    bobs.voucher.setObject("B-1", "vouChequeNoIn");
    settings().setObject(QStringLiteral("bob"), SettingKeys::databaseUserName);
    const Outcome bobSaved = save(bobs);
    settings().setObject(QStringLiteral("alice"), SettingKeys::databaseUserName);
    ASSERT_TRUE(bobSaved.done) << bobSaved.error.toStdString();
    // Bob's links gone: a refused save that wrote anything would bring them back.
    book_->execute("DELETE FROM act_payments");

    mine.voucher.setObject("Mine", "vouDescription");
    const Outcome saved = save(mine);
    EXPECT_FALSE(saved.done);
    EXPECT_EQ(saved.error,
              "The voucher R2403/0001 was changed by bob on 2024 Mar 16 10:00:01, after it was opened here.");
    EXPECT_EQ(count("act_payments"), 0);
    EXPECT_EQ(storedVoucher(key)->text("vouChequeNoIn"), "B-1");
    EXPECT_EQ(storedVoucher(key)->text("vouDescription"), "");

    Receipt again = reopened();
    again.voucher.setObject("Mine", "vouDescription");
    const Outcome savedAgain = save(again);
    EXPECT_TRUE(savedAgain.done) << savedAgain.error.toStdString();
    EXPECT_EQ(storedVoucher(key)->text("vouChequeNoIn"), "B-1");
    EXPECT_EQ(storedVoucher(key)->text("vouDescription"), "Mine");
    EXPECT_EQ(billedLinks(), QStringList{"100/7"});
}

// The payment editor open on a stored receipt while Bob saves it: its Save
// names him, writes nothing, and Reload shows his version, which then saves.
TEST_P(TwoUsersOnOneInvoice, TheReceiptEditorSaysWhoSavedTheReceiptAndReloadsIt)
{
    const Receipt first = openReceipt();
    ASSERT_TRUE(save(first).done);
    const Value key = first.voucher.objectForKey("vouKey");
    book_->execute(QStringLiteral("UPDATE act_vouchers SET `vouDateUpdate` = %1 WHERE `vouKey` = %2")
                       .arg(RVDataModeller::quotedStringForDate(QDateTime(QDate(2024, 3, 16), QTime(10, 0)),
                                                                "datetime", book_->databaseType()),
                            RVDataModeller::quotedStringForObject(key, book_->databaseType())));
    PaymentRecordController* editor = reopen(key);
    ASSERT_TRUE(editor);
    Receipt bobs{*storedVoucher(key), first.lines};
    bobs.voucher.setObject("Modified", "vouStatus");
    bobs.voucher.setObject("B-1", "vouChequeNoIn");
    settings().setObject(QStringLiteral("bob"), SettingKeys::databaseUserName);
    const Outcome bobSaved = save(bobs);
    settings().setObject(QStringLiteral("alice"), SettingKeys::databaseUserName);
    ASSERT_TRUE(bobSaved.done) << bobSaved.error.toStdString();

    typeInto(editor, "vouDescription", "Mine");
    click(editor, "btnSave");
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(message(editor),
              "The voucher R2403/0001 was changed by bob on 2024 Mar 16 10:00:01, after it was opened here.");
    EXPECT_EQ(storedVoucher(key)->text("vouDescription"), "");
    answerSheet(editor->window(), "Reload");
    EXPECT_FALSE(isOpen(editor));

    auto* reloaded =
        qobject_cast<PaymentRecordController*>(VoucherRecordController::windowForVoucherKey(key.text()));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(control(reloaded, "vouChequeNoIn")->text(), "B-1");
    typeInto(reloaded, "vouDescription", "Mine");
    EXPECT_EQ(saveAndClose(reloaded), key);
    EXPECT_EQ(storedVoucher(key)->text("vouDescription"), "Mine");
    EXPECT_EQ(storedVoucher(key)->text("vouChequeNoIn"), "B-1");
    EXPECT_EQ(billedLinks(), QStringList{"100/7"});
    EXPECT_EQ(receipts(), 1);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, TwoUsersOnOneInvoice, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
