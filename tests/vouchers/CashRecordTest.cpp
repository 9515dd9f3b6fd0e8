/*
 * Works the cash receipt and disbursement editor as a user would, once on each database back end:
 * enters and saves vouchers, checks the stored row and posted lines, reopens and prints them, and
 * checks refusals and how the pop-ups follow renamed accounts and cost centres. saveCash is the
 * shared path: it opens a new voucher, fills it in, saves it and returns the stored row.
 */
#include "CashWindow.h"

#include "book/AccountNotifications.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/PrintViewController.h"
#include "vouchers/CashRecordController.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

using quor::test::TestBook;

namespace {

// Two checking accounts of the same title, 1100 and 1200 "Bank".
class CashRecord : public CashWindow {
protected:
    // When the base SetUp leaves no book_ there is nothing to add accounts to; the two accounts
    // give the checking pop-up two entries of one title.
    void SetUp() override
    {
        CashWindow::SetUp();
        if (!book_)
            return;
        for (const char* code : {"1100", "1200"})
            book_->addAccount(code, "Bank", "Chart of Accounts", "Assets", "Debit", "Detail",
                              Record{{"acctRole", "CheckingAcct"}});
    }

    // A cash voucher entered and saved; its stored row.
    Record saveCash(const char* journal, const char* amount, const QList<std::pair<const char*, const char*>>& lines,
                    const char* checking = "1100")
    {
        VoucherRecordController* editor = openNewCash(journal);
        typeInto(editor, "vouPayorPayee", "Acme");
        chooseChecking(editor, checking);
        typeInto(editor, "vouAmount", amount);
        for (const auto& [code, lineAmount] : lines)
            addAmountLine(editor, code, lineAmount);
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value; a failed save shows as an empty Record from value_or below.
        EXPECT_TRUE(enabled(editor, "btnSave"));
        // Read before the click, since a successful save closes the editor.
        const Value key = editor->rootObject().objectForKey("vouKey");
        click(editor, "btnSave");
        EXPECT_FALSE(isOpen(editor));
        return storedVoucher(key).value_or(Record());
    }

    // Each amount line of the open editor as "code:amount".
    static QStringList amountTexts(VoucherRecordController* editor)
    {
        QStringList texts;
        for (const Value& line : editor->voucherDetailsController()->voucherDetails())
            texts.append(line.record().objectForKey("vouAcctCode").toString() + ":" +
                         line.record().objectForKey("vouAmount").toDecimal().toString());
        return texts;
    }
};

TEST_P(CashRecord, AReceiptAndADisbursementAreEnteredSavedAndReopened)
{
    // Stored lines read "sequence:code:debit:credit". vouAmt is stored positive for a receipt and
    // negative for a disbursement, while the paid amount is 100 either way; the line on 1000 keeps
    // the side of the other amount line, since the checking account here is 1100.
    const struct {
        const char* journal;
        const char* refNo;
        const char* vouAmt;
        QStringList stored;
        const char* label;
        const char* title;
    } cases[] = {
        {"CR", "R2403/0001", "100", {"1:1100:100:0", "2:4000:0:60", "3:1000:0:40"}, "Received From",
         "Cash Receipt R2403/0001"},
        {"CP", "P2403/0001", "-100", {"1:5000:60:0", "2:1000:40:0", "3:1100:0:100"}, "Paid To",
         "Cash Disbursement P2403/0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal);
        const bool receipt = QString::fromLatin1(c.journal) == "CR";
        const Record stored = saveCash(c.journal, "100.00",
                                       receipt ? QList<std::pair<const char*, const char*>>{{"4000", "60"}, {"1000", "40"}}
                                               : QList<std::pair<const char*, const char*>>{{"5000", "60"}, {"1000", "40"}});
        EXPECT_EQ(stored.objectForKey("vouRefNo").toString(), c.refNo);
        EXPECT_EQ(stored.objectForKey("vouAmt").toDecimal().toString(), c.vouAmt);
        EXPECT_EQ(stored.objectForKey(receipt ? "vouPaidAmtIn" : "vouPaidAmtOut").toDecimal().toString(), "100");
        EXPECT_EQ(stored.objectForKey(receipt ? "vouCheckAcctIn" : "vouCheckAcctOut").toString(), "1100");
        EXPECT_EQ(stored.objectForKey("vouPayorPayee").toString(), "Acme");
        EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), c.stored);

        // Reopened from the stored row, the editor must be the cash kind, with its journal's title
        // and label, and Show Receipt is offered only for a receipt.
        VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
        ASSERT_TRUE(qobject_cast<CashRecordController*>(editor));
        EXPECT_EQ(editor->title(), c.title);
        EXPECT_EQ(control<QLabel>(editor, "labelPayorPayee")->text(), c.label);
        EXPECT_EQ(control(editor, "vouAmount")->text(), "100.00");
        EXPECT_EQ(control(editor, "ttlAmount")->text(), "100.00");
        EXPECT_EQ(control<QComboBox>(editor, "vouCheckAcctTitle")->currentData().toString(), "1100");
        EXPECT_EQ(amountTexts(editor).size(), 2);
        EXPECT_EQ(enabled(editor, "btnShowReceipt"), receipt);
        EXPECT_EQ(editor->missingOutlets(), QStringList());
        EXPECT_EQ(editor->missingActions(), QStringList());
        // Deleted so that the next case opens an editor of its own.
        delete editor;
    }
}

