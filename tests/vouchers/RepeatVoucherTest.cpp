/*
 * Drives the voucher editor as a user would. It opens the repeat panel through the frequency menu,
 * fills in and accepts a rule, saves, and reads act_vouchers back to check each row's date,
 * reference number and repeat key. The fixture helpers always follow the same order: open the
 * panel, set the frequency, interval, count and last-day box, click OK, then save. Every test runs
 * once for each database type, through INSTANTIATE_TEST_SUITE_P.
 */
#include "VoucherWindow.h"

#include "support/FixedTimeZone.h"
#include "vouchers/UtilityJobs.h"

#include <QCheckBox>
#include <QListWidget>

using quor::test::TestBook;

namespace {

class RepeatVoucher : public VoucherWindow {
protected:
    // The panel is looked up by object name in the editor's window. The result is null if no such
    // child exists.
    static QWidget* panel(VoucherRecordController* editor) { return editor->window()->findChild<QWidget*>("repeatPanel"); }

    // Chooses "Edit..." in the frequency menu, as the user does.
    static void openPanel(VoucherRecordController* editor)
    {
        auto* menu = control<QComboBox>(editor, "vouRepeatFreqMenu");
        // The last menu entry is "Edit...". showRepeatVoucherPanel is then called directly, as
        // that choice would call it.
        menu->setCurrentIndex(menu->count() - 1);
        editor->showRepeatVoucherPanel();
        settle();
    }

    // Fills the panel and clicks OK.
    static void acceptRule(VoucherRecordController* editor, const char* frequency, const QString& interval,
                           const QString& count, bool lastDay = false)
    {
        openPanel(editor);
        QWidget* sheet = panel(editor);
        auto* menu = sheet->findChild<QComboBox*>("repeatFreqMenu");
        // Items carry the frequency name as their data. setCurrentIndex does not emit activated,
        // so the signal is emitted by hand to run the panel's reaction to a user choice.
        menu->setCurrentIndex(menu->findData(QString::fromLatin1(frequency)));
        emit menu->activated(menu->currentIndex());
        sheet->findChild<QLineEdit*>("repeatIntervalField")->setText(interval);
        sheet->findChild<QLineEdit*>("repeatCountField")->setText(count);
        sheet->findChild<QCheckBox*>("repeatLastDayCheckbox")->setChecked(lastDay);
        sheet->findChild<QPushButton*>("btnRepeatOKButton")->click();
        settle();
    }

    // The vouchers of the book as "date refNo repeat-key-is-head's", oldest first.
    QStringList series(const Value& headKey)
    {
        QStringList rows;
        // Each label is chosen in order. "head" means the row's repeat key equals the head's key;
        // the head itself lands here, since its key is its own. "none" means the repeat key is
        // empty. "own" means the row heads a series of its own. "other" means it points to some
        // other head.
        for (const Value& row : book_->lookup("SELECT * FROM act_vouchers ORDER BY `vouTransDate`")) {
            const Record voucher = row.record();
            rows.append(QStringLiteral("%1 %2 %3")
                            .arg(voucher.objectForKey("vouTransDate").date().toLocalTime().date().toString(Qt::ISODate),
                                 voucher.objectForKey("vouRefNo").toString(),
                                 voucher.objectForKey("vouRepeatKey") == headKey ? "head"
                                 : voucher.objectForKey("vouRepeatKey").toString().isEmpty()
                                     ? "none"
                                     : voucher.objectForKey("vouRepeatKey") == voucher.objectForKey("vouKey")
                                         ? "own"
                                         : "other"));
        }
        return rows;
    }

    // A January voucher (dated the 31st) saved with a monthly rule of `count`.
    Value saveMonthlySeries(int count)
    {
        // openNew dates the voucher on the month's last day, here 2024-01-31, so a monthly rule at
        // position 0 skips the months without a 31st.
        VoucherRecordController* editor = openNew(2024, 1);
        addLine(editor, "5000", "Expenses", "50", "0");
        addLine(editor, "4000", "Sales", "0", "50");
        acceptRule(editor, "Monthly", "1", QString::number(count));
        // The key is read before saving, because a successful save closes the editor.
        const Value key = editor->rootObject().objectForKey("vouKey");
        click(editor, "btnSave");
        EXPECT_FALSE(isOpen(editor));
        return key;
    }

