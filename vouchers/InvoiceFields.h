#pragma once

#include "datakit/RVDecimalNumberFormatter.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "platform/core/Notification.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <memory>

namespace platform {
class AmountEditor;
}

// The header fields of an invoice, debit or credit note or history item, as
// the invoice window and its payment history show them: the debtor or
// creditor (code, name, and the label that says which), the invoice type and
// numbers, and amount, tax and total in the voucher's currency, positive in
// both journals (an "AP" header stores `vouAmt` and `vouAmtTax` negated).
// A window file holds the fields it shows; the others stay null and are
// passed over. Main thread only, as every widget.
class InvoiceFields {
public:
    // Finds each field through `find`, the window's outlet look-up, called
    // as find.template operator()<Type>(name).
    template <typename Find> void resolve(Find find)
    {
        const auto line = [&find](const char* name) {
            return find.template operator()<QLineEdit>(QString::fromLatin1(name));
        };
        const auto amount = [&find](const char* name) {
            return find.template operator()<platform::AmountEditor>(QString::fromLatin1(name));
        };
        vouArapCode = line("vouArapCode");
        vouPayorPayee = line("vouPayorPayee");
        vouInvoiceType = line("vouInvoiceType");
        vouInvoiceNo = line("vouInvoiceNo");
        vouYourRefNo = line("vouYourRefNo");
        vouAmt = amount("vouAmt");
        vouAmtTax = amount("vouAmtTax");
        vouAmount = amount("vouAmount");
        labelPayorPayee = find.template operator()<QLabel>(QStringLiteral("labelPayorPayee"));
    }

    // The amounts show in the voucher's currency.
    void setFormatter(const std::shared_ptr<RVDecimalNumberFormatter>& formatter);
    // Shows the voucher's header; the amounts and the label only for the
    // journals "AR" and "AP".
    void show(const Record& voucher);
    // Reads the edited fields back into `voucher` (the amounts signed as the
    // journal stores them).
    void unloadTo(Record& voucher) const;
    // Amount plus tax as shown.
    Decimal shownAmount() const;
    // The tax at `percent` of the amount shown (none for a missing
    // percentage).
    void setTaxForAmount(const Decimal& percent);
    // Each amount drawn again (the currency may have changed its format),
    // the total as amount plus tax.
    void redrawAmounts();
    // "AccountSaved" of a changed account (both records present): the
    // voucher and the fields naming its old code take its new code and title.
    void followAccountSaved(const platform::Notification& notification, Record voucher);

    QPointer<QLineEdit> vouArapCode, vouPayorPayee, vouInvoiceType, vouInvoiceNo, vouYourRefNo;
    QPointer<platform::AmountEditor> vouAmt, vouAmtTax, vouAmount;
    QPointer<QLabel> labelPayorPayee;
};
