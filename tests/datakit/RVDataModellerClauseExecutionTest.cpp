// The builders' texts run on real books, SQLite, MariaDB and PostgreSQL: each
// is valid SQL there and does what it says, and what is written reads back
// as the same values.

#include "DataKitTestSupport.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

namespace {

using quor::test::FixedTimeZone;
using quor::test::localTime;
using quor::test::TestBook;

// Runs once for each back-end name the test is given. Each test opens its own book with
// QUOR_TEST_BOOK_OR_SKIP and drives the builders against it, so every clause is checked on the
// real server.
class ClauseExecution : public ::testing::TestWithParam<const char*> {
protected:
    // The parameter is the back-end name that the builders take as their database type. It is also
    // what addZeroDateRows compares the book's databaseType with, such as "SQLite" or "MySQL".
    static QString backEnd() { return QString::fromLatin1(GetParam()); }

    // A zone away from UTC (set before any connection is made), so that a
    // date written or read in the wrong zone is hours off.
    FixedTimeZone zone_{"Asia/Singapore"};

    // A missing or empty schema fails the current test, but an empty array is still returned. The
    // test then goes on to fail at its own checks instead of dereferencing nothing.
    static Array schemaOf(TestBook& book, const QString& table)
    {
        const std::optional<Array> schema = book.modeller().schemaArrayForTable(table);
        EXPECT_TRUE(schema && !schema->isEmpty()) << table.toStdString();
        return schema.value_or(Array());
    }

    // The clause follows the quoted table name directly, so it must carry its own column list and
    // values. The name goes through quotedIdentifier, which is what lets a name such as odd`"name
    // work here.
    static void insert(TestBook& book, const QString& table, const Array& schema, const Record& record)
    {
        book.execute(QStringLiteral("INSERT INTO ") + RVDatabase::quotedIdentifier(table) + QLatin1Char(' ')
                     + RVDataModeller::deriveInsertClauseFromDictionary(record, schema, book.databaseType()));
    }

    // The one row whose key column holds `key`.
    static Record rowWithKey(TestBook& book, const QString& table, const QString& keyColumn, const QString& key)
    {
        // Table and column are written with backquotes as they stand; only the key passes through
        // quotedStringForObject for the book's type. This keeps a key holding a quote as one
        // literal.
        const Array rows = book.lookup(QStringLiteral("SELECT * FROM `") + table + QStringLiteral("` WHERE `")
                                       + keyColumn + QStringLiteral("`=")
                                       + RVDataModeller::quotedStringForObject(key, book.databaseType()));
        // Any count other than one fails the test. An empty result gives an empty record, so the
        // column comparison that follows reports every column.
        EXPECT_EQ(rows.count(), 1) << key.toStdString();
        return rows.isEmpty() ? Record() : rows.recordAt(0);
    }

    // `fromWhere` is everything after FROM: a table alone, or a table with its WHERE. If no row
    // comes back the result is -1, which a COUNT can never be, so the comparison shows the
    // failure.
    static qint64 count(TestBook& book, const QString& fromWhere)
    {
        const Array rows = book.lookup(QStringLiteral("SELECT COUNT(*) AS `n` FROM ") + fromWhere);
        return rows.isEmpty() ? -1 : rows.recordAt(0).objectForKey(QStringLiteral("n")).toInteger();
    }

    // Every column of the schema holds the same value of the same kind in both.
    static void expectSameColumns(const Record& expected, const Record& actual, const Array& schema)
    {
        // Each schema item is a record whose "Field" holds a column name. Keys of either record
        // that are not in the schema are not compared.
        for (const Value& item : schema) {
            const QString name = item.record().objectForKey(QStringLiteral("Field")).text();
            const Value want = expected.objectForKey(name);
            const Value got = actual.objectForKey(name);
            // Kind is checked as well as equality, so a column that comes back in another kind
            // fails here.
            EXPECT_TRUE(want.kind() == got.kind() && want == got)
                << name.toStdString() << ": wrote " << want.toString().toStdString() << ", read "
                << got.toString().toStdString();
        }
    }

