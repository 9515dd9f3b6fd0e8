#pragma once

#include "vouchers/VoucherStore.h"

// The store's hooks for the cash journals ("CP", "CR"): the amount lines are
// posted by CashPosting, balanced on the checking account. A voucher of any
// other journal keeps the general posting.
class CashJournal : public VoucherStore::Journal {
public:
    std::optional<Array> postingLines(const Record& savingVoucher, const Array& details,
                                      RVDataModeller& modeller, QString* error) override;
};
