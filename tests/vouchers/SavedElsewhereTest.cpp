// Two people on one stored voucher, each saving on connections of their own:
// a save over a version someone saved after it was read writes nothing and
// says who saved it and when; the editor then reloads the voucher, or keeps
// its own version after a second question.

#include "TwoUsers.h"
#include "VoucherWindow.h"

#include <functional>

using quor::test::TestBook;

namespace {

const QString savedByBob = QStringLiteral(
    "The voucher G2403/0001 was changed by bob on 2024 Mar 16 10:00:01, after it was opened here.");
const QString reloadOrKeep = QStringLiteral(
    "Reload shows the voucher as it is stored now, without your changes. Keep My Version saves your version "
    "over it.");

// G2403/0001 "Rent": 5000 debit 10,000 and 4000 credit 10,000, last saved
// from a machine whose clock is ahead, on 16 Mar 2024 at 10:00:00 (the
// book's today is 15 March).
class SavedElsewhere : public VoucherWindow {
protected:
    void SetUp() override
    {
        VoucherWindow::SetUp();
        if (!book_)
            return;
        stored_ = addStoredVoucher({"5000 10000 0", "4000 0 10000"},
                                   Record{{"vouDescription", "Rent"},
                                          {"vouIdUpdate", "carol"},
                                          {"vouDateUpdate", QDateTime(QDate(2024, 3, 16), QTime(10, 0))}});
    }

    Value key() const { return stored_.objectForKey("vouKey"); }

    // The voucher as an editor reads it to save it again.
    Record opened()
    {
        Record voucher = *storedVoucher(key());
        voucher.setObject("Modified", "vouStatus");
        return voucher;
    }

    static Array lines(const char* amount)
    {
        return Array{line("5000", amount, "0"), line("4000", "0", amount)};
    }

    // Saves as the database user `user`; the error, empty when saved.
    QString saveAs(const QString& user, const Record& voucher, const Array& details)
    {
        settings().setObject(user, SettingKeys::databaseUserName);
        QString error;
        const bool saved = VoucherStore().saveVoucher(voucher, details, &error);
        settings().setObject(QStringLiteral("alice"), SettingKeys::databaseUserName);
        if (saved)
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return saved ? QString() : error.isEmpty() ? QStringLiteral("<refused without a reason>") : error;
    }

    QString stored(const char* column)
    {
        return storedVoucher(key())->objectForKey(QString::fromLatin1(column)).toString();
    }

    // Bob reads the voucher and saves it with both lines at 12,000.
    void bobSavesTwelveThousand() { ASSERT_EQ(saveAs("bob", opened(), lines("12000")), QString()); }

    // The sheet's button of that title clicked with the mouse.
    static void press(VoucherRecordController* editor, const QString& title)
    {
        QMessageBox* sheet = sheetOf(editor->window());
        ASSERT_TRUE(sheet) << "no sheet for " << title.toStdString();
        for (QAbstractButton* button : sheet->buttons())
            if (button->text() == title) {
                QTest::mouseClick(button, Qt::LeftButton);
                settle();
                return;
            }
        FAIL() << "no button " << title.toStdString();
    }
    static QStringList sheetButtons(VoucherRecordController* editor)
    {
        QStringList titles;
        if (QMessageBox* sheet = sheetOf(editor->window()))
            for (QAbstractButton* button : sheet->buttons())
                titles.append(button->text());
        titles.sort();
        return titles;
    }
    static void clickSave(VoucherRecordController* editor)
    {
        QPushButton* save = control<QPushButton>(editor, "btnSave");
        ASSERT_TRUE(save->isEnabled()) << message(editor).toStdString();
        QTest::mouseClick(save, Qt::LeftButton);
        settle();
    }
    // The window's description typed over with the keyboard, then left with Tab.
    static void typeDescription(VoucherRecordController* editor, const QString& text)
    {
        editor->window()->activateWindow();
        settle();
        QLineEdit* field = control(editor, "vouDescription");
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        settle();
    }