    // Starts from the schema's defaults and sets the columns that quoting and conversion can get
    // wrong. The description holds a single quote, backslashes, a percent sign and an underscore;
    // the amount is a negative decimal; vouDateUpdate holds the distant past. Note that setObject
    // takes the value first and the key second.
    static Record newVoucher(const Array& schema, const QString& key)
    {
        Record voucher = RVDataModeller::newRecordFromSchema(schema);
        voucher.setObject(key, QStringLiteral("vouKey"));
        voucher.setObject(QStringLiteral("O'Brien \\ 50% _paid\\"), QStringLiteral("vouDescription"));
        voucher.setObject(Decimal::fromString(u"-1234.5"), QStringLiteral("vouAmt"));
        voucher.setObject(Decimal::fromString(u"1.25"), QStringLiteral("vouExchangeRate"));
        voucher.setObject(7, QStringLiteral("vouRunningNo"));
        voucher.setObject(localTime(2024, 1, 5), QStringLiteral("vouTransDate"));
        voucher.setObject(localTime(2024, 1, 5, 10, 20, 30), QStringLiteral("vouDateCreate"));
        voucher.setObject(distantPast(), QStringLiteral("vouDateUpdate"));
        return voucher;
    }
};

TEST_P(ClauseExecution, InsertedRowsReadBackAsWritten)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    const Array voucherSchema = schemaOf(*book, QStringLiteral("act_vouchers"));
    const Record voucher = newVoucher(voucherSchema, QStringLiteral("K1"));
    insert(*book, QStringLiteral("act_vouchers"), voucherSchema, voucher);
    // The row is found by its key and checked against the record that was written, column by
    // column and kind by kind.
    expectSameColumns(voucher, rowWithKey(*book, QStringLiteral("act_vouchers"), QStringLiteral("vouKey"), "K1"),
                      voucherSchema);

    const Array companySchema = schemaOf(*book, QStringLiteral("act_company"));
    Record company = RVDataModeller::newRecordFromSchema(companySchema);
    company.setObject(QStringLiteral("MAIN"), QStringLiteral("comCode"));
    // Ampersand, double and single quotes and characters beyond ASCII must all be kept exactly as
    // given.
    company.setObject(QStringLiteral("Smith & \"Sons\" 'Ltd' ünï €"), QStringLiteral("comName"));
    // A binary column with an explicit length, so embedded zero bytes are part of what must be
    // written and read back byte for byte.
    company.setObject(QByteArray("\x00\xab\xff\x27\x5c", 5), QStringLiteral("comImage"));
    company.setObject(Decimal::fromString(u"7"), QStringLiteral("comTaxPercent"));
    company.setObject(2024, QStringLiteral("comFYStartYear"));
    insert(*book, QStringLiteral("act_company"), companySchema, company);
    expectSameColumns(company, rowWithKey(*book, QStringLiteral("act_company"), QStringLiteral("comCode"), "MAIN"),
                      companySchema);
}

