/*
 * Tests how PrintViewController fills journal and voucher documents: which title and template a
 * journal or numbering type picks, which labels and figures each placeholder gets, the exchange
 * gain or loss of a payment, the detail rows, and the errors for figures that are not numbers or
 * for failed reads. The `document` helper builds a fresh controller from a document name, a
 * voucher record and its lines, and sets up its currency formatters last. The tests then fill a
 * template with `htmlStringForJournal` or one of the row generators and check `fillingError`
 * afterwards. The `JournalDocument` fixture runs on an SQLite book whose bank account title holds
 * `<`, `>` and `&`, so escaping shows in the expected strings. The last tests print through
 * `showDocument` and read the text back from the PDF.
 */
#include "DocumentFixtures.h"
#include "ListFixtures.h"
#include "support/TempDir.h"

#include "platform/core/Localization.h"
#include "printing/HtmlTemplate.h"
#include "printing/PrintViewController.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace printingtest;
using quor::test::TestBook;

namespace {

// A controller for a document of a voucher, its formatters set up.
std::unique_ptr<PrintViewController> document(const char* name, const Record& voucher,
                                              const Array& lines = {})
{
    // Every call makes its own controller, so no case sees state left by another.
    auto controller = std::make_unique<PrintViewController>();
    // The document name goes through `L`, as `showDocument` receives it in the printing tests
    // below.
    controller->setDocumentName(L(name));
    controller->setRootObject(voucher);
    controller->setRootObjectDetails(lines);
    // Called after the voucher and its lines are set.
    controller->initCurrencyFormatters();
    return controller;
}

// `htmlStringForJournal` takes its argument by reference and fills it in place (the voucher test
// below reads the argument back), so working on a copy leaves the caller's template untouched.
QString filledJournal(PrintViewController& controller, const QString& html)
{
    QString text = html;
    return controller.htmlStringForJournal(text);
}

// One row of the title table: the voucher's journal and numbering types, the document name, and
// the title and template name expected from them.
struct TitleCase {
    const char* journalType;
    const char* numberingType;
    QString documentName;
    const char* title;
    const char* htmlTemplate;
};

TEST(JournalDocumentTitle, TheKindComesFromJournalOrNumberingTypeAndTheLastWordFromTheDocumentName)
{
    // Worked cases: PA with R and "Payment Journal" gives "Receipt Journal", because the numbering
    // type picks the kind and the name's last word is kept. "general VOUCHER" still yields
    // "General Voucher", so the last word is matched without regard to case. PA with the unknown X
    // keeps only "Journal". XX gives an empty title and no template. The payment journal has a
    // template of its own, while every voucher in the table uses "voucher".
    const TitleCase cases[] = {
        {"CR", "CR", "Cash Journal", "Cash Receipt Journal", "journal"},
        {"CP", "CP", "Cash Voucher", "Cash Disbursement Voucher", "voucher"},
        {"AR", "AR", "Service Journal", "Receivable Journal", "journal"},
        {"AP", "AP", "Service Voucher", "Payable Voucher", "voucher"},
        {"PA", "R", "Payment Journal", "Receipt Journal", "paymentJournal"},
        {"PA", "P", "Payment Voucher", "Disbursement Voucher", "voucher"},
        {"GE", "GE", "General Voucher", "General Voucher", "voucher"},
        {"GE", "G", "general VOUCHER", "General Voucher", "voucher"},
        {"PA", "X", "Payment Journal", "Journal", "paymentJournal"},
        {"XX", "", "Some Report", "", ""},
    };
    for (const TitleCase& each : cases) {
        SCOPED_TRACE(each.documentName.toStdString() + " of " + each.journalType);
        // No formatters and no book are needed here: the title and template come from the name and
        // the root record alone.
        PrintViewController controller;
        controller.setDocumentName(each.documentName);
        controller.setRootObject(
            Record{{"vouJournalType", each.journalType}, {"vouType", each.numberingType}});

        EXPECT_EQ(controller.journalDocumentTitle(), QString::fromUtf8(each.title));
        EXPECT_EQ(controller.htmlTemplate(), QString::fromUtf8(each.htmlTemplate));
    }
}

// ---- Working values by journal type ------------------------------------------

const QString workingValues = QStringLiteral(
    "{RECEIVED_FROM_LABEL}|{CHEQUE_NO_LABEL}|{CHEQUE_NO_IN}|{ACCOUNT_LABEL}|{CHECKING_ACCT}|{CHECKING_ACCT_"
    "TITLE}|"
    "{AMOUNT_DUE}|{AMOUNT_TAX}|{INV_CURRENCY}|{SUBTOTAL_AMT}|{SUBTOTAL_TAX}|{SUBTOTAL}|{TOTAL_AMOUNT_LABEL}|"
    "{TOTAL_AMOUNT}");

// `filled` is the `workingValues` template after filling, one field per placeholder, joined by
// `|`.
struct ValuesCase {
    const char* name;
    const char* documentName;
    Record voucher;
    Array lines;
    const char* filled;
};

class JournalDocument : public ::testing::Test {
protected:
    // The book is a member, so each test starts from a fresh SQLite book holding only these two
    // entries.
    void SetUp() override
    {
        // A failed ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE(documents.book);
        // The title's `<`, `>` and `&` come back as `&lt;`, `&gt;` and `&amp;` wherever a document
        // shows it as HTML.
        documents.book->addAccount("1010", "Bank <Main> & Co", "1000", "Assets", "Debit");
        // The company name is what the template test expects to find in each filled journal.
        documents.launcher.book().setRootObject(Record{{"comName", "Zirado Trading"}, {"comLocalCurrency", "USD"}});
    }

