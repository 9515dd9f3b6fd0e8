// Hostile text in the printed documents on every back end: a customer
// invoice and a general voucher whose company, customer, header and rows hold
// the whole corpus, read from the book as the editors read them, print every
// text as typed: never as markup, never as a placeholder filled again.

#include "DocumentFixtures.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"

#include "platform/core/Localization.h"
#include "printing/PrintViewController.h"

#include <gtest/gtest.h>

namespace {

using namespace printingtest;
using quor::test::HostileText;
using quor::test::hostileTexts;
using quor::test::TestBook;

// One instance per back end; the parameter is the back end's name. The book is created in the test
// body rather than in SetUp, so a back end without a server is skipped before any book is opened.
class HostileDocuments : public ::testing::TestWithParam<const char*> {
protected:
    // The stored rows of a query.
    Array read(const QString& sql) { return documents_->book->lookup(sql); }

    // Non-fatal, so every missing text is reported, each with its part of the document, the text
    // itself and the whole printed text.
    void expectPrinted(const QString& printed, const QString& text, const char* where)
    {
        EXPECT_TRUE(quor::test::printedTextShows(printed, text))
            << where << ": " << text.toStdString() << " not in:\n" << printed.toStdString();
    }

    // Declared before `documents_`, so it is destroyed after the book.
    quor::test::TempDir dir_;
    std::unique_ptr<DocumentBook> documents_;
};

TEST_P(HostileDocuments, AnInvoiceAndAVoucherPrintEveryTextOfTheBookAsTyped)
{
    // A missing server is skipped only when test servers are not required. When they are, the test
    // runs on.
    if (TestBook::serverMissing(QString::fromLatin1(GetParam())) && !quor::test::TestServers::required())
        GTEST_SKIP() << "no " << GetParam() << " test server";
    documents_ = std::make_unique<DocumentBook>(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(documents_->book);
    TestBook& book = *documents_->book;
    const QList<HostileText>& corpus = hostileTexts();
    // The company, the customer and its address take texts of the corpus in
    // turn; every row of the documents holds one.
    const auto corpusText = [&](int index) { return corpus.at(index % corpus.size()).text; };
    // Indices wrap with `%`. If the corpus held only 20 texts, for example, index 22 would take
    // text 2.
    documents_->launcher.book().setRootObject(Record{{"comName", corpusText(0) + QStringLiteral(" & ") + corpusText(14)},
                                              {"comAddressLine1", corpusText(11)},
                                              {"comAddressLine2", corpusText(15)},
                                              {"comAddressLine3", corpusText(22)},
                                              {"comAddressLine4", corpusText(24)},
                                              {"comLocalCurrency", "USD"}});
    // The same joined name is the account title and the payor, so the invoice must print three
    // corpus texts as one string.
    const QString customer = corpusText(3) + QLatin1Char(' ') + corpusText(12) + QLatin1Char(' ') + corpusText(23);
    // Marked as a debtor so it can be the receivable account of the AR voucher.
    book.addAccount("1210", customer, "Chart of Accounts", "Assets", "Debit", "Detail",
                    Record{{"acctDebtorCreditor", "Debtor"}});
    // The address row is tied to the customer by its account code 1210.
    book.insert("act_address", Record{{"acctCode", "1210"},
                                      {"acctAddressLine1", corpusText(13)},
                                      {"acctAddressLine2", corpusText(16)},
                                      {"acctAddressLine3", corpusText(19)},
                                      {"acctAddressLine4", corpusText(21)},
                                      {"acctAddressCountry", corpusText(9)}});
    // Its title is the "account title" that the voucher check below expects to find.
    book.addAccount("4000", corpusText(5), "Chart of Accounts", "Profit and Loss", "Credit");

    // The returned record supplies both the key for the reads and the voucher for `addLine`.
    const Record stored = book.addVoucher("AR", QDate(2024, 3, 15),
                                          Record{{"vouArapCode", "1210"},
                                                 {"vouPayorPayee", customer},
                                                 {"vouInvoiceNo", corpusText(10)},
                                                 {"vouDescription", corpusText(2)},
                                                 {"vouAmt", amount("10")}});
    // One line per corpus text, so each text reaches both documents as a row description.
    for (const HostileText& text : corpus)
        book.addLine(stored, "4000", "0", "1", Record{{"vouDescription", text.text}});
    // Quoted for this back end, so the same SQL runs on each of them.
    const QString key = RVDataModeller::quotedStringForObject(stored.objectForKey("vouKey"), book.databaseType());
    // The header is read back from the table, so it is printed from what the back end actually
    // stored.
    const Array headers = read(QStringLiteral("SELECT * FROM `act_vouchers` WHERE `vouKey` = %1").arg(key));
    ASSERT_EQ(headers.count(), 1);
    const Record invoice = headers.recordAt(0);
    Array invoiceLines;
    Array voucherLines;
    // Ordered by sequence number, so the rows keep the corpus order.
    for (const Value& line :
         read(QStringLiteral("SELECT * FROM `act_v_details` WHERE `vouKey` = %1 ORDER BY `vouSequenceNo`").arg(key))) {
        const Record row = line.record();
        // Invoice rows take only the stored description and a fixed amount of 1. Voucher rows keep
        // the whole stored row.
        invoiceLines.append(Record{{"vouDescription", row.objectForKey("vouDescription")}, {"vouAmount", amount("1")}});
        voucherLines.append(row);
    }
    ASSERT_EQ(invoiceLines.count(), corpus.count());

    PrintViewController* invoiceWindow = nullptr;
    // The lambda opens and prints the invoice. The text returned for invoice.pdf is what the
    // checks below search.
    const QString printedInvoice = quor::test::printedText(dir_.filePath(QStringLiteral("invoice.pdf")), [&] {
        invoiceWindow =
            PrintViewController::showDocument(L(PrintViewController::customerInvoice), invoice, invoiceLines);
        invoiceWindow->print();
    });
    // The pointer is set only inside the lambda, so this fails if the document was never opened.
    ASSERT_NE(invoiceWindow, nullptr);
    // An empty error means every placeholder of the invoice was filled.
    EXPECT_EQ(invoiceWindow->fillingError(), QString());
    // These are the indices the company record used above.
    for (const int index : {0, 14, 11, 15, 22, 24})
        expectPrinted(printedInvoice, corpusText(index), "company");
    expectPrinted(printedInvoice, customer, "customer");
    // These are the indices of the customer's address row.
    for (const int index : {13, 16, 19, 21, 9})
        expectPrinted(printedInvoice, corpusText(index), "customer address");
    expectPrinted(printedInvoice, corpusText(10), "invoice number");
    for (const HostileText& text : corpus)
        expectPrinted(printedInvoice, text.text, text.name);
    invoiceWindow->close();

    // The stored header cloned and retyped as GE with numbering type G, so the same voucher prints
    // as a general voucher.
    Record general = invoice.clone();
    general.setObject(QStringLiteral("GE"), QStringLiteral("vouJournalType"));
    general.setObject(QStringLiteral("G"), QStringLiteral("vouType"));
    PrintViewController* voucherWindow = nullptr;
    const QString printedVoucher = quor::test::printedText(dir_.filePath(QStringLiteral("voucher.pdf")), [&] {
        voucherWindow = PrintViewController::showDocument(L(PrintViewController::generalVoucher), general, voucherLines);
        voucherWindow->print();
    });
    ASSERT_NE(voucherWindow, nullptr);
    EXPECT_EQ(voucherWindow->fillingError(), QString());
    // The header's description.
    expectPrinted(printedVoucher, corpusText(2), "description");
    // Title of account 4000, which the voucher's rows show.
    expectPrinted(printedVoucher, corpusText(5), "account title");
    for (const HostileText& text : corpus)
        expectPrinted(printedVoucher, text.text, text.name);
    voucherWindow->close();
}

// Each instance is named by `databaseTypeName`.
INSTANTIATE_TEST_SUITE_P(BackEnds, HostileDocuments, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
