#pragma once

#include "VoucherWindow.h"

#include "vouchers/PaymentHistoryController.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/ServiceRecordController.h"

// VoucherWindow with the payment editor and an invoice's payment history
// worked as a user would.
class PaymentWindow : public VoucherWindow {
protected:
    // The seed of a new payment of March 2024 in US dollars for the party
    // `arap`, started from `invoiceRow` when that has a key.
    static Record seed(const QString& arap, const Record& invoiceRow = Record())
    {
        Record values{{"vouJournalType", "PA"}, {"vouYear", 2024}, {"vouMonth", 3},
                      {"vouArapCode", arap},    {"vouCurrencyCode", "USD"}};
        if (invoiceRow.contains("vouKey"))
            values.setObject(Record{{"vouKey", invoiceRow.objectForKey("vouKey")},
                                    {"vouJournalType", invoiceRow.objectForKey("vouJournalType")}},
                             "invoiceDetails");
        return values;
    }

    // A new payment from the seed in its window, dated the 15th.
    PaymentRecordController* openNew(const Record& fromSeed)
    {
        auto* editor = new PaymentRecordController();
        editor->setRootObject(PaymentRecordController::createObjectWithDict(fromSeed));
        editor->showWindow();
        settle();
        typeInto(editor, "vouTransDay", "15");
        return editor;
    }

    static void chooseChecking(VoucherRecordController* editor, const char* popUp, const char* code)
    {
        auto* accounts = control<QComboBox>(editor, popUp);
        accounts->setCurrentIndex(accounts->findData(QString::fromLatin1(code)));
        emit accounts->activated(accounts->currentIndex());
        settle();
    }

    // Clicks the check box of a row as the user would.
    static void tickRow(VoucherRecordController* editor, int row)
    {
        platform::TableView* view = table(editor);
        const QList<platform::TableColumn> columns = view->tableColumns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == "vouClickAppAmt")
                view->model()->setData(view->model()->index(row, column), Qt::Checked, Qt::CheckStateRole);
        settle();
    }

    // A stored payment opened in its editor by the voucher opener.
    PaymentRecordController* reopen(const Value& key)
    {
        auto* editor = qobject_cast<PaymentRecordController*>(
            VoucherRecordController::showVoucherRecordWindow(Record{{"vouKey", key}, {"vouJournalType", "PA"}}));
        settle();
        return editor;
    }

    // The invoice in its window with its history sheet up; the invoice's
    // window is kept in invoiceWindow_.
    PaymentHistoryController* openHistory(const Record& invoice)
    {
        auto* editor = qobject_cast<ServiceRecordController*>(VoucherRecordController::showVoucherRecordWindow(
            Record{{"vouKey", invoice.objectForKey("vouKey")}, {"vouJournalType", invoice.objectForKey("vouJournalType")}}));
        settle();
        if (!editor)
            return nullptr;
        invoiceWindow_ = editor;
        EXPECT_TRUE(enabled(editor, "txtPaymentHistory"));
        click(editor, "txtPaymentHistory");
        return editor->paymentHistory();
    }

    ServiceRecordController* invoiceWindow_ = nullptr;
};
