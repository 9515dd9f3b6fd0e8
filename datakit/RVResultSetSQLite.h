#pragma once

#include "datakit/LocalTimeConverter.h"
#include "datakit/RVResultSet.h"

#include <QList>
#include <QString>

#include <memory>

struct sqlite3_stmt;

// The rows of one SQLite query. Owns its prepared statement and finalizes it
// when it goes. Each cell becomes a value by its column's declared type:
//
// | declared type contains                      | value (SQL NULL)              |
// | "varchar", "char", "text"                   | text ("")                     |
// | "boolean", "bool", "int", "integer", "long" | 64-bit integer (0)            |
// | "decimal", "float", "double", "real"        | Decimal (zero)                |
// | "blob"                                      | bytes of the hexadecimal text (empty) |
// | "timestamp", "datetime"                     | local date and time (distant past) |
// | "date"                                      | local midnight (distant past) |
// | anything else, or no declared type          | by storage: 64-bit integer, Decimal, text, bytes of hexadecimal text; NULL "" |
//
// (tested in that order, so "bigint" is an integer and "datetime" is no date).
class RVResultSetSQLite : public RVResultSet {
public:
    // How a column's cells are read; decided once per column.
    enum class Conversion { Text, Integer, Decimal, Blob, DateTime, Date, ByStorage };

    // Takes ownership of `statement`; `sql` is the statement text for errors.
    static std::unique_ptr<RVResultSetSQLite> resultSet(sqlite3_stmt* statement, int columnCount,
                                                        const QString& sql);
    ~RVResultSetSQLite() override;

    bool next() override;
    Value fieldAtIndex(int index) override;
    QString fieldNameAtIndex(int index) override;
    QString error() const override { return error_; }

    Value convertFieldAtIndex(int index);
    // The conversion a declared type selects (see the table above).
    static Conversion conversionForDeclaredType(const char* declaredType);

private:
    RVResultSetSQLite(sqlite3_stmt* statement, int columnCount, const QString& sql);

    sqlite3_stmt* statement_;
    QString sql_;
    QString error_;
    QList<Conversion> conversions_;
    LocalTimeConverter localTime_;
};
