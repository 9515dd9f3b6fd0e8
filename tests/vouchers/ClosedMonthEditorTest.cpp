// An editor open while its month is closed and opened again in the same
// program: it says why it is locked, it keeps what was typed, and it takes
// its fields back whole once the month is open, worked with keys and clicks
// as the user works it. While it cannot save, closing it does not ask the
// user to go back and save; an alert begun on a locked window keeps working
// buttons.

#include "VoucherWindow.h"

#include "platform/ui/Alert.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "vouchers/ServiceRecordController.h"
#include "vouchers/UtilityJobs.h"

#include <QHeaderView>

using quor::test::TestBook;

namespace {

using AlertResponder = platform::TestResponder<platform::Alert>;

class ClosedMonthEditor : public VoucherWindow {
protected:
    void closeMonth()
    {
        QString error;
        ASSERT_TRUE(UtilityJobs::closeAccountForYear(2024, 3, QStringLiteral("alice"), &error))
            << error.toStdString();
        settle();
    }

    void reOpenMonth()
    {
        QString error;
        ASSERT_TRUE(UtilityJobs::reOpenAccountForYear(2024, 3, QStringLiteral("alice"), &error))
            << error.toStdString();
        settle();
    }


    // The editor's window in front, with the keyboard (a picker's popover
    // may have had it).
    static void activate(VoucherRecordController* editor)
    {
        QApplication::setActiveWindow(editor->window());
        settle();
    }

    // The field clicked into, then `text` typed over what it held and Tab.
    static void typeOver(VoucherRecordController* editor, const char* field, const QString& text)
    {
        activate(editor);
        useractions::click(control(editor, field));
        control(editor, field)->selectAll();
        type(text);
        press(Qt::Key_Tab);
    }

    // A line's amount double-clicked, typed over and left with Tab.
    static void typeIntoCell(VoucherRecordController* editor, int row, const QString& identifier,
                             const QString& text)
    {
        activate(editor);
        platform::TableView* lines = table(editor);
        const QList<platform::TableColumn> columns = lines->tableColumns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == identifier)
                useractions::doubleClickCell(lines, lines->horizontalHeader()->visualIndex(column), row);
        settle();
        type(text);
        press(Qt::Key_Tab);
    }

    // A new March voucher in its window, with the keyboard, dated the 15th
    // and balanced at 100 on two lines, its description typed.
    VoucherRecordController* openTyped()
    {
        VoucherRecordController* editor = openNew();
        typeOver(editor, "vouTransDay", QStringLiteral("15"));
        addLine(editor, "5000", "Expenses", "100", "0");
        addLine(editor, "4000", "Sales", "0", "100");
        typeOver(editor, "vouDescription", QStringLiteral("Rent for March"));
        return editor;
    }

    static QString text(const std::optional<Record>& row, const char* key)
    {
        return row ? row->objectForKey(QString::fromLatin1(key)).toString() : QStringLiteral("<gone>");
    }

    // Whether each field takes typing, by name.
    static QStringList typingTaken(VoucherRecordController* editor)
    {
        QStringList taken;
        for (const char* name :
             {"vouKey", "vouRefNo", "vouStatus", "vouYear", "vouMonth", "vouDescription", "vouTransDay",
              "vouTransMonth", "vouTransYear", "vouExchangeRate", "vouIdCreate"})
            taken.append(QString::fromLatin1(name) + (control(editor, name)->isReadOnly() ? " no" : " yes"));
        return taken;
    }
};

// Closed by the periods' job while the voucher is typed: the message line
// says why it is locked and Save goes. Opened again: the message goes, every
// field takes typing as it did before (the fields that never took it still
// do not), what was typed is all there, and the totals and Save follow what
// is typed next, up to a save of it.
TEST_P(ClosedMonthEditor, AnEditorWhoseMonthClosesSaysSoAndTakesItsFieldsBackWhenTheMonthIsOpenedAgain)
{
    VoucherRecordController* editor = openTyped();
    ASSERT_TRUE(enabled(editor, "btnSave")) << message(editor).toStdString();
    const QStringList takenWhenOpen = typingTaken(editor);

    closeMonth();
    EXPECT_EQ(message(editor), "The accounts are closed for this period.");
    EXPECT_FALSE(enabled(editor, "btnSave"));
    EXPECT_TRUE(control(editor, "vouDescription")->isReadOnly());
    EXPECT_FALSE(enabled(editor, "btnAddDetail"));

    reOpenMonth();
    EXPECT_EQ(message(editor), "");
    EXPECT_EQ(typingTaken(editor), takenWhenOpen);
    EXPECT_TRUE(enabled(editor, "btnAddDetail"));
    EXPECT_EQ(control(editor, "vouDescription")->text(), "Rent for March");
    EXPECT_EQ(control(editor, "vouTransDay")->text(), "15");
    EXPECT_TRUE(enabled(editor, "btnSave"));

    typeOver(editor, "vouDescription", QStringLiteral("Rent for March and April"));
    typeIntoCell(editor, 0, QStringLiteral("vouDebit"), QStringLiteral("250"));
    EXPECT_EQ(control(editor, "ttlDebit")->text(), "250.00");
    EXPECT_FALSE(enabled(editor, "btnSave"));
    typeIntoCell(editor, 1, QStringLiteral("vouCredit"), QStringLiteral("250"));
    EXPECT_EQ(control(editor, "ttlCredit")->text(), "250.00");
    const Value key = saveAndClose(editor);
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(text(storedVoucher(key), "vouDescription"), "Rent for March and April");
    EXPECT_EQ(storedLines(key), (QStringList{"0:5000:250:0", "1:4000:0:250"}));
}

