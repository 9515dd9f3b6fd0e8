/*
 * Tests how PrintViewController fills the HTML of customer invoices and receipts. It covers the
 * company block, taken from the launcher book's root record, and the customer block, read from the
 * database on each back end. It also covers totals, detail rows, escaping, dates and the print
 * window. Each test first sets up a Launcher or DocumentBook fixture, then gives a controller its
 * document name, root record and detail rows, calls initCurrencyFormatters, and only then asks for
 * filled HTML. fillingError() is checked after filling, so a failed read is told apart from an
 * empty customer. The window tests go through showDocument and then check either the alert it
 * shows or the PDF it prints.
 */
#include "DocumentFixtures.h"
#include "ListFixtures.h"
#include "datakit/DataKitTestSupport.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"

#include "app/Launcher.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentView.h"
#include "platform/ui/TestResponder.h"
#include "printing/HtmlTemplate.h"
#include "printing/PrintViewController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform;
using namespace printingtest;
using quor::test::TestBook;

namespace {

// Puts every company placeholder between pipes, so one comparison shows which field got which
// value, and an empty field shows as two pipes side by side.
const QString companyBlock = QStringLiteral(
    "{COMPANY_LOGO}|{COMPANY_NAME}|{COMPANY_ADDRESS}|{COMPANY_LOCALITY}|{COMPANY_POSTAL}|{COMPANY_EMAIL}|"
    "{COMPANY_TAXREG_NO}");

// One row of the table: a label for SCOPED_TRACE, the company record to install (nullopt for
// none), and the block as it must read once filled.
struct CompanyCase {
    const char* name;
    std::optional<Record> company;
    const char* filled;
};

TEST(DocumentCompanyBlock, FillsNameAddressLinesThatAreThereAndLabelsOnlyWithTheirValues)
{
    const Record full{{"comName", "Zirado Trading"},     {"comAddressLine1", "1 Harbour Road"},
                      {"comAddressLine2", ""},           {"comAddressLine3", "Level 3"},
                      {"comAddressLine4", ""},           {"comAddressCountry", "Singapore"},
                      {"comAddressPostal", "018956"},    {"comEmail", "accounts@zirado.test"},
                      {"comTaxReg", "M2-0012345-6"}};
    // Cloned, so that changing bare leaves full as it was for the first case.
    Record bare = full.clone();
    // An empty e-mail and a null tax number must both drop their labels, so the block ends in two
    // empty fields rather than "Email:" and "Tax Reg. No.:".
    bare.setObject(QString(), QStringLiteral("comEmail"));
    bare.setObject(Value::null(), QStringLiteral("comTaxReg"));
    const CompanyCase cases[] = {
        {"all fields, address lines 2 and 4 empty", full,
         "|Zirado Trading|1 Harbour Road<br>Level 3<br>|Singapore|018956|Email:accounts@zirado.test|"
         "Tax Reg. No.:M2-0012345-6"},
        {"no e-mail and no tax number: no bare labels", bare,
         "|Zirado Trading|1 Harbour Road<br>Level 3<br>|Singapore|018956||"},
        {"no company record", std::nullopt, "||||||"},
    };
    // Each case gets a fresh Launcher, so the company record of one case cannot carry over to the
    // next; the controller is made after the record is installed.
    for (const CompanyCase& each : cases) {
        SCOPED_TRACE(each.name);
        Launcher launcher;
        launcher.book().setRootObject(each.company);
        PrintViewController controller;
        QString html = companyBlock;

        // With no company record, all seven fields are empty and only the six separating pipes
        // remain.
        EXPECT_EQ(controller.htmlStringForCompanyInfo(html), QString::fromUtf8(each.filled));
    }
}

TEST(DocumentCompanyBlock, TheLogoIsEmbeddedAsPngAndADamagedOneLeavesItsPlaceEmpty)
{
    Launcher launcher;
    PrintViewController controller;
    const QString logoPlaceholder = QStringLiteral("{COMPANY_LOGO}");

    // The fixture logo is a 40 by 20 PNG, as the size check below confirms.
    launcher.book().setRootObject(Record{{"comImage", logoPng()}});
    QString html = logoPlaceholder;
    controller.htmlStringForCompanyInfo(html);
    // The logo becomes an img tag whose source is a base64 data URI; the test cuts off this prefix
    // to get at the encoded bytes.
    const QString prefix = QStringLiteral("<img alt=\"Company_logo\" class=\"logo\" src=\"data:Image/png;base64,");
    ASSERT_TRUE(html.startsWith(prefix)) << html.toStdString();
    ASSERT_TRUE(html.endsWith(QStringLiteral("\" />")));
    // chopped(4) removes the closing `" />`, which is exactly four characters, leaving only the
    // base64 text.
    const QByteArray png = QByteArray::fromBase64(html.mid(prefix.size()).chopped(4).toLatin1());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png).size(), QSize(40, 20));

    // Cut short, as a MySQL blob limit cuts a large image.
    launcher.book().setRootObject(Record{{"comImage", logoPng().left(40)}});
    // The earlier call rewrote html in place, so the placeholder is put back before the second
    // fill.
    html = logoPlaceholder;
    // A truncated image that cannot be read yields an empty string instead of an img tag.
    EXPECT_EQ(controller.htmlStringForCompanyInfo(html), QString());
}

