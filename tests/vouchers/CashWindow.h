#pragma once

#include "VoucherWindow.h"

// The cash receipt and cash disbursement editor's user steps: open a new
// voucher of March 2024 dated the 15th, choose its checking account.
class CashWindow : public VoucherWindow {
protected:
    VoucherRecordController* openNewCash(const char* journal)
    {
        VoucherRecordController* editor = openNewOfJournal(journal);
        if (editor)
            typeInto(editor, "vouTransDay", "15");
        return editor;
    }

    static void chooseChecking(VoucherRecordController* editor, const char* code)
    {
        auto* accounts = control<QComboBox>(editor, "vouCheckAcctTitle");
        accounts->setCurrentIndex(accounts->findData(QString::fromLatin1(code)));
        settle();
    }
};
