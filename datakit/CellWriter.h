#pragma once

#include "datakit/LocalTimeConverter.h"
#include "datakit/RVDatabaseMySQL.h"
#include "datakit/RVMutableOrderedDictionary.h"
#include "datakit/RVResultSetSQLite.h"
#include "datakit/Value.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <string>

// Writes source cells straight into a target's text: a literal of an INSERT,
// or a field of COPY's text form (PostgreSQL). The text is exactly what
// RVDataModeller::quotedStringForColumn (and RVDatabasePostgreSQL::copyField
// over it) makes of the cell's value; the common kinds (text, numbers, dates
// in date columns) are written into the caller's buffer without a string of
// their own, the rest go through the builders.
//
// A cell comes either as a value, or, from an SQLite source, as the cell
// SQLite hands over with its column's conversion: text, integers and doubles
// are then written without a value being made at all. One writer serves one
// table (its columns in schema order) and one thread.
class CellWriter {
public:
    using SQLiteCell = RVResultSetSQLite::Cell;
    using Conversion = RVResultSetSQLite::Conversion;

    // `schema`: the table's column records; `driver`: the target's.
    CellWriter(const Array& schema, const QString& driver);

    // The literal the builders write for the value.
    QString literal(qsizetype column, const Value& value) const;

    void appendLiteral(QString& out, qsizetype column, const Value& value);
    void appendLiteral(QString& out, qsizetype column, const SQLiteCell& cell, Conversion conversion);
    // COPY text is UTF-8 bytes.
    void appendCopyField(std::string& out, qsizetype column, const Value& value);
    void appendCopyField(std::string& out, qsizetype column, const SQLiteCell& cell, Conversion conversion);

    // Cells of MariaDB's bulk rows, one kind per column from its class
    // (dates and bytes go as the texts their literals quote). A cell is the
    // value its literal stands for; false when the value has none (a kind
    // its column's class does not expect, a value without a literal): the
    // row must then go as an INSERT's literals, which give the builders'
    // outcome, refusal included. A row's cells go left to right.
    using BulkRows = RVDatabaseMySQL::BulkRows;
    QList<BulkRows::Kind> bulkKinds() const;
    bool appendBulkCell(BulkRows& rows, qsizetype column, const Value& value);
    bool appendBulkCell(BulkRows& rows, qsizetype column, const SQLiteCell& cell, Conversion conversion);

    // The value an SQLite result set gives for the cell.
    Value valueOf(const SQLiteCell& cell, Conversion conversion)
    {
        return RVResultSetSQLite::valueOfCell(cell, conversion, localTime_);
    }

private:
    struct Column {
        Record description;
        bool date;    // a date column: dates are written in local time
        bool day;     // of type date: the day alone
        QString kind; // its class
    };

    int dateText(qsizetype column, const QDateTime& date, char* buffer);
    int localDateText(qsizetype column, const SQLiteCell& cell, Conversion conversion, char* buffer);
    int writeDateText(qsizetype column, qint64 localSeconds, int offset, char* buffer) const;
    int offsetOfUtcDay(qint64 utcDay);
    int offsetAroundDay(qint64 day);
    bool isNoDate(qsizetype column, const Value& value) const;
    void appendQuotedText(QString& out, QStringView text) const;

    QList<Column> columns_;
    QString driver_;
    bool mysql_ = false;
    bool postgresql_ = false;
    QHash<qint64, int> offsets_;       // UTC day -> offset (offsetOfUtcDay)
    QHash<qint64, int> offsetsAround_; // day -> offset (offsetAroundDay)
    LocalTimeConverter localTime_;
};