TEST(DocumentLogo, Base64PadsTheLastGroupToFourCharacters)
{
    // Inputs of 0 to 3 bytes show the padding rule. For "a" (0x61 = 01100001) the 6-bit groups are
    // 011000 and 010000, which gives "YQ" plus "==". Two bytes give three characters plus "=", and
    // three bytes give four characters with no padding. The last case reaches the two final
    // alphabet characters, '+' and '/'.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(PrintViewController::base64forData(QByteArray(bytes)), QString::fromLatin1(text)) << bytes;
}

TEST(DocumentFilling, EveryPlaceholderIsFilledEverywhereAndInsertedTextsAreNotSearchedAgain)
{
    // {A} is filled with the text {B}, and the details marker is filled with text holding {A}. If
    // inserted text were searched again, the output would show b or a further {B}.
    const HtmlTemplate::Fillings fillings{{"{A}", "{B}"}, {"{B}", "b"}, {"<!-- {DETAILS} -->", "<tr>{A}</tr>"}};

    // Every occurrence of {A} is replaced, while {C}, which has no filling, is left as written.
    EXPECT_EQ(HtmlTemplate::fill(QStringLiteral("{A} {B} {A} {C} <!-- {DETAILS} -->"), fillings),
              QStringLiteral("{B} b {B} {C} <tr>{A}</tr>"));
}

// ---- Customer block on every back end ----------------------------------------

class DocumentCustomerBlock : public ::testing::TestWithParam<const char*> {};

// Runs each customer test once for every database type TestBook reports, naming each run by
// databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, DocumentCustomerBlock, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

struct CustomerCase {
    const char* arapCode;
    const char* filled;
};

TEST_P(DocumentCustomerBlock, ReadsTheAccountWithItsAddressRowWhenThereIsOne)
{
    QUOR_TEST_BOOK_OR_SKIP(probe, GetParam());
    DocumentBook documents(GetParam());
    ASSERT_TRUE(documents.book);
    TestBook& book = *documents.book;
    // The name holds double quotes, angle brackets and an ampersand, which must come out as
    // entities, while the apostrophe, % and @ print unchanged.
    book.addAccount("1210", "O'Brien \"Big\" <b>Co</b> & Sons %@", "1200", "Assets", "Debit");
    book.insert("act_address", Record{{"acctCode", "1210"},
                                      {"acctAddressLine1", "12 <Dock> Street"},
                                      {"acctAddressLine2", ""},
                                      {"acctAddressLine3", "Unit 4"},
                                      {"acctAddressCountry", "Ireland"},
                                      {"acctAddressPostal", "D02 X285"}});
    // Account 1220 has no address row, so its name is filled and its three address fields stay
    // empty.
    book.addAccount("1220", "Walk-in Customer", "1200", "Assets", "Debit");
    // Code 9999 matches no account and the empty code names none, so all four fields are empty;
    // neither case sets fillingError.
    const CustomerCase cases[] = {
        {"1210",
         "O'Brien &quot;Big&quot; &lt;b&gt;Co&lt;/b&gt; &amp; Sons %@|12 &lt;Dock&gt; Street<br>Unit 4<br>|"
         "Ireland|D02 X285"},
        {"1220", "Walk-in Customer|||"},
        {"9999", "|||"},
        {"", "|||"},
    };
    for (const CustomerCase& each : cases) {
        SCOPED_TRACE(each.arapCode);
        PrintViewController controller;
        controller.setRootObject(Record{{"vouArapCode", each.arapCode}});
        QString html = QStringLiteral("{CUSTOMER_NAME}|{CUSTOMER_ADDRESS}|{CUSTOMER_LOCALITY}|{CUSTOMER_POSTAL}");

        EXPECT_EQ(controller.htmlStringForCustomerInfo(html), QString::fromUtf8(each.filled));
        EXPECT_EQ(controller.fillingError(), QString());
    }
}

