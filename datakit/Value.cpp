#include "datakit/Value.h"

#include "datakit/HexData.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QVariantMap>

#include <limits>

namespace {

const QString emptyText;
const QByteArray emptyBytes;

// The leading integer of a text: blanks skipped, an optional sign, digits;
// 0 when there are none. Saturates instead of wrapping.
qint64 leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        const int digit = text.at(i).digitValue();
        if (magnitude > (limit - quint64(digit)) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + quint64(digit);
    }
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// Numbers compare by value across the three number kinds.
int compareNumbers(const Value& a, const Value& b)
{
    if (a.isInteger() && b.isInteger())
        return a.integer() < b.integer() ? -1 : (a.integer() > b.integer() ? 1 : 0);
    if (a.isUnsigned() && b.isUnsigned())
        return a.unsignedInteger() < b.unsignedInteger() ? -1 : (a.unsignedInteger() > b.unsignedInteger() ? 1 : 0);
    return a.toDecimal().compare(b.toDecimal());
}

// The value of one entry of a map that stands for a record: records, lists
// and values as they are, text, whole numbers, bytes and dates as such;
// anything else is no value.
Value valueOfEntry(const QVariant& entry)
{
    const QMetaType type = entry.metaType();
    if (type == QMetaType::fromType<Record>())
        return entry.value<Record>();
    if (type == QMetaType::fromType<Array>())
        return entry.value<Array>();
    if (type == QMetaType::fromType<Value>())
        return entry.value<Value>();
    switch (type.id()) {
    case QMetaType::QString:
        return entry.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return entry.toLongLong();
    case QMetaType::QByteArray:
        return entry.toByteArray();
    case QMetaType::QDateTime:
        return entry.toDateTime();
    default:
        return Value();
    }
}

// Values, decimals and records held in a QVariant show their text through
// QVariant::toString(), and so in format strings. A map of records (a change
// notification's {oldObject, newObject}, which some senders post as a map and
// others as a record) reads as a record, so that every observer may read its
// payload with value<Record>(). (Registered when this file is linked, which
// every use of Value does.)
const bool convertersRegistered = [] {
    QMetaType::registerConverter<Value, QString>(&Value::toString);
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    QMetaType::registerConverter<Record, QString>(&Record::description);
    QMetaType::registerConverter<QVariantMap, Record>([](const QVariantMap& map) {
        Record record;
        for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry)
            record.setObject(valueOfEntry(entry.value()), entry.key());
        return record;
    });
    return true;
}();

} // namespace

const QDateTime& distantPast()
{
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

bool isDistantPast(const QDateTime& date)
{
    return date.toMSecsSinceEpoch() == distantPast().toMSecsSinceEpoch();
}

// An invalid date is no date: the distant past.
Value::Value(const QDateTime& date) : v_(date.isValid() ? date.toUTC() : distantPast()) {}

static_assert(sizeof(Value) == 32, "a value stays small: copied for every cell of every row");

Value Value::null()
{
    Value value;
    value.v_ = NullMarker{};
    return value;
}

QString Value::kindName() const
{
    switch (kind()) {
    case Kind::Text:
        return textKind;
    case Kind::Decimal:
        return decimalKind;
    case Kind::Integer:
    case Kind::Unsigned:
        return numberKind;
    case Kind::Date:
        return dateKind;
    default:
        return dataKind;
    }
}

const QString& Value::text() const
{
    const QString* text = std::get_if<QString>(&v_);
    return text ? *text : emptyText;
}

Decimal Value::decimal() const
{
    const ::Decimal* number = std::get_if<::Decimal>(&v_);
    return number ? *number : ::Decimal();
}

qint64 Value::integer() const
{
    const qint64* number = std::get_if<qint64>(&v_);
    return number ? *number : 0;
}

quint64 Value::unsignedInteger() const
{
    const quint64* number = std::get_if<quint64>(&v_);
    return number ? *number : 0;
}

QDateTime Value::date() const
{
    const QDateTime* date = std::get_if<QDateTime>(&v_);
    return date ? *date : distantPast();
}

const QByteArray& Value::data() const
{
    const QByteArray* bytes = std::get_if<QByteArray>(&v_);
    return bytes ? *bytes : emptyBytes;
}

Record Value::record() const
{
    const ::Record* record = std::get_if<::Record>(&v_);
    return record ? *record : ::Record();
}

Array Value::array() const
{
    const ::Array* array = std::get_if<::Array>(&v_);
    return array ? *array : ::Array();
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::None:
        return QString();
    case Kind::Null:
        return QStringLiteral("<null>");
    case Kind::Text:
        return text();
    case Kind::Decimal:
        return decimal().toString();
    case Kind::Integer:
        return QString::number(integer());
    case Kind::Unsigned:
        return QString::number(unsignedInteger());
    case Kind::Date:
        return date().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    case Kind::Data:
        return HexData::hexadecimalRepresentation(data());
    case Kind::Record:
    case Kind::Array:
        return descriptionWithLocale(QLocale(), 0);
    }
    return QString();
}

Decimal Value::toDecimal() const
{
    switch (kind()) {
    case Kind::Decimal:
        return decimal();
    case Kind::Integer:
        return ::Decimal(static_cast<long long>(integer()));
    case Kind::Unsigned:
        return ::Decimal(static_cast<unsigned long long>(unsignedInteger()));
    case Kind::Text:
        return ::Decimal::fromString(text());
    default:
        return ::Decimal::notANumber();
    }
}

qint64 Value::toInteger() const
{
    switch (kind()) {
    case Kind::Integer:
        return integer();
    case Kind::Unsigned:
        return qint64(unsignedInteger());
    case Kind::Decimal:
        return decimal().toInteger();
    case Kind::Text:
        return leadingInteger(text());
    default:
        return 0;
    }
}

QString Value::descriptionWithLocale(const QLocale& locale, int indent) const
{
    if (const ::Record* record = std::get_if<::Record>(&v_))
        return record->descriptionWithLocale(locale, indent);
    if (const ::Array* array = std::get_if<::Array>(&v_))
        return array->descriptionWithLocale(locale, indent);
    return toString();
}

bool operator==(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber())
        return compareNumbers(a, b) == 0;
    return a.v_ == b.v_;
}
