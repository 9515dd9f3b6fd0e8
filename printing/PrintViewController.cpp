/*
 * Builds the HTML for a printed invoice, receipt, journal or voucher from a root record and its
 * detail rows, and shows it in a document view that can print to PDF. The document name picks both
 * the template and how it is filled: client printouts and journals each gather a set of
 * placeholder fillings, merge in the company and footer blocks, and substitute them in one fill.
 * The detail rows are rendered from a separate row template and placed under the details marker.
 * Any lookup or amount that fails records the first error in fillingError_, which awakeFromNib
 * shows as an alert instead of the document. The currency formatters are state shared by every
 * filling, so they are set at the start of each fill.
 */
#include "printing/PrintViewController.h"

#include "book/AccountKeys.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/PaymentTotals.h"
#include "book/VoucherKeys.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentView.h"
#include "platform/ui/PrintOperation.h"
#include "printing/SaveFolder.h"

#include <QBuffer>
#include <QDateTime>
#include <QTimer>

namespace {

// Every text taken from a record or a translation goes through this before it enters the HTML;
// values that are already markup, such as the logo and address blocks, do not.
QString escaped(const QString& text)
{
    return HtmlTemplate::escaped(text);
}

} // namespace

// The name, root record and details are all set before the window is shown, since the title,
// template and fillings are read from them.
PrintViewController* PrintViewController::showDocument(const QString& documentName, const Record& rootObject,
                                                       const Array& details)
{
    auto* controller = new PrintViewController;
    controller->setDocumentName(documentName);
    controller->setRootObject(rootObject);
    controller->setRootObjectDetails(details);
    controller->showWindow();
    return controller;
}

PrintViewController::PrintViewController(QObject* parent)
    : WindowController(QStringLiteral("PrintView"), parent)
{
}

// The names are matched in order: the four named documents, then any name
// holding "Voucher".
QString PrintViewController::htmlTemplate() const
{
    // Names are compared with translated strings, so the match follows the current localization. A
    // name matching none of these gives an empty template name.
    if (documentName_ == L(customerInvoice))
        return QStringLiteral("invoice");
    if (documentName_ == L(customerReceipt))
        return QStringLiteral("receipt");
    if (documentName_ == L(cashJournal) || documentName_ == L(serviceJournal))
        return QStringLiteral("journal");
    if (documentName_ == L(paymentJournal))
        return QStringLiteral("paymentJournal");
    if (documentName_.contains(L("Voucher"), Qt::CaseInsensitive))
        return QStringLiteral("voucher");
    return {};
}

// Invoice and receipt come first, so they never reach the Journal or Voucher tests, whatever their
// translated names contain.
PrintViewController::Filling PrintViewController::filling() const
{
    if (documentName_ == L(customerInvoice) || documentName_ == L(customerReceipt))
        return Filling::ClientPrintout;
    if (documentName_.contains(L("Journal"), Qt::CaseInsensitive) ||
        documentName_.contains(L("Voucher"), Qt::CaseInsensitive))
        return Filling::Journal;
    return Filling::None;
}

// Decides both the currency of the invoice figures and which amount fields the client and journal
// fillings read.
bool PrintViewController::isPayment() const
{
    return textOf(rootObject_, VoucherKeys::vouJournalType) == VoucherKeys::paymentJournal;
}

// 1. The window's title. 2. The template read from the resources, filled
// once and shown; a failed read shows an alert instead of the document.
void PrintViewController::awakeFromNib()
{
    // The title joins the document name and the voucher's reference number, for example "Print
    // Customer Invoice 1042" before translation.
    setTitle(platform::format(L("Print %@ %@"), {documentName_, textOf(rootObject_, VoucherKeys::vouRefNo)}));
    myWebView_ = outlet<platform::DocumentView>(QStringLiteral("myWebView"));
    const QString html = filledDocument();
    // filledDocument clears the error first, so a non-empty error here can only come from this
    // fill.
    if (!fillingError_.isEmpty()) {
        // After the window has come up, so that the alert is a sheet on it.
        QTimer::singleShot(0, this, &PrintViewController::showFillingError);
        return;
    }
    // Without the outlet the filled HTML is dropped and the window stays empty.
    if (myWebView_)
        myWebView_->setDocumentHtml(html);
}

// The formatters are set before any filling, because every money() call below formats through
// them. A name that needs no filling returns the template unchanged.
QString PrintViewController::filledDocument()
{
    fillingError_.clear();
    initCurrencyFormatters();
    QString html = HtmlTemplate::read(htmlTemplate());
    switch (filling()) {
    case Filling::ClientPrintout:
        return htmlStringForClientPrintout(html);
    case Filling::Journal:
        return htmlStringForJournal(html);
    case Filling::None:
        break;
    }
    return html;
}

void PrintViewController::showFillingError()
{
    platform::Alert alert;
    alert.setMessageText(L("The document could not be made."));
    alert.setInformativeText(fillingError_);
    alert.beginSheetModalForWindow(window(), {});
}

// Only the first reason is kept, so the alert names the earliest failure even when later steps
// fail as well.
void PrintViewController::fail(const QString& reason)
{
    if (fillingError_.isEmpty())
        fillingError_ = reason;
}

// A print to PDF proposes a file named after the document and its number.
void PrintViewController::print()
{
    // No document view means nothing to print, so the call does nothing.
    if (!myWebView_)
        return;
    // Run modally on the window; the PDF name proposed below is only a suggestion and does not
    // change the printed content.
    const std::shared_ptr<platform::PrintOperation> operation = myWebView_->printOperation();
    const QString document =
        platform::format("%@ %@", {documentName_, textOf(rootObject_, VoucherKeys::vouRefNo)});
    SaveFolder::proposePdfFile(*operation, document);
    operation->runOperationModalForWindow(window());
}