    DocumentBook documents{QStringLiteral("SQLite")};
};

// The given fields are cloned and then given the journal type, numbering type and USD currency,
// which overwrite any of those keys already in `fields`.
Record voucher(const char* journalType, const char* numberingType, const Record& fields)
{
    Record record = fields.clone();
    record.setObject(journalType, QStringLiteral("vouJournalType"));
    record.setObject(numberingType, QStringLiteral("vouType"));
    record.setObject("USD", QStringLiteral("vouCurrencyCode"));
    return record;
}

TEST_F(JournalDocument, LabelsNumbersAccountsAndFiguresFollowTheJournalType)
{
    // These lines add up to 60 + 40.5 = 100.50, the subtotal of every case that uses them.
    const Array amountLines{Record{{"vouAmount", amount("60")}}, Record{{"vouAmount", amount("40.5")}}};
    const Array payableLines{Record{{"vouAmount", amount("-100")}}};
    // Applied amounts add up to 150. The null tax adds nothing, so the tax subtotal is 7 and the
    // subtotal is 157.
    const Array applied{Record{{"vouAppAmt", amount("100")}, {"vouAppAmtTax", amount("7")}},
                        Record{{"vouAppAmt", amount("50")}, {"vouAppAmtTax", Value::null()}}};
    // Receipts read the In fields (CHQ-1, 100.50) and disbursements the Out fields (CHQ-2, 99.00).
    const Record cash{{"vouChequeNoIn", "CHQ-1"},        {"vouChequeNoOut", "CHQ-2"},
                      {"vouCheckAcctIn", "1010"},        {"vouCheckAcctOut", "1010"},
                      {"vouPaidAmtIn", amount("100.5")}, {"vouPaidAmtOut", amount("99")}};
    const Record invoice{{"vouInvoiceNo", "INV-7"},
                         {"vouYourRefNo", "PO 12"},
                         {"vouAmt", amount("100")},
                         {"vouAmtTax", amount("7")}};
    // Stored with negative signs. The filled document shows 100.00 and 7.00 with a total due of
    // 107.00, while its negative line gives a subtotal of (100.00).
    const Record storedPayable{{"vouInvoiceNo", "BILL-3"},
                               {"vouYourRefNo", "1010"},
                               {"vouAmt", amount("-100")},
                               {"vouAmtTax", amount("-7")}};
    // The EUR check account currency is what the payment cases show as the invoice currency.
    Record payment = cash.clone();
    payment.setObject("EUR", QStringLiteral("vouCheckAcctCurr"));
    // Worked figures: a cash disbursement totals its paid-out 99.00 while its subtotal stays the
    // lines' 100.50. A receivable totals 100 + 7 = 107.00. An invoice without tax leaves the tax
    // empty rather than printing 0.00. A paying payment turns every applied figure into a
    // bracketed negative. An unknown numbering type or journal fills every label empty and every
    // figure with 0.00.
    const ValuesCase cases[] = {
        {"general",
         PrintViewController::generalVoucher,
         voucher("GE", "GE", {}),
         {},
         "OTHER DETAILS|Cheque Number||Account||||||0.00|0.00|0.00|Amount Received|0.00"},
        {"cash receipt", PrintViewController::cashJournal, voucher("CR", "CR", cash), amountLines,
         "RECEIVED FROM|Cheque Number|CHQ-1|Account|1010|Bank &lt;Main&gt; &amp; Co|||USD|100.50|0.00|100.50|"
         "Amount Received|100.50"},
        {"cash disbursement", PrintViewController::cashJournal, voucher("CP", "CP", cash), amountLines,
         "PAID TO|Cheque Number|CHQ-2|Account|1010|Bank &lt;Main&gt; &amp; "
         "Co|||USD|100.50|0.00|100.50|Amount Paid|"
         "99.00"},
        {"receivable invoice", PrintViewController::serviceJournal, voucher("AR", "AR", invoice), amountLines,
         "RECEIVABLE FROM|Invoice Number|INV-7|Reference|PO 12||100.00|7.00|USD|100.50|0.00|100.50|Total "
         "Due|107.00"},
        {"payable invoice: stored negative, shown as its window shows it",
         PrintViewController::serviceJournal, voucher("AP", "AP", storedPayable), payableLines,
         "PAYABLE TO|Invoice Number|BILL-3|Reference|1010|Bank &lt;Main&gt; &amp; "
         "Co|100.00|7.00|USD|(100.00)|0.00|"
         "(100.00)|Total Due|107.00"},
        {"receivable invoice without tax leaves the tax empty",
         PrintViewController::serviceJournal,
         voucher("AR", "AR", Record{{"vouAmt", amount("100")}}),
         {},
         "RECEIVABLE FROM|Invoice Number||Reference|||100.00||USD|0.00|0.00|0.00|Total Due|100.00"},
        {"receiving payment", PrintViewController::paymentJournal, voucher("PA", "R", payment), applied,
         "RECEIVED FROM|Cheque Number|CHQ-1|Account|1010|Bank &lt;Main&gt; &amp; Co|||EUR|150.00|7.00|157.00|"
         "Amount Received|100.50"},
        {"paying payment: the links' sign turned", PrintViewController::paymentJournal,
         voucher("PA", "P", payment), applied,
         "PAID TO|Cheque Number|CHQ-2|Account|1010|Bank &lt;Main&gt; &amp; Co|||EUR|(150.00)|(7.00)|(157.00)|"
         "Amount Paid|99.00"},
        {"payment of another numbering type", PrintViewController::paymentJournal,
         voucher("PA", "X", payment), applied, "|||||||||0.00|0.00|0.00||0.00"},
        {"another journal", PrintViewController::generalVoucher, voucher("XX", "XX", cash), amountLines,
         "|||||||||0.00|0.00|0.00||0.00"},
    };
    for (const ValuesCase& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh controller for each case, built with the fixture's book in place.
        const auto controller = document(each.documentName, each.voucher, each.lines);

        EXPECT_EQ(filledJournal(*controller, workingValues), QString::fromUtf8(each.filled));
        // A case whose figures are all numbers must fill without any error.
        EXPECT_EQ(controller->fillingError(), QString());
    }
}

// ---- Exchange gain or loss of a payment journal --------------------------------

struct GainLossCase {
    const char* name;
    const char* checkAccountCurrency;
    // The payment's own rate. When null, the rate key is left unset.
    const char* rate;
    const char* paidIn;
    // Each line is either a settled invoice or a credit note.
    Array lines;
    const char* gainLoss;
};

// A null rate leaves `vouExchangeRate` off the line, which is how the case without rates tests an
// absent rate.
Record paymentLine(const char* applied, const char* appliedTax, const char* rate)
{
    Record line{{"vouAppAmt", amount(applied)}, {"vouAppAmtTax", amount(appliedTax)}};
    if (rate)
        line.setObject(amount(rate), QStringLiteral("vouExchangeRate"));
    return line;
}

// The payment window's figure: the money at the payment's rate less what it
// settles and its own note at their own rates.
TEST_F(JournalDocument, APaymentsGainOrLossWeighsItsRateAgainstTheInvoicesRates)
{
    // This payment's credit note of its surplus, at the payment's rate; it
    // applies nothing.
    Record note{{"vouInvoiceType", "CN"},
                {"vouInvoiceNo", "PA-9"},
                {"vouAmtDue", amount("-20")},
                {"vouExchangeRate", amount("1")}};
    // Another payment's credit note, applied by this one as an item.
    Record otherNote{{"vouInvoiceType", "CN"},
                     {"vouInvoiceNo", "PA-1"},
                     {"vouRefNo", "CN-1"},
                     {"vouAmtDue", amount("-20")},
                     {"vouAppAmt", amount("-20")},
                     {"vouExchangeRate", amount("1.5")}};
    // A figure in brackets is a loss. For example, in the first case the invoices cost 100 × 1.10
    // + 100 × 1.20 = 230 against 200 received, so the result is (30.00).
    const GainLossCase cases[] = {
        // 200 - (200 - 200 - 0) - (110 + 120)
        {"in the invoices' currency", "USD", "1", "200",
         Array{paymentLine("100", "0", "1.10"), paymentLine("100", "0", "1.20")}, "(30.00)"},
        // 200 x 1.5 - 230
        {"in another currency", "EUR", "1.5", "200",
         Array{paymentLine("100", "0", "1.10"), paymentLine("100", "0", "1.20")}, "70.00"},
        // 127 received, 107 applied at 1.1, the note's 20 at 1: nothing
        // unallocated, 127 - 0 - (117.70 + 20)
        {"with a credit note of this payment", "USD", "1", "127", Array{paymentLine("100", "7", "1.10"), note},
         "(10.70)"},
        // 107 x 1.1 - 20 x 1.5 settled by 87: 87 - 0 - 87.70
        {"with a credit note of another payment", "USD", "1", "87",
         Array{paymentLine("100", "7", "1.10"), otherNote}, "(0.70)"},
        // an absent rate counts one: 100 - 0 - 100
        {"without rates", "USD", nullptr, "100", Array{paymentLine("100", "0", nullptr)}, "0.00"},
    };
    for (const GainLossCase& each : cases) {
        SCOPED_TRACE(each.name);
        // The reference PA-9 equals `note`'s invoice number, unlike `otherNote`'s PA-1. That is
        // the difference between the two credit note cases.
        Record payment{{"vouRefNo", "PA-9"},
                       {"vouCheckAcctCurr", each.checkAccountCurrency},
                       {"vouPaidAmtIn", amount(each.paidIn)}};
        // Left unset when null, for the case without rates.
        if (each.rate)
            payment.setObject(amount(each.rate), QStringLiteral("vouExchangeRate"));
        // All cases are receiving payments, numbering type R.
        const auto controller =
            document(PrintViewController::paymentJournal, voucher("PA", "R", payment), each.lines);

        EXPECT_EQ(filledJournal(*controller, QStringLiteral("{EXCHANGE_GAINLOSS}")),
                  QString::fromUtf8(each.gainLoss));
        EXPECT_EQ(controller->fillingError(), QString());
    }
}

// ---- Rows ----------------------------------------------------------------------

TEST_F(JournalDocument, RowsLeaveZeroAmountsEmptyLookUpMissingTitlesAndShowAMissingRateAsOne)
{
    // Gives row two a book title that its own `vouAcctTitle` should override.
    documents.book->addAccount("4100", "Sales", "4000", "Profit and Loss", "Credit");
    // Row one takes its title from the book. Row two keeps its own title. Row three's 9999 is not
    // in the book, so its title stays empty, and it has no amounts, so they stay empty too.
    const auto general = document(PrintViewController::generalVoucher, voucher("GE", "GE", {}),
                                  Array{Record{{"vouAcctCode", "1010"},
                                               {"vouDebit", amount("107")},
                                               {"vouCredit", amount("0")},
                                               {"vouDescription", "Cash sale"},
                                               {"vouCostCentre1", "HQ"}},
                                        Record{{"vouAcctCode", "4100"},
                                               {"vouAcctTitle", "Sales (own title)"},
                                               {"vouCredit", amount("107")}},
                                        Record{{"vouAcctCode", "9999"}}});
    const QString voucherRow = QStringLiteral(
        "{ACCT_CODE}|{ACCT_TITLE}|{DEBIT}|{CREDIT}|{DETAIL_DESCRIPTION}|{DETAIL_COSTCENTRE1};");
    // A zero credit, like a missing one, prints as nothing rather than 0.00.
    const QStringList generalRows{"1010|Bank &lt;Main&gt; &amp; Co|107.00||Cash sale|HQ;",
                                  "4100|Sales (own title)||107.00||;", "9999|||||;"};
    for (int index = 0; index < generalRows.size(); ++index) {
        // The generator fills its argument in place, so each index starts from a fresh copy of the
        // row template.
        QString row = voucherRow;
        EXPECT_EQ(general->generateHtmlStringForGeneralVoucherDetailRow(row, index), generalRows.at(index));
    }

    const auto payment =
        document(PrintViewController::paymentJournal, voucher("PA", "R", Record{{"vouCheckAcctCurr", "USD"}}),
                 Array{Record{{"vouRefNo", "AR-7"},
                              {"vouDescription", "Invoice 7"},
                              {"vouAmtDue", amount("1200")},
                              {"vouAppAmt", amount("1000")},
                              {"vouAmtTaxDue", amount("84")},
                              {"vouCostCentre1", "HQ"}}});
    // `INV_COSTCENTRE` takes `vouCostCentre1`, and `INV_DATE` has no field in the line.
    QString row = QStringLiteral("{INV_VOUREFNO}|{INV_DESCRIPTION}|{INV_XRATE}|{INV_COSTCENTRE}|{INV_AMTDUE}|"
                                 "{INV_APPAMT}|{INV_TAXDUE}|{INV_APPTAX}|{INV_DATE}");
    // With no rate on the line, the rate shows as 1.000000. The missing applied tax shows 0.00,
    // and the absent date is empty.
    EXPECT_EQ(payment->generateHtmlStringForPayDetailRow(row, 0),
              QStringLiteral("AR-7|Invoice 7|1.000000|HQ|1,200.00|1,000.00|84.00|0.00|"));

    const auto cash = document(PrintViewController::cashJournal, voucher("CR", "CR", {}),
                               Array{Record{{"vouAcctCode", "4100"},
                                            {"vouAcctTitle", "Sales"},
                                            {"vouAmount", amount("-12.5")},
                                            {"vouDescription", "Refund"}}});
    row =
        QStringLiteral("{ACCT_CODE}|{ACCT_TITLE}|{DETAIL_AMOUNT}|{DETAIL_DESCRIPTION}|{DETAIL_COSTCENTRE1}");
    // A negative −12.5 prints in brackets as (12.50), and the missing cost centre as nothing.
    EXPECT_EQ(cash->generateHtmlStringForJournalDetailRow(row, 0),
              QStringLiteral("4100|Sales|(12.50)|Refund|"));
    // The title lookup that finds no 9999 account is not an error.
    EXPECT_EQ(general->fillingError(), QString());
}

TEST_F(JournalDocument, VoucherTotalsSumAllRowsAndRowTextsShapedLikePlaceholdersStayAsTyped)
{
    // The header description and two row descriptions are shaped like placeholders. They must
    // print as typed and not be filled a second time.
    const auto controller = document(
        PrintViewController::generalVoucher,
        voucher("GE", "GE", Record{{"vouDescription", "{TOTAL_AMOUNT}"}}),
        Array{Record{{"vouAcctCode", "1010"}, {"vouDebit", amount("107")}, {"vouDescription", "{DEBIT}"}},
              Record{{"vouAcctCode", "4100"},
                     {"vouAcctTitle", "<b>Sales</b>"},
                     {"vouCredit", amount("100")},
                     {"vouDescription", "{CREDIT}"}},
              Record{{"vouAcctCode", "2100"}, {"vouAcctTitle", "Tax"}, {"vouCredit", amount("7")}}});
    // The `<!-- {DETAILS} -->` comment is where the rows go. `{DEBIT}|{CREDIT}` outside the table
    // are the voucher's totals.
    const QString html = QStringLiteral("{DESCRIPTION}<table><!-- {DETAILS} --></table>{DEBIT}|{CREDIT}");
    QString text = html;
    // The return value is ignored: the test reads the filled text from `text` itself.
    controller->htmlStringForJournal(text);

    // The voucher template's rows, as they show.
    const QString rows =
        QStringLiteral("1010 Bank <Main> & Co {DEBIT} 107.00 4100 <b>Sales</b> {CREDIT} 100.00 "
                       "2100 Tax 7.00");
    // The description filled into `{DESCRIPTION}` is not filled again as `{TOTAL_AMOUNT}`.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{TOTAL_AMOUNT}<table>"))) << text.toStdString();
    // The debit total is 107 and the credit total is 100 + 7 = 107, taken from every row.
    EXPECT_TRUE(text.endsWith(QStringLiteral("</table>107.00|107.00"))) << text.toStdString();
    // The table is compared as shown text, so `<b>Sales</b>` showing literally proves it was
    // escaped and not kept as markup.
    EXPECT_EQ(shownText(text.section(QStringLiteral("<table>"), 1)
                            .section(QStringLiteral("</table>"), 0, 0)
                            .prepend(QStringLiteral("<table>"))
                            .append(QStringLiteral("</table>"))),
              rows);
}

TEST_F(JournalDocument, AFigureThatIsNotANumberIsAnErrorAndNeverPrinted)
{
    // The root's amount is a NaN decimal.
    const auto controller = document(PrintViewController::serviceJournal,
                                     voucher("AR", "AR", Record{{"vouAmt", Decimal::notANumber()}}));

    const QString filled = filledJournal(*controller, QStringLiteral("{AMOUNT_DUE}|{TOTAL_AMOUNT}"));

    // Both placeholders come out empty. The total amount, being built on the NaN amount, is
    // withheld as well.
    EXPECT_EQ(filled, QStringLiteral("|"));
    // The error is what a caller sees in place of a printed NaN.
    EXPECT_EQ(controller->fillingError(), QStringLiteral("An amount of the document is not a number."));
}

TEST_F(JournalDocument, JournalTemplatesCarryThePlaceholdersOfTheirFillingAndKeepNone)
{
    struct TemplateCase {
        const char* documentName;
        Record voucher;
        Array lines;
    };
    // Each case carries one line with an amount of 1, so its rows template is used.
    const TemplateCase cases[] = {
        {PrintViewController::cashJournal, voucher("CR", "CR", {}),
         Array{Record{{"vouAmount", amount("1")}}}},
        {PrintViewController::paymentJournal, voucher("PA", "R", {}),
         Array{Record{{"vouAppAmt", amount("1")}}}},
        {PrintViewController::generalVoucher, voucher("GE", "GE", {}),
         Array{Record{{"vouDebit", amount("1")}}}},
    };
    for (const TemplateCase& each : cases) {
        SCOPED_TRACE(each.documentName);
        const auto controller = document(each.documentName, each.voucher, each.lines);
        // A journal has two templates: its page, under `htmlTemplate()`, and its rows, under that
        // name with "Details" added.
        QString html = HtmlTemplate::read(controller->htmlTemplate());
        ASSERT_FALSE(html.isEmpty());
        const QString rowTemplate =
            HtmlTemplate::read(controller->htmlTemplate() + QStringLiteral("Details"));
        ASSERT_FALSE(rowTemplate.isEmpty());

        // After filling, not one placeholder of the page may remain.
        EXPECT_EQ(HtmlTemplate::placeholders(controller->htmlStringForJournal(html)), QStringList());
        EXPECT_TRUE(html.contains(QStringLiteral("Zirado Trading")));
        EXPECT_EQ(controller->fillingError(), QString());
    }
}

// ---- Reads on every back end ---------------------------------------------------

class JournalDocumentReads : public ::testing::TestWithParam<const char*> {};

// One instance per back end, named with `databaseTypeName`.
INSTANTIATE_TEST_SUITE_P(BackEnds, JournalDocumentReads, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

struct RoleCase {
    const char* name;
    // Whether account 7900 is given the exchange role before the case runs.
    bool roleHeld;
    Array lines;
    // The expected `{EXCHANGE_GAINLOSS}` text.
    const char* gainLoss;
};

TEST_P(JournalDocumentReads, AVoucherShowsTheLastLineOnTheExchangeAccountAndReadsMissingTitles)
{
    QUOR_TEST_BOOK_OR_SKIP(probe, GetParam());
    DocumentBook documents(GetParam());
    ASSERT_TRUE(documents.book);
    TestBook& book = *documents.book;
    // The quotes and `&` in this title must come back escaped in the detail row checked at the
    // end.
    book.addAccount("7900", "Exchange \"Gain\" & Loss", "7000", "Profit and Loss", "Debit");
    // 1010 holds a different role, so holding some role is not enough to be counted as the
    // exchange account.
    book.addAccount("1010", "Bank", "1000", "Assets", "Debit", QStringLiteral("Detail"),
                    Record{{"acctRole", "CheckingAcct"}});
    const Array onTheAccount{Record{{"vouAcctCode", "1010"}, {"vouDebit", amount("100")}},
                             Record{{"vouAcctCode", "7900"}, {"vouDebit", amount("5")}},
                             Record{{"vouAcctCode", "7900"}, {"vouCredit", amount("12.5")}}};
    const Array elsewhere{Record{{"vouAcctCode", "1010"}, {"vouDebit", amount("100")}}};
    // With the role held, only the last 7900 line counts: its credit 12.5 gives 12.50, and the
    // earlier debit of 5 is ignored.
    const RoleCase cases[] = {
        {"no account holds the role", false, onTheAccount, "0.00"},
        {"the last line on the role holder's account", true, onTheAccount, "12.50"},
        {"no line on it", true, elsewhere, "0.00"},
    };
    for (const RoleCase& each : cases) {
        SCOPED_TRACE(each.name);
        // The update stays in the book, so the cases depend on their order. The first runs before
        // any role is set, and the third sees the role set by the second.
        if (each.roleHeld)
            book.execute(QStringLiteral("UPDATE act_accounts SET `acctRole` = 'ExchangeGainLossAcct' "
                                        "WHERE `acctCode` = '7900'"));
        // This is the payment voucher, not the payment journal, both for this figure and for the
        // read failure below.
        const auto controller =
            document(PrintViewController::paymentVoucher, voucher("PA", "R", {}), each.lines);

        EXPECT_EQ(filledJournal(*controller, QStringLiteral("{EXCHANGE_GAINLOSS}")),
                  QString::fromUtf8(each.gainLoss));
        EXPECT_EQ(controller->fillingError(), QString());
    }
    // Row 1 is a 7900 line with no title of its own, so its title is read from the book.
    const auto titled = document(PrintViewController::generalVoucher, voucher("GE", "GE", {}), onTheAccount);
    QString row = QStringLiteral("{ACCT_TITLE};");
    EXPECT_EQ(titled->generateHtmlStringForGeneralVoucherDetailRow(row, 1),
              QStringLiteral("Exchange &quot;Gain&quot; &amp; Loss;"));
}

TEST_P(JournalDocumentReads, AFailedReadOfTheRoleHolderOrOfTitlesIsAnErrorNotAZero)
{
    QUOR_TEST_BOOK_OR_SKIP(probe, GetParam());
    DocumentBook documents(GetParam());
    ASSERT_TRUE(documents.book);
    // Without the accounts table, both the read of the exchange account and the read of the titles
    // fail.
    documents.book->execute(QStringLiteral("DROP TABLE act_accounts"));
    const Array lines{Record{{"vouAcctCode", "7900"}, {"vouCredit", amount("12.5")}}};

    const auto voucherDocument = document(PrintViewController::paymentVoucher, voucher("PA", "R", {}), lines);
    // The filled text is not checked; only the error is.
    filledJournal(*voucherDocument, QStringLiteral("{EXCHANGE_GAINLOSS}"));
    // Compared by prefix only, so nothing after the sentence is checked.
    EXPECT_TRUE(voucherDocument->fillingError().startsWith(
        QStringLiteral("The account of the exchange gain or loss could not be read.")))
        << voucherDocument->fillingError().toStdString();

    // Filling the check account title needs the accounts table that was dropped above.
    const auto cashJournal =
        document(PrintViewController::cashJournal, voucher("CR", "CR", Record{{"vouCheckAcctIn", "1010"}}));
    filledJournal(*cashJournal, QStringLiteral("{CHECKING_ACCT_TITLE}"));
    EXPECT_TRUE(cashJournal->fillingError().startsWith(
        QStringLiteral("The titles of the accounts could not be read.")))
        << cashJournal->fillingError().toStdString();
}

// ---- Printed -------------------------------------------------------------------

TEST_F(JournalDocument, AGeneralVoucherAndAPaymentJournalPrintThroughThePrintPanel)
{
    quor::test::TempDir dir;
    documents.book->addAccount("4100", "Sales", "4000", "Profit and Loss", "Credit");
    // The `<cash>` in the description must print as typed.
    const Record general =
        voucher("GE", "GE", Record{{"vouRefNo", "GE-0001"}, {"vouDescription", "Opening <cash>"}});
    const Array lines{
        Record{{"vouAcctCode", "1010"}, {"vouDebit", amount("1234.5")}, {"vouDescription", "{CREDIT}"}},
        Record{{"vouAcctCode", "4100"}, {"vouCredit", amount("1234.5")}}};
    PrintViewController* generalWindow = nullptr;
    const QString generalPdf = printedToPdf(dir.filePath(QStringLiteral("general.pdf")), [&] {
        generalWindow =
            PrintViewController::showDocument(L(PrintViewController::generalVoucher), general, lines);
        generalWindow->print();
    });
    // `simplified` collapses the page's whitespace, so the expected strings use single spaces.
    const QString generalText = pdfPageText(generalPdf, 1).simplified();
    // The 1,234.50 figures also show thousands grouping in the totals.
    for (const char* shown : {"Zirado Trading", "General Voucher", "GE-0001", "Opening <cash>",
                              "1010 Bank <Main> & Co {CREDIT} 1,234.50", "4100 Sales 1,234.50",
                              "Total (Base Currency USD) 1,234.50 1,234.50"})
        EXPECT_TRUE(generalText.contains(QString::fromUtf8(shown))) << shown << " not in\n"
                                                                    << generalText.toStdString();
    generalWindow->close();

    // The same figures as the first gain or loss case: 200 received at rate 1 against 100 × 1.1 +
    // 100 × 1.2 = 230 applied, a loss of (30.00).
    const Record payment = voucher("PA", "R",
                                   Record{{"vouRefNo", "PA-0001"},
                                          {"vouPayorPayee", "O'Brien & Sons"},
                                          {"vouCheckAcctIn", "1010"},
                                          {"vouCheckAcctCurr", "USD"},
                                          {"vouPaidAmtIn", amount("200")},
                                          {"vouExchangeRate", amount("1")}});
    const Array applied{Record{{"vouRefNo", "AR-0007"},
                               {"vouAmtDue", amount("100")},
                               {"vouAppAmt", amount("100")},
                               {"vouExchangeRate", amount("1.1")}},
                        Record{{"vouRefNo", "AR-0008"},
                               {"vouAmtDue", amount("100")},
                               {"vouAppAmt", amount("100")},
                               {"vouExchangeRate", amount("1.2")}}};
    PrintViewController* paymentWindow = nullptr;
    const QString paymentPdf = printedToPdf(dir.filePath(QStringLiteral("payment.pdf")), [&] {
        paymentWindow =
            PrintViewController::showDocument(L(PrintViewController::paymentJournal), payment, applied);
        paymentWindow->print();
    });
    const QString paymentText = pdfPageText(paymentPdf, 1).simplified();
    for (const char* shown : {"Receipt Journal", "PA-0001", "O'Brien & Sons", "1010 Bank <Main> & Co",
                              "AR-0007 1.100000 100.00 100.00 0.00 0.00", "AR-0008 1.200000",
                              "Exch Gain/(Loss) (30.00)", "Amount Received (USD) 200.00"})
        EXPECT_TRUE(paymentText.contains(QString::fromUtf8(shown))) << shown << " not in\n"
                                                                    << paymentText.toStdString();
    // When the variable is set, a copy of the printed payment PDF is written to the path it names.
    if (qEnvironmentVariableIsSet("QUOR_KEEP_DOCUMENT"))
        QFile::copy(paymentPdf, qEnvironmentVariable("QUOR_KEEP_DOCUMENT"));
    paymentWindow->close();
}

} // namespace
