#pragma once

#include "support/TestBook.h"

#include <QHash>

namespace quor::test {

// A debtor D100 with invoices in January to March 2024, as at 20 March 2024:
//   A  10 Jan  100 + 10  paid 60 + 6 on 15 Feb          listed, due 40 + 4
//   B  20 Jan  200       paid in full on 20 Feb         settled before March
//   C   1 Feb   50 + 5   paid in full on 5 Apr          listed, nothing applied
//   D   5 Feb   70       paid in full on 25 Mar         listed, nothing applied
//   E  10 Feb   80       paid 30 on 10 Mar              listed, due 50
//   F  12 Feb   10 - 10  nothing due ever               never listed
//   G  14 Feb   90 EUR                                  another currency
//   H  16 Feb   40       cost centre CC2                listed without filter
//   J  18 Feb   25       cash receipt into D100 as bank listed
//   K  25 Mar   30       after the as-at date           not listed
class StatementBook {
public:
    explicit StatementBook(TestBook& book) : book_(book)
    {
        book.addCompany();
        book.addAccount("D100", "Debtor One", "Chart of Accounts", "Assets", "Debit", "Detail",
                        Record{{QStringLiteral("acctDebtorCreditor"), QStringLiteral("Debtor")}});
        invoice("A", QDate(2024, 1, 10), "100", "10");
        pay("A", QDate(2024, 2, 15), "60", "6");
        invoice("B", QDate(2024, 1, 20), "200", "0");
        pay("B", QDate(2024, 2, 20), "200", "0");
        invoice("C", QDate(2024, 2, 1), "50", "5");
        pay("C", QDate(2024, 4, 5), "50", "5");
        invoice("D", QDate(2024, 2, 5), "70", "0");
        pay("D", QDate(2024, 3, 25), "70", "0");
        invoice("E", QDate(2024, 2, 10), "80", "0");
        pay("E", QDate(2024, 3, 10), "30", "0");
        invoice("F", QDate(2024, 2, 12), "10", "-10");
        invoice("G", QDate(2024, 2, 14), "90", "0", Record{{QStringLiteral("vouCurrencyCode"), QStringLiteral("EUR")}});
        invoice("H", QDate(2024, 2, 16), "40", "0", Record{{QStringLiteral("vouCostCentre1"), QStringLiteral("CC2")}});
        vouchers_["J"] = book.addVoucher("CR", QDate(2024, 2, 18),
                                         Record{{QStringLiteral("vouCheckAcctIn"), QStringLiteral("D100")},
                                                {QStringLiteral("vouDescription"), QStringLiteral("J")},
                                                {QStringLiteral("vouAmt"), Decimal(25)}});
        invoice("K", QDate(2024, 3, 25), "30", "0");
    }

    // Beside D100: D200 settled before March, D300 without vouchers, C400 the
    // bank account of a cash payment, N500 no debtor but named as receivable
    // account, D600 with an invoice after the as-at date, D700 in euros only.
    void addAgingAccounts()
    {
        const auto account = [this](const char* code, const char* mark) {
            book_.addAccount(code, QStringLiteral("Account %1").arg(QLatin1String(code)), "Chart of Accounts",
                             "Assets", "Debit", "Detail",
                             Record{{QStringLiteral("acctDebtorCreditor"), QString::fromUtf8(mark)}});
        };
        for (const char* code : {"D200", "D300", "D600", "D700"})
            account(code, "Debtor");
        account("C400", "Creditor");
        account("N500", "");
        invoice("D200 invoice", QDate(2024, 1, 5), "20", "0", Record{{"vouArapCode", "D200"}});
        pay("D200 invoice", QDate(2024, 2, 1), "20", "0");
        vouchers_["C400 payment"] =
            book_.addVoucher("CP", QDate(2024, 2, 2), Record{{"vouCheckAcctOut", "C400"}, {"vouAmt", Decimal(15)}});
        invoice("N500 invoice", QDate(2024, 3, 1), "12", "0", Record{{"vouArapCode", "N500"}});
        invoice("D600 invoice", QDate(2024, 3, 25), "60", "0", Record{{"vouArapCode", "D600"}});
        invoice("D700 invoice", QDate(2024, 2, 7), "70", "0", Record{{"vouArapCode", "D700"}, {"vouCurrencyCode", "EUR"}});
    }

    void invoice(const QString& name, const QDate& date, const char* amount, const char* tax,
                 const Record& fields = Record())
    {
        Record values{{QStringLiteral("vouArapCode"), QStringLiteral("D100")},
                      {QStringLiteral("vouDescription"), name},
                      {QStringLiteral("vouAmt"), Decimal::fromString(QString::fromUtf8(amount))},
                      {QStringLiteral("vouAmtTax"), Decimal::fromString(QString::fromUtf8(tax))}};
        for (const QString& key : fields)
            values.setObject(fields.objectForKey(key), key);
        vouchers_[name] = book_.addVoucher("AR", date, values);
    }

    // The payment link.
    Record pay(const QString& name, const QDate& date, const char* amount, const char* tax)
    {
        const Record payment = book_.addVoucher("PA", date, Record{{QStringLiteral("vouType"), QStringLiteral("R")},
                                                                   {QStringLiteral("vouDescription"), "pays " + name}});
        vouchers_["pays " + name] = payment;
        return book_.addPaymentLink(payment, vouchers_[name], QString::fromUtf8(amount), QString::fromUtf8(tax));
    }

    Record voucher(const QString& name) const { return vouchers_.value(name); }
    QString key(const QString& name) const { return vouchers_.value(name).objectForKey(QStringLiteral("vouKey")).toString(); }

    // The items of a query by their descriptions.
    static QStringList names(const Array& items)
    {
        QStringList found;
        for (const Value& item : items)
            found << item.record().objectForKey(QStringLiteral("vouDescription")).toString();
        return found;
    }

private:
    TestBook& book_;
    QHash<QString, Record> vouchers_;
};

} // namespace quor::test
