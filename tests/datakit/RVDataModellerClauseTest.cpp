// The SET, INSERT, WHERE and search texts built from records and schemas, and
// new records made from a schema, as exact text. (The same builders run
// against real books in RVDataModellerClauseExecutionTest.)

#include "DataKitTestSupport.h"

#include <gtest/gtest.h>

namespace {

using quor::test::column;
using quor::test::FixedTimeZone;
using quor::test::localTime;

// Database type names given to each builder. The expected text differs between them in how dates
// are written, how backslashes are escaped and how a missing date is compared.
const QString sqlite = QStringLiteral("SQLite");
const QString mysql = QStringLiteral("MySQL");
const QString postgresql = QStringLiteral("PostgreSQL");

// A voucher table with one primary key, a day and a date-time column.
Array voucherSchema()
{
    return Array{
        column(QStringLiteral("vouKey"), QStringLiteral("varchar"), QStringLiteral("NSString"), QStringLiteral("PRI")),
        column(QStringLiteral("vouTransDate"), QStringLiteral("date"), QStringLiteral("NSDate")),
        column(QStringLiteral("vouDescription"), QStringLiteral("varchar"), QStringLiteral("NSString")),
        column(QStringLiteral("vouAmt"), QStringLiteral("decimal"), QStringLiteral("NSDecimalNumber")),
        column(QStringLiteral("vouRunningNo"), QStringLiteral("integer"), QStringLiteral("NSNumber")),
        column(QStringLiteral("vouDateUpdate"), QStringLiteral("datetime"), QStringLiteral("NSDate")),
    };
}

// A table without a single primary key (its key has two columns), with a byte
// string.
Array logSchema()
{
    return Array{
        column(QStringLiteral("code"), QStringLiteral("varchar"), QStringLiteral("NSString"), QStringLiteral("PRI")),
        column(QStringLiteral("centrelevel"), QStringLiteral("integer"), QStringLiteral("NSNumber"),
               QStringLiteral("PRI")),
        column(QStringLiteral("logDay"), QStringLiteral("date"), QStringLiteral("NSDate")),
        column(QStringLiteral("logDate"), QStringLiteral("datetime"), QStringLiteral("NSDate")),
        column(QStringLiteral("amount"), QStringLiteral("decimal"), QStringLiteral("NSDecimalNumber")),
        column(QStringLiteral("image"), QStringLiteral("blob"), QStringLiteral("NSData")),
    };
}

// Pairs a database type with the exact text expected for it, so one builder call can be checked
// against every back end in a loop. Expected is a plain C string compared with toStdString(), so a
// mismatch prints readable text.
struct BackEndText {
    QString databaseType;
    const char* expected;
};

// Each SET item is `name`=literal. Items follow the order of the given key list, not the order of
// the record.
TEST(Clauses, SetListsTheGivenKeysInOrderWithNoDateAsNull)
{
    // Pins the local zone at UTC+8. That is why localTime 10:20:30 shows as 02:20:30 +0000 for the
    // stray key and as +0800 on PostgreSQL.
    const FixedTimeZone zone("Asia/Singapore");
    // The record also holds vouAmt and vouDateUpdate, but the first call asks only for two keys.
    // Only those two appear: the doubled quote in O''Brien, and distantPast in the date column
    // becoming NULL.
    const Record record{{QStringLiteral("vouTransDate"), distantPast()},
                        {QStringLiteral("vouDescription"), QStringLiteral("O'Brien")},
                        {QStringLiteral("vouDateUpdate"), localTime(2024, 1, 5, 10, 20, 30)},
                        {QStringLiteral("vouAmt"), Decimal::fromString(u"-12.50")}};
    EXPECT_EQ(RVDataModeller::deriveSetClauseFromDictionary(
                  record, voucherSchema(), sqlite, {QStringLiteral("vouDescription"), QStringLiteral("vouTransDate")}),
              QStringLiteral("`vouDescription`='O''Brien', `vouTransDate`=NULL"));

    // Keys the record lacks are left out; a key the schema does not name
    // gets the plain literal of its value (a date there is its UTC text).
    const QStringList keys{QStringLiteral("vouAmt"), QStringLiteral("vouRunningNo"), QStringLiteral("vouDateUpdate"),
                           QStringLiteral("stray")};
    // The stray key goes into a clone, so the first and last checks still see the record without
    // it.
    Record withStray = record.clone();
    withStray.setObject(localTime(2024, 1, 5, 10, 20, 30), QStringLiteral("stray"));
    // vouRunningNo is missing from the record, so it is dropped. -12.50 loses its trailing zero.
    // The datetime column is local text without offset, except on PostgreSQL, which appends +0800.
    // The key absent from the schema gets UTC text on all three back ends.
    const BackEndText cases[] = {
        {sqlite, "`vouAmt`=-12.5, `vouDateUpdate`='2024-01-05 10:20:30', `stray`='2024-01-05 02:20:30 +0000'"},
        {mysql, "`vouAmt`=-12.5, `vouDateUpdate`='2024-01-05 10:20:30', `stray`='2024-01-05 02:20:30 +0000'"},
        {postgresql,
         "`vouAmt`=-12.5, `vouDateUpdate`='2024-01-05 10:20:30 +0800', `stray`='2024-01-05 02:20:30 +0000'"},
    };
    // Streaming the type name labels which back end a failed expectation came from.
    for (const BackEndText& c : cases)
        EXPECT_EQ(RVDataModeller::deriveSetClauseFromDictionary(withStray, voucherSchema(), c.databaseType, keys)
                      .toStdString(),
                  c.expected)
            << c.databaseType.toStdString();

    // With an empty key list the result is an empty QString, not an empty assignment.
    EXPECT_EQ(RVDataModeller::deriveSetClauseFromDictionary(record, voucherSchema(), sqlite, {}), QString());
}

TEST(Clauses, InsertNamesTheSchemaColumnsTheRecordHoldsInSchemaOrder)
{
    // Same UTC+8 zone, so only PostgreSQL's datetime text carries +0800. The date column gets day
    // text alone on every back end.
    const FixedTimeZone zone("Asia/Singapore");
    // Record order and keys that are no columns do not matter.
    const Record record{{QStringLiteral("vouAmt"), Decimal::fromString(u"1070.50")},
                        {QStringLiteral("_changeMark_"), QStringLiteral("N")},
                        {QStringLiteral("vouDateUpdate"), localTime(2024, 1, 5, 10, 20, 30)},
                        {QStringLiteral("vouTransDate"), localTime(2024, 1, 5)},
                        {QStringLiteral("vouKey"), QStringLiteral("K\\1")}};
    // Columns follow the schema (vouKey, vouTransDate, vouAmt, vouDateUpdate). The mark key and
    // the missing columns are not listed. The C++ literal "K\\1" is one backslash. Only MySQL
    // doubles it, to two.
    const BackEndText cases[] = {
        {sqlite, "(`vouKey`, `vouTransDate`, `vouAmt`, `vouDateUpdate`) "
                 "VALUES ('K\\1', '2024-01-05', 1070.5, '2024-01-05 10:20:30')"},
        {mysql, "(`vouKey`, `vouTransDate`, `vouAmt`, `vouDateUpdate`) "
                "VALUES ('K\\\\1', '2024-01-05', 1070.5, '2024-01-05 10:20:30')"},
        {postgresql, "(`vouKey`, `vouTransDate`, `vouAmt`, `vouDateUpdate`) "
                     "VALUES ('K\\1', '2024-01-05', 1070.5, '2024-01-05 10:20:30 +0800')"},
    };
    // Each back end gets the same record and schema; only the literal escaping and the date text
    // differ.
    for (const BackEndText& c : cases)
        EXPECT_EQ(RVDataModeller::deriveInsertClauseFromDictionary(record, voucherSchema(), c.databaseType)
                      .toStdString(),
                  c.expected)
            << c.databaseType.toStdString();

    // distantPast in a text-typed column is written as its UTC text, not NULL. The NULL seen in
    // the SET test came from a date column.
    EXPECT_EQ(RVDataModeller::deriveInsertClauseFromDictionary(Record{{QStringLiteral("vouKey"), distantPast()}},
                                                               voucherSchema(), sqlite),
              QStringLiteral("(`vouKey`) VALUES ('0001-01-01 00:00:00 +0000')"));
    // An empty record still yields brackets holding one empty quoted name and no values, rather
    // than an empty string.
    EXPECT_EQ(RVDataModeller::deriveInsertClauseFromDictionary(Record(), voucherSchema(), sqlite),
              QStringLiteral("(``) VALUES ()"));
}

// The column list comes from the first record alone. Every later record is written as one more
// tuple over those same columns.
TEST(Clauses, InsertOfSeveralRecordsGivesEachItsTupleOverTheFirstRecordsColumns)
{
    const FixedTimeZone zone("Asia/Singapore");
    // first holds vouKey, vouTransDate and vouAmt, so these three, in schema order, are the
    // columns of every tuple.
    const Record first{{QStringLiteral("vouAmt"), Decimal::fromString(u"1.5")},
                       {QStringLiteral("vouTransDate"), localTime(2024, 1, 5)},
                       {QStringLiteral("vouKey"), QStringLiteral("K1")}};
    // Another key order, and a key that is no column of the first.
    const Record second{{QStringLiteral("vouKey"), QStringLiteral("O'K")},
                        {QStringLiteral("vouRunningNo"), 3},
                        {QStringLiteral("vouTransDate"), distantPast()},
                        {QStringLiteral("vouAmt"), Decimal::fromString(u"-2")}};
    // second's values are read in the first record's column order despite its own key order. Its
    // vouRunningNo is dropped, distantPast becomes NULL, and -2 is written unquoted.
    EXPECT_EQ(RVDataModeller::deriveInsertClauseFromDictionaries(Array{first, second}, voucherSchema(), sqlite),
              QStringLiteral("(`vouKey`, `vouTransDate`, `vouAmt`) "
                             "VALUES ('K1', '2024-01-05', 1.5), ('O''K', NULL, -2)"));
    // One record: the single-row clause.
    EXPECT_EQ(RVDataModeller::deriveInsertClauseFromDictionaries(Array{first}, voucherSchema(), mysql),
              RVDataModeller::deriveInsertClauseFromDictionary(first, voucherSchema(), mysql));
    // An empty array yields the same text as an empty single record.
    EXPECT_EQ(RVDataModeller::deriveInsertClauseFromDictionaries(Array(), voucherSchema(), sqlite),
              QStringLiteral("(``) VALUES ()"));
}

// A backquote inside a name is doubled, so a`b is written `a``b` in both the INSERT column list
// and a SET item.
TEST(Clauses, IdentifiersDoubleTheirBackquotes)
{
    const Array schema{column(QStringLiteral("a`b"), QStringLiteral("varchar"), QStringLiteral("NSString"))};
    const Record record{{QStringLiteral("a`b"), QStringLiteral("x")}};
    EXPECT_EQ(RVDataModeller::deriveInsertClauseFromDictionary(record, schema, mysql),
              QStringLiteral("(`a``b`) VALUES ('x')"));
    EXPECT_EQ(RVDataModeller::deriveSetClauseFromDictionary(record, schema, mysql, {QStringLiteral("a`b")}),
              QStringLiteral("`a``b`='x'"));
}

// With exactly one PRI column, WHERE compares only that column. Other values the record holds are
// ignored.
TEST(Clauses, WhereOfATableWithOnePrimaryKeyNamesThatColumnAlone)
{
    const FixedTimeZone zone("Asia/Singapore");
    // The empty description and zero amount would add OR IS NULL terms in the multi-column form;
    // here they do not appear at all.
    const Record voucher{{QStringLiteral("vouKey"), QStringLiteral("O'K")},
                         {QStringLiteral("vouDescription"), QString()},
                         {QStringLiteral("vouAmt"), 0}};
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromDictionary(voucher, voucherSchema(), mysql),
              QStringLiteral("`vouKey`='O''K'"));