void PrintViewController::initCurrencyFormatters()
{
    // The voucher currency formats voucher amounts, the company's local currency formats base
    // amounts, and for a payment the checking account's currency formats the invoice figures.
    // Without an open book or company record the base formatter gets an empty code.
    const QString voucherCurrency = textOf(rootObject_, VoucherKeys::vouCurrencyCode);
    const OpenBook* book = OpenBook::shared();
    const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
    vouCurrencyFormatter_.setFormatForCurrencyCode(voucherCurrency);
    baseCurrencyFormatter_.setFormatForCurrencyCode(company ? textOf(*company, CompanyKeys::comLocalCurrency)
                                                            : QString());
    invoiceCurrencyFormatter_.setFormatForCurrencyCode(
        isPayment() ? textOf(rootObject_, VoucherKeys::vouCheckAcctCurr) : voucherCurrency);
}

platform::NumberFormatter PrintViewController::exchangeRateNumberFormatter()
{
    platform::NumberFormatter formatter;
    // Six decimal places, with negative rates shown in parentheses; 1.25 prints as 1.250000 and
    // -0.5 as (0.500000).
    formatter.setFormat(QStringLiteral("#,##0.000000;(#,##0.000000)"));
    return formatter;
}

// ---- Invoice and receipt -----------------------------------------------------

QString& PrintViewController::htmlStringForClientPrintout(QString& html)
{
    // The header, company, customer and footer fillings are merged into one set, and the rendered
    // rows go under the details marker, so the template is filled in a single pass.
    HtmlTemplate::Fillings fillings = clientPrintoutFillings();
    fillings.insert(companyInfoFillings());
    fillings.insert(customerInfoFillings());
    fillings.insert(footerFillings());
    fillings.insert(HtmlTemplate::detailsMarker, generateHtmlStringForDetails());
    return html = HtmlTemplate::fill(html, fillings);
}

// 1. What tells an invoice from a receipt. 2. The header. 3. The totals, for
// a payment from its rows in the invoices' currency.
HtmlTemplate::Fillings PrintViewController::clientPrintoutFillings()
{
    // The receipt's received-from label and its reference number differ from the invoice's; an
    // invoice shows its invoice number and an empty received-from label.
    const bool invoice = documentName_ == L(customerInvoice);
    const QString totalLabel = invoice ? L("Total Due") : L("Amount Received");
    const QString receivedFromLabel = invoice ? QString() : L("RECEIVED FROM");
    const QString reference =
        textOf(rootObject_, invoice ? VoucherKeys::vouInvoiceNo : VoucherKeys::vouRefNo);

    HtmlTemplate::Fillings fillings{
        {"{TITLE}", escaped(platform::format(L("Print %@"), {documentName_}))},
        {"{DOCUMENT_TITLE}", escaped(documentName_)},
        {"{RECEIVED_FROM_LABEL}", escaped(receivedFromLabel)},
        {"{CHEQUE_NO_LABEL}", escaped(L("Cheque Number"))},
        {"{DESCRIPTION_LABEL}", escaped(L("Description"))},
        {"{CHEQUE_NO_IN}", escaped(textOf(rootObject_, VoucherKeys::vouChequeNoIn))},
        {"{RECEIVED_FROM}", escaped(textOf(rootObject_, VoucherKeys::vouPayorPayee))},
        {"{DESCRIPTION}", escaped(textOf(rootObject_, VoucherKeys::vouDescription))},
        {"{DATE_LABEL}", escaped(L("Date"))},
        {"{TRANSACTION_DATE}", escaped(dateOf(rootObject_, VoucherKeys::vouTransDate))},
        {"{REF_LABEL}", escaped(L("Ref"))},
        {"{REF_NUMBER}", escaped(reference)},
        {"{ITEM_LABEL}", escaped(L("Item"))},
        {"{TAX_LABEL}", escaped(L("Tax"))},
        {"{AMOUNT_LABEL}", escaped(L("Amount"))},
        {"{SUBTOTAL_LABEL}", escaped(L("Subtotal"))},
        {"{TAX_AMOUNT_LABEL}", escaped(L("Tax Amount"))},
        {"{TOTAL_AMOUNT_LABEL}", escaped(totalLabel)},
        {"{CURRENCY}", escaped(textOf(rootObject_, VoucherKeys::vouCurrencyCode))},
    };
    // For a payment the subtotal and tax are what the rows apply, formatted in the invoices'
    // currency, while the total is the amount paid in, formatted in the voucher's currency. Rows
    // applying 100 and 50 with tax 10 and 5 give a subtotal of 150 and tax of 15, but the total is
    // the paid amount, which need not be 165.
    if (isPayment()) {
        Decimal applied;
        Decimal appliedTax;
        for (qsizetype index = 0; index < rootObjectDetails_.count(); ++index) {
            applied += amountOf(rootObjectDetails_.recordAt(index), VoucherKeys::vouAppAmt);
            appliedTax += amountOf(rootObjectDetails_.recordAt(index), VoucherKeys::vouAppAmtTax);
        }
        fillings.insert("{INV_CURRENCY}", escaped(textOf(rootObject_, VoucherKeys::vouCheckAcctCurr)));
        fillings.insert("{SUBTOTAL}", money(invoiceCurrencyFormatter_, applied));
        fillings.insert("{TAX_AMOUNT}", money(invoiceCurrencyFormatter_, appliedTax));
        fillings.insert("{TOTAL_AMOUNT}",
                        money(vouCurrencyFormatter_, amountOf(rootObject_, VoucherKeys::vouPaidAmtIn)));
    } else {
        // Not a payment: the total is derived as amount plus tax, so 200 with tax 20 shows 220,
        // all in the voucher's currency.
        const Decimal amount = amountOf(rootObject_, VoucherKeys::vouAmt);
        const Decimal tax = amountOf(rootObject_, VoucherKeys::vouAmtTax);
        fillings.insert("{INV_CURRENCY}", escaped(textOf(rootObject_, VoucherKeys::vouCurrencyCode)));
        fillings.insert("{SUBTOTAL}", money(vouCurrencyFormatter_, amount));
        fillings.insert("{TAX_AMOUNT}", money(vouCurrencyFormatter_, tax));
        fillings.insert("{TOTAL_AMOUNT}", money(vouCurrencyFormatter_, amount + tax));
    }
    return fillings;
}

