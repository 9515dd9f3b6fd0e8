#include "ListFixtures.h"
#include "vouchers/PaymentBook.h"
#include "vouchers/VoucherWindow.h"

#include "app/Preferences.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "printing/PrintViewController.h"
#include "vouchers/ServiceRecordController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace printingtest;

namespace {

// An editor's window whose buttons bring up documents, printed to PDF.
template <typename Base>
class Printing : public Base {
protected:
    // The text of the first page of the document that the editor's button
    // brings up, printed to `file`; the document window in `*shown` when
    // asked for, else closed.
    QString printed(VoucherRecordController* editor, const char* button, const QString& file,
                    PrintViewController** shown = nullptr)
    {
        PrintViewController* document = nullptr;
        const QString pdf = printedToPdf(dir.filePath(file), [&] {
            Base::click(editor, button);
            document = Base::shownDocument();
            ASSERT_TRUE(document);
            document->print();
        });
        if (shown)
            *shown = document;
        else if (document)
            document->close();
        Base::settle();
        return pdfPageText(pdf, 1).simplified();
    }

    quor::test::TempDir dir;
};

class EditorDocument : public Printing<VoucherWindow> {};

INSTANTIATE_TEST_SUITE_P(SQLite, EditorDocument, ::testing::Values("SQLite"), quor::test::TestBook::databaseTypeName);

TEST_P(EditorDocument, PrintInTheGeneralEditorOpensTheVoucherDocumentThatPrints)
{
    ASSERT_TRUE(book_);
    const Record stored = addStoredVoucher({"5000 100 0", "4000 0 100"}, Record{{"vouDescription", "Office <supplies>"}});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    ASSERT_TRUE(editor);
    settle();
    const QString refNo = stored.objectForKey(QStringLiteral("vouRefNo")).text();

    PrintViewController* document = nullptr;
    const QString text = printed(editor, "btnPrint", QStringLiteral("general.pdf"), &document);

    ASSERT_TRUE(document);
    EXPECT_EQ(document->title(), QStringLiteral("Print General Voucher %1").arg(refNo));
    for (const QString& shown : {QStringLiteral("General Voucher"), refNo, QStringLiteral("Office <supplies>"),
                                 QStringLiteral("5000 Expenses 100.00"), QStringLiteral("4000 Sales 100.00"),
                                 QStringLiteral("100.00 100.00"), QStringLiteral("Status Created")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Modified"))) << text.toStdString();
}

TEST_P(EditorDocument, ShowInvoiceOpensTheCustomerInvoiceThatPrints)
{
    ASSERT_TRUE(book_);
    book_->addAccount("1100", "Debtors", "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctDebtorCreditor", "Debtor"}});
    const Record stored = book_->addVoucher(
        "AR", QDate(2024, 3, 15),
        Record{{"vouType", "J"}, {"vouArapCode", "1100"}, {"vouPayorPayee", "Debtors"}, {"vouInvoiceNo", "INV-7"},
               {"vouAmt", Decimal(100)}, {"vouAmtTax", Decimal(7)}});
    book_->addLine(stored, "1100", "107", "0");
    book_->addLine(stored, "4000", "0", "107", Record{{"vouDescription", "Consulting"}});
    auto* editor = qobject_cast<ServiceRecordController*>(VoucherRecordController::showVoucherRecordWindow(stored));
    ASSERT_TRUE(editor);
    settle();
    ASSERT_TRUE(enabled(editor, "btnShowInvoice"));

    PrintViewController* document = nullptr;
    const QString text = printed(editor, "btnShowInvoice", QStringLiteral("invoice.pdf"), &document);

    ASSERT_TRUE(document);
    const QString refNo = stored.objectForKey(QStringLiteral("vouRefNo")).text();
    EXPECT_EQ(document->title(), QStringLiteral("Print Customer Invoice %1").arg(refNo));
    for (const QString& shown : {QStringLiteral("Customer Invoice"), QStringLiteral("INV-7"),
                                 QStringLiteral("Consulting"), QStringLiteral("107.00")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
}

// Opened from its list, a stored invoice shows the status it has, Created;
// Show Invoice prints that status and the customer block as the invoice has
// it: the customer's name once above the address, no payer line and no
// cheque number.
TEST_P(EditorDocument, ShowInvoicePrintsTheStoredStatusAndTheCustomerOnce)
{
    ASSERT_TRUE(book_);
    book_->addAccount("1100", "Harbour Traders", "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctDebtorCreditor", "Debtor"}});
    book_->insert("act_address", Record{{"acctCode", "1100"},
                                        {"acctAddressLine1", "12 Quay Street"},
                                        {"acctAddressCountry", "Portsmouth"}});
    const Record stored = book_->addVoucher(
        "AR", QDate(2024, 3, 15),
        Record{{"vouType", "J"}, {"vouArapCode", "1100"}, {"vouPayorPayee", "Harbour Traders"},
               {"vouInvoiceNo", "INV-8"}, {"vouDescription", "March consulting"}, {"vouAmt", Decimal(100)},
               {"vouAmtTax", Decimal(0)}});
    book_->addLine(stored, "1100", "100", "0");
    book_->addLine(stored, "4000", "0", "100", Record{{"vouDescription", "Consulting"}});
    auto* editor = qobject_cast<ServiceRecordController*>(VoucherRecordController::showVoucherRecordWindow(stored));
    ASSERT_TRUE(editor);
    settle();
    ASSERT_EQ(control(editor, "vouStatus")->text(), QStringLiteral("Created"));

    // The customer block and the description stand side by side: the text
    // runs across both.
    const QString text = printed(editor, "btnShowInvoice", QStringLiteral("invoice.pdf"));
    for (const QString& shown : {QStringLiteral("Description Harbour Traders March consulting 12 Quay Street Portsmouth"),
                                 QStringLiteral("Status Created")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Harbour Traders")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Cheque Number"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Modified"))) << text.toStdString();
}

// A name typed into the company record is printed nowhere until it is
// saved: Show Invoice prints the stored name while the edit is on the
// company tab and after Don't Save, and the new name once it is saved.
TEST_P(EditorDocument, ShowInvoicePrintsTheStoredCompanyRecordNotTheOneBeingEdited)
{
    ASSERT_TRUE(book_);
    book_->addAccount("1100", "Debtors", "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctDebtorCreditor", "Debtor"}});
    const Record stored = book_->addVoucher("AR", QDate(2024, 3, 15),
                                            Record{{"vouType", "J"},
                                                   {"vouArapCode", "1100"},
                                                   {"vouPayorPayee", "Debtors"},
                                                   {"vouInvoiceNo", "INV-9"},
                                                   {"vouAmt", Decimal(100)},
                                                   {"vouAmtTax", Decimal(0)}});
    book_->addLine(stored, "1100", "100", "0");
    book_->addLine(stored, "4000", "0", "100", Record{{"vouDescription", "Consulting"}});
    auto* editor =
        qobject_cast<ServiceRecordController*>(VoucherRecordController::showVoucherRecordWindow(stored));
    ASSERT_TRUE(editor);
    settle();
    // The company tab with " UNSAVED" typed at the end of the name.
    const auto editName = [] {
        auto* preferences = new Preferences;
        preferences->showWindow();
        QTabWidget* tabs = preferences->tabView();
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->tabText(index) == QLatin1String("Company"))
                tabs->setCurrentIndex(index);
        }
        auto* name = preferences->window()->findChild<QLineEdit*>(QStringLiteral("comName"));
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, QStringLiteral(" UNSAVED"));
        return preferences;
    };
    const auto printedName = [&](const char* file) {
        const QString text = printed(editor, "btnShowInvoice", QString::fromLatin1(file));
        EXPECT_TRUE(text.contains(QStringLiteral("Test Company"))) << text.toStdString();
        return text.contains(QStringLiteral("Test Company UNSAVED")) ? "Test Company UNSAVED"
                                                                     : "Test Company";
    };
    using AlertResponder = platform::TestResponder<platform::Alert>;

    Preferences* preferences = editName();
    EXPECT_STREQ(printedName("while-edited.pdf"), "Test Company");
    {
        AlertResponder dontSave({platform::Alert::SecondButton});
        preferences->close();
        EXPECT_EQ(dontSave.shown().size(), 1);
    }
    settle();
    EXPECT_STREQ(printedName("after-dont-save.pdf"), "Test Company");

    preferences = editName();
    preferences->btnSave->click();
    EXPECT_EQ(preferences->message->text(), QStringLiteral("Record has been successfully saved."));
    EXPECT_STREQ(printedName("after-save.pdf"), "Test Company UNSAVED");
    preferences->close();
}