    // A date key is compared as the column's date text.
    const Array dateKeyed{column(QStringLiteral("day"), QStringLiteral("datetime"), QStringLiteral("NSDate"),
                                 QStringLiteral("PRI"))};
    // The key literal uses the same date text as an INSERT value, so PostgreSQL's datetime key
    // carries +0800.
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromDictionary(
                  Record{{QStringLiteral("day"), localTime(2024, 1, 5, 10, 20, 30)}}, dateKeyed, postgresql),
              QStringLiteral("`day`='2024-01-05 10:20:30 +0800'"));

    // Without the key's value there is no literal: the statement fails
    // instead of matching every row.
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromDictionary(Record{{QStringLiteral("vouAmt"), 0}},
                                                              voucherSchema(), sqlite),
              QStringLiteral("`vouKey`="));
}

// Without a single primary key every column the record holds is compared, joined by AND. Columns
// the record lacks are skipped.
TEST(Clauses, WhereWithoutOnePrimaryKeyComparesEveryColumnButBytes)
{
    // Same UTC+8 zone as above; it decides the +0800 in the PostgreSQL date text.
    const FixedTimeZone zone("Asia/Singapore");
    // Empty text and zero also match NULL; the byte string is left out.
    const Record costCentre{{QStringLiteral("code"), QString()},
                            {QStringLiteral("centrelevel"), 1},
                            {QStringLiteral("amount"), Decimal::fromString(u"0.00")},
                            {QStringLiteral("image"), QByteArray("\x01", 1)}};
    // logDay and logDate are absent, so they are omitted, and image is present but never compared.
    // Empty text and zero (0.00 written as 0) each add an IS NULL alternative in brackets.
    // centrelevel 1 is a plain comparison.
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromDictionary(costCentre, logSchema(), mysql),
              QStringLiteral("(`code`='' OR `code` IS NULL) AND `centrelevel`=1 AND (`amount`=0 OR `amount` IS NULL)"));

    // centrelevel 0 here shows the zero rule also covers integers. Both dates are distantPast, the
    // no-date value.
    const Record noDates{{QStringLiteral("code"), QStringLiteral("A")},
                         {QStringLiteral("centrelevel"), 0},
                         {QStringLiteral("logDay"), distantPast()},
                         {QStringLiteral("logDate"), distantPast()}};
    // A missing date matches NULL on all three back ends. SQLite also accepts empty text and the
    // zero date, MySQL only the zero date, and PostgreSQL nothing else. The zero-date text matches
    // the column type: day only for date, with time for datetime.
    const BackEndText noDateCases[] = {
        {sqlite, "`code`='A' AND (`centrelevel`=0 OR `centrelevel` IS NULL)"
                 " AND (`logDay` IS NULL OR `logDay`='' OR `logDay`='0000-00-00')"
                 " AND (`logDate` IS NULL OR `logDate`='' OR `logDate`='0000-00-00 00:00:00')"},
        {mysql, "`code`='A' AND (`centrelevel`=0 OR `centrelevel` IS NULL)"
                " AND (`logDay` IS NULL OR `logDay`='0000-00-00')"
                " AND (`logDate` IS NULL OR `logDate`='0000-00-00 00:00:00')"},
        {postgresql, "`code`='A' AND (`centrelevel`=0 OR `centrelevel` IS NULL)"
                     " AND (`logDay` IS NULL) AND (`logDate` IS NULL)"},
    };
    // The same record is run against each back end in turn.
    for (const BackEndText& c : noDateCases)
        EXPECT_EQ(RVDataModeller::deriveWhereClauseFromDictionary(noDates, logSchema(), c.databaseType).toStdString(),
                  c.expected)
            << c.databaseType.toStdString();

    // code and centrelevel are absent, so only the two dates are compared, as the column's date
    // text.
    const Record dated{{QStringLiteral("logDay"), localTime(2024, 1, 5)},
                       {QStringLiteral("logDate"), localTime(2024, 1, 5, 10, 20, 30)}};
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromDictionary(dated, logSchema(), postgresql),
              QStringLiteral("`logDay`='2024-01-05' AND `logDate`='2024-01-05 10:20:30 +0800'"));
    // An empty record gives an empty string here, unlike the one-key form, which gives `vouKey`=
    // with no literal.
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromDictionary(Record(), logSchema(), sqlite), QString());
}

