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

// Whether the account `c` is a debtor or creditor.
const QString debtorOrCreditor =
    QStringLiteral("c.`acctDebtorCreditor` IS NOT NULL AND c.`acctDebtorCreditor` <> ''");

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The local days of stored dates and the stored instants of local midnights,
// each worked out once per distinct value: every conversion through the
// local zone rereads the zone's settings, which costs more than the rest of
// an item when thousands of items share a few hundred dates.
class LocalDays {
public:
    QDate dayOf(const Value& value)
    {
        if (!value.isDate())
            return StatementOfAccount::localDay(value);
        const qint64 instant = value.date().toMSecsSinceEpoch();
        auto found = days_.constFind(instant);
        if (found == days_.constEnd())
            found = days_.insert(instant, StatementOfAccount::localDay(value));
        return *found;
    }

    // The local midnight that starts the day, as an item stores its date.
    Value midnightOf(const QDate& date)
    {
        auto found = midnights_.constFind(date.toJulianDay());
        if (found == midnights_.constEnd())
            found = midnights_.insert(date.toJulianDay(), Value(QDateTime(date, QTime(0, 0))));
        return *found;
    }

private:
    QHash<qint64, QDate> days_;
    QHash<qint64, Value> midnights_;
};

// The bucket of an age in days, an index into agingKeys().
int bucketOfAge(qint64 days)
{
    static const qint64 upperAges[] = {30, 60, 90, 120, 180, 360};
    for (int bucket = 0; bucket < 6; ++bucket)
        if (days <= upperAges[bucket])
            return bucket;
    return 6;
}

// The eight ageing sums of one account, added item by item.
struct Ageing {
    static constexpr int bucketCount = 7;
    // Buckets by age, then the sum of all.
    Decimal sums[bucketCount + 1];

    // An item's due amount (its amounts less what was applied to it, each
    // read as the book's figure), aged from its local day to the as-at date.
    void add(const QDate& date, const QDate& asAt, const Value& itemAmount, const Value& itemTax,
             const Value& appliedAmount, const Value& appliedTax)
    {
        const Decimal due = StatementOfAccount::amount(itemAmount) + StatementOfAccount::amount(itemTax)
                            - StatementOfAccount::amount(appliedAmount) - StatementOfAccount::amount(appliedTax);
        // Calendar days: a daylight-saving change in between moves no item.
        sums[bucketOfAge(date.daysTo(asAt))] += due;
        sums[bucketCount] += due;
    }

    // The sums under agingKeys().
    Record totals() const
    {
        Record totals;
        for (int bucket = 0; bucket <= bucketCount; ++bucket)
            totals.setObject(sums[bucket], StatementOfAccount::agingKeys().at(bucket));
        return totals;
    }
};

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