// Payments and receipts saved through their window, reopened and printed.
class PaymentDocument : public Printing<PaymentBook> {
protected:
    // The line of the payment's window showing `item`.
    static int rowOf(VoucherRecordController* editor, const Record& item)
    {
        const Array lines = editor->voucherDetailsController()->voucherDetails();
        for (int row = 0; row < lines.count(); ++row)
            if (lines.recordAt(row).objectForKey("vouKey") == item.objectForKey("vouKey"))
                return row;
        ADD_FAILURE() << "no line of " << item.objectForKey("vouRefNo").text().toStdString();
        return -1;
    }
};

INSTANTIATE_TEST_SUITE_P(SQLite, PaymentDocument, ::testing::Values("SQLite"), quor::test::TestBook::databaseTypeName);

// The payment journal prints the exchange gain or loss that the window of
// the payment shows: a receipt whose surplus became its credit note (the
// note at the receipt's rate, the invoice at its own), a payment whose
// surplus became its debit note, and a set-off of an invoice against
// another payment's credit note without money.
TEST_P(PaymentDocument, ThePaymentJournalPrintsTheGainOrLossTheWindowShows)
{
    ASSERT_TRUE(book_);
    const Record sold = invoice("AR", "1000", "70", Record{{"vouExchangeRate", d("1.3")}});
    const Record bought = invoice("AP", "-200", "-14");
    const Record billed = invoice("AR", "100", "0", Record{{"vouExchangeRate", d("1.1")}});
    const Record credited = invoice("AP", "-100", "0",
                                    Record{{"vouArapCode", "1100"}, {"vouInvoiceType", "CN"},
                                           {"vouInvoiceNo", "R2402/0007"}, {"vouExchangeRate", d("1.2")}});
    struct Case {
        const char* name;
        std::function<void(PaymentRecordController*)> enter;
        Record seedFrom;
        const char* party;
        const char* gainLoss;
    };
    const std::vector<Case> cases{
        // 1,200 at 1.35 less 1,070 at 1.30 and the note's 130 at 1.35
        {"a receipt with its credit note",
         [](PaymentRecordController* editor) {
             typeInto(editor, "vouExchangeRate", "1.35");
             tickRow(editor, 0);
             typeInto(editor, "vouPaidAmtIn", "1200");
             typeInto(editor, "vouChequeNoIn", "778812");
             chooseChecking(editor, "vouAcctTitleIn", "1200");
             click(editor, "btnCreateDebitCreditNote");
         },
         sold, "1100", "53.50"},
        {"a payment with its debit note",
         [](PaymentRecordController* editor) {
             tickRow(editor, 0);
             typeInto(editor, "vouPaidAmtOut", "250");
             chooseChecking(editor, "vouAcctTitleOut", "1200");
             click(editor, "btnCreateDebitCreditNote");
         },
         bought, "2000", "0.00"},
        // the invoice's 100 at 1.10 settled by a note booked at 1.20
        {"a set-off of an invoice and a credit note",
         [&](PaymentRecordController* editor) {
             tickRow(editor, rowOf(editor, billed));
             tickRow(editor, rowOf(editor, credited));
         },
         Record(), "1100", "10.00"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        PaymentRecordController* editor = openNew(seed(QString::fromLatin1(each.party), each.seedFrom));
        each.enter(editor);
        const Value key = saveAndClose(editor);
        ASSERT_FALSE(key.isNone());
        PaymentRecordController* payment = reopen(key);
        ASSERT_TRUE(payment);
        const QString shownGainLoss = shown(payment, "vouExchGainLoss");
        EXPECT_EQ(shownGainLoss, QString::fromLatin1(each.gainLoss));
        const QString journal = printed(payment, "btnPrint", QString::fromLatin1(each.name) + ".pdf");
        EXPECT_TRUE(journal.contains(QStringLiteral("Exch Gain/(Loss) %1 (USD)").arg(shownGainLoss)))
            << journal.toStdString();
        payment->close();
        settle();
    }
}

// The receipt keeps its payer and its cheque number, and prints the status
// the receipt has: Created, as its window shows.
TEST_P(PaymentDocument, AReceiptPrintsItsPayerItsChequeNumberAndItsStoredStatus)
{
    ASSERT_TRUE(book_);
    PaymentRecordController* editor = openNew(seed("1100", invoice("AR", "1000", "70")));
    tickRow(editor, 0);
    typeInto(editor, "vouPaidAmtIn", "1070");
    typeInto(editor, "vouChequeNoIn", "778812");
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    PaymentRecordController* receipt = reopen(saveAndClose(editor));
    ASSERT_TRUE(receipt);
    const QString text = printed(receipt, "btnShowReceipt", QStringLiteral("receipt.pdf"));
    // The payer and then the customer block, beside the description.
    for (const QString& shown : {QStringLiteral("RECEIVED FROM Description Acme Acme Cheque Number 778812"),
                                 QStringLiteral("Amount Received (USD) 1,070.00"), QStringLiteral("Status Created")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Modified"))) << text.toStdString();
}

} // namespace
