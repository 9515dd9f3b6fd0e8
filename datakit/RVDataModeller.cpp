#include "datakit/RVDataModeller.h"

#include "datakit/DriverNames.h"
#include "datakit/IdleConnections.h"
#include "datakit/RVDatabaseRegistry.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

const QHash<QString, QString>& kindsByType()
{
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("varchar"), Value::textKind},
        {QStringLiteral("char"), Value::textKind},
        {QStringLiteral("text"), Value::textKind},
        {QStringLiteral("tinytext"), Value::textKind},
        {QStringLiteral("mediumtext"), Value::textKind},
        {QStringLiteral("longtext"), Value::textKind},
        {QStringLiteral("decimal"), Value::decimalKind},
        {QStringLiteral("numeric"), Value::decimalKind},
        {QStringLiteral("double"), Value::decimalKind},
        {QStringLiteral("float"), Value::decimalKind},
        {QStringLiteral("real"), Value::decimalKind},
        {QStringLiteral("boolean"), Value::numberKind},
        {QStringLiteral("bool"), Value::numberKind},
        {QStringLiteral("integer"), Value::numberKind},
        {QStringLiteral("int"), Value::numberKind},
        {QStringLiteral("bigint"), Value::numberKind},
        {QStringLiteral("mediumint"), Value::numberKind},
        {QStringLiteral("smallint"), Value::numberKind},
        {QStringLiteral("tinyint"), Value::numberKind},
        {QStringLiteral("date"), Value::dateKind},
        {QStringLiteral("timestamp"), Value::dateKind},
        {QStringLiteral("datetime"), Value::dateKind},
        {QStringLiteral("blob"), Value::dataKind},
        {QStringLiteral("mediumblob"), Value::dataKind},
    };
    return kinds;
}

// The columns of the tables read so far, per book and table (see the header).
// Each kept list is a deep copy that nobody else holds, and every caller gets
// a deep copy of it.
struct KeptColumns {
    QMutex mutex;
    QHash<QString, Array> columns;
};

KeptColumns& keptColumns()
{
    static KeptColumns kept;
    return kept;
}

void forgetKeptColumns()
{
    KeptColumns& kept = keptColumns();
    const QMutexLocker locker(&kept.mutex);
    kept.columns.clear();
}

