// The Save key in an editor whose Save is off says why on the message line,
// with a beep: the first rule the voucher fails, as Save would have said it.
// Nothing is written, the window stays with what was typed and the keyboard
// stays in the field it was in. Every editor: general, cash, invoice and
// payment.

#include "PaymentBook.h"

#include "vouchers/ServiceRecordController.h"

#include <QWindow>

#include <functional>

using quor::test::TestBook;

namespace {

// PaymentBook's parties, checking account 1200 and bank charges, with one
// receivable invoice of 100.00 of the debtor 1100 for the receipts to apply.
class SaveKey : public PaymentBook {
protected:
    void SetUp() override
    {
        PaymentBook::SetUp();
        if (book_)
            invoice("AR", "100", "0");
    }

    // The new voucher of the journal in its editor, dated 15 March 2024; a
    // payment is a receipt of the debtor 1100, its open invoice listed.
    VoucherRecordController* openOfJournal(const QString& journal)
    {
        if (journal == "PA")
            return openNew(seed("1100"));
        VoucherRecordController* editor = openNewOfJournal(journal.toLatin1().constData());
        if (editor)
            typeInto(editor, "vouTransDay", "15");
        return editor;
    }


    // A line added with Add Line, its account's picker closed without a choice.
    static void lineWithoutAccount(VoucherRecordController* editor)
    {
        editor->voucherDetailsController()->addDetail();
        settle();
        editor->voucherDetailsController()->closePopover();
        settle();
    }

    static void invoiceOf(VoucherRecordController* editor, const char* party, const char* lineAmount)
    {
        control(editor, "vouArapCode")->setText(QString::fromLatin1(party));
        typeInto(editor, "vouAmt", "100");
        typeInto(editor, "vouAmtTax", "0");
        addAmountLine(editor, "4000", lineAmount);
    }

    static void cashOf(VoucherRecordController* editor, const char* checking, const char* lineAmount)
    {
        if (*checking) {
            auto* accounts = control<QComboBox>(editor, "vouCheckAcctTitle");
            accounts->setCurrentIndex(accounts->findData(QString::fromLatin1(checking)));
        }
        typeInto(editor, "vouAmount", "50");
        addAmountLine(editor, "5000", lineAmount);
    }

    // Money received into the checking account given ("" for none), the
    // debtor's invoice ticked.
    static void receiptOf(VoucherRecordController* editor, const char* received, const char* checking)
    {
        if (*checking)
            chooseChecking(editor, "vouAcctTitleIn", checking);
        typeInto(editor, "vouPaidAmtIn", received);
        tickRow(editor, 0);
    }

