/*
 * Tests the invoice editor for the receivables and payables journals through its window, once for
 * each database back end the test book offers. The fixture adds the parties and a tax account to a
 * voucher book. Its helpers open a new editor from a seed record and type the day, giving 15 March
 * 2024. They add amount lines by feeding an account choice and editing the amount cell, and reopen
 * a stored invoice by its key and journal. Most tests drive the fields, picker, buttons or sheets
 * as a user would, then check the window and the rows the book stored, often reopening the voucher
 * to see it shown back as entered.
 */
#include "VoucherWindow.h"

#include "accounts/DebtorsCreditorsDataSource.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Sheet.h"
#include "support/HostileText.h"
#include "vouchers/InvoiceJournal.h"
#include "vouchers/PaymentRecordController.h"
#include "vouchers/ServiceRecordController.h"

#include <QTest>
#include <QWindow>

using quor::test::TestBook;

namespace {

// A voucher book with the debtor 1100, the creditor 2000 and the tax account
// 2200; the company's tax is 7 per cent.
class ServiceRecordWindow : public VoucherWindow {
protected:
    // When the base set-up leaves no book, nothing more is added and the test has no parties or
    // tax account to work with.
    void SetUp() override
    {
        VoucherWindow::SetUp();
        if (!book_)
            return;
        addParties();
        book_->addAccount("2200", "Tax", "Chart of Accounts", "Liabilities", "Credit");
    }

    // The defaults come first and every key of more is set over them, so a caller can replace the
    // year or month, or add fields such as the invoice type.
    static Record seed(const char* journal, const Record& more = Record())
    {
        Record values{{"vouJournalType", journal}, {"vouYear", 2024}, {"vouMonth", 3}};
        for (const QString& key : more.allKeys())
            values.setObject(more.objectForKey(key), key);
        return values;
    }

    // The seed carries only the journal, year and month; typing day 15 completes the date, so
    // every new invoice here is dated 15 March 2024.
    ServiceRecordController* openNewInvoice(const Record& fromSeed)
    {
        auto* editor = new ServiceRecordController();
        editor->setRootObject(ServiceRecordController::createObjectWithDict(fromSeed));
        editor->showWindow();
        settle();
        typeInto(editor, "vouTransDay", "15");
        return editor;
    }

    // The new line is taken to be the last row; selecting it before handing over the account
    // record makes the account choice land on that line, and only then is its amount cell edited.
    static void addAmountLine(VoucherRecordController* editor, const QString& code, const QString& amount)
    {
        VoucherDetailsController* lines = editor->voucherDetailsController();
        lines->addDetail();
        const int row = lines->numberOfRowsInTableView(table(editor)) - 1;
        table(editor)->selectRowIndexes({row}, false);
        lines->handleDoubleClickAcctDataSource(Record{{"acctCode", code}, {"acctTitle", code}});
        editCell(editor, row, QStringLiteral("vouAmount"), amount);
    }

    // The code is set directly, so no picker opens. The payee is derived from it, and an empty
    // code still gives a payee of "Payee " followed by nothing.
    static void setDebtor(VoucherRecordController* editor, const char* code)
    {
        control(editor, "vouArapCode")->setText(QString::fromLatin1(code));
        typeInto(editor, "vouPayorPayee", QStringLiteral("Payee ") + QString::fromLatin1(code));
    }

    static QString shown(VoucherRecordController* editor, const char* field) { return control(editor, field)->text(); }

    // A stored invoice of 15 March 2024 with its posting lines ("code debit credit").
    Record storedInvoice(const char* journal, const Record& fields, const QStringList& lines)
    {
        // The party defaults to 1100 for AR and to 2000 for any other journal, and the given
        // fields may replace it. Each line is split on spaces, so "4000 0 60" posts nothing as
        // debit and 60 as credit to 4000.
        Record values{{"vouArapCode", journal == QStringLiteral("AR") ? "1100" : "2000"}, {"vouType", "J"}};
        for (const QString& key : fields.allKeys())
            values.setObject(fields.objectForKey(key), key);
        const Record voucher = book_->addVoucher(QString::fromLatin1(journal), QDate(2024, 3, 15), values);
        for (const QString& line : lines) {
            const QStringList parts = line.split(QLatin1Char(' '));
            book_->addLine(voucher, parts[0], parts[1], parts[2]);
        }
        return voucher;
    }

    ServiceRecordController* reopen(const Record& voucher)
    {
        // Only the key and the journal type are passed, so the window has to load the rest of the
        // voucher itself. The cast gives null when the window is not an invoice editor, which the
        // callers assert against.
        auto* editor = qobject_cast<ServiceRecordController*>(VoucherRecordController::showVoucherRecordWindow(
            Record{{"vouKey", voucher.objectForKey("vouKey")}, {"vouJournalType", voucher.objectForKey("vouJournalType")}}));
        settle();
        return editor;
    }

