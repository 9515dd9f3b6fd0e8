/*
 * Routes posting by the saving voucher's journal type; the cash branch ignores the modeller and
 * error, so it cannot fail and always returns lines.
 */
#include "vouchers/CashJournal.h"

#include "book/VoucherKeys.h"
#include "vouchers/CashPosting.h"

std::optional<Array> CashJournal::postingLines(const Record& savingVoucher, const Array& details,
                                               RVDataModeller& modeller, QString* error)
{
    if (!CashPosting::isCashJournal(savingVoucher.objectForKey(VoucherKeys::vouJournalType).text()))
        return VoucherStore::Journal::postingLines(savingVoucher, details, modeller, error);
    return CashPosting::postingLines(savingVoucher, details);
}