// The conditions on an item `a` besides the join to the accounts it names.
QStringList StatementOfAccount::itemConditions(const Query& query, const QString& databaseType)
{
    const auto quoted = [&databaseType](const QString& value) {
        return RVDataModeller::quotedStringForObject(value, databaseType);
    };
    QStringList conditions;
    // One account first, on the voucher's own columns: it turns away nearly
    // every voucher before the account is looked up for it.
    if (query.accounts.count() == 1)
        conditions << quoted(query.accounts.first())
                          + QStringLiteral(" IN (a.`vouArapCode`, a.`vouCheckAcctIn`, a.`vouCheckAcctOut`)");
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
QString StatementOfAccount::openItemsStatement(const Query& query, const QString& databaseType)
{
    QString columns = QStringLiteral("a.`vouKey` AS `vouKey`, a.`vouTransDate` AS `vouTransDate`");
    for (const QString& item : query.details ? itemColumns() : QStringList{vouAmt, vouAmtTax})
        columns += QStringLiteral(", MAX(a.`%1`) AS `%1`").arg(item);
    columns += QStringLiteral(", c.`acctCode` AS `%1`").arg(listedAccountKey);
    // Ordered as grouped (by date and key): SQLite sorts once.
    const QString order = QStringLiteral("a.`vouTransDate`, a.`vouKey`, c.`acctCode`");
    return groupedItemsStatement(query, databaseType, columns,
                                 namesAnAccount(query, databaseType, QStringLiteral("c.`acctCode`")), QString(),
                                 order, order);
}

// The vouchers `a` of the query named by an account `c` (`naming`) and
// joined to all their links `b`, one row per voucher and account (`grouping`
// names the voucher's key and date and the account's code, in any order). An
// item is open when
// 1. it has no link,
// 2. its links do not settle it (sums over all of them), or
// 3. it has a link from the first day of the as-at month on that moves an
//    amount (or one without a date).
// Every column is qualified: vouKey and vouTransDate are in both tables.
// `joins` come after the links.
QString StatementOfAccount::groupedItemsStatement(const Query& query, const QString& databaseType,
                                                  const QString& columns, const QString& naming,
                                                  const QString& joins, const QString& grouping,
                                                  const QString& order)
{
    const QString monthStart = RVDataModeller::quotedStringForObject(
        day(QDate(query.asAt.year(), query.asAt.month(), 1)), databaseType);
    // Without a voucher's key every voucher is read: in table order.
    const QString vouchers = query.voucherKey.isEmpty()
                                 ? RVDataModeller::wholeTable(QStringLiteral("act_vouchers"), QStringLiteral("a"),
                                                              databaseType)
                                 : QStringLiteral("`act_vouchers` a");
    return QStringLiteral("SELECT %1 FROM `act_accounts` c JOIN %8 ON %2 "
                          "LEFT JOIN `act_payments` b ON a.`vouKey`=b.`vouInvoiceKey`%3 WHERE %4 GROUP BY %5 "
                          "HAVING COUNT(b.`vouInvoiceKey`)=0"
                          " OR ROUND(MAX(a.`vouAmt`),2) <> ROUND(SUM(b.`vouAppAmt`),2)"
                          " OR ROUND(MAX(a.`vouAmtTax`),2) <> ROUND(SUM(b.`vouAppAmtTax`),2)"
                          " OR SUM(CASE WHEN b.`vouTransDate` IS NULL OR (b.`vouTransDate`>=%6"
                          " AND (b.`vouAppAmt`+b.`vouAppAmtTax`)<>0) THEN 1 ELSE 0 END)>0"
                          " ORDER BY %7")
        .arg(columns, naming, joins, itemConditions(query, databaseType).join(QStringLiteral(" AND ")), grouping,
             monthStart, order, vouchers);
}

// The payments applied up to the as-at date to the items, per invoice key,
// in date and key order. Asked by the items' keys, which the links' index
// finds, rather than by the accounts, which would read every link of the
// book: one statement per thousand items, never one per item.
std::optional<QHash<QString, Array>> StatementOfAccount::paymentsByInvoice(RVDataModeller& modeller,
                                                                           const Query& query,
                                                                           const QStringList& itemKeys,
                                                                           QString* error)
{
    constexpr qsizetype keysPerStatement = 1000;
    const QString databaseType = modeller.databaseType();
    QHash<QString, Array> payments;
    for (qsizetype first = 0; first < itemKeys.count(); first += keysPerStatement) {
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
                "WHERE b.`vouInvoiceKey` IN (%1) AND b.`vouTransDate`<=%2 "
                "AND (b.`vouAppAmt`<>0 OR b.`vouAppAmtTax`<>0) "
                "ORDER BY b.`vouTransDate`, b.`vouKey`")
                .arg(RVDataModeller::quotedListForStrings(itemKeys.mid(first, keysPerStatement), databaseType),
                     RVDataModeller::quotedStringForObject(day(query.asAt), databaseType));
        const std::optional<Array> rows = modeller.lookup(sql, error);
        if (!rows)
            return std::nullopt;
        for (const Value& row : *rows)
            payments[row.record().objectForKey(vouInvoiceKey).toString()].append(row);
    }
    return payments;
}