    Record stored_;
};

// Whoever saved it since it was read, the same person in another window
// included, and within the same second: the later save is refused and
// writes nothing, and a save of the voucher read again goes through once.
TEST_P(SavedElsewhere, ASaveOverAVersionSavedSinceItWasReadWritesNothing)
{
    const struct {
        const char* meanwhile;
        const char* refusal;
    } cases[] = {
        {"bob",
         "The voucher G2403/0001 was changed by bob on 2024 Mar 16 10:00:01, after it was opened here."},
        {"alice",
         "The voucher G2403/0001 was changed by alice on 2024 Mar 16 10:00:01, after it was opened here."},
        {"", "The voucher G2403/0001 was changed on 2024 Mar 16 10:00:01, after it was opened here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        book_->execute(
            QStringLiteral("UPDATE act_vouchers SET `vouDescription` = 'Rent', `vouIdUpdate` = "
                           "'carol', `vouDateUpdate` = %1")
                .arg(RVDataModeller::quotedStringForDate(QDateTime(QDate(2024, 3, 16), QTime(10, 0)),
                                                         "datetime", book_->databaseType())));
        Record mine = opened();
        ASSERT_EQ(saveAs(c.meanwhile, opened(), lines("12000")), QString());
        forgetHeard();

        mine.setObject("Mine", "vouDescription");
        EXPECT_EQ(saveAs("alice", mine, lines("10000")), c.refusal);
        EXPECT_EQ(storedLines(key()), QStringList({"0:5000:12000:0", "1:4000:0:12000"}));
        EXPECT_EQ(stored("vouDescription"), "Rent");
        EXPECT_EQ(stored("vouIdUpdate"), c.meanwhile);
        EXPECT_TRUE(heardNames().isEmpty()) << heardNames().join(' ').toStdString();

        Record again = opened();
        again.setObject("Mine", "vouDescription");
        EXPECT_EQ(saveAs("alice", again, lines("12000")), QString());
        EXPECT_EQ(stored("vouDescription"), "Mine");
        EXPECT_EQ(stored("vouIdUpdate"), "alice");
        EXPECT_EQ(storedVoucher(key())->objectForKey("vouDateUpdate").date(),
                  QDateTime(QDate(2024, 3, 16), QTime(10, 0, 2)));
        EXPECT_EQ(count("act_vouchers"), 1);
        EXPECT_EQ(count("act_v_details"), 2);
    }
}

// One user in two windows, the voucher last saved by them in the second the
// next save runs in (the book keeps whole seconds): the save from the other
// window is still refused.
TEST_P(SavedElsewhere, SavesWithinOneSecondAreToldApart)
{
    const QDateTime thisSecond = QDateTime::fromSecsSinceEpoch(VoucherStore::now().toSecsSinceEpoch());
    book_->execute(
        QStringLiteral("UPDATE act_vouchers SET `vouIdUpdate` = 'alice', `vouDateUpdate` = %1")
            .arg(RVDataModeller::quotedStringForDate(thisSecond, "datetime", book_->databaseType())));
    const Record mine = opened();
    ASSERT_EQ(saveAs("alice", opened(), lines("12000")), QString());

    const QString refusal = saveAs("alice", mine, lines("10000"));
    EXPECT_TRUE(refusal.startsWith("The voucher G2403/0001 was changed by alice on "))
        << refusal.toStdString();
    EXPECT_EQ(storedLines(key()), QStringList({"0:5000:12000:0", "1:4000:0:12000"}));
}

// Both read the voucher; the first one's save stops at its first write,
// holding the month, while the second saves. The second save waits and is
// refused: the test comes after the locks.
TEST_P(SavedElsewhere, TwoSavesAtOnceFromOneVersionStoreOnlyTheFirst)
{
    const Record first = opened();
    Record second = opened();
    second.setObject("Mine", "vouDescription");
    bool firstSaved = false;
    bool secondSaved = true;
    QString firstError;
    QString secondError;
    TwoUsers users(book_->databaseType(),
                   [](const QString& sql) { return sql.startsWith(QLatin1String("UPDATE `act_vouchers`")); });
    users.run([&] { firstSaved = VoucherStore().saveVoucher(first, lines("12000"), &firstError); },
              [&] { secondSaved = VoucherStore().saveVoucher(second, lines("10000"), &secondError); });

    EXPECT_TRUE(firstSaved) << firstError.toStdString();
    EXPECT_FALSE(secondSaved);
    EXPECT_EQ(secondError,
              "The voucher G2403/0001 was changed by alice on 2024 Mar 16 10:00:01, after it was "
              "opened here.");
    EXPECT_EQ(storedLines(key()), QStringList({"0:5000:12000:0", "1:4000:0:12000"}));
    EXPECT_EQ(stored("vouDescription"), "Rent");
}

// The editor's Save after Bob's: the message line names him and the time,
// nothing is written, and the sheet's Cancel keeps what was typed. Reload
// shows his version in a window of its own; saved again from there it is
// stored once.
TEST_P(SavedElsewhere, TheEditorSaysWhoChangedItAndReloadsIt)
{
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored_);
    ASSERT_TRUE(editor);
    bobSavesTwelveThousand();
    typeDescription(editor, "Mine");
    clickSave(editor);

    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(message(editor), savedByBob);
    QMessageBox* sheet = sheetOf(editor->window());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), "The voucher was not saved.");
    EXPECT_EQ(sheet->informativeText(), savedByBob + "\n\n" + reloadOrKeep);
    EXPECT_EQ(sheetButtons(editor), QStringList({"Cancel", "Keep My Version", "Reload"}));
    EXPECT_EQ(storedLines(key()), QStringList({"0:5000:12000:0", "1:4000:0:12000"}));
    EXPECT_EQ(stored("vouDescription"), "Rent");

    press(editor, "Cancel");
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(control(editor, "vouDescription")->text(), "Mine");
    EXPECT_EQ(stored("vouIdUpdate"), "bob");

    clickSave(editor);
    press(editor, "Reload");
    EXPECT_FALSE(isOpen(editor));
    VoucherRecordController* reloaded = VoucherRecordController::windowForVoucherKey(key().text());
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(control(reloaded, "vouDescription")->text(), "Rent");
    EXPECT_EQ(control<platform::AmountEditor>(reloaded, "ttlDebit")->amount(), Decimal(12000));
    EXPECT_FALSE(enabled(reloaded, "btnSave"));

    typeDescription(reloaded, "Mine");
    clickSave(reloaded);
    EXPECT_FALSE(isOpen(reloaded)) << message(reloaded).toStdString();
    EXPECT_EQ(stored("vouDescription"), "Mine");
    EXPECT_EQ(storedLines(key()), QStringList({"0:5000:12000:0", "1:4000:0:12000"}));
    EXPECT_EQ(count("act_vouchers"), 1);
}

