// The debtors and creditors of a sheet, chosen with keys under a window
// manager: the sheet comes up in its code field with the picker's list of
// debtors and creditors filled above it; Tab goes into the list, the arrows
// choose an account (its code in the field), Return accepts the sheet with it.

#include "OnTheDesktop.h"

#include "accounts/DebtorsCreditorsDataSource.h"
#include "accounts/StatementOfAcctController.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Sheet.h"
#include "vouchers/JournalListController.h"
#include "vouchers/PaymentRecordController.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using platform::Sheet;

class PickerKeys : public OnTheDesktop {
protected:
    // The codes the list shows, top to bottom.
    static QStringList codesListed(const platform::OutlineView* list)
    {
        QStringList codes;
        for (int row = 0; row < list->numberOfRows(); ++row)
            codes << list->stringValue(QStringLiteral("acctCode"), row);
        return codes;
    }

    static QString selectedCode(const platform::OutlineView* list)
    {
        const int row = list->selectedRow();
        return row >= 0 ? list->stringValue(QStringLiteral("acctCode"), row) : QString();
    }

    // In a sheet up with the keyboard on its code field and the list of
    // debtors and creditors: Tab into the list and Down until `code` is
    // chosen, the field following the list.
    static void chooseByKeys(QLineEdit* field, platform::OutlineView* list, const QString& code)
    {
        ASSERT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(codesListed(list), (QStringList{"1210", "1220", "2110", "2120"}));
        press(QStringLiteral("Tab"));
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(list));
        for (int presses = 0; presses < 4 && selectedCode(list) != code; ++presses)
            press(QStringLiteral("Down"));
        ASSERT_EQ(selectedCode(list), code);
        EXPECT_EQ(field->text(), code);
    }
};

// The payments list's New (Ctrl+N) asks for the debtor or creditor; chosen
// in the list by keys, Return opens the payment editor for that party.
TEST_F(PickerKeys, APartyChosenInThePaymentsSheetByKeysOpensItsPayment)
{
    auto* list = qobject_cast<JournalListController*>(chosen("actionPayments"));
    ASSERT_TRUE(list && hasTheKeyboard(list->window())) << "active: " << activeTitle();
    press(QStringLiteral("ctrl+n"));
    QWidget* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = Sheet::attachedSheet(list->window())) != nullptr; }, 3000));
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    ASSERT_TRUE(list->arapPicker());
    chooseByKeys(list->arapSheetAcctCode, list->arapPicker()->acctOutlineView, QStringLiteral("2110"));
    EXPECT_TRUE(list->btnArapSheetOK->isEnabled());

    press(QStringLiteral("Return"));
    PaymentRecordController* payment = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (payment = frontmost<PaymentRecordController>()) != nullptr; }, 3000));
    EXPECT_FALSE(Sheet::attachedSheet(list->window()));
    EXPECT_EQ(payment->rootObject().text(QStringLiteral("vouArapCode")), QStringLiteral("2110"));
    EXPECT_EQ(payment->rootObject().text(QStringLiteral("vouPayorPayee")), QStringLiteral("Office Supplies Co"));
    EXPECT_TRUE(hasTheKeyboard(payment->window())) << "active: " << activeTitle();
}

// The statement's sheet, which comes up with its window, the same way.
TEST_F(PickerKeys, AnAccountChosenInTheStatementsSheetByKeysShowsItsStatement)
{
    auto* statement = qobject_cast<StatementOfAcctController*>(chosen("actionStatementOfAcct"));
    ASSERT_TRUE(statement);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = Sheet::attachedSheet(statement->window())) != nullptr; }, 3000));
    ASSERT_TRUE(hasTheKeyboard(sheet)) << "active: " << activeTitle();
    chooseByKeys(statement->acctSheetAcctCode, statement->acctSheetOutlineView, QStringLiteral("1220"));

    press(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Sheet::attachedSheet(statement->window()); }, 3000));
    // The statement is read in the background and shown when it is in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return statement->acctCode() == QStringLiteral("1220"); }, 5000))
        << "shown: " << statement->acctCode().toStdString();
    EXPECT_TRUE(hasTheKeyboard(statement->window())) << "active: " << activeTitle();
}

} // namespace
