/*
 * Shared helpers that drivers build on. Running a statement and reading catalogue rows turn
 * executeQuery's error text into a bool or an optional, a connector's failure is logged and
 * reported, and an idle socket is polled for pending input. Names are quoted in MySQL style and
 * can be converted to double-quoted ones.
 */
#include "datakit/RVDatabase.h"

#include "platform/core/Log.h"

#include <poll.h>

RVDatabase::~RVDatabase() = default;

bool RVDatabase::executeStatement(const QString& sql, QString* error)
{
    // The result set is discarded; success is judged only by whether executeQuery left the failure
    // text empty.
    QString failure;
    executeQuery(sql, &failure);
    if (failure.isEmpty())
        return true;
    if (error)
        *error = failure;
    return false;
}

// Returning std::nullptr_t lets a connector write "return connectionFailed(...)" in a function
// that returns a unique_ptr.
std::nullptr_t RVDatabase::connectionFailed(const QString& reason, QString* error)
{
    platform::log(reason);
    if (error)
        *error = reason;
    return nullptr;
}

bool RVDatabase::isQuiet(int socket)
{
    if (socket < 0)
        return false;
    // A timeout of 0 makes poll answer at once. It gives 0 when nothing is readable; data, a
    // hangup or a poll error (-1) all count as not quiet.
    pollfd waiting{socket, POLLIN, 0};
    return poll(&waiting, 1, 0) == 0;
}

std::optional<Array> RVDatabase::queryRows(const QString& sql, QString* error)
{
    QString failure;
    const std::unique_ptr<RVResultSet> result = executeQuery(sql, &failure);
    if (result && failure.isEmpty()) {
        Array rows = result->resultAsArrayOfDict();
        // Reading the rows can fail after the statement succeeded, so the result's own error is
        // checked only after resultAsArrayOfDict.
        if (result->error().isEmpty())
            return rows;
        failure = result->error();
    }
    // There was no result and no failure, so the text returned no columns and gives an empty list.
    if (failure.isEmpty())
        return Array();
    if (error)
        *error = failure;
    return std::nullopt;
}

QString RVDatabase::errorText(const QString& driverName, const QString& message, const QString& statement)
{
    return QStringLiteral("%1 error: %2\nSQL statement: %3\n\n").arg(driverName, message, statement);
}

QString RVDatabase::quotedIdentifier(const QString& name)
{
    QString escaped = name;
    // For example, a`b becomes `a``b`.
    escaped.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

QString RVDatabase::doubleQuotedIdentifiers(const QString& sql)
{
    // Each character stands in plain text, in a literal or in an identifier.
    // Inside a literal a doubled quote ('') closes and reopens it at once, so
    // toggling on every single quote tracks literals; inside an identifier a
    // doubled backquote is one backquote of the name.
    enum class Place { Text, Literal, Identifier };
    Place place = Place::Text;
    QString converted;
    converted.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        switch (place) {
        case Place::Text:
            if (c == QLatin1Char('`')) {
                converted += QLatin1Char('"');
                place = Place::Identifier;
                continue;
            }
            if (c == QLatin1Char('\''))
                place = Place::Literal;
            break;
        case Place::Literal:
            if (c == QLatin1Char('\''))
                place = Place::Text;
            break;
        case Place::Identifier:
            // Traced on `a``b`: the opening backquote gives ", the doubled one is skipped once and
            // the second ` is copied, and the closing one gives ", so the result is "a`b".
            if (c == QLatin1Char('`') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('`')) {
                ++i;
            } else if (c == QLatin1Char('`')) {
                converted += QLatin1Char('"');
                place = Place::Text;
                continue;
            } else if (c == QLatin1Char('"')) {
                converted += QLatin1Char('"');
            }
            break;
        }
        converted += c;
    }
    return converted;
}