    VoucherRecordController* openByDate(const char* isoDate)
    {
        // Vouchers are matched on the local day and the first match is opened. With no match, the
        // test fails and gets nullptr.
        for (const Value& row : book_->lookup("SELECT * FROM act_vouchers"))
            if (row.record().objectForKey("vouTransDate").date().toLocalTime().date() ==
                QDate::fromString(isoDate, Qt::ISODate))
                return VoucherRecordController::showVoucherRecordWindow(row.record());
        ADD_FAILURE() << "no voucher of " << isoDate;
        return nullptr;
    }
};

TEST_P(RepeatVoucher, ANewVoucherSavedWithARuleWritesItsOccurrencesEachNumberedInItsMonth)
{
    forgetHeard();
    const Value head = saveMonthlySeries(4);
    // From 2024-01-31 the series skips February, April and June. Each member is numbered 0001
    // because numbering is per type and month.
    EXPECT_EQ(series(head), QStringList({"2024-01-31 G2401/0001 head", "2024-03-31 G2403/0001 head",
                                         "2024-05-31 G2405/0001 head", "2024-07-31 G2407/0001 head"}));
    const Array rules = book_->lookup("SELECT DISTINCT `vouRepeatRules` FROM act_vouchers");
    ASSERT_EQ(rules.count(), 1);
    // All four rows store the same rule text, which holds frequency, interval and position but no
    // count.
    EXPECT_EQ(rules.recordAt(0).objectForKey("vouRepeatRules").toString(), "Freq=Monthly;Interval=1;Position=0");
    // 4 vouchers × 2 lines = 8 detail rows.
    EXPECT_EQ(count("act_v_details"), 8);
    QStringList expected;
    for (int voucher = 0; voucher < 4; ++voucher)
        expected << "VoucherSaved" << "VoucherDetailSaved" << "PeriodSaved";
    EXPECT_EQ(heardNames(), expected);
    // Each voucher gives three notices in order, so index 4 is the March voucher's
    // VoucherDetailSaved.
    EXPECT_EQ(periodText(heard()[4].object), "202403 5000,4000");
}

TEST_P(RepeatVoucher, AStoredMemberSavedAgainHeadsANewSeriesFromItsDate)
{
    const Value head = saveMonthlySeries(4);
    VoucherRecordController* member = openByDate("2024-03-31");
    // The member reports Count 4, the size of the whole series, and shows the button that opens
    // the head.
    EXPECT_EQ(member->repeatRules().objectForKey("Count").toInteger(), 4);
    EXPECT_EQ(member->repeatFrequency(), "Monthly");
    EXPECT_TRUE(control<QPushButton>(member, "btnShowOriginal")->isVisibleTo(member->window()));

    // Without the panel: as many as its later members.
    typeInto(member, "vouDescription", "From March on");
    click(member, "btnSave");
    // Saving a series member asks first. "Don't Save" leaves the editor open and writes nothing.
    EXPECT_EQ(sheetOf(member->window())->text(), "Confirm Save?");
    answerSheet(member->window(), "Don't Save");
    EXPECT_TRUE(isOpen(member));
    click(member, "btnSave");
    answerSheet(member->window(), "Save");
    EXPECT_FALSE(isOpen(member));
    QStringList rows = series(head);
    // The members it replaced went first, so the new ones take their numbers.
    EXPECT_EQ(rows, QStringList({"2024-01-31 G2401/0001 head", "2024-03-31 G2403/0001 own",
                                 "2024-05-31 G2405/0001 other", "2024-07-31 G2407/0001 other"}));

    // With the panel accepted: Count - 1 after it.
    member = openByDate("2024-05-31");
    // March now heads March, May and July, so May reports Count 3.
    EXPECT_EQ(member->repeatRules().objectForKey("Count").toInteger(), 3);
    acceptRule(member, "Monthly", "2", "3");
    click(member, "btnSave");
    answerSheet(member->window(), "Save");
    rows = series(head);
    // Monthly by 2 from May 31 gives July 31. It then finds no September 31 and lands on October
    // 31. rows.mid(2) skips January and March, which this save leaves alone.
    EXPECT_EQ(rows.mid(2), QStringList({"2024-05-31 G2405/0001 own", "2024-07-31 G2407/0001 other",
                                        "2024-10-31 G2410/0001 other"}));
}

TEST_P(RepeatVoucher, FrequencyNoneTakesAMemberOutOfItsSeriesWithoutLaterMembers)
{
    const Value head = saveMonthlySeries(4);
    VoucherRecordController* member = openByDate("2024-03-31");
    // Frequency None detaches March and deletes May and July, while January keeps its head mark.
    acceptRule(member, "None", "1", "1");
    click(member, "btnSave");
    answerSheet(member->window(), "Save");
    EXPECT_EQ(series(head), QStringList({"2024-01-31 G2401/0001 head", "2024-03-31 G2403/0001 none"}));
}

TEST_P(RepeatVoucher, DeletingAMemberDeletesItsLaterMembers)
{
    const Value head = saveMonthlySeries(4);
    VoucherRecordController* member = openByDate("2024-05-31");
    click(member, "btnDelete");
    // Deleting a member asks with this text, and "Delete" removes May and July but keeps the
    // members before it.
    EXPECT_EQ(sheetOf(member->window())->informativeText(),
              "Are you sure you want to delete this record and all its future occurrences?");
    answerSheet(member->window(), "Delete");
    EXPECT_EQ(series(head), QStringList({"2024-01-31 G2401/0001 head", "2024-03-31 G2403/0001 head"}));

    VoucherRecordController* first = openByDate("2024-01-31");
    click(first, "btnDelete");
    answerSheet(first->window(), "Delete");
    // Deleting the head then removes every remaining row, details included.
    EXPECT_EQ(count("act_vouchers"), 0);
    EXPECT_EQ(count("act_v_details"), 0);
}

TEST_P(RepeatVoucher, OKIsOffWhileAMonthFromTheVouchersOwnOnIsClosed)
{
    VoucherRecordController* editor = openNew(2024, 2);
    openPanel(editor);
    EXPECT_TRUE(panel(editor)->findChild<QPushButton*>("btnRepeatOKButton")->isEnabled());
    // Closing the panel without OK sets the editor's frequency menu back to "None".
    editor->closeRepeatVoucherPanel();
    EXPECT_EQ(control<QComboBox>(editor, "vouRepeatFreqMenu")->currentText(), "None");
    QString error;
    // Closing the year through month 6 closes February, the voucher's own month, so OK must be off
    // when the panel opens again.
    ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 6, "alice", &error)) << error.toStdString();
    openPanel(editor);
    EXPECT_FALSE(panel(editor)->findChild<QPushButton*>("btnRepeatOKButton")->isEnabled());
}

