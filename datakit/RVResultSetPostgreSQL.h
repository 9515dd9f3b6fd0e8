#pragma once

#include "datakit/LocalTimeConverter.h"
#include "datakit/RVResultSet.h"

#include <QList>
#include <QString>

#include <memory>

struct pg_result;

// The rows of one PostgreSQL query, all in client memory. Owns its libpq
// result and clears it when it goes. Each cell arrives as text (the empty text
// for SQL NULL) and becomes a value by its column's type identifier:
//
// | type (identifier)                                | value (SQL NULL)        |
// | bytea (17)                                       | bytes (empty)           |
// | int8, int2, int4 (20, 21, 23)                    | 64-bit integer (0)      |
// | float4, float8, money, numeric (700, 701, 790, 1700) | Decimal (zero)      |
// | date (1082)                                      | local midnight          |
// | timestamp (1114)                                 | local date and time     |
// | timestamptz (1184)                               | the instant its offset names |
// | time (1083), timetz (1266)                       | that time on 2000-01-01 |
// | anything else                                    | the text; booleans "t"/"f" |
//
// A date or time that is NULL or does not parse is the distant past. Times
// carry 0 to 6 fraction digits, kept to the millisecond.
//
// A bytea cell holds the hexadecimal text that the clause builders wrote for
// the value's bytes, so it is decoded twice: first from the server's output
// form ("\x3030..." in hex form, or the escape form "\\" and "\ooo"), then
// from that hexadecimal text. Either output form of the server reads the same.
class RVResultSetPostgreSQL : public RVResultSet {
public:
    // Type identifiers of the server's built-in types.
    enum TypeIdentifier : unsigned int {
        Bytea = 17,
        Int8 = 20,
        Int2 = 21,
        Int4 = 23,
        Float4 = 700,
        Float8 = 701,
        Money = 790,
        Date = 1082,
        Time = 1083,
        Timestamp = 1114,
        TimestampWithZone = 1184,
        TimeWithZone = 1266,
        Numeric = 1700,
    };

    // Takes ownership of `result` (which holds rows); the current row is 0.
    static std::unique_ptr<RVResultSetPostgreSQL> resultSet(pg_result* result);
    ~RVResultSetPostgreSQL() override;

    bool next() override;
    Value fieldAtIndex(int index) override;
    QString fieldNameAtIndex(int index) override;

    // The value of one cell of the current row (see the table above).
    Value convertFieldAtIndex(int index);

    // The rows already stepped over; the current row is the one before.
    int currentRow() const { return currentRow_; }
    void setCurrentRow(int row) { currentRow_ = row; }
    // Replaces the result (taking ownership) and starts again before its first row.
    void setResult(pg_result* result);

private:
    explicit RVResultSetPostgreSQL(pg_result* result);

    pg_result* result_ = nullptr;
    int currentRow_ = 0;
    QList<unsigned int> types_;
    LocalTimeConverter localTime_;
};
