#include "datakit/RVResultSetSQLite.h"

#include "datakit/HexData.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Seconds from 1970-01-01 to 2001-01-01 (UTC): the origin of dates stored as
// a bare number of seconds.
constexpr qint64 referenceDateMilliseconds = 978307200000LL;

bool digitsAt(const char* text, int from, int count, int* value)
{
    int result = 0;
    for (int i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

// "yyyy-MM-dd" at the start of text; an invalid QDate when it is not there.
QDate leadingDate(const char* text, int length)
{
    int year = 0, month = 0, day = 0;
    if (length < 10 || text[4] != '-' || text[7] != '-' || !digitsAt(text, 0, 4, &year)
        || !digitsAt(text, 5, 2, &month) || !digitsAt(text, 8, 2, &day))
        return QDate();
    return QDate(year, month, day);
}

// "HH:mm:ss" at text[11..18] and an optional fraction from text[19] on
// (".S" to ".SSSSSS", read to the millisecond).
QTime timeAfterDate(const char* text, int length)
{
    int hour = 0, minute = 0, second = 0;
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':' || !digitsAt(text, 11, 2, &hour)
        || !digitsAt(text, 14, 2, &minute) || !digitsAt(text, 17, 2, &second))
        return QTime();
    int milliseconds = 0;
    if (length > 19) {
        int fraction = 0;
        if (text[19] != '.' || !digitsAt(text, 20, length - 20, &fraction))
            return QTime();
        for (int digits = length - 20; digits > 3; --digits)
            fraction /= 10;
        for (int digits = length - 20; digits < 3; ++digits)
            fraction *= 10;
        milliseconds = fraction;
    }
    return QTime(hour, minute, second, milliseconds);
}

Value localDate(LocalTimeConverter& localTime, const QDate& date, const QTime& time)
{
    const QDateTime instant = localTime.toUtc(date, time);
    return instant.isValid() ? instant : distantPast();
}

// A text that is wholly a number: seconds since 2001-01-01 00:00:00 UTC.
Value secondsSinceReferenceDate(const char* text, int length)
{
    bool isNumber = false;
    Decimal::fromUtf8(text, length, &isNumber);
    double seconds = 0;
    if (!isNumber || std::from_chars(text, text + length, seconds).ec != std::errc())
        return distantPast();
    return QDateTime::fromMSecsSinceEpoch(referenceDateMilliseconds + std::llround(seconds * 1000), Qt::UTC);
}

// A date-and-time text: by its length "yyyy-MM-dd" (local midnight),
// "yyyy-MM-dd HH:mm:ss" with 0, 3, 4, 5 or 6 fraction digits (local time), or
// wholly a number of seconds since the reference date. Anything else is no
// date: the distant past.
Value dateTimeFromText(LocalTimeConverter& localTime, const char* text, int length)
{
    switch (length) {
    case 10:
        return localDate(localTime, leadingDate(text, length), QTime(0, 0));
    case 19:
    case 23:
    case 24:
    case 25:
    case 26:
        return localDate(localTime, leadingDate(text, length), timeAfterDate(text, length));
    default:
        return secondsSinceReferenceDate(text, length);
    }
}

// A date text: "yyyy-MM-dd", alone or followed by a time, as local midnight.
Value dateFromText(LocalTimeConverter& localTime, const char* text, int length)
{
    if (length > 10 && text[10] != ' ' && text[10] != 'T')
        return distantPast();
    return localDate(localTime, leadingDate(text, length), QTime(0, 0));
}

bool containsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

RVResultSetSQLite::RVResultSetSQLite(sqlite3_stmt* statement, int columnCount, const QString& sql)
    : statement_(statement), sql_(sql)
{
    setColumnCount(columnCount);
    conversions_.reserve(columnCount);
    for (int i = 0; i < columnCount; ++i)
        conversions_.append(conversionForDeclaredType(sqlite3_column_decltype(statement_, i)));
}

std::unique_ptr<RVResultSetSQLite> RVResultSetSQLite::resultSet(sqlite3_stmt* statement, int columnCount,
                                                                const QString& sql)
{
    return std::unique_ptr<RVResultSetSQLite>(new RVResultSetSQLite(statement, columnCount, sql));
}

RVResultSetSQLite::~RVResultSetSQLite()
{
    sqlite3_finalize(statement_);
}

bool RVResultSetSQLite::next()
{
    if (!error_.isEmpty())
        return false;
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE) {
        error_ = QStringLiteral("SQLite error: %1\nSQL statement: %2\n\n")
                     .arg(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_))), sql_);
        platform::log(error_);
    }
    return false;
}

Value RVResultSetSQLite::fieldAtIndex(int index)
{
    return convertFieldAtIndex(index);
}

QString RVResultSetSQLite::fieldNameAtIndex(int index)
{
    return QString::fromUtf8(sqlite3_column_name(statement_, index));
}

RVResultSetSQLite::Conversion RVResultSetSQLite::conversionForDeclaredType(const char* declaredType)
{
    if (!declaredType)
        return Conversion::ByStorage;
    std::string type(declaredType);
    for (char& c : type)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (containsAny(type, {"varchar", "char", "text"}))
        return Conversion::Text;
    if (containsAny(type, {"boolean", "bool", "int", "integer", "long"}))
        return Conversion::Integer;
    if (containsAny(type, {"decimal", "float", "double", "real"}))
        return Conversion::Decimal;
    if (containsAny(type, {"blob"}))
        return Conversion::Blob;
    if (containsAny(type, {"timestamp", "datetime"}))
        return Conversion::DateTime;
    if (containsAny(type, {"date"}))
        return Conversion::Date;
    return Conversion::ByStorage;
}

Value RVResultSetSQLite::convertFieldAtIndex(int index)
{
    const int storage = sqlite3_column_type(statement_, index);
    const auto text = [&] { return reinterpret_cast<const char*>(sqlite3_column_text(statement_, index)); };
    const auto length = [&] { return sqlite3_column_bytes(statement_, index); };
    switch (conversions_.at(index)) {
    case Conversion::Text:
        return storage == SQLITE_NULL ? QString() : QString::fromUtf8(text(), length());
    case Conversion::Integer:
        return qint64(sqlite3_column_int64(statement_, index));
    case Conversion::Decimal:
        if (storage == SQLITE_INTEGER)
            return Decimal(static_cast<long long>(sqlite3_column_int64(statement_, index)));
        return storage == SQLITE_NULL ? Decimal() : Decimal::fromDouble(sqlite3_column_double(statement_, index));
    case Conversion::Blob:
        if (storage == SQLITE_NULL)
            return QByteArray();
        return HexData::dataWithHexadecimalRepresentation(text(), length());
    case Conversion::DateTime:
        return storage == SQLITE_NULL ? Value(distantPast()) : dateTimeFromText(localTime_, text(), length());
    case Conversion::Date:
        return storage == SQLITE_NULL ? Value(distantPast()) : dateFromText(localTime_, text(), length());
    case Conversion::ByStorage:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement_, index));
    case SQLITE_FLOAT:
        return Decimal::fromDouble(sqlite3_column_double(statement_, index));
    case SQLITE_TEXT:
        return QString::fromUtf8(text(), length());
    case SQLITE_BLOB:
        return HexData::dataWithHexadecimalRepresentation(text(), length());
    default:
        return QString();
    }
}