TEST_P(CashRecord, ShowReceiptOpensTheReceiptDocumentOfTheVoucherShown)
{
    const Record stored = saveCash("CR", "100.00", {{"4000", "100"}});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    ASSERT_TRUE(qobject_cast<CashRecordController*>(editor));
    click(editor, "btnShowReceipt");
    PrintViewController* document = shownDocument();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->documentName(), "Customer Receipt");
    EXPECT_EQ(document->rootObject().objectForKey("vouRefNo").toString(), "R2403/0001");
    EXPECT_EQ(document->rootObject().objectForKey("vouPayorPayee").toString(), "Acme");
    // The status the voucher has, not the one a save would give it.
    EXPECT_EQ(document->rootObject().objectForKey("vouStatus").toString(), "Created");
    delete document;
    delete editor;
}

// Print gives the cash journal with the amount lines as entered; with Shift
// held the button reads "Print Dr/Cr" and gives the cash voucher with the
// lines as they are posted, the checking account's line among them.
TEST_P(CashRecord, PrintAndShiftPrintOpenTheJournalAndTheVoucherDocument)
{
    const Record stored = saveCash("CP", "100.00", {{"5000", "60"}, {"1000", "40"}});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    ASSERT_TRUE(qobject_cast<CashRecordController*>(editor));
    // Lets the window settle before the button's text is read.
    settle();
    auto* print = control<QPushButton>(editor, "btnPrint");
    ASSERT_EQ(print->text(), "Print Journal");
    const auto accountsOf = [](const Array& lines) {
        QStringList codes;
        for (const Value& line : lines)
            codes << line.record().objectForKey("vouAcctCode").toString();
        // Sorted, so the check does not depend on the order of the lines.
        codes.sort();
        return codes;
    };

    print->click();
    PrintViewController* journal = shownDocument();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->documentName(), "Cash Journal");
    EXPECT_EQ(accountsOf(journal->rootObjectDetails()), QStringList({"1000", "5000"}));
    delete journal;

    QWindow* handle = editor->window()->windowHandle();
    ASSERT_TRUE(handle);
    // Shift is held across the click, so the click gives the posted voucher; the release
    // afterwards must bring the journal label back.
    QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(print->text(), "Print Dr/Cr");
    print->click();
    QTest::keyRelease(handle, Qt::Key_Shift);
    EXPECT_EQ(print->text(), "Print Journal");
    PrintViewController* voucher = shownDocument();
    ASSERT_TRUE(voucher);
    EXPECT_EQ(voucher->documentName(), "Cash Voucher");
    // The voucher document carries the posted lines, so the checking account 1100 appears beside
    // 5000 and 1000.
    EXPECT_EQ(accountsOf(voucher->rootObjectDetails()), QStringList({"1000", "1100", "5000"}));
    delete voucher;
    delete editor;
}