TEST(Clauses, SearchPutsThePercentSignsInsideTheQuotedText)
{
    // A typed backslash is doubled for the LIKE patterns of MySQL and
    // PostgreSQL, then MySQL's literal doubles both again.
    const BackEndText cases[] = {
        {sqlite, "`vouKey` LIKE '%O''B\\%%' OR `vouDescription` LIKE '%O''B\\%%'"},
        {mysql, "`vouKey` LIKE '%O''B\\\\\\\\%%' OR `vouDescription` LIKE '%O''B\\\\\\\\%%'"},
        {postgresql, "`vouKey` LIKE '%O''B\\\\%%' OR `vouDescription` LIKE '%O''B\\\\%%'"},
    };
    // The typed text O'B\% gets its quote doubled and % wildcards around it. Its own % is left as
    // typed. The backslash count in the pattern is 1 on SQLite, 2 on PostgreSQL and 4 on MySQL.
    // Only the two varchar columns are searched.
    for (const BackEndText& c : cases)
        EXPECT_EQ(RVDataModeller::deriveWhereClauseFromSearchString(QStringLiteral("O'B\\%"), voucherSchema(),
                                                                    c.databaseType)
                      .toStdString(),
                  c.expected)
            << c.databaseType.toStdString();

    // Called without a database type, plain text still gives one LIKE per text column, joined by
    // OR.
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromSearchString(QStringLiteral("x"), voucherSchema()),
              QStringLiteral("`vouKey` LIKE '%x%' OR `vouDescription` LIKE '%x%'"));
    const Array numbersOnly{column(QStringLiteral("n"), QStringLiteral("integer"), QStringLiteral("NSNumber"))};
    // A schema with no text column gives an empty string, not a condition.
    EXPECT_EQ(RVDataModeller::deriveWhereClauseFromSearchString(QStringLiteral("x"), numbersOnly, sqlite), QString());
}