TEST_P(DocumentCustomerBlock, AReadThatFailsIsAnErrorNotAnEmptyCustomer)
{
    QUOR_TEST_BOOK_OR_SKIP(probe, GetParam());
    DocumentBook documents(GetParam());
    ASSERT_TRUE(documents.book);
    // Dropping the address table makes the database read of the customer fail.
    documents.book->execute(QStringLiteral("DROP TABLE act_address"));
    PrintViewController controller;
    controller.setRootObject(Record{{"vouArapCode", "1210"}});
    QString html = QStringLiteral("{CUSTOMER_NAME}");

    controller.htmlStringForCustomerInfo(html);

    // Only the opening sentence, which names the account code, is checked; whatever follows it may
    // vary by back end.
    EXPECT_TRUE(controller.fillingError().startsWith(QStringLiteral("The customer 1210 could not be read.")))
        << controller.fillingError().toStdString();
}

// ---- Invoice and receipt filling ---------------------------------------------

const QString totalsBlock = QStringLiteral("{DOCUMENT_TITLE}|{REF_NUMBER}|{RECEIVED_FROM_LABEL}|{TOTAL_AMOUNT_LABEL}|"
                                           "{INV_CURRENCY}|{SUBTOTAL}|{TAX_AMOUNT}|{TOTAL_AMOUNT}|{CURRENCY}");

// rows is the text of the detail rows once shownText has stripped their markup, with cells
// separated by single blanks.
struct PrintoutCase {
    const char* name;
    const char* documentName;
    Record voucher;
    Array lines;
    const char* filled;
    const char* rows; // as the row template shows them
};

class DocumentPrintout : public ::testing::Test {
protected:
    // These fixtures run on an SQLite book only.
    DocumentBook documents{QStringLiteral("SQLite")};
};

