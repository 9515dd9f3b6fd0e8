// The statement half of the data modeller: literals, the SET, INSERT, WHERE
// and search texts, new records from a schema, and change detection. Every
// function here depends on its arguments and the local time zone alone.

#include "datakit/RVDataModeller.h"

#include "datakit/DateTextReader.h"
#include "datakit/DriverNames.h"
#include "datakit/HexData.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum class Dialect { SQLite, MySQL, PostgreSQL };

Dialect dialectOf(const QString& databaseType)
{
    if (databaseType == DriverNames::mysql)
        return Dialect::MySQL;
    if (databaseType == DriverNames::postgresql)
        return Dialect::PostgreSQL;
    return Dialect::SQLite;
}

// Keys of a column description.
const QString fieldKey = QStringLiteral("Field");
const QString typeKey = QStringLiteral("Type");
const QString keyKey = QStringLiteral("Key");
const QString defaultKey = QStringLiteral("Default");
const QString classKey = QStringLiteral("Class");

QString columnName(const Record& column)
{
    return column.objectForKey(fieldKey).text();
}

QString columnType(const Record& column)
{
    return column.objectForKey(typeKey).text();
}

QString columnClass(const Record& column)
{
    return column.objectForKey(classKey).text();
}

// A "date" column holds a calendar day; every other date column a time too.
bool isDayType(const QString& columnType)
{
    return columnType.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0;
}

// The column description whose `key` holds `value`, when exactly one does.
std::optional<Record> onlyColumnWith(const Array& schema, const QString& key, const QString& value)
{
    std::optional<Record> found;
    for (const Value& item : schema) {
        const Record column = item.record();
        if (column.objectForKey(key).text() != value)
            continue;
        if (found)
            return std::nullopt;
        found = column;
    }
    return found;
}

// A name between backquotes, every backquote in it doubled, so no name can
// end the identifier early; every back end reads it as the name.
QString identifier(const QString& name)
{
    return RVDatabase::quotedIdentifier(name);
}

