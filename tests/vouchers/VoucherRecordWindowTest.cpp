/*
 * Tests the voucher editor window by driving its controls. It covers the title, the validation
 * codes, which buttons are enabled, the save and reopen round trip, the delete and unsaved-changes
 * sheets, reuse of one window per voucher, locking by closed months, failed writes and mouse-wheel
 * input. The VoucherRecordWindow fixture builds on VoucherWindow helpers such as openNew,
 * typeInto, addLine, click, settle, sheetOf and answerSheet. Tests change the book directly,
 * through book_, or through UtilityJobs, then call settle() before reading the window. Each TEST_P
 * runs once for every database type from TestBook::databaseTypes().
 */
#include "VoucherWindow.h"

#include "book/RecordKey.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "vouchers/UtilityJobs.h"

using quor::test::TestBook;

namespace {

// The title comes from the journal type, the voucher type and the reference number. An empty
// reference gives the "New … for the Period" form with vouYearMonth. In journal PA the type picks
// Receipt for R and Payment for P. Type G in PA picks no name at all, which leaves only the
// leading space before the reference. An unknown journal such as XX leaves an empty name between
// the two spaces.
TEST(VoucherWindowTitle, NamesTheJournalAndTheReferenceOrThePeriod)
{
    const struct {
        const char* journal;
        const char* type;
        const char* refNo;
        const char* title;
    } cases[] = {
        {"GE", "G", "G2403/0001", "General Voucher G2403/0001"},
        {"GE", "G", "", "New General Voucher for the Period 202403"},
        {"CP", "P", "P2403/0002", "Cash Disbursement P2403/0002"},
        {"CR", "R", "", "New Cash Receipt for the Period 202403"},
        {"AP", "J", "J2403/0001", "Payable J2403/0001"},
        {"AR", "J", "", "New Receivable for the Period 202403"},
        {"PA", "R", "", "New Payment/Receipt for the Period 202403"},
        {"PA", "R", "R2403/0003", "Receipt R2403/0003"},
        {"PA", "P", "P2403/0004", "Payment P2403/0004"},
        {"PA", "G", "G2403/0005", " G2403/0005"},
        {"XX", "G", "", "New  for the Period 202403"},
    };
    for (const auto& c : cases) {
        const Record voucher{{"vouJournalType", c.journal}, {"vouType", c.type}, {"vouRefNo", c.refNo},
                             {"vouYearMonth", "202403"}};
        // Streaming the journal and reference makes a failing row name itself.
        EXPECT_EQ(VoucherRecordController::windowTitleForRootObject(voucher), c.title) << c.journal << c.refNo;
    }
}

// Adds helpers for a balanced new voucher, reading fields of rows that may be absent, and closing
// a month as a given user.
class VoucherRecordWindow : public VoucherWindow {
protected:
    // A new March voucher dated 15 Mar 2024 with balanced lines of 100.
    VoucherRecordController* openBalancedNew()
    {
        VoucherRecordController* editor = openNew();
        typeInto(editor, "vouTransDay", "15");
        // Equal debit and credit make the totals balance, and row 1 is the credit line that the
        // validation test edits later.
        addLine(editor, "5000", "Expenses", "100", "0");
        addLine(editor, "4000", "Sales", "0", "100");
        return editor;
    }
    QString text(const std::optional<Record>& row, const char* key)
    {
        // A missing row yields "<gone>", so a deleted voucher fails the comparison with a readable
        // value instead of dereferencing an empty optional.
        return row ? row->objectForKey(QString::fromLatin1(key)).toString() : QStringLiteral("<gone>");
    }
    void closeMonth(int year, int month)
    {
        QString error;
        // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // after the failure is recorded.
        ASSERT_TRUE(UtilityJobs::closeAccountForYear(year, month, QStringLiteral("alice"), &error))
            << error.toStdString();
        // Lets open windows take in the close before the caller inspects them.
        settle();
    }
};

// The date parts, the period, the rate and the totals, each refused with its
// message and a beep; the first failure decides.
TEST_P(VoucherRecordWindow, ValidatesTheDateThePeriodTheRateAndTheTotals)
{
    // The code names the first check that fails. 0 is valid, 3 is an empty or zero day, 4 an empty
    // month and 5 an empty year. 6 is an impossible date, such as 31 Apr, 30 Feb 2024 or an
    // unknown month name. 7 is a date outside the voucher's month, 14 a zero or empty rate, and 8
    // unequal totals, such as debit 100 against credit 99.99.
    const struct {
        const char* day;
        const char* month;
        const char* year;
        const char* rate;
        const char* credit;
        int code;
        const char* message;
    } cases[] = {
        {"15", "Mar", "2024", "1.00", "100", 0, ""},
        {"", "Mar", "2024", "1.00", "100", 3, "Please enter a valid transaction date."},
        {"0", "Mar", "2024", "1.00", "100", 3, "Please enter a valid transaction date."},
        {"15", "", "2024", "1.00", "100", 4, "Please enter a valid transaction date."},
        {"15", "Mar", "", "1.00", "100", 5, "Please enter a valid transaction date."},
        {"31", "Apr", "2024", "1.00", "100", 6, "Please enter a valid transaction date."},
        {"30", "Feb", "2024", "1.00", "100", 6, "Please enter a valid transaction date."},
        {"15", "Mrz", "2024", "1.00", "100", 6, "Please enter a valid transaction date."},
        {"15", "Feb", "2024", "1.00", "100", 7, "Please enter only vouchers for Mar 2024."},
        {"15", "Mar", "2023", "1.00", "100", 7, "Please enter only vouchers for Mar 2024."},
        {"15", "Mar", "2024", "0", "100", 14, "Please enter the Exchange Rate."},
        {"15", "Mar", "2024", "", "100", 14, "Please enter the Exchange Rate."},
        {"15", "Mar", "2024", "1.00", "99.99", 8, "Total Debit amount is not equal to Total Credit amount."},
    };
    // One editor serves every case; each iteration rewrites the day, month, year, rate and credit,
    // so no case depends on the one before it.
    VoucherRecordController* editor = openBalancedNew();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.month + " " + c.year + " rate " + c.rate);
        typeInto(editor, "vouTransDay", c.day);
        typeInto(editor, "vouTransMonth", c.month);
        typeInto(editor, "vouTransYear", c.year);
        typeInto(editor, "vouExchangeRate", c.rate);
        editCell(editor, 1, "vouCredit", c.credit);
        // Created inside the loop, so it counts only the beeps of this case's validation.
        platform::BeepRecorder beeps;
        EXPECT_EQ(editor->validateVoucher(), c.code);
        EXPECT_EQ(message(editor), c.message);
        EXPECT_EQ(beeps.count(), c.code == 0 ? 0 : 1);
        // Clears the label, so a valid case that expects an empty message is not passed or failed
        // by the previous case's text.
        control<QLabel>(editor, "message")->clear();
    }
}

