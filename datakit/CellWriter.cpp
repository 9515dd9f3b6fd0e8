#include "datakit/CellWriter.h"

#include "datakit/DateTextReader.h"
#include "datakit/DriverNames.h"
#include "datakit/HexData.h"
#include "datakit/RVDataModeller.h"
#include "datakit/RVDatabasePostgreSQL.h"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr int noSingleOffset = INT_MIN;
constexpr qint64 secondsPerDay = 86400;
constexpr qint64 unixEpochJulianDay = 2440588;

int integerText(qint64 number, char* buffer)
{
    return int(std::to_chars(buffer, buffer + 24, number).ptr - buffer);
}

// A stored double as the builders write it (through Decimal: rounded to
// sixteen significant digits, plain, no trailing fraction zeros), when that
// text is plain: no exponent, not "-0", not NaN or infinite. Its length, or 0
// when the Decimal must write it. `buffer` holds 32 bytes.
//
// Amounts (1e-4 <= |x| < 1e15) are rounded exactly in integers: x is
// M * 2^-s (M < 2^53), so x * 10^k for the k that leaves sixteen digits
// is below 2^117, and the bits shifted out tell the rounding. An exact tie,
// and everything else, goes through std::to_chars, which rounds the same way.
int plainDoubleText(double number, char* buffer)
{
    if (number == 0 && !std::signbit(number)) {
        buffer[0] = '0';
        return 1;
    }
    const double size = std::abs(number);
    if (size >= 1e-4 && size < 1e15) {
        // A normal double: size = mantissa / 2^shift, with shift > 0 here.
        quint64 bits = 0;
        std::memcpy(&bits, &size, sizeof bits);
        const int biased = int(bits >> 52);
        const quint64 mantissa = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
        const int shift = 1075 - biased;
        const int binaryExponent = biased - 1022; // size = fraction * 2^binaryExponent, 0.5 <= fraction < 1
        static constexpr quint64 powers[] = {1ULL,
                                             10ULL,
                                             100ULL,
                                             1000ULL,
                                             10000ULL,
                                             100000ULL,
                                             1000000ULL,
                                             10000000ULL,
                                             100000000ULL,
                                             1000000000ULL,
                                             10000000000ULL,
                                             100000000000ULL,
                                             1000000000000ULL,
                                             10000000000000ULL,
                                             100000000000000ULL,
                                             1000000000000000ULL,
                                             10000000000000000ULL,
                                             100000000000000000ULL,
                                             1000000000000000000ULL,
                                             10000000000000000000ULL};
        // The decimal exponent of the leading digit, estimated from the
        // binary one and corrected by the digits the rounding gives.
        int exponent = ((binaryExponent - 1) * 78913) >> 18; // floor((binaryExponent - 1) * log10(2))
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int scale = 15 - exponent; // 1 <= scale <= 19 in this range
            if (scale < 1 || scale > 19 || shift > 100)
                break;
            const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * powers[scale];
            const unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            if (rest == half)
                break; // a tie
            const quint64 digits = quint64(product >> shift) + (rest > half ? 1 : 0);
            if (digits >= powers[16]) {
                ++exponent;
                continue;
            }
            if (digits < powers[15]) {
                --exponent;
                continue;
            }
            // Sixteen digits; the point after the (exponent + 1)th.
            char all[16];
            auto high = quint32(digits / 100000000);
            auto low = quint32(digits % 100000000);
            for (int index = 7; index >= 0; --index) {
                all[index] = char('0' + high % 10);
                all[index + 8] = char('0' + low % 10);
                high /= 10;
                low /= 10;
            }
            int significant = 16;
            while (significant > 1 && all[significant - 1] == '0')
                --significant;
            char* at = buffer;
            if (number < 0)
                *at++ = '-';
            if (exponent >= 0) {
                for (int index = 0; index <= exponent; ++index)
                    *at++ = index < significant ? all[index] : '0';
                if (significant > exponent + 1) {
                    *at++ = '.';
                    for (int index = exponent + 1; index < significant; ++index)
                        *at++ = all[index];
                }
            } else {
                *at++ = '0';
                *at++ = '.';
                for (int zeros = -exponent - 1; zeros > 0; --zeros)
                    *at++ = '0';
                for (int index = 0; index < significant; ++index)
                    *at++ = all[index];
            }
            return int(at - buffer);
        }
    }
    const auto result = std::to_chars(buffer, buffer + 32, number, std::chars_format::general, 16);
    if (result.ec != std::errc())
        return 0;
    const int length = int(result.ptr - buffer);
    for (int index = 0; index < length; ++index) {
        const char c = buffer[index];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-'))
            return 0;
    }
    if (length == 2 && buffer[0] == '-' && buffer[1] == '0')
        return 0;
    return length;
}

