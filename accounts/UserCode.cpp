/*
 * Compares user codes after trimming blanks and case folding, either pair by pair or against the
 * first column of every row a query returns.
 */
#include "accounts/UserCode.h"

#include "datakit/RVDataModeller.h"

namespace {

// Without the blanks around it, in case-folded letters.
QString comparable(const QString& code)
{
    return code.trimmed().toCaseFolded();
}

} // namespace

bool UserCode::same(const QString& a, const QString& b)
{
    return comparable(a) == comparable(b);
}

std::optional<bool> UserCode::isAmong(const QString& code, RVDataModeller& modeller, const QString& sql,
                                      QString* error)
{
    const std::optional<Array> rows = modeller.lookup(sql, error);
    // A failed lookup yields no answer, kept apart from false.
    if (!rows)
        return std::nullopt;
    const QString wanted = comparable(code);
    for (const Value& row : *rows) {
        const Record columns = row.record();
        // Rows without columns are skipped; the scan stops at the first match.
        if (columns.count() > 0 && comparable(columns.valueAtIndex(0).toString()) == wanted)
            return true;
    }
    return false;
}
