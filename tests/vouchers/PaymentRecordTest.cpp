// Payments and receipts on real books: the open items and the lines of a
// stored payment, the editor worked as a user would, and the save and delete
// with their links, note and notifications.

#include "PaymentBook.h"

#include "book/AccountNotifications.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/TestResponder.h"
#include "vouchers/CashRecordController.h"
#include "vouchers/PaymentDetailsController.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/UtilityJobs.h"

#include <QRadioButton>

using quor::test::TestBook;

namespace {

class PaymentRecord : public PaymentBook {};

// --- Open items and stored lines ----------------------------------------------------------

// Dues are the amounts less every link; settled items, other currencies and
// other parties are left out; the checking-account branch lists cash
// vouchers; a key limits the list to one item.
TEST_P(PaymentRecord, OpenItemsAreTheDuesOfTheAccountInTheCurrency)
{
    const Record settled = invoice("AR", "100", "7");
    const Record partly = invoice("AR", "1000", "70");
    const Record inEuro = invoice("AR", "50", "0", Record{{"vouCurrencyCode", "EUR"}});
    invoice("AP", "-40", "0");
    // Floating-point sums in SQLite leave 0.30000000000000004 for 0.1 + 0.2.
    const Record cents = invoice("AR", "0.3", "0");
    const Record cash = book_->addVoucher("CP", QDate(2024, 3, 12),
                                          Record{{"vouCheckAcctOut", "1100"}, {"vouAmt", d("-25")}});
    const Record first = storedPayment(11);
    const Record second = storedPayment(12);
    book_->addPaymentLink(first, settled, "60", "7");
    book_->addPaymentLink(second, settled, "40", "0");
    book_->addPaymentLink(first, partly, "300", "21");
    book_->addPaymentLink(second, partly, "200", "0");
    book_->addPaymentLink(first, cents, "0.1", "0");
    book_->addPaymentLink(second, cents, "0.2", "0");

    const std::optional<Array> items = openItems("1100", "USD");
    ASSERT_TRUE(items);
    EXPECT_EQ(lineTexts(*items), (QStringList{partly.objectForKey("vouRefNo").text() + " 500/49 0/0",
                                              cash.objectForKey("vouRefNo").text() + " -25/0 0/0"}));
    EXPECT_EQ(lineTexts(*openItems("1100", "EUR")), (QStringList{inEuro.objectForKey("vouRefNo").text() + " 50/0 0/0"}));
    EXPECT_EQ(openItems("1100", "USD", settled.objectForKey("vouKey").text())->count(), 0);
    EXPECT_EQ(openItems("1100", "USD", partly.objectForKey("vouKey").text())->count(), 1);
}

// A stored payment shows the items it settled with the dues before it: an
// earlier payment counts, a later one does not, a deleted item is left out.
TEST_P(PaymentRecord, AStoredPaymentShowsItsItemsWithTheDuesBeforeIt)
{
    const Record big = invoice("AR", "1000", "70");
    const Record small = invoice("AR", "100", "0");
    const Record gone = invoice("AR", "10", "0");
    const Record earlier = storedPayment(11);
    const Record payment = storedPayment(12);
    const Record later = storedPayment(13);
    book_->addPaymentLink(earlier, big, "300", "21");
    book_->addPaymentLink(payment, big, "200", "14");
    book_->addPaymentLink(later, big, "500", "35");
    book_->addPaymentLink(payment, small, "100", "0");
    book_->addPaymentLink(payment, gone, "10", "0");
    book_->execute(QStringLiteral("DELETE FROM act_vouchers WHERE `vouKey` = %1")
                       .arg(RVDataModeller::quotedStringForObject(gone.objectForKey("vouKey"), book_->databaseType())));

    QString error;
    const std::optional<Array> lines =
        PaymentDetailsController::getStoredPaymentDetails(payment, *book_->newModeller(), &error);
    ASSERT_TRUE(lines) << error.toStdString();
    QStringList expected{big.objectForKey("vouRefNo").text() + " 700/49 200/14",
                         small.objectForKey("vouRefNo").text() + " 100/0 100/0"};
    expected.sort();
    QStringList texts = lineTexts(*lines);
    texts.sort();
    EXPECT_EQ(texts, expected);
}

// --- The editor and the store ---------------------------------------------------------------

// A receipt started from an invoice lists only that invoice; the tick with
// nothing entered applies its whole dues, the money received leaves a
// surplus that becomes a credit note, and Save stores the receipt, its
// posting, its links and the note, announcing the links after the vouchers.
TEST_P(PaymentRecord, AReceiptFromAnInvoiceIsTickedGivenItsNoteAndSaved)
{
    const Record billed = invoice("AR", "1000", "70");
    const Record other = invoice("AR", "500", "35");
    PaymentRecordController* editor = openNew(seed("1100", billed));
    EXPECT_EQ(editor->missingOutlets(), QStringList());
    EXPECT_EQ(editor->title(), "New Payment/Receipt for the Period 202403");
    EXPECT_EQ(shown(editor, "vouPayorPayee"), "Acme");
    EXPECT_TRUE(control<QRadioButton>(editor, "vouReceipt")->isChecked());
    ASSERT_EQ(lineTexts(editor->voucherDetailsController()->voucherDetails()),
              QStringList{billed.objectForKey("vouRefNo").text() + " 1000/70 0/0"});
    EXPECT_EQ(control<QLabel>(editor, "noOfRowsText")->text(), "1 rows displayed");

    tickRow(editor, 0);
    EXPECT_EQ(table(editor)->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(shown(editor, "vouUnallocAmt"), "(1,070.00)");
    EXPECT_FALSE(enabled(editor, "btnSave"));
    typeInto(editor, "vouPaidAmtIn", "1100");
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    EXPECT_EQ(shown(editor, "vouUnallocAmt"), "30.00");
    EXPECT_EQ(shown(editor, "vouTotalAmtDue"), "1,070.00");
    EXPECT_FALSE(enabled(editor, "btnSave"));
    ASSERT_TRUE(enabled(editor, "btnCreateDebitCreditNote"));
    click(editor, "btnCreateDebitCreditNote");
    const Array lines = editor->voucherDetailsController()->voucherDetails();
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(control<QLabel>(editor, "noOfRowsText")->text(), "2 rows displayed");
    EXPECT_EQ(lines.recordAt(1).objectForKey("vouInvoiceType").text(), "CN");
    EXPECT_EQ(lines.recordAt(1).objectForKey("vouDescription").text(), "CREDIT NOTE");
    EXPECT_EQ(shown(editor, "vouOverPaidAmt"), "30.00");
    EXPECT_EQ(shown(editor, "vouUnallocAmt"), "0.00");
    ASSERT_TRUE(enabled(editor, "btnSave"));

    forgetHeard();
    const Value key = editor->rootObject().objectForKey("vouKey");
    click(editor, "btnSave");
    ASSERT_FALSE(isOpen(editor)) << message(editor).toStdString();
    const std::optional<Record> stored = storedVoucher(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->objectForKey("vouRefNo").text(), "R2403/0001");
    EXPECT_EQ(stored->objectForKey("vouAmt").toDecimal(), d("1100"));
    EXPECT_EQ(stored->objectForKey("vouCheckAcctIn").text(), "1200");
    EXPECT_EQ(storedLines(key), (QStringList{"1:1200:1100:0", "2:1100:0:1100"}));
    const Array notes = book_->lookup("SELECT * FROM act_vouchers WHERE `vouInvoiceType` = 'CN'");
    ASSERT_EQ(notes.count(), 1);
    const Record note = notes.recordAt(0);
    EXPECT_EQ(note.objectForKey("vouJournalType").text(), "AP");
    EXPECT_EQ(note.objectForKey("vouRefNo").text(), "J2403/0003");
    EXPECT_EQ(note.objectForKey("vouInvoiceNo").text(), "R2403/0001");
    EXPECT_EQ(note.objectForKey("vouAmt").toDecimal(), d("-30"));
    EXPECT_EQ(storedLines(note.objectForKey("vouKey")), QStringList());
    EXPECT_EQ(storedLinks(key), (QStringList{billed.objectForKey("vouRefNo").text() + " 1000/70", "J2403/0003 0/0"}));
    EXPECT_EQ(heardNames(), (QStringList{"VoucherSaved", "VoucherDetailSaved", "PeriodSaved", "VoucherSaved"}));
    EXPECT_EQ(heard().last().object.value<Record>().objectForKey("newObject").record().objectForKey("vouRefNo").text(),
              "J2403/0003");
    EXPECT_EQ(links_, (QStringList{"PaymentLinkSaved " + billed.objectForKey("vouKey").text(),
                                   "PaymentLinkSaved " + note.objectForKey("vouKey").text()}));

    // The note is an open item of the debtor now; the invoice is settled.
    EXPECT_EQ(lineTexts(*openItems("1100", "USD")),
              (QStringList{other.objectForKey("vouRefNo").text() + " 500/35 0/0", "J2403/0003 -30/0 0/0"}));
}

// Reopened, a receipt shows what it settled; saved again unchanged it
// replaces its links (every old one deleted, then the new ones saved);
// deleted, it takes its note along and announces only its invoice's link.
TEST_P(PaymentRecord, AStoredReceiptIsSavedAgainAndDeletedWithItsNote)
{
    const Record billed = invoice("AR", "1000", "70");
    const Value key = saveReceiptWithNote(billed);
    const Record note = book_->lookup("SELECT * FROM act_vouchers WHERE `vouInvoiceType` = 'CN'").recordAt(0);

    PaymentRecordController* again = reopen(key);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title(), "Receipt R2403/0001");
    EXPECT_EQ(lineTexts(again->voucherDetailsController()->voucherDetails()),
              (QStringList{billed.objectForKey("vouRefNo").text() + " 1000/70 1000/70", "J2403/0002 -30/0 0/0"}));
    EXPECT_EQ(shown(again, "vouPaidAmtIn"), "1,100.00");
    EXPECT_EQ(shown(again, "vouUnallocAmt"), "0.00");
    EXPECT_FALSE(enabled(again, "btnSave"));
    EXPECT_TRUE(enabled(again, "btnDelete"));
    EXPECT_TRUE(enabled(again, "btnShowReceipt"));

    typeInto(again, "vouDescription", "March receipt");
    ASSERT_TRUE(enabled(again, "btnSave"));
    forgetHeard();
    links_.clear();
    click(again, "btnSave");
    ASSERT_FALSE(isOpen(again)) << message(again).toStdString();
    const QString invoiceKey = billed.objectForKey("vouKey").text();
    const QString noteKey = note.objectForKey("vouKey").text();
    EXPECT_EQ(links_, (QStringList{"PaymentLinkDeleted " + invoiceKey, "PaymentLinkDeleted " + noteKey,
                                   "PaymentLinkSaved " + invoiceKey, "PaymentLinkSaved " + noteKey}));
    EXPECT_EQ(storedVoucher(key)->objectForKey("vouDescription").text(), "March receipt");
    EXPECT_EQ(count("act_vouchers"), 3);

    PaymentRecordController* doomed = reopen(key);
    ASSERT_TRUE(doomed);
    forgetHeard();
    links_.clear();
    platform::TestResponder<platform::Alert> confirm(QList<int>{platform::Alert::SecondButton});
    click(doomed, "btnDelete");
    settle();
    ASSERT_FALSE(isOpen(doomed)) << message(doomed).toStdString();
    EXPECT_EQ(heardNames(), (QStringList{"VoucherDeleted", "VoucherDetailSaved", "PeriodSaved", "VoucherDeleted"}));
    EXPECT_EQ(heard().last().object.value<Record>().objectForKey("vouKey").text(), noteKey);
    EXPECT_EQ(links_, QStringList{"PaymentLinkDeleted " + invoiceKey});
    EXPECT_EQ(count("act_vouchers"), 1);
    EXPECT_EQ(count("act_payments"), 0);
    EXPECT_EQ(count("act_v_details"), 0);
    EXPECT_EQ(lineTexts(*openItems("1100", "USD")), QStringList{billed.objectForKey("vouRefNo").text() + " 1000/70 0/0"});
}

// Another payment applied the note: the delete is refused in the window, and
// again inside the store's transaction, with the book unchanged.
TEST_P(PaymentRecord, APaymentWhoseNoteWasAppliedElsewhereIsNotDeleted)
{
    const Record billed = invoice("AR", "1000", "70");
    const Value key = saveReceiptWithNote(billed);
    const Record note = book_->lookup("SELECT * FROM act_vouchers WHERE `vouInvoiceType` = 'CN'").recordAt(0);
    book_->addPaymentLink(storedPayment(20), note, "-30", "0");
    const qint64 vouchers = count("act_vouchers");

    PaymentRecordController* editor = reopen(key);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->validateDelete(), PaymentRecordController::NoteHasPayments);
    platform::BeepRecorder beeps;
    platform::TestResponder<platform::Alert> confirm(QList<int>{platform::Alert::SecondButton});
    click(editor, "btnDelete");
    EXPECT_TRUE(isOpen(editor));
    EXPECT_EQ(message(editor), "This voucher created a Debit or Credit Note which already has payments associated "
                               "with it.");
    EXPECT_EQ(beeps.count(), 1);