TEST_F(DocumentPrintout, InvoicesAndReceiptsTotalTheirAmountsAndNumberRowsByPosition)
{
    // Amount 100 with tax 7 prints a subtotal of 100.00, tax of 7.00 and a total of 107.00.
    const Record invoice{{"vouJournalType", "AR"}, {"vouInvoiceNo", "INV-7"}, {"vouRefNo", "AR-0001"},
                         {"vouCurrencyCode", "USD"}, {"vouAmt", amount("100")}, {"vouAmtTax", amount("7")}};
    // Without the tax key, tax prints 0.00 and the total equals the subtotal.
    Record untaxed = invoice.clone();
    untaxed.removeObjectForKey(QStringLiteral("vouAmtTax"));
    // Travel's null amount prints as 0.00 in its row.
    const Array invoiceLines{Record{{"vouDescription", "Consulting"}, {"vouAmount", amount("60")}},
                             Record{{"vouDescription", "Travel"}, {"vouAmount", Value::null()}}};
    // The expected line puts USD, the cheque account currency, under {INV_CURRENCY} and EUR under
    // {CURRENCY}. The total of 160.50 comes from vouPaidAmtIn, not from the subtotal plus tax (150
    // + 7).
    const Record payment{{"vouJournalType", "PA"}, {"vouRefNo", "PA-0003"},   {"vouCurrencyCode", "EUR"},
                         {"vouCheckAcctCurr", "USD"}, {"vouPaidAmtIn", amount("160.5")}};
    // Subtotal 100 + 0 + 50 = 150 and tax 7 + 0 = 7. INV-2 applies nothing and is dropped, yet
    // INV-3 keeps number 3, so rows are numbered by array position. INV-3 has no tax and prints
    // 0.00, with tax shown before amount.
    const Array applied{Record{{"vouDescription", "INV-1"}, {"vouAppAmt", amount("100")}, {"vouAppAmtTax", amount("7")}},
                        Record{{"vouDescription", "INV-2"}, {"vouAppAmt", amount("0")}, {"vouAppAmtTax", amount("0")}},
                        Record{{"vouDescription", "INV-3"}, {"vouAppAmt", amount("50")}}};
    const PrintoutCase cases[] = {
        {"invoice with tax", PrintViewController::customerInvoice, invoice, invoiceLines,
         "Customer Invoice|INV-7||Total Due|USD|100.00|7.00|107.00|USD", "1 Consulting 60.00 2 Travel 0.00"},
        {"invoice without tax", PrintViewController::customerInvoice, untaxed, {},
         "Customer Invoice|INV-7||Total Due|USD|100.00|0.00|100.00|USD", ""},
        {"receipt of a payment: rows applying nothing are left out", PrintViewController::customerReceipt, payment,
         applied, "Customer Receipt|PA-0003|RECEIVED FROM|Amount Received|USD|150.00|7.00|160.50|EUR",
         "1 INV-1 7.00 100.00 3 INV-3 0.00 50.00"},
    };
    for (const PrintoutCase& each : cases) {
        SCOPED_TRACE(each.name);
        PrintViewController controller;
        controller.setDocumentName(L(each.documentName));
        controller.setRootObject(each.voucher);
        controller.setRootObjectDetails(each.lines);
        controller.initCurrencyFormatters();
        QString html = totalsBlock;

        EXPECT_EQ(controller.htmlStringForClientPrintout(html), QString::fromUtf8(each.filled));
        // generateHtmlStringForDetails returns bare table rows; wrapping them in a table lets
        // shownText read them as a document.
        EXPECT_EQ(shownText(QStringLiteral("<table>%1</table>").arg(controller.generateHtmlStringForDetails())),
                  QString::fromUtf8(each.rows));
        EXPECT_EQ(controller.fillingError(), QString());
    }
}

