/*
 * Builds a fresh book for one test and fills it. create makes a TestBook and calls open. For
 * SQLite, open makes a temporary folder and file; for a server back end, it creates a uniquely
 * named database through an administrator connection and connects to it. In both cases it then
 * runs the schema script. Each row helper starts from a record of defaults, merges the caller's
 * fields over it and writes it with insert, which builds the INSERT from the table's schema. A
 * process-wide counter keeps record keys distinct, and each book counts detail-line numbers per
 * voucher key. The destructor releases the book's connection before it drops a server database.
 */
#include "TestBook.h"

#include "datakit/RVDatabaseSQLite.h"
#include "datakit/SchemaScript.h"

#include <QAtomicInt>
#include <QFile>

namespace quor::test {

namespace {

// Callers' databaseType strings are compared with these exactly, so "MySQL", "PostgreSQL" and
// "SQLite" must be spelled this way.
const QString sqlite = QStringLiteral("SQLite");
const QString mysql = QStringLiteral("MySQL");
const QString postgresql = QStringLiteral("PostgreSQL");

// Only the two server back ends map to a server; SQLite and any unknown name give nullopt.
std::optional<ServerParameters> serverFor(const QString& databaseType)
{
    if (databaseType == mysql)
        return TestServers::mysql();
    if (databaseType == postgresql)
        return TestServers::postgresql();
    return std::nullopt;
}

// Record keys follow the book's rule (creation time "yyyyMMdd/HH:mm:ss", "/",
// seven digits); a process-wide counter keeps every key distinct.
QString newKey(const QDate& date)
{
    // fetchAndAddRelaxed returns the old value, so the first key has number 1: the first key made
    // for 1 January 2024 is "20240101/00:00:00/0000001" and the next "20240101/00:00:00/0000002",
    // whichever book or thread asks.
    static QAtomicInt counter;
    return QStringLiteral("%1/00:00:00/%2")
        .arg(date.toString(QStringLiteral("yyyyMMdd")))
        .arg(counter.fetchAndAddRelaxed(1) + 1, 7, 10, QLatin1Char('0'));
}

QString numberingTypeOfJournal(const QString& journalType)
{
    // An unknown journal type falls back to "G". AP and AR both give "J", and CR and PA both give
    // "R", so each of those pairs shares one run of running numbers in addVoucher.
    static const QHash<QString, QString> types{{QStringLiteral("GE"), QStringLiteral("G")},
                                               {QStringLiteral("CP"), QStringLiteral("P")},
                                               {QStringLiteral("CR"), QStringLiteral("R")},
                                               {QStringLiteral("AP"), QStringLiteral("J")},
                                               {QStringLiteral("AR"), QStringLiteral("J")},
                                               {QStringLiteral("PA"), QStringLiteral("R")}};
    return types.value(journalType, QStringLiteral("G"));
}

Decimal amount(const QString& text)
{
    // An unparsable text records a non-fatal failure, but whatever fromString gave is still
    // returned and written.
    bool ok = false;
    const Decimal value = Decimal::fromString(text, &ok);
    EXPECT_TRUE(ok) << "not an amount: " << text.toStdString();
    return value;
}

// `fields` set over `record`, in the order of `fields`.
Record merged(Record record, const Record& fields)
{
    // A key already in the defaults is replaced, and a new key is added; the defaults come in by
    // value, so the caller's record is not changed.
    for (const QString& key : fields)
        record.setObject(fields.objectForKey(key), key);
    return record;
}

} // namespace

// These must match the type constants above and serve directly as test-name suffixes through
// databaseTypeName.
std::vector<const char*> TestBook::databaseTypes()
{
    return {"SQLite", "MySQL", "PostgreSQL"};
}

std::string TestBook::databaseTypeName(const ::testing::TestParamInfo<const char*>& info)
{
    // The back-end string itself is the suffix, for example "BackEnds/SomeTest.Case/MySQL".
    return info.param;
}

bool TestBook::serverMissing(const QString& databaseType)
{
    // SQLite is never missing; an unknown type counts as missing, because serverFor gives nullopt
    // for it.
    return databaseType != sqlite && !serverFor(databaseType);
}

std::unique_ptr<TestBook> TestBook::create(const QString& databaseType, QString* problem)
{
    // The constructor is private, hence new rather than make_unique. When open fails, the
    // unique_ptr destroys the partly opened book, and its destructor drops a server database that
    // was already created.
    std::unique_ptr<TestBook> book(new TestBook);
    if (!book->open(databaseType, serverFor(databaseType), problem))
        return nullptr;
    return book;
}

std::unique_ptr<TestBook> TestBook::create(const QString& databaseType, const ServerParameters& server,
                                           QString* problem)
{
    // The same path, but with the server given, so the "not started" case in open cannot arise.
    std::unique_ptr<TestBook> book(new TestBook);
    if (!book->open(databaseType, server, problem))
        return nullptr;
    return book;
}

bool TestBook::open(const QString& databaseType, const std::optional<ServerParameters>& server,
                    QString* problem)
{
    // This is set first because serverModeller and newModeller read it.
    databaseType_ = databaseType;
    if (databaseType == sqlite) {
        // The TempDir lives as long as the book, and the SQLite file sits in it, so both go with
        // the book.
        folder_.emplace();
        url_ = folder_->path();
        databaseName_ = QStringLiteral("Book.sqlite");
        // The user value passed here is the same one newModeller passes for SQLite, so later
        // connections open the same file.
        modeller_ = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
            sqlite, url_, databaseName_, RVDatabaseSQLite::createNewUser, QString());
    } else {
        // A server back end with no running server stops here, and the problem names the script
        // that starts the servers.
        if (!server) {
            *problem = QStringLiteral("test server for %1 not started (scripts/test-servers start)").arg(databaseType);
            return false;
        }
        if (!openServerDatabase(*server, problem))
            return false;
    }
    // This covers both branches: an SQLite connection that failed, or a server connection that
    // newModeller could not make after the database was created (that database is then dropped by
    // the destructor).
    if (!modeller_) {
        *problem = QStringLiteral("no %1 connection to %2").arg(databaseType, databaseName_);
        return false;
    }
    QString error;
    // Every book runs the whole schema script, so each test starts from empty tables; the script's
    // error becomes the problem.
    if (!SchemaScript::createTables(*modeller_, SchemaScript::load(), &error)) {
        *problem = error;
        return false;
    }
    return true;
}

