// What every journal's save stores: a voucher of a journal, its lines on
// detail accounts. A line on a header account, whichever journal posts it,
// and a voucher without its journal type are refused in the save's
// transaction with the reason, and the book stays as it was.

#include "PaymentBook.h"

#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "vouchers/CashJournal.h"
#include "vouchers/CashRecordController.h"
#include "vouchers/InvoiceJournal.h"
#include "vouchers/PaymentAllocation.h"
#include "vouchers/ServiceRecordController.h"

#include <functional>

using quor::test::TestBook;

namespace {

// The payment book with the header account 1500 "Fixed Assets" above the
// detail account 1510 "Equipment", and the invoice J2403/0001 of 100 plus
// tax 7 to the debtor 1100.
class PostingAccounts : public PaymentBook {
protected:
    void SetUp() override
    {
        PaymentBook::SetUp();
        if (!book_)
            return;
        book_->addAccount("1500", "Fixed Assets", "Chart of Accounts", "Assets", "Debit", "Header");
        book_->addAccount("1510", "Equipment", "1500", "Assets", "Debit", "Detail");
        billed_ = invoice("AR", "100", "7");
        forgetHeard();
    }

    static Record seeded(const Record& voucher, const Record& values)
    {
        Record filled = voucher;
        for (const QString& key : values.allKeys())
            filled.setObject(values.objectForKey(key), key);
        return filled;
    }

    // A cash voucher of March 2024 paying or receiving 25 through `checking`,
    // its amount line on `account`.
    static std::pair<Record, Array> cashVoucher(const char* journal, const char* checking, const char* account)
    {
        const bool out = QString::fromLatin1(journal) == "CP";
        const Record voucher = seeded(
            CashRecordController::createObjectWithDict(Record{{"vouJournalType", journal}, {"vouYear", 2024}, {"vouMonth", 3}}),
            Record{{out ? "vouCheckAcctOut" : "vouCheckAcctIn", checking}, {out ? "vouPaidAmtOut" : "vouPaidAmtIn", d("25")}});
        return {voucher, Array{amountLine(account, "25")}};
    }

    static Record amountLine(const char* account, const char* amount)
    {
        return Record{{"vouAcctCode", account}, {"vouAmount", d(amount)}, {"vouCostCentre1", "HQ"}, {"vouDescription", ""}};
    }

    // A receipt of the invoice's 107 from the debtor into `checking`.
    std::pair<Record, Array> receipt(const char* checking)
    {
        std::optional<Array> items = openItems("1100", "USD", billed_.text("vouKey"));
        Record line = items && !items->isEmpty() ? items->recordAt(0) : Record();
        PaymentAllocation::tick(line, Decimal());
        const Record voucher = seeded(PaymentRecordController::createObjectWithDict(seed("1100", billed_)),
                                      Record{{"vouPaidAmtIn", d("107")}, {"vouCheckAcctIn", checking}});
        return {voucher, Array{line}};
    }

    // Every row of the tables a save writes, as text.
    QStringList bookRows()
    {
        QStringList rows;
        for (const char* table : {"act_vouchers", "act_v_details", "act_payments"})
            for (const Value& row : book_->lookup(QStringLiteral("SELECT * FROM %1").arg(table))) {
                QStringList values{QString::fromLatin1(table)};
                for (const Value& value : row.record().allValues())
                    values << value.toString();
                rows.append(values.join("|"));
            }
        rows.sort();
        return rows;
    }