TEST_F(DocumentPrintout, HostileAndPlaceholderShapedTextsPrintAsTyped)
{
    const QString hostile = QStringLiteral("O'Brien \"Big\" <b>Co</b> & Sons %@");
    const QString hostileHtml = hostile.toHtmlEscaped();
    documents.book->addAccount("1210", hostile, "1200", "Assets", "Debit");
    // The company address holds a placeholder name, which must reach the output as written and not
    // be replaced by the customer filling that follows.
    documents.launcher.book().setRootObject(Record{{"comName", hostile}, {"comAddressLine1", "{CUSTOMER_NAME}"}});
    PrintViewController controller;
    controller.setDocumentName(L(PrintViewController::customerReceipt));
    // Each voucher field holds a placeholder name or markup; each must print as typed, escaped
    // where needed, and never be replaced.
    controller.setRootObject(Record{{"vouJournalType", "CR"},
                                    {"vouArapCode", "1210"},
                                    {"vouPayorPayee", hostile},
                                    {"vouDescription", "{TOTAL_AMOUNT}"},
                                    {"vouRefNo", "<!-- {DETAILS} -->"},
                                    {"vouChequeNoIn", "{SUBTOTAL}"},
                                    {"vouStatus", "<i>Created</i>"},
                                    {"vouAmt", amount("5")}});
    // The row template's own {SNO} becomes 1, but the {SNO} inside the description text stays.
    controller.setRootObjectDetails(Array{Record{{"vouDescription", hostile + QStringLiteral(" {SNO}")}}});
    controller.initCurrencyFormatters();
    QString html = QStringLiteral("{COMPANY_NAME}|{COMPANY_ADDRESS}|{CUSTOMER_NAME}|{RECEIVED_FROM}|{DESCRIPTION}|"
                                  "{REF_NUMBER}|{CHEQUE_NO_IN}|{STATUS}|<!-- {DETAILS} -->|{TOTAL_AMOUNT}");

    // Exactly ten pieces show that no field was lost, doubled or replaced by inserted text
    // carrying pipes.
    const QStringList filled = controller.htmlStringForClientPrintout(html).split(QLatin1Char('|'));

    ASSERT_EQ(filled.size(), 10) << html.toStdString();
    EXPECT_EQ(filled.at(0), hostileHtml);
    EXPECT_EQ(filled.at(1), QStringLiteral("{CUSTOMER_NAME}<br>"));
    EXPECT_EQ(filled.at(2), hostileHtml);
    EXPECT_EQ(filled.at(3), hostileHtml);
    EXPECT_EQ(filled.at(4), QStringLiteral("{TOTAL_AMOUNT}"));
    // Escaping turns the reference into plain text, so it is no longer the details comment and
    // receives no rows.
    EXPECT_EQ(filled.at(5), QStringLiteral("&lt;!-- {DETAILS} --&gt;"));
    EXPECT_EQ(filled.at(6), QStringLiteral("{SUBTOTAL}"));
    EXPECT_EQ(filled.at(7), QStringLiteral("&lt;i&gt;Created&lt;/i&gt;"));
    // The row has no amount, so it prints 0.00 after the description.
    EXPECT_EQ(shownText(QStringLiteral("<table>%1</table>").arg(filled.at(8))),
              QStringLiteral("1 %1 {SNO} 0.00").arg(hostile));
    EXPECT_EQ(filled.at(9), QStringLiteral("5.00"));
}

// The invoice names its customer once, from the account, and has no cheque:
// it carries none of the receipt's payer and cheque placeholders.
TEST_F(DocumentPrintout, TheInvoiceAndReceiptTemplatesCarryEveryPlaceholderOfTheirFillingAndKeepNone)
{
    // Every placeholder the controller fills on either document, used to check the templates hold
    // these and no others.
    const QStringList filledByThem{
        "{COMPANY_LOGO}", "{COMPANY_NAME}", "{COMPANY_ADDRESS}", "{COMPANY_LOCALITY}", "{COMPANY_POSTAL}",
        "{COMPANY_EMAIL}", "{COMPANY_TAXREG_NO}", "{CUSTOMER_NAME}", "{CUSTOMER_ADDRESS}", "{CUSTOMER_LOCALITY}",
        "{CUSTOMER_POSTAL}", "{TITLE}", "{DOCUMENT_TITLE}", "{RECEIVED_FROM_LABEL}", "{CHEQUE_NO_LABEL}",
        "{DESCRIPTION_LABEL}", "{CHEQUE_NO_IN}", "{RECEIVED_FROM}", "{DESCRIPTION}", "{DATE_LABEL}",
        "{TRANSACTION_DATE}", "{REF_LABEL}", "{REF_NUMBER}", "{ITEM_LABEL}", "{TAX_LABEL}", "{AMOUNT_LABEL}",
        "<!-- {DETAILS} -->", "{SUBTOTAL_LABEL}", "{TAX_AMOUNT_LABEL}", "{TOTAL_AMOUNT_LABEL}", "{INV_CURRENCY}",
        "{SUBTOTAL}", "{TAX_AMOUNT}", "{CURRENCY}", "{TOTAL_AMOUNT}", "{DATE_CREATE_LABEL}", "{DATE_UPDATE_LABEL}",
        "{STATUS_LABEL}", "{DATE_PRINT_LABEL}", "{DATE_CREATE}", "{DATE_UPDATE}", "{STATUS}", "{DATE_PRINT}"};
    // The placeholders of the per-row template, the document template's name plus "Details".
    const QStringList rowPlaceholders{"{SNO}", "{DESCRIPTION}", "{AMOUNT}", "{AMOUNT_TAX}"};
    for (const char* name : {PrintViewController::customerInvoice, PrintViewController::customerReceipt}) {
        SCOPED_TRACE(name);
        PrintViewController controller;
        controller.setDocumentName(L(name));
        controller.setRootObject(Record{{"vouJournalType", "AR"}});
        controller.setRootObjectDetails(Array{Record{{"vouDescription", "Consulting"}}});
        controller.initCurrencyFormatters();
        QString html = HtmlTemplate::read(controller.htmlTemplate());
        QStringList placeholders = HtmlTemplate::placeholders(html);
        placeholders.sort();
        QStringList expected = filledByThem;
        // The invoice template lacks the three receipt-only placeholders, so they are removed from
        // what it must hold.
        if (QLatin1String(name) == QLatin1String(PrintViewController::customerInvoice))
            for (const char* receiptOnly : {"{RECEIVED_FROM}", "{CHEQUE_NO_LABEL}", "{CHEQUE_NO_IN}"})
                expected.removeOne(QLatin1String(receiptOnly));
        expected.sort();

        EXPECT_EQ(placeholders, expected);
        QStringList rows = HtmlTemplate::placeholders(HtmlTemplate::read(controller.htmlTemplate() + "Details"));
        rows.sort();
        QStringList expectedRows = rowPlaceholders;
        expectedRows.sort();
        EXPECT_EQ(rows, expectedRows);
        // Once filled, the template keeps no placeholder at all.
        EXPECT_EQ(HtmlTemplate::placeholders(controller.htmlStringForClientPrintout(html)), QStringList());
    }
}