QString betweenQuotes(const QString& text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString quotedText(QString text, Dialect dialect)
{
    // MySQL reads a backslash inside a literal as an escape (a trailing one
    // would swallow the closing quote); the other back ends read it as itself.
    if (dialect == Dialect::MySQL)
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return betweenQuotes(text);
}

// "+0800", "-0500": the offset from UTC in hours and minutes.
QString offsetText(int secondsAheadOfUtc)
{
    const int minutes = std::abs(secondsAheadOfUtc) / 60;
    return QLatin1Char(secondsAheadOfUtc < 0 ? '-' : '+')
        + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The builders' date text of an instant, in local time.
QString dateText(const QDateTime& date, const QString& columnType, Dialect dialect)
{
    const QDateTime local = date.toLocalTime();
    if (isDayType(columnType))
        return local.toString(QStringLiteral("yyyy-MM-dd"));
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // PostgreSQL keeps the instant in a column with a time zone only when the
    // text names the offset; a column without one ignores it.
    if (dialect == Dialect::PostgreSQL)
        text += QLatin1Char(' ') + offsetText(local.offsetFromUtc());
    return text;
}

// The instant a date text stands for: "yyyy-MM-dd" (local midnight) when the
// text is shorter than 11 characters, otherwise "yyyy-MM-dd HH:mm:ss"
// followed by a blank and an offset such as +0800, or without an offset in
// local time (the form the builders write for MySQL and SQLite). Any other
// text, the zero dates among them, gives the distant past.
QDateTime dateFromText(const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    DateTextReader reader(latin1);
    QDate day;
    QTime time(0, 0);
    int offset = 0;
    bool hasOffset = false;
    if (!reader.date(&day))
        return distantPast();
    if (text.size() >= 11) {
        if (!reader.take(' ') || !reader.time(&time))
            return distantPast();
        hasOffset = reader.take(' ');
        if (hasOffset && !reader.offset(&offset))
            return distantPast();
    }
    if (!reader.atEnd())
        return distantPast();
    const QDateTime date = hasOffset ? QDateTime(day, time, Qt::OffsetFromUTC, offset) : QDateTime(day, time);
    return date.isValid() ? date.toUTC() : distantPast();
}

// The literal of a value standing in a column (or in a key the schema does
// not name): a date in a date column is written as its date text.
QString columnLiteral(const Value& value, const std::optional<Record>& column, const QString& databaseType)
{
    if (column && columnClass(*column) == Value::dateKind && value.isDate())
        return RVDataModeller::quotedStringForDate(value.date(), columnType(*column), databaseType);
    return RVDataModeller::quotedStringForObject(value, databaseType);
}

// The stored forms of "no date" besides NULL, as each back end can compare
// them: SQLite keeps any text; MySQL accepts comparing with the zero date even
// in strict mode, but rejects the empty text in a writing statement;
// PostgreSQL has no zero dates.
QString zeroDateAlternatives(const QString& name, const QString& columnType, Dialect dialect)
{
    const QString column = identifier(name);
    const QString zeroDate = isDayType(columnType) ? QStringLiteral("'0000-00-00'")
                                                   : QStringLiteral("'0000-00-00 00:00:00'");
    switch (dialect) {
    case Dialect::SQLite:
        return QStringLiteral(" OR ") + column + QStringLiteral("='' OR ") + column + QLatin1Char('=') + zeroDate;
    case Dialect::MySQL:
        return QStringLiteral(" OR ") + column + QLatin1Char('=') + zeroDate;
    case Dialect::PostgreSQL:
        break;
    }
    return QString();
}

// The distant past is never formatted: in local time its offset is one that
// no server accepts, and it stands for NULL anyway.
QString dateCondition(const Record& column, const QDateTime& date, const QString& databaseType)
{
    const QString name = columnName(column);
    if (isDistantPast(date))
        return QLatin1Char('(') + identifier(name) + QStringLiteral(" IS NULL")
            + zeroDateAlternatives(name, columnType(column), dialectOf(databaseType)) + QLatin1Char(')');
    return identifier(name) + QLatin1Char('=')
        + RVDataModeller::quotedStringForDate(date, columnType(column), databaseType);
}

// A column compared with the value. A missing value has no literal, so the
// condition fails at the back end rather than match other rows.
QString equalityCondition(const Record& column, const Value& value, const QString& databaseType)
{
    if (columnClass(column) == Value::dateKind && value.isDate())
        return dateCondition(column, value.date(), databaseType);
    return identifier(columnName(column)) + QLatin1Char('=')
        + RVDataModeller::quotedStringForObject(value, databaseType);
}

bool holdsKindDefault(const Value& value)
{
    return (value.isNumber() && value.toDecimal().isZero()) || (value.isText() && value.text().isEmpty());
}

// A column of a table without its one primary key: a number's or text's
// default also matches NULL, which the row may have been stored with.
QString rowCondition(const Record& column, const Value& value, const QString& databaseType)
{
    if (!holdsKindDefault(value))
        return equalityCondition(column, value, databaseType);
    const QString name = identifier(columnName(column));
    const QString empty = value.isText() ? QStringLiteral("''") : QStringLiteral("0");
    return QLatin1Char('(') + name + QLatin1Char('=') + empty + QStringLiteral(" OR ") + name
        + QStringLiteral(" IS NULL)");
}

// A column's declared default as plain text. SQLite reports the default's SQL
// text with its quotes ('' for the empty text); the other back ends report
// the value itself.
QString declaredDefault(const QString& sqlText)
{
    if (sqlText.size() >= 2 && sqlText.startsWith(QLatin1Char('\'')) && sqlText.endsWith(QLatin1Char('\'')))
        return sqlText.mid(1, sqlText.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return sqlText;
}

// The back ends' words for "the time of the insert".
bool isCurrentTimeDefault(const QString& text)
{
    for (const char* word : {"CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP()", "NOW()"}) {
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The value a new row gets in a column, from its "Class" and "Default". A
// default of NULL is no default, except in a date column, where it is the
// distant past (no date) while no default at all means now.
Value newValueForColumn(const Record& column)
{
    const QString className = columnClass(column);
    const QString sqlText = column.objectForKey(defaultKey).text();
    const bool isNullDefault = sqlText.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
    const QString text = isNullDefault ? QString() : declaredDefault(sqlText);
    if (className == Value::textKind)
        return text;
    if (className == Value::decimalKind)
        return text.isEmpty() ? Decimal::zero() : Decimal::fromString(text);
    if (className == Value::numberKind)
        return Value(text).toInteger();
    if (className == Value::dateKind) {
        if (isNullDefault)
            return distantPast();
        if (text.isEmpty() || isCurrentTimeDefault(text))
            return QDateTime::currentDateTimeUtc();
        return dateFromText(text);
    }
    if (className == Value::dataKind)
        return HexData::dataWithHexadecimalRepresentation(text);
    platform::log(QStringLiteral("DataModeller newRecordFromSchema : unknown class : ") + className);
    return QString();
}

// The new value brought to the kind of the old one, or std::nullopt when it
// already is of that kind (or the old kind has no conversion).
std::optional<Value> convertedToKindOf(const Value& oldValue, const Value& newValue, const QString& key)
{
    switch (oldValue.kind()) {
    case Value::Kind::Text:
        if (newValue.isText())
            return std::nullopt;
        // A number in a character column keeps its digits.
        return Value(newValue.isNumber() ? newValue.toString() : QString());
    case Value::Kind::Decimal:
        if (newValue.isDecimal())
            return std::nullopt;
        // Text that is no number becomes not-a-number, which differs from
        // every stored value.
        return Value(newValue.isNone() ? Decimal::zero() : newValue.toDecimal());
    case Value::Kind::Integer:
    case Value::Kind::Unsigned:
        if (newValue.isNumber())
            return std::nullopt;
        return Value(newValue.toInteger());
    case Value::Kind::Date:
        if (newValue.isDate())
            return std::nullopt;
        return Value(newValue.isText() ? dateFromText(newValue.text()) : distantPast());
    case Value::Kind::Data:
        if (newValue.isData())
            return std::nullopt;
        return Value(HexData::dataWithHexadecimalRepresentation(newValue.toString()));
    default:
        platform::log(QStringLiteral("DataModeller getChangesBetweenNewRecord:andOriginal : unknown key = ") + key);
        return std::nullopt;
    }
}

} // namespace

QString RVDataModeller::quotedListForStrings(const QStringList& texts, const QString& databaseType)
{
    const Dialect dialect = dialectOf(databaseType);
    QStringList literals;
    literals.reserve(texts.size());
    for (const QString& text : texts)
        literals.append(quotedText(text, dialect));
    return literals.join(QLatin1Char(','));
}

// 1. Each amount becomes its whole number of units (exact below 2^53
//    units: amounts under 10^13 with up to two decimals), and SQLite adds
//    whole numbers exactly in 64 bits.
// 2. The total is written back as sign, whole part, point and decimals,
//    one aggregate that SQLite computes once however often it is named.
QString RVDataModeller::exactSum(const QString& expression, int fractionDigits, const QString& databaseType)
{
    if (dialectOf(databaseType) != Dialect::SQLite)
        return QStringLiteral("SUM(%1)").arg(expression);
    const int digits = std::clamp(fractionDigits, 0, 6);
    qint64 unit = 1;
    for (int i = 0; i < digits; ++i)
        unit *= 10;
    const QString units =
        QStringLiteral("SUM(CAST(ROUND((%1)*%2) AS INTEGER))").arg(expression, QString::number(unit));
    if (digits == 0)
        return units;
    // One pass of arg(): the expression's own text is never read for markers.
    return QStringLiteral(
               "(CASE WHEN %1<0 THEN '-' ELSE '' END||(ABS(%1)/%2)||'.'||SUBSTR('%3'||(ABS(%1)%%2),-%4))")
        .arg(units, QString::number(unit), QString(digits, QLatin1Char('0')), QString::number(digits));
}

QString RVDataModeller::exactSum(const QString& expression, int fractionDigits) const
{
    return exactSum(expression, fractionDigits, databaseType());
}

QString RVDataModeller::wholeTable(const QString& table, const QString& alias, const QString& databaseType)
{
    const QString named = QStringLiteral("`%1` %2").arg(table, alias);
    return dialectOf(databaseType) == Dialect::SQLite ? named + QStringLiteral(" NOT INDEXED") : named;
}

QString RVDataModeller::quoted(const Value& value) const
{
    return quotedStringForObject(value, databaseType());
}

QString RVDataModeller::quotedStringForObject(const Value& value, const QString& databaseType)
{
    switch (value.kind()) {
    case Value::Kind::Text:
        return quotedText(value.text(), dialectOf(databaseType));
    case Value::Kind::Integer:
        return QString::number(value.integer());
    case Value::Kind::Unsigned:
        return QString::number(value.unsignedInteger());
    case Value::Kind::Decimal:
        if (value.decimal().isNaN())
            break;
        return value.decimal().toString();
    case Value::Kind::Date:
        return betweenQuotes(value.date().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                             QStringLiteral(" +0000"));
    case Value::Kind::Data:
        return betweenQuotes(HexData::hexadecimalRepresentation(value.data()));
    default:
        break;
    }
    platform::log(QStringLiteral("DataModeller quotedStringForObject : unknown object : ") + value.toString());
    return QString();
}

QString RVDataModeller::quotedStringForDate(const QDateTime& date, const QString& columnType,
                                            const QString& databaseType)
{
    if (isDistantPast(date))
        return QStringLiteral("NULL");
    return betweenQuotes(dateText(date, columnType, dialectOf(databaseType)));
}

QString RVDataModeller::quotedStringForColumn(const Value& value, const Record& column, const QString& databaseType)
{
    return columnLiteral(value, column, databaseType);
}

Value RVDataModeller::defaultObjectForClass(const QString& className)
{
    if (className == Value::textKind)
        return QString();
    if (className == Value::decimalKind)
        return Decimal::zero();
    if (className == Value::numberKind)
        return 0;
    if (className == Value::dateKind)
        return distantPast();
    if (className == Value::dataKind)
        return QByteArray();
    platform::log(QStringLiteral("DataModeller defaultObjectForClass : unknown className : ") + className);
    return Value();
}

std::optional<Record> RVDataModeller::getPrimaryKeyDictionaryFromSchema(const Array& schema)
{
    return onlyColumnWith(schema, keyKey, QStringLiteral("PRI"));
}

std::optional<Record> RVDataModeller::getFieldDictionaryFromSchema(const Array& schema, const QString& field)
{
    return onlyColumnWith(schema, fieldKey, field);
}

Record RVDataModeller::newRecordFromSchema(const Array& schema)
{
    Record record(schema.count() + 1);
    for (const Value& item : schema) {
        const Record column = item.record();
        record.setObject(newValueForColumn(column), columnName(column));
    }
    record.setObject(QStringLiteral("N"), changeMarkKey);
    return record;
}

QStringList RVDataModeller::getChangesBetweenOldRecord(const Record& oldRecord, Record& newRecord)
{
    QStringList changedKeys;
    for (const QString& key : oldRecord.allKeys()) {
        if (key == changeMarkKey || key == archiveKey)
            continue;
        const Value oldValue = oldRecord.objectForKey(key);
        Value newValue = newRecord.objectForKey(key);
        if (const std::optional<Value> converted = convertedToKindOf(oldValue, newValue, key)) {
            newValue = *converted;
            newRecord.setObject(newValue, key);
        }
        if (oldValue != newValue)
            changedKeys << key;
    }
    return changedKeys;
}

QString RVDataModeller::deriveSetClauseFromDictionary(const Record& record, const Array& schema,
                                                      const QString& databaseType, const QStringList& keys)
{
    QStringList items;
    for (const QString& key : keys) {
        if (!record.contains(key))
            continue;
        const QString literal =
            columnLiteral(record.objectForKey(key), getFieldDictionaryFromSchema(schema, key), databaseType);
        items << identifier(key) + QLatin1Char('=') + literal;
    }
    return items.join(QStringLiteral(", "));
}

QString RVDataModeller::deriveInsertClauseFromDictionary(const Record& record, const Array& schema,
                                                         const QString& databaseType)
{
    return deriveInsertClauseFromDictionaries(Array{record}, schema, databaseType);
}

QString RVDataModeller::deriveInsertClauseFromDictionaries(const Array& records, const Array& schema,
                                                           const QString& databaseType)
{
    // 1. The columns: those of the schema that the first record holds.
    const Record first = records.isEmpty() ? Record() : records.recordAt(0);
    QList<Record> columns;
    QStringList names;
    for (const Value& item : schema) {
        const Record column = item.record();
        if (!first.contains(columnName(column)))
            continue;
        columns << column;
        names << identifier(columnName(column));
    }
    // With no column, the empty name makes every back end reject the
    // statement; "() VALUES ()" would insert a row of defaults on MySQL.
    if (names.isEmpty())
        return QLatin1Char('(') + identifier(QString()) + QStringLiteral(") VALUES ()");
    // 2. One tuple per record over those columns.
    QStringList tuples;
    for (const Value& item : records) {
        const Record record = item.record();
        QStringList literals;
        for (const Record& column : columns)
            literals << columnLiteral(record.objectForKey(columnName(column)), column, databaseType);
        tuples << QLatin1Char('(') + literals.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ")
        + tuples.join(QStringLiteral(", "));
}

QString RVDataModeller::deriveWhereClauseFromDictionary(const Record& record, const Array& schema,
                                                        const QString& databaseType)
{
    // 1. A table with one primary-key column: that column alone finds the row.
    if (const std::optional<Record> key = getPrimaryKeyDictionaryFromSchema(schema))
        return equalityCondition(*key, record.objectForKey(columnName(*key)), databaseType);
    // 2. Otherwise every column the record holds, byte strings excepted.
    QStringList conditions;
    for (const Value& item : schema) {
        const Record column = item.record();
        const QString name = columnName(column);
        if (columnClass(column) == Value::dataKind || !record.contains(name))
            continue;
        conditions << rowCondition(column, record.objectForKey(name), databaseType);
    }
    return conditions.join(QStringLiteral(" AND "));
}

QString RVDataModeller::deriveWhereClauseFromSearchString(const QString& searchString, const Array& schema,
                                                          const QString& databaseType)
{
    // 1. MySQL and PostgreSQL read a backslash in a LIKE pattern as an escape;
    //    doubled, a typed backslash matches itself there as on SQLite. Percent
    //    signs and underscores stay wildcards.
    QString text = searchString;
    if (dialectOf(databaseType) != Dialect::SQLite)
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // 2. The percent signs stand inside the one quoted literal, with the text.
    const QString pattern = quotedStringForObject(QString(QLatin1Char('%') + text + QLatin1Char('%')), databaseType);
    // 3. One LIKE per character column.
    QStringList conditions;
    for (const Value& item : schema) {
        const Record column = item.record();
        if (columnClass(column) == Value::textKind)
            conditions << identifier(columnName(column)) + QStringLiteral(" LIKE ") + pattern;
    }
    return conditions.join(QStringLiteral(" OR "));
}

QString RVDataModeller::containsCondition(const QString& column, const QString& text, const QString& databaseType)
{
    // The escape character is no backslash: MySQL's literals would need it
    // doubled again, and PostgreSQL's LIKE reads a backslash as its default escape.
    const QChar escape = QLatin1Char('!');
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar character : text) {
        if (character == QLatin1Char('%') || character == QLatin1Char('_') || character == escape)
            escaped += escape;
        escaped += character;
    }
    const QString pattern = quotedStringForObject(QString(QLatin1Char('%') + escaped + QLatin1Char('%')), databaseType);
    // MySQL books compare in an accent-blind collation that also takes every
    // character beyond the Basic Multilingual Plane for every other: "é"
    // would find "e" and one emoji any other. Both sides are lowered already,
    // so the match compares characters as the other back ends do.
    const QString collation =
        dialectOf(databaseType) == Dialect::MySQL ? QStringLiteral(" COLLATE utf8mb4_bin") : QString();
    return QStringLiteral("LOWER(%1) LIKE LOWER(%2)%3 ESCAPE '%4'").arg(identifier(column), pattern, collation, escape);
}
