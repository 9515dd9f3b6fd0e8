#pragma once

#include <QString>

#include <optional>

class RVDataModeller;

// The codes a user gives accounts and cost centres. Two codes that differ
// only in letter case or in blanks before or after them are the same code:
// they read alike in every list and picker. The comparison is made here,
// not by the back end, so that every back end finds the same codes taken
// (MySQL's collations ignore case and trailing blanks, SQLite and
// PostgreSQL compare exactly). Stored codes keep the letter case they were
// typed in; an account's code is saved without the blanks around it.
class UserCode {
public:
    static bool same(const QString& a, const QString& b);
    // Whether a code that `sql` reads (the first column of its rows) is the
    // same code as `code`; none with *error when the query fails.
    static std::optional<bool> isAmong(const QString& code, RVDataModeller& modeller, const QString& sql,
                                       QString* error);
};
