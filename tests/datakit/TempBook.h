#pragma once

#include "datakit/RVDataModeller.h"
#include "support/TempDir.h"

#include <QString>

#include <memory>

// A fresh, empty SQLite book ("Book.sqlite") in a temporary folder, opened
// through the data modeller as the application opens a book. A test creates
// just the tables it needs.
class TempBook {
public:
    TempBook();
    RVDataModeller& modeller() { return *modeller_; }
    QString folder() const { return folder_.path(); }
    QString path() const { return folder_.filePath(name()); }
    static QString name() { return QStringLiteral("Book.sqlite"); }
    // Another connection to the same file.
    std::shared_ptr<RVDataModeller> newModeller() const;
    // Runs a text that must succeed (a failure fails the test).
    void execute(const QString& sql);
    // The rows of a query that must succeed (an empty list on failure).
    Array lookup(const QString& sql);

private:
    quor::test::TempDir folder_;
    std::shared_ptr<RVDataModeller> modeller_;
};
