#pragma once

#include "VoucherWindow.h"

#include <optional>

// The cash receipt and cash disbursement editor's user steps: open a new
// voucher of March 2024 dated the 15th, choose its checking account, add an
// amount line.
class CashWindow : public VoucherWindow {
protected:
    VoucherRecordController* openNewCash(const char* journal)
    {
        const std::optional<VoucherRecordController::EditorKind> kind =
            VoucherRecordController::editorForJournalType(journal);
        EXPECT_TRUE(kind);
        VoucherRecordController* editor = kind->make(kind->windowNibName);
        editor->setRootObject(kind->createObjectWithDict(
            Record{{"vouJournalType", journal}, {"vouYear", 2024}, {"vouMonth", 3}}));
        editor->showWindow();
        settle();
        typeInto(editor, "vouTransDay", "15");
        return editor;
    }

    static void chooseChecking(VoucherRecordController* editor, const char* code)
    {
        auto* accounts = control<QComboBox>(editor, "vouCheckAcctTitle");
        accounts->setCurrentIndex(accounts->findData(QString::fromLatin1(code)));
        settle();
    }

    static void addAmountLine(VoucherRecordController* editor, const char* code, const char* amount)
    {
        VoucherDetailsController* lines = editor->voucherDetailsController();
        lines->addDetail();
        const int row = int(lines->voucherDetails().count()) - 1;
        table(editor)->selectRowIndexes({row}, false);
        lines->handleDoubleClickAcctDataSource(Record{{"acctCode", code}, {"acctTitle", code}});
        editCell(editor, row, "vouAmount", amount);
    }
};
