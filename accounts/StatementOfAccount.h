#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The open items of debtor and creditor accounts as at a date, with the
// payments applied to them, their child rows and their ageing: what the
// statement of account shows and the aging report sums. Plain computation
// on a modeller of the calling thread; it touches no widget.
//
// An open item is a voucher that names the account (an invoice or note as
// its receivable or payable account, a cash or payment voucher as its bank
// account), in the currency asked for, dated on or before the as-at date,
// with a non-zero amount, and not settled before the first day of the as-at
// month. It carries the payments applied up to the as-at date.
//
// Reads are bounded: one statement for the items of any number of accounts,
// which reads the vouchers once, and one per thousand items for their
// payments (none without items), never one per item. An ageing reads the
// sums applied to the items within the items' statement instead.
class StatementOfAccount {
public:
    // What to read. An empty currency lists every currency; an empty cost
    // centre or the localized "ALL" does not filter.
    struct Query {
        QStringList accounts;
        QString currency;
        QString costCentre;
        QDate asAt;
        // One voucher only, when not empty.
        QString voucherKey;
        // Whether each item carries its voucher's columns and its child rows
        // (paymentDetailsKey); without, only its key, date, amounts and
        // account, all that an ageing needs.
        bool details = true;
    };

    // The account an item is listed for (an item naming two of the asked
    // accounts is listed once for each).
    static inline const QString listedAccountKey = QStringLiteral("soaAcctCode");
    // The child rows of an item: its payments, its due row, a separator.
    static inline const QString paymentDetailsKey = QStringLiteral("paymentDetails");
    static inline const QString recordTypeKey = QStringLiteral("vouRecordType");
    // The record type of an item row (its child rows carry another).
    static inline const QString invoiceRecordType = QStringLiteral("Invoice");

    // The eight ageing keys in bucket order, sumDue last.
    static const QStringList& agingKeys();

    // The last day of the month.
    static QDate asAtDateForYear(int year, int month);

    // The open items ordered by date and key, each completed (its record
    // type, invoice key, applied, due and net amounts) and with its child
    // rows when asked; none and *error when a statement failed.
    static std::optional<Array> getOutsdVouchersForAcct(RVDataModeller& modeller, const Query& query,
                                                        QString* error);
    static QString openItemsStatement(const Query& query, const QString& databaseType);

    // The child rows of an item from its payment rows (as read by the
    // payments statement): one row per payment, the due row, a separator.
    static Array formatPaymentDetails(const Record& item, const Array& payments);

    // The eight ageing sums over the items; an item's age is the number of
    // calendar days from its local date to the as-at date.
    static Record generateAgingTotals(const Array& items, const QDate& asAt);

    // --- Ageing per account ---------------------------------------------------
    // What an ageing of accounts reads: the currency (empty: every one), the
    // cost centre (empty or "ALL": none), the as-at date, whether accounts
    // without open items get a row of zeros, and one account only when set.
    struct AgingQuery {
        QString currency;
        QString costCentre;
        QDate asAt;
        bool includeAccountsWithNoItems = false;
        QString account;
    };
    // The accounts to age, ordered by acctCode: with includeAccountsWithNoItems
    // every debtor and creditor; otherwise every account named by a voucher of
    // the currency and cost centre up to the as-at date (as receivable or
    // payable account, or as bank account when it is a debtor or creditor).
    // For one account there is no date limit.
    static QString candidatesStatement(const AgingQuery& query, const QString& databaseType);
    // One row per candidate (its acctCode, acctTitle and the eight ageing
    // sums of its open items), ordered by acctCode; a candidate without open
    // items only with includeAccountsWithNoItems. However many accounts, one
    // statement reads the open items with the sums applied to them; with
    // includeAccountsWithNoItems one more reads the candidates first.
    static std::optional<Array> agingRows(RVDataModeller& modeller, const AgingQuery& query, QString* error);

    // The address block of an account: its title and each address line that
    // is not empty, each ended by a carriage return, then the country and,
    // after a blank, the postal code; empty for an unknown account. None when
    // the read failed.
    static std::optional<QString> getFormattedAddressForAcct(RVDataModeller& modeller, const QString& acctCode,
                                                             QString* error);

    // The local calendar day of a stored date (a date, or "yyyy-MM-dd" text).
    static QDate localDay(const Value& value);
    // An amount read back from the book (zero for a missing one).
    static Decimal amount(const Value& value);

private:
    static QStringList itemConditions(const Query& query, const QString& databaseType);
    static QString namesAnAccount(const Query& query, const QString& databaseType, const QString& account);
    static QString groupedItemsStatement(const Query& query, const QString& databaseType, const QString& columns,
                                         const QString& naming, const QString& joins, const QString& grouping,
                                         const QString& order);
    static QStringList candidateLimits(const AgingQuery& query, const QString& databaseType, const QString& alias);
    static QString agingItemsStatement(const AgingQuery& query, const QStringList& accounts,
                                       const QString& databaseType);
    static std::optional<QHash<QString, Array>> paymentsByInvoice(RVDataModeller& modeller, const Query& query,
                                                                  const QStringList& itemKeys, QString* error);
};
