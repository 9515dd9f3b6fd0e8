#include "PaymentWindow.h"

#include "book/AccountNotifications.h"
#include "platform/ui/Sheet.h"
#include "vouchers/PaymentHistoryController.h"
#include "vouchers/PaymentHistoryDetails.h"
#include "vouchers/PaymentHistoryRows.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/ServiceRecordController.h"

using quor::test::TestBook;

namespace {

// A voucher book with the debtor 1100 and the creditor 2000, a receivable
// invoice of 1,000 plus tax 70 and a second one of 300, both of 1 March 2024.
class PaymentHistoryWindow : public PaymentWindow {
protected:
    void SetUp() override
    {
        PaymentWindow::SetUp();
        if (!book_)
            return;
        addParties();
        invoice_ = addInvoice("AR", "1000", "70", QDate(2024, 3, 1));
        other_ = addInvoice("AR", "300", "0", QDate(2024, 3, 1));
    }

    Record addInvoice(const char* journal, const char* amount, const char* tax, const QDate& date,
                      const Record& more = Record())
    {
        Record fields{{"vouType", "J"},
                      {"vouArapCode", journal == QStringLiteral("AR") ? "1100" : "2000"},
                      {"vouPayorPayee", "Payee"},
                      {"vouAmt", Decimal::fromString(QString::fromLatin1(amount))},
                      {"vouAmtTax", Decimal::fromString(QString::fromLatin1(tax))}};
        for (const QString& key : more.allKeys())
            fields.setObject(more.objectForKey(key), key);
        return book_->addVoucher(QString::fromLatin1(journal), date, fields);
    }

    Record addPayment(const QDate& date, const char* type = "R")
    {
        return book_->addVoucher("PA", date, Record{{"vouType", type}, {"vouArapCode", "1100"}});
    }

    // What another window's save of a payment announces: its old links
    // removed, then its new ones written.
    void announce(const QString& name, const Record& link)
    {
        center().post(name, QVariant::fromValue(link));
        settle();
    }
    static QString linkSaved() { return VoucherNotifications::paymentLinkSaved; }
    static QString linkDeleted() { return VoucherNotifications::paymentLinkDeleted; }

    // The table as shown: "refNo amount tax total" per row.
    static QStringList rowsShown(PaymentHistoryController* history)
    {
        platform::TableView* view = history->window()->findChild<platform::TableView*>("detailsTableView");
        QStringList rows;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            QStringList cells;
            for (int column : {0, 3, 4, 5})
                cells << view->model()->index(row, column).data().toString();
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }
    // "applied tax total | due tax total" as shown.
    static QString totalsShown(PaymentHistoryController* history)
    {
        QStringList fields;
        for (const char* name : {"vouAppAmt", "vouAppAmtTax", "vouAppAmtTotal", "", "vouAmtDue", "vouAmtTaxDue",
                                 "vouAmtTotalDue"})
            fields << (*name ? history->window()->findChild<QLineEdit*>(name)->text() : QStringLiteral("|"));
        return fields.join(QLatin1Char(' '));
    }

    Record invoice_;
    Record other_;
};

// The sheet lists the receipts applied to the invoice in date order with
// their amounts negative, the totals applied and what is still due; a link
// of zero amounts and the links of other invoices stay out. The rows are
// one statement.
TEST_P(PaymentHistoryWindow, ListsThePaymentsAppliedToTheInvoice)
{
    const Record later = addPayment(QDate(2024, 3, 20));
    const Record earlier = addPayment(QDate(2024, 3, 5));
    book_->addPaymentLink(later, invoice_, "400", "28");
    book_->addPaymentLink(later, other_, "300", "0");
    book_->addPaymentLink(earlier, invoice_, "100", "7");
    book_->addPaymentLink(addPayment(QDate(2024, 3, 6)), invoice_, "0", "0");

    PaymentHistoryController* history = openHistory(invoice_);
    ASSERT_TRUE(history);
    EXPECT_EQ(platform::Sheet::attachedSheet(invoiceWindow_->window()), history->window());
    EXPECT_EQ(history->missingOutlets(), QStringList());
    EXPECT_EQ(history->missingActions(), QStringList());
    EXPECT_EQ(rowsShown(history), QStringList({earlier.objectForKey("vouRefNo").text() + " (100.00) (7.00) (107.00)",
                                               later.objectForKey("vouRefNo").text() + " (400.00) (28.00) (428.00)"}));
    EXPECT_EQ(totalsShown(history), "(500.00) (35.00) (535.00) | 500.00 35.00 535.00");
    EXPECT_EQ(history->window()->findChild<QLineEdit*>("vouAmount")->text(), "1,070.00");
    EXPECT_EQ(history->window()->findChild<QLabel*>("noOfRowsText")->text(), "2 rows displayed");

    const std::shared_ptr<RVDataModeller> modeller = book_->newModeller();
    QString error;
    ASSERT_TRUE(PaymentHistoryRows::read(invoice_, *modeller, &error)) << error.toStdString();
    EXPECT_EQ(modeller->textsRun(), 1u);
}

// A payable invoice shows its amounts positive and what was paid negative.
TEST_P(PaymentHistoryWindow, APayableInvoicesHistory)
{
    const Record purchase = addInvoice("AP", "-500", "0", QDate(2024, 3, 1));
    book_->addPaymentLink(addPayment(QDate(2024, 3, 10), "P"), purchase, "-300", "0");
    PaymentHistoryController* history = openHistory(purchase);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->window()->findChild<QLabel*>("labelPayorPayee")->text(), "Payable To");
    EXPECT_EQ(totalsShown(history), "(300.00) 0.00 (300.00) | 200.00 0.00 200.00");
}