// Whether UTF-8 bytes come back unchanged from a QString: well formed
// (shortest forms, no surrogates, nothing past U+10FFFF) and without a
// leading byte order mark, which QString::fromUtf8 drops.
bool keepsItsBytes(const unsigned char* bytes, qsizetype length)
{
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return false;
    qsizetype index = 0;
    while (index < length) {
        const unsigned char lead = bytes[index];
        if (lead < 0x80) {
            ++index;
            continue;
        }
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing past U+10FFFF
        } else {
            return false;
        }
        if (length - index <= more)
            return false;
        if (bytes[index + 1] < low || bytes[index + 1] > high)
            return false;
        for (int next = 2; next <= more; ++next)
            if (bytes[index + next] < 0x80 || bytes[index + next] > 0xBF)
                return false;
        index += more + 1;
    }
    return true;
}

// UTF-8 bytes as a field of COPY's text form: backslash, tab, line feed and
// carriage return escaped. These bytes never occur inside a multi-byte UTF-8
// sequence, so the escaping can run over the bytes.
void appendCopyBytes(std::string& out, const char* bytes, qsizetype length)
{
    static constexpr auto escaped = [] {
        std::array<bool, 256> table{};
        table['\\'] = table['\t'] = table['\n'] = table['\r'] = true;
        return table;
    }();
    qsizetype start = 0;
    for (qsizetype index = 0; index < length; ++index) {
        const char c = bytes[index];
        if (!escaped[static_cast<unsigned char>(c)])
            continue;
        out.append(bytes + start, index - start);
        out += '\\';
        out += c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
        start = index + 1;
    }
    out.append(bytes + start, length - start);
}

// A text as a field of COPY's text form (UTF-8, escaped as above). ASCII
// without anything to escape, the common case, is narrowed in place.
void appendCopyText(std::string& out, QStringView text)
{
    const char16_t* const units = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype index = 0; index < size; ++index) {
        const char16_t c = units[index];
        if (c >= 0x80 || c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r') {
            const QByteArray utf8 = text.toUtf8();
            appendCopyBytes(out, utf8.constData(), utf8.size());
            return;
        }
    }
    const std::size_t start = out.size();
    out.resize(start + std::size_t(size));
    char* const into = out.data() + start;
    for (qsizetype index = 0; index < size; ++index)
        into[index] = char(units[index]);
}

// Numbers' text (ASCII) appended to COPY text.
void appendAscii(std::string& out, const QString& text)
{
    for (const QChar c : text)
        out += char(c.unicode());
}

// Latin-1 text that needs no escaping, as an SQL string literal.
void appendQuoted(QString& out, const char* text, qsizetype length)
{
    out += QLatin1Char('\'');
    out += QLatin1StringView(text, length);
    out += QLatin1Char('\'');
}

// Two digits of a number below 100.
char* twoDigits(char* into, int number)
{
    into[0] = char('0' + number / 10);
    into[1] = char('0' + number % 10);
    return into + 2;
}

} // namespace

CellWriter::CellWriter(const Array& schema, const QString& driver) : driver_(driver)
{
    for (const Value& item : schema) {
        const Record column = item.record();
        const bool date = column.objectForKey(QStringLiteral("Class")).text() == Value::dateKind;
        const bool day = column.objectForKey(QStringLiteral("Type"))
                             .text()
                             .compare(QLatin1String("date"), Qt::CaseInsensitive) == 0;
        columns_.append({column, date, day, column.objectForKey(QStringLiteral("Class")).text()});
    }
    mysql_ = driver == DriverNames::mysql;
    postgresql_ = driver == DriverNames::postgresql;
}

QString CellWriter::literal(qsizetype column, const Value& value) const
{
    return RVDataModeller::quotedStringForColumn(value, columns_.at(column).description, driver_);
}

void CellWriter::appendLiteral(QString& out, qsizetype column, const Value& value)
{
    char buffer[48];
    switch (value.kind()) {
    case Value::Kind::Text:
        appendQuotedText(out, value.text());
        return;
    case Value::Kind::Integer:
        out += QLatin1StringView(buffer, integerText(value.integer(), buffer));
        return;
    case Value::Kind::Unsigned:
        out += QLatin1StringView(buffer,
                                 std::to_chars(buffer, buffer + 24, value.unsignedInteger()).ptr - buffer);
        return;
    case Value::Kind::Decimal: {
        const Decimal number = value.decimal();
        if (number.isNaN())
            break;
        out += number.toString();
        return;
    }
    case Value::Kind::Date:
        if (isNoDate(column, value)) {
            out += QLatin1String("NULL");
            return;
        }
        if (const int length = dateText(column, value.date(), buffer)) {
            appendQuoted(out, buffer, length);
            return;
        }
        break;
    default:
        break;
    }
    out += literal(column, value);
}