TEST_P(RepeatVoucher, AMemberOpensTheHeadOfItsSeries)
{
    const Value head = saveMonthlySeries(3);
    VoucherRecordController* member = openByDate("2024-05-31");
    click(member, "btnShowOriginal");
    // The head window is looked up by its key rather than by which window is in front.
    VoucherRecordController* first = VoucherRecordController::windowForVoucherKey(head.toString());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), "General Voucher G2401/0001");
    // The head has no head of its own, so its button is hidden.
    EXPECT_FALSE(control<QPushButton>(first, "btnShowOriginal")->isVisibleTo(first->window()));
    click(member, "btnShowOriginal");
    // A second click reuses the open head window: only the member's and the head's windows exist.
    EXPECT_EQ(platform::WindowRegistry::windows().size(), 2);
}

// The panel refuses what is not a whole number of at least 1 (or too many
// occurrences) and stays with its message.
TEST_P(RepeatVoucher, ThePanelRefusesIntervalsAndCountsThatAreNotUsable)
{
    const struct {
        const char* interval;
        const char* count;
        const char* message;
    } cases[] = {
        {"0", "3", "The interval must be a whole number from 1 to 999."},
        {"-1", "3", "The interval must be a whole number from 1 to 999."},
        {"x", "3", "The interval must be a whole number from 1 to 999."},
        {"1.5", "3", "The interval must be a whole number from 1 to 999."},
        {"1", "0", "The count must be a whole number from 1 to 366."},
        {"1", "", "The count must be a whole number from 1 to 366."},
        {"1", "367", "The count must be a whole number from 1 to 366."},
    };
    VoucherRecordController* editor = openNew(2024, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.interval) + " / " + c.count);
        // BeepRecorder counts beeps only for the current case, so each refusal must beep exactly
        // once.
        platform::BeepRecorder beeps;
        acceptRule(editor, "Daily", c.interval, c.count);
        EXPECT_TRUE(panel(editor)->isVisible());
        EXPECT_EQ(panel(editor)->findChild<QLabel*>("repeatPanelMessage")->text(), c.message);
        EXPECT_EQ(beeps.count(), 1);
        // A refused rule leaves the editor's repeat fields unchanged.
        EXPECT_FALSE(editor->repeatFieldDidChange());
        // The panel is closed between cases, so acceptRule reopens it fresh from the menu.
        editor->closeRepeatVoucherPanel();
    }
}