    void closeMarch()
    {
        book_->insert(
            QStringLiteral("act_log"),
            Record{{"logYear", 2024}, {"logMonth", 3}, {"logStatus", "Closed"}, {"logUser", "alice"}});
    }
};

TEST_P(SaveKey, SaysWhySaveIsOffWithABeepAndWritesNothing)
{
    using Enter = std::function<void(VoucherRecordController*)>;
    const Enter unbalanced = [](VoucherRecordController* editor) {
        addLine(editor, "1000", "Cash", "100", "0");
        addLine(editor, "4000", "Sales", "0", "90");
    };
    const Enter balanced = [](VoucherRecordController* editor) {
        addLine(editor, "1000", "Cash", "100", "0");
        addLine(editor, "4000", "Sales", "0", "100");
    };
    const auto andThen = [](Enter first, Enter second) {
        return [first, second](VoucherRecordController* editor) {
            first(editor);
            second(editor);
        };
    };
    const auto typed = [](const char* field, const char* text) {
        return [field, text](VoucherRecordController* editor) { typeInto(editor, field, text); };
    };
    const struct {
        const char* journal;
        const char* rule;
        bool marchClosed;
        Enter enter;
        const char* message;
    } cases[] = {
        {"GE", "totals", false, unbalanced, "Total Debit amount is not equal to Total Credit amount."},
        {"GE", "line without an account", false, andThen(balanced, lineWithoutAccount),
         "Every line of the voucher needs an account."},
        {"GE", "day", false, andThen(unbalanced, typed("vouTransDay", "0")),
         "Please enter a valid transaction date."},
        {"GE", "day of the month", false, andThen(unbalanced, typed("vouTransDay", "32")),
         "Please enter a valid transaction date."},
        {"GE", "period", false, andThen(unbalanced, typed("vouTransMonth", "Feb")),
         "Please enter only vouchers for Mar 2024."},
        {"GE", "rate", false, andThen(unbalanced, typed("vouExchangeRate", "0")),
         "Please enter the Exchange Rate."},
        {"GE", "closed month", true, balanced, "The accounts are closed for this period."},
        {"CP", "amount", false, [](VoucherRecordController* e) { cashOf(e, "1200", "49"); },
         "Voucher Amount is not equal to total details amount."},
        {"CP", "checking account", false,
         [](VoucherRecordController* e) {
             cashOf(e, "", "50");
             lineWithoutAccount(e);
         },
         "Please select a Checking Account."},
        {"CR", "line without an account", false,
         [](VoucherRecordController* e) {
             cashOf(e, "1200", "50");
             lineWithoutAccount(e);
         },
         "Every line of the voucher needs an account."},
        {"CR", "period", false,
         [](VoucherRecordController* e) {
             cashOf(e, "1200", "49");
             typeInto(e, "vouTransMonth", "Apr");
         },
         "Please enter only vouchers for Mar 2024."},
        {"AR", "amount", false, [](VoucherRecordController* e) { invoiceOf(e, "1100", "90"); },
         "Voucher Amount is not equal to total details amount."},
        {"AR", "no debtor", false,
         [](VoucherRecordController* e) {
             invoiceOf(e, "", "100");
             lineWithoutAccount(e);
         },
         "Please enter a Receivable Account Code."},
        {"AP", "no creditor account", false,
         [](VoucherRecordController* e) {
             invoiceOf(e, "5000", "100");
             lineWithoutAccount(e);
         },
         "Please enter a valid Payable Account Code."},
        {"AR", "line without an account", false,
         [](VoucherRecordController* e) {
             invoiceOf(e, "1100", "100");
             lineWithoutAccount(e);
         },
         "Every line of the voucher needs an account."},
        {"AR", "date", false,
         [](VoucherRecordController* e) {
             invoiceOf(e, "1100", "90");
             typeInto(e, "vouTransDay", "31");
             typeInto(e, "vouTransMonth", "Apr");
         },
         "Please enter a valid transaction date."},
        {"PA", "money left over", false, [](VoucherRecordController* e) { receiptOf(e, "150", "1200"); },
         "The total invoice paid amount is not equal to the cheque amount."},
        {"PA", "checking account", false, [](VoucherRecordController* e) { receiptOf(e, "150", ""); },
         "Please select a Checking Account."},
        {"PA", "checking account for the bank charges", false,
         [](VoucherRecordController* e) {
             receiptOf(e, "0", "");
             typeInto(e, "vouBankCharges", "5");
         },
         "Please select a Checking Account for the bank charges."},
        {"PA", "rate", false,
         [](VoucherRecordController* e) {
             receiptOf(e, "150", "1200");
             typeInto(e, "vouExchangeRate", "0");
         },
         "Please enter the Exchange Rate."},
        {"PA", "period", false,
         [](VoucherRecordController* e) {
             receiptOf(e, "150", "1200");
             typeInto(e, "vouTransYear", "2023");
         },
         "Please enter only vouchers for Mar 2024."},
    };
    const qint64 vouchersBefore = count("act_vouchers");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " " + c.rule);
        if (c.marchClosed)
            closeMarch();
        VoucherRecordController* editor = openOfJournal(QString::fromLatin1(c.journal));
        ASSERT_TRUE(editor);
        c.enter(editor);
        ASSERT_FALSE(enabled(editor, "btnSave")) << "the case must leave Save off";
        QApplication::setActiveWindow(editor->window());
        QLineEdit* description = control(editor, "vouDescription");
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("typed"));
        const QString typed = description->text();
        platform::BeepRecorder beeps;

        QTest::keyClick(editor->window()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        settle();

        EXPECT_EQ(message(editor).toStdString(), c.message);
        EXPECT_EQ(beeps.count(), 1);
        ASSERT_TRUE(isOpen(editor));
        EXPECT_FALSE(enabled(editor, "btnSave"));
        EXPECT_EQ(QApplication::focusWidget(), description);
        EXPECT_EQ(description->text(), typed);
        EXPECT_EQ(count("act_vouchers"), vouchersBefore);
        delete editor;
        settle();
        if (c.marchClosed)
            book_->execute(QStringLiteral("DELETE FROM act_log"));
    }
}

// A voucher opened and left as it was has nothing to say, and no beep.
TEST_P(SaveKey, AnUnchangedVoucherKeepsQuiet)
{
    const Record stored = addStoredVoucher({"5000 100 0", "4000 0 100"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    ASSERT_TRUE(editor);
    QApplication::setActiveWindow(editor->window());
    ASSERT_FALSE(enabled(editor, "btnSave"));
    platform::BeepRecorder beeps;
    QTest::keyClick(editor->window()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(message(editor), "");
    EXPECT_EQ(beeps.count(), 0);
    EXPECT_TRUE(isOpen(editor));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SaveKey, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
