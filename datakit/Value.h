#pragma once

#include "datakit/Decimal.h"
#include "datakit/RVMutableOrderedDictionary.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <variant>

// The distant-past date, 0001-01-01T00:00:00Z: the one value that stands for
// SQL NULL and the zero dates ("0000-00-00") in date columns.
const QDateTime& distantPast();
bool isDistantPast(const QDateTime& date);

// One value of a record: exactly one of these kinds.
//
// | kind     | C++ type   | kind name         |
// | None     | -          | ""  (no value: an absent key; never stored in a record) |
// | Null     | -          | "NSNull" (the null marker: MySQL's NULL-type column) |
// | Text     | QString    | "NSString"        |
// | Decimal  | Decimal    | "NSDecimalNumber" |
// | Integer  | qint64     | "NSNumber"        |
// | Unsigned | quint64    | "NSNumber" (unsigned columns) |
// | Date     | QDateTime  | "NSDate" (always UTC, millisecond precision) |
// | Data     | QByteArray | "NSData"          |
// | Record   | Record     | (nested record, shared handle) |
// | Array    | Array      | (nested list, shared handle) |
//
// Scalars are immutable and held inline (32 bytes, no heap for numbers and
// dates); texts and byte strings share their buffers as Qt does.
class Value {
public:
    enum class Kind : quint8 { None, Null, Text, Decimal, Integer, Unsigned, Date, Data, Record, Array };

    Value() = default;
    static Value null();

    Value(const QString& text) : v_(text) {}
    Value(QString&& text) : v_(std::move(text)) {}
    Value(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    Value(const ::Decimal& number) : v_(number) {}
    Value(int number) : v_(qint64(number)) {}
    Value(long number) : v_(qint64(number)) {}
    Value(long long number) : v_(qint64(number)) {}
    Value(unsigned int number) : v_(qint64(number)) {}
    Value(unsigned long number) : v_(quint64(number)) {}
    Value(unsigned long long number) : v_(quint64(number)) {}
    // Stored in UTC with millisecond precision; an invalid date is stored as
    // the distant past.
    Value(const QDateTime& date);
    Value(const QByteArray& bytes) : v_(bytes) {}
    Value(const ::Record& record) : v_(record) {}
    Value(const ::Array& array) : v_(array) {}
    // Binary floating point is never a value: money goes through Decimal.
    Value(double) = delete;
    Value(float) = delete;

    Kind kind() const { return Kind(v_.index()); }
    bool isNone() const { return kind() == Kind::None; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isText() const { return kind() == Kind::Text; }
    bool isDecimal() const { return kind() == Kind::Decimal; }
    bool isInteger() const { return kind() == Kind::Integer; }
    bool isUnsigned() const { return kind() == Kind::Unsigned; }
    // Integer, unsigned or decimal.
    bool isNumber() const { return isInteger() || isUnsigned() || isDecimal(); }
    bool isDate() const { return kind() == Kind::Date; }
    bool isData() const { return kind() == Kind::Data; }
    bool isRecord() const { return kind() == Kind::Record; }
    bool isArray() const { return kind() == Kind::Array; }

    // The kind names, which schemas also carry under "Class".
    static inline const QString textKind = QStringLiteral("NSString");
    static inline const QString decimalKind = QStringLiteral("NSDecimalNumber");
    static inline const QString numberKind = QStringLiteral("NSNumber");
    static inline const QString dateKind = QStringLiteral("NSDate");
    static inline const QString dataKind = QStringLiteral("NSData");
    // The kind name: textKind, decimalKind, numberKind (integer and
    // unsigned), dateKind, and dataKind for every other kind (as a record's
    // allDataTypes reports them).
    QString kindName() const;

    // Exact accessors: the stored value of that kind, or an empty one
    // (empty text, zero, 0, the distant past, empty bytes, a new empty
    // record or array) when the value is of another kind.
    const QString& text() const;
    ::Decimal decimal() const;
    qint64 integer() const;
    quint64 unsignedInteger() const;
    QDateTime date() const;
    const QByteArray& data() const;
    ::Record record() const;
    ::Array array() const;

    // Conversions across kinds:
    // - toString: text as it is; numbers in plain digits; a date as
    //   "yyyy-MM-dd HH:mm:ss +0000" (UTC); bytes as upper-case hexadecimal;
    //   the null marker "<null>"; no value ""; a record or array its text form.
    QString toString() const;
    // - toDecimal: numbers exactly; text read as a number (not-a-number when
    //   it is none); every other kind not-a-number.
    ::Decimal toDecimal() const;
    // - toInteger: integers; a decimal truncated; text's leading integer
    //   (after blanks, with a sign; 0 when none); every other kind 0.
    qint64 toInteger() const;

    // Text form inside a record's or array's text form.
    QString descriptionWithLocale(const QLocale& locale, int indent) const;

    // Same kind and equal, where all numbers compare by value across kinds
    // (the integer 1 equals the decimal 1.00), dates by the instant, records
    // and arrays by identity.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    struct NullMarker {
        friend bool operator==(NullMarker, NullMarker) { return true; }
    };
    std::variant<std::monostate, NullMarker, QString, ::Decimal, qint64, quint64, QDateTime, QByteArray,
                 ::Record, ::Array>
        v_;
};

Q_DECLARE_METATYPE(Value)