TEST_P(ClauseExecution, SeveralRowsInsertedInOneStatementReadBackAsWritten)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    const Array schema = schemaOf(*book, QStringLiteral("act_vouchers"));
    const Record first = newVoucher(schema, QStringLiteral("K1"));
    Record second = newVoucher(schema, QStringLiteral("K2"));
    second.setObject(QStringLiteral("it's the second"), QStringLiteral("vouDescription"));
    second.setObject(distantPast(), QStringLiteral("vouTransDate"));
    // Both records go into one statement, and each record must read back on its own as it was
    // written.
    book->execute(QStringLiteral("INSERT INTO `act_vouchers` ")
                  + RVDataModeller::deriveInsertClauseFromDictionaries(Array{first, second}, schema, backEnd()));
    expectSameColumns(first, rowWithKey(*book, QStringLiteral("act_vouchers"), QStringLiteral("vouKey"), "K1"), schema);
    expectSameColumns(second, rowWithKey(*book, QStringLiteral("act_vouchers"), QStringLiteral("vouKey"), "K2"),
                      schema);

    // A later record without a column of the first: the statement fails as a whole.
    Record incomplete = newVoucher(schema, QStringLiteral("K4"));
    // The second record now lacks a column the first one has, so the two rows no longer line up.
    incomplete.removeObjectForKey(QStringLiteral("vouAmt"));
    QString error;
    // Run through the modeller's execute, which reports the failure by its result and error text,
    // so that the expected failure can be checked.
    EXPECT_FALSE(book->modeller().execute(
        QStringLiteral("INSERT INTO `act_vouchers` ")
            + RVDataModeller::deriveInsertClauseFromDictionaries(
                Array{newVoucher(schema, QStringLiteral("K3")), incomplete}, schema, backEnd()),
        &error));
    EXPECT_FALSE(error.isEmpty());
    // Only K1 and K2 remain. K3 was complete, yet it was not written either, because it shared the
    // failed statement.
    EXPECT_EQ(count(*book, QStringLiteral("`act_vouchers`")), 2);
}

TEST_P(ClauseExecution, UpdateWritesTheChangedColumnsOfOneRow)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    const Array schema = schemaOf(*book, QStringLiteral("act_vouchers"));
    insert(*book, QStringLiteral("act_vouchers"), schema, newVoucher(schema, QStringLiteral("K1")));
    insert(*book, QStringLiteral("act_vouchers"), schema, newVoucher(schema, QStringLiteral("K2")));
    const Record stored = rowWithKey(*book, QStringLiteral("act_vouchers"), QStringLiteral("vouKey"), "K1");
    const Record other = rowWithKey(*book, QStringLiteral("act_vouchers"), QStringLiteral("vouKey"), "K2");

    // The edits come as text or as the distant past. The exchange rate "1.2500" equals the stored
    // 1.25, so it must not appear among the changes.
    Record edited = stored.clone();
    edited.setObject(QStringLiteral("8"), QStringLiteral("vouRunningNo"));
    edited.setObject(distantPast(), QStringLiteral("vouTransDate"));
    edited.setObject(QStringLiteral("It's \\ done"), QStringLiteral("vouDescription"));
    edited.setObject(QStringLiteral("2.50"), QStringLiteral("vouAmt"));
    edited.setObject(QStringLiteral("1.2500"), QStringLiteral("vouExchangeRate"));
    // The change detection has also converted `edited`: vouRunningNo now holds integer 8, which
    // lets the read-back comparison below match kinds.
    const QStringList changes = RVDataModeller::getChangesBetweenOldRecord(stored, edited);
    ASSERT_EQ(changes, (QStringList{QStringLiteral("vouRunningNo"), QStringLiteral("vouTransDate"),
                                    QStringLiteral("vouDescription"), QStringLiteral("vouAmt")}));

    // SET covers only the listed columns, and WHERE comes from the stored row, so only K1 may be
    // touched.
    book->execute(QStringLiteral("UPDATE `act_vouchers` SET ")
                  + RVDataModeller::deriveSetClauseFromDictionary(edited, schema, backEnd(), changes)
                  + QStringLiteral(" WHERE ")
                  + RVDataModeller::deriveWhereClauseFromDictionary(stored, schema, backEnd()));

    expectSameColumns(edited, rowWithKey(*book, QStringLiteral("act_vouchers"), QStringLiteral("vouKey"), "K1"),
                      schema);
    // K2 was inserted with the same values as K1, apart from its key, and must read back
    // unchanged.
    expectSameColumns(other, rowWithKey(*book, QStringLiteral("act_vouchers"), QStringLiteral("vouKey"), "K2"),
                      schema);
    // No date is stored as NULL, not as a formatted date.
    EXPECT_EQ(count(*book, QStringLiteral("`act_vouchers` WHERE `vouTransDate` IS NULL")), 1);
}

