/*
 * Writes a reproducible synthetic accounting book into an empty schema: a chart of accounts, cost
 * centres, balanced vouchers spread over the shape's years, payments against earlier invoices,
 * monthly budgets and a period log. generate builds the chart first, then opens one transaction
 * and hands a Writer to writeBook. The Writer queues rows per table and sends them as multi-row
 * INSERT statements, and finish sends whatever is still queued before the commit. Every random
 * choice comes from one splitmix64 stream seeded from the shape. The same shape therefore yields
 * the same rows, and the order of the draws is part of that result.
 */
#include "bench/generator/BookGenerator.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>

#include <vector>

namespace quor::bench {

// The defaults of BookShape are the large book; generateInto changes only its line count.
BookShape BookShape::large()
{
    return BookShape();
}

// Seed and first year keep their defaults, so a small book starts in the same year as the large
// one.
BookShape BookShape::small()
{
    BookShape shape;
    shape.accounts = 60;
    shape.years = 2;
    shape.lines = 3000;
    return shape;
}

namespace {

// splitmix64: the same numbers from the same seed on every machine, which the
// standard library's distributions do not promise.
class Random {
public:
    explicit Random(quint64 seed) : state_(seed) {}
    // Each call advances the state by a fixed step and mixes it, so the n-th number depends only
    // on the seed and n.
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number from 0 to bound - 1.
    qint64 below(qint64 bound) { return bound <= 0 ? 0 : qint64(next() % quint64(bound)); }
    // chance(20) is true for the 20 values 0 to 19 out of 100, one time in five.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[size_t(below(qint64(items.size())))]; }

private:
    quint64 state_;
};

// An amount in cents as decimal text ("1234.05"); building the text keeps the
// process-wide rounding out of the generator.
QString centsText(qint64 cents)
{
    // The sign is taken off first, so the division and remainder work on a non-negative number and
    // the cents are padded to two digits. For example, -1205 becomes "-12.05" and 7 becomes
    // "0.07".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return sign + QString::number(magnitude / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

Decimal amount(qint64 cents)
{
    return Decimal::fromString(centsText(cents));
}

// Splits a total into `parts` positive amounts, each at least one cent.
std::vector<qint64> split(qint64 total, int parts, Random& random)
{
    std::vector<qint64> amounts;
    qint64 left = total;
    for (int part = parts; part > 1; --part) {
        // room holds back one cent for each part still to come, so every later part, the last
        // included, can still get at least one cent; this needs total >= parts.
        const qint64 room = left - (part - 1);
        // The share is drawn from 1 up to about twice an even share, so the parts average near
        // total / parts. Total 1000 in 3 parts gives a first share of 1 to 665 (998 * 2 / 3),
        // capped at room.
        const qint64 share = 1 + random.below(qMax<qint64>(1, room * 2 / part));
        amounts.push_back(qMin(share, room));
        left -= amounts.back();
    }
    // The last part is whatever remains, so the parts always add up to total; with parts 1 the
    // loop is skipped and total comes back whole.
    amounts.push_back(left);
    return amounts;
}

} // namespace

// Rows of one table, written many to a statement. The first failure is kept
// and every later write is skipped.
class BookGenerator::Writer {
public:
    explicit Writer(RVDataModeller& modeller) : modeller_(modeller), type_(modeller.databaseType()) {}

    // The first row of a table fixes the column list of every INSERT for that table, so later rows
    // must give their values in that order. columns[i] only chooses how each value is quoted.
    void row(const QString& table, const QStringList& columns, const QList<Value>& values)
    {
        Table& pending = tables_[table];
        if (pending.columns.isEmpty())
            pending.columns = columns;
        QString tuple = QStringLiteral("(");
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i)
                tuple += QLatin1Char(',');
            tuple += literal(values[i], columns[i]);
        }
        pending.tuples.append(tuple + QLatin1Char(')'));
        // Flushing at the limit bounds the SQL text held in memory to one statement's worth per
        // table.
        if (pending.tuples.size() >= rowsPerStatement)
            flush(table, pending);
    }