// Save needs an open month, equal totals and an account on every line;
// Delete and Print are offered only while Save is not, and only once stored.
TEST_P(VoucherRecordWindow, EnablesSaveDeleteAndPrintByTheVoucherState)
{
    // Each line is "account debit credit", with lines separated by '|'; "-" adds an empty detail
    // row that has no account. A debit of 0.004 against a credit of 0 still counts as unequal. A
    // stored voucher enables Save only after an edit that leaves it balanced with accounts on
    // every line.
    const struct {
        bool stored;
        const char* lines;
        bool save;
        bool deleteAndPrint;
    } cases[] = {
        {false, "", true, false},
        {false, "5000 100 0|4000 0 100", true, false},
        {false, "5000 100 0|4000 0 90", false, false},
        {true, "5000 100 0|4000 0 90", false, true},
        {true, "5000 100 0|- 0 0|4000 0 100", false, true},
        {true, "5000 0.004 0|4000 0 0", false, true},
        {true, "5000 100 0|4000 0 100", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? "stored: " : "new: ") + c.lines);
        // Stored cases start from a stored voucher with no lines; new cases start from a fresh
        // editor.
        VoucherRecordController* editor =
            c.stored ? VoucherRecordController::showVoucherRecordWindow(addStoredVoucher({}))
                     : openNew();
        ASSERT_TRUE(editor);
        for (const QString& line : QString::fromLatin1(c.lines).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts[0] == "-")
                editor->voucherDetailsController()->addDetail();
            else
                addLine(editor, parts[0], parts[0], parts[1], parts[2]);
        }
        // Lines are added without going through a field, so this call makes the window re-evaluate
        // its buttons.
        editor->fieldDidChange(nullptr);
        EXPECT_EQ(enabled(editor, "btnSave"), c.save);
        EXPECT_EQ(enabled(editor, "btnDelete"), c.deleteAndPrint);
        EXPECT_EQ(enabled(editor, "btnPrint"), c.deleteAndPrint);
        // Each case gets its own window, so button states never carry over.
        delete editor;
    }
}