// Rows a book may hold for "no date" besides NULL, inserted outside the
// builders; then the strictest mode the back end has, under which the
// conditions must still run.
void addZeroDateRows(TestBook& book)
{
    // SQLite stores the zero date and the empty text as they are written in a date column. This
    // gives two more "no date" forms the condition must match.
    if (book.databaseType() == QLatin1String("SQLite")) {
        book.execute(QStringLiteral("INSERT INTO `act_log` VALUES (2024, 3, 'Closed', 'SYS', '0000-00-00 00:00:00');"
                                    "INSERT INTO `act_log` VALUES (2024, 4, 'Open', NULL, '')"));
    } else if (book.databaseType() == QLatin1String("MySQL")) {
        // An empty sql_mode lets MySQL accept the zero date. TRADITIONAL then makes the updates
        // that follow strict. PostgreSQL gets no extra rows.
        book.execute(QStringLiteral("SET SESSION sql_mode=''"));
        book.execute(QStringLiteral("INSERT INTO `act_log` VALUES (2024, 3, 'Closed', 'SYS', '0000-00-00 00:00:00')"));
        book.execute(QStringLiteral("SET SESSION sql_mode='TRADITIONAL'"));
    }
}

TEST_P(ClauseExecution, RowsWithoutOneKeyColumnAreFoundByEveryColumn)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    // act_log's key has two columns, so every column takes part.
    book->execute(QStringLiteral("INSERT INTO `act_log` VALUES (2024, 1, 'Open', '', NULL)"));
    book->execute(QStringLiteral("INSERT INTO `act_log` VALUES (2024, 2, NULL, 'me', '2024-02-01 08:00:00')"));
    addZeroDateRows(*book);
    const Array schema = schemaOf(*book, QStringLiteral("act_log"));
    // Rows come in month order, so `found` grows in the same order as the `updated` query below
    // returns its months.
    const Array rows = book->lookup(QStringLiteral("SELECT * FROM `act_log` ORDER BY `logMonth`"));
    ASSERT_GE(rows.count(), 2);

    // Each row's condition, in an update (where a strict MySQL rejects what
    // it cannot compare), finds that row alone.
    QStringList found;
    // Each condition is built from the row as first read. Later rows are still untouched, so their
    // own conditions still match them.
    for (const Value& row : rows) {
        const QString condition = RVDataModeller::deriveWhereClauseFromDictionary(row.record(), schema, backEnd());
        SCOPED_TRACE(condition.toStdString());
        book->execute(QStringLiteral("UPDATE `act_log` SET `logUser`='found' WHERE ") + condition);
        found << row.record().objectForKey(QStringLiteral("logMonth")).toString();
        QStringList updated;
        for (const Value& month :
             book->lookup(QStringLiteral("SELECT `logMonth` FROM `act_log` WHERE `logUser`='found' ORDER BY `logMonth`")))
            updated << month.record().objectForKey(QStringLiteral("logMonth")).toString();
        // The rows marked so far must be exactly the rows handled so far. A condition that matched
        // another row would mark a later month early, and the lists would then differ.
        EXPECT_EQ(updated, found);
    }
}

// The codes of the cost centres meeting a condition, in code order.
QStringList centresWhere(TestBook& book, const QString& condition)
{
    QStringList found;
    // The condition is placed after WHERE as is; codes come back sorted so they can be compared
    // with the expected lists.
    for (const Value& row : book.lookup(QStringLiteral("SELECT `code` FROM `act_costcentre` WHERE ") + condition
                                        + QStringLiteral(" ORDER BY `code`")))
        found << row.record().objectForKey(QStringLiteral("code")).text();
    return found;
}

struct SearchCase {
    const char* typed;
    QStringList codes;
};

