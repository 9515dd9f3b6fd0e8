#include "accounts/StatementOfAccount.h"

#include "accounts/BalancesEngine.h"
#include "book/AccountKeys.h"
#include "book/VoucherKeys.h"
#include "platform/core/Localization.h"
#include "printing/AgeingBuckets.h"

#include <QHash>

namespace {

using namespace VoucherKeys;

const QString vouAmtNet = QStringLiteral("vouAmtNet");
const QString vouAmtNetDue = QStringLiteral("vouAmtNetDue");

// The voucher columns an item carries besides its key and date, each read as
// the maximum of its group.
const QStringList& itemColumns()
{
    static const QStringList columns{vouRefNo,        vouYourRefNo, vouInvoiceNo,   vouInvoiceType,
                                     vouJournalType,  vouArapCode,  vouDescription, vouCostCentre1,
                                     vouCurrencyCode, vouAmt,       vouAmtTax,      vouExchangeRate,
                                     vouPayorPayee,   vouYear,      vouMonth};
    return columns;
}

// The three ways a voucher names an account: the column and its journals.
struct AccountColumn {
    const char* column;
    const char* journals;
};
constexpr AccountColumn accountColumns[] = {{"vouArapCode", "'AR', 'AP', 'KE'"},
                                            {"vouCheckAcctIn", "'CP', 'CR', 'PA'"},
                                            {"vouCheckAcctOut", "'CP', 'CR', 'PA'"}};

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const QStringList& StatementOfAccount::agingKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const AgeingBucket& bucket : ageingBuckets)
            all << QLatin1String(bucket.key);
        return all;
    }();
    return keys;
}

QDate StatementOfAccount::asAtDateForYear(int year, int month)
{
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}

// The conditions on an item `a` besides the accounts it names.
QStringList StatementOfAccount::itemConditions(const Query& query, const QString& databaseType)
{
    const auto quoted = [&databaseType](const QString& value) {
        return RVDataModeller::quotedStringForObject(value, databaseType);
    };
    QStringList conditions;
    if (!query.currency.isEmpty())
        conditions << QStringLiteral("a.`vouCurrencyCode`=") + quoted(query.currency);
    conditions << QStringLiteral("a.`vouTransDate`<=") + quoted(day(query.asAt));
    if (!query.costCentre.isEmpty() && query.costCentre != BalancesEngine::allCostCentres())
        conditions << QStringLiteral("a.`vouCostCentre1`=") + quoted(query.costCentre);
    conditions << QStringLiteral("(a.`vouAmt`+a.`vouAmtTax`)<>0");
    if (!query.voucherKey.isEmpty())
        conditions << QStringLiteral("a.`vouKey`=") + quoted(query.voucherKey);
    return conditions;
}

// The accounts are asked for on the voucher's columns, never on an account's
// code: so the vouchers are read once, however many accounts are asked for.
// `account` (an alias's code column) joins the account named; empty for none.
QString StatementOfAccount::namesAnAccount(const Query& query, const QString& databaseType,
                                           const QString& account)
{
    const QString accounts = RVDataModeller::quotedListForStrings(query.accounts, databaseType);
    QStringList namings;
    for (const AccountColumn& naming : accountColumns) {
        const QString column = QStringLiteral("a.`%1`").arg(QLatin1String(naming.column));
        const QString joined =
            account.isEmpty() ? QString() : QStringLiteral(" AND %1=%2").arg(column, account);
        namings << QStringLiteral("(%1 IN (%2)%3 AND a.`vouJournalType` IN (%4))")
                       .arg(column, accounts, joined, QLatin1String(naming.journals));
    }
    return QStringLiteral("(%1)").arg(namings.join(QStringLiteral(" OR ")));
}

