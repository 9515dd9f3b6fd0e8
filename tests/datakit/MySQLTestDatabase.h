#pragma once

#include "datakit/RVDatabase.h"
#include "support/TestServers.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A fresh database on the MariaDB test server for each test, dropped when the
// test ends, and a driver connected to it. Skips (or fails, when servers are
// required) without a server.
class MySQLTestDatabase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new driver connection to `database` on the test server.
    std::unique_ptr<RVDatabase> connect(const QString& database) const;
    // Creates the test's database with a character set of its own instead of
    // the one createDatabase() gives, and connects `database()` to it.
    void recreateWithCharacterSet(const QString& characterSet);

    RVDatabase& database() { return *database_; }
    RVDatabase& server() { return *server_; }
    const QString& databaseName() const { return databaseName_; }
    const quor::test::ServerParameters& parameters() const { return parameters_; }

    // Runs a text that must succeed on `on` (the test's database by default).
    void execute(const QString& sql);
    static void execute(RVDatabase& on, const QString& sql);
    // The rows of a query that must succeed (an empty list on failure).
    Array rows(const QString& sql);

private:
    quor::test::ServerParameters parameters_;
    QString databaseName_;
    std::unique_ptr<RVDatabase> server_; // connected without a database
    std::unique_ptr<RVDatabase> database_;
};

// A value as "<kind> <text>" ("Unsigned 19", "Date 2024-01-05 09:20:30 +0000"),
// so that a comparison checks the kind as well as the value and prints both.
std::string describe(const Value& value);