TEST_P(ClauseExecution, SearchFindsTheTypedTextInAnyCharacterColumn)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    const Array schema = schemaOf(*book, QStringLiteral("act_costcentre"));
    const char* const centres[][2] = {{"C1", "O'Brien \\ Ltd"}, {"C2", "50% off"}, {"C3", "plain"}};
    for (const auto& centre : centres)
        insert(*book, QStringLiteral("act_costcentre"), schema,
               Record{{QStringLiteral("code"), QString::fromUtf8(centre[0])},
                      {QStringLiteral("description"), QString::fromUtf8(centre[1])}});

    // "p_ain" matches "plain" through the single-character wildcard, and "%" matches all three
    // rows. The injection-shaped text stays one literal and finds nothing.
    const SearchCase cases[] = {
        {"O'Brien \\", {QStringLiteral("C1")}},
        {"\\", {QStringLiteral("C1")}},
        {"50%", {QStringLiteral("C2")}},
        {"C3", {QStringLiteral("C3")}},
        // Typed wildcards act as wildcards.
        {"%", {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}},
        {"p_ain", {QStringLiteral("C3")}},
        {"x' OR '1'='1", {}},
    };
    for (const SearchCase& c : cases) {
        const QString condition =
            RVDataModeller::deriveWhereClauseFromSearchString(QString::fromUtf8(c.typed), schema, backEnd());
        SCOPED_TRACE(condition.toStdString());
        EXPECT_EQ(centresWhere(*book, condition), c.codes);
    }
}

// The contains condition, unlike the search above, takes every typed
// character literally and ignores case on all three back ends.
TEST_P(ClauseExecution, ContainsMatchesTheTypedTextLiterallyIgnoringCase)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    const Array schema = schemaOf(*book, QStringLiteral("act_costcentre"));
    // Rows are chosen to tell literal from wildcard matching, and case from accent: plain and
    // PLAIN, an underscore in Plan_B!, café beside cafe, and an emoji.
    const char* const centres[][2] = {{"C1", "O'Brien \\ Ltd"}, {"C2", "50% off"}, {"C3", "plain"},
                                      {"C4", "Plan_B!"},        {"C5", "PLAIN"},   {"C6", "500 off"},
                                      {"C7", "café"},           {"C8", "cafe"},    {"C9", "smile 😀"}};
    for (const auto& centre : centres)
        insert(*book, QStringLiteral("act_costcentre"), schema,
               Record{{QStringLiteral("code"), QString::fromUtf8(centre[0])},
                      {QStringLiteral("description"), QString::fromUtf8(centre[1])}});

    // Taken literally, "0%" finds only C2, since C6 "500 off" has no percent sign. "n_" finds only
    // C4; as a wildcard it would also match the "n " in C1. The empty text matches all nine rows.
    const SearchCase cases[] = {
        {"o'brien", {QStringLiteral("C1")}},
        {"\\", {QStringLiteral("C1")}},
        {"\\ L", {QStringLiteral("C1")}},
        {"0%", {QStringLiteral("C2")}},
        {"%", {QStringLiteral("C2")}},
        {"n_", {QStringLiteral("C4")}},
        {"_", {QStringLiteral("C4")}},
        {"b!", {QStringLiteral("C4")}},
        {"!", {QStringLiteral("C4")}},
        {"pLaIn", {QStringLiteral("C3"), QStringLiteral("C5")}},
        // Accents and characters beyond the Basic Multilingual Plane match
        // only themselves.
        {"é", {QStringLiteral("C7")}},
        {"afe", {QStringLiteral("C8")}},
        {"😀", {QStringLiteral("C9")}},
        {"🚀", {}},
        {"p_ain", {}},
        {"", {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3"), QStringLiteral("C4"),
              QStringLiteral("C5"), QStringLiteral("C6"), QStringLiteral("C7"), QStringLiteral("C8"),
              QStringLiteral("C9")}},
        {"x' OR '1'='1", {}},
    };
    for (const SearchCase& c : cases) {
        const QString condition =
            RVDataModeller::containsCondition(QStringLiteral("description"), QString::fromUtf8(c.typed), backEnd());
        SCOPED_TRACE(condition.toStdString());
        EXPECT_EQ(centresWhere(*book, condition), c.codes);
    }
}