void CellWriter::appendLiteral(QString& out, qsizetype column, const SQLiteCell& cell, Conversion conversion)
{
    char buffer[48];
    switch (conversion) {
    case Conversion::Text: {
        if (cell.storage == SQLITE_NULL) {
            out += QLatin1String("''");
            return;
        }
        const auto* const bytes = reinterpret_cast<const unsigned char*>(cell.bytes);
        bool plain = true;
        for (int index = 0; index < cell.length && plain; ++index)
            plain = bytes[index] < 0x80 && bytes[index] != '\'' && bytes[index] != '\\';
        if (!plain)
            break;
        appendQuoted(out, cell.bytes, cell.length);
        return;
    }
    case Conversion::Integer:
        out += QLatin1StringView(buffer, integerText(cell.integer, buffer));
        return;
    case Conversion::Decimal:
        if (cell.storage == SQLITE_INTEGER) {
            out += QLatin1StringView(buffer, integerText(cell.integer, buffer));
            return;
        }
        if (cell.storage == SQLITE_NULL) {
            out += QLatin1Char('0');
            return;
        }
        if (const int length = plainDoubleText(cell.real, buffer)) {
            out += QLatin1StringView(buffer, length);
            return;
        }
        break;
    case Conversion::DateTime:
    case Conversion::Date:
        if (const int length = localDateText(column, cell, conversion, buffer)) {
            appendQuoted(out, buffer, length);
            return;
        }
        break;
    default:
        break;
    }
    appendLiteral(out, column, valueOf(cell, conversion));
}

void CellWriter::appendCopyField(std::string& out, qsizetype column, const Value& value)
{
    char buffer[48];
    switch (value.kind()) {
    case Value::Kind::Text:
        appendCopyText(out, value.text());
        return;
    case Value::Kind::Integer:
        out.append(buffer, integerText(value.integer(), buffer));
        return;
    case Value::Kind::Unsigned:
        out.append(buffer, std::to_chars(buffer, buffer + 24, value.unsignedInteger()).ptr);
        return;
    case Value::Kind::Decimal: {
        const Decimal number = value.decimal();
        if (number.isNaN())
            break;
        appendAscii(out, number.toString());
        return;
    }
    case Value::Kind::Date:
        if (isNoDate(column, value)) {
            out += "\\N";
            return;
        }
        if (const int length = dateText(column, value.date(), buffer)) {
            out.append(buffer, length);
            return;
        }
        break;
    default:
        break;
    }
    out += RVDatabasePostgreSQL::copyField(literal(column, value)).toStdString();
}

void CellWriter::appendCopyField(std::string& out, qsizetype column, const SQLiteCell& cell,
                                 Conversion conversion)
{
    char buffer[48];
    switch (conversion) {
    case Conversion::Text:
        if (cell.storage == SQLITE_NULL)
            return;
        if (!keepsItsBytes(reinterpret_cast<const unsigned char*>(cell.bytes), cell.length))
            break;
        appendCopyBytes(out, cell.bytes, cell.length);
        return;
    case Conversion::Integer:
        out.append(buffer, integerText(cell.integer, buffer));
        return;
    case Conversion::Decimal:
        if (cell.storage == SQLITE_INTEGER) {
            out.append(buffer, integerText(cell.integer, buffer));
            return;
        }
        if (cell.storage == SQLITE_NULL) {
            out += '0';
            return;
        }
        if (const int length = plainDoubleText(cell.real, buffer)) {
            out.append(buffer, length);
            return;
        }
        break;
    case Conversion::DateTime:
    case Conversion::Date:
        if (const int length = localDateText(column, cell, conversion, buffer)) {
            out.append(buffer, length);
            return;
        }
        break;
    default:
        break;
    }
    appendCopyField(out, column, valueOf(cell, conversion));
}

QList<CellWriter::BulkRows::Kind> CellWriter::bulkKinds() const
{
    QList<BulkRows::Kind> kinds;
    for (const Column& column : columns_)
        kinds << (column.kind == Value::numberKind    ? BulkRows::Kind::Integer
                  : column.kind == Value::decimalKind ? BulkRows::Kind::Decimal
                                                      : BulkRows::Kind::Text);
    return kinds;
}