// A series that would run past the last year a book can hold is refused in
// words while the panel is up; one that ends in time is written whole.
TEST_P(RepeatVoucher, ASeriesPastTheLastYearABookCanHoldIsRefusedInWords)
{
    VoucherRecordController* editor = openNew(2024, 3);
    addLine(editor, "5000", "Expenses", "50", "0");
    addLine(editor, "4000", "Sales", "0", "50");
    platform::BeepRecorder beeps;
    // 2024 + 9 × 999 = 11015.
    acceptRule(editor, "Yearly", "999", "10");
    EXPECT_TRUE(panel(editor)->isVisible());
    EXPECT_EQ(panel(editor)->findChild<QLabel*>("repeatPanelMessage")->text(),
              "The series would run past 9999, the last year a book can hold.");
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_FALSE(editor->repeatFieldDidChange());
    editor->closeRepeatVoucherPanel();

    // 2024 + 7 × 999 = 9017.
    acceptRule(editor, "Yearly", "999", "8");
    // Eight occurrences end in 9017, so OK is taken and the panel hides.
    EXPECT_FALSE(panel(editor)->isVisible());
    click(editor, "btnSave");
    EXPECT_FALSE(isOpen(editor));
    const Array last = book_->lookup("SELECT `vouYearMonth` FROM act_vouchers ORDER BY `vouYearMonth` DESC");
    ASSERT_EQ(last.count(), 8);
    // Sorted descending, the newest row comes first: March 9017, since 2024-03-31 plus years keeps
    // March.
    EXPECT_EQ(last.recordAt(0).objectForKey("vouYearMonth").toString(), "901703");
}