bool TestBook::openServerDatabase(const ServerParameters& server, QString* problem)
{
    // These are set before serverModeller is called, because it reads them.
    url_ = server.host;
    user_ = server.user;
    password_ = server.password;
    port_ = QString::number(server.port);
    const std::shared_ptr<RVDataModeller> onServer = serverModeller();
    if (!onServer) {
        *problem = QStringLiteral("no %1 connection to %2:%3").arg(databaseType_, url_, port_);
        return false;
    }
    // A new name for each book keeps books on the same server from sharing a database.
    const QString name = TestServers::uniqueDatabaseName();
    QString error;
    if (!onServer->createDatabase(name, &error)) {
        *problem = error;
        return false;
    }
    // The name is set only after creation succeeded; the destructor treats a non-empty name as
    // proof that there is a database to drop.
    databaseName_ = name;
    modeller_ = newModeller();
    return true;
}

TestBook::~TestBook()
{
    // The book's own connection is released first, for the same reason the header asks callers to
    // release their modellers before the book.
    modeller_.reset();
    // An SQLite book needs nothing here: its file goes when folder_ removes the temporary folder.
    if (databaseType_ != sqlite && !databaseName_.isEmpty())
        dropServerDatabase();
}

std::shared_ptr<RVDataModeller> TestBook::serverModeller() const
{
    // The empty database name gives the connection outside the book that the header describes.
    return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(databaseType_, url_, QString(), user_,
                                                                     password_, port_);
}

void TestBook::dropServerDatabase()
{
    const std::shared_ptr<RVDataModeller> onServer = serverModeller();
    QString error;
    // A failed drop is only recorded as a non-fatal failure; destruction carries on.
    if (!onServer || !onServer->dropDatabase(databaseName_, &error))
        ADD_FAILURE() << "test database " << databaseName_.toStdString() << " not dropped: " << error.toStdString();
}

std::shared_ptr<RVDataModeller> TestBook::newModeller() const
{
    // Server connections use the book's stored user; SQLite uses the same value open used.
    const QString user = databaseType_ == sqlite ? RVDatabaseSQLite::createNewUser : user_;
    return RVDataModeller::dataModellerWithConnectionForDatabaseDriver(databaseType_, url_, databaseName_, user,
                                                                     password_, port_);
}

bool TestBook::execute(const QString& sql)
{
    QString error;
    // modeller_ is used without a check; create returns only books whose connection exists.
    const bool done = modeller_->execute(sql, &error);
    EXPECT_TRUE(done) << error.toStdString();
    return done;
}