bool CellWriter::appendBulkCell(BulkRows& rows, qsizetype column, const Value& value)
{
    const QString& kind = columns_.at(column).kind;
    char buffer[48];
    switch (value.kind()) {
    case Value::Kind::Text:
        if (kind != Value::textKind)
            return false;
        rows.appendText(value.text().toUtf8());
        return true;
    case Value::Kind::Integer:
        if (kind != Value::numberKind)
            return false;
        rows.appendInteger(value.integer());
        return true;
    case Value::Kind::Unsigned:
        if (kind != Value::numberKind ||
            value.unsignedInteger() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        rows.appendInteger(qint64(value.unsignedInteger()));
        return true;
    case Value::Kind::Decimal:
        if (kind != Value::decimalKind || value.decimal().isNaN())
            return false;
        rows.appendText(value.decimal().toString().toLatin1());
        return true;
    case Value::Kind::Date: {
        if (kind != Value::dateKind)
            return false;
        if (isNoDate(column, value)) {
            rows.appendNull();
            return true;
        }
        if (const int length = dateText(column, value.date(), buffer)) {
            rows.appendText(QByteArrayView(buffer, length));
            return true;
        }
        // The builders' literal: NULL, or a date text (which holds no
        // quote) between quotes.
        const QString text = literal(column, value);
        if (text == QLatin1String("NULL")) {
            rows.appendNull();
            return true;
        }
        if (text.size() < 2 || text.front() != QLatin1Char('\'') || text.back() != QLatin1Char('\'') ||
            text.count(QLatin1Char('\'')) != 2)
            return false;
        rows.appendText(QStringView(text).sliced(1, text.size() - 2).toUtf8());
        return true;
    }
    case Value::Kind::Data:
        if (kind != Value::dataKind)
            return false;
        rows.appendText(HexData::hexadecimalRepresentation(value.data()).toLatin1());
        return true;
    default:
        return false;
    }
}

bool CellWriter::appendBulkCell(BulkRows& rows, qsizetype column, const SQLiteCell& cell,
                                Conversion conversion)
{
    const QString& kind = columns_.at(column).kind;
    char buffer[48];
    switch (conversion) {
    case Conversion::Text:
        if (kind != Value::textKind)
            break;
        if (cell.storage == SQLITE_NULL) {
            rows.appendText(QByteArrayView());
            return true;
        }
        if (!keepsItsBytes(reinterpret_cast<const unsigned char*>(cell.bytes), cell.length))
            break;
        rows.appendText(QByteArrayView(cell.bytes, cell.length));
        return true;
    case Conversion::Integer:
        if (kind != Value::numberKind)
            break;
        rows.appendInteger(cell.integer);
        return true;
    case Conversion::Decimal:
        if (kind != Value::decimalKind)
            break;
        if (cell.storage == SQLITE_INTEGER) {
            rows.appendText(QByteArrayView(buffer, integerText(cell.integer, buffer)));
            return true;
        }
        if (cell.storage == SQLITE_NULL) {
            rows.appendText("0");
            return true;
        }
        if (const int length = plainDoubleText(cell.real, buffer)) {
            rows.appendText(QByteArrayView(buffer, length));
            return true;
        }
        break;
    default:
        break;
    }
    return appendBulkCell(rows, column, valueOf(cell, conversion));
}

// A text between single quotes, each quote doubled; on MySQL, which reads a
// backslash as an escape, each backslash doubled too.
void CellWriter::appendQuotedText(QString& out, QStringView text) const
{
    out += QLatin1Char('\'');
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c == QLatin1Char('\'') || (mysql_ && c == QLatin1Char('\\'))) {
            out += text.sliced(start, index + 1 - start);
            out += c;
            start = index + 1;
        }
    }
    out += text.sliced(start);
    out += QLatin1Char('\'');
}

// No date in a date column: written as NULL.
bool CellWriter::isNoDate(qsizetype column, const Value& value) const
{
    return columns_.at(column).date && isDistantPast(value.date());
}

// The date text of a date column without its quotes, as the builders write
// it: local time, "yyyy-MM-dd" for a day, else "yyyy-MM-dd HH:mm:ss" with
// " +hhmm" (the offset) on PostgreSQL. Its length, or 0 when the builders
// must write it (not a date column, a day on which the local offset changes,
// a year without four digits).
int CellWriter::dateText(qsizetype column, const QDateTime& date, char* buffer)
{
    const Column& described = columns_.at(column);
    if (!described.date)
        return 0;
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    const qint64 utcDay = seconds / secondsPerDay - (seconds % secondsPerDay < 0 ? 1 : 0);
    const int offset = offsetOfUtcDay(utcDay);
    if (offset == noSingleOffset)
        return 0;
    return writeDateText(column, seconds + offset, offset, buffer);
}

