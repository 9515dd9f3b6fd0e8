// The editor's answer to a save refused because someone else saved the
// voucher after the window read it.

#include "vouchers/VoucherRecordController.h"

#include "book/OpenBook.h"
#include "book/VoucherKeys.h"
#include "platform/core/Localization.h"
#include "platform/ui/Alert.h"

#include <QWidget>

using namespace VoucherKeys;

namespace {

// The voucher's row as the book holds it now; none when it is gone or the
// book cannot be read.
std::optional<Record> storedRow(const Record& voucher)
{
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller)
        return std::nullopt;
    const std::optional<Array> rows =
        modeller->lookup(VoucherStore::voucherQueryForKey(voucher.text(vouKey), modeller->databaseType()));
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return rows->recordAt(0);
}

} // namespace

// 1. Only a stored voucher whose row carries another stamp than the window
//    read, refused for that (a closed month is said and locked as before).
// 2. The message line names who saved it and when; the sheet's default,
//    Cancel, keeps the window as it is.
bool VoucherRecordController::answerChangedElsewhere(const QString& reason)
{
    if (rootObject_.text(vouRefNo).isEmpty() || reason == VoucherStore::closedPeriodMessage())
        return false;
    const std::optional<Record> stored = storedRow(rootObject_);
    if (!stored || !VoucherStore::isChangedSince(rootObject_, *stored))
        return false;
    const QString changed = VoucherStore::changedMessage(*stored);
    showMessage(changed, true);
    auto* alert = new platform::Alert;
    alert->setMessageText(L("The voucher was not saved."));
    alert->setInformativeText(changed + QStringLiteral("\n\n") +
                              L("Reload shows the voucher as it is stored now, without your changes. "
                                "Keep My Version saves your version over it."));
    alert->addButtonWithTitle(L("Cancel"));
    alert->addButtonWithTitle(L("Reload"));
    alert->addButtonWithTitle(L("Keep My Version"));
    alert->beginSheetModalForWindow(window(), [this, alert, row = *stored](int answer) {
        delete alert;
        if (answer == platform::Alert::SecondButton)
            reloadStoredVoucher();
        else if (answer == platform::Alert::ThirdButton)
            confirmKeepingThisVersion(row);
    });
    return true;
}

// The window goes without asking, and the voucher as stored now opens in
// the editor of its journal where this window stood.
void VoucherRecordController::reloadStoredVoucher()
{
    const Record voucher = rootObject_.clone();
    const QRect place = window()->geometry();
    recordDidChange_ = false;
    closeWithoutAsking();
    if (VoucherRecordController* reloaded = showVoucherRecordWindow(voucher))
        reloaded->window()->setGeometry(place);
}

// Saving over the stored version is what the user chose, twice: the window
// then writes over that version (its stamp), and over no later one.
void VoucherRecordController::confirmKeepingThisVersion(const Record& stored)
{
    auto* alert = new platform::Alert;
    alert->setMessageText(L("Save your version over the stored one?"));
    alert->setInformativeText(VoucherStore::changedMessage(stored) + QStringLiteral("\n\n") +
                              L("Those changes will be lost."));
    alert->addButtonWithTitle(L("Cancel"));
    alert->addButtonWithTitle(L("Save My Version"));
    alert->beginSheetModalForWindow(window(), [this, alert, stored](int answer) {
        delete alert;
        if (answer != platform::Alert::SecondButton)
            return;
        rootObject_.setObject(stored.objectForKey(vouIdUpdate), vouIdUpdate);
        rootObject_.setObject(stored.objectForKey(vouDateUpdate), vouDateUpdate);
        saveVoucher(nullptr);
    });
}