// ---- Dates -------------------------------------------------------------------

TEST_F(DocumentPrintout, DatesPrintTheirStoredDayWestAndEastOfUtcAndThePrintTimeKeepsItsNarrowBlank)
{
    // One zone is behind UTC and one ahead, so a date moved through a UTC conversion would land a
    // day off in one of them.
    for (const char* zone : {"America/Los_Angeles", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        quor::test::FixedTimeZone inZone(zone);
        const Record stored = documents.book->addVoucher(QStringLiteral("AR"), QDate(2024, 3, 5));
        // The voucher is read back from the table, so its date arrives in the form the back end
        // stores it, not as the QDate given.
        const Array read = documents.book->lookup(
            QStringLiteral("SELECT * FROM act_vouchers WHERE vouKey = '%1'").arg(stored.objectForKey("vouKey").text()));
        ASSERT_EQ(read.count(), 1);
        PrintViewController controller;
        controller.setDocumentName(L(PrintViewController::customerInvoice));
        controller.setRootObject(read.recordAt(0));
        controller.initCurrencyFormatters();
        QString html = QStringLiteral("{TRANSACTION_DATE}|{DATE_PRINT}");

        const QStringList filled = controller.htmlStringForClientPrintout(html).split(QLatin1Char('|'));

        EXPECT_EQ(filled.at(0), QStringLiteral("Mar 5, 2024"));
        // The check is only that the narrow no-break space U+202F survives into the filled print
        // time.
        EXPECT_TRUE(filled.at(1).contains(QChar(0x202F))) << filled.at(1).toStdString();
    }
}

// ---- The window ----------------------------------------------------------------

TEST_F(DocumentPrintout, AFailedReadShowsAnAlertOnTheWindowAndNoDocument)
{
    // Without the address table the customer read inside showDocument fails.
    documents.book->execute(QStringLiteral("DROP TABLE act_address"));
    // Records each alert shown and answers it with the first button.
    TestResponder<Alert> alerts(QList<int>{Alert::FirstButton});

    QPointer<PrintViewController> controller = PrintViewController::showDocument(
        L(PrintViewController::customerInvoice), Record{{"vouArapCode", "1210"}, {"vouRefNo", "AR-0001"}}, {});
    // Queued events run before the checks, so the alert has been shown and recorded.
    QCoreApplication::processEvents();

    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, QStringLiteral("The document could not be made."));
    // The alert is a sheet on the window, whose title is "Print", the document name and the
    // reference number.
    EXPECT_EQ(alerts.shown().first().sheetWindowTitle, QStringLiteral("Print Customer Invoice AR-0001"));
    // After the failure the view outlet is left with no document HTML.
    EXPECT_EQ(controller->outlet<DocumentView>(QStringLiteral("myWebView"))->documentHtml(), QString());
    controller->close();
}