TEST_P(CashRecord, RefusesAnAmountOtherThanItsLinesAndAMissingCheckingAccount)
{
    VoucherRecordController* editor = openNewCash("CP");
    typeInto(editor, "vouAmount", "50.00");
    addAmountLine(editor, "5000", "49.00");
    EXPECT_FALSE(enabled(editor, "btnSave"));
    platform::BeepRecorder beeps;
    // validateVoucher returns a code for the rule it finds broken: 8 for the amount against its
    // lines, 9 once that is mended and no checking account is chosen, and 14 once the rate is 0.
    // The first two refusals beep once each, hence the count of 2.
    EXPECT_EQ(editor->validateVoucher(), 8);
    EXPECT_EQ(control<QLabel>(editor, "message")->text(), "Voucher Amount is not equal to total details amount.");
    // Row 0's amount becomes 50, matching the voucher amount.
    editCell(editor, 0, "vouAmount", "50");
    EXPECT_EQ(editor->validateVoucher(), 9);
    EXPECT_EQ(control<QLabel>(editor, "message")->text(), "Please select a Checking Account.");
    EXPECT_EQ(beeps.count(), 2);
    typeInto(editor, "vouExchangeRate", "0");
    EXPECT_EQ(editor->validateVoucher(), 14);
}

// An amount a cell takes, at a rate that takes it past the largest amount in
// the base currency, is refused with the reason and nothing is written.
TEST_P(CashRecord, ARateThatTakesALinePastTheLargestAmountIsRefusedAndNothingIsWritten)
{
    VoucherRecordController* editor = openNewCash("CP");
    typeInto(editor, "vouPayorPayee", "Acme");
    chooseChecking(editor, "1100");
    // At rate 1,000,000 the line's 9999999999999.99 comes to 9999999999999990000 in the base
    // currency, past the limit of 10,000,000,000,000 that the alert names.
    typeInto(editor, "vouExchangeRate", "1000000");
    typeInto(editor, "vouAmount", "9999999999999.99");
    addAmountLine(editor, "5000", "9999999999999.99");
    const Value key = editor->rootObject().objectForKey("vouKey");
    // Answers the alert with its first button and records what it showed.
    platform::TestResponder<platform::Alert> alerts(QList<int>{platform::Alert::FirstButton});
    click(editor, "btnSave");

    EXPECT_TRUE(isOpen(editor));
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().at(0).messageText, "The voucher was not saved.");
    EXPECT_EQ(
        alerts.shown().at(0).informativeText,
        "The line on account 5000 comes to 9999999999999990000 in the base currency: a line's amount must be "
        "less than 10,000,000,000,000. Lower the amount or the exchange rate.");
    // No row is stored under the voucher's key.
    EXPECT_FALSE(storedVoucher(key));
}