    Record billed_;
};

TEST_P(PostingAccounts, EveryJournalRefusesALineOnAHeaderAccountAndAVoucherWithoutJournal)
{
    const QString header = "The account 1500 Fixed Assets is a header account. A line can be posted to a detail "
                           "account only.";
    const QString noJournal = "A voucher cannot be saved without its journal type.";
    const auto general = [](const Record& voucher, const Array& lines) {
        return [=](QString* error) { return VoucherStore().saveVoucher(voucher, lines, error); };
    };
    const auto withJournal = [](std::shared_ptr<VoucherStore::Journal> journal,
                                const std::pair<Record, Array>& voucher) {
        return [=](QString* error) { return VoucherStore(journal).saveVoucher(voucher.first, voucher.second, error); };
    };
    const Record invoiceHeader =
        seeded(ServiceRecordController::createObjectWithDict(
                   Record{{"vouJournalType", "AR"}, {"vouYear", 2024}, {"vouMonth", 3}, {"vouArapCode", "1100"}}),
               Record{{"vouAmt", d("25")}});
    const struct {
        const char* what;
        std::function<bool(QString*)> save;
        QString message;
    } cases[] = {
        {"a general voucher's line", general(newVoucher(2024, 3), {line("1500", "25", "0"), line("4000", "0", "25")}),
         header},
        {"a cash payment's amount line", withJournal(std::make_shared<CashJournal>(), cashVoucher("CP", "1200", "1500")),
         header},
        {"a cash receipt's checking account",
         withJournal(std::make_shared<CashJournal>(), cashVoucher("CR", "1500", "4000")), header},
        {"an invoice's amount line",
         withJournal(std::make_shared<InvoiceJournal>(), {invoiceHeader, Array{amountLine("1500", "25")}}), header},
        {"a payment's checking account", withJournal(std::make_shared<PaymentJournal>(), receipt("1500")), header},
        {"a voucher without journal type",
         general(seeded(newVoucher(2024, 3), Record{{"vouJournalType", ""}}),
                 {line("5000", "25", "0"), line("4000", "0", "25")}),
         noJournal},
    };
    const QStringList before = bookRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(c.save(&error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(bookRows(), before);
        EXPECT_EQ(heardNames(), QStringList());
    }

    // The same vouchers on detail accounts are stored.
    QString error;
    EXPECT_TRUE(general(newVoucher(2024, 3), {line("1510", "25", "0"), line("4000", "0", "25")})(&error))
        << error.toStdString();
    EXPECT_TRUE(withJournal(std::make_shared<CashJournal>(), cashVoucher("CR", "1200", "1510"))(&error))
        << error.toStdString();
    EXPECT_TRUE(withJournal(std::make_shared<PaymentJournal>(), receipt("1200"))(&error)) << error.toStdString();
}

// A voucher stored with a line on a header account before such lines were
// refused opens with that line as stored; saving it again is refused, in
// the window's alert, and the window stays with the voucher.
TEST_P(PostingAccounts, AVoucherAlreadyOnAHeaderAccountOpensAsStoredAndIsNotSavedSo)
{
    const Record stored = addStoredVoucher({"1500 40 0", "4000 0 40"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    ASSERT_TRUE(editor);
    QStringList shown;
    for (const Value& item : editor->voucherDetailsController()->voucherDetails())
        shown << item.record().text("vouAcctCode") + " " + item.record().text("vouAcctTitle");
    EXPECT_EQ(shown, (QStringList{"1500 Fixed Assets", "4000 Sales"}));

    QStringList alerts;
    platform::TestResponder<platform::Alert> answer([&](platform::Alert& alert) {
        alerts << alert.messageText() + " " + alert.informativeText();
        return int(platform::Alert::FirstButton);
    });
    typeInto(editor, "vouDescription", "Moved");
    ASSERT_TRUE(enabled(editor, "btnSave"));
    click(editor, "btnSave");
    EXPECT_EQ(alerts, QStringList{"The voucher was not saved. The account 1500 Fixed Assets is a header account. "
                                  "A line can be posted to a detail account only."});
    EXPECT_TRUE(isOpen(editor));
    EXPECT_EQ(storedVoucher(stored.objectForKey("vouKey"))->text("vouDescription"), stored.text("vouDescription"));
    EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), (QStringList{"0:1500:40:0", "1:4000:0:40"}));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PostingAccounts, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
