#pragma once

// The application on a fresh profile, on a book of the back end the test is
// given: the default book made from the template on SQLite, or a copy of the
// template book in a fresh server database with its vouchers moved into this
// month, as the default book is made, the settings and the credential store
// pointing at it. The test starts the application itself (start()); what it
// opened is closed and the application ended after the test.

#include "../app/FreshProfile.h"
#include "RunningWindows.h"

#include "app/Launcher.h"
#include "book/OpenBook.h"
#include "datakit/RVDataModeller.h"
#include "support/TestBook.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A voucher's lines in their order, each as "account debit credit".
QStringList storedLinesOf(RVDataModeller& book, const Value& key);

class RunningApplication : public FreshProfile, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool onSQLite() const { return QLatin1String(GetParam()) == QLatin1String("SQLite"); }

    // Starts the application as its entry point does; true when it runs on.
    bool start();

    // A connection of the test's own to the book the application uses.
    RVDataModeller& book();
    QString quoted(const Value& value);
    QStringList storedLines(const Value& key) { return storedLinesOf(book(), key); }

    // The database on a server that the template book is copied into: a new
    // one on the back end's shared test server here. nullptr with *problem
    // when it cannot be made, and *missing when the server is not running.
    virtual std::unique_ptr<quor::test::TestBook> newServerBook(QString* problem, bool* missing);

    std::unique_ptr<Launcher> launcher_;

private:
    void placeTemplateOnServer();

    std::unique_ptr<quor::test::TestBook> server_;
    QString credential_;
    std::shared_ptr<RVDataModeller> modeller_;
};