TEST(Clauses, SchemaLookupsNeedExactlyOneMatch)
{
    // The voucher schema has one PRI column, so its dictionary comes back, with the column name
    // under Field.
    EXPECT_EQ(RVDataModeller::getPrimaryKeyDictionaryFromSchema(voucherSchema())
                  ->objectForKey(QStringLiteral("Field")),
              Value(QStringLiteral("vouKey")));
    // Two PRI columns give no result, and so does an empty schema.
    EXPECT_FALSE(RVDataModeller::getPrimaryKeyDictionaryFromSchema(logSchema()));
    EXPECT_FALSE(RVDataModeller::getPrimaryKeyDictionaryFromSchema(Array()));

    // The Class entry holds the class name passed to column().
    EXPECT_EQ(RVDataModeller::getFieldDictionaryFromSchema(logSchema(), QStringLiteral("image"))
                  ->objectForKey(QStringLiteral("Class")),
              Value(QStringLiteral("NSData")));
    EXPECT_FALSE(RVDataModeller::getFieldDictionaryFromSchema(logSchema(), QStringLiteral("missing")));
    // A name that appears twice gives no result, the same as a missing name.
    Array twice = logSchema();
    twice.append(column(QStringLiteral("image"), QStringLiteral("blob"), QStringLiteral("NSData")));
    EXPECT_FALSE(RVDataModeller::getFieldDictionaryFromSchema(twice, QStringLiteral("image")));
}