    bool finish()
    {
        // QMap iterates in key order, so the remaining rows go out in alphabetical order of table
        // name, not in the order they were queued.
        for (auto it = tables_.begin(); it != tables_.end(); ++it)
            flush(it.key(), it.value());
        return error_.isEmpty();
    }
    const QString& error() const { return error_; }
    const QString& databaseType() const { return type_; }

private:
    struct Table {
        QStringList columns;
        QStringList tuples;
    };
    // At 400 rows a statement, 1,000,000 lines become 2,500 INSERT statements on act_v_details.
    static constexpr int rowsPerStatement = 400;

    QString literal(const Value& value, const QString& column) const
    {
        // Only logDate, vouDateCreate and vouDateUpdate are quoted with their time; a date value
        // in any other column is quoted as a plain date.
        if (value.isDate())
            return RVDataModeller::quotedStringForDate(
                value.date(), column == QLatin1String("logDate") || column == QLatin1String("vouDateCreate")
                                  || column == QLatin1String("vouDateUpdate")
                              ? QStringLiteral("datetime")
                              : QStringLiteral("date"),
                type_);
        return RVDataModeller::quotedStringForObject(value, type_);
    }

    void flush(const QString& table, Table& pending)
    {
        if (pending.tuples.isEmpty())
            return;
        // After the first failure no further statement is sent, yet the queued rows are still
        // cleared, so everything written later is discarded.
        if (error_.isEmpty()) {
            const QString sql = QStringLiteral("INSERT INTO `%1` (`%2`) VALUES %3")
                                    .arg(table, pending.columns.join(QStringLiteral("`,`")),
                                         pending.tuples.join(QLatin1Char(',')));
            // execute receives error_ itself; this is how a failed INSERT becomes the error that
            // finish and generate report.
            modeller_.execute(sql, &error_);
        }
        pending.tuples.clear();
    }

    RVDataModeller& modeller_;
    QString type_;
    QMap<QString, Table> tables_;
    QString error_;
};

// Only the arguments are stored; nothing touches the book until generate.
BookGenerator::BookGenerator(RVDataModeller& modeller, const BookShape& shape) : modeller_(modeller), shape_(shape)
{
}

namespace {

// percent is the top-level account's share of the accounts below the five top-level ones; side is
// written as acctDebitCredit.
struct GroupPlan {
    const char* code;
    const char* title;
    const char* group;
    const char* side;
    int percent;
};

// Shares of the chart per top-level account.
const GroupPlan groupPlans[] = {{"1", "Assets", "Assets", "Debit", 30},
                                {"2", "Liabilities", "Liabilities", "Credit", 20},
                                {"3", "Equity", "Equity", "Credit", 5},
                                {"4", "Income", "Profit and Loss", "Credit", 15},
                                {"5", "Expenses", "Profit and Loss", "Debit", 30}};

// Voucher headers and lines draw their first cost centre from these five only.
const QStringList levelOneCentres{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"),
                                  QStringLiteral("C4"), QStringLiteral("C5")};
const QStringList levelTwoCentres{QStringLiteral("C1-A"), QStringLiteral("C2-A")};

// Vouchers of one journal: its numbering type.
struct Journal {
    QString type;
    int percent;
};
// The percents are each journal's share of the drawn vouchers and add up to 100, which the roll in
// writeBook relies on. AR and AP share type J, and CR and PA share type R, so each pair also
// shares running numbers.
const QList<std::pair<QString, Journal>> journals{{QStringLiteral("GE"), {QStringLiteral("G"), 20}},
                                                  {QStringLiteral("CP"), {QStringLiteral("P"), 20}},
                                                  {QStringLiteral("CR"), {QStringLiteral("R"), 15}},
                                                  {QStringLiteral("AR"), {QStringLiteral("J"), 20}},
                                                  {QStringLiteral("AP"), {QStringLiteral("J"), 15}},
                                                  {QStringLiteral("PA"), {QStringLiteral("R"), 10}}};

// Each list gives the columns of its table in the order the rows give their values.
const QStringList accountColumns{QStringLiteral("acctKey"),          QStringLiteral("acctCode"),
                                 QStringLiteral("acctTitle"),        QStringLiteral("acctParent"),
                                 QStringLiteral("acctGroup"),        QStringLiteral("acctDebitCredit"),
                                 QStringLiteral("acctHeaderDetail"), QStringLiteral("acctDebtorCreditor")};
const QStringList voucherColumns{
    QStringLiteral("vouKey"),         QStringLiteral("vouJournalType"), QStringLiteral("vouType"),
    QStringLiteral("vouYear"),        QStringLiteral("vouMonth"),       QStringLiteral("vouYearMonth"),
    QStringLiteral("vouRunningNo"),   QStringLiteral("vouRefNo"),       QStringLiteral("vouTransDate"),
    QStringLiteral("vouStatus"),      QStringLiteral("vouDescription"), QStringLiteral("vouCurrencyCode"),
    QStringLiteral("vouExchangeRate"), QStringLiteral("vouCostCentre1"), QStringLiteral("vouIdCreate"),
    QStringLiteral("vouDateCreate"),  QStringLiteral("vouDateUpdate"),  QStringLiteral("vouArapCode"),
    QStringLiteral("vouPayorPayee"),  QStringLiteral("vouAmt"),         QStringLiteral("vouAmtTax")};
const QStringList lineColumns{QStringLiteral("vouKey"),         QStringLiteral("vouSequenceNo"),
                              QStringLiteral("vouAcctCode"),    QStringLiteral("vouCostCentre1"),
                              QStringLiteral("vouCostCentre2"), QStringLiteral("vouDebit"),
                              QStringLiteral("vouCredit"),      QStringLiteral("vouDescription")};

} // namespace