void TestBook::refuseStatements(const QString& event, const QString& table, const QString& message,
                                const QString& newRowCondition)
{
    // The name combines the lowered event with the table: "INSERT" on act_accounts gives
    // refuse_insert_act_accounts.
    const QString name = QStringLiteral("refuse_%1_%2").arg(event.toLower(), table);
    // The message becomes an SQL string literal quoted the way the back end expects.
    const QString text = RVDataModeller::quotedStringForObject(message, databaseType_);
    // PostgreSQL and MySQL put the condition in an IF, so an empty one becomes TRUE; SQLite uses a
    // WHEN clause instead, which is left out when empty.
    const QString condition = newRowCondition.isEmpty() ? QStringLiteral("TRUE") : newRowCondition;
    if (databaseType_ == QLatin1String("PostgreSQL")) {
        // PostgreSQL needs a trigger function first, and it bears the trigger's name. Rows that
        // fail the condition go through because the function returns NEW.
        execute(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF %3 THEN RAISE EXCEPTION %2; "
                               "END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                    .arg(name, text, condition));
        execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                    .arg(name, event, table));
    } else if (databaseType_ == QLatin1String("MySQL")) {
        // SQLSTATE '45000' raises an error whose text is the quoted message; note the argument
        // order, with %4 the message and %5 the condition.
        execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW IF %5 THEN SIGNAL SQLSTATE '45000' "
                               "SET MESSAGE_TEXT = %4; END IF")
                    .arg(name, event, table, text, condition));
    } else {
        const QString when = newRowCondition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + newRowCondition;
        // RAISE(ABORT, ...) aborts the statement; "NEW.acctCode = '3100'" becomes " WHEN
        // NEW.acctCode = '3100'" after the table name.
        execute(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3%5 BEGIN SELECT RAISE(ABORT, %4); END")
                    .arg(name, event, table, text, when));
    }
}

Array TestBook::lookup(const QString& sql)
{
    QString error;
    // On failure, the caller gets an empty list just like a query with no rows, and only the
    // recorded failure tells them apart.
    const std::optional<Array> rows = modeller_->lookup(sql, &error);
    EXPECT_TRUE(rows.has_value()) << sql.toStdString() << "\n" << error.toStdString();
    return rows.value_or(Array());
}

Record TestBook::insert(const QString& table, const Record& record)
{
    // A missing or empty schema is recorded as a failure; a missing one also skips the write, but
    // the record is still returned.
    const std::optional<Array> schema = modeller_->schemaArrayForTable(table);
    EXPECT_TRUE(schema && !schema->isEmpty()) << "no schema for " << table.toStdString();
    if (schema)
        execute(QStringLiteral("INSERT INTO `%1` %2 ")
                    .arg(table, RVDataModeller::deriveInsertClauseFromDictionary(record, *schema, databaseType_)));
    return record;
}

void TestBook::addAccountRoles()
{
    // The file's path is fixed at build time by QUOR_TEMPLATE_SOURCES; the whole file runs as one
    // text on the book's connection.
    QFile roles(QStringLiteral(QUOR_TEMPLATE_SOURCES "/acctrole.sql"));
    EXPECT_TRUE(roles.open(QIODevice::ReadOnly)) << roles.fileName().toStdString();
    execute(QString::fromUtf8(roles.readAll()));
}

Record TestBook::addCompany(const Record& fields)
{
    // With no fields this writes the defaults; for example, passing comCode "BR2" changes only the
    // code.
    return insert(QStringLiteral("act_company"),
                  merged(Record{{QStringLiteral("comCode"), QStringLiteral("MAIN")},
                                {QStringLiteral("comName"), QStringLiteral("Test Company")},
                                {QStringLiteral("comTaxPercent"), Decimal(7)},
                                {QStringLiteral("comLocalCurrency"), QStringLiteral("USD")},
                                {QStringLiteral("comFYStartYear"), 2024},
                                {QStringLiteral("comFYStartMonth"), 1},
                                {QStringLiteral("comFYClosingMonth"), 1}},
                         fields));
}

Record TestBook::addAccount(const QString& code, const QString& title, const QString& parent, const QString& group,
                            const QString& debitCredit, const QString& headerDetail, const Record& fields)
{
    // Every account key carries the date 1 January 2024, whatever the test's dates; only the
    // counter tells keys apart.
    return insert(QStringLiteral("act_accounts"),
                  merged(Record{{QStringLiteral("acctKey"), newKey(QDate(2024, 1, 1))},
                                {QStringLiteral("acctCode"), code},
                                {QStringLiteral("acctTitle"), title},
                                {QStringLiteral("acctParent"), parent},
                                {QStringLiteral("acctGroup"), group},
                                {QStringLiteral("acctDebitCredit"), debitCredit},
                                {QStringLiteral("acctHeaderDetail"), headerDetail}},
                         fields));
}

