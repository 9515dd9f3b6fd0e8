#pragma once

#include "datakit/RVDatabase.h"
#include "support/TestServers.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A fresh database on a test server for each test, dropped when the test
// ends, and a driver of that back end connected to it. Skips (or fails, when
// servers are required) without the server. Tests name the fixture of their
// back end, MySQLTestDatabase or PostgreSQLTestDatabase (below).
class ServerTestDatabase : public ::testing::Test {
protected:
    // The driver's name: "MySQL" or "PostgreSQL".
    explicit ServerTestDatabase(QString driver) : driver_(std::move(driver)) {}

    void SetUp() override;
    void TearDown() override;

    // A new driver connection to `database` on the test server as the test
    // user, or as `user` with `password`. An empty name connects without a
    // database (MySQL) or to the maintenance database "postgres".
    std::unique_ptr<RVDatabase> connect(const QString& database) const;
    std::unique_ptr<RVDatabase> connect(const QString& database, const QString& user,
                                        const QString& password) const;
    // Connects `database()` again, after the database itself changed.
    void reconnect();

    RVDatabase& database() { return *database_; }
    // Connected with an empty database name.
    RVDatabase& server() { return *server_; }
    const QString& databaseName() const { return databaseName_; }
    const quor::test::ServerParameters& parameters() const { return parameters_; }

    // Runs a text that must succeed on `on` (the test's database by default).
    void execute(const QString& sql);
    static void execute(RVDatabase& on, const QString& sql);
    // The rows of a query that must succeed (an empty list on failure).
    Array rows(const QString& sql);
    // The one value of a query of one row and one column named "v".
    Value value(const QString& sql);

private:
    QString driver_;
    quor::test::ServerParameters parameters_;
    QString databaseName_;
    std::unique_ptr<RVDatabase> server_;
    std::unique_ptr<RVDatabase> database_;
};

class MySQLTestDatabase : public ServerTestDatabase {
protected:
    MySQLTestDatabase() : ServerTestDatabase(QStringLiteral("MySQL")) {}
};

class PostgreSQLTestDatabase : public ServerTestDatabase {
protected:
    PostgreSQLTestDatabase() : ServerTestDatabase(QStringLiteral("PostgreSQL")) {}
};

// A value as "<kind> <text>" ("Integer 19", "Date 2024-01-05T09:20:30.500Z"),
// so that a comparison checks the kind as well as the value and prints both.
std::string kindAndText(const Value& value);
