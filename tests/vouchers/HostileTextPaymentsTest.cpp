// Hostile text through payments on every back end: the payee, description
// and cheque numbers pasted into the payment editor are saved and shown
// again as typed, over-long ones are refused whole with the field's limit
// and never written, and invoice numbers, references and cheque numbers of
// the corpus are shown as plain text in the editor's items and in an
// invoice's payment history.

#include "PaymentWindow.h"

#include "printing/PrintViewController.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"
#include "vouchers/PaymentDetailsController.h"
#include "vouchers/PaymentJournal.h"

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
// payee and description; each text a cost-centre code can hold (not empty,
// not only blanks) is a level-1 cost centre.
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
            if (!text.text.trimmed().isEmpty())
                book_->addCostCentre(text.text, text.text);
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

    // Reference number to the invoice number each line of the editor shows.
    static QHash<QString, QString> shownInvoiceNumbers(VoucherRecordController* editor)
    {
        QHash<QString, QString> shown;
        for (int row = 0; row < table(editor)->numberOfRows(); ++row)
            shown.insert(table(editor)->stringValue("vouRefNo", row), table(editor)->stringValue("vouInvoiceNo", row));
        return shown;
    }

    QList<Party> parties_;
};

// A new payment of each party lists its open items with their invoice
// numbers as typed and shows the party's title as its payee; the texts
// pasted into the description and the cheque number of the side that moves
// money and the cost centre chosen by the text are saved with the payee, and
// the payment reopens showing them and its item's invoice number as typed.
TEST_P(HostilePayments, TextsPastedIntoAPaymentAreSavedAndReopenedAsTyped)
{
    const struct Side {
        const char* name;
        const char* cheque;
        const char* money;
        const char* checking;
        bool receivable;
    } sides[] = {
        {"receipt", "vouChequeNoIn", "vouPaidAmtIn", "vouAcctTitleIn", true},
        {"payment", "vouChequeNoOut", "vouPaidAmtOut", "vouAcctTitleOut", false},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        for (const Party& party : parties_) {
            SCOPED_TRACE(party.name);
            PaymentRecordController* editor = openNew(seed(party.code));
            EXPECT_EQ(shown(editor, "vouArapCode"), party.code);
            EXPECT_EQ(shown(editor, "vouPayorPayee"), party.text);
            const Record invoice = side.receivable ? party.receivable : party.payable;
            const QString invoiceRefNo = invoice.objectForKey("vouRefNo").text();
            // The receipts settled the receivable invoices before the payments.
            QHash<QString, QString> open{{party.payable.objectForKey("vouRefNo").text(), party.text}};
            if (side.receivable)
                open.insert(party.receivable.objectForKey("vouRefNo").text(), party.text);
            EXPECT_EQ(shownInvoiceNumbers(editor), open);
            if (!side.receivable) {
                control<QRadioButton>(editor, "vouPayment")->click();
                settle();
            }
            for (const char* field : {"vouDescription", side.cheque}) {
                paste(editor, field, party.text);
                EXPECT_EQ(shown(editor, field), party.text) << field;
            }
            auto* centres = control<QComboBox>(editor, "vouCostCentre1");
            const QString centre = centres->findText(party.text) >= 0 ? party.text : QStringLiteral("HQ");
            centres->setCurrentIndex(centres->findText(centre));
            for (int row = 0; row < table(editor)->numberOfRows(); ++row)
                if (table(editor)->stringValue("vouRefNo", row) == invoiceRefNo)
                    tickRow(editor, row);
            typeInto(editor, side.money, "100");
            chooseChecking(editor, side.checking, "1200");
            const Value key = saveAndClose(editor);
            ASSERT_FALSE(key.isNone());

            const std::optional<Record> stored = storedVoucher(key);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->objectForKey("vouArapCode").text(), party.code);
            EXPECT_EQ(stored->objectForKey("vouCostCentre1").text(), centre);
            for (const char* column : {"vouPayorPayee", "vouDescription", "vouChequeNo", side.cheque})
                EXPECT_EQ(stored->objectForKey(column).text(), party.text) << column;

            PaymentRecordController* again = reopen(key);
            ASSERT_TRUE(again);
            for (const char* field : {"vouPayorPayee", "vouDescription", side.cheque})
                EXPECT_EQ(shown(again, field), party.text) << field;
            EXPECT_EQ(control<QComboBox>(again, "vouCostCentre1")->currentText(), centre);
            ASSERT_EQ(table(again)->numberOfRows(), 1);
            EXPECT_EQ(table(again)->stringValue("vouRefNo", 0), invoiceRefNo);
            EXPECT_EQ(table(again)->stringValue("vouInvoiceNo", 0), party.text);
            again->close();
            settle();
        }
    }
}