// Kind checks follow some equality checks. They pin that NSDecimalNumber gives a decimal zero and
// NSNumber an integer zero.
TEST(Clauses, DefaultObjectOfEachKind)
{
    EXPECT_EQ(RVDataModeller::defaultObjectForClass(QStringLiteral("NSString")), Value(QString()));
    EXPECT_EQ(RVDataModeller::defaultObjectForClass(QStringLiteral("NSDecimalNumber")), Value(Decimal::zero()));
    EXPECT_TRUE(RVDataModeller::defaultObjectForClass(QStringLiteral("NSDecimalNumber")).isDecimal());
    EXPECT_EQ(RVDataModeller::defaultObjectForClass(QStringLiteral("NSNumber")), Value(0));
    EXPECT_TRUE(RVDataModeller::defaultObjectForClass(QStringLiteral("NSNumber")).isInteger());
    EXPECT_EQ(RVDataModeller::defaultObjectForClass(QStringLiteral("NSDate")), Value(distantPast()));
    EXPECT_EQ(RVDataModeller::defaultObjectForClass(QStringLiteral("NSData")), Value(QByteArray()));
    // A class with no default gives a none value.
    EXPECT_TRUE(RVDataModeller::defaultObjectForClass(QStringLiteral("NSDictionary")).isNone());
}

// One column of the new-record test: the class name and default text go into the schema, and
// expected is the value with its kind.
struct NewValueCase {
    const char* className;
    const char* defaultText;
    Value expected;
};

