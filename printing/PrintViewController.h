#pragma once

#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/NumberFormatter.h"
#include "platform/ui/WindowController.h"
#include "printing/HtmlTemplate.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

namespace platform {
class DocumentView;
}

// The document window: a voucher shown and printed as an HTML document (an
// invoice, a receipt, a journal or a voucher), filled from a template of the
// resources with the voucher, its detail rows, the company record and, for
// invoices and receipts, the customer's account and address.
//
// The document name (localized) chooses the template, its row template and
// the filling. The opener sets the name, the voucher record and its detail
// rows, then shows the window; the document is filled once, when the window
// loads. showDocument() does all of that in one call.
//
// Every value from the book, the voucher, the company record or the
// localisation table is put into the HTML escaped, so that it prints as
// typed; a template is filled in one pass, so an inserted value is never
// taken for a placeholder. A read of the book that fails leaves the document
// empty and says why in an alert on the window.
class PrintViewController : public platform::WindowController {
    Q_OBJECT

public:
    // The document names, in English (the localisation table's keys).
    static constexpr const char* customerInvoice = "Customer Invoice";
    static constexpr const char* customerReceipt = "Customer Receipt";
    static constexpr const char* cashJournal = "Cash Journal";
    static constexpr const char* serviceJournal = "Service Journal";
    static constexpr const char* paymentJournal = "Payment Journal";
    static constexpr const char* cashVoucher = "Cash Voucher";
    static constexpr const char* serviceVoucher = "Service Voucher";
    static constexpr const char* paymentVoucher = "Payment Voucher";
    static constexpr const char* generalVoucher = "General Voucher";

    // Opens a new document window for a voucher: the localized document name
    // (L(customerInvoice), ...), the voucher record and its detail rows.
    static PrintViewController* showDocument(const QString& documentName, const Record& rootObject,
                                             const Array& details);

    explicit PrintViewController(QObject* parent = nullptr);

    QString documentName() const { return documentName_; }
    void setDocumentName(const QString& name) { documentName_ = name; }
    Record rootObject() const { return rootObject_; }
    void setRootObject(const Record& record) { rootObject_ = record; }
    Array rootObjectDetails() const { return rootObjectDetails_; }
    void setRootObjectDetails(const Array& details) { rootObjectDetails_ = details; }
    // The template the document name chooses; empty for a name that chooses none.
    QString htmlTemplate() const;

    // The money formatters of the voucher's currency, the company's base
    // currency and the invoices' currency (the bank account's for a payment,
    // else the voucher's), as initCurrencyFormatters() set them.
    const RVDecimalNumberFormatter& vouCurrencyFormatter() const { return vouCurrencyFormatter_; }
    const RVDecimalNumberFormatter& baseCurrencyFormatter() const { return baseCurrencyFormatter_; }
    const RVDecimalNumberFormatter& invoiceCurrencyFormatter() const { return invoiceCurrencyFormatter_; }
    void initCurrencyFormatters();
    // Exchange rates: "#,##0.000000", negatives in parentheses.
    static platform::NumberFormatter exchangeRateNumberFormatter();

    // The fillings: each fills its placeholders of the text in one pass and
    // returns it. The invoice and receipt filling takes in the company,
    // customer and footer blocks and the rows.
    QString& htmlStringForClientPrintout(QString& html);
    QString& htmlStringForCompanyInfo(QString& html) const;
    QString& htmlStringForCustomerInfo(QString& html);
    QString& htmlStringForFooter(QString& html) const;

    // Address lines that are not empty, each escaped and followed by "<br>".
    static QString formatAddressForCompany(const Record& company);
    static QString formatAddressForCustomer(const Record& account);

    // The journal and voucher filling: the document title by journal and
    // numbering type, the header, the rows, subtotals and totals, bank
    // charges, the exchange rate and the exchange gain or loss.
    QString& htmlStringForJournal(QString& html);
    // A kind word by the voucher's journal or numbering type, then "Voucher"
    // or "Journal" by the document name ("Cash Receipt Journal").
    QString journalDocumentTitle() const;
    // The exchange gain or loss in the base currency: for a voucher document
    // the credit less the debit of the last row on the account holding the
    // exchange gain-or-loss role (zero without one); for a payment journal
    // the payment window's figure (PaymentAllocation::totals) of the rows and
    // the voucher's money. Absent amounts count zero, absent rates one.
    Decimal computeExchGainLoss();

    // The detail rows, each a filled copy of the row template.
    QString generateHtmlStringForDetails();
    QString& generateHtmlStringForClientDetailRow(QString& row, int index);
    QString& generateHtmlStringForJournalDetailRow(QString& row, int index);
    QString& generateHtmlStringForPayDetailRow(QString& row, int index);
    // A row without its account's title gets the title read from the book.
    QString& generateHtmlStringForGeneralVoucherDetailRow(QString& row, int index);

    // Standard Base64 with padding and no line breaks.
    static QString base64forData(const QByteArray& data);
    static QByteArray PNGRepresentatinOfImage(const QImage& image);

    // Why the last filling is incomplete (a read of the book that failed);
    // empty when it is complete.
    QString fillingError() const { return fillingError_; }

public slots:
    // The print panel as a sheet over the document, laid out on the pages of
    // the shared page setup.
    void print();

protected:
    void awakeFromNib() override;

private:
    enum class Filling { None, ClientPrintout, Journal };
    Filling filling() const;
    bool isPayment() const;
    QString filledDocument();
    void showFillingError();

    HtmlTemplate::Fillings companyInfoFillings() const;
    HtmlTemplate::Fillings customerInfoFillings();
    HtmlTemplate::Fillings footerFillings() const;
    HtmlTemplate::Fillings clientPrintoutFillings();
    struct JournalValues;
    JournalValues journalValues();
    HtmlTemplate::Fillings journalFillings();
    bool isVoucherDocument() const;
    // The titles of the accounts with these codes, read at once; a read that
    // fails fails the filling.
    QHash<QString, QString> accountTitles(const QStringList& codes);
    Decimal paymentExchGainLoss() const;

    // A record's text (a number's plain digits; empty when absent or null).
    static QString textOf(const Record& record, const QString& key);
    // A record's amount; zero when absent, null or not a number's kind.
    static Decimal amountOf(const Record& record, const QString& key);
    // A record's exchange rate; one when absent, null or not a number's kind.
    static Decimal rateOf(const Record& record, const QString& key);
    // An exchange rate as the exchange-rate formatter writes it, escaped.
    static QString rate(const Decimal& rate);
    // A record's date as the locale writes a medium date; empty without one.
    static QString dateOf(const Record& record, const QString& key);
    // An amount as the formatter writes it, escaped; an amount that is not a
    // number fails the filling instead of printing.
    QString money(const RVDecimalNumberFormatter& formatter, const Decimal& amount);
    void fail(const QString& reason);

    QString documentName_;
    Record rootObject_;
    Array rootObjectDetails_;
    RVDecimalNumberFormatter vouCurrencyFormatter_;
    RVDecimalNumberFormatter baseCurrencyFormatter_;
    RVDecimalNumberFormatter invoiceCurrencyFormatter_;
    platform::DocumentView* myWebView_ = nullptr;
    QString fillingError_;
    // The titles of the rows' accounts that the rows lack, once read.
    std::optional<QHash<QString, QString>> missingTitles_;
};