// ---- Company, customer and footer blocks -------------------------------------

QString& PrintViewController::htmlStringForCompanyInfo(QString& html) const
{
    // Fills a separate fragment with the company block alone; the full printouts merge
    // companyInfoFillings directly instead.
    return html = HtmlTemplate::fill(html, companyInfoFillings());
}

QString& PrintViewController::htmlStringForCustomerInfo(QString& html)
{
    return html = HtmlTemplate::fill(html, customerInfoFillings());
}

QString& PrintViewController::htmlStringForFooter(QString& html) const
{
    return html = HtmlTemplate::fill(html, footerFillings());
}

// Without a company record every company placeholder is empty.
HtmlTemplate::Fillings PrintViewController::companyInfoFillings() const
{
    // The company is the open book's root record, or an empty record when no book or root is
    // available.
    const OpenBook* book = OpenBook::shared();
    const Record company = book && book->rootObject() ? *book->rootObject() : Record();
    // Image data that does not decode gives a null image, and then no logo markup is produced at
    // all.
    const QImage logo = QImage::fromData(company.objectForKey(CompanyKeys::comImage).data());
    const QString email = textOf(company, CompanyKeys::comEmail);
    const QString taxNumber = textOf(company, CompanyKeys::comTaxReg);
    // The logo is re-encoded as PNG and embedded as base64 data, so the HTML does not depend on
    // any outside file; the value is already markup and is not escaped again.
    const QString logoHtml =
        logo.isNull()
            ? QString()
            : QStringLiteral("<img alt=\"Company_logo\" class=\"logo\" src=\"data:Image/png;base64,%1\" />")
                  .arg(base64forData(PNGRepresentatinOfImage(logo)));
    return HtmlTemplate::Fillings{
        {"{COMPANY_LOGO}", logoHtml},
        {"{COMPANY_NAME}", escaped(textOf(company, CompanyKeys::comName))},
        {"{COMPANY_ADDRESS}", formatAddressForCompany(company)},
        {"{COMPANY_LOCALITY}", escaped(textOf(company, CompanyKeys::comAddressCountry))},
        {"{COMPANY_POSTAL}", escaped(textOf(company, CompanyKeys::comAddressPostal))},
        {"{COMPANY_EMAIL}", email.isEmpty() ? QString() : escaped(platform::format(L("Email:%@"), {email}))},
        {"{COMPANY_TAXREG_NO}",
         taxNumber.isEmpty() ? QString() : escaped(platform::format(L("Tax Reg. No.:%@"), {taxNumber}))},
    };
}

// The account the voucher names as its debtor or creditor, with its address
// row when it has one; empty without the account. A read that fails fails
// the filling.
HtmlTemplate::Fillings PrintViewController::customerInfoFillings()
{
    Record account;
    // Without a debtor or creditor code no query runs and every customer placeholder stays empty.
    const QString code = textOf(rootObject_, VoucherKeys::vouArapCode);
    if (!code.isEmpty()) {
        const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
        QString error;
        std::optional<Array> rows;
        if (modeller) {
            // The left join keeps an account that has no address row, returning its title with
            // empty address columns. Only the first returned row is used below.
            rows = modeller->lookup(
                QStringLiteral("SELECT a.`acctTitle`, d.`acctAddressLine1`, d.`acctAddressLine2`, "
                               "d.`acctAddressLine3`, d.`acctAddressLine4`, d.`acctAddressPostal`, "
                               "d.`acctAddressCountry` FROM act_accounts a LEFT JOIN act_address d "
                               "ON d.`acctCode` = a.`acctCode` WHERE a.`acctCode` = %1")
                    .arg(RVDataModeller::quotedStringForObject(code, modeller->databaseType())),
                &error);
        }
        // A missing data modeller and a failed query both fail the filling, the first with the
        // unreachable text and the second with the query's own error. An account that is not found
        // is not an error; its placeholders stay empty.
        if (!rows)
            fail(platform::format(L("The customer %@ could not be read. %@"),
                                  {code, modeller ? error : OpenBook::unreachableText()}));
        else if (!rows->isEmpty())
            account = rows->recordAt(0);
    }
    return HtmlTemplate::Fillings{
        {"{CUSTOMER_NAME}", escaped(textOf(account, AccountKeys::acctTitle))},
        {"{CUSTOMER_ADDRESS}", formatAddressForCustomer(account)},
        {"{CUSTOMER_LOCALITY}", escaped(textOf(account, AccountKeys::acctAddressCountry))},
        {"{CUSTOMER_POSTAL}", escaped(textOf(account, AccountKeys::acctAddressPostal))},
    };
}

HtmlTemplate::Fillings PrintViewController::footerFillings() const
{
    // The stored status is translated as a key, so an untranslated status prints as stored.
    const QString status = textOf(rootObject_, VoucherKeys::vouStatus);
    return HtmlTemplate::Fillings{
        {"{DATE_CREATE_LABEL}", escaped(L("Created"))},
        {"{DATE_UPDATE_LABEL}", escaped(L("Updated"))},
        {"{STATUS_LABEL}", escaped(L("Status"))},
        {"{DATE_PRINT_LABEL}", escaped(L("Printed"))},
        {"{DATE_CREATE}", escaped(dateOf(rootObject_, VoucherKeys::vouDateCreate))},
        {"{DATE_UPDATE}", escaped(dateOf(rootObject_, VoucherKeys::vouDateUpdate))},
        {"{STATUS}", status.isEmpty() ? QString() : escaped(L(status.toUtf8().constData()))},
        {"{DATE_PRINT}",
         escaped(OpenBook::localeTimeFormatter().stringFromDate(QDateTime::currentDateTime()))},
    };
}

