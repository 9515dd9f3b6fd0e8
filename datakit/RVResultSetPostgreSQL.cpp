#include "datakit/RVResultSetPostgreSQL.h"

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

// Reads a text from left to right, one expected part at a time.
class TextReader {
public:
    explicit TextReader(const QByteArray& text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }
    // The character `c`, taken when it stands next.
    bool take(char c)
    {
        if (atEnd() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    // Exactly `count` decimal digits as a number.
    bool digits(int count, int* value)
    {
        *value = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            if (atEnd() || text_[at_] < '0' || text_[at_] > '9')
                return false;
            *value = *value * 10 + (text_[at_] - '0');
        }
        return true;
    }
    // One to six fraction digits, as milliseconds (".5" is 500, ".123456" 123).
    bool fraction(int* milliseconds)
    {
        QByteArray digits;
        while (!atEnd() && text_[at_] >= '0' && text_[at_] <= '9' && digits.size() < 6)
            digits += text_[at_++];
        *milliseconds = digits.left(3).leftJustified(3, '0').toInt();
        return !digits.isEmpty();
    }

private:
    const QByteArray& text_;
    qsizetype at_ = 0;
};

// A date or time text of a column type as an instant. The server writes them
// in ISO form: "yyyy-MM-dd", then a blank and "HH:mm:ss" with 0 to 6 fraction
// digits, then the zone offset "+HH", "+HH:mm" or "+HH:mm:ss". Local time
// unless the text names its offset; a time alone stands on 1 January 2000.
// NULL (the empty text) and a text that does not parse give the distant past.
Value dateFromText(unsigned int type, const QByteArray& text)
{
    const DateShape shape = dateShape(type);
    TextReader reader(text);
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0, milliseconds = 0;
    // 1. The date.
    if (shape.date && !(reader.digits(4, &year) && reader.take('-') && reader.digits(2, &month) &&
                        reader.take('-') && reader.digits(2, &day)))
        return distantPast();
    // 2. The time of day.
    if (shape.date && shape.time && !reader.take(' '))
        return distantPast();
    if (shape.time &&
        !(reader.digits(2, &hour) && reader.take(':') && reader.digits(2, &minute) && reader.take(':') &&
          reader.digits(2, &second) && (!reader.take('.') || reader.fraction(&milliseconds))))
        return distantPast();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, milliseconds);
    if (!date.isValid() || !time.isValid())
        return distantPast();
    // 3. The zone offset, where the type has one.
    QDateTime instant(date, time, Qt::LocalTime);
    if (shape.zone) {
        const int sign = reader.take('-') ? -1 : 1;
        int hours = 0, minutes = 0, seconds = 0;
        if ((sign > 0 && !reader.take('+')) || !reader.digits(2, &hours) ||
            (reader.take(':') && !reader.digits(2, &minutes)) ||
            (reader.take(':') && !reader.digits(2, &seconds)))
            return distantPast();
        instant = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60 + seconds));
    }
    if (!reader.atEnd() || !instant.isValid())
        return distantPast();
    return instant;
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
Value valueFromText(unsigned int type, const QByteArray& text)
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
        return dateFromText(type, text);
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
    return valueFromText(types_.at(index), QByteArray::fromRawData(PQgetvalue(result_, row, index),
                                                                   PQgetlength(result_, row, index)));
}