TEST(Clauses, NewRecordHoldsEachColumnsDefaultThenTheChangeMark)
{
    const FixedTimeZone zone("Asia/Singapore");
    // Quoted defaults are unquoted with doubled quotes undone, and NULL gives the class default.
    // Numbers take leading digits ("-3 apples" gives -3), and 5000000000 keeps its full 64-bit
    // value. A date with +0100 becomes 09:20:30 UTC, and one without an offset is local. Zero
    // dates, an impossible day and words all give distantPast.
    const NewValueCase cases[] = {
        {"NSString", "", QString()},
        {"NSString", "abc", QStringLiteral("abc")},
        // SQLite reports a default as its SQL text, quotes included.
        {"NSString", "''", QString()},
        {"NSString", "'it''s'", QStringLiteral("it's")},
        {"NSString", "NULL", QString()},
        {"NSDecimalNumber", "", Decimal::zero()},
        {"NSDecimalNumber", "12.50", Decimal::fromString(u"12.5")},
        {"NSDecimalNumber", "NULL", Decimal::zero()},
        {"NSNumber", "", 0},
        {"NSNumber", "'7'", 7},
        {"NSNumber", "-3 apples", -3},
        {"NSNumber", "5000000000", 5000000000LL},
        {"NSDate", "NULL", distantPast()},
        {"NSDate", "0000-00-00", distantPast()},
        {"NSDate", "0000-00-00 00:00:00", distantPast()},
        {"NSDate", "2024-01-05", localTime(2024, 1, 5)},
        {"NSDate", "'2024-01-05'", localTime(2024, 1, 5)},
        {"NSDate", "2024-01-05 10:20:30 +0100", quor::test::utcTime(2024, 1, 5, 9, 20, 30)},
        {"NSDate", "2024-01-05 10:20:30", localTime(2024, 1, 5, 10, 20, 30)},
        {"NSDate", "2024-02-30", distantPast()},
        {"NSDate", "tomorrow", distantPast()},
        {"NSData", "", QByteArray()},
        {"NSData", "00ab", QByteArray("\x00\xab", 2)},
        {"NSSet", "x", QString()},
    };
    // Columns are named c0, c1 and so on by case index, with the type left empty. A failure
    // message's class and default identify the row.
    Array schema;
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        schema.append(column(QStringLiteral("c%1").arg(i), QString(), QString::fromLatin1(cases[i].className),
                             QString(), QString::fromLatin1(cases[i].defaultText)));
    const Record record = RVDataModeller::newRecordFromSchema(schema);

    // The record keys are the columns in schema order, then _changeMark_ last.
    QStringList expectedKeys;
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        expectedKeys << QStringLiteral("c%1").arg(i);
    expectedKeys << QStringLiteral("_changeMark_");
    EXPECT_EQ(record.allKeys(), expectedKeys);
    // A new record is marked N.
    EXPECT_EQ(record.objectForKey(QStringLiteral("_changeMark_")), Value(QStringLiteral("N")));
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Value value = record.objectForKey(QStringLiteral("c%1").arg(i));
        // Kind is compared as well as value, so each case also pins the type produced. The NSSet
        // case gives an empty string despite its default text.
        EXPECT_TRUE(value == cases[i].expected && value.kind() == cases[i].expected.kind())
            << cases[i].className << " default '" << cases[i].defaultText << "' gave "
            << value.toString().toStdString();
    }
}

TEST(Clauses, NewRecordDatesWithoutDefaultOrWithTheCurrentTimeAreNow)
{
    Array schema;
    // Each column is named by its own default text, so the empty default gives an empty column
    // name.
    for (const char* defaultText : {"", "CURRENT_TIMESTAMP", "current_timestamp()", "now()"})
        schema.append(column(QString::fromLatin1(defaultText), QStringLiteral("datetime"), QStringLiteral("NSDate"),
                             QString(), QString::fromLatin1(defaultText)));
    // No exact time can be expected, so each date must fall between timestamps taken just before
    // and just after the call.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const Record record = RVDataModeller::newRecordFromSchema(schema);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // Indexing by schema count works because the record lists the columns in schema order, with
    // the mark after them.
    for (qsizetype i = 0; i < schema.count(); ++i) {
        const QDateTime date = record.valueAtIndex(i).date();
        EXPECT_TRUE(before <= date && date <= after) << record.keyAtIndex(i).toStdString();
    }
}

} // namespace