void BookGenerator::makeChart()
{
    // Each top-level account gets its share; below it second-level headers of
    // twelve accounts, every fifth of their children a header of three more.
    // The first expense header takes a quarter of the chart on its own.
    std::vector<Account> chart;
    // below counts the accounts under the five top-level ones, at least 15. Because the last group
    // takes what the others leave, the chart ends with max(accounts, 20) accounts; 60 accounts
    // give below 55.
    const int below = qMax(shape_.accounts - 5, 15);
    int given = 0;
    for (const GroupPlan& plan : groupPlans) {
        const QString top = QString::fromLatin1(plan.code);
        chart.push_back({top, QString::fromLatin1(plan.title), QStringLiteral("Chart of Accounts"),
                         QString::fromLatin1(plan.group), QString::fromLatin1(plan.side), true, {}});
        const bool last = top == QLatin1String("5");
        // The other groups take their percent of below but at least 3, and the expense group takes
        // the rest. With below 55: assets 16, liabilities 11, equity 3 (5% would be 2), income 8,
        // leaving 17 for expenses.
        int budget = last ? below - given : qMax(3, below * plan.percent / 100);
        given += budget;
        // Each pass makes one second-level header with a block of accounts, the header included,
        // until the group's budget is spent; the last block takes only what is left.
        for (int sub = 1; budget > 0; ++sub) {
            const QString header = QStringLiteral("%1.%2").arg(top).arg(sub, 2, 10, QLatin1Char('0'));
            // With 60 accounts the first expense header takes 15 of the group's 17, and 5.02 gets
            // the last 2.
            int block = (last && sub == 1) ? qMax(3, shape_.accounts / 4) : 12;
            block = qMin(block, budget);
            budget -= block;
            QString debtorCreditor;
            QString title = QStringLiteral("%1 %2").arg(QString::fromLatin1(plan.title)).arg(sub);
            // Only the debtor and creditor headers pass a mark down to their children, and that
            // mark also keeps those children from becoming sub-headers.
            if (header == QLatin1String("1.01"))
                debtorCreditor = QStringLiteral("Debtor"), title = QStringLiteral("Trade Debtors");
            else if (header == QLatin1String("2.01"))
                debtorCreditor = QStringLiteral("Creditor"), title = QStringLiteral("Trade Creditors");
            else if (header == QLatin1String("1.02"))
                title = QStringLiteral("Bank and Cash");
            else if (header == QLatin1String("3.01"))
                title = QStringLiteral("Reserves");
            chart.push_back({header, title, top, QString::fromLatin1(plan.group), QString::fromLatin1(plan.side),
                             true, {}});
            // largeHeader_ later gets a budget row of its own each month.
            if (header == QLatin1String("5.01"))
                largeHeader_ = header;
            // headerWithLines_ is 1.03 when the assets group reaches a third header, otherwise the
            // first expense header. GE vouchers post some debits to it even though it is a header.
            if (header == QLatin1String("1.03") || (headerWithLines_.isEmpty() && top == QLatin1String("5")))
                headerWithLines_ = header;
            // left counts the block's accounts still to make after the header itself.
            int left = block - 1;
            for (int child = 1; left > 0; ++child) {
                const QString code = QStringLiteral("%1.%2").arg(header).arg(child, 3, 10, QLatin1Char('0'));
                // A fifth child becomes a sub-header only while more than two accounts remain in
                // the block. A block of 12 gives eight children, with the fifth holding three
                // detail accounts, which uses all 12.
                const bool subHeader = debtorCreditor.isEmpty() && child % 5 == 0 && left > 2;
                QString childTitle = QStringLiteral("%1 %2").arg(title).arg(child);
                if (code == QLatin1String("3.01.001"))
                    childTitle = QStringLiteral("Retained Earnings");
                chart.push_back({code, childTitle, header, QString::fromLatin1(plan.group),
                                 QString::fromLatin1(plan.side), subHeader, debtorCreditor});
                --left;
                for (int grandchild = 1; subHeader && grandchild <= 3 && left > 0; ++grandchild, --left)
                    chart.push_back({QStringLiteral("%1.%2").arg(code).arg(grandchild),
                                     QStringLiteral("%1 / %2").arg(childTitle).arg(grandchild), code,
                                     QString::fromLatin1(plan.group), QString::fromLatin1(plan.side), false, {}});
            }
        }
    }
    // accountCodes_ keeps the chart's order, in which each parent comes before its children.
    accountCodes_.clear();
    for (const Account& account : chart)
        accountCodes_.append(account.code);
    chart_ = std::move(chart);
}