TEST_P(VoucherRecordWindow, EntersSavesReopensAndSavesAgain)
{
    VoucherRecordController* editor = openBalancedNew();
    typeInto(editor, "vouDescription", "Rent for March");
    ASSERT_TRUE(enabled(editor, "btnSave"));
    // Clears earlier notifications, so the list checked below holds only those of this save.
    forgetHeard();
    click(editor, "btnSave");
    settle();
    // A successful save closes the window.
    ASSERT_FALSE(isOpen(editor));
    const Array rows = book_->lookup(QStringLiteral("SELECT * FROM act_vouchers"));
    ASSERT_EQ(rows.count(), 1);
    const Record stored = rows.recordAt(0);
    // The first G voucher of March 2024 takes running number 1.
    EXPECT_EQ(text(stored, "vouRefNo"), "G2403/0001");
    EXPECT_EQ(text(stored, "vouDescription"), "Rent for March");
    EXPECT_EQ(text(stored, "vouStatus"), "Created");
    EXPECT_EQ(text(stored, "vouIdCreate"), "alice");
    // Each entry is "sequence:account:debit:credit".
    EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), QStringList({"0:5000:100:0", "1:4000:0:100"}));
    EXPECT_EQ(heardNames(), QStringList({"VoucherSaved", "VoucherDetailSaved", "PeriodSaved"}));

    // Opened from a thin row, it shows what the book holds.
    VoucherRecordController* again = VoucherRecordController::showVoucherRecordWindow(
        Record{{"vouKey", stored.objectForKey("vouKey")}, {"vouJournalType", "GE"}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title(), "General Voucher G2403/0001");
    EXPECT_EQ(control(again, "vouDescription")->text(), "Rent for March");
    EXPECT_EQ(control(again, "vouTransDay")->text(), "15");
    EXPECT_EQ(control(again, "vouTransMonth")->text(), "Mar");
    EXPECT_EQ(control(again, "vouStatus")->text(), "Created");
    EXPECT_EQ(control(again, "ttlDebit")->text(), "100.00");
    // Unchanged after reopening, so Save stays off while Delete is offered.
    EXPECT_FALSE(enabled(again, "btnSave"));
    EXPECT_TRUE(enabled(again, "btnDelete"));

    // Ending an edit that changed nothing leaves Save off.
    typeInto(again, "vouDescription", "Rent for March");
    EXPECT_FALSE(enabled(again, "btnSave"));
    typeInto(again, "vouDescription", "Rent for March, paid");
    ASSERT_TRUE(enabled(again, "btnSave"));
    click(again, "btnSave");
    // The re-save closes the window as the first save did.
    ASSERT_FALSE(isOpen(again));
    const std::optional<Record> resaved = storedVoucher(stored.objectForKey("vouKey"));
    EXPECT_EQ(text(resaved, "vouRefNo"), "G2403/0001");
    // A re-save turns the status from Created to Modified.
    EXPECT_EQ(text(resaved, "vouStatus"), "Modified");
    EXPECT_EQ(text(resaved, "vouDescription"), "Rent for March, paid");
    EXPECT_EQ(text(resaved, "vouIdUpdate"), "alice");
    // The creation stamp keeps its time of day.
    EXPECT_EQ(resaved->objectForKey("vouDateCreate"), stored.objectForKey("vouDateCreate"));
    // Lines saved again unchanged keep their sequence numbers and amounts.
    EXPECT_EQ(storedLines(stored.objectForKey("vouKey")), QStringList({"0:5000:100:0", "1:4000:0:100"}));
}

