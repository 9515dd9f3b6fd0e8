#pragma once

#include "vouchers/VoucherDetailsController.h"

// The amount lines of a cash voucher: each an account with an amount
// (`vouAmount`) in the voucher's currency, turned back from the stored debit
// and credit lines when the voucher opens (CashPosting::amountLines).
class CashDetailsController : public VoucherDetailsController {
    Q_OBJECT

public:
    using VoucherDetailsController::VoucherDetailsController;

    // The base's new line with a zero amount.
    Record createObject() const override;
    std::optional<Array> getVoucherDetailsForTransaction(const Record& voucher, QString* error) override;
};