// One grouped statement: every voucher that names an asked account (by the
// column of its journal), joined once to that account and to all its links.
// An item is open when
// 1. it has no link,
// 2. its links do not settle it (sums over all of them), or
// 3. it has a link from the first day of the as-at month on that moves an
//    amount (or one without a date).
// Every column is qualified: vouKey and vouTransDate are in both tables.
QString StatementOfAccount::openItemsStatement(const Query& query, const QString& databaseType)
{
    const QString monthStart = RVDataModeller::quotedStringForObject(
        day(QDate(query.asAt.year(), query.asAt.month(), 1)), databaseType);
    QString select = QStringLiteral("SELECT a.`vouKey` AS `vouKey`, a.`vouTransDate` AS `vouTransDate`");
    for (const QString& item : query.details ? itemColumns() : QStringList{vouAmt, vouAmtTax})
        select += QStringLiteral(", MAX(a.`%1`) AS `%1`").arg(item);
    return select + QStringLiteral(", c.`acctCode` AS `%1` FROM `act_accounts` c JOIN `act_vouchers` a ON %2 "
                                   "LEFT JOIN `act_payments` b ON a.`vouKey`=b.`vouInvoiceKey` WHERE %3 "
                                   "GROUP BY a.`vouKey`, a.`vouTransDate`, c.`acctCode` "
                                   "HAVING COUNT(b.`vouInvoiceKey`)=0"
                                   " OR ROUND(MAX(a.`vouAmt`),2) <> ROUND(SUM(b.`vouAppAmt`),2)"
                                   " OR ROUND(MAX(a.`vouAmtTax`),2) <> ROUND(SUM(b.`vouAppAmtTax`),2)"
                                   " OR SUM(CASE WHEN b.`vouTransDate` IS NULL OR (b.`vouTransDate`>=%4"
                                   " AND (b.`vouAppAmt`+b.`vouAppAmtTax`)<>0) THEN 1 ELSE 0 END)>0"
                                   " ORDER BY 2, 1")
                        .arg(listedAccountKey,
                             namesAnAccount(query, databaseType, QStringLiteral("c.`acctCode`")),
                             itemConditions(query, databaseType).join(QStringLiteral(" AND ")), monthStart);
}

// The payments applied up to the as-at date to every voucher that could be
// an item of the query (settled ones too), per invoice key, in date and key
// order: one statement, whatever the number of items.
std::optional<QHash<QString, Array>> StatementOfAccount::paymentsByInvoice(RVDataModeller& modeller,
                                                                           const Query& query, QString* error)
{
    const QString databaseType = modeller.databaseType();
    const QString sql =
        QStringLiteral(
            "SELECT b.`vouKey` AS `vouKey`, b.`vouInvoiceKey` AS `vouInvoiceKey`, "
            "b.`vouTransDate` AS `vouTransDate`, p.`vouRefNo` AS `vouRefNo`, "
            "p.`vouInvoiceNo` AS `vouInvoiceNo`, p.`vouInvoiceType` AS `vouInvoiceType`, "
            "p.`vouJournalType` AS `vouJournalType`, p.`vouDescription` AS `vouDescription`, "
            "p.`vouCostCentre1` AS `vouCostCentre1`, p.`vouCurrencyCode` AS `vouCurrencyCode`, "
            "p.`vouExchangeRate` AS `vouExchangeRate`, b.`vouAppAmt` AS `vouAppAmt`, "
            "b.`vouAppAmtTax` AS `vouAppAmtTax` "
            "FROM `act_payments` b JOIN `act_vouchers` p ON p.`vouKey`=b.`vouKey` "
            "JOIN `act_vouchers` a ON a.`vouKey`=b.`vouInvoiceKey` "
            "WHERE %1 AND %2 AND b.`vouTransDate`<=%3 AND (b.`vouAppAmt`<>0 OR b.`vouAppAmtTax`<>0) "
            "ORDER BY b.`vouTransDate`, b.`vouKey`")
            .arg(itemConditions(query, databaseType).join(QStringLiteral(" AND ")),
                 namesAnAccount(query, databaseType, QString()),
                 RVDataModeller::quotedStringForObject(day(query.asAt), databaseType));
    const std::optional<Array> rows = modeller.lookup(sql, error);
    if (!rows)
        return std::nullopt;
    QHash<QString, Array> payments;
    for (const Value& row : *rows)
        payments[row.record().objectForKey(vouInvoiceKey).toString()].append(row);
    return payments;
}

