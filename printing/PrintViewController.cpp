#include "printing/PrintViewController.h"

#include "app/Launcher.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentView.h"

#include <QBuffer>
#include <QDateTime>
#include <QTimer>

namespace {

const QString journalTypeKey = QStringLiteral("vouJournalType");
const QString paymentJournalType = QStringLiteral("PA");

QString escaped(const QString& text)
{
    return HtmlTemplate::escaped(text);
}

} // namespace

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

PrintViewController::PrintViewController(QObject* parent) : WindowController(QStringLiteral("PrintView"), parent) {}

// The names are matched in order: the four named documents, then any name
// holding "Voucher".
QString PrintViewController::htmlTemplate() const
{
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

PrintViewController::Filling PrintViewController::filling() const
{
    if (documentName_ == L(customerInvoice) || documentName_ == L(customerReceipt))
        return Filling::ClientPrintout;
    if (documentName_.contains(L("Journal"), Qt::CaseInsensitive)
        || documentName_.contains(L("Voucher"), Qt::CaseInsensitive))
        return Filling::Journal;
    return Filling::None;
}

bool PrintViewController::isPayment() const
{
    return textOf(rootObject_, journalTypeKey) == paymentJournalType;
}

// 1. The window's title. 2. The template read from the resources, filled
// once and shown; a failed read shows an alert instead of the document.
void PrintViewController::awakeFromNib()
{
    setTitle(platform::format(L("Print %@ %@"), {documentName_, textOf(rootObject_, QStringLiteral("vouRefNo"))}));
    myWebView_ = outlet<platform::DocumentView>(QStringLiteral("myWebView"));
    const QString html = filledDocument();
    if (!fillingError_.isEmpty()) {
        // After the window has come up, so that the alert is a sheet on it.
        QTimer::singleShot(0, this, &PrintViewController::showFillingError);
        return;
    }
    if (myWebView_)
        myWebView_->setDocumentHtml(html);
}

QString PrintViewController::filledDocument()
{
    fillingError_.clear();
    initCurrencyFormatters();
    QString html = HtmlTemplate::read(htmlTemplate());
    switch (filling()) {
    case Filling::ClientPrintout:
        return htmlStringForClientPrintout(html);
    case Filling::Journal:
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

void PrintViewController::fail(const QString& reason)
{
    if (fillingError_.isEmpty())
        fillingError_ = reason;
}

void PrintViewController::print()
{
    if (myWebView_)
        myWebView_->printDocument(window());
}

void PrintViewController::initCurrencyFormatters()
{
    const QString voucherCurrency = textOf(rootObject_, QStringLiteral("vouCurrencyCode"));
    const Launcher* launcher = Launcher::shared();
    const std::optional<Record> company = launcher ? launcher->rootObject() : std::nullopt;
    vouCurrencyFormatter_.setFormatForCurrencyCode(voucherCurrency);
    baseCurrencyFormatter_.setFormatForCurrencyCode(
        company ? textOf(*company, QStringLiteral("comLocalCurrency")) : QString());
    invoiceCurrencyFormatter_.setFormatForCurrencyCode(
        isPayment() ? textOf(rootObject_, QStringLiteral("vouCheckAcctCurr")) : voucherCurrency);
}

platform::NumberFormatter PrintViewController::exchangeRateNumberFormatter()
{
    platform::NumberFormatter formatter;
    formatter.setFormat(QStringLiteral("#,##0.000000;(#,##0.000000)"));
    return formatter;
}

// ---- Invoice and receipt -----------------------------------------------------

QString& PrintViewController::htmlStringForClientPrintout(QString& html)
{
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
    const bool invoice = documentName_ == L(customerInvoice);
    const QString totalLabel = invoice ? L("Total Due") : L("Amount Received");
    const QString receivedFromLabel = invoice ? QString() : L("RECEIVED FROM");
    const QString reference = textOf(rootObject_, invoice ? QStringLiteral("vouInvoiceNo") : QStringLiteral("vouRefNo"));

    HtmlTemplate::Fillings fillings{
        {"{TITLE}", escaped(platform::format(L("Print %@"), {documentName_}))},
        {"{DOCUMENT_TITLE}", escaped(documentName_)},
        {"{RECEIVED_FROM_LABEL}", escaped(receivedFromLabel)},
        {"{CHEQUE_NO_LABEL}", escaped(L("Cheque Number"))},
        {"{DESCRIPTION_LABEL}", escaped(L("Description"))},
        {"{CHEQUE_NO_IN}", escaped(textOf(rootObject_, QStringLiteral("vouChequeNoIn")))},
        {"{RECEIVED_FROM}", escaped(textOf(rootObject_, QStringLiteral("vouPayorPayee")))},
        {"{DESCRIPTION}", escaped(textOf(rootObject_, QStringLiteral("vouDescription")))},
        {"{DATE_LABEL}", escaped(L("Date"))},
        {"{TRANSACTION_DATE}", escaped(dateOf(rootObject_, QStringLiteral("vouTransDate")))},
        {"{REF_LABEL}", escaped(L("Ref"))},
        {"{REF_NUMBER}", escaped(reference)},
        {"{ITEM_LABEL}", escaped(L("Item"))},
        {"{TAX_LABEL}", escaped(L("Tax"))},
        {"{AMOUNT_LABEL}", escaped(L("Amount"))},
        {"{SUBTOTAL_LABEL}", escaped(L("Subtotal"))},
        {"{TAX_AMOUNT_LABEL}", escaped(L("Tax Amount"))},
        {"{TOTAL_AMOUNT_LABEL}", escaped(totalLabel)},
        {"{CURRENCY}", escaped(textOf(rootObject_, QStringLiteral("vouCurrencyCode")))},
    };
    if (isPayment()) {
        Decimal applied;
        Decimal appliedTax;
        for (qsizetype index = 0; index < rootObjectDetails_.count(); ++index) {
            applied += amountOf(rootObjectDetails_.recordAt(index), QStringLiteral("vouAppAmt"));
            appliedTax += amountOf(rootObjectDetails_.recordAt(index), QStringLiteral("vouAppAmtTax"));
        }
        fillings.insert("{INV_CURRENCY}", escaped(textOf(rootObject_, QStringLiteral("vouCheckAcctCurr"))));
        fillings.insert("{SUBTOTAL}", money(invoiceCurrencyFormatter_, applied));
        fillings.insert("{TAX_AMOUNT}", money(invoiceCurrencyFormatter_, appliedTax));
        fillings.insert("{TOTAL_AMOUNT}",
                        money(vouCurrencyFormatter_, amountOf(rootObject_, QStringLiteral("vouPaidAmtIn"))));
    } else {
        const Decimal amount = amountOf(rootObject_, QStringLiteral("vouAmt"));
        const Decimal tax = amountOf(rootObject_, QStringLiteral("vouAmtTax"));
        fillings.insert("{INV_CURRENCY}", escaped(textOf(rootObject_, QStringLiteral("vouCurrencyCode"))));
        fillings.insert("{SUBTOTAL}", money(vouCurrencyFormatter_, amount));
        fillings.insert("{TAX_AMOUNT}", money(vouCurrencyFormatter_, tax));
        fillings.insert("{TOTAL_AMOUNT}", money(vouCurrencyFormatter_, amount + tax));
    }
    return fillings;
}

// ---- Company, customer and footer blocks -------------------------------------

QString& PrintViewController::htmlStringForCompanyInfo(QString& html) const
{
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
    const Launcher* launcher = Launcher::shared();
    const Record company = launcher && launcher->rootObject() ? *launcher->rootObject() : Record();
    const QImage logo = QImage::fromData(company.objectForKey(QStringLiteral("comImage")).data());
    const QString email = textOf(company, QStringLiteral("comEmail"));
    const QString taxNumber = textOf(company, QStringLiteral("comTaxReg"));
    const QString logoHtml =
        logo.isNull() ? QString()
                      : QStringLiteral("<img alt=\"Company_logo\" class=\"logo\" src=\"data:Image/png;base64,%1\" />")
                            .arg(base64forData(PNGRepresentatinOfImage(logo)));
    return HtmlTemplate::Fillings{
        {"{COMPANY_LOGO}", logoHtml},
        {"{COMPANY_NAME}", escaped(textOf(company, QStringLiteral("comName")))},
        {"{COMPANY_ADDRESS}", formatAddressForCompany(company)},
        {"{COMPANY_LOCALITY}", escaped(textOf(company, QStringLiteral("comAddressCountry")))},
        {"{COMPANY_POSTAL}", escaped(textOf(company, QStringLiteral("comAddressPostal")))},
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
    const QString code = textOf(rootObject_, QStringLiteral("vouArapCode"));
    if (!code.isEmpty()) {
        const std::shared_ptr<RVDataModeller> modeller = Launcher::dataModeller();
        QString error;
        std::optional<Array> rows;
        if (modeller) {
            rows = modeller->lookup(
                QStringLiteral("SELECT a.`acctTitle`, d.`acctAddressLine1`, d.`acctAddressLine2`, "
                               "d.`acctAddressLine3`, d.`acctAddressLine4`, d.`acctAddressPostal`, "
                               "d.`acctAddressCountry` FROM act_accounts a LEFT JOIN act_address d "
                               "ON d.`acctCode` = a.`acctCode` WHERE a.`acctCode` = %1")
                    .arg(RVDataModeller::quotedStringForObject(code, modeller->databaseType())),
                &error);
        }
        if (!rows)
            fail(platform::format(L("The customer %@ could not be read. %@"),
                                  {code, modeller ? error : L("The book cannot be reached.")}));
        else if (!rows->isEmpty())
            account = rows->recordAt(0);
    }
    return HtmlTemplate::Fillings{
        {"{CUSTOMER_NAME}", escaped(textOf(account, QStringLiteral("acctTitle")))},
        {"{CUSTOMER_ADDRESS}", formatAddressForCustomer(account)},
        {"{CUSTOMER_LOCALITY}", escaped(textOf(account, QStringLiteral("acctAddressCountry")))},
        {"{CUSTOMER_POSTAL}", escaped(textOf(account, QStringLiteral("acctAddressPostal")))},
    };
}

HtmlTemplate::Fillings PrintViewController::footerFillings() const
{
    const QString status = textOf(rootObject_, QStringLiteral("vouStatus"));
    return HtmlTemplate::Fillings{
        {"{DATE_CREATE_LABEL}", escaped(L("Created"))},
        {"{DATE_UPDATE_LABEL}", escaped(L("Updated"))},
        {"{STATUS_LABEL}", escaped(L("Status"))},
        {"{DATE_PRINT_LABEL}", escaped(L("Printed"))},
        {"{DATE_CREATE}", escaped(dateOf(rootObject_, QStringLiteral("vouDateCreate")))},
        {"{DATE_UPDATE}", escaped(dateOf(rootObject_, QStringLiteral("vouDateUpdate")))},
        {"{STATUS}", status.isEmpty() ? QString() : escaped(L(status.toUtf8().constData()))},
        {"{DATE_PRINT}",
         escaped(Launcher::localeTimeFormatter().stringFromDate(QDateTime::currentDateTime()))},
    };
}

namespace {

QString addressLines(const Record& record, const QStringList& keys)
{
    QString html;
    for (const QString& key : keys) {
        const QString line = record.objectForKey(key).isText() ? record.objectForKey(key).text() : QString();
        if (!line.isEmpty())
            html += HtmlTemplate::escaped(line) + QStringLiteral("<br>");
    }
    return html;
}

} // namespace

QString PrintViewController::formatAddressForCompany(const Record& company)
{
    return addressLines(company, {QStringLiteral("comAddressLine1"), QStringLiteral("comAddressLine2"),
                                  QStringLiteral("comAddressLine3"), QStringLiteral("comAddressLine4")});
}

QString PrintViewController::formatAddressForCustomer(const Record& account)
{
    return addressLines(account, {QStringLiteral("acctAddressLine1"), QStringLiteral("acctAddressLine2"),
                                  QStringLiteral("acctAddressLine3"), QStringLiteral("acctAddressLine4")});
}

// ---- Rows --------------------------------------------------------------------

// 1. The row template of the document's template. 2. A fresh copy per row,
// filled by the row filling of the document; a receipt of a payment skips
// the invoices it applies nothing to, and rows keep their numbers by position.
QString PrintViewController::generateHtmlStringForDetails()
{
    const QString name = htmlTemplate();
    const QString rowTemplate = name.isEmpty() ? QString() : HtmlTemplate::read(name + QStringLiteral("Details"));
    const bool payment = isPayment();
    QString rows;
    for (int index = 0; index < int(rootObjectDetails_.count()); ++index) {
        const Record detail = rootObjectDetails_.recordAt(index);
        QString row = rowTemplate;
        if (documentName_ == L(customerInvoice)) {
            rows += generateHtmlStringForClientDetailRow(row, index);
        } else if (documentName_ == L(customerReceipt)) {
            if (payment && (amountOf(detail, QStringLiteral("vouAppAmt"))
                            + amountOf(detail, QStringLiteral("vouAppAmtTax")))
                               .isZero())
                continue;
            rows += generateHtmlStringForClientDetailRow(row, index);
        }
    }
    return rows;
}

QString& PrintViewController::generateHtmlStringForClientDetailRow(QString& row, int index)
{
    const Record detail = rootObjectDetails_.recordAt(index);
    HtmlTemplate::Fillings fillings{
        {"{SNO}", escaped(platform::format(QStringLiteral("%ld"), {index + 1}))},
        {"{DESCRIPTION}", escaped(textOf(detail, QStringLiteral("vouDescription")))},
    };
    if (isPayment()) {
        fillings.insert("{AMOUNT}", money(invoiceCurrencyFormatter_, amountOf(detail, QStringLiteral("vouAppAmt"))));
        fillings.insert("{AMOUNT_TAX}",
                        money(invoiceCurrencyFormatter_, amountOf(detail, QStringLiteral("vouAppAmtTax"))));
    } else {
        fillings.insert("{AMOUNT}", money(vouCurrencyFormatter_, amountOf(detail, QStringLiteral("vouAmount"))));
        fillings.insert("{AMOUNT_TAX}", QString());
    }
    return row = HtmlTemplate::fill(row, fillings);
}

// ---- Values ------------------------------------------------------------------

QString PrintViewController::textOf(const Record& record, const QString& key)
{
    const Value value = record.objectForKey(key);
    if (value.isText())
        return value.text();
    return value.isNumber() ? value.toString() : QString();
}

Decimal PrintViewController::amountOf(const Record& record, const QString& key)
{
    const Value value = record.objectForKey(key);
    return value.isNumber() ? value.toDecimal() : Decimal::zero();
}

QString PrintViewController::dateOf(const Record& record, const QString& key)
{
    const Value value = record.objectForKey(key);
    if (!value.isDate() || isDistantPast(value.date()))
        return {};
    return Launcher::localeDateFormatter().stringFromDate(value.date());
}

QString PrintViewController::money(const RVDecimalNumberFormatter& formatter, const Decimal& amount)
{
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

QByteArray PrintViewController::PNGRepresentatinOfImage(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