// While the sheet is up, payments saved and deleted in other windows change
// this invoice's rows only, each with this invoice's own amounts.
TEST_P(PaymentHistoryWindow, FollowsPaymentsSavedAndDeletedElsewhere)
{
    const Record receipt = addPayment(QDate(2024, 3, 5));
    const Record firstLink = book_->addPaymentLink(receipt, invoice_, "100", "7");
    PaymentHistoryController* history = openHistory(invoice_);
    ASSERT_TRUE(history);
    const QString refNo = receipt.objectForKey("vouRefNo").text();
    ASSERT_EQ(rowsShown(history), QStringList{refNo + " (100.00) (7.00) (107.00)"});

    // The receipt saved again, applied to this invoice and to the other one.
    book_->execute("DELETE FROM act_payments");
    announce(linkDeleted(), firstLink);
    EXPECT_EQ(rowsShown(history), QStringList());
    const Record toOther = book_->addPaymentLink(receipt, other_, "300", "0");
    const Record toThis = book_->addPaymentLink(receipt, invoice_, "200", "14");
    announce(linkSaved(), toOther);
    announce(linkSaved(), toThis);
    EXPECT_EQ(rowsShown(history), QStringList{refNo + " (200.00) (14.00) (214.00)"});
    EXPECT_EQ(totalsShown(history), "(200.00) (14.00) (214.00) | 800.00 56.00 856.00");

    // A receipt for the other invoice alone leaves this list as it was.
    const Record unrelated = addPayment(QDate(2024, 3, 2));
    announce(linkSaved(), book_->addPaymentLink(unrelated, other_, "50", "0"));
    EXPECT_EQ(rowsShown(history), QStringList{refNo + " (200.00) (14.00) (214.00)"});

    // A later receipt comes in at its date; deleting the first raises the dues.
    const Record second = addPayment(QDate(2024, 3, 1));
    announce(linkSaved(), book_->addPaymentLink(second, invoice_, "10", "0"));
    EXPECT_EQ(rowsShown(history), QStringList({second.objectForKey("vouRefNo").text() + " (10.00) 0.00 (10.00)",
                                               refNo + " (200.00) (14.00) (214.00)"}));
    book_->execute("DELETE FROM act_payments WHERE `vouKey` = '" + receipt.objectForKey("vouKey").text() + "'");
    announce(linkDeleted(), toOther);
    announce(linkDeleted(), toThis);
    EXPECT_EQ(rowsShown(history), QStringList{second.objectForKey("vouRefNo").text() + " (10.00) 0.00 (10.00)"});
    EXPECT_EQ(totalsShown(history), "(10.00) 0.00 (10.00) | 990.00 70.00 1,060.00");
    EXPECT_EQ(history->window()->findChild<QLabel*>("noOfRowsText")->text(), "1 rows displayed");
}

// A credit note's history lists the receipt that applied it later, not the
// receipt whose surplus made it, also when that receipt is saved again.
TEST_P(PaymentHistoryWindow, ANotesHistoryLeavesOutThePaymentThatMadeIt)
{
    const Record maker = addPayment(QDate(2024, 3, 5));
    const Record note = addInvoice("AP", "-20", "0", QDate(2024, 3, 5),
                                   Record{{"vouInvoiceType", "CN"}, {"vouInvoiceNo", maker.objectForKey("vouRefNo")}});
    const Record makersLink = book_->addPaymentLink(maker, note, "0", "0");
    const Record user = addPayment(QDate(2024, 3, 12));
    book_->addPaymentLink(user, note, "-20", "0");
    PaymentHistoryController* history = openHistory(note);
    ASSERT_TRUE(history);
    const QStringList expected{user.objectForKey("vouRefNo").text() + " (20.00) 0.00 (20.00)"};
    EXPECT_EQ(rowsShown(history), expected);
    EXPECT_EQ(totalsShown(history), "(20.00) 0.00 (20.00) | 0.00 0.00 0.00");
    announce(linkSaved(), makersLink);
    EXPECT_EQ(rowsShown(history), expected);
}

