#pragma once

#include "datakit/RVDataModeller.h"
#include "support/TempDir.h"
#include "support/TestServers.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quor::test {

// A fresh book for one test, made from the schema script: an SQLite file in a
// temporary folder, or a new database on the MariaDB or PostgreSQL test server
// that is dropped again when the TestBook goes. Nothing else is in it; the
// helpers add the few rows a test needs, each written through the data kit's
// insert builder as the application writes rows. A helper whose statement
// fails fails the test (a non-fatal failure naming the error) and returns the
// record all the same.
//
// Modellers a test makes with newModeller() must be released before the
// TestBook (declare the book first), so that a server database can be dropped.
class TestBook {
public:
    // "SQLite", "MySQL", "PostgreSQL": the back ends a test can be
    // parameterised over, with the test-name generator that names each case
    // after its back end:
    //   INSTANTIATE_TEST_SUITE_P(BackEnds, SomeTest, ::testing::ValuesIn(TestBook::databaseTypes()),
    //                            TestBook::databaseTypeName);
    static std::vector<const char*> databaseTypes();
    static std::string databaseTypeName(const ::testing::TestParamInfo<const char*>& info);

    // A new book, or nullptr with *problem saying why (a test server that is
    // not running, or a back end that refused the book).
    static std::unique_ptr<TestBook> create(const QString& databaseType, QString* problem);
    // The same in a new database on the given server of a server back end.
    static std::unique_ptr<TestBook> create(const QString& databaseType, const ServerParameters& server,
                                            QString* problem);
    // Whether the back end needs a test server that is not running (the
    // QUOR_TEST_BOOK_OR_SKIP macro skips then, unless servers are required).
    static bool serverMissing(const QString& databaseType);

    ~TestBook();
    TestBook(const TestBook&) = delete;
    TestBook& operator=(const TestBook&) = delete;

    QString databaseType() const { return databaseType_; }
    // The connection values of the book, as the settings would hold them:
    // for SQLite the folder and file name, for a server its host and the
    // database name.
    QString url() const { return url_; }
    QString databaseName() const { return databaseName_; }
    QString user() const { return user_; }
    QString password() const { return password_; }
    QString port() const { return port_; }

    // The book's own connection, on which the helpers write.
    RVDataModeller& modeller() { return *modeller_; }
    // A new connection to the book, owned by the caller.
    std::shared_ptr<RVDataModeller> newModeller() const;
    // A new connection to the book's server outside the book (no database on
    // MySQL, the maintenance database on PostgreSQL): never one of the book's
    // own, kept or not. Server back ends only.
    std::shared_ptr<RVDataModeller> serverModeller() const;

    // Runs a text on the book's connection; false (and a test failure) when
    // it fails.
    bool execute(const QString& sql);
    // The rows of a query (an empty list, and a test failure, when it fails).
    Array lookup(const QString& sql);
    // Writes one row of a table from a record; the record is returned.
    Record insert(const QString& table, const Record& record);
    // From now on every `event` ("INSERT", "UPDATE" or "DELETE") on `table`
    // fails with `message` (a trigger named refuse_<event>_<table>): the way
    // a test makes one statement of an action fail on every back end. With
    // `newRowCondition` (SQL over the row as written, such as
    // "NEW.acctCode = '3100'", not for a DELETE) only the rows it holds for fail.
    void refuseStatements(const QString& event, const QString& table, const QString& message,
                          const QString& newRowCondition = QString());

    // The five account roles with their descriptions, as the template book
    // holds them.
    void addAccountRoles();
    // The company row "MAIN": base currency USD, tax 7 per cent, financial
    // year from January 2024, closing month 1 (the year ends in December);
    // `fields` replace or add columns.
    Record addCompany(const Record& fields = Record());
    // An account. Its group and side are passed as stored ("Assets", "Debit");
    // the parent is "Chart of Accounts" for a top-level account.
    Record addAccount(const QString& code, const QString& title, const QString& parent, const QString& group,
                      const QString& debitCredit, const QString& headerDetail = QStringLiteral("Detail"),
                      const Record& fields = Record());
    Record addCostCentre(const QString& code, const QString& description, int level = 1);
    // A voucher header of a journal ("GE", "CP", "CR", "AP", "AR", "PA") dated
    // `date`: a new key, the numbering type of the journal ("PA": "R"), the
    // next running number of its type and month with its reference number,
    // status "Created", currency USD at rate 1; `fields` replace or add
    // columns (a payment of type "P" passes vouType).
    Record addVoucher(const QString& journalType, const QDate& date, const Record& fields = Record());
    // A detail line of a voucher with the next sequence number of that
    // voucher (0, 1, 2 ...) and the voucher's level-1 cost centre. Amounts are
    // decimal texts such as "1070.50".
    Record addLine(const Record& voucher, const QString& accountCode, const QString& debit, const QString& credit,
                   const Record& fields = Record());
    // A payment link: `payment` applied to `invoice` by an amount and a tax
    // amount (decimal texts, signed as the invoice).
    Record addPaymentLink(const Record& payment, const Record& invoice, const QString& applied,
                          const QString& appliedTax);

private:
    TestBook() = default;
    bool open(const QString& databaseType, const std::optional<ServerParameters>& server, QString* problem);
    bool openServerDatabase(const ServerParameters& server, QString* problem);
    void dropServerDatabase();

    QString databaseType_;
    QString url_;
    QString databaseName_;
    QString user_;
    QString password_;
    QString port_;
    std::optional<TempDir> folder_;
    std::shared_ptr<RVDataModeller> modeller_;
    QHash<QString, int> nextSequenceNo_;
};

} // namespace quor::test

// Declares `var`, a std::unique_ptr<TestBook> holding a fresh book on the back
// end, or skips the current test when that back end's test server is not
// running (fails instead when servers are required, and whenever the book
// cannot be made).
#define QUOR_TEST_BOOK_OR_SKIP(var, databaseType)                                               \
    QString var##Problem;                                                                       \
    const std::unique_ptr<::quor::test::TestBook> var =                                         \
        ::quor::test::TestBook::create(databaseType, &var##Problem);                            \
    if (!var) {                                                                                 \
        if (::quor::test::TestBook::serverMissing(databaseType)                                 \
            && !::quor::test::TestServers::required())                                          \
            GTEST_SKIP() << var##Problem.toStdString();                                         \
        FAIL() << var##Problem.toStdString();                                                   \
    }