Record TestBook::addCostCentre(const QString& code, const QString& description, int level)
{
    // Takes no extra fields: the costcentre text is made from the level, so level 2 gives "Level
    // 2".
    return insert(QStringLiteral("act_costcentre"),
                  Record{{QStringLiteral("costcentre"), QStringLiteral("Level %1").arg(level)},
                         {QStringLiteral("centrelevel"), level},
                         {QStringLiteral("code"), code},
                         {QStringLiteral("description"), description}});
}

Record TestBook::addVoucher(const QString& journalType, const QDate& date, const Record& fields)
{
    // A vouType among the fields overrides the journal's type, and the running number below is
    // then counted for that type.
    const QString type = fields.contains(QStringLiteral("vouType"))
                             ? fields.objectForKey(QStringLiteral("vouType")).text()
                             : numberingTypeOfJournal(journalType);
    // The running number continues from the highest one of the same type, year and month already
    // in the book. For example, two GE vouchers in March 2024 numbered 1 and 2 give 3 and the
    // reference "G2403/0003". A failed lookup (an empty list) counts as 0.
    const Array highest = lookup(QStringLiteral("SELECT max(`vouRunningNo`) AS `vouRunningNo` FROM act_vouchers "
                                                "WHERE `vouType`=%1 AND `vouYear`=%2 AND `vouMonth`=%3")
                                     .arg(RVDataModeller::quotedStringForObject(type, databaseType_),
                                          QString::number(date.year()), QString::number(date.month())));
    const qint64 runningNo =
        (highest.isEmpty() ? 0 : highest.recordAt(0).objectForKey(QStringLiteral("vouRunningNo")).toInteger()) + 1;
    // Creation and update times are 09:00 on the voucher date, while the transaction date is
    // midnight of that date.
    const QDateTime created(date, QTime(9, 0));
    return insert(QStringLiteral("act_vouchers"),
                  merged(Record{{QStringLiteral("vouKey"), newKey(date)},
                                {QStringLiteral("vouJournalType"), journalType},
                                {QStringLiteral("vouType"), type},
                                {QStringLiteral("vouYear"), date.year()},
                                {QStringLiteral("vouMonth"), date.month()},
                                {QStringLiteral("vouYearMonth"), date.toString(QStringLiteral("yyyyMM"))},
                                {QStringLiteral("vouRunningNo"), runningNo},
                                {QStringLiteral("vouRefNo"), QStringLiteral("%1%2/%3")
                                                                 .arg(type, date.toString(QStringLiteral("yyMM")))
                                                                 .arg(runningNo, 4, 10, QLatin1Char('0'))},
                                {QStringLiteral("vouTransDate"), QDateTime(date, QTime(0, 0))},
                                {QStringLiteral("vouStatus"), QStringLiteral("Created")},
                                {QStringLiteral("vouCurrencyCode"), QStringLiteral("USD")},
                                {QStringLiteral("vouExchangeRate"), Decimal(1)},
                                {QStringLiteral("vouDateCreate"), created},
                                {QStringLiteral("vouDateUpdate"), created}},
                         fields));
}

Record TestBook::addLine(const Record& voucher, const QString& accountCode, const QString& debit,
                         const QString& credit, const Record& fields)
{
    const QString key = voucher.objectForKey(QStringLiteral("vouKey")).text();
    return insert(QStringLiteral("act_v_details"),
                  merged(Record{{QStringLiteral("vouKey"), key},
                                {QStringLiteral("vouSequenceNo"), nextSequenceNo_[key]++},
                                {QStringLiteral("vouAcctCode"), accountCode},
                                {QStringLiteral("vouCostCentre1"), voucher.objectForKey(QStringLiteral("vouCostCentre1")).text()},
                                {QStringLiteral("vouDebit"), amount(debit)},
                                {QStringLiteral("vouCredit"), amount(credit)}},
                         fields));
}

Record TestBook::addPaymentLink(const Record& payment, const Record& invoice, const QString& applied,
                                const QString& appliedTax)
{
    // No fields are merged here: the payment's key and date and the invoice's key are copied as
    // they stand in the records passed in.
    return insert(QStringLiteral("act_payments"),
                  Record{{QStringLiteral("vouKey"), payment.objectForKey(QStringLiteral("vouKey"))},
                         {QStringLiteral("vouTransDate"), payment.objectForKey(QStringLiteral("vouTransDate"))},
                         {QStringLiteral("vouInvoiceKey"), invoice.objectForKey(QStringLiteral("vouKey"))},
                         {QStringLiteral("vouAppAmt"), amount(applied)},
                         {QStringLiteral("vouAppAmtTax"), amount(appliedTax)}});
}

} // namespace quor::test