// 1. The items of every account asked for, one statement.
// 2. The payments of all of them up to the as-at date.
// 3. Each item gets its applied and due amounts, its date as a date, its
//    computed keys and, with the details, its child rows.
std::optional<Array> StatementOfAccount::getOutsdVouchersForAcct(RVDataModeller& modeller, const Query& query,
                                                                 QString* error)
{
    if (query.accounts.isEmpty())
        return Array();
    const std::optional<Array> items = modeller.lookup(openItemsStatement(query, modeller.databaseType()), error);
    if (!items)
        return std::nullopt;
    const auto payments = paymentsByInvoice(modeller, query, error);
    if (!payments)
        return std::nullopt;
    for (const Value& value : *items) {
        Record item = value.record();
        const Array applied = payments->value(item.objectForKey(vouKey).toString());
        Decimal appliedAmount;
        Decimal appliedTax;
        for (const Value& payment : applied) {
            appliedAmount += amount(payment.record().objectForKey(vouAppAmt));
            appliedTax += amount(payment.record().objectForKey(vouAppAmtTax));
        }
        item.setObject(QDateTime(localDay(item.objectForKey(vouTransDate)), QTime(0, 0)), vouTransDate);
        item.setObject(amount(item.objectForKey(vouAmt)), vouAmt);
        item.setObject(amount(item.objectForKey(vouAmtTax)), vouAmtTax);
        item.setObject(appliedAmount, vouAppAmt);
        item.setObject(appliedTax, vouAppAmtTax);
        item.setObject(amount(item.objectForKey(vouAmt)) - appliedAmount, vouAmtDue);
        item.setObject(amount(item.objectForKey(vouAmtTax)) - appliedTax, vouAmtTaxDue);
        formatRecord(item);
        if (query.details)
            item.setObject(formatPaymentDetails(item, applied), paymentDetailsKey);
    }
    return *items;
}

void StatementOfAccount::formatRecord(Record item)
{
    item.setObject(invoiceRecordType, recordTypeKey);
    item.setObject(item.objectForKey(vouKey), vouInvoiceKey);
    item.setObject(amount(item.objectForKey(vouAmt)) + amount(item.objectForKey(vouAmtTax)), vouAmtNet);
    item.setObject(amount(item.objectForKey(vouAmtDue)) + amount(item.objectForKey(vouAmtTaxDue)), vouAmtNetDue);
}

Array StatementOfAccount::formatPaymentDetails(const Record& item, const Array& payments)
{
    const Value invoiceKey = item.objectForKey(vouKey);
    const QString none;
    Array rows;
    Decimal paidAmount;
    Decimal paidTax;
    for (const Value& value : payments) {
        const Record payment = value.record();
        const Decimal paymentAmount = -amount(payment.objectForKey(vouAppAmt));
        const Decimal paymentTax = -amount(payment.objectForKey(vouAppAmtTax));
        paidAmount += paymentAmount;
        paidTax += paymentTax;
        rows.append(
            Record{{recordTypeKey, QStringLiteral("Payment")},
                   {vouInvoiceKey, invoiceKey},
                   {vouKey, payment.objectForKey(vouKey)},
                   {vouJournalType, payment.objectForKey(vouJournalType)},
                   {vouTransDate, QDateTime(localDay(payment.objectForKey(vouTransDate)), QTime(0, 0))},
                   {vouRefNo, payment.objectForKey(vouRefNo)},
                   {vouInvoiceNo, payment.objectForKey(vouInvoiceNo)},
                   {vouYourRefNo, payment.objectForKey(vouRefNo)},
                   {vouDescription, QStringLiteral("   ") + payment.objectForKey(vouDescription).toString()},
                   {vouAmt, paymentAmount},
                   {vouAmtTax, paymentTax},
                   {vouAppAmt, Decimal()},
                   {vouAppAmtTax, Decimal()},
                   {vouAmtNet, paymentAmount + paymentTax},
                   {vouAmtNetDue, none}});
    }
    const Decimal dueAmount = amount(item.objectForKey(vouAmt)) + paidAmount;
    const Decimal dueTax = amount(item.objectForKey(vouAmtTax)) + paidTax;
    rows.append(Record{{recordTypeKey, QStringLiteral("Due")},
                       {vouInvoiceKey, invoiceKey},
                       {vouKey, none},
                       {vouJournalType, none},
                       {vouTransDate, none},
                       {vouRefNo, none},
                       {vouInvoiceNo, none},
                       {vouYourRefNo, none},
                       {vouDescription, L("****TOTAL DUE")},
                       {vouAmt, dueAmount},
                       {vouAmtTax, dueTax},
                       {vouAppAmt, Decimal()},
                       {vouAppAmtTax, Decimal()},
                       {vouAmtNet, dueAmount + dueTax},
                       {vouAmtNetDue, none}});
    rows.append(Record{{recordTypeKey, none},
                       {vouInvoiceKey, invoiceKey},
                       {vouKey, none},
                       {vouJournalType, none},
                       {vouTransDate, none},
                       {vouRefNo, none},
                       {vouDescription, none},
                       {vouAmt, none},
                       {vouAmtTax, none},
                       {vouAppAmt, none},
                       {vouAppAmtTax, none},
                       {vouAmtNet, none},
                       {vouAmtNetDue, none}});
    return rows;
}

