#pragma once

// What a database holds, as text that is equal for equal contents on every
// back end: its tables, and each table's rows in key order. Tests compare it
// before and after an action that must leave a database as it was.

#include "datakit/RVDataModeller.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace quor::test {

// A cell as text that is equal for equal values on every back end: amounts
// by value, instants in UTC, bytes in hexadecimal.
inline QString canonical(const Value& cell)
{
    if (cell.isDecimal())
        return cell.decimal().toString();
    if (cell.isDate())
        return cell.date().toUTC().toString(Qt::ISODate);
    if (cell.isData())
        return QString::fromLatin1(cell.data().toHex());
    return cell.toString();
}

// Every row of a table in key order, each as "column=value" pairs.
inline QStringList tableRows(RVDataModeller& book, const QString& table)
{
    const std::optional<Array> schema = book.schemaArrayForTable(table);
    QStringList keys;
    for (const Value& column : schema.value_or(Array()))
        if (column.record().objectForKey("Key").text() == "PRI")
            keys << "`" + column.record().objectForKey("Field").text() + "`";
    QString error;
    const std::optional<Array> rows = book.lookup(
        "SELECT * FROM `" + table + "`" + (keys.isEmpty() ? QString() : " ORDER BY " + keys.join(", ")),
        &error);
    EXPECT_TRUE(rows) << table.toStdString() << ": " << error.toStdString();
    QStringList texts;
    for (const Value& row : rows.value_or(Array())) {
        QStringList cells;
        for (const QString& key : row.record())
            cells << key + "=" + canonical(row.record().objectForKey(key));
        texts << cells.join(" | ");
    }
    return texts;
}

// The names of the database's tables, sorted.
inline QStringList tablesOf(RVDataModeller& book)
{
    QStringList names;
    for (const Value& row : book.listTables().value_or(Array()))
        names << row.record().objectForKey("table").toString();
    names.sort();
    return names;
}

// Every table of the database with its rows.
inline QMap<QString, QStringList> contentsOf(RVDataModeller& book)
{
    QMap<QString, QStringList> contents;
    for (const QString& table : tablesOf(book))
        contents.insert(table, tableRows(book, table));
    return contents;
}

// Expects `after` to be `before`: the same tables, each with the same rows.
inline void expectSameContents(const QMap<QString, QStringList>& after,
                               const QMap<QString, QStringList>& before, const std::string& what)
{
    EXPECT_EQ(after.keys().join(", ").toStdString(), before.keys().join(", ").toStdString()) << what;
    for (const QString& table : before.keys())
        EXPECT_EQ(after.value(table).join("\n").toStdString(), before.value(table).join("\n").toStdString())
            << what << ": " << table.toStdString();
}

} // namespace quor::test
