#include "vouchers/UtilityJobs.h"

#include "accounts/BalancesEngine.h"
#include "book/AccountKeys.h"
#include "book/CompanyKeys.h"
#include "book/OpenBook.h"
#include "book/RecordKey.h"
#include "book/VoucherKeys.h"
#include "book/VoucherNotifications.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "vouchers/VoucherNumbering.h"
#include "vouchers/VoucherRecordController.h"
#include "vouchers/VoucherStore.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>

using namespace VoucherKeys;

namespace {

const QString logTable = QStringLiteral("act_log");
const QString retainedEarningsType = QStringLiteral("S");
const QString systemUser = QStringLiteral("SYS");

// The cost centres of levels 1, 2 and 3 that a system voucher and its lines carry.
struct CostCentres {
    QString level1;
    QString level2;
    QString level3;
};

struct Month {
    qint64 year;
    qint64 month;
};

Month followingMonth(qint64 year, qint64 month)
{
    return month == 12 ? Month{year + 1, 1} : Month{year, month + 1};
}

Month precedingMonth(qint64 year, qint64 month)
{
    return month == 1 ? Month{year - 1, 12} : Month{year, month - 1};
}

// "202403": the form of `vouYearMonth` and `consYearMonth`.
QString yearMonthText(qint64 year, qint64 month)
{
    return platform::format(QStringLiteral("%04ld%02ld"), {year, month});
}

int fractionDigits()
{
    return Decimal::roundingScale().value_or(2);
}

// Sums computed by the back end are rounded to the base currency's digits
// before they are compared with zero.
Decimal roundedAmount(const Value& sum)
{
    return sum.toDecimal().rounded(fractionDigits());
}

// The company row "MAIN" with the columns asked for; an empty record without one.
Record companyRow(const QString& columns, PeriodJob& job)
{
    const Array rows =
        job.lookup(QStringLiteral("SELECT %1 FROM act_company WHERE `comCode`='MAIN' ").arg(columns));
    return rows.isEmpty() ? Record() : rows.recordAt(0);
}

qint64 financialYearClosingMonth(PeriodJob& job)
{
    return companyRow(QStringLiteral("`comFYClosingMonth`"), job)
        .objectForKey(CompanyKeys::comFYClosingMonth)
        .toInteger();
}

// The codes of a level's setup list, in code order.
QStringList costCentreCodes(int level, PeriodJob& job)
{
    QStringList codes;
    const Array rows = job.lookup(
        QStringLiteral("SELECT `code` FROM act_costcentre WHERE `centrelevel` = %1 ORDER BY `code`")
            .arg(level));
    for (const Value& row : rows)
        codes.append(row.record().objectForKey(QStringLiteral("code")).toString());
    return codes;
}

// The order of the cost centres of one level on retained-earnings vouchers:
// the codes of the level's setup list in their order, then every other code
// a line carries (the empty one, codes since removed from the list) by code.
class LevelOrder {
public:
    explicit LevelOrder(const QStringList& listed)
    {
        for (qsizetype i = 0; i < listed.size(); ++i)
            positions_.insert(listed[i], i);
    }
    bool before(const QString& a, const QString& b) const
    {
        const qsizetype first = positions_.value(a, positions_.size());
        const qsizetype second = positions_.value(b, positions_.size());
        return first != second ? first < second : a < b;
    }

private:
    QHash<QString, qsizetype> positions_;
};

// Combinations of cost centres in voucher order: level 1 outermost.
class CombinationOrder {
public:
    explicit CombinationOrder(PeriodJob& job)
        : levels_{LevelOrder(costCentreCodes(1, job)), LevelOrder(costCentreCodes(2, job)),
                  LevelOrder(costCentreCodes(3, job))}
    {
    }
    bool operator()(const CostCentres& a, const CostCentres& b) const
    {
        const std::array<QString, 3> first{a.level1, a.level2, a.level3};
        const std::array<QString, 3> second{b.level1, b.level2, b.level3};
        for (size_t level = 0; level < levels_.size(); ++level)
            if (first[level] != second[level])
                return levels_[level].before(first[level], second[level]);
        return false;
    }

private:
    std::array<LevelOrder, 3> levels_;
};

// The profit-and-loss sums of each combination, in voucher order.
using CombinationSums = std::map<CostCentres, Array, CombinationOrder>;

// A line's cost centre of one level as the grouping sees it: a missing
// value is the empty code.
QString lineCentre(int level)
{
    return QStringLiteral("COALESCE(d.`vouCostCentre%1`, '')").arg(level);
}

// The twelve months ending with a year-end month, as "%04ld%02ld" texts.
struct FinancialYear {
    QString first;
    QString last;
};

FinancialYear financialYearEnding(qint64 year, qint64 month)
{
    const Month start = month == 12 ? Month{year, 1} : Month{year - 1, month + 1};
    return {yearMonthText(start.year, start.month), yearMonthText(year, month)};
}

// The last month of the financial year (of those given) that a line's
// voucher falls in; NULL for a voucher of none of them. One year needs no
// test per line: the query's range already holds its months only.
QString financialYearOfLine(const QList<FinancialYear>& years, PeriodJob& job)
{
    if (years.size() == 1)
        return job.quoted(years.first().last);
    QString cases;
    for (const FinancialYear& each : years)
        cases += QStringLiteral("WHEN v.`vouYearMonth` >= %1 AND v.`vouYearMonth` <= %2 THEN %3 ")
                     .arg(job.quoted(each.first), job.quoted(each.last), job.quoted(each.last));
    return QStringLiteral("CASE %1END").arg(cases);
}

// The profit-and-loss movement of each financial year, by its last month,
// per combination of cost centres as the lines carry them and per account,
// in one grouped pass over the lines of those years' vouchers;
// retained-earnings vouchers never count.
std::map<QString, CombinationSums> profitAndLossSums(const QList<FinancialYear>& years, PeriodJob& job)
{
    const BalancesEngine::LineSource lines =
        BalancesEngine::lineSource(BalancesEngine::LinePlan::PeriodVouchers, job.databaseType());
    const QString yearOfLine = financialYearOfLine(years, job);
    QStringList grouped{lineCentre(1), lineCentre(2), lineCentre(3)};
    // A constant cannot stand in GROUP BY on PostgreSQL.
    if (years.size() > 1)
        grouped.prepend(yearOfLine);
    const auto amountSum = [&job](const QString& amount) {
        return RVDataModeller::exactSum(amount, fractionDigits(), job.databaseType());
    };
    const auto [earliest, latest] =
        std::minmax_element(years.begin(), years.end(),
                            [](const FinancialYear& a, const FinancialYear& b) { return a.last < b.last; });
    const Array rows = job.lookup(
        QStringLiteral(
            "SELECT %1 AS `yearEnd`, %2 AS `vouCostCentre1`, %3 AS `vouCostCentre2`, %4 AS `vouCostCentre3`, "
            "d.`vouAcctCode` AS `vouAcctCode`, %5 AS `vouDebit`, %6 AS `vouCredit`, %7 AS `vouNetTrans` "
            "FROM %8 WHERE %9 IN (SELECT `acctCode` FROM act_accounts WHERE `acctGroup` = 'Profit and "
            "Loss') ")
            .arg(yearOfLine, lineCentre(1), lineCentre(2), lineCentre(3),
                 amountSum(QStringLiteral("d.`vouDebit`")), amountSum(QStringLiteral("d.`vouCredit`")),
                 amountSum(QStringLiteral("d.`vouDebit` - d.`vouCredit`")), lines.tables,
                 lines.accountColumn) +
        QStringLiteral("AND v.`vouType` <> %1 AND v.`vouYearMonth` >= %2 AND v.`vouYearMonth` <= %3 "
                       "GROUP BY %4, d.`vouAcctCode` ORDER BY d.`vouAcctCode`")
            .arg(job.quoted(retainedEarningsType), job.quoted(earliest->first), job.quoted(latest->last),
                 grouped.join(QStringLiteral(", "))));
    const CombinationOrder order(job);
    std::map<QString, CombinationSums> sums;
    for (const FinancialYear& each : years)
        sums.emplace(each.last, CombinationSums{order});
    for (const Value& row : rows) {
        const Record sum = row.record();
        // Lines of a year between the ones given belong to none (NULL).
        const auto year = sums.find(sum.objectForKey(QStringLiteral("yearEnd")).toString());
        if (year == sums.end())
            continue;
        year->second[{sum.objectForKey(vouCostCentre1).toString(), sum.objectForKey(vouCostCentre2).toString(),
                      sum.objectForKey(vouCostCentre3).toString()}]
            .append(sum);
    }
    return sums;
}

// The code of the first account holding the role "PandLAcct". The job fails
// when no account holds it or the first is a header: the year's result is
// never posted to no account, nor to one that only adds up others.
QString profitAndLossAccount(PeriodJob& job)
{
    const Array rows =
        job.lookup(QStringLiteral("SELECT `acctCode`, `acctTitle`, `acctHeaderDetail` FROM act_accounts "
                                  "WHERE `acctRole` = 'PandLAcct' ORDER BY `acctCode`"));
    if (rows.isEmpty()) {
        job.fail(
            L("No account performs the role Retained Earnings Account, so the year's result cannot be "
              "carried over. Give the role to a detail account on the Special Accounts tab of Preferences."));
        return QString();
    }
    const Record holder = rows.recordAt(0);
    if (holder.text(AccountKeys::acctHeaderDetail) == AccountKeys::header)
        job.fail(platform::format(L("The Retained Earnings Account %@ %@ is a header account, so the year's "
                                    "result cannot be carried over. Give the role to a detail account "
                                    "on the Special Accounts tab of Preferences."),
                                  {holder.text(AccountKeys::acctCode), holder.text(AccountKeys::acctTitle)}));
    return holder.text(AccountKeys::acctCode);
}

// A system voucher's header with its running number, stamped "SYS" and now,
// in the company's base currency at rate 1, status "Closed".
Record systemVoucher(const QString& numberingType, qint64 year, qint64 month, qint64 runningNo,
                     const QString& description, const QDateTime& transDate, const QDateTime& now,
                     const CostCentres& centres, PeriodJob& job)
{
    const Value currency =
        companyRow(QStringLiteral("`comLocalCurrency`"), job).objectForKey(CompanyKeys::comLocalCurrency);
    return Record{{vouKey, RecordKey::newKey(now)},
                  {vouJournalType, QStringLiteral("GE")},
                  {vouType, numberingType},
                  {vouYear, year},
                  {vouMonth, month},
                  {vouYearMonth, yearMonthText(year, month)},
                  {vouRunningNo, runningNo},
                  {vouRefNo, VoucherNumbering::referenceNo(numberingType, year, month, runningNo)},
                  {vouTransDate, transDate},
                  {vouDescription, description},
                  {vouStatus, UtilityJobs::closedStatus},
                  {vouCostCentre1, centres.level1},
                  {vouCostCentre2, centres.level2},
                  {vouCostCentre3, centres.level3},
                  {vouCurrencyCode, currency.toString()},
                  {vouExchangeRate, Decimal(1)},
                  {vouIdCreate, systemUser},
                  {vouDateCreate, now},
                  {vouIdUpdate, QString()},
                  {vouDateUpdate, now},
                  {vouRepeatKey, QString()},
                  {vouRepeatRules, QString()}};
}

// A system voucher's line; one of debit and credit is zero.
Record detailLine(const Record& voucher, qsizetype sequenceNo, const QString& accountCode,
                  const Decimal& debit, const Decimal& credit, const CostCentres& centres)
{
    return Record{{vouKey, voucher.objectForKey(vouKey)},
                  {vouSequenceNo, qint64(sequenceNo)},
                  {vouAcctCode, accountCode},
                  {vouDebit, debit},
                  {vouCredit, credit},
                  {vouCostCentre1, centres.level1},
                  {vouCostCentre2, centres.level2},
                  {vouCostCentre3, centres.level3}};
}

// A system voucher, like any other, posts to detail accounts only.
void insertVoucher(const Record& voucher, const Array& lines, PeriodJob& job)
{
    job.postsToDetailAccounts(lines);
    job.insert(vouchersTable, voucher);
    job.insert(linesTable, lines);
}

// Deletes the retained-earnings vouchers of the month, each header with its lines.
void deleteRetainedEarnings(qint64 year, qint64 month, PeriodJob& job)
{
    QStringList keys;
    for (const Value& row : job.lookup(
             QStringLiteral("SELECT `vouKey` FROM act_vouchers WHERE `vouType`=%1 AND `vouYear`=%2 "
                            "AND `vouMonth`=%3")
                 .arg(job.quoted(retainedEarningsType), QString::number(year), QString::number(month))))
        keys.append(row.record().objectForKey(vouKey).toString());
    if (keys.isEmpty())
        return;
    const QString list = RVDataModeller::quotedListForStrings(keys, job.databaseType());
    job.execute(QStringLiteral("DELETE FROM act_vouchers WHERE `vouKey` IN (%1)").arg(list));
    job.execute(QStringLiteral("DELETE FROM act_v_details WHERE `vouKey` IN (%1)").arg(list));
}

// The opening-balance rows of the start period for one level-1 cost centre.
Array openingBalances(const QString& startPeriod, const Value& costCentre1, PeriodJob& job)
{
    return job.lookup(
        QStringLiteral(
            "SELECT c.`consAcctCode` AS `consAcctCode`, c.`consOpeningBalance` AS `consOpeningBalance`, "
            "c.`consCostCentre1` AS `consCostCentre1`, a.`acctDebitCredit` AS `acctDebitCredit` "
            "FROM act_consacct c JOIN act_accounts a ON c.`consAcctCode` = a.`acctCode` "
            "WHERE c.`consYearMonth`=%1 AND c.`consCostCentre1`=%2 AND c.`consOpeningBalance` <> 0 "
            "ORDER BY c.`consAcctCode`, c.`consCostCentre2`, c.`consCostCentre3`")
            .arg(job.quoted(startPeriod), job.quoted(costCentre1)));
}

// The retained-earnings vouchers of a year-end month made anew from the
// year's sums.
// The accounts of the month's retained-earnings lines as stored now.
QStringList retainedEarningsAccounts(qint64 year, qint64 month, PeriodJob& job)
{
    QStringList codes;
    for (const Value& row : job.lookup(
             QStringLiteral("SELECT DISTINCT d.`vouAcctCode` AS `vouAcctCode` FROM act_vouchers v "
                            "JOIN act_v_details d ON d.`vouKey`=v.`vouKey` WHERE v.`vouType`=%1 "
                            "AND v.`vouYear`=%2 AND v.`vouMonth`=%3")
                 .arg(job.quoted(retainedEarningsType), QString::number(year), QString::number(month))))
        codes.append(row.record().objectForKey(vouAcctCode).toString());
    return codes;
}

// 1. The new vouchers are numbered above every old one of the month, which
//    then all go, whatever their cost centres.
// 2. Each combination whose accounts moved gets its voucher.
// 3. The windows that show figures hear of the lines that went and came as
//    of a saved voucher's, once the job has committed.
void replaceRetainedEarnings(qint64 year, qint64 month, const CombinationSums& sums, PeriodJob& job)
{
    qint64 runningNo = job.nextRunningNo(retainedEarningsType, year, month);
    QStringList codes = retainedEarningsAccounts(year, month, job);
    deleteRetainedEarnings(year, month, job);
    for (const auto& [centres, accounts] : sums) {
        const Record voucher = UtilityJobs::createRetainedEarningVoucherforYear(
            year, month, centres.level1, centres.level2, centres.level3, runningNo, job);
        const Array lines = UtilityJobs::createRetainedEarningVoucherDetails(
            accounts, voucher, centres.level1, centres.level2, centres.level3, job);
        if (lines.isEmpty())
            continue;
        insertVoucher(voucher, lines, job);
        ++runningNo;
        for (const Value& line : lines)
            codes.append(line.record().objectForKey(vouAcctCode).toString());
    }
    codes.removeDuplicates();
    if (codes.isEmpty())
        return;
    Array changed;
    for (const QString& code : codes)
        changed.append(code);
    const Record period{{VoucherNotifications::yearMonth, yearMonthText(year, month)},
                        {VoucherNotifications::accountCodes, changed}};
    job.post(VoucherNotifications::voucherDetailSaved, QVariant::fromValue(period));
    job.post(VoucherNotifications::periodSaved, QVariant::fromValue(period));
}

bool runJob(RVDataModeller& modeller, const std::function<void(PeriodJob&)>& steps, QString* error)
{
    PeriodJob job(modeller);
    return job.run([&] { steps(job); }, error);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool UtilityJobs::endsFinancialYear(qint64 month, qint64 closingMonth)
{
    return closingMonth >= 1 && closingMonth <= 12 && followingMonth(0, month).month == closingMonth;
}

bool UtilityJobs::runOnNewConnection(const std::function<void(PeriodJob&)>& steps, qint64 year, qint64 month,
                                     QString* error)
{
    if (month < 1 || month > 12 || year < 1 || year > 9999) {
        setError(error, platform::format(L("There is no accounting month %ld/%02ld."), {year, month}));
        return false;
    }
    const std::shared_ptr<RVDataModeller> modeller = OpenBook::dataModeller();
    if (!modeller) {
        setError(error, OpenBook::unreachableText());
        return false;
    }
    return runJob(*modeller, steps, error);
}

bool UtilityJobs::closeAccountForYear(qint64 year, qint64 month, const QString& user, QString* error)
{
    return runOnNewConnection(
        [&](PeriodJob& job) {
            // 0. No voucher of the month is saved or deleted while it closes.
            job.lockMonth(year, month);
            // 1. A year end first replaces its retained-earnings vouchers.
            if (endsFinancialYear(month, financialYearClosingMonth(job)))
                doUpdateRetainedEarningsForYear(year, month, job);
            // 2. The month's vouchers and its log row are closed.
            doUpdateVoucherStatus(closedStatus, year, month, job);
            doUpdateLogStatus(closedStatus, year, month, user, job);
            // 3. The following month is prepared, unless it has a row already.
            const Month next = followingMonth(year, month);
            doUpdateLogStatus(QString(), next.year, next.month, QString(), job);
        },
        year, month, error);
}

bool UtilityJobs::reOpenAccountForYear(qint64 year, qint64 month, const QString& user, QString* error)
{
    return runOnNewConnection(
        [&](PeriodJob& job) {
            job.lockMonth(year, month);
            doUpdateVoucherStatus(reOpenedStatus, year, month, job);
            doUpdateLogStatus(reOpenedStatus, year, month, user, job);
        },
        year, month, error);
}

bool UtilityJobs::transferHistoricalOpeningBalances(RVDataModeller& modeller, QString* error)
{
    return runJob(
        modeller,
        [](PeriodJob& job) {
            // 1. The financial year's start, and the month before it that takes the balances.
            const Record company = companyRow(QStringLiteral("`comFYStartYear`, `comFYStartMonth`"), job);
            const qint64 startYear = company.objectForKey(CompanyKeys::comFYStartYear).toInteger();
            const qint64 startMonth = company.objectForKey(CompanyKeys::comFYStartMonth).toInteger();
            const QString startPeriod = yearMonthText(startYear, startMonth);
            const Month target = precedingMonth(startYear, startMonth);
            // 2. One closing-balance voucher per level-1 cost centre holding balances;
            //    the financial year then starts with the target month.
            const Array costCentres = job.lookup(
                QStringLiteral(
                    "SELECT DISTINCT `consCostCentre1` FROM act_consacct "
                    "WHERE `consYearMonth`=%1 AND `consOpeningBalance` <> 0 ORDER BY `consCostCentre1`")
                    .arg(job.quoted(startPeriod)));
            for (const Value& row : costCentres) {
                const Value costCentre1 = row.record().objectForKey(QStringLiteral("consCostCentre1"));
                const Array balances = openingBalances(startPeriod, costCentre1, job);
                if (balances.isEmpty())
                    continue;
                const Record voucher =
                    createVoucherForYear(target.year, target.month, costCentre1.toString(), job);
                insertVoucher(voucher, createClosingVoucherDetails(balances, voucher, costCentre1.toString()),
                              job);
                job.execute(QStringLiteral("UPDATE act_company SET `comFYStartYear`=%1, `comFYStartMonth`=%2 "
                                           "WHERE `comCode`='MAIN'")
                                .arg(target.year)
                                .arg(target.month));
            }
            // 3. The balances live in vouchers now; only budgets stay behind.
            job.execute(QStringLiteral("DELETE FROM `act_consacct` WHERE `consBudget`=0"));
        },
        error);
}

bool UtilityJobs::batchGenerateRetainedEarningsVoucher(RVDataModeller& modeller, QString* error)
{
    return runJob(
        modeller,
        [](PeriodJob& job) {
            // 1. The closed and re-opened year ends of the log, oldest first.
            const qint64 closingMonth = financialYearClosingMonth(job);
            const Array logRows =
                job.lookup(QStringLiteral("SELECT * FROM act_log ORDER BY `logYear`, `logMonth`"));
            std::map<QString, Month> yearEnds;
            QList<FinancialYear> years;
            for (const Value& row : logRows) {
                const Record log = row.record();
                const Month month{log.objectForKey(QStringLiteral("logYear")).toInteger(),
                                  log.objectForKey(QStringLiteral("logMonth")).toInteger()};
                const QString status = log.objectForKey(QStringLiteral("logStatus")).toString();
                if (endsFinancialYear(month.month, closingMonth) &&
                    (status == closedStatus || status == reOpenedStatus) &&
                    yearEnds.emplace(yearMonthText(month.year, month.month), month).second)
                    years.append(financialYearEnding(month.year, month.month));
            }
            if (years.isEmpty())
                return;
            // 2. Every year's movement in one grouped pass (the years share one
            //    closing month, so no line falls in two of them); then each
            //    year end's vouchers, oldest first.
            const std::map<QString, CombinationSums> sums = profitAndLossSums(years, job);
            for (const auto& [last, month] : yearEnds)
                replaceRetainedEarnings(month.year, month.month, sums.at(last), job);
        },
        error);
}

void UtilityJobs::doUpdateVoucherStatus(const QString& status, qint64 year, qint64 month, PeriodJob& job)
{
    // `vouYearMonth` names the same month as `vouYear` and `vouMonth` (they are
    // written together); its index finds the month's rows, where the year and
    // month alone would make MySQL scan, and lock, every voucher of the book.
    job.execute(QStringLiteral("UPDATE act_vouchers SET `vouStatus`=%1 WHERE `vouYearMonth`=%2 AND `vouYear`=%3 "
                               "AND `vouMonth`=%4")
                    .arg(job.quoted(status), job.quoted(yearMonthText(year, month)), QString::number(year),
                         QString::number(month)));
}

Record UtilityJobs::doUpdateLogStatus(const QString& status, qint64 year, qint64 month, const QString& user,
                                      PeriodJob& job)
{
    // 1. The month's stored row.
    const Array schema = job.schemaForTable(logTable);
    const QString monthCondition = QStringLiteral("`logYear`=%1 AND `logMonth`=%2").arg(year).arg(month);
    const Array rows = job.lookup(QStringLiteral("SELECT * FROM act_log WHERE %1").arg(monthCondition));
    const QDateTime now = VoucherStore::now();
    Record logRow;
    if (!rows.isEmpty()) {
        // 2. A stored row takes the status, the user and now; only changed
        //    columns are written, and an empty status writes nothing.
        const Record stored = rows.recordAt(0);
        logRow = stored.clone();
        if (!status.isEmpty()) {
            logRow.setObject(status, QStringLiteral("logStatus"));
            logRow.setObject(user, QStringLiteral("logUser"));
            logRow.setObject(now, QStringLiteral("logDate"));
            const QStringList changed = RVDataModeller::getChangesBetweenOldRecord(stored, logRow);
            if (!changed.isEmpty())
                job.execute(QStringLiteral("UPDATE act_log SET %1 WHERE %2")
                                .arg(RVDataModeller::deriveSetClauseFromDictionary(
                                         logRow, schema, job.databaseType(), changed),
                                     monthCondition));
        }
    } else {
        // 3. A month without a row gets one.
        logRow = Record{{QStringLiteral("logYear"), year},
                        {QStringLiteral("logMonth"), month},
                        {QStringLiteral("logStatus"), status},
                        {QStringLiteral("logUser"), user},
                        {QStringLiteral("logDate"), now}};
        job.insert(logTable, logRow);
    }
    // 4. Observers hear of every call, also when nothing was written.
    job.post(logStatusChangedNotification, QVariant::fromValue(logRow.clone()));
    return logRow;
}

void UtilityJobs::doUpdateRetainedEarningsForYear(qint64 year, qint64 month, PeriodJob& job)
{
    // 1. The twelve months ending with the year end.
    const FinancialYear financialYear = financialYearEnding(year, month);
    // 2. Their movement per combination of cost centres, in voucher order,
    //    becomes the year end's vouchers.
    replaceRetainedEarnings(year, month, profitAndLossSums({financialYear}, job).at(financialYear.last), job);
}

Record UtilityJobs::createRetainedEarningVoucherforYear(qint64 year, qint64 month, const QString& costCentre1,
                                                        const QString& costCentre2,
                                                        const QString& costCentre3, qint64 runningNo,
                                                        PeriodJob& job)
{
    const QDateTime now = VoucherStore::now();
    return systemVoucher(
        retainedEarningsType, year, month, runningNo,
        platform::format(L("Auto transfer of P&L balances to Retained Earnings for period ending %ld/%02ld"),
                         {year, month}),
        VoucherRecordController::transactionDateForMonth(year, month, now), now,
        {costCentre1, costCentre2, costCentre3}, job);
}

Array UtilityJobs::createRetainedEarningVoucherDetails(const Array& sums, const Record& voucher,
                                                       const QString& costCentre1, const QString& costCentre2,
                                                       const QString& costCentre3, PeriodJob& job)
{
    const CostCentres centres{costCentre1, costCentre2, costCentre3};
    // 1. Each account's net movement reversed: a debit net on the credit side
    //    and the other way round.
    Array lines;
    Decimal total;
    for (const Value& row : sums) {
        const Record sum = row.record();
        const Decimal net = roundedAmount(sum.objectForKey(QStringLiteral("vouNetTrans")));
        if (net.isZero())
            continue;
        const QString account = sum.objectForKey(vouAcctCode).toString();
        lines.append(net.isNegative() ? detailLine(voucher, lines.count(), account, -net, Decimal(), centres)
                                      : detailLine(voucher, lines.count(), account, Decimal(), net, centres));
        total += net;
    }
    // 2. Nets that add up to zero balance by themselves.
    if (total.isZero())
        return lines;
    // 3. Otherwise the result goes to the retained-earnings account: a loss
    //    on its debit side, a profit on its credit side.
    const QString account = profitAndLossAccount(job);
    lines.append(total.isNegative() ? detailLine(voucher, lines.count(), account, Decimal(), -total, centres)
                                    : detailLine(voucher, lines.count(), account, total, Decimal(), centres));
    return lines;
}

Record UtilityJobs::createVoucherForYear(qint64 year, qint64 month, const QString& costCentre1,
                                         PeriodJob& job)
{
    return systemVoucher(generalNumbering, year, month, job.nextRunningNo(generalNumbering, year, month),
                         platform::format(L("Closing balances for period ending %ld/%02ld"), {year, month}),
                         VoucherRecordController::lastDayOfMonth(year, month), VoucherStore::now(),
                         {costCentre1, QString(), QString()}, job);
}

Array UtilityJobs::createClosingVoucherDetails(const Array& openingBalances, const Record& voucher,
                                               const QString& costCentre1)
{
    const CostCentres centres{costCentre1, QString(), QString()};
    // 1. Debit lines, then 2. credit lines; the sequence numbers run on.
    Array lines;
    for (const bool debitPass : {true, false}) {
        for (const Value& row : openingBalances) {
            const Record balanceRow = row.record();
            const Decimal balance = balanceRow.objectForKey(QStringLiteral("consOpeningBalance")).toDecimal();
            const QString side = balanceRow.objectForKey(AccountKeys::acctDebitCredit).toString();
            if (balance.isZero() || balance.isNaN() ||
                (side != QLatin1String("Debit") && side != QLatin1String("Credit")))
                continue;
            // A positive balance lies on the account's own side, a negative one on the other.
            const bool onDebitSide = (side == QLatin1String("Debit")) != balance.isNegative();
            if (onDebitSide != debitPass)
                continue;
            const QString account = balanceRow.objectForKey(QStringLiteral("consAcctCode")).toString();
            lines.append(
                debitPass ? detailLine(voucher, lines.count(), account, balance.abs(), Decimal(), centres)
                          : detailLine(voucher, lines.count(), account, Decimal(), balance.abs(), centres));
        }
    }
    return lines;
}