QString StatementOfAccount::agingKeyForAge(qint64 days)
{
    static const qint64 upperAges[] = {30, 60, 90, 120, 180, 360};
    for (int bucket = 0; bucket < 6; ++bucket)
        if (days <= upperAges[bucket])
            return agingKeys().at(bucket);
    return agingKeys().at(6);
}

Record StatementOfAccount::generateAgingTotals(const Array& items, const QDate& asAt)
{
    QHash<QString, Decimal> sums;
    for (const Value& value : items) {
        const Record item = value.record();
        const Decimal due = amount(item.objectForKey(vouAmt)) + amount(item.objectForKey(vouAmtTax))
                            - amount(item.objectForKey(vouAppAmt)) - amount(item.objectForKey(vouAppAmtTax));
        // Calendar days: a daylight-saving change in between moves no item.
        const qint64 age = localDay(item.objectForKey(vouTransDate)).daysTo(asAt);
        sums[agingKeyForAge(age)] += due;
        sums[agingKeys().last()] += due;
    }
    Record totals;
    for (const QString& key : agingKeys())
        totals.setObject(sums.value(key), key);
    return totals;
}

std::optional<QString> StatementOfAccount::getFormattedAddressForAcct(RVDataModeller& modeller,
                                                                      const QString& acctCode, QString* error)
{
    const std::optional<Array> rows = modeller.lookup(
        QStringLiteral("SELECT c.`acctTitle` AS `acctTitle`, d.`acctAddressLine1` AS `acctAddressLine1`, "
                       "d.`acctAddressLine2` AS `acctAddressLine2`, d.`acctAddressLine3` AS `acctAddressLine3`, "
                       "d.`acctAddressLine4` AS `acctAddressLine4`, d.`acctAddressPostal` AS `acctAddressPostal`, "
                       "d.`acctAddressCountry` AS `acctAddressCountry` "
                       "FROM `act_accounts` c LEFT JOIN `act_address` d ON c.`acctCode`=d.`acctCode` "
                       "WHERE c.`acctCode`=%1")
            .arg(RVDataModeller::quotedStringForObject(acctCode, modeller.databaseType())),
        error);
    if (!rows)
        return std::nullopt;
    if (rows->isEmpty())
        return QString();
    const Record row = rows->recordAt(0);
    const QChar end = QLatin1Char('\r');
    QString block = row.objectForKey(AccountKeys::acctTitle).toString() + end;
    for (const QString& line : {AccountKeys::acctAddressLine1, AccountKeys::acctAddressLine2,
                                AccountKeys::acctAddressLine3, AccountKeys::acctAddressLine4}) {
        const QString text = row.objectForKey(line).toString();
        if (!text.isEmpty())
            block += text + end;
    }
    block += row.objectForKey(AccountKeys::acctAddressCountry).toString();
    const QString postal = row.objectForKey(AccountKeys::acctAddressPostal).toString();
    if (!postal.isEmpty())
        block += QLatin1Char(' ') + postal;
    return block;
}