TEST_P(ClauseExecution, IncompleteRecordsMakeStatementsThatFail)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    // The table starts with a single row holding only a code, so any stray insert or update shows
    // in the counts below.
    const Array schema = schemaOf(*book, QStringLiteral("act_costcentre"));
    insert(*book, QStringLiteral("act_costcentre"), schema, Record{{QStringLiteral("code"), QStringLiteral("C1")}});

    // No column: no row of defaults. No key value: no update of every row.
    const QString statements[] = {
        QStringLiteral("INSERT INTO `act_costcentre` ")
            + RVDataModeller::deriveInsertClauseFromDictionary(Record(), schema, backEnd()),
        QStringLiteral("UPDATE `act_costcentre` SET `description`='changed' WHERE ")
            + RVDataModeller::deriveWhereClauseFromDictionary(
                Record{{QStringLiteral("description"), QStringLiteral("x")}}, schema, backEnd()),
    };
    for (const QString& statement : statements) {
        QString error;
        EXPECT_FALSE(book->modeller().execute(statement, &error)) << statement.toStdString();
        EXPECT_FALSE(error.isEmpty()) << statement.toStdString();
    }
    // Neither failed statement added a row or changed a description.
    EXPECT_EQ(count(*book, QStringLiteral("`act_costcentre`")), 1);
    EXPECT_EQ(count(*book, QStringLiteral("`act_costcentre` WHERE `description`='changed'")), 0);
}