TEST_P(VoucherRecordWindow, DeletesThroughItsSheetAndAsksBeforeClosingWithChanges)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    click(editor, "btnDelete");
    ASSERT_TRUE(sheetOf(editor->window()));
    EXPECT_EQ(sheetOf(editor->window())->informativeText(), "Are you sure you want to delete this record?");
    // Cancel leaves both the stored voucher and the window as they were.
    answerSheet(editor->window(), "Cancel");
    EXPECT_TRUE(storedVoucher(voucher.objectForKey("vouKey")));
    EXPECT_TRUE(isOpen(editor));

    // The text is changed and then restored, yet closing below still asks to save; restoring the
    // text does not clear the changed state.
    typeInto(editor, "vouDescription", "changed");
    typeInto(editor, "vouDescription", "");
    editor->close();
    settle();
    // With changes pending, close() keeps the window and puts up a sheet instead.
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(sheetOf(editor->window())->text(), "Do you want to save the changes made?");
    answerSheet(editor->window(), "Cancel");
    EXPECT_TRUE(isOpen(editor));
    editor->close();
    settle();
    // Don't Save closes the window without writing anything.
    answerSheet(editor->window(), "Don't Save");
    EXPECT_FALSE(isOpen(editor));

    editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    click(editor, "btnDelete");
    answerSheet(editor->window(), "Delete");
    EXPECT_FALSE(isOpen(editor));
    EXPECT_FALSE(storedVoucher(voucher.objectForKey("vouKey")));
    // Deleting the voucher also removes its detail lines.
    EXPECT_EQ(count("act_v_details"), 0);
}

// One window per voucher, found by its key from a full row or a thin one;
// a voucher that is gone is reported.
TEST_P(VoucherRecordWindow, TheOpenerBringsTheOneWindowOfAVoucherForward)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* first = VoucherRecordController::showVoucherRecordWindow(voucher);
    ASSERT_TRUE(first);
    // Empty lists mean every outlet and action of the window is connected.
    EXPECT_EQ(first->missingOutlets(), QStringList());
    EXPECT_EQ(first->missingActions(), QStringList());
    // A second window, for a new voucher, gives the registry two entries.
    openNew();
    EXPECT_EQ(VoucherRecordController::showVoucherRecordWindow(voucher), first);
    EXPECT_EQ(VoucherRecordController::showVoucherRecordWindow(Record{{"vouKey", voucher.objectForKey("vouKey")}}),
              first);
    // The existing window is brought to the front of the registry rather than a new one opened.
    EXPECT_EQ(platform::WindowRegistry::windows().first(), first);
    EXPECT_EQ(platform::WindowRegistry::windows().size(), 2);

    // Records each alert and answers it with its first button.
    platform::TestResponder<platform::Alert> alerts({platform::Alert::FirstButton});
    // No stored voucher has this key, so the opener reports the voucher as gone and returns null.
    EXPECT_EQ(VoucherRecordController::showVoucherRecordWindow(
                  Record{{"vouKey", "20240101/00:00:00/0000000"}, {"vouJournalType", "GE"}}),
              nullptr);
    ASSERT_EQ(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown()[0].messageText, "The voucher could not be opened.");
    EXPECT_EQ(alerts.shown()[0].informativeText, "The voucher is no longer in the book. It may have been deleted.");
}

// A journal type without an editor of its own opens in the general editor.
TEST_P(VoucherRecordWindow, AVoucherOfAnotherJournalOpensInTheGeneralEditor)
{
    // KE has no editor of its own.
    const Record other = book_->addVoucher("KE", QDate(2024, 3, 10), Record{{"vouDescription", "Carried"}});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(other);
    ASSERT_TRUE(editor);
    // The exact class name rules out a subclass editor.
    EXPECT_STREQ(editor->metaObject()->className(), "VoucherRecordController");
    EXPECT_EQ(editor->windowNibName(), "VoucherRecord");
    EXPECT_EQ(editor->rootObject().objectForKey("vouDescription").toString(), "Carried");
}

// The key of a voucher saved today (33 characters) is read whole in every
// editor, not just its tail.
TEST_P(VoucherRecordWindow, EveryEditorShowsTheWholeKey)
{
    // The key is built from a date and time; its length is checked first, so a shorter key cannot
    // pass the width check by accident.
    const QString key = RecordKey::newKey(QDateTime(QDate(2024, 3, 10), QTime(23, 59, 58)));
    ASSERT_EQ(key.size(), 33);
    for (const char* journal : {"GE", "CP", "CR", "AP", "AR", "PA"}) {
        const Record stored = book_->addVoucher(QString::fromLatin1(journal), QDate(2024, 3, 10), Record{{"vouKey", key}});
        VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored);
        ASSERT_TRUE(editor) << journal;
        settle();
        QLineEdit* field = control(editor, "vouKey");
        ASSERT_EQ(field->text(), key) << journal;
        // A frameless line edit keeps two pixels of margin on each side.
        EXPECT_GE(field->contentsRect().width(), field->fontMetrics().horizontalAdvance(key) + 4) << journal;
        editor->close();
        settle();
        // Every journal reuses the same key, so the rows are cleared before the next voucher is
        // added.
        book_->execute(QStringLiteral("DELETE FROM act_vouchers"));
    }
}