QDate StatementOfAccount::localDay(const Value& value)
{
    if (value.isDate())
        return value.date().toLocalTime().date();
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

Decimal StatementOfAccount::amount(const Value& value)
{
    return BalancesEngine::figureOf(value);
}

QString StatementOfAccount::candidatesStatement(const AgingQuery& query, const QString& databaseType)
{
    const auto quoted = [&databaseType](const QString& value) {
        return RVDataModeller::quotedStringForObject(value, databaseType);
    };
    const QString debtorOrCreditor = QStringLiteral("b.`acctDebtorCreditor` IS NOT NULL AND b.`acctDebtorCreditor` <> ''");
    const QString oneAccount = query.account.isEmpty() ? QString() : QStringLiteral(" AND b.`acctCode`=") + quoted(query.account);
    if (query.includeAccountsWithNoItems)
        return QStringLiteral("SELECT b.`acctCode` AS `acctCode`, b.`acctTitle` AS `acctTitle` FROM `act_accounts` b WHERE ")
               + debtorOrCreditor + oneAccount + QStringLiteral(" ORDER BY 1");
    QStringList limits;
    if (!query.currency.isEmpty())
        limits << QStringLiteral("a.`vouCurrencyCode`=") + quoted(query.currency);
    if (!query.costCentre.isEmpty() && query.costCentre != BalancesEngine::allCostCentres())
        limits << QStringLiteral("a.`vouCostCentre1`=") + quoted(query.costCentre);
    if (query.account.isEmpty())
        limits << QStringLiteral("a.`vouTransDate`<=") + quoted(day(query.asAt));
    QStringList selections;
    for (const AccountColumn& account : accountColumns) {
        const QString column = QLatin1String(account.column);
        QStringList conditions = limits;
        conditions.prepend(QStringLiteral("a.`%1`=b.`acctCode`").arg(column));
        if (column != QLatin1String("vouArapCode"))
            conditions << debtorOrCreditor;
        selections << QStringLiteral("SELECT b.`acctCode` AS `acctCode`, MAX(b.`acctTitle`) AS `acctTitle` "
                                     "FROM `act_vouchers` a, `act_accounts` b WHERE ")
                          + conditions.join(QStringLiteral(" AND ")) + oneAccount
                          + QStringLiteral(" GROUP BY b.`acctCode`");
    }
    return selections.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY 1");
}

// 1. The candidates, one statement.
// 2. The open items of all of them at once (an item counts for every
//    candidate it names) with their payments: two statements.
// 3. The ageing per account in memory.
std::optional<Array> StatementOfAccount::agingRows(RVDataModeller& modeller, const AgingQuery& query, QString* error)
{
    const std::optional<Array> candidates = modeller.lookup(candidatesStatement(query, modeller.databaseType()), error);
    if (!candidates)
        return std::nullopt;
    Query items;
    for (const Value& candidate : *candidates)
        items.accounts << candidate.record().objectForKey(AccountKeys::acctCode).toString();
    items.currency = query.currency;
    items.costCentre = query.costCentre;
    items.asAt = query.asAt;
    items.details = false;
    const std::optional<Array> open = getOutsdVouchersForAcct(modeller, items, error);
    if (!open)
        return std::nullopt;
    QHash<QString, Array> itemsOfAccount;
    for (const Value& item : *open)
        itemsOfAccount[item.record().objectForKey(listedAccountKey).toString()].append(item);
    Array rows;
    for (const Value& value : *candidates) {
        const Record candidate = value.record();
        const Array accountItems =
            itemsOfAccount.value(candidate.objectForKey(AccountKeys::acctCode).toString());
        if (accountItems.isEmpty() && !query.includeAccountsWithNoItems)
            continue;
        Record row = generateAgingTotals(accountItems, query.asAt);
        row.setObject(candidate.objectForKey(AccountKeys::acctCode), AccountKeys::acctCode);
        row.setObject(candidate.objectForKey(AccountKeys::acctTitle), AccountKeys::acctTitle);
        rows.append(row);
    }
    return rows;
}