namespace {

QString addressLines(const Record& record, const QStringList& keys)
{
    QString html;
    for (const QString& key : keys) {
        // A key holding a number or nothing counts as empty here, unlike textOf, which prints
        // numbers.
        const QString line = record.objectForKey(key).isText() ? record.objectForKey(key).text() : QString();
        if (!line.isEmpty())
            html += HtmlTemplate::escaped(line) + QStringLiteral("<br>");
    }
    return html;
}

} // namespace

QString PrintViewController::formatAddressForCompany(const Record& company)
{
    return addressLines(company, {CompanyKeys::comAddressLine1, CompanyKeys::comAddressLine2,
                                  CompanyKeys::comAddressLine3, CompanyKeys::comAddressLine4});
}

QString PrintViewController::formatAddressForCustomer(const Record& account)
{
    return addressLines(account, {AccountKeys::acctAddressLine1, AccountKeys::acctAddressLine2,
                                  AccountKeys::acctAddressLine3, AccountKeys::acctAddressLine4});
}

// ---- Rows --------------------------------------------------------------------

// 1. The row template of the document's template. 2. A fresh copy per row,
// filled by the row filling of the document; a receipt of a payment skips
// the invoices it applies nothing to, and rows keep their numbers by position.
QString PrintViewController::generateHtmlStringForDetails()
{
    // The row template is the document template's name with "Details" appended. An unknown
    // document has no template name, so every row starts empty.
    const QString name = htmlTemplate();
    const QString rowTemplate =
        name.isEmpty() ? QString() : HtmlTemplate::read(name + QStringLiteral("Details"));
    const bool payment = isPayment();
    QString rows;
    // Each row is filled from its own copy of the template, because the row methods write their
    // result back into the string they are given.
    for (int index = 0; index < int(rootObjectDetails_.count()); ++index) {
        const Record detail = rootObjectDetails_.recordAt(index);
        QString row = rowTemplate;
        if (documentName_ == L(customerInvoice)) {
            rows += generateHtmlStringForClientDetailRow(row, index);
        } else if (documentName_ == L(customerReceipt)) {
            // Only a receipt of a payment skips rows, and only when applied amount plus applied
            // tax is zero, so 50 applied with -50 tax is skipped as well. Skipping keeps the
            // positions, so with row two skipped the numbers printed are 1 and 3.
            if (payment &&
                (amountOf(detail, VoucherKeys::vouAppAmt) + amountOf(detail, VoucherKeys::vouAppAmtTax))
                    .isZero())
                continue;
            rows += generateHtmlStringForClientDetailRow(row, index);
        } else if (documentName_ == L(cashJournal) || documentName_ == L(serviceJournal)) {
            rows += generateHtmlStringForJournalDetailRow(row, index);
        } else if (documentName_ == L(paymentJournal)) {
            rows += generateHtmlStringForPayDetailRow(row, index);
        } else if (isVoucherDocument()) {
            rows += generateHtmlStringForGeneralVoucherDetailRow(row, index);
        }
    }
    return rows;
}

QString& PrintViewController::generateHtmlStringForClientDetailRow(QString& row, int index)
{
    const Record detail = rootObjectDetails_.recordAt(index);
    // The serial number is the position plus one, so the first row prints 1.
    HtmlTemplate::Fillings fillings{
        {"{SNO}", escaped(platform::format(QStringLiteral("%ld"), {index + 1}))},
        {"{DESCRIPTION}", escaped(textOf(detail, VoucherKeys::vouDescription))},
    };
    // A payment row shows what it applies, in the invoices' currency; any other row shows its
    // amount in the voucher's currency and leaves the tax column empty.
    if (isPayment()) {
        fillings.insert("{AMOUNT}",
                        money(invoiceCurrencyFormatter_, amountOf(detail, VoucherKeys::vouAppAmt)));
        fillings.insert("{AMOUNT_TAX}",
                        money(invoiceCurrencyFormatter_, amountOf(detail, VoucherKeys::vouAppAmtTax)));
    } else {
        fillings.insert("{AMOUNT}", money(vouCurrencyFormatter_, amountOf(detail, VoucherKeys::vouAmount)));
        fillings.insert("{AMOUNT_TAX}", QString());
    }
    return row = HtmlTemplate::fill(row, fillings);
}

// ---- Values ------------------------------------------------------------------

QString PrintViewController::textOf(const Record& record, const QString& key)
{
    // Numbers are turned to text so that codes and numbers stored as numbers still print; any
    // other kind, including a missing key, gives an empty string.
    const Value value = record.objectForKey(key);
    if (value.isText())
        return value.text();
    return value.isNumber() ? value.toString() : QString();
}

// A missing or non-numeric value counts as zero, so a total over rows with gaps still adds up.
Decimal PrintViewController::amountOf(const Record& record, const QString& key)
{
    const Value value = record.objectForKey(key);
    return value.isNumber() ? value.toDecimal() : Decimal::zero();
}

// A missing rate counts as 1, so it prints as 1.000000 instead of leaving the place blank.
Decimal PrintViewController::rateOf(const Record& record, const QString& key)
{
    const Value value = record.objectForKey(key);
    return value.isNumber() ? value.toDecimal() : Decimal(1);
}

QString PrintViewController::rate(const Decimal& rate)
{
    return escaped(exchangeRateNumberFormatter().stringFromNumber(rate.toString()));
}

// Values that are not dates, and the distant-past date, give an empty string, so an unset date
// prints as nothing.
QString PrintViewController::dateOf(const Record& record, const QString& key)
{
    const Value value = record.objectForKey(key);
    if (!value.isDate() || isDistantPast(value.date()))
        return {};
    return OpenBook::localeDateFormatter().stringFromDate(value.date());
}