TEST_P(VoucherRecordWindow, LocksWhileTheMonthIsClosed)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    VoucherRecordController* fresh = openNew();
    EXPECT_FALSE(editor->periodIsClosed());

    closeMonth(2024, 3);
    // A closed month makes the window read-only and disables Save, Delete and Add Detail. Print
    // and Show Original stay enabled.
    EXPECT_TRUE(editor->periodIsClosed());
    EXPECT_EQ(control(editor, "vouStatus")->text(), "Closed");
    EXPECT_TRUE(control(editor, "vouDescription")->isReadOnly());
    EXPECT_FALSE(enabled(editor, "btnSave"));
    EXPECT_FALSE(enabled(editor, "btnDelete"));
    EXPECT_FALSE(enabled(editor, "btnAddDetail"));
    EXPECT_TRUE(enabled(editor, "btnPrint"));
    EXPECT_TRUE(enabled(editor, "btnShowOriginal"));
    // The new voucher keeps its Created status text but is still treated as closed for March.
    EXPECT_EQ(control(fresh, "vouStatus")->text(), "Created");
    EXPECT_TRUE(fresh->periodIsClosed());

    QString error;
    ASSERT_TRUE(UtilityJobs::reOpenAccountForYear(2024, 3, QStringLiteral("alice"), &error));
    settle();
    EXPECT_FALSE(editor->periodIsClosed());
    // Reopening sets the status to ReOpened and unlocks the fields and Save.
    EXPECT_EQ(control(editor, "vouStatus")->text(), "ReOpened");
    EXPECT_FALSE(control(editor, "vouDescription")->isReadOnly());
    EXPECT_TRUE(enabled(editor, "btnSave"));

    // Opened in a closed month, it is locked from the start.
    closeMonth(2024, 3);
    // The old window is deleted, so the opener builds a new one instead of returning it.
    delete editor;
    editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    EXPECT_TRUE(editor->periodIsClosed());
    EXPECT_FALSE(enabled(editor, "btnDelete"));
    EXPECT_TRUE(control(editor, "vouTransDay")->isReadOnly());
}

// Closing March prepares April with an empty status, which an April voucher
// does not take.
TEST_P(VoucherRecordWindow, TheNextMonthsEmptyStatusChangesNothing)
{
    const Record voucher = book_->addVoucher(QStringLiteral("GE"), QDate(2024, 4, 10));
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    closeMonth(2024, 3);
    // The close writes an April log row with an empty status.
    EXPECT_EQ(text(book_->lookup("SELECT * FROM act_log WHERE `logMonth` = 4").recordAt(0), "logStatus"), "");
    EXPECT_EQ(control(editor, "vouStatus")->text(), "Created");
    // The April voucher's own record is unchanged, not just the label.
    EXPECT_EQ(text(editor->rootObject(), "vouStatus"), "Created");
    EXPECT_FALSE(editor->periodIsClosed());
    EXPECT_TRUE(enabled(editor, "btnDelete"));
}

TEST_P(VoucherRecordWindow, ARepeatingVoucherIsLockedByALaterClosedMonth)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    // Makes the voucher repeat monthly on itself, so a month after March can lock it.
    book_->execute(QStringLiteral("UPDATE act_vouchers SET `vouRepeatKey` = `vouKey`, "
                                  "`vouRepeatRules` = 'Freq=Monthly;Interval=1;Position=0'"));
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    // The frequency is read from the Freq part of the rules.
    EXPECT_EQ(editor->repeatFrequency(), "Monthly");
    EXPECT_FALSE(editor->periodIsClosed());
    closeMonth(2024, 5);
    // Closing May locks a March voucher only because it repeats.
    EXPECT_TRUE(editor->periodIsClosed());
    EXPECT_FALSE(enabled(editor, "btnDelete"));
}