// Keep My Version asks again; Cancel there writes nothing. Confirmed, the
// window's version goes over Bob's, but not over one saved after the
// question named his.
TEST_P(SavedElsewhere, KeepMyVersionWritesOverTheNamedVersionOnlyAfterASecondQuestion)
{
    VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(stored_);
    ASSERT_TRUE(editor);
    bobSavesTwelveThousand();
    typeDescription(editor, "Mine");
    clickSave(editor);
    press(editor, "Keep My Version");
    QMessageBox* sheet = sheetOf(editor->window());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), "Save your version over the stored one?");
    EXPECT_EQ(sheet->informativeText(), savedByBob + "\n\nThose changes will be lost.");
    EXPECT_EQ(sheetButtons(editor), QStringList({"Cancel", "Save My Version"}));
    press(editor, "Cancel");
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(stored("vouIdUpdate"), "bob");
    EXPECT_EQ(storedLines(key()), QStringList({"0:5000:12000:0", "1:4000:0:12000"}));

    clickSave(editor);
    press(editor, "Keep My Version");
    ASSERT_EQ(saveAs("carol", opened(), lines("11000")), QString());
    press(editor, "Save My Version");
    ASSERT_TRUE(isOpen(editor));
    EXPECT_EQ(message(editor),
              "The voucher G2403/0001 was changed by carol on 2024 Mar 16 10:00:02, after it "
              "was opened here.");
    EXPECT_EQ(storedLines(key()), QStringList({"0:5000:11000:0", "1:4000:0:11000"}));

    press(editor, "Keep My Version");
    press(editor, "Save My Version");
    EXPECT_FALSE(isOpen(editor)) << message(editor).toStdString();
    EXPECT_EQ(stored("vouDescription"), "Mine");
    EXPECT_EQ(stored("vouIdUpdate"), "alice");
    EXPECT_EQ(storedLines(key()), QStringList({"0:5000:10000:0", "1:4000:0:10000"}));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SavedElsewhere, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