// Names holding a backquote, a double quote or a single quote name the same
// table and columns on every back end, through the builders and the catalogue.
TEST_P(ClauseExecution, OddNamesNameTheSameOnEveryBackEnd)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    // The table name holds a backquote and a double quote. Each column holds one of the three
    // quote characters.
    const QString table = QStringLiteral("odd`\"name");
    const QStringList columns{QStringLiteral("a`b"), QStringLiteral("c\"d"), QStringLiteral("it's")};
    QStringList definitions;
    // Every column definition passes through quotedIdentifier, the same quoting the insert uses
    // for the table name.
    for (const QString& name : columns)
        definitions << RVDatabase::quotedIdentifier(name) + QStringLiteral(" varchar(10)");
    book->execute(QStringLiteral("CREATE TABLE ") + RVDatabase::quotedIdentifier(table) + QStringLiteral(" (")
                  + definitions.join(QStringLiteral(", ")) + QLatin1Char(')'));

    const Array schema = schemaOf(*book, table);
    QStringList described;
    for (const Value& column : schema)
        described << column.record().objectForKey(QStringLiteral("Field")).text();
    // The catalogue gives the names back unquoted and in creation order.
    EXPECT_EQ(described, columns);
    insert(*book, table, schema,
           Record{{columns[0], QStringLiteral("1")}, {columns[1], QStringLiteral("2")}, {columns[2], QStringLiteral("3")}});
    // The condition is built from the c"d column alone and must pick out the one row.
    const Array rows = book->lookup(QStringLiteral("SELECT * FROM ") + RVDatabase::quotedIdentifier(table)
                                    + QStringLiteral(" WHERE ")
                                    + RVDataModeller::deriveWhereClauseFromDictionary(
                                        Record{{columns[1], QStringLiteral("2")}}, schema, backEnd()));
    ASSERT_EQ(rows.count(), 1);
    // Keys come back in column order, and all three values come back as the text that was written.
    EXPECT_EQ(rows.recordAt(0).allKeys(), columns);
    EXPECT_EQ(rows.recordAt(0).allValues(), (QList<Value>{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QStringList tables;
    // Each catalogue row holds a table's name under "table", unquoted.
    for (const Value& row : book->modeller().listTables().value_or(Array()))
        tables << row.record().objectForKey(QStringLiteral("table")).text();
    EXPECT_TRUE(tables.contains(table)) << tables.join(QLatin1Char(' ')).toStdString();
}

TEST_P(ClauseExecution, LiteralsReadBackAsTheirValues)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    // Values that are hard to write as literals: a path ending in a backslash, an injection-shaped
    // string, two single quotes, wildcards beyond ASCII, a very small and a large decimal, and the
    // largest 64-bit integer.
    const Value values[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("C:\\dir\\"),
        QStringLiteral("\\'; DELETE FROM `act_log`; --"),
        QStringLiteral("''"),
        QStringLiteral("ünï € 50%_"),
        Decimal::fromString(u"-12.5"),
        Decimal::fromString(u"0.0000393"),
        Decimal::fromString(u"12345678901.25"),
        std::numeric_limits<qint64>::max(),
        0,
    };
    for (const Value& value : values) {
        const QString literal = RVDataModeller::quotedStringForObject(value, backEnd());
        // The literal stands alone in the select, so what reads back is only what the literal
        // itself produced.
        const Array rows = book->lookup(QStringLiteral("SELECT ") + literal + QStringLiteral(" AS `v`"));
        ASSERT_EQ(rows.count(), 1) << literal.toStdString();
        const Value read = rows.recordAt(0).objectForKey(QStringLiteral("v"));
        EXPECT_TRUE(read == value) << literal.toStdString() << " read as " << read.toString().toStdString();
    }
}

// Amounts of the largest size a cell takes, and sums around zero, add up to
// the cent on every back end, however many digits the total has.
TEST_P(ClauseExecution, ExactSumsAddAmountsOfAnySizeToTheLastDecimal)
{
    QUOR_TEST_BOOK_OR_SKIP(book, backEnd());
    // The group doubles as the voucher key that keeps each case's rows apart. `fractionDigits` is
    // handed to exactSum, and `total` is the expected decimal text.
    const struct {
        const char* group;
        QStringList amounts;
        int fractionDigits;
        const char* total;
    } cases[] = {
        {"largest", QStringList(11, QStringLiteral("9999999999999.99")), 2, "109999999999999.89"},
        {"below zero", {"-0.05"}, 2, "-0.05"},
        {"tenths to nothing", QStringList(10, QStringLiteral("0.10")) << "-1.00", 2, "0"},
        {"largest less a cent", {"-9999999999999.99", "0.01"}, 2, "-9999999999999.98"},
        {"whole units", {"1500", "-2", "7"}, 0, "1505"},
        {"three decimals", {"1.005", "2.001", "-0.003"}, 3, "3.003"},
    };
    for (const auto& each : cases) {
        int sequence = 0;
        // Each amount is placed unquoted as the debit, with a credit of 0, and the sequence number
        // keeps the rows of a group distinct.
        for (const QString& amount : each.amounts)
            book->execute(
                QStringLiteral("INSERT INTO act_v_details (`vouKey`, `vouSequenceNo`, `vouAcctCode`, "
                               "`vouDebit`, `vouCredit`) VALUES ('%1', %2, '1000', %3, 0)")
                    .arg(QLatin1String(each.group))
                    .arg(sequence++)
                    .arg(amount));
        // exactSum wraps the difference of the two columns with the given number of decimals. The
        // result is summed over the group's rows.
        const Array rows = book->lookup(
            QStringLiteral("SELECT %1 AS `total` FROM act_v_details WHERE `vouKey`='%2'")
                .arg(book->modeller().exactSum(QStringLiteral("`vouDebit`-`vouCredit`"), each.fractionDigits),
                     QLatin1String(each.group)));
        ASSERT_EQ(rows.count(), 1) << each.group;
        const Decimal total = rows.recordAt(0).objectForKey(QStringLiteral("total")).toDecimal();
        // The decimal is compared as text. Ten 0.10 less 1.00 must therefore print as "0", not
        // "0.00".
        EXPECT_EQ(total.toString(), QString::fromLatin1(each.total)) << each.group;
    }
}

// Runs every test once for each type in TestBook::databaseTypes, with names given by
// databaseTypeName.
INSTANTIATE_TEST_SUITE_P(BackEnds, ClauseExecution, ::testing::ValuesIn(TestBook::databaseTypes()),
                         TestBook::databaseTypeName);

} // namespace
