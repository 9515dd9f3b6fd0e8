/*
 * Puts a wrapper between the data kit and a driver's real connector. The constructor saves the
 * connector registered under the driver's name and the hook in one process-wide Interception, then
 * registers interceptedConnection in its place. That function opens a real connection and wraps it
 * in an InterceptedConnection, which asks the hook before each executeQuery and each column read
 * and forwards every other call unchanged. The destructor registers the saved connector again and
 * clears the shared state, so wrapped connections still alive afterwards forward everything.
 */
#include "InterceptedDriver.h"

#include "datakit/RVDatabaseRegistry.h"

#include <gtest/gtest.h>

#include <utility>

namespace quor::test {

namespace {

// State shared by the constructor, the destructor and every wrapped connection; `real` stays null
// while no InterceptedDriver lives, which the constructor's check relies on.
struct Interception {
    RVDatabaseRegistry::Connector real = nullptr;
    InterceptedDriver::Hook hook;
};

Interception& interception()
{
    static Interception active;
    return active;
}

// The real connection, each statement and column read shown to the hook first.
class InterceptedConnection : public RVDatabase {
public:
    explicit InterceptedConnection(std::unique_ptr<RVDatabase> real) : real_(std::move(real)) {}

    QString driverName() const override { return real_->driverName(); }
    std::unique_ptr<RVResultSet> executeQuery(const QString& sql, QString* error) override
    {
        // The hook sees the whole SQL text; a refusal returns no result set with the hook's text
        // as the error, as a failing driver would.
        if (refused({InterceptedDriver::Event::Statement, sql}, error))
            return nullptr;
        return real_->executeQuery(sql, error);
    }
    QString databaseVersion() override { return real_->databaseVersion(); }
    std::optional<Array> listUsers() override { return real_->listUsers(); }
    std::optional<Array> listDatabases() override { return real_->listDatabases(); }
    std::optional<Array> listTablesForDatabase(const QString& database, QString* error) override
    {
        return real_->listTablesForDatabase(database, error);
    }
    std::optional<Array> indexArrayForDatabase(const QString& database) override
    {
        return real_->indexArrayForDatabase(database);
    }
    std::optional<Array> fieldStructureArrayForDatabase(const QString& database, const QString& table,
                                                        QString* error) override
    {
        // Only the table name reaches the hook, not the database.
        if (refused({InterceptedDriver::Event::Columns, table}, error))
            return std::nullopt;
        return real_->fieldStructureArrayForDatabase(database, table, error);
    }
    bool connectionLost() const override { return real_->connectionLost(); }
    bool isReusable() override { return real_->isReusable(); }
    bool isDeadlock(const QString& error) const override { return real_->isDeadlock(error); }
    bool createDatabase(const QString& name, QString* error) override
    {
        return real_->createDatabase(name, error);
    }
    bool dropDatabase(const QString& name, QString* error) override
    {
        return real_->dropDatabase(name, error);
    }
    QString beginTransactionStatement() const override { return real_->beginTransactionStatement(); }
    QString commitTransactionStatement() const override { return real_->commitTransactionStatement(); }
    QString rollbackTransactionStatement() const override { return real_->rollbackTransactionStatement(); }

private:
    // A connection that outlives its InterceptedDriver runs as it is.
    bool refused(const InterceptedDriver::Event& event, QString* error)
    {
        if (!interception().hook)
            return false;
        // The hook gets the unwrapped connection, so statements it runs itself are not shown to it
        // again.
        const std::optional<QString> failure = interception().hook(*real_, event);
        if (!failure)
            return false;
        // With a null error pointer the caller learns of the refusal only from the empty return.
        if (error)
            *error = *failure;
        return true;
    }

    std::unique_ptr<RVDatabase> real_;
};

std::unique_ptr<RVDatabase> interceptedConnection(const QString& url, const QString& database,
                                                  const QString& user, const QString& password,
                                                  const QString& port, const QString& socket, QString* error)
{
    std::unique_ptr<RVDatabase> real =
        interception().real(url, database, user, password, port, socket, error);
    if (!real)
        return nullptr;
    // The wrapper takes ownership of the real connection.
    return std::make_unique<InterceptedConnection>(std::move(real));
}

} // namespace

InterceptedDriver::InterceptedDriver(const QString& driverName, Hook hook) : driverName_(driverName)
{
    // A second live InterceptedDriver records a test failure but construction still goes on.
    EXPECT_EQ(interception().real, nullptr) << "one InterceptedDriver at a time";
    // Saved before registering the wrapper; in the other order the saved connector would be
    // interceptedConnection itself, and the destructor would restore the wrapper.
    interception().real = RVDatabaseRegistry::connectorForDriver(driverName);
    interception().hook = std::move(hook);
    RVDatabaseRegistry::registerDriver(driverName, &interceptedConnection);
}

InterceptedDriver::~InterceptedDriver()
{
    RVDatabaseRegistry::registerDriver(driverName_, interception().real);
    // Clearing the hook here is what lets connections that outlive this object pass everything
    // through.
    interception() = Interception{};
}

} // namespace quor::test