    forgetHeard();
    links_.clear();
    VoucherStore store(std::make_shared<PaymentJournal>());
    QString error;
    EXPECT_FALSE(store.deleteVoucher(*storedVoucher(key), &error));
    EXPECT_EQ(error, PaymentJournal::noteHasPaymentsMessage());
    EXPECT_EQ(count("act_vouchers"), vouchers);
    EXPECT_EQ(count("act_payments"), 3);
    EXPECT_EQ(heardNames(), QStringList());
    EXPECT_EQ(links_, QStringList());
}

// The Receipt button and Create Debit/Credit Note keep their own rules under
// the lock of the month, when the window opens and when the month closes and
// opens again under it: Receipt only for a stored receipt, the note only
// while money is unallocated in an open month.
TEST_P(PaymentRecord, ReceiptAndNoteButtonsFollowTheirRulesThroughTheLockOfTheMonth)
{
    const Value paymentKey = saveWithNote("2000", invoice("AP", "-200", "-14"), "Out", "250");
    const Value receiptKey = saveReceiptWithNote(invoice("AR", "1000", "70"));

    struct Shown {
        const char* state;
        VoucherRecordController* editor;
        bool receipt;
        bool note;
        bool print;
    };
    const auto check = [this](const Shown& shown) {
        SCOPED_TRACE(shown.state);
        ASSERT_TRUE(shown.editor);
        EXPECT_EQ(enabled(shown.editor, "btnShowReceipt"), shown.receipt);
        EXPECT_EQ(enabled(shown.editor, "btnCreateDebitCreditNote"), shown.note);
        EXPECT_EQ(enabled(shown.editor, "btnPrint"), shown.print);
    };

    PaymentRecordController* payment = reopen(paymentKey);
    PaymentRecordController* receipt = reopen(receiptKey);
    ASSERT_TRUE(payment && receipt);
    EXPECT_EQ(payment->title(), "Payment P2403/0001");
    EXPECT_EQ(shown(payment, "vouUnallocAmt"), "0.00");
    check({"a payment, all applied", payment, false, false, true});
    check({"a receipt, all applied", receipt, true, false, true});

    QString error;
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    settle();
    check({"the payment in its closed month", payment, false, false, true});
    check({"the receipt in its closed month", receipt, true, false, true});
    // Open again, Save comes on for the balanced payments and Print goes.
    ASSERT_TRUE(UtilityJobs::reOpenAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    settle();
    check({"the payment, its month open again", payment, false, false, false});
    check({"the receipt, its month open again", receipt, false, false, false});
    payment->close();
    receipt->close();
    settle();

    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    check({"the payment opened in its closed month", reopen(paymentKey), false, false, true});
    ASSERT_TRUE(UtilityJobs::reOpenAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    settle();

    PaymentRecordController* fresh = openNew(seed("1100", invoice("AR", "500", "35")));
    tickRow(fresh, 0);
    EXPECT_EQ(shown(fresh, "vouUnallocAmt"), "(535.00)");
    check({"a new receipt, ticked", fresh, false, true, false});
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    settle();
    check({"a new receipt, ticked, its month closed", fresh, false, false, false});
    ASSERT_TRUE(UtilityJobs::reOpenAccountForYear(2024, 3, "alice", &error)) << error.toStdString();
    settle();
    check({"a new receipt, ticked, its month open again", fresh, false, true, false});
    typeInto(fresh, "vouPaidAmtIn", "600");
    EXPECT_EQ(shown(fresh, "vouUnallocAmt"), "65.00");
    check({"a new receipt with money left over", fresh, false, true, false});
    click(fresh, "btnCreateDebitCreditNote");
    EXPECT_EQ(shown(fresh, "vouUnallocAmt"), "0.00");
    check({"a new receipt with its note", fresh, false, false, false});
}

// A link the book refuses undoes the whole save: no payment, no lines, no
// note, nothing announced; the window stays with the reason.
TEST_P(PaymentRecord, AFailedLinkLeavesTheBookUnchangedAndPostsNothing)
{
    const Record billed = invoice("AR", "1000", "70");
    book_->refuseStatements("INSERT", "act_payments", "links are closed");
    PaymentRecordController* editor = openNew(seed("1100", billed));
    tickRow(editor, 0);
    typeInto(editor, "vouPaidAmtIn", "1100");
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    click(editor, "btnCreateDebitCreditNote");
    forgetHeard();
    platform::TestResponder<platform::Alert> alerts(QList<int>{});
    click(editor, "btnSave");
    EXPECT_TRUE(isOpen(editor));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, "The voucher was not saved.");
    EXPECT_TRUE(alerts.shown().first().informativeText.contains("links are closed"))
        << alerts.shown().first().informativeText.toStdString();
    EXPECT_EQ(count("act_vouchers"), 1);
    EXPECT_EQ(count("act_v_details"), 0);
    EXPECT_EQ(count("act_payments"), 0);
    EXPECT_EQ(heardNames(), QStringList());
    EXPECT_EQ(links_, QStringList());
}

// Money below zero has no checking line to balance it: validation refuses
// it. A note made without money leaves the allocations unbalanced: the
// store refuses it. Neither writes anything.
TEST_P(PaymentRecord, NegativeMoneyAndANoteWithoutMoneyAreRefused)
{
    invoice("AP", "-50", "0", Record{{"vouArapCode", "1100"}, {"vouInvoiceType", "CN"}, {"vouInvoiceNo", "R2402/0007"}});
    PaymentRecordController* editor = openNew(seed("1100"));
    typeInto(editor, "vouPaidAmtIn", "(50)");
    EXPECT_EQ(shown(editor, "vouPaidAmtIn"), "(50.00)");
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    tickRow(editor, 0);
    EXPECT_EQ(shown(editor, "vouUnallocAmt"), "0.00");
    ASSERT_TRUE(enabled(editor, "btnSave"));
    click(editor, "btnSave");
    EXPECT_TRUE(isOpen(editor));
    EXPECT_EQ(message(editor), "Money received or paid out cannot be below zero.");
    EXPECT_EQ(count("act_vouchers"), 1);

    const Record billed = invoice("AR", "100", "0");
    Record payment = PaymentRecordController::createObjectWithDict(seed("1100"));
    Record applied = billed.clone();
    applied.setObject(d("100"), "vouAmtDue");
    applied.setObject(Decimal(), "vouAmtTaxDue");
    applied.setObject(d("100"), "vouAppAmt");
    applied.setObject(Decimal(), "vouAppAmtTax");
    Record note = ServiceRecordController::createObjectWithDict(
        Record{{"vouJournalType", "AR"}, {"vouYear", 2024}, {"vouMonth", 3}});
    PaymentAllocation::fillNoteLine(note, payment, d("-100"));
    VoucherStore store(std::make_shared<PaymentJournal>());
    QString error;
    EXPECT_FALSE(store.saveVoucher(payment, Array{applied, note}, &error));
    EXPECT_EQ(error, VoucherStore::unbalancedMessage());
    EXPECT_EQ(count("act_vouchers"), 2);
    EXPECT_EQ(count("act_payments"), 0);
}

// Money in and out at a rate other than 1: each product rounds to the cent,
// and the difference goes into the exchange line so the posting balances.
TEST_P(PaymentRecord, MoneyInAndOutAtARateBalancesToTheCent)
{
    Decimal::setRoundingScale(2);
    const Record billed = invoice("AR", "50.01", "0", Record{{"vouExchangeRate", d("1.2")}});
    Record payment = PaymentRecordController::createObjectWithDict(seed("1100"));
    payment.setObject(d("1.2"), "vouExchangeRate");
    payment.setObject(d("100.08"), "vouPaidAmtIn");
    payment.setObject("1200", "vouCheckAcctIn");
    payment.setObject(d("50.07"), "vouPaidAmtOut");
    payment.setObject("1200", "vouCheckAcctOut");
    Record applied = billed.clone();
    applied.setObject(d("50.01"), "vouAppAmt");
    applied.setObject(Decimal(), "vouAppAmtTax");
    VoucherStore store(std::make_shared<PaymentJournal>());
    QString error;
    const bool saved = store.saveVoucher(payment, Array{applied}, &error);
    Decimal::clearRoundingScale();
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(storedLines(payment.objectForKey("vouKey")),
              (QStringList{"1:1200:120.1:0", "2:1100:0:60.01", "3:1200:0:60.08", "4:7100:0:0.01"}));
}

// The open items of a checking account include cash vouchers: a double
// click opens one in the cash editor, not the invoice editor.
TEST_P(PaymentRecord, AnItemOpensInTheEditorOfItsJournal)
{
    const Record cash = book_->addVoucher("CP", QDate(2024, 3, 12),
                                          Record{{"vouCheckAcctOut", "1200"}, {"vouAmt", d("-25")}});
    PaymentRecordController* editor = openNew(seed("1200"));
    ASSERT_EQ(editor->voucherDetailsController()->voucherDetails().count(), 1);
    table(editor)->selectRowIndexes({0}, false);
    editor->paymentDetailsController()->handleDoubleClick();
    settle();
    EXPECT_TRUE(qobject_cast<CashRecordController*>(
        VoucherRecordController::windowForVoucherKey(cash.objectForKey("vouKey").text())));
}

// The totals are decimals, not the texts shown: a money format without
// fraction digits shows an unallocated 0.25 as "(0)", and Save stays off.
TEST_P(PaymentRecord, TheTotalsDoNotRoundToTheFormatShown)
{
    invoice("AR", "10.25", "0");
    PaymentRecordController* editor = openNew(seed("1100"));
    editor->vouCurrencyFormatter()->setMaximumFractionDigits(0);
    editor->vouCurrencyFormatter()->setMinimumFractionDigits(0);
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    tickRow(editor, 0);
    typeInto(editor, "vouPaidAmtIn", "10");
    EXPECT_EQ(editor->totals().unallocated.toString(), "-0.25");
    EXPECT_FALSE(enabled(editor, "btnSave"));
    EXPECT_EQ(editor->validateVoucher(), PaymentRecordController::NotAllocated);
}

// The money typed stays as typed while it is refused, though the payment
// shows its amounts again at every change; it is no money until mended.
TEST_P(PaymentRecord, RefusedMoneyStaysAsTypedThroughOtherChanges)
{
    PaymentRecordController* editor = openNew(seed("1100", invoice("AR", "1000", "0")));
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    tickRow(editor, 0);
    auto* paid = control<platform::AmountEditor>(editor, "vouPaidAmtIn");
    QApplication::setActiveWindow(editor->window());
    paid->setFocus();
    paid->selectAll();
    platform::BeepRecorder beeps;
    QTest::keyClicks(paid, QStringLiteral("1000.005"));
    settle();
    tickRow(editor, 0);
    tickRow(editor, 0);
    EXPECT_EQ(paid->text(), "1000.005");
    EXPECT_EQ(message(editor), "An amount can have at most 2 digits after the decimal separator.");
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_FALSE(enabled(editor, "btnSave"));

    QTest::keyClick(paid, Qt::Key_Backspace);
    QTest::keyClick(paid, Qt::Key_Return);
    settle();
    EXPECT_EQ(paid->text(), "1,000.00");
    EXPECT_EQ(message(editor), "");
    EXPECT_TRUE(enabled(editor, "btnSave"));
}

// Renamed elsewhere: the party follows its account, both checking-account
// pop-ups show the new title and keep their choice.
TEST_P(PaymentRecord, ARenamedAccountIsFollowedInThePartyAndThePopUps)
{
    PaymentRecordController* editor = openNew(seed("1100"));
    chooseChecking(editor, "vouAcctTitleIn", "1200");
    const Record before{{"acctCode", "1200"}, {"acctTitle", "Bank"}, {"acctRole", "CheckingAcct"}};
    book_->execute("UPDATE act_accounts SET `acctTitle` = 'Main bank' WHERE `acctCode` = '1200'");
    Record after = before.clone();
    after.setObject("Main bank", "acctTitle");
    center().post(AccountNotifications::accountSaved,
                              QVariant::fromValue(Record{{"oldObject", before}, {"newObject", after}}));
    const Record party{{"acctCode", "1100"}, {"acctTitle", "Acme"}};
    center().post(AccountNotifications::accountSaved,
                              QVariant::fromValue(Record{{"oldObject", party},
                                                         {"newObject", Record{{"acctCode", "1101"}, {"acctTitle", "Acme Ltd"}}}}));
    settle();
    EXPECT_EQ(control<QComboBox>(editor, "vouAcctTitleIn")->currentText(), "Main bank");
    EXPECT_EQ(control<QComboBox>(editor, "vouAcctTitleOut")->itemText(1), "Main bank");
    EXPECT_EQ(shown(editor, "vouArapCode"), "1101");
    EXPECT_EQ(shown(editor, "vouPayorPayee"), "Acme Ltd");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, PaymentRecord, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