// A text that begins with a statement that may change a table's columns.
bool beginsWithSchemaStatement(const QString& sql)
{
    static const QRegularExpression schemaStatement(
        QStringLiteral("^\\s*(CREATE|ALTER|DROP|RENAME|TRUNCATE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return schemaStatement.match(sql).hasMatch();
}

// A text holding a statement that changes its session for good (a setting,
// the current database, a temporary table, table locks), after which the
// connection is no longer as a new one would be. A semicolon inside a
// literal may make a text look so: it is then merely not kept for reuse.
bool changesSession(const QString& sql)
{
    static const QRegularExpression sessionStatement(
        QStringLiteral("(^|;)\\s*(SET\\b(?!\\s+TRANSACTION\\b)|RESET\\b|DISCARD\\b|USE\\b|"
                       "CREATE\\s+TEMP(ORARY)?\\b|LOCK\\s+TABLES?\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return sessionStatement.match(sql).hasMatch();
}

QString parameter(const Record& parameters, const char* key)
{
    return parameters.objectForKey(QString::fromLatin1(key)).text();
}

// The book a connection of these values reaches: the key of the book's kept
// columns.
QString bookIdentity(const Record& parameters)
{
    QStringList parts;
    for (const char* key : {"databaseDriver", "databaseURL", "databasePort", "databaseSocket", "databaseName"})
        parts.append(parameter(parameters, key));
    return parts.join(QChar(0));
}

// Everything a connection was made from: its book, then its login. The
// password stands in it only as its SHA-256 digest, so that the key, which
// lives as long as a kept connection, never holds it in clear text.
QString connectionIdentity(const Record& parameters)
{
    const QByteArray digest = QCryptographicHash::hash(parameter(parameters, "databaseUserPassword").toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QStringList{bookIdentity(parameters), parameter(parameters, "databaseUser"),
                       QString::fromLatin1(digest.toHex())}
        .join(QChar(0));
}

} // namespace

RVDataModeller::RVDataModeller(std::unique_ptr<RVDatabase> connection, Record parameters,
                               RVDatabaseRegistry::Connector connector)
    : connection_(std::move(connection)), connectionParameters_(std::move(parameters)), connector_(connector)
{
}

RVDataModeller::~RVDataModeller()
{
    // A transaction left open by a caller that forgot its guard is undone, so
    // that closing never commits half an action.
    if (transactionDepth_ > 0)
        connection_->executeQuery(connection_->rollbackTransactionStatement(), nullptr);
    // The next modeller of the same book and login may go on with the
    // connection, unless a statement here changed its session.
    if (!sessionChanged_)
        IdleConnections::keep(connector_, connectionIdentity(connectionParameters_), std::move(connection_));
}

std::shared_ptr<RVDataModeller> RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
    const QString& driver, const QString& url, const QString& databaseName, const QString& user,
    const QString& password, const QString& port, const QString& socket, QString* error)
{
    const RVDatabaseRegistry::Connector connector = RVDatabaseRegistry::connectorForDriver(driver);
    if (!connector) {
        if (error)
            *error = QStringLiteral("No driver is named %1.").arg(driver);
        return nullptr;
    }
    Record parameters{
        {QStringLiteral("databaseDriver"), driver},
        {QStringLiteral("databaseURL"), url},
        {QStringLiteral("databaseName"), databaseName},
        {QStringLiteral("databaseUser"), user},
        {QStringLiteral("databaseUserPassword"), password},
        {QStringLiteral("databasePort"), port},
        {QStringLiteral("databaseSocket"), socket},
    };
    std::unique_ptr<RVDatabase> connection = IdleConnections::take(connector, connectionIdentity(parameters));
    if (!connection)
        connection = connector(url, databaseName, user, password, port, socket, error);
    if (!connection)
        return nullptr;
    return std::shared_ptr<RVDataModeller>(
        new RVDataModeller(std::move(connection), std::move(parameters), connector));
}

RVDataModeller::Location RVDataModeller::splitLocation(const QString& driver, const QString& url)
{
    if (driver == DriverNames::sqlite)
        return {url, QString()};
    static const QRegularExpression withPort(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:\\[([^\\]]*)\\]|([^:\\[\\]]*)):([0-9]+)")));
    const QRegularExpressionMatch match = withPort.match(url);
    if (!match.hasMatch())
        return {url, QString()};
    const QString bracketed = match.captured(1);
    return {bracketed.isEmpty() ? match.captured(2) : bracketed, match.captured(3)};
}

std::shared_ptr<RVDataModeller> RVDataModeller::dataModellerForDriver(const QString& driver, const QString& url,
                                                                      const QString& databaseName,
                                                                      const QString& user, const QString& password,
                                                                      QString* error)
{
    const Location location = splitLocation(driver, url);
    return dataModellerWithConnectionForDatabaseDriver(driver, location.host, databaseName, user, password,
                                                       location.port, QString(), error);
}

void RVDataModeller::execute(const QString& sql)
{
    QString error;
    execute(sql, &error);
}

bool RVDataModeller::execute(const QString& sql, QString* error)
{
    ++textsRun_;
    sessionChanged_ = sessionChanged_ || changesSession(sql);
    if (beginsWithSchemaStatement(sql))
        forgetKeptColumns();
    QString failure;
    connection_->executeQuery(sql, &failure);
    if (failure.isEmpty())
        return true;
    noteFailure(failure, error);
    return false;
}

void RVDataModeller::noteFailure(const QString& failure, QString* error)
{
    if (transactionDepth_ > 0)
        rollbackOnly_ = true;
    if (error)
        *error = connection_->connectionLost() ? lostConnectionText(failure) : failure;
}

QString RVDataModeller::lostConnectionText(const QString& driverText)
{
    return L("The connection to the book was lost.") + QLatin1Char('\n') + driverText;
}

QString RVDataModeller::connectionFailureText(const QString& words, const QString& reason)
{
    const QString trimmed = reason.trimmed();
    return trimmed.isEmpty() ? words : words + QLatin1Char('\n') + trimmed;
}

std::optional<Array> RVDataModeller::lookup(const QString& sql)
{
    QString error;
    return lookup(sql, &error);
}

std::optional<Array> RVDataModeller::lookup(const QString& sql, QString* error)
{
    ++textsRun_;
    sessionChanged_ = sessionChanged_ || changesSession(sql);
    QString failure;
    const std::unique_ptr<RVResultSet> result = connection_->executeQuery(sql, &failure);
    // A text that failed anywhere gives no rows, also where the query came
    // back before a later statement of the text failed (MySQL).
    if (!failure.isEmpty()) {
        noteFailure(failure, error);
        return std::nullopt;
    }
    if (!result)
        return std::nullopt;
    Array rows = result->resultAsArrayOfDict();
    // A step that failed ends the rows early: a short list is no answer.
    if (!result->error().isEmpty()) {
        noteFailure(result->error(), error);
        return std::nullopt;
    }
    return rows;
}

bool RVDataModeller::beginTransaction(QString* error)
{
    if (transactionDepth_ == 0) {
        if (!execute(connection_->beginTransactionStatement(), error))
            return false;
        rollbackOnly_ = false;
    }
    ++transactionDepth_;
    return true;
}

bool RVDataModeller::commitTransaction(QString* error)
{
    if (transactionDepth_ == 0) {
        if (error)
            *error = QStringLiteral("No transaction to commit.");
        return false;
    }
    // An inner commit only leaves its level; a transaction marked by a
    // rollback cannot commit at any level.
    const bool outermost = --transactionDepth_ == 0;
    if (outermost)
        commitInDoubt_ = false;
    if (rollbackOnly_) {
        if (outermost)
            execute(connection_->rollbackTransactionStatement(), nullptr);
        if (error)
            *error = QStringLiteral("The transaction was rolled back.");
        return false;
    }
    if (!outermost)
        return true;
    if (execute(connection_->commitTransactionStatement(), error))
        return true;
    commitInDoubt_ = true;
    // A commit that failed leaves the transaction open on some back ends:
    // end it, so the connection is usable and nothing half-done remains.
    execute(connection_->rollbackTransactionStatement(), nullptr);
    return false;
}

bool RVDataModeller::rollbackTransaction(QString* error)
{
    if (transactionDepth_ == 0) {
        if (error)
            *error = QStringLiteral("No transaction to roll back.");
        return false;
    }
    // An inner rollback marks the whole transaction; the outermost end undoes it.
    rollbackOnly_ = true;
    if (--transactionDepth_ > 0)
        return true;
    return execute(connection_->rollbackTransactionStatement(), error);
}

bool RVDataModeller::attemptTransaction(const std::function<bool(QString*)>& work, QString* error, bool* inDoubt)
{
    *inDoubt = false;
    RVTransactionGuard transaction(*this);
    if (!transaction.isOpen()) {
        *error = transaction.error();
        return false;
    }
    if (!work(error)) {
        if (error->isEmpty())
            *error = L("The changes were not written.");
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        *inDoubt = commitInDoubt_;
        return false;
    }
    return true;
}

// 1. One attempt; success ends it.
// 2. An inner transaction, the last attempt or a failure other than a broken
//    deadlock gives up.
// 3. Otherwise the work runs again in a new transaction.
bool RVDataModeller::runTransaction(const std::function<bool(QString*)>& work, QString* error, bool* inDoubt)
{
    const bool outermost = transactionDepth_ == 0;
    QString failure;
    bool failedInDoubt = false;
    for (int attempt = 1;; ++attempt) {
        failure.clear();
        if (attemptTransaction(work, &failure, &failedInDoubt))
            return true;
        if (!outermost || attempt == maximumAttempts || !connection_->isDeadlock(failure))
            break;
        platform::log(
            QStringLiteral("Deadlock broken by the back end; running the transaction again (attempt %1)")
                .arg(attempt + 1));
    }
    if (error)
        *error = failure;
    if (inDoubt)
        *inDoubt = failedInDoubt;
    return false;
}

QString RVDataModeller::databaseType() const
{
    return connectionParameters_.objectForKey(QStringLiteral("databaseDriver")).text();
}

QString RVDataModeller::databaseVersion()
{
    return connection_->databaseVersion();
}

Record RVDataModeller::connectionParameters() const
{
    return connectionParameters_.clone();
}

std::optional<Array> RVDataModeller::listUsers()
{
    return connection_->listUsers();
}

std::optional<Array> RVDataModeller::listDatabases()
{
    return connection_->listDatabases();
}

std::optional<Array> RVDataModeller::listTables(QString* error)
{
    return connection_->listTablesForDatabase(
        connectionParameters_.objectForKey(QStringLiteral("databaseName")).text(), error);
}

std::optional<Array> RVDataModeller::indexArray()
{
    return connection_->indexArrayForDatabase(
        connectionParameters_.objectForKey(QStringLiteral("databaseName")).text());
}

std::optional<Array> RVDataModeller::schemaArrayForTable(const QString& table, QString* error)
{
    KeptColumns& kept = keptColumns();
    const QString key = bookIdentity(connectionParameters_) + QChar(0) + table;
    {
        const QMutexLocker locker(&kept.mutex);
        if (const auto found = kept.columns.constFind(key); found != kept.columns.cend())
            return found->deepCopy();
    }
    QString failure;
    std::optional<Array> schema = connection_->fieldStructureArrayForDatabase(
        connectionParameters_.objectForKey(QStringLiteral("databaseName")).text(), table, &failure);
    if (!schema) {
        noteFailure(failure.isEmpty() ? QStringLiteral("The catalogue gave no columns of %1.").arg(table)
                                      : failure,
                    error);
        return std::nullopt;
    }
    for (const Value& column : *schema) {
        Record description = column.record();
        description.setObject(mapSQLDataTypeToObjC_Class(description.objectForKey(QStringLiteral("Type")).text()),
                              QStringLiteral("Class"));
    }
    // A table without columns is not there (yet): it is read again next time.
    if (!schema->isEmpty()) {
        const QMutexLocker locker(&kept.mutex);
        kept.columns.insert(key, schema->deepCopy());
    }
    return schema;
}

QString RVDataModeller::mapSQLDataTypeToObjC_Class(const QString& sqlDataType)
{
    const auto kind = kindsByType().constFind(sqlDataType.toLower());
    if (kind != kindsByType().constEnd())
        return *kind;
    platform::log(QStringLiteral("DataModeller mapSQLDataTypeToObjC_Class : unknown sqlDataType : %1").arg(sqlDataType));
    return Value::textKind;
}

bool RVDataModeller::createDatabase(const QString& name, QString* error)
{
    forgetKeptColumns();
    return connection_->createDatabase(name, error);
}

bool RVDataModeller::dropDatabase(const QString& name, QString* error)
{
    forgetKeptColumns();
    IdleConnections::closeAll();
    return connection_->dropDatabase(name, error);
}

// --- RVTransactionGuard -------------------------------------------------------

RVTransactionGuard::RVTransactionGuard(RVDataModeller& modeller) : modeller_(modeller)
{
    open_ = modeller_.beginTransaction(&error_);
}

RVTransactionGuard::~RVTransactionGuard()
{
    if (open_)
        modeller_.rollbackTransaction(nullptr);
}

bool RVTransactionGuard::commit()
{
    if (!open_)
        return false;
    open_ = false;
    return modeller_.commitTransaction(&error_);
}

bool RVTransactionGuard::rollback()
{
    if (!open_)
        return false;
    open_ = false;
    return modeller_.rollbackTransaction(&error_);
}
