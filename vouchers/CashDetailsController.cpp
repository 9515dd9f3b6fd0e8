/*
 * Cash voucher detail lines: a new line starts with a zero amount, and stored debit and credit
 * lines are read back as amount lines.
 */
#include "vouchers/CashDetailsController.h"

#include "book/VoucherKeys.h"
#include "datakit/Decimal.h"
#include "vouchers/CashPosting.h"

Record CashDetailsController::createObject() const
{
    Record line = VoucherDetailsController::createObject();
    line.setObject(Decimal(), VoucherKeys::vouAmount);
    return line;
}

std::optional<Array> CashDetailsController::getVoucherDetailsForTransaction(const Record& voucher, QString* error)
{
    const std::optional<Array> stored = VoucherDetailsController::getVoucherDetailsForTransaction(voucher, error);
    // A failed read passes nullopt on, with *error as the base left it.
    if (!stored)
        return std::nullopt;
    return CashPosting::amountLines(voucher, *stored);
}