QString PrintViewController::money(const RVDecimalNumberFormatter& formatter, const Decimal& amount)
{
    // A NaN amount fails the filling and leaves its place empty; other amounts are formatted by
    // the given currency formatter and escaped.
    if (amount.isNaN()) {
        fail(L("An amount of the document is not a number."));
        return {};
    }
    return escaped(formatter.stringFromNumber(amount));
}

QString PrintViewController::base64forData(const QByteArray& data)
{
    return QString::fromLatin1(data.toBase64());
}

// Encodes the image as PNG into memory through a buffer over the byte array.
QByteArray PrintViewController::PNGRepresentatinOfImage(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// ---- Journal and voucher documents ----------------------------------------------

// The labels and figures that depend on the journal (and, for payments, the
// numbering type): party, number and account labels, the total's label, the
// number and account shown, the invoices' currency, the amount and tax due,
// the subtotals and the total. Payables are stored negative, so their amounts
// due and total are turned to show as the invoice window shows them; paying
// payments turn their subtotals, whose links carry the invoices' sign.
struct PrintViewController::JournalValues {
    // The field order is part of the contract: journalValues assigns the first four or seven
    // fields by brace lists in this order, so reordering them would silently swap labels and
    // values.
    QString partyLabel;
    QString numberLabel;
    QString accountLabel;
    QString totalLabel;
    QString number;
    QString account;
    QString invoiceCurrency;
    Decimal amountDue;
    Decimal taxDue;
    Decimal subtotal;
    Decimal subtotalTax;
    Decimal total;
    // Set only for the payment journal, and it is the single switch that makes journalFillings
    // compute an exchange gain or loss.
    bool hasGainLoss = false;
};

bool PrintViewController::isVoucherDocument() const
{
    // The same test as in filling() and htmlTemplate(), so a voucher document gets the voucher
    // template, the journal filling and the voucher row layout.
    return documentName_.contains(L("Voucher"), Qt::CaseInsensitive);
}

QString PrintViewController::journalDocumentTitle() const
{
    const QString journalType = textOf(rootObject_, VoucherKeys::vouJournalType);
    const QString numberingType = textOf(rootObject_, VoucherKeys::vouType);
    const char* kind = nullptr;
    // The journal type wins over the numbering type, and GE is tried only after R and P. A type
    // outside these lists with numbering "R" becomes "Receipt"; CP on a journal document becomes
    // "Cash Disbursement Journal" before translation.
    if (journalType == QLatin1String("AR"))
        kind = "Receivable";
    else if (journalType == QLatin1String("AP"))
        kind = "Payable";
    else if (journalType == QLatin1String("CR"))
        kind = "Cash Receipt";
    else if (journalType == QLatin1String("CP"))
        kind = "Cash Disbursement";
    else if (numberingType == QLatin1String("R"))
        kind = "Receipt";
    else if (numberingType == QLatin1String("P"))
        kind = "Disbursement";
    else if (journalType == QLatin1String("GE"))
        kind = "General";
    // Each word is translated on its own; when no kind matches and the name holds neither word the
    // title is empty.
    QStringList words;
    if (kind)
        words.append(L(kind));
    if (isVoucherDocument())
        words.append(L("Voucher"));
    else if (documentName_.contains(L("Journal"), Qt::CaseInsensitive))
        words.append(L("Journal"));
    return words.join(QLatin1Char(' '));
}

PrintViewController::JournalValues PrintViewController::journalValues()
{
    const QString journalType = textOf(rootObject_, VoucherKeys::vouJournalType);
    const QString numberingType = textOf(rootObject_, VoucherKeys::vouType);
    // Sums one numeric field over every detail row, counting missing values as zero.
    const auto sum = [this](const QString& key) {
        Decimal total;
        for (qsizetype index = 0; index < rootObjectDetails_.count(); ++index)
            total += amountOf(rootObjectDetails_.recordAt(index), key);
        return total;
    };
    const auto text = [this](const QString& key) { return textOf(rootObject_, key); };
    const Decimal minusOne(-1);
    const QString voucherCurrency = text(VoucherKeys::vouCurrencyCode);
    JournalValues values;
    if (journalType == QLatin1String("GE")) {
        // A general entry only sets the four labels; the brace assignment leaves the number,
        // account, currency and every amount at their defaults.
        values = {L("OTHER DETAILS"), L("Cheque Number"), L("Account"), L("Amount Received")};
    } else if (journalType == QLatin1String("CR") || journalType == QLatin1String("CP")) {
        const bool receipt = journalType == QLatin1String("CR");
        // Cash receipts read the incoming cheque and account fields, cash payments the outgoing
        // ones; the subtotal is the rows' amounts and the total the paid amount on the same side.
        values = {receipt ? L("RECEIVED FROM") : L("PAID TO"),
                  L("Cheque Number"),
                  L("Account"),
                  receipt ? L("Amount Received") : L("Amount Paid"),
                  text(receipt ? VoucherKeys::vouChequeNoIn : VoucherKeys::vouChequeNoOut),
                  text(receipt ? VoucherKeys::vouCheckAcctIn : VoucherKeys::vouCheckAcctOut),
                  voucherCurrency};
        values.subtotal = sum(VoucherKeys::vouAmount);
        values.total =
            amountOf(rootObject_, receipt ? VoucherKeys::vouPaidAmtIn : VoucherKeys::vouPaidAmtOut);
    } else if (journalType == QLatin1String("AR") || journalType == QLatin1String("AP")) {
        const bool receivable = journalType == QLatin1String("AR");
        // Payables are turned by -1: an AP voucher storing -100 with tax -10 shows 100 due, 10 tax
        // and 110 total. The subtotal from the rows is not turned.
        const Decimal sign = receivable ? Decimal(1) : minusOne;
        values = {receivable ? L("RECEIVABLE FROM") : L("PAYABLE TO"),
                  L("Invoice Number"),
                  L("Reference"),
                  L("Total Due"),
                  text(VoucherKeys::vouInvoiceNo),
                  text(VoucherKeys::vouYourRefNo),
                  voucherCurrency};
        const Decimal amount = amountOf(rootObject_, VoucherKeys::vouAmt);
        const Decimal tax = amountOf(rootObject_, VoucherKeys::vouAmtTax);
        values.amountDue = amount * sign;
        values.taxDue = tax * sign;
        values.subtotal = sum(VoucherKeys::vouAmount);
        values.total = (amount + tax) * sign;
    } else if (journalType == VoucherKeys::paymentJournal) {
        // The flag is set for every payment journal, but the labels and figures below are filled
        // only for numbering R or P; any other numbering leaves them empty.
        values.hasGainLoss = true;
        if (numberingType == QLatin1String("R") || numberingType == QLatin1String("P")) {
            const bool receipt = numberingType == QLatin1String("R");
            values.partyLabel = receipt ? L("RECEIVED FROM") : L("PAID TO");
            values.numberLabel = L("Cheque Number");
            values.accountLabel = L("Account");
            values.totalLabel = receipt ? L("Amount Received") : L("Amount Paid");
            values.number = text(receipt ? VoucherKeys::vouChequeNoIn : VoucherKeys::vouChequeNoOut);
            values.account = text(receipt ? VoucherKeys::vouCheckAcctIn : VoucherKeys::vouCheckAcctOut);
            values.invoiceCurrency = text(VoucherKeys::vouCheckAcctCurr);
            // A paying payment turns its row sums: rows applying -40 and -60 show a subtotal of
            // 100.
            values.subtotal = receipt ? sum(VoucherKeys::vouAppAmt) : sum(VoucherKeys::vouAppAmt) * minusOne;
            values.subtotalTax =
                receipt ? sum(VoucherKeys::vouAppAmtTax) : sum(VoucherKeys::vouAppAmtTax) * minusOne;
            values.total =
                amountOf(rootObject_, receipt ? VoucherKeys::vouPaidAmtIn : VoucherKeys::vouPaidAmtOut);
        }
    }
    return values;
}

// One pass over the template: header, rows, totals, company and footer
// blocks. An amount due or tax of zero leaves its place empty.
QString& PrintViewController::htmlStringForJournal(QString& html)
{
    HtmlTemplate::Fillings fillings = journalFillings();
    fillings.insert(companyInfoFillings());
    fillings.insert(footerFillings());
    return html = HtmlTemplate::fill(html, fillings);
}

HtmlTemplate::Fillings PrintViewController::journalFillings()
{
    // The values, the title and the account title are worked out before the fillings are built,
    // and any failed lookup among them is recorded through fail().
    const JournalValues values = journalValues();
    const QString title = journalDocumentTitle();
    const OpenBook* book = OpenBook::shared();
    const std::optional<Record> company = book ? book->rootObject() : std::nullopt;
    // The account title is looked up only when the journal names an account; an account not found
    // gives an empty title.
    const QString accountTitle =
        values.account.isEmpty() ? QString() : accountTitles({values.account}).value(values.account);
    // Only the payment journal asks for a gain or loss; every other journal shows zero.
    const Decimal gainLoss = values.hasGainLoss ? computeExchGainLoss() : Decimal::zero();
    // Zero amounts due or tax leave their cells blank instead of printing a zero.
    const auto moneyOrEmpty = [this](const Decimal& amount) {
        return amount.isZero() ? QString() : money(vouCurrencyFormatter_, amount);
    };
    HtmlTemplate::Fillings fillings{
        {"{TITLE}", escaped(platform::format(L("Print %@"), {title}))},
        {"{DOCUMENT_TITLE}", escaped(title)},
        {"{REF_LABEL}", escaped(L("Ref"))},
        {"{VOUCHER_REFNO}", escaped(textOf(rootObject_, VoucherKeys::vouRefNo))},
        {"{DATE_LABEL}", escaped(L("Date"))},
        {"{TRANSACTION_DATE}", escaped(dateOf(rootObject_, VoucherKeys::vouTransDate))},
        {"{DESCRIPTION_LABEL}", escaped(L("Description"))},
        {"{DESCRIPTION}", escaped(textOf(rootObject_, VoucherKeys::vouDescription))},
        {"{RECEIVED_FROM_LABEL}", escaped(values.partyLabel)},
        {"{RECEIVED_FROM}", escaped(textOf(rootObject_, VoucherKeys::vouPayorPayee))},
        {"{CHEQUE_NO_LABEL}", escaped(values.numberLabel)},
        {"{CHEQUE_NO_IN}", escaped(values.number)},
        {"{ACCOUNT_LABEL}", escaped(values.accountLabel)},
        {"{CHECKING_ACCT}", escaped(values.account)},
        {"{CHECKING_ACCT_TITLE}", escaped(accountTitle)},
        {"{COST_CENTRE_LABEL}", escaped(L("Cost Centre"))},
        {"{COST_CENTRE}", escaped(textOf(rootObject_, VoucherKeys::vouCostCentre1))},
        {"{AMOUNT_DUE_LABEL}", escaped(L("Amt Due"))},
        {"{AMOUNT_DUE}", moneyOrEmpty(values.amountDue)},
        {"{AMOUNT_TAX_LABEL}", escaped(L("Tax"))},
        {"{AMOUNT_TAX}", moneyOrEmpty(values.taxDue)},
        {"{AMOUNT_LABEL}", escaped(L("Amount"))},
        {"{CURRENCY}", escaped(textOf(rootObject_, VoucherKeys::vouCurrencyCode))},
        {"{BASE_CURRENCY_LABEL}", escaped(L("Base Currency"))},
        {"{BASE_CURRENCY}", escaped(company ? textOf(*company, CompanyKeys::comLocalCurrency) : QString())},
        {"{BANK_CHARGES_LABEL}", escaped(L("Bank Charges"))},
        {"{BANK_CHARGES}", money(baseCurrencyFormatter_, amountOf(rootObject_, VoucherKeys::vouBankCharges))},
        {"{EXCHANGE_RATE_LABEL}", escaped(L("Exchange Rate"))},
        {"{EXCHANGE_RATE}", rate(rateOf(rootObject_, VoucherKeys::vouExchangeRate))},
        {"{EXCHANGE_GAINLOSS_LABEL}", escaped(L("Exch Gain/(Loss)"))},
        {"{EXCHANGE_GAINLOSS}", money(baseCurrencyFormatter_, gainLoss)},
        {"{ACCTCODE_LABEL}", escaped(L("Code"))},
        {"{ACCTTITLE_LABEL}", escaped(L("Title"))},
        {"{DEBIT_LABEL}", escaped(L("Debit Amount"))},
        {"{CREDIT_LABEL}", escaped(L("Credit Amount"))},
        {"{INV_CURRENCY_LABEL}", escaped(L("Invoices in"))},
        {"{INV_CURRENCY}", escaped(values.invoiceCurrency)},
        {"{SUBTOTAL_AMT}", money(invoiceCurrencyFormatter_, values.subtotal)},
        {"{SUBTOTAL_TAX}", money(invoiceCurrencyFormatter_, values.subtotalTax)},
        {"{SUBTOTAL_LABEL}", escaped(L("Subtotal"))},
        {"{SUBTOTAL}", money(invoiceCurrencyFormatter_, values.subtotal + values.subtotalTax)},
        {"{TOTAL_AMOUNT_LABEL}", escaped(values.totalLabel)},
        {"{TOTAL_LABEL}", escaped(L("Total"))},
        {"{TOTAL_AMOUNT}", money(vouCurrencyFormatter_, values.total)},
    };
    // Column labels for the payment rows are added only for payments, so other templates keep
    // these placeholders as they are.
    if (isPayment()) {
        fillings.insert("{VOUCHER_LABEL}", escaped(L("Voucher")));
        fillings.insert("{XRate_LABEL}", escaped(L("XRate")));
        fillings.insert("{COSTCTR_LABEL}", escaped(L("Cost Ctr")));
        fillings.insert("{AMTDUE_LABEL}", escaped(L("Amt Due")));
        fillings.insert("{APPAMT_LABEL}", escaped(L("App Amt")));
        fillings.insert("{TAXDUE_LABEL}", escaped(L("Tax Due")));
        fillings.insert("{APPTAX_LABEL}", escaped(L("App Tax")));
    }
    // The rows are rendered here, after the header values, so a general voucher's title lookup
    // comes after any lookup failure above and fail() keeps the earlier one.
    fillings.insert(HtmlTemplate::detailsMarker, generateHtmlStringForDetails());
    // Vouchers also show the debit and credit totals of all rows in the base currency; a balanced
    // voucher shows the same figure twice.
    if (isVoucherDocument()) {
        Decimal debit;
        Decimal credit;
        for (qsizetype index = 0; index < rootObjectDetails_.count(); ++index) {
            debit += amountOf(rootObjectDetails_.recordAt(index), VoucherKeys::vouDebit);
            credit += amountOf(rootObjectDetails_.recordAt(index), VoucherKeys::vouCredit);
        }
        fillings.insert("{DEBIT}", money(baseCurrencyFormatter_, debit));
        fillings.insert("{CREDIT}", money(baseCurrencyFormatter_, credit));
    }
    return fillings;
}

// 1. A voucher document: the last row on the role holder's account, credit
// less debit. 2. A payment journal: what the money is worth at the payment's
// rate against what the items it settles and its own note were booked at, as
// the payment window computes it.
Decimal PrintViewController::computeExchGainLoss()
{
    Decimal gainLoss;
    if (isVoucherDocument()) {
        const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
        QString error;
        // Reads every account that has a role, ordered by title, to find the one holding the
        // exchange gain or loss role.
        const std::optional<Array> roles =
            modeller ? modeller->lookup(
                           QStringLiteral("SELECT `acctCode`, `acctTitle`, `acctRole` FROM act_accounts "
                                          "WHERE `acctRole`<>'' AND `acctRole` IS NOT NULL "
                                          "ORDER BY `acctTitle` "),
                           &error)
                     : std::nullopt;
        if (!roles) {
            fail(platform::format(L("The account of the exchange gain or loss could not be read. %@"),
                                  {modeller ? error : OpenBook::unreachableText()}));
            return gainLoss;
        }
        QString holder;
        // The holder is overwritten on each match, so if several accounts hold the role, the last
        // one in title order is used.
        for (const Value& role : *roles)
            if (textOf(role.record(), AccountKeys::acctRole) == AccountKeys::exchangeGainLossRole)
                holder = textOf(role.record(), AccountKeys::acctCode);
        // No account holds the role, so the untouched value is returned without a failure.
        if (holder.isEmpty())
            return gainLoss;
        // The last row on the holder's account wins, as credit less debit: credit 30 gives 30,
        // debit 12 gives -12.
        for (const Value& row : rootObjectDetails_)
            if (textOf(row.record(), VoucherKeys::vouAcctCode) == holder)
                gainLoss = amountOf(row.record(), VoucherKeys::vouCredit) -
                           amountOf(row.record(), VoucherKeys::vouDebit);
    } else {
        gainLoss = paymentExchGainLoss();
    }
    // A NaN result from either path fails the filling; the value is still returned and money()
    // then leaves its place empty.
    if (gainLoss.isNaN())
        fail(L("The exchange gain or loss is not a number."));
    return gainLoss;
}

// The payment window's own figure: the same lines and the same money give
// the same gain or loss on the paper as on the screen.
Decimal PrintViewController::paymentExchGainLoss() const
{
    // The rows and the payment's own money go through the same allocation totals the payment
    // window uses, and only the gain or loss is taken.
    return PaymentAllocation::totals(rootObjectDetails_, PaymentAllocation::moneyOfPayment(rootObject_)).gainLoss;
}

QHash<QString, QString> PrintViewController::accountTitles(const QStringList& codes)
{
    QHash<QString, QString> titles;
    // No codes means no query and no failure.
    if (codes.isEmpty())
        return titles;
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        fail(platform::format(L("The titles of the accounts could not be read. %@"),
                              {OpenBook::unreachableText()}));
        return titles;
    }
    QStringList quoted;
    // Each code is quoted for the database's type and the codes are joined with ", " into one IN
    // list, so all titles come back in a single query.
    for (const QString& code : codes)
        quoted.append(RVDataModeller::quotedStringForObject(code, modeller->databaseType()));
    QString error;
    const std::optional<Array> rows = modeller->lookup(
        QStringLiteral("SELECT `acctCode`, `acctTitle` FROM act_accounts WHERE `acctCode` IN (%1)")
            .arg(quoted.join(QStringLiteral(", "))),
        &error);
    if (!rows) {
        fail(platform::format(L("The titles of the accounts could not be read. %@"), {error}));
        return titles;
    }
    // Codes with no matching account get no entry, so value() on them later gives an empty title.
    for (const Value& row : *rows)
        titles.insert(textOf(row.record(), AccountKeys::acctCode),
                      textOf(row.record(), AccountKeys::acctTitle));
    return titles;
}

