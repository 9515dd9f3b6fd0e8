#include "datakit/RVResultSetPostgreSQL.h"

#include "datakit/DateTextReader.h"
#include "datakit/HexData.h"

#include <QDateTime>

#include <libpq-fe.h>

#include <charconv>

namespace {

// The parts of a date or time text that a column type carries.
struct DateShape {
    bool date = false;
    bool time = false;
    bool zone = false;
};

DateShape dateShape(unsigned int type)
{
    switch (type) {
    case RVResultSetPostgreSQL::Date:
        return {true, false, false};
    case RVResultSetPostgreSQL::Timestamp:
        return {true, true, false};
    case RVResultSetPostgreSQL::TimestampWithZone:
        return {true, true, true};
    case RVResultSetPostgreSQL::Time:
        return {false, true, false};
    default: // TimeWithZone
        return {false, true, true};
    }
}

// A date or time text of a column type as an instant. The server writes them
// in ISO form: "yyyy-MM-dd", then a blank and "HH:mm:ss" with 0 to 6 fraction
// digits, then the zone offset "+HH", "+HH:mm" or "+HH:mm:ss". Local time
// unless the text names its offset; a time alone stands on 1 January 2000.
// NULL (the empty text) and a text that does not parse give the distant past.
Value dateFromText(unsigned int type, const QByteArray& text, LocalTimeConverter& localTime)
{
    const DateShape shape = dateShape(type);
    DateTextReader reader(text);
    QDate date(2000, 1, 1);
    QTime time(0, 0);
    int offset = 0;
    // 1. The date, then the time of day after a blank.
    if (shape.date && !reader.date(&date))
        return distantPast();
    if (shape.time && !((!shape.date || reader.take(' ')) && reader.time(&time)))
        return distantPast();
    // 2. The zone offset, where the type has one.
    if ((shape.zone && !reader.offset(&offset)) || !reader.atEnd())
        return distantPast();
    const QDateTime instant =
        shape.zone ? QDateTime(date, time, Qt::OffsetFromUTC, offset) : localTime.toUtc(date, time);
    return instant.isValid() ? instant : distantPast();
}

// The bytes a bytea cell stores, from the server's output form: hex ("\x"
// and two digits per byte) or escape ("\\" for a backslash, "\ooo" for a byte
// in octal, any other character itself).
QByteArray storedBytes(const QByteArray& text)
{
    if (text.startsWith("\\x"))
        return QByteArray::fromHex(text.mid(2));
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes.append('\\');
            i += 1;
        } else if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) &&
                   isOctal(text[i + 3])) {
            bytes.append(char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            i += 3;
        } else {
            bytes.append(text[i]);
        }
    }
    return bytes;
}

// The value a cell's text stands for in a column of the given type.
Value valueFromText(unsigned int type, const QByteArray& text, LocalTimeConverter& localTime)
{
    switch (type) {
    case RVResultSetPostgreSQL::Bytea: {
        const QByteArray hexadecimalText = storedBytes(text);
        return HexData::dataWithHexadecimalRepresentation(hexadecimalText.constData(),
                                                          hexadecimalText.size());
    }
    case RVResultSetPostgreSQL::Int8:
    case RVResultSetPostgreSQL::Int2:
    case RVResultSetPostgreSQL::Int4: {
        // The leading digits (with a sign); 0 when there are none.
        qint64 number = 0;
        std::from_chars(text.constData(), text.constData() + text.size(), number);
        return number;
    }
    case RVResultSetPostgreSQL::Float4:
    case RVResultSetPostgreSQL::Float8:
    case RVResultSetPostgreSQL::Money:
    case RVResultSetPostgreSQL::Numeric:
        return text.isEmpty() ? Decimal() : Decimal::fromUtf8(text.constData(), text.size());
    case RVResultSetPostgreSQL::Date:
    case RVResultSetPostgreSQL::Time:
    case RVResultSetPostgreSQL::Timestamp:
    case RVResultSetPostgreSQL::TimestampWithZone:
    case RVResultSetPostgreSQL::TimeWithZone:
        return dateFromText(type, text, localTime);
    default:
        return QString::fromUtf8(text);
    }
}

} // namespace

RVResultSetPostgreSQL::RVResultSetPostgreSQL(pg_result* result)
{
    setResult(result);
}

std::unique_ptr<RVResultSetPostgreSQL> RVResultSetPostgreSQL::resultSet(pg_result* result)
{
    return std::unique_ptr<RVResultSetPostgreSQL>(new RVResultSetPostgreSQL(result));
}

RVResultSetPostgreSQL::~RVResultSetPostgreSQL()
{
    PQclear(result_);
}

void RVResultSetPostgreSQL::setResult(pg_result* result)
{
    if (result_ != result)
        PQclear(result_);
    result_ = result;
    currentRow_ = 0;
    const int columns = PQnfields(result_);
    setColumnCount(columns);
    types_.clear();
    for (int i = 0; i < columns; ++i)
        types_.append(PQftype(result_, i));
}

bool RVResultSetPostgreSQL::next()
{
    if (currentRow_ >= PQntuples(result_))
        return false;
    ++currentRow_;
    return true;
}

Value RVResultSetPostgreSQL::fieldAtIndex(int index)
{
    return convertFieldAtIndex(index);
}

QString RVResultSetPostgreSQL::fieldNameAtIndex(int index)
{
    return QString::fromUtf8(PQfname(result_, index));
}

Value RVResultSetPostgreSQL::convertFieldAtIndex(int index)
{
    const int row = currentRow_ - 1;
    return valueFromText(types_.at(index),
                         QByteArray::fromRawData(PQgetvalue(result_, row, index), PQgetlength(result_, row, index)),
                         localTime_);
}