// The panel lists the dates the series will get, this voucher's first, as
// the rule is typed; they are the dates the save writes. A day a month
// lacks is passed over in plain sight.
TEST_P(RepeatVoucher, ThePanelListsTheDatesTheSeriesWillGetAsTheRuleIsTyped)
{
    const struct {
        int year;
        int month; // the voucher is dated the month's last day
        const char* frequency;
        const char* interval;
        const char* count;
        bool lastDay;
        QStringList dates;
    } cases[] = {
        {2024, 1, "Monthly", "1", "4", false, {"2024 Jan 31", "2024 Mar 31", "2024 May 31", "2024 Jul 31"}},
        {2024, 1, "Monthly", "1", "4", true, {"2024 Jan 31", "2024 Feb 29", "2024 Mar 31", "2024 Apr 30"}},
        {2024, 2, "Yearly", "1", "3", false, {"2024 Feb 29", "2025 Mar 29", "2026 Mar 29"}},
        {2024, 12, "Weekly", "2", "3", false, {"2024 Dec 31", "2025 Jan 14", "2025 Jan 28"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.frequency) + " from " + std::to_string(c.month) +
                     (c.lastDay ? " last day" : ""));
        // Both tables are emptied per case, so the rows written can be compared with the list
        // alone.
        book_->execute("DELETE FROM act_v_details");
        book_->execute("DELETE FROM act_vouchers");
        VoucherRecordController* editor = openNew(c.year, c.month);
        addLine(editor, "5000", "Expenses", "50", "0");
        addLine(editor, "4000", "Sales", "0", "50");
        openPanel(editor);
        QWidget* sheet = panel(editor);
        auto* menu = sheet->findChild<QComboBox*>("repeatFreqMenu");
        menu->setCurrentIndex(menu->findData(QString::fromLatin1(c.frequency)));
        emit menu->activated(menu->currentIndex());
        for (const auto& [field, text] :
             {std::pair{"repeatIntervalField", c.interval}, {"repeatCountField", c.count}}) {
            auto* edit = sheet->findChild<QLineEdit*>(field);
            edit->setFocus();
            edit->selectAll();
            // Real key clicks over a selected field let the panel react to typing, as the list is
            // shown to update while the rule is typed.
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        if (c.lastDay)
            QTest::mouseClick(sheet->findChild<QCheckBox*>("repeatLastDayCheckbox"), Qt::LeftButton);
        settle();
        const auto* list = sheet->findChild<QListWidget*>("repeatDatesList");
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->isVisible());
        QStringList shown;
        for (int row = 0; row < list->count(); ++row)
            shown.append(list->item(row)->text());
        EXPECT_EQ(shown, c.dates);
        // A usable rule shows no message next to its list.
        EXPECT_EQ(sheet->findChild<QLabel*>("repeatPanelMessage")->text(), QString());

        // Return in the count field accepts the panel, just as OK does.
        QTest::keyClick(sheet->findChild<QLineEdit*>("repeatCountField"), Qt::Key_Return);
        settle();
        ASSERT_FALSE(sheet->isVisible());
        click(editor, "btnSave");
        EXPECT_FALSE(isOpen(editor));
        QStringList written;
        for (const Value& row : book_->lookup("SELECT * FROM act_vouchers ORDER BY `vouTransDate`"))
            written.append(
                row.record().objectForKey("vouTransDate").date().toLocalTime().toString("yyyy MMM dd"));
        // The dates written are the ones the panel listed, in the same format.
        EXPECT_EQ(written, c.dates);
    }
}

// The series is one transaction: a refused occurrence leaves no head.
TEST_P(RepeatVoucher, AFailingOccurrenceLeavesTheBookAsItWas)
{
    // The trigger refuses any insert with month 5, which is the third occurrence (May) of a
    // monthly series from January 31.
    addRefusingTrigger("refuse_may", "INSERT", "act_vouchers", "NEW.`vouMonth` = 5", "May refused");
    VoucherRecordController* editor = openNew(2024, 1);
    addLine(editor, "5000", "Expenses", "50", "0");
    addLine(editor, "4000", "Sales", "0", "50");
    acceptRule(editor, "Monthly", "1", "4");
    // Notices are forgotten after the rule is set, so only those from the failing save are
    // counted.
    forgetHeard();
    click(editor, "btnSave");
    // A refused save keeps the editor open and shows the trigger's message.
    ASSERT_TRUE(isOpen(editor));
    EXPECT_TRUE(sheetOf(editor->window())->informativeText().contains("May refused"));
    EXPECT_EQ(count("act_vouchers"), 0);
    EXPECT_EQ(count("act_v_details"), 0);
    // No notice is sent for rows that were rolled back.
    EXPECT_EQ(heardNames(), QStringList());
}

// East of UTC the stored instant of a day falls on the day before in UTC; the
// member saved again is not taken for one of its own later members.
TEST_P(RepeatVoucher, AMiddleMemberSavedEastOfUTCKeepsItself)
{
    // Singapore is UTC+8, so each voucher's stored instant falls on the previous UTC day.
    const quor::test::FixedTimeZone zone("Asia/Singapore");
    const Value head = saveMonthlySeries(4);
    VoucherRecordController* member = openByDate("2024-03-31");
    typeInto(member, "vouDescription", "again");
    click(member, "btnSave");
    answerSheet(member->window(), "Save");
    EXPECT_EQ(series(head), QStringList({"2024-01-31 G2401/0001 head", "2024-03-31 G2403/0001 own",
                                         "2024-05-31 G2405/0001 other", "2024-07-31 G2407/0001 other"}));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RepeatVoucher, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