QString& PrintViewController::generateHtmlStringForJournalDetailRow(QString& row, int index)
{
    const Record detail = rootObjectDetails_.recordAt(index);
    // Journal rows show their amounts in the voucher's currency, one row per account line.
    return row = HtmlTemplate::fill(
               row,
               {{"{ACCT_CODE}", escaped(textOf(detail, VoucherKeys::vouAcctCode))},
                {"{ACCT_TITLE}", escaped(textOf(detail, VoucherKeys::vouAcctTitle))},
                {"{DETAIL_AMOUNT}", money(vouCurrencyFormatter_, amountOf(detail, VoucherKeys::vouAmount))},
                {"{DETAIL_DESCRIPTION}", escaped(textOf(detail, VoucherKeys::vouDescription))},
                {"{DETAIL_COSTCENTRE1}", escaped(textOf(detail, VoucherKeys::vouCostCentre1))}});
}

QString& PrintViewController::generateHtmlStringForPayDetailRow(QString& row, int index)
{
    const Record detail = rootObjectDetails_.recordAt(index);
    // Every invoice amount on a payment row is formatted in the invoices' currency; the row's rate
    // defaults to 1 when it is missing.
    const auto invoiceMoney = [&](const QString& key) {
        return money(invoiceCurrencyFormatter_, amountOf(detail, key));
    };
    return row = HtmlTemplate::fill(
               row, {{"{INV_DATE}", escaped(dateOf(detail, VoucherKeys::vouTransDate))},
                     {"{INV_VOUREFNO}", escaped(textOf(detail, VoucherKeys::vouRefNo))},
                     {"{INV_DESCRIPTION}", escaped(textOf(detail, VoucherKeys::vouDescription))},
                     {"{INV_XRATE}", rate(rateOf(detail, VoucherKeys::vouExchangeRate))},
                     {"{INV_COSTCENTRE}", escaped(textOf(detail, VoucherKeys::vouCostCentre1))},
                     {"{INV_AMTDUE}", invoiceMoney(VoucherKeys::vouAmtDue)},
                     {"{INV_APPAMT}", invoiceMoney(VoucherKeys::vouAppAmt)},
                     {"{INV_TAXDUE}", invoiceMoney(VoucherKeys::vouAmtTaxDue)},
                     {"{INV_APPTAX}", invoiceMoney(VoucherKeys::vouAppAmtTax)}});
}

