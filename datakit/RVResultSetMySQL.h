#pragma once

#include "datakit/LocalTimeConverter.h"
#include "datakit/RVResultSet.h"

#include <QString>

#include <memory>

struct st_mysql_res;
struct st_mysql_field;

// The rows of one MySQL query, all in client memory: they stay readable after
// later statements on the same connection. Owns the stored result and frees it
// when it goes.
//
// Each cell becomes a value by its column's field type; SQL NULL reads as the
// empty text, so it takes the value the empty text gives:
//
// | field type                              | value (SQL NULL)                       |
// | DECIMAL, NEWDECIMAL, FLOAT, DOUBLE       | Decimal; zero for text that is no number (zero) |
// | TINY, SHORT, LONG, INT24, LONGLONG       | base-10 integer, unsigned 64-bit for an unsigned column, else signed (0) |
// | NULL (the type of a bare NULL)           | the null value                         |
// | TIMESTAMP, DATETIME                      | "yyyy-MM-dd HH:mm:ss" (with up to six fraction digits) in local time; the distant past for "NULL", "0000-00-00" and "0000-00-00 00:00:00" (the distant past) |
// | DATE                                     | "yyyy-MM-dd", local midnight; the distant past for "NULL" and "0000-00-00" (the distant past) |
// | TIME                                     | "HH:mm:ss" (with up to six fraction digits) on 1 January 2000, local time |
// | YEAR                                     | 1 January of that year, local midnight |
// | the four BLOB types of the binary character set (63) | the bytes the cell's hexadecimal text describes (empty) |
// | the same of any other character set (TEXT), NEWDATE, ENUM, SET, VAR_STRING, STRING, VARCHAR | UTF-8 text ("") |
// | any other type (BIT, GEOMETRY, ...)      | the raw bytes, after a log line        |
//
// A date that does not parse and bytes that are not UTF-8 give the empty text.
class RVResultSetMySQL : public RVResultSet {
public:
    // Takes ownership of a stored result.
    static std::unique_ptr<RVResultSetMySQL> resultSet(st_mysql_res* result, int columnCount);
    ~RVResultSetMySQL() override;

    bool next() override;
    Value fieldAtIndex(int index) override;
    // The column's name, or its alias where the query gives one.
    QString fieldNameAtIndex(int index) override;
    // The value of one cell of the current row (see the table above).
    Value convertObject(int index) const;

private:
    RVResultSetMySQL(st_mysql_res* result, int columnCount);

    st_mysql_res* result_;
    st_mysql_field* fields_;
    // The current row: one text per cell (nullptr for SQL NULL) and the
    // cells' byte lengths.
    char** row_ = nullptr;
    unsigned long* lengths_ = nullptr;
    // Read by the const convertObject(): a cache of the local zone's offsets.
    mutable LocalTimeConverter localTime_;
};
