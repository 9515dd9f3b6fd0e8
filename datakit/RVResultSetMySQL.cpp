/*
 * Turns the rows of a MySQL client result into Values. next fetches a row and its field lengths,
 * and convertObject reads each column's text according to the field type: a Decimal, an integer, a
 * date instant, text or bytes. The object owns the result and frees it on destruction; the field
 * descriptions are fetched from that result once. Values may be read only after next returned
 * true, since row_ and lengths_ describe the current row. Dates and times are read as local times
 * and turned into instants by localTime_.
 */
#include "datakit/RVResultSetMySQL.h"

#include "datakit/DateTextReader.h"
#include "datakit/HexData.h"
#include "platform/core/Log.h"

#include <QDateTime>
#include <QStringDecoder>

#include <mysql.h>

#include <charconv>
#include <string_view>

namespace {

// The character set number of binary strings: a BLOB of this set holds bytes
// (as hexadecimal text), any other BLOB is a TEXT column.
constexpr unsigned int binaryCharacterSet = 63;

Value decimalValue(std::string_view text)
{
    bool ok = false;
    const Decimal number = Decimal::fromUtf8(text.data(), static_cast<qsizetype>(text.size()), &ok);
    // Text that does not read as a number gives zero rather than not-a-number.
    return ok ? number : Decimal::zero();
}

// Always base 10: a ZEROFILL column sends "00019", which is 19, not octal.
Value integerValue(std::string_view text, bool isUnsigned)
{
    if (isUnsigned) {
        quint64 number = 0;
        // std::from_chars leaves number untouched on failure, so empty text (SQL NULL), a minus
        // sign on an unsigned column or an out-of-range value all give 0.
        std::from_chars(text.data(), text.data() + text.size(), number);
        return number;
    }
    qint64 number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// SQL NULL (read as the empty text), the text NULL and the zero dates.
bool isNoDate(std::string_view text)
{
    return text.empty() || text == "NULL" || text == "0000-00-00" || text == "0000-00-00 00:00:00";
}

// The instant of a local date and time, or the empty text when it is none.
Value localDateTime(LocalTimeConverter& localTime, const QDate& date, const QTime& time)
{
    const QDateTime instant = localTime.toUtc(date, time);
    if (!instant.isValid())
        return QString();
    return instant;
}

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

// "yyyy-MM-dd HH:mm:ss", with the fraction of a column that keeps one.
Value dateTimeValue(std::string_view text, LocalTimeConverter& localTime)
{
    // SQL NULL and the zero dates become distantPast(); text of any other unreadable form becomes
    // the empty text.
    if (isNoDate(text))
        return distantPast();
    DateTextReader reader(bytesOf(text));
    QDate date;
    QTime time;
    // If any part fails to read, or text is left after the time, the result is the empty text
    // rather than a partial instant.
    if (!(reader.date(&date) && reader.take(' ') && reader.time(&time) && reader.atEnd()))
        return QString();
    return localDateTime(localTime, date, time);
}

// "yyyy-MM-dd"
Value dateValue(std::string_view text, LocalTimeConverter& localTime)
{
    if (isNoDate(text))
        return distantPast();
    DateTextReader reader(bytesOf(text));
    QDate date;
    if (!(reader.date(&date) && reader.atEnd()))
        return QString();
    // A date alone is taken at local midnight.
    return localDateTime(localTime, date, QTime(0, 0));
}

// "HH:mm:ss" on 1 January 2000
Value timeValue(std::string_view text, LocalTimeConverter& localTime)
{
    DateTextReader reader(bytesOf(text));
    QTime time;
    if (!(reader.time(&time) && reader.atEnd()))
        return QString();
    // The time of day is placed on a fixed day so that it can still become an instant.
    return localDateTime(localTime, QDate(2000, 1, 1), time);
}

// "yyyy"
Value yearValue(std::string_view text, LocalTimeConverter& localTime)
{
    int year = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), year);
    // Only exactly four characters, all consumed as the number, are accepted: "99" or "199x" give
    // the empty text.
    if (text.size() != 4 || failure != std::errc() || end != text.data() + text.size())
        return QString();
    return localDateTime(localTime, QDate(year, 1, 1), QTime(0, 0));
}

Value utf8Text(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    // Bytes that are not valid UTF-8 give the empty text rather than replacement characters.
    if (decoder.hasError())
        return QString();
    return decoded;
}

} // namespace

std::unique_ptr<RVResultSetMySQL> RVResultSetMySQL::resultSet(st_mysql_res* result, int columnCount)
{
    return std::unique_ptr<RVResultSetMySQL>(new RVResultSetMySQL(result, columnCount));
}

RVResultSetMySQL::RVResultSetMySQL(st_mysql_res* result, int columnCount)
    : result_(result), fields_(mysql_fetch_fields(result))
{
    setColumnCount(columnCount);
}

RVResultSetMySQL::~RVResultSetMySQL()
{
    mysql_free_result(result_);
}

bool RVResultSetMySQL::next()
{
    // At the end mysql_fetch_row returns null and lengths_ keeps the previous row's lengths, so no
    // field may be read then.
    row_ = mysql_fetch_row(result_);
    if (!row_)
        return false;
    // The lengths are needed because column values may hold zero bytes and cannot be measured by a
    // terminator.
    lengths_ = mysql_fetch_lengths(result_);
    return true;
}

Value RVResultSetMySQL::fieldAtIndex(int index)
{
    return convertObject(index);
}

QString RVResultSetMySQL::fieldNameAtIndex(int index)
{
    const MYSQL_FIELD& field = fields_[index];
    // Uses name_length rather than a terminator.
    return QString::fromUtf8(field.name, field.name_length);
}

Value RVResultSetMySQL::convertObject(int index) const
{
    const MYSQL_FIELD& field = fields_[index];
    // A null column pointer is SQL NULL, and each converter below receives it as the empty text.
    const std::string_view text = row_[index] ? std::string_view(row_[index], lengths_[index]) : std::string_view();
    switch (field.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return decimalValue(text);
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
        // The unsigned flag picks quint64, so values above the qint64 range are kept.
        return integerValue(text, field.flags & UNSIGNED_FLAG);
    case MYSQL_TYPE_NULL:
        return Value::null();
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
        return dateTimeValue(text, localTime_);
    case MYSQL_TYPE_DATE:
        return dateValue(text, localTime_);
    case MYSQL_TYPE_TIME:
        return timeValue(text, localTime_);
    case MYSQL_TYPE_YEAR:
        return yearValue(text, localTime_);
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        if (field.charsetnr == binaryCharacterSet)
            return HexData::dataWithHexadecimalRepresentation(text.data(), static_cast<qsizetype>(text.size()));
        return utf8Text(text);
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
        return utf8Text(text);
    // Any other type is logged and passed on as the raw bytes of its text.
    default:
        platform::log(QStringLiteral("in convertObject : Unknown type : %1 for column %2, send back a NSData object")
                          .arg(int(field.type))
                          .arg(QString::fromUtf8(field.name, field.name_length)));
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
}
