/*
 * Opens a temporary SQLite book through the data modeller and offers statement and query helpers
 * on its first connection. newModeller opens further connections to the same file, and each helper
 * reports a failure through gtest and carries on.
 */
#include "TempBook.h"

#include "datakit/RVDatabaseSQLite.h"

#include <gtest/gtest.h>

TempBook::TempBook() : modeller_(newModeller()) {}

std::shared_ptr<RVDataModeller> TempBook::newModeller() const
{
    auto modeller = RVDataModeller::dataModellerWithConnectionForDatabaseDriver(
        QStringLiteral("SQLite"), folder(), name(), RVDatabaseSQLite::createNewUser, QString());
    EXPECT_TRUE(modeller) << "cannot open " << path().toStdString();
    return modeller;
}

void TempBook::execute(const QString& sql)
{
    QString error;
    EXPECT_TRUE(modeller_->execute(sql, &error)) << error.toStdString();
}

Array TempBook::lookup(const QString& sql)
{
    QString error;
    const std::optional<Array> rows = modeller_->lookup(sql, &error);
    EXPECT_TRUE(rows) << "no rows from " << sql.toStdString() << ": " << error.toStdString();
    // A failed query yields an empty array, so later checks on its rows fail as well instead of
    // crashing.
    return rows.value_or(Array());
}