// The write fails in the book: the window stays with the input, the reason
// is shown, and the book is as it was.
TEST_P(VoucherRecordWindow, AFailedSaveOrDeleteKeepsTheWindowAndItsInput)
{
    const Record voucher = addStoredVoucher({"5000 80 0", "4000 0 80"});
    // Any insert into act_v_details fails with "lines refused", so the save fails after its header
    // change.
    addRefusingTrigger(QStringLiteral("refuse_lines"), QStringLiteral("INSERT"), QStringLiteral("act_v_details"),
                       QString(), QStringLiteral("lines refused"));
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(voucher);
    typeInto(editor, "vouDescription", "Edited");
    forgetHeard();

    click(editor, "btnSave");
    ASSERT_TRUE(isOpen(editor));
    ASSERT_TRUE(sheetOf(editor->window()));
    EXPECT_EQ(sheetOf(editor->window())->text(), "The voucher was not saved.");
    EXPECT_TRUE(sheetOf(editor->window())->informativeText().contains("lines refused"));
    answerSheet(editor->window(), "OK");
    EXPECT_EQ(control(editor, "vouDescription")->text(), "Edited");
    // The header edit is undone along with the failed lines.
    EXPECT_EQ(text(storedVoucher(voucher.objectForKey("vouKey")), "vouDescription"), "");
    EXPECT_EQ(storedLines(voucher.objectForKey("vouKey")), QStringList({"0:5000:80:0", "1:4000:0:80"}));

    addRefusingTrigger(QStringLiteral("refuse_delete"), QStringLiteral("DELETE"), QStringLiteral("act_v_details"),
                       QString(), QStringLiteral("delete refused"));
    // Calls the delete directly, without the confirmation sheet.
    editor->performDeleteVoucher();
    settle();
    ASSERT_TRUE(isOpen(editor));
    EXPECT_TRUE(sheetOf(editor->window())->informativeText().contains("delete refused"));
    answerSheet(editor->window(), "OK");
    EXPECT_TRUE(storedVoucher(voucher.objectForKey("vouKey")));
    // Neither failed write announces anything.
    EXPECT_EQ(heardNames(), QStringList());
}

// The month was closed after the window opened (and no notice reached it):
// the save refuses and the window locks.
TEST_P(VoucherRecordWindow, AMonthClosedAfterOpeningRefusesTheSave)
{
    VoucherRecordController* editor = openBalancedNew();
    // The closed row is written straight into act_log, so the open window gets no notice of it.
    book_->execute(QStringLiteral("INSERT INTO act_log (`logYear`, `logMonth`, `logStatus`) VALUES (2024, 3, 'Closed')"));
    click(editor, "btnSave");
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(sheetOf(editor->window())->informativeText(), "The accounts are closed for this period.");
    answerSheet(editor->window(), "OK");
    EXPECT_TRUE(editor->periodIsClosed());
    EXPECT_FALSE(enabled(editor, "btnSave"));
    // Nothing is written for the refused voucher.
    EXPECT_EQ(count("act_vouchers"), 0);
}

// Scrolling a voucher with the mouse wheel over its pop-ups changes none of
// them while the keyboard is in another field: the currency stays, and no
// Repeat sheet comes up.
TEST_P(VoucherRecordWindow, TheWheelOverAPopUpWithoutTheKeyboardChangesNothing)
{
    // Three currencies give the pop-up something to move to.
    launcher_->book().setCurrencyArray({"USD", "EUR", "GBP"});
    VoucherRecordController* editor = openNew();
    QWidget* window = editor->window();
    window->activateWindow();
    // Puts the keyboard focus in another field before the wheel events.
    control(editor, "vouDescription")->setFocus();
    settle();
    auto* currency = control<QComboBox>(editor, "vouCurrencyCode");
    auto* repeat = control<QComboBox>(editor, "vouRepeatFreqMenu");
    ASSERT_EQ(currency->count(), 3);
    const QString currencyShown = currency->currentText();
    const QString repeatShown = repeat->currentText();
    for (QWidget* popUp : {static_cast<QWidget*>(currency), static_cast<QWidget*>(repeat)}) {
        SCOPED_TRACE(popUp->objectName().toStdString());
        // Turns the wheel both ways, so a pop-up that reacts changes in at least one direction.
        for (const int notches : {-1, 1, -1})
            useractions::wheel(window, popUp->mapTo(window, popUp->rect().center()), notches);
    }
    EXPECT_EQ(currency->currentText(), currencyShown);
    EXPECT_EQ(repeat->currentText(), repeatShown);
    const auto* panel = window->findChild<QWidget*>("repeatPanel");
    // The panel may never have been created; either way it must not be showing.
    EXPECT_TRUE(!panel || !panel->isVisible());
    EXPECT_TRUE(control(editor, "vouDescription")->hasFocus());
    // The wheel events count as no change to the voucher.
    EXPECT_FALSE(enabled(editor, "btnSave"));
}

// Runs every test once per database type, named by databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, VoucherRecordWindow, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