// The payee is the party's title, not typed here. A pasted text one
// character longer than its field's column is refused whole with the limit
// on the message line; a text of exactly the length (characters outside the
// Basic Multilingual Plane counting once) is taken.
TEST_P(HostilePayments, AnOverLongPasteIsRefusedWholeWithItsLimit)
{
    const struct {
        const char* field;
        int length;
    } fields[] = {{"vouDescription", 255}, {"vouChequeNoIn", 50}, {"vouChequeNoOut", 50}};
    PaymentRecordController* editor = openNew(seed(parties_.first().code));
    for (const auto& field : fields) {
        SCOPED_TRACE(field.field);
        paste(editor, field.field, QStringLiteral("kept"));
        paste(editor, field.field, textOfLength(field.length + 1));
        EXPECT_EQ(shown(editor, field.field), "kept");
        EXPECT_EQ(message(editor), QStringLiteral("This text can have at most %1 characters.").arg(field.length));
        paste(editor, field.field, textOfLength(field.length, 1));
        EXPECT_EQ(shown(editor, field.field), textOfLength(field.length, 1));
    }
}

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
        VoucherStore store(std::make_shared<PaymentJournal>());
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

// A receipt applied to one invoice per text of the corpus, its payee,
// description and cheque number hostile too, prints its journal and the
// customer's receipt with every text as typed: never as markup, never as a
// placeholder filled again.
TEST_P(HostilePayments, AReceiptAndItsJournalPrintEveryTextAsTyped)
{
    const QString payee = QStringLiteral("O'Brien & <b>Sons</b> {COMPANY_NAME}");
    const QString description = QStringLiteral("say \"hi\" %@ %1 <script>alert(1)</script>");
    const QString cheque = QStringLiteral("<!-- {DETAILS} --> \\");
    book_->addAccount("9100", payee, "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctDebtorCreditor", "Debtor"}});
    for (const HostileText& text : hostileTexts())
        invoice("AR", QStringLiteral("9100"), "1", text.text);
    PaymentRecordController* editor = openNew(seed(QStringLiteral("9100")));
    ASSERT_EQ(table(editor)->numberOfRows(), hostileTexts().size());
    // The money first: each tick then spends the next 1 of it.
    typeInto(editor, "vouPaidAmtIn", QString::number(hostileTexts().size()));
    for (int row = 0; row < table(editor)->numberOfRows(); ++row)
        tickRow(editor, row);
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    paste(editor, "vouDescription", description);
    paste(editor, "vouChequeNoIn", cheque);
    const Value key = saveAndClose(editor);
    ASSERT_FALSE(key.isNone());
    PaymentRecordController* again = reopen(key);
    ASSERT_TRUE(again);

    for (const char* button : {"btnPrint", "btnShowReceipt"}) {
        SCOPED_TRACE(button);
        PrintViewController* document = nullptr;
        const QString printed = quor::test::printedText(
            folder_.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(button))), [&] {
                ASSERT_TRUE(enabled(again, button));
                click(again, button);
                document = shownDocument();
                ASSERT_TRUE(document);
                document->print();
            });
        ASSERT_TRUE(document);
        EXPECT_EQ(document->fillingError(), QString());
        for (const QString& text : {payee, description, cheque})
            EXPECT_TRUE(quor::test::printedTextShows(printed, text)) << text.toStdString() << " not in:\n"
                                                                     << printed.toStdString();
        for (const HostileText& text : hostileTexts())
            EXPECT_TRUE(quor::test::printedTextShows(printed, text.text)) << text.name << " not in:\n"
                                                                          << printed.toStdString();
        document->close();
        settle();
    }
}

// An invoice's payment history shows the invoice's number, reference and
// payee and each payment's reference and cheque number as typed.
TEST_P(HostilePayments, ThePaymentHistoryShowsReferencesAndChequeNumbersAsTyped)
{
    for (const Party& item : parties_) {
        SCOPED_TRACE(item.name);
        // A reference number holds 20 characters and is never empty; any
        // other text keeps the payment's own number.
        Record fields{{"vouType", "R"}, {"vouArapCode", item.code}, {"vouChequeNo", item.text},
                      {"vouDescription", item.text}};
        if (!item.text.isEmpty() && item.text.toUcs4().size() <= 20)
            fields.setObject(item.text, "vouRefNo");
        const Record receipt = book_->addVoucher("PA", QDate(2024, 3, 12), fields);
        book_->addPaymentLink(receipt, item.receivable, "40", "0");

        PaymentHistoryController* history = openHistory(item.receivable);
        ASSERT_TRUE(history);
        QWidget* sheet = history->window();
        for (const char* field : {"vouInvoiceNo", "vouYourRefNo", "vouPayorPayee"})
            EXPECT_EQ(sheet->findChild<QLineEdit*>(field)->text(), item.text) << field;
        auto* rows = sheet->findChild<platform::TableView*>("detailsTableView");
        ASSERT_EQ(rows->numberOfRows(), 1);
        EXPECT_EQ(rows->stringValue("vouRefNo", 0), receipt.objectForKey("vouRefNo").text());
        EXPECT_EQ(rows->stringValue("vouChequeNo", 0), item.text);
        for (const QLabel* label : sheet->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        invoiceWindow_->close();
        settle();
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostilePayments, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
