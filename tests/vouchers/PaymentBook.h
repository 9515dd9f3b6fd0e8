#pragma once

#include "PaymentWindow.h"

#include "vouchers/PaymentDetailsController.h"
#include "vouchers/PaymentJournal.h"

// A voucher book with the debtor 1100, the creditor 2000, the checking
// account 1200 "Bank", the bank-charges account 6100 and the gain/loss
// account 7100; the link notifications are recorded with the others.
class PaymentBook : public PaymentWindow {
protected:
    void SetUp() override
    {
        PaymentWindow::SetUp();
        if (!book_)
            return;
        addParties("Acme", "Supplies Ltd");
        book_->addAccount("1200", "Bank", "Chart of Accounts", "Assets", "Debit", "Detail",
                          Record{{"acctRole", "CheckingAcct"}});
        book_->addAccount("6100", "Bank charges", "Chart of Accounts", "Profit and Loss", "Debit", "Detail",
                          Record{{"acctRole", "BankChargesAcct"}});
        book_->addAccount("7100", "Exchange", "Chart of Accounts", "Profit and Loss", "Credit", "Detail",
                          Record{{"acctRole", "ExchangeGainLossAcct"}});
        for (const QString& name :
             {VoucherNotifications::paymentLinkSaved, VoucherNotifications::paymentLinkDeleted})
            center().addObserver(this, name, [this](const platform::Notification& notification) {
                links_.append(notification.name + " " +
                              notification.object.value<Record>().objectForKey("vouInvoiceKey").text());
            });
    }

    static Decimal d(const char* text) { return Decimal::fromString(QString::fromLatin1(text)); }

    // A stored invoice of the debtor ("AR") or creditor ("AP") of 10 March
    // 2024, amounts as stored (an "AP" one negative).
    Record invoice(const char* journal, const char* amount, const char* tax, const Record& fields = Record())
    {
        Record values{{"vouArapCode", QString::fromLatin1(journal) == "AR" ? "1100" : "2000"},
                      {"vouType", "J"},
                      {"vouAmt", d(amount)},
                      {"vouAmtTax", d(tax)},
                      {"vouCostCentre1", "HQ"}};
        for (const QString& key : fields.allKeys())
            values.setObject(fields.objectForKey(key), key);
        return book_->addVoucher(QString::fromLatin1(journal), QDate(2024, 3, 10), values);
    }

    // A stored payment of a day of March 2024.
    Record storedPayment(int day, const Record& fields = Record())
    {
        Record values{{"vouArapCode", "1100"}, {"vouCheckAcctCurr", "USD"}};
        for (const QString& key : fields.allKeys())
            values.setObject(fields.objectForKey(key), key);
        return book_->addVoucher("PA", QDate(2024, 3, day), values);
    }

    static QString shown(VoucherRecordController* editor, const char* field)
    {
        return control(editor, field)->text();
    }

    // The lines as "refNo due/taxDue applied/appliedTax".
    static QStringList lineTexts(const Array& lines)
    {
        QStringList texts;
        for (const Value& item : lines) {
            const Record line = item.record();
            texts << QStringLiteral("%1 %2/%3 %4/%5")
                         .arg(line.objectForKey("vouRefNo").text(),
                              line.objectForKey("vouAmtDue").toDecimal().toString(),
                              line.objectForKey("vouAmtTaxDue").toDecimal().toString(),
                              line.objectForKey("vouAppAmt").toDecimal().toString(),
                              line.objectForKey("vouAppAmtTax").toDecimal().toString());
        }
        return texts;
    }

    std::optional<Array> openItems(const QString& account, const QString& currency,
                                   const QString& key = QString())
    {
        QString error;
        const std::optional<Array> lines = PaymentDetailsController::getOutstandingVoucherDetailsOfAcct(
            account, currency, std::nullopt, key, 2, *book_->newModeller(), &error);
        EXPECT_EQ(error, "");
        return lines;
    }

    // The stored links of a payment as "invoice refNo applied/tax".
    QStringList storedLinks(const Value& paymentKey)
    {
        QStringList texts;
        const Array rows = book_->lookup(
            QStringLiteral(
                "SELECT v.`vouRefNo` AS `refNo`, p.`vouAppAmt` AS `applied`, p.`vouAppAmtTax` AS `tax` "
                "FROM act_payments p JOIN act_vouchers v ON v.`vouKey` = p.`vouInvoiceKey` "
                "WHERE p.`vouKey` = %1 ORDER BY v.`vouRefNo`")
                .arg(RVDataModeller::quotedStringForObject(paymentKey, book_->databaseType())));
        for (const Value& row : rows)
            texts << row.record().objectForKey("refNo").text() + " " +
                         row.record().objectForKey("applied").toDecimal().toString() + "/" +
                         row.record().objectForKey("tax").toDecimal().toString();
        return texts;
    }

    // A payment of the party started from `item`, the item's dues ticked,
    // `money` typed into the money field (received "In" or paid "Out") with
    // the bank 1200 on that side, saved through the window with the note of
    // its surplus; its key.
    Value saveWithNote(const char* party, const Record& item, const char* side, const char* money)
    {
        PaymentRecordController* editor = openNew(seed(QString::fromLatin1(party), item));
        tickRow(editor, 0);
        typeInto(editor, qPrintable(QStringLiteral("vouPaidAmt%1").arg(side)), QString::fromLatin1(money));
        chooseChecking(editor, qPrintable(QStringLiteral("vouAcctTitle%1").arg(side)), "1200");
        click(editor, "btnCreateDebitCreditNote");
        const Value key = editor->rootObject().objectForKey("vouKey");
        click(editor, "btnSave");
        EXPECT_FALSE(isOpen(editor)) << message(editor).toStdString();
        return key;
    }

    // A receipt of 1,100 against an invoice of 1,000 and tax 70 saved through
    // the window with its credit note of 30; its key.
    Value saveReceiptWithNote(const Record& billed) { return saveWithNote("1100", billed, "In", "1100"); }

    QStringList links_;
};