// The month opened again gives back what its close took, and nothing else:
// a history item, which takes no lines, still offers no Add Line.
TEST_P(ClosedMonthEditor, AControlOffBeforeTheMonthClosedStaysOffWhenItIsOpenedAgain)
{
    addParties();
    auto* item = new ServiceRecordController();
    item->setRootObject(ServiceRecordController::createObjectWithDict(Record{{"vouJournalType", "AR"},
                                                                             {"vouYear", 2024},
                                                                             {"vouMonth", 3},
                                                                             {"vouInvoiceType", "HS"},
                                                                             {"vouArapCode", "1100"},
                                                                             {"vouPayorPayee", "Debtors"}}));
    item->showWindow();
    settle();
    ASSERT_FALSE(enabled(item, "btnAddDetail"));
    closeMonth();
    EXPECT_TRUE(control(item, "vouDescription")->isReadOnly());
    reOpenMonth();
    EXPECT_FALSE(control(item, "vouDescription")->isReadOnly());
    EXPECT_FALSE(enabled(item, "btnAddDetail")) << "a history item was offered lines";
}

// Closing the locked editor with typing in it asks, but not to go back and
// save what cannot be saved; once the month is open again the question is
// the usual one. Cancel keeps it, Don't Save closes it.
TEST_P(ClosedMonthEditor, ClosingALockedEditorOffersWhatItCanDo)
{
    VoucherRecordController* editor = openTyped();
    closeMonth();
    {
        AlertResponder alerts({platform::Alert::FirstButton});
        press(Qt::Key_W, Qt::ControlModifier);
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().at(0).messageText, "The changes made cannot be saved.");
        EXPECT_EQ(alerts.shown().at(0).informativeText,
                  "The accounts are closed for this period.\n\nClick Cancel to go back and keep your changes "
                  "until the period is opened again.");
        EXPECT_EQ(alerts.shown().at(0).buttons, (QStringList{"Cancel", "Don't Save"}));
        EXPECT_TRUE(isOpen(editor));
    }
    reOpenMonth();
    {
        AlertResponder alerts({platform::Alert::SecondButton});
        press(Qt::Key_W, Qt::ControlModifier);
        ASSERT_EQ(alerts.shown().size(), 1);
        EXPECT_EQ(alerts.shown().at(0).messageText, "Do you want to save the changes made?");
        EXPECT_EQ(alerts.shown().at(0).informativeText, "Click Cancel to go back and Save your changes");
        settle();
        EXPECT_FALSE(isOpen(editor));
    }
    EXPECT_EQ(count("act_vouchers"), 0);
}

// An alert up on the editor when its month closes, and the alert of a save
// refused for a month closed elsewhere, keep working buttons: the lock
// reaches the window's own controls only.
TEST_P(ClosedMonthEditor, AnAlertOnALockedEditorKeepsWorkingButtons)
{
    VoucherRecordController* editor = openTyped();
    editor->deleteVoucher();
    settle();
    ASSERT_TRUE(sheetOf(editor->window()));
    closeMonth();
    for (QAbstractButton* button : sheetOf(editor->window())->buttons())
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    answerSheet(editor->window(), "Cancel");
    EXPECT_FALSE(sheetOf(editor->window()));
    reOpenMonth();

    book_->execute(QStringLiteral(
        "UPDATE act_log SET `logStatus` = 'Closed' WHERE `logYear` = 2024 AND `logMonth` = 3"));
    click(editor, "btnSave");
    QMessageBox* refusal = sheetOf(editor->window());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->informativeText(), "The accounts are closed for this period.");
    QTest::keyClick(refusal, Qt::Key_Return);
    settle();
    EXPECT_FALSE(sheetOf(editor->window())) << "Return did not answer the alert";
    EXPECT_EQ(message(editor), "The accounts are closed for this period.");
    EXPECT_EQ(count("act_vouchers"), 0);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ClosedMonthEditor, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