// 1. The items of every account asked for, one statement.
// 2. The payments of all of them up to the as-at date, by their keys.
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
    QStringList itemKeys;
    itemKeys.reserve(items->count());
    for (const Value& item : *items) {
        const QString key = item.record().objectForKey(vouKey).toString();
        // An item listed for two asked accounts is asked for once.
        if (itemKeys.isEmpty() || itemKeys.last() != key)
            itemKeys << key;
    }
    const auto payments = paymentsByInvoice(modeller, query, itemKeys, error);
    if (!payments)
        return std::nullopt;
    // Each item is made anew from its row, its values in the row's key order
    // and then the computed ones; one key list serves every item.
    if (items->isEmpty())
        return Array();
    QStringList keys = items->recordAt(0).allKeys();
    const qsizetype dateIndex = keys.indexOf(vouTransDate);
    const qsizetype amountIndex = keys.indexOf(vouAmt);
    const qsizetype taxIndex = keys.indexOf(vouAmtTax);
    keys << vouAppAmt << vouAppAmtTax << vouAmtDue << vouAmtTaxDue << recordTypeKey << vouInvoiceKey << vouAmtNet
         << vouAmtNetDue;
    if (query.details)
        keys << paymentDetailsKey;
    LocalDays days;
    Array formatted;
    for (const Value& value : *items) {
        const Record row = value.record();
        const Array applied = payments->value(row.objectForKey(vouKey).toString());
        Decimal appliedAmount;
        Decimal appliedTax;
        for (const Value& payment : applied) {
            appliedAmount += amount(payment.record().objectForKey(vouAppAmt));
            appliedTax += amount(payment.record().objectForKey(vouAppAmtTax));
        }
        QList<Value> values = row.allValues();
        const Decimal itemAmount = amount(values.at(amountIndex));
        const Decimal itemTax = amount(values.at(taxIndex));
        values[dateIndex] = days.midnightOf(days.dayOf(values.at(dateIndex)));
        values[amountIndex] = itemAmount;
        values[taxIndex] = itemTax;
        const Decimal amountDue = itemAmount - appliedAmount;
        const Decimal taxDue = itemTax - appliedTax;
        const Value key = row.objectForKey(vouKey);
        values << appliedAmount << appliedTax << amountDue << taxDue << invoiceRecordType << key
               << itemAmount + itemTax << amountDue + taxDue;
        if (query.details)
            values << formatPaymentDetails(Record{{vouKey, key}, {vouAmt, itemAmount}, {vouAmtTax, itemTax}}, applied);
        formatted.append(Record::withDistinctKeys(keys, std::move(values)));
    }
    return formatted;
}

namespace {

// The keys of the child rows, shared by every row of a kind: thousands of
// items each get two or more.
const QStringList& paymentRowKeys()
{
    static const QStringList keys{StatementOfAccount::recordTypeKey, vouInvoiceKey, vouKey, vouJournalType,
                                  vouTransDate, vouRefNo, vouInvoiceNo, vouYourRefNo, vouDescription, vouAmt,
                                  vouAmtTax, vouAppAmt, vouAppAmtTax, vouAmtNet, vouAmtNetDue};
    return keys;
}

const QStringList& separatorRowKeys()
{
    static const QStringList keys{StatementOfAccount::recordTypeKey, vouInvoiceKey, vouKey, vouJournalType,
                                  vouTransDate, vouRefNo, vouDescription, vouAmt, vouAmtTax, vouAppAmt,
                                  vouAppAmtTax, vouAmtNet, vouAmtNetDue};
    return keys;
}

} // namespace

Array StatementOfAccount::formatPaymentDetails(const Record& item, const Array& payments)
{
    const Value invoiceKey = item.objectForKey(vouKey);
    const Value none = QString();
    const Value zero = Decimal();
    Array rows;
    Decimal paidAmount;
    Decimal paidTax;
    for (const Value& value : payments) {
        const Record payment = value.record();
        const Decimal paymentAmount = -amount(payment.objectForKey(vouAppAmt));
        const Decimal paymentTax = -amount(payment.objectForKey(vouAppAmtTax));
        paidAmount += paymentAmount;
        paidTax += paymentTax;
        rows.append(Record::withDistinctKeys(
            paymentRowKeys(),
            {QStringLiteral("Payment"), invoiceKey, payment.objectForKey(vouKey), payment.objectForKey(vouJournalType),
             QDateTime(localDay(payment.objectForKey(vouTransDate)), QTime(0, 0)), payment.objectForKey(vouRefNo),
             payment.objectForKey(vouInvoiceNo), payment.objectForKey(vouRefNo),
             QStringLiteral("   ") + payment.objectForKey(vouDescription).toString(), paymentAmount, paymentTax, zero,
             zero, paymentAmount + paymentTax, none}));
    }
    const Decimal dueAmount = amount(item.objectForKey(vouAmt)) + paidAmount;
    const Decimal dueTax = amount(item.objectForKey(vouAmtTax)) + paidTax;
    rows.append(Record::withDistinctKeys(paymentRowKeys(), {QStringLiteral("Due"), invoiceKey, none, none, none, none,
                                                            none, none, L("****TOTAL DUE"), dueAmount, dueTax, zero,
                                                            zero, dueAmount + dueTax, none}));
    rows.append(Record::withDistinctKeys(separatorRowKeys(), {none, invoiceKey, none, none, none, none, none, none,
                                                              none, none, none, none, none}));
    return rows;
}

