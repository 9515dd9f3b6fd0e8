#pragma once

#include <QString>

class RVDataModeller;

// The book's table definitions: the resource ":/QuorSchema/dbStructure", one
// text of CREATE statements in MySQL style (backquoted identifiers, statements
// separated by ";\n") that makes the twelve book tables with their keys and
// indexes. The same text serves every back end after a few textual
// adaptations, all of them made here and nowhere else:
// - MySQL: the statement "SET SQL_MODE=''" runs first, on its own, so the
//   server accepts the system's literals in every mode it may be set to;
// - PostgreSQL: "blob" becomes "bytea" and "datetime" becomes "timestamp"
//   (PostgreSQL has neither name); a 9.x server also gets its bytea output set
//   to the escape form for the database;
// - SQLite: "decimal(38,18)" becomes "double", the type whose values the SQLite
//   driver reads back as decimal numbers.
// The script is pure ASCII, so Mac OS Roman, Latin-1 and UTF-8 read it alike.
//
// Callers: the copy of a book into another database, the template book's
// generator and the test books. The resource is compiled into quor_resources;
// a binary that loads it must link that library.
class SchemaScript {
public:
    // ":/QuorSchema/dbStructure".
    static QString resourcePath();
    // The script as stored; the empty text (logged) when the resource is
    // missing from the binary.
    static QString load();
    // The script adapted to a back end ("MySQL", "PostgreSQL", "SQLite").
    // serverVersion and databaseName matter only for PostgreSQL 9.x, whose
    // bytea output setting names the database.
    static QString adaptedForDatabaseType(const QString& script, const QString& databaseType,
                                          const QString& serverVersion = QString(),
                                          const QString& databaseName = QString());
    // Creates the tables in the modeller's database: the MySQL mode statement
    // when the back end is MySQL, then the adapted script as one text.
    // False with *error (when given) at the first failing text.
    static bool createTables(RVDataModeller& modeller, const QString& script, QString* error = nullptr);
};