// The text of a local time (seconds since 1970-01-01 00:00 local) whose
// offset from UTC is `offset`, as dateText writes it; 0 for a year without
// four digits.
int CellWriter::writeDateText(qsizetype column, qint64 localSeconds, int offset, char* buffer) const
{
    const qint64 localDay = localSeconds / secondsPerDay - (localSeconds % secondsPerDay < 0 ? 1 : 0);
    const qint64 time = localSeconds - localDay * secondsPerDay;
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    QDate::fromJulianDay(localDay + unixEpochJulianDay).getDate(&year, &month, &dayOfMonth);
    if (year < 1 || year > 9999)
        return 0;
    // "yyyy-MM-dd", then " HH:mm:ss", then " +hhmm".
    char* at = twoDigits(twoDigits(buffer, year / 100), year % 100);
    *at++ = '-';
    at = twoDigits(at, month);
    *at++ = '-';
    at = twoDigits(at, dayOfMonth);
    if (!columns_.at(column).day) {
        *at++ = ' ';
        at = twoDigits(at, int(time / 3600));
        *at++ = ':';
        at = twoDigits(at, int(time / 60 % 60));
        *at++ = ':';
        at = twoDigits(at, int(time % 60));
        if (postgresql_) {
            const int minutes = std::abs(offset) / 60;
            *at++ = ' ';
            *at++ = offset < 0 ? '-' : '+';
            at = twoDigits(twoDigits(at, minutes / 60), minutes % 60);
        }
    }
    return int(at - buffer);
}

// A date cell's text read as the result set reads it (a local date, or date
// and time) and written as dateText writes the instant it stands for, without
// that instant: a local time far from any change of the local offset goes
// back to itself. Its length, or 0 when the value must be made (another
// form of text, a column of another kind, a change of offset within two days).
int CellWriter::localDateText(qsizetype column, const SQLiteCell& cell, Conversion conversion, char* buffer)
{
    const Column& described = columns_.at(column);
    if (cell.storage == SQLITE_NULL || !described.date || described.day != (conversion == Conversion::Date))
        return 0;
    DateTextReader reader(QByteArrayView(cell.bytes, cell.length));
    QDate date;
    QTime time(0, 0);
    if (!reader.date(&date))
        return 0;
    if (conversion == Conversion::Date) {
        if (!(reader.atEnd() || reader.take(' ') || reader.take('T')))
            return 0;
    } else if (!(reader.atEnd() || (reader.take(' ') && reader.time(&time) && reader.atEnd()))) {
        return 0;
    }
    const qint64 day = date.toJulianDay() - unixEpochJulianDay;
    const int offset = offsetAroundDay(day);
    if (offset == noSingleOffset)
        return 0;
    return writeDateText(column, day * secondsPerDay + time.msecsSinceStartOfDay() / 1000, offset, buffer);
}

// The offset of the UTC days from two before `day` to two after it when it
// is the same throughout, else noSingleOffset. A local time on `day` then
// stands for one instant (no gap, no repeat), within those days.
int CellWriter::offsetAroundDay(qint64 day)
{
    auto found = offsetsAround_.constFind(day);
    if (found == offsetsAround_.constEnd()) {
        int offset = offsetOfUtcDay(day);
        for (qint64 near = day - 2; near <= day + 2 && offset != noSingleOffset; ++near)
            if (offsetOfUtcDay(near) != offset)
                offset = noSingleOffset;
        found = offsetsAround_.insert(day, offset);
    }
    return *found;
}

// The local zone's offset from UTC (seconds) throughout a UTC day, or
// noSingleOffset when it changes that day. Looked up once per day.
int CellWriter::offsetOfUtcDay(qint64 utcDay)
{
    auto found = offsets_.constFind(utcDay);
    if (found == offsets_.constEnd()) {
        const qint64 start = utcDay * secondsPerDay * 1000;
        const int first = QDateTime::fromMSecsSinceEpoch(start, Qt::UTC).toLocalTime().offsetFromUtc();
        const int last = QDateTime::fromMSecsSinceEpoch(start + secondsPerDay * 1000 - 1, Qt::UTC)
                             .toLocalTime()
                             .offsetFromUtc();
        found = offsets_.insert(utcDay, first == last ? first : noSingleOffset);
    }
    return *found;
}
