#include "datakit/RVDatabase.h"

RVDatabase::~RVDatabase() = default;

QString RVDatabase::doubleQuotedIdentifiers(const QString& sql)
{
    // Inside a literal a doubled quote ('') closes and reopens it at once, so
    // toggling on every single quote tracks literals correctly.
    QString converted = sql;
    bool inLiteral = false;
    for (QChar& c : converted) {
        if (c == QLatin1Char('\''))
            inLiteral = !inLiteral;
        else if (c == QLatin1Char('`') && !inLiteral)
            c = QLatin1Char('"');
    }
    return converted;
}