    static Decimal d(const char* text) { return Decimal::fromString(QString::fromLatin1(text)); }
};

// An invoice of each journal: the tax from the company's percentage, Save
// once the lines make the total, stored with the sign of its journal and
// posted balanced; reopened through the opener as it was entered.
TEST_P(ServiceRecordWindow, EntersSavesAndReopensAnInvoiceOfEachJournal)
{
    // AP stores its amount and tax negated (-100 and -7), while both journals post positive lines;
    // AR debits the debtor 107 against 100 of sales and 7 of tax, and AP credits the creditor 107
    // against expense and tax.
    const struct {
        const char* journal;
        const char* arap;
        const char* account;
        const char* storedAmount;
        const char* storedTax;
        QStringList posted;
        const char* label;
        bool showInvoice;
    } cases[] = {
        {"AR", "1100", "4000", "100", "7", {"1:1100:107:0", "2:4000:0:100", "3:2200:0:7"}, "Receivable From", true},
        {"AP", "2000", "5000", "-100", "-7", {"1:5000:100:0", "2:2200:7:0", "3:2000:0:107"}, "Payable To", false},
    };
    // Each case saves under its own journal, so the lookup below by journal type finds only that
    // case's invoice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.journal);
        ServiceRecordController* editor = openNewInvoice(seed(c.journal));
        EXPECT_EQ(control<QLabel>(editor, "labelPayorPayee")->text(), c.label);
        EXPECT_FALSE(enabled(editor, "txtPaymentHistory")) << "nothing is applied to an invoice not stored";
        setDebtor(editor, c.arap);
        typeInto(editor, "vouAmt", "100");
        // The tax follows from the company's 7 per cent of the amount typed, 100 × 7% = 7.00, and
        // the total is then 107.00.
        EXPECT_EQ(shown(editor, "vouAmtTax"), "7.00");
        EXPECT_EQ(shown(editor, "vouAmount"), "107.00");
        addAmountLine(editor, c.account, "100");
        // One line of 100 against a total of 107 keeps Save off; the second line, of 7 on the tax
        // account, brings the lines to 107 and turns it on.
        EXPECT_FALSE(enabled(editor, "btnSave")) << "the lines make 100 of 107";
        addAmountLine(editor, "2200", "7");
        EXPECT_EQ(shown(editor, "ttlAmount"), "107.00");
        ASSERT_TRUE(enabled(editor, "btnSave"));
        click(editor, "btnSave");
        ASSERT_FALSE(isOpen(editor)) << message(editor).toStdString();

        const Array rows = book_->lookup(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouJournalType` = '%1'")
                                             .arg(QString::fromLatin1(c.journal)));
        ASSERT_EQ(rows.count(), 1);
        const Record stored = rows.recordAt(0);
        EXPECT_EQ(stored.objectForKey("vouType").text(), "J");
        EXPECT_EQ(stored.objectForKey("vouAmt").toDecimal(), d(c.storedAmount));
        EXPECT_EQ(stored.objectForKey("vouAmtTax").toDecimal(), d(c.storedTax));
        EXPECT_EQ(stored.objectForKey("vouArapCode").text(), c.arap);
        EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), c.posted);

        ServiceRecordController* again = reopen(stored);
        ASSERT_TRUE(again);
        EXPECT_EQ(shown(again, "vouAmt"), "100.00");
        EXPECT_EQ(shown(again, "vouAmtTax"), "7.00");
        EXPECT_EQ(shown(again, "vouAmount"), "107.00");
        EXPECT_EQ(shown(again, "ttlAmount"), "107.00");
        // The posting holds three lines but the editor lists two, the lines entered; the line the
        // posting made for the party is left out.
        EXPECT_EQ(again->voucherDetailsController()->voucherDetails().count(), 2);
        EXPECT_FALSE(enabled(again, "btnSave"));
        EXPECT_TRUE(enabled(again, "btnDelete"));
        // Show Invoice is expected to be on for the receivable case and off for the payable one.
        EXPECT_EQ(enabled(again, "btnShowInvoice"), c.showInvoice);
        // A new payment is offered once the payments journal has its editor.
        EXPECT_EQ(enabled(again, "btnNewPayment"), VoucherRecordController::editorForJournalType("PA").has_value());
        EXPECT_TRUE(enabled(again, "txtPaymentHistory"));

        // Any edit turns Save on and turns off the buttons that act on the stored invoice.
        typeInto(again, "vouInvoiceNo", "INV-9");
        ASSERT_TRUE(enabled(again, "btnSave"));
        EXPECT_FALSE(enabled(again, "btnShowInvoice"));
        EXPECT_FALSE(enabled(again, "btnNewPayment"));
        click(again, "btnSave");
        ASSERT_FALSE(isOpen(again)) << message(again).toStdString();
        EXPECT_EQ(storedVoucher(stored.objectForKey("vouKey"))->objectForKey("vouInvoiceNo").text(), "INV-9");
        // Saving the header again leaves the posting exactly as the first save made it.
        EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), c.posted);
    }
}

// Typing in the code field opens the debtors-and-creditors picker, shown
// and searching for the text typed; the keys typed after the first, which
// the shown picker would take, go on into the field, and the picker stays
// and follows. A double-click on an account fills the code and the payee
// and closes it.
TEST_P(ServiceRecordWindow, ThePickerFillsTheCodeAndThePayee)
{
    ServiceRecordController* editor = openNewInvoice(seed("AR"));
    QLineEdit* code = control(editor, "vouArapCode");
    code->setFocus();
    settle();
    // Through the window system, as keys arrive from the keyboard.
    QTest::keyClick(editor->window()->windowHandle(), '1');
    settle();
    // The popover is kept so the checks below can show that the later keys left this same picker
    // up rather than replacing it.
    const platform::Popover* shownFirst = editor->customPopover();
    ASSERT_TRUE(shownFirst);
    // With the picker shown, these keys go on into the field: 1 then 1, 0, 0 make "1100".
    for (const char key : {'1', '0', '0'}) {
        QTest::keyClick(editor->window()->windowHandle(), key);
        settle();
    }
    EXPECT_EQ(code->text(), "1100");
    DebtorsCreditorsDataSource* picker = editor->debtorsCreditorsDataSource();
    ASSERT_TRUE(picker);
    ASSERT_EQ(editor->customPopover(), shownFirst);
    EXPECT_TRUE(shownFirst->isShown());
    EXPECT_EQ(picker->searchField->text(), "1100");
    EXPECT_TRUE(picker->acctOutlineView->isVisible());
    // Only one party matches "1100", so row 0 is the one selected and handed to the double-click
    // handler.
    ASSERT_EQ(picker->acctOutlineView->numberOfRows(), 1);
    picker->acctOutlineView->selectRowIndexes({0}, false);
    editor->handleDoubleClickDebtorsCreditorsDataSource(picker->acctOutlineView);
    EXPECT_EQ(shown(editor, "vouArapCode"), "1100");
    // The payee is filled with the chosen account's title.
    EXPECT_EQ(shown(editor, "vouPayorPayee"), "Debtors");
    EXPECT_FALSE(editor->customPopover());
}

// The picker that typing the code brings up is worked from the code field
// with the keyboard alone, keys through the window system: Return chooses
// the only debtor listed or the one picked with Down and Up, Tab goes into
// the list, Escape (in the field or in the list) closes the picker leaving
// the code as typed; Return with several rows and none picked chooses nothing.
TEST_P(ServiceRecordWindow, TheCodeFieldWorksThePickerWithTheKeyboard)
{
    // "0" lists two parties, 1100 then 2000, while "1" and "1100" list 1100 alone. With nothing
    // picked, two Downs land on 2000 and a following Up on 1100. Return with two rows and none
    // picked chooses nothing and leaves the picker up.
    const struct {
        const char* typed;
        QList<Qt::Key> keys;
        const char* code;
        const char* payee;
        bool pickerShown;
    } cases[] = {
        {"1100", {Qt::Key_Return}, "1100", "Debtors", false},
        {"1", {Qt::Key_Enter}, "1100", "Debtors", false},
        {"0", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "2000", "Creditors", false},
        {"0", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, "1100", "Debtors", false},
        {"0", {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}, "2000", "Creditors", false},
        {"0", {Qt::Key_Tab, Qt::Key_Escape}, "0", "", false},
        {"0", {Qt::Key_Return}, "0", "", true},
        {"11", {Qt::Key_Escape}, "11", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then " + std::to_string(c.keys.size()) + " keys");
        ServiceRecordController* editor = openNewInvoice(seed("AR"));
        control(editor, "vouArapCode")->setFocus();
        QWindow* keyboard = editor->window()->windowHandle();
        for (const char* key = c.typed; *key; ++key) {
            QTest::keyClick(keyboard, *key);
            settle();
        }
        ASSERT_TRUE(editor->customPopover() && editor->customPopover()->isShown());
        // Each case starts with no row picked, so Down counts from none and Return alone meets no
        // selection.
        editor->debtorsCreditorsDataSource()->acctOutlineView->deselectAll();
        for (const Qt::Key key : c.keys) {
            QTest::keyClick(keyboard, key);
            settle();
        }
        EXPECT_EQ(shown(editor, "vouArapCode"), c.code);
        EXPECT_EQ(shown(editor, "vouPayorPayee"), c.payee);
        EXPECT_EQ(editor->customPopover() && editor->customPopover()->isShown(), c.pickerShown);
        // The picker is closed before the editor is deleted.
        editor->closePopover();
        delete editor;
        settle();
    }
}

// A double-click below the listed debtors chooses nothing: the picker stays
// and the code stays as typed.
TEST_P(ServiceRecordWindow, ADoubleClickBelowTheDebtorsLeavesThePickerAndTheCode)
{
    ServiceRecordController* editor = openNewInvoice(seed("AR"));
    control(editor, "vouArapCode")->setFocus();
    QTest::keyClick(editor->window()->windowHandle(), '0');
    settle();
    ASSERT_TRUE(editor->customPopover());
    platform::OutlineView* debtors = editor->debtorsCreditorsDataSource()->acctOutlineView;
    // "0" is in both codes, so two rows are listed and there is space below them.
    ASSERT_EQ(debtors->numberOfRows(), 2);
    // A point 5 pixels above the bottom of the list; the next assert makes sure it hits no row, so
    // the double-click lands on empty space.
    const QPoint below(20, debtors->viewport()->height() - 5);
    ASSERT_FALSE(debtors->indexAt(below).isValid());
    debtors->deselectAll();
    QTest::mouseDClick(debtors->viewport(), Qt::LeftButton, {}, below);
    settle();
    ASSERT_TRUE(editor->customPopover());
    EXPECT_TRUE(editor->customPopover()->isShown());
    EXPECT_EQ(shown(editor, "vouArapCode"), "0");
    EXPECT_EQ(shown(editor, "vouPayorPayee"), "");
}

// Texts typed or pasted into the invoice's fields are saved and shown again
// as typed; a text of exactly a field's length is taken (characters outside
// the Basic Multilingual Plane count once), one character more is not.
TEST_P(ServiceRecordWindow, HostileTextsInAnInvoiceAreSavedAndReopenedAsTyped)
{
    const struct {
        const char* name;
        QString payee;
        QString invoiceNo;
        QString description;
        QString remark;
    } cases[] = {
        {"quotes and escapes", "O'Brien \"Big\" ''", "INV-'%_\\", "C:\\new\\table `x` end\\", "a,b;c \"q\""},
        {"markup, placeholders, formats", "<script>alert(1)</script>", "%@ %d %1 {SNO}",
         "<b>bold</b> &amp; <!-- {DETAILS} --> {COMPANY_NAME}", "=SUM(A1:A9)"},
        {"beyond ASCII", "é ß Ω 漢字 😀", "שלום עולם 😀", "two\nlines\rand\ttab", "   "},
        {"at the column's length", quor::test::textOfLength(255), quor::test::textOfLength(50, 1),
         quor::test::textOfLength(255, 2), quor::test::textOfLength(255, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRecordController* editor = openNewInvoice(seed("AR"));
        // The code is set without typing, so no picker opens and covers the fields.
        control(editor, "vouArapCode")->setText(QStringLiteral("1100"));
        // Pasted, so that the field's length limit has its say.
        for (const auto& [field, text] : {std::pair{"vouPayorPayee", c.payee}, std::pair{"vouInvoiceNo", c.invoiceNo},
                                          std::pair{"vouDescription", c.description}}) {
            QLineEdit* edit = control(editor, field);
            edit->clear();
            edit->insert(text);
            EXPECT_EQ(edit->text(), text) << field;
            // Emitted by hand, since inserting text does not end editing; this takes the pasted
            // value into the voucher as leaving the field would.
            emit edit->editingFinished();
        }
        // Only the case at the column's length has a 50-character invoice number. It is counted
        // with toUcs4, so a character outside the Basic Multilingual Plane counts once, and one
        // more character must leave the text unchanged.
        if (c.invoiceNo.toUcs4().size() == 50) {
            QLineEdit* invoiceNo = control(editor, "vouInvoiceNo");
            invoiceNo->insert(QStringLiteral("x"));
            EXPECT_EQ(invoiceNo->text(), c.invoiceNo) << "one character over is refused whole";
        }
        typeInto(editor, "vouAmt", "100");
        typeInto(editor, "vouAmtTax", "0");
        addAmountLine(editor, "4000", "100");
        // The remark goes into the amount line's own description, which is stored in act_v_details
        // rather than on the voucher.
        editCell(editor, 0, QStringLiteral("vouDescription"), c.remark);
        ASSERT_TRUE(enabled(editor, "btnSave")) << message(editor).toStdString();
        click(editor, "btnSave");
        ASSERT_FALSE(isOpen(editor)) << message(editor).toStdString();

        // The invoice number is quoted for the back end before it goes into the statement, since
        // several of the texts hold quotes, backslashes and percent signs.
        const Array rows = book_->lookup(QStringLiteral("SELECT * FROM act_vouchers WHERE `vouInvoiceNo` = %1")
                                             .arg(RVDataModeller::quotedStringForObject(c.invoiceNo,
                                                                                        book_->databaseType())));
        ASSERT_EQ(rows.count(), 1);
        const Record stored = rows.recordAt(0);
        EXPECT_EQ(stored.objectForKey("vouPayorPayee").text(), c.payee);
        EXPECT_EQ(stored.objectForKey("vouDescription").text(), c.description);
        const Array lines = book_->lookup(
            QStringLiteral("SELECT `vouDescription` FROM act_v_details WHERE `vouKey` = %1 AND `vouAcctCode` = '4000'")
                .arg(RVDataModeller::quotedStringForObject(stored.objectForKey("vouKey"), book_->databaseType())));
        ASSERT_EQ(lines.count(), 1);
        EXPECT_EQ(lines.recordAt(0).objectForKey("vouDescription").text(), c.remark);

        ServiceRecordController* again = reopen(stored);
        ASSERT_TRUE(again);
        EXPECT_EQ(shown(again, "vouPayorPayee"), c.payee);
        EXPECT_EQ(shown(again, "vouInvoiceNo"), c.invoiceNo);
        EXPECT_EQ(shown(again, "vouDescription"), c.description);
        // The window is closed and events settled before the next case opens another.
        again->close();
        settle();
    }
}

// A tax typed after the amount stays; the total follows it.
TEST_P(ServiceRecordWindow, KeepsATypedTax)
{
    ServiceRecordController* editor = openNewInvoice(seed("AR"));
    // The tax derives from the amount, 200 × 7% = 14.00. Once typed over with 10, it stays, and
    // the total becomes 200 + 10 = 210.00.
    typeInto(editor, "vouAmt", "200");
    EXPECT_EQ(shown(editor, "vouAmtTax"), "14.00");
    typeInto(editor, "vouAmtTax", "10");
    EXPECT_EQ(shown(editor, "vouAmtTax"), "10.00");
    EXPECT_EQ(shown(editor, "vouAmount"), "210.00");
}

// The first failing test gives its message with the journal's word.
TEST_P(ServiceRecordWindow, ValidationMessagesOfEachJournal)
{
    // The amount is 100 with no tax and one line on 4000 of the given amount. So "90" fails the
    // amount rule, even with a valid debtor. "4000" and "9999" are codes the journal refuses as
    // its party, and "2000" under AP passes with no message.
    const struct {
        const char* journal;
        const char* code;
        const char* lineAmount;
        const char* message;
    } cases[] = {
        {"AR", "1100", "90", "Voucher Amount is not equal to total details amount."},
        {"AR", "", "100", "Please enter a Receivable Account Code."},
        {"AR", "4000", "100", "Please enter a valid Receivable Account Code."},
        {"AR", "9999", "100", "Please enter a valid Receivable Account Code."},
        {"AP", "", "100", "Please enter a Payable Account Code."},
        {"AP", "5000", "100", "Please enter a valid Payable Account Code."},
        {"AP", "2000", "100", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " " + c.code + " " + c.lineAmount);
        ServiceRecordController* editor = openNewInvoice(seed(c.journal));
        setDebtor(editor, c.code);
        typeInto(editor, "vouAmt", "100");
        typeInto(editor, "vouAmtTax", "0");
        addAmountLine(editor, "4000", c.lineAmount);
        // A voucher that passes is expected to give 0, and one that fails is expected to give 1.
        EXPECT_EQ(editor->validateVoucher(), QString(c.message).isEmpty() ? 0 : 1);
        EXPECT_EQ(message(editor), c.message);
        delete editor;
        settle();
    }
}

// A history item: no lines can be added, and it is saved with none.
TEST_P(ServiceRecordWindow, SavesAHistoryItemWithoutLines)
{
    // The seed supplies the history type with the party already filled in, so only an amount is
    // left to type.
    ServiceRecordController* editor =
        openNewInvoice(seed("AR", Record{{"vouInvoiceType", "HS"}, {"vouArapCode", "1100"}, {"vouPayorPayee", "Debtors"}}));
    EXPECT_FALSE(enabled(editor, "btnAddDetail"));
    EXPECT_EQ(shown(editor, "vouArapCode"), "1100");
    typeInto(editor, "vouAmt", "50");
    // An amount alone is enough for Save here, since a history item has no lines to total.
    ASSERT_TRUE(enabled(editor, "btnSave"));
    click(editor, "btnSave");
    ASSERT_FALSE(isOpen(editor)) << message(editor).toStdString();
    const Array rows = book_->lookup(QStringLiteral("SELECT * FROM act_vouchers"));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.recordAt(0).objectForKey("vouInvoiceType").text(), "HS");
    EXPECT_EQ(rows.recordAt(0).objectForKey("vouAmt").toDecimal(), d("50"));
    EXPECT_EQ(storedLines(rows.recordAt(0).objectForKey("vouKey")), QStringList());
}

// A line on the debtor account itself is shown again and saved back as it
// was: only the line the posting made for the debtor is left out.
TEST_P(ServiceRecordWindow, ALineOnTheDebtorAccountSurvivesReopenAndSave)
{
    // The posting debits the debtor 100 and credits 4000 with 60 and the debtor again with 40, so
    // the debtor account appears on two lines.
    const Record invoice = storedInvoice("AR", Record{{"vouAmt", d("100")}, {"vouAmtTax", d("0")}},
                                         {"1100 100 0", "4000 0 60", "1100 0 40"});
    const QStringList before = storedLines(invoice.objectForKey("vouKey"));
    ServiceRecordController* editor = reopen(invoice);
    ASSERT_TRUE(editor);
    // Two of the three lines are listed: the posting's debtor line is dropped, and the credit of
    // 40 on 1100 stays as an entered line.
    EXPECT_EQ(editor->voucherDetailsController()->voucherDetails().count(), 2);
    // A header change turns Save on, so the lines are saved back without being touched.
    typeInto(editor, "vouYourRefNo", "PO-1");
    ASSERT_TRUE(enabled(editor, "btnSave"));
    click(editor, "btnSave");
    ASSERT_FALSE(isOpen(editor)) << message(editor).toStdString();
    const QStringList after = storedLines(invoice.objectForKey("vouKey"));
    ASSERT_EQ(after.count(), before.count());
    // The sequence numbers are the posting's own (from 1); the amounts and
    // accounts are unchanged.
    EXPECT_EQ(after, QStringList({"1:1100:100:0", "2:4000:0:60", "3:1100:0:40"}));
}

// A payment link of any amount, even zero, refuses the delete with its
// message; so do payments on a later member of the invoice's series, where
// Save stays off as well.
TEST_P(ServiceRecordWindow, RefusesToDeleteAnInvoiceWithPayments)
{
    const Record invoice = storedInvoice("AR", Record{{"vouAmt", d("100")}, {"vouAmtTax", d("0")}},
                                         {"1100 100 0", "4000 0 100"});
    const Record payment = book_->addVoucher("PA", QDate(2024, 3, 15));
    // The link's amounts are zero; the refusal depends on the link existing, not on its amount.
    book_->addPaymentLink(payment, invoice, "0", "0");
    ServiceRecordController* editor = reopen(invoice);
    ASSERT_TRUE(editor);
    click(editor, "btnDelete");
    // The delete asks first, and the confirming answer is what reaches the payments guard.
    answerSheet(editor->window(), "Delete");
    EXPECT_TRUE(isOpen(editor));
    EXPECT_EQ(message(editor), "This voucher has payments associated with it. Unable to delete.");
    EXPECT_TRUE(storedVoucher(invoice.objectForKey("vouKey")));

    const QString rules = QStringLiteral("Freq=Monthly;Interval=1;Position=0");
    const Record head = storedInvoice("AR", Record{{"vouAmt", d("10")}, {"vouAmtTax", d("0")}, {"vouRepeatRules", rules}},
                                      {"1100 10 0", "4000 0 10"});
    // Giving the head its own key as repeat key makes it the head of the series that the April
    // member below points to.
    book_->execute(QStringLiteral("UPDATE act_vouchers SET `vouRepeatKey` = `vouKey` WHERE `vouKey` = %1")
                       .arg(RVDataModeller::quotedStringForObject(head.objectForKey("vouKey"), book_->databaseType())));
    const Record later = book_->addVoucher("AR", QDate(2024, 4, 15),
                                           Record{{"vouType", "J"}, {"vouArapCode", "1100"}, {"vouAmt", d("10")},
                                                  {"vouRepeatKey", head.objectForKey("vouKey")}, {"vouRepeatRules", rules}});
    book_->addPaymentLink(payment, later, "10", "0");
    ServiceRecordController* member = reopen(*storedVoucher(head.objectForKey("vouKey")));
    ASSERT_TRUE(member);
    // An edit that would otherwise turn Save on leaves it off, because a later member of the
    // series has a payment.
    typeInto(member, "vouInvoiceNo", "changed");
    EXPECT_FALSE(enabled(member, "btnSave"));
    member->performDeleteVoucher();
    EXPECT_TRUE(isOpen(member));
    EXPECT_EQ(message(member), "Payments exist for future occurrences of this voucher.");
    EXPECT_TRUE(storedVoucher(head.objectForKey("vouKey")));
}

// The guard runs again inside the delete: a link written after the window
// looked refuses it, and the book keeps the invoice; without one it goes.
TEST_P(ServiceRecordWindow, ALinkWrittenAfterTheWindowsCheckRefusesTheDelete)
{
    const Record invoice = storedInvoice("AP", Record{{"vouAmt", d("-100")}, {"vouAmtTax", d("0")}},
                                         {"5000 100 0", "2000 0 100"});
    ServiceRecordController* editor = reopen(invoice);
    ASSERT_TRUE(editor);
    // The window's own check passes at this point, before any link exists.
    EXPECT_EQ(editor->validateDelete(), 0);
    // The link is written after the window's check, so only the check inside the store's delete
    // can see it.
    book_->addPaymentLink(book_->addVoucher("PA", QDate(2024, 3, 15)), invoice, "-100", "0");
    QString error;
    EXPECT_FALSE(
        VoucherStore(std::make_shared<InvoiceJournal>()).deleteVoucher(editor->rootObject(), &error));
    EXPECT_EQ(error, "This voucher has payments associated with it. Unable to delete.");
    EXPECT_TRUE(storedVoucher(invoice.objectForKey("vouKey")));

    // An invoice with no links is deleted, and its lines go with it.
    const Record free = storedInvoice("AP", Record{{"vouAmt", d("-5")}}, {"5000 5 0", "2000 0 5"});
    EXPECT_TRUE(VoucherStore(std::make_shared<InvoiceJournal>()).deleteVoucher(free, &error))
        << error.toStdString();
    EXPECT_FALSE(storedVoucher(free.objectForKey("vouKey")));
    EXPECT_EQ(storedLines(free.objectForKey("vouKey")), QStringList());
}

// A note shows its amounts with no lines, so it cannot be saved here; when
// its payment goes, the window says why and closes.
TEST_P(ServiceRecordWindow, ANotesWindowClosesWhenItsPaymentIsDeleted)
{
    const Record note = storedInvoice("AR", Record{{"vouInvoiceType", "CN"}, {"vouAmt", d("-20")}}, {});
    const Record other = storedInvoice("AR", Record{{"vouAmt", d("5")}}, {"1100 5 0", "4000 0 5"});
    ServiceRecordController* editor = reopen(note);
    ASSERT_TRUE(editor);
    // The negative amount of the note is shown in parentheses.
    EXPECT_EQ(shown(editor, "vouAmount"), "(20.00)");
    typeInto(editor, "vouInvoiceNo", "R2403/0001");
    // Even after an edit Save stays off, since a note has amounts but no lines.
    EXPECT_FALSE(enabled(editor, "btnSave"));

    QString error;
    ASSERT_TRUE(VoucherStore().deleteVoucher(other, &error)) << error.toStdString();
    settle();
    // Only the deletion of this note's own voucher may raise the alert.
    EXPECT_FALSE(sheetOf(editor->window())) << "another voucher's deletion leaves the note alone";
    ASSERT_TRUE(VoucherStore().deleteVoucher(note, &error)) << error.toStdString();
    settle();
    QMessageBox* alert = sheetOf(editor->window());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "This Credit/Debit Note has been deleted because the payment record (from which it was "
                             "created) has been deleted.");
    EXPECT_EQ(alert->informativeText(), "Click OK to close the window now.");
    answerSheet(editor->window(), "OK");
    EXPECT_FALSE(isOpen(editor));
}

// The new-payment sheet starts on this month; a closed month is refused
// with the sheet kept up, an open one ends it. The payment's seed names the
// invoice, its party, centre and currency, and the month as numbers.
TEST_P(ServiceRecordWindow, TheNewPaymentSheetRefusesAClosedMonth)
{
    // March 2024 is closed before the invoice's window opens, so the sheet's default month is the
    // refused one.
    book_->insert(QStringLiteral("act_log"),
                  Record{{"logYear", 2024}, {"logMonth", 3}, {"logStatus", "Closed"}, {"logUser", "alice"}});
    const Record invoice = storedInvoice("AR", Record{{"vouAmt", d("100")}, {"vouCostCentre1", "SHOP"}},
                                         {"1100 100 0", "4000 0 100"});
    ServiceRecordController* editor = reopen(invoice);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->missingOutlets(), QStringList());
    EXPECT_EQ(editor->missingActions(), QStringList());
    // The sheet is expected to start on the invoice's period, year 2024 and month 03.
    editor->createPayment();
    QWidget* sheet = editor->paymentPeriodSheet();
    ASSERT_EQ(platform::Sheet::attachedSheet(editor->window()), sheet);
    EXPECT_EQ(control(editor, "paymentSheetYear")->text(), "2024");
    EXPECT_EQ(control<QComboBox>(editor, "paymentSheetMonth")->currentText(), "03");

    platform::BeepRecorder beeps;
    click(editor, "btnPaymentSheetOK");
    EXPECT_EQ(control<QLabel>(editor, "paymentSheetMessage")->text(), "The accounts are closed for this period.");
    EXPECT_EQ(beeps.count(), 1);
    // The refusal keeps the same sheet attached, so the month can be changed on it.
    EXPECT_EQ(platform::Sheet::attachedSheet(editor->window()), sheet);

    control<QComboBox>(editor, "paymentSheetMonth")->setCurrentText("04");
    click(editor, "btnPaymentSheetOK");
    EXPECT_FALSE(platform::Sheet::attachedSheet(editor->window()));
    // Still one beep: the accepted month adds none.
    EXPECT_EQ(beeps.count(), 1);
    // The receipt for the invoice opens in April, for this invoice alone.
    PaymentRecordController* payment = nullptr;
    // The new payment window is found by scanning every open window; the last payment editor
    // listed is the one checked.
    for (platform::WindowController* window : platform::WindowRegistry::windows())
        if (auto* opened = qobject_cast<PaymentRecordController*>(window))
            payment = opened;
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->rootObject().objectForKey("vouYear").toInteger(), 2024);
    EXPECT_EQ(payment->rootObject().objectForKey("vouMonth").toInteger(), 4);
    EXPECT_EQ(payment->rootObject().objectForKey("vouType").text(), "R");
    EXPECT_EQ(payment->rootObject().objectForKey("vouArapCode").text(), "1100");
    // One line, standing for this invoice alone.
    EXPECT_EQ(payment->voucherDetailsController()->voucherDetails().count(), 1);

    // The seed is built straight from the stored invoice for April 2024, to check each field it
    // carries without going through the sheet.
    const Record seed = ServiceRecordController::paymentSeedForInvoice(*storedVoucher(invoice.objectForKey("vouKey")), 2024, 4);
    EXPECT_EQ(seed.objectForKey("vouJournalType").text(), "PA");
    EXPECT_EQ(seed.objectForKey("vouYear").toInteger(), 2024);
    EXPECT_EQ(seed.objectForKey("vouMonth").toInteger(), 4);
    EXPECT_EQ(seed.objectForKey("vouCostCentre1").text(), "SHOP");
    EXPECT_EQ(seed.objectForKey("vouArapCode").text(), "1100");
    EXPECT_EQ(seed.objectForKey("vouCurrencyCode").text(), "USD");
    const Record named = seed.objectForKey("invoiceDetails").record();
    EXPECT_EQ(named.objectForKey("vouKey").text(), invoice.objectForKey("vouKey").text());
    EXPECT_EQ(named.objectForKey("vouJournalType").text(), "AR");
}

// A year that is not four digits never reaches the book: the sheet says so,
// beeps and stays, and no statement runs.
TEST_P(ServiceRecordWindow, TheNewPaymentSheetRefusesAMalformedYear)
{
    const Record invoice = storedInvoice("AP", Record{{"vouAmt", d("-100")}}, {"5000 100 0", "2000 0 100"});
    ServiceRecordController* editor = reopen(invoice);
    ASSERT_TRUE(editor);
    // Every modeller the book hands out during the loop is kept, so the statements each one ran
    // can be counted afterwards.
    std::vector<std::shared_ptr<RVDataModeller>> made;
    OpenBook::setDataModellerProvider([this, &made] {
        made.push_back(book_->newModeller());
        return made.back();
    });
    // Each year is anything but four plain digits: too short, empty, with a letter, signed, in
    // exponent form or with a quote.
    for (const char* year : {"24", "", "2O24", "-202", "1e3", "20'4"}) {
        SCOPED_TRACE(year);
        editor->createPayment();
        control(editor, "paymentSheetYear")->setText(QString::fromLatin1(year));
        platform::BeepRecorder beeps;
        click(editor, "btnPaymentSheetOK");
        EXPECT_EQ(control<QLabel>(editor, "paymentSheetMessage")->text(), "Please enter a valid year and month.");
        EXPECT_EQ(beeps.count(), 1);
        EXPECT_EQ(platform::Sheet::attachedSheet(editor->window()), editor->paymentPeriodSheet());
        // The sheet is closed so the next round opens it fresh.
        editor->closePaymentSheet();
    }
    quint64 statements = 0;
    for (const std::shared_ptr<RVDataModeller>& modeller : made)
        statements += modeller->textsRun();
    // No modeller ran a statement, so the year was refused before reaching the book.
    EXPECT_EQ(statements, 0u);
    // The provider goes back to handing out the book's modellers directly, without collecting
    // them.
    OpenBook::setDataModellerProvider([book = book_.get()] { return book->newModeller(); });
}

// Every test of the fixture runs once for each database type the test book lists, named by that
// type.
INSTANTIATE_TEST_SUITE_P(BackEnds, ServiceRecordWindow, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
