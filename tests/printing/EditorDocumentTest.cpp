#include "ListFixtures.h"
#include "vouchers/VoucherWindow.h"

#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"
#include "vouchers/ServiceRecordController.h"

#include <gtest/gtest.h>

using namespace printingtest;

namespace {

class EditorDocument : public VoucherWindow {
protected:
    // The document window that came up last.
    static PrintViewController* openDocument()
    {
        PrintViewController* found = nullptr;
        for (platform::WindowController* window : platform::WindowRegistry::windows())
            if (auto* document = qobject_cast<PrintViewController*>(window))
                found = document;
        return found;
    }

    quor::test::TempDir dir;
};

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
    const QString pdf = printedToPdf(dir.filePath(QStringLiteral("general.pdf")), [&] {
        click(editor, "btnPrint");
        document = openDocument();
        ASSERT_TRUE(document);
        document->print();
    });

    ASSERT_TRUE(document);
    EXPECT_EQ(document->title(), QStringLiteral("Print General Voucher %1").arg(refNo));
    const QString text = pdfPageText(pdf, 1).simplified();
    for (const QString& shown : {QStringLiteral("General Voucher"), refNo, QStringLiteral("Office <supplies>"),
                                 QStringLiteral("5000 Expenses 100.00"), QStringLiteral("4000 Sales 100.00"),
                                 QStringLiteral("100.00 100.00")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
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
    const QString pdf = printedToPdf(dir.filePath(QStringLiteral("invoice.pdf")), [&] {
        click(editor, "btnShowInvoice");
        document = openDocument();
        ASSERT_TRUE(document);
        document->print();
    });

    ASSERT_TRUE(document);
    const QString refNo = stored.objectForKey(QStringLiteral("vouRefNo")).text();
    EXPECT_EQ(document->title(), QStringLiteral("Print Customer Invoice %1").arg(refNo));
    const QString text = pdfPageText(pdf, 1).simplified();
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

    PrintViewController* document = nullptr;
    const QString pdf = printedToPdf(dir.filePath(QStringLiteral("invoice.pdf")), [&] {
        click(editor, "btnShowInvoice");
        document = openDocument();
        ASSERT_TRUE(document);
        document->print();
    });
    // The customer block and the description stand side by side: the text
    // runs across both.
    const QString text = pdfPageText(pdf, 1).simplified();
    for (const QString& shown : {QStringLiteral("Description Harbour Traders March consulting 12 Quay Street Portsmouth"),
                                 QStringLiteral("Status Created")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " not in\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Harbour Traders")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Cheque Number"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Modified"))) << text.toStdString();
}

} // namespace