// Titles missing from the rows are read once, for all rows together.
QString& PrintViewController::generateHtmlStringForGeneralVoucherDetailRow(QString& row, int index)
{
    const Record detail = rootObjectDetails_.recordAt(index);
    const QString code = textOf(detail, VoucherKeys::vouAcctCode);
    QString title = textOf(detail, VoucherKeys::vouAcctTitle);
    if (title.isEmpty() && !code.isEmpty()) {
        // The first row lacking a title collects every untitled code of the document without
        // duplicates and fetches them in one query. The result is kept even when it is empty or
        // the query failed, so later rows reuse it and no second query runs.
        if (!missingTitles_) {
            QStringList untitled;
            for (const Value& each : rootObjectDetails_) {
                const QString eachCode = textOf(each.record(), VoucherKeys::vouAcctCode);
                if (textOf(each.record(), VoucherKeys::vouAcctTitle).isEmpty() && !eachCode.isEmpty() &&
                    !untitled.contains(eachCode))
                    untitled.append(eachCode);
            }
            missingTitles_ = accountTitles(untitled);
        }
        // A code the lookup did not return prints with an empty title.
        title = missingTitles_->value(code);
    }
    // A zero debit or credit leaves its cell blank, so each row shows only the side it posts to.
    const auto baseMoneyOrEmpty = [&](const QString& key) {
        const Decimal amount = amountOf(detail, key);
        return amount.isZero() ? QString() : money(baseCurrencyFormatter_, amount);
    };
    return row = HtmlTemplate::fill(
               row, {{"{ACCT_CODE}", escaped(code)},
                     {"{ACCT_TITLE}", escaped(title)},
                     {"{DEBIT}", baseMoneyOrEmpty(VoucherKeys::vouDebit)},
                     {"{CREDIT}", baseMoneyOrEmpty(VoucherKeys::vouCredit)},
                     {"{DETAIL_DESCRIPTION}", escaped(textOf(detail, VoucherKeys::vouDescription))},
                     {"{DETAIL_COSTCENTRE1}", escaped(textOf(detail, VoucherKeys::vouCostCentre1))}});
}