bool BookGenerator::generate(QString* error)
{
    makeChart();
    costCentres_ = levelOneCentres;
    // All rows go into one transaction, and the commit below is reached only when every statement
    // succeeded.
    RVTransactionGuard transaction(modeller_);
    if (!transaction.isOpen()) {
        *error = transaction.error();
        return false;
    }
    // A large SQLite book is written several times faster when the account
    // index's pages stay in memory for the whole transaction.
    if (modeller_.databaseType() != QLatin1String("MySQL") && modeller_.databaseType() != QLatin1String("PostgreSQL"))
        modeller_.execute(QStringLiteral("PRAGMA cache_size=-65536"));
    Writer writer(modeller_);
    // finish runs only when writeBook reported no failure, and it sends the rows still queued in
    // each table. error must not be null, since every failure path writes through it.
    if (!writeBook(writer) || !writer.finish()) {
        *error = writer.error();
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    return true;
}

bool BookGenerator::writeBook(Writer& writer)
{
    // Every draw below comes from this one stream in a fixed order. Adding, removing or reordering
    // a draw changes every later voucher of a book made from the same seed.
    Random random(shape_.seed);
    // Only the date of this stamp is used, as the date in every account key.
    const QDateTime stamp(QDate(shape_.firstYear, 1, 1), QTime(9, 0));

    // 1. Company, cost centres and the chart with the debtors' and creditors' addresses.
    writer.row(QStringLiteral("act_company"),
               {QStringLiteral("comCode"), QStringLiteral("comName"), QStringLiteral("comLocalCurrency"),
                QStringLiteral("comTaxPercent"), QStringLiteral("comFYStartYear"), QStringLiteral("comFYStartMonth"),
                QStringLiteral("comFYClosingMonth")},
               {QStringLiteral("MAIN"), QStringLiteral("Generated Trading Ltd"), QStringLiteral("USD"), Decimal(7),
                shape_.firstYear + shape_.years - 1, 1, 1});
    const QStringList centreColumns{QStringLiteral("costcentre"), QStringLiteral("centrelevel"),
                                    QStringLiteral("code"), QStringLiteral("description")};
    for (const QString& code : levelOneCentres)
        writer.row(QStringLiteral("act_costcentre"), centreColumns,
                   {QStringLiteral("Level 1"), 1, code, QStringLiteral("Centre %1").arg(code)});
    for (const QString& code : levelTwoCentres)
        writer.row(QStringLiteral("act_costcentre"), centreColumns,
                   {QStringLiteral("Level 2"), 2, code, QStringLiteral("Centre %1").arg(code)});

    // details holds every non-header account; the other lists are the pools the journals draw
    // from.
    std::vector<QString> debtors, creditors, banks, income, expenses, details;
    QString retainedEarnings;
    qint64 keyNumber = 0;
    // The counter is shared by accounts and vouchers, so every key is unique even for vouchers on
    // the same day. A key is the date as yyyyMMdd, then /09:00:00/, then the counter padded to
    // seven digits, such as 0000042.
    const auto newKey = [&keyNumber](const QDate& date) {
        return QStringLiteral("%1/09:00:00/%2")
            .arg(date.toString(QStringLiteral("yyyyMMdd")))
            .arg(++keyNumber, 7, 10, QLatin1Char('0'));
    };
    for (const Account& account : chart_) {
        writer.row(QStringLiteral("act_accounts"), accountColumns,
                   {newKey(stamp.date()), account.code, account.title, account.parent, account.group, account.side,
                    account.header ? QStringLiteral("Header") : QStringLiteral("Detail"), account.debtorCreditor});
        // Headers stop here: they get no address and are never picked for lines, except
        // headerWithLines_.
        if (account.header)
            continue;
        details.push_back(account.code);
        // 3.01.001 is always a detail account, because the equity group's block of at least three
        // accounts gives 3.01 a first child, and a first child cannot be a sub-header.
        if (account.code == QLatin1String("3.01.001"))
            retainedEarnings = account.code;
        // Each detail account goes into at most one pool, checked in this order; the banks are the
        // accounts under 1.02.
        if (account.debtorCreditor == QLatin1String("Debtor"))
            debtors.push_back(account.code);
        else if (account.debtorCreditor == QLatin1String("Creditor"))
            creditors.push_back(account.code);
        else if (account.code.startsWith(QLatin1String("1.02.")))
            banks.push_back(account.code);
        else if (account.code.startsWith(QLatin1Char('4')))
            income.push_back(account.code);
        else if (account.code.startsWith(QLatin1Char('5')))
            expenses.push_back(account.code);
        // Debtors and creditors get an address with a credit period of 30, 60 or 90 days. These
        // draws come before any voucher, so they shift the whole voucher stream.
        if (!account.debtorCreditor.isEmpty())
            writer.row(QStringLiteral("act_address"),
                       {QStringLiteral("acctCode"), QStringLiteral("acctAddressLine1"), QStringLiteral("acctAddressLine2"),
                        QStringLiteral("acctAddressPostal"), QStringLiteral("acctAddressCountry"),
                        QStringLiteral("acctCreditPeriod")},
                       {account.code, QStringLiteral("%1 Harbour Road").arg(details.size()),
                        QStringLiteral("Unit %1").arg(random.below(90) + 10), QStringLiteral("%1").arg(random.below(90000) + 10000),
                        QStringLiteral("Singapore"), int(30 * (1 + random.below(3)))});
    }
    // An empty pool falls back to the first detail account, so pickFrom never indexes an empty
    // list, where below(0) would still give index 0.
    for (std::vector<QString>* list : {&debtors, &creditors, &banks, &income, &expenses})
        if (list->empty())
            list->push_back(details.front());
    if (retainedEarnings.isEmpty())
        retainedEarnings = details.front();

    // 2. Vouchers and their lines: the year-end vouchers first take their
    // lines out of the total, the journals share the rest.
    QHash<QString, int> runningNumbers;
    // An AR voucher waiting to be paid: its key, the debtor it was raised on, and its total in
    // cents.
    struct OpenInvoice {
        QString key;
        QString debtor;
        qint64 cents;
    };
    std::vector<OpenInvoice> openInvoices;
    const QStringList linkColumns{QStringLiteral("vouKey"), QStringLiteral("vouTransDate"),
                                  QStringLiteral("vouInvoiceKey"), QStringLiteral("vouAppAmt"),
                                  QStringLiteral("vouAppAmtTax")};
    // Writes a voucher header and its lines and returns the header's key. Each line is (account,
    // debit cents, credit cents), and the caller makes them balance.
    const auto writeVoucher = [&](const QString& journal, const QString& type, const QDate& date,
                                  const QString& status, const QString& centre, const QString& arap,
                                  qint64 amountCents,
                                  const std::vector<std::tuple<QString, qint64, qint64>>& lines) {
        const QString yearMonth = date.toString(QStringLiteral("yyyyMM"));
        // Running numbers count from 1 per type and month. The reference is the type, yyMM, a
        // slash and that number in four digits, so the third P voucher of a month ends in /0003.
        const int runningNo = ++runningNumbers[type + yearMonth];
        const QString key = newKey(date);
        const QDateTime created(date, QTime(9, 0));
        writer.row(QStringLiteral("act_vouchers"), voucherColumns,
                   {key, journal, type, date.year(), date.month(), yearMonth, runningNo,
                    QStringLiteral("%1%2/%3").arg(type, date.toString(QStringLiteral("yyMM"))).arg(runningNo, 4, 10, QLatin1Char('0')),
                    created, status, QStringLiteral("%1 voucher %2").arg(journal).arg(runningNo),
                    QStringLiteral("USD"), Decimal(1), centre,
                    status == QLatin1String("Closed") ? QStringLiteral("SYS") : QStringLiteral("clerk"), created, created,
                    arap, arap, amount(amountCents), Decimal()});
        int sequence = 0;
        for (const auto& [code, debit, credit] : lines) {
            // Most lines carry their header's cost centre; some carry another.
            QString lineCentre = centre;
            // One line in five draws another centre: a quarter of those get none, and the rest get
            // any level-one centre, which may again be the header's.
            if (random.chance(20))
                lineCentre = random.chance(25) ? QString() : levelOneCentres[random.below(levelOneCentres.size())];
            // One in ten lines that have a first centre get it with -A appended as their second
            // centre. No draw is made for lines without a first centre.
            writer.row(QStringLiteral("act_v_details"), lineColumns,
                       {key, sequence, code, lineCentre,
                        lineCentre.isEmpty() || !random.chance(10) ? QString() : lineCentre + QStringLiteral("-A"),
                        amount(debit), amount(credit),
                        random.chance(30) ? QStringLiteral("line %1").arg(sequence + 1) : QString()});
            ++sequence;
        }
        return key;
    };

    const int firstYear = shape_.firstYear;
    const int lastYear = firstYear + shape_.years - 1;
    // Lines are counted down from shape.lines as vouchers are written. The book therefore holds
    // exactly that many lines unless a single line is left over, which lets serverBook recognise a
    // finished book by its count.
    qint64 linesLeft = shape_.lines;
    // Each year first gets two year-end vouchers of two lines each, as long as at least four lines
    // remain.
    for (int year = firstYear; year <= lastYear && linesLeft >= 4; ++year) {
        const QDate yearEnd(year, 12, 31);
        // The year-end amounts run from 100000 to 10099999 cents, that is 1,000.00 to 100,999.99.
        const qint64 transfer = 100000 + random.below(10000000);
        // The S voucher debits an income account and credits retained earnings; the close
        // benchmark's grouped query leaves type S vouchers out.
        writeVoucher(QStringLiteral("GE"), QStringLiteral("S"), yearEnd, QStringLiteral("Closed"), QString(), QString(),
                     0, {{income[random.below(income.size())], transfer, 0}, {retainedEarnings, 0, transfer}});
        const qint64 carried = 100000 + random.below(10000000);
        // The second voucher is an ordinary G voucher on the same day that debits the first bank
        // account and credits retained earnings.
        writeVoucher(QStringLiteral("GE"), QStringLiteral("G"), yearEnd, QStringLiteral("Closed"), QString(), QString(),
                     0, {{banks.front(), carried, 0}, {retainedEarnings, 0, carried}});
        linesLeft -= 4;
    }

    const QDate firstDay(firstYear, 1, 1);
    // days counts every day of all the years, the first and last included, so voucher dates spread
    // evenly over them.
    const qint64 days = firstDay.daysTo(QDate(lastYear, 12, 31)) + 1;
    const auto pickFrom = [&random](const std::vector<QString>& list) { return list[size_t(random.below(list.size()))]; };
    while (linesLeft >= 2) {
        const QDate date = firstDay.addDays(random.below(days));
        // Each voucher has two to six lines. When that would leave fewer than two lines for
        // another voucher, this voucher takes all that remain: with 7 left and 6 drawn, it gets 7.
        int lineCount = int(2 + random.below(5));
        if (linesLeft - lineCount < 2)
            lineCount = int(linesLeft);
        // The roll walks the journals' shares in turn: a roll of 45 passes GE (20) and CP (20,
        // leaving 5) and lands on CR.
        qint64 roll = random.below(100);
        QString journal = journals.last().first;
        for (const auto& [name, plan] : journals) {
            if (roll < plan.percent) {
                journal = name;
                break;
            }
            roll -= plan.percent;
        }
        // A payment needs an open invoice and exactly two lines; otherwise the voucher is written
        // as GE, with type G.
        if (journal == QLatin1String("PA") && (openInvoices.empty() || lineCount != 2))
            journal = QStringLiteral("GE");
        // Three vouchers in ten have no header centre.
        const QString centre =
            random.chance(30) ? QString() : levelOneCentres[random.below(levelOneCentres.size())];
        // Totals run from 100 to 1000099 cents. One line on the other side carries the whole
        // total, so each voucher balances.
        const qint64 total = 100 + random.below(1000000);
        // split needs total >= parts, which holds because the total is at least 100 and a voucher
        // has at most six parts.
        const std::vector<qint64> parts = split(total, lineCount - 1, random);
        std::vector<std::tuple<QString, qint64, qint64>> lines;
        QString arap;
        qint64 voucherAmount = 0;
        QString type = QStringLiteral("G");
        for (const auto& [name, plan] : journals)
            if (name == journal)
                type = plan.type;
        // The paid invoice is taken out of the open list, so it is paid once; its lines carry the
        // invoice total.
        if (journal == QLatin1String("PA")) {
            const size_t index = size_t(random.below(qint64(openInvoices.size())));
            const OpenInvoice invoice = openInvoices[index];
            openInvoices.erase(openInvoices.begin() + qsizetype(index));
            arap = invoice.debtor;
            voucherAmount = invoice.cents;
            lines = {{pickFrom(banks), invoice.cents, 0}, {invoice.debtor, 0, invoice.cents}};
            const QString key = writeVoucher(journal, type, date, QStringLiteral("Created"), centre, arap,
                                             voucherAmount, lines);
            // The payment row links the new voucher to the invoice it settles, for the invoice's
            // full amount and no tax.
            writer.row(QStringLiteral("act_payments"), linkColumns,
                       {key, QDateTime(date, QTime(0, 0)), invoice.key, amount(invoice.cents), Decimal()});
            linesLeft -= lineCount;
            continue;
        }
        // The debtor is debited the total and income accounts are credited the parts.
        if (journal == QLatin1String("AR")) {
            arap = pickFrom(debtors);
            voucherAmount = total;
            lines.emplace_back(arap, total, 0);
            for (qint64 part : parts)
                lines.emplace_back(pickFrom(income), 0, part);
        } else if (journal == QLatin1String("AP")) {
            arap = pickFrom(creditors);
            voucherAmount = -total; // payables are stored with the sign turned
            for (qint64 part : parts)
                lines.emplace_back(pickFrom(expenses), part, 0);
            lines.emplace_back(arap, 0, total);
        } else if (journal == QLatin1String("CP")) {
            voucherAmount = total;
            for (qint64 part : parts)
                lines.emplace_back(pickFrom(expenses), part, 0);
            lines.emplace_back(pickFrom(banks), 0, total);
        } else if (journal == QLatin1String("CR")) {
            voucherAmount = total;
            lines.emplace_back(pickFrom(banks), total, 0);
            for (qint64 part : parts)
                lines.emplace_back(pickFrom(income), 0, part);
        } else {
            // GE vouchers, the fallbacks included, debit the parts to detail accounts, three in a
            // hundred to headerWithLines_, and credit the total to one detail account.
            for (qint64 part : parts)
                lines.emplace_back(random.chance(3) ? headerWithLines_ : pickFrom(details), part, 0);
            lines.emplace_back(pickFrom(details), 0, total);
        }
        const QString key =
            writeVoucher(journal, type, date, QStringLiteral("Created"), centre, arap, voucherAmount, lines);
        // The invoice stays open until a later PA voucher picks it.
        if (journal == QLatin1String("AR"))
            openInvoices.push_back({key, arap, total});
        linesLeft -= lineCount;
    }

    // 3. Budgets: every fourth profit-and-loss account each month, every
    // eighth also for cost centre C1, and the large header's own.
    const QStringList budgetColumns{QStringLiteral("consYearMonth"),  QStringLiteral("consAcctCode"),
                                    QStringLiteral("consCostCentre1"), QStringLiteral("consCostCentre2"),
                                    QStringLiteral("consCostCentre3"), QStringLiteral("consYear"),
                                    QStringLiteral("consMonth"),       QStringLiteral("consBudget")};
    // With ten income and expense accounts, indexes 0, 4 and 8 get a budget with no centre, and 0
    // and 8 also get one for C1. That makes five rows per month, plus one for largeHeader_.
    std::vector<std::pair<QString, QString>> budgeted;
    std::vector<QString> profitAndLoss = income;
    profitAndLoss.insert(profitAndLoss.end(), expenses.begin(), expenses.end());
    for (size_t i = 0; i < profitAndLoss.size(); i += 4) {
        budgeted.emplace_back(profitAndLoss[i], QString());
        if (i % 8 == 0)
            budgeted.emplace_back(profitAndLoss[i], levelOneCentres.front());
    }
    if (!largeHeader_.isEmpty())
        budgeted.emplace_back(largeHeader_, QString());
    // Every budgeted pair gets a row for each month of each year, for 100.00 to 5,099.99.
    for (int year = firstYear; year <= lastYear; ++year)
        for (int month = 1; month <= 12; ++month)
            for (const auto& [code, centre] : budgeted)
                writer.row(QStringLiteral("act_consacct"), budgetColumns,
                           {QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0')), code, centre,
                            QString(), QString(), year, month, amount(10000 + random.below(500000))});

    // 4. The period log: every month of the earlier years closed.
    for (int year = firstYear; year <= lastYear; ++year)
        for (int month = 1; month <= 12; ++month)
            writer.row(QStringLiteral("act_log"),
                       {QStringLiteral("logYear"), QStringLiteral("logMonth"), QStringLiteral("logStatus"),
                        QStringLiteral("logUser"), QStringLiteral("logDate")},
                       {year, month, year < lastYear ? QStringLiteral("Closed") : QStringLiteral("Open"),
                        QStringLiteral("SYS"), QDateTime(QDate(year, month, 1).addMonths(1), QTime(8, 0))});
    // Only statements already sent can fail here; rows still queued are sent and checked by finish
    // in generate.
    return writer.error().isEmpty();
}

} // namespace quor::bench