Record StatementOfAccount::generateAgingTotals(const Array& items, const QDate& asAt)
{
    Ageing ageing;
    LocalDays days;
    for (const Value& value : items) {
        const Record item = value.record();
        ageing.add(days.dayOf(item.objectForKey(vouTransDate)), asAt, item.objectForKey(vouAmt),
                   item.objectForKey(vouAmtTax), item.objectForKey(vouAppAmt), item.objectForKey(vouAppAmtTax));
    }
    return ageing.totals();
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

// What a voucher `alias` must match to make the accounts it names candidates:
// the currency and the cost centre and, unless one account is asked for, the
// as-at date.
QStringList StatementOfAccount::candidateLimits(const AgingQuery& query, const QString& databaseType,
                                                const QString& alias)
{
    const auto quoted = [&databaseType](const QString& value) {
        return RVDataModeller::quotedStringForObject(value, databaseType);
    };
    QStringList limits;
    if (!query.currency.isEmpty())
        limits << QStringLiteral("%1.`vouCurrencyCode`=").arg(alias) + quoted(query.currency);
    if (!query.costCentre.isEmpty() && query.costCentre != BalancesEngine::allCostCentres())
        limits << QStringLiteral("%1.`vouCostCentre1`=").arg(alias) + quoted(query.costCentre);
    if (query.account.isEmpty())
        limits << QStringLiteral("%1.`vouTransDate`<=").arg(alias) + quoted(day(query.asAt));
    return limits;
}

QString StatementOfAccount::candidatesStatement(const AgingQuery& query, const QString& databaseType)
{
    const QString oneAccount =
        query.account.isEmpty()
            ? QString()
            : QStringLiteral(" AND c.`acctCode`=") + RVDataModeller::quotedStringForObject(query.account, databaseType);
    if (query.includeAccountsWithNoItems)
        return QStringLiteral("SELECT c.`acctCode` AS `acctCode`, c.`acctTitle` AS `acctTitle` FROM `act_accounts` c WHERE ")
               + debtorOrCreditor + oneAccount + QStringLiteral(" ORDER BY 1");
    const QStringList limits = candidateLimits(query, databaseType, QStringLiteral("a"));
    QStringList selections;
    for (const AccountColumn& account : accountColumns) {
        const QString column = QLatin1String(account.column);
        QStringList conditions = limits;
        conditions.prepend(QStringLiteral("a.`%1`=c.`acctCode`").arg(column));
        if (column != QLatin1String("vouArapCode"))
            conditions << debtorOrCreditor;
        selections << QStringLiteral("SELECT c.`acctCode` AS `acctCode`, MAX(c.`acctTitle`) AS `acctTitle` "
                                     "FROM `act_vouchers` a, `act_accounts` c WHERE ")
                          + conditions.join(QStringLiteral(" AND ")) + oneAccount
                          + QStringLiteral(" GROUP BY c.`acctCode`");
    }
    return selections.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY 1");
}

// The open items of the candidates, each with its account's code and title
// and the exact sums applied to it up to the as-at date, ordered by account.
// Without accounts (no includeAccountsWithNoItems) the candidates are told
// by the join itself, as the candidates statement tells them: any account
// named as receivable or payable account (the item itself is a voucher that
// names it within the limits), and an account named as bank account when it
// is a debtor or creditor or when a voucher within the limits names it as
// receivable or payable account. The applied sums count the links dated up
// to the as-at date whose payment voucher exists (`p`, at most one per
// link), each amount rounded to the book's figure as the statement reads it;
// whether an item is open is still told by all its links.
QString StatementOfAccount::agingItemsStatement(const AgingQuery& query, const QStringList& accounts,
                                                const QString& databaseType)
{
    Query items;
    // One account asked for is also looked for on the vouchers' own columns
    // first, which turns nearly every voucher away before the join.
    items.accounts = accounts.isEmpty() && !query.account.isEmpty() ? QStringList{query.account} : accounts;
    items.currency = query.currency;
    items.costCentre = query.costCentre;
    items.asAt = query.asAt;
    QString naming;
    if (query.includeAccountsWithNoItems) {
        naming = namesAnAccount(items, databaseType, QStringLiteral("c.`acctCode`"));
    } else {
        const QStringList limits = candidateLimits(query, databaseType, QStringLiteral("v"));
        const QString namedAsReceivableOrPayable =
            QStringLiteral("c.`acctCode` IN (SELECT v.`vouArapCode` FROM `act_vouchers` v%1)")
                .arg(limits.isEmpty() ? QString() : QStringLiteral(" WHERE ") + limits.join(QStringLiteral(" AND ")));
        QStringList namings;
        for (const AccountColumn& column : accountColumns) {
            const bool bank = QLatin1String(column.column) != QLatin1String("vouArapCode");
            namings << QStringLiteral("(a.`%1`=c.`acctCode` AND a.`vouJournalType` IN (%2)%3)")
                           .arg(QLatin1String(column.column), QLatin1String(column.journals),
                                bank ? QStringLiteral(" AND (%1 OR %2)").arg(debtorOrCreditor, namedAsReceivableOrPayable)
                                     : QString());
        }
        naming = QStringLiteral("(%1)").arg(namings.join(QStringLiteral(" OR ")));
        if (!query.account.isEmpty())
            naming += QStringLiteral(" AND c.`acctCode`=") + RVDataModeller::quotedStringForObject(query.account, databaseType);
    }
    const int digits = BalancesEngine::fractionDigits();
    const QString asAt = RVDataModeller::quotedStringForObject(day(query.asAt), databaseType);
    const auto applied = [&](const QString& column) {
        return RVDataModeller::exactSum(
            QStringLiteral("CASE WHEN b.`vouTransDate`<=%1 AND p.`vouKey` IS NOT NULL THEN ROUND(b.`%2`,%3) END")
                .arg(asAt, column, QString::number(digits)),
            digits, databaseType);
    };
    // Ordered as grouped, by the account first: SQLite sorts once. The key
    // is not read.
    const QString columns =
        QStringLiteral("a.`vouTransDate` AS `vouTransDate`, MAX(a.`vouAmt`) AS `vouAmt`, "
                       "MAX(a.`vouAmtTax`) AS `vouAmtTax`, %1 AS `vouAppAmt`, %2 AS `vouAppAmtTax`, "
                       "c.`acctCode` AS `acctCode`, MAX(c.`acctTitle`) AS `acctTitle`")
            .arg(applied(QStringLiteral("vouAppAmt")), applied(QStringLiteral("vouAppAmtTax")));
    return groupedItemsStatement(items, databaseType, columns, naming,
                                 QStringLiteral(" LEFT JOIN `act_vouchers` p ON p.`vouKey`=b.`vouKey`"),
                                 QStringLiteral("c.`acctCode`, a.`vouKey`, a.`vouTransDate`"),
                                 QStringLiteral("c.`acctCode`, a.`vouKey`, a.`vouTransDate`"));
}

// 1. With includeAccountsWithNoItems, the candidates: every debtor and
//    creditor, one cheap statement.
// 2. The open items of all candidates at once (an item counts for every
//    candidate it names) with their applied sums: one statement.
// 3. The ageing per account in memory, as the items are read.
std::optional<Array> StatementOfAccount::agingRows(RVDataModeller& modeller, const AgingQuery& query, QString* error)
{
    struct AccountAgeing {
        Value code;
        Value title;
        Ageing ageing;
    };
    QList<AccountAgeing> ageings;
    QHash<QString, qsizetype> indexOfAccount;
    QStringList accounts;
    if (query.includeAccountsWithNoItems) {
        const std::optional<Array> candidates =
            modeller.lookup(candidatesStatement(query, modeller.databaseType()), error);
        if (!candidates)
            return std::nullopt;
        for (const Value& value : *candidates) {
            const Record candidate = value.record();
            const Value code = candidate.objectForKey(AccountKeys::acctCode);
            accounts << code.toString();
            indexOfAccount.insert(code.toString(), ageings.count());
            ageings.append({code, candidate.objectForKey(AccountKeys::acctTitle), {}});
        }
        if (accounts.isEmpty())
            return Array();
    }
    const std::optional<Array> items =
        modeller.lookup(agingItemsStatement(query, accounts, modeller.databaseType()), error);
    if (!items)
        return std::nullopt;
    LocalDays days;
    for (const Value& value : *items) {
        const Record item = value.record();
        const Value code = item.objectForKey(AccountKeys::acctCode);
        auto index = indexOfAccount.constFind(code.toString());
        if (index == indexOfAccount.constEnd()) {
            index = indexOfAccount.insert(code.toString(), ageings.count());
            ageings.append({code, item.objectForKey(AccountKeys::acctTitle), {}});
        }
        ageings[*index].ageing.add(days.dayOf(item.objectForKey(vouTransDate)), query.asAt,
                                   item.objectForKey(vouAmt), item.objectForKey(vouAmtTax),
                                   item.objectForKey(vouAppAmt), item.objectForKey(vouAppAmtTax));
    }
    Array rows;
    for (const AccountAgeing& account : ageings) {
        Record row = account.ageing.totals();
        row.setObject(account.code, AccountKeys::acctCode);
        row.setObject(account.title, AccountKeys::acctTitle);
        rows.append(row);
    }
    return rows;
}