TEST_F(DocumentPrintout, AnInvoiceOpenedAsAnEditorOpensItPrintsCompanyCustomerRowsTotalsAndLogo)
{
    quor::test::TempDir dir;
    TestBook& book = *documents.book;
    book.addAccount("1210", "O'Brien \"Big\" <b>Co</b> & Sons %@", "1200", "Assets", "Debit");
    // A company with a logo and a local currency, so the printed page carries the logo image.
    documents.launcher.book().setRootObject(Record{{"comName", "Zirado Trading"},
                                            {"comAddressLine1", "1 Harbour Road"},
                                            {"comLocalCurrency", "USD"},
                                            {"comImage", logoPng()}});
    // 1234.5 plus 86.42 tax gives the 1,320.92 total that must appear on the page.
    const Record invoice{{"vouJournalType", "AR"},   {"vouArapCode", "1210"},    {"vouInvoiceNo", "INV-7"},
                         {"vouRefNo", "AR-0001"},    {"vouCurrencyCode", "USD"}, {"vouAmt", amount("1234.5")},
                         {"vouAmtTax", amount("86.42")}, {"vouStatus", "Created"}};
    // The lines total 1000 + 234.5 = 1234.5, the same as the voucher's amount.
    const Array lines{Record{{"vouDescription", "Consulting, March"}, {"vouAmount", amount("1000")}},
                      Record{{"vouDescription", "Travel"}, {"vouAmount", amount("234.5")}}};

    PrintViewController* controller = nullptr;
    std::optional<PrintPanel::Shown> panel;
    const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    // Runs the lambda with printing sent to the given PDF file and records the print panel that
    // was shown.
    quor::test::printedToPdfFile(
        pdf,
        [&] {
            controller = PrintViewController::showDocument(L(PrintViewController::customerInvoice), invoice, lines);
            controller->print();
        },
        &panel);
    // A print to a file would go to one named after the document.
    ASSERT_TRUE(panel);
    // The default file name joins the document title, reference and today's date, for example
    // "Customer Invoice AR-0001-20240305.pdf".
    EXPECT_EQ(QFileInfo(panel->pdfFile).fileName(),
              "Customer Invoice AR-0001-" + OpenBook::today().toString(QStringLiteral("yyyyMMdd")) + ".pdf");

    // Every outlet and action the window expects is connected.
    EXPECT_EQ(controller->missingOutlets(), QStringList());
    EXPECT_EQ(controller->missingActions(), QStringList());
    EXPECT_EQ(controller->title(), QStringLiteral("Print Customer Invoice AR-0001"));
    // simplified collapses line breaks and runs of spaces, so the page text can be matched against
    // single-spaced phrases.
    const QString text = pdfPageText(pdf, 1).simplified();
    for (const char* shown : {"Zirado Trading", "1 Harbour Road", "Customer Invoice", "INV-7",
                              "O'Brien \"Big\" <b>Co</b> & Sons %@", "1 Consulting, March 1,000.00",
                              "2 Travel 234.50", "Subtotal 1,234.50", "Tax Amount 86.42", "Total Due (USD) 1,320.92",
                              "Status Created"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " not in\n" << text.toStdString();
    // When this variable is set, the PDF is copied to the path it gives, and a screenshot of the
    // window is saved next to it with .png appended.
    if (qEnvironmentVariableIsSet("QUOR_KEEP_DOCUMENT")) {
        QFile::copy(pdf, qEnvironmentVariable("QUOR_KEEP_DOCUMENT"));
        controller->window()->grab().save(qEnvironmentVariable("QUOR_KEEP_DOCUMENT") + ".png");
    }
    // The single embedded image must be the 40 by 20 logo, with its size kept.
    const QList<PrintedImage> images = pdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first().width, 40);
    EXPECT_EQ(images.first().height, 20);
    controller->close();
}

} // namespace
