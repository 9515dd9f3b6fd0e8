#include "datakit/RVResultSetSQLite.h"

#include "datakit/DateTextReader.h"
#include "datakit/DriverNames.h"
#include "datakit/HexData.h"
#include "datakit/RVDatabase.h"
#include "platform/core/Log.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Seconds from 1970-01-01 to 2001-01-01 (UTC): the origin of dates stored as
// a bare number of seconds.
constexpr qint64 referenceDateMilliseconds = 978307200000LL;

// The instant of a local date and time; the distant past when there is none.
Value localDate(LocalTimeConverter& localTime, const QDate& date, const QTime& time)
{
    const QDateTime instant = localTime.toUtc(date, time);
    return instant.isValid() ? instant : distantPast();
}

// A text that is wholly a number: seconds since 2001-01-01 00:00:00 UTC,
// within a range whose milliseconds fit 64 bits.
Value secondsSinceReferenceDate(const char* text, int length)
{
    constexpr double largestSeconds = 1e15;
    bool isNumber = false;
    Decimal::fromUtf8(text, length, &isNumber);
    double seconds = 0;
    if (!isNumber || std::from_chars(text, text + length, seconds).ec != std::errc()
        || std::abs(seconds) > largestSeconds)
        return distantPast();
    return QDateTime::fromMSecsSinceEpoch(referenceDateMilliseconds + std::llround(seconds * 1000), Qt::UTC);
}

// A date-and-time text: "yyyy-MM-dd" (local midnight), "yyyy-MM-dd HH:mm:ss"
// with up to six fraction digits (local time), or wholly a number of seconds
// since the reference date. Anything else is no date: the distant past.
Value dateTimeFromText(LocalTimeConverter& localTime, const char* text, int length)
{
    DateTextReader reader(QByteArrayView(text, length));
    QDate date;
    QTime time(0, 0);
    if (reader.date(&date) && (reader.atEnd() || (reader.take(' ') && reader.time(&time) && reader.atEnd())))
        return localDate(localTime, date, time);
    return secondsSinceReferenceDate(text, length);
}

// A date text: "yyyy-MM-dd", alone or followed by a time, as local midnight.
Value dateFromText(LocalTimeConverter& localTime, const char* text, int length)
{
    DateTextReader reader(QByteArrayView(text, length));
    QDate date;
    if (!reader.date(&date) || !(reader.atEnd() || reader.take(' ') || reader.take('T')))
        return distantPast();
    return localDate(localTime, date, QTime(0, 0));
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
        error_ = RVDatabase::errorText(
            DriverNames::sqlite, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_))), sql_);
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
    sqlite3_mutex* const lock = sqlite3_db_mutex(sqlite3_db_handle(statement_));
    sqlite3_mutex_enter(lock);
    const Cell cell = cellAtIndex(index);
    sqlite3_mutex_leave(lock);
    return valueOfCell(cell, conversions_.at(index), localTime_);
}

// Only what the conversion reads is asked of SQLite: asking for text turns a
// stored number into text inside SQLite, and the storage class is read first,
// before any such change. The caller holds the connection's lock, which makes
// the column's value safe to read through the value calls (one call per
// cell takes the lock, instead of one per read).
RVResultSetSQLite::Cell RVResultSetSQLite::cellAtIndex(int index) const
{
    sqlite3_value* const stored = sqlite3_column_value(statement_, index);
    Cell cell;
    cell.storage = sqlite3_value_type(stored);
    const auto readText = [&] {
        cell.bytes = reinterpret_cast<const char*>(sqlite3_value_text(stored));
        cell.length = sqlite3_value_bytes(stored);
    };
    switch (conversions_.at(index)) {
    case Conversion::Integer:
        cell.integer = sqlite3_value_int64(stored);
        return cell;
    case Conversion::Decimal:
        if (cell.storage == SQLITE_INTEGER)
            cell.integer = sqlite3_value_int64(stored);
        else if (cell.storage != SQLITE_NULL)
            cell.real = sqlite3_value_double(stored);
        return cell;
    case Conversion::Text:
    case Conversion::Blob:
    case Conversion::DateTime:
    case Conversion::Date:
        if (cell.storage != SQLITE_NULL)
            readText();
        return cell;
    case Conversion::ByStorage:
        break;
    }
    switch (cell.storage) {
    case SQLITE_INTEGER:
        cell.integer = sqlite3_value_int64(stored);
        break;
    case SQLITE_FLOAT:
        cell.real = sqlite3_value_double(stored);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        readText();
        break;
    default:
        break;
    }
    return cell;
}

void RVResultSetSQLite::rowCells(QList<Cell>& cells) const
{
    cells.resize(columnCount());
    Cell* const into = cells.data();
    sqlite3_mutex* const lock = sqlite3_db_mutex(sqlite3_db_handle(statement_));
    sqlite3_mutex_enter(lock);
    for (int index = 0; index < columnCount(); ++index)
        into[index] = cellAtIndex(index);
    sqlite3_mutex_leave(lock);
}

Value RVResultSetSQLite::valueOfCell(const Cell& cell, Conversion conversion, LocalTimeConverter& localTime)
{
    const bool null = cell.storage == SQLITE_NULL;
    switch (conversion) {
    case Conversion::Text:
        return null ? QString() : QString::fromUtf8(cell.bytes, cell.length);
    case Conversion::Integer:
        return cell.integer;
    case Conversion::Decimal:
        if (cell.storage == SQLITE_INTEGER)
            return Decimal(static_cast<long long>(cell.integer));
        return null ? Decimal() : Decimal::fromDouble(cell.real);
    case Conversion::Blob:
        if (null)
            return QByteArray();
        return HexData::dataWithHexadecimalRepresentation(cell.bytes, cell.length);
    case Conversion::DateTime:
        return null ? Value(distantPast()) : dateTimeFromText(localTime, cell.bytes, cell.length);
    case Conversion::Date:
        return null ? Value(distantPast()) : dateFromText(localTime, cell.bytes, cell.length);
    case Conversion::ByStorage:
        break;
    }
    switch (cell.storage) {
    case SQLITE_INTEGER:
        return cell.integer;
    case SQLITE_FLOAT:
        return Decimal::fromDouble(cell.real);
    case SQLITE_TEXT:
        return QString::fromUtf8(cell.bytes, cell.length);
    case SQLITE_BLOB:
        return HexData::dataWithHexadecimalRepresentation(cell.bytes, cell.length);
    default:
        return QString();
    }
}