TEST_P(CashRecord, ShiftPrintObjectsToAnAmountOtherThanItsLines)
{
    const Record stored = saveCash("CP", "20.00", {{"5000", "20.00"}});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    QList<QString> documents;
    // Collects the name of each document the editor asks to print, without opening it.
    QObject::connect(editor, &VoucherRecordController::printDocumentRequested,
                     [&](const QString& name, const Record&, const Array&) { documents.append(name); });
    // The voucher amount now differs from its 20.00 line; the change is reported to the editor and
    // Save is turned off by hand.
    typeInto(editor, "vouAmount", "25.00");
    editor->fieldDidChange(nullptr);
    editor->enableSaveButton(false);
    QTest::keyPress(editor->window()->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(control<QPushButton>(editor, "btnPrint")->text(), "Print Dr/Cr");
    click(editor, "btnPrint");
    // Shift-Print refuses with the message and requests no document, while plain Print below still
    // gives the journal.
    EXPECT_EQ(control<QLabel>(editor, "message")->text(), "Voucher Amount is not equal to total details amount.");
    EXPECT_EQ(documents, QList<QString>());
    QTest::keyRelease(editor->window()->windowHandle(), Qt::Key_Shift);
    settle();
    EXPECT_EQ(control<QPushButton>(editor, "btnPrint")->text(), "Print Journal");
    click(editor, "btnPrint");
    EXPECT_EQ(documents, QList<QString>({"Cash Journal"}));
}

TEST_P(CashRecord, ThePopUpsFollowARenamedCheckingAccountAndAChangedCostCentre)
{
    VoucherRecordController* editor = openNewCash("CR");
    chooseChecking(editor, "1200");
    auto* accounts = control<QComboBox>(editor, "vouCheckAcctTitle");
    EXPECT_EQ(accounts->currentText(), "Bank (1200)");
    // The account is renamed and recoded in the table directly, and then accountSaved is posted
    // with the old and new records.
    book_->execute("UPDATE act_accounts SET `acctTitle` = 'Savings', `acctCode` = '1250' WHERE `acctCode` = '1200'");
    center().post(AccountNotifications::accountSaved,
                  QVariant::fromValue(Record{
                      {"oldObject", Record{{"acctCode", "1200"}, {"acctTitle", "Bank"}, {"acctRole", "CheckingAcct"}}},
                      {"newObject", Record{{"acctCode", "1250"}, {"acctTitle", "Savings"}, {"acctRole", "CheckingAcct"}}}}));
    settle();
    // The chosen entry follows the account to its new title and code; 1100 is now the only "Bank",
    // so it shows without its code.
    EXPECT_EQ(accounts->currentText(), "Savings");
    EXPECT_EQ(accounts->currentData().toString(), "1250");
    EXPECT_EQ(accounts->itemText(1), "Bank");

    auto* costCentres = control<QComboBox>(editor, "vouCostCentre1");
    costCentres->setCurrentText("SHOP");
    // SHOP renamed to STORE replaces the chosen entry instead of adding one, so the pop-up keeps
    // two entries.
    center().post(AccountNotifications::costCentreSaved,
                  QVariant::fromValue(Record{{"oldObject", Record{{"code", "SHOP"}}}, {"newObject", Record{{"code", "STORE"}}}}));
    settle();
    EXPECT_EQ(costCentres->currentText(), "STORE");
    EXPECT_EQ(costCentres->count(), 2);
}

// Two checking accounts of one title show their codes, and the one chosen is
// the one the voucher posts to.
TEST_P(CashRecord, CheckingAccountsOfOneTitleStayApart)
{
    VoucherRecordController* editor = openNewCash("CR");
    auto* accounts = control<QComboBox>(editor, "vouCheckAcctTitle");
    EXPECT_EQ(accounts->itemText(1), "Bank (1100)");
    EXPECT_EQ(accounts->itemText(2), "Bank (1200)");
    // Deleted unsaved, so saveCash opens a fresh editor.
    delete editor;
    const Record stored = saveCash("CR", "15.00", {{"4000", "15.00"}}, "1200");
    EXPECT_EQ(stored.objectForKey("vouCheckAcctIn").toString(), "1200");
    // The receipt debits 1200, the account chosen, on its first line.
    EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), QStringList({"1:1200:15:0", "2:4000:0:15"}));
    editor = VoucherRecordController::showVoucherRecordWindow(stored);
    EXPECT_EQ(control<QComboBox>(editor, "vouCheckAcctTitle")->currentData().toString(), "1200");
}

// Reopened, the checking line is the one the posting put there: an amount
// line on the checking account itself stays, and saving again changes nothing.
TEST_P(CashRecord, AnAmountLineOnTheCheckingAccountSurvivesReopeningAndSavingAgain)
{
    const Record stored = saveCash("CP", "30.00", {{"1100", "10.00"}, {"5000", "20.00"}});
    const QStringList lines = storedLines(stored.objectForKey("vouKey"));
    // The entered line on 1100 stays a debit of 10 beside 5000's 20; the posting adds the credit
    // of 30 on 1100 last.
    EXPECT_EQ(lines, QStringList({"1:1100:10:0", "2:5000:20:0", "3:1100:0:30"}));
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    // Reopening drops only the posted checking line.
    EXPECT_EQ(amountTexts(editor), QStringList({"1100:10", "5000:20"}));
    typeInto(editor, "vouDescription", "again");
    click(editor, "btnSave");
    EXPECT_FALSE(isOpen(editor));
    // Saving again writes the same lines.
    EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), lines);
}

TEST_P(CashRecord, AStoredVoucherWithoutAUsableRateOpensWithItsAmountsAsStored)
{
    const Record stored = saveCash("CP", "20.00", {{"5000", "20.00"}});
    // Every voucher row gets rate 0, so the stored amounts are not converted back.
    book_->execute("UPDATE act_vouchers SET `vouExchangeRate` = 0");
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
    EXPECT_EQ(amountTexts(editor), QStringList({"5000:20"}));
    EXPECT_EQ(control<QLabel>(editor, "message")->text(), "Please enter the Exchange Rate.");
    // 14 is the code of the missing rate, as in the refusal test above.
    EXPECT_EQ(editor->validateVoucher(), 14);
}

// Each test runs once for each database type TestBook offers, named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, CashRecord, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
