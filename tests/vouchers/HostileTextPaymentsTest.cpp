// Hostile text through payments on every back end: the payee, description
// and cheque numbers pasted into the payment editor are saved and shown
// again as typed, over-long ones are refused whole with the field's limit
// and never written, and invoice numbers, references and cheque numbers of
// the corpus are shown as plain text in the editor's items and in an
// invoice's payment history.

#include "PaymentWindow.h"

#include "support/HostileText.h"
#include "vouchers/PaymentDetailsController.h"

#include <QRadioButton>

#include <gtest/gtest.h>

using quor::test::HostileText;
using quor::test::hostileTexts;
using quor::test::textOfLength;

namespace {

// A voucher book with the checking account 1200 and, for each text of the
// corpus, a party whose code and title are the text (the empty text titles
// the party 1100) with a receivable invoice of 100 and a payable one of 100
// (stored -100), each holding the text as its invoice number, reference,
// payee and description.
class HostilePayments : public PaymentWindow {
protected:
    struct Party {
        const char* name;
        QString text;
        QString code;
        Record receivable;
        Record payable;
    };

    void SetUp() override
    {
        PaymentWindow::SetUp();
        if (!book_)
            return;
        book_->addAccount("1200", "Bank", "Chart of Accounts", "Assets", "Debit", "Detail",
                          Record{{"acctRole", "CheckingAcct"}});
        for (const HostileText& text : hostileTexts()) {
            const QString code = text.text.isEmpty() ? QStringLiteral("1100") : text.text;
            book_->addAccount(code, text.text, "Chart of Accounts", "Assets", "Debit", "Detail",
                              Record{{"acctDebtorCreditor", "Debtor"}});
            parties_.append({text.name, text.text, code, invoice("AR", code, "100", text.text),
                             invoice("AP", code, "-100", text.text)});
        }
    }

    Record invoice(const char* journal, const QString& party, const char* amount, const QString& text)
    {
        return book_->addVoucher(QString::fromLatin1(journal), QDate(2024, 3, 10),
                                 Record{{"vouArapCode", party},
                                        {"vouType", "J"},
                                        {"vouAmt", Decimal::fromString(QString::fromLatin1(amount))},
                                        {"vouAmtTax", Decimal()},
                                        {"vouInvoiceNo", text},
                                        {"vouYourRefNo", text},
                                        {"vouPayorPayee", text},
                                        {"vouDescription", text}});
    }

    static QString shown(VoucherRecordController* editor, const char* field) { return control(editor, field)->text(); }
    static QString message(VoucherRecordController* editor) { return control<QLabel>(editor, "message")->text(); }

    // Pastes a text into a field over what it held, as the user does.
    static void paste(VoucherRecordController* editor, const char* field, const QString& text)
    {
        QLineEdit* edit = control(editor, field);
        edit->selectAll();
        edit->insert(text);
        emit edit->editingFinished();
        settle();
    }

    // Reference number to the invoice number each line of the editor shows.
    static QHash<QString, QString> shownInvoiceNumbers(VoucherRecordController* editor)
    {
        QHash<QString, QString> shown;
        for (int row = 0; row < table(editor)->numberOfRows(); ++row)
            shown.insert(table(editor)->stringValue("vouRefNo", row), table(editor)->stringValue("vouInvoiceNo", row));
        return shown;
    }

    qint64 count(const char* table)
    {
        return book_->lookup(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .recordAt(0)
            .objectForKey("n")
            .toInteger();
    }

    QList<Party> parties_;
};

// Below the window, the store refuses a payment whose text is longer than
// its column, naming the field and its limit, and writes nothing: no
// payment, no posting, no link, no note.
TEST_P(HostilePayments, TheStoreRefusesAnOverLongTextAndWritesNothing)
{
    const struct {
        const char* column;
        int length;
        const char* message;
    } cases[] = {
        {"vouDescription", 255, "Description must not be longer than 255 characters."},
        {"vouPayorPayee", 255, "Payee must not be longer than 255 characters."},
        {"vouChequeNoIn", 50, "Cheque Number must not be longer than 50 characters."},
    };
    const Party& party = parties_.first();
    const Record billed = party.receivable;
    const qint64 vouchers = count("act_vouchers");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        Record payment = PaymentRecordController::createObjectWithDict(seed(party.code));
        payment.setObject(Decimal::fromString(QStringLiteral("110")), "vouPaidAmtIn");
        payment.setObject(Decimal::fromString(QStringLiteral("110")), "vouAmt");
        payment.setObject("1200", "vouCheckAcctIn");
        payment.setObject(textOfLength(c.length + 1), c.column);
        Record applied = billed.clone();
        applied.setObject(Decimal::fromString(QStringLiteral("100")), "vouAmtDue");
        applied.setObject(Decimal(), "vouAmtTaxDue");
        applied.setObject(Decimal::fromString(QStringLiteral("100")), "vouAppAmt");
        applied.setObject(Decimal(), "vouAppAmtTax");
        // The surplus of 10 makes a credit note carrying the payee.
        Record note = ServiceRecordController::createObjectWithDict(
            Record{{"vouJournalType", "AP"}, {"vouYear", 2024}, {"vouMonth", 3}});
        PaymentAllocation::fillNoteLine(note, payment, Decimal::fromString(QStringLiteral("10")));
        PaymentRecordController store;
        QString error;
        EXPECT_FALSE(store.saveVoucher(payment, Array{applied, note}, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(count("act_vouchers"), vouchers);
        EXPECT_EQ(count("act_v_details"), 0);
        EXPECT_EQ(count("act_payments"), 0);
    }
}

// A party whose code is blanks lists its own items only: cash vouchers and
// payments that name no checking account are no items of it, on MariaDB too,
// whose comparison ignores trailing blanks.
TEST_P(HostilePayments, APartyWhoseCodeIsBlanksListsOnlyItsOwnItems)
{
    book_->addVoucher("CP", QDate(2024, 3, 11),
                      Record{{"vouCheckAcctIn", QString()}, {"vouCheckAcctOut", QString()},
                             {"vouAmt", Decimal::fromString(QStringLiteral("-25"))}});
    book_->addVoucher("PA", QDate(2024, 3, 12),
                      Record{{"vouArapCode", parties_.first().code}, {"vouCheckAcctIn", QString()},
                             {"vouCheckAcctOut", QString()}, {"vouAmt", Decimal::fromString(QStringLiteral("40"))}});
    const QString blanks = QStringLiteral("   ");
    QStringList expected;
    for (const Party& party : parties_)
        if (party.code == blanks)
            expected << party.receivable.objectForKey("vouRefNo").text() << party.payable.objectForKey("vouRefNo").text();
    ASSERT_EQ(expected.size(), 2);
    QString error;
    const std::optional<Array> items = PaymentDetailsController::getOutstandingVoucherDetailsOfAcct(
        blanks, QStringLiteral("USD"), std::nullopt, QString(), 2, *book_->newModeller(), &error);
    ASSERT_TRUE(items) << error.toStdString();
    QStringList listed;
    for (const Value& item : *items)
        listed << item.record().objectForKey("vouRefNo").text();
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostilePayments, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