// A double-click on a row opens that payment in the payment editor.
TEST_P(PaymentHistoryWindow, ADoubleClickOpensThePaymentInItsEditor)
{
    const Record receipt = addPayment(QDate(2024, 3, 5));
    book_->addPaymentLink(receipt, invoice_, "100", "7");
    PaymentHistoryController* history = openHistory(invoice_);
    ASSERT_TRUE(history);
    platform::TableView* view = history->window()->findChild<platform::TableView*>("detailsTableView");
    useractions::doubleClickCell(view, 0, 0);
    auto* payment = qobject_cast<PaymentRecordController*>(
        VoucherRecordController::windowForVoucherKey(receipt.objectForKey("vouKey").text()));
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->rootObject().objectForKey("vouRefNo").text(), receipt.objectForKey("vouRefNo").text());
}

// A history that cannot be read says so instead of showing nothing paid.
TEST_P(PaymentHistoryWindow, AFailedReadShowsItsMessage)
{
    book_->execute("DROP TABLE act_payments");
    PaymentHistoryController* history = openHistory(invoice_);
    ASSERT_TRUE(history);
    EXPECT_EQ(rowsShown(history), QStringList());
    EXPECT_FALSE(history->window()->findChild<QLabel*>("message")->text().isEmpty());
}

// Close ends the sheet without a question and the history goes; the invoice
// window stays.
TEST_P(PaymentHistoryWindow, CloseEndsTheSheet)
{
    QPointer<PaymentHistoryController> history = openHistory(invoice_);
    ASSERT_TRUE(history);
    history->window()->findChild<QPushButton*>("btnClose")->click();
    settle();
    EXPECT_FALSE(history);
    EXPECT_FALSE(platform::Sheet::attachedSheet(invoiceWindow_->window()));
    EXPECT_FALSE(sheetOf(invoiceWindow_->window()));
    EXPECT_TRUE(isOpen(invoiceWindow_));
}

// The debtor saved under a new code and name in another window: the
// invoice window and its history show them, and the invoice's record they
// share holds them.
TEST_P(PaymentHistoryWindow, FollowsTheDebtorSavedUnderANewCode)
{
    PaymentHistoryController* history = openHistory(invoice_);
    ASSERT_TRUE(history);
    announce(AccountNotifications::accountSaved,
             Record{{AccountNotifications::oldObject, Record{{"acctCode", "1100"}, {"acctTitle", "Payee"}}},
                    {AccountNotifications::newObject, Record{{"acctCode", "1105"}, {"acctTitle", "Renamed"}}}});
    for (VoucherRecordController* window : {static_cast<VoucherRecordController*>(invoiceWindow_),
                                            static_cast<VoucherRecordController*>(history)}) {
        EXPECT_EQ(window->window()->findChild<QLineEdit*>("vouArapCode")->text(), "1105");
        EXPECT_EQ(window->window()->findChild<QLineEdit*>("vouPayorPayee")->text(), "Renamed");
    }
    EXPECT_EQ(history->rootObject().objectForKey("vouArapCode").text(), "1105");
    EXPECT_EQ(history->rootObject().objectForKey("vouPayorPayee").text(), "Renamed");
}

// A note deleted with its payment: the invoice window ends the history
// sheet, then says why it closes.
TEST_P(PaymentHistoryWindow, ANotesWindowEndsTheHistoryBeforeItsAlert)
{
    const Record maker = addPayment(QDate(2024, 3, 5));
    const Record note = addInvoice("AP", "-20", "0", QDate(2024, 3, 5),
                                   Record{{"vouInvoiceType", "CN"}, {"vouInvoiceNo", maker.objectForKey("vouRefNo")}});
    QPointer<PaymentHistoryController> history = openHistory(note);
    ASSERT_TRUE(history);
    QString error;
    ASSERT_TRUE(VoucherStore().deleteVoucher(note, &error)) << error.toStdString();
    settle();
    EXPECT_FALSE(history);
    QMessageBox* alert = sheetOf(invoiceWindow_->window());
    ASSERT_TRUE(alert);
    answerSheet(invoiceWindow_->window(), "OK");
    EXPECT_FALSE(isOpen(invoiceWindow_));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PaymentHistoryWindow, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
