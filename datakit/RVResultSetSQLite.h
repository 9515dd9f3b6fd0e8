#pragma once

#include "datakit/LocalTimeConverter.h"
#include "datakit/RVResultSet.h"

#include <QList>
#include <QString>
#include <QtGlobal>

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
    Conversion conversionAtIndex(int index) const { return conversions_.at(index); }

    // One cell of the current row as SQLite hands it over, read as its
    // column's conversion needs it: a caller that writes cells out as text
    // can skip building a value. `bytes` points into SQLite's own buffer and
    // stays valid until next(); copy the cell (bytes included) to keep it.
    struct Cell {
        int storage = 0;      // SQLITE_INTEGER, _FLOAT, _TEXT, _BLOB or _NULL
        qint64 integer = 0;   // read as a 64-bit integer (integer columns; integers stored)
        double real = 0;      // read as a double (decimal columns, by storage)
        const char* bytes = nullptr; // read as text: UTF-8 as stored, not terminated
        int length = 0;       // of bytes
    };
    // Every cell of the current row, under one hold of the connection's lock.
    void rowCells(QList<Cell>& cells) const;
    // The value fieldAtIndex() gives for a cell of a column with that
    // conversion; local times are turned into instants by `localTime`.
    static Value valueOfCell(const Cell& cell, Conversion conversion, LocalTimeConverter& localTime);

private:
    RVResultSetSQLite(sqlite3_stmt* statement, int columnCount, const QString& sql);

    sqlite3_stmt* statement_;
    QString sql_;
    QString error_;
    Cell cellAtIndex(int index) const;

    QList<Conversion> conversions_;
    LocalTimeConverter localTime_;
};
